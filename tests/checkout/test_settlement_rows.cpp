// The rows one settlement writes, column by column, and that it writes them
// all or none: payment, change-credit, shipping, sale lines, stock, member
// totals and level, gift card, debt, top-up.
#include "checkout_fixture.h"
#include "core/document_numbers.h"

#include "checkout/checkout_rows.h"
#include "checkout/settle.h"
#include "core/schema_upgrade.h"
#include "support/fixtures.h"

#include <QtTest>

namespace {
// A fixed time, so that the date and time columns can be compared exactly and do not depend on
// when the tests run.
const QDateTime Sale_Time(QDate(2024, 5, 6), QTime(10, 15, 30));

// A top-up of card VIP001 paid in cash at till 01 by admin.
Settle_Request Cash_Top_Up(int member, Currency paid, Currency balance, Currency times = Currency())
{
    Settle_Request r;
    r.businessType = 1;
    // What is paid and what the account is credited are separate values: a caller can pass 200
    // paid and 220 credited. Due and cash are both the amount paid, so no change arises.
    r.payment.amounts.due = paid;
    r.payment.amounts.cash = paid;
    r.paymentMemberCard = "VIP001";
    r.tillId = "01";
    r.employee = "admin";
    r.shopName = "测试小店";
    r.saleTime = Sale_Time;
    // The member's card and the typed card agree here, as a top-up with another typed card is
    // refused.
    r.topUp = Settle_Top_Up{member, "VIP001", "VIP001", balance, times};
    return r;
}
} // namespace

// The tests share one database connection and one upgraded schema. Rows are deleted before each
// test, so counts and selects without a condition see only that test's rows. Generators are not
// set back, so receipt numbers are compared with the generator's value read before, or with each
// other, and not with fixed numbers.
class TestSettlementRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void saleOfTwoLinesWithShipping();
    void shippingDateFallsBackToTheSaleDate();
    void returnedLineAndMissingStock();
    void changePaidIntoTheMemberAccount();
    void memberTotals();
    void refundToTheCard();
    void memberLevel_data();
    void memberLevel();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void databaseErrorWritesNothing();
    void storedValueTopUp();
    void countCardTopUp();
    void creditSaleDebtRow();
    void giftCardTender();
    void countCardDeduction_data();
    void countCardDeduction();
    void settleSentAgainAfterAnUnknownOutcome_data();
    void settleSentAgainAfterAnUnknownOutcome();
    void earlierSettleStillUnderWayIsRefused();
    void takenReceiptNumberTakesANewOne();

private:
    Connection& db() { return Shared_Connection(); }
    // A table name cannot be bound as a statement parameter, so it is put into the text; callers
    // pass literals.
    int rows(const char* table) { return Int_Value(db(), QStringLiteral("select count(*) from %1").arg(table)); }
    // Holds the program folder for the whole run. It is made in initTestCase and released in
    // cleanupTestCase, after the connection is closed.
    std::unique_ptr<ProgramFolderFixture> m_folder;
};

void TestSettlementRows::initTestCase()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    // A failed check ends initTestCase at once, and Qt Test then skips the tests, so none of them
    // runs against a database that did not open.
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY2(m_folder->openShared(), qPrintable(m_folder->error()));
    Upgrade_Schema(db());
}

void TestSettlementRows::init()
{
    // This runs before each data row too, so a row that fails leaves nothing behind for the next
    // one. Deleting rows leaves the generators where they are.
    for (const char* t : {"ZHI_FU_BIAO", "XIAO_SHOU_BIAO", "SONG_HUO_BIAO", "SHANG_PIN_BIAO", "HUI_YUAN_BIAO",
                          "HUI_YUAN_GUI_ZE_BIAO", "LI_PIN_KA_BIAO", "QIAN_ZHANG_BIAO"})
        Sql_Exec(db(), QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
}

void TestSettlementRows::cleanupTestCase()
{
    // Closed before the fixture is released, so that the connection is not still open when its
    // folder goes.
    Shared_Connection().close();
    m_folder.reset();
}

void TestSettlementRows::saleOfTwoLinesWithShipping()
{
    const int a = Add_Item(db(), "6901", "可乐", "50");
    const int b = Add_Item(db(), "6902", "薯片", "20");
    Sale_Table t;
    // The figures are quantity 2, list price 50, price 45, cost 30, commission 5 and points 3.
    // They are chosen to differ, so that a value written to the wrong column shows up in the
    // checks below.
    t.add({a, "6901", "可乐", 2, 50, 45, "30", "5", "3", "少冰", "一号库", "张三"});
    t.add({b, "6902", "薯片", 1, 12, 12, "6", "0", "1", QString(), "一号库", "张三"});
    // 2 x 45 + 1 x 12 + 10 shipping = 112 due. With 120 received, the change is 8.
    Settle_Request r = Cash_Sale(t, M("112"), M("120"), Sale_Time);
    r.payment.amounts.creditCard = M("0");
    r.paymentMemberCard = "";
    r.salesman = QStringLiteral("张三");
    r.sale->warehouse = QStringLiteral("一号库");
    r.sale->shippingFee = M("10");
    r.sale->total = M("112");
    Shipping_Details ship{"李四", "人民路1号", "中国", "江苏", "南京", "210000", "13800000000", "l@x.cn", "12345",
                          "顺丰", "SF001", "2024-05-08", "10.00"};
    r.sale->shipping = ship;
    // Read before the settlement, since the generator carries on from earlier tests: the sale must
    // take exactly the next number.
    const int before = Current_Generator_Id(db(), "LIU_SHUI_HAO");

    const Settle_Result res = Write_Settlement(db(), r);

    QCOMPARE(res.receiptNumber, before + 1);
    // The number was free, so the settlement was written at the first attempt. A number already
    // taken is what takenReceiptNumberTakesANewOne covers.
    QCOMPARE(res.attempts, 1);
    // The payment row.
    QSqlQuery p = Sql_Exec(db(), "select YE_WU_LEI_XING, LIU_SHUI_HAO, XIAN_JIN_JIN_E, YING_SHOU_JIN_E, SHI_SHOU_JIN_E, "
                                 "ZHAO_LING_JIN_E, SHOU_YIN_YUAN, XIAO_SHOU_YUAN, SHOU_YIN_TAI, GONG_SI_MING_CHENG, RI_QI, "
                                 "SHI_JIAN, CANG_KU, BEI_ZHU1 from ZHI_FU_BIAO");
    QVERIFY(p.next());
    QCOMPARE(p.value(0).toInt(), 0);
    QCOMPARE(p.value(1).toInt(), res.receiptNumber);
    QCOMPARE(Currency::fromVariant(p.value(2)), M("120"));
    QCOMPARE(Currency::fromVariant(p.value(3)), M("112"));
    QCOMPARE(Currency::fromVariant(p.value(4)), M("120"));
    QCOMPARE(Currency::fromVariant(p.value(5)), M("8"));
    QCOMPARE(p.value(6).toString(), QString("admin"));
    QCOMPARE(p.value(7).toString(), QString("张三"));
    QCOMPARE(p.value(8).toString(), QString("01"));
    QCOMPARE(p.value(9).toString(), QString("测试小店"));
    QCOMPARE(p.value(10).toDate(), QDate(2024, 5, 6));
    QCOMPARE(p.value(11).toDateTime(), Sale_Time);
    QCOMPARE(p.value(12).toString(), QString("一号库"));
    QCOMPARE(p.value(13).toString(), QString());
    // Exactly one payment row: a second one would mean that the 8 change was booked as a deposit
    // as well, which happens only when change goes to a member's account.
    QVERIFY(!p.next());
    // The shipping row.
    QSqlQuery s = Sql_Exec(db(), "select LIU_SHUI_HAO, ZONG_JIN_E, ZONG_JIAN_SHU, XING_MING, DI_ZHI, GUO_JIA, SHENG_FEN, "
                                 "CHENG_SHI, YOU_BIAN, DIAN_HUA, YOU_XIANG, IM_HAO, WU_LIU_GONG_SI, WU_LIU_DAN_HAO, "
                                 "YUN_SONG_RI_QI, YUN_FEI, CANG_KU, SHI_JIAN from SONG_HUO_BIAO");
    QVERIFY(s.next());
    QCOMPARE(s.value(0).toInt(), res.receiptNumber);
    QCOMPARE(Currency::fromVariant(s.value(1)), M("112"));
    // The pieces of both lines together, 2 + 1, and not the number of lines.
    QCOMPARE(Currency::fromVariant(s.value(2)), M("3"));
    const QStringList expected = {"李四", "人民路1号", "中国", "江苏", "南京", "210000", "13800000000", "l@x.cn",
                                  "12345", "顺丰", "SF001"};
    // The eleven texts match columns 3 to 13 of the select, in the same order. A column added to
    // the select before or among them shifts these indexes and the fixed ones after them.
    for (int i = 0; i < expected.size(); ++i) QCOMPARE(s.value(3 + i).toString(), expected[i]);
    // The date is given as text and must arrive in the column as a real date.
    QCOMPARE(s.value(14).toDate(), QDate(2024, 5, 8));
    QCOMPARE(Currency::fromVariant(s.value(15)), M("10"));
    QCOMPARE(s.value(16).toString(), QString("一号库"));
    QCOMPARE(s.value(17).toDateTime(), Sale_Time);
    // The sale lines, in the order of the sale.
    QSqlQuery l = Sql_Exec(db(), "select LIU_SHUI_HAO, ID1, TIAO_MA, PIN_MING, HUO_HAO, SHU_LIANG, YUAN_JIA, SHOU_JIA, "
                                 "SHI_SHOU_JIN_E, ZONG_JIN_E, ZHE_KOU_JIN_E, CHENG_BEN_JIA, CHENG_BEN_JIN_E, LI_RUN_JIN_E, "
                                 "TI_CHENG_JIN_E, JI_FEN, YUN_FEI, XIAO_SHOU_YUAN, SHOU_YIN_YUAN, SHOU_YIN_TAI, "
                                 "GONG_SI_MING_CHENG, YE_WU_LEI_XING, BEI_ZHU1, CANG_KU, RI_QI, SHI_JIAN, CAN_YU_DA_ZHE, "
                                 "CAN_YU_TI_CHENG, GONG_YING_SHANG, DAN_WEI from XIAO_SHOU_BIAO order by ID");
    // The rows are read by ascending ID, so finding item a first shows that the lines were
    // inserted in the order of the sale.
    QVERIFY(l.next());
    QCOMPARE(l.value(0).toInt(), res.receiptNumber);
    QCOMPARE(l.value(1).toInt(), a);
    QCOMPARE(l.value(2).toString(), QString("6901"));
    QCOMPARE(l.value(3).toString(), QString("可乐"));
    QCOMPARE(l.value(4).toString(), QString("HH-6901"));
    QCOMPARE(Currency::fromVariant(l.value(5)), M("2"));
    QCOMPARE(Currency::fromVariant(l.value(6)), M("50"));
    QCOMPARE(Currency::fromVariant(l.value(7)), M("45"));
    // The line's amounts follow from quantity and prices: 2 x 45 = 90 received, 2 x 50 = 100 at
    // list price, and 100 - 90 = 10 discount.
    QCOMPARE(Currency::fromVariant(l.value(8)), M("90"));
    QCOMPARE(Currency::fromVariant(l.value(9)), M("100"));
    QCOMPARE(Currency::fromVariant(l.value(10)), M("10"));
    // The cost is stored per piece, and the next column holds it for the line: 2 x 30 = 60.
    QCOMPARE(Currency::fromVariant(l.value(11)), M("30"));
    QCOMPARE(Currency::fromVariant(l.value(12)), M("60"));
    QCOMPARE(Currency::fromVariant(l.value(13)), M("25"));   // 90 - 2 x 30 - 5
    // Commission and points belong to the whole line: with two pieces they stay 5 and 3 and are
    // not multiplied by the quantity.
    QCOMPARE(Currency::fromVariant(l.value(14)), M("5"));
    QCOMPARE(Currency::fromVariant(l.value(15)), M("3"));
    QCOMPARE(Currency::fromVariant(l.value(16)), M("10"));   // the whole sale's fee on every line
    QCOMPARE(l.value(17).toString(), QString("张三"));
    QCOMPARE(l.value(18).toString(), QString("admin"));
    QCOMPARE(l.value(19).toString(), QString("01"));
    QCOMPARE(l.value(20).toString(), QString("测试小店"));
    QCOMPARE(l.value(21).toInt(), 0);
    QCOMPARE(l.value(22).toString(), QString("少冰"));
    QCOMPARE(l.value(23).toString(), QString("一号库"));
    QCOMPARE(l.value(24).toDate(), QDate(2024, 5, 6));
    QCOMPARE(l.value(25).toDateTime(), Sale_Time);
    // This test sets neither these two flags nor the supplier and unit below; they come from the
    // defaults of the fixture.
    QCOMPARE(l.value(26).toInt(), 1);
    QCOMPARE(l.value(27).toInt(), 0);
    QCOMPARE(l.value(28).toString(), QString("供应商甲"));
    QCOMPARE(l.value(29).toString(), QString("个"));
    QVERIFY(l.next());
    QCOMPARE(l.value(1).toInt(), b);
    QCOMPARE(Currency::fromVariant(l.value(13)), M("6"));    // 12 - 1 x 6 - 0
    QCOMPARE(Currency::fromVariant(l.value(16)), M("10"));
    QVERIFY(!l.next());
    // Stock.
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {a}), M("48"));
    // The other side of the same stock change: KU_CUN_SHU_LIANG falls from 50 to 48 while this
    // column rises by the same 2.
    QCOMPARE(Money_Value(db(), "select XIAO_SHOU_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {a}), M("2"));
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {b}), M("19"));
}

void TestSettlementRows::shippingDateFallsBackToTheSaleDate()
{
    const int a = Add_Item(db(), "6901", "可乐", "5");
    Sale_Table t;
    t.add({a, "6901", "可乐"});
    Settle_Request r = Cash_Sale(t, M("10"), M("10"), Sale_Time);
    Shipping_Details ship;
    // Only the name is filled in, so the delivery date reaches the settlement empty and the row
    // must take the date of the sale, 2024-05-06.
    ship.name = "王五";
    r.sale->shipping = ship;
    Write_Settlement(db(), r);
    QCOMPARE(Sql_Value(db(), "select YUN_SONG_RI_QI from SONG_HUO_BIAO").toDate(), Sale_Time.date());
}

void TestSettlementRows::returnedLineAndMissingStock()
{
    const int a = Add_Item(db(), "6901", "可乐", "10");
    // An invalid QVariant stores NULL as the stock; the update below makes the other quantity NULL
    // too. In SQL, NULL plus or minus a number stays NULL, so a plain update would lose the sale's
    // 3 pieces.
    const int b = Add_Item(db(), "6902", "无库存", QVariant());
    Sql_Exec(db(), "update SHANG_PIN_BIAO set XIAO_SHOU_SHU_LIANG = NULL where ID = ?", {b});
    Sale_Table t;
    // A returned line has a negative quantity and goes through the same subtraction: 10 - (-2) =
    // 12 in stock, and 0 + (-2) = -2 in the other column.
    t.add({a, "6901", "可乐", -2, 10, 10});
    t.add({b, "6902", "无库存", 3, 10, 10});
    // Ids 0 and -1 match no item row. Such lines change no stock, but they are still written as
    // sale lines, which is why four rows are expected below.
    t.add({0, "", "无码商品", 1, 5, 5});
    t.add({-1, "GC1", "GC1", 1, 50, 50});
    Write_Settlement(db(), Cash_Sale(t, M("35"), M("35")));
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {a}), M("12"));
    QCOMPARE(Money_Value(db(), "select XIAO_SHOU_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {a}), M("-2"));
    // NULL counts as 0: the change is never lost.
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {b}), M("-3"));
    QCOMPARE(Money_Value(db(), "select XIAO_SHOU_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {b}), M("3"));
    QCOMPARE(rows("XIAO_SHOU_BIAO"), 4);
}

void TestSettlementRows::changePaidIntoTheMemberAccount()
{
    const int a = Add_Item(db(), "6901", "可乐", "10");
    const int m = Add_Member(db(), "VIP001", "赵六", "10");
    Sale_Table t;
    t.add({a, "6901", "可乐", 10, 10, 10});
    Settle_Request r = Cash_Sale(t, M("100"), M("150"), Sale_Time);
    r.paymentMemberCard = "VIP001";
    r.sale->memberCard = "VIP001";
    r.sale->memberId = m;
    // 150 received against 100 due leaves 50, and all of it is credited to the member instead of
    // being handed out.
    r.changeToMember = M("50");
    const Settle_Result res = Write_Settlement(db(), r);

    QSqlQuery p = Sql_Exec(db(), "select YE_WU_LEI_XING, LIU_SHUI_HAO, XIAN_JIN_JIN_E, YING_SHOU_JIN_E, SHI_SHOU_JIN_E, "
                                 "ZHAO_LING_JIN_E, BEI_ZHU1, HUI_YUAN_KA_HAO, SHI_JIAN from ZHI_FU_BIAO order by ID");
    // The change-credit row comes first.
    QVERIFY(p.next());
    // The credit is booked like a top-up: type 1, number 0, and 50 as cash, due and received at
    // once, with no change of its own.
    QCOMPARE(p.value(0).toInt(), 1);
    QCOMPARE(p.value(1).toInt(), 0);
    QCOMPARE(Currency::fromVariant(p.value(2)), M("50"));
    QCOMPARE(Currency::fromVariant(p.value(3)), M("50"));
    QCOMPARE(Currency::fromVariant(p.value(4)), M("50"));
    QCOMPARE(Currency::fromVariant(p.value(5)), M("0"));
    QCOMPARE(p.value(6).toString(), QString("找零存入"));
    QCOMPARE(p.value(7).toString(), QString("VIP001"));
    QCOMPARE(p.value(8).toDateTime(), Sale_Time);
    // The sale keeps its real change, so that the cash of the day adds up:
    // 150 in, 50 back out as change, 50 in again as the member's deposit.
    QVERIFY(p.next());
    QCOMPARE(p.value(0).toInt(), 0);
    QCOMPARE(p.value(1).toInt(), res.receiptNumber);
    QCOMPARE(Currency::fromVariant(p.value(2)), M("150"));
    QCOMPARE(Currency::fromVariant(p.value(5)), M("50"));
    // The credit row gives 50 - 0 and the sale 150 - 50, together 150: exactly the cash that came
    // into the till.
    QCOMPARE(Money_Value(db(), "select sum(XIAN_JIN_JIN_E - ZHAO_LING_JIN_E) from ZHI_FU_BIAO"), M("150"));
    // The balance before was 10, so 10 + 50 = 60. The result must report the balance after the
    // credit, as checked below.
    QCOMPARE(Money_Value(db(), "select JIN_E from HUI_YUAN_BIAO where ID=?", {m}), M("60"));
    QVERIFY(res.member);
    QCOMPARE(res.member->balance, M("60"));
}

void TestSettlementRows::memberTotals()
{
    const int a = Add_Item(db(), "6901", "可乐", "10");
    // The member starts with balance 100, points 7 and earlier spending 200. Each is above zero,
    // so a total that is overwritten instead of added to gives a wrong figure.
    const int m = Add_Member(db(), "VIP001", "赵六", "100", "7", "200");
    Sale_Table t;
    t.add({a, "6901", "可乐", 3, 10, 10});
    Settle_Request r = Cash_Sale(t, M("30"), M("0"), Sale_Time);
    // The whole 30 is paid from the card, with no cash and so no change.
    r.payment.amounts.storedValue = M("30");
    r.payment.change = M("0");
    r.sale->memberCard = "VIP001";
    r.sale->memberId = m;
    r.sale->points = M("12");
    const Settle_Result res = Write_Settlement(db(), r);
    QSqlQuery q = Sql_Exec(db(), "select JIN_E, JI_FEN, XIAO_FEI_SHU_LIANG, XIAO_FEI_JIN_E, XIAO_FEI_CI_SHU, XIAO_FEI_RI_QI "
                                 "from HUI_YUAN_BIAO where ID=?", {m});
    QVERIFY(q.next());
    // After the sale: balance 100 - 30 = 70, points 7 + 12 = 19, pieces 0 + 3 = 3, spending 200 +
    // 30 = 230 and one more visit.
    QCOMPARE(Currency::fromVariant(q.value(0)), M("70"));
    QCOMPARE(Currency::fromVariant(q.value(1)), M("19"));
    QCOMPARE(Currency::fromVariant(q.value(2)), M("3"));
    QCOMPARE(Currency::fromVariant(q.value(3)), M("230"));
    QCOMPARE(Currency::fromVariant(q.value(4)), M("1"));
    // Compared as text: the date of the last sale must read as year, month and day with dashes.
    QCOMPARE(q.value(5).toString(), QString("2024-05-06"));
    QVERIFY(res.member);
    QCOMPARE(res.member->points, M("19"));
    QCOMPARE(res.member->balance, M("70"));
}

// A refund of a member's sale paid back partly to the card: the balance
// takes back exactly that part; the totals count the return as a sale of
// a negative amount.
void TestSettlementRows::refundToTheCard()
{
    const int a = Add_Item(db(), "6901", "可乐", "10");
    const int m = Add_Member(db(), "VIP001", "赵六", "100", "7", "200");
    Sale_Table t;
    // Three pieces at 10 come back. The line's own points are -3 as well, matching the points of
    // the sale set below.
    t.add({a, "6901", "可乐", -3, 10, 10, "4", "0", "-3"});
    Settle_Request r = Cash_Sale(t, M("-30"), M("-10"), Sale_Time);
    // The 30 refund is split into 10 in cash and 20 to the card. Both are negative like the due
    // amount, and -10 + -20 = -30 leaves no change.
    r.payment.amounts.storedValue = M("-20");
    r.payment.change = M("0");
    r.sale->memberCard = "VIP001";
    r.sale->memberId = m;
    r.sale->points = M("-3");
    const Settle_Result res = Write_Settlement(db(), r);
    QSqlQuery q = Sql_Exec(db(), "select JIN_E, JI_FEN, XIAO_FEI_SHU_LIANG, XIAO_FEI_JIN_E, XIAO_FEI_CI_SHU "
                                 "from HUI_YUAN_BIAO where ID=?", {m});
    QVERIFY(q.next());
    // The usual subtraction with a negative amount: 100 - (-20) = 120. Points go 7 - 3 = 4 and
    // spending 200 - 30 = 170.
    QCOMPARE(Currency::fromVariant(q.value(0)), M("120"));
    QCOMPARE(Currency::fromVariant(q.value(1)), M("4"));
    QCOMPARE(Currency::fromVariant(q.value(2)), M("-3"));
    QCOMPARE(Currency::fromVariant(q.value(3)), M("170"));
    // A return still counts as a visit: the counter goes up by 1 and not down.
    QCOMPARE(Currency::fromVariant(q.value(4)), M("1"));
    QCOMPARE(res.member->balance, M("120"));
    QSqlQuery p = Sql_Exec(db(), "select CHU_ZHI_KA_JIN_E, XIAN_JIN_JIN_E, YING_SHOU_JIN_E, SHI_SHOU_JIN_E, "
                                 "ZHAO_LING_JIN_E from ZHI_FU_BIAO");
    QVERIFY(p.next());
    QCOMPARE(Currency::fromVariant(p.value(0)), M("-20"));
    QCOMPARE(Currency::fromVariant(p.value(1)), M("-10"));
    QCOMPARE(Currency::fromVariant(p.value(2)), M("-30"));
    QCOMPARE(Currency::fromVariant(p.value(3)), M("-30"));
    QCOMPARE(Currency::fromVariant(p.value(4)), M("0"));
    // The returned pieces are back in stock: 10 + 3. There is only one item, so the select needs
    // no condition.
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO"), M("13"));
}

void TestSettlementRows::memberLevel_data()
{
    QTest::addColumn<QString>("spendBefore");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("level");     // expected LEI_XING afterwards
    // True only when this sale takes the spending over a threshold, and not whenever the level
    // text changes.
    QTest::addColumn<bool>("crossed");
    QTest::newRow("crosses 500") << "480" << "40" << "银卡" << true;
    // 520 + 40 = 560 was above 500 before the sale as well, so nothing is crossed. The level is
    // still written, because the member starts with 普通.
    QTest::newRow("stays at 500, rewritten") << "520" << "40" << "银卡" << false;
    // 90 + 950 = 1040: the member goes straight to the level of the highest threshold reached,
    // without stopping at 铜卡 or 银卡.
    QTest::newRow("crosses two thresholds at once") << "90" << "950" << "金卡" << true;
    // 10 + 40 = 50 reaches no rule, and the member keeps the level held before.
    QTest::newRow("below every threshold") << "10" << "40" << "普通" << false;
    // 60 + 40 = 100: reaching a threshold exactly is enough.
    QTest::newRow("lands exactly on 100") << "60" << "40" << "铜卡" << true;
}

void TestSettlementRows::memberLevel()
{
    QFETCH(QString, spendBefore);
    QFETCH(QString, due);
    QFETCH(QString, level);
    QFETCH(bool, crossed);
    const struct { const char* threshold; const char* name; const char* rate; } rules[] = {
        {"1000", "金卡", "80"}, {"500", "银卡", "90"}, {"100", "铜卡", "95"}};
    // The names are narrow UTF-8 strings, so they are converted before binding. Each rule takes
    // its ID from the table's generator.
    for (const auto& rule : rules)
        Sql_Exec(db(), "insert into HUI_YUAN_GUI_ZE_BIAO (ID, XIAO_FEI_JIN_E, JI_BIE, ZHE_KOU_LV, JI_FEN_BI, MIAN_SHUI) "
                       "values (?,?,?,?,2,0)",
                 {Next_Generator_Id(db(), "HUI_YUAN_GUI_ZE_BIAO"), rule.threshold, QString::fromUtf8(rule.name), rule.rate});
    const int a = Add_Item(db(), "6901", "可乐", "10");
    const int m = Add_Member(db(), "VIP001", "赵六", "0", "0", spendBefore);
    // Every member starts at 普通, whatever the spending, so another level after the sale can only
    // have been written by the settlement.
    Sql_Exec(db(), "update HUI_YUAN_BIAO set LEI_XING='普通' where ID=?", {m});
    Sale_Table t;
    // The line is the same in each data row while the due amount varies, so the expected levels
    // follow from the amount due and not from the lines.
    t.add({a, "6901", "可乐"});
    const Currency d = Currency::fromString(due);
    Settle_Request r = Cash_Sale(t, d, d);
    r.sale->memberCard = "VIP001";
    r.sale->memberId = m;
    const Settle_Result res = Write_Settlement(db(), r);
    QCOMPARE(res.levelCrossed, crossed);
    QCOMPARE(Sql_Value(db(), "select LEI_XING from HUI_YUAN_BIAO where ID=?", {m}).toString(), level);
    // The result carries the new level too, so a caller need not read the member again.
    QCOMPARE(res.member->level, level);
}

void TestSettlementRows::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("kind");
    // The whole text is compared, so a request refused for another reason than the intended one
    // fails the test, unless both reasons share a text.
    QTest::addColumn<QString>("message");
    QTest::newRow("stored value above the balance") << "balance" << "会员卡余额不足。";
    QTest::newRow("negative stored value") << "negative" << "会员卡支付金额不能小于0。";
    QTest::newRow("a refund to the card beyond the refund") << "refund-over" << "会员卡支付金额不能大于应收。";
    // With no member on the sale, a negative card amount is refused with the same text as a
    // negative amount in a normal sale. With a member id whose row is missing, the text is a
    // different one.
    QTest::newRow("a refund to the card of no member") << "refund-no-member" << "会员卡支付金额不能小于0。";
    QTest::newRow("a refund to the card of a member that is gone") << "refund-gone" << "会员不存在，不能退款到会员卡。";
    QTest::newRow("gift card above its balance") << "gift" << "礼品卡余额不足。";
    QTest::newRow("top-up of another card") << "topup-card" << "会员不存在，不能充值。";
    QTest::newRow("top-up of a member that is gone") << "topup-gone" << "会员不存在，不能充值。";
    QTest::newRow("a barcode taken for the cash") << "scanned-cash" << "金额不能大于99999999。";
    QTest::newRow("a barcode taken for the stored value") << "scanned-stored" << "金额不能大于99999999。";
}

void TestSettlementRows::refusalsWriteNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const int a = Add_Item(db(), "6901", "可乐", "10");
    const int m = Add_Member(db(), "VIP001", "赵六", "20");
    // The gift card holds 5, less than the 10 that the gift case tries to take from it.
    Sql_Exec(db(), "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E) values (7, 'GC7', 5)");
    Sale_Table t;
    t.add({a, "6901", "可乐", 3, 10, 10});
    // A common start of 30 due and no cash. Each branch below fills in its tenders so that they
    // add up to the due amount plus change, which leaves one thing to refuse.
    Settle_Request r = Cash_Sale(t, M("30"), M("0"));
    r.sale->memberCard = "VIP001";
    r.sale->memberId = m;
    r.changeToMember = M("0");
    if (kind.startsWith("refund")) {
        // Three returned: 30.00 refunded, paid out to the card and in cash.
        Sale_Table back;
        back.add({a, "6901", "可乐", -3, 10, 10});
        r = Cash_Sale(back, M("-30"), M("10"));
        r.sale->memberCard = "VIP001";
        r.sale->memberId = m;
        // For refund-over, 10 in cash and -40 to the card still add up to -30, so only the card's
        // share, larger than the whole refund, is wrong.
        r.payment.amounts.storedValue = M("-40");
        r.payment.change = M("0");
        if (kind != "refund-over") {
            // The other refunds split correctly, -10 + -20 = -30, and are refused because of the
            // member alone.
            r.payment.amounts.cash = M("-10");
            r.payment.amounts.storedValue = M("-20");
        }
        if (kind == "refund-no-member") r.sale->memberId.reset();
        // An id that no row has: the table was emptied before the test and holds just the one
        // member.
        if (kind == "refund-gone") r.sale->memberId = m + 100;
    } else if (kind == "balance") {
        // 30 from a card that holds 20.
        r.payment.amounts.storedValue = M("30");
    } else if (kind == "negative") {
        // 40 - 10 = 30 matches the due amount, so the sum alone would not reveal the negative card
        // payment.
        r.payment.amounts.cash = M("40");
        r.payment.amounts.storedValue = M("-10");
    } else if (kind == "scanned-cash") {
        // 6.9 trillion received against 30 due.
        r.payment.amounts.cash = M("6920000000050");
        // The change fits the amount received, 6920000000050 - 30, so the sums agree and only the
        // upper limit on an amount stops the settlement.
        r.payment.change = M("6920000000020");
    } else if (kind == "scanned-stored") {
        // The card holds just 20, but the refusal expected is the one about the limit, so the
        // limit has to be checked before the balance.
        r.payment.amounts.storedValue = M("6920000000050");
        r.payment.change = M("6920000000020");
    } else if (kind == "gift") {
        r.payment.amounts.cash = M("20");
        r.payment.amounts.giftCard = M("10");
        r.payment.giftCardNo = "GC7";
        r.payment.giftCardId = 7;
    } else {
        r.businessType = 1;
        // A top-up carries no sale, so the sale made above is dropped before the top-up is filled
        // in.
        r.sale.reset();
        r.payment.amounts.cash = M("30");
        Settle_Top_Up up;
        up.memberId = kind == "topup-gone" ? m + 100 : m;
        up.memberCard = "VIP001";
        // Outside the topup-card case the typed card differs from VIP001 only in case and a
        // trailing space, so that the missing member id is what the topup-gone case is about.
        up.typedCard = kind == "topup-card" ? "VIP002" : "vip001 ";
        up.balance = M("30");
        r.topUp = up;
    }
    try {
        Write_Settlement(db(), r);
        // QFAIL records the failure and leaves the function, so the table checks below run only
        // after a refusal. Another exception type is not caught here and fails the test as well.
        QFAIL("the settlement was not refused");
    } catch (const Settle_Refused& e) {
        QCOMPARE(e.message(), message);
    }
    // The amounts below are the starting values: stock 10, balance 20, no visits and 5 on the gift
    // card. None may have moved, not even those written before the refusal.
    QCOMPARE(rows("ZHI_FU_BIAO"), 0);
    QCOMPARE(rows("XIAO_SHOU_BIAO"), 0);
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO"), M("10"));
    QCOMPARE(Money_Value(db(), "select JIN_E from HUI_YUAN_BIAO"), M("20"));
    QCOMPARE(Money_Value(db(), "select XIAO_FEI_CI_SHU from HUI_YUAN_BIAO"), M("0"));
    QCOMPARE(Money_Value(db(), "select JIN_E from LI_PIN_KA_BIAO"), M("5"));
}

void TestSettlementRows::databaseErrorWritesNothing()
{
    // The third line's barcode and article number do not fit their columns: the statement fails
    // after the payment row, the member and two lines with their stock
    // have been written in the transaction.
    const int a = Add_Item(db(), "6901", "可乐", "10");
    const int m = Add_Member(db(), "VIP001", "赵六", "20");
    Sale_Table t;
    t.add({a, "6901", "可乐", 1, 10, 10});
    t.add({a, "6901", "可乐", 1, 10, 10});
    t.add({a, QString(150, QLatin1Char('9')), "可乐", 1, 10, 10});
    Settle_Request r = Cash_Sale(t, M("30"), M("30"));
    r.sale->memberCard = "VIP001";
    r.sale->memberId = m;
    // The database's own error must come through, and not a Settle_Refused: nothing in the request
    // was refused beforehand.
    QVERIFY_THROWS_EXCEPTION(DbError, Write_Settlement(db(), r));
    // The settlement has to end its own transaction before the error leaves it; otherwise the
    // counts below, read over the same connection, would see the rows written so far.
    QVERIFY(!db().inTransaction());
    QCOMPARE(rows("ZHI_FU_BIAO"), 0);
    QCOMPARE(rows("XIAO_SHOU_BIAO"), 0);
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO"), M("10"));
    QCOMPARE(Money_Value(db(), "select XIAO_FEI_CI_SHU from HUI_YUAN_BIAO"), M("0"));
    // The connection is usable again: the corrected sale goes through.
    t.table.Last();
    t.table.Edit();
    // Both texts are too long, as the article number in the table was built from the barcode, so
    // both must be corrected before the line can be stored.
    t.table.FieldByName("TIAO_MA")->SetAsString("6901");
    t.table.FieldByName("HUO_HAO")->SetAsString("HH-6901");
    QVERIFY(t.table.Post());
    Write_Settlement(db(), Cash_Sale(t, M("30"), M("30")));
    QCOMPARE(rows("XIAO_SHOU_BIAO"), 3);
    // Three lines of one piece each on the same item: 10 - 3 = 7. The failed try took nothing.
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO"), M("7"));
}

// Two questions in all four combinations: whether the settlement is a sale or a top-up, and
// whether the first try reached the database. A top-up has no receipt number, so it can be
// recognised only by its mark.
void TestSettlementRows::settleSentAgainAfterAnUnknownOutcome_data()
{
    QTest::addColumn<bool>("topUp");
    QTest::addColumn<bool>("storedBefore");
    QTest::newRow("sale stored") << false << true;
    QTest::newRow("sale not stored") << false << false;
    QTest::newRow("top-up stored") << true << true;
    QTest::newRow("top-up not stored") << true << false;
}

// A settle whose commit's answer was lost, sent again whole: stored, it
// is found by its mark and nothing is written twice; not stored, it is
// written once, under the number the first one took.
void TestSettlementRows::settleSentAgainAfterAnUnknownOutcome()
{
    QFETCH(bool, topUp);
    QFETCH(bool, storedBefore);
    const int item = Add_Item(db(), "6901", "可乐", "10");
    const int member = Add_Member(db(), "VIP001", "赵六", "15", "4");
    Settle_Request r;
    Sale_Table t;
    if (topUp) {
        r = Cash_Top_Up(member, M("200"), M("200"));
    } else {
        t.add({item, "6901", "可乐", 2, 10, 10});
        r = Cash_Sale(t, M("20"), M("20"), Sale_Time);
    }
    // The first settle: stored, or only its receipt number taken.
    int number = 0;
    // This fresh mark stands in no row. It is kept when the first try was not stored, so a search
    // by mark finds nothing; otherwise the mark of the stored settlement replaces it.
    Document_Mark mark = Document_Mark::New();
    if (storedBefore) {
        const Settle_Result first = Write_Settlement(db(), r);
        number = first.receiptNumber;
        mark = first.mark;
    } else if (!topUp) {
        // Only the number is taken, as by a settlement that was rolled back: generators are not
        // undone by a rollback. For a top-up the number stays 0.
        number = Next_Generator_Id(db(), QStringLiteral("LIU_SHUI_HAO"));
    }
    // Read after the first try: sending the settlement again must use the number already taken and
    // not draw another.
    const int generator = Current_Generator_Id(db(), "LIU_SHUI_HAO");
    // An attachment the engine no longer lists (0: none).
    r.earlier = Settle_Earlier{number, mark};
    const Settle_Result again = Write_Settlement(db(), r);
    QCOMPARE(again.storedBefore, storedBefore);
    QCOMPARE(again.receiptNumber, number);
    QCOMPARE(again.mark.id, mark.id);
    QCOMPARE(Current_Generator_Id(db(), "LIU_SHUI_HAO"), generator);
    QCOMPARE(rows("ZHI_FU_BIAO"), 1);
    QCOMPARE(Int_Value(db(), "select LIU_SHUI_HAO from ZHI_FU_BIAO"), number);
    if (topUp) {
        // 15 + 200 = 215 in both top-up cases. Crediting the member twice would give 415.
        QCOMPARE(Money_Value(db(), "select JIN_E from HUI_YUAN_BIAO"), M("215"));
        QCOMPARE(again.member->balance, M("215"));
    } else {
        QCOMPARE(rows("XIAO_SHOU_BIAO"), 1);
        // Two pieces are sold once: 10 - 2 = 8, where a second writing would leave 6.
        QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO"), M("8"));
    }
}

// While the engine still lists the attachment that committed, its
// transaction may yet end either way: nothing is written, nothing read as
// stored.
void TestSettlementRows::earlierSettleStillUnderWayIsRefused()
{
    const int item = Add_Item(db(), "6901", "可乐", "10");
    Sale_Table t;
    t.add({item, "6901", "可乐", 1, 10, 10});
    Settle_Request r = Cash_Sale(t, M("10"), M("10"), Sale_Time);
    // A second connection to the same database plays the till whose commit is still open. It only
    // has to be attached; it writes nothing itself.
    Connection committing(QStringLiteral("committing"));
    QVERIFY(committing.open(Shared_Connection().params()));
    Document_Mark mark = Document_Mark::New();
    // The mark names an attachment that is really alive, so the settlement cannot yet tell whether
    // the earlier one will be stored.
    mark.attachment = committing.attachmentId();
    r.earlier = Settle_Earlier{Next_Generator_Id(db(), QStringLiteral("LIU_SHUI_HAO")), mark};
    try {
        Write_Settlement(db(), r);
        QFAIL("written while the earlier settle may still commit");
    } catch (const Settle_Refused& e) {
        QCOMPARE(e.message(), Earlier_Settle_Pending_Text);
    }
    QCOMPARE(rows("ZHI_FU_BIAO"), 0);
    QCOMPARE(rows("XIAO_SHOU_BIAO"), 0);
    // Closing ends the attachment, after which the earlier settlement can no longer commit. The
    // same request, still with its earlier mark, is then written as not stored before.
    committing.close();
    // Gone: the settle is written.
    QVERIFY(!Write_Settlement(db(), r).storedBefore);
    QCOMPARE(rows("ZHI_FU_BIAO"), 1);
}

// The generator handed out numbers that sales hold (its last steps lost
// with a server killed and started again). A settle that meets a taken
// number is written whole under a new one, past the highest stored, and
// the next settle does not meet it again; a settle of another till sent
// again under a number that is now another sale's is found not stored by
// its mark and written under a new number. Each receipt: one payment row,
// its own lines.
void TestSettlementRows::takenReceiptNumberTakesANewOne()
{
    const int item = Add_Item(db(), "6901", "可乐", "100");
    const int member = Add_Member(db(), "VIP001", "赵六", "0", "0");
    // The quantity identifies the sale: due is 10 times it, the points equal it, and the five
    // sales use 1 to 5. A line or payment under the wrong receipt number therefore shows in the
    // final checks.
    auto sale = [&](int quantity, bool withMember) {
        Sale_Table t;
        t.add({item, "6901", "可乐", double(quantity), 10, 10});
        Settle_Request r = Cash_Sale(t, Currency::fromInt(10 * quantity), Currency::fromInt(10 * quantity), Sale_Time);
        if (withMember) {
            r.paymentMemberCard = "VIP001";
            r.sale->memberCard = "VIP001";
            r.sale->memberId = member;
            r.sale->points = Currency::fromInt(quantity);
        }
        return r;
    };
    const int first = Write_Settlement(db(), sale(1, false)).receiptNumber;
    const int second = Write_Settlement(db(), sale(2, false)).receiptNumber;
    QCOMPARE(second, first + 1);
    // Two steps lost: the next number handed out is `first`'s again.
    Sql_Value(db(), "select GEN_ID(S_LIU_SHUI_HAO_ID, -2) from RDB$DATABASE");
    // The generator hands out `first` again, which is taken, as is `second`. The settlement has to
    // go past the highest number stored, to second + 1, without being taken for the sale that
    // holds the number.
    const Settle_Result third = Write_Settlement(db(), sale(3, true));
    QVERIFY(!third.storedBefore);
    QCOMPARE(third.receiptNumber, second + 1);
    // The generator itself has moved on too, so the next sale gets the following number without
    // meeting a taken one.
    QCOMPARE(Write_Settlement(db(), sale(4, false)).receiptNumber, second + 2);
    // Another till's settle, its outcome unknown, had taken `first`; sent
    // again, it is not `first`'s sale.
    Settle_Request other = sale(5, true);
    // The number matches a stored sale but the mark does not. Going by the number alone would
    // report this sale as stored and lose it.
    other.earlier = Settle_Earlier{first, Document_Mark::New()};
    const Settle_Result again = Write_Settlement(db(), other);
    QVERIFY(!again.storedBefore);
    QCOMPARE(again.receiptNumber, second + 3);
    // Every payment row its own number; each number's lines one sale's.
    QCOMPARE(rows("ZHI_FU_BIAO"), 5);
    QCOMPARE(Int_Value(db(), "select count(distinct LIU_SHUI_HAO) from ZHI_FU_BIAO"), 5);
    // Receipt number and quantity of each sale, in the order written. The third to fifth numbers
    // follow directly on the second, with no gap left by attempts that failed.
    const QList<std::pair<int, int>> expected = {{first, 1}, {second, 2}, {second + 1, 3}, {second + 2, 4}, {second + 3, 5}};
    for (const auto& [number, quantity] : expected) {
        QCOMPARE(Int_Value(db(), "select count(*) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {number}), 1);
        QCOMPARE(Money_Value(db(), "select SHU_LIANG from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {number}),
                 Currency::fromInt(quantity));
        QCOMPARE(Money_Value(db(), "select YING_SHOU_JIN_E from ZHI_FU_BIAO where LIU_SHUI_HAO=?", {number}),
                 Currency::fromInt(10 * quantity));
    }
    // 1 + 2 + 3 + 4 + 5 = 15 pieces taken from 100, so an attempt that met a taken number left no
    // stock change behind.
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO"), M("85"));
    // Only the sales of 3 and 5 belong to the member: 3 + 5 = 8 points. Points from an abandoned
    // attempt would make it more.
    QCOMPARE(Money_Value(db(), "select JI_FEN from HUI_YUAN_BIAO"), M("8"));
    // The database itself refuses a second sale under a number.
    try {
        // Inserted directly, past Write_Settlement, so that only the database's own rule can
        // refuse it.
        Sql_Exec(db(), "insert into ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO) values (GEN_ID(S_ZHI_FU_BIAO_ID, 1), 0, ?)",
                 {first});
        QFAIL("a second sale under a number was stored");
    } catch (const DbError& e) {
        // The error must be recognised as a clash of receipt numbers and not as just any database
        // error.
        QVERIFY(Document_Numbers::Taken_Kind(e) == Document_Numbers::Receipt());
    }
    // Top-ups and change credited to a member share number 0.
    for (int i = 0; i < 2; ++i)
        Sql_Exec(db(), "insert into ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO) values (GEN_ID(S_ZHI_FU_BIAO_ID, 1), 1, 0)");
}

void TestSettlementRows::storedValueTopUp()
{
    const int m = Add_Member(db(), "VIP001", "赵六", "15", "4");
    // 200 is paid but 220 credited, so the two cannot be confused: the payment row must show 200
    // and the account must grow by 220.
    const Settle_Request r = Cash_Top_Up(m, M("200"), M("220"));
    const int before = Current_Generator_Id(db(), "LIU_SHUI_HAO");
    const Settle_Result res = Write_Settlement(db(), r);
    // A top-up has no receipt number and must not use one up: the result says 0 and the generator
    // stands where it was.
    QCOMPARE(res.receiptNumber, 0);
    QCOMPARE(Current_Generator_Id(db(), "LIU_SHUI_HAO"), before);
    QSqlQuery p = Sql_Exec(db(), "select YE_WU_LEI_XING, LIU_SHUI_HAO, CANG_KU, XIAO_SHOU_YUAN, RI_QI, XIAN_JIN_JIN_E "
                                 "from ZHI_FU_BIAO");
    QVERIFY(p.next());
    QCOMPARE(p.value(0).toInt(), 1);
    QCOMPARE(p.value(1).toInt(), 0);
    // Warehouse and salesman belong to a sale; for a top-up they are stored as NULL and not as
    // empty texts.
    QVERIFY(p.value(2).isNull());
    QVERIFY(p.value(3).isNull());
    QCOMPARE(p.value(4).toDate(), Sale_Time.date());
    QCOMPARE(Currency::fromVariant(p.value(5)), M("200"));
    QCOMPARE(rows("XIAO_SHOU_BIAO"), 0);
    // 15 + 220 = 235. The points stay at 4, as a top-up earns none.
    QCOMPARE(Money_Value(db(), "select JIN_E from HUI_YUAN_BIAO"), M("235"));
    QCOMPARE(res.member->balance, M("235"));
    QCOMPARE(res.member->points, M("4"));
}

void TestSettlementRows::countCardTopUp()
{
    const int m = Add_Member(db(), "VIP001", "赵六", "0", "0", "0", "2");
    Settle_Request r;
    r.businessType = 1;
    r.payment.amounts.due = M("90");
    r.payment.amounts.cash = M("90");
    r.saleTime = Sale_Time;
    // The card gets both an amount and a number of uses: 90 is added to the balance of 0, and 10
    // to the 2 uses left.
    r.topUp = Settle_Top_Up{m, "VIP001", "VIP001", M("90"), M("10")};
    Write_Settlement(db(), r);
    QCOMPARE(Money_Value(db(), "select CI_SHU from HUI_YUAN_BIAO"), M("12"));
    QCOMPARE(Money_Value(db(), "select JIN_E from HUI_YUAN_BIAO"), M("90"));
}

void TestSettlementRows::creditSaleDebtRow()
{
    const int a = Add_Item(db(), "6901", "可乐", "10");
    Sale_Table t;
    t.add({a, "6901", "可乐", 10, 10, 10});
    Settle_Request r = Cash_Sale(t, M("100"), M("80"), Sale_Time);
    // The debt is what is missing, 80 - 100 = -20, kept with its minus sign. The spaces around the
    // name are there to show that it is stored as typed.
    r.debt = Settle_Debt{QStringLiteral(" 钱七 "), "139", "北京路", M("-20")};
    const Settle_Result res = Write_Settlement(db(), r);
    QSqlQuery d = Sql_Exec(db(), "select YE_WU_LEI_XING, YE_WU_HAO_MA, KE_HU_XING_MING, LIAN_XI_DIAN_HUA, LIAN_XI_DI_ZHI, "
                                 "CAO_ZUO_YUAN, ZONG_JIN_E, SHI_JIAN, GONG_SI_MING_CHENG, SHOU_YIN_YUAN, SHOU_YIN_TAI "
                                 "from QIAN_ZHANG_BIAO");
    QVERIFY(d.next());
    // The type and the receipt number are compared as text here; the number ties the debt to its
    // sale.
    QCOMPARE(d.value(0).toString(), QString("0"));
    QCOMPARE(d.value(1).toString(), QString::number(res.receiptNumber));
    QCOMPARE(d.value(2).toString(), QString(" 钱七 "));
    QCOMPARE(d.value(3).toString(), QString("139"));
    QCOMPARE(d.value(4).toString(), QString("北京路"));
    QCOMPARE(d.value(5).toString(), QString("admin"));
    QCOMPARE(Currency::fromVariant(d.value(6)), M("-20"));
    QCOMPARE(d.value(7).toDateTime(), Sale_Time);
    QCOMPARE(d.value(8).toString(), QString("测试小店"));
    QCOMPARE(d.value(9).toString(), QString("admin"));
    QCOMPARE(d.value(10).toString(), QString("01"));
    QSqlQuery p = Sql_Exec(db(), "select XIAN_JIN_JIN_E, SHI_SHOU_JIN_E, ZHAO_LING_JIN_E from ZHI_FU_BIAO");
    QVERIFY(p.next());
    // The payment row shows the full 100 as cash received although only 80 was paid: the missing
    // 20 is added there, the change is 0, and the debt row alone records that it is owed.
    QCOMPARE(Currency::fromVariant(p.value(0)), M("100"));
    QCOMPARE(Currency::fromVariant(p.value(1)), M("100"));
    QCOMPARE(Currency::fromVariant(p.value(2)), M("0"));
}

void TestSettlementRows::giftCardTender()
{
    const int a = Add_Item(db(), "6901", "可乐", "10");
    Sql_Exec(db(), "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E) values (7, 'GC7', 50)");
    Sale_Table t;
    t.add({a, "6901", "可乐", 3, 10, 10});
    Settle_Request r = Cash_Sale(t, M("30"), M("10"));
    // 10 in cash and 20 from the gift card make up the 30 due, so the card goes from 50 to 30.
    r.payment.amounts.giftCard = M("20");
    r.payment.change = M("0");
    r.payment.giftCardNo = "GC7";
    r.payment.giftCardId = 7;
    Write_Settlement(db(), r);
    QCOMPARE(Money_Value(db(), "select JIN_E from LI_PIN_KA_BIAO"), M("30"));
    // The payment row keeps the number of the card used, so the tender can be traced to it.
    QCOMPARE(Sql_Value(db(), "select LI_PIN_KA_KA_HAO from ZHI_FU_BIAO").toString(), QString("GC7"));
}

void TestSettlementRows::countCardDeduction_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("answer");
    // An empty refusal means that the deduction is allowed. After a refusal the uses left must be
    // the same as before.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("after");
    QTest::newRow("two of five") << "5" << "2" << "" << "3";
    // Taking all five is still allowed and leaves 0; the next row, with six, is the first count
    // refused as too many.
    QTest::newRow("all of five") << "5" << "5" << "" << "0";
    QTest::newRow("six of five") << "5" << "6" << "扣减次数大于会员可用次数，请重新操作!" << "5";
    QTest::newRow("negative count") << "5" << "-3" << "扣减数数不正确，请重新操作!" << "5";
    QTest::newRow("zero") << "5" << "0" << "扣减数数不正确，请重新操作!" << "5";
    // Text that is no number gets the same refusal as zero or a negative count.
    QTest::newRow("not a number") << "5" << "两次" << "扣减数数不正确，请重新操作!" << "5";
    // With no uses left the refusal is a different one, although 1 of 0 would also be too many:
    // the uses left are checked before the count.
    QTest::newRow("none left") << "0" << "1" << "会员可用次数小于等于0，不能扣减。" << "0";
}

void TestSettlementRows::countCardDeduction()
{
    QFETCH(QString, left);
    QFETCH(QString, answer);
    QFETCH(QString, refusal);
    QFETCH(QString, after);
    const int m = Add_Member(db(), "VIP001", "赵六", "0", "0", "0", left);
    int times = 0;
    const QString message = Times_Deduction_Refusal(answer, Currency::fromString(left), &times);
    QCOMPARE(message, refusal);
    // The deduction runs only when the answer was accepted, with the count read from it. It
    // returns how many rows were changed, so 1 means the member was found and had enough uses.
    if (message.isEmpty()) QCOMPARE(Deduct_Member_Times(db(), m, Currency::fromInt(times)), 1);
    QCOMPARE(Money_Value(db(), "select CI_SHU from HUI_YUAN_BIAO"), Currency::fromString(after));
    // The row itself refuses a deduction it cannot cover (another till took
    // the uses meanwhile).
    QCOMPARE(Deduct_Member_Times(db(), m, Currency::fromString(after) + M("1")), 0);
}

// Runs the test functions in the order of their declaration, with initTestCase first and
// cleanupTestCase last, wherever these stand in the class.
QTEST_GUILESS_MAIN(TestSettlementRows)
#include "test_settlement_rows.moc"
