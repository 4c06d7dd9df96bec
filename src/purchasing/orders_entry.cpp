// The purchase order window: frame, entry page, lines and keys.
#include "purchasing/unit_orders.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include "item_entry/entry_hit_list.h"
#include "purchasing/order_store.h"
#include "window_base/document_entry.h"
#include "item_entry/hit_list_choice.h"
#include "sale_model/sale_rules.h"
#include "item_entry/unit_edit_sales_item.h"
#include "window_base/main_window_link.h"
#include "window_base/picker_targets.h"
#include "widgets/text_limits.h"
#include "widgets/widget_factory.h"

#include "devices/customer_display.h"
#include "core/user_texts.h"
#include "core/connection.h"
#include "widgets/date_presets.h"
#include "core/db_helpers.h"
#include "core/lookup_statements.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/date_box.h"

#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

Tform_orders* form_orders = nullptr;

CORVANE_MODULE_WINDOW(Tform_orders, form_orders, Orders_Entries)

namespace {

// These become 255-character text columns of the lines dataset, placed between ID and the prices.
const char* const kLineFields[] = {"TIAO_MA", "PIN_MING", "DAN_WEI", "GUI_GE", "LEI_BIE"};


QLabel* caption(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

// Keeps an empty field apart from a zero. The save leaves an item's stored price alone when the
// line's price is unset, but would overwrite it with a real 0.
std::optional<Currency> optionalMoney(TField* f)
{
    if (f->IsNull()) return std::nullopt;
    return Currency::fromDouble(f->AsFloat());
}

} // namespace

// The build order matters: the frame supplies the page control and status bar that the pages are
// put into, and buildHints comes after both pages because it takes pointers to their widgets. The
// date and the customer display are set once everything stands.
Tform_orders::Tform_orders(QWidget* parent) : TModuleForm(QStringLiteral("form_orders"), parent)
{
    ZQuery1 = Make<TZQuery>(this, "ZQuery1");

    BitBtn_Purchase_Order = Make<QPushButton>(this, "BitBtn_Purchase_Order", QStringLiteral("录进货单(&P)"));
    BitBtn_Return_Order = Make<QPushButton>(this, "BitBtn_Return_Order", QStringLiteral("录退货单(&R)"));
    BitBtn_List = Make<QPushButton>(this, "BitBtn_List", QStringLiteral("进货管理(&L)"));
    BitBtn_Close = Make<QPushButton>(this, "BitBtn_Close", QStringLiteral("关闭(Esc)"));
    const Document_Frame frame = Build_Document_Frame(this, {BitBtn_Purchase_Order, BitBtn_Return_Order, BitBtn_List}, BitBtn_Close);
    PageControl1 = frame.pages;
    StatusBar1 = frame.status;

    buildEntryPage();
    buildListPage();
    buildHints();

    connect(BitBtn_Purchase_Order, &QPushButton::clicked, this, [this] { BitBtn_Purchase_OrderClick(); });
    connect(BitBtn_Return_Order, &QPushButton::clicked, this, [this] { BitBtn_Return_OrderClick(); });
    connect(BitBtn_List, &QPushButton::clicked, this, [this] { BitBtn_ListClick(); });
    connect(BitBtn_Close, &QPushButton::clicked, this, [this] { Close_Form(); });

    DateEdit1->setDate(QDate::currentDate());
    pole(Format_Money(Settings().Money_Format, Currency()), 2);
}

Tform_orders::~Tform_orders()
{
    // The global is cleared only when it still points at this window, so destroying another
    // instance does not lose the current one.
    if (form_orders == this) form_orders = nullptr;
}

qint64 Tform_orders::tick() const
{
    // Tick_Count, when set, replaces the system clock, so key timing can be driven from outside.
    // Both key stamps in eventFilter come from here, which keeps their difference meaningful.
    return Tick_Count ? Tick_Count() : QDateTime::currentMSecsSinceEpoch();
}

void Tform_orders::pole(const QString& text, int lampMode)
{
    Customer_Display_Show(Settings().Display_Port, text, lampMode, Settings().Display_Baud);
}

QList<GridColumnSetup> Tform_orders::itemColumns()
{
    return QList<GridColumnSetup>{{QStringLiteral("ID"), QStringLiteral("序号"), 0, Qt::AlignCenter, {}}}
         + Item_Text_Columns();
}

void Tform_orders::buildEntryPage()
{
    // Made without a parent, because addTab takes the page over and the tab widget then owns it.
    TabSheet_Add = Make<QWidget>(nullptr, "TabSheet_Add");
    PageControl1->addTab(TabSheet_Add, QStringLiteral("录入"));
    auto* v = new QVBoxLayout(TabSheet_Add);
    auto* header = new QGridLayout;
    ComboBox_Mode = Make<QComboBox>(TabSheet_Add, "ComboBox_Mode");
    // The positions are the values of Order_Mode, 0 for a purchase and 1 for a return. Mode()
    // reads the index, and so does the item picker's callback, so the entries must not be
    // reordered.
    ComboBox_Mode->addItems({QStringLiteral("进货单"), QStringLiteral("退货单")});
    Edit_Order_Id = Make_Summary_Box(TabSheet_Add, "Edit_Order_Id");
    Edit_Order_Id->clear();
    ComboBox_Supplier = Make<QComboBox>(TabSheet_Add, "ComboBox_Supplier");
    ComboBox_Supplier->setEditable(true);
    DateEdit1 = Make<Date_Box>(TabSheet_Add, "DateEdit1");
    // A blank date is asked for by the save, in its turn (Order_Save_Refusal).
    Set_Blank_Date_Stands(DateEdit1);
    ComboBox_Person = Make<QComboBox>(TabSheet_Add, "ComboBox_Person");
    ComboBox_Person->setEditable(true);
    Label_CANG_KU = Make<QLabel>(TabSheet_Add, "Label_CANG_KU", QStringLiteral("仓库(&W)："));
    Combobox_CANG_KU = Make<QComboBox>(TabSheet_Add, "Combobox_CANG_KU");
    // The warehouse box starts hidden, and orderHeader reads a hidden box as "every warehouse".
    // showEntryPage starts the work that may show it, and the label follows the box.
    Label_CANG_KU->hide();
    Combobox_CANG_KU->hide();
    header->addWidget(caption(TabSheet_Add, QStringLiteral("单据类型(&T)：")), 0, 0);
    header->addWidget(ComboBox_Mode, 0, 1);
    header->addWidget(caption(TabSheet_Add, QStringLiteral("单号：")), 0, 2);
    header->addWidget(Edit_Order_Id, 0, 3);
    header->addWidget(caption(TabSheet_Add, QStringLiteral("供应商(&S)：")), 0, 4);
    header->addWidget(ComboBox_Supplier, 0, 5);
    header->addWidget(caption(TabSheet_Add, QStringLiteral("日期(&D)：")), 1, 0);
    header->addWidget(DateEdit1, 1, 1);
    header->addWidget(caption(TabSheet_Add, QStringLiteral("经手人(A)：")), 1, 2);
    header->addWidget(ComboBox_Person, 1, 3);
    header->addWidget(Label_CANG_KU, 1, 4);
    header->addWidget(Combobox_CANG_KU, 1, 5);
    // The supplier's whole name shows: its column takes the room the order number does not need.
    ComboBox_Supplier->setMinimumWidth(Edit_Order_Id->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24);
    header->setColumnStretch(3, 1);
    header->setColumnStretch(5, 2);
    v->addLayout(header);
    Bind_Text_Columns(QStringLiteral("JIN_HUO_BIAO"), {{ComboBox_Supplier, "GONG_YING_SHANG", QStringLiteral("供应商")},
                                                       {ComboBox_Person, "JING_SHOU_REN", QStringLiteral("经手人")}});

    auto* scan = new QHBoxLayout;
    scan->addWidget(caption(TabSheet_Add, QStringLiteral("输入条码或品名(F1)：")));
    Edit_Enter = Make<QLineEdit>(TabSheet_Add, "Edit_Enter", Value_Kind::Code);
    QFont f = Edit_Enter->font();
    f.setPointSize(12);
    Edit_Enter->setFont(f);
    BitBtn_Read_Barcode = Make<QPushButton>(TabSheet_Add, "BitBtn_Read_Barcode", QStringLiteral("读取条码(Enter)"));
    BitBtn_Read_Order_Id = Make<QPushButton>(TabSheet_Add, "BitBtn_Read_Order_Id", QStringLiteral("读取单号(F2)"));
    // This button is hidden and not put into the layout; F2 in the entry box calls the same
    // handler.
    BitBtn_Read_Order_Id->hide();
    BitBtn_Select_Items = Make<QPushButton>(TabSheet_Add, "BitBtn_Select_Items", QStringLiteral("选择商品(&X) >>"));
    BitBtn_Import_Orders = Make<QPushButton>(TabSheet_Add, "BitBtn_Import_Orders", QStringLiteral("批量导入(&I)"));
    scan->addWidget(Edit_Enter, 1);
    scan->addWidget(BitBtn_Read_Barcode);
    scan->addWidget(BitBtn_Select_Items);
    scan->addWidget(BitBtn_Import_Orders);
    v->addLayout(scan);

    MemDataset_Orders = Make<TMemDataset>(this, "MemDataset_Orders");
    auto& d = MemDataset_Orders->FieldDefs;
    // ID is the numbered column of the grid. The item's key in SHANG_PIN_BIAO is kept as text in
    // ID1, and that is the column which accumulating and the save go by.
    d.Add(QStringLiteral("ID"), ftString, 20);
    for (const char* n : kLineFields) d.Add(QString::fromLatin1(n), ftString, 255);
    d.Add(QStringLiteral("LING_SHOU_JIA"), ftFloat);
    d.Add(QStringLiteral("HUI_YUAN_JIA"), ftFloat);
    d.Add(QStringLiteral("JIN_JIA"), ftFloat);
    d.Add(QStringLiteral("SHU_LIANG"), ftFloat);
    d.Add(QStringLiteral("JIN_E"), ftFloat);
    for (const char* n : {"ID1", "HUO_HAO", "CANG_KU", "PIN_PAI", "YAN_SE", "CHI_MA", "CHAN_DI", "CAI_ZHI", "BEI_ZHU"})
        d.Add(QString::fromLatin1(n), ftString, 255);
    // The columns must all be defined before the table is created, and the table created before it
    // is opened. A new column belongs above this line.
    MemDataset_Orders->CreateTable();
    MemDataset_Orders->Open();
    Datasource_Orders = new TDataSource(this);
    Datasource_Orders->SetDataSet(MemDataset_Orders);
    DBGrid_Orders = Make<TDBGrid>(TabSheet_Add, "DBGrid_Orders");
    DBGrid_Orders->SetDataSource(Datasource_Orders);
    DBGrid_Orders->SetRowSelect(true);
    Show_Row_Numbers(DBGrid_Orders);
    v->addWidget(DBGrid_Orders, 1);
    // Posting or deleting a line recalculates the totals, so code that edits a line needs no call
    // of its own. The handler walks the whole dataset, so it has to leave the cursor where it
    // found it.
    MemDataset_Orders->AfterPost = [this](TDataSet&) { Update_Totals(); };
    MemDataset_Orders->AfterDelete = [this](TDataSet&) { Update_Totals(); };
    Datasource_Orders->OnDataChange = [this](TDataSource&) {
        if (!Edit_Total) return;   // still being built
        // Without a line there is no current record to describe, so the sums go to zero and the
        // status bar returns to its default texts before any field is read.
        if (MemDataset_Orders->IsEmpty()) {
            Edit_Quantity->setText(Format_Money(Settings().Money_Format, Currency()));
            Edit_Total->setText(Format_Money(Settings().Money_Format, Currency()));
            StatusBar1->Show_Default_Texts();
            return;
        }
        StatusBar1->SetPanelText(0, QStringLiteral("共 %1 项").arg(MemDataset_Orders->RecordCount()));
        StatusBar1->SetPanelText(1, Order_Line_Status_Text(MemDataset_Orders));
    };
    Setup_Grid_Columns(DBGrid_Orders,
                       itemColumns() + QList<GridColumnSetup>{
                        {QStringLiteral("LING_SHOU_JIA"), QStringLiteral("零售价"), 0, Qt::AlignRight | Qt::AlignVCenter, Settings().Money_Format},
                        {QStringLiteral("HUI_YUAN_JIA"), QStringLiteral("会员价"), 0, Qt::AlignRight | Qt::AlignVCenter, Settings().Money_Format},
                        {QStringLiteral("JIN_JIA"), QStringLiteral("进价"), 0, Qt::AlignRight | Qt::AlignVCenter, Settings().Money_Format},
                        {QStringLiteral("SHU_LIANG"), QStringLiteral("进货数量"), 0, Qt::AlignRight | Qt::AlignVCenter, Settings().Quantity_Format},
                        {QStringLiteral("JIN_E"), QStringLiteral("金额"), 0, Qt::AlignRight | Qt::AlignVCenter, Settings().Money_Format}},
                       false);

    PopupMenu_DBGrid_Orders = Make<QMenu>(this, "PopupMenu_DBGrid_Orders");
    // Adds one menu entry, gives it its object name and connects it. The action is returned for
    // those entries that are kept in a member.
    auto entry = [this](const char* name, const QString& text, std::function<void()> f) {
        QAction* a = PopupMenu_DBGrid_Orders->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, f);
        return a;
    };
    MenuItem_Edit_Quantity = entry("MenuItem_Edit_Quantity", QStringLiteral("修改数量 *"), [this] { Edit_Line(Line_Edit::Quantity); });
    MenuItem_Edit_Price = entry("MenuItem_Edit_Price", QStringLiteral("修改进价 ~"), [this] { Edit_Line(Line_Edit::Price); });
    MenuItem_Edit_Amount = entry("MenuItem_Edit_Amount", QStringLiteral("修改金额 $"), [this] { Edit_Line(Line_Edit::Amount); });
    PopupMenu_DBGrid_Orders->addSeparator();
    MenuItem_Edit_Retail_Price = entry("MenuItem_Edit_Retail_Price", QStringLiteral("修改零售价"), [this] {
        Edit_Line_Price_Field(QStringLiteral("LING_SHOU_JIA"), QStringLiteral("修改零售价"), QStringLiteral("请输入商品零售价："));
    });
    MenuItem_Edit_Member_Price = entry("MenuItem_Edit_Member_Price", QStringLiteral("修改会员价"), [this] {
        Edit_Line_Price_Field(QStringLiteral("HUI_YUAN_JIA"), QStringLiteral("修改会员价"), QStringLiteral("请输入商品会员价："));
    });
    PopupMenu_DBGrid_Orders->addSeparator();
    entry("MenuItem_Add", QStringLiteral("数量 +"), [this] { Quantity_Step(1); });
    entry("MenuItem_Sub", QStringLiteral("数量 -"), [this] { Quantity_Step(-1); });
    PopupMenu_DBGrid_Orders->addSeparator();
    MenuItem_Delete = entry("MenuItem_Delete", QStringLiteral("删除选择"), [this] { Delete_Current_Line(); });
    entry("MenuItem_Copy", QStringLiteral("复制条码"), [this] { Copy_Barcode_Column(*MemDataset_Orders); });
    PopupMenu_DBGrid_Orders->addSeparator();
    MenuItem_Clear = entry("MenuItem_Clear", QStringLiteral("清空所有"), [this] { Ask_Clear_All_Lines(); });
    DBGrid_Orders->installEventFilter(this);
    connect(DBGrid_Orders, &QAbstractItemView::doubleClicked, this, [this] { Edit_Line(Line_Edit::Price); });
    DBGrid_Orders->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid_Orders, &QWidget::customContextMenuRequested, this, [this] {
        // The commands act on the current line, so the menu does not open over an empty list.
        if (!MemDataset_Orders->IsEmpty()) PopupMenu_DBGrid_Orders->popup(QCursor::pos());
    });

    auto* totals = new QHBoxLayout;
    CheckBox_Update_Ku_Cun = Make<QCheckBox>(TabSheet_Add, "CheckBox_Update_Ku_Cun", QStringLiteral("更新商品库存(&K)"));
    CheckBox_Update_Ku_Cun->setChecked(true);
    CheckBox_Update_Jin_Jia = Make<QCheckBox>(TabSheet_Add, "CheckBox_Update_Jin_Jia", QStringLiteral("更新商品进价(&J)"));
    CheckBox_Update_Ling_Shou_Jia = Make<QCheckBox>(TabSheet_Add, "CheckBox_Update_Ling_Shou_Jia", QStringLiteral("更新商品零售价(&L)"));
    CheckBox_Update_Hui_Yuan_Jia = Make<QCheckBox>(TabSheet_Add, "CheckBox_Update_Hui_Yuan_Jia", QStringLiteral("更新商品会员价(&H)"));
    Edit_Quantity = Make_Summary_Box(TabSheet_Add, "Edit_Quantity", true);
    Edit_Total = Make_Summary_Box(TabSheet_Add, "Edit_Total", true);
    for (QWidget* w : {static_cast<QWidget*>(CheckBox_Update_Ku_Cun), static_cast<QWidget*>(CheckBox_Update_Jin_Jia),
                       static_cast<QWidget*>(CheckBox_Update_Ling_Shou_Jia), static_cast<QWidget*>(CheckBox_Update_Hui_Yuan_Jia)})
        totals->addWidget(w);
    totals->addStretch();
    totals->addWidget(caption(TabSheet_Add, QStringLiteral("总进货数量：")));
    totals->addWidget(Edit_Quantity);
    totals->addWidget(caption(TabSheet_Add, QStringLiteral("总进货金额：")));
    totals->addWidget(Edit_Total);
    v->addLayout(totals);
    // textChanged fires only when the text really differs, so recalculating to the same total
    // sends nothing to the customer display. A new total takes two calls: an empty text in mode -1
    // first, then the amount in mode 2.
    connect(Edit_Total, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.trimmed().isEmpty()) return;
        pole(QString(), -1);
        pole(t, 2);
    });

    auto* bottom = new QHBoxLayout;
    auto* label22 = Make<QLabel>(TabSheet_Add, "Label22", QStringLiteral("* 在列表中点击鼠标右键弹出菜单或双击可修改数量、进价、零售价等"));
    label22->setStyleSheet(QStringLiteral("color: blue"));
    bottom->addWidget(label22);
    bottom->addStretch();
    // The three button members are filled in by this call. buildHints and FormKeyDown use them, so
    // it must stay in the page's construction.
    Add_Document_Save_Buttons(TabSheet_Add, bottom, BitBtn_Save, BitBtn_Save_Print, BitBtn_Cancel,
                              [this](bool print) { BitBtn_SaveClick(print); }, [this] { BitBtn_CancelClick(); });
    v->addLayout(bottom);

    // The suggestion list is a child of the window, not an item of the page's layout, so showing
    // it does not push the other widgets about.
    ListBox_Barcodes = Make<QListWidget>(this, "ListBox_Barcodes");
    ListBox_Barcodes->hide();
    m_hitList = new Entry_Hit_List(this, Edit_Enter, ListBox_Barcodes, Combobox_CANG_KU,
                                   Entry_Hit_List::Amount::Purchase_Price, true);

    connect(BitBtn_Read_Barcode, &QPushButton::clicked, this, [this] { BitBtn_Read_BarcodeClick(); });
    connect(BitBtn_Read_Order_Id, &QPushButton::clicked, this, [this] { BitBtn_Read_Order_IdClick(); });
    // The picker opens without a search text here. When a typed entry matches several items,
    // BitBtn_Read_BarcodeClick passes that entry along instead.
    connect(BitBtn_Select_Items, &QPushButton::clicked, this, [this] {
        Open_Order_Item_Picker(QString(), Combobox_CANG_KU->currentText());
    });
    connect(BitBtn_Import_Orders, &QPushButton::clicked, this, [this] { BitBtn_Import_OrdersClick(); });
    connect(Edit_Enter, &QLineEdit::textChanged, this, [this] { Edit_EnterChange(); });
    connect(ListBox_Barcodes, &QListWidget::itemClicked, this, [this] { ListBox_BarcodesClick(); });
    connect(ComboBox_Mode, &QComboBox::currentIndexChanged, this, [this] { ComboBox_ModeChange(); });
    const QList<QWidget*> entryBoxes = {Edit_Enter, ComboBox_Supplier, DateEdit1, ComboBox_Person};
    for (QWidget* w : entryBoxes) w->installEventFilter(this);
    Install_Enter_Moves(TabSheet_Add, {ComboBox_Mode, Combobox_CANG_KU});
    Use_Focus_Colors(entryBoxes);
    ComboBox_Supplier->installEventFilter(this);
    // Picking the last entry is a command, not a supplier. Both position and text are checked, so
    // a shorter list or another last entry does nothing. The box is emptied first, otherwise the
    // command's own text would stand there as the supplier's name and could be saved.
    connect(ComboBox_Supplier, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (index < 0 || index != ComboBox_Supplier->count() - 1 || ComboBox_Supplier->itemText(index) != Add_Entry_Text)
            return;
        ComboBox_Supplier->setCurrentIndex(-1);
        ComboBox_Supplier->setEditText(QString());
        if (Main_Window_Link* m = Main_Window()) m->Open_Suppliers_Add();
    });
}

void Tform_orders::buildHints()
{
    Use_Status_Line(StatusBar1);
    // The table takes the widget pointers as they are now, so it must be built after both pages. A
    // widget created later would go in as the pointer it had before.
    const QList<QPair<QWidget*, const char*>> hints = {
        {this, "点击此按钮，录入进货单。"},
        {BitBtn_Purchase_Order, "点击此按钮，录入商品进货单。快捷键：Alt+P。"},
        {BitBtn_Return_Order, "点击此按钮，录入商品退货单。快捷键：Alt+R。"},
        {BitBtn_List, "点击此按钮，显示商品进货单列表。快捷键：Alt+L。"},
        {BitBtn_Close, "点击此按钮，关闭当前窗口。快捷键：Esc。"},
        {ComboBox_Mode, "点击选择定单类型。快速切入键：Alt+T。"},
        {Edit_Order_Id, "此处显示当前的进货/退货单号。"},
        {ComboBox_Supplier, "在此选择进货商品供应商。快速切入键：Alt+S。"},
        {DateEdit1, "在此选择进货日期。快速切入键：Alt+D。"},
        {ComboBox_Person, "在此选择进货商品经手人。快速切入键：Alt+A。"},
        {Edit_Enter, "在此输入商品条码或品名。按空格可选择商品。按空格键或用鼠标双击浏览选择所有商品。快速切入键：Alt+C。"},
        {BitBtn_Read_Barcode, "点击此按钮，读取输入的商品条码，加载商品信息。快捷键：Enter。"},
        {BitBtn_Select_Items, "点击此按钮，浏览选择所有商品。快捷键：空格键。"},
        {BitBtn_Import_Orders, "点击此按钮，批量导入进货单。"},
        {DBGrid_Orders, "此处显示进货/退货商品列表。点击鼠标右键可弹出快捷菜单。"},
        {Edit_Quantity, "此处显示进货/退货商品总数量。"},
        {Edit_Total, "此处显示进货/退货商品总金额。"},
        {BitBtn_Save, "点击此按钮，保存当前进货单。"},
        {BitBtn_Save_Print, "点击此按钮，保存并打印当前进货单。"},
        {BitBtn_Cancel, "点击此按钮，取消保存当前进货单，并返回进货单列表。"},
        // The list page.
        {ComboBox_Select_Date, "在此选择要查询的日期范围。按Tab转到下一个输入框。"},
        {DateEdit_Min, "在此选择要查询的开始日期。按Tab转到下一个输入框,按Shift+Tab转到上一个输入框。"},
        {DateEdit_Max, "在此选择要查询的结束日期。按Tab转到下一个输入框,按Shift+Tab转到上一个输入框。"},
        {ComboBox_Select_Supplier, "在此选择要查询的供应商。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。"},
        {ComboBox_Select_Barcode, "在此选择要查询的商品条码。按Shift+Tab转到上一个输入框。"},
        {BitBtn_Search, "点击此按钮，查询进货/退货单。"},
        {BitBtn_Find_Order, "点击此按钮，以单号查找进货/退货单。"},
        {BitBtn_Delete_Order_Group, "点击此按钮，删除选中的进货单。"},
        {BitBtn_Print_Order_Group, "点击此按钮，打印进货单列表。"},
        {BitBtn_Export_Order_Group, "点击此按钮，导出进货单列表。"},
        {BitBtn_Delete_Order_Detial, "点击此按钮，删除当前选择进货商品记录。"},
        {BitBtn_Print_Order_Detial, "点击此按钮，打印当前商品进货记录。"},
        {BitBtn_Export_Order_Detial, "点击此按钮，导出当前商品进货记录。"},
        {Edit_GROUP_Records_Count, "此处显示进货单总记录数。"},
        {Edit_GROUP_Quantity, "此处显示当前进货商品总数量。"},
        {Edit_GROUP_Total, "此处显示当前进货商品总金额。"},
        {Edit_GROUP_Avg_Cost_Price, "此处显示当前进货商品平均进价。"},
        {Edit_DETIAL_Records_Count, "此处显示当前选择进货单中的进货商品总记录数。"},
        {Edit_DETIAL_Quantity, "此处显示当前选择进货单中的进货商品总数量。"},
        {Edit_DETIAL_Total, "此处显示当前选择进货单中的进货商品总金额。"},
        {Edit_DETIAL_Avg_Cost_Price, "此处显示当前选择进货单中的进货商品平均进价。"},
    };
    for (const auto& h : hints) Set_Hint(h.first, QString::fromUtf8(h.second));
}

// --- modes and pages -----------------------------------------------------------------

Order_Mode Tform_orders::Mode() const
{
    // Any index other than 1 counts as a purchase, including -1 when nothing is selected.
    return ComboBox_Mode->currentIndex() == 1 ? Order_Mode::Return : Order_Mode::Purchase;
}

void Tform_orders::showEntryPage()
{
    PageControl1->setCurrentWidget(TabSheet_Add);
    // The stock box is ticked again each time a document button leads here, so a tick the clerk
    // took away lasts only until then.
    CheckBox_Update_Ku_Cun->setEnabled(true);
    CheckBox_Update_Ku_Cun->setChecked(true);
    // The signed-in employee is a default: a name already in the box is kept.
    if (ComboBox_Person->currentText().trimmed().isEmpty()) ComboBox_Person->setEditText(Session().Employee_Code);
    // Reached while the window is not on screen yet, this sets no focus; Focus_Target names the
    // entry box for that case.
    if (Edit_Enter->isVisible() && Edit_Enter->isEnabled()) Edit_Enter->setFocus();
    // The callback runs once the warehouse box has been dealt with, so the label is shown exactly
    // when the box is.
    Warehouse_Combo_Later(this, Combobox_CANG_KU, false, [this] { Label_CANG_KU->setVisible(!Combobox_CANG_KU->isHidden()); });
}

void Tform_orders::BitBtn_Purchase_OrderClick()
{
    CheckBox_Update_Jin_Jia->show();
    CheckBox_Update_Jin_Jia->setEnabled(true);
    // When the index changes, this runs ComboBox_ModeChange at once, which sets a caption and
    // signs the lines. The caption is therefore set after it, and resignLines below also covers
    // the case where the index was already 0.
    ComboBox_Mode->setCurrentIndex(0);
    showEntryPage();
    Set_Module_Caption(this, QStringLiteral("录进货单"));
    resignLines();
}

void Tform_orders::BitBtn_Return_OrderClick()
{
    // A return must not change cost prices, so the box is unticked as well as disabled.
    // orderHeader and the save check the mode again on their own.
    CheckBox_Update_Jin_Jia->setChecked(false);
    CheckBox_Update_Jin_Jia->setEnabled(false);
    ComboBox_Mode->setCurrentIndex(1);
    showEntryPage();
    Set_Module_Caption(this, QStringLiteral("录退货单"));
    resignLines();
}

void Tform_orders::Show_Purchase_Order() { BitBtn_Purchase_OrderClick(); }
void Tform_orders::Show_Return_Order() { BitBtn_Return_OrderClick(); }

QWidget* Tform_orders::Focus_Target() const
{
    return PageControl1->currentWidget() == TabSheet_Add ? static_cast<QWidget*>(Edit_Enter) : TModuleForm::Focus_Target();
}

void Tform_orders::Show_List()
{
    PageControl1->setCurrentWidget(TabSheet_List);
    refillListBoxes();
    Set_Module_Caption(this, QStringLiteral("进货单列表"));
}

void Tform_orders::BitBtn_ListClick()
{
    Show_List();
    // Show_List has just set its own caption; this one replaces it when the list is reached by the
    // button.
    Set_Module_Caption(this, QStringLiteral("进货管理"));
}

void Tform_orders::ComboBox_ModeChange()
{
    // Going back to a purchase enables the cost box but does not restore its tick, so the clerk
    // has to choose the update again.
    if (ComboBox_Mode->currentIndex() != 0) {
        CheckBox_Update_Jin_Jia->setChecked(false);
        CheckBox_Update_Jin_Jia->setEnabled(false);
    } else {
        CheckBox_Update_Jin_Jia->setEnabled(true);
    }
    if (!ComboBox_Mode->currentText().trimmed().isEmpty()) Set_Module_Caption(this, ComboBox_Mode->currentText().trimmed());
    resignLines();
}

// Gives the lines already entered the sign of the current mode and recalculates their amounts: 3
// at 2.50 (7.50) becomes -3 and -7.50 when the order turns into a return. Signing starts from the
// magnitude, so running it twice does no harm. It must follow the change of mode, since it reads
// Mode().
void Tform_orders::resignLines()
{
    TMemDataset* m = MemDataset_Orders;
    if (!m->Active() || m->IsEmpty()) return;
    const int at = m->RecNo();
    m->DisableControls();
    for (m->First(); !m->Eof(); m->Next()) {
        const Currency q = Signed_Quantity(Currency::fromDouble(m->FieldByName(QStringLiteral("SHU_LIANG"))->AsFloat()), Mode());
        const Currency cost = Currency::fromDouble(m->FieldByName(QStringLiteral("JIN_JIA"))->AsFloat());
        // Each Post runs Update_Totals through AfterPost, which walks the same dataset. This loop
        // goes on correctly because that method puts the cursor back.
        m->Edit();
        m->FieldByName(QStringLiteral("SHU_LIANG"))->SetAsFloat(q.toDouble());
        m->FieldByName(QStringLiteral("JIN_E"))->SetAsFloat((q * cost).toDouble());
        // A refused row is cancelled, so it leaves edit mode with its old values and the loop can
        // move on.
        if (!m->Post()) m->Cancel();
    }
    m->SetRecNo(at);
    m->EnableControls();
}

// --- the barcode box -------------------------------------------------------------------

void Tform_orders::Edit_EnterChange()
{
    if (Edit_Enter->text().trimmed().isEmpty()) {
        // An empty box forgets the timing of the last key. The three values agree with each other:
        // up at 30 minus down at 0 is a hold of 30 ms.
        Key_Down_Tick = 0;
        Key_Up_Tick = 30;
        Key_Hold_Ms = 30;
    }
    // A lone command character was already acted on in commandCharacter, before the box received
    // it. Clearing it here runs this handler once more with an empty text, which also resets the
    // key timing.
    if (Is_Lone_Command_Character(Edit_Enter->text().trimmed())) Edit_Enter->clear();
    if (Settings().Smart_Suggest) Refresh_Hit_List();
}

void Tform_orders::Refresh_Hit_List()
{
    // The hold time of the last key decides whether suggestions are looked up. When it does not
    // pass, a lookup under way is stopped too, so that it cannot bring the list back after it was
    // hidden.
    if (!Key_Hold_Passes(int(Key_Hold_Ms))) {
        m_hitList->Stop();
        ListBox_Barcodes->hide();
        return;
    }
    m_hitList->Refresh();
}

void Tform_orders::ListBox_BarcodesClick()
{
    const QString entry = Chosen_Hit_Entry(ListBox_Barcodes);
    if (entry.isEmpty()) return;
    // Setting the text runs Edit_EnterChange, which may ask for suggestions again; reading the
    // entry right after hides the list in any case.
    Edit_Enter->setText(entry);
    BitBtn_Read_BarcodeClick();
}

// Turns the typed entry into a line. One matching item is added straight away, several open the
// picker with the entry as search text, and none leads to the question whether to add the item.
// The done step empties the box and returns the focus for the next scan.
void Tform_orders::BitBtn_Read_BarcodeClick()
{
    ListBox_Barcodes->hide();
    const QString s = Edit_Enter->text().trimmed();
    auto done = [this] {
        Edit_Enter->clear();
        Edit_Enter->setFocus();
    };
    if (s.isEmpty()) {
        Show_Message(QStringLiteral("请输入商品条码。"));
        done();
        return;
    }
    const QString warehouse = Combobox_CANG_KU->currentText();
    const std::optional<Entry_Lookup> how = Look_Up_Entry(this, ZQuery1, s, Entry_Warehouse_Filter(Combobox_CANG_KU));
    if (!how) return;   // given up: the entry stays for another try
    // An entry looked up as an ID either names one item or adds nothing; it leads neither to the
    // picker nor to the question about a new item.
    if (*how == Entry_Lookup::By_Id) {
        if (ZQuery1->RecordCount() == 1) Add_Line_From_Query(ZQuery1, std::nullopt);
        done();
        return;
    }
    const int n = ZQuery1->RecordCount();
    if (n == 1) {
        Add_Line_From_Query(ZQuery1, std::nullopt);
        done();
    } else if (n > 1) {
        // The box is not cleared here: Open_Order_Item_Picker has its own step for that,
        // registered with the picker and also run when the picker does not open.
        Open_Order_Item_Picker(s, warehouse);
    } else {
        Beep(500, 100);
        done();
        if (Ask_Yes_No(QStringLiteral("找不到此商品，是否添加 ？"), QStringLiteral("提示"), DialogDefault::Yes))
            if (Main_Window_Link* m = Main_Window()) m->Open_Items_Add();
    }
}

void Tform_orders::Open_Order_Item_Picker(const QString& searchText, const QString& warehouse)
{
    // The picker writes the chosen items into this order's lines while it is open.
    QPointer<Tform_orders> self(this);
    // The token is a local held to the end of this method, so it outlasts the call that opens the
    // picker below.
    const Picker_Target_Token token = Register_Item_Picker_Target(
        Picker_Key::Orders,
        [self](Picker_Pick& pick) {
            if (!self) return Picker_Close::Stop;
            return Pick_Into_Order_Line(pick.item, *self->MemDataset_Orders, self->ComboBox_Mode->currentIndex(),
                                        Settings().Merge_Same_Item, pick.singleRow ? self->Edit_Enter : nullptr);
        },
        Clear_And_Focus(Edit_Enter));
    Item_Picker_Request request;
    request.callerKey = Picker_Key_Text(Picker_Key::Orders);
    request.searchText = searchText;
    request.warehouse = warehouse;
    if (!Open_Item_Picker(request)) Clear_And_Focus(Edit_Enter)();
}

bool Tform_orders::Add_Item_Line(int itemId, std::optional<Currency> quantity)
{
    TZQuery q(this);
    q.SetSQL(QStringLiteral("select * from SHANG_PIN_BIAO where ID=:ID"));
    q.ParamByName(QStringLiteral("ID"))->SetAsInteger(itemId);
    if (!Open_Waiting(this, q)) return false;
    // The ID must give exactly one row; an item deleted in the meantime adds no line.
    if (q.RecordCount() != 1) return false;
    return Add_Line_From_Query(&q, quantity);
}

bool Tform_orders::Add_Line_From_Query(TZQuery* r, std::optional<Currency> quantity)
{
    Currency q;
    if (quantity) {
        // A quantity given by the caller skips the question. Its sign does not matter, because
        // Scanned_Quantity takes the magnitude and applies the mode.
        q = *quantity;
    } else {
        QString answer;
        const QString prompt = Mode() == Order_Mode::Purchase ? QStringLiteral("请输入进货数量：") : QStringLiteral("请输入退货数量：");
        if (!Input_Box(QStringLiteral("数量"), prompt, answer, InputKind::Quantity)) {
            // Giving up the quantity question drops the entry as well, leaving the box ready for
            // another item.
            Edit_Enter->clear();
            Edit_Enter->setFocus();
            return false;
        }
        q = Text_To_Currency(answer);
    }
    TMemDataset* m = MemDataset_Orders;
    const QString itemId = r->FieldByName(QStringLiteral("ID"))->AsString();
    // The search for a line to accumulate on walks the dataset, so it has to finish before
    // editOrderLine opens a row for editing.
    const int line = Accumulate_Target(itemId);
    try {
        const std::optional<Currency> before = editOrderLine(line);
        m->FieldByName(QStringLiteral("ID1"))->SetAsString(itemId);
        // A line that is added to is filled again from the item as well, prices included and the
        // remark emptied. Its quantity is the one value that builds on what stood there.
        for (const char* f : {"TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE", "CANG_KU", "PIN_PAI", "DAN_WEI", "GUI_GE", "YAN_SE",
                              "CHI_MA", "CHAN_DI", "CAI_ZHI"}) {
            const QString name = QString::fromLatin1(f);
            m->FieldByName(name)->SetAsString(r->FieldByName(name)->AsString());
        }
        const Currency retail = r->FieldByName(QStringLiteral("LING_SHOU_JIA"))->AsCurrency();
        const Currency member = r->FieldByName(QStringLiteral("HUI_YUAN_JIA"))->AsCurrency();
        const Currency cost = r->FieldByName(QStringLiteral("JIN_JIA"))->AsCurrency();
        m->FieldByName(QStringLiteral("LING_SHOU_JIA"))->SetAsFloat(retail.toDouble());
        // An item without a member price is offered to members at retail: retail 10.00 and member
        // 0 put 10.00 in both columns.
        m->FieldByName(QStringLiteral("HUI_YUAN_JIA"))->SetAsFloat((member.isZero() ? retail : member).toDouble());
        m->FieldByName(QStringLiteral("JIN_JIA"))->SetAsFloat(cost.toDouble());
        // For a new line before is unset. With 3 entered, a new return line gets -3 and a return
        // line standing at -2 gets -5.
        const Currency qty = Scanned_Quantity(before, q, Mode());
        // A line grown beyond a quantity's bound is no line the order holds
        // (nor one its editor could change).
        if (const QString refusal = Value_Refusal(Value_Kind::Quantity, qty.toString()); !refusal.isEmpty()) {
            // Cancel drops a row just appended, or gives an existing line its former values back,
            // so a refused scan leaves the order as it was.
            m->Cancel();
            Show_Message(refusal);
            return false;
        }
        m->FieldByName(QStringLiteral("SHU_LIANG"))->SetAsFloat(qty.toDouble());
        // The amount uses the item's cost price written above and the whole accumulated quantity,
        // not just the part added now.
        m->FieldByName(QStringLiteral("JIN_E"))->SetAsFloat((qty * cost).toDouble());
        m->FieldByName(QStringLiteral("BEI_ZHU"))->SetAsString(QString());
        if (!m->Post()) {
            m->Cancel();
            return false;
        }
    } catch (...) {
        // A line left half-written by an error is dropped, never kept.
        m->Cancel();
        throw;
    }
    return true;
}

// Opens a row for Add_Line_From_Query and returns the quantity it had. A negative line appends a
// new row and returns no quantity. The caller has to finish with Post or Cancel, since the dataset
// is left in edit mode.
std::optional<Currency> Tform_orders::editOrderLine(int line)
{
    TMemDataset* m = MemDataset_Orders;
    if (line < 0) {
        m->Append();
        return std::nullopt;
    }
    m->SetRecNo(line + 1);
    const Currency before = Currency::fromDouble(m->FieldByName(QStringLiteral("SHU_LIANG"))->AsFloat());
    m->Edit();
    return before;
}

int Tform_orders::Accumulate_Target(const QString& itemId) const
{
    TMemDataset* m = MemDataset_Orders;
    QList<QString> ids;
    int current = -1;
    if (!m->IsEmpty()) {
        const int at = m->RecNo();
        m->DisableControls();
        // The IDs are gathered in record order, so a position in this list is also the line number
        // that editOrderLine expects.
        for (m->First(); !m->Eof(); m->Next()) ids << m->FieldByName(QStringLiteral("ID1"))->AsString();
        m->SetRecNo(at);
        m->EnableControls();
        current = at - 1;
    }
    return Accumulate_Line(ids, current, itemId, Settings().Merge_Same_Item);
}

// Reads the dataset's current record, so the caller must make sure there is one. The quantity is
// shown in the money format like the prices, unlike the grid, which uses the quantity format.
QString Order_Line_Status_Text(TDataSet* ds)
{
    auto s = [ds](const char* f) { return ds->FieldByName(QString::fromLatin1(f))->AsString(); };
    auto m = [ds](const char* f) {
        return Format_Money(Settings().Money_Format, Currency::fromDouble(ds->FieldByName(QString::fromLatin1(f))->AsFloat()));
    };
    return QStringLiteral("  序号：") + QString::number(ds->RecNo()) + QStringLiteral("    条码：") + s("TIAO_MA")
         + QStringLiteral("  品名：") + s("PIN_MING") + QStringLiteral("  单位：") + s("DAN_WEI") + QStringLiteral("  规格：")
         + s("GUI_GE") + QStringLiteral("  类别：") + s("LEI_BIE") + QStringLiteral("  进价：") + m("JIN_JIA")
         + QStringLiteral("  数量：") + m("SHU_LIANG") + QStringLiteral("  金额：") + m("JIN_E");
}

// --- line commands ----------------------------------------------------------------------

void Tform_orders::Quantity_Step(int delta)
{
    TMemDataset* m = MemDataset_Orders;
    if (!m->Active() || m->IsEmpty()) return;
    const Currency q = Currency::fromDouble(m->FieldByName(QStringLiteral("SHU_LIANG"))->AsFloat()) + Currency::fromInt(delta);
    // The amount is worked out again from the cost price with each step: from 2 to 3 at 1.50 it
    // goes from 3.00 to 4.50.
    const Currency cost = Currency::fromDouble(m->FieldByName(QStringLiteral("JIN_JIA"))->AsFloat());
    m->Edit();
    m->FieldByName(QStringLiteral("SHU_LIANG"))->SetAsFloat(q.toDouble());
    m->FieldByName(QStringLiteral("JIN_E"))->SetAsFloat((q * cost).toDouble());
    if (!m->Post()) m->Cancel();
    // Reaching zero does not delete the line; the clerk is told and decides.
    if (q.isZero()) Show_Message(QStringLiteral("提示：当前商品数量为0，请检查。"));
}

void Tform_orders::Delete_Current_Line()
{
    if (MemDataset_Orders->Active() && !MemDataset_Orders->IsEmpty()) Confirm_Delete(MemDataset_Orders);
}

void Tform_orders::Ask_Clear_All_Lines()
{
    if (!MemDataset_Orders->Active() || MemDataset_Orders->IsEmpty()) return;
    // The default answer is No, so an Enter pressed by habit does not lose the lines.
    if (Ask(QStringLiteral("确认清空 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No,
            DialogIcon::Question) != DialogAnswer::Yes)
        return;
    Clear_All_Lines();
}

void Tform_orders::Edit_Line(Line_Edit what)
{
    TMemDataset* m = MemDataset_Orders;
    if (!m->Active() || m->IsEmpty()) return;
    Line_Editor_Request r;
    r.callerKey = QStringLiteral("MemDataSet_Orders");
    // The editor works on this dataset itself, so a line it posts updates the totals through
    // AfterPost.
    r.lines = m;
    r.mode = what == Line_Edit::Quantity ? Line_Editor_Mode::Quantity
           : what == Line_Edit::Price    ? Line_Editor_Mode::Price
                                         : Line_Editor_Mode::Amount;
    // Purchase lines are not sale lines: the till's price and discount rights do not apply.
    r.checkRight = false;
    Open_Line_Editor(r);
}

// Changes one price column of the current line that takes no part in the amount: JIN_E comes from
// the cost price, so it needs no recalculation here.
void Tform_orders::Edit_Line_Price_Field(const QString& field, const QString& caption, const QString& prompt)
{
    TMemDataset* m = MemDataset_Orders;
    if (!m->Active() || m->IsEmpty()) return;
    TField* f = m->FieldByName(field);
    QString answer = f->AsString().trimmed();
    // An empty price is offered as 0, so the input box does not start blank. If the clerk gives up
    // there, the field has not been touched.
    if (answer.isEmpty()) answer = QStringLiteral("0");
    if (!Input_Box(caption, prompt, answer, InputKind::Price)) return;
    Edit_Guard guard(m);
    m->Edit();
    f->SetAsFloat(Text_To_Currency(answer).toDouble());
    m->Post();
}

// Empties the order without asking; Ask_Clear_All_Lines is the way in that asks first. The save
// and the cancel button call it directly.
void Tform_orders::Clear_All_Lines()
{
    TMemDataset* m = MemDataset_Orders;
    if (!m->Active()) return;
    {
        // The inner block ends the batch before the totals are worked out below, so that sum is
        // taken on the emptied dataset in its normal state.
        Batch_Of_Rows batch(m);
        m->DisableControls();
        m->First();
        while (!m->IsEmpty()) m->Delete();
        m->EnableControls();
    }
    Update_Totals();
}

// Adds up all lines afresh instead of keeping a running sum, so no edit can make the totals drift.
// It runs after each posted or deleted line, possibly in the middle of another method's loop, and
// therefore restores the record it started on.
void Tform_orders::Update_Totals()
{
    TMemDataset* m = MemDataset_Orders;
    if (!m->Active()) return;
    QList<Currency> qs, as;
    const int at = m->RecNo();
    m->DisableControls();
    for (m->First(); !m->Eof(); m->Next()) {
        qs << Currency::fromDouble(m->FieldByName(QStringLiteral("SHU_LIANG"))->AsFloat());
        as << Currency::fromDouble(m->FieldByName(QStringLiteral("JIN_E"))->AsFloat());
    }
    // An empty dataset has no record to go back to.
    if (at > 0) m->SetRecNo(at);
    m->EnableControls();
    const Order_Totals t = Sum_Order_Lines(qs, as);
    if (m->IsEmpty()) {
        Edit_Quantity->setText(Format_Money(Settings().Money_Format, Currency()));
        Edit_Total->setText(Format_Money(Settings().Money_Format, Currency()));
    } else {
        Edit_Quantity->setText(Format_Money(Settings().Quantity_Format, t.quantity));
        // Setting this text is also what sends a changed total to the customer display, through
        // the textChanged handler.
        Edit_Total->setText(Format_Money(Settings().Money_Format, t.amount));
    }
}

// Copies the grid's lines into plain values the save can work on without touching the dataset. The
// current record is restored, so the clerk's selection does not move.
QList<Order_Line> Tform_orders::Order_Lines() const
{
    QList<Order_Line> lines;
    TMemDataset* m = MemDataset_Orders;
    if (!m->Active() || m->IsEmpty()) return lines;
    const int at = m->RecNo();
    m->DisableControls();
    for (m->First(); !m->Eof(); m->Next()) {
        auto s = [m](const char* f) { return m->FieldByName(QString::fromLatin1(f))->AsString(); };
        Order_Line l;
        bool ok = false;
        // A text that is not a whole number leaves id1 invalid. The save then relies on matching
        // by barcode, name, unit and spec, and creates an item if that finds no single one.
        const int id1 = s("ID1").trimmed().toInt(&ok);
        if (ok) l.id1 = id1;
        l.tiaoMa = s("TIAO_MA");
        l.pinMing = s("PIN_MING");
        l.huoHao = s("HUO_HAO");
        l.leiBie = s("LEI_BIE");
        l.cangKu = s("CANG_KU");
        l.pinPai = s("PIN_PAI");
        l.danWei = s("DAN_WEI");
        l.guiGe = s("GUI_GE");
        l.yanSe = s("YAN_SE");
        l.chiMa = s("CHI_MA");
        l.chanDi = s("CHAN_DI");
        l.caiZhi = s("CAI_ZHI");
        l.beiZhu = s("BEI_ZHU");
        // Empty prices stay unset here, which the save reads as "do not change the item's price".
        l.lingShouJia = optionalMoney(m->FieldByName(QStringLiteral("LING_SHOU_JIA")));
        l.huiYuanJia = optionalMoney(m->FieldByName(QStringLiteral("HUI_YUAN_JIA")));
        l.jinJia = optionalMoney(m->FieldByName(QStringLiteral("JIN_JIA")));
        l.shuLiang = optionalMoney(m->FieldByName(QStringLiteral("SHU_LIANG")));
        lines << l;
    }
    m->SetRecNo(at);
    m->EnableControls();
    return lines;
}

// --- save --------------------------------------------------------------------------------

Order_Header Tform_orders::orderHeader() const
{
    Order_Header h;
    h.mode = Mode();
    h.supplier = ComboBox_Supplier->currentText().trimmed();
    h.date = DateEdit1->date();
    h.person = ComboBox_Person->currentText().trimmed();
    const QString w = Combobox_CANG_KU->currentText();
    // An empty warehouse means no restriction. That holds while the box is hidden, whatever text
    // it carries, and when the entry for all warehouses is chosen.
    if (!Combobox_CANG_KU->isHidden() && w != All_Warehouses_Text) h.warehouse = w.trimmed();
    // A hidden box counts as unticked. isHidden is asked rather than isVisible, because isVisible
    // is also false when merely the page or window around the box is not showing.
    auto counts = [](QCheckBox* b) { return !b->isHidden() && b->isChecked(); };
    h.updateStock = counts(CheckBox_Update_Ku_Cun);
    h.updateCost = counts(CheckBox_Update_Jin_Jia) && h.mode == Order_Mode::Purchase;
    h.updateRetail = counts(CheckBox_Update_Ling_Shou_Jia);
    h.updateMember = counts(CheckBox_Update_Hui_Yuan_Jia);
    return h;
}

// Checks and confirms the order, writes it, then brings the list up to date. Until the write has
// succeeded nothing in the window is cleared, so each early return leaves the order ready for
// another try.
void Tform_orders::BitBtn_SaveClick(bool print)
{
    if (!MemDataset_Orders->Active()) return;
    // An order whose save's outcome was not known is sent again as it was,
    // without asking again: it was checked and confirmed then.
    if (!m_order.Kept()) {
        // The raw texts are passed because the rules trim them. The date goes in as text, so a
        // blank box is noticed as blank.
        const auto refusal = Order_Save_Refusal(MemDataset_Orders->RecordCount(), ComboBox_Supplier->currentText(),
                                                DateEdit1->text(), ComboBox_Person->currentText());
        if (refusal) {
            Show_Message(refusal->message);
            // The refusal names its control by object name, so renaming one of those widgets means
            // changing order_rules.cpp too; otherwise the message appears but the focus stays put.
            if (QWidget* w = findChild<QWidget*>(refusal->focus)) w->setFocus();
            return;
        }
        if (!Check_Text_Columns(Shared_Connection(), TabSheet_Add)) return;
        if (!Ask_Yes_No(QStringLiteral("保存当前") + ComboBox_Mode->currentText().trimmed() + QStringLiteral(" ？"),
                        QStringLiteral("确认"), DialogDefault::Yes))
            return;
    }
    // Written off the window's thread: the window paints meanwhile and takes
    // no keys or clicks; the write has its own copy of the lines.
    std::optional<Kept_Document<Order_Document, Order_Save_Result>::Sent> sent;
    try {
        // Lives inside the try block, so it is gone before an error message is shown.
        const Saving_Shown saving(StatusBar1);
        // The header and lines are collected here, on the window's thread. The function passed
        // along works from its copy alone and must not touch widgets.
        sent = m_order.Send(Order_Document{orderHeader(), Order_Lines()},
                            [](Connection& c, const Order_Document& d, Document_Send& send) {
                                return Save_Purchase_Order(c, send, d.header, d.lines);
                            });
    } catch (const DbError& e) {
        // Not written, or not known: the lines stay for another try.
        Show_Message(Document_Error_Text(e, QStringLiteral("保存失败，进货单未保存：")));
        return;
    }
    // Without a result there is nothing to clear or show, so the lines stay.
    if (!sent) return;
    const Order_Save_Result& saved = sent->result;
    // From here on the header that was sent counts, not the boxes: after an order is sent again
    // they may hold something else.
    const Order_Header& h = sent->values.header;
    // Lines changed after the order that is saved now stay for the clerk.
    if (!sent->changed) Clear_All_Lines();
    if (h.updateStock || h.updateCost || h.updateRetail || h.updateMember)
        if (Main_Window_Link* m = Main_Window()) m->Stock_Changed();
    // The list shows this month and the order just saved.
    ComboBox_Select_Date->setCurrentIndex(Date_Preset_This_Month);
    Apply_Date_Preset(ComboBox_Select_Date, DateEdit_Min, DateEdit_Max);
    // Emptied so that a supplier or barcode left from an earlier search does not filter the saved
    // order out of the list.
    ComboBox_Select_Supplier->setEditText(QString());
    ComboBox_Select_Barcode->setEditText(QString());
    Reopen_List_On(saved.orderId);
    if (sent->changed) {
        // The remaining lines belong to another order, so the next number is shown and the entry
        // page stays open. The saved order is not printed on this path, even if printing was asked
        // for.
        showNextOrderId();
        Show_Message(Kept_Document_Sent_Text);
        return;
    }
    Edit_Enter->setFocus();
    Show_List();
    // Printing goes by the stored order's number and comes last, since the lines have already been
    // cleared from the window.
    if (print) Print_Order_By_Number(saved.orderId);
}

void Tform_orders::BitBtn_CancelClick()
{
    // The lines are dropped without a question.
    Clear_All_Lines();
    Show_List();
}

// --- keys --------------------------------------------------------------------------------

bool Tform_orders::commandCharacter(const QString& text)
{
    // The key is seen before the box receives it, so this is the text without the new character. A
    // "-" typed after "12" finds the box filled and stays part of the entry.
    if (!Edit_Enter->text().trimmed().isEmpty()) return false;
    const QString c = text;
    if (c == QStringLiteral(" ")) {
        // The space is swallowed, so it does not end up in the box when the picker returns.
        BitBtn_Select_Items->click();
        return true;
    }
    // The other command characters are still typed; the box's change
    // handler clears them again.
    if (c == QStringLiteral("-") || c == QStringLiteral("_") || c == QStringLiteral("——")) Quantity_Step(-1);
    else if (c == QStringLiteral("=") || c == QStringLiteral("+")) Quantity_Step(1);
    else if (c == QStringLiteral("~")) Edit_Line(Line_Edit::Price);
    else if (c == QStringLiteral("$") || c == QStringLiteral("￥")) Edit_Line(Line_Edit::Amount);
    else if (c == QStringLiteral("*")) Edit_Line(Line_Edit::Quantity);
    return false;
}

bool Tform_orders::gridKeyDown(QKeyEvent* e)
{
    // By the character typed: "~" cost price, "$" amount, "*" quantity,
    // "_" or the keypad's "-" one less, "+" one more.
    const QString t = e->text();
    // Only the keypad's "-" takes one off; the one on the main keys is left to the grid.
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (t == QStringLiteral("~")) Edit_Line(Line_Edit::Price);
    else if (t == QStringLiteral("$")) Edit_Line(Line_Edit::Amount);
    else if (t == QStringLiteral("*")) Edit_Line(Line_Edit::Quantity);
    else if (t == QStringLiteral("_") || (keypad && t == QStringLiteral("-"))) Quantity_Step(-1);
    else if (t == QStringLiteral("+")) Quantity_Step(1);
    else if (e->key() == Qt::Key_Delete) Delete_Current_Line();
    else return false;
    // The key was used up here and must not reach the grid as well.
    return true;
}

bool Tform_orders::entryKeyDown(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter takes the highlighted suggestion if the list is open with a row chosen, otherwise
        // the text as typed.
        if (!ListBox_Barcodes->isHidden() && ListBox_Barcodes->currentRow() >= 0) ListBox_BarcodesClick();
        else BitBtn_Read_BarcodeClick();
        return true;
    }
    switch (key) {
    case Qt::Key_F2:
        BitBtn_Read_Order_IdClick();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return Entry_Box_Arrow_Key(ListBox_Barcodes, MemDataset_Orders, key);
    case Qt::Key_Delete:
        // In a box that holds text Delete edits the text, never a line.
        if (!Text_Box_Keeps_Key(e)) Delete_Current_Line();
        // Not swallowed, so the box still gets the key for editing its text.
        return false;
    case Qt::Key_Menu:
        if (MemDataset_Orders->Active() && !MemDataset_Orders->IsEmpty()) PopupMenu_DBGrid_Orders->popup(QCursor::pos());
        // The menu key is used up even when there are no lines and no menu opens.
        return true;
    default:
        return false;
    }
}

// Sees the events of the grid and the input boxes before they do; returning true keeps an event
// from its widget. It deals with the grid's keys first, then the boxes' keys, and last the mouse,
// key release and focus events, most of which concern the entry box.
bool Tform_orders::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* w = qobject_cast<QWidget*>(watched);
    if (w == DBGrid_Orders && event->type() == QEvent::KeyPress && gridKeyDown(static_cast<QKeyEvent*>(event))) return true;
    const bool entryBox = w == Edit_Enter || w == ComboBox_Supplier || w == DateEdit1 || w == ComboBox_Person
        || w == ComboBox_Select_Date || w == ComboBox_Select_Supplier || w == ComboBox_Select_Barcode || w == DateEdit_Min
        || w == DateEdit_Max;
    if (entryBox && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (w == Edit_Enter) {
            // Stamped before the key is acted on; the release below takes the difference. Down at
            // 1000 and up at 1045 make a hold of 45 ms, which Refresh_Hit_List tests at the next
            // change of the text.
            Key_Down_Tick = tick();
            if (commandCharacter(k->text())) return true;
        } else if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            // Enter in the other boxes walks on to the next box of the page.
            Move_Focus_On_Key(PageControl1->currentWidget(), k->key(), true);
            return true;
        }
        // The other boxes share this handler, so F2, the arrows, Delete and the menu key pass
        // through it from those as well.
        return entryKeyDown(k);
    }
    if (w == Edit_Enter && event->type() == QEvent::MouseButtonDblClick) {
        // A double click in the entry box does the same as a space typed into it while empty.
        BitBtn_Select_Items->click();
        return true;
    }
    if (w == Edit_Enter && event->type() == QEvent::KeyRelease) {
        Key_Up_Tick = tick();
        Key_Hold_Ms = Key_Up_Tick - Key_Down_Tick;
    }
    if (w == Edit_Enter && event->type() == QEvent::FocusIn) Show_Key_Hint_Tooltip(Edit_Enter);
    // The list is read afresh when the box is entered, not when the focus
    // comes back from its own drop-down: the entry picked there is chosen
    // after that, from the list as it was.
    if (w == ComboBox_Supplier && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !ComboBox_Supplier->view()->isVisible()) {
        Read_Value_And_Fill<QStringList>(
            this,
            [](Connection& c) {
                QStringList names;
                for (const QVariantList& row : Read_Small(c, QStringLiteral("SELECT MING_CHENG FROM GONG_YING_SHANG_BIAO ")).rows)
                    if (!row.value(0).toString().trimmed().isEmpty()) names << row.value(0).toString();
                return names;
            },
            [this](const QStringList& names) {
                // The text is taken when the names arrive, not when the read starts, so what the
                // clerk typed in between is kept.
                const QString keep = ComboBox_Supplier->currentText();
                // Blocked so that clearing and refilling the list does not look like a choice made
                // by the clerk.
                ComboBox_Supplier->blockSignals(true);
                ComboBox_Supplier->clear();
                ComboBox_Supplier->addItems(names);
                // The last entry opens the supplier window on its add page.
                ComboBox_Supplier->addItem(Add_Entry_Text);
                // Setting the index to -1 empties the edit text, so the kept text has to be put
                // back after it, not before.
                ComboBox_Supplier->setCurrentIndex(-1);
                ComboBox_Supplier->setEditText(keep);
                ComboBox_Supplier->blockSignals(false);
            });
    }
    // Focus events that were used above still go on to the base class and the widget, which need
    // them to work normally.
    return TModuleForm::eventFilter(watched, event);
}

bool Tform_orders::FormKeyDown(QKeyEvent* e)
{
    // On the list page a search running (the orders', or the lines' of the
    // order chosen) is stopped first; the next Esc closes.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && PageControl1->currentWidget() == TabSheet_List
        && (Stop_Background_Search(ZQuery_JIN_HUO_BIAO_GROUP, StatusBar1)
            || Stop_Background_Search(ZQuery_JIN_HUO_BIAO_DETIAL, StatusBar1)))
        return true;
    // The remaining keys go to the shared handling of document pages, which is told whether the
    // entry page is showing and whether lines are still unsaved.
    return Document_Page_Key({PageControl1->currentWidget() == TabSheet_Add, Edit_Enter, BitBtn_Save, BitBtn_Save_Print,
                              BitBtn_Cancel, BitBtn_Close, !MemDataset_Orders->IsEmpty(),
                              QStringLiteral("有进货单未保存，确认要关闭当前窗口吗？")},
                             e);
}

// Lines still in the dataset count as unsaved, since a successful save clears them. The question
// defaults to No, so a stray Enter keeps the window open.
bool Tform_orders::FormCloseQuery()
{
    if (MemDataset_Orders->Active() && !MemDataset_Orders->IsEmpty()
        && !Ask_Yes_No(QStringLiteral("有进货单未保存，确认要关闭当前窗口吗？"), QStringLiteral("确认"), DialogDefault::No))
        return false;
    // The customer display returns to zero only once closing is agreed; a refused close leaves the
    // current total showing.
    pole(Format_Money(Settings().Money_Format, Currency()), 2);
    return true;
}

void Tform_orders::FormClose()
{
    // The layouts of the entry grid and of both list grids are saved together, whichever page is
    // showing.
    Save_Grid_Layout(DBGrid_Orders);
    Save_Grid_Layout(DBGrid_JIN_HUO_BIAO_GROUP);
    Save_Grid_Layout(DBGrid_JIN_HUO_BIAO_DETAIL);
}
