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
#include "core/document_numbers.h"

#include <functional>
#include <optional>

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
    // With a mark: it was stored already, nothing was written now.
    bool storedBefore = false;
    // With a mark: the number or id written with it (now, or before).
    qint64 reference = 0;
};

// A document's mark: a value the writer makes once, when it composes the
// document (Document_Mark::New(), 128 random bits: no other till, and no
// other document of this one, ever holds it), and keeps with the document's
// values until the document is known stored. Write_Document given a mark
// writes it in the document's own transaction, into Document_Mark_Table,
// whose key refuses a second row of one mark; and every run first looks
// whether the mark is stored already: then nothing is written, and the
// caller is told so (Document_Write::storedBefore) with the number or id
// written with the mark. So a document sent again after its outcome was
// not known is stored once, whatever number it took and whoever took the
// same number meanwhile.
//
// The caller keeps the mark and the document's values together and sends
// them again unchanged; a document composed anew (other values) takes a new
// mark. A database without the table (not upgraded yet) keeps no marks:
// there a document is written without its mark.
struct Document_Mark {
    // The mark, as the engine's UUID text (36 characters); empty: none.
    QString id;
    // The engine's number of the attachment whose commit of this document
    // was cut (Document_Outcome_Unknown gives it; 0: none). While the engine
    // still lists it, that commit may still end either way: the document is
    // not written or read as stored (Document_Pending).
    qint64 attachment = 0;

    // A new mark, for a newly composed document.
    static Document_Mark New();
    bool isNull() const { return id.isEmpty(); }
};
// The table of the marks (made by the schema upgrade): BIAO_JI, the mark
// (16 bytes, the primary key), DAN_HAO, the number or id written with it,
// and SHI_JIAN, when it was written.
extern const char* const Document_Mark_Table;

// A lost link to the database. Before the commit was sent the transaction
// is gone and surely not committed: the connection is made again and the
// whole function runs again there (once; when no server answers, the error
// says so: DbError with connectionLost()). While the commit was under way
// nobody here knows whether it was stored: that is never run again, but
// raised as Document_Outcome_Unknown. A document with a mark is sent again
// with mark() (the same mark, with the attachment to wait for): it is then
// stored once. A document without one says only that its outcome is not
// known (Document_Outcome_Unmarked_Text).
class Document_Outcome_Unknown : public DbError {
public:
    Document_Outcome_Unknown(const QString& message, qint64 attachment, const Document_Mark& mark = {})
        : DbError(message, QString(), true), m_attachment(attachment), m_mark(mark)
    {
        m_mark.attachment = attachment;
    }
    // The engine's number of the attachment that committed (0 when not
    // known): while the engine still lists it, its transaction may yet end
    // either way.
    qint64 attachment() const { return m_attachment; }
    // The document's mark with that attachment (empty id: no mark).
    Document_Mark mark() const { return m_mark; }
private:
    qint64 m_attachment = 0;
    Document_Mark m_mark;
};
// The messages of Document_Outcome_Unknown: a document with a mark, which
// is stored once however often it is saved again, and one without.
extern const QString Document_Outcome_Unknown_Text;
extern const QString Document_Outcome_Unmarked_Text;

// A document sent again while the engine still lists the attachment whose
// commit of it was cut: nothing was written; the message
// (Document_Pending_Text) asks to save again a little later.
class Document_Pending : public DbError {
public:
    explicit Document_Pending(const QString& message) : DbError(message) {}
};
extern const QString Document_Pending_Text;

// True when the engine still lists the attachment (MON$ATTACHMENTS) on the
// connection's database: a transaction of it may still end either way.
bool Attachment_Still_Known(Connection& c, qint64 attachment);

// For tests: runs on the document's connection just before each commit is
// sent (a test cuts the link there). Empty: none.
void Set_Document_Commit_Hook(std::function<void(Connection& c)> hook);

// Numbers met stored. A run refused because a number or id it wrote is
// stored already by another document (Document_Numbers::Taken_Kind: the
// generator lost steps with a server lost before a commit) is rolled back;
// a document whose mark is found stored then is stored (storedBefore), never
// renumbered; else the generator is moved past the highest number stored
// and the whole function runs again (numbersTaken tells the document's
// kept numbers of that kind to be drawn anew), Document_Renumber_Rounds
// runs at most (then DbError with Document_Numbers::Numbers_Clash_Text).
constexpr int Document_Renumber_Rounds = 5;

// attempt: 1 for the first run, 2 for the first rerun, ...
Document_Write Write_Document(Connection& c, const std::function<void(int attempt)>& write);
Document_Write Write_Document(Connection& c, const std::function<void()>& write);
// A document with its mark (see above). The function returns the number or
// id the document is known by (0: none), written with the mark. When the
// mark is found stored, the function does not run (storedBefore). Raises
// Document_Pending while the mark's attachment is still listed, and
// Document_Outcome_Unknown (with mark()) when the commit's answer is lost.
Document_Write Write_Document(Connection& c, const Document_Mark& mark, const std::function<qint64(int attempt)>& write);
Document_Write Write_Document(Connection& c, const Document_Mark& mark, const std::function<qint64()>& write);
// The same, numbersTaken called with the kind of a number met stored
// before the function runs again (Document_Send gives up its numbers of
// that kind).
Document_Write Write_Document(Connection& c, const Document_Mark& mark, const std::function<qint64(int attempt)>& write,
                              const std::function<void(const Document_Number_Kind&)>& numbersTaken);
// Whether the mark is stored, and the number or id written with it; raises
// DbError when it cannot be read. Nothing when the database keeps no marks.
std::optional<qint64> Stored_Document_Mark(Connection& c, const Document_Mark& mark);

// True for the engine's errors that a rerun of the whole transaction cures
// (update conflicts, deadlocks and lock conflicts between concurrent
// transactions), told by the engine's code, not by the message text.
bool Is_Update_Conflict(const DbError& e);
// The pause before the given rerun when the turn could not be had, in
// milliseconds (random, growing with the attempt, bounded).
int Document_Retry_Pause(int attempt);
