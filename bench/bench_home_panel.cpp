// The home panel opened from the logged-in main window, round after round,
// each with the longest gap of the window's event loop in the 300 ms from
// the call (its paint included) and, for the longest gap of all, the stack
// of the window's thread taken during it (every 40 ms of a gap); with the
// calls the window's thread made to the engine meanwhile. Prints the median,
// the 90th percentile and the longest, and the load. Not a test; run by hand
// on a shop's copy (it logs in there), e.g. under `nice -n 19` on a loaded
// machine to stand for a busier one:
//   QT_QPA_PLATFORM=offscreen bench_home_panel <shop folder> [rounds]
#include "bench_shop.h"
#include "bench_login.h"
#include "loop_watch.h"
#include "window_calls.h"

#include "core/ini_file.h"
#include "widgets/app_setup.h"
#include "window_base/module_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>

namespace {

QString summary(QList<qint64> gaps)
{
    std::sort(gaps.begin(), gaps.end());
    if (gaps.isEmpty()) return QString();
    return QStringLiteral("median %1 ms, 90th percentile %2 ms, longest %3 ms (%4 rounds)")
        .arg(gaps[gaps.size() / 2])
        .arg(gaps[std::min<int>(gaps.size() - 1, gaps.size() * 9 / 10)])
        .arg(gaps.last())
        .arg(gaps.size());
}

} // namespace

int main(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    Gap_Stacks::take_every(40);
    QApplication::setQuitOnLastWindowClosed(false);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "usage: bench_home_panel <shop folder> [rounds]\n";
        return 2;
    }
    Set_Program_Folder(QString::fromLocal8Bit(argv[1]));
    const int rounds = argc > 2 ? std::max(2, QString::fromLocal8Bit(argv[2]).toInt()) : 40;
    TIniFile tillFile(Program_Path(QStringLiteral("Privates/cashier_id.ini")));
    if (tillFile.ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString()).isEmpty())
        tillFile.WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), QStringLiteral("1"));
    Tform_main* main = Bench_Log_In();
    out << "load before: " << Bench_Load() << "\n";
    out.flush();
    QList<qint64> gaps;
    qint64 longest = -1;
    QString longestStack;
    Window_Calls calls;
    calls.start();
    for (int r = 0; r < rounds; ++r) {
        if (TModuleForm* w = Find_Module_Form(QStringLiteral("form_home"))) {
            w->Close_Form();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        Loop_Watch watch;
        watch.start();
        QElapsedTimer t;
        t.start();
        main->Open_Home_Form();
        while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        watch.stop();
        gaps << watch.longest;
        if (watch.longest > longest) {
            longest = watch.longest;
            longestStack = watch.stackReport(30);
        }
    }
    calls.stop();
    out << "home panel opened, longest event-loop gap: " << summary(gaps) << "; load " << Bench_Load() << "\n"
        << "  the longest gap's stack:\n" << longestStack << calls.report();
    out.flush();
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Shared_Connection().close();
    return 0;
}
