/*
 * Runs the window that moves stock from one warehouse to another, with an entry page for new
 * sheets and a list page for sheets saved in DIAO_BO_BIAO. The constructor gives TStock_Sheet_Form
 * the texts, SQL parts and fields it works with, and the overrides supply what is particular to a
 * transfer. Before_Read checks the pair of warehouses and leaves the target in m_target;
 * Add_Item_Row writes both warehouses into the line itself. Save_Sheet copies the lines into a
 * Transfer_Document, sends it through m_sheet and deletes the moved lines by their index, so
 * document and dataset must keep the same line order.
 */
#include "inventory/unit_stock_trans.h"
#include "widgets/window_fill.h"

#include "inventory/stock_rules.h"
#include "inventory/stock_store.h"
#include "window_base/document_entry.h"
#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"

#include "core/user_texts.h"
#include "core/connection.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/lookups.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

Tform_stock_trans* form_stock_trans = nullptr;

CORVANE_MODULE_WINDOW(Tform_stock_trans, form_stock_trans, Stock_Trans_Entries)

namespace {

// Gathers the captions, questions, table, generator, report files and query parts handed to the
// base constructor. groupSelect ends in a space so that a condition or groupTail can follow it
// directly.
Stock_Sheet_Texts transferTexts()
{
    Stock_Sheet_Texts t;
    t.entryButton = QStringLiteral("库存调拔(&S)");
    t.listButton = QStringLiteral("调拔管理(&L)");
    t.entryCaption = QStringLiteral("库存调拔");
    t.listCaption = QStringLiteral("调拔管理");
    t.orderIdLabel = QStringLiteral("调拔单号：");
    t.dateLabel = QStringLiteral("调拔日期(&D)：");
    t.quantityField = QStringLiteral("SHU_LIANG");
    t.modifyPrompt = QStringLiteral("请输入商品调拔数量：");
    t.accumulatePrompt = QStringLiteral("请输入累加调拔数量：");
    t.zeroWarning = QStringLiteral("提示：当前调拔数量为0，请检查。");
    t.emptyQuestion = QStringLiteral("要清空当前数据吗 ？");
    t.unsavedQuestion = QStringLiteral("有调拔单未保存，确认要关闭当前窗口吗？");
    t.table = QStringLiteral("DIAO_BO_BIAO");
    t.generator = QStringLiteral("DIAO_BO_BIAO_DAN_HAO");
    t.groupReport = QStringLiteral("stock_trans_group.lrf");
    t.detailReport = QStringLiteral("stock_trans_detial.lrf");
    t.groupTitle = QStringLiteral("调拔信息表");
    t.detailTitle = QStringLiteral("调拔单详情");
    // DAN_JIA is the plain average of the line prices here, not weighted by quantity. With 1 piece
    // at 10 and 9 pieces at 20 this column gives 15, while amount divided by quantity, as
    // Update_Totals works it out for the entry page, gives 19.
    t.groupSelect = QStringLiteral("select DAN_HAO,SUM(SHU_LIANG) AS SHU_LIANG,AVG(DAN_JIA) AS DAN_JIA,SUM(JIN_E) AS JIN_E,"
                                   "DIAO_CHU_CANG_KU,DIAO_RU_CANG_KU,CAO_ZUO_YUAN,RI_QI FROM DIAO_BO_BIAO ");
    // The warehouses belong to the lines, so they are part of the grouping: a sheet number whose
    // lines use two different pairs of warehouses comes back as two rows with the same DAN_HAO.
    t.groupTail = QStringLiteral("GROUP BY DAN_HAO,DIAO_CHU_CANG_KU,DIAO_RU_CANG_KU,CAO_ZUO_YUAN,RI_QI order by DAN_HAO");
    // Both date limits are inclusive. The two warehouse columns are the ones the list filters in
    // the constructor name.
    t.whereTemplate = QStringLiteral("WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND DIAO_CHU_CANG_KU=:DIAO_CHU_CANG_KU AND "
                                     "DIAO_RU_CANG_KU=:DIAO_RU_CANG_KU AND CAO_ZUO_YUAN=:CAO_ZUO_YUAN)");
    // These are the same five columns groupTail groups by, and together they tell one row of the
    // list from another. A column added to one place belongs in the other too.
    t.sheetColumns = {QStringLiteral("DAN_HAO"), QStringLiteral("DIAO_CHU_CANG_KU"), QStringLiteral("DIAO_RU_CANG_KU"),
                      QStringLiteral("CAO_ZUO_YUAN"), QStringLiteral("RI_QI")};
    t.findMissing = QStringLiteral("找不到此调拔单。");
    return t;
}

// Extra choice in both warehouse boxes. It is recognised by its text alone, so the filling in
// Refresh_Warehouse_Boxes and the test in warehouseChosen must share this constant.
const QString kAddEntry = QStringLiteral("[ 添加 ]");

} // namespace

Tform_stock_trans::Tform_stock_trans(QWidget* parent)
    : TStock_Sheet_Form(QStringLiteral("form_stock_trans"), transferTexts(), parent)
{
    // The first list holds the fields that Recompute_Line and Update_Totals calculate with, the
    // second those written as text. Fields such as TIAO_MA and PIN_MING, which Add_Item_Row fills
    // as well, are not listed and have to come from the base.
    Define_Lines("MemDataset_Trans", "DBGrid_Trans", "PopupMenu_DBGrid_Trans", {"SHU_LIANG", "DAN_JIA", "JIN_E"},
                 {"HUO_HAO", "PIN_PAI", "YAN_SE", "CHI_MA", "CHAN_DI", "CAI_ZHI", "DIAO_CHU_CANG_KU", "DIAO_RU_CANG_KU", "BEI_ZHU"});
    // These are second names for the base's own objects, not copies: a change through
    // MemDataset_Trans is a change to Lines.
    MemDataset_Trans = Lines;
    Datasource_Trans = Lines_Source;
    DBGrid_Trans = Lines_Grid;
    PopupMenu_DBGrid_Trans = Lines_Menu;

    // The base's warehouse box serves as the source; only the target box and its label are new.
    Label_CANG_KU->setText(QStringLiteral("* 调出仓库(&W)："));
    Label_CANG_KU2 = Make<QLabel>(TabSheet_Add, "Label_CANG_KU2", QStringLiteral("* 调入仓库(&V)："));
    ComboBox_CANG_KU2 = Make<QComboBox>(TabSheet_Add, "ComboBox_CANG_KU2");
    // The target can be typed freely, so its text need not be a listed warehouse; Before_Read is
    // where it is checked against m_warehouseNames.
    ComboBox_CANG_KU2->setEditable(true);
    Show_Warehouse_Names_Whole(ComboBox_CANG_KU2);
    Header_Grid->addWidget(Label_CANG_KU2, 1, 2);
    Header_Grid->addWidget(ComboBox_CANG_KU2, 1, 3);
    Install_Enter_Moves(TabSheet_Add, {ComboBox_CANG_KU2});
    setTabOrder(ComboBox_CANG_KU, ComboBox_CANG_KU2);   // the target beside the source

    Edit_DIAO_BO_SHU_LIANG = Make_Summary_Box(TabSheet_Add, "Edit_DIAO_BO_SHU_LIANG", true);
    Edit_PING_JUN_DAN_JIA = Make_Summary_Box(TabSheet_Add, "Edit_PING_JUN_DAN_JIA");
    Edit_DIAO_BO_JIN_E = Make_Summary_Box(TabSheet_Add, "Edit_DIAO_BO_JIN_E", true);
    Totals_Row->addStretch();
    Totals_Row->addWidget(new QLabel(QStringLiteral("总调拔数量："), TabSheet_Add));
    Totals_Row->addWidget(Edit_DIAO_BO_SHU_LIANG);
    Totals_Row->addWidget(new QLabel(QStringLiteral("平均单价："), TabSheet_Add));
    Totals_Row->addWidget(Edit_PING_JUN_DAN_JIA);
    Totals_Row->addWidget(new QLabel(QStringLiteral("总调拔金额："), TabSheet_Add));
    Totals_Row->addWidget(Edit_DIAO_BO_JIN_E);

    // textActivated comes only from a choice by the user, not from changes made in code, so
    // refilling the boxes in Refresh_Warehouse_Boxes does not call warehouseChosen again.
    for (QComboBox* box : {ComboBox_CANG_KU, ComboBox_CANG_KU2})
        connect(box, &QComboBox::textActivated, this, [this, box] { warehouseChosen(box); });

    // Print_Texts reads these summary boxes by object name, those ending in 1 for the group report
    // and those ending in 2 for the detail report, besides the two record counts. Renaming a box
    // here means renaming it there. The Average boxes take JIN_E and SHU_LIANG, the same two
    // fields Update_Totals divides.
    Build_List_Filters({{"ComboBox_CANG_KU1", QStringLiteral("调出仓库："), QStringLiteral("DIAO_CHU_CANG_KU"), true},
                        {"ComboBox_CANG_KU3", QStringLiteral("调入仓库："), QStringLiteral("DIAO_RU_CANG_KU"), true}},
                       {{Stock_List_Box::Count, "Edit_GROUP_Records_Count", QStringLiteral("总记录数："), {}, {}},
                        {Stock_List_Box::Sum, "Edit_DIAO_BO_SHU_LIANG1", QStringLiteral("总调拔数量："), QStringLiteral("SHU_LIANG"), {}},
                        {Stock_List_Box::Average, "Edit_PING_JUN_DAN_JIA1", QStringLiteral("平均单价："), QStringLiteral("JIN_E"),
                         QStringLiteral("SHU_LIANG")},
                        {Stock_List_Box::Sum, "Edit_DIAO_BO_JIN_E1", QStringLiteral("总调拔金额："), QStringLiteral("JIN_E"), {}}},
                       {{Stock_List_Box::Count, "Edit_DETIAL_Records_Count", QStringLiteral("总记录数："), {}, {}},
                        {Stock_List_Box::Sum, "Edit_DIAO_BO_SHU_LIANG2", QStringLiteral("调拔数量："), QStringLiteral("SHU_LIANG"), {}},
                        {Stock_List_Box::Average, "Edit_PING_JUN_DAN_JIA2", QStringLiteral("平均单价："), QStringLiteral("JIN_E"),
                         QStringLiteral("SHU_LIANG")},
                        {Stock_List_Box::Sum, "Edit_DIAO_BO_JIN_E2", QStringLiteral("调拔金额："), QStringLiteral("JIN_E"), {}}});
    Set_Hints({
        {"BitBtn_Purchase_Order", QStringLiteral("点此按钮录入调拔单。 快捷键：Alt+S。")},
        {"BitBtn_Export_Data", QStringLiteral("点击此按钮导出调拔记录。快捷键：Alt+E。")},
        {"BitBtn_Import_Data", QStringLiteral("点击此按钮导入调拔记录。快捷键：Alt+I。")},
        {"BitBtn_Save", QStringLiteral("点此按钮保存调拔单。 快捷键：End。")},
        {"BitBtn_Save_Print", QStringLiteral("点此按钮保存调拔单并打印。快捷键：Insert。")},
        {"BitBtn_Cancel", QStringLiteral("点此按钮取消本次调拔。快捷键：ESC。")},
        {"BitBtn_List", QStringLiteral("点此按钮打开调拔管理。 快捷键：Alt+L。")},
        {"BitBtn_Search", QStringLiteral("点此按钮查询调拔记录。")},
        {"BitBtn_Find_Order", QStringLiteral("点此按钮查询指定调拔单号。")},
        {"BitBtn_Export_Order_Group", QStringLiteral("点此按钮导出调拔汇总记录。")},
        {"BitBtn_Print_Order_Group", QStringLiteral("点此按钮打印调拔汇总报表。")},
        {"BitBtn_Delete_Order_Group", QStringLiteral("点此按钮删除调拔汇总记录。")},
        {"BitBtn_Export_Order_Detial", QStringLiteral("点击此按钮导出调拔记录。")},
        {"BitBtn_Print_Order_Detial", QStringLiteral("点击此按钮打印调拔记录。")},
    });
    // Has to come after both warehouse boxes and their labels are made, since the fill writes to
    // all of them.
    Refresh_Warehouse_Boxes();
    Fill_Pages();
}

Tform_stock_trans::~Tform_stock_trans()
{
    // The pointer is cleared only when it still names this window, so destroying one window cannot
    // drop the pointer to another.
    if (form_stock_trans == this) form_stock_trans = nullptr;
}

void Tform_stock_trans::Show_Sheet() { Open_Entry_Page(); }

// Reads the names through a connection and then refills both boxes, keeping what the clerk had
// chosen where possible. The first function only returns plain lists; the widgets are touched in
// the second.
void Tform_stock_trans::Refresh_Warehouse_Boxes()
{
    // The boxes' names, and the warehouses as the checks of a line take
    // them (a save checks them again on its own connection).
    struct Names {
        QStringList box, checked;
    };
    Read_Value_And_Fill<Names>(this, [](Connection& c) { return Names{Warehouse_Box_Names(c), Warehouse_Names(c)}; },
                               [this](const Names& read) {
        // Before_Read and the item picker check against this list, which is read separately from
        // the names shown in the boxes.
        m_warehouseNames = read.checked;
        const QStringList& names = read.box;
        // Both texts are taken before clear() removes them. They return under different rules: the
        // source only if it is still among the refilled names, the target exactly as it was typed,
        // listed or not.
        const QString source = ComboBox_CANG_KU->currentText();
        const QString target = ComboBox_CANG_KU2->currentText();
        ComboBox_CANG_KU->clear();
        Fill_Warehouse_Combo(ComboBox_CANG_KU, names, false);
        // A pinned warehouse is only the starting choice here.
        if (!source.isEmpty() && ComboBox_CANG_KU->findText(source) >= 0) ComboBox_CANG_KU->setCurrentText(source);
        // Whatever state Fill_Warehouse_Combo leaves the box in, a transfer needs both ends
        // chosen, so both boxes are shown and enabled after each fill.
        ComboBox_CANG_KU->setVisible(true);
        ComboBox_CANG_KU->setEnabled(true);
        Label_CANG_KU->setVisible(true);
        // Added only if the fill has not already put it there, and before the loop below, so that
        // the copy gives it to the target box too.
        if (ComboBox_CANG_KU->findText(kAddEntry) < 0) ComboBox_CANG_KU->addItem(kAddEntry);
        ComboBox_CANG_KU2->clear();
        for (int i = 0; i < ComboBox_CANG_KU->count(); ++i) ComboBox_CANG_KU2->addItem(ComboBox_CANG_KU->itemText(i));
        // An empty combo box selects the first item added to it. Putting the old text back undoes
        // that, so a target that was empty stays empty instead of turning into the first
        // warehouse.
        ComboBox_CANG_KU2->setEditText(target);
        ComboBox_CANG_KU2->setVisible(true);
        ComboBox_CANG_KU2->setEnabled(true);
        Label_CANG_KU2->setVisible(true);
    });
    Refresh_List_Warehouse_Boxes();
}

// Handles the "[ 添加 ]" entry of either box by opening the warehouse form and refilling the boxes;
// an ordinary choice returns at once.
void Tform_stock_trans::warehouseChosen(QComboBox* box)
{
    if (!box->currentText().contains(kAddEntry)) return;
    // The entry must not stay behind as if it were a warehouse: the refill below puts the target's
    // text back unchanged, so an uncleared entry would return as the target.
    if (box->isEditable()) box->setEditText(QString());
    else box->setCurrentIndex(-1);
    // Without a main window no form opens, but the boxes are still refilled.
    if (Main_Window_Link* m = Main_Window()) m->Open_Warehouse_Form();
    Refresh_Warehouse_Boxes();
}

// Returns true when the chosen pair of warehouses is accepted. Otherwise it shows the reason,
// empties the scan box if clearEntry asks for it, and returns false. m_target is handed over by
// address to receive the target that Add_Item_Row later writes into the line.
bool Tform_stock_trans::Before_Read(bool clearEntry)
{
    const auto refusal = Transfer_Warehouse_Refusal(ComboBox_CANG_KU->currentText(), ComboBox_CANG_KU2->currentText(),
                                                    m_warehouseNames, &m_target);
    if (!refusal) return true;
    if (clearEntry) Edit_Enter->clear();
    // The focus moves after the message, to the box the refusal names; anything other than Source
    // means the target box.
    Show_Message(refusal->message);
    (refusal->focus == Transfer_Refusal::Source ? ComboBox_CANG_KU : ComboBox_CANG_KU2)->setFocus();
    return false;
}

void Tform_stock_trans::Fill_Picker_Call(Inventory_Picker_Call& call)
{
    call.callerKey = QStringLiteral("memdataset_trans");
    // The picker gets the boxes themselves, not their texts, so it works on the same source and
    // target as this page.
    call.source = ComboBox_CANG_KU;
    call.target = ComboBox_CANG_KU2;
    call.warehouseNames = m_warehouseNames;
    // isHidden() looks at the box's own setting. isVisible() would also be false whenever the page
    // around the box is not showing, for instance while the list page is in front.
    call.warehouseVisible = !ComboBox_CANG_KU->isHidden();
    call.warehouseEnabled = ComboBox_CANG_KU->isEnabled();
}

// Turns a found stock row into a line of the sheet. The row must carry ID, CANG_KU, JIN_JIA and
// KU_CUN_SHU_LIANG besides the item texts. Returns false when no quantity is given, otherwise the
// result of posting the line.
bool Tform_stock_trans::Add_Item_Row(TZQuery* r)
{
    const QString prompt = QStringLiteral("请输入调拔数量：(当前库存: ")
                         + Format_Money(Settings().Money_Format, r->FieldByName(QStringLiteral("KU_CUN_SHU_LIANG"))->AsCurrency())
                         + QStringLiteral(" )");
    // Asked before the dataset is touched, so giving up here leaves the sheet as it was.
    const std::optional<Currency> q = Scan_Quantity(QStringLiteral("输入"), prompt);
    if (!q) return false;
    TMemDataset* m = MemDataset_Trans;
    Edit_Guard guard(m);
    // The earlier count has to be fetched before SHU_LIANG is overwritten below; Count_After_Scan
    // works out the new count from it and the quantity just given.
    const std::optional<Currency> before = Edit_Item_Line(r->FieldByName(QStringLiteral("ID"))->AsString());
    Copy_Item_Texts(m, r, {"TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE", "PIN_PAI", "DAN_WEI", "GUI_GE", "YAN_SE", "CHI_MA",
                           "CHAN_DI", "CAI_ZHI"});
    // The source is the warehouse of the stock row, not the text of the source box, so the line
    // names the place where its stock was found.
    m->FieldByName(QStringLiteral("DIAO_CHU_CANG_KU"))->SetAsString(r->FieldByName(QStringLiteral("CANG_KU"))->AsString());
    // Prefers the target left by the warehouse check, and falls back to the trimmed text of the
    // box when there is none.
    m->FieldByName(QStringLiteral("DIAO_RU_CANG_KU"))
        ->SetAsString(m_target.isEmpty() ? ComboBox_CANG_KU2->currentText().trimmed() : m_target);
    // The line is valued at the stock row's JIN_JIA. JIN_E is not set here, because Recompute_Line
    // derives it from price and quantity.
    m->FieldByName(QStringLiteral("DAN_JIA"))->SetAsFloat(r->FieldByName(QStringLiteral("JIN_JIA"))->AsCurrency().toDouble());
    m->FieldByName(QStringLiteral("SHU_LIANG"))->SetAsFloat(Count_After_Scan(before, *q).toDouble());
    m->FieldByName(QStringLiteral("BEI_ZHU"))->SetAsString(QString());
    return Post_Item_Line();
}

// Sets the line's amount to quantity times price, so 3 pieces at 12.50 give 37.50. The argument is
// ignored: an imported line is treated like an entered one, and an amount it brought along is
// replaced.
void Tform_stock_trans::Recompute_Line(bool)
{
    TMemDataset* m = MemDataset_Trans;
    // An empty quantity or price is stored as 0, which makes the amount 0 rather than leaving it
    // empty.
    for (const char* f : {"SHU_LIANG", "DAN_JIA"})
        if (m->FieldByName(QString::fromLatin1(f))->IsNull()) m->FieldByName(QString::fromLatin1(f))->SetAsFloat(0);
    m->FieldByName(QStringLiteral("JIN_E"))->SetAsFloat((Line_Money(m, "SHU_LIANG") * Line_Money(m, "DAN_JIA")).toDouble());
}

void Tform_stock_trans::Update_Totals()
{
    // The totals may be asked for while the constructor is still building the page. This box is
    // the last of the three to be made, so once it exists the other two do as well.
    if (!Edit_DIAO_BO_JIN_E) return;
    // The sums come back in the order the fields are named: quantity first, then amount.
    const QList<Currency> sums = Sum_Lines({"SHU_LIANG", "JIN_E"});
    const Currency quantity = sums.at(0), amount = sums.at(1);
    Edit_DIAO_BO_SHU_LIANG->setText(Format_Money(Settings().Money_Format, quantity));
    Edit_DIAO_BO_JIN_E->setText(Format_Money(Settings().Money_Format, amount));
    // The average is weighted by quantity: 2 pieces at 10 and 3 at 20 make 80 / 5 = 16. A total
    // quantity of zero shows a zero average instead of dividing by it.
    Edit_PING_JUN_DAN_JIA->setText(Format_Money(Settings().Money_Format, quantity.isZero() ? Currency() : amount / quantity));
}

QString Tform_stock_trans::Line_Status_Text() const
{
    // The row number has no field behind it, hence the nullptr beside Status_Part::Row.
    return Row_Status_Text(MemDataset_Trans, {{QStringLiteral("  序号："), nullptr, Status_Part::Row},
                                              {QStringLiteral("    条码："), "TIAO_MA"},
                                              {QStringLiteral("  品名："), "PIN_MING"},
                                              {QStringLiteral("  数量："), "SHU_LIANG", Status_Part::Quantity},
                                              {QStringLiteral("  单价："), "DAN_JIA", Status_Part::Quantity},
                                              {QStringLiteral("  金额："), "JIN_E", Status_Part::Quantity},
                                              {QStringLiteral("  调出仓库："), "DIAO_CHU_CANG_KU"},
                                              {QStringLiteral("  调入仓库："), "DIAO_RU_CANG_KU"}});
}

void Tform_stock_trans::Setup_Line_Columns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    Setup_Grid_Columns(DBGrid_Trans,
                       Line_Item_Columns() + QList<GridColumnSetup>{
                        {QStringLiteral("SHU_LIANG"), QStringLiteral("数量"), 0, right, Settings().Money_Format},
                        {QStringLiteral("DAN_JIA"), QStringLiteral("单价"), 0, right, Settings().Money_Format},
                        {QStringLiteral("JIN_E"), QStringLiteral("金额"), 0, right, Settings().Money_Format},
                        {QStringLiteral("DIAO_CHU_CANG_KU"), QStringLiteral("调出仓库"), 0, {}, {}},
                        {QStringLiteral("DIAO_RU_CANG_KU"), QStringLiteral("调入仓库"), 0, {}, {}}},
                       PageControl1->currentWidget() == TabSheet_Add);
    // BEI_ZHU is not among the columns added above, so its label is set on the field itself.
    MemDataset_Trans->FieldByName(QStringLiteral("BEI_ZHU"))->SetDisplayLabel(QStringLiteral("备注"));
}

void Tform_stock_trans::Setup_List_Columns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Each name must be a column that groupSelect returns, so the two lists change together.
    Setup_Grid_Columns(DBGrid_Group,
                       {{QStringLiteral("DAN_HAO"), QStringLiteral("单号"), 0.10, Qt::AlignCenter, {}},
                        {QStringLiteral("SHU_LIANG"), QStringLiteral("总数量"), 0.10, right, Settings().Quantity_Format},
                        {QStringLiteral("DAN_JIA"), QStringLiteral("平均单价"), 0.10, right, Settings().Quantity_Format},
                        {QStringLiteral("JIN_E"), QStringLiteral("总金额"), 0.10, right, Settings().Quantity_Format},
                        {QStringLiteral("DIAO_CHU_CANG_KU"), QStringLiteral("调出仓库"), 0.12, {}, {}},
                        {QStringLiteral("DIAO_RU_CANG_KU"), QStringLiteral("调入仓库"), 0.12, {}, {}},
                        {QStringLiteral("CAO_ZUO_YUAN"), QStringLiteral("操作员"), 0.12, {}, {}},
                        {QStringLiteral("RI_QI"), QStringLiteral("盘点日期"), 0.15, {}, {}}});
    Setup_Grid_Columns(DBGrid_Detail,
                       Detail_Item_Columns() + QList<GridColumnSetup>{
                        {QStringLiteral("SHU_LIANG"), QStringLiteral("数量"), 0.10, right, Settings().Quantity_Format},
                        {QStringLiteral("DAN_JIA"), QStringLiteral("单价"), 0.10, right, Settings().Money_Format},
                        {QStringLiteral("JIN_E"), QStringLiteral("金额"), 0.10, right, Settings().Money_Format}});
    // The fields can be asked for only while the detail query is open, and FindField is tested
    // because its result may lack this column.
    if (ZQuery_Detail->Active())
        if (TField* f = ZQuery_Detail->FindField(QStringLiteral("BEI_ZHU"))) f->SetDisplayLabel(QStringLiteral("备注"));
}

QString Tform_stock_trans::Group_Status_Text() const
{
    return Row_Status_Text(ZQuery_Group, {{QStringLiteral("单号："), "DAN_HAO"},
                                          {QStringLiteral("  调拔数量："), "SHU_LIANG", Status_Part::Quantity},
                                          {QStringLiteral("  平均单价："), "DAN_JIA", Status_Part::Quantity},
                                          {QStringLiteral("  调拔金额："), "JIN_E", Status_Part::Quantity},
                                          {QStringLiteral("  调出仓库："), "DIAO_CHU_CANG_KU"},
                                          {QStringLiteral("  调入仓库："), "DIAO_RU_CANG_KU"},
                                          {QStringLiteral("  操作员："), "CAO_ZUO_YUAN"},
                                          {QStringLiteral("  日期："), "RI_QI"}});
}

// Pairs each text object of the report with what it prints. The object names do not always tell
// the content: Memo_KU_CUN_SHU_LIANG carries the average price and Memo_PAN_CUN_CHA_E the amount.
// The totals are copied from the summary boxes as displayed, so those must be up to date before
// printing.
QList<QPair<QString, QString>> Tform_stock_trans::Print_Texts(bool group) const
{
    if (group)
        return {{"Memo_DAN_HAO", "单号"},
                {"Memo_PAN_DIAN_SHU_LIANG", "总数量"},
                {"Memo_KU_CUN_SHU_LIANG", "平均单价"},
                {"Memo_PAN_CUN_CHA_E", "总金额"},
                {"Memo_DIAO_CHU", "调出仓库"},
                {"Memo_DIAO_RU", "调入仓库"},
                {"Memo_CAO_ZUO_YUAN", "操作员"},
                {"Memo_RI_QI", "日期"},
                {"Memo_Record_Count", "共有条数：" + Box_Text("Edit_GROUP_Records_Count")},
                {"Memo_ZONG_PAN_DIAN_SHU_LIANG", "总调拔数量：" + Box_Text("Edit_DIAO_BO_SHU_LIANG1")},
                {"Memo_ZONG_KU_CUN_SHU_LIANG", "平均单价：" + Box_Text("Edit_PING_JUN_DAN_JIA1")},
                {"Memo_ZONG_PAN_CUN_CHA_E", "总调拔金额：" + Box_Text("Edit_DIAO_BO_JIN_E1")},
                {"Memo_Title", "调拔信息表"}};
    // The detail report has no warehouse, clerk or date texts; the sheet is identified by its
    // number in the title.
    return {{"Memo_TIAO_MA", "条码"},
            {"Memo_PIN_MING", "品名"},
            {"Memo_DAN_WEI", "单位"},
            {"Memo_GUI_GE", "规格"},
            {"Memo_PAN_DIAN_SHU_LIANG", "数量"},
            {"Memo_KU_CUN_SHU_LIANG", "单价"},
            {"Memo_PAN_CUN_CHA_E", "金额"},
            {"Memo_Record_Count", "共有条数：" + Box_Text("Edit_DETIAL_Records_Count")},
            {"Memo_ZONG_PAN_DIAN_SHU_LIANG", "总调拔数量：" + Box_Text("Edit_DIAO_BO_SHU_LIANG2")},
            {"Memo_ZONG_KU_CUN_SHU_LIANG", "平均单价：" + Box_Text("Edit_PING_JUN_DAN_JIA2")},
            {"Memo_ZONG_PAN_CUN_CHA_E", "总调拔金额：" + Box_Text("Edit_DIAO_BO_JIN_E2")},
            {"Memo_Title", "调拔详情 单号(" + QString::number(Detail_Sheet()) + ")"}};
}

// Copies the page into plain values, so that the save does not depend on the dataset or the
// widgets while it runs.
Tform_stock_trans::Transfer_Document Tform_stock_trans::transferDocument() const
{
    TMemDataset* m = MemDataset_Trans;
    Transfer_Document d;
    // The function given here reads whichever row is current at each step. The position of a line
    // in d.lines is the index by which Save_Sheet later finds its row again.
    For_Each_Line([&] {
        auto s = [m](const char* f) { return m->FieldByName(QString::fromLatin1(f))->AsString(); };
        Transfer_Line l;
        Read_Line_Item(m, l);
        l.from = s("DIAO_CHU_CANG_KU");
        l.to = s("DIAO_RU_CANG_KU");
        l.quantity = Line_Money(m, "SHU_LIANG");
        l.price = Line_Money(m, "DAN_JIA");
        d.lines << l;
    });
    d.header.date = DateEdit1->date();
    d.header.person = ComboBox_Person->currentText().trimmed();
    return d;
}

// Saves the sheet and takes the moved lines off the page. An error, or lines changed since the
// sheet was sent, leaves all lines in place; if some lines are refused, just those remain and
// nothing is printed.
void Tform_stock_trans::Save_Sheet(bool print)
{
    TMemDataset* m = MemDataset_Trans;
    // A sheet whose save's outcome was not known is sent again as it was.
    if (!m_sheet.Kept() && (!m->Active() || m->IsEmpty())) return;
    std::optional<Kept_Document<Transfer_Document, Transfer_Save_Result>::Sent> sent;
    try {
        // Lives only inside the try block, so the saving notice has ended before the handler shows
        // an error message.
        const Saving_Shown saving(StatusBar1);
        // The writing function uses the document it is given and not the window, because a kept
        // sheet that is sent again may differ from what the page holds now.
        sent = m_sheet.Send(transferDocument(), [](Connection& c, const Transfer_Document& d, Document_Send& send) {
            return Save_Transfer(c, send, d.header, d.lines);
        });
    } catch (const DbError& e) {
        // Not written, or not known: the lines stay for another try.
        Show_Message(Document_Error_Text(e, QStringLiteral("保存失败，调拔单未保存：")));
        return;
    }
    if (!sent) return;
    const Transfer_Save_Result& saved = sent->result;
    // Comes before the early returns below, so the main window hears of moved stock even when the
    // page's lines have changed or some were refused.
    if (!saved.moved.isEmpty())
        if (Main_Window_Link* main = Main_Window()) main->Stock_Changed();
    // The indexes in the result count the lines that were sent, so they are looked up here and not
    // in the dataset.
    const QList<Transfer_Line>& lines = sent->values.lines;
    // With changed lines the saved indexes no longer fit the rows on the page, so nothing is
    // deleted by them, and the sheet is shown without printing.
    if (sent->changed) {
        // The lines changed after the sheet that is saved now stay for the clerk.
        if (saved.sheetNo) Show_Saved_Sheet(saved.sheetNo, false);
        Show_Message(Kept_Document_Sent_Text);
        return;
    }
    // Only the moved lines leave the sheet.
    QList<int> moved = saved.moved;
    std::sort(moved.begin(), moved.end(), std::greater<int>());
    // Keeps the grid from following each jump and deletion.
    m->DisableControls();
    for (int i : moved) {
        // Line indexes start at 0, record numbers at 1.
        m->SetRecNo(i + 1);
        m->Delete();
    }
    m->EnableControls();
    Update_Totals();
    // Each refusal pairs a line index with its reason. If 2 of 5 lines are refused, the 3 moved
    // ones are already gone from the page and the message lists the other 2 by TIAO_MA.
    if (!saved.refused.isEmpty()) {
        QStringList why;
        for (const auto& r : saved.refused)
            why << QStringLiteral("%1  %2").arg(lines.at(r.first).tiaoMa, r.second);
        Show_Next_Sheet_Number();
        Show_Message(QStringLiteral("有 %1 行商品未能调拔，仍保留在列表中：\n").arg(saved.refused.size()) + why.join(u'\n'));
        return;
    }
    // Reached only when no line was refused, so this is the one path that passes the print request
    // on.
    Show_Saved_Sheet(saved.sheetNo, print);
}
