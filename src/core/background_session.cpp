/*
 * Runs an owner's commands one after another in a loop on a single Background_Read's thread, so
 * that they share one connection. run() puts a command into Shared under its mutex and wakes the
 * loop, which runs it, posts its done back to the owner and then counts it finished. Owner and
 * loop each hold Shared by shared_ptr, so the loop can outlive close(). A posted call compares its
 * own Shared with m_shared and does nothing when the session has been dropped or replaced since.
 */
#include "core/background_session.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// What the session's thread and its owner share.
struct Background_Session::Shared {
    // Guards command, quit and the two counts; the atomics are read without it.
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void(Background_Job&)> command;   // the next one, until taken
    bool quit = false;
    // The work has returned (a lost link): no command reaches it any more.
    std::atomic<bool> ended{false};
    std::atomic<bool> connected{false};
    std::atomic<qint64> attachmentId{0};
    // Commands run and returned, their done posted (under mutex; told by
    // returned).
    quint64 taken = 0;
    quint64 finished = 0;
    std::condition_variable returned;
};

namespace {

bool sameDatabase(const ConnectionParams& a, const ConnectionParams& b)
{
    // The password counts too: the same user with another password gets a new session.
    return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user
        && a.password == b.password;
}

QList<Background_Session*>& releasableSessions()
{
    static QList<Background_Session*> sessions;
    return sessions;
}

bool lostLink(const std::exception_ptr& failure)
{
    // An exception_ptr shows its type only by being thrown again. It must not be null, so the
    // caller tests it first.
    try {
        std::rethrow_exception(failure);
    } catch (const DbError& e) {
        return e.connectionLost();
    } catch (...) {
    }
    return false;
}

} // namespace

Background_Session::Background_Session(QObject* parent) : QObject(parent) {}

Background_Session::~Background_Session()
{
    releasableSessions().removeAll(this);
    close();
}

void Background_Session::Releasable()
{
    if (m_releasable) return;
    m_releasable = true;
    releasableSessions().append(this);
}

void Release_Kept_Sessions()
{
    // close() leaves the list as it is, so the loop may call it while walking.
    for (Background_Session* s : releasableSessions())
        if (!s->m_busy) s->close();
}

QList<qint64> Kept_Session_Attachments()
{
    QList<qint64> ids;
    for (const Background_Session* s : releasableSessions())
        if (const qint64 id = s->attachmentId()) ids << id;
    return ids;
}

bool Background_Session::finishWithin(int ms)
{
    if (!m_busy || !m_shared) return !m_busy;
    const std::shared_ptr<Shared> shared = m_shared;
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        // With three commands handed over this is 3, and the wait ends once finished reaches 3.
        const quint64 awaited = shared->taken;
        if (!shared->returned.wait_for(lock, std::chrono::milliseconds(ms),
                                       [&] { return shared->finished >= awaited || shared->quit; }))
            return false;
    }
    // The done was posted to the read before the count moved: only the
    // read's own queued calls run here.
    QCoreApplication::sendPostedEvents(&m_read, QEvent::MetaCall);
    return !m_busy;
}

bool Background_Session::isConnected() const { return m_shared && m_shared->connected.load(); }

qint64 Background_Session::attachmentId() const { return isConnected() ? m_shared->attachmentId.load() : 0; }

void Background_Session::run(const ConnectionParams& params, std::function<void(Background_Job&)> command,
                             std::function<void(std::exception_ptr)> done)
{
    // close() clears m_done and m_busy, so it has to come before they are set for the new command.
    if (m_busy || (m_shared && (m_shared->ended.load() || !sameDatabase(m_params, params)))) close();
    m_params = params;
    m_done = std::move(done);
    m_busy = true;
    if (!m_shared) {
        auto shared = std::make_shared<Shared>();
        m_shared = shared;
        // The posts reach this object only while its read is the one that
        // posts (never once it is dropped or this object is gone).
        m_read.start(
            params,
            std::function<void(Background_Job&)>([this, shared](Background_Job& job) {
                for (;;) {
                    std::function<void(Background_Job&)> next;
                    {
                        std::unique_lock<std::mutex> lock(shared->mutex);
                        // The condition also catches a command stored before the thread got this
                        // far, whose wake nobody heard.
                        shared->wake.wait(lock, [&shared] { return shared->quit || shared->command; });
                        if (shared->quit) return;
                        next = std::move(shared->command);
                        // A moved-from std::function need not be empty, and the wait above tests
                        // it for emptiness.
                        shared->command = nullptr;
                    }
                    std::exception_ptr failure;
                    try {
                        next(job);
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    // What the command held goes here, on its thread.
                    next = nullptr;
                    const bool lost = failure && lostLink(failure);
                    // Asked until a number is had: after a failure it stays 0 and the next command
                    // tries again.
                    if (job.connected() && !lost && shared->attachmentId.load() == 0) {
                        try {
                            shared->attachmentId = Attachment_Id(job.connection());
                        } catch (const DbError&) {
                        }
                    }
                    shared->connected = job.connected() && !lost;
                    // Set before the done is posted: a done that calls run() at once must find the
                    // session ended and open a new one.
                    if (lost) shared->ended = true;
                    job.post([this, shared, failure] {
                        if (shared != m_shared) return;
                        m_busy = false;
                        // Taken out first, with m_busy already false, because the done may call
                        // run(), which stores a new m_done and would close a busy session.
                        auto finished = std::move(m_done);
                        m_done = nullptr;
                        if (finished) finished(failure);
                    });
                    {
                        std::lock_guard<std::mutex> lock(shared->mutex);
                        ++shared->finished;
                    }
                    shared->returned.notify_all();
                    if (lost || job.stopped()) return;
                }
            }),
            [this, shared](const QString&) {
                if (shared == m_shared) m_shared.reset();
            });
    }
    {
        // The slot is empty here, since a session still busy was closed above.
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->command = std::move(command);
        ++m_shared->taken;
    }
    m_shared->wake.notify_all();
}

void Background_Session::close()
{
    if (m_shared) {
        // Outlives the lock, so what an untaken command holds is destroyed with the mutex free.
        std::function<void(Background_Job&)> pending;
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->quit = true;
            pending = std::move(m_shared->command);
            m_shared->command = nullptr;
        }
        m_shared->wake.notify_all();
        m_shared->connected = false;
    }
    // Dropped, never waited for: a command under way ends on its own thread.
    m_read.cancel();
    m_shared.reset();
    m_busy = false;
    m_done = nullptr;
}
