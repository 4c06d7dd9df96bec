// The line arithmetic and sale totals as plain functions, case by case.
#include "sale_model/sale_rules.h"
#include "support/line_figures.h"

#include <QtTest>
#include <limits>

namespace {
// Parses decimal text instead of taking a double, so a figure such as 0.40 gets no binary rounding
// before it reaches the money type.
Currency M(const char* text) { return Currency::fromString(QString::fromUtf8(text)); }
}

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. Columns are matched by name and type at run time,
// so renaming one in a table without its QFETCH or QTEST breaks the test only when it runs.
class TestSaleRules : public QObject {
    Q_OBJECT
private slots:
    void scaleBarcode_data();
    void scaleBarcode();
    void scaleLayoutThatCannotFit_data();
    void scaleLayoutThatCannotFit();
    void scaleAmountQuantity_data();
    void scaleAmountQuantity();
    void moneyFormatDecimals_data();
    void moneyFormatDecimals();
    void discountRate_data();
    void discountRate();
    void priceFromRate_data();
    void priceFromRate();
    void priceForPriceType_data();
    void priceForPriceType();
    void lineAmountsAndProfit_data();
    void lineAmountsAndProfit();
    void taxes_data();
    void taxes();
    void points_data();
    void points();
    void returnedLinePoints_data();
    void returnedLinePoints();
    void creditedPointsPerLine_data();
    void creditedPointsPerLine();
    void quantityBreaks_data();
    void quantityBreaks();
    void calculatorAndCaption_data();
    void calculatorAndCaption();
    void checkoutRounding_data();
    void checkoutRounding();
    void hitListText_data();
    void hitListText();
    // Has no _data partner, so it runs once with its cases written inline.
    void keyHoldAndCommandCharacters();
};

void TestSaleRules::scaleBarcode_data()
{
    // The values streamed into a row below are taken in the order of these addColumn calls, so a
    // new column needs a value at the same place in every row.
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("amountCode");
    QTest::addColumn<bool>("weightCode");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<QString>("itemCode");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("weight");

    // 88 12345 01000 7: two flag digits, five item digits, five value digits and one check digit.
    // The value splits into three integer and two decimal digits, 010.00, which is 10.
    QTest::newRow("amount, default layout") << true << true << false << "88" << "8812345010007" << true
                                            << "12345" << "10" << "0";
    // The value 05678 reads as 56.78. EAN-13 arithmetic over 884567805678 would give a check digit
    // of 0; the code ends in 5 and still matches, so the last digit counts only towards the
    // length.
    QTest::newRow("check digit ignored") << true << true << false << "88" << "8845678056785" << true
                                         << "45678" << "56.78" << "0";
    // Flag, item, value and check digits need 2 + 5 + 5 + 1 = 13 characters. One fewer, or one
    // more as in the next row, is no match, and the code comes back whole.
    QTest::newRow("twelve characters is a plain code") << true << true << false << "88" << "881234501000"
                                                       << false << "881234501000" << "0" << "0";
    QTest::newRow("fourteen characters is a plain code") << true << true << false << "88" << "88123450100071"
                                                         << false << "88123450100071" << "0" << "0";
    QTest::newRow("other flag") << true << true << false << "88" << "6912345010007" << false
                                << "6912345010007" << "0" << "0";
    // The amount code stays on here, which shows that the enabled switch overrules it.
    QTest::newRow("scale codes off") << false << true << false << "88" << "8812345010007" << false
                                     << "8812345010007" << "0" << "0";
    // The value 00125 is 001.25; with only the weight code on it goes to the weight, and the
    // amount stays 0.
    QTest::newRow("weight code") << true << false << true << "88" << "8812345001255" << true << "12345"
                                 << "0" << "1.25";
    // With both kinds on, the same five value digits fill the amount and the weight alike.
    QTest::newRow("both set both read") << true << true << true << "88" << "8812345001255" << true
                                        << "12345" << "1.25" << "1.25";
    // The expected length follows the flag: 3 + 5 + 5 + 1 = 14, although fourteen characters were
    // refused with the flag 88.
    QTest::newRow("three-digit flag") << true << true << false << "201" << "20112345010007" << true
                                      << "12345" << "10" << "0";
}

void TestSaleRules::scaleLayoutThatCannotFit_data()
{
    // A layout stored from any typed text: digit counts that cannot fit a
    // barcode decode nothing (and never overflow when summed).
    QTest::addColumn<int>("itemDigits");
    QTest::addColumn<int>("valueDigits");
    QTest::addColumn<int>("integerDigits");
    QTest::addColumn<int>("decimalDigits");
    QTest::addColumn<int>("checkDigits");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("matched");
    // Two of these added wrap to -2 in 32-bit arithmetic, which the next rows use to make an
    // impossible layout add up to a believable length.
    const int max = std::numeric_limits<int>::max();
    // A control row: the test sets the same fields here as in the refused rows, so the refusals
    // come from the digit counts and not from the rest of the layout.
    QTest::newRow("default layout decodes") << 5 << 5 << 3 << 2 << 1 << "8812345010007" << true;
    QTest::newRow("sum wraps to the code's length")
        << max << max << 3 << 2 << 13 << "8812345010007" << false;
    // Wrapped, (max - 10) + max is -12, and 23 check digits and 2 flag digits bring it to 13
    // again. Here the two big counts differ, so a check for equal or exactly maximal values would
    // not be enough.
    QTest::newRow("sum wraps with the item count") << max - 10 << max << 3 << 2 << 23 << "8812345010007" << false;
    // -5 + 15 + 1 + 2 = 13 agrees with the code's length without any wrapping, so a negative count
    // has to be refused on its own.
    QTest::newRow("negative item count") << -5 << 15 << 3 << 2 << 1 << "8812345010007" << false;
    // The lengths agree, 2 + 0 + 13 + 0 = 15, and the 13 value digits are all integer digits, so a
    // check of the sums alone would let this layout through.
    QTest::newRow("integer digits past the money type") << 0 << 13 << 13 << 0 << 0 << "880000000000010" << false;
    // 2 + 30 + 5 + 1 = 38 is exactly the length of this code, so the refusal must come from a
    // limit on size and not from a length mismatch.
    QTest::newRow("longer than a barcode") << 30 << 5 << 3 << 2 << 1 << QString("88") + QString(36, '1') << false;
}

void TestSaleRules::scaleLayoutThatCannotFit()
{
    QFETCH(int, itemDigits);
    QFETCH(int, valueDigits);
    QFETCH(int, integerDigits);
    QFETCH(int, decimalDigits);
    QFETCH(int, checkDigits);
    QFETCH(QString, code);
    QFETCH(bool, matched);
    // The flag and the amount and weight switches keep their defaults; the first row can match
    // only because those defaults accept a code starting with 88.
    Scale_Layout l;
    l.enabled = true;
    l.itemDigits = itemDigits;
    l.valueDigits = valueDigits;
    l.integerDigits = integerDigits;
    l.decimalDigits = decimalDigits;
    l.checkDigits = checkDigits;
    const Scale_Reading r = Decode_Scale_Barcode(code, l);
    QCOMPARE(r.matched, matched);
    if (!matched) {
        // A refused code must come back unchanged and without an amount, so nothing half decoded
        // is left in the reading.
        QCOMPARE(r.code, code);
        QCOMPARE(r.amount, Currency());
    }
}

void TestSaleRules::scaleBarcode()
{
    QFETCH(bool, enabled);
    QFETCH(bool, amountCode);
    QFETCH(bool, weightCode);
    QFETCH(QString, flag);
    QFETCH(QString, code);
    // The digit counts are left alone, so this table also pins the default layout: five item
    // digits, five value digits split 3 and 2, one check digit.
    Scale_Layout l;
    l.enabled = enabled;
    l.amountCode = amountCode;
    l.weightCode = weightCode;
    l.flag = flag;
    const Scale_Reading r = Decode_Scale_Barcode(code, l);
    // QTEST fetches the named column itself and compares, which is why matched and itemCode have
    // no QFETCH here.
    QTEST(r.matched, "matched");
    QTEST(r.code, "itemCode");
    QFETCH(QString, amount);
    QFETCH(QString, weight);
    QCOMPARE(r.amount, Currency::fromString(amount));
    QCOMPARE(r.weight, Currency::fromString(weight));
}

// The quantity is the label's amount divided by the price, cut to the decimals of the quantity
// format.
void TestSaleRules::scaleAmountQuantity_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("quantity");
    QTest::newRow("10 at 3.00 cuts to 3.33") << "10" << 3.0 << "0.00" << "3.33";
    // 20 / 3 = 6.666..., which rounding would make 6.67; the cut keeps 6.66.
    QTest::newRow("20 at 3.00 cuts to 6.66") << "20" << 3.0 << "0.00" << "6.66";
    QTest::newRow("cut, not rounded") << "2" << 3.0 << "0.00" << "0.66";
    QTest::newRow("three decimals") << "10" << 3.0 << "0.000" << "3.333";
    QTest::newRow("whole quotient") << "9" << 3.0 << "0.00" << "3";
    // A zero price must be caught before the division.
    QTest::newRow("price 0 gives 0") << "10" << 0.0 << "0.00" << "0";
    // A format without a point does not mean zero decimals here: 10 / 4 stays 2.5 and is not cut
    // to 2.
    QTest::newRow("format without point keeps all decimals") << "10" << 4.0 << "0" << "2.5";
}

void TestSaleRules::scaleAmountQuantity()
{
    QFETCH(QString, amount);
    QFETCH(double, price);
    QFETCH(QString, format);
    QFETCH(QString, quantity);
    QCOMPARE(Scale_Amount_Quantity(Currency::fromString(amount), D(price), format), Currency::fromString(quantity));
}

void TestSaleRules::moneyFormatDecimals_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("decimals");
    QTest::newRow("0.00") << "0.00" << 2;
    QTest::newRow("0.0") << "0.0" << 1;
    // Only the characters after the point count, so the grouping part in front adds nothing: 3.
    QTest::newRow("#,##0.000") << "#,##0.000" << 3;
    // A point with nothing behind it gives 0 decimals, not an error.
    QTest::newRow("0.") << "0." << 0;
}

void TestSaleRules::moneyFormatDecimals()
{
    QFETCH(QString, format);
    QTEST(Money_Format_Decimals(format), "decimals");
}

// Type 0 gives the percentage taken off, type 1 the percentage still paid: 90 for a list price of
// 100 is 10 in the first and 90 in the second.
void TestSaleRules::discountRate_data()
{
    QTest::addColumn<double>("list");
    QTest::addColumn<double>("selling");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("rate");
    QTest::newRow("10 off, type 0") << 100.0 << 90.0 << 0 << 10.0;
    QTest::newRow("90 paid, type 1") << 100.0 << 90.0 << 1 << 90.0;
    QTest::newRow("same price, type 0") << 10.0 << 10.0 << 0 << 0.0;
    QTest::newRow("same price, type 1") << 10.0 << 10.0 << 1 << 100.0;
    // Nothing can be divided by a list price of 0, so the result is the rate that means no
    // discount: 0 for type 0, and 100 for type 1 in the next row.
    QTest::newRow("list price 0") << 0.0 << 5.0 << 0 << 0.0;
    QTest::newRow("list price 0, type 1") << 0.0 << 5.0 << 1 << 100.0;
    // (10 - 8.50) / 10 = 0.15, so 15 percent off.
    QTest::newRow("member 8.50 of 10") << 10.0 << 8.5 << 0 << 15.0;
}

void TestSaleRules::discountRate()
{
    QFETCH(double, list);
    QFETCH(double, selling);
    QFETCH(int, type);
    QFETCH(double, rate);
    QCOMPARE(Derived_Discount_Rate(D(list), D(selling), type), D(rate));
}

// The reverse of the discount rate. With type 0 the price is 100 x (100 - 10) / 100 = 90, with
// type 1 it is 100 x 10 / 100 = 10, so the same rate under the wrong type gives a very different
// price.
void TestSaleRules::priceFromRate_data()
{
    QTest::addColumn<double>("list");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("discountable");
    QTest::addColumn<double>("price");
    QTest::newRow("rate 10, type 0") << 100.0 << 10.0 << 0 << true << 90.0;
    QTest::newRow("rate 10, type 1") << 100.0 << 10.0 << 1 << true << 10.0;
    QTest::newRow("no discount, type 1") << 100.0 << 100.0 << 1 << true << 100.0;
    // The rate of 10 is ignored altogether when the item takes no discount.
    QTest::newRow("not discountable sells at list") << 100.0 << 10.0 << 0 << false << 100.0;
}

void TestSaleRules::priceFromRate()
{
    QFETCH(double, list);
    QFETCH(double, rate);
    QFETCH(int, type);
    QFETCH(bool, discountable);
    QFETCH(double, price);
    QCOMPARE(Price_From_Rate(D(list), D(rate), type, discountable), price);
}

void TestSaleRules::priceForPriceType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("member");
    QTest::addColumn<double>("price");
    QTest::newRow("retail") << 0 << 8.0 << 10.0;
    QTest::newRow("member") << 1 << 8.0 << 8.0;
    // A member price of 0 counts as not set; without this rule the item would be given away to
    // members.
    QTest::newRow("member 0 keeps retail") << 1 << 0.0 << 10.0;
    QTest::newRow("wholesale") << 2 << 8.0 << 7.0;
    QTest::newRow("employee") << 3 << 8.0 << 6.0;
    // An index of -1 falls back to the retail price, so a missing choice still yields a price.
    QTest::newRow("none selected") << -1 << 8.0 << 10.0;
}

void TestSaleRules::priceForPriceType()
{
    QFETCH(int, type);
    QFETCH(double, member);
    QFETCH(double, price);
    // Retail 10, wholesale 7 and employee 6 are fixed and differ from one another, so the result
    // shows which price was picked.
    QCOMPARE(Price_For_Price_Type(type, D(10.0), D(member), D(7.0), D(6.0)), D(price));
}

void TestSaleRules::lineAmountsAndProfit_data()
{
    QTest::addColumn<double>("list");
    QTest::addColumn<double>("selling");
    QTest::addColumn<double>("quantity");
    // Empty text means that no scale amount exists, and the test then passes an empty optional,
    // not a zero.
    QTest::addColumn<QString>("scaleGross");
    QTest::addColumn<QString>("commission");   // "none": no value
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("commissionAmount");
    QTest::addColumn<QString>("profit");
    // cost price 6.00 throughout
    QTest::newRow("plain") << 10.0 << 9.0 << 3.0 << "" << "0.5" << "30" << "3" << "27" << "18" << "1.5" << "7.5";
    QTest::newRow("no commission value") << 10.0 << 10.0 << 2.0 << "" << "none" << "20" << "0" << "20" << "12"
                                         << "0" << "8";
    // 3.00 x 3.33 would be 9.99, but the 10 from the label stands as gross and actual. The profit
    // has no scale amount to work from, so it is 9.99 - 19.98 = -9.99 and not 10 - 19.98 = -9.98.
    QTest::newRow("scale amount gross") << 3.0 << 3.0 << 3.33 << "10" << "0" << "10" << "0" << "10" << "19.98"
                                        << "0" << "-9.99";
    // Signs carry through a negative quantity: -20 - (-12) - (-2) = -6, so a return undoes the
    // profit and the commission.
    QTest::newRow("returned line") << 10.0 << 10.0 << -2.0 << "" << "1" << "-20" << "0" << "-20" << "-12" << "-2"
                                   << "-6";
}

void TestSaleRules::lineAmountsAndProfit()
{
    QFETCH(double, list);
    QFETCH(double, selling);
    QFETCH(double, quantity);
    QFETCH(QString, scaleGross);
    QFETCH(QString, commission);
    // Stays empty unless the row has a scale amount; an empty optional lets list price x quantity
    // decide the gross.
    std::optional<Currency> scale;
    if (!scaleGross.isEmpty()) scale = Currency::fromString(scaleGross);
    const Line_Amounts a = Compute_Line_Amounts(D(list), selling, D(quantity), scale);
    QFETCH(QString, gross);
    QCOMPARE(a.gross, Currency::fromString(gross));
    QFETCH(QString, discount);
    QFETCH(QString, actual);
    QCOMPARE(a.discount, Currency::fromString(discount));
    QCOMPARE(a.actual, Currency::fromString(actual));
    std::optional<Currency> perUnit;
    // Keeps a missing commission apart from a commission of 0, though the table shows a missing
    // one paying 0 as well.
    if (commission != "none") perUnit = Currency::fromString(commission);
    const Line_Profit p = Compute_Line_Profit(selling, M("6"), D(quantity), perUnit);
    QFETCH(QString, cost);
    QFETCH(QString, commissionAmount);
    QFETCH(QString, profit);
    QCOMPARE(p.cost, Currency::fromString(cost));
    QCOMPARE(p.commission, Currency::fromString(commissionAmount));
    QCOMPARE(p.profit, Currency::fromString(profit));
}

// Mode 0 takes each rate on the line amount alone; other modes add the taxes already computed to
// the base of the next one.
void TestSaleRules::taxes_data()
{
    QTest::addColumn<double>("actual");
    QTest::addColumn<QString>("r1");
    QTest::addColumn<QString>("r2");
    QTest::addColumn<QString>("r3");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("v1");
    QTest::addColumn<QString>("v2");
    QTest::addColumn<QString>("v3");
    QTest::newRow("each on the amount") << 100.0 << "10" << "5" << "0" << 0 << "10" << "5" << "0";
    QTest::newRow("tax on tax") << 100.0 << "10" << "5" << "0" << 1 << "10" << "5.5" << "0";
    // 100 x 10% = 10, then 110 x 5% = 5.5, then 115.5 x 2% = 2.31. The order of the rates
    // therefore decides the separate tax values.
    QTest::newRow("three compounded") << 100.0 << "10" << "5" << "2" << 1 << "10" << "5.5" << "2.31";
    QTest::newRow("three simple") << 100.0 << "10" << "5" << "2" << 0 << "10" << "5" << "2";
    QTest::newRow("any mode but 0 compounds") << 100.0 << "10" << "5" << "0" << 7 << "10" << "5.5" << "0";
    // 3.33 x 13% = 0.4329 is kept in full; rounding a line's tax to 0.43 would fail here.
    QTest::newRow("four decimals kept") << 3.33 << "13" << "0" << "0" << 0 << "0.4329" << "0" << "0";
    // The base of the second tax is -100 - 10 = -110, so it comes to -5.5: compounding works the
    // same way for returns.
    QTest::newRow("returned line") << -100.0 << "10" << "5" << "0" << 1 << "-10" << "-5.5" << "0";
}

void TestSaleRules::taxes()
{
    QFETCH(double, actual);
    QFETCH(QString, r1);
    QFETCH(QString, r2);
    QFETCH(QString, r3);
    QFETCH(int, mode);
    QFETCH(QString, v1);
    QFETCH(QString, v2);
    QFETCH(QString, v3);
    const auto v = Compute_Line_Taxes(D(actual), {Currency::fromString(r1), Currency::fromString(r2),
                                               Currency::fromString(r3)}, mode);
    QCOMPARE(v[0], Currency::fromString(v1));
    QCOMPARE(v[1], Currency::fromString(v2));
    QCOMPARE(v[2], Currency::fromString(v3));
}

void TestSaleRules::points_data()
{
    // The rows build up an order of precedence on an amount of 50: a later ratio that is not 0
    // replaces the result before it and is not multiplied into it.
    QTest::addColumn<QString>("shopRatio");
    QTest::addColumn<QString>("item");     // "none": no value
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("flag");         // 0 unset, 1 false, 2 true
    QTest::addColumn<QString>("points");
    QTest::newRow("shop ratio divides") << "2" << "0" << "0" << "0" << 2 << "25";
    // 50 x 3 = 150: the item value multiplies the amount, not the quantity of 5, which would give
    // 15, and the shop ratio of 2 no longer counts.
    QTest::newRow("item value multiplies") << "2" << "3" << "0" << "0" << 2 << "150";
    // A missing item value is not the same as 0: a 0 leaves the shop's 50 / 2 = 25 standing, a
    // missing one clears the points.
    QTest::newRow("no item value gives 0") << "2" << "none" << "0" << "0" << 2 << "0";
    QTest::newRow("member over item") << "2" << "3" << "2" << "0" << 2 << "100";
    // The category ratio has the last word among the ratios: 50 x 0.5 = 25.
    QTest::newRow("category over member") << "2" << "3" << "2" << "0.5" << 2 << "25";
    QTest::newRow("flag false clears") << "2" << "3" << "2" << "0.5" << 1 << "0";
    // Only an explicit false takes the points away; an unset flag behaves like true.
    QTest::newRow("flag unset keeps") << "2" << "0" << "0" << "0" << 0 << "25";
    // Guards the division by the shop ratio: 0 gives no points.
    QTest::newRow("shop ratio 0") << "0" << "0" << "0" << "0" << 2 << "0";
    // The member ratio is applied after the missing item value has cleared the points, so 50 x 1.5
    // = 75 still counts.
    QTest::newRow("no item value then member") << "1" << "none" << "1.5" << "0" << 2 << "75";
}

void TestSaleRules::points()
{
    QFETCH(QString, shopRatio);
    QFETCH(QString, item);
    QFETCH(QString, member);
    QFETCH(QString, category);
    QFETCH(int, flag);
    QFETCH(QString, points);
    Points_Rules r;
    r.shopRatio = Currency::fromString(shopRatio);
    if (item != "none") r.itemPoints = Currency::fromString(item);
    r.memberRatio = Currency::fromString(member);
    r.categoryRatio = Currency::fromString(category);
    // Turns the table's 0, 1 and 2 into the three states, since a bool column could not express
    // the unset one.
    r.earnsPoints = flag == 0 ? Tri_Flag::Unset : flag == 1 ? Tri_Flag::False : Tri_Flag::True;
    QCOMPARE(Compute_Line_Points(D(50.0), D(5.0), r), Currency::fromString(points));
}

// A returned line of a known sale takes back its share of what its sold
// line gave: points x returned / sold in the decimals the points were
// credited in, never more than earlier returns left; the return that
// brings the returned quantity up to the sold one takes what is left. What
// its refund came to and what the rules give now (2 points a yuan) do not
// count; a line sold again earns by the rules.
void TestSaleRules::returnedLinePoints_data()
{
    QTest::addColumn<QString>("soldPoints");
    QTest::addColumn<QString>("soldQuantity");
    QTest::addColumn<QString>("returnedBefore");
    QTest::addColumn<QString>("takenBefore");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("quantity");   // the line's own
    QTest::addColumn<bool>("earns");
    QTest::addColumn<QString>("points");
    QTest::newRow("all of it") << "30" << "3" << "0" << "0" << 2 << "-3" << true << "-30";
    // 10 x 1 / 3 = 3.333... is 3.33; the last of three takes 10 - 6.66.
    QTest::newRow("one of three") << "10" << "3" << "0" << "0" << 2 << "-1" << true << "-3.33";
    QTest::newRow("the second of three") << "10" << "3" << "1" << "3.33" << 2 << "-1" << true << "-3.33";
    QTest::newRow("the last of three, what is left") << "10" << "3" << "2" << "6.66" << 2 << "-1" << true << "-3.34";
    // 1 + 2 reaches the 3 sold, so this return takes what is left, 10 - 3.33 = 6.67.
    QTest::newRow("the last two of three at once") << "10" << "3" << "1" << "3.33" << 2 << "-2" << true << "-6.67";
    QTest::newRow("four decimals") << "10" << "3" << "0" << "0" << 4 << "-1" << true << "-3.3333";
    // 0.05 / 2 = 0.025 is 0.03 half away from zero; the other half 0.02.
    QTest::newRow("a half rounds away from zero") << "0.05" << "2" << "0" << "0" << 2 << "-1" << true << "-0.03";
    // Rounding this half by itself would take 0.03 again, 0.06 in all; taking the rest, 0.05 -
    // 0.03 = 0.02, keeps the total right.
    QTest::newRow("the other half") << "0.05" << "2" << "1" << "0.03" << 2 << "-1" << true << "-0.02";
    // Whole points: 7 / 2 = 3.5 is 4, the rest 3.
    QTest::newRow("whole points") << "7" << "2" << "0" << "0" << 0 << "-1" << true << "-4";
    // 0.75 of one sold at 144.78 points: 108.585 is 108.59.
    QTest::newRow("a part of one") << "144.78" << "1" << "0" << "0" << 2 << "-0.75" << true << "-108.59";
    // 0.75 + 0.25 completes the one sold, so 144.78 - 108.59 = 36.19 is taken. Its own share,
    // 36.195, would round to 36.20 and take a cent too much.
    QTest::newRow("the rest of it") << "144.78" << "1" << "0.75" << "108.59" << 2 << "-0.25" << true << "-36.19";
    // Earlier returns that took more than their share leave only the rest.
    QTest::newRow("never beyond what is left") << "10" << "3" << "1" << "9.99" << 2 << "-1" << true << "-0.01";
    // The share would be 3.33, but earlier returns took all 10, so the limit brings it to 0.
    QTest::newRow("nothing left") << "10" << "3" << "1" << "10" << 2 << "-1" << true << "0";
    QTest::newRow("returned again after all of it") << "10" << "3" << "3" << "10" << 2 << "-3" << true << "0";
    QTest::newRow("the sold line gave none") << "0" << "3" << "0" << "0" << 2 << "-3" << true << "0";
    // The flag is stronger than the share: the 30 points are not taken back when the line earns
    // none.
    QTest::newRow("the flag false clears") << "30" << "3" << "0" << "0" << 2 << "-3" << false << "0";
    // A positive quantity leaves the sold-line figures unused: the amount is 3 x 20.00 + 0.40 =
    // 60.40, and at 2 points each that is 120.8.
    QTest::newRow("sold again: the rules") << "30" << "3" << "0" << "0" << 2 << "3" << true << "120.8";
}

void TestSaleRules::returnedLinePoints()
{
    QFETCH(QString, soldPoints);
    QFETCH(QString, soldQuantity);
    QFETCH(QString, returnedBefore);
    QFETCH(QString, takenBefore);
    QFETCH(int, places);
    QFETCH(QString, quantity);
    QFETCH(bool, earns);
    QFETCH(QString, points);
    Points_Rules r;
    r.shopRatio = M("1");
    r.itemPoints = M("0");
    r.memberRatio = M("2");
    r.earnsPoints = earns ? Tri_Flag::True : Tri_Flag::False;
    // Setting sold is what gives the rules a sale to take the share from; the points table above
    // leaves it unset, and its lines go by the ratios alone.
    r.sold = Sold_Line_Points{Currency::fromString(soldPoints), Currency::fromString(soldQuantity),
                              Currency::fromString(returnedBefore), Currency::fromString(takenBefore), places};
    // The refund, rounded by the return's own checkout, is no matter.
    const Currency q = Currency::fromString(quantity);
    // The 0.40 makes the amount differ from quantity x price. For one returned unit it is -19.60,
    // which the member ratio would turn into -39.2, so a result by the rules cannot pass for the
    // expected share.
    const Currency amount = q * M("20.00") + M("0.40");
    QCOMPARE(Compute_Line_Points(amount, q, r), Currency::fromString(points));
}

// A sale credits its points as the money format shows their sum; each
// line's part of the credit in those decimals, adding up to it exactly.
void TestSaleRules::creditedPointsPerLine_data()
{
    QTest::addColumn<QString>("points");   // the lines', blank-separated
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("parts");
    // With a single line the part equals the whole credit, and 5.175 rounds up to 5.18.
    QTest::newRow("one line") << "5.175" << 2 << "5.18";
    // 10.00 credited; each cut to 3.33, the one cent left to 3.3334.
    QTest::newRow("thirds") << "3.3333 3.3333 3.3334" << 2 << "3.33 3.33 3.34";
    // 3.10 credited, 3.09 cut: the cent to the earlier of two halves.
    QTest::newRow("two halves") << "1.035 2.065" << 2 << "1.04 2.06";
    // 0.014 is credited 0.01: one line has it.
    QTest::newRow("less than the lines' halves") << "0.005 0.005 0.004" << 2 << "0.01 0 0";
    // The sum 5 is credited whole; both lines are cut to 2, and the one point left goes to the
    // first of the equal remainders.
    QTest::newRow("whole points") << "2.5 2.5" << 0 << "3 2";
    // Four places cut nothing off, so nothing is left to hand out.
    QTest::newRow("four decimals keep them") << "1.2345 2.0001" << 4 << "1.2345 2.0001";
    QTest::newRow("none") << "" << 2 << "";
}

void TestSaleRules::creditedPointsPerLine()
{
    QFETCH(QString, points);
    QFETCH(int, places);
    QList<Currency> lines;
    // SkipEmptyParts turns the empty text of the last row into an empty list; otherwise it would
    // become one line with an empty number.
    for (const QString& p : points.split(QLatin1Char(' '), Qt::SkipEmptyParts)) lines << Currency::fromString(p);
    QStringList parts;
    // The parts are compared as text, so their order and their plain form matter: a part of zero
    // has to read 0, not 0.00.
    for (Currency c : Points_Credited_Per_Line(lines, places)) parts << c.toPlainString();
    QTEST(parts.join(QLatin1Char(' ')), "parts");
}

void TestSaleRules::quantityBreaks_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<int>("priceType");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("wholesale");
    // A negative price is only the table's mark for an empty result; the function is not expected
    // to return it.
    QTest::addColumn<double>("price");   // -1: no tier
    QTest::newRow("5 below the first tier") << 5.0 << 0 << "0" << "0" << -1.0;
    // The threshold is inclusive: 10 already gets the price of the tier that starts at 10.
    QTest::newRow("10 reaches the first tier") << 10.0 << 0 << "0" << "0" << 9.0;
    QTest::newRow("15 first tier") << 15.0 << 0 << "0" << "0" << 9.0;
    QTest::newRow("25 second tier") << 25.0 << 0 << "0" << "0" << 8.0;
    // A returned quantity is compared with its sign and not by its size, so -15 reaches no tier.
    QTest::newRow("returned -15 no tier") << -15.0 << 0 << "0" << "0" << -1.0;
    // For price type 1 the lower of tier and member price wins: 8.50 against 9 here, the tier's 8
    // against 8.50 in the next row.
    QTest::newRow("member 8.50 below tier 9") << 15.0 << 1 << "8.5" << "0" << 8.5;
    QTest::newRow("member 8.50 above tier 8") << 25.0 << 1 << "8.5" << "0" << 8.0;
    QTest::newRow("member price ignored at retail") << 15.0 << 0 << "8.5" << "0" << 9.0;
    // Type 2 compares with the wholesale price instead: 7 beats the tier's 8, and the member price
    // of 8.50 plays no part.
    QTest::newRow("wholesale 7 wins") << 25.0 << 2 << "8.5" << "7" << 7.0;
    // Below 10 as a double, yet it reaches the tier at 10 once the quantity is held with the
    // decimals of the money type.
    QTest::newRow("quantity compared as money") << 9.99999 << 0 << "0" << "0" << 9.0;
}

void TestSaleRules::quantityBreaks()
{
    QFETCH(double, quantity);
    QFETCH(int, priceType);
    QFETCH(QString, member);
    QFETCH(QString, wholesale);
    QFETCH(double, price);
    // given out of order: the function visits them by quantity
    const QList<Quantity_Tier> tiers{{M("20"), M("8")}, {M("10"), M("9")}};
    const auto p = Quantity_Break_Price(D(quantity), tiers, priceType, Currency::fromString(member),
                                        Currency::fromString(wholesale));
    // Tests for an empty optional first, because reading *p without a value would be undefined.
    if (price < 0) {
        QVERIFY(!p.has_value());
    } else {
        QVERIFY(p.has_value());
        QCOMPARE(*p, D(price));
    }
}

void TestSaleRules::calculatorAndCaption_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // The rate of 80 is shown as 0.80. Type 1 ends in the product, 160.00; type 0 ends in the
    // rest, 200.00 - 160.00 = 40.00, behind the same printed factors.
    QTest::newRow("type 1: paid share") << 1 << "  计算器[全折后]：200.00*0.80=160.00";
    QTest::newRow("type 0: what is left") << 0 << "  计算器[全折后]：200.00*0.80=40.00";
}

void TestSaleRules::calculatorAndCaption()
{
    QFETCH(int, type);
    QTEST(Discount_Calculator_Text("200.00", M("80"), type), "text");
    // The prefix has three blanks and the result four, so the function adds one itself. The first
    // colon is ASCII and the second full-width; the comparison tells them apart.
    QCOMPARE(Sales_Caption_Totals("   ", "3.00", "12.50"), QString("    数量:3.00   合计：12.50"));
}

// Types 0, 1 and 2 round half up to two, one and no decimals; 3, 4 and 5 cut at the same places;
// the 6 tried here changes nothing.
void TestSaleRules::checkoutRounding_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("rounded");
    QTest::newRow("half up to fen") << "12.345" << 0 << "12.35";
    QTest::newRow("half up to jiao") << "12.345" << 1 << "12.3";
    QTest::newRow("half up to yuan") << "12.5" << 2 << "13";
    // For negative totals a half goes away from zero, so a refund rounds to the mirror image of
    // its sale.
    QTest::newRow("negative half up") << "-12.345" << 0 << "-12.35";
    QTest::newRow("cut to yuan") << "57.45" << 5 << "57";
    QTest::newRow("cut to jiao") << "57.45" << 4 << "57.4";
    QTest::newRow("cut to fen unchanged") << "57.45" << 3 << "57.45";
    QTest::newRow("cut 12.389 to fen") << "12.389" << 3 << "12.38";
    // The cut goes towards zero: -12.35 becomes -12.3, where rounding down would give -12.4.
    QTest::newRow("negative cut to jiao") << "-12.35" << 4 << "-12.3";
    QTest::newRow("12.38 half up to jiao") << "12.38" << 1 << "12.4";
    QTest::newRow("type 6 leaves it") << "12.389" << 6 << "12.389";
}

void TestSaleRules::checkoutRounding()
{
    QFETCH(QString, total);
    QFETCH(int, type);
    QFETCH(QString, rounded);
    QCOMPARE(Checkout_Rounded_Total(Currency::fromString(total), type), Currency::fromString(rounded));
}

void TestSaleRules::hitListText_data()
{
    QTest::addColumn<bool>("pinyin");
    QTest::addColumn<bool>("showWarehouse");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("showStock");
    QTest::newRow("plain") << false << false << "瓶" << "  58 < 6901  可乐  瓶  500ml  3.00  [12.00] >" << true;
    // Only the pinyin switch brings the article number A-7 into the text, between barcode and
    // name.
    QTest::newRow("article number with pinyin") << true << false << "瓶"
                                                << "  58 < 6901  A-7  可乐  瓶  500ml  3.00  [12.00] >" << true;
    // An empty unit takes its separating blanks with it, and the warehouse follows after the
    // closing bracket.
    QTest::newRow("empty unit left out, warehouse") << false << true << ""
                                                    << "  58 < 6901  可乐  500ml  3.00  [12.00] > 一号库" << true;
    // Without stock the whole [12.00] part goes, not just its number.
    QTest::newRow("labels: no stock") << false << true << "瓶" << "  58 < 6901  可乐  瓶  500ml  3.00 > 一号库" << false;
}

void TestSaleRules::hitListText()
{
    QFETCH(bool, pinyin);
    QFETCH(bool, showWarehouse);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QFETCH(bool, showStock);
    // Filled by position, so the order has to follow the members of Hit_Row; the two formats
    // passed below turn 3 into 3.00 and 12 into 12.00.
    Hit_Row row{"58", "6901", "A-7", "可乐", unit, "500ml", "一号库", M("3"), M("12"), {}};
    const QString entry = Hit_List_Text(row, pinyin, showWarehouse, "0.00", "0.00", showStock);
    QCOMPARE(entry, text);
    // Reads the id back out of the finished text, so a change to the start of the entry must be
    // matched in Hit_List_Id.
    QCOMPARE(Hit_List_Id(entry), QString("58"));
}

void TestSaleRules::keyHoldAndCommandCharacters()
{
    // 35 is the first value that passes and 34 the last that does not, which pins the comparison
    // as inclusive.
    QVERIFY(Key_Hold_Passes(35));
    QVERIFY(Key_Hold_Passes(36));
    QVERIFY(!Key_Hold_Passes(34));
    QVERIFY(!Key_Hold_Passes(30));
    for (const char* c : {"*", "/", "\\", "~", "$", "+", "-", "_", "<", ">", "(", ")", "=", "&", "^", "%", "#",
                          "@", "!"})
        QVERIFY2(Is_Lone_Command_Character(QString::fromUtf8(c)), c);
    // One character in a QString but two bytes in UTF-8, so a test of byte length would miss it.
    QVERIFY(Is_Lone_Command_Character(QStringLiteral("¥")));
    QVERIFY(!Is_Lone_Command_Character("12"));
    // Both characters are commands on their own, but the pair is not: the whole text must be one
    // character.
    QVERIFY(!Is_Lone_Command_Character("@-"));
    QVERIFY(!Is_Lone_Command_Character(""));
}

// Creates no application object, which is enough for plain functions; a test needing widgets or an
// event loop would need another main macro. The moc file is included below because the Q_OBJECT
// class lives in this source file.
QTEST_APPLESS_MAIN(TestSaleRules)
#include "test_sale_rules.moc"
