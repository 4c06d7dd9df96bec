// The line editor's box arithmetic, its discount limit and the values its OK
// button writes into a line; the salesman picker's list; the match of a
// no-barcode line.
#include "sale_model/line_editor_rules.h"
#include "sales/unit_no_barcode_sales.h"
#include "sales/unit_select_salesman.h"
#include "support/line_figures.h"

#include <QtTest>

namespace {

Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

QString Writes(const Line_Box_Exit& e)
{
    static const char* const names[] = {"q", "p", "a", "r", "d"};
    QStringList out;
    for (const Box_Write& w : e.writes)
        out << QStringLiteral("%1=%2%3").arg(QLatin1String(names[int(w.box)]), w.value.toPlainString(),
                                             w.format == Box_Format::Quantity ? QStringLiteral("#") : QString());
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestLineEditorRules : public QObject {
    Q_OBJECT
private slots:
    void boxLeft_data();
    void boxLeft();
    void amountAnswerNoFollowsTheQuantity();
    void limitRefusals();
    void discountNeverRaisesThePrice();
    void unknownKeyHasNoTarget();
    void commit();
    void committedRateIsWhole();
    void pickerListAndNoBarcodeMatch();
};

void TestLineEditorRules::boxLeft_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");      // q p a r d
    QTest::addColumn<QString>("loaded");     // q p o a r d
    QTest::addColumn<int>("discountType");
    QTest::addColumn<int>("roundingType");
    QTest::addColumn<QString>("writes");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("price 8 of 10, type 0") << int(Line_Box::Price) << "2 8 20 0 0" << "2 10 10 20 0 0" << 0 << 0
                                           << "a=16 d=4 p=8 r=20#" << true;
    QTest::newRow("price 8 of 10, type 1") << int(Line_Box::Price) << "2 8 20 100 0" << "2 10 10 20 100 0" << 1 << 0
                                           << "a=16 d=4 p=8 r=80#" << true;
    QTest::newRow("price as shown: nothing") << int(Line_Box::Price) << "2 10 20 0 0" << "2 10 10 20 0 0" << 0 << 0
                                             << "" << true;
    QTest::newRow("rate 15, rounding 0") << int(Line_Box::Discount_Rate) << "10 9.99 99.9 15 0"
                                         << "10 9.99 9.99 99.9 0 0" << 0 << 0 << "a=84.915 d=14.985 p=8.49 r=15#" << true;
    QTest::newRow("rate 15, rounding 3 cuts") << int(Line_Box::Discount_Rate) << "10 9.99 99.9 15 0"
                                              << "10 9.99 9.99 99.9 0 0" << 0 << 3 << "a=84.9 d=15 p=8.49 r=15#" << true;
    QTest::newRow("rate 12.5 used as typed") << int(Line_Box::Discount_Rate) << "1 10 10 12.5 0" << "1 10 10 10 0 0"
                                             << 0 << 0 << "a=8.75 d=1.25 p=8.75 r=12.5#" << true;
    QTest::newRow("rate, original 0") << int(Line_Box::Discount_Rate) << "1 5 5 30 2" << "1 5 0 5 0 0" << 1 << 0
                                      << "d=0 r=100" << true;
    QTest::newRow("discount, original 0") << int(Line_Box::Discount) << "1 5 5 0 2" << "1 5 0 5 0 0" << 0 << 0
                                          << "d=0 r=0" << true;
    QTest::newRow("discount 3 of 20") << int(Line_Box::Discount) << "2 10 20 0 3" << "2 10 10 20 0 0" << 0 << 0
                                      << "a=17 p=8.5 d=3 r=15#" << true;
    QTest::newRow("quantity 3") << int(Line_Box::Quantity) << "3 8 16 20 4" << "2 8 10 16 20 4" << 0 << 0
                                << "a=24 d=6 r=20# q=3#" << true;
    QTest::newRow("quantity as loaded: nothing") << int(Line_Box::Quantity) << "2 8 16 20 4" << "2 8 10 16 20 4" << 0
                                                 << 0 << "" << true;
    QTest::newRow("amount 15 changes the price") << int(Line_Box::Amount) << "2 10 15 0 0" << "2 10 10 20 0 0" << 0 << 0
                                                 << "a=15 p=7.5 q=2# d=5 r=25#" << true;
    QTest::newRow("amount, no quantity or price") << int(Line_Box::Amount) << "0 0 6 0 0" << "0 0 10 0 0 0" << 0 << 0
                                                  << "a=6 p=6 q=1# d=4 r=40#" << true;
}

void TestLineEditorRules::boxLeft()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, loaded);
    QFETCH(int, discountType);
    QFETCH(int, roundingType);
    QFETCH(QString, writes);
    QFETCH(bool, accepted);
    const QStringList t = typed.split(' '), l = loaded.split(' ');
    Line_Box_Values v{Currency::fromString(t[0]), Currency::fromString(t[1]), Currency::fromString(t[2]),
                      Currency::fromString(t[3]), Currency::fromString(t[4])};
    Line_Box_Context cx;
    cx.loaded = {Currency::fromString(l[0]), Currency::fromString(l[1]), Currency::fromString(l[2]),
                 Currency::fromString(l[3]), Currency::fromString(l[4]), Currency::fromString(l[5])};
    cx.discountType = discountType;
    cx.roundingType = roundingType;
    const Line_Box_Exit e = Line_Editor_Box_Left(Line_Box(box), v, cx);
    QCOMPARE(Writes(e), writes);
    QCOMPARE(e.accepted.value_or(true), accepted);
    QVERIFY(e.refusal.isEmpty());
}

void TestLineEditorRules::amountAnswerNoFollowsTheQuantity()
{
    // A weighed item of 12.00: amount 6.00 and "No" weigh half as much.
    Line_Box_Context cx;
    cx.loaded = {M("1"), M("12"), M("12"), M("12"), M("0"), M("0")};
    cx.amountChangesPrice = false;
    int asked = 0;
    bool answer = false;
    cx.askAmountChangesPrice = [&] {
        ++asked;
        return answer;
    };
    const Line_Box_Values typed{M("1"), M("12"), M("6"), M("0"), M("0")};
    Line_Box_Exit no = Line_Editor_Box_Left(Line_Box::Amount, typed, cx);
    QCOMPARE(asked, 1);
    QCOMPARE(Writes(no), QString("a=6 p=12 q=0.5#"));
    QCOMPARE(no.values.quantity, M("0.5"));
    answer = true;
    Line_Box_Exit yes = Line_Editor_Box_Left(Line_Box::Amount, typed, cx);
    QCOMPARE(Writes(yes), QString("a=6 p=6 q=1# d=6 r=50#"));
    // Checked box: no question.
    cx.amountChangesPrice = true;
    Line_Editor_Box_Left(Line_Box::Amount, typed, cx);
    QCOMPARE(asked, 2);
}

void TestLineEditorRules::limitRefusals()
{
    QCOMPARE(Discount_Limit_Refusal(M("85"), M("80"), 0), QString("打折比率不能超过80。"));
    QCOMPARE(Discount_Limit_Refusal(M("75"), M("80"), 1), QString("打折比率不能小于80。"));
    QCOMPARE(Discount_Limit_Refusal(M("15"), M("12.5"), 0), QString("打折比率不能超过12.5。"));
    QVERIFY(Discount_Limit_Refusal(M("80"), M("80"), 0).isEmpty());
    QVERIFY(Discount_Limit_Refusal(M("99"), M("0"), 0).isEmpty());

    // Price exit beyond the limit: boxes written, commit blocked, focus back.
    Line_Box_Context cx;
    cx.loaded = {M("2"), M("10"), M("10"), M("20"), M("0"), M("0")};
    cx.maxDiscount = M("10");
    Line_Box_Exit price = Line_Editor_Box_Left(Line_Box::Price, {M("2"), M("8"), M("20"), M("0"), M("0")}, cx);
    QCOMPARE(price.refusal, QString("打折比率不能超过10。"));
    QCOMPARE(price.accepted, std::optional<bool>(false));
    QVERIFY(price.refocus);
    QCOMPARE(Writes(price), QString("a=16 d=4 p=8 r=20#"));
    // Discount exit beyond the limit: only the rate and discount are reset.
    Line_Box_Exit discount = Line_Editor_Box_Left(Line_Box::Discount, {M("2"), M("10"), M("20"), M("0"), M("5")}, cx);
    QCOMPARE(Writes(discount), QString("r=0 d=0"));
    QCOMPARE(discount.accepted, std::optional<bool>(false));
    // Rate exit beyond the limit: nothing the refused rate gives is
    // written; the rate and discount boxes show what the price and amount
    // still give.
    Line_Box_Exit rate = Line_Editor_Box_Left(Line_Box::Discount_Rate, {M("2"), M("10"), M("20"), M("30"), M("0")}, cx);
    QCOMPARE(Writes(rate), QString("r=0# d=0"));
    QCOMPARE(rate.accepted, std::optional<bool>(false));
    QCOMPARE(rate.values.price, M("10"));
    QCOMPARE(rate.values.amount, M("20"));
    // A line already at 15 off keeps it.
    rate = Line_Editor_Box_Left(Line_Box::Discount_Rate, {M("2"), M("8.5"), M("17"), M("30"), M("3")}, cx);
    QCOMPARE(Writes(rate), QString("r=15# d=3"));
    // With percent paid and a limit of 80, a rate of 75 is refused alike.
    cx.discountType = 1;
    cx.maxDiscount = M("80");
    cx.loaded.rate = M("100");
    rate = Line_Editor_Box_Left(Line_Box::Discount_Rate, {M("2"), M("10"), M("20"), M("75"), M("0")}, cx);
    QCOMPARE(rate.refusal, QString("打折比率不能小于80。"));
    QCOMPARE(Writes(rate), QString("r=100# d=0"));
    cx.discountType = 0;
    cx.maxDiscount = M("10");
    cx.loaded.rate = M("0");
    // A quantity change never checks the limit.
    Line_Box_Exit quantity = Line_Editor_Box_Left(Line_Box::Quantity, {M("3"), M("5"), M("10"), M("50"), M("10")}, cx);
    QVERIFY(quantity.refusal.isEmpty());
}

// A rate or a discount typed into the line editor that would raise the
// price (below 0 off, above 100 paid, a discount below 0) is refused as a
// rate beyond the whole price is, without a limit: nothing it gives is
// written. A price typed above the list price is a price.
void TestLineEditorRules::discountNeverRaisesThePrice()
{
    Line_Box_Context cx;
    cx.loaded = {M("1"), M("5"), M("5"), M("5"), M("0"), M("0")};
    // 折扣率 -20 on 5.00: not 6.00.
    Line_Box_Exit rate = Line_Editor_Box_Left(Line_Box::Discount_Rate, {M("1"), M("5"), M("5"), M("-20"), M("0")}, cx);
    QCOMPARE(rate.refusal, QString("打折比率不能小于0。"));
    QCOMPARE(rate.accepted, std::optional<bool>(false));
    QVERIFY(rate.refocus);
    QCOMPARE(Writes(rate), QString("r=0# d=0"));
    QCOMPARE(rate.values.price, M("5"));
    // 150 off is beyond the whole price.
    rate = Line_Editor_Box_Left(Line_Box::Discount_Rate, {M("1"), M("5"), M("5"), M("150"), M("0")}, cx);
    QCOMPARE(rate.refusal, QString("打折比率不能超过100。"));
    // A discount of -1.00, and one of -0.01 (a fifth of a percent).
    for (const char* d : {"-1", "-0.01"}) {
        Line_Box_Exit discount = Line_Editor_Box_Left(Line_Box::Discount, {M("1"), M("5"), M("5"), M("0"), M(d)}, cx);
        QCOMPARE(discount.refusal, QString("打折比率不能小于0。"));
        QCOMPARE(discount.accepted, std::optional<bool>(false));
        QCOMPARE(Writes(discount), QString("r=0 d=0"));
    }
    // Percent paid: 120 raises the price.
    cx.discountType = 1;
    cx.loaded.rate = M("100");
    rate = Line_Editor_Box_Left(Line_Box::Discount_Rate, {M("1"), M("5"), M("5"), M("120"), M("0")}, cx);
    QCOMPARE(rate.refusal, QString("打折比率不能超过100。"));
    QCOMPARE(rate.values.price, M("5"));
    // A price typed above the list price is no discount of the cashier's.
    cx.discountType = 0;
    cx.loaded.rate = M("0");
    Line_Box_Exit price = Line_Editor_Box_Left(Line_Box::Price, {M("1"), M("6"), M("5"), M("0"), M("0")}, cx);
    QVERIFY(price.refusal.isEmpty());
    QCOMPARE(price.values.amount, M("6"));
}

void TestLineEditorRules::unknownKeyHasNoTarget()
{
    QVERIFY(!Line_Editor_Target_For("memdataset_other"));
    QVERIFY(Line_Editor_Target_For("MemDataSet_Return"));
    QCOMPARE(Line_Editor_Target_For("MemDataSet_Unhold_Order")->points, Line_Points_Scope::Shop_And_Item);
    QVERIFY(Line_Editor_Target_For("MemDataSet_Orders")->purchaseOrder);
    QVERIFY(!Line_Editor_Target_For("MemDataSet_Orders")->writesStock);
    QVERIFY(Line_Editor_Target_For("memdataset_sales")->setsSaleDiscountFromLines);
}

void TestLineEditorRules::commit()
{
    // Quantity 2 -> 3: the stock figure follows; commission per unit.
    Order_Money_Line row;
    row.quantity = D(2);
    row.stock = M("8");
    row.costPrice = M("6");
    row.taxRates = {M("10"), M("10"), M("10")};
    Line_Commit_Rules rules;
    rules.commissionPerUnit = M("0.5");
    rules.shopRatio = M("10");
    Order_Money_Line c = Compute_Line_Commit({D(3), D(10), D(25), D(0), M("5")}, row, rules);
    QCOMPARE(c.stock, M("7"));
    QCOMPARE(c.gross, M("30"));
    QCOMPARE(c.cost, M("18"));
    QCOMPARE(c.commission, M("1.5"));
    QCOMPARE(c.profit, M("10.5"));
    QCOMPARE(c.taxes[0], M("2.5"));
    QCOMPARE(c.points, M("2.5"));

    // Taxes: compounding or not.
    Line_Commit_Rules taxed;
    taxed.taxMode = 1;
    c = Compute_Line_Commit({D(1), D(100), D(100), D(0), M("0")}, row, taxed);
    QCOMPARE(c.taxes, (std::array<Currency, 3>{M("10"), M("11"), M("12.1")}));
    taxed.taxMode = 0;
    c = Compute_Line_Commit({D(1), D(100), D(100), D(0), M("0")}, row, taxed);
    QCOMPARE(c.taxes, (std::array<Currency, 3>{M("10"), M("10"), M("10")}));

    // Points, each later rule replacing the earlier; held orders stop after
    // the item points.
    struct Case {
        const char* name;
        const char* item;
        const char* member;
        const char* category;
        Line_Points_Scope scope;
        const char* points;
    };
    const Case cases[] = {
        {"shop ratio", "0", "0", "0", Line_Points_Scope::All, "2.5"},
        {"item points", "2", "0", "0", Line_Points_Scope::All, "50"},
        {"member ratio", "2", "0.5", "0", Line_Points_Scope::All, "12.5"},
        {"category ratio", "2", "0.5", "3", Line_Points_Scope::All, "75"},
        {"held order keeps item points", "2", "0.5", "3", Line_Points_Scope::Shop_And_Item, "50"},
        {"held order keeps shop points", "0", "0.5", "3", Line_Points_Scope::Shop_And_Item, "2.5"},
    };
    for (const Case& k : cases) {
        Line_Commit_Rules r;
        r.shopRatio = M("10");
        r.itemPoints = M(k.item);
        r.memberRatio = M(k.member);
        r.categoryRatio = M(k.category);
        r.points = k.scope;
        QVERIFY2(Compute_Line_Commit({D(1), D(25), D(25), D(0), M("0")}, row, r).points == M(k.points), k.name);
    }
    Line_Commit_Rules none;
    QCOMPARE(Compute_Line_Commit({D(1), D(25), D(25), D(0), M("0")}, row, none).points, Currency());
    // A gift card (no item row) earns no commission.
    QCOMPARE(Compute_Line_Commit({D(1), D(50), D(50), D(0), M("0")}, row, none).commission, Currency());

    // A tax-exempt line stays exempt and a line that takes no points earns
    // none: 100 at 10% is 10 of tax, 100 / 10 = 10 points otherwise.
    Order_Money_Line exempt = row;
    exempt.note = QStringLiteral("免税");
    Line_Commit_Rules earning;
    earning.shopRatio = M("10");
    c = Compute_Line_Commit({D(1), D(100), D(100), D(0), M("0")}, exempt, earning);
    QCOMPARE(c.taxes, (std::array<Currency, 3>{}));
    QCOMPARE(c.points, M("10"));
    QCOMPARE(c.note, QStringLiteral("免税"));
    Order_Money_Line noPoints = row;
    noPoints.pointsRules.earnsPoints = Tri_Flag::False;
    c = Compute_Line_Commit({D(1), D(100), D(100), D(0), M("0")}, noPoints, earning);
    QCOMPARE(c.taxes[0], M("10"));
    QCOMPARE(c.points, Currency());
}

void TestLineEditorRules::committedRateIsWhole()
{
    QCOMPARE(Committed_Rate(M("7.5")), M("8"));
    QCOMPARE(Committed_Rate(M("-7.5")), M("-8"));
    QCOMPARE(Committed_Rate(M("12.5")), M("13"));
    QCOMPARE(Committed_Rate(M("12.4")), M("12"));
}

void TestLineEditorRules::pickerListAndNoBarcodeMatch()
{
    QCOMPARE(Salesman_Picker_Codes({"E01", "  ", "admin", "E02 ", "Admin"}),
             (QStringList{"", "E01", "E02 ", "Admin", "admin"}));
    QCOMPARE(Salesman_Picker_Codes({}), (QStringList{"", "admin"}));

    QVERIFY(No_Barcode_Line_Matches(" ABC ", D(5), D(5), "abc", M("5")));
    QVERIFY(!No_Barcode_Line_Matches("abc", D(6), D(6), "abc", M("5")));
    QVERIFY(!No_Barcode_Line_Matches("abc", D(5), D(6), "abc", M("5")));
    QVERIFY(!No_Barcode_Line_Matches("abd", D(5), D(5), "abc", M("5")));
}

QTEST_GUILESS_MAIN(TestLineEditorRules)
#include "test_line_editor_rules.moc"
