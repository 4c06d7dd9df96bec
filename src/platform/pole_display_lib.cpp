/*
 * Keeps one write-only serial port open between calls, in a single static record that the three
 * functions share. com_init fills the record, com_send writes through it and com_rest empties it.
 * A failed open or write leaves the record empty, so com_send returns 0 until a com_init succeeds.
 */
#include "platform/pole_display_lib.h"

#include "platform/ports.h"

#include <QSerialPort>
#include <memory>

namespace {

struct DisplayPort {
    std::unique_ptr<QSerialPort> port;
    QString path;
    qint32 baud = 0;
};

DisplayPort& display()
{
    static DisplayPort d;
    return d;
}

} // namespace

void com_init(std::int32_t port, std::int32_t baud)
{
    DisplayPort& d = display();
    const QString path = Port_Device_Path(QStringLiteral("COM%1").arg(port));
    // A port with a recorded error is reopened even when its number and speed are unchanged.
    if (d.port && d.port->isOpen() && d.path == path && d.baud == baud
        && d.port->error() == QSerialPort::NoError)
        return;
    // Closed before the new path is checked, so an unknown port number also ends the old
    // connection.
    com_rest();
    if (path.isEmpty()) return;
    d.port = std::make_unique<QSerialPort>();
    d.port->setPortName(path);
    if (!d.port->open(QIODevice::WriteOnly)) {
        d.port.reset();
        return;
    }
    d.port->setBaudRate(baud);
    d.port->setDataBits(QSerialPort::Data8);
    d.port->setParity(QSerialPort::NoParity);
    d.port->setStopBits(QSerialPort::OneStop);
    d.port->setFlowControl(QSerialPort::NoFlowControl);
    d.path = path;
    d.baud = baud;
}

std::uint8_t com_send(const char* data, std::int32_t length)
{
    DisplayPort& d = display();
    if (!d.port || !d.port->isOpen()) return 0;
    // Reached only with an open port: nothing to write counts as sent.
    if (length <= 0 || !data) return 1;
    // A port that fails is closed, so that the next com_init opens it anew
    // (a USB adapter that was pulled and plugged in again).
    bool sent = d.port->write(data, length) == length;
    while (sent && d.port->bytesToWrite() > 0) sent = d.port->waitForBytesWritten(2000);
    if (!sent) com_rest();
    return sent ? 1 : 0;
}

void com_rest()
{
    DisplayPort& d = display();
    if (d.port) {
        if (d.port->isOpen()) d.port->close();
        d.port.reset();
    }
    d.path.clear();
    d.baud = 0;
}
