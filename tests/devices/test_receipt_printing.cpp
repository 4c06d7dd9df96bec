/*
 * Sends receipts down each printing way and checks what comes out: raw jobs at a listener behind a
 * private print server, port output at a pseudo-terminal, and drawn pages in a PDF file. Server
 * and queue are started once and shared, while folder, terminal, dialogs and settings are new for
 * each test. init selects the raw driver way, and a test changes just the settings it is about.
 * cleanup requires that no job is left, so a test has to fetch the jobs it causes.
 */
#include "devices/device_sinks.h"
#include "devices/receipt_printing.h"
#include "widgets/settings_cache.h"
#include "platform/canvas_print.h"
#include "support/scripted_dialogs.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>
#include <cups/cups.h>

namespace {
// "合计，12.50" and "谢谢！" with ASCII punctuation, in GBK, CR LF line ends,
// three empty lines at the end.
const QByteArray Raw_Receipt = QByteArray::fromHex("bacfbcc62c31322e35300d0ad0bbd0bb210d0a0d0a0d0a0d0a");
// The full-width comma and exclamation mark and the lone LF at the end are there to be converted:
// the raw bytes hold 2c, 21 and 0d0a for them, followed by three more line ends.
const QString Receipt_Text = "合计，12.50\r\n谢谢！\n";

// Counts the page objects in the file. The lookahead leaves out "/Pages", the parent node, which
// would add one to the count. A file that cannot be opened gives -1, so it differs from a document
// with no pages.
int pdf_pages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // Latin-1 maps each byte to one character, so binary parts of the file cannot upset the
    // search.
    const QString pdf = QString::fromLatin1(f.readAll());
    return int(pdf.count(QRegularExpression("/Type\\s*/Page(?!s)")));
}
}

class TestReceiptPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pageLayout_data();
    void pageLayout();
    void logoFile_data();
    void logoFile();
    void rawBytes();
    void rawJobThroughThePrintServer();
    void noCopiesPrintsNothing();
    void configuredPrinterMustBeInstalled_data();
    void configuredPrinterMustBeInstalled();
    void noPrinterInstalled();
    void driverWayBeforePortWay();
    void portWay();
    void portWayFailures();
    void reprintLastReceipt();
    void canvasPrinting();

private:
    void useServer(bool running);
    PrivateCups m_cups;
    // The listener exists as soon as the test object does, so its port is known when initTestCase
    // adds the queue that sends to it.
    PrinterListener m_printer;
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestReceiptPrinting::initTestCase()
{
    QString error;
    QVERIFY2(m_cups.start(&error), qPrintable(error));
    QVERIFY2(m_cups.addRawQueue("Receipt", m_printer.port(), &error), qPrintable(error));
}

// The false case names a socket in the temporary folder that nothing listens on, which makes CUPS
// unreachable. The choice outlives the test, so cleanup switches back to the running server.
void TestReceiptPrinting::useServer(bool running)
{
    const QString server = running ? m_cups.server() : m_folder->path() + "/no-server.sock";
    cupsSetServer(QFile::encodeName(server).constData());
}

void TestReceiptPrinting::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_pty = std::make_unique<PtyPair>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    QVERIFY(m_folder->ok());
    QVERIFY(m_pty->ok());
    // Whatever is written to LPT1 ends up at the terminal, where the tests read it back.
    Route_Port("LPT1", m_pty->slavePath());
    Reset_Global_Settings();
    Change_Settings().Print_By_Driver = true;
    Change_Settings().Print_Raw_Mode = true;
    Change_Settings().Print_By_Port = false;
    Change_Settings().Printer_Name = "Receipt";
    Change_Settings().Printer_Port = "LPT1";
}

void TestReceiptPrinting::cleanup()
{
    useServer(true);
    Set_Canvas_Print_File(QString());
    m_dialogs.reset();
    m_pty.reset();
    m_folder.reset();
    Reset_Global_Settings();
    // This check comes last because a failed QCOMPARE returns at once, and the resets above must
    // run in any case.
    QCOMPARE(m_printer.pendingJobs(), 0);
}

void TestReceiptPrinting::pageLayout_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QSize>("logo");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QRect>("logoRect");
    QTest::addColumn<int>("firstY");
    QTest::addColumn<int>("lastPage");
    QTest::addColumn<int>("lastY");
    QTest::addColumn<int>("pages");
    // Text starts at y 20 and a line takes 24, so the third line is at 20 + 2 * 24 = 68.
    QTest::newRow("no logo") << 3 << QSize() << 200 << QRect() << 20 << 0 << 68 << 1;
    // With a logo the text starts 10 below its lower edge: 200 + 10 = 210, and the next line is at
    // 234.
    QTest::newRow("logo at 200 dpi") << 2 << QSize(200, 200) << 200 << QRect(0, 0, 200, 200) << 210 << 0 << 234 << 1;
    // The logo is scaled by dpi / 200, here by 3, but the line step stays 24: 610 + 24 = 634.
    QTest::newRow("logo at 600 dpi, text below it") << 2 << QSize(200, 200) << 600 << QRect(0, 0, 600, 600) << 610
                                                    << 0 << 634 << 1;
    // 150 * 203 / 200 = 152.25 and 75 * 203 / 200 = 76.125, which are rounded to 152 and 76. The
    // text then starts at 86.
    QTest::newRow("logo at 203 dpi, rounded") << 1 << QSize(150, 75) << 203 << QRect(0, 0, 152, 76) << 86 << 0
                                              << 86 << 1;
    QTest::newRow("one full page") << 107 << QSize() << 200 << QRect() << 20 << 0 << 2564 << 1;
    QTest::newRow("next line on a new page") << 108 << QSize() << 200 << QRect() << 20 << 1 << 20 << 2;
    QTest::newRow("third page") << 215 << QSize() << 200 << QRect() << 20 << 2 << 20 << 3;
}

void TestReceiptPrinting::pageLayout()
{
    QFETCH(int, lineCount);
    QFETCH(QSize, logo);
    QFETCH(int, dpi);
    QFETCH(QRect, logoRect);
    QFETCH(int, firstY);
    QFETCH(int, lastPage);
    QFETCH(int, lastY);
    QFETCH(int, pages);
    QStringList lines;
    for (int i = 0; i < lineCount; ++i) lines << QString::number(i);
    const Receipt_Page_Layout layout = Layout_Receipt_Page(lines, logo, dpi, dpi);
    QCOMPARE(layout.logo, logoRect);
    QCOMPARE(layout.lines.size(), lineCount);
    QCOMPARE(layout.lines.first().y, firstY);
    QCOMPARE(layout.lines.first().page, 0);
    QCOMPARE(layout.lines.last().page, lastPage);
    QCOMPARE(layout.lines.last().y, lastY);
    QCOMPARE(layout.pages, pages);
    for (const Receipt_Page_Line& l : layout.lines) QCOMPARE(l.x, 10);
    QCOMPARE(layout.lines.last().text, QString::number(lineCount - 1));
}

void TestReceiptPrinting::logoFile_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("logo");
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("png") << QStringList{"logo.png"} << "logo.png";
    // The order of the names decides, not the order in which the files are written: bmp goes
    // before png and ico, and jpg before jpeg and ico.
    QTest::newRow("bitmap wins") << QStringList{"logo.png", "logo.bmp", "logo.ico"} << "logo.bmp";
    QTest::newRow("jpg after jpeg") << QStringList{"logo.jpeg", "logo.jpg", "logo.ico"} << "logo.jpg";
}

void TestReceiptPrinting::logoFile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, logo);
    // The content is no image, so the choice can rest on the file name alone.
    for (const QString& f : files) m_folder->write(f, "x");
    QCOMPARE(Receipt_Logo_File(), logo.isEmpty() ? QString() : m_folder->path() + "/" + logo);
}

void TestReceiptPrinting::rawBytes()
{
    QCOMPARE(Raw_Receipt_Bytes(Receipt_Text), Raw_Receipt);
}

void TestReceiptPrinting::rawJobThroughThePrintServer()
{
    Change_Settings().Printer_Name = "RECEIPT";    // letter case does not matter
    Print_Receipt(Receipt_Text, 1);
    QCOMPARE(m_printer.nextJob(), Raw_Receipt);
    QVERIFY(m_dialogs->texts().isEmpty());
}

// Zero and negative counts are tried on the driver way with the port way switched on too, and zero
// on the port way alone. A refusal must be silent.
void TestReceiptPrinting::noCopiesPrintsNothing()
{
    Change_Settings().Print_By_Port = true;
    Print_Receipt(Receipt_Text, 0);
    Print_Receipt(Receipt_Text, -1);
    Change_Settings().Print_By_Driver = false;
    Print_Receipt(Receipt_Text, 0);
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(m_printer.pendingJobs(), 0);
    QCOMPARE(m_pty->readNow(), QByteArray());
    // A job that is sent after them is the only one.
    Change_Settings().Print_By_Driver = true;
    Print_Receipt("x\r\n", 1);
    // The text ends with its own line end, and three empty lines are added to it. If one of the
    // earlier calls had sent a job, that job would arrive here first.
    QCOMPARE(m_printer.nextJob(), QByteArray("x\r\n\r\n\r\n\r\n"));
}

void TestReceiptPrinting::configuredPrinterMustBeInstalled_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("another printer") << "Kitchen" << "小票打印机“Kitchen”未安装，请安装或在系统设置中重新选择。";
    // "Rec" is the beginning of "Receipt" but must not match it: letter case is ignored, the
    // length of the name is not.
    QTest::newRow("part of a printer's name") << "Rec" << "小票打印机“Rec”未安装，请安装或在系统设置中重新选择。";
    QTest::newRow("none chosen") << "" << "未选择小票打印机，请在系统设置中选择。";
}

void TestReceiptPrinting::configuredPrinterMustBeInstalled()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    Change_Settings().Printer_Name = name;
    Print_Receipt(Receipt_Text, 1);
    // Print_Receipt checks the printer itself and names it in its message. The two functions
    // called below have a shorter message of their own and return false.
    QCOMPARE(m_dialogs->messages(), QStringList{message});
    // The two driver ways called directly refuse it as well.
    m_dialogs->clear();
    QVERIFY(!Print_Text_Raw_By_Driver(name, Receipt_Text));
    QVERIFY(!Print_Text_By_Driver(name, Receipt_Text));
    QCOMPARE(m_dialogs->messages(), QStringList({"当前打印机驱动不存在，请安装。", "当前打印机驱动不存在，请安装。"}));
    QCOMPARE(m_printer.pendingJobs(), 0);
}

void TestReceiptPrinting::noPrinterInstalled()
{
    useServer(false);
    Print_Receipt(Receipt_Text, 1);
    QVERIFY(!Print_Text_Raw_By_Driver("Receipt", Receipt_Text));
    QVERIFY(!Print_Text_By_Driver("Receipt", Receipt_Text));
    // The first message comes from Print_Receipt, the other two from the functions called
    // directly. An unreachable server is told as no printer installed, not as a wrong printer
    // name.
    QCOMPARE(m_dialogs->messages(), QStringList({"未安装打印机或打印机驱动，请安装", "未安装小票打印机驱动，请安装。",
                                                 "未安装小票打印机驱动，请安装。"}));
}

void TestReceiptPrinting::driverWayBeforePortWay()
{
    // Both ways are switched on. The driver way is taken, and nothing may reach the port.
    Change_Settings().Print_By_Port = true;
    Print_Receipt(Receipt_Text, 1);
    QCOMPARE(m_printer.nextJob(), Raw_Receipt);
    QCOMPARE(m_pty->readNow(), QByteArray());
    // A driver way that cannot print does not fall back to the port.
    Change_Settings().Printer_Name = "Kitchen";
    Print_Receipt(Receipt_Text, 1);
    QCOMPARE(m_pty->readNow(), QByteArray());
}

void TestReceiptPrinting::portWay()
{
    Change_Settings().Print_By_Driver = false;
    Change_Settings().Print_By_Port = true;
    // If a second copy were written, its bytes would be read below in place of the "A" receipt.
    Print_Receipt(Receipt_Text, 2);    // the port way writes once
    // The port way keeps the full-width punctuation.
    const QByteArray expected = QByteArray::fromHex("bacfbcc6a3ac31322e35300d0ad0bbd0bba3a10d0a0d0a0d0a0d0a");
    QCOMPARE(m_pty->read(expected.size()), expected);
    Print_Receipt("A\r\n", 1);
    const QByteArray a("A\r\n\r\n\r\n\r\n");
    QCOMPARE(m_pty->read(a.size()), a);

    // A port name of blanks alone raises no message.
    Change_Settings().Printer_Port = "  ";
    Print_Receipt("B\r\n", 1);
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TestReceiptPrinting::portWayFailures()
{
    Change_Settings().Print_By_Driver = false;
    Change_Settings().Print_By_Port = true;
    // A port this machine does not have prints nothing and says nothing.
    Route_Port("LPT1", m_folder->path() + "/no-such-port");
    Print_Receipt(Receipt_Text, 1);
    QCOMPARE(m_dialogs->texts(), QStringList());
    // The port has to be opened without creating it, or a missing device would leave an ordinary
    // file behind.
    QVERIFY(!QFileInfo::exists(m_folder->path() + "/no-such-port"));
    // A failing write is told, in Chinese.
    Route_Port("LPT1", "/dev/full");
    // On Linux /dev/full can be opened, but writing to it fails for want of space. That separates
    // a failed write, which is told, from a port that cannot be opened, which is not.
    Print_Receipt(Receipt_Text, 1);
    QCOMPARE(m_dialogs->messages(), QStringList{"小票打印错误，请确认打印端口设置正确，并检查打印机是否连接。"});
}

void TestReceiptPrinting::reprintLastReceipt()
{
    Change_Settings().Print_By_Driver = false;
    Change_Settings().Print_By_Port = true;
    // There is no saved receipt yet, so nothing is sent.
    Reprint_Last_Receipt();
    QCOMPARE(m_pty->readNow(), QByteArray());
    m_folder->write("receipts/last_receipt.txt", "第一行\n第二行\n");
    Reprint_Last_Receipt();
    // Both lines in GBK, with LF turned into CR LF and three empty lines added, as for a receipt
    // printed directly.
    const QByteArray expected = QByteArray::fromHex("b5dad2bbd0d00d0ab5dab6fed0d00d0a0d0a0d0a0d0a");
    QCOMPARE(m_pty->read(expected.size()), expected);
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TestReceiptPrinting::canvasPrinting()
{
    // A logo of 240 x 80 pixels: a frame, a filled box and a diagonal.
    QImage logo(240, 80, QImage::Format_RGB32);
    logo.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved, so that all drawing is
        // finished by then.
        QPainter p(&logo);
        p.setPen(QPen(Qt::black, 4));
        p.drawRect(2, 2, 235, 75);
        p.fillRect(20, 20, 40, 40, Qt::black);
        p.drawLine(80, 70, 220, 10);
    }
    // The logo is found by its name in the program folder, so it has to be there before printing.
    QVERIFY(logo.save(m_folder->path() + "/logo.png"));

    const QString pdf = m_folder->path() + "/receipt.pdf";
    Set_Canvas_Print_File(pdf, 600);
    // With raw mode off, the driver way draws the receipt, and the file set above takes the pages
    // in place of a printer.
    Change_Settings().Print_Raw_Mode = false;
    QString text = "星光便利店\r\n\r\n单号:1001  收银员:admin\r\n2024-05-01 10:30:00\r\n可乐 2x  3.50=  7.00\r\n"
                   "薯片 1x  7.50=  7.50\r\n------------------------\r\n合计:14.50  现金:20.00  找零:5.50\r\n"
                   "壹拾肆元伍角  会员:M008\r\n";
    Print_Receipt(text, 1);
    QVERIFY(m_dialogs->texts().isEmpty());
    QCOMPARE(pdf_pages(pdf), 1);
    QCOMPARE(m_printer.pendingJobs(), 0);
    // With the variable set to a path, the PDF is kept there for looking at by eye. QFile::copy
    // does not overwrite, so an older file at that path stays.
    if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_RECEIPT_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("CORVANE_KEEP_RECEIPT_PDF"));

    // A long receipt goes on over pages.
    const QString longPdf = m_folder->path() + "/long.pdf";
    Set_Canvas_Print_File(longPdf, 200);
    QString longText;
    for (int i = 0; i < 150; ++i) longText += QString("第%1行\r\n").arg(i + 1);
    // The small letter in "receipt" still finds the queue "Receipt". 150 lines are more than the
    // 107 that fit on one page, so two pages are expected.
    QVERIFY(Print_Text_By_Driver("receipt", longText));
    QCOMPARE(pdf_pages(longPdf), 2);
}

QTEST_MAIN(TestReceiptPrinting)
#include "test_receipt_printing.moc"
