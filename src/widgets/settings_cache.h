#pragma once
// The settings loader: reads the shop's settings (core/shop_settings.h) from
// the per-machine files and the settings tables and installs them, and the
// few reads that go with it (the last receipt number, the salesman box's
// items, the stored till number, the installed printers).
#include "core/connection.h"
#include "core/shop_settings.h"
#include "platform/printers.h"

#include <QString>
#include <QStringList>
#include <functional>

// --- operations -------------------------------------------------------------

// Reloads the whole settings value: reads every group into a new value, then
// installs it (Set_Settings) and the money and quantity formats, then runs
// the hooks. Database errors are not caught (DbError); one raised while
// reading leaves the settings and formats in force as they were, every value
// the old one. A member whose column is NULL keeps the value in force.
// On the shared connection from a window the settings are read off the
// window's thread (Read_Off_Window_Thread, window_reads.h: the notice after
// a moment; Esc gives the read up, false then, and the settings in force
// stay) and installed on the window's thread. Every window reads the value
// in force (Settings()); it is read again at the login, as the sales and
// payment windows open and after each save of the settings or of an
// employee on this till: another till's change shows here from then.
bool Load_Global_Settings(Connection& c);
bool Load_Global_Settings();   // on the shared connection
// The same with the printer names checked against these installed printers
// (those a window read already), the print system not asked again: each
// question to it is a round trip to the print server.
bool Load_Global_Settings(Connection& c, const Installed_Printers& printers);
// Its two halves, for a window that reads off its thread: the settings as
// the files and tables hold them now, read on c on any thread (the printers
// asked there too), from the settings from (those in force, whose values a
// NULL column keeps); and their installing on the window's thread, the
// hooks run with c.
Shop_Settings Read_Global_Settings(Connection& c, const Shop_Settings& from);
void Install_Global_Settings(const Shop_Settings& s, Connection& c);

// The last receipt number of today for this shop, till and cashier; else the
// text of "receipts\last_receipt_id.ini" [receipt] id (default "0").
QString Last_Receipt_Number(Connection& c);
QString Last_Receipt_Number();

// Puts the settings back to their process-start state (a default
// Shop_Settings: empty, false, 0). Tests.
void Reset_Global_Settings();

// --- windows ----------------------------------------------------------------
// Functions run at the end of every load, after the new settings are in
// force (the sales window registers one that fills its salesman box, till number,
// cashier and company name; see Salesman_Combo_Items and Stored_Till_Id).
// They run on the load's connection; errors they raise end the load.
using Settings_Loaded_Hook = std::function<void(Connection&)>;
int Add_Settings_Loaded_Hook(Settings_Loaded_Hook hook);   // returns an id
void Remove_Settings_Loaded_Hook(int id);

// Items of the sales window's salesman box: the codes of the active employees
// in ID order, each whose trimmed text is not empty kept as stored, then one
// empty entry.
QStringList Salesman_Combo_Items(Connection& c);
// "Privates\cashier_id.ini" [Cashier] ID; false (and no change) when the key
// is missing.
bool Stored_Till_Id(QString* value);

// --- printers ---------------------------------------------------------------
// The installed printers and the default printer's name that printer names
// are checked against: by default those of src/platform/printers.h; tests may
// replace them (empty functions go back to the print system).
void Set_Printer_Query(std::function<QStringList()> installedNames,
                       std::function<QString()> defaultName);
// The installed printers as that query answers them.
QStringList Installed_Printer_List();
