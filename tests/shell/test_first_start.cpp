// ctest: processors 3
// ctest: one program per case
// The first start of the program on an empty program folder, killed just
// before one of the statements it sends (chosen from the test's seed;
// CORVANE_TEST_SEED replays a run): every following start makes or finds a
// whole database with the administrator and reaches the login.
#include "shell/application.h"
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
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <cstdio>

namespace {

void say(const QByteArray& text)
{
    std::printf("%s\n", text.constData());
    std::fflush(stdout);
}

// The program itself (this executable started again with "--program"),
// watched through the statements it sends: it says "NAMED <n>" at the first
// statement that finds "data.db" under its name, "LOGIN <n>" when the login
// shows and its attach (off the window's thread) has read the names (n
// statements sent by then), and with CORVANE_FIRST_START_STOP=<k>
// it says "STOPPED <k>" just before it sends statement k and waits to be
// killed.
int runProgram(int argc, char** argv)
{
    static const int stopAt = qEnvironmentVariableIntValue("CORVANE_FIRST_START_STOP");
    static std::atomic<int> sent{0};
    static std::atomic<bool> named{false};
    Set_Sql_Statement_Observer([](const QString& sql, int) {
        const int n = ++sent;
        if (!named && QFileInfo::exists(Program_Path(QStringLiteral("data.db")))) {
            named = true;
            say("NAMED " + QByteArray::number(n));
        }
        if (n != stopAt) return;
        say("STOPPED " + QByteArray::number(n) + " " + sql.simplified().left(60).toUtf8());
        for (;;) QThread::sleep(60);
    });
    qAddPreRoutine([] {
        auto* timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, timer, [timer] {
            if (!form_login || !form_login->isVisible() || form_login->Attaching()) return;
            // Named after the last statement the login needed.
            if (!named && QFileInfo::exists(Program_Path(QStringLiteral("data.db")))) {
                named = true;
                say("NAMED " + QByteArray::number(sent.load() + 1));
            }
            say("LOGIN " + QByteArray::number(sent.load()));
            timer->stop();
        });
        timer->start(20);
    });
    return Run_Corvane(argc, argv);
}

// Starts the program on `folder`; it makes the database and shows the login.
// With stopAt, it stops just before that statement.
void startProgram(QProcess& p, const QString& folder, int stopAt = 0)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_HOME"), folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (stopAt > 0) env.insert(QStringLiteral("CORVANE_FIRST_START_STOP"), QString::number(stopAt));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program")});
}

// What the program says until one of `words` (or its end, or three minutes:
// a generous guard for a loaded machine).
QByteArray readUntil(QProcess& p, const QList<QByteArray>& words)
{
    QByteArray out;
    QElapsedTimer guard;
    guard.start();
    auto said = [&] {
        for (const QByteArray& w : words)
            if (out.contains(w)) return true;
        return false;
    };
    while (!said() && p.state() == QProcess::Running && guard.elapsed() < 180000) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    return out + p.readAllStandardOutput();
}

// The number after `word` in the program's output; 0 when it did not say it.
int numberAfter(const QByteArray& out, const QByteArray& word)
{
    const int at = int(out.indexOf(word + ' '));
    if (at < 0) return 0;
    return out.mid(at + word.size() + 1).split('\n').value(0).split(' ').value(0).toInt();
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
    void killedFirstStartsLeaveAWholeDatabase_data();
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
                 52);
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

// Twenty cuts, ten at a time: each ten a case of its own.
void TestFirstStart::killedFirstStartsLeaveAWholeDatabase_data()
{
    QTest::addColumn<int>("first");
    QTest::newRow("runs 1 to 10") << 0;
    QTest::newRow("runs 11 to 20") << 10;
}

void TestFirstStart::killedFirstStartsLeaveAWholeDatabase()
{
    QFETCH(int, first);
    // An uncut first start: how many statements it sends until the database
    // has its name and until the login shows.
    int named = 0;
    int login = 0;
    {
        QTemporaryDir dir;
        QProcess p;
        startProgram(p, dir.path());
        QVERIFY(p.waitForStarted());
        const QByteArray out = readUntil(p, {"LOGIN"});
        kill(p);
        named = numberAfter(out, "NAMED");
        login = numberAfter(out, "LOGIN");
        QVERIFY2(named > 1 && login + 1 >= named, out.constData());
        qInfo("the database takes its name at statement %d; the login shows after %d", named, login);
    }

    // Twenty cuts: the first two just before and just after the database
    // takes its name, the others anywhere up to the login (all twenty drawn
    // from the seed, whichever ten this case runs). The runs are
    // independent, each in a folder of its own: they go ten at a time.
    QRandomGenerator random(Test_Seed());
    const int runs = 20;
    const int together = 10;
    QList<int> cutOfRun;
    for (int run = 0; run < runs; ++run)
        cutOfRun << (run == 0 ? named - 1 : run == 1 ? named : 1 + int(random.bounded(login)));
    int cutBeforeTheDatabase = 0;
    {
        const int batch = qMin(together, runs - first);
        QTemporaryDir dirs[together];
        QProcess programs[together];
        int cuts[together] = {};
        QString contexts[together];
        // The cut starts, each killed where it stopped.
        for (int i = 0; i < batch; ++i) {
            const int run = first + i;
            QVERIFY(dirs[i].isValid());
            cuts[i] = cutOfRun.at(run);
            contexts[i] = QStringLiteral("run %1, killed before statement %2").arg(run).arg(cuts[i]);
            startProgram(programs[i], dirs[i].path(), cuts[i]);
        }
        for (int i = 0; i < batch; ++i) {
            QVERIFY(programs[i].waitForStarted());
            // Every cut is at or before the login's last statement: the run
            // stops there (a run that never reaches its cut tested nothing;
            // one that shows the login went past it).
            const QByteArray out = readUntil(programs[i], {"STOPPED", "LOGIN"});
            kill(programs[i]);
            QVERIFY2(numberAfter(out, "STOPPED") == cuts[i],
                     qPrintable(QStringLiteral("%1: not stopped there: %2").arg(contexts[i], QString::fromUtf8(out))));
            qInfo("%s", qPrintable(contexts[i]));
            const QString path = dirs[i].path();
            if (!QFileInfo::exists(path + "/data.db")) ++cutBeforeTheDatabase;
            // A start cut before the database takes its name leaves none.
            if (cuts[i] < named)
                QVERIFY2(!QFileInfo::exists(path + "/data.db"), qPrintable(contexts[i] + ": a database was left"));
            // No half-made database under the real name.
            if (QFileInfo::exists(path + "/data.db")) {
                ConnectionParams params;
                params.database = path + "/data.db";
                Connection c;
                QString error;
                QVERIFY2(c.open(params, &error), qPrintable(contexts[i] + ": " + error));
                QVERIFY2(Sql_Value(c, "select count(*) from YUAN_GONG_BIAO").toInt() > 0, qPrintable(contexts[i]));
            }
        }
        // The following starts, uncut: each makes or finds the database and
        // reaches the login.
        for (int i = 0; i < batch; ++i) startProgram(programs[i], dirs[i].path());
        for (int i = 0; i < batch; ++i) {
            QVERIFY(programs[i].waitForStarted());
            const QByteArray out = readUntil(programs[i], {"LOGIN"});
            kill(programs[i]);
            QVERIFY2(out.contains("LOGIN"),
                     qPrintable(QStringLiteral("%1: the next start showed no login: %2").arg(contexts[i], QString::fromUtf8(out))));
        }
        for (int i = 0; i < batch; ++i) {
            const QString& context = contexts[i];
            const QString path = dirs[i].path();
            // And a start in this process: the database is there, whole,
            // with the administrator, and the login lists the employees.
            Set_Program_Folder(path);
            QString error;
            QVERIFY2(Prepare_Program_Folder(&error), qPrintable(context + ": " + error));
            const QStringList left = QDir(path).entryList({"data.db.new*"}, QDir::Files);
            QVERIFY2(left.isEmpty(), qPrintable(context + ": " + left.join(',')));
            {
                ConnectionParams params;
                params.database = path + "/data.db";
                Connection c;
                QVERIFY2(c.open(params, &error), qPrintable(context + ": " + error));
                QCOMPARE(Sql_Value(c, "select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG=0 and RDB$VIEW_BLR is null")
                             .toInt(),
                         52);
                QVERIFY2(Table_Exists(c, "ER_WEI_MA_BIAO"), qPrintable(context));
                QCOMPARE(Sql_Value(c, "select trim(DAI_MA) from YUAN_GONG_BIAO where ID=(select min(ID) from YUAN_GONG_BIAO)")
                             .toString()
                             .toLower(),
                         QStringLiteral("admin"));
                c.close();
            }
            ScriptedDialogs dialogs;
            {
                Tform_login login;
                login.ComboBox_Login_Name->setEditText("admin");
                login.Edit_Login_Password->setText("907");
                login.BitBtn_OKClick();
                QVERIFY2(login.Login_Succeeded, qPrintable(context));
                QCOMPARE(Session().Employee_Code.toLower(), QStringLiteral("admin"));
                Change_Session().Employee_Code.clear();
            }
            QVERIFY2(dialogs.messages().isEmpty(), qPrintable(context + ": " + dialogs.messages().join('\n')));
            Set_Program_Folder(QString());
        }
    }
    qInfo("%d of %d starts were killed before the database had its name", cutBeforeTheDatabase, qMin(together, runs - first));
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--program") == 0) return runProgram(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestFirstStart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_first_start.moc"
