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

// The last step of the upgrade: creates, when missing, the expression
// indexes the till's look-ups compare on (UPPER(TIAO_MA), UPPER(ID),
// UPPER(PIN_MING), UPPER(JIAN_MA) and UPPER(HUO_HAO) of SHANG_PIN_BIAO,
// UPPER(ID1) of DUO_JI_JIA_GE_BIAO), so
// that they do not scan the tables. A table that does not exist is skipped;
// an index that cannot be created now (the table in use on the server) is
// left for the next start. Returns the number of indexes created.
int Ensure_Lookup_Indexes(Connection& c);

// Deletes every ".ini" file of "Privates/" whose name holds "dbgrid_" (letter
// case ignored): the saved grid layouts.
void Delete_Saved_Grid_Layouts();
