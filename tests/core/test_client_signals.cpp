// The program's own handler of SIGTERM and SIGINT stays in place while the
// process's first connection is opened off the window's thread (the client
// is started by the read's start, on the calling thread): the database
// client takes both signals on its first attach, for a shut-down of its own
// that unloads the engine under a program still ending (a signal landing
// there ended the program with a crash). This process attaches nothing
// before the case.
#include "core/background_read.h"
#include "core/termination.h"

#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

class TestClientSignals : public QObject {
    Q_OBJECT
private slots:
    void firstAttachOffTheThreadKeepsTheSignals();
};

void TestClientSignals::firstAttachOffTheThreadKeepsTheSignals()
{
    Install_Termination_Signals([](int) {});
    struct sigaction own = {};
    sigaction(SIGTERM, nullptr, &own);
    // A database that is not there: the attach fails, the client started by it.
    ConnectionParams p;
    p.database = QDir::temp().filePath(QStringLiteral("no_such_folder_%1/data.db").arg(QCoreApplication::applicationPid()));
    Background_Read read;
    bool done = false;
    QString error;
    read.start(p, [](Connection&) {}, [&](const QString& e) {
        error = e;
        done = true;
    });
    // From the start's return on, the handler looked at without a pause
    // while the read attaches on its thread.
    std::atomic<bool> watching{true};
    std::atomic<int> foreign{0};
    std::thread watch([&] {
        while (watching.load()) {
            struct sigaction now = {};
            sigaction(SIGTERM, nullptr, &now);
            if (now.sa_handler != own.sa_handler) ++foreign;
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    watching = false;
    watch.join();
    QVERIFY(!error.isEmpty());
    QCOMPARE(foreign.load(), 0);
    struct sigaction after = {};
    sigaction(SIGTERM, nullptr, &after);
    QVERIFY(after.sa_handler == own.sa_handler);
}

QTEST_GUILESS_MAIN(TestClientSignals)
#include "test_client_signals.moc"
