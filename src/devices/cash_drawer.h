#pragma once
// The till's cash drawer: a five-byte kick command sent as a raw job to the
// printer the drawer hangs on, written to a port, or the drawer card's own
// program started; each way that the settings cache switches on runs, in
// that order.
#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <optional>

// Opens the drawer the configured way (nothing while Drawer_Enabled is off),
// then hands the keyboard focus back to the sales window's barcode box. A way
// that is on but has no printer, port or program ends the operation there.
void Open_Cash_Drawer();

// The kick command as a raw job on the named printer. Messages: an empty
// command, no printer installed, the printer not installed, a failed job.
// True when the job was sent.
bool Open_Drawer_By_Driver(const QString& printerName, const QByteArray& command);
// The kick command written to a port ("LPT1", "COM1"; platform/ports.h). A
// port that cannot be opened is skipped without a message. True when written.
bool Open_Drawer_By_Port(const QString& port, const QByteArray& command);
// Starts the drawer card's program without waiting; nothing when the file
// does not exist. True when started.
bool Open_Drawer_By_Program(const QString& programFile);

// The five command texts as bytes, each the low 8 bits of its whole number
// ("300" gives 44); no value when a text is not a whole number.
std::optional<QByteArray> Drawer_Kick_Command(const std::array<QString, 5>& texts);

// The sales window registers how its barcode box takes the focus while it
// exists (and an empty function when it goes away); Open_Cash_Drawer calls it.
void Set_Sales_Barcode_Focus(std::function<void()> focus);
