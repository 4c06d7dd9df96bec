#pragma once
// Brings the shop database up to date in place: adds missing columns, creates
// missing tables and generators, drops obsolete columns, puts columns into
// their fixed order and fills new columns with their starting values. Every
// step tests first, so a database that is already up to date receives no DDL
// at all (several tills may start against one shared database).
#include "foundation/connection.h"

#include <QString>
#include <QStringList>

// Runs the upgrade on the connection. Database errors are not caught
// (DbError): the steps already done stay done, the rest does not run.
// Where the upgrade adds columns that saved grid layouts do not know, it
// reconnects the connection and sets the reset flag; while the flag is set,
// every saved grid layout of "Privates/" is deleted. resetGridLayouts (may be
// null) is read on entry and written on return: the main window keeps it for
// its whole life (false when it is created, never cleared).
void Upgrade_Schema(Connection& c, bool* resetGridLayouts = nullptr);

// Deletes every ".ini" file of "Privates/" whose name holds "dbgrid_" (letter
// case ignored): the saved grid layouts.
void Delete_Saved_Grid_Layouts();
