// A read stopped off the window's thread, on the embedded engine and on a
// private server: the stop returns at once while the engine still sorts a
// three-fold cross join of RDB$TYPES (which the client's own cancel does not
// reach on a server), the window's loop takes a key at once, another
// connection writes meanwhile; the read then ends on its own thread, its
// statement stopped in the engine and nothing of its attachment left, and
// neither its rows nor its end reach the owner. A stop never waits for the
// work, whether by cancel, a newer start or the owner's end. The program's
// end waits for stopped reads a few seconds at most and leaves nothing open
// on the server (this executable run again with "--end", as a program).
#include "core/background_read.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/held_reads.h"
#include "support/window_input.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QtTest>

#include <atomic>
#include <cstdio>

namespace {

// Statements of the attachment the engine runs now.
int runningStatements(Connection& monitor, qint64 attachment)
{
    return Sql_Value(monitor, QStringLiteral("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID=? and MON$STATE=1"),
                     {attachment})
        .toInt();
}

// The attachment itself, and transactions it holds.
int attachmentsAndTransactions(Connection& monitor, qint64 attachment)
{
    return Sql_Value(monitor, QStringLiteral("select (select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID=:A) "
                                             "+ (select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID=:A) "
                                             "from RDB$DATABASE"),
                     {attachment, attachment})
        .toInt();
}

void say(const QByteArray& text)
{
    std::printf("%s\n", text.constData());
    std::fflush(stdout);
}

ConnectionParams paramsOf(const QStringList& args)
{
    ConnectionParams p;
    p.host = args.value(0) == QLatin1String("-") ? QString() : args.value(0);
    p.port = args.value(1).toInt();
    p.database = args.value(2);
    p.password = args.value(3);
    return p;
}

// The program: a read on the sorted statement (or held outside the engine)
// dropped as its owner goes, then the application's end. Says RUNNING
// once the engine runs the statement, ENDED after the application's end.
int runProgram(int argc, char** argv)
{
    const QString mode = QString::fromLatin1(argv[2]);
    QStringList args;
    for (int i = 3; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const ConnectionParams params = paramsOf(args);
    {
        QCoreApplication app(argc, argv);
        static auto* held = new Read_Hold;   // never let go
        std::atomic<qint64> attachment{0};
        {
            Background_Read read;
            read.start(params,
                       std::function<void(Background_Job&)>([mode, &attachment](Background_Job& job) {
                           Connection& c = job.connection();
                           attachment = Attachment_Id(c);
                           if (mode == QLatin1String("held")) held->enter();
                           QSqlQuery q = Sql_Exec(c, Sorted_Statement);
                           q.next();
                       }),
                       {});
            Connection monitor(QStringLiteral("program_monitor"));
            if (!monitor.open(params)) return 2;
            if (!QTest::qWaitFor([&] { return attachment.load() != 0; }, 60000)) return 3;
            if (mode == QLatin1String("held")) {
                if (!QTest::qWaitFor([] { return held->entered(); }, 60000)) return 4;
            } else if (!QTest::qWaitFor([&] { return runningStatements(monitor, attachment) == 1; }, 60000)) {
                return 5;
            }
            monitor.close();
            say("RUNNING " + QByteArray::number(attachment.load()));
        }
        // The read is dropped with its owner; the application's end waits.
    }
    say("ENDED");
    return 0;
}

} // namespace

class TestStoppedReads : public QObject {
    Q_OBJECT
private:
    FirebirdServerFixture server;
    std::unique_ptr<ProgramFolderFixture> folder;
    ConnectionParams serverParams;

    ConnectionParams paramsFor(const QString& engine) const
    {
        return engine == QLatin1String("server") ? serverParams : folder->params();
    }
    static void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("embedded") << QStringLiteral("embedded");
        QTest::newRow("server") << QStringLiteral("server");
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.startWithDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
        serverParams = server.params(QStringLiteral("shop.fdb"));
    }
    void init()
    {
        folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY2(folder->ok(), qPrintable(folder->error()));
    }
    void cleanup()
    {
        QVERIFY(Wait_For_Stopped_Reads(30000));
        folder.reset();
    }

    void stopLeavesTheWindowAtOnce_data() { engines(); }
    void stopLeavesTheWindowAtOnce()
    {
        QFETCH(QString, engine);
        const ConnectionParams params = paramsFor(engine);
        Connection monitor(QStringLiteral("monitor"));
        Connection till2(QStringLiteral("till2"));
        QString error;
        QVERIFY2(monitor.open(params, &error), qPrintable(error));
        QVERIFY2(till2.open(params, &error), qPrintable(error));

        QLineEdit window;
        window.show();
        auto* read = new Background_Read(&window);
        struct Outcome {
            std::atomic<qint64> attachment{0};
            std::atomic<bool> stoppedInEngine{false};
            std::atomic<int> rows{0};
        };
        auto outcome = std::make_shared<Outcome>();
        auto handedOver = std::make_shared<int>(0);
        read->start(params,
                    std::function<void(Background_Job&)>([outcome, handedOver](Background_Job& job) {
                        Connection& c = job.connection();
                        outcome->attachment = Attachment_Id(c);
                        try {
                            QSqlQuery q = Sql_Exec(c, Sorted_Statement);
                            while (q.next()) {
                                ++outcome->rows;
                                job.post([handedOver] { ++*handedOver; });
                            }
                            if (q.lastError().isValid()) outcome->stoppedInEngine = true;
                        } catch (const DbError&) {
                            outcome->stoppedInEngine = true;
                        }
                    }),
                    [handedOver](const QString&) { ++*handedOver; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome->attachment.load() != 0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(runningStatements(monitor, outcome->attachment), 1, 30000);

        // Another connection writes meanwhile, without waiting for the read.
        {
            Transaction t(till2);
            Sql_Exec(till2, QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) values (990001, 'STOP1', 'STOP TEST')"));
            t.commit();
        }
        QCOMPARE(runningStatements(monitor, outcome->attachment), 1);

        QElapsedTimer clock;
        clock.start();
        read->cancel();
        const qint64 stopped = clock.elapsed();
        QVERIFY(!read->running());
        // The window's loop takes a key at once.
        Window_Key_Later(&window, Qt::Key_X);
        QTRY_COMPARE_WITH_TIMEOUT(window.text(), QStringLiteral("x"), 30000);
        const qint64 keyTaken = clock.elapsed();
        // The read ends on its own thread, its statement stopped in the
        // engine (not run to its end), nothing of it left there.
        QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 60000);
        const qint64 ended = clock.elapsed();
        qInfo("%s: stop returned after %lld ms, a key taken after %lld ms, the read ended after %lld ms",
              qPrintable(engine), stopped, keyTaken, ended);
        QVERIFY(outcome->stoppedInEngine);
        QCOMPARE(outcome->rows.load(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(attachmentsAndTransactions(monitor, outcome->attachment), 0, 30000);
        // Nothing reached the owner.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(*handedOver, 0);
        QCOMPARE(Sql_Value(monitor, QStringLiteral("select count(*) from SHANG_PIN_BIAO where ID=990001")).toInt(), 1);
        Sql_Exec(monitor, QStringLiteral("delete from SHANG_PIN_BIAO where ID=990001"));
        till2.close();
        monitor.close();
    }

    // The work is held outside the engine: the stop returns all the same,
    // the read goes on as a stopped read and ends when let go; its rows and
    // its end reach nobody, a newer read's do.
    void stopNeverWaitsForTheWork_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("a newer start") << QStringLiteral("start");
        QTest::newRow("the owner's end") << QStringLiteral("owner");
    }
    void stopNeverWaitsForTheWork()
    {
        QFETCH(QString, stop);
        const ConnectionParams params = folder->params();
        auto latch = std::make_shared<Read_Hold>();
        const Read_Hold_Release release{latch};
        auto owner = std::make_unique<QObject>();
        auto* read = new Background_Read(owner.get());
        auto handedOver = std::make_shared<int>(0);
        read->start(params,
                    std::function<void(Background_Job&)>([latch, handedOver](Background_Job& job) {
                        Sql_Value(job.connection(), QStringLiteral("select 1 from RDB$DATABASE"));
                        latch->enter();
                        // Rows read after the stop.
                        for (int i = 0; i < 3; ++i) job.post([handedOver] { ++*handedOver; });
                    }),
                    [handedOver](const QString&) { ++*handedOver; });
        QTRY_VERIFY_WITH_TIMEOUT(latch->entered(), 30000);

        auto newer = std::make_shared<QString>(QStringLiteral("none"));
        QElapsedTimer clock;
        clock.start();
        if (stop == QLatin1String("cancel")) {
            read->cancel();
        } else if (stop == QLatin1String("start")) {
            read->start(params,
                        std::function<void(Connection&)>([newer](Connection& c) {
                            *newer = Sql_Value(c, QStringLiteral("select cast('newer' as varchar(10)) from RDB$DATABASE")).toString();
                        }),
                        [newer](const QString& error) { *newer += error; });
        } else {
            owner.reset();
        }
        qInfo("the stop returned after %lld ms", clock.elapsed());
        // Still held: the stop did not wait for it.
        QCOMPARE(Stopped_Reads_Running(), 1);
        if (stop == QLatin1String("start")) QTRY_COMPARE_WITH_TIMEOUT(*newer, QStringLiteral("newer"), 30000);

        latch->letGo();
        QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 30000);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(*handedOver, 0);
        if (stop == QLatin1String("start")) QCOMPARE(*newer, QStringLiteral("newer"));
    }

    // The program ends on its own way soon after the read it dropped: a
    // read in the engine's sort is cancelled there, one held outside the
    // engine is cut off it; the wait for it is bounded. Nothing of its
    // attachment stays on the server; the embedded database opens cleanly.
    void programEndIsBounded_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("mode");
        for (const char* engine : {"embedded", "server"})
            for (const char* mode : {"statement", "held"})
                QTest::addRow("%s, %s", engine, mode) << QString::fromLatin1(engine) << QString::fromLatin1(mode);
    }
    void programEndIsBounded()
    {
        QFETCH(QString, engine);
        QFETCH(QString, mode);
        const ConnectionParams params = paramsFor(engine);
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--end"), mode, params.host.isEmpty() ? QStringLiteral("-") : params.host,
                       QString::number(params.port), params.database, params.password});
        QVERIFY(program.waitForStarted());
        QByteArray out;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         program.waitForReadyRead(100);
                         out += program.readAllStandardOutput();
                         return out.contains("RUNNING") || program.state() != QProcess::Running;
                     },
                     120000),
                 out.constData());
        QVERIFY2(out.contains("RUNNING"), out.constData());
        const qint64 attachment = out.mid(out.indexOf("RUNNING") + 8).trimmed().split('\n').value(0).toLongLong();
        QVERIFY(attachment != 0);
        QElapsedTimer ending;
        ending.start();
        QVERIFY2(program.waitForFinished(60000), "still running a minute after its read was dropped");
        qInfo("%s, %s: the program ended %lld ms after it dropped its read", qPrintable(engine), qPrintable(mode),
              ending.elapsed());
        out += program.readAllStandardOutput();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(out.contains("ENDED"), out.constData());

        Connection after(QStringLiteral("after"));
        QString error;
        QVERIFY2(after.open(params, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(attachmentsAndTransactions(after, attachment), 0, 30000);
        QCOMPARE(Sql_Value(after, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID<>CURRENT_CONNECTION "
                                                 "and coalesce(MON$SYSTEM_FLAG, 0)=0"))
                     .toInt(),
                 0);
        after.close();
    }
};

int main(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--end") == 0) return runProgram(argc, argv);
    Test_Application app(argc, argv);
    TestStoppedReads test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stopped_reads.moc"
