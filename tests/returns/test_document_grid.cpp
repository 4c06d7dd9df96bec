// The document grids' line rules as plain functions (tables of cases), and
// the line check and totals of a grid bound to its controller.
#include "sales/sales_window_fixture.h"

#include "sale_model/line_recompute.h"
#include "sales/document_grid.h"
#include "support/document_lines.h"
#include "support/line_figures.h"

#include <QLabel>
#include <QScopeGuard>

using namespace Sale_Line;

// Lets QTest carry a whole Grid_Line in a table column: commands_data stores the starting line of
// each row by value, and commands fetches its own copy to run the command on, so rows that start
// from the same line don't disturb each other.
Q_DECLARE_METATYPE(Grid_Line)

namespace {


// The line most command rows start from: 2 x 20 = 40 gross, 2 x 18 = 36 paid, 4 discount. The
// price 18 deliberately doesn't follow from rate 80, which gives 4 or 16 depending on the discount
// type, so a result shows whether a command kept the price or worked it out again. Cost,
// commission, profit and points are not set here.
Grid_Line Worked_Line()
{
    Grid_Line l;
    l.itemId = QStringLiteral("7");
    l.quantity = D(2);
    l.listPrice = D(20);
    l.price = D(18);
    l.costPrice = D(12);
    l.rate = D(80);
    l.stock = D(8);
    l.gross = D(40);
    l.discount = D(4);
    l.actual = D(36);
    l.discountable = Tri_Flag::True;
    l.earnsPoints = Tri_Flag::True;
    return l;
}

// Rule inputs with defaults that keep the figures easy to follow: ratio 1 makes the points equal
// the amount paid, and 2 units earn 2 x 0.5 = 1 commission. Discount type 0 takes the rate off the
// list price (20 at rate 80 gives 4), type 1 charges the rate of it (16). Tax mode 0 taxes the
// amount alone, mode 1 compounds.
Line_Rule_Inputs Inputs(double shopRatio = 1, double commission = 0.5, int discountType = 0, int taxMode = 0)
{
    Line_Rule_Inputs in;
    in.shopRatio = Currency::fromDouble(shopRatio);
    // A zero that is set, which differs from no value at all: points() resets this field to stand
    // for an item that was not found.
    in.itemPoints = Currency();
    in.commissionPerUnit = Currency::fromDouble(commission);
    in.discountType = discountType;
    in.taxMode = taxMode;
    return in;
}

// The traits make one command behave differently per grid. In the tables below, plus and minus on
// the return grid count units coming back, a gift there keeps its commission, and of the three
// grids just the exchange grid refuses negative stock.
const Document_Grid_Traits& Take_Back() { return Document_Grid_Traits_Of(Document_Grid_Kind::Take_Back); }
const Document_Grid_Traits& Return() { return Document_Grid_Traits_Of(Document_Grid_Kind::Return); }
const Document_Grid_Traits& Exchange() { return Document_Grid_Traits_Of(Document_Grid_Kind::Exchange); }

} // namespace

// Most tests call the line rules directly on a Grid_Line, many of them from tables in which a
// _data slot supplies the rows for the slot of the same name. The last two tests post through a
// dataset bound to a Document_Grid_Controller, and they reset the shared fixture first because
// they change settings.
class TestDocumentGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void commands_data();
    void commands();
    void giftIsTheSalesGridsGift();
    void soldLineKeepsItsExemption();
    void taxes_data();
    void taxes();
    void points_data();
    void points();
    void lineCheck_data();
    void lineCheck();
    void totalsText();
    void refusedPostKeepsTheLine();
    void commandKeepsUnsetColumnsUnset();

private:
    // Shared by all tests of the class, so settings changed and dialogs recorded in one test can
    // reach the next unless they are reset or restored.
    Sales_Window_Fixture f;
};

// A failure here makes QTest skip the test functions, so none of them runs without a started
// fixture.
void TestDocumentGrid::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestDocumentGrid::cleanupTestCase() { f.finish(); }

// Each row gives a line, a command and the ten figures expected afterwards. Figures the command
// doesn't touch must be listed as they stood on the line, which is why some rows expect a 0 or an
// amount that doesn't fit the new quantity.
void TestDocumentGrid::commands_data()
{
    QTest::addColumn<Grid_Line>("line");
    QTest::addColumn<std::function<void(Grid_Line&)>>("command");
    // quantity, stock, price, gross, actual, discount, cost, commission, profit, points, note
    QTest::addColumn<QList<double>>("expected");
    QTest::addColumn<QString>("note");

    // The 2 units go back on the shelf, so stock rises from 8 to 10 while quantity and money
    // change sign. Profit is paid less cost less commission: -36 + 24 + 1 = -11.
    QTest::newRow("mark returned") << Worked_Line() << std::function<void(Grid_Line&)>([](Grid_Line& l) {
        Line_Mark_Returned(l, Inputs());
    }) << QList<double>{-2, 10, 18, -40, -36, -4, -24, -1, -11, -36} << "";
    // One more unit leaves stock, 8 to 7, and the profit is 54 - 36 - 1.5 = 16.5.
    QTest::newRow("quantity plus one") << Worked_Line() << std::function<void(Grid_Line&)>([](Grid_Line& l) {
        Line_Quantity_Step(l, Exchange(), 1, Inputs());
    }) << QList<double>{3, 7, 18, 60, 54, 6, 36, 1.5, 16.5, 54} << "";
    // A line already returned, with its 2 units counted in stock. Discount and paid amount keep
    // the positive 4 and 36 of the worked line, so a row expecting -4 or -36 multiples proves that
    // the command computed them afresh.
    Grid_Line returned = Worked_Line();
    returned.quantity = D(-2);
    returned.stock = D(12);
    returned.gross = D(-40);
    // Plus moves the quantity away from zero, -2 to -3, so stock grows from 12 to 13; adding 1 to
    // the signed number would give -1 instead.
    QTest::newRow("return grid: plus counts one more back") << returned << std::function<void(Grid_Line&)>([](Grid_Line& l) {
        Line_Quantity_Step(l, Return(), 1, Inputs());
    }) << QList<double>{-3, 13, 18, -60, -54, -6, -36, -1.5, -16.5, -54} << "";
    QTest::newRow("return grid: minus counts one less") << returned << std::function<void(Grid_Line&)>([](Grid_Line& l) {
        Line_Quantity_Step(l, Return(), -1, Inputs());
    }) << QList<double>{-1, 11, 18, -20, -18, -2, -12, -0.5, -5.5, -18} << "";
    // Type 1 charges 80% of 20 = 16, so -32 is paid. The commission stays at the 0 the line came
    // with, although 0.5 x -2 would be -1, and the profit is therefore -32 + 24 = -8.
    QTest::newRow("returned, take part in discounts, type 1") << returned << std::function<void(Grid_Line&)>([](Grid_Line& l) {
        Line_Set_Discount(l, true, Return(), Inputs(1, 0.5, 1));
    }) << QList<double>{-2, 12, 16, -40, -32, -8, -24, 0, -8, -32} << "";
    // Gross and paid still hold 40 and 36 from the worked line, so the expected gross 3 x 10 = 30
    // has to come from the command. The commission 1.5 is set beforehand to tell a grid that
    // clears it from one that keeps it.
    Grid_Line gift = Worked_Line();
    gift.quantity = D(3);
    gift.price = D(10);
    gift.listPrice = D(10);
    gift.costPrice = D(4);
    gift.commission = D(1.5);
    QTest::newRow("set gift, take-back grid") << gift << std::function<void(Grid_Line&)>([](Grid_Line& l) {
        Line_Set_Gift(l, Take_Back(), Inputs());
    }) << QList<double>{3, 8, 0, 30, 0, 30, 12, 0, -12, 0} << "赠品";
    // The kept commission adds to the loss: 0 - 12 - 1.5 = -13.5, against -12 on the take-back
    // grid.
    QTest::newRow("set gift, return grid keeps the commission") << gift << std::function<void(Grid_Line&)>([](Grid_Line& l) {
        Line_Set_Gift(l, Return(), Inputs());
    }) << QList<double>{3, 8, 0, 30, 0, 30, 12, 1.5, -13.5, 0} << "赠品";
    // A returned gift has price 0, so cancelling it must rebuild the price from list price and
    // rate: 20 x 80% = 16 under type 1.
    Grid_Line returnedGift = returned;
    returnedGift.price = D(0);
    returnedGift.note = QStringLiteral("赠品");
    // The final true keeps the sign of the quantity: it stays -2 and stock stays 12. Without it,
    // as in the next row, the line turns to 2 and stock drops to 10.
    QTest::newRow("cancel gift keeps a returned line returned") << returnedGift
        << std::function<void(Grid_Line&)>([](Grid_Line& l) { Line_Mark_Sold(l, Inputs(1, 0.5, 1), true); })
        << QList<double>{-2, 12, 16, -40, -32, -8, -24, -1, -7, -32} << "";
    QTest::newRow("mark sold turns a returned line") << returnedGift
        << std::function<void(Grid_Line&)>([](Grid_Line& l) { Line_Mark_Sold(l, Inputs(1, 0.5, 1)); })
        << QList<double>{2, 10, 16, 40, 32, 8, 24, 1, 7, 32} << "";
    // 10% off 12.5 is 11.25, a price that one decimal can't hold; rounding it would also move the
    // paid amount away from 22.5. The line is already sold, so its stock of 8 stays.
    Grid_Line odd = Worked_Line();
    odd.listPrice = D(12.5);
    odd.rate = D(10);
    QTest::newRow("mark sold: no rounding to one decimal") << odd << std::function<void(Grid_Line&)>([](Grid_Line& l) {
        Line_Mark_Sold(l, Inputs());
    }) << QList<double>{2, 8, 11.25, 25, 22.5, 2.5, 24, 1, -2.5, 22.5} << "";
    // Two commands in a row, because the second recomputes the amounts: without the flag kept on
    // the line, the step to 3 units would bring back 54 points.
    QTest::newRow("no points: 0 and kept at 0") << Worked_Line() << std::function<void(Grid_Line&)>([](Grid_Line& l) {
        Line_Set_Points(l, false, Inputs());
        Line_Quantity_Step(l, Exchange(), 1, Inputs());
    }) << QList<double>{3, 7, 18, 60, 54, 6, 36, 1.5, 16.5, 0} << "";
    // Switching on and off again must leave no trace of the 1.5 per unit. Profit is (18 - 12) x -2
    // = -12, while the paid amount, discount, cost and points stay as the line had them.
    QTest::newRow("commission off, return grid") << returned << std::function<void(Grid_Line&)>([](Grid_Line& l) {
        Line_Set_Commission(l, true, Return(), Inputs(1, 1.5));
        Line_Set_Commission(l, false, Return(), Inputs(1, 1.5));
    }) << QList<double>{-2, 12, 18, -40, 36, 4, 0, 0, -12, 0} << "";
}

void TestDocumentGrid::commands()
{
    QFETCH(Grid_Line, line);
    QFETCH(std::function<void(Grid_Line&)>, command);
    QFETCH(QList<double>, expected);
    QFETCH(QString, note);
    command(line);
    QList<double> got;
    // The order must match that of the expected lists in commands_data, since the figures are
    // compared by position.
    for (Currency v : {line.quantity, line.stock, line.price, line.gross, line.actual, line.discount, line.cost,
                       line.commission, line.profit, line.points})
        got << v.toDouble();
    for (int i = 0; i < expected.size(); ++i) {
        // Fields the command leaves alone keep the values of the line as given.
        QVERIFY2(qAbs(got[i] - expected[i]) < 1e-9,
                 qPrintable(QStringLiteral("value %1: %2 instead of %3").arg(i).arg(got[i]).arg(expected[i])));
    }
    QCOMPARE(line.note, note);
}

void TestDocumentGrid::giftIsTheSalesGridsGift()
{
    // A weighed line: 0.457 x 9.99 = 4.56543, which a gift holds as the
    // money fields do, in four decimals: 4.5654, on every grid. Cost
    // 6 x 0.457 = 2.742, so the profit is -2.742.
    Grid_Line g = Worked_Line();
    g.quantity = D(0.457);
    g.listPrice = g.price = D(9.99);
    g.gross = g.actual = D(0.457 * 9.99);
    g.discount = D(0);
    g.costPrice = D(6);
    g.rate = D(0);
    Line_Set_Gift(g, Take_Back(), Inputs());
    QCOMPARE(g.price, D(0.0));
    QCOMPARE(g.gross, D(4.5654));
    QCOMPARE(g.discount, D(4.5654));
    QCOMPARE(g.actual, D(0.0));
    QCOMPARE(g.cost, D(2.742));
    QCOMPARE(g.commission, D(0.0));
    QCOMPARE(g.profit, D(-2.742));
    QCOMPARE(g.points, D(0.0));
    QCOMPARE(g.note, QStringLiteral("赠品"));

    // The sales grid's gift of the same line: the same figures.
    Order_Money_Line s;
    s.quantity = D(0.457);
    s.listPrice = s.price = D(9.99);
    s.amount = D(0.457 * 9.99);
    s.gross = s.amount;
    s.costPrice = Currency::fromInt(6);
    // A commission other than zero, so that the 0 expected of the gift shows it was dropped: 0.5 x
    // 0.457 would be 0.2285.
    s.commissionPerUnit = Currency::fromDouble(0.5);
    s.pointsRules.shopRatio = Currency::fromInt(1);
    s.pointsRules.itemPoints = Currency();
    Make_Gift_Line(s, Line_Rule_Values());
    QCOMPARE(s.gross, g.gross);
    QCOMPARE(s.discount, g.discount);
    QCOMPARE(s.amount, g.actual);
    QCOMPARE(s.cost, g.cost);
    QCOMPARE(s.commission, g.commission);
    QCOMPARE(s.profit, g.profit);
    QCOMPARE(s.points, g.points);
}

void TestDocumentGrid::soldLineKeepsItsExemption()
{
    // A returned tax-exempt line sold again stays exempt, as on the sales
    // grid: price 20 - 20 x 80 / 100 = 4, amount 8, its tax 0 while the
    // mark stands and 10% of 8 = 0.8 once it is taken off.
    Grid_Line l = Worked_Line();
    l.quantity = D(-2);
    l.stock = D(12);
    l.gross = D(-40);
    l.note = QStringLiteral("免税");
    l.taxRates = {D(10), D(0), D(0)};
    Line_Mark_Sold(l, Inputs());
    QCOMPARE(l.quantity, D(2.0));
    QCOMPARE(l.stock, D(10.0));
    QCOMPARE(l.price, D(4.0));
    QCOMPARE(l.actual, D(8.0));
    QCOMPARE(l.note, QStringLiteral("免税"));
    QCOMPARE(l.taxValues[0], D(0.0));
    // Taking the mark off clears the note and computes the tax again in the same call.
    Line_Set_Tax_Free(l, false, Inputs());
    QCOMPARE(l.note, QString());
    QCOMPARE(l.taxValues[0], D(0.8));
}

void TestDocumentGrid::taxes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("each on the amount") << 0 << "" << QList<double>{10, 5, 2};
    // Each tax is taken on the amount plus the taxes before it: 10% of 100 = 10, 5% of 110 = 5.5,
    // 2% of 115.5 = 2.31.
    QTest::newRow("compound") << 1 << "" << QList<double>{10, 5.5, 2.31};
    QTest::newRow("tax-free keeps 0") << 1 << "免税" << QList<double>{0, 0, 0};
}

void TestDocumentGrid::taxes()
{
    QFETCH(int, mode);
    QFETCH(QString, note);
    QFETCH(QList<double>, expected);
    Grid_Line l;
    l.actual = D(100);
    l.taxRates = {D(10), D(5), D(2)};
    l.note = note;
    Apply_Line_Taxes(l, mode);
    for (int k = 0; k < 3; ++k) QCOMPARE(l.taxValues[k], D(expected[k]));
    // A tax-free line stays so when a command recomputes it.
    if (!note.isEmpty()) {
        // The command works the amount out from price and quantity, so both are needed: 1 x 100 at
        // 10% would give a tax of 10 if the exemption were lost.
        l.listPrice = l.price = D(100);
        l.quantity = D(1);
        Line_Set_Discount(l, false, Exchange(), Inputs());
        QCOMPARE(l.taxValues[0], D(0.0));
    }
}

// The till ratio divides the amount (54 / 2 = 27), and a ratio of 0 gives no points. Member and
// category ratios multiply it instead, and the category ratio wins over the member ratio: 54 x 2 =
// 108, then 54 x 3 = 162 with both set. Returned amounts give negative points.
void TestDocumentGrid::points_data()
{
    QTest::addColumn<double>("actual");
    QTest::addColumn<double>("shopRatio");
    QTest::addColumn<double>("item");
    QTest::addColumn<double>("member");
    QTest::addColumn<double>("category");
    QTest::addColumn<double>("points");
    QTest::newRow("till ratio 1") << 54.0 << 1.0 << 0.0 << 0.0 << 0.0 << 54.0;
    QTest::newRow("till ratio 2") << 54.0 << 2.0 << 0.0 << 0.0 << 0.0 << 27.0;
    QTest::newRow("till ratio 0") << 54.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("item factor") << 54.0 << 2.0 << 0.5 << 0.0 << 0.0 << 27.0;
    QTest::newRow("member ratio") << 54.0 << 2.0 << 0.5 << 2.0 << 0.0 << 108.0;
    QTest::newRow("category ratio") << 54.0 << 2.0 << 0.5 << 2.0 << 3.0 << 162.0;
    QTest::newRow("returned") << -100.0 << 10.0 << 0.0 << 0.0 << 0.0 << -10.0;
    QTest::newRow("returned, member") << -100.0 << 10.0 << 0.0 << 2.0 << 0.0 << -200.0;
}

void TestDocumentGrid::points()
{
    QFETCH(double, actual);
    QFETCH(double, shopRatio);
    QFETCH(double, item);
    QFETCH(double, member);
    QFETCH(double, category);
    QFETCH(double, points);
    Grid_Line l;
    l.actual = D(actual);
    Line_Rule_Inputs in = Inputs(shopRatio);
    in.itemPoints = Currency::fromDouble(item);
    in.memberRatio = Currency::fromDouble(member);
    in.categoryRatio = Currency::fromDouble(category);
    Apply_Line_Points(l, in);
    QCOMPARE(l.points, D(points));
    // No item found: the till ratio stands.
    in.itemPoints.reset();
    Apply_Line_Points(l, in);
    // Just the rows without another ratio are compared again: for them an item with factor 0 and
    // no item at all must give the same till figure.
    if (item == 0 && member == 0 && category == 0) QCOMPARE(l.points, D(points));
}

// The grid column holds the number of a Document_Grid_Kind, which lineCheck casts back: 0 is
// take-back, 1 return, 2 exchange. Changing the order of that enum would make the rows test other
// grids.
void TestDocumentGrid::lineCheck_data()
{
    QTest::addColumn<int>("grid");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("list");
    QTest::addColumn<double>("purchase");
    QTest::addColumn<double>("stock");
    QTest::addColumn<int>("discountable");   // -1 unset, 0, 1
    QTest::addColumn<int>("priceType");
    QTest::addColumn<QString>("refusal");
    const QString below = QStringLiteral("商品售价低于进价，不能销售!");
    const QString notDiscountable = QStringLiteral("此商品未参与打折，不能打折!");
    const QString negative = QStringLiteral("当前商品库存为负数，不能销售!");
    QTest::newRow("fine") << 1 << 9.0 << 10.0 << 5.0 << 3.0 << 1 << 0 << "";
    QTest::newRow("below cost") << 1 << 4.0 << 10.0 << 5.0 << 3.0 << 1 << 0 << below;
    // The limit itself passes: a price is refused when it is below the purchase price, not when it
    // equals it.
    QTest::newRow("equal to cost") << 1 << 5.0 << 10.0 << 5.0 << 3.0 << 1 << 0 << "";
    QTest::newRow("not discountable") << 1 << 9.0 << 10.0 << 5.0 << 3.0 << 0 << 0 << notDiscountable;
    QTest::newRow("not discountable, member price") << 1 << 9.0 << 10.0 << 5.0 << 3.0 << 0 << 1 << "";
    // Price and list price are compared without their sign, so -10 against 10 is no discount. The
    // purchase price of -20 keeps the check against cost out of this row.
    QTest::newRow("not discountable, same magnitude") << 1 << -10.0 << 10.0 << -20.0 << 3.0 << 0 << 0 << "";
    QTest::newRow("unset flag") << 1 << 9.0 << 10.0 << 5.0 << 3.0 << -1 << 0 << "";
    QTest::newRow("negative stock, exchange") << 2 << 9.0 << 10.0 << 5.0 << -1.0 << 1 << 0 << negative;
    QTest::newRow("negative stock, return") << 1 << 9.0 << 10.0 << 5.0 << -1.0 << 1 << 0 << "";
    QTest::newRow("negative stock, take-back") << 0 << 9.0 << 10.0 << 5.0 << -1.0 << 1 << 0 << "";
    // This line breaks three rules at once: negative stock, price 4 below cost 5, and a discount
    // on an item that takes none. The stock refusal comes first and is the one returned.
    QTest::newRow("first refusal only") << 2 << 4.0 << 10.0 << 5.0 << -1.0 << 0 << 0 << negative;
}

void TestDocumentGrid::lineCheck()
{
    QFETCH(int, grid);
    QFETCH(double, price);
    QFETCH(double, list);
    QFETCH(double, purchase);
    QFETCH(double, stock);
    QFETCH(int, discountable);
    QFETCH(int, priceType);
    QFETCH(QString, refusal);
    Grid_Line l;
    // One unit: a line that sells nothing takes any price (the line check
    // of every grid).
    l.quantity = D(1);
    l.price = D(price);
    l.listPrice = D(list);
    l.purchasePrice = D(purchase);
    l.stock = D(stock);
    l.discountable = discountable < 0 ? Tri_Flag::Unset : discountable ? Tri_Flag::True : Tri_Flag::False;
    Line_Check_Settings s;
    s.priceType = priceType;
    QCOMPARE(Document_Line_Refusal(l, Document_Grid_Traits_Of(Document_Grid_Kind(grid)), s), refusal);
    // With both permissions given, the cost and stock refusals must vanish. Lines with the
    // discount flag at 0 are left out, since neither permission concerns discounts; that includes
    // the row whose first refusal is about stock.
    s.allowBelowCost = s.allowNegativeStock = true;
    if (refusal != QStringLiteral("此商品未参与打折，不能打折!") && discountable != 0)
        QCOMPARE(Document_Line_Refusal(l, Document_Grid_Traits_Of(Document_Grid_Kind(grid)), s), QString());
}

// The number format applies to the count and the amount alike, a minus sign is kept, and the space
// at the end belongs to the text.
void TestDocumentGrid::totalsText()
{
    QCOMPARE(Document_Totals_Text(Currency::fromDouble(3), Currency::fromDouble(25.5), "0.00"),
             QStringLiteral("共 3.00 件  合计 25.50 元 "));
    QCOMPARE(Document_Totals_Text(Currency::fromDouble(-2), Currency::fromDouble(-30), "0"),
             QStringLiteral("共 -2 件  合计 -30 元 "));
}

void TestDocumentGrid::refusedPostKeepsTheLine()
{
    f.reset();
    // Purchase price is 5 throughout, so with this setting off a price of 8 is accepted while 4
    // and 1 are refused.
    Change_Settings().Allow_Below_Cost = false;
    // Declared first so that it is destroyed last: the controller goes before the dataset and the
    // label it was given.
    QWidget owner;
    TMemDataset lines;
    Define_Document_Lines(lines, Document_Grid_Kind::Take_Back);
    auto* label = new QLabel(&owner);
    Document_Grid_Controller grid(Document_Grid_Kind::Take_Back, &lines, nullptr, label, &owner);
    // The controller writes the totals as soon as it is bound, before there is a line.
    QCOMPARE(label->text(), QStringLiteral("共 0.00 件  合计 0.00 元 "));
    auto add = [&](double price) {
        lines.Append();
        // The figures start at zero rather than without a value. The quantity must then become 1,
        // because a line that sells nothing passes at any price and no refusal would come.
        for (const char* n : {SHU_LIANG, YUAN_JIA, SHOU_JIA, JIN_JIA, ZONG_JIN_E, SHI_SHOU_JIN_E, ZHE_KOU_JIN_E})
            lines.FieldByName(n)->SetAsFloat(0);
        lines.FieldByName(SHU_LIANG)->SetAsFloat(1);
        lines.FieldByName(YUAN_JIA)->SetAsFloat(10);
        lines.FieldByName(ZONG_JIN_E)->SetAsFloat(10);
        lines.FieldByName(SHOU_JIA)->SetAsFloat(price);
        lines.FieldByName(SHI_SHOU_JIN_E)->SetAsFloat(price);
        lines.FieldByName(ZHE_KOU_JIN_E)->SetAsFloat(10 - price);
        lines.FieldByName(JIN_JIA)->SetAsFloat(5);
        return lines.Post();
    };
    QVERIFY(add(8));
    QCOMPARE(label->text(), QStringLiteral("共 1.00 件  合计 8.00 元 "));
    QVERIFY(!add(4));
    // The refused new line is dropped entirely, and the accepted one remains as the current line
    // for the edit below.
    QCOMPARE(lines.RecordCount(), 1);
    QCOMPARE(f.dialogs->messages(), QStringList{QStringLiteral("商品售价低于进价，不能销售!")});
    // An edit refused: the line gets its former price back.
    lines.Edit();
    lines.FieldByName(SHOU_JIA)->SetAsFloat(1);
    QVERIFY(!lines.Post());
    QCOMPARE(lines.State(), dsBrowse);
    QCOMPARE(lines.FieldByName(SHOU_JIA)->AsFloat(), 8.0);
    // The details of the visible fields.
    for (int i = 0; i < lines.FieldCount(); ++i) lines.Fields(i)->SetVisible(false);
    lines.FieldByName(PIN_MING)->SetVisible(true);
    lines.FieldByName(SHOU_JIA)->SetVisible(true);
    lines.FieldByName(SHOU_JIA)->SetDisplayLabel(QStringLiteral("售价"));
    // Removes the refusals recorded above, so that messages() holds the details text alone.
    f.dialogs->clear();
    grid.Run(Grid_Command::Item_Information);
    QCOMPARE(f.dialogs->entries().last().caption, QStringLiteral("商品详情"));
    QCOMPARE(f.dialogs->messages(), QStringList{QStringLiteral("PIN_MING : \r\n售价 : 8.00")});
    Change_Settings().Allow_Below_Cost = true;
}

void TestDocumentGrid::commandKeepsUnsetColumnsUnset()
{
    // A row as a held file leaves it: some numbers hold no value. Returned,
    // 1 x 10.00 becomes -1 x 10.00; what the command makes of a number is
    // written, a number that held none and stays 0 holds none still, and
    // the columns no money rule reads are as they were.
    f.reset();
    const Currency ratio = Settings().Points_Ratio;
    // With a ratio of 0 the returned line earns 0 points, so the points column must stay without a
    // value; a ratio of 1 would write -10 into it.
    Change_Settings().Points_Ratio = Currency();
    // The guard puts the ratio back even when a failed check returns from the test early.
    auto restore = qScopeGuard([ratio] { Change_Settings().Points_Ratio = ratio; });
    QWidget owner;
    TMemDataset lines;
    Define_Document_Lines(lines, Document_Grid_Kind::Take_Back);
    // There is no totals label here: posting and running a command must work without one.
    Document_Grid_Controller grid(Document_Grid_Kind::Take_Back, &lines, nullptr, nullptr, &owner);
    const QDateTime time(QDate(2024, 1, 30), QTime(0, 0));
    lines.Append();
    lines.FieldByName(ID1)->SetAsString(QStringLiteral("987654"));
    lines.FieldByName(PIN_MING)->SetAsString(QStringLiteral("可乐"));
    lines.FieldByName(SHI_JIAN)->SetAsDateTime(time);
    lines.FieldByName(SHU_LIANG)->SetAsFloat(1);
    for (const char* n : {YUAN_JIA, SHOU_JIA, ZONG_JIN_E, SHI_SHOU_JIN_E}) lines.FieldByName(n)->SetAsFloat(10);
    // This is the purchase price, used by the check against cost. The profit below doesn't read
    // it: the cost price column has no value and counts as 0, hence -10 and not -5.
    lines.FieldByName(JIN_JIA)->SetAsFloat(5);
    QVERIFY(lines.Post());

    grid.Run(Grid_Command::Return_Item);
    QCOMPARE(lines.State(), dsBrowse);
    QCOMPARE(lines.FieldByName(SHU_LIANG)->AsFloat(), -1.0);
    QCOMPARE(lines.FieldByName(KU_CUN_SHU_LIANG)->AsFloat(), 1.0);   // the unit back in stock
    QCOMPARE(lines.FieldByName(ZONG_JIN_E)->AsFloat(), -10.0);
    QCOMPARE(lines.FieldByName(SHI_SHOU_JIN_E)->AsFloat(), -10.0);
    QCOMPARE(lines.FieldByName(LI_RUN_JIN_E)->AsFloat(), -10.0);      // (10 - 0) x -1 - 0
    // The first four come out as 0, for example the discount -10 - (-10), and so must not be
    // written; the others are rates, flags and a tax that had no value to begin with.
    for (const char* n : {ZHE_KOU_JIN_E, CHENG_BEN_JIN_E, TI_CHENG_JIN_E, JI_FEN, Tax_Value1, Tax_Rate1, ZHE_KOU_LV,
                          JIA_GE_LEI_XING, CAN_YU_JI_FEN, CAN_YU_DA_ZHE})
        QVERIFY2(lines.FieldByName(n)->IsNull(), n);
    QCOMPARE(lines.FieldByName(ID1)->AsString(), QStringLiteral("987654"));
    QCOMPARE(lines.FieldByName(PIN_MING)->AsString(), QStringLiteral("可乐"));
    QCOMPARE(lines.FieldByName(SHI_JIAN)->AsDateTime(), time);
    QCOMPARE(lines.FieldByName(JIN_JIA)->AsFloat(), 5.0);
}

// The tests create widgets, so they need the QApplication that this macro sets up in a build with
// Qt Widgets.
QTEST_MAIN(TestDocumentGrid)
#include "test_document_grid.moc"
