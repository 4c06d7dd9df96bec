#include "core/document_send.h"

#include "core/user_texts.h"

qint64 Document_Send::Number(int index, const std::function<qint64()>& draw)
{
    if (index < 0) index = 0;
    if (m_numbers.size() <= size_t(index)) m_numbers.resize(size_t(index) + 1);
    std::optional<qint64>& number = m_numbers[size_t(index)];
    if (!number) number = draw();
    return *number;
}

Document_Write Write_Document(Connection& c, Document_Send& send, const std::function<qint64(int attempt)>& write)
{
    send.m_notStoredBefore = false;
    return Write_Document(c, send.m_mark, std::function<qint64(int)>([&](int attempt) {
                              // Run only when the mark was not found stored.
                              send.m_notStoredBefore = true;
                              return write(attempt);
                          }));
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
    if (Document_May_Be_Stored(e)) return static_cast<const DbError&>(e).message();
    return notSaved + User_Error_Text(e);
}
