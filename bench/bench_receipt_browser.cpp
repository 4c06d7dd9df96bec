// The receipt browser "当天小票浏览" over a sales table of N lines (1,000,000
// by default), 2,000 of them today (500 receipts of 4 lines), each figure
// beside its bare statement in the same run, in alternating rounds:
//  - opening: the window made and shown with the newest receipt, beside the
//    bare indexed day statement read to its end;
//  - stepping: one receipt older (its lines, payment, debt, member, delivery
//    read, the exchange files written and the receipt composed), beside the
//    bare indexed lines statement of one receipt, and beside the bare
//    statements a step reads (lines, debt, payment, delivery).
// Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_receipt_browser [lines ...]
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "sales/unit_print_receipt.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

// Takes the list by value, since sorting would otherwise reorder the caller's samples. With an
// even count it returns the upper of the two middle values: of 20 samples, the one at index 10. An
// empty list gives 0.
double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Three decimals below 10 ms, one from there on, so short statements still show a usable figure.
QString Ms(double v) { return QString::number(v, 'f', v < 10 ? 3 : 1); }

// Today's lines are written even when a smaller count is asked for. The day check in main expects
// exactly 2000 / 4 = 500 receipts from them.
constexpr int Today_Lines = 2000;
// The SQL in Fill_Sales has this 4 written into it, so changing the constant alone would make the
// row checks in main stop the run.
constexpr int Lines_Per_Receipt = 4;

// Both blocks loop inside the database server, so a million rows need two calls and not a million.
// IDs and receipt numbers run on from the older days into today. The count should be a multiple of
// 4: with 1,000,001 lines today's rows would spread over 501 receipts, and the day check would end
// the run.
void Fill_Sales(Connection& c, int count)
{
    // Older days first (one receipt of 4 lines each, 400 receipts a day), then today's.
    const int older = qMax(0, count - Today_Lines);
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK (N INTEGER = ?, T DATE = ?) AS DECLARE i INTEGER = 1; DECLARE d DATE; BEGIN "
        "WHILE (i <= N) DO BEGIN "
        "d = T - 1 - ((i - 1) / 1600); "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, PIN_MING, ID1, SHU_LIANG, YUAN_JIA, SHOU_JIA, "
        "ZHE_KOU_LV, SHI_SHOU_JIN_E, ZHE_KOU_JIN_E, ZONG_JIN_E, JI_FEN, TAX_VALUE1, TAX_VALUE2, TAX_VALUE3, YUN_FEI, "
        "GONG_SI_MING_CHENG, SHOU_YIN_YUAN, XIAO_SHOU_YUAN, RI_QI, SHI_JIAN, YE_WU_LEI_XING, DAN_WEI) VALUES "
        "(:i, (:i - 1) / 4 + 1, '69' || LPAD(MOD(:i, 5000), 11, '0'), 'ITEM ' || MOD(:i, 5000), MOD(:i, 5000), 1, 10, 10, "
        "0, 10, 0, 10, 1, 0, 0, 0, 0, 'SHOP', '001', '', :d, CAST(:d AS TIMESTAMP) + ((:i - 1) / 4) / 86400.0, 0, 'PC'); "
        "i = i + 1; END END"), {older, QDate::currentDate()});
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK (N INTEGER = ?, F INTEGER = ?, T DATE = ?) AS DECLARE i INTEGER = 1; DECLARE r INTEGER; BEGIN "
        "WHILE (i <= N) DO BEGIN "
        "r = (F + i - 1) / 4 + 1; "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, TIAO_MA, PIN_MING, ID1, SHU_LIANG, YUAN_JIA, SHOU_JIA, "
        "ZHE_KOU_LV, SHI_SHOU_JIN_E, ZHE_KOU_JIN_E, ZONG_JIN_E, JI_FEN, TAX_VALUE1, TAX_VALUE2, TAX_VALUE3, YUN_FEI, "
        "GONG_SI_MING_CHENG, SHOU_YIN_YUAN, XIAO_SHOU_YUAN, RI_QI, SHI_JIAN, YE_WU_LEI_XING, DAN_WEI) VALUES "
        "(:F + :i, :r, '69' || LPAD(MOD(:i, 5000), 11, '0'), 'ITEM ' || MOD(:i, 5000), MOD(:i, 5000), 1, 10, 10, "
        "0, 10, 0, 10, 1, 0, 0, 0, 0, 'SHOP', '001', '', :T, CAST(:T AS TIMESTAMP) + 0.3 + :r / 864000.0, 0, 'PC'); "
        "IF (MOD(:i, 4) = 1) THEN INSERT INTO ZHI_FU_BIAO (ID, LIU_SHUI_HAO, YING_SHOU_JIN_E, SHI_SHOU_JIN_E, "
        "ZHAO_LING_JIN_E, XIAN_JIN_JIN_E, RI_QI, SHI_JIAN) VALUES (:r, :r, 40, 50, 10, 50, :T, CURRENT_TIMESTAMP); "
        "i = i + 1; END END"), {Today_Lines, older, QDate::currentDate()});
}

} // namespace

// Repeats the whole measurement for each line count given, every time in a new folder with a new
// database, so no count sees the rows of another.
int main(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i) counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty()) counts = {1000000};
    QTextStream out(stdout);
    for (int count : counts) {
        QTemporaryDir dir;
        // Must come before Program_Path is asked for the database file, so that the file lands in
        // the temporary folder.
        Set_Program_Folder(dir.path());
        QString error;
        if (!Prepare_Program_Folder(&error)) qFatal("%s", qPrintable(error));
        ConnectionParams p;
        p.database = Program_Path(QStringLiteral("data.db"));
        // The shared connection is used so that the window and the bare statements work on the
        // same open database. It is closed at the end of each count and opened here on the next
        // file.
        Connection& c = Shared_Connection();
        if (!c.open(p, &error)) qFatal("%s", qPrintable(error));
        Upgrade_Schema(c);
        Install_Shipped_Files();
        QElapsedTimer fill;
        fill.start();
        Fill_Sales(c, count);
        Ensure_Lookup_Indexes(c);
        // The names are trimmed because the system table pads them with blanks. They are all
        // collected before the next loop runs its statements.
        QSqlQuery indexes = Sql_Exec(c, QStringLiteral(
            "select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$RELATION_NAME in "
            "('XIAO_SHOU_BIAO','ZHI_FU_BIAO','QIAN_ZHANG_BIAO','SONG_HUO_BIAO','HUI_YUAN_BIAO')"));
        QStringList names;
        while (indexes.next()) names << indexes.value(0).toString();
        // Firebird keeps an index's selectivity as last computed, and mass inserts do not renew
        // it. Without this the optimizer could plan with figures from before the fill. An index
        // name cannot be a bound parameter, so it is put into the text.
        for (const QString& index : names) Sql_Exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(index));
        Load_Global_Settings();
        out << "lines: " << count << " (" << Today_Lines << " today), filled and indexed in "
            << fill.elapsed() / 1000.0 << " s\n";
        out.flush();

        const QString daySql = QStringLiteral(
            "select LIU_SHUI_HAO,HUI_YUAN_KA_HAO,SUM(SHU_LIANG) AS SHU_LIANG,SUM(ZONG_JIN_E) AS ZONG_JIN_E, "
            "SUM(ZHE_KOU_JIN_E) AS ZHE_KOU_JIN_E,SUM(SHI_SHOU_JIN_E) AS SHI_SHOU_JIN_E,SUM(TAX_VALUE1) AS TAX1,"
            "SUM(TAX_VALUE2) AS TAX2,SUM(TAX_VALUE3) AS TAX3,AVG(JI_FEN) AS JI_FEN,AVG(YUN_FEI)AS YUN_FEI,"
            "GONG_SI_MING_CHENG,SHOU_YIN_YUAN,RI_QI ,SHI_JIAN FROM XIAO_SHOU_BIAO WHERE (RI_QI=?) GROUP BY "
            "LIU_SHUI_HAO ,HUI_YUAN_KA_HAO,GONG_SI_MING_CHENG,SHOU_YIN_YUAN,RI_QI,SHI_JIAN Order By LIU_SHUI_HAO DESC");
        QList<double> bareDay, opening, bareLines, bareReads, stepping;
        // An unset or unreadable BENCH_ROUNDS reads as 0 and gives 20 rounds.
        const int rounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 20;
        for (int round = 0; round < rounds; ++round) {
            auto bare = [&] {
                QElapsedTimer t;
                t.start();
                QSqlQuery q = Sql_Exec(c, daySql, {QDate::currentDate()});
                int n = 0;
                while (q.next()) ++n;
                // A wrong row count means the fill or the statement is off, so the run ends before
                // any figure is printed.
                if (n != Today_Lines / Lines_Per_Receipt) qFatal("day list of %d rows", n);
                bareDay << t.nsecsElapsed() / 1e6;
            };
            Tform_print_receipt* w = nullptr;
            auto window = [&] {
                QElapsedTimer t;
                t.start();
                w = new Tform_print_receipt;
                // Set before show, so code that reaches the window through the global finds this
                // one.
                form_print_receipt = w;
                w->show();
                // Handles the events that show has queued, so their work counts as part of
                // opening.
                QCoreApplication::processEvents();
                opening << t.nsecsElapsed() / 1e6;
            };
            // The order flips each round, so neither side always gains from pages the other has
            // just brought into the cache.
            if (round % 2) { bare(); window(); } else { window(); bare(); }
            // Ten steps from the newest receipt stay well within today's 500. With 20 rounds this
            // gives 200 samples.
            for (int step = 0; step < 10; ++step) {
                // The receipt the next click should reach: from 250000 it is 249999. It is read
                // before either side runs, so both read the same receipt in whichever order they
                // go.
                const qlonglong number = w->Edit1->text().toLongLong() - 1;
                // One timer gives two samples: the first after the lines alone, the second after
                // the other reads as well. The second therefore includes the first.
                auto bareStep = [&] {
                    QElapsedTimer t;
                    t.start();
                    QSqlQuery q = Sql_Exec(c, QStringLiteral("Select * from XIAO_SHOU_BIAO WHERE LIU_SHUI_HAO=?"), {number});
                    int n = 0;
                    while (q.next()) ++n;
                    if (n != Lines_Per_Receipt) qFatal("receipt of %d lines", n);
                    bareLines << t.nsecsElapsed() / 1e6;
                    // The other reads of a step, each read to its end.
                    const QList<std::pair<const char*, QVariant>> reads{
                        {"select SUM(ZONG_JIN_E), COUNT(*) from QIAN_ZHANG_BIAO Where YE_WU_HAO_MA=?",
                         QString::number(number)},
                        {"select * from ZHI_FU_BIAO Where LIU_SHUI_HAO=?", number},
                        {"select * from SONG_HUO_BIAO Where LIU_SHUI_HAO=? order by ID+0", number}};
                    // Each statement is read to its end even when it finds no rows. Adding 0 to ID
                    // in the delivery statement keeps Firebird from using an index for the sort
                    // order.
                    for (const auto& [sql, value] : reads) {
                        QSqlQuery r = Sql_Exec(c, QString::fromLatin1(sql), {value});
                        while (r.next()) {
                        }
                    }
                    bareReads << t.nsecsElapsed() / 1e6;
                };
                auto windowStep = [&] {
                    QElapsedTimer t;
                    t.start();
                    // The click runs its handler before it returns; the events it leaves behind
                    // are handled next and counted too.
                    w->BitBtn_Up->click();
                    QCoreApplication::processEvents();
                    stepping << t.nsecsElapsed() / 1e6;
                    // Checked after the sample is taken, so it costs no measured time. A step to
                    // any other receipt would make the comparison with bareStep meaningless.
                    if (w->Edit1->text().toLongLong() != number) qFatal("stepped to %s", qPrintable(w->Edit1->text()));
                };
                if (step % 2) { bareStep(); windowStep(); } else { windowStep(); bareStep(); }
            }
            // Outside both timers. The global is cleared so that it does not point to a deleted
            // window until the next round makes one.
            delete w;
            form_print_receipt = nullptr;
        }
        out << "  opening, " << rounds << " rounds:\n"
            << "    bare day statement, median:       " << Ms(Median(bareDay)) << " ms\n"
            << "    window shown with newest, median: " << Ms(Median(opening)) << " ms\n"
            << "    ratio: " << QString::number(Median(opening) / Median(bareDay), 'f', 2) << "\n"
            << "  one receipt older, " << stepping.size() << " steps:\n"
            << "    bare lines statement, median:     " << Ms(Median(bareLines)) << " ms\n"
            << "    step shown, median:               " << Ms(Median(stepping)) << " ms\n"
            << "    ratio: " << QString::number(Median(stepping) / Median(bareLines), 'f', 2) << "\n"
            << "    bare reads of a step, median:     " << Ms(Median(bareReads)) << " ms\n"
            << "    ratio to them: " << QString::number(Median(stepping) / Median(bareReads), 'f', 2) << "\n";
        out.flush();
        // Closed while the folder still exists, as the temporary folder is removed when this pass
        // of the loop ends. The program folder is reset for the same reason.
        c.close();
        Set_Program_Folder(QString());
    }
    return 0;
}
