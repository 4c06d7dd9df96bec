#pragma once
// One send of a document that is written with its mark (core/document.h):
// the mark, and the numbers the document drew from generators (its number,
// its rows' ids), which a generator hands out outside any transaction. The
// writer of a document composed anew makes a Document_Send; the window that
// keeps the document across a commit whose outcome was not known
// (window_base/kept_document.h) keeps the same Document_Send with the
// document's values, so that the document sent again carries the same mark
// and writes the same numbers:
//
//   Order_Save_Result Save_Purchase_Order(Connection& c, Document_Send& send, ...)
//   {
//       Write_Document(c, send, [&]() -> qint64 {
//           const int number = int(send.Number(0, c, Document_Numbers::Purchase()));
//           ... the rows under the number ...
//           return number;   // the number the document is known by
//       });
//   }
//
// The numbers are drawn inside the write function: a number met stored
// already by another document (core/document_numbers.h) is given up with
// every other number of its kind the send holds, and the function runs
// again, drawing new ones; a document whose mark is found stored keeps what
// it was stored under.
#include "core/document.h"
#include "core/document_numbers.h"

#include <optional>
#include <vector>

class Document_Send {
public:
    // A new document: a new mark, no number drawn yet.
    Document_Send() : m_mark(Document_Mark::New()) {}
    explicit Document_Send(const Document_Mark& mark) : m_mark(mark) {}

    const Document_Mark& Mark() const { return m_mark; }
    // The mark a commit whose answer was lost gave back (the same mark with
    // the attachment to wait for).
    void Set_Mark(const Document_Mark& mark) { m_mark = mark; }

    // The document's index-th number, of the kind: the one an earlier send
    // (or an earlier run of this one) drew, else drawn now
    // (Document_Numbers::Next_Document_Number), kept for the next.
    qint64 Number(int index, Connection& c, const Document_Number_Kind& kind);
    // The index-th number as it stands (none drawn yet: nothing).
    std::optional<qint64> Drawn(int index) const;
    // Keeps a number drawn by an earlier send of the document that was kept
    // apart from this send (a settle sent again with its receipt number).
    void Keep_Number(int index, const Document_Number_Kind& kind, qint64 number);

    // True once a run of this send looked for the mark and did not find it
    // (the write function ran): the document was not stored before, and
    // what this send does not commit is not stored either.
    bool Not_Stored_Before() const { return m_notStoredBefore; }

private:
    friend Document_Write Write_Document(Connection& c, Document_Send& send,
                                        const std::function<qint64(int attempt)>& write);
    struct Slot {
        Document_Number_Kind kind;
        std::optional<qint64> number;
    };
    Slot& slot(int index);
    // Gives up every number of the kind (met stored already by another
    // document): the next run draws new ones.
    void forget(const Document_Number_Kind& kind);
    Document_Mark m_mark;
    std::vector<Slot> m_numbers;
    bool m_notStoredBefore = false;
};

// Write_Document with the send's mark (see core/document.h: stored once,
// storedBefore and reference when it was stored already, Document_Pending,
// Document_Outcome_Unknown with its mark; a number met stored already is
// drawn anew).
Document_Write Write_Document(Connection& c, Document_Send& send, const std::function<qint64(int attempt)>& write);
Document_Write Write_Document(Connection& c, Document_Send& send, const std::function<qint64()>& write);

// What the clerk is told when a document's save failed. A commit whose
// answer was lost (Document_Outcome_Unknown) or an earlier commit of the
// same document still under way (Document_Pending) says only its own
// message: the document may be stored, and nothing may claim it is not.
// Any other error: notSaved (e.g. "保存失败，进货单未保存：") and the error's
// text (User_Error_Text).
QString Document_Error_Text(const std::exception& e, const QString& notSaved = QString());
// True for the errors after which the document may be stored.
bool Document_May_Be_Stored(const std::exception& e);
