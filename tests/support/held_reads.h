#pragma once
// Tests of reads stopped while the engine is still at work: a statement that
// keeps the engine sorting for a long time (the client's own cancel does not
// reach a server's sort), whether it runs now, and a hold that keeps a read
// busy outside the engine until the test lets it go.
#include "core/connection.h"
#include "core/sql.h"

#include <condition_variable>
#include <memory>
#include <mutex>

// Tens of millions of rows sorted by their text before the first comes: a
// three-fold cross join of RDB$TYPES ordered by its text.
inline const QString Sorted_Statement = QStringLiteral(
    "select a.RDB$TYPE_NAME, b.RDB$TYPE_NAME, c.RDB$TYPE_NAME from RDB$TYPES a cross join RDB$TYPES b "
    "cross join RDB$TYPES c order by 1, 2, 3");

// How many attachments other than c's run Sorted_Statement now.
inline int Sorts_Running(Connection& c)
{
    return Sql_Value(c, QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE=1 "
                                       "and MON$ATTACHMENT_ID<>CURRENT_CONNECTION and MON$SQL_TEXT containing 'RDB$TYPES c'"))
        .toInt();
}

// Holds the reads that enter it until let go.
class Read_Hold {
public:
    // On the read's thread: waits until let go.
    void enter()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_cv.wait(lock, [this] { return m_open; });
    }
    bool entered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entered;
    }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_entered = false;
    bool m_open = false;
};

// Lets the hold go at the end of its scope, however the test ends there.
struct Read_Hold_Release {
    std::shared_ptr<Read_Hold> hold;
    ~Read_Hold_Release() { hold->letGo(); }
};
