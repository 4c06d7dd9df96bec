#pragma once
// What the window's thread asked of the engine while it is watched (every
// statement, fetch, transaction start and end, core/engine_watch.h): how
// many calls, their time together, and each call that took long, with its
// statement; beside Loop_Watch's gaps it tells whether a gap waited in the
// engine, and on what.
#include "core/engine_watch.h"

#include <QList>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <memory>

struct Window_Calls {
    struct Long_Call {
        double ms;
        QString what;
    };
    double slowMs;
    int calls = 0;
    double totalMs = 0;
    QList<Long_Call> slow;
    std::unique_ptr<Engine_Call_Watch> watch;

    explicit Window_Calls(double slowMs = 50) : slowMs(slowMs) {}
    // From the window's thread.
    void start()
    {
        watch = std::make_unique<Engine_Call_Watch>([this](const Engine_Call& call) {
            ++calls;
            totalMs += call.ms;
            if (call.ms < slowMs) return;
            static const char* const kinds[] = {"statement", "fetch", "transaction start", "commit", "rollback", "attach", "detach"};
            slow << Long_Call{call.ms, QStringLiteral("%1%2%3")
                                           .arg(QLatin1String(kinds[int(call.kind)]))
                                           .arg(call.sql.isEmpty() ? QString() : QStringLiteral(": "))
                                           .arg(call.sql.simplified().left(160))};
        });
    }
    void stop() { watch.reset(); }
    // "N calls to the engine on the window's thread, T ms in all", then the
    // longest calls (at most ten).
    QString report() const
    {
        QString text = QStringLiteral("    %1 calls to the engine on the window's thread, %2 ms in all")
                           .arg(calls)
                           .arg(totalMs, 0, 'f', 0);
        if (!Engine_Call_Watch::In_Place()) text += QStringLiteral(" (the engine watch is not in the calls' way: none seen)");
        text += QLatin1Char('\n');
        QList<Long_Call> longest = slow;
        std::sort(longest.begin(), longest.end(), [](const Long_Call& a, const Long_Call& b) { return a.ms > b.ms; });
        for (int i = 0; i < std::min<int>(10, longest.size()); ++i)
            text += QStringLiteral("      %1 ms: %2\n").arg(longest[i].ms, 0, 'f', 0).arg(longest[i].what);
        return text;
    }
};
