#pragma once
// Window tests of searches run off the window's thread (queries opening in
// the background): waiting for a search's rows as a user waits for the list
// to fill, a slow search on small data, and the event loop's ticks.
#include "core/background_query.h"
#include "core/background_read.h"
#include "core/sql.h"
#include "support/at_once.h"
#include "widgets/window_fill.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>

// How many statements slowed on purpose (Make_Searches_Slow) run now.
inline std::atomic<int>& Slowed_Statements_Running()
{
    static std::atomic<int> running{0};
    return running;
}

// Waits until done() or until timeoutMs passed while no statement slowed on
// purpose ran: a wait for a search made slow grants it whatever time the
// slowing takes (on a busy machine many times what it takes alone), and
// only the rest counts against the limit.
template <typename Done>
bool Wait_Beyond_Slowed(Done done, int timeoutMs)
{
    QElapsedTimer step;
    step.start();
    qint64 counted = 0;
    while (!done()) {
        const bool slowed = Slowed_Statements_Running() > 0;
        (void)QTest::qWaitFor(done, 50);
        const qint64 spent = step.restart();
        if (!slowed && Slowed_Statements_Running() == 0) counted += spent;
        if (counted > timeoutMs) return done();
    }
    return true;
}

// True while a window's fills (widgets/window_fill.h: its opening, the
// lists an activation reads again) have not all filled yet.
inline bool Openings_Waiting()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (Window_Fills_Pending(w)) return true;
        for (QObject* o : w->findChildren<QObject*>(QStringLiteral("Window_Fills")))
            if (auto* owner = qobject_cast<QWidget*>(o->parent()); owner && Window_Fills_Pending(owner)) return true;
    }
    return false;
}

// True while a read off the window's thread that root or one of its
// children started is still running (its answer not yet handed over).
inline bool Reads_Running(const QObject* root)
{
    const QList<QObject*> inside = root->findChildren<QObject*>();
    return std::any_of(inside.cbegin(), inside.cend(), [](QObject* o) {
        const auto* r = dynamic_cast<const Background_Read*>(o);
        return r && r->running();
    });
}

// Turns the event loop until it has nothing left to do now: every posted
// event delivered, every timer that is due fired, and what they posted or
// started at once in turn (a chain of zero timers); a timer due later waits
// for its time. What a command set off in the window's thread is then all
// done and painted, however many turns of the loop it took.
inline void Drain_Event_Loop()
{
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    for (int turns = 0; turns < 100000 && loop->processEvents(QEventLoop::AllEvents); ++turns) {
    }
}

// True while a list window's list (of root, or of any window) is still on
// its way to the screen: its rows, or the count of its status line, still
// to come (TListWindow::List_Filling).
inline bool Lists_Filling(QObject* root = nullptr)
{
    auto filling = [](const QObject* o) { return o->inherits("TListWindow") && o->property("listFilling").toBool(); };
    if (root) {
        if (filling(root)) return true;
        const QList<QObject*> inside = root->findChildren<QObject*>();
        return std::any_of(inside.cbegin(), inside.cend(), filling);
    }
    const QWidgetList all = QApplication::allWidgets();
    return std::any_of(all.cbegin(), all.cend(), filling);
}

// Waits until the lists of the list windows (of root, or of any window)
// have their first rows, as a user waits for a list to fill. While searches
// are made slow on purpose (Set_Background_Query_Delay) the lists are the
// test's to watch: nothing is waited for then.
inline bool Wait_For_Lists(QObject* root = nullptr, int timeoutMs = 30000)
{
    if (Background_Query_Delayed()) return true;
    return QTest::qWaitFor([root] { return !Lists_Filling(root); }, timeoutMs);
}

// Waits until every window's fills have filled (Openings_Waiting) and the
// lists of the list windows opened have their first rows (Wait_For_Lists):
// what a user waits for between choosing a menu entry and seeing its window
// filled (or the refusal).
inline bool Wait_For_Openings(int timeoutMs = 30000)
{
    return QTest::qWaitFor([] { return !Openings_Waiting(); }, timeoutMs) && Wait_For_Lists(nullptr, timeoutMs);
}

// True once every window's fills have filled and no query of the root
// (or, with none, of any top-level window) is still opening; false when
// timeoutMs passed first (beside the time a statement slowed on purpose
// ran).
inline bool Wait_For_Searches(QObject* root = nullptr, int timeoutMs = 30000)
{
    auto opening = [root] {
        if (Openings_Waiting()) return true;
        QList<QObject*> roots;
        if (root) roots << root;
        else
            for (QWidget* w : QApplication::topLevelWidgets()) roots << w;
        for (QObject* r : roots)
            for (const Background_Query* q : r->findChildren<Background_Query*>())
                if (q->Opening()) return true;
        return false;
    };
    return Wait_Beyond_Slowed([&] { return !opening(); }, timeoutMs);
}

// Wait_For_Searches, and until no read of the root runs off the window's
// thread any more (the values a window shows as they arrive).
inline bool Wait_For_Reads(QObject* root, int timeoutMs = 30000)
{
    auto reading = [root] {
        for (QObject* o : root->findChildren<QObject*>()) {
            if (auto* q = qobject_cast<Background_Query*>(o); q && q->Opening()) return true;
            if (auto* r = dynamic_cast<Background_Read*>(o); r && r->running()) return true;
            // A list reading on to the row it stands on (Row_Reach,
            // window_base/window_parts.h).
            if (o->property("Reading_On_To_Row").toBool()) return true;
        }
        return false;
    };
    return Wait_Beyond_Slowed([&] { return !reading(); }, timeoutMs);
}

// Tens of millions of rows to count: seconds of the engine's work.
inline const QString Slow_Statement = QStringLiteral(
    "select count(*) from RDB$TYPES a cross join RDB$TYPES b cross join RDB$TYPES c");

// Counts Slow_Statement on c, as a slowed search does (Esc's cancel stops it).
inline void Run_Slow_Statement(Connection& c)
{
    struct Running {
        Running() { ++Slowed_Statements_Running(); }
        ~Running() { --Slowed_Statements_Running(); }
    } running;
    QSqlQuery q = Sql_Exec(c, Slow_Statement);
    if (!q.next()) throw DbError(QStringLiteral("查询已停止。"));
}

// Every search opened off a window's thread from now on first counts
// Slow_Statement on its own connection (until Set_Background_Query_Delay({})):
// a slow search on small data, stopped by the engine's cancel like any.
inline void Make_Searches_Slow()
{
    Set_Background_Query_Delay(Run_Slow_Statement);
}

// The ticks of a 20 ms timer while it lives: how often the window could have
// painted and taken a key meanwhile.
struct Event_Loop_Tick_Count {
    int ticks = 0;
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;   // the longest time between two ticks so far
    Event_Loop_Tick_Count()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            ++ticks;
            const qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - lastTick);
            lastTick = now;
        });
        clock.start();
        timer.start();
    }
};

// The ticks of a 20 ms timer while the event loop runs for at least ms and
// until ten ticks came: a loaded machine gives them later, and only a loop
// that stood still gives fewer (within a guard of 30 s). Logs how many came
// in how long, and the longest gap between two; the window's goals for the
// gap are measured in bench/.
inline int Event_Loop_Ticks(int ms)
{
    Event_Loop_Tick_Count count;
    QTest::qWait(ms);
    (void)QTest::qWaitFor([&] { return count.ticks >= 10; }, 30000);
    qInfo("the event loop turned %d times in %lld ms (longest gap %lld ms)", count.ticks, count.clock.elapsed(),
          count.longestGap);
    return count.ticks;
}

// Whatever a stopped search could still deliver has arrived: the stop
// waits for the search's thread, and what that posted is handled here. A
// check that nothing of it shows follows this, not a while on the clock.
inline bool Stopped_Searches_Delivered()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}
