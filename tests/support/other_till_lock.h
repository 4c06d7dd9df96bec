#pragma once
// Another till that holds a row, for tests of documents written off the
// window's thread (core/background_write.h): on a thread and a connection of
// its own it runs an update in a transaction it keeps open, so that a
// document writing the same row waits for its lock, until the test lets it
// go; then it commits or rolls back. A guard lets go by itself after ten
// seconds, so that a save that held the window's thread meanwhile fails its
// test instead of hanging it.
#include "core/connection.h"

#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QTimer;

class Other_Till_Lock {
public:
    enum class End { Commit, Rollback };
    Other_Till_Lock(const ConnectionParams& params, const QString& update, const QVariantList& values, End end);
    ~Other_Till_Lock();   // lets go and waits for the till's thread
    Other_Till_Lock(const Other_Till_Lock&) = delete;
    Other_Till_Lock& operator=(const Other_Till_Lock&) = delete;

    // Waits until the update has run: false when it failed.
    bool Held();
    void Let_Go() { m_letGo = true; }

    // A timer turning in the loop of a write's wait (while
    // Background_Write_Running): it counts its turns, runs firstTurn at the
    // first, and lets go once a statement of another attachment whose text
    // contains words is seen running (monitor's look at the engine's
    // monitoring tables): the write waits for this till's lock.
    void Watch_Write(Connection& monitor, const QString& words, std::function<void()> firstTurn = {});
    // The same watch on a thread of its own, for a write that waits for
    // this till's lock on the thread the test runs on (a login's): a
    // connection of its own (params) looks at the monitoring tables until
    // a statement of another attachment whose text contains words is seen
    // running, then lets go.
    void Let_Go_When_Waited_On(const ConnectionParams& params, const QString& words);
    int Turns() const { return m_turns; }
    bool Waited() const { return m_waited.load(); }

private:
    std::atomic<int> m_state{0};   // 1 held, -1 failed
    std::atomic<bool> m_letGo{false};
    std::thread m_thread;
    std::thread m_watcher;
    std::unique_ptr<QTimer> m_watch;
    int m_turns = 0;
    std::atomic<bool> m_waited{false};
};
