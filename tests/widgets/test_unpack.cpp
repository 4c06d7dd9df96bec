/*
 * Checks that Unpack_Bulk_Item opens one big pack: one comes off the pack's stock, the rule's
 * units go onto the small items, and the units for the scanned barcode are returned. Where the
 * pack cannot be opened, the result is 0 and no stock moves. One program folder and one shared
 * connection serve the whole run, while init empties both tables before each test and each data
 * row. A row fills the tables, makes the call and compares the result and the stock of every item.
 */
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "widgets/unpack.h"
#include "support/fixtures.h"

#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {

// An item row: id, barcode, warehouse, stock ("" = NULL).
struct Item {
    int id;
    QString barcode;
    QString warehouse;
    QString stock;
};
// A rule row: small barcode, big barcode, units, enabled, warehouse.
struct Rule {
    QString small;
    QString big;
    QString units;
    int enabled;
    // Bound as it is, so an empty one goes in as an empty string, whereas an Item's empty
    // warehouse is turned into NULL.
    QString warehouse;
};

} // namespace

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace, after the
// type is complete.
Q_DECLARE_METATYPE(Item)
Q_DECLARE_METATYPE(Rule)

class TestUnpack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void openOnePack_data();
    void openOnePack();
    void callerTransactionIsJoined();
    void notConnected();

private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    Connection& c() { return Shared_Connection(); }
    QString stocks();
};

void TestUnpack::initTestCase()
{
    // The order is fixed: the connection is opened from this folder, and the schema upgrade needs
    // the open connection.
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY(m_folder->openShared());
    Upgrade_Schema(c());
}

void TestUnpack::init()
{
    // notConnected leaves the shared connection closed; reopening it here keeps the tests
    // independent of their order.
    if (!c().isConnected()) QVERIFY(m_folder->openShared());
    // Rows left over from the previous case would turn up in stocks() and could clash with the ids
    // used again.
    Sql_Exec(c(), "delete from SHANG_PIN_BIAO");
    Sql_Exec(c(), "delete from CHAI_LING_BIAO");
}

// "id=stock" of every item in id order ("-" for NULL), plain decimals.
QString TestUnpack::stocks()
{
    QStringList out;
    QSqlQuery q = Sql_Exec(c(), "select ID, KU_CUN_SHU_LIANG from SHANG_PIN_BIAO order by ID");
    // The dash keeps a stock that is still NULL apart from a stock of 0.
    while (q.next())
        out << QString("%1=%2").arg(q.value(0).toInt()).arg(
                   q.value(1).isNull() ? QString("-") : Currency::fromVariant(q.value(1)).toPlainString());
    return out.join(' ');
}

void TestUnpack::openOnePack_data()
{
    QTest::addColumn<QList<Item>>("items");
    QTest::addColumn<QList<Rule>>("rules");
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("saleWarehouse");
    QTest::addColumn<QString>("units");     // result
    QTest::addColumn<QString>("after");     // stocks afterwards

    // Most simple cases start from this pair: with the rule below, opening a pack takes B1 from 2
    // to 1 and S1 from 0 to 12.
    const QList<Item> basic = {{1, "S1", "", "0"}, {2, "B1", "", "2"}};
    const QList<Rule> one = {{"S1", "B1", "12", 1, ""}};
    QTest::newRow("one pack opens into 12 units") << basic << one << "S1" << "" << "12" << "1=12 2=1";
    QTest::newRow("small barcode in other case") << basic << one << "s1" << "" << "12" << "1=12 2=1";
    QTest::newRow("big pack without stock") << QList<Item>{{1, "S1", "", "0"}, {2, "B1", "", "0"}} << one << "S1"
                                            << "" << "0" << "1=0 2=0";
    QTest::newRow("big pack with negative stock") << QList<Item>{{1, "S1", "", "0"}, {2, "B1", "", "-1"}} << one
                                                  << "S1" << "" << "0" << "1=0 2=-1";
    // Any stock above zero is enough to open a pack, even less than a whole one: 0.5 - 1 leaves
    // -0.5. At 0 or below it stays closed, as the two rows before show.
    QTest::newRow("big pack with half a pack") << QList<Item>{{1, "S1", "", "0"}, {2, "B1", "", "0.5"}} << one
                                               << "S1" << "" << "12" << "1=12 2=-0.5";
    QTest::newRow("no rule") << basic << QList<Rule>{} << "S1" << "" << "0" << "1=0 2=2";
    QTest::newRow("disabled rule") << basic << QList<Rule>{{"S1", "B1", "12", 0, ""}} << "S1" << "" << "0"
                                   << "1=0 2=2";
    // With two enabled rules the units could be 12 or 6, so neither is picked and nothing opens.
    QTest::newRow("two enabled rules for the barcode")
        << basic << QList<Rule>{{"S1", "B1", "12", 1, ""}, {"S1", "B1", "6", 1, ""}} << "S1" << "" << "0" << "1=0 2=2";
    // A NULL stock counts as 0 when units are added: 0 + 12 = 12.
    QTest::newRow("small item with NULL stock") << QList<Item>{{1, "S1", "", ""}, {2, "B1", "", "1"}} << one << "S1"
                                                << "" << "12" << "1=12 2=0";
    QTest::newRow("fractional units") << basic << QList<Rule>{{"S1", "B1", "2.5", 1, ""}} << "S1" << "" << "2.5"
                                      << "1=2.5 2=1";

    // A pack opening into two small items credits both.
    QTest::newRow("pack of two small items")
        << QList<Item>{{1, "S1", "", "0"}, {2, "B1", "", "3"}, {3, "S2", "", "1"}}
        << QList<Rule>{{"S1", "B1", "12", 1, ""}, {"S2", "B1", "6", 1, ""}} << "S1" << "" << "12" << "1=12 2=2 3=7";
    // The pack still opens for S1, but S2 stays at 1 because its rule is off; in the row above it
    // went to 1 + 6 = 7.
    QTest::newRow("disabled content rule is not credited")
        << QList<Item>{{1, "S1", "", "0"}, {2, "B1", "", "3"}, {3, "S2", "", "1"}}
        << QList<Rule>{{"S1", "B1", "12", 1, ""}, {"S2", "B1", "6", 0, ""}} << "S1" << "" << "12" << "1=12 2=2 3=1";

    // Warehouses: the rule's warehouse chooses the big pack and the small rows.
    const QList<Item> twoShops = {{1, "S1", "总店", "0"}, {2, "B1", "总店", "2"},
                                  {3, "S1", "分店", "0"}, {4, "B1", "分店", "5"}};
    QTest::newRow("rule warehouse chooses the rows")
        << twoShops << QList<Rule>{{"S1", "B1", "12", 1, "分店"}} << "S1" << "" << "12" << "1=0 2=2 3=12 4=4";
    // The rule's warehouse has a space on each side here and still finds the 分店 rows. It also wins
    // over the sale's warehouse, 总店, whose rows 1 and 2 stay as they were.
    QTest::newRow("rule warehouse in other case")
        << twoShops << QList<Rule>{{"S1", "B1", "12", 1, " 分店 "}} << "S1" << "总店" << "12" << "1=0 2=2 3=12 4=4";
    QTest::newRow("no rule warehouse: the sale's warehouse")
        << twoShops << one << "S1" << "总店" << "12" << "1=12 2=1 3=0 4=5";
    // B1 is in rows 2 and 4, and neither the rule nor the sale says which to open.
    QTest::newRow("no warehouse at all and two big rows: nothing opens")
        << twoShops << one << "S1" << "" << "0" << "1=0 2=2 3=0 4=5";
    QTest::newRow("all-warehouses entry counts as none")
        << twoShops << one << "S1" << "所有仓库" << "0" << "1=0 2=2 3=0 4=5";
    // The small item has two rows and no warehouse tells them apart: the pack
    // stays closed instead of losing its units.
    QTest::newRow("small item not unique: pack stays closed")
        << QList<Item>{{1, "S1", "总店", "0"}, {2, "B1", "", "2"}, {3, "S1", "分店", "0"}} << one << "S1" << ""
        << "0" << "1=0 2=2 3=0";
    // The pack is found in 分店, but S1 has a row in 总店 alone, and units are not credited across
    // warehouses.
    QTest::newRow("small item missing in the warehouse: pack stays closed")
        << QList<Item>{{1, "S1", "总店", "0"}, {2, "B1", "分店", "2"}} << QList<Rule>{{"S1", "B1", "12", 1, "分店"}}
        << "S1" << "" << "0" << "1=0 2=2";
    // S2 has a rule but no item row. S1 alone could take its 12, but the 6 units of S2 would be
    // lost, so the whole pack is refused.
    QTest::newRow("other small item of the pack missing: pack stays closed")
        << basic << QList<Rule>{{"S1", "B1", "12", 1, ""}, {"S2", "B1", "6", 1, ""}} << "S1" << "" << "0"
        << "1=0 2=2";
    // A quote would end the literal if the barcode were pasted into SQL text. The scanned s'1 also
    // differs in case from the stored S'1.
    QTest::newRow("quote in the barcode is data")
        << QList<Item>{{1, "S'1", "", "0"}, {2, "B'1", "", "1"}} << QList<Rule>{{"S'1", "B'1", "4", 1, ""}} << "s'1"
        << "" << "4" << "1=4 2=0";
}

void TestUnpack::openOnePack()
{
    QFETCH(QList<Item>, items);
    QFETCH(QList<Rule>, rules);
    QFETCH(QString, scanned);
    QFETCH(QString, saleWarehouse);
    QFETCH(QString, units);
    QFETCH(QString, after);
    for (const Item& i : items)
        Sql_Exec(c(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, CANG_KU, KU_CUN_SHU_LIANG) values (?,?,?,?)",
                 {i.id, i.barcode, i.warehouse.isEmpty() ? QVariant() : QVariant(i.warehouse),
                  i.stock.isEmpty() ? QVariant() : QVariant(i.stock)});
    // Rule has no id of its own, so the rows are numbered from 1 as they go in.
    int id = 0;
    for (const Rule& r : rules)
        Sql_Exec(c(),
                 "insert into CHAI_LING_BIAO (ID, XIAO_TIAO_MA, DA_TIAO_MA, SHU_LIANG, QI_YONG, CANG_KU) "
                 "values (?,?,?,?,?,?)",
                 {++id, r.small, r.big, r.units, r.enabled, r.warehouse});
    QCOMPARE(Unpack_Bulk_Item(scanned, saleWarehouse).toPlainString(), units);
    QCOMPARE(stocks(), after);
    // Whether the pack opened or was refused, no transaction may be left open on the shared
    // connection.
    QVERIFY(!c().inTransaction());
}

void TestUnpack::callerTransactionIsJoined()
{
    Sql_Exec(c(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, KU_CUN_SHU_LIANG) values (1,'S1',0)");
    Sql_Exec(c(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, KU_CUN_SHU_LIANG) values (2,'B1',2)");
    Sql_Exec(c(), "insert into CHAI_LING_BIAO (ID, XIAO_TIAO_MA, DA_TIAO_MA, SHU_LIANG, QI_YONG) "
                  "values (1,'S1','B1',12,1)");
    {
        // Leaving this block without commit() rolls the transaction back, and the unpacking done
        // inside goes with it.
        Transaction tx(c());
        QCOMPARE(Unpack_Bulk_Item("S1"), Currency::fromInt(12));
        // The call must neither commit nor roll back a transaction that its caller began.
        QVERIFY(c().inTransaction());
        // the caller gives up: the pack is closed again
    }
    QCOMPARE(stocks(), QString("1=0 2=2"));
    {
        Transaction tx(c());
        QCOMPARE(Unpack_Bulk_Item("S1"), Currency::fromInt(12));
        tx.commit();
    }
    // One pack in total: had the first block not been undone, this would read 1=24 2=0.
    QCOMPARE(stocks(), QString("1=12 2=1"));
}

void TestUnpack::notConnected()
{
    c().close();
    // Without a connection the call has to return a default Currency instead of failing.
    QCOMPARE(Unpack_Bulk_Item("S1"), Currency());
}

// This main creates no QApplication, so code reached from these tests must not create a widget.
QTEST_GUILESS_MAIN(TestUnpack)
#include "test_unpack.moc"
