// The sales window: creation, settings, showing and closing, the status bar
// and what the shell reaches through Sales_Window_Link. Its other features
// live beside it: sales_layout.cpp (widget tree and menus), sales_entry.cpp,
// sales_member.cpp, sales_totals.cpp, sales_commands.cpp and sales_keys.cpp.
#include "widgets/box_kinds.h"
#include "sales/unit_sales.h"

#include "checkout/shipping_details.h"
#include "checkout/unit_shipping_information.h"
#include "devices/customer_display.h"
#include "core/lookup_statements.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "widgets/window_fill.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "core/rights_table.h"
#include "checkout/sale_lines.h"
#include "sale_model/sale_model.h"
#include "sales/sale_rows_view.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "window_base/employee_rights.h"
#include "window_base/main_window_link.h"
#include "window_base/window_parts.h"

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
#include <QFrame>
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

using namespace Sales_Window_Detail;

Tform_sales* form_sales = nullptr;

CORVANE_MODULE_WINDOW(Tform_sales, form_sales, Sales_Window_Link)

void Set_Item_Picker_Opener(Item_Picker_Opener opener) { pickerOpener() = std::move(opener); }

// ============================================================================
// Creation
// ============================================================================

Tform_sales::Tform_sales(QWidget* parent) : TModuleForm(QStringLiteral("form_sales"), parent)
{
    buildWindow();
    // A control's hint stands in the second panel of the window's own status
    // line while the mouse is over it (moves show it again); leaving puts the
    // prefix and the default text back.
    Use_Status_Line([this](const QString& hint) { Set_Status_Text(1, hint); },
                    [this] {
                        Set_Status_Text(0, Look().Status_Hint_Prefix);
                        Set_Status_Text(1, Look().Status_Default_Text);
                    });
    Hints->Set_Follow_Mouse_Moves(true);
    Build_Order_Controls();
    Build_Sale_Wide_Commands();
    FormCreate();
    Paint_Own_Backgrounds();
}

void Tform_sales::Paint_Own_Backgrounds()
{
    // A scan changes the texts of boxes and labels: each of them paints its
    // own background (the window's colour, as its parent would), so that a
    // new text repaints that box alone, never the panels and the window
    // under it, nor the window's frame. A box without a frame (a combo
    // box's text) and one on a panel that draws its own face (a group box)
    // show what is under them.
    auto onPlainParent = [](const QWidget* w) {
        const QWidget* parent = w->parentWidget();
        if (qobject_cast<const QGroupBox*>(parent) || qobject_cast<const QComboBox*>(parent)) return false;
        const auto* frame = qobject_cast<const QFrame*>(parent);
        return !frame || frame->frameShape() == QFrame::NoFrame;
    };
    auto paintOwn = [](QWidget* w) {
        w->setBackgroundRole(QPalette::Window);
        w->setAutoFillBackground(true);
    };
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->hasFrame() && onPlainParent(e)) paintOwn(e);
    for (QLabel* l : findChildren<QLabel*>())
        if (l->property("smallerTypeWhenLong").toBool() && onPlainParent(l)) paintOwn(l);
}

Tform_sales::~Tform_sales()
{
    // FormDestroy
    if (DBGrid_Sales) Save_Grid_Layout(DBGrid_Sales);
    if (m_settingsHook) Remove_Settings_Loaded_Hook(m_settingsHook);
    // The grid's view lets go of its table.
    m_view.reset();
    if (MemDataset_Sales) MemDataset_Sales->AfterScroll = nullptr;
    if (Datasource_Sales) Datasource_Sales->OnDataChange = nullptr;
    if (form_sales == this) form_sales = nullptr;
}

void Tform_sales::FormCreate()
{
    // Key timing: the first keystrokes count as held long enough.
    Key_Down_Tick = 0;
    Key_Up_Tick = 36;
    Key_Hold_Ms = 36;
    Discount_Rate_Drives = true;

    // The receipt exchange files of an earlier checkout; a new sale has
    // no delivery details yet.
    for (const char* f : {"receipts\\items_list.txt", "receipts\\receipt_text.ini"}) {
        const QString path = Program_Path(QString::fromLatin1(f));
        if (QFile::exists(path)) QFile::remove(path);
    }
    Forget_Open_Sale_Shipping();

    // The line table: a view of the open sale; the sale's header follows
    // the boxes that show it.
    Define_Sale_Lines(*MemDataset_Sales);
    Bind_Sale_View();
    Bind_Sale_Header();
    Datasource_Sales->SetDataSet(MemDataset_Sales);
    Datasource_Sales->OnDataChange = [this](TDataSource&) { Datasource_SalesDataChange(); };
    DBGrid_Sales->SetDataSource(Datasource_Sales);
    // Column 0 (the line key field) shows the line numbers.
    DBGrid_Sales->setItemDelegateForColumn(0, new Sales_Line_Number_Delegate(DBGrid_Sales));
    DBGrid_Sales->SetRowSelect(true);
    MemDataset_SalesAfterOpen(*MemDataset_Sales);

    // Price types.
    ComboBox_Price_Type->clear();
    ComboBox_Price_Type->addItems({QStringLiteral("零售价"), QStringLiteral("会员价"), QStringLiteral("批发价")});
    ComboBox_Price_Type->setCurrentIndex(0);

    // Initial box contents; the sale's terms as they show.
    const QString zero = Format_Money(Settings().Money_Format, Currency());
    Edit_Quantity->setText(zero);
    Edit_Subtotal->setText(zero);
    for (QLineEdit* e : {Edit_Tax_Rate, Edit_Tax, Edit_Point, Edit_Total})
        e->setText(zero);
    Take_Settings_Terms();
    Set_Price_Type_Term(0);
    Set_Order_Rate_Term(Format_Money(Settings().Quantity_Format, No_Discount_Rate(Settings().Discount_Type)));
    Set_Order_Discount_Term(zero);
    Set_Shipping_Term(Currency());
    for (QLineEdit* e : {Edit_Quantity, Edit_Subtotal, Edit_SubTotal1, Edit_Discount_Rate, Edit_Discount, Edit_Tax_Rate,
                         Edit_Tax, Edit_Point, Edit_Shipping})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit_Total->setAlignment(Qt::AlignCenter);

    // Boxes that only show.
    for (QLineEdit* e : {Edit_Receipt_Id, Edit_Quantity, Edit_Subtotal, Edit_Tax, Edit_Tax_Rate}) Show_Only(e);
    // The net total follows the lines and takes nothing typed (a typed total
    // goes into 合计): it shows as a figure and no key or click stops on it.
    Show_Only(Edit_SubTotal1);
    Edit_SubTotal1->setFocusPolicy(Qt::NoFocus);

    // Rights, the administrator and the shop's clock: read off the window's
    // thread with the window's opening (widgets/window_fill.h), applied
    // before the window takes a key.
    struct Opening_Rights {
        bool total = true, discount = true, price = true, gift = true, administrator = true;
        std::optional<QDate> today;
    };
    Read_Value_And_Fill<Opening_Rights>(
        this,
        [code = Session().Employee_Code](Connection& c) {
            Opening_Rights r;
            r.total = Employee_Has_Right(c, Right_Name("Q_XIU_GAI_ZONG_JI").Text(), code);
            r.discount = Employee_Has_Right(c, Right_Name("Q_XIU_GAI_ZHE_KOU").Text(), code);
            r.price = Employee_Has_Right(c, Right_Name("Q_XIU_GAI_JIA_GE").Text(), code);
            r.gift = Employee_Has_Right(c, Right_Name("Q_SHE_WEI_ZENG_PIN").Text(), code);
            r.administrator = Employee_Is_Administrator(c, code);
            try {
                r.today = Server_Now(c).date();
            } catch (const DbError&) {
            }
            return r;
        },
        [this](const Opening_Rights& r) {
            if (!r.total) Edit_Total->setReadOnly(true);
            if (!r.discount) {
                Show_Only(Edit_Discount);
                Show_Only(Edit_Discount_Rate);
                MenuItem_Lock_Discount_Rate->setEnabled(false);
            }
            if (!r.price) {
                ComboBox_Price_Type->setEnabled(false);
                Edit_Total->setReadOnly(true);
                MenuItem_Lock_Price_Type->setEnabled(false);
            }
            if (!r.gift) {
                MenuItem_Set_Gift->setVisible(false);
                MenuItem_Cancel_Gift->setVisible(false);
                MenuItem_Line3->setVisible(false);
            }
            MenuItem3->setVisible(r.administrator);
            if (r.today) DateEdit1->setDate(*r.today);
        });
    // The line tax commands go with the main window's tax menu.
    bool taxMenu = true;
    if (Main_Window() && Main_Window()->Link_MenuItem_Taxes()) taxMenu = Main_Window()->Link_MenuItem_Taxes()->menuAction()->isVisible();
    MenuItem_No_Tax->setVisible(taxMenu);
    MenuItem_Do_Tax->setVisible(taxMenu);

    // Cashier and sale date (the shop's clock's, once read with the rights).
    Edit_Cashier->setText(Session().Employee_Code);
    DateEdit1->setDate(QDate::currentDate());

    // The rounding menu on the total box and the checkout button.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit_Total, BitBtn_Payment}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { PopupMenu_MO_LING->popup(w->mapToGlobal(p)); });
    }

    // Look of the total and payment boxes.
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
    for (QLineEdit* e : {Edit_Ying_Fu, Edit_Shi_Shou, Edit_Zhao_Ling}) {
        Keep_Text_In_Box(e, e->font().pointSize());
        e->setText(zero);
    }
    Label_Member_Information->clear();
    Fit_Total_Boxes();
    Keep_Box_Frames({Edit_Barcode, Edit_Card_Id, Edit_Quantity, Edit_Subtotal, Edit_SubTotal1, Edit_Discount,
                     Edit_Discount_Rate, Edit_Point, Edit_Tax_Rate, Edit_Tax, Edit_Shipping, Edit_Total});

    // The cashier as the salesman of every line.
    if (Settings().Salesman_Is_Cashier) {
        ComboBox_Salesman->setEditText(Edit_Cashier->text().trimmed());
        MenuItem_Lock_Salesman->setChecked(true);
        ComboBox_Salesman->setEnabled(false);
    }

    // The gateway of the sales text message.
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
    Fit_Total_Boxes();   // the money format may have changed
    const QString salesman = ComboBox_Salesman->currentText();
    // The salesmen read off the window's thread, filled when read.
    Read_Value_And_Fill<QStringList>(this, [](Connection& c) { return Salesman_Combo_Items(c); }, [this](const QStringList& items) {
        const QString typed = ComboBox_Salesman->currentText();
        ComboBox_Salesman->clear();
        ComboBox_Salesman->addItems(items);
        ComboBox_Salesman->setEditText(typed);
    });
    ComboBox_Salesman->setEditText(salesman);
    QString till;
    if (Stored_Till_Id(&till)) Edit_Cashier_ID->setText(till);
    Edit_Cashier->setText(Session().Employee_Code);
    Panel_Company_Name->setText(Settings().Shop_Name.trimmed());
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
    // The caption's padding follows the window width.
    Caption_Padding += QString(int(std::nearbyint(width() / 18.0)) + 2, QLatin1Char(' '));
    // The sale date box only ever holds dates of the program's format.
    // Per-machine look options.
    {
        TIniFile ini(Program_Path(QStringLiteral("Privates\\panelshow.ini")));
        const QString set = QStringLiteral("set");
        Panel_Company_Name->setVisible(ini.ReadBool(set, QStringLiteral("Panel_Company_Name"), true));
        MenuItem_PIN_YIN->setChecked(ini.ReadBool(set, QStringLiteral("MenuItem_PIN_YIN"), false));
        CheckBox_PIN_YIN->setChecked(MenuItem_PIN_YIN->isChecked());
        MenuItem_AutoDate->setChecked(ini.ReadBool(set, QStringLiteral("MenuItem_AutoDate"), MenuItem_AutoDate->isChecked()));
        // The rounding scope: the whole order (1) or every line (2, and
        // when none was chosen).
        Set_Per_Line_Rounding_Term(ini.ReadInteger(set, QStringLiteral("QuZheng"), 0) != 1);
        GroupBox_Member_Info->setVisible(ini.ReadBool(set, QStringLiteral("GroupBox_Member_Info"), true));
        GroupBox_Ship_Info->setVisible(ini.ReadBool(set, QStringLiteral("GroupBox_Ship_Info"), true));
    }
    // The boxes sit in a row layout: a hidden member box leaves its place
    // to the payment box by itself.
    // Settings, salesman list, till, cashier, shop sign.
    // Read off the window's thread with the window's opening (widgets/
    // window_fill.h); what follows uses them once they are installed.
    const bool connected = Shared_Connection().isConnected();
    if (connected)
        Read_Value_And_Fill<Shop_Settings>(
            this, [from = Settings()](Connection& c) { return Read_Global_Settings(c, from); },
            [](const Shop_Settings& read) { Install_Global_Settings(read, Shared_Connection()); });
    Read_And_Fill(this, {}, [this] { Set_Module_Caption(this, Caption()); });
    // Credit sales only with their right.
    Credit_Sale_Allowed = false;
    if (connected)
        Read_Value_And_Fill<bool>(
            this,
            [code = Session().Employee_Code](Connection& c) { return Employee_Has_Right(c, Right_Name("Q_QIAN_ZHANG_XIAO_SHOU").Text(), code); },
            [this](bool allowed) { Credit_Sale_Allowed = allowed; });
    // The till's last receipt number.
    showLastReceiptNumber();
    // The key list.
    QFile keys(Program_Path(QStringLiteral("key.txt")));
    if (keys.exists() && keys.open(QIODevice::ReadOnly)) Memo_Keys->setPlainText(QString::fromUtf8(keys.readAll()));
    // Whether the key list and the item picture show, and their width.
    {
        TIniFile ini(Program_Path(QStringLiteral("Privates\\showkeylist.ini")));
        const QString set = QStringLiteral("set");
        Memo_Keys->setVisible(ini.ReadBool(set, QStringLiteral("show"), true));
        Image1->setVisible(ini.ReadBool(set, QStringLiteral("showpicture"), false));
        const int w = ini.ReadInteger(set, QStringLiteral("width"), int(std::nearbyint(width() * 0.15)));
        QList<int> sizes = Splitter1->sizes();
        if (sizes.size() == 2) Splitter1->setSizes({qMax(0, sizes[0] + sizes[1] - w), w});
    }
    // Shipping box mode.
    if (!Image1->isHidden()) {
        m_pictureMode = true;
        GroupBox_Ship_Info->setTitle(QStringLiteral("  商品图片:  "));
        GroupBox_Ship_Info->setToolTip(QStringLiteral("双击送货"));
        BitBtn_Shipping_Items->hide();
    } else {
        m_pictureMode = false;
        GroupBox_Ship_Info->setTitle(QStringLiteral("  商品送货:  "));
        GroupBox_Ship_Info->setToolTip(QStringLiteral("双击显示商品图片"));
        BitBtn_Shipping_Items->show();
    }
    // Total box colours and caption options.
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
    // The key list only shows.
    Memo_Keys->setReadOnly(true);
    // The stored look of the shop sign and the grid.
    if (connected) {
        struct Looks {
            QSqlRecord sign, grid;
        };
        Read_Value_And_Fill<Looks>(
            this,
            [](Connection& c) {
                return Looks{Read_Small_Record(c, QStringLiteral("select * from DIAN_BIAO_SHE_ZHI_BIAO")),
                             Table_Exists(c, QStringLiteral("XIAO_SHOU_LAN_SHE_ZHI_BIAO"))
                                 ? Read_Small_Record(c, QStringLiteral("select * from XIAO_SHOU_LAN_SHE_ZHI_BIAO"))
                                 : QSqlRecord()};
            },
            [this](const Looks& looks) { Apply_Stored_Look(looks.sign, looks.grid); });
    }
    Read_And_Fill(this, {}, [this] {
        // The grid columns.
        Setup_Grid_Columns();
        // The sale date only where it may be changed.
        if (!Settings().Sale_Date_Editable) DateEdit1->setEnabled(false);
    });
    // The warehouses.
    Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden());
    if (Shared_Connection().isConnected())
        Sales_Warehouse_Combo(this, ComboBox_CANG_KU, [this] { Label_CANG_KU->setVisible(!ComboBox_CANG_KU->isHidden()); });
    // Hints.
    Edit_Barcode->setToolTip(QStringLiteral("在此输入或扫描商品条码(如1001、1002)，然后按回车键确认。商品条码必须事先在商品管理中录入。"
                                            "按空格键或用鼠标双击浏览选择所有商品。快速切入键：F1。"));
    Edit_Card_Id->setToolTip(QStringLiteral("在此处输入或扫描会员卡号(如1001、1002)/姓名，按回车键确认。会员卡号必须事先在会员管理中添加。"
                                            "按空格键或用鼠标双击浏览选择所有会员。快速切入键：F2。"));
    if (!Edit_Total->isReadOnly())
        Edit_Total->setToolTip(QStringLiteral("在此点击修改合计金额为实收金额，按回车确认,即可自动折扣。"));
    Set_Hints({
        {BitBtn_Shipping_Items, QStringLiteral("点击此按钮，输入商品送货信息。")},
        {BitBtn_Shipping_PopupMenu, QStringLiteral("点击此按钮，修改、打印、删除商品送货信息。")},
        {BitBtn_Show_Receipt, QStringLiteral("点击此按钮，浏览当天销售小票。快捷键：PageUp。")},
        {BitBtn_Relogin, QStringLiteral("点击此按钮，注销当前登陆用户。快捷键：F11。")},
        {BitBtn_Return_Exchange_Items, QStringLiteral("点击此按钮，进行已售商品退换货操作。快捷键：F9。")},
        {BitBtn_Payment, QStringLiteral("点击此按钮，对本次销售进行收银结账操作。快捷键：Enter/回车、End键。")},
        {BitBtn_Read_Barcode, QStringLiteral("点击此按钮，查找加载商品信息。快捷键：Enter。")},
        {BitBtn_Hold_Order, QStringLiteral("点击此按钮，挂起保存当前销售单。快捷键：F7。")},
        {BitBtn_Unhold_Order, QStringLiteral("点击此按钮，取出加载已挂起的销售单。快捷键：F8。")},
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
    });
    // Once the opening has filled the window (its settings and look in
    // force): the window's own texts, not what another window's hint left
    // there, and the first item.
    Read_And_Fill(this, {}, [this] {
        Set_Status_Text(2, QStringLiteral("操作员：") + Edit_Cashier->text().trimmed());
        if (!MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty()) {
            Set_Status_Text(0, Look().Status_Hint_Prefix);
            Set_Status_Text(1, Look().Status_Default_Text);
        }
        Focus_Barcode();
    });
}

void Tform_sales::Apply_Stored_Look(const QSqlRecord& sign, const QSqlRecord& grid)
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
    // Read again at each showing, off the window's thread.
    if (const QSqlRecord& r = sign; !r.isEmpty()) {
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
    if (const QSqlRecord& r = grid; !r.isEmpty()) {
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
        if (!rowHeight.isNull() && rowHeight.toInt() > 0) {
            // The stored height stands even below what the font would ask.
            DBGrid_Sales->verticalHeader()->setMinimumSectionSize(qMin(DBGrid_Sales->verticalHeader()->minimumSectionSize(),
                                                                       rowHeight.toInt()));
            DBGrid_Sales->verticalHeader()->setDefaultSectionSize(rowHeight.toInt());
        }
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
    if (Settings().Grid_Layout_Remembered) Load_Grid_Layout(DBGrid_Sales);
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
    // A sale being rung up asks first; a paid sale kept on screen does not.
    if (!MemDataset_Sales->IsEmpty() && DBGrid_Sales->isEnabled()) {
        if (Ask(QStringLiteral("有商品正在销售，确认要关闭当前窗口吗？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No,
                DialogIcon::Question) != DialogAnswer::Yes)
            return false;
    }
    // Whether the key list shows, for next time.
    TIniFile keys(Program_Path(QStringLiteral("Privates\\showkeylist.ini")));
    keys.WriteBool(QStringLiteral("set"), QStringLiteral("show"), !Memo_Keys->isHidden());
    keys.WriteInteger(QStringLiteral("set"), QStringLiteral("width"), Memo_Keys->width());
    // The till number, for next time (one taken, not one being typed).
    if (!Edit_Cashier_ID->isModified() && Box_Value_Refusal(Edit_Cashier_ID).isEmpty())
        TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini")))
            .WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), Edit_Cashier_ID->text());
    // The sale, and its delivery details, go with the window.
    Forget_Open_Sale_Shipping();
    // The pole display shows a zero total.
    Customer_Display_Show(Settings().Display_Port, Price_Text(Currency()), Lamp_Total, Settings().Display_Baud);
    return true;
}

void Tform_sales::FormClose()
{
    if (Settings().Display_Enabled && MemDataset_Sales->IsEmpty()) {
        Customer_Display_Show(Settings().Display_Port, QString(), Lamp_Blank, Settings().Display_Baud);
        Customer_Display_Show(Settings().Display_Port, Price_Text(Currency()), Lamp_Total, Settings().Display_Baud);
    }
}

void Tform_sales::FormResize()
{
    // The side status panels keep the widths of their texts; the middle
    // one takes the rest of the bar, whatever the window's width.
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
        Set_Status_Text(0, Look().Status_Hint_Prefix);
        Set_Status_Text(1, Look().Status_Default_Text);
    }
    Checkout_Allowed = false;
    Edit_Total->setEnabled(DBGrid_Sales->isEnabled());
    if (!DBGrid_Sales->isEnabled()) return;
    if (ds->IsEmpty()) {
        QString bottom = Look().Status_Default_Text;
        if (Main_Window())
            if (const auto homeText = Main_Window()->Link_Home_Status_Text()) bottom = *homeText;
        Set_Status_Text(1, bottom);
        Set_Status_Text(0, count);
        const QString zero = Price_Text(Currency());
        for (QLineEdit* e : {Edit_Quantity, Edit_Subtotal, Edit_SubTotal1, Edit_Tax_Rate, Edit_Tax, Edit_Point, Edit_Total})
            e->setText(zero);
        // An empty sale has no order discount and no shipping fee.
        Set_Order_Discount_Term(zero);
        Set_Shipping_Term(Currency());
    } else {
        Checkout_Allowed = true;
    }
}

QString Tform_sales::Status_Text(int panel) const
{
    return panel >= 0 && panel < m_statusPanels.size() ? m_statusPanels[panel]->text() : QString();
}

void Tform_sales::Set_Status_Text(int panel, const QString& text)
{
    if (panel < 0 || panel >= m_statusPanels.size()) return;
    QLabel* label = m_statusPanels[panel];
    label->setText(text);
    // A side panel grows to its whole text (a longer count, a cashier's code).
    if (panel != 1)
        if (QWidget* holder = label->parentWidget()) {
            const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() + 8;
            if (needed > holder->maximumWidth()) holder->setFixedWidth(needed);
        }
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
