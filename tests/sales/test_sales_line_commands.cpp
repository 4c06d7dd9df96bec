// The sales grid's line commands (direction, quantity steps, delete, the
// discount, points, gift and tax switches, the note and the listing), the
// window's keys and the sale-level boxes stamped into every line.
#include "sales_window_fixture.h"

#include "checkout/shipping_details.h"
#include "core/os_helpers.h"
#include "platform/report/report_engine.h"
#include "sale_model/line_recompute.h"
#include "support/line_figures.h"
#include "support/window_input.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

using namespace Sale_Line;

namespace {
// Builds an expected amount from its decimal text, so values such as "0.4" or "1.62" reach
// Currency without passing through a double first.
Currency M(const char* text) { return Currency::fromString(QString::fromUtf8(text)); }
}

// One fixture serves the whole class, and init() resets it before each test, so a test sets up its
// own items, settings and rows. A slot ending in _data fills the table for the slot of the same
// name, which Qt Test then runs once for each row.
class TestSalesLineCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void lineRules_data();
    void lineRules();
    void discountSwitchKeepsTheRate();
    void giftAndExemption();
    void saleOnAReturnedLine();
    void returnKeepsAWeighedQuantity();
    void weighedLineKeepsItsDecimalsBothWays_data();
    void weighedLineKeepsItsDecimalsBothWays();
    void minusOneBecomesAReturnOnlyWithTheRight();
    void deleteAsksAndRespectsALockedSale();
    void discountAndExemptionOnTheWindow();
    void refusedSwitchLeavesTheLine();
    void noteAndListing();
    void f2MovesTheCodeToTheCardBox();
    void f4KeepsALockedSalesman();
    void dateChangeStampsEveryLine();
    void shippingNoteOnlyWithTheFile();
    void gridKeysAndKeyList();
    void salesSlipKeepsTheSale();
private:
    Sales_Window_Fixture f;
    void oneLine(const Test_Item& item, const char* quantity = nullptr);
    // The name must match the action's object name. findChild gives null when nothing matches, and
    // the callers use the result at once.
    QAction* action(const char* name) { return f.form->findChild<QAction*>(QString::fromLatin1(name)); }
};

void TestSalesLineCommands::initTestCase()
{
    // When this check fails, Qt Test skips the test slots, since none of them can run without the
    // started fixture.
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestSalesLineCommands::cleanupTestCase() { f.finish(); }

void TestSalesLineCommands::init()
{
    f.reset();
    // Each test begins without employee rows. The one that needs an employee inserts it with a
    // fixed ID.
    Sql_Exec(Shared_Connection(), "delete from YUAN_GONG_BIAO");
}

// Leaves the window open with exactly one line, scanned by barcode. The item has to exist before
// the scan. A given quantity is written straight into the dataset instead of going through a line
// command, so the stock figure stays where scanning one piece left it: saleOnAReturnedLine asks
// for -2 and still reads 99. QCOMPARE and QVERIFY return from this helper only, so the calling
// test goes on after a failure here.
void TestSalesLineCommands::oneLine(const Test_Item& item, const char* quantity)
{
    f.addItem(item);
    f.open();
    f.scan(item.barcode);
    QCOMPARE(f.lines().RecordCount(), 1);
    if (quantity) {
        f.lines().Edit();
        f.lines().FieldByName(SHU_LIANG)->SetAsFloat(QString::fromLatin1(quantity).toDouble());
        QVERIFY(f.lines().Post());
    }
}

// --- the arithmetic, without the window ----------------------------------------------

void TestSalesLineCommands::lineRules_data()
{
    // The values in a row are streamed in the order of these columns and must match their types.
    // Money is kept as text so that it can be read as Currency, and stockChange is the difference
    // from the starting stock, not the new figure.
    QTest::addColumn<QString>("command");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("note");
    QTest::addColumn<double>("newQuantity");
    QTest::addColumn<double>("newPrice");
    QTest::addColumn<QString>("stockChange");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("tax1");
    QTest::addColumn<QString>("newNote");
    // List price 50, rate 10 (percent off), stock figure 7, tax rates 5 and 3.
    QTest::newRow("return a sold 3") << "return" << 3.0 << 45.0 << "x" << -3.0 << 45.0 << "3" << "-150" << "-6.75" << "x";
    // A fraction below one piece is returned as it is: gross is 50 x -0.4 = -20, and tax is 45 x
    // -0.4 = -18 at 5 percent, which gives -0.9.
    QTest::newRow("return keeps 0.4") << "return" << 0.4 << 45.0 << "" << -0.4 << 45.0 << "0.4" << "-20" << "-0.9" << "";
    // A line that is already a return keeps its quantity and stock, so repeating the command does
    // not book the goods in twice. The money is still computed: -2 x 45 = -90, and 5 percent of
    // that is -4.5.
    QTest::newRow("return on a return") << "return" << -2.0 << 45.0 << "" << -2.0 << 45.0 << "0" << "-100" << "-4.5" << "";
    // Selling a returned line does more than flip the sign. The price of 30 is worked out again as
    // 50 less 10 percent = 45, the note is cleared, and the stock gives back the 2 pieces the
    // return had added, not the 4 between -2 and 2.
    QTest::newRow("sale on a return") << "sale" << -2.0 << 30.0 << "note" << 2.0 << 45.0 << "-2" << "100" << "4.5" << "";
    // A gift carries price 0 and the note "+". Selling it brings back the price of 45 and removes
    // the mark, while the stock stays, because the quantity was positive already.
    QTest::newRow("sale on a gift") << "sale" << 1.0 << 0.0 << "+" << 1.0 << 45.0 << "0" << "50" << "2.25" << "";
    QTest::newRow("sale keeps 2.5") << "sale" << -2.5 << 45.0 << "" << 2.5 << 45.0 << "-2.5" << "125" << "5.625" << "";
    // The exemption note is the one note here that survives a sale, and the tax stays 0 with it.
    // Compare the "sale on a return" row, where an ordinary note is cleared.
    QTest::newRow("sale keeps an exemption") << "sale" << -1.0 << 45.0 << "免税" << 1.0 << 45.0 << "-1" << "50" << "0" << "免税";
    // A step adds to the signed quantity, so plus one on a return of 3 leaves a return of 2 and
    // takes one piece from the stock.
    QTest::newRow("plus one") << "plus" << -3.0 << 45.0 << "" << -2.0 << 45.0 << "-1" << "-100" << "-4.5" << "";
    QTest::newRow("minus one to 0") << "minus" << 1.0 << 45.0 << "" << 0.0 << 45.0 << "1" << "0" << "0" << "";
    QTest::newRow("plus one keeps an exemption") << "plus" << 1.0 << 45.0 << "免税" << 2.0 << 45.0 << "-1" << "100" << "0" << "免税";
    QTest::newRow("return keeps an exemption") << "return" << 1.0 << 45.0 << "免税" << -1.0 << 45.0 << "1" << "-50" << "0" << "免税";
}

// Builds the line in memory, runs one command on it and checks the figures that depend on quantity
// and price. No window or dataset takes part, so a failure here points at the rules themselves.
void TestSalesLineCommands::lineRules()
{
    QFETCH(QString, command);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(QString, note);
    Order_Money_Line l;
    l.quantity = D(quantity);
    l.listPrice = D(50);
    l.rate = D(10);
    l.price = D(price);
    l.stock = M("7");
    l.costPrice = M("30");
    l.taxRates = {M("5"), M("3"), Currency()};
    l.note = note;
    l.taxFree = note == QStringLiteral("免税");   // the line's exemption, its note its mark
    // With one unit of commission a piece and a points ratio of 1, commission must equal the
    // quantity and points must equal the amount, which keeps the checks below simple.
    l.commissionPerUnit = M("1");
    l.pointsRules.shopRatio = M("1");
    l.pointsRules.itemPoints = Currency();
    Line_Rule_Values r;
    r.taxMode = 0;
    if (command == "return") Make_Returned_Line(l, r);
    else if (command == "sale") Make_Sold_Line(l, r, 0);
    else Step_Line_Quantity(l, r, command == "plus" ? 1 : -1);
    QTEST(l.quantity.toDouble(), "newQuantity");
    QTEST(l.price.toDouble(), "newPrice");
    QFETCH(QString, stockChange);
    QCOMPARE(l.stock - M("7"), Currency::fromString(stockChange));
    QFETCH(QString, gross);
    QCOMPARE(l.gross, Currency::fromString(gross));
    QCOMPARE(l.amount, l.price * l.quantity);
    // The derived figures follow the sign of the quantity. For the return of 3 at 45, discount is
    // 5 x -3 = -15, cost is 30 x -3 = -90, and profit is 15 x -3 less the commission of -3, which
    // is -42.
    QCOMPARE(l.discount, Currency::fromDouble((50 - l.price.toDouble()) * l.quantity.toDouble()));
    QCOMPARE(l.cost, Currency::fromDouble(30 * l.quantity.toDouble()));
    QCOMPARE(l.commission, l.quantity);
    QCOMPARE(l.profit, Currency::fromDouble((l.price.toDouble() - 30) * l.quantity.toDouble() - l.quantity.toDouble()));
    QCOMPARE(l.points, l.amount);
    QFETCH(QString, tax1);
    QCOMPARE(l.taxes[0], Currency::fromString(tax1));
    QTEST(l.note, "newNote");
}

void TestSalesLineCommands::discountSwitchKeepsTheRate()
{
    Order_Money_Line l;
    l.quantity = D(2);
    l.listPrice = D(20);
    l.rate = D(10);
    l.price = D(18);
    l.gross = M("40");
    Line_Rule_Values r;
    // Switching the discount off puts the price back to the list price of 20 but leaves the rate
    // at 10. The later switch on depends on that: 20 less 10 percent is 18, so two pieces give a
    // discount of 4 and an amount of 36.
    Switch_Line_Discount(l, r, 0, false);
    QCOMPARE(l.price, D(20.0));
    QCOMPARE(l.discount, M("0"));
    QCOMPARE(l.amount, D(40.0));
    QCOMPARE(l.rate, D(10.0));
    Switch_Line_Discount(l, r, 0, true);
    QCOMPARE(l.price, D(18.0));
    QCOMPARE(l.discount, M("4"));
    QCOMPARE(l.amount, D(36.0));
    // Percent paid: rate 100 is the list price.
    l.rate = D(100);
    // The third argument selects how the rate is read. With 0, a rate of 100 would take off the
    // whole price; with 1 it means the full 20 is paid.
    Switch_Line_Discount(l, r, 1, true);
    QCOMPARE(l.price, D(20.0));
}

void TestSalesLineCommands::giftAndExemption()
{
    Order_Money_Line l;
    l.quantity = D(2);
    l.listPrice = D(15);
    l.price = D(15);
    l.costPrice = M("9");
    l.taxRates = {M("5"), M("3"), Currency()};
    l.commissionPerUnit = M("2");
    l.pointsRules.shopRatio = M("1");
    l.pointsRules.itemPoints = Currency();
    Line_Rule_Values r;
    // A gift keeps its gross of 2 x 15 = 30 and gives all of it away as discount. The cost still
    // counts, so profit is -2 x 9 = -18, while commission, points and tax fall to 0.
    Make_Gift_Line(l, r);
    QCOMPARE(l.price, D(0.0));
    QCOMPARE(l.gross, M("30"));
    QCOMPARE(l.discount, M("30"));
    QCOMPARE(l.amount, D(0.0));
    QCOMPARE(l.commission, M("0"));
    QCOMPARE(l.profit, M("-18"));
    QCOMPARE(l.points, M("0"));
    QCOMPARE(l.taxes[0], M("0"));
    QCOMPARE(l.note, QString("+"));

    Order_Money_Line t;
    t.quantity = D(1);
    t.amount = D(100);
    t.pointsRules = l.pointsRules;
    t.taxRates = {M("5"), M("3"), Currency()};
    t.taxes = {M("5"), M("3"), Currency()};
    // Exemption clears the tax values but keeps the rates. Switching it off can therefore work out
    // 5 and 3 again from the amount of 100. Points are not affected.
    Set_Line_Tax_Exempt(t, r, true);
    QCOMPARE(t.taxes[0], M("0"));
    QCOMPARE(t.taxes[1], M("0"));
    QCOMPARE(t.taxRates[0], M("5"));
    QCOMPARE(t.note, QString("免税"));
    QCOMPARE(t.points, M("100"));
    Set_Line_Tax_Exempt(t, r, false);
    QCOMPARE(t.taxes[0], M("5"));
    QCOMPARE(t.taxes[1], M("3"));
    QCOMPARE(t.note, QString());
}

// --- the commands on the window -----------------------------------------------------

void TestSalesLineCommands::saleOnAReturnedLine()
{
    Test_Item item{"A1", "退货品", "50"};
    oneLine(item, "-2");
    QCOMPARE(f.money(KU_CUN_SHU_LIANG), M("99"));
    f.lines().Edit();
    f.lines().FieldByName(ZHE_KOU_LV)->SetAsFloat(10);
    f.lines().FieldByName(BEI_ZHU)->SetAsString("旧备注");
    // The stock is set by hand to what it would read after 2 returned pieces came back to 100. The
    // sale command must take those 2 away again.
    f.lines().FieldByName(KU_CUN_SHU_LIANG)->SetAsCurrency(M("102"));
    QVERIFY(f.lines().Post());
    // The price is derived from the list price and the rate, 50 less 10 percent = 45, so the sale
    // total shows 2 x 45 = 90.00. The old note goes.
    action("MenuItem_Sales_Item")->trigger();
    QCOMPARE(f.real(SHU_LIANG), 2.0);
    QCOMPARE(f.real(SHOU_JIA), 45.0);
    QCOMPARE(f.money(KU_CUN_SHU_LIANG), M("100"));
    QCOMPARE(f.text(BEI_ZHU), QString());
    QCOMPARE(f.form->Edit_Total->text(), QString("90.00"));
}

void TestSalesLineCommands::returnKeepsAWeighedQuantity()
{
    oneLine({"W1", "称重品", "10"}, "0.4");
    // Read after the quantity was written, so the comparison below sees only what the return
    // command itself does to the stock.
    const Currency stock = f.money(KU_CUN_SHU_LIANG);
    action("MenuItem_Return_Item")->trigger();
    QCOMPARE(f.real(SHU_LIANG), -0.4);
    QCOMPARE(f.money(KU_CUN_SHU_LIANG), stock + M("0.4"));
    QCOMPARE(f.real(SHI_SHOU_JIN_E), -4.0);
    QVERIFY(f.dialogs->messages().isEmpty());
}

// A weighed line returned and sold again keeps its weight: rounding 2.4 kg
// to 2 (or 2.5 to 2, or 0.5 to nothing) would take stock and money the
// customer did hand back.
void TestSalesLineCommands::weighedLineKeepsItsDecimalsBothWays_data()
{
    // The weight is held as text because it is used three ways: typed into the line, read as a
    // double and read as Currency.
    QTest::addColumn<QString>("weight");
    QTest::addColumn<double>("amount");   // 10.00 a kilogram
    QTest::newRow("2.4 kg") << "2.4" << 24.0;
    QTest::newRow("2.5 kg") << "2.5" << 25.0;
    QTest::newRow("0.5 kg") << "0.5" << 5.0;
    // Three decimals must survive as well: 1.235 x 10.00 = 12.35.
    QTest::newRow("1.235 kg") << "1.235" << 12.35;
}

void TestSalesLineCommands::weighedLineKeepsItsDecimalsBothWays()
{
    QFETCH(QString, weight);
    QFETCH(double, amount);
    // Must be a named variable, since oneLine receives a pointer into its buffer.
    const QByteArray typed = weight.toLatin1();
    oneLine({"W2", "称重品", "10"}, typed.constData());
    const Currency stock = f.money(KU_CUN_SHU_LIANG);
    const double kg = weight.toDouble();
    action("MenuItem_Return_Item")->trigger();
    QCOMPARE(f.real(SHU_LIANG), -kg);
    QCOMPARE(f.money(KU_CUN_SHU_LIANG), stock + Currency::fromString(weight));
    QCOMPARE(f.real(SHI_SHOU_JIN_E), -amount);
    // The way back has to cancel the return exactly: the same weight, the same amount and the
    // stock figure from before.
    action("MenuItem_Sales_Item")->trigger();
    QCOMPARE(f.real(SHU_LIANG), kg);
    QCOMPARE(f.money(KU_CUN_SHU_LIANG), stock);
    QCOMPARE(f.real(SHI_SHOU_JIN_E), amount);
    QVERIFY(f.dialogs->messages().isEmpty());
}

void TestSalesLineCommands::minusOneBecomesAReturnOnlyWithTheRight()
{
    // The session switches to an employee whose Q_TUI_HUO_HUAN_HUO is 0. For that user a step from
    // 1 to 0 is allowed, but the next one, which would make the line a return, is refused with a
    // message.
    Change_Session().Employee_Code = QStringLiteral("c1");
    Sql_Exec(Shared_Connection(), "insert into YUAN_GONG_BIAO (ID, DAI_MA, ZHUANG_TAI, Q_TUI_HUO_HUAN_HUO) "
                                  "values (2, 'c1', 1, 0)");
    oneLine({"Z1", "零数量", "10"});
    action("MenuItem_Quantity_Reduce")->trigger();
    QCOMPARE(f.real(SHU_LIANG), 0.0);
    QCOMPARE(f.money(ZONG_JIN_E), M("0"));
    // A line with quantity 0 stays in the sale and is drawn in red. Once the quantity is 1 again,
    // the colour is an invalid QColor, meaning no special colour.
    QCOMPARE(f.form->Row_Text_Color(0), QColor(Qt::red));
    action("MenuItem_Quantity_Reduce")->trigger();
    QCOMPARE(f.dialogs->lastText(), QString("当前用户无此模块权限，请以管理员admin身份登陆操作。"));
    QCOMPARE(f.real(SHU_LIANG), 0.0);
    action("MenuItem_Quantity_Add")->trigger();
    QCOMPARE(f.real(SHU_LIANG), 1.0);
    QVERIFY(!f.form->Row_Text_Color(0).isValid());
    // Puts the admin user back for the tests that follow.
    Change_Session().Employee_Code = QStringLiteral("admin");
}

void TestSalesLineCommands::deleteAsksAndRespectsALockedSale()
{
    // Written before oneLine opens the window. Under this setting an emptied sale shows a rate of
    // 100.00, as checked below.
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set ZHE_KOU_LEI_XING=1");
    oneLine({"D1", "删除品", "10"});
    // Gives the card box a value, so that the check after the delete can tell that it was cleared.
    f.form->Edit_Card_Id->setText("9");
    f.dialogs->answer(DialogAnswer::No);
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_Delete);
    QCOMPARE(f.dialogs->lastText(), QString("确认删除 ？"));
    QCOMPARE(f.lines().RecordCount(), 1);
    f.dialogs->answer(DialogAnswer::Yes);
    // Removing the last line also resets the sale-level boxes: the discount rate, the card number
    // and the price type.
    action("MenuItem_Delete_Item")->trigger();
    QCOMPARE(f.lines().RecordCount(), 0);
    QCOMPARE(f.form->Edit_Discount_Rate->text(), QString("100.00"));
    QCOMPARE(f.form->Edit_Card_Id->text(), QString());
    QCOMPARE(f.form->ComboBox_Price_Type->currentIndex(), 0);

    // A paid sale kept on screen.
    f.scan("D1");
    f.form->Lock_Paid_Sale();
    // On a locked sale the refusal must come before the confirmation, so the number of questions
    // asked may not grow.
    const int asked = f.dialogs->questions().size();
    Window_Click(f.form->BitBtn_Delete_Item);
    QCOMPARE(f.dialogs->lastText(), QString("销售单已结账和锁定，不能删除。要开始，请重新扫描或清空(F4)。"));
    QCOMPARE(f.dialogs->questions().size(), asked);
    QCOMPARE(f.lines().RecordCount(), 1);
    // The lock covers the direction commands as well: the quantity stays 1 instead of turning to
    // -1.
    action("MenuItem_Return_Item")->trigger();
    QCOMPARE(f.real(SHU_LIANG), 1.0);
}

void TestSalesLineCommands::discountAndExemptionOnTheWindow()
{
    f.addTax("T5", "5");
    f.addTax("T3", "3");
    Test_Item item{"X2", "折扣品", "20"};
    item.tax1 = "T5";
    item.tax2 = "T3";
    oneLine(item, "2");
    // Writes the figures of a discounted line by hand, and they have to agree with each other: 20
    // less 10 percent is 18, two pieces make 36, the discount is 4 and the gross 40.
    f.lines().Edit();
    f.lines().FieldByName(ZHE_KOU_LV)->SetAsFloat(10);
    f.lines().FieldByName(SHOU_JIA)->SetAsFloat(18);
    f.lines().FieldByName(SHI_SHOU_JIN_E)->SetAsFloat(36);
    f.lines().FieldByName(ZHE_KOU_JIN_E)->SetAsCurrency(M("4"));
    f.lines().FieldByName(ZONG_JIN_E)->SetAsCurrency(M("40"));
    QVERIFY(f.lines().Post());
    action("MenuItem_No_Discount")->trigger();
    QCOMPARE(f.real(SHOU_JIA), 20.0);
    QCOMPARE(f.money(ZHE_KOU_JIN_E), M("0"));
    QCOMPARE(f.real(SHI_SHOU_JIN_E), 40.0);
    QCOMPARE(f.real(ZHE_KOU_LV), 10.0);
    // The line stores the switch in a flag of its own, apart from the rate, which stays at 10 for
    // the switch back.
    QCOMPARE(f.lines().FieldByName(CAN_YU_DA_ZHE)->AsBoolean(), false);
    action("MenuItem_Do_Discount")->trigger();
    QCOMPARE(f.real(SHOU_JIA), 18.0);
    QCOMPARE(f.money(ZHE_KOU_JIN_E), M("4"));
    QCOMPARE(f.real(SHI_SHOU_JIN_E), 36.0);

    action("MenuItem_No_Tax")->trigger();
    QCOMPARE(f.money(Tax_Value1), M("0"));
    QCOMPARE(f.money(Tax_Value2), M("0"));
    QCOMPARE(f.money(Tax_Rate1), M("5"));
    QCOMPARE(f.text(BEI_ZHU), QString("免税"));
    // A step keeps the exemption.
    action("MenuItem_Quantity_Add")->trigger();
    QCOMPARE(f.money(Tax_Value1), M("0"));
    // The step before this made the quantity 3, so tax is taken on 3 x 18 = 54: 5 percent is 2.70
    // and 3 percent is 1.62.
    action("MenuItem_Do_Tax")->trigger();
    QCOMPARE(f.money(Tax_Value1), M("2.7"));
    QCOMPARE(f.money(Tax_Value2), M("1.62"));
    QCOMPARE(f.text(BEI_ZHU), QString());
}

void TestSalesLineCommands::refusedSwitchLeavesTheLine()
{
    // Bought at 19: the line's rate of 10 percent off would sell it at 18.
    Test_Item item{"X3", "进价品", "20"};
    item.cost = "19";
    oneLine(item);
    // The discount is switched off before the rate is written, so the line stays at 20 and
    // switching it on again is what would bring the price below cost.
    action("MenuItem_No_Discount")->trigger();
    f.lines().Edit();
    f.lines().FieldByName(ZHE_KOU_LV)->SetAsFloat(10);
    QVERIFY(f.lines().Post());
    QCOMPARE(f.form->Edit_Total->text(), QString("20.00"));
    // Drops earlier messages, because the next check compares the whole list and expects the
    // refusal alone.
    f.dialogs->clear();
    action("MenuItem_Do_Discount")->trigger();
    QCOMPARE(f.dialogs->messages(), QStringList{QString("X3商品售价低于进价，不能销售!")});
    // The line and the total as they were; the line still takes no discount.
    QCOMPARE(f.real(SHOU_JIA), 20.0);
    QCOMPARE(f.real(SHI_SHOU_JIN_E), 20.0);
    QCOMPARE(f.money(ZHE_KOU_JIN_E), M("0"));
    QCOMPARE(f.lines().FieldByName(CAN_YU_DA_ZHE)->AsBoolean(), false);
    QCOMPARE(f.form->Edit_Total->text(), QString("20.00"));
}

void TestSalesLineCommands::noteAndListing()
{
    oneLine({"N1", "备注品", "10"});
    // The spaces around the text are deliberate: the note must be stored exactly as entered,
    // without trimming.
    f.dialogs->answerInput(" 轻放 ");
    action("MenuItem26")->trigger();
    QCOMPARE(f.text(BEI_ZHU), QString(" 轻放 "));
    action("MenuItem_Item_Information")->trigger();
    const QString text = f.dialogs->lastText();
    QVERIFY2(text.startsWith(QString("条码 : N1\r\n品名 : 备注品\r\n")), qPrintable(text));
    // Line breaks separate the entries of the listing, and none follows the last one.
    QVERIFY(!text.endsWith(QString("\r\n")));
    QVERIFY(text.contains(QString("数量 : 1.00")));
}

void TestSalesLineCommands::f2MovesTheCodeToTheCardBox()
{
    f.open();
    Sql_Exec(Shared_Connection(), "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI, MIAN_SHUI) "
                                  "values (1001, '1001', '卡主', 1, 0)");
    // Counts the clicks on the find button. F2 must start the card search exactly once, besides
    // moving the code from one box to the other.
    QSignalSpy finds(f.form->BitBtn_Find_Member, &QPushButton::clicked);
    f.form->Edit_Barcode->setText("1001");
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_F2);
    QCOMPARE(f.form->Edit_Card_Id->text(), QString("1001"));
    QCOMPARE(f.form->Edit_Barcode->text(), QString());
    QCOMPARE(finds.count(), 1);
}

void TestSalesLineCommands::f4KeepsALockedSalesman()
{
    oneLine({"S1", "销售员品", "10"});
    f.form->ComboBox_Salesman->setEditText("张三");
    action("MenuItem_Lock_Salesman")->trigger();
    QVERIFY(action("MenuItem_Lock_Salesman")->isChecked());
    // F4 empties the sale, yet the locked salesman keeps his name and the box stays disabled.
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_F4);
    QCOMPARE(f.lines().RecordCount(), 0);
    QCOMPARE(f.form->ComboBox_Salesman->currentText(), QString("张三"));
    QVERIFY(!f.form->ComboBox_Salesman->isEnabled());
    // Released: the box is emptied and enabled.
    action("MenuItem_Lock_Salesman")->trigger();
    QVERIFY(f.form->ComboBox_Salesman->isEnabled());
    QCOMPARE(f.form->ComboBox_Salesman->currentText(), QString());
}

void TestSalesLineCommands::dateChangeStampsEveryLine()
{
    // Two lines are needed to show that the new date reaches the whole sale and not just the
    // current line.
    f.addItem({"T1", "一", "1"});
    f.addItem({"T2", "二", "2"});
    f.open();
    f.scan("T1");
    f.scan("T2");
    f.form->DateEdit1->setEnabled(true);
    f.form->DateEdit1->setDate(QDate(2026, 1, 2));
    // The walk starts from First() because scanning has moved the cursor. Each line must carry the
    // chosen day at midnight.
    for (f.lines().First(); !f.lines().Eof(); f.lines().Next())
        QCOMPARE(f.lines().FieldByName(SHI_JIAN)->AsDateTime(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    // "日期格式" keeps the program's fixed formats: the sale and its date box
    // stay as they were, and the cashier is told the formats are fixed.
    f.dialogs->clear();
    f.form->MenuItem_Date_Format->trigger();
    QCOMPARE(f.dialogs->messages().size(), 1);
    QVERIFY(f.dialogs->messages()[0].startsWith(QStringLiteral("本系统的日期格式是固定的，不需要设置")));
    QCOMPARE(f.form->DateEdit1->displayFormat(), Program_Date_Formats().shortDate);
    QCOMPARE(f.form->DateEdit1->text(), QString("2026-01-02"));
    QCOMPARE(f.lines().RecordCount(), 2);
}

void TestSalesLineCommands::shippingNoteOnlyWithTheFile()
{
    f.open();
    // Removes shipping details left from before, so that the first popup finds none and disables
    // the print entry.
    Forget_Open_Sale_Shipping();
    // Calling the popup handler is what refreshes the enabled state, so it has to run again after
    // the file is written.
    f.form->PopupMenu_ShippingPopup();
    QVERIFY(!action("MenuItem_Print_Shipping_Information")->isEnabled());
    Shipping_Details d;
    d.name = QStringLiteral("李四");
    d.address = QStringLiteral("人民路1号");
    d.sendDate = QStringLiteral("2026-03-04");
    d.sendAmount = QStringLiteral("5.00");
    Write_Shipping_File(d);
    f.form->PopupMenu_ShippingPopup();
    QVERIFY(action("MenuItem_Print_Shipping_Information")->isEnabled());

    // No template: its name is the message.
    QFile::remove(ReportEngine::templatePath(QStringLiteral("shipping.lrf")));
    f.form->MenuItem_Print_Shipping_InformationClick();
    QCOMPARE(f.dialogs->lastText(), QString("shipping.lrf。"));

    // Brings back the template removed above, which the preview needs.
    Install_Shipped_Files();
    QStringList shown;
    const QString pdf = Program_Path(QStringLiteral("shipping_note.pdf"));
    // The hook receives the filled report, so its memo texts can be read without a preview on
    // screen. It holds references to local variables and must be cleared before this test ends.
    Set_Report_Output_Hook([&](ReportEngine& r, ReportAction a) {
        QCOMPARE(a, ReportAction::Preview);
        for (const char* n : {"Memo_Consignee_Value", "Memo_Address_Value", "Memo_Send_Date_Value",
                              "Memo_Send_Amount", "Memo_Print_Date"})
            shown << r.text(QString::fromLatin1(n));
        QVERIFY(r.exportPdf(pdf));
        // Saves a picture of the page for viewing by eye, and only when the environment variable
        // is set. No check depends on it.
        if (!qEnvironmentVariableIsEmpty("CORVANE_LOOK")) r.renderPage(0, 90).save(qEnvironmentVariable("CORVANE_LOOK") + "/shipping.png");
    });
    f.form->MenuItem_Print_Shipping_InformationClick();
    Set_Report_Output_Hook({});
    // The memo texts are read as they stand in the report. Memo_Send_Amount holds the caption and
    // not the 5.00, and the print date still shows its [Date] and [Time] placeholders.
    QCOMPARE(shown, QStringList({"李四", "人民路1号", "2026-03-04", "运    费：", "打印时间: [Date] [Time]"}));
    // A rough check that the export wrote a real page; the content is checked through the memo
    // texts.
    QVERIFY(QFileInfo(pdf).size() > 1000);
    Forget_Open_Sale_Shipping();
}

void TestSalesLineCommands::salesSlipKeepsTheSale()
{
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set XIAN_SHI_LIE_BIAO=0");
    oneLine({"P1", "打印品", "10"});
    // With a printer installed the slip of the open sale shows, with its line.
    Install_Shipped_Files();
    // Replaces the system's printer list and default printer, so the result does not depend on the
    // machine running the test.
    Set_Printer_Query([] { return QStringList{QStringLiteral("Office")}; }, [] { return QStringLiteral("Office"); });
    // A failed QCOMPARE returns early, so a scope guard does the restoring. The report hook below
    // has one for the same reason, and because it refers to the local rows.
    auto restorePrinters = qScopeGuard([] { Set_Printer_Query({}, {}); });
    // Tells the failures apart: -1 means the hook never ran, -2 means the report had no sales data
    // source, and otherwise it is the number of lines on the slip.
    int rows = -1;
    Set_Report_Output_Hook([&](ReportEngine& r, ReportAction) {
        const ReportDataSource* lines = r.dataSource(QStringLiteral("frDBDataSet_Sales"));
        rows = lines ? lines->rowCount() : -2;
    });
    auto restoreHook = qScopeGuard([] { Set_Report_Output_Hook({}); });
    action("MenuItem13")->trigger();
    QCOMPARE(f.dialogs->lastText(), QString());
    QCOMPARE(rows, 1);
    QCOMPARE(f.lines().RecordCount(), 1);
    // Showing the slip must not store the sale: the line stays on screen and XIAO_SHOU_BIAO stays
    // empty.
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from XIAO_SHOU_BIAO").toInt(), 0);
}

void TestSalesLineCommands::gridKeysAndKeyList()
{
    oneLine({"G1", "键盘品", "10"});
    // Hands a key event directly to the grid's handler, so the grid needs no focus, and the
    // modifiers decide whether a key counts as a command.
    auto key = [&](int k, Qt::KeyboardModifiers m, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, k, m, text);
        f.form->DBGrid_SalesKeyDown(&e);
    };
    key(Qt::Key_Plus, Qt::KeypadModifier, "+");
    QCOMPARE(f.real(SHU_LIANG), 2.0);
    key(Qt::Key_Plus, Qt::ShiftModifier, "+");
    QCOMPARE(f.real(SHU_LIANG), 3.0);
    key(Qt::Key_Minus, Qt::KeypadModifier, "-");
    QCOMPARE(f.real(SHU_LIANG), 2.0);
    // A plain minus (no Shift, not the keypad) is no command in the grid.
    key(Qt::Key_Minus, Qt::NoModifier, "-");
    QCOMPARE(f.real(SHU_LIANG), 2.0);
    // With the answer No, Delete only asks and the line stays.
    f.dialogs->answer(DialogAnswer::No);
    key(Qt::Key_Delete, Qt::NoModifier, QString());
    QCOMPARE(f.dialogs->lastText(), QString("确认删除 ？"));

    // Alt+H shows and hides the key list.
    const bool shown = !f.form->Memo_Keys->isHidden();
    QApplication::setActiveWindow(f.form);
    f.form->Edit_Barcode->setFocus();
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_H, Qt::AltModifier);
    QCOMPARE(!f.form->Memo_Keys->isHidden(), !shown);
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_H, Qt::AltModifier);
    QCOMPARE(!f.form->Memo_Keys->isHidden(), shown);
}

// Provides main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSalesLineCommands)
#include "test_sales_line_commands.moc"
