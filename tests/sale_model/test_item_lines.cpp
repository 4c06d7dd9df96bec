// A scanned item's line and a gift card's line as the sale builds them:
// prices by price type, rates, scale amounts and weights, a grown line,
// stock, taxes, commission and points, each worked out by hand here.
#include "sale_model/item_lines.h"
#include "sale_model/sale_model.h"
#include "support/line_figures.h"

#include <QtTest>

namespace {

Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

// An item of 10.00 (member 8.00, wholesale 9.00) bought at 6.00, 5 in
// stock, discountable, earning points and commission of 0.50 a unit, taxed
// 13% by its first tax.
Item_Record_Values Item()
{
    Item_Record_Values v;
    v.itemId = QStringLiteral("7");
    v.barcode = QStringLiteral("690");
    v.name = QStringLiteral("毛巾");
    v.category = QStringLiteral("日用");
    v.warehouse = QStringLiteral("主仓");
    v.unit = QStringLiteral("条");
    v.supplier = QStringLiteral("供应甲");
    v.retail = D(10);
    v.memberPrice = D(8);
    v.wholesalePrice = D(9);
    v.purchasePrice = M("6");
    v.stock = M("5");
    v.discountable = Tri_Flag::True;
    v.earnsPoints = Tri_Flag::True;
    v.earnsCommission = Tri_Flag::True;
    v.commission = M("0.5");
    v.points = M("0");
    v.taxNames = {QStringLiteral("增值税"), QString(), QString()};
    return v;
}

Item_Entry_Terms Terms()
{
    Item_Entry_Terms t;
    t.taxRates = {M("13"), Currency(), Currency()};
    t.shopPointsRatio = M("1");
    t.cashier = QStringLiteral("admin");
    t.till = QStringLiteral("01");
    t.shopName = QStringLiteral("小店");
    t.salesman = QStringLiteral("李四");
    t.time = QDateTime(QDate(2024, 1, 31), QTime(0, 0));
    return t;
}

struct Expected {
    double quantity, rate, price;
    const char *gross, *discount, *amount, *cost, *commission, *profit, *stock, *tax, *points;
    QString note;
};

// The line's figures against the expected ones.
void Compare_Figures(const Order_Money_Line& l, const Expected& e)
{
    QCOMPARE(l.quantity, D(e.quantity));
    QCOMPARE(l.rate, D(e.rate));
    QCOMPARE(l.price, D(e.price));
    QCOMPARE(l.listPrice, D(10.0));
    QCOMPARE(l.gross, M(e.gross));
    QCOMPARE(l.discount, M(e.discount));
    QCOMPARE(l.amount, M(e.amount));
    QCOMPARE(l.cost, M(e.cost));
    QCOMPARE(l.commission, M(e.commission));
    QCOMPARE(l.profit, M(e.profit));
    QCOMPARE(l.stock, M(e.stock));
    QCOMPARE(l.taxes[0], M(e.tax));
}

} // namespace

Q_DECLARE_METATYPE(Item_Record_Values)
Q_DECLARE_METATYPE(Item_Entry_Terms)
Q_DECLARE_METATYPE(Expected)
Q_DECLARE_METATYPE(Picked_Line_Terms)

class TestItemLines : public QObject {
    Q_OBJECT
private slots:
    void itemLine_data();
    void itemLine();
    void grownLine();
    void memberPriceOfARepeatingRate();
    void giftCardLine();
    void giftCardDocumentLine_data();
    void giftCardDocumentLine();
    void lineGoesOnTheSaleThroughItsCheck();
    void pickedLine_data();
    void pickedLine();
};

void TestItemLines::itemLine_data()
{
    QTest::addColumn<Item_Record_Values>("item");
    QTest::addColumn<Item_Entry_Terms>("terms");
    QTest::addColumn<Expected>("e");

    // quantity, rate, price, gross, discount, amount, cost, commission, profit, stock, tax 1, points, note
    QTest::newRow("retail, one unit") << Item() << Terms()
        << Expected{1, 0, 10, "10", "0", "10", "6", "0.5", "3.5", "4", "1.3", "10", {}};
    {
        // The member price is 20% off the list price; the typed order rate
        // is for retail sales only.
        Item_Entry_Terms t = Terms();
        t.priceType = 1;
        t.typedRate = D(50);
        QTest::newRow("member price") << Item() << t
            << Expected{1, 20, 8, "10", "2", "8", "6", "0.5", "1.5", "4", "1.04", "8", {}};
    }
    {
        Item_Entry_Terms t = Terms();
        t.typedRate = D(10);
        QTest::newRow("typed rate") << Item() << t
            << Expected{1, 10, 9, "10", "1", "9", "6", "0.5", "2.5", "4", "1.17", "9", {}};
        Item_Record_Values fixed = Item();
        fixed.discountable = Tri_Flag::False;
        QTest::newRow("typed rate, item takes no discount") << fixed << t
            << Expected{1, 10, 10, "10", "0", "10", "6", "0.5", "3.5", "4", "1.3", "10", {}};
    }
    {
        // 25.00 of a 10.00 item is 2.5 units, the amount the gross itself.
        Item_Entry_Terms t = Terms();
        t.scale.amount = M("25");
        QTest::newRow("scale amount") << Item() << t
            << Expected{2.5, 0, 10, "25", "0", "25", "15", "1.25", "8.75", "2.5", "3.25", "25", {}};
    }
    {
        // 0.75 kg, percent paid, the category's 90 over everything.
        Item_Entry_Terms t = Terms();
        t.scale.weight = M("0.75");
        t.discountType = 1;
        t.categoryRate = M("90");
        QTest::newRow("weight, category rate") << Item() << t
            << Expected{0.75, 90, 9, "7.5", "0.75", "6.75", "4.5", "0.375", "1.875", "4.25", "0.8775", "6.75", {}};
    }
    {
        // A member who buys without taxes; her ratio of 2 points a unit.
        Item_Entry_Terms t = Terms();
        t.memberTaxFree = true;
        t.memberPointsRatio = M("2");
        QTest::newRow("tax-free member") << Item() << t
            << Expected{1, 0, 10, "10", "0", "10", "6", "0.5", "3.5", "4", "0", "20", QStringLiteral("免税")};
    }
    {
        // The shelf was empty: a pack of 12 opened; one already on the sale.
        Item_Record_Values v = Item();
        v.stock = M("0");
        Item_Entry_Terms t = Terms();
        t.unpacked = M("12");
        t.quantityOnSale = D(1);
        QTest::newRow("big pack opened") << v << t
            << Expected{1, 0, 10, "10", "0", "10", "6", "0.5", "3.5", "10", "1.3", "10", {}};
    }
    {
        // No points on the item's flag; no commission value.
        Item_Record_Values v = Item();
        v.earnsPoints = Tri_Flag::False;
        v.commission.reset();
        QTest::newRow("no points, no commission") << v << Terms()
            << Expected{1, 0, 10, "10", "0", "10", "6", "0", "4", "4", "1.3", "0", {}};
    }
}

void TestItemLines::itemLine()
{
    QFETCH(Item_Record_Values, item);
    QFETCH(Item_Entry_Terms, terms);
    QFETCH(Expected, e);
    const Order_Money_Line l = Item_Sale_Line(item, terms);
    Compare_Figures(l, e);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(l.taxes[1], Currency());
    QCOMPARE(l.points, M(e.points));
    QCOMPARE(l.note, e.note);
    // The row's other columns come from the record and the sale.
    QCOMPARE(l.itemId, QStringLiteral("7"));
    QCOMPARE(l.name, QStringLiteral("毛巾"));
    QCOMPARE(l.unit, QStringLiteral("条"));
    QCOMPARE(l.supplier, QStringLiteral("供应甲"));
    QCOMPARE(l.purchasePrice, M("6"));
    QCOMPARE(l.costPrice, M("6"));
    QCOMPARE(l.taxNames[0], QStringLiteral("增值税"));
    QCOMPARE(l.taxRates[0], M("13"));
    QCOMPARE(l.salesman, QStringLiteral("李四"));
    QCOMPARE(l.till, QStringLiteral("01"));
    QCOMPARE(l.businessType, QStringLiteral("0"));
    QCOMPARE(l.priceType, std::optional<int>(terms.priceType));
    QCOMPARE(l.time, QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    QCOMPARE(l.discountFlag, item.discountable);
    QCOMPARE(l.blankNumbers, quint64(0));
}

void TestItemLines::grownLine()
{
    // Two on a merged, tax-exempt line at 10% off; a third scanned: its
    // flags, note and rate stay, the whole quantity priced again and the
    // stock left after all three.
    Item_Entry_Terms t = Terms();
    t.mergeSameItem = true;
    t.priceType = 2;   // not retail: the line's own rate stays
    t.quantityOnSale = D(2);
    Order_Money_Line before = Item_Sale_Line(Item(), Terms());
    before.quantity = D(2);
    before.rate = D(10);
    before.gross = M("20");
    before.note = QStringLiteral("免税");
    before.commissionFlag = Tri_Flag::False;
    before.promoCode = QStringLiteral("P9");
    const Order_Money_Line l = Item_Sale_Line(Item(), t, &before);
    QCOMPARE(l.quantity, D(3.0));
    QCOMPARE(l.rate, D(10.0));
    QCOMPARE(l.price, M("9"));
    QCOMPARE(l.gross, M("30"));
    QCOMPARE(l.discount, M("3"));
    QCOMPARE(l.amount, M("27"));
    QCOMPARE(l.stock, M("2"));
    QCOMPARE(l.taxes[0], Currency());
    QCOMPARE(l.note, QStringLiteral("免税"));
    QCOMPARE(l.commissionFlag, Tri_Flag::False);
    QCOMPARE(l.promoCode, QStringLiteral("P9"));
    QCOMPARE(l.cost, M("18"));
    QCOMPARE(l.commission, M("1.5"));
    QCOMPARE(l.profit, M("7.5"));
    QCOMPARE(l.points, M("27"));
}

// 100 kg at the member price 2.00 of a 3.00 item: the rate is 33.3333
// (1/3 kept to four decimals), yet the line sells at 2.00 and comes to
// 200.00 exactly, first scan, grown, and returned and sold again alike; a
// price from the kept rate would be 2.000001 and the amount 200.0001.
void TestItemLines::memberPriceOfARepeatingRate()
{
    Item_Record_Values v = Item();
    v.retail = M("3");
    v.memberPrice = M("2");
    v.stock = M("500");
    Item_Entry_Terms t = Terms();
    t.priceType = 1;
    t.mergeSameItem = true;
    t.scale.weight = M("100");
    const Order_Money_Line first = Item_Sale_Line(v, t);
    t.quantityOnSale = first.quantity;
    const Order_Money_Line grown = Item_Sale_Line(v, t, &first);
    for (const auto& [l, quantity] : {std::pair{first, "100"}, std::pair{grown, "200"}}) {
        QCOMPARE(l.quantity, M(quantity));
        QCOMPARE(l.rate, M("33.3333"));
        QCOMPARE(l.price, M("2"));
        QCOMPARE(l.gross, M("3") * M(quantity));
        QCOMPARE(l.discount, M(quantity));
        QCOMPARE(l.amount, M("2") * M(quantity));
    }
    Order_Money_Line again = first;
    Make_Returned_Line(again, Line_Rule_Values());
    QCOMPARE(again.amount, M("-200"));
    Make_Sold_Line(again, Line_Rule_Values(), t.discountType);
    QCOMPARE(again.price, M("2"));
    QCOMPARE(again.discount, M("100"));
    QCOMPARE(again.amount, M("200"));
}

void TestItemLines::giftCardLine()
{
    Item_Entry_Terms t = Terms();
    t.discountType = 1;
    t.categoryPointsRatio = M("0.1");
    t.salesman = QStringLiteral("李四");
    const Order_Money_Line l = Gift_Card_Sale_Line({QStringLiteral("GC1"), M("50"), std::nullopt}, t, QStringLiteral("主仓"));
    QCOMPARE(l.itemId, QStringLiteral("-1"));
    QCOMPARE(l.barcode, QStringLiteral("GC1"));
    QCOMPARE(l.name, QStringLiteral("GC1"));
    QCOMPARE(l.quantity, D(1.0));
    QCOMPARE(l.rate, D(100.0));
    QCOMPARE(l.price, M("50"));
    QCOMPARE(l.gross, M("50"));
    QCOMPARE(l.discount, Currency());
    QCOMPARE(l.amount, M("50"));
    QCOMPARE(l.purchasePrice, M("50"));
    QCOMPARE(l.costPrice, Currency());
    QCOMPARE(l.cost, Currency());
    QCOMPARE(l.profit, M("50"));
    QCOMPARE(l.taxes, (std::array<Currency, 3>{}));
    QCOMPARE(l.points, M("5"));
    QCOMPARE(l.commissionFlag, Tri_Flag::False);
    QCOMPARE(l.warehouse, QStringLiteral("主仓"));
    Order_Money_Line marked = l;
    Mark_Sale_Line(marked, false);
    QVERIFY(marked.giftCard);
    QVERIFY(!marked.gift);
}

void TestItemLines::lineGoesOnTheSaleThroughItsCheck()
{
    // Bought at 6.00, sold at 5.00 by a typed rate of 50%: below cost
    // while the shop does not allow it: refused, the sale unchanged.
    Item_Entry_Terms t = Terms();
    t.typedRate = D(50);
    Order_Money_Line low = Item_Sale_Line(Item(), t);
    Mark_Sale_Line(low, false);
    QCOMPARE(low.lowestPrice, std::optional<Currency>(D(6)));
    Sale_Model sale;
    Sale_Command_Result r = Add_Sale_Line(sale, low);
    QVERIFY(r.refused());
    QCOMPARE(r.refusal, QStringLiteral("690商品售价低于进价，不能销售!"));
    QCOMPARE(r.sale.lines.size(), 0);
    // Allowed: on the sale as the new current line; growing it replaces it.
    Mark_Sale_Line(low, true);
    r = Add_Sale_Line(sale, low);
    QVERIFY(!r.refused());
    QCOMPARE(r.sale.lines.size(), 1);
    QCOMPARE(r.sale.currentLine, 0);
    Order_Money_Line grown = Item_Sale_Line(Item(), t, &r.sale.lines[0]);
    Mark_Sale_Line(grown, true);
    const Sale_Command_Result g = Replace_Sale_Line(r.sale, 0, grown);
    QCOMPARE(g.changedLines, QList<int>{0});
    QCOMPARE(g.sale.lines[0].quantity, D(2.0));
    QCOMPARE(g.sale.total(), M("11.3"));
}

void TestItemLines::giftCardDocumentLine_data()
{
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("discountType");
    QTest::addColumn<double>("rate");
    QTest::addColumn<Currency>("figure");   // gross, amount and profit: 49.95 x quantity
    QTest::newRow("taken back, percent off") << -1 << 0 << 0.0 << M("-49.95");
    QTest::newRow("taken back, percent paid") << -1 << 1 << 100.0 << M("-49.95");
    QTest::newRow("sold, percent off") << 1 << 0 << 0.0 << M("49.95");
    QTest::newRow("sold, percent paid") << 1 << 1 << 100.0 << M("49.95");
}

void TestItemLines::giftCardDocumentLine()
{
    QFETCH(int, quantity);
    QFETCH(int, discountType);
    QFETCH(double, rate);
    QFETCH(Currency, figure);
    const Order_Money_Line l = Gift_Card_Document_Line(M("49.95"), quantity, discountType);
    QCOMPARE(l.quantity, D(double(quantity)));
    QCOMPARE(l.rate, D(rate));
    QCOMPARE(l.listPrice, M("49.95"));
    QCOMPARE(l.price, M("49.95"));
    QCOMPARE(l.gross, figure);
    QCOMPARE(l.discount, Currency());
    QCOMPARE(l.amount, figure);
    QCOMPARE(l.cost, Currency());
    QCOMPARE(l.commission, Currency());
    QCOMPARE(l.profit, figure);
}

void TestItemLines::pickedLine_data()
{
    QTest::addColumn<Item_Record_Values>("item");
    QTest::addColumn<Picked_Line_Terms>("terms");
    QTest::addColumn<int>("before");            // picks with the same terms already on the line
    QTest::addColumn<QString>("growingNote");   // the note the line had meanwhile
    QTest::addColumn<Expected>("e");

    auto terms = [](int sign, const char* kind) {
        Picked_Line_Terms p;
        p.entry = Terms();
        p.sign = sign;
        p.businessType = QString::fromLatin1(kind);
        return p;
    };
    const Picked_Line_Terms sale = terms(1, "0");
    const Picked_Line_Terms returned = terms(-1, "-1");

    // quantity, rate, price, gross, discount, amount, cost, commission, profit, stock, tax 1, points, note
    // 10.00 an item bought at 6.00: profit 4.00 - 0.50 commission a unit, 13% tax, a point a unit of money.
    QTest::newRow("sale, one unit") << Item() << sale << 0 << QString()
        << Expected{1, 0, 10, "10", "0", "10", "6", "0.5", "3.5", "4", "1.3", "10", {}};
    QTest::newRow("return, one unit") << Item() << returned << 0 << QString()
        << Expected{-1, 0, 10, "-10", "0", "-10", "-6", "-0.5", "-3.5", "6", "-1.3", "-10", {}};
    {
        // 0.75 kg taken back: 4.00 x -0.75 - (-0.375); the shelf gets it back.
        Picked_Line_Terms t = returned;
        t.entry.scale.weight = M("0.75");
        QTest::newRow("return, weighed") << Item() << t << 0 << QString()
            << Expected{-0.75, 0, 10, "-7.5", "0", "-7.5", "-4.5", "-0.375", "-2.625", "5.75", "-0.975", "-7.5", {}};
        // A scale amount of 25.00 is 2.5 units; below 0 on a return.
        t = returned;
        t.entry.scale.amount = M("25");
        QTest::newRow("return, scale amount") << Item() << t << 0 << QString()
            << Expected{-2.5, 0, 10, "-25", "0", "-25", "-15", "-1.25", "-8.75", "7.5", "-3.25", "-25", {}};
        t = terms(1, "-2");
        t.entry.scale.amount = M("25");
        QTest::newRow("exchange, scale amount") << Item() << t << 0 << QString()
            << Expected{2.5, 0, 10, "25", "0", "25", "15", "1.25", "8.75", "2.5", "3.25", "25", {}};
    }
    {
        // The member price is 20% off; the rate box counts on retail sales only.
        Picked_Line_Terms t = sale;
        t.entry.priceType = 1;
        t.entry.typedRate = D(50);
        QTest::newRow("member price") << Item() << t << 0 << QString()
            << Expected{1, 20, 8, "10", "2", "8", "6", "0.5", "1.5", "4", "1.04", "8", {}};
        // No price type chosen sells at retail: the rate box's 10% off.
        t = sale;
        t.entry.priceType = -1;
        t.entry.typedRate = D(10);
        QTest::newRow("rate box, no price type") << Item() << t << 0 << QString()
            << Expected{1, 10, 9, "10", "1", "9", "6", "0.5", "2.5", "4", "1.17", "9", {}};
    }
    {
        // An empty shelf: a pack of 12 opened, one of them sold.
        Item_Record_Values v = Item();
        v.stock = M("0");
        Picked_Line_Terms t = sale;
        t.entry.unpacked = M("12");
        QTest::newRow("pack opened") << v << t << 0 << QString()
            << Expected{1, 0, 10, "10", "0", "10", "6", "0.5", "3.5", "11", "1.3", "10", {}};
    }
    {
        // The shop merges the same item: the line grows, the stock left
        // after its whole quantity.
        Picked_Line_Terms t = returned;
        t.entry.mergeSameItem = true;
        QTest::newRow("return merged into its line") << Item() << t << 1 << QString()
            << Expected{-2, 0, 10, "-20", "0", "-20", "-12", "-1", "-7", "7", "-2.6", "-20", {}};
        t = sale;
        t.entry.mergeSameItem = true;
        t.entry.scale.weight = M("0.75");
        QTest::newRow("weighed twice, merged") << Item() << t << 1 << QString()
            << Expected{1.5, 0, 10, "15", "0", "15", "9", "0.75", "5.25", "3.5", "1.95", "15", {}};
        // A line made tax exempt meanwhile stays without taxes as it grows.
        t = sale;
        t.entry.mergeSameItem = true;
        QTest::newRow("merged into a tax-exempt line") << Item() << t << 1 << QStringLiteral("免税")
            << Expected{2, 0, 10, "20", "0", "20", "12", "1", "7", "3", "0", "20", QStringLiteral("免税")};
    }
}

void TestItemLines::pickedLine()
{
    QFETCH(Item_Record_Values, item);
    QFETCH(Picked_Line_Terms, terms);
    QFETCH(int, before);
    QFETCH(QString, growingNote);
    QFETCH(Expected, e);
    std::optional<Order_Money_Line> growing;
    for (int k = 0; k < before; ++k) growing = Picked_Item_Line(item, terms, growing ? &*growing : nullptr);
    if (growing && !growingNote.isEmpty()) growing->note = growingNote;
    const Order_Money_Line l = Picked_Item_Line(item, terms, growing ? &*growing : nullptr);
    Compare_Figures(l, e);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(l.points, M(e.points));
    QCOMPARE(l.note, e.note);
    QCOMPARE(l.businessType, terms.businessType);
    QCOMPARE(l.priceType, std::optional<int>(terms.entry.priceType));
    QCOMPARE(l.salesman, QStringLiteral("李四"));
    QCOMPARE(l.itemId, QStringLiteral("7"));
    QCOMPARE(l.taxRates[0], M("13"));
    QCOMPARE(l.blankNumbers, quint64(0));
}

QTEST_APPLESS_MAIN(TestItemLines)
#include "test_item_lines.moc"
