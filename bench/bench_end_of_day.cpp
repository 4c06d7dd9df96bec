// The end-of-day window on a big sale history: N sale lines (1,000,000 by
// default) over a year, four lines to a receipt scanned a few seconds apart
// through the day, one payment row each.
// - one day's search (the receipt list, its totals, the takings, the day
//   lines and their totals) until the lists' first rows are painted and
//   until every box is filled (a list bigger than its first page reads its
//   totals after its rows, on a connection of its own), beside the plainest
//   statements that give the same rows and figures, in alternating rounds;
// - the search over this month ("本月") and over every date ("所有") the same
//   way, with the resident memory;
// each with the time the search click took to return and the longest gap
// of the window's event loop (a 20 ms timer) from the click to every box
// filled.
// Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_end_of_day [lines]
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/dataset.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "reports/end_of_day_rules.h"
#include "reports/unit_end_of_day.h"

#include "bench_shop.h"
#include "loop_watch.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

constexpr int Lines_Per_Receipt = 4;
const QDate First_Day(2026, 1, 1);

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

long Resident_Kb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void Fill_History(Connection& c, int lines)
{
    const int perDay = std::max(1, lines / 365);
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE d DATE; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "d = DATEADD(DAY, (i - 1) / %2, DATE '%3'); "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, ID1, TIAO_MA, PIN_MING, SHU_LIANG, SHOU_JIA, ZONG_JIN_E, "
        "SHI_SHOU_JIN_E, ZHE_KOU_JIN_E, JI_FEN, YUN_FEI, GONG_SI_MING_CHENG, SHOU_YIN_TAI, SHOU_YIN_YUAN, RI_QI, SHI_JIAN) "
        "VALUES (:i, (:i - 1) / %4 + 1, MOD(:i, 1000) + 1, 'B' || MOD(:i, 1000), 'ITEM ' || MOD(:i, 1000), 1, 10, 10, "
        "10, 0, 0, 0, 'S1', '1', '001', :d, DATEADD(MOD(:i - 1, %2) * 50400 / %2 + 28800 SECOND TO CAST(:d AS TIMESTAMP))); "
        "IF (MOD(:i, %4) = 0) THEN "
        "INSERT INTO ZHI_FU_BIAO (ID, LIU_SHUI_HAO, YE_WU_LEI_XING, YING_SHOU_JIN_E, SHI_SHOU_JIN_E, XIAN_JIN_JIN_E, "
        "ZHAO_LING_JIN_E, GONG_SI_MING_CHENG, SHOU_YIN_TAI, SHOU_YIN_YUAN, RI_QI, SHI_JIAN) "
        "VALUES (:i / %4, :i / %4, '0', 40, 40, 40, 0, 'S1', '1', '001', :d, CAST(:d AS TIMESTAMP) + 0.5); "
        "i = i + 1; END END")
                    .arg(lines)
                    .arg(perDay)
                    .arg(First_Day.toString(QStringLiteral("yyyy-MM-dd")))
                    .arg(Lines_Per_Receipt));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_XIAO_SHOU_BIAO_ID TO %1").arg(lines));
}

void Open_Database(QTemporaryDir& dir)
{
    Set_Program_Folder(dir.path());
    QString error;
    if (!Prepare_Program_Folder(&error)) qFatal("%s", qPrintable(error));
    ConnectionParams p;
    p.database = Program_Path(QStringLiteral("data.db"));
    if (!Shared_Connection().open(p, &error)) qFatal("%s", qPrintable(error));
    Upgrade_Schema(Shared_Connection());
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();
}

// The plainest statements that do one search's work, read as the engine
// gives them: the receipt list's first page, the day lines' first page, the
// counts and sums the boxes show (the receipt list's rows counted as the
// list groups them: receipt, card, shop, cashier, salesman, date and time)
// and the takings boxes.
bool Show_Steps = false;

void Bare_Search(Connection& c, const Day_Filter& filter)
{
    QElapsedTimer step;
    step.start();
    auto mark = [&](const char* what) {
        if (Show_Steps) QTextStream(stdout) << "    " << what << ": " << step.restart() << " ms\n";
    };
    const QVariantList range{filter.from, filter.to};
    const QString where = QStringLiteral("where RI_QI>=? and RI_QI<=?");
    // The first page as receipts in number order (no sort of the range's
    // lines: the list's own first rows cost no more).
    Bench_Read(c,
               QStringLiteral("select LIU_SHUI_HAO, sum(SHU_LIANG), sum(SHI_SHOU_JIN_E) from XIAO_SHOU_BIAO ") + where
                   + QStringLiteral(" group by LIU_SHUI_HAO"),
               range, Paged_First_Rows);
    mark("receipt list, first rows");
    Bench_Read(c, QStringLiteral("select * from XIAO_SHOU_BIAO ") + where + QStringLiteral(" order by ID"), range,
               Paged_First_Rows);
    mark("day lines, first rows");
    Bench_Read(c, Bench_Receipt_Rows_Totals(where), range);
    mark("totals");
    Bench_Read_Takings(c, filter.from, filter.to);
    mark("takings");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;

    QTemporaryDir dir;
    Open_Database(dir);
    Connection& c = Shared_Connection();
    QElapsedTimer fill;
    fill.start();
    Fill_History(c, lines);
    Ensure_Lookup_Indexes(c);
    out << "sale lines: " << lines << " (filled in " << fill.elapsed() / 1000 << " s); " << Bench_Database_Size(c)
        << "; load " << Bench_Load() << "\n";
    out.flush();

    auto* w = new Tform_end_of_day;
    form_end_of_day = w;
    const QDate day = First_Day.addDays(100);
    w->Show_Period(QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(0, 0)));
    w->show();
    QCoreApplication::processEvents();

    auto measure = [&](const char* what, const std::function<void()> setUp) {
        setUp();
        const Day_Filter takings = w->Current_Filter(true);
        QList<double> bare, plain, clicked, rows, window;
        Loop_Watch watch;
        Bare_Search(c, takings);   // untimed: learns the statements' columns
        for (int run = 0; run < 5; ++run) {
            Show_Steps = run == 0;
            auto timeBare = [&] {
                QElapsedTimer t;
                t.start();
                Bare_Search(c, takings);
                bare << t.nsecsElapsed() / 1e6;
            };
            auto timePlain = [&] {
                // The plain read of the lines for the boxes' sums, with the
                // takings.
                QElapsedTimer t;
                t.start();
                const bool range = takings.from > Day_Every_Date_From || takings.to < Day_Every_Date_To;
                Bench_Read(c, Bench_Plain_Line_Sums(range ? QStringLiteral("where RI_QI>=? and RI_QI<=?") : QString()),
                           range ? QVariantList{takings.from, takings.to} : QVariantList());
                Bench_Read_Takings(c, takings.from, takings.to);
                plain << t.nsecsElapsed() / 1e6;
            };
            auto timeWindow = [&] {
                // The search button clicked as a user clicks it, with the
                // event loop watched from the click to every box filled.
                watch.start();
                QElapsedTimer t;
                t.start();
                w->BitBtn_Search->click();
                clicked << t.nsecsElapsed() / 1e6;
                // Timed to the rows painted; the totals follow the rows.
                while (w->Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                QCoreApplication::processEvents();
                rows << t.nsecsElapsed() / 1e6;
                while (w->Totals_Pending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                window << t.nsecsElapsed() / 1e6;
                watch.stop();
            };
            // The bare statements first each round (their grouping's sort
            // file pushes the lines out of the page cache), then the window
            // and the plain read in turn, so that each follows the other as
            // often.
            timeBare();
            if (run % 2 == 0) {
                timeWindow();
                timePlain();
            } else {
                timePlain();
                timeWindow();
            }
            out << "  round " << run + 1 << ": window " << QString::number(window.last(), 'f', 1) << " ms, plain read "
                << QString::number(plain.last(), 'f', 1) << " ms, load " << Bench_Load() << "\n";
        }
        out << what << "\n"
            << "  bare statements, median: " << QString::number(Median(bare), 'f', 1) << " ms\n"
            << "  window, first rows painted, median: " << QString::number(Median(rows), 'f', 1) << " ms"
            << " (ratio " << QString::number(Median(rows) / Median(bare), 'f', 2) << ")\n"
            << "  window, every box filled, median: " << QString::number(Median(window), 'f', 1) << " ms"
            << " (ratio " << QString::number(Median(window) / Median(bare), 'f', 2) << ")\n"
            << "  one plain read of the lines for the boxes' sums and the takings, median: "
            << QString::number(Median(plain), 'f', 1) << " ms; every box filled "
            << QString::number(Median(window) / Median(plain), 'f', 2) << "x it\n"
            << "  the click returned after (median): " << QString::number(Median(clicked), 'f', 1) << " ms\n"
            << watch.report() << "\n"
            << "  receipts listed: " << w->ZQuery_XIAO_SHOU_BIAO_GROUP->RecordCount()
            << ", resident: " << Resident_Kb() / 1024 << " MB\n";
        out.flush();
    };
    measure("one day", [&] { w->Set_Dates(day, day); });
    measure("this month (本月)", [&] {
        const int month = w->ComboBox_Date->findText(QStringLiteral("本月"));
        if (month >= 0) {
            w->ComboBox_Date->setCurrentIndex(month);
            w->ComboBox_DateSelect();
        }
        // The month of the sample day (the history is in 2026).
        w->Set_Dates(QDate(day.year(), day.month(), 1), QDate(day.year(), day.month(), 1).addMonths(1).addDays(-1));
    });
    measure("every date (所有)", [&] {
        const int all = w->ComboBox_Date->findText(QStringLiteral("所有"));
        if (all >= 0) {
            w->ComboBox_Date->setCurrentIndex(all);
            w->ComboBox_DateSelect();
        }
    });
    delete w;
    form_end_of_day = nullptr;
    c.close();
    Set_Program_Folder(QString());
    return 0;
}
