/*
 * Holds a row lock from a second thread and connection, so that a write under test has to wait for
 * it. The till's thread reports through m_state whether its update ran, then sleeps until m_letGo
 * is set or its time is up. Both watches look for a waiting statement, note it in m_waited and set
 * m_letGo themselves. Call Held before starting the write, or the write may reach the row first.
 */
#include "support/other_till_lock.h"

#include "core/background_write.h"
#include "core/sql.h"
#include "support/window_thread_watch.h"

#include <QTest>
#include <QThread>
#include <QTimer>

Other_Till_Lock::Other_Till_Lock(const ConnectionParams& params, const QString& update, const QVariantList& values, End end)
{
    m_thread = std::thread([this, params, update, values, end] {
        Connection c(QStringLiteral("other_till"));
        if (!c.open(params)) {
            m_state = -1;
            return;
        }
        try {
            c.begin();
            Sql_Exec(c, update, values);
        } catch (const DbError&) {
            m_state = -1;
            // begin itself may have thrown, so a rollback is made only when a transaction is open.
            if (c.inTransaction()) c.rollback();
            c.close();
            return;
        }
        m_state = 1;
        // 2000 sleeps of 5 ms make the guard's ten seconds.
        for (int i = 0; i < 2000 && !m_letGo.load(); ++i) QThread::msleep(5);
        if (end == End::Commit) c.commit();
        else c.rollback();
        c.close();
    });
}

Other_Till_Lock::~Other_Till_Lock()
{
    // m_letGo must be set before the joins: the watcher loops until it is, and the till's thread
    // would otherwise sleep out its guard.
    m_watch.reset();
    m_letGo = true;
    if (m_watcher.joinable()) m_watcher.join();
    m_thread.join();
}

void Other_Till_Lock::Let_Go_When_Waited_On(const ConnectionParams& params, const QString& words)
{
    m_watcher = std::thread([this, params, words] {
        Connection monitor(QStringLiteral("other_till_watch"));
        if (!monitor.open(params)) return;
        // Until the lock's own guard lets go.
        while (!m_letGo.load()) {
            try {
                m_waited = Sql_Value(monitor, QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE=1 and "
                                                             "MON$ATTACHMENT_ID<>CURRENT_CONNECTION and MON$SQL_TEXT containing ?"),
                                     {words})
                               .toInt()
                           > 0;
            } catch (const DbError&) {
            }
            // A look that threw leaves m_waited false, so it is tried again after 5 ms.
            if (m_waited.load()) m_letGo = true;
            else QThread::msleep(5);
        }
        monitor.close();
    });
}

bool Other_Till_Lock::Held()
{
    // Held (1) or failed (another value) within the guard; still 0 after it: not held.
    return QTest::qWaitFor([this] { return m_state.load() != 0; }, 30000) && m_state.load() == 1;
}

// monitor is captured by reference and must outlive the timer, which runs until this object is
// destroyed.
void Other_Till_Lock::Watch_Write(Connection& monitor, const QString& words, std::function<void()> firstTurn)
{
    m_watch = std::make_unique<QTimer>();
    m_watch->setInterval(10);
    QObject::connect(m_watch.get(), &QTimer::timeout, [this, &monitor, words, firstTurn] {
        if (!Background_Write_Running() || m_letGo.load()) return;
        if (++m_turns == 1 && firstTurn) firstTurn();
        const Test_Own_Statements own;
        m_waited = Sql_Value(monitor, QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE=1 and "
                                                     "MON$ATTACHMENT_ID<>CURRENT_CONNECTION and MON$SQL_TEXT containing ?"),
                             {words})
                       .toInt()
            > 0;
        if (m_waited.load()) m_letGo = true;
    });
    m_watch->start();
}
