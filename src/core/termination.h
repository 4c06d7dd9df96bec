#pragma once
// Ending the program on SIGTERM (the desktop session ends, the shop PC shuts
// down) and SIGINT. The handler only writes to a pipe; the program's event
// loop reads it and runs the given function, which ends the program through
// its own exit path (transactions rolled back, the database closed).
//
// The database client library installs its own SIGINT and SIGTERM handlers
// when its engine starts, which would swallow both signals: every opening of
// a Connection takes them back (Reclaim_Termination_Signals).
#include <functional>

// The event loop reads the signal only between two events: while a long
// statement runs (the end-of-day totals, a warehouse rename) it waits. So the
// signal also wakes a thread of its own at once, which runs the canceller
// (set by the connection layer: it cancels the statement each open database
// attachment is running, so that the statement fails, its document rolls
// back and the loop gets to the signal), again each second while the loop
// has not taken the signal, and ends the process 4.5 s after the signal if
// the program is still there (the engine rolls back what was open).
void Set_Termination_Canceller(std::function<void()> cancel);

// Needs the application object. Later calls replace the function.
void Install_Termination_Signals(std::function<void(int signal)> onSignal);
// Puts this module's handlers back in place (no-op before the install).
void Reclaim_Termination_Signals();
// True once a SIGTERM or SIGINT has arrived (also while the event loop has
// not yet taken it: error handlers then stay silent).
bool Termination_Requested();
