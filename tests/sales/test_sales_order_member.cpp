// The sale as a whole on the sales window: order discount, rate and total,
// rounding and restore, price types, points, promo codes and the member at
// the till, driven through the window's boxes, keys and menus.
#include "sales_window_fixture.h"
#include "support/user_input.h"

#include "checkout/unit_select_member_card.h"
#include "window_base/module_entries.h"
#include "window_base/module_form.h"
#include "support/window_input.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Sale_Line;

namespace {

// The member picker as the sales window sees it: records what it was asked
// to search and closes at once.
QStringList Picker_Searches;
class Stub_Member_Picker : public QDialog, public Select_Member_Entries {
public:
    // Carries the name under which severalMatchesOpenThePicker() registers it, the one the
    // window's lookup uses.
    Stub_Member_Picker() { setObjectName(QStringLiteral("form_select_member")); }
    void Start_Sale_Search(const QString& searchText, bool) override
    {
        Picker_Searches << searchText;
        // Posted instead of called, so the dialog is rejected from an event loop and not from
        // inside this call, while the caller is still setting it up.
        QTimer::singleShot(0, this, &QDialog::reject);
    }
};

} // namespace

// Each test sets up database rows, opens the window with openWith(), works it by mouse and keys,
// and then reads the boxes, the lines and the messages. Payment never opens a window: the opener
// set in initTestCase() collects the hand-overs, so their number and amount show whether a sale
// was let through. Rows must be in place before openWith() where the window reads them on opening.
class TestSalesOrderMember : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void orderDiscountAndRate_data();
    void orderDiscountAndRate();
    void typedTotalBecomesDiscount();
    void perLineRounding_data();
    void perLineRounding();
    void operatorLimit_data();
    void operatorLimit();
    void noDiscountableLine();
    void discountThatRaisesThePrice_data();
    void discountThatRaisesThePrice();
    void refusedValueStopsTheSettleKey_data();
    void refusedValueStopsTheSettleKey();
    void saleDateThatIsNoDayStopsTheSettleKey_data();
    void saleDateThatIsNoDayStopsTheSettleKey();
    void unreachableTotalNamesTheRate_data();
    void unreachableTotalNamesTheRate();
    void totalAboveTheLines_data();
    void totalAboveTheLines();
    void typedTextThatIsNoNumber_data();
    void typedTextThatIsNoNumber();
    void boxLeftAsItWasChangesNothing();
    void priceBelowCostPutsTheSaleBack();
    void cutKeepsGiftAndTaxFreeLines();
    void restoreOriginalAmount();
    void memberPriceType();
    void pointsSpread();
    void promoCodes_data();
    void promoCodes();
    void memberFind_data();
    void memberFind();
    void wrongPasswordDropsTheMember();
    void severalMatchesOpenThePicker();
    void droppingTheMemberGoesBackToRetail();
    void termsSkippedStillStampTheCard_data();
    void termsSkippedStillStampTheCard();
    void pinyinSwitch();
    void liveMemberList();
    void cardPrompt();

private:
    // A discount type of 0 reads the rate as percent taken off, 1 as percent paid: "no discount"
    // is 0.00 in the first and 100.00 in the second.
    void openWith(int discountType, int roundingType = 0);
    void type(QLineEdit* box, const QString& text);
    // The box its Alt key leads to (the window active, from the barcode box)
    // with what the keyboard types into it, its text selected first.
    QLineEdit* typeAfterAltKey(int key, const QString& text);
    // With the defaults the member has no password and no discount, so a find asks nothing under
    // price mode 0.
    void addMember(const QString& card, const QString& name, const QString& phone, const QString& password = QString(),
                   const QString& rate = QStringLiteral("0"));
    QList<double> prices();
    Sales_Window_Fixture f;
    // What would have gone to the payment window; an empty list means the settle was stopped.
    QList<Payment_Hand_Over> m_handOvers;
};

void TestSalesOrderMember::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
    // The opener captures this test object, so cleanupTestCase() takes it out again before the
    // object goes away.
    Set_Payment_Window_Opener([this](const Payment_Hand_Over& h) { m_handOvers << h; });
}

void TestSalesOrderMember::init()
{
    f.reset();
    // promoCodes() inserts a row under the same name for each data row; leftovers would make the
    // code ambiguous.
    Sql_Exec(Shared_Connection(), "delete from YOU_HUI_MA_BIAO");
    // Back to the mode that offers the member's rate, because some tests below store another one.
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set HUI_YUAN_JIA_GE_LEI_XING=0");
    m_handOvers.clear();
    // This list is a global and would otherwise carry searches from one test to the next.
    Picker_Searches.clear();
}

// Runs after a failed test too, so the next one does not start with a stale window.
void TestSalesOrderMember::cleanup() { f.close(); }

void TestSalesOrderMember::cleanupTestCase()
{
    Set_Payment_Window_Opener({});
    f.finish();
}

void TestSalesOrderMember::openWith(int discountType, int roundingType)
{
    // Written before f.open(), so the new window starts with these types.
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set ZHE_KOU_LEI_XING=?, MO_LING_LEI_XING=?",
             {discountType, roundingType});
    f.open();
    // Zero stands for no limit: rates well beyond any small limit pass with it. Set after
    // f.open(), and operatorLimit() in turn sets its own limit after this.
    Change_Settings().Employee_Max_Discount = Currency();
}

// Clicked into, its text chosen whole (Ctrl+A) and typed over (or
// deleted), a person's pause, Enter.
void TestSalesOrderMember::type(QLineEdit* box, const QString& text)
{
    Window_Mouse_Click(box, Qt::LeftButton);
    Window_Key_Into(box, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string would leave the selected old text in place, so a blank has to be made
    // with Delete.
    if (text.isEmpty()) Window_Key_Click(Qt::Key_Delete);
    else Window_Type(text);
    QCoreApplication::processEvents();
    // Sent to whatever has the focus, which is the box clicked above as long as nothing took the
    // focus in between.
    Window_Key_Click(Qt::Key_Return);
}

QLineEdit* TestSalesOrderMember::typeAfterAltKey(int key, const QString& text)
{
    QApplication::setActiveWindow(f.form);
    // Focus follows only in an active window. The null result makes the caller's check fail
    // instead of typing into the wrong place.
    if (!QTest::qWaitForWindowActive(f.form)) return nullptr;
    f.form->Edit_Barcode->setFocus();
    Press_Key(Qt::Key(key), Qt::AltModifier);
    // Returns the box that really got the focus, so callers can compare it with the one the key
    // should reach. Enter is left to them: some press Return, others go straight to End.
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!box) return nullptr;
    Press_Key(Qt::Key_A, Qt::ControlModifier);
    Type_Text(text);   // and a person's pause before the next key
    return box;
}

void TestSalesOrderMember::addMember(const QString& card, const QString& name, const QString& phone,
                                     const QString& password, const QString& rate)
{
    // memberFind() spells these figures out in its expected label: 88 points, balance 50, 2 uses
    // left, 3 visits, 7 pieces, 120.50 spent. Changing one here means changing that text.
    Sql_Exec(Shared_Connection(),
             "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, XING_BIE, LEI_XING, DIAN_HUA, MI_MA, ZHE_KOU_LV, JI_FEN, "
             "JIN_E, CI_SHU, XIAO_FEI_CI_SHU, XIAO_FEI_SHU_LIANG, XIAO_FEI_JIN_E, XIAO_FEI_RI_QI, KAI_KA_RI_QI, BEI_ZHU, "
             "ZHUANG_TAI, MIAN_SHUI) values (?,?,?,'男','金卡',?,?,?,88,50,2,3,7,120.5,'2026-12-01','2025-01-02','',1,0)",
             {Next_Generator_Id("HUI_YUAN_BIAO"), card, name, phone, password, rate});
}

QList<double> TestSalesOrderMember::prices()
{
    QList<double> out;
    TMemDataset& ds = f.lines();
    // View rows count from 0, whereas SetRecNo() in the tests below counts from 1. The prices come
    // in the order of the grid.
    for (int r = 0; r < ds.ViewRowCount(); ++r)
        ds.WithViewRow(r, [&] { out << ds.FieldByName(QLatin1String(SHOU_JIA))->AsFloat(); });
    return out;
}

// ----------------------------------------------------------------------------
// Order discount and rate
// ----------------------------------------------------------------------------

void TestSalesOrderMember::orderDiscountAndRate_data()
{
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QList<double>>("prices");
    // 15.00 off a sale of 150.00 is 10 percent, and the rate applies to both lines: 100 becomes 90
    // and 50 becomes 45.
    QTest::newRow("amount, percent off") << 0 << "discount" << "15" << "10.00" << "15.00" << "135.00" << QList<double>{90, 45};
    // With type 1 the rate is the share paid: 80 percent of 150.00 is 120.00, a discount of 30.00.
    // The next row types the 30.00 and must reach the same lines.
    QTest::newRow("rate, percent paid") << 1 << "rate" << "80" << "80.00" << "30.00" << "120.00" << QList<double>{80, 40};
    QTest::newRow("amount, percent paid") << 1 << "discount" << "30" << "80.00" << "30.00" << "120.00" << QList<double>{80, 40};
    // A blank rate is taken as no discount and not as zero percent paid, which would make the sale
    // free.
    QTest::newRow("blank rate: no discount") << 1 << "rate" << "" << "100.00" << "0.00" << "150.00" << QList<double>{100, 50};
}

void TestSalesOrderMember::orderDiscountAndRate()
{
    QFETCH(int, discountType);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    f.addItem({"A", "甲", "100"});
    f.addItem({"B", "乙", "50"});
    openWith(discountType);
    f.scan("A");
    f.scan("B");
    type(box == "rate" ? f.form->Edit_Discount_Rate : f.form->Edit_Discount, typed);
    // QTEST compares with the data column of that name, so these expected values need no QFETCH.
    QTEST(f.form->Edit_Discount_Rate->text(), "rate");
    QTEST(f.form->Edit_Discount->text(), "discount");
    QTEST(f.form->Edit_Total->text(), "total");
    QTEST(prices(), "prices");
    QVERIFY(f.dialogs->messages().isEmpty());
    QVERIFY(f.form->Checkout_Allowed);
}

void TestSalesOrderMember::typedTotalBecomesDiscount()
{
    f.addItem({"A", "甲", "100"});
    openWith(0);
    f.scan("A");
    f.form->Edit_Shipping->setText("5");
    // Setting the text by program moves no focus, so the exit handler that takes the fee is called
    // by hand.
    f.form->Edit_ShippingExit();
    QCOMPARE(f.form->Edit_Total->text(), QString("105.00"));
    // The total includes the 5.00 shipping, so 90.00 leaves 85.00 for the goods: 15.00 off 100.00,
    // which is 15 percent.
    type(f.form->Edit_Total, "90");
    QCOMPARE(f.form->Edit_Discount->text(), QString("15.00"));
    QCOMPARE(f.form->Edit_Discount_Rate->text(), QString("15.00"));
    QCOMPARE(f.form->Edit_Total->text(), QString("90.00"));
    QCOMPARE(prices(), QList<double>{85});
    // The same total again changes nothing.
    type(f.form->Edit_Total, "90.00");
    QCOMPARE(prices(), QList<double>{85});
    QCOMPARE(f.form->Edit_Discount->text(), QString("15.00"));
}

void TestSalesOrderMember::perLineRounding_data()
{
    QTest::addColumn<int>("roundingType");
    QTest::addColumn<bool>("perLine");
    QTest::addColumn<double>("price");
    // 95 percent of 9.99 is 9.4905. Type 4 cuts that to 9.4, type 1 rounds it to 9.5, and with the
    // whole-order scope the line keeps 9.4905.
    QTest::newRow("cut to jiao") << 4 << true << 9.4;
    QTest::newRow("round to jiao") << 1 << true << 9.5;
    QTest::newRow("whole order scope") << 4 << false << 9.4905;
}

void TestSalesOrderMember::perLineRounding()
{
    QFETCH(int, roundingType);
    QFETCH(bool, perLine);
    QFETCH(double, price);
    f.addItem({"A", "甲", "9.99"});
    openWith(1, roundingType);
    // The scope is chosen before the rate is typed, since the rounding happens as the discount is
    // given.
    if (perLine) f.form->MenuItem_Mei_Xiang->trigger();
    else f.form->MenuItem_Zheng_Ti->trigger();
    f.scan("A");
    type(f.form->Edit_Discount_Rate, "95");
    // Both sides go through Currency, so binary fractions do not matter. value(0) gives 0 for an
    // empty list, which fails the check instead of crashing.
    QCOMPARE(Currency::fromDouble(prices().value(0)), Currency::fromDouble(price));
}

void TestSalesOrderMember::operatorLimit_data()
{
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("rateAfter");
    // The limit turns round with the type: for percent off it is the most that may be given, so 25
    // exceeds 20.
    QTest::newRow("rate above the limit") << 0 << "20" << "rate" << "25" << "打折比率不能超过20。" << "0.00";
    // For percent paid it is the least that must remain, so 75 falls below 80.
    QTest::newRow("rate below the limit") << 1 << "80" << "rate" << "75" << "打折比率不能小于80。" << "100.00";
    // Amounts are judged by the rate they mean: 15.00 off 150.00 is 10 percent, above the limit of
    // 5. The total of 135.00 in the next row is the same discount.
    QTest::newRow("amount above the limit") << 0 << "5" << "discount" << "15" << "打折比率不能超过5。" << "0.00";
    QTest::newRow("total below the limit's") << 0 << "5" << "total" << "135" << "打折比率不能超过5。" << "0.00";
}

void TestSalesOrderMember::operatorLimit()
{
    QFETCH(int, discountType);
    QFETCH(QString, limit);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    f.addItem({"A", "甲", "100"});
    f.addItem({"B", "乙", "50"});
    openWith(discountType);
    // After openWith(), which sets the limit to zero.
    Change_Settings().Employee_Max_Discount = Currency::fromString(limit);
    f.scan("A");
    f.scan("B");
    type(box == "rate" ? f.form->Edit_Discount_Rate : box == "total" ? f.form->Edit_Total : f.form->Edit_Discount, typed);
    QFETCH(QString, message);
    QCOMPARE(f.dialogs->messages(), QStringList{message});
    // The lines keep their prices, the boxes show no discount and checkout
    // stays refused until a discount passes.
    QCOMPARE(prices(), (QList<double>{100, 50}));
    QTEST(f.form->Edit_Discount_Rate->text(), "rateAfter");
    QCOMPARE(f.form->Edit_Discount->text(), QString("0.00"));
    QVERIFY(!f.form->Checkout_Allowed);
    f.dialogs->clear();
    Window_Click(f.form->BitBtn_Payment);
    // While checkout is refused the payment button answers with the message for an empty sale,
    // although two lines stand.
    QCOMPARE(f.dialogs->messages(), QStringList{"销售栏商品为空，不能结账。"});
    QVERIFY(m_handOvers.isEmpty());
    // A rate equal to the limit is allowed: 5 passes where the limit is 5. For percent paid, 90
    // stays above the 80.
    type(f.form->Edit_Discount_Rate, discountType == 0 ? "5" : "90");
    QVERIFY(f.form->Checkout_Allowed);
}

void TestSalesOrderMember::noDiscountableLine()
{
    Test_Item item{"A", "甲", "100"};
    // The only line takes no discount, so there is nothing to spread the 10.00 over, and the box
    // must go back to 0.00.
    item.discountable = 0;
    f.addItem(item);
    openWith(0);
    f.scan("A");
    type(f.form->Edit_Discount, "10");
    QCOMPARE(f.dialogs->messages(), QStringList{"无可参与打折的商品，不能打折！"});
    QCOMPARE(f.form->Edit_Discount->text(), QString("0.00"));
    QCOMPARE(f.form->Edit_Total->text(), QString("100.00"));
    QCOMPARE(prices(), QList<double>{100});
}

// A rate or an order discount that would raise the price (below 0 off,
// above 100 paid, a discount below 0) is refused with the rate's words: the
// 5.00 item stays at 5.00 and is paid at 5.00.
void TestSalesOrderMember::discountThatRaisesThePrice_data()
{
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("rateAfter");
    QTest::newRow("rate -20, percent off") << 0 << "rate" << "-20" << "打折比率不能小于0。" << "0.00";
    QTest::newRow("rate -851, percent off") << 0 << "rate" << "-851" << "打折比率不能小于0。" << "0.00";
    QTest::newRow("rate 120, percent paid") << 1 << "rate" << "120" << "打折比率不能超过100。" << "100.00";
    // -1.00 on the 5.00 item would make it 6.00, which is -20 percent off and so below 0.
    QTest::newRow("discount -1.00, percent off") << 0 << "discount" << "-1" << "打折比率不能小于0。" << "0.00";
    // The same 6.00 seen as percent paid is 120, so the message names the upper bound instead.
    QTest::newRow("discount -1.00, percent paid") << 1 << "discount" << "-1" << "打折比率不能超过100。" << "100.00";
}

void TestSalesOrderMember::discountThatRaisesThePrice()
{
    QFETCH(int, discountType);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    f.addItem({"A", "甲", "5"});
    openWith(discountType);
    f.scan("A");
    // Alt+C: the rate box, Alt+V: the discount box; the value typed, Enter.
    QLineEdit* typedInto = typeAfterAltKey(box == "rate" ? Qt::Key_C : Qt::Key_V, typed);
    // Checks that Alt+C or Alt+V reached its box; a null from a window that did not become active
    // fails here too.
    QCOMPARE(typedInto, box == "rate" ? f.form->Edit_Discount_Rate : f.form->Edit_Discount);
    Press_Key(Qt::Key_Return);
    QFETCH(QString, message);
    QCOMPARE(f.dialogs->messages(), QStringList{message});
    QCOMPARE(prices(), QList<double>{5});
    QCOMPARE(f.money(SHI_SHOU_JIN_E), Currency::fromInt(5));
    QCOMPARE(f.money(ZHE_KOU_JIN_E), Currency());
    QTEST(f.form->Edit_Discount_Rate->text(), "rateAfter");
    QCOMPARE(f.form->Edit_Discount->text(), QString("0.00"));
    QCOMPARE(f.form->Edit_Total->text(), QString("5.00"));
    f.dialogs->clear();
    // Unlike a refusal by the operator's limit, this one leaves checkout open, so the sale goes
    // through at its full price.
    Window_Click(f.form->BitBtn_Payment);
    QCOMPARE(f.dialogs->messages(), QStringList());
    QCOMPARE(m_handOvers.size(), 1);
    QCOMPARE(m_handOvers.first().amountDue, Currency::fromInt(5));
}

// A value typed into a box and refused when End (the settle) takes it stops
// the settle: the refusal is said, no payment window opens, the sale stays
// as it was; the next End pays the sale at what it comes to.
void TestSalesOrderMember::refusedValueStopsTheSettleKey_data()
{
    QTest::addColumn<int>("discountType");
    QTest::addColumn<int>("altKey");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("shipping fee -7") << 0 << int(Qt::Key_I) << "Edit_Shipping" << "-7" << "运费不能小于0。";
    // A barcode scanned into the fee box reads as a number of 13 digits, far above the bound of 10
    // digits.
    QTest::newRow("shipping fee, a barcode") << 0 << int(Qt::Key_I) << "Edit_Shipping" << "6923456789012"
                                             << "运费不能大于9999999999。";
    QTest::newRow("rate 150, percent off") << 0 << int(Qt::Key_C) << "Edit_Discount_Rate" << "150" << "打折比率不能超过100。";
    QTest::newRow("rate -20, percent off") << 0 << int(Qt::Key_C) << "Edit_Discount_Rate" << "-20" << "打折比率不能小于0。";
    QTest::newRow("rate -5, percent paid") << 1 << int(Qt::Key_C) << "Edit_Discount_Rate" << "-5" << "打折比率不能小于0。";
    // 150.00 off a sale of 100.00 means 150 percent off, so the amount is refused in the rate's
    // words.
    QTest::newRow("discount 150.00") << 0 << int(Qt::Key_V) << "Edit_Discount" << "150" << "打折比率不能超过100。";
    // Nine digits against a bound of eight; the refusal does not depend on the sale's amount.
    QTest::newRow("points beyond any sale's") << 0 << int(Qt::Key_O) << "Edit_Point" << "123456789"
                                              << "积分不能大于99999999。";
}

void TestSalesOrderMember::refusedValueStopsTheSettleKey()
{
    QFETCH(int, discountType);
    QFETCH(int, altKey);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    f.addItem({"A", "甲", "100"});
    openWith(discountType);
    f.scan("A");
    // No Return follows, so the value is still only typed and not yet taken when End arrives.
    QLineEdit* typedInto = typeAfterAltKey(altKey, typed);
    QVERIFY(typedInto);
    QCOMPARE(typedInto->objectName(), box);
    // Cleared just before the key, so the list compared below holds only what the settle says.
    f.dialogs->clear();
    Press_Key(Qt::Key_End);
    QCoreApplication::processEvents();
    QFETCH(QString, message);
    QCOMPARE(f.dialogs->messages(), QStringList{message});
    QVERIFY(m_handOvers.isEmpty());
    QCOMPARE(prices(), QList<double>{100});
    // The refused value is gone from the box as well; otherwise the second End would meet it
    // again.
    QCOMPARE(f.form->Edit_Shipping->text(), QString("0.00"));
    QCOMPARE(f.form->Edit_Total->text(), QString("100.00"));
    // End again: the sale as it stands.
    f.dialogs->clear();
    // Shows that a refusal does not lock the sale: the same key now hands over exactly one
    // payment.
    Press_Key(Qt::Key_End);
    QCoreApplication::processEvents();
    QCOMPARE(f.dialogs->messages(), QStringList());
    QCOMPARE(m_handOvers.size(), 1);
    QCOMPARE(m_handOvers.first().amountDue, Currency::fromInt(100));
}

// The sale's date typed as a day that does not exist: End says so, the box
// keeps what was typed and has the focus, and no payment window opens.
// The sale date says nothing of a blank: an emptied box is asked for a
// date, as a day that does not exist is refused.
void TestSalesOrderMember::saleDateThatIsNoDayStopsTheSettleKey_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("30 February") << "2026-02-30" << "“2026-02-30”不是有效的日期，请输入日期，例如 2026-12-31。";
    QTest::newRow("blank") << "" << "请输入日期，例如 2026-12-31。";
}

void TestSalesOrderMember::saleDateThatIsNoDayStopsTheSettleKey()
{
    QFETCH(QString, typed);
    f.addItem({"A", "甲", "100"});
    openWith(0);
    QApplication::setActiveWindow(f.form);
    QVERIFY(QTest::qWaitForWindowActive(f.form));
    f.scan("A");
    // A disabled date box would take no keys, and the test would fail further down for a less
    // obvious reason.
    QVERIFY(f.form->DateEdit1->isEnabled());
    const QDate before = f.form->DateEdit1->date();
    // Focus given as by Tab selects the text, so typing replaces it and a single Backspace empties
    // it.
    f.form->DateEdit1->setFocus(Qt::TabFocusReason);
    if (typed.isEmpty()) Press_Key(Qt::Key_Backspace);
    Type_Text(typed);
    f.dialogs->clear();
    Press_Key(Qt::Key_End);
    QCoreApplication::processEvents();
    QFETCH(QString, message);
    QCOMPARE(f.dialogs->messages(), QStringList{message});
    QVERIFY(m_handOvers.isEmpty());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.form->DateEdit1));
    QCOMPARE(f.form->DateEdit1->text(), typed);
    // The text and the date differ here on purpose: the box shows what was typed, while date()
    // keeps the last valid day.
    QCOMPARE(f.form->DateEdit1->date(), before);
}

// A total typed with Alt+Z that no discount can reach (below the line that
// takes none) is refused for the rate it means, beyond the whole price; the
// lines stay as they were and the sale can still be paid. A total the lines
// can reach is given.
void TestSalesOrderMember::unreachableTotalNamesTheRate_data()
{
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("rateAfter");
    // 100.00 that takes a discount and 200.00 that takes none: 150.00
    // leaves the first -50.00, 150% off (-50% paid).
    QTest::newRow("percent off") << 0 << "打折比率不能超过100。" << "0.00";
    // The same total of 150.00 gives the other message, as -50 percent paid falls below 0 where
    // 150 percent off exceeds 100.
    QTest::newRow("percent paid") << 1 << "打折比率不能小于0。" << "100.00";
}

void TestSalesOrderMember::unreachableTotalNamesTheRate()
{
    QFETCH(int, discountType);
    f.addItem({"A", "甲", "100"});
    Test_Item fixed{"N", "乙", "200"};
    // This line holds its 200.00 whatever is typed, so no total below 200.00 can be reached.
    fixed.discountable = 0;
    f.addItem(fixed);
    openWith(discountType);
    QApplication::setActiveWindow(f.form);
    QVERIFY(QTest::qWaitForWindowActive(f.form));
    f.scan("A");
    f.scan("N");
    auto typeTotal = [&](const char* total) {
        f.form->Edit_Barcode->setFocus();
        Window_Key_Into(f.form->Edit_Barcode, Qt::Key_Z, Qt::AltModifier);
        // Confirms that Alt+Z leads from the barcode box to the total before anything is typed.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.form->Edit_Total));
        Window_Key_Into(f.form->Edit_Total, Qt::Key_A, Qt::ControlModifier);
        Window_Type_Into(f.form->Edit_Total, QLatin1String(total));
        QCoreApplication::processEvents();   // a person's pause before Enter
        Window_Key_Into(f.form->Edit_Total, Qt::Key_Return);
    };
    // Collects the amount of each line beside prices(), because a refused total must leave both
    // the price and the amount untouched. f.money() reads the row that WithViewRow() has made
    // current.
    auto amounts = [&] {
        QList<Currency> out;
        TMemDataset& ds = f.lines();
        for (int r = 0; r < ds.ViewRowCount(); ++r) ds.WithViewRow(r, [&] { out << f.money(SHI_SHOU_JIN_E); });
        return out;
    };
    typeTotal("150");
    QFETCH(QString, message);
    QCOMPARE(f.dialogs->messages(), QStringList{message});
    QCOMPARE(prices(), (QList<double>{100, 200}));
    QCOMPARE(amounts(), (QList<Currency>{Currency::fromInt(100), Currency::fromInt(200)}));
    QCOMPARE(f.form->Edit_Total->text(), QString("300.00"));
    QTEST(f.form->Edit_Discount_Rate->text(), "rateAfter");
    QCOMPARE(f.form->Edit_Discount->text(), QString("0.00"));
    // An impossible total is refused without blocking checkout, unlike a discount beyond the
    // operator's limit.
    QVERIFY(f.form->Checkout_Allowed);
    // 250.00 leaves the first line 50.00, half of it off.
    f.dialogs->clear();
    typeTotal("250");
    QCOMPARE(f.dialogs->messages(), QStringList());
    // Only the first line gives way: 250.00 less the fixed 200.00 leaves it 50.00.
    QCOMPARE(prices(), (QList<double>{50, 200}));
    QCOMPARE(amounts(), (QList<Currency>{Currency::fromInt(50), Currency::fromInt(200)}));
    QCOMPARE(f.form->Edit_Total->text(), QString("250.00"));
}

// A total typed above what the lines come to is a discount below zero:
// refused as a rate or discount that raises the price is, in the rate's
// words; the lines stay and the sale is paid at what it comes to. A total
// that gives back part of an earlier discount is one.
void TestSalesOrderMember::totalAboveTheLines_data()
{
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("discountFirst");   // an order discount typed before the total
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");         // empty: taken
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("total");
    // 110.00 on lines of 100.00 is a discount of -10.00: -10 percent off, or 110 percent paid in
    // the next row, hence the two messages.
    QTest::newRow("10.00 above, percent off") << 0 << "" << "110" << "打折比率不能小于0。" << 100.0 << "100.00";
    QTest::newRow("10.00 above, percent paid") << 1 << "" << "110" << "打折比率不能超过100。" << 100.0 << "100.00";
    // There is no tolerance: one cent above the lines is already a negative discount.
    QTest::newRow("a cent above") << 0 << "" << "100.01" << "打折比率不能小于0。" << 100.0 << "100.00";
    // 10.00 off makes 90.00; 95.00 takes back half of it: 5 % off.
    QTest::newRow("part of a discount back") << 0 << "10" << "95" << "" << 95.0 << "95.00";
    // The refusal falls back to the sale as it stood, with the earlier 10.00 still taken off, and
    // not to the undiscounted 100.00.
    QTest::newRow("more than the discount back") << 0 << "10" << "100.01" << "打折比率不能小于0。" << 90.0 << "90.00";
}

void TestSalesOrderMember::totalAboveTheLines()
{
    QFETCH(int, discountType);
    QFETCH(QString, discountFirst);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(double, price);
    QFETCH(QString, total);
    f.addItem({"A", "甲", "100"});
    openWith(discountType);
    f.scan("A");
    if (!discountFirst.isEmpty()) {
        // Gives the order discount through its own box first, so the total typed afterwards starts
        // from 90.00.
        QVERIFY(typeAfterAltKey(Qt::Key_V, discountFirst));
        Press_Key(Qt::Key_Return);
        QCOMPARE(f.form->Edit_Total->text(), QString("90.00"));
    }
    f.dialogs->clear();
    QLineEdit* box = typeAfterAltKey(Qt::Key_Z, typed);
    QCOMPARE(box, f.form->Edit_Total);
    Press_Key(Qt::Key_Return);
    // An empty message column stands for a total that is accepted, so nothing at all may be said.
    QCOMPARE(f.dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(prices(), QList<double>{price});
    QCOMPARE(f.form->Edit_Total->text(), total);
    // End pays the sale at what it comes to.
    f.dialogs->clear();
    Press_Key(Qt::Key_End);
    QCoreApplication::processEvents();
    QCOMPARE(f.dialogs->messages(), QStringList());
    QCOMPARE(m_handOvers.size(), 1);
    // The amount handed over must equal the total on show, whether the typed total was taken or
    // refused.
    QCOMPARE(m_handOvers.first().amountDue, Currency::fromString(total));
}

void TestSalesOrderMember::typedTextThatIsNoNumber_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::newRow("discount") << "discount" << "abc";
    QTest::newRow("rate") << "rate" << "ten";
    QTest::newRow("total") << "total" << "x";
    // A blank total changes nothing, whereas a blank rate in orderDiscountAndRate() takes the
    // discount away.
    QTest::newRow("blank total") << "total" << "";
}

void TestSalesOrderMember::typedTextThatIsNoNumber()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    f.addItem({"A", "甲", "100"});
    f.addItem({"B", "乙", "50"});
    openWith(0);
    f.scan("A");
    f.scan("B");
    // A discount is in force beforehand, so "unchanged" can be told from "reset to zero": 10
    // percent off 150.00 makes 135.00.
    type(f.form->Edit_Discount_Rate, "10");
    QLineEdit* edit = box == "rate" ? f.form->Edit_Discount_Rate : box == "total" ? f.form->Edit_Total : f.form->Edit_Discount;
    // Clicked into, typed over, Enter: nothing changes, the box shows what
    // it showed. The window is in front before the click, as a person's
    // click brings it there.
    QVERIFY(QTest::qWaitForWindowActive(edit->window()));
    Window_Mouse_Click(edit, Qt::LeftButton);
    edit->selectAll();
    Window_Type_Into(edit, typed);
    // Proves that the letters really got into the box; if it swallowed them, the rest would test
    // nothing.
    if (!typed.isEmpty()) QCOMPARE(edit->text(), typed);
    else edit->clear();
    QCoreApplication::processEvents();   // a person's pause before Enter
    Window_Key_Into(edit, Qt::Key_Return);
    QVERIFY(f.dialogs->messages().isEmpty());
    QCOMPARE(prices(), (QList<double>{90, 45}));
    QCOMPARE(f.form->Edit_Discount_Rate->text(), QString("10.00"));
    QCOMPARE(f.form->Edit_Discount->text(), QString("15.00"));
    QCOMPARE(f.form->Edit_Total->text(), QString("135.00"));
}

void TestSalesOrderMember::boxLeftAsItWasChangesNothing()
{
    // A gift's list value is in the line discounts the discount box shows;
    // entering that box and leaving it must not take it for a discount.
    f.addItem({"A", "甲", "57.45"});
    f.addItem({"G", "赠品", "15"});
    openWith(0);
    f.scan("A");
    f.scan("G");
    // Acts on the line scanned last, the gift, whose 15.00 list value thereby becomes a line
    // discount.
    f.form->MenuItem_Set_Gift->trigger();
    type(f.form->Edit_Discount, "10");
    // The order discount falls on the paid line alone: 57.45 - 10.00 = 47.45, with the gift at 0.
    QCOMPARE(f.form->Edit_Total->text(), QString("47.45"));
    // The next item takes the order's rate; the discount box now shows the
    // line discounts, the gift's 15.00 among them.
    f.scan("A");
    QCOMPARE(f.form->Edit_Total->text(), QString("94.90"));
    // 10.00 on each of the two paid lines and 15.00 for the gift make 35.00, while the order
    // discount typed was 10.00.
    QCOMPARE(f.form->Edit_Discount->text(), QString("35.00"));
    const QList<double> before = prices();
    QApplication::setActiveWindow(f.form);
    QVERIFY(QTest::qWaitForWindowActive(f.form));
    Window_Mouse_Click(f.form->Edit_Discount, Qt::LeftButton);
    // Enter on the untouched 35.00. Taken as an order discount on goods of 114.90, it would cut
    // the total to 79.90.
    Window_Key_Into(f.form->Edit_Discount, Qt::Key_Return);
    Window_Mouse_Click(f.form->Edit_Total, Qt::LeftButton);
    f.form->Focus_Barcode();
    QVERIFY(f.dialogs->messages().isEmpty());
    QCOMPARE(f.form->Edit_Discount->text(), QString("35.00"));
    QCOMPARE(f.form->Edit_Total->text(), QString("94.90"));
    QCOMPARE(prices(), before);
}

void TestSalesOrderMember::priceBelowCostPutsTheSaleBack()
{
    // The last figure is the cost. 10 percent off brings this item to 90, below its 95; the other
    // one at 45 stays well above its cost of 1.
    f.addItem({"A", "甲", "100", "100", "95"});
    f.addItem({"B", "乙", "50", "100", "1"});
    openWith(0);
    f.scan("A");
    f.scan("B");
    type(f.form->Edit_Discount_Rate, "10");
    QCOMPARE(f.dialogs->messages(), QStringList{"A商品售价低于进价，不能销售!"});
    // One line below cost undoes the discount on the whole sale, including the line that could
    // have carried it.
    QCOMPARE(prices(), (QList<double>{100, 50}));
    QCOMPARE(f.form->Edit_Discount_Rate->text(), QString("0.00"));
    QCOMPARE(f.form->Edit_Total->text(), QString("150.00"));
    // No line may be left in edit mode after the values are put back, or the next change to the
    // sale would meet an open edit.
    QCOMPARE(f.lines().State(), dsBrowse);
}

void TestSalesOrderMember::cutKeepsGiftAndTaxFreeLines()
{
    f.addTax("VAT", "10");
    f.addItem({"A", "甲", "10.45", "100", "1", "VAT"});
    f.addItem({"G", "赠品", "5"});
    f.addItem({"T", "免税品", "20", "100", "1", "VAT"});
    openWith(0);
    for (const char* code : {"A", "G", "T"}) f.scan(code);
    TMemDataset& ds = f.lines();
    // The second line is a free gift, the third one tax-free.
    ds.SetRecNo(2);
    // The gift is built by writing the fields directly: price and amount 0, the 5.00 as line
    // discount and "+" as the remark.
    ds.Edit();
    ds.FieldByName(SHOU_JIA)->SetAsFloat(0);
    ds.FieldByName(ZHE_KOU_JIN_E)->SetAsCurrency(Money_Of("5"));
    ds.FieldByName(SHI_SHOU_JIN_E)->SetAsFloat(0);
    ds.FieldByName(BEI_ZHU)->SetAsString("+");
    QVERIFY(ds.Post());
    ds.SetRecNo(3);
    ds.Edit();
    // The item has a tax rate, but this line's tax is set to zero and the remark says so; the cut
    // must not bring the tax back.
    ds.FieldByName(Tax_Value1)->SetAsCurrency(Currency());
    ds.FieldByName(BEI_ZHU)->SetAsString("免税");
    QVERIFY(ds.Post());
    const QString before = f.form->Edit_Total->text();
    // The total has to have a fraction to begin with, or cutting to whole yuan would have nothing
    // to do.
    QVERIFY(!before.endsWith(".00"));
    f.form->MenuItem_MoLing_Yuan->trigger();
    QVERIFY(f.dialogs->messages().isEmpty());
    ds.SetRecNo(1);
    // The ordinary line carries part of the cut and is still taxed at its lower price.
    QVERIFY(f.real(SHOU_JIA) < 10.45);
    QVERIFY(!f.money(Tax_Value1).isZero());
    ds.SetRecNo(2);
    QCOMPARE(f.real(SHOU_JIA), 0.0);
    QCOMPARE(f.real(SHI_SHOU_JIN_E), 0.0);
    QCOMPARE(f.text(BEI_ZHU), QString("+"));
    ds.SetRecNo(3);
    // The tax-free line shares in the cut too; only its tax must stay at zero.
    QVERIFY(f.real(SHOU_JIA) < 20);
    QCOMPARE(f.money(Tax_Value1), Currency());
    QCOMPARE(f.text(BEI_ZHU), QString("免税"));
}

void TestSalesOrderMember::restoreOriginalAmount()
{
    f.addTax("VAT", "10");
    f.addItem({"A", "甲", "100", "100", "1", "VAT"});
    f.addItem({"B", "乙", "50"});
    openWith(0);
    f.scan("A");
    f.scan("B");
    f.form->Edit_Shipping->setText("5");
    f.form->Edit_ShippingExit();
    type(f.form->Edit_Discount_Rate, "10");
    QCOMPARE(prices(), (QList<double>{90, 45}));
    // Only the first item is taxed: 10 percent of its discounted 90 is 9.00.
    QCOMPARE(f.form->Edit_Tax->text(), QString("9.00"));
    f.form->MenuItem_HuiFu_JinE->trigger();
    QCOMPARE(f.form->Edit_Discount->text(), QString("0.00"));
    QCOMPARE(f.form->Edit_Discount_Rate->text(), QString("0.00"));
    QCOMPARE(prices(), (QList<double>{100, 50}));
    QCOMPARE(f.form->Edit_Tax->text(), QString("10.00"));
    // The restore takes off the discount but keeps the shipping: goods 150.00, tax 10.00 and fee
    // 5.00 make 165.00.
    QCOMPARE(f.form->Edit_Total->text(), QString("165.00"));
}

void TestSalesOrderMember::memberPriceType()
{
    Test_Item a{"A", "甲", "10"};
    // Only this item has a member price; the next one shows what happens to an item without.
    a.member = "8";
    f.addItem(a);
    f.addItem({"B", "乙", "20"});
    // A gift card in its own table, sold by scanning its number like an item; it takes the third
    // line at 50.00.
    Sql_Exec(Shared_Connection(), "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E, ZHUANG_TAI) values (?, 'GC1', 50, 1)",
             {Next_Generator_Id("LI_PIN_KA_BIAO")});
    openWith(0);
    for (const char* code : {"A", "B", "GC1"}) f.scan(code);
    QCOMPARE(f.lines().RecordCount(), 3);
    f.form->ComboBox_Price_Type->setCurrentIndex(1);
    // Setting the index by program does not count as a choice by the user, so the select handler
    // is called by hand.
    f.form->ComboBox_Price_TypeSelect();
    TMemDataset& ds = f.lines();
    ds.SetRecNo(1);
    QCOMPARE(f.real(SHOU_JIA), 8.0);
    // The member price is kept as a line discount against retail: 10 down to 8 is 2 off, which is
    // 20 percent.
    QCOMPARE(f.real(ZHE_KOU_LV), 20.0);
    QCOMPARE(f.money(ZHE_KOU_JIN_E), Money_Of("2"));
    ds.SetRecNo(2);
    // Without a member price of its own the item stays at retail and shows no discount.
    QCOMPARE(f.real(SHOU_JIA), 20.0);
    QCOMPARE(f.real(ZHE_KOU_LV), 0.0);
    ds.SetRecNo(3);
    QCOMPARE(f.real(SHOU_JIA), 50.0);
    // The gift card line is marked by "-1" and must come through the change of price type
    // untouched.
    QCOMPARE(f.text(ID1), QString("-1"));
    QCOMPARE(f.form->Edit_Discount_Rate->text(), QString("0.00"));
    // 8.00 + 20.00 + 50.00. The order's rate stays at 0.00, because the 2.00 belongs to a line and
    // not to the order.
    QCOMPARE(f.form->Edit_Total->text(), QString("78.00"));
    // Back to retail.
    f.form->ComboBox_Price_Type->setCurrentIndex(0);
    f.form->ComboBox_Price_TypeSelect();
    QCOMPARE(prices(), (QList<double>{10, 20, 50}));
    QCOMPARE(f.form->Edit_Discount->text(), QString("0.00"));
}

void TestSalesOrderMember::pointsSpread()
{
    for (const char* code : {"A", "B", "C"}) f.addItem({code, code, "10"});
    openWith(0);
    for (const char* code : {"A", "B", "C"}) f.scan(code);
    type(f.form->Edit_Point, "10");
    TMemDataset& ds = f.lines();
    for (int r = 1; r <= 3; ++r) {
        ds.SetRecNo(r);
        // 10 points over three equal lines are 3.3333 each, to four decimals; the sum of 9.9999
        // still has to show as 10.00 in the box.
        QCOMPARE(f.money(JI_FEN), Money_Of("3.3333"));
    }
    QCOMPARE(f.form->Edit_Point->text(), QString("10.00"));
}

void TestSalesOrderMember::promoCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("promo");     // threshold, amount, rate
    QTest::addColumn<QList<int>>("answers");    // DialogAnswer values, in order
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("mark");
    const int yes = int(DialogAnswer::Yes), no = int(DialogAnswer::No);
    // The code is found in either case, and the lines are marked with it as typed, here in small
    // letters. 5.00 of 150.00 is 3.33 percent.
    QTest::newRow("amount") << "save5" << QStringList{"0", "5", "0"} << QList<int>{yes}
                            << QStringList{"对当前商品应用 5\u3000元优惠？"} << QStringList{} << "5.00" << "3.33" << "save5";
    // The amount is given once for each time the threshold fits: 60 goes into 150.00 twice, so 2 *
    // 10 = 20.00, or 13.33 percent.
    QTest::newRow("threshold reached twice") << "SAVE5" << QStringList{"60", "10", "0"} << QList<int>{yes}
                                             << QStringList{"对当前商品应用 20\u3000元优惠？"} << QStringList{} << "20.00"
                                             << "13.33" << "SAVE5";
    // The rate replaces the amount instead of adding to it: 10 percent of 150.00 is 15.00, not
    // 20.00.
    QTest::newRow("amount and rate, rate last")
        << "SAVE5" << QStringList{"0", "5", "10"} << QList<int>{yes, yes}
        << QStringList{"对当前商品应用 5\u3000元优惠？", "对当前商品应用 10 折优惠？"} << QStringList{} << "15.00" << "10.00"
        << "SAVE5";
    // Declining leaves no trace: neither a discount nor a mark on the lines.
    QTest::newRow("declined") << "SAVE5" << QStringList{"0", "5", "0"} << QList<int>{no}
                              << QStringList{"对当前商品应用 5\u3000元优惠？"} << QStringList{} << "0.00" << "0.00" << "";
    QTest::newRow("unknown code") << "OTHER" << QStringList{"0", "5", "0"} << QList<int>{} << QStringList{}
                                  << QStringList{"无效的优惠码。"} << "0.00" << "0.00" << "";
    // The sale of 150.00 misses the threshold by one cent and is refused before any question is
    // asked.
    QTest::newRow("threshold not reached") << "SAVE5" << QStringList{"150.01", "5", "0"} << QList<int>{} << QStringList{}
                                           << QStringList{"当前销售金额未达到优惠码条件，不能优惠。"} << "0.00" << "0.00" << "";
}

void TestSalesOrderMember::promoCodes()
{
    QFETCH(QString, code);
    QFETCH(QStringList, promo);
    QFETCH(QList<int>, answers);
    Sql_Exec(Shared_Connection(),
             "insert into YOU_HUI_MA_BIAO (ID, MING_CHENG, TIAO_JIAN, JIN_E, ZHE_KOU_LV, ZHUANG_TAI) values (?, 'SAVE5', ?, ?, ?, 1)",
             {Next_Generator_Id("YOU_HUI_MA_BIAO"), promo[0], promo[1], promo[2]});
    f.addItem({"A", "甲", "100"});
    f.addItem({"B", "乙", "50"});
    openWith(0);
    f.scan("A");
    f.scan("B");
    // Queued in the order in which the questions come; a code that offers an amount and a rate
    // uses two answers.
    for (int a : answers) f.dialogs->answer(DialogAnswer(a));
    type(f.form->Edit_Promo_Code, code);
    QTEST(f.dialogs->questions(), "questions");
    QTEST(f.dialogs->messages(), "messages");
    QTEST(f.form->Edit_Discount->text(), "discount");
    QTEST(f.form->Edit_Discount_Rate->text(), "rate");
    // The box is emptied whatever became of the code, so the next one starts from a blank.
    QCOMPARE(f.form->Edit_Promo_Code->text(), QString());
    QFETCH(QString, mark);
    TMemDataset& ds = f.lines();
    // The mark goes on both lines of the sale, in its own field and in the remark.
    for (int r = 1; r <= 2; ++r) {
        ds.SetRecNo(r);
        QCOMPARE(f.text(YOU_HUI_MA), mark);
        QCOMPARE(f.text(BEI_ZHU), mark);
    }
}

// ----------------------------------------------------------------------------
// Member at the till
// ----------------------------------------------------------------------------

void TestSalesOrderMember::memberFind_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("card");
    QTest::newRow("card") << "1001" << "1001";
    QTest::newRow("name") << "张三" << "1001";
    QTest::newRow("phone") << "13800000001" << "1001";
    // The search ignores case, while the box and the lines afterwards carry the card number as it
    // is stored.
    QTest::newRow("card, other case") << "vip7" << "VIP7";
    QTest::newRow("not found") << "9999" << "";
    QTest::newRow("inactive") << "1003" << "";
}

void TestSalesOrderMember::memberFind()
{
    QFETCH(QString, typed);
    QFETCH(QString, card);
    addMember("1001", "张三", "13800000001");
    addMember("VIP7", "李四", "13800000002");
    addMember("1003", "王五", "13800000003");
    // Exists but is inactive, and must be reported exactly like a card that does not exist.
    Sql_Exec(Shared_Connection(), "update HUI_YUAN_BIAO set ZHUANG_TAI=0 where KA_HAO='1003'");
    f.addItem({"A", "甲", "100"});
    openWith(0);
    f.scan("A");
    f.form->Edit_Card_Id->setText(typed);
    Window_Click(f.form->BitBtn_Find_Member);
    // A failed find empties the box, so no number stays there that belongs to no member.
    QCOMPARE(f.form->Edit_Card_Id->text(), card);
    QCOMPARE(f.text(HUI_YUAN_KA_HAO), card);
    if (card.isEmpty()) {
        QCOMPARE(f.dialogs->messages(), QStringList{"找不到此会员。"});
        QCOMPARE(f.form->Label_Member_Information->text(), QString());
        // The member query stays closed without a member; other tests use Active() as the sign
        // that one is set.
        QVERIFY(!f.form->ZQuery_HUI_YUAN_BIAO->Active());
        return;
    }
    QVERIFY(f.dialogs->messages().isEmpty());
    const QString name = card == "1001" ? "张三" : "李四";
    // The figures come from the fixed values in addMember(), each shown with two decimals; the
    // remark is empty there, so its line ends after the colon.
    QCOMPARE(f.form->Label_Member_Information->text(),
             "姓名: " + name + " 性别:男 等级:金卡\r\n次数:3.00 数量:7.00 金额:120.50\r\n余额:50.00 余次:2.00 积分:88.00\r\n"
             "备    注：\r\n上次消费：2026-12-01\r\n开卡日期：2025-01-02");
    QCOMPARE(f.form->GroupBox_Member_Info->contextMenuPolicy(), Qt::CustomContextMenu);
}

void TestSalesOrderMember::wrongPasswordDropsTheMember()
{
    addMember("1001", "张三", "13800000001");
    // The password is stored with blanks round it, and the rate of 10 gives the find something to
    // offer.
    addMember("1002", "李四", "13800000002", " secret ", "10");
    f.addItem({"A", "甲", "100"});
    openWith(0);
    f.scan("A");
    f.form->Edit_Card_Id->setText("1001");
    Window_Click(f.form->BitBtn_Find_Member);
    QCOMPARE(f.text(HUI_YUAN_KA_HAO), QString("1001"));
    // A wrong answer drops the member found before, and the card of the lines.
    f.dialogs->answerInput("Secret");
    // The answer "Secret" differs from the stored password only in its first letter, so this also
    // shows that case counts.
    f.form->Edit_Card_Id->setText("1002");
    Window_Click(f.form->BitBtn_Find_Member);
    QCOMPARE(f.dialogs->messages(), QStringList{"会员卡密码错误，请重新刷卡输入！"});
    QCOMPARE(f.dialogs->entries().first().caption, QString("会员卡密码"));
    QCOMPARE(f.form->Edit_Card_Id->text(), QString());
    // The lines were stamped with 1001 before; a failed find must clear that instead of leaving
    // the earlier member on the sale.
    QCOMPARE(f.text(HUI_YUAN_KA_HAO), QString());
    QCOMPARE(f.form->Label_Member_Information->text(), QString());
    // The right one (blanks aside) finds the member and offers its discount.
    f.dialogs->clear();
    f.dialogs->answerInput("secret");
    // The second answer is for the offer of the discount, which comes only after the password has
    // passed.
    f.dialogs->answer(DialogAnswer::Ok);
    f.form->Edit_Card_Id->setText("1002");
    Window_Click(f.form->BitBtn_Find_Member);
    QVERIFY(f.dialogs->messages().isEmpty());
    QCOMPARE(f.dialogs->questions(), QStringList{"对当前会员应用 10 折扣？"});
    QCOMPARE(f.form->Edit_Card_Id->text(), QString("1002"));
    QCOMPARE(f.text(HUI_YUAN_KA_HAO), QString("1002"));
    QCOMPARE(f.form->Edit_Discount_Rate->text(), QString("10.00"));
    QCOMPARE(prices(), QList<double>{90});
}

void TestSalesOrderMember::severalMatchesOpenThePicker()
{
    addMember("2002", "张三", "13800000001");
    // This member's name is the other one's card number, so the text 2002 matches two members and
    // the find cannot decide.
    addMember("3003", "2002", "13800000002");
    f.addItem({"A", "甲", "100"});
    openWith(0);
    f.scan("A");
    // Without a picker the command says so (the real one is set aside here;
    // the member tests drive it).
    auto realPicker = Hide_Form_Registration("form_select_member");
    f.form->Edit_Card_Id->setText("2002");
    Window_Click(f.form->BitBtn_Find_Member);
    QCOMPARE(f.dialogs->messages(), QStringList{"此功能尚未提供。"});
    f.dialogs->clear();
    // Possible only because the real form's registration was set aside above; the name has to be
    // free.
    QVERIFY(Register_Dialog_Form("form_select_member", [] { return new Stub_Member_Picker; }));
    Window_Click(f.form->BitBtn_Find_Member);
    // Taken out before realPicker goes out of scope at the end of the function, so the stub no
    // longer holds the name.
    Unregister_Form("form_select_member");
    QCOMPARE(Picker_Searches, QStringList{"2002"});
    QVERIFY(f.dialogs->messages().isEmpty());
    // The picker was closed without a choice, so the sale stays without a member.
    QCOMPARE(f.text(HUI_YUAN_KA_HAO), QString());
}

void TestSalesOrderMember::droppingTheMemberGoesBackToRetail()
{
    // Under mode 1 a found member is offered the member price and not a rate. It is stored before
    // the window opens.
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set HUI_YUAN_JIA_GE_LEI_XING=1");
    addMember("1001", "张三", "13800000001");
    Test_Item a{"A", "甲", "10"};
    a.member = "8";
    f.addItem(a);
    openWith(0);
    f.scan("A");
    f.dialogs->answer(DialogAnswer::Ok);
    f.form->Edit_Card_Id->setText("1001");
    Window_Click(f.form->BitBtn_Find_Member);
    QCOMPARE(f.dialogs->questions(), QStringList{"应用会员价 ？"});
    QCOMPARE(f.form->ComboBox_Price_Type->currentIndex(), 1);
    QCOMPARE(prices(), QList<double>{8});
    QCOMPARE(f.text(HUI_YUAN_KA_HAO), QString("1001"));
    // Emptying the box is enough, no button is pressed: the text change itself drops the member
    // and brings the retail prices back.
    f.form->Edit_Card_Id->clear();
    QCOMPARE(f.form->ComboBox_Price_Type->currentIndex(), 0);
    QCOMPARE(prices(), QList<double>{10});
    QCOMPARE(f.text(HUI_YUAN_KA_HAO), QString());
    QCOMPARE(f.form->Edit_Discount_Rate->text(), QString("0.00"));
    QCOMPARE(f.form->Edit_Discount->text(), QString("0.00"));
    QVERIFY(!f.form->ZQuery_HUI_YUAN_BIAO->Active());
}

void TestSalesOrderMember::termsSkippedStillStampTheCard_data()
{
    QTest::addColumn<int>("priceMode");   // HUI_YUAN_JIA_GE_LEI_XING
    QTest::addColumn<QString>("lock");    // a lock menu item, or none
    // Mode 2 offers neither a rate nor a price, so no lock is needed to skip the question.
    QTest::newRow("no member terms") << 2 << QString();
    // Modes 0 and 1 would each ask something; the lock on the rate or on the price type suppresses
    // exactly that question.
    QTest::newRow("rate locked") << 0 << "MenuItem_Lock_Discount_Rate";
    QTest::newRow("price type locked") << 1 << "MenuItem_Lock_Price_Type";
}

void TestSalesOrderMember::termsSkippedStillStampTheCard()
{
    QFETCH(int, priceMode);
    QFETCH(QString, lock);
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set HUI_YUAN_JIA_GE_LEI_XING=?", {priceMode});
    // The member has a rate and the item a member price, so in each mode a term exists that could
    // wrongly be applied.
    addMember("1001", "张三", "13800000001", QString(), "10");
    Test_Item a{"A", "甲", "10"};
    a.member = "8";
    f.addItem(a);
    openWith(0);
    if (!lock.isEmpty()) f.form->findChild<QAction*>(lock)->setChecked(true);
    f.scan("A");
    f.form->Edit_Card_Id->setText("1001");
    Window_Click(f.form->BitBtn_Find_Member);
    QVERIFY(f.dialogs->questions().isEmpty());
    QCOMPARE(prices(), QList<double>{10});
    QCOMPARE(f.form->Edit_Discount_Rate->text(), QString("0.00"));
    // Skipping the terms must not skip the member: the line still carries the card.
    QCOMPARE(f.text(HUI_YUAN_KA_HAO), QString("1001"));
}

void TestSalesOrderMember::pinyinSwitch()
{
    openWith(0);
    // The tick and the menu item mirror each other, and each change is stored at once. The
    // defaults in the two reads are the opposite of what is expected, so a missing key fails.
    Window_Click(f.form->CheckBox_PIN_YIN);
    QVERIFY(f.form->MenuItem_PIN_YIN->isChecked());
    QVERIFY(TIniFile(Program_Path("Privates\\panelshow.ini")).ReadBool("set", "MenuItem_PIN_YIN", false));
    f.form->MenuItem_PIN_YIN->trigger();
    QVERIFY(!f.form->CheckBox_PIN_YIN->isChecked());
    QVERIFY(!TIniFile(Program_Path("Privates\\panelshow.ini")).ReadBool("set", "MenuItem_PIN_YIN", true));
    // The next window starts with the stored state.
    Window_Click(f.form->CheckBox_PIN_YIN);
    f.open();
    QVERIFY(f.form->CheckBox_PIN_YIN->isChecked());
    QVERIFY(f.form->MenuItem_PIN_YIN->isChecked());
    // Switched off again, because the ini file keeps the state beyond this test.
    Window_Click(f.form->CheckBox_PIN_YIN);
}

void TestSalesOrderMember::liveMemberList()
{
    addMember("1001", "张三", "13800000001");
    addMember("1002", "李四", "13800000002");
    addMember("2001", "王五", "13900000003");
    openWith(0);
    int tick = 0;
    int step = 40;
    // Replaces the clock by one that moves on by step at each call. Captured by reference, so
    // changing step further down turns slow typing by hand into a scanner's fast keys.
    f.form->Tick_Count = [&] { return tick += step; };
    // Typed by hand: the list follows the text.
    Window_Type_Into(f.form->Edit_Card_Id, "100");
    QVERIFY(!f.form->ListBox_Members->isHidden());
    // 1001 and 1002 begin with the typed 100; 2001 does not and must stay out of the list.
    QCOMPARE(f.form->ListBox_Members->count(), 2);
    QVERIFY(f.form->ListBox_Members->item(0)->text().contains("< 100"));
    // Down, Down, Down stays on the last hit; Enter finds it by its id.
    for (int i = 0; i < 3; ++i) Window_Key_Into(f.form->Edit_Card_Id, Qt::Key_Down);
    // Two hits are rows 0 and 1; the third Down must neither wrap to the top nor leave the list
    // without a selection.
    QCOMPARE(f.form->ListBox_Members->currentRow(), 1);
    const QString picked = f.form->ListBox_Members->currentItem()->text();
    Window_Key_Into(f.form->Edit_Card_Id, Qt::Key_Return);
    QVERIFY(f.form->ListBox_Members->isHidden());
    // The space after the number makes the match exact, so a box still holding only the typed 100
    // would not pass.
    QVERIFY(picked.contains("< " + f.form->Edit_Card_Id->text() + " "));
    QVERIFY(f.form->ZQuery_HUI_YUAN_BIAO->Active());
    // A scanner's short key holds never open the list.
    f.form->Edit_Card_Id->clear();
    // 5 per clock call against 40 before: too short for a hand, so the digits count as scanned.
    step = 5;
    Window_Type_Into(f.form->Edit_Card_Id, "1001");
    QVERIFY(f.form->ListBox_Members->isHidden());
}

void TestSalesOrderMember::cardPrompt()
{
    addMember("1001", "张三", "13800000001");
    f.addItem({"A", "甲", "100"});
    openWith(0);
    f.scan("A");
    // Used without being shown: the click handler is called directly, and the prompt finds the
    // open sales window by itself.
    Tform_select_member_card prompt;
    prompt.BitBtn_OKClick();
    QCOMPARE(f.dialogs->messages(), QStringList{"请输入会员卡号。"});
    // The blanks round the number are dropped before it is passed on, as the sale's box shows
    // next.
    prompt.Edit_Card_Id->setText(" 1001 ");
    prompt.BitBtn_OKClick();
    QCOMPARE(f.form->Edit_Card_Id->text(), QString("1001"));
    QCOMPARE(f.text(HUI_YUAN_KA_HAO), QString("1001"));
    // Being accepted means that the prompt closes with the member set; the blank entry before had
    // only brought up a message.
    QCOMPARE(prompt.result(), int(QDialog::Accepted));
    // An unknown card is reported by the sale's find.
    f.dialogs->clear();
    Tform_select_member_card other;
    other.Edit_Card_Id->setText("9999");
    other.BitBtn_OKClick();
    QCOMPARE(f.dialogs->messages(), QStringList{"找不到此会员。"});
    QCOMPARE(f.form->Edit_Card_Id->text(), QString());
}

QTEST_MAIN(TestSalesOrderMember)
#include "test_sales_order_member.moc"
