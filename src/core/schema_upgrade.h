#pragma once
// Brings the shop database up to date in place: adds missing columns, creates
// missing tables and generators, drops obsolete columns, puts columns into
// their fixed order and fills new columns with their starting values. Every
// step tests first, so a database that is already up to date receives no DDL
// at all (several tills may start against one shared database).
#include "core/connection.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <functional>

// Runs the upgrade on the connection. Database errors are not caught
// (DbError): the steps already done stay done, the rest does not run.
// Where the upgrade adds columns that saved grid layouts do not know, it
// reconnects the connection and sets the reset flag; while the flag is set,
// every saved grid layout of "Privates/" is deleted. resetGridLayouts (may be
// null) is read on entry and written on return: the main window keeps it for
// its whole life (false when it is created, never cleared).
void Upgrade_Schema(Connection& c, bool* resetGridLayouts = nullptr);

// Whether the item search table (lookup_sql.h) holds every item: made, kept
// by its trigger and filled by the upgrade (or the index's fill steps), and
// not being checked (after a session that did not end, until the index's
// check is through).
bool Item_Search_Table_Ready(Connection& c);
// The item search index (item_fragments.h): missing (a database the upgrade
// has not brought up to date), made and being filled (a search reads the
// items above the fill's mark by the plain containing scan;
// item_fragments_fill.h), or whole. One statement.
enum class Item_Index { Missing, Filling, Whole };
Item_Index Item_Fragments_State(Connection& c);
// Whether the index is made (filled or being filled).
bool Item_Fragments_Ready(Connection& c);
// Drops what the upgrade makes for the index (its tables, procedures,
// triggers and records, the quantities' indexes): the database as the
// version before the index had it, which the benchmarks and tests bring up
// to date again as a shop's first start does.
void Drop_Item_Search_Index(Connection& c);

// Every index the look-ups need (the statements of lookup_sql.h), each on
// the exact expression its statement compares: a computed-by index where
// the statement compares UPPER(col), a plain one where it compares the
// column.
struct Lookup_Index {
    QString name;
    QString table;
    QString expression;  // "UPPER(TIAO_MA)" or a column name
    bool descending = false;   // a column read highest first (ORDER BY ... desc)
};
QList<Lookup_Index> Lookup_Indexes();
// The statement that makes the index.
QString Lookup_Index_Ddl(const Lookup_Index& index);

// The last step of the upgrade: creates the look-up indexes that are
// missing. A table that does not exist is skipped; an index that cannot be
// created now (the table in use on the server) is left for the next start.
// Where windows paint (and c has no transaction open), each index is made on
// a connection and thread of their own (Write_In_Background) while they do.
// Returns the number of indexes created. With names given, only those
// indexes are made.
int Ensure_Lookup_Indexes(Connection& c, const QStringList& names = {});

// What of the upgrade stops the shop: an index it makes on a table that
// holds rows (the engine makes every writer of a table wait while it builds
// an index of it, and the build waits for the table's writers under way: no
// till sells meanwhile). Everything else it does takes a moment, or runs
// behind the till after it (shell/database_upkeep.h). While an
// Upgrade_Stop_Watch lives on a thread, the upgrade run there tells it of
// each such index before its build: the table, its rows (as its key's
// generator counted them) and the seconds the build is expected to take;
// and once more, over, when the build has ended (made or refused).
struct Upgrade_Stop {
    QString table;
    qint64 rows = 0;
    double seconds = 0;
    bool over = false;
};
class Upgrade_Stop_Watch {
public:
    explicit Upgrade_Stop_Watch(std::function<void(const Upgrade_Stop& stop)> told);
    ~Upgrade_Stop_Watch();
    Upgrade_Stop_Watch(const Upgrade_Stop_Watch&) = delete;
    Upgrade_Stop_Watch& operator=(const Upgrade_Stop_Watch&) = delete;
};
// The seconds an index's build takes per million rows of its table
// (measured on a shop of a million items, bench/README.md).
constexpr double Index_Build_Seconds_Per_Million_Rows = 2.5;
// What the upgrade's notice says of such a stop: empty for one expected to
// take under a second, and once it is over.
QString Upgrade_Stop_Text(const Upgrade_Stop& stop);

// Deletes every ".ini" file of "Privates/" whose name holds "dbgrid_" (letter
// case ignored): the saved grid layouts.
void Delete_Saved_Grid_Layouts();
