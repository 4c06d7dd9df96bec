#pragma once
// The one road by which a read runs off the window's thread: on a connection
// of its own in a thread of its own, so that the window stays usable (paints,
// takes keys and clicks) while the engine works. A newer start, cancel() or
// the owner's end drops a read still running: nothing of it reaches the
// owner's thread afterwards, and the drop returns at once. The dropped read
// ends on its own thread: its statement is cancelled in the engine (again
// and again until its thread is done; on a server also through the
// monitoring tables, which stop a statement the client's cancel does not
// reach, a sort among them), its connection rolls back and closes there.
// Until then it is a stopped read (Stopped_Reads_Running); the program's end
// waits for them a few seconds at most (Wait_For_Stopped_Reads).
//
// The work gets a Background_Job: the read's connection (opened on first
// use), whether the read is being stopped, and post() to hand something to
// the owner's thread while it goes on reading (the first rows of a result
// whose further rows are read as they are wanted: Background_Query). When
// the work returns, done(error) runs on the owner's thread.
//
// The work may outlive its owner (a window closed while its statement
// runs): it uses only what it holds itself (copies, shared pointers), never
// the window; what it hands back goes through post() or done, which never
// run once the read is dropped.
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
    // text) when it cannot be opened, the engine's text then in
    // openError().
    Connection& connection();
    QString openError() const { return m_openError; }
    // True once connection() has opened it.
    bool connected() const { return m_connection != nullptr; }
    // True once the read is cancelled or dropped: the work should end.
    bool stopped() const;
    // The work, having seen stopped(), ends now of its own accord outside
    // the engine: no cancel is sent any more (one landing on the commit of
    // what it leaves would leave that transaction open). Work that must
    // never be cancelled in the engine (a short write that commits whole or
    // not at all) says so before its first statement: dropped, it runs to
    // its end on its own thread.
    void leaving();
    // Runs f on the owner's thread, unless the read is cancelled, dropped
    // or replaced before it gets there.
    void post(std::function<void()> f) const;

    // What the read's thread, its owner and the stopped reads share
    // (defined with them).
    struct State;

private:
    friend class Background_Read;
    explicit Background_Job(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
    std::unique_ptr<Connection> m_connection;
    QString m_openError;
};

class Background_Read : public QObject {
public:
    explicit Background_Read(QObject* parent = nullptr);
    ~Background_Read() override;

    // Runs work on a new connection to params' database, then done(error) on
    // this object's thread (error empty when work returned, else the text a
    // user may read). A read still running is dropped first (cancel).
    void start(const ConnectionParams& params, std::function<void(Connection&)> work,
               std::function<void(const QString& error)> done);
    void start(const ConnectionParams& params, std::function<void(Background_Job&)> work,
               std::function<void(const QString& error)> done);
    // Waits for the running read and hands its result over now (false when
    // none was running).
    bool finish();
    // Drops the running read and returns at once, never waiting for the
    // engine: its done and posts never run, its statement is cancelled and
    // it ends on its own thread (a stopped read).
    void cancel();
    bool running() const { return m_thread.joinable(); }
    // A read of figures its window shows (totals): what the window prints
    // waits for it (Finish_Figures_Reads). Start_Totals_Read and
    // Start_Split_Totals_Read mark their reads so.
    void Mark_Figures() { m_figures = true; }
    bool Figures() const { return m_figures; }

private:
    friend class Background_Job;
    void deliver(std::shared_ptr<Background_Job::State> state);
    std::thread m_thread;
    std::shared_ptr<Background_Job::State> m_state;
    bool m_figures = false;
};

// Waits for every read of figures (Mark_Figures) that owner, or an object
// it owns, runs now, and hands each over (its show fills the boxes), also
// the parts a finished read starts: then the window shows every figure a
// print of it takes. The one road of every printed list
// (window_base/window_parts.h, Print_List).
void Finish_Figures_Reads(QObject* owner);

// Cancels the statement the named connection runs now (from any thread);
// the statement fails with the engine's cancel error. On a server the
// engine takes it between two steps of a statement's work, not while it
// sorts (the monitoring tables reach it there: stopped reads use both).
void Cancel_Running_Statement(const QString& connectionName);

// Cuts the named connection's link to the engine by force (from any
// thread): whatever it runs fails at once, the engine rolls back what it
// had open. For a read that must end now and whose statement a cancel did
// not stop; the connection is of no use afterwards but to close.
void Cut_Connection(const QString& connectionName);

// The engine's number of the connection's attachment (its
// CURRENT_CONNECTION, the monitoring tables' MON$ATTACHMENT_ID); 0 while
// closed. Asked of the engine: from the connection's own thread only.
qint64 Attachment_Id(const Connection& c);

// The reads dropped whose threads have not ended yet.
int Stopped_Reads_Running();
// Waits (at most timeoutMs) until every stopped read has ended and its
// connection is closed, its statement cancelled meanwhile; past the first
// part of the wait a read still running has its connection cut by force.
// True when none is left. The program's end runs it (the application
// object's end) with a few seconds; so does a count of the database's
// other attachments, which stopped reads of this program are not.
bool Wait_For_Stopped_Reads(int timeoutMs);

// A window's totals read in the background: work(connection) gives the
// totals, show(totals) fills the boxes on the window's thread, but only while
// the search that asked for them (run) is still the newest and its totals
// are still pending; a failed read tells the user to search again.
template <class Totals, class Work, class Show>
void Start_Totals_Read(Background_Read& read, const int& newestRun, bool& pending, Work work, Show show)
{
    const int run = newestRun;
    auto result = std::make_shared<Totals>();
    read.Mark_Figures();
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

// A window's totals read in parts side by side, each on a connection and
// thread of its own (one pass over a big table split by ranges of an index
// the pass walks): plan(connection), on the first read, gives a Planned
// whose parts (at most one a read) part(connection, piece) then reads on
// the reads in turn; once every part is in, show(combine(planned, totals of
// the parts)) fills the boxes, only while the search that asked for them
// (run) is still the newest and its totals are still pending. A failed plan
// or part drops the rest and tells the user to search again. Cancel every
// read to stop it.
template <class Totals, class Planned, class Plan, class Part, class Combine, class Show>
void Start_Split_Totals_Read(const QList<Background_Read*>& reads, const int& newestRun, bool& pending, Plan plan, Part part,
                             Combine combine, Show show)
{
    const int run = newestRun;
    const ConnectionParams params = Shared_Connection().params();
    auto planned = std::make_shared<Planned>();
    for (Background_Read* r : reads) r->Mark_Figures();
    // Whether the search that asked is still the newest and its totals wanted;
    // a failure drops the other parts and is told once.
    auto wanted = [run, &newestRun, &pending, reads](const QString& error) {
        if (run != newestRun || !pending) return false;
        if (error.isEmpty()) return true;
        pending = false;
        for (Background_Read* r : reads) r->cancel();
        Show_Message(QStringLiteral("读取合计失败，请重新查询。"));
        return false;
    };
    reads.first()->start(
        params, std::function<void(Connection&)>([planned, plan](Connection& c) { *planned = plan(c); }),
        [=, &pending](const QString& error) {
            if (!wanted(error)) return;
            const qsizetype n = qMin(planned->parts.size(), reads.size());
            auto totals = std::make_shared<QList<Totals>>(n);
            auto left = std::make_shared<qsizetype>(n);
            if (n == 0) {
                pending = false;
                show(combine(*planned, *totals));
                return;
            }
            for (qsizetype k = 0; k < n; ++k) {
                const auto piece = planned->parts[k];
                reads[k]->start(params,
                                std::function<void(Connection&)>(
                                    [totals, k, piece, part](Connection& c) { (*totals)[k] = part(c, piece); }),
                                [=, &pending](const QString& error) {
                                    if (!wanted(error) || --*left > 0) return;
                                    pending = false;
                                    show(combine(*planned, *totals));
                                });
            }
        });
}
