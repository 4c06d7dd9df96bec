// The statistics window's frame: the seven tabs with their filters, grids,
// totals and pop-up menus, the top panel, keys, hints and closing.
#include "reports/unit_reports.h"
#include "widgets/window_fill.h"
#include "reports/report_total_box.h"

#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"

#include "widgets/date_presets.h"
#include "widgets/lookups.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

// Builds one Report_Tab for each page index from tables of names, then sends clicks, menu picks
// and keys to handlers that take the same index. In a tab, the query feeds a data source, and that
// source serves the grid and the report data and reports row changes to rowChanged. The
// constructor makes the shared panel, tab widget and lookup objects before the tabs, because
// buildTab places its parts in them. Filter boxes carry a dynamic property that the window's key
// handler later reads to move the focus. An open query is the condition for showing a pop-up menu
// or saving a grid's layout, and the destructor cancels running reads before the tabs go.
Tform_reports* form_reports = nullptr;

CORVANE_MODULE_WINDOW(Tform_reports, form_reports, Reports_Entries)

namespace {

// Decodes the narrow literals below as UTF-8, so the Chinese captions come out right only while
// the compiler emits those literals in UTF-8.
QString Rw(const char* text) { return QString::fromUtf8(text); }

// The record-count boxes take digits, Backspace and Enter only.
class Rw_Digits_Only : public QObject {
public:
    using QObject::QObject;
protected:
    // Returning true swallows the key, so the watched widget does not see it. What is not refused
    // goes to the base class, which lets it through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            const QString t = k->text();
            // Refuses a single printable character that is no digit: "a" is swallowed and "7"
            // passes. Backspace (code 8) and Enter (13) lie below the space character and pass,
            // and arrow keys pass because their text is empty. Ctrl and Alt combinations are let
            // through so that shortcuts still work.
            if (t.size() == 1 && t.at(0) >= QLatin1Char(' ') && !t.at(0).isDigit()
                && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// An editable drop-down that takes digits only: the keyboard's keys reach the
// box (its line's focus goes to the box, which hands keys to the line
// without the line's watchers seeing them), the line's own watcher sees the
// keys sent to it alone.
void Rw_Take_Digits_Only(QComboBox* box)
{
    // The filter is found again by its object name among the direct children, so calling this
    // repeatedly for one box reuses a single filter instead of piling up new ones. The box owns
    // it.
    QObject* digits = box->findChild<QObject*>(QStringLiteral("Rw_Digits_Only"), Qt::FindDirectChildrenOnly);
    if (!digits) {
        digits = new Rw_Digits_Only(box);
        digits->setObjectName(QStringLiteral("Rw_Digits_Only"));
        box->installEventFilter(digits);
    }
    // A combo box has a line edit only while it is editable, and gets a new one when it is made
    // editable again. The filter therefore has to be put on the current line at each call.
    if (box->lineEdit()) box->lineEdit()->installEventFilter(digits);
}

// A date box: a line edit in the short date format that may be emptied, with
// a calendar behind its drop-down button (made when it is first dropped down:
// ten calendars made with the window would slow its opening).
QLineEdit* Rw_Date_Box(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    Set_Box_Kind(e, Value_Kind::Date);
    e->setMaximumWidth(110);
    QAction* drop = e->addAction(e->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    // The two pointers live inside the stored lambda, which is mutable so that the first click can
    // fill them and later clicks find them filled. Menu and calendar are descendants of the line
    // edit and are deleted with it.
    QObject::connect(drop, &QAction::triggered, e, [e, menu = static_cast<QMenu*>(nullptr),
                                                    calendar = static_cast<QCalendarWidget*>(nullptr)]() mutable {
        if (!menu) {
            menu = new QMenu(e);
            calendar = new QCalendarWidget(menu);
            auto* holder = new QWidgetAction(menu);
            holder->setDefaultWidget(calendar);
            menu->addAction(holder);
            // This inner handler copies the menu pointer, so it may be connected only after the
            // menu has been made.
            QObject::connect(calendar, &QCalendarWidget::clicked, e, [e, menu](const QDate& d) {
                e->setText(d.toString(QStringLiteral("yyyy-MM-dd")));
                menu->close();
            });
        }
        // Done at each opening, not just the first, because the text may have been typed over or
        // set by a date preset since the calendar was last shown.
        calendar->setSelectedDate(Report_Date(e->text(), QDate::currentDate()));
        // The point (0, height) is the lower left corner of the box, so the menu drops down right
        // below it.
        menu->popup(e->mapToGlobal(QPoint(0, e->height())));
    });
    return e;
}

// Describes one total. The members label and edit are object names, caption is the text on screen,
// and field names the query column the total belongs to. The pointers refer to string literals, so
// nothing here is owned or freed.
struct Rw_Total_Desc {
    const char* label;
    const char* caption;
    const char* edit;
    const char* field;
    // Copied into Report_Tab::Total, where it marks a total as a quantity rather than an amount or
    // other figure.
    bool quantity;
    bool bold;
    const char* hint;
};

// Describes one pick list of a tab. The name is more than an object name: buildTab compares it to
// decide on focus handling and to find the warehouse box.
struct Rw_Combo_Desc {
    const char* name;
    const char* label;
    const char* hint;       // null: none
};

} // namespace

// The order matters here: Panel1 and PageControl1 must exist before buildTab runs, and the query
// members and the warehouse callback need the finished tabs.
Tform_reports::Tform_reports() : TModuleForm(QStringLiteral("form_reports"))
{
    setWindowTitle(Rw("统计查询"));
    resize(1008, 635);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Panel1 = Make<QWidget>(this, "Panel1");
    auto* top = new QHBoxLayout(Panel1);
    root->addWidget(Panel1);
    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    root->addWidget(PageControl1, 1);
    StatusBar1 = Make<TStatusBar>(this, "StatusBar1");
    root->addWidget(StatusBar1);
    Use_Status_Line(StatusBar1);
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    ZQuery1->SetReadOnly(true);
    // The two lookups get query objects of their own, apart from the tabs' queries, so they can be
    // cancelled separately when the window goes.
    m_stockLookup = new Background_Query(this);
    m_purchaseLookup = new Background_Query(this);
    for (Background_Query* q : {m_stockLookup, m_purchaseLookup}) q->SetReadOnly(true);
    m_labelTimer = new QTimer(this);
    m_labelTimer->setSingleShot(true);
    m_labelTimer->setInterval(150);
    // The timer is single shot, and starting it again while it waits begins the 150 ms anew, so a
    // burst of starts ends in one update. A negative m_labelPage means there is no page to update.
    connect(m_labelTimer, &QTimer::timeout, this, [this] {
        if (m_labelPage >= 0) Update_Row_Labels(m_labelPage);
    });

    for (int page = 0; page < Page_Count; ++page) buildTab(page);
    // buildTab makes the top buttons but does not place them. This loop lays them out in page
    // order, ahead of the stretch that pushes the close button to the right.
    for (int page = 0; page < Page_Count; ++page) top->addWidget(Tab(page).tabButton);
    top->addStretch(1);
    BitBtn_Close1 = Make<QPushButton>(Panel1, "BitBtn_Close1", Rw("关闭(&Esc)"));
    BitBtn_Close = Make<QPushButton>(Panel1, "BitBtn_Close", Rw("关闭"));
    // With width 0 this button takes up no visible room, yet it remains a working child of the
    // panel and is connected to Close_Form like the other one.
    BitBtn_Close->setFixedWidth(0);
    top->addWidget(BitBtn_Close1);
    top->addWidget(BitBtn_Close);
    for (QPushButton* b : {BitBtn_Close1, BitBtn_Close})
        connect(b, &QPushButton::clicked, this, [this] { Close_Form(); });
    Set_Hint(BitBtn_Close1, Rw("点击此按钮，关闭当前窗口。快捷键：Esc。"));
    Hide_All_Tabs(PageControl1);

    // These members are second pointers to queries that buildTab made as children of the window.
    // They must not be deleted separately, and they are valid only once the loop above has run.
    ZQuery_Top_Sale_Items = Tab(Top_Sales).query;
    ZQuery_Top_Return_Items = Tab(Top_Returns).query;
    ZQuery_Top_Members = Tab(Top_Members).query;
    ZQuery_Top_Employees = Tab(Top_Employees).query;
    ZQuery_Profits = Tab(Profits).query;
    ZQuery_Incomes = Tab(Incomes).query;
    ZQuery_inventorys = Tab(Inventorys).query;

    // The callback needs ComboBox_CANG_KU and Label_CANG_KU, which buildTab sets while building
    // the Inventorys page.
    Warehouse_Combo_Later(this, ComboBox_CANG_KU, true, [this] {
        // Index -1 leaves the box with nothing picked. A disabled box keeps its entry, since the
        // user could not choose one again.
        if (ComboBox_CANG_KU->isEnabled()) ComboBox_CANG_KU->setCurrentIndex(-1);
        // isHidden tells whether the box itself was hidden. isVisible would also be false while
        // its tab is not in front, and the label would then vanish for the wrong reason.
        Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden());
    });
    StatusBar1->Show_Default_Texts();
}

// Stops work and callbacks while the members are still alive. The child objects are deleted later,
// by the QObject base, when m_tabs no longer exists.
Tform_reports::~Tform_reports()
{
    for (Background_Query* q : {m_stockLookup, m_purchaseLookup}) q->Cancel_Opening();
    for (const auto& reads : {m_totalsReads, m_listReads})
        for (Background_Read* read : reads)
            if (read) read->cancel();
    for (auto& t : m_tabs)
        if (t && t->counting) t->counting->cancel();
    // The handler holds this window's pointer, and the sources outlive m_tabs by a moment. Without
    // clearing it, a data change during the deletion of the children would call rowChanged on a
    // window already half destroyed.
    for (auto& t : m_tabs)
        if (t && t->source) t->source->OnDataChange = nullptr;
    // The global pointer is cleared only if it still means this window, so another instance that
    // has taken its place is left alone.
    if (form_reports == this) form_reports = nullptr;
}

// Makes everything for one page: the top button, the sheet with filters, grid and totals, then the
// data objects and the menu. Handlers that outlast this call capture the page number and look the
// tab up when they run, rather than holding the local reference t.
void Tform_reports::buildTab(int page)
{
    m_tabs[size_t(page)] = std::make_unique<Report_Tab>();
    Report_Tab& t = Tab(page);
    t.index = page;

    // Names by tab: sheet, caption, top button, its caption and hint, query,
    // data source, grid, report data, pop-up, the three buttons and hints.
    struct Names {
        const char *sheet, *caption, *button, *buttonCaption, *buttonHint, *query, *source, *grid, *report, *popup;
        const char *search, *searchHint, *print, *printHint, *exportName, *exportHint;
    };
    // The row is picked by page index, so the rows must stand in the order of the page constants.
    // Raising Page_Count without adding a row here would leave null names for the new page.
    static const Names names[Page_Count] = {
        {"TabSheet_Top_Sale_Items", "  商品销售排行  ", "BitBtn_Top_Sales", "商品销售排行榜(&S)",
         "点击此按钮，显示查看商品销售排行榜。快捷键：Alt+S。", "ZQuery_Top_Sale_Items", "Datasource_Top_Sale_Items",
         "DBGrid_Top_Sale_Items", "frDBDataSet_Top_Sale_Items", "PopupMenu_DBGrid_Top_Sale_Items", "BitBtn_Search_Top_Sales",
         "点击此按钮，查询商品销售排行。", "BitBtn_Print_Top_Sales", "点击此按钮，打印当前商品排行资料列表。",
         "BitBtn_Export_Top_Sales", "点击此按钮，导出当前商品销售排行列表。"},
        {"TabSheet_Top_Return_Items", "  商品退货排行  ", "BitBtn_Top_Returns", "商品退货排行榜(&R)",
         "点击此按钮，显示查看商品退货排行榜。快捷键：Alt+R。", "ZQuery_Top_Return_Items", "Datasource_Top_Return_Items",
         "DBGrid_Top_Return_Items", "frDBDataSet_Top_Return_Items", "PopupMenu_DBGrid_Top_Return_Items",
         "BitBtn_Search_Top_Returns", "点击此按钮，查询商品退货排行。", "BitBtn_Print_Return_Sales",
         "点击此按钮，打印当前商品退货排行列表。", "BitBtn_Export_Return_Sales", "点击此按钮，导出当前商品退货排行列表。"},
        {"TabSheet_Top_Members", "  会员消费排行  ", "BitBtn_Top_Members", "会员消费排行榜(&M)",
         "点击此按钮，显示查看会员消费排行榜。快捷键：Alt+M。", "ZQuery_Top_Members", "Datasource_Top_Members",
         "DBGrid_Top_Members", "frDBDataSet_Top_Members", "PopupMenu_DBGrid_Top_Members", "BitBtn_Search_Top_Members",
         "点击此按钮，查询会员消费排行。", "BitBtn_Print_Top_Members", "点击此按钮，打印当前会员消费排行列表。",
         "BitBtn_Export_Top_Members", "点击此按钮，导出当前会员消费排行列表。"},
        {"TabSheet_Top_Employees", "  员工业绩排行  ", "BitBtn_Top_Employees", "员工业绩排行榜(&E)",
         "点击此按钮，显示查看员工销售业绩排行榜。快捷键：Alt+E。", "ZQuery_Top_Employees", "Datasource_Top_Employees",
         "DBGrid_Top_Employees", "frDBDataSet_Top_Employees", "PopupMenu_DBGrid_Top_Employees",
         "BitBtn_Search_Top_Employees", "点击此按钮，查询员工销售业绩排行。", "BitBtn_Print_Top_Employees",
         "点击此按钮，打印当前员工销售业绩排行列表。", "BitBtn_Export_Top_Employees",
         "点击此按钮，导出当前员工销售业绩排行列表。"},
        {"TabSheet_Profits", "  销售利润统计  ", "BitBtn_Profits", "销售利润统计(&P)",
         "点击此按钮，显示查看商品销售利润统计。快捷键：Alt+P。", "ZQuery_Profits", "Datasource_Profits", "DBGrid_Profits",
         "frDBDataSet_Profits", "PopupMenu_DBGrid_Profits", "BitBtn_Search_Profits", "点击此按钮，查询销售利润统计。",
         "BitBtn_Print_Profits", "点击此按钮，打印当前销售利润统计列表。", "BitBtn_Export_Profits",
         "点击此按钮，导出当前销售利润统计。"},
        {"TabSheet_incomes", "  销售收入统计    ", "BitBtn_Incomes", "销售收入统计(&I)",
         "点击此按钮，显示查看商品销售收入统计。快捷键：Alt+I。", "ZQuery_Incomes", "Datasource_Incomes", "DBGrid_Incomes",
         "frDBDataSet_Incomes", "PopupMenu_DBGrid_Incomes", "BitBtn_Search_Incomes", "点击此按钮，查询商品销售收入统计。",
         "BitBtn_Print_Incomes", "点击此按钮，打印当前收入统计列表。", "BitBtn_Export_Incomes",
         "点击此按钮，导出当前收入统计列表。"},
        {"TabSheet_inventorys", "  商品库存统计  ", "BitBtn_Inventorys", "商品库存统计(&N)",
         "点击此按钮，显示查看商品库存统计。快捷键：Alt+N。", "ZQuery_inventorys", "Datasource_inventorys",
         "DBGrid_Inventorys", "frDBDataSet_inventorys", "PopupMenu_DBGrid_inventorys", "BitBtn_Search_Inventorys",
         "点击此按钮，查询商品库存统计。", "BitBtn_Print_Inventorys", "点击此按钮，打印当前商品库存列表。",
         "BitBtn_Export_Inventorys", "点击此按钮，导出当前商品库存列表。"},
    };
    const Names& n = names[page];
    // The tab itself gets the caption with its padding spaces, while t.caption keeps the bare
    // text: "  商品销售排行  " becomes "商品销售排行".
    t.caption = Rw(n.caption).trimmed();
    // The sheet starts without a parent. Adding it to PageControl1 on the next line hands it over
    // to the tab widget.
    t.sheet = Make<QWidget>(nullptr, n.sheet);
    PageControl1->addTab(t.sheet, Rw(n.caption));
    t.tabButton = Make<QPushButton>(Panel1, n.button, Rw(n.buttonCaption));
    Set_Hint(t.tabButton, Rw(n.buttonHint));
    // The sheet is brought to the front before Tab_Show runs, the same order as in
    // Show_Report_Page.
    connect(t.tabButton, &QPushButton::clicked, this, [this, page] {
        Show_Page(Tab(page).sheet);
        PageControl1->update();
        Tab_Show(page);
    });

    auto* layout = new QVBoxLayout(t.sheet);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* filterPanel = new QWidget(t.sheet);
    filterPanel->setObjectName(QStringLiteral("Panel_Filter") + QString::number(page));
    // Two rows of filters: the dates and pick lists, then the order, the count
    // and the buttons, so that every box keeps its width at 1024 pixels.
    auto* filterRows = new QVBoxLayout(filterPanel);
    filterRows->setContentsMargins(0, 0, 0, 0);
    auto* filters = new QHBoxLayout;
    filterRows->addLayout(filters);
    layout->addWidget(filterPanel);
    t.grid = Make<TDBGrid>(t.sheet, n.grid);
    layout->addWidget(t.grid, 1);
    auto* totalsPanel = new QWidget(t.sheet);
    totalsPanel->setObjectName(QStringLiteral("Panel_Totals") + QString::number(page));
    auto* totals = new QGridLayout(totalsPanel);
    totals->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(totalsPanel);

    // Focus moves and colours for every filter box but the shop and
    // warehouse boxes.
    auto moving = [this](QWidget* w) {
        Use_Focus_Colors({w});
        // FormKeyDown looks for this property on the focused widget or its parent. A box without
        // it keeps Enter and the arrow keys to itself.
        w->setProperty("reportsMovesFocus", true);
    };
    // Adds a caption and its box to the row that filters points to at that moment. Making the box
    // the label's buddy lets a mnemonic work: the &W in the warehouse caption makes Alt+W jump to
    // that box. The label is returned for callers that name or hide it.
    auto labelled = [&](QWidget* w, const char* caption) {
        auto* l = new QLabel(Rw(caption), filterPanel);
        l->setBuddy(w);
        filters->addWidget(l);
        filters->addWidget(w);
        return l;
    };
    // The date boxes are numbered without a gap for the members page, which has none. Top_Sales
    // gets no suffix and Top_Returns gets 1; from there it is the page less one, so Top_Employees
    // at index 3 yields ComboBox_Date2.
    const QString dateSuffix = page == Top_Sales ? QString() : QString::number(page == Top_Returns ? 1 : page - 1);
    // On the two pages left out, t.date, t.dateMin and t.dateMax are not set here, so code shared
    // by the pages has to allow for missing date boxes.
    if (page != Top_Members && page != Inventorys) {
        t.date = Make<QComboBox>(filterPanel, ("ComboBox_Date" + dateSuffix).toLatin1().constData());
        t.dateMin = Rw_Date_Box(filterPanel, QStringLiteral("DateEdit_Min") + dateSuffix);
        t.dateMax = Rw_Date_Box(filterPanel, QStringLiteral("DateEdit_Max") + dateSuffix);
        labelled(t.date, "日期：");
        labelled(t.dateMin, "从");
        labelled(t.dateMax, "到");
        Set_Hint(t.date, Rw("在此选择日期范围。按Tab转到下一个输入框。"));
        Set_Hint(t.dateMin, Rw("在此选择开始日期。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。"));
        Set_Hint(t.dateMax, Rw("在此选择结束日期。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。"));
        for (QWidget* w : {static_cast<QWidget*>(t.date), static_cast<QWidget*>(t.dateMin), static_cast<QWidget*>(t.dateMax)})
            moving(w);
        // The activated signal comes from a user's pick, not from code that sets the index, so
        // filling or resetting the list does not overwrite the dates.
        connect(t.date, &QComboBox::activated, this, [this, page](int index) {
            const Date_Range r = Apply_Date_Preset(index, QDate::currentDate());
            // An entry that gives no valid range leaves the two dates as they are.
            if (!r.isValid()) return;
            Tab(page).dateMin->setText(r.from.toString(QStringLiteral("yyyy-MM-dd")));
            Tab(page).dateMax->setText(r.to.toString(QStringLiteral("yyyy-MM-dd")));
        });
    }

    const char* categoryHint = "在此选择商品分类。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。";
    const char* supplierHint = "在此选择商品供应商。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。";
    const char* shopHint = "在此选择要查询的店铺名称。按Shift+Tab转到上一个输入框。";
    QList<Rw_Combo_Desc> combos;
    // The order in these lists is both the order on screen and the order in t.filters. Inserting a
    // box in the middle shifts the position of those after it for code that reads t.filters by
    // index.
    switch (page) {
    case Top_Sales:
        combos = {{"ComboBox_Category", "分类：", categoryHint}, {"ComboBox_Supplier", "供应商：", supplierHint},
                  {"ComboBox_Company_Name", "店铺：", shopHint}};
        break;
    case Top_Returns:
        combos = {{"ComboBox_Category1", "分类：", categoryHint}, {"ComboBox_Supplier1", "供应商：", supplierHint},
                  {"ComboBox_Company_Name1", "店铺：", shopHint}};
        break;
    case Top_Members:
        combos = {{"ComboBox_Category2", "类型：", nullptr}, {"ComboBox_Sex", "性别：", nullptr},
                  {"ComboBox_Company_Name5", "公司：", nullptr}};
        break;
    case Top_Employees:
        combos = {{"ComboBox_Salesman", "员工：", "在此选择要查询的员工。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。"},
                  {"ComboBox_Company_Name4", "店铺：", shopHint}};
        break;
    case Profits:
        combos = {{"ComboBox_Category3", "分类：", categoryHint}, {"ComboBox_Company_Name2", "店铺：", shopHint}};
        break;
    case Incomes:
        combos = {{"ComboBox_Cashier", "收银员：", "在此选择收银员。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。"},
                  {"ComboBox_Company_Name3", "店铺：", shopHint}};
        // Made before the loop below, so it stands to the left of the cashier and shop boxes. It
        // is kept in t.kind and is not part of t.filters.
        t.kind = Make<QComboBox>(filterPanel, "ComboBox_Category4");
        labelled(t.kind, "分类：");
        Set_Hint(t.kind, Rw(categoryHint));
        moving(t.kind);
        break;
    case Inventorys:
        combos = {{"ComboBox_Category5", "类别：", categoryHint}, {"ComboBox_CANG_KU", "仓库(&W)：", nullptr},
                  {"ComboBox_Supplier2", "供应商：", supplierHint}};
        break;
    default:
        break;
    }
    for (const Rw_Combo_Desc& c : combos) {
        auto* combo = Make<QComboBox>(filterPanel, c.name);
        combo->setMinimumWidth(100);
        QLabel* l = labelled(combo, c.label);
        t.filters << combo;
        if (c.hint) Set_Hint(combo, Rw(c.hint));
        const QString name = Rw(c.name);
        // The shop and warehouse boxes are recognised by their names, so renaming one of them
        // would also change how it treats colours and the focus keys.
        if (!name.startsWith(QStringLiteral("ComboBox_Company_Name")) && name != QStringLiteral("ComboBox_CANG_KU"))
            moving(combo);
        // Keeps the box and its label in members, as the constructor's warehouse callback works on
        // both.
        if (name == QStringLiteral("ComboBox_CANG_KU")) {
            ComboBox_CANG_KU = combo;
            Label_CANG_KU = l;
            l->setObjectName(QStringLiteral("Label_CANG_KU"));
        }
    }
    filters->addStretch(1);
    // The helper lambdas hold filters by reference, so pointing it at a new layout makes them fill
    // the second row from here on.
    filters = new QHBoxLayout;
    filterRows->addLayout(filters);
    // Here the suffix is the page index itself, unlike the date boxes: Top_Employees at index 3
    // has ComboBox_Order_By3 beside ComboBox_Date2.
    const QString suffix = page == Top_Sales ? QString() : QString::number(page);
    const QString orderName = QStringLiteral("ComboBox_Order_By") + suffix;
    const QString countName = QStringLiteral("ComboBox_Record_Count") + suffix;
    t.orderBy = Make<QComboBox>(filterPanel, orderName.toLatin1().constData());
    t.recordCount = Make<QComboBox>(filterPanel, countName.toLatin1().constData());
    t.recordCount->setEditable(true);
    // Keeps a typed number from being added to the drop-down list when Enter is pressed.
    t.recordCount->setInsertPolicy(QComboBox::NoInsert);
    Rw_Take_Digits_Only(t.recordCount);
    QLabel* orderLabel = labelled(t.orderBy, "排序：");
    QLabel* countLabel = labelled(t.recordCount, "条数：");
    // Profits and Incomes show neither order nor count, but the boxes are still made and merely
    // hidden, so t.orderBy and t.recordCount are set on every page.
    const bool ordered = page != Profits && page != Incomes;
    for (QWidget* w : {static_cast<QWidget*>(orderLabel), static_cast<QWidget*>(t.orderBy),
                       static_cast<QWidget*>(countLabel), static_cast<QWidget*>(t.recordCount)})
        w->setVisible(ordered);
    if (ordered) {
        Set_Hint(t.orderBy, Rw("在此选择排序方式。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。"));
        Set_Hint(t.recordCount, Rw("在此选择要显示的记录数。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。"));
    }
    moving(t.orderBy);
    moving(t.recordCount);
    if (page == Top_Sales)
        connect(t.recordCount, &QComboBox::activated, this, [this](int index) {
            // "所有" makes the box pick-only; any other entry typeable again.
            QComboBox* c = Tab(Top_Sales).recordCount;
            // Read before the box changes its editable state, and written back afterwards so that
            // the picked entry is what the new line shows.
            const QString text = c->itemText(index);
            c->setEditable(index != 0);
            if (c->isEditable()) {
                c->setInsertPolicy(QComboBox::NoInsert);
                // Leaving the pick-only state creates a fresh line edit, which does not have the
                // digit filter yet.
                Rw_Take_Digits_Only(c);
                c->setEditText(text);
            }
        });

    if (page == Inventorys) {
        CheckBox_Hide_Zero = Make<QCheckBox>(filterPanel, "CheckBox_Hide_Zero", Rw("隐藏库存等于0的商品"));
        filters->addWidget(CheckBox_Hide_Zero);
        // The clicked signal is not sent when code sets the check mark, so restoring a stored
        // state does not run the handler.
        connect(CheckBox_Hide_Zero, &QCheckBox::clicked, this, [this] { CheckBox_Hide_ZeroClick(); });
    }
    t.search = Make<QPushButton>(filterPanel, n.search, Rw("查询"));
    t.exportButton = Make<QPushButton>(filterPanel, n.exportName, Rw("导出"));
    t.print = Make<QPushButton>(filterPanel, n.print, Rw("打印"));
    filters->addWidget(t.search);
    filters->addWidget(t.exportButton);
    filters->addWidget(t.print);
    Set_Hint(t.search, Rw(n.searchHint));
    Set_Hint(t.exportButton, Rw(n.exportHint));
    Set_Hint(t.print, Rw(n.printHint));
    connect(t.search, &QPushButton::clicked, this, [this, page] { Search_Click(page); });
    connect(t.exportButton, &QPushButton::clicked, this, [this, page] { Export_Click(page); });
    connect(t.print, &QPushButton::clicked, this, [this, page] { Print_Click(page); });
    // These labels start hidden and take no room in the row until they are shown.
    auto rowLabel = [&](const char* name) {
        auto* l = Make<QLabel>(filterPanel, name);
        l->setStyleSheet(QStringLiteral("background-color: #87ceeb;"));
        l->hide();
        filters->addWidget(l);
        return l;
    };
    // Four pages get no such label and Inventorys gets a single one, so code that fills them has
    // to look at the page first.
    if (page == Top_Sales) {
        Label_KU_CUN = rowLabel("Label_KU_CUN");
        Label_JIN_HUO_RI_QI = rowLabel("Label_JIN_HUO_RI_QI");
    } else if (page == Top_Returns) {
        Label_KU_CUN1 = rowLabel("Label_KU_CUN1");
        Label_JIN_HUO_RI_QI1 = rowLabel("Label_JIN_HUO_RI_QI1");
    } else if (page == Inventorys) {
        Label_JIN_HUO_RI_QI2 = rowLabel("Label_JIN_HUO_RI_QI2");
    }
    filters->addStretch(1);

    // Totals.
    QList<Rw_Total_Desc> sums;
    switch (page) {
    case Top_Sales:
    case Top_Returns: {
        // As an index, r is 0 for sales and 1 for returns and picks the row of hints. It also
        // picks the object names and captions, while the field names are the same for both pages.
        const bool r = page == Top_Returns;
        // The array ends with this case, but its entries point to string literals, which last for
        // the whole run. The pointers copied into sums therefore stay good for the loop further
        // down.
        const char* hints[2][4] = {{"此处显示当前销售排行商品销售总数量。", "此处显示当前销售排行商品销售总金额。",
                                    "此处显示当前销售排行商品总销售成本。", "此处显示当前销售排行商品销售总利润。"},
                                   {"此处显示当前退货商品的总数量。", "此处显示当前退货商品的总退货金额。",
                                    "此处显示当前退货商品的总退货成本。", "此处显示当前退货商品的总退货利润。"}};
        sums = {{r ? "Label_Sales_Quantity1" : "Label_Sales_Quantity", r ? "总退货数量：" : "总销售数量：",
                 r ? "Edit_Sales_Quantity1" : "Edit_Sales_Quantity", "SHU_LIANG", true, true, hints[r][0]},
                {r ? "Label_Sales_Amount1" : "Label_Sales_Amount", r ? "总退货金额：" : "总销售金额：",
                 r ? "Edit_Sales_Amount1" : "Edit_Sales_Amount", "JIN_E", false, true, hints[r][1]},
                {r ? "Label_Cost_Amount1" : "Label_Cost_Amount", r ? "总退货成本：" : "总销售成本：",
                 r ? "Edit_Cost_Amount1" : "Edit_Cost_Amount", "CHENG_BEN", false, false, hints[r][2]},
                {r ? "Label_Profit_Amount1" : "Label_Profit_Amount", r ? "总退货利润：" : "总销售利润：",
                 r ? "Edit_Profit_Amount1" : "Edit_Profit_Amount", "LI_RUN", false, false, hints[r][3]}};
        break;
    }
    case Top_Members:
        sums = {{"Label_XIAO_FEI_SHU_LIANG", "总消费数量：", "Edit_XIAO_FEI_SHU_LIANG", "SHU_LIANG", true, false,
                 "此处显示当前会员排行的总消费数量。"},
                {"Label_XIAO_FEI_JIN_E", "总消费金额：", "Edit_XIAO_FEI_JIN_E", "JIN_E", false, false,
                 "此处显示当前会员排行的总消费金额。"},
                {"Label_XIAO_FEI_CI_SHU", "总消费次数：", "Edit_XIAO_FEI_CI_SHU", "CI_SHU", false, false,
                 "此处显示当前会员排行的总消费次数。"},
                {"Label_XIAO_FEI_JI_FEN", "总消费积分：", "Edit_XIAO_FEI_JI_FEN", "JI_FEN", false, false,
                 "此处显示当前会员排行的总消费积分。"}};
        break;
    case Top_Employees:
    case Profits: {
        const bool p = page == Profits;
        const char* hints[2][4] = {{"此处显示当前员工排行的总销售数量。", "此处显示当前员工排行的总销售金额。",
                                    "此处显示当前员工排行的总销售成本。", "此处显示当前员工排行的总销售利润。"},
                                   {"此处显示当前商品利润排行的总销售数量。", "此处显示当前商品利润排行的总销售金额。",
                                    "此处显示当前商品利润排行的总销售成本。", "此处显示当前商品利润排行的总销售利润。"}};
        // Besides choosing names and hints, p serves as the bold flag for the amount and the
        // profit, so these two stand out on Profits but not on Top_Employees.
        sums = {{p ? "Label_Sales_Quantity3" : "Label_Sales_Quantity2", "总销售数量：",
                 p ? "Edit_Sales_Quantity3" : "Edit_Sales_Quantity2", "SHU_LIANG", true, false, hints[p][0]},
                {p ? "Label_Sales_Amount3" : "Label_Sales_Amount2", "总销售金额：",
                 p ? "Edit_Sales_Amount3" : "Edit_Sales_Amount2", "JIN_E", false, p, hints[p][1]},
                {p ? "Label_Cost_Amount3" : "Label_Cost_Amount2", "总销售成本：",
                 p ? "Edit_Cost_Amount3" : "Edit_Cost_Amount2", "CHENG_BEN", false, false, hints[p][2]},
                {p ? "Label_Profit_Amount3" : "Label_Profit_Amount2", "总销售利润：",
                 p ? "Edit_Profit_Amount3" : "Edit_Profit_Amount2", "LI_RUN", false, p, hints[p][3]}};
        break;
    }
    case Incomes:
        // Captions and field names do not correspond by meaning here: the 微信 box is tied to
        // JIE_JI_KA and the 支付宝 box to ZHI_PIAO. The pairing in this table is what counts when a
        // query column is changed.
        sums = {{"Label_YING_SHOU", "现金：", "Edit_YING_SHOU", "YING_SHOU", false, true,
                 "此处显示当前收入统计列表的现金收入金额。"},
                {"Label_SHI_SHOU", "总收现：", "Edit_SHI_SHOU", "SHI_SHOU", false, true, "此处显示当前收入统计列表的总收款金额。"},
                {"Label_ZHAO_LING", "总找零：", "Edit_ZHAO_LING", "ZHAO_LING", false, false,
                 "此处显示当前收入统计列表的总找零金额。"},
                {"Label_HUI_YUAN_KA", "会员卡：", "Edit_HUI_YUAN_KA_XIAO_FEI", "CHU_ZHI_KA", false, true,
                 "此处显示当前收入统计列表的会员卡收入金额。"},
                {"Label_XIN_YONG_KA", "信用卡：", "Edit_XIN_YONG_KA_XIAO_FEI", "XIN_YONG_KA", false, true,
                 "此处显示当前收入统计列表的信用卡收入金额。"},
                {"Label_WEI_XIN", "微信：", "Edit_WEI_XIN", "JIE_JI_KA", false, true, "此处显示当前收入统计列表的微信收入金额。"},
                {"Label_ZHI_FU_BAO", "支付宝：", "Edit_ZHI_FU_BAO", "ZHI_PIAO", false, true,
                 "此处显示当前收入统计列表的支付宝收入金额。"}};
        break;
    case Inventorys:
        sums = {{"Label_KU_CUN_SHU_LIANG", "总库存数量：", "Edit_KU_CUN_SHU_LIANG", "KU_CUN_SHU_LIANG", true, false,
                 "此处显示当前商品库存统计列表中的总库存数量。"},
                {"Label_KU_CUN_CHENG_BEN", "总库存成本：", "Edit_KU_CUN_CHENG_BEN", "KU_CUN_CHENG_BEN", false, false,
                 "此处显示当前商品库存统计列表中的总库存成本。"},
                {"Label_KU_CUN_JIN_E", "总库存金额：", "Edit_KU_CUN_JIN_E", "KU_CUN_JIN_E", false, false,
                 "此处显示当前商品库存统计列表中的总库存金额。"},
                {"Label_HUI_YUAN_JIA_JIN_E", "会员价金额：", "Edit_HUI_YUAN_JIA_JIN_E", "HUI_YUAN_JIA_JIN_E", false, false,
                 "此处显示当前商品库存统计列表中的总库存金额。"},
                {"Label_KU_CUN_LI_RUN", "总库存利润：", "Edit_KU_CUN_LI_RUN", "KU_CUN_LI_RUN", false, false,
                 "此处显示当前商品库存统计列表中的总库存利润。"}};
        break;
    default:
        break;
    }
    // More totals than a row of a small screen holds go on two rows, one
    // above the other.
    const int perRow = int(sums.size() > 5 ? (sums.size() + 1) / 2 : sums.size());
    // Seven totals, as on Incomes, give perRow (7 + 1) / 2 = 4, hence rows of four and three; five
    // on Inventorys stay on one row. An empty list would make perRow 0, but then the loop body
    // with its division does not run.
    for (const Rw_Total_Desc& d : sums) {
        const int at = int(t.totals.size());
        Report_Tab::Total total;
        total.field = QString::fromLatin1(d.field);
        total.label = Make<QLabel>(totalsPanel, d.label, Rw(d.caption));
        total.edit = Make_Summary_Box(totalsPanel, d.edit, d.bold);
        Fit_Report_Total_Box(total.edit);
        total.quantity = d.quantity;
        // A total takes two grid columns, one for the label and one for the box. With perRow 4,
        // the sixth total (at = 5) goes to row 1, columns 2 and 3.
        totals->addWidget(total.label, at / perRow, at % perRow * 2);
        totals->addWidget(total.edit, at / perRow, at % perRow * 2 + 1);
        Set_Hint(total.edit, Rw(d.hint));
        t.totals << total;
    }
    // This is the first column past the last box, number 8 when perRow is 4. It takes the spare
    // width, so the boxes stay together on the left.
    totals->setColumnStretch(2 * perRow, 1);

    // Data.
    t.query = new Report_Query(this);
    t.query->setObjectName(Rw(n.query));
    t.query->SetReadOnly(true);
    t.query->SetPaged(true);
    // One source serves both the grid and the report data, so the two work on the same open query.
    t.source = new TDataSource(this);
    t.source->setObjectName(Rw(n.source));
    t.source->SetDataSet(t.query);
    t.grid->SetDataSource(t.source);
    t.grid->SetRowSelect(true);
    t.grid->SetReadOnly(true);
    t.reportName = Rw(n.report);
    t.report.setDataSource(t.source);
    // The destructor sets this callback back to null, since it holds the window's pointer.
    t.source->OnDataChange = [this, page](TDataSource&) { rowChanged(page); };
    t.grid->OnColumnResized = [this, page](TDBGrid& g, int, int) {
        // Saves a width when the window is on screen and the tab has a result. Code that sets
        // widths itself can keep m_settingUp above zero meanwhile, so its changes are not stored
        // as the user's.
        if (m_settingUp == 0 && isVisible() && Tab(page).query->Active()) Save_Grid_Layout(&g);
    };

    // The grid's pop-up menu (shown once the tab has a result).
    t.popup = Make<QMenu>(this, n.popup);
    // The reference to t is used only while buildTab runs. What outlives it is the copy of handler
    // inside the connected lambda, so handlers must not capture locals of this function by
    // reference.
    auto entry = [this, &t](const char* name, const char* caption, std::function<void()> handler) {
        QAction* a = t.popup->addAction(Rw(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [handler] { handler(); });
        return a;
    };
    static const char* findNames[Page_Count] = {"MenuItem_Find_Item",     "MenuItem_Find_Return_Items",
                                                "MenuItem_Find_Top_Members", "MenuItem_Find_Top_Employees",
                                                "MenuItem_Find_Profits",  "MenuItem_Find_Incomes",
                                                "MenuItem_Find_Inventorys"};
    entry(findNames[page], "查找内容", [this, page] { Find_Click(page); });
    // A null name means the page gets no entry for copying a barcode, which is the case for
    // members, employees, profits and incomes.
    static const char* copyNames[Page_Count] = {"MenuItem16", "MenuItem18", nullptr, nullptr, nullptr, nullptr, "MenuItem17"};
    if (copyNames[page]) entry(copyNames[page], "复制条码", [this, page] { Copy_Barcode_Click(page); });
    t.popup->addSeparator();
    // Every page offers Records_Click, which receives the page number. The purchase records are
    // offered on three pages, and the stock quantity on the two item rankings.
    switch (page) {
    case Top_Sales:
    case Top_Returns:
        entry(page == Top_Sales ? "MenuItem_Item_Records" : "MenuItem_Item_Records1", "销售记录",
              [this, page] { Records_Click(page); });
        entry(page == Top_Sales ? "MenuItem_Order_Records" : "MenuItem_Item_Orders1", "进货记录",
              [this, page] { Order_Records_Click(page); });
        entry(page == Top_Sales ? "MenuItem_Show_Inventorys" : "MenuItem_Item_Inventorys1", "库存数量",
              [this, page] { Show_Inventory_Click(page); });
        break;
    case Top_Members:
        entry("MenuItem_Member_Records", "消费记录", [this, page] { Records_Click(page); });
        entry("MenuItem_Member_Points", "充值记录", [this] { Member_Payments_Click(); });
        break;
    case Top_Employees:
        entry("MenuItem_Employee_Records", "销售记录", [this, page] { Records_Click(page); });
        break;
    case Profits:
        entry("MenuItem_Profit_Records", "销售明细", [this, page] { Records_Click(page); });
        break;
    case Incomes:
        entry("MenuItem_Income_Records", "销售明细", [this, page] { Records_Click(page); });
        break;
    case Inventorys:
        entry("MenuItem_Sales_Records", "销售记录", [this, page] { Records_Click(page); });
        entry("MenuItem_Orders_Records", "进货记录", [this, page] { Order_Records_Click(page); });
        break;
    default:
        break;
    }
    t.popup->addSeparator();
    // The page number keeps the names apart between tabs. The temporary byte array lasts until the
    // statement ends, and entry has copied the name into a QString by then.
    entry((QByteArray("MenuItem_Export_") + QByteArray::number(page)).constData(), "导出数据",
          [this, page] { Export_Click(page); });
    entry((QByteArray("MenuItem_Print_") + QByteArray::number(page)).constData(), "打印报表",
          [this, page] { Print_Click(page); });
    // With this policy the grid sends a signal instead of handling the menu itself, which allows
    // the test for an open query below.
    t.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(t.grid, &QWidget::customContextMenuRequested, this, [this, page](const QPoint& pos) {
        Report_Tab& tab = Tab(page);
        // The position counts from the grid's viewport, not from its outer frame, so it is the
        // viewport that maps it to the screen.
        if (tab.query->Active()) tab.popup->popup(tab.grid->viewport()->mapToGlobal(pos));
    });
}

// Compares sheet pointers, so the answer does not depend on tab positions. It gives -1 when no
// report sheet is in front, and callers must test for that before using Tab.
int Tform_reports::Current_Page() const
{
    for (int page = 0; page < Page_Count; ++page)
        if (PageControl1->currentWidget() == Tab(page).sheet) return page;
    return -1;
}

// An index outside 0 to Page_Count - 1 is a valid request: it leaves the window with its tabs
// hidden and no report chosen.
void Tform_reports::Show_Report_Page(int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= Page_Count) {
        Hide_All_Tabs(PageControl1);
        return;
    }
    Show_Page(Tab(pageIndex).sheet);
    Tab_Show(pageIndex);
}

// Returns true when the key has been used up and false when it should still reach the focused
// widget.
bool Tform_reports::FormKeyDown(QKeyEvent* event)
{
    // The window sees every key first and passes it on.
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // Esc first stops a search still running; the next one closes.
        const int page = Current_Page();
        if (page >= 0 && Searching(page)) {
            Stop_Search(page);
            return true;
        }
        // The close is queued so that it runs after this key event has been dealt with; closing at
        // once could take the window down while its own key handling is still under way.
        QMetaObject::invokeMethod(this, [this] { Close_Form(); }, Qt::QueuedConnection);
        return false;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int page = Current_Page();
        // Enter starts the search and then goes on to the focus step below. A hidden or disabled
        // button is not clicked, so Enter cannot do what the mouse could not.
        if (page >= 0 && Tab(page).search->isVisible() && Tab(page).search->isEnabled()) Tab(page).search->click();
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
        // Read after the click above, whose handler has already run and may have moved the focus.
        // It is null when no widget of the application has the focus.
        QWidget* focus = QApplication::focusWidget();
        // The line edit of a typeable box stands for the box.
        if (focus && !focus->property("reportsMovesFocus").isValid() && focus->parentWidget()
            && focus->parentWidget()->property("reportsMovesFocus").isValid())
            focus = focus->parentWidget();
        // The ancestor test limits this to boxes inside this window, in case the focus now lies in
        // another one.
        if (focus && focus->property("reportsMovesFocus").toBool() && isAncestorOf(focus))
            Move_Focus_On_Key(this, key, true);
    }
    return false;
}

void Tform_reports::resizeEvent(QResizeEvent* event)
{
    TModuleForm::resizeEvent(event);
    const int page = Current_Page();
    // Refits just the page in front; the grids on the other sheets are not touched by a resize.
    if (page >= 0) Setup_Grid_Columns(page);
}

// Tabs whose query is not open are skipped, so a report that was not run does not overwrite the
// layout stored for it earlier.
void Tform_reports::saveLayouts()
{
    for (int page = 0; page < Page_Count; ++page)
        if (Tab(page).query->Active()) Save_Grid_Layout(Tab(page).grid);
}

void Tform_reports::FormClose()
{
    // Stopped first, so that a row label update still waiting does not run after the window has
    // closed.
    m_labelTimer->stop();
    saveLayouts();
}
