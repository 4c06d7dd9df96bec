// The payment window against the open sale's interface: it reads the sale
// through Sale_For_Settlement, and after the commit shows the paid sale and
// then empties or locks it only through Open_Sale; the receipt note goes to
// the lines the same way. A stand-in sale records every call.
#include "checkout_fixture.h"
#include "payment_fixture.h"
#include "fake_open_sale.h"

#include "checkout/unit_payment.h"
#include "core/document.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QtTest>

class TestPaymentOpenSale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void settleShowsThePaidSale_data();
    void settleShowsThePaidSale();
    void receiptNoteGoesToTheLines();
    void settledPaymentSettlesNoMore();
    void shopAndTillJoinThePickListsOnce();

private:
    Tform_payment* open(const QString& due);
    // The sale of 9.50 paid by the cash typed and OK; null unless paid.
    Tform_payment* paidInCash(const QString& cash);
    Connection& db() { return Shared_Connection(); }

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QPointer<Tform_payment> m_form;
    Fake_Open_Sale* m_sale = nullptr;
};

void TestPaymentOpenSale::initTestCase()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY2(m_folder->openShared(), qPrintable(m_folder->error()));
    Upgrade_Schema(Shared_Connection());
    Change_Session().Employee_Code = QStringLiteral("admin");
}

void TestPaymentOpenSale::init()
{
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0");
    Load_Global_Settings();
    Payment_Done = false;
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_sale = new Fake_Open_Sale;
    const int cola = Add_Item(db(), "6901", "可乐", "50", "3.50", "2");
    const int chips = Add_Item(db(), "6902", "薯片", "20", "6", "4");
    m_sale->lines.add({.itemId = cola, .barcode = "6901", .name = "可乐", .listPrice = 3.5, .price = 3.5});
    m_sale->lines.add({.itemId = chips, .barcode = "6902", .name = "薯片", .listPrice = 6, .price = 6});
    Settle_Sale& s = m_sale->settlement.sale;
    s.cashier = QStringLiteral("admin");
    s.till = QStringLiteral("01");
    s.total = M("9.50");
    s.quantity = M("2");
    m_sale->settlement.cashierText = QStringLiteral("admin");
    m_sale->settlement.tillText = QStringLiteral("01");
    m_sale->settlement.totalText = QStringLiteral("9.50");
    m_sale->settlement.quantityText = QStringLiteral("2");
}

void TestPaymentOpenSale::cleanup()
{
    delete m_form.data();
    delete m_sale;
    m_sale = nullptr;
    m_dialogs.reset();
    Sql_Exec(db(), "delete from XIAO_SHOU_BIAO");
    Sql_Exec(db(), "delete from ZHI_FU_BIAO");
    Sql_Exec(db(), "delete from SHANG_PIN_BIAO");
}

void TestPaymentOpenSale::cleanupTestCase()
{
    Shared_Connection().close();
    m_folder.reset();
}

Tform_payment* TestPaymentOpenSale::open(const QString& due)
{
    m_form = Show_Payment_Window(due);
    return m_form;
}

Tform_payment* TestPaymentOpenSale::paidInCash(const QString& cash)
{
    Tform_payment* d = open("9.50");
    if (!d) return nullptr;
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, cash);
    Window_Click(d->BitBtn_OK);
    return Payment_Done ? d : nullptr;
}

void TestPaymentOpenSale::settleShowsThePaidSale_data()
{
    QTest::addColumn<int>("keepList");
    QTest::addColumn<QString>("afterwards");
    QTest::newRow("the window empties for the next sale") << 0 << "Clear_Sale";
    QTest::newRow("the paid sale stays on screen, locked") << 1 << "Lock_Paid_Sale";
}

void TestPaymentOpenSale::settleShowsThePaidSale()
{
    QFETCH(int, keepList);
    QFETCH(QString, afterwards);
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set XIAN_SHI_LIE_BIAO=?", {keepList});
    Tform_payment* d = paidInCash("20");
    QVERIFY(d);
    QVERIFY(Payment_Done);
    QCOMPARE(m_dialogs->texts(), QStringList());

    const int number = Current_Generator_Id(db(), "LIU_SHUI_HAO");
    QCOMPARE(m_sale->calls, (QStringList{"Show_Paid_Sale", afterwards, "Focus_Entry"}));
    QCOMPARE(m_sale->paid.size(), 1);
    QCOMPARE(m_sale->paid[0].receiptNumber, number);
    QCOMPARE(m_sale->paid[0].due, M("9.50"));
    QCOMPARE(m_sale->paid[0].paid, M("20"));
    QCOMPARE(m_sale->paid[0].change, M("10.50"));
    // The lines and the cashier came from the open sale.
    QCOMPARE(Int_Value(db(), "select count(*) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=? and SHOU_YIN_YUAN='admin'",
                       {number}),
             2);
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='6901'"), M("49"));
}

void TestPaymentOpenSale::receiptNoteGoesToTheLines()
{
    Tform_payment* d = open("9.50");
    QVERIFY(d);
    m_dialogs->answerInput(QStringLiteral("请尽快送达"));
    d->Receipt_Note();
    QCOMPARE(m_sale->notes, QStringList{QStringLiteral("请尽快送达")});
    d->BitBtn_CancelClick();
    QVERIFY(!Payment_Done);
    QCOMPARE(m_sale->calls, (QStringList{"Set_Line_Notes", "Focus_Entry"}));
}


// Once paid, no command of the payment window stores the sale again: every
// settle road after the commit (End, its menu entry, the slip key, OK,
// the credit settles) leaves one payment row, the lines once and the stock
// taken once.
void TestPaymentOpenSale::settledPaymentSettlesNoMore()
{
    Tform_payment* d = paidInCash("20");
    QVERIFY(d);
    QVERIFY(Payment_Done);
    const int number = Current_Generator_Id(db(), "LIU_SHUI_HAO");
    // Every command that settles, whether or not it is enabled now: the
    // window is closed (no key or click reaches it), its handlers are
    // called as its keys and buttons would call them.
    QVERIFY(!d->isVisible());
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_F12}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        d->FormKeyDown(&press);
    }
    d->BitBtn_PaymentClick();
    d->BitBtn_OKClick();
    d->BitBtn_Print_OrderClick();
    d->BitBtn_DebtClick();
    d->MenuItem_debet_not_receiptClick();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO"), 1);
    QCOMPARE(Int_Value(db(), "select count(*) from XIAO_SHOU_BIAO"), 2);
    QCOMPARE(Current_Generator_Id(db(), "LIU_SHUI_HAO"), number);
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='6901'"), M("49"));
    QCOMPARE(m_sale->paid.size(), 1);
}

// Every checkout adds the shop's name and the till to their pick lists: an
// entry already there is not added again, and a checkout whose entries are
// all known writes nothing at all.
void TestPaymentOpenSale::shopAndTillJoinThePickListsOnce()
{
    Sql_Exec(db(), "delete from SHU_XING_BIAO");
    Sql_Exec(db(), "insert into SHU_XING_BIAO (GONG_SI_MING_CHENG) values (?)", {QByteArrayLiteral("总店")});
    m_sale->shopName = QStringLiteral("一号店");
    int commits = 0;
    Set_Document_Commit_Hook([&](Connection&) { ++commits; });
    const auto unhook = qScopeGuard([] { Set_Document_Commit_Hook({}); });
    const auto list = [this](const char* column) {
        return Sql_Value(db(), QStringLiteral("select %1 from SHU_XING_BIAO").arg(QLatin1String(column))).toString();
    };
    for (int shown = 1; shown <= 2; ++shown) {
        QVERIFY(open("9.50"));
        QVERIFY(!Window_Fills_Pending(m_form));
        QCOMPARE(Int_Value(db(), "select count(*) from SHU_XING_BIAO"), 1);
        QCOMPARE(list("GONG_SI_MING_CHENG"), QStringLiteral("总店\r\n一号店"));
        QCOMPARE(list("SHOU_YIN_TAI"), QStringLiteral("01"));
        // Two entries written the first time, one transaction each; none
        // the second.
        QCOMPARE(commits, 2);
        Window_Click(m_form->BitBtn_Cancel);
        delete m_form.data();
    }
    QCOMPARE(m_dialogs->texts(), QStringList());
}

QTEST_MAIN(TestPaymentOpenSale)
#include "test_payment_open_sale.moc"
