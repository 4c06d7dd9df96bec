#pragma once
// What the windows below the shell need of the main window (form_main): the
// process-wide values it sets at start-up and the few commands a module
// window asks of it. The main window implements the interface
//
//     class Tform_main : public QMainWindow, public Main_Window_Link { ... };
//
// so that devices, checkout and sales call it without including the main
// window's own header (which sits above them).
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QWidget;

// --- the program's look, set at start-up ------------------------------------
// One value read through Look(): the main window fills it at start
// (Read_Branding and FormCreate), the about window and the sales window's
// shop-name command change the title and branding (Change_Look); a window
// tested alone sees the defaults.
struct Program_Look {
    // Branding ("AppInfo.ini" [set]).
    QString App_Title;             // sAppTitle, default "Corvane电脑收银系统"
    QString Status_Hint_Prefix;    // sinfo, default "信息提示："
    QString Contact_Text;          // sContact
    QString Contact_Email;         // Email
    QString App_Version;           // sVersion, default "18.88"
    QString Buy_Url;               // sBuyUrl
    QString Web_Site;              // sWebSite
    QString Status_Default_Text;   // composed at start
    // The width the receipt files pad money to: the length of the money
    // format + 2, taken before the settings load.
    int Receipt_Pad_Width = 2;
    // Edit boxes: the focused one's background (info background) and the
    // others' (window colour); invalid until the main window starts.
    QColor Edit_Enter_Color;
    QColor Edit_Exit_Color;
};
const Program_Look& Look();
Program_Look& Change_Look();

// Defaults of the branding values.
extern const QString Default_App_Title;
extern const QString Default_Status_Hint_Prefix;
extern const QString Default_Contact_Text;
extern const QString Default_Contact_Email;
extern const QString Default_App_Version;
extern const QString Default_Buy_Url;
extern const QString Default_Web_Site;

// The width the settle-form receipt files pad money to (none).
constexpr int Receipt_Total_Pad_Width = 0;
// The last entry of a pick-list combo, which adds an entry.
extern const QString Add_Entry_Text;   // "[ 添加 ]"

class Main_Window_Link {
public:
    virtual ~Main_Window_Link() = default;

    // The main window itself (the cover of the halt window).
    virtual QWidget* Link_Widget() = 0;
    // Menu entries the module windows read or tick.
    virtual QAction* Action(const QString& name) const = 0;
    virtual QList<QPair<QAction*, QString>> Show_Window_Entries() const = 0;
    virtual QAction* Link_MenuItem_YOU_XIAO_QI() const = 0;
    virtual QMenu* Link_MenuItem_Taxes() const = 0;

    // Rights of the logged-in employee.
    virtual bool Has_Module_Right(const QString& rightColumn) = 0;
    virtual bool Is_Administrator() = 0;

    // Commands of the main window a module window runs.
    virtual void Refresh_Module_Forms() = 0;
    // A document of this till wrote stock: the open windows that list stock
    // figures show the new ones.
    virtual void Stock_Changed() {}
    virtual void Lock_System() = 0;
    virtual void Relogin() = 0;
    virtual void Open_Home_Form() = 0;
    virtual void Open_Modify_Password_Form() = 0;
    virtual void Open_Backup_Form() = 0;
    virtual void Open_Properties_Form(const QString& listName) = 0;
    // The database's upkeep behind the till (shell/database_upkeep.h):
    // started again (the item window found items without their search
    // code, a restore brought another database), or ended before the
    // database is replaced.
    virtual void Start_Database_Upkeep() {}
    virtual void End_Database_Upkeep() {}

    // What the item catalogue's windows open or ask (each implemented by the
    // main window's launcher; a window tested alone has no main window).
    virtual bool Check_Module_Right(const QString& rightColumn) { return Has_Module_Right(rightColumn); }
    virtual void Enable_Module_Forms(bool enabled) { (void)enabled; }
    virtual void Open_Warehouse_Form() {}
    virtual void Open_Suppliers_Add() {}
    virtual void Open_Items_Add() {}
    virtual void Open_Multi_Price_Form(const QString& itemIdText, const QString& barcode) { (void)itemIdText; (void)barcode; }
    virtual void Open_Add_Size_Color_Form() {}
    virtual void Open_Zero_Form() {}
    virtual void Open_Barcodes_Form() {}
    virtual void Open_Stock_Taking_Form() {}
    virtual void Open_Item_Records_Form(const QString& barcode, const QString& guiGe, const QString& unit)
    {
        (void)barcode; (void)guiGe; (void)unit;
    }
    virtual void Open_Supplier_Records_Form(const QString& itemText, const QString& supplier) { (void)itemText; (void)supplier; }
    virtual void Open_Member_Records_Form(const QString& cardNumber) { (void)cardNumber; }
    virtual void Open_Filter_Form(const QString& callerKey) { (void)callerKey; }
    virtual void Open_Item_Rules_Form() {}
    // The item and member import windows (created when missing, else brought forward).
    virtual void Open_Import_Item_Form() {}
    virtual void Open_Import_Member_Form() {}
    // What the sales window's keys open (the receipt browser with the last
    // receipt number, the no-barcode sale, the cash drawer after its checks).
    virtual void Open_Print_Receipt_Form(const QString& receiptNumber) { (void)receiptNumber; }
    virtual void Open_No_Barcode_Sale_Form() {}
    virtual void Open_Cash_Drawer_Checked() {}
    // The picture of an item (its id and barcode as text).
    virtual void Open_Show_Picture_Form(const QString& text1, const QString& text2) { (void)text1; (void)text2; }
    // The member commands of the sales window.
    virtual void Open_Members_Points_Exchange(const QString& cardNumber) { (void)cardNumber; }
    virtual void Open_Members_Top_Up(const QString& cardNumber) { (void)cardNumber; }
    virtual void Open_Member_Payment_Form(const QString& cardNumber) { (void)cardNumber; }
    // The birthday reminder for a member list ("ZQuery_HUI_YUAN_BIAO", "sms").
    virtual void Open_Birthday_Remind_Form(const QString& text) { (void)text; }
    // What the report windows open (the hand-over dialog, the accounts window).
    virtual void Open_Hand_Over_Form() {}
    virtual void Open_Account_Form() {}
    // What the statistics window opens from the row of a report.
    virtual void Open_End_Of_Day_Form(const QDateTime& from, const QDateTime& to) { (void)from; (void)to; }
    virtual void Open_Employee_Records_Form(const QString& itemText, const QString& employeeCode)
    {
        (void)itemText; (void)employeeCode;
    }

    // The home panel's status line while the home panel is open.
    virtual std::optional<QString> Link_Home_Status_Text() const { return std::nullopt; }
    // The SMS window with its numbers and text (the member list's commands).
    virtual void Open_Sms_Form(const QString& mobileNumbers, const QString& text) { (void)mobileNumbers; (void)text; }
};

// The main window while it exists, or null (a window tested on its own).
Main_Window_Link* Main_Window();
// Set by the main window when it is made and cleared when it goes.
void Set_Main_Window(Main_Window_Link* window);
