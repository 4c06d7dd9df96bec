#pragma once
// The database user that a non-administrator's free statement runs as. It
// holds SELECT on an explicit list and nothing else: no USAGE on a
// generator, no EXECUTE on a procedure, no right to define anything; so the
// engine itself refuses whatever such a statement would change, however it
// is written.
//
// The list: the shop's tables as this program makes them
// (Reader_Program_Tables) but those holding a secret column, and the
// program's own views of those ("V_" and the table's name) that name the
// columns this program defines for the table but the secret ones; the table
// itself is not granted (the engine has no column-level SELECT). Nothing
// else: a table or view the administrator makes later is readable only
// once the administrator grants it (GRANT SELECT ON <view> TO USER <the
// reader>), and such a grant is left alone unless it reads a secret. A
// grant an older version made beyond the list (it granted every table and
// view without a column named like a password) is revoked once, at the
// first start of this version.
//
// A secret column: one named like a password or a key (the employees' and
// the members' MI_MA), any column of the reader's own table, and a column
// computed from a secret column. A table, view or routine reads a secret
// when it holds one, or when its dependencies reach one, directly or
// through views, routines and computed columns; a routine whose reading
// its dependencies cannot show (a dynamic statement, an external body, a
// body the database does not hold) counts as reading one. At every start
// the reader's and PUBLIC's privileges are read with what everything reads
// (one statement), and every privilege of either on something that reads a
// secret, and every privilege of the reader's but SELECT, is revoked from
// whoever granted it and logged. Each free statement a non-administrator
// runs is looked at on its own connection, as the reader, between its
// prepare and its run (Reader_Grants_Held): the statement runs only when
// the reader holds nothing of that kind; otherwise no row of it is fetched,
// and the program's user takes such grants back (Take_Back_Reader_Grants).
// One the program's user may not revoke (a till's user that is neither
// SYSDBA, the database's owner nor the grantor) stays: the administrator
// is told on screen at the start, and the free statements stay refused
// until it is revoked. A role granted to the reader is never used: its
// connection names none.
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
// there and the program's user manages the server's users; then who may
// read what is read (one statement) and compared with the list. The views
// are made again when they are not as they should be, SELECT granted on
// every relation of the list the user lacks it on, when the program's
// tables are not the ones the grants were last made for, a view of the
// program's is amiss, or `definitionsChanged` (a table may have been
// dropped and made again under its name); what reads a secret is revoked at
// every start. What the program's user may not do on a shared server
// (create the user, grant, revoke another's grant) is left undone without
// an error (a revoke left undone is logged). A database already set up
// gets no definition and no write.
void Ensure_Reader_User(Connection& c, bool definitionsChanged = true);

// The shop's tables this program makes (the delivered ones and those the
// upgrade adds), the reader's own table aside: the reader reads each of
// them that holds no secret column, and the program's view of the two that
// do (the employees' and the members'); another that comes to hold one (a
// column computed from a password added by hand) is not read at all.
const QStringList& Reader_Program_Tables();

// True for a column holding a password or a key (by its name).
bool Is_Secret_Column(const QString& column);
// The view the reader reads a table with secret columns through.
QString Reader_View_Of(const QString& table);

// The parameters that open the database of c as the reader (DbError when
// the database names no reader).
ConnectionParams Reader_Params(Connection& c);

// What the reader must not hold (a grant that lets it read a secret, one of
// the reader's but SELECT), each named for a user:
// "YUAN_GONG_BIAO 的读取权限（授予所有用户）".
//
// The look at a free statement of a non-administrator, on the reader's own
// connection (`reader`, CURRENT_USER naming the reader) once the statement
// is prepared and before it runs: one small read of who may read what, in
// the connection's standing read-only read-committed transaction. The
// statement runs only when nothing is found. Why then and there: the engine
// checks a statement's rights as it prepares it, against the grants as last
// committed when its attachment first needs them (not as the statement's
// own snapshot saw them: a snapshot begun before a grant's commit still
// prepares with the grant), and keeps them for the attachment's life. A
// read after the prepare, of the grants as last committed, sees every grant
// the statement was prepared with; a grant committed after the prepare
// gives the statement nothing, and is seen by that read at worst (the
// statement is then refused, and the grant taken back). A read in the
// statement's snapshot, or before the prepare, would miss a grant committed
// in between. Nothing found, nothing is kept (Reader_Grants_Kept). DbError
// when the read fails.
QStringList Reader_Grants_Held(Connection& reader);
// What the program's user does about a look that found something: on c,
// in one transaction, who may read what is read again and what the reader
// must not hold is revoked, as at a start; the log says what was taken back
// once it is. A revoke refused for the user's rights is kept; any other
// failure (a lock, a cancel, the link lost) ends it all: DbError, and
// nothing is taken back. DbError too when the read fails or the database
// names no reader.
struct Reader_Grants {
    QStringList taken;   // revoked now
    QStringList kept;    // still there: the program's user may not revoke them
};
Reader_Grants Take_Back_Reader_Grants(Connection& c);
// What the last look in this process (a start's, a statement's) could not
// revoke.
QStringList Reader_Grants_Kept();
// The messages: grants revoked (the statement was not run), grants the
// program may not revoke (the free statements stay refused).
QString Reader_Grants_Taken_Text(const QStringList& taken);
QString Reader_Grants_Kept_Text(const QStringList& kept);
// The grants found and not taken back (the take-back failed, not for the
// user's rights): the statement was not run.
QString Reader_Grants_Not_Taken_Text(const QStringList& held);
