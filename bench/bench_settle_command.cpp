// The settle command of the till: Enter in the cash box of the payment
// window until that window has closed (the sale stored, the receipt files
// written, the sales window emptied), beside the bare statements of the same
// sale, in alternating rounds on one embedded database of a new shop.
// Printer, drawer and pole display are off. Prints both medians and their
// ratio.
// Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_settle_command [sales] [lines]
#include "bench_login.h"
#include "bare_settle.h"

#include "checkout/unit_payment.h"
#include "widgets/app_setup.h"
#include "core/db_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "sales/unit_sales.h"
#include "shell/unit_login.h"
#include "shell/unit_main.h"

#include "support/search_wait.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void key(QWidget* w, int k)
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, k == Qt::Key_Return ? QStringLiteral("\r") : QString());
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, k == Qt::Key_Return ? QStringLiteral("\r") : QString());
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

void scan(Tform_sales* s, const QString& code)
{
    s->Edit_Barcode->setText(code);
    key(s->Edit_Barcode, Qt::Key_Return);
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    QTextStream out(stdout);
    // A run that waits on a window (a question nobody answers) ends here
    // instead of hanging: the client library keeps SIGTERM for itself.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        std::fprintf(stderr, "bench_settle_command: no progress for 60 s, stopped\n");
        std::_Exit(2);
    });
    watchdog.start(60000);
    const int sales = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    QTemporaryDir dir;
    Set_Program_Folder(dir.path());
    QString error;
    if (!Prepare_Program_Folder(&error)) {
        out << "cannot prepare the program folder: " << error << "\n";
        return 1;
    }
    Tform_main* main = Bench_Log_In(QSize(1024, 768));

    Connection& c = main->ZConnection1;
    Sql_Exec(c, QStringLiteral("update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, "
                               "XIAN_SHI_LIE_BIAO=0, MO_LING_LEI_XING=0"));
    // The shop name and the till number a new shop asks for at its first
    // scan, given beforehand (nobody answers a question here).
    Sql_Exec(c, QStringLiteral("update GONG_SI_XIN_XI_BIAO set MING_CHENG='BENCH'"));
    TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini"))).WriteString("Cashier", "ID", "01");
    QList<int> items;
    QStringList barcodes;
    for (int i = 0; i < lines; ++i) {
        const int id = Next_Generator_Id(c, QStringLiteral("SHANG_PIN_BIAO"));
        const QString barcode = QStringLiteral("69%1").arg(i, 4, 10, QLatin1Char('0'));
        Sql_Exec(c, QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, JIN_JIA, "
                                   "KU_CUN_SHU_LIANG, XIAO_SHOU_SHU_LIANG, DAN_WEI, ZHUANG_TAI) values "
                                   "(?,?,?,10,4,1000000,0,'个',1)"),
                 {id, barcode, QStringLiteral("商品%1").arg(i)});
        items << id;
        barcodes << barcode;
    }
    Load_Global_Settings();
    main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    Tform_sales* s = form_sales;
    if (!s) {
        out << "no sales window\n";
        return 1;
    }
    const QString cash = QString::number(10 * lines + 50);

    // One settle command through the windows: the time from Enter in the
    // cash box until the payment window's loop has ended.
    auto command = [&]() -> double {
        for (const QString& b : barcodes) scan(s, b);
        double ms = -1;
        QElapsedTimer t;
        Bench_Settle_With_Cash(s, cash, [&] { t.start(); });
        if (t.isValid()) ms = double(t.nsecsElapsed()) / 1e6;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ms;
    };
    Bench::Bare bare;
    auto bareSale = [&]() -> double {
        QElapsedTimer t;
        t.start();
        bare.sale(c, items);
        return double(t.nsecsElapsed()) / 1e6;
    };

    // Warm both up, then alternate.
    command();
    bareSale();
    QList<double> commandMs, bareMs;
    for (int i = 0; i < sales; ++i) {
        watchdog.start(60000);
        commandMs << command();
        bareMs << bareSale();
    }
    const int stored = Sql_Value(c, QStringLiteral("select count(*) from ZHI_FU_BIAO")).toInt();
    out << "sales: " << sales << " of " << lines << " lines (payment rows stored: " << stored << ")\n"
        << "settle command: " << QString::number(median(commandMs), 'f', 2) << " ms (median)\n"
        << "bare statements: " << QString::number(median(bareMs), 'f', 2) << " ms (median)\n"
        << "ratio: " << QString::number(median(commandMs) / median(bareMs), 'f', 2) << " (goal: within 2)\n";
    delete main;
    return 0;
}
