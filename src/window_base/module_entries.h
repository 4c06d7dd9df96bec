#pragma once
// What the main window's openers ask of the windows they open: one small
// interface per window, with the window's component name. The launcher
// (Tform_main::Open_...) applies the gate, creates the window on first use,
// hosts it, calls the entry point and shows it; what the entry point does to
// pages, modes and boxes lives in the window's own unit, against its real
// members.
//
// A window plugs in by deriving from its interface and registering once in its
// own .cpp:
//
//     class Tform_members : public TListWindow, public Members_Entries {
//         void Show_Top_Up(const QString& card) override;   // its own page and boxes
//         ...
//     };
//     CORVANE_MODULE_WINDOW(Tform_members, form_members, Members_Entries)
//
// and a dialog the same way:
//
//     class Tform_sms : public QDialog, public Sms_Entries { ... };
//     CORVANE_DIALOG_WINDOW(Tform_sms, form_sms, Sms_Entries)
//
// The macros check at compile time that the class implements the interface
// and that the global's name is the interface's component name. Until a
// window registers, its openers say "此功能尚未提供。". A window whose openers
// need something new gets a new member function here, and the opener calls it.
//
// A window that an opener only opens has an empty interface. An entry point
// runs before a new window is shown and before an open one is brought
// forward; Module_Is_New tells the two apart. After it the window base puts
// the focus into the window (Focus_Target).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <string_view>

#define CORVANE_COMPONENT(name)                                                    \
    static constexpr std::string_view Component = name;                           \
    static QString Component_Name() { return QString::fromLatin1(Component.data(), qsizetype(Component.size())); }

// --- module windows -------------------------------------------------------------

// The home panel (navigation and quick-start pages).
class Home_Entries {
public:
    CORVANE_COMPONENT("form_home")
    virtual ~Home_Entries() = default;
    virtual void Show_Navigation() = 0;   // TabSheet_Nav, other pages kept
    virtual void Show_Quick_Start() = 0;  // TabSheet_Help, other pages kept
};

// The employee window: the list page, or the editor page in add mode (the
// code box takes the focus when the window is new).
class Employees_Entries {
public:
    CORVANE_COMPONENT("form_employees")
    virtual ~Employees_Entries() = default;
    virtual void Show_List() = 0;
    virtual void Show_Add() = 0;
};

// The sales records of one employee: the item box and the employee box set
// when not blank (a new window only).
class Employee_Records_Entries {
public:
    CORVANE_COMPONENT("form_employee_records")
    virtual ~Employee_Records_Entries() = default;
    virtual void Show_Records(const QString& itemText, const QString& employeeCode) = 0;
};

// The settings window: caption "系统设置" when new; the page of the index
// (0 company, 1 hardware, 2 receipt, 3 cashier, 4 tax) alone, none for
// another index.
class Setups_Entries {
public:
    CORVANE_COMPONENT("form_setups")
    virtual ~Setups_Entries() = default;
    virtual void Show_Setups_Page(int pageIndex) = 0;
};

// The sales window is reached through Sales_Window_Link (window_base/sales_window_link.h).

// Items: list page in add mode; add page in add mode, Edit_Tiao_Ma focused when new.
// Refresh_Stock: stock was written elsewhere on this till (a count sheet, a
// transfer, a write-off, a purchase order): the list reads its rows again,
// with its search, filter and order, on the same item.
class Items_Entries {
public:
    CORVANE_COMPONENT("form_items")
    virtual ~Items_Entries() = default;
    virtual void Show_List() = 0;
    virtual void Show_Add() = 0;
    virtual void Refresh_Stock() = 0;
};

// Taxes: CheckBox_Edit unchecked, then the list or the add page (Edit_MING_CHENG
// focused when new).
class Taxes_Entries {
public:
    CORVANE_COMPONENT("form_taxes")
    virtual ~Taxes_Entries() = default;
    virtual void Show_List() = 0;
    virtual void Show_Add() = 0;
};

// End of day: the period boxes DateEdit_Min and DateEdit_Max (a new window only).
class End_Of_Day_Entries {
public:
    CORVANE_COMPONENT("form_end_of_day")
    virtual ~End_Of_Day_Entries() = default;
    virtual void Show_Period(const QDateTime& from, const QDateTime& to) = 0;
};

// Barcodes: the list page in add mode.
class Barcodes_Entries {
public:
    CORVANE_COMPONENT("form_barcodes")
    virtual ~Barcodes_Entries() = default;
    virtual void Show_List() = 0;
};

// Stock changes: list page or add page in add mode (Edit_TIAO_MA focused when new).
class Stock_Change_Entries {
public:
    CORVANE_COMPONENT("form_stock_change")
    virtual ~Stock_Change_Entries() = default;
    virtual void Show_List() = 0;
    virtual void Show_Add() = 0;
    // The add page filled with one item row (the item list's "库存异动"),
    // the quantity box focused.
    virtual void Show_Item(const QString& itemId, const QString& barcode, const QString& name, const QString& unit,
                           const QString& spec, const QString& cost, const QString& warehouse) = 0;
};

// Stock taking: the add page, mode kept (Edit_Enter focused when new).
class Stock_Taking_Entries {
public:
    CORVANE_COMPONENT("form_stock_taking")
    virtual ~Stock_Taking_Entries() = default;
    virtual void Show_Sheet() = 0;
};

// Stock transfers: the add page, mode kept (Edit_Enter focused when new).
class Stock_Trans_Entries {
public:
    CORVANE_COMPONENT("form_stock_trans")
    virtual ~Stock_Trans_Entries() = default;
    virtual void Show_Sheet() = 0;
};

class Debts_Entries {
public:
    CORVANE_COMPONENT("form_debts")
    virtual ~Debts_Entries() = default;
};

class Handovers_Entries {
public:
    CORVANE_COMPONENT("form_handovers")
    virtual ~Handovers_Entries() = default;
};

// Members: every page in add mode.
// - Show_Add: zero rate (Quantity_Format) and amounts (Money_Format), the
//   birthday combos on their first entry when new; Edit_KA_HAO focused when new.
// - Show_Points_Exchange: zero points and the trimmed card when new;
//   Edit_Dui_Huan_Ka_Hao focused when new.
// - Show_Top_Up: zero amounts when new, the trimmed card once the new window
//   is shown; Edit_Chong_Zhi_Ka_Hao focused when new.
// - Show_Change_Card: Edit_YUAN_KA_HAO focused when new.
// - Allow_Other_Pages: the toolbar that leads to the other pages (Panel_Top)
//   usable or not (the card change without the member right).
class Members_Entries {
public:
    CORVANE_COMPONENT("form_members")
    virtual ~Members_Entries() = default;
    virtual void Show_List() = 0;
    virtual void Show_Add() = 0;
    virtual void Show_Points_Exchange(const QString& card) = 0;
    virtual void Show_Top_Up(const QString& card) = 0;
    virtual void Show_Change_Card() = 0;
    virtual void Allow_Other_Pages(bool allowed) = 0;
};

// Orders: purchase order (ComboBox_Mode 0, add page, Edit_Enter focused when
// new, then ComboBox_Person = the current employee when usable), return order
// (ComboBox_Mode 1, add page), list page (mode kept).
class Orders_Entries {
public:
    CORVANE_COMPONENT("form_orders")
    virtual ~Orders_Entries() = default;
    virtual void Show_Purchase_Order() = 0;
    virtual void Show_Return_Order() = 0;
    virtual void Show_List() = 0;
};

// Windows with a list page and an add page in add mode (Edit_KA_HAO or
// Edit_MING_CHENG focused when new).
class Promo_Codes_Entries {
public:
    CORVANE_COMPONENT("form_promo_codes")
    virtual ~Promo_Codes_Entries() = default;
    virtual void Show_List() = 0;
    virtual void Show_Add() = 0;
};

class Gift_Cards_Entries {
public:
    CORVANE_COMPONENT("form_gift_cards")
    virtual ~Gift_Cards_Entries() = default;
    virtual void Show_List() = 0;
    virtual void Show_Add() = 0;
};

class Suppliers_Entries {
public:
    CORVANE_COMPONENT("form_suppliers")
    virtual ~Suppliers_Entries() = default;
    virtual void Show_List() = 0;
    virtual void Show_Add() = 0;
};

class Income_Expense_Entries {
public:
    CORVANE_COMPONENT("form_income_expense")
    virtual ~Income_Expense_Entries() = default;
    virtual void Show_List() = 0;
    virtual void Show_Add() = 0;
};

// Reports: the page of the index alone (0 top items, 1 top returns, 2 top
// members, 3 top employees, 4 profits, 5 incomes, 6 inventory), none for
// another index.
class Reports_Entries {
public:
    CORVANE_COMPONENT("form_reports")
    virtual ~Reports_Entries() = default;
    virtual void Show_Report_Page(int pageIndex) = 0;
};

// Record windows: the boxes set when new (blank values leave a box alone
// where the window says so).
class Supplier_Records_Entries {
public:
    CORVANE_COMPONENT("form_supplier_records")
    virtual ~Supplier_Records_Entries() = default;
    virtual void Show_Records(const QString& itemText, const QString& supplier) = 0;
};

class Item_Records_Entries {
public:
    CORVANE_COMPONENT("form_item_records")
    virtual ~Item_Records_Entries() = default;
    virtual void Show_Records(const QString& barcode, const QString& guiGe, const QString& unit) = 0;
};

class Member_Records_Entries {
public:
    CORVANE_COMPONENT("form_member_records")
    virtual ~Member_Records_Entries() = default;
    virtual void Show_Records(const QString& card) = 0;
};

class Member_Payment_Entries {
public:
    CORVANE_COMPONENT("form_member_payment")
    virtual ~Member_Payment_Entries() = default;
    virtual void Show_Payments(const QString& card) = 0;
};

class Sql_Search_Entries {
public:
    CORVANE_COMPONENT("form_sql_search")
    virtual ~Sql_Search_Entries() = default;
};

// The item and member import windows: opened on an empty staging grid,
// brought forward when open.
class Import_Item_Entries {
public:
    CORVANE_COMPONENT("form_import_item")
    virtual ~Import_Item_Entries() = default;
};

class Import_Member_Entries {
public:
    CORVANE_COMPONENT("form_import_member")
    virtual ~Import_Member_Entries() = default;
};

// --- dialogs (shown modally, freed when closed) -----------------------------------

// The SMS window: the numbers and the text, the first page alone. A new
// window on every call.
class Sms_Entries {
public:
    CORVANE_COMPONENT("form_sms")
    virtual ~Sms_Entries() = default;
    virtual void Set_Message(const QString& mobileNumbers, const QString& text) = 0;
};

class Show_Picture_Entries {
public:
    CORVANE_COMPONENT("form_show_picture")
    virtual ~Show_Picture_Entries() = default;
    virtual void Set_Texts(const QString& text1, const QString& text2) = 0;   // trimmed
};

// The batch edit dialog over the rows a list window shows (the item and the
// member list): the list and its table key ("SHANG_PIN_BIAO" or
// "HUI_YUAN_BIAO"). Opened by Open_Batch_Edit_Form (window_base/batch_changes.h).
class TListWindow;
class Batch_Edit_Entries {
public:
    CORVANE_COMPONENT("form_batch_edit")
    virtual ~Batch_Edit_Entries() = default;
    virtual void Set_Target(TListWindow* list, const QString& tableKey) = 0;
};

// The pick-list editor of one list ("DAN_WEI", "LEI_BIE" ...).
class Properties_Entries {
public:
    CORVANE_COMPONENT("form_properties")
    virtual ~Properties_Entries() = default;
    virtual void Set_List_Name(const QString& listName) = 0;
};

// The filter dialog for one caller key.
class Filter_Entries {
public:
    CORVANE_COMPONENT("form_filter")
    virtual ~Filter_Entries() = default;
    virtual void Set_Caller_Key(const QString& callerKey) = 0;
};

class Add_Size_Color_Entries {
public:
    CORVANE_COMPONENT("form_add_size_color")
    virtual ~Add_Size_Color_Entries() = default;
};

class Hand_Over_Entries {
public:
    CORVANE_COMPONENT("form_hand_over")
    virtual ~Hand_Over_Entries() = default;
};

// Caption "无码销售".
class No_Barcode_Sales_Entries {
public:
    CORVANE_COMPONENT("form_no_barcode_sales")
    virtual ~No_Barcode_Sales_Entries() = default;
    virtual void Show_No_Barcode_Sale() = 0;
};

// The rules window: item rules (TabSheet1) or member rules (TabSheet2) alone.
class Rule_Entries {
public:
    CORVANE_COMPONENT("form_rule")
    virtual ~Rule_Entries() = default;
    virtual void Show_Item_Rules() = 0;
    virtual void Show_Member_Rules() = 0;
};

class Warehouse_Entries {
public:
    CORVANE_COMPONENT("form_warehouse")
    virtual ~Warehouse_Entries() = default;
};

class Zero_Entries {
public:
    CORVANE_COMPONENT("form_zero")
    virtual ~Zero_Entries() = default;
};

class Multi_Price_Entries {
public:
    CORVANE_COMPONENT("form_duo_ji_jia_ge")
    virtual ~Multi_Price_Entries() = default;
    virtual void Set_Item(const QString& itemIdText, const QString& barcode) = 0;
};

class Account_Entries {
public:
    CORVANE_COMPONENT("form_account")
    virtual ~Account_Entries() = default;
};

class Backup_Entries {
public:
    CORVANE_COMPONENT("form_backup")
    virtual ~Backup_Entries() = default;
};

// The restore window lists the backup files it may restore.
class Restore_Entries {
public:
    CORVANE_COMPONENT("form_restore")
    virtual ~Restore_Entries() = default;
    virtual void List_Backups(const QStringList& files) = 0;
};

class Initialize_Window_Entries {
public:
    CORVANE_COMPONENT("form_initialize")
    virtual ~Initialize_Window_Entries() = default;
};

class Auto_Backup_Set_Entries {
public:
    CORVANE_COMPONENT("form_auto_backup_set")
    virtual ~Auto_Backup_Set_Entries() = default;
};

class Print_Receipt_Entries {
public:
    CORVANE_COMPONENT("form_print_receipt")
    virtual ~Print_Receipt_Entries() = default;
    virtual void Set_Receipt_Number(const QString& receiptNumber) = 0;
};

// A new window on every call.
class Birthday_Remind_Entries {
public:
    CORVANE_COMPONENT("form_birthday_remind")
    virtual ~Birthday_Remind_Entries() = default;
    virtual void Set_Text(const QString& text) = 0;
};

// The member picker. It opens on the active members.
// - Start_Sale_Search: caller key "sale"; a text not blank is searched at once
//   (the members whose shown columns contain it); its OK hands the chosen card
//   to the open sale (Open_Sale::Find_Member).
// - Start_Sms_Pick: caller key "sms" with the recipient box's text; after the
//   modal run Sms_Recipients is that text with the chosen members' mobile
//   numbers appended ("," between numbers; unchanged when none was chosen),
//   for the SMS window to put back into its box.
// - List_Birthday_Members: the birthday reminder's target "sms": the list
//   becomes the members whose birthday is the Gregorian key ("03-15") or
//   "农历 " + the lunar key ("02-16", "02-(闰)05"); a key left empty matches
//   nothing.
class Select_Member_Entries {
public:
    CORVANE_COMPONENT("form_select_member")
    virtual ~Select_Member_Entries() = default;
    virtual void Start_Sale_Search(const QString& searchText, bool selectAllDisabled) = 0;
    virtual void Start_Sms_Pick(const QString& recipients) { (void)recipients; }
    virtual QString Sms_Recipients() const { return QString(); }
    virtual void List_Birthday_Members(const QString& gregorianKey, const QString& lunarKey)
    {
        (void)gregorianKey;
        (void)lunarKey;
    }
};

// The quick member editor of the sales screen: a new member, or the member
// whose card is exactly the text (false, and nothing to show, when there is
// not exactly one).
class Add_Member_Entries {
public:
    CORVANE_COMPONENT("form_add_member")
    virtual ~Add_Member_Entries() = default;
    virtual void Start_Add() = 0;
    virtual bool Start_Edit(const QString& card) = 0;
};

// The photo of the open sale's member (Open_Sale::Sale_Member).
class Member_Photo_Entries {
public:
    CORVANE_COMPONENT("form_member_photo")
    virtual ~Member_Photo_Entries() = default;
};
