#pragma once
// The database user that a non-administrator's free statement runs as. It
// holds SELECT on the shop's tables and views and nothing else: no USAGE on
// a generator, no EXECUTE on a procedure, no right to define anything; so
// the engine itself refuses whatever such a statement would change, however
// it is written.
//
// No password is readable by it. A table with a password or key column
// (the employees' and the members' MI_MA) is read through a view of the
// same name with "V_" in front that leaves those columns out; the table
// itself is not granted (the engine has no column-level SELECT), and a
// grant an older version made on it is revoked.
//
// Each database has a user of its own, named with its password in
// CHA_XUN_YONG_HU_BIAO, a table the user may not read. On a server the user
// lives in the server's security database and is created by the upgrade
// when the program's user may create users; the embedded engine checks no
// password, and there the grants alone decide.
#include "core/connection.h"

#include <QString>

// The table naming the user and its password.
inline const QString Reader_Table = QStringLiteral("CHA_XUN_YONG_HU_BIAO");

// The step of the upgrade: the table and its row (a new user name and a
// random password the first time), the user on a server when it is missing
// there, the views without the secret columns (made again when their table's
// columns changed), SELECT on every table and view the user lacks it on but
// those holding a secret column, and SELECT on those revoked. What the
// program's user may not do on a shared server (create the user, grant) is
// left undone without an error. A database already set up gets no
// definition and no write. The grants are looked at when the shop's tables
// are not the ones they were last made for, or when `definitionsChanged`
// (a table may have been dropped and made again under its name).
void Ensure_Reader_User(Connection& c, bool definitionsChanged = true);

// True for a column holding a password or a key (by its name).
bool Is_Secret_Column(const QString& column);
// The view the reader reads a table with secret columns through.
QString Reader_View_Of(const QString& table);

// The parameters that open the database of c as the reader (DbError when
// the database names no reader).
ConnectionParams Reader_Params(Connection& c);
