/*
 * Holds the numbers a document has drawn in indexed slots, so that running its write again gets
 * the same ones from Number. When a number is met stored already, the callback passed along with
 * the mark empties the slots of that kind, and the next attempt draws afresh. The last two
 * functions keep failures that may have stored the document apart from the rest.
 */
#include "core/document_send.h"

#include "core/user_texts.h"

Document_Send::Slot& Document_Send::slot(int index)
{
    // Index 2 on an empty list makes three slots, the first two without a number.
    if (index < 0) index = 0;
    if (m_numbers.size() <= size_t(index)) m_numbers.resize(size_t(index) + 1);
    return m_numbers[size_t(index)];
}

qint64 Document_Send::Number(int index, Connection& c, const Document_Number_Kind& kind)
{
    Slot& s = slot(index);
    // A number kept under another kind came from a different generator and cannot be reused.
    if (!s.number || !(s.kind == kind)) {
        s.kind = kind;
        s.number = Document_Numbers::Next_Document_Number(c, kind);
    }
    return *s.number;
}

std::optional<qint64> Document_Send::Drawn(int index) const
{
    if (index < 0 || size_t(index) >= m_numbers.size()) return std::nullopt;
    return m_numbers[size_t(index)].number;
}

void Document_Send::Keep_Number(int index, const Document_Number_Kind& kind, qint64 number)
{
    Slot& s = slot(index);
    s.kind = kind;
    s.number = number;
}

void Document_Send::forget(const Document_Number_Kind& kind)
{
    for (Slot& s : m_numbers)
        if (s.kind == kind) s.number.reset();
}

Document_Write Write_Document(Connection& c, Document_Send& send, const std::function<qint64(int attempt)>& write)
{
    // Cleared first, so that it stays false when write is not run.
    send.m_notStoredBefore = false;
    return Write_Document(
        c, send.m_mark,
        std::function<qint64(int)>([&](int attempt) {
            // Run only when the mark was not found stored.
            send.m_notStoredBefore = true;
            return write(attempt);
        }),
        [&send](const Document_Number_Kind& kind) { send.forget(kind); });
}

Document_Write Write_Document(Connection& c, Document_Send& send, const std::function<qint64()>& write)
{
    return Write_Document(c, send, std::function<qint64(int)>([&](int) { return write(); }));
}

bool Document_May_Be_Stored(const std::exception& e)
{
    return dynamic_cast<const Document_Outcome_Unknown*>(&e) || dynamic_cast<const Document_Pending*>(&e);
}

QString Document_Error_Text(const std::exception& e, const QString& notSaved)
{
    // The notSaved text is left out here, since it would deny a document that may be stored.
    if (Document_May_Be_Stored(e)) return static_cast<const DbError&>(e).message();
    return notSaved + User_Error_Text(e);
}
