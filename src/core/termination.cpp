#include "core/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_requested{false};
std::function<void(int)>& onSignalFunction()
{
    static std::function<void(int)> f;
    return f;
}

extern "C" void terminationHandler(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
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

} // namespace

void Install_Termination_Signals(std::function<void(int)> onSignal)
{
    onSignalFunction() = std::move(onSignal);
    if (g_installed.load()) {
        takeSignals();
        return;
    }
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        ssize_t n;
        int last = 0;
        while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) last = bytes[n - 1];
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

bool Termination_Requested() { return g_requested.load(); }
