#pragma once
// The main window Tform_main (global form_main): start-up and shut-down, the
// shared connection, the menus, toolbar and keys, the rights and the module
// launcher, the hosting of module windows inside Panel1, the lock screen,
// relogin and password change, and the small main-window commands.
#include "core/connection.h"
#include "window_base/main_window_link.h"
#include "window_base/module_form.h"

#include <QColor>
#include <QHash>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class Tform_login;

// --- process-wide values set at start-up (see window_base/main_window_link.h) ------
// Reads the seven branding keys (defaults for a missing file or key).
void Read_Branding();
QString Compose_Status_Default_Text();

// The built-in database account of the shop database: what a till connects
// as when its connection file names none (connection_settings.h).
extern const QString Database_User;
extern const QString Database_Password;

// "Privates\connection.ini" [Connection] as the main window reads it.
ConnectionParams Shared_Connection_Params();
// The receipt exchange files of the checkout ("receipts\...").
void Delete_Receipt_Exchange_Files();

class Background_Read;
class Database_Upkeep;
class QPushButton;
class Tform_main : public QMainWindow, public Main_Window_Link {
    Q_OBJECT
public:
    explicit Tform_main(QWidget* parent = nullptr);
    ~Tform_main() override;   // FormDestroy

    // --- start-up and shut-down ------------------------------------------------
    // The start-up sequence: branding, folders, the first login (modal), the
    // shared connection. False when the user abandoned the login: the program
    // then ends without showing this window.
    bool FormCreate();
    // Opens ZConnection1 from "Privates\connection.ini"; false with the error.
    virtual bool Open_Shared_Connection(QString* error);
    // The schema upgrade and the settings cache on the shared connection;
    // false with the error's text when a step fails.
    virtual bool Upgrade_Database(QString* error);
    // The mark of this session on a database whose engine runs in the
    // program (a file of the program folder, Session_Mark_Path), taken away
    // at its clean end (FormDestroy): a start that finds it left checks the
    // item search index against the items (Item_Fragments_Check_Begin), in
    // the steps of the fill.
    void Mark_Session();
    static QString Session_Mark_Path();
    // The work the database still has after the upgrade (the search codes,
    // the receipt rows, the item search index's fill or check) behind the
    // till that sells, its progress and stop button in the status line
    // (shell/database_upkeep.h). Started once the login went through, again
    // after a restore and when the item window finds items without their
    // search code; ended (the step under way finished or rolled back) at
    // the program's end and before a restore.
    void Start_Database_Upkeep() override;
    void End_Database_Upkeep() override;
    Database_Upkeep* Upkeep() const { return m_upkeep; }
    // The first-show sequence (schema upgrade, settings, pole display, sales
    // window forward); runs on the first show of the window.
    void FormShow();
    void IdleTimer1Timer();

    // --- module window hosting ----------------------------------------------------
    void FormActivate();
    void FormResize();
    void Refresh_Module_Forms();
    void Stock_Changed() override;
    void Enable_Module_Forms(bool enabled);
    // Hosts a module window inside Panel1 and places it (width of Panel1 minus
    // narrower pixels).
    void Host_Module_Form(TModuleForm* form);
    void Place_Module_Form(TModuleForm* form, int narrower);
    // The place of module windows: Panel1 above Panel_Bottom.
    QRect Module_Place() const;

    // --- rights and gates -----------------------------------------------------------
    bool Check_Module_Right(const QString& rightColumn);
    bool Has_Module_Right(const QString& rightColumn);
    bool Is_Administrator();
    bool Admin_Password_Prompt();
    bool Server_Gate();
    bool Administrator_Gate();
    // Runs a gate; quiet: no prompt and no message (the relogin re-check).
    bool Pass_Gate(const Module_Gate& gate, bool quiet = false);
    // After a relogin: closes every open module window that none of the gates
    // that let it in would let in now.
    void Recheck_Module_Rights();

    // --- module windows (launcher) --------------------------------------------------
    // A window of the table of module windows (shell/module_windows.h) behind
    // its row's gate, without an entry point (the windows whose interface is
    // empty, a row a test adds). Like every opener it returns before the
    // window is there when its gate asks the database.
    void Open_Module_Window(const QString& component);
    void Open_Sales_Form();
    void Open_Return_Exchange();
    void Open_End_Of_Day_Form(const QDateTime& from, const QDateTime& to);
    void Open_Items_Add();
    void Open_Items_List();
    void Open_Taxes_Add();
    void Open_Taxes_List();
    void Open_Home_Form();
    void Open_Home_Help();
    void Open_Barcodes_Form();
    void Open_Stock_Change_Form();
    void Open_Stock_Change_Add();
    void Open_Stock_Change_List();
    // The write-off page filled with the item list's current item.
    void Open_Stock_Change_Item(const QString& itemId, const QString& barcode, const QString& name, const QString& unit,
                                const QString& spec, const QString& cost, const QString& warehouse);
    void Open_Stock_Taking_Form();
    void Open_Stock_Trans_Form();
    void Open_Import_Item_Form() override;
    void Open_Import_Member_Form() override;
    void Open_Debts_Form();
    void Open_Handovers_Form();
    void Open_Members_Add();
    void Open_Members_Points_Exchange(const QString& cardNumber);
    void Open_Members_Top_Up(const QString& cardNumber);
    void Open_Members_Change_Card();
    void Open_Members_List();
    void Open_Purchase_Order();
    void Open_Return_Order();
    void Open_Orders_List();
    void Open_Employees_Add();
    void Open_Employees_List();
    void Open_Promo_Codes_Add();
    void Open_Promo_Codes_List();
    void Open_Gift_Cards_Add();
    void Open_Gift_Cards_List();
    void Open_Suppliers_Add();
    void Open_Suppliers_List();
    void Open_Income_Expense_Add();
    void Open_Income_Expense_List();
    void Open_Reports_Form(int pageIndex);
    void Open_Setups_Form(int pageIndex);
    void Open_Supplier_Records_Form(const QString& itemText, const QString& supplier);
    void Open_Employee_Records_Form(const QString& itemText, const QString& employeeCode);
    void Open_Item_Records_Form(const QString& barcode, const QString& guiGe, const QString& unit);
    void Open_Member_Records_Form(const QString& cardNumber);
    void Open_Member_Payment_Form(const QString& cardNumber);
    void Open_Sql_Search_Form();

    // --- dialogs (launcher) ---------------------------------------------------------
    void Open_Sms_Form(const QString& mobileNumbers, const QString& text);
    void Open_App_Info_Form();
    void Open_Show_Picture_Form(const QString& text1, const QString& text2);
    void Open_Properties_Form(const QString& listName);
    void Open_Add_Size_Color_Form();
    void Open_Hand_Over_Form() override;
    void Open_No_Barcode_Sale_Form();
    void Open_Item_Rules_Form();
    void Open_Member_Rules_Form();
    void Open_Warehouse_Form();
    void Open_Zero_Form();
    void Open_Multi_Price_Form(const QString& itemIdText, const QString& barcode);
    void Open_Account_Form() override;
    void Open_Backup_Form();
    void Open_Restore_Form();
    void Open_Initialize_Form();
    void Open_Auto_Backup_Set_Form();

    // --- lock screen, relogin, password change -------------------------------------
    void Lock_System();
    void Relogin();
    void Open_Modify_Password_Form();

    // --- small commands -----------------------------------------------------------------
    void Open_Cash_Drawer_Checked();
    void Open_Filter_Form(const QString& callerKey);
    void Open_Help();
    void Open_Web_Site();
    void Run_Update();
    void Open_About_Form();
    void Open_Print_Receipt_Form(const QString& receiptNumber);
    void Open_Birthday_Remind_Form(const QString& text);
    void Print_Previous_Receipt();

    // --- menus and keys ---------------------------------------------------------------
    bool FormKeyDown(QKeyEvent* event);
    void MenuItem_FileClick();
    void MenuItem_ItemsClick();
    void MenuItem_Show_WindowClick();
    void MenuItem_Startup_WindowsClick();
    // The home panel's ways into this window's menu: the help and start-up
    // windows entries, each run as its entry runs it (not while disabled),
    // and the text of the home window's "显示窗口" entry.
    void Trigger_Help_Contents();
    void Trigger_Startup_Windows();
    void Set_Home_Window_Entry_Text(const QString& text);
    void MenuItem_Auto_CashierClick();
    void MenuItem_Form_On_TopClick();
    void MenuItem_ColWidth_JiyiClick();
    void MenuItem_Default_DBGrid_WidthClick();
    void MenuItem_YOU_XIAO_QIClick();
    void MenuItem_Close_Auto_LoginClick();
    void MenuItem_Close_Save_PasswordClick();
    void MenuItem_Receipt_CopiesClick();
    void MenuItem_Buy_PrinterClick();
    void MenuItem27Click();   // restore the administrator's code
    void MenuItem_Check_Disk_SizeClick();
    void MenuItem_Auto_DateClick();
    void MenuItem_Send_Sms1Click();
    void MenuItem_Hide_Show_WindowClick();
    void MenuItem_UpdatesClick();
    void MenuItem30Click();
    // The name of the desktop entries: the title, else the caption.
    QString Shortcut_Name() const;

    // The first login was abandoned: FormCreate returned false and the
    // program ends without showing the window.
    bool Login_Abandoned = false;

    // --- components -------------------------------------------------------------------
    Connection& ZConnection1;
    QTimer* IdleTimer1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* Panel1 = nullptr;
    QMdiArea* MdiArea_Modules = nullptr;   // the area of Panel1 that hosts module windows
    QFrame* Panel_Bottom = nullptr;
    QLabel* Label_Status = nullptr;        // the text of Panel_Bottom
    QPushButton* BitBtn_Stop_Upkeep = nullptr;   // stops the database upkeep shown in Label_Status

    // Main menu MainMenu1 (the menu bar): the top-level menus ...
    QMenu* MenuItem_File = nullptr;
    QMenu* MenuItem_Items = nullptr;
    QMenu* MenuItem_Sales = nullptr;
    QMenu* MenuItem_Members = nullptr;
    QMenu* MenuItem_Employees = nullptr;
    QMenu* MenuItem_Orders = nullptr;
    QMenu* MenuItem_Suppliers = nullptr;
    QMenu* MenuItem_Cards = nullptr;
    QMenu* MenuItem_Taxes = nullptr;
    QMenu* MenuItem_Properties = nullptr;
    QMenu* MenuItem_Datas = nullptr;
    QMenu* MenuItem_Reports = nullptr;
    QMenu* MenuItem_IncomeExpense = nullptr;
    QMenu* MenuItem_handover = nullptr;
    QMenu* MenuItem_Settings = nullptr;
    QMenu* MenuItem_Show_Window = nullptr;
    QMenu* MenuItem_Help = nullptr;
    // ... and the entries the program reaches by name.
    QAction* MenuItem_Startup_Windows = nullptr;
    QAction* MenuItem_Auto_Cashier = nullptr;
    QAction* MenuItem_Form_On_Top = nullptr;
    QAction* MenuItem_Homes = nullptr;
    QAction* MenuItem_Quick_Helps = nullptr;
    QAction* MenuItem_Open_Cash_Drawer = nullptr;
    QAction* MenuItem_Relogin = nullptr;
    QAction* MenuItem_Lock_System = nullptr;
    QAction* MenuItem_Print_Up_Receipt = nullptr;
    QAction* MenuItem_Modify_Password = nullptr;
    QAction* MenuItem_Default_DBGrid_Width = nullptr;
    QAction* MenuItem_Close_Auto_Login = nullptr;
    QAction* MenuItem_Close_Save_Password = nullptr;
    QAction* MenuItem_ColWidth_Jiyi = nullptr;
    QAction* MenuItem_Zero = nullptr;
    QAction* MenuItem_YOU_XIAO_QI = nullptr;
    QAction* MenuItem25 = nullptr;
    QAction* MenuItem_Warehouse = nullptr;
    QAction* MenuItem_Stock_Trans = nullptr;
    QAction* MenuItem_Help_Contect = nullptr;
    QAction* MenuItem_Home_Window = nullptr;
    QAction* MenuItem_Employee_Window = nullptr;

    // Any menu entry or toolbar button by its component name.
    QAction* Action(const QString& name) const override;
    QWidget* Link_Widget() override { return this; }
    QAction* Link_MenuItem_YOU_XIAO_QI() const override { return MenuItem_YOU_XIAO_QI; }
    QMenu* Link_MenuItem_Taxes() const override { return MenuItem_Taxes; }
    std::optional<QString> Link_Home_Status_Text() const override;
    // The show-window entries: entry -> component name of its window.
    QList<QPair<QAction*, QString>> Show_Window_Entries() const override { return m_showWindowEntries; }

    bool Reset_Grid_Layouts = false;
    // True while the first login or a relogin is being shown (tests).
    bool First_Show_Done() const { return m_firstShowDone; }
    // SIGTERM or SIGINT: what the exit command does after its question
    // (no question, no backup); the caller then ends the message loop and
    // the window's destruction closes the database.
    void Close_On_Signal();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FormCloseQuery();
    void Closing_Steps();
    void FormClose();
    void FormDestroy();
    void buildWindow();
    void buildMenus();
    void buildToolBar();
    QAction* addEntry(QMenu* menu, const char* name, const QString& caption, std::function<void()> handler,
                      bool hidden = false);
    QAction* addSeparator(QMenu* menu, const char* name = nullptr, bool hidden = false);
    QMenu* addMenu(const char* name, const QString& caption);
    // The menu entry of a module window by its name, from the table of
    // module windows (shell/module_windows.h); and every entry of the table
    // for this menu not yet in it, in the table's order.
    QAction* moduleEntry(QMenu* menu, const char* name);
    void moduleEntries(QMenu* menu);
    // The first login; null when it was left. A login that went through
    // comes back with its connection still attached: the caller lets it go
    // once the shared connection is open.
    std::unique_ptr<Tform_login> runFirstLogin(bool onServerPage);
    void setFormOnTop(bool onTop);
    void disk_space_check();

    // The launcher: creation and hosting, then the entry point of the
    // window's interface (isNew: the window was just created), then showing
    // and the window's opening (widgets/window_fill.h) behind its gate, then
    // opened (the window shown or brought forward). A gate that asks the
    // database asks it off the window's thread, with the window's opening
    // reads: the window shows at once and fills once the gate has let the
    // employee in (a refusal closes it with its message); an open window's
    // gate is asked as a command's read is (widgets/window_reads.h).
    void openModuleForm(const QString& name, const Module_Gate& gate, std::function<void(TModuleForm*, bool)> entry,
                        std::function<void(TModuleForm*)> opened = {});
    template <class Entries>
    void openModule(const Module_Gate& gate, std::function<void(Entries&, bool)> entry,
                    std::function<void(Entries&)> opened = {});
    // The same behind the gate of the window's row (shell/module_windows.h).
    template <class Entries>
    void openModule(std::function<void(Entries&, bool)> entry);
    // Gates, creation, the entry point, then the dialog shown modally and
    // freed. everyCall: a new dialog even while one is open.
    template <class Entries>
    void openDialog(const Module_Gate& gate, const QList<Module_Gate>& moreGates,
                    const std::function<void(Entries&)>& entry, bool everyCall = false);

    QHash<QString, QAction*> m_actions;
    QList<QPair<QAction*, QString>> m_showWindowEntries;
    bool m_firstShowDone = false;
    bool m_created = false;
    bool m_closing = false;
    bool m_sessionMarked = false;
    Database_Upkeep* m_upkeep = nullptr;
    QElapsedTimer m_upkeepStarted;
    // asked: a window found work for it (every phase looks), else a start's
    // one look whether anything is left.
    void startUpkeep(bool asked);
    void showUpkeep();
    void stopUpkeepClick();
};

extern Tform_main* form_main;

// The plain message of a command whose window is not part of the program yet.
extern const QString Not_Available_Text;   // "此功能尚未提供。"
