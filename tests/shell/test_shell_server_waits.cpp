// ctest: processors 2
// The login, the lock screen and the password change wait for the database
// server off the window's thread. A till on a private Firebird server that
// stops (SIGSTOP) while they wait for it: the window's loop turns and the
// notice says that it waits for the server; keys other than Esc start
// nothing; Esc gives the command up without the server, and once the server
// goes on (SIGCONT) nothing of it is half written and the main window works
// on; left to wait, the command completes once the server goes on.
// - A login again (F11, then the code, the password and OK), stopped at each
//   of its steps (the attach, the employees' read, the start of the shift):
//   given up, the employee logged in before stays and the start of the shift
//   is written whole or not at all.
// - The lock screen (F12), its password read as it shows: OK waits for it,
//   Esc leaves the screen locked, OK after the server is back unlocks.
// - The password change (PageDown): its opener's read given up opens
//   nothing; its write waits as the settle does (nothing given up) and is
//   stored once the server goes on.
#include "shell/main_window_fixture.h"

#include "core/background_read.h"
#include "core/document.h"
#include "core/user_texts.h"
#include "shell/unit_lock_system.h"
#include "shell/unit_modify_password.h"
#include "support/notice_watch.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"
#include "support/window_thread_watch.h"
#include "widgets/app_setup.h"
#include "widgets/database_wait.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTabWidget>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {

// Runs f once on the window the global names, as soon as it shows (its
// opener may wait for a read first).
template <class Window>
class When_Shown : public QObject {
public:
    When_Shown(Window* const& window, std::function<void(Window*)> f) : m_window(window), m_f(std::move(f))
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            Window* w = m_window;
            if (!w || !w->isVisible()) return;
            m_poll.stop();
            m_f(w);
        });
        m_poll.start();
    }

private:
    Window* const& m_window;
    std::function<void(Window*)> m_f;
    QTimer m_poll;
};


} // namespace

class TestShellServerWaits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void stoppedDuringTheLogin_data();
    void stoppedDuringTheLogin();
    void lockScreenWhileTheServerStops();
    void passwordChangeWhileTheServerStops();

private:
    QString shiftStart(const QString& code)
    {
        return Sql_Value(Shared_Connection(), "select KAI_SHI_SHI_JIAN from YUAN_GONG_BIAO where DAI_MA=?", {code}).toString();
    }
    std::unique_ptr<FirebirdServerFixture> m_server;
    std::unique_ptr<MainWindowFixture> m_main;
};

void TestShellServerWaits::initTestCase()
{
    m_server = std::make_unique<FirebirdServerFixture>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY2(m_server->createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    m_main = std::make_unique<MainWindowFixture>(MainWindowFixture::None);
    Use_Server_Database(*m_server, QStringLiteral("shop.fdb"));
    ScriptedDialogs dialogs;
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    QCOMPARE(dialogs.texts(), QStringList());
    Add_Employee(Shared_Connection(), 2, QStringLiteral("clerk"), QStringLiteral("1"));
}

void TestShellServerWaits::cleanupTestCase()
{
    if (m_server) m_server->resume();
    m_main.reset();
    m_server.reset();
}

void TestShellServerWaits::init()
{
    QVERIFY(m_server->running());
    QVERIFY(!m_server->paused());
    Change_Session().Employee_Code = QStringLiteral("admin");
    Sql_Exec(Shared_Connection(), "update YUAN_GONG_BIAO set KAI_SHI_SHI_JIAN='before'");
}

void TestShellServerWaits::stoppedDuringTheLogin_data()
{
    QTest::addColumn<QString>("stopAt");   // empty: before the login shows (its attach waits)
    QTest::addColumn<bool>("giveUp");      // Esc while it waits
    const QList<std::pair<const char*, const char*>> steps = {
        {"attach", ""},
        {"employees", "Select ID, DAI_MA, MI_MA from YUAN_GONG_BIAO WHERE ZHUANG_TAI=1"},
        {"start of the shift", "UPDATE YUAN_GONG_BIAO SET KAI_SHI_SHI_JIAN"},
    };
    for (const auto& [name, statement] : steps) {
        QTest::newRow(qPrintable(QStringLiteral("%1, waited for").arg(QLatin1String(name)))) << QString::fromLatin1(statement) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, given up").arg(QLatin1String(name)))) << QString::fromLatin1(statement) << true;
    }
}

void TestShellServerWaits::stoppedDuringTheLogin()
{
    QFETCH(QString, stopAt);
    QFETCH(bool, giveUp);
    ScriptedDialogs dialogs;
    QThread* windows = QThread::currentThread();
    std::atomic<bool> stopped{false};
    if (stopAt.isEmpty()) {
        m_server->pause();
        stopped = true;
    } else {
        // The server stops as the step's statement is sent, off the window's thread.
        Set_Sql_Statement_Observer([&](const QString& sql, int) {
            if (QThread::currentThread() == windows || !sql.startsWith(stopAt) || stopped.exchange(true)) return;
            m_server->pause();
        });
    }
    bool closedByEsc = false, startedNothing = false;
    // The login window: the code, the password and OK.
    QTimer::singleShot(0, [] {
        Tform_login* login = form_login;
        if (!login) return;
        login->ComboBox_Login_Name->setEditText(QStringLiteral("clerk"));
        login->Edit_Login_Password->setText(QStringLiteral("1"));
        Window_Click(login->BitBtn_OK);
    });
    Wait_Look look(stopped, *m_server, [&] {
        Tform_login* login = form_login;
        if (!login) return;
        // What is pressed meanwhile (the notice over the login has the
        // keyboard) starts nothing: another OK, the other page.
        Window_Key_Click(Qt::Key_Return);
        Window_Key_Click(Qt::Key_End);
        startedNothing = login->isVisible() && login->PageControl1->currentWidget() == login->TabSheet_User;
        // Esc gives the login up without the server; else it goes on.
        if (giveUp) Window_Key_Click(Qt::Key_Escape);
        else m_server->resume();
    });
    Press_Main_Window_Key(m_main->main, Qt::Key_F11);
    closedByEsc = m_server->paused();
    Set_Sql_Statement_Observer({});
    m_server->resume();
    QVERIFY(look.seen);
    QVERIFY(startedNothing);
    QCOMPARE(look.noticeText, Login_Waiting_Text());
    look.report();
    QCOMPARE(dialogs.texts(), QStringList());
    QVERIFY(!form_login);
    QVERIFY(!Notice_Watch::Shown_Notice());
    // The given-up login's work ends on its own thread once the server goes on.
    QVERIFY(Wait_For_Stopped_Reads(60000));
    const QString start = shiftStart(QStringLiteral("clerk"));
    if (giveUp) {
        QVERIFY(closedByEsc);
        QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
        // The start of the shift: whole or not at all.
        QVERIFY2(start == QLatin1String("before") || QTime::fromString(start, QStringLiteral("HH:mm:ss")).isValid(),
                 qPrintable(start));
        // Nothing of it holds the row: another till writes it.
        Connection other(QStringLiteral("other_till"));
        QVERIFY(other.open(m_server->params(QStringLiteral("shop.fdb"))));
        Write_Document(other, [&] { Sql_Exec(other, "update YUAN_GONG_BIAO set KAI_SHI_SHI_JIAN='other' where DAI_MA='clerk'"); });
        other.close();
    } else {
        QCOMPARE(Session().Employee_Code, QStringLiteral("clerk"));
        QVERIFY2(QTime::fromString(start, QStringLiteral("HH:mm:ss")).isValid(), qPrintable(start));
    }
    QCOMPARE(shiftStart(QStringLiteral("admin")), QStringLiteral("before"));
    // The main window works on: a login again goes through.
    Drive_Next_Login(QStringLiteral("admin"), QStringLiteral("907"));
    Press_Main_Window_Key(m_main->main, Qt::Key_F11);
    QCOMPARE(dialogs.texts(), QStringList());
    QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
}

void TestShellServerWaits::lockScreenWhileTheServerStops()
{
    ScriptedDialogs dialogs;
    std::atomic<bool> stopped{true};
    m_server->pause();
    bool stayedLocked = false, unlocked = false;
    // The password typed and OK: it waits for the read the window started
    // as it showed; Esc, and the screen stays locked; OK once the server is
    // back unlocks.
    When_Shown<Tform_lock_system> typing(form_lock_system, [&](Tform_lock_system* lock) {
        lock->Edit_Password->setText(QStringLiteral("907"));
        Window_Click(lock->BitBtn_OK);
        stayedLocked = lock->isVisible() && m_server->paused();
        m_server->resume();
        Window_Click(lock->BitBtn_OK);
        unlocked = !lock->isVisible();
        if (lock->isVisible()) lock->BitBtn_CancelClick();
    });
    Wait_Look look(stopped, *m_server, [&] {
        // Esc, typed while the notice over the lock screen has the keyboard.
        if (form_lock_system) Window_Key_Click(Qt::Key_Escape);
    });
    Press_Main_Window_Key(m_main->main, Qt::Key_F12);
    m_server->resume();
    QVERIFY(look.seen);
    QCOMPARE(look.noticeText, Command_Waiting_Text());
    look.report();
    QVERIFY(stayedLocked);
    QVERIFY(unlocked);
    QVERIFY(!form_lock_system);
    QCOMPARE(dialogs.texts(), QStringList());
    QVERIFY(Wait_For_Stopped_Reads(60000));
}

void TestShellServerWaits::passwordChangeWhileTheServerStops()
{
    ScriptedDialogs dialogs;
    const QString before = Sql_Value(Shared_Connection(), "select MI_MA from YUAN_GONG_BIAO where ID=1").toString();
    // Its opener asks whether the employee is there: given up, nothing opens.
    {
        std::atomic<bool> stopped{true};
        m_server->pause();
        Wait_Look look(stopped, *m_server, [&] { Window_Key_Click(Qt::Key_Escape); });
        Press_Main_Window_Key(m_main->main, Qt::Key_PageDown);
        const bool givenUpWithoutTheServer = m_server->paused();
        m_server->resume();
        QVERIFY(look.seen);
        QCOMPARE(look.noticeText, Command_Waiting_Text());
        look.report();
        QVERIFY(givenUpWithoutTheServer);
        QVERIFY(!form_modify_password);
        QCOMPARE(dialogs.texts(), QStringList());
        QVERIFY(Wait_For_Stopped_Reads(60000));
    }
    // Its write, on the window's write road: the server stops as it is
    // sent; Esc gives the wait up (the window stays, and says that the
    // change may or may not be stored), the update sent ends whole once the
    // server goes on, and OK again stores the same and closes.
    QThread* windows = QThread::currentThread();
    std::atomic<bool> stopped{false};
    Set_Sql_Statement_Observer([&](const QString& sql, int) {
        if (QThread::currentThread() == windows || !sql.startsWith(QLatin1String("UPDATE YUAN_GONG_BIAO SET MI_MA"))
            || stopped.exchange(true))
            return;
        m_server->pause();
    });
    bool stillOpen = false, givenUpWhileStopped = false;
    QStringList saidOnEsc;
    When_Shown<Tform_modify_password> typing(form_modify_password, [&](Tform_modify_password* d) {
        d->Edit_YUAN_MI_MA->setText(before);
        d->Edit_XIN_MI_MA->setText(QStringLiteral("new one"));
        Window_Click(d->BitBtn_OK);
        stillOpen = form_modify_password == d && d->isVisible();
        givenUpWhileStopped = m_server->paused();
        saidOnEsc = dialogs.messages();
        dialogs.clear();
        m_server->resume();
        // The test's own read-back, made in the window's show (an event):
        // the update given up ends once the server goes on.
        const auto stored = [] {
            const Test_Own_Statements own;
            return Sql_Value(Shared_Connection(), "select MI_MA from YUAN_GONG_BIAO where ID=1").toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(stored(), QStringLiteral("new one"), 60000);
        Window_Click(d->BitBtn_OK);
    });
    Wait_Look look(stopped, *m_server, [&] { Window_Key_Click(Qt::Key_Escape); });
    Press_Main_Window_Key(m_main->main, Qt::Key_PageDown);
    Set_Sql_Statement_Observer({});
    m_server->resume();
    QVERIFY(look.seen);
    QCOMPARE(look.noticeText, Command_Waiting_Text());
    look.report();
    QVERIFY(stillOpen);
    QVERIFY(givenUpWhileStopped);
    QCOMPARE(saidOnEsc, QStringList{Write_Given_Up_Text()});
    QVERIFY(!form_modify_password);
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("密码修改成功。")});
    QCOMPARE(Sql_Value(Shared_Connection(), "select MI_MA from YUAN_GONG_BIAO where ID=1").toString(), QStringLiteral("new one"));
    Sql_Exec(Shared_Connection(), "update YUAN_GONG_BIAO set MI_MA=? where ID=1", {before});
}

int main(int argc, char** argv)
{
    Watched_Application<CorvaneApplication> app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestShellServerWaits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_shell_server_waits.moc"
