/*
 * Lists the sale lines that match a date range, barcode, unit, 规格 and warehouse, with their total
 * quantity and amount. A search turns the filter into one SQL text, which the grid reads page by
 * page in the background. The totals are added up from the loaded lines when the first read
 * brought them all, and otherwise come from an aggregate statement made from the same text.
 * m_totalsRun and m_totalsPending tie the totals to the latest search and hold back the line count
 * until they arrive. Export and print wait for a running search first.
 */
#include "catalogue/unit_item_records.h"
#include "widgets/window_fill.h"
#include "window_base/window_keys.h"

#include "core/user_texts.h"
#include "core/csv.h"
#include "widgets/date_presets.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/lookup_sql.h"
#include "widgets/lookups.h"
#include "core/program_paths.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/widget_factory.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

Tform_item_records* form_item_records = nullptr;

CORVANE_MODULE_WINDOW(Tform_item_records, form_item_records, Item_Records_Entries)

QString Item_Records_Sql(const Item_Records_Filter& filter, QVariantMap& params)
{
    // Each optional filter adds its clause and its parameter together, so text and map stay in
    // step; a blank value adds neither. A barcode " 690 " is bound as "690", while a unit of
    // spaces is ignored. The result has no sort order: the search appends one for the list, and
    // the totals do without.
    QString sql = Lookup_Sql::Item_Records_Between;
    params.clear();
    // The date condition is part of the base text, so both bounds need a value even for all dates;
    // a range from 1999 to 9999 stands in for no limit.
    params.insert(QStringLiteral("MIN_RI_QI"), filter.allDates ? QDate(1999, 1, 1) : filter.from);
    params.insert(QStringLiteral("MAX_RI_QI"), filter.allDates ? QDate(9999, 12, 31) : filter.to);
    const QString barcode = filter.barcode.trimmed();
    const QString unit = filter.unit.trimmed();
    const QString spec = filter.spec.trimmed();
    if (!barcode.isEmpty()) {
        sql += Lookup_Sql::Item_Records_Of_Barcode;
        params.insert(QStringLiteral("TIAO_MA"), Lookup_Sql::Text(barcode));
    }
    if (!unit.isEmpty()) {
        sql += Lookup_Sql::Item_Records_Of_Unit;
        params.insert(QStringLiteral("DAN_WEI"), Lookup_Sql::Text(unit));
    }
    if (!spec.isEmpty()) {
        sql += Lookup_Sql::Item_Records_Of_Spec;
        params.insert(QStringLiteral("GUI_GE"), Lookup_Sql::Text(spec));
    }
    // Used as given: Current_Filter has already trimmed it and leaves it empty when all warehouses
    // are meant.
    if (!filter.warehouse.isEmpty()) {
        sql += Lookup_Sql::Item_Records_Of_Warehouse;
        params.insert(QStringLiteral("CANG_KU"), Lookup_Sql::Text(filter.warehouse));
    }
    return sql;
}

namespace {

// A field that the query does not have reads as an empty text, so callers need no check of their
// own.
QString recordsText(TDataSet* ds, const char* field)
{
    const TField* f = ds->FindField(QString::fromLatin1(field));
    return f ? f->AsString() : QString();
}

// A missing field counts as zero. The status line reads quantities and points through this as well
// as amounts.
Currency recordsMoney(TDataSet* ds, const char* field)
{
    const TField* f = ds->FindField(QString::fromLatin1(field));
    return f ? f->AsCurrency() : Currency();
}

} // namespace

Tform_item_records::Tform_item_records() : TModuleForm(QStringLiteral("form_item_records"))
{
    QVBoxLayout* root = Module_Frame(QStringLiteral("商品销售记录"), 900, 560);

    Panel_Top = Make<QWidget>(this, "Panel_Top");
    auto* top = new QHBoxLayout(Panel_Top);
    top->setContentsMargins(6, 4, 6, 4);
    Add_Date_Strip(Panel_Top, top, ComboBox_Date, DateEdit_Min, DateEdit_Max);
    Edit_Barcode = Make<QLineEdit>(Panel_Top, "Edit_Barcode", Value_Kind::Code);
    Edit_Barcode->setMinimumWidth(140);
    Edit_DAN_WEI = Make<QLineEdit>(Panel_Top, "Edit_DAN_WEI");
    // Edit_DAN_WEI and Edit_GUI_GE stay out of sight but still narrow the search: Show_Records
    // fills them and Current_Filter reads them.
    Edit_DAN_WEI->hide();
    Edit_GUI_GE = Make<QLineEdit>(Panel_Top, "Edit_GUI_GE");
    Edit_GUI_GE->hide();
    Label_CANG_KU = Make<QLabel>(Panel_Top, "Label_CANG_KU", QStringLiteral("仓库:"));
    ComboBox_CANG_KU = Make<QComboBox>(Panel_Top, "ComboBox_CANG_KU");
    BitBtn_Search = Make<QPushButton>(Panel_Top, "BitBtn_Search", QStringLiteral("查询(F1)"));
    BitBtn_Close = Make<QPushButton>(Panel_Top, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    top->addWidget(new QLabel(QStringLiteral("商品条码："), Panel_Top));
    top->addWidget(Edit_Barcode, 1);
    top->addWidget(Label_CANG_KU);
    top->addWidget(ComboBox_CANG_KU);
    top->addWidget(BitBtn_Search);
    top->addWidget(BitBtn_Close);
    root->addWidget(Panel_Top);

    DBGrid_Item_Records = Make<TDBGrid>(this, "DBGrid_Item_Records");
    root->addWidget(DBGrid_Item_Records, 1);
    PopupMenu_DBGrid_Item_Records = Grid_Popup_Menu(this, DBGrid_Item_Records, "PopupMenu_DBGrid_Item_Records");
    Add_Export_Print_Entries(PopupMenu_DBGrid_Item_Records, MenuItem_Export, "MenuItem_Export",
                             MenuItem_Print, "MenuItem_Print");

    auto* totals = Make<QWidget>(this, "Panel1");
    auto* row = new QHBoxLayout(totals);
    row->setContentsMargins(6, 4, 6, 4);
    row->addStretch(1);
    // The pointers are taken by reference because they are the window's members, which the lambda
    // fills in.
    auto total = [&](QLabel*& label, QLineEdit*& edit, const char* labelName, const char* editName, const QString& caption) {
        label = Make<QLabel>(totals, labelName, caption);
        edit = Make<QLineEdit>(totals, editName);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(label);
        row->addWidget(edit);
    };
    total(Label_Sales_Quantity, Edit_Sales_Quantity, "Label_Sales_Quantity", "Edit_Sales_Quantity",
          QStringLiteral("总销售数量："));
    total(Label_Sales_Amount, Edit_Sales_Amount, "Label_Sales_Amount", "Edit_Sales_Amount", QStringLiteral("总销售金额："));
    root->addWidget(totals);

    StatusBar1 = new TStatusBar(this);
    root->addWidget(StatusBar1);
    Use_Status_Line(StatusBar1);

    ZQuery_Item_Records = Make<Background_Query>(this, "ZQuery_Item_Records");
    m_totalsRead = new Background_Read(this);
    ZQuery_Item_Records->SetReadOnly(true);
    // Millions of lines: the grid reads them as it scrolls.
    ZQuery_Item_Records->SetPaged(true);
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");
    Datasource_Item_Records =
        Link_List_Grid(this, "Datasource_Item_Records", ZQuery_Item_Records, DBGrid_Item_Records, &frDBDataSet_Item_Records);
    // Moving to another line refreshes the status line, which describes the current one. The
    // destructor has to take this hook off again.
    ZQuery_Item_Records->AfterScroll = [this](TDataSet&) { Update_Status_Line(); };

    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { Close_Form(); });
    connect(MenuItem_Export, &QAction::triggered, this, [this] { MenuItem_ExportClick(); });
    connect(MenuItem_Print, &QAction::triggered, this, [this] { MenuItem_PrintClick(); });
    // A typed barcode finds every unit and 规格 of it.
    connect(Edit_Barcode, &QLineEdit::textChanged, this, [this] {
        // Without this, a unit and 规格 left from Show_Records would go on limiting the search
        // without the user seeing it.
        Edit_DAN_WEI->clear();
        Edit_GUI_GE->clear();
    });

    Set_Hints({
        {BitBtn_Search, QStringLiteral("点击此按钮，开始查询。 快捷键：F1。")},
        {BitBtn_Close, QStringLiteral("点击此按钮，关闭窗口。 快捷键：ESC。")},
        {ComboBox_Date, QStringLiteral("在此选择要查询的日期范围。按Tab转到下一个输入框。")},
        {DateEdit_Min, QStringLiteral("在此选择要查询的开始日期。按Shift+Tab转到上一个输入框，按Tab转到下一个输入框。")},
        {DateEdit_Max, QStringLiteral("在此选择要查询的结束日期。按Shift+Tab转到上一个输入框，按Tab转到下一个输入框。")},
        {Edit_Barcode, QStringLiteral("在此输入要查询的商品条码。按Shift+Tab转到上一个输入框。")},
        {Edit_Sales_Quantity, QStringLiteral("此处显示商品销售总数量。")},
        {Edit_Sales_Amount, QStringLiteral("此处显示商品销售总金额。")},
    });
    Use_Focus_Colors({ComboBox_Date, DateEdit_Min, DateEdit_Max, Edit_Barcode});

    // The boxes show a formatted zero until the first search brings its totals.
    const QString zero = Format_Money(Currency());
    Edit_Sales_Quantity->setText(zero);
    Edit_Sales_Amount->setText(zero);
    fillWarehouses();
}

Tform_item_records::~Tform_item_records()
{
    // The query is a child object and is deleted after this destructor has run, so a late scroll
    // must not call into a window that is already gone.
    ZQuery_Item_Records->AfterScroll = nullptr;
    // The layout is saved just when the query is open, as the grid has no columns from it
    // otherwise.
    if (ZQuery_Item_Records->Active()) Save_Grid_Layout(DBGrid_Item_Records);
    if (form_item_records == this) form_item_records = nullptr;
}

void Tform_item_records::Show_Records(const QString& barcode, const QString& guiGe, const QString& unit)
{
    // The barcode must be set first, since its textChanged handler clears the other two boxes.
    // With "690", "红" and "件", setting the barcode last would leave the search with "690" alone.
    // No search starts here; on the first showing FormShow runs it.
    Edit_Barcode->setText(barcode);
    Edit_GUI_GE->setText(guiGe);
    Edit_DAN_WEI->setText(unit);
}

void Tform_item_records::fillWarehouses()
{
    // The label is set in the callback, once the box has been filled and its visibility decided.
    // isVisibleTo asks whether the box would show if the window did, so the answer also holds
    // before the window is on screen.
    Warehouse_Combo_Later(this, ComboBox_CANG_KU, true, [this] { Label_CANG_KU->setVisible(ComboBox_CANG_KU->isVisibleTo(this)); });
}

void Tform_item_records::Window_Shown(bool first)
{
    // FormShow starts the first search in the background, so the query may not be open yet when
    // Setup_Grid runs; that call then does nothing, and linesOpened makes it again.
    if (first) FormShow();
    Setup_Grid();
}

void Tform_item_records::changeEvent(QEvent* event)
{
    TModuleForm::changeEvent(event);
    // The event comes both on gaining and on losing activation; the second test lets just the gain
    // through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void Tform_item_records::FormActivate()
{
    // A warehouse added meanwhile shows up; the choice falls back to the default.
    fillWarehouses();
}

void Tform_item_records::FormShow()
{
    StatusBar1->Show_Default_Texts();
    // The order matters: the preset fills the two date boxes, and the search reads its range from
    // them.
    ComboBox_Date->setCurrentIndex(Date_Preset_This_Month);
    Apply_Date_Preset(ComboBox_Date, DateEdit_Min, DateEdit_Max);
    BitBtn_SearchClick();
    Edit_Barcode->setFocus();
}

Item_Records_Filter Tform_item_records::Current_Filter() const
{
    Item_Records_Filter f;
    f.barcode = Edit_Barcode->text();
    f.unit = Edit_DAN_WEI->text();
    f.spec = Edit_GUI_GE->text();
    // A hidden box means that there is no warehouse to choose, so the filter stays empty and the
    // search covers them all.
    if (ComboBox_CANG_KU->isVisibleTo(this)) {
        const QString warehouse = ComboBox_CANG_KU->currentText().trimmed();
        if (warehouse != All_Warehouses_Text) f.warehouse = warehouse;
    }
    f.from = DateEdit_Min->date();
    f.to = DateEdit_Max->date();
    // The last preset is taken to mean all dates, so a new preset has to go in before it or this
    // test must change.
    f.allDates = ComboBox_Date->currentIndex() == Date_Preset_Count - 1;
    return f;
}

void Tform_item_records::BitBtn_SearchClick()
{
    QVariantMap params;
    // Despite its name this is the whole select statement, from which both the list query and the
    // totals are made.
    const QString where = Item_Records_Sql(Current_Filter(), params);
    Background_Query* q = ZQuery_Item_Records;
    // The totals: one aggregate over the same rows (the warehouse included).
    QVariantList values;
    // The totals statement takes its values by position, so they are collected in the order in
    // which the placeholders turn up. The names are upper-cased to match the keys set in
    // Item_Records_Sql.
    const QString positional = Sql_Positional(where, [&params, &values](const QString& name) {
        values << params.value(name.toUpper());
    });
    // The text before this marker is swapped for the aggregates, so "select A, B from
    // XIAO_SHOU_BIAO where ..." becomes "select count(*), ... from XIAO_SHOU_BIAO where ...". The
    // base SQL must keep the marker exactly, with its case and spaces, and must have no
    // placeholder ahead of it, or the collected values would shift.
    const int from = int(positional.indexOf(QStringLiteral(" from XIAO_SHOU_BIAO ")));
    const QString totalsSql = QStringLiteral("select count(*), sum(SHU_LIANG), sum(SHI_SHOU_JIN_E)") + positional.mid(from);
    // A new run number and the cancel retire a totals read still under way for the previous
    // search, whose figures would not fit the new lines.
    ++m_totalsRun;
    m_totalsRead->cancel();
    // Until the totals of this search are there, the status line's count
    // waits for them.
    m_totalsPending = true;
    try {
        q->Close();
        q->SetSQL(where + Lookup_Sql::Item_Records_Order);
        q->SetParams(params);
    } catch (const std::exception& e) {
        // The search ends here, so the flag has to be dropped, or the status line would go on
        // holding back its count.
        m_totalsPending = false;
        Show_Message(User_Error_Text(e), QString(), DialogIcon::Error);
        return;
    }
    // The lines of millions: off the window's thread, the first ones shown
    // as soon as they are there.
    Open_Search_In_Background(q, StatusBar1, [this, totalsSql, values](const QString& error) {
        // This runs after BitBtn_SearchClick has returned, which is why the SQL text and the
        // values are captured by copy.
        if (!error.isEmpty()) {
            // No list: no totals either.
            m_totalsPending = false;
            // Zeros replace the totals of the search before, which would otherwise stand beside a
            // list that failed to load.
            showTotals(0, Currency(), Currency());
            Update_Status_Line();
            return;
        }
        linesOpened(totalsSql, values);
    });
}

void Tform_item_records::linesOpened(const QString& totalsSql, const QVariantList& totalsValues)
{
    Background_Query* q = ZQuery_Item_Records;
    const QString money = Current_Money_Format();
    // The formats are set again after each opening, and fields that the query does not deliver are
    // skipped.
    for (const char* name : {"JIN_E", "JI_FEN", "CHENG_BEN", "LI_RUN"})
        if (TField* f = q->FindField(QString::fromLatin1(name))) f->SetDisplayFormat(money);
    if (TField* f = q->FindField(QStringLiteral("SHU_LIANG"))) f->SetDisplayFormat(Current_Quantity_Format());
    Setup_Grid();
    // With nothing left to fetch, the sums can be made in memory and a second statement is saved.
    // Two lines with quantities 2 and 1 and amounts 10.00 and 4.50 give 3 and 14.50.
    if (!q->CanFetchMore()) {
        // Every line came with the first read: the totals are theirs (JIN_E
        // is the line's SHI_SHOU_JIN_E).
        Currency quantity, amount;
        // FieldByName is used here and not FindField, because the totals cannot do without these
        // two columns. The indexes are looked up once, ahead of the loop.
        const int qf = q->FieldByName(QStringLiteral("SHU_LIANG"))->Index();
        const int af = q->FieldByName(QStringLiteral("JIN_E"))->Index();
        for (int r = 0; r < q->ViewRowCount(); ++r) {
            quantity += Currency::fromVariant(q->ViewValue(r, qf));
            amount += Currency::fromVariant(q->ViewValue(r, af));
        }
        // Must come before Update_Status_Line, which leaves the count out while the flag is set.
        m_totalsPending = false;
        showTotals(q->RecordCount(), quantity, amount);
        Update_Status_Line();
        return;
    }
    // More lines than the first read: they are shown first, the totals
    // statement runs meanwhile on a connection of its own.
    Edit_Sales_Quantity->clear();
    // Empty boxes tell the user that the totals are still to come; the old figures belong to
    // another search.
    Edit_Sales_Amount->clear();
    m_rows = 0;
    struct Totals {
        qint64 rows = 0;
        Currency quantity, amount;
    };
    // The first function does the reading and holds copies of the text and the values, without
    // touching the window. The second gets the finished totals and is the one that may change
    // widgets.
    Start_Totals_Read<Totals>(
        *m_totalsRead, m_totalsRun, m_totalsPending,
        [totalsSql, totalsValues](Connection& c) {
            QSqlQuery t = Sql_Exec(c, totalsSql, totalsValues);
            Totals totals;
            // The aggregate gives one row, in the order count, quantity, amount; if none came, the
            // zeros of the struct would stand.
            if (t.next()) totals = {t.value(0).toLongLong(), Currency::fromVariant(t.value(1)), Currency::fromVariant(t.value(2))};
            return totals;
        },
        [this](const Totals& t) {
            showTotals(t.rows, t.quantity, t.amount);
            Update_Status_Line();
        });
}

// Sets the count and both boxes together, so they describe the same search. It leaves the status
// line alone, so callers update that afterwards.
void Tform_item_records::showTotals(qint64 rows, const Currency& quantity, const Currency& amount)
{
    m_rows = rows;
    Edit_Sales_Quantity->setText(Format_Quantity(quantity));
    Edit_Sales_Amount->setText(Format_Money(amount));
}

void Tform_item_records::Setup_Grid()
{
    TDBGrid* grid = DBGrid_Item_Records;
    TZQuery* q = ZQuery_Item_Records;
    // Called on each showing and after each search, so it has to put up with a grid without
    // columns and a query that is not open.
    if (grid->ColumnCount() < 1 || !q->Active()) return;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    Setup_Grid_Columns(grid, {
                                 {QStringLiteral("TIAO_MA"), QStringLiteral("条码"), 0.10, {}, {}},
                                 {QStringLiteral("PIN_MING"), QStringLiteral("品名"), 0.15, {}, {}},
                                 {QStringLiteral("DAN_WEI"), QStringLiteral("单位"), 0.10, {}, {}},
                                 {QStringLiteral("HUI_YUAN_KA_HAO"), QStringLiteral("会员卡号"), 0.10, {}, {}},
                                 {QStringLiteral("LIU_SHUI_HAO"), QStringLiteral("单号"), 0.10, {}, {}},
                                 {QStringLiteral("GUI_GE"), QStringLiteral("规格"), 0.10, {}, {}},
                                 {QStringLiteral("SHU_LIANG"), QStringLiteral("销售数量"), 0.10, right, Current_Quantity_Format()},
                                 {QStringLiteral("JIN_E"), QStringLiteral("销售金额"), 0.10, right, Current_Money_Format()},
                                 {QStringLiteral("RI_QI"), QStringLiteral("销售日期"), 0.12, {}, {}},
                             });
    // Titles of the fields the grid keeps hidden (CSV headers, layouts).
    for (const auto& h : QList<QPair<const char*, QString>>{{"CHENG_BEN", QStringLiteral("销售成本")},
                                                            {"LI_RUN", QStringLiteral("销售利润")}})
        if (TField* f = q->FindField(QString::fromLatin1(h.first)); f && f->DisplayLabel() != h.second)
            f->SetDisplayLabel(h.second);
}

void Tform_item_records::Update_Status_Line()
{
    TZQuery* q = ZQuery_Item_Records;
    // An empty list has no current line to describe, so the default texts come back in place of
    // details from an earlier search.
    if (!q->Active() || q->IsEmpty()) {
        StatusBar1->Show_Default_Texts();
        return;
    }
    // While the lines are still being counted, the first panel keeps saying so.
    if (!m_totalsPending) StatusBar1->SetPanelText(0, QStringLiteral("共 ") + QString::number(m_rows) + QStringLiteral(" 条"));
    // Describes the current line, not the whole list. The quantity is read as Currency like the
    // amounts but goes through Format_Quantity, so it follows the quantity format.
    StatusBar1->SetPanelText(1, QStringLiteral("条码：") + recordsText(q, "TIAO_MA") + QStringLiteral("  品名：") +
                                    recordsText(q, "PIN_MING") + QStringLiteral("  单位：") + recordsText(q, "DAN_WEI") +
                                    QStringLiteral("  规格：") + recordsText(q, "GUI_GE") + QStringLiteral("  数量：") +
                                    Format_Quantity(recordsMoney(q, "SHU_LIANG")) + QStringLiteral("  金额：") +
                                    Format_Money(recordsMoney(q, "JIN_E")) + QStringLiteral("  积分：") +
                                    Format_Money(recordsMoney(q, "JI_FEN")));
}

void Tform_item_records::MenuItem_ExportClick()
{
    // The file is written once the search has finished with success; on a false return no export
    // starts.
    if (Finish_Background_Search(ZQuery_Item_Records)) Export_Csv(*ZQuery_Item_Records, 0, windowTitle());
}

bool Tform_item_records::MenuItem_PrintClick()
{
    // Tested before the wait below, so a missing report is told at once and not after a long
    // search.
    if (!QFile::exists(Program_Path(QStringLiteral("reports/Item_Records.lrf")))) {
        Show_Message(QStringLiteral("找不到报表文件Item_Records.lrf。"));
        return false;
    }
    // The lines as the search running will have them (the print waits for
    // their totals).
    Finish_Background_Search(ZQuery_Item_Records);
    List_Print print;
    print.templateFile = QStringLiteral("Item_Records.lrf");
    print.missingMessage = QStringLiteral("找不到报表文件Item_Records.lrf。");
    // Given as a function, so the date and total boxes are read when the report asks for its texts
    // and not at this point, where the totals may still be blank.
    print.texts = [&] {
        return List_Print_Texts{
            {QStringLiteral("Memo_TIAO_MA"), QStringLiteral("条码")},
            {QStringLiteral("Memo_PIN_MING"), QStringLiteral("品名")},
            {QStringLiteral("Memo_DAN_WEI"), QStringLiteral("单位")},
            {QStringLiteral("Memo_GUI_GE"), QStringLiteral("规格")},
            {QStringLiteral("Memo_SHU_LIANG"), QStringLiteral("数量")},
            {QStringLiteral("Memo_JIN_E"), QStringLiteral("金额")},
            {QStringLiteral("Memo_RI_QI_FAN_WEI"),
             QStringLiteral("日期：") + DateEdit_Min->text() + QStringLiteral("-") + DateEdit_Max->text()},
            {QStringLiteral("Memo_ZONG_SHU_LIANG"), QStringLiteral("总销售数量：") + Edit_Sales_Quantity->text()},
            {QStringLiteral("Memo_ZONG_JIN_E"), QStringLiteral("总销售金额：") + Edit_Sales_Amount->text()},
            {QStringLiteral("Memo_Title"), QStringLiteral("商品销售记录表 ") + Edit_Barcode->text().trimmed()},
            {QStringLiteral("MemoDateTime"), QStringLiteral("打印时间: [Date] [Time]")},
            {QStringLiteral("MemoPage"), QStringLiteral("第 [PAGE#] 页  共 [TOTALPAGES] 页")},
        };
    };
    // Both value objects share one format, so the report prints quantities in the money format
    // too.
    print.numberObjects = {QStringLiteral("Memo_SHU_LIANG_VALUE"), QStringLiteral("Memo_JIN_E_VALUE")};
    print.numberFormat = Current_Money_Format();
    // The report reads the rows the list holds: every row of the search, not
    // only those the grid has read so far.
    print.fetchAll = ZQuery_Item_Records;
    print.dataSet = QStringLiteral("frDBDataSet_Item_Records");
    print.source = &frDBDataSet_Item_Records;
    return Print_List(frReport1, this, print);
}

// Stopping a search is tried just for Esc without modifiers, as the conditions are tested from
// left to right. If no search was running, the key goes on to Records_Window_Key, which gets the
// two buttons and the input boxes in their order on screen. A true return marks the key as
// handled.
bool Tform_item_records::FormKeyDown(QKeyEvent* event)
{
    // A search running is stopped first; the next Esc closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && Stop_Background_Search(ZQuery_Item_Records, StatusBar1))
        return true;
    return Records_Window_Key(this, event, BitBtn_Search, BitBtn_Close, {ComboBox_Date, DateEdit_Min, DateEdit_Max, Edit_Barcode});
}
