// The main window's menus, toolbar and keys, and the per-machine options of
// the File menu.
#include "shell/employee_codes.h"
#include "widgets/widget_factory.h"
#include "shell/connection_settings.h"
#include "window_base/sales_window_link.h"
#include "window_base/shell_os.h"
#include "shell/module_windows.h"
#include "shell/unit_home.h"
#include "shell/unit_main.h"

#include "devices/receipt_printing.h"
#include "core/user_texts.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/rights_table.h"
#include "members/sms_gateway.h"
#include "members/sms_senders.h"
#include "platform/shell.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {
// Builds the menu bar and toolbar of the main window, routes its key presses and carries out the
// options of its menus. Named entries are kept in m_actions under their object names;
// moduleEntries and the last loop of buildMenus look there so that an entry of the module window
// table is not added twice. Option handlers read the mark the click has just turned over, store it
// through saveOption in ini files of the program folder, and MenuItem_FileClick reads the File
// menu's marks back each time that menu opens. buildMenus has to run before FormKeyDown gets keys,
// because some keys trigger the entry pointers it sets.
const QString kAutoRun = QStringLiteral("Privates/auto_run.ini");
// Section name shared by auto_run.ini and FormOnTop.ini. login.ini is different: its sections are
// employee codes.
const QString kSet = QStringLiteral("Set");
} // namespace

// Creates one menu entry and registers it under its object name, by which Action() and the
// duplicate checks find it later. Names must be unique over all menus and the toolbar, since a
// second insert under the same name replaces the first in m_actions. An empty handler is allowed
// and leaves the entry without any effect, as with MenuItem20.
QAction* Tform_main::addEntry(QMenu* menu, const char* name, const QString& caption, std::function<void()> handler,
                              bool hidden)
{
    auto* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // Hiding does not unregister: a hidden entry still counts as present, so the last loop of
    // buildMenus will not add it a second time.
    if (hidden) a->setVisible(false);
    // The wrapper drops the checked flag that triggered() carries. Handlers of checkable entries
    // therefore ask isChecked() themselves, which already holds the new state because Qt turns the
    // mark over before it emits the signal.
    if (handler) connect(a, &QAction::triggered, this, [handler] { handler(); });
    m_actions.insert(a->objectName(), a);
    return a;
}

// A separator gets a name only when something must find it again. With a null name it is neither
// named nor registered, so several unnamed ones can stand in one menu without replacing each other
// in m_actions.
QAction* Tform_main::addSeparator(QMenu* menu, const char* name, bool hidden)
{
    QAction* a = menu->addSeparator();
    if (name) {
        a->setObjectName(QString::fromLatin1(name));
        m_actions.insert(a->objectName(), a);
    }
    if (hidden) a->setVisible(false);
    return a;
}

// Gives the menu and its menuAction the same name, and both are needed: moduleEntries compares the
// object name of the QMenu, while m_actions holds the action, from which the last loop of
// buildMenus gets back to the menu through menu().
QMenu* Tform_main::addMenu(const char* name, const QString& caption)
{
    QMenu* m = menuBar()->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    m_actions.insert(m->objectName(), m->menuAction());
    return m;
}

// Adds the entry that a module window declares under this name, searching the table row by row and
// taking the first match. Caption, opener and hidden flag come from the table, so buildMenus
// decides just the menu and the position. It does not test whether the name is registered already;
// callers that may meet duplicates check m_actions first.
QAction* Tform_main::moduleEntry(QMenu* menu, const char* name)
{
    for (const Module_Window_Row& r : Module_Windows())
        for (const Module_Menu_Entry& e : r.menu)
            if (qstrcmp(e.name, name) == 0) {
                // The opener is copied so that the handler, which runs long after the loop has
                // ended, does not hold on to the loop's reference.
                const Module_Opener open = e.open;
                return addEntry(menu, e.name, QString::fromUtf8(e.caption), [this, open] { open(*this); }, e.hidden);
            }
    // A name that is in no row ends the building of the menus with an exception, so a renamed
    // table entry shows up at start instead of as a silent gap in a menu.
    throw Window_Contract_Error(std::string("No module window has the menu entry ") + name);
}

// Adds, in table order, the entries whose row names this menu and which are not registered yet.
// Entries placed by hand before this call keep their place; the ones found here follow them.
void Tform_main::moduleEntries(QMenu* menu)
{
    for (const Module_Window_Row& r : Module_Windows())
        for (const Module_Menu_Entry& e : r.menu)
            if (menu->objectName() == QLatin1String(e.menu) && !m_actions.contains(QLatin1String(e.name)))
                moduleEntry(menu, e.name);
}

// The order of the calls is the order on screen. Entries placed by moduleEntry take their caption
// and action from the module window table, those placed by addEntry have them here. Pointers are
// kept for entries that are later shown, hidden, marked, enabled or triggered from code.
void Tform_main::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));

    // File.
    MenuItem_File = addMenu("MenuItem_File", QStringLiteral("文件"));
    // The marks are refreshed just before the menu is shown, as the ini files and the startup
    // shortcut may have changed since it was last open.
    connect(MenuItem_File, &QMenu::aboutToShow, this, &Tform_main::MenuItem_FileClick);
    addEntry(MenuItem_File, "MenuItem23", QStringLiteral("系统信息"), [this] { Open_App_Info_Form(); }, true);
    // The key in the caption is plain text: no shortcut is set on the action. FormKeyDown handles
    // F1, F2, F10, F11, F12, PageUp and PageDown, so changing a key means changing the caption
    // here and the case there.
    MenuItem_Startup_Windows = addEntry(MenuItem_File, "MenuItem_Startup_Windows", QStringLiteral("开机自启 F1"),
                                        [this] { MenuItem_Startup_WindowsClick(); });
    MenuItem_Auto_Cashier = addEntry(MenuItem_File, "MenuItem_Auto_Cashier", QStringLiteral("自启销售开单 F2"),
                                     [this] { MenuItem_Auto_CashierClick(); });
    MenuItem_Form_On_Top = addEntry(MenuItem_File, "MenuItem_Form_On_Top", QStringLiteral("系统窗口置顶"),
                                    [this] { MenuItem_Form_On_TopClick(); });
    addEntry(MenuItem_File, "MenuItem_Hide_Show_Window", QStringLiteral("显示隐藏(Alt+X)"),
             [this] { MenuItem_Hide_Show_WindowClick(); }, true);
    addEntry(MenuItem_File, "MenuItem_Auto_Date", QStringLiteral("设置日期格式"), [this] { MenuItem_Auto_DateClick(); });
    addEntry(MenuItem_File, "MenuItem_Check_Disk_Size", QStringLiteral("检查磁盘空间"),
             [this] { MenuItem_Check_Disk_SizeClick(); });
    addSeparator(MenuItem_File, "MenuItem15");
    MenuItem_Homes = moduleEntry(MenuItem_File, "MenuItem_Homes");
    MenuItem_Quick_Helps = moduleEntry(MenuItem_File, "MenuItem_Quick_Helps");
    addSeparator(MenuItem_File);
    MenuItem_Open_Cash_Drawer = addEntry(MenuItem_File, "MenuItem_Open_Cash_Drawer", QStringLiteral("打开钱箱 F10"),
                                         [this] { Open_Cash_Drawer_Checked(); });
    MenuItem_Relogin = addEntry(MenuItem_File, "MenuItem_Relogin", QStringLiteral("注销登陆 F11"), [this] { Relogin(); });
    MenuItem_Lock_System = addEntry(MenuItem_File, "MenuItem_Lock_System", QStringLiteral("锁定系统 F12"),
                                    [this] { Lock_System(); });
    MenuItem_Print_Up_Receipt = addEntry(MenuItem_File, "MenuItem_Print_Up_Receipt", QStringLiteral("打印上一单 PageUp"),
                                         [this] { Print_Previous_Receipt(); });
    MenuItem_Modify_Password = addEntry(MenuItem_File, "MenuItem_Modify_Password", QStringLiteral("修改密码 PageDown"),
                                        [this] { Open_Modify_Password_Form(); });
    addSeparator(MenuItem_File);
    MenuItem_Default_DBGrid_Width = addEntry(MenuItem_File, "MenuItem_Default_DBGrid_Width", QStringLiteral("恢复默认列宽"),
                                             [this] { MenuItem_Default_DBGrid_WidthClick(); });
    addEntry(MenuItem_File, "MenuItem_Send_Sms1", QStringLiteral("发送销售短信"), [this] { MenuItem_Send_Sms1Click(); });
    MenuItem_Close_Auto_Login = addEntry(MenuItem_File, "MenuItem_Close_Auto_Login", QStringLiteral("关闭自动登陆"),
                                         [this] { MenuItem_Close_Auto_LoginClick(); });
    MenuItem_Close_Save_Password = addEntry(MenuItem_File, "MenuItem_Close_Save_Password", QStringLiteral("关闭记住密码"),
                                            [this] { MenuItem_Close_Save_PasswordClick(); });
    MenuItem_ColWidth_Jiyi = addEntry(MenuItem_File, "MenuItem_ColWidth_Jiyi", QStringLiteral("列宽自动记忆"),
                                      [this] { MenuItem_ColWidth_JiyiClick(); });
    addEntry(MenuItem_File, "MenuItem_Hand_Over", QStringLiteral("收银交班"), [this] { Open_Hand_Over_Form(); }, true);
    moduleEntry(MenuItem_File, "MenuItem_Handovers");
    addSeparator(MenuItem_File);
    // Leaves through close(), as Esc does in FormKeyDown, so both ways out pass through the
    // window's close event.
    addEntry(MenuItem_File, "MenuItem_Exit", QStringLiteral("退出"), [this] { close(); });
    // Without this a click would not turn the mark over, and the handlers, which take isChecked()
    // as the wanted state, would read the same value each time.
    for (QAction* a : {MenuItem_Startup_Windows, MenuItem_Auto_Cashier, MenuItem_Form_On_Top, MenuItem_ColWidth_Jiyi})
        a->setCheckable(true);

    // Items.
    MenuItem_Items = addMenu("MenuItem_Items", QStringLiteral("商品管理"));
    connect(MenuItem_Items, &QMenu::aboutToShow, this, &Tform_main::MenuItem_ItemsClick);
    moduleEntry(MenuItem_Items, "MenuItem_Add_Item");
    moduleEntry(MenuItem_Items, "MenuItem_ItemList");
    addEntry(MenuItem_Items, "MenuItem_Category_Rule", QStringLiteral("类别规则"), [this] { Open_Item_Rules_Form(); });
    moduleEntry(MenuItem_Items, "MenuItem_Barcodes_Print");
    moduleEntry(MenuItem_Items, "MenuItem_Stock_Taking");
    moduleEntry(MenuItem_Items, "MenuItem_Inventory_Change");
    addSeparator(MenuItem_Items, "MenuItem1", true);
    moduleEntry(MenuItem_Items, "MenuItem_PO");
    moduleEntry(MenuItem_Items, "MenuItem_RO");
    moduleEntry(MenuItem_Items, "MenuItem_OrderList");
    // This separator is kept by pointer because MenuItem_ItemsClick shows and hides it together
    // with the warehouse entries below it.
    MenuItem25 = addSeparator(MenuItem_Items, "MenuItem25");
    MenuItem_Warehouse = addEntry(MenuItem_Items, "MenuItem_Warehouse", QStringLiteral("仓库管理"), [this] { Open_Warehouse_Form(); });
    MenuItem_Stock_Trans = moduleEntry(MenuItem_Items, "MenuItem_Stock_Trans");
    moduleEntry(MenuItem_Items, "MenuItem_Stock_Change");
    moduleEntry(MenuItem_Items, "MenuItem_Add_Stock_Change");
    MenuItem_Zero = addEntry(MenuItem_Items, "MenuItem_Zero", QStringLiteral("商品拆零"), [this] { Open_Zero_Form(); });
    addEntry(MenuItem_Items, "MenuItem31", QStringLiteral("多级价格"), [this] { Open_Multi_Price_Form(QString(), QString()); });
    MenuItem_YOU_XIAO_QI = addEntry(MenuItem_Items, "MenuItem_YOU_XIAO_QI", QStringLiteral("失效日期"),
                                    [this] { MenuItem_YOU_XIAO_QIClick(); }, true);
    MenuItem_YOU_XIAO_QI->setCheckable(true);

    // Sales.
    MenuItem_Sales = addMenu("MenuItem_Sales", QStringLiteral("销售管理"));
    moduleEntry(MenuItem_Sales, "MenuItem_Make_Sales");
    moduleEntry(MenuItem_Sales, "MenuItem_Return_Exchanges");
    moduleEntry(MenuItem_Sales, "MenuItem_End_Of_Day");
    moduleEntry(MenuItem_Sales, "MenuItem_Debt");

    // Members.
    MenuItem_Members = addMenu("MenuItem_Members", QStringLiteral("会员管理"));
    moduleEntry(MenuItem_Members, "MenuItem_Add_Customer");
    moduleEntry(MenuItem_Members, "MenuItem_Customer_List");
    addEntry(MenuItem_Members, "MenuItem_Level_Rule", QStringLiteral("级别规则"), [this] { Open_Member_Rules_Form(); });
    moduleEntry(MenuItem_Members, "MenuItem_Exchange_Points");
    moduleEntry(MenuItem_Members, "MenuItem_Customer_Charge");
    moduleEntry(MenuItem_Members, "MenuItem_Change_Card");
    moduleEntry(MenuItem_Members, "MenuItem_Buy_Records");
    moduleEntry(MenuItem_Members, "MenuItem_Charge_Records");
    addEntry(MenuItem_Members, "MenuItem_send_sms", QStringLiteral("发送短信"), [this] { Open_Sms_Form(QString(), QString()); });

    // Employees.
    MenuItem_Employees = addMenu("MenuItem_Employees", QStringLiteral("员工管理"));
    moduleEntry(MenuItem_Employees, "MenuItem_Add_Employee");
    moduleEntry(MenuItem_Employees, "MenuItem_Employee_List");
    addEntry(MenuItem_Employees, "MenuItem27", QStringLiteral("恢复admin"), [this] { MenuItem27Click(); });

    // Purchasing.
    MenuItem_Orders = addMenu("MenuItem_Orders", QStringLiteral("进货管理"));
    moduleEntry(MenuItem_Orders, "MenuItem_PO1");
    moduleEntry(MenuItem_Orders, "MenuItem_RO1");
    moduleEntry(MenuItem_Orders, "MenuItem_Order_List1");

    // Suppliers.
    MenuItem_Suppliers = addMenu("MenuItem_Suppliers", QStringLiteral("供应商管理"));
    moduleEntry(MenuItem_Suppliers, "MenuItem_Add_Supplier");
    moduleEntry(MenuItem_Suppliers, "MenuItem_Suppliers_List");

    // Cards.
    MenuItem_Cards = addMenu("MenuItem_Cards", QStringLiteral("卡品管理"));
    moduleEntry(MenuItem_Cards, "MenuItem_Add_Promo_Code");
    moduleEntry(MenuItem_Cards, "MenuItem_Promo_Codes");
    moduleEntry(MenuItem_Cards, "MenuItem_Add_Gift_Card");
    moduleEntry(MenuItem_Cards, "MenuItem_GiftCards");

    // Taxes (hidden with its entries).
    MenuItem_Taxes = addMenu("MenuItem_Taxes", QStringLiteral("税率管理"));
    moduleEntry(MenuItem_Taxes, "MenuItem_Add_Tax");
    moduleEntry(MenuItem_Taxes, "MenuItem_Tax_List");
    // Hiding the menu's own action takes the whole menu off the bar. Its entries stay registered,
    // so the last loop does not put them elsewhere.
    MenuItem_Taxes->menuAction()->setVisible(false);

    // Pick lists.
    MenuItem_Properties = addMenu("MenuItem_Properties", QStringLiteral("属性管理"));
    // One row for each pick list: entry name, UTF-8 caption, the key handed to
    // Open_Properties_Form, and whether the entry starts hidden. A new list needs just a new row.
    struct Pick { const char* name; const char* caption; const char* list; bool hidden; };
    static const Pick picks[] = {
        {"MenuItem_LEI_BIE", "类别管理", "LEI_BIE", false},       {"MenuItem_PIN_PAI", "品牌管理", "PIN_PAI", true},
        {"MenuItem_DAN_WEI", "单位管理", "DAN_WEI", false},       {"MenuItem_GUI_GE", "规格管理", "GUI_GE", false},
        {"MenuItem_YAN_SE", "颜色管理", "YAN_SE", true},          {"MenuItem_CHI_MA", "尺码管理", "CHI_MA", true},
        {"MenuItem_CHAN_DI", "产地管理", "CHAN_DI", true},        {"MenuItem_CAI_ZHI", "材质管理", "CAI_ZHI", true},
        {"MenuItem_LEI_XING", "级别管理", "LEI_XING", false},     {"MenuItem_ZHI_WU", "职务管理", "ZHI_WU", false},
        {"MenuItem_XING_BIE", "性别管理", "XING_BIE", false},     {"MenuItem_GUO_JIA", "国家管理", "GUO_JIA", true},
        {"MenuItem_SHENG_FEN", "省份管理", "SHENG_FEN", true},    {"MenuItem_CHENG_SHI", "城市管理", "CHENG_SHI", true},
        {nullptr, nullptr, nullptr, false},
        {"MenuItem_GONG_SI_MING_CHENG", "店铺名称管理", "GONG_SI_MING_CHENG", false},
        {"MenuItem_SHOU_YIN_TAI", "收银台管理", "SHOU_YIN_TAI", false}};
    for (const Pick& p : picks) {
        // The row with a null name stands for a separator. It has to be caught before the strings
        // are converted, because it has no caption or list.
        if (!p.name) { addSeparator(MenuItem_Properties, "MenuItem17", true); continue; }
        // Each handler captures its own copy of the key. The row for MenuItem_DAN_WEI, for
        // example, makes an entry that calls Open_Properties_Form with "DAN_WEI".
        const QString list = QString::fromLatin1(p.list);
        addEntry(MenuItem_Properties, p.name, QString::fromUtf8(p.caption), [this, list] { Open_Properties_Form(list); },
                 p.hidden);
    }

    // Data.
    MenuItem_Datas = addMenu("MenuItem_Datas", QStringLiteral("数据管理"));
    addEntry(MenuItem_Datas, "MenuItem_Backup_Data", QStringLiteral("数据备份"), [this] { Open_Backup_Form(); });
    addEntry(MenuItem_Datas, "MenuItem_Restore_Data", QStringLiteral("数据还原"), [this] { Open_Restore_Form(); });
    addEntry(MenuItem_Datas, "MenuItem_Auto_Backups", QStringLiteral("自动备份"), [this] { Open_Auto_Backup_Set_Form(); });
    moduleEntry(MenuItem_Datas, "MenuItem_SQL_Search");
    addEntry(MenuItem_Datas, "MenuItem_Intialize_Data", QStringLiteral("数据初始化"), [this] { Open_Initialize_Form(); });

    // Reports.
    MenuItem_Reports = addMenu("MenuItem_Reports", QStringLiteral("统计查询"));
    // This menu has no entries placed by hand: what it holds and in which order is decided by the
    // module window table alone.
    moduleEntries(MenuItem_Reports);

    // Income and expense.
    MenuItem_IncomeExpense = addMenu("MenuItem_IncomeExpense", QStringLiteral("收支管理"));
    moduleEntry(MenuItem_IncomeExpense, "MenuItem_Add_IncomeExpense");
    moduleEntry(MenuItem_IncomeExpense, "MenuItem_IncomeExpenses");
    addEntry(MenuItem_IncomeExpense, "MenuItem_Add_Account", QStringLiteral("账户管理"), [this] { Open_Account_Form(); });

    // Hand-over.
    MenuItem_handover = addMenu("MenuItem_handover", QStringLiteral("收银交班"));
    // The same action as the hidden MenuItem_Hand_Over of the File menu. It needs a name of its
    // own, since m_actions can hold one action for a name.
    addEntry(MenuItem_handover, "MenuItem_hand_over1", QStringLiteral("收银交班"), [this] { Open_Hand_Over_Form(); });
    moduleEntry(MenuItem_handover, "MenuItem_handovers1");
    addEntry(MenuItem_handover, "MenuItem_relogin1", QStringLiteral("注销登陆"), [this] { Relogin(); });
    addEntry(MenuItem_handover, "MenuItem20", QStringLiteral("发送销售额短信"), {}, true);

    // Settings.
    MenuItem_Settings = addMenu("MenuItem_Settings", QStringLiteral("系统设置"));
    // The table's entries come first and the two placed by hand follow. Swapping the calls would
    // turn that order round.
    moduleEntries(MenuItem_Settings);
    addEntry(MenuItem_Settings, "MenuItem_Receipt_Copies", QStringLiteral("小票打印份数"), [this] { MenuItem_Receipt_CopiesClick(); });
    addEntry(MenuItem_Settings, "MenuItem_Buy_Printer", QStringLiteral("购买官方硬件"), [this] { MenuItem_Buy_PrinterClick(); }, true);

    // Show window.
    MenuItem_Show_Window = addMenu("MenuItem_Show_Window", QStringLiteral("显示窗口"));
    connect(MenuItem_Show_Window, &QMenu::aboutToShow, this, &Tform_main::MenuItem_Show_WindowClick);
    // One entry for each window that has a show_entry, whether or not the window is open now. All
    // start hidden, and MenuItem_Show_WindowClick reveals those whose window exists when the menu
    // opens.
    for (const Module_Window_Row& r : Module_Windows()) {
        if (!r.show_entry) continue;
        // The handler keeps the window's name and looks it up at the click. A kept pointer would
        // dangle once the window is closed.
        const QString window = QString::fromLatin1(r.component);
        QAction* a = addEntry(MenuItem_Show_Window, r.show_entry, QString::fromUtf8(r.show_caption), [window] {
            if (TModuleForm* f = Find_Module_Form(window)) f->Bring_Forward();
        });
        a->setVisible(false);
        m_showWindowEntries.append({a, window});
    }
    // The loop above makes its entries from the table and keeps no member pointers, so these two
    // are fetched from the registry by name. This must stay after the loop.
    MenuItem_Home_Window = Action(QStringLiteral("MenuItem_Home_Window"));
    MenuItem_Employee_Window = Action(QStringLiteral("MenuItem_Employee_Window"));

    // Help.
    MenuItem_Help = addMenu("MenuItem_Help", QStringLiteral("软件帮助"));
    MenuItem_Help_Contect = moduleEntry(MenuItem_Help, "MenuItem_Help_Contect");
    addEntry(MenuItem_Help, "MenuItem_WebSite", QStringLiteral("官方网站"), [this] { Open_Web_Site(); });
    addEntry(MenuItem_Help, "MenuItem_Updates", QStringLiteral("软件升级"), [this] { MenuItem_UpdatesClick(); });
    addEntry(MenuItem_Help, "MenuItem30", QStringLiteral("网络设置"), [this] { MenuItem30Click(); }, true);
    addEntry(MenuItem_Help, "MenuItem_About", QStringLiteral("关于"), [this] { Open_About_Form(); });

    // A window's entries its menu above does not name come at the menu's end.
    for (const Module_Window_Row& r : Module_Windows())
        for (const Module_Menu_Entry& e : r.menu)
            if (!m_actions.contains(QLatin1String(e.name)))
                if (QAction* menu = Action(QLatin1String(e.menu)); menu && menu->menu()) moduleEntry(menu->menu(), e.name);
}

// The buttons call the openers directly instead of sharing the menu's actions, so a change to a
// menu entry does not reach the button. They are registered in m_actions too, under ToolButton_
// names.
void Tform_main::buildToolBar()
{
    ToolBar1 = Make<QToolBar>(this, "ToolBar1");
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    // Evaluated at the click, not when the toolbar is built: a program left running overnight
    // opens the daily details on the new day.
    auto now = [] { return QDateTime::currentDateTime(); };
    // Unlike addEntry, the handler is called without a test for an empty one, so each button must
    // bring its own.
    auto add = [this](const char* name, const QString& caption, std::function<void()> handler) {
        QAction* a = ToolBar1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [handler] { handler(); });
        m_actions.insert(a->objectName(), a);
        if (QWidget* w = ToolBar1->widgetForAction(a)) w->setMinimumSize(64, 64);
        return a;
    };
    add("ToolButton_Home", QStringLiteral("导航主页"), [this] { Open_Home_Form(); });
    ToolBar1->addSeparator();
    add("ToolButton_Sales", QStringLiteral("销售开单"), [this] { Open_Sales_Form(); });
    add("ToolButton_End_Of_Day", QStringLiteral("每日明细"), [this, now] { Open_End_Of_Day_Form(now(), now()); });
    ToolBar1->addSeparator();
    add("ToolButton_Items", QStringLiteral("商品管理"), [this] { Open_Items_List(); });
    add("ToolButton_Members", QStringLiteral("会员管理"), [this] { Open_Members_List(); });
    add("ToolButton_Employees", QStringLiteral("员工管理"), [this] { Open_Employees_List(); });
    add("ToolButton_Orders", QStringLiteral("进货管理"), [this] { Open_Orders_List(); });
    ToolBar1->addSeparator();
    add("ToolButton_Reports", QStringLiteral("统计查询"), [this] { Open_Reports_Form(0); });
    add("ToolButton_Settings", QStringLiteral("系统设置"), [this] { Open_Setups_Form(0); });
    add("ToolButton_Backups", QStringLiteral("数据备份"), [this] { Open_Backup_Form(); });
    ToolBar1->addSeparator();
    add("ToolButton_Helps", QStringLiteral("使用帮助"), [this] { Open_Help(); });
    add("ToolButton_Website", QStringLiteral("软件网站"), [this] { Open_Web_Site(); });
    // The button is made and registered but starts hidden; add returns the action so that it can
    // be changed right here.
    add("ToolButton_Update", QStringLiteral("软件升级"), [this] { Run_Update(); })->setVisible(false);
}

// --- keys -------------------------------------------------------------------------------

bool Tform_main::FormKeyDown(QKeyEvent* event)
{
    // No key has an effect here until Form_home exists. The result is true just when the window in
    // front took the key, either in its own FormKeyDown or by being closed with Esc. The main
    // window's own keys do their work and still return false.
    if (!Find_Component(QStringLiteral("Form_home"))) return false;
    TModuleForm* salesForm = Sales_Form();
    Sales_Window_Link* sales = Sales_Window();
    // A key typed while no control of a module window has the focus (a page
    // hid the control that had it, a menu or a message closed and gave it to
    // the window's frame or to nothing) belongs to the window in front, as
    // if typed in it: Esc there closes that window, never the whole program.
    QWidget* focus = QApplication::focusWidget();
    // A focus inside a separate top-level window, such as a dialog, fails this test, so its keys
    // are not redirected to the module window in front.
    if (MdiArea_Modules && (!focus || focus->window() == this)) {
        QMdiSubWindow* frame = MdiArea_Modules->currentSubWindow();
        auto* front = frame ? qobject_cast<TModuleForm*>(frame->widget()) : nullptr;
        // Left out are the sales window and the home page, whose keys are handled further down, a
        // hidden window, and a window that already contains the focused control.
        if (front && front != salesForm && front->isVisible() && !(focus && front->isAncestorOf(focus))
            && front->objectName().compare(QLatin1String("form_home"), Qt::CaseInsensitive) != 0) {
            front->Bring_Forward();
            // A key the front window does not take goes on to the switch below unless it is Esc.
            // F12, for instance, still locks the system from any such window.
            if (front->FormKeyDown(event)) return true;
            if (event->key() == Qt::Key_Escape) {
                front->Close_Form();
                return true;
            }
        }
    }
    // F10, F11, F12, Home and PageDown act the same with or without a sales window. F1, F2,
    // PageUp, Esc and End change their meaning when one is open. If a sales form exists but
    // Sales_Window() gives null, the keys that need the link do nothing and do not fall back to
    // the menu.
    switch (event->key()) {
    case Qt::Key_F10: Open_Cash_Drawer_Checked(); return false;
    case Qt::Key_F11: Relogin(); return false;
    case Qt::Key_F12: Lock_System(); return false;
    case Qt::Key_F1:
        // With no sales form the key goes through trigger() and not straight to the click handler:
        // trigger() turns the mark over first, and the handler reads the wanted state from it. F2
        // works the same way.
        if (salesForm) { if (sales) Focus_If_Usable(sales->Link_Edit_Barcode()); }
        else MenuItem_Startup_Windows->trigger();
        return false;
    case Qt::Key_F2:
        if (salesForm) { if (sales) Focus_If_Usable(sales->Link_Edit_Card_Id()); }
        else MenuItem_Auto_Cashier->trigger();
        return false;
    case Qt::Key_Home: Open_Home_Form(); return false;
    case Qt::Key_PageUp:
        if (salesForm) { if (sales) Click_If_Usable(sales->Link_BitBtn_Show_Receipt()); }
        else MenuItem_Print_Up_Receipt->trigger();
        return false;
    case Qt::Key_PageDown: Open_Modify_Password_Form(); return false;
    case Qt::Key_F8:
        // F8 has no second meaning: without a sales window nothing happens.
        if (salesForm && sales) Click_If_Usable(sales->Link_BitBtn_Unhold_Order());
        return false;
    case Qt::Key_Escape:
        // Esc closes one level at a time: an open sales form first, and the main window only when
        // there is none.
        if (salesForm) salesForm->Close_Form();
        else close();
        return false;
    case Qt::Key_End:
        if (salesForm) { if (sales) Click_If_Usable(sales->Link_BitBtn_Payment()); }
        else MenuItem_Quick_Helps->trigger();
        return false;
    default:
        break;
    }
    // Keys the switch does not know can press a button of the home page, but not while a sales
    // form is open, where the same key may be meant as typed input.
    if (salesForm) return false;
    auto* home = qobject_cast<Tform_home*>(Find_Module_Form(QStringLiteral("form_home")));
    if (!home || !home->isEnabled()) return false;
    // Button_For_Key may give null for a key without a button. A disabled button is left alone, so
    // the key cannot do what the mouse could not.
    if (QToolButton* b = home->Button_For_Key(event->key()))
        if (b->isEnabled()) b->click();
    return false;
}

// --- File menu options ----------------------------------------------------------------

QString Tform_main::Shortcut_Name() const
{
    // A title of blanks counts as empty and gives way to the window title. The result is part of
    // the shortcut's file name, both where it is made or removed and where MenuItem_FileClick
    // looks for it; if the title changes, a shortcut made under the old name is no longer found.
    return Look().App_Title.trimmed().isEmpty() ? windowTitle() : Look().App_Title;
}

// Changing a window flag makes Qt hide the window, so it is shown again if it was visible before;
// a hidden window stays hidden. The early return matters because MenuItem_FileClick calls this at
// each opening of the menu, and the window would otherwise vanish and return each time.
void Tform_main::setFormOnTop(bool onTop)
{
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == onTop) return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) show();
}

namespace {
// Stores one option of the menu: true when stored; a file that cannot be
// written is reported by an error message naming it.
bool saveOption(const QString& relative, const std::function<void(TIniFile&)>& writes)
{
    try {
        TIniFile ini(Program_Path(relative));
        // Values that belong together should be written in one call, as
        // MenuItem_Close_Save_PasswordClick does with its three: they then share one update and at
        // most one error message.
        ini.BeginUpdate();
        writes(ini);
        ini.EndUpdate();
        return true;
    } catch (const File_Write_Error& e) {
        // Only a File_Write_Error becomes a message; any other exception passes on to the caller.
        // Callers that get false show no message of success, since the user has already seen the
        // error.
        Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
        return false;
    }
}
} // namespace

// Brings the marks and the enabled state of the File menu in line with what is stored. The marks
// are set with setChecked, which does not emit triggered(), so none of the click handlers runs and
// nothing is written back.
void Tform_main::MenuItem_FileClick()
{
    const QString name = Shortcut_Name();
    TIniFile autoRun(Program_Path(kAutoRun));
    // The present mark is the default, so a missing key leaves it as it is instead of clearing it.
    // The same holds for the column width option on the next line.
    MenuItem_Auto_Cashier->setChecked(autoRun.ReadBool(kSet, QStringLiteral("AutoRun"), MenuItem_Auto_Cashier->isChecked()));
    MenuItem_ColWidth_Jiyi->setChecked(autoRun.ReadBool(kSet, QStringLiteral("colwidth_jiyi"), MenuItem_ColWidth_Jiyi->isChecked()));
    TIniFile onTop(Program_Path(QStringLiteral("Privates/FormOnTop.ini")));
    // Here a missing key means off, and the value is applied to the window as well as to the mark,
    // so a change in the file takes effect when the menu opens.
    const bool top = onTop.ReadBool(kSet, QStringLiteral("FormOnTop"), false);
    MenuItem_Form_On_Top->setChecked(top);
    setFormOnTop(top);
    // This option has no ini key: the shortcut in the startup folder is itself the stored state.
    MenuItem_Startup_Windows->setChecked(QFileInfo::exists(Startup_Folder() + name + Shortcut_Extension()));
    TIniFile login(Program_Path(QStringLiteral("privates/login.ini")));
    const QString code = Session().Employee_Code.trimmed();
    // Both switches concern the employee signed in now, whose code names the section. They are
    // enabled only while there is something to switch off; with an empty code both are disabled
    // without reading the file.
    MenuItem_Close_Save_Password->setEnabled(!code.isEmpty() && login.ReadBool(code, QStringLiteral("SavePassword"), false));
    MenuItem_Close_Auto_Login->setEnabled(!code.isEmpty() && login.ReadBool(code, QStringLiteral("AutoLogin"), false));
}

// Creates or removes the shortcut according to the mark. Whatever comes of it, the mark is set
// again from the file's existence when the File menu next opens.
void Tform_main::MenuItem_Startup_WindowsClick()
{
    // The click has turned the mark over.
    const QString link = Startup_Folder() + Shortcut_Name() + Shortcut_Extension();
    if (MenuItem_Startup_Windows->isChecked()) {
        try {
            // The entry starts the installed program on this program folder:
            // a till with a folder of its own starts on its own shop.
            Create_Program_Shortcut(link, Program_Folder(), {QStringLiteral("-minimized")});
        } catch (const Os_Error&) {
        }
        // The exception above is dropped, so the message is chosen by whether the shortcut is
        // there now.
        Show_Message(QFileInfo::exists(link) ? QStringLiteral("开机自启软件设置成功。") : QStringLiteral("开机自启软件设置失败!"));
    } else {
        if (QFileInfo::exists(link)) QFile::remove(link);
        Show_Message(QStringLiteral("开机自启软件已取消。"));
    }
}

// Stores whether the sales window is to open at start. When the file cannot be written, saveOption
// has told the user already, and the message of success is skipped.
void Tform_main::MenuItem_Auto_CashierClick()
{
    const bool on = MenuItem_Auto_Cashier->isChecked();
    if (!saveOption(kAutoRun, [&](TIniFile& ini) { ini.WriteBool(kSet, QStringLiteral("AutoRun"), on); })) return;
    Show_Message(on ? QStringLiteral("开机自启销售开单设置成功。") : QStringLiteral("开机自启销售开单已取消。"));
}

// The window follows the mark at once, even when the value could not be stored; in that case the
// stored value is applied again when the File menu next opens.
void Tform_main::MenuItem_Form_On_TopClick()
{
    const bool on = MenuItem_Form_On_Top->isChecked();
    saveOption(QStringLiteral("Privates/FormOnTop.ini"),
               [&](TIniFile& ini) { ini.WriteBool(kSet, QStringLiteral("FormOnTop"), on); });
    setFormOnTop(on);
}

// Changes the stored option and the running setting together, so the choice holds without a
// restart. Switching off also deletes the layouts saved so far.
void Tform_main::MenuItem_ColWidth_JiyiClick()
{
    const bool on = MenuItem_ColWidth_Jiyi->isChecked();
    saveOption(kAutoRun, [&](TIniFile& ini) { ini.WriteBool(kSet, QStringLiteral("colwidth_jiyi"), on); });
    Change_Settings().Grid_Layout_Remembered = on;
    if (!on) MenuItem_Default_DBGrid_WidthClick();
}

// Runs as a menu entry and also as the last step of switching the width memory off, so anything
// added here happens in both cases.
void Tform_main::MenuItem_Default_DBGrid_WidthClick() { Delete_Saved_Grid_Layouts(); }

// Stores the option next to the other two in auto_run.ini and then tells the two windows that show
// it. A window that is not open is skipped, as Find_Module_Form gives null for it.
void Tform_main::MenuItem_YOU_XIAO_QIClick()
{
    const bool on = MenuItem_YOU_XIAO_QI->isChecked();
    saveOption(kAutoRun, [&](TIniFile& ini) { ini.WriteBool(kSet, QStringLiteral("MenuItem_YOU_XIAO_QI"), on); });
    // The items window shows or hides its expiry date box, the settings
    // window ticks its box.
    for (const char* name : {"form_items", "form_setups"})
        if (TModuleForm* f = Find_Module_Form(QString::fromLatin1(name)))
            f->Main_Option_Changed(QStringLiteral("MenuItem_YOU_XIAO_QI"), on);
}

// Writes to the section of the employee signed in now and leaves the saved password alone. An
// empty code writes nothing, since it cannot name a section.
void Tform_main::MenuItem_Close_Auto_LoginClick()
{
    const QString code = Session().Employee_Code.trimmed();
    if (!saveOption(QStringLiteral("privates/login.ini"), [&](TIniFile& ini) {
            if (!code.isEmpty()) ini.WriteBool(code, QStringLiteral("AutoLogin"), false);
        }))
        return;
    Show_Message(QStringLiteral("自动登陆已关闭！"));
}

// Goes further than switching off the automatic login: it empties the stored password and clears
// both flags in one update. At the next opening of the File menu both entries are therefore
// disabled for this employee.
void Tform_main::MenuItem_Close_Save_PasswordClick()
{
    const QString code = Session().Employee_Code.trimmed();
    if (!saveOption(QStringLiteral("privates/login.ini"), [&](TIniFile& ini) {
            if (code.isEmpty()) return;
            ini.WriteString(code, QStringLiteral("Password"), QString());
            ini.WriteBool(code, QStringLiteral("SavePassword"), false);
            ini.WriteBool(code, QStringLiteral("AutoLogin"), false);
        }))
        return;
    Show_Message(QStringLiteral("记住密码已关闭。"));
}

void Tform_main::MenuItem_Receipt_CopiesClick()
{
    // The number of copies can be set only when printing goes through the driver and raw mode is
    // off; in the other cases the user is told so and the stored value stays as it was.
    if (!(Settings().Print_By_Driver && !Settings().Print_Raw_Mode)) {
        Show_Message(QStringLiteral("只有在使用系统打印机打印，非字体美观平滑模式下才能设置小票打印份数。"));
        return;
    }
    TIniFile ini(Program_Path(QStringLiteral("Privates/Printer.ini")));
    // The text "1" is offered when nothing is stored. Input_Box takes the value as its start text
    // and hands the answer back in it; a cancelled box ends the method before anything is written.
    QString value = ini.ReadString(QStringLiteral("Printer"), QStringLiteral("iCopies"), QStringLiteral("1"));
    if (!Input_Box(QStringLiteral("打印设置"), QStringLiteral("请输入结账时小票打印份数(仅系统打印机打印)："), value)) return;
    bool ok = false;
    // Input that is not a whole number, or is too large for an int, becomes 1. So " 3 " gives 3,
    // while "abc", "2.5" and an empty answer give 1.
    int copies = value.trimmed().toInt(&ok);
    if (!ok) copies = 1;
    saveOption(QStringLiteral("Privates/Printer.ini"),
               [&](TIniFile& ini) { ini.WriteInteger(QStringLiteral("Printer"), QStringLiteral("iCopies"), copies); });
}

void Tform_main::MenuItem_Buy_PrinterClick()
{
    Show_Message(QStringLiteral("购买官方指定硬件，兼容性更好，协助免费远程安装。 ") + Look().Contact_Text);
    Shell_Open(Look().Buy_Url);
}

void Tform_main::MenuItem27Click()
{
    // Restoring the administrator's code renames an employee: it needs the
    // employee right, targets the administrator (the smallest ID), refuses a
    // code "admin" that another employee holds, and carries the sales along.
    if (!Check_Module_Right(Right_Name("Q_YUAN_GONG_GUAN_LI").Text())) return;
    // The outcome comes back through the callback, and the open windows are refreshed only when
    // the code was really restored.
    Restore_Admin_Code_Reported(ZConnection1, [this](bool restored) {
        if (restored) Refresh_Module_Forms();
    });
}

// Prints the text kept in last_receipt.txt, read as UTF-8, and does not ask the database. A
// missing file is reported; one that exists but cannot be opened ends the method without a
// message.
void Tform_main::Print_Previous_Receipt()
{
    QFile file(Program_Path(QStringLiteral("receipts/last_receipt.txt")));
    if (!file.exists()) {
        Show_Message(QStringLiteral("要打印的小票不存在。"));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) return;
    Print_Receipt(QString::fromUtf8(file.readAll()), 1);
}

// Checks the program folder and, for a local database file, the folder it lies in. The first
// volume with a problem ends the check, so the user gets one message, and the message of success
// comes only after all folders have passed.
void Tform_main::MenuItem_Check_Disk_SizeClick()
{
    QStringList folders{Program_Folder()};
    const QString db = Shared_Connection_Params().database;
    // The database folder counts only when no host is set and the path is an existing file. With a
    // host set, the data is not taken to be on this machine's disks.
    if (Shared_Connection_Params().host.trimmed().isEmpty() && QFileInfo(db).isFile())
        folders << QFileInfo(db).absolutePath();
    for (const QString& folder : folders) {
        const qint64 free = Disk_Free_Space(folder);
        const QString root = Volume_Root(folder);
        // A negative result means the free space could not be found out. It has to be tested first
        // because it is also below 100: a result of -1 would otherwise be reported as a full disk.
        // Of the others, 99 is reported as full and 100 passes.
        if (free < 0) {
            Show_Message(Disk_Unknown_Text(root), QString(), DialogIcon::Warning);
            return;
        }
        if (free < 100) {
            Show_Message(Disk_Full_Text(root, QDir::toNativeSeparators(folder)));
            Shell_Open(root);
            return;
        }
    }
    Show_Message(QStringLiteral("磁盘空间充足，可正常运行软件。"));
}

void Tform_main::MenuItem_Auto_DateClick()
{
    // Nothing is set on this system: the program's formats are its own.
    Show_Message(Date_Formats_Fixed_Text(QDateTime::currentDateTime()));
}

void Tform_main::MenuItem_Send_Sms1Click()
{
    // Today's sales to the owner, through the gateway "sms.ini" names now.
    TIniFile sms(Sms_Ini_Path());
    // Host and port fall back to their defaults separately: a file that names only a host is used
    // with Sms_Default_Port.
    const QString host = sms.ReadString(QStringLiteral("set"), QStringLiteral("ghostname"), Sms_Default_Host);
    const int port = sms.ReadInteger(QStringLiteral("set"), QStringLiteral("gport"), Sms_Default_Port);
    Send_Daily_Sales_Sms(host, port, QString(), true);
}

// Turns between minimized and maximized; a window that was neither before comes back maximized,
// not at its earlier size. It is raised and activated before the barcode field gets the focus, so
// that typing can go on there at once.
void Tform_main::MenuItem_Hide_Show_WindowClick()
{
    if (isMinimized()) {
        showMaximized();
        raise();
        activateWindow();
        if (Sales_Window_Link* sales = Sales_Window()) Focus_If_Usable(sales->Link_Edit_Barcode());
    } else {
        showMinimized();
    }
}

// Runs before the Items menu is shown and decides whether the warehouse entries and their
// separator appear: when the connection file names an Ip, or when the connected database has at
// least one warehouse. The count is asked for only when the first test fails.
void Tform_main::MenuItem_ItemsClick()
{
    TIniFile ini(Connection_File_Path());
    bool show = !ini.ReadString(QStringLiteral("Connection"), QStringLiteral("Ip"), QString()).trimmed().isEmpty();
    if (!show && ZConnection1.isConnected()) {
        // A failed count leaves show at false, so the menu still opens, just without the warehouse
        // entries.
        try {
            show = Warehouse_Count(ZConnection1) > 0;
        } catch (const DbError&) {
        }
    }
    MenuItem25->setVisible(show);
    MenuItem_Warehouse->setVisible(show);
    MenuItem_Stock_Trans->setVisible(show);
}

// Asks for each window anew at every opening of the menu, so windows need not report when they are
// opened or closed.
void Tform_main::MenuItem_Show_WindowClick()
{
    for (const auto& entry : m_showWindowEntries) entry.first->setVisible(Find_Module_Form(entry.second) != nullptr);
}

// Shows instructions only; nothing is downloaded or installed from here. The web site and the
// program folder are filled in at the click.
void Tform_main::MenuItem_UpdatesClick()
{
    const QString line(48, QLatin1Char('-'));
    // Each item is one line of the message, and an empty QString gives a blank line between
    // paragraphs.
    const QStringList lines{
        QStringLiteral("软件升级方法："), line, QString(),
        QStringLiteral("1. 到官网") + Look().Web_Site + QStringLiteral("下载最新的安装包(.deb文件)。"), QString(),
        QStringLiteral("2. 先关闭当前软件，再在终端中安装：sudo apt install ./下载的安装包.deb"), QString(),
        QStringLiteral("3. *新版本直接替换旧版本，无需卸载。"), QString(),
        QStringLiteral("4. *数据在程序目录 ") + Program_Folder() + QStringLiteral(" 中，升级时保留，不会丢失。"), QString(),
        QStringLiteral("5. 软件功能可更新到最新，更好用。"), QString(),
        line, QString(),
        QStringLiteral("如何更换新电脑使用并同步已有数据？"), QString(),
        QStringLiteral("到官网 ") + Look().Web_Site + QStringLiteral(" 下载安装包在新电脑安装，安装后先关闭软件。"), QString(),
        QStringLiteral("在原电脑上关闭软件，复制程序目录 ") + Program_Folder() + QStringLiteral(" 中的 data.db 和 Privates、settings、receipts 文件夹。"),
        QString(),
        QStringLiteral("复制后通过U盘或网络粘贴到新电脑的程序目录中覆盖原来的文件即可。"), QString(),
        line};
    Show_Message(lines.join(QStringLiteral("\r\n")));
}

// Opens the network guide if it lies in the program folder; without the file the click has no
// effect.
void Tform_main::MenuItem30Click()
{
    const QString doc = Program_Path(QStringLiteral("net_helper.doc"));
    if (QFileInfo::exists(doc)) Shell_Open(doc);
}

// Lets other code open the help as a click on the menu entry would. A null pointer, before the
// entry exists, makes the call do nothing.
void Tform_main::Trigger_Help_Contents()
{
    if (MenuItem_Help_Contect) MenuItem_Help_Contect->trigger();
}

// Acts as a switch, not as "turn on": each call turns the mark over, so a second call removes the
// shortcut that the first one made.
void Tform_main::Trigger_Startup_Windows()
{
    if (MenuItem_Startup_Windows) MenuItem_Startup_Windows->trigger();
}

// Changes just the caption of the home page's entry in the show window menu. The object name
// stays, so lookups by name go on working.
void Tform_main::Set_Home_Window_Entry_Text(const QString& text)
{
    if (MenuItem_Home_Window) MenuItem_Home_Window->setText(text);
}
