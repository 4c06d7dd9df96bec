// The rules of count sheets, transfers and write-offs as tables of cases.
#include "inventory/stock_rules.h"
#include "window_base/document_entry.h"

#include "core/unit_money.h"

#include <QtTest>

// Calls the stock rule functions directly, without a window or a database, and compares their
// results with expected values. Qt Test pairs a slot with the _data slot of the same name: the
// _data slot fills a table, then the test slot runs once per row and fetches the columns by name,
// so names and types in both must agree. The statement test has no table and runs once.
class TestStockRules : public QObject {
    Q_OBJECT
private slots:
    void countRules_data();
    void countRules();
    void stockStatement();
    void transferChecks_data();
    void transferChecks();
    void writeOffChecks_data();
    void writeOffChecks();
};

void TestStockRules::countRules_data()
{
    QTest::addColumn<QString>("current");   // empty: a new line
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("difference");
    // With nothing counted before, the scan is the whole count: 7, and 7 - 10 gives -3.
    QTest::newRow("new line") << "" << "7" << "10" << "7" << "-3";
    // The scan adds to the line's earlier count: 2 + 3 = 5, and 5 - 4 = 1.
    QTest::newRow("accumulated") << "2" << "3" << "4" << "5" << "1";
    QTest::newRow("auto quantity adds one") << "2" << "1" << "0" << "3" << "3";
    // A negative count is kept, not raised to zero: -1 - 1 = -2.
    QTest::newRow("negative count") << "" << "-1" << "1" << "-1" << "-2";
}

void TestStockRules::countRules()
{
    QFETCH(QString, current);
    QFETCH(QString, scanned);
    QFETCH(QString, stock);
    QFETCH(QString, counted);
    QFETCH(QString, difference);
    std::optional<Currency> cur;
    // An empty cell leaves the optional unset, which keeps a new line distinct from a line already
    // counted as 0.
    if (!current.isEmpty()) cur = Text_To_Currency(current);
    const Currency c = Count_After_Scan(cur, Text_To_Currency(scanned));
    QCOMPARE(c, Text_To_Currency(counted));
    QCOMPARE(Count_Difference(c, Text_To_Currency(stock)), Text_To_Currency(difference));
    // A typed count that is not a number counts 1; "/" by the character typed.
    QCOMPARE(Typed_Count(QStringLiteral("abc")), Currency::fromInt(1));
    // Spaces around a number do not make it invalid.
    QCOMPARE(Typed_Count(QStringLiteral(" 2.5 ")), Text_To_Currency("2.5"));
    QCOMPARE(Typed_Count(QString()), Currency::fromInt(1));
    QVERIFY(Is_Accumulate_Key(QStringLiteral("/")));
    QVERIFY(!Is_Accumulate_Key(QStringLiteral("7")));
    QVERIFY(!Is_Accumulate_Key(QString()));
}

// The placeholders fix the binding order: quantity, item id, then the warehouse when limited.
// COALESCE lets a null stock count as 0; without it the sum would stay null.
void TestStockRules::stockStatement()
{
    // Accumulate adds relatively; replace writes the count; the warehouse
    // limit compares the row's warehouse ignoring letter case.
    QCOMPARE(Count_Stock_Statement(true, false),
             QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)+? where ID=?"));
    QCOMPARE(Count_Stock_Statement(false, true),
             QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=? where ID=? and UPPER(CANG_KU)=UPPER(?)"));
}

void TestStockRules::transferChecks_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");   // empty: may go on
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("listed");
    QTest::newRow("blank target") << "A" << "  " << "调入仓库不能为空." << int(Transfer_Refusal::Target) << "";
    QTest::newRow("same") << "B" << "B" << "调出仓库和调入库存不能相同." << int(Transfer_Refusal::Source) << "";
    // Case and outer spaces are ignored, so " b " is the same warehouse as "B".
    QTest::newRow("same other case") << "B" << " b " << "调出仓库和调入库存不能相同." << int(Transfer_Refusal::Source) << "";
    QTest::newRow("unknown source") << "Z" << "A" << "调出仓库名称不存在。" << int(Transfer_Refusal::Source) << "";
    QTest::newRow("unknown target") << "A" << "Z" << "调入仓库名称不存在。" << int(Transfer_Refusal::Target) << "";
    // A blank source may go on, unlike a blank target. The 0 is a filler, as focus is compared
    // only for refusals.
    QTest::newRow("blank source") << "" << "a" << "" << 0 << "A";
    // The target " c " comes back as "C", the spelling in the warehouse list.
    QTest::newRow("listed spelling") << "a" << " c " << "" << 0 << "C";
}

void TestStockRules::transferChecks()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QFETCH(int, focus);
    QFETCH(QString, listed);
    QString spelled;
    const auto r = Transfer_Warehouse_Refusal(source, target, {QStringLiteral("A"), QStringLiteral(" B"), QStringLiteral("C")},
                                              &spelled);
    if (message.isEmpty()) {
        QVERIFY(!r);
        QCOMPARE(spelled, listed);
    } else {
        // QVERIFY leaves the slot on failure, so the result is not dereferenced when there is no
        // refusal.
        QVERIFY(r);
        QCOMPARE(r->message, message);
        QCOMPARE(int(r->focus), focus);
    }
}

void TestStockRules::writeOffChecks_data()
{
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("message");
    QTest::newRow("no item") << " " << "T1" << "1" << "商品不存在。";
    QTest::newRow("no barcode") << "3" << " " << "1" << "条码不能为空。";
    QTest::newRow("zero") << "3" << "T1" << "0.00" << "请输入异动数量。";
    QTest::newRow("not a number") << "3" << "T1" << "abc" << "请输入异动数量。";
    // Zero is refused but a negative quantity is not.
    QTest::newRow("negative passes") << "3" << "T1" << "-2" << "";
}

void TestStockRules::writeOffChecks()
{
    QFETCH(QString, itemId);
    QFETCH(QString, barcode);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    const auto r = Write_Off_Entry_Refusal(itemId, barcode, quantity);
    // No refusal becomes an empty string, so one comparison covers accepted and refused rows.
    QCOMPARE(r ? r->message : QString(), message);
}

QTEST_MAIN(TestStockRules)
#include "test_stock_rules.moc"
