// ctest: one program per function
// Rights, gates and the module launcher; module windows hosted in Panel1.
#include "fake_modules.h"
#include "main_window_fixture.h"

#include "catalogue/unit_items.h"
#include "devices/unit_restore.h"
#include "devices/unit_setups.h"
#include "core/ini_file.h"
#include "core/sql_watch.h"
#include "purchasing/unit_orders.h"
#include "reports/unit_reports.h"
#include "sales/unit_sales.h"
#include "support/search_wait.h"
#include "shell/unit_employee_records.h"
#include "shell/unit_employees.h"
#include "shell/unit_home.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QtTest>

namespace {
// Compared as a whole string with what the dialogs recorded, so a change of wording in the
// program, even of one character, fails rightGatesTheModule and changeCardOpensWithoutTheRight.
const QString kRefused = QStringLiteral("当前用户无此模块权限，请以管理员admin身份登陆操作。");

// Starts the main window logged in as "clerk" (ID 2) with one right set.
bool startAsClerk(MainWindowFixture& f, const QString& right, const QVariant& value)
{
    // The employee's row is written before the main window starts, because f.start logs in with
    // it. A false return means that either the database did not open or the login failed; callers
    // put the call in QVERIFY so that f.main is not used after that.
    Connection c;
    if (!c.open(f.folder.params())) return false;
    Add_Employee(c, 2, "clerk", "1", right, value);
    c.close();
    return f.start("clerk", "1");
}

// An empty dialog that can be registered under a window's name. The object name is set in the
// constructor because Find_Component looks the dialog up by it while the dialog is open.
class FakeDialog : public QDialog, public Zero_Entries {
public:
    explicit FakeDialog(const QString& name) { setObjectName(name); }
};

// The control of the main window that has the focus, or the main window.
QWidget* keyTarget(QWidget* main)
{
    // QWidget::focusWidget gives the control inside this window that was last given the focus,
    // even if another window is active. A control that is now hidden, such as one on a page turned
    // away from, must not get the keys, so the main window gets them instead, as it does when
    // there is no focus control.
    QWidget* focus = main->focusWidget();
    return focus && focus->isVisible() ? focus : main;
}

// True when the main window's focus is inside the window.
bool focusInside(QWidget* window)
{
    // Asked of the top-level window, because a module window is embedded in the main window and
    // has no focus record of its own as a window. No focus at all counts as outside.
    QWidget* focus = window->window()->focusWidget();
    return focus && window->isAncestorOf(focus) && focus->isVisible();
}
} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row with init before it and cleanup after
// it. Most tests build a fresh MainWindowFixture and a ScriptedDialogs that records the questions
// and messages, so no state passes from row to row through them.
class TestLauncher : public QObject {
    Q_OBJECT
private slots:
    // Any name that a test here passes to Register_Fake_List_Window or Register_Dialog_Form has to
    // be in this list. Otherwise the fake would stay registered for the tests that run later in
    // the same program and open the real windows, such as escClosesAWindowOpenedByItsKey.
    void init()
    {
        // A test may put a fake in place of a window; the real one comes back after it.
        for (const char* n : {"form_items", "form_stock_taking", "form_stock_trans", "form_members",
                              "form_zero", "form_sql_search", "form_sales"})
            m_kept.push_back(Keep_Form_Registration(n));
    }
    // Dropping the kept handles gives the registrations back. QtTest calls cleanup after a failed
    // test as well, so an early return from a QVERIFY does not leave a fake behind.
    void cleanup() { m_kept.clear(); }
    void rightGatesTheModule_data();
    void rightGatesTheModule();
    void gateAskedOffTheWindowsThread();
    void moduleWindowLivesInPanel1();
    void windowsOutsideTheResizeListKeepTheirPlace();
    void commandsWithoutTheirWindowSaySo_data();
    void commandsWithoutTheirWindowSaySo();
    void serverOnlyCommands_data();
    void serverOnlyCommands();
    void administratorGate_data();
    void administratorGate();
    void isAdministrator_data();
    void isAdministrator();
    void adminPasswordPrompt_data();
    void adminPasswordPrompt();
    void reloginRechecksOpenWindows_data();
    void reloginRechecksOpenWindows();
    void changeCardOpensWithoutTheRight();
    void refreshAndEnableModuleWindows();
    void dialogOpenerDoesNothingWhileTheDialogExists();
    void sharedDialogsGetTheirCallerKey_data();
    void sharedDialogsGetTheirCallerKey();
    void realWindowsOpenThroughTheirEntryPoints_data();
    void realWindowsOpenThroughTheirEntryPoints();
    void restoreWindowListsTheBackups();
    void unknownControlNamesFailLoudly();
    void escClosesAWindowOpenedByItsKey_data();
    void escClosesAWindowOpenedByItsKey();
    void escClosesTheWindowInFrontWhereverTheFocusIs_data();
    void escClosesTheWindowInFrontWhereverTheFocusIs();

private:
    // The handles from Keep_Form_Registration, held from init to cleanup. A shared_ptr<void> still
    // runs the deleter it was created with, so clearing the vector is all that is needed.
    std::vector<std::shared_ptr<void>> m_kept;
};

void TestLauncher::rightGatesTheModule_data()
{
    // A QVariant and not an int, so that a row can carry NULL. NULL and 0 are different cases
    // here: a right that was never set grants, and 0 refuses.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("opens");
    QTest::newRow("NULL grants") << QVariant() << true;
    QTest::newRow("1 grants") << QVariant(1) << true;
    QTest::newRow("0 refuses") << QVariant(0) << false;
}

// The name items is a reference to the pointer that the fake's registration keeps, so it follows
// the window: set once the window is created, null again once it is gone. That is why it can be
// read after the command without asking for it anew.
void TestLauncher::rightGatesTheModule()
{
    QFETCH(QVariant, value);
    QFETCH(bool, opens);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeListWindow*& items = Register_Fake_List_Window("form_items");
    QVERIFY(startAsClerk(f, "Q_SHANG_PIN_GUAN_LI", value));
    f.main->Open_Items_List();
    // The command returns before the gate's answer is in. Whether the window stays, and whether
    // the refusal has been shown, is settled after this wait.
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    QCOMPARE(items != nullptr, opens);
    QCOMPARE(dialogs.messages(), opens ? QStringList() : QStringList{kRefused});
    // Asked after the messages were compared, so the count on the next line shows whether this
    // call added one. With the right at 0 there is one message from the opening, and there must
    // still be one afterwards.
    QCOMPARE(f.main->Has_Module_Right("Q_SHANG_PIN_GUAN_LI"), opens);
    QCOMPARE(dialogs.messages().size(), opens ? 0 : 1);   // the silent test shows nothing
}

// The gate's question goes off the window's thread with the window's
// opening: the main window's thread sends no statement for it, and the
// window, shown at once, is filled once the answer is in. A second command
// for the same window asks the gate again and brings it forward: one
// window, on the page last asked for.
void TestLauncher::gateAskedOffTheWindowsThread()
{
    // The order of the steps carries the test: the window is checked straight after the first
    // command, before any wait, and the second command is given while the first opening may still
    // be under way.
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeListWindow*& items = Register_Fake_List_Window("form_items");
    QVERIFY(startAsClerk(f, "Q_SHANG_PIN_GUAN_LI", 1));
    QStringList onThread;
    {
        // The watch lives for this block, which covers both commands and the wait for their
        // openings. Statements sent after the block, or by the login before it, do not count. The
        // text is simplified so that a failure prints each statement on one line.
        Sql_Statement_Watch watch([&onThread](const QString& sql, int) { onThread << sql.simplified(); });
        f.main->Open_Items_Add();
        QVERIFY(items);
        QCOMPARE(items->currentPage(), QStringLiteral("TabSheet_Add"));
        f.main->Open_Items_List();
        // Waited for inside the watch's block, so a statement sent from this thread when the
        // answer comes in would be recorded too.
        QVERIFY(Wait_For_Openings());
    }
    QCOMPARE(onThread, QStringList());
    QVERIFY(items);
    QCOMPARE(Open_Module_Forms().size(), 2);   // the home panel and the item window
    QCOMPARE(items->currentPage(), QStringLiteral("TabSheet_List"));
    QCOMPARE(dialogs.texts(), QStringList());
}

// Follows one window through its life: first opening, resize of the main window, second opening,
// minimising, closing and opening anew. The steps build on each other, since later checks compare
// with the sizes and the text set earlier.
void TestLauncher::moduleWindowLivesInPanel1()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeListWindow*& items = Register_Fake_List_Window("form_items");
    QVERIFY(f.start());
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    QVERIFY(items);
    FakeListWindow* first = items;
    QVERIFY(f.main->Panel1->isAncestorOf(items));
    // The top-level window of the fake is the main window itself, so it is embedded and not a
    // window of its own on the desktop.
    QCOMPARE(items->window(), static_cast<QWidget*>(f.main));
    const QRect place = f.main->Module_Place();
    // The place for module windows is Panel1 without the strip that Panel_Bottom takes at its
    // foot. The frame's rectangle below has the same height and starts at 0, 0. On a first opening
    // its width is 5 less than the panel's; after a resize of the main window it is the full
    // width.
    QCOMPARE(place.height(), f.main->Panel1->height() - f.main->Panel_Bottom->height());
    QCOMPARE(items->Frame()->geometry(), QRect(0, 0, f.main->Panel1->width() - 5, place.height()));
    QCOMPARE(items->currentPage(), QStringLiteral("TabSheet_List"));
    // The page that was not asked for is still in the tab control, but its tab is hidden.
    QVERIFY(!items->PageControl1->isTabVisible(items->PageControl1->indexOf(items->findChild<QWidget*>("TabSheet_Add"))));
    QVERIFY(items->RadioButton_Tian_Jia->isChecked());
    // The window follows the main window's size, at the full width of Panel1.
    f.main->resize(1200, 760);
    // Lets the events that the resize posted be handled before the geometry is read.
    QCoreApplication::processEvents();
    QCOMPARE(items->Frame()->geometry(),
             QRect(0, 0, f.main->Panel1->width(), f.main->Panel1->height() - f.main->Panel_Bottom->height()));
    // A second open brings the same window forward on the asked page; what
    // was typed stays and the window is not placed again.
    items->Edit_Tiao_Ma->setText("690123");
    // A size that neither placement rule gives. If the second opening placed the window again, the
    // frame would no longer be 400 by 300 further down. The home panel is opened in between so
    // that bringing the item window forward is a real change of the active window.
    items->Frame()->resize(400, 300);
    f.main->Open_Home_Form();
    Wait_For_Openings();
    QCOMPARE(f.main->MdiArea_Modules->activeSubWindow(), form_home->Frame());
    f.main->Open_Items_Add();
    Wait_For_Openings();
    QCOMPARE(items, first);
    QCOMPARE(f.main->MdiArea_Modules->activeSubWindow(), items->Frame());
    QCOMPARE(items->currentPage(), QStringLiteral("TabSheet_Add"));
    QCOMPARE(items->Edit_Tiao_Ma->text(), QStringLiteral("690123"));
    QCOMPARE(items->Frame()->size(), QSize(400, 300));
    QCOMPARE(Open_Module_Forms().size(), 2);   // the home panel and the items window
    // A minimised window comes back.
    items->Frame()->showMinimized();
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    QVERIFY(!items->Frame()->isMinimized());
    // Closing the window frees it; the next open creates a new one.
    items->close();
    // The window's deletion has to be carried out before the next checks, which expect both the
    // fake's pointer and the lookup by name to find nothing.
    Flush_Deleted_Windows();
    QVERIFY(!items);
    QVERIFY(!Find_Component("form_items"));
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    QVERIFY(items);
    // The width of a first placing again. The window that was closed was 400 wide, so this also
    // shows that the new one did not take over its size.
    QCOMPARE(items->Frame()->width(), f.main->Panel1->width() - 5);
    QVERIFY(dialogs.texts().isEmpty());
}

void TestLauncher::windowsOutsideTheResizeListKeepTheirPlace()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeListWindow*& taking = Register_Fake_List_Window("form_stock_taking");
    QVERIFY(f.start());
    f.main->Open_Stock_Taking_Form();
    Wait_For_Openings();
    QVERIFY(taking);
    // Read before the resize, as the value the frame must still have after it.
    const QRect before = taking->Frame()->geometry();
    f.main->resize(1200, 760);
    QCoreApplication::processEvents();
    QCOMPARE(taking->Frame()->geometry(), before);
    // The home panel does follow the new width. Without this check the test would also pass if the
    // resize had not reached the module windows at all.
    QCOMPARE(form_home->Frame()->width(), f.main->Panel1->width());
}

void TestLauncher::commandsWithoutTheirWindowSaySo_data()
{
    // Opener and the component name of its window.
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("window");
    // The position in this list is the command number, so the order must match the list of
    // commands in commandsWithoutTheirWindowSaySo. For example, form_reports is at index 3 and the
    // call at index 3 is Open_Reports_Form. A name added in one list has to be added at the same
    // place in the other.
    const QStringList names{"form_sales", "form_items", "form_members", "form_reports", "form_setups", "form_zero",
                            "form_properties", "form_filter", "form_sms", "form_birthday_remind",
                            "form_print_receipt", "form_backup"};
    for (int i = 0; i < names.size(); ++i) QTest::newRow(qPrintable(names[i])) << i << names[i];
}

void TestLauncher::commandsWithoutTheirWindowSaySo()
{
    QFETCH(int, command);
    QFETCH(QString, window);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    auto hidden = Hide_Form_Registration(window);   // as if no unit provided the window
    QVERIFY(f.start());
    const QList<std::function<void(Tform_main*)>> commands{
        [](Tform_main* m) { m->Open_Sales_Form(); },
        [](Tform_main* m) { m->Open_Items_List(); },
        [](Tform_main* m) { m->Open_Members_Top_Up("1001"); },
        [](Tform_main* m) { m->Open_Reports_Form(3); },
        [](Tform_main* m) { m->Open_Setups_Form(0); },
        [](Tform_main* m) { m->Open_Zero_Form(); },
        [](Tform_main* m) { m->Open_Properties_Form("LEI_BIE"); },
        [](Tform_main* m) { m->Open_Filter_Form("leibie"); },
        [](Tform_main* m) { m->Open_Sms_Form("", ""); },
        [](Tform_main* m) { m->Open_Birthday_Remind_Form("03-05"); },
        [](Tform_main* m) { m->Open_Print_Receipt_Form("12"); },
        [](Tform_main* m) { m->Open_Backup_Form(); },
    };
    // One command per row, on a fresh main window. The message must come exactly once, and the
    // count of module forms shows that no empty window was left behind by the failed opening.
    commands[command](f.main);
    Wait_For_Openings();
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("此功能尚未提供。")});
    QCOMPARE(Open_Module_Forms().size(), 1);   // only the home panel
}

void TestLauncher::serverOnlyCommands_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("message");
    const QString server = QStringLiteral("请在服务器端执行此功能。");
    // With the three windows hidden, this message is the sign that a command got past the check of
    // the address. A command that is refused shows the server message instead, so the two texts
    // tell the two outcomes apart without opening a real window.
    const QString missing = QStringLiteral("此功能尚未提供。");
    // Three commands on two addresses give six rows, "till 0" and "server 0" up to "till 2" and
    // "server 2". The number c is the index into the commands in serverOnlyCommands: backup,
    // restore, automatic backup settings.
    for (int c = 0; c < 3; ++c) {
        QTest::newRow(qPrintable(QString("till %1").arg(c))) << "192.168.1.20" << c << server;
        QTest::newRow(qPrintable(QString("server %1").arg(c))) << "localhost" << c << missing;
    }
}

void TestLauncher::serverOnlyCommands()
{
    QFETCH(QString, ip);
    QFETCH(int, command);
    QFETCH(QString, message);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    // Each handle keeps its window hidden for as long as it lives, so they are held in variables
    // to the end of the test.
    auto b = Hide_Form_Registration("form_backup");
    auto r = Hide_Form_Registration("form_restore");
    auto a = Hide_Form_Registration("form_auto_backup_set");
    QVERIFY(f.start());
    // Written after the start, so the test also relies on the commands reading the address from
    // the file when they are called and not keeping one from the login.
    TIniFile(Program_Path("Privates/connection.ini")).WriteString("Connection", "Ip", ip);
    const QList<std::function<void(Tform_main*)>> commands{
        [](Tform_main* m) { m->Open_Backup_Form(); },
        [](Tform_main* m) { m->Open_Restore_Form(); },
        [](Tform_main* m) { m->Open_Auto_Backup_Set_Form(); },
    };
    commands[command](f.main);
    Wait_For_Openings();
    QCOMPARE(dialogs.messages(), QStringList{message});
}

void TestLauncher::administratorGate_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("message");
    // The window is hidden in the test, so for the administrator the "not provided" message stands
    // for a gate that was passed. The other employee must be stopped before the window is looked
    // for.
    QTest::newRow("administrator") << "admin" << QStringLiteral("此功能尚未提供。");
    QTest::newRow("other employee") << "clerk" << QStringLiteral("当前用户无执行此操作的权限，请以管理员身份登陆操作。");
}

void TestLauncher::administratorGate()
{
    QFETCH(QString, login);
    QFETCH(QString, message);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    {
        // The block ends the connection's life before the main window starts with the same
        // database.
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Add_Employee(c, 2, "clerk", "1");
    }
    auto hidden = Hide_Form_Registration("form_initialize");
    QVERIFY(f.start(login, login == "admin" ? "907" : "1"));
    // Compared straight after the call, with no wait for openings: this command must have shown
    // its message by the time it returns.
    f.main->Open_Initialize_Form();
    QCOMPARE(dialogs.messages(), QStringList{message});
}

void TestLauncher::isAdministrator_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("emptyTable");
    QTest::addColumn<bool>("administrator");
    // The expected answers follow the employee with the smallest ID, which is admin with ID 1
    // here, while clerk has ID 2. Letter case does not matter. An empty code counts as
    // administrator, and so does any code once the table has no rows: clerk gives false with two
    // employees and true with none. A code that is not in a filled table gives false.
    QTest::newRow("nobody logged in") << "" << false << true;
    QTest::newRow("smallest id") << "admin" << false << true;
    QTest::newRow("smallest id, other letter case") << "ADMIN" << false << true;
    QTest::newRow("other employee") << "clerk" << false << false;
    QTest::newRow("code without a row") << "ghost" << false << false;
    QTest::newRow("empty table") << "clerk" << true << true;
}

void TestLauncher::isAdministrator()
{
    QFETCH(QString, code);
    QFETCH(bool, emptyTable);
    QFETCH(bool, administrator);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Add_Employee(c, 2, "clerk", "1");
    }
    QVERIFY(f.start());
    // Done after the start, because the login needs the rows.
    if (emptyTable) f.exec("DELETE FROM YUAN_GONG_BIAO");
    // The code is put straight into the session instead of logging in with it. That allows rows
    // such as "ghost", which has no employee and could not log in.
    Change_Session().Employee_Code = code;
    QCOMPARE(f.main->Is_Administrator(), administrator);
}

void TestLauncher::adminPasswordPrompt_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("renameAdmin");
    QTest::addColumn<QStringList>("inputs");   // "<cancel>" cancels
    QTest::addColumn<int>("prompts");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("opens");
    const QString wrong = QStringLiteral("admin密码错误。");
    // The spelling typed at the login decides whether the prompt appears. Exactly "admin" opens
    // the window at once, while "Admin" is the same employee but is still asked. The answer in
    // that row has a blank on either side and must be accepted.
    QTest::newRow("admin: no prompt") << "admin" << false << QStringList() << 0 << QStringList() << true;
    QTest::newRow("Admin typed: prompted, case and blanks ignored") << "Admin" << false << QStringList{" 907 "} << 1
                                                                     << QStringList() << true;
    QTest::newRow("clerk: wrong password") << "clerk" << false << QStringList{"908"} << 1 << QStringList{wrong} << false;
    QTest::newRow("clerk: cancelled") << "clerk" << false << QStringList{"<cancel>"} << 1 << QStringList() << false;
    // Clerk logs in, but no employee has the code admin any more, so there is no password to
    // compare with. The command then ends without a prompt, a message or a window.
    QTest::newRow("no admin row: nothing") << "clerk" << true << QStringList() << 0 << QStringList() << false;
}

void TestLauncher::adminPasswordPrompt()
{
    QFETCH(QString, login);
    QFETCH(bool, renameAdmin);
    QFETCH(QStringList, inputs);
    QFETCH(int, prompts);
    QFETCH(QStringList, messages);
    QFETCH(bool, opens);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeListWindow*& trans = Register_Fake_List_Window("form_stock_trans");
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Add_Employee(c, 2, "clerk", "1");
        if (renameAdmin) Sql_Exec(c, "UPDATE YUAN_GONG_BIAO SET DAI_MA='boss' WHERE ID=1");
    }
    // Compared without regard to case, so that the row "Admin" logs in with the administrator's
    // password and not with the clerk's.
    QVERIFY(f.start(login, login.compare("admin", Qt::CaseInsensitive) == 0 ? "907" : "1"));
    // The answers are queued before the command is given, since the prompt comes up while the
    // command runs and takes its answer from this queue.
    for (const QString& i : inputs) {
        if (i == "<cancel>") dialogs.cancelInput();
        else dialogs.answerInput(i);
    }
    f.main->Open_Stock_Trans_Form();
    Wait_For_Openings();
    // Prompts are counted from the recorded entries because messages() is compared separately
    // below. A prompt that was cancelled still counts, as the row "clerk: cancelled" expects one
    // prompt and no message.
    int seen = 0;
    for (const auto& e : dialogs.entries())
        if (e.kind == "input") {
            ++seen;
            QCOMPARE(e.caption, QStringLiteral("输入密码"));
            QCOMPARE(e.text, QStringLiteral("请输入admin密码："));
        }
    QCOMPARE(seen, prompts);
    QCOMPARE(dialogs.messages(), messages);
    QCOMPARE(trans != nullptr, opens);
}

void TestLauncher::reloginRechecksOpenWindows_data()
{
    QTest::addColumn<QVariant>("clerkRight");
    QTest::addColumn<bool>("stays");
    // As in rightGatesTheModule, 0 refuses and NULL grants, here for the employee who takes over.
    QTest::newRow("new employee lacks the right") << QVariant(0) << false;
    QTest::newRow("new employee has it") << QVariant() << true;
}

// Two windows are open when the employee changes, each behind a different gate: the item window by
// a right in the employee's row, the stock transfer window by the administrator's password. The
// first depends on the new employee's right; the second has to close in both rows.
void TestLauncher::reloginRechecksOpenWindows()
{
    QFETCH(QVariant, clerkRight);
    QFETCH(bool, stays);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeListWindow*& items = Register_Fake_List_Window("form_items");
    FakeListWindow*& trans = Register_Fake_List_Window("form_stock_trans");
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Add_Employee(c, 2, "clerk", "1", "Q_SHANG_PIN_GUAN_LI", clerkRight);
    }
    QVERIFY(f.start());
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    f.main->Open_Stock_Trans_Form();   // admin: no prompt
    Wait_For_Openings();
    QVERIFY(items && trans);
    // Set up before the call, because Relogin runs the login window and returns when that is
    // finished; the session is read straight afterwards.
    Drive_Next_Login("clerk", "1");
    f.main->Relogin();
    Flush_Deleted_Windows();
    QCOMPARE(Session().Employee_Code, QStringLiteral("clerk"));
    QCOMPARE(items != nullptr, stays);
    QVERIFY(!trans);          // opened with the administrator's password
    QVERIFY(form_home);       // no gate
    QVERIFY(dialogs.texts().isEmpty());
    // A cancelled relogin keeps the employee and the windows.
    f.main->Open_Home_Form();
    Wait_For_Openings();
    // Relogin does not return while the login window is open, so the click on Cancel is left to a
    // timer, which fires inside the login window's own event loop.
    QTimer::singleShot(0, [] { if (form_login) Window_Click(form_login->BitBtn_Cancel); });
    f.main->Relogin();
    QCOMPARE(Session().Employee_Code, QStringLiteral("clerk"));
    QVERIFY(f.main->isVisible());
}

void TestLauncher::changeCardOpensWithoutTheRight()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeListWindow*& members = Register_Fake_List_Window("form_members");
    // The right is 0, yet the window is expected to open. The refusal is still shown, and the
    // window's top panel is disabled, so the employee gets the card change but not the rest of the
    // window's commands.
    QVERIFY(startAsClerk(f, "Q_HUI_YUAN_GUAN_LI", 0));
    f.main->Open_Members_Change_Card();
    Wait_For_Openings();
    QVERIFY(members);
    QCOMPARE(dialogs.messages(), QStringList{kRefused});
    QVERIFY(!members->Panel_Top->isEnabled());
    // With the window open there is no test at all.
    dialogs.clear();
    // The window exists now, and this call must bring no second refusal. The list of messages was
    // cleared first, so it has to stay empty.
    f.main->Open_Members_Change_Card();
    Wait_For_Openings();
    QVERIFY(dialogs.messages().isEmpty());
}

void TestLauncher::refreshAndEnableModuleWindows()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeListWindow*& items = Register_Fake_List_Window("form_items");
    QVERIFY(f.start());
    f.main->Open_Items_List();
    Wait_For_Openings();
    QVERIFY(Wait_For_Searches());
    f.main->Refresh_Module_Forms();
    QCOMPARE(items->reopened, 1);
    // Disabled by hand before the windows are disabled and enabled again. The last check expects
    // it enabled, so Enable_Module_Forms(true) switches the listed actions on whatever their state
    // was before and does not restore an earlier one.
    f.main->Action("MenuItem_Lock_System")->setEnabled(false);
    f.main->Enable_Module_Forms(false);
    QVERIFY(!items->isEnabled());
    QVERIFY(!form_home->isEnabled());
    // The menu's own action is tested, which is its title in the menu bar: the whole menu is out
    // of reach, not just its entries.
    QVERIFY(!f.main->MenuItem_Sales->menuAction()->isEnabled());
    QVERIFY(!f.main->Action("MenuItem_Relogin")->isEnabled());
    QVERIFY(f.main->Action("MenuItem_Exit")->isEnabled());   // not in the list
    f.main->Enable_Module_Forms(true);
    QVERIFY(items->isEnabled());
    QVERIFY(form_home->isEnabled());
    QVERIFY(f.main->MenuItem_File->menuAction()->isEnabled());
    QVERIFY(f.main->Action("MenuItem_Lock_System")->isEnabled());
}

void TestLauncher::dialogOpenerDoesNothingWhileTheDialogExists()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    int created = 0;
    // The counter tells a second dialog from a reused one, which the lookup by name could not.
    Register_Dialog_Form("form_zero", [&created]() -> QDialog* { ++created; return new FakeDialog("form_zero"); });
    QVERIFY(f.start());
    bool existedInside = false;
    // Open_Zero_Form runs the dialog and returns once it is closed, so the checks made while it is
    // open are in a timer that fires within the dialog's event loop. The inner call has to return
    // at once, and accept then lets the outer call end.
    QTimer::singleShot(0, [&] {
        // Asked with other capital letters than the name it was registered under, so the lookup
        // must ignore letter case.
        existedInside = Find_Component("Form_Zero") != nullptr;
        f.main->Open_Zero_Form();   // nothing: the dialog is open
        if (auto* d = qobject_cast<QDialog*>(Find_Component("form_zero"))) d->accept();
    });
    f.main->Open_Zero_Form();
    QVERIFY(existedInside);
    QCOMPARE(created, 1);
    QVERIFY(!Find_Component("form_zero"));
    // The second dialog needs a timer of its own to close it, or the call below would not come
    // back.
    QTimer::singleShot(0, [] { if (auto* d = qobject_cast<QDialog*>(Find_Component("form_zero"))) d->reject(); });
    f.main->Open_Zero_Form();   // a new one once the first is gone
    QCOMPARE(created, 2);
    QVERIFY(dialogs.texts().isEmpty());
}

void TestLauncher::sharedDialogsGetTheirCallerKey_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::newRow("filter dialog") << "form_filter" << "Edit1" << "leibie";
    QTest::newRow("pick-list editor") << "form_properties" << "Edit_Mode" << "DAN_WEI";
}

void TestLauncher::sharedDialogsGetTheirCallerKey()
{
    QFETCH(QString, dialog);
    QFETCH(QString, box);
    QFETCH(QString, key);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    QString seen;
    bool modal = false;
    // The values are copied out while the dialog is open, because it is gone when the opener
    // returns. The comparisons are made afterwards in the test itself, since a failing QCOMPARE
    // inside the lambda would return from the lambda alone.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(Find_Component(dialog));
        if (!d) return;
        modal = d->isModal() || QApplication::activeModalWidget() == d;
        if (auto* e = d->findChild<QLineEdit*>(box)) seen = e->text();
        d->reject();
    });
    // The two openers take the key in the same way, but each puts it in a different box of its
    // dialog, named in the row.
    if (dialog == "form_filter") f.main->Open_Filter_Form(key);
    else f.main->Open_Properties_Form(key);
    QCOMPARE(seen, key);
    QVERIFY(modal);
    Flush_Deleted_Windows();
    QVERIFY(!Find_Component(dialog));
}

void TestLauncher::realWindowsOpenThroughTheirEntryPoints_data()
{
    // Opener, its window, the page it shows (empty: none asked) and the
    // control that has the focus afterwards (empty: any control of the window).
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("focus");
    // The first column is the index into the commands in realWindowsOpenThroughTheirEntryPoints.
    // The settings window is opened with a page number: 0 must show the company page and 4 the tax
    // page.
    QTest::newRow("employee list") << 0 << "form_employees" << "TabSheet_List" << "DBGrid_YUAN_GONG_BIAO";
    QTest::newRow("add employee") << 1 << "form_employees" << "TabSheet_Add" << "Edit_DAI_MA";
    QTest::newRow("home panel") << 2 << "form_home" << "TabSheet_Nav" << "";
    QTest::newRow("quick start") << 3 << "form_home" << "TabSheet_Help" << "";
    QTest::newRow("settings, company") << 4 << "form_setups" << "TabSheet_Company" << "";
    QTest::newRow("settings, tax") << 5 << "form_setups" << "TabSheet_Tax" << "";
    QTest::newRow("employee records") << 6 << "form_employee_records" << "" << "";
    QTest::newRow("sales") << 7 << "form_sales" << "" << "";
}

void TestLauncher::realWindowsOpenThroughTheirEntryPoints()
{
    QFETCH(int, command);
    QFETCH(QString, window);
    QFETCH(QString, page);
    QFETCH(QString, focus);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    QApplication::setActiveWindow(f.main);
    const QList<std::function<void(Tform_main*)>> commands{
        [](Tform_main* m) { m->Open_Employees_List(); },
        [](Tform_main* m) { m->Open_Employees_Add(); },
        [](Tform_main* m) { m->Open_Home_Form(); },
        [](Tform_main* m) { m->Open_Home_Help(); },
        [](Tform_main* m) { m->Open_Setups_Form(0); },
        [](Tform_main* m) { m->Open_Setups_Form(4); },
        [](Tform_main* m) { m->Open_Employee_Records_Form("6901", "zhang"); },
        [](Tform_main* m) { m->Open_Sales_Form(); },
    };
    // A new window, then the same one again: an entry point that named a
    // control the window lacks would throw here.
    for (int round = 0; round < 2; ++round) {
        commands[command](f.main);
        Wait_For_Openings();
        // Looked up again in each round, so the second round checks the window found after the
        // second command. If there is none, the recorded dialogs are printed, as a refusal or a
        // missing window would be told there.
        TModuleForm* w = Find_Module_Form(window);
        QVERIFY2(w, qPrintable(dialogs.texts().join("|")));
        QCOMPARE(f.main->MdiArea_Modules->activeSubWindow(), w->Frame());
        if (!page.isEmpty()) {
            // Looked for when the row names a page, since a window without pages has no such
            // control and the pointer would be null.
            auto* pc = w->findChild<QTabWidget*>("PageControl1");
            QCOMPARE(pc->currentWidget()->objectName(), page);
        }
        QVERIFY2(focusInside(w), qPrintable(f.main->focusWidget() ? f.main->focusWidget()->objectName() : "none"));
        if (!focus.isEmpty()) QCOMPARE(f.main->focusWidget()->objectName(), focus);
    }
    // The barcode and the employee given to the entry point must have arrived in the two boxes,
    // also after the second call on the open window.
    if (command == 6) {
        QCOMPARE(form_employee_records->ComboBox_Barcode->currentText(), QStringLiteral("6901"));
        QCOMPARE(form_employee_records->ComboBox_Employee->currentText(), QStringLiteral("zhang"));
    }
    QVERIFY(dialogs.messages().isEmpty());
}

void TestLauncher::restoreWindowListsTheBackups()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    QDir().mkpath(Program_Path("backups"));
    // Both files are empty, so the list has to go by their names. "monday.bak" is shown as
    // "monday" without its ending, and "notes.txt" is left out.
    for (const char* name : {"backups/monday.bak", "backups/notes.txt"}) {
        QFile file(Program_Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList listed;
    // The listing processes events: wait for the dialog's own loop.
    QTimer poll;
    // The timer keeps asking until the restore window exists and is the active modal one. A single
    // shot could fire during the listing, when the list is not complete, and would then close the
    // window too early.
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!form_restore || QApplication::activeModalWidget() != form_restore) return;
        poll.stop();
        for (int i = 0; i < form_restore->ListBox1->count(); ++i) listed << form_restore->ListBox1->item(i)->text();
        form_restore->reject();
    });
    poll.start();
    // Returns when the timer's reject has closed the window, so the collected names are complete
    // here.
    f.main->Open_Restore_Form();
    QCOMPARE(listed, QStringList{"monday"});
    QVERIFY(!form_restore);
}

void TestLauncher::unknownControlNamesFailLoudly()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.main->Open_Employees_List();
    Wait_For_Openings();
    QVERIFY(form_employees);
    Tform_employees* w = form_employees;
    // The names are ones this window does not have, and one of them, "Panel_Topp", is a single
    // letter too long. A misspelt name has to end in an exception at the call and not in a setting
    // that silently does nothing.
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Control("Edit_KA_HAO"));
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Set_Control_Text("Edit_KA_HAO", "1"));
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Control_Text("Edit_KA_HAO"));
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Set_Enabled("Panel_Topp", false));
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Set_Visible("Label_YOU_XIAO_QI", true));
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Focus_Control("Edit_Tiao_Ma"));
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Show_Page("TabSheet_HUI_YUAN_LIE_BIAO"));
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Select_Page("TabSheet_Help"));
    // A name of the wrong kind of control fails too.
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Set_Checked("Edit_DAI_MA", true));
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Set_Combo_Index("Edit_DAI_MA", 0));
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Click_Control("Edit_DAI_MA"));
    QVERIFY_THROWS_EXCEPTION(Window_Contract_Error, w->Show_Page("Edit_DAI_MA"));
    // Names the window has still work.
    w->Set_Control_Text("Edit_XING_MING", "张三");
    QCOMPARE(w->Edit_XING_MING->text(), QStringLiteral("张三"));
    QVERIFY(w->Show_Page("TabSheet_List"));
}

void TestLauncher::escClosesAWindowOpenedByItsKey_data()
{
    // The home panel's key, the window it opens and how many Esc close it
    // (the editor page first goes back to the list).
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("escapes");
    // The last column depends on the page the key leads to. U and E open the same window, but U
    // shows the list and closes with one Esc, while E shows the editor, where the first Esc
    // returns to the list and the second closes the window.
    QTest::newRow("U: employee list") << int(Qt::Key_U) << "form_employees" << 1;
    QTest::newRow("E: add employee") << int(Qt::Key_E) << "form_employees" << 2;
    QTest::newRow("T: settings") << int(Qt::Key_T) << "form_setups" << 1;
    QTest::newRow("S: sales") << int(Qt::Key_S) << "form_sales" << 1;
    QTest::newRow("A: add item") << int(Qt::Key_A) << "form_items" << 2;
    QTest::newRow("I: item list") << int(Qt::Key_I) << "form_items" << 1;
    QTest::newRow("D: end of day") << int(Qt::Key_D) << "form_end_of_day" << 1;
    QTest::newRow("C: add member") << int(Qt::Key_C) << "form_members" << 2;
    QTest::newRow("M: member list") << int(Qt::Key_M) << "form_members" << 1;
    QTest::newRow("O: purchase order") << int(Qt::Key_O) << "form_orders" << 2;
    QTest::newRow("L: order list") << int(Qt::Key_L) << "form_orders" << 1;
    QTest::newRow("J: add supplier") << int(Qt::Key_J) << "form_suppliers" << 2;
    QTest::newRow("K: supplier list") << int(Qt::Key_K) << "form_suppliers" << 1;
    QTest::newRow("V: statistics") << int(Qt::Key_V) << "form_reports" << 1;
}

void TestLauncher::escClosesAWindowOpenedByItsKey()
{
    QFETCH(int, key);
    QFETCH(QString, window);
    QFETCH(int, escapes);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    QApplication::setActiveWindow(f.main);
    // The keys and the focus checks below need the main window to be active, and activation may
    // come some time after it was asked for.
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    // The shortcut letters belong to the home panel, so it is brought to the front before the key
    // is sent to whatever control has the focus.
    f.main->Open_Home_Form();
    Wait_For_Openings();
    Window_Key_Into(keyTarget(f.main), Qt::Key(key));
    Wait_For_Openings();
    // A QPointer turns null when the window is deleted, which is what the test asks at the end. A
    // plain pointer would be left pointing at freed memory.
    QPointer<TModuleForm> w = Find_Module_Form(window);
    QVERIFY(w);
    // The statistics window searches its shown tab off the window's thread,
    // and an Esc while that runs stops the search; Esc closes the window
    // once the search has ended.
    if (auto* reports = qobject_cast<Tform_reports*>(w.data())) {
        // Waits for all the pages, not just the one in view. The 60000 ms are an upper limit: the
        // macro goes on as soon as the page is idle.
        for (int page = 0; page < Tform_reports::Page_Count; ++page)
            QTRY_VERIFY_WITH_TIMEOUT(!reports->Searching(page), 60000);
    }
    // So does the order list its first search, and the item window its
    // opening's check whether items lack their search code.
    QVERIFY(Wait_For_Searches(w, 60000));
    if (auto* items = qobject_cast<TForm_Items*>(w.data())) QTRY_VERIFY_WITH_TIMEOUT(!items->Search_Codes_Checking(), 60000);
    // With this variable set to a folder, a picture of the main window is saved there for each
    // row, before the first Esc. The row's name is part of the file name, so the pictures do not
    // replace each other.
    if (!qEnvironmentVariableIsEmpty("CORVANE_LOOK"))
        f.main->grab().save(qEnvironmentVariable("CORVANE_LOOK") + "/key-" + QTest::currentDataTag()[0] + ".png");
    for (int i = 0; i < escapes; ++i) {
        // The keys go to the window in front, wherever its pages left the focus.
        QVERIFY2(focusInside(w), qPrintable(QString("Esc %1: focus on %2").arg(i).arg(
                                     f.main->focusWidget() ? f.main->focusWidget()->metaObject()->className()
                                                           : "nothing")));
        // The target is worked out anew for each Esc, since the first one may turn the page and
        // move the focus to another control.
        Window_Key_Into(keyTarget(f.main), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    // The window must be really deleted, not just closed, before the pointer and the lookup are
    // checked.
    Flush_Deleted_Windows();
    QVERIFY(!w);
    QVERIFY(!Find_Module_Form(window));
    QVERIFY(f.main->isVisible());
    QCOMPARE(dialogs.texts(), QStringList());   // neither the exit question nor a refusal
}


void TestLauncher::escClosesTheWindowInFrontWhereverTheFocusIs_data()
{
    // Where the focus is when Esc is pressed on the order list: in its grid
    // (a click), on the main window's menu bar (a menu opened and closed),
    // or nowhere (a message closed and gave it back to no control).
    QTest::addColumn<QString>("focus");
    QTest::newRow("grid clicked") << "grid";
    QTest::newRow("menu bar") << "menu";
    QTest::newRow("no focus") << "none";
}

void TestLauncher::escClosesTheWindowInFrontWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    QApplication::setActiveWindow(f.main);
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    f.main->Open_Home_Form();
    Wait_For_Openings();
    Window_Key_Into(keyTarget(f.main), Qt::Key_L);
    Wait_For_Openings();
    QPointer<TModuleForm> w = Find_Module_Form("form_orders");
    QVERIFY(w);
    QVERIFY(form_orders);
    // The order list's first search runs off the window's thread; Esc
    // while it runs would stop it.
    QVERIFY(Wait_For_Searches(w, 60000));
    if (focus == "grid") {
        // The viewport is the widget that receives mouse events in a scrolling grid, so the click
        // is sent there and not to the grid.
        QWidget* grid = form_orders->DBGrid_JIN_HUO_BIAO_GROUP->viewport();
        Window_Mouse_Click(grid, Qt::LeftButton, {}, QPoint(40, 40));
        QVERIFY(focusInside(w));
    } else if (focus == "menu") {
        // The menu bar is a visible control of the main window, so keyTarget will send it the Esc,
        // and the key has to find its way from there to the window in front.
        f.main->menuBar()->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.main->menuBar()));
    } else if (QWidget* had = QApplication::focusWidget()) {
        // With the focus cleared, keyTarget finds no control and sends the Esc to the main window
        // itself. If nothing had the focus to begin with, the case is already given and the branch
        // is skipped.
        had->clearFocus();
        QVERIFY(!QApplication::focusWidget());
    }
    Window_Key_Into(keyTarget(f.main), Qt::Key_Escape);
    QCoreApplication::processEvents();
    Flush_Deleted_Windows();
    QCOMPARE(dialogs.texts(), QStringList());   // never the exit question
    QVERIFY(!w);
    QVERIFY(f.main->isVisible());
}

// Supplies main with the QApplication that the windows need. The moc file is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestLauncher)
#include "test_launcher.moc"
