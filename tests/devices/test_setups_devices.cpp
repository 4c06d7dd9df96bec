// The device tests of the settings window: the bytes reach a pseudo-terminal
// standing in for the port, or a private print server's raw queue, through
// the same platform layer as the till.
#include "devices/device_sinks.h"
#include "devices/receipt_printing.h"
#include "devices/setups_fixture.h"
#include "platform/pole_display_lib.h"
#include "support/window_input.h"

#include <QtTest>
#include <cups/cups.h>

namespace {
// One byte for each of the five command fields of the window, in their order. Leaving a field out
// takes just its byte away.
const QByteArray Kick = QByteArray::fromHex("1B70003CFF");
// Shown after a test print when the box for printing at checkout is not ticked. printerByPort
// leaves it alone and gets the hint, while printerRawByDriver ticks it and gets none.
const QString Print_Hint = "测试打印成功后，请选中 结账时打印小票和销售单 复选框即可在结账时自动打印小票。";
}

// The tests share a pattern: open the window, fill in its controls, click the test button, then
// compare the bytes that arrived and the messages shown. Server, queue and listener last for the
// whole class, while window fixture and terminal are made anew for each test.
class TestSetupsDevices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void drawerByPort();
    void drawerByPortSendsOnlyFilledCommands();
    void drawerRefusals_data();
    void drawerRefusals();
    void drawerByDriverSendsOneRawJob();
    void printerByPort();
    void printerRawByDriver();
    void printerRefusals_data();
    void printerRefusals();
    void poleDisplayShowsTheTestText();
    void poleDisplayRefusals_data();
    void poleDisplayRefusals();
    void previewPrintToPort();

private:
    // The window on a page (1: the hardware page), as its menu entry opens it.
    Tform_setups* window(int page = 1);
    PrivateCups m_cups;
    PrinterListener m_printer;
    std::unique_ptr<SetupsFixture> m_fx;
    std::unique_ptr<PtyPair> m_pty;
};

void TestSetupsDevices::initTestCase()
{
    QString error;
    QVERIFY2(m_cups.start(&error), qPrintable(error));
    QVERIFY2(m_cups.addRawQueue("Receipt", m_printer.port(), &error), qPrintable(error));
    // The window lists printers and prints through CUPS, so the private server must be set before
    // the first window opens.
    cupsSetServer(QFile::encodeName(m_cups.server()).constData());
}

void TestSetupsDevices::init()
{
    m_fx = std::make_unique<SetupsFixture>();
    QVERIFY(m_fx->ok());
    // The print server's own list of printers.
    Set_Setups_Printer_Query({});
    Set_Printer_Query({}, {});
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->ok());
    // LPT1 and COM1 lead to the same terminal, so one reader serves printer, drawer and pole
    // display. A test should send to just one of them, or the bytes would mix.
    Route_Port("LPT1", m_pty->slavePath());
    Route_Port("COM1", m_pty->slavePath());
    // Ports whose device does not exist.
    for (const char* absent : {"LPT6", "LPT7", "COM9"}) Route_Port(absent, m_fx->path() + "/absent/device");
}

// com_rest runs first, while the terminal behind COM1 still exists. The check for jobs left over
// comes last, because a failure returns at once and would skip the resets.
void TestSetupsDevices::cleanup()
{
    com_rest();
    m_fx.reset();
    m_pty.reset();
    QCOMPARE(m_printer.pendingJobs(), 0);
}

// What is sent while the window opens is read and thrown away, so that later comparisons see only
// the bytes caused by the click.
Tform_setups* TestSetupsDevices::window(int page)
{
    Tform_setups* w = m_fx->window();
    w->Show_Setups_Page(page);
    m_pty->readNow();   // whatever the window sent while opening
    return w;
}

void TestSetupsDevices::drawerByPort()
{
    Tform_setups* w = window();
    w->CheckBox_Enable_Cash_Drawer->setChecked(true);
    w->RadioButton_Open_Cash_Drawer_By_Port->setChecked(true);
    w->ComboBox_Cash_Drawer_Port->setEditText("LPT1");
    Window_Click(w->BitBtn_Test_Cash_Drawer);
    QCOMPARE(m_pty->read(Kick.size()), Kick);
    QCOMPARE(m_fx->dialogs().messages(), QStringList{});
}

void TestSetupsDevices::drawerByPortSendsOnlyFilledCommands()
{
    Tform_setups* w = window();
    w->CheckBox_Enable_Cash_Drawer->setChecked(true);
    w->RadioButton_Open_Cash_Drawer_By_Port->setChecked(true);
    w->GroupBox_Cash_Drawer_SetupDblClick();
    // Fields 1 and 3 hold 70 and 3C. An empty field and one with just a blank are both left out,
    // so 1B, 00 and FF remain, without a gap or a zero in place of the others.
    w->Edit_Cash_Drawer_Port_Command[1]->clear();
    w->Edit_Cash_Drawer_Port_Command[3]->setText(" ");
    Window_Click(w->BitBtn_Test_Cash_Drawer);
    QCOMPARE(m_pty->read(3), QByteArray::fromHex("1B00FF"));
}

// A blank port counts as none chosen. LPT7 is routed to a path that does not exist, so its row
// gets past the choice and fails on opening.
void TestSetupsDevices::drawerRefusals_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("clearCommands");
    QTest::addColumn<QString>("message");
    QTest::newRow("no port") << "port" << " " << false << "请选择端口。";
    QTest::newRow("port that cannot be opened") << "port" << "LPT7" << false << "当前选择的端口不存在。";
    QTest::newRow("no port command") << "port" << "LPT1" << true << "请输入开钱箱命令。";
    QTest::newRow("no driver command") << "driver" << "" << true << "请输入开钱箱命令。";
    QTest::newRow("no drawer program") << "card" << "" << false << "钱箱驱动文件不存在，请选择驱动文件。";
}

void TestSetupsDevices::drawerRefusals()
{
    QFETCH(QString, way);
    QFETCH(QString, port);
    QFETCH(bool, clearCommands);
    QFETCH(QString, message);
    Tform_setups* w = window();
    w->CheckBox_Enable_Cash_Drawer->setChecked(true);
    if (way == "port") w->RadioButton_Open_Cash_Drawer_By_Port->setChecked(true);
    if (way == "card") w->RadioButton_Open_Cash_Drawer_By_Card->setChecked(true);
    // No radio button is ticked for the driver rows. They rely on the driver way being selected
    // when the window opens.
    if (way == "driver") w->ComboBox_Cash_Drawer_Printer_Name->setEditText("Receipt");
    w->ComboBox_Cash_Drawer_Port->setEditText(port);
    // Filled in for each row, but it matters only for the card way, which must find the file
    // missing.
    w->Edit_Card_File->setText(m_fx->path() + "/no-such-program");
    if (clearCommands)
        for (int i = 0; i < 5; ++i) {
            // Driver way and port way have their own sets of command fields, so both are emptied
            // and one flag serves either way.
            w->Edit_Cash_Drawer_Command[i]->clear();
            w->Edit_Cash_Drawer_Port_Command[i]->clear();
        }
    Window_Click(w->BitBtn_Test_Cash_Drawer);
    // Closes the port list in case it is open, so that it does not stay over the window.
    w->ComboBox_Cash_Drawer_Port->hidePopup();
    QCOMPARE(m_fx->dialogs().messages(), QStringList{message});
    // A refusal must come before anything is sent. This counts most for the row on LPT1, whose
    // port does work.
    QCOMPARE(m_pty->readNow(), QByteArray());
}

void TestSetupsDevices::drawerByDriverSendsOneRawJob()
{
    Tform_setups* w = window();
    // The name has to be in the list already, which shows that the window asked the private print
    // server for its printers.
    QVERIFY(w->ComboBox_Cash_Drawer_Printer_Name->findText("Receipt") >= 0);
    w->CheckBox_Enable_Cash_Drawer->setChecked(true);
    w->RadioButton_Open_Cash_Drawer_By_Driver->setChecked(true);
    w->ComboBox_Cash_Drawer_Printer_Name->setEditText("Receipt");
    Window_Click(w->BitBtn_Test_Cash_Drawer);
    // One job holds all five bytes. If the window sent a job for each command, the first would be
    // too short, and cleanup would find the rest.
    QCOMPARE(m_printer.nextJob(), Kick);
    QCOMPARE(m_fx->dialogs().messages(), QStringList{});
}

void TestSetupsDevices::printerByPort()
{
    Tform_setups* w = window();
    w->CheckBox_Enable_Printer->setChecked(true);
    w->RadioButton_Print_By_Port->setChecked(true);
    w->ComboBox_Printer_Port->setEditText("LPT1");
    w->Edit_Print_Test_Text->setText("打印测试");
    Window_Click(w->BitBtn_Test_Printer);
    // The port way keeps full-width punctuation and the raw driver way does not. This text has
    // none, so the raw bytes are right for both.
    const QByteArray expected = Raw_Receipt_Bytes("打印测试");
    QCOMPARE(m_pty->read(expected.size()), expected);
    QCOMPARE(m_fx->dialogs().messages(), QStringList{Print_Hint});
}

void TestSetupsDevices::printerRawByDriver()
{
    Tform_setups* w = window();
    w->CheckBox_Enable_Printer->setChecked(true);
    w->CheckBox_Print_Receipt->setChecked(true);
    w->RadioButton_Print_By_Driver->setChecked(true);
    w->CheckBox_Raw_Mode->setChecked(true);
    w->ComboBox_Printer_Name->setEditText("Receipt");
    w->Edit_Print_Test_Text->setText("小票测试");
    Window_Click(w->BitBtn_Test_Printer);
    QCOMPARE(m_printer.nextJob(), Raw_Receipt_Bytes("小票测试"));
    QCOMPARE(m_fx->dialogs().messages(), QStringList{});
}

// Text, printer and port of blanks alone or empty count as missing, and each has its own message.
// Where one thing is missing, the others needed for that way are filled in, so just one check can
// fail.
void TestSetupsDevices::printerRefusals_data()
{
    QTest::addColumn<bool>("byPort");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no text") << false << "Receipt" << "" << "  " << "请输入打印测试文本";
    QTest::newRow("no printer chosen") << false << " " << "" << "测试" << "请选择打印机。";
    QTest::newRow("no port chosen") << true << "" << "" << "测试" << "请选择要打印的端口。";
    QTest::newRow("port that cannot be opened") << true << "" << "LPT6" << "测试" << "当前选择的端口不存在。";
}

void TestSetupsDevices::printerRefusals()
{
    QFETCH(bool, byPort);
    QFETCH(QString, printer);
    QFETCH(QString, port);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Tform_setups* w = window();
    w->CheckBox_Enable_Printer->setChecked(true);
    // With byPort false no button is ticked, and the row uses the way that is selected when the
    // window opens.
    if (byPort) w->RadioButton_Print_By_Port->setChecked(true);
    w->ComboBox_Printer_Name->setEditText(printer);
    w->ComboBox_Printer_Port->setEditText(port);
    w->Edit_Print_Test_Text->setText(text);
    Window_Click(w->BitBtn_Test_Printer);
    w->ComboBox_Printer_Name->hidePopup();
    w->ComboBox_Printer_Port->hidePopup();
    QCOMPARE(m_fx->dialogs().messages(), QStringList{message});
    QCOMPARE(m_pty->readNow(), QByteArray());
}

// Saved settings and window agree on the port but not on the speed: 2400 is saved and 9600 is
// entered. The bytes must arrive all the same, as a pseudo-terminal passes them on at any speed.
void TestSetupsDevices::poleDisplayShowsTheTestText()
{
    // The display sends through the saved settings (the cache).
    Change_Settings().Display_Enabled = true;
    Change_Settings().Display_Port = "COM1";
    Change_Settings().Display_Baud = "2400";
    Tform_setups* w = window();
    w->CheckBox_Enable_Customer_Display->setChecked(true);
    w->ComboBox_Customer_Display_Port->setEditText("COM1");
    w->ComboBox_Customer_Display_Bit_Rate->setEditText("9600");
    w->Edit_Customer_Display_Test_Text->setText("88.80");
    Window_Click(w->BitBtn_Test_Customer_Display);
    // Two writes arrive as one stream: first the command with no text, then the one with 88.80. In
    // the literals "Q" and "s" end the hex escape, as neither is a hex digit.
    const QByteArray expected = QByteArray("\x1bQA\r") + QByteArray("\x1bs2\x1bQA88.80\r");
    QCOMPARE(m_fx->dialogs().messages(), QStringList{});
    QCOMPARE(m_pty->read(expected.size()), expected);
}

void TestSetupsDevices::poleDisplayRefusals_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no port") << true << "" << "2400" << "1" << "请选择端口。";
    QTest::newRow("port that cannot be opened") << true << "COM9" << "2400" << "1" << "当前选择的端口不存在。";
    QTest::newRow("no speed") << true << "COM1" << "" << "1" << "请选择比特率。";
    QTest::newRow("no text") << true << "COM1" << "2400" << " " << "请输入测试文本。";
    // All the controls are filled in properly here, so it is the saved switch alone that causes
    // the refusal.
    QTest::newRow("display off in the saved settings") << false << "COM1" << "2400" << "1"
                                                       << "端口设置错误或波特率设置错误，请重设,保存后重启软件生效。";
}

void TestSetupsDevices::poleDisplayRefusals()
{
    QFETCH(bool, enabled);
    QFETCH(QString, port);
    QFETCH(QString, speed);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Tform_setups* w = window();
    // The settings change after the window is open, so the click has to look at their present
    // state and not at a copy from opening. Port and speed in the cache stay valid in each row,
    // which leaves the controls or the switch as the cause.
    Change_Settings().Display_Enabled = enabled;
    Change_Settings().Display_Port = "COM1";
    Change_Settings().Display_Baud = "2400";
    w->CheckBox_Enable_Customer_Display->setChecked(true);
    w->ComboBox_Customer_Display_Port->setEditText(port);
    w->ComboBox_Customer_Display_Bit_Rate->setEditText(speed);
    w->Edit_Customer_Display_Test_Text->setText(text);
    Window_Click(w->BitBtn_Test_Customer_Display);
    w->ComboBox_Customer_Display_Port->hidePopup();
    w->ComboBox_Customer_Display_Bit_Rate->hidePopup();
    QCOMPARE(m_fx->dialogs().messages(), QStringList{message});
    QCOMPARE(m_pty->readNow(), QByteArray());
}

void TestSetupsDevices::previewPrintToPort()
{
    // The preview is on page 2, but the printer controls belong to the same window and can be set
    // without changing the page.
    Tform_setups* w = window(2);
    w->CheckBox_Enable_Printer->setChecked(true);
    w->RadioButton_Print_By_Port->setChecked(true);
    w->ComboBox_Printer_Port->setEditText("LPT1");
    w->Memo_Receipt_Title->setPlainText("预览");
    w->Memo_Receipt_template->setPlainText("[品名]");
    Window_Click(w->BitBtn_Receipt_Preview);
    // The text is taken before printing, so the bytes are compared with what the user saw. It has
    // LF line ends, which Raw_Receipt_Bytes turns into CR LF.
    const QString preview = w->Memo_Print_Preview->toPlainText();
    // The template is a single item line, so finding the third sample product shows that the line
    // was repeated for the samples. It also rules out an empty preview, which would make the
    // comparison below mean little.
    QVERIFY(preview.contains("商品示例三"));
    Window_Click(w->BitBtn_Receipt_Print_Test);
    const QByteArray expected = Raw_Receipt_Bytes(preview);
    QCOMPARE(m_pty->read(expected.size()), expected);
}

QTEST_MAIN(TestSetupsDevices)
#include "test_setups_devices.moc"
