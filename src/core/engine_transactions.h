#pragma once
// Transactions of the engine's own kinds on a connection's attachment, beside
// the driver's (which always waits for another attachment's locks).
#include "core/connection.h"

// Runs one definition statement in a transaction of its own that never
// waits for another attachment's lock (a table another till holds is
// refused at once); raises DbError when it is refused or fails.
void Exec_Definition_No_Wait(Connection& c, const QString& sql);

// A read-only snapshot transaction on the connection's attachment, held
// while it lives: the record versions that later transactions replace are
// kept for it (not collected as garbage) until it goes.
class Snapshot_Hold {
public:
    explicit Snapshot_Hold(Connection& c);
    ~Snapshot_Hold();
    Snapshot_Hold(const Snapshot_Hold&) = delete;
    Snapshot_Hold& operator=(const Snapshot_Hold&) = delete;
private:
    // The client library's handles (isc_db_handle, isc_tr_handle).
    unsigned m_db = 0;
    unsigned m_tr = 0;
};
