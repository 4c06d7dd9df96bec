// The money of the sale as a whole (Price_Sale_Order): a table of cases,
// the till's examples among them, and a property test over a few thousand
// generated sales in every rounding type and both money formats.
//
// The property test is seeded: a failure prints the seed of the run and of
// the sale. ORDER_MONEY_SEED=<n> runs the test with another seed,
// ORDER_MONEY_SALES=<n> with another number of sales.
#include "sale_model/order_money.h"

#include "core/unit_money.h"
#include "sale_model/sale_order_rules.h"
#include "sale_model/sale_rules.h"

#include "own_arithmetic.h"
#include "support/line_figures.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

namespace {

Currency M(const QString& text) { return Currency::fromString(text); }

// A line written as "quantity*price" with marks after it: "g" a free gift
// (price 0, the list value as its discount), "c" a gift card, "n" takes no
// discount, "t" tax exempt, "l" only when no item line can take a
// remainder, "%r" a first tax of r percent, "/list" a list price other than
// the price ("1*8/10": sold at 8, listed at 10).
Order_Money_Line Line_Of(const QString& spec)
{
    static const QRegularExpression re(
        QStringLiteral("^(-?[0-9.]+)\\*([0-9.]+)(?:/([0-9.]+))?([gcntl]*)(?:%([0-9.]+))?$"));
    const QRegularExpressionMatch m = re.match(spec);
    Q_ASSERT_X(m.hasMatch(), "Line_Of", qPrintable(spec));
    Order_Money_Line l;
    l.quantity = M(m.captured(1));
    l.price = M(m.captured(2));
    l.listPrice = m.captured(3).isEmpty() ? l.price : M(m.captured(3));
    const QString marks = m.captured(4);
    l.gift = marks.contains(QLatin1Char('g'));
    l.giftCard = marks.contains(QLatin1Char('c'));
    l.discountable = !marks.contains(QLatin1Char('n'));
    l.taxFree = marks.contains(QLatin1Char('t'));
    if (marks.contains(QLatin1Char('l'))) l.remainder = Order_Money_Line::Remainder::Last_Resort;
    if (l.gift) {
        l.listPrice = l.price;
        l.price = Currency();
    }
    l.gross = l.quantity * l.listPrice;
    l.amount = l.quantity * l.price;
    l.discount = l.gross - l.amount;
    if (!m.captured(5).isEmpty()) {
        l.taxRates[0] = M(m.captured(5));
        if (!l.taxFree) l.taxes = Compute_Line_Taxes(l.amount, l.taxRates, 0);
    }
    return l;
}

QList<Order_Money_Line> Lines_Of(const QString& specs)
{
    QList<Order_Money_Line> lines;
    for (const QString& s : specs.split(QLatin1Char(' '), Qt::SkipEmptyParts)) lines << Line_Of(s);
    return lines;
}

QString Amounts_Text(const Order_Pricing& p, int places)
{
    QStringList out;
    for (const Order_Line_Result& r : p.lines) out << Format_Money(places == 3 ? "0.000" : "0.00", r.amount);
    return out.join(QLatin1Char(' '));
}

Order_Change Change_Of(const QString& name)
{
    if (name == QLatin1String("rate")) return Order_Change::Rate;
    if (name == QLatin1String("discount")) return Order_Change::Discount;
    if (name == QLatin1String("total")) return Order_Change::Total;
    if (name == QLatin1String("round")) return Order_Change::Rounding;
    return Order_Change::None;
}

} // namespace

class TestOrderMoney : public QObject {
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
    void pricesOfTheLines();
    void nothingDiscountable();
    void remainderWhereItCanGo();
    void formatPlaces();
    void generatedSales();
};

void TestOrderMoney::cases_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("rounding");      // the rounding type (rounding, per-line rate)
    QTest::addColumn<int>("places");        // 2: "0.00", 3: "0.000"
    QTest::addColumn<int>("current");       // the line the cashier stands on, -1 the last
    QTest::addColumn<QString>("amounts");   // every line's amount afterwards
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("discountType");  // 0: a rate is percent off; 1: percent paid

    // The till's own examples.
    QTest::newRow("cut to yuan: 157.45 asks 157.00")
        << "1*157.45" << "round" << "" << 5 << 2 << -1 << "157.00" << "157" << 0;
    QTest::newRow("cut to yuan: 2345.67 asks 2345.00")
        << "1*2345.67" << "round" << "" << 5 << 2 << -1 << "2345.00" << "2345" << 0;
    QTest::newRow("cut to jiao at any size: 1234.56 asks 1234.50")
        << "1*1234.56" << "round" << "" << 4 << 2 << -1 << "1234.50" << "1234.5" << 0;
    QTest::newRow("cut to jiao far above: 198765.43 asks 198765.40")
        << "2*99382.715" << "round" << "" << 4 << 2 << -1 << "198765.40" << "198765.4" << 0;
    QTest::newRow("gift card 50.00 and 3.40 cut to yuan: 53.00, the card keeps 50.00")
        << "1*50c 1*3.40" << "round" << "" << 5 << 2 << -1 << "50.00 3.00" << "53" << 0;
    QTest::newRow("157 typed into the total of 157.45")
        << "1*157.45" << "total" << "157" << 0 << 2 << -1 << "157.00" << "157" << 0;
    QTest::newRow("12.38 cut to jiao: the lines come to 12.30")
        << "1*5.19 1*7.19" << "round" << "" << 4 << 2 << -1 << "5.16 7.14" << "12.3" << 0;
    QTest::newRow("one line of 57.45 cut to yuan is 57.00")
        << "1*57.45" << "round" << "" << 5 << 2 << -1 << "57.00" << "57" << 0;
    QTest::newRow("a gift stays free when the total is cut")
        << "1*57.45 1*15g" << "round" << "" << 5 << 2 << -1 << "57.00 0.00" << "57" << 0;
    QTest::newRow("a gift stays free when the current line is the gift")
        << "1*57.45 1*15g" << "round" << "" << 5 << 2 << 1 << "57.00 0.00" << "57" << 0;
    QTest::newRow("a typed discount of 10 leaves the gift out")
        << "1*57.45 1*15g" << "discount" << "10" << 0 << 2 << -1 << "47.45 0.00" << "47.45" << 0;
    QTest::newRow("three decimals: 12.345 half up to jiao is 12.300")
        << "1*12.345" << "round" << "" << 1 << 3 << -1 << "12.300" << "12.3" << 0;
    QTest::newRow("three decimals: -12.35 cut to jiao is -12.300")
        << "-1*12.35" << "round" << "" << 4 << 3 << -1 << "-12.300" << "-12.3" << 0;

    // The order discount, rate and total.
    QTest::newRow("discount 15 on 100 and 50")
        << "1*100 1*50" << "discount" << "15" << 0 << 2 << -1 << "90.00 45.00" << "135" << 0;
    QTest::newRow("discount 100 on three of 100: the current line gives the cent")
        << "1*100 1*100 1*100" << "discount" << "100" << 0 << 2 << -1 << "66.67 66.67 66.66" << "200" << 0;
    QTest::newRow("discount 100 on three of 100 standing on the first line")
        << "1*100 1*100 1*100" << "discount" << "100" << 0 << 2 << 0 << "66.66 66.67 66.67" << "200" << 0;
    QTest::newRow("rate 10 leaves the line that takes no discount")
        << "1*100 1*50n" << "rate" << "10" << 0 << 2 << -1 << "90.00 50.00" << "140" << 0;
    QTest::newRow("a typed total leaves the gift card and the line without discount")
        << "1*100 1*40n 1*50c" << "total" << "180" << 0 << 2 << -1 << "90.00 40.00 50.00" << "180" << 0;
    QTest::newRow("a returned line takes its share of the discount")
        << "1*100 -1*30" << "discount" << "7" << 0 << 2 << -1 << "90.00 -27.00" << "63" << 0;
    QTest::newRow("a typed total keeps the lines' own prices in proportion")
        << "1*8/10 1*5" << "total" << "12.35" << 0 << 2 << -1 << "7.60 4.75" << "12.35" << 0;
    QTest::newRow("typed total with a tax: the tax is in the total")
        << "1*100%10 1*50" << "total" << "100" << 0 << 2 << -1 << "62.50 31.25" << "100" << 0;
    QTest::newRow("cut to yuan with a tax-free and a taxed line")
        << "1*10.45%10 1*5g 1*20t%10" << "round" << "" << 5 << 2 << -1 << "10.29 0.00 19.68" << "31" << 0;

    // Decimal quantities and the money format.
    QTest::newRow("a weighed line as it stands comes to the fen shown")
        << "0.335*12.99 1*2" << "none" << "" << 0 << 2 << -1 << "4.35 2.00" << "6.35" << 0;
    QTest::newRow("three thirds: the total shown, the current line takes the cent")
        << "1*0.3333 1*0.3333 1*0.3333" << "none" << "" << 0 << 2 << -1 << "0.33 0.33 0.34" << "1" << 0;
    QTest::newRow("three thirds without discount: the lines' own total")
        << "1*0.3333n 1*0.3333n 1*0.3333n" << "none" << "" << 0 << 2 << -1 << "0.33 0.33 0.33" << "0.99" << 0;
    QTest::newRow("half up to fen in three decimals: 5.003 is 5.000")
        << "1.5*3.335" << "round" << "" << 0 << 3 << -1 << "5.000" << "5" << 0;
    QTest::newRow("lines below a fen: the total shown, shared out as far as needed")
        << "1*0.006 1*0.006 1*0.006 1*0.006" << "none" << "" << 0 << 2 << -1 << "0.01 0.01 0.00 0.00" << "0.02" << 0;
    QTest::newRow("per-line rate rounding is left to the rate")
        << "3*9.99" << "rate" << "5" << 4 << 2 << -1 << "28.20" << "28.2" << 0;
    // Per-line rounding starts from the price the price field keeps: the
    // rate's exact price to four decimals, halves to even.
    QTest::newRow("per-line cut to fen: 24539.42995 is kept as 24539.4300, so 24539.43")
        << "1*30109.73" << "rate" << "18.5" << 3 << 2 << -1 << "24539.43" << "24539.43" << 0;
    QTest::newRow("per-line half up to jiao: 753.24995 is kept as 753.2500, so 753.3")
        << "0.826*842.75" << "rate" << "89.38" << 1 << 3 << -1 << "622.226" << "622.226" << 1;
    QTest::newRow("80 paid of 50 x2")
        << "2*50" << "rate" << "80" << 0 << 2 << -1 << "80.00" << "80" << 1;
    QTest::newRow("a returned line at 10 off")
        << "-2*10" << "rate" << "10" << 0 << 2 << -1 << "-18.00" << "-18" << 0;
    QTest::newRow("no discount under per-line cut to yuan: 9.99 sells at 9")
        << "1*9.99" << "rate" << "0" << 5 << 2 << -1 << "9.00" << "9" << 0;
    QTest::newRow("a line sold without a barcode takes a remainder only last")
        << "1*100l 1*100 1*100l" << "discount" << "100" << 0 << 2 << -1 << "66.67 66.66 66.67" << "200" << 0;
}

void TestOrderMoney::cases()
{
    QFETCH(QString, lines);
    QFETCH(QString, change);
    QFETCH(QString, value);
    QFETCH(int, rounding);
    QFETCH(int, places);
    QFETCH(int, current);
    QFETCH(int, discountType);
    Order_Terms t;
    t.discountType = discountType;
    t.change = Change_Of(change);
    t.value = M(value);
    t.roundingType = rounding;
    t.roundUnitPrices = change == QLatin1String("rate");
    t.moneyDecimals = places;
    t.currentLine = current;
    const Order_Pricing p = Price_Sale_Order(Lines_Of(lines), t);
    QCOMPARE(p.outcome, Order_Outcome::Done);
    QTEST(Amounts_Text(p, places), "amounts");
    QFETCH(QString, total);
    QCOMPARE(p.total, M(total));
    QCOMPARE(p.target, M(total));
    Currency sum;
    for (const Order_Line_Result& r : p.lines) {
        sum += r.amount + r.taxes[0] + r.taxes[1] + r.taxes[2];
        QCOMPARE(r.gross - r.discount, r.amount);
    }
    QCOMPARE(sum, p.total);
}

void TestOrderMoney::pricesOfTheLines()
{
    Order_Terms t;
    // A rate: the rate's price, rounded per line when asked (percent paid 95
    // of 9.99: cut to jiao 9.4, half up to jiao 9.5, else 9.4905).
    t.change = Order_Change::Rate;
    t.value = M("95");
    t.discountType = 1;
    t.roundUnitPrices = true;
    t.roundingType = 4;
    QCOMPARE(Price_Sale_Order(Lines_Of("1*9.99"), t).lines[0].price, Currency::fromDouble(9.4));
    t.roundingType = 1;
    QCOMPARE(Price_Sale_Order(Lines_Of("1*9.99"), t).lines[0].price, Currency::fromDouble(9.5));
    t.roundUnitPrices = false;
    Order_Pricing p = Price_Sale_Order(Lines_Of("1*9.99"), t);
    QCOMPARE(p.lines[0].price, M("9.4905"));
    QCOMPARE(p.lines[0].amount, M("9.49"));
    QCOMPARE(p.lines[0].rate, Currency::fromDouble(95.0));
    QCOMPARE(p.orderRate, M("95"));

    // A discount: the lines' rate is the one the amount means over the
    // base, shown to two decimals; the price follows the amount.
    t = Order_Terms();
    t.change = Order_Change::Discount;
    t.value = M("100");
    p = Price_Sale_Order(Lines_Of("1*100 1*100 1*100"), t);
    QCOMPARE(Round_Money(2, p.orderRate), M("33.33"));
    QCOMPARE(p.lines[2].price, D(66.66));
    QCOMPARE(p.lines[0].rate, D(33.33));
    QCOMPARE(p.discount, M("100"));
    QCOMPARE(p.remainderLine, 2);

    // A total: each line's rate from its own list price and new price.
    t.change = Order_Change::Total;
    t.value = M("90");
    t.shipping = M("5");
    p = Price_Sale_Order(Lines_Of("1*100"), t);
    QCOMPARE(p.lines[0].price, D(85.0));
    QCOMPARE(p.lines[0].rate, D(15.0));
    QCOMPARE(p.orderRate, M("15"));
    QCOMPARE(p.total, M("90"));

    // A line that takes no discount keeps its price; its amount is in the
    // format's decimals.
    t = Order_Terms();
    p = Price_Sale_Order(Lines_Of("0.335*12.99n"), t);
    QCOMPARE(p.lines[0].price, D(12.99));
    QCOMPARE(p.lines[0].amount, M("4.35"));
    QVERIFY(p.lines[0].changed);
    // Lines already in the format change nothing.
    p = Price_Sale_Order(Lines_Of("1*12.99 2*3.5"), t);
    QVERIFY(!p.lines[0].changed && !p.lines[1].changed);
}

void TestOrderMoney::nothingDiscountable()
{
    Order_Terms t;
    for (Order_Change change : {Order_Change::Rate, Order_Change::Discount, Order_Change::Total, Order_Change::Rounding}) {
        t.change = change;
        t.value = M("10");
        t.roundingType = 5;
        const Order_Pricing p = Price_Sale_Order(Lines_Of("1*100.55n 1*50.50c 1*3g"), t);
        QCOMPARE(p.outcome, Order_Outcome::No_Discountable_Line);
        QCOMPARE(Amounts_Text(p, 2), QString("100.55 50.50 0.00"));
        QCOMPARE(p.total, M("151.05"));
    }
    // A rounding that changes nothing needs no discountable line.
    t.change = Order_Change::Rounding;
    t.roundingType = 0;
    QCOMPARE(Price_Sale_Order(Lines_Of("1*100.50n"), t).outcome, Order_Outcome::Done);
}

void TestOrderMoney::remainderWhereItCanGo()
{
    Order_Terms t;
    t.change = Order_Change::Total;
    // Lines scaled down to 0 still take what the total lacks.
    t.value = M("0.01");
    Order_Pricing p = Price_Sale_Order(Lines_Of("1*0.30 1*0.30 1*0.40"), t);
    QCOMPARE(p.outcome, Order_Outcome::Done);
    QCOMPARE(Amounts_Text(p, 2), QString("0.00 0.00 0.01"));
    // A line whose price would fall below its lowest price passes the
    // remainder on.
    QList<Order_Money_Line> lines = Lines_Of("1*10 1*10");
    lines[1].lowestPrice = M("10");
    t.change = Order_Change::Discount;
    p = Price_Sale_Order(lines, t);
    QCOMPARE(p.outcome, Order_Outcome::Done);
    QCOMPARE(Amounts_Text(p, 2), QString("9.99 10.00"));
    QCOMPARE(p.remainderLine, 0);
    // Nowhere to go: the lines' own total, and the remainder reported.
    lines = Lines_Of("1*10 1*10 1*10");
    for (Order_Money_Line& l : lines) l.remainder = Order_Money_Line::Remainder::Never;
    t.change = Order_Change::Total;
    t.value = M("20");
    p = Price_Sale_Order(lines, t);
    QCOMPARE(p.outcome, Order_Outcome::Remainder_Unplaced);
    QCOMPARE(p.target, M("20"));
    QCOMPARE(p.total, M("20.01"));
}

void TestOrderMoney::formatPlaces()
{
    QCOMPARE(Money_Format_Places("0.00"), 2);
    QCOMPARE(Money_Format_Places("#,##0.000"), 3);
    QCOMPARE(Money_Format_Places("0"), 0);
    QCOMPARE(Money_Format_Places("0.00元"), 2);
}

// ---------------------------------------------------------------------------
// Generated sales
// ---------------------------------------------------------------------------

namespace {

struct Generated_Sale {
    QList<Order_Money_Line> lines;
    Order_Terms terms;
    QString text;   // what it is, for the failure message
};

class Sale_Generator {
public:
    explicit Sale_Generator(quint64 seed) : m_rnd(seed) {}

    Generated_Sale next()
    {
        Generated_Sale s;
        Order_Terms& t = s.terms;
        t.moneyDecimals = chance(50) ? 2 : 3;
        t.discountType = chance(50) ? 0 : 1;
        t.taxMode = chance(70) ? 0 : 1;
        t.roundingType = int(m_rnd.bounded(6));
        if (chance(20)) t.shipping = money(0, 2000, 2);
        const int n = 1 + int(m_rnd.bounded(30));
        // Mostly one plain item line that can always take a remainder; now
        // and then none, so that a change can be refused.
        const int anchor = chance(75) ? int(m_rnd.bounded(n)) : -1;
        for (int i = 0; i < n; ++i) s.lines << line(t, i == anchor);
        t.currentLine = int(m_rnd.bounded(n + 1)) - 1;
        Currency base, total;
        for (const Order_Money_Line& l : s.lines) {
            total += l.amount;
            if (l.discountable && !l.gift && !l.giftCard) base += l.gross;
        }
        switch (m_rnd.bounded(5)) {
        case 0: t.change = Order_Change::None; break;
        case 1:
            t.change = Order_Change::Rate;
            t.value = t.discountType == 0 ? money(0, chance(5) ? 15000 : 5000, 2) : money(5000, 10000, 2);
            t.roundUnitPrices = chance(50);
            break;
        case 2:
            t.change = Order_Change::Discount;
            t.value = Round_Money(2, Currency::fromDouble(base.toDouble() * double(m_rnd.bounded(chance(10) ? 150 : 50)) / 100.0));
            break;
        case 3:
            t.change = Order_Change::Total;
            t.value = Round_Money(2, Currency::fromDouble(total.toDouble() * (0.3 + m_rnd.generateDouble() * 0.75)));
            break;
        default: t.change = Order_Change::Rounding; break;
        }
        s.text = describe(s);
        return s;
    }

private:
    QRandomGenerator64 m_rnd;

    bool chance(int percent) { return int(m_rnd.bounded(100)) < percent; }
    // A value between from and to hundredths, with the given decimals.
    Currency money(int from, int to, int places)
    {
        const qint64 scale = places == 3 ? 10 : 1;
        const qint64 units = from * scale + qint64(m_rnd.bounded(quint64((to - from) * scale + 1)));
        return Currency::fromRaw(units * (places == 3 ? 10 : 100));
    }

    Order_Money_Line line(const Order_Terms& t, bool anchor)
    {
        Order_Money_Line l;
        const int places = t.moneyDecimals;
        const int kind = anchor ? 0 : int(m_rnd.bounded(100));
        // Prices up to 999.99, now and then up to 99,999.99.
        const int top = chance(10) ? 9999999 : 99999;
        l.listPrice = money(100, top, places);
        if (anchor) l.listPrice = std::max(l.listPrice, M("50"));
        if (kind >= 90) {   // a gift card
            l.giftCard = true;
            l.quantity = M("1");
            l.price = l.listPrice;
        } else {
            l.quantity = chance(40) ? Currency::fromRaw(qint64(1 + m_rnd.bounded(5000)) * 10)
                                    : Currency::fromInt(qint64(1 + m_rnd.bounded(5)));
            if (!anchor && chance(15)) l.quantity = -l.quantity;   // returned
            l.price = l.listPrice;
            if (kind < 20 && !anchor) l.price = Round_Money(places, l.listPrice * M("0.8"));
            if (kind >= 75 && kind < 82) {   // a free gift
                l.gift = true;
                l.price = Currency();
            }
            if (kind >= 82 && kind < 90) l.discountable = false;
            if (kind >= 70 && kind < 75) l.remainder = Order_Money_Line::Remainder::Last_Resort;
            if (kind >= 65 && kind < 70) l.remainder = Order_Money_Line::Remainder::Never;
            if (!anchor && chance(20)) l.lowestPrice = l.listPrice * M("0.3");
            if (chance(25)) {
                l.taxRates[0] = Currency::fromInt(qint64(m_rnd.bounded(18)));
                if (chance(30)) l.taxRates[1] = Currency::fromInt(qint64(m_rnd.bounded(6)));
                l.taxFree = chance(20);
            }
        }
        l.rate = Derived_Discount_Rate(l.listPrice, l.price, t.discountType);
        l.gross = l.quantity * l.listPrice;
        l.amount = l.quantity * l.price;
        l.discount = l.gross - l.amount;
        if (!l.taxFree) l.taxes = Compute_Line_Taxes(l.amount, l.taxRates, t.taxMode);
        return l;
    }

    static QString describe(const Generated_Sale& s)
    {
        QStringList parts;
        for (const Order_Money_Line& l : s.lines)
            parts << QStringLiteral("%1*%2/%3%4%5%6").arg(l.quantity.toPlainString(), l.price.toPlainString(), l.listPrice.toPlainString())
                         .arg(l.gift ? "g" : l.giftCard ? "c" : l.discountable ? "" : "n")
                         .arg(l.taxRates[0].isZero() ? QString() : QStringLiteral("%") + l.taxRates[0].toPlainString())
                         .arg(l.taxFree ? "t" : "");
        const Order_Terms& t = s.terms;
        return QStringLiteral("change %1 value %2 rounding %3%4 places %5 type %6 current %7 shipping %8 lines %9")
            .arg(int(t.change)).arg(t.value.toPlainString()).arg(t.roundingType)
            .arg(t.roundUnitPrices ? QStringLiteral(" per line") : QString()).arg(t.moneyDecimals)
            .arg(t.discountType).arg(t.currentLine).arg(t.shipping.toPlainString()).arg(parts.join(QLatin1Char(' ')));
    }
};

// What every priced sale must hold; an empty text when it does.
QString Broken_Rule(const Generated_Sale& s, const Order_Pricing& p)
{
    const Order_Terms& t = s.terms;
    const std::int64_t unit = t.moneyDecimals == 3 ? 10 : 100;
    if (Order_Refused(p.outcome)) {
        // A refused change: every line exactly as given, for a reason.
        if (t.change == Order_Change::None) return QStringLiteral("the lines as they stand refused");
        if (p.outcome == Order_Outcome::Below_Lowest_Price
            && !(p.refusedLine >= 0 && p.refusedLine < s.lines.size() && s.lines[p.refusedLine].lowestPrice))
            return QStringLiteral("refused for a lowest price line %1 does not have").arg(p.refusedLine);
        for (int i = 0; i < s.lines.size(); ++i) {
            const Order_Money_Line& l = s.lines[i];
            const Order_Line_Result& r = p.lines[i];
            if (r.price != l.price || r.rate != l.rate || r.gross != l.gross || r.discount != l.discount
                || r.amount != l.amount || r.taxes != l.taxes)
                return QStringLiteral("refused, yet line %1 changed").arg(i);
        }
        return QString();
    }
    // Whether a line may take what is left over whatever it is (a line with
    // a lowest price may take only part of it; a line with taxes only what
    // an amount and its taxes together make up).
    bool eligible = false;
    for (const Order_Money_Line& l : s.lines) {
        const bool taxed = !l.taxFree && (!l.taxRates[0].isZero() || !l.taxRates[1].isZero() || !l.taxRates[2].isZero());
        if (l.discountable && !l.gift && !l.giftCard && l.remainder != Order_Money_Line::Remainder::Never
            && !l.lowestPrice && !taxed && Own::Raw_Of(l.quantity) != 0 && Own::Raw_Of(l.amount) != 0)
            eligible = true;
    }
    if (p.outcome == Order_Outcome::Remainder_Unplaced && eligible)
        return QStringLiteral("a line could take the remainder, yet none did");
    if (p.outcome == Order_Outcome::No_Discountable_Line) {
        // Only where no line can take a discount: the lines as they stand.
        Own::Raw base = 0;
        bool any = false;
        for (const Order_Money_Line& l : s.lines)
            if (l.discountable && !l.gift && !l.giftCard) {
                any = true;
                base += Own::Raw_Of(l.gross);
            }
        const bool baseCounts = t.change == Order_Change::Rate || t.change == Order_Change::Discount;
        if (any && !(baseCounts && base == 0)) return QStringLiteral("a discountable line, yet none found");
    } else if (p.outcome != Order_Outcome::Done && p.outcome != Order_Outcome::Remainder_Unplaced) {
        return QStringLiteral("outcome %1").arg(int(p.outcome));
    }
    Currency sum = t.shipping, baseSum;
    for (int i = 0; i < s.lines.size(); ++i) {
        const Order_Money_Line& l = s.lines[i];
        const Order_Line_Result& r = p.lines[i];
        sum += r.amount + r.taxes[0] + r.taxes[1] + r.taxes[2];
        if (r.gross - r.discount != r.amount) return QStringLiteral("line %1: gross - discount is not the amount").arg(i);
        if (l.gift || l.giftCard) {
            if (r.amount != l.amount || r.price != l.price || r.gross != l.gross
                || r.discount != l.discount || r.taxes != l.taxes)
                return QStringLiteral("line %1: a gift or gift card changed").arg(i);
            continue;
        }
        if (r.amount.raw() % unit != 0) return QStringLiteral("line %1: amount %2 off the format").arg(i).arg(r.amount.toString());
        for (const Currency& tax : r.taxes)
            if (tax.raw() % unit != 0) return QStringLiteral("line %1: tax off the format").arg(i);
        if (l.taxFree && !(r.taxes[0].isZero() && r.taxes[1].isZero() && r.taxes[2].isZero()))
            return QStringLiteral("line %1: a tax-free line is taxed").arg(i);
        // A line's taxes are those of its amount, also on a line that took
        // what was left over: priced again as it stands, the sale comes to
        // the same total.
        if (!l.taxFree) {
            std::array<Currency, 3> due = Compute_Line_Taxes(r.amount, l.taxRates, t.taxMode);
            for (Currency& v : due) v = Round_Money(t.moneyDecimals, v);
            if (due != r.taxes)
                return QStringLiteral("line %1: taxes %2 on an amount of %3, not %4")
                    .arg(i).arg((r.taxes[0] + r.taxes[1] + r.taxes[2]).toString(), r.amount.toString(),
                                (due[0] + due[1] + due[2]).toString());
        }
        if (!l.discountable) {
            if (r.price != l.price || r.amount != Round_Money(t.moneyDecimals, l.amount))
                return QStringLiteral("line %1: a line without discount changed").arg(i);
            continue;
        }
        baseSum += r.amount;
        // Only a remainder moves a line that stands: never onto a line that
        // may not take one, never below its lowest price.
        if (t.change == Order_Change::None && r.amount != Round_Money(t.moneyDecimals, l.amount)) {
            if (l.remainder == Order_Money_Line::Remainder::Never)
                return QStringLiteral("line %1: took a remainder it may not").arg(i);
            if (l.lowestPrice && l.price >= *l.lowestPrice && r.price < *l.lowestPrice)
                return QStringLiteral("line %1: priced below its lowest price").arg(i);
        }
    }
    if (sum != p.total) return QStringLiteral("the lines come to %1, the total is %2").arg(sum.toString(), p.total.toString());
    if (p.outcome == Order_Outcome::Done && p.total != p.target)
        return QStringLiteral("total %1, target %2").arg(p.total.toString(), p.target.toString());
    // No line that sells something priced below zero or below its lowest
    // price by a change.
    for (int i = 0; i < s.lines.size(); ++i) {
        const Order_Money_Line& l = s.lines[i];
        const Currency before = l.price, after = p.lines[i].price;
        if (before == after) continue;
        if (before.raw() >= 0 && after.raw() < 0) return QStringLiteral("line %1: priced below zero").arg(i);
        if (l.lowestPrice && !after.isZero() && after < *l.lowestPrice)
            return QStringLiteral("line %1: priced %2 below its lowest price").arg(i).arg(after.toString());
    }
    if (p.total.raw() % unit != 0) return QStringLiteral("total off the format");
    // The total each change asks for, by this test's own arithmetic.
    const int places = t.moneyDecimals;
    Own::Raw exact = Own::Raw_Of(t.shipping), ownBase = 0;
    for (const Order_Money_Line& l : s.lines) {
        exact += Own::Raw_Of(l.amount) + Own::Raw_Of(l.taxes[0]) + Own::Raw_Of(l.taxes[1]) + Own::Raw_Of(l.taxes[2]);
        if (l.discountable && !l.gift && !l.giftCard) ownBase += Own::Raw_Of(l.gross);
    }
    if (p.outcome != Order_Outcome::Done) return QString();
    const Own::Raw shown = Own::Round_To(exact, places);
    switch (t.change) {
    case Order_Change::None:
        // The total the lines showed, in the format, unless no line can
        // take what rounding them one by one leaves.
        if (eligible && Own::Raw_Of(p.total) != shown)
            return QStringLiteral("as they stand: %1, the lines showed %2").arg(p.total.toString(), Own::C(exact).toString());
        break;
    case Order_Change::Rounding: {
        if (!eligible) break;
        const Own::Raw due = Own::Round_To(Own::Round_By_Type(shown, t.roundingType), places);
        if (Own::Raw_Of(p.total) != due)
            return QStringLiteral("due %1, the rounding of %2 is %3").arg(p.total.toString(), Own::C(shown).toString(),
                                                                          Own::C(due).toString());
        break;
    }
    case Order_Change::Total:
        if (p.total != t.value) return QStringLiteral("typed total %1, due %2").arg(t.value.toString(), p.total.toString());
        break;
    case Order_Change::Discount: {
        const Own::Raw rest = Own::Round_To(ownBase - Own::Round_To(Own::Raw_Of(t.value), places), places);
        if (Own::Raw_Of(baseSum) != rest)
            return QStringLiteral("discount %1 over %2 leaves %3, not %4")
                .arg(t.value.toString(), Own::C(ownBase).toString(), baseSum.toString(), Own::C(rest).toString());
        break;
    }
    case Order_Change::Rate: {
        const Own::Raw rate = Own::Raw_Of(t.value);
        const Own::Raw paid = t.discountType == 0 ? 1000000 - rate : rate;
        for (int i = 0; i < s.lines.size(); ++i) {
            const Order_Money_Line& l = s.lines[i];
            if (l.gift || l.giftCard || !l.discountable) continue;
            // quantity x list x paid / 100 as money, then in the format; a
            // per-line rounding rounds the unit price first. At an exact
            // half of 1/10,000 the binary arithmetic may keep either side.
            const Own::Wide q = Own::Raw_Of(l.quantity), list = Own::Raw_Of(l.listPrice);
            Own::Wide n = q * list * paid, d = Own::Wide(10000) * 1000000;
            if (t.roundUnitPrices) {
                n = q * Own::Round_By_Type(Own::Half_Even(list * paid, 1000000), t.roundingType);
                d = 10000;
            }
            const Own::Raw even = Own::Half_Even(n, d);
            const bool half = (Own::Abs(n) * 2) % d == 0 && Own::Abs(n) % d != 0;
            const Own::Raw got = Own::Raw_Of(p.lines[i].amount);
            if (got != Own::Round_To(even, places)
                && !(half && (got == Own::Round_To(even - 1, places) || got == Own::Round_To(even + 1, places))))
                return QStringLiteral("line %1 at %2, not at the rate's price %3")
                    .arg(i).arg(p.lines[i].amount.toString(), Own::C(Own::Round_To(even, places)).toString());
        }
        break;
    }
    }
    return QString();
}

} // namespace

void TestOrderMoney::generatedSales()
{
    const quint64 seed = qEnvironmentVariableIsSet("ORDER_MONEY_SEED")
                           ? qEnvironmentVariable("ORDER_MONEY_SEED").toULongLong()
                           : 20261213;
    const int sales = qEnvironmentVariableIsSet("ORDER_MONEY_SALES") ? qEnvironmentVariableIntValue("ORDER_MONEY_SALES")
                                                                      : 4000;
    Sale_Generator generate(seed);
    int refused = 0;
    for (int k = 0; k < sales; ++k) {
        const Generated_Sale s = generate.next();
        const Order_Pricing p = Price_Sale_Order(s.lines, s.terms);
        const QString broken = Broken_Rule(s, p);
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("seed %1, sale %2: %3\n  %4").arg(seed).arg(k).arg(broken, s.text)));
        if (Order_Refused(p.outcome)) ++refused;
    }
    // Changes that must be refused were among them.
    QVERIFY2(refused > 0, "no change was refused");
}

QTEST_APPLESS_MAIN(TestOrderMoney)
#include "test_order_money.moc"
