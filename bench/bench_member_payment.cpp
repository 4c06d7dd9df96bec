// The top-up records of one card among many payment rows (200,000 by
// default, over 2,000 cards and one year):
// - bare: the top-up statement of the card through its index, every row
//   read, and its count and sum;
// - list: the records window's top-up list as it opens it (read on demand,
//   first rows) with its count and sum over the same conditions;
// - search: the window's whole search (both lists, totals, balance, member line).
// Rounds alternate between the three. Not a test; run by hand:
//   QT_QPA_PLATFORM=offscreen bench_member_payment [payment rows]
#include "bench_support.h"

#include "core/dataset.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "members/unit_member_payment.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    QTemporaryDir dir;
    Connection& c = Open_Bench_Database(dir);
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();

    const QDate first(2024, 1, 1);
    Sql_Exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 2000) DO BEGIN "
                               "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, ZHUANG_TAI, MIAN_SHUI) VALUES "
                               "(:i, 'M' || LPAD(:i, 8, '0'), 'NAME ' || :i, 100, 1, 0); i = i + 1; END END"));
    Sql_Exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                               "INSERT INTO ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO, HUI_YUAN_KA_HAO, YING_SHOU_JIN_E, "
                               "CHU_ZHI_KA_JIN_E, SHOU_YIN_YUAN, RI_QI) VALUES (:i, MOD(:i, 2), :i, "
                               "'M' || LPAD(MOD(:i, 2000) + 1, 8, '0'), 10, MOD(:i, 3), '001', "
                               "DATEADD(MOD(:i, 365) DAY TO DATE '2024-01-01')); i = i + 1; END END")
                       .arg(rows));
    const QString card = QStringLiteral("m00000778");
    const QDate last = first.addDays(364);

    auto bare = [&](int) {
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select ID,LIU_SHUI_HAO,HUI_YUAN_KA_HAO,YING_SHOU_JIN_E,SHOU_YIN_YUAN,"
                                                 "GONG_SI_MING_CHENG,RI_QI from ZHI_FU_BIAO where UPPER(HUI_YUAN_KA_HAO)=UPPER(?) "
                                                 "and YE_WU_LEI_XING=1"),
                               {card});
        int n = 0;
        while (q.next()) ++n;
        const QVariant sum = Sql_Value(c, QStringLiteral("select count(*),SUM(YING_SHOU_JIN_E) from ZHI_FU_BIAO where "
                                                         "UPPER(HUI_YUAN_KA_HAO)=UPPER(?) and YE_WU_LEI_XING=1"),
                                       {card});
        if (n == 0 || sum.toInt() == 0) qFatal("no rows");
    };
    auto list = [&](int) {
        QVariantMap params;
        TZQuery q;
        q.SetPaged(true);
        q.SetSQL(Member_Payment_List_Sql(true, card, first, last, params));
        q.SetParams(params);
        q.Open();
        TZQuery t;
        t.SetSQL(Member_Payment_Totals_Sql(true, card, first, last, params));
        t.SetParams(params);
        t.Open();
        if (q.IsEmpty() || t.Fields(0)->AsInteger() == 0) qFatal("no rows");
    };
    auto* w = new Tform_member_payment;
    w->Show_Payments(card);
    w->show();
    w->DateEdit_Min->setDate(first);
    w->DateEdit_Max->setDate(last);
    auto search = [&](int) { w->BitBtn_Search->click(); };

    QList<double> tBare, tList, tSearch;
    for (int round = 0; round < 15; ++round) {
        tBare << Times(1, bare);
        tList << Times(1, list);
        tSearch << Times(1, search);
    }
    out << "payment rows: " << rows << ", rows of the card's top-ups: " << rows / 2000 << "\n";
    out << "bare indexed statements (all rows; count and sum): " << Median(tBare) << " ms\n";
    out << "top-up list (first rows, count and sum): " << Median(tList) << " ms\n";
    out << "whole search (both lists, totals, member): " << Median(tSearch) << " ms\n";
    delete w;
    return 0;
}
