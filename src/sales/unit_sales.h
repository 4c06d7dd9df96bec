#pragma once
// The sales window Tform_sales (global form_sales): the open sale (a
// Sale_Model, sale_model/sale_model.h) built by scanning or typing into
// Edit_Barcode and changed by its commands, shown in the grid
// MemDataset_Sales (a view of the sale) and the order boxes; the totals, the
// total panel, the caption and the pole display after every change; the
// live item search; the hand-over to the payment window.
//
// Every rule that runs when a box is left is a member function here, called
// by the commands that need it; focus changes only call the same functions.
#include "checkout/open_sale.h"
#include "core/currency.h"
#include "core/dataset.h"
#include "core/rights_table.h"
#include "widgets/dbgrid.h"
#include "item_entry/item_hit_search.h"
#include "sale_model/item_lines.h"
#include "sale_model/line_recompute.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_model.h"
#include "sale_model/sale_rules.h"
#include "window_base/kept_document.h"
#include "window_base/module_form.h"
#include "window_base/sales_window_link.h"

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Background_Read;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class Lookup_Transaction;
class Sale_Rows_View;
class TLookupQuery;
class Background_Session;
struct Scan_Request;
struct Scan_Found;
struct Scan_Item_Inputs;

// The hand-over to the payment window (Payment_Hand_Over,
// Set_Payment_Window_Opener) is declared with the open sale in
// checkout/open_sale.h.

// Opens the item picker for the sale (search text, warehouse text); the
// picker appends the chosen items itself. Installed by the picker unit.
using Item_Picker_Opener = std::function<void(const QString& searchText, const QString& warehouse)>;
void Set_Item_Picker_Opener(Item_Picker_Opener opener);

// The line-number column of the sales grid: each cell shows the 1-based
// position of its row, whatever the field holds.
class Sales_Line_Number_Delegate : public TGridCellDelegate {
public:
    using TGridCellDelegate::TGridCellDelegate;
    static QString Cell_Text(const QModelIndex& index) { return QString::number(index.row() + 1); }
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        TGridCellDelegate::initStyleOption(option, index);
        option->text = Cell_Text(index);
    }
};

class Tform_sales : public TModuleForm, public Sales_Window_Link, public Open_Sale {
    Q_OBJECT
public:
    explicit Tform_sales(QWidget* parent = nullptr);   // FormCreate
    ~Tform_sales() override;                           // FormDestroy

    // --- line table and queries ---------------------------------------------------
    TMemDataset* MemDataset_Sales = nullptr;
    TDataSource* Datasource_Sales = nullptr;
    TDBGrid* DBGrid_Sales = nullptr;
    TZQuery* ZQuery_SHANG_PIN_BIAO = nullptr;
    TZQuery* ZQuery_HUI_YUAN_BIAO = nullptr;    // the sale's member (one row by card)
    TZQuery* ZQuery_SHUI_LV_BIAO = nullptr;
    TZQuery* ZQuery_YOU_HUI_MA_BIAO = nullptr;
    TZQuery* ZQuery1 = nullptr;                 // live lists and small look-ups

    // --- entry and order boxes ------------------------------------------------------
    QWidget* Panel_Barcode = nullptr;
    QLineEdit* Edit_Barcode = nullptr;
    QListWidget* ListBox_Barcodes = nullptr;
    QCheckBox* CheckBox_PIN_YIN = nullptr;
    QLineEdit* Edit_Card_Id = nullptr;
    QListWidget* ListBox_Members = nullptr;
    QLineEdit* Edit_Quantity = nullptr;
    QLineEdit* Edit_Subtotal = nullptr;
    QLineEdit* Edit_SubTotal1 = nullptr;
    QLineEdit* Edit_Discount_Rate = nullptr;
    QLineEdit* Edit_Discount = nullptr;
    QLineEdit* Edit_Tax_Rate = nullptr;
    QLineEdit* Edit_Tax = nullptr;
    QLineEdit* Edit_Shipping = nullptr;
    QLineEdit* Edit_Point = nullptr;
    QLineEdit* Edit_Total = nullptr;
    QLineEdit* Edit_Promo_Code = nullptr;
    QLabel* Panel_Total = nullptr;
    QComboBox* ComboBox_Price_Type = nullptr;
    QComboBox* ComboBox_Salesman = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QLabel* Label_CANG_KU = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QLineEdit* Edit_Cashier = nullptr;
    QLabel* Label_Cashier_ID = nullptr;
    QLineEdit* Edit_Cashier_ID = nullptr;
    QLineEdit* Edit_Receipt_Id = nullptr;
    QLineEdit* Edit_Ying_Fu = nullptr;
    QLineEdit* Edit_Shi_Shou = nullptr;
    QLineEdit* Edit_Zhao_Ling = nullptr;
    QLabel* Panel_Company_Name = nullptr;
    QLabel* Label_Member_Information = nullptr;
    QLabel* Label_Shipping_Information = nullptr;
    QGroupBox* GroupBox_Member_Info = nullptr;
    QGroupBox* GroupBox_Ship_Info = nullptr;
    QGroupBox* GroupBox_Payment_Info = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo_Keys = nullptr;
    QSplitter* Splitter1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // --- buttons ----------------------------------------------------------------------
    QPushButton* BitBtn_Read_Barcode = nullptr;
    QPushButton* BitBtn_Select_Items = nullptr;
    QPushButton* BitBtn_Payment = nullptr;
    QPushButton* BitBtn_Relogin = nullptr;
    QPushButton* BitBtn_Empty_Items = nullptr;
    QPushButton* BitBtn_Delete_Item = nullptr;
    QPushButton* BitBtn_Edit_Items = nullptr;
    QPushButton* BitBtn_Hold_Order = nullptr;
    QPushButton* BitBtn_Unhold_Order = nullptr;
    QPushButton* BitBtn_Return_Exchange_Items = nullptr;
    QPushButton* BitBtn_Show_Receipt = nullptr;
    QPushButton* BitBtn_Lock_System = nullptr;
    QPushButton* BitBtn_Find_Member = nullptr;
    QPushButton* BitBtn_Member_Records = nullptr;
    QPushButton* BitBtn_Shipping_Items = nullptr;
    QPushButton* BitBtn_Shipping_PopupMenu = nullptr;

    // --- menus ------------------------------------------------------------------------
    QMenu* PopupMenu_MO_LING = nullptr;          // the total box's menu (also the checkout button's)
    QAction* MenuItem_MoLing_Yuan = nullptr;
    QAction* MenuItem_MoLing_JIao = nullptr;
    QAction* MenuItem_MoLing_Fen = nullptr;
    QAction* MenuItem_SiShe_Yuan = nullptr;
    QAction* MenuItem_SiShe_Jiao = nullptr;
    QAction* MenuItem_SiShe_Fen = nullptr;
    QAction* MenuItem_Show_Title = nullptr;
    QAction* MenuItem_ji_suan_qi = nullptr;
    QAction* MenuItem15 = nullptr;               // total box background colour
    QAction* MenuItem14 = nullptr;               // total box font colour
    QMenu* PopupMenu_DBGrid_Sales = nullptr;
    QAction* MenuItem_Edit_Price = nullptr;
    QAction* MenuItem_Edit_Discount_Rate = nullptr;
    QAction* MenuItem_Edit_Amount = nullptr;
    QAction* MenuItem_Edit_Discount = nullptr;
    QAction* MenuItem_Edit_Quantity = nullptr;
    QAction* MenuItem_Quantity_Add = nullptr;
    QAction* MenuItem_Quantity_Reduce = nullptr;
    QAction* MenuItem_Line3 = nullptr;
    QAction* MenuItem_Set_Gift = nullptr;
    QAction* MenuItem_Cancel_Gift = nullptr;
    QAction* MenuItem_No_Tax = nullptr;
    QAction* MenuItem_Do_Tax = nullptr;
    QAction* MenuItem3 = nullptr;
    QMenu* MenuItem_Qu_Zheng = nullptr;
    QAction* MenuItem_Zheng_Ti = nullptr;
    QAction* MenuItem_Mei_Xiang = nullptr;
    QAction* MenuItem_PIN_YIN = nullptr;
    QAction* MenuItem_AutoDate = nullptr;
    QAction* MenuItem_Lock_Salesman = nullptr;
    QAction* MenuItem_Lock_Price_Type = nullptr;
    QAction* MenuItem_Lock_Discount_Rate = nullptr;
    QMenu* PopupMenu_Keys = nullptr;
    QAction* MenuItem_Hide_Key_List = nullptr;
    QMenu* PopupMenu_Shipping = nullptr;         // the shipping box's menu
    QAction* MenuItem_Edit_Shipping_Information = nullptr;
    QAction* MenuItem_Delete_Shipping_Information = nullptr;

    // --- window state --------------------------------------------------------------------
    // Key timing of the live search (milliseconds of the tick count).
    int Key_Down_Tick = 0;
    int Key_Up_Tick = 36;
    int Key_Hold_Ms = 36;
    QString Caption_Padding;
    bool Checkout_Allowed = false;
    // True while the line discounts drive the total (the order rate, shipping,
    // points or barcode box was entered last); false while a typed order
    // discount amount stands. The line editor sets it for the sale.
    bool Discount_Rate_Drives = true;
    // The order rate and order discount as they stand: the open sale's
    // terms, which the boxes show (a refused order command puts the boxes
    // back to them).
    const Currency& Last_Order_Rate = m_sale.terms.rate;
    const Currency& Last_Order_Discount = m_sale.terms.discount;
    // The cashier may sell on credit (taken when the window is shown; the
    // payment window gets it with the hand-over).
    bool Credit_Sale_Allowed = false;
    QString Sms_Gateway_Host;
    int Sms_Gateway_Port = 4002;
    // The tick count the key timing reads (tests may script it).
    std::function<int()> Tick_Count;

    // --- item entry ------------------------------------------------------------------------
    void BitBtn_Read_BarcodeClick();
    // Appends the item of the dataset's current row (a SHANG_PIN_BIAO row) to
    // the sale, or grows its line, exactly as item entry does, taking a scale
    // value from Edit_Barcode; the line goes on through the line check. For
    // the item picker.
    void Add_Item_Line(TDataSet& item);
    // Puts a line taken back from a held order on the sale (dated by the
    // sale's date), through the line check; false when it was refused.
    bool Take_Back_Line(Order_Money_Line line);
    // Puts the lines of a return and an exchange on the sale (Open_Sale),
    // all or none, each through the line check; the positions of the lines
    // refused (each refusal shown), empty when all were added.
    QList<int> Add_Returned_Lines(const QList<Order_Money_Line>& lines) override;
    // Puts a line sold without a barcode on the sale (a paid sale still
    // shown is emptied first): grown onto an equal line (No_Barcode_Line_Matches)
    // when the shop merges the same item, else added; the sale's own fields
    // and the warehouse box's warehouse go with it. Put on through the line
    // check like a scanned line; false when it was refused.
    bool Add_No_Barcode_Line(No_Barcode_Values values) override;
    bool Line_Command_Shown(Sale_Line_Command command) const override;
    // Puts an item chosen in the item picker on the sale (Open_Sale): grown
    // onto the item's line (the current one first) when the terms merge the
    // same item, else added; put on through the line check like a scanned
    // line; false when it was refused.
    bool Add_Picked_Line(const Item_Record_Values& item, const Picked_Line_Terms& terms) override;

    // --- the sale and its totals ---------------------------------------------------------------
    void MemDataset_SalesAfterOpen(TDataSet& ds);    // display formats
    // Sums every line of the open sale into the order boxes, the total, the
    // caption.
    void Sum_Totals();
    // The open sale as the window holds it (the grid shows it), the
    // salesmen and the till's search settings (Open_Sale).
    const Sale_Model& Open_Sale_Model() const override { return m_sale; }
    QStringList Salesman_Choices() const override;
    bool Pinyin_Search_On() const override;
    QString Warehouse_Filter() const override;
    bool Warehouse_Picked() const override;
    // The lines of a held order taken back (Open_Sale).
    QList<int> Take_Back_Held_Lines(const QList<Order_Money_Line>& lines) override;

    // --- the order terms --------------------------------------------------------------------
    // Each a command of the open sale: it sets the term in m_sale.terms and
    // the box, combo or menu item shows it. The sale's commands read the
    // terms, never the boxes.
    // The shipping fee (Edit_Shipping), through the sale's own rule
    // (Set_Sale_Shipping): a fee it refuses (below zero) is said, and the
    // fee is 0. False when refused.
    bool Set_Shipping_Term(Currency fee);
    // The price type (ComboBox_Price_Type: 0 retail, 1 member, 2 wholesale).
    void Set_Price_Type_Term(int type);
    // The promo code being applied (Edit_Promo_Code; empty: none).
    void Set_Promo_Code_Term(const QString& code);
    // The order rate and discount as their boxes show them (the text in the
    // box's format; the term is its value).
    void Set_Order_Rate_Term(const QString& shown);
    void Set_Order_Discount_Term(const QString& shown);
    // Per-line rounding (MenuItem_Mei_Xiang) or rounding of the whole order
    // (MenuItem_Zheng_Ti).
    void Set_Per_Line_Rounding_Term(bool perLine);
    // The shop's settings the terms carry (discount and rounding types,
    // money decimals, tax mode, the operator's limit), as they are in force.
    void Take_Settings_Terms();
    // The sums of all lines (the cursor does not move).
    Sale_Sums Line_Sums() const;

    // --- totals edits and echo ------------------------------------------------------------
    void Edit_QuantityExit();
    // False when the fee typed was refused (told; the sale takes no fee).
    bool Edit_ShippingExit();
    // The fee typed into Edit_Shipping, checked by the box's kind, into the
    // sale; false when the kind refused it (told; the fee is 0).
    bool Take_Typed_Shipping();
    // Applies what was typed into the sale-level boxes (shipping fee,
    // quantity) and not yet applied: every command that reads the totals
    // runs it first, so the result never depends on a focus change. False
    // when a value was refused: the command that asked stops.
    bool Apply_Pending_Edits();
    void Edit_TaxChange();
    void Edit_TotalChange();
    // The text the caption shows after "销售开单" while the title option is on.
    QString Caption_Totals_Text() const;
    void MenuItem_Show_TitleClick();

    // --- order discount, rate and total (sales_order_discount.cpp) ---------------------------
    // What leaving the order rate, order discount and total boxes does, as
    // calls: a typed discount amount becomes one order rate over the
    // discountable lines (Apply_Typed_Discount), a typed rate re-prices them
    // (Apply_Typed_Rate), a typed total becomes a discount amount and then,
    // when the rate box stood at 0 or 100, a rate (Apply_Typed_Total). The
    // focus handlers of the boxes call the same functions once. Under
    // per-line rounding a rate rounds each unit price. Each prices the whole
    // sale once (order_money.h): the lines come to the total exactly. Each
    // says whether what was typed was taken (false: it was refused and told,
    // and the boxes show the sale's terms again).
    bool Apply_Typed_Rate();
    bool Apply_Typed_Discount();
    bool Apply_Typed_Total();
    void Edit_DiscountEnter();
    void Edit_Discount_RateEnter(QWidget* control);
    // "恢复原始金额": no order discount, the total back to subtotal + shipping + tax.
    void MenuItem_HuiFu_JinEClick();
    QAction* MenuItem_HuiFu_JinE = nullptr;

    // --- price types (sales_price_types.cpp) ---------------------------------------------------
    // Re-prices every line from the catalogue by the selected price type.
    void Reprice_Sale_Lines();
    void ComboBox_Price_TypeSelect();
    void CheckBox_PIN_YINClick();

    // --- points and promo codes (sales_points_promo.cpp) ---------------------------------------
    // Spreads the typed points evenly over the lines that earn points.
    void Edit_PointExit();
    // Applies the promo code in Edit_Promo_Code (its Enter key).
    void Apply_Promo_Code();

    // --- member at the till (sales_member_find.cpp) -------------------------------------------
    QPushButton* BitBtn_Select_Member = nullptr;
    QPushButton* BitBtn_Select_Member_Card2 = nullptr;
    QPushButton* BitBtn_Edit_Member = nullptr;
    QPushButton* BitBtn_New_Members = nullptr;
    QMenu* PopupMenu_Member = nullptr;
    QMenu* PopupMenu_Member_Options = nullptr;
    QAction* MenuItem_Point_Record = nullptr;
    QAction* MenuItem_Charge_Record = nullptr;
    QAction* MenuItem_Member_Photo = nullptr;
    void BitBtn_Find_MemberClick();
    // The card box changed: an emptied box drops the member, then the live
    // member list follows the text.
    void Edit_Card_IdChange();
    bool Edit_Card_IdKeyDown(int key);
    bool Edit_Card_IdKeyPress(const QString& text);
    void Edit_Card_IdKeyUp();
    void ListBox_MembersClick();
    void BitBtn_Select_MemberClick();
    void BitBtn_Select_Member_CardClick();
    void BitBtn_Edit_MemberClick();
    void BitBtn_New_MembersClick();
    void MenuItem_Member_PhotoClick();

    // --- rounding of the total (checkout rounding) ----------------------------------------
    void MenuItem_SiShe_FenClick();
    void MenuItem_SiShe_JiaoClick();
    void MenuItem_SiShe_YuanClick();
    void MenuItem_MoLing_FenClick();
    void MenuItem_MoLing_JIaoClick();
    void MenuItem_MoLing_YuanClick();
    void MenuItem_Zheng_TiClick();
    void MenuItem_Mei_XiangClick();

    // --- checkout hand-over ----------------------------------------------------------------
    void BitBtn_PaymentClick();
    void BitBtn_ReloginClick();
    // Rounds the total by the checkout rounding type and makes the lines
    // add up to it; a rounding no line can take leaves the sale at the total
    // its lines come to (Round_Order_Total at checkout is never refused).
    void Settle_Checkout_Total();
    // The payment window closed without the sale paid: what the checkout's
    // rounding put on a line that takes no discount is taken back
    // (Give_Up_Checkout_Rounding), so the cashier goes on with the sale as
    // it stood before the checkout (before) and the next checkout rounds it
    // again. handedOver: the sale as the checkout handed it to the payment.
    void Give_Up_Checkout(const Sale_Model& before, const Sale_Model& handedOver);

    // --- delivery details of the sale ---------------------------------------------------
    // Enter them (not on a paid sale kept on screen), change them, remove
    // them. The details belong to the open sale: emptying the sale, a new
    // window and closing the window forget them too.
    void BitBtn_Shipping_ItemsClick();
    void MenuItem_Edit_Shipping_InformationClick();
    void MenuItem_Delete_Shipping_InformationClick();

    // --- live search and entry keys --------------------------------------------------------
    void Edit_BarcodeChange();
    // Key handlers; each returns true when it consumed the key.
    bool Edit_BarcodeKeyDown(int key);
    bool Edit_BarcodeKeyPress(const QString& text);
    void Edit_BarcodeKeyUp();
    void Edit_BarcodeDblClick();
    void BitBtn_Select_ItemsClick();
    void ListBox_BarcodesClick();
    void Edit_BarcodeEnter(QWidget* control);
    void Edit_BarcodeExit(QWidget* control);
    // Gives Edit_Barcode the focus, running its enter rule when the focus
    // comes from another control.
    void Focus_Barcode();

    // --- lifecycle -----------------------------------------------------------------------------
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    bool FormCloseQuery() override;
    // The window's keys (previewed before the control with the focus; never
    // consumed): the till's function keys act here, the main window does not
    // see keys typed in this window.
    bool FormKeyDown(QKeyEvent* event) override;
    // The till's work starts at the barcode box, whenever the window opens
    // or comes forward.
    QWidget* Focus_Target() const override { return Edit_Barcode; }
    void FormClose() override;
    void FormResize();
    void Datasource_SalesDataChange();
    void Edit_Receipt_IdClick();
    // The till's last receipt number, read off the window's thread into
    // Edit_Receipt_Id; a command that uses the box waits for it first.
    void showLastReceiptNumber();
    Background_Read* m_receiptNumberRead = nullptr;
    bool Memo_KeysKeyDown(int key);
    void MenuItem_Hide_Key_ListClick();
    void Image1DblClick();
    void MenuItem15Click();
    void MenuItem14Click();
    void BitBtn_Empty_ItemsClick();
    // Held orders and returns (sales_hold.cpp): the hold (F7; true when the
    // sale went into a held file), the take-back window (F8) and the return
    // and exchange window (F9).
    bool BitBtn_Hold_OrderClick();
    void BitBtn_Unhold_OrderClick();
    void BitBtn_Return_Exchange_ItemsClick();
    void Setup_Grid_Columns();
    void Show_Item_Picture(const QString& itemId, QLabel* image);
    // Status bar panel i (0, 1, 2).
    QString Status_Text(int panel) const;
    void Set_Status_Text(int panel, const QString& text);
    // The window caption (the frame's title when hosted).
    QString Caption() const;
    void Set_Caption(const QString& text);

    // --- Sales_Window_Link ---------------------------------------------------------------------
    QWidget* Link_Edit_Barcode() const override;
    QWidget* Link_Edit_Card_Id() const override;
    QAbstractButton* Link_BitBtn_Show_Receipt() const override;
    QAbstractButton* Link_BitBtn_Unhold_Order() const override;
    QAbstractButton* Link_BitBtn_Payment() const override;
    QAbstractButton* Link_BitBtn_Return_Exchange_Items() const override;
    QLineEdit* Link_Edit_Cashier() const override;
    QComboBox* Link_ComboBox_Salesman() const override;
    QAction* Link_MenuItem_Lock_Salesman() const override { return MenuItem_Lock_Salesman; }
    TMemDataset* Link_MemDataset_Sales() const override { return MemDataset_Sales; }
    QAction* Link_MenuItem_Zheng_Ti() const override { return MenuItem_Zheng_Ti; }
    QAction* Link_MenuItem_Mei_Xiang() const override { return MenuItem_Mei_Xiang; }

    // --- Open_Sale (the payment window and the delivery details dialog) ------------------------
    Sale_Settlement Sale_For_Settlement() const override;
    TDataSet& Sale_Lines() override;
    QString Salesman() const override;
    QString Member_Card_Text() const override;
    TDataSet* Sale_Member(bool typedCardOnly = true) override;
    bool Member_Info_Shown() const override;
    QString Shop_Name_Text() const override;
    QString Till_Text() const override;
    bool Is_Picture_Mode() const override;
    bool Is_Sale_Open() const override;
    QString Shipping_Fee_Text() const override;
    bool Has_Shipping() const override;
    QString Find_Member(const QString& card) override;
    void Refresh_Member(bool showInformation) override;
    void Set_Line_Notes(const QString& note) override;
    void Show_Shipping(const QString& caption, Currency fee) override;
    void Show_Paid_Sale(const Paid_Sale& paid) override;
    void Lock_Paid_Sale() override;
    void Clear_Sale() override;
    void Focus_Entry() override;
    Line_Settings Sale_Line_Settings() const override;
    QString Entry_Text() const override;
    void Clear_Entry() override;

    // --- line commands, function keys, printouts and look (sales_line_commands.cpp,
    //     sales_function_keys.cpp, sales_printouts.cpp, sales_look.cpp) ---------------------
    QMenu* MenuItem_Sale_Item = nullptr;          // 销售选项
    QAction* MenuItem_Return_Item = nullptr;
    QAction* MenuItem_Sales_Item = nullptr;
    QAction* MenuItem_Delete_Item = nullptr;
    QAction* MenuItem_Empty_Items = nullptr;
    QMenu* MenuItem_Discount_Item = nullptr;      // 折扣选项
    QAction* MenuItem_No_Discount = nullptr;
    QAction* MenuItem_Do_Discount = nullptr;
    QMenu* MenuItem_Point_Item = nullptr;         // 积分选项
    QAction* MenuItem_No_Point = nullptr;
    QAction* MenuItem_Do_Point = nullptr;
    QMenu* MenuItem_Commision_Item = nullptr;     // 提成选项
    QAction* MenuItem_No_Commission = nullptr;
    QAction* MenuItem_Do_Commission = nullptr;
    QMenu* MenuItem_Gift_Item = nullptr;          // 赠品选项
    QMenu* MenuItem_Tax_Item = nullptr;           // 消费税选项
    QAction* MenuItem_Line1 = nullptr;
    QAction* MenuItem_Item_Information = nullptr;
    QAction* MenuItem26 = nullptr;                // 添加商品备注
    QAction* MenuItem13 = nullptr;                // 打印预览 (sales slip)
    QAction* MenuItem_Print_Up_Receipt = nullptr;
    QAction* MenuItem_Modify_Password = nullptr;
    QAction* MenuItem_Date_Format = nullptr;
    QAction* MenuItem_Line6 = nullptr;            // 复制条码
    QAction* MenuItem_Send_Sms = nullptr;
    QAction* MenuItem_Print_Shipping_Information = nullptr;
    QMenu* MenuItem_Custom_Look = nullptr;        // 自定义界面
    QAction* MenuItem_Show_Picture = nullptr;
    QAction* MenuItem_Show_LogoText = nullptr;
    QAction* MenuItem_Show_ShortKey = nullptr;
    QAction* MenuItem_Show_MemberInfo = nullptr;
    QAction* MenuItem_Show_ShipInfo = nullptr;
    QMenu* MenuItem_Auto_Login_Options = nullptr; // 自动登陆
    QAction* MenuItem_Close_Auto_Login = nullptr;
    QAction* MenuItem_Close_Save_Password = nullptr;
    QMenu* MenuItem_DBGridSales = nullptr;        // 销售栏设置
    QAction* MenuItem_DBGridSales_Font = nullptr;
    QAction* MenuItem_DBGridSales_BackColor = nullptr;
    QAction* MenuItem_DBGridSales_Title_Font = nullptr;
    QAction* MenuItem_DBGridSales_Default = nullptr;
    QMenu* PopupMenu_Panel_Company_Name = nullptr;
    QAction* MenuItem_Company_Name = nullptr;
    QAction* MenuItem_Bak_Color = nullptr;
    QAction* MenuItem_Font_Name = nullptr;
    QAction* MenuItem_Font_Color = nullptr;
    QAction* MenuItem_Align_Left = nullptr;
    QAction* MenuItem_Align_Center = nullptr;
    QAction* MenuItem_Align_Right = nullptr;
    QAction* MenuItem_Default_Set = nullptr;
    QPushButton* BitBtn_No_Barcode_Sales = nullptr;
    QPushButton* BitBtn_Open_Cash_Drawer = nullptr;

    // Line direction and quantity.
    void MenuItem_Return_ItemClick();
    void MenuItem_Sales_ItemClick();
    void MenuItem_Quantity_AddClick();
    void MenuItem_Quantity_ReduceClick();
    void BitBtn_Delete_ItemClick();
    void MenuItem_Delete_ItemClick();
    void MenuItem_Empty_ItemsClick();
    // Line flags.
    void MenuItem_No_DiscountClick();
    void MenuItem_Do_DiscountClick();
    void MenuItem_No_PointClick();
    void MenuItem_Do_PointClick();
    void MenuItem_No_CommissionClick();
    void MenuItem_Do_CommissionClick();
    void MenuItem_Set_GiftClick();
    void MenuItem_Cancel_GiftClick();
    void MenuItem_No_TaxClick();
    void MenuItem_Do_TaxClick();
    void MenuItem26Click();
    // The listing of the current line ("商品详情"); the text it shows.
    QString Line_Information_Text() const;
    void MenuItem_Item_InformationClick();
    void MenuItem_Lock_SalesmanClick();
    void MenuItem_Lock_Discount_RateClick();
    void MenuItem_Lock_Price_TypeClick();
    // Keys and commands of the window and the grid.
    bool Function_Keys(QKeyEvent* event);
    // Red for a line of quantity 0 (the grid paints the row's text so).
    QColor Row_Text_Color(int row) const;
    bool DBGrid_SalesKeyDown(QKeyEvent* event);
    void DBGrid_SalesDblClick();
    void DBGrid_SalesColumnSized();
    // The salesman picker for the whole sale (click, double click, Alt+S).
    void ComboBox_SalesmanClick();
    void ComboBox_SalesmanSelect();
    void DateEdit1Change();
    void Edit_CashierExit();
    void Edit_Cashier_IDChange();
    // False when the box's kind refused what it holds (said; the box shows
    // the number the sale is booked under again and keeps the focus).
    bool Edit_Cashier_IDExit();
    void BitBtn_Show_ReceiptClick();
    void MenuItem_Print_Up_ReceiptClick();
    void MenuItem_Line6Click();
    void MenuItem_Send_SmsClick();
    // Printouts of the sale.
    void MenuItem_Print_Shipping_InformationClick();
    void MenuItem13Click();
    void PopupMenu_ShippingPopup();
    // Look of the window (sales_look.cpp).
    void MenuItem_Show_PictureClick();
    void MenuItem_Show_LogoTextClick();
    void MenuItem_Show_ShortKeyClick();
    void MenuItem_Show_MemberInfoClick();
    void MenuItem_Show_ShipInfoClick();
    void MenuItem_PIN_YINClick();
    void MenuItem_AutoDateClick();
    void MenuItem_ji_suan_qiClick();
    void MenuItem_Close_Auto_LoginClick();
    void MenuItem_Close_Save_PasswordClick();
    // The look administrator test: the administrator, anybody while there is
    // no employee or nobody is logged in; others get the message.
    bool Check_Look_Admin(const QString& message);
    void MenuItem_DBGridSales_FontClick();
    void MenuItem_DBGridSales_BackColorClick();
    void MenuItem_DBGridSales_Title_FontClick();
    void MenuItem_DBGridSales_DefaultClick();
    void MenuItem_Company_NameClick();
    void MenuItem_Bak_ColorClick();
    void MenuItem_Font_NameClick();
    void MenuItem_Font_ColorClick();
    void MenuItem_Align_LeftClick();
    void MenuItem_Align_CenterClick();
    void MenuItem_Align_RightClick();
    void MenuItem_Default_SetClick();

    // --- line editor, salesman, no-barcode sale, count card (sales_sale_wide.cpp) ---
    QAction* MenuItem_Select_Salesman = nullptr;        // "当前销售员" of the grid's menu
    QAction* MenuItem_Reduce_Times = nullptr;           // "扣减次数"
    // The five line commands and the salesman command open the line editor
    // on the current line.
    void MenuItem_Edit_QuantityClick();
    void MenuItem_Edit_PriceClick();
    void MenuItem_Edit_AmountClick();
    void MenuItem_Edit_Discount_RateClick();
    void MenuItem_Edit_DiscountClick();
    void BitBtn_Edit_ItemsClick();
    void MenuItem_Select_SalesmanClick();
    // The line editor's commit on the current line, as a command of the
    // sale: the row written from the result; false when the sale or the
    // line check refused it (the refusal shown, the line and the sale as
    // they were).
    bool Commit_Line_Edit(const Line_Edit_Commit& commit);
    // The salesman picker's code on every line, as a command of the sale.
    void Set_Sale_Salesman_Of_Lines(const QString& salesman);
    void BitBtn_No_Barcode_SalesClick();
    // Takes uses off the member's count card.
    void MenuItem_Reduce_TimesClick();
    void PopupMenu_DBGrid_SalesPopup();
    void Splitter1ChangeBounds();
    void Panel_Company_NameMouseMove();
    void Panel_Company_NameMouseLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The uses a count card gives up ("次数扣减"): its member and the count.
    struct Card_Uses {
        QVariant memberId;
        int count = 0;
        bool operator==(const Card_Uses&) const = default;
    };
    // The uses whose save's outcome was not known, sent again by the next "次数扣减".
    Kept_Document<Card_Uses> m_cardUses;
    void buildWindow();
    void Paint_Own_Backgrounds();
    void buildMenus();
    void FormCreate();
    // Item entry pieces.
    bool Ask_First_Run_Values();
    // inputs: what the scan read with the item (else read here).
    void Build_Item_Line(TDataSet* item, const Scale_Reading& scale, const Scan_Item_Inputs* inputs = nullptr);
    void Build_Gift_Card_Line(const QString& number, Currency amount);
    // What the sale's boxes add to a scanned line (sales_entry.cpp).
    Item_Entry_Terms Entry_Terms() const;
    // A line built for the sale put on it (row -1: a new line, else the
    // line at that row grown) through the line check, the grid showing it;
    // false when the check refused it.
    // breaks: the item's quantity breaks when already read (else read here).
    bool Put_Sale_Line(Order_Money_Line line, int row,
                       const std::optional<Order_Money_Line::Quantity_Breaks>* breaks = nullptr);
    void Not_Found();
    bool Member_Loaded() const;
    bool Member_Tax_Exempt() const;
    // The item's quantity breaks (none: an item without tiers, a line
    // without an item).
    std::optional<Order_Money_Line::Quantity_Breaks> Quantity_Breaks_Of(const QString& itemId) const;
    QString Price_Text(Currency v) const;
    QString Quantity_Text(Currency v) const;
    // The rounding commands: the total rounded by the type, the difference
    // an order discount over the discountable lines.
    void Round_Total_Command(int roundingType);
    // The order, price type, promo and member controls and their handlers.
    void Build_Order_Controls();
    void Build_Member_Controls();
    // The open sale (sales_open_sale_model.cpp), the one truth of the
    // sale: every command runs on it, and the grid is a view of it
    // (m_view): the rows are written from the command's result. A cell
    // typed into is a command of the sale (Set_Sale_Line_Cells), a row
    // deleted by hand its line's removal; a row appended by hand is no line
    // of the sale. A refused command leaves every line as it was; the order
    // commands then put the order boxes back to the sale's terms.
    Sale_Model m_sale;
    std::unique_ptr<Sale_Rows_View> m_view;
    void Bind_Sale_View();
    // The header (member card, cashier, till, salesman, date, warehouse)
    // follows the boxes that show it, whoever changes them.
    void Bind_Sale_Header();
    // The sale with its member and current line as the member query and
    // the cursor stand now, and the settings in force: what a command runs
    // on.
    const Sale_Model& Sale_Now();
    // The rate and discount boxes back to the terms (a refused change).
    void Show_Order_Terms();
    std::optional<::Sale_Member> Member_Of_Boxes() const;
    // What every line entering the sale gets: the sale's points ratios, its
    // item's quantity breaks, the marks the money and the line check read.
    void Line_Enters(Order_Money_Line& line, const std::optional<Order_Money_Line::Quantity_Breaks>* breaks = nullptr) const;
    // A command's result made the sale (the marks of the lines it changed
    // follow them); the grid is not written.
    void Keep_Result(const Sale_Command_Result& r);
    // A line command's result: kept, the grid shows it, the totals summed;
    // a refusal shown (the sale as it was). False when refused, or when the
    // command left a line as it was (each such refusal shown).
    bool Take_Line_Result(const Sale_Command_Result& r);
    // An order command's result: kept as priced (the order rate and
    // discount stay the window's), the grid shows it, the totals summed
    // once. False when refused (the caller shows why).
    bool Take_Order_Result(const Sale_Command_Result& r);
    // The current line leaves the sale.
    void Remove_Current_Line();
    // The sale's values stamped into every line.
    void Stamp_Lines(const Sale_Line_Stamp& stamp);
    // An order command's refusal as the window shows it.
    void Refuse_Order_Change(const QString& message);
    // typedBox: the box the command came from (the rate, discount or total
    // box); a rate beyond the operator's limit sends the cashier back to it.
    void Refuse_Order_Command(const Sale_Command_Result& r, QLineEdit* typedBox);
    // A line command's refusal: the line and the order boxes as they were.
    void Refuse_Line_Change(const QString& message);
    // A typed or rounded total: checked against the operator's limit (not at
    // checkout) and the line check's prices, then stored; false when the
    // lines do not come to it.
    bool Apply_Order_Total(Order_Change change, Currency total, int roundingType, bool atCheckout);
    // The lines in the money format's decimals, adding up to the total shown.
    void Settle_Order_Lines();
    // The lines' amounts and taxes and the shipping fee.
    Currency Lines_Total() const;
    // The discountable base of the sale.
    Currency Order_Discount_Base() const;
    // Runs the rule on every line, each the current line in turn (the
    // current line kept).
    void For_Each_Line(const std::function<void()>& fn);
    // The member row the find opened (exactly one), or null.
    bool Member_Shown_For_Card() const;
    void Drop_Member();
    void Refresh_Member_List();
    // Opens the member picker for the sale with a search text; false (with a
    // message) when there is none to open.
    bool Open_Member_Picker(const QString& searchText, bool disableSelectAll);
    bool m_inMemberFind = false;
    bool m_salesmanPickerOpen = false;
    // The card box's key timing: a key held now, whether the hold time was
    // measured since the box was emptied, and a list search left for the
    // key-up of the first key (judged by its own hold time).
    bool m_cardKeyHeld = false;
    bool m_cardHoldMeasured = false;
    bool m_memberListAtKeyUp = false;
    // Order boxes wide enough for their widest value (sales_total_boxes.cpp).
    void Fit_Total_Boxes();
    QString Widest_Total_Text() const;
    void Refresh_Hit_List();
    // The live hit list's search and its list (sales_hit_list.cpp).
    void Show_Hit_List();
    void Stop_Hit_Search();
    void Open_Item_Picker(const QString& searchText);
    void Apply_Stored_Look();
    // The grid and every box of the sale: locked while a paid sale stays on
    // screen, unlocked for the next one.
    void Set_Sale_Boxes_Enabled(bool enabled);
    // Forgets the open sale's delivery details and takes them off the window.
    void Forget_Shipping_Details();
    void Settings_Loaded();
    // The commands of sales_sale_wide.cpp: their menu items, button and wiring.
    void Build_Sale_Wide_Commands();
    void Open_Line_Editor_On_Line(int mode);
    int Tick() const;
    // Line commands (sales_line_commands.cpp).
    void Build_Line_Command_Menus();
    void Build_Function_Key_Handlers();
    void Build_Look_Menus();
    // Whether a line command may run: the grid takes commands, there is a
    // line, and the employee has the command's right (none: no right asked).
    bool Line_Command_Ready(std::optional<Right_Name> right = std::nullopt);
    // Runs a line command of the sale on the current line.
    using Line_Command = std::function<Sale_Command_Result(const Sale_Model&, int)>;
    void Change_Current_Line(const Line_Command& command);

    friend class Lookup_Transaction;
    void End_Lookups();
    void Undo_Lookups();   // rolls the entry's transaction back
    Lookup_Transaction* m_lookups = nullptr;
    int m_settingsHook = 0;
    QPointer<QWidget> m_lastEntered;
    bool m_shippingTyped = false;
    bool m_quantityTyped = false;
    // The delivery box shows item pictures (set with its caption).
    bool m_pictureMode = false;
    QList<QPointer<QWidget>> m_entryControls;
    QList<QLabel*> m_statusPanels;
    // The live hit list: its search, the run that may go on (a changed text
    // starts another), a key of the barcode box held down now, and whether
    // the hold time is a measured one (not the value set on an empty box).
    Item_Hit_Search m_hitSearch;
    int m_hitRun = 0;
    bool m_barcodeKeyHeld = false;
    bool m_holdMeasured = false;
    bool m_hitListAtKeyUp = false;
    bool m_pickingHit = false;
    // The item look-up of a scan (prepared once per connection).
    TLookupQuery* m_itemLookup = nullptr;
    // The scan's connection, on a thread of its own (Read_Scan,
    // sales/scan_reads.h).
    Background_Session* m_scanSession = nullptr;
};

extern Tform_sales* form_sales;

// The width a line edit needs to show the text whole in its own font.
int Line_Edit_Width_For(const QLineEdit* e, const QString& text);
// The box's type shrinks below largestPointSize whenever its text would
// not fit it whole (the last sale's boxes, too narrow for their figures).
void Keep_Text_In_Box(QLineEdit* box, int largestPointSize);
// The boxes' frames are drawn once for each size, palette and state and
// copied while only their texts change; they look the same.
void Keep_Box_Frames(const QList<QLineEdit*>& boxes);
