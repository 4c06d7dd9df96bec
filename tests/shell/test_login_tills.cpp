// ctest: processors 3
// Tills logging in through one Firebird server at the same moment: the login
// writes the start of the shift into the employee's row, and tills logging
// in as the same employee write the same row. Each logs in: a till that
// meets another's lock waits for it and writes again (Write_Document),
// never stays at the login with "数据正在被其他收银台修改，请稍后再试。".
//
// Three tills are three processes of this program ("--login", below), their
// OK clicked at the same moment, in several rounds; the lock itself is met
// for certain by a login on this process's window while another connection
// holds the row, let go only once the login's statement is seen waiting.
#include "shell/connection_settings.h"
#include "shell/unit_login.h"

#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/log_capture.h"
#include "support/other_till_lock.h"
#include "support/scripted_dialogs.h"
#include "widgets/app_setup.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>

namespace {

// The login of one till: a program folder of its own whose connection file
// names the server, the login window shown (it attaches the database as it
// shows), admin and its password typed.
struct Till_Login {
    ScriptedDialogs dialogs;
    std::unique_ptr<Tform_login> login;

    Till_Login(const QString& folder, const FirebirdServerFixture& server, const QString& database)
    {
        Set_Program_Folder(folder);
        Write_Connection_File({QStringLiteral("127.0.0.1"), QString::number(server.port()), server.params(database).database,
                               QStringLiteral("SYSDBA"), server.password()});
        Change_Session().Employee_Code.clear();
        login = std::make_unique<Tform_login>();
        login->Server_Wait_Seconds = 1;
        login->show();
        login->ComboBox_Login_Name->setEditText(QStringLiteral("admin"));
        login->Edit_Login_Password->setText(QStringLiteral("907"));
    }
    ~Till_Login()
    {
        login.reset();
        Set_Program_Folder(QString());
    }
    bool Attached() { return QTest::qWaitFor([this] { return login->ZConnection1.isConnected(); }, 60000); }
    // OK, clicked as a user clicks it: through the event loop, so that an
    // error of the login is shown as the program shows it.
    bool Click_OK()
    {
        QMetaObject::invokeMethod(login->BitBtn_OK, "click", Qt::QueuedConnection);
        return QTest::qWaitFor([this] { return login->Login_Succeeded || !dialogs.messages().isEmpty(); }, 120000);
    }
};

// The arguments of a till's process: its folder, the server, the database
// and the go file.
QStringList tillArguments(const QString& folder, const FirebirdServerFixture& server, const QString& database,
                          const QString& go)
{
    return {QStringLiteral("--login"), folder, QString::number(server.port()), server.password(),
            server.params(database).database, go};
}

// A till's process: attaches, says "READY", waits for the go file, clicks
// OK, then says "LOGIN <1 when logged in> <the session's employee>" and
// "MESSAGE <text>" for every message shown.
int Run_Till_Login(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 7) return 2;
    Set_Program_Folder(a[2]);
    Write_Connection_File({QStringLiteral("127.0.0.1"), a[3], a[5], QStringLiteral("SYSDBA"), a[4]});
    ScriptedDialogs dialogs;
    Tform_login login;
    login.Server_Wait_Seconds = 1;
    login.show();
    login.ComboBox_Login_Name->setEditText(QStringLiteral("admin"));
    login.Edit_Login_Password->setText(QStringLiteral("907"));
    if (!QTest::qWaitFor([&] { return login.ZConnection1.isConnected(); }, 60000)) return 3;
    std::printf("READY\n");
    std::fflush(stdout);
    while (!QFile::exists(a[6])) QThread::usleep(200);
    QMetaObject::invokeMethod(login.BitBtn_OK, "click", Qt::QueuedConnection);
    if (!QTest::qWaitFor([&] { return login.Login_Succeeded || !dialogs.messages().isEmpty(); }, 120000))
        std::printf("NO ANSWER\n"); // the parent reads LOGIN 0 below and fails naming this till
    std::printf("LOGIN %d %s\n", login.Login_Succeeded ? 1 : 0, Session().Employee_Code.toUtf8().constData());
    for (const QString& m : dialogs.messages()) std::printf("MESSAGE %s\n", m.toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestLoginTills : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void threeTillsLogInAtOnce();
    void loginWaitsForAnotherTillsLock_data();
    void loginWaitsForAnotherTillsLock();

private:
    std::unique_ptr<FirebirdServerFixture> m_server;
    const QString m_database = QStringLiteral("shop.fdb");
    QString shiftStart()
    {
        Connection c(QStringLiteral("shift_start"));
        if (!c.open(m_server->params(m_database))) return QString();
        const QString start = Sql_Value(c, QStringLiteral("select KAI_SHI_SHI_JIAN from YUAN_GONG_BIAO where ID=1")).toString();
        c.close();
        return start;
    }
    void setShiftStart(const QString& value)
    {
        Connection c(QStringLiteral("shift_start"));
        QVERIFY(c.open(m_server->params(m_database)));
        Sql_Exec(c, QStringLiteral("update YUAN_GONG_BIAO set KAI_SHI_SHI_JIAN=? where ID=1"), {value});
        c.close();
    }
};

void TestLoginTills::initTestCase()
{
    m_server = std::make_unique<FirebirdServerFixture>();
    QString error;
    QVERIFY2(m_server->startWithDatabase(m_database, &error), qPrintable(error));
    // The upgrade adds the shift start's column and the writers' turn.
    Connection c(QStringLiteral("office"));
    QVERIFY2(c.open(m_server->params(m_database), &error), qPrintable(error));
    Upgrade_Schema(c);
    c.close();
}

void TestLoginTills::cleanupTestCase() { m_server.reset(); }

void TestLoginTills::threeTillsLogInAtOnce()
{
    // Rounds of three tills whose OK is clicked at the same moment: the
    // three write admin's row within a few milliseconds of each other.
    const int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        setShiftStart(QStringLiteral("before"));
        QTemporaryDir folders;
        const QString go = folders.filePath(QStringLiteral("go"));
        QProcess tills[3];
        for (int t = 0; t < 3; ++t) {
            const QString folder = folders.filePath(QStringLiteral("till%1").arg(t));
            QVERIFY(QDir().mkpath(folder));
            tills[t].setProcessChannelMode(QProcess::SeparateChannels);
            tills[t].start(QCoreApplication::applicationFilePath(), tillArguments(folder, *m_server, m_database, go));
        }
        for (QProcess& till : tills) {
            QVERIFY(till.waitForStarted());
            QVERIFY2(QTest::qWaitFor([&till] { return till.state() == QProcess::NotRunning || till.canReadLine(); }, 120000),
                     "a till did not attach");
            QCOMPARE(till.readLine().trimmed(), QByteArray("READY"));
        }
        QFile(go).open(QIODevice::WriteOnly);
        int wroteAgain = 0;
        for (QProcess& till : tills) {
            QVERIFY(QTest::qWaitFor([&till] { return till.state() == QProcess::NotRunning; }, 300000));
            const QByteArray out = till.readAllStandardOutput();
            const QByteArray err = till.readAllStandardError();
            QVERIFY2(till.exitStatus() == QProcess::NormalExit && till.exitCode() == 0, qPrintable(QString::fromUtf8(out + err)));
            // Logged in as admin, no message shown.
            QCOMPARE(QString::fromUtf8(out).trimmed(), QStringLiteral("LOGIN 1 admin"));
            if (err.contains("document written after")) ++wroteAgain;
        }
        qInfo("round %d: %d of the 3 tills met another's lock and wrote again", round + 1, wroteAgain);
        // The shift's start is a time the server gave.
        const QString start = shiftStart();
        QVERIFY2(QTime::fromString(start, QStringLiteral("HH:mm:ss")).isValid(), qPrintable(start));
    }
}

// The row is held by another till's open transaction while the login
// writes it: the login waits for the lock (seen waiting on the server's
// monitoring tables, then let go). When the other till commits, the
// login's first write meets the conflict and the login writes again; when
// it rolls back, the first write goes through after the wait. Either way
// the login stands and its own time is stored.
void TestLoginTills::loginWaitsForAnotherTillsLock_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<bool>("writtenAgain");
    QTest::newRow("the other till commits") << true << true;
    QTest::newRow("the other till rolls back") << false << false;
}

void TestLoginTills::loginWaitsForAnotherTillsLock()
{
    QFETCH(bool, commit);
    QFETCH(bool, writtenAgain);
    setShiftStart(QStringLiteral("before"));
    QTemporaryDir folder;
    Till_Login till(folder.path(), *m_server, m_database);
    QVERIFY(till.Attached());
    Other_Till_Lock lock(m_server->params(m_database),
                         QStringLiteral("update YUAN_GONG_BIAO set KAI_SHI_SHI_JIAN='other' where ID=1"), {},
                         commit ? Other_Till_Lock::End::Commit : Other_Till_Lock::End::Rollback);
    QVERIFY(lock.Held());
    lock.Let_Go_When_Waited_On(m_server->params(m_database), QStringLiteral("KAI_SHI_SHI_JIAN=?"));
    Log_Capture log;
    QVERIFY(till.Click_OK());
    const QStringList lines = log.lines();
    QVERIFY(lock.Waited());
    QCOMPARE(till.dialogs.messages(), QStringList());
    QVERIFY(till.login->Login_Succeeded);
    QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
    const QString start = shiftStart();
    QVERIFY2(QTime::fromString(start, QStringLiteral("HH:mm:ss")).isValid(), qPrintable(start));
    QCOMPARE(lines.filter(QStringLiteral("document written after 2 attempts")).size(), writtenAgain ? 1 : 0);
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--login") == 0) return Run_Till_Login(argc, argv);
    Watched_Application<CorvaneApplication> app(argc, argv);
    TestLoginTills test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_login_tills.moc"
