// The main window's menus, keys and per-machine options, and its small
// commands (help, web site, update, disk space, previous receipt, restoring
// the administrator's code).
#include "fake_modules.h"
#include "main_window_fixture.h"

#include "core/ini_file.h"
#include "core/shop_settings.h"
#include "platform/shell.h"
#include "shell/unit_home.h"
#include "support/box_script.h"
#include "support/scripted_dialogs.h"
#include "support/stamped_keys.h"
#include "support/window_input.h"
#include "widgets/translation.h"
#include "support/search_wait.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMdiArea>
#include <QToolBar>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// One expected row of the menu: the name that Action() looks up, the caption as UTF-8 bytes
// (decoded with fromUtf8 before comparing), and the entry's own visible flag. An entry added,
// renamed, hidden or shown in the program needs its row changed here.
struct Entry { const char* name; const char* caption; bool visible; };
// Every menu entry in menu order, with its caption and whether it shows.
const Entry kEntries[] = {
    {"MenuItem_File", "文件", true}, {"MenuItem23", "系统信息", false},
    {"MenuItem_Startup_Windows", "开机自启 F1", true}, {"MenuItem_Auto_Cashier", "自启销售开单 F2", true},
    {"MenuItem_Form_On_Top", "系统窗口置顶", true}, {"MenuItem_Hide_Show_Window", "显示隐藏(Alt+X)", false},
    {"MenuItem_Auto_Date", "设置日期格式", true}, {"MenuItem_Check_Disk_Size", "检查磁盘空间", true},
    {"MenuItem_Homes", "导航面板 Home", true}, {"MenuItem_Quick_Helps", "快速入门 End", true},
    {"MenuItem_Open_Cash_Drawer", "打开钱箱 F10", true}, {"MenuItem_Relogin", "注销登陆 F11", true},
    {"MenuItem_Lock_System", "锁定系统 F12", true}, {"MenuItem_Print_Up_Receipt", "打印上一单 PageUp", true},
    {"MenuItem_Modify_Password", "修改密码 PageDown", true}, {"MenuItem_Default_DBGrid_Width", "恢复默认列宽", true},
    {"MenuItem_Send_Sms1", "发送销售短信", true}, {"MenuItem_Close_Auto_Login", "关闭自动登陆", true},
    {"MenuItem_Close_Save_Password", "关闭记住密码", true}, {"MenuItem_ColWidth_Jiyi", "列宽自动记忆", true},
    {"MenuItem_Hand_Over", "收银交班", false}, {"MenuItem_Handovers", "交班管理", false}, {"MenuItem_Exit", "退出", true},
    {"MenuItem_Items", "商品管理", true}, {"MenuItem_Add_Item", "添加商品", true}, {"MenuItem_ItemList", "商品管理", true},
    {"MenuItem_Category_Rule", "类别规则", true}, {"MenuItem_Barcodes_Print", "条码打印", true},
    {"MenuItem_Stock_Taking", "库存盘点", true}, {"MenuItem_Inventory_Change", "库存异动", true},
    {"MenuItem_PO", "商品进货", false}, {"MenuItem_RO", "商品退货", false}, {"MenuItem_OrderList", "进货管理", false},
    {"MenuItem_Warehouse", "仓库管理", true}, {"MenuItem_Stock_Trans", "库存调拔", true},
    {"MenuItem_Stock_Change", "库存异动", false}, {"MenuItem_Add_Stock_Change", "添加异动", false},
    {"MenuItem_Zero", "商品拆零", true}, {"MenuItem31", "多级价格", true}, {"MenuItem_YOU_XIAO_QI", "失效日期", false},
    {"MenuItem_Sales", "销售管理", true}, {"MenuItem_Make_Sales", "销售开单", true},
    {"MenuItem_Return_Exchanges", "退货换货", true}, {"MenuItem_End_Of_Day", "每日明细", true},
    {"MenuItem_Debt", "欠账管理", true},
    {"MenuItem_Members", "会员管理", true}, {"MenuItem_Add_Customer", "添加会员", true},
    {"MenuItem_Customer_List", "会员管理", true}, {"MenuItem_Level_Rule", "级别规则", true},
    {"MenuItem_Exchange_Points", "积分兑换", true}, {"MenuItem_Customer_Charge", "会员充值", true},
    {"MenuItem_Change_Card", "会员换卡", true}, {"MenuItem_Buy_Records", "消费记录", true},
    {"MenuItem_Charge_Records", "充值记录", true}, {"MenuItem_send_sms", "发送短信", true},
    {"MenuItem_Employees", "员工管理", true}, {"MenuItem_Add_Employee", "添加员工", true},
    {"MenuItem_Employee_List", "员工管理", true}, {"MenuItem27", "恢复admin", true},
    {"MenuItem_Orders", "进货管理", true}, {"MenuItem_PO1", "录进货单", true}, {"MenuItem_RO1", "录退货单", true},
    {"MenuItem_Order_List1", "进货管理", true},
    {"MenuItem_Suppliers", "供应商管理", true}, {"MenuItem_Add_Supplier", "添加供应商", true},
    {"MenuItem_Suppliers_List", "供应商管理", true},
    {"MenuItem_Cards", "卡品管理", true}, {"MenuItem_Add_Promo_Code", "添加优惠码", true},
    {"MenuItem_Promo_Codes", "优惠码管理", true}, {"MenuItem_Add_Gift_Card", "添加礼品卡", true},
    {"MenuItem_GiftCards", "礼品卡管理", true},
    {"MenuItem_Taxes", "税率管理", false}, {"MenuItem_Add_Tax", "添加税率", false}, {"MenuItem_Tax_List", "税率管理", false},
    {"MenuItem_Properties", "属性管理", true}, {"MenuItem_LEI_BIE", "类别管理", true}, {"MenuItem_PIN_PAI", "品牌管理", false},
    {"MenuItem_DAN_WEI", "单位管理", true}, {"MenuItem_GUI_GE", "规格管理", true}, {"MenuItem_YAN_SE", "颜色管理", false},
    {"MenuItem_CHI_MA", "尺码管理", false}, {"MenuItem_CHAN_DI", "产地管理", false}, {"MenuItem_CAI_ZHI", "材质管理", false},
    {"MenuItem_LEI_XING", "级别管理", true}, {"MenuItem_ZHI_WU", "职务管理", true}, {"MenuItem_XING_BIE", "性别管理", true},
    {"MenuItem_GUO_JIA", "国家管理", false}, {"MenuItem_SHENG_FEN", "省份管理", false},
    {"MenuItem_CHENG_SHI", "城市管理", false}, {"MenuItem_GONG_SI_MING_CHENG", "店铺名称管理", true},
    {"MenuItem_SHOU_YIN_TAI", "收银台管理", true},
    {"MenuItem_Datas", "数据管理", true}, {"MenuItem_Backup_Data", "数据备份", true},
    {"MenuItem_Restore_Data", "数据还原", true}, {"MenuItem_Auto_Backups", "自动备份", true},
    {"MenuItem_SQL_Search", "SQL查询", true}, {"MenuItem_Intialize_Data", "数据初始化", true},
    {"MenuItem_Reports", "统计查询", true}, {"MenuItem_Top_Sale_Items", "商品销售排行", true},
    {"MenuItem_Top_Return_Items", "商品退货排行", true}, {"MenuItem_Top_Members", "会员消费排行", true},
    {"MenuItem_Top_Employees", "员工业绩排行", true}, {"MenuItem_Profits", "销售利润统计", true},
    {"MenuItem_Incomes", "销售收入统计", true}, {"MenuItem_Inventorys", "商品库存统计", true},
    {"MenuItem_IncomeExpense", "收支管理", true}, {"MenuItem_Add_IncomeExpense", "添加收支", true},
    {"MenuItem_IncomeExpenses", "收支管理", true}, {"MenuItem_Add_Account", "账户管理", true},
    {"MenuItem_handover", "收银交班", true}, {"MenuItem_hand_over1", "收银交班", true},
    {"MenuItem_handovers1", "交班管理", true}, {"MenuItem_relogin1", "注销登陆", true}, {"MenuItem20", "发送销售额短信", false},
    {"MenuItem_Settings", "系统设置", true}, {"MenuItem_Company_Set", "店铺信息", true}, {"MenuItem_Hardware", "硬件设置", true},
    {"MenuItem_Receipt_Set", "小票设置", true}, {"MenuItem_Cashier_Set", "收银台设置", true},
    {"MenuItem_Receipt_Copies", "小票打印份数", true}, {"MenuItem_Buy_Printer", "购买官方硬件", false},
    {"MenuItem_Show_Window", "显示窗口", true},
    {"MenuItem_Help", "软件帮助", true}, {"MenuItem_Help_Contect", "软件帮助", true}, {"MenuItem_WebSite", "官方网站", true},
    {"MenuItem_Updates", "软件升级", true}, {"MenuItem30", "网络设置", false}, {"MenuItem_About", "关于", true},
    {"ToolButton_Home", "导航主页", true}, {"ToolButton_Sales", "销售开单", true}, {"ToolButton_End_Of_Day", "每日明细", true},
    {"ToolButton_Items", "商品管理", true}, {"ToolButton_Members", "会员管理", true},
    {"ToolButton_Employees", "员工管理", true}, {"ToolButton_Orders", "进货管理", true},
    {"ToolButton_Reports", "统计查询", true}, {"ToolButton_Settings", "系统设置", true},
    {"ToolButton_Backups", "数据备份", true}, {"ToolButton_Helps", "使用帮助", true},
    {"ToolButton_Website", "软件网站", true}, {"ToolButton_Update", "软件升级", false},
};

// Walks the menu bar's own actions in their order and keeps the captions of the visible ones, so
// the result shows order as well as presence. Entries inside the menus are not reached.
QStringList visibleTopMenus(Tform_main* main)
{
    QStringList out;
    for (QAction* a : main->menuBar()->actions())
        if (a->isVisible()) out << a->text();
    return out;
}
} // namespace

// QtTest runs the private slots as tests, one run per data row. Each run builds its own
// MainWindowFixture, but the session, the settings and the form registrations belong to the
// process, so a test that depends on them sets them itself or relies on init() and cleanup().
class TestMainMenu : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row: the session outlives a fixture, and an employee
    // code left by the run before must not look like a login of this one.
    void init() { Change_Session().Employee_Code.clear(); }
    // Also runs when a QVERIFY has left the test early, so a fake window registered under either
    // name cannot be opened by the next test. Tests that registered neither name pass through here
    // too.
    void cleanup() { for (const char* n : {"form_sales", "form_items"}) Unregister_Form(n); }
    void menuEntries();
    void functionKeysWithoutSalesWindow();
    void functionKeysWithSalesWindow_data();
    void functionKeysWithSalesWindow();
    void homePanelKeysWithoutSalesWindow();
    void noKeyWithoutTheHomePanel();
    void keysOfAnotherWindowStayThere();
    void keysHeldByAMessageBoxGoNowhere();
    void letterKeysClickTheHomePanel_data();
    void letterKeysClickTheHomePanel();
    void fileMenuFollowsTheOptionFiles();
    void receiptCopies_data();
    void receiptCopies();
    void unwritableOptionFileIsReported_data();
    void unwritableOptionFileIsReported();
    void columnWidthOptionDeletesSavedLayouts();
    void expiryDateOption();
    void restoreAdministratorCode_data();
    void restoreAdministratorCode();
    void itemsMenuWarehouseEntries_data();
    void itemsMenuWarehouseEntries();
    void showWindowMenuListsOpenWindows();
    void smallCommands();
    void exitQuestionTakesItsLetters_data();
    void exitQuestionTakesItsLetters();
};

// Checks the entries twice: one by one by name, which says nothing of their order, then the
// top-level captions as a list, which does. A menu moved to another place on the bar passes the
// loop and fails the list.
void TestMainMenu::menuEntries()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    for (const Entry& e : kEntries) {
        QAction* a = f.main->Action(e.name);
        // Checked before text() is read through the pointer; the message gives the entry's name,
        // since a bare failure in a loop would not say which row was missing.
        QVERIFY2(a, e.name);
        QCOMPARE(a->text(), QString::fromUtf8(e.caption));
        // QVERIFY2 instead of QCOMPARE so that a failure names the entry: many rows differ only in
        // true or false, and several captions occur more than once.
        QVERIFY2(a->isVisible() == e.visible, e.name);
    }
    // Sixteen captions: hidden top menus such as 税率管理 are left out by visibleTopMenus, so showing
    // one of them fails here too.
    QCOMPARE(visibleTopMenus(f.main),
             (QStringList{"文件", "商品管理", "销售管理", "会员管理", "员工管理", "进货管理", "供应商管理", "卡品管理", "属性管理",
                          "数据管理", "统计查询", "收支管理", "收银交班", "系统设置", "显示窗口", "软件帮助"}));
    // The visible flag of an action does not speak for the bar it sits on: most ToolButton rows
    // above are visible, while the tool bar itself must stay hidden.
    QVERIFY(f.main->ToolBar1->isHidden());
}

// With no sales window to take them, the function keys fall to the main window's own commands.
// Results are read from the files and pages the keys change, and from the messages in the order
// the keys were pressed. The same keys with a sales window open are in
// functionKeysWithSalesWindow.
void TestMainMenu::functionKeysWithoutSalesWindow()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    // Taken before start() and kept in a local to the end of the test, so that form_sales stays
    // unregistered while the keys are pressed.
    auto noSales = Hide_Form_Registration("form_sales");
    QVERIFY(f.start());
    const QString startup = Startup_Folder() + Look().App_Title + Shortcut_Extension();
    // F1: start with the desktop, and off again.
    Press_Main_Window_Key(f.main, Qt::Key_F1);
    QVERIFY(QFileInfo::exists(startup));
    QFile entry(startup);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The entry's text is checked, not just its presence: a file without the switch would still
    // start the program, but with its window in the way.
    QVERIFY(text.contains("-minimized"));
    // It starts this program folder's shop, not the default one.
    QVERIFY2(text.contains("CORVANE_HOME=" + QDir::cleanPath(Program_Folder())), qPrintable(text));
    Press_Main_Window_Key(f.main, Qt::Key_F1);
    QVERIFY(!QFileInfo::exists(startup));
    // F2: the sales window at start, kept in the option file.
    Press_Main_Window_Key(f.main, Qt::Key_F2);
    // Read with the default false, so a missing file or key fails the check just as a stored false
    // does.
    QVERIFY(TIniFile(Program_Path("Privates/auto_run.ini")).ReadBool("Set", "AutoRun", false));
    // PageUp: the previous receipt; F8: nothing.
    Press_Main_Window_Key(f.main, Qt::Key_PageUp);
    Press_Main_Window_Key(f.main, Qt::Key_F8);
    // Four messages for five key presses: two from F1 (on, off), one from F2, one from PageUp. The
    // exact list is also the proof that F8 said nothing.
    QCOMPARE(dialogs.messages(), (QStringList{"开机自启软件设置成功。", "开机自启软件已取消。", "开机自启销售开单设置成功。",
                                              "要打印的小票不存在。"}));
    // End: the quick start; Home: the navigation page.
    Press_Main_Window_Key(f.main, Qt::Key_End);
    QCOMPARE(form_home->PageControl1->currentWidget(), form_home->TabSheet_Help);
    Press_Main_Window_Key(f.main, Qt::Key_Home);
    QCOMPARE(form_home->PageControl1->currentWidget(), form_home->TabSheet_Nav);
    // Esc: the exit question.
    dialogs.clear();
    Press_Main_Window_Key(f.main, Qt::Key_Escape);
    QCOMPARE(dialogs.questions(), QStringList{QStringLiteral("确认退出收银系统 ？")});
    // The scripted question does not confirm the exit, so the window must still be there after
    // Esc.
    QVERIFY(f.main->isVisible());
}

void TestMainMenu::functionKeysWithSalesWindow_data()
{
    QTest::addColumn<bool>("controlsUsable");
    QTest::newRow("controls usable") << true;
    QTest::newRow("controls disabled") << false;
}

// With a sales window open the keys belong to it, even when the control a key works on is
// disabled: then nothing happens at all. The second row guards this, because a key passed on to
// the menu would switch on an option the cashier never asked for.
void TestMainMenu::functionKeysWithSalesWindow()
{
    QFETCH(bool, controlsUsable);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    // A reference to the pointer the fake keeps, not a copy: it is filled once the window has
    // opened and is null again after the window is gone. Copying it into a plain pointer here
    // would hold the value from before the opening.
    FakeSalesWindow*& sales = Register_Fake_Sales_Window();
    QVERIFY(f.start());
    f.main->Open_Sales_Form();
    Wait_For_Openings();
    QVERIFY(sales);
    // The controls behind the five keys pressed below, switched together so that one row covers
    // the usable case and the other the disabled one.
    for (QWidget* w : std::initializer_list<QWidget*>{sales->Edit_Barcode, sales->Edit_Card_Id, sales->BitBtn_Show_Receipt,
                                                      sales->BitBtn_Unhold_Order, sales->BitBtn_Payment})
        w->setEnabled(controlsUsable);
    Press_Main_Window_Key(f.main, Qt::Key_F1);
    // Compared with the flag instead of simply required: a disabled widget cannot take the focus,
    // so the second row expects false here.
    QCOMPARE(sales->Edit_Barcode->hasFocus(), controlsUsable);
    Press_Main_Window_Key(f.main, Qt::Key_F2);
    QCOMPARE(sales->Edit_Card_Id->hasFocus(), controlsUsable);
    Press_Main_Window_Key(f.main, Qt::Key_PageUp);
    Press_Main_Window_Key(f.main, Qt::Key_F8);
    Press_Main_Window_Key(f.main, Qt::Key_End);
    // The counters must match exactly. With usable controls a 2 would mean that one key press was
    // delivered twice; with disabled controls even a 1 is wrong.
    const int expected = controlsUsable ? 1 : 0;
    QCOMPARE(sales->showReceipt, expected);
    QCOMPARE(sales->unhold, expected);
    QCOMPARE(sales->payment, expected);
    // Nothing fell back to the menu entries.
    QVERIFY(!QFileInfo::exists(Startup_Folder() + Look().App_Title + Shortcut_Extension()));
    // The file may exist for another reason, since auto_run.ini also holds the column width and
    // expiry date options. So either there is no file, or its AutoRun flag is not set.
    QVERIFY(!QFileInfo::exists(Program_Path("Privates/auto_run.ini"))
            || !TIniFile(Program_Path("Privates/auto_run.ini")).ReadBool("Set", "AutoRun", false));
    // End shows the quick start when there is no sales window; the home panel still on its
    // navigation page proves that End did not get that far.
    QCOMPARE(form_home->PageControl1->currentWidget(), form_home->TabSheet_Nav);
    // Esc closes the sales window, not the program.
    Press_Main_Window_Key(f.main, Qt::Key_Escape);
    // Closing does not have to delete the window at once; the pending deletions are carried out
    // first, so that the pointer below shows the final state.
    Flush_Deleted_Windows();
    QVERIFY(!sales);
    // Never cleared in this test, so it speaks for the start, the opening of the sales window and
    // all the keys together.
    QVERIFY(dialogs.texts().isEmpty());
}

// The keyboard in the home panel (a button of its navigation page, then the
// quick start's text), no sales window: every function key of the main
// window and of the panel acts from it (F1, F2, PageUp, F8, F10, F11, F12,
// End, PageDown, Home, Esc), each once, through the window as a keyboard
// gives it. (The letters: letterKeysClickTheHomePanel.)
void TestMainMenu::homePanelKeysWithoutSalesWindow()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    auto noSales = Hide_Form_Registration("form_sales");
    // Removed before the start, so that the AutoRun flag found after F2 can only come from this
    // test's key.
    QFile::remove(Program_Path("Privates/auto_run.ini"));
    QVERIFY(f.start());
    QVERIFY(form_home);
    Wait_For_Openings();
    const QString startup = Startup_Folder() + Look().App_Title + Shortcut_Extension();
    // The windows the keys open, each closed as a user closes it: the lock
    // screens unlocked with the password, the login again cancelled.
    QStringList opened;
    // F10, F11, F12 and PageDown open modal windows, and the key press does not return until its
    // window is closed. The timer keeps firing inside the modal loop, notes the window and closes
    // it from there; without it the test would hang at the first lock screen.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget* box = QApplication::activeModalWidget();
        // A window can stay up for several 20 ms ticks while it closes. The property marks it as
        // handled, so it is noted and clicked once: a window that needs 50 ms to go would
        // otherwise appear in the list two or three times.
        if (!box || !box->isVisible() || box->property("looked_at").toBool()) return;
        box->setProperty("looked_at", true);
        opened << box->objectName() + QLatin1Char(' ') + box->windowTitle();
        // Both the field and the window's name must match, because another window could have an
        // Edit_Password too and must then go the way of Cancel. The lock screen comes first, as it
        // is to be left with the password and not cancelled.
        if (auto* lock = box->findChild<QLineEdit*>(QStringLiteral("Edit_Password")); lock && box->objectName() == QLatin1String("form_lock_system")) {
            lock->setText(QStringLiteral("907"));
            Window_Click(box->findChild<QPushButton*>(QStringLiteral("BitBtn_OK")));
        } else if (auto* cancel = box->findChild<QPushButton*>(QStringLiteral("BitBtn_Cancel"))) {
            Window_Click(cancel);
        } else {
            // A window with neither button is still closed, so that the waiting key press can
            // return and the test can report what was opened.
            box->close();
        }
    });
    watch.start(20);
    // Empties the list first, so that afterwards it holds only what this key opened. A QVERIFY in
    // a lambda leaves the lambda, not the test: a key that is not delivered is recorded as a
    // failure, and the following lines still run.
    const auto key = [&](QWidget* in, Qt::Key k) {
        opened.clear();
        QVERIFY(Window_Key_Into(in, k));
        Wait_For_Openings();
    };
    QWidget* button = form_home->SpeedButton_Items;
    // F1: start with the desktop (once: twice would take it back).
    key(button, Qt::Key_F1);
    QVERIFY(QFileInfo::exists(startup));
    // F2: the sales window at start.
    key(button, Qt::Key_F2);
    QVERIFY(TIniFile(Program_Path("Privates/auto_run.ini")).ReadBool("Set", "AutoRun", false));
    // PageUp: the previous receipt (none yet); F8: nothing.
    key(button, Qt::Key_PageUp);
    key(button, Qt::Key_F8);
    // Exactly three: one each for F1, F2 and PageUp. A key handled by both the panel and the main
    // window would show its message twice, and F8 must add none.
    QCOMPARE(dialogs.messages(), (QStringList{"开机自启软件设置成功。", "开机自启销售开单设置成功。", "要打印的小票不存在。"}));
    QVERIFY(opened.isEmpty());
    // F10: the drawer's password; F11: the login again; F12: the lock screen.
    key(button, Qt::Key_F10);
    // Each note is the object name, a space and the window title. The title matters here, since
    // the drawer's password and the F12 lock screen use the same form_lock_system and differ only
    // in what the title says.
    QCOMPARE(opened, QStringList{"form_lock_system 开钱箱"});
    key(button, Qt::Key_F11);
    QCOMPARE(opened, QStringList{"form_login 注销登陆"});
    // The button is read again through form_home from here on instead of through the pointer taken
    // earlier, so these lines do not depend on the panel being the same object after the login
    // window of F11.
    key(form_home->SpeedButton_Items, Qt::Key_F12);
    QCOMPARE(opened.size(), 1);
    // The title after the name is not fixed here; it is enough that the form is the lock screen
    // and that the title is not the drawer's. The size check before it keeps first() off an empty
    // list.
    QVERIFY2(opened.first().startsWith("form_lock_system "), qPrintable(opened.first()));
    QVERIFY(!opened.first().contains("开钱箱"));
    // End: the quick start.
    key(form_home->SpeedButton_Items, Qt::Key_End);
    QCOMPARE(form_home->PageControl1->currentWidget(), form_home->TabSheet_Help);
    // PageDown, from the quick start's text: the password change.
    key(form_home->Memo1, Qt::Key_PageDown);
    // Pressed in the text on purpose: a text field has its own use for PageDown and Home
    // (scrolling, moving the cursor), and the window's commands must still win. The title carries
    // the employee logged in.
    QCOMPARE(opened, QStringList{"form_modify_password " + QStringLiteral("修改密码(操作员：admin)")});
    // Home: the navigation page again.
    key(form_home->Memo1, Qt::Key_Home);
    QCOMPARE(form_home->PageControl1->currentWidget(), form_home->TabSheet_Nav);
    QVERIFY(opened.isEmpty());
    // Esc: the exit question (answered No: the program goes on).
    dialogs.clear();
    key(form_home->SpeedButton_Items, Qt::Key_Escape);
    QCOMPARE(dialogs.questions(), QStringList{QStringLiteral("确认退出收银系统 ？")});
    QVERIFY(f.main->isVisible());
    watch.stop();
    QCOMPARE(dialogs.messages(), QStringList());
}

// With the home panel closed the main window's keys do nothing: no option is written, no question
// asked, and the panel is not brought back, not even by Home, which otherwise shows its navigation
// page.
void TestMainMenu::noKeyWithoutTheHomePanel()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    form_home->Close_Form();
    Flush_Deleted_Windows();
    // form_home turns null only once the closed window has been deleted, hence the flush before
    // it. Without this check the loop below could pass with the panel still open.
    QVERIFY(!form_home);
    for (int key : {Qt::Key_F2, Qt::Key_Escape, Qt::Key_PageUp, Qt::Key_Home}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // Handed straight to the handler, so the outcome does not depend on which widget has the
        // focus now that the panel is gone.
        f.main->FormKeyDown(&press);
        QVERIFY(!form_home);
    }
    QVERIFY(dialogs.entries().isEmpty());
    QVERIFY(!QFileInfo::exists(Program_Path("Privates/auto_run.ini")));
}

void TestMainMenu::keysOfAnotherWindowStayThere()
{
    // A message box or input box over the main window keeps its keys: Esc
    // there must not reach the main window's exit question.
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    // Declared after the fixture and therefore destroyed before it. In the other order the main
    // window, as parent, would delete a dialog that lives on the stack.
    QDialog box(f.main);
    auto* edit = new QLineEdit(&box);
    // Shown with show(), not exec(): the dialog is not to block, since the test itself presses the
    // keys.
    box.show();
    box.activateWindow();
    edit->setFocus();
    // Lets the activation and the focus change take effect; keys sent earlier could go to the main
    // window and test the wrong thing.
    QCoreApplication::processEvents();
    // A line edit has no use for F2, so the key climbs to its parents and must end at the dialog,
    // although the dialog's own parent is the main window.
    Window_Key_Into(edit, Qt::Key_F2);
    Window_Key_Into(edit, Qt::Key_Escape);
    QVERIFY(dialogs.entries().isEmpty());
    QVERIFY(!QFileInfo::exists(Program_Path("Privates/auto_run.ini")));
}

// Keys that come in behind a message box over the main window, before it
// could be read (a scan, Esc, Enter, F2, F12), answer nothing once it is
// closed: no exit question, no option changed, no lock screen; the main
// window stays.
void TestMainMenu::keysHeldByAMessageBoxGoNowhere()
{
    // No ScriptedDialogs here: the real message box has to open, because what is tested is how
    // keys behave while it is on the screen.
    MainWindowFixture f;
    QVERIFY(f.start());
    // One function for each box expected, run while that box is open. boxes.left() counts those
    // not used, and boxes.seen lists each box as "caption|text".
    Box_Script boxes({[](QWidget*) {
        Scan(QStringLiteral("6901234567892"));
        // Key_Target() is asked again for each key, so each goes to whatever would receive a
        // keyboard's key at that moment, even if an earlier one had changed it.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_F2, Qt::Key_F12, Qt::Key_Escape})
            Window_Key_Into(Key_Target(), key);
        // Divides the keys that came too early from the one meant for the box: Return was also
        // among the early ones, and only the Return pressed after the reading may close it.
        Read_The_Box();
        Press_By_Hand(Qt::Key_Return);
    }});
    Show_Message(QStringLiteral("找不到此商品。"));
    // Keys left over from the box would reach the main window only now. Without delivering them
    // first, the checks below would pass before a stray key had its chance to do harm.
    Deliver_Posted();
    QCOMPARE(boxes.left(), 0);
    // Exactly one box: an exit question from Esc or a lock screen from F12 would be a second
    // entry.
    QCOMPARE(boxes.seen, QStringList{QStringLiteral("提示|找不到此商品。")});
    QVERIFY(f.main->isVisible());
    QVERIFY(!QFileInfo::exists(Program_Path("Privates/auto_run.ini")));
}

void TestMainMenu::letterKeysClickTheHomePanel_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("opens");
    QTest::newRow("home panel enabled") << "enabled" << true;
    QTest::newRow("home panel disabled") << "disabled" << false;
    QTest::newRow("button disabled") << "button" << false;
}

void TestMainMenu::letterKeysClickTheHomePanel()
{
    QFETCH(QString, state);
    QFETCH(bool, opens);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeListWindow*& items = Register_Fake_List_Window("form_items");
    QVERIFY(f.start());
    // Disabling the panel disables the buttons in it as well, as Qt does for child widgets. The
    // next row disables just the one button, so both ways of becoming unusable are covered.
    if (state == "disabled") form_home->setEnabled(false);
    if (state == "button") form_home->SpeedButton_Items->setEnabled(false);
    Press_Main_Window_Key(f.main, Qt::Key_I);
    // The pointer is filled only when the registered window opens, so comparing it with null tells
    // whether the letter had an effect.
    QCOMPARE(items != nullptr, opens);
    if (opens) QCOMPARE(items->currentPage(), QStringLiteral("TabSheet_List"));
}

// The File menu takes its marks from the option files when it opens, not while the program runs.
// The files are therefore written after start(), and the handler is called by hand in place of
// opening the menu.
void TestMainMenu::fileMenuFollowsTheOptionFiles()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    TIniFile(Program_Path("Privates/FormOnTop.ini")).WriteBool("Set", "FormOnTop", true);
    TIniFile(Program_Path("Privates/auto_run.ini")).WriteBool("Set", "colwidth_jiyi", true);
    {
        // Kept in a block so that this object is gone before the menu reads the same file; the two
        // lines above get the same from temporaries.
        TIniFile login(Program_Path("privates/login.ini"));
        login.WriteBool("admin", "SavePassword", true);
    }
    // Nothing changes until the File menu opens.
    QVERIFY(!(f.main->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!f.main->MenuItem_ColWidth_Jiyi->isChecked());
    f.main->MenuItem_FileClick();
    QVERIFY(f.main->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(f.main->MenuItem_Form_On_Top->isChecked());
    QVERIFY(f.main->MenuItem_ColWidth_Jiyi->isChecked());
    QVERIFY(!f.main->MenuItem_Startup_Windows->isChecked());
    QVERIFY(f.main->MenuItem_Close_Save_Password->isEnabled());
    QVERIFY(!f.main->MenuItem_Close_Auto_Login->isEnabled());   // no flag in the section
    // Switching password memory off writes the three keys.
    f.main->MenuItem_Close_Save_Password->trigger();
    Wait_For_Openings();
    TIniFile login(Program_Path("privates/login.ini"));
    // The default "?" is a value the command never writes, so a key that is missing fails. That
    // matters most for Password, which has to be present and empty.
    QCOMPARE(login.ReadString("admin", "SavePassword", "?"), QStringLiteral("0"));
    QCOMPARE(login.ReadString("admin", "AutoLogin", "?"), QStringLiteral("0"));
    QCOMPARE(login.ReadString("admin", "Password", "?"), QString());
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("记住密码已关闭。")});
    // Always on top, from the menu entry.
    f.main->MenuItem_Form_On_Top->trigger();
    Wait_For_Openings();
    // The option was on from the file, so triggering the entry switches it off, in the window and
    // in the file. Below, the default true makes a missing key fail.
    QVERIFY(!(f.main->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!TIniFile(Program_Path("Privates/FormOnTop.ini")).ReadBool("Set", "FormOnTop", true));
}

void TestMainMenu::receiptCopies_data()
{
    QTest::addColumn<bool>("driverPrinting");
    QTest::addColumn<QString>("typed");   // "<cancel>" cancels
    QTest::addColumn<QString>("stored");
    QTest::newRow("a number") << true << "3" << "3";
    QTest::newRow("zero is kept") << true << "0" << "0";
    QTest::newRow("no number gives 1") << true << "abc" << "1";
    QTest::newRow("cancel stores nothing") << true << "<cancel>" << "<none>";
    QTest::newRow("raw printing refuses") << false << "" << "<none>";
}

void TestMainMenu::receiptCopies()
{
    QFETCH(bool, driverPrinting);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    Change_Settings().Print_By_Driver = true;
    // Print_By_Driver is on in all the rows, so the refusal in the last one comes from raw mode
    // alone. Both are set after start(), to be the last word before the command runs.
    Change_Settings().Print_Raw_Mode = !driverPrinting;
    // The answer has to be in place before the entry is triggered, because the input box is
    // answered while the command is still running.
    if (typed == "<cancel>") dialogs.cancelInput();
    else dialogs.answerInput(typed);
    f.main->Action("MenuItem_Receipt_Copies")->trigger();
    Wait_For_Openings();
    QCOMPARE(TIniFile(Program_Path("Privates/Printer.ini")).ReadString("Printer", "iCopies", "<none>"), stored);
    if (!driverPrinting)
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("只有在使用系统打印机打印，非字体美观平滑模式下才能设置小票打印份数。")});
    else {
        QCOMPARE(dialogs.entries().first().caption, QStringLiteral("打印设置"));
        QCOMPARE(dialogs.entries().first().text, QStringLiteral("请输入结账时小票打印份数(仅系统打印机打印)："));
    }
}

void TestMainMenu::unwritableOptionFileIsReported_data()
{
    QTest::addColumn<QString>("file");
    // The key travels as an int and is turned back into a Qt::Key where it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("success");
    QTest::newRow("sales window at start") << "Privates/auto_run.ini" << int(Qt::Key_F2)
                                           << QString("开机自启销售开单设置成功。");
}

void TestMainMenu::unwritableOptionFileIsReported()
{
    // A folder stands where the option file should be: the error names the
    // file, and no success is shown.
    QFETCH(QString, file);
    QFETCH(int, key);
    QFETCH(QString, success);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    auto noSales = Hide_Form_Registration("form_sales");
    QVERIFY(f.start());
    // An existing file has to go first, as no folder can be made where a file stands.
    QFile::remove(Program_Path(file));
    // The subfolder keeps the folder from being empty, so it cannot simply be removed or replaced
    // by a file. Unlike taking away the write permission, this also stops a test run as root.
    QVERIFY(QDir().mkpath(Program_Path(file) + "/keep"));
    Press_Main_Window_Key(f.main, Qt::Key(key));
    const QStringList messages = dialogs.messages();
    // Checked before first() is used, and also the rule itself: the failure is told once and not
    // followed by another message.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QFileInfo(file).fileName()), qPrintable(messages.first()));
    QVERIFY(!messages.contains(success));
}

// Switching the option off deletes the saved grid layouts and nothing else in the folder;
// switching it on deletes nothing. Files are chosen by name alone, so empty ones are enough.
void TestMainMenu::columnWidthOptionDeletesSavedLayouts()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    QDir privates(Program_Path("privates"));
    // The two layout files are spelled DBGrid_ and dbgrid_, so a deletion that minds the case
    // would leave one behind. The other two share the folder and the extension and must survive.
    for (const char* n : {"form_items.DBGrid_SHANG_PIN_BIAO.ini", "form_sales.dbgrid_sales.ini", "login.ini", "notes.ini"}) {
        QFile file(privates.filePath(n));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    f.main->MenuItem_ColWidth_Jiyi->trigger();   // on
    QVERIFY(Settings().Grid_Layout_Remembered);
    QCOMPARE(privates.entryList({"*.ini"}, QDir::Files).filter("bgrid_", Qt::CaseInsensitive).size(), 2);
    f.main->MenuItem_ColWidth_Jiyi->trigger();   // off: the saved layouts go
    QVERIFY(!Settings().Grid_Layout_Remembered);
    // The default is true, so that the off state has to be really written: a missing key would
    // fail.
    QVERIFY(!TIniFile(Program_Path("Privates/auto_run.ini")).ReadBool("Set", "colwidth_jiyi", true));
    const QStringList left = privates.entryList({"*.ini"}, QDir::Files);
    QVERIFY(left.filter("dbgrid_", Qt::CaseInsensitive).isEmpty());
    QVERIFY(left.contains("login.ini"));
    QVERIFY(left.contains("notes.ini"));
    QVERIFY(dialogs.texts().isEmpty());
}

void TestMainMenu::expiryDateOption()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeListWindow*& items = Register_Fake_List_Window("form_items");
    QVERIFY(f.start());
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    // Stands in for the expiry date label of the real list and is found by its object name. It is
    // shown by hand, so switching the option on must leave it visible and switching it off must
    // hide it.
    auto* label = new QLabel(items);
    label->setObjectName("Label_YOU_XIAO_QI");
    label->show();
    QVERIFY(!f.main->MenuItem_YOU_XIAO_QI->isChecked());
    f.main->MenuItem_YOU_XIAO_QI->trigger();
    Wait_For_Openings();
    QVERIFY(TIniFile(Program_Path("Privates/auto_run.ini")).ReadBool("Set", "MenuItem_YOU_XIAO_QI", false));
    QVERIFY(label->isVisible());
    f.main->MenuItem_YOU_XIAO_QI->trigger();
    Wait_For_Openings();
    QVERIFY(!label->isVisible());
    // Start-up takes the mark from the file.
    TIniFile(Program_Path("Privates/auto_run.ini")).WriteBool("Set", "MenuItem_YOU_XIAO_QI", true);
    // The last trigger left the option off, so a mark found after the second start can only come
    // from the line just written to the file.
    f.close();
    QVERIFY(f.start());
    QVERIFY(f.main->MenuItem_YOU_XIAO_QI->isChecked());
}

void TestMainMenu::restoreAdministratorCode_data()
{
    QTest::addColumn<QString>("adminCode");     // code of the employee with the smallest ID
    QTest::addColumn<QString>("otherCode");     // code of employee 2
    QTest::addColumn<QVariant>("right");        // clerk's employee right
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("adminAfter");
    const QString restored = QStringLiteral("admin账户已恢复，建议退出收银系统，重新登陆一次．");
    QTest::newRow("renamed administrator") << "boss" << "clerk" << QVariant() << "boss" << restored << "admin";
    QTest::newRow("capital letters") << "ADMIN" << "clerk" << QVariant() << "ADMIN" << restored << "admin";
    QTest::newRow("already admin") << "admin" << "clerk" << QVariant() << "admin" << QStringLiteral("admin已存在．")
                                   << "admin";
    QTest::newRow("another employee has the code") << "boss" << "Admin" << QVariant() << "boss"
                                                   << QStringLiteral("员工编号admin已被其他员工使用，不能恢复。") << "boss";
    QTest::newRow("no employee right") << "boss" << "clerk" << QVariant(0) << "clerk"
                                       << QStringLiteral("当前用户无此模块权限，请以管理员admin身份登陆操作。") << "boss";
}

// The codes are changed in the database before the program starts, so that the login already
// happens under them. The command must then either rename the administrator everywhere (employee
// row, sales, payments, session, open sales window) or change nothing and say why.
void TestMainMenu::restoreAdministratorCode()
{
    QFETCH(QString, adminCode);
    QFETCH(QString, otherCode);
    QFETCH(QVariant, right);
    QFETCH(QString, login);
    QFETCH(QString, message);
    QFETCH(QString, adminAfter);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeSalesWindow*& sales = Register_Fake_Sales_Window();
    {
        // A connection of the test's own, limited to this block so that it is out of scope before
        // the program starts on the same database.
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        // The administrator is the smallest ID, whatever the order rows come in.
        Sql_Exec(c, "UPDATE YUAN_GONG_BIAO SET ID=5, DAI_MA=? WHERE ID=1", {adminCode});
        // With the administrator moved to ID 5 and this employee at 9, the administrator is still
        // the smallest ID but no longer 1, which catches a command that looks for a fixed number.
        Add_Employee(c, 9, otherCode, "1", "Q_YUAN_GONG_GUAN_LI", right);
        // The salesperson is written in small letters and the cashier as given: with "ADMIN" the
        // row holds "admin" and "ADMIN", and both have to end as "admin". Codes are thus matched
        // without regard to case.
        Sql_Exec(c, "INSERT INTO XIAO_SHOU_BIAO (ID, XIAO_SHOU_YUAN, SHOU_YIN_YUAN) VALUES (1, ?, ?)",
                 {adminCode.toLower(), adminCode});
        Sql_Exec(c, "INSERT INTO ZHI_FU_BIAO (ID, SHOU_YIN_YUAN) VALUES (1, ?)", {adminCode});
    }
    QVERIFY(f.start(login, login == otherCode ? "1" : "907"));
    // Opened before the command, so that its cashier field already shows the old code and has to
    // be brought up to date.
    f.main->Open_Sales_Form();
    Wait_For_Openings();
    QVERIFY(sales);
    f.main->Action("MenuItem27")->trigger();
    Wait_For_Openings();
    QCOMPARE(dialogs.messages(), QStringList{message});
    Connection& c = f.main->ZConnection1;
    QCOMPARE(Sql_Value(c, "select DAI_MA from YUAN_GONG_BIAO where ID=5").toString(), adminAfter);
    QCOMPARE(Sql_Value(c, "select DAI_MA from YUAN_GONG_BIAO where ID=9").toString(), otherCode);
    // The sales stay with the administrator.
    const bool renamed = adminAfter != adminCode;
    // The comparison minds the case: "boss" and "ADMIN" both differ from "admin" and count as
    // renamed, while "admin" does not. In the refused rows the sales must keep the code they were
    // written with.
    const QString salesCode = renamed ? QStringLiteral("admin") : adminCode;
    QCOMPARE(Sql_Value(c, "select SHOU_YIN_YUAN from XIAO_SHOU_BIAO where ID=1").toString(), salesCode);
    QCOMPARE(Sql_Value(c, "select XIAO_SHOU_YUAN from XIAO_SHOU_BIAO where ID=1").toString(),
             renamed ? QStringLiteral("admin") : adminCode.toLower());
    QCOMPARE(Sql_Value(c, "select SHOU_YIN_YUAN from ZHI_FU_BIAO where ID=1").toString(), salesCode);
    // The logged-in administrator follows the new code.
    if (renamed) {
        // In the renamed rows it is the administrator who is logged in, so the session and the
        // open sales window must carry the new code without a new login.
        QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
        QCOMPARE(sales->Edit_Cashier->text(), QStringLiteral("admin"));
    }
}

void TestMainMenu::itemsMenuWarehouseEntries_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("warehouse");
    QTest::addColumn<bool>("visible");
    QTest::newRow("single till") << "" << false << false;
    QTest::newRow("a server named") << "192.168.1.20" << false << true;
    QTest::newRow("a warehouse exists") << "" << true << true;
}

// The warehouse entries show as soon as a server is named in the connection file or a warehouse
// exists; either is enough. Both are set after start(), because the menu works this out when it
// opens.
void TestMainMenu::itemsMenuWarehouseEntries()
{
    QFETCH(QString, ip);
    QFETCH(bool, warehouse);
    QFETCH(bool, visible);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    TIniFile(Program_Path("Privates/connection.ini")).WriteString("Connection", "Ip", ip);
    if (warehouse) f.exec("INSERT INTO CANG_KU_BIAO (ID, MING_CHENG) VALUES (1, '总仓')");
    f.main->MenuItem_ItemsClick();
    // The three entries follow one condition and are checked together, so that none is left behind
    // when it changes.
    QCOMPARE(f.main->MenuItem25->isVisible(), visible);
    QCOMPARE(f.main->MenuItem_Warehouse->isVisible(), visible);
    QCOMPARE(f.main->MenuItem_Stock_Trans->isVisible(), visible);
}

// The menu is brought up to date when it opens, so the handler is called again after each change
// in the open windows. Entries of closed windows stay in the list but are hidden, which is why
// only visible ones are collected.
void TestMainMenu::showWindowMenuListsOpenWindows()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeListWindow*& items = Register_Fake_List_Window("form_items");
    QVERIFY(f.start());
    f.main->MenuItem_Show_WindowClick();
    QStringList shown;
    for (const auto& e : f.main->Show_Window_Entries()) if (e.first->isVisible()) shown << e.first->objectName();
    QCOMPARE(shown, QStringList{"MenuItem_Home_Window"});
    QCOMPARE(f.main->MenuItem_Home_Window->text(), QStringLiteral("导航面板"));   // the window's caption
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    // Brings the home panel back to the front. Otherwise the items window, opened last, might
    // already be the active one, and the entry triggered below would prove nothing.
    f.main->Open_Home_Form();
    Wait_For_Openings();
    f.main->MenuItem_Show_WindowClick();
    shown.clear();
    for (const auto& e : f.main->Show_Window_Entries()) if (e.first->isVisible()) shown << e.first->objectName();
    QCOMPARE(shown, (QStringList{"MenuItem_Home_Window", "MenuItem_Item_Window"}));
    f.main->Action("MenuItem_Item_Window")->trigger();
    Wait_For_Openings();
    QCOMPARE(f.main->MdiArea_Modules->activeSubWindow(), items->Frame());
}

void TestMainMenu::smallCommands()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    // Drops whatever the start has opened, so that the exact comparison after Open_Help sees only
    // the help page.
    f.opened.clear();
    // The date formats: fixed, and said so (no success message for a change
    // that does not happen).
    f.main->Action("MenuItem_Auto_Date")->trigger();
    Wait_For_Openings();
    const QDate today = QDate::currentDate();
    QCOMPARE(dialogs.messages().size(), 1);
    // The size check above leaves the test on failure, so index 0 exists. The lines are then read
    // with value(), which gives an empty string for a missing one and lets the comparison fail
    // cleanly.
    const QStringList formats = dialogs.messages()[0].split(QLatin1Char('\n'));
    QCOMPARE(formats.value(0), QStringLiteral("本系统的日期格式是固定的，不需要设置，也不会改动电脑的系统设置："));
    // Month and day are padded to two digits here but not in the long form: 5 March 2024 gives
    // 2024-03-05 and 2024年3月5日.
    QCOMPARE(formats.value(1), QStringLiteral("日期：%1-%2-%3").arg(today.year()).arg(today.month(), 2, 10, QLatin1Char('0')).arg(today.day(), 2, 10, QLatin1Char('0')));
    QCOMPARE(formats.value(2), QStringLiteral("长日期：%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day()));
    dialogs.clear();
    // Help: the shipped HTML help with the desktop's browser.
    f.main->Open_Help();
    QCOMPARE(f.opened, QStringList{Program_Path("help/index.html")});
    // With the page gone, the second call has nothing to open and must say so; its message is the
    // first of the four compared further down.
    QFile::remove(Program_Path("help/index.html"));
    f.main->Open_Help();
    // Web site.
    f.main->Action("MenuItem_WebSite")->trigger();
    Wait_For_Openings();
    QCOMPARE(f.opened.last(), QStringLiteral("http://www.corvane.example"));
    // Update: the right, then there is no updater program.
    f.main->Run_Update();
    // Takes away the right between two calls. The first gets as far as looking for the updater,
    // the second stops at the right, which shows that the right is read at each call and not kept
    // from the login.
    f.exec("UPDATE YUAN_GONG_BIAO SET Q_RUAN_JIAN_SHENG_JI=0 WHERE ID=1");
    f.main->Run_Update();
    // Disk space of the program folder.
    f.main->Action("MenuItem_Check_Disk_Size")->trigger();
    Wait_For_Openings();
    // One message per command since the clear: the missing help page, the missing updater, the
    // missing right, the disk space. The web site adds none.
    QCOMPARE(dialogs.messages(), (QStringList{"找不到帮助文件。", "找不到升级程序。",
                                              "当前用户无此模块权限，请以管理员admin身份登陆操作。",
                                              "磁盘空间充足，可正常运行软件。"}));
    // The update instructions.
    dialogs.clear();
    f.main->Action("MenuItem_Updates")->trigger();
    Wait_For_Openings();
    const QStringList lines = dialogs.messages().value(0).split("\r\n");
    // Covers the indexes used below, up to 23, as a failure leaves the test before they are read.
    QCOMPARE(lines.size(), 24);
    QCOMPARE(lines[0], QStringLiteral("软件升级方法："));
    QCOMPARE(lines[1], QString(48, '-'));
    // What is true on Linux: a .deb package, the program folder kept.
    QCOMPARE(lines[3], QStringLiteral("1. 到官网www.corvane.example下载最新的安装包(.deb文件)。"));
    QCOMPARE(lines[5], QStringLiteral("2. 先关闭当前软件，再在终端中安装：sudo apt install ./下载的安装包.deb"));
    QCOMPARE(lines[9], QStringLiteral("4. *数据在程序目录 ") + Program_Folder() + QStringLiteral(" 中，升级时保留，不会丢失。"));
    QCOMPARE(lines[19], QStringLiteral("在原电脑上关闭软件，复制程序目录 ") + Program_Folder()
                            + QStringLiteral(" 中的 data.db 和 Privates、settings、receipts 文件夹。"));
    const QString whole = dialogs.messages().value(0);
    QVERIFY(!whole.contains(QStringLiteral("双击")) && !whole.contains(QStringLiteral("Windows")));
    QCOMPARE(lines[23], QString(48, '-'));
    // The previous receipt is printed once through the receipt printer.
    dialogs.clear();
    QDir().mkpath(Program_Path("receipts"));
    QFile last(Program_Path("receipts/last_receipt.txt"));
    QVERIFY(last.open(QIODevice::WriteOnly));
    last.write("单号:1\r\n");
    last.close();
    // The printer port is a plain file in the test's folder: ports.ini maps LPT1 to it, so the
    // bytes meant for the printer can be read back.
    const QString port = f.folder.path() + "/printer.bin";
    QFile(port).open(QIODevice::WriteOnly);
    TIniFile(Program_Path("Privates/ports.ini")).WriteString("Ports", "LPT1", port);
    Change_Settings().Print_By_Driver = false;
    Change_Settings().Print_By_Port = true;
    Change_Settings().Printer_Port = "LPT1";
    f.main->MenuItem_Print_Up_Receipt->trigger();
    Wait_For_Openings();
    QFile printed(port);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    // The receipt was saved as UTF-8 and has to arrive in GBK: 单 as b5 a5, 号 as ba c5. Only the
    // start is compared, so bytes added after the text do not matter.
    QVERIFY(printed.readAll().startsWith("\xb5\xa5\xba\xc5:1"));   // GBK
    QVERIFY(dialogs.messages().isEmpty());
}

void TestMainMenu::exitQuestionTakesItsLetters_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Y") << QChar('y') << true;
    QTest::newRow("N") << QChar('n') << false;
}

// File, Exit asks "确认退出收银系统 ？" with 是(Y) and 否(N): a cashier who reads
// it for a second and presses the letter on the keyboard answers it.
void TestMainMenu::exitQuestionTakesItsLetters()
{
    QFETCH(QChar, letter);
    QFETCH(bool, closes);
    MainWindowFixture f;
    QVERIFY(f.start());
    // Tells whether the translations were found; without them the buttons have no Chinese captions
    // to compare, and only the effect of the letters is tested.
    const bool chinese = Load_Po_Translations();
    QStringList buttons;
    bool answered = false;
    Box_Script boxes({[&](QWidget* box) {
        // The cashier's reading pause is the case's input, not a limit: a
        // question takes no key within its opening guard, and a second is
        // well past it.
        constexpr int Reading_Pause_Ms = 1000;
        static_assert(Reading_Pause_Ms > Key_Burst_Guard::Open_Guard_Ms);
        QTest::qWait(Reading_Pause_Ms);
        if (auto* q = qobject_cast<QMessageBox*>(box))
            for (QAbstractButton* b : q->buttons()) buttons << b->text();
        Send_Stamped_Key(Key_Of(letter), QString(letter), Next_Key_Stamp());
        // A box that is no longer visible counts as answered. Which answer it was shows only in
        // the main window's state at the end.
        answered = QTest::qWaitFor([box] { return !box->isVisible(); }, 5000);
        // Left unanswered by its letter: closed, so that the test goes on.
        if (!answered) box->close();
    }});
    f.main->Action("MenuItem_Exit")->trigger();
    Deliver_Posted();
    QCOMPARE(boxes.left(), 0);
    QCOMPARE(boxes.seen, QStringList{QStringLiteral("确认|确认退出收银系统 ？")});
    // The order of the buttons depends on the platform's style, so they are sorted before
    // comparing; 否 sorts before 是 by character code.
    buttons.sort();
    if (chinese) QCOMPARE(buttons, (QStringList{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));
    QVERIFY(answered);
    // Y must close the main window and N must leave it open.
    QCOMPARE(f.main->isVisible(), !closes);
}

QTEST_MAIN(TestMainMenu)
#include "test_main_menu.moc"
