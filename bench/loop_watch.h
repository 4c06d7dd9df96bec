#pragma once
// The window's event loop watched while a window is used (Loop_Watch), and,
// for finding what a long gap does, where the window's thread is meanwhile
// (Gap_Stacks).
//
// Gap_Stacks: a watching thread interrupts the window's thread every <ms>
// while no tick of a watched loop came for that long; the interrupted thread
// takes its call stack, which the watch that sees the gap end keeps with the
// gap (Loop_Watch::longestStacks, told by Loop_Watch::stackReport). The
// interval is CORVANE_GAP_STACKS=<ms>, which also prints each stack to
// stderr as it is taken, or Gap_Stacks::take_every(ms) before the first
// watch starts (stacks kept, not printed); off unless one of them is given.
//
//   Gap_Stacks::arm();   // from the window's thread, when a watch starts
//   Gap_Stacks::tick();  // at each tick of the watching timer
//   Gap_Stacks::disarm();
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <vector>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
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

// One stack taken: when (nowMs) and its return addresses, innermost first.
struct Shot {
    std::atomic<qint64> at{0};
    int frames = 0;
    void* frame[64];
};
constexpr int Kept_Shots = 64;

struct State {
    std::atomic<qint64> lastTick{0};
    std::atomic<int> armed{0};   // the watches running (several may at once)
    pthread_t window{};
    qint64 every = 0;
    qint64 asked = 0;     // take_every's interval
    bool print = false;   // CORVANE_GAP_STACKS given: each stack on stderr
    bool started = false;
    Shot shots[Kept_Shots];
    std::atomic<int> next{0};
};

inline State& state()
{
    static State s;
    return s;
}

// On the window's thread, interrupted: its stack into the next slot of the
// ring (the slot's time written last: a reader skips a slot being written).
inline void onSignal(int)
{
    State& s = state();
    Shot& shot = s.shots[s.next.load() % Kept_Shots];
    shot.at = 0;
    shot.frames = backtrace(shot.frame, 64);
    shot.at = nowMs();
    s.next.fetch_add(1);
    if (!s.print) return;
    static const char head[] = "---- window's thread held; its stack:\n";
    (void)!write(2, head, sizeof head - 1);
    backtrace_symbols_fd(shot.frame, shot.frames, 2);
}

// Stacks are taken every ms while a watched loop stands still, kept and not
// printed (unless CORVANE_GAP_STACKS is given, which wins). Before the first
// arm.
inline void take_every(qint64 ms) { state().asked = ms; }

inline void tick() { state().lastTick = nowMs(); }

inline void arm()
{
    State& s = state();
    if (!s.started) {
        s.started = true;
        const char* every = std::getenv("CORVANE_GAP_STACKS");
        s.print = every != nullptr;
        s.every = every ? std::atoll(every) : s.asked;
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
                if (st.armed <= 0) continue;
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
    ++s.armed;
}

inline void disarm()
{
    if (state().armed > 0) --state().armed;
}

// A stack kept: when it was taken (ms after the gap began) and its frames.
struct Stack {
    qint64 intoGap = 0;
    std::vector<void*> frames;
};

// The stacks taken after from and up to to (nowMs), oldest first. From the
// window's thread only (the taker interrupts that thread, never runs beside
// it).
inline QList<Stack> between(qint64 from, qint64 to)
{
    State& s = state();
    QList<Stack> out;
    for (const Shot& shot : s.shots) {
        const qint64 at = shot.at.load();
        if (at <= from || at > to) continue;
        // Past the handler's own frame and the signal's return frame.
        out << Stack{at - from, std::vector<void*>(shot.frame + std::min(shot.frames, 2), shot.frame + shot.frames)};
    }
    std::sort(out.begin(), out.end(), [](const Stack& a, const Stack& b) { return a.intoGap < b.intoGap; });
    return out;
}

// The frames as lines "function (file:line)" or "library: symbol": this
// program's own code (the benchmark and the program's libraries) named by
// addr2line from their debug information, the rest by the exported symbol
// the dynamic linker finds.
inline QStringList describe(const std::vector<void*>& frames)
{
    struct Place {
        QString file, symbol;
        quintptr offset = 0;
        bool own = false;
    };
    QList<Place> places;
    QHash<QString, QStringList> ownOffsets;   // file -> offsets, in frame order
    for (void* address : frames) {
        Place p;
        Dl_info info{};
        // A return address: the call lies one byte before it.
        const auto at = reinterpret_cast<quintptr>(address) - 1;
        if (dladdr(reinterpret_cast<void*>(at), &info) && info.dli_fname) {
            p.file = QString::fromLocal8Bit(info.dli_fname);
            p.offset = at - reinterpret_cast<quintptr>(info.dli_fbase);
            if (info.dli_sname) {
                int status = 0;
                char* plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
                p.symbol = QString::fromLocal8Bit(status == 0 && plain ? plain : info.dli_sname);
                std::free(plain);
            }
        }
        const QString name = QFileInfo(p.file).fileName();
        p.own = name.startsWith(QLatin1String("libcorvane")) || name.startsWith(QLatin1String("bench_"));
        if (p.own) ownOffsets[p.file] << QStringLiteral("0x%1").arg(p.offset, 0, 16);
        places << p;
    }
    QHash<QString, QStringList> named;   // file -> "function (file:line)" per offset
    for (auto it = ownOffsets.cbegin(); it != ownOffsets.cend(); ++it) {
        QProcess tool;
        tool.start(QStringLiteral("addr2line"), QStringList{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"), it.key()} + it.value());
        tool.waitForFinished(60000);
        const QStringList lines = QString::fromLocal8Bit(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
        QStringList each;
        for (int i = 0; i + 1 < lines.size(); i += 2)
            each << QStringLiteral("%1 (%2)").arg(lines[i], QFileInfo(lines[i + 1].section(QLatin1Char(' '), 0, 0)).fileName());
        named[it.key()] = each;
    }
    // A run of frames of one other library is one line: its first and last
    // frame and how many.
    QHash<QString, int> used;
    QStringList out;
    for (int i = 0; i < places.size();) {
        const Place& p = places[i];
        if (p.own) {
            const int k = used[p.file]++;
            out << named.value(p.file).value(k, QStringLiteral("%1+0x%2").arg(QFileInfo(p.file).fileName()).arg(p.offset, 0, 16));
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < places.size() && !places[end].own && places[end].file == p.file) ++end;
        auto what = [](const Place& q) { return q.symbol.isEmpty() ? QStringLiteral("0x%1").arg(q.offset, 0, 16) : q.symbol; };
        QString line = QStringLiteral("%1: %2").arg(QFileInfo(p.file).fileName(), what(p));
        if (end - i > 1) line += QStringLiteral(" ... %1 (%2 frames)").arg(what(places[end - 1])).arg(end - i);
        out << line;
        i = end;
    }
    return out;
}

} // namespace Gap_Stacks

// The window's event loop watched by a 20 ms timer: the longest gap between
// its ticks is how long the windows could neither repaint nor take a key.
struct Loop_Watch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 lastAt = 0;   // the last tick, in Gap_Stacks::nowMs
    qint64 longest = 0;
    QList<double> gaps;   // the longest gap of each watched span
    // What the windows showed when the longest gap ended (where given).
    std::function<QString()> where;
    QString longestWhere;
    // The stacks taken during the longest gap (Gap_Stacks), oldest first.
    QList<Gap_Stacks::Stack> longestStacks;
    bool armed = false;
    Loop_Watch()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    }
    void tick()
    {
        Gap_Stacks::tick();
        const qint64 now = clock.elapsed();
        const qint64 at = Gap_Stacks::nowMs();
        if (now - last > longest) {
            if (where) longestWhere = where();
            longestStacks = Gap_Stacks::between(lastAt, at);
        }
        longest = std::max(longest, now - last);
        last = now;
        lastAt = at;
    }
    void start()
    {
        clock.start();
        last = 0;
        lastAt = Gap_Stacks::nowMs();
        longest = 0;
        longestWhere.clear();
        longestStacks.clear();
        timer.start();
        if (!armed) Gap_Stacks::arm();
        armed = true;
    }
    void stop()
    {
        tick();
        if (armed) Gap_Stacks::disarm();
        armed = false;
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
    // The stack taken first during the longest gap (at most frames lines,
    // each indented), and the last one when it differs; or why there is
    // none (the gap shorter than the stacks' interval, or none asked for).
    QString stackReport(int frames = 40) const
    {
        if (longestStacks.isEmpty())
            return QStringLiteral("    (no stack taken: the gap was shorter than the stacks' interval)\n");
        QString text;
        auto one = [&](const Gap_Stacks::Stack& s, const char* which) {
            const QStringList lines = Gap_Stacks::describe(s.frames);
            text += QStringLiteral("    stack %1 (%2 ms into the gap, %3 taken during it):\n")
                        .arg(QLatin1String(which))
                        .arg(s.intoGap)
                        .arg(longestStacks.size());
            for (int i = 0; i < std::min<int>(frames, lines.size()); ++i) text += QStringLiteral("      ") + lines[i] + QLatin1Char('\n');
            if (lines.size() > frames) text += QStringLiteral("      ... %1 frames more\n").arg(lines.size() - frames);
            return lines;
        };
        const QStringList first = one(longestStacks.first(), "taken first");
        if (longestStacks.size() > 1 && Gap_Stacks::describe(longestStacks.last().frames) != first)
            one(longestStacks.last(), "taken last");
        return text;
    }
};
