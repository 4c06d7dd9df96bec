// The purchase order window: the list page (orders, their lines, search,
// find, delete, print, export) and reading an order back.
#include "purchasing/unit_orders.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"
#include "widgets/database_wait.h"
#include "core/document_send.h"

#include "purchasing/order_store.h"
#include "window_base/document_entry.h"
#include "widgets/widget_factory.h"

#include "core/user_texts.h"
#include "core/csv.h"
#include "widgets/date_presets.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "widgets/type_ahead.h"
#include "core/lookup_sql.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/sql_prepared.h"
#include "core/unit_money.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"

#include <QComboBox>
#include <QListWidget>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The template of the list's conditions. BitBtn_SearchClick hands it to Search_Template_Where with
// the texts of the filter boxes, then looks in the result for each placeholder and gives a value
// only to those still there. A condition added here therefore needs its own test and parameter in
// that method as well.
const QString kOrderWhere = QStringLiteral(
    "WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND GONG_YING_SHANG=:GONG_YING_SHANG  AND TIAO_MA=:TIAO_MA AND CANG_KU=:CANG_KU)");


void addSummary(QHBoxLayout* row, QWidget* parent, const QString& text, QLineEdit* box)
{
    row->addWidget(new QLabel(text, parent));
    row->addWidget(box);
}

} // namespace

// Builds the page from top to bottom: filters, the orders with their commands and sums, then the
// lines of the chosen order with theirs. The queries and the background reads belong to the
// window, the widgets to the page. The signals are joined near the end and the first search comes
// last, because it uses the filter boxes, both queries and the totals boxes.
void Tform_orders::buildListPage()
{
    // Made without a parent: addTab puts the page into the tab widget, which owns it from then on.
    TabSheet_List = Make<QWidget>(nullptr, "TabSheet_List");
    PageControl1->addTab(TabSheet_List, QStringLiteral("列表"));
    auto* v = new QVBoxLayout(TabSheet_List);
    auto* filters = new QHBoxLayout;
    const Document_Date_Strip dates = Add_Document_Date_Strip(TabSheet_List, filters);
    ComboBox_Select_Date = dates.preset;
    DateEdit_Min = dates.from;
    DateEdit_Max = dates.to;
    ComboBox_Select_Supplier = Make<QComboBox>(TabSheet_List, "ComboBox_Select_Supplier");
    ComboBox_Select_Supplier->setEditable(true);
    // Its first entry from the start: the box is sized when first shown,
    // which may come before the supplier names are read.
    ComboBox_Select_Supplier->addItem(QStringLiteral("所有供应商"));
    ComboBox_Select_Barcode = Make<QComboBox>(TabSheet_List, "ComboBox_Select_Barcode", Value_Kind::Code);
    ComboBox_Select_Barcode->setEditable(true);
    Label_CANG_KU1 = Make<QLabel>(TabSheet_List, "Label_CANG_KU1", QStringLiteral("仓库："));
    Combobox_CANG_KU1 = Make<QComboBox>(TabSheet_List, "Combobox_CANG_KU1");
    BitBtn_Search = Make<QPushButton>(TabSheet_List, "BitBtn_Search", QStringLiteral("查询"));
    QFont bold = BitBtn_Search->font();
    bold.setBold(true);
    BitBtn_Search->setFont(bold);
    BitBtn_Delete_Order_Group = Make<QPushButton>(TabSheet_List, "BitBtn_Delete_Order_Group", QStringLiteral("删除"));
    BitBtn_Print_Order_Group = Make<QPushButton>(TabSheet_List, "BitBtn_Print_Order_Group", QStringLiteral("打印"));
    BitBtn_Find_Order = Make<QPushButton>(TabSheet_List, "BitBtn_Find_Order", QStringLiteral("查找"));
    BitBtn_Export_Order_Group = Make<QPushButton>(TabSheet_List, "BitBtn_Export_Order_Group", QStringLiteral("导出"));
    filters->addWidget(new QLabel(QStringLiteral("供应商："), TabSheet_List));
    filters->addWidget(ComboBox_Select_Supplier);
    filters->addWidget(new QLabel(QStringLiteral("条码："), TabSheet_List));
    filters->addWidget(ComboBox_Select_Barcode);
    filters->addWidget(Label_CANG_KU1);
    filters->addWidget(Combobox_CANG_KU1);
    filters->addWidget(BitBtn_Search);
    filters->addStretch();
    v->addLayout(filters);
    // The orders' commands on a strip of their own, as the lines' are: on one
    // row with the filters they squeezed the dates and names at 1024 pixels.
    auto* groupStrip = new QHBoxLayout;
    groupStrip->addWidget(new QLabel(QStringLiteral(" 进货单："), TabSheet_List));
    groupStrip->addStretch();
    for (QPushButton* b : {BitBtn_Delete_Order_Group, BitBtn_Print_Order_Group, BitBtn_Find_Order, BitBtn_Export_Order_Group})
        groupStrip->addWidget(b);
    v->addLayout(groupStrip);
    // The label follows the box. isHidden() is asked rather than isVisible() because a widget on a
    // window not yet shown is not visible even when nobody has hidden it. BitBtn_SearchClick asks
    // the same question to decide whether the warehouse counts as a filter.
    Warehouse_Combo_Later(this, Combobox_CANG_KU1, true, [this] { Label_CANG_KU1->setVisible(!Combobox_CANG_KU1->isHidden()); });

    ZQuery_JIN_HUO_BIAO_GROUP = Make<Background_Query>(this, "ZQuery_JIN_HUO_BIAO_GROUP");
    // One reader for each job, so that groupSummary can cancel a totals read without stopping the
    // supplier names or the next order number.
    m_totalsRead = new Background_Read(this);
    m_suppliersRead = new Background_Read(this);
    m_orderIdRead = new Background_Read(this);
    Datasource_JIN_HUO_BIAO_GROUP = new TDataSource(this);
    Datasource_JIN_HUO_BIAO_GROUP->SetDataSet(ZQuery_JIN_HUO_BIAO_GROUP);
    DBGrid_JIN_HUO_BIAO_GROUP = Make<TDBGrid>(TabSheet_List, "DBGrid_JIN_HUO_BIAO_GROUP");
    DBGrid_JIN_HUO_BIAO_GROUP->SetDataSource(Datasource_JIN_HUO_BIAO_GROUP);
    DBGrid_JIN_HUO_BIAO_GROUP->SetRowSelect(true);
    // Both grids have a stretch of 1, so they share the height the strips and sums leave over.
    v->addWidget(DBGrid_JIN_HUO_BIAO_GROUP, 1);
    auto* groupSums = new QHBoxLayout;
    Edit_GROUP_Quantity = Make_Summary_Box(TabSheet_List, "Edit_GROUP_Quantity");
    Edit_GROUP_Total = Make_Summary_Box(TabSheet_List, "Edit_GROUP_Total");
    Edit_GROUP_Avg_Cost_Price = Make_Summary_Box(TabSheet_List, "Edit_GROUP_Avg_Cost_Price");
    Edit_GROUP_Records_Count = Make_Summary_Box(TabSheet_List, "Edit_GROUP_Records_Count");
    groupSums->addStretch();
    addSummary(groupSums, TabSheet_List, QStringLiteral("总数量："), Edit_GROUP_Quantity);
    addSummary(groupSums, TabSheet_List, QStringLiteral("总金额："), Edit_GROUP_Total);
    addSummary(groupSums, TabSheet_List, QStringLiteral("平均进价："), Edit_GROUP_Avg_Cost_Price);
    addSummary(groupSums, TabSheet_List, QStringLiteral("总记录数："), Edit_GROUP_Records_Count);
    v->addLayout(groupSums);

    auto* detailStrip = new QHBoxLayout;
    detailStrip->addWidget(new QLabel(QStringLiteral(" 进货单详情："), TabSheet_List));
    detailStrip->addStretch();
    BitBtn_Delete_Order_Detial = Make<QPushButton>(TabSheet_List, "BitBtn_Delete_Order_Detial", QStringLiteral("删除"));
    BitBtn_Print_Order_Detial = Make<QPushButton>(TabSheet_List, "BitBtn_Print_Order_Detial", QStringLiteral("打印"));
    BitBtn_Export_Order_Detial = Make<QPushButton>(TabSheet_List, "BitBtn_Export_Order_Detial", QStringLiteral("导出"));
    detailStrip->addWidget(BitBtn_Delete_Order_Detial);
    detailStrip->addWidget(BitBtn_Print_Order_Detial);
    detailStrip->addWidget(BitBtn_Export_Order_Detial);
    v->addLayout(detailStrip);
    ZQuery_JIN_HUO_BIAO_DETIAL = Make<Background_Query>(this, "ZQuery_JIN_HUO_BIAO_DETIAL");
    Datasource_JIN_HUO_BIAO_DETIAL = new TDataSource(this);
    Datasource_JIN_HUO_BIAO_DETIAL->SetDataSet(ZQuery_JIN_HUO_BIAO_DETIAL);
    DBGrid_JIN_HUO_BIAO_DETAIL = Make<TDBGrid>(TabSheet_List, "DBGrid_JIN_HUO_BIAO_DETAIL");
    DBGrid_JIN_HUO_BIAO_DETAIL->SetDataSource(Datasource_JIN_HUO_BIAO_DETIAL);
    DBGrid_JIN_HUO_BIAO_DETAIL->SetRowSelect(true);
    Show_Row_Numbers(DBGrid_JIN_HUO_BIAO_DETAIL);
    v->addWidget(DBGrid_JIN_HUO_BIAO_DETAIL, 1);
    auto* detailSums = new QHBoxLayout;
    Edit_DETIAL_Quantity = Make_Summary_Box(TabSheet_List, "Edit_DETIAL_Quantity", true);
    Edit_DETIAL_Total = Make_Summary_Box(TabSheet_List, "Edit_DETIAL_Total", true);
    Edit_DETIAL_Avg_Cost_Price = Make_Summary_Box(TabSheet_List, "Edit_DETIAL_Avg_Cost_Price");
    Edit_DETIAL_Records_Count = Make_Summary_Box(TabSheet_List, "Edit_DETIAL_Records_Count");
    detailSums->addStretch();
    addSummary(detailSums, TabSheet_List, QStringLiteral("总数量："), Edit_DETIAL_Quantity);
    addSummary(detailSums, TabSheet_List, QStringLiteral("总金额："), Edit_DETIAL_Total);
    addSummary(detailSums, TabSheet_List, QStringLiteral("平均进价："), Edit_DETIAL_Avg_Cost_Price);
    addSummary(detailSums, TabSheet_List, QStringLiteral("总记录数："), Edit_DETIAL_Records_Count);
    v->addLayout(detailSums);

    // Joined before the first search, so that the lines follow the current order from the first
    // list on: groupRowChanged passes its number to openDetail.
    Datasource_JIN_HUO_BIAO_GROUP->OnDataChange = [this](TDataSource&) { groupRowChanged(); };
    connect(BitBtn_Search, &QPushButton::clicked, this, [this] { BitBtn_SearchClick(); });
    connect(BitBtn_Delete_Order_Group, &QPushButton::clicked, this, [this] { BitBtn_Delete_Order_GroupClick(); });
    connect(BitBtn_Delete_Order_Detial, &QPushButton::clicked, this, [this] { BitBtn_Delete_Order_DetialClick(); });
    connect(BitBtn_Find_Order, &QPushButton::clicked, this, [this] { BitBtn_Find_OrderClick(); });
    connect(BitBtn_Print_Order_Detial, &QPushButton::clicked, this, [this] { BitBtn_Print_Order_DetialClick(); });
    connect(BitBtn_Print_Order_Group, &QPushButton::clicked, this, [this] { BitBtn_Print_Order_GroupClick(); });
    connect(BitBtn_Export_Order_Group, &QPushButton::clicked, this, [this] {
        // A search still running is brought to its end first, so the export does not start from a
        // list half opened; if that fails nothing is written.
        if (Finish_Background_Search(ZQuery_JIN_HUO_BIAO_GROUP)) Export_Csv(*ZQuery_JIN_HUO_BIAO_GROUP, 0, windowTitle());
    });
    connect(BitBtn_Export_Order_Detial, &QPushButton::clicked, this, [this] {
        // The lines of the order chosen as their read will have them; the
        // stock-applied mark is not part of an export.
        if (!Finish_Background_Search(ZQuery_JIN_HUO_BIAO_DETIAL)) return;
        if (TField* f = ZQuery_JIN_HUO_BIAO_DETIAL->FindField(QStringLiteral("GENG_XIN_KU_CUN"))) f->SetVisible(false);
        Export_Csv(*ZQuery_JIN_HUO_BIAO_DETIAL, 0, windowTitle());
    });
    const QList<QWidget*> searchBoxes = {ComboBox_Select_Date, ComboBox_Select_Supplier, ComboBox_Select_Barcode,
                                         DateEdit_Min, DateEdit_Max};
    for (QWidget* w : searchBoxes) w->installEventFilter(this);
    Use_Focus_Colors(searchBoxes);
    // The first search fills the page. It has to stay behind everything above, since its result
    // reaches groupSummary, groupRowChanged and openDetail, which use the widgets, queries and
    // readers made here.
    BitBtn_SearchClick();
}

// Collects the supplier names by stepping from one to the next: one statement gives the first
// name, and a prepared one is run again with the name just found until it gives no row or a null.
// With A, B and C on file it runs three times, the third finding nothing. That statement must give
// a name beyond the one passed, or the loop would not end.
QStringList Purchase_Suppliers(Connection& c)
{
    QStringList names;
    {
        // Lines without a supplier are told by an empty name at the head of the list; a caller
        // that wants no blank entry has to skip it, as refillListBoxes does. The inner block ends
        // this query before the next ones run.
        QSqlQuery none = Sql_Exec(c, Lookup_Sql::Purchase_Line_Without_Supplier);
        if (none.next()) names << QString();
    }
    QSqlQuery first = Sql_Exec(c, Lookup_Sql::Purchase_Supplier_First);
    QVariant name = first.next() ? first.value(0) : QVariant();
    Sql_Prepared after(c, Lookup_Sql::Purchase_Supplier_After);
    while (!name.isNull()) {
        names << name.toString();
        // The last name is passed as two values. The result is a reference to the query that the
        // prepared statement keeps, so its value is copied into name before the next run.
        QSqlQuery& next = after.run({name, name});
        name = next.next() ? next.value(0) : QVariant();
    }
    return names;
}

// Runs Purchase_Suppliers through the reader given and hands the names to shown. On an error shown
// is not called, so whatever the caller displays stays as it was.
void Read_Purchase_Suppliers(Background_Read& read, std::function<void(const QStringList& names)> shown)
{
    // Shared by the two functions below, because this method has returned long before the names
    // are there: the first fills the list, the second passes it on.
    auto names = std::make_shared<QStringList>();
    // The reader gets the parameters of the shared connection, not the connection itself: a Qt
    // database connection may be used only from the thread that made it.
    read.start(
        Shared_Connection().params(), std::function<void(Connection&)>([names](Connection& c) { *names = Purchase_Suppliers(c); }),
        [names, shown](const QString& error) {
            if (error.isEmpty()) shown(*names);
        });
}

// Gives the distinct barcodes found for the typed text, at most Type_Ahead_Entries of them. Blank
// codes and repeats are passed over without counting towards that limit, so many purchase lines of
// one item still leave room for others.
QStringList Purchase_Barcodes_Starting_With(Connection& c, const QString& typed)
{
    QStringList barcodes;
    QSqlQuery q = Sql_Exec(c, Lookup_Sql::Purchase_Barcodes_By_Prefix, {Lookup_Sql::Text(typed.trimmed())});
    while (q.next() && barcodes.size() < Type_Ahead_Entries) {
        // The code is kept as stored and trimmed only for the blank test, so two codes that differ
        // in their spaces are two entries.
        const QString barcode = q.value(0).toString();
        if (!barcode.trimmed().isEmpty() && !barcodes.contains(barcode)) barcodes << barcode;
    }
    return barcodes;
}

// Fills the boxes without losing what is typed in them. The employee codes and supplier names
// arrive later from background reads, while the barcode box gets a search as you type, set up on
// the first call only.
void Tform_orders::refillListBoxes()
{
    // Replaces the entries and puts the text back as it was, even when it is no longer among them;
    // blank text goes to the first entry, which stands for no filter. The text is taken when the
    // names arrive, not when the read starts, so typing done in between is kept.
    auto refill = [](QComboBox* box, const QString& first, const QStringList& entries) {
        const QString keep = box->currentText();
        box->clear();
        box->addItem(first);
        for (const QString& entry : entries)
            if (!entry.trimmed().isEmpty()) box->addItem(entry);
        if (keep.trimmed().isEmpty()) box->setCurrentIndex(0);
        else box->setEditText(keep);
    };
    Read_Value_And_Fill<QStringList>(this, [](Connection& c) { return Employee_Codes(c); }, [this](const QStringList& codes) {
        // Filling an empty combo box selects its first entry. Without saving the text and setting
        // it again, an untouched box would show the first employee's code as if it had been
        // chosen.
        const QString person = ComboBox_Person->currentText();
        ComboBox_Person->clear();
        ComboBox_Person->addItems(codes);
        ComboBox_Person->setEditText(person);
    });
    // The supplier names are read off the window's thread: the box fills
    // when they arrive.
    Read_Purchase_Suppliers(*m_suppliersRead, [this, refill](const QStringList& names) {
        refill(ComboBox_Select_Supplier, QStringLiteral("所有供应商"), names);
    });
    // The barcodes of every purchase line would not fit a list: the box
    // finds them as they are typed.
    if (!Type_Ahead_Of(ComboBox_Select_Barcode)) {
        // Taken before the Type_Ahead gets hold of the box and put back after it; blank text is
        // left as the Type_Ahead has it.
        const QString keep = ComboBox_Select_Barcode->currentText();
        new Type_Ahead(ComboBox_Select_Barcode, QStringLiteral("所有商品"), [this](const QString& typed) {
            // Looked up off the window's thread; given up, nothing is offered.
            auto entries = std::make_shared<QStringList>();
            if (!Read_Waiting(this, [entries, typed](Connection& c) { *entries = Purchase_Barcodes_Starting_With(c, typed); }))
                return QStringList();
            return *entries;
        });
        if (!keep.trimmed().isEmpty()) ComboBox_Select_Barcode->setEditText(keep);
    }
}

// Turns the filter boxes into a condition, opens the grouped list in the background and, once it
// is open, lets groupSummary fill in the totals, the columns and the lines. The condition and its
// values are kept for the totals read.
void Tform_orders::BitBtn_SearchClick()
{
    // The warehouse entry also says whether its box is shown, so that a hidden box does not narrow
    // the list by a text the user cannot see.
    const QString where = Search_Template_Where(
        kOrderWhere, {{QStringLiteral("GONG_YING_SHANG"), ComboBox_Select_Supplier->currentText()},
                      {QStringLiteral("TIAO_MA"), ComboBox_Select_Barcode->currentText()},
                      {QStringLiteral("CANG_KU"), Combobox_CANG_KU1->currentText(), true, !Combobox_CANG_KU1->isHidden()}});
    Background_Query* g = ZQuery_JIN_HUO_BIAO_GROUP;
    g->Close();
    // One row for each combination of the grouped columns, not simply for each order number: if
    // order 7 had lines from two suppliers, it would be listed twice, each row with its own sums.
    // openDetail goes by the number alone and would show the lines of both. readGroupTotals groups
    // by the same columns, and the two lists must stay alike or the count will not match the grid.
    g->SetSQL(QStringLiteral("select PI_CI_RI_QI,GONG_YING_SHANG,SUM(SHU_LIANG) AS SHU_LIANG,SUM(JIN_E) AS JIN_E,LEI_XING,"
                             "JING_SHOU_REN,CANG_KU,RI_QI FROM JIN_HUO_BIAO ")
              + where
              + QStringLiteral(" GROUP BY PI_CI_RI_QI,GONG_YING_SHANG,LEI_XING,JING_SHOU_REN,CANG_KU,RI_QI order by PI_CI_RI_QI"));
    QVariantMap params;
    // A date box without a valid date leaves its side open: the search then runs from 1999-01-01,
    // or up to 9999-12-31.
    if (where.contains(QStringLiteral(":MIN_RI_QI")))
        params.insert(QStringLiteral("MIN_RI_QI"), Is_Valid_Date(DateEdit_Min->text()) ? DateEdit_Min->date() : QDate(1999, 1, 1));
    if (where.contains(QStringLiteral(":MAX_RI_QI")))
        params.insert(QStringLiteral("MAX_RI_QI"), Is_Valid_Date(DateEdit_Max->text()) ? DateEdit_Max->date() : QDate(9999, 12, 31));
    // The values are trimmed here, so a space typed before or after a supplier, barcode or
    // warehouse does not spoil the match.
    if (where.contains(QStringLiteral(":GONG_YING_SHANG")))
        params.insert(QStringLiteral("GONG_YING_SHANG"), ComboBox_Select_Supplier->currentText().trimmed());
    if (where.contains(QStringLiteral(":TIAO_MA")))
        params.insert(QStringLiteral("TIAO_MA"), ComboBox_Select_Barcode->currentText().trimmed());
    if (where.contains(QStringLiteral(":CANG_KU")))
        params.insert(QStringLiteral("CANG_KU"), Combobox_CANG_KU1->currentText().trimmed());
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        // Dates go in as a date and time; a QDateTime made from a valid date and an empty QTime
        // stands at midnight, the start of that day. readGroupTotals converts them the same way,
        // so both see the same range.
        if (it.value().typeId() == QMetaType::QDate) g->ParamByName(it.key())->SetAsDateTime(QDateTime(it.value().toDate(), QTime()));
        else g->ParamByName(it.key())->SetAsString(it.value().toString());
    }
    // The orders are read as the grid scrolls, off the window's thread (a
    // month's lines are grouped before the first order comes); their count
    // and sums come from SQL.
    g->SetPaged(true);
    // Kept because the totals may be read later, when the filter boxes already say something else.
    // They must belong to the SQL just set: Reopen_List_On opens that SQL again without looking at
    // the boxes, and its totals come from here.
    m_groupWhere = where;
    m_groupParams = params;
    Open_Search_In_Background(g, StatusBar1, [this](const QString& error) {
        if (error.isEmpty()) groupSummary();
    });
}

namespace {

struct Order_Group_Totals {
    List_Summary sums;
    // The number of grouped rows, as the grid lists them, not of purchase lines.
    qint64 orders = 0;
};

// The count of the orders and the sums of their lines over the list's
// conditions, in the database.
Order_Group_Totals readGroupTotals(Connection& c, const QString& where, const QVariantMap& params)
{
    Order_Group_Totals t;
    t.sums = Sql_List_Summary(c, QStringLiteral("FROM JIN_HUO_BIAO ") + where, params, QStringLiteral("SHU_LIANG"),
                              QStringLiteral("JIN_E"));
    QVariantList values;
    // Sql_Positional asks for the value of each named parameter as it replaces it, and the values
    // are gathered in that order, so a name used twice is also given twice. The inner select gives
    // one row for each group, which the outer one counts.
    const QString counted = Sql_Positional(
        QStringLiteral("select count(*) from (select 1 as N from JIN_HUO_BIAO ") + where
            + QStringLiteral(" GROUP BY PI_CI_RI_QI,GONG_YING_SHANG,LEI_XING,JING_SHOU_REN,CANG_KU,RI_QI)"),
        [&params, &values](const QString& name) {
            // Names are compared without regard to case; one that is not among the parameters
            // leaves a null value in its place, so the number of values still fits the markers.
            QVariant v;
            for (auto p = params.constBegin(); p != params.constEnd(); ++p)
                if (p.key().compare(name, Qt::CaseInsensitive) == 0) v = p.value();
            values << (v.typeId() == QMetaType::QDate ? QVariant(QDateTime(v.toDate(), QTime())) : v);
        });
    t.orders = Sql_Value(c, counted, values).toLongLong();
    return t;
}

} // namespace

// Runs after each successful opening of the list. It gets the totals in one of three ways: from
// the rows when the whole list is already read, from the database when more is to come, or as
// zeros when the list is not open. After that it sets the columns, has the lines follow the
// current order and refreshes the next order number.
void Tform_orders::groupSummary()
{
    TZQuery* g = ZQuery_JIN_HUO_BIAO_GROUP;
    // First a totals read for the list before is put out of date and cancelled. The pending mark
    // goes down here because only the second case below starts a new read, and
    // BitBtn_Print_Order_GroupClick waits for one as long as the mark is up.
    ++m_totalsRun;
    m_totalsRead->cancel();
    m_totalsPending = false;
    if (g->Active() && !g->CanFetchMore()) {
        // Every order of the list is read (a month's few): the count and
        // sums are those of its rows, each order's sums being its lines'.
        List_Summary s;
        // The fields are looked up once; inside WithViewRow they give the values of row r.
        const TField* quantity = g->FindField(QStringLiteral("SHU_LIANG"));
        const TField* amount = g->FindField(QStringLiteral("JIN_E"));
        for (int r = 0; r < g->ViewRowCount(); ++r) {
            g->WithViewRow(r, [&] {
                if (quantity && !quantity->IsNull()) s.quantity += quantity->AsCurrency();
                if (amount && !amount->IsNull()) s.amount += amount->AsCurrency();
            });
        }
        // The average is weighted by quantity: orders of 4 for 10.00 and 6 for 15.00 give 25.00 /
        // 10 = 2.50. With a total quantity of zero there is nothing to divide by and the average
        // keeps its starting value.
        if (!s.quantity.isZero()) s.averagePrice = s.amount / s.quantity;
        showGroupTotals(s, g->ViewRowCount());
    } else if (g->Active()) {
        // The orders are shown first; their count and sums come from the
        // database over the same conditions, on a connection of their own.
        for (QLineEdit* e : {Edit_GROUP_Records_Count, Edit_GROUP_Quantity, Edit_GROUP_Total, Edit_GROUP_Avg_Cost_Price})
            e->clear();
        m_groupRows = 0;
        m_totalsPending = true;
        Start_Totals_Read<Order_Group_Totals>(
            *m_totalsRead, m_totalsRun, m_totalsPending,
            [where = m_groupWhere, params = m_groupParams](Connection& c) { return readGroupTotals(c, where, params); },
            [this](const Order_Group_Totals& t) {
                showGroupTotals(t.sums, t.orders);
                // The lines of the first order may arrive before these totals, and showGroupStatus
                // then writes a count of 0 into the status bar; the real count is put in here. An
                // empty list keeps the default texts.
                if (!ZQuery_JIN_HUO_BIAO_GROUP->IsEmpty()) StatusBar1->SetPanelText(0, QStringLiteral("共 %1 项").arg(m_groupRows));
            });
    } else {
        showGroupTotals(List_Summary(), 0);
    }
    Setup_Grid_Columns(DBGrid_JIN_HUO_BIAO_GROUP,
                       {{QStringLiteral("PI_CI_RI_QI"), QStringLiteral("进货单号"), 0, Qt::AlignCenter, {}},
                        {QStringLiteral("GONG_YING_SHANG"), QStringLiteral("供应商"), 0, {}, {}},
                        {QStringLiteral("SHU_LIANG"), QStringLiteral("数量"), 0, Qt::AlignRight | Qt::AlignVCenter, Settings().Quantity_Format},
                        {QStringLiteral("JIN_E"), QStringLiteral("金额"), 0, Qt::AlignRight | Qt::AlignVCenter, Settings().Money_Format},
                        {QStringLiteral("LEI_XING"), QStringLiteral("类型"), 0, Qt::AlignCenter, {}},
                        {QStringLiteral("JING_SHOU_REN"), QStringLiteral("经手人"), 0, {}, {}},
                        {QStringLiteral("RI_QI"), QStringLiteral("创建日期"), 0, {}, {}}});
    // The data change may have asked for these lines already; openDetail lets a second request for
    // the same order pass without reading again.
    groupRowChanged();
    showNextOrderId();
}

// The number the next order takes, shown on the entry page: it changes only
// as orders are saved, after which the list is read again; it is read off
// the window's thread each time the list is.
void Tform_orders::showNextOrderId()
{
    // Held by both functions, since the number arrives after this method has returned.
    auto next = std::make_shared<int>(0);
    m_orderIdRead->start(
        Shared_Connection().params(),
        std::function<void(Connection&)>([next](Connection& c) { *next = Peek_Generator_Id(c, QStringLiteral("PI_CI")); }),
        [this, next](const QString& error) {
            // After an error the number shown before stays.
            if (error.isEmpty()) Edit_Order_Id->setText(QString::number(*next));
        });
}

// Puts the count and sums in their boxes and keeps the count for the status bar, which cannot
// count the rows itself while part of the list is still unread.
void Tform_orders::showGroupTotals(const List_Summary& s, qint64 orders)
{
    m_groupRows = orders;
    Edit_GROUP_Records_Count->setText(Format_Money(Settings().Quantity_Format, Currency::fromInt(orders)));
    Edit_GROUP_Quantity->setText(Format_Money(Settings().Quantity_Format, s.quantity));
    Edit_GROUP_Total->setText(Format_Money(Settings().Money_Format, s.amount));
    Edit_GROUP_Avg_Cost_Price->setText(Format_Money(Settings().Money_Format, s.averagePrice));
}

// Makes the lines follow the current order. It is called on every data change of the list, by
// groupSummary and after printing an order from outside the list, so it may come several times for
// one order; openDetail sorts out the repeats.
void Tform_orders::groupRowChanged()
{
    TZQuery* g = ZQuery_JIN_HUO_BIAO_GROUP;
    // No order listed (the list read again, stopped or failed): no lines.
    if (!g->Active()) {
        clearDetail();
        return;
    }
    // An open list without orders asks for order 0 and so takes the usual path: detailSummary
    // still sets the columns and shows totals, where clearDetail leaves the boxes blank.
    openDetail(g->IsEmpty() ? 0 : g->FieldByName(QStringLiteral("PI_CI_RI_QI"))->AsInteger());
}

// Reads the lines of one order in the background, then shows their totals and the status texts,
// and last calls then if one was given. After a failed read then is not called and the totals stay
// blank. Passing then also forces a new read of the order already shown, which deleting a line
// relies on.
void Tform_orders::openDetail(int order, std::function<void()> then)
{
    Background_Query* d = ZQuery_JIN_HUO_BIAO_DETIAL;
    // The lines of this order are shown or being read already (the list
    // opened and its cursor placed, both telling the same order, or the list
    // told of its rows again): they stay, and a read of them goes on.
    if (!then && m_detailOrder == order && (d->Opening() || d->Active())) return;
    // Set before the read starts, so that a data change coming in while it runs is recognised as
    // the same order.
    m_detailOrder = order;
    // The lines and totals shown are the chosen order's only: those of the
    // order before go at once, and so does a read of them still running.
    clearDetailTotals();
    d->Close();
    d->SetSQL(QStringLiteral("Select * from JIN_HUO_BIAO WHERE PI_CI_RI_QI=:PI_CI_RI_QI Order by ID"));
    d->ParamByName(QStringLiteral("PI_CI_RI_QI"))->SetAsInteger(order);
    // An order's lines are read whole: their totals are summed from them.
    d->SetPaged(false);
    Open_Search_In_Background(d, StatusBar1, [this, then](const QString& error) {
        if (!error.isEmpty()) return;
        detailSummary();
        showGroupStatus();
        if (then) then();
    });
}

// Leaves no order chosen: a read still running is given up, the lines go and the totals turn
// blank. The number becomes -1, since 0 is what an empty list asks for.
void Tform_orders::clearDetail()
{
    ZQuery_JIN_HUO_BIAO_DETIAL->Cancel_Opening();
    ZQuery_JIN_HUO_BIAO_DETIAL->Close();
    m_detailOrder = -1;
    clearDetailTotals();
}

// Blank boxes mean that nothing has been read yet; an order read and found empty shows formatted
// zeros from detailSummary instead.
void Tform_orders::clearDetailTotals()
{
    for (QLineEdit* e : {Edit_DETIAL_Records_Count, Edit_DETIAL_Quantity, Edit_DETIAL_Total, Edit_DETIAL_Avg_Cost_Price})
        e->clear();
}

// Shows the count and the current order's data in the status bar, or the default texts when there
// is no order. openDetail calls it once the lines are in, so the text changes together with them.
// The count comes from m_groupRows, as the list itself may be read only in part.
void Tform_orders::showGroupStatus()
{
    TZQuery* g = ZQuery_JIN_HUO_BIAO_GROUP;
    if (!g->Active() || g->IsEmpty()) {
        StatusBar1->Show_Default_Texts();
        return;
    }
    auto s = [g](const char* f) { return g->FieldByName(QString::fromLatin1(f))->AsString(); };
    StatusBar1->SetPanelText(0, QStringLiteral("共 %1 项").arg(m_groupRows));
    StatusBar1->SetPanelText(1, QStringLiteral("单号：") + s("PI_CI_RI_QI") + QStringLiteral("  供应商：") + s("GONG_YING_SHANG")
                                    + QStringLiteral("  数量：") + Format_Money(Settings().Quantity_Format, g->FieldByName(QStringLiteral("SHU_LIANG"))->AsCurrency())
                                    + QStringLiteral("  金额：") + Format_Money(Settings().Money_Format, g->FieldByName(QStringLiteral("JIN_E"))->AsCurrency())
                                    + QStringLiteral("  类型：") + s("LEI_XING") + QStringLiteral("  经手人：") + s("JING_SHOU_REN")
                                    + QStringLiteral("  日期：") + s("RI_QI"));
}

// Adds up the lines by walking the query, which works because openDetail reads them whole and not
// in pages. Quantity, amount and average then go into the boxes, and the columns are set up.
void Tform_orders::detailSummary()
{
    TZQuery* d = ZQuery_JIN_HUO_BIAO_DETIAL;
    Currency q, a;
    int n = 0;
    if (d->Active()) {
        // The walk moves the query's own cursor, so the place is remembered and taken up again
        // while the controls are still off; the grid then does not run through the lines or lose
        // its row. An empty order has no place to go back to.
        const int at = d->RecNo();
        d->DisableControls();
        for (d->First(); !d->Eof(); d->Next()) {
            q += d->FieldByName(QStringLiteral("SHU_LIANG"))->AsCurrency();
            a += d->FieldByName(QStringLiteral("JIN_E"))->AsCurrency();
            ++n;
        }
        if (at > 0) d->SetRecNo(at);
        d->EnableControls();
    }
    Edit_DETIAL_Records_Count->setText(Format_Money(Settings().Quantity_Format, Currency::fromInt(n)));
    Edit_DETIAL_Quantity->setText(Format_Money(Settings().Quantity_Format, q));
    Edit_DETIAL_Total->setText(Format_Money(Settings().Money_Format, a));
    // The amount divided by the quantity, or zero when the quantities add up to nothing: 3 pieces
    // at 2.00 and 1 at 6.00 make 12.00 / 4 = 3.00.
    Edit_DETIAL_Avg_Cost_Price->setText(Format_Money(Settings().Money_Format, q.isZero() ? Currency() : a / q));
    // A closed query has had its boxes set to zeros above, but has no fields to set columns for.
    if (!d->Active()) return;
    Setup_Grid_Columns(DBGrid_JIN_HUO_BIAO_DETAIL,
                       itemColumns() + QList<GridColumnSetup>{
                        {QStringLiteral("JIN_JIA"), QStringLiteral("进价"), 0, Qt::AlignRight | Qt::AlignVCenter, Settings().Money_Format},
                        {QStringLiteral("SHU_LIANG"), QStringLiteral("数量"), 0, Qt::AlignRight | Qt::AlignVCenter, Settings().Quantity_Format},
                        {QStringLiteral("JIN_E"), QStringLiteral("金额"), 0, Qt::AlignRight | Qt::AlignVCenter, Settings().Money_Format}});
}

// An invalid value stands for the order the list is on now.
void Tform_orders::Reopen_List_Queries() { Reopen_List_On(QVariant()); }

// Opens the list again with the SQL and values of the last search, whatever the filter boxes say
// by now. The cursor goes to the order given, or else to the one it was on, or else to the last
// one, which has the highest number as the list is sorted by it.
void Tform_orders::Reopen_List_On(const QVariant& order)
{
    TZQuery* g = ZQuery_JIN_HUO_BIAO_GROUP;
    QVariant at = order;
    // Must be read before the Close below, after which there is no current row to ask.
    if (!at.isValid() && g->Active() && !g->IsEmpty()) at = g->FieldByName(QStringLiteral("PI_CI_RI_QI"))->Value();
    g->Close();
    // Read again off the window's thread; the order stood on is found once
    // the orders are there, further down the list by reading on to it.
    Open_Search_On_Row(ZQuery_JIN_HUO_BIAO_GROUP, StatusBar1, QStringLiteral("PI_CI_RI_QI"), at, [this, at](const QString& error) {
        if (!error.isEmpty()) return;
        if (!at.isValid()) ZQuery_JIN_HUO_BIAO_GROUP->Last();
        // The rows may have changed, so totals, lines and the next order number are all brought up
        // to date.
        groupSummary();
    });
}

void Tform_orders::BitBtn_Find_OrderClick()
{
    TZQuery* g = ZQuery_JIN_HUO_BIAO_GROUP;
    if (!g->Active()) return;
    QString answer;
    // Cancelling the box and leaving it blank both end the search without a message.
    if (!Input_Box(QStringLiteral("查找"), QStringLiteral("请输入单号："), answer,
                   InputKind::Code) || answer.trimmed().isEmpty()) return;
    // Further down the list the orders are read on to it off the window's thread.
    bool number = false;
    // Text that is no number, or one too large for an int such as 3000000000, makes toInt fail;
    // the user is told that the order was not found and the list is not searched.
    const int order = answer.trimmed().toInt(&number);
    // Serves both ends: called directly for a bad number, and by Go_To_Row with the outcome of its
    // search. Nothing is said when the order is found.
    const auto missing = [](bool found) {
        if (!found) Show_Message(QStringLiteral("找不到此进货单。"));
    };
    if (!number) return missing(false);
    Go_To_Row(ZQuery_JIN_HUO_BIAO_GROUP, StatusBar1, QStringLiteral("PI_CI_RI_QI"), order, missing);
}

void Tform_orders::BitBtn_Delete_Order_GroupClick()
{
    if (!Ask_Yes_No(QStringLiteral("删除记录 ？"), QStringLiteral("确认"), DialogDefault::No)) return;
    TZQuery* g = ZQuery_JIN_HUO_BIAO_GROUP;
    if (!g->Active() || g->IsEmpty()) return;
    // The whole order goes, its stock given back row for row, in one transaction.
    try {
        // The number is taken from the list while the capture is made, on the window's thread; the
        // write works on its own copy and does not touch the query. If the write does not go
        // through, the list is left as it is, and a database error is shown.
        if (!Run_Write_Waiting([order = g->FieldByName(QStringLiteral("PI_CI_RI_QI"))->AsInteger()](Connection& c) {
                Delete_Purchase_Order(c, order);
            }))
            return;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("删除失败：")));
        return;
    }
    Reopen_List_Queries();
}

void Tform_orders::BitBtn_Delete_Order_DetialClick()
{
    if (!Ask_Yes_No(QStringLiteral("删除记录 ？"), QStringLiteral("确认"), DialogDefault::No)) return;
    // While the lines are still being read no line is chosen: nothing is deleted.
    TZQuery* d = ZQuery_JIN_HUO_BIAO_DETIAL;
    if (!d->Active() || d->IsEmpty()) return;
    // Remembered now, because reading the lines again loses the place.
    const int at = d->RecNo();
    try {
        if (!Run_Write_Waiting([row = d->FieldByName(QStringLiteral("ID"))->AsInteger()](Connection& c) {
                Delete_Purchase_Row(c, row);
            }))
            return;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("删除失败：")));
        return;
    }
    // The order's lines read again, on the line where the deleted one was.
    openDetail(m_detailOrder, [this, at] {
        TZQuery* lines = ZQuery_JIN_HUO_BIAO_DETIAL;
        if (!lines->IsEmpty()) lines->SetRecNo(qMin(at, lines->RecordCount()));
    });
}

// Prints the lines now chosen, with number, supplier and type from the list's current row; without
// one these texts are empty. The result tells whether the report came as far as its preview.
bool Tform_orders::BitBtn_Print_Order_DetialClick()
{
    TZQuery* g = ZQuery_JIN_HUO_BIAO_GROUP;
    auto gs = [g](const char* f) { return g->Active() && !g->IsEmpty() ? g->FieldByName(QString::fromLatin1(f))->AsString() : QString(); };
    return printOrderLines(gs("PI_CI_RI_QI"), gs("GONG_YING_SHANG"), gs("LEI_XING"));
}

// Prints an order by its number, whether it is listed or not. A listed order becomes the current
// one and is printed as from the button; for another the line query is borrowed and then given
// back to the list.
bool Tform_orders::Print_Order_By_Number(int orderId)
{
    TZQuery* g = ZQuery_JIN_HUO_BIAO_GROUP;
    // The search stops at the rows already read, so it does not set off reading the rest of a long
    // list.
    if (g->Active() && g->Locate_Within(QStringLiteral("PI_CI_RI_QI"), orderId, g->ViewRowCount()))
        return BitBtn_Print_Order_DetialClick();
    // The order is not among the orders read (outside the list's filters,
    // further down or still being read): its own lines are printed, and
    // the line list then follows the list's current order again.
    Background_Query* d = ZQuery_JIN_HUO_BIAO_DETIAL;
    openDetail(orderId);
    // Brings the read just started to its end so that supplier and type can be taken from the
    // first line. The outcome is not needed here, as printOrderLines asks again and refuses to
    // print after a failure.
    Finish_Background_Search(d);
    QString supplier, type;
    if (d->Active() && !d->IsEmpty()) {
        d->First();
        supplier = d->FieldByName(QStringLiteral("GONG_YING_SHANG"))->AsString();
        type = d->FieldByName(QStringLiteral("LEI_XING"))->AsString();
    }
    // Has to come before groupRowChanged, which replaces the lines and totals the report takes its
    // data from.
    const bool printed = printOrderLines(QString::number(orderId), supplier, type);
    groupRowChanged();
    return printed;
}

// Fills the report from the line query and from the totals boxes on the page. The caller must
// therefore have the wanted order open in that query; the three texts passed are only printed in
// the heading and do not choose the lines.
bool Tform_orders::printOrderLines(const QString& orderId, const QString& supplier, const QString& type)
{
    // The lines of the order chosen and their totals as their read will
    // have them; a read stopped or failed leaves none to print.
    if (!Finish_Background_Search(ZQuery_JIN_HUO_BIAO_DETIAL)) return false;
    ReportEngine report;
    if (!report.load(QStringLiteral("order_detial.lrf"), Missing_Report_Message(QStringLiteral("order_detial.lrf")))) return false;
    ReportDataSetSource rows(ZQuery_JIN_HUO_BIAO_DETIAL);
    report.setDataSource(QStringLiteral("frDBDataSet_JIN_HUO_BIAO_DETIAL"), &rows);
    // Put together after the read has ended, since the totals boxes are blank until detailSummary
    // fills them. The marks in square brackets are handed on as they are, for the report to fill
    // in.
    const QList<QPair<QString, QString>> texts = {
        {"Memo_TIAO_MA", "条码"}, {"Memo_PIN_MING", "品名"}, {"Memo_LEI_BIE", "类别"}, {"Memo_JIN_JIA", "进价"},
        {"Memo_SHU_LIANG", "数量"}, {"Memo_JIN_E", "金额"}, {"Memo_RI_QI", "日期"}, {"Memo_Title", "进货单详情"},
        {"MemoDateTime", "时间: [Date] [Time]"},
        {"Memo_Record_Count", "共有条数：" + Edit_DETIAL_Records_Count->text()},
        {"Memo_Avg_Price", "平均进价：" + Edit_DETIAL_Avg_Cost_Price->text()},
        {"Memo_Quantity", "总 数 量：" + Edit_DETIAL_Quantity->text()},
        {"Memo_Total", "总 金 额：" + Edit_DETIAL_Total->text()},
        {"Memo_Order_Id", "订货单号：" + orderId},
        {"Memo_Supplier", "供 应 商：" + supplier},
        {"Memo_Type", "订单类型：" + type}};
    for (const auto& t : texts) report.setText(t.first, t.second);
    for (const char* f : {"Memo_JIN_JIA_VALUE", "Memo_SHU_LIANG_VALUE", "Memo_JIN_E_VALUE"})
        report.setNumberFormat(QString::fromLatin1(f), Settings().Money_Format);
    report.preview(this);
    return true;
}

bool Tform_orders::BitBtn_Print_Order_GroupClick()
{
    // The orders and their totals as the search running will have them.
    Finish_Background_Search(ZQuery_JIN_HUO_BIAO_GROUP);
    // This order matters: the end of the search runs groupSummary, which may start the totals read
    // and raise the pending mark. Without waiting for that read, the totals would be printed from
    // boxes that were just cleared.
    if (m_totalsPending) m_totalsRead->finish();
    ReportEngine report;
    if (!report.load(QStringLiteral("order_group.lrf"), Missing_Report_Message(QStringLiteral("order_group.lrf")))) return false;
    ReportDataSetSource rows(ZQuery_JIN_HUO_BIAO_GROUP);
    report.setDataSource(QStringLiteral("frDBDataSet_JIN_HUO_BIAO_GROUP"), &rows);
    const QList<QPair<QString, QString>> texts = {
        {"Memo_DAN_HAO", "单号"}, {"Memo_GONG_YING_SHANG", "供应商"}, {"Memo_SHU_LIANG", "数量"}, {"Memo_JIN_E", "金额"},
        {"Memo_LEI_XING", "类型"}, {"Memo_JING_SHOU_REN", "经手人"}, {"Memo_RI_QI", "日期"},
        {"Memo_Record_Count", "共有条数：" + Edit_GROUP_Records_Count->text()},
        {"Memo_Avg_Price", "平均进价：" + Edit_GROUP_Avg_Cost_Price->text()},
        {"Memo_Quantity", "总 数 量：" + Edit_GROUP_Quantity->text()},
        {"Memo_Total", "总 金 额：" + Edit_GROUP_Total->text()},
        {"Memo_Title", "订货单信息表"}, {"MemoDateTime", "时间: [Date] [Time]"}, {"MemoPage", "第 [Page#] 页"}};
    for (const auto& t : texts) report.setText(t.first, t.second);
    for (const char* f : {"Memo_SHU_LIANG_VALUE", "Memo_JIN_E_VALUE"}) report.setNumberFormat(QString::fromLatin1(f), Settings().Money_Format);
    report.preview(this);
    return true;
}

// Reads a saved order back into the entry page: the heading goes into the supplier, person and
// date boxes, the lines into MemDataset_Orders. Lines already entered are not removed first, so
// the order is added to them.
void Tform_orders::BitBtn_Read_Order_IdClick()
{
    ListBox_Barcodes->hide();
    const QString number = Edit_Enter->text().trimmed();
    if (number.isEmpty()) {
        Show_Message(QStringLiteral("请输入进货单号。"));
        return;
    }
    bool ok = false;
    const int orderId = number.toInt(&ok);
    // The order's lines and its header, read together off the window's thread.
    struct Read_Order {
        QList<Order_Line> rows;
        std::optional<QSqlRecord> header;
    };
    // Filled by the reading function and used here once Read_Waiting has returned true.
    auto read = std::make_shared<Read_Order>();
    // A text that is no number skips the read and leaves the rows empty, so it ends in the same
    // message as an order that does not exist.
    if (ok) {
        if (!Read_Waiting(this, [read, orderId](Connection& c) {
                read->rows = Read_Purchase_Order(c, orderId);
                // Without lines there is no heading either, and the second query is spared.
                if (read->rows.isEmpty()) return;
                // The heading is stored on every line of the order; the one with the highest ID is
                // taken.
                read->header = Sql_Sole_Row(c,
                                            QStringLiteral("select first 1 GONG_YING_SHANG, JING_SHOU_REN, RI_QI from JIN_HUO_BIAO "
                                                           "where PI_CI_RI_QI=? order by ID desc"),
                                            {orderId});
            }))
            return;   // given up: nothing read in
    }
    const QList<Order_Line>& rows = read->rows;
    if (rows.isEmpty()) {
        Show_Message(QStringLiteral("未找到任何数据。"));
        Edit_Enter->clear();
        Edit_Enter->setFocus();
        return;
    }
    const std::optional<QSqlRecord>& header = read->header;
    if (header) {
        ComboBox_Supplier->setEditText(header->value(0).toString());
        ComboBox_Person->setEditText(header->value(1).toString());
        // Without a valid stored date the date box keeps the one it shows.
        if (header->value(2).toDate().isValid()) DateEdit1->setDate(header->value(2).toDate());
    }
    TMemDataset* m = MemDataset_Orders;
    for (const Order_Line& r : rows) {
        // A line without an ID1 gets an empty text and the target -1; for the others
        // Accumulate_Target tells which entry line to use.
        const QString id1 = r.id1.isValid() ? QString::number(r.id1.toInt()) : QString();
        const int line = id1.isEmpty() ? -1 : Accumulate_Target(id1);
        try {
            // From here the entry line is being edited, and each way out must end in Post or
            // Cancel. The quantity it had before, if any, goes to Scanned_Quantity below.
            const std::optional<Currency> before = editOrderLine(line);
            const QList<QPair<const char*, QString>> texts = {
                {"ID1", id1}, {"TIAO_MA", r.tiaoMa}, {"PIN_MING", r.pinMing}, {"HUO_HAO", r.huoHao}, {"LEI_BIE", r.leiBie},
                {"PIN_PAI", r.pinPai}, {"DAN_WEI", r.danWei}, {"GUI_GE", r.guiGe}, {"YAN_SE", r.yanSe}, {"CHI_MA", r.chiMa},
                {"CHAN_DI", r.chanDi}, {"CAI_ZHI", r.caiZhi}, {"BEI_ZHU", r.beiZhu}};
            for (const auto& t : texts) m->FieldByName(QString::fromLatin1(t.first))->SetAsString(t.second);
            // A missing cost counts as zero here, and so does a missing quantity below.
            const Currency cost = r.jinJia.value_or(Currency());
            // The stored quantity as it is (2.5 stays 2.5).
            const Currency q = Scanned_Quantity(before, r.shuLiang.value_or(Currency()), Mode());
            m->FieldByName(QStringLiteral("JIN_JIA"))->SetAsFloat(cost.toDouble());
            m->FieldByName(QStringLiteral("SHU_LIANG"))->SetAsFloat(q.toDouble());
            // Worked out again from the quantity settled above rather than taken from the stored
            // line, as that quantity may differ: 2.5 at 4.00 gives 10.00. The product is made in
            // Currency and turned into a double only for the field.
            m->FieldByName(QStringLiteral("JIN_E"))->SetAsFloat((q * cost).toDouble());
            // A line that cannot be posted is dropped, so that the edit of the next one does not
            // begin inside an unfinished edit; the loop goes on.
            if (!m->Post()) m->Cancel();
        } catch (...) {
            // Ends the open edit before passing the error on. Lines posted before it stay in the
            // table.
            m->Cancel();
            throw;
        }
    }
    Edit_Enter->clear();
    Edit_Enter->setFocus();
}
