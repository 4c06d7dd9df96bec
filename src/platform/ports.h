#pragma once
// Port names as the settings hold them ("COM1".."COM10", "LPT1".."LPT10")
// and the device files behind them. "COMn" is /dev/ttyS(n-1); "LPTn" is
// /dev/lp(n-1), or /dev/usb/lp(n-1) when only that one exists. A machine can
// name other devices in "Privates/ports.ini", section [Ports], one key per
// port name ("COM1=/dev/ttyUSB0"); the same file points a port at a
// pseudo-terminal or a plain file.
#include <QByteArray>
#include <QString>

// The per-machine port file.
QString Port_Override_File();
// The device file of a port name (letter case and a trailing ':' ignored); a
// name that starts with '/' is a device file already. Empty for a name that
// is no port.
QString Port_Device_Path(const QString& portName);
// The port test before a write: true when the port's device exists and
// nobody holds it (Can_Open_Exclusively of platform/exclusive_open.h on the
// device file).
bool Port_Can_Open(const QString& portName);
// True when the port's device file exists (held by another program or not);
// false for a name that is no port or a device this machine does not have.
bool Port_Exists(const QString& portName);
// Writes the bytes to the port exactly as they are: a terminal device is put
// in raw mode first (no line-end translation), a plain file is appended to.
// Returns false, with the reason in error, when the open or a write fails.
bool Write_To_Port(const QString& portName, const QByteArray& bytes, QString* error = nullptr);
