#pragma once
// Look-ups that run on every scan and every typed key (an item by its
// barcode, the rule of its category, its quantity tiers, the live hit
// list): prepared once per connection and run, through the database
// client directly, in a read-only read-committed transaction of their own
// on the connection's attachment. Such a transaction sees every commit as
// soon as it is made and holds nothing back on the server, so it stays
// open; the statements stay prepared with it.
//
// Qt's driver cannot do this: a statement it keeps prepared is bound to the
// transaction it first ran in, and it asks the catalogue about every money
// column of a result again and again.
//
// The statements are let go (and the transaction ended) when the connection
// closes, before this process changes a definition on the connection
// on any connection (Sql_Exec of CREATE/ALTER/DROP), when the schema generation moves on, and
// after a failed run (which is then tried once more on fresh statements).
//
// Parameters are positional ('?'); text goes over as UTF-8 text, whole
// numbers as numbers, an invalid or null QVariant as NULL. Values come back
// in the dataset layer's canonical types (money exactly, as Currency; text
// blobs as QString).
#include "core/connection.h"
#include "core/dataset.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

struct Lookup_Rows {
    QList<TFieldDef> fields;
    QList<QVariantList> rows;
    int indexOf(const QString& name) const;   // -1 when missing (case-insensitive)
};

// Runs a prepared look-up on the connection; at most maxRows rows are
// fetched (all when negative). Raises DbError on failure.
Lookup_Rows Run_Lookup(Connection& c, const QString& sql, const QVariantList& params = {}, int maxRows = -1);

// The rows of a look-up read on demand (a list read a page at a time): its
// statement is kept prepared on the connection with the look-ups', but it
// runs in a read-only snapshot transaction of its own, begun when the
// cursor opens and ended when it closes, so rows read later are of the same
// moment as the first (as with a statement run through Qt's driver). While
// the cursor is open the statement is its alone: a look-up or cursor of the
// same text meanwhile prepares one of its own. Raises DbError on failure
// (opening is tried once more on fresh statements, as Run_Lookup does).
//
// A statement a user typed is not kept (keepPrepared false): it is prepared
// for the cursor alone and runs as Qt's driver runs a statement, in a
// snapshot transaction that may write, committed when the cursor closes.
class Lookup_Cursor {
public:
    Lookup_Cursor(Connection& c, const QString& sql, const QVariantList& params = {}, bool keepPrepared = true);
    ~Lookup_Cursor();
    Lookup_Cursor(const Lookup_Cursor&) = delete;
    Lookup_Cursor& operator=(const Lookup_Cursor&) = delete;
    // The result's columns (valid while the cursor lives).
    const QList<TFieldDef>& Fields() const;
    // The next row; false after the last, when the cursor has closed.
    bool Next(QVariantList& row);
    // The same, reading no value that would take the row past `room` bytes
    // (Held_Bytes; no bound when negative): a text or byte blob is measured
    // before it is read and as its pieces come, never read whole first. A
    // row that would pass it gives false with *over set; the row is left
    // unread and the cursor stays open.
    bool Next(QVariantList& row, qint64 room, bool* over);
    // Closes early (also done by the destructor).
    void Close();

private:
    struct State;
    std::unique_ptr<State> d;
};

// The columns of a statement Qt's Firebird driver has prepared (q), each
// as a look-up's column, from what the client described at the preparing:
// nothing is sent (the driver, asked for its record, asks the catalogue
// about each money column of it). Nothing when q holds no such statement.
std::optional<QList<TFieldDef>> Driver_Statement_Columns(const QSqlQuery& q);

// Runs one statement, prepared for this run only, in a read-only snapshot
// transaction of its own that waits at most lockTimeoutSeconds for a lock,
// reads at most maxRows rows and no row that would take the rows' values
// past maxBytes (Held_Bytes; no bound when negative; a blob is measured
// before it is read and as it is read, never read whole first; *cut, when
// given, says whether and where rows were left) and rolls the transaction
// back before returning: nothing the statement did stays, and nothing stays
// locked or in use. With `arrived`, each row goes there as soon as it is
// read (with the result's columns) instead of into the result, which then
// holds the columns only. With `at`, the caller acts at two moments of the
// run, on the connection's thread: Prepared (the engine has prepared the
// statement and checked the rights it runs with; nothing of it has run)
// and Opened (it runs, no row is fetched yet). What `at` throws ends the
// run there: nothing is fetched, the transaction rolls back.
using Row_Arrived = std::function<void(const QList<TFieldDef>& fields, QVariantList&& row)>;
enum class Read_Only_Step { Prepared, Opened };
using Read_Only_Steps = std::function<void(Read_Only_Step)>;
Lookup_Rows Run_Read_Only_Statement(Connection& c, const QString& sql, const QVariantList& params,
                                    int lockTimeoutSeconds, int maxRows = -1, qint64 maxBytes = -1,
                                    Held_Cut* cut = nullptr, const Row_Arrived& arrived = {},
                                    const Read_Only_Steps& at = {});

// A small read a user waits on (a pick list, a setting, a right, a number
// peeked): with no transaction of ours open on the connection it runs as a
// look-up in the connection's standing read-only transaction, so it starts
// no transaction in the engine (each start writes the database's header
// page, forced to disk: on a busy disk that alone can hold the window for a
// while); inside our open transaction it runs there and sees what that
// transaction wrote (values then as the driver gives them, the columns by
// name only). maxRows as Run_Lookup's. The statement may name its
// parameters (":NAME"): each place takes the next value, in order, as
// Sql_Exec binds them. Raises DbError on failure.
Lookup_Rows Read_Small(Connection& c, const QString& sql, const QVariantList& params = {}, int maxRows = -1);

// The first row of a small read as a record (its columns by name); an empty
// record when there is no row.
QSqlRecord Read_Small_Record(Connection& c, const QString& sql, const QVariantList& params = {});

// The number the engine will give the next transaction started in the
// database, asked of the attachment without starting one (for tests and
// the bench: how many transactions a piece of work started).
qint64 Engine_Next_Transaction(Connection& c);

// Lets go of the look-ups prepared on the named connection and ends their
// transaction (nothing when there are none).
void Release_Lookups(const QString& connectionName);
// The same for every connection (before a definition changes: a prepared
// statement keeps the tables it reads in use).
void Release_All_Lookups();

// How many statements are prepared on the connection now (for tests).
int Prepared_Lookup_Count(const Connection& c);

// A read-only dataset holding the rows of one prepared look-up, for code
// that reads a row through the dataset API.
class TLookupQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TLookupQuery(QObject* parent = nullptr);
    // Runs the look-up and opens on its first row.
    void Open_Lookup(Connection& c, const QString& sql, const QVariantList& params = {}, int maxRows = -1);
    // Opens on rows a look-up has already read.
    void Open_Rows(Lookup_Rows rows);

protected:
    void DoOpen() override;
    void DoClose() override;

private:
    Lookup_Rows m_pending;
};
