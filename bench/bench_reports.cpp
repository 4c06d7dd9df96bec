// The statistics window on N sale lines in date order (1,000,000 by default)
// over 100,000 items, a payment row for every third line and 100,000
// members: each tab's search for one month (its grid's first rows, then
// with its totals and status line), timed to the rows painted, beside the
// tab's grouped statement read bare (its first page as the engine gives it,
// not through the program's dataset) in the same run, in alternating rounds; and the stock
// tab's first rows and totals. Prints medians and ratios. Not a test; run
// by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_reports [lines]
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/dataset.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "reports/unit_reports.h"

#include "bench_shop.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString Ms(double v) { return QString::number(v, 'f', v < 10 ? 3 : 1); }

void Fill(Connection& c, int items, int lines)
{
    // Server-side loops: items, members, then lines in date order over 365
    // days, one payment row for every third line.
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
        "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, LEI_BIE, GONG_YING_SHANG, LING_SHOU_JIA, "
        "HUI_YUAN_JIA, JIN_JIA, KU_CUN_SHU_LIANG, ZHUANG_TAI) VALUES (:i, '69' || LPAD(:i, 11, '0'), 'ITEM ' || :i, 'PC', "
        "'STD', 'CAT' || MOD(:i, 20), 'SUP' || MOD(:i, 50), 10, 9, 5, MOD(:i, 7), 1); "
        "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, XING_BIE, LEI_XING, XIAO_FEI_CI_SHU, XIAO_FEI_SHU_LIANG, "
        "XIAO_FEI_JIN_E, JI_FEN, ZHUANG_TAI) VALUES (:i, 'M' || :i, 'NAME ' || :i, IIF(MOD(:i, 2) = 0, 'M', 'F'), "
        "'L' || MOD(:i, 4), MOD(:i, 30), MOD(:i, 90), MOD(:i, 900), MOD(:i, 500), 1); "
        "i = i + 1; END END").arg(items));
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE k INTEGER; DECLARE d DATE; BEGIN WHILE (i <= %1) DO BEGIN "
        "k = MOD(i * 7919, %2) + 1; d = DATEADD(DAY, (i - 1) * 365 / %1, DATE '2024-01-01'); "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, ID1, TIAO_MA, PIN_MING, HUO_HAO, DAN_WEI, GUI_GE, LEI_BIE, "
        "GONG_YING_SHANG, GONG_SI_MING_CHENG, XIAO_SHOU_YUAN, SHU_LIANG, SHI_SHOU_JIN_E, CHENG_BEN_JIN_E, LI_RUN_JIN_E, "
        "TI_CHENG_JIN_E, RI_QI, SHI_JIAN) VALUES (:i, :i / 3, :k, '69' || LPAD(:k, 11, '0'), 'ITEM ' || :k, '', 'PC', "
        "'STD', 'CAT' || MOD(:k, 20), 'SUP' || MOD(:k, 50), 'SHOP', 'E' || MOD(:i, 10), 1, 10, 5, 5, 0, :d, :d); "
        "IF (MOD(i, 3) = 0) THEN INSERT INTO ZHI_FU_BIAO (ID, LIU_SHUI_HAO, YE_WU_LEI_XING, SHI_SHOU_JIN_E, XIAN_JIN_JIN_E, "
        "ZHAO_LING_JIN_E, SHOU_YIN_YUAN, GONG_SI_MING_CHENG, RI_QI, SHI_JIAN) VALUES (:i, :i / 3, 0, 30, 50, 20, 'E1', "
        "'SHOP', :d, :d); "
        "i = i + 1; END END").arg(lines).arg(items));
    for (const char* t : {"SHANG_PIN_BIAO", "HUI_YUAN_BIAO", "XIAO_SHOU_BIAO", "ZHI_FU_BIAO"})
        Sql_Exec(c, QStringLiteral("SET GENERATOR S_%1_ID TO %2").arg(QLatin1String(t)).arg(lines));
    Ensure_Lookup_Indexes(c);
    QSqlQuery indexes = Sql_Exec(c, QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$SYSTEM_FLAG = 0"));
    QStringList names;
    while (indexes.next()) names << indexes.value(0).toString();
    for (const QString& index : names) Sql_Exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(index));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000000;
    const int items = 100000;
    QTemporaryDir dir;
    Set_Program_Folder(dir.path());
    QString error;
    if (!Prepare_Program_Folder(&error)) qFatal("%s", qPrintable(error));
    ConnectionParams p;
    p.database = Program_Path(QStringLiteral("data.db"));
    Connection& c = Shared_Connection();
    if (!c.open(p, &error)) qFatal("%s", qPrintable(error));
    Upgrade_Schema(c);
    QTextStream out(stdout);
    QElapsedTimer fill;
    fill.start();
    Fill(c, items, lines);
    out << lines << " lines over " << items << " items filled and indexed in " << fill.elapsed() / 1000.0 << " s\n";
    Load_Global_Settings();

    auto* w = new Tform_reports;
    form_reports = w;
    w->resize(1200, 700);
    w->show();
    // Open each tab once (its lists and first search), then time the month.
    for (int page = 0; page < Tform_reports::Page_Count; ++page) w->Show_Report_Page(page);
    // A result bigger than the first page shows its rows first and reads its
    // totals next: both times are printed, each beside the bare statement.
    out << Bench_Database_Size(c) << "; load " << Bench_Load() << "\n";
    out << "tab              first rows ms  +totals ms   bare ms   ratio  ratio+totals   rows\n";
    const int rounds = 5;
    for (int page = 0; page < Tform_reports::Page_Count; ++page) {
        Report_Tab& t = w->Tab(page);
        w->Show_Report_Page(page);
        if (t.date) {
            t.date->setCurrentIndex(0);
            t.dateMin->setText(QStringLiteral("2024-06-01"));
            t.dateMax->setText(QStringLiteral("2024-06-30"));
        }
        QList<double> search, complete, bare;
        for (int r = 0; r < rounds; ++r) {
            auto timeSearch = [&] {
                QElapsedTimer e;
                e.start();
                w->Search_Click(page);
                // Timed to the rows painted; the totals follow on a
                // connection of their own.
                QCoreApplication::processEvents();
                search << e.nsecsElapsed() / 1e6;
                while (t.totalsPending) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                complete << e.nsecsElapsed() / 1e6;
            };
            // The plainest statement of the same work: the tab's one grouped
            // SELECT, its first page read as the engine gives it.
            const Report_Statement st = Build_Report_Statement(w->Tab_Search(page), w->Tab_Controls(page));
            QVariantList values;
            const QString positional = Sql_Positional(st.sql, [&](const QString& name) { values << st.params.value(name); });
            if (r == 0) Bench_Read(c, positional, values, Paged_First_Rows);   // untimed: learns the columns
            auto timeBare = [&] {
                QElapsedTimer e;
                e.start();
                Bench_Read(c, positional, values, Paged_First_Rows);
                bare << e.nsecsElapsed() / 1e6;
            };
            if (r % 2 == 0) { timeSearch(); timeBare(); } else { timeBare(); timeSearch(); }
        }
        const double s = Median(search), full = Median(complete), b = Median(bare);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(t.caption, -16)
                   .arg(Ms(s), 12)
                   .arg(Ms(full), 11)
                   .arg(Ms(b), 9)
                   .arg(QString::number(b > 0 ? s / b : 0, 'f', 2), 7)
                   .arg(QString::number(b > 0 ? full / b : 0, 'f', 2), 13)
                   .arg(t.rows, 6);
        out.flush();
    }
    // The stock tab as it first opens: its first rows and totals.
    {
        Report_Tab& t = w->Tab(Tform_reports::Inventorys);
        w->Show_Report_Page(Tform_reports::Inventorys);
        t.orderBy->setCurrentIndex(0);
        t.recordCount->setCurrentIndex(0);
        QList<double> times;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer e;
            e.start();
            w->Search_Click(Tform_reports::Inventorys);
            QCoreApplication::processEvents();
            while (t.totalsPending) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            times << e.nsecsElapsed() / 1e6;
        }
        out << "stock tab, all " << t.rows << " rows: first rows and totals " << Ms(Median(times)) << " ms (goal < 1000)\n";
    }
    delete w;
    return 0;
}
