#include "core/background_read.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace {
QAtomicInt g_reads;
}

struct Background_Job::State {
    QString connectionName;
    ConnectionParams params;
    std::function<void(Background_Job&)> work;
    std::function<void(const QString&)> done;
    QString error;
    std::atomic<bool> delivered{false};
    std::atomic<bool> dropped{false};
    std::atomic<bool> finished{false};
    // The read's connection is being opened: no cancel reaches it there.
    std::atomic<bool> attaching{false};
    // The engine's number of the read's attachment on a server (0: none
    // yet, or the embedded engine), for a cancel through the monitoring
    // tables, and who deletes its statement there: the program's own user
    // when the read runs as another (the employees' reader may not).
    std::atomic<qint64> attachmentId{0};
    ConnectionParams monitorParams;
    // The owner while it holds the read; cleared (under the mutex) when the
    // read is dropped, so that nothing is handed to an owner that is gone.
    std::mutex ownerMutex;
    Background_Read* owner = nullptr;
    // Once the work has ended (or leaves of its own accord) its connection
    // is closed: no cancel of a stopped read may land then (a commit or
    // rollback cancelled in the engine would leave its transaction open and
    // the attachment with it).
    std::mutex cancelMutex;
    bool closing = false;

    // Queues f on the owner's thread while the owner holds the read. An
    // owner destroyed before it runs takes its queued calls with it.
    void toOwner(std::function<void(Background_Read*)> f)
    {
        std::lock_guard<std::mutex> lock(ownerMutex);
        if (!owner || dropped.load()) return;
        Background_Read* o = owner;
        QMetaObject::invokeMethod(o, [o, f = std::move(f)] { f(o); }, Qt::QueuedConnection);
    }
};

namespace {

using Clock = std::chrono::steady_clock;

// The reads dropped while their threads still run, and the one thread that
// stops them: it cancels each one's statement again and again until its
// thread is done (a statement may start after a cancel, or the connection
// may still be opening), and on a server also deletes the statement from
// the monitoring tables, on a connection of its own as the read's user; then
// it joins the read's thread. No window's thread waits for any of it.
class Stopped_Reads {
public:
    static Stopped_Reads& instance()
    {
        static auto* reads = new Stopped_Reads;   // lives to the process's end
        return *reads;
    }

    void add(std::shared_ptr<Background_Job::State> state, std::thread thread)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_quit) {
            // Past the program's end: left to end with the process.
            thread.detach();
            return;
        }
        m_reads.push_back({std::move(state), std::move(thread), Clock::time_point()});
        if (!m_reaper.joinable()) {
            m_reaper = std::thread([this] { reap(); });
            // The program's end waits for them, while the SQL driver is there.
            if (QCoreApplication::instance()) qAddPostRoutine([] { instance().endOfProgram(3000); });
        }
        m_cv.notify_all();
    }

    // Waits for the stopped reads (wait; not for those still attaching:
    // no cancel reaches an attach, and on a busy machine the engine may take
    // seconds to open a database), then ends the reaper: its connections
    // close while the SQL driver is still there, and nothing runs on it
    // afterwards. Reads still running are left to the process's end, which
    // then skips the libraries' exit handlers (endWithoutExitHandlers).
    void endOfProgram(int timeoutMs)
    {
        const bool ended = wait(timeoutMs, true);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_quit = true;
        m_cv.notify_all();
        if (m_reaper.joinable()) {
            if (m_cv.wait_for(lock, std::chrono::seconds(1), [this] { return m_reaperDone; })) {
                lock.unlock();
                m_reaper.join();
                lock.lock();
            } else {
                m_reaper.detach();
            }
        }
        for (Entry& e : m_reads) e.thread.detach();
        if (!ended) {
            qWarning("the program ends with %d stopped reads still running", int(m_reads.size()));
            endWithoutExitHandlers();
        }
    }

    // Whether a read left to the process's end is still at work.
    bool anyUnfinished()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::any_of(m_reads.begin(), m_reads.end(), [](const Entry& e) { return !e.state->finished.load(); });
    }

    int running()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_reads.size());
    }

    // Until every stopped read has ended (true), or the time is up, or
    // (leaveAttaches) every read left is still attaching (false).
    bool wait(int timeoutMs, bool leaveAttaches = false)
    {
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::milliseconds(timeoutMs);
        // Most of the time for the cancel; the rest after the reads left are
        // cut off the engine.
        const auto cutAt = start + std::chrono::milliseconds(timeoutMs * 5 / 6);
        std::unique_lock<std::mutex> lock(m_mutex);
        bool cut = false;
        for (;;) {
            if (m_reads.empty() && !m_busy) return true;
            if (leaveAttaches && !m_reads.empty()
                && std::all_of(m_reads.begin(), m_reads.end(), [](const Entry& e) { return e.state->attaching.load(); }))
                return false;
            const auto now = Clock::now();
            if (now >= deadline) return false;
            if (!cut && now >= cutAt) {
                cut = true;
                for (const Entry& e : m_reads) Cut_Connection(e.state->connectionName);
            }
            m_cv.wait_until(lock, cut ? deadline : cutAt);
        }
    }

private:
    // A read left running is inside the database client or Qt's SQL
    // registry: the client's own end at the process's exit would wait for
    // its attach, and the registry's destruction would pull it from under
    // it (a crash). The program's own way out has run by then (windows
    // closed, transactions rolled back, its connections closed): the
    // process ends at its exit with the status it was given, its output
    // flushed, without the exit handlers (registered now, this runs before
    // those registered earlier; the engine rolls back what the read held).
    static void endWithoutExitHandlers()
    {
        static const bool registered = [] {
            ::on_exit([](int status, void*) {
                if (!instance().anyUnfinished()) return;
                std::fflush(nullptr);
                std::_Exit(status);
            }, nullptr);
            return true;
        }();
        (void)registered;
    }

    struct Entry {
        std::shared_ptr<Background_Job::State> state;
        std::thread thread;
        Clock::time_point nextMonitorCancel;
    };
    // A connection to a server's database as one user, for the monitoring
    // tables: kept while reads stopped there are still running.
    using Monitor_Key = std::tuple<QString, int, QString, QString>;

    void reap()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_cv.wait(lock, [this] { return !m_reads.empty() || m_quit; });
            if (m_quit) break;
            m_busy = true;
            // Those that ended leave; the others are cancelled again.
            std::vector<std::thread> ended;
            std::vector<std::shared_ptr<Background_Job::State>> onServer;
            const auto now = Clock::now();
            for (auto it = m_reads.begin(); it != m_reads.end();) {
                if (it->state->finished.load()) {
                    ended.push_back(std::move(it->thread));
                    it = m_reads.erase(it);
                    continue;
                }
                {
                    std::lock_guard<std::mutex> cancelLock(it->state->cancelMutex);
                    if (!it->state->closing) Cancel_Running_Statement(it->state->connectionName);
                }
                if (it->state->attachmentId.load() != 0 && now >= it->nextMonitorCancel) {
                    onServer.push_back(it->state);
                    it->nextMonitorCancel = now + std::chrono::milliseconds(200);
                }
                ++it;
            }
            const bool idle = m_reads.empty();
            lock.unlock();
            // Past its finished mark a read's thread only returns.
            for (std::thread& t : ended) t.join();
            for (const auto& state : onServer)
                if (!cancelOnServer(*state)) later(state, std::chrono::seconds(2));
            onServer.clear();
            if (idle) m_monitors.clear();   // their connections close
            lock.lock();
            if (m_reads.empty()) m_busy = false;
            m_cv.notify_all();
            if (!m_reads.empty()) m_cv.wait_for(lock, std::chrono::milliseconds(10));
        }
        lock.unlock();
        m_monitors.clear();
        lock.lock();
        m_reaperDone = true;
        m_cv.notify_all();
    }

    // The next cancel through the monitoring tables of a read, after a while.
    void later(const std::shared_ptr<Background_Job::State>& state, std::chrono::milliseconds wait)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Entry& e : m_reads)
            if (e.state == state) e.nextMonitorCancel = Clock::now() + wait;
    }

    // The statement of the read's attachment, deleted from the monitoring
    // tables: the server cancels it wherever it is in its work. False when
    // that could not be asked (no connection, no right).
    bool cancelOnServer(Background_Job::State& state)
    {
        std::lock_guard<std::mutex> cancelLock(state.cancelMutex);
        if (state.closing) return true;
        const ConnectionParams& p = state.monitorParams;
        const Monitor_Key key{p.host, p.port, p.database, p.user};
        std::unique_ptr<Connection>& monitor = m_monitors[key];
        if (!monitor || !monitor->isConnected()) {
            monitor = std::make_unique<Connection>(QStringLiteral("stopped_reads_monitor_%1").arg(++m_monitorNames));
            if (!monitor->open(p)) {
                monitor.reset();
                return false;
            }
        }
        QSqlQuery q(monitor->database());
        if (q.prepare(QStringLiteral("delete from MON$STATEMENTS where MON$ATTACHMENT_ID=? and MON$STATE=1"))) {
            q.addBindValue(state.attachmentId.load());
            if (q.exec()) return true;
        }
        monitor.reset();   // opened anew next time
        return false;
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Entry> m_reads;
    bool m_busy = false;   // the reaper is at work (its monitor connections open)
    bool m_quit = false;   // the program has ended
    bool m_reaperDone = false;
    std::thread m_reaper;
    // Used on the reaper's thread only.
    std::map<Monitor_Key, std::unique_ptr<Connection>> m_monitors;
    int m_monitorNames = 0;
};

} // namespace

namespace {

// True when the connection holds no transaction but the one this asks in:
// a commit the engine cancelled may have left one open, out of the
// driver's reach.
bool holdsNoTransaction(Connection& c)
{
    QSqlQuery q(c.database());
    return q.exec(QStringLiteral("select count(*) from MON$TRANSACTIONS "
                                 "where MON$ATTACHMENT_ID=CURRENT_CONNECTION and MON$TRANSACTION_ID<>CURRENT_TRANSACTION"))
           && q.next() && q.value(0).toInt() == 0;
}

// Closes the read's connection, cancelled no more from here on. A stopped
// read whose connection a late cancel left holding a transaction is cut off
// the engine, which rolls it back and frees the attachment (closing it
// would leave both).
void closeRead(Background_Job::State& state, Connection& c)
{
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(state.cancelMutex);
        state.closing = true;
        stopped = state.dropped.load();
    }
    // Past the application's end the SQL driver is gone: the process's end
    // closes what is left.
    if (!QCoreApplication::instance()) return;
    if (stopped && c.isConnected() && !holdsNoTransaction(c)) Cut_Connection(state.connectionName);
    c.close();
}

} // namespace

Connection& Background_Job::connection()
{
    if (!m_connection) {
        auto c = std::make_unique<Connection>(m_state->connectionName);
        // A read that loses its link fails (another read opens anew): a
        // stopped read may be cut off the engine on purpose.
        c->setReconnects(false);
        QString error;
        m_state->attaching = true;
        const bool opened = c->open(m_state->params, &error);
        m_state->attaching = false;
        if (!opened) {
            m_openError = error;
            // A server (or database file) that cannot be reached says where
            // it was tried and why (the engine's text seldom tells why; the
            // server's port does).
            if (Is_Connection_Lost_Text(error)) {
                const ConnectionParams& p = m_state->params;
                QString reason = Connection_Failure_Reason(error);
                if (!p.host.trimmed().isEmpty()) Server_Answers(p.host, p.port > 0 ? p.port : 3050, 3000, &reason);
                throw DbError(Connection_Lost_Text(p, reason), QString(), true);
            }
            throw DbError(QStringLiteral("连接数据库失败，请重新查询。"));
        }
        // On a server the client's cancel misses a statement that sorts.
        if (!m_state->params.host.isEmpty()) m_state->attachmentId = Attachment_Id(*c);
        m_connection = std::move(c);
    }
    // Dropped while it opened: no statement starts.
    if (stopped()) throw DbError(QStringLiteral("查询已停止。"));
    return *m_connection;
}

bool Background_Job::stopped() const { return m_state->dropped.load(); }

void Background_Job::leaving()
{
    std::lock_guard<std::mutex> lock(m_state->cancelMutex);
    m_state->closing = true;
}

void Background_Job::post(std::function<void()> f) const
{
    std::shared_ptr<State> state = m_state;
    state->toOwner([state, f = std::move(f)](Background_Read* owner) {
        if (owner->m_state == state && !state->dropped.load()) f();
    });
}

Background_Read::Background_Read(QObject* parent) : QObject(parent) {}

Background_Read::~Background_Read() { cancel(); }

void Background_Read::start(const ConnectionParams& params, std::function<void(Connection&)> work,
                            std::function<void(const QString&)> done)
{
    start(params, std::function<void(Background_Job&)>([work = std::move(work)](Background_Job& job) {
              if (!job.stopped()) work(job.connection());
          }),
          std::move(done));
}

void Background_Read::start(const ConnectionParams& params, std::function<void(Background_Job&)> work,
                            std::function<void(const QString&)> done)
{
    cancel();
    // The read's connection may be the program's first: the client starts
    // here, on this thread, where the signals it takes are taken back.
    Start_Database_Client();
    auto state = std::make_shared<Background_Job::State>();
    state->connectionName = QStringLiteral("background_read_%1").arg(g_reads.fetchAndAddRelaxed(1));
    state->params = params;
    state->monitorParams = params;
    // A read as another user than the program's own (the employees' reader)
    // is cancelled in the monitoring tables as the program's user.
    const Connection& shared = Shared_Connection();
    if (!params.host.isEmpty() && shared.isConnected()) {
        const ConnectionParams& own = shared.params();
        if (own.host == params.host && own.port == params.port && own.database == params.database) state->monitorParams = own;
    }
    state->work = std::move(work);
    state->done = std::move(done);
    state->owner = this;
    m_state = state;
    // The thread holds the read's state only: it may outlive this object.
    m_thread = std::thread([state] {
        Background_Job job(state);
        try {
            state->work(job);
        } catch (const DbError& e) {
            state->error = e.message();
        } catch (const std::exception&) {
            state->error = QStringLiteral("读取数据失败，请重新查询。");
        }
        if (job.m_connection) closeRead(*state, *job.m_connection);
        // What the work held (a window's callbacks among them) goes here,
        // on this thread, before the read counts as ended.
        state->work = nullptr;
        state->toOwner([state](Background_Read* owner) { owner->deliver(state); });
        state->finished = true;
    });
}

void Background_Read::deliver(std::shared_ptr<Background_Job::State> state)
{
    if (state != m_state || state->dropped.load() || state->delivered.exchange(true)) return;
    if (m_thread.joinable()) m_thread.join();
    m_state.reset();
    if (state->done) state->done(state->error);
}

bool Background_Read::finish()
{
    if (!m_state) return false;
    if (m_thread.joinable()) m_thread.join();
    deliver(m_state);
    return true;
}

void Background_Read::cancel()
{
    if (!m_state) return;
    std::shared_ptr<Background_Job::State> state = std::move(m_state);
    {
        std::lock_guard<std::mutex> lock(state->ownerMutex);
        state->owner = nullptr;
        state->dropped = true;
    }
    // Its done never runs: what it holds (the owner's callbacks) goes here,
    // on the owner's thread; the read's thread never touches it.
    state->done = nullptr;
    if (m_thread.joinable()) {
        if (state->finished.load()) m_thread.join();
        else Stopped_Reads::instance().add(state, std::move(m_thread));
    }
}

void Finish_Figures_Reads(QObject* owner)
{
    if (!owner) return;
    // A finished read's show may start further reads (the parts of a split
    // read): until none runs.
    for (bool finished = true; finished;) {
        finished = false;
        QList<QPointer<QObject>> children;
        for (QObject* child : owner->findChildren<QObject*>()) children << child;
        for (const QPointer<QObject>& child : children) {
            // A show handed over before may have ended a read.
            auto* read = dynamic_cast<Background_Read*>(child.data());
            if (read && read->Figures() && read->running()) finished = read->finish() || finished;
        }
    }
}

int Stopped_Reads_Running() { return Stopped_Reads::instance().running(); }

bool Wait_For_Stopped_Reads(int timeoutMs) { return Stopped_Reads::instance().wait(timeoutMs); }
