#include "sales/unit_sales.h"

#include "checkout/shipping_details.h"
#include "checkout/unit_shipping_information.h"
#include "devices/customer_display.h"
#include "foundation/lookup_sql.h"
#include "foundation/db_helpers.h"
#include "foundation/dialogs.h"
#include "foundation/form_helpers.h"
#include "foundation/ini_file.h"
#include "foundation/local_server.h"
#include "foundation/program_paths.h"
#include "foundation/session.h"
#include "foundation/settings_cache.h"
#include "foundation/sql.h"
#include "foundation/unit_money.h"
#include "sales/sale_lines.h"
#include "sales/sales_services.h"
#include "shell/unit_main.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTextStream>

Tform_sales* form_sales = nullptr;
bool Discount_Rate_Drives = true;
Currency Last_Order_Rate;
Currency Last_Order_Discount;
bool Credit_Sale_Allowed = false;

CORVANE_MODULE_FORM(Tform_sales, form_sales)

namespace {

Payment_Window_Opener& paymentOpener()
{
    static Payment_Window_Opener opener;
    return opener;
}

Item_Picker_Opener& pickerOpener()
{
    static Item_Picker_Opener opener;
    return opener;
}

const QString Not_Available = QStringLiteral("此功能尚未提供。");
const QString All_Warehouses = QStringLiteral("所有仓库");
const QString Tax_Exempt_Mark = QStringLiteral("免税");

using namespace Sale_Line;

// Field access on the current line of a dataset.
double F(const TDataSet* ds, const char* name) { return ds->FieldByName(QLatin1String(name))->AsFloat(); }
Currency C(const TDataSet* ds, const char* name) { return ds->FieldByName(QLatin1String(name))->AsCurrency(); }
QString S(const TDataSet* ds, const char* name) { return ds->FieldByName(QLatin1String(name))->AsString(); }
Tri_Flag Flag(const TDataSet* ds, const char* name)
{
    const TField* f = ds->FieldByName(QLatin1String(name));
    if (f->IsNull()) return Tri_Flag::Unset;
    return f->AsBoolean() ? Tri_Flag::True : Tri_Flag::False;
}
void SetF(TDataSet* ds, const char* name, double v) { ds->FieldByName(QLatin1String(name))->SetAsFloat(v); }
void SetC(TDataSet* ds, const char* name, Currency v) { ds->FieldByName(QLatin1String(name))->SetAsCurrency(v); }
void SetS(TDataSet* ds, const char* name, const QString& v) { ds->FieldByName(QLatin1String(name))->SetAsString(v); }
void SetV(TDataSet* ds, const char* name, const QVariant& v) { ds->FieldByName(QLatin1String(name))->SetValue(v); }

Currency Money(double v) { return Currency::fromDouble(v); }

} // namespace

// The read transaction of one item entry on the shared connection (none when
// the connection is already inside one). Ended by End_Lookups(); rolled back
// when a database error ends the entry.
class Lookup_Transaction {
public:
    explicit Lookup_Transaction(Tform_sales* form) : m_form(form)
    {
        Connection& c = Shared_Connection();
        if (!c.isConnected() || c.inTransaction()) return;
        c.begin();
        m_open = true;
        m_form->m_lookups = this;
    }
    ~Lookup_Transaction()
    {
        if (m_form->m_lookups == this) m_form->m_lookups = nullptr;
        if (!m_open) return;
        try {
            Shared_Connection().rollback();
        } catch (...) {
        }
    }
    void commit()
    {
        if (m_form->m_lookups == this) m_form->m_lookups = nullptr;
        if (!m_open) return;
        m_open = false;
        Shared_Connection().commit();
    }
    // Undoes what the entry wrote (a big pack opened for a refused line).
    void rollback()
    {
        if (m_form->m_lookups == this) m_form->m_lookups = nullptr;
        if (!m_open) return;
        m_open = false;
        Shared_Connection().rollback();
    }
private:
    Tform_sales* m_form;
    bool m_open = false;
};

namespace {

// Keeps a dataset's views quiet while a line is filled in; they hear of it
// once, also when a look-up fails midway.
class Controls_Held {
public:
    explicit Controls_Held(TDataSet* ds) : m_ds(ds) { m_ds->DisableControls(); }
    ~Controls_Held() { release(); }
    void release()
    {
        if (m_ds) m_ds->EnableControls();
        m_ds = nullptr;
    }
private:
    TDataSet* m_ds;
};

int monotonicTick()
{
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return int(timer.elapsed() & 0x7fffffff);
}

// A colour as the settings tables hold it (0x00BBGGRR); system colours
// (high bits set) are left to the toolkit.
std::optional<QColor> storedColor(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return std::nullopt;
    const qint64 n = v.toLongLong();
    if (n < 0 || n > 0xFFFFFF) return std::nullopt;
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

qint64 colorValue(const QColor& c) { return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16); }

void applyStyleText(QFont& font, const QString& style)
{
    if (style.contains(QLatin1String("fsbold"))) font.setBold(true);
    if (style.contains(QLatin1String("fsitalic"))) font.setItalic(true);
    if (style.contains(QLatin1String("fsstrikeout"))) font.setStrikeOut(true);
    if (style.contains(QLatin1String("fsunderline"))) font.setUnderline(true);
}

bool fontInstalled(const QString& name)
{
    const QString all = QFontDatabase::families().join(QLatin1Char('\n')).toLower();
    return all.contains(name.toLower());
}

} // namespace

void Set_Payment_Window_Opener(Payment_Window_Opener opener) { paymentOpener() = std::move(opener); }
void Set_Item_Picker_Opener(Item_Picker_Opener opener) { pickerOpener() = std::move(opener); }

// ============================================================================
// Creation
// ============================================================================

Tform_sales::Tform_sales(QWidget* parent) : TModuleForm(QStringLiteral("form_sales"), parent)
{
    buildWindow();
    FormCreate();
}

Tform_sales::~Tform_sales()
{
    // FormDestroy
    if (DBGrid_Sales) Save_Grid_Layout(DBGrid_Sales);
    if (m_settingsHook) Remove_Settings_Loaded_Hook(m_settingsHook);
    if (MemDataset_Sales) {
        MemDataset_Sales->BeforePost = nullptr;
        MemDataset_Sales->AfterPost = nullptr;
        MemDataset_Sales->AfterDelete = nullptr;
    }
    if (Datasource_Sales) Datasource_Sales->OnDataChange = nullptr;
    if (form_sales == this) form_sales = nullptr;
}

void Tform_sales::buildWindow()
{
    auto named = [](QWidget* w, const char* name) { w->setObjectName(QString::fromLatin1(name)); return w; };
    auto edit = [&](QLineEdit*& e, const char* name, QWidget* parent) {
        e = new QLineEdit(parent);
        named(e, name);
        return e;
    };
    auto button = [&](QPushButton*& b, const char* name, const QString& caption, QWidget* parent) {
        b = new QPushButton(caption, parent);
        named(b, name);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };

    setWindowTitle(QStringLiteral("销售开单"));
    resize(1000, 640);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);

    Panel_Company_Name = new QLabel(this);
    named(Panel_Company_Name, "Panel_Company_Name");
    Panel_Company_Name->setAlignment(Qt::AlignCenter);
    QFont signFont = Panel_Company_Name->font();
    signFont.setPointSize(20);
    signFont.setBold(true);
    Panel_Company_Name->setFont(signFont);
    root->addWidget(Panel_Company_Name);

    // Grid and key list.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    named(Splitter1, "Splitter1");
    DBGrid_Sales = new TDBGrid(Splitter1);
    named(DBGrid_Sales, "DBGrid_Sales");
    DBGrid_Sales->setFocusPolicy(Qt::NoFocus);
    Memo_Keys = new QPlainTextEdit(Splitter1);
    named(Memo_Keys, "Memo_Keys");
    Splitter1->addWidget(DBGrid_Sales);
    Splitter1->addWidget(Memo_Keys);
    Splitter1->setStretchFactor(0, 1);
    root->addWidget(Splitter1, 1);

    // Info boxes.
    auto* infoRow = new QHBoxLayout;
    GroupBox_Member_Info = new QGroupBox(QStringLiteral("会员信息"), this);
    named(GroupBox_Member_Info, "GroupBox_Member_Info");
    Label_Member_Information = new QLabel(GroupBox_Member_Info);
    named(Label_Member_Information, "Label_Member_Information");
    (new QVBoxLayout(GroupBox_Member_Info))->addWidget(Label_Member_Information);
    GroupBox_Ship_Info = new QGroupBox(QStringLiteral("  商品送货:  "), this);
    named(GroupBox_Ship_Info, "GroupBox_Ship_Info");
    auto* shipLayout = new QVBoxLayout(GroupBox_Ship_Info);
    Label_Shipping_Information = new QLabel(GroupBox_Ship_Info);
    named(Label_Shipping_Information, "Label_Shipping_Information");
    Image1 = new QLabel(GroupBox_Ship_Info);
    named(Image1, "Image1");
    Image1->setMinimumSize(80, 60);
    Image1->setScaledContents(true);
    button(BitBtn_Shipping_Items, "BitBtn_Shipping_Items", QStringLiteral("商品送货(F3)"), GroupBox_Ship_Info);
    button(BitBtn_Shipping_PopupMenu, "BitBtn_Shipping_PopupMenu", QStringLiteral("操作↓(&M)"), GroupBox_Ship_Info);
    BitBtn_Shipping_PopupMenu->hide();
    shipLayout->addWidget(Label_Shipping_Information);
    shipLayout->addWidget(Image1);
    shipLayout->addWidget(BitBtn_Shipping_Items);
    shipLayout->addWidget(BitBtn_Shipping_PopupMenu);
    GroupBox_Payment_Info = new QGroupBox(QStringLiteral("上一单"), this);
    named(GroupBox_Payment_Info, "GroupBox_Payment_Info");
    auto* payLayout = new QGridLayout(GroupBox_Payment_Info);
    edit(Edit_Ying_Fu, "Edit_Ying_Fu", GroupBox_Payment_Info);
    edit(Edit_Shi_Shou, "Edit_Shi_Shou", GroupBox_Payment_Info);
    edit(Edit_Zhao_Ling, "Edit_Zhao_Ling", GroupBox_Payment_Info);
    payLayout->addWidget(new QLabel(QStringLiteral("应付："), GroupBox_Payment_Info), 0, 0);
    payLayout->addWidget(Edit_Ying_Fu, 0, 1);
    payLayout->addWidget(new QLabel(QStringLiteral("实收："), GroupBox_Payment_Info), 1, 0);
    payLayout->addWidget(Edit_Shi_Shou, 1, 1);
    payLayout->addWidget(new QLabel(QStringLiteral("找零："), GroupBox_Payment_Info), 2, 0);
    payLayout->addWidget(Edit_Zhao_Ling, 2, 1);
    infoRow->addWidget(GroupBox_Member_Info);
    infoRow->addWidget(GroupBox_Ship_Info);
    infoRow->addWidget(GroupBox_Payment_Info);

    // Order panel.
    auto* order = new QGridLayout;
    int row = 0;
    // A caption with "&" is the box's Alt+letter key: the label's buddy.
    auto addBox = [&](const QString& label, QLineEdit*& e, const char* name, int col) {
        auto* caption = new QLabel(label, this);
        order->addWidget(caption, row, col * 2);
        edit(e, name, this);
        caption->setBuddy(e);
        order->addWidget(e, row, col * 2 + 1);
    };
    addBox(QStringLiteral("数量："), Edit_Quantity, "Edit_Quantity", 0);
    addBox(QStringLiteral("原价合计："), Edit_Subtotal, "Edit_Subtotal", 1);
    addBox(QStringLiteral("折后合计："), Edit_SubTotal1, "Edit_SubTotal1", 2);
    ++row;
    addBox(QStringLiteral("折扣率%(&C)："), Edit_Discount_Rate, "Edit_Discount_Rate", 0);
    addBox(QStringLiteral("折扣(&V)："), Edit_Discount, "Edit_Discount", 1);
    addBox(QStringLiteral("积分(&O)："), Edit_Point, "Edit_Point", 2);
    ++row;
    addBox(QStringLiteral("税率%："), Edit_Tax_Rate, "Edit_Tax_Rate", 0);
    addBox(QStringLiteral("税收："), Edit_Tax, "Edit_Tax", 1);
    addBox(QStringLiteral("运费(&I)："), Edit_Shipping, "Edit_Shipping", 2);
    ++row;
    addBox(QStringLiteral("优惠码(&P)："), Edit_Promo_Code, "Edit_Promo_Code", 0);
    addBox(QStringLiteral("合计(&Z)："), Edit_Total, "Edit_Total", 1);
    ++row;
    order->addWidget(new QLabel(QStringLiteral("价格类型："), this), row, 0);
    ComboBox_Price_Type = new QComboBox(this);
    named(ComboBox_Price_Type, "ComboBox_Price_Type");
    order->addWidget(ComboBox_Price_Type, row, 1);
    auto* salesmanCaption = new QLabel(QStringLiteral("销售员(&S)："), this);
    order->addWidget(salesmanCaption, row, 2);
    ComboBox_Salesman = new QComboBox(this);
    named(ComboBox_Salesman, "ComboBox_Salesman");
    ComboBox_Salesman->setEditable(true);
    salesmanCaption->setBuddy(ComboBox_Salesman);
    order->addWidget(ComboBox_Salesman, row, 3);
    Label_CANG_KU = new QLabel(QStringLiteral("仓库："), this);
    named(Label_CANG_KU, "Label_CANG_KU");
    order->addWidget(Label_CANG_KU, row, 4);
    ComboBox_CANG_KU = new QComboBox(this);
    named(ComboBox_CANG_KU, "ComboBox_CANG_KU");
    order->addWidget(ComboBox_CANG_KU, row, 5);
    ++row;
    order->addWidget(new QLabel(QStringLiteral("收银员："), this), row, 0);
    edit(Edit_Cashier, "Edit_Cashier", this);
    order->addWidget(Edit_Cashier, row, 1);
    Label_Cashier_ID = new QLabel(QStringLiteral("收银台/桌号："), this);
    named(Label_Cashier_ID, "Label_Cashier_ID");
    order->addWidget(Label_Cashier_ID, row, 2);
    edit(Edit_Cashier_ID, "Edit_Cashier_ID", this);
    order->addWidget(Edit_Cashier_ID, row, 3);
    order->addWidget(new QLabel(QStringLiteral("单号："), this), row, 4);
    edit(Edit_Receipt_Id, "Edit_Receipt_Id", this);
    order->addWidget(Edit_Receipt_Id, row, 5);
    ++row;
    order->addWidget(new QLabel(QStringLiteral("日期："), this), row, 0);
    DateEdit1 = new QDateEdit(this);
    named(DateEdit1, "DateEdit1");
    DateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit1->setCalendarPopup(true);
    order->addWidget(DateEdit1, row, 1);
    order->addWidget(new QLabel(QStringLiteral("会员卡号(F2)："), this), row, 2);
    edit(Edit_Card_Id, "Edit_Card_Id", this);
    order->addWidget(Edit_Card_Id, row, 3);
    button(BitBtn_Find_Member, "BitBtn_Find_Member", QStringLiteral("查找会员"), this);
    order->addWidget(BitBtn_Find_Member, row, 4);
    button(BitBtn_Member_Records, "BitBtn_Member_Records", QStringLiteral("操作>>"), this);
    order->addWidget(BitBtn_Member_Records, row, 5);
    infoRow->addLayout(order, 1);

    Panel_Total = new QLabel(QStringLiteral("0.00"), this);
    named(Panel_Total, "Panel_Total");
    Panel_Total->setAlignment(Qt::AlignCenter);
    QFont totalFont = Panel_Total->font();
    totalFont.setPointSize(28);
    totalFont.setBold(true);
    Panel_Total->setFont(totalFont);
    Panel_Total->setMinimumWidth(240);
    Panel_Total->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* totalBox = new QVBoxLayout;
    totalBox->addWidget(new QLabel(QStringLiteral("合计："), this));
    totalBox->addWidget(Panel_Total, 1);
    infoRow->addLayout(totalBox);
    root->addLayout(infoRow);

    // Barcode panel.
    Panel_Barcode = new QWidget(this);
    named(Panel_Barcode, "Panel_Barcode");
    auto* barcodeRow = new QHBoxLayout(Panel_Barcode);
    barcodeRow->setContentsMargins(0, 0, 0, 0);
    barcodeRow->addWidget(new QLabel(QStringLiteral("条码(F1)："), Panel_Barcode));
    edit(Edit_Barcode, "Edit_Barcode", Panel_Barcode);
    barcodeRow->addWidget(Edit_Barcode, 1);
    CheckBox_PIN_YIN = new QCheckBox(QStringLiteral("拼音检索"), Panel_Barcode);
    named(CheckBox_PIN_YIN, "CheckBox_PIN_YIN");
    barcodeRow->addWidget(CheckBox_PIN_YIN);
    button(BitBtn_Read_Barcode, "BitBtn_Read_Barcode", QStringLiteral("确定(Enter)"), Panel_Barcode);
    barcodeRow->addWidget(BitBtn_Read_Barcode);
    button(BitBtn_Select_Items, "BitBtn_Select_Items", QStringLiteral("选择商品(&X) >>"), Panel_Barcode);
    barcodeRow->addWidget(BitBtn_Select_Items);
    button(BitBtn_Payment, "BitBtn_Payment", QStringLiteral("结账( Enter|End )"), Panel_Barcode);
    barcodeRow->addWidget(BitBtn_Payment);
    root->addWidget(Panel_Barcode);

    auto* buttons = new QHBoxLayout;
    button(BitBtn_Edit_Items, "BitBtn_Edit_Items", QStringLiteral("修改(Ins)"), this);
    button(BitBtn_Delete_Item, "BitBtn_Delete_Item", QStringLiteral("删除(Del)"), this);
    button(BitBtn_Empty_Items, "BitBtn_Empty_Items", QStringLiteral("清空(F4)"), this);
    button(BitBtn_Hold_Order, "BitBtn_Hold_Order", QStringLiteral("挂单(F7)"), this);
    button(BitBtn_Unhold_Order, "BitBtn_Unhold_Order", QStringLiteral("取单(F8)"), this);
    button(BitBtn_Return_Exchange_Items, "BitBtn_Return_Exchange_Items", QStringLiteral("退换货(F9)"), this);
    button(BitBtn_Show_Receipt, "BitBtn_Show_Receipt", QStringLiteral("小票浏览(PageUp)"), this);
    button(BitBtn_Lock_System, "BitBtn_Lock_System", QStringLiteral("锁定(F12)"), this);
    button(BitBtn_Relogin, "BitBtn_Relogin", QStringLiteral("注销(F11)"), this);
    for (QPushButton* b : {BitBtn_Edit_Items, BitBtn_Delete_Item, BitBtn_Empty_Items, BitBtn_Hold_Order,
                           BitBtn_Unhold_Order, BitBtn_Return_Exchange_Items, BitBtn_Show_Receipt,
                           BitBtn_Lock_System, BitBtn_Relogin})
        buttons->addWidget(b);
    root->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    named(StatusBar1, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i));
        if (i != 1) panel->setAlignment(Qt::AlignCenter);
        // Long texts are cut, never widen the window.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        StatusBar1->addWidget(panel, i == 1 ? 8 : 1);
        m_statusPanels << panel;
    }
    root->addWidget(StatusBar1);

    // The live hit lists float over the window, under their boxes.
    ListBox_Barcodes = new QListWidget(this);
    named(ListBox_Barcodes, "ListBox_Barcodes");
    ListBox_Barcodes->hide();
    ListBox_Barcodes->setFocusPolicy(Qt::NoFocus);
    ListBox_Barcodes->setStyleSheet(QStringLiteral("QListWidget { background: palette(tooltip-base); }"));
    ListBox_Members = new QListWidget(this);
    named(ListBox_Members, "ListBox_Members");
    ListBox_Members->hide();

    // Data.
    MemDataset_Sales = new TMemDataset(this);
    MemDataset_Sales->setObjectName(QStringLiteral("MemDataset_Sales"));
    Datasource_Sales = new TDataSource(this);
    Datasource_Sales->setObjectName(QStringLiteral("Datasource_Sales"));
    auto query = [this](TZQuery*& q, const char* name) {
        q = new TZQuery(this);
        q->setObjectName(QString::fromLatin1(name));
    };
    query(ZQuery_SHANG_PIN_BIAO, "ZQuery_SHANG_PIN_BIAO");
    query(ZQuery_HUI_YUAN_BIAO, "ZQuery_HUI_YUAN_BIAO");
    query(ZQuery_SHUI_LV_BIAO, "ZQuery_SHUI_LV_BIAO");
    query(ZQuery_YOU_HUI_MA_BIAO, "ZQuery_YOU_HUI_MA_BIAO");
    query(ZQuery1, "ZQuery1");

    buildMenus();

    // Handlers.
    connect(BitBtn_Read_Barcode, &QPushButton::clicked, this, [this] { BitBtn_Read_BarcodeClick(); });
    connect(BitBtn_Select_Items, &QPushButton::clicked, this, [this] { BitBtn_Select_ItemsClick(); });
    connect(BitBtn_Payment, &QPushButton::clicked, this, [this] { BitBtn_PaymentClick(); });
    connect(BitBtn_Relogin, &QPushButton::clicked, this, [this] { BitBtn_ReloginClick(); });
    connect(BitBtn_Empty_Items, &QPushButton::clicked, this, [this] { BitBtn_Empty_ItemsClick(); });
    connect(BitBtn_Shipping_Items, &QPushButton::clicked, this, [this] { BitBtn_Shipping_ItemsClick(); });
    connect(BitBtn_Lock_System, &QPushButton::clicked, this, [] {
        if (form_main) form_main->Lock_System();
    });
    connect(Edit_Barcode, &QLineEdit::textChanged, this, [this] { Edit_BarcodeChange(); });
    connect(Edit_Tax, &QLineEdit::textChanged, this, [this] { Edit_TaxChange(); });
    connect(Edit_Total, &QLineEdit::textChanged, this, [this] { Edit_TotalChange(); });
    connect(Edit_Shipping, &QLineEdit::textEdited, this, [this] { m_shippingTyped = true; });
    // The operator panel follows the cashier box, also when a relogin sets it.
    connect(Edit_Cashier, &QLineEdit::textChanged, this,
            [this] { Set_Status_Text(2, QStringLiteral("操作员：") + Edit_Cashier->text().trimmed()); });
    connect(Edit_Quantity, &QLineEdit::textEdited, this, [this] { m_quantityTyped = true; });
    // Enter applies the fee at once (the box's hint says so).
    connect(Edit_Shipping, &QLineEdit::returnPressed, this, [this] { Edit_ShippingExit(); });
    connect(ListBox_Barcodes, &QListWidget::itemClicked, this, [this] { ListBox_BarcodesClick(); });
    connect(CheckBox_PIN_YIN, &QCheckBox::toggled, this, [this](bool on) { MenuItem_PIN_YIN->setChecked(on); });

    Edit_Barcode->installEventFilter(this);
    Memo_Keys->installEventFilter(this);
    Edit_Receipt_Id->installEventFilter(this);
    Image1->installEventFilter(this);
    GroupBox_Ship_Info->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Barcode, Edit_Card_Id, ComboBox_Price_Type, Memo_Keys,
                                                       ComboBox_Salesman, Edit_Promo_Code, Edit_Cashier_ID, DateEdit1,
                                                       Edit_Quantity, Edit_Shipping}) {
        w->installEventFilter(this);
        m_entryControls << w;
    }
}

void Tform_sales::buildMenus()
{
    auto action = [this](QMenu* menu, QAction*& a, const char* name, const QString& caption, bool checkable = false) {
        a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        return a;
    };

    PopupMenu_MO_LING = new QMenu(this);
    PopupMenu_MO_LING->setObjectName(QStringLiteral("PopupMenu_MO_LING"));
    action(PopupMenu_MO_LING, MenuItem_MoLing_Yuan, "MenuItem_MoLing_Yuan", QStringLiteral("抹零取整到元"));
    action(PopupMenu_MO_LING, MenuItem_MoLing_JIao, "MenuItem_MoLing_JIao", QStringLiteral("抹零取整到角"));
    action(PopupMenu_MO_LING, MenuItem_MoLing_Fen, "MenuItem_MoLing_Fen", QStringLiteral("抹零取整到分"));
    PopupMenu_MO_LING->addSeparator();
    action(PopupMenu_MO_LING, MenuItem_SiShe_Yuan, "MenuItem_SiShe_Yuan", QStringLiteral("四舍五入到元"));
    action(PopupMenu_MO_LING, MenuItem_SiShe_Jiao, "MenuItem_SiShe_Jiao", QStringLiteral("四舍五入到角"));
    action(PopupMenu_MO_LING, MenuItem_SiShe_Fen, "MenuItem_SiShe_Fen", QStringLiteral("四舍五入到分"));
    PopupMenu_MO_LING->addSeparator();
    action(PopupMenu_MO_LING, MenuItem_Show_Title, "MenuItem_Show_Title", QStringLiteral("标题显示合计"), true);
    MenuItem_Show_Title->setChecked(true);
    action(PopupMenu_MO_LING, MenuItem_ji_suan_qi, "MenuItem_ji_suan_qi", QStringLiteral("显折扣计算器"), true);
    action(PopupMenu_MO_LING, MenuItem15, "MenuItem15", QStringLiteral("设置背景颜色"));
    action(PopupMenu_MO_LING, MenuItem14, "MenuItem14", QStringLiteral("设置字体颜色"));

    connect(MenuItem_MoLing_Yuan, &QAction::triggered, this, [this] { MenuItem_MoLing_YuanClick(); });
    connect(MenuItem_MoLing_JIao, &QAction::triggered, this, [this] { MenuItem_MoLing_JIaoClick(); });
    connect(MenuItem_MoLing_Fen, &QAction::triggered, this, [this] { MenuItem_MoLing_FenClick(); });
    connect(MenuItem_SiShe_Yuan, &QAction::triggered, this, [this] { MenuItem_SiShe_YuanClick(); });
    connect(MenuItem_SiShe_Jiao, &QAction::triggered, this, [this] { MenuItem_SiShe_JiaoClick(); });
    connect(MenuItem_SiShe_Fen, &QAction::triggered, this, [this] { MenuItem_SiShe_FenClick(); });
    // Qt has flipped the tick when the menu item is chosen; the command
    // flips it itself when it is called directly.
    connect(MenuItem_Show_Title, &QAction::triggered, this, [this] {
        MenuItem_Show_Title->setChecked(!MenuItem_Show_Title->isChecked());
        MenuItem_Show_TitleClick();
    });
    connect(MenuItem15, &QAction::triggered, this, [this] { MenuItem15Click(); });
    connect(MenuItem14, &QAction::triggered, this, [this] { MenuItem14Click(); });

    PopupMenu_DBGrid_Sales = new QMenu(this);
    PopupMenu_DBGrid_Sales->setObjectName(QStringLiteral("PopupMenu_DBGrid_Sales"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Edit_Quantity, "MenuItem_Edit_Quantity", QStringLiteral("修改数量(*)"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Edit_Price, "MenuItem_Edit_Price", QStringLiteral("修改单价(~)"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Edit_Amount, "MenuItem_Edit_Amount", QStringLiteral("修改金额($)"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Edit_Discount_Rate, "MenuItem_Edit_Discount_Rate", QStringLiteral("修改折扣率(/)"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Edit_Discount, "MenuItem_Edit_Discount", QStringLiteral("修改折扣金额(>)"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Quantity_Add, "MenuItem_Quantity_Add", QStringLiteral("数量加一(+)"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Quantity_Reduce, "MenuItem_Quantity_Reduce", QStringLiteral("数量减一(-)"));
    MenuItem_Line3 = PopupMenu_DBGrid_Sales->addSeparator();
    MenuItem_Line3->setObjectName(QStringLiteral("MenuItem_Line3"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Set_Gift, "MenuItem_Set_Gift", QStringLiteral("设为赠品"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Cancel_Gift, "MenuItem_Cancel_Gift", QStringLiteral("取消赠品"));
    action(PopupMenu_DBGrid_Sales, MenuItem_No_Tax, "MenuItem_No_Tax", QStringLiteral("免税"));
    action(PopupMenu_DBGrid_Sales, MenuItem_Do_Tax, "MenuItem_Do_Tax", QStringLiteral("征税"));
    MenuItem3 = PopupMenu_DBGrid_Sales->addSeparator();
    MenuItem3->setObjectName(QStringLiteral("MenuItem3"));
    MenuItem_Qu_Zheng = PopupMenu_DBGrid_Sales->addMenu(QStringLiteral("取整模式"));
    MenuItem_Qu_Zheng->setObjectName(QStringLiteral("MenuItem_Qu_Zheng"));
    action(MenuItem_Qu_Zheng, MenuItem_Zheng_Ti, "MenuItem_Zheng_Ti", QStringLiteral("整体取整"), true);
    action(MenuItem_Qu_Zheng, MenuItem_Mei_Xiang, "MenuItem_Mei_Xiang", QStringLiteral("平均到每项"), true);
    MenuItem_Mei_Xiang->setChecked(true);
    QMenu* saleSettings = PopupMenu_DBGrid_Sales->addMenu(QStringLiteral("销售设置"));
    action(saleSettings, MenuItem_PIN_YIN, "MenuItem_PIN_YIN", QStringLiteral("拼音查询"), true);
    action(saleSettings, MenuItem_AutoDate, "MenuItem_AutoDate", QStringLiteral("自动日期"), true);
    MenuItem_AutoDate->setChecked(true);
    action(saleSettings, MenuItem_Lock_Salesman, "MenuItem_Lock_Salesman", QStringLiteral("锁定销售员"), true);
    action(saleSettings, MenuItem_Lock_Price_Type, "MenuItem_Lock_Price_Type", QStringLiteral("锁定价格类型"), true);
    action(saleSettings, MenuItem_Lock_Discount_Rate, "MenuItem_Lock_Discount_Rate", QStringLiteral("锁定折扣率"), true);
    // The rounding-scope ticks are set by their commands.
    for (QAction* a : {MenuItem_Zheng_Ti, MenuItem_Mei_Xiang}) a->setCheckable(true);
    connect(MenuItem_Zheng_Ti, &QAction::triggered, this, [this] { MenuItem_Zheng_TiClick(); });
    connect(MenuItem_Mei_Xiang, &QAction::triggered, this, [this] { MenuItem_Mei_XiangClick(); });
    connect(MenuItem_PIN_YIN, &QAction::toggled, this, [this](bool on) {
        if (CheckBox_PIN_YIN->isChecked() != on) CheckBox_PIN_YIN->setChecked(on);
    });

    PopupMenu_Keys = new QMenu(this);
    PopupMenu_Keys->setObjectName(QStringLiteral("PopupMenu_Keys"));
    action(PopupMenu_Keys, MenuItem_Hide_Key_List, "MenuItem_Hide_Key_List", QStringLiteral("隐藏快捷键列表(&H)"));
    connect(MenuItem_Hide_Key_List, &QAction::triggered, this, [this] { MenuItem_Hide_Key_ListClick(); });

    PopupMenu_Shipping = new QMenu(this);
    PopupMenu_Shipping->setObjectName(QStringLiteral("PopupMenu_Shipping"));
    action(PopupMenu_Shipping, MenuItem_Edit_Shipping_Information, "MenuItem_Edit_Shipping_Information",
           QStringLiteral("编辑"));
    action(PopupMenu_Shipping, MenuItem_Delete_Shipping_Information, "MenuItem_Delete_Shipping_Information",
           QStringLiteral("删除"));
    connect(MenuItem_Edit_Shipping_Information, &QAction::triggered, this,
            [this] { MenuItem_Edit_Shipping_InformationClick(); });
    connect(MenuItem_Delete_Shipping_Information, &QAction::triggered, this,
            [this] { MenuItem_Delete_Shipping_InformationClick(); });
    connect(BitBtn_Shipping_PopupMenu, &QPushButton::clicked, this, [this] {
        PopupMenu_Shipping->popup(
            BitBtn_Shipping_PopupMenu->mapToGlobal(QPoint(0, BitBtn_Shipping_PopupMenu->height())));
    });
    Memo_Keys->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo_Keys, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu_Keys->popup(Memo_Keys->mapToGlobal(p)); });
    DBGrid_Sales->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid_Sales, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu_DBGrid_Sales->popup(DBGrid_Sales->viewport()->mapToGlobal(p)); });
}

void Tform_sales::FormCreate()
{
    // 1. Key timing: the first keystrokes count as held long enough.
    Key_Down_Tick = 0;
    Key_Up_Tick = 36;
    Key_Hold_Ms = 36;
    Discount_Rate_Drives = true;

    // 3. The receipt exchange files of an earlier checkout; a new sale has
    // no delivery details yet.
    for (const char* f : {"receipts\\items_list.txt", "receipts\\receipt_text.ini"}) {
        const QString path = Program_Path(QString::fromLatin1(f));
        if (QFile::exists(path)) QFile::remove(path);
    }
    Forget_Open_Sale_Shipping();

    // 4. The line table.
    Define_Sale_Lines(*MemDataset_Sales);
    MemDataset_Sales->BeforePost = [this](TDataSet& ds) { return MemDataset_SalesBeforePost(ds); };
    MemDataset_Sales->AfterPost = [this](TDataSet& ds) { MemDataset_SalesAfterPost(ds); };
    MemDataset_Sales->AfterDelete = [this](TDataSet& ds) { MemDataset_SalesAfterPost(ds); };
    MemDataset_Sales->AfterOpen = [this](TDataSet& ds) { MemDataset_SalesAfterOpen(ds); };
    Datasource_Sales->SetDataSet(MemDataset_Sales);
    Datasource_Sales->OnDataChange = [this](TDataSource&) { Datasource_SalesDataChange(); };
    DBGrid_Sales->SetDataSource(Datasource_Sales);
    // Column 0 (the line key field) shows the line numbers.
    DBGrid_Sales->setItemDelegateForColumn(0, new Sales_Line_Number_Delegate(DBGrid_Sales));
    DBGrid_Sales->SetRowSelect(true);
    MemDataset_SalesAfterOpen(*MemDataset_Sales);

    // 6. Price types.
    ComboBox_Price_Type->clear();
    ComboBox_Price_Type->addItems({QStringLiteral("零售价"), QStringLiteral("会员价"), QStringLiteral("批发价")});
    ComboBox_Price_Type->setCurrentIndex(0);

    // 7. Initial box contents.
    const QString zero = Format_Money(Money_Format, Currency());
    Edit_Quantity->setText(zero);
    Edit_Subtotal->setText(zero);
    Edit_Discount_Rate->setText(Format_Money(Quantity_Format, Currency::fromDouble(No_Discount_Rate(Discount_Type))));
    for (QLineEdit* e : {Edit_Discount, Edit_Tax_Rate, Edit_Tax, Edit_Point, Edit_Total, Edit_Shipping})
        e->setText(zero);
    for (QLineEdit* e : {Edit_Quantity, Edit_Subtotal, Edit_SubTotal1, Edit_Discount_Rate, Edit_Discount, Edit_Tax_Rate,
                         Edit_Tax, Edit_Point, Edit_Shipping})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit_Total->setAlignment(Qt::AlignCenter);

    // 8. Boxes that only show.
    const QColor buttonFace = palette().color(QPalette::Button);
    auto showOnly = [&](QLineEdit* e) {
        e->setReadOnly(true);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, buttonFace);
        e->setPalette(p);
    };
    for (QLineEdit* e : {Edit_Receipt_Id, Edit_Quantity, Edit_Subtotal, Edit_Tax, Edit_Tax_Rate}) showOnly(e);
    Edit_SubTotal1->setReadOnly(true);

    // 9. Rights.
    if (!Sales_Has_Right(QStringLiteral("Q_XIU_GAI_ZONG_JI"))) Edit_Total->setReadOnly(true);
    if (!Sales_Has_Right(QStringLiteral("Q_XIU_GAI_ZHE_KOU"))) {
        showOnly(Edit_Discount);
        showOnly(Edit_Discount_Rate);
        MenuItem_Lock_Discount_Rate->setEnabled(false);
    }
    if (!Sales_Has_Right(QStringLiteral("Q_XIU_GAI_JIA_GE"))) {
        ComboBox_Price_Type->setEnabled(false);
        Edit_Total->setReadOnly(true);
        MenuItem_Lock_Price_Type->setEnabled(false);
    }
    if (!Sales_Has_Right(QStringLiteral("Q_SHE_WEI_ZENG_PIN"))) {
        MenuItem_Set_Gift->setVisible(false);
        MenuItem_Cancel_Gift->setVisible(false);
        MenuItem_Line3->setVisible(false);
    }
    // The line tax commands go with the main window's tax menu.
    bool taxMenu = true;
    if (form_main && form_main->MenuItem_Taxes) taxMenu = form_main->MenuItem_Taxes->menuAction()->isVisible();
    MenuItem_No_Tax->setVisible(taxMenu);
    MenuItem_Do_Tax->setVisible(taxMenu);
    MenuItem3->setVisible(Sales_Is_Administrator());

    // 10. Cashier and sale date.
    Edit_Cashier->setText(Current_Employee_Code);
    QDate today = QDate::currentDate();
    if (Shared_Connection().isConnected()) {
        try {
            today = Server_Now().date();
        } catch (const DbError&) {
        }
    }
    DateEdit1->setDate(today);

    // 11. The rounding menu on the total box and the checkout button.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Total, BitBtn_Payment}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { PopupMenu_MO_LING->popup(w->mapToGlobal(p)); });
    }

    // 12. Look of the total and payment boxes.
    QFont f = Edit_Total->font();
    f.setBold(true);
    f.setPointSize(22);
    Edit_Total->setFont(f);
    QPalette p = Edit_Total->palette();
    p.setColor(QPalette::Text, Qt::red);
    Edit_Total->setPalette(p);
    QFont change = Edit_Zhao_Ling->font();
    change.setBold(true);
    change.setPointSize(18);
    Edit_Zhao_Ling->setFont(change);
    QPalette g = Edit_Zhao_Ling->palette();
    g.setColor(QPalette::Text, Qt::darkGreen);
    Edit_Zhao_Ling->setPalette(g);
    QFont barcodeFont = Edit_Barcode->font();
    barcodeFont.setPointSize(12);
    Edit_Barcode->setFont(barcodeFont);
    for (QLineEdit* e : {Edit_Ying_Fu, Edit_Shi_Shou, Edit_Zhao_Ling}) e->setText(zero);
    Label_Member_Information->clear();

    // 13. The cashier as the salesman of every line.
    if (Salesman_Is_Cashier) {
        ComboBox_Salesman->setEditText(Edit_Cashier->text().trimmed());
        MenuItem_Lock_Salesman->setChecked(true);
        ComboBox_Salesman->setEnabled(false);
    }

    // 14. The gateway of the sales text message.
    TIniFile sms(Program_Path(QStringLiteral("sms.ini")));
    Sms_Gateway_Host = sms.ReadString(QStringLiteral("set"), QStringLiteral("ghostname"), QStringLiteral("127.0.0.1"));
    Sms_Gateway_Port = sms.ReadInteger(QStringLiteral("set"), QStringLiteral("gport"), 4002);

    m_settingsHook = Add_Settings_Loaded_Hook([this](Connection& c) {
        Q_UNUSED(c);
        Settings_Loaded();
    });
    Datasource_SalesDataChange();
}

void Tform_sales::Settings_Loaded()
{
    const QString salesman = ComboBox_Salesman->currentText();
    ComboBox_Salesman->clear();
    ComboBox_Salesman->addItems(Salesman_Combo_Items(Shared_Connection()));
    ComboBox_Salesman->setEditText(salesman);
    QString till;
    if (Stored_Till_Id(&till)) Edit_Cashier_ID->setText(till);
    Edit_Cashier->setText(Current_Employee_Code);
    Panel_Company_Name->setText(Shop_Name.trimmed());
}

// ============================================================================
// Item entry
// ============================================================================

QString Tform_sales::Price_Text(Currency v) const { return Format_Money(Money_Format, v); }
QString Tform_sales::Quantity_Text(Currency v) const { return Format_Money(Quantity_Format, v); }

int Tform_sales::Tick() const { return Tick_Count ? Tick_Count() : monotonicTick(); }

bool Tform_sales::Ask_First_Run_Values()
{
    // 1. The shop name, once per machine.
    if (Panel_Company_Name->text().trimmed().isEmpty()) {
        QString reply = Panel_Company_Name->text();
        if (!Input_Box(QStringLiteral("店铺名称"), QStringLiteral("初次使用前，必须先输入您的店铺名称: "), reply))
            return false;
        if (reply.trimmed().isEmpty()) {
            Show_Message(QStringLiteral("店铺名称不能为空！"));
            return false;
        }
        if (Is_Local_Server()) {
            Connection& c = Shared_Connection();
            if (Sql_Value(c, QStringLiteral("select count(*) from GONG_SI_XIN_XI_BIAO")).toInt() > 0)
                Sql_Exec(c, QStringLiteral("update GONG_SI_XIN_XI_BIAO set MING_CHENG=?"), {reply.trimmed()});
            else
                Sql_Exec(c, QStringLiteral("insert into GONG_SI_XIN_XI_BIAO (MING_CHENG) values (?)"), {reply.trimmed()});
        } else {
            TIniFile(Program_Path(QStringLiteral("settings\\company.ini")))
                .WriteString(QStringLiteral("Company"), QStringLiteral("Name"), reply.trimmed());
        }
        Shop_Name = reply;
    } else {
        Shop_Name = Panel_Company_Name->text();
    }
    Panel_Company_Name->setText(Shop_Name.trimmed());

    // 2. The till number, once per machine.
    TIniFile ids(Program_Path(QStringLiteral("Privates\\cashier_id.ini")));
    Edit_Cashier_ID->setText(ids.ReadString(QStringLiteral("Cashier"), QStringLiteral("ID")));
    if (Edit_Cashier_ID->text().trimmed().isEmpty()) {
        QString reply;
        if (!Input_Box(QStringLiteral("收银台编号"),
                       QStringLiteral("初次使用前，必须先输入当前收银台编号(如01，02等,不收银的电脑请输入00): "), reply))
            return false;
        if (reply.trimmed().isEmpty()) {
            Show_Message(QStringLiteral("收银台编号不能为空！"));
            return false;
        }
        Edit_Cashier_ID->setText(reply);
        ids.WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), reply.trimmed());
        Till_Id = reply;
    }
    return true;
}

void Tform_sales::BitBtn_Read_BarcodeClick()
{
    if (!Ask_First_Run_Values()) return;

    // 3. Nothing typed.
    if (Edit_Barcode->text().trimmed().isEmpty()) {
        Show_Message(QStringLiteral("请输入商品条码。"));
        Edit_Barcode->clear();
        Focus_Barcode();
        return;
    }

    // 4. A scan while a paid sale is still shown starts a new sale.
    QString code = Edit_Barcode->text().trimmed();
    if (!DBGrid_Sales->isEnabled()) BitBtn_Empty_ItemsClick();
    if (Edit_Barcode->text() != code) Edit_Barcode->setText(code);

    // The look-ups of one entry read in one transaction, ended before
    // anything is shown or posted.
    Lookup_Transaction lookups(this);

    // 5. Scale barcode.
    const Scale_Reading scale = Decode_Scale_Barcode(code, Scale_Layout_From_Settings());
    code = scale.code;

    TZQuery* q = ZQuery_SHANG_PIN_BIAO;
    q->Close();
    bool byId = false;
    // 6. An item id picked from the hit list.
    if (code.startsWith(QLatin1String("@-")) && Is_Numeric(code.mid(2))) {
        code = code.mid(2);
        byId = true;
        q->SetSQL(Lookup_Sql::Item_By_Code);
        q->ParamByName(QStringLiteral("ID"))->SetValue(Lookup_Sql::Number(code));
        q->Open();
        if (q->RecordCount() != 1) {
            Not_Found();
            return;
        }
    } else {
        // 7. Barcode, within the chosen warehouse.
        QString sql = Lookup_Sql::Item_By_Barcode;
        const QString warehouse = ComboBox_CANG_KU->currentText();
        const bool byWarehouse = !ComboBox_CANG_KU->isHidden() && warehouse != All_Warehouses
                              && !warehouse.trimmed().isEmpty();
        if (byWarehouse) sql += QStringLiteral(" and UPPER(CANG_KU)=UPPER(:CANG_KU)");
        q->SetSQL(sql);
        q->ParamByName(QStringLiteral("TIAO_MA"))->SetValue(Lookup_Sql::Text(code));
        if (byWarehouse) q->ParamByName(QStringLiteral("CANG_KU"))->SetAsString(warehouse.trimmed());
        q->Open();
        // 8. Name, in any warehouse.
        if (q->IsEmpty()) {
            q->Close();
            q->SetSQL(Lookup_Sql::Item_By_Name);
            q->ParamByName(QStringLiteral("PIN_MING"))->SetValue(Lookup_Sql::Text(code));
            q->Open();
        }
    }
    Q_UNUSED(byId);

    // 9. Several hits, a gift card, nothing.
    const int hits = q->RecordCount();
    if (hits >= 2) {
        if (Find_Component(QStringLiteral("form_select_item"))) return;
        ListBox_Barcodes->hide();
        Open_Item_Picker(code.trimmed());
        return;
    }
    if (hits == 1) {
        Build_Item_Line(q, scale);
        return;
    }
    q->Close();
    q->SetSQL(Lookup_Sql::Gift_Card_By_Number);
    q->ParamByName(QStringLiteral("KA_HAO"))->SetValue(Lookup_Sql::Text(code));
    q->Open();
    if (q->RecordCount() == 1) {
        Build_Gift_Card_Line();
        return;
    }
    if (q->IsEmpty()) Not_Found();
}

void Tform_sales::End_Lookups()
{
    if (m_lookups) m_lookups->commit();
}

void Tform_sales::Undo_Lookups()
{
    if (m_lookups) m_lookups->rollback();
}

void Tform_sales::Not_Found()
{
    End_Lookups();
    Beep(500, 100);
    Show_Message(QStringLiteral("找不到此商品。"));
    Edit_Barcode->clear();
    Focus_Barcode();
}

void Tform_sales::Open_Item_Picker(const QString& searchText)
{
    End_Lookups();
    if (Find_Component(QStringLiteral("form_select_item"))) return;
    if (!pickerOpener()) {
        Show_Message(Not_Available);
        return;
    }
    pickerOpener()(searchText, ComboBox_CANG_KU->currentText());
}

void Tform_sales::Add_Item_Line(TDataSet& item)
{
    if (!MemDataset_Sales->Active()) MemDataset_Sales->Open();
    Build_Item_Line(&item, Decode_Scale_Barcode(Edit_Barcode->text().trimmed(), Scale_Layout_From_Settings()));
}

void Tform_sales::Build_Item_Line(TDataSet* item, const Scale_Reading& scale)
{
    TMemDataset* ds = MemDataset_Sales;
    const QString itemId = item->FieldByName(QStringLiteral("ID"))->AsString();
    const double retail = item->FieldByName(QStringLiteral("LING_SHOU_JIA"))->AsFloat();

    // An amount barcode cannot be turned into a quantity without a price.
    if (!scale.amount.isZero() && Money(retail).isZero()) {
        End_Lookups();
        Show_Message(QStringLiteral("此商品零售价为0，不能按金额条码销售。"));
        Edit_Barcode->clear();
        Focus_Barcode();
        return;
    }

    // 10.1 The quantity this entry adds.
    double entryQuantity = 1;
    if (!scale.amount.isZero())
        entryQuantity = Scale_Amount_Quantity(scale.amount, retail, Money_Format).toDouble();
    else if (!scale.weight.isZero())
        entryQuantity = scale.weight.toDouble();

    // 10.2 The quantity of the item on the whole sale.
    double saleQuantity = entryQuantity;
    for (int r = 0; r < ds->ViewRowCount(); ++r)
        ds->WithViewRow(r, [&] {
            if (S(ds, ID1) == itemId) saleQuantity += F(ds, SHU_LIANG);
        });

    // 10.3 The line that takes the item.
    bool inserting = true;
    if (Merge_Same_Item && !ds->IsEmpty() && !S(ds, ID1).trimmed().isEmpty()) {
        if (S(ds, ID1) == itemId || ds->Locate(QString::fromLatin1(ID1), itemId)) {
            ds->Edit();
            inserting = false;
        }
    }
    if (inserting) ds->Append();
    // The views hear of the line once it is filled in.
    Controls_Held held(ds);

    auto itemText = [&](const char* name) { return item->FieldByName(QLatin1String(name))->AsString(); };
    auto itemMoney = [&](const char* name) { return item->FieldByName(QLatin1String(name))->AsCurrency(); };
    auto itemReal = [&](const char* name) { return item->FieldByName(QLatin1String(name))->AsFloat(); };

    // 10.4 Item fields and prices by price type (L1).
    const int priceType = ComboBox_Price_Type->currentIndex();
    SetS(ds, ID1, itemId);
    SetS(ds, TIAO_MA, itemText("TIAO_MA"));
    SetS(ds, PIN_MING, itemText("PIN_MING"));
    SetS(ds, LEI_BIE, itemText("LEI_BIE"));
    SetS(ds, CANG_KU, itemText("CANG_KU"));
    SetC(ds, JIN_JIA, itemMoney("JIN_JIA"));
    SetF(ds, YUAN_JIA, retail);
    SetF(ds, SHOU_JIA, Price_For_Price_Type(priceType, retail, itemReal("HUI_YUAN_JIA"), itemReal("PI_FA_JIA"),
                                            itemReal("YUAN_GONG_JIA")));
    SetC(ds, CHENG_BEN_JIA, itemMoney("JIN_JIA"));
    if (inserting) {
        for (const char* flag : {CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG}) {
            const TField* f = item->FieldByName(QLatin1String(flag));
            SetV(ds, flag, f->IsNull() ? QVariant() : QVariant(f->AsBoolean()));
        }
    }

    // 10.5 Discount rate (L2).
    if (inserting) SetF(ds, ZHE_KOU_LV, Derived_Discount_Rate(F(ds, YUAN_JIA), F(ds, SHOU_JIA), Discount_Type));
    if (priceType == 0) {
        const QString rateBox = Edit_Discount_Rate->text().trimmed();
        SetF(ds, ZHE_KOU_LV, rateBox.isEmpty() ? No_Discount_Rate(Discount_Type) : Text_To_Currency(rateBox).toDouble());
    }
    const Category_Rule categoryRule = Sales_Category_Rule(S(ds, LEI_BIE));
    if (!categoryRule.discountRate.isZero()) SetF(ds, ZHE_KOU_LV, categoryRule.discountRate.toDouble());

    // 10.6 Quantity and gross amount.
    const double listPrice = F(ds, YUAN_JIA);
    if (!scale.amount.isZero()) {
        const double q = Scale_Amount_Quantity(scale.amount, listPrice, Money_Format).toDouble();
        if (inserting) {
            SetF(ds, SHU_LIANG, q);
            SetC(ds, ZONG_JIN_E, scale.amount);
        } else {
            SetF(ds, SHU_LIANG, Money(listPrice).isZero() ? 0.0 : F(ds, SHU_LIANG) + q);
            SetC(ds, ZONG_JIN_E, C(ds, ZONG_JIN_E) + scale.amount);
        }
    } else {
        const double add = scale.weight.isZero() ? 1.0 : scale.weight.toDouble();
        SetF(ds, SHU_LIANG, inserting ? add : F(ds, SHU_LIANG) + add);
        SetC(ds, ZONG_JIN_E, Money(listPrice * F(ds, SHU_LIANG)));
    }

    // 10.7 Selling price (L3), amounts (L4), cost and profit (L5).
    const bool discountable = Flag(ds, CAN_YU_DA_ZHE) == Tri_Flag::True;
    SetF(ds, SHOU_JIA, Price_From_Rate(listPrice, F(ds, ZHE_KOU_LV), Discount_Type, discountable));
    const Line_Amounts amounts = Compute_Line_Amounts(listPrice, F(ds, SHOU_JIA), F(ds, SHU_LIANG), C(ds, ZONG_JIN_E));
    SetC(ds, ZHE_KOU_JIN_E, amounts.discount);
    SetF(ds, SHI_SHOU_JIN_E, C(ds, ZONG_JIN_E).toDouble() - amounts.discount.toDouble());
    // The item row at hand holds its commission and points (NULL: no value).
    auto itemValue = [&](const char* name) -> std::optional<Currency> {
        const TField* f = item->FieldByName(QLatin1String(name));
        if (f->IsNull()) return std::nullopt;
        return f->AsCurrency();
    };
    const Line_Profit profit = Compute_Line_Profit(F(ds, SHOU_JIA), C(ds, CHENG_BEN_JIA), F(ds, SHU_LIANG),
                                                   itemValue("TI_CHENG"));
    SetC(ds, CHENG_BEN_JIN_E, profit.cost);
    SetC(ds, TI_CHENG_JIN_E, profit.commission);
    SetC(ds, LI_RUN_JIN_E, profit.profit);

    // 10.8 Stock left after this sale; an empty shelf may open a big pack.
    const Currency stock = itemMoney("KU_CUN_SHU_LIANG");
    Currency unpacked;
    if (stock <= Currency()) unpacked = Sales_Unpack_Bulk_Item(itemText("TIAO_MA"), itemText("CANG_KU"));
    const double sold = Merge_Same_Item ? F(ds, SHU_LIANG) : saleQuantity;
    SetC(ds, KU_CUN_SHU_LIANG, Money(stock.toDouble() - sold) + unpacked);

    // 10.9 Sale fields.
    SetS(ds, SHOU_YIN_YUAN, Edit_Cashier->text().trimmed());
    SetS(ds, SHOU_YIN_TAI, Edit_Cashier_ID->text().trimmed());
    SetS(ds, GONG_SI_MING_CHENG, Shop_Name);
    SetV(ds, SHI_JIAN, QDateTime(DateEdit1->date(), QTime(0, 0)));
    SetV(ds, JIA_GE_LEI_XING, priceType);
    SetS(ds, YE_WU_LEI_XING, QStringLiteral("0"));
    SetS(ds, HUI_YUAN_KA_HAO, Edit_Card_Id->text().trimmed());

    // 10.10 Taxes (L6).
    Apply_Line_Taxes({itemText("SHUI_LV1"), itemText("SHUI_LV2"), itemText("SHUI_LV3")});

    // 10.11 Descriptive fields.
    for (const char* name : {HUO_HAO, LEI_BIE, CANG_KU, PIN_PAI, DAN_WEI, GUI_GE, YAN_SE, CHI_MA, CHAN_DI, CAI_ZHI,
                             GONG_YING_SHANG})
        SetS(ds, name, itemText(name));
    SetS(ds, XIAO_SHOU_YUAN, ComboBox_Salesman->currentText());

    // 10.12 Points (L7).
    const Points_Values known{itemValue("JI_FEN"), categoryRule.pointsRatio};
    SetC(ds, JI_FEN, Line_Points(&known));

    // 10.13 Post: the line check and the totals run.
    held.release();
    ds->Post();
    End_Lookups();
    Edit_Barcode->clear();
    Focus_Barcode();
}

void Tform_sales::Build_Gift_Card_Line()
{
    TZQuery* card = ZQuery_SHANG_PIN_BIAO;
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active()) ds->Open();
    const QString number = card->FieldByName(QStringLiteral("KA_HAO"))->AsString();
    const Currency amount = card->FieldByName(QStringLiteral("JIN_E"))->AsCurrency();
    ds->Append();
    SetS(ds, ID1, QStringLiteral("-1"));
    SetS(ds, PIN_MING, number);
    SetS(ds, TIAO_MA, number);
    SetF(ds, YUAN_JIA, amount.toDouble());
    SetC(ds, JIN_JIA, amount);
    SetF(ds, SHU_LIANG, 1);
    SetF(ds, ZHE_KOU_LV, No_Discount_Rate(Discount_Type));
    SetV(ds, CAN_YU_DA_ZHE, true);
    SetV(ds, CAN_YU_JI_FEN, true);
    SetV(ds, CAN_YU_TI_CHENG, false);
    SetC(ds, ZONG_JIN_E, Money(F(ds, YUAN_JIA) * F(ds, SHU_LIANG)));
    SetF(ds, SHOU_JIA, Price_From_Rate(F(ds, YUAN_JIA), F(ds, ZHE_KOU_LV), Discount_Type, true));
    const Line_Amounts a = Compute_Line_Amounts(F(ds, YUAN_JIA), F(ds, SHOU_JIA), F(ds, SHU_LIANG), C(ds, ZONG_JIN_E));
    SetC(ds, ZHE_KOU_JIN_E, a.discount);
    SetF(ds, SHI_SHOU_JIN_E, a.actual);
    SetC(ds, KU_CUN_SHU_LIANG, Currency());
    SetS(ds, XIAO_SHOU_YUAN, ComboBox_Salesman->currentText().trimmed());
    SetS(ds, SHOU_YIN_YUAN, Edit_Cashier->text().trimmed());
    SetS(ds, SHOU_YIN_TAI, Edit_Cashier_ID->text().trimmed());
    SetS(ds, GONG_SI_MING_CHENG, Shop_Name);
    SetV(ds, SHI_JIAN, QDateTime(DateEdit1->date(), QTime(0, 0)));
    SetV(ds, JIA_GE_LEI_XING, ComboBox_Price_Type->currentIndex());
    SetS(ds, YE_WU_LEI_XING, QStringLiteral("0"));
    SetS(ds, HUI_YUAN_KA_HAO, Edit_Card_Id->text().trimmed());
    SetS(ds, GONG_YING_SHANG, QString());
    SetS(ds, CANG_KU, ComboBox_CANG_KU->currentText().trimmed());
    SetC(ds, CHENG_BEN_JIA, Currency());
    SetC(ds, CHENG_BEN_JIN_E, Currency());
    SetC(ds, TI_CHENG_JIN_E, Currency());
    SetC(ds, LI_RUN_JIN_E, Money(F(ds, SHOU_JIA) * F(ds, SHU_LIANG)));
    for (const char* n : {Tax_Name1, Tax_Name2, Tax_Name3}) SetS(ds, n, QString());
    for (const char* n : {Tax_Rate1, Tax_Value1, Tax_Rate2, Tax_Value2, Tax_Rate3, Tax_Value3}) SetC(ds, n, Currency());
    SetC(ds, JI_FEN, Line_Points());
    ds->Post();
    End_Lookups();
    Edit_Barcode->clear();
    Focus_Barcode();
}

bool Tform_sales::Member_Loaded() const
{
    return !Edit_Card_Id->text().trimmed().isEmpty() && ZQuery_HUI_YUAN_BIAO->Active()
        && ZQuery_HUI_YUAN_BIAO->RecordCount() == 1;
}

bool Tform_sales::Member_Tax_Exempt() const
{
    TZQuery* m = ZQuery_HUI_YUAN_BIAO;
    const QString card = Edit_Card_Id->text().trimmed();
    if (!m->Active() || m->IsEmpty() || card.isEmpty()) return false;
    if (card != m->FieldByName(QStringLiteral("KA_HAO"))->AsString()) return false;
    // Only a member marked tax-free buys without taxes.
    const TField* f = m->FindField(QStringLiteral("MIAN_SHUI"));
    return f && !f->IsNull() && f->AsInteger() == 1;
}

void Tform_sales::Apply_Line_Taxes(const QStringList& taxNames)
{
    TMemDataset* ds = MemDataset_Sales;
    static const char* const nameFields[3] = {Tax_Name1, Tax_Name2, Tax_Name3};
    static const char* const rateFields[3] = {Tax_Rate1, Tax_Rate2, Tax_Rate3};
    static const char* const valueFields[3] = {Tax_Value1, Tax_Value2, Tax_Value3};
    std::array<Currency, 3> rates;
    for (int k = 0; k < 3; ++k) {
        const QString name = taxNames.value(k);
        SetS(ds, nameFields[k], name);
        if (name.trimmed().isEmpty()) continue;
        TZQuery* t = ZQuery_SHUI_LV_BIAO;
        t->Close();
        t->SetSQL(QStringLiteral("select * from SHUI_LV_BIAO WHERE UPPER(MING_CHENG)=UPPER(:MING_CHENG) and ZHUANG_TAI=1"));
        t->ParamByName(QStringLiteral("MING_CHENG"))->SetAsString(name.trimmed());
        t->Open();
        if (t->RecordCount() == 1) rates[k] = t->FieldByName(QStringLiteral("SHUI_LV"))->AsCurrency();
    }
    const auto values = Compute_Line_Taxes(F(ds, SHI_SHOU_JIN_E), rates, Tax_Mode);
    for (int k = 0; k < 3; ++k) {
        SetC(ds, rateFields[k], rates[k]);
        SetC(ds, valueFields[k], values[k]);
    }
    if (Member_Tax_Exempt()) {
        for (const char* v : valueFields) SetC(ds, v, Currency());
        SetS(ds, BEI_ZHU, Tax_Exempt_Mark);
    }
}

Currency Tform_sales::Line_Points(const Points_Values* known) const
{
    const TMemDataset* ds = MemDataset_Sales;
    Points_Rules rules;
    rules.shopRatio = Points_Ratio;
    rules.itemPoints = known ? known->itemPoints : Sales_Item_Points(S(ds, ID1));
    if (Member_Loaded()) {
        const TField* f = ZQuery_HUI_YUAN_BIAO->FindField(QStringLiteral("JI_FEN_BI"));
        if (f) rules.memberRatio = f->AsCurrency();
    }
    rules.categoryRatio = known ? known->categoryRatio : Sales_Category_Points_Ratio(S(ds, LEI_BIE));
    rules.earnsPoints = Flag(ds, CAN_YU_JI_FEN);
    return Compute_Line_Points(F(ds, SHI_SHOU_JIN_E), rules);
}

// ============================================================================
// Line check and totals
// ============================================================================

std::optional<double> Tform_sales::Tier_Price_Of_Line(const QString& itemId, double quantity)
{
    if (itemId.trimmed().isEmpty() || itemId.trimmed() == QLatin1String("0")) return std::nullopt;
    if (!(Money(quantity) > Currency())) return std::nullopt;
    TZQuery tiers(this);
    tiers.SetSQL(Lookup_Sql::Quantity_Tiers_Of_Item);
    tiers.ParamByName(QStringLiteral("ID1"))->SetValue(Lookup_Sql::Number(itemId));
    tiers.Open();
    if (tiers.IsEmpty()) return std::nullopt;
    QList<Quantity_Tier> list;
    for (tiers.First(); !tiers.Eof(); tiers.Next())
        list << Quantity_Tier{tiers.FieldByName(QStringLiteral("SHU_LIANG"))->AsCurrency(),
                              tiers.FieldByName(QStringLiteral("JIA_GE"))->AsCurrency()};
    TZQuery item(this);
    item.SetSQL(Lookup_Sql::Item_Any_State_By_Code);
    item.ParamByName(QStringLiteral("ID"))->SetValue(Lookup_Sql::Number(itemId));
    item.Open();
    Currency member, wholesale;
    if (item.RecordCount() == 1) {
        member = item.FieldByName(QStringLiteral("HUI_YUAN_JIA"))->AsCurrency();
        wholesale = item.FieldByName(QStringLiteral("PI_FA_JIA"))->AsCurrency();
    }
    return Quantity_Break_Price(quantity, list, ComboBox_Price_Type->currentIndex(), member, wholesale);
}

void Tform_sales::Apply_Quantity_Break()
{
    TMemDataset* ds = MemDataset_Sales;
    const double quantity = F(ds, SHU_LIANG);
    const std::optional<double> price = Tier_Price_Of_Line(S(ds, ID1), quantity);
    if (!price) return;
    SetF(ds, SHOU_JIA, *price);
    SetF(ds, SHI_SHOU_JIN_E, quantity * *price);
    if (F(ds, YUAN_JIA) != 0) SetF(ds, ZHE_KOU_LV, Derived_Discount_Rate(F(ds, YUAN_JIA), *price, Discount_Type));
    SetC(ds, ZHE_KOU_JIN_E, Money((F(ds, YUAN_JIA) - *price) * quantity));
    SetC(ds, JI_FEN, Line_Points());
    // The taxes follow the new amount (a tax-free line stays tax-free).
    if (S(ds, BEI_ZHU) != Tax_Exempt_Mark) {
        const auto values = Compute_Line_Taxes(F(ds, SHI_SHOU_JIN_E),
                                               {C(ds, Tax_Rate1), C(ds, Tax_Rate2), C(ds, Tax_Rate3)}, Tax_Mode);
        SetC(ds, Tax_Value1, values[0]);
        SetC(ds, Tax_Value2, values[1]);
        SetC(ds, Tax_Value3, values[2]);
    }
}

bool Tform_sales::MemDataset_SalesBeforePost(TDataSet& ds)
{
    // 1. Quantity breaks.
    Apply_Quantity_Break();
    // 2.
    ListBox_Barcodes->hide();

    const double price = F(&ds, SHOU_JIA);
    const double quantity = F(&ds, SHU_LIANG);
    enum class Refusal { None, Negative_Stock, Below_Cost, Not_Discountable } refusal = Refusal::None;
    // 3. Negative stock.
    if (!Allow_Negative_Stock && !Find_Component(QStringLiteral("form_unhold_order"))
        && C(&ds, KU_CUN_SHU_LIANG) < Currency())
        refusal = Refusal::Negative_Stock;
    // 4. Price below cost.
    else if (!Allow_Below_Cost && !Money(price).isZero() && Money(price) < C(&ds, JIN_JIA))
        refusal = Refusal::Below_Cost;
    // 5. A discount on a line that may not be discounted.
    else if (!Money(price * quantity).isZero() && Flag(&ds, CAN_YU_DA_ZHE) == Tri_Flag::False
             && ComboBox_Price_Type->currentIndex() == 0
             && Abs_Money(Money(price)) != Abs_Money(Money(F(&ds, YUAN_JIA))))
        refusal = Refusal::Not_Discountable;
    if (refusal == Refusal::None) return true;

    // The line is refused: the table keeps the row as it was before the
    // change, and the check stops at this first refusal.
    const QString barcode = S(&ds, TIAO_MA);
    // Nothing is shown while item entry still reads; what the entry wrote
    // for the refused line (a big pack opened) is undone.
    Undo_Lookups();
    ds.Cancel();
    Edit_Barcode->clear();
    ListBox_Barcodes->hide();
    switch (refusal) {
    case Refusal::Negative_Stock:
        Show_Message(QStringLiteral("当前商品库存为负数，不能销售!"));
        break;
    case Refusal::Below_Cost:
        // Back to no discount on the whole sale.
        Edit_Discount_Rate->setText(Quantity_Text(Currency::fromDouble(No_Discount_Rate(Discount_Type))));
        Apply_Typed_Rate();
        Edit_Discount->setText(Price_Text(Currency()));
        Apply_Typed_Discount();
        Focus_Barcode();
        Show_Message(barcode + QStringLiteral("商品售价低于进价，不能销售!"));
        break;
    case Refusal::Not_Discountable:
        Edit_Discount_Rate->setText(Quantity_Text(Last_Order_Rate));
        Edit_Discount->setText(Price_Text(Last_Order_Discount));
        Show_Message(QStringLiteral("此商品未参与打折，不能打折!"));
        break;
    case Refusal::None:
        break;
    }
    // The writer's post ends without storing the change; the totals still run.
    Sum_Totals();
    return false;
}

void Tform_sales::MemDataset_SalesAfterPost(TDataSet&)
{
    Sum_Totals();
}

void Tform_sales::MemDataset_SalesAfterOpen(TDataSet& ds)
{
    for (const char* name : {YUAN_JIA, SHOU_JIA, CHENG_BEN_JIA, ZHE_KOU_JIN_E, ZONG_JIN_E, SHI_SHOU_JIN_E,
                             CHENG_BEN_JIN_E, TI_CHENG_JIN_E, LI_RUN_JIN_E, Tax_Rate1, Tax_Value1, Tax_Rate2,
                             Tax_Value2, Tax_Rate3, Tax_Value3, JI_FEN})
        ds.FieldByName(QLatin1String(name))->SetDisplayFormat(Money_Format);
    for (const char* name : {ZHE_KOU_LV, SHU_LIANG, KU_CUN_SHU_LIANG})
        ds.FieldByName(QLatin1String(name))->SetDisplayFormat(Quantity_Format);
}

Sale_Sums Tform_sales::Line_Sums() const
{
    Sale_Sums s;
    const TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active()) return s;
    auto index = [ds](const char* name) { return ds->FieldByName(QLatin1String(name))->Index(); };
    const int quantity = index(SHU_LIANG), gross = index(ZONG_JIN_E), actual = index(SHI_SHOU_JIN_E),
              discount = index(ZHE_KOU_JIN_E), tax1 = index(Tax_Value1), tax2 = index(Tax_Value2),
              tax3 = index(Tax_Value3), points = index(JI_FEN), earns = index(CAN_YU_JI_FEN);
    auto money = [ds](int row, int field) { return Currency::fromVariant(ds->ViewValue(row, field)); };
    for (int r = 0; r < ds->ViewRowCount(); ++r) {
        s.quantity += money(r, quantity);
        s.subtotal += money(r, gross);
        s.net += money(r, actual);
        s.lineDiscounts += money(r, discount);
        s.taxes += money(r, tax1) + money(r, tax2) + money(r, tax3);
        const QVariant flag = ds->ViewValue(r, earns);
        if (flag.isValid() && !flag.isNull() && flag.toBool()) s.points += money(r, points);
    }
    return s;
}

void Tform_sales::Sum_Totals()
{
    // 1.
    ListBox_Barcodes->hide();
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return;
    // 2.
    const Currency typedDiscount = Text_To_Currency(Edit_Discount->text());
    const Currency shipping = Text_To_Currency(Edit_Shipping->text());
    const Currency taxRate = Text_To_Currency(Edit_Tax_Rate->text());
    // 3. The lines.
    const Sale_Sums sums = Line_Sums();
    // 4. The total: the line discounts drive it under member prices or while
    // the rate box leads; otherwise the typed order discount stands.
    const bool lineDiscountsDrive = (!Edit_Card_Id->text().trimmed().isEmpty() && Member_Price_By_Price)
                                 || Discount_Rate_Drives;
    const Currency total = Sale_Total(sums, typedDiscount, shipping, lineDiscountsDrive);
    // 5. The boxes.
    Edit_Quantity->setText(Quantity_Text(sums.quantity));
    Edit_Subtotal->setText(Price_Text(sums.subtotal));
    Edit_SubTotal1->setText(Price_Text(sums.net));
    if (Discount_Rate_Drives) Edit_Discount->setText(Price_Text(sums.lineDiscounts));
    Edit_Tax_Rate->setText(Price_Text(taxRate));
    Edit_Tax->setText(Price_Text(sums.taxes));
    Edit_Point->setText(Price_Text(sums.points));
    Edit_Total->setText(Price_Text(total));
    Edit_Shipping->setText(Price_Text(shipping));
    m_shippingTyped = false;   // the fee is in the total now
    m_quantityTyped = false;
    // 6. Caption.
    if (MenuItem_Show_Title->isChecked()) Set_Caption(QStringLiteral("销售开单") + Caption_Totals_Text());
    // 7.
    Last_Order_Rate = Text_To_Currency(Edit_Discount_Rate->text());
    Last_Order_Discount = Text_To_Currency(Edit_Discount->text());
    // 8.
    Focus_Barcode();
    Key_Hold_Ms = 30;
}

QString Tform_sales::Caption_Totals_Text() const
{
    QString text = Sales_Caption_Totals(Caption_Padding, Edit_Quantity->text(), Edit_Total->text());
    if (MenuItem_ji_suan_qi->isChecked())
        text += Discount_Calculator_Text(Edit_Subtotal->text(), Text_To_Currency(Edit_Discount_Rate->text()),
                                         Discount_Type);
    return text;
}

// ============================================================================
// Totals edits and echo
// ============================================================================

void Tform_sales::Edit_QuantityExit()
{
    m_quantityTyped = false;
    Edit_Quantity->setText(Quantity_Text(Text_To_Currency(Edit_Quantity->text())));
}

void Tform_sales::Edit_ShippingExit()
{
    m_shippingTyped = false;
    const Currency fee = Text_To_Currency(Edit_Shipping->text());
    Edit_Shipping->setText(Price_Text(fee));
    Edit_Total->setText(Price_Text(fee + Text_To_Currency(Edit_Subtotal->text()) - Text_To_Currency(Edit_Discount->text())
                                   + Text_To_Currency(Edit_Tax->text())));
    if (Edit_Exit_Color.isValid()) Color_On_Exit(Edit_Shipping, Edit_Exit_Color);
}

void Tform_sales::Apply_Pending_Edits()
{
    if (m_shippingTyped) Edit_ShippingExit();
    if (m_quantityTyped) Edit_QuantityExit();
}

void Tform_sales::Edit_TaxChange()
{
    const Currency subtotal = Text_To_Currency(Edit_Subtotal->text());
    if (Edit_Tax->text().trimmed().isEmpty() || subtotal.isZero()) return;
    const Currency tax = Text_To_Currency(Edit_Tax->text());
    Edit_Tax_Rate->setText(Price_Text(tax / subtotal * Currency::fromInt(100)));
}

void Tform_sales::Edit_TotalChange()
{
    Panel_Total->setText(Edit_Total->text());
    if (Edit_Total->text().trimmed().isEmpty()) return;
    if (Display_Enabled && !Find_Component(QStringLiteral("form_payment"))) {
        Customer_Display_Show(Display_Port, QString(), Lamp_Blank, Display_Baud);
        Customer_Display_Show(Display_Port, Edit_Total->text(), Lamp_Total, Display_Baud);
    }
    if (MenuItem_Show_Title->isChecked()) Set_Caption(QStringLiteral("销售开单") + Caption_Totals_Text());
    if (MemDataset_Sales->IsEmpty()) Set_Caption(QStringLiteral("销售开单"));
}

void Tform_sales::MenuItem_Show_TitleClick()
{
    MenuItem_Show_Title->setChecked(!MenuItem_Show_Title->isChecked());
    TIniFile(Program_Path(QStringLiteral("Privates\\colors.ini")))
        .WriteBool(QStringLiteral("set"), QStringLiteral("showtitle"), MenuItem_Show_Title->isChecked());
    if (MemDataset_Sales->IsEmpty() || !MenuItem_Show_Title->isChecked())
        Set_Caption(QStringLiteral("销售开单"));
    else
        Set_Caption(QStringLiteral("销售开单") + Sales_Caption_Totals(Caption_Padding, Edit_Quantity->text(),
                                                                   Edit_Total->text()));
}

// The order discount commands re-price the lines from these boxes; here the
// boxes are only brought back to their formats.
void Tform_sales::Apply_Typed_Rate()
{
    Edit_Discount_Rate->setText(Quantity_Text(Text_To_Currency(Edit_Discount_Rate->text())));
}

void Tform_sales::Apply_Typed_Discount()
{
    Edit_Discount->setText(Price_Text(Text_To_Currency(Edit_Discount->text())));
}

void Tform_sales::Apply_Typed_Total()
{
    Edit_Total->setText(Price_Text(Text_To_Currency(Edit_Total->text())));
}

// ============================================================================
// Rounding of the total
// ============================================================================

void Tform_sales::Round_Total_Command(int roundingType)
{
    const Currency total = Text_To_Currency(Edit_Total->text());
    if (total.isZero()) return;
    const Currency rounded = Checkout_Rounded_Total(total, roundingType);
    const bool changed = rounded != total;
    if (roundingType >= 3) Edit_Total->setText(rounded.toPlainString());
    Edit_Total->setText(Price_Text(rounded));
    // Leaving the total box turns a new total into an order discount.
    if (changed) Apply_Typed_Total();
    Focus_Barcode();
}

void Tform_sales::MenuItem_SiShe_FenClick() { Round_Total_Command(0); }
void Tform_sales::MenuItem_SiShe_JiaoClick() { Round_Total_Command(1); }
void Tform_sales::MenuItem_SiShe_YuanClick() { Round_Total_Command(2); }
void Tform_sales::MenuItem_MoLing_FenClick() { Round_Total_Command(3); }
void Tform_sales::MenuItem_MoLing_JIaoClick() { Round_Total_Command(4); }
void Tform_sales::MenuItem_MoLing_YuanClick() { Round_Total_Command(5); }

void Tform_sales::MenuItem_Zheng_TiClick()
{
    MenuItem_Zheng_Ti->setChecked(true);
    MenuItem_Mei_Xiang->setChecked(false);
    TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini"))).WriteInteger(QStringLiteral("set"), QStringLiteral("QuZheng"), 1);
}

void Tform_sales::MenuItem_Mei_XiangClick()
{
    MenuItem_Zheng_Ti->setChecked(false);
    MenuItem_Mei_Xiang->setChecked(true);
    TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini"))).WriteInteger(QStringLiteral("set"), QStringLiteral("QuZheng"), 2);
}

// ============================================================================
// Checkout hand-over
// ============================================================================

bool Tform_sales::Line_Would_Be_Refused(double newPrice) const
{
    const TMemDataset* ds = MemDataset_Sales;
    const double quantity = F(ds, SHU_LIANG);
    if (!Allow_Negative_Stock && !Find_Component(QStringLiteral("form_unhold_order"))
        && C(ds, KU_CUN_SHU_LIANG) < Currency())
        return true;
    if (!Allow_Below_Cost && !Money(newPrice).isZero() && Money(newPrice) < C(ds, JIN_JIA)) return true;
    if (!Money(newPrice * quantity).isZero() && Flag(ds, CAN_YU_DA_ZHE) == Tri_Flag::False
        && ComboBox_Price_Type->currentIndex() == 0 && Abs_Money(Money(newPrice)) != Abs_Money(Money(F(ds, YUAN_JIA))))
        return true;
    return false;
}

bool Tform_sales::Reconcile_Lines_With_Total()
{
    TMemDataset* ds = MemDataset_Sales;
    const Currency shipping = Text_To_Currency(Edit_Shipping->text());
    auto difference = [&] {
        const Sale_Sums s = Line_Sums();
        return Checkout_Difference(Text_To_Currency(Edit_Total->text()), shipping, s.taxes, s.net);
    };
    const Currency d = difference();
    if (!Difference_Needs_Line(d)) return true;

    // The lines that can take the difference: an item line with an amount
    // and a quantity whose new price the line check accepts (and that no
    // quantity break would price back).
    const int current = ds->RecNo() - 1;
    QList<Remainder_Candidate> lines;
    for (int r = 0; r < ds->ViewRowCount(); ++r) {
        ds->WithViewRow(r, [&] {
            Remainder_Candidate c;
            c.itemId = S(ds, ID1).trimmed().toInt();
            c.actual = F(ds, SHI_SHOU_JIN_E);
            c.quantity = F(ds, SHU_LIANG);
            lines << c;
        });
    }
    int chosen = -1;
    const TBookmark back = ds->GetBookmark();
    Controls_Held held(ds);
    for (;;) {
        chosen = Remainder_Line_Index(lines, current);
        if (chosen < 0) break;
        ds->SetRecNo(chosen + 1);
        const double newPrice = (F(ds, SHI_SHOU_JIN_E) + d.toDouble()) / F(ds, SHU_LIANG);
        if (!Line_Would_Be_Refused(newPrice) && !Tier_Price_Of_Line(S(ds, ID1), F(ds, SHU_LIANG))) break;
        lines[chosen].acceptsPrice = false;
    }
    if (chosen >= 0) {
        const Remainder_Line r = Apply_Remainder(F(ds, SHI_SHOU_JIN_E), F(ds, SHU_LIANG), C(ds, ZONG_JIN_E),
                                                 C(ds, CHENG_BEN_JIA), Sales_Item_Commission(S(ds, ID1)), d);
        ds->Edit();
        SetF(ds, SHI_SHOU_JIN_E, r.actual);
        SetF(ds, SHOU_JIA, r.price);
        SetC(ds, ZHE_KOU_JIN_E, r.discount);
        SetC(ds, CHENG_BEN_JIN_E, r.profit.cost);
        SetC(ds, TI_CHENG_JIN_E, r.profit.commission);
        SetC(ds, LI_RUN_JIN_E, r.profit.profit);
        SetC(ds, JI_FEN, Line_Points());
        ds->Post();
    }
    ds->GotoBookmark(back);
    held.release();
    if (chosen >= 0 && !Difference_Needs_Line(difference())) return true;
    // The amount charged must be what the stored lines add up to.
    Show_Message(QStringLiteral("合计金额与商品金额不一致，且没有可调整差额的商品，不能结账。"));
    Focus_Barcode();
    return false;
}

void Tform_sales::BitBtn_PaymentClick()
{
    // What was typed into the fee or quantity box counts, whether or not
    // the focus has left the box.
    Apply_Pending_Edits();
    // 1. A sale date left from another day.
    if (MenuItem_AutoDate->isChecked() && DateEdit1->date() != QDate::currentDate()) {
        const QString format = QStringLiteral("yyyy-MM-dd");
        const DialogAnswer a = Ask(QStringLiteral("销售日期  ") + DateEdit1->date().toString(format)
                                       + QStringLiteral(" 与系统日期 ") + QDate::currentDate().toString(format)
                                       + QStringLiteral(" 不一致，是否自动修改？ "),
                                   QStringLiteral("确认"), DialogButtons::OkCancel, DialogIcon::Question);
        if (a == DialogAnswer::Ok) DateEdit1->setDate(QDate::currentDate());
    }
    // 2. Ready checks.
    auto refuse = [this](const QString& text) {
        Show_Message(text);
        Focus_Barcode();
    };
    const QString empty = QStringLiteral("销售栏商品为空，不能结账。");
    if (!Checkout_Allowed) return refuse(empty);
    if (!DBGrid_Sales->isEnabled()) return refuse(QStringLiteral("此单已结账，不能重复结账。要开始新的销售，请重新扫描。"));
    if (!MemDataset_Sales->Active()) return refuse(empty);
    if (MemDataset_Sales->IsEmpty()) return refuse(empty);

    // 3. The configured rounding of the total.
    const QString unrounded = Edit_Total->text();
    switch (Rounding_Type) {
    case 0: MenuItem_SiShe_Fen->trigger(); break;
    case 1: MenuItem_SiShe_Jiao->trigger(); break;
    case 2: MenuItem_SiShe_Yuan->trigger(); break;
    case 3: MenuItem_MoLing_Fen->trigger(); break;
    case 4: MenuItem_MoLing_JIao->trigger(); break;
    case 5: MenuItem_MoLing_Yuan->trigger(); break;
    default: break;
    }
    // 4.-7. The lines must add up to the total; when they cannot, the total
    // goes back to what the lines hold.
    if (!Reconcile_Lines_With_Total()) {
        Edit_Total->setText(unrounded);
        return;
    }
    // 8. Caption.
    QString caption = QStringLiteral("销售开单") + Sales_Caption_Totals(Caption_Padding, Edit_Quantity->text(),
                                                                      Edit_Total->text());
    if (MenuItem_ji_suan_qi->isChecked()) {
        const Currency rate = Text_To_Currency(Edit_Discount_Rate->text());
        caption += QStringLiteral("  计算器[全折后]：") + Edit_Subtotal->text() + QLatin1Char('*')
                 + Format_Money(QStringLiteral("0.00"), rate / Currency::fromInt(100)) + QLatin1Char('=')
                 + Edit_Total->text();
    }
    Set_Caption(caption);
    // 9.
    if (Find_Component(QStringLiteral("form_payment"))) return;
    // 10. The payment window.
    if (!paymentOpener()) {
        Show_Message(Not_Available);
        return;
    }
    Payment_Hand_Over h;
    h.caption = QStringLiteral("收银结账 - ( ") + Label_Cashier_ID->text().trimmed() + Edit_Cashier_ID->text().trimmed()
              + QStringLiteral(" )");
    h.amountDue = Edit_Total->text();
    h.businessType = 0;
    h.memberCardLocked = Member_Loaded();
    h.memberCardText = h.memberCardLocked ? Edit_Card_Id->text() : QString();
    h.paymentMemberCard = Edit_Card_Id->text().trimmed();
    paymentOpener()(h);
}

bool Tform_sales::FormKeyDown(QKeyEvent* event)
{
    auto clickVisible = [](QPushButton* b) {
        if (b && !b->isHidden()) b->click();
    };
    switch (event->key()) {
    case Qt::Key_End: clickVisible(BitBtn_Payment); break;
    case Qt::Key_F3: clickVisible(BitBtn_Shipping_Items); break;
    case Qt::Key_F4: clickVisible(BitBtn_Empty_Items); break;
    case Qt::Key_F8: clickVisible(BitBtn_Unhold_Order); break;
    case Qt::Key_F11: clickVisible(BitBtn_Relogin); break;
    case Qt::Key_F12: clickVisible(BitBtn_Lock_System); break;
    case Qt::Key_F1: Focus_Barcode(); break;
    case Qt::Key_Home:
        if (form_main) form_main->Open_Home_Form();
        break;
    case Qt::Key_PageDown:
        if (form_main) form_main->Open_Modify_Password_Form();
        break;
    case Qt::Key_Escape:
        if (!Edit_Barcode->text().trimmed().isEmpty()) Edit_Barcode->clear();
        else if (!Edit_Card_Id->text().trimmed().isEmpty()) Edit_Card_Id->clear();
        else Close_Form();
        break;
    default: break;
    }
    return false;
}

void Tform_sales::BitBtn_ReloginClick()
{
    if (form_main) form_main->Relogin();
}

// ============================================================================
// Live item search and entry keys
// ============================================================================

void Tform_sales::Edit_BarcodeChange()
{
    // 1. An emptied box: the next key passes the hold test.
    if (Edit_Barcode->text().trimmed().isEmpty()) {
        Key_Down_Tick = 0;
        Key_Up_Tick = 36;
        Key_Hold_Ms = 36;
    }
    // 2. A command key left alone in the box is removed again.
    if (Is_Lone_Command_Character(Edit_Barcode->text().trimmed())) Edit_Barcode->clear();
    // 3.
    Refresh_Hit_List();
}

void Tform_sales::Refresh_Hit_List()
{
    if (!Smart_Suggest || !Key_Hold_Passes(Key_Hold_Ms)) {
        ListBox_Barcodes->hide();
        return;
    }
    const QString text = Edit_Barcode->text().trimmed();
    if (text.isEmpty()) {
        ListBox_Barcodes->hide();
        ListBox_Barcodes->clear();
        return;
    }
    const bool pinyin = MenuItem_PIN_YIN->isChecked();
    QString sql = pinyin
        ? QStringLiteral("select First 50 ID,TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LING_SHOU_JIA,KU_CUN_SHU_LIANG,CANG_KU "
                         "from SHANG_PIN_BIAO WHERE ((TIAO_MA containing CAST(:S AS VARCHAR(8191)))or"
                         "(PIN_MING containing CAST(:S AS VARCHAR(8191)))or(JIAN_MA containing CAST(:S AS VARCHAR(8191)))or"
                         "(HUO_HAO containing CAST(:S AS VARCHAR(8191))))")
        : QStringLiteral("select First 50 ID,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,LING_SHOU_JIA,KU_CUN_SHU_LIANG,CANG_KU "
                         "from SHANG_PIN_BIAO WHERE ((TIAO_MA containing CAST(:S AS VARCHAR(8191)))or"
                         "(PIN_MING containing CAST(:S AS VARCHAR(8191))))");
    const QString warehouse = ComboBox_CANG_KU->currentText();
    const bool byWarehouse = !ComboBox_CANG_KU->isHidden() && warehouse != All_Warehouses
                          && !warehouse.trimmed().isEmpty();
    if (byWarehouse) sql += QStringLiteral("\n and UPPER(CANG_KU)=UPPER(:CANG_KU)");
    TZQuery* q = ZQuery1;
    q->Close();
    q->SetSQL(sql);
    q->ParamByName(QStringLiteral("S"))->SetValue(Lookup_Sql::Text(text));
    if (byWarehouse) q->ParamByName(QStringLiteral("CANG_KU"))->SetAsString(warehouse.trimmed());
    q->Open();
    ListBox_Barcodes->hide();
    if (q->IsEmpty()) return;
    ListBox_Barcodes->clear();
    const bool showWarehouse = !ComboBox_CANG_KU->isEnabled() || warehouse.trimmed().isEmpty();
    for (q->First(); !q->Eof(); q->Next()) {
        Hit_Row row;
        row.id = q->FieldByName(QStringLiteral("ID"))->AsString();
        row.barcode = q->FieldByName(QStringLiteral("TIAO_MA"))->AsString();
        if (pinyin) row.articleNo = q->FieldByName(QStringLiteral("HUO_HAO"))->AsString();
        row.name = q->FieldByName(QStringLiteral("PIN_MING"))->AsString();
        row.unit = q->FieldByName(QStringLiteral("DAN_WEI"))->AsString();
        row.spec = q->FieldByName(QStringLiteral("GUI_GE"))->AsString();
        row.retailPrice = q->FieldByName(QStringLiteral("LING_SHOU_JIA"))->AsCurrency();
        row.stock = q->FieldByName(QStringLiteral("KU_CUN_SHU_LIANG"))->AsCurrency();
        row.warehouse = q->FieldByName(QStringLiteral("CANG_KU"))->AsString();
        ListBox_Barcodes->addItem(Hit_List_Text(row, pinyin, showWarehouse, Money_Format, Quantity_Format));
    }
    ListBox_Barcodes->setCurrentRow(-1);
    // Under the barcode box.
    const int itemHeight = ListBox_Barcodes->sizeHintForRow(0) > 0 ? ListBox_Barcodes->sizeHintForRow(0)
                                                                   : ListBox_Barcodes->fontMetrics().height();
    const int height = qRound((ListBox_Barcodes->count() + 0.5) * itemHeight);
    const int width = Edit_Barcode->width() + CheckBox_PIN_YIN->width() + 30;
    const QPoint at = Edit_Barcode->mapTo(this, QPoint(0, 0));
    const int top = Panel_Barcode->mapTo(this, QPoint(0, 0)).y() + Panel_Barcode->height() - 9;
    // Shown above the barcode panel when it does not fit below.
    const int y = top + height <= this->height() ? top : qMax(0, Panel_Barcode->mapTo(this, QPoint(0, 0)).y() - height);
    ListBox_Barcodes->setGeometry(at.x(), y, width, qMin(height, this->height()));
    ListBox_Barcodes->show();
    ListBox_Barcodes->raise();
}

void Tform_sales::ListBox_BarcodesClick()
{
    if (ListBox_Barcodes->currentRow() < 0) return;
    if (ListBox_Barcodes->count() == 0) {
        ListBox_Barcodes->hide();
        return;
    }
    const QString text = ListBox_Barcodes->currentItem()->text();
    if (text.isEmpty()) return;
    ListBox_Barcodes->hide();
    Edit_Barcode->setText(QStringLiteral("@-") + Hit_List_Id(text));
    BitBtn_Read_BarcodeClick();
}

bool Tform_sales::Edit_BarcodeKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!ListBox_Barcodes->isHidden() && ListBox_Barcodes->currentRow() >= 0) {
            ListBox_BarcodesClick();
            return true;
        }
        if (Edit_Barcode->text().trimmed().isEmpty()) {
            if (MemDataset_Sales->Active() && !MemDataset_Sales->IsEmpty()) {
                BitBtn_PaymentClick();
                return true;
            }
        } else {
            BitBtn_Read_BarcodeClick();
            return true;
        }
    }
    Key_Down_Tick = Tick();
    const bool listShown = !ListBox_Barcodes->isHidden();
    switch (key) {
    case Qt::Key_Up:
        if (listShown) {
            if (ListBox_Barcodes->currentRow() > 0) ListBox_Barcodes->setCurrentRow(ListBox_Barcodes->currentRow() - 1);
        } else {
            Go_Prior(MemDataset_Sales);
        }
        return true;
    case Qt::Key_Down:
        if (listShown) {
            const int row = ListBox_Barcodes->currentRow();
            if (row < 0) ListBox_Barcodes->setCurrentRow(0);
            else if (row < ListBox_Barcodes->count() - 1) ListBox_Barcodes->setCurrentRow(row + 1);
        } else {
            Go_Next(MemDataset_Sales);
        }
        return true;
    case Qt::Key_Delete:
        BitBtn_Delete_Item->click();
        return false;
    case Qt::Key_Menu:
        PopupMenu_DBGrid_Sales->popup(QCursor::pos());
        return true;
    default:
        return false;
    }
}

bool Tform_sales::Edit_BarcodeKeyPress(const QString& text)
{
    if (!Edit_Barcode->text().trimmed().isEmpty() || text.size() != 1) return false;
    auto click = [](QAction* a) {
        if (a->isEnabled()) a->trigger();
    };
    const QChar c = text.at(0);
    if (c == QLatin1Char(' ')) {
        Open_Item_Picker(QString());
        Edit_Barcode->clear();
        Focus_Barcode();
        return true;
    }
    if (c == QLatin1Char('~')) click(MenuItem_Edit_Price);
    else if (c == QLatin1Char('/') || c == QLatin1Char('\\')) click(MenuItem_Edit_Discount_Rate);
    else if (c == QLatin1Char('$')) click(MenuItem_Edit_Amount);
    else if (c == QLatin1Char('>') || c == QLatin1Char('<')) click(MenuItem_Edit_Discount);
    else if (c == QLatin1Char('*')) click(MenuItem_Edit_Quantity);
    else if (c == QLatin1Char('-')) click(MenuItem_Quantity_Reduce);
    else if (c == QLatin1Char('=') || c == QLatin1Char('+')) click(MenuItem_Quantity_Add);
    // The character still lands in the box, where the change rule removes it.
    return false;
}

void Tform_sales::Edit_BarcodeKeyUp()
{
    Key_Up_Tick = Tick();
    Key_Hold_Ms = Key_Up_Tick - Key_Down_Tick;
}

void Tform_sales::Edit_BarcodeDblClick()
{
    Open_Item_Picker(QString());
    Focus_Barcode();
}

void Tform_sales::BitBtn_Select_ItemsClick()
{
    Open_Item_Picker(QString());
}

void Tform_sales::Edit_BarcodeEnter(QWidget* control)
{
    m_lastEntered = control;
    Discount_Rate_Drives = true;
    if (Edit_Enter_Color.isValid()) Color_On_Enter(control, Edit_Enter_Color);
    if (control == Edit_Barcode) ListBox_Members->hide();
    if (control == Edit_Card_Id) ListBox_Barcodes->hide();
    if (control == ComboBox_Price_Type) ComboBox_Price_Type->setProperty("readOnly", true);
}

void Tform_sales::Edit_BarcodeExit(QWidget* control)
{
    if (Edit_Exit_Color.isValid()) Color_On_Exit(control, Edit_Exit_Color);
    if (control == ComboBox_Price_Type) ComboBox_Price_Type->setProperty("readOnly", false);
}

void Tform_sales::Focus_Barcode()
{
    if (m_lastEntered != Edit_Barcode) {
        if (m_lastEntered && m_lastEntered != Edit_Cashier_ID) Edit_BarcodeExit(m_lastEntered);
        Edit_BarcodeEnter(Edit_Barcode);
    }
    Edit_Barcode->setFocus(Qt::OtherFocusReason);
}

bool Tform_sales::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Barcode) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            if (Edit_BarcodeKeyDown(k->key())) return true;
            if (!k->text().isEmpty() && Edit_BarcodeKeyPress(k->text())) return true;
            break;
        }
        case QEvent::KeyRelease:
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) Edit_BarcodeKeyUp();
            break;
        case QEvent::MouseButtonDblClick:
            Edit_BarcodeDblClick();
            return true;
        default:
            break;
        }
    }
    if (watched == Memo_Keys && event->type() == QEvent::KeyPress)
        if (Memo_KeysKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    if (watched == Edit_Receipt_Id && event->type() == QEvent::MouseButtonRelease) Edit_Receipt_IdClick();
    if ((watched == Image1 || watched == GroupBox_Ship_Info) && event->type() == QEvent::MouseButtonDblClick) {
        Image1DblClick();
        return true;
    }
    const bool focusMove = (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
                        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
                        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
    if (auto* w = qobject_cast<QWidget*>(watched); w && focusMove && m_entryControls.contains(w)) {
        if (event->type() == QEvent::FocusIn) {
            if (w == Edit_Quantity || w == Edit_Shipping) {
                // Their own enter rules come with the order discount commands.
            } else if (m_lastEntered != w) {
                Edit_BarcodeEnter(w);
            }
        } else if (event->type() == QEvent::FocusOut) {
            if (w == Edit_Quantity) Edit_QuantityExit();
            else if (w == Edit_Shipping) Edit_ShippingExit();
            else if (w != Edit_Cashier_ID && m_lastEntered == w) Edit_BarcodeExit(w);
            if (m_lastEntered == w) m_lastEntered = nullptr;
        }
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        auto it = m_hints.constFind(watched);
        if (it != m_hints.constEnd()) Set_Status_Text(1, it.value());
    } else if (event->type() == QEvent::Leave && m_hints.contains(watched)) {
        Set_Status_Text(0, Status_Hint_Prefix);
        Set_Status_Text(1, Status_Default_Text);
    }
    return TModuleForm::eventFilter(watched, event);
}

// ============================================================================
// Lifecycle
// ============================================================================

void Tform_sales::showEvent(QShowEvent* event)
{
    TModuleForm::showEvent(event);
    FormShow();
}

void Tform_sales::resizeEvent(QResizeEvent* event)
{
    TModuleForm::resizeEvent(event);
    FormResize();
}

void Tform_sales::changeEvent(QEvent* event)
{
    TModuleForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) FormActivate();
        else FormDeactivate();
    }
}

// The main window draws its own caption as active while one of its module
// windows has the focus; nothing needs telling it.
void Tform_sales::FormActivate() {}
void Tform_sales::FormDeactivate() {}

void Tform_sales::FormShow()
{
    // 1.
    Caption_Padding += QString(int(std::nearbyint(width() / 18.0)) + 2, QLatin1Char(' '));
    // 2. The sale date box only ever holds dates of the program's format.
    // 3.
    Last_Order_Rate = Text_To_Currency(Edit_Discount_Rate->text());
    Last_Order_Discount = Text_To_Currency(Edit_Discount->text());
    // 4. Per-machine look options.
    {
        TIniFile ini(Program_Path(QStringLiteral("Privates\\panelshow.ini")));
        const QString set = QStringLiteral("set");
        Panel_Company_Name->setVisible(ini.ReadBool(set, QStringLiteral("Panel_Company_Name"), true));
        MenuItem_PIN_YIN->setChecked(ini.ReadBool(set, QStringLiteral("MenuItem_PIN_YIN"), false));
        CheckBox_PIN_YIN->setChecked(MenuItem_PIN_YIN->isChecked());
        MenuItem_AutoDate->setChecked(ini.ReadBool(set, QStringLiteral("MenuItem_AutoDate"), MenuItem_AutoDate->isChecked()));
        MenuItem_Zheng_Ti->setChecked(false);
        MenuItem_Mei_Xiang->setChecked(true);
        const int scope = ini.ReadInteger(set, QStringLiteral("QuZheng"), 0);
        if (scope == 1) {
            MenuItem_Zheng_Ti->setChecked(true);
            MenuItem_Mei_Xiang->setChecked(false);
        } else if (scope == 2) {
            MenuItem_Zheng_Ti->setChecked(false);
            MenuItem_Mei_Xiang->setChecked(true);
        }
        GroupBox_Member_Info->setVisible(ini.ReadBool(set, QStringLiteral("GroupBox_Member_Info"), true));
        GroupBox_Ship_Info->setVisible(ini.ReadBool(set, QStringLiteral("GroupBox_Ship_Info"), true));
    }
    // 5. The boxes sit in a row layout: a hidden member box leaves its place
    // to the payment box by itself.
    // 6. Settings, salesman list, till, cashier, shop sign.
    if (Shared_Connection().isConnected()) Load_Global_Settings();
    if (QWidget* main = Find_Component(QStringLiteral("form_main")))
        if (auto* item = main->findChild<QAction*>(QStringLiteral("MenuItem_Sale_Window"))) item->setText(Caption());
    // 7.
    Credit_Sale_Allowed = false;
    Credit_Sale_Allowed = Sales_Has_Right(QStringLiteral("Q_QIAN_ZHANG_XIAO_SHOU"));
    // 8.
    if (Shared_Connection().isConnected())
        Edit_Receipt_Id->setText(QString::number(Sales_Max_Receipt_Number(Edit_Cashier_ID->text())));
    // 9.
    QFile keys(Program_Path(QStringLiteral("key.txt")));
    if (keys.exists() && keys.open(QIODevice::ReadOnly)) Memo_Keys->setPlainText(QString::fromUtf8(keys.readAll()));
    // 10.
    {
        TIniFile ini(Program_Path(QStringLiteral("Privates\\showkeylist.ini")));
        const QString set = QStringLiteral("set");
        Memo_Keys->setVisible(ini.ReadBool(set, QStringLiteral("show"), true));
        Image1->setVisible(ini.ReadBool(set, QStringLiteral("showpicture"), false));
        const int w = ini.ReadInteger(set, QStringLiteral("width"), int(std::nearbyint(width() * 0.15)));
        QList<int> sizes = Splitter1->sizes();
        if (sizes.size() == 2) Splitter1->setSizes({qMax(0, sizes[0] + sizes[1] - w), w});
    }
    // 11. Shipping box mode.
    if (!Image1->isHidden()) {
        GroupBox_Ship_Info->setTitle(QStringLiteral("  商品图片:  "));
        GroupBox_Ship_Info->setToolTip(QStringLiteral("双击送货"));
        BitBtn_Shipping_Items->hide();
    } else {
        GroupBox_Ship_Info->setTitle(QStringLiteral("  商品送货:  "));
        GroupBox_Ship_Info->setToolTip(QStringLiteral("双击显示商品图片"));
        BitBtn_Shipping_Items->show();
    }
    // 12. Total box colours and caption options.
    {
        TIniFile ini(Program_Path(QStringLiteral("Privates\\colors.ini")));
        const QString set = QStringLiteral("set");
        QPalette p = Edit_Total->palette();
        if (ini.ValueExists(set, QStringLiteral("edit.total.color")))
            if (auto c = storedColor(ini.ReadInteger(set, QStringLiteral("edit.total.color")))) p.setColor(QPalette::Base, *c);
        if (ini.ValueExists(set, QStringLiteral("edit.total.font.color")))
            if (auto c = storedColor(ini.ReadInteger(set, QStringLiteral("edit.total.font.color")))) p.setColor(QPalette::Text, *c);
        Edit_Total->setPalette(p);
        MenuItem_Show_Title->setChecked(ini.ReadBool(set, QStringLiteral("showtitle"), MenuItem_Show_Title->isChecked()));
        MenuItem_ji_suan_qi->setChecked(ini.ReadBool(set, QStringLiteral("showjisuanqi"), MenuItem_ji_suan_qi->isChecked()));
    }
    // 13.
    Memo_Keys->setReadOnly(true);
    // 14. The stored look of the shop sign and the grid.
    if (Shared_Connection().isConnected()) Apply_Stored_Look();
    // 15.
    Setup_Grid_Columns();
    // 16.
    if (!Sale_Date_Editable) DateEdit1->setEnabled(false);
    // 17.
    if (Shared_Connection().isConnected()) Sales_Warehouse_Combo(ComboBox_CANG_KU);
    Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden());
    // 18. Hints.
    Edit_Barcode->setToolTip(QStringLiteral("在此输入或扫描商品条码(如1001、1002)，然后按回车键确认。商品条码必须事先在商品管理中录入。"
                                            "按空格键或用鼠标双击浏览选择所有商品。快速切入键：F1。"));
    Edit_Card_Id->setToolTip(QStringLiteral("在此处输入或扫描会员卡号(如1001、1002)/姓名，按回车键确认。会员卡号必须事先在会员管理中添加。"
                                            "按空格键或用鼠标双击浏览选择所有会员。快速切入键：F2。"));
    if (!Edit_Total->isReadOnly())
        Edit_Total->setToolTip(QStringLiteral("在此点击修改合计金额为实收金额，按回车确认,即可自动折扣。"));
    const QList<QPair<QWidget*, QString>> hints{
        {BitBtn_Shipping_Items, QStringLiteral("点击此按钮，输入商品送货信息。")},
        {BitBtn_Shipping_PopupMenu, QStringLiteral("点击此按钮，修改、打印、删除商品送货信息。")},
        {BitBtn_Show_Receipt, QStringLiteral("点击此按钮，浏览当天销售小票。快捷键：PageUp。")},
        {BitBtn_Relogin, QStringLiteral("点击此按钮，注销当前登陆用户。快捷键：F11。")},
        {BitBtn_Return_Exchange_Items, QStringLiteral("点击此按钮，进行已售商品退换货操作。快捷键：F9。")},
        {BitBtn_Payment, QStringLiteral("点击此按钮，对本次销售进行收银结账操作。快捷键：Enter/回车、End键。")},
        {BitBtn_Read_Barcode, QStringLiteral("点击此按钮，查找加载商品信息。快捷键：Enter。")},
        {BitBtn_Hold_Order, QStringLiteral("点击此按钮，挂起保存当前销售单。快捷键：F7。")},
        {BitBtn_Lock_System, QStringLiteral("点击此按钮，锁定收银系统。快捷键：F12。")},
        {BitBtn_Edit_Items, QStringLiteral("点击此按钮，修改当前选择商品数量、单价、金额、折扣率、折扣金额、销售员。快捷键：Insert。")},
        {BitBtn_Empty_Items, QStringLiteral("点击此按钮，清空当前所有销售商品数量。快捷键：F4。")},
        {BitBtn_Delete_Item, QStringLiteral("点击此按钮，删除当前选择商品。快捷键：Delete。")},
        {BitBtn_Member_Records, QStringLiteral("点击此按钮，对会员进行积分兑换，会员充值等操作。")},
        {ComboBox_Salesman, QStringLiteral("在此处选择整单销售员，按上下方向键选择。快速切入键：Alt+S。")},
        {DateEdit1, QStringLiteral("此处选择销售日期。快捷键：Alt+D。")},
        {Edit_Cashier, QStringLiteral("此处显示当前登陆的收银员员工编号。")},
        {Edit_Cashier_ID, QStringLiteral("此处显示当前销售收银台编号，每个收银台都不同。")},
        {Edit_Receipt_Id, QStringLiteral("此处显示上一销售单号，不可修改。")},
        {Memo_Keys, QStringLiteral("此处显示销售快捷键列表。Alt+H隐藏/显示本快捷键列表。")},
        {Edit_Barcode, QStringLiteral("在此扫描或输入商品条码(如1001、1002)，按回车键确认。商品条码必须事先在商品管理中添加。"
                                      " F1：快速切入到条码输入框，Alt+H显示隐藏销售快捷键列表。")},
        {BitBtn_Select_Items, QStringLiteral("点击此按钮，浏览选择所有商品。快捷键：空格键。")},
        {Edit_Discount, QStringLiteral("在此处修改整单商品折扣金额，输入后按回车键确认。快捷切入键：Alt+V。")},
        {Edit_Discount_Rate, QStringLiteral("在此处修改整单商品折扣率，输入后按回车键确认。快捷切入键：Alt+D。")},
        {Edit_Point, QStringLiteral("在此处修改所售商品会员积分，按回车键确认。快速切入键：Alt+O。")},
        {Edit_Promo_Code, QStringLiteral("在此处输入或扫描优惠码，按回车键确认。快速切入键：Alt+P。")},
        {Edit_Quantity, QStringLiteral("此处显示当前所售商品总数量。")},
        {Edit_Shipping, QStringLiteral("在此处修改所售商品运费，按回车键确认。快速切入键：Alt+I。")},
        {Edit_Subtotal, QStringLiteral("此处显示当前销售商品原价总金额。")},
        {Edit_Tax, QStringLiteral("此处显示所售商品税收金额。")},
        {Edit_Tax_Rate, QStringLiteral("此处显示所售商品销售税率。")},
        {Edit_Total, QStringLiteral("此处显示本次销售总计应收金额。")},
    };
    for (const auto& h : hints) {
        if (!m_hints.contains(h.first)) h.first->installEventFilter(this);
        m_hints.insert(h.first, h.second);
    }
    Set_Status_Text(2, QStringLiteral("操作员：") + Edit_Cashier->text().trimmed());
    // The window's own texts, not what another window's hint left there.
    if (!MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty()) {
        Set_Status_Text(0, Status_Hint_Prefix);
        Set_Status_Text(1, Status_Default_Text);
    }
    // 19.
    Focus_Barcode();
}

void Tform_sales::Apply_Stored_Look()
{
    auto applyFont = [](QWidget* w, const QSqlRecord& r, const QString& name, const QString& size, const QString& colour,
                        const QString& style, QPalette::ColorRole role) {
        QFont f = w->font();
        const QVariant n = r.value(name);
        if (!n.isNull() && fontInstalled(n.toString())) f.setFamily(n.toString());
        const QVariant s = r.value(size);
        if (!s.isNull() && s.toInt() > 0) f.setPointSize(s.toInt());
        const QVariant st = r.value(style);
        if (!st.isNull()) applyStyleText(f, st.toString());
        w->setFont(f);
        if (auto c = storedColor(r.value(colour))) {
            QPalette p = w->palette();
            p.setColor(role, *c);
            w->setPalette(p);
        }
    };
    QSqlQuery sign = Sql_Exec(Shared_Connection(), QStringLiteral("select * from DIAN_BIAO_SHE_ZHI_BIAO"));
    if (sign.next()) {
        const QSqlRecord r = sign.record();
        Panel_Company_Name->setAutoFillBackground(true);
        if (auto c = storedColor(r.value(QStringLiteral("BEI_JING_YAN_SE")))) {
            QPalette p = Panel_Company_Name->palette();
            p.setColor(QPalette::Window, *c);
            Panel_Company_Name->setPalette(p);
        }
        applyFont(Panel_Company_Name, r, QStringLiteral("ZI_TI_MING_CHENG"), QStringLiteral("ZI_TI_DA_XIAO"),
                  QStringLiteral("ZI_TI_YAN_SE"), QStringLiteral("ZI_TI_YANG_SHI"), QPalette::WindowText);
        const QVariant align = r.value(QStringLiteral("DUI_QI_FANG_SHI"));
        if (!align.isNull()) {
            const QString a = align.toString();
            Qt::Alignment h = Panel_Company_Name->alignment() & Qt::AlignHorizontal_Mask;
            if (a.contains(QLatin1String("left"))) h = Qt::AlignLeft;
            if (a.contains(QLatin1String("center"))) h = Qt::AlignHCenter;
            if (a.contains(QLatin1String("right"))) h = Qt::AlignRight;
            Panel_Company_Name->setAlignment(h | Qt::AlignVCenter);
        }
    }
    if (!Table_Exists(QStringLiteral("XIAO_SHOU_LAN_SHE_ZHI_BIAO"))) return;
    QSqlQuery grid = Sql_Exec(Shared_Connection(), QStringLiteral("select * from XIAO_SHOU_LAN_SHE_ZHI_BIAO"));
    if (grid.next()) {
        const QSqlRecord r = grid.record();
        if (auto c = storedColor(r.value(QStringLiteral("BEI_JING_YAN_SE")))) {
            QPalette p = DBGrid_Sales->palette();
            p.setColor(QPalette::Base, *c);
            DBGrid_Sales->setPalette(p);
        }
        applyFont(DBGrid_Sales, r, QStringLiteral("ZI_TI_MING_CHENG"), QStringLiteral("ZI_TI_DA_XIAO"),
                  QStringLiteral("ZI_TI_YAN_SE"), QStringLiteral("ZI_TI_YANG_SHI"), QPalette::Text);
        applyFont(DBGrid_Sales->horizontalHeader(), r, QStringLiteral("BIAO_TI_MING_CHENG"),
                  QStringLiteral("BIAO_TI_DA_XIAO"), QStringLiteral("BIAO_TI_YAN_SE"), QStringLiteral("BIAO_TI_YANG_SHI"),
                  QPalette::ButtonText);
        const QVariant rowHeight = r.value(QStringLiteral("HANG_HAO"));
        if (!rowHeight.isNull() && rowHeight.toInt() > 0)
            DBGrid_Sales->verticalHeader()->setDefaultSectionSize(rowHeight.toInt());
    }
}

void Tform_sales::Setup_Grid_Columns()
{
    if (DBGrid_Sales->ColumnCount() == 0) return;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    ::Setup_Grid_Columns(DBGrid_Sales, {
        {QString::fromLatin1(ID), QStringLiteral("序号"), 0.05, centre, {}},
        {QString::fromLatin1(TIAO_MA), QStringLiteral("条码"), 0.12, {}, {}},
        {QString::fromLatin1(PIN_MING), QStringLiteral("品名"), 0.25, {}, {}},
        {QString::fromLatin1(DAN_WEI), QStringLiteral("单位"), 0.08, {}, {}},
        {QString::fromLatin1(GUI_GE), QStringLiteral("规格"), 0.08, {}, {}},
        {QString::fromLatin1(SHU_LIANG), QStringLiteral("数量"), 0.06, right, {}},
        {QString::fromLatin1(YUAN_JIA), QStringLiteral("零售价"), 0.06, right, {}},
        {QString::fromLatin1(ZHE_KOU_LV), QStringLiteral("折扣%"), 0.06, right, {}},
        {QString::fromLatin1(SHOU_JIA), QStringLiteral("售价"), 0.06, right, {}},
        {QString::fromLatin1(SHI_SHOU_JIN_E), QStringLiteral("金额"), 0.06, right, {}},
        {QString::fromLatin1(KU_CUN_SHU_LIANG), QStringLiteral("库存"), 0.068, centre, {}},
    });
    if (Grid_Layout_Remembered) Load_Grid_Layout(DBGrid_Sales);
}

void Tform_sales::Show_Item_Picture(const QString& itemId, QLabel* image)
{
    image->clear();
    if (itemId.trimmed().isEmpty() || !Shared_Connection().isConnected()) return;
    TZQuery q(this);
    q.SetSQL(QStringLiteral("select TU_PIAN from SHANG_PIN_BIAO where id=:ID"));
    q.ParamByName(QStringLiteral("ID"))->SetAsString(itemId.trimmed());
    q.Open();
    if (q.RecordCount() != 1 || q.FieldByName(QStringLiteral("TU_PIAN"))->IsNull()) return;
    QImage picture;
    if (picture.loadFromData(q.FieldByName(QStringLiteral("TU_PIAN"))->AsBytes(), "JPEG"))
        image->setPixmap(QPixmap::fromImage(picture));
}

bool Tform_sales::FormCloseQuery()
{
    // 1. A sale being rung up asks first; a paid sale kept on screen does not.
    if (!MemDataset_Sales->IsEmpty() && DBGrid_Sales->isEnabled()) {
        if (Ask(QStringLiteral("有商品正在销售，确认要关闭当前窗口吗？"), QStringLiteral("确认"), DialogButtons::YesNo,
                DialogIcon::Question) != DialogAnswer::Yes)
            return false;
    }
    // 2.
    TIniFile keys(Program_Path(QStringLiteral("Privates\\showkeylist.ini")));
    keys.WriteBool(QStringLiteral("set"), QStringLiteral("show"), !Memo_Keys->isHidden());
    keys.WriteInteger(QStringLiteral("set"), QStringLiteral("width"), Memo_Keys->width());
    // 3.
    TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini")))
        .WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), Edit_Cashier_ID->text());
    // 4. The sale, and its delivery details, go with the window.
    Forget_Open_Sale_Shipping();
    // 5. The pole display shows a zero total.
    Customer_Display_Show(Display_Port, Price_Text(Currency()), Lamp_Total, Display_Baud);
    return true;
}

void Tform_sales::FormClose()
{
    if (Display_Enabled && MemDataset_Sales->IsEmpty()) {
        Customer_Display_Show(Display_Port, QString(), Lamp_Blank, Display_Baud);
        Customer_Display_Show(Display_Port, Price_Text(Currency()), Lamp_Total, Display_Baud);
    }
}

void Tform_sales::FormResize()
{
    // The three status panels share the bar 10 : 80 : 10 (their stretch
    // factors), whatever the window's width.
}

void Tform_sales::Datasource_SalesDataChange()
{
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active()) return;
    const QString count = QStringLiteral("共计：") + QString::number(ds->RecordCount()) + QStringLiteral(" 项  ");
    Set_Status_Text(0, count);
    if (!ds->IsEmpty()) {
        const QString sep = QStringLiteral("   ");
        Set_Status_Text(1, QStringLiteral("条码：") + S(ds, TIAO_MA) + sep + QStringLiteral("品名：") + S(ds, PIN_MING) + sep
                               + QStringLiteral("原价：") + Price_Text(Money(F(ds, YUAN_JIA))) + sep
                               + QStringLiteral("折扣：") + Price_Text(Money(F(ds, ZHE_KOU_LV))) + sep
                               + QStringLiteral("售价：") + Price_Text(Money(F(ds, SHOU_JIA))) + sep
                               + QStringLiteral("数量：") + Quantity_Text(Money(F(ds, SHU_LIANG))) + sep
                               + QStringLiteral("金额：") + Price_Text(Money(F(ds, SHI_SHOU_JIN_E))));
    }
    if (BitBtn_Shipping_Items->isHidden() && ds->State() == dsBrowse)
        Show_Item_Picture(ds->IsEmpty() ? QString() : S(ds, ID1), Image1);
    if (ds->IsEmpty()) {
        DBGrid_Sales->setEnabled(true);
        Set_Status_Text(0, Status_Hint_Prefix);
        Set_Status_Text(1, Status_Default_Text);
    }
    Checkout_Allowed = false;
    Edit_Total->setEnabled(DBGrid_Sales->isEnabled());
    if (!DBGrid_Sales->isEnabled()) return;
    if (ds->IsEmpty()) {
        QString bottom = Status_Default_Text;
        if (QWidget* home = Find_Component(QStringLiteral("form_home")))
            if (auto* panel = home->findChild<QLabel*>(QStringLiteral("Panel_Bottom"))) bottom = panel->text();
        Set_Status_Text(1, bottom);
        Set_Status_Text(0, count);
        const QString zero = Price_Text(Currency());
        for (QLineEdit* e : {Edit_Quantity, Edit_Subtotal, Edit_SubTotal1, Edit_Discount, Edit_Tax_Rate, Edit_Tax,
                             Edit_Point, Edit_Total, Edit_Shipping})
            e->setText(zero);
    } else {
        Checkout_Allowed = true;
    }
}

void Tform_sales::Edit_Receipt_IdClick()
{
    if (Shared_Connection().isConnected())
        Edit_Receipt_Id->setText(QString::number(Sales_Max_Receipt_Number(Edit_Cashier_ID->text())));
}

bool Tform_sales::Memo_KeysKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    Focus_Barcode();
    return true;
}

void Tform_sales::MenuItem_Hide_Key_ListClick()
{
    Memo_Keys->hide();
    Setup_Grid_Columns();
    Focus_Barcode();
}

void Tform_sales::Image1DblClick()
{
    Image1->setVisible(Image1->isHidden());
    BitBtn_Shipping_Items->setVisible(Image1->isHidden());
    if (!Image1->isHidden()) {
        GroupBox_Ship_Info->setTitle(QStringLiteral("  商品图片:  "));
        GroupBox_Ship_Info->setToolTip(QStringLiteral("双击送货"));
    } else {
        GroupBox_Ship_Info->setTitle(QStringLiteral("  商品送货:  "));
        GroupBox_Ship_Info->setToolTip(QStringLiteral("双击显示商品图片"));
    }
    TIniFile(Program_Path(QStringLiteral("Privates\\showkeylist.ini")))
        .WriteBool(QStringLiteral("set"), QStringLiteral("showpicture"), !Image1->isHidden());
}

void Tform_sales::MenuItem15Click()
{
    QPalette p = Edit_Total->palette();
    const QColor c = QColorDialog::getColor(p.color(QPalette::Base), this);
    if (c.isValid()) {
        p.setColor(QPalette::Base, c);
        Edit_Total->setPalette(p);
    }
    TIniFile(Program_Path(QStringLiteral("Privates\\colors.ini")))
        .WriteInteger(QStringLiteral("set"), QStringLiteral("edit.total.color"),
                      int(colorValue(Edit_Total->palette().color(QPalette::Base))));
}

void Tform_sales::MenuItem14Click()
{
    QPalette p = Edit_Total->palette();
    const QColor c = QColorDialog::getColor(p.color(QPalette::Text), this);
    if (c.isValid()) {
        p.setColor(QPalette::Text, c);
        Edit_Total->setPalette(p);
    }
    TIniFile(Program_Path(QStringLiteral("Privates\\colors.ini")))
        .WriteInteger(QStringLiteral("set"), QStringLiteral("edit.total.font.color"),
                      int(colorValue(Edit_Total->palette().color(QPalette::Text))));
}

void Tform_sales::BitBtn_Empty_ItemsClick()
{
    // 1. A paid sale kept on screen is unlocked.
    DBGrid_Sales->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{
             DateEdit1, Edit_Promo_Code, ComboBox_Salesman, Edit_Receipt_Id, Edit_Cashier_ID, Edit_Cashier, Edit_Card_Id,
             GroupBox_Member_Info, GroupBox_Ship_Info, ComboBox_Price_Type, Edit_Quantity, Edit_Subtotal,
             Edit_Discount_Rate, Edit_Discount, Edit_Point, Edit_Shipping, Edit_Tax_Rate, Edit_Tax, Edit_Total})
        w->setEnabled(true);
    // 2.
    if (!Sale_Date_Editable) DateEdit1->setEnabled(false);
    // 3.
    TMemDataset* ds = MemDataset_Sales;
    if (ds->Active() && !ds->IsEmpty()) {
        Controls_Held held(ds);
        ds->First();
        while (!ds->IsEmpty())
            if (!ds->Delete()) break;
    }
    // 4. The delivery details of the emptied sale must not reach the next one.
    Forget_Shipping_Details();
    Label_Member_Information->clear();
    Edit_Barcode->clear();
    Edit_Card_Id->clear();
    Edit_Promo_Code->clear();
    Edit_Discount->setText(Price_Text(Currency()));
    // 5.
    if (!MenuItem_Lock_Salesman->isChecked()) ComboBox_Salesman->setEditText(QString());
    else ComboBox_Salesman->setEnabled(false);
    // 6.
    if (!MenuItem_Lock_Price_Type->isChecked()) ComboBox_Price_Type->setCurrentIndex(0);
    else ComboBox_Price_Type->setEnabled(false);
    // 7.
    if (!MenuItem_Lock_Discount_Rate->isChecked())
        Edit_Discount_Rate->setText(Quantity_Text(Currency::fromDouble(No_Discount_Rate(Discount_Type))));
    else
        Edit_Discount_Rate->setEnabled(false);
    // 8.
    Focus_Barcode();
}

// ============================================================================
// Delivery details
// ============================================================================

void Tform_sales::BitBtn_Shipping_ItemsClick() { Open_Shipping_Information_For_Sale(); }

void Tform_sales::MenuItem_Edit_Shipping_InformationClick() { Open_Shipping_Information_Edit(); }

void Tform_sales::MenuItem_Delete_Shipping_InformationClick()
{
    Forget_Shipping_Details();
    Focus_Barcode();
}

void Tform_sales::Forget_Shipping_Details()
{
    Forget_Open_Sale_Shipping();
    Label_Shipping_Information->clear();
    // In picture mode the box keeps its buttons as they are.
    if (GroupBox_Ship_Info->title().contains(QStringLiteral("图片"))) return;
    BitBtn_Shipping_Items->show();
    BitBtn_Shipping_PopupMenu->hide();
}

QString Tform_sales::Status_Text(int panel) const
{
    return panel >= 0 && panel < m_statusPanels.size() ? m_statusPanels[panel]->text() : QString();
}

void Tform_sales::Set_Status_Text(int panel, const QString& text)
{
    if (panel >= 0 && panel < m_statusPanels.size()) m_statusPanels[panel]->setText(text);
}

QString Tform_sales::Caption() const { return windowTitle(); }
void Tform_sales::Set_Caption(const QString& text) { setWindowTitle(text); }

QWidget* Tform_sales::Link_Edit_Barcode() const { return Edit_Barcode; }
QWidget* Tform_sales::Link_Edit_Card_Id() const { return Edit_Card_Id; }
QAbstractButton* Tform_sales::Link_BitBtn_Show_Receipt() const { return BitBtn_Show_Receipt; }
QAbstractButton* Tform_sales::Link_BitBtn_Unhold_Order() const { return BitBtn_Unhold_Order; }
QAbstractButton* Tform_sales::Link_BitBtn_Payment() const { return BitBtn_Payment; }
QAbstractButton* Tform_sales::Link_BitBtn_Return_Exchange_Items() const { return BitBtn_Return_Exchange_Items; }
QLineEdit* Tform_sales::Link_Edit_Cashier() const { return Edit_Cashier; }
QComboBox* Tform_sales::Link_ComboBox_Salesman() const { return ComboBox_Salesman; }
