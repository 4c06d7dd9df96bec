#pragma once
// One document (a sale with its payment rows, a top-up, a purchase order, a
// count sheet, a transfer, a write-off, a return, a repayment) is written in
// ONE transaction, the same way everywhere:
//
//   const Document_Write w = Write_Document(c, [&] {
//       ... statements on c; stock, balances and points by relative updates ...
//   });
//   // w.attempts: transactions run (1 unless another writer collided)
//
// Write_Document begins a transaction, runs the function, commits. When the
// engine reports an update conflict or a deadlock (another till changed the
// same rows at the same moment), the transaction is rolled back and the whole
// function runs again, at most Document_Max_Attempts times. Any other error
// (and a conflict past the last attempt) rolls back and reaches the caller
// unchanged. The function must therefore be safe to run again: what it takes
// that a rollback does not undo (a generator value, a receipt number) it
// takes once, outside or guarded, and keeps across the runs. Nothing here
// talks to the user.
//
// Turns. A transaction that waited for another till's lock and lost to it
// would lose again and again if it simply ran anew: the other till, selling
// on, has usually begun its next document and taken the same rows before the
// rerun gets there. So a writer that lost a conflict takes the turn (the row
// of Document_Turn_Table, locked in a transaction of its own on the same
// attachment, never committed) before it runs again and holds it until its
// document is written or given up; every writer waits until no one holds the
// turn before it begins a document. The loser then meets only the documents
// already under way when it took the turn, and the other tills' next ones
// wait for it. A wait for the turn lasts Document_Turn_Wait_Seconds at most
// (a writer that holds it long, a till stopped while it held it); then the
// writer goes on without it. After Document_Turn_Timeouts such waits in a
// row the connection does not wait for the turn for
// Document_Turn_Rest_Seconds, so that a till stopped for good while it held
// the turn costs the others a few such waits now and then, not one a
// document. A database without the table (not upgraded yet) has no turns:
// a rerun then waits a short random pause instead.
#include "core/connection.h"

#include <functional>

// Attempts before an update conflict is given up and reaches the caller.
constexpr int Document_Max_Attempts = 200;
// The longest wait for the turn, in seconds.
constexpr int Document_Turn_Wait_Seconds = 2;
// Waits for the turn in a row that lasted the longest, after which a
// connection goes on without waiting for it for Document_Turn_Rest_Seconds.
constexpr int Document_Turn_Timeouts = 3;
constexpr int Document_Turn_Rest_Seconds = 30;
// The table of the turn: one row, ID 1 (made by the schema upgrade).
extern const char* const Document_Turn_Table;

struct Document_Write {
    int attempts = 0;   // transactions run; more than 1 after conflicts
};

// A lost link to the database. Before the commit was sent the transaction
// is gone and surely not committed: the connection is made again and the
// whole function runs again there (once; when no server answers, the error
// says so: DbError with connectionLost()). While the commit was under way
// nobody here knows whether it was stored: that is never run again, but
// raised as Document_Outcome_Unknown, so that the caller finds out before it
// writes the document again (by something the document alone holds, its
// receipt number).
class Document_Outcome_Unknown : public DbError {
public:
    Document_Outcome_Unknown(const QString& message, qint64 attachment)
        : DbError(message, QString(), true), m_attachment(attachment) {}
    // The engine's number of the attachment that committed (0 when not
    // known): while the engine still lists it, its transaction may yet end
    // either way.
    qint64 attachment() const { return m_attachment; }
private:
    qint64 m_attachment = 0;
};
// The message of Document_Outcome_Unknown.
extern const QString Document_Outcome_Unknown_Text;

// True when the engine still lists the attachment (MON$ATTACHMENTS) on the
// connection's database: a transaction of it may still end either way.
bool Attachment_Still_Known(Connection& c, qint64 attachment);

// For tests: runs on the document's connection just before each commit is
// sent (a test cuts the link there). Empty: none.
void Set_Document_Commit_Hook(std::function<void(Connection& c)> hook);

// attempt: 1 for the first run, 2 for the first rerun, ...
Document_Write Write_Document(Connection& c, const std::function<void(int attempt)>& write);
Document_Write Write_Document(Connection& c, const std::function<void()>& write);

// True for the engine's errors that a rerun of the whole transaction cures
// (update conflicts, deadlocks and lock conflicts between concurrent
// transactions), told by the engine's code, not by the message text.
bool Is_Update_Conflict(const DbError& e);
// The pause before the given rerun when the turn could not be had, in
// milliseconds (random, growing with the attempt, bounded).
int Document_Retry_Pause(int attempt);
