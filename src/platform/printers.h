#pragma once
// The installed printers as the print system (CUPS) lists them.
#include <QString>
#include <QStringList>

// The installed printers as asked at one time: every queue's name and the
// default printer's (as the two functions below give them).
struct Installed_Printers {
    QStringList names;
    QString defaultName;
};

// Every print queue ("name" or "name/instance"), in the print system's order.
QStringList Installed_Printer_Names();

// The printer that print dialogs select by default (the user's default from
// lpoptions, LPDEST or PRINTER, else the server's); when there is none, the
// first installed printer; empty when no printer is installed.
QString Default_Printer_Name();

// Both at once, in one question to the print system (each is a round trip
// to the print server).
Installed_Printers Read_Installed_Printers();
