// SIGTERM and SIGINT end the program through its own exit path: the real
// program (this executable started again with "--program") at its login
// window and with the sales window open gets the signal, ends through its
// own way out, and its database opens cleanly afterwards. A signal that
// arrives while a long statement of an open document runs cancels the
// statement: the program still ends on its own way, the document rolled
// back whole. A signal that arrives while a list window reads off its thread
// (the engine sorting for far longer than the harness waits) ends the
// program all the same: the window goes, its read is stopped in the engine
// and ends on its own thread before the program does. A signal that
// arrives while the item search index is filled behind the till after the
// update that makes it stops the fill between or in its steps: the program
// ends on its own way, the fill's mark and its rows in step, the session's
// mark taken away.
// The program gives itself 4.5 s before it ends the hard way
// (which fails the test: no "ENDED"); the test waits on the process's end
// with a guard of a minute and logs how long it took.
#include "main_window_fixture.h"
#include "core/sql.h"
#include "core/termination.h"

#include "core/background_query.h"
#include "core/item_fragments.h"
#include "core/item_fragments_fill.h"
#include "core/schema_upgrade.h"
#include "support/index_bits.h"
#include "members/unit_members.h"
#include "sales/unit_sales.h"
#include "shell/application.h"
#include "shell/database_upkeep.h"
#include "support/held_reads.h"
#include "support/window_input.h"

#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <csignal>
#include <cstdio>

namespace {

QString g_mode;

void say(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Drives the program from inside its own loops: logs in and opens the
// sales window when asked to, then says READY.
void driveProgram()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        static bool loggedIn = false;
        static bool salesAsked = false;
        if (g_mode == QLatin1String("login")) {
            if (form_login && form_login->isVisible()) {
                say("READY");
                timer->stop();
            }
            return;
        }
        if (g_mode == QLatin1String("filling") && loggedIn) {
            // READY once the index's fill behind the till has gone a step.
            if (form_main && form_main->Upkeep()->Running()
                && form_main->Upkeep()->Current_Phase() == Database_Upkeep::Phase::Index_Fill && form_main->Upkeep()->Done() > 0) {
                say("READY");
                timer->stop();
            }
            return;
        }
        if (!loggedIn && form_login && form_login->isVisible()) {
            loggedIn = true;
            form_login->ComboBox_Login_Name->setEditText(QStringLiteral("admin"));
            form_login->Edit_Login_Password->setText(QStringLiteral("907"));
            Window_Click(form_login->BitBtn_OK);
            return;
        }
        if (g_mode == QLatin1String("reading") && !salesAsked && form_main && form_main->isVisible()
            && form_main->First_Show_Done()) {
            salesAsked = true;
            form_main->Open_Members_List();
            Wait_For_Openings();
            return;
        }
        if (g_mode == QLatin1String("reading")) {
            static bool searched = false;
            if (!searched && form_members && form_members->isVisible() && !form_members->List_Searching()) {
                searched = true;
                // The list's search sorts in the engine first, on the read's
                // connection, for far longer than the harness waits; the
                // read says how that sort ended.
                Set_Background_Query_Delay([](Connection& c) {
                    try {
                        QSqlQuery q = Sql_Exec(c, Sorted_Statement);
                        say(q.next() ? "SORT ENDED" : "SORT STOPPED");
                    } catch (const DbError&) {
                        say("SORT STOPPED");
                    }
                    throw DbError(QStringLiteral("查询已停止。"));
                });
                form_members->Open_List_Search();
                return;
            }
            // READY once the engine sorts for the list's read.
            if (searched && form_members && form_members->List_Searching() && Sorts_Running(Shared_Connection()) >= 1) {
                say("READY");
                timer->stop();
            }
            return;
        }
        if (!salesAsked && form_main && form_main->isVisible() && form_main->First_Show_Done()) {
            salesAsked = true;
            form_main->Open_Sales_Form();
            Wait_For_Openings();
            return;
        }
        if (g_mode == QLatin1String("statement") && salesAsked && form_sales && form_sales->isVisible()) {
            timer->stop();
            // A document: a row written, then a statement that runs for
            // far longer than the harness waits.
            Connection& c = Shared_Connection();
            try {
                Transaction t(c);
                Sql_Exec(c, QStringLiteral("insert into CANG_KU_BIAO (ID, MING_CHENG) values (990001, 'SIGNAL TEST')"));
                // READY as the long statement goes to the engine.
                Set_Sql_Statement_Observer([](const QString& sql, int) {
                    if (sql.contains(QLatin1String("cross join"))) say("READY");
                });
                Sql_Value(c, QStringLiteral("select count(*) from RDB$FIELDS a cross join RDB$FIELDS b "
                                            "cross join RDB$FIELDS c cross join RDB$FIELDS d"));
                say("NOT CANCELLED");
                t.commit();
            } catch (const DbError&) {
                say("CANCELLED");
            }
            Set_Sql_Statement_Observer({});
            return;
        }
        if (form_sales && form_sales->isVisible()) {
            say("READY");
            timer->stop();
        }
    });
    timer->start();
}

int runProgram(int argc, char** argv)
{
    g_mode = QString::fromLatin1(argv[2]);
    // A signal at the login ends the program there: no statement reaches the
    // shop's database after it (no upgrade, no settings read without a login).
    if (g_mode == QLatin1String("login"))
        Set_Sql_Statement_Observer([](const QString& sql, int) {
            if (Termination_Requested()) say(("SQL AFTER THE SIGNAL " + sql.simplified().left(60)).toUtf8().constData());
        });
    // The fill in small steps: it runs long enough for the signal.
    if (g_mode == QLatin1String("filling")) Database_Upkeep::First_Index_Step = 63;
    qAddPreRoutine([] { QTimer::singleShot(0, [] { driveProgram(); }); });
    const int rc = Run_Corvane(argc, argv);
    say("ENDED");
    return rc;
}

} // namespace

class TestTermination : public QObject {
    Q_OBJECT
private slots:
    void signalEndsTheProgram_data();
    void signalEndsTheProgram();
};

void TestTermination::signalEndsTheProgram_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM at the login") << "login" << int(SIGTERM);
    QTest::newRow("SIGTERM with the sales window open") << "sales" << int(SIGTERM);
    QTest::newRow("SIGINT with the sales window open") << "sales" << int(SIGINT);
    QTest::newRow("SIGTERM during a long statement") << "statement" << int(SIGTERM);
    QTest::newRow("SIGTERM while a list reads off its thread") << "reading" << int(SIGTERM);
    QTest::newRow("SIGTERM while the item search index is filled") << "filling" << int(SIGTERM);
}

void TestTermination::signalEndsTheProgram()
{
    QFETCH(QString, mode);
    QFETCH(int, signal);
    MainWindowFixture f;
    constexpr int Items = 30000;
    if (mode == QLatin1String("filling")) {
        // The shop as the version before the index had it, with its items.
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Drop_Item_Search_Index(c);
        Sql_Exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                   "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, ZHUANG_TAI) "
                                   "VALUES (:I, '69' || LPAD(:I, 11, '0'), '茶叶' || :I || '号', 12.5 + MOD(:I, 9), 1); "
                                   "I = I + 1; END END")
                           .arg(Items));
        Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(Items));
        c.close();
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_HOME"), f.folder.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--program"), mode});
    QVERIFY(program.waitForStarted());
    QByteArray out;
    QElapsedTimer wait;
    wait.start();
    while (!out.contains("READY") && wait.elapsed() < 60000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        out += program.readAllStandardOutput();
    }
    QVERIFY2(out.contains("READY"), (out + program.readAllStandardError()).constData());

    QElapsedTimer ending;
    ending.start();
    // The signal lands in the statement, or just before it: the program
    // cancels the running statement again each second until it ends.
    ::kill(pid_t(program.processId()), signal);
    QVERIFY2(program.waitForFinished(60000), "still running a minute after the signal");
    qInfo("ended %lld ms after the signal", ending.elapsed());
    out += program.readAllStandardOutput();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(out.contains("ENDED"));   // through the program's own way out
    QVERIFY2(!out.contains("SQL AFTER THE SIGNAL"), out.constData());

    // The database opens cleanly afterwards.
    Connection c(QStringLiteral("after"));
    QString error;
    QVERIFY2(c.open(f.folder.params(), &error), qPrintable(error));
    QCOMPARE(Sql_Value(c, QStringLiteral("select count(*) from YUAN_GONG_BIAO where DAI_MA = 'admin'")).toInt(), 1);
    if (mode == QLatin1String("statement")) {
        QVERIFY2(out.contains("CANCELLED") && !out.contains("NOT CANCELLED"), out.constData());
        // The open document was rolled back whole.
        QCOMPARE(Sql_Value(c, QStringLiteral("select count(*) from CANG_KU_BIAO where ID = 990001")).toInt(), 0);
    }
    if (mode != QLatin1String("login")) {
        // The session ended cleanly: its mark is gone.
        QVERIFY(!QFileInfo::exists(Tform_main::Session_Mark_Path()));
    }
    if (mode == QLatin1String("filling")) {
        // Stopped part way, every item up to the fill's mark in the index
        // and none above it.
        QCOMPARE(Item_Fragments_State(c), Item_Index::Filling);
        const qint64 mark = Sql_Value(c, QStringLiteral("select %1 from RDB$DATABASE").arg(Lookup_Sql::Item_Fragments_Mark())).toLongLong();
        qInfo("the fill stopped with the items up to %lld filled", mark);
        QVERIFY(mark >= 1 && mark < Items);
        Sql_Exec(c, QStringLiteral("delete from SHANG_PIN_BIAO where ID > ?"), {mark});
        QCOMPARE(Index_Bits_Held(c, Lookup_Sql::Item_Fragment_Table), Index_Bits_Expected(c, Lookup_Sql::Item_Fragment_Table));
    }
    if (mode == QLatin1String("reading")) {
        // The list's read was stopped in the engine, not left to its end,
        // and nothing of it is left in the database.
        QVERIFY2(out.contains("SORT STOPPED") && !out.contains("SORT ENDED"), out.constData());
        QCOMPARE(Sql_Value(c, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID<>CURRENT_CONNECTION "
                                             "and coalesce(MON$SYSTEM_FLAG, 0)=0"))
                     .toInt(),
                 0);
    }
    c.close();
}

int main(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--program") == 0) return runProgram(argc, argv);
    Test_Application app(argc, argv);
    TestTermination test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_termination.moc"
