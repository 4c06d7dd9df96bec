/*
 * Shows a member card's top-ups and stored-value payments side by side in two tabs, with count,
 * sum and balance under each, and exports or prints either list. A search opens the top-ups first
 * and the payments after them; later a new current row in the top-ups reopens the payments and the
 * member line for that row's card. List rows, totals and balance are read in the background, so
 * each side has a run number that lets late answers be recognised and dropped. The side index is 0
 * for top-ups and 1 for payments throughout. The SQL builders share one WHERE clause, which keeps
 * the totals in step with the rows.
 */
#include "members/unit_member_payment.h"

#include "core/lookup_basics.h"
#include "core/lookup_sql.h"
#include "core/lookup_statements.h"
#include "core/sql.h"
#include "core/csv.h"
#include "widgets/date_presets.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/unit_money.h"
#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

Tform_member_payment* form_member_payment = nullptr;

CORVANE_MODULE_WINDOW(Tform_member_payment, form_member_payment, Member_Payment_Entries)

namespace {

// Pixel heights of the filter bar with the member line shown (85) and hidden (42). The difference
// of 43 makes room for the line's fixed height of 37 and the spacing, so a change to one needs the
// other checked.
constexpr int Payment_Bar_High = 85;
constexpr int Payment_Bar_Low = 42;

// The conditions both lists and their totals share.
QString paymentWhere(bool topUps, const QString& card, const QDate& from, const QDate& to, QVariantMap& params)
{
    // Emptied first, because bindPaymentParams binds every entry of the map and a leftover name
    // would have no placeholder in the new statement.
    params.clear();
    QString where = QStringLiteral(" FROM ZHI_FU_BIAO where ");
    const QString c = card.trimmed();
    // The condition and its parameter are added together or not at all. A blank card, spaces
    // included, therefore means every card.
    if (!c.isEmpty()) {
        where += QStringLiteral("UPPER(HUI_YUAN_KA_HAO)=UPPER(CAST(:HUI_YUAN_KA_HAO AS VARCHAR(8191))) and ");
        params.insert(QStringLiteral("HUI_YUAN_KA_HAO"), Lookup_Sql::Text(c));
    }
    // One card: its index alone finds its few rows (the dates are checked
    // on them; a month's or a year's range of the date index would cost
    // more than the card's rows). Every card: the date index.
    where += c.isEmpty() ? QStringLiteral("(RI_QI>=:MIN_RI_QI and RI_QI<=:MAX_RI_QI)")
                         : QStringLiteral("(RI_QI+0>=:MIN_RI_QI and RI_QI+0<=:MAX_RI_QI)");
    where += QStringLiteral("and(YE_WU_LEI_XING=:YE_WU_LEI_XING)");
    // Payments whose stored-value amount is 0 are left out, for example a sale settled wholly by
    // other means; a NULL amount fails the comparison too. Top-ups have no such condition.
    if (!topUps) where += QStringLiteral(" and(CHU_ZHI_KA_JIN_E<>0)");
    // Both ends of the range are included, so equal dates still match rows holding that date.
    params.insert(QStringLiteral("MIN_RI_QI"), from);
    params.insert(QStringLiteral("MAX_RI_QI"), to);
    params.insert(QStringLiteral("YE_WU_LEI_XING"), topUps ? 1 : 0);
    return where;
}

// Used by the list, its totals and the grid set-up, so that the selected column, the summed column
// and the displayed column stay the same one.
QString paymentAmountColumn(bool topUps) { return topUps ? QStringLiteral("YING_SHOU_JIN_E") : QStringLiteral("CHU_ZHI_KA_JIN_E"); }

// Call it after SetSQL, since the parameters are looked up by name in the statement already set.
void bindPaymentParams(TZQuery* q, const QVariantMap& params)
{
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) q->ParamByName(it.key())->SetValue(it.value());
}

} // namespace

// Returns the statement and fills params as it builds the WHERE clause, so the two belong together
// and must be used as a pair. In ORDER BY ID+0 the expression keeps the engine from walking the
// key's index; the resulting order is the same as by ID.
QString Member_Payment_List_Sql(bool topUps, const QString& card, const QDate& from, const QDate& to, QVariantMap& params)
{
    // Every card: the rows in key order as they are read (the first page
    // comes at once). One card: its few rows found by the card's index and
    // sorted, instead of a walk along the key through every payment.
    const QString order = card.trimmed().isEmpty() ? QStringLiteral("  ORDER BY ID") : QStringLiteral("  ORDER BY ID+0");
    return QStringLiteral("select ID,LIU_SHUI_HAO,HUI_YUAN_KA_HAO,") + paymentAmountColumn(topUps)
        + QStringLiteral(", SHOU_YIN_YUAN,GONG_SI_MING_CHENG,RI_QI") + paymentWhere(topUps, card, from, to, params) + order;
}

// Yields a single row, the count and the sum, over the same conditions as the list. It covers rows
// the paged list has not fetched.
QString Member_Payment_Totals_Sql(bool topUps, const QString& card, const QDate& from, const QDate& to, QVariantMap& params)
{
    return QStringLiteral("select count(*),SUM(") + paymentAmountColumn(topUps) + QStringLiteral(")")
        + paymentWhere(topUps, card, from, to, params);
}

// Counts, quantity and points pass through the money mask as well as the amounts, so all the
// figures in the line share one format. The text values are inserted as they come.
QString Member_Line_Text(const Member_Line_Values& v, const QString& moneyMask)
{
    auto m = [&moneyMask](Currency c) { return Format_Money(moneyMask, c); };
    const QString gap = QStringLiteral("  ");
    return QStringLiteral("卡号：") + v.card + gap + QStringLiteral("姓名：") + v.name + gap + QStringLiteral("性别：") + v.sex
        + gap + QStringLiteral("生日：") + v.birthday + gap + QStringLiteral("等级：") + v.level + gap
        + QStringLiteral("消费次数：") + m(v.visits) + gap + QStringLiteral("消费数量：") + m(v.quantity) + gap
        + QStringLiteral("消费金额：") + m(v.spent) + gap + QStringLiteral("当前积分：") + m(v.points) + gap
        + QStringLiteral("账户余额：") + m(v.balance) + gap + QStringLiteral("可用次数：") + m(v.uses) + gap
        + QStringLiteral("开卡日期：") + v.opened;
}

// Builds in dependency order: the grids before the queries linked to them, and the menu actions
// before the buttons that trigger them. No search is started here; that happens in FormShow.
Tform_member_payment::Tform_member_payment() : TModuleForm(QStringLiteral("form_member_payment"))
{
    QVBoxLayout* root = Module_Frame(QStringLiteral("会员充值记录及储值卡消费记录"), 951, 453);

    // The filter bar with the member line under it.
    Panel1 = Make<QWidget>(this, "Panel1");
    auto* bar = new QVBoxLayout(Panel1);
    bar->setContentsMargins(6, 4, 6, 0);
    auto* row = new QHBoxLayout;
    bar->addLayout(row);
    Edit_Card_Id = Make<QLineEdit>(Panel1, "Edit_Card_Id", Value_Kind::Code);
    row->addWidget(Make<QLabel>(Panel1, "Label4", QStringLiteral("会员卡号：")));
    row->addWidget(Edit_Card_Id);
    Add_Date_Strip(Panel1, row, ComboBox_Date, DateEdit_Min, DateEdit_Max,
                   {"ComboBox_Date", "Label1", "Label2", "Label3"});
    BitBtn_Search = Make<QPushButton>(Panel1, "BitBtn_Search", QStringLiteral("查询(F1)"));
    BitBtn2 = Make<QPushButton>(Panel1, "BitBtn2", QStringLiteral("关闭(Esc)"));
    row->addWidget(BitBtn_Search);
    row->addStretch(1);
    row->addWidget(BitBtn2);
    Panel_Member_Information = Make<QLabel>(Panel1, "Panel_Member_Information");
    Panel_Member_Information->setFixedHeight(37);
    // A long line (long name, big balance) goes on to the second line.
    Panel_Member_Information->setWordWrap(true);
    bar->addWidget(Panel_Member_Information);
    // Hidden until showMember finds the card's member; the low bar height set next goes with that
    // state.
    Panel_Member_Information->hide();
    Panel1->setFixedHeight(Payment_Bar_Low);
    root->addWidget(Panel1);

    // The two lists.
    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    // Builds one tab: the grid takes the free height, and a fixed strip below holds the totals and
    // the two buttons. The widgets are members of the form, so they come back through references
    // and pointers to those members, while the page itself is returned.
    auto page = [this](const char* name, const QString& caption, TDBGrid*& grid, const char* gridName,
                               QList<std::tuple<QLabel**, const char*, QString, QLineEdit**, const char*>> totals,
                               QPushButton*& exportButton, const char* exportName, QPushButton*& printButton,
                               const char* printName) {
        auto* p = new QWidget;
        p->setObjectName(QString::fromLatin1(name));
        PageControl1->addTab(p, caption);
        auto* v = new QVBoxLayout(p);
        v->setContentsMargins(0, 0, 0, 0);
        grid = new TDBGrid(p);
        grid->setObjectName(QString::fromLatin1(gridName));
        v->addWidget(grid, 1);
        auto* strip = new QWidget(p);
        strip->setFixedHeight(50);
        auto* h = new QHBoxLayout(strip);
        // Each tuple gives where to store a label and its box together with their object names and
        // caption, so a further total needs only another tuple in the call.
        for (auto& [labelOut, labelName, text, editOut, editName] : totals) {
            *labelOut = Make<QLabel>(strip, labelName, text);
            h->addWidget(*labelOut);
            *editOut = Make_Summary_Box(strip, editName, true);
            h->addWidget(*editOut);
        }
        h->addStretch(1);
        exportButton = new QPushButton(QStringLiteral("导出列表"), strip);
        exportButton->setObjectName(QString::fromLatin1(exportName));
        printButton = new QPushButton(QStringLiteral("打印列表"), strip);
        printButton->setObjectName(QString::fromLatin1(printName));
        h->addWidget(exportButton);
        h->addWidget(printButton);
        v->addWidget(strip);
        return p;
    };
    TabSheet1 = page("TabSheet1", QStringLiteral("会员充值记录"), DBGrid_CHONG_ZHI_JI_LU, "DBGrid_CHONG_ZHI_JI_LU",
                     {{&Label5, "Label5", QStringLiteral("总充值次数："), &Edit_CHONG_ZHI_CI_SHU, "Edit_CHONG_ZHI_CI_SHU"},
                      {&Label6, "Label6", QStringLiteral("总充值金额："), &Edit_CHONG_ZHI_JIN_E, "Edit_CHONG_ZHI_JIN_E"},
                      {&Label7, "Label7", QStringLiteral("总可用金额："), &Edit_KE_YONG_JIN_E, "Edit_KE_YONG_JIN_E"}},
                     BitBtn1, "BitBtn1", BitBtn3, "BitBtn3");
    TabSheet2 = page("TabSheet2", QStringLiteral("充值卡消费记录"), DBGrid_ZHI_FU_JI_LU, "DBGrid_ZHI_FU_JI_LU",
                     {{&Label8, "Label8", QStringLiteral("总支付次数："), &Edit_ZHI_FU_CI_SHU, "Edit_ZHI_FU_CI_SHU"},
                      {&Label9, "Label9", QStringLiteral("总支付金额："), &Edit_ZHI_FU_JIN_E, "Edit_ZHI_FU_JIN_E"},
                      {&Label10, "Label10", QStringLiteral("可用余额："), &Edit_KE_YONG_JIN_E1, "Edit_KE_YONG_JIN_E1"}},
                     BitBtn4, "BitBtn4", BitBtn5, "BitBtn5");
    PageControl1->setCurrentWidget(TabSheet1);
    root->addWidget(PageControl1, 1);

    StatusBar1 = new TStatusBar(this, 2, 50);
    root->addWidget(StatusBar1);
    Use_Status_Line(StatusBar1);

    // Queries (read on demand), data sources, report data.
    ZQuery_CHONG_ZHI_JI_LU = Make<Background_Query>(this, "ZQuery_CHONG_ZHI_JI_LU");
    ZQuery_ZHI_FU_JI_LU = Make<Background_Query>(this, "ZQuery_ZHI_FU_JI_LU");
    // One reader for each side, so starting the payments' totals does not disturb a totals read
    // still running for the top-ups.
    for (Background_Read*& read : m_totalsRead) read = new Background_Read(this);
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    // Paged lists hold only the rows fetched so far, which is why the totals come from a statement
    // of their own and not from adding up rows.
    for (TZQuery* q : {ZQuery_CHONG_ZHI_JI_LU, ZQuery_ZHI_FU_JI_LU}) {
        q->SetReadOnly(true);
        q->SetPaged(true);
    }
    Datasource_CHONG_ZHI_JI_LU = Link_List_Grid(this, "Datasource_CHONG_ZHI_JI_LU", ZQuery_CHONG_ZHI_JI_LU, DBGrid_CHONG_ZHI_JI_LU,
                                                &frDBDataSet_CHONG_ZHI_JI_LU);
    Datasource_ZHI_FU_JI_LU =
        Link_List_Grid(this, "Datasource_ZHI_FU_JI_LU", ZQuery_ZHI_FU_JI_LU, DBGrid_ZHI_FU_JI_LU, &frDBDataSet_ZHI_FU_JI_LU);
    for (TDBGrid* grid : {DBGrid_CHONG_ZHI_JI_LU, DBGrid_ZHI_FU_JI_LU}) Show_Row_Numbers(grid);
    // The callback keeps a plain pointer to this window; the destructor takes it off again.
    Datasource_CHONG_ZHI_JI_LU->OnDataChange = [this](TDataSource&) { Datasource_CHONG_ZHI_JI_LUDataChange(); };

    PopupMenu_CHONG_ZHI_JI_LU = Grid_Popup_Menu(this, DBGrid_CHONG_ZHI_JI_LU, "PopupMenu_CHONG_ZHI_JI_LU");
    Add_Export_Print_Entries(PopupMenu_CHONG_ZHI_JI_LU, MenuItem_Export_CHONG_ZHI_JI_LU, "MenuItem_Export_CHONG_ZHI_JI_LU",
                             MenuItem_Print_CHONG_ZHI_JI_LU, "MenuItem_Print_CHONG_ZHI_JI_LU");
    PopupMenu_ZHI_FU_JI_LU = Grid_Popup_Menu(this, DBGrid_ZHI_FU_JI_LU, "PopupMenu_ZHI_FU_JI_LU");
    Add_Export_Print_Entries(PopupMenu_ZHI_FU_JI_LU, MenuItem_Export_ZHI_FU_JI_LU, "MenuItem_Export_ZHI_FU_JI_LU",
                             MenuItem_Print_ZHI_FU_JI_LU, "MenuItem_Print_ZHI_FU_JI_LU");

    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Close_Form(); });
    connect(Edit_Card_Id, &QLineEdit::textChanged, this, [this] { Edit_Card_IdChange(); });
    // The buttons trigger the menu actions and have no handlers of their own, so a button and its
    // menu entry cannot drift apart.
    connect(BitBtn1, &QPushButton::clicked, MenuItem_Export_CHONG_ZHI_JI_LU, &QAction::trigger);
    connect(BitBtn3, &QPushButton::clicked, MenuItem_Print_CHONG_ZHI_JI_LU, &QAction::trigger);
    connect(BitBtn4, &QPushButton::clicked, MenuItem_Export_ZHI_FU_JI_LU, &QAction::trigger);
    connect(BitBtn5, &QPushButton::clicked, MenuItem_Print_ZHI_FU_JI_LU, &QAction::trigger);
    // A list still being read is read to its end first (a stopped one is not
    // there to export).
    connect(MenuItem_Export_CHONG_ZHI_JI_LU, &QAction::triggered, this, [this] {
        if (Finish_Background_Search(ZQuery_CHONG_ZHI_JI_LU)) Export_Csv(*ZQuery_CHONG_ZHI_JI_LU, 1, windowTitle());
    });
    connect(MenuItem_Export_ZHI_FU_JI_LU, &QAction::triggered, this, [this] {
        if (Finish_Background_Search(ZQuery_ZHI_FU_JI_LU)) Export_Csv(*ZQuery_ZHI_FU_JI_LU, 1, windowTitle());
    });
    connect(MenuItem_Print_CHONG_ZHI_JI_LU, &QAction::triggered, this, [this] { MenuItem_Print_CHONG_ZHI_JI_LUClick(); });
    connect(MenuItem_Print_ZHI_FU_JI_LU, &QAction::triggered, this, [this] { MenuItem_Print_ZHI_FU_JI_LUClick(); });

    Set_Hints({
        {Edit_Card_Id, QStringLiteral("在此输入要查询的会员卡号。按Shift+Tab转到上一个输入框。")},
        {ComboBox_Date, QStringLiteral("在此选择要查询的日期范围。按Tab转到下一个输入框。")},
        {DateEdit_Min, QStringLiteral("在此选择要查询的开始日期。按Shift+Tab转到上一个输入框，按Tab转到下一个输入框。")},
        {DateEdit_Max, QStringLiteral("在此选择要查询的结束日期。按Shift+Tab转到上一个输入框，按Tab转到下一个输入框。")},
        {BitBtn_Search, QStringLiteral("点击此按钮开始查询。快捷键：F1。")},
        {BitBtn2, QStringLiteral("点击此按钮关闭本窗口。快捷键：ESC。")},
        {Edit_CHONG_ZHI_CI_SHU, QStringLiteral("此处显示总充值次数。")},
        {Edit_CHONG_ZHI_JIN_E, QStringLiteral("此处显示总充值金额。")},
        {Edit_KE_YONG_JIN_E, QStringLiteral("此处显示总可用金额。")},
        {Edit_ZHI_FU_CI_SHU, QStringLiteral("此处显示总支付次数。")},
        {Edit_ZHI_FU_JIN_E, QStringLiteral("此处显示总支付金额。")},
        {Edit_KE_YONG_JIN_E1, QStringLiteral("此处显示总可用余额。")},
        {DBGrid_CHONG_ZHI_JI_LU, QString()},
        {DBGrid_ZHI_FU_JI_LU, QString()},
    });
    Use_Focus_Colors({Edit_Card_Id, ComboBox_Date, DateEdit_Min, DateEdit_Max});

    // The boxes start at a formatted zero; openList empties its side's three boxes whenever it
    // opens a list.
    const QString zero = Format_Money(Currency());
    for (QLineEdit* e : {Edit_CHONG_ZHI_CI_SHU, Edit_CHONG_ZHI_JIN_E, Edit_KE_YONG_JIN_E, Edit_ZHI_FU_CI_SHU, Edit_ZHI_FU_JIN_E,
                         Edit_KE_YONG_JIN_E1})
        e->setText(zero);
}

Tform_member_payment::~Tform_member_payment()
{
    // The data source is not deleted here and outlives this body, so a data change during the
    // remaining teardown would otherwise call into a window already partly destroyed.
    Datasource_CHONG_ZHI_JI_LU->OnDataChange = nullptr;
    if (form_member_payment == this) form_member_payment = nullptr;
}

// Only fills the card box. Set before the first show, the card is used by FormShow's search; on a
// window already shown the lists stay as they are until the next search.
void Tform_member_payment::Show_Payments(const QString& card) { Edit_Card_Id->setText(card); }

void Tform_member_payment::Window_Shown(bool first)
{
    // Later shows skip the set-up, so the filter and the lists remain as the user left them.
    if (first) FormShow();
}

// The order matters: the combo needs its entries before an index can be chosen, and the date boxes
// must hold the month's range before the search reads them.
void Tform_member_payment::FormShow()
{
    StatusBar1->Show_Default_Texts();
    Fill_Date_Preset_Combo(ComboBox_Date);
    ComboBox_Date->setCurrentIndex(Date_Preset_This_Month);
    Apply_Date_Preset(ComboBox_Date, DateEdit_Min, DateEdit_Max);
    BitBtn_Search->click();
}

// Returns true when the key was dealt with. Any modifier leaves the key alone except the keypad
// flag, which Qt sets for the Enter key of the numeric keypad.
bool Tform_member_payment::FormKeyDown(QKeyEvent* event)
{
    // Enter moves on from the four filter boxes; Esc stops a search still
    // read, else closes, as the close button's caption says.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    // Stop_Search answers false when nothing is being read, so the first Esc during a search stops
    // it and the next one closes the window.
    if (event->key() == Qt::Key_Escape) {
        if (!Stop_Search()) BitBtn2->click();
        return true;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    return Move_On_From_Boxes(this, event->key(), {Edit_Card_Id, ComboBox_Date, DateEdit_Min, DateEdit_Max});
}

void Tform_member_payment::FormClose()
{
    // Guards against a second close call; the layouts are saved once per window.
    if (m_layoutsSaved) return;
    m_layoutsSaved = true;
    Save_Grid_Layout(DBGrid_CHONG_ZHI_JI_LU);
    Save_Grid_Layout(DBGrid_ZHI_FU_JI_LU);
}

// Starts both lists for the card box and the date boxes. The payments are opened from the top-ups'
// callback, so they wait until that list is there, and a failed or stopped top-up read leaves them
// unopened.
void Tform_member_payment::BitBtn_SearchClick()
{
    const QString card = Edit_Card_Id->text().trimmed();
    // The top-ups' own row change would follow their first card; the
    // search shows the card box's rows in both lists.
    m_searching = true;
    showMember(card);
    openList(true, card, [this, card] {
        m_searching = false;
        // Remembers the row the search ended on, so a later change event for it is not taken as a
        // move. With ID 512 current, another event for 512 does nothing, while 513 reloads the
        // payments. An empty list is remembered as a null value.
        m_followedRow =
            ZQuery_CHONG_ZHI_JI_LU->IsEmpty() ? QVariant() : ZQuery_CHONG_ZHI_JI_LU->FieldByName(QStringLiteral("ID"))->Value();
        openList(false, card);
    });
}

namespace {

// The count is kept as Currency too, so it can go through the same Format_Money as the sum.
struct Payment_Totals {
    Currency count, sum;
};

// Runs on the reader's connection and touches no widgets; the boxes are filled later by the
// callback given in openList.
Payment_Totals readPaymentTotals(Connection& c, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q = Sql_Exec_Named(c, sql, params);
    Payment_Totals t;
    if (Fetch_Next(q)) {
        t.count = Currency::fromInt(q.value(0).toInt());
        // SQL's SUM over no rows is NULL, so a count of 0 comes with a null value here.
        t.sum = Currency::fromVariant(q.value(1));
    }
    return t;
}

} // namespace

// Replaces one side's list and starts three reads for it: the rows, the totals, and, once the rows
// are there, a balance. The optional then runs only after the list opened without an error and no
// newer opening or stop has overtaken it.
void Tform_member_payment::openList(bool topUps, const QString& card, std::function<void()> then)
{
    Background_Query* q = topUps ? ZQuery_CHONG_ZHI_JI_LU : ZQuery_ZHI_FU_JI_LU;
    const int side = topUps ? 0 : 1;
    const QDate from = DateEdit_Min->date();
    const QDate to = DateEdit_Max->date();
    QVariantMap params;
    const QString sql = Member_Payment_List_Sql(topUps, card, from, to, params);
    // Each opening takes a new number. If opening 4 is still being read when 5 starts, the answer
    // to 4 finds that its number differs and is dropped.
    const int run = ++m_listRun[side];
    // The opening in progress is cancelled before the query is closed and given new SQL and
    // parameters.
    q->Cancel_Opening();
    q->Close();
    q->SetSQL(sql);
    bindPaymentParams(q, params);
    if (topUps) m_topUpCard = card;
    QLineEdit* countBox = topUps ? Edit_CHONG_ZHI_CI_SHU : Edit_ZHI_FU_CI_SHU;
    QLineEdit* sumBox = topUps ? Edit_CHONG_ZHI_JIN_E : Edit_ZHI_FU_JIN_E;
    QLineEdit* balanceBox = topUps ? Edit_KE_YONG_JIN_E : Edit_KE_YONG_JIN_E1;
    // Emptied at once, so the figures of the previous list do not stand beside the new one while
    // it is being read.
    for (QLineEdit* box : {countBox, sumBox, balanceBox}) box->clear();

    // Count and sum over every row of the statement, read or not, on a
    // connection of their own.
    QVariantMap totalsParams;
    const QString totalsSql = Member_Payment_Totals_Sql(topUps, card, from, to, totalsParams);
    // Set before the read starts, so Searching() already counts the totals and Esc can stop them.
    m_totalsPending[side] = true;
    // The statement and its parameters are captured by value because the read goes on after
    // openList has returned.
    Start_Totals_Read<Payment_Totals>(
        *m_totalsRead[side], m_listRun[side], m_totalsPending[side],
        [totalsSql, totalsParams](Connection& c) { return readPaymentTotals(c, totalsSql, totalsParams); },
        [this, countBox, sumBox](const Payment_Totals& t) {
            countBox->setText(Format_Money(t.count));
            sumBox->setText(Format_Money(t.sum));
            showStatus();
        });
    Open_Search_In_Background(q, StatusBar1, [this, q, side, run, topUps, balanceBox, then](const QString& error) {
        // An answer overtaken by a newer opening or by Stop_Search must not touch the grid, the
        // boxes or m_searching, which by then belong to the newer run.
        if (run != m_listRun[side]) return;
        if (!error.isEmpty()) {
            // The then that normally ends the search is not run after an error, so the flag is
            // cleared here; left set, it would keep the payments from following the top-ups' rows.
            if (topUps) m_searching = false;
            return;
        }
        // Done after the opening because the set-up skips a list that is not active.
        Setup_Grid_Columns();
        // With every card listed, the balance box shows the member of the first row and not a sum
        // over members. An empty list passes an empty card, for which memberBalance returns zero
        // without a read.
        const QString rowCard = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("HUI_YUAN_KA_HAO"))->AsString();
        // The first row's member's balance, read off the window's thread.
        Read_Value_And_Fill<Currency>(
            this, [rowCard](Connection& c) { return memberBalance(c, rowCard); },
            [this, side, run, balanceBox](const Currency& balance) {
                // Checked again, as another opening may have begun while the balance was being
                // read.
                if (run == m_listRun[side]) balanceBox->setText(Format_Money(balance));
            });
        showStatus();
        // Comes last because it may start the other list; in a search it also ends m_searching.
        if (then) then();
    });
}

// True while either list or either totals read is outstanding. The balance read is not counted, so
// it neither holds back the status line nor gives Esc something to stop.
bool Tform_member_payment::Searching() const
{
    return ZQuery_CHONG_ZHI_JI_LU->Opening() || ZQuery_ZHI_FU_JI_LU->Opening() || m_totalsPending[0] || m_totalsPending[1];
}

// Called as each part arrives. If the rows are in but the totals are still pending, the status
// line stays; the default texts return once nothing is outstanding.
void Tform_member_payment::showStatus()
{
    if (!Searching()) StatusBar1->Show_Default_Texts();
}

// The return value tells FormKeyDown whether Esc was used up by stopping a read.
bool Tform_member_payment::Stop_Search()
{
    if (!Searching()) return false;
    for (int side : {0, 1}) {
        // Raising the number makes answers already on their way count as outdated, even if the
        // cancelling comes too late for them.
        ++m_listRun[side];
        m_totalsPending[side] = false;
        m_totalsRead[side]->cancel();
    }
    ZQuery_CHONG_ZHI_JI_LU->Cancel_Opening();
    ZQuery_ZHI_FU_JI_LU->Cancel_Opening();
    // Cleared after both queries are cancelled, so a row change raised by the cancelling is still
    // ignored.
    m_searching = false;
    StatusBar1->Show_Default_Texts();
    // Written after the default texts, which would otherwise replace it.
    StatusBar1->SetPanelText(0, QStringLiteral("查询已停止"));
    return true;
}

// Works on the connection it is given and uses nothing of the window, as it is called from a
// background read.
Currency Tform_member_payment::memberBalance(Connection& c, const QString& card)
{
    if (card.trimmed().isEmpty()) return Currency();
    // The card's one member, by the card's index: a small read.
    const Lookup_Rows found =
        Read_Small(c,
                   QStringLiteral("Select JIN_E From HUI_YUAN_BIAO Where UPPER(KA_HAO)=UPPER(CAST(? AS VARCHAR(8191)))"),
                   {Lookup_Sql::Text(card.trimmed())}, 2);
    // Zero stands for an unknown card as well as for an ambiguous one: the comparison ignores
    // case, so cards "a1" and "A1" of two members would both match.
    return found.rows.size() == 1 ? Currency::fromVariant(found.rows.constFirst().value(0)) : Currency();
}

// Fills the line under the filter bar for exactly one matching member; a blank card, no match,
// several matches or a wait given up all leave it hidden. The window waits for this read, unlike
// the lists' reads.
void Tform_member_payment::showMember(const QString& card)
{
    bool shown = false;
    Panel_Member_Information->clear();
    if (!card.trimmed().isEmpty()) {
        // ZQuery1 is reused for each card, so it is closed before it gets its SQL and closed again
        // below, whether or not a member was found.
        ZQuery1->Close();
        ZQuery1->SetSQL(QStringLiteral("Select * from HUI_YUAN_BIAO where UPPER(KA_HAO)=UPPER(CAST(:KA_HAO AS VARCHAR(8191)))"));
        ZQuery1->ParamByName(QStringLiteral("KA_HAO"))->SetValue(Lookup_Sql::Text(card.trimmed()));
        // Read off the window's thread; given up, no member line.
        if (Open_Waiting(this, *ZQuery1) && ZQuery1->RecordCount() == 1) {
            auto f = [this](const char* name) { return ZQuery1->FieldByName(QString::fromLatin1(name)); };
            Member_Line_Values v;
            v.card = f("KA_HAO")->AsString();
            v.name = f("XING_MING")->AsString();
            v.sex = f("XING_BIE")->AsString();
            v.birthday = f("SHENG_RI")->AsString();
            v.level = f("LEI_XING")->AsString();
            v.visits = f("XIAO_FEI_CI_SHU")->AsCurrency();
            v.quantity = f("XIAO_FEI_SHU_LIANG")->AsCurrency();
            v.spent = f("XIAO_FEI_JIN_E")->AsCurrency();
            v.points = f("JI_FEN")->AsCurrency();
            v.balance = f("JIN_E")->AsCurrency();
            v.uses = f("CI_SHU")->AsCurrency();
            v.opened = f("KAI_KA_RI_QI")->AsString();
            Panel_Member_Information->setText(Member_Line_Text(v, Current_Money_Format()));
            shown = true;
        }
        ZQuery1->Close();
    }
    // Visibility and bar height change together; a shown line in the low bar would be cut off.
    Panel_Member_Information->setVisible(shown);
    Panel1->setFixedHeight(shown ? Payment_Bar_High : Payment_Bar_Low);
}

// Makes the payments follow the current top-up row. It is called for data changes of many kinds,
// so most of the work is deciding which ones are a real move.
void Tform_member_payment::Datasource_CHONG_ZHI_JI_LUDataChange()
{
    // During a search BitBtn_SearchClick opens the payments itself, with the card from the box.
    if (m_searching) return;
    TZQuery* q = ZQuery_CHONG_ZHI_JI_LU;
    const bool rows = q->Active() && !q->IsEmpty();
    const QString card = rows ? q->FieldByName(QStringLiteral("HUI_YUAN_KA_HAO"))->AsString().trimmed() : QString();
    // Only a new current row counts (not the rows the grid reads as it scrolls).
    const QVariant row = rows ? q->FieldByName(QStringLiteral("ID"))->Value() : QVariant();
    // No rows gives a null value, which equals the null kept for an empty list, so repeated events
    // on an empty list stop here as well.
    if (row == m_followedRow) return;
    // Noted before the two calls below, so a further event for the same row arriving while
    // showMember waits is ignored.
    m_followedRow = row;
    // Uses the row's card and leaves the card box as it is; the dates still come from the date
    // boxes.
    openList(false, card);
    showMember(card);
}

// Reacts only to the box becoming blank, by hiding the member line. Typing a card starts no
// search, and the lists stay until the next one.
void Tform_member_payment::Edit_Card_IdChange()
{
    if (!Edit_Card_Id->text().trimmed().isEmpty()) return;
    Panel_Member_Information->hide();
    Panel1->setFixedHeight(Payment_Bar_Low);
}

// Has the same name as the free function it calls, so the :: there is needed; without it the name
// would resolve to this member.
void Tform_member_payment::Setup_Grid_Columns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Widths are shares of the window's width, in pixels: the grid of the
    // page not shown has no width of its own yet.
    const auto share = [this](double part) { return Window_Width_Share(this, part); };
    // Both grids are set on each call, whichever list has just opened. The seven shares add up to
    // 0.96, so in a window 1000 pixels wide the columns take about 960.
    for (bool topUps : {true, false}) {
        TDBGrid* grid = topUps ? DBGrid_CHONG_ZHI_JI_LU : DBGrid_ZHI_FU_JI_LU;
        TDataSet* ds = grid->DataSet();
        // A list not opened yet has no columns to set; openList calls this again when its rows
        // arrive.
        if (!ds || !ds->Active() || grid->ColumnCount() < 1) continue;
        ::Setup_Grid_Columns(grid, {{QStringLiteral("ID"), QStringLiteral("序号"), share(0.10), Qt::AlignCenter, {}},
                                    {QStringLiteral("LIU_SHUI_HAO"), topUps ? QStringLiteral("充值流水号") : QStringLiteral("小票流水号"), share(0.15), {}, {}},
                                    {QStringLiteral("HUI_YUAN_KA_HAO"), QStringLiteral("会员卡号"), share(0.12), {}, {}},
                                    {paymentAmountColumn(topUps), topUps ? QStringLiteral("充值金额") : QStringLiteral("储值卡支付金额"), share(0.15),
                                     right, Current_Money_Format()},
                                    {QStringLiteral("SHOU_YIN_YUAN"), QStringLiteral("收银员"), share(0.15), {}, {}},
                                    {QStringLiteral("GONG_SI_MING_CHENG"), QStringLiteral("店铺名称"), share(0.15), {}, {}},
                                    {QStringLiteral("RI_QI"), topUps ? QStringLiteral("充值日期") : QStringLiteral("支付日期"), share(0.14), {}, {}}});
    }
}

// Prints one side's list and returns false when that list could not be finished. The template,
// captions, boxes, data set name and source are all chosen by topUps and must stay on the same
// side.
bool Tform_member_payment::printList(bool topUps)
{
    // The list as it is once read (a stopped list is not there to print);
    // the print waits for its count and sum.
    if (!Finish_Background_Search(topUps ? ZQuery_CHONG_ZHI_JI_LU : ZQuery_ZHI_FU_JI_LU)) return false;
    List_Print print;
    print.templateFile = topUps ? QStringLiteral("member_charges.lrf") : QStringLiteral("member_payments.lrf");
    print.missingMessage = Missing_Report_Message(print.templateFile);
    const QString range = QStringLiteral("日期：") + DateEdit_Min->text() + QStringLiteral("-") + DateEdit_Max->text();
    const QString card = Edit_Card_Id->text().trimmed();
    // A function instead of a ready list, so the total boxes are read at the moment it is called.
    // It captures locals by reference, which holds only because Print_List is called before this
    // method returns.
    print.texts = [&] {
        return List_Print_Texts{
            {QStringLiteral("Memo_LIU_SHUI_HAO"), topUps ? QStringLiteral("充值流水号") : QStringLiteral("小票流水号")},
            {QStringLiteral("Memo_KA_HAO"), QStringLiteral("会员卡号")},
            {QStringLiteral("Memo_JIN_E"), topUps ? QStringLiteral("充值金额") : QStringLiteral("支付金额")},
            {QStringLiteral("Memo_SHOU_YIN_YUAN"), QStringLiteral("收银员")},
            {QStringLiteral("Memo_GONG_SI"), QStringLiteral("店铺名称")},
            {QStringLiteral("Memo_RI_QI"), QStringLiteral("日期")},
            {QStringLiteral("Memo_RI_QI_FAN_WEI"), range},
            {QStringLiteral("Memo_ZONG_CI_SHU"),
             topUps ? Label5->text() + Edit_CHONG_ZHI_CI_SHU->text() : Label8->text() + Edit_ZHI_FU_CI_SHU->text()},
            {QStringLiteral("Memo_ZONG_JIN_E"), topUps ? Label6->text() + Edit_CHONG_ZHI_JIN_E->text() : Label9->text() + Edit_ZHI_FU_JIN_E->text()},
            {QStringLiteral("Memo_KE_YONG_JIN_E"),
             topUps ? Label7->text() + Edit_KE_YONG_JIN_E->text() : Label10->text() + Edit_KE_YONG_JIN_E1->text()},
            {QStringLiteral("Memo_Title"), (topUps ? QStringLiteral("会员充值记录表 ") : QStringLiteral("会员卡支付记录表 ")) + card},
            {QStringLiteral("MemoDateTime"), QStringLiteral("打印时间: [Date] [Time]")},
            {QStringLiteral("MemoPage"), QStringLiteral("第 [PAGE#] 页  共 [TOTALPAGES] 页")},
        };
    };
    // The row amounts get the current money format through this object; the totals above are
    // already formatted text taken from the boxes.
    print.numberObjects = {QStringLiteral("Memo_JIN_E_VALUE")};
    print.numberFormat = Current_Money_Format();
    print.dataSet = topUps ? QStringLiteral("frDBDataSet_CHONG_ZHI_JI_LU") : QStringLiteral("frDBDataSet_ZHI_FU_JI_LU");
    print.source = topUps ? &frDBDataSet_CHONG_ZHI_JI_LU : &frDBDataSet_ZHI_FU_JI_LU;
    print.clearSources = true;
    return Print_List(frReport1, this, print);
}

bool Tform_member_payment::MenuItem_Print_CHONG_ZHI_JI_LUClick() { return printList(true); }
bool Tform_member_payment::MenuItem_Print_ZHI_FU_JI_LUClick() { return printList(false); }
