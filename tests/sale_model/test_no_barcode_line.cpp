// The line sold without a barcode as the sale builds it: the selling price
// at the no-discount rate, gross, discount, amount, cost, commission and
// profit exact in money's four decimals, its points, a grown line; every
// expected figure worked out by hand here.
#include "sale_model/item_lines.h"

#include <QtTest>

namespace {

Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

No_Barcode_Values Values(const char* price, const char* quantity, const char* cost, const char* commission)
{
    No_Barcode_Values v;
    v.name = QStringLiteral("<无码商品>");
    v.category = QStringLiteral("杂货");
    v.supplier = QStringLiteral("供应甲");
    v.price = M(price);
    v.quantity = M(quantity);
    v.costPrice = M(cost);
    v.commission = M(commission);
    return v;
}

Item_Entry_Terms Terms(int discountType)
{
    Item_Entry_Terms t;
    t.discountType = discountType;
    t.priceType = 1;
    t.shopPointsRatio = M("10");
    t.cashier = QStringLiteral("admin");
    t.till = QStringLiteral("01");
    t.shopName = QStringLiteral("小店");
    t.memberCard = QStringLiteral("8001");
    t.salesman = QStringLiteral("李四");
    t.time = QDateTime(QDate(2024, 1, 31), QTime(0, 0));
    // Taxes and a tax-free member never reach a line without a barcode.
    t.taxRates = {M("13"), Currency(), Currency()};
    t.memberTaxFree = true;
    return t;
}

struct Expected {
    const char *quantity, *rate, *price, *gross, *discount, *amount, *cost, *commission, *profit, *points;
};

} // namespace

Q_DECLARE_METATYPE(No_Barcode_Values)
Q_DECLARE_METATYPE(Item_Entry_Terms)
Q_DECLARE_METATYPE(Expected)

class TestNoBarcodeLine : public QObject {
    Q_OBJECT
private slots:
    void newLine_data();
    void newLine();
    void grownLine_data();
    void grownLine();
};

void TestNoBarcodeLine::newLine_data()
{
    QTest::addColumn<No_Barcode_Values>("values");
    QTest::addColumn<Item_Entry_Terms>("terms");
    QTest::addColumn<Expected>("e");

    // 12.50 x 2 = 25.00; cost 8.00 x 2 = 16.00; profit (12.50 - 8.00) x 2 -
    // 1.50 = 7.50; points 25.00 / 10 = 2.5.
    QTest::newRow("percent off") << Values("12.50", "2", "8", "1.50") << Terms(0)
                                 << Expected{"2", "0", "12.5", "25", "0", "25", "16", "1.5", "7.5", "2.5"};
    // Rate 100 (percent paid) sells at the price: 3.3333 x 3 = 9.9999; cost
    // 1.1111 x 3 = 3.3333; profit 2.2222 x 3 = 6.6666; points 0.99999 -> 1.0000.
    QTest::newRow("percent paid") << Values("3.3333", "3", "1.1111", "0") << Terms(1)
                                  << Expected{"3", "100", "3.3333", "9.9999", "0", "9.9999", "3.3333", "0", "6.6666",
                                              "1"};
    // A part of a unit: 1.0005 x 0.5 = 0.50025, to even 0.5002; cost 0.3333 x
    // 0.5 = 0.16665 -> 0.1666; profit 0.6672 x 0.5 = 0.3336; points
    // 0.5002 / 10 = 0.05002 -> 0.0500.
    QTest::newRow("part of a unit") << Values("1.0005", "0.5", "0.3333", "0") << Terms(0)
                                    << Expected{"0.5", "0", "1.0005", "0.5002", "0", "0.5002", "0.1666", "0",
                                                "0.3336", "0.05"};
    // Not discountable: still the price. Item points 0.5 over the shop ratio:
    // 20.00 x 0.5 = 10.
    {
        No_Barcode_Values v = Values("4", "5", "0", "0");
        v.discountable = false;
        v.itemPoints = M("0.5");
        QTest::newRow("no discount, item points")
            << v << Terms(0) << Expected{"5", "0", "4", "20", "0", "20", "0", "0", "20", "10"};
    }
    // A member's ratio over the item points: 20.00 x 2 = 40; the points flag
    // off is stored, the points still come from the rule.
    {
        No_Barcode_Values v = Values("4", "5", "3", "0.25");
        v.itemPoints = M("0.5");
        v.earnsPoints = false;
        Item_Entry_Terms t = Terms(0);
        t.memberPointsRatio = M("2");
        QTest::newRow("member ratio")
            << v << t << Expected{"5", "0", "4", "20", "0", "20", "15", "0.25", "4.75", "40"};
    }
    // A returned quantity: -1 x 5.00 = -5.00; profit (5 - 2) x -1 = -3.00;
    // points -5 / 10 = -0.5.
    QTest::newRow("returned") << Values("5", "-1", "2", "0") << Terms(1)
                              << Expected{"-1", "100", "5", "-5", "0", "-5", "-2", "0", "-3", "-0.5"};
}

void TestNoBarcodeLine::newLine()
{
    QFETCH(No_Barcode_Values, values);
    QFETCH(Item_Entry_Terms, terms);
    QFETCH(Expected, e);
    const Order_Money_Line l = No_Barcode_Sale_Line(values, terms);

    QCOMPARE(l.quantity, M(e.quantity));
    QCOMPARE(l.rate, M(e.rate));
    QCOMPARE(l.listPrice, values.price);
    QCOMPARE(l.price, M(e.price));
    QCOMPARE(l.gross, M(e.gross));
    QCOMPARE(l.discount, M(e.discount));
    QCOMPARE(l.amount, M(e.amount));
    QCOMPARE(l.costPrice, values.costPrice);
    QCOMPARE(l.cost, M(e.cost));
    QCOMPARE(l.commission, M(e.commission));
    QCOMPARE(l.profit, M(e.profit));
    QCOMPARE(l.points, M(e.points));

    // Item "0" named by its name, no stock, no taxes, no note.
    QCOMPARE(l.itemId, QStringLiteral("0"));
    QCOMPARE(l.name, values.name);
    QCOMPARE(l.barcode, values.name);
    QCOMPARE(l.category, values.category);
    QCOMPARE(l.supplier, values.supplier);
    QCOMPARE(l.stock, Currency());
    for (int k = 0; k < 3; ++k) {
        QVERIFY(l.taxNames[k].isEmpty());
        QCOMPARE(l.taxRates[k], Currency());
        QCOMPARE(l.taxes[k], Currency());
    }
    QVERIFY(l.note.isEmpty());
    QVERIFY(l.warehouse.isEmpty());

    // The three marks and the sale's fields.
    QCOMPARE(l.discountFlag, values.discountable ? Tri_Flag::True : Tri_Flag::False);
    QCOMPARE(l.pointsRules.earnsPoints, values.earnsPoints ? Tri_Flag::True : Tri_Flag::False);
    QCOMPARE(l.commissionFlag, Tri_Flag::True);
    QCOMPARE(l.cashier, QStringLiteral("admin"));
    QCOMPARE(l.till, QStringLiteral("01"));
    QCOMPARE(l.shopName, QStringLiteral("小店"));
    QCOMPARE(l.memberCard, QStringLiteral("8001"));
    QCOMPARE(l.salesman, QStringLiteral("李四"));
    QCOMPARE(l.time, QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    QCOMPARE(l.priceType, std::optional<int>(1));
    QCOMPARE(l.businessType, QStringLiteral("0"));
}

void TestNoBarcodeLine::grownLine_data()
{
    QTest::addColumn<bool>("given");
    QTest::addColumn<QString>("expectedWarehouse");
    QTest::newRow("warehouse kept") << false << QStringLiteral("主仓");
    QTest::newRow("warehouse given") << true << QStringLiteral("二仓");
}

void TestNoBarcodeLine::grownLine()
{
    QFETCH(bool, given);
    QFETCH(QString, expectedWarehouse);
    Order_Money_Line before = No_Barcode_Sale_Line(Values("12.50", "2", "8", "1.50"), Terms(0));
    before.lineKey = QStringLiteral("5");
    before.warehouse = QStringLiteral("主仓");
    before.promoCode = QStringLiteral("YH1");
    before.purchasePrice = M("7");

    No_Barcode_Values more = Values("12.50", "1.25", "8", "0.50");
    if (given) more.warehouse = QStringLiteral("二仓");
    const Order_Money_Line l = No_Barcode_Sale_Line(more, Terms(0), &before);

    // 2 + 1.25 = 3.25; 12.50 x 3.25 = 40.625; cost 8 x 3.25 = 26; commission
    // 1.50 + 0.50 = 2.00; profit 4.50 x 3.25 - 2.00 = 12.625; points 4.0625.
    QCOMPARE(l.quantity, M("3.25"));
    QCOMPARE(l.price, M("12.5"));
    QCOMPARE(l.gross, M("40.625"));
    QCOMPARE(l.discount, Currency());
    QCOMPARE(l.amount, M("40.625"));
    QCOMPARE(l.cost, M("26"));
    QCOMPARE(l.commission, M("2"));
    QCOMPARE(l.profit, M("12.625"));
    QCOMPARE(l.points, M("4.0625"));
    // What the line had and the window does not set stays.
    QCOMPARE(l.lineKey, QStringLiteral("5"));
    QCOMPARE(l.promoCode, QStringLiteral("YH1"));
    QCOMPARE(l.purchasePrice, M("7"));
    QCOMPARE(l.warehouse, expectedWarehouse);
}

QTEST_APPLESS_MAIN(TestNoBarcodeLine)
#include "test_no_barcode_line.moc"
