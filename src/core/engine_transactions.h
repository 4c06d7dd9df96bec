#pragma once
// Transactions of the engine's own kinds on a connection's attachment, beside
// the driver's (which always waits for another attachment's locks).
#include "core/connection.h"

// Runs one definition statement in a transaction of its own that never
// waits for another attachment's lock (a table another till holds is
// refused at once); raises DbError when it is refused or fails.
void Exec_Definition_No_Wait(Connection& c, const QString& sql);
