// The tender rules of the payment window: what a box receives when it is
// entered, the caps of the card tenders, the stored-value corrections, the
// change and its colour, the acceptance test of a settle with its message
// and beep, and the window's keys, driven through the real window.
#include "checkout_fixture.h"
#include "payment_fixture.h"

#include "checkout/tender_rules.h"
#include "checkout/unit_payment.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/unit_money.h"
#include "checkout/open_sale.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// The first half feeds tables of amounts to the tender rules as plain functions; the second half
// plays key scripts into a real payment window and compares boxes, messages, beeps, Payment_Done
// and the rows of ZHI_FU_BIAO. Throughout, change is what was paid less what is due, so a negative
// change is a shortfall and a refund has a negative amount due. The window tests go through open,
// run and box, and a test sets m_creditSaleAllowed before open because the right is handed over
// when the window is made. The payment rows, the flag and the dialogs are reset before each data
// row, so the expected counts are absolute.
class TestPaymentTenders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void enterFill_data();
    void enterFill();
    void cappedTender_data();
    void cappedTender();
    void storedValue_data();
    void storedValue();
    void acceptance_data();
    void acceptance();

    void keysAndTenders_data();
    void keysAndTenders();
    void paymentTabKeys();
    void scannedBarcodeIsNoTender_data();
    void scannedBarcodeIsNoTender();
    void settleChecksTheBoxBeingTyped_data();
    void everyTabCaptionFits();
    void settleChecksTheBoxBeingTyped();

private:
    Tform_payment* open(const QString& due);
    void run(Tform_payment* d, const QString& script);
    QLineEdit* box(Tform_payment* d, const QString& name);

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Turns null when the window is destroyed. run looks at it before each step, and the window
    // checks ask it whether the window still exists.
    QPointer<Tform_payment> m_form;
    // The cashier's credit-sale right handed to the next payment window.
    bool m_creditSaleAllowed = true;
};

void TestPaymentTenders::initTestCase()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY2(m_folder->openShared(), qPrintable(m_folder->error()));
    Upgrade_Schema(Shared_Connection());
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();
}

void TestPaymentTenders::init()
{
    // Settled rows leave a payment behind; without this the counts of 0 and 1 below would depend
    // on the order of the tests.
    Sql_Exec(Shared_Connection(), "delete from ZHI_FU_BIAO");
    Load_Global_Settings();
    // Some rows take the right away, and the object lives on through all tests, so it is given
    // back here.
    m_creditSaleAllowed = true;
    // A global flag that would otherwise still be true from an earlier settled row.
    Payment_Done = false;
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestPaymentTenders::cleanup()
{
    // The window is destroyed while its scripted dialogs still exist.
    delete m_form.data();
    m_dialogs.reset();
}

void TestPaymentTenders::cleanupTestCase()
{
    Shared_Connection().close();
    m_folder.reset();
}

// --- the rules as plain functions ------------------------------------------------

void TestPaymentTenders::enterFill_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("clearOthers");
    QTest::addColumn<QString>("value");
    // Nothing is missing, so entering a box moves the whole payment into it: the others are
    // cleared and this one takes 50.
    QTest::newRow("paid in full: the box takes the whole amount") << "50" << "0" << true << "50";
    QTest::newRow("paid over: the box takes the whole amount") << "50" << "12" << true << "50";
    // Paid 30 of 50 gives change -20; the other boxes stay and this one takes the missing 20.
    QTest::newRow("short: the box takes the shortfall") << "50" << "-20" << false << "20";
    // Nothing is paid out yet, so change is 0 - (-20) = 20 and the box takes -20 to bring it to 0.
    QTest::newRow("refund still owed: the box pays it out") << "-20" << "20" << false << "-20";
    QTest::newRow("refund paid out: the box is reset") << "-20" << "0" << false << "0";
    // -25 was paid out against -20, so change is -5. No single box can put that right, so the
    // others are cleared and this one takes -20.
    QTest::newRow("refund overpaid: start again from the amount") << "-20" << "-5" << true << "-20";
}

void TestPaymentTenders::enterFill()
{
    QFETCH(QString, due);
    QFETCH(QString, change);
    QFETCH(bool, clearOthers);
    QFETCH(QString, value);
    const Enter_Fill f = Amount_On_Enter(Currency::fromString(due), Currency::fromString(change));
    QCOMPARE(f.clearOthers, clearOthers);
    QCOMPARE(f.value, Currency::fromString(value));
}

void TestPaymentTenders::cappedTender_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    // A capped tender has to lie between 0 and the amount due, both ends included, whichever sign
    // the amount has.
    QTest::newRow("below the amount due") << "50" << "30" << false;
    QTest::newRow("exactly the amount due") << "50" << "50" << false;
    QTest::newRow("above the amount due") << "50" << "60" << true;
    QTest::newRow("refund inside") << "-20" << "-5" << false;
    QTest::newRow("refund exactly") << "-20" << "-20" << false;
    QTest::newRow("refund beyond the amount") << "-20" << "-30" << true;
    // Money cannot be taken in on a card while a refund is owed, so any positive value is refused.
    QTest::newRow("refund positive") << "-20" << "5" << true;
    // With 0 due the range would be empty; the rule does not apply at all and even 99 passes.
    QTest::newRow("nothing due caps nothing") << "0" << "99" << false;
}

void TestPaymentTenders::cappedTender()
{
    QFETCH(QString, due);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    QCOMPARE(Capped_Tender_Refused(Currency::fromString(due), Currency::fromString(value)), refused);
}

void TestPaymentTenders::storedValue_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("member");
    QTest::addColumn<bool>("overdraft");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("within the balance") << "70" << "0" << "40" << "50" << true << false << "40" << "";
    // 80 breaks both limits, the balance of 50 and the 70 due. The balance is the lower one, so it
    // gives the value and the message.
    QTest::newRow("over the balance") << "70" << "0" << "80" << "50" << true << false << "50" << "会员卡余额不足。";
    QTest::newRow("negative balance gives 0") << "70" << "0" << "10" << "-5" << true << false << "0"
                                              << "会员卡余额不足。";
    // With overdraft the limit is what the other tenders leave open: 70 - 20 = 50. The balance is
    // also 50 here; the next rows tell the two apart.
    QTest::newRow("overdraft: over the amount due") << "70" << "20" << "80" << "50" << true << true << "50"
                                                    << "会员卡支付金额不能大于应收。";
    // The cash already exceeds the amount due, 70 - 90 = -20, and the limit stops at 0 instead of
    // turning negative.
    QTest::newRow("overdraft: others cover it all") << "70" << "90" << "80" << "0" << true << true << "0"
                                                    << "会员卡支付金额不能大于应收。";
    QTest::newRow("overdraft: balance not consulted") << "70" << "0" << "60" << "0" << true << true << "60" << "";
    QTest::newRow("negative amount") << "70" << "0" << "-10" << "50" << true << false << "0"
                                     << "会员卡支付金额不能小于0。";
    // A negative amount is refused with or without a member, while the upper limits need one:
    // compare the row with 80 and no member.
    QTest::newRow("negative amount without a member") << "70" << "0" << "-10" << "0" << false << false << "0"
                                                      << "会员卡支付金额不能小于0。";
    QTest::newRow("no member: nothing checked") << "70" << "0" << "80" << "0" << false << false << "80" << "";
    // A refund may go back to the card, up to what is refunded.
    QTest::newRow("refund: part to the card") << "-60" << "-40" << "-20" << "50" << true << false << "-20" << "";
    QTest::newRow("refund: all to the card") << "-60" << "0" << "-60" << "0" << true << false << "-60" << "";
    QTest::newRow("refund: a negative balance is not consulted") << "-60" << "-40" << "-20" << "-50" << true << false
                                                                 << "-20" << "";
    // For a refund the limit is due less cash as well: -60 - (-40) = -20, so -70 is cut to -20.
    QTest::newRow("refund: beyond the refund") << "-60" << "-40" << "-70" << "50" << true << true << "-20"
                                               << "会员卡支付金额不能大于应收。";
    // The cash has paid out all 60, so nothing is left for the card and the value becomes 0.
    QTest::newRow("refund: the cash pays it all out") << "-60" << "-60" << "-70" << "50" << true << false << "0"
                                                      << "会员卡支付金额不能大于应收。";
    QTest::newRow("refund: no member to refund to") << "-60" << "-40" << "-20" << "0" << false << false << "0"
                                                    << "会员卡支付金额不能小于0。";
    // Only a negative amount due opens the card for a refund; with 0 due a negative tender is
    // treated as in a sale.
    QTest::newRow("amount due 0: no refund to the card") << "0" << "0" << "-10" << "50" << true << false << "0"
                                                         << "会员卡支付金额不能小于0。";
}

void TestPaymentTenders::storedValue()
{
    QFETCH(QString, due);
    QFETCH(QString, cash);
    QFETCH(QString, stored);
    QFETCH(QString, balance);
    QFETCH(bool, member);
    QFETCH(bool, overdraft);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Tenders t;
    t.due = Currency::fromString(due);
    t.cash = Currency::fromString(cash);
    t.storedValue = Currency::fromString(stored);
    // The rule changes nothing itself: it returns the corrected value, and an empty message when
    // no correction was needed.
    const Stored_Value_Fix f = Check_Stored_Value(t, member, Currency::fromString(balance), overdraft);
    QCOMPARE(f.value, Currency::fromString(value));
    QCOMPARE(f.message, message);
}

void TestPaymentTenders::acceptance_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("exact") << "100" << "0" << true;
    // A sale is accepted with any change of 0 or more.
    QTest::newRow("change to give") << "100" << "50" << true;
    QTest::newRow("shortfall") << "100" << "-10" << false;
    QTest::newRow("refund paid out exactly") << "-20" << "0" << true;
    // A refund has to come out at exactly 0: paying out 15 of 20 leaves change 5, which would be
    // fine in a sale but here means the customer is still owed money.
    QTest::newRow("refund with change") << "-20" << "5" << false;
    QTest::newRow("refund short") << "-20" << "-5" << false;
    QTest::newRow("nothing due") << "0" << "0" << true;
}

void TestPaymentTenders::acceptance()
{
    QFETCH(QString, due);
    QFETCH(QString, change);
    QFETCH(bool, accepted);
    QCOMPARE(Settle_Accepts(Currency::fromString(due), Currency::fromString(change)), accepted);
}

// --- the real window ----------------------------------------------------------------

Tform_payment* TestPaymentTenders::open(const QString& due)
{
    m_form = Show_Payment_Window(due, m_creditSaleAllowed);
    return m_form;
}

// Ties the short names of the scripts to the window's edits; scannedBarcodeIsNoTender pairs the
// same names with the columns of ZHI_FU_BIAO. An unknown name gives null, which run reports with
// the step's text.
QLineEdit* TestPaymentTenders::box(Tform_payment* d, const QString& name)
{
    if (name == "cash") return d->Edit_XIAN_JIN_JIN_E;
    if (name == "wechat") return d->Edit_JIE_JI_KA_JIN_E;
    if (name == "alipay") return d->Edit_ZHI_PIAO_JIN_E;
    if (name == "credit") return d->Edit_XIN_YONG_KA_JIN_E;
    if (name == "stored") return d->Edit_CHU_ZHI_KA_JIN_E;
    if (name == "change") return d->Edit_ZHAO_LING_JIN_E;
    return nullptr;
}

// A script of what the cashier does: "F2" a key, "cash=30" click into the
// box (when it has no focus yet) and type the amount over its text, as a
// person does (the next key comes after a pause).
void TestPaymentTenders::run(Tform_payment* d, const QString& script)
{
    static const QHash<QString, int> keys = {{"F1", Qt::Key_F1},       {"F2", Qt::Key_F2},   {"F3", Qt::Key_F3},
                                             {"F4", Qt::Key_F4},       {"F5", Qt::Key_F5},   {"F11", Qt::Key_F11},
                                             {"Enter", Qt::Key_Return}, {"Esc", Qt::Key_Escape}, {"Down", Qt::Key_Down},
                                             {"Up", Qt::Key_Up}};
    // Steps are split at blanks, so neither a name nor an amount may contain one.
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!m_form) return;   // the window closed
        if (keys.contains(step)) {
            // A key goes where a keyboard would send it, to the focused widget; the window itself
            // takes it when nothing has the focus.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : d;
            Window_Key_Into(target, Qt::Key(keys[step]));
            continue;
        }
        const QString name = step.section(QLatin1Char('='), 0, 0);
        const QString text = step.section(QLatin1Char('='), 1);
        QLineEdit* e = box(d, name);
        QVERIFY2(e, qPrintable(step));
        // Clicking moves the focus, so the box left behind runs its leaving rule and the new one
        // its entering rule. After F2 or F5 the box has the focus already and no click is made.
        if (QApplication::focusWidget() != e) Window_Mouse_Click(e, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), e);
        // Entering has put an amount into the box; selecting it lets the typed text replace it
        // instead of joining it.
        e->selectAll();
        Window_Type_Into(e, text);
        // A person's pause before the next key: the event loop reads on.
        QCoreApplication::processEvents();
    }
}

void TestPaymentTenders::keysAndTenders_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("boxes");      // name=text ... after the script (the window still open)
    QTest::addColumn<QString>("colour");     // of the change: black, blue, green
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<bool>("settled");

    const QString shortText = QStringLiteral("实收金额不足，不能结账，请重新输入。");
    QTest::newRow("cash starts at the amount due") << "58.00" << "" << "cash=58.00 change=0.00" << "black"
                                                   << QStringList() << 0 << false;
    // The typed box still reads 100 because the focus has not left it, while the change already
    // follows each keystroke.
    QTest::newRow("cash over the amount: green change")
        << "58.00" << "cash=100" << "cash=100 change=42.00" << "green" << QStringList() << 0 << false;
    QTest::newRow("exact cash settles") << "100.00" << "cash=100 Enter" << "" << "" << QStringList() << 0 << true;
    QTest::newRow("cash with change settles") << "100.00" << "cash=150 Enter" << "" << "" << QStringList() << 0 << true;
    // Enter has taken the amount over, so the box now reads 90.00 and not 90. The change is 90 -
    // 100 = -10.
    QTest::newRow("shortfall: refused with a beep, cash kept")
        << "100.00" << "cash=90 Enter" << "cash=90.00 change=-10.00" << "blue" << QStringList{shortText} << 1 << false;
    // Leaving cash at 30 makes the change -20, and F2 enters the WeChat box, which takes those 20.
    QTest::newRow("F2 takes the rest") << "50.00" << "cash=30 F2" << "cash=30.00 wechat=20.00 change=0.00" << "black"
                                       << QStringList() << 0 << false;
    // After F2 all 50 is paid, so going back to cash with F1 is the paid in full case: cash takes
    // 50 and WeChat goes to 0.
    QTest::newRow("F1 again takes the whole amount")
        << "50.00" << "cash=30 F2 F1" << "cash=50.00 wechat=0.00 change=0.00" << "black" << QStringList() << 0 << false;
    // Without the credit right F5 is only the credit-card box's key (with
    // the right and a shortfall it is the credit settle with the slip).
    QTest::newRow("F3 and F5 take what is missing")
        << "50.00" << "nocredit cash=10 F3 alipay=15 F5" << "cash=10.00 alipay=15.00 credit=25.00 change=0.00" << "black"
        << QStringList() << 0 << false;
    // F2 first moves the whole 50 from cash to WeChat. The refused 60 is set to 0, so nothing is
    // paid and the change is -50. This Enter is spent on the refusal: no second message and no
    // beep.
    QTest::newRow("WeChat over the amount: refused, no settle")
        << "50.00" << "F2 wechat=60 Enter" << "wechat=0.00 change=-50.00" << "blue"
        << QStringList{QStringLiteral("微信金额不能大于应收金额。")} << 0 << false;
    QTest::newRow("the next Enter passes the box and judges the tenders")
        << "50.00" << "F2 wechat=60 Enter Enter" << "wechat=0.00 change=-50.00" << "blue"
        << QStringList{QStringLiteral("微信金额不能大于应收金额。"), shortText} << 1 << false;
    QTest::newRow("Alipay over the amount")
        << "50.00" << "F3 alipay=50.5 Enter" << "alipay=0.00" << "blue"
        << QStringList{QStringLiteral("支付宝金额不能大于应收金额。")} << 0 << false;
    // The credit right is on here, but cash covers the 50 at the start, so there is no shortfall
    // and F5 goes to the credit card box.
    QTest::newRow("credit card of exactly the amount settles")
        << "50.00" << "F5 credit=50 Enter" << "" << "" << QStringList() << 0 << true;
    // The 80 is refused when Down moves out of the box, without any attempt to settle.
    QTest::newRow("arrow keys run the leaving rule too")
        << "50.00" << "F5 credit=80 Down" << "credit=0.00" << "blue"
        << QStringList{QStringLiteral("信用卡金额不能大于应收金额。")} << 0 << false;
    // Cash starts at the amount due for a refund too, here -20.00, so Enter alone settles it.
    QTest::newRow("refund paid out exactly settles") << "-20.00" << "Enter" << "" << "" << QStringList() << 0 << true;
    QTest::newRow("refund with change is refused")
        << "-20.00" << "cash=-15 Enter" << "cash=-15.00 change=5.00" << "green" << QStringList{shortText} << 1 << false;
    // Cash 0 leaves 20 to pay out, and F5 offers -20. The refused -30 becomes 0, so the change is
    // 20 again and green.
    QTest::newRow("refund card beyond the amount")
        << "-20.00" << "cash=0 F5 credit=-30 Enter" << "credit=0.00" << "green"
        << QStringList{QStringLiteral("信用卡金额不能大于应收金额。")} << 0 << false;
    QTest::newRow("refund card inside the amount settles")
        << "-20.00" << "cash=0 F5 credit=-20 Enter" << "" << "" << QStringList() << 0 << true;
    // An empty amount due is refused with a message of its own, before the tenders are judged and
    // without a beep.
    QTest::newRow("blank amount due") << "" << "cash=10 Enter" << "cash=10.00" << "green"
                                      << QStringList{QStringLiteral("请输入应收金额。")} << 0 << false;
    QTest::newRow("Esc cancels") << "100.00" << "Esc" << "" << "" << QStringList() << 0 << false;
}

void TestPaymentTenders::keysAndTenders()
{
    QFETCH(QString, due);
    QFETCH(QString, script);
    QFETCH(QString, boxes);
    QFETCH(QString, colour);
    QFETCH(QStringList, messages);
    QFETCH(int, beeps);
    QFETCH(bool, settled);
    // "nocredit": a cashier without the credit right.
    const bool noCredit = script.startsWith(QLatin1String("nocredit "));
    // The right is taken away in both places, the flag handed to the window and the employee's
    // row.
    if (noCredit) {
        m_creditSaleAllowed = false;
        Sql_Exec(Shared_Connection(), "update YUAN_GONG_BIAO set Q_QIAN_ZHANG_XIAO_SHOU=0 where DAI_MA='admin'");
        // Cuts off "nocredit " with its blank, nine characters, so that run sees only real steps.
        script = script.mid(9);
    }
    Tform_payment* d = open(due);
    // Put back before the window is checked, so a failing row does not leave the employee without
    // the right for the rows after it.
    if (noCredit) Sql_Exec(Shared_Connection(), "update YUAN_GONG_BIAO set Q_QIAN_ZHANG_XIAO_SHOU=1 where DAI_MA='admin'");
    QVERIFY(d);
    run(d, script);
    QCOMPARE(m_dialogs->messages(), messages);
    QCOMPARE(m_dialogs->beeps(), beeps);
    QCOMPARE(Payment_Done, settled);
    // The flag and the table have to agree: one payment row when settled, none after a refusal or
    // Esc.
    const int rows = Int_Value(Shared_Connection(), "select count(*) from ZHI_FU_BIAO");
    QCOMPARE(rows, settled ? 1 : 0);
    // Such a row expects the window to be gone, so there are no boxes or colours to compare.
    if (boxes.isEmpty()) {
        // Settled or cancelled: the window has closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A closed window may be destroyed already or merely hidden; both count as closed.
        QVERIFY(!m_form || m_form->isHidden());
        return;
    }
    QVERIFY(m_form && m_form->isVisible());
    for (const QString& b : boxes.split(QLatin1Char(' '))) {
        QLineEdit* e = box(d, b.section(QLatin1Char('='), 0, 0));
        // The text is compared, not the amount, so 100 and 100.00 differ and the formatting is
        // checked as well.
        QCOMPARE(e->text(), b.section(QLatin1Char('='), 1));
    }
    // Black stands for change 0, blue for a shortfall and dark green for money to hand back.
    const QColor expected = colour == "black" ? QColor(Qt::black) : colour == "blue" ? QColor(Qt::blue) : QColor(0, 128, 0);
    QCOMPARE(d->Edit_ZHAO_LING_JIN_E->palette().color(QPalette::Text), expected);
    // A refusal leaves every button usable for the next try.
    QVERIFY(d->BitBtn_OK->isEnabled());
    QVERIFY(d->BitBtn_Cancel->isEnabled());
}

void TestPaymentTenders::paymentTabKeys()
{
    Tform_payment* d = open("10.00");
    QVERIFY(d);
    // Alt and Ctrl are both used. Each case expects another page than the case before it, so from
    // the second on a key that does nothing is noticed.
    const struct { Qt::Key key; Qt::KeyboardModifier mod; QWidget* page; } cases[] = {
        {Qt::Key_C, Qt::AltModifier, d->TabSheet2},     {Qt::Key_A, Qt::ControlModifier, d->TabSheet3},
        {Qt::Key_H, Qt::AltModifier, d->TabSheet4},     {Qt::Key_P, Qt::ControlModifier, d->TabSheet1}};
    for (const auto& c : cases) {
        Window_Key_Into(QApplication::focusWidget(), c.key, c.mod);
        QCOMPARE(d->PageControl1->currentWidget(), c.page);
    }
}

void TestPaymentTenders::everyTabCaptionFits()
{
    Tform_payment* d = open("10.00");
    QVERIFY(d);
    QTabBar* bar = d->PageControl1->tabBar();
    QCOMPARE(bar->count(), 4);
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        // A tab pushed out of the bar, as when tabs have to be scrolled, has a rectangle reaching
        // past its left or right edge.
        QVERIFY2(r.left() >= 0 && r.right() < bar->width(), qPrintable(bar->tabText(i)));
        // Wide enough for its caption.
        QVERIFY2(r.width() >= bar->fontMetrics().horizontalAdvance(bar->tabText(i).remove('&')),
                 qPrintable(bar->tabText(i)));
    }
    // The dialog fits a 1366 x 768 screen.
    QVERIFY(d->width() <= 1366);
}

void TestPaymentTenders::settleChecksTheBoxBeingTyped_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("settled");
    // What the box holds afterwards: a tender over the amount due is set to
    // 0; a value no money box holds is refused by the box's kind on the
    // keep, before the tenders are read, and stays selected to be typed over.
    QTest::addColumn<QString>("left");
    // As in keysAndTenders, the box has taken over the whole 50 before 60 is typed over it, so the
    // other tenders play no part.
    QTest::newRow("WeChat over the amount") << "F2 wechat=60" << QStringLiteral("微信金额不能大于应收金额。") << false
                                            << "0.00";
    QTest::newRow("Alipay over the amount") << "F3 alipay=51" << QStringLiteral("支付宝金额不能大于应收金额。") << false
                                            << "0.00";
    QTest::newRow("credit card over the amount") << "F5 credit=80" << QStringLiteral("信用卡金额不能大于应收金额。")
                                                 << false << "0.00";
    // After a settle the window is closed, so the empty last column is not looked at.
    QTest::newRow("credit card of the amount") << "F5 credit=50" << QString() << true << "";
    // Each tender named as its own rule names it ("微信金额").
    QTest::newRow("cash beyond what a box holds") << "cash=100000000" << QStringLiteral("现金金额不能大于99999999。")
                                                  << false << "100000000";
    // One step below the lowest value a box holds, as the cash row is one above the highest.
    QTest::newRow("WeChat beyond what a box holds") << "F2 wechat=-100000000"
                                                    << QStringLiteral("微信金额不能小于-99999999。") << false << "-100000000";
}

void TestPaymentTenders::settleChecksTheBoxBeingTyped()
{
    // The settle command run while the focus stays in the box (no leaving
    // of the box happens first) still checks what was typed there.
    QFETCH(QString, script);
    QFETCH(QString, message);
    QFETCH(bool, settled);
    QFETCH(QString, left);
    Tform_payment* d = open("50.00");
    QVERIFY(d);
    run(d, script);
    // Remembered before End is pressed, so that the focus can be compared with it afterwards.
    QWidget* typedIn = QApplication::focusWidget();
    // End: the settle (without a receipt), the focus staying in the box (a
    // click of a button would leave it first).
    Window_Key_Click(Qt::Key_End);
    QCOMPARE(m_dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(Payment_Done, settled);
    QCOMPARE(Int_Value(Shared_Connection(), "select count(*) from ZHI_FU_BIAO"), settled ? 1 : 0);
    if (!settled) {
        QVERIFY(m_form && m_form->isVisible());
        // A refusal keeps the cashier in the box that caused it.
        QCOMPARE(QApplication::focusWidget(), typedIn);
        QCOMPARE(qobject_cast<QLineEdit*>(typedIn)->text(), left);
        // Only the values out of range stay in the box; a box set to 0.00 has no typed text left
        // to select.
        if (left != QLatin1String("0.00")) QCOMPARE(qobject_cast<QLineEdit*>(typedIn)->selectedText(), left);
    }
}

void TestPaymentTenders::scannedBarcodeIsNoTender_data()
{
    QTest::addColumn<QString>("key");        // the key that goes to the box, "click" a click into it,
                                             // "" for the cash box at the start
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("column");     // the tender's column in ZHI_FU_BIAO
    QTest::addColumn<QString>("barcode");
    // A 13-digit code is far above the 99999999 a money box holds, yet it must bring the barcode
    // message and not the one about the limit.
    QTest::newRow("EAN-13 into the cash") << "" << "cash" << "XIAN_JIN_JIN_E" << "6920000000050";
    // 69200001 is below 99999999, so the limit of the box would let it through; it has to be
    // recognised as a scan.
    QTest::newRow("EAN-8 into the cash, below the bound") << "" << "cash" << "XIAN_JIN_JIN_E" << "69200001";
    QTest::newRow("into WeChat") << "F2" << "wechat" << "JIE_JI_KA_JIN_E" << "6920000000067";
    QTest::newRow("into Alipay") << "F3" << "alipay" << "ZHI_PIAO_JIN_E" << "6920000000074";
    QTest::newRow("into the credit card") << "click" << "credit" << "XIN_YONG_KA_JIN_E" << "6920000000081";
}

void TestPaymentTenders::scannedBarcodeIsNoTender()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, column);
    QFETCH(QString, barcode);
    // Without the credit right the plain keys only move between the boxes and settle.
    m_creditSaleAllowed = false;
    Tform_payment* d = open("34.30");
    QVERIFY(d);
    QLineEdit* e = box(d, name);
    if (key == "click") {
        Window_Mouse_Click(e, Qt::LeftButton);
        QCoreApplication::processEvents();
    } else if (!key.isEmpty()) {
        run(d, key);
    }
    QCOMPARE(QApplication::focusWidget(), e);
    // Entering the box put the whole amount due into it, selected.
    QCOMPARE(e->text(), QString("34.30"));
    // A scanner: the barcode and its Enter at once.
    Window_Type_Into(e, barcode);
    // No events are processed between the last digit and this Enter; that missing pause is what
    // sets a scan apart from the typing done by run.
    Window_Key_Into(e, Qt::Key_Return);
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("金额框不能扫描条码，请用键盘输入金额。")});
    QVERIFY(!Payment_Done);
    QCOMPARE(Int_Value(Shared_Connection(), "select count(*) from ZHI_FU_BIAO"), 0);
    QVERIFY(m_form && m_form->isVisible());
    QCOMPARE(QApplication::focusWidget(), e);
    // The scanned digits are gone and the amount from before the scan is back, with the change at
    // 0.00 to match.
    QCOMPARE(e->text(), QString("34.30"));
    QCOMPARE(d->Edit_ZHAO_LING_JIN_E->text(), QString("0.00"));
    // The cashier reads the message and settles with Enter by hand: the
    // amount due is stored as the tender, and no change.
    QCoreApplication::processEvents();
    // The same key as the scanner's, but now after a pause, so it counts as the cashier's and
    // settles.
    Window_Key_Into(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(Payment_Done);
    QCOMPARE(Int_Value(Shared_Connection(), "select count(*) from ZHI_FU_BIAO"), 1);
    // A column name cannot be bound as a query parameter, so it is put into the text; it comes
    // from the test's own rows.
    QCOMPARE(Money_Value(Shared_Connection(), QStringLiteral("select %1 from ZHI_FU_BIAO").arg(column)),
             Currency::fromString("34.30"));
    // The sum of the four columns equals the one tender checked above, so the other three hold
    // nothing: the 34.30 was not stored twice.
    QCOMPARE(Money_Value(Shared_Connection(), "select XIAN_JIN_JIN_E+XIN_YONG_KA_JIN_E+JIE_JI_KA_JIN_E+ZHI_PIAO_JIN_E "
                                              "from ZHI_FU_BIAO"),
             Currency::fromString("34.30"));
    // A default Currency is zero: nothing of the barcode reached the stored change.
    QCOMPARE(Money_Value(Shared_Connection(), "select ZHAO_LING_JIN_E from ZHI_FU_BIAO"), Currency());
}

// Makes the QApplication the windows need and runs the tests.
QTEST_MAIN(TestPaymentTenders)
#include "test_payment_tenders.moc"
