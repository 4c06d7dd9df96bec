/*
 * Checks exact money arithmetic and the helpers around it with Qt Test: reading text, rounding,
 * formatting by mask, date checks, quarter limits and amounts in Chinese words. A slot ending in
 * _data fills a table of named rows, and Qt then runs the slot of the same name without that
 * suffix once per row, which fetches the columns by name and compares results. Amounts are 64-bit
 * counts of ten-thousandths, so 12.5 has the raw value 125000. Many tables build their amounts by
 * parsing text, so they rest on the parsing table, which compares raw integers. The current
 * display formats are shared between calls, and the slot that changes them ends by setting the
 * defaults again.
 */
#include "core/connection.h"
#include "core/currency.h"
#include "core/unit_money.h"

#include <QtTest>
#include <limits>

namespace {

// Turns a literal into an amount for the tables. A literal that does not parse stops the whole
// program through qFatal, because a wrong table entry would otherwise be compared as if it were a
// real amount. The text is read as Latin-1, so keep it to ASCII.
Currency C(const char* text)
{
    bool ok = false;
    Currency c = Currency::fromString(QString::fromLatin1(text), &ok);
    if (!ok) qFatal("bad test value %s", text);
    return c;
}

// The limits come from raw integers, so they do not depend on the text parser. This one reads
// 922337203685477.5807.
const Currency kMax = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
// One raw step further from zero than kMax, so it has no positive counterpart. The negation and
// absolute value checks use it for that reason.
const Currency kMin = Currency::fromRaw(std::numeric_limits<std::int64_t>::min());

} // namespace

// Qt Test finds the test functions through the private slots, so a new test must be declared here
// to run, and its table must carry the same name plus _data. Q_OBJECT in a .cpp file also needs
// the .moc include at the end of the file.
class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // Currency itself
    void currencyParsing_data();
    void currencyParsing();
    void currencyArithmetic_data();
    void currencyArithmetic();
    void currencyOutOfRange_data();
    void currencyOutOfRange();
    void currencyFromDouble_data();
    void currencyFromDouble();
    void currencyTexts();

    void textToCurrency_data();
    void textToCurrency();
    void roundMoney_data();
    void roundMoney();
    void absMoney();
    void isNumeric_data();
    void isNumeric();
    void fixDecimals_data();
    void fixDecimals();
    void padLeft_data();
    void padLeft();
    void formatMoney_data();
    void formatMoney();
    void currentFormats();
    void isValidDate_data();
    void isValidDate();
    void quarterRange_data();
    void quarterRange();
    void chineseWords_data();
    void chineseWords();
};

// --- Currency ---------------------------------------------------------------

void TestMoney::currencyParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // The << values of a row must follow the column order and match the column types. An integer
    // literal is an int, so the raw values are wrapped in qint64; a plain string literal is
    // accepted for a QString column.
    QTest::addColumn<qint64>("raw");
    QTest::newRow("plain") << "12.5" << true << qint64(125000);
    QTest::newRow("negative whole") << "-3" << true << qint64(-30000);
    QTest::newRow("plus sign") << "+7" << true << qint64(70000);
    QTest::newRow("blanks around") << "  4.25 " << true << qint64(42500);
    // The smallest step: 0.0001 times 10000 is raw 1.
    QTest::newRow("exponent 1e-04") << "1e-04" << true << qint64(1);
    QTest::newRow("exponent 1E+3") << "1E+3" << true << qint64(10000000);
    QTest::newRow("exponent with decimals") << "1.5e2" << true << qint64(1500000);
    QTest::newRow("driver's long text") << "1234567890123.4568" << true << qint64(12345678901234568);
    QTest::newRow("driver's four decimals") << "-123.4500" << true << qint64(-1234500);
    QTest::newRow("driver's zero") << "0.0000" << true << qint64(0);
    QTest::newRow("negative zero") << "-0" << true << qint64(0);
    QTest::newRow("fourteen whole digits") << "99999999999999.9999" << true << qint64(999999999999999999);
    QTest::newRow("fifteen whole digits") << "-900000000000000.0001" << true << qint64(-9000000000000000001);
    QTest::newRow("leading zeros") << "007.10" << true << qint64(71000);
    QTest::newRow("leading point") << ".5" << true << qint64(5000);
    QTest::newRow("trailing point") << "5." << true << qint64(50000);
    // Parsing rounds a tie away from zero: 1.00005 is 10000.5 raw steps and becomes 10001, and the
    // negative row mirrors it. 1.000049 is 10000.49 steps and stays at 10000.
    QTest::newRow("fifth decimal half up") << "1.00005" << true << qint64(10001);
    QTest::newRow("fifth decimal half up negative") << "-1.00005" << true << qint64(-10001);
    QTest::newRow("fifth decimal below half") << "1.000049" << true << qint64(10000);
    QTest::newRow("half of the last decimal") << "0.00005" << true << qint64(1);
    QTest::newRow("below half of the last decimal") << "0.000049999" << true << qint64(0);
    // More digits than a 64-bit integer can hold, though the value is just 1. The length of the
    // text alone must not count as overflow.
    QTest::newRow("many trailing zeros") << "1.000000000000000000000000000000000000000" << true << qint64(10000);
    QTest::newRow("tiny") << "0.000000000000000000000000000000000000001" << true << qint64(0);
    // The exponent itself does not fit in 64 bits. A negative one makes the value vanish to zero
    // and still counts as parsed, as does a zero with a huge positive exponent; a nonzero number
    // with a huge positive exponent is refused.
    QTest::newRow("huge negative exponent") << "5e-99999999999999999999" << true << qint64(0);
    QTest::newRow("zero with huge exponent") << "0e99999999999999999999" << true << qint64(0);
    QTest::newRow("largest") << "922337203685477.5807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("largest negative") << "-922337203685477.5807" << true << -std::numeric_limits<qint64>::max();
    // This would be raw 9223372036854775808, one more than the largest 64-bit value. Refused rows
    // also expect raw 0, so a failed parse must not leave a partial number behind.
    QTest::newRow("just beyond the range") << "922337203685477.5808" << false << qint64(0);
    QTest::newRow("twenty digits") << "99999999999999999999" << false << qint64(0);
    QTest::newRow("huge exponent") << "1e99999999999999999999" << false << qint64(0);
    // 1e15 needs raw 1e19, and the limit is about 9.22e18.
    QTest::newRow("exponent beyond the range") << "1e15" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("lone sign") << "-" << false << qint64(0);
    QTest::newRow("lone point") << "." << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("sign inside") << "1-2" << false << qint64(0);
    // The strict parser refuses grouping commas; Text_To_Currency accepts them.
    QTest::newRow("comma") << "1,000" << false << qint64(0);
}

void TestMoney::currencyParsing()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    // Starts as the opposite of the expected flag, so the row fails if fromString leaves the flag
    // unwritten.
    bool parsed = !ok;
    const Currency c = Currency::fromString(text, &parsed);
    QCOMPARE(parsed, ok);
    QCOMPARE(qint64(c.raw()), raw);
}

void TestMoney::currencyArithmetic_data()
{
    QTest::addColumn<Currency>("a");
    QTest::addColumn<QString>("op");
    QTest::addColumn<Currency>("b");
    QTest::addColumn<Currency>("result");
    QTest::newRow("sum") << C("0.1") << "+" << C("0.2") << C("0.3");
    QTest::newRow("difference") << C("10") << "-" << C("10.0001") << C("-0.0001");
    QTest::newRow("product") << C("1.5") << "*" << C("2.25") << C("3.375");
    // A product that falls on a tie goes to the even raw value, unlike parsing: 0.0001 * 0.5 is
    // half a step and becomes 0, while 0.0003 * 0.5 is 1.5 steps and becomes 2.
    QTest::newRow("product half to even down") << C("0.0001") << "*" << C("0.5") << C("0");
    QTest::newRow("product half to even up") << C("0.0003") << "*" << C("0.5") << C("0.0002");
    QTest::newRow("negative product") << C("-2.5") << "*" << C("4") << C("-10");
    // The raw factors are 9000000000000 and 10000000. Their product, 9e19, exceeds 64 bits before
    // it is scaled back by 10000, although the final amount fits, so the intermediate value needs
    // more room.
    QTest::newRow("large product") << C("900000000") << "*" << C("1000") << C("900000000000");
    QTest::newRow("quotient") << C("10") << "/" << C("3") << C("3.3333");
    QTest::newRow("quotient rounds") << C("2") << "/" << C("3") << C("0.6667");
    QTest::newRow("negative quotient") << C("-2") << "/" << C("3") << C("-0.6667");
    // Division by zero gives zero and raises no error, unlike a quotient that is too large.
    QTest::newRow("division by zero") << C("5") << "/" << C("0") << C("0");
    // The ends of the range are reached, not left.
    QTest::newRow("top of the range, times one") << kMax << "*" << C("1") << kMax;
    QTest::newRow("top of the range, from one below") << kMax - Currency::fromRaw(1) << "+" << Currency::fromRaw(1) << kMax;
    QTest::newRow("bottom of the range, over one") << kMin << "/" << C("1") << kMin;
    // The result is one raw step above kMin, because the range reaches one step further below zero
    // than above it.
    QTest::newRow("bottom of the range, from zero") << Currency() << "-" << kMax << Currency::fromRaw(-kMax.raw());
}

// A figure beyond the range of money is refused with its Chinese sentence,
// never wrapped into another figure (ten items at a cost typed with
// fourteen nines came out as -844674407370965.1616).
void TestMoney::currencyOutOfRange_data()
{
    QTest::addColumn<Currency>("a");
    QTest::addColumn<QString>("op");
    QTest::addColumn<Currency>("b");
    // The raw product is 9999999999999900000, above the limit of 9223372036854775807. Wrapped by
    // 2^64 it would become -8446744073709651616, which is the negative figure quoted above.
    QTest::newRow("ten at a cost of fourteen nines") << C("10") << "*" << C("99999999999999");
    QTest::newRow("a quantity of fourteen nines at 100") << C("99999999999999") << "*" << C("100");
    QTest::newRow("negative product") << C("-1000") << "*" << C("99999999999999");
    // Dividing by 0.0001 multiplies by 10000, so a quotient can leave the range as well.
    QTest::newRow("quotient by a tiny figure") << C("99999999999999") << "/" << C("0.0001");
    QTest::newRow("sum past the top") << kMax << "+" << Currency::fromRaw(1);
    QTest::newRow("difference past the bottom") << kMin << "-" << Currency::fromRaw(1);
    // The in-place operators have rows of their own, so that their range check is tested
    // separately from that of + and -.
    QTest::newRow("added in place") << kMax << "+=" << C("1");
    QTest::newRow("taken in place") << kMin << "-=" << C("1");
    // Negating kMin needs a value one step above kMax. The third column is only a filler here,
    // since negation takes one operand.
    QTest::newRow("the bottom turned round") << kMin << "neg" << Currency();
}

// Expects the operation to throw DbError. QFAIL records the failure and returns from the slot, so
// the comparison at the end is reached only after the exception was caught.
void TestMoney::currencyOutOfRange()
{
    QFETCH(Currency, a);
    QFETCH(QString, op);
    QFETCH(Currency, b);
    QString message;
    try {
        // Starts from a so that += and -= have their left operand in place.
        Currency r = a;
        if (op == "+") r = a + b;
        else if (op == "-") r = a - b;
        else if (op == "*") r = a * b;
        else if (op == "/") r = a / b;
        else if (op == "+=") r += b;
        else if (op == "-=") r -= b;
        else r = -a;
        QFAIL(qPrintable(QStringLiteral("no error, the result ") + r.toString()));
    } catch (const DbError& e) {
        message = e.message();
    }
    // The full sentence is compared, so a change to its wording in the money code must be repeated
    // here.
    QCOMPARE(message, QStringLiteral("数字太大，超出了金额和数量允许的范围。"));
}

// The op column selects the operator. Whatever is not +, - or * is taken as a division, so a new
// operator in the table needs its own branch here.
void TestMoney::currencyArithmetic()
{
    QFETCH(Currency, a);
    QFETCH(QString, op);
    QFETCH(Currency, b);
    QFETCH(Currency, result);
    Currency r;
    if (op == "+") r = a + b;
    else if (op == "-") r = a - b;
    else if (op == "*") r = a * b;
    else r = a / b;
    // Compared as text with four decimals, which loses nothing and shows both amounts when a row
    // fails.
    QCOMPARE(r.toString(), result.toString());
}

void TestMoney::currencyFromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("raw");
    // In binary the sum is slightly above 0.3; rounding to whole raw steps removes the excess and
    // gives 3000.
    QTest::newRow("binary noise") << 0.1 + 0.2 << qint64(3000);
    QTest::newRow("exact four decimals") << 1234.5678 << qint64(12345678);
    // A double on a tie goes to the even raw value, so 0.00005 gives 0 here, whereas the text
    // "0.00005" parses to raw 1.
    QTest::newRow("half to even down") << 0.00005 << qint64(0);
    QTest::newRow("half to even up") << 0.00015 << qint64(2);
    QTest::newRow("negative") << -12.34567 << qint64(-123457);
    // A double that cannot be an amount, whether not a number or too large, becomes zero without
    // an error.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    QTest::newRow("beyond the range") << 1e300 << qint64(0);
}

void TestMoney::currencyFromDouble()
{
    QFETCH(double, value);
    QFETCH(qint64, raw);
    QCOMPARE(qint64(Currency::fromDouble(value).raw()), raw);
}

void TestMoney::currencyTexts()
{
    // toString keeps four decimals at all times, while toPlainString drops trailing zeros and a
    // point left bare.
    QCOMPARE(C("-12.5").toString(), QString("-12.5000"));
    QCOMPARE(C("-12.5").toPlainString(), QString("-12.5"));
    QCOMPARE(C("3").toPlainString(), QString("3"));
    QCOMPARE(C("0.0001").toPlainString(), QString("0.0001"));
    // The digits of kMin cannot be obtained by negating it first, as its positive value does not
    // fit.
    QCOMPARE(kMin.toString(), QString("-922337203685477.5808"));
    QCOMPARE(Currency::fromVariant(QVariant(QString("1e-04"))).raw(), std::int64_t(1));
    // An integer in a variant counts whole units, not raw steps, so 7 becomes raw 70000.
    QCOMPARE(Currency::fromVariant(QVariant(7)).raw(), std::int64_t(70000));
    QCOMPARE(Currency::fromVariant(C("2.5").toVariant()), C("2.5"));
}

// --- reading and rounding ---------------------------------------------------

void TestMoney::textToCurrency_data()
{
    // Text_To_Currency reads typed text leniently: digits, points and minus signs count, other
    // characters are dropped, and if the rest is not a number the result is zero with no error.
    // Callers therefore cannot tell a bad entry from a real zero.
    QTest::addColumn<QString>("text");
    QTest::addColumn<Currency>("value");
    QTest::newRow("grouped") << "2,468.50" << C("2468.50");
    QTest::newRow("currency sign and blank") << "¥ 12" << C("12");
    // Without the letter, "15" remains. Currency::fromString would read the same text as 100000.
    QTest::newRow("exponent letter dropped") << "1e5" << C("15");
    QTest::newRow("two points") << "12.3.4" << C("0");
    QTest::newRow("lone minus") << "-" << C("0");
    QTest::newRow("empty") << "" << C("0");
    QTest::newRow("blanks") << "   " << C("0");
    QTest::newRow("letters") << "abc" << C("0");
    QTest::newRow("plus") << "+5" << C("5");
    QTest::newRow("negative half") << "-0.5" << C("-0.5");
    QTest::newRow("thousand") << "1,000" << C("1000");
    QTest::newRow("inner blanks") << " 1 2 " << C("12");
    QTest::newRow("unit after the number") << "12.50元" << C("12.5");
    QTest::newRow("grouped negative") << "-12,345.678" << C("-12345.678");
    // The minus sign is kept, not dropped, so "5-" is no number and gives zero instead of 5.
    QTest::newRow("sign at the end") << "5-" << C("0");
    QTest::newRow("five decimals") << "12.34567" << C("12.3457");
    QTest::newRow("beyond the range") << "99999999999999999999" << C("0");
    QTest::newRow("full-width digits dropped") << "１２" << C("0");
}

void TestMoney::textToCurrency()
{
    QFETCH(QString, text);
    QFETCH(Currency, value);
    QCOMPARE(Text_To_Currency(text).toString(), value.toString());
}

void TestMoney::roundMoney_data()
{
    QTest::addColumn<int>("places");
    QTest::addColumn<Currency>("amount");
    QTest::addColumn<Currency>("result");
    // Round_Money moves ties away from zero in both directions, unlike the tie to even used by
    // products and doubles.
    QTest::newRow("half up") << 2 << C("1.005") << C("1.01");
    QTest::newRow("half away from zero") << 2 << C("-1.005") << C("-1.01");
    QTest::newRow("below half") << 2 << C("1.004") << C("1.00");
    QTest::newRow("whole half") << 0 << C("2.5") << C("3");
    QTest::newRow("whole negative half") << 0 << C("-2.5") << C("-3");
    QTest::newRow("one place") << 1 << C("0.05") << C("0.1");
    QTest::newRow("one place down") << 1 << C("0.0499") << C("0");
    // The raw value 30000000050 is already beyond 32 bits.
    QTest::newRow("beyond 32 bits") << 2 << C("3000000.005") << C("3000000.01");
    // The raw value has 19 digits, more than a double keeps exactly, so going through floating
    // point would lose the half cent.
    QTest::newRow("large") << 2 << C("900000000000000.005") << C("900000000000000.01");
    QTest::newRow("large negative") << 0 << C("-900000000000000.5") << C("-900000000000001");
    // Negative places act as zero places. Four or more leave the amount unchanged, as no finer
    // digits are stored.
    QTest::newRow("negative places") << -1 << C("2.5") << C("3");
    QTest::newRow("four places") << 4 << C("1.2345") << C("1.2345");
    QTest::newRow("more places") << 6 << C("1.2345") << C("1.2345");
    // Rounding .5807 up would give 922337203685478, which is out of range, so the result steps
    // down to the whole number below. The bottom row needs no such exception, since .5808 rounds
    // to .58 toward zero.
    QTest::newRow("top of the range") << 0 << kMax << C("922337203685477");
    QTest::newRow("bottom of the range") << 2 << kMin << C("-922337203685477.58");
}

void TestMoney::roundMoney()
{
    QFETCH(int, places);
    QFETCH(Currency, amount);
    QFETCH(Currency, result);
    QCOMPARE(Round_Money(places, amount).toString(), result.toString());
}

void TestMoney::absMoney()
{
    QCOMPARE(Abs_Money(C("-3.5")), C("3.5"));
    QCOMPARE(Abs_Money(C("3.5")), C("3.5"));
    QCOMPARE(Abs_Money(C("0")), C("0"));
    // The exact absolute value does not fit, so the result is kMax, one raw step short. Unary
    // minus on the same amount throws instead.
    QCOMPARE(Abs_Money(kMin), kMax);
}

void TestMoney::isNumeric_data()
{
    // Is_Numeric looks only at the characters: after trimming, the text must be non-empty and hold
    // nothing but ASCII digits, points and minus signs. True is no promise that the text parses;
    // "1.2.3" passes here and is refused by Currency::fromString.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("digits") << "12" << true;
    QTest::newRow("blanks around") << " 12.5 " << true;
    QTest::newRow("two points") << "1.2.3" << true;
    QTest::newRow("two minus signs") << "--1" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << false;
    QTest::newRow("plus") << "+5" << false;
    QTest::newRow("exponent") << "1e5" << false;
    QTest::newRow("comma") << "1,000" << false;
    QTest::newRow("inner blank") << "1 2" << false;
    QTest::newRow("full-width digits") << "１２" << false;
}

void TestMoney::isNumeric()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(Is_Numeric(text), numeric);
}

void TestMoney::fixDecimals_data()
{
    // Fix_Decimals works on the text itself and cuts surplus digits without rounding, so 12.75
    // with no places gives 12, where Round_Money would give 13.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("result");
    // Text without a point stays as it is, even when places are asked for; zeros are added only
    // after an existing point.
    QTest::newRow("whole number") << "12" << 2 << "12";
    QTest::newRow("lone point") << "." << 2 << "0";
    // Cutting away the point and the decimals leaves nothing, so "0" is returned. With places
    // kept, ".50" gets no leading zero.
    QTest::newRow("leading point, no places") << ".5" << 0 << "0";
    QTest::newRow("leading point padded") << ".5" << 2 << ".50";
    QTest::newRow("cut to whole") << "3.14159" << 0 << "3";
    // Negative places leave the text alone, unlike Round_Money, which treats them as zero.
    QTest::newRow("negative places") << "2.5" << -1 << "2.5";
    QTest::newRow("padded") << "1.5" << 3 << "1.500";
    QTest::newRow("cut, not rounded") << "1.2345" << 2 << "1.23";
    QTest::newRow("cut 12.75") << "12.75" << 0 << "12";
    QTest::newRow("already right") << "1.23" << 2 << "1.23";
    QTest::newRow("negative cut toward zero") << "-12.389" << 2 << "-12.38";
    QTest::newRow("trailing point") << "12." << 2 << "12.00";
}

void TestMoney::fixDecimals()
{
    QFETCH(QString, text);
    QFETCH(int, places);
    QFETCH(QString, result);
    QCOMPARE(Fix_Decimals(text, places), result);
}

void TestMoney::padLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("result");
    QTest::newRow("empty stays empty") << "" << 5 << "";
    QTest::newRow("padded") << "abc" << 5 << "  abc";
    QTest::newRow("longer not cut") << "abcdef" << 5 << "abcdef";
    QTest::newRow("width 0") << "abc" << 0 << "abc";
    QTest::newRow("exact") << "abcde" << 5 << "abcde";
    // The width counts UTF-8 bytes. This character takes three, so two blanks are added to reach
    // five.
    QTest::newRow("length in UTF-8 bytes") << "元" << 5 << "  元";
    QTest::newRow("amount") << "12.50" << 8 << "   12.50";
}

void TestMoney::padLeft()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, result);
    QCOMPARE(Pad_Left(text, width), result);
}

// --- formatting ---------------------------------------------------------------

void TestMoney::formatMoney_data()
{
    // In a mask, 0 forces a digit, # shows one only if needed, a comma between them groups by
    // thousands, and other characters are copied as literals. The amount is first rounded to the
    // number of decimal placeholders, with ties away from zero.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<Currency>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals") << "0.00" << C("2468.5") << "2468.50";
    QTest::newRow("zero") << "0.00" << C("0") << "0.00";
    QTest::newRow("rounds half up") << "0.00" << C("1.005") << "1.01";
    QTest::newRow("rounds half away from zero") << "0.00" << C("-1.005") << "-1.01";
    // The sign depends on the rounded figure: -0.001 becomes 0.00 and loses its minus.
    QTest::newRow("negative zero has no sign") << "0.00" << C("-0.001") << "0.00";
    QTest::newRow("thousands") << "#,##0.00" << C("1234567.891") << "1,234,567.89";
    QTest::newRow("thousands small") << "#,##0.00" << C("0.5") << "0.50";
    QTest::newRow("thousands negative") << "#,##0.00" << C("-1234.5") << "-1,234.50";
    QTest::newRow("thousands exact group") << "#,##0" << C("999") << "999";
    QTest::newRow("thousands one group") << "#,##0" << C("1000") << "1,000";
    QTest::newRow("unit after") << "0.00元" << C("12") << "12.00元";
    QTest::newRow("sign before") << "¥#,##0.00" << C("1234.5") << "¥1,234.50";
    // The minus goes before the whole text, in front of leading literals too.
    QTest::newRow("negative before literal") << "¥0.00" << C("-5") << "-¥5.00";
    QTest::newRow("optional decimals none") << "0.##" << C("3") << "3";
    QTest::newRow("optional decimals one") << "0.##" << C("3.1") << "3.1";
    QTest::newRow("one of two optional") << "0.0#" << C("3") << "3.0";
    QTest::newRow("whole") << "0" << C("2.5") << "3";
    QTest::newRow("leading zeros") << "000" << C("5") << "005";
    QTest::newRow("no leading zero") << "#.##" << C("0.5") << ".5";
    QTest::newRow("decimals only") << ".00" << C("12.345") << "12.35";
    QTest::newRow("more decimals than stored") << "0.000000" << C("1.5") << "1.500000";
    // Quotes are removed and their content is copied, which lets a placeholder character such as #
    // appear as plain text.
    QTest::newRow("quoted literal") << "'No.'0" << C("7") << "No.7";
    QTest::newRow("double-quoted literal") << "0\"#\"" << C("7") << "7#";
    // Digits fill the placeholders from the right and the literal keeps its place, so 1234 becomes
    // 12-34.
    QTest::newRow("literal inside digits") << "00-00" << C("1234") << "12-34";
    QTest::newRow("more digits than placeholders") << "0.00" << C("123456789.125") << "123456789.13";
    QTest::newRow("top of the range") << "#,##0.00" << kMax << "922,337,203,685,477.58";
    QTest::newRow("bottom of the range") << "0.0000" << kMin << "-922337203685477.5808";
    // An empty mask gives the plain text of the amount, but a mask with no placeholder gives just
    // "0", without its literal.
    QTest::newRow("empty mask") << "" << C("12.5") << "12.5";
    QTest::newRow("no placeholder") << "元" << C("5") << "0";
}

void TestMoney::formatMoney()
{
    QFETCH(QString, mask);
    QFETCH(Currency, amount);
    QFETCH(QString, text);
    QCOMPARE(Format_Money(mask, amount), text);
}

// The first checks expect the default formats, so they hold only if nothing earlier in the same
// run has changed them.
void TestMoney::currentFormats()
{
    QCOMPARE(Current_Money_Format(), QString("0.00"));
    QCOMPARE(Current_Quantity_Format(), QString("0.00"));
    QCOMPARE(Format_Money(C("12")), QString("12.00"));
    Set_Current_Formats("#,##0.000", "0.###");
    QCOMPARE(Format_Money(C("1234.5")), QString("1,234.500"));
    QCOMPARE(Format_Quantity(C("2.5")), QString("2.5"));
    // A blank or empty format falls back to "0.00". This call also puts the shared formats back to
    // their defaults for whatever runs next.
    Set_Current_Formats("  ", "");
    QCOMPARE(Current_Money_Format(), QString("0.00"));
    QCOMPARE(Current_Quantity_Format(), QString("0.00"));
}

// --- dates --------------------------------------------------------------------

void TestMoney::isValidDate_data()
{
    // Only year-month-day is accepted, and the day must exist in the calendar. Blanks around it
    // and one-digit months or days are allowed; a time after the date is not.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("program format") << "2024-05-15" << true;
    QTest::newRow("one-digit month and day") << "2024-5-1" << true;
    QTest::newRow("blanks around") << " 2024-05-15 " << true;
    QTest::newRow("leap day") << "2024-02-29" << true;
    QTest::newRow("no leap day") << "2023-02-29" << false;
    QTest::newRow("30 February") << "2024-02-30" << false;
    QTest::newRow("month 13") << "2024-13-01" << false;
    QTest::newRow("other order") << "15/05/2024" << false;
    QTest::newRow("with time") << "2024-05-15 10:00" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "abc" << false;
}

void TestMoney::isValidDate()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Is_Valid_Date(text), valid);
}

void TestMoney::quarterRange_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("last");
    // The range runs from midnight on the first day of the quarter to the last millisecond of its
    // final day, so times on that day still fall inside. May gives 1 April to 30 June, whatever
    // the time of the input.
    QTest::newRow("15 May") << QDateTime(QDate(2024, 5, 15), QTime(10, 30))
                            << QDateTime(QDate(2024, 4, 1), QTime(0, 0)) << QDateTime(QDate(2024, 6, 30), QTime(23, 59, 59, 999));
    // The last day of the year must stay in its own quarter and not carry the end into January.
    QTest::newRow("31 December") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))
                                 << QDateTime(QDate(2024, 10, 1), QTime(0, 0)) << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999));
    QTest::newRow("leap February") << QDateTime(QDate(2024, 2, 29), QTime(0, 0))
                                   << QDateTime(QDate(2024, 1, 1), QTime(0, 0)) << QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999));
    QTest::newRow("1 July") << QDateTime(QDate(2023, 7, 1), QTime(0, 0))
                            << QDateTime(QDate(2023, 7, 1), QTime(0, 0)) << QDateTime(QDate(2023, 9, 30), QTime(23, 59, 59, 999));
}

void TestMoney::quarterRange()
{
    QFETCH(QDateTime, date);
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, last);
    // Both start as invalid date-times, so the comparisons pass only if Quarter_Range fills them
    // through its arguments.
    QDateTime f, l;
    Quarter_Range(date, f, l);
    QCOMPARE(f, first);
    QCOMPARE(l, last);
}

// --- amounts in words -----------------------------------------------------------

void TestMoney::chineseWords_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");
    // The zero in the ten-thousands place is read as 零 between 万 and 伍仟, while the zeros at the
    // end are silent. 整 closes an amount that has no decimals.
    QTest::newRow("105000") << "105000" << "壹拾万零伍仟元整";
    // A run of zeros is read once: the two zeros in 1004 give a single 零.
    QTest::newRow("1004.56") << "1004.56" << "壹仟零肆元伍角陆分";
    // With no tenths, 零 stands before the hundredths. In 0.05 there is no whole part, so both 元
    // and that 零 are left out.
    QTest::newRow("10.05") << "10.05" << "壹拾元零伍分";
    QTest::newRow("1200000") << "1200000" << "壹佰贰拾万元整";
    QTest::newRow("0.05") << "0.05" << "伍分";
    QTest::newRow("0.5") << "0.5" << "伍角";
    QTest::newRow("0") << "0" << "零";
    QTest::newRow("0.00") << "0.00" << "零";
    QTest::newRow("101") << "101" << "壹佰零壹元整";
    QTest::newRow("1010") << "1010" << "壹仟零壹拾元整";
    QTest::newRow("10001") << "10001" << "壹万零壹元整";
    QTest::newRow("100001") << "100001" << "壹拾万零壹元整";
    QTest::newRow("99999999.99") << "99999999.99" << "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
    QTest::newRow("30.07") << "30.07" << "叁拾元零柒分";
    QTest::newRow("15.20") << "15.20" << "壹拾伍元贰角";
    QTest::newRow("10000000") << "10000000" << "壹仟万元整";
    QTest::newRow("20000") << "20000" << "贰万元整";
    QTest::newRow("10100") << "10100" << "壹万零壹佰元整";
    QTest::newRow("100000.1") << "100000.1" << "壹拾万元壹角";
    // Leading blanks are accepted, but a trailing blank makes the function return the text
    // unchanged, as a later row shows.
    QTest::newRow("leading blanks") << "  12" << "壹拾贰元整";
    QTest::newRow("exponent") << "1e3" << "壹仟元整";
    QTest::newRow("third decimal") << "0.005" << "伍厘";
    QTest::newRow("third decimal after units") << "1.001" << "壹元零壹厘";
    // The amount is rounded to three decimals, ties upward: 1.0005 becomes 1.001. 0.0004 becomes 0
    // and reads 零.
    QTest::newRow("fourth decimal rounded") << "1.0005" << "壹元零壹厘";
    QTest::newRow("fourth decimal rounded away") << "0.0004" << "零";
    QTest::newRow("negative") << "-5" << "负伍元整";
    QTest::newRow("negative below one") << "-0.5" << "负伍角";
    // Nine to thirteen integer digits.
    QTest::newRow("nine digits") << "123456789" << "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元整";
    QTest::newRow("100000000") << "100000000" << "壹亿元整";
    QTest::newRow("100000001") << "100000001" << "壹亿零壹元整";
    // Split into groups of four digits this is 1, 0001 and 0000: the zeros ahead of the second
    // group's 1 give one 零, and the empty last group is silent.
    QTest::newRow("100010000") << "100010000" << "壹亿零壹万元整";
    QTest::newRow("1000000000") << "1000000000" << "壹拾亿元整";
    QTest::newRow("1200000000") << "1200000000" << "壹拾贰亿元整";
    // The part above 亿 may itself need 万: 12000 is read 壹万贰仟, followed by a single 亿.
    QTest::newRow("1200000000000") << "1200000000000" << "壹万贰仟亿元整";
    QTest::newRow("1000012000000") << "1000012000000" << "壹万亿零壹仟贰佰万元整";
    QTest::newRow("9999999999999") << "9999999999999" << "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元整";
    // Returned as given.
    QTest::newRow("fourteen digits") << "12345678901234" << "12345678901234";
    // Only integer digits count toward the limit of thirteen; the decimals do not matter. Beyond
    // it, or when the text is not a plain number, the caller gets the input back instead of an
    // error.
    QTest::newRow("fourteen digits with decimals") << "12345678901234.5" << "12345678901234.5";
    QTest::newRow("letters") << "abc" << "abc";
    QTest::newRow("grouping comma") << "1,000" << "1,000";
    QTest::newRow("trailing blank") << "12 " << "12 ";
    QTest::newRow("currency sign") << "¥12" << "¥12";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks") << "   " << "   ";
}

void TestMoney::chineseWords()
{
    QFETCH(QString, amount);
    QFETCH(QString, words);
    QCOMPARE(Amount_In_Chinese_Words(amount), words);
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
