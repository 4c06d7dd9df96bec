// The lock screen, the cash drawer behind the operator's password, and the
// password change.
#include "main_window_fixture.h"

#include "core/ini_file.h"
#include "core/shop_settings.h"
#include "shell/unit_lock_system.h"
#include "shell/unit_modify_password.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QFile>
#include <QLabel>
#include <QtTest>

namespace {
// The lock and the drawer share this refusal text, while the password change reports a wrong old
// password in words of its own.
const QString kWrong = QStringLiteral("密码错误,请重新输入。");

// Returns the whole file as raw bytes, zero bytes included. An empty result is how the drawer test
// recognises that nothing was sent to the port.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

// Each test builds its own main window fixture and scripted dialogs, so session, settings and
// employee changes stay with one row. Opening a window by key blocks until that window closes, so
// the tests queue a timer first and let its lambda drive the window from inside. The lambda copies
// what it sees into locals, and the checks run after the blocking call returns. A check inside the
// lambda would leave only the lambda, not the test.
class TestLockPassword : public QObject {
    Q_OBJECT
private slots:
    void f12LocksUntilThePasswordIsTyped();
    void lockComparesExactly_data();
    void lockComparesExactly();
    void lockWhileLockedDoesNothing();
    void noSoleEmployeeRowRefuses_data();
    void noSoleEmployeeRowRefuses();
    void drawerAsksThePassword_data();
    void drawerAsksThePassword();
    void passwordChange_data();
    void passwordChange();
    void passwordChangeNeedsAnEmployee();
};

void TestLockPassword::f12LocksUntilThePasswordIsTyped()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    bool frameless = false, afterWrong = false, emptied = false, afterEsc = false, afterClose = false;
    QString caption, prompt;
    // Must be queued before the key press below, which does not return while the lock is up. The
    // flags start false, so a lock that never appeared fails the checks.
    QTimer::singleShot(0, [&] {
        Tform_lock_system* lock = form_lock_system;
        if (!lock) return;
        frameless = lock->windowFlags().testFlag(Qt::FramelessWindowHint);
        caption = lock->windowTitle();
        prompt = lock->Label1->text();
        // The right password with one more character, so a comparison that stopped at the stored
        // length would be caught here.
        lock->Edit_Password->setText("9070");
        Window_Key_Into(lock->Edit_Password, Qt::Key_Return);
        afterWrong = lock->isVisible();
        emptied = lock->Edit_Password->text().isEmpty();
        // Neither Esc nor closing the window may get past the lock. Only the right password, typed
        // next, ends it.
        Window_Key_Into(lock->Edit_Password, Qt::Key_Escape);
        afterEsc = lock->isVisible();
        lock->close();
        afterClose = lock->isVisible();
        lock->Edit_Password->setText("907");
        Window_Key_Into(lock->Edit_Password, Qt::Key_Return);
        if (lock->isVisible()) lock->BitBtn_CancelClick();   // never leave the test hanging
    });
    Press_Main_Window_Key(f.main, Qt::Key_F12);
    QVERIFY(frameless);
    QCOMPARE(caption, QStringLiteral("锁定"));
    QCOMPARE(prompt, QStringLiteral("请输入admin登陆密码解锁："));
    QVERIFY(afterWrong);
    QVERIFY(emptied);
    QVERIFY(afterEsc);
    QVERIFY(afterClose);
    // One message for the one wrong try; Esc, the close and the right password add none.
    QCOMPARE(dialogs.messages(), QStringList{kWrong});
    QVERIFY(!form_lock_system);
}

void TestLockPassword::lockComparesExactly_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unlocks");
    // Typed text is matched against the stored "Pa ss" with case and blanks intact, but the
    // employee code ignores case, so "CLERK" finds the row "clerk". With no code in the session
    // there is no password to match, and whatever is typed unlocks.
    QTest::newRow("exact") << "clerk" << "Pa ss" << true;
    QTest::newRow("letter case counts") << "clerk" << "pa ss" << false;
    QTest::newRow("blanks count") << "clerk" << "Pa ss " << false;
    QTest::newRow("code found in any case") << "CLERK" << "Pa ss" << true;
    QTest::newRow("nobody logged in: no password") << "" << "anything" << true;
}

void TestLockPassword::lockComparesExactly()
{
    QFETCH(QString, code);
    QFETCH(QString, typed);
    QFETCH(bool, unlocks);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    Add_Employee(f.main->ZConnection1, 2, "clerk", "Pa ss");
    Change_Session().Employee_Code = code;
    // Never shown: the OK handler is called directly. A dialog's result starts as rejected, so a
    // refusal is seen as a result that did not become accepted.
    Tform_lock_system lock;
    lock.Lock_Mode = "Unlock_System";   // compared in lower case
    lock.Edit_Password->setText(typed);
    lock.BitBtn_OKClick();
    QCOMPARE(lock.result() == QDialog::Accepted, unlocks);
    QCOMPARE(dialogs.messages(), unlocks ? QStringList() : QStringList{kWrong});
}

void TestLockPassword::noSoleEmployeeRowRefuses_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("typed");
    // The typed text is empty on purpose: a missing row must not be read as an empty password that
    // an empty box would match. This differs from an empty session code, which does unlock.
    QTest::newRow("lock, employee deleted") << "unlock_system" << "gone" << "";
    QTest::newRow("lock, employee deleted, any text") << "unlock_system" << "gone" << "907";
    QTest::newRow("lock, code on two rows") << "unlock_system" << "clerk" << "anything";
    // Right for one of the two rows, and still refused, because the code does not settle which
    // employee is meant.
    QTest::newRow("lock, code on two rows, a stored password") << "unlock_system" << "clerk" << "Pa ss";
    QTest::newRow("drawer, employee deleted") << "open_cash_drawer" << "gone" << "anything";
    QTest::newRow("drawer, code on two rows") << "open_cash_drawer" << "clerk" << "";
}

void TestLockPassword::noSoleEmployeeRowRefuses()
{
    QFETCH(QString, mode);
    QFETCH(QString, code);
    QFETCH(QString, typed);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    Add_Employee(f.main->ZConnection1, 2, "clerk", "Pa ss");
    // Differs from the row above only in letter case, so looking up "clerk" finds both.
    Add_Employee(f.main->ZConnection1, 3, "CLERK", "Other");
    Change_Session().Employee_Code = code;
    Tform_lock_system lock;
    lock.Lock_Mode = mode;
    lock.Edit_Password->setText(typed);
    lock.BitBtn_OKClick();
    QVERIFY(lock.result() != QDialog::Accepted);
    QCOMPARE(dialogs.messages(), QStringList{kWrong});
}

void TestLockPassword::lockWhileLockedDoesNothing()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    // Stays -1 if the lambda never runs, which the comparison with 1 then reports.
    int locksInside = -1;
    QTimer::singleShot(0, [&] {
        f.main->Lock_System();   // returns at once: the lock window exists
        locksInside = int(f.main->findChildren<Tform_lock_system*>().size());
        // Unlocks the first window, or the outer call would never return.
        if (form_lock_system) {
            form_lock_system->Edit_Password->setText("907");
            form_lock_system->BitBtn_OKClick();
        }
    });
    f.main->Lock_System();
    QCOMPARE(locksInside, 1);
    QVERIFY(dialogs.texts().isEmpty());
}

void TestLockPassword::drawerAsksThePassword_data()
{
    QTest::addColumn<bool>("byPassword");
    QTest::addColumn<QString>("typed");   // "<esc>": Esc
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("no password asked") << false << "" << true << QStringList();
    QTest::newRow("right password") << true << "907" << true << QStringList();
    QTest::newRow("wrong password") << true << "1" << false << QStringList{kWrong};
    QTest::newRow("Esc cancels") << true << "<esc>" << false << QStringList();
}

void TestLockPassword::drawerAsksThePassword()
{
    QFETCH(bool, byPassword);
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    QFETCH(QStringList, messages);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    const QString port = f.folder.path() + "/drawer.bin";
    // Creates an empty file to take the port's place, so a drawer that stays shut reads back as no
    // bytes.
    QFile(port).open(QIODevice::WriteOnly);
    TIniFile(Program_Path("Privates/ports.ini")).WriteString("Ports", "LPT1", port);
    TIniFile(Program_Path("Privates/cashier.ini")).WriteBool("CashBox", "OpenByPassword", byPassword);
    Change_Settings().Drawer_Enabled = true;
    // Only the port route is left on, so the opening command can land nowhere but in the file
    // mapped to LPT1.
    Change_Settings().Drawer_By_Driver = false;
    Change_Settings().Drawer_By_Card = false;
    Change_Settings().Drawer_By_Port = true;
    Change_Settings().Drawer_Port = "LPT1";
    // Decimal texts, one per byte: 27 becomes 0x1b, 112 becomes 0x70, 60 becomes 0x3c and 255
    // becomes 0xff.
    Change_Settings().Drawer_Port_Command = {"27", "112", "0", "60", "255"};
    QString caption, prompt;
    bool cancelVisible = false;
    QTimer::singleShot(0, [&] {
        Tform_lock_system* lock = form_lock_system;
        if (!lock) return;
        caption = lock->windowTitle();
        prompt = lock->Label1->text();
        cancelVisible = lock->BitBtn_Cancel->isVisible();
        if (typed == "<esc>") Window_Key_Into(lock->Edit_Password, Qt::Key_Escape);
        else {
            lock->Edit_Password->setText(typed);
            Window_Click(lock->BitBtn_OK);
        }
        // A refused password leaves the window open, and cancelling lets the key press return. The
        // global is compared first so that a lock already gone is not touched.
        if (form_lock_system == lock && lock->isVisible()) lock->BitBtn_CancelClick();
    });
    Press_Main_Window_Key(f.main, Qt::Key_F10);
    // The length is given because the third byte is zero; without it the expected array would end
    // after two bytes.
    QCOMPARE(readFile(port), opens ? QByteArray("\x1b\x70\x00\x3c\xff", 5) : QByteArray());
    QCOMPARE(dialogs.messages(), messages);
    // With no password asked no window opens, and the captured texts stay empty.
    if (byPassword) {
        QCOMPARE(caption, QStringLiteral("开钱箱"));
        QCOMPARE(prompt, QStringLiteral("请输入当前操作员密码开钱箱："));
        QVERIFY(cancelVisible);
    }
}

void TestLockPassword::passwordChange_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("oldTyped");
    QTest::addColumn<QString>("newTyped");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedAfter");
    const QString wrong = QStringLiteral("原密码不正确，请重新输入。");
    const QString done = QStringLiteral("密码修改成功。");
    // The old password is compared without letter case but with its blanks, so "aBC" passes for
    // "Abc" and " 907" fails for "907". The new one is trimmed before it is stored, and may be
    // empty.
    QTest::newRow("wrong old password") << "907" << "906" << "x" << wrong << "907";
    QTest::newRow("new one stored trimmed") << "907" << "907" << " abc " << done << "abc";
    QTest::newRow("old one compared without case") << "Abc" << "aBC" << "1" << done << "1";
    QTest::newRow("old one not trimmed") << "907" << " 907" << "1" << wrong << "907";
    QTest::newRow("empty new password") << "907" << "907" << "" << done << "";
}

void TestLockPassword::passwordChange()
{
    QFETCH(QString, stored);
    QFETCH(QString, oldTyped);
    QFETCH(QString, newTyped);
    QFETCH(QString, message);
    QFETCH(QString, storedAfter);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.exec("UPDATE YUAN_GONG_BIAO SET MI_MA=? WHERE ID=1", {stored});
    QString caption;
    bool oldEmptied = false;
    // Once the window shows: its opener first asks whether the employee is
    // there, off the window's thread.
    QTimer shown;
    // Polls, since a single shot could fire before the window is up and then never type anything.
    shown.setInterval(10);
    QObject::connect(&shown, &QTimer::timeout, [&] {
        Tform_modify_password* d = form_modify_password;
        if (!d || !d->isVisible()) return;
        // Stopped before any input, so the steps below run once even if a key press spins the
        // event loop again.
        shown.stop();
        caption = d->windowTitle();
        d->Edit_YUAN_MI_MA->setText(oldTyped);
        d->Edit_XIN_MI_MA->setText(newTyped);
        Window_Key_Into(d->Edit_XIN_MI_MA, Qt::Key_Return);
        oldEmptied = d->Edit_YUAN_MI_MA->text().isEmpty();
        // After a refusal the window is still open and has to be closed for the outer key press to
        // return.
        if (form_modify_password == d && d->isVisible()) Window_Key_Into(d->Edit_XIN_MI_MA, Qt::Key_Escape);
    });
    shown.start();
    Press_Main_Window_Key(f.main, Qt::Key_PageDown);
    QCOMPARE(caption, QStringLiteral("修改密码(操作员：admin)"));
    QCOMPARE(dialogs.messages(), QStringList{message});
    QCOMPARE(Sql_Value(f.main->ZConnection1, "select MI_MA from YUAN_GONG_BIAO where ID=1").toString(), storedAfter);
    // Clearing the old password box is required only after a refusal.
    if (message != QStringLiteral("密码修改成功。")) QVERIFY(oldEmptied);
    QVERIFY(!form_modify_password);
}

void TestLockPassword::passwordChangeNeedsAnEmployee()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    // An empty code is refused before any window opens, so no timer is needed here to close one.
    Change_Session().Employee_Code.clear();
    f.main->Open_Modify_Password_Form();
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("当前员工编号为空或员工不存在，不能修改。")});
    QVERIFY(!form_modify_password);
}

QTEST_MAIN(TestLockPassword)
#include "test_lock_password.moc"
