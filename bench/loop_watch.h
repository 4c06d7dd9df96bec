#pragma once
// The window's event loop watched while a window is used (Loop_Watch), and,
// for finding what a long gap does, where the window's thread is meanwhile
// (Gap_Stacks).
//
// Gap_Stacks: with
// CORVANE_GAP_STACKS=<ms> set, a watching thread interrupts the window's
// thread every <ms> while no tick of a watched loop came for that long, and
// the interrupted thread prints its call stack to stderr (function names of
// the shared libraries; addresses elsewhere, for addr2line). For finding
// what a long event-loop gap does; off unless the variable is set.
//
//   Gap_Stacks::arm();   // from the window's thread, when a watch starts
//   Gap_Stacks::tick();  // at each tick of the watching timer
//   Gap_Stacks::disarm();
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <functional>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace Gap_Stacks {

inline qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct State {
    std::atomic<qint64> lastTick{0};
    std::atomic<bool> armed{false};
    pthread_t window{};
    qint64 every = 0;
    bool started = false;
};

inline State& state()
{
    static State s;
    return s;
}

inline void onSignal(int)
{
    void* frames[48];
    const int n = backtrace(frames, 48);
    static const char head[] = "---- window's thread held; its stack:\n";
    (void)!write(2, head, sizeof head - 1);
    backtrace_symbols_fd(frames, n, 2);
}

inline void tick() { state().lastTick = nowMs(); }

inline void arm()
{
    State& s = state();
    if (!s.started) {
        s.started = true;
        const char* every = std::getenv("CORVANE_GAP_STACKS");
        s.every = every ? std::atoll(every) : 0;
        if (s.every <= 0) return;
        s.window = pthread_self();
        void* warm[2];
        backtrace(warm, 2);   // loads what backtrace needs before any signal
        std::signal(SIGUSR2, onSignal);
        std::thread([] {
            State& st = state();
            qint64 lastShot = 0;
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (!st.armed) continue;
                const qint64 now = nowMs();
                if (now - st.lastTick >= st.every && now - lastShot >= st.every) {
                    lastShot = now;
                    pthread_kill(st.window, SIGUSR2);
                }
            }
        }).detach();
    }
    if (s.every <= 0) return;
    tick();
    s.armed = true;
}

inline void disarm() { state().armed = false; }

} // namespace Gap_Stacks

// The window's event loop watched by a 20 ms timer: the longest gap between
// its ticks is how long the windows could neither repaint nor take a key.
struct Loop_Watch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QList<double> gaps;   // the longest gap of each watched span
    // What the windows showed when the longest gap ended (where given).
    std::function<QString()> where;
    QString longestWhere;
    Loop_Watch()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    }
    void tick()
    {
        Gap_Stacks::tick();
        const qint64 now = clock.elapsed();
        if (now - last > longest && where) longestWhere = where();
        longest = std::max(longest, now - last);
        last = now;
    }
    void start()
    {
        clock.start();
        last = 0;
        longest = 0;
        longestWhere.clear();
        timer.start();
        Gap_Stacks::arm();
    }
    void stop()
    {
        tick();
        Gap_Stacks::disarm();
        timer.stop();
        gaps << double(longest);
    }
    QString report() const
    {
        QList<double> g = gaps;
        std::sort(g.begin(), g.end());
        if (g.isEmpty()) return QString();
        return QStringLiteral("  longest event-loop gap: %1 ms (median of the rounds' longest %2 ms)")
            .arg(g.last(), 0, 'f', 0)
            .arg(g[g.size() / 2], 0, 'f', 0);
    }
};

