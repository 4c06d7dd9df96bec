// ctest: processors 2
// The login waits for the database server off its window's thread.
//
// - A till on a private Firebird server that stops (SIGSTOP) during a login
//   again (F11, then the code, the password and Enter), at each of its
//   steps (the attach, the employees' read, the start of the shift): the
//   window's loop turns and the notice says that it waits for the server;
//   keys other than Esc start nothing; Esc gives the login up (the employee
//   logged in before stays, and once the server goes on (SIGCONT) nothing of
//   the given-up login is half written: the start of the shift is written
//   whole or not at all, and the main window works on); left to wait, the
//   login completes once the server goes on.
#include "shell/main_window_fixture.h"

#include "core/background_read.h"
#include "core/document.h"
#include "core/user_texts.h"
#include "support/notice_watch.h"
#include "support/scripted_dialogs.h"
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

// Turns of the event loop (a timer of no interval fires once a turn), the
// longest time between two of them, and paint events of the waiting notice.
class Loop_Watch : public QObject {
public:
    int turns = 0;
    int paints = 0;
    qint64 longestGapMs = 0;
    Loop_Watch()
    {
        qApp->installEventFilter(this);
        m_turn.setInterval(0);
        connect(&m_turn, &QTimer::timeout, this, [this] {
            ++turns;
            if (m_since.isValid()) longestGapMs = qMax(longestGapMs, m_since.restart());
            else m_since.start();
        });
        m_turn.start();
    }
    ~Loop_Watch() override { qApp->removeEventFilter(this); }
    void restart()
    {
        turns = 0;
        paints = 0;
        longestGapMs = 0;
        m_since.invalidate();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Database_Work_Notice")) ++paints;
        return QObject::eventFilter(watched, event);
    }

private:
    QTimer m_turn;
    QElapsedTimer m_since;
};

} // namespace

class TestLoginServerWaits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void stoppedDuringTheLogin_data();
    void stoppedDuringTheLogin();

private:
    QString shiftStart(const QString& code)
    {
        return Sql_Value(Shared_Connection(), "select KAI_SHI_SHI_JIAN from YUAN_GONG_BIAO where DAI_MA=?", {code}).toString();
    }
    std::unique_ptr<FirebirdServerFixture> m_server;
    std::unique_ptr<MainWindowFixture> m_main;
};

void TestLoginServerWaits::initTestCase()
{
    m_server = std::make_unique<FirebirdServerFixture>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY2(m_server->createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    m_main = std::make_unique<MainWindowFixture>(MainWindowFixture::None);
    {
        TIniFile ini(Program_Path("Privates/connection.ini"));
        ini.WriteString("Connection", "Ip", "127.0.0.1");
        ini.WriteInteger("Connection", "Port", m_server->port());
        ini.WriteString("Connection", "File", m_server->params(QStringLiteral("shop.fdb")).database);
        ini.WriteString("Connection", "Password", m_server->password());
    }
    ScriptedDialogs dialogs;
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    QCOMPARE(dialogs.texts(), QStringList());
    Add_Employee(Shared_Connection(), 2, QStringLiteral("clerk"), QStringLiteral("1"));
}

void TestLoginServerWaits::cleanupTestCase()
{
    if (m_server) m_server->resume();
    m_main.reset();
    m_server.reset();
}

void TestLoginServerWaits::init()
{
    QVERIFY(m_server->running());
    QVERIFY(!m_server->paused());
    Change_Session().Employee_Code = QStringLiteral("admin");
    Sql_Exec(Shared_Connection(), "update YUAN_GONG_BIAO set KAI_SHI_SHI_JIAN='before'");
}

void TestLoginServerWaits::stoppedDuringTheLogin_data()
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

void TestLoginServerWaits::stoppedDuringTheLogin()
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
    Loop_Watch watch;
    bool sawWait = false, closedByEsc = false, startedNothing = false;
    int turnsMeanwhile = 0, paintsMeanwhile = 0;
    qint64 longestGap = 0;
    QString noticeText;
    // The login window: the code, the password and OK.
    QTimer::singleShot(0, [] {
        Tform_login* login = form_login;
        if (!login) return;
        login->ComboBox_Login_Name->setEditText(QStringLiteral("clerk"));
        login->Edit_Login_Password->setText(QStringLiteral("1"));
        login->BitBtn_OK->click();
    });
    // Looked at from the wait's loop, a turn at a time: once the notice shows
    // the loop turns and the notice paints on while the server is stopped;
    // then keys are pressed, and the server goes on.
    QTimer look;
    look.setInterval(10);
    int turnsAtNotice = -1, paintsAtNotice = 0;
    QElapsedTimer limit;
    limit.start();
    connect(&look, &QTimer::timeout, this, [&] {
        Tform_login* login = form_login;
        QProgressDialog* notice = Notice_Watch::Shown_Notice();
        if (!login || !stopped.load() || !notice) {
            // A login that never waits fails below; the server goes on.
            if (limit.elapsed() > 120000) m_server->resume();
            return;
        }
        if (turnsAtNotice < 0) {
            noticeText = notice->labelText();
            watch.restart();
            turnsAtNotice = 0;
            paintsAtNotice = watch.paints;
            return;
        }
        if (watch.turns < turnsAtNotice + 20 || watch.paints < paintsAtNotice + 3) return;
        look.stop();
        turnsMeanwhile = watch.turns;
        paintsMeanwhile = watch.paints;
        longestGap = watch.longestGapMs;
        sawWait = true;
        // What is pressed meanwhile starts nothing: another OK, the other page.
        QTest::keyClick(login, Qt::Key_Return);
        QTest::keyClick(login, Qt::Key_End);
        startedNothing = login->isVisible() && login->PageControl1->currentWidget() == login->TabSheet_User;
        // Esc gives the login up without the server; else it goes on.
        if (giveUp) QTest::keyClick(login, Qt::Key_Escape);
        else m_server->resume();
    });
    look.start();
    Press_Main_Window_Key(m_main->main, Qt::Key_F11);
    look.stop();
    closedByEsc = m_server->paused();
    Set_Sql_Statement_Observer({});
    m_server->resume();
    QVERIFY(sawWait);
    QVERIFY(startedNothing);
    QCOMPARE(noticeText, Login_Waiting_Text());
    qInfo("while the server was stopped the event loop turned %d times (the longest gap %lld ms) and the notice "
          "was painted %d times",
          turnsMeanwhile, longestGap, paintsMeanwhile);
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

int main(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLoginServerWaits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_login_server_waits.moc"
