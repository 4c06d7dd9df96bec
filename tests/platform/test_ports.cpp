/*
 * Checks that port names such as COM3 and LPT1 lead to the right Linux devices and that bytes
 * written through them arrive. Port_Device_Path maps a name to a path, and Route_Port points a
 * name somewhere else, so the tests can put a pseudo terminal or an ordinary file where the
 * hardware would be. Port_Can_Open and Write_To_Port work on the routed names. com_init, com_send
 * and com_rest share one open port between calls: com_init has to come before a send can succeed,
 * and com_rest gives the port back.
 */
#include "devices/device_sinks.h"
#include "platform/pole_display_lib.h"
#include "platform/ports.h"

#include <QtTest>
#include <sys/file.h>

class TestPorts : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void portNamesMapToDevices_data();
    void portNamesMapToDevices();
    void overrideFileNamesAnotherDevice();
    void openTest();
    void portWriteKeepsEveryByte();
    void portWriteToFileAppends();
    void displayLibrarySendsAtItsSpeed();
    void displayLibraryWithoutPort();
};

// Runs after each test function, also when a check failed halfway, so a port still held by the
// display library does not carry over into the next test.
void TestPorts::cleanup()
{
    com_rest();
}

// Port numbers start at 1 and device numbers at 0, so COM10 gives 10 - 1 = 9, /dev/ttyS9. COM0
// would give -1 and has no device; an empty path stands for a name that maps to nothing.
void TestPorts::portNamesMapToDevices_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device");
    QTest::newRow("COM1") << "COM1" << "/dev/ttyS0";
    QTest::newRow("lower case") << "com3" << "/dev/ttyS2";
    QTest::newRow("COM10") << "COM10" << "/dev/ttyS9";
    QTest::newRow("blanks and colon") << "  COM2: " << "/dev/ttyS1";
    QTest::newRow("device path") << "/dev/ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("COM0") << "COM0" << "";
    QTest::newRow("no number") << "COM" << "";
    QTest::newRow("other word") << "PRN" << "";
    QTest::newRow("empty") << "" << "";
}

void TestPorts::portNamesMapToDevices()
{
    TempProgramFolder f;
    QFETCH(QString, name);
    QFETCH(QString, device);
    QCOMPARE(Port_Device_Path(name), device);
}

void TestPorts::overrideFileNamesAnotherDevice()
{
    TempProgramFolder f;
    // A parallel port is the lp device, or the USB printer class device when
    // only that one exists.
    const QString lp = Port_Device_Path("LPT2");
    QVERIFY(lp == "/dev/lp1" || lp == "/dev/usb/lp1");
    Route_Port("COM1", "/dev/ttyUSB0");
    Route_Port("lpt2", f.path() + "/drawer.bin");
    QCOMPARE(Port_Device_Path("COM1"), QString("/dev/ttyUSB0"));
    QCOMPARE(Port_Device_Path("com1"), QString("/dev/ttyUSB0"));
    QCOMPARE(Port_Device_Path("LPT2"), f.path() + "/drawer.bin");
    QCOMPARE(Port_Device_Path("COM2"), QString("/dev/ttyS1"));
}

void TestPorts::openTest()
{
    TempProgramFolder f;
    const QString file = f.path() + "/port.bin";
    Route_Port("LPT1", file);
    QVERIFY(!Port_Can_Open("LPT1"));          // the file does not exist yet
    QVERIFY(!QFileInfo::exists(file));                // and the test does not create it
    // The temporary QFile creates an empty file and closes it again at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    QVERIFY(Port_Can_Open("LPT1"));
    QVERIFY(!Port_Can_Open("PRN"));

    PtyPair pty;
    QVERIFY(pty.ok());
    Route_Port("COM4", pty.slavePath());
    QVERIFY(Port_Can_Open("COM4"));
    // An flock lock belongs to the open file description, so a lock taken through the test's
    // descriptor conflicts with the one Port_Can_Open opens itself, although both are in the same
    // process.
    QVERIFY(::flock(pty.slaveFd(), LOCK_EX | LOCK_NB) == 0);   // another program holds the port
    QVERIFY(!Port_Can_Open("COM4"));
    ::flock(pty.slaveFd(), LOCK_UN);
    QVERIFY(Port_Can_Open("COM4"));
}

void TestPorts::portWriteKeepsEveryByte()
{
    TempProgramFolder f;
    PtyPair pty;
    QVERIFY(pty.ok());
    Route_Port("LPT1", pty.slavePath());
    // A terminal would turn LF into CR LF and eat other control bytes unless
    // the port is raw.
    QByteArray bytes("\x1b\x70\x00\x3c\xff" "a\nb\r\n\x03\x11\x13", 15);
    QString error;
    QVERIFY2(Write_To_Port("LPT1", bytes, &error), qPrintable(error));
    QCOMPARE(pty.read(bytes.size()), bytes);
}

void TestPorts::portWriteToFileAppends()
{
    TempProgramFolder f;
    const QString file = f.path() + "/port.bin";
    QFile(file).open(QIODevice::WriteOnly);
    Route_Port("LPT1", file);
    QVERIFY(Write_To_Port("LPT1", "ab"));
    QVERIFY(Write_To_Port("LPT1", "cd"));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray("abcd"));

    // /dev/full can be opened but refuses the data as a full disk does, so this reaches the
    // failure of the write and not of the open.
    Route_Port("LPT2", "/dev/full");
    QString error;
    QVERIFY(!Write_To_Port("LPT2", "x", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!Write_To_Port("LPT3", "x", &error));    // /dev/lp2 is not on this machine
}

void TestPorts::displayLibrarySendsAtItsSpeed()
{
    TempProgramFolder f;
    PtyPair pty;
    QVERIFY(pty.ok());
    Route_Port("COM3", pty.slavePath());
    com_init(3, 2400);
    const QByteArray message("\x1bQA12.50\r", 8);
    QCOMPARE(int(com_send(message.constData(), int(message.size()))), 1);
    QCOMPARE(pty.read(message.size()), message);
    QVERIFY(!Port_Can_Open("COM3"));                  // the display library holds it

    termios tio {};
    // Line settings belong to the terminal and not to a descriptor, so the test's own descriptor
    // shows what com_init has set.
    QCOMPARE(::tcgetattr(pty.slaveFd(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B2400));
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(tio.c_cflag & (PARENB | CSTOPB), tcflag_t(0));

    // Calling com_init again keeps working; another speed is applied.
    com_init(3, 2400);
    com_init(3, 9600);
    QCOMPARE(int(com_send("\x1bQA\r", 4)), 1);
    QCOMPARE(pty.read(4), QByteArray("\x1bQA\r"));
    QCOMPARE(::tcgetattr(pty.slaveFd(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B9600));
    // An empty send reports whether the port is open: 1 here, 0 in displayLibraryWithoutPort.
    QCOMPARE(int(com_send("", 0)), 1);

    com_rest();
    QVERIFY(Port_Can_Open("COM3"));
    QCOMPARE(int(com_send("x", 1)), 0);              // closed until the next com_init
    com_init(3, 2400);
    QCOMPARE(int(com_send("y", 1)), 1);
    QCOMPARE(pty.read(1), QByteArray("y"));
}

void TestPorts::displayLibraryWithoutPort()
{
    TempProgramFolder f;
    Route_Port("COM7", f.path() + "/no-such-device");
    // com_init gives the test no result to check; the failed open shows in the 0 from com_send.
    com_init(7, 2400);
    QCOMPARE(int(com_send("x", 1)), 0);
    QCOMPARE(int(com_send("", 0)), 0);
}

QTEST_MAIN(TestPorts)
#include "test_ports.moc"
