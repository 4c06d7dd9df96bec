#pragma once
// The one road by which a read runs off the window's thread: on a connection
// of its own in a thread of its own, so that the window stays usable (paints,
// takes keys and clicks) while the engine works. A newer start, cancel() or
// the owner's end drops a read still running: its statement is cancelled in
// the engine, and nothing of it reaches the owner's thread afterwards.
//
// The work gets a Background_Job: the read's connection (opened on first
// use), whether the read is being stopped, and post() to hand something to
// the owner's thread while it goes on reading (the first rows of a result
// whose further rows are read as they are wanted: Background_Query). When
// the work returns, done(error) runs on the owner's thread.
//
// A window's totals, the free SQL window's statement and every off-thread
// opening of a query (background_query.h) run here.
#include "core/connection.h"
#include "core/dialogs.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class Background_Read;

class Background_Job {
public:
    // The read's own connection, opened on first use; DbError (a user's
    // text) when it cannot be opened.
    Connection& connection();
    // True once the read is cancelled or dropped: the work should end.
    bool stopped() const;
    // Runs f on the owner's thread, unless the read is cancelled, dropped
    // or replaced before it gets there.
    void post(std::function<void()> f) const;

private:
    friend class Background_Read;
    struct State;
    Background_Job(Background_Read* owner, std::shared_ptr<State> state) : m_owner(owner), m_state(std::move(state)) {}
    Background_Read* m_owner;
    std::shared_ptr<State> m_state;
    std::unique_ptr<Connection> m_connection;
};

class Background_Read : public QObject {
public:
    explicit Background_Read(QObject* parent = nullptr);
    ~Background_Read() override;

    // Runs work on a new connection to params' database, then done(error) on
    // this object's thread (error empty when work returned, else the text a
    // user may read). A read still running is cancelled first.
    void start(const ConnectionParams& params, std::function<void(Connection&)> work,
               std::function<void(const QString& error)> done);
    void start(const ConnectionParams& params, std::function<void(Background_Job&)> work,
               std::function<void(const QString& error)> done);
    // Waits for the running read and hands its result over now (false when
    // none was running).
    bool finish();
    // Cancels the running read (its statement in the engine) and waits for
    // its thread; its done and posts never run.
    void cancel();
    bool running() const { return m_thread.joinable(); }

private:
    friend class Background_Job;
    void deliver(std::shared_ptr<Background_Job::State> state);
    std::thread m_thread;
    std::shared_ptr<Background_Job::State> m_state;
};

// Cancels the statement the named connection runs now (from any thread);
// the statement fails with the engine's cancel error.
void Cancel_Running_Statement(const QString& connectionName);

// A window's totals read in the background: work(connection) gives the
// totals, show(totals) fills the boxes on the window's thread, but only while
// the search that asked for them (run) is still the newest and its totals
// are still pending; a failed read tells the user to search again.
template <class Totals, class Work, class Show>
void Start_Totals_Read(Background_Read& read, const int& newestRun, bool& pending, Work work, Show show)
{
    const int run = newestRun;
    auto result = std::make_shared<Totals>();
    read.start(
        Shared_Connection().params(), std::function<void(Connection&)>([result, work](Connection& c) { *result = work(c); }),
        [&newestRun, &pending, run, result, show](const QString& error) {
            if (run != newestRun || !pending) return;
            pending = false;
            if (!error.isEmpty()) {
                Show_Message(QStringLiteral("读取合计失败，请重新查询。"));
                return;
            }
            show(*result);
        });
}
