/*
 * Sends raw jobs through a private CUPS server and compares what comes out at the other end byte
 * for byte. initTestCase runs once before the tests: it starts the server and adds the queue
 * "receipt", which delivers to the port m_printer listens on.
 */
#include "devices/device_sinks.h"
#include "platform/printers.h"
#include "platform/raw_print.h"

#include <QtTest>

class TestRawPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void jobBytesReachThePrinterUnchanged_data();
    void jobBytesReachThePrinterUnchanged();
    void unknownQueueIsAFailure();

private:
    PrivateCups m_cups;
    PrinterListener m_printer;
};

void TestRawPrint::initTestCase()
{
    QString error;
    QVERIFY2(m_cups.start(&error), qPrintable(error));
    QVERIFY2(m_cups.addRawQueue("receipt", m_printer.port(), &error), qPrintable(error));
    QVERIFY(Installed_Printer_Names().contains("receipt"));
}

void TestRawPrint::jobBytesReachThePrinterUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The length is given because the third byte is zero, which would otherwise end the data after
    // two bytes.
    QTest::newRow("drawer kick") << QByteArray("\x1b\x70\x00\x3c\xff", 5);
    QTest::newRow("GBK text") << QByteArray("\xba\xcf\xbc\xc6:12.50\r\n\r\n\r\n\r\n");
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    QTest::newRow("every byte value") << all;
}

void TestRawPrint::jobBytesReachThePrinterUnchanged()
{
    QFETCH(QByteArray, bytes);
    QString error;
    QVERIFY2(Platform_Raw_Print("receipt", bytes, "test", 1, &error), qPrintable(error));
    QCOMPARE(m_printer.nextJob(), bytes);
}

void TestRawPrint::unknownQueueIsAFailure()
{
    QString error;
    // initTestCase adds no queue called "kitchen".
    QVERIFY(!Platform_Raw_Print("kitchen", "x", "test", 1, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestRawPrint)
#include "test_raw_print.moc"
