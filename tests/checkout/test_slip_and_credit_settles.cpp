// The payment window's other settle commands on a real database: the slip
// settle (F12), the unprinted settle (End), the four credit settles (F8, F5,
// F9, F6) with the debtor prompt, and the slip preview (F7). A stand-in sale
// holds the lines; the receipt printer is a file; the slip preview is caught.
#include "checkout_fixture.h"
#include "fake_open_sale.h"
#include "payment_fixture.h"

#include "checkout/receipt_rebuild.h"
#include "checkout/sales_slip.h"
#include "checkout/unit_payment.h"
#include "devices/device_sinks.h"
#include "devices/receipt_printing.h"
#include "core/gbk.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/unit_money.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "platform/report/report_engine.h"
#include "support/window_thread_watch.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QDir>
#include <QtTest>

namespace {

// What a slip showed: its named texts, once per output.
struct Slip_Output {
    // On a credit slip words holds the due and paid amounts and figures the debt; on a plain slip
    // they hold the total in Chinese numerals and in digits. For 100.00 due and 80.00 paid, words
    // is " 应收: 100.00   已付: 80.00" and figures is " 欠款: -20.00".
    QString words, figures, number, customer;
    ReportAction action = ReportAction::Preview;
};

// The sales window's member row: one member.
void Member_Row(TMemDataset& m, int id, const char* card, const char* name, const char* phone, const char* address,
                const char* balance)
{
    // The fields must be defined before CreateTable, and the row stands once it is posted. The
    // sale takes a pointer to this dataset, so the caller has to keep it alive for as long as
    // m_sale->member points at it. JI_FEN and CI_SHU exist but get no value here.
    m.FieldDefs.Add(QStringLiteral("ID"), ftInteger);
    for (const char* f : {"KA_HAO", "XING_MING", "DIAN_HUA", "DI_ZHI"}) m.FieldDefs.Add(QLatin1String(f), ftString, 100);
    for (const char* f : {"JIN_E", "JI_FEN", "CI_SHU"}) m.FieldDefs.Add(QLatin1String(f), ftCurrency);
    m.CreateTable();
    m.Open();
    m.Append();
    m.FieldByName(QStringLiteral("ID"))->SetValue(id);
    // Values can be Chinese and are read as UTF-8; the field names are plain ASCII, so Latin-1 is
    // enough for them.
    m.FieldByName(QStringLiteral("KA_HAO"))->SetAsString(QString::fromUtf8(card));
    m.FieldByName(QStringLiteral("XING_MING"))->SetAsString(QString::fromUtf8(name));
    m.FieldByName(QStringLiteral("DIAN_HUA"))->SetAsString(QString::fromUtf8(phone));
    m.FieldByName(QStringLiteral("DI_ZHI"))->SetAsString(QString::fromUtf8(address));
    m.FieldByName(QStringLiteral("JIN_E"))->SetAsCurrency(M(balance));
    m.Post();
}

// A key as the cashier presses it: into the box that has the focus.
void press(QWidget* window, Qt::Key key)
{
    // Where the focus is matters: F5 acts differently depending on the shortfall and can move the
    // cursor into a box. With nothing focused the window itself gets the key.
    QWidget* w = QApplication::focusWidget();
    Window_Key_Into(w ? w : window, key);
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test and each of its data
// rows, and cleanupTestCase at the end. A slot ending in _data supplies the rows for the slot of
// the same name. The folder, the database and the settings rows live for the whole run; the sale,
// the dialogs, the caught slips and the printer file are new or emptied per row.
class TestSlipAndCreditSettles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void creditSettlesWriteTheDebt_data();
    void creditSettlesWriteTheDebt();
    void debtorPromptStopsBeforeAnything_data();
    void debtorPromptStopsBeforeAnything();
    void memberIsTheOfferedDebtor();
    void creditSlipTotalsThenPlainPreview();
    void noShortfallIsThePlainSettle_data();
    void noShortfallIsThePlainSettle();
    void slipAndUnprintedSettleKeepTheChange_data();
    void slipAndUnprintedSettleKeepTheChange();
    void slipSettlePrintsTheStoredNumber();
    void previewNeedsPrinterAndSale();
    void creditRefusedWithoutDebtTable();
    void slipCustomerNoteAndShop_data();
    void slipCustomerNoteAndShop();
    void f5WithoutShortfallGoesToTheCardBox();
    void deliveredTemplateNamesTheDebtor_data();
    void deliveredTemplateNamesTheDebtor();
    void reprintShowsWhatWasPrinted_data();
    void reprintShowsWhatWasPrinted();
    void deliveredTemplateShowsColourAndSize();

private:
    // Opens the payment window for the amount due and remembers it in m_form, so cleanup can
    // delete it. Callers check the result before using it.
    Tform_payment* open(const QString& due);
    void setPrinting(bool on);
    // Reads one value of the last settle from the receipt ini file.
    QString receiptValue(const char* key) const;
    QByteArray printed() const;
    // The tests query and change the database through the shared connection, the same one
    // initTestCase upgrades and cleanupTestCase closes.
    Connection& db() { return Shared_Connection(); }

    // Owns the program folder in which the templates, receipts and printer file are found. It is
    // released last, after the connection is closed.
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Becomes null by itself when the window is destroyed, so deleting through it twice does no
    // harm.
    QPointer<Tform_payment> m_form;
    // Created in init and deleted in cleanup. Tests change it before they open the window.
    Fake_Open_Sale* m_sale = nullptr;
    // One entry per slip output, in order. Its size tells how many slips a command produced.
    QList<Slip_Output> m_slips;
    QString m_printerFile;
};

void TestSlipAndCreditSettles::initTestCase()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    // A failed QVERIFY2 leaves the function at once, so the database steps below run only on a
    // folder that was set up.
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY2(m_folder->openShared(), qPrintable(m_folder->error()));
    // Has to come before the updates below, which need the settings tables to exist.
    Upgrade_Schema(db());
    Install_Shipped_Files();
    Change_Session().Employee_Code = QStringLiteral("admin");
    // Exactly one printer, which is also the default. The slip tests then don't depend on the
    // printers of the machine they run on.
    Set_Printer_Query([] { return QStringList{QStringLiteral("Office")}; }, [] { return QStringLiteral("Office"); });
    // The receipt printer writes into a file.
    m_printerFile = Program_Path(QStringLiteral("printer.out"));
    // The route and the settings row below must name the same port, LPT2. Together they send
    // receipt bytes into m_printerFile, where printed() reads them.
    Route_Port(QStringLiteral("LPT2"), m_printerFile);
    Sql_Exec(db(), "update DA_YIN_JI_SHE_ZHI_BIAO set QI_YONG=1, QU_DONG_DA_YIN=0, DUAN_KOU_DA_YIN=1, DUAN_KOU='LPT2'");
    // A short template with just the values the credit tests look at. It is passed as UTF-8 bytes.
    // Tests that need another template put this one back themselves.
    Sql_Exec(db(), "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=?",
             {QStringLiteral("单号:[Numberic]\r\n现金:[Cash]\r\n欠账人:[Debtor]\r\n欠款:[Debt]\r\n").toUtf8()});
}

void TestSlipAndCreditSettles::init()
{
    // Printing is off unless a test turns it on, which it does before opening the window.
    setPrinting(false);
    // A global that outlives the window. Left true by the test before, it would make a settle that
    // never happened look done.
    Payment_Done = false;
    m_slips.clear();
    // The port writes into an existing file only.
    QFile printer(m_printerFile);
    // Opening for writing creates the file if needed and empties it, so printed() holds output of
    // the current row alone.
    QVERIFY(printer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // New for each row, so no answer or recorded dialog carries over from the one before.
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // The texts are copied while the report is being output, and the slip goes into the list
    // instead of being shown or printed.
    Set_Report_Output_Hook([this](ReportEngine& r, ReportAction a) {
        m_slips << Slip_Output{r.text("Memo_DA_XIE"), r.text("Memo_XIAO_XIE"), r.text("Memo_DAN_JU_BIAN_HAO"),
                               r.text("Memo_KE_HU_MING_CHENG"), a};
    });
    m_sale = new Fake_Open_Sale;
    // The 50 is the stock. Selling the 10 on the line below leaves the 40 that
    // creditSettlesWriteTheDebt expects.
    const int item = Add_Item(db(), "6901", "可乐", "50", "10", "4");
    // 10 pieces at 10 make the total of 100 set below.
    m_sale->lines.add({.itemId = item, .barcode = "6901", .name = "可乐", .quantity = 10, .listPrice = 10, .price = 10});
    Settle_Sale& s = m_sale->settlement.sale;
    s.cashier = QStringLiteral("admin");
    s.till = QStringLiteral("01");
    // The sale holds the amounts as values, the settlement also as the texts beside them. A test
    // that changes the total has to change both, as reprintShowsWhatWasPrinted does.
    s.total = M("100");
    s.quantity = M("10");
    m_sale->settlement.cashierText = QStringLiteral("admin");
    m_sale->settlement.tillText = QStringLiteral("01");
    m_sale->settlement.totalText = QStringLiteral("100.00");
    m_sale->settlement.quantityText = QStringLiteral("10");
}

void TestSlipAndCreditSettles::cleanup()
{
    // The window goes before the sale it was opened on. If the test never opened one, the pointer
    // is null and the delete does nothing.
    delete m_form.data();
    delete m_sale;
    m_sale = nullptr;
    // The hook may have captured a test's local variables by reference, and those are gone by now.
    // It must not be called again before init sets a new one.
    Set_Report_Output_Hook({});
    m_dialogs.reset();
    // Empties the tables a settle writes, so that counts such as "one payment row" start from
    // zero. The table name is put into the text because SQL takes no placeholder there. Tests
    // don't rely on a fixed ticket number after a settle; they read it back.
    for (const char* t : {"XIAO_SHOU_BIAO", "ZHI_FU_BIAO", "SHANG_PIN_BIAO", "QIAN_ZHANG_BIAO", "HUI_YUAN_BIAO"})
        Sql_Exec(db(), QStringLiteral("delete from %1").arg(QLatin1String(t)));
}

void TestSlipAndCreditSettles::cleanupTestCase()
{
    Set_Printer_Query({}, {});
    // Closed before the folder goes, so no connection is left open on a database whose folder is
    // being removed.
    Shared_Connection().close();
    m_folder.reset();
}

void TestSlipAndCreditSettles::setPrinting(bool on)
{
    // Switches only DA_YIN_XIAO_PIAO; the other two stay 0 in both cases.
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=?, XIAN_SHI_LIE_BIAO=0",
             {on ? 1 : 0});
    // The program works from loaded settings, so the changed row has no effect until they are read
    // again.
    Load_Global_Settings();
}

Tform_payment* TestSlipAndCreditSettles::open(const QString& due)
{
    m_form = Show_Payment_Window(due, true);
    return m_form;
}

QString TestSlipAndCreditSettles::receiptValue(const char* key) const
{
    return TIniFile(Program_Path(QStringLiteral("receipts\\receipt_text.ini")))
        .ReadString(QStringLiteral("Text"), QString::fromLatin1(key), QStringLiteral("<none>"))
        .trimmed();
}

QByteArray TestSlipAndCreditSettles::printed() const
{
    QFile f(m_printerFile);
    // A file that can't be opened reads as empty, the same as nothing printed.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Amount due 100.00, cash 80.00, debtor 王五: every credit command writes the
// same rows and receipt values; only the printing differs.
void TestSlipAndCreditSettles::creditSettlesWriteTheDebt_data()
{
    // The two flags are the expected output: receipt for bytes at the receipt printer, slip for
    // one caught sales slip. Everything else checked in the test is the same for the four
    // commands.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<bool>("slip");
    QTest::newRow("F8 prints the receipt") << "F8" << true << false;
    QTest::newRow("F5 prints the sales slip") << "F5" << false << true;
    QTest::newRow("F9 prints nothing") << "F9" << false << false;
    QTest::newRow("F6 prints nothing") << "F6" << false << false;
}

void TestSlipAndCreditSettles::creditSettlesWriteTheDebt()
{
    QFETCH(QString, command);
    QFETCH(bool, receipt);
    QFETCH(bool, slip);
    // Printing is on for all rows, so F9 and F6 print nothing because of the command and not
    // because of the setting.
    setPrinting(true);
    Tform_payment* d = open("100.00");
    QVERIFY(d);
    // Selecting the text first makes the typed amount replace what the box holds instead of being
    // added to it.
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, "80");
    // With 80 of 100 paid there is a shortfall, and the credit button is showing.
    QVERIFY(!d->BitBtn_Debt->isHidden());
    // The answer has to be queued before the key: the prompt opens and is answered inside the key
    // press.
    m_dialogs->answerInput(QStringLiteral("王五"));
    if (command == "F8") press(d, Qt::Key_F8);
    else if (command == "F5") press(d, Qt::Key_F5);
    else if (command == "F9") press(d, Qt::Key_F9);
    else press(d, Qt::Key_F6);

    QVERIFY(Payment_Done);
    // One dialog in all, the name prompt. A message after the settle would fail here.
    QCOMPARE(m_dialogs->entries().size(), 1);
    QCOMPARE(m_dialogs->entries()[0].caption, QStringLiteral("输入姓名"));
    QCOMPARE(m_dialogs->entries()[0].text, QStringLiteral("请输入欠账人姓名(必填)："));
    // Nothing else takes a number in this test, so the generator now stands at the number this
    // sale was given. The debt row, payment row, sale line and receipt must all carry it.
    const int number = Current_Generator_Id(db(), "LIU_SHUI_HAO");
    QSqlQuery q = Sql_Exec(db(), "select ZONG_JIN_E, YE_WU_LEI_XING, YE_WU_HAO_MA, KE_HU_XING_MING from QIAN_ZHANG_BIAO");
    QVERIFY(q.next());
    // A debt is stored as a negative amount: 80 - 100 = -20.
    QCOMPARE(Currency::fromVariant(q.value(0)), M("-20"));
    QCOMPARE(q.value(1).toString(), QString("0"));
    QCOMPARE(q.value(2).toString(), QString::number(number));
    QCOMPARE(q.value(3).toString(), QStringLiteral("王五"));
    QVERIFY(!q.next());
    QSqlQuery p = Sql_Exec(db(), "select XIAN_JIN_JIN_E, SHI_SHOU_JIN_E, ZHAO_LING_JIN_E, LIU_SHUI_HAO from ZHI_FU_BIAO");
    QVERIFY(p.next());
    // The payment row adds up to the full amount due: 80 tendered plus the 20 owed are stored as
    // 100 in cash, with no change. The debt row alone tells how much of it is still owed.
    QCOMPARE(Currency::fromVariant(p.value(0)), M("100"));
    QCOMPARE(Currency::fromVariant(p.value(1)), M("100"));
    QCOMPARE(Currency::fromVariant(p.value(2)), M("0"));
    QCOMPARE(p.value(3).toInt(), number);
    QVERIFY(!p.next());
    QCOMPARE(Int_Value(db(), "select count(*) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {number}), 1);
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO"), M("40"));
    // The receipt values: the cash as tendered, the debt and the debtor.
    QCOMPARE(receiptValue("Cash"), QString("80.00"));
    // The window showed -20.00 as change, but on the receipt the change is zero and the shortfall
    // stands under Debt.
    QCOMPARE(receiptValue("Change"), QString("0.00"));
    QCOMPARE(receiptValue("Debt"), QString("-20.00"));
    QCOMPARE(receiptValue("Debtor"), QStringLiteral("王五"));
    // The sale has no member to take a phone number from, so the key is there but blank.
    QCOMPARE(receiptValue("Debtor Phone"), QString());
    QCOMPARE(receiptValue("Numberic"), QString::number(number));
    // The last receipt holds the debtor and the debt, printed or not.
    QFile last(Program_Path(QStringLiteral("receipts\\last_receipt.txt")));
    QVERIFY(last.open(QIODevice::ReadOnly));
    const QString lastText = QString::fromUtf8(last.readAll());
    QVERIFY2(lastText.contains(QStringLiteral("王五")) && lastText.contains(QStringLiteral("-20.00")), qPrintable(lastText));
    QVERIFY(lastText.contains(QString::number(number)));
    // Compared with the flag in both directions: the receipt must be printed for F8 and must be
    // absent for the other three.
    QCOMPARE(!printed().isEmpty(), receipt);
    QCOMPARE(m_slips.size(), slip ? 1 : 0);
    if (slip) {
        QCOMPARE(m_slips[0].number, QStringLiteral(" 单据编号：") + QString::number(number));
        QCOMPARE(m_slips[0].words, QStringLiteral(" 应收: 100.00   已付: 80.00"));
        QCOMPARE(m_slips[0].figures, QStringLiteral(" 欠款: -20.00"));
    }
}

// Cancel or a blank name: the tenders stay as typed, no number is taken,
// nothing is written or printed.
void TestSlipAndCreditSettles::debtorPromptStopsBeforeAnything_data()
{
    // Each command is tried with one way of not giving a name: F8 and F5 by cancelling, F9 and F6
    // by entering blanks.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("F8 cancelled") << "F8" << true;
    QTest::newRow("F5 cancelled") << "F5" << true;
    QTest::newRow("F9 blank name") << "F9" << false;
    QTest::newRow("F6 blank name") << "F6" << false;
}

void TestSlipAndCreditSettles::debtorPromptStopsBeforeAnything()
{
    QFETCH(QString, command);
    QFETCH(bool, cancel);
    setPrinting(true);
    Tform_payment* d = open("100.00");
    QVERIFY(d);
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, "80");
    // Read before the command and compared afterwards, since a number taken for an abandoned sale
    // would leave a gap.
    const int before = Current_Generator_Id(db(), "LIU_SHUI_HAO");
    if (cancel) m_dialogs->cancelInput();
    else m_dialogs->answerInput(QStringLiteral("   "));
    // The button and the menu actions are used here, while creditSettlesWriteTheDebt uses the
    // keys, so both ways to the commands are covered.
    if (command == "F8") Window_Click(d->BitBtn_Debt);
    else if (command == "F5") d->MenuItem1->trigger();
    else if (command == "F9") d->MenuItem_debet_not_receipt->trigger();
    else d->MenuItem_debet_not_order->trigger();

    QVERIFY(!Payment_Done);
    // Cancelling is silent. Three spaces count as no name and bring up one message.
    QCOMPARE(m_dialogs->messages(), cancel ? QStringList() : QStringList{QStringLiteral("欠款客户姓名不能为空。")});
    QCOMPARE(d->Edit_XIAN_JIN_JIN_E->text(), QString("80.00"));
    QCOMPARE(d->Edit_ZHAO_LING_JIN_E->text(), QString("-20.00"));
    QVERIFY(!d->BitBtn_Debt->isHidden());
    // The window must stay usable: the cashier can try again, choose another settle or leave.
    for (QPushButton* b : {d->BitBtn_OK, d->BitBtn_Print_Order, d->BitBtn_Debt, d->BitBtn_Cancel}) QVERIFY(b->isEnabled());
    QCOMPARE(Current_Generator_Id(db(), "LIU_SHUI_HAO"), before);
    QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO"), 0);
    QCOMPARE(Int_Value(db(), "select count(*) from QIAN_ZHANG_BIAO"), 0);
    QVERIFY(printed().isEmpty());
    QVERIFY(m_slips.isEmpty());
    // These two amounts make a slip show credit totals, as creditSlipTotalsThenPlainPreview shows.
    // After an abandoned prompt they must be zero, or the next preview would show a debt nobody
    // agreed to.
    QCOMPARE(d->Payment_Paid_Amount, Currency());
    QCOMPARE(d->Payment_Debt_Amount, Currency());
}

// A member sale offers the member's name; phone and address go with the
// debt also when another name is typed.
void TestSlipAndCreditSettles::memberIsTheOfferedDebtor()
{
    Add_Member(db(), "VIP9", "赵六", "0");
    TMemDataset member;
    Member_Row(member, 0, "VIP9", "赵六", "13900000000", "人民路1号", "0");
    m_sale->member = &member;
    m_sale->memberCard = QStringLiteral("VIP9");
    Tform_payment* d = open("100.00");
    QVERIFY(d);
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, "80");
    // The typed name differs from the member's and has spaces around it. It is stored exactly as
    // typed, spaces included, while phone and address still come from the member row.
    m_dialogs->answerInput(QStringLiteral(" 孙七 "));
    d->MenuItem_debet_not_receipt->trigger();
    QVERIFY(Payment_Done);
    QSqlQuery q = Sql_Exec(db(), "select KE_HU_XING_MING, LIAN_XI_DIAN_HUA, LIAN_XI_DI_ZHI from QIAN_ZHANG_BIAO");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral(" 孙七 "));
    QCOMPARE(q.value(1).toString(), QStringLiteral("13900000000"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("人民路1号"));
    QCOMPARE(receiptValue("Debtor Phone"), QStringLiteral("13900000000"));
    // The dataset is a local variable, so the sale must let go of it before it is destroyed.
    m_sale->member = nullptr;
}

// F5 with 100.00 due and 30.00 paid shows the credit totals once; a later
// preview in the same window shows the plain totals.
void TestSlipAndCreditSettles::creditSlipTotalsThenPlainPreview()
{
    setPrinting(true);
    Tform_payment* d = open("100.00");
    QVERIFY(d);
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, "30");
    m_dialogs->answerInput(QStringLiteral("王五"));
    d->MenuItem1->trigger();
    QVERIFY(Payment_Done);
    QCOMPARE(m_slips.size(), 1);
    // 30 - 100 = -70: the slip shows the due, the paid amount and the debt in place of the totals.
    QCOMPARE(m_slips[0].words, QStringLiteral(" 应收: 100.00   已付: 30.00"));
    QCOMPARE(m_slips[0].figures, QStringLiteral(" 欠款: -70.00"));
    // The settle with a slip takes away the stay-on-top flag the window opens with, as the check
    // on the second window below confirms.
    QVERIFY(!(d->windowFlags() & Qt::WindowStaysOnTopHint));

    // The first window is deleted by hand because m_form can hold only one, and cleanup deletes
    // just that one.
    delete m_form.data();
    Tform_payment* e = open("100.00");
    QVERIFY(e);
    QVERIFY(e->windowFlags() & Qt::WindowStaysOnTopHint);
    // Set by hand to stand for a credit settle in this same window. The first F7 uses the amounts
    // up and the second must find them gone.
    e->Payment_Paid_Amount = M("30");
    e->Payment_Debt_Amount = M("-70");
    // The number the next sale would get. The preview shows it without taking it, which the
    // generator check at the end confirms.
    const int next = Current_Generator_Id(db(), "LIU_SHUI_HAO") + 1;
    press(e, Qt::Key_F7);
    press(e, Qt::Key_F7);
    // One slip from the F5 settle and two from the previews.
    QCOMPARE(m_slips.size(), 3);
    QCOMPARE(m_slips[1].figures, QStringLiteral(" 欠款: -70.00"));
    QCOMPARE(m_slips[2].words, QStringLiteral(" 合计(大写)：壹佰元整"));
    QCOMPARE(m_slips[2].figures, QStringLiteral(" 合计(小写)：100.00"));
    QCOMPARE(m_slips[2].number, QStringLiteral(" 单据编号：") + QString::number(next));
    // The sale has neither card nor member, so nothing follows the label.
    QCOMPARE(m_slips[2].customer, QStringLiteral(" 客户名称："));
    QVERIFY(!(e->windowFlags() & Qt::WindowStaysOnTopHint));
    // The preview writes nothing and reserves no number.
    QCOMPARE(Current_Generator_Id(db(), "LIU_SHUI_HAO") + 1, next);
    // The one row is from the F5 settle in the first window.
    QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO"), 1);
}

// A credit command without a shortfall is the plain settle of its kind.
void TestSlipAndCreditSettles::noShortfallIsThePlainSettle_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<bool>("slip");
    QTest::newRow("F8: receipt") << "F8" << true << false;
    QTest::newRow("F5: sales slip") << "F5" << false << true;
}

void TestSlipAndCreditSettles::noShortfallIsThePlainSettle()
{
    QFETCH(QString, command);
    QFETCH(bool, receipt);
    QFETCH(bool, slip);
    setPrinting(true);
    Tform_payment* d = open("100.00");
    QVERIFY(d);
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, "100");
    // The handlers are called directly because the F5 key would not get there: with nothing owed
    // it goes to the credit-card box, as f5WithoutShortfallGoesToTheCardBox shows.
    if (command == "F8") d->BitBtn_DebtClick();
    else d->MenuItem1Click();
    QVERIFY(Payment_Done);
    // No debtor is asked for, as there is no debt.
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(Int_Value(db(), "select count(*) from QIAN_ZHANG_BIAO"), 0);
    QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO"), 1);
    QCOMPARE(!printed().isEmpty(), receipt);
    QCOMPARE(m_slips.size(), slip ? 1 : 0);
    // The slip shows the plain total, not the debt line of a credit slip.
    if (slip) QCOMPARE(m_slips[0].figures, QStringLiteral(" 合计(小写)：100.00"));
}

// F12 and End never pay the change into the member's account: one payment
// row keeping its change.
void TestSlipAndCreditSettles::slipAndUnprintedSettleKeepTheChange_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("F12") << "F12";
    QTest::newRow("End") << "End";
}

void TestSlipAndCreditSettles::slipAndUnprintedSettleKeepTheChange()
{
    QFETCH(QString, command);
    // The balance of 10 is in the database and in the sales window's row. The id ties the two and
    // the sale together.
    const int memberId = Add_Member(db(), "VIP5", "钱八", "10");
    TMemDataset member;
    Member_Row(member, memberId, "VIP5", "钱八", "", "", "10");
    m_sale->member = &member;
    m_sale->memberCard = QStringLiteral("VIP5");
    m_sale->settlement.sale.memberId = memberId;
    m_sale->settlement.sale.memberCard = QStringLiteral("VIP5");
    Tform_payment* d = open("100.00");
    QVERIFY(d);
    // Card, member id and member row are all filled in and the box below is ticked. An unchanged
    // balance then comes from the command itself and not from a sale without a member.
    d->Payment_Member_Card = QStringLiteral("VIP5");
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    // 105 - 100 leaves 5 of change.
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, "105");
    d->CheckBox_Save_ZhaoLing->setChecked(true);
    QVERIFY(!d->CheckBox_Save_ZhaoLing->isHidden());
    press(d, command == "F12" ? Qt::Key_F12 : Qt::Key_End);
    QVERIFY(Payment_Done);
    QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO"), 1);
    QCOMPARE(Money_Value(db(), "select ZHAO_LING_JIN_E from ZHI_FU_BIAO"), M("5"));
    // Still 10; with the change paid in it would be 15.
    QCOMPARE(Money_Value(db(), "select JIN_E from HUI_YUAN_BIAO where ID=?", {memberId}), M("10"));
    // The last receipt is saved although nothing was printed.
    QCOMPARE(TIniFile(Program_Path(QStringLiteral("receipts\\last_receipt_id.ini")))
                 .ReadString(QStringLiteral("receipt"), QStringLiteral("id"), QString()),
             QString::number(Current_Generator_Id(db(), "LIU_SHUI_HAO")));
    QVERIFY(printed().isEmpty());
    // F12 gives no slip either, because init left printing off. With printing on, the same settle
    // puts out one, as slipSettlePrintsTheStoredNumber shows.
    QVERIFY(m_slips.isEmpty());
    m_sale->member = nullptr;
}

// The slip settle prints after the commit, with the number it stored.
void TestSlipAndCreditSettles::slipSettlePrintsTheStoredNumber()
{
    setPrinting(true);
    Tform_payment* d = open("100.00");
    QVERIFY(d);
    // Stays -1 if no slip is put out at all, which tells that case from a slip shown before the
    // payment row was written (0).
    int rowsWhenShown = -1;
    Set_Report_Output_Hook([&](ReportEngine& r, ReportAction a) {
        // Held until the hook returns, so it covers the count on the next line.
        const Test_Own_Statements own;
        rowsWhenShown = Int_Value(db(), "select count(*) from ZHI_FU_BIAO");
        m_slips << Slip_Output{r.text("Memo_DA_XIE"), r.text("Memo_XIAO_XIE"), r.text("Memo_DAN_JU_BIAN_HAO"),
                               r.text("Memo_KE_HU_MING_CHENG"), a};
    });
    // Another till takes the next number meanwhile.
    Next_Generator_Id(db(), "LIU_SHUI_HAO");
    // No tender is typed: the amounts the window opens with are enough to settle.
    Window_Click(d->BitBtn_Print_Order);
    QVERIFY(Payment_Done);
    QCOMPARE(m_slips.size(), 1);
    QCOMPARE(rowsWhenShown, 1);
    // The expected number comes from the payment row, not from a value read before the click.
    // Another number was taken after the window opened, so a slip using an earlier guess would
    // differ from the row.
    QCOMPARE(m_slips[0].number, QStringLiteral(" 单据编号：") + QString::number(Sql_Value(db(), "select LIU_SHUI_HAO from ZHI_FU_BIAO").toInt()));
    QVERIFY(printed().isEmpty());
}

// F7 is silent without a printer and in a top-up; the window becomes normal
// all the same.
void TestSlipAndCreditSettles::previewNeedsPrinterAndSale()
{
    Tform_payment* d = open("100.00");
    QVERIFY(d);
    // No printer for the length of one key press. The query is put back at once, so the silence in
    // the top-up check below has a different cause.
    Set_Printer_Query([] { return QStringList(); }, [] { return QString(); });
    press(d, Qt::Key_F7);
    Set_Printer_Query([] { return QStringList{QStringLiteral("Office")}; }, [] { return QStringLiteral("Office"); });
    QVERIFY(m_slips.isEmpty());
    QVERIFY(!(d->windowFlags() & Qt::WindowStaysOnTopHint));
    d->ComboBox_YE_WU_LEI_XING->setCurrentIndex(1);
    press(d, Qt::Key_F7);
    QVERIFY(m_slips.isEmpty());
    QCOMPARE(m_dialogs->texts(), QStringList());
    // A missing template says so.
    d->ComboBox_YE_WU_LEI_XING->setCurrentIndex(0);
    // The template is renamed back right after the key and before any check, because a failed
    // check leaves the function and later tests need the file.
    QFile::rename(Program_Path("reports/sales.lrf"), Program_Path("reports/sales.lrf.away"));
    press(d, Qt::Key_F7);
    QFile::rename(Program_Path("reports/sales.lrf.away"), Program_Path("reports/sales.lrf"));
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("找不到报表文件sales.lrf。")});
    QVERIFY(m_slips.isEmpty());
}

// A database without QIAN_ZHANG_BIAO never stores a credit sale without
// its debt.
void TestSlipAndCreditSettles::creditRefusedWithoutDebtTable()
{
    Sql_Exec(db(), "drop table QIAN_ZHANG_BIAO");
    // Runs on every way out of the function, a failed check included. The table must be back
    // before cleanup, which deletes from it. Upgrade_Schema creates it again.
    auto restore = qScopeGuard([this] { Upgrade_Schema(db()); });
    Tform_payment* d = open("100.00");
    QVERIFY(d);
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, "80");
    // No name is queued, and the missing table is the message that appears: the refusal comes
    // before a debtor is entered.
    Window_Click(d->BitBtn_Debt);
    QVERIFY(!Payment_Done);
    QCOMPARE(m_dialogs->messages(), QStringList{Debt_Table_Missing_Text});
    QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO"), 0);
    // Write_Settlement refuses it too.
    Sale_Table t;
    // One piece at 100 without a stored item, so 80 in cash leaves the debt of -20 given below.
    t.add({0, "X", "无码", 1, 100, 100});
    Settle_Request r = Cash_Sale(t, M("100"), M("80"));
    r.debt = Settle_Debt{QStringLiteral("王五"), {}, {}, M("-20")};
    // The window's own check is bypassed here. The write must throw and leave no payment row
    // behind.
    QVERIFY_THROWS_EXCEPTION(Settle_Refused, Write_Settlement(db(), r));
    QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO"), 0);
}


// The slip filler on its own: the customer rule, the receipt note and the
// shop name, and a template that holds every object the slip fills.
void TestSlipAndCreditSettles::slipCustomerNoteAndShop_data()
{
    // The customer is the member's name when the sale has both a card and a member row, the card
    // number when there is only a card, and blank without a card, even with a member row. A note
    // of blanks prints as nothing, but a real note keeps the spaces around it.
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("printedNote");
    QTest::newRow("no card, no member") << "" << false << "" << " 客户名称：" << "";
    QTest::newRow("a card without a member row") << "X9" << false << "   " << " 客户名称：X9" << "";
    QTest::newRow("a member's card") << "VIP9" << true << " 送货上门 " << " 客户名称：赵六" << " 送货上门 ";
    QTest::newRow("a member row without a card") << "" << true << "" << " 客户名称：" << "";
}

void TestSlipAndCreditSettles::slipCustomerNoteAndShop()
{
    QFETCH(QString, card);
    QFETCH(bool, member);
    QFETCH(QString, note);
    QFETCH(QString, customer);
    QFETCH(QString, printedNote);
    TMemDataset row;
    // The row is filled in each case; whether the sale points at it decides if there is a member.
    Member_Row(row, 0, "VIP9", "赵六", "", "", "0");
    m_sale->member = member ? &row : nullptr;
    m_sale->memberCard = card;
    m_sale->settlement.saleDateText = QStringLiteral("2024-05-06");
    // Edits the current row, the single line that init added.
    m_sale->lines.table.Edit();
    m_sale->lines.table.FieldByName(QStringLiteral("BEI_ZHU"))->SetAsString(note);
    m_sale->lines.table.Post();
    const QString shop = Settings().Shop_Name;
    // The spaces around the name show which texts use it as it stands and which trim it: the title
    // and the 出货门店 line keep them, Memo_GONG_HUO_DAN_WEI1 does not.
    Change_Settings().Shop_Name = QStringLiteral(" 小店 ");
    // Puts the shop name back even when a check fails, as the setting is shared by the whole run.
    // It also drops the pointer to the local member row.
    auto restore = qScopeGuard([&] { Change_Settings().Shop_Name = shop; m_sale->member = nullptr; });
    QStringList missing;
    QHash<QString, QString> texts;
    Set_Report_Output_Hook([&](ReportEngine& r, ReportAction) {
        for (const char* name : {"Memo_TIAO_MA1", "Memo_PIN_MING", "Memo_DAN_WEI", "Memo_GUI_GE", "Memo_SHOU_JIA",
                                 "Memo_SHU_LIANG", "Memo_JIN_E", "Memo_BAI_LIAN", "Memo_HONG_LIAN", "Memo_HUANG_LIAN",
                                 "Memo_CHU_HUO_CANG_KU", "Memo_DAN_JU_BIAN_HAO", "Memo_KE_HU_MING_CHENG", "Memo_GONG_HUO_RI_QI",
                                 "Memo_GONG_HUO_DAN_WEI", "Memo_GONG_HUO_DAN_WEI1", "Memo_JING_SHOU_REN", "Memo_JING_SHOU_REN1",
                                 "Memo_DI_ZHI", "Memo_DI_ZHI1", "Memo_DIAN_HUA", "Memo_DIAN_HUA1", "Memo_DA_XIE", "Memo_XIAO_XIE",
                                 "Memo_XIN_XI", "Memo_BEI_ZHU", "Memo_Title", "Memo_SHU_LIANG_VALUE", "Memo_JIN_E_VALUE",
                                 "Memo_SHOU_JIA_VALUE"}) {
            // Collects the names instead of stopping at the first, so a failure lists all the
            // objects the template lacks.
            if (!r.hasObject(QLatin1String(name))) missing << QLatin1String(name);
            texts.insert(QLatin1String(name), r.text(QLatin1String(name)));
        }
        // The sale's line is on the slip.
        QVERIFY(r.prepare().pageTexts(0).contains(QStringLiteral("可乐")));
    });
    // Called without a payment window. The 42 is simply handed in and must come back as "
    // 单据编号：42".
    QVERIFY(Print_Sales_Slip(*m_sale, {}, 42));
    QCOMPARE(missing, QStringList());
    QCOMPARE(texts.value("Memo_KE_HU_MING_CHENG"), customer);
    QCOMPARE(texts.value("Memo_BEI_ZHU"), printedNote);
    QCOMPARE(texts.value("Memo_DAN_JU_BIAN_HAO"), QStringLiteral(" 单据编号：42"));
    QCOMPARE(texts.value("Memo_GONG_HUO_RI_QI"), QStringLiteral(" 供货日期：2024-05-06"));
    QCOMPARE(texts.value("Memo_Title"), QStringLiteral(" 小店 销售单"));
    QCOMPARE(texts.value("Memo_CHU_HUO_CANG_KU"), QStringLiteral(" 出货门店： 小店 "));
    QCOMPARE(texts.value("Memo_GONG_HUO_DAN_WEI1"), QStringLiteral("小店"));
    QCOMPARE(texts.value("Memo_JING_SHOU_REN1"), QStringLiteral("admin"));
}


// F5 without a shortfall is the credit-card box's key: entering it puts the
// whole amount there, as a click does. With a shortfall (60.00 by card of
// 100.00) the same key settles on credit with the sales slip, from the card
// box too.
void TestSlipAndCreditSettles::f5WithoutShortfallGoesToTheCardBox()
{
    Tform_payment* d = open("100.00");
    QVERIFY(d);
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, "100");
    // 100 in cash covers the sale, so this F5 settles nothing. It moves the focus to the card box,
    // which takes over the whole 100 and leaves the cash at zero.
    press(d, Qt::Key_F5);
    QVERIFY(!Payment_Done);
    QCOMPARE(QApplication::focusWidget(), d->Edit_XIN_YONG_KA_JIN_E);
    QCOMPARE(Text_To_Currency(d->Edit_XIN_YONG_KA_JIN_E->text()), M("100"));
    QCOMPARE(Text_To_Currency(d->Edit_XIAN_JIN_JIN_E->text()), Currency());
    QCOMPARE(m_dialogs->texts(), QStringList());
    // Nothing is selected by hand this time. The -40 below (60 - 100) shows that the typing
    // replaced the 100.
    Window_Type_Into(d->Edit_XIN_YONG_KA_JIN_E, "60");
    QCOMPARE(Text_To_Currency(d->Edit_ZHAO_LING_JIN_E->text()), M("-40"));
    m_dialogs->answerInput(QStringLiteral("王五"));
    // The same key, pressed in the same box, now settles on credit because 40 is missing.
    press(d, Qt::Key_F5);
    QVERIFY(Payment_Done);
    QCOMPARE(Money_Value(db(), "select ZONG_JIN_E from QIAN_ZHANG_BIAO"), M("-40"));
    QCOMPARE(Money_Value(db(), "select XIN_YONG_KA_JIN_E from ZHI_FU_BIAO"), M("60"));
    // The missing 40 is booked as cash here too, so card and cash add up to 100: 60 + 40.
    QCOMPARE(Money_Value(db(), "select XIAN_JIN_JIN_E from ZHI_FU_BIAO"), M("40"));
}

// The receipt template the shop gets at first start names the debtor on a
// line of its own: a customer who is no member (no phone) is named too; the
// phone line stands only when there is a phone.
void TestSlipAndCreditSettles::deliveredTemplateNamesTheDebtor_data()
{
    QTest::addColumn<bool>("member");
    QTest::newRow("no member, no phone") << false;
    QTest::newRow("member with phone") << true;
}

void TestSlipAndCreditSettles::deliveredTemplateNamesTheDebtor()
{
    QFETCH(bool, member);
    // The short template from initTestCase, kept so it can be put back for the tests that follow.
    const QVariant keep = Sql_Value(db(), "select XIAO_PIAO_MO_BAN from XIAO_PIAO_SHE_ZHI_BIAO");
    // MO_REN_MO_BAN holds the delivered template, which this copies over the one in use.
    Sql_Exec(db(), "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=MO_REN_MO_BAN");
    setPrinting(true);
    TMemDataset row;
    if (member) {
        Add_Member(db(), "VIP9", "赵六", "0");
        Member_Row(row, 0, "VIP9", "赵六", "13900000000", "", "0");
        m_sale->member = &row;
        m_sale->memberCard = QStringLiteral("VIP9");
    }
    Tform_payment* d = open("100.00");
    QVERIFY(d);
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, "80");
    m_dialogs->answerInput(QStringLiteral("王五"));
    press(d, Qt::Key_F8);
    m_sale->member = nullptr;
    // Put back before the first check on the result, so a failure there doesn't leave the
    // delivered template in place.
    Sql_Exec(db(), "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=?", {keep});
    QVERIFY(Payment_Done);
    QVERIFY(!printed().isEmpty());
    QFile last(Program_Path(QStringLiteral("receipts\\last_receipt.txt")));
    QVERIFY(last.open(QIODevice::ReadOnly));
    const QString receipt = QString::fromUtf8(last.readAll());
    const QStringList lines = receipt.split(QStringLiteral("\r\n"));
    QVERIFY2(lines.contains(QStringLiteral("欠账人:王五")), qPrintable(receipt));
    // Holds both ways: the phone line must be there for the member and must be absent otherwise.
    QCOMPARE(lines.contains(QStringLiteral("欠账人电话:13900000000")), member);
    // A phone label with nothing after it would mean the line was printed for a debtor without a
    // phone.
    QVERIFY2(!receipt.contains(QStringLiteral("欠账人电话:\r\n")), qPrintable(receipt));
}

// A credit sale's receipt reprinted from the end-of-day lists or the receipt
// browser reads as the printed one: the cash and the sum handed over, not
// the cash with the debt counted in; the sales window's last-sale boxes show
// what was paid.
void TestSlipAndCreditSettles::reprintShowsWhatWasPrinted_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("debt");
    QTest::newRow("62.50 due, 30 paid") << "62.50" << "30" << "-32.50";    // 30 - 62.50
    QTest::newRow("11.50 due, 10 paid") << "11.50" << "10" << "-1.50";     // 10 - 11.50
    QTest::newRow("100 due, 0.01 paid") << "100.00" << "0.01" << "-99.99"; // 0.01 - 100
}

void TestSlipAndCreditSettles::reprintShowsWhatWasPrinted()
{
    QFETCH(QString, due);
    QFETCH(QString, cash);
    QFETCH(QString, debt);
    const QVariant keep = Sql_Value(db(), "select XIAO_PIAO_MO_BAN from XIAO_PIAO_SHE_ZHI_BIAO");
    // Adds [PayAmount] to the short template, since the sum handed over is one of the values a
    // reprint could get wrong.
    Sql_Exec(db(), "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=?",
             {QStringLiteral("单号:[Numberic]\r\n现金:[Cash]\r\n实收:[PayAmount]\r\n欠款:[Debt]\r\n欠账人:[Debtor]\r\n").toUtf8()});
    setPrinting(true);
    // Only the total changes; the line stays at 10 x 10. The window is opened with the same
    // amount.
    m_sale->settlement.sale.total = Currency::fromString(due);
    m_sale->settlement.totalText = due;
    Tform_payment* d = open(due);
    QVERIFY(d);
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, cash);
    m_dialogs->answerInput(QStringLiteral("王五"));
    press(d, Qt::Key_F8);
    Sql_Exec(db(), "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=?", {keep});
    QVERIFY(Payment_Done);
    const int number = Current_Generator_Id(db(), "LIU_SHUI_HAO");
    // The payment row counts the debt as cash; the debt row holds it.
    QCOMPARE(Money_Value(db(), "select XIAN_JIN_JIN_E from ZHI_FU_BIAO"), Currency::fromString(due));
    QCOMPARE(Money_Value(db(), "select ZONG_JIN_E from QIAN_ZHANG_BIAO"), Currency::fromString(debt));

    // The cash is typed without decimals but printed with two: "30" becomes "30.00".
    const QString paid = Format_Money(QStringLiteral("0.00"), Currency::fromString(cash));
    const QString expected = QStringLiteral("单号:") + QString::number(number) + QStringLiteral("\r\n现金:") + paid
                           + QStringLiteral("\r\n实收:") + paid + QStringLiteral("\r\n欠款:") + debt
                           + QStringLiteral("\r\n欠账人:王五\r\n");
    const QByteArray printedBytes = printed();
    // Compared as bytes, so a difference in the encoding shows as well as one in the text.
    QCOMPARE(printedBytes, Raw_Receipt_Bytes(expected));
    // Both reprints give the printer the same bytes.
    for (const Receipt_Rebuild_Rules& rules : {Receipt_Rebuild_Rules::End_Of_Day(), Receipt_Rebuild_Rules::Receipt_Browser()}) {
        const std::optional<QString> again = Rebuild_Stored_Receipt(db(), QString::number(number), rules);
        // Must come before the text is used: an empty result has nothing to compare.
        QVERIFY(again);
        QCOMPARE(*again, expected);
        QCOMPARE(Raw_Receipt_Bytes(*again), printedBytes);
    }
    // The last-sale boxes: due, paid as handed over, no change.
    QCOMPARE(m_sale->paid.size(), 1);
    QCOMPARE(m_sale->paid.last().due, Currency::fromString(due));
    QCOMPARE(m_sale->paid.last().paid, Currency::fromString(cash));
    // The shortfall is not shown as negative change: for 62.50 due and 30 paid the boxes hold
    // 62.50, 30 and 0.
    QCOMPARE(m_sale->paid.last().change, M("0"));
}

// The delivered template prints each line's unit and spec (规格) (a
// variant's colour and size) after its name, on the receipt of an exchange
// (a sold and a returned line) and on its reprints.
void TestSlipAndCreditSettles::deliveredTemplateShowsColourAndSize()
{
    const QVariant keep = Sql_Value(db(), "select XIAO_PIAO_MO_BAN from XIAO_PIAO_SHE_ZHI_BIAO");
    Sql_Exec(db(), "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=MO_REN_MO_BAN");
    setPrinting(true);
    using namespace Sale_Line;
    // A reference, so the edits below change the sale's own lines.
    TMemDataset& t = m_sale->lines.table;
    // Writes to the row the cursor is on, which is why First and Last are called before it. The
    // check inside leaves only the lambda, not the test.
    auto colourAndSize = [&t](const char* colour, const char* size) {
        t.Edit();
        t.FieldByName(QLatin1String(DAN_WEI))->SetAsString(QString::fromUtf8(colour));
        t.FieldByName(QLatin1String(GUI_GE))->SetAsString(QString::fromUtf8(size));
        QVERIFY(t.Post());
    };
    t.First();
    colourAndSize("红", "XL");
    const int shirt = Add_Item(db(), "6902", "衬衫", "5");
    // A quantity of -1 makes this the returned line.
    m_sale->lines.add({.itemId = shirt, .barcode = "6902", .name = "衬衫", .quantity = -1, .listPrice = 10, .price = 10});
    t.Last();
    colourAndSize("蓝", "L");
    m_sale->settlement.sale.total = M("90");   // 10 x 10 - 1 x 10
    m_sale->settlement.totalText = QStringLiteral("90.00");
    Tform_payment* d = open("90.00");
    QVERIFY(d);
    d->Edit_XIAN_JIN_JIN_E->selectAll();
    // Paid exactly, so this is a plain settle with no change and no debtor.
    Window_Type_Into(d->Edit_XIAN_JIN_JIN_E, "90");
    Window_Click(d->BitBtn_OK);
    Sql_Exec(db(), "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=?", {keep});
    QVERIFY(Payment_Done);
    // The printer file holds ANSI bytes and is converted before it is split into lines.
    const QStringList printedLines = From_Ansi(printed()).split(QStringLiteral("\r\n"));
    // With CORVANE_SCREENSHOTS, the printed exchange receipt to look at.
    if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS")) {
        QFile text(QDir::temp().filePath(QStringLiteral("receipt_exchange.txt")));
        if (text.open(QIODevice::WriteOnly)) text.write(printedLines.join(QLatin1Char('\n')).toUtf8());
    }
    // The whole line must match: name, unit and spec with single spaces between them.
    for (const char* line : {"可乐 红 XL", "衬衫 蓝 L"})
        QVERIFY2(printedLines.contains(QString::fromUtf8(line)), qPrintable(printedLines.join(QLatin1Char('|'))));
    const QString number = QString::number(Current_Generator_Id(db(), "LIU_SHUI_HAO"));
    for (const Receipt_Rebuild_Rules& rules : {Receipt_Rebuild_Rules::End_Of_Day(), Receipt_Rebuild_Rules::Receipt_Browser()}) {
        // A reprint that gives nothing becomes an empty text, and the line check below then fails.
        const QStringList again = Rebuild_Stored_Receipt(db(), number, rules).value_or(QString()).split(QStringLiteral("\r\n"));
        for (const char* line : {"可乐 红 XL", "衬衫 蓝 L"}) QVERIFY2(again.contains(QString::fromUtf8(line)), qPrintable(again.join(QLatin1Char('|'))));
    }
}

QTEST_MAIN(TestSlipAndCreditSettles)
#include "test_slip_and_credit_settles.moc"
