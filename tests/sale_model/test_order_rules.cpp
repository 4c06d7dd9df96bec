// The rules of the sale as a whole as plain functions: discount base and
// limit, typed totals, re-pricing by order rate and by price type, points,
// promo codes and the member texts.
#include "sale_model/sale_order_rules.h"
#include "support/line_figures.h"

#include <QtTest>

namespace {
// Amounts are built from text, so a value such as 0.01 or 99.99 doesn't pass through a binary
// double first.
Currency M(const char* text) { return Currency::fromString(QString::fromUtf8(text)); }

// A line as its row gives it: no gift or tax exemption held by the sale.
Sale_Order_Line Row_Line(const QString& note, Tri_Flag discountable, int itemId, Currency sellingPrice, Currency gross)
{
    // Filled by position: selling price and gross share a type, so swapping them would still
    // compile and only shift the expected results.
    return {note, discountable, itemId, sellingPrice, gross, std::nullopt, std::nullopt};
}
}

// Qt Test runs the private slots and pairs them by name: a slot ending in _data fills the table,
// then its partner runs once per row and fetches the columns by name. Renaming one half of a pair,
// or a column in only one of them, breaks that link.
class TestOrderRules : public QObject {
    Q_OBJECT
private slots:
    void discountBase();
    void impliedRateAndUnchangedAmount_data();
    void impliedRateAndUnchangedAmount();
    void rateLimit_data();
    void rateLimit();
    void repriceByPriceType_data();
    void repriceByPriceType();
    void pointsShare_data();
    void pointsShare();
    void promoOffers_data();
    void promoOffers();
    void memberTexts();
    void memberFindText_data();
    void memberFindText();
};

void TestOrderRules::discountBase()
{
    // Note, discountable flag, item id, selling price, gross.
    const QList<Sale_Order_Line> lines{
        Row_Line(QString(), Tri_Flag::True, 5, M("100"), M("100")),             // counts, re-priced
        Row_Line(QStringLiteral("0"), Tri_Flag::True, 6, M("50"), M("50")),     // note "0": out
        Row_Line(QString(), Tri_Flag::False, 7, M("30"), M("30")),              // not discountable
        Row_Line(QString(), Tri_Flag::Unset, 8, M("20"), M("20")),              // flag unset: out
        Row_Line(QStringLiteral("+"), Tri_Flag::True, 9, M("0"), M("15")),      // free gift: out
        Row_Line(QString(), Tri_Flag::True, -1, M("40"), M("40")),              // gift card: out, keeps its value
        Row_Line(QStringLiteral("+"), Tri_Flag::True, 10, M("12"), M("12")),    // "+" typed on a priced line counts
    };
    // Matches the lines above by index, so a new line needs its answer at the same position. The
    // fifth and last entries show that a "+" note alone does not exclude a line: at selling price
    // 0 it is out, at 12 it counts.
    const QList<bool> takes{true, false, false, false, false, false, true};
    for (int i = 0; i < lines.size(); ++i) QCOMPARE(Takes_Order_Rate(lines[i]), takes[i]);
}

void TestOrderRules::impliedRateAndUnchangedAmount_data()
{
    QTest::addColumn<Currency>("amount");
    QTest::addColumn<Currency>("base");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("rate");
    // In both types the amount is what comes off, and only the reading of the rate differs. 15 of
    // 150 is 10 percent, given as 10 for type 0 and as the remaining 100 - 10 = 90 for type 1.
    QTest::newRow("15 of 150 off") << M("15") << M("150") << 0 << 10.0;
    QTest::newRow("15 of 150 paid") << M("15") << M("150") << 1 << 90.0;
    // With a zero base nothing can be divided, so the expected rate is the one that means no
    // discount: 0 for type 0, 100 for type 1.
    QTest::newRow("no base, type 0") << M("15") << M("0") << 0 << 0.0;
    QTest::newRow("no base, type 1") << M("15") << M("0") << 1 << 100.0;
}

void TestOrderRules::impliedRateAndUnchangedAmount()
{
    QFETCH(Currency, amount);
    QFETCH(Currency, base);
    QFETCH(int, type);
    QFETCH(double, rate);
    QCOMPARE(Implied_Order_Rate(amount, base, type), Currency::fromDouble(rate));
    // Skipped for a zero base, where 15 off cannot follow from a rate that means no discount.
    if (!base.isZero()) QVERIFY(Amount_Matches_Rate(amount, base, Currency::fromDouble(rate), type));
    // One cent more, 15.01 against 15, must already count as a changed amount, so any tolerance in
    // the match has to stay below 0.01. This also holds for the zero base rows.
    QVERIFY(!Amount_Matches_Rate(amount + M("0.01"), base, Currency::fromDouble(rate), type));
}

void TestOrderRules::rateLimit_data()
{
    QTest::addColumn<Currency>("rate");
    QTest::addColumn<Currency>("limit");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    // For type 0 the limit is the highest rate allowed, for type 1 the lowest. An empty message
    // means the rate is accepted, and a rate equal to the limit is accepted too.
    QTest::newRow("off above limit") << M("25") << M("20") << 0 << QStringLiteral("打折比率不能超过20。");
    QTest::newRow("off at limit") << M("20") << M("20") << 0 << QString();
    QTest::newRow("no discount passes") << M("0") << M("20") << 0 << QString();
    QTest::newRow("limit with decimals") << M("90") << M("85.5") << 0 << QStringLiteral("打折比率不能超过85.5。");
    QTest::newRow("paid below limit") << M("75") << M("80") << 1 << QStringLiteral("打折比率不能小于80。");
    QTest::newRow("paid at limit") << M("80") << M("80") << 1 << QString();
    // 100 is below the limit of 120 and would be refused by the comparison alone; it passes
    // because type 1 at 100 gives no discount.
    QTest::newRow("full price passes") << M("100") << M("120") << 1 << QString();
    // A limit of 0 switches the check off; read as a real maximum it would refuse 99.
    QTest::newRow("no limit") << M("99") << M("0") << 0 << QString();
}

void TestOrderRules::rateLimit()
{
    QFETCH(Currency, rate);
    QFETCH(Currency, limit);
    QFETCH(int, type);
    QFETCH(QString, message);
    QCOMPARE(Order_Rate_Refusal(rate, limit, type), message);
}

void TestOrderRules::repriceByPriceType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("retail");
    QTest::addColumn<double>("member");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("list");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("rate");
    // The rate is the percentage off the list price, not off the current one: (10 - 8) / 10 gives
    // 20.
    QTest::newRow("member price") << 1 << 10.0 << 8.0 << 10.0 << 10.0 << 8.0 << 20.0;
    QTest::newRow("no member price: retail") << 1 << 10.0 << 0.0 << 9.0 << 10.0 << 10.0 << 0.0;
    // A chosen price of 0 counts as not set, so the current 7 stays and the rate is (10 - 7) / 10
    // = 30.
    QTest::newRow("retail 0 keeps the price") << 0 << 0.0 << 8.0 << 7.0 << 10.0 << 7.0 << 30.0;
    QTest::newRow("back to retail") << 0 << 10.0 << 8.0 << 8.0 << 10.0 << 10.0 << 0.0;
    // A price above list is not clamped: (10 - 12) / 10 gives -20, and the discount amount turns
    // negative as well.
    QTest::newRow("raised retail") << 0 << 12.0 << 0.0 << 10.0 << 10.0 << 12.0 << -20.0;
    QTest::newRow("no selection") << -1 << 10.0 << 8.0 << 8.0 << 10.0 << 10.0 << 0.0;
}

void TestOrderRules::repriceByPriceType()
{
    QFETCH(int, type);
    QFETCH(double, retail);
    QFETCH(double, member);
    QFETCH(double, current);
    QFETCH(double, list);
    QFETCH(double, price);
    QFETCH(double, rate);
    // The last two prices are 0 and no row uses a type above 1, so only the retail and member
    // choices are covered here.
    const Repriced_Line r =
        Reprice_By_Price_Type({D(retail), D(member), D(0), D(0)}, type, D(current), D(list), D(2), M("1"), M("0.5"), 0);
    QCOMPARE(r.price, D(price));
    QCOMPARE(r.rate, Currency::fromDouble(rate));
    // Gross stays at list price times the quantity of 2, and the price change shows up in the
    // discount. For the member price row that is gross 20 and discount (10 - 8) * 2 = 4.
    QCOMPARE(r.gross, Currency::fromDouble(list * 2));
    QCOMPARE(r.discount, Currency::fromDouble((list - price) * 2));
    QCOMPARE(r.profit.commission, M("1"));
}

void TestOrderRules::pointsShare_data()
{
    QTest::addColumn<Currency>("points");
    QTest::addColumn<int>("lines");
    QTest::addColumn<Currency>("share");
    // Shares are rounded to four decimals, so they need not add up to the points: 3 * 3.3333 is
    // 9.9999, and 3 * 6.6667 in the next row is 20.0001.
    QTest::newRow("10 over 3") << M("10") << 3 << M("3.3333");
    QTest::newRow("20 over 3 rounds") << M("20") << 3 << M("6.6667");
    QTest::newRow("0 over 2") << M("0") << 2 << M("0");
    // Zero lines must give a share of 0 instead of a division by zero.
    QTest::newRow("no earning line") << M("10") << 0 << M("0");
}

void TestOrderRules::pointsShare()
{
    QFETCH(Currency, points);
    QFETCH(int, lines);
    QFETCH(Currency, share);
    QCOMPARE(Points_Share(points, lines), share);
}

void TestOrderRules::promoOffers_data()
{
    QTest::addColumn<Currency>("total");
    QTest::addColumn<Currency>("threshold");
    QTest::addColumn<int>("multiple");
    // Only whole multiples count: 250 / 100 is 2.5 and gives 2.
    QTest::newRow("250 over 100") << M("250") << M("100") << 2;
    QTest::newRow("no threshold") << M("37") << M("0") << 1;
    // The result does not drop below 1, so a multiple of 1 does not prove that the threshold was
    // reached.
    QTest::newRow("below threshold") << M("99.99") << M("100") << 1;
    QTest::newRow("exactly") << M("300") << M("100") << 3;
}

void TestOrderRules::promoOffers()
{
    QFETCH(Currency, total);
    QFETCH(Currency, threshold);
    QFETCH(int, multiple);
    QCOMPARE(Promo_Multiple(total, threshold), multiple);
    // The ideographic space before 元.
    QCOMPARE(Promo_Amount_Question(M("20")), QStringLiteral("对当前商品应用 20\u3000元优惠？"));
    // The amount is shown without padding zeros, 7.5 and not 7.50. The question texts do not
    // depend on the row and are simply checked again for each one.
    QCOMPARE(Promo_Amount_Question(M("7.5")), QStringLiteral("对当前商品应用 7.5\u3000元优惠？"));
    QCOMPARE(Promo_Rate_Question(M("85")), QStringLiteral("对当前商品应用 85 折优惠？"));
}

void TestOrderRules::memberTexts()
{
    Member_Figures m{QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("金卡"), "3.00", "7.00", "120.50",
                     "50.00", "2.00", "88.00", QString(), QStringLiteral("2026-12-01"), QStringLiteral("2025-01-02")};
    // The figures go in as ready text and are placed unchanged. An empty remark keeps its label
    // and line, and no line break follows the last date.
    QCOMPARE(Member_Information_Text(m),
             QStringLiteral("姓名: 张三 性别:男 等级:金卡\r\n次数:3.00 数量:7.00 金额:120.50\r\n余额:50.00 余次:2.00 积分:88.00\r\n"
                            "备    注：\r\n上次消费：2026-12-01\r\n开卡日期：2025-01-02"));
    // The id is right-aligned to four characters, and the longer 12345 below is not cut. Empty
    // parts vanish together with their separating space.
    QCOMPARE(Member_List_Text("7", "1001", QStringLiteral("张三"), QString(), "138", "88.00"),
             QStringLiteral("   7 < 1001 张三 138 88.00 >"));
    QCOMPARE(Member_List_Text("12345", "1002", QString(), QString(), QString(), "0.00"),
             QStringLiteral("12345 < 1002 0.00 >"));
    // The id must be readable back from the list text without its padding, so a change to the
    // layout has to keep both functions in step.
    QCOMPARE(Hit_List_Id(Member_List_Text("7", "1001", "a", "b", "c", "1.00")), QStringLiteral("7"));
    // 20 bytes at most: six Chinese characters fit, seven do not.
    QVERIFY(Member_List_Text_Fits(QStringLiteral("张三李四王五")));
    // The limit fits three bytes per Chinese character, as in UTF-8: six take 18 bytes, seven take
    // 21. The digit strings below test the exact edge, 20 against 21.
    QVERIFY(!Member_List_Text_Fits(QStringLiteral("张三李四王五赵")));
    QVERIFY(Member_List_Text_Fits(QStringLiteral("12345678901234567890")));
    QVERIFY(!Member_List_Text_Fits(QStringLiteral("123456789012345678901")));
}

void TestOrderRules::memberFindText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");   // empty: a find by card, name or phone
    // The mark "@-" is cut off, so the 12 is an id and not a negative number.
    QTest::newRow("picked hit") << "@-12" << "12";
    QTest::newRow("not a number") << "@-abc" << QString();
    QTest::newRow("plain card") << "1001" << QString();
    QTest::newRow("only the mark") << "@-" << QString();
}

void TestOrderRules::memberFindText()
{
    QFETCH(QString, text);
    QFETCH(QString, id);
    const auto found = Member_Id_Of_Find_Text(text);
    // An empty expected id stands for no result at all, so "@-" has to return nothing, not an
    // empty id.
    if (id.isEmpty()) QVERIFY(!found);
    else QCOMPARE(*found, id);
}

// Runs without a GUI application, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestOrderRules)
#include "test_order_rules.moc"
