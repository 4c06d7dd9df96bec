#include "core/background_read.h"

#include <QAtomicInt>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <exception>

namespace {
QAtomicInt g_reads;
}

struct Background_Read::State {
    QString connectionName;
    std::function<void(Connection&)> work;
    std::function<void(const QString&)> done;
    QString error;
    std::atomic<bool> delivered{false};
    std::atomic<bool> dropped{false};
    std::atomic<bool> finished{false};
};

Background_Read::Background_Read(QObject* parent) : QObject(parent) {}

Background_Read::~Background_Read() { cancel(); }

void Background_Read::start(const ConnectionParams& params, std::function<void(Connection&)> work,
                            std::function<void(const QString&)> done)
{
    cancel();
    auto state = std::make_shared<State>();
    state->connectionName = QStringLiteral("background_read_%1").arg(g_reads.fetchAndAddRelaxed(1));
    state->work = std::move(work);
    state->done = std::move(done);
    m_state = state;
    m_thread = std::thread([this, state, params] {
        try {
            Connection c(state->connectionName);
            QString error;
            if (!c.open(params, &error)) throw DbError(error);
            if (!state->dropped.load()) state->work(c);
            c.close();
        } catch (const std::exception& e) {
            state->error = QString::fromUtf8(e.what());
            if (state->error.isEmpty()) state->error = QStringLiteral("读取数据失败。");
        }
        state->finished = true;
        if (state->dropped.load()) return;
        QMetaObject::invokeMethod(this, [this, state] { deliver(state); }, Qt::QueuedConnection);
    });
}

void Background_Read::deliver(std::shared_ptr<State> state)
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
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (m_thread.joinable()) m_thread.join();
    m_state.reset();
}
