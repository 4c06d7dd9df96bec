// The small reads a user waits on (the warehouse and handler boxes, the
// salesmen, the shop's settings, an employee's rights, a sheet's next
// number) start no transaction in the engine: every start writes the
// database's header page to the disk, which on a busy disk holds the window.
// They still see what another till committed the moment before, and inside
// a transaction of ours they see what it wrote.
#include "core/db_helpers.h"
#include "core/lookup_statements.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "widgets/lookups.h"
#include "widgets/settings_cache.h"
#include "window_base/employee_rights.h"

#include <QComboBox>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The codes of the list that this test's employees carry, sorted (the
// boxes list them in stored order, which the engine chooses).
QString ours(const QStringList& codes)
{
    QStringList kept;
    for (const QString& code : codes)
        if (code == QLatin1String("clerk") || code == QLatin1String("helper")) kept << code;
    kept.sort();
    return kept.join(QLatin1Char('|'));
}

QString boxItems(QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items.join(QLatin1Char('|'));
}

// Warehouse entries with their names sorted (the all-warehouses entry stays
// first, the empty entry last): the names a row expects, whatever order the
// engine gives its rows in (not fixed: the room of a row removed is taken by
// the next one written).
QString warehouseItems(QStringList items)
{
    const bool all = !items.isEmpty() && items.first() == All_Warehouses_Text;
    const bool empty = !items.isEmpty() && items.last().isEmpty();
    const auto first = items.begin() + (all ? 1 : 0);
    const auto last = items.end() - (empty ? 1 : 0);
    if (first < last) std::sort(first, last);
    return items.join(QLatin1Char('|'));
}

// A warehouse box's entries checked against its rule: the all-warehouses
// entry first when asked for, every name in the order "select MING_CHENG
// from CANG_KU_BIAO" gives them now on the same connection, then the empty
// entry. Gives the entries with their names sorted when the box holds them
// in that order, else what it holds against what it should.
QString warehouseBoxItems(Connection& c, QComboBox& box, bool withAll)
{
    QStringList expected;
    if (withAll) expected << All_Warehouses_Text;
    for (const QVariantList& row : Read_Small(c, QStringLiteral("select MING_CHENG from CANG_KU_BIAO")).rows)
        expected << row.value(0).toString();
    expected << QString();
    const QString shown = boxItems(box);
    if (shown != expected.join(QLatin1Char('|')))
        return QStringLiteral("the box holds %1, the query gives %2").arg(shown, expected.join(QLatin1Char('|')));
    return warehouseItems(expected);
}

using Read = std::function<QString(Connection&)>;

} // namespace

Q_DECLARE_METATYPE(Read)

class TestSmallReads : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<Connection> m_other;
    Connection& c() { return Shared_Connection(); }
    void exec(const QString& sql) { Sql_Exec(c(), sql); }

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<ProgramFolderFixture>();
        QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
        QVERIFY(m_folder->openShared());
        Upgrade_Schema(c());
        // Another till on the same database.
        m_other = std::make_unique<Connection>(QStringLiteral("other_till"));
        QString error;
        QVERIFY2(m_other->open(m_folder->params(), &error), qPrintable(error));
    }
    void cleanupTestCase()
    {
        m_other.reset();
        m_folder.reset();
    }
    void init()
    {
        exec(QStringLiteral("delete from CANG_KU_BIAO"));
        exec(QStringLiteral("insert into CANG_KU_BIAO (ID, MING_CHENG) values (1, '总店')"));
        exec(QStringLiteral("delete from YUAN_GONG_BIAO where ID > 1"));
        exec(QStringLiteral("insert into YUAN_GONG_BIAO (ID, DAI_MA, ZHUANG_TAI, Q_SHANG_PIN_GUAN_LI, ZHE_KOU_LV) "
                            "values (2, 'clerk', 1, 1, 90)"));
        exec(QStringLiteral("update GONG_SI_XIN_XI_BIAO set MING_CHENG='老店'"));
        Change_Session().Employee_Code = QStringLiteral("clerk");
    }

    void startNoTransactionAndSeeAnotherTillsCommit_data()
    {
        QTest::addColumn<Read>("read");
        QTest::addColumn<QString>("change"); // committed by the other till
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        QTest::newRow("warehouse box")
            << Read([](Connection& c) {
                   QComboBox box;
                   Warehouse_Combo(c, &box, true);
                   return warehouseBoxItems(c, box, true);
               })
            << "insert into CANG_KU_BIAO (ID, MING_CHENG) values (2, '分店')"
            << warehouseItems({All_Warehouses_Text, QStringLiteral("总店"), QString()})
            << warehouseItems({All_Warehouses_Text, QStringLiteral("总店"), QStringLiteral("分店"), QString()});
        QTest::newRow("handler box")
            << Read([](Connection& c) { return ours(Employee_Codes(c)); })
            << "insert into YUAN_GONG_BIAO (ID, DAI_MA, ZHUANG_TAI) values (3, 'helper', 0)"
            << "clerk" << "clerk|helper";
        QTest::newRow("salesmen")
            << Read([](Connection& c) { return ours(Salesman_Combo_Items(c)); })
            << "update YUAN_GONG_BIAO set ZHUANG_TAI=0 where DAI_MA='clerk'"
            << "clerk" << "";
        QTest::newRow("a right")
            << Read([](Connection& c) {
                   return Employee_Has_Right(c, QStringLiteral("Q_SHANG_PIN_GUAN_LI"), QStringLiteral("CLERK"))
                              ? QStringLiteral("granted") : QStringLiteral("refused");
               })
            << "update YUAN_GONG_BIAO set Q_SHANG_PIN_GUAN_LI=0 where DAI_MA='clerk'"
            << "granted" << "refused";
        QTest::newRow("the administrator")
            << Read([](Connection& c) {
                   return Employee_Is_Administrator(c, QStringLiteral("clerk")) ? QStringLiteral("yes") : QStringLiteral("no");
               })
            << "delete from YUAN_GONG_BIAO where ID=1"
            << "no" << "yes";
        QTest::newRow("next sheet number")
            << Read([](Connection& c) {
                   // Shown as the gap to the generator's value read by the
                   // other till: one more than the last number given.
                   const int peeked = Peek_Generator_Id(c, QStringLiteral("PI_CI"));
                   return QString::number(peeked);
               })
            << "select GEN_ID(S_PI_CI_ID, 5) from RDB$DATABASE"
            << "" << ""; // compared by arithmetic below
        QTest::newRow("shop settings")
            << Read([](Connection& c) {
                   Load_Global_Settings(c);
                   return Settings().Shop_Name + QLatin1Char('/')
                          + QString::number(Settings().Employee_Max_Discount.raw() / Currency::Scale);
               })
            << "update GONG_SI_XIN_XI_BIAO set MING_CHENG='新店'"
            << "老店/90" << "新店/90";
    }
    void startNoTransactionAndSeeAnotherTillsCommit()
    {
        QFETCH(Read, read);
        QFETCH(QString, change);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const bool numbered = before.isEmpty() && after.isEmpty();

        // The first read prepares its statement and may start the
        // connection's standing read transaction.
        const QString first = read(c());
        const qint64 next = Engine_Next_Transaction(c());
        QString again;
        for (int i = 0; i < 3; ++i) again = read(c());
        QCOMPARE(Engine_Next_Transaction(c()), next);
        if (!numbered) {
            QCOMPARE(first, before);
            QCOMPARE(again, before);
        } else {
            QCOMPARE(again, first);
        }

        // A generator moves as its value is fetched.
        if (change.startsWith(QLatin1String("select"))) Sql_Value(*m_other, change);
        else Sql_Exec(*m_other, change);
        const QString seen = read(c());
        if (!numbered) QCOMPARE(seen, after);
        else QCOMPARE(seen.toInt(), first.toInt() + 5);
    }

    // The shop's clock read in the standing transaction is the statement's
    // own time, not the time that transaction began.
    void serverTimeIsTheReadsOwn()
    {
        const QDateTime first = Server_Now(c());
        const qint64 next = Engine_Next_Transaction(c());
        const QDateTime between = Sql_Value(*m_other, QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE")).toDateTime();
        const QDateTime second = Server_Now(c());
        QVERIFY(first.isValid() && between.isValid());
        QVERIFY2(first <= between && between <= second,
                 qPrintable(QStringLiteral("%1 / %2 / %3").arg(first.toString(Qt::ISODateWithMs), between.toString(Qt::ISODateWithMs),
                                                              second.toString(Qt::ISODateWithMs))));
        // The other till's read started one transaction; ours none.
        QCOMPARE(Engine_Next_Transaction(c()), next + 1);
    }

    void insideOurTransactionSeeWhatItWrote()
    {
        c().begin();
        Sql_Exec(c(), QStringLiteral("insert into CANG_KU_BIAO (ID, MING_CHENG) values (3, '仓库三')"));
        Sql_Exec(c(), QStringLiteral("update YUAN_GONG_BIAO set Q_SHANG_PIN_GUAN_LI=0 where DAI_MA='clerk'"));
        QComboBox box;
        Warehouse_Combo(c(), &box, false);
        QCOMPARE(warehouseBoxItems(c(), box, false), warehouseItems({QStringLiteral("总店"), QStringLiteral("仓库三"), QString()}));
        QVERIFY(!Employee_Has_Right(c(), QStringLiteral("Q_SHANG_PIN_GUAN_LI"), QStringLiteral("clerk")));
        c().rollback();
        Warehouse_Combo(c(), &box, false);
        QCOMPARE(warehouseBoxItems(c(), box, false), warehouseItems({QStringLiteral("总店"), QString()}));
        QVERIFY(Employee_Has_Right(c(), QStringLiteral("Q_SHANG_PIN_GUAN_LI"), QStringLiteral("clerk")));
    }
};

QTEST_MAIN(TestSmallReads)
#include "test_small_reads.moc"
