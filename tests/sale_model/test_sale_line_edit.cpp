// The line editor's commit and the salesman picker as commands of the open
// sale: what the committed line holds, worked out by hand, and a refused
// commit that leaves the sale as it was.
#include "sale_model/sale_model.h"
#include "support/line_figures.h"

#include <QtTest>

namespace {

Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

// Two of an item at 10.00 (cost 6.00), 8 left in stock, and a gift card of
// 50.00; the shop gives a point for every 10.00.
Sale_Model Two_Lines()
{
    Sale_Model s;
    Order_Money_Line a;
    a.barcode = QStringLiteral("A1");
    a.itemId = QStringLiteral("7");
    a.quantity = D(2);
    a.listPrice = D(10);
    a.price = D(10);
    a.amount = D(20);
    a.gross = M("20");
    a.costPrice = M("6");
    a.purchasePrice = M("6");
    a.lowestPrice = D(6.0);
    a.stock = M("8");
    a.cost = M("12");
    a.profit = M("8");
    a.pointsRules.shopRatio = M("10");
    a.pointsRules.itemPoints = Currency();   // the item gives no points of its own
    a.points = M("2");
    a.salesman = QStringLiteral("E01");
    Order_Money_Line card;
    card.barcode = QStringLiteral("GC1");
    card.itemId = QStringLiteral("-1");
    card.giftCard = true;
    card.quantity = D(1);
    card.listPrice = D(50);
    card.price = D(50);
    card.amount = D(50);
    card.gross = M("50");
    s.lines = {a, card};
    s.currentLine = 0;
    return s;
}

} // namespace

class TestSaleLineEdit : public QObject {
    Q_OBJECT
private slots:
    void quantityCommitMovesStockAndMoney();
    void boxesLeftAsFilledKeepTheLinesValues();
    void memberRatioEarnsThePoints();
    void priceBelowCostIsRefused();
    void giftCardTakesItsQuantity();
    void salesmanOfEveryLine();
};

void TestSaleLineEdit::quantityCommitMovesStockAndMoney()
{
    // 2 -> 3 at 10.00: 30.00; stock 8 + 2 - 3 = 7; cost 18.00, profit
    // (10 - 6) x 3 = 12.00; 30.00 / 10 = 3 points.
    Line_Edit_Commit c;
    c.quantity = D(3);
    c.amount = D(30);
    c.salesman = QStringLiteral("E02");
    const Sale_Command_Result r = Commit_Sale_Line_Edit(Two_Lines(), 0, c);
    QVERIFY(!r.refused());
    QCOMPARE(r.changedLines, QList<int>{0});
    const Order_Money_Line& l = r.sale.lines[0];
    QCOMPARE(l.quantity, D(3.0));
    QCOMPARE(l.price, D(10.0));
    QCOMPARE(l.amount, D(30.0));
    QCOMPARE(l.gross, M("30"));
    QCOMPARE(l.discount, Currency());
    QCOMPARE(l.stock, M("7"));
    QCOMPARE(l.cost, M("18"));
    QCOMPARE(l.profit, M("12"));
    QCOMPARE(l.points, M("3"));
    QCOMPARE(l.salesman, QStringLiteral("E02"));
    // The other line is untouched.
    QCOMPARE(r.sale.lines[1].amount, D(50.0));
}

void TestSaleLineEdit::boxesLeftAsFilledKeepTheLinesValues()
{
    // Nothing typed: the line's own figures, exactly, and the salesman box.
    Sale_Model s = Two_Lines();
    s.lines[0].quantity = D(1.126);
    s.lines[0].price = D(9.996);
    s.lines[0].amount = D(11.255);
    Line_Edit_Commit c;
    c.salesman = QStringLiteral("E03");
    const Sale_Command_Result r = Commit_Sale_Line_Edit(s, 0, c);
    QVERIFY(!r.refused());
    QCOMPARE(r.sale.lines[0].quantity, D(1.126));
    QCOMPARE(r.sale.lines[0].price, D(9.996));
    QCOMPARE(r.sale.lines[0].amount, D(11.255));
    QCOMPARE(r.sale.lines[0].stock, M("8"));
    QCOMPARE(r.sale.lines[0].salesman, QStringLiteral("E03"));
    // The salesman command changes the salesman alone, whatever the boxes say.
    c.salesmanOnly = true;
    c.quantity = D(5);
    const Sale_Command_Result only = Commit_Sale_Line_Edit(s, 0, c);
    QCOMPARE(only.sale.lines[0].quantity, D(1.126));
    QCOMPARE(only.sale.lines[0].stock, M("8"));
    QCOMPARE(only.sale.lines[0].salesman, QStringLiteral("E03"));
}

void TestSaleLineEdit::memberRatioEarnsThePoints()
{
    // Amount 25.00: the shop's ratio 10 gives 2.5 points; the sale's member
    // with 0.5 a yuan gives 12.5.
    Sale_Model s = Two_Lines();
    Line_Edit_Commit c;
    c.quantity = D(2);
    c.price = D(12.5);
    c.amount = D(25);
    c.discount = M("-5");
    QCOMPARE(Commit_Sale_Line_Edit(s, 0, c).sale.lines[0].points, M("2.5"));
    s.member = Sale_Member{QStringLiteral("M1"), M("0.5"), {}};
    QCOMPARE(Commit_Sale_Line_Edit(s, 0, c).sale.lines[0].points, M("12.5"));
}

void TestSaleLineEdit::priceBelowCostIsRefused()
{
    const Sale_Model s = Two_Lines();
    Line_Edit_Commit c;
    c.price = D(5);
    c.amount = D(10);
    c.rate = D(50);
    c.discount = M("10");
    const Sale_Command_Result r = Commit_Sale_Line_Edit(s, 0, c);
    QCOMPARE(r.refusal, QStringLiteral("A1商品售价低于进价，不能销售!"));
    QCOMPARE(r.reason, Sale_Refusal::Line_Check);
    QVERIFY(r.changedLines.isEmpty());
    QCOMPARE(r.sale.lines[0].price, D(10.0));
    QCOMPARE(r.sale.lines[0].amount, D(20.0));
    QCOMPARE(r.sale.lines[0].stock, M("8"));
    QCOMPARE(r.sale.total(), s.total());
}

void TestSaleLineEdit::giftCardTakesItsQuantity()
{
    // The editor lets a gift card's quantity change: two cards, 100.00.
    Line_Edit_Commit c;
    c.quantity = D(2);
    c.amount = D(100);
    const Sale_Command_Result r = Commit_Sale_Line_Edit(Two_Lines(), 1, c);
    QVERIFY(!r.refused());
    QCOMPARE(r.changedLines, QList<int>{1});
    QCOMPARE(r.sale.lines[1].quantity, D(2.0));
    QCOMPARE(r.sale.lines[1].amount, D(100.0));
    QCOMPARE(r.sale.lines[1].price, D(50.0));
}

void TestSaleLineEdit::salesmanOfEveryLine()
{
    const Sale_Model s = Two_Lines();
    const Sale_Command_Result r = Set_Sale_Salesman(s, QStringLiteral("E09"));
    QVERIFY(!r.refused());
    QCOMPARE(r.changedLines, (QList<int>{0, 1}));
    for (int i = 0; i < s.lines.size(); ++i) {
        QCOMPARE(r.sale.lines[i].salesman, QStringLiteral("E09"));
        QCOMPARE(r.sale.lines[i].amount, s.lines[i].amount);
        QCOMPARE(r.sale.lines[i].price, s.lines[i].price);
    }
}

QTEST_APPLESS_MAIN(TestSaleLineEdit)
#include "test_sale_line_edit.moc"
