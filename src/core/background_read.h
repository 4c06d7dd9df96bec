#pragma once
// A read that runs on a connection of its own in a thread of its own, so
// that the window stays usable while a long aggregate (a report's totals
// over years of sale lines) runs in the engine. The result is handed back on
// the owner's thread; a newer start, cancel() or the owner's end drops a
// read still running (its statement is cancelled in the engine).
#include "core/connection.h"
#include "core/dialogs.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

class Background_Read : public QObject {
public:
    explicit Background_Read(QObject* parent = nullptr);
    ~Background_Read() override;

    // Runs work(connection) on a new connection to params' database, then
    // done(error) on this object's thread (error empty when work returned,
    // else the exception's text). A read still running is cancelled first.
    void start(const ConnectionParams& params, std::function<void(Connection&)> work,
               std::function<void(const QString& error)> done);
    // Waits for the running read and hands its result over now (false when
    // none was running).
    bool finish();
    // Cancels the running read; its done never runs.
    void cancel();
    bool running() const { return m_thread.joinable(); }

private:
    struct State;
    void deliver(std::shared_ptr<State> state);
    std::thread m_thread;
    std::shared_ptr<State> m_state;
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
        Shared_Connection().params(), [result, work](Connection& c) { *result = work(c); },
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
