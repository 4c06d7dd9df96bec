// Paged lists of big tables, each beside the bare statement in the same run,
// rounds alternating (bare, list, bare, list, ...):
// - the item list (a paged list window over SHANG_PIN_BIAO ordered by ID) at
//   100,000 and 1,000,000 items: time from opening the list to its first
//   screen (rows in the grid's model, the grid painted) against a bare
//   "SELECT FIRST <page> * ... ORDER BY ID" read to its end; the process's
//   resident memory with the list open;
// - the status-line total of a sale-line list of one month (1,000,000 lines
//   in that month by default, a tenth of that in the month before) against the bare aggregate
//   over the same WHERE.
// The item window opened from the main window's menu on a made shop, and
// its search, are measured by bench_big_shop.
// Prints the medians and their ratios. Not a test; run by hand:
//   QT_QPA_PLATFORM=offscreen bench_item_list [item count ...] [--lines=<the month's sale lines>]
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/currency.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "window_base/list_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

double Resident_Mb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

class Bench_List : public TListWindow {
public:
    Bench_List(const QString& name, const QString& table, const QStringList& totals)
        : TListWindow(name, table), m_totals(totals)
    {
        Set_List_Paged(true);
    }
    QString List_Caption() const override { return QStringLiteral("列表"); }
    QList<GridColumnSetup> Grid_Columns() const override { return {}; }
    void Status_Panels(QString& first, QString& second) override
    {
        const QVariantList t = List_Totals(m_totals);
        first = QStringLiteral("共 %1 项  ").arg(t.value(0).toLongLong());
        second = t.value(1).toString();
    }
private:
    QStringList m_totals;
};

void Fill_Items(Connection& c, int count)
{
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LEI_BIE, DAN_WEI, LING_SHOU_JIA, KU_CUN_SHU_LIANG, JIN_JIA, "
        "ZHUANG_TAI, JI_FEN, TI_CHENG, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG) VALUES "
        "(:i, '69' || LPAD(:i, 11, '0'), 'ITEM ' || :i, 'C' || MOD(:i, 100), 'PC', 10, MOD(:i, 13), 5, 1, 0, 0, 1, 1, 1); "
        "i = i + 1; END END").arg(count));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(count));
}

// count lines on the days of the month that starts at first (and its time).
void Fill_Sale_Lines(Connection& c, int fromId, int count, const QDate& first)
{
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE t TIMESTAMP; BEGIN "
        "WHILE (i < %2) DO BEGIN "
        "t = DATEADD(MOD(i, 28 * 1440) MINUTE TO TIMESTAMP '%3 00:00:00'); "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, ID1, TIAO_MA, PIN_MING, SHU_LIANG, SHOU_JIA, ZONG_JIN_E, "
        "SHI_SHOU_JIN_E, YE_WU_LEI_XING, RI_QI, SHI_JIAN) VALUES "
        "(%1 + :i, %1 + :i / 3, MOD(:i, 5000) + 1, '69' || LPAD(MOD(:i, 5000) + 1, 11, '0'), 'ITEM', 1, 10, 10, "
        "MOD(:i, 97) + 0.5, 0, CAST(:t AS DATE), :t); "
        "i = i + 1; END END").arg(fromId).arg(count).arg(first.toString(QStringLiteral("yyyy-MM-dd"))));
}

struct Open_Figures {
    double bareMs = 0, listMs = 0, listPaintedMs = 0, residentMb = 0;
};

Open_Figures Item_List_Open(Connection& c, int rounds)
{
    QList<double> bare, list, painted;
    double resident = 0;
    const QString bareSql = QStringLiteral("SELECT FIRST %1 * FROM SHANG_PIN_BIAO ORDER BY ID").arg(Paged_First_Rows);
    // The columns learnt once, outside the timings: the driver answers
    // record() with a catalogue query per money column, each in a
    // transaction of its own, which is no part of reading the rows.
    const int columns = Sql_Exec(c, bareSql).record().count();
    for (int r = 0; r < rounds; ++r) {
        {
            QElapsedTimer t;
            t.start();
            QSqlQuery q(c.database());
            q.setForwardOnly(true);
            q.exec(bareSql);
            int rows = 0;
            while (q.next()) {
                for (int i = 0; i < columns; ++i) (void)q.value(i);
                ++rows;
            }
            bare << t.nsecsElapsed() / 1e6;
            if (rows != Paged_First_Rows) qFatal("bare select read %d rows", rows);
        }
        {
            Bench_List w(QStringLiteral("Form_Items"), QStringLiteral("SHANG_PIN_BIAO"),
                         {QStringLiteral("count(*)"), QStringLiteral("sum(KU_CUN_SHU_LIANG)")});
            w.resize(1000, 700);
            w.show();
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            w.Open_List(QStringLiteral("select * from SHANG_PIN_BIAO"), QStringLiteral("ID"));
            // The list's read runs off the window's thread: its rows are in
            // the grid once it has ended.
            while (w.List_Searching()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            list << t.nsecsElapsed() / 1e6;
            if (w.List_Grid->Model()->rowCount() != Paged_First_Rows) qFatal("list shows %d rows", w.List_Grid->Model()->rowCount());
            w.List_Grid->viewport()->repaint();
            painted << t.nsecsElapsed() / 1e6;
            QCoreApplication::processEvents();   // the status line's totals
            resident = qMax(resident, Resident_Mb());
        }
        QCoreApplication::processEvents();
    }
    return {Median(bare), Median(list), Median(painted), resident};
}

struct Total_Figures {
    double bareMs = 0, listMs = 0;
    QString bare, list;
};

Total_Figures Month_Total(Connection& c, int rounds, const QDate& first)
{
    const QDateTime from(first, QTime(0, 0)), to(first.addMonths(1), QTime(0, 0));
    Bench_List w(QStringLiteral("form_sale_lines"), QStringLiteral("XIAO_SHOU_BIAO"),
                 {QStringLiteral("count(*)"), QStringLiteral("sum(SHI_SHOU_JIN_E)")});
    w.Open_List(QStringLiteral("select * from XIAO_SHOU_BIAO where SHI_JIAN >= :D1 and SHI_JIAN < :D2"), QStringLiteral("ID"),
                {{QStringLiteral("D1"), from}, {QStringLiteral("D2"), to}});
    while (w.List_Searching()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QList<double> bare, list;
    Total_Figures f;
    for (int r = 0; r < rounds; ++r) {
        {
            QElapsedTimer t;
            t.start();
            QSqlQuery q = Sql_Exec(c, QStringLiteral("select count(*), sum(SHI_SHOU_JIN_E) from XIAO_SHOU_BIAO "
                                                     "where SHI_JIAN >= ? and SHI_JIAN < ?"),
                                   {from, to});
            q.next();
            f.bare = q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
            bare << t.nsecsElapsed() / 1e6;
        }
        {
            // A new search each round: the list's totals are read again.
            w.List_Query->Close();
            w.List_Query->ParamByName(QStringLiteral("D1"))->SetValue(from);
            w.List_Query->ParamByName(QStringLiteral("D2"))->SetValue(to);
            w.List_Query->Open();
            QElapsedTimer t;
            t.start();
            const QVariantList totals = w.List_Totals({QStringLiteral("count(*)"), QStringLiteral("sum(SHI_SHOU_JIN_E)")});
            list << t.nsecsElapsed() / 1e6;
            // (The sum is money: its own text.)
            const QVariant sum = totals.value(1);
            f.list = totals.value(0).toString() + QLatin1Char(' ')
                   + (sum.canConvert<Currency>() && !sum.canConvert<QString>() ? sum.value<Currency>().toString() : sum.toString());
        }
    }
    f.bareMs = Median(bare);
    f.listMs = Median(list);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<int> counts;
    int monthLines = 1000000;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(QLatin1String("--lines="))) monthLines = a.mid(8).toInt();
        else counts << a.toInt();
    }
    if (counts.isEmpty()) counts = {100000, 1000000};
    QTextStream out(stdout);
    QTemporaryDir dir;
    Set_Program_Folder(dir.path());
    QString error;
    if (!Prepare_Program_Folder(&error)) qFatal("%s", qPrintable(error));
    ConnectionParams p;
    p.database = Program_Path(QStringLiteral("data.db"));
    Connection& c = Shared_Connection();
    if (!c.open(p, &error)) qFatal("%s", qPrintable(error));
    Upgrade_Schema(c);
    int filled = 0;
    for (int count : counts) {
        QElapsedTimer fill;
        fill.start();
        Sql_Exec(c, QStringLiteral("delete from SHANG_PIN_BIAO"));
        Fill_Items(c, count);
        filled = count;
        Ensure_Lookup_Indexes(c);
        out << "items: " << count << " (filled in " << fill.elapsed() / 1000.0 << " s)\n";
        out.flush();
        const Open_Figures f = Item_List_Open(c, 15);
        out << "  bare SELECT FIRST " << Paged_First_Rows << " ... ORDER BY ID, median: " << QString::number(f.bareMs, 'f', 2) << " ms\n"
            << "  list open to rows in the grid, median:   " << QString::number(f.listMs, 'f', 2) << " ms (ratio "
            << QString::number(f.listMs / f.bareMs, 'f', 2) << ")\n"
            << "  list open to the grid painted, median:   " << QString::number(f.listPaintedMs, 'f', 2) << " ms (ratio "
            << QString::number(f.listPaintedMs / f.bareMs, 'f', 2) << ")\n"
            << "  resident memory with the list open: " << QString::number(f.residentMb, 'f', 1) << " MB\n";
        out.flush();
    }
    Q_UNUSED(filled);
    {
        const QDate month(2026, 11, 1);
        QElapsedTimer fill;
        fill.start();
        Fill_Sale_Lines(c, 1, monthLines, month);
        Fill_Sale_Lines(c, 2 * monthLines + 1, std::max(1, monthLines / 10), month.addMonths(-1));
        // The month's WHERE runs on the look-up index of the sale time.
        Ensure_Lookup_Indexes(c);
        out << "sale lines: " << monthLines << " in " << month.toString(QStringLiteral("yyyy-MM")) << ", "
            << std::max(1, monthLines / 10) << " the month before (filled in "
            << fill.elapsed() / 1000.0 << " s)\n";
        const Total_Figures t = Month_Total(c, 9, month);
        out << "  bare count and sum over the month, median: " << QString::number(t.bareMs, 'f', 1) << " ms (" << t.bare << ")\n"
            << "  status-line totals of the list, median:    " << QString::number(t.listMs, 'f', 1) << " ms (" << t.list
            << ") ratio " << QString::number(t.listMs / t.bareMs, 'f', 2) << "\n";
    }
    c.close();
    return 0;
}
