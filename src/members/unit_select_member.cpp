/*
 * Builds the member picker and runs it: the commands that change what is listed write m_filter and
 * then call openList, which turns the filter into one statement and reads its rows in the
 * background. The constructor opens a first list, and the caller then uses an entry point to set
 * the caller key, which decides what choosing a member does. For "sale" the card number goes to
 * the open sale, and for "sms" the phone number joins m_recipients, which the caller reads back
 * after the window closes. Code that changes the threshold boxes itself sets m_settingBoxes, so
 * that their signals do not start lists of their own. A choice first waits for the list being
 * read, since it needs a current row.
 */
#include "members/unit_select_member.h"
#include "widgets/window_reads.h"
#include "members/birthday_remind.h"

#include "checkout/open_sale.h"
#include "core/user_texts.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "window_base/key_preview.h"
#include "window_base/module_form.h"
#include "widgets/widget_factory.h"
#include "window_base/window_parts.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>
#include <exception>

Tform_select_member* form_select_member = nullptr;

CORVANE_DIALOG_WINDOW(Tform_select_member, form_select_member, Select_Member_Entries)

namespace {

const QString Picker_Caption = QStringLiteral("选择会员(用上下↑↓方向键选择会员，按回车键确认)");
const QString Picker_Panel_Ini = QStringLiteral("Privates/panelshow1.ini");
const QString Picker_All_Levels = QStringLiteral("所有级别");
const QString Picker_All_Sexes = QStringLiteral("所有性别");
const QString Picker_No_Member_Found = QStringLiteral("找不到此会员。");

QPushButton* Member_Picker_Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = Make<QPushButton>(parent, name, text);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter would click it.
    // Enter belongs to FormKeyDown here, so that has to be switched off.
    b->setAutoDefault(false);
    return b;
}

// Formatted at each call and not kept as a constant, because the money format comes from the shop
// settings, which are not there to be read when the constants of this unit are built.
QString Picker_Zero_Amount_Text() { return Format_Money(Settings().Money_Format, Currency()); }

} // namespace

Tform_select_member::Tform_select_member(QWidget* parent) : TDialogForm(QStringLiteral("form_select_member"), parent)
{
    form_select_member = this;
    setWindowTitle(Picker_Caption);
    buildWindow();

    resize(960, 453);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move((s.width() - 960) / 2, (s.height() - 453) / 2 - 20);
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow*>(top) || !top->isVisible()) continue;
        const int w = top->width(), h = top->height();
        // The size follows the first visible main window: two thirds of its width and three
        // quarters of its height. A main window of 1200 by 800 gives 1200 - 400 = 800 by 800 - 200
        // = 600. With no such window the fixed size above stays.
        resize(w - w / 3, h - h / 4);
        break;
    }
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    // The list: active members, read as the grid scrolls.
    ZQuery_HUI_YUAN_BIAO->SetPaged(true);
    // Runs after every opening, so the display formats are set again for each new list. A column
    // the statement does not return gives a null field and is passed over.
    ZQuery_HUI_YUAN_BIAO->AfterOpen = [this](TDataSet&) {
        for (const char* f : {"ZHE_KOU_LV", "XIAO_FEI_CI_SHU", "XIAO_FEI_SHU_LIANG", "XIAO_FEI_JIN_E", "JI_FEN", "JIN_E", "CI_SHU"})
            if (TField* field = ZQuery_HUI_YUAN_BIAO->FindField(QString::fromLatin1(f))) field->SetDisplayFormat(Settings().Money_Format);
    };
    // Comes after SetPaged and AfterOpen, so the first list already has both. It starts before the
    // caller has named itself; an entry point that searches simply replaces it with a list of its
    // own.
    openList();
    // The birthday reminder opened by "生日会员" lists its members here.
    Set_Birthday_List_Target(QStringLiteral("sms"), [self = QPointer<Tform_select_member>(this)](const Birthday_Remind_Keys& keys) {
        // The callback is held outside this window and may be called after the window is gone. The
        // QPointer is null by then, and the call does nothing.
        if (self) self->List_Birthday_Members(keys.gregorian, keys.lunarKey);
    });
}

Tform_select_member::~Tform_select_member()
{
    // Done first, while the grid and its columns still exist; the child widgets are destroyed only
    // after this body has run.
    Save_Grid_Layout(DBGrid_HUI_YUAN_BIAO);
    // The handler captures this window, so it is taken off before the window's members go.
    ZQuery_HUI_YUAN_BIAO->AfterOpen = nullptr;
    // A newer picker may have put itself in the global in its constructor; only the window that is
    // still registered there clears it.
    if (form_select_member == this) form_select_member = nullptr;
    Set_Birthday_List_Target(QStringLiteral("sms"), nullptr);
}

// Makes all widgets, queries and connections. The constructor relies on it having run: it
// configures ZQuery_HUI_YUAN_BIAO right afterwards, and Searching, checkBox and amountBox use the
// pointers set here.
void Tform_select_member::buildWindow()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("输入要查询的文字(F1)："));
    Edit_Search_Text = Make<QLineEdit>(this, "Edit_Search_Text", Value_Kind::Code);
    Label1->setBuddy(Edit_Search_Text);
    Use_Focus_Colors({Edit_Search_Text});
    BitBtn_Search = Member_Picker_Button(this, "BitBtn_Search", QStringLiteral("查找(Enter)"));
    BitBtn_Show_All = Member_Picker_Button(this, "BitBtn_Show_All", QStringLiteral("显示所有(F12)"));
    BitBtn_Close = Member_Picker_Button(this, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    top->addWidget(Label1);
    top->addWidget(Edit_Search_Text, 1);
    top->addWidget(BitBtn_Search);
    top->addWidget(BitBtn_Show_All);
    top->addWidget(BitBtn_Close);
    root->addLayout(top);

    // The four thresholds.
    auto* thresholds = new QHBoxLayout;
    const char* const checkNames[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"};
    const char* const editNames[] = {"Edit1", "Edit2", "Edit3", "Edit4"};
    const QString captions[] = {QStringLiteral("消费金额>="), QStringLiteral("当前积分>="), QStringLiteral("消费次数>="),
                                QStringLiteral("消费数量>=")};
    // Addresses of the member pointers, so that the loop can store each new widget in its field.
    // The arrays run in step: index i belongs to box number i + 1, the number that checkBox,
    // amountBox and m_filter.thresholdBox use.
    QCheckBox** checks[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4};
    QLineEdit** edits[] = {&Edit1, &Edit2, &Edit3, &Edit4};
    // An amount of money, points, a count of visits, a quantity of goods.
    const Value_Kind kinds[] = {Value_Kind::Money, Value_Kind::Points, Value_Kind::Count, Value_Kind::Quantity};
    for (int i = 0; i < 4; ++i) {
        *checks[i] = Make<QCheckBox>(this, checkNames[i], captions[i]);
        *edits[i] = Make<QLineEdit>(this, editNames[i], kinds[i], Picker_Zero_Amount_Text());
        // Takes the two characters ">=" off the caption, so "消费金额>=" names the box "消费金额".
        Set_Box_Refusal_Name(*edits[i], captions[i].chopped(2));
        (*edits[i])->setMaximumWidth(100);
        Install_Numeric_Key_Filter(*edits[i]);
        thresholds->addWidget(*checks[i]);
        thresholds->addWidget(*edits[i]);
        // A copy for the lambdas, which run long after the loop variable is gone; capturing i by
        // reference would leave them with a dangling number.
        const int box = i + 1;
        // toggled also fires when code calls setChecked, not just on a click. The flag tells the
        // two apart; Amount_Box_Edited leaves it unset on purpose, because there the handler has
        // to run.
        connect(*checks[i], &QCheckBox::toggled, this, [this, box] {
            if (!m_settingBoxes) CheckBoxClick(box);
        });
        connect(*edits[i], &QLineEdit::textChanged, this, [this, box] {
            if (!m_settingBoxes) Amount_Box_Edited(box);
        });
    }
    thresholds->addStretch(1);
    root->addLayout(thresholds);

    // The list and the level panel.
    Splitter1 = Make<QSplitter>(this, "Splitter1", Qt::Horizontal);
    DBGrid_HUI_YUAN_BIAO = Make<TDBGrid>(Splitter1, "DBGrid_HUI_YUAN_BIAO");
    DBGrid_HUI_YUAN_BIAO->SetRowSelect(true);
    Show_Row_Numbers(DBGrid_HUI_YUAN_BIAO);
    Panel_Left = Make<QWidget>(Splitter1, "Panel_Left");
    auto* left = new QVBoxLayout(Panel_Left);
    left->setContentsMargins(0, 0, 0, 0);
    ListBox_Type = Make<QListWidget>(Panel_Left, "ListBox_Type");
    ListBox_Sex = Make<QListWidget>(Panel_Left, "ListBox_Sex");
    ListBox_Sex->hide();
    left->addWidget(ListBox_Type);
    left->addWidget(ListBox_Sex);
    Splitter1->addWidget(DBGrid_HUI_YUAN_BIAO);
    Splitter1->addWidget(Panel_Left);
    // The grid is at index 0 because it was added first. It alone has a stretch factor, so it
    // takes the extra width when the window grows.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setSizes({800, 150});
    root->addWidget(Splitter1, 1);

    auto* bottom = new QHBoxLayout;
    BitBtn1 = Member_Picker_Button(this, "BitBtn1", QStringLiteral("按序号过滤(&I)"));
    BitBtn_Birthday = Member_Picker_Button(this, "BitBtn_Birthday", QStringLiteral("生日会员(&B)"));
    BitBtn_OK = Member_Picker_Button(this, "BitBtn_OK", QStringLiteral("选择会员(Enter)"));
    BitBtn_Select_All = Member_Picker_Button(this, "BitBtn_Select_All", QStringLiteral("全选(End)"));
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn_Birthday);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn_OK);
    bottom->addWidget(BitBtn_Select_All);
    root->addLayout(bottom);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    root->addWidget(StatusBar1);
    Use_Status_Line(StatusBar1);
    StatusBar1->Show_Default_Texts();

    ZQuery_HUI_YUAN_BIAO = Make<Background_Query>(this, "ZQuery_HUI_YUAN_BIAO");
    ZQuery_HUI_YUAN_BIAO->SetReadOnly(true);
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    ZQuery1->SetReadOnly(true);
    Datasource_HUI_YUAN_BIAO = Make<TDataSource>(this, "Datasource_HUI_YUAN_BIAO");
    Datasource_HUI_YUAN_BIAO->SetDataSet(ZQuery_HUI_YUAN_BIAO);
    DBGrid_HUI_YUAN_BIAO->SetDataSource(Datasource_HUI_YUAN_BIAO);

    PopupMenu1 = Make<QMenu>(this, "PopupMenu1");
    MenuItem_Select = PopupMenu1->addAction(QStringLiteral("选择会员"));
    MenuItem_Select->setObjectName(QStringLiteral("MenuItem_Select"));
    MenuItem_Show_Level = PopupMenu1->addAction(QStringLiteral("隐藏/显示级别"));
    MenuItem_Show_Level->setObjectName(QStringLiteral("MenuItem_Show_Level"));
    DBGrid_HUI_YUAN_BIAO->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid_HUI_YUAN_BIAO, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The position arrives in the coordinates of the grid's viewport, so it is mapped from
        // there; mapping from the grid itself would shift the menu by the header.
        PopupMenu1->popup(DBGrid_HUI_YUAN_BIAO->viewport()->mapToGlobal(pos));
    });
    DBGrid_HUI_YUAN_BIAO->OnDblClick = [this](TDBGrid&) { BitBtn_OKClick(); };

    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn_Show_All, &QPushButton::clicked, this, [this] { BitBtn_Show_AllClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { reject(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn_Birthday, &QPushButton::clicked, this, [this] { BitBtn_BirthdayClick(); });
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Select_All, &QPushButton::clicked, this, [this] { BitBtn_Select_AllClick(); });
    // itemClicked and not a change of the current row: fillSideList sets row 0 itself, and that
    // must not open a list.
    connect(ListBox_Type, &QListWidget::itemClicked, this, [this] { ListBox_TypeClick(); });
    connect(ListBox_Sex, &QListWidget::itemClicked, this, [this] { ListBox_SexClick(); });
    connect(MenuItem_Select, &QAction::triggered, this, [this] { BitBtn_OKClick(); });
    connect(MenuItem_Show_Level, &QAction::triggered, this, [this] { MenuItem_Show_LevelClick(); });
}

// Boxes are numbered from 1 to 4; any other number gives null. The click and edit handlers test
// for that, while clearThresholds stays within the range.
QCheckBox* Tform_select_member::checkBox(int box) const
{
    switch (box) {
    case 1: return CheckBox1;
    case 2: return CheckBox2;
    case 3: return CheckBox3;
    case 4: return CheckBox4;
    default: return nullptr;
    }
}

QLineEdit* Tform_select_member::amountBox(int box) const
{
    switch (box) {
    case 1: return Edit1;
    case 2: return Edit2;
    case 3: return Edit3;
    case 4: return Edit4;
    default: return nullptr;
    }
}

// ---- the list -------------------------------------------------------------------------

bool Tform_select_member::openList(std::function<void()> found)
{
    // The statement is taken from m_filter as it is now, so callers finish changing the filter
    // before they call. A later change shows only with the next openList.
    const Member_Picker_Statement s = Member_Picker_Sql(m_filter);
    Background_Query* q = ZQuery_HUI_YUAN_BIAO;
    // Off the window's thread, every list: the first rows shown as soon as
    // they are there (every active member or a range of ids on the ids'
    // index at once; anything else tests every member), Esc stops it.
    try {
        // The old list is closed before its statement is replaced, so a list opened earlier does
        // not stay under the new SQL.
        q->Close();
        q->SetSQL(s.sql);
        q->SetParams(s.params);
        // An opening that fails later reports through error, and neither the columns nor found are
        // touched then. Only a failure raised right here reaches the catch below. found runs last,
        // when the rows can be asked for and the grid is set up.
        Open_Search_In_Background(q, StatusBar1, [this, found](const QString& error) {
            if (!error.isEmpty()) return;
            StatusBar1->Show_Default_Texts();
            Setup_Grid();
            if (found) found();
        });
    } catch (const std::exception& e) {
        Show_Message(User_Error_Text(e));
        return false;
    }
    return true;
}

void Tform_select_member::Stop_Search() { Stop_Background_Search(ZQuery_HUI_YUAN_BIAO, StatusBar1); }

bool Tform_select_member::listReady() { return Finish_Background_Search(ZQuery_HUI_YUAN_BIAO); }

void Tform_select_member::Setup_Grid()
{
    TZQuery* q = ZQuery_HUI_YUAN_BIAO;
    // Callers need not know whether the list is open: FormShow and resizeEvent can come while it
    // is still being read. The call then does nothing, and the one made by openList once the rows
    // are there sets the columns.
    if (!q->Active() || DBGrid_HUI_YUAN_BIAO->ColumnCount() < 1) return;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString money = Settings().Money_Format;
    // The widths are shares of the grid, 0.49 for the first six columns and 7 * 0.065 = 0.455 for
    // the rest, 0.945 together. That is why this runs again whenever the grid gets more or less
    // room.
    Setup_Grid_Columns(DBGrid_HUI_YUAN_BIAO,
                       {{QStringLiteral("ID"), QStringLiteral("序号"), 0.05, Qt::AlignCenter, {}},
                        {QStringLiteral("KA_HAO"), QStringLiteral("会员卡号"), 0.10, {}, {}},
                        {QStringLiteral("XING_MING"), QStringLiteral("会员姓名"), 0.12, {}, {}},
                        {QStringLiteral("XING_BIE"), QStringLiteral("性别"), 0.06, {}, {}},
                        {QStringLiteral("SHENG_RI"), QStringLiteral("生日"), 0.08, {}, {}},
                        {QStringLiteral("LEI_XING"), QStringLiteral("级别"), 0.08, {}, {}},
                        {QStringLiteral("ZHE_KOU_LV"), QStringLiteral("折扣%"), 0.065, right, money},
                        {QStringLiteral("XIAO_FEI_CI_SHU"), QStringLiteral("总次数"), 0.065, right, money},
                        {QStringLiteral("XIAO_FEI_SHU_LIANG"), QStringLiteral("总数量"), 0.065, right, money},
                        {QStringLiteral("XIAO_FEI_JIN_E"), QStringLiteral("总金额"), 0.065, right, money},
                        {QStringLiteral("JI_FEN"), QStringLiteral("总积分"), 0.065, right, money},
                        {QStringLiteral("JIN_E"), QStringLiteral("余额"), 0.065, right, money},
                        {QStringLiteral("CI_SHU"), QStringLiteral("次数"), 0.065, right, money}});
}

void Tform_select_member::clearThresholds()
{
    // Without the flag, unticking a ticked box would run CheckBoxClick, which opens a list while
    // the caller is still changing the filter. The caller opens the list itself; m_filter.base is
    // left for it to set.
    m_settingBoxes = true;
    for (int box = 1; box <= 4; ++box) {
        checkBox(box)->setChecked(false);
        amountBox(box)->setText(Picker_Zero_Amount_Text());
    }
    m_settingBoxes = false;
    m_filter.thresholdBox = 0;
    m_filter.threshold = Currency();
}

void Tform_select_member::fillSideList(QListWidget* list, const QString& first, const QString& column)
{
    // Row 0 holds the "all" entry, which the click handlers take as a request to show everyone, so
    // it has to stay first. The column name becomes part of the statement's text and must
    // therefore be a fixed name, as both callers pass.
    list->clear();
    list->addItem(first);
    list->addItem(QString());
    list->setCurrentRow(0);
    // The values between the first entry and the empty last one, read off
    // the window's thread with its opening.
    const QString sql = QStringLiteral("SELECT DISTINCT %1 FROM HUI_YUAN_BIAO ORDER BY 1").arg(column);
    Read_Value_And_Fill<QStringList>(
        this,
        [sql](Connection& c) {
            // Runs off the window's thread, so it only gathers strings; the list widget is filled
            // by the second function.
            QStringList values;
            for (const QVariantList& row : Read_Small(c, sql).rows) values << row.value(0).toString();
            return values;
        },
        [list](const QStringList& values) {
            // Insertion starts behind the first entry and moves on only for values that are kept.
            // The values "", "A" and "B" give the rows first entry, "A", "B" and the empty last
            // one.
            int at = 1;
            for (const QString& value : values)
                if (!value.trimmed().isEmpty()) list->insertItem(at++, value);
        });
}

// ---- showing ------------------------------------------------------------------------------

void Tform_select_member::FormShow()
{
    // The panel is shown when the ini file holds no value yet. MenuItem_Show_LevelClick writes the
    // same key.
    Panel_Left->setVisible(TIniFile(Program_Path(Picker_Panel_Ini)).ReadBool(QStringLiteral("set"), QStringLiteral("Panel_Left"), true));
    fillSideList(ListBox_Type, Picker_All_Levels, QStringLiteral("LEI_XING"));
    fillSideList(ListBox_Sex, Picker_All_Sexes, QStringLiteral("XING_BIE"));
    Setup_Grid();
    Edit_Search_Text->setFocus(Qt::OtherFocusReason);
}

void Tform_select_member::resizeEvent(QResizeEvent* event)
{
    TDialogForm::resizeEvent(event);
    Setup_Grid();
}

// ---- entry points ---------------------------------------------------------------------

void Tform_select_member::Start_Sale_Search(const QString& searchText, bool selectAllDisabled)
{
    Member_Picker_Caller_Key = QStringLiteral("sale");
    // A disabled button ignores click() as well, so this also switches off the End key, which
    // FormKeyDown sends through the button.
    if (selectAllDisabled) BitBtn_Select_All->setEnabled(false);
    // With nothing to look for, the list opened by the constructor stays. Going on would also be
    // wrong because an empty search means choosing the current member.
    if (searchText.trimmed().isEmpty()) return;
    Edit_Search_Text->setText(searchText);
    BitBtn_SearchClick();
}

void Tform_select_member::Start_Sms_Pick(const QString& recipients)
{
    Member_Picker_Caller_Key = QStringLiteral("sms");
    // The numbers the caller already has. Picks are added behind them and checked against them,
    // and Sms_Recipients returns the whole list.
    m_recipients = recipients;
}

void Tform_select_member::List_Birthday_Members(const QString& gregorianKey, const QString& lunarKey)
{
    // Only the base and the two keys change; a threshold already in the filter is not cleared
    // here.
    m_filter.base = Member_Picker_Filter::Birthday;
    m_filter.gregorianKey = gregorianKey;
    m_filter.lunarKey = lunarKey;
    openList();
}

// ---- commands ------------------------------------------------------------------------------

void Tform_select_member::BitBtn_SearchClick()
{
    const QString text = Edit_Search_Text->text().trimmed();
    // Enter in an empty box chooses the current member.
    if (text.isEmpty()) return BitBtn_OKClick();
    // Empties the thresholds in the boxes and in the filter together, so the search does not run
    // under a threshold that no box shows.
    clearThresholds();
    // Whatever the text says, it is only looked for.
    m_filter.base = Member_Picker_Filter::Search;
    m_filter.text = text;
    // Nothing found is told once the search is done.
    openList([this] {
        // IsEmpty says something about the search only once its rows are there, so the question is
        // asked here and not after openList returns.
        if (ZQuery_HUI_YUAN_BIAO->IsEmpty()) Show_Message(Picker_No_Member_Found);
    });
    // The filter holds its own copy of the text. With the box empty again, the next Enter chooses
    // the member found instead of repeating the search.
    Edit_Search_Text->clear();
}

void Tform_select_member::BitBtn_Show_AllClick()
{
    clearThresholds();
    m_filter.base = Member_Picker_Filter::Active;
    openList();
}

void Tform_select_member::ListBox_TypeClick()
{
    const int row = ListBox_Type->currentRow();
    if (row < 0) return;
    // Row 0 is the "all levels" entry, not a level. It goes further than the other rows, as
    // showing everyone also clears the thresholds.
    if (row == 0) return BitBtn_Show_AllClick();
    // The thresholds in force stay.
    m_filter.base = Member_Picker_Filter::Level;
    m_filter.text = ListBox_Type->item(row)->text();
    openList();
}

void Tform_select_member::ListBox_SexClick()
{
    const int row = ListBox_Sex->currentRow();
    if (row < 0) return;
    if (row == 0) return BitBtn_Show_AllClick();
    // Unlike a level, a sex is not combined with a threshold.
    clearThresholds();
    m_filter.base = Member_Picker_Filter::Sex;
    m_filter.text = ListBox_Sex->item(row)->text();
    openList();
}

void Tform_select_member::CheckBoxClick(int box)
{
    QCheckBox* check = checkBox(box);
    if (!check) return;
    if (!check->isChecked()) {
        // Unticking any box ends the threshold in force.
        m_filter.thresholdBox = 0;
        m_filter.threshold = Currency();
        openList();
        return;
    }
    // Ticking is what puts an amount in force: with 100 in the second box, thresholdBox becomes 2
    // and threshold 100, and the base chosen before stays as it is.
    const QString text = amountBox(box)->text();
    const std::optional<Currency> amount = Parse_Picker_Threshold(text);
    if (!amount) {
        Show_Message(Picker_Threshold_Message(text));
        // The tick is taken back silently. Without the flag the handler would take it for an
        // untick by the user, end a threshold set through another box and open the list again.
        m_settingBoxes = true;
        check->setChecked(false);
        m_settingBoxes = false;
        amountBox(box)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // One threshold at a time: the last box ticked.
    m_filter.thresholdBox = box;
    m_filter.threshold = *amount;
    openList();
}

void Tform_select_member::Amount_Box_Edited(int box)
{
    // Editing an amount in force unticks its box, so the list no longer claims a limit the box
    // does not show. The new amount counts once the box is ticked again.
    QCheckBox* check = checkBox(box);
    if (check && check->isChecked()) check->setChecked(false);   // its handler ends the threshold
}

void Tform_select_member::BitBtn1Click()
{
    QString first, last;
    // Cancelling either question leaves before the filter is touched, so the list stays as it was.
    if (!Input_Box(QStringLiteral("序号过滤"), QStringLiteral("请输入开始会员序号(比如1)："), first)) return;
    if (!Input_Box(QStringLiteral("序号过滤"), QStringLiteral("请输入结束会员序号(比如10)："), last)) return;
    const qint64 minId = Parse_Picker_Range_Answer(first);
    const qint64 maxId = Parse_Picker_Range_Answer(last);
    // Only two zeros are refused. With 5 and 0 the range goes into the filter as it is, and the
    // statement has to deal with the zero end.
    if (minId == 0 && maxId == 0) {
        Show_Message(QStringLiteral("会员开始和结束序号不能全为0."));
        return;
    }
    m_filter.base = Member_Picker_Filter::Range;
    m_filter.minId = minId;
    m_filter.maxId = maxId;
    openList();
}

void Tform_select_member::BitBtn_BirthdayClick()
{
    // The reminder lists its members here through List_Birthday_Members.
    QDialog* d = Create_Dialog_Form(Birthday_Remind_Entries::Component_Name());
    // The window is made by its registered name, so there may be none to make; the user is told
    // instead.
    if (!d) {
        Show_Message(QStringLiteral("此功能尚未提供。"));
        return;
    }
    // exec runs its own event loop, in which the dialog may already have been deleted. The guard
    // is null then and a second delete is avoided.
    QPointer<QDialog> guard(d);
    // The same key under which the constructor registered its callback, so the reminder's members
    // arrive in this list.
    if (auto* e = dynamic_cast<Birthday_Remind_Entries*>(d)) e->Set_Text(QStringLiteral("sms"));
    d->exec();
    if (guard) delete guard.data();
    // Done after the deletion, so the reminder's global does not go on pointing to a window that
    // is gone.
    Clear_Form_Global(Birthday_Remind_Entries::Component_Name());
}

void Tform_select_member::MenuItem_Show_LevelClick()
{
    // isHidden tells whether the panel itself was hidden, whatever its parent's state, so passing
    // it to setVisible flips the panel. The line that writes the ini file asks again and stores
    // the new state.
    Panel_Left->setVisible(Panel_Left->isHidden());
    TIniFile ini(Program_Path(Picker_Panel_Ini));
    ini.WriteBool(QStringLiteral("set"), QStringLiteral("Panel_Left"), !Panel_Left->isHidden());
    Setup_Grid();
}

bool Tform_select_member::appendPhone(const QString& phone)
{
    // Takes a number only if it has 11 characters without its outer blanks and is not in the list
    // yet; otherwise the list is left alone and the answer is false.
    const QString m = phone.trimmed();
    if (m.size() != 11 || m_recipients.contains(m)) return false;
    // The first number stands alone and later ones follow a comma: A, then B, gives "A,B". A list
    // of blanks counts as empty and is replaced.
    if (m_recipients.trimmed().isEmpty()) m_recipients = phone;
    else m_recipients += QLatin1Char(',') + phone;
    return true;
}

void Tform_select_member::BitBtn_OKClick()
{
    TZQuery* q = ZQuery_HUI_YUAN_BIAO;
    // The caller key decides what a choice means. With a key other than "sale" or "sms" nothing
    // happens and the window stays open.
    if (Member_Picker_Caller_Key == QLatin1String("sale")) {
        // A member is asked for: the list being read is waited for (a
        // stopped search is not run again).
        if (!listReady() || q->IsEmpty()) return;
        Open_Sale* sale = Open_Sale_Window();
        // Without an open sale there is no one to take the member, so the picker stays open.
        if (!sale || !sale->Sale_Lines().Active()) return;
        const QString card = q->FieldByName(QStringLiteral("KA_HAO"))->AsString();
        // The sale's own find applies the member (and asks what it asks).
        sale->Find_Member(card);
        sale->Focus_Entry();
        accept();
        return;
    }
    if (Member_Picker_Caller_Key == QLatin1String("sms")) {
        if (!listReady() || q->IsEmpty()) return;
        const QString phone = q->FieldByName(QStringLiteral("DIAN_HUA"))->AsString();
        const QString m = phone.trimmed();
        // The same two tests appendPhone makes, done here first so that the user learns which one
        // failed. After them appendPhone takes the number, and its answer need not be looked at.
        if (m.size() != 11) {
            Show_Message(QStringLiteral("会员手机号格式错误或不存在!"));
            return;
        }
        if (m_recipients.contains(m)) {
            Show_Message(QStringLiteral("会员手机号已存在!"));
            return;
        }
        appendPhone(phone);
        accept();
    }
}

void Tform_select_member::BitBtn_Select_AllClick()
{
    if (Member_Picker_Caller_Key != QLatin1String("sms")) return;
    // Every row of the list, read or not: the phones of the same statement.
    const Member_Picker_Statement s = Member_Picker_Sql(m_filter);
    TZQuery phones(this);
    phones.SetReadOnly(true);
    // Only the condition is shared with the list, so s.params still fit its placeholders. The
    // grid's own query is not walked, which would move its current row and read on through its
    // pages.
    phones.SetSQL(QStringLiteral("select DIAN_HUA from HUI_YUAN_BIAO where ") + s.where + QStringLiteral(" order by ID"));
    phones.SetParams(s.params);
    // Read off the window's thread; given up, nothing is added.
    try {
        if (!Open_Waiting(this, phones)) return;
    } catch (const std::exception& e) {
        Show_Message(User_Error_Text(e));
        return;
    }
    // Numbers of the wrong length or already in the list are passed over without a message,
    // including a number that two members share. The window closes with success even when none was
    // added.
    for (phones.First(); !phones.Eof(); phones.Next()) appendPhone(phones.Fields(0)->AsString());
    phones.Close();
    accept();
}

bool Tform_select_member::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    // Shift and the keypad flag are let through, since Enter on the number pad carries the latter.
    // With Ctrl, Alt or another modifier the key goes on to the focused widget: false means not
    // handled.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) return false;
    // Lets the user walk the members while typing. With the focus elsewhere, such as in the grid
    // or a side list, the arrows keep their usual meaning there.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && QApplication::focusWidget() == Edit_Search_Text) {
        if (key == Qt::Key_Up) Go_Prior(ZQuery_HUI_YUAN_BIAO);
        else Go_Next(ZQuery_HUI_YUAN_BIAO);
        return true;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        // One key serves both steps, because BitBtn_SearchClick searches when the box holds text
        // and chooses the current member when it is empty.
        BitBtn_Search->click();
        return true;
    case Qt::Key_F1:
        Edit_Search_Text->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_F12:
        BitBtn_Show_All->click();
        return true;
    case Qt::Key_End:
        // End moves the caret in a search box that holds text; select-all stays on its button.
        if (Text_Box_Keeps_Key(event, true)) return false;
        BitBtn_Select_All->click();
        return true;
    case Qt::Key_Insert:
        BitBtn_OK->click();
        return true;
    case Qt::Key_Escape:
        // A search running is stopped first; the next Esc closes.
        if (Searching()) Stop_Search();
        else reject();
        return true;
    default:
        return false;
    }
}
