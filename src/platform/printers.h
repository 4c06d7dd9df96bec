#pragma once
// The installed printers as the print system (CUPS) lists them.
#include <QString>
#include <QStringList>

// Every print queue ("name" or "name/instance"), in the print system's order.
QStringList Installed_Printer_Names();

// The printer that print dialogs select by default (the user's default from
// lpoptions, LPDEST or PRINTER, else the server's); when there is none, the
// first installed printer; empty when no printer is installed.
QString Default_Printer_Name();
