// The sales window's totals, pole display, live search, checkout hand-over
// and life: driven through its boxes and keys.
#include "sales_window_fixture.h"

#include "checkout/shipping_details.h"
#include "devices/device_sinks.h"
#include "shell/unit_main.h"
#include "support/window_input.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QtTest>

using namespace Sale_Line;

namespace {

// Builds the exact bytes expected for one total: an ESC Q A with nothing before its carriage
// return, ESC s2, then ESC Q A with the figure and a closing carriage return. The first literal is
// wrapped in QByteArray so that + joins bytes; two plain C strings cannot be added. A letter from
// A to F straight after \x1b would be read as part of the hex escape.
QByteArray Total_On_Display(const char* total)
{
    return QByteArray("\x1bQA\r\x1bs2\x1bQA") + total + '\r';
}

} // namespace

// Qt Test runs the private slots in the order declared here, and runs a test once for each row of
// the slot with the same name plus _data. The tests share one fixture and one list of hand-overs,
// both put back by init() before each run. Data the window needs goes into the database before
// f.open(); after that the test acts on the boxes and reads the boxes, the lines, the dialogs or
// the hand-overs.
class TestSalesTotalsCheckout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void poleDisplayShowsEveryTotal();
    void totalsAndCaption();
    void shippingTypedMovesTheTotal();
    void typedFeeCountsWithoutLeavingTheBox_data();
    void gridShowsLineNumbers();
    void statusLineOnShowAndCashierChange();
    void captionKeysMoveTheFocus_data();
    void windowKeysActInTheBoxes();
    void captionKeysMoveTheFocus();
    void typedFeeCountsWithoutLeavingTheBox();
    void handOver();
    void handOverRefusals_data();
    void handOverRefusals();
    void roundingPushesTheRemainderIntoOneLine_data();
    void roundingPushesTheRemainderIntoOneLine();
    void checkoutUnroundedWhenNoLineCanTakeTheRemainder();
    void enterOnEmptyBox_data();
    void enterOnEmptyBox();
    void liveSearchOnlyForTypedKeys();
    void pickingAHitAddsTheItem();
    void hitListPrefixHitsFirstThenContainingInIdOrder();
    void totalBoxesShowTheirWholeValue();
    void oneKeyCommandsOnEmptyBox_data();
    void oneKeyCommandsOnEmptyBox();
    void closing_data();
    void closing();
    void tillTypedBeforeTheCheckout();
    void emptySaleCommand();
    void paidSaleShownThroughTheOpenSale();
    void creationClearsExchangeFilesAndDelivery();
    void rightsLockBoxes_data();
    void rightsLockBoxes();
    void windowKeepsItsWidthWhileSelling();
    void netTotalOnlyShows();

private:
    // Scans the barcode the given number of times, one scan after the other.
    void sell(const QString& barcode, int times = 1);
    // Started once in initTestCase(), reset before and closed after each run, finished in
    // cleanupTestCase().
    Sales_Window_Fixture f;
    // Each checkout that goes through adds one entry by way of the opener set in initTestCase().
    // An empty list therefore means that the checkout was refused or never started.
    QList<Payment_Hand_Over> m_handOvers;
};

void TestSalesTotalsCheckout::initTestCase()
{
    // QVERIFY2 leaves the function when the fixture does not start, and Qt Test then runs none of
    // the tests.
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
    // The opener stands in for the payment window: it only notes what it is given. The sale stays
    // open after a checkout, so a test can pay several times and look at the lines afterwards.
    Set_Payment_Window_Opener([this](const Payment_Hand_Over& h) { m_handOvers << h; });
}

void TestSalesTotalsCheckout::init()
{
    f.reset();
    // Tests compare the size of the list and read it by index, so entries of an earlier test or
    // data row must be gone.
    m_handOvers.clear();
}

void TestSalesTotalsCheckout::cleanup()
{
    // Qt Test calls this after a failed test as well, so the next one does not meet the old
    // window. The pole display test has already closed it by then, so close() has to bear a second
    // call.
    f.close();
}

void TestSalesTotalsCheckout::cleanupTestCase()
{
    // The opener holds a pointer to this object, so it is taken out before the object goes.
    Set_Payment_Window_Opener({});
    f.finish();
}

void TestSalesTotalsCheckout::sell(const QString& barcode, int times)
{
    // Each pass is a scan of its own, not one scan with a quantity. Repeated scans of an item
    // gather in one line: three scans of A1 leave a single record in
    // paidSaleShownThroughTheOpenSale().
    for (int i = 0; i < times; ++i) f.scan(barcode);
}

void TestSalesTotalsCheckout::poleDisplayShowsEveryTotal()
{
    PtyPair pty;
    QVERIFY(pty.ok());
    // The display's port name leads to one end of a pseudo terminal, and the test reads the other
    // end. The name must be the same as the DUAN_KOU written to the settings table below, and both
    // are in place before the window opens.
    Route_Port(QStringLiteral("COM3"), pty.slavePath());
    Sql_Exec(Shared_Connection(), "update XIAN_SHI_PING_SHE_ZHI_BIAO set QI_YONG=1, DUAN_KOU='COM3', BO_TE_LV='9600'");
    f.addItem({"A1", "甲", "3"});
    f.addItem({"B2", "乙", "2.5"});
    f.open();
    // Drops whatever opening the window sent, so that the next read holds the bytes of the first
    // scan alone.
    pty.readNow(20);
    f.scan("A1");
    // The whole read is compared, so a total sent twice for one scan fails too. The figures run
    // 3.00, then 3 + 3 = 6.00, then 6 + 2.50 = 8.50.
    QCOMPARE(pty.readNow(20), Total_On_Display("3.00"));
    f.scan("A1");
    QCOMPARE(pty.readNow(20), Total_On_Display("6.00"));
    f.scan("B2");
    QCOMPARE(pty.readNow(20), Total_On_Display("8.50"));
    // a refused line changes no total: nothing is sent
    f.scan("NONE");
    QCOMPARE(pty.readNow(20), QByteArray());
    // emptying the sale ends on zero
    Window_Click(f.form->BitBtn_Empty_Items);
    // Only the end is compared, because totals on the way to zero may be sent first.
    QVERIFY(pty.readNow(20).endsWith(Total_On_Display("0.00")));
    // The table is changed first and the settings are loaded from it last, with the window closed
    // in between, so that later tests do not write to this terminal, which goes away with the
    // function.
    Sql_Exec(Shared_Connection(), "update XIAN_SHI_PING_SHE_ZHI_BIAO set QI_YONG=0");
    f.close();
    Load_Global_Settings();
}

void TestSalesTotalsCheckout::totalsAndCaption()
{
    // Only A1 carries the 10 percent tax. One A1 at 100 and two B2 at 50 give a quantity of 3 and
    // a subtotal of 200. The tax is 10 percent of 100, which is 10, and the total is 210.
    f.addTax("增值税", "10");
    Test_Item a{"A1", "甲", "100"};
    a.tax1 = "增值税";
    f.addItem(a);
    f.addItem({"B2", "乙", "50"});
    f.open();
    // Set by the test so that the gaps in the caption compared below are known.
    f.form->Caption_Padding = "  ";
    sell("A1");
    sell("B2", 2);
    QCOMPARE(f.form->Edit_Quantity->text(), QString("3.00"));
    QCOMPARE(f.form->Edit_Subtotal->text(), QString("200.00"));
    QCOMPARE(f.form->Edit_SubTotal1->text(), QString("200.00"));
    QCOMPARE(f.form->Edit_Tax->text(), QString("10.00"));
    // the rate follows the tax box when the tax changes (only the first line
    // brought a tax)
    QCOMPARE(f.form->Edit_Tax_Rate->text(), QString("10.00"));
    // The points follow the 200.00 before tax, not the 210.00 to pay.
    QCOMPARE(f.form->Edit_Point->text(), QString("200.00"));
    QCOMPARE(f.form->Edit_Total->text(), QString("210.00"));
    QCOMPARE(f.form->Panel_Total->text(), QString("210.00"));
    QCOMPARE(f.form->Caption(), QString("销售开单   数量:3.00   合计：210.00"));
    QVERIFY(f.form->Checkout_Allowed);
    QCOMPARE(f.form->Last_Order_Discount, Money_Of("0"));
    // deleting the last line leaves an empty sale at zero
    f.lines().First();
    f.lines().Delete();
    f.lines().First();
    f.lines().Delete();
    QCOMPARE(f.lines().RecordCount(), 0);
    QCOMPARE(f.form->Edit_Total->text(), QString("0.00"));
    // With no lines left the caption drops its figures altogether instead of showing zeros.
    QCOMPARE(f.form->Caption(), QString("销售开单"));
    QVERIFY(!f.form->Checkout_Allowed);
}

void TestSalesTotalsCheckout::shippingTypedMovesTheTotal()
{
    // The total is what the lines come to with their taxes, and the fee.
    f.addTax("VAT", "5");
    // The amounts trace as 100 - 10 discount = 90, 5 percent tax on 90 = 4.50, and 90 + 4.50 + 8
    // fee = 102.50. The fee is not taxed: with tax on 98 the total would be 102.90.
    f.addItem({"A1", "甲", "100", "100", "1", "VAT"});
    f.open();
    sell("A1");
    // Clicked into, typed over, a person's pause, Enter.
    Window_Mouse_Click(f.form->Edit_Discount, Qt::LeftButton);
    f.form->Edit_Discount->selectAll();
    // Window_Type() is given no box, so the click above has to bring the focus to the discount box
    // first.
    Window_Type(QStringLiteral("10"));
    // Lets events still waiting from the click and the typing run before Enter arrives, as they
    // would during a person's pause.
    QCoreApplication::processEvents();
    Window_Key_Click(Qt::Key_Return);
    QCOMPARE(f.form->Edit_Tax->text(), QString("4.50"));
    // setText() moves no focus, so the handler for leaving the box is called directly to apply the
    // fee.
    f.form->Edit_Shipping->setText("8");
    f.form->Edit_ShippingExit();
    QCOMPARE(f.form->Edit_Total->text(), QString("102.50"));
    QCOMPARE(f.form->Edit_Shipping->text(), QString("8.00"));
}

void TestSalesTotalsCheckout::typedFeeCountsWithoutLeavingTheBox_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("payment button") << "button";
    QTest::newRow("payment command") << "command";
    // Enter only applies the fee. The payment of this row then goes through the same direct call
    // as the "command" row.
    QTest::newRow("Enter in the fee box, then pay") << "enter";
}

void TestSalesTotalsCheckout::typedFeeCountsWithoutLeavingTheBox()
{
    // The fee is typed and the sale paid at once: no focus change in
    // between applies the fee first.
    QFETCH(QString, how);
    f.addItem({"A1", "甲", "100"});
    f.open();
    sell("A1");
    QCOMPARE(f.form->Edit_Total->text(), QString("100.00"));
    // With the old figure selected, the typed 8 replaces it instead of being added to its digits.
    f.form->Edit_Shipping->selectAll();
    Window_Type_Into(f.form->Edit_Shipping, "8");
    if (how == "enter") {
        Window_Key_Into(f.form->Edit_Shipping, Qt::Key_Return);
        // Enter alone already moves the total, 100 + 8 = 108.00, and writes the fee back with two
        // decimals.
        QCOMPARE(f.form->Edit_Total->text(), QString("108.00"));
        QCOMPARE(f.form->Edit_Shipping->text(), QString("8.00"));
    }
    // The button row sends a click through the window; the other two call the handler itself. In
    // the "button" and "command" rows nothing has applied the fee yet, so the checkout must take
    // it from the box.
    if (how == "button") Window_Click(f.form->BitBtn_Payment);
    else f.form->BitBtn_PaymentClick();
    QCOMPARE(m_handOvers.size(), 1);
    QCOMPARE(m_handOvers[0].amountDue, Currency::fromString("108.00"));
    QCOMPARE(f.form->Edit_Shipping->text(), QString("8.00"));
    // The fee is not pushed into the line's price.
    QCOMPARE(Currency::fromDouble(f.real(SHI_SHOU_JIN_E)), Money_Of("100"));
    QCOMPARE(Currency::fromDouble(f.real(SHOU_JIA)), Money_Of("100"));
    QVERIFY(f.dialogs->messages().isEmpty());
}

void TestSalesTotalsCheckout::gridShowsLineNumbers()
{
    f.addItem({"A1", "甲", "1"});
    f.addItem({"B2", "乙", "2"});
    f.addItem({"C3", "丙", "3"});
    f.open();
    sell("A1");
    sell("B2");
    sell("C3");
    TDBGrid* grid = f.form->DBGrid_Sales;
    QCOMPARE(grid->ColumnTitle(0), QString("序号"));
    QVERIFY(grid->ColumnVisible(0));
    // The cast gives null when the column has a different delegate, and the check below then ends
    // the test before the pointer is used.
    auto* numbers = dynamic_cast<Sales_Line_Number_Delegate*>(grid->itemDelegateForColumn(0));
    QVERIFY(numbers);
    for (int row = 0; row < 3; ++row) {
        // initStyleOption() fills in the text the delegate would paint, so the numbers can be read
        // without painting. Rows count from 0 and the numbers from 1, so row 0 must give "1".
        QStyleOptionViewItem option;
        numbers->initStyleOption(&option, grid->model()->index(row, 0));
        QCOMPARE(option.text, QString::number(row + 1));
    }
}

void TestSalesTotalsCheckout::statusLineOnShowAndCashierChange()
{
    // The texts are set before the window opens, and the checks compare with Look(), so they hold
    // for whatever wording is set here.
    Change_Look().Status_Hint_Prefix = QStringLiteral("信息提示：");
    Change_Look().Status_Default_Text = QStringLiteral("欢迎使用");
    f.open();
    QCOMPARE(f.form->Status_Text(0), Look().Status_Hint_Prefix);
    QCOMPARE(f.form->Status_Text(1), Look().Status_Default_Text);
    // A relogin sets the cashier box through the link.
    f.form->Link_Edit_Cashier()->setText("0002");
    QCOMPARE(f.form->Status_Text(2), QString("操作员：0002"));

    // Hovering a control shows its hint in the second panel; leaving puts
    // the window's texts back.
    auto hover = [](QWidget* control, QEvent::Type type) {
        Window_Hover(control);
        if (type == QEvent::Leave) Window_Hover_Away(control);
    };
    const QString pickHint = QStringLiteral("点击此按钮，浏览选择所有商品。快捷键：空格键。");
    hover(f.form->BitBtn_Select_Items, QEvent::Enter);
    QCOMPARE(f.form->Status_Text(1), pickHint);
    // A foreign text is put into the first panel while the pointer is on the button. Without it
    // the next check would pass even if leaving restored the second panel alone.
    f.form->Set_Status_Text(0, QStringLiteral("y"));
    hover(f.form->BitBtn_Select_Items, QEvent::Leave);
    QCOMPARE(f.form->Status_Text(0), Look().Status_Hint_Prefix);
    QCOMPARE(f.form->Status_Text(1), Look().Status_Default_Text);
    // A combo box goes through the same steps as the button, to show that the hint does not depend
    // on the kind of control.
    hover(f.form->ComboBox_Price_Type, QEvent::Enter);
    QCOMPARE(f.form->Status_Text(1), QStringLiteral("在此处修改当前销售价格类型，用上下方向键可快速选择。快速切入键：Alt+T。"));
    hover(f.form->ComboBox_Price_Type, QEvent::Leave);
    QCOMPARE(f.form->Status_Text(1), Look().Status_Default_Text);
}

void TestSalesTotalsCheckout::captionKeysMoveTheFocus_data()
{
    QTest::addColumn<int>("key");
    // The object name, by which the test finds the box. A renamed box fails at QVERIFY(target).
    QTest::addColumn<QString>("box");
    QTest::newRow("Alt+C") << int(Qt::Key_C) << "Edit_Discount_Rate";
    QTest::newRow("Alt+V") << int(Qt::Key_V) << "Edit_Discount";
    QTest::newRow("Alt+O") << int(Qt::Key_O) << "Edit_Point";
    QTest::newRow("Alt+I") << int(Qt::Key_I) << "Edit_Shipping";
    QTest::newRow("Alt+P") << int(Qt::Key_P) << "Edit_Promo_Code";
    QTest::newRow("Alt+Z") << int(Qt::Key_Z) << "Edit_Total";
    QTest::newRow("Alt+S") << int(Qt::Key_S) << "ComboBox_Salesman";
}

void TestSalesTotalsCheckout::captionKeysMoveTheFocus()
{
    QFETCH(int, key);
    QFETCH(QString, box);
    f.open();
    // Without an active window QApplication::focusWidget() gives null and shortcuts do not fire,
    // so the test waits until the window is active.
    QApplication::setActiveWindow(f.form);
    QVERIFY(QTest::qWaitForWindowActive(f.form));
    QWidget* target = f.form->findChild<QWidget*>(box);
    QVERIFY(target);
    // The caption shows its key underlined, not as "&".
    bool found = false;
    // Looks for the label whose buddy is the target. text() returns the raw caption with its "&",
    // and Qt makes the Alt shortcut from that mark and the buddy together, so both have to be
    // there.
    for (QLabel* l : f.form->findChildren<QLabel*>())
        if (l->buddy() == target) {
            found = true;
            QVERIFY(l->text().contains('&'));
        }
    QVERIFY(found);
    // Starts from the barcode box, so that the focus has to move for the check to pass.
    f.form->Edit_Barcode->setFocus();
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key(key), Qt::AltModifier);
    QWidget* focus = QApplication::focusWidget();
    // The focus may also sit on a direct child of the target, such as the line edit inside a combo
    // box.
    QVERIFY(focus == target || (focus && focus->parentWidget() == target));
    // The letter of the shortcut must not be typed into the box that had the focus.
    QCOMPARE(f.form->Edit_Barcode->text(), QString());
}

void TestSalesTotalsCheckout::windowKeysActInTheBoxes()
{
    // The window's own keys reach it while a box of it has the focus.
    f.addItem({"A1", "甲", "4.5"});
    f.open();
    QApplication::setActiveWindow(f.form);
    QVERIFY(QTest::qWaitForWindowActive(f.form));
    sell("A1");
    f.form->Edit_Barcode->setFocus();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.form->Edit_Barcode));
    // End: checkout.
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_End);
    QCOMPARE(m_handOvers.size(), 1);
    QCOMPARE(m_handOvers[0].amountDue, Currency::fromString("4.50"));
    // Esc first clears what is typed, the window stays.
    Window_Type_Into(f.form->Edit_Barcode, "123");
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_Escape);
    QCOMPARE(f.form->Edit_Barcode->text(), QString());
    QVERIFY(f.form->isVisible());
    // F1 brings the focus back to the barcode box.
    f.form->Edit_Card_Id->setFocus();
    Window_Key_Into(f.form->Edit_Card_Id, Qt::Key_F1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.form->Edit_Barcode));
    // Neither the checkout, nor the cleared "123", nor F1 has added or removed a line.
    QCOMPARE(f.lines().RecordCount(), 1);
}

void TestSalesTotalsCheckout::handOver()
{
    f.addItem({"A1", "甲", "4.5"});
    Sql_Exec(Shared_Connection(), "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JI_FEN_BI) values (1, 'M9', '李四', 0)");
    f.open();
    sell("A1", 2);
    f.form->BitBtn_PaymentClick();
    QCOMPARE(m_handOvers.size(), 1);
    // The caption carries the till number, here 01.
    QCOMPARE(m_handOvers[0].caption, QString("收银结账 - ( 收银台/桌号：01 )"));
    QCOMPARE(m_handOvers[0].amountDue, Currency::fromString("9.00"));
    // The first hand-over has no member and no card text: two A1 at 4.50 make 9.00 due, the card
    // is not locked and the payment card is empty.
    QCOMPARE(m_handOvers[0].businessType, 0);
    QVERIFY(!m_handOvers[0].memberCardLocked);
    QCOMPARE(m_handOvers[0].paymentMemberCard, QString());
    QVERIFY(f.dialogs->messages().isEmpty());

    // a loaded member's card is handed over locked; a typed card that found
    // no member is handed over only as the member card
    f.form->Edit_Card_Id->setText(" M9 ");
    // The test fills the member query itself instead of going through the window's look-up. The
    // SQL is set first because the parameter comes from it, and the parameter is filled before the
    // query opens.
    f.form->ZQuery_HUI_YUAN_BIAO->SetSQL("select * from HUI_YUAN_BIAO where KA_HAO=:KA_HAO");
    f.form->ZQuery_HUI_YUAN_BIAO->ParamByName("KA_HAO")->SetAsString("M9");
    f.form->ZQuery_HUI_YUAN_BIAO->Open();
    f.form->BitBtn_PaymentClick();
    QCOMPARE(m_handOvers.size(), 2);
    QVERIFY(m_handOvers[1].memberCardLocked);
    // The two card fields differ on purpose: memberCardText keeps the spaces typed in the box,
    // while paymentMemberCard is trimmed to "M9".
    QCOMPARE(m_handOvers[1].memberCardText, QString(" M9 "));
    QCOMPARE(m_handOvers[1].paymentMemberCard, QString("M9"));
    // With the query closed no member is loaded, but the card text is still in the box. The lock
    // follows the query, and the payment card follows the text.
    f.form->ZQuery_HUI_YUAN_BIAO->Close();
    f.form->BitBtn_PaymentClick();
    QCOMPARE(m_handOvers.size(), 3);
    QVERIFY(!m_handOvers[2].memberCardLocked);
    QCOMPARE(m_handOvers[2].paymentMemberCard, QString("M9"));
}

void TestSalesTotalsCheckout::handOverRefusals_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty sale") << "empty" << "销售栏商品为空，不能结账。";
    QTest::newRow("paid sale kept on screen") << "locked" << "此单已结账，不能重复结账。要开始新的销售，请重新扫描。";
    // The line is still in the sale here, yet the message is the one for an empty sale: once the
    // data change handler has run on a locked sale, that refusal comes instead of the one for a
    // paid sale.
    QTest::newRow("locked sale after its data changed") << "locked-changed" << "销售栏商品为空，不能结账。";
}

void TestSalesTotalsCheckout::handOverRefusals()
{
    QFETCH(QString, state);
    QFETCH(QString, message);
    f.addItem({"A1", "甲", "4.5"});
    f.open();
    if (state != "empty") sell("A1");
    // Disabling the grid is enough for the checkout to take the sale as already paid.
    // "locked-changed" starts with "locked" as well, so it passes here and then gets the data
    // change on top.
    if (state.startsWith("locked")) f.form->DBGrid_Sales->setEnabled(false);
    if (state == "locked-changed") f.form->Datasource_SalesDataChange();
    f.form->BitBtn_PaymentClick();
    QCOMPARE(f.dialogs->messages(), QStringList{message});
    QVERIFY(m_handOvers.isEmpty());
    // The form's own focusWidget() is asked, not the application's, so the check holds even when
    // the window is not active.
    QCOMPARE(f.form->focusWidget(), static_cast<QWidget*>(f.form->Edit_Barcode));
}

void TestSalesTotalsCheckout::roundingPushesTheRemainderIntoOneLine_data()
{
    QTest::addColumn<int>("roundingType");
    QTest::addColumn<QString>("due");
    // True where the amount due differs from 12.65, which is what the three lines below come to (5
    // + 2.65 + 5).
    QTest::addColumn<bool>("repriced");   // the rounded total became an order discount
    QTest::newRow("to fen: nothing to push") << 0 << "12.65" << false;
    QTest::newRow("half up to yuan: the lines take 0.35") << 2 << "13.00" << true;
    // 12.65 cut to 12.00 takes 0.65 off the lines, while half up gives 13.00 and adds 0.35. The
    // jiao row adds only 0.05, and even so each of the three lines must change.
    QTest::newRow("cut to yuan: the lines give up 0.65") << 5 << "12.00" << true;
    QTest::newRow("half up to jiao: 12.65 goes up") << 1 << "12.70" << true;
    QTest::newRow("type 6 rounds nothing") << 6 << "12.65" << false;
}

void TestSalesTotalsCheckout::roundingPushesTheRemainderIntoOneLine()
{
    QFETCH(int, roundingType);
    QFETCH(QString, due);
    QFETCH(bool, repriced);
    // The rounding type is stored before f.open(), so the window opens with it in the table.
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set MO_LING_LEI_XING=?", {roundingType});
    f.addItem({"A1", "甲", "5"});
    f.addItem({"B2", "乙", "2.65"});
    f.addItem({"C3", "丙", "5"});
    f.open();
    sell("A1");
    sell("B2");
    sell("C3");
    f.lines().Last();
    f.form->BitBtn_PaymentClick();
    QCOMPARE(m_handOvers.size(), 1);
    QCOMPARE(m_handOvers[0].amountDue, Currency::fromString(due));
    // the lines add up to the amount charged, exactly
    Currency sum;
    // Each amount becomes Currency before it is added, so the sum can be compared exactly, without
    // a tolerance. The loop moves the current line, and f.real() reads from that line.
    for (f.lines().First(); !f.lines().Eof(); f.lines().Next()) sum += Currency::fromDouble(f.real(SHI_SHOU_JIN_E));
    QCOMPARE(sum, Currency::fromString(due));
    // a rounded total is spread over the lines as an order discount; each
    // line's amounts still agree with each other
    const QStringList original{"5", "2.65", "5"};
    // SetRecNo() counts from 1, hence i + 1. With rounding every line must differ from its
    // original amount; without rounding none may.
    for (int i = 0; i < 3; ++i) {
        f.lines().SetRecNo(i + 1);
        const Currency amount = Currency::fromDouble(f.real(SHI_SHOU_JIN_E));
        QCOMPARE(amount != Currency::fromString(original[i]), repriced);
        // A line whose amount moved must have its discount moved with it: ZONG_JIN_E less
        // ZHE_KOU_JIN_E has to give SHI_SHOU_JIN_E again.
        QCOMPARE(f.money(ZONG_JIN_E) - f.money(ZHE_KOU_JIN_E), amount);
    }
    QCOMPARE(f.form->Edit_Total->text(), due);
}

// A gift card alone keeps its value: the rounding (cut to yuan, 50.00) has
// no line to go onto, so the sale goes to the payment window at the 50.50
// its line comes to, without a word.
void TestSalesTotalsCheckout::checkoutUnroundedWhenNoLineCanTakeTheRemainder()
{
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set MO_LING_LEI_XING=5");
    // Scanning the card number sells the card as a line worth its JIN_E, so this sale consists of
    // 50.50 and nothing else.
    Sql_Exec(Shared_Connection(), "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E) values (1, 'GC1', 50.5)");
    f.open();
    f.scan("GC1");
    QCOMPARE(f.form->Edit_Total->text(), QString("50.50"));
    f.form->BitBtn_PaymentClick();
    QCOMPARE(f.dialogs->messages(), QStringList());
    QCOMPARE(m_handOvers.size(), 1);
    QCOMPARE(m_handOvers[0].amountDue, Money_Of("50.5"));
    // The line itself is checked too: a rounding that was tried and given up must not leave a
    // changed amount behind.
    QCOMPARE(Currency::fromDouble(f.real(SHI_SHOU_JIN_E)), Money_Of("50.5"));
    QCOMPARE(f.form->Edit_Total->text(), QString("50.50"));
}

void TestSalesTotalsCheckout::enterOnEmptyBox_data()
{
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<int>("handOvers");
    QTest::newRow("with lines: checkout") << true << 1;
    QTest::newRow("empty sale: nothing") << false << 0;
}

void TestSalesTotalsCheckout::enterOnEmptyBox()
{
    QFETCH(bool, withLines);
    f.addItem({"A1", "甲", "1"});
    f.open();
    if (withLines) sell("A1");
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_Return);
    // QTEST compares with the data column of that name. The size is cast to int because the column
    // holds an int.
    QTEST(int(m_handOvers.size()), "handOvers");
    // On an empty sale Enter stays silent, unlike the payment command, which answers with a
    // message in handOverRefusals().
    QVERIFY(f.dialogs->messages().isEmpty());
}

void TestSalesTotalsCheckout::liveSearchOnlyForTypedKeys()
{
    f.addItem({"690123", "可乐", "3"});
    f.addItem({"690456", "雪碧", "3"});
    f.addItem({"A1", "甲", "1"});
    f.open();
    int now = 1000;
    // The window takes its time from this variable, so each hold time is exactly what the test
    // says, however slow the machine is.
    f.form->Tick_Count = [&now] { return now; };
    // Presses the key, moves the clock on by the hold time, releases it and leaves 100 ms before
    // the next key.
    auto key = [&](char c, int heldMs) {
        Window_Key_Press_Into(f.form->Edit_Barcode, c);
        now += heldMs;
        Window_Key_Release_Into(f.form->Edit_Barcode, c);
        now += 100;
    };
    sell("A1");
    // a scanner holds each key a few milliseconds: no list at the end
    for (char c : QByteArray("6901")) key(c, 4);
    QVERIFY(f.form->ListBox_Barcodes->isHidden());
    f.form->Edit_Barcode->clear();
    // The value is 36 once the box has been emptied, and 30 after a line is posted further down.
    // The next key behaves accordingly: held for 80 ms it opens the list after the emptying, but
    // not after the post.
    QCOMPARE(f.form->Key_Hold_Ms, 36);
    // a scanner's first key on an emptied box is judged by its own hold
    // time: no search, not even for a moment
    int shown = 0;
    // Serves as the context of the connection. It is declared after the counter and so destroyed
    // before it, which ends the connection while the counter still exists.
    QObject watch;
    // Counting inserted rows also catches a list that is filled and cleared again at once, which a
    // look at the hidden state afterwards would miss.
    connect(f.form->ListBox_Barcodes->model(), &QAbstractItemModel::rowsInserted, &watch, [&] { ++shown; });
    key('6', 4);
    key('9', 4);
    QCOMPARE(shown, 0);
    QVERIFY(f.form->ListBox_Barcodes->isHidden());
    f.form->Edit_Barcode->clear();
    // by hand: the first key after an emptied box passes the hold test
    key('6', 80);
    QVERIFY(!f.form->ListBox_Barcodes->isHidden());
    // Both 690123 and 690456 start with "6"; A1 does not match.
    QCOMPARE(f.form->ListBox_Barcodes->count(), 2);
    key('9', 80);
    QCOMPARE(f.form->ListBox_Barcodes->count(), 2);
    // a line posted meanwhile: the next key opens no list, the one after does
    f.lines().Edit();
    QVERIFY(f.lines().Post());
    QCOMPARE(f.form->Key_Hold_Ms, 30);
    QVERIFY(f.form->ListBox_Barcodes->isHidden());
    key('0', 80);
    QVERIFY(f.form->ListBox_Barcodes->isHidden());
    // The box now holds "6904", which leaves 690456 as the single hit.
    key('4', 80);
    QVERIFY(!f.form->ListBox_Barcodes->isHidden());
    QCOMPARE(f.form->ListBox_Barcodes->count(), 1);
    QVERIFY(f.form->ListBox_Barcodes->item(0)->text().contains("690456  雪碧  个"));
}

void TestSalesTotalsCheckout::pickingAHitAddsTheItem()
{
    f.addItem({"690123", "可乐", "3"});
    const int sprite = f.addItem({"690456", "雪碧", "3.5"});
    f.open();
    // Text set by code has no key whose hold time could be judged, and it is searched at once.
    f.form->Edit_Barcode->setText("雪");
    QVERIFY(!f.form->ListBox_Barcodes->isHidden());
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_Down);
    QCOMPARE(f.form->ListBox_Barcodes->currentRow(), 0);
    // Up on the first hit stays there and does not wrap round or leave the list.
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_Up);
    QCOMPARE(f.form->ListBox_Barcodes->currentRow(), 0);
    // With a hit selected, Enter takes that item and not the typed text as a barcode. The line's
    // ID1 must be the id that addItem() returned, and the box is empty for the next scan.
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_Return);
    QVERIFY(f.form->ListBox_Barcodes->isHidden());
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(f.text(ID1), QString::number(sprite));
    QCOMPARE(f.form->Edit_Total->text(), QString("3.50"));
    QCOMPARE(f.form->Edit_Barcode->text(), QString());
}

void TestSalesTotalsCheckout::hitListPrefixHitsFirstThenContainingInIdOrder()
{
    // Ids far apart: the containing pass reaches the last one only in a
    // later slice, after the first list is shown.
    for (const auto& [id, name] : {std::pair{11, "甲乙"}, std::pair{50000, "乙丁"}, std::pair{900000, "丙乙"},
                                   std::pair{900001, "丁"}})
        Sql_Exec(Shared_Connection(),
                 "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, KU_CUN_SHU_LIANG, JIN_JIA, ZHUANG_TAI, "
                 "DAN_WEI) values (?,?,?,1,1,1,1,'个')",
                 {id, QStringLiteral("B%1").arg(id), QString::fromUtf8(name)});
    f.open();
    // Three names contain the text: 甲乙 with id 11, 乙丁 with 50000 and 丙乙 with 900000. 乙丁 begins
    // with it and so comes first, ahead of the lower id 11.
    f.form->Edit_Barcode->setText("乙");
    QVERIFY(!f.form->ListBox_Barcodes->isHidden());
    // the name that starts with the text first, then the rest by id
    QVERIFY(f.form->ListBox_Barcodes->item(0)->text().contains("乙丁"));
    // Waits with the event loop running, because the rest of the hits arrive after setText() has
    // returned.
    QTRY_COMPARE(f.form->ListBox_Barcodes->count(), 3);
    QVERIFY(f.form->ListBox_Barcodes->item(1)->text().contains("甲乙"));
    QVERIFY(f.form->ListBox_Barcodes->item(2)->text().contains("丙乙"));
    // a changed text starts over
    f.form->Edit_Barcode->setText("丁");
    // Only the hits of the new text may remain: 丁 begins with it, 乙丁 contains it. The order is
    // again by kind of hit before id, since 900001 stands above 50000.
    QTRY_COMPARE(f.form->ListBox_Barcodes->count(), 2);
    QVERIFY(f.form->ListBox_Barcodes->item(0)->text().contains("900001 < B900001  丁"));
    QVERIFY(f.form->ListBox_Barcodes->item(1)->text().contains("乙丁"));
}

void TestSalesTotalsCheckout::totalBoxesShowTheirWholeValue()
{
    f.open();
    // The window gets its size before the boxes are measured, and the events are run so that the
    // layout has given them their final widths.
    f.form->resize(1024, 700);
    QCoreApplication::processEvents();
    // the window fits a 1024 x 768 screen
    QVERIFY2(f.form->minimumSizeHint().width() <= 1024, qPrintable(QString::number(f.form->minimumSizeHint().width())));
    // The figure goes through the money format in the settings, so the width is measured for the
    // text a sale of that size would show.
    const QString widest = Format_Money(Settings().Money_Format, Currency::fromString("9999999.99"));
    for (QLineEdit* e : {f.form->Edit_Quantity, f.form->Edit_Subtotal, f.form->Edit_SubTotal1, f.form->Edit_Discount,
                         f.form->Edit_Point, f.form->Edit_Tax, f.form->Edit_Shipping, f.form->Edit_Total}) {
        // The figure is set first and measured afterwards, because the width needed depends on the
        // font the box has with that text in it.
        e->setText(widest);
        QVERIFY2(Line_Edit_Width_For(e, widest) <= e->width(),
                 qPrintable(e->objectName() + QStringLiteral(" %1 < %2").arg(e->width()).arg(Line_Edit_Width_For(e, widest))));
    }
    // The last sale's boxes are narrow: their type shrinks until the figure fits whole.
    for (QLineEdit* e : {f.form->Edit_Ying_Fu, f.form->Edit_Shi_Shou, f.form->Edit_Zhao_Ling}) {
        e->setText(widest);
        QVERIFY2(Line_Edit_Width_For(e, widest) <= e->width(),
                 qPrintable(e->objectName() + QStringLiteral(" %1 < %2").arg(e->width()).arg(Line_Edit_Width_For(e, widest))));
    }
    // Shows that the figure fits because the type became smaller, not because the box was wide
    // enough anyway.
    QCOMPARE(f.form->Edit_Zhao_Ling->font().pointSize() < 18, true);
    f.form->Edit_Zhao_Ling->setText(QStringLiteral("0.00"));
    QCOMPARE(f.form->Edit_Zhao_Ling->text(), QStringLiteral("0.00"));
    QVERIFY(Line_Edit_Width_For(f.form->Edit_Zhao_Ling, QStringLiteral("0.00")) <= f.form->Edit_Zhao_Ling->width());
    // The long figures have not pushed the window wider than it was set.
    QCOMPARE(f.form->width(), 1024);
    // Saves a picture to the temporary folder only when the variable is set; no check depends on
    // it.
    if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS")) f.form->grab().save(QDir::temp().filePath("sales_1024.png"));
}

void TestSalesTotalsCheckout::oneKeyCommandsOnEmptyBox_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<char>("key");
    QTest::addColumn<QString>("command");   // "" = none
    QTest::addColumn<QString>("after");
    QTest::newRow("* edits the quantity") << "" << '*' << "MenuItem_Edit_Quantity" << "";
    QTest::newRow("~ edits the price") << "" << '~' << "MenuItem_Edit_Price" << "";
    QTest::newRow("/ edits the rate") << "" << '/' << "MenuItem_Edit_Discount_Rate" << "";
    QTest::newRow("$ edits the amount") << "" << '$' << "MenuItem_Edit_Amount" << "";
    QTest::newRow("> edits the discount") << "" << '>' << "MenuItem_Edit_Discount" << "";
    QTest::newRow("+ adds one") << "" << '+' << "MenuItem_Quantity_Add" << "";
    QTest::newRow("- takes one") << "" << '-' << "MenuItem_Quantity_Reduce" << "";
    // A command key counts as one only while the box is empty. After "12" the same star is kept as
    // text.
    QTest::newRow("* after text is text") << "12" << '*' << "" << "12*";
    QTest::newRow("@ alone is removed") << "" << '@' << "" << "";
}

void TestSalesTotalsCheckout::oneKeyCommandsOnEmptyBox()
{
    QFETCH(QString, before);
    QFETCH(char, key);
    QFETCH(QString, command);
    QFETCH(QString, after);
    f.open();
    QStringList triggered;
    // Every action of the window is watched, not just the expected one, so a key that sets off a
    // second command fails the comparison too.
    for (QAction* a : f.form->findChildren<QAction*>())
        connect(a, &QAction::triggered, this, [&triggered, a] { triggered << a->objectName(); });
    f.form->Edit_Barcode->setText(before);
    Window_Key_Into(f.form->Edit_Barcode, key);
    QCOMPARE(triggered, command.isEmpty() ? QStringList() : QStringList{command});
    QCOMPARE(f.form->Edit_Barcode->text(), after);
}

void TestSalesTotalsCheckout::closing_data()
{
    QTest::addColumn<QString>("sale");
    // Kept as an int and cast back to DialogAnswer in the test.
    QTest::addColumn<int>("answer");   // DialogAnswer
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("lines, No keeps the window") << "lines" << int(DialogAnswer::No) << true << false;
    QTest::newRow("lines, Yes closes") << "lines" << int(DialogAnswer::Yes) << true << true;
    // The answer waiting here is No, so if a question did come up the window would stay open and
    // the row would fail twice. The next row works the same way.
    QTest::newRow("empty sale closes without asking") << "empty" << int(DialogAnswer::No) << false << true;
    QTest::newRow("paid sale kept on screen closes without asking") << "locked" << int(DialogAnswer::No) << false << true;
}

void TestSalesTotalsCheckout::closing()
{
    QFETCH(QString, sale);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    f.addItem({"A1", "甲", "1"});
    f.open();
    if (sale != "empty") sell("A1");
    if (sale == "locked") f.form->DBGrid_Sales->setEnabled(false);
    // A number other than the stored 01, so that the file shows afterwards whether the close wrote
    // it.
    f.form->Edit_Cashier_ID->setText("07");
    f.dialogs->answer(DialogAnswer(answer));
    // The handler is called directly, so its result and the till file both come from this one
    // call. It must save the new number only when the window may close: after No the file still
    // reads 01.
    QCOMPARE(f.form->FormCloseQuery(), closed);
    QCOMPARE(f.dialogs->questions(),
             asked ? QStringList{"有商品正在销售，确认要关闭当前窗口吗？"} : QStringList());
    const QString till = TIniFile(Program_Path("Privates\\cashier_id.ini")).ReadString("Cashier", "ID");
    QCOMPARE(till, closed ? QString("07") : QString("01"));
}

// A barcode typed by hand into the till box, and End before the box is
// left: the checkout runs the box's check, says why, and the sale waits
// with the number it is booked under shown again; a number that is one,
// typed next, is the one the sale is handed over under.
void TestSalesTotalsCheckout::tillTypedBeforeTheCheckout()
{
    f.addItem({"A1", "甲", "5"});
    f.open();
    sell("A1");
    m_handOvers.clear();
    QLineEdit* till = f.form->Edit_Cashier_ID;
    QApplication::setActiveWindow(f.form->window());
    QVERIFY(QTest::qWaitForWindowActive(f.form->window()));
    till->setFocus();
    till->selectAll();
    // The selected 01 is replaced by thirteen digits, more than the four characters a till number
    // may have.
    Window_Type_Into(till, QStringLiteral("6923456789012"));
    f.dialogs->clear();
    Window_Key_Into(till, Qt::Key_End);
    QCOMPARE(f.dialogs->messages(),
             QStringList{QStringLiteral("收银台编号只能是1到4位数字或字母(如01，02等,不收银的电脑请输入00)，请重新输入。")});
    QVERIFY(m_handOvers.isEmpty());
    QCOMPARE(till->text(), QString("01"));
    // The focus stays in the till box, so the right number can be typed straight away.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(till));
    // The sale model must keep the number it had, not just the box.
    QCOMPARE(f.form->Open_Sale_Model().header.till, QString("01"));

    till->selectAll();
    Window_Type_Into(till, QStringLiteral("02"));
    // Clears the earlier refusal, so that the empty list below speaks for the second checkout
    // alone.
    f.dialogs->clear();
    Window_Key_Into(till, Qt::Key_End);
    QCOMPARE(f.dialogs->messages(), QStringList());
    QCOMPARE(m_handOvers.size(), 1);
    QCOMPARE(m_handOvers.first().amountDue, Currency::fromInt(5));
    // End was pressed with the focus still in the box, so the checkout itself has carried the new
    // number into the sale.
    QCOMPARE(f.form->Open_Sale_Model().header.till, QString("02"));
}

void TestSalesTotalsCheckout::emptySaleCommand()
{
    f.addItem({"A1", "甲", "1"});
    f.open();
    sell("A1", 3);
    // Sets everything the command has to put back: a card, another price type, and the grid and
    // total box disabled as they are for a paid sale. The button must work in that locked state
    // too.
    f.form->Edit_Card_Id->setText("M1");
    f.form->ComboBox_Price_Type->setCurrentIndex(2);
    f.form->DBGrid_Sales->setEnabled(false);
    f.form->Edit_Total->setEnabled(false);
    Window_Click(f.form->BitBtn_Empty_Items);
    QCOMPARE(f.lines().RecordCount(), 0);
    QVERIFY(f.form->DBGrid_Sales->isEnabled());
    QVERIFY(f.form->Edit_Total->isEnabled());
    QCOMPARE(f.form->Edit_Card_Id->text(), QString());
    QCOMPARE(f.form->ComboBox_Price_Type->currentIndex(), 0);
    QCOMPARE(f.form->Edit_Total->text(), QString("0.00"));
    QCOMPARE(f.form->Edit_Discount_Rate->text(), QString("0.00"));
}

// The payment window's view of the sale: the paid sale's figures, the lock,
// and the delivery buttons, which stay as they are while the box shows item
// pictures, whatever its caption reads (a translation may change it).
void TestSalesTotalsCheckout::paidSaleShownThroughTheOpenSale()
{
    f.addItem({"A1", "甲", "1"});
    f.open();
    sell("A1", 3);
    // The calls go through the Open_Sale interface rather than the window's own type.
    Open_Sale* sale = f.form;
    QVERIFY(!sale->Is_Picture_Mode());
    // A double click on the picture switches the mode on, and the second one further down switches
    // it off again.
    f.form->Image1DblClick();
    QVERIFY(sale->Is_Picture_Mode());
    f.form->GroupBox_Ship_Info->setTitle(QStringLiteral("Item pictures"));
    QVERIFY(f.form->BitBtn_Shipping_Items->isHidden());
    // The four values are the receipt number, the amount due, the amount received and the change:
    // 5 received for 3 due leaves 2.
    sale->Show_Paid_Sale(Paid_Sale{7, Currency::fromString("3"), Currency::fromString("5"), Currency::fromString("2")});
    QCOMPARE(f.form->Edit_Receipt_Id->text(), QString("7"));
    QCOMPARE(f.form->Edit_Ying_Fu->text(), QString("3.00"));
    QCOMPARE(f.form->Edit_Shi_Shou->text(), QString("5.00"));
    QCOMPARE(f.form->Edit_Zhao_Ling->text(), QString("2.00"));
    QVERIFY(f.form->BitBtn_Shipping_Items->isHidden());

    f.form->Image1DblClick();
    QVERIFY(!sale->Is_Picture_Mode());
    f.form->GroupBox_Ship_Info->setTitle(QStringLiteral("Pictures or delivery"));
    // The buttons are put the wrong way round first, so the call has to show the one and hide the
    // other to pass. isHidden() reads each button's own state, whether or not its parent is on
    // screen.
    f.form->BitBtn_Shipping_Items->hide();
    f.form->BitBtn_Shipping_PopupMenu->show();
    sale->Show_Paid_Sale(Paid_Sale{8, Currency(), Currency(), Currency()});
    QVERIFY(!f.form->BitBtn_Shipping_Items->isHidden());
    QVERIFY(f.form->BitBtn_Shipping_PopupMenu->isHidden());

    sale->Lock_Paid_Sale();
    QVERIFY(!sale->Is_Sale_Open());
    QVERIFY(!f.form->Edit_Total->isEnabled());
    QVERIFY(!f.form->Edit_Card_Id->isEnabled());
    // Locking keeps the lines on screen. The three scans of A1 form the one record.
    QCOMPARE(f.lines().RecordCount(), 1);
}

void TestSalesTotalsCheckout::creationClearsExchangeFilesAndDelivery()
{
    // The folder has to exist before the files can be written; mkpath() also succeeds when it is
    // already there.
    QDir().mkpath(Program_Dir("receipts"));
    for (const char* name : {"receipts/items_list.txt", "receipts/shipping_information.ini", "receipts/receipt_text.ini"}) {
        // Each file gets some content, as if an earlier sale had left it, so that opening the
        // window has something to remove.
        QFile file(Program_Folder() + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // An earlier window's sale had delivery details.
    Shipping_Details earlier;
    earlier.name = QStringLiteral("李四");
    // These details live outside the window, so they would outlast it; opening a new window has to
    // empty them.
    Open_Sale_Shipping() = earlier;
    f.open();
    for (const char* name : {"receipts/items_list.txt", "receipts/shipping_information.ini", "receipts/receipt_text.ini"})
        QVERIFY2(!QFile::exists(Program_Folder() + "/" + name), name);
    QVERIFY(!Open_Sale_Shipping());
    // the schema upgrade gave the look-ups their expression indexes; a
    // second call adds none
    QCOMPARE(Ensure_Lookup_Indexes(Shared_Connection()), 0);
    // Firebird keeps the source of an expression index in this column and leaves it null for an
    // index on plain columns. A missing or plain index gives an empty text here, and the check
    // fails.
    const QString expression = Sql_Value(Shared_Connection(),
                                         "select RDB$EXPRESSION_SOURCE from RDB$INDICES where RDB$INDEX_NAME=?",
                                         {"SHANG_PIN_BIAO_UPPER_TIAO_MA"})
                                   .toString();
    QVERIFY2(expression.contains("UPPER(TIAO_MA)"), qPrintable(expression));
}

void TestSalesTotalsCheckout::rightsLockBoxes_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("totalReadOnly");
    QTest::addColumn<bool>("discountReadOnly");
    QTest::addColumn<bool>("priceTypeEnabled");
    QTest::newRow("all rights") << "" << false << false << true;
    QTest::newRow("no total changes") << "Q_XIU_GAI_ZONG_JI" << true << false << true;
    QTest::newRow("no discounts") << "Q_XIU_GAI_ZHE_KOU" << false << true << true;
    // Without the right to change prices the total is locked as well and the price type is
    // disabled, while the discount boxes stay open.
    QTest::newRow("no price changes") << "Q_XIU_GAI_JIA_GE" << true << false << false;
}

void TestSalesTotalsCheckout::rightsLockBoxes()
{
    QFETCH(QString, right);
    // The right is taken away before the window opens. The column name is put in by arg() because
    // SQL parameters can carry values but not names.
    if (!right.isEmpty())
        Sql_Exec(Shared_Connection(), QString("update YUAN_GONG_BIAO set %1=0 where DAI_MA='admin'").arg(right));
    f.open();
    // QTEST fetches the column by name, which is why the test function has no QFETCH for these
    // three. The discount amount and the discount rate share one column, as they must be locked
    // together.
    QTEST(f.form->Edit_Total->isReadOnly(), "totalReadOnly");
    QTEST(f.form->Edit_Discount->isReadOnly(), "discountReadOnly");
    QTEST(f.form->Edit_Discount_Rate->isReadOnly(), "discountReadOnly");
    QTEST(f.form->ComboBox_Price_Type->isEnabled(), "priceTypeEnabled");
    // Quantity and tax are read-only in every row, whatever the rights.
    QVERIFY(f.form->Edit_Quantity->isReadOnly());
    QVERIFY(f.form->Edit_Tax->isReadOnly());
    // Puts the column back to NULL, so a right taken in this row does not carry over into the
    // next.
    if (!right.isEmpty())
        Sql_Exec(Shared_Connection(), QString("update YUAN_GONG_BIAO set %1=NULL where DAI_MA='admin'").arg(right));
}

void TestSalesTotalsCheckout::windowKeepsItsWidthWhileSelling()
{
    f.addItem({"A1", "一个名字很长很长很长很长很长很长很长很长很长很长很长很长的商品", "1"});
    f.open();
    // Lets the layout settle first; a width read too early could change without any sale.
    QCoreApplication::processEvents();
    const int width = f.form->width();
    // Events run after each scan, so a layout change caused by the long name takes effect before
    // the width is compared.
    for (int i = 0; i < 5; ++i) {
        sell("A1");
        QCoreApplication::processEvents();
    }
    QCOMPARE(f.form->width(), width);
    // Proves that the long name did reach the status line; without it the width check would say
    // little.
    QVERIFY(f.form->Status_Text(1).contains("品名：一个名字很长"));
}

// 折后合计 follows the lines: it looks like the other figures that only show
// (read-only, on the button colour), Tab and Shift+Tab pass it by, a click
// leaves the focus in the barcode box, and a total is typed into 合计(Z),
// which the checkout takes.
void TestSalesTotalsCheckout::netTotalOnlyShows()
{
    f.addItem({"A1", "甲", "77.2"});
    f.open();
    QApplication::setActiveWindow(f.form);
    QVERIFY(QTest::qWaitForWindowActive(f.form));
    sell("A1");
    QLineEdit* net = f.form->Edit_SubTotal1;
    QCOMPARE(net->text(), QString("77.20"));
    QVERIFY(net->isReadOnly());
    // Compared with two neighbours: the same background as the subtotal, which only shows, and a
    // different one from the total, which is typed into.
    QCOMPARE(net->palette().color(QPalette::Base), f.form->Edit_Subtotal->palette().color(QPalette::Base));
    QVERIFY(net->palette().color(QPalette::Base) != f.form->Edit_Total->palette().color(QPalette::Base));

    // Tab from the box before it goes to the rate box, Shift+Tab back.
    f.form->Edit_Subtotal->setFocus(Qt::TabFocusReason);
    Window_Key_Into(f.form->Edit_Subtotal, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.form->Edit_Discount_Rate));
    // Qt delivers Shift+Tab as a key of its own, Backtab, with the Shift modifier set.
    Window_Key_Into(f.form->Edit_Discount_Rate, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.form->Edit_Subtotal));

    // A click on it: the focus stays where the next scan goes, nothing selected.
    f.form->Edit_Barcode->setFocus();
    Window_Mouse_Click(net, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.form->Edit_Barcode));
    QVERIFY(!net->hasSelectedText());

    // The total typed into 合计 (Alt+Z), 70 and Enter: the net total follows it.
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_Z, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.form->Edit_Total));
    f.form->Edit_Total->selectAll();
    Window_Type_Into(f.form->Edit_Total, "70");
    // The typed 70.00 becomes a discount of 77.20 - 70.00 = 7.20. Net total and total agree
    // because there is neither tax nor fee, and the focus returns to the barcode box.
    Window_Key_Into(f.form->Edit_Total, Qt::Key_Return);
    QCOMPARE(f.form->Edit_Total->text(), QString("70.00"));
    QCOMPARE(net->text(), QString("70.00"));
    QCOMPARE(f.form->Edit_Discount->text(), QString("7.20"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.form->Edit_Barcode));
    QVERIFY(f.dialogs->texts().isEmpty());
    // The checkout takes the typed total.
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_End);
    QCOMPARE(m_handOvers.size(), 1);
    QCOMPARE(m_handOvers[0].amountDue, Currency::fromString("70.00"));
}

// Supplies main() with an application object and runs the class. The class is declared in a source
// file and not in a header, so the .moc file has to be included after it.
QTEST_MAIN(TestSalesTotalsCheckout)
#include "test_sales_totals_checkout.moc"
