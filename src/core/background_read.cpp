#include "core/background_read.h"

#include <QAtomicInt>
#include <QMetaObject>
#include <chrono>
#include <exception>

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
};

Connection& Background_Job::connection()
{
    if (!m_connection) {
        auto c = std::make_unique<Connection>(m_state->connectionName);
        QString error;
        if (!c->open(m_state->params, &error)) throw DbError(QStringLiteral("连接数据库失败，请重新查询。"));
        m_connection = std::move(c);
    }
    return *m_connection;
}

bool Background_Job::stopped() const { return m_state->dropped.load(); }

void Background_Job::post(std::function<void()> f) const
{
    if (m_state->dropped.load()) return;
    // The owner outlives the thread (cancel joins it): the call is run or
    // dropped with the owner.
    Background_Read* owner = m_owner;
    std::shared_ptr<State> state = m_state;
    QMetaObject::invokeMethod(
        owner,
        [owner, state, f = std::move(f)] {
            if (owner->m_state == state && !state->dropped.load()) f();
        },
        Qt::QueuedConnection);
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
    auto state = std::make_shared<Background_Job::State>();
    state->connectionName = QStringLiteral("background_read_%1").arg(g_reads.fetchAndAddRelaxed(1));
    state->params = params;
    state->work = std::move(work);
    state->done = std::move(done);
    m_state = state;
    m_thread = std::thread([this, state] {
        try {
            Background_Job job(this, state);
            try {
                state->work(job);
            } catch (...) {
                if (job.m_connection) job.m_connection->close();
                throw;
            }
            if (job.m_connection) job.m_connection->close();
        } catch (const DbError& e) {
            state->error = e.message();
        } catch (const std::exception&) {
            state->error = QStringLiteral("读取数据失败，请重新查询。");
        }
        state->finished = true;
        if (state->dropped.load()) return;
        QMetaObject::invokeMethod(this, [this, state] { deliver(state); }, Qt::QueuedConnection);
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
    if (m_state) {
        m_state->dropped = true;
        // Again until the thread is done: a statement may start after the
        // first cancel, or the connection may still be opening.
        while (!m_state->finished.load()) {
            Cancel_Running_Statement(m_state->connectionName);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (m_thread.joinable()) m_thread.join();
    m_state.reset();
}
