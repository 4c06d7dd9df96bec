// A batch price over the listed items beside the same updates run bare, in
// the same run, rounds alternating (bare then batch, batch then bare, ...): 20,000
// items, a search that lists 10,000 of them (the paged list has read only
// its first rows), "批量会员价" at 20 percent off through Walk_Listed_Rows
// against one transaction of the bare statements: the same keys and
// retail prices read with one SELECT inside it, the prices computed the same way, one
// prepared UPDATE per row. Both sides write with the list's open statement
// ended (the batch ends it itself; for the bare side it is closed before and
// opened again after, untimed), so neither leaves the other old row versions
// to collect. Prints the medians and their ratio.
// Not a test; run by hand:
//   QT_QPA_PLATFORM=offscreen bench_item_batch [listed items]
#include "catalogue/item_rules.h"
#include "window_base/batch_changes.h"
#include "window_base/list_window.h"

#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/document.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "core/sql_prepared.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

double Batch_Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

class Batch_Bench_List : public TListWindow {
public:
    Batch_Bench_List() : TListWindow(QStringLiteral("Form_Items"), QStringLiteral("SHANG_PIN_BIAO")) { Set_List_Paged(true); }
    QString List_Caption() const override { return QStringLiteral("商品列表"); }
    QList<GridColumnSetup> Grid_Columns() const override { return {}; }
};

void Fill_Batch_Items(Connection& c, int count)
{
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LEI_BIE, DAN_WEI, LING_SHOU_JIA, HUI_YUAN_JIA, KU_CUN_SHU_LIANG, "
        "JIN_JIA, ZHUANG_TAI, JI_FEN, TI_CHENG, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG) VALUES "
        "(:i, '69' || LPAD(:i, 11, '0'), 'ITEM ' || :i, 'C' || MOD(:i, 2), 'PC', 10 + MOD(:i, 90), 0, 1, 5, 1, 0, 0, 1, 1, 1); "
        "i = i + 1; END END").arg(count));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(count));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int listed = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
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
    Fill_Batch_Items(c, listed * 2);
    Ensure_Lookup_Indexes(c);
    out << "items: " << listed * 2 << ", listed (category C0): " << listed << "\n";
    out.flush();

    Batch_Bench_List w;
    w.resize(1000, 700);
    w.show();
    w.Open_List(QStringLiteral("select * from SHANG_PIN_BIAO where LEI_BIE=:LEI_BIE"), QStringLiteral("ID"),
                {{QStringLiteral("LEI_BIE"), QStringLiteral("C0")}});
    QCoreApplication::processEvents();
    const Currency rate = Batch_Rate(QStringLiteral("20"), 0);
    QList<double> bare, batch;
    const auto runBare = [&] {
        {
            // The same window as the batch runs in: the list's open statement
            // ended while the rows are written (untimed), read again after.
            w.List_Query->Close();
            QElapsedTimer t;
            t.start();
            QList<QPair<QVariant, Currency>> rows;
            Write_Document(c, [&] {
                rows.clear();
                {
                    QSqlQuery q = Sql_Exec(c, QStringLiteral("select ID, LING_SHOU_JIA from SHANG_PIN_BIAO where LEI_BIE=?"),
                                           {QStringLiteral("C0")});
                    while (q.next()) rows.append({q.value(0), Currency::fromVariant(q.value(1))});
                }
                Sql_Prepared update(c, QStringLiteral("update SHANG_PIN_BIAO set HUI_YUAN_JIA=? where ID=?"));
                for (const auto& r : rows) update.run({Batch_Price(r.second, rate, 0).toVariant(), r.first});
            });
            bare << t.nsecsElapsed() / 1e6;
            w.List_Query->Open();
            if (rows.size() != listed) qFatal("bare read %d rows", int(rows.size()));
        }
    };
    const auto runBatch = [&] {
        {
            QElapsedTimer t;
            t.start();
            const Walk_Result r = Walk_Listed_Rows(w, {QStringLiteral("LING_SHOU_JIA")}, QStringLiteral("HUI_YUAN_JIA=?"),
                                                   [rate](const Listed_Row& row) -> QVariantList {
                                                       return {Batch_Price(Currency::fromVariant(row.values.value(0)), rate, 0)
                                                                   .toVariant()};
                                                   });
            batch << t.nsecsElapsed() / 1e6;
            if (r.rows != listed || !r.Done()) qFatal("batch changed %d rows", r.rows);
        }
    };
    // Each side goes first in every other round.
    for (int round = 0; round < 8; ++round) {
        if (round % 2 == 0) {
            runBare();
            runBatch();
        } else {
            runBatch();
            runBare();
        }
    }
    QStringList bareText, batchText;
    for (double v : bare) bareText << QString::number(v, 'f', 0);
    for (double v : batch) batchText << QString::number(v, 'f', 0);
    out << "  rounds, bare:  " << bareText.join(QLatin1Char(' ')) << " ms\n"
        << "  rounds, batch: " << batchText.join(QLatin1Char(' ')) << " ms\n";
    const double b = Batch_Median(bare), l = Batch_Median(batch);
    out << "  bare SELECT and " << listed << " UPDATEs in one transaction, median: " << QString::number(b, 'f', 1) << " ms\n"
        << "  batch member price over the listed items, median:      " << QString::number(l, 'f', 1) << " ms (ratio "
        << QString::number(l / b, 'f', 2) << ")\n";
    const qint64 changed = Sql_Value(c, QStringLiteral("select count(*) from SHANG_PIN_BIAO where HUI_YUAN_JIA<>0")).toLongLong();
    out << "  rows with a member price: " << changed << "\n";
    c.close();
    return 0;
}
