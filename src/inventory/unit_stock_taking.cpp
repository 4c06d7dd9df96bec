#include "inventory/unit_stock_taking.h"
#include "widgets/window_reads.h"

#include "inventory/stock_rules.h"
#include "inventory/stock_store.h"
#include "window_base/document_entry.h"
#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"

#include "core/user_texts.h"
#include "core/connection.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"

#include <QCheckBox>
#include <memory>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

Tform_stock_taking* form_stock_taking = nullptr;

CORVANE_MODULE_WINDOW(Tform_stock_taking, form_stock_taking, Stock_Taking_Entries)

namespace {

Stock_Sheet_Texts countTexts()
{
    Stock_Sheet_Texts t;
    t.entryButton = QStringLiteral("开始盘点(&S)");
    t.listButton = QStringLiteral("盘点管理(&L)");
    t.entryCaption = QStringLiteral("开始盘点");
    t.listCaption = QStringLiteral("盘点管理");
    t.orderIdLabel = QStringLiteral("盘点单号：");
    t.dateLabel = QStringLiteral("盘点日期(&D)：");
    t.quantityField = QStringLiteral("PAN_DIAN_SHU_LIANG");
    t.modifyPrompt = QStringLiteral("请输入商品盘点数量：");
    t.accumulatePrompt = QStringLiteral("请输入累加盘点数量：");
    t.zeroWarning = QStringLiteral("提示：当前盘点数量为0，请检查。");
    t.emptyQuestion = QStringLiteral("确认清空 ？");
    t.unsavedQuestion = QStringLiteral("有盘点单未保存，确认要关闭当前窗口吗？");
    t.table = QStringLiteral("PAN_DIAN_BIAO");
    t.generator = QStringLiteral("PAN_DIAN_DAN_HAO");
    t.groupReport = QStringLiteral("stock_taking_group.lrf");
    t.detailReport = QStringLiteral("stock_taking_detial.lrf");
    t.groupTitle = QStringLiteral("盘点信息表");
    t.detailTitle = QStringLiteral("盘点单详情");
    t.groupSelect = QStringLiteral("select DAN_HAO,SUM(KU_CUN_SHU_LIANG) AS KU_CUN_SHU_LIANG,SUM(PAN_DIAN_SHU_LIANG) AS "
                                   "PAN_DIAN_SHU_LIANG,SUM(KU_CUN_CHA_E) AS KU_CUN_CHA_E,CAO_ZUO_YUAN,RI_QI FROM PAN_DIAN_BIAO ");
    t.groupTail = QStringLiteral("GROUP BY DAN_HAO,CAO_ZUO_YUAN,RI_QI order by DAN_HAO");
    t.whereTemplate = QStringLiteral("WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND CANG_KU=:CANG_KU AND "
                                     "CAO_ZUO_YUAN=:CAO_ZUO_YUAN)");
    t.sheetColumns = {QStringLiteral("DAN_HAO"), QStringLiteral("CAO_ZUO_YUAN"), QStringLiteral("RI_QI")};
    t.findMissing = QStringLiteral("找不到此盘点单。");
    return t;
}

// The status line of a count line, on the entry page and in a saved sheet.
QList<Status_Part> countLineParts()
{
    return {{QStringLiteral("  序号："), nullptr, Status_Part::Row},
            {QStringLiteral("    条码："), "TIAO_MA"},
            {QStringLiteral("  品名："), "PIN_MING"},
            {QStringLiteral("  单位："), "DAN_WEI"},
            {QStringLiteral("  规格："), "GUI_GE"},
            {QStringLiteral("  类别："), "LEI_BIE"},
            {QStringLiteral("  盘点数量："), "PAN_DIAN_SHU_LIANG", Status_Part::Quantity},
            {QStringLiteral("  库存数量："), "KU_CUN_SHU_LIANG", Status_Part::Quantity},
            {QStringLiteral("  盘存差额："), "KU_CUN_CHA_E", Status_Part::Quantity}};
}

} // namespace

QString Stock_Taking_Options_File() { return Program_Path(QStringLiteral("Privates\\sort.ini")); }

Tform_stock_taking::Tform_stock_taking(QWidget* parent)
    : TStock_Sheet_Form(QStringLiteral("form_stock_taking"), countTexts(), parent)
{
    Define_Lines("MemDataset_Stocks", "DBGrid_Stocks", "PopupMenu_DBGrid_Stocks",
                 {"PAN_DIAN_SHU_LIANG", "KU_CUN_SHU_LIANG", "KU_CUN_CHA_E", "LING_SHOU_JIA", "JIN_E"},
                 {"HUO_HAO", "PIN_PAI", "YAN_SE", "CHI_MA", "CHAN_DI", "CAI_ZHI", "CANG_KU", "BEI_ZHU"});
    MemDataset_Stocks = Lines;
    Datasource_Stocks = Lines_Source;
    DBGrid_Stocks = Lines_Grid;
    PopupMenu_DBGrid_Stocks = Lines_Menu;

    BitBtn1 = Make<QPushButton>(TabSheet_Add, "BitBtn1", QStringLiteral("盘数清零(&C)"));
    Header_Grid->addWidget(BitBtn1, 1, 2);
    Label4 = Make<QLabel>(TabSheet_Add, "Label4",
                          QStringLiteral("提示：请在关门停止销售时进行盘点; 否则会导致库存不准，如果商品数量太多，可以每次盘点一个类别，分次盘点 。"));
    Label2 = Make<QLabel>(TabSheet_Add, "Label2",
                          QStringLiteral("按*键可修改当前项清点数量，也可选择商品后，在列表中点击鼠标右键，导出表格填写后在导入，保存即可更新实际库存。"));
    Label4->setStyleSheet(QStringLiteral("color: red"));
    Label2->setStyleSheet(QStringLiteral("color: blue"));
    Header_Grid->addWidget(Label4, 2, 0, 1, 6);
    Header_Grid->addWidget(Label2, 3, 0, 1, 6);

    CheckBox_Update_Ku_Cun = Make<QCheckBox>(TabSheet_Add, "CheckBox_Update_Ku_Cun", QStringLiteral("更新库存"));
    CheckBox_Update_Ku_Cun->setChecked(true);
    CheckBox_Lei_Jia = Make<QCheckBox>(TabSheet_Add, "CheckBox_Lei_Jia", QStringLiteral("累加更新"));
    CheckBox_Lei_Jia->setToolTip(
        QStringLiteral("开启此模式后，请先在商品管理中将要盘点的商品库存置0，然后再开始盘点更新．"));
    Install_Enter_Moves(TabSheet_Add, {CheckBox_Update_Ku_Cun, CheckBox_Lei_Jia});
    Edit_PAN_DIAN_SHU_LIANG = Make_Summary_Box(TabSheet_Add, "Edit_PAN_DIAN_SHU_LIANG");
    Edit_PAN_CUN_CHA_E = Make_Summary_Box(TabSheet_Add, "Edit_PAN_CUN_CHA_E");
    Edit_KU_CUN_SHU_LIANG = Make_Summary_Box(TabSheet_Add, "Edit_KU_CUN_SHU_LIANG");
    Totals_Row->addWidget(CheckBox_Update_Ku_Cun);
    Totals_Row->addWidget(CheckBox_Auto_Quantity);
    Totals_Row->addWidget(CheckBox_Lei_Jia);
    Totals_Row->addStretch();
    Totals_Row->addWidget(new QLabel(QStringLiteral("总盘点数量："), TabSheet_Add));
    Totals_Row->addWidget(Edit_PAN_DIAN_SHU_LIANG);
    Totals_Row->addWidget(new QLabel(QStringLiteral("总盘存差额："), TabSheet_Add));
    Totals_Row->addWidget(Edit_PAN_CUN_CHA_E);
    Totals_Row->addWidget(new QLabel(QStringLiteral("总库存数量："), TabSheet_Add));
    Totals_Row->addWidget(Edit_KU_CUN_SHU_LIANG);

    BitBtn_Update_Orders = Make<QPushButton>(TabSheet_List, "BitBtn_Update_Orders", QStringLiteral("更新"));
    BitBtn_Clear = Make<QPushButton>(TabSheet_List, "BitBtn_Clear", QStringLiteral("清零"));
    Detail_Buttons->insertWidget(Detail_Buttons->indexOf(BitBtn_Export_Order_Detial), BitBtn_Update_Orders);
    Detail_Buttons->addWidget(BitBtn_Clear);
    Build_List_Filters({{"ComboBox_CANG_KU1", QStringLiteral("仓库："), QStringLiteral("CANG_KU")}},
                       {{Stock_List_Box::Count, "Edit_GROUP_Records_Count", QStringLiteral("总记录数："), {}, {}},
                        {Stock_List_Box::Sum, "Edit_KU_CUN_SHU_LIANG1", QStringLiteral("总库存数量："), QStringLiteral("KU_CUN_SHU_LIANG"), {}},
                        {Stock_List_Box::Sum, "Edit_PAN_DIAN_SHU_LIANG1", QStringLiteral("总盘点数量："),
                         QStringLiteral("PAN_DIAN_SHU_LIANG"), {}},
                        {Stock_List_Box::Sum, "Edit_PAN_CUN_CHA_E1", QStringLiteral("总盘存差额："), QStringLiteral("KU_CUN_CHA_E"), {}}},
                       {{Stock_List_Box::Count, "Edit_DETIAL_Records_Count", QStringLiteral("总记录数："), {}, {}},
                        {Stock_List_Box::Sum, "Edit_KU_CUN_SHU_LIANG2", QStringLiteral("总库存数量："), QStringLiteral("KU_CUN_SHU_LIANG"), {}},
                        {Stock_List_Box::Sum, "Edit_PAN_DIAN_SHU_LIANG2", QStringLiteral("总盘点数量："),
                         QStringLiteral("PAN_DIAN_SHU_LIANG"), {}},
                        {Stock_List_Box::Sum, "Edit_PAN_CUN_CHA_E2", QStringLiteral("总盘存差额："), QStringLiteral("KU_CUN_CHA_E"), {}}});
    Set_Hints({
        {"BitBtn_Purchase_Order", QStringLiteral("点此按钮录入盘点单。 快捷键：Alt+S。")},
        {"Edit_Enter", QStringLiteral("在此输入商品条码或品名。按空格可选择商品。按空格键或用鼠标双击浏览选择所有商品。快速切入键：Alt+C。")},
        {"Edit_Order_Id", QStringLiteral("此处显示下一盘点单号。")},
        {"DateEdit1", QStringLiteral("此处选择盘点日期。")},
        {"ComboBox_Person", QStringLiteral("此处选择盘点操作员。")},
        {"ComboBox_CANG_KU", QStringLiteral("此处选择盘点操作员。")},
        {"BitBtn_Export_Data", QStringLiteral("点击此按钮导出盘点记录。快捷键：Alt+E。")},
        {"BitBtn_Import_Data", QStringLiteral("点击此按钮导入盘点记录。快捷键：Alt+I。")},
        {"Edit_PAN_DIAN_SHU_LIANG", QStringLiteral("此处显示盘点商品总数量。")},
        {"Edit_PAN_CUN_CHA_E", QStringLiteral("此处显示盘点数量与库存数量之间的差。")},
        {"Edit_KU_CUN_SHU_LIANG", QStringLiteral("此处显示库存商品总数量。")},
        {"BitBtn_Cancel", QStringLiteral("点此按钮取消本次盘点。快捷键：ESC。")},
        {"BitBtn_Save", QStringLiteral("点此按钮保存盘点单。 快捷键：End。")},
        {"BitBtn_Save_Print", QStringLiteral("点此按钮保存盘点单并打印。快捷键：Insert。")},
        {"CheckBox_Update_Ku_Cun", QStringLiteral("选中此复选框同步更新盘点数量到商品管理中去。 快捷键：Alt+C。")},
        {"CheckBox_Lei_Jia", QStringLiteral("选中此复选框同步更新盘点数量到商品管理中去。 快捷键：Alt+C。")},
        {"BitBtn_List", QStringLiteral("点此按钮打开盘点管理。 快捷键：Alt+L。")},
        {"ComboBox_Select_Date", QStringLiteral("在此选择查询的日期范围。")},
        {"DateEdit_Min", QStringLiteral("此处选择查询的开始日期。")},
        {"DateEdit_Max", QStringLiteral("此处显示查询的结束日期。")},
        {"ComboBox_Select_Person", QStringLiteral("此处选择盘点操作员。")},
        {"ComboBox_CANG_KU1", QStringLiteral("此处选择盘点操作员。")},
        {"BitBtn_Search", QStringLiteral("点此按钮查询盘点记录。")},
        {"BitBtn_Delete_Order_Group", QStringLiteral("点此按钮删除盘点汇总记录。")},
        {"BitBtn_Print_Order_Group", QStringLiteral("点此按钮打印盘点汇总报表。")},
        {"BitBtn_Find_Order", QStringLiteral("点此按钮查询指定盘点单号。")},
        {"BitBtn_Export_Order_Group", QStringLiteral("点此按钮导出盘点汇总记录。")},
        {"Edit_GROUP_Records_Count", QStringLiteral("此处显示盘点汇总记录数。")},
        {"Edit_KU_CUN_SHU_LIANG1", QStringLiteral("此处显示总库存数量。")},
        {"Edit_PAN_DIAN_SHU_LIANG1", QStringLiteral("此处显示总盘点数量。")},
        {"Edit_PAN_CUN_CHA_E1", QStringLiteral("此处显示总盘存差额。")},
        {"BitBtn_Print_Order_Detial", QStringLiteral("点击此按钮打印盘点记录。")},
        {"BitBtn_Update_Orders", QStringLiteral("点击此按钮更新商品库存为盘点数字。")},
        {"BitBtn_Export_Order_Detial", QStringLiteral("点击此按钮导出盘点记录。")},
        {"BitBtn_Clear", QStringLiteral("点击此按钮导出盘点记录。")},
        {"Edit_DETIAL_Records_Count", QStringLiteral("此处显示盘点记录数。")},
        {"Edit_KU_CUN_SHU_LIANG2", QStringLiteral("此处显示库存商品总数量。")},
        {"Edit_PAN_DIAN_SHU_LIANG2", QStringLiteral("此处显示盘点商品总数量。")},
        {"Edit_PAN_CUN_CHA_E2", QStringLiteral("此处显示盘存差额数量。")},
    });

    // The options as this machine last left them.
    const TIniFile ini(Stock_Taking_Options_File());
    for (QCheckBox* box : {CheckBox_Auto_Quantity, CheckBox_Update_Ku_Cun, CheckBox_Lei_Jia}) {
        box->setChecked(ini.ReadBool(QStringLiteral("set"), box->objectName(), box->isChecked()));
        connect(box, &QCheckBox::toggled, this, [this, box] { saveOption(box); });
    }

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn_Update_Orders, &QPushButton::clicked, this, [this] { BitBtn_Update_OrdersClick(); });
    connect(BitBtn_Clear, &QPushButton::clicked, this, [this] { BitBtn_ClearClick(); });

    Fill_Pages();
}

Tform_stock_taking::~Tform_stock_taking()
{
    if (form_stock_taking == this) form_stock_taking = nullptr;
}

void Tform_stock_taking::saveOption(QCheckBox* box)
{
    try {
        TIniFile ini(Stock_Taking_Options_File());
        ini.WriteBool(QStringLiteral("set"), box->objectName(), box->isChecked());
    } catch (const File_Write_Error&) {
        Show_Message(QStringLiteral("选项保存失败：无法写入文件 sort.ini。"));
    }
}

void Tform_stock_taking::Show_Sheet() { Open_Entry_Page(); }

void Tform_stock_taking::BitBtn_Purchase_OrderClick()
{
    CheckBox_Update_Ku_Cun->setChecked(true);
    saveOption(CheckBox_Update_Ku_Cun);
    Open_Entry_Page();
}

// --- lines -------------------------------------------------------------------------------

bool Tform_stock_taking::Add_Item_Row(TZQuery* r)
{
    const std::optional<Currency> q = Scan_Quantity(QStringLiteral("数量"), QStringLiteral("请输入盘点数量："));
    if (!q) return false;
    TMemDataset* m = MemDataset_Stocks;
    Edit_Guard guard(m);
    const std::optional<Currency> before = Edit_Item_Line(r->FieldByName(QStringLiteral("ID"))->AsString());
    Copy_Item_Texts(m, r, {"TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE", "CANG_KU", "PIN_PAI", "DAN_WEI", "GUI_GE", "YAN_SE",
                           "CHI_MA", "CHAN_DI", "CAI_ZHI"});
    m->FieldByName(QStringLiteral("LING_SHOU_JIA"))->SetAsFloat(r->FieldByName(QStringLiteral("LING_SHOU_JIA"))->AsCurrency().toDouble());
    m->FieldByName(QStringLiteral("KU_CUN_SHU_LIANG"))
        ->SetAsFloat(r->FieldByName(QStringLiteral("KU_CUN_SHU_LIANG"))->AsCurrency().toDouble());
    m->FieldByName(QStringLiteral("PAN_DIAN_SHU_LIANG"))->SetAsFloat(Count_After_Scan(before, *q).toDouble());
    m->FieldByName(QStringLiteral("BEI_ZHU"))->SetAsString(QString());
    return Post_Item_Line();
}

bool Tform_stock_taking::Read_Import_Inputs(const CsvImport& rows)
{
    // The price of each item the file names, read together.
    m_importPrices.clear();
    const int idField = MemDataset_Stocks->FieldByName(QStringLiteral("ID1"))->Index();
    const int column = int(rows.targets.indexOf(idField));
    if (column < 0) return true;
    QStringList ids;
    for (int r = 1; r < rows.records.size(); ++r) {
        const QString id = rows.records.at(r).values.value(column).trimmed();
        if (!id.isEmpty() && !ids.contains(id)) ids << id;
    }
    if (ids.isEmpty()) return true;
    auto prices = std::make_shared<QHash<QString, Currency>>();
    if (!Read_Waiting(this, [prices, ids](Connection& c) {
            for (const QString& id : ids) prices->insert(id, Item_Retail_Price_By_Id(c, id));
        }))
        return false;
    m_importPrices = std::move(*prices);
    return true;
}

void Tform_stock_taking::Recompute_Line(bool imported)
{
    TMemDataset* m = MemDataset_Stocks;
    if (imported) {
        const QString id = m->FieldByName(QStringLiteral("ID1"))->AsString().trimmed();
        m->FieldByName(QStringLiteral("LING_SHOU_JIA"))->SetAsFloat(id.isEmpty() ? 0.0 : m_importPrices.value(id).toDouble());
    }
    for (const char* f : {"PAN_DIAN_SHU_LIANG", "KU_CUN_SHU_LIANG", "LING_SHOU_JIA"})
        if (m->FieldByName(QString::fromLatin1(f))->IsNull()) m->FieldByName(QString::fromLatin1(f))->SetAsFloat(0);
    const Currency counted = Line_Money(m, "PAN_DIAN_SHU_LIANG");
    m->FieldByName(QStringLiteral("KU_CUN_CHA_E"))->SetAsFloat(Count_Difference(counted, Line_Money(m, "KU_CUN_SHU_LIANG")).toDouble());
    m->FieldByName(QStringLiteral("JIN_E"))->SetAsFloat((Line_Money(m, "LING_SHOU_JIA") * counted).toDouble());
}

void Tform_stock_taking::Update_Totals()
{
    if (!Edit_KU_CUN_SHU_LIANG) return;
    const QList<Currency> sums = Sum_Lines({"KU_CUN_SHU_LIANG", "PAN_DIAN_SHU_LIANG", "KU_CUN_CHA_E"});
    Edit_KU_CUN_SHU_LIANG->setText(Format_Money(Settings().Money_Format, sums.at(0)));
    Edit_PAN_DIAN_SHU_LIANG->setText(Format_Money(Settings().Money_Format, sums.at(1)));
    Edit_PAN_CUN_CHA_E->setText(Format_Money(Settings().Money_Format, sums.at(2)));
}

QString Tform_stock_taking::Line_Status_Text() const
{
    return Row_Status_Text(MemDataset_Stocks, countLineParts());
}

void Tform_stock_taking::Setup_Line_Columns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    Setup_Grid_Columns(DBGrid_Stocks,
                       Line_Item_Columns() + QList<GridColumnSetup>{
                        {QStringLiteral("PAN_DIAN_SHU_LIANG"), QStringLiteral("盘点数量"), 0, right, Settings().Money_Format},
                        {QStringLiteral("KU_CUN_SHU_LIANG"), QStringLiteral("库存数量"), 0, right, Settings().Money_Format},
                        {QStringLiteral("KU_CUN_CHA_E"), QStringLiteral("盘存差额"), 0, right, Settings().Money_Format}},
                       PageControl1->currentWidget() == TabSheet_Add);
    MemDataset_Stocks->FieldByName(QStringLiteral("BEI_ZHU"))->SetDisplayLabel(QStringLiteral("备注"));
}

void Tform_stock_taking::Setup_List_Columns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    Setup_Grid_Columns(DBGrid_Group,
                       {{QStringLiteral("DAN_HAO"), QStringLiteral("单号"), 0.10, Qt::AlignCenter, {}},
                        {QStringLiteral("KU_CUN_SHU_LIANG"), QStringLiteral("库存数量"), 0.18, right, Settings().Quantity_Format},
                        {QStringLiteral("PAN_DIAN_SHU_LIANG"), QStringLiteral("盘点数量"), 0.18, right, Settings().Quantity_Format},
                        {QStringLiteral("KU_CUN_CHA_E"), QStringLiteral("盘存差额"), 0.18, right, Settings().Quantity_Format},
                        {QStringLiteral("CAO_ZUO_YUAN"), QStringLiteral("操作员"), 0.15, {}, {}},
                        {QStringLiteral("RI_QI"), QStringLiteral("盘点日期"), 0.15, {}, {}}});
    Setup_Grid_Columns(DBGrid_Detail,
                       Detail_Item_Columns() + QList<GridColumnSetup>{
                        {QStringLiteral("PAN_DIAN_SHU_LIANG"), QStringLiteral("盘点数量"), 0.08, right, Settings().Quantity_Format},
                        {QStringLiteral("KU_CUN_SHU_LIANG"), QStringLiteral("库存数量"), 0.08, right, Settings().Quantity_Format},
                        {QStringLiteral("KU_CUN_CHA_E"), QStringLiteral("盘存差额"), 0.08, right, Settings().Quantity_Format},
                        {QStringLiteral("BEI_ZHU"), QStringLiteral("备注"), 0, {}, {}}});
}

QString Tform_stock_taking::Group_Status_Text() const
{
    return Row_Status_Text(ZQuery_Group, {{QStringLiteral("单号："), "DAN_HAO"},
                                          {QStringLiteral("  库存数量："), "KU_CUN_SHU_LIANG", Status_Part::Quantity},
                                          {QStringLiteral("  盘点数量："), "PAN_DIAN_SHU_LIANG", Status_Part::Quantity},
                                          {QStringLiteral("  盘存差额："), "KU_CUN_CHA_E", Status_Part::Quantity},
                                          {QStringLiteral("  操作员："), "CAO_ZUO_YUAN"},
                                          {QStringLiteral("  日期："), "RI_QI"}});
}

QString Tform_stock_taking::Detail_Status_Text() const
{
    return Row_Status_Text(ZQuery_Detail, countLineParts() << Status_Part{QStringLiteral("  备注："), "BEI_ZHU"});
}

QList<QPair<QString, QString>> Tform_stock_taking::Print_Texts(bool group) const
{
    if (group)
        return {{"Memo_DAN_HAO", "单号"},
                {"Memo_PAN_DIAN_SHU_LIANG", "盘点数量"},
                {"Memo_KU_CUN_SHU_LIANG", "库存数量"},
                {"Memo_PAN_CUN_CHA_E", "盘存差额"},
                {"Memo_CAO_ZUO_YUAN", "操作员"},
                {"Memo_RI_QI", "日期"},
                {"Memo_Record_Count", "共有条数：" + Box_Text("Edit_GROUP_Records_Count")},
                {"Memo_ZONG_PAN_DIAN_SHU_LIANG", "总盘点数量：" + Box_Text("Edit_PAN_DIAN_SHU_LIANG1")},
                {"Memo_ZONG_KU_CUN_SHU_LIANG", "总库存数量：" + Box_Text("Edit_KU_CUN_SHU_LIANG1")},
                {"Memo_ZONG_PAN_CUN_CHA_E", "总盘存差额：" + Box_Text("Edit_PAN_CUN_CHA_E1")},
                {"Memo_Title", "盘点信息表"}};
    return {{"Memo_TIAO_MA", "条码"},
            {"Memo_PIN_MING", "品名"},
            {"Memo_DAN_WEI", "单位"},
            {"Memo_GUI_GE", "规格"},
            {"Memo_PAN_DIAN_SHU_LIANG", "盘点数量"},
            {"Memo_KU_CUN_SHU_LIANG", "库存数量"},
            {"Memo_PAN_CUN_CHA_E", "盘存差额"},
            {"Memo_Record_Count", "共有条数：" + Box_Text("Edit_DETIAL_Records_Count")},
            {"Memo_ZONG_PAN_DIAN_SHU_LIANG", "总盘点数量：" + Box_Text("Edit_PAN_DIAN_SHU_LIANG2")},
            {"Memo_ZONG_KU_CUN_SHU_LIANG", "总库存数量：" + Box_Text("Edit_KU_CUN_SHU_LIANG2")},
            {"Memo_ZONG_PAN_CUN_CHA_E", "总盘存差额：" + Box_Text("Edit_PAN_CUN_CHA_E2")},
            {"Memo_Title", "盘点详情 单号(" + QString::number(Detail_Sheet()) + ")"}};
}

void Tform_stock_taking::Fill_Picker_Call(Inventory_Picker_Call& call)
{
    call.callerKey = QStringLiteral("memdataset_stocks");
}

// --- save and the saved sheets --------------------------------------------------------------

void Tform_stock_taking::reportUnchanged(int count)
{
    if (count > 0)
        Show_Message(QStringLiteral("有 %1 条商品的库存未更新：商品已不存在或不属于所选仓库。").arg(count));
}

Tform_stock_taking::Count_Document Tform_stock_taking::countDocument() const
{
    TMemDataset* m = MemDataset_Stocks;
    Count_Document d;
    For_Each_Line([&] {
        Count_Line l;
        Read_Line_Item(m, l);
        l.cangKu = m->FieldByName(QStringLiteral("CANG_KU"))->AsString();
        l.stock = Line_Money(m, "KU_CUN_SHU_LIANG");
        l.counted = Line_Money(m, "PAN_DIAN_SHU_LIANG");
        l.difference = Line_Money(m, "KU_CUN_CHA_E");
        l.retail = Line_Money(m, "LING_SHOU_JIA");
        l.amount = Line_Money(m, "JIN_E");
        d.lines << l;
    });
    d.header.date = DateEdit1->date();
    d.header.person = ComboBox_Person->currentText().trimmed();
    d.header.warehouse = Entry_Warehouse_Filter(ComboBox_CANG_KU);
    d.header.updateStock = CheckBox_Update_Ku_Cun->isChecked();
    d.header.accumulate = CheckBox_Lei_Jia->isChecked();
    return d;
}

void Tform_stock_taking::Save_Sheet(bool print)
{
    TMemDataset* m = MemDataset_Stocks;
    // A sheet whose save's outcome was not known is sent again as it was.
    if (!m_sheet.Kept() && (!m->Active() || m->IsEmpty())) return;
    std::optional<Kept_Document<Count_Document, Count_Save_Result>::Sent> sent;
    try {
        const Saving_Shown saving(StatusBar1);
        sent = m_sheet.Send(countDocument(), [](Connection& c, const Count_Document& d, Document_Send& send) {
            return Save_Count_Sheet(c, send, d.header, d.lines);
        });
    } catch (const DbError& e) {
        // Not written, or not known: the lines stay for another try.
        Show_Message(Document_Error_Text(e, QStringLiteral("保存失败，盘点单未保存：")));
        return;
    }
    if (!sent) return;
    const Count_Save_Result& saved = sent->result;
    // Lines changed after the sheet that is saved now stay for the clerk.
    if (!sent->changed) Clear_All_Lines();
    if (sent->values.header.updateStock)
        if (Main_Window_Link* m = Main_Window()) m->Stock_Changed();
    Show_Saved_Sheet(saved.sheetNo, print && !sent->changed);
    if (sent->changed) Show_Message(Kept_Document_Sent_Text);
    reportUnchanged(int(saved.unchanged.size()));
}

void Tform_stock_taking::BitBtn1Click()
{
    TMemDataset* m = MemDataset_Stocks;
    if (!m->Active() || m->IsEmpty()) return;
    if (Ask(QStringLiteral("确认将下列商品的盘点数字全部清零 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No,
            DialogIcon::Question) != DialogAnswer::Yes)
        return;
    For_Each_Line([m] {
        Edit_Guard guard(m);
        m->Edit();
        m->FieldByName(QStringLiteral("PAN_DIAN_SHU_LIANG"))->SetAsFloat(0);
        m->FieldByName(QStringLiteral("KU_CUN_CHA_E"))->SetAsFloat((-Line_Money(m, "KU_CUN_SHU_LIANG")).toDouble());
        m->FieldByName(QStringLiteral("JIN_E"))->SetAsFloat(0);
        if (!m->Post()) m->Cancel();
    });
    Update_Totals();
    Show_Message(QStringLiteral("操作完毕．"));
}

int Tform_stock_taking::askSavedSheet(const QString& question, DialogDefault enter)
{
    // Lines of the sheet still being read are waited for: the sheet is
    // written only when it has lines.
    const int sheet = Current_Sheet();
    if (!sheet || !Finish_Detail() || ZQuery_Detail->IsEmpty()) return 0;
    if (Ask(question, QStringLiteral("确认"), DialogButtons::YesNo, enter) != DialogAnswer::Yes) return 0;
    return sheet;
}

bool Tform_stock_taking::writeSavedSheet(const QString& question, DialogDefault enter, const QString& failure,
                                         const std::function<void(Connection& c, int sheet)>& write)
{
    const int sheet = askSavedSheet(question, enter);
    if (!sheet) return false;
    try {
        const Saving_Shown saving(StatusBar1);
        if (!Run_Write_Waiting([write, sheet](Connection& c) { write(c, sheet); })) return false;
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, failure));
        return false;
    }
    if (Main_Window_Link* m = Main_Window()) m->Stock_Changed();
    return true;
}

void Tform_stock_taking::BitBtn_Update_OrdersClick()
{
    // An "更新" whose outcome was not known is sent again as it was, on its
    // own sheet, without asking again.
    Count_Update update;
    if (!m_update.Kept()) {
        update.sheet = askSavedSheet(QStringLiteral("确认更新盘点数量为商品库存 ？"), DialogDefault::Yes);
        if (!update.sheet) return;
        update.accumulate = CheckBox_Lei_Jia->isChecked();
        update.warehouse = Entry_Warehouse_Filter(ComboBox_CANG_KU);
    }
    const auto write = [](Connection& c, const Count_Update& u, Document_Send& send) {
        return Write_Saved_Count(c, send, u.sheet, u.accumulate, u.warehouse);
    };
    std::optional<Kept_Document<Count_Update, int>::Sent> sent;
    try {
        const Saving_Shown saving(StatusBar1);
        sent = m_update.Kept() ? m_update.Send_Kept(write) : m_update.Send(update, write);
    } catch (const DbError& e) {
        Show_Message(Document_Error_Text(e, QStringLiteral("更新失败，库存未改变：")));
        return;
    }
    if (!sent) return;
    if (Main_Window_Link* m = Main_Window()) m->Stock_Changed();
    reportUnchanged(sent->result);
}

void Tform_stock_taking::BitBtn_ClearClick()
{
    const QString warehouse = Entry_Warehouse_Filter(ComboBox_CANG_KU);
    if (writeSavedSheet(QStringLiteral("确认将下列商品的已有库存全部清零 ？"), DialogDefault::No,
                        QStringLiteral("清零失败，库存未改变："),
                        [warehouse](Connection& c, int sheet) { Clear_Saved_Count_Stock(c, sheet, warehouse); }))
        Show_Message(QStringLiteral("操作完毕．"));
}
