// The one document transaction: a run that meets an update conflict is
// rolled back and run again, nothing else is; two processes writing
// documents over the same rows lose no change; a writer stopped while it
// holds the writers' turn delays the others' documents a few times, never
// stops them.
#include "core/document.h"
#include "core/sql.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>

namespace {

const char* const Counter_Table =
    "create table DOC_COUNTER (ID integer not null primary key, N integer default 0 not null)";

void makeCounters(Connection& c)
{
    Sql_Exec(c, QString::fromLatin1(Counter_Table));
    Sql_Exec(c, QStringLiteral("insert into DOC_COUNTER (ID, N) values (1, 0)"));
    Sql_Exec(c, QStringLiteral("insert into DOC_COUNTER (ID, N) values (2, 0)"));
}

int counter(Connection& c, int id)
{
    return Sql_Value(c, QStringLiteral("select N from DOC_COUNTER where ID = ?"), {id}).toInt();
}

// A writer process: --writer <host> <port> <database> <password> <documents> <go file> <order>
// Each document adds 1 to both counters (order "12" or "21"); after each
// commit it prints "WROTE <transactions run>".
int runWriter(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 9) return 2;
    ConnectionParams p;
    p.host = a[2];
    p.port = a[3].toInt();
    p.database = a[4];
    p.password = a[5];
    const int documents = a[6].toInt();
    const QString go = a[7];
    const QList<int> order = a[8] == QLatin1String("21") ? QList<int>{2, 1} : QList<int>{1, 2};
    Connection c(QStringLiteral("writer"));
    QString error;
    if (!c.open(p, &error)) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(error));
        return 3;
    }
    while (!QFile::exists(go)) QThread::msleep(5);
    try {
        for (int n = 0; n < documents; ++n) {
            const Document_Write w = Write_Document(c, [&] {
                for (int id : order) Sql_Exec(c, QStringLiteral("update DOC_COUNTER set N = N + 1 where ID = ?"), {id});
            });
            std::printf("WROTE %d\n", w.attempts);
            std::fflush(stdout);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "write: %s\n", qPrintable(e.message()));
        return 4;
    }
    return 0;
}

} // namespace

class TestDocumentWrite : public QObject {
    Q_OBJECT
private slots:
    void conflictRunsTheWholeDocumentAgain();
    void otherErrorsReachTheCallerAfterOneRun();
    void twoProcessesLoseNoChange();
    void stoppedHolderOfTheTurn();
};

// Another writer commits a change of the row after this document's
// transaction began: the engine refuses the update, the document runs again
// in a new transaction and then stores both changes.
void TestDocumentWrite::conflictRunsTheWholeDocumentAgain()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection doc(QStringLiteral("doc")), other(QStringLiteral("other"));
    QVERIFY(doc.open(f.params()));
    QVERIFY(other.open(f.params()));
    makeCounters(doc);

    int runs = 0;
    const Document_Write w = Write_Document(doc, [&](int attempt) {
        ++runs;
        Sql_Exec(doc, QStringLiteral("select N from DOC_COUNTER where ID = 1"));   // the snapshot is taken
        if (attempt == 1) {
            Transaction t(other);
            Sql_Exec(other, QStringLiteral("update DOC_COUNTER set N = N + 10 where ID = 1"));
            t.commit();
        }
        Sql_Exec(doc, QStringLiteral("update DOC_COUNTER set N = N + 1 where ID = 1"));
        Sql_Exec(doc, QStringLiteral("update DOC_COUNTER set N = N + 1 where ID = 2"));
    });
    QCOMPARE(w.attempts, 2);
    QCOMPARE(runs, 2);
    QVERIFY(!doc.inTransaction());
    QCOMPARE(counter(other, 1), 11);
    QCOMPARE(counter(other, 2), 1);
}

void TestDocumentWrite::otherErrorsReachTheCallerAfterOneRun()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c(QStringLiteral("doc"));
    QVERIFY(c.open(f.params()));
    makeCounters(c);
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const QList<Case> cases = {
        {"duplicate key", [&] { Sql_Exec(c, QStringLiteral("insert into DOC_COUNTER (ID, N) values (1, 5)")); }},
        {"bad statement", [&] { Sql_Exec(c, QStringLiteral("update NO_SUCH_TABLE set N = 1")); }},
        {"refusal", [&] { throw std::runtime_error("refused"); }},
    };
    for (const Case& k : cases) {
        int runs = 0;
        bool thrown = false;
        try {
            Write_Document(c, [&] {
                ++runs;
                Sql_Exec(c, QStringLiteral("update DOC_COUNTER set N = N + 1 where ID = 2"));
                k.fail();
            });
        } catch (const DbError& e) {
            thrown = true;
            QVERIFY2(!Is_Update_Conflict(e), k.name);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY2(thrown, k.name);
        QVERIFY2(runs == 1, k.name);
        QVERIFY2(!c.inTransaction(), k.name);
        QVERIFY2(counter(c, 2) == 0, k.name);   // rolled back
    }
    // A document inside an open transaction is refused before it runs.
    c.begin();
    int runs = 0;
    QVERIFY_THROWS_EXCEPTION(DbError, Write_Document(c, [&] { ++runs; }));
    QCOMPARE(runs, 0);
    c.rollback();
}

// Two processes, one server: each adds 1 to both counters 200 times.
void TestDocumentWrite::twoProcessesLoseNoChange()
{
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    const ConnectionParams p = server.params(QStringLiteral("shop.fdb"));
    Connection c(QStringLiteral("office"));
    QVERIFY2(c.open(p, &error), qPrintable(error));
    makeCounters(c);

    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    const int documents = 200;
    auto args = [&](const char* order) {
        return QStringList{QStringLiteral("--writer"), p.host, QString::number(p.port), p.database, p.password,
                           QString::number(documents), go, QString::fromLatin1(order)};
    };
    QProcess w1, w2;
    w1.start(QCoreApplication::applicationFilePath(), args("12"));
    w2.start(QCoreApplication::applicationFilePath(), args("12"));
    QVERIFY(w1.waitForStarted());
    QVERIFY(w2.waitForStarted());
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(w1.waitForFinished(300000));
    QVERIFY(w2.waitForFinished(300000));
    QVERIFY2(w1.exitStatus() == QProcess::NormalExit && w1.exitCode() == 0, w1.readAllStandardError().constData());
    QVERIFY2(w2.exitStatus() == QProcess::NormalExit && w2.exitCode() == 0, w2.readAllStandardError().constData());

    int written = 0, transactions = 0;
    for (const QByteArray& line : (w1.readAllStandardOutput() + w2.readAllStandardOutput()).split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) != "WROTE") continue;
        ++written;
        QVERIFY(f.value(1).toInt() >= 1);
        transactions += f.value(1).toInt();
    }
    QCOMPARE(written, 2 * documents);
    qInfo("%d documents took %d transactions", written, transactions);
    QCOMPARE(counter(c, 1), 2 * documents);
    QCOMPARE(counter(c, 2), 2 * documents);
    c.close();
}

// Another connection holds the turn and never gives it back (a till stopped
// while it wrote a document again): each of the first documents here waits
// for it as long as a wait lasts, then is written without it; after
// Document_Turn_Timeouts such waits in a row the next ones do not wait.
void TestDocumentWrite::stoppedHolderOfTheTurn()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection doc(QStringLiteral("doc")), stopped(QStringLiteral("stopped"));
    QVERIFY(doc.open(f.params()));
    QVERIFY(stopped.open(f.params()));
    makeCounters(doc);
    Sql_Exec(doc, QStringLiteral("create table %1 (ID integer not null primary key)").arg(QLatin1String(Document_Turn_Table)));
    Sql_Exec(doc, QStringLiteral("insert into %1 (ID) values (1)").arg(QLatin1String(Document_Turn_Table)));

    stopped.begin();
    Sql_Exec(stopped, QStringLiteral("update %1 set ID = ID where ID = 1").arg(QLatin1String(Document_Turn_Table)));
    int waits = 0;
    Set_Sql_Statement_Observer([&](const QString& sql, int) {
        if (sql.startsWith(QStringLiteral("SELECT ID FROM %1").arg(QLatin1String(Document_Turn_Table)))) ++waits;
    });
    const auto unobserve = qScopeGuard([] { Set_Sql_Statement_Observer({}); });
    const int documents = Document_Turn_Timeouts + 2;
    for (int n = 1; n <= documents; ++n) {
        QElapsedTimer clock;
        clock.start();
        const Document_Write w = Write_Document(doc, [&] {
            Sql_Exec(doc, QStringLiteral("update DOC_COUNTER set N = N + 1 where ID = 1"));
        });
        QCOMPARE(w.attempts, 1);
        qInfo("document %d written after %lld ms", n, clock.elapsed());
    }
    QCOMPARE(waits, Document_Turn_Timeouts);
    QCOMPARE(counter(doc, 1), documents);
    stopped.rollback();
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--writer") == 0) return runWriter(argc, argv);
    QCoreApplication app(argc, argv);
    TestDocumentWrite test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_document_write.moc"
