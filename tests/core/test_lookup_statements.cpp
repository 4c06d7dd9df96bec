// The prepared look-ups: values in the dataset layer's types (money
// exactly), parameters of every kind (time stamps too), commits seen as they
// happen, and a connection that can still
// close and change its definitions while statements are prepared.
#include "core/lookup_statements.h"
#include "core/sql.h"
#include "support/fixtures.h"

#include <QFile>
#include <QtTest>

class TestLookupStatements : public QObject {
    Q_OBJECT
private slots:
    void valuesAndCommitsOfOthers();
    void closeAndDefinitionsWithPreparedStatements();
    void queryKeptPrepared();
    void pagedQueryKeptPrepared();
};

void TestLookupStatements::valuesAndCommitsOfOthers()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Sql_Exec(c, "create table T_LOOKUP (ID integer not null primary key, NAME varchar(40), PRICE numeric(18,4), "
                "RATE double precision, NOTE blob sub_type 1, STAMP timestamp, FLAG smallint)");
    const QString sql = QStringLiteral("select ID, NAME, PRICE, RATE, NOTE, STAMP, FLAG from T_LOOKUP where UPPER(NAME)=UPPER(?)");
    QVERIFY(Run_Lookup(c, sql, {"甲"}).rows.isEmpty());
    QCOMPARE(Prepared_Lookup_Count(c), 1);

    // Rows committed after the statement was prepared are seen at once.
    Sql_Exec(c, "insert into T_LOOKUP values (1, '甲', 1234567890123.4567, 0.5, '说明', '2026-03-01 10:20:30', 1)");
    Sql_Exec(c, "insert into T_LOOKUP (ID, NAME) values (2, 'b')");
    const Lookup_Rows r = Run_Lookup(c, sql, {"甲"});
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.fields.size(), 7);
    QCOMPARE(r.fields[r.indexOf("PRICE")].DataType, TFieldType::Currency);
    QCOMPARE(r.fields[r.indexOf("NOTE")].DataType, TFieldType::Memo);
    const QVariantList& row = r.rows[0];
    QCOMPARE(row[0].toInt(), 1);
    QCOMPARE(row[1].toString(), QString("甲"));
    // Exactly, not through a double.
    QCOMPARE(row[2].value<Currency>().raw(), Q_INT64_C(12345678901234567));
    QCOMPARE(row[3].toDouble(), 0.5);
    QCOMPARE(row[4].toString(), QString("说明"));
    QCOMPARE(row[5].toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)));
    QCOMPARE(row[6].toInt(), 1);
    // Letter case of the parameter, nulls, the row limit.
    const Lookup_Rows b = Run_Lookup(c, sql, {"B"});
    QCOMPARE(b.rows.size(), 1);
    QVERIFY(b.rows[0][2].isNull());
    QVERIFY(b.rows[0][4].isNull());
    QCOMPARE(Run_Lookup(c, "select ID from T_LOOKUP order by ID", {}, 1).rows.size(), 1);
    // A longer text after a shorter one is bound whole.
    Sql_Exec(c, "insert into T_LOOKUP (ID, NAME) values (3, 'a much longer name')");
    QCOMPARE(Run_Lookup(c, sql, {"A MUCH LONGER NAME"}).rows.size(), 1);
    // Still one statement for the same text.
    Run_Lookup(c, sql, {"x"});
    QCOMPARE(Prepared_Lookup_Count(c), 2);
    // A time stamp, a date and a time as parameters, compared as the engine
    // compares them (a list's totals over a range of sale times).
    const QString between = QStringLiteral("select ID from T_LOOKUP where STAMP >= ? and STAMP < ? and CAST(STAMP AS DATE) = ? "
                                           "and CAST(STAMP AS TIME) >= ?");
    QCOMPARE(Run_Lookup(c, between, {QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)), QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30, 1)),
                                     QDate(2026, 3, 1), QTime(10, 20, 30)})
                 .rows.size(),
             1);
    QCOMPARE(Run_Lookup(c, between, {QDateTime(QDate(2026, 3, 1), QTime(10, 20, 31)), QDateTime(QDate(2026, 3, 2), QTime(0, 0)),
                                     QDate(2026, 3, 1), QTime(0, 0)})
                 .rows.size(),
             0);
    // A statement the server refuses is an error, not an empty result.
    QVERIFY_THROWS_EXCEPTION(DbError, Run_Lookup(c, "select NO_SUCH_COLUMN from T_LOOKUP"));
    c.close();
}

void TestLookupStatements::closeAndDefinitionsWithPreparedStatements()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Sql_Exec(c, "create table T_LOOKUP (ID integer not null primary key, NAME varchar(40))");
    Sql_Exec(c, "insert into T_LOOKUP values (1, 'a')");
    const QString sql = QStringLiteral("select NAME from T_LOOKUP where ID=?");
    QCOMPARE(Run_Lookup(c, sql, {1}).rows.value(0).value(0).toString(), QString("a"));

    // A definition on the table while the statement is prepared.
    Sql_Exec(c, "create index T_LOOKUP_UPPER_NAME on T_LOOKUP computed by (UPPER(NAME))");
    Sql_Exec(c, "alter table T_LOOKUP add EXTRA integer");
    QCOMPARE(Prepared_Lookup_Count(c), 0);
    QCOMPARE(Run_Lookup(c, "select NAME, EXTRA from T_LOOKUP where ID=?", {1}).rows.size(), 1);

    // Closing ends the look-ups' transaction: the attachment really goes
    // (the embedded engine lets the file be opened again and removed).
    c.close();
    QCOMPARE(Prepared_Lookup_Count(c), 0);
    QVERIFY(c.open(f.params()));
    QCOMPARE(Run_Lookup(c, sql, {1}).rows.size(), 1);
    c.close();
    QVERIFY(QFile::remove(f.databasePath()));
}

// A query dataset kept prepared reads what the plain query reads: the same
// fields (names, types, sizes) and values, parameters by name; inside the
// connection's own transaction it goes the plain way and sees that
// transaction's rows.
void TestLookupStatements::queryKeptPrepared()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Sql_Exec(c, "create table T_KEPT (ID integer not null primary key, NAME varchar(40), PRICE numeric(18,4), "
                "RATE double precision, NOTE blob sub_type 1, PIC blob, STAMP timestamp, DAY_ON date, FLAG smallint, "
                "BIG bigint)");
    Sql_Exec(c, "insert into T_KEPT values (1, '张三', 12.3456, 0.5, '备注', x'00FF10', '2026-12-01 10:20:30', "
                "'2026-12-02', 1, 9000000000)");
    Sql_Exec(c, "insert into T_KEPT values (2, 'Li', null, null, null, null, null, null, null, null)");
    const QString sql = QStringLiteral("select * from T_KEPT where (UPPER(NAME)=UPPER(CAST(:NAME AS VARCHAR(255))) "
                                       "or ID=:ID)");
    TZQuery plain(&c), kept(&c);
    kept.SetKeepPrepared(true);
    for (TZQuery* q : {&plain, &kept}) q->SetSQL(sql);
    const int before = Prepared_Lookup_Count(c);
    for (const auto& [name, id] : QList<QPair<QString, QVariant>>{{"张三", QVariant()}, {"li", QVariant()}, {"x", 1}, {"x", 7}}) {
        for (TZQuery* q : {&plain, &kept}) {
            q->Close();
            q->ParamByName("NAME")->SetValue(name);
            q->ParamByName("ID")->SetValue(id);
            q->Open();
        }
        QCOMPARE(kept.RecordCount(), plain.RecordCount());
        QCOMPARE(kept.FieldCount(), plain.FieldCount());
        for (int i = 0; i < plain.FieldCount(); ++i) {
            const TField* a = plain.Fields(i);
            const TField* b = kept.Fields(i);
            QCOMPARE(b->FieldName(), a->FieldName());
            QCOMPARE(int(b->DataType()), int(a->DataType()));
            QCOMPARE(b->Size(), a->Size());
            if (plain.IsEmpty()) continue;
            QCOMPARE(b->IsNull(), a->IsNull());
            QCOMPARE(b->AsString(), a->AsString());
            QCOMPARE(b->Value(), a->Value());
        }
    }
    QCOMPARE(Prepared_Lookup_Count(c), before + 1);

    c.begin();
    Sql_Exec(c, "insert into T_KEPT (ID, NAME) values (3, 'NEW')");
    kept.Close();
    kept.ParamByName("NAME")->SetValue("new");
    kept.ParamByName("ID")->SetValue(QVariant());
    kept.Open();
    QCOMPARE(kept.RecordCount(), 1);
    c.rollback();
    kept.Refresh();
    QVERIFY(kept.IsEmpty());
    kept.Close();
    plain.Close();
    c.close();
}

// A paged query kept prepared reads what the plain paged query reads, page
// by page, from the moment it opened (a commit made while rows remain to be
// read is not among them); its statement is prepared once, and a look-up or
// a second query of the same text while its rows are being read runs on a
// statement of its own. The sort goes into the statement as before.
void TestLookupStatements::pagedQueryKeptPrepared()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Sql_Exec(c, "create table T_PAGED (ID integer not null primary key, NAME varchar(40), PRICE numeric(18,4), "
                "NOTE blob sub_type 1, DAY_ON date)");
    const int rows = Paged_First_Rows * 2 + 7;
    Sql_Exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                               "INSERT INTO T_PAGED VALUES (:i, 'N' || :i, :i / 3.0, IIF(MOD(:i, 2) = 0, 'note ' || :i, null), "
                               "DATEADD(:i DAY TO DATE '2026-01-01')); i = i + 1; END END").arg(rows));
    const QString sql = QStringLiteral("select * from T_PAGED where ID >= :FROM_ID");
    TZQuery plain(&c), kept(&c), second(&c);
    for (TZQuery* q : {&plain, &kept, &second}) {
        q->SetPaged(true);
        q->SetSQL(sql);
        q->ParamByName("FROM_ID")->SetValue(2);
    }
    kept.SetKeepPrepared(true);
    second.SetKeepPrepared(true);
    const int before = Prepared_Lookup_Count(c);
    for (int round = 0; round < 2; ++round) {
        plain.Open();
        kept.Open();
        QCOMPARE(kept.RecordCount(), Paged_First_Rows);
        QVERIFY(kept.CanFetchMore());
        // While the first is open: the same text again, as a query and as a look-up.
        second.Open();
        QCOMPARE(second.RecordCount(), Paged_First_Rows);
        QCOMPARE(Run_Lookup(c, QStringLiteral("select * from T_PAGED where ID >= ?"), {rows}).rows.size(), 1 + round);
        second.Close();
        // Committed after the first page: not among the rows still to come.
        Sql_Exec(c, QStringLiteral("insert into T_PAGED (ID, NAME) values (%1, 'LATE')").arg(rows + 1 + round));
        kept.FetchAll();
        plain.FetchAll();
        QCOMPARE(kept.RecordCount(), rows - 1 + round);
        QCOMPARE(kept.RecordCount(), plain.RecordCount());
        QVERIFY(!kept.CanFetchMore());
        QCOMPARE(kept.FieldCount(), plain.FieldCount());
        for (int i = 0; i < plain.FieldCount(); ++i) {
            QCOMPARE(kept.Fields(i)->FieldName(), plain.Fields(i)->FieldName());
            QCOMPARE(int(kept.Fields(i)->DataType()), int(plain.Fields(i)->DataType()));
            QCOMPARE(kept.Fields(i)->Size(), plain.Fields(i)->Size());
        }
        for (int row = 0; row < plain.ViewRowCount(); row += 37)
            for (int i = 0; i < plain.FieldCount(); ++i) QCOMPARE(kept.ViewValue(row, i), plain.ViewValue(row, i));
        kept.Close();
        plain.Close();
    }
    QCOMPARE(Prepared_Lookup_Count(c), before + 1);

    // A sort goes into the statement, as with the plain paged query.
    kept.Open();
    kept.SetSortedFields("ID");
    kept.SetSortType(TSortType::Descending);
    QCOMPARE(kept.FieldByName("ID")->AsInteger(), rows + 2);
    // Closing the connection with rows still to read ends the cursor.
    kept.SetSortedFields(QString());
    QVERIFY(kept.CanFetchMore());
    c.close();
    QVERIFY(!kept.CanFetchMore());
}

QTEST_MAIN(TestLookupStatements)
#include "test_lookup_statements.moc"
