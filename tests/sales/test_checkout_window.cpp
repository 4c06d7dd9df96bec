// A sale from end to end on the real windows: log in, open the sales
// window, scan two items, Enter, type the cash, Enter. Then the payment row,
// the sale lines, the stock, the receipt files, the printed receipt, the
// drawer kick and the change on the pole display; and what a failed or
// cancelled payment, a receipt note, a delivery, the change paid into a
// member's account and a member top-up leave behind.
#include "checkout/checkout_fixture.h"

#include "checkout/payment_fixture.h"
#include "checkout/receipt_exchange.h"
#include "checkout/shipping_details.h"
#include "checkout/unit_payment.h"
#include "checkout/unit_shipping_information.h"
#include "devices/customer_display.h"
#include "devices/device_sinks.h"
#include "devices/receipt_composer.h"
#include "devices/unit_setups.h"
#include "reports/unit_hand_over.h"
#include "core/gbk.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "sales/unit_sales.h"
#include "shell/main_window_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/small_file_system.h"
#include "support/stamped_keys.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

QByteArray fileBytes(const QString& relative)
{
    QFile f(Program_Path(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Type_Into(QLineEdit* box, const QString& text)
{
    box->selectAll();
    Window_Type_Into(box, text);
}

// A key as the keyboard sends it: into the control that has the focus. A
// window that became the active one again (the notice of a settle that
// waited came and went) takes the focus back through the event loop, so
// the key waits for a control to have it.
void Press(int key)
{
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget(), 30000);
    Window_Key_Into(QApplication::focusWidget(), Qt::Key(key));
}

} // namespace

class TestCheckoutWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cashSaleOnTheRealWindows();
    void failedSettleKeepsTheSale();
    void cancelKeepsTheSaleAndItsDelivery();
    void deliveryGoesWithItsSale_data();
    void deliveryGoesWithItsSale();
    void receiptNoteStaysWithItsSale();
    void changeIntoTheMemberAccount();
    void memberTopUp_data();
    void memberTopUp();
    void checkoutRounding_data();
    void checkoutRounding();
    void keptSaleIsLocked();
    void unwritableReceiptFileKeepsTheOldOnes();
    void fullDiskAtSettleKeepsTheReceiptFiles();
    void settleWritesEachReceiptFileOnce();
    void anotherWindowsConsigneeNeverReachesTheReceipt();
    void refusedTypedTotalChargesNoMore_data();
    void refusedTypedTotalChargesNoMore();
    void tillNumberIsATillNumber();
    void shopNameIsAShopName();

private:
    Tform_sales* openSales();
    void scan(const QString& code);
    // Enter on the empty barcode box opens the payment window.
    bool checkout(std::function<void(Tform_payment*)> act);
    Connection& db() { return Shared_Connection(); }

    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<PtyPair> m_display, m_drawer, m_printer;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    int m_cola = 0, m_chips = 0;
};

void TestCheckoutWindow::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    m_display = std::make_unique<PtyPair>();
    m_drawer = std::make_unique<PtyPair>();
    m_printer = std::make_unique<PtyPair>();
    QVERIFY(m_display->ok() && m_drawer->ok() && m_printer->ok());
    Route_Port(QStringLiteral("COM1"), m_display->slavePath());
    Route_Port(QStringLiteral("LPT1"), m_drawer->slavePath());
    Route_Port(QStringLiteral("LPT2"), m_printer->slavePath());
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=1, DA_YIN_XIAO_PIAO=1, XIAN_SHI_LIE_BIAO=0, "
                   "MO_LING_LEI_XING=0, XIAN_JIN_DENG_YING_FU=1");
    Sql_Exec(db(), "update QIAN_XIANG_SHE_ZHI_BIAO set QI_YONG=1, QU_DONG_DA_KAI=0, DUAN_KOU_DA_KAI=1, DUAN_KOU='LPT1'");
    Sql_Exec(db(), "update XIAN_SHI_PING_SHE_ZHI_BIAO set QI_YONG=1, DUAN_KOU='COM1', BO_TE_LV='2400'");
    Sql_Exec(db(), "update DA_YIN_JI_SHE_ZHI_BIAO set QI_YONG=1, QU_DONG_DA_YIN=0, DUAN_KOU_DA_YIN=1, DUAN_KOU='LPT2'");
    Sql_Exec(db(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG='测试小店'");
    TIniFile(Program_Path("Privates\\cashier_id.ini")).WriteString("Cashier", "ID", "01");
    m_cola = Add_Item(db(), "6901", "可乐", "50", "3.50", "2");
    m_chips = Add_Item(db(), "6902", "薯片", "20", "6", "4");
    Load_Global_Settings();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    Payment_Done = false;
}

void TestCheckoutWindow::cleanup()
{
    m_dialogs.reset();
    Open_Sale_Shipping().reset();
    m_main.reset();
    m_printer.reset();
    m_drawer.reset();
    m_display.reset();
}

Tform_sales* TestCheckoutWindow::openSales()
{
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    return form_sales;
}

void TestCheckoutWindow::scan(const QString& code)
{
    form_sales->Edit_Barcode->setText(code);
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
}

bool TestCheckoutWindow::checkout(std::function<void(Tform_payment*)> act)
{
    bool ran = false;
    When_Payment_Shows(std::move(act), &ran);
    form_sales->Edit_Barcode->clear();
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ran;
}

void TestCheckoutWindow::cashSaleOnTheRealWindows()
{
    Tform_sales* s = openSales();
    QVERIFY(s);
    scan("6901");
    scan("6902");
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 2);
    QCOMPARE(s->Edit_Total->text(), QString("9.50"));
    m_display->readNow();
    const int before = Current_Generator_Id(db(), "LIU_SHUI_HAO");

    QString caption;
    QVERIFY(checkout([&](Tform_payment* d) {
        caption = d->windowTitle();
        QCOMPARE(d->Edit_YING_SHOU_JIN_E->text(), QString("9.50"));
        QCOMPARE(QApplication::focusWidget(), d->Edit_XIAN_JIN_JIN_E);
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "20");
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    QVERIFY(caption.startsWith(QStringLiteral("收银结账 - ( ")));
    QCOMPARE(m_dialogs->texts(), QStringList());
    const int number = before + 1;
    QCOMPARE(Current_Generator_Id(db(), "LIU_SHUI_HAO"), number);

    // The payment row.
    QSqlQuery p = Sql_Exec(db(), "select YE_WU_LEI_XING, LIU_SHUI_HAO, XIAN_JIN_JIN_E, YING_SHOU_JIN_E, SHI_SHOU_JIN_E, "
                                 "ZHAO_LING_JIN_E, SHOU_YIN_YUAN, SHOU_YIN_TAI, GONG_SI_MING_CHENG, RI_QI, SHI_JIAN "
                                 "from ZHI_FU_BIAO");
    QVERIFY(p.next());
    QCOMPARE(p.value(0).toInt(), 0);
    QCOMPARE(p.value(1).toInt(), number);
    QCOMPARE(Currency::fromVariant(p.value(2)), M("20"));
    QCOMPARE(Currency::fromVariant(p.value(3)), M("9.5"));
    QCOMPARE(Currency::fromVariant(p.value(4)), M("20"));
    QCOMPARE(Currency::fromVariant(p.value(5)), M("10.5"));
    QCOMPARE(p.value(6).toString(), QString("admin"));
    QCOMPARE(p.value(7).toString(), QString("01"));
    QCOMPARE(p.value(8).toString(), QString("测试小店"));
    QCOMPARE(p.value(9).toDate(), QDate::currentDate());
    const QDateTime paidAt = p.value(10).toDateTime();
    QVERIFY(!p.next());

    // The two sale lines.
    QSqlQuery l = Sql_Exec(db(), "select LIU_SHUI_HAO, ID1, TIAO_MA, PIN_MING, DAN_WEI, SHU_LIANG, YUAN_JIA, SHOU_JIA, "
                                 "SHI_SHOU_JIN_E, ZONG_JIN_E, CHENG_BEN_JIA, CHENG_BEN_JIN_E, LI_RUN_JIN_E, SHOU_YIN_YUAN, "
                                 "SHOU_YIN_TAI, GONG_SI_MING_CHENG, YE_WU_LEI_XING, RI_QI, SHI_JIAN "
                                 "from XIAO_SHOU_BIAO order by ID");
    const struct { int id; const char* barcode; const char* name; const char* price; const char* cost; const char* profit; }
        expected[] = {{m_cola, "6901", "可乐", "3.5", "2", "1.5"}, {m_chips, "6902", "薯片", "6", "4", "2"}};
    for (const auto& e : expected) {
        QVERIFY(l.next());
        QCOMPARE(l.value(0).toInt(), number);
        QCOMPARE(l.value(1).toInt(), e.id);
        QCOMPARE(l.value(2).toString(), QString::fromUtf8(e.barcode));
        QCOMPARE(l.value(3).toString(), QString::fromUtf8(e.name));
        QCOMPARE(l.value(4).toString(), QString("个"));
        QCOMPARE(Currency::fromVariant(l.value(5)), M("1"));
        QCOMPARE(Currency::fromVariant(l.value(6)), Currency::fromString(e.price));
        QCOMPARE(Currency::fromVariant(l.value(7)), Currency::fromString(e.price));
        QCOMPARE(Currency::fromVariant(l.value(8)), Currency::fromString(e.price));
        QCOMPARE(Currency::fromVariant(l.value(9)), Currency::fromString(e.price));
        QCOMPARE(Currency::fromVariant(l.value(10)), Currency::fromString(e.cost));
        QCOMPARE(Currency::fromVariant(l.value(11)), Currency::fromString(e.cost));
        QCOMPARE(Currency::fromVariant(l.value(12)), Currency::fromString(e.profit));
        QCOMPARE(l.value(13).toString(), s->Edit_Cashier->text().trimmed());
        QCOMPARE(l.value(14).toString(), QString("01"));
        QCOMPARE(l.value(15).toString(), QString("测试小店"));
        QCOMPARE(l.value(16).toInt(), 0);
        QCOMPARE(l.value(17).toDate(), QDate::currentDate());
        QCOMPARE(l.value(18).toDateTime(), paidAt);
    }
    QVERIFY(!l.next());

    // Stock.
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {m_cola}), M("49"));
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {m_chips}), M("19"));
    QCOMPARE(Money_Value(db(), "select XIAO_SHOU_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {m_cola}), M("1"));

    // The saved receipt is the composed one, with the stored number.
    const QString composed = Compose_Receipt(Settings().Receipt_Template, Settings().Receipt_Title, Settings().Receipt_Message);
    QVERIFY(composed.contains(QStringLiteral("单号:%1").arg(number)));
    QVERIFY(composed.contains(QStringLiteral("可乐")));
    QVERIFY(composed.contains(QStringLiteral("薯片")));
    QVERIFY(composed.contains(QStringLiteral("找零:10.50")));
    QCOMPARE(QString::fromUtf8(fileBytes("receipts/last_receipt.txt")), composed + QStringLiteral("\r\n"));
    QCOMPARE(TIniFile(Program_Path("receipts/last_receipt_id.ini")).ReadString("receipt", "id"), QString::number(number));
    // The printed receipt carries the same number.
    const QByteArray printed = m_printer->read(200);
    QVERIFY(printed.contains(To_Ansi(QStringLiteral("单号:%1").arg(number))));
    QVERIFY(printed.contains(To_Ansi(QStringLiteral("可乐"))));

    // The drawer was kicked, and the pole display ends with the change.
    QCOMPARE(m_drawer->read(5), QByteArray::fromHex("1B70003CFF"));
    const QByteArray change = Customer_Display_Message(QStringLiteral("10.50"), Lamp_Change);
    const QByteArray shown = m_display->read(4096, 2000);
    QVERIFY2(shown.endsWith(change), shown.toHex().constData());

    // The sales window: cleared for the next customer, with the last sale's figures.
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 0);
    QCOMPARE(s->Edit_Receipt_Id->text(), QString::number(number));
    QCOMPARE(s->Edit_Ying_Fu->text(), QString("9.50"));
    QCOMPARE(s->Edit_Shi_Shou->text(), QString("20.00"));
    QCOMPARE(s->Edit_Zhao_Ling->text(), QString("10.50"));
    QVERIFY(!form_payment);
}

void TestCheckoutWindow::failedSettleKeepsTheSale()
{
    // The database refuses the second line, after the payment row and the
    // first line with its stock have been written in the transaction.
    Sql_Exec(db(), "CREATE EXCEPTION E_TEST_SETTLE 'refused by the test'");
    Sql_Exec(db(), "CREATE TRIGGER T_TEST_SETTLE FOR XIAO_SHOU_BIAO BEFORE INSERT AS BEGIN "
                   "IF (NEW.TIAO_MA = '6902') THEN EXCEPTION E_TEST_SETTLE; END");
    Tform_sales* s = openSales();
    QVERIFY(s);
    scan("6901");
    scan("6902");
    bool stillOpen = false, buttonsWork = false;
    QVERIFY(checkout([&](Tform_payment* d) {
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "20");
        Press(Qt::Key_Return);
        stillOpen = form_payment == d && d->isVisible();
        buttonsWork = d->BitBtn_OK->isEnabled() && d->BitBtn_Cancel->isEnabled();
        Press(Qt::Key_Escape);
    }));
    QVERIFY(stillOpen);
    QVERIFY(buttonsWork);
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY(m_dialogs->messages().first().startsWith(QStringLiteral("结账失败，本单没有保存，请重新结账。")));
    QVERIFY(!Payment_Done);
    QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO"), 0);
    QCOMPARE(Int_Value(db(), "select count(*) from XIAO_SHOU_BIAO"), 0);
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {m_cola}), M("50"));
    // Nothing printed, no drawer, no receipt saved; the sale is still on screen.
    QCOMPARE(m_printer->readNow(), QByteArray());
    QCOMPARE(m_drawer->readNow(), QByteArray());
    QVERIFY(!QFile::exists(Program_Path("receipts/last_receipt.txt")));
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 2);
    QVERIFY(s->DBGrid_Sales->isEnabled());

    // Once the fault is gone the same sale settles.
    Sql_Exec(db(), "DROP TRIGGER T_TEST_SETTLE");
    QVERIFY(checkout([&](Tform_payment* d) {
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "20");
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    QCOMPARE(Int_Value(db(), "select count(*) from XIAO_SHOU_BIAO"), 2);
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {m_cola}), M("49"));
}

void TestCheckoutWindow::cancelKeepsTheSaleAndItsDelivery()
{
    Tform_sales* s = openSales();
    QVERIFY(s);
    scan("6901");
    Shipping_Details ship;
    ship.name = QStringLiteral("李四");
    ship.address = QStringLiteral("人民路1号");
    ship.sendPo = QStringLiteral("SF001");
    Write_Shipping_File(ship);
    Open_Sale_Shipping() = ship;
    s->Label_Shipping_Information->setText(QStringLiteral("李四"));

    QVERIFY(checkout([&](Tform_payment*) { Press(Qt::Key_Escape); }));
    QVERIFY(!Payment_Done);
    QVERIFY(QFile::exists(Shipping_File_Path()));
    QCOMPARE(s->Label_Shipping_Information->text(), QString("李四"));
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 1);

    // Another window rewrites the shared file meanwhile (a reprint of a past
    // receipt): the sale still ships to its own consignee.
    Shipping_Details other;
    other.name = QStringLiteral("过去的顾客");
    Write_Shipping_File(other);
    QVERIFY(checkout([&](Tform_payment* d) {
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "10");
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    QCOMPARE(Sql_Value(db(), "select XING_MING from SONG_HUO_BIAO").toString(), QString("李四"));
    QCOMPARE(Sql_Value(db(), "select WU_LIU_DAN_HAO from SONG_HUO_BIAO").toString(), QString("SF001"));
    // Settled: the details went with the sale.
    QVERIFY(!QFile::exists(Shipping_File_Path()));
    QVERIFY(!Open_Sale_Shipping());
    QCOMPARE(s->Label_Shipping_Information->text(), QString());
}

void TestCheckoutWindow::deliveryGoesWithItsSale_data()
{
    // How the sale with a delivery ends before a sale is paid, and what the
    // customer then pays (the fee stays in the sale whose details alone
    // were deleted).
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("due");
    QTest::newRow("sale emptied") << "empty" << "6.00";
    QTest::newRow("window closed and opened again") << "reopen" << "6.00";
    QTest::newRow("delivery details deleted") << "delete" << "8.50";
}

void TestCheckoutWindow::deliveryGoesWithItsSale()
{
    QFETCH(QString, how);
    QFETCH(QString, due);
    Tform_sales* s = openSales();
    QVERIFY(s);
    scan("6901");
    // The cashier enters a delivery through the shipping button.
    QVERIFY(!s->BitBtn_Shipping_Items->isHidden());
    bool shown = false;
    QTimer::singleShot(0, [&] {
        Tform_shipping_information* d = form_shipping_information;
        QVERIFY(d);
        shown = true;
        d->Edit_Name->setText(QStringLiteral("李四"));
        d->Edit_Address->setText(QStringLiteral("人民路1号"));
        d->Edit_Send_Amount->setText("5");
        Window_Click(d->BitBtn_OK);
    });
    Window_Click(s->BitBtn_Shipping_Items);
    QVERIFY(shown);
    QVERIFY(s->Label_Shipping_Information->text().contains(QStringLiteral("李四")));
    QVERIFY(s->BitBtn_Shipping_Items->isHidden());
    QVERIFY(!s->BitBtn_Shipping_PopupMenu->isHidden());
    QVERIFY(Open_Sale_Shipping());
    QVERIFY(QFile::exists(Shipping_File_Path()));
    QCOMPARE(s->Edit_Total->text(), QString("8.50"));

    // The edit command shows what was entered.
    QString edited;
    QTimer::singleShot(0, [&] {
        Tform_shipping_information* d = form_shipping_information;
        QVERIFY(d);
        edited = d->Edit_Address->text();
        Window_Click(d->BitBtn_Cancel);
    });
    s->MenuItem_Edit_Shipping_Information->trigger();
    Wait_For_Openings();
    QCOMPARE(edited, QStringLiteral("人民路1号"));

    if (how == "empty") {
        Window_Click(s->BitBtn_Empty_Items);
    } else if (how == "reopen") {
        m_dialogs->answer(DialogAnswer::Yes);   // "有商品正在销售，确认要关闭当前窗口吗？"
        QVERIFY(s->Close_Form());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s = openSales();
        QVERIFY(s);
    } else {
        s->MenuItem_Delete_Shipping_Information->trigger();
        Wait_For_Openings();
    }
    QCOMPARE(s->Label_Shipping_Information->text(), QString());
    QVERIFY(!s->BitBtn_Shipping_Items->isHidden());
    QVERIFY(s->BitBtn_Shipping_PopupMenu->isHidden());
    QVERIFY(!Open_Sale_Shipping());
    QVERIFY(!QFile::exists(Shipping_File_Path()));
    // With nothing attached the edit command opens nothing.
    s->MenuItem_Edit_Shipping_Information->trigger();
    Wait_For_Openings();
    QVERIFY(!form_shipping_information);

    if (how != "delete") scan("6902");
    QString charged;
    QVERIFY(checkout([&](Tform_payment* d) {
        charged = d->Edit_YING_SHOU_JIN_E->text();
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "20");
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    QCOMPARE(charged, due);
    QCOMPARE(Int_Value(db(), "select count(*) from SONG_HUO_BIAO"), 0);
    QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO"), 1);
    // Nor does the receipt carry the consignee.
    const QString receipt = QString::fromUtf8(fileBytes("receipts/last_receipt.txt"));
    QVERIFY(!receipt.isEmpty());
    QVERIFY2(!receipt.contains(QStringLiteral("李四")), qPrintable(receipt));
    QVERIFY(!receipt.contains(QStringLiteral("人民路1号")));
}

void TestCheckoutWindow::receiptNoteStaysWithItsSale()
{
    Tform_sales* s = openSales();
    QVERIFY(s);
    scan("6901");
    scan("6902");
    m_dialogs->answerInput(QStringLiteral("请尽快送达"));
    QVERIFY(checkout([&](Tform_payment* d) {
        Press(Qt::Key_Insert);
        QCOMPARE(s->MemDataset_Sales->FieldByName("BEI_ZHU")->AsString(), QString("请尽快送达"));
        QApplication::setActiveWindow(d);
        d->Edit_XIAN_JIN_JIN_E->setFocus();
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    QCOMPARE(Int_Value(db(), "select count(*) from XIAO_SHOU_BIAO where BEI_ZHU1 = '请尽快送达'"), 2);
    TIniFile text(Program_Path("receipts/receipt_text.ini"));
    QCOMPARE(text.ReadString("Text", "ReceiptNote"), QString("请尽快送达"));

    // The next customer's receipt does not carry it.
    scan("6901");
    QVERIFY(checkout([&](Tform_payment*) { Press(Qt::Key_Return); }));
    QCOMPARE(TIniFile(Program_Path("receipts/receipt_text.ini")).ReadString("Text", "ReceiptNote"), QString());
    QCOMPARE(Int_Value(db(), "select count(*) from XIAO_SHOU_BIAO where BEI_ZHU1 = '请尽快送达'"), 2);
}

void TestCheckoutWindow::changeIntoTheMemberAccount()
{
    const int m = Add_Member(db(), "VIP001", "赵六", "10");
    Tform_sales* s = openSales();
    QVERIFY(s);
    s->Edit_Card_Id->setText("VIP001");
    s->ZQuery_HUI_YUAN_BIAO->Close();
    s->ZQuery_HUI_YUAN_BIAO->SetSQL("select * from HUI_YUAN_BIAO where KA_HAO=:KA_HAO");
    s->ZQuery_HUI_YUAN_BIAO->ParamByName("KA_HAO")->SetAsString("VIP001");
    s->ZQuery_HUI_YUAN_BIAO->Open();
    s->GroupBox_Member_Info->show();
    scan("6902");
    bool boxShown = false;
    QVERIFY(checkout([&](Tform_payment* d) {
        QCOMPARE(d->Edit_CHU_ZHI_KA_HAO->text(), QString("VIP001"));
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "10");
        boxShown = !d->CheckBox_Save_ZhaoLing->isHidden();
        Press(Qt::Key_F11);
        QVERIFY(d->CheckBox_Save_ZhaoLing->isChecked());
        Press(Qt::Key_Return);
    }));
    QVERIFY(boxShown);
    QVERIFY(Payment_Done);
    QCOMPARE(Money_Value(db(), "select JIN_E from HUI_YUAN_BIAO where ID=?", {m}), M("14"));
    QCOMPARE(Money_Value(db(), "select ZHAO_LING_JIN_E from ZHI_FU_BIAO where YE_WU_LEI_XING=0"), M("4"));
    QCOMPARE(Money_Value(db(), "select XIAN_JIN_JIN_E from ZHI_FU_BIAO where YE_WU_LEI_XING=1"), M("4"));
    QCOMPARE(Sql_Value(db(), "select BEI_ZHU1 from ZHI_FU_BIAO where YE_WU_LEI_XING=1").toString(), QString("找零存入"));
    // The customer got nothing back: the window and the receipt say 0.00.
    QCOMPARE(s->Edit_Zhao_Ling->text(), QString("0.00"));
    QCOMPARE(TIniFile(Program_Path("receipts/receipt_text.ini")).ReadString("Text", "Change"), QString("0.00"));
    QCOMPARE(TIniFile(Program_Path("receipts/receipt_text.ini")).ReadString("Text", "Card Balance"), QString("14.00"));
}

void TestCheckoutWindow::memberTopUp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("done");
    QTest::newRow("the selected member's card") << "vip001" << true;
    QTest::newRow("another card") << "VIP002" << false;
}

void TestCheckoutWindow::memberTopUp()
{
    QFETCH(QString, typed);
    QFETCH(bool, done);
    const int m = Add_Member(db(), "VIP001", "赵六", "15", "3");
    Write_Last_Receipt_Id(77);
    Write_Last_Receipt(QStringLiteral("上一张小票"));
    Top_Up_Hand_Over h;
    h.caption = QStringLiteral("会员充值 - ( 卡号：") + typed + QStringLiteral(" )");
    h.amountDue = M("200");
    h.cardText = typed;
    h.topUp = Settle_Top_Up{m, "VIP001", QString(), M("220"), M("0")};
    int refreshed = 0;
    h.afterTopUp = [&](const Member_Values& v) { refreshed = v.balance == M("235") ? 1 : -1; };
    bool ran = false;
    When_Payment_Shows([&](Tform_payment* d) {
        QCOMPARE(d->Edit_YING_SHOU_JIN_E->text(), QString("200.00"));
        QVERIFY(d->Edit_CHU_ZHI_KA_JIN_E->isReadOnly());
        QVERIFY(d->BitBtn_Debt->isHidden());
        Press(Qt::Key_Return);
    }, &ran);
    QCOMPARE(Open_Payment_Window_For_Top_Up(h), done);
    QVERIFY(ran);
    QCOMPARE(TIniFile(Program_Path("receipts/last_receipt_id.ini")).ReadString("receipt", "id"), QString("77"));
    const QString last = QString::fromUtf8(fileBytes("receipts/last_receipt.txt"));
    const QByteArray printed = m_printer->readNow();
    if (done) {
        QCOMPARE(Money_Value(db(), "select JIN_E from HUI_YUAN_BIAO where ID=?", {m}), M("235"));
        QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO where YE_WU_LEI_XING=1 and LIU_SHUI_HAO=0"), 1);
        QVERIFY(last.startsWith(QStringLiteral("会员充值\r\n---------------------------\r\n会员卡号：VIP001\r\n"
                                               "本次充值：200.00\r\n")));
        QVERIFY(last.contains(QStringLiteral("当前卡金额：235.00\r\n")));
        QVERIFY(printed.contains(To_Ansi(QStringLiteral("当前卡金额：235.00"))));
        QCOMPARE(refreshed, 1);
        QCOMPARE(m_dialogs->messages(), QStringList());
    } else {
        QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("会员不存在，不能充值。")});
        QCOMPARE(Money_Value(db(), "select JIN_E from HUI_YUAN_BIAO where ID=?", {m}), M("15"));
        QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO"), 0);
        QCOMPARE(last, QStringLiteral("上一张小票\r\n"));
        QCOMPARE(printed, QByteArray());
        QCOMPARE(refreshed, 0);
    }
}

void TestCheckoutWindow::checkoutRounding_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("due");
    QTest::newRow("half up to fen") << 0 << "9.45";
    QTest::newRow("half up to jiao") << 1 << "9.50";
    QTest::newRow("half up to yuan") << 2 << "9.00";
    QTest::newRow("cut to fen") << 3 << "9.45";
    QTest::newRow("cut to jiao") << 4 << "9.40";
    QTest::newRow("cut to yuan") << 5 << "9.00";
}

void TestCheckoutWindow::checkoutRounding()
{
    QFETCH(int, type);
    QFETCH(QString, due);
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set MO_LING_LEI_XING=?", {type});
    Add_Item(db(), "6903", "口香糖", "50", "3.45", "1");
    Load_Global_Settings();
    Tform_sales* s = openSales();
    QVERIFY(s);
    scan("6903");
    scan("6902");
    QCOMPARE(s->Edit_Total->text(), QString("9.45"));
    QString shown;
    QVERIFY(checkout([&](Tform_payment* d) {
        shown = d->Edit_YING_SHOU_JIN_E->text();
        Press(Qt::Key_Return);
    }));
    QCOMPARE(shown, due);
    QVERIFY(Payment_Done);
    // What is charged is what the stored lines add up to.
    const Currency amount = Currency::fromString(due);
    QCOMPARE(Money_Value(db(), "select YING_SHOU_JIN_E from ZHI_FU_BIAO"), amount);
    QCOMPARE(Money_Value(db(), "select XIAN_JIN_JIN_E from ZHI_FU_BIAO"), amount);
    QCOMPARE(Money_Value(db(), "select sum(SHI_SHOU_JIN_E) from XIAO_SHOU_BIAO"), amount);
}

void TestCheckoutWindow::keptSaleIsLocked()
{
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set XIAN_SHI_LIE_BIAO=1");
    Load_Global_Settings();
    Tform_sales* s = openSales();
    QVERIFY(s);
    scan("6901");
    scan("6902");
    QVERIFY(checkout([&](Tform_payment*) { Press(Qt::Key_Return); }));
    QVERIFY(Payment_Done);
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 2);
    QVERIFY(!s->DBGrid_Sales->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{s->Edit_Card_Id, s->Edit_Total, s->Edit_Discount, s->Edit_Shipping,
                                                       s->ComboBox_Salesman, s->DateEdit1, s->GroupBox_Member_Info})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(s->Edit_Zhao_Ling->text(), QString("0.00"));
}


// The receipt files of a settle (receipts/): their bytes by name.
static QMap<QString, QByteArray> receiptFiles()
{
    QMap<QString, QByteArray> files;
    for (const char* name : {"receipt_text.ini", "items_list.txt", "last_receipt.txt", "last_receipt_id.ini"})
        files.insert(QString::fromLatin1(name), fileBytes(QStringLiteral("receipts/") + QLatin1String(name)));
    return files;
}

void TestCheckoutWindow::unwritableReceiptFileKeepsTheOldOnes()
{
    Tform_sales* s = openSales();
    QVERIFY(s);
    scan("6901");
    QVERIFY(checkout([&](Tform_payment*) { Press(Qt::Key_Return); }));
    QVERIFY(Payment_Done);
    QVERIFY(m_printer->read(200).contains(To_Ansi(QStringLiteral("可乐"))));
    m_printer->readNow();

    // The values file of the next sale cannot be replaced.
    const QString blocked = Program_Path("receipts/receipt_text.ini");
    QVERIFY(QFile::remove(blocked));
    QVERIFY(QDir().mkpath(blocked + "/keep"));
    const QMap<QString, QByteArray> before = receiptFiles();
    QVERIFY(before.value("last_receipt.txt").contains("可乐"));
    Payment_Done = false;
    scan("6902");
    const int number = Current_Generator_Id(db(), "LIU_SHUI_HAO") + 1;
    QVERIFY(checkout([&](Tform_payment*) { Press(Qt::Key_Return); }));
    // The sale is stored all the same, and the failure is reported.
    QVERIFY(Payment_Done);
    QCOMPARE(Int_Value(db(), "select count(*) from XIAO_SHOU_BIAO where TIAO_MA='6902'"), 1);
    QCOMPARE(m_dialogs->messages().size(), 1);
    const QString message = m_dialogs->messages().first();
    QVERIFY2(message.startsWith(Tform_payment::Receipt_Files_Not_Saved_Text + "\r\n"), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("receipt_text.ini")), qPrintable(message));
    // None of the sale's files replaced an old one: they are the earlier
    // sale's, whole.
    QCOMPARE(receiptFiles(), before);
    // This sale's receipt is printed, composed from the sale, nothing of
    // the earlier one in it.
    const QByteArray printed = m_printer->read(200);
    QVERIFY(printed.contains(To_Ansi(QStringLiteral("单号:%1").arg(number))));
    QVERIFY(printed.contains(To_Ansi(QStringLiteral("薯片"))));
    QVERIFY(!printed.contains(To_Ansi(QStringLiteral("可乐"))));
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 0);
}

void TestCheckoutWindow::fullDiskAtSettleKeepsTheReceiptFiles()
{
    Tform_sales* s = openSales();
    QVERIFY(s);
    // The receipts folder is a disk of its own, 64 KiB.
    Small_File_System disk(Program_Path("receipts"), 64 * 1024);
    if (!disk.mounted()) QSKIP(qPrintable(disk.why()));
    // A sale writes its receipt files there.
    scan("6901");
    QVERIFY(checkout([&](Tform_payment* d) {
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "10");
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    QCOMPARE(m_dialogs->texts(), QStringList());
    m_printer->read(200);
    m_printer->readNow();
    const QMap<QString, QByteArray> before = receiptFiles();
    for (auto it = before.cbegin(); it != before.cend(); ++it) QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
    QVERIFY(QString::fromUtf8(before.value("last_receipt.txt")).contains(QStringLiteral("找零:6.50")));

    // The disk fills up; the next sale is settled.
    QVERIFY(disk.Fill());
    Payment_Done = false;
    scan("6902");
    scan("6902");
    const int number = Current_Generator_Id(db(), "LIU_SHUI_HAO") + 1;
    QVERIFY(checkout([&](Tform_payment* d) {
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "20");
        Press(Qt::Key_Return);
    }));
    // Stored and paid.
    QVERIFY(Payment_Done);
    QCOMPARE(Int_Value(db(), "select count(*) from ZHI_FU_BIAO where LIU_SHUI_HAO=?", {number}), 1);
    QCOMPARE(Money_Value(db(), "select sum(SHU_LIANG) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {number}), M("2"));
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 0);
    // The cashier is told, in Chinese, that the files were not written.
    QCOMPARE(m_dialogs->messages().size(), 1);
    const QString message = m_dialogs->messages().first();
    QVERIFY2(message.startsWith(Tform_payment::Receipt_Files_Not_Saved_Text + "\r\n"), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("：磁盘空间不足")), qPrintable(message));
    // Every receipt file as it was, byte for byte, and no piece of a new one
    // left beside them.
    QCOMPARE(receiptFiles(), before);
    QStringList left = QDir(Program_Path("receipts")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.sort();
    QStringList expected = before.keys();
    expected << "filler";
    expected.sort();
    QCOMPARE(left, expected);
    // The sale's receipt is printed whole, from the sale.
    QByteArray printedBytes = m_printer->read(200);
    printedBytes += m_printer->readNow();
    const QString printed = From_Ansi(printedBytes);
    QVERIFY2(printed.contains(QStringLiteral("单号:%1").arg(number)), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("薯片")), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("找零:8.00")), qPrintable(printed));
    QVERIFY(!printed.contains(QStringLiteral("可乐")));
}

void TestCheckoutWindow::settleWritesEachReceiptFileOnce()
{
    // Every receipt file of a settle is saved in one write (each save is a
    // sync and a rename); the items list once, in the settled sale's form
    // (the printed receipt takes the receipt's form without a file).
    Tform_sales* s = openSales();
    QVERIFY(s);
    scan("6901");
    scan("6902");
    QMap<QString, int> saves;
    Set_File_Save_Observer([&](const QString& path) {
        const QFileInfo file(path);
        if (file.dir().dirName() == QLatin1String("receipts")) ++saves[file.fileName()];
    });
    const bool ran = checkout([&](Tform_payment* d) {
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "20");
        Press(Qt::Key_Return);
    });
    Set_File_Save_Observer({});
    QVERIFY(ran);
    QVERIFY(Payment_Done);
    const QMap<QString, int> expected{{"receipt_text.ini", 1}, {"last_receipt_id.ini", 1}, {"last_receipt.txt", 1},
                                      {"items_list.txt", 1}};
    QCOMPARE(saves, expected);
    // The payment window's own option is saved only when it changed: the
    // next sale saves its receipt files and nothing else.
    scan("6901");
    QStringList others;
    Set_File_Save_Observer([&](const QString& path) {
        const QFileInfo file(path);
        if (file.dir().dirName() != QLatin1String("receipts")) others << file.fileName();
    });
    const bool again = checkout([&](Tform_payment* d) {
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "20");
        Press(Qt::Key_Return);
    });
    Set_File_Save_Observer({});
    QVERIFY(again);
    QVERIFY(Payment_Done);
    QCOMPARE(others, QStringList());
}

void TestCheckoutWindow::anotherWindowsConsigneeNeverReachesTheReceipt()
{
    Sql_Exec(db(), "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_MO_BAN=?",
             {QStringLiteral("单号:[单号]\r\n收货人:[收货人]")});
    Tform_sales* s = openSales();
    QVERIFY(s);
    scan("6901");
    // A reprint of a past receipt left its consignee in the shared file.
    Shipping_Details other;
    other.name = QStringLiteral("过去的顾客");
    Write_Shipping_File(other);
    QVERIFY(checkout([&](Tform_payment* d) {
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "10");
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    const QByteArray printed = m_printer->read(200);
    QVERIFY(printed.contains(To_Ansi(QStringLiteral("单号:"))));
    QVERIFY(!printed.contains(To_Ansi(QStringLiteral("过去的顾客"))));
    QCOMPARE(Int_Value(db(), "select count(*) from SONG_HUO_BIAO"), 0);
}


// A total typed into 合计 that the sale cannot come to is refused: the lines
// stay as they were (member prices included), the message says why, and
// what is settled is the sale as it stood.
void TestCheckoutWindow::refusedTypedTotalChargesNoMore_data()
{
    QTest::addColumn<QStringList>("items");   // barcode:list:member:cost:discountable
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("prices");  // the member prices, as settled
    // 80.00 + 200.00; 100 is below the 200.00 no discount can touch: the
    // member's item would be more than its whole price off.
    QTest::newRow("below what the fixed lines come to")
        << QStringList{"UP1:100:80:0:1", "ND1:200:0:1:0"} << "100" << QStringLiteral("打折比率不能超过100。")
        << "280.00" << QStringList{"80", "200"};
    // 370.35 + 160.22 + 80.05: 512.92 leaves 432.87 for the first two
    // (530.57), which puts UPA at 302.15, below its cost of 330.
    QTest::newRow("below a line's cost")
        << QStringList{"UPA:400:370.35:330:1", "UPB:170:160.22:150:1", "ND2:80.05:0:1:0"} << "512.92"
        << QStringLiteral("UPA商品售价低于进价，不能销售!") << "610.62" << QStringList{"370.35", "160.22", "80.05"};
}

void TestCheckoutWindow::refusedTypedTotalChargesNoMore()
{
    QFETCH(QStringList, items);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, total);
    QFETCH(QStringList, prices);
    // Member prices for a member on the sale, after the cashier's yes.
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set HUI_YUAN_JIA_GE_LEI_XING=1, DI_YU_JIN_JIA=0");
    Load_Global_Settings();
    Add_Member(db(), "VIP9", "钱七", "0");
    for (const QString& item : items) {
        const QStringList v = item.split(':');
        const int id = Add_Item(db(), v[0], v[0], "50", v[1], v[3]);
        Sql_Exec(db(), "update SHANG_PIN_BIAO set HUI_YUAN_JIA=?, CAN_YU_DA_ZHE=? where ID=?", {v[2], v[4].toInt(), id});
    }
    Tform_sales* s = openSales();
    QVERIFY(s);
    for (const QString& item : items) scan(item.section(':', 0, 0));
    m_dialogs->answer(DialogAnswer::Ok);
    s->Edit_Card_Id->setText("VIP9");
    Window_Mouse_Click(s->BitBtn_Find_Member, Qt::LeftButton);
    QCOMPARE(m_dialogs->questions(), QStringList{QStringLiteral("应用会员价 ？")});
    QCOMPARE(s->Edit_Total->text(), total);
    m_dialogs->clear();

    Window_Mouse_Click(s->Edit_Total, Qt::LeftButton);
    s->Edit_Total->selectAll();
    Window_Type_Into(s->Edit_Total, typed);
    QCoreApplication::processEvents();   // a person's pause before Enter
    Window_Key_Into(s->Edit_Total, Qt::Key_Return);
    QCOMPARE(m_dialogs->messages(), QStringList{message});
    QCOMPARE(s->Edit_Total->text(), total);
    QCOMPARE(s->Edit_Discount_Rate->text(), QString("0.00"));

    QVERIFY(checkout([&](Tform_payment* d) {
        QCOMPARE(d->Edit_YING_SHOU_JIN_E->text(), total);
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    QCOMPARE(Money_Value(db(), "select YING_SHOU_JIN_E from ZHI_FU_BIAO"), Currency::fromString(total));
    QSqlQuery l = Sql_Exec(db(), "select TIAO_MA, SHOU_JIA, SHI_SHOU_JIN_E from XIAO_SHOU_BIAO order by ID");
    for (int i = 0; i < items.size(); ++i) {
        QVERIFY(l.next());
        QCOMPARE(l.value(0).toString(), items[i].section(':', 0, 0));
        QCOMPARE(Currency::fromVariant(l.value(1)), Currency::fromString(prices[i]));
        QCOMPARE(Currency::fromVariant(l.value(2)), Currency::fromString(prices[i]));
    }
    QVERIFY(!l.next());
}

// The till box takes a till number as the first start asks for one (one to
// four letters or digits): a barcode typed into it by hand is refused when
// the cashier leaves the box, the box shows the till again, the till number
// file keeps it, and the next sale, its payment and the hand-over are the
// till's as before. A number it takes is this till's from then on.
void TestCheckoutWindow::tillNumberIsATillNumber()
{
    Tform_sales* s = openSales();
    QVERIFY(s);
    QCOMPARE(s->Edit_Cashier_ID->text(), QString("01"));
    const QByteArray file = fileBytes("Privates/cashier_id.ini");
    s->Edit_Cashier_ID->setFocus();
    s->Edit_Cashier_ID->selectAll();
    Stamped_Typing(QStringLiteral("6901234567892"), false);   // a person's keys
    QCOMPARE(fileBytes("Privates/cashier_id.ini"), file);
    Send_Stamped_Key(Qt::Key_Return, QStringLiteral("\r"), Next_Key_Stamp());   // leaving the box
    QCOMPARE(m_dialogs->messages(),
             QStringList{QStringLiteral("收银台编号只能是1到4位数字或字母(如01，02等,不收银的电脑请输入00)，请重新输入。")});
    QCOMPARE(s->Edit_Cashier_ID->text(), QString("01"));
    QCOMPARE(fileBytes("Privates/cashier_id.ini"), file);
    QCOMPARE(TIniFile(Program_Path("Privates\\cashier_id.ini")).ReadString("Cashier", "ID"), QString("01"));
    QCOMPARE(Settings().Till_Id, QString("01"));
    m_dialogs->clear();

    s->Edit_Barcode->setFocus();
    scan("6901");
    QVERIFY(checkout([&](Tform_payment* d) {
        QVERIFY(d->windowTitle().contains(QStringLiteral("01")));
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "20");
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(Sql_Value(db(), "select list(SHOU_YIN_TAI) from ZHI_FU_BIAO").toString(), QString("01"));
    QCOMPARE(Sql_Value(db(), "select list(SHOU_YIN_TAI) from XIAO_SHOU_BIAO").toString(), QString("01"));
    // The hand-over counts the sale's cash at this till.
    {
        Tform_hand_over handOver;
        QCOMPARE(handOver.ComboBox_Cashier_Id->currentText(), QString("01"));
        handOver.Edit_Start_Time->setText(QStringLiteral("00:00:00"));
        handOver.Edit_End_Time->setText(QStringLiteral("23:59:59"));
        handOver.Recalc_Expected_Cash();
        QCOMPARE(handOver.Edit_YING_JIAO_JIN_E->text(), QString("3.50"));
    }
    // A till number the box takes is this till's once the box is left.
    QApplication::setActiveWindow(s->window());
    QVERIFY(QTest::qWaitForWindowActive(s->window()));
    s->Edit_Cashier_ID->setFocus();
    s->Edit_Cashier_ID->selectAll();
    Stamped_Typing(QStringLiteral("A2"));
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(TIniFile(Program_Path("Privates\\cashier_id.ini")).ReadString("Cashier", "ID"), QString("A2"));
    QCOMPARE(s->Till_Text(), QString("A2"));
}

// The settings window's shop name is a shop name as the first start asks
// for one: thirteen digits typed by hand are refused on OK ("系统设置保存成功"
// is not said) and on closing, the stored name stays, and the next sale's
// payment is booked under the shop it was before.
void TestCheckoutWindow::shopNameIsAShopName()
{
    m_main->main->Open_Setups_Form(0);
    Wait_For_Openings();
    QPointer<Tform_setups> setups = form_setups;
    QVERIFY(setups);
    QCOMPARE(setups->Edit_Company_Name->text(), QString("测试小店"));
    setups->Edit_Company_Name->setFocus();
    setups->Edit_Company_Name->selectAll();
    Stamped_Typing(QStringLiteral("6901234567892"), false);
    QCOMPARE(setups->Edit_Company_Name->text(), QString("6901234567892"));
    Window_Click(setups->BitBtn_OK);
    const QString refusal = QStringLiteral("店铺名称不能是条码，请输入您的店铺名称。");
    QCOMPARE(m_dialogs->messages(), QStringList{refusal});
    QCOMPARE(QApplication::focusWidget(), setups->Edit_Company_Name);
    QCOMPARE(Sql_Value(db(), "select list(MING_CHENG) from GONG_SI_XIN_XI_BIAO").toString(), QString("测试小店"));
    QCOMPARE(Settings().Shop_Name, QString("测试小店"));
    m_dialogs->clear();
    setups->Close_Form();
    Flush_Deleted_Windows();
    QCOMPARE(m_dialogs->messages(), QStringList{refusal});
    QCOMPARE(Sql_Value(db(), "select list(MING_CHENG) from GONG_SI_XIN_XI_BIAO").toString(), QString("测试小店"));
    m_dialogs->clear();

    Tform_sales* s = openSales();
    QVERIFY(s);
    s->Edit_Barcode->setFocus();
    scan("6901");
    QVERIFY(checkout([&](Tform_payment* d) {
        Type_Into(d->Edit_XIAN_JIN_JIN_E, "20");
        Press(Qt::Key_Return);
    }));
    QVERIFY(Payment_Done);
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(Sql_Value(db(), "select list(GONG_SI_MING_CHENG) from ZHI_FU_BIAO").toString(), QString("测试小店"));
    QCOMPARE(Sql_Value(db(), "select list(distinct GONG_SI_MING_CHENG) from XIAO_SHOU_BIAO").toString(), QString("测试小店"));
}

QTEST_MAIN(TestCheckoutWindow)
#include "test_checkout_window.moc"
