// The shipping information window on a real sales window: the consignee
// name check, the file and the open sale's details, the fee in the sale's
// total, the pick lists, the edit opener and saving the address to the
// sale's member. A shipping fee is never below zero nor beyond what a sale
// holds, whichever box it is typed in: the dialog's OK and the sales
// window's own box refuse it, and the sale is paid at what its lines come
// to.
#include "checkout/checkout_fixture.h"
#include "checkout/payment_fixture.h"

#include "checkout/shipping_details.h"
#include "checkout/unit_shipping_information.h"
#include "sales/sales_window_fixture.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Hands the key straight to the dialog's own handler and returns that handler's answer. Focus and
// Qt's event delivery play no part, so a test that needs them sends its key with Window_Key_Into
// instead.
bool press(Tform_shipping_information* d, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    return d->FormKeyDown(&e);
}

// The column name is pasted into the SQL because a name can't be bound as a parameter, so pass
// only a literal from the tests.
QString blob(const char* column)
{
    const QVariant v = Sql_Value(Shared_Connection(), QStringLiteral("select %1 from SHU_XING_BIAO").arg(column));
    // The column may come back as bytes or as text. Bytes are read as UTF-8, so that a stored 江苏
    // compares equal to the literal.
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}
}

// One object serves all the tests: f is started once and lasts to the end, while init and cleanup
// give each test, and each data row, a fresh start. A test opens the sales window first, then
// makes a dialog with dialog() or lets one of the program's openers make it.
class TestShippingDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void blankNameIsRefused();
    void okStoresTheDelivery_data();
    void okStoresTheDelivery();
    void endWhileTheFeeBoxHasTheFocus();
    void pickLists();
    void lastEntryClearsTheBox();
    void editShowsTheStoredDetails();
    void openerFillsFromTheMember();
    void saveToMember();
    void feeNoSaleHoldsIsRefused_data();
    void feeNoSaleHoldsIsRefused();
    void salesFeeBoxRefusesBelowZero_data();
    void salesFeeBoxRefusesBelowZero();

private:
    Tform_shipping_information* dialog();
    void loadMember(const QString& card);
    Sales_Window_Fixture f;
    // The dialog made last by dialog(). It turns null by itself when the dialog is deleted, so a
    // test can ask whether the window is still there and cleanup can delete it either way.
    QPointer<Tform_shipping_information> m_dialog;
};

void TestShippingDialog::initTestCase()
{
    QString error;
    // A failure here makes Qt Test skip every test function, so none runs against a fixture that
    // didn't start.
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestShippingDialog::init()
{
    f.reset();
    // OK adds new names to these lists, and the database outlives a test. Without this, the names
    // one test stored would turn up in the next one's pick lists.
    Sql_Exec(Shared_Connection(), "update SHU_XING_BIAO set GUO_JIA=NULL, SHENG_FEN=NULL, CHENG_SHI=NULL");
    Forget_Open_Sale_Shipping();
}

void TestShippingDialog::cleanup()
{
    // A failed check leaves its test at once, perhaps with the dialog still open, so the dialog is
    // deleted here and not in the tests. It goes before f.close() takes the sales window away.
    delete m_dialog.data();
    Forget_Open_Sale_Shipping();
    f.close();
}

void TestShippingDialog::cleanupTestCase() { f.finish(); }

// Shows the dialog without blocking, so the test can fill and click it in plain sequence. The
// caller doesn't own it: cleanup deletes the last one made.
Tform_shipping_information* TestShippingDialog::dialog()
{
    m_dialog = new Tform_shipping_information;
    m_dialog->setWindowTitle(QStringLiteral("送货信息"));
    m_dialog->show();
    return m_dialog;
}

void TestShippingDialog::loadMember(const QString& card)
{
    f.loadMember(card);
}

void TestShippingDialog::blankNameIsRefused()
{
    f.open();
    Tform_shipping_information* d = dialog();
    // Spaces alone count as no name.
    d->Edit_Name->setText("   ");
    Window_Click(d->BitBtn_OK);
    QCOMPARE(f.dialogs->messages(), QStringList{QStringLiteral("请输入收货人姓名。")});
    QVERIFY(!QFile::exists(Shipping_File_Path()));
    QVERIFY(!Open_Sale_Shipping());
    QVERIFY(m_dialog && m_dialog->isVisible());
}

// The item costs 100 and the fee is 12: 100 + 12 = 112.00, and with the 10% tax 100 + 10 + 12 =
// 122.00. Were the fee taxed too, the second total would be 123.20.
void TestShippingDialog::okStoresTheDelivery_data()
{
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("total");
    QTest::newRow("no tax") << "" << "112.00";
    // The fee is added to what the sale costs, its taxes included.
    QTest::newRow("with a tax") << "增值税" << "122.00";
}

void TestShippingDialog::okStoresTheDelivery()
{
    QFETCH(QString, tax);
    QFETCH(QString, total);
    f.addTax("增值税", "10");
    Test_Item item{"6901", "电视"};
    item.retail = "100";
    // An empty name leaves the item untaxed, although the tax itself exists in both rows.
    item.tax1 = tax;
    f.addItem(item);
    Tform_sales* s = f.open();
    f.scan("6901");
    Tform_shipping_information* d = dialog();
    d->Edit_Name->setText("李四");
    d->Edit_Address->setText("人民路1号");
    d->ComboBox_Country->setEditText("中国");
    d->ComboBox_State->setEditText("江苏");
    d->ComboBox_City->setEditText("南京");
    d->Edit_Zip->setText("210000");
    d->Edit_Phone->setText("13800000000");
    d->Edit_Email->setText("l@x.cn");
    d->Edit_IM->setText("12345");
    d->Edit_Send_Company->setText("顺丰");
    d->Edit_Send_PO->setText("SF001");
    d->DateEdit_Send_Date->setDate(QDate(2024, 5, 8));
    d->Edit_Send_Amount->setText("12");
    // Setting the text from code doesn't leave the box, so its exit handler is called by hand. It
    // turns 12 into the 12.00 expected in the file and the details below.
    d->Edit_Send_AmountExit();
    QCOMPARE(d->Edit_Send_Amount->text(), QString("12.00"));
    Window_Click(d->BitBtn_OK);

    TIniFile ini(Shipping_File_Path());
    // Pins the key names and also their order in the file.
    QCOMPARE(ini.ReadSection("Shipping"),
             QStringList({"Name", "Address", "Country", "State", "City", "Zip", "Phone", "Email", "IM", "SendCompany",
                          "SendPo", "SendDate", "SendAmount"}));
    const Shipping_Details expected{"李四", "人民路1号", "中国", "江苏", "南京", "210000", "13800000000", "l@x.cn",
                                    "12345", "顺丰", "SF001", "2024-05-08", "12.00"};
    QCOMPARE(*Read_Shipping_File(), expected);
    QVERIFY(Open_Sale_Shipping());
    QCOMPARE(*Open_Sale_Shipping(), expected);
    // The parts are joined by \n\r, in that order. Phone, email and IM are not shown; two empty
    // lines stand between the zip code and the carrier.
    QCOMPARE(s->Label_Shipping_Information->text(),
             QStringLiteral("李四\n\r人民路1号\n\r中国 江苏 南京\n\r210000\n\r\n\r\n\r运送公司：顺丰\n\r运送日期：2024-05-08\n\r"
                            "运送单号：SF001"));
    QCOMPARE(s->Edit_Shipping->text(), QString("12.00"));
    QCOMPARE(s->Edit_Total->text(), total);
    QVERIFY(s->BitBtn_Shipping_Items->isHidden());
    QVERIFY(!s->BitBtn_Shipping_PopupMenu->isHidden());
    // The dialog may be deleted or merely hidden after OK; either counts as closed.
    QVERIFY(!m_dialog || !m_dialog->isVisible());
}

// The fee box's exit handler is not called here, so End finds the text as it was set. The file
// keeps that plain 12, while the sales window's box shows 12.00.
void TestShippingDialog::endWhileTheFeeBoxHasTheFocus()
{
    Tform_sales* s = f.open();
    Tform_shipping_information* d = dialog();
    d->Edit_Name->setText("李四");
    d->Edit_Send_Amount->setText("12");
    QVERIFY(press(d, Qt::Key_End));
    QCOMPARE(Read_Shipping_File()->sendAmount, QString("12"));
    QCOMPARE(s->Edit_Shipping->text(), QString("12.00"));
}

void TestShippingDialog::pickLists()
{
    Sql_Exec(Shared_Connection(), "update SHU_XING_BIAO set GUO_JIA=?", {QByteArray("China\r\nUSA")});
    f.open();
    Tform_shipping_information* d = dialog();
    // Two stored names, split at the line break, and the adding entry behind them.
    QCOMPARE(d->ComboBox_Country->count(), 3);
    QCOMPARE(d->ComboBox_Country->itemText(0), QString("China"));
    QCOMPARE(d->ComboBox_Country->itemText(2), QString("[ 添加 ]"));
    d->Edit_Name->setText("李四");
    // Matches the stored USA despite case and spaces, so the list must stay unchanged. 江苏 meets an
    // empty list and becomes its only entry, with no line break before it.
    d->ComboBox_Country->setEditText(" usa ");
    d->ComboBox_State->setEditText("江苏");
    Window_Click(d->BitBtn_OK);
    QCOMPARE(blob("GUO_JIA"), QString("China\r\nUSA"));
    QCOMPARE(blob("SHENG_FEN"), QString("江苏"));

    Tform_shipping_information* again = dialog();
    again->Edit_Name->setText("王五");
    // A name not yet listed goes to the end, behind a line break.
    again->ComboBox_Country->setEditText("Japan");
    Window_Click(again->BitBtn_OK);
    QCOMPARE(blob("GUO_JIA"), QString("China\r\nUSA\r\nJapan"));
}

void TestShippingDialog::lastEntryClearsTheBox()
{
    Sql_Exec(Shared_Connection(), "update SHU_XING_BIAO set SHENG_FEN=?", {QByteArray("江苏\r\n浙江")});
    f.open();
    Tform_shipping_information* d = dialog();
    d->ComboBox_State->setEditText("江苏");
    // Emitting the signal runs the dialog's handler without changing the box's text, so whatever
    // the box holds afterwards is the handler's doing.
    emit d->ComboBox_State->activated(0);
    QCOMPARE(d->ComboBox_State->currentText(), QString("江苏"));
    emit d->ComboBox_State->activated(d->ComboBox_State->count() - 1);
    QCOMPARE(d->ComboBox_State->currentText(), QString());
}

void TestShippingDialog::editShowsTheStoredDetails()
{
    Tform_sales* s = f.open();
    s->Edit_Shipping->setText("8.00");
    Shipping_Details stored{"李四", "人民路1号", "中国", "江苏", "南京", "210000", "138", "l@x.cn", "12345",
                            "顺丰", "SF001", "2024-05-08", "8.00"};
    Write_Shipping_File(stored);
    Open_Sale_Shipping() = stored;
    s->Label_Shipping_Information->setText("李四");
    for (const bool withDate : {true, false}) {
        // Only the open sale's copy loses its date; the file still has 2024-05-08. The dialog then
        // showing today proves that it is filled from the open sale and not from the file.
        if (!withDate) Open_Sale_Shipping()->sendDate.clear();
        Shipping_Details shown;
        QDate date;
        // Queued before the opener is called, because the opener returns only once its dialog is
        // closed. The timer fires while the dialog is up, copies what it shows and then cancels
        // it, which lets the opener return.
        QTimer::singleShot(0, [&] {
            Tform_shipping_information* d = form_shipping_information;
            QVERIFY(d);
            shown = d->Details();
            date = d->DateEdit_Send_Date->date();
            Window_Click(d->BitBtn_Cancel);
        });
        Open_Shipping_Information_Edit();
        QCOMPARE(shown.name, QString("李四"));
        QCOMPARE(shown.city, QString("南京"));
        QCOMPARE(shown.sendPo, QString("SF001"));
        QCOMPARE(shown.sendAmount, QString("8.00"));
        QCOMPARE(date, withDate ? QDate(2024, 5, 8) : QDate::currentDate());
    }
    // Cancel stored nothing.
    QCOMPARE(Read_Shipping_File()->sendDate, QString("2024-05-08"));
}

void TestShippingDialog::openerFillsFromTheMember()
{
    Add_Member(Shared_Connection(), "VIP001", "赵六", "0");
    Sql_Exec(Shared_Connection(), "update HUI_YUAN_BIAO set DI_ZHI='解放路9号', CHENG_SHI='杭州', DIAN_HUA='137'");
    Tform_sales* s = f.open();
    loadMember("VIP001");
    s->Edit_Shipping->setText("6.00");
    Shipping_Details shown;
    bool saveShown = false;
    QTimer::singleShot(0, [&] {
        Tform_shipping_information* d = form_shipping_information;
        QVERIFY(d);
        shown = d->Details();
        saveShown = !d->BitBtn_Save->isHidden();
        Window_Click(d->BitBtn_Cancel);
    });
    // With no details stored for the sale, name, address, city and phone come from the member, the
    // fee from the sales window's box, and the date is today.
    Open_Shipping_Information_For_Sale();
    QCOMPARE(shown.name, QString("赵六"));
    QCOMPARE(shown.address, QString("解放路9号"));
    QCOMPARE(shown.city, QString("杭州"));
    QCOMPARE(shown.phone, QString("137"));
    QCOMPARE(shown.sendAmount, QString("6.00"));
    QCOMPARE(shown.sendDate, QDate::currentDate().toString("yyyy-MM-dd"));
    QVERIFY(saveShown);
    QVERIFY(!QFile::exists(Shipping_File_Path()));
}

void TestShippingDialog::saveToMember()
{
    const int m = Add_Member(Shared_Connection(), "VIP001", "赵六", "0");
    f.open();
    // Without the sale's member the command does nothing.
    Tform_shipping_information* d = dialog();
    QVERIFY(d->BitBtn_Save->isHidden());
    d->Edit_Address->setText("某路");
    // Insert counts as handled even when there is no member to save to; it just changes nothing
    // and says nothing.
    QVERIFY(press(d, Qt::Key_Insert));
    QCOMPARE(f.dialogs->messages(), QStringList());
    QCOMPARE(Sql_Value(Shared_Connection(), "select DI_ZHI from HUI_YUAN_BIAO").toString(), QString());
    // This dialog was made before the member was loaded, so a new one is needed to see the save
    // button appear.
    delete m_dialog.data();

    loadMember("VIP001");
    d = dialog();
    QVERIFY(!d->BitBtn_Save->isHidden());
    // The member's own name must survive: the row is expected to keep 赵六, while the address is
    // stored without its outer spaces.
    d->Edit_Name->setText("别人");
    d->Edit_Address->setText(" 人民路1号 ");
    d->ComboBox_Country->setEditText("中国");
    d->ComboBox_City->setEditText("南京");
    d->Edit_Zip->setText("210000");
    d->Edit_Phone->setText("138");
    d->Edit_Email->setText("l@x.cn");
    d->Edit_IM->setText("12345");
    QVERIFY(press(d, Qt::Key_Insert));
    QCOMPARE(f.dialogs->messages(), QStringList{QStringLiteral("更新成功。")});
    QSqlQuery q = Sql_Exec(Shared_Connection(), "select XING_MING, DI_ZHI, GUO_JIA, CHENG_SHI, YOU_BIAN, DIAN_HUA, "
                                                "YOU_XIANG, IM_HAO from HUI_YUAN_BIAO where ID=?",
                           {m});
    QVERIFY(q.next());
    const QStringList expected = {"赵六", "人民路1号", "中国", "南京", "210000", "138", "l@x.cn", "12345"};
    for (int i = 0; i < expected.size(); ++i) QCOMPARE(q.value(i).toString(), expected[i]);
    // Nothing goes to the shipping file.
    QVERIFY(!QFile::exists(Shipping_File_Path()));
}

void TestShippingDialog::feeNoSaleHoldsIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    // Thirteen digits, far above the limit of 9999999999. Both rows also feed the test of the
    // sales window's own box.
    QTest::newRow("a barcode typed by hand") << "6923456789012" << QStringLiteral("运费不能大于9999999999。");
    QTest::newRow("below zero") << "-7" << QStringLiteral("运费不能小于0。");
}

// The fee box is a shipping fee: OK (End) refuses what no sale holds,
// names it once, the box takes the focus, and nothing is kept: no file,
// no details, the sale's fee and total as they were.
void TestShippingDialog::feeNoSaleHoldsIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    Test_Item item{"6902", "面包"};
    item.retail = "5";
    f.addItem(item);
    Tform_sales* s = f.open();
    f.scan("6902");
    QCOMPARE(s->Edit_Total->text(), QString("5.00"));
    Tform_shipping_information* d = dialog();
    d->Edit_Name->setText("李四");
    // Focus is only reported for an active window, and the check of focusWidget() below depends on
    // it.
    QApplication::setActiveWindow(d);
    QVERIFY(QTest::qWaitForWindowActive(d));
    d->Edit_Send_Amount->setFocus();
    d->Edit_Send_Amount->selectAll();
    Window_Type_Into(d->Edit_Send_Amount, typed);
    // Drops earlier messages, so the comparison after End proves that the refusal came exactly
    // once.
    f.dialogs->clear();
    Window_Key_Into(d->Edit_Send_Amount, Qt::Key_End);
    QCOMPARE(f.dialogs->messages(), QStringList{refusal});
    QVERIFY(m_dialog && m_dialog->isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->Edit_Send_Amount));
    QVERIFY(!QFile::exists(Shipping_File_Path()));
    QVERIFY(!Open_Sale_Shipping());
    QCOMPARE(s->Edit_Shipping->text(), QString("0.00"));
    QCOMPARE(s->Edit_Total->text(), QString("5.00"));
    // A fee that is one is kept.
    d->Edit_Send_Amount->selectAll();
    Window_Type_Into(d->Edit_Send_Amount, QStringLiteral("7"));
    // The same dialog takes End again after a refusal: 5.00 + 7.00 = 12.00.
    Window_Key_Into(d->Edit_Send_Amount, Qt::Key_End);
    QCOMPARE(s->Edit_Shipping->text(), QString("7.00"));
    QCOMPARE(s->Edit_Total->text(), QString("12.00"));
}

// The same fees the dialog refuses.
void TestShippingDialog::salesFeeBoxRefusesBelowZero_data() { feeNoSaleHoldsIsRefused_data(); }

// A fee typed into the sales window's own box and not left: the checkout
// (End) takes it as leaving the box does, refuses it with its words and
// stops (no payment window opens on a value refused); the next End pays the
// sale of 5.00 at 5.00, never turned into a payout.
void TestShippingDialog::salesFeeBoxRefusesBelowZero()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    Test_Item item{"6903", "牛奶"};
    item.retail = "5";
    f.addItem(item);
    Tform_sales* s = f.open();
    f.scan("6903");
    QApplication::setActiveWindow(s->window());
    QVERIFY(QTest::qWaitForWindowActive(s->window()));
    s->Edit_Shipping->setFocus();
    s->Edit_Shipping->selectAll();
    Window_Type_Into(s->Edit_Shipping, typed);
    QString due;
    bool ran = false;
    // Set up before either End, since the payment window would hold the test up until it is
    // closed. The callback notes the amount due and cancels; ran tells whether the window came at
    // all.
    When_Payment_Shows(
        [&](Tform_payment* p) {
            due = p->Edit_YING_SHOU_JIN_E->text();
            Window_Click(p->BitBtn_Cancel);
        },
        &ran);
    f.dialogs->clear();
    Window_Key_Into(s->Edit_Shipping, Qt::Key_End);
    // Windows closed with deleteLater are really deleted here, as the test doesn't return to an
    // event loop between the two keys.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(f.dialogs->messages(), QStringList{refusal});
    QCOMPARE(s->Edit_Shipping->text(), QString("0.00"));
    QVERIFY(!ran);
    // Sent to whatever has the focus after the refusal, as a cashier's key would be.
    Window_Key_Into(QApplication::focusWidget(), Qt::Key_End);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(ran);
    // Had -7 been kept, the amount due would be 5 - 7 = -2.00.
    QCOMPARE(due, QString("5.00"));
    // The callback cancelled the payment window, so no payment row may exist.
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from ZHI_FU_BIAO").toInt(), 0);
}

QTEST_MAIN(TestShippingDialog)
#include "test_shipping_dialog.moc"
