#pragma once
// The database user that a non-administrator's free statement runs as. It
// holds SELECT on an explicit list and nothing else: no USAGE on a
// generator, no EXECUTE on a procedure, no right to define anything; so the
// engine itself refuses whatever such a statement would change, however it
// is written.
//
// The list: the shop's tables as this program makes them
// (Reader_Program_Tables) but those holding a password or key column (the
// employees' and the members' MI_MA), and the program's own views of those
// ("V_" and the table's name) that leave the secret columns out; the table
// itself is not granted (the engine has no column-level SELECT). Nothing
// else: a table or view the administrator makes later is readable only
// once the administrator grants it (GRANT SELECT ON <view> TO USER <the
// reader>), and such a grant is left alone. A grant an older version made
// beyond the list (it granted every table and view without a column named
// like a password) is revoked once, at the first start of this version; a
// grant on a table holding a password whenever the grants are looked at
// (below).
//
// Each database has a user of its own, named with its password in
// CHA_XUN_YONG_HU_BIAO, a table the user may not read. On a server the user
// lives in the server's security database and is created by the upgrade
// when the program's user may create users (SYSDBA may; another user the
// server's administrator made may not, and the administrator then creates
// the reader with that name and password); the embedded engine checks no
// password, and there the grants alone decide.
#include "core/connection.h"

#include <QString>
#include <QStringList>

// The table naming the user and its password.
inline const QString Reader_Table = QStringLiteral("CHA_XUN_YONG_HU_BIAO");

// The step of the upgrade: the table and its row (a new user name and a
// random password the first time), the user on a server when it is missing
// there, the views without the secret columns (made again when their table's
// columns changed), SELECT on every relation of the list the user lacks it
// on, SELECT revoked on the tables holding a secret column (and, once, on
// whatever an older version granted beyond the list). What the program's
// user may not do on a shared server (create the user, grant) is left
// undone without an error. A database already set up gets no definition
// and no write, and its catalogue is not read again. The grants are looked
// at when the program's tables are not the ones they were last made for, or
// when `definitionsChanged` (a table may have been dropped and made again
// under its name).
void Ensure_Reader_User(Connection& c, bool definitionsChanged = true);

// The shop's tables this program makes (the delivered ones and those the
// upgrade adds), the reader's own table aside: the reader reads each of
// them that holds no secret column, and the view of each that does.
const QStringList& Reader_Program_Tables();

// True for a column holding a password or a key (by its name).
bool Is_Secret_Column(const QString& column);
// The view the reader reads a table with secret columns through.
QString Reader_View_Of(const QString& table);

// The parameters that open the database of c as the reader (DbError when
// the database names no reader).
ConnectionParams Reader_Params(Connection& c);
