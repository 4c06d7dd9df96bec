// The time from Enter on a scanned barcode to its line in the sale, beside the
// bare indexed look-up of the same barcode, with a catalogue of N items
// (100,000 and 1,000,000 by default). Prints both medians and their ratio.
// Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_sales_lookup [count ...]
#include "foundation/app_setup.h"
#include "foundation/connection.h"
#include "foundation/ini_file.h"
#include "foundation/program_paths.h"
#include "foundation/schema_upgrade.h"
#include "foundation/session.h"
#include "foundation/settings_cache.h"
#include "foundation/sql.h"
#include "sales/unit_sales.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTextStream>
#include <algorithm>

namespace {

QString Barcode_Of(int i) { return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')); }

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

void Fill_Items(Connection& c, int count)
{
    // One statement on the server side: a loop of inserts.
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, LING_SHOU_JIA, KU_CUN_SHU_LIANG, JIN_JIA, "
        "ZHUANG_TAI, JI_FEN, TI_CHENG, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG) VALUES "
        "(:i, '69' || LPAD(:i, 11, '0'), 'ITEM ' || :i, 'PC', 10, 1000, 5, 1, 0, 0, 1, 1, 1); "
        "i = i + 1; END END").arg(count));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(count));
}

struct Result {
    int items = 0;
    double bareMs = 0;
    double entryMs = 0;
    double handlerMs = 0;
};

Result Run(int count, int scans)
{
    QTemporaryDir dir;
    Set_Program_Folder(dir.path());
    QString error;
    if (!Prepare_Program_Folder(&error)) qFatal("%s", qPrintable(error));
    ConnectionParams p;
    p.database = Program_Path(QStringLiteral("data.db"));
    Connection& c = Shared_Connection();
    if (!c.open(p, &error)) qFatal("%s", qPrintable(error));
    Upgrade_Schema(c);
    QElapsedTimer fill;
    fill.start();
    Fill_Items(c, count);
    // The upgrade made the look-up indexes on the empty table: give them the
    // statistics of the filled one, as in a shop whose items were there first.
    Ensure_Lookup_Indexes(c);
    for (const char* index : {"SHANG_PIN_BIAO_UPPER_TIAO_MA", "SHANG_PIN_BIAO_UPPER_ID", "SHANG_PIN_BIAO_UPPER_PIN_MING"})
        Sql_Exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(QString::fromLatin1(index)));
    QTextStream(stdout) << "  " << count << " items filled and indexed in " << fill.elapsed() / 1000.0 << " s\n";

    TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini"))).WriteString("Cashier", "ID", "01");
    Sql_Exec(c, "update GONG_SI_XIN_XI_BIAO set MING_CHENG='BENCH'");
    Current_Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();

    QList<int> picks;
    for (int i = 0; i < scans; ++i) picks << 1 + int(QRandomGenerator::global()->bounded(count));

    // The bare look-up: the statement item entry runs first, same barcodes.
    QList<double> bare;
    for (int i : picks) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q = Sql_Exec(c, QStringLiteral("Select first 100 * from SHANG_PIN_BIAO Where "
                                                 "UPPER(TIAO_MA)=UPPER(:TIAO_MA)  and ZHUANG_TAI=1 "),
                               {Barcode_Of(i)});
        int rows = 0;
        while (q.next()) ++rows;
        bare << t.nsecsElapsed() / 1e6;
        if (rows != 1) qFatal("barcode not found");
    }

    // Enter on the barcode box, until the line is in the sale and painted.
    auto* form = new Tform_sales;
    form_sales = form;
    form->show();
    QList<double> entry, handler;
    int n = 0;
    for (int i : picks) {
        if (++n % 20 == 0) form->BitBtn_Empty_ItemsClick();   // a new customer now and then
        form->Key_Hold_Ms = 0;                                   // scanner keys: no live list
        form->Edit_Barcode->setText(Barcode_Of(i));
        QCoreApplication::processEvents();   // the window is painted before the scan
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(form->Edit_Barcode, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(form->Edit_Barcode, &release);
        handler << t.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        entry << t.nsecsElapsed() / 1e6;
        if (form->MemDataset_Sales->IsEmpty()) qFatal("no line");
    }
    form->BitBtn_Empty_ItemsClick();
    delete form;
    form_sales = nullptr;
    c.close();
    Set_Program_Folder(QString());
    return {count, Median(bare), Median(entry), Median(handler)};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i) counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty()) counts = {100000, 1000000};
    QTextStream out(stdout);
    for (int count : counts) {
        const Result r = Run(count, 200);
        out << "items: " << r.items << "\n"
            << "  bare indexed look-up, median: " << QString::number(r.bareMs, 'f', 3) << " ms\n"
            << "  Enter to line shown, median:  " << QString::number(r.entryMs, 'f', 3) << " ms\n"
            << "    of which the Enter handler: " << QString::number(r.handlerMs, 'f', 3) << " ms (the rest is painting)\n"
            << "  ratio: " << QString::number(r.entryMs / r.bareMs, 'f', 2) << "\n";
        out.flush();
    }
    return 0;
}
