/*
 * Lists the sale lines of a date range, optionally for one employee or one item, with totals
 * below. A search builds the statement from the boxes and opens the list off the window's thread;
 * AfterOpen then formats the fields, starts reading the employee's commission rate and obtains the
 * totals, either by adding up the lines or, if more are waiting, by an aggregate over the same
 * statement. Both ways end in showTotals. Rate and totals may arrive in either order, so whichever
 * comes second completes the percentage commission. Each new search first cancels the totals read
 * of the one before.
 */
#include "shell/unit_employee_records.h"
#include "widgets/window_reads.h"
#include "widgets/window_fill.h"
#include "core/lookup_basics.h"
#include "window_base/window_keys.h"
#include "widgets/widget_factory.h"
#include "shell/unit_main.h"

#include "core/lookup_sql.h"
#include "core/lookup_statements.h"
#include "core/csv.h"
#include "widgets/date_presets.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/type_ahead.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <memory>
#include <QSqlQuery>
#include <QVBoxLayout>

Tform_employee_records* form_employee_records = nullptr;

CORVANE_MODULE_WINDOW(Tform_employee_records, form_employee_records, Employee_Records_Entries)

void Tform_employee_records::Show_Records(const QString& itemText, const QString& employeeCode)
{
    // Only fills the boxes and starts no search. FormShow leaves both boxes alone, so texts set
    // before the first show take part in its search. A blank argument leaves its box as it is.
    if (!itemText.trimmed().isEmpty()) ComboBox_Barcode->setEditText(itemText);
    if (!employeeCode.trimmed().isEmpty()) ComboBox_Employee->setEditText(employeeCode);
}

namespace {

// The search compares a box's text with the box's first entry to decide whether to filter, so the
// "all" entry has to stay first.
const QString All_Employees = QStringLiteral("所有员工");
const QString All_Items = QStringLiteral("所有商品");

// The six amount columns, shown in the money format (the quantity included).
const char* const Money_Fields[] = {"SHOU_JIA", "SHU_LIANG", "SHI_SHOU_JIN_E", "CHENG_BEN_JIN_E", "TI_CHENG_JIN_E",
                                    "LI_RUN_JIN_E"};

} // namespace

// Takes rate percent of amount, rounding halves to the even neighbour. A rate of 2.5 (raw 25000)
// on 100 (raw 1000000) gives the product 25000000000, divided by 1000000 that is raw 25000, or
// 2.5. The product is formed in 128 bits because two 64-bit raw values can overflow 64 bits.
Currency Percent_Commission(Currency rate, Currency amount)
{
    // rate and amount carry four decimals each: the product carries eight,
    // the percentage six more than the four kept.
    const __int128 product = static_cast<__int128>(rate.raw()) * amount.raw();
    constexpr __int128 divisor = static_cast<__int128>(Currency::Scale) * 100;
    // Division truncates towards zero, and the remainder has the product's sign; its absolute
    // value is therefore compared with half the divisor.
    __int128 q = product / divisor;
    const __int128 r = product % divisor;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    // On an exact half only an odd quotient moves: at 1 percent, 0.0050 gives 0.5 raw units and
    // stays 0, while 0.0150 gives 1.5 and becomes 2. The direction comes from the product, since a
    // quotient of 0 has no sign.
    if (twice > divisor || (twice == divisor && (q % 2 != 0))) q += product < 0 ? -1 : 1;
    return Currency::fromRaw(static_cast<std::int64_t>(q));
}

// Builds the entry shown in the item box, such as "12 < 6901 Tea >". The id stands before the "<"
// so that Item_Search_Text can get it back. An item with neither barcode nor name is shown by its
// id alone.
QString Item_Entry_Text(const QString& id, const QString& barcode, const QString& name)
{
    if (barcode.isEmpty() && name.isEmpty()) return id;
    return id + QStringLiteral(" < ") + barcode + QLatin1Char(' ') + name + QStringLiteral(" >");
}

QString Item_Search_Text(const QString& itemText)
{
    // Cuts at the first "<": "12 < 6901 Tea >" gives "12". Text without that sign, such as a
    // barcode typed by hand, is returned whole apart from the outer blanks.
    const QString text = itemText.trimmed();
    const int at = text.indexOf(QLatin1Char('<'));
    return at < 0 ? text : text.left(at).trimmed();
}

Tform_employee_records::Tform_employee_records() : TModuleForm(QStringLiteral("form_employee_records"))
{
    QVBoxLayout* root = Module_Frame(QStringLiteral("员工销售记录"), 900, 560);

    // Search bar.
    Panel_Top = Make<QWidget>(this, "Panel_Top");
    auto* top = new QHBoxLayout(Panel_Top);
    top->setContentsMargins(6, 4, 6, 4);
    Date_Strip_Names dateNames;
    dateNames.dateCaption = false;
    Add_Date_Strip(Panel_Top, top, ComboBox_Date, DateEdit_Min, DateEdit_Max, dateNames);
    ComboBox_Employee = Make<QComboBox>(Panel_Top, "ComboBox_Employee");
    ComboBox_Employee->setEditable(true);
    // By default Qt adds typed text to an editable combo's list on Enter. NoInsert keeps the list
    // to the entries put there by code.
    ComboBox_Employee->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_Employee->setMinimumWidth(110);
    ComboBox_Barcode = Make<QComboBox>(Panel_Top, "ComboBox_Barcode", Value_Kind::Code);
    ComboBox_Barcode->setEditable(true);
    ComboBox_Barcode->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_Barcode->setMinimumWidth(200);
    BitBtn_Search = Make<QPushButton>(Panel_Top, "BitBtn_Search", QStringLiteral("查询(F1)"));
    BitBtn_Close = Make<QPushButton>(Panel_Top, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    top->addWidget(new QLabel(QStringLiteral("员工："), Panel_Top));
    top->addWidget(ComboBox_Employee);
    top->addWidget(new QLabel(QStringLiteral("商品："), Panel_Top));
    top->addWidget(ComboBox_Barcode, 1);
    top->addWidget(BitBtn_Search);
    top->addWidget(BitBtn_Close);
    root->addWidget(Panel_Top);

    // The lines.
    DBGrid_YUAN_GONG_JI_LU_BIAO = Make<TDBGrid>(this, "DBGrid_YUAN_GONG_JI_LU_BIAO");
    root->addWidget(DBGrid_YUAN_GONG_JI_LU_BIAO, 1);
    PopupMenu_DBGrid = Grid_Popup_Menu(this, DBGrid_YUAN_GONG_JI_LU_BIAO, "PopupMenu_DBGrid");
    Add_Export_Print_Entries(PopupMenu_DBGrid, MenuItem_Export_Data, "MenuItem_Export_Data",
                             MenuItem_Print_Data, "MenuItem_Print_Data");

    // Totals.
    Panel1 = Make<QWidget>(this, "Panel1");
    auto* totals = new QGridLayout(Panel1);
    totals->setContentsMargins(6, 4, 6, 4);
    // Makes one caption and its read-only box. Each logical column takes two grid columns, so
    // column 2 puts the caption in grid column 4 and the box in 5.
    auto total = [&](const char* name, const QString& caption, int row, int column) {
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setText(QStringLiteral("0.00"));
        auto* l = new QLabel(caption, Panel1);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(l, row, column * 2);
        totals->addWidget(e, row, column * 2 + 1);
        return e;
    };
    Edit_Zong_Ji_Lu = total("Edit_Zong_Ji_Lu", QStringLiteral("总记录数："), 0, 0);
    Edit_Zong_Shu_Liang = total("Edit_Zong_Shu_Liang", QStringLiteral("总销售数量："), 0, 1);
    Edit_Zong_Jin_E = total("Edit_Zong_Jin_E", QStringLiteral("总销售金额："), 0, 2);
    Edit_Zong_Cheng_Ben = total("Edit_Zong_Cheng_Ben", QStringLiteral("总成本金额："), 0, 3);
    Edit_Zong_Ti_Cheng = total("Edit_Zong_Ti_Cheng", QStringLiteral("单品提成额："), 1, 0);
    Edit_Zong_Ti_Cheng1 = total("Edit_Zong_Ti_Cheng1", QStringLiteral("百分提成额："), 1, 1);
    Edit_Zong_Li_Run = total("Edit_Zong_Li_Run", QStringLiteral("总利润金额："), 1, 2);
    // A second record-count box that nothing fills: kept, never shown.
    Edit_DETIAL_Records_Count1 = Make<QLineEdit>(Panel1, "Edit_DETIAL_Records_Count1", QStringLiteral("0.00"));
    Edit_DETIAL_Records_Count1->setReadOnly(true);
    Edit_DETIAL_Records_Count1->hide();
    root->addWidget(Panel1);

    StatusBar1 = new TStatusBar(this);
    root->addWidget(StatusBar1);
    Use_Status_Line(StatusBar1);

    // Queries, data source, report data.
    ZQuery_YUAN_GONG_JI_LU_BIAO = Make<Background_Query>(this, "ZQuery_YUAN_GONG_JI_LU_BIAO");
    ZQuery_YUAN_GONG_JI_LU_BIAO->SetReadOnly(true);
    // A month of a busy shop is hundreds of thousands of lines: the list
    // reads them as the grid needs them, the totals come from one aggregate.
    ZQuery_YUAN_GONG_JI_LU_BIAO->SetPaged(true);
    // One reader serves all searches of this window: a new search cancels it before starting, and
    // the destructor cancels it as well.
    m_totalsRead = new Background_Read(this);
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    Datasource_YUAN_GONG_JI_LU_BIAO = Link_List_Grid(this, "Datasource_YUAN_GONG_JI_LU_BIAO", ZQuery_YUAN_GONG_JI_LU_BIAO,
                                                     DBGrid_YUAN_GONG_JI_LU_BIAO, &frDBDataSet_YUAN_GONG_JI_LU_BIAO);
    Show_Row_Numbers(DBGrid_YUAN_GONG_JI_LU_BIAO);
    // Runs after each successful opening, so formats, rate and totals are renewed with every
    // search.
    ZQuery_YUAN_GONG_JI_LU_BIAO->AfterOpen = [this](TDataSet&) { ZQuery_YUAN_GONG_JI_LU_BIAOAfterOpen(); };

    // Handlers.
    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { Close_Form(); });
    connect(MenuItem_Export_Data, &QAction::triggered, this, [this] { MenuItem_Export_DataClick(); });
    connect(MenuItem_Print_Data, &QAction::triggered, this, [this] { MenuItem_Print_DataClick(); });

    // Status-bar hints, focus colours.
    Set_Hints({
        {BitBtn_Search, QStringLiteral("点击此按钮开始查询。快捷键：F1。")},
        {BitBtn_Close, QStringLiteral("点击此按钮关闭本窗口。快捷键：ESC。")},
        {ComboBox_Date, QStringLiteral("在此选择要查询的日期范围。按Tab转到下一个输入框。")},
        {DateEdit_Min, QStringLiteral("在此选择要查询的开始日期。按Tab转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {DateEdit_Max, QStringLiteral("在此选择要查询的结束日期。按Tab转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {ComboBox_Employee, QStringLiteral("在此选择要查询的员工。按Tab转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {ComboBox_Barcode, QStringLiteral("在此选择要查询的商品。按Tab转到下一个输入框,按Shift+Tab转到上一个输入框。")},
        {Edit_Zong_Ji_Lu, QStringLiteral("此处显示当前销售总记录数。")},
        {Edit_Zong_Shu_Liang, QStringLiteral("此处显示当前销售总数量。")},
        {Edit_Zong_Jin_E, QStringLiteral("此处显示当前销售总金额。")},
        {Edit_Zong_Cheng_Ben, QStringLiteral("此处显示当前销售总成本。")},
        {Edit_Zong_Ti_Cheng, QStringLiteral("此处显示当前销售总提成。")},
        {Edit_Zong_Ti_Cheng1, QStringLiteral("此处显示当前销售总提成。")},
        {Edit_Zong_Li_Run, QStringLiteral("此处显示当前销售总利润。")},
        {DBGrid_YUAN_GONG_JI_LU_BIAO, QString()},
    });
    Use_Focus_Colors({ComboBox_Date, DateEdit_Min, DateEdit_Max, ComboBox_Employee, ComboBox_Barcode});

    // Comes last because it needs the combos and starts reads whose results are put into them.
    fillCombos();
}

Tform_employee_records::~Tform_employee_records()
{
    // The read's result and the AfterOpen handler both work on this window's members. The query is
    // a child object and outlives this destructor's body, so both are cut off here, before the
    // members go.
    m_totalsRead->cancel();
    ZQuery_YUAN_GONG_JI_LU_BIAO->AfterOpen = nullptr;
    if (form_employee_records == this) form_employee_records = nullptr;
}

// Puts the "all" entry in at once, so that the first search has an entry to compare with even if
// the codes have not arrived yet. The codes are added when their read is done.
void Tform_employee_records::fillCombos()
{
    ComboBox_Employee->clear();
    ComboBox_Employee->addItem(All_Employees);
    ComboBox_Employee->setCurrentIndex(0);
    // The employees' codes (a short list), read off the window's thread.
    Read_Value_And_Fill<QStringList>(
        this,
        [](Connection& c) {
            // Runs on the reading thread and touches no widget; the list is handed over to the
            // second function, which fills the box.
            QStringList codes;
            for (const QVariantList& row : Read_Small(c, QStringLiteral("Select DISTINCT DAI_MA FROM YUAN_GONG_BIAO")).rows)
                codes << row.value(0).toString();
            return codes;
        },
        [this](const QStringList& codes) {
            // The text has to be taken before clear(), which empties the edit line too; the first
            // entry added afterwards would then become the choice.
            const QString chosen = ComboBox_Employee->currentText();
            ComboBox_Employee->clear();
            ComboBox_Employee->addItem(All_Employees);
            ComboBox_Employee->addItems(codes);
            // What the box shows (an employee the opener chose) stays.
            const int at = ComboBox_Employee->findText(chosen);
            // A text that is among the entries is selected as such; one that is not, such as a
            // half-typed code, goes back into the edit line unchanged.
            if (at >= 0) ComboBox_Employee->setCurrentIndex(at);
            else ComboBox_Employee->setEditText(chosen);
        });

    // The item box finds items as they are typed (a shop's whole item
    // table would not fit a list).
    if (!Type_Ahead_Of(ComboBox_Barcode))
        new Type_Ahead(ComboBox_Barcode, All_Items, [this](const QString& typed) {
            // Looked up off the window's thread; given up, nothing is offered.
            auto entries = std::make_shared<QStringList>();
            // The callback holds its own share of the list, so the list stays valid for it even
            // when the wait is given up and this function has returned.
            if (!Read_Waiting(this, [entries, typed](Connection& c) { *entries = Item_Entries_Starting_With(c, typed); }))
                return QStringList();
            return *entries;
        });
}

// Offers items whose code, barcode, name or search code begins with the typed text, asked in that
// order, so matches by code come first. The result holds at most Type_Ahead_Entries entries.
QStringList Item_Entries_Starting_With(Connection& c, const QString& typed)
{
    const QVariant text = Lookup_Sql::Text(typed.trimmed());
    QStringList entries;
    QSet<QString> ids;
    for (const QString& sql : {Lookup_Sql::Items_By_Code_Prefix, Lookup_Sql::Items_By_Barcode_Prefix,
                               Lookup_Sql::Items_By_Name_Prefix, Lookup_Sql::Items_By_Search_Code_Prefix}) {
        QSqlQuery q = Sql_Exec(c, sql, {text});
        while (q.next() && entries.size() < Type_Ahead_Entries) {
            const QString id = q.value(0).toString();
            // An item can match several of the statements. It is listed once, at its first match,
            // and the repeats do not count towards the limit: an item found by code and again by
            // name takes one place.
            if (ids.contains(id)) continue;
            ids.insert(id);
            entries << Item_Entry_Text(id, q.value(1).toString(), q.value(2).toString());
        }
        // A full list spares the remaining statements.
        if (entries.size() >= Type_Ahead_Entries) break;
    }
    return entries;
}

void Tform_employee_records::Window_Shown(bool first)
{
    // Presets and the first search run only on the first show; later shows keep the user's choices
    // and just set up the grid again, with the money format then in force.
    if (first) FormShow();
    Setup_Grid();
}

// The order matters: the preset is chosen, then applied to the date boxes, and only then does the
// search read those boxes. The first list therefore covers the current month.
void Tform_employee_records::FormShow()
{
    StatusBar1->Show_Default_Texts();
    Fill_Date_Preset_Combo(ComboBox_Date);
    ComboBox_Date->setCurrentIndex(Date_Preset_This_Month);
    ComboBox_DateSelect();
    BitBtn_Search->click();
    Setup_Grid();
    // While the list is still opening, the status line is left to the search, whose callback
    // restores the default texts when it succeeds.
    if (!ZQuery_YUAN_GONG_JI_LU_BIAO->Opening()) StatusBar1->Show_Default_Texts();
}

void Tform_employee_records::ComboBox_DateSelect() { Apply_Date_Preset(ComboBox_Date, DateEdit_Min, DateEdit_Max); }

// Starts a search from what the boxes hold. The base statement limits the dates; a condition is
// appended for the employee and for the item when its box shows something other than its first
// entry. The function returns before the lines are there, and the rest happens in AfterOpen.
void Tform_employee_records::BitBtn_SearchClick()
{
    TZQuery* q = ZQuery_YUAN_GONG_JI_LU_BIAO;
    QString sql = Lookup_Sql::Sale_Lines_Between;
    const QString employee = ComboBox_Employee->currentText().trimmed();
    if (employee != ComboBox_Employee->itemText(0))
        sql += Lookup_Sql::Sale_Lines_Between_Of_Employee;
    const QString item = ComboBox_Barcode->currentText().trimmed();
    if (item != ComboBox_Barcode->itemText(0))
        sql += Lookup_Sql::Sale_Lines_Between_Of_Item;
    QVariantMap params;
    // The whole "to" day counts.
    params.insert(QStringLiteral("MIN_RI_QI"), QDateTime(DateEdit_Min->date(), QTime(0, 0)));
    // A range from 1 to 31 March thus runs from 1 March 00:00:00.000 to 31 March 23:59:59.999.
    params.insert(QStringLiteral("MAX_RI_QI"), QDateTime(DateEdit_Max->date(), QTime(23, 59, 59, 999)));
    // Parameters are bound only if the statement names them, so the map fits whichever conditions
    // were appended.
    if (sql.contains(QStringLiteral(":XIAO_SHOU_YUAN")))
        params.insert(QStringLiteral("XIAO_SHOU_YUAN"), Lookup_Sql::Text(employee));
    if (sql.contains(QStringLiteral(":ID1"))) {
        // The item id is a number: a text that is none matches no id.
        const QString value = Item_Search_Text(item);
        // The same text goes in as id, name and barcode. A picked entry "12 < 6901 Tea >" is
        // reduced to "12" first, while a barcode typed alone is passed on as it stands.
        params.insert(QStringLiteral("ID1"), Lookup_Sql::Number(value));
        for (const char* name : {"PIN_MING", "TIAO_MA"}) params.insert(QString::fromLatin1(name), Lookup_Sql::Text(value));
    }
    // The old totals read is called off and the run number raised before the new list opens, which
    // keeps the totals of an earlier search apart from those of this one.
    ++m_totalsRun;
    m_totalsRead->cancel();
    m_totalsPending = false;
    // Kept for the totals read, which starts later: it must use exactly the conditions of the
    // list, even if the user has changed the boxes since.
    m_sql = sql;
    m_params = params;
    q->Close();
    q->SetSQL(sql);
    q->SetParams(params);
    // Off the window's thread: the lines' first rows once they are there.
    Open_Search_In_Background(ZQuery_YUAN_GONG_JI_LU_BIAO, StatusBar1, [this](const QString& error) {
        if (error.isEmpty()) StatusBar1->Show_Default_Texts();
    });
}

namespace {

// The totals of the listed lines: one aggregate over the list's statement.
Employee_Record_Totals readTotals(Connection& c, const QString& listSql, const QVariantMap& params)
{
    // Swaps only the head of the list's statement and keeps its conditions, so "select * from
    // XIAO_SHOU_BIAO where ..." becomes "select count(*), sum(SHU_LIANG), ... from XIAO_SHOU_BIAO
    // where ...". This needs the list's statement to contain that head letter for letter,
    // including case and spacing; a change to it has to be made here too.
    QString sql = listSql;
    sql.replace(QStringLiteral("select * from XIAO_SHOU_BIAO"),
                QStringLiteral("select count(*), sum(SHU_LIANG), sum(SHI_SHOU_JIN_E), sum(CHENG_BEN_JIN_E), "
                               "sum(TI_CHENG_JIN_E), sum(LI_RUN_JIN_E) from XIAO_SHOU_BIAO"));
    QSqlQuery q = Sql_Exec_Named(c, sql, params);
    Employee_Record_Totals t;
    if (!Fetch_Next(q)) return t;
    // Values are read by position, so their order must match the select list above.
    t.rows = q.value(0).toLongLong();
    t.quantity = Currency::fromVariant(q.value(1));
    t.amount = Currency::fromVariant(q.value(2));
    t.cost = Currency::fromVariant(q.value(3));
    t.commission = Currency::fromVariant(q.value(4));
    t.profit = Currency::fromVariant(q.value(5));
    return t;
}

} // namespace

void Tform_employee_records::ZQuery_YUAN_GONG_JI_LU_BIAOAfterOpen()
{
    TZQuery* q = ZQuery_YUAN_GONG_JI_LU_BIAO;
    const QString money = Current_Money_Format();
    // Fields are created anew or reused by the opening, so the format is set each time; a field
    // the result lacks is passed over.
    for (const char* name : Money_Fields)
        if (TField* f = q->FindField(QString::fromLatin1(name))) f->SetDisplayFormat(money);

    // The employee's commission rate: only when exactly one employee has the
    // code. A small read, off the window's thread.
    m_rate = Currency();
    // Forgets the amount of the previous search. Otherwise the new rate could arrive before the
    // new totals and be applied to the old amount.
    m_totalsAmount.reset();
    // Taken from the box here, on the window's thread, and copied into the read, which must not
    // touch widgets.
    const QVariant code = Lookup_Sql::Text(ComboBox_Employee->currentText().trimmed());
    Read_Value_And_Fill<Currency>(
        this,
        [code](Connection& c) {
            // Upper and lower case count as equal: "a01" finds "A01". Two employees whose codes
            // differ only in case are therefore two matches.
            const Lookup_Rows rates = Read_Small(
                c, QStringLiteral("select YONG_JIN_LV from YUAN_GONG_BIAO where UPPER(DAI_MA)=UPPER(CAST(? AS VARCHAR(8191)))"),
                {code}, 2);
            // No match or several matches give a rate of zero, and with it a percentage commission
            // of zero.
            return rates.rows.size() == 1 ? Currency::fromVariant(rates.rows.constFirst().value(0)) : Currency();
        },
        [this](Currency rate) {
            // If the totals came first, they were shown with a rate of zero, and the commission is
            // worked out again here: an amount of 1000 at 2 percent turns 0 into 20. If they are
            // still to come, m_totalsAmount is empty and showTotals will use the rate just stored.
            m_rate = rate;
            const QString format = Current_Money_Format();
            Edit_Zong_Ti_Cheng1->setToolTip(QStringLiteral("提成率：(") + Format_Money(format, m_rate) + QStringLiteral("%)"));
            if (m_totalsAmount) Edit_Zong_Ti_Cheng1->setText(Format_Money(format, Percent_Commission(m_rate, *m_totalsAmount)));
        });
    // Shows the rate known so far, normally zero, until the read has replaced it.
    Edit_Zong_Ti_Cheng1->setToolTip(QStringLiteral("提成率：(") + Format_Money(money, m_rate) + QStringLiteral("%)"));
    Setup_Grid();

    // A short list is complete after its first rows, so its totals are summed in memory and need
    // no second statement.
    if (!q->CanFetchMore()) {
        // Every line is read already: the totals come with them.
        Employee_Record_Totals t;
        auto field = [q](const char* name) { return q->FindField(QString::fromLatin1(name)); };
        TField* fQuantity = field("SHU_LIANG");
        TField* fAmount = field("SHI_SHOU_JIN_E");
        TField* fCost = field("CHENG_BEN_JIN_E");
        TField* fCommission = field("TI_CHENG_JIN_E");
        TField* fProfit = field("LI_RUN_JIN_E");
        t.rows = q->ViewRowCount();
        // Goes through the rows one by one, adding each amount to its total. A field missing from
        // the result adds nothing and its total stays as it started.
        for (int r = 0; r < t.rows; ++r) {
            q->WithViewRow(r, [&] {
                if (fQuantity) t.quantity += fQuantity->AsCurrency();
                if (fAmount) t.amount += fAmount->AsCurrency();
                if (fCost) t.cost += fCost->AsCurrency();
                if (fCommission) t.commission += fCommission->AsCurrency();
                if (fProfit) t.profit += fProfit->AsCurrency();
            });
        }
        showTotals(t);
        return;
    }
    // More lines than the first page: the rows are painted first, the
    // totals are read meanwhile on a connection of their own.
    for (QLineEdit* e : {Edit_Zong_Ji_Lu, Edit_Zong_Shu_Liang, Edit_Zong_Jin_E, Edit_Zong_Cheng_Ben, Edit_Zong_Ti_Cheng,
                         Edit_Zong_Ti_Cheng1, Edit_Zong_Li_Run})
        e->clear();
    // Set before the read starts and handed to it along with the run number; a new search resets
    // it.
    m_totalsPending = true;
    // Statement and parameters are copied into the read, so a later search can replace m_sql and
    // m_params without affecting it.
    Start_Totals_Read<Employee_Record_Totals>(
        *m_totalsRead, m_totalsRun, m_totalsPending,
        [sql = m_sql, params = m_params](Connection& c) { return readTotals(c, sql, params); },
        [this](const Employee_Record_Totals& t) { showTotals(t); });
}

// Fills the boxes for both ways of getting totals. The item commission is the sum stored with the
// lines; the percentage commission is computed from the employee's rate and the total amount, so
// 2.5 percent of 1000 gives 25.
void Tform_employee_records::showTotals(const Employee_Record_Totals& t)
{
    const QString money = Current_Money_Format();
    // The row count in the money format, as the other totals (12 rows read "12.00").
    Edit_Zong_Ji_Lu->setText(Format_Money(money, Currency::fromInt(t.rows)));
    Edit_Zong_Shu_Liang->setText(Format_Money(money, t.quantity));
    Edit_Zong_Jin_E->setText(Format_Money(money, t.amount));
    Edit_Zong_Cheng_Ben->setText(Format_Money(money, t.cost));
    Edit_Zong_Ti_Cheng->setText(Format_Money(money, t.commission));
    Edit_Zong_Li_Run->setText(Format_Money(money, t.profit));
    Edit_Zong_Ti_Cheng1->setText(Format_Money(money, Percent_Commission(m_rate, t.amount)));
    // Remembered so that a rate arriving later can still be applied to it.
    m_totalsAmount = t.amount;
}

void Tform_employee_records::Setup_Grid()
{
    TDBGrid* grid = DBGrid_YUAN_GONG_JI_LU_BIAO;
    TZQuery* q = ZQuery_YUAN_GONG_JI_LU_BIAO;
    // Without columns or an open list there is nothing to set up. Callers may therefore call this
    // at any time, as Window_Shown does while the first search is still running.
    if (grid->ColumnCount() < 1 || !q->Active()) return;
    const Qt::Alignment center = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString money = Current_Money_Format();
    Setup_Grid_Columns(grid,
                       {
                           {QStringLiteral("ID"), QStringLiteral("序号"), 0.05, center, {}},
                           {QStringLiteral("LIU_SHUI_HAO"), QStringLiteral("小票号"), 0.10, center, {}},
                           {QStringLiteral("TIAO_MA"), QStringLiteral("条码"), 0.09, {}, {}},
                           {QStringLiteral("PIN_MING"), QStringLiteral("品名"), 0.15, {}, {}},
                           {QStringLiteral("SHOU_JIA"), QStringLiteral("售价"), 0.06, right, money},
                           {QStringLiteral("SHU_LIANG"), QStringLiteral("数量"), 0.06, right, money},
                           {QStringLiteral("SHI_SHOU_JIN_E"), QStringLiteral("总金额"), 0.06, right, money},
                           {QStringLiteral("CHENG_BEN_JIN_E"), QStringLiteral("成本"), 0.06, right, money},
                           {QStringLiteral("TI_CHENG_JIN_E"), QStringLiteral("提成"), 0.06, right, money},
                           {QStringLiteral("LI_RUN_JIN_E"), QStringLiteral("利润"), 0.06, right, money},
                           {QStringLiteral("XIAO_SHOU_YUAN"), QStringLiteral("销售员"), 0.07, {}, {}},
                           {QStringLiteral("SHOU_YIN_YUAN"), QStringLiteral("收银员"), 0.07, {}, {}},
                           {QStringLiteral("SHI_JIAN"), QStringLiteral("销售时间"), 0.10, {}, {}},
                       },
                       false);
    // Labels of the columns the grid keeps hidden (CSV headers, layouts).
    const QList<QPair<const char*, QString>> hidden = {{"DAN_WEI", QStringLiteral("单位")},
                                                       {"GUI_GE", QStringLiteral("规格")},
                                                       {"LEI_BIE", QStringLiteral("类别")},
                                                       {"YUAN_JIA", QStringLiteral("原价")},
                                                       {"ZHE_KOU_LV", QStringLiteral("折扣%")}};
    // This function runs again with every show and search, so a label is set only where it
    // differs; labels already right are left untouched.
    for (const auto& h : hidden)
        if (TField* f = q->FindField(QString::fromLatin1(h.first)); f && f->DisplayLabel() != h.second)
            f->SetDisplayLabel(h.second);
}

void Tform_employee_records::MenuItem_Export_DataClick()
{
    // Waits for a search under way first, so that the file holds its lines.
    Finish_Background_Search(ZQuery_YUAN_GONG_JI_LU_BIAO);
    Export_Csv(*ZQuery_YUAN_GONG_JI_LU_BIAO, 1, windowTitle());
}

void Tform_employee_records::MenuItem_Print_DataClick()
{
    // The lines as the search running will have them (the print waits for
    // their totals).
    Finish_Background_Search(ZQuery_YUAN_GONG_JI_LU_BIAO);
    List_Print print;
    print.templateFile = QStringLiteral("employee_records.lrf");
    // A function rather than finished texts: the total boxes are read when the print asks for
    // them, since they can still be empty at this point while the totals are being read.
    print.texts = [&] {
        return List_Print_Texts{
            {QStringLiteral("Memo_LIU_SHUI_HAO"), QStringLiteral("流水号")},
            {QStringLiteral("Memo_TIAO_MA"), QStringLiteral("条码")},
            {QStringLiteral("Memo_PIN_MING"), QStringLiteral("品名")},
            {QStringLiteral("Memo_SHOU_JIA"), QStringLiteral("售价")},
            {QStringLiteral("Memo_SHU_LIANG"), QStringLiteral("数量")},
            {QStringLiteral("Memo_JIN_E"), QStringLiteral("金额")},
            {QStringLiteral("Memo_CHENG_BEN"), QStringLiteral("成本")},
            {QStringLiteral("Memo_TI_CHENG"), QStringLiteral("提成")},
            {QStringLiteral("Memo_LI_RUN"), QStringLiteral("利润")},
            {QStringLiteral("Memo_ZONG_SHU_LIANG"), QStringLiteral("总销售数量：") + Edit_Zong_Shu_Liang->text()},
            {QStringLiteral("Memo_ZONG_JIN_E"), QStringLiteral("总销售金额：") + Edit_Zong_Jin_E->text()},
            {QStringLiteral("Memo_ZONG_CHENG_BEN"), QStringLiteral("总成本金额：") + Edit_Zong_Cheng_Ben->text()},
            {QStringLiteral("Memo_ZONG_TI_CHENG"), QStringLiteral("单品提成额：") + Edit_Zong_Ti_Cheng->text()},
            {QStringLiteral("Memo_ZONG_LI_RUN"), QStringLiteral("总利润金额：") + Edit_Zong_Li_Run->text()},
            {QStringLiteral("Memo_Title"), QStringLiteral("员工销售记录表")},
            {QStringLiteral("Memo_DAN_HAO"), QStringLiteral("销售员：") + ComboBox_Employee->currentText().trimmed()},
            {QStringLiteral("Memo_RI_QI"),
             QStringLiteral("日期：") + DateEdit_Min->text() + QStringLiteral(" - ") + DateEdit_Max->text()},
            {QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页  共 [TOTALPAGES] 页")},
        };
    };
    // The value objects of the six amount columns, printed in the same money format as the grid.
    print.numberObjects = {QStringLiteral("Memo_SHU_LIANG_VALUE"), QStringLiteral("Memo_JIN_E_VALUE"),
                           QStringLiteral("Memo_SHOU_JIA_VALUE"),  QStringLiteral("Memo_CHENG_BEN_VALUE"),
                           QStringLiteral("Memo_TI_CHENG_VALUE"),  QStringLiteral("Memo_LI_RUN_VALUE")};
    print.numberFormat = Current_Money_Format();
    print.dataSet = QStringLiteral("frDBDataSet_YUAN_GONG_JI_LU_BIAO");
    print.source = &frDBDataSet_YUAN_GONG_JI_LU_BIAO;
    Print_List(frReport1, this, print);
}

// Handles Esc before the shared key handling, which would otherwise get it first.
// Stop_Background_Search is called only for a plain Esc, without modifiers; if it has nothing to
// stop, the key goes on to Records_Window_Key like all others.
bool Tform_employee_records::FormKeyDown(QKeyEvent* event)
{
    // A search running is stopped first; the next Esc closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && Stop_Background_Search(ZQuery_YUAN_GONG_JI_LU_BIAO, StatusBar1))
        return true;
    // Enter moves on from the date preset, the date boxes and the combos.
    return Records_Window_Key(this, event, BitBtn_Search, BitBtn_Close,
                              {ComboBox_Date, DateEdit_Min, DateEdit_Max, ComboBox_Employee, ComboBox_Barcode});
}
