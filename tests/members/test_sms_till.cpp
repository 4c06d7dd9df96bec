// The SMS messages at the till, on the real main, sales and payment
// windows: a sale with a member card sends the member's message without
// waiting for the gateway (one that never answers included), and the menus
// of the main and sales windows send the day's sales message.
#include "checkout/checkout_fixture.h"
#include "checkout/payment_fixture.h"

#include "checkout/unit_payment.h"
#include "core/gbk.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "members/sms_gateway.h"
#include "members/unit_sms.h"
#include "platform/http_post.h"
#include "sales/unit_sales.h"
#include "shell/main_window_fixture.h"
#include "support/http_stub.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Drives the real windows against a stub gateway on the loopback address and checks what reaches
// the stub and what the operator is shown. Each case starts from the shop, settings and pinned
// clock built in init(), then writes its own gateway entries to the SMS ini file before it opens
// the window that uses them. Scripted dialogs collect the messages, so a case can compare them or
// require that there were none. The clock, the timeout and Payment_Done live outside the object,
// which is why init() and cleanup() set them around each case.
class TestSmsTill : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void memberSaleDoesNotWaitForTheGateway();
    void menusSendTheDailyMessage();
    void mainMenuOpensTheSmsWindow();

private:
    Connection& db() { return Shared_Connection(); }
    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestSmsTill::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    // These rows and the cashier ini entry are in place before Load_Global_Settings() runs below.
    // Keep that order when adding a setting.
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0, "
                   "MO_LING_LEI_XING=0, XIAN_JIN_DENG_YING_FU=1");
    Sql_Exec(db(), "update QIAN_XIANG_SHE_ZHI_BIAO set QI_YONG=0");
    Sql_Exec(db(), "update XIAN_SHI_PING_SHE_ZHI_BIAO set QI_YONG=0");
    Sql_Exec(db(), "update DA_YIN_JI_SHE_ZHI_BIAO set QI_YONG=0");
    Sql_Exec(db(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG='测试小店'");
    TIniFile(Program_Path("Privates\\cashier_id.ini")).WriteString("Cashier", "ID", "01");
    Add_Item(db(), "6901", "可乐", "50", "3.50", "2");
    Load_Global_Settings();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    Payment_Done = false;
    // The time of day is fixed but the date stays today's, so the clock agrees with the sale the
    // menu case inserts under the current date.
    Set_Sms_Clock([] { return QDateTime(QDate::currentDate(), QTime(10, 0)); });
}

void TestSmsTill::cleanup()
{
    // The clock and the timeout are set through free functions and would otherwise carry over into
    // the next case.
    Set_Sms_Clock({});
    Set_Sms_Timeout_Ms(15000);
    m_dialogs.reset();
    m_main.reset();
}

void TestSmsTill::memberSaleDoesNotWaitForTheGateway()
{
    Http_Stub gateway;
    QVERIFY(gateway.ok());
    gateway.stayMute();
    // A dead gateway that would hold a waiting till for a minute.
    Set_Sms_Timeout_Ms(60000);
    TIniFile sms(Sms_Ini_Path());
    // The entries must be written before the sales window opens, because it reads the gateway when
    // it is made.
    sms.WriteString("set", "ghostname", "127.0.0.1");
    sms.WriteInteger("set", "gport", gateway.port());
    for (const auto& [key, value] : QList<std::pair<QString, QString>>{
             {"ck1", "1"}, {"name", "A"}, {"pass", "P"}, {"sign", "G"}, {"txt2", "hi [姓名] [本次积分]"}})
        sms.WriteString("set1", key, value);
    Add_Member(db(), "VIP001", "赵六", "10");
    Sql_Exec(db(), "update HUI_YUAN_BIAO set DIAN_HUA='13800000000' where KA_HAO='VIP001'");

    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    Tform_sales* s = form_sales;
    QVERIFY(s);
    s->Edit_Card_Id->setText("VIP001");
    // Loads the member row straight into the window's query instead of going through the card
    // entry. The parameter is set after SetSQL, as it belongs to the new statement.
    s->ZQuery_HUI_YUAN_BIAO->Close();
    s->ZQuery_HUI_YUAN_BIAO->SetSQL("select * from HUI_YUAN_BIAO where KA_HAO=:KA_HAO");
    s->ZQuery_HUI_YUAN_BIAO->ParamByName("KA_HAO")->SetAsString("VIP001");
    s->ZQuery_HUI_YUAN_BIAO->Open();
    s->Edit_Barcode->setText("6901");
    Window_Key_Into(s->Edit_Barcode, Qt::Key_Return);
    QVERIFY2(s->MemDataset_Sales->RecordCount() == 1, qPrintable(m_dialogs->texts().join('|')));

    bool ran = false;
    // Must be registered before the Return that opens the payment window. A failed QVERIFY inside
    // the callback leaves only the callback, so ran and Payment_Done are checked again afterwards.
    When_Payment_Shows([](Tform_payment*) {
        QWidget* f = QApplication::focusWidget();
        QVERIFY(f);
        Window_Key_Into(f, Qt::Key_Return);
    }, &ran);
    // Return on an empty barcode box goes to payment, while Return on a filled one adds a line.
    s->Edit_Barcode->clear();
    Window_Key_Into(s->Edit_Barcode, Qt::Key_Return);
    QVERIFY(ran);
    QVERIFY(Payment_Done);
    // The settle has returned while the message is still on its way.
    QCOMPARE(Http_Posts_Pending(), 1);
    QCOMPARE(Sql_Value(db(), "select count(*) from XIAO_SHOU_BIAO where HUI_YUAN_KA_HAO='VIP001'").toInt(), 1);
    // The window is ready for the next sale at once.
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 0);
    s->Edit_Barcode->setText("6901");
    Window_Key_Into(s->Edit_Barcode, Qt::Key_Return);
    QCOMPARE(s->MemDataset_Sales->RecordCount(), 1);
    // The gateway got the message, and nobody was told anything.
    QTRY_COMPARE(gateway.count(), 1);
    QVERIFY(gateway.last().body.startsWith("accountname=A&accountpwd=P&mobilecodes=13800000000&msgcontent="));
    QVERIFY(m_dialogs->messages().isEmpty());
    // The post is still open because the stub never answers and the 60000 ms timeout is far off.
    QCOMPARE(Http_Posts_Pending(), 1);
}

void TestSmsTill::menusSendTheDailyMessage()
{
    Http_Stub gateway;
    gateway.answer("0");
    TIniFile sms(Sms_Ini_Path());
    sms.WriteString("set", "ghostname", "127.0.0.1");
    sms.WriteInteger("set", "gport", gateway.port());
    sms.WriteString("set1", "sign", "G");
    // Switched off: the sender's own refusal, from either menu.
    m_main->main->MenuItem_Send_Sms1Click();
    QCOMPARE(m_dialogs->messages(), QStringList{"短信发送失败：老板短信发送功能未开启。"});
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    QVERIFY(form_sales);
    // Drops the first refusal, so the comparison below sees only the one from the sales window.
    m_dialogs->clear();
    form_sales->MenuItem_Send_Sms->trigger();
    Wait_For_Openings();
    QCOMPARE(m_dialogs->messages(), QStringList{"短信发送失败：老板短信发送功能未开启。"});
    // Switched on with today's sale of this cashier: sent from the main menu.
    for (const auto& [key, value] : QList<std::pair<QString, QString>>{
             {"ck3", "1"}, {"edit1", "13800000000"}, {"name", "A"}, {"pass", "P"}, {"txt3", "[金额]"}})
        sms.WriteString("set1", key, value);
    // The row matches the till '01' from the cashier ini file, the logged-in user 'admin' and
    // today's date. Its amount of 12 replaces [金额], which gives msgcontent=12 followed by the sign
    // G in its brackets.
    Sql_Exec(db(), "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, SHU_LIANG, SHI_SHOU_JIN_E, SHOU_YIN_TAI, SHOU_YIN_YUAN, "
                   "RI_QI, SHI_JIAN) VALUES (1, 1, 1, 12, '01', 'admin', ?, CURRENT_TIMESTAMP)",
             {QDate::currentDate()});
    m_dialogs->clear();
    m_main->main->MenuItem_Send_Sms1Click();
    QCOMPARE(m_dialogs->messages(), QStringList{"发送成功!"});
    QCOMPARE(gateway.last().body, QByteArray("accountname=A&accountpwd=P&mobilecodes=13800000000&msgcontent=12")
                                      + To_Ansi("【G】"));
    // And from the sales window's menu, to the gateway it read when it was made.
    m_dialogs->clear();
    form_sales->MenuItem_Send_Sms->trigger();
    Wait_For_Openings();
    QCOMPARE(m_dialogs->messages(), QStringList{"发送成功!"});
    // One post for each successful send; the two refusals earlier never reached the gateway.
    QCOMPARE(gateway.count(), 2);
    QCOMPARE(gateway.last().path, QByteArray("/submitsms.aspx"));
}

void TestSmsTill::mainMenuOpensTheSmsWindow()
{
    bool seen = false;
    QString numbers, text;
    // Queued before the call because Open_Sms_Form() returns only once the window is closed. The
    // click on BitBtn10 ends it, and the captured locals are still alive then. If no window exists
    // the lambda returns early and seen stays false.
    QTimer::singleShot(0, [&] {
        Tform_sms* w = form_sms;
        if (!w) return;
        seen = w->isVisible();
        numbers = w->Recipients();
        text = w->Memo_Text->toPlainText();
        Window_Click(w->BitBtn10);
    });
    m_main->main->Open_Sms_Form("13800000000", "你好");
    QVERIFY(seen);
    QCOMPARE(numbers, QString("13800000000"));
    QCOMPARE(text, QString("你好"));
    QVERIFY(!form_sms);
}

QTEST_MAIN(TestSmsTill)
#include "test_sms_till.moc"
