// A line re-priced by its item's quantity breaks: the tier its quantity
// reaches, the member or wholesale price below it by the price type, the
// amount, discount, rate, points and taxes that follow, and what stays;
// every expected figure worked out by hand here.
#include "sale_model/line_recompute.h"
#include "support/line_figures.h"

#include <QtTest>

namespace {

Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

// A line of an item listed at 10.00, sold at 10.00, taxed 13%, one point a
// unit of money; its gross, cost, commission and profit are the quantity's
// at the list price and stay whatever the tiers do.
Order_Money_Line Line(double quantity)
{
    Order_Money_Line l;
    l.itemId = QStringLiteral("7");
    l.quantity = D(quantity);
    l.listPrice = D(10);
    l.price = D(10);
    l.rate = D(0);
    l.gross = M("99.99");
    l.cost = M("11.11");
    l.commission = M("2.22");
    l.profit = M("33.33");
    l.taxRates = {M("13"), Currency(), Currency()};
    l.pointsRules.shopRatio = M("1");
    l.pointsRules.itemPoints = Currency();
    return l;
}

// From 5 on 9.00, from 10 on 8.00 (given out of order: the tiers are read
// by their quantity).
Line_Quantity_Tiers Tiers(int priceType, const char* member = "0", const char* wholesale = "0")
{
    Line_Quantity_Tiers t;
    t.tiers = {{M("10"), M("8")}, {M("5"), M("9")}};
    t.priceType = priceType;
    t.memberPrice = M(member);
    t.wholesalePrice = M(wholesale);
    return t;
}

struct Expected {
    const char *price, *amount, *discount, *rate, *points, *tax;
};

} // namespace

Q_DECLARE_METATYPE(Order_Money_Line)
Q_DECLARE_METATYPE(Line_Quantity_Tiers)
Q_DECLARE_METATYPE(Expected)

class TestQuantityTiers : public QObject {
    Q_OBJECT
private slots:
    void reached_data();
    void reached();
    void notReached_data();
    void notReached();
};

void TestQuantityTiers::reached_data()
{
    QTest::addColumn<Order_Money_Line>("line");
    QTest::addColumn<Line_Quantity_Tiers>("tiers");
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("memberRatio");
    QTest::addColumn<Expected>("e");

    // 5 x 9.00 = 45.00; (10 - 9) x 5 = 5.00; 10% off; 45 points; tax 5.85.
    QTest::newRow("first tier") << Line(5) << Tiers(0) << 0 << QString()
                                << Expected{"9", "45", "5", "10", "45", "5.85"};
    // 12 reaches both: 8.00; 96.00; 24.00; 80% paid; tax 12.48.
    QTest::newRow("highest tier, percent paid") << Line(12) << Tiers(0) << 1 << QString()
                                                << Expected{"8", "96", "24", "80", "96", "12.48"};
    // 5.5 x 9.00 = 49.50; 1 x 5.5 = 5.50; tax 6.435.
    QTest::newRow("part of a unit") << Line(5.5) << Tiers(0) << 0 << QString()
                                    << Expected{"9", "49.5", "5.5", "10", "49.5", "6.435"};
    // Member price 7.50 below the tier's 8.00: 75.00; 25.00; 25% off.
    QTest::newRow("member price below") << Line(10) << Tiers(1, "7.5") << 0 << QString()
                                        << Expected{"7.5", "75", "25", "25", "75", "9.75"};
    // Member price 8.50 above the tier's: the tier.
    QTest::newRow("member price above") << Line(10) << Tiers(1, "8.5") << 0 << QString()
                                        << Expected{"8", "80", "20", "20", "80", "10.4"};
    // Retail sale: a lower member price plays no part.
    QTest::newRow("member price, retail") << Line(10) << Tiers(0, "7.5") << 0 << QString()
                                          << Expected{"8", "80", "20", "20", "80", "10.4"};
    // Wholesale 7.00 wins on a wholesale sale, the member's 6.00 does not.
    QTest::newRow("wholesale price below") << Line(10) << Tiers(2, "6", "7") << 0 << QString()
                                           << Expected{"7", "70", "30", "30", "70", "9.1"};
    // The member's points ratio 2: 45 x 2 = 90.
    QTest::newRow("member's points") << Line(5) << Tiers(0) << 0 << QStringLiteral("2")
                                     << Expected{"9", "45", "5", "10", "90", "5.85"};
    // A tax-exempt line keeps 0.
    {
        Order_Money_Line l = Line(5);
        l.taxFree = true;
        l.note = Line_Tax_Exempt_Mark;
        QTest::newRow("tax exempt") << l << Tiers(0) << 0 << QString()
                                    << Expected{"9", "45", "5", "10", "45", "0"};
    }
    // Exact in four decimals: 3 x 3.3333 = 9.9999; (3.5 - 3.3333) x 3 =
    // 0.5001; 0.1667 / 3.5 = 4.7629% off; tax 9.9999 x 13% = 1.299987 -> 1.3.
    {
        Order_Money_Line l = Line(3);
        l.listPrice = D(3.5);
        l.price = D(3.5);
        Line_Quantity_Tiers t;
        t.tiers = {{M("3"), M("3.3333")}};
        QTest::newRow("four decimals") << l << t << 0 << QString()
                                       << Expected{"3.3333", "9.9999", "0.5001", "4.7629", "9.9999", "1.3"};
    }
}

void TestQuantityTiers::reached()
{
    QFETCH(Order_Money_Line, line);
    QFETCH(Line_Quantity_Tiers, tiers);
    QFETCH(int, discountType);
    QFETCH(QString, memberRatio);
    QFETCH(Expected, e);
    Line_Rule_Values r;
    if (!memberRatio.isEmpty()) r.memberRatio = Currency::fromString(memberRatio);
    Order_Money_Line l = line;
    QVERIFY(Price_Line_By_Tiers(l, r, tiers, discountType));

    QCOMPARE(l.price, M(e.price));
    QCOMPARE(l.amount, M(e.amount));
    QCOMPARE(l.discount, M(e.discount));
    QCOMPARE(l.rate, M(e.rate));
    QCOMPARE(l.points, M(e.points));
    QCOMPARE(l.taxes[0], M(e.tax));
    // What the tiers do not touch.
    QCOMPARE(l.quantity, line.quantity);
    QCOMPARE(l.listPrice, line.listPrice);
    QCOMPARE(l.gross, M("99.99"));
    QCOMPARE(l.cost, M("11.11"));
    QCOMPARE(l.commission, M("2.22"));
    QCOMPARE(l.profit, M("33.33"));
    QCOMPARE(l.note, line.note);
}

void TestQuantityTiers::notReached_data()
{
    QTest::addColumn<Order_Money_Line>("line");
    QTest::addColumn<Line_Quantity_Tiers>("tiers");
    QTest::newRow("below the first tier") << Line(4.9999) << Tiers(0);
    QTest::newRow("returned") << Line(-12) << Tiers(0);
    QTest::newRow("no tiers") << Line(12) << Line_Quantity_Tiers();
    // A line without a list price keeps its rate when priced; not reached,
    // it keeps everything.
    {
        Order_Money_Line l = Line(1);
        l.listPrice = D(0);
        QTest::newRow("no list price, below") << l << Tiers(1, "7.5");
    }
}

void TestQuantityTiers::notReached()
{
    QFETCH(Order_Money_Line, line);
    QFETCH(Line_Quantity_Tiers, tiers);
    Order_Money_Line l = line;
    QVERIFY(!Price_Line_By_Tiers(l, Line_Rule_Values(), tiers, 0));
    QCOMPARE(l.price, line.price);
    QCOMPARE(l.amount, line.amount);
    QCOMPARE(l.rate, line.rate);
    QCOMPARE(l.discount, line.discount);
    QCOMPARE(l.points, line.points);
    QCOMPARE(l.taxes, line.taxes);
}

QTEST_APPLESS_MAIN(TestQuantityTiers)
#include "test_quantity_tiers.moc"
