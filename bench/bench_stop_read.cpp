// Esc on a read off the window's thread while the engine sorts a three-fold
// cross join of RDB$TYPES ordered by its text, on the embedded engine and
// on a private server started here:
// - this program: a Background_Read runs the statement; once the engine
//   runs it, the stop (cancel) and then a key posted to a line edit; timed
//   from the stop to the key taken, and to the read's end on its own thread
//   (its statement stopped in the engine); the event loop's longest gap;
// - bare: the statement on a connection of its own in a thread; the
//   client's cancel (fb_cancel_operation), then waiting for the thread, as a
//   stop that waits for its read would; and the statement deleted from the
//   monitoring tables from another connection, then waiting likewise.
//
//   bench_stop_read [rounds]       (default 3)
#include "core/background_read.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/held_reads.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ibase.h>
#include <thread>

namespace {

// Turns the event loop until done() or ms have passed.
template <class Done>
bool waitFor(Done done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString figures(const QList<double>& v)
{
    QStringList parts;
    for (double x : v) parts << QString::number(x, 'f', 1);
    return QStringLiteral("median %1 ms (%2)").arg(median(v), 0, 'f', 1).arg(parts.join(QStringLiteral(", ")));
}

// The attachment's statements the engine runs now, seen from monitor.
int running(Connection& monitor, qint64 attachment)
{
    return Sql_Value(monitor, QStringLiteral("select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID=? and MON$STATE=1"),
                     {attachment})
        .toInt();
}

struct Program_Round {
    double keyTaken = 0;   // ms from the stop to the key taken
    double ended = 0;      // ms from the stop to the read's end
    double longestGap = 0; // the event loop's longest gap, ms
};

Program_Round programRound(const ConnectionParams& params, Connection& monitor)
{
    QLineEdit window;
    window.show();
    auto* read = new Background_Read(&window);
    auto attachment = std::make_shared<std::atomic<qint64>>(0);
    read->start(params,
                std::function<void(Background_Job&)>([attachment](Background_Job& job) {
                    Connection& c = job.connection();
                    *attachment = Attachment_Id(c);
                    QSqlQuery q = Sql_Exec(c, Sorted_Statement);
                    q.next();
                }),
                {});
    if (!waitFor([&] { return *attachment != 0 && running(monitor, *attachment) == 1; }, 60000))
        qFatal("the statement did not start");
    QElapsedTimer gapClock;
    gapClock.start();
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, gapClock.elapsed() - lastTick);
        lastTick = gapClock.elapsed();
    });
    ticks.start();
    QElapsedTimer clock;
    clock.start();
    lastTick = gapClock.elapsed();
    read->cancel();
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    if (!waitFor([&] { return window.text() == QLatin1String("x"); }, 60000)) qFatal("no key taken");
    Program_Round r;
    r.keyTaken = clock.nsecsElapsed() / 1e6;
    if (!waitFor([] { return Stopped_Reads_Running() == 0; }, 600000)) qFatal("the read did not end");
    r.ended = clock.nsecsElapsed() / 1e6;
    r.longestGap = double(longest);
    return r;
}

// The statement on a plain connection in a thread of its own; stop(handle,
// attachment) once the engine runs it; ms from the stop to the thread's end.
template <class Stop>
double bareRound(const ConnectionParams& params, Connection& monitor, Stop stop)
{
    std::atomic<isc_db_handle> handle{0};
    std::atomic<qint64> attachment{0};
    std::thread t([&] {
        Connection c(QStringLiteral("bare"));
        if (!c.open(params)) qFatal("no connection");
        const QVariant h = c.database().driver()->handle();
        handle = *static_cast<const isc_db_handle*>(h.constData());
        attachment = Attachment_Id(c);
        try {
            QSqlQuery q = Sql_Exec(c, Sorted_Statement);
            q.next();
        } catch (const DbError&) {
        }
    });
    if (!waitFor([&] { return attachment.load() != 0 && running(monitor, attachment) == 1; }, 60000))
        qFatal("the statement did not start");
    QElapsedTimer clock;
    clock.start();
    stop(handle.load(), attachment.load());
    t.join();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    FirebirdServerFixture server;
    QString error;
    if (!server.startWithDatabase(QStringLiteral("shop.fdb"), &error)) qFatal("%s", qPrintable(error));
    ProgramFolderFixture folder;
    if (!folder.ok()) qFatal("%s", qPrintable(folder.error()));
    std::printf("load %.1f\n", [] {
        double l[1] = {0};
        return getloadavg(l, 1) == 1 ? l[0] : 0.0;
    }());
    for (const auto& [engine, params] : {std::pair{QStringLiteral("embedded"), folder.params()},
                                         std::pair{QStringLiteral("server"), server.params(QStringLiteral("shop.fdb"))}}) {
        Connection monitor(QStringLiteral("monitor"));
        if (!monitor.open(params, &error)) qFatal("%s", qPrintable(error));
        QList<double> keyTaken, ended, gaps, bareCancel, bareMonitor;
        for (int i = 0; i < rounds; ++i) {
            // Rounds alternate which side runs first.
            auto program = [&] {
                const Program_Round r = programRound(params, monitor);
                keyTaken << r.keyTaken;
                ended << r.ended;
                gaps << r.longestGap;
            };
            auto bare = [&] {
                bareCancel << bareRound(params, monitor, [](isc_db_handle h, qint64) {
                    ISC_STATUS_ARRAY status{};
                    fb_cancel_operation(status, &h, fb_cancel_raise);
                });
                bareMonitor << bareRound(params, monitor, [&](isc_db_handle, qint64 attachment) {
                    Sql_Exec(monitor, QStringLiteral("delete from MON$STATEMENTS where MON$ATTACHMENT_ID=? and MON$STATE=1"),
                             {attachment});
                });
            };
            if (i % 2 == 0) {
                program();
                bare();
            } else {
                bare();
                program();
            }
        }
        monitor.close();
        std::printf("%s: stop to a key taken %s\n", qPrintable(engine), qPrintable(figures(keyTaken)));
        std::printf("%s: stop to the read's end on its own thread %s\n", qPrintable(engine), qPrintable(figures(ended)));
        std::printf("%s: the event loop's longest gap %s\n", qPrintable(engine), qPrintable(figures(gaps)));
        std::printf("%s: bare client cancel, then waiting for the statement %s\n", qPrintable(engine),
                    qPrintable(figures(bareCancel)));
        std::printf("%s: bare delete from the monitoring tables, then waiting %s\n", qPrintable(engine),
                    qPrintable(figures(bareMonitor)));
        std::fflush(stdout);
    }
    if (!Wait_For_Stopped_Reads(30000)) qFatal("a stopped read did not end");
    return 0;
}
