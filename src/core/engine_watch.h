#pragma once
// Every call the program makes to the database client on one thread, seen
// while a watch made on that thread lives: each statement run (its text,
// whether it defines, changes or drops a database object, whether it may
// change rows), each fetch of its rows, each transaction started, committed
// or rolled back, each attachment opened or closed (the last one's close
// shuts the embedded engine's database down, its cache written first), each
// with its time, and, when the watch asks, the records the engine read for
// the call, table by table (the attachment's own counters before and after
// the call: the rows a statement reads, whether through an index or in
// table order, however many it gives back).
//
// The watch stands in the calls' way itself: this library defines the
// client's entry points that run statements and start and end
// transactions, each handing the call on to the client library's own
// (core/engine_watch.cpp). A statement run through Qt's driver, the driver's
// own transactions around it, a look-up's direct calls and a definition
// helper's are seen alike: none has a road around it. In_Place() tells
// whether the process's calls do reach these entry points (a client library
// loaded ahead of this one would take them first); a test that relies on
// the watch checks it.
//
// The sibling Sql_Statement_Watch (core/sql_watch.h) sees the texts the SQL
// helpers send, as the program's own work notices need them; this one is
// for tests and benchmarks that must see everything the engine is asked.
#include <QHash>
#include <QString>
#include <functional>

struct Engine_Call {
    enum class Kind { Statement, Fetch, Start, Commit, Rollback, Attach, Detach };
    Kind kind = Kind::Statement;
    // Statement and Fetch: the statement's text as it was prepared.
    QString sql;
    // Statement: it defines, changes or drops a database object (the
    // engine's own type of the statement, or its first words where the
    // statement is run at once without one).
    bool definition = false;
    // Statement: it may change rows or definitions (anything but a query).
    // Commit: the transaction ran such a statement while a watch looked.
    bool changes = false;
    // Start: a read-only transaction.
    bool readOnly = false;
    // Commit and Rollback: the transaction goes on (retaining).
    bool retaining = false;
    // Fetch: a row came (false: the rows have ended).
    bool row = false;
    // The client returned an error.
    bool failed = false;
    // How long the call took, in milliseconds.
    double ms = 0;
    // With Reads::Counted: the records the engine read for this call on the
    // attachment, by the table's RDB$RELATION_ID (empty when it read none).
    QHash<int, qint64> reads;
    // With Reads::Counted, Commit and Rollback of a transaction that ran a
    // statement changing something: the pages the attachment fetched for
    // the call (a definition's work is done there: the rows an index is
    // built of are no records read); -1 otherwise.
    qint64 pages = -1;
};

class Engine_Call_Watch {
public:
    enum class Reads { Not_Counted, Counted };
    using Watch = std::function<void(const Engine_Call& call)>;
    // Sees the calls of the thread that makes it (the calls the watch itself
    // makes are not seen).
    explicit Engine_Call_Watch(Watch watch, Reads reads = Reads::Not_Counted);
    ~Engine_Call_Watch();
    Engine_Call_Watch(const Engine_Call_Watch&) = delete;
    Engine_Call_Watch& operator=(const Engine_Call_Watch&) = delete;

    // Whether the process's calls to the client reach the watch.
    static bool In_Place();

    Watch watch;
    Reads reads;
};
