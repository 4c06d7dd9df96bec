#pragma once
// A read a window's command needs before it goes on (a scan's item, the
// member of a typed card, a line's rules), off the window's thread: on the
// window's kept session (Window_Read_Session), waiting as
// Run_Command_Waiting does (database_wait.h): a quick answer without a turn
// of the loop, a slow one with the notice over window, Esc gives the read
// up. The keys typed meanwhile are kept and handed on afterwards (keepKeys).
//
// read runs on the session's thread with the session's connection; it keeps
// what it read in what it holds itself (a shared pointer), never in the
// window, which it may outlive:
//
//   auto rows = std::make_shared<Lookup_Rows>();
//   if (!Read_Waiting(this, [rows, card](Connection& c) { *rows = Read_Small(c, sql, {card}); }))
//       return;   // given up: nothing changed
//
// A null window (a free function's read, Waiting_Window() with no window
// active) reads on a session of its own for the one read.
//
// False when the user gave the read up. What read threw is thrown here. A
// program without its link to the database (the shared connection not
// open) runs read here on the shared connection, which says why it cannot.
#include "core/connection.h"
#include "core/lookup_statements.h"

#include <functional>

class Background_Session;
class QWidget;

bool Read_Waiting(QWidget* window, const std::function<void(Connection& c)>& read, bool keepKeys = true);

// A read of a function many windows call with a connection (the shop's
// settings, a pick list, an employee's right): when c is the shared
// connection, used on the program's thread outside a transaction of its
// own while a window is there to wait in (Waiting_Window, progress_window.h,
// else a window shown),
// read runs as Read_Waiting runs it over that window, false when given up;
// else read runs here on c (a connection of another thread, a transaction
// under way, the program's start), true.
bool Read_Off_Window_Thread(Connection& c, const std::function<void(Connection& c)>& read, bool keepKeys = true);

// The window's kept session of its reads: a Background_Session made as a
// child of the window at its first read and kept for the next ones, closed
// with the kept writers (Release_Kept_Sessions, core/background_session.h).
Background_Session& Window_Read_Session(QWidget* window);

class TZQuery;

// A dataset's statement as it runs (its text, the sort's ORDER BY included,
// and its parameters' values in the places they stand), taken on the
// window's thread so that it can be read on another: read gives every row,
// open hands them to the query (which then sends nothing itself). The query
// reads every row as it opens (not a paged list: those read off the thread
// on their own).
struct Query_Read {
    explicit Query_Read(const TZQuery& query);
    QString sql;
    QVariantList params;
    Lookup_Rows rows;
    void read(Connection& c);
    // Opens the query on the rows read, unless its statement changed
    // meanwhile (false then: the query stays as it was).
    bool open(TZQuery& query);
};

// Opens the query on its rows read off the window's thread, waiting as
// Read_Waiting does: false when given up (the query stays as it was). What
// a command reads into a dataset before it goes on; a window's opening uses
// Open_And_Fill (window_fill.h).
bool Open_Waiting(QWidget* window, TZQuery& query, bool keepKeys = true);
