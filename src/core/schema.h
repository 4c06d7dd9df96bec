#pragma once
// The delivered shop database: created from the scripts in schema/ (the base
// tables, domains and generators, then the first-start rows), as a shop
// receives it.
#include "core/connection.h"

#include <QString>
#include <QStringList>

// Splits a script into statements at semicolons outside quotes; COMMIT lines
// and comments are dropped.
QStringList Split_Sql_Script(const QString& script);
// The two delivered scripts, built into the program.
QString Delivered_Schema_Script();
QString Delivered_Rows_Script();
// Creates an empty database file (embedded when params.host is empty, else on
// the server) with page size 16384 and UTF8; false with error text on failure.
bool Create_Empty_Database(const ConnectionParams& params, QString* error);
// Runs every statement of a script in one transaction.
void Run_Sql_Script(Connection& c, const QString& script);
// Creates the database file of params.database with the delivered tables and
// rows, brought up to date (Upgrade_Schema) when `upgraded`. The file is
// made with forced writes off and gets them back on at the end. False (and
// nothing left behind) on failure.
bool Create_Delivered_Database(const ConnectionParams& params, QString* error, bool upgraded = false);
// A new shop's embedded database at `path`: the delivered one, up to date,
// made under a temporary name and renamed into place when complete.
bool Create_Shop_Database(const QString& path, QString* error);
// Turns the database's forced writes (every commit synced to disk) on or off.
bool Set_Forced_Writes(const ConnectionParams& params, bool on, QString* error);
// Brings the shop database up to date at a login (Upgrade_Schema). A new
// shop database on a server (no sale line yet) is changed with its forced
// writes off, from the upgrade's first definition to its end: its hundreds
// of definitions, each committed, need not wait for the server's disk. They
// come back on at the end, also at the next login after a run cut short.
void Upgrade_Shop_Database(Connection& c, bool* resetGridLayouts = nullptr);
