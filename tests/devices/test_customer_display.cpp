/*
 * Checks what a customer display is sent, first as plain functions and then over a line. The
 * data-driven tests cover building the message from text and lamp mode, and reading a port number
 * and a speed from setting texts. The remaining tests call Customer_Display_Show() with COM1
 * routed to a pseudo terminal and read the bytes from its other end. Port, speed and the on switch
 * come from the global settings, which init() and cleanup() reset around each test.
 */
#include "devices/customer_display.h"
#include "devices/device_sinks.h"
#include "widgets/settings_cache.h"
#include "platform/pole_display_lib.h"

#include <QtTest>

class TestCustomerDisplay : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void messages_data();
    void messages();
    void portNumbers_data();
    void portNumbers();
    void speeds_data();
    void speeds();
    void displayReceivesExactBytes();
    void switchedOffSendsNothing();
    void unknownLampModeSendsAnEmptyMessage();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<PtyPair> m_pty;
};

void TestCustomerDisplay::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_folder->ok());
    QVERIFY(m_pty->ok());
    Route_Port("COM1", m_pty->slavePath());
    Reset_Global_Settings();
    Change_Settings().Display_Enabled = true;
    Change_Settings().Display_Port = "COM1";
    Change_Settings().Display_Baud = "2400";
}

void TestCustomerDisplay::cleanup()
{
    // Comes before the terminal pair is destroyed, so the port still has a device behind it during
    // this call.
    com_rest();
    m_pty.reset();
    m_folder.reset();
    Reset_Global_Settings();
}

void TestCustomerDisplay::messages_data()
{
    QTest::addColumn<int>("lamp");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // A \x escape takes in all hex digits that follow, so it ends here only because Q is not one.
    // Keep that in mind when changing the letter after it.
    QTest::newRow("blank ignores the text") << -1 << "12.50" << QByteArray("\x1bQA\r");
    QTest::newRow("no lamp") << 0 << "1.00" << QByteArray("\x1bQA1.00\r");
    QTest::newRow("lamp 1") << 1 << "3" << QByteArray("\x1bs1\x1bQA3\r");
    QTest::newRow("lamp 2") << 2 << "12.50" << QByteArray("\x1bs2\x1bQA12.50\r");
    QTest::newRow("lamp 3") << 3 << "20.00" << QByteArray("\x1bs3\x1bQA20.00\r");
    QTest::newRow("lamp 4") << 4 << "7.50" << QByteArray("\x1bs4\x1bQA7.50\r");
    // Only -1 to 4 are known modes; values on either side give no bytes at all, not even the
    // closing \r.
    QTest::newRow("lamp 5") << 5 << "1" << QByteArray();
    QTest::newRow("lamp -2") << -2 << "1" << QByteArray();
}

void TestCustomerDisplay::messages()
{
    QFETCH(int, lamp);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Customer_Display_Message(text, lamp), bytes);
}

void TestCustomerDisplay::portNumbers_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("number");
    QTest::newRow("COM3") << "COM3" << 3;
    QTest::newRow("lower case") << "com3" << 3;
    QTest::newRow("LPT2 with blanks") << " LPT2 " << 2;
    QTest::newRow("COM10") << "COM10" << 10;
    QTest::newRow("no digit") << "COM" << 1;
    QTest::newRow("empty") << "" << 1;
    // The path ends in a digit, but 0 is not taken as a port number: the result is the same 1 as
    // for text without digits.
    QTest::newRow("device path") << "/dev/ttyUSB0" << 1;
}

void TestCustomerDisplay::portNumbers()
{
    QFETCH(QString, port);
    QFETCH(int, number);
    QCOMPARE(Customer_Display_Port_Number(port), number);
}

void TestCustomerDisplay::speeds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("speed");
    QTest::newRow("2400") << "2400" << 2400;
    QTest::newRow("blanks") << " 9600 " << 9600;
    // Text that is no number falls back to 2400 instead of failing.
    QTest::newRow("abc") << "abc" << 2400;
    QTest::newRow("empty") << "" << 2400;
}

void TestCustomerDisplay::speeds()
{
    QFETCH(QString, text);
    QFETCH(int, speed);
    QCOMPARE(Customer_Display_Speed(text), speed);
}

void TestCustomerDisplay::displayReceivesExactBytes()
{
    // The port and speed that the caller passes are not used.
    QVERIFY(Customer_Display_Show("COM9", "0.00", -1, "9600"));
    QVERIFY(Customer_Display_Show("COM9", "12.50", 2, "9600"));
    // Two messages back to back: 4 bytes for the blank one, then 12 for lamp 2 with 12.50, so 16
    // bytes are read in one go.
    const QByteArray expected = QByteArray::fromHex("1B51410D") + QByteArray::fromHex("1B73321B514131322E35300D");
    QCOMPARE(m_pty->read(expected.size()), expected);

    termios tio {};
    // The speed is a property of the terminal line, so it can be read through the fixture's own
    // descriptor. It must be the 2400 from the settings, not the 9600 passed above.
    QCOMPARE(::tcgetattr(m_pty->slaveFd(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B2400));
}

void TestCustomerDisplay::switchedOffSendsNothing()
{
    Change_Settings().Display_Enabled = false;
    QVERIFY(!Customer_Display_Show("COM1", "12.50", 2, "2400"));
    QVERIFY(!Customer_Display_Show("COM1", "", -1, "2400"));
    Change_Settings().Display_Enabled = true;
    QVERIFY(Customer_Display_Show("COM1", "", -1, "2400"));
    // Only the message sent while the display was on arrives.
    QCOMPARE(m_pty->read(4), QByteArray::fromHex("1B51410D"));
    QCOMPARE(m_pty->readNow(), QByteArray());
}

void TestCustomerDisplay::unknownLampModeSendsAnEmptyMessage()
{
    QVERIFY(Customer_Display_Show("COM1", "12.50", 5, "2400"));
    QVERIFY(Customer_Display_Show("COM1", "1.00", 3, "2400"));
    // Lamp mode 5 reports success but writes nothing, so the first 11 bytes on the line already
    // belong to the second message.
    QCOMPARE(m_pty->read(11), QByteArray::fromHex("1B73331B5141312E30300D"));
}

QTEST_MAIN(TestCustomerDisplay)
#include "test_customer_display.moc"
