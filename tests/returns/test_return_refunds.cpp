// A return gives back exactly what its sale took, on the real windows: a
// cashier rings a sale up and settles it, brings it back in the return and
// exchange window (by its receipt, or its goods scanned one by one), and
// pays the refund out in the payment window. The member's balance, points
// and totals and the stored rows are read back.
#include "checkout/checkout_fixture.h"
#include "checkout/payment_fixture.h"
#include "returns/cashier_keys.h"
#include "returns/shown_window.h"
#include "sales/till_on_main_window.h"

#include "checkout/tender_rules.h"
#include "checkout/unit_payment.h"
#include "returns/unit_return_exchange_item.h"
#include "sales/unit_sales.h"
#include "shell/main_window_fixture.h"
#include "support/cut_commit.h"
#include "support/window_thread_watch.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QGroupBox>
#include <QScopeGuard>
#include <QtTest>

namespace {

struct Member_Now {
    Currency balance, points, spend, visits;
};

} // namespace

class TestReturnRefunds : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void refundGoesBackToTheCard();
    void storedValueOfASaleNeverTopsUp_data();
    void storedValueOfASaleNeverTopsUp();
    void pointsGoBackAsTheSaleGaveThem_data();
    void pointsGoBackAsTheSaleGaveThem();
    void returnSettledAgainAfterACut();

private:
    Connection& db() { return Shared_Connection(); }
    Tform_sales* openSales();
    void scan(const QString& code);
    void findMember(const QString& card);
    // Enter on the empty barcode box; act in the payment window.
    bool checkout(const std::function<void(Tform_payment*)>& act);
    // The return and exchange window (F9): the receipt loaded, or the codes
    // scanned into the return grid; then OK.
    void returnGoods(int receipt, const QStringList& codes);
    Member_Now member(int id);
    int lastReceipt() { return Int_Value(db(), "select max(LIU_SHUI_HAO) from ZHI_FU_BIAO where YE_WU_LEI_XING=0"); }

    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestReturnRefunds::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    Prepare_Test_Till(db());
    // One point per yuan; the cash box takes the amount due.
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0, "
                   "XIAN_JIN_DENG_YING_FU=1, FU_SHU_XIAO_SHOU=1, DI_YU_JIN_JIA=0, MO_LING_LEI_XING=0, JI_FEN_BI=1, "
                   "HUI_YUAN_TOU_ZHI=0");
    Load_Global_Settings();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    Payment_Done = false;
}

void TestReturnRefunds::cleanup()
{
    m_dialogs.reset();
    m_main.reset();
}

Tform_sales* TestReturnRefunds::openSales() { return Open_Sales_Window(*m_main); }

void TestReturnRefunds::scan(const QString& code) { Scan_At_Till(code); }

void TestReturnRefunds::findMember(const QString& card) { Find_Member_At_Till(card); }

bool TestReturnRefunds::checkout(const std::function<void(Tform_payment*)>& act)
{
    bool ran = false;
    Payment_Done = false;
    When_Payment_Shows(act, &ran);
    form_sales->Edit_Barcode->clear();
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
    Flush_Deleted_Windows();
    return ran;
}

void TestReturnRefunds::returnGoods(int receipt, const QStringList& codes)
{
    In_Return_Window([&](Tform_return_exchange_item*) {
        if (receipt > 0) {
            Type(QString::number(receipt));
            Press(Qt::Key_F12);
        }
        for (const QString& code : codes) {
            Type(code);
            Press(Qt::Key_Return);
        }
    });
}

Member_Now TestReturnRefunds::member(int id)
{
    QSqlQuery q = Sql_Exec(db(), "select JIN_E, JI_FEN, XIAO_FEI_JIN_E, XIAO_FEI_CI_SHU from HUI_YUAN_BIAO where ID=?", {id});
    if (!q.next()) return {};
    auto m = [&](int i) { return Currency::fromVariant(q.value(i)); };
    return {m(0), m(1), m(2), m(3)};
}

// A member pays 20.00 of 60.00 from the card and 40.00 in cash; the whole
// sale comes back: the refund goes out as it came in, 20.00 back onto the
// card (typed as the cashier does: the cash first, F4 gives the card the
// rest) and 40.00 in cash. The card, the points and the spend are where
// they were before the sale.
void TestReturnRefunds::refundGoesBackToTheCard()
{
    Add_Test_Item(db(), "A1", "10");
    Sql_Exec(db(), "update SHANG_PIN_BIAO set JI_FEN=0");
    Sql_Exec(db(), "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E, ZHUANG_TAI) values (1, 'GC1', 50, 1)");
    const int m = Add_Member(db(), "VIP1", "张三", "100");
    QVERIFY(openSales());
    findMember("VIP1");
    scan("A1");
    scan("GC1");
    QCOMPARE(form_sales->Edit_Total->text(), QString("60.00"));
    QVERIFY(checkout([](Tform_payment* d) {
        QCOMPARE(d->Edit_XIAN_JIN_JIN_E->text(), QString("60.00"));
        Type("40");
        Press(Qt::Key_F4);
        QCOMPARE(d->Edit_CHU_ZHI_KA_JIN_E->text(), QString("20.00"));
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    QCOMPARE(m_dialogs->texts(), QStringList());
    const Member_Now sold = member(m);
    QCOMPARE(sold.balance, M("80"));
    QCOMPARE(sold.points, M("10"));   // the gift card earns none
    QCOMPARE(sold.spend, M("60"));

    returnGoods(lastReceipt(), {});
    QCOMPARE(form_sales->Edit_Total->text(), QString("-60.00"));
    QCOMPARE(form_sales->Edit_Card_Id->text(), QString("VIP1"));
    QVERIFY(checkout([](Tform_payment* d) {
        QCOMPARE(d->Edit_YING_SHOU_JIN_E->text(), QString("-60.00"));
        QCOMPARE(d->Edit_XIAN_JIN_JIN_E->text(), QString("-60.00"));
        Type("-40");
        Press(Qt::Key_F4);
        QCOMPARE(d->Edit_CHU_ZHI_KA_JIN_E->text(), QString("-20.00"));
        QCOMPARE(d->Edit_ZHAO_LING_JIN_E->text(), QString("0.00"));
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    QCOMPARE(m_dialogs->texts(), QStringList());
    const Member_Now back = member(m);
    QCOMPARE(back.balance, M("100"));
    QCOMPARE(back.points, M("0"));
    QCOMPARE(back.spend, M("0"));
    QCOMPARE(back.visits, M("2"));   // every settle of the member's is a visit
    QSqlQuery p = Sql_Exec(db(), "select CHU_ZHI_KA_JIN_E, CHU_ZHI_KA_HAO, XIAN_JIN_JIN_E, YING_SHOU_JIN_E, ZHAO_LING_JIN_E "
                                 "from ZHI_FU_BIAO where LIU_SHUI_HAO=?",
                           {lastReceipt()});
    QVERIFY(p.next());
    QCOMPARE(Currency::fromVariant(p.value(0)), M("-20"));
    QCOMPARE(p.value(1).toString(), QString("VIP1"));
    QCOMPARE(Currency::fromVariant(p.value(2)), M("-40"));
    QCOMPARE(Currency::fromVariant(p.value(3)), M("-60"));
    QCOMPARE(Currency::fromVariant(p.value(4)), M("0"));
}

// What the card box keeps when it is left: a sale never tops the card up,
// a refund goes to it no further than the refund.
void TestReturnRefunds::storedValueOfASaleNeverTopsUp_data()
{
    QTest::addColumn<bool>("refund");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message");
    QTest::newRow("a sale: a negative amount") << false << "-5" << "0.00" << Balance_Negative_Text;
    QTest::newRow("a refund: within it") << true << "-25" << "-25.00" << QString();
    QTest::newRow("a refund: beyond it") << true << "-45" << "-30.00" << Balance_Over_Due_Text;
}

void TestReturnRefunds::storedValueOfASaleNeverTopsUp()
{
    QFETCH(bool, refund);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    Add_Test_Item(db(), "A1", "30");
    const int m = Add_Member(db(), "VIP1", "张三", "100");
    QVERIFY(openSales());
    findMember("VIP1");
    if (refund) {
        returnGoods(0, {"A1"});
        QCOMPARE(form_sales->Edit_Total->text(), QString("-30.00"));
    } else {
        scan("A1");
    }
    QString shown;
    QVERIFY(checkout([&](Tform_payment* d) {
        Type("0");
        Press(Qt::Key_F4);
        Type(typed);
        Press(Qt::Key_F1);
        shown = d->Edit_CHU_ZHI_KA_JIN_E->text();
    }));
    QCOMPARE(shown, kept);
    QCOMPARE(m_dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(!Payment_Done);
    QCOMPARE(member(m).balance, M("100"));
}

// The points a returned line takes back are those its sold line gave, by
// either road: the sale's own rule (a gift card, or an item without a
// points value of its own, earns none), and from a receipt never more than
// the sale gave, whatever rule changed since.
void TestReturnRefunds::pointsGoBackAsTheSaleGaveThem_data()
{
    QTest::addColumn<bool>("byReceipt");
    QTest::addColumn<QString>("itemPoints");   // JI_FEN of the item; empty: NULL
    QTest::addColumn<bool>("giftCard");        // a gift card of 50.00 sold too
    QTest::addColumn<bool>("withMember");
    QTest::addColumn<QString>("ratioAfter");   // the member's JI_FEN_BI set after the sale; empty: none
    QTest::addColumn<QString>("pointsSold");   // the member's points after the sale
    for (const bool receipt : {true, false}) {
        const QString road = receipt ? QStringLiteral("receipt: ") : QStringLiteral("scanned: ");
        QTest::newRow(qPrintable(road + "an item and a gift card"))
            << receipt << "0" << true << true << "" << "10";
        QTest::newRow(qPrintable(road + "an item without a points value"))
            << receipt << "" << false << true << "" << "0";
        QTest::newRow(qPrintable(road + "an item with its own points"))
            << receipt << "2" << true << true << "" << "20";
        QTest::newRow(qPrintable(road + "no member, an item without a points value"))
            << receipt << "" << false << false << "" << "";
        QTest::newRow(qPrintable(road + "no member, an item and a gift card"))
            << receipt << "0" << true << false << "" << "";
    }
    QTest::newRow("receipt: the member's ratio raised since") << true << "0" << true << true << "3" << "10";
    QTest::newRow("receipt: the member's ratio lowered since") << true << "0" << false << true << "0.5" << "10";
}

void TestReturnRefunds::pointsGoBackAsTheSaleGaveThem()
{
    QFETCH(bool, byReceipt);
    QFETCH(QString, itemPoints);
    QFETCH(bool, giftCard);
    QFETCH(bool, withMember);
    QFETCH(QString, ratioAfter);
    QFETCH(QString, pointsSold);
    Add_Test_Item(db(), "A1", "10");
    if (!itemPoints.isEmpty()) Sql_Exec(db(), "update SHANG_PIN_BIAO set JI_FEN=?", {itemPoints});
    Sql_Exec(db(), "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E, ZHUANG_TAI) values (1, 'GC1', 50, 1)");
    const int m = Add_Member(db(), "VIP1", "张三", "0");
    QVERIFY(openSales());
    if (withMember) findMember("VIP1");
    scan("A1");
    if (giftCard) scan("GC1");
    QVERIFY(!Checkout_With_Enter().isEmpty());
    const int sold = lastReceipt();
    if (withMember) QCOMPARE(member(m).points, Currency::fromString(pointsSold));
    if (!ratioAfter.isEmpty()) Sql_Exec(db(), "update HUI_YUAN_BIAO set JI_FEN_BI=? where ID=?", {ratioAfter, m});

    if (!byReceipt && withMember) findMember("VIP1");
    QStringList codes;
    if (!byReceipt) codes = giftCard ? QStringList{"A1", "GC1"} : QStringList{"A1"};
    returnGoods(byReceipt ? sold : 0, codes);
    QCOMPARE(form_sales->Edit_Card_Id->text(), withMember ? QString("VIP1") : QString());
    QVERIFY(!Checkout_With_Enter().isEmpty());
    QCOMPARE(m_dialogs->texts(), QStringList());

    // Each returned line took back what its sold line gave.
    QSqlQuery q = Sql_Exec(db(), "select s.ID1, s.JI_FEN, r.JI_FEN from XIAO_SHOU_BIAO s join XIAO_SHOU_BIAO r "
                                 "on r.ID1=s.ID1 and r.LIU_SHUI_HAO<>s.LIU_SHUI_HAO where s.LIU_SHUI_HAO=?",
                           {sold});
    int lines = 0;
    while (q.next()) {
        ++lines;
        QCOMPARE(Currency::fromVariant(q.value(2)), Currency() - Currency::fromVariant(q.value(1)));
    }
    QCOMPARE(lines, giftCard ? 2 : 1);
    // The member has the points it had before the sale.
    QCOMPARE(member(m).points, M("0"));
}

// A return and exchange goes into the open sale and is settled as a sale
// is, with its mark: its commit cut after the server received it, the
// payment window says its outcome is not known and keeps it; Enter again
// once the cut commit has ended: the goods come back once, the card gets
// its refund once, one refund receipt.
void TestReturnRefunds::returnSettledAgainAfterACut()
{
    Add_Test_Item(db(), "A1", "10");
    Sql_Exec(db(), "update SHANG_PIN_BIAO set JI_FEN=0");
    const int m = Add_Member(db(), "VIP1", "张三", "100");
    const Currency stock = Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='A1'");
    QVERIFY(openSales());
    findMember("VIP1");
    scan("A1");
    scan("A1");
    QVERIFY(checkout([](Tform_payment* d) {
        QCOMPARE(d->Edit_XIAN_JIN_JIN_E->text(), QString("20.00"));
        Type("0");
        Press(Qt::Key_F4);
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    const int sold = lastReceipt();
    QCOMPARE(member(m).balance, M("80"));
    const auto figures = [&] {
        const Test_Own_Statements own;
        return QStringList{
            QString::number(Int_Value(db(), "select count(*) from ZHI_FU_BIAO where LIU_SHUI_HAO>?", {sold})) + " refunds",
            "returned " + Money_Value(db(), "select coalesce(sum(SHU_LIANG),0) from XIAO_SHOU_BIAO where SHU_LIANG<0").toPlainString(),
            "stock " + (Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='A1'") - stock).toPlainString(),
            "card " + member(m).balance.toPlainString()}
            .join(", ");
    };
    // Both sold, 20.00 from the card.
    const QString none = "0 refunds, returned 0, stock -2, card 80";
    const QString one = "1 refunds, returned -2, stock 0, card 100";
    QCOMPARE(figures(), none);
    returnGoods(sold, {});
    QCOMPARE(form_sales->Edit_Total->text(), QString("-20.00"));
    int cuts = 0;
    QStringList afterCut;
    QString figuresAfterCut;
    bool held = false;
    m_dialogs->clear();
    QVERIFY(checkout([&](Tform_payment* d) {
        // All of the refund back onto the card.
        Type("0");
        Press(Qt::Key_F4);
        QCOMPARE(d->Edit_CHU_ZHI_KA_JIN_E->text(), QString("-20.00"));
        qint64 attachment = 0;
        {
            // The settle writes off the window's thread, on a connection of its own.
            Commit_Cut cut(Commit_Cut::Cut_After_Commit);
            Press(Qt::Key_Return);
            cuts = cut.cut();
            attachment = cut.attachment();
        }
        afterCut = m_dialogs->messages();
        figuresAfterCut = figures();
        held = form_payment == d && d->isVisible() && !Payment_Done;
        // A failed check leaves no payment window waiting for the cashier.
        const auto closeOnFailure = qScopeGuard([d] {
            if (QTest::currentTestFailed() && form_payment == d) d->QDialog::done(QDialog::Rejected);
        });
        // Enter again as told: while the earlier commit may still end either
        // way the window says to wait (nothing written), and the cashier
        // presses again once the engine has let its attachment go.
        for (int round = 0;; ++round) {
            m_dialogs->clear();
            Press(Qt::Key_Return);
            if (m_dialogs->messages() != QStringList{Earlier_Settle_Pending_Text}) break;
            QCOMPARE(figures(), figuresAfterCut);
            QVERIFY2(round < 3, "still pending after the earlier commit's attachment went");
            QTRY_VERIFY_WITH_TIMEOUT(!Attachment_Still_Known(db(), attachment), 60000);
        }
    }));
    QCOMPARE(cuts, 1);
    QCOMPARE(afterCut, QStringList{Settle_Outcome_Unknown_Text});
    QCOMPARE(figuresAfterCut, one);
    QVERIFY(held);
    QVERIFY(Payment_Done);
    QCOMPARE(m_dialogs->messages(), QStringList());
    QCOMPARE(figures(), one);
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 0);
}

QTEST_MAIN(TestReturnRefunds)
#include "test_return_refunds.moc"
