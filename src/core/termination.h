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

// Needs the application object. Later calls replace the function.
void Install_Termination_Signals(std::function<void(int signal)> onSignal);
// Puts this module's handlers back in place (no-op before the install).
void Reclaim_Termination_Signals();
// True once a SIGTERM or SIGINT has been taken.
bool Termination_Requested();
