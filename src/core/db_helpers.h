#pragma once
// Database access helpers: ids and document numbers from generators, the
// server's clock, metadata tests and schema changes. Names of tables, columns
// and generators are fixed identifiers of the program, pasted unquoted.
// Each helper comes in two forms: on the shared connection, and on a given one.
#include "core/connection.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the database defines: its tables with their columns in stored order,
// its generators and its indexes (names in upper case). Read once for an
// opening of a connection, with one query each for columns, tables,
// generators and indexes in one read-only transaction, and read again only
// after a definition has changed (Sql_Schema_Generation()). The metadata
// tests below answer from it.
struct Schema_Catalogue {
    QHash<QString, QStringList> columns;  // table -> its columns by position
    QSet<QString> tables;
    QSet<QString> generators;
    QSet<QString> indexes;
    // The length in characters of every CHAR and VARCHAR column, by
    // "TABLE.COLUMN".
    QHash<QString, int> textLengths;
};
// Kept for each connection and read again once it reopened or this program
// changed a definition; a catalogue read on another connection to the same
// database since this one opened serves it as well. The program's window
// thread never reads it itself: there a connection that does not hold it
// current waits for it read off the thread (Set_Catalogue_Wait), unless a
// transaction of its own is open on it (a definition it has not committed
// is seen only there). Raises DbError when the catalogue cannot be read,
// EAbort (core/dataset.h) when the user gave the wait up.
const Schema_Catalogue& Catalogue_Of(Connection& c);
// How the window thread waits for a catalogue it does not hold: wait reads
// Catalogue_Of on a connection of its own to c's database, on a thread of
// its own, while the window waits for it (widgets/window_reads.cpp sets it:
// Esc gives the wait up, and wait throws EAbort); it returns the catalogue,
// or nothing where it cannot wait (no windows), and c reads it itself.
using Catalogue_Wait = std::function<std::optional<Schema_Catalogue>(Connection& c)>;
void Set_Catalogue_Wait(Catalogue_Wait wait);
// True when c holds its catalogue current: Catalogue_Of sends nothing.
bool Catalogue_Held(const Connection& c);
// The next use reads the catalogue again.
void Forget_Catalogue(Connection& c);
// A catalogue that was current at schema generation `from` is taken as
// current now: for a Sql_Schema_Changed() that changed no definition.
void Keep_Catalogue_Across(Connection& c, quint64 from);
// Takes catalogue, current now and read on another connection to the same
// database (the upgrade's, on a thread of its own), as c's: c reads none.
void Keep_Catalogue(Connection& c, const Schema_Catalogue& catalogue);

// The engine's plan of a statement ("PLAN (SHANG_PIN_BIAO INDEX (...))"),
// prepared but not run. Raises DbError when it does not prepare.
QString Statement_Plan(Connection& c, const QString& sql);
// The engine's type of a statement, prepared but not run, as the client
// library names it (isc_info_sql_stmt_select, _insert, _update, _delete,
// _ddl, _exec_procedure, _select_for_upd ...); the text is sent as it
// stands. Raises DbError when it does not prepare.
int Statement_Type(Connection& c, const QString& sql);
// True for the types that return rows (select, select for update).
bool Statement_Type_Is_Query(int type);

// Raises DbError when the value cannot be read: the caller writes nothing.
int Next_Generator_Id(Connection& c, const QString& table);
int Current_Generator_Id(Connection& c, const QString& table);
int Peek_Generator_Id(Connection& c, const QString& table);
QDateTime Server_Now(Connection& c);
bool Table_Exists(Connection& c, const QString& table);
bool Generator_Exists(Connection& c, const QString& generator);
void Create_Generator(Connection& c, const QString& generator);
bool Column_Exists(Connection& c, const QString& column, const QString& table);
bool Index_Exists(Connection& c, const QString& index);
// The most characters a CHAR or VARCHAR column holds (from the catalogue);
// 0 for any other column, or one the database does not have.
int Column_Text_Length(Connection& c, const QString& table, const QString& column);
// The number of characters the engine counts in a text (a character beyond
// the 16-bit range is one, not two).
int Text_Characters(const QString& text);
// What a user reads when a text is longer than its column: the box's (or
// the grid column's) caption, the most characters the column holds and how
// many the text has.
QString Text_Too_Long_Message(const QString& caption, int limit, int length);
void Add_Column(Connection& c, const QString& column, const QString& table, const QString& type);
void Drop_Column(Connection& c, const QString& column, const QString& table);
// Renames the column; does nothing when it is missing.
void Rename_Column(Connection& c, const QString& column, const QString& newName, const QString& table);
// Does nothing when the column already stands at the position.
void Set_Column_Position(Connection& c, const QString& column, const QString& table, int position);
void Drop_Table(Connection& c, const QString& table);
void Drop_Generator(Connection& c, const QString& generator);
int Table_Column_Count(Connection& c, const QString& table);
int Column_Position(Connection& c, const QString& column, const QString& table);

inline int Next_Generator_Id(const QString& t) { return Next_Generator_Id(Shared_Connection(), t); }
inline int Current_Generator_Id(const QString& t) { return Current_Generator_Id(Shared_Connection(), t); }
inline int Peek_Generator_Id(const QString& t) { return Peek_Generator_Id(Shared_Connection(), t); }
inline QDateTime Server_Now() { return Server_Now(Shared_Connection()); }
inline bool Table_Exists(const QString& t) { return Table_Exists(Shared_Connection(), t); }
inline bool Generator_Exists(const QString& g) { return Generator_Exists(Shared_Connection(), g); }
inline void Create_Generator(const QString& g) { Create_Generator(Shared_Connection(), g); }
inline bool Column_Exists(const QString& col, const QString& t) { return Column_Exists(Shared_Connection(), col, t); }
inline void Add_Column(const QString& col, const QString& t, const QString& type) { Add_Column(Shared_Connection(), col, t, type); }
inline void Drop_Column(const QString& col, const QString& t) { Drop_Column(Shared_Connection(), col, t); }
inline void Set_Column_Position(const QString& col, const QString& t, int p) { Set_Column_Position(Shared_Connection(), col, t, p); }
inline void Drop_Table(const QString& t) { Drop_Table(Shared_Connection(), t); }
inline void Drop_Generator(const QString& g) { Drop_Generator(Shared_Connection(), g); }
inline int Table_Column_Count(const QString& t) { return Table_Column_Count(Shared_Connection(), t); }
inline int Column_Position(const QString& col, const QString& t) { return Column_Position(Shared_Connection(), col, t); }
