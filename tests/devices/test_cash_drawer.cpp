/*
 * Checks how a cash drawer is opened: five decimal texts from the settings become bytes, which go
 * out through a print queue or a port, or an external program is started instead. init() points
 * LPT1 at a pseudo terminal and resets the settings; a test then changes what it needs, calls the
 * opening functions and reads the bytes back from the terminal or the listening printer. The print
 * server is started once for all tests, so cleanup() checks that no job is left over for the next
 * one. Dialogs and focus callbacks are recorded and compared as well.
 */
#include "devices/cash_drawer.h"
#include "devices/device_sinks.h"
#include "widgets/settings_cache.h"
#include "support/scripted_dialogs.h"

#include <QtTest>
#include <cups/cups.h>

namespace {
// The bytes that Default_Command spells in decimal: 27 is 1B, 112 is 70, 0 is 00, 60 is 3C and 255
// is FF. Change both together.
const QByteArray Kick = QByteArray::fromHex("1B70003CFF");
const std::array<QString, 5> Default_Command = {"27", "112", "0", "60", "255"};
const QString Empty_Command = "开钱箱命令不能为空。";
const QString Drawer_Error = "开钱箱错误，请确认设置正确，并重启程序!";
}

class TestCashDrawer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void kickCommands_data();
    void kickCommands();
    void portReceivesTheKick();
    void commandTextAbove255();
    void switchedOffSendsNothing();
    void driverWaySendsOneRawJob();
    void driverWayNeedsTheExactPrinter();
    void driverWayWithoutPrinters();
    void emptySettingEndsTheOperation();
    void bothWaysRun();
    void blankCommandIsRefused();
    void absentPortIsSkipped();
    void failingPortIsReported();
    void drawerProgramIsStarted();

private:
    PrivateCups m_cups;
    PrinterListener m_printer;
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Counts calls of the focus callback that init() installs. The tests expect 1 after an
    // operation that went through and 0 after one that stopped early.
    int m_focus = 0;
};

void TestCashDrawer::initTestCase()
{
    QString error;
    QVERIFY2(m_cups.start(&error), qPrintable(error));
    // The server has to run before the queue is added. Being raw, the queue passes bytes on
    // unfiltered, which the exact comparisons with nextJob() depend on.
    QVERIFY2(m_cups.addRawQueue("Receipt", m_printer.port(), &error), qPrintable(error));
}

void TestCashDrawer::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_pty = std::make_unique<PtyPair>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    QVERIFY(m_folder->ok());
    QVERIFY(m_pty->ok());
    Route_Port("LPT1", m_pty->slavePath());
    // The reset comes before the changes, which it would otherwise wipe out. Only the port way is
    // left on; tests of the other ways switch them on themselves.
    Reset_Global_Settings();
    Change_Settings().Drawer_Enabled = true;
    Change_Settings().Drawer_By_Driver = false;
    Change_Settings().Drawer_By_Port = true;
    Change_Settings().Drawer_By_Card = false;
    Change_Settings().Drawer_Port = "LPT1";
    Change_Settings().Drawer_Printer_Name = "Receipt";
    Change_Settings().Drawer_Driver_Command = Default_Command;
    Change_Settings().Drawer_Port_Command = Default_Command;
    m_focus = 0;
    Set_Sales_Barcode_Focus([this] { ++m_focus; });
}

void TestCashDrawer::cleanup()
{
    Set_Sales_Barcode_Focus({});
    m_dialogs.reset();
    m_pty.reset();
    m_folder.reset();
    Reset_Global_Settings();
    // Stands last because a failed QCOMPARE returns at once, and the resets above must have
    // happened by then. A test that prints has to fetch its job with nextJob().
    QCOMPARE(m_printer.pendingJobs(), 0);
}

void TestCashDrawer::kickCommands_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("defaults") << QStringList{"27", "112", "0", "60", "255"} << Kick << true;
    // A number is reduced to its low byte: 300 - 256 = 44, which is 2C.
    QTest::newRow("300 is 44") << QStringList{"300", "112", "0", "60", "255"} << QByteArray::fromHex("2C70003CFF") << true;
    // The blanks round 27 are ignored, 256 wraps to 00 and -1 to FF.
    QTest::newRow("blanks, 256, -1") << QStringList{" 27 ", "256", "-1", "60", "255"}
                                     << QByteArray::fromHex("1B00FF3CFF") << true;
    QTest::newRow("not a number") << QStringList{"27", "p", "0", "60", "255"} << QByteArray() << false;
    QTest::newRow("empty text") << QStringList{"27", "112", "", "60", "255"} << QByteArray() << false;
}

void TestCashDrawer::kickCommands()
{
    QFETCH(QStringList, texts);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    const std::optional<QByteArray> command = Drawer_Kick_Command({texts[0], texts[1], texts[2], texts[3], texts[4]});
    QCOMPARE(command.has_value(), valid);
    if (valid) QCOMPARE(*command, bytes);
}

void TestCashDrawer::portReceivesTheKick()
{
    Open_Cash_Drawer();
    QCOMPARE(m_pty->read(5), Kick);
    QCOMPARE(m_focus, 1);
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TestCashDrawer::commandTextAbove255()
{
    Change_Settings().Drawer_Port_Command[0] = "300";
    Open_Cash_Drawer();
    QCOMPARE(m_pty->read(5), QByteArray::fromHex("2C70003CFF"));
}

void TestCashDrawer::switchedOffSendsNothing()
{
    Change_Settings().Drawer_Enabled = false;
    Change_Settings().Drawer_By_Driver = true;
    Open_Cash_Drawer();
    QCOMPARE(m_focus, 0);
    Change_Settings().Drawer_Enabled = true;
    Change_Settings().Drawer_By_Driver = false;
    // A different last byte marks the second call. Had the first one written to the port, its FF
    // would be read here in place of 01.
    Change_Settings().Drawer_Port_Command[4] = "1";
    Open_Cash_Drawer();
    // Only the bytes of the second call arrive.
    QCOMPARE(m_pty->read(5), QByteArray::fromHex("1B70003C01"));
    QCOMPARE(m_pty->readNow(), QByteArray());
}

void TestCashDrawer::driverWaySendsOneRawJob()
{
    Change_Settings().Drawer_By_Driver = true;
    Change_Settings().Drawer_By_Port = false;
    Change_Settings().Drawer_Printer_Name = "RECEIPT";    // letter case does not matter
    Open_Cash_Drawer();
    QCOMPARE(m_printer.nextJob(), Kick);
    QCOMPARE(m_focus, 1);
    QVERIFY(m_dialogs->texts().isEmpty());
}

void TestCashDrawer::driverWayNeedsTheExactPrinter()
{
    // A name that only occurs inside an installed printer's name is not that
    // printer: nothing goes to another printer.
    QVERIFY(!Open_Drawer_By_Driver("Rec", Kick));
    QVERIFY(!Open_Drawer_By_Driver("Kitchen", Kick));
    QCOMPARE(m_dialogs->messages(), QStringList({"当前打印机驱动未安装，请安装。", "当前打印机驱动未安装，请安装。"}));
}

void TestCashDrawer::driverWayWithoutPrinters()
{
    const QByteArray server = QFile::encodeName(m_folder->path() + "/no-server.sock");
    cupsSetServer(server.constData());
    // The result is kept in a variable so that the real server is set again before a failing check
    // can return; later tests would otherwise look for printers at the dead socket.
    const bool sent = Open_Drawer_By_Driver("Receipt", Kick);
    cupsSetServer(QFile::encodeName(m_cups.server()).constData());
    QVERIFY(!sent);
    QCOMPARE(m_dialogs->messages(), QStringList{"系统未安装任何打印机驱动，请安装。"});
}

void TestCashDrawer::emptySettingEndsTheOperation()
{
    Change_Settings().Drawer_By_Driver = true;
    // The driver way comes first and finds no printer name, which silently ends the whole call: no
    // port output, no focus call, no dialog.
    Change_Settings().Drawer_Printer_Name = "";
    Open_Cash_Drawer();
    QCOMPARE(m_focus, 0);
    QVERIFY(m_dialogs->texts().isEmpty());
    // The port way after it did not run.
    Change_Settings().Drawer_By_Driver = false;
    Change_Settings().Drawer_Port_Command[4] = "2";
    Open_Cash_Drawer();
    QCOMPARE(m_pty->read(5), QByteArray::fromHex("1B70003C02"));
}

void TestCashDrawer::bothWaysRun()
{
    Change_Settings().Drawer_By_Driver = true;
    // The two ways have separate commands. With 3 set only for the driver, the print job must end
    // in 03 while the port still gets FF.
    Change_Settings().Drawer_Driver_Command[4] = "3";
    Open_Cash_Drawer();
    QCOMPARE(m_printer.nextJob(), QByteArray::fromHex("1B70003C03"));
    QCOMPARE(m_pty->read(5), Kick);
    QCOMPARE(m_focus, 1);
}

void TestCashDrawer::blankCommandIsRefused()
{
    // No byte here is above 20, so stripping both ends leaves nothing and the command counts as
    // empty.
    const QByteArray blank = QByteArray::fromHex("0020000A20");
    QVERIFY(!Open_Drawer_By_Port("LPT1", blank));
    QVERIFY(!Open_Drawer_By_Driver("Receipt", blank));
    QCOMPARE(m_dialogs->messages(), QStringList({Empty_Command, Empty_Command}));
    // Only leading and trailing control bytes are stripped for the test; the
    // bytes sent are never stripped.
    QVERIFY(Open_Drawer_By_Port("LPT1", QByteArray::fromHex("00701B00")));
    // Stripping 00701B00 for the test leaves 70, so the command is accepted, and all four bytes
    // arrive.
    QCOMPARE(m_pty->read(4), QByteArray::fromHex("00701B00"));
}

void TestCashDrawer::absentPortIsSkipped()
{
    // A port this machine does not have: nothing is written and nothing is
    // shown, also in the middle of a settle.
    Route_Port("LPT1", m_folder->path() + "/no-such-port");
    Open_Cash_Drawer();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QVERIFY(!QFileInfo::exists(m_folder->path() + "/no-such-port"));
    QCOMPARE(m_focus, 1);
}

void TestCashDrawer::failingPortIsReported()
{
    // On Linux this device opens normally but fails writes with "no space left", so the error
    // arises while writing, unlike the absent port above.
    Route_Port("LPT1", "/dev/full");
    Open_Cash_Drawer();
    QCOMPARE(m_dialogs->messages(), QStringList{Drawer_Error});
}

void TestCashDrawer::drawerProgramIsStarted()
{
    const QString marker = m_folder->path() + "/opened";
    const QString program = m_folder->path() + "/open_drawer.sh";
    m_folder->write("open_drawer.sh", QString("#!/bin/sh\necho opened > '%1'\n").arg(marker).toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Change_Settings().Drawer_By_Port = false;
    Change_Settings().Drawer_By_Card = true;

    Change_Settings().Drawer_Card_File = m_folder->path() + "/missing.sh";
    Open_Cash_Drawer();
    QCOMPARE(m_focus, 0);

    Change_Settings().Drawer_Card_File = program;
    Open_Cash_Drawer();
    QCOMPARE(m_focus, 1);
    // The script runs as a process of its own, so its file may appear after Open_Cash_Drawer() has
    // returned; the check polls for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 20000);
}

QTEST_MAIN(TestCashDrawer)
#include "test_cash_drawer.moc"
