#include "core/background_write.h"
#include "core/background_read.h"
#include "core/user_input_events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_writes{0};

// Drops what the user types or clicks, in every window of the thread, until
// released. Released as soon as the write has ended: a window that some
// other work opened meanwhile in a loop of its own (a message box) must
// take its answer before the wait can end.
class Input_Hold : public QObject {
public:
    // keysPass: the keys go on, to a watcher of the caller's that keeps
    // them (installed before this one, it sees them after it).
    explicit Input_Hold(bool keysPass = false) : m_keysPass(keysPass)
    {
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    }
    ~Input_Hold() override { release(); }
    void release()
    {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window's close button; the program's own closes go on.
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        if (m_keysPass && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
                           || event->type() == QEvent::ShortcutOverride))
            return false;
        if (Is_User_Input_Event(event->type())) return true;
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_keysPass;
};

struct Busy_Cursor {
    bool shown = false;
    explicit Busy_Cursor(bool wanted = true)
    {
        if (wanted && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
            shown = true;
        }
    }
    ~Busy_Cursor()
    {
        if (shown) QGuiApplication::restoreOverrideCursor();
    }
};

} // namespace

bool Background_Write_Running() { return g_writes.load() > 0; }

namespace {

// The thread and connection that write the documents of one opening of a
// window's connection: kept between writes, so that a write costs no
// attach, no catalogue read and no transaction start of its own (a settle
// is a few milliseconds). Made at the first write of the opening; gone
// when that connection closes or attaches anew (a close hook), or when
// Release_Kept_Writers asks. Its connection makes a lost link again as the
// program's other connections do.
class Kept_Writer {
public:
    using Job = std::function<void(Connection* c, const QString& openError)>;

    Kept_Writer(const ConnectionParams& params, const QString& name, quint64 opening)
        : opening(opening), m_params(params), m_name(name)
    {
        m_thread = std::thread([this] { loop(); });
    }
    ~Kept_Writer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    Kept_Writer(const Kept_Writer&) = delete;
    Kept_Writer& operator=(const Kept_Writer&) = delete;

    // Runs job on the writer's thread with its connection (nullptr and the
    // engine's text when it cannot be opened); then done, on that thread.
    void start(Job job, std::function<void()> done)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = std::move(job);
            m_done = std::move(done);
            m_busy = true;
        }
        m_wake.notify_all();
    }
    // True from start until the job and its done have run.
    bool busy()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_busy;
    }
    // Waits until the job started last and its done have run.
    void waitIdle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return !m_busy; });
    }
    // Nothing waits for the job now running any more (a read the user
    // stopped): its connection is cut (Cut_Connection_For_Good: on the
    // embedded engine the statement fails at once; on a server, from this
    // thread, it is cancelled, the server taking the cancel once it
    // answers, and a broken link fails it), and the thread ends after the
    // job as a stopped read (background_read.h), closing its connection.
    // Called once, on the program's thread; the writer is used no more (it
    // lives on with its thread).
    void Stop_Running_Job()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_jobStopped = true;
        m_stopped = Hand_Over_Stopped_Work(m_name, m_params, m_attachmentId.load(), std::move(m_thread));
        // Cut, it fails, and does not attach anew to run it again (an
        // attach no cancel reaches, were the server still not answering);
        // a job not started yet never runs.
        Cut_Connection_For_Good(m_name);
        m_wake.notify_all();
    }

    const quint64 opening;

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || m_job; });
            if (m_job) {
                Job job = std::move(m_job);
                std::function<void()> done = std::move(m_done);
                m_job = nullptr;
                m_done = nullptr;
                lock.unlock();
                run(job);
                if (done) done();
                lock.lock();
                m_busy = false;
                m_wake.notify_all();
                continue;
            }
            if (m_quit) break;
        }
        Stopped_Work stopped = m_stopped;
        lock.unlock();
        // A stopped job's connection, cut off the engine, is closed with
        // nothing cancelled in it any more.
        stopped.Closing();
        if (m_connection) m_connection->close();
        m_connection.reset();
        stopped.Finished();
    }
    void run(const Job& job)
    {
        if (!m_connection) {
            auto c = std::make_unique<Connection>(m_name);
            QString error;
            if (!c->open(m_params, &error)) {
                if (!jobStopped()) job(nullptr, error);
                return;
            }
            // On a server a stopped job's statement is also cancelled
            // through the monitoring tables, by its attachment's number.
            if (!m_params.host.isEmpty()) m_attachmentId = c->attachmentId();
            m_connection = std::move(c);
        }
        // A job stopped before it started is not run: nothing waits for it.
        if (jobStopped()) return;
        // One that runs makes a lost link again (a document's write,
        // Write_Document; a scan waiting for the server) unless a stop has
        // cut its connection for good meanwhile.
        m_connection->setReconnects(true);
        job(m_connection.get(), QString());
    }
    bool jobStopped()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_jobStopped;
    }

    ConnectionParams m_params;
    QString m_name;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Job m_job;
    std::function<void()> m_done;
    bool m_busy = false;
    bool m_quit = false;
    // The running job was stopped (Stop_Running_Job).
    bool m_jobStopped = false;
    Stopped_Work m_stopped;
    std::atomic<qint64> m_attachmentId{0};
    // Used on the writer's thread only.
    std::unique_ptr<Connection> m_connection;
};

// The writers whose job was stopped: they live on until the process ends
// (their threads, handed over as stopped reads, use them to the end).
std::vector<std::shared_ptr<Kept_Writer>>& stoppedWriters()
{
    static auto* writers = new std::vector<std::shared_ptr<Kept_Writer>>;
    return *writers;
}

// The kept writers by the name of the connection they write beside; used
// on the program's thread only. A write holds its writer while it runs (a
// writer let go meanwhile ends after it). Never destroyed: a writer left at
// the program's very end goes with the process.
std::map<QString, std::shared_ptr<Kept_Writer>>& keptWriters()
{
    static auto* writers = new std::map<QString, std::shared_ptr<Kept_Writer>>;
    return *writers;
}

std::atomic<int> g_writerNames{0};

std::shared_ptr<Kept_Writer> keptWriterFor(Connection& like)
{
    std::shared_ptr<Kept_Writer>& w = keptWriters()[like.name()];
    if (!w || w->opening != like.openSerial()) {
        w.reset();
        w = std::make_shared<Kept_Writer>(like.params(), QStringLiteral("kept_writer_%1").arg(++g_writerNames),
                                          like.openSerial());
        // Its connection goes with this opening of like's.
        like.addCloseHook([name = like.name(), opening = like.openSerial()] {
            auto& writers = keptWriters();
            const auto it = writers.find(name);
            if (it != writers.end() && it->second && it->second->opening == opening) writers.erase(it);
        });
    }
    return w;
}

bool onProgramThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void Release_Kept_Writers()
{
    if (!onProgramThread()) return;
    keptWriters().clear();
}

namespace {

// How the caller waits (see the header).
struct Wait_Terms {
    bool keysPass = false;
    bool busyCursor = true;
    std::function<void(bool)> shown;
    // Empty: nothing stops the wait.
    std::function<void(const std::function<void()>&)> stoppable;
};

// What the work's thread and the waiting call share: the work may outlive
// the call (a wait stopped), so it holds nothing of the call's.
struct Wait_Job {
    std::function<void(Connection&)> work;
    ConnectionParams params;
    std::exception_ptr failure;
    // The waiting call's receiver of the work's end, while it waits.
    std::mutex mutex;
    QObject* receiver = nullptr;
    std::function<void()> ended;

    // The work on its connection; what it throws is kept.
    void run(Connection* c, const QString& openError)
    {
        if (!c) {
            // Where the connection was tried and why it failed (the
            // engine's text seldom tells why; the server's port does).
            QString reason = Connection_Failure_Reason(openError);
            if (!params.host.trimmed().isEmpty())
                Server_Answers(params.host, params.port > 0 ? params.port : 3050, 3000, &reason);
            failure = std::make_exception_ptr(DbError(Connection_Lost_Text(params, reason), QString(), true));
            return;
        }
        try {
            work(*c);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Tells the waiting call, on its thread, that the work has ended.
    void tell()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (receiver) QMetaObject::invokeMethod(receiver, ended, Qt::QueuedConnection);
    }
    void leave()
    {
        std::lock_guard<std::mutex> lock(mutex);
        receiver = nullptr;
    }
};

void waitInBackground(Connection& like, std::function<void(Connection&)> work, const Wait_Terms& terms)
{
    if (like.inTransaction()) throw DbError(QStringLiteral("事务已经开始。"));
    if (!like.isConnected()) throw DbError(QStringLiteral("数据库没有连接。"));
    auto job = std::make_shared<Wait_Job>();
    job->work = std::move(work);
    job->params = like.params();
    bool finished = false;
    bool stopped = false;
    QEventLoop loop;
    ++g_writes;
    struct Count_Down {
        ~Count_Down() { --g_writes; }
    } countDown;
    // The writer's thread and connection are kept for the next write; a
    // write started while it writes (work another loop ran meanwhile) runs
    // on a thread and connection of its own.
    std::shared_ptr<Kept_Writer> writer;
    if (onProgramThread()) {
        Start_Database_Client();
        writer = keptWriterFor(like);
        if (writer->busy()) writer.reset();
    }
    QObject receiver;
    Input_Hold hold(terms.keysPass);
    Busy_Cursor cursor(terms.busyCursor);
    const auto end = [&finished, &hold, &loop] {
        finished = true;
        hold.release();
        loop.quit();
    };
    {
        std::lock_guard<std::mutex> lock(job->mutex);
        job->receiver = &receiver;
        job->ended = end;
    }
    if (terms.stoppable)
        terms.stoppable([&stopped, &finished, &hold, &loop] {
            if (finished || stopped) return;
            stopped = true;
            hold.release();
            loop.quit();
        });
    if (terms.shown) terms.shown(true);
    if (writer) {
        writer->start([job](Connection* c, const QString& openError) { job->run(c, openError); },
                      [job] { job->tell(); });
        loop.exec();
        job->leave();
        if (stopped && !finished) {
            // Nothing waits for the read any more: it ends on its own
            // thread, and the next write makes a writer of its own.
            auto& writers = keptWriters();
            const auto it = writers.find(like.name());
            if (it != writers.end() && it->second == writer) writers.erase(it);
            stoppedWriters().push_back(writer);
            writer->Stop_Running_Job();
        } else {
            // However the loop ended (the program is told to end), the
            // write ends first: the caller reads what it left.
            writer->waitIdle();
        }
    } else {
        Background_Read thread;
        thread.start(
            job->params,
            std::function<void(Background_Job&)>([job, stoppable = bool(terms.stoppable)](Background_Job& job_) {
                Connection* c = nullptr;
                try {
                    c = &job_.connection();
                } catch (const DbError&) {
                }
                // A document's write makes a lost link again
                // (Write_Document); a read that may be stopped does not (a
                // stopped read's connection is cut on purpose).
                if (c && !stoppable) c->setReconnects(true);
                job->run(c, job_.openError());
            }),
            [end](const QString&) { end(); });
        if (QCoreApplication::instance()) loop.exec();
        job->leave();
        if (stopped && !finished) {
            // Dropped: it ends on its own thread as a stopped read.
            thread.cancel();
        } else if (!finished) {
            // The loop ended before the write (the program is told to end,
            // or there is no loop to turn): the write ends first all the
            // same.
            thread.finish();
        }
    }
    if (terms.shown) terms.shown(false);
    if (stopped && !finished) throw Background_Wait_Stopped();
    if (job->failure) std::rethrow_exception(job->failure);
}

} // namespace

void Write_In_Background(Connection& like, const std::function<void(Connection&)>& write,
                         const std::function<void(bool)>& shown)
{
    Wait_Terms terms;
    terms.shown = shown;
    waitInBackground(like, write, terms);
}

void Read_In_Background(Connection& like, std::function<void(Connection&)> read, const std::function<void(bool)>& shown,
                        const std::function<void(const std::function<void()>&)>& stoppable)
{
    Wait_Terms terms;
    terms.keysPass = true;
    terms.busyCursor = false;
    terms.shown = shown;
    terms.stoppable = stoppable;
    waitInBackground(like, std::move(read), terms);
}
