// The item sales records "商品销售记录" over a sales table of N lines
// (1,000,000 by default; 2,000 lines a day over 5,000 items, so one item has
// N / 5,000 lines, about 12 in a month), each figure beside the bare indexed
// statements in the same run, in alternating rounds:
//  - one item's month: the search of the window (its totals and the first
//    rows the grid shows) for one barcode and unit over "本月", beside the
//    bare totals statement and the bare rows statement read to the rows the
//    grid shows;
//  - "所有": the same item over every date.
// Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_item_records [lines ...]
#include "support/search_wait.h"
#include "bench_database.h"
#include "catalogue/unit_item_records.h"

#include "widgets/app_setup.h"
#include "core/connection.h"
#include "widgets/date_presets.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

double Records_Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString Records_Ms(double v) { return QString::number(v, 'f', v < 10 ? 3 : 1); }

constexpr int Records_Items = 5000;
constexpr int Records_Lines_A_Day = 2000;

void Fill_Record_Lines(Connection& c, int count)
{
    // Today's lines first, then one day older every 2,000 lines; item i mod 5,000.
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK (N INTEGER = ?, T DATE = ?, PER_DAY INTEGER = ?, ITEMS INTEGER = ?) AS "
        "DECLARE i INTEGER = 1; DECLARE d DATE; BEGIN "
        "WHILE (i <= N) DO BEGIN "
        "d = T - ((i - 1) / PER_DAY); "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, PIN_MING, ID1, SHU_LIANG, YUAN_JIA, SHOU_JIA, "
        "ZHE_KOU_LV, SHI_SHOU_JIN_E, ZHE_KOU_JIN_E, ZONG_JIN_E, JI_FEN, CHENG_BEN_JIN_E, LI_RUN_JIN_E, TAX_VALUE1, "
        "TAX_VALUE2, TAX_VALUE3, YUN_FEI, GONG_SI_MING_CHENG, SHOU_YIN_YUAN, XIAO_SHOU_YUAN, RI_QI, SHI_JIAN, "
        "YE_WU_LEI_XING, DAN_WEI, HUI_YUAN_KA_HAO, CANG_KU) VALUES "
        "(:i, (:i - 1) / 4 + 1, '69' || LPAD(MOD(:i, :ITEMS), 11, '0'), 'ITEM ' || MOD(:i, :ITEMS), MOD(:i, :ITEMS), "
        "1, 10, 10, 0, 10, 0, 10, 1, 6, 4, 0, 0, 0, 0, 'SHOP', '001', '', :d, "
        "CAST(:d AS TIMESTAMP) + 0.9 - MOD(:i - 1, :PER_DAY) / 3000.0, 0, 'PC', '', ''); "
        "i = i + 1; END END"),
        {count, QDate::currentDate(), Records_Lines_A_Day, Records_Items});
}

} // namespace

int main(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i) counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty()) counts = {1000000};
    QTextStream out(stdout);
    for (int count : counts) {
        QTemporaryDir dir;
        Connection& c = Open_Bench_Database(dir);
        Install_Shipped_Files();
        QElapsedTimer fill;
        fill.start();
        Fill_Record_Lines(c, count);
        Refresh_Index_Statistics(c, QStringLiteral("'XIAO_SHOU_BIAO'"));
        Load_Global_Settings();
        out << "lines: " << count << " (" << Records_Lines_A_Day << " a day, " << Records_Items
            << " items), filled and indexed in " << fill.elapsed() / 1000.0 << " s\n";
        out.flush();

        const QString barcode = QStringLiteral("69%1").arg(1234, 11, 10, QLatin1Char('0'));
        auto* w = new Tform_item_records;
        form_item_records = w;
        w->Show_Records(barcode, QString(), QStringLiteral("PC"));
        w->resize(1000, 600);
        w->show();
        Wait_For_Reads(w);

        struct Case {
            const char* name;
            int preset;
            QList<double> bare, window;
            qint64 rows = 0;
        };
        QList<Case> cases{{"one item, this month (本月)", Date_Preset_This_Month, {}, {}},
                          {"one item, every date (所有)", Date_Preset_Count - 1, {}, {}}};
        const int rounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 20;
        for (Case& k : cases) {
            w->ComboBox_Date->setCurrentIndex(k.preset);
            Apply_Date_Preset(w->ComboBox_Date, w->DateEdit_Min, w->DateEdit_Max);
            QVariantMap params;
            const QString where = Item_Records_Sql(w->Current_Filter(), params);
            // The bare statements with positional values, as the engine takes them.
            QVariantList values;
            const QString rowsSql = Sql_Positional(where + QStringLiteral(" ORDER BY SHI_JIAN DESC"),
                                                   [&](const QString& n) { values << params.value(n.toUpper()); });
            const QString totalsSql =
                QStringLiteral("select count(*), sum(SHU_LIANG), sum(SHI_SHOU_JIN_E) ") +
                rowsSql.mid(rowsSql.indexOf(QStringLiteral(" from XIAO_SHOU_BIAO ")))
                    .replace(QStringLiteral(" ORDER BY SHI_JIAN DESC"), QString());
            for (int round = 0; round < rounds; ++round) {
                auto bare = [&] {
                    QElapsedTimer t;
                    t.start();
                    QSqlQuery totals = Sql_Exec(c, totalsSql, values);
                    totals.next();
                    const qint64 all = totals.value(0).toLongLong();
                    QSqlQuery q = Sql_Exec(c, rowsSql, values);
                    int n = 0;
                    while (n < Paged_First_Rows && q.next()) ++n;
                    k.bare << t.nsecsElapsed() / 1e6;
                    if (n != qMin<qint64>(all, Paged_First_Rows)) qFatal("bare read %d of %lld rows", n, all);
                    k.rows = all;
                };
                auto window = [&] {
                    QElapsedTimer t;
                    t.start();
                    w->BitBtn_SearchClick();
                    // Its rows and totals are read off the window's thread.
                    Wait_For_Reads(w);
                    k.window << t.nsecsElapsed() / 1e6;
                    if (w->Row_Count() != k.rows && k.rows) qFatal("window listed %lld rows", w->Row_Count());
                };
                if (round % 2) {
                    bare();
                    window();
                } else {
                    window();
                    bare();
                }
            }
        }
        for (const Case& k : cases) {
            const double b = Records_Median(k.bare), win = Records_Median(k.window);
            out << "  " << k.name << ": " << k.rows << " lines, " << rounds << " rounds\n"
                << "    bare totals and rows statements, median: " << Records_Ms(b) << " ms\n"
                << "    window search shown, median:             " << Records_Ms(win) << " ms\n"
                << "    ratio: " << QString::number(win / b, 'f', 2) << "\n";
        }
        out.flush();
        delete w;
        form_item_records = nullptr;
        c.close();
        Set_Program_Folder(QString());
    }
    return 0;
}
