/*
 * Builds a two-page panel, large buttons on one page and a guide text on the other, and turns
 * clicks and keys into calls on the main window form_main. The constructor lays out the groups,
 * fills them from Module_Windows() and then with four buttons of its own; addButton files each
 * button in m_keys under its key. FormKeyDown looks there first, then handles F1 and F10 to F12,
 * and hands other keys to the main window. A page change sets the title through setCaption, which
 * passes it on to the main window's entry. form_main is tested when a click or key arrives, not
 * when the panel is built.
 */
#include "shell/unit_home.h"
#include "widgets/widget_factory.h"
#include "window_base/sales_window_link.h"
#include "shell/module_windows.h"
#include "shell/unit_main.h"
#include "window_base/window_parts.h"

#include "devices/customer_display.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

Tform_home* form_home = nullptr;

CORVANE_MODULE_WINDOW(Tform_home, form_home, Home_Entries)

std::optional<QString> Home_Status_Text()
{
    // A closed panel can still exist as an object, so the pointer alone does not tell whether it
    // is open.
    if (!form_home || form_home->Is_Closed()) return std::nullopt;
    return form_home->Panel_Bottom->text();
}

void Tform_home::Show_Navigation() { Select_Page(TabSheet_Nav); }

void Tform_home::Show_Quick_Start() { Select_Page(TabSheet_Help); }

Tform_home::Tform_home(QWidget* parent) : TModuleForm(QStringLiteral("form_home"), parent)
{
    // The buttons' hints stand in the bottom panel while the mouse is over them.
    Use_Status_Line([this](const QString& hint) { Panel_Bottom->setText(hint); },
                    [this] { Panel_Bottom->setText(Look().Status_Hint_Prefix + Look().Status_Default_Text); });
    Hints->Set_Follow_Mouse_Moves(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    Panel1 = Make<QWidget>(this, "Panel1");
    root->addWidget(Panel1);
    auto* p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(2, 2, 2, 2);

    PageControl1 = Make<QTabWidget>(Panel1, "PageControl1");
    p1->addWidget(PageControl1, 1);

    // Navigation page: three rows of three groups.
    TabSheet_Nav = Make<QWidget>(nullptr, "TabSheet_Nav");
    auto* navLayout = new QVBoxLayout(TabSheet_Nav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    Panel_Bak = Make<QWidget>(TabSheet_Nav, "Panel_Bak");
    navLayout->addWidget(Panel_Bak);
    auto* rows = new QVBoxLayout(Panel_Bak);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto makeRow = [&](const char* name) {
        auto* row = new QWidget(Panel_Bak);
        row->setObjectName(QString::fromLatin1(name));
        auto* l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        rows->addWidget(row, 1);
        return row;
    };
    // The rows stack in the order of these calls, so Panel_C is the middle one and Panel_B the
    // bottom one.
    Panel_A = makeRow("Panel_A");
    Panel_C = makeRow("Panel_C");
    Panel_B = makeRow("Panel_B");

    GroupBox_Items = addGroup(Panel_A, "GroupBox_Items", QStringLiteral(" 商品管理"));
    GroupBox_Sales = addGroup(Panel_A, "GroupBox_Sales", QStringLiteral(" 销售管理 "));
    GroupBox_Members = addGroup(Panel_A, "GroupBox_Members", QStringLiteral(" 会员管理 "));
    GroupBox_Orders = addGroup(Panel_C, "GroupBox_Orders", QStringLiteral(" 进货管理 "));
    GroupBox_Employees = addGroup(Panel_C, "GroupBox_Employees", QStringLiteral(" 员工管理 "));
    GroupBox_Suppliers = addGroup(Panel_C, "GroupBox_Suppliers", QStringLiteral(" 供应商管理 "));
    GroupBox_Datas = addGroup(Panel_B, "GroupBox_Datas", QStringLiteral(" 数据管理 "));
    GroupBox_Reports = addGroup(Panel_B, "GroupBox_Reports", QStringLiteral(" 查询设置 "));
    GroupBox_Helps = addGroup(Panel_B, "GroupBox_Helps", QStringLiteral(" 软件帮助 "));

    // The buttons of the module windows, from the table of module windows,
    // before the panel's own.
    for (const Module_Window_Row& r : Module_Windows())
        for (const Module_Home_Button& b : r.home) {
            // The group is found by the object name addGroup gave it, so the groups must exist
            // before this loop. A table row naming an unknown group stops the construction instead
            // of losing its button unnoticed.
            auto* group = Panel_Bak->findChild<QGroupBox*>(QLatin1String(b.group));
            if (!group) throw Window_Contract_Error(std::string("The home panel has no group ") + b.group);
            // The opener is copied so that the click handler holds its own and does not refer to
            // the loop's row. Dereferencing form_main in the handler relies on the test in
            // addButton.
            const Module_Opener open = b.open;
            addButton(group, b.name, QString::fromUtf8(b.caption), QString::fromUtf8(b.hint), b.key,
                      [open] { open(*form_main); });
        }
    // The table's buttons are known only by name; this fills the public members that point to
    // them. It must follow the loop above, and a name the table did not supply leaves its member
    // null.
    const std::pair<QToolButton**, const char*> named[] = {
                                {&SpeedButton_Add_Item, "SpeedButton_Add_Item"}, {&SpeedButton_Items, "SpeedButton_Items"},
                                {&SpeedButton_Sales, "SpeedButton_Sales"}, {&SpeedButton_end_of_day, "SpeedButton_end_of_day"},
                                {&SpeedButton_Add_Customer, "SpeedButton_Add_Customer"},
                                {&SpeedButton_Customers, "SpeedButton_Customers"}, {&SpeedButton_Add_Order, "SpeedButton_Add_Order"},
                                {&SpeedButton_Orders, "SpeedButton_Orders"}, {&SpeedButton_Add_Employee, "SpeedButton_Add_Employee"},
                                {&SpeedButton_Employees, "SpeedButton_Employees"},
                                {&SpeedButton_Add_Supplier, "SpeedButton_Add_Supplier"},
                                {&SpeedButton_Suppliers, "SpeedButton_Suppliers"}, {&SpeedButton_Report, "SpeedButton_Report"},
                                {&SpeedButton_Setups, "SpeedButton_Setups"}};
    for (const auto& [button, name] : named)
        *button = Panel_Bak->findChild<QToolButton*>(QLatin1String(name));
    // The letter stands in three places that must agree: the caption's &B, the hint's text and the
    // key code, which makes the plain letter work through m_keys. The button comes after those the
    // table put in the same group, as the layout appends.
    SpeedButton_Backup = addButton(GroupBox_Datas, "SpeedButton_Backup", QStringLiteral("数据备份(&B)"),
        QStringLiteral("点击此按钮，备份系统数据库。快捷键：B。"), Qt::Key_B, [] { form_main->Open_Backup_Form(); });
    SpeedButton_Restore = addButton(GroupBox_Datas, "SpeedButton_Restore", QStringLiteral("数据还原(&R)"),
        QStringLiteral("点击此按钮，还原恢复数据库。快捷键：R。"), Qt::Key_R, [] { form_main->Open_Restore_Form(); });
    SpeedButton_Helps = addButton(GroupBox_Helps, "SpeedButton_Helps", QStringLiteral("软件帮助(&H)"),
        QStringLiteral("点击此按钮，打开软件帮助。快捷键：H。"), Qt::Key_H,
        [] { form_main->Trigger_Help_Contents(); });
    SpeedButton_WebSites = addButton(GroupBox_Helps, "SpeedButton_WebSites", QStringLiteral("官方网站(&W)"),
        QStringLiteral("点击此按钮，打开官方网站。快捷键：W。"), Qt::Key_W, [] { form_main->Open_Web_Site(); });
    // The page was made without a parent; addTab puts it under the tab widget, which owns it from
    // here on.
    PageControl1->addTab(TabSheet_Nav, QStringLiteral("导航面板"));

    // Quick-start page.
    TabSheet_Help = Make<QWidget>(nullptr, "TabSheet_Help");
    auto* helpLayout = new QVBoxLayout(TabSheet_Help);
    Memo1 = Make<QPlainTextEdit>(TabSheet_Help, "Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    helpLayout->addWidget(Memo1);
    PageControl1->addTab(TabSheet_Help, QStringLiteral("快速入门"));

    // The status-line callbacks given at the top of the constructor write to this label, so they
    // must not run before it is made.
    Panel_Bottom = Make<QLabel>(Panel1, "Panel_Bottom");
    Panel_Bottom->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_Bottom->setMinimumHeight(26);
    p1->addWidget(Panel_Bottom);

    // Connected only after both pages are in: adding the first page moves the current index from
    // -1 to 0 and emits this signal, which would run a page handler on a half-built panel. The
    // first title is therefore set by hand below.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl1->currentWidget() == TabSheet_Nav) TabSheet_NavShow();
        else if (PageControl1->currentWidget() == TabSheet_Help) TabSheet_HelpShow();
    });
    setCaption(QStringLiteral("导航面板"));
    Customer_Display_Show(Settings().Display_Port, Format_Money(Currency()), Lamp_Total, Settings().Display_Baud);
}

Tform_home::~Tform_home()
{
    // Another panel may have taken over the global pointer; only this one's own entry is cleared.
    if (form_home == this) form_home = nullptr;
}

// Puts the box in a cell of its own: the cells of a row share its width evenly, while the box
// keeps its natural size in the middle. The row must have a QHBoxLayout, as makeRow gives it,
// because the cast below is not checked.
QGroupBox* Tform_home::addGroup(QWidget* row, const char* name, const QString& caption)
{
    auto* cell = new QWidget(row);
    auto* cellLayout = new QHBoxLayout(cell);
    cellLayout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(caption, cell);
    box->setObjectName(QString::fromLatin1(name));
    auto* l = new QHBoxLayout(box);
    l->setSpacing(12);
    l->setContentsMargins(12, 6, 12, 6);
    cellLayout->addWidget(box, 0, Qt::AlignCenter);   // centred in its panel
    static_cast<QHBoxLayout*>(row->layout())->addWidget(cell, 1);
    return box;
}

QToolButton* Tform_home::addButton(QGroupBox* box, const char* name, const QString& caption, const QString& hint,
                                   int key, std::function<void()> action)
{
    auto* b = new QToolButton(box);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setFixedSize(100, 100);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    box->layout()->addWidget(b);
    // The main window is looked up at the click, so a button pressed while there is none does
    // nothing.
    connect(b, &QToolButton::clicked, this, [action] { if (form_main) action(); });
    Set_Hint(b, hint);
    // A key holds one button, and a later insert replaces the earlier one. A table button on Key_B
    // would lose the key to the backup button, though the mouse would still reach it.
    m_keys.insert(key, b);
    return b;
}

QToolButton* Tform_home::Button_For_Key(int key) const { return m_keys.value(key, nullptr); }

void Tform_home::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    if (form_main) form_main->Set_Home_Window_Entry_Text(caption);
}

// The title is sent again at each show, since setCaption skips the main window's entry while
// form_main is null. The status line drops any hint left from before.
void Tform_home::showEvent(QShowEvent* event)
{
    TModuleForm::showEvent(event);
    if (form_main) form_main->Set_Home_Window_Entry_Text(windowTitle());
    Panel_Bottom->setText(Look().Status_Hint_Prefix + Look().Status_Default_Text);
}

void Tform_home::TabSheet_NavShow() { setCaption(QStringLiteral("导航面板")); }

// Reads the guide again each time the page comes to the front. If the file cannot be opened, the
// box keeps the text it had.
void Tform_home::TabSheet_HelpShow()
{
    setCaption(QStringLiteral("快速入门"));
    QFile guide(Program_Path(QStringLiteral("fguide.txt")));
    if (guide.open(QIODevice::ReadOnly)) {
        Memo1->clear();
        QString text = QString::fromUtf8(guide.readAll());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // One line end is cut because one is added below: "a\r\nb\r\n" becomes "a\nb", and the web
        // site line follows without a blank line between.
        if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
        Memo1->setPlainText(text + QLatin1Char('\n') + QStringLiteral("软件官方网站：") + Look().Web_Site + QStringLiteral("  ")
                            + Look().Contact_Text + QStringLiteral(" 。"));
    }
    QPalette pal = Memo1->palette();
    // The colour is taken from the application's palette each time, so a changed palette shows at
    // the next visit to the page.
    pal.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    Memo1->setPalette(pal);
    Memo1->setReadOnly(true);
}

bool Tform_home::FormKeyDown(QKeyEvent* event)
{
    if (!form_main) return false;
    const int key = event->key();
    // Modifiers are not looked at, so Ctrl with a letter counts as the letter. The key of a
    // disabled button is still used up and does not reach the main window.
    if (QToolButton* b = Button_For_Key(key)) {
        if (b->isEnabled()) b->click();
        return true;
    }
    switch (key) {
    case Qt::Key_F10: form_main->Open_Cash_Drawer_Checked(); return true;
    case Qt::Key_F11: form_main->Relogin(); return true;
    case Qt::Key_F12: form_main->Lock_System(); return true;
    case Qt::Key_F1:
        // With a sales window, F1 goes to its barcode box; with no sales form at all, it triggers
        // the startup windows. If the form exists but gives no link, nothing happens. The key is
        // used up in each case.
        if (Sales_Window_Link* sales = Sales_Window()) Focus_If_Usable(sales->Link_Edit_Barcode());
        else if (!Sales_Form()) form_main->Trigger_Startup_Windows();
        return true;
    default:
        // The panel stands over the main window: the main window's keys
        // (Esc, End, PageUp, PageDown, F2, Home, F8) act from it too. They
        // travel on to the control typed into, as the main window's do.
        form_main->FormKeyDown(event);
        return false;
    }
}
