#include "core/db_helpers.h"
#include "core/schema.h"
#include "core/sql.h"
#include "core/sql_prepared.h"
#include "core/currency.h"
#include "core/fb_status.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>
#include <QSqlRecord>

class TestDatabase : public QObject {
    Q_OBJECT
    // The program folder the money rows share, removed when the test ends.
    std::unique_ptr<ProgramFolderFixture> m_moneyFolder;
private slots:
    void cleanupTestCase() { m_moneyFolder.reset(); }
    void quotesInTheCreateStatementAreEscaped_data();
    void quotesInTheCreateStatementAreEscaped();
    void deliveredDatabaseHoldsBaseTablesAndRows();
    void generatorHelpers();
    void metadataHelpers();
    void moneyRoundTrip_data();
    void moneyRoundTrip();
    void missingGeneratorRaises();
    void soleRowOnlyForExactlyOneRow_data();
    void soleRowOnlyForExactlyOneRow();
    void serverGivesDistinctIdsToTwoConnections();
    void failedCommitOfAStatementRaises();
    void valuesMatchTheStatementsPlaces_data();
    void valuesMatchTheStatementsPlaces();
    void forcedWritesWaitForTheProgramsOtherAttachments();
    void aShopDatabaseNotMadeIsSaidInChinese();
};

void TestDatabase::deliveredDatabaseHoldsBaseTablesAndRows()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    QVERIFY(f.openShared());
    Connection& c = Shared_Connection();
    QSqlQuery q = Sql_Exec(c, "select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG=0");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 24);
    QCOMPARE(Sql_Value(c, "select DAI_MA from YUAN_GONG_BIAO where ID=1").toString(), QString("admin"));
    QCOMPARE(Sql_Value(c, "select MI_MA from YUAN_GONG_BIAO where ID=1").toString(), QString("907"));
    QCOMPARE(Current_Generator_Id(c, "YUAN_GONG_BIAO"), 1);
    for (const char* t : {"SHOU_YIN_TAI_SHE_ZHI_BIAO", "SHUI_LV_SHE_ZHI_BIAO", "TIAO_MA_CHENG_SHE_ZHI_BIAO",
                          "GONG_SI_XIN_XI_BIAO", "DA_YIN_JI_SHE_ZHI_BIAO", "QIAN_XIANG_SHE_ZHI_BIAO",
                          "XIAN_SHI_PING_SHE_ZHI_BIAO", "XIAO_PIAO_SHE_ZHI_BIAO", "DIAN_BIAO_SHE_ZHI_BIAO"})
        QCOMPARE(Sql_Value(c, QString("select count(*) from %1").arg(t)).toInt(), 1);
    QString tpl = QString::fromUtf8(Sql_Value(c, "select XIAO_PIAO_MO_BAN from XIAO_PIAO_SHE_ZHI_BIAO").toByteArray());
    QVERIFY(tpl.startsWith("[小票标题]\r\n单号:[单号]"));
    QCOMPARE(Sql_Value(c, "select count(*) from SHANG_PIN_BIAO").toInt(), 0);
}

void TestDatabase::generatorHelpers()
{
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    Create_Generator("s_test_new_id");
    QVERIFY(Generator_Exists("S_TEST_NEW_ID"));
    QCOMPARE(Current_Generator_Id("TEST_NEW"), 0);
    QCOMPARE(Peek_Generator_Id("TEST_NEW"), 1);
    QCOMPARE(Next_Generator_Id("TEST_NEW"), 1);
    QCOMPARE(Peek_Generator_Id("TEST_NEW"), 2);
    QCOMPARE(Next_Generator_Id("LIU_SHUI_HAO"), 1);
    QVERIFY(qAbs(Server_Now().secsTo(QDateTime::currentDateTime())) < 120);
}

void TestDatabase::metadataHelpers()
{
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    QVERIFY(Table_Exists("xiao_shou_biao"));
    QVERIFY(!Table_Exists("NO_SUCH_BIAO"));
    QVERIFY(Column_Exists("tiao_ma", "SHANG_PIN_BIAO"));
    QCOMPARE(Column_Position("ID", "SHANG_PIN_BIAO"), 1);
    QCOMPARE(Column_Position("NO_SUCH", "SHANG_PIN_BIAO"), -1);
    QCOMPARE(Table_Column_Count("NO_SUCH_BIAO"), -1);
    int count = Table_Column_Count("SHANG_PIN_BIAO");
    Add_Column("X_TEST", "NO_SUCH_BIAO", "INTEGER");   // nothing, no error
    Add_Column("X_TEST", "SHANG_PIN_BIAO", "INTEGER");
    Add_Column("X_TEST", "SHANG_PIN_BIAO", "INTEGER"); // exists: nothing
    QCOMPARE(Table_Column_Count("SHANG_PIN_BIAO"), count + 1);
    QCOMPARE(Column_Position("X_TEST", "SHANG_PIN_BIAO"), count + 1);
    Set_Column_Position("X_TEST", "SHANG_PIN_BIAO", 3);
    QCOMPARE(Column_Position("X_TEST", "SHANG_PIN_BIAO"), 3);
    Drop_Column("X_TEST", "SHANG_PIN_BIAO");
    QVERIFY(!Column_Exists("X_TEST", "SHANG_PIN_BIAO"));
}

void TestDatabase::moneyRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    for (const char* v : {"0.0001", "0.29", "1.15", "-2.5", "19.99", "123456.7891", "1234567890.1234",
                          "-899999999999.9999", "3000000.005", "0"})
        QTest::newRow(v) << QString(v);
}

void TestDatabase::moneyRoundTrip()
{
    // Amounts go into D_MONEY columns and come back to the last decimal.
    if (!m_moneyFolder) {
        m_moneyFolder = std::make_unique<ProgramFolderFixture>();
        QVERIFY(m_moneyFolder->openShared());
    }
    QFETCH(QString, value);
    Currency v = Currency::fromString(value);
    Connection& c = Shared_Connection();
    Sql_Exec(c, "delete from SHANG_PIN_BIAO");
    Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, LING_SHOU_JIA) values (?, ?)", {1, v.toVariant()});
    Currency back = Currency::fromVariant(Sql_Value(c, "select LING_SHOU_JIA from SHANG_PIN_BIAO where ID=1"));
    QCOMPARE(back.toString(), v.toString());
}

void TestDatabase::missingGeneratorRaises()
{
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    ScriptedDialogs dialogs;
    QVERIFY_THROWS_EXCEPTION(DbError, Next_Generator_Id("NO_SUCH"));
    QVERIFY(dialogs.entries().isEmpty());
}

void TestDatabase::soleRowOnlyForExactlyOneRow_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("found");
    QTest::newRow("one row, letter case ignored") << "ADMIN" << true;
    QTest::newRow("no row") << "nobody" << false;
    QTest::newRow("two rows") << "twice" << false;
}

void TestDatabase::soleRowOnlyForExactlyOneRow()
{
    QFETCH(QString, code);
    QFETCH(bool, found);
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    Connection& c = Shared_Connection();
    for (int id : {2, 3})
        Sql_Exec(c, "INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA, MI_MA) VALUES (?, ?, ?)", {id, "twice", "x"});
    const auto row = Sql_Sole_Row(c, "Select ID, MI_MA from YUAN_GONG_BIAO WHERE UPPER(DAI_MA)=UPPER(?)", {code});
    QCOMPARE(row.has_value(), found);
    if (found) {
        QCOMPARE(row->value(0).toInt(), 1);
        QCOMPARE(row->value(QStringLiteral("MI_MA")).toString(), QString("907"));
    }
}

void TestDatabase::serverGivesDistinctIdsToTwoConnections()
{
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase("shop.db", &error), qPrintable(error));
    Connection a, b;
    QVERIFY2(a.open(server.params("shop.db"), &error), qPrintable(error));
    QVERIFY2(b.open(server.params("shop.db"), &error), qPrintable(error));
    QSet<int> seen;
    for (int i = 0; i < 50; ++i) {
        int x = Next_Generator_Id(a, "LIU_SHUI_HAO");
        int y = Next_Generator_Id(b, "LIU_SHUI_HAO");
        QVERIFY(!seen.contains(x)); seen.insert(x);
        QVERIFY(!seen.contains(y)); seen.insert(y);
    }
    QCOMPARE(seen.size(), 100);
}

// A statement run outside a transaction of ours is committed by the driver,
// and some of its work is done only at that commit (a unique index is built
// there): a commit that fails reaches the caller, the index is not there.
void TestDatabase::failedCommitOfAStatementRaises()
{
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    Connection& c = Shared_Connection();
    Sql_Exec(c, "create table T_TWICE (ID integer)");
    Sql_Exec(c, "insert into T_TWICE values (1)");
    Sql_Exec(c, "insert into T_TWICE values (1)");
    bool raised = false;
    try {
        Sql_Exec(c, "create unique index T_TWICE_ID on T_TWICE (ID)");
    } catch (const DbError&) {
        raised = true;
    }
    QVERIFY2(raised, "an index that was not built was reported as done");
    const QString indexCount = "select count(*) from RDB$INDICES where RDB$INDEX_NAME='T_TWICE_ID'";
    QCOMPARE(Sql_Value(c, indexCount).toInt(), 0);
    // The connection goes on, its rows as they were.
    QCOMPARE(Sql_Value(c, "select count(*) from T_TWICE").toInt(), 2);
}

QTEST_GUILESS_MAIN(TestDatabase)
void TestDatabase::valuesMatchTheStatementsPlaces_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("values");
    QTest::addColumn<QString>("result");   // the row's text, or the error's
    const QString two = QStringLiteral("select CAST(? AS VARCHAR(8)) || CAST(? AS VARCHAR(8)) from RDB$DATABASE");
    QTest::newRow("as many") << two << 2 << "ab";
    // A place left unbound would be sent with whatever the driver's
    // buffer held.
    QTest::newRow("fewer") << two << 1 << "参数个数不对（需要 2 个，给了 1 个）。";
    QTest::newRow("more") << two << 3 << "参数个数不对（需要 2 个，给了 3 个）。";
    QTest::newRow("marks in texts and comments")
        << "select 'it''s ?' || CAST(? AS VARCHAR(8)) /* ? */ from RDB$DATABASE -- ?" << 1 << "it's ?a";
    // The engine ends a line's comment at a carriage return too: the mark
    // after it is a place.
    QTest::newRow("a comment ended by a carriage return")
        << "select CAST(? AS VARCHAR(8)) -- ?\r || CAST(? AS VARCHAR(8)) from RDB$DATABASE" << 2 << "ab";
    QTest::newRow("marks in a text of chosen quotes")
        << "select q'{?'}' || CAST(? AS VARCHAR(8)) from RDB$DATABASE" << 1 << "?'a";
    const QString named = QStringLiteral("select CAST(:A AS VARCHAR(8)) || CAST(:A AS VARCHAR(8)) from RDB$DATABASE");
    QTest::newRow("named, as many") << named << 2 << "ab";
    QTest::newRow("named, fewer") << named << 1 << "参数个数不对（需要 2 个，给了 1 个）。";
}

void TestDatabase::valuesMatchTheStatementsPlaces()
{
    QFETCH(QString, sql);
    QFETCH(int, values);
    QFETCH(QString, result);
    ProgramFolderFixture f;
    QVERIFY(f.openShared());
    Connection& c = Shared_Connection();
    const QVariantList given = QVariantList{"a", "b", "c"}.mid(0, values);
    auto said = [](const std::function<QString()>& run) {
        try {
            return run();
        } catch (const DbError& e) {
            return e.message();
        }
    };
    QCOMPARE(said([&] { return Sql_Value(c, sql, given).toString(); }), result);
    // A statement prepared once and run again: each run as the first.
    Sql_Prepared prepared(c, sql);
    for (int run = 0; run < 2; ++run)
        QCOMPARE(said([&] {
                     QSqlQuery& q = prepared.run(given);
                     return q.next() ? q.value(0).toString() : QString();
                 }),
                 result);
}

void TestDatabase::quotesInTheCreateStatementAreEscaped_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("quote in the user") << "O'NEIL" << "masterkey";
    QTest::newRow("quote in the password") << "SYSDBA" << "it's";
}

void TestDatabase::quotesInTheCreateStatementAreEscaped()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QTemporaryDir dir;
    ConnectionParams p;
    p.database = dir.filePath("o'shop.fdb");
    p.user = user;
    p.password = password;
    QString error;
    // The embedded engine takes any account: only a broken statement fails.
    QVERIFY2(Create_Empty_Database(p, &error), qPrintable(error));
    QVERIFY(QFileInfo::exists(p.database));
}

// The engine changes a file's forced writes by opening the file anew: an
// attachment of this program reading the file that moment loses it (its
// reads fail with a bad file, the new opening is refused as if another
// program held the file). The change waits until this program's other
// attachments of the file are let go: each round a connection on another
// thread reads the whole table through a small page cache and is let go
// after a few reads, while the change is asked at once.
void TestDatabase::forcedWritesWaitForTheProgramsOtherAttachments()
{
    QTemporaryDir dir;
    ConnectionParams p;
    p.database = dir.filePath(QStringLiteral("shop.fdb"));
    QString error;
    QVERIFY2(Create_Empty_Database(p, &error), qPrintable(error));
    {
        // A cache of 64 pages for every later opening: each read below
        // goes to the file.
        QByteArray dpb;
        dpb.append(char(isc_dpb_version1));
        dpb.append(char(isc_dpb_user_name)).append(char(6)).append("SYSDBA");
        const quint32 pages = 64;
        dpb.append(char(isc_dpb_set_page_buffers)).append(char(4));
        dpb.append(reinterpret_cast<const char*>(&pages), 4);
        const QByteArray path = p.database.toUtf8();
        ISC_STATUS_ARRAY status{};
        isc_db_handle h = 0;
        QVERIFY2(!isc_attach_database(status, short(path.size()), path.constData(), &h, short(dpb.size()), dpb.constData()),
                 qPrintable(Firebird_Status_Text(status)));
        isc_detach_database(status, &h);
    }
    {
        Connection c;
        QVERIFY2(c.open(p, &error), qPrintable(error));
        Sql_Exec(c, "create table T (A integer, B varchar(1000))");
        // 8,000 rows of 1,000 characters: some 500 pages.
        Sql_Exec(c, "execute block as declare i integer = 0; begin while (i < 8000) do begin "
                    "insert into T values (:i, lpad('', 1000, 'x')); i = i + 1; end end");
        c.close();
    }
    const int rounds = 40;
    int readersGoneFirst = 0;
    for (int round = 0; round < rounds; ++round) {
        std::atomic<bool> reading{false};
        std::atomic<bool> letGo{false};
        QString readerError;
        qint64 sum = 0;
        std::thread reader([&] {
            Connection r;
            QString openError;
            if (!r.open(p, &openError)) {
                readerError = openError;
                reading = true;
                return;
            }
            try {
                for (int i = 0; i < 4; ++i) {
                    sum += Sql_Value(r, "select sum(char_length(B)) from T").toLongLong();
                    reading = true;
                }
            } catch (const DbError& e) {
                readerError = e.detail();
                reading = true;
            }
            r.close();
            letGo = true;
        });
        while (!reading) std::this_thread::yield();
        const bool on = round % 2 == 0;
        const bool changed = Set_Forced_Writes(p, on, &error);
        const bool readerGoneFirst = letGo.load();
        reader.join();
        QVERIFY2(readerError.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(readerError)));
        QCOMPARE(sum, qint64(4) * 8000 * 1000);
        QVERIFY2(changed, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(error)));
        readersGoneFirst += readerGoneFirst ? 1 : 0;
    }
    // Each change was made once the reader had let the file go.
    QCOMPARE(readersGoneFirst, rounds);
    // The last round's setting stands (rounds 0, 2, ... turn it on).
    Connection c;
    QVERIFY2(c.open(p, &error), qPrintable(error));
    QCOMPARE(Sql_Value(c, "select MON$FORCED_WRITES from MON$DATABASE").toInt(), (rounds - 1) % 2 == 0 ? 1 : 0);
}

// A first start that cannot make the shop's database (here: its folder is
// not there) says so in Chinese; the engine's English stays in the log.
void TestDatabase::aShopDatabaseNotMadeIsSaidInChinese()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!Create_Shop_Database(dir.filePath(QStringLiteral("no-such-folder/data.db")), &error));
    QVERIFY2(error.startsWith(QStringLiteral("不能建立店铺的数据库：")), qPrintable(error));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QVERIFY2(!error.contains(latin), qPrintable(error));
}

#include "test_database.moc"
