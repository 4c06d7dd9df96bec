#include "core/background_write.h"
#include "core/background_session.h"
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

namespace {

std::atomic<int> g_writes{0};

// Drops what the user types or clicks, in every window of the thread, until
// released. Released as soon as the write has ended: a window that some
// other work opened meanwhile in a loop of its own (a message box) must
// take its answer before the wait can end.
class Input_Hold : public QObject {
public:
    Input_Hold()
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
        if (Is_User_Input_Event(event->type())) return true;
        return QObject::eventFilter(watched, event);
    }
};

struct Busy_Cursor {
    bool shown = false;
    Busy_Cursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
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
        m_thread.join();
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
        lock.unlock();
        if (m_connection) m_connection->close();
        m_connection.reset();
    }
    void run(const Job& job)
    {
        if (!m_connection) {
            auto c = std::make_unique<Connection>(m_name);
            QString error;
            if (!c->open(m_params, &error)) {
                job(nullptr, error);
                return;
            }
            m_connection = std::move(c);
        }
        job(m_connection.get(), QString());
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
    // Used on the writer's thread only.
    std::unique_ptr<Connection> m_connection;
};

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
    // The windows' kept read sessions (the scan's) go the same way.
    Release_Kept_Sessions();
}

void Write_In_Background(Connection& like, const std::function<void(Connection&)>& write,
                         const std::function<void(bool)>& shown)
{
    if (like.inTransaction()) throw DbError(QStringLiteral("事务已经开始。"));
    if (!like.isConnected()) throw DbError(QStringLiteral("数据库没有连接。"));
    std::exception_ptr failure;
    bool finished = false;
    QEventLoop loop;
    const ConnectionParams params = like.params();
    // The write on its connection; what it throws is handed over.
    const auto writeOn = [&write, &failure, &params](Connection* c, const QString& openError) {
        if (!c) {
            // Where the connection was tried and why it failed (the
            // engine's text seldom tells why; the server's port does).
            QString reason = Connection_Failure_Reason(openError);
            if (!params.host.trimmed().isEmpty())
                Server_Answers(params.host, params.port > 0 ? params.port : 3050, 3000, &reason);
            failure = std::make_exception_ptr(DbError(Connection_Lost_Text(params, reason), QString(), true));
            return;
        }
        // A document's writer makes a lost link again (Write_Document).
        c->setReconnects(true);
        try {
            write(*c);
        } catch (...) {
            failure = std::current_exception();
        }
    };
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
    if (writer) {
        QObject receiver;
        Input_Hold hold;
        Busy_Cursor cursor;
        if (shown) shown(true);
        writer->start(writeOn, [&receiver, &finished, &hold, &loop] {
            QMetaObject::invokeMethod(
                &receiver,
                [&finished, &hold, &loop] {
                    finished = true;
                    hold.release();
                    loop.quit();
                },
                Qt::QueuedConnection);
        });
        loop.exec();
        // However the loop ended (the program is told to end), the write
        // ends first: it holds this call's locals; so does what it posted.
        writer->waitIdle();
        if (shown) shown(false);
    } else {
        Background_Read thread;
        Input_Hold hold;
        Busy_Cursor cursor;
        // However this block is left, the write's thread ends first: its
        // work holds this call's locals (a dropped read would outlive them).
        struct Write_End {
            Background_Read& thread;
            ~Write_End()
            {
                if (thread.running()) thread.finish();
            }
        } writeEnd{thread};
        if (shown) shown(true);
        thread.start(
            params,
            std::function<void(Background_Job&)>([&writeOn](Background_Job& job) {
                Connection* c = nullptr;
                try {
                    c = &job.connection();
                } catch (const DbError&) {
                }
                writeOn(c, job.openError());
            }),
            [&](const QString&) {
                finished = true;
                hold.release();
                loop.quit();
            });
        if (QCoreApplication::instance()) loop.exec();
        // The loop ended before the write (the program is told to end, or
        // there is no loop to turn): the write ends first all the same.
        if (!finished) thread.finish();
        if (shown) shown(false);
    }
    if (failure) std::rethrow_exception(failure);
}
