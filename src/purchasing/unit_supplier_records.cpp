/*
 * Searches the purchase lines in JIN_HUO_BIAO by date, supplier, item and warehouse, and shows,
 * totals, exports and prints what it finds. A search goes from the boxes through
 * Build_Supplier_Records_Search into m_search, then into List_Query, which reads off the window's
 * thread; List_After_Open adds up the rows and fills the four summary boxes. The constructor ends
 * with a first search, and Show_Records sets the boxes and searches again. Printing takes its
 * totals from the summary boxes, so it and the export first finish a search that is still running.
 */
#include "purchasing/unit_supplier_records.h"
#include "widgets/window_fill.h"

#include "purchasing/unit_orders.h"
#include "widgets/date_presets.h"
#include "widgets/type_ahead.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "core/shop_settings.h"
#include "core/lookup_sql.h"
#include "core/sql.h"
#include "core/lookup_sql.h"
#include "core/unit_money.h"
#include "widgets/widget_factory.h"
#include "widgets/window_reads.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

// The window now open, or null; the destructor sets it back to null.
Tform_supplier_records* form_supplier_records = nullptr;

CORVANE_MODULE_WINDOW(Tform_supplier_records, form_supplier_records, Supplier_Records_Entries)

Supplier_Records_Search Build_Supplier_Records_Search(const QDate& from, const QDate& to, bool allDates,
                                                      const QString& supplierText, const QString& itemText,
                                                      const QString& warehouseText, bool warehouseShown)
{
    // Each condition adds its placeholder to the text and its value to the parameters in the same
    // step. BitBtn_SearchClick binds every parameter by name, so the two must stay in step; typed
    // text never goes into the statement itself.
    Supplier_Records_Search s;
    s.sql = QStringLiteral("select * from JIN_HUO_BIAO where (SHI_JIAN>=:MIN_RI_QI and SHI_JIAN<=:MAX_RI_QI) ");
    // The date condition stays even for all dates, only with wide bounds, so a line whose SHI_JIAN
    // is null is not listed either way.
    s.params.insert(QStringLiteral("MIN_RI_QI"), allDates ? QDateTime(QDate(1999, 1, 1), QTime(0, 0)) : QDateTime(from, QTime(0, 0)));
    // Both bounds are inclusive. A search from 5 March to 5 March runs from 00:00:00 to 23:59:59
    // of that day; with midnight as the upper bound it would find next to nothing.
    s.params.insert(QStringLiteral("MAX_RI_QI"),
                    allDates ? QDateTime(QDate(9999, 12, 31), QTime(0, 0)) : QDateTime(to, QTime(23, 59, 59)));
    // The supplier must match as a whole, ignoring case. Only the text "所有供应商" lifts the
    // condition: an emptied box still adds it, unlike the item box below.
    if (supplierText.trimmed() != QStringLiteral("所有供应商")) {
        s.sql += QStringLiteral(" and (UPPER(GONG_YING_SHANG)=UPPER(CAST(:GONG_YING_SHANG AS VARCHAR(8191)))) ");
        s.params.insert(QStringLiteral("GONG_YING_SHANG"), Lookup_Sql::Text(supplierText.trimmed()));
    }
    const QString item = itemText.trimmed();
    if (!item.isEmpty() && item != QStringLiteral("所有商品")) {
        // One typed value is tried as item id, name and barcode. The outer brackets keep the "or"
        // parts together; without them a matching name or barcode would get past the date and
        // supplier conditions.
        s.sql += QStringLiteral(" and (UPPER(ID1)=UPPER(:ID1) or UPPER(PIN_MING)=UPPER(CAST(:PIN_MING AS VARCHAR(8191))) "
                                "or UPPER(TIAO_MA)=UPPER(CAST(:TIAO_MA AS VARCHAR(8191))))");
        // An entry chosen from the type-ahead carries a description in angle brackets, which has
        // to go before comparing: "1001 < Tea box >" gives "1001". Text without '<' is used whole.
        const QString value = item.contains(u'<') ? item.section(u'<', 0, 0).trimmed() : item;
        s.params.insert(QStringLiteral("ID1"), Lookup_Sql::Number(value));
        for (const char* p : {"PIN_MING", "TIAO_MA"}) s.params.insert(QString::fromLatin1(p), Lookup_Sql::Text(value));
    }
    // The warehouse is a condition of the statement, so the totals match the rows.
    if (warehouseShown && warehouseText != All_Warehouses_Text && !warehouseText.trimmed().isEmpty()) {
        // Compared exactly, without the UPPER used for supplier and item. A hidden or empty
        // warehouse box adds no condition.
        s.sql += QStringLiteral(" and (CANG_KU=CAST(:CANG_KU AS VARCHAR(8191)))");
        s.params.insert(QStringLiteral("CANG_KU"), Lookup_Sql::Text(warehouseText));
    }
    return s;
}

namespace {
// The entries of the items bought whose barcode or name starts with the
// text typed, read on c.
QStringList Purchase_Item_Entries(Connection& c, const QString& typed)
{
    // Barcode hits come first and name hits fill what room is left, as both reads share one limit.
    // An entry found by both is listed once and counts once towards the limit.
    QStringList entries;
    const QVariant text = Lookup_Sql::Text(typed.trimmed());
    for (const QString& sql : {Lookup_Sql::Purchase_Items_By_Barcode_Prefix, Lookup_Sql::Purchase_Items_By_Name_Prefix}) {
        QSqlQuery items = Sql_Exec(c, sql, {text});
        while (items.next() && entries.size() < Type_Ahead_Entries) {
            QString entry = items.value(0).toString();
            // The description is added only when one of its two parts has text.
            // Build_Supplier_Records_Search cuts the entry at the first '<', so the value to
            // search for must stay in front of it.
            if (!items.value(1).toString().isEmpty() || !items.value(2).toString().isEmpty())
                entry += QStringLiteral(" < ") + items.value(1).toString() + u' ' + items.value(2).toString() + QStringLiteral(" >");
            if (!entries.contains(entry)) entries << entry;
        }
    }
    return entries;
}
} // namespace

// Builds the tool strip, the summary boxes, the popup menu and the hints, then searches. The
// search reads the filter boxes and its result goes into the summary boxes, so all of them must
// exist before the last call.
Tform_supplier_records::Tform_supplier_records() : TListWindow(QStringLiteral("form_supplier_records"), QStringLiteral("JIN_HUO_BIAO"))
{
    auto label = [this](const QString& t) {
        auto* l = new QLabel(t, Panel_Top);
        Add_Tool_Widget(l);
    };
    Add_Tool_Date_Strip(ComboBox_Date, DateEdit_Min, DateEdit_Max);
    label(QStringLiteral("供应商："));
    ComboBox_Supplier = Make<QComboBox>(Panel_Top, "ComboBox_Supplier");
    ComboBox_Supplier->setEditable(true);
    Add_Tool_Widget(ComboBox_Supplier);
    label(QStringLiteral("商品："));
    ComboBox_Barcode = Make<QComboBox>(Panel_Top, "ComboBox_Barcode", Value_Kind::Code);
    ComboBox_Barcode->setEditable(true);
    Add_Tool_Widget(ComboBox_Barcode);
    Label_CANG_KU = Make<QLabel>(Panel_Top, "Label_CANG_KU", QStringLiteral("仓库:"));
    Add_Tool_Widget(Label_CANG_KU);
    ComboBox_CANG_KU = Make<QComboBox>(Panel_Top, "ComboBox_CANG_KU");
    Add_Tool_Widget(ComboBox_CANG_KU);
    BitBtn_Search = Tool_Button("BitBtn_Search", QStringLiteral("查询(F1)"), QStringLiteral("点击此按钮开始查询。快捷键：F1。"),
                                [this] { BitBtn_SearchClick(); });

    Edit_DETIAL_Records_Count = Make_Summary_Box(Panel1, "Edit_DETIAL_Records_Count");
    Edit_DETIAL_Avg_Cost_Price = Make_Summary_Box(Panel1, "Edit_DETIAL_Avg_Cost_Price");
    Edit_DETIAL_Quantity = Make_Summary_Box(Panel1, "Edit_DETIAL_Quantity");
    Edit_DETIAL_Total = Make_Summary_Box(Panel1, "Edit_DETIAL_Total");
    const QList<QPair<QString, QLineEdit*>> boxes = {{QStringLiteral("总记录数："), Edit_DETIAL_Records_Count},
                                                     {QStringLiteral("平均进价："), Edit_DETIAL_Avg_Cost_Price},
                                                     {QStringLiteral("总数量："), Edit_DETIAL_Quantity},
                                                     {QStringLiteral("总金额："), Edit_DETIAL_Total}};
    if (auto* l = qobject_cast<QBoxLayout*>(Panel1->layout())) {
        for (const auto& b : boxes) {
            // Inserting at count() - 1 keeps the layout's last item last. The count grows with
            // each insert, so the box lands right after its label: with 3 items the label goes to
            // place 2 and the box to place 3.
            l->insertWidget(l->count() - 1, new QLabel(b.first, Panel1));
            l->insertWidget(l->count() - 1, b.second);
        }
    }

    Popup_Entry(PopupMenu_DBGrid, "MenuItem_Export_Data", QStringLiteral("导出数据"), [this] {
        // The export needs the complete list, so it waits for the search and is skipped when that
        // does not finish.
        if (Finish_Background_Search(List_Query)) Export_Command(1);
    });
    Popup_Separator(PopupMenu_DBGrid);
    Popup_Entry(PopupMenu_DBGrid, "MenuItem_Print_Data", QStringLiteral("打印报表"), [this] { Print_Records(); });

    ComboBox_Supplier->addItem(QStringLiteral("所有供应商"));
    // The supplier names are read off the window's thread: the box fills
    // when they arrive, what it shows kept; the window opens and searches
    // meanwhile.
    Read_Purchase_Suppliers(*new Background_Read(this), [this](const QStringList& names) {
        const QString shown = ComboBox_Supplier->currentText();
        // The names go behind "所有供应商", which stays the first entry. The text is put back
        // afterwards, as the user or Show_Records may have changed it while the names were being
        // read.
        ComboBox_Supplier->addItems(names);
        ComboBox_Supplier->setEditText(shown);
    });
    // The items of every purchase line would not fit a list: the box finds
    // them as they are typed (barcode or name starting with the text), off
    // the window's thread; given up, nothing is offered.
    new Type_Ahead(ComboBox_Barcode, QStringLiteral("所有商品"), [this](const QString& typed) {
        // The result is shared with the reading function, and typed is copied into it, so both
        // stay valid even if the read is given up and this function has already returned.
        auto found = std::make_shared<QStringList>();
        if (!Read_Waiting(this, [found, typed](Connection& c) { *found = Purchase_Item_Entries(c, typed); }))
            return QStringList();
        return *found;
    });
    // "所有供应商" must be chosen before the first search below, which then runs without a supplier
    // condition.
    ComboBox_Supplier->setCurrentIndex(0);
    // The label follows the box once the warehouses are there. isHidden() is asked because
    // isVisible() is also false as long as the window itself is not shown; BitBtn_SearchClick uses
    // the same test.
    Warehouse_Combo_Later(this, ComboBox_CANG_KU, true, [this] { Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden()); });
    Use_Focus_Colors({ComboBox_Date, DateEdit_Min, DateEdit_Max, ComboBox_Supplier, ComboBox_Barcode});
    const QList<QPair<QWidget*, const char*>> hints = {
        {ComboBox_Date, "在此选择要查询的日期范围。按Tab转到下一个输入框。"},
        {DateEdit_Min, "在此选择要查询的开始日期。按Tab转到下一个输入框,按Shift+Tab转到上一个输入框。"},
        {DateEdit_Max, "在此选择要查询的结束日期。按Tab转到下一个输入框,按Shift+Tab转到上一个输入框。"},
        {ComboBox_Supplier, "在此选择要查询的供应商。按Tab转到下一个输入框,按Shift+Tab转到上一个输入框。"},
        {ComboBox_Barcode, "在此选择要查询的商品。按Tab转到下一个输入框,按Shift+Tab转到上一个输入框。"},
        {BitBtn_Close, "点击此按钮关闭本窗口。快捷键：ESC。"},
        {Edit_DETIAL_Records_Count, "此处显示进货总记录数。"},
        {Edit_DETIAL_Avg_Cost_Price, "此处显示进货商品平均进价。"},
        {Edit_DETIAL_Quantity, "此处显示进货商品总数量。"},
        {Edit_DETIAL_Total, "此处显示进货总金额。"},
    };
    for (const auto& h : hints) Set_Hint(h.first, QString::fromUtf8(h.second));
    Show_List_Page();
    // The warehouse box may have no entries yet at this point; its empty text simply adds no
    // warehouse condition.
    BitBtn_SearchClick();
}

Tform_supplier_records::~Tform_supplier_records()
{
    // The pointer is cleared only if it names this window, so the end of one window cannot wipe
    // out the pointer to another.
    if (form_supplier_records == this) form_supplier_records = nullptr;
}

// Opens the records for an item, a supplier or both. An empty argument leaves its box as it
// stands, so a supplier from an earlier call still narrows a search given only an item; the dates
// and the warehouse are not touched either.
void Tform_supplier_records::Show_Records(const QString& item, const QString& supplier)
{
    if (!item.trimmed().isEmpty()) ComboBox_Barcode->setEditText(item);
    if (!supplier.trimmed().isEmpty()) ComboBox_Supplier->setEditText(supplier);
    BitBtn_SearchClick();
}

void Tform_supplier_records::BitBtn_SearchClick()
{
    // The last entry of the date box stands for all dates, whatever the two date boxes show, so
    // that entry must stay last.
    m_search = Build_Supplier_Records_Search(DateEdit_Min->date(), DateEdit_Max->date(),
                                             ComboBox_Date->currentIndex() == ComboBox_Date->count() - 1,
                                             ComboBox_Supplier->currentText(), ComboBox_Barcode->currentText(),
                                             ComboBox_CANG_KU->currentText(), !ComboBox_CANG_KU->isHidden());
    // The old result is closed before the statement changes, and the parameters are set after
    // SetSQL because their names come from the new text.
    List_Query->Close();
    List_Query->SetSQL(m_search.sql);
    for (auto it = m_search.params.constBegin(); it != m_search.params.constEnd(); ++it) {
        // The two date bounds are bound as date-times so they compare as such with SHI_JIAN; the
        // other values go in as text.
        if (it.value().typeId() == QMetaType::QDateTime) List_Query->ParamByName(it.key())->SetAsDateTime(it.value().toDateTime());
        else List_Query->ParamByName(it.key())->SetAsString(it.value().toString());
    }
    // The lines are read off the window's thread; Esc stops the search.
    Open_List_Search();
}

// Totals the rows once they are read. If the query is not active, the loop is skipped and the
// boxes show an empty summary instead of the figures of the search before.
void Tform_supplier_records::List_After_Open()
{
    // The list holds every line of its statement: the totals are theirs.
    List_Summary s;
    if (List_Query->Active()) {
        // The column numbers are looked up once, not for each row. The rows are read by number,
        // which leaves the list's current line where it is.
        const int quantity = List_Query->FieldByName(QStringLiteral("SHU_LIANG"))->Index();
        const int amount = List_Query->FieldByName(QStringLiteral("JIN_E"))->Index();
        for (int r = 0; r < List_Query->ViewRowCount(); ++r) {
            s.quantity += Currency::fromVariant(List_Query->ViewValue(r, quantity));
            s.amount += Currency::fromVariant(List_Query->ViewValue(r, amount));
        }
        s.count = List_Query->ViewRowCount();
        // The average is weighted by quantity: 10 pieces for 20.00 and 30 for 120.00 give 140.00 /
        // 40 = 3.50, not the 3.00 between the two prices. Quantities that add up to zero would
        // divide by zero, so the average then keeps its initial value.
        if (!s.quantity.isZero()) s.averagePrice = s.amount / s.quantity;
    }
    // The count in the money format like the three other boxes (12 rows read "12.00").
    Edit_DETIAL_Records_Count->setText(Format_Money(Settings().Money_Format, Currency::fromInt(s.count)));
    Edit_DETIAL_Avg_Cost_Price->setText(Format_Money(Settings().Money_Format, s.averagePrice));
    Edit_DETIAL_Quantity->setText(Format_Money(Settings().Money_Format, s.quantity));
    Edit_DETIAL_Total->setText(Format_Money(Settings().Money_Format, s.amount));
}

QList<GridColumnSetup> Tform_supplier_records::Grid_Columns() const
{
    // Numbers are aligned right. The formats are read from the settings on each call, and quantity
    // has a format of its own, apart from price and amount.
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{QStringLiteral("ID"), QStringLiteral("序号"), 0.05, Qt::AlignCenter, {}},
            {QStringLiteral("TIAO_MA"), QStringLiteral("条码"), 0.12, {}, {}},
            {QStringLiteral("PIN_MING"), QStringLiteral("品名"), 0.15, {}, {}},
            {QStringLiteral("DAN_WEI"), QStringLiteral("单位"), 0.08, {}, {}},
            {QStringLiteral("GUI_GE"), QStringLiteral("规格"), 0.08, {}, {}},
            {QStringLiteral("LEI_BIE"), QStringLiteral("类别"), 0.13, {}, {}},
            {QStringLiteral("JIN_JIA"), QStringLiteral("进价"), 0.07, right, Settings().Money_Format},
            {QStringLiteral("SHU_LIANG"), QStringLiteral("数量"), 0.07, right, Settings().Quantity_Format},
            {QStringLiteral("JIN_E"), QStringLiteral("金额"), 0.07, right, Settings().Money_Format},
            {QStringLiteral("RI_QI"), QStringLiteral("日期"), 0.12, {}, {}}};
}

// The first panel gets the number of records, the second the current line of List_Query field by
// field. Price, quantity and amount use the same formats as the grid, so both show a value alike.
void Tform_supplier_records::Status_Panels(QString& first, QString& second)
{
    auto text = [this](const char* f) { return List_Query->FieldByName(QString::fromLatin1(f))->AsString(); };
    auto money = [this](const char* f, const QString& mask) {
        return Format_Money(mask, List_Query->FieldByName(QString::fromLatin1(f))->AsCurrency());
    };
    first = QStringLiteral("共 ") + QString::number(List_Query->RecordCount()) + QStringLiteral(" 项");
    second = QStringLiteral("序号：") + text("ID") + QStringLiteral("  条码：") + text("TIAO_MA") + QStringLiteral("  品名：")
           + text("PIN_MING") + QStringLiteral("  单位：") + text("DAN_WEI") + QStringLiteral("  规格：") + text("GUI_GE")
           + QStringLiteral("  类别：") + text("LEI_BIE") + QStringLiteral("  进价：") + money("JIN_JIA", Settings().Money_Format)
           + QStringLiteral("  数量：") + money("SHU_LIANG", Settings().Quantity_Format) + QStringLiteral("  金额：")
           + money("JIN_E", Settings().Money_Format) + QStringLiteral("  日期：") + text("RI_QI");
}

bool Tform_supplier_records::Print_Records()
{
    // The lines and their totals as the search running will have them.
    Finish_Background_Search(List_Query);
    return Print_Command(
        QStringLiteral("supplier_records.lrf"),
        [&] {
            // The texts are put together when Print_Command calls this function. Totals and
            // criteria come from the boxes as they are shown, with the amounts already formatted,
            // which is why the search has to be finished first.
            return List_Print_Texts{
                {QStringLiteral("Memo_TIAO_MA"), QStringLiteral("条码")},
                {QStringLiteral("Memo_PIN_MING"), QStringLiteral("品名")},
                {QStringLiteral("Memo_LEI_BIE"), QStringLiteral("类别")},
                {QStringLiteral("Memo_JIN_JIA"), QStringLiteral("进价")},
                {QStringLiteral("Memo_SHU_LIANG"), QStringLiteral("数量")},
                {QStringLiteral("Memo_JIN_E"), QStringLiteral("金额")},
                {QStringLiteral("Memo_RI_QI"), QStringLiteral("日期")},
                {QStringLiteral("Memo_Title"), QStringLiteral("进货记录表")},
                {QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]")},
                {QStringLiteral("Memo_RI_QI_FAN_WEI"),
                 QStringLiteral("日期范围：") + DateEdit_Min->text() + QStringLiteral(" - ") + DateEdit_Max->text()},
                {QStringLiteral("Memo_Record_Count"), QStringLiteral("共有条数：") + Edit_DETIAL_Records_Count->text()},
                {QStringLiteral("Memo_Avg_Price"), QStringLiteral("平均进价：") + Edit_DETIAL_Avg_Cost_Price->text()},
                {QStringLiteral("Memo_Quantity"), QStringLiteral("总 数 量：") + Edit_DETIAL_Quantity->text()},
                {QStringLiteral("Memo_Total"), QStringLiteral("总 金 额：") + Edit_DETIAL_Total->text()},
                {QStringLiteral("Memo_Barcode"), QStringLiteral("商品：") + ComboBox_Barcode->currentText()},
                {QStringLiteral("Memo_Supplier"), QStringLiteral("供应商：") + ComboBox_Supplier->currentText()},
            };
        },
        Missing_Report_Message(QStringLiteral("supplier_records.lrf")));
}

// F1 starts a search and returns true, so the key goes no further; all other keys are left to
// TListWindow.
bool Tform_supplier_records::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        BitBtn_SearchClick();
        return true;
    }
    return TListWindow::FormKeyDown(event);
}
