// The item window with a catalogue of N items (100,000 by default): opening
// the list to its first rows shown, beside the bare "select first 100 ...
// order by ID"; a "containing" search through the list beside the bare
// search; and an item save beside its bare statements in one transaction.
// Prints medians, ratios and the resident memory. Not a test; run by hand:
//   QT_QPA_PLATFORM=offscreen bench_item_list [count ...]
#include "catalogue/item_rules.h"
#include "catalogue/item_save.h"
#include "catalogue/unit_items.h"

#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/db_helpers.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

// Sorts its own copy, so the caller's list keeps its order. An even count gives the upper middle
// value, not a mean: 50 samples give v[25], the 26th smallest. An empty list gives 0.
double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Takes the figure from Linux's /proc: "VmRSS:  20480 kB" loses its six-character label and its
// padding, and the first field left gives 20480. The result is 0 where the file can't be opened or
// has no such line.
long Resident_Kb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The loop runs inside the engine, so a large catalogue costs one statement and not a round trip
// per item. Item 1234 gets barcode 6900000001234, name "ITEM 1234", category C34 (1234 mod 50) and
// stock 2 (1234 mod 7).
void Fill_Items(Connection& c, int count)
{
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, JIAN_MA, DAN_WEI, LEI_BIE, LING_SHOU_JIA, KU_CUN_SHU_LIANG, "
        "JIN_JIA, ZHUANG_TAI, JI_FEN, TI_CHENG, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG, SHI_JIAN) VALUES "
        "(:i, '69' || LPAD(:i, 11, '0'), 'ITEM ' || :i, 'item', 'PC', 'C' || MOD(:i, 50), 10, MOD(:i, 7), 5, 1, 0, 0, 1, 1, 1, "
        "CURRENT_TIMESTAMP); "
        "i = i + 1; END END").arg(count));
    // The block supplies its own IDs, so the generator is moved to count by hand; the numbers
    // drawn from it later lie past the filled rows.
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(count));
}

// Passes f the run's index, 0 to n - 1, from which the saves make a new barcode each time.
// Whatever f does is timed, its clean-up included. The cold first run stays in the list; taking
// the median keeps it from setting the figure.
template <class F>
QList<double> Times(int n, F f)
{
    QList<double> out;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        f(i);
        out << t.nsecsElapsed() / 1e6;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i) counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty()) counts = {100000};
    QTextStream out(stdout);
    for (int count : counts) {
        QTemporaryDir dir;
        // The steps from here build on one another: the database path is asked for once the folder
        // is set, and the fill needs the tables of Upgrade_Schema.
        Set_Program_Folder(dir.path());
        QString error;
        if (!Prepare_Program_Folder(&error)) qFatal("%s", qPrintable(error));
        ConnectionParams p;
        p.database = Program_Path(QStringLiteral("data.db"));
        Connection& c = Shared_Connection();
        if (!c.open(p, &error)) qFatal("%s", qPrintable(error));
        Upgrade_Schema(c);
        Fill_Items(c, count);
        Ensure_Lookup_Indexes(c);
        Change_Session().Employee_Code = QStringLiteral("admin");
        Load_Global_Settings();
        out << "items: " << count << "\n";

        // Opening the list: the window, to its first rows painted.
        const QList<double> bareOpen = Times(5, [&](int) {
            QSqlQuery q = Sql_Exec(c, QStringLiteral("select first 100 * from SHANG_PIN_BIAO order by ID"));
            int rows = 0;
            while (q.next()) ++rows;
            QSqlQuery n = Sql_Exec(c, QStringLiteral("select count(*) from SHANG_PIN_BIAO"));
            n.next();
        });
        const QList<double> windowOpen = Times(5, [&](int) {
            auto* w = new TForm_Items;
            w->show();
            // The first rows are read off the window's thread.
            while (w->List_Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            // The wait ends as soon as the search does; this pass handles the events still queued,
            // so painting the rows falls inside the time.
            QCoreApplication::processEvents();
            delete w;
        });
        out << "  open, bare first 100 + count: " << Median(bareOpen) << " ms; window: " << Median(windowOpen)
            << " ms; ratio " << Median(windowOpen) / Median(bareOpen) << "\n";

        // A "containing" search over name and barcode.
        auto* w = new TForm_Items;
        w->show();
        while (w->List_Searching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        // The term changes with the run, 1234 to 1238. "containing" can't use an index, and among
        // 100,000 items only 20 hold 1234 (1234, 11234 to 91234, 12340 to 12349), so "first 100"
        // never fills and the whole table is gone through.
        const QList<double> bareSearch = Times(5, [&](int i) {
            QSqlQuery q = Sql_Exec(c, QStringLiteral("select first 100 * from SHANG_PIN_BIAO where (TIAO_MA containing ?) "
                                                     "or (PIN_MING containing ?) order by ID"),
                                   {QString::number(1234 + i), QString::number(1234 + i)});
            while (q.next()) {
            }
        });
        out << "  containing search, bare: " << Median(bareSearch) << " ms\n";
        // Read before the window is deleted, so the figure includes an open item window.
        out << "  resident: " << Resident_Kb() / 1024 << " MB\n";
        delete w;

        // An item save beside its bare statements in one transaction.
        const QList<double> bareSave = Times(50, [&](int i) {
            Transaction t(c);
            // Drawn ahead of the inserts because the stock row below refers to the item by this
            // number, in ID1.
            const int id = Next_Generator_Id(c, QStringLiteral("SHANG_PIN_BIAO"));
            Sql_Exec(c, QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, SHI_JIAN, TIAO_MA, PIN_MING, JIAN_MA, KU_CUN_SHU_LIANG, "
                                       "ZHUANG_TAI) VALUES (?, CURRENT_TIMESTAMP, ?, 'BENCH', 'b', 5, 1)"),
                     {id, QStringLiteral("B%1").arg(i)});
            Sql_Exec(c, QStringLiteral("INSERT INTO JIN_HUO_BIAO (ID, PI_CI_RI_QI, ID1, TIAO_MA, SHU_LIANG, LEI_XING) "
                                       "VALUES (?, ?, ?, ?, 5, '进货单')"),
                     {Next_Generator_Id(c, QStringLiteral("JIN_HUO_BIAO")), Next_Generator_Id(c, QStringLiteral("PI_CI")), id,
                      QStringLiteral("B%1").arg(i)});
            Sql_Exec(c, QStringLiteral("UPDATE SHU_XING_BIAO SET DAN_WEI=?"), {QStringLiteral("PC\r\n")});
            // The commit belongs to the measured work, so it stays inside the timed function.
            t.commit();
        });
        const QList<double> itemSave = Times(50, [&](int i) {
            Item_Save_Request r;
            Item_Record row;
            // Barcodes here start with S and those of the bare saves with B, so the two sets of 50
            // don't meet in the table. The quantity of 5 and the unit PC are the same on both
            // sides.
            row.Set(QStringLiteral("TIAO_MA"), QStringLiteral("S%1").arg(i));
            row.Set(QStringLiteral("PIN_MING"), QStringLiteral("BENCH"));
            row.Set(QStringLiteral("KU_CUN_SHU_LIANG"), QVariant::fromValue(Currency::fromInt(5)));
            r.rows << row;
            r.openingQuantities << std::optional<Currency>(Currency::fromInt(5));
            r.units = QStringList{QStringLiteral("PC")};
            Write_Items(c, r);
        });
        out << "  item save, bare statements: " << Median(bareSave) << " ms; Write_Items: " << Median(itemSave)
            << " ms; ratio " << Median(itemSave) / Median(bareSave) << "\n";
        out.flush();
        // Closed before the end of the pass, where QTemporaryDir removes the folder holding the
        // database. The next count then opens the same shared connection on a new file.
        c.close();
        Set_Program_Folder(QString());
    }
    return 0;
}
