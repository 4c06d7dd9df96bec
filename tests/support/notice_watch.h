#pragma once
// What the program showed the user while its database work ran: at every
// statement sent (on whichever thread the work runs), the text of the shown
// "请稍候" notice (Database_Work_Notice) if one is shown, and how often it
// was painted. Lives around the work; made on the windows' thread. And the
// turns of the loop (Loop_Watch), and a look from inside a wait's own loop
// while a private server is stopped (Wait_Look).
#include "core/sql.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>

class Notice_Watch : public QObject {
public:
    QStringList seen;   // the notice's text, once per statement sent while it showed
    int paints = 0;     // paint events the notice received

    Notice_Watch()
    {
        // The notice is followed on the windows' thread (its showing,
        // hiding and painting); a statement, on any thread, reads only what
        // that left.
        qApp->installEventFilter(this);
        Set_Sql_Statement_Observer([this](const QString&, int) {
            QMutexLocker hold(&m_lock);
            if (!m_shownText.isNull()) seen << m_shownText;
        });
    }
    ~Notice_Watch() override
    {
        Set_Sql_Statement_Observer({});
        qApp->removeEventFilter(this);
    }

    // The notice shown now, if any.
    static QProgressDialog* Shown_Notice()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Database_Work_Notice") && w->isVisible())
                return qobject_cast<QProgressDialog*>(w);
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->objectName() == QLatin1String("Database_Work_Notice")) {
            auto* notice = qobject_cast<QProgressDialog*>(watched);
            if (notice && event->type() == QEvent::Paint) ++paints;
            if (notice && (event->type() == QEvent::Show || event->type() == QEvent::Hide
                           || event->type() == QEvent::Paint)) {
                QMutexLocker hold(&m_lock);
                m_shownText = event->type() == QEvent::Hide ? QString() : notice->labelText();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMutex m_lock;
    QString m_shownText;   // null while no notice shows
};

// Where a key typed now goes: the control with the keyboard, else the
// active window, else the notice that waits.
inline QWidget* Keyboard_Now()
{
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return Notice_Watch::Shown_Notice();
}

// Turns of the event loop while it lives (a timer of no interval fires once
// a turn), the longest time between two of them, and the paint events of
// the "请稍候" notice: a wait that holds the windows shows none of them.
class Loop_Watch : public QObject {
public:
    int turns = 0;
    int paints = 0;
    qint64 longestGapMs = 0;
    Loop_Watch()
    {
        qApp->installEventFilter(this);
        m_turn.setInterval(0);
        connect(&m_turn, &QTimer::timeout, this, [this] {
            ++turns;
            if (m_since.isValid()) longestGapMs = qMax(longestGapMs, m_since.restart());
            else m_since.start();
        });
        m_turn.start();
    }
    ~Loop_Watch() override { qApp->removeEventFilter(this); }
    // Counts from now on.
    void restart()
    {
        turns = 0;
        paints = 0;
        longestGapMs = 0;
        m_since.invalidate();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Database_Work_Notice")) ++paints;
        return QObject::eventFilter(watched, event);
    }

private:
    QTimer m_turn;
    QElapsedTimer m_since;
};

// Looks from a wait's own loop, a turn at a time: once the notice shows
// while the server is stopped, the loop turns and the notice paints on;
// then act(notice) runs (keys pressed meanwhile, Esc, the server going on).
// Without a notice for two minutes the server goes on (the test then
// fails on seen).
class Wait_Look : public QObject {
public:
    bool seen = false;
    QString noticeText;
    int turns = 0;
    int paints = 0;
    qint64 longestGapMs = 0;

    Wait_Look(const std::atomic<bool>& stopped, FirebirdServerFixture& server, std::function<void()> act)
        : m_stopped(stopped), m_server(server), m_act(std::move(act))
    {
        m_look.setInterval(10);
        connect(&m_look, &QTimer::timeout, this, [this] { look(); });
        m_limit.start();
        m_look.start();
    }
    void report() const
    {
        qInfo("while the server was stopped the event loop turned %d times (the longest gap %lld ms) and the notice "
              "was painted %d times",
              turns, longestGapMs, paints);
    }

private:
    void look()
    {
        QProgressDialog* notice = Notice_Watch::Shown_Notice();
        if (!m_stopped.load() || !notice) {
            if (m_limit.elapsed() > 120000) m_server.resume();
            return;
        }
        if (!m_noticed) {
            m_noticed = true;
            noticeText = notice->labelText();
            m_watch.restart();
            return;
        }
        if (m_watch.turns < 20 || m_watch.paints < 3) return;
        m_look.stop();
        turns = m_watch.turns;
        paints = m_watch.paints;
        longestGapMs = m_watch.longestGapMs;
        seen = true;
        m_act();
    }
    const std::atomic<bool>& m_stopped;
    FirebirdServerFixture& m_server;
    std::function<void()> m_act;
    Loop_Watch m_watch;
    QTimer m_look;
    QElapsedTimer m_limit;
    bool m_noticed = false;
};
