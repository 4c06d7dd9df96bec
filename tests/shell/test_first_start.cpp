// The first start of the program on an empty program folder, killed at
// random moments: every following start makes or finds a whole database
// with the administrator and reaches the login.
#include "shell/unit_login.h"

#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/db_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/notice_watch.h"
#include "support/scripted_dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QThread>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The program as built beside the tests.
QString programFile() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../corvane"); }

// Starts the program on `folder`; it makes the database and shows the login.
void startProgram(QProcess& p, const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_HOME"), folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programFile(), {});
}

void kill(QProcess& p)
{
    p.kill();
    p.waitForFinished(10000);
}

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void killedFirstStartsLeaveAWholeDatabase();
    void tillOfAServerMakesNoDatabase();
    void firstStartSaysWhatItDoes();
};

// The first start on an empty folder makes the shop's database with a notice
// on the screen, painted while it works and gone when the database is whole;
// a start that finds the database shows nothing.
void TestFirstStart::firstStartSaysWhatItDoes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Set_Program_Folder(dir.path());
    QString error;
    {
        Notice_Watch watch;
        QVERIFY2(Prepare_Program_Folder(&error), qPrintable(error));
        // Shown from the first statement to the last, saying the same.
        QVERIFY(!watch.seen.isEmpty());
        QCOMPARE(watch.seen.count(QStringLiteral("正在准备数据库，请稍候...")), watch.seen.size());
        QVERIFY(watch.paints > 0);
        QVERIFY(!Notice_Watch::Shown_Notice());
        QVERIFY(!QApplication::overrideCursor());
    }
    {
        ConnectionParams params;
        params.database = dir.path() + "/data.db";
        Connection c;
        QVERIFY2(c.open(params, &error), qPrintable(error));
        QCOMPARE(Sql_Value(c, "select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG=0 and RDB$VIEW_BLR is null").toInt(),
                 43);
        QVERIFY(Column_Exists(c, "JIAN_MA", "HUI_YUAN_BIAO"));
        QVERIFY(Index_Exists(c, "XIAO_SHOU_BIAO_SHI_JIAN_DESC"));
        QCOMPARE(Sql_Value(c, "select MON$FORCED_WRITES from MON$DATABASE").toInt(), 1);
        c.close();
    }
    {
        Notice_Watch watch;
        QVERIFY2(Prepare_Program_Folder(&error), qPrintable(error));
        QVERIFY(watch.seen.isEmpty());
    }
    Set_Program_Folder(QString());
}

// A second till's folder, its connection file naming the server before the
// first start: the shipped files arrive, no shop database of its own.
void TestFirstStart::tillOfAServerMakesNoDatabase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir().mkpath(dir.path() + "/Privates");
    QFile ini(dir.path() + "/Privates/connection.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Connection]\r\nIp=192.0.2.10\r\nPort=3050\r\nFile=/var/lib/firebird/3.0/data/shop.fdb\r\n");
    ini.close();
    Set_Program_Folder(dir.path());
    QString error;
    QVERIFY2(Prepare_Program_Folder(&error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(dir.path() + "/data.db"));
    QVERIFY(QDir(dir.path() + "/reports").exists());
    // Without a server named, the first start makes the shop.
    QVERIFY(QFile::remove(dir.path() + "/Privates/connection.ini"));
    QVERIFY2(Prepare_Program_Folder(&error), qPrintable(error));
    QVERIFY(QFileInfo::exists(dir.path() + "/data.db"));
    Set_Program_Folder(QString());
}

void TestFirstStart::killedFirstStartsLeaveAWholeDatabase()
{
    QVERIFY2(QFileInfo(programFile()).isExecutable(), qPrintable(programFile()));
    // How long an uncut first start takes to have its database.
    qint64 firstStart = 0;
    {
        QTemporaryDir dir;
        QProcess p;
        QElapsedTimer t;
        t.start();
        startProgram(p, dir.path());
        QVERIFY(p.waitForStarted());
        while (!QFileInfo::exists(dir.path() + "/data.db") && t.elapsed() < 60000) QThread::msleep(5);
        firstStart = t.elapsed();
        kill(p);
        QVERIFY2(firstStart < 60000, "the first start made no database");
    }

    auto* random = QRandomGenerator::global();
    int cutBeforeTheDatabase = 0;
    for (int run = 0; run < 20; ++run) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess p;
        startProgram(p, dir.path());
        QVERIFY(p.waitForStarted());
        // A moment anywhere in the first start, a little past its end too.
        const qint64 at = random->bounded(firstStart + firstStart / 5 + 1);
        QThread::msleep(at);
        kill(p);
        const QString context = QStringLiteral("run %1, killed after %2 ms").arg(run).arg(at);
        if (!QFileInfo::exists(dir.path() + "/data.db")) ++cutBeforeTheDatabase;
        // No half-made database under the real name.
        if (QFileInfo::exists(dir.path() + "/data.db")) {
            ConnectionParams params;
            params.database = dir.path() + "/data.db";
            Connection c;
            QString error;
            QVERIFY2(c.open(params, &error), qPrintable(context + ": " + error));
            QVERIFY2(Sql_Value(c, "select count(*) from YUAN_GONG_BIAO").toInt() > 0, qPrintable(context));
        }

        // The following start, in this process: the database is there, whole,
        // with the administrator, and the login lists the employees.
        Set_Program_Folder(dir.path());
        QString error;
        QVERIFY2(Prepare_Program_Folder(&error), qPrintable(context + ": " + error));
        const QStringList left = QDir(dir.path()).entryList({"data.db.new*"}, QDir::Files);
        QVERIFY2(left.isEmpty(), qPrintable(context + ": " + left.join(',')));
        {
            ConnectionParams params;
            params.database = dir.path() + "/data.db";
            Connection c;
            QVERIFY2(c.open(params, &error), qPrintable(context + ": " + error));
            QCOMPARE(Sql_Value(c, "select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG=0 and RDB$VIEW_BLR is null")
                         .toInt(),
                     43);
            QVERIFY2(Table_Exists(c, "ER_WEI_MA_BIAO"), qPrintable(context));
            QCOMPARE(Sql_Value(c, "select trim(DAI_MA) from YUAN_GONG_BIAO where ID=(select min(ID) from YUAN_GONG_BIAO)")
                         .toString()
                         .toLower(),
                     QStringLiteral("admin"));
            c.close();
        }
        ScriptedDialogs dialogs;
        {
            Login_Abandoned = false;
            Tform_login login;
            login.ComboBox_Login_Name->setEditText("admin");
            login.Edit_Login_Password->setText("907");
            login.BitBtn_OKClick();
            QVERIFY2(login.Login_Succeeded, qPrintable(context));
            QCOMPARE(Current_Employee_Code.toLower(), QStringLiteral("admin"));
            Current_Employee_Code.clear();
        }
        QVERIFY2(dialogs.messages().isEmpty(), qPrintable(context + ": " + dialogs.messages().join('\n')));
    }
    qInfo("%d of 20 starts were killed before the database had its name", cutBeforeTheDatabase);
}

QTEST_MAIN(TestFirstStart)
#include "test_first_start.moc"
