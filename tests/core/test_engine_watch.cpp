// The engine watch sees every call the thread makes to the database client,
// whichever road the call takes (Qt's driver, the look-ups' direct calls, a
// definition helper), with the records the engine read for each: a read by
// a key reads one row whatever the table holds, a scan reads them all, and
// the work of another thread is not this thread's.
#include "core/db_helpers.h"
#include "core/engine_transactions.h"
#include "core/engine_watch.h"
#include "core/lookup_statements.h"
#include "core/sql.h"
#include "support/fixtures.h"

#include <QtTest>
#include <thread>

namespace {

struct Seen {
    QList<Engine_Call> calls;
    // The reads of every call on the statement's text, by table name.
    QHash<QString, qint64> readsOf(const QString& sql, const QHash<int, QString>& names) const
    {
        QHash<QString, qint64> reads;
        for (const Engine_Call& call : calls)
            if (call.sql == sql)
                for (auto it = call.reads.cbegin(); it != call.reads.cend(); ++it) reads[names.value(it.key())] += it.value();
        return reads;
    }
    int count(Engine_Call::Kind kind) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [kind](const Engine_Call& c) { return c.kind == kind; }));
    }
    QStringList statements() const
    {
        QStringList s;
        for (const Engine_Call& call : calls)
            if (call.kind == Engine_Call::Kind::Statement) s << call.sql;
        return s;
    }
};

QHash<int, QString> relationNames(Connection& c)
{
    QHash<int, QString> names;
    QSqlQuery q = Sql_Exec(c, "select RDB$RELATION_ID, trim(RDB$RELATION_NAME) from RDB$RELATIONS");
    while (q.next()) names[q.value(0).toInt()] = q.value(1).toString();
    return names;
}

} // namespace

class TestEngineWatch : public QObject {
    Q_OBJECT
private slots:
    void inTheCallsWay();
    void everyRoadIsSeen();
    void readsByTable_data();
    void readsByTable();
    void otherThreadsAreNotSeen();
    void attachmentsAreSeen();
};

void TestEngineWatch::inTheCallsWay() { QVERIFY(Engine_Call_Watch::In_Place()); }

void TestEngineWatch::everyRoadIsSeen()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Sql_Exec(c, "create table T_WATCH (ID integer not null primary key, NAME varchar(40))");
    Sql_Exec(c, "insert into T_WATCH values (1, 'a')");
    Seen seen;
    {
        Engine_Call_Watch watch([&](const Engine_Call& call) { seen.calls << call; });
        // Qt's driver, outside a transaction of ours: its own start, the
        // statement, the rows, its commit.
        QSqlQuery q = Sql_Exec(c, "select NAME from T_WATCH");
        while (q.next()) {}
        q.finish();
        q = QSqlQuery();
        // A written row in a transaction of ours.
        {
            Transaction t(c);
            Sql_Exec(c, "update T_WATCH set NAME='b' where ID=1");
            t.commit();
        }
        // A small read, through the client directly (no start: the
        // connection's standing transaction, started at its first).
        Read_Small(c, "select NAME from T_WATCH where ID=?", {1});
        Read_Small(c, "select NAME from T_WATCH where ID=?", {1});
        // A definition run at once in a transaction of its own.
        Exec_Definition_No_Wait(c, "create index T_WATCH_NAME on T_WATCH (NAME)");
    }
    const QStringList statements = seen.statements();
    QVERIFY2(statements.contains("select NAME from T_WATCH"), qPrintable(statements.join(" | ")));
    QVERIFY(statements.contains("update T_WATCH set NAME='b' where ID=1"));
    QCOMPARE(statements.count("select NAME from T_WATCH where ID=?"), 2);
    QVERIFY(statements.contains("create index T_WATCH_NAME on T_WATCH (NAME)"));
    for (const Engine_Call& call : seen.calls) {
        if (call.kind != Engine_Call::Kind::Statement) continue;
        QCOMPARE(call.definition, call.sql.startsWith("create"));
        QCOMPARE(call.changes, !call.sql.startsWith("select"));
    }
    // The driver's select: its rows fetched under its text, then the end.
    int rows = 0;
    for (const Engine_Call& call : seen.calls)
        if (call.kind == Engine_Call::Kind::Fetch && call.sql == "select NAME from T_WATCH") rows += call.row ? 1 : 0;
    QCOMPARE(rows, 1);
    // Starts: the driver's own (select), ours (update), the look-ups'
    // standing one, the definition's; each ended.
    QCOMPARE(seen.count(Engine_Call::Kind::Start), 4);
    QList<bool> readOnly;
    for (const Engine_Call& call : seen.calls)
        if (call.kind == Engine_Call::Kind::Start) readOnly << call.readOnly;
    QCOMPARE(readOnly, (QList<bool>{false, false, true, false}));
    // The commits: the select's (nothing changed), the update's and the
    // definition's (changes); the standing transaction ended by the
    // definition (its look-ups let go).
    QList<bool> changes;
    for (const Engine_Call& call : seen.calls)
        if (call.kind == Engine_Call::Kind::Commit) changes << call.changes;
    QCOMPARE(changes, (QList<bool>{false, true, true}));
    c.close();
}

void TestEngineWatch::readsByTable_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("10 rows") << 10;
    QTest::newRow("1000 rows") << 1000;
}

void TestEngineWatch::readsByTable()
{
    QFETCH(int, rows);
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Sql_Exec(c, "create table T_WATCH (ID integer not null primary key, NAME varchar(40))");
    Sql_Exec(c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                               "insert into T_WATCH values (:i, 'n' || :i); i = i + 1; end end")
                    .arg(rows));
    const QHash<int, QString> names = relationNames(c);
    Seen seen;
    const QString byKey = QStringLiteral("select NAME from T_WATCH where ID=?");
    const QString scan = QStringLiteral("select count(*) from T_WATCH where NAME starting with 'n'");
    const QString firstRows = QStringLiteral("select first 5 NAME from T_WATCH order by ID");
    {
        Engine_Call_Watch watch([&](const Engine_Call& call) { seen.calls << call; }, Engine_Call_Watch::Reads::Counted);
        Sql_Value(c, byKey, {1});
        Sql_Value(c, scan);
        Read_Small(c, byKey, {2});
        QSqlQuery q = Sql_Exec(c, firstRows);
        while (q.next()) {}
    }
    // A key reads its row, a scan every row, the first rows by the key's
    // order as many as asked for, whatever the table holds.
    QCOMPARE(seen.readsOf(byKey, names).value("T_WATCH"), 2);
    QCOMPARE(seen.readsOf(scan, names).value("T_WATCH"), rows);
    QCOMPARE(seen.readsOf(firstRows, names).value("T_WATCH"), 5);
    c.close();
}

void TestEngineWatch::otherThreadsAreNotSeen()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Seen seen;
    {
        Engine_Call_Watch watch([&](const Engine_Call& call) { seen.calls << call; }, Engine_Call_Watch::Reads::Counted);
        std::thread other([&] {
            Connection own(QStringLiteral("other_thread"));
            if (!own.open(f.params())) return;
            Sql_Value(own, "select count(*) from RDB$RELATIONS");
            own.close();
        });
        other.join();
    }
    QCOMPARE(seen.calls.size(), 0);
}

void TestEngineWatch::attachmentsAreSeen()
{
    // An attachment opened and closed on the thread, each with its time.
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection keep;
    QVERIFY(keep.open(f.params()));
    Seen seen;
    {
        Engine_Call_Watch watch([&](const Engine_Call& call) { seen.calls << call; });
        Connection c(QStringLiteral("watched_attachment"));
        QVERIFY(c.open(f.params()));
        c.close();
    }
    QCOMPARE(seen.count(Engine_Call::Kind::Attach), 1);
    QCOMPARE(seen.count(Engine_Call::Kind::Detach), 1);
    for (const Engine_Call& call : seen.calls) QVERIFY(call.ms >= 0);
    keep.close();
}

QTEST_MAIN(TestEngineWatch)
#include "test_engine_watch.moc"
