// Day closing on N sale lines (1,000,000 by default) and N/10 payment rows:
// the shift hand-over dialog until it is ready beside the two bare sums it
// needs, and the free SQL window's "select * from XIAO_SHOU_BIAO" until its
// first rows are shown (administrator and guarded) beside the bare "select
// first 100", with the resident memory. Prints medians and ratios. Not a
// test; run by hand:
//   QT_QPA_PLATFORM=offscreen bench_day_close [count ...]
#include "bench_support.h"

#include "reports/hand_over_rules.h"
#include "reports/unit_hand_over.h"
#include "reports/unit_sql_search.h"

#include "core/connection.h"
#include "core/dataset.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextStream>

namespace {

void Fill_Day(Connection& c, int lines)
{
    // Ten lines a receipt, a payment row a receipt, spread over 100 days.
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, ID1, TIAO_MA, PIN_MING, SHOU_JIA, SHU_LIANG, SHI_SHOU_JIN_E, "
        "SHOU_YIN_YUAN, SHOU_YIN_TAI, GONG_SI_MING_CHENG, RI_QI, SHI_JIAN) VALUES (:i, :i / 10, 1, 'X1', 'ITEM', 10, 1, 10, "
        "'C' || MOD(:i, 5), MOD(:i, 3), 'S1', DATEADD(MOD(:i / 10, 100) DAY TO DATE '2024-01-01'), "
        "DATEADD(MOD(:i, 86400) SECOND TO DATEADD(MOD(:i / 10, 100) DAY TO TIMESTAMP '2024-01-01 00:00:00')));"
        "IF (MOD(:i, 10) = 0) THEN "
        "INSERT INTO ZHI_FU_BIAO (ID, LIU_SHUI_HAO, YING_SHOU_JIN_E, XIAN_JIN_JIN_E, ZHAO_LING_JIN_E, SHOU_YIN_YUAN, "
        "SHOU_YIN_TAI, GONG_SI_MING_CHENG, RI_QI, SHI_JIAN) VALUES (:i / 10, :i / 10, 100, 120, 20, 'C' || MOD(:i, 5), "
        "MOD(:i, 3), 'S1', DATEADD(MOD(:i / 10, 100) DAY TO DATE '2024-01-01'), "
        "DATEADD(MOD(:i, 86400) SECOND TO DATEADD(MOD(:i / 10, 100) DAY TO TIMESTAMP '2024-01-01 00:00:00'))); "
        "i = i + 1; END END").arg(lines));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i) counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty()) counts = {1000000};
    QTextStream out(stdout);
    for (int count : counts) {
        QTemporaryDir dir;
        Connection& c = Open_Bench_Database(dir);
        Fill_Day(c, count);
        Ensure_Lookup_Indexes(c);
        Load_Global_Settings();
        Change_Session().Employee_Code = QStringLiteral("C1");
        Change_Settings().Till_Id = QStringLiteral("1");
        Change_Settings().Shop_Name = QStringLiteral("S1");
        out << "sale lines: " << count << "\n";

        // The hand-over: the two sums of one shift, then the dialog ready.
        const Handover_Window w{QStringLiteral("S1"), QStringLiteral("C1"), QStringLiteral("1"),
                                QDateTime(QDate(2024, 2, 1), QTime(0, 0)), QDateTime(QDate(2024, 2, 1), QTime(23, 59, 59))};
        const QList<double> bareSums = Times(5, [&](int) { Expected_Handover_Cash(c, w); });
        const QList<double> dialog = Times(5, [&](int) {
            auto* d = new Tform_hand_over;
            d->show();
            QCoreApplication::processEvents();
            delete d;
        });
        out << "  hand-over, bare sums: " << Median(bareSums) << " ms; dialog ready: " << Median(dialog)
            << " ms; ratio " << Median(dialog) / Median(bareSums) << "\n";

        // The SQL window: first rows of the whole sale table.
        const QList<double> bareFirst = Times(5, [&](int) {
            QSqlQuery q = Sql_Exec(c, QStringLiteral("select first 100 * from XIAO_SHOU_BIAO"));
            while (q.next()) {
            }
        });
        for (const QString& who : {QStringLiteral("admin"), QStringLiteral("C1")}) {
            Change_Session().Employee_Code = who;
            auto* s = new Tform_sql_search;
            s->show();
            s->Edit_SQL->setText(QStringLiteral("select * from XIAO_SHOU_BIAO"));
            const QList<double> shown = Times(5, [&](int) {
                s->BitBtn_Search->click();
                QCoreApplication::processEvents();
            });
            out << "  sql window (" << who << "), bare first 100: " << Median(bareFirst) << " ms; first rows shown: "
                << Median(shown) << " ms; rows read: " << s->ZQuery1->RecordCount() << "; resident: " << Resident_Kb() / 1024
                << " MB\n";
            s->Close_Form();
            delete s;
        }
        c.close();
    }
    return 0;
}
