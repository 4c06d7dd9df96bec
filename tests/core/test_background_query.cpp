// A query opened off the window's thread: the event loop turns while a slow
// statement runs, Esc's stop returns at once (the read ends on its own
// thread, cancelled in the engine) and the query is usable again, the rows and their order are the statement's
// (paged and whole), and a failure reaches the caller as a user's text.
#include "core/background_query.h"
#include "core/background_read.h"
#include "core/db_helpers.h"
#include "core/sql.h"
#include "support/at_once.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

namespace {
// Tens of millions of rows to count: seconds of the engine's work.
const QString Slow_Statement = QStringLiteral(
    "select count(*) as N from RDB$TYPES a cross join RDB$TYPES b cross join RDB$TYPES c");

QList<QVariantList> rowsOf(TDataSet& q)
{
    QList<QVariantList> rows;
    q.FetchAll();
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList row;
        for (int i = 0; i < q.FieldCount(); ++i) row << q.Fields(i)->Value();
        rows << row;
    }
    return rows;
}
} // namespace

class TestBackgroundQuery : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFolderFixture> f;
private slots:
    void init()
    {
        f = std::make_unique<ProgramFolderFixture>();
        QVERIFY2(f->ok(), qPrintable(f->error()));
        QString error;
        QVERIFY2(Shared_Connection().open(f->params(), &error), qPrintable(error));
    }
    void cleanup()
    {
        Shared_Connection().close();
        f.reset();
    }

    void eventLoopTurnsAndStopEndsTheStatement()
    {
        Background_Query q;
        q.SetSQL(Slow_Statement);
        bool opened = false;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        QElapsedTimer t;
        t.start();
        q.Open_In_Background([&](const QString&) { opened = true; });
        // The call returns at once; the engine works on its own thread.
        QVERIFY2(Happened_At_Once("the opening handed to its thread", t.elapsed()), qPrintable(QString::number(t.elapsed())));
        QVERIFY(q.Opening());
        QVERIFY(!q.Active());
        // A while, and until ten ticks of 20 ms came: a loaded machine gives
        // them later, only a loop that stood still gives fewer.
        QTest::qWait(600);
        (void)QTest::qWaitFor([&] { return ticks >= 10; }, 30000);
        qInfo("the event loop turned %d times in %lld ms", ticks, t.elapsed());
        QVERIFY2(!opened, "the slow statement should still run");
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        // The stop returns at once; the read ends on its own thread, its
        // statement cancelled in the engine, and nothing of it arrives.
        t.restart();
        q.Cancel_Opening();
        const qint64 stop = t.elapsed();
        QVERIFY2(Happened_At_Once("the opening stopped", stop), qPrintable(QString::number(stop)));
        QVERIFY(!q.Opening());
        QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 30000);
        qInfo("the stop returned after %lld ms, the read ended %lld ms after it", stop, t.elapsed());
        QCoreApplication::sendPostedEvents();
        QVERIFY(!opened);
        QVERIFY(!q.Active());

        // The query works again.
        q.SetSQL(QStringLiteral("select count(*) as N from RDB$TYPES"));
        QString error = QStringLiteral("none");
        q.Open_In_Background([&](const QString& e) { error = e; });
        QTRY_VERIFY(q.Active());
        QCOMPARE(error, QString());
        QCOMPARE(q.FieldByName("N")->AsInteger(), Sql_Value(Shared_Connection(), "select count(*) from RDB$TYPES").toInt());
    }

    // The same rows in the same order as the statement opened the usual
    // way, for a paged query read past its first pages and an unpaged one.
    void rowsAndOrderAreTheStatements_data()
    {
        QTest::addColumn<bool>("paged");
        QTest::newRow("paged") << true;
        QTest::newRow("whole") << false;
    }
    void rowsAndOrderAreTheStatements()
    {
        QFETCH(bool, paged);
        const QString sql = QStringLiteral(
            "select a.RDB$TYPE_NAME as NAME, a.RDB$TYPE as T, b.RDB$FIELD_NAME as F, cast(a.RDB$TYPE as numeric(18,2)) / 3 as M "
            "from RDB$TYPES a cross join (select first 5 RDB$FIELD_NAME from RDB$TYPES order by RDB$FIELD_NAME, RDB$TYPE) b "
            "where a.RDB$TYPE >= :LOW order by 1, 2, 3");
        TZQuery plain;
        plain.SetSQL(sql);
        plain.ParamByName("LOW")->SetAsInteger(1);
        plain.Open();
        const QList<QVariantList> expected = rowsOf(plain);
        QVERIFY(expected.size() > Paged_First_Rows + Paged_Fetch_Rows);

        Background_Query q;
        q.SetPaged(paged);
        q.SetSQL(sql);
        q.ParamByName("LOW")->SetAsInteger(1);
        q.Open_In_Background([](const QString&) {});
        QTRY_VERIFY(q.Active());
        QCOMPARE(q.CanFetchMore(), paged);
        if (paged) QCOMPARE(q.RecordCount(), Paged_First_Rows);
        QCOMPARE(q.FieldByName("M")->DataType(), plain.FieldByName("M")->DataType());
        QCOMPARE(rowsOf(q), expected);
    }

    void failureIsTheUsersText()
    {
        Background_Query q;
        q.SetSQL(QStringLiteral("select NO_SUCH_COLUMN from RDB$DATABASE"));
        QString error;
        bool opened = false;
        q.Open_In_Background([&](const QString& e) {
            opened = true;
            error = e;
        });
        QTRY_VERIFY(opened);
        QVERIFY(!q.Active());
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(QStringLiteral("NO_SUCH_COLUMN")) && !error.contains(QStringLiteral("Column unknown")),
                 qPrintable(error));
    }

    // A later opening drops the running one; waiting delivers at once.
    void newerOpeningWinsAndFinishWaits()
    {
        Background_Query q;
        q.SetSQL(Slow_Statement);
        int first = 0;
        q.Open_In_Background([&](const QString&) { ++first; });
        q.SetSQL(QStringLiteral("select 7 as N from RDB$DATABASE"));
        int second = 0;
        q.Open_In_Background([&](const QString&) { ++second; });
        QVERIFY(q.Finish_Opening());
        QCOMPARE(second, 1);
        QCOMPARE(q.FieldByName("N")->AsInteger(), 7);
        // The dropped opening's thread has ended and whatever it posted has
        // been handled: its opened never ran.
        QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 60000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        QVERIFY(!q.Finish_Opening());
    }
};

QTEST_MAIN(TestBackgroundQuery)
#include "test_background_query.moc"
