/*
 * Turns SIGTERM and SIGINT into work outside the signal handler. The handler writes the signal's
 * number to two pipes: g_pipe feeds a notifier in the event loop, which runs the installed
 * function once, and g_wake releases a detached thread that repeats the cancelling until
 * g_requested shows that the loop has taken the signal. Both pipes and the thread must exist
 * before the handlers go in, since the handler uses the pipes unchecked.
 */
#include "core/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
// Wakes the canceller thread.
int g_wake[2] = {-1, -1};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_requested{false};
std::atomic<bool> g_signalled{false};
std::mutex g_cancelMutex;
std::function<void()>& cancellerFunction()
{
    static std::function<void()> f;
    return f;
}
std::function<void(int)>& onSignalFunction()
{
    static std::function<void(int)> f;
    return f;
}

extern "C" void terminationHandler(int signal)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = char(signal);
    // The pipes are non-blocking, so a full one drops the byte instead of hanging the program
    // inside the handler.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    [[maybe_unused]] const ssize_t m = ::write(g_wake[1], &byte, 1);
    errno = saved;
}

void takeSignals()
{
    struct sigaction sa = {};
    sa.sa_handler = terminationHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void cancelRunning()
{
    std::lock_guard<std::mutex> lock(g_cancelMutex);
    // The canceller runs with the mutex held, so it must not call Set_Termination_Canceller, which
    // would lock it again.
    if (cancellerFunction()) cancellerFunction()();
}

// The canceller thread: sleeps until a signal, then cancels what runs, again
// each second until the event loop has taken the signal, and ends the
// process if it is still there 4.5 s after the signal.
void cancellerLoop()
{
    using namespace std::chrono;
    pollfd p{g_wake[0], POLLIN, 0};
    // poll fails when a signal interrupts it, even with SA_RESTART, so the wait starts over.
    while (::poll(&p, 1, -1) < 0) {
    }
    g_signalled = true;
    const auto start = steady_clock::now();
    const auto deadline = start + milliseconds(4500);
    auto nextCancel = start;
    while (steady_clock::now() < deadline) {
        if (!g_requested.load() && steady_clock::now() >= nextCancel) {
            cancelRunning();
            nextCancel = steady_clock::now() + seconds(1);
        }
        std::this_thread::sleep_for(milliseconds(50));
    }
    // _Exit skips destructors and atexit handlers, which could wait on the work that is stuck.
    std::_Exit(0);
}

} // namespace

void Set_Termination_Canceller(std::function<void()> cancel)
{
    std::lock_guard<std::mutex> lock(g_cancelMutex);
    cancellerFunction() = std::move(cancel);
}

void Install_Termination_Signals(std::function<void(int)> onSignal)
{
    onSignalFunction() = std::move(onSignal);
    if (g_installed.load()) {
        takeSignals();
        return;
    }
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    std::thread(cancellerLoop).detach();
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        ssize_t n;
        int last = 0;
        while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) last = bytes[n - 1];
        // The first reading sets the flag and goes on; a later signal finds it set and is ignored.
        if (last == 0 || g_requested.exchange(true)) return;   // taken once
        if (onSignalFunction()) onSignalFunction()(last);
    });
    g_installed = true;
    takeSignals();
}

void Reclaim_Termination_Signals()
{
    if (g_installed.load()) takeSignals();
}

bool Termination_Requested() { return g_requested.load() || g_signalled.load(); }
