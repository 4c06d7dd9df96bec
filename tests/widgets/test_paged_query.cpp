// The paged mode of the query dataset: rows read on demand through the
// one cursor API, the grid model asking for more, the sort as the
// statement's ORDER BY, a closed connection ending the open statement, and
// the edit guard.
#include "core/dataset.h"
#include "widgets/dbgrid.h"
#include "core/sql.h"
#include "support/fixtures.h"

#include <QtTest>

// The tests share one table, filled once and not changed afterwards, so they do not depend on each
// other's order. The last two database-free or separate cases bring their own data.
class TestPagedQuery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cursorReadsOnDemand();
    void modelFetchesAsAsked();
    void sortIsTheStatementsOrder();
    void withoutOrderBy_data();
    void withoutOrderBy();
    void closingTheConnectionEndsTheStatement();
    void editGuardCancelsWhatIsLeftOpen();
private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Must stay above Paged_First_Rows + Paged_Fetch_Rows, or the first reads would already reach
    // the end. Some expected IDs, such as 1232 in the sort test, are worked out from this number.
    const int m_rows = 1234;
};

void TestPagedQuery::initTestCase()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY(m_folder->openShared());
    Connection& c = Shared_Connection();
    Sql_Exec(c, "create table PAGED_T (ID integer not null primary key, NAME varchar(20), GRP integer)");
    // Fills the table inside the server with one statement. Row 777, for example, becomes NAME
    // 'N00777' and GRP 0; the zeros make the text order of the names equal to the order of the
    // IDs.
    Sql_Exec(c, QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                               "insert into PAGED_T values (:i, 'N' || lpad(:i, 5, '0'), mod(:i, 3)); i = i + 1; end end")
                    .arg(m_rows));
}

void TestPagedQuery::cleanupTestCase()
{
    // The connection is closed here because the fixture that holds its database goes away later,
    // with the test object.
    Shared_Connection().close();
}

void TestPagedQuery::cursorReadsOnDemand()
{
    TZQuery q;
    q.SetPaged(true);
    // GRP is 0, 1 or 2, so "<> 5" excludes no row; the condition is there to run the paged mode
    // with a bound parameter.
    q.SetSQL("select * from PAGED_T where GRP <> :G order by ID");
    q.ParamByName("G")->SetValue(5);
    q.Open();
    QCOMPARE(q.RecordCount(), Paged_First_Rows);
    QVERIFY(q.CanFetchMore());
    // Next walks on past the rows read, to the very end, in order.
    int n = 0, last = 0;
    bool ordered = true;
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName("ID")->AsInteger();
        // Each ID must be exactly one above the last, which catches a row skipped, repeated or out
        // of order where two batches meet.
        ordered = ordered && id == last + 1;
        last = id;
        ++n;
    }
    QVERIFY(ordered);
    QCOMPARE(n, m_rows);
    QVERIFY(!q.CanFetchMore());
    // Last and Locate read what they need; a key that is not there reads nothing.
    q.Close();
    // Opening again starts from the first batch, so the row count below shows how far Locate had
    // to read.
    q.Open();
    QVERIFY(q.Locate("NAME", "N00777"));
    QCOMPARE(q.FieldByName("ID")->AsInteger(), 777);
    const int read = q.RecordCount();
    QVERIFY(read < m_rows);
    QVERIFY(!q.Locate("ID", m_rows + 1));
    // Partial matching does not relax the letter case: "n01000" finds nothing until case is
    // ignored explicitly.
    QVERIFY(!q.Locate("NAME", "n01000", loPartialKey));
    QCOMPARE(q.RecordCount(), read);
    QVERIFY(q.Locate("NAME", "n01000", loCaseInsensitive));
    QCOMPARE(q.FieldByName("ID")->AsInteger(), 1000);
    q.Last();
    QCOMPARE(q.FieldByName("ID")->AsInteger(), m_rows);
    QCOMPARE(q.RecordCount(), m_rows);
    // A client filter sees every row as it is read.
    q.Close();
    q.SetFilter("GRP = 1");
    q.SetFiltered(true);
    q.Open();
    q.Last();
    // With 1234 rows, GRP = 1 holds for 1, 4, ... 1234: 1234 / 3 = 411, plus one for the remainder
    // of 1, gives 412.
    QCOMPARE(q.RecordCount(), m_rows / 3 + (m_rows % 3 >= 1 ? 1 : 0));
    // Refresh stays on the row, read or not.
    q.SetFiltered(false);
    // Row 900 has GRP 0, so it can be found only once the filter is really off.
    QVERIFY(q.Locate("ID", 900));
    q.Refresh();
    QCOMPARE(q.FieldByName("ID")->AsInteger(), 900);
}

void TestPagedQuery::modelFetchesAsAsked()
{
    TZQuery q;
    q.SetPaged(true);
    q.SetSQL("select * from PAGED_T order by ID");
    q.Open();
    TDataSetModel model;
    model.SetDataSet(&q);
    // Attached after the dataset is set, so the count below covers the one fetchMore() and shows a
    // single signal for the whole batch, not one per row.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QCOMPARE(model.rowCount(), Paged_First_Rows);
    QVERIFY(model.canFetchMore());
    model.fetchMore();
    QCOMPARE(model.rowCount(), Paged_First_Rows + Paged_Fetch_Rows);
    QCOMPARE(inserted.count(), 1);
    // Model rows count from 0 and IDs from 1, so the first row of the second batch holds an ID one
    // higher than its index.
    QCOMPARE(model.data(model.index(Paged_First_Rows, 0)).toInt(), Paged_First_Rows + 1);
    while (model.canFetchMore()) model.fetchMore();
    QCOMPARE(model.rowCount(), m_rows);
    // Not paged: everything at once, nothing to fetch.
    TZQuery all;
    all.SetSQL("select * from PAGED_T");
    all.Open();
    model.SetDataSet(&all);
    QCOMPARE(model.rowCount(), m_rows);
    QVERIFY(!model.canFetchMore());
}

void TestPagedQuery::sortIsTheStatementsOrder()
{
    TZQuery q;
    q.SetPaged(true);
    q.SetSQL("select * from PAGED_T order by ID");
    q.Open();
    q.Sort("NAME", stDescending);
    QVERIFY(q.Active());
    // The sort replaces the statement's own "order by ID" instead of being added behind it, and
    // the database does the ordering. Sorting just the rows read so far would give a wrong first
    // row.
    QCOMPARE(q.Statement_Text(), QString("select * from PAGED_T\nORDER BY NAME DESC"));
    QCOMPARE(q.FieldByName("ID")->AsInteger(), m_rows);   // the first row of the new order
    QCOMPARE(q.RecordCount(), Paged_First_Rows);
    // Changing the direction alone is enough to reorder; the column given to Sort is kept.
    q.SetSortType(stAscending);
    QCOMPARE(q.FieldByName("ID")->AsInteger(), 1);
    q.Sort("GRP;ID", stDescending);
    QCOMPARE(q.FieldByName("GRP")->AsInteger(), 2);
    // Descending applies to both columns. The highest group is 2, and since 1234 and 1233 leave
    // remainders 1 and 0, the largest ID in it is 1232.
    QCOMPARE(q.FieldByName("ID")->AsInteger(), 1232);
}

void TestPagedQuery::withoutOrderBy_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << "select * from T" << "select * from T";
    QTest::newRow("trailing") << "select * from T where A = 1 order by B desc" << "select * from T where A = 1";
    // Only an ORDER BY of the outer statement is removed. One in brackets, in a quoted text or in
    // a comment stays, as cutting there would damage the statement.
    QTest::newRow("in a derived table") << "select * from (select * from T order by B) L"
                                        << "select * from (select * from T order by B) L";
    QTest::newRow("in a text") << "select * from T where N = 'order by x'" << "select * from T where N = 'order by x'";
    QTest::newRow("in a comment") << "select * from T -- order by x\nwhere A = 1" << "select * from T -- order by x\nwhere A = 1";
    // The underscore makes ORDER_BY a plain name, while the real clause is recognised in any case
    // and with extra blanks.
    QTest::newRow("a column named like it") << "select ORDER_BY from T ORDER  BY 1" << "select ORDER_BY from T";
}

void TestPagedQuery::withoutOrderBy()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(TZQuery::Without_Order_By(sql), expected);
}

void TestPagedQuery::closingTheConnectionEndsTheStatement()
{
    // A database and connection of its own, so that closing it leaves the shared one alone.
    ProgramFolderFixture other;
    QVERIFY(other.ok());
    Connection c(QStringLiteral("paged_other"));
    QVERIFY(c.open(other.params()));
    {
        TZQuery q(&c);
        q.SetPaged(true);
        // A Firebird system table, which has enough rows even in a new database to leave the
        // statement open after the first batch.
        q.SetSQL("select * from RDB$RELATION_FIELDS");
        q.Open();
        QVERIFY(q.RecordCount() > 0);
        QVERIFY(q.CanFetchMore());
        c.close();   // the open statement ends first
        QVERIFY(!q.CanFetchMore());
        q.Next();    // moves within the rows read
    }
    // The query object is gone by now, destroyed after its connection was closed; the connection
    // must still open again.
    QVERIFY(c.open(other.params()));
    c.close();
}

void TestPagedQuery::editGuardCancelsWhatIsLeftOpen()
{
    TMemDataset ds;
    ds.FieldDefs.Add("A", ftInteger);
    ds.CreateTable();
    ds.Open();
    try {
        ds.Append();
        // Made after Append, the guard is destroyed as the exception leaves the block and cancels
        // the pending row, so the dataset is back in browse state with no record.
        Edit_Guard guard(&ds);
        ds.FieldByName("A")->SetAsInteger(1);
        throw DbError("connection lost");
    } catch (const DbError&) {
    }
    QCOMPARE(ds.State(), dsBrowse);
    QCOMPARE(ds.RecordCount(), 0);
    {
        ds.Append();
        Edit_Guard guard(&ds);
        ds.FieldByName("A")->SetAsInteger(2);
        // A successful Post ends the edit, so the guard finds nothing to cancel and the row stays.
        ds.Post();
    }
    QCOMPARE(ds.RecordCount(), 1);
    {
        ds.Edit();
        Edit_Guard guard(&ds);
        ds.FieldByName("A")->SetAsInteger(3);
        ds.BeforePost = [](TDataSet&) { return false; };   // refused
        // The refused Post leaves the record in edit state. The guard then cancels it, and the
        // field returns from 3 to the posted 2.
        QVERIFY(!ds.Post());
    }
    ds.BeforePost = nullptr;
    QCOMPARE(ds.State(), dsBrowse);
    QCOMPARE(ds.FieldByName("A")->AsInteger(), 2);
}

QTEST_MAIN(TestPagedQuery)
#include "test_paged_query.moc"
