// The start of the program, measured from process start in a child process
// of this bench: the login window on screen, then (after OK) the main window
// and the sales window; first on a new shop (no "data.db": the database is
// created), then on the database that start left (up to date). Alternating
// rounds. Prints the times of each round and their medians.
// Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_startup [rounds]
#include "widgets/app_setup.h"
#include "core/program_paths.h"
#include "sales/unit_sales.h"
#include "shell/unit_login.h"
#include "shell/unit_main.h"

#include "support/search_wait.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

void mark(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

// The program's own start, with the login answered as soon as it shows.
int child(int argc, char** argv, const QString& folder)
{
    CorvaneApplication app(argc, argv);
    Set_Program_Folder(folder);
    QString error;
    if (!Prepare_Program_Folder(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTimer::singleShot(0, [] {
        Tform_login* login = form_login;
        if (!login) return;
        mark("login");
        login->ComboBox_Login_Name->setEditText(QStringLiteral("admin"));
        login->Edit_Login_Password->setText(QStringLiteral("907"));
        mark("ok");
        login->BitBtn_OK->click();
    });
    auto* main = new Tform_main;
    if (!main->FormCreate()) return 1;
    main->resize(1024, 768);
    main->show();
    QCoreApplication::processEvents();
    mark("main");
    main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    if (form_sales && form_sales->isVisible()) mark("sales");
    delete main;
    return 0;
}

struct Times {
    double login = -1, main = -1, sales = -1;  // login: from process start; the others: from OK
};

Times run(const QString& self, const QString& folder)
{
    QProcess p;
    p.setProgram(self);
    p.setArguments({QStringLiteral("--child"), folder});
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start();
    Times times;
    double ok = 0;
    while (p.state() != QProcess::NotRunning || p.canReadLine()) {
        if (!p.canReadLine() && !p.waitForReadyRead(30000) && !p.canReadLine()) break;
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (line == "login") times.login = ms;
            else if (line == "ok") ok = ms;
            else if (line == "main") times.main = ms - ok;
            else if (line == "sales") times.sales = ms - ok;
        }
    }
    p.waitForFinished(30000);
    return times;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--child") return child(argc, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    const QString self = QCoreApplication::applicationFilePath();
    QList<double> firstLogin, firstMain, firstSales, login, mainWindow, sales;
    for (int round = 1; round <= rounds; ++round) {
        QTemporaryDir dir;
        // A new shop, then the same shop again (alternating in every round).
        const Times first = run(self, dir.path());
        const Times again = run(self, dir.path());
        out << QStringLiteral("round %1: new shop: login window %2 ms, main window %3 ms after OK, sales window %4 ms "
                              "after OK | up to date: login window %5 ms, main window %6 ms after OK, sales window "
                              "%7 ms after OK\n")
                   .arg(round)
                   .arg(first.login, 0, 'f', 0)
                   .arg(first.main, 0, 'f', 0)
                   .arg(first.sales, 0, 'f', 0)
                   .arg(again.login, 0, 'f', 0)
                   .arg(again.main, 0, 'f', 0)
                   .arg(again.sales, 0, 'f', 0);
        out.flush();
        firstLogin << first.login;
        firstMain << first.main;
        firstSales << first.sales;
        login << again.login;
        mainWindow << again.main;
        sales << again.sales;
    }
    out << QStringLiteral("median, new shop: login window %1 ms from process start, main window %2 ms after OK "
                          "(first start to main window %3 ms)\n")
               .arg(median(firstLogin), 0, 'f', 0)
               .arg(median(firstMain), 0, 'f', 0)
               .arg(median(firstLogin) + median(firstMain), 0, 'f', 0);
    out << QStringLiteral("median, up to date: login window %1 ms from process start (goal 500), main window %2 ms "
                          "and sales window %3 ms after OK (goal 500)\n")
               .arg(median(login), 0, 'f', 0)
               .arg(median(mainWindow), 0, 'f', 0)
               .arg(median(sales), 0, 'f', 0);
    return 0;
}
