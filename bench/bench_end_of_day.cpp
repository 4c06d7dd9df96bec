// The end-of-day window on a big sale history: N sale lines (1,000,000 by
// default) over a year, four lines to a receipt, one payment row each.
// - one day's search (the receipt list, its totals, the takings, the day
//   lines and their totals) until the lists show their first rows and until
//   every box is filled (a list bigger than its first page reads its totals
//   after its rows), beside the same statements run bare, in alternating
//   rounds;
// - the search over this month ("本月") and over every date ("所有") the same
//   way, with the resident memory.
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

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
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
        "10, 0, 0, 0, 'S1', '1', '001', :d, CAST(:d AS TIMESTAMP) + 0.5); "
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
    Current_Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();
}

// The statements of one search, run bare: each list's first rows and each
// aggregate, as the window sends them.
QSqlQuery Run_Bare(Connection& c, const QString& sql, const QVariantMap& params)
{
    QVariantList values;
    const QString positional = Sql_Positional(sql, [&](const QString& name) { values << params.value(name); });
    return Sql_Exec(c, positional, values);
}

bool Show_Steps = false;

void Bare_Search(Connection& c, const Day_Filter& filter, const Day_Clause& clause)
{
    QElapsedTimer step;
    step.start();
    auto mark = [&](const char* what) {
        if (Show_Steps) QTextStream(stdout) << "    " << what << ": " << step.restart() << " ms\n";
    };
    auto firstRows = [&](const QString& sql) {
        QSqlQuery q = Run_Bare(c, sql, clause.params);
        for (int n = 0; n < Paged_First_Rows && q.next(); ++n) {
        }
    };
    auto one = [&](const QString& sql) {
        QSqlQuery q = Run_Bare(c, sql, clause.params);
        q.next();
    };
    firstRows(Receipt_List_Sql(clause, false));
    mark("receipt list, first rows");
    one(Receipt_List_Totals_Sql(clause, false));
    mark("receipt list totals");
    firstRows(All_Lines_Sql(clause));
    mark("day lines, first rows");
    // Over every date the receipt list's totals hold the lines' too.
    if (!clause.everyDate) {
        one(Line_Totals_Sql(clause.where));
        mark("day line totals");
    }
    // The takings by tender are the window's own statements (one function).
    Compute_Day_Takings(c, filter);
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
    out << "sale lines: " << lines << " (filled in " << fill.elapsed() / 1000 << " s)\n";
    out.flush();

    auto* w = new Tform_end_of_day;
    form_end_of_day = w;
    const QDate day = First_Day.addDays(100);
    w->Show_Period(QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(0, 0)));
    w->show();
    QCoreApplication::processEvents();

    auto measure = [&](const char* what, const std::function<void()> setUp) {
        setUp();
        const Day_Clause clause = Day_List_Clause(w->Current_Filter(true));
        const Day_Filter takings = w->Current_Filter(false);
        QList<double> bare, rows, window;
        for (int run = 0; run < 5; ++run) {
            Show_Steps = run == 0;
            auto timeBare = [&] {
                QElapsedTimer t;
                t.start();
                Bare_Search(c, takings, clause);
                bare << t.nsecsElapsed() / 1e6;
            };
            auto timeWindow = [&] {
                QElapsedTimer t;
                t.start();
                w->BitBtn_SearchClick();
                rows << t.nsecsElapsed() / 1e6;
                w->Complete_Totals();
                QCoreApplication::processEvents();
                window << t.nsecsElapsed() / 1e6;
            };
            if (run % 2 == 0) {
                timeBare();
                timeWindow();
            } else {
                timeWindow();
                timeBare();
            }
        }
        out << what << "\n"
            << "  bare statements, median: " << QString::number(Median(bare), 'f', 1) << " ms\n"
            << "  window, first rows shown, median: " << QString::number(Median(rows), 'f', 1) << " ms"
            << " (ratio " << QString::number(Median(rows) / Median(bare), 'f', 2) << ")\n"
            << "  window, every box filled, median: " << QString::number(Median(window), 'f', 1) << " ms"
            << " (ratio " << QString::number(Median(window) / Median(bare), 'f', 2) << ")\n"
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
    // Every date as the search ran it before: the date index and one sort
    // of every line for the receipt list and again for its totals (once).
    {
        const int all = w->ComboBox_Date->findText(QStringLiteral("所有"));
        if (all >= 0) {
            w->ComboBox_Date->setCurrentIndex(all);
            w->ComboBox_DateSelect();
        }
        Day_Clause old = Day_List_Clause(w->Current_Filter(true));
        old.everyDate = false;
        old.where.replace(QStringLiteral("RI_QI+0"), QStringLiteral("RI_QI"));
        Show_Steps = true;
        QElapsedTimer t;
        t.start();
        Bare_Search(c, w->Current_Filter(false), old);
        out << "every date (所有), the statements of the search before: " << QString::number(t.nsecsElapsed() / 1e6, 'f', 1)
            << " ms\n";
        out.flush();
    }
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
