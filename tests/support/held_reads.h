#pragma once
// Tests of reads stopped while the engine is still at work: a statement that
// keeps the engine sorting for a long time (the client's own cancel does not
// reach a server's sort), whether it runs now, and a hold that keeps a read
// busy outside the engine until the test lets it go, and a statement held on
// its way to the engine.
#include "core/background_read.h"
#include "core/connection.h"
#include "core/sql.h"
#include "support/window_thread_watch.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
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
    const Test_Own_Statements own;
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

// Holds a read at one of its steps, which the code under test tells a hook
// on the read's thread as it comes to each: hook() holds the read there the
// first time the step comes, until let go (at the latest when the hold
// ends); the other steps pass.
template <class Step>
class Step_Hold {
public:
    explicit Step_Hold(Step at) : m_at(at) {}
    ~Step_Hold() { letGo(); }
    Step_Hold(const Step_Hold&) = delete;
    Step_Hold& operator=(const Step_Hold&) = delete;
    std::function<void(Step)> hook() const
    {
        return [hold = m_hold, at = m_at, taken = m_taken](Step step) {
            if (step == at && !taken->exchange(true)) hold->enter();
        };
    }
    // The read is held at the step now (or was, and has been let go).
    bool entered() { return m_hold->entered(); }
    void letGo() { m_hold->letGo(); }

private:
    Step m_at;
    std::shared_ptr<Read_Hold> m_hold = std::make_shared<Read_Hold>();
    std::shared_ptr<std::atomic<bool>> m_taken = std::make_shared<std::atomic<bool>>(false);
};

// A statement seen on its way through the SQL helpers: where it runs, and,
// off the window's thread, held there until released (on the window's
// thread it would hold the window), 30 seconds at most. The statement is
// the one given, or any the match takes. Installed while it lives.
struct Held_Statement {
    struct State {
        QSemaphore release;
        std::atomic<int> seen{0};
        std::atomic<bool> onWindowThread{false};
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    explicit Held_Statement(const QString& statement)
        : Held_Statement([statement](const QString& sql) { return sql == statement; })
    {
    }
    explicit Held_Statement(std::function<bool(const QString& sql)> matches)
    {
        QThread* windowThread = QThread::currentThread();
        Set_Sql_Statement_Observer([held = state, windowThread, matches](const QString& sql, int) {
            if (!matches(sql)) return;
            ++held->seen;
            if (QThread::currentThread() == windowThread) {
                held->onWindowThread = true;
                return;
            }
            (void)held->release.tryAcquire(1, 30000);
        });
    }
    ~Held_Statement()
    {
        state->release.release(100);
        (void)Wait_For_Stopped_Reads(30000);
        Set_Sql_Statement_Observer({});
    }
    Held_Statement(const Held_Statement&) = delete;
    Held_Statement& operator=(const Held_Statement&) = delete;
    State* operator->() const { return state.get(); }
};
