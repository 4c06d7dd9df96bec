// Makes a busy shop for the benchmarks: a program folder whose "data.db"
// holds (at scale 1) 1,000,000 items, 10,000,000 sale lines (two years up to
// today, 13,700 lines a day, four lines to a receipt, two tills, two
// warehouses), 2,500,000 payments, 100,000 members and 200,000 purchase
// lines (1,000 orders of 200 lines). Scale 0.1 makes a tenth of each.
//
// The rows are written by the engine itself in big statements (one
// transaction per 250,000 rows), with the look-up indexes of the big tables
// switched off during the load and built once at the end, so the full shop
// takes minutes, not hours.
//
//   make_bench_shop <folder> [scale] [--without-index] [--older] [--sale-lines=N] [--own-units-sold] [--replace]
//                                          (the folder must not hold a data.db, unless
//                                           --replace: the shop there is made anew)
//
// The item search index (core/item_fragments.h) is made after the load, as
// the program's first start after the upgrade that adds it makes it (its
// steps run here without a window). --without-index leaves it out: the
// shop as the version before the index made it, for measuring that first
// start (bench_big_shop's first_login). --sale-lines=N writes N sale lines
// instead of the scale's (a shop of many items and few sales).
// --own-units-sold gives every item a units-sold figure of its own (1 to the
// count of items, spread over the keys) instead of a thousand figures shared.
// --older makes the shop as the versions before the item search table, the
// receipt rows table and one sale per receipt number left it, their items
// without search codes (the version's first login then has all of that to
// do; --without-index with it).
//
// The benchmarks that take a shop name the folder (see bench/README.md).
// Keep such folders outside the source tree: the full shop is several GB.
#include "bench_database.h"
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/pinyin.h"
#include "core/program_paths.h"
#include "core/item_fragments_fill.h"
#include "core/receipt_rows.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <ibase.h>

#include "bench_shop.h"

namespace {

QTextStream out(stdout);

void say(const QString& text)
{
    out << text << "\n";
    out.flush();
}

// The non-constraint indexes of the tables (the look-up indexes).
QStringList lookupIndexesOf(Connection& c, const QStringList& tables)
{
    QStringList quoted;
    for (const QString& t : tables) quoted << QLatin1Char('\'') + t + QLatin1Char('\'');
    QSqlQuery q = Sql_Exec(c, QStringLiteral(
        "select trim(i.RDB$INDEX_NAME) from RDB$INDICES i where i.RDB$RELATION_NAME in (%1) "
        "and coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 and not exists (select 1 from RDB$RELATION_CONSTRAINTS k "
        "where k.RDB$INDEX_NAME = i.RDB$INDEX_NAME)").arg(quoted.join(QLatin1Char(','))));
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

// Runs body (an EXECUTE BLOCK's loop body over :i) for i in [from, to], in
// statements of at most 250,000 rows each.
void fill(Connection& c, const QString& what, qint64 from, qint64 to, const QString& declarations, const QString& body)
{
    QElapsedTimer t;
    t.start();
    const qint64 chunk = 250000;
    for (qint64 start = from; start <= to; start += chunk) {
        const qint64 end = std::min(to, start + chunk - 1);
        Sql_Exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = %1; %3 BEGIN WHILE (i <= %2) DO BEGIN %4 "
                                   "i = i + 1; END END")
                        .arg(start)
                        .arg(end)
                        .arg(declarations, body));
        out << "\r  " << what << ": " << (end - from + 1) << " rows, " << t.elapsed() / 1000 << " s";
        out.flush();
    }
    out << "\n";
    out.flush();
}

// DECODE(MOD(x, n), 0, 'a', 1, 'b', ...) over the texts.
QString decode(const QString& x, const QStringList& texts)
{
    QString sql = QStringLiteral("DECODE(MOD(%1, %2)").arg(x).arg(texts.size());
    for (int k = 0; k < texts.size(); ++k) sql += QStringLiteral(", %1, '%2'").arg(k).arg(texts[k]);
    return sql + QLatin1Char(')');
}

// gfix of the Firebird utilities, on the database by its path (embedded).
void setForcedWrites(const QString& database, bool on)
{
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-write"),
                                       on ? QStringLiteral("sync") : QStringLiteral("async"), database});
    if (!gfix.waitForFinished(120000) || gfix.exitCode() != 0)
        say(QStringLiteral("gfix -write %1 failed (the load goes on, slower): %2")
                .arg(on ? QStringLiteral("sync") : QStringLiteral("async"),
                     QString::fromLocal8Bit(gfix.readAllStandardError())));
}

} // namespace

int main(int argc, char** argv)
{
    // Preparing the program folder may show its notice (offscreen is fine).
    QApplication app(argc, argv);
    QStringList args;
    bool withIndex = true;
    qint64 saleLines = 0;   // 0: as the scale gives
    bool ownUnitsSold = false;
    bool older = false;
    bool replace = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--without-index")) withIndex = false;
        else if (a.startsWith(QLatin1String("--sale-lines="))) saleLines = a.mid(13).toLongLong();
        else if (a == QLatin1String("--own-units-sold")) ownUnitsSold = true;
        else if (a == QLatin1String("--older")) {
            older = true;
            withIndex = false;
        }
        else if (a == QLatin1String("--replace")) replace = true;
        else args << a;
    }
    if (args.isEmpty()) {
        say(QStringLiteral("usage: make_bench_shop <folder> [scale] [--without-index] [--older] [--sale-lines=N] [--own-units-sold] [--replace]   (scale 1: 1,000,000 items, "
                           "10,000,000 sale lines)"));
        return 2;
    }
    const QString folder = QDir(args[0]).absolutePath();
    const double scale = args.size() > 1 ? args[1].toDouble() : 1.0;
    if (scale <= 0 || scale > 10) {
        say(QStringLiteral("the scale is a number above 0 and at most 10"));
        return 2;
    }
    if (replace) {
        // The shop's database goes, and the mark a session left (the rest of
        // the program folder is made again as it is found).
        QFile::remove(folder + QStringLiteral("/data.db"));
        QFile::remove(folder + QStringLiteral("/Privates/session_open.mark"));
    }
    QDir().mkpath(folder);
    if (QFileInfo::exists(folder + QStringLiteral("/data.db"))) {
        say(folder + QStringLiteral("/data.db exists: name a new folder"));
        return 2;
    }
    Bench_Shop_Size size = Bench_Shop_Size::At(scale);
    if (saleLines > 0) size.saleLines = saleLines;
    Connection& c = Open_Bench_Database(folder);
    QString error;
    ConnectionParams p;
    p.database = Program_Path(QStringLiteral("data.db"));
    // Writes are not forced to the disk while the shop is loaded (each new
    // page would wait for the disk), and are again afterwards.
    c.close();
    setForcedWrites(p.database, false);
    if (!c.open(p, &error)) qFatal("%s", qPrintable(error));

    QElapsedTimer total;
    total.start();
    // The rows are loaded without the item search index (its triggers would
    // write every item's fragments one row at a time).
    Drop_Item_Search_Index(c);
    // The receipt rows table's trigger reads a receipt's lines at each line
    // written, down the receipt-number index that is off during the load:
    // it is off too, and the table filled once the lines are in.
    if (!older) {
        Sql_Exec(c, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(Receipt_Rows::Trigger));
        Sql_Exec(c, QStringLiteral("DELETE FROM SHENG_JI_JI_LU_BIAO WHERE BU_ZHOU = ?"), {Receipt_Rows::Fill_Record});
    }
    if (older) {
        // What the versions before them did not have: the search table and
        // the receipt rows table (their triggers, tables and fill records)
        // and the unique index of the sales' receipt numbers.
        for (const char* sql : {"DROP TRIGGER SHANG_PIN_BIAO_JIAN_SUO", "DROP TABLE SHANG_PIN_JIAN_SUO_BIAO",
                                "DROP TRIGGER XIAO_SHOU_BIAO_LIU_SHUI_HANG", "DROP TABLE LIU_SHUI_HANG_BIAO",
                                "DROP INDEX ZHI_FU_BIAO_DAN_HAO_WEI_YI",
                                "DELETE FROM SHENG_JI_JI_LU_BIAO WHERE BU_ZHOU IN ('FILL_SHANG_PIN_JIAN_SUO_BIAO', "
                                "'FILL_LIU_SHUI_HANG_BIAO')"})
            Sql_Exec(c, QString::fromLatin1(sql));
    }
    const QStringList big = {QStringLiteral("SHANG_PIN_BIAO"), QStringLiteral("XIAO_SHOU_BIAO"),
                             QStringLiteral("ZHI_FU_BIAO"), QStringLiteral("HUI_YUAN_BIAO"),
                             QStringLiteral("JIN_HUO_BIAO")};
    const QStringList indexes = lookupIndexesOf(c, big);
    for (const QString& index : indexes) Sql_Exec(c, QStringLiteral("ALTER INDEX %1 INACTIVE").arg(index));

    // Names: a word and the item's number ("牛奶4242号"); the search code
    // is the word's code, the number and "H", as the program makes it.
    QStringList words = Bench_Shop_Words();
    QStringList codes;
    for (const QString& w : words) codes << Pinyin_Search_Code(w);
    const QString name = decode(QStringLiteral(":i"), words) + QStringLiteral(" || :i || '号'");
    // An older version's items have none.
    const QString code = older ? QStringLiteral("NULL")
                               : decode(QStringLiteral(":i"), codes) + QStringLiteral(" || :i || '%1'").arg(Pinyin_Search_Code(QStringLiteral("号")));

    // Warehouses and the tills' employees.
    Sql_Exec(c, QStringLiteral("delete from CANG_KU_BIAO"));
    for (int k = 0; k < 2; ++k)
        Sql_Exec(c, QStringLiteral("insert into CANG_KU_BIAO (ID, MING_CHENG, SHI_JIAN) values (?, ?, current_timestamp)"),
                 {k + 1, Bench_Shop_Warehouse(k)});
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_CANG_KU_BIAO_ID TO 2"));
    const QString warehouse = QStringLiteral("DECODE(MOD(%1, 2), 0, '%2', '%3')")
                                  .arg(QStringLiteral("%1"), Bench_Shop_Warehouse(0), Bench_Shop_Warehouse(1));

    fill(c, QStringLiteral("items"), 1, size.items, QString(), QStringLiteral(
        "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, JIAN_MA, DAN_WEI, GUI_GE, LEI_BIE, JIN_JIA, LING_SHOU_JIA, "
        "HUI_YUAN_JIA, PI_FA_JIA, XIAO_SHOU_SHU_LIANG, KU_CUN_SHU_LIANG, PIN_PAI, HUO_HAO, GONG_YING_SHANG, ZHUANG_TAI, "
        "CANG_KU, SHI_JIAN, LI_RUN_LV, KU_CUN_XIA_XIAN, TI_CHENG, JI_FEN, ZHE_KOU_LV) VALUES "
        "(:i, '69' || LPAD(:i, 11, '0'), %1, %2, '个', '', '类别' || MOD(:i, 200), 5 + MOD(:i, 50), 8 + MOD(:i, 80), "
        "7 + MOD(:i, 80), 6 + MOD(:i, 80), %4, 10 + MOD(:i, 90), '品牌' || MOD(:i, 50), 'H' || :i, "
        "'供应商' || MOD(:i, 100), 1, %3, TIMESTAMP '2020-01-01 08:00:00', 0, 0, 0, 0, 0);")
                                                           .arg(name, code, warehouse.arg(QStringLiteral(":i")),
                                                                // 7919 is a prime: i * 7919 takes every
                                                                // remainder once as i goes round.
                                                                ownUnitsSold ? QStringLiteral("MOD(:i * 7919, %1) + 1").arg(size.items)
                                                                             : QStringLiteral("MOD(:i * 7, 1000)")));

    fill(c, QStringLiteral("members"), 1, size.members, QString(), QStringLiteral(
        "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIAN_MA, DIAN_HUA, JI_FEN, JIN_E, CI_SHU, ZHUANG_TAI, MIAN_SHUI, "
        "ZHE_KOU_LV, JI_FEN_BI, SHI_JIAN) VALUES "
        "(:i, 'M' || LPAD(:i, 8, '0'), '会员' || :i, 'HY' || :i, '139' || LPAD(:i, 8, '0'), MOD(:i, 500), 0, 0, 1, 0, "
        "100, 0, TIMESTAMP '2024-01-01 09:00:00');"));

    // Sale lines: 'lines' over 'days' days up to today, each receipt four
    // lines of four items, every fifth receipt a member's; receipts
    // alternate between the two tills and the two warehouses.
    const QDate last = QDate::currentDate();
    const QDate first = last.addDays(-(size.days - 1));
    const qint64 perDay = (size.saleLines + size.days - 1) / size.days;
    const QString item = QStringLiteral("(MOD(r * 7919 + MOD(:i, 4) * 104729, %1) + 1)").arg(size.items);
    fill(c, QStringLiteral("sale lines"), 1, size.saleLines,
         QStringLiteral("DECLARE r INTEGER; DECLARE it INTEGER; DECLARE t TIMESTAMP; DECLARE q INTEGER; DECLARE pr INTEGER;"),
         QStringLiteral(
        "r = (:i - 1) / 4 + 1; it = %1; q = 1 + MOD(:i, 3); pr = 8 + MOD(it, 80); "
        "t = DATEADD(MOD(:i - 1, %2) * 50400 / %2 SECOND TO DATEADD((:i - 1) / %2 DAY TO TIMESTAMP '%3 08:00:00')); "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, HUI_YUAN_KA_HAO, ID1, TIAO_MA, PIN_MING, HUO_HAO, LEI_BIE, PIN_PAI, "
        "DAN_WEI, GUI_GE, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG, YUAN_JIA, SHU_LIANG, ZHE_KOU_LV, SHOU_JIA, "
        "CHENG_BEN_JIA, ZONG_JIN_E, ZHE_KOU_JIN_E, SHI_SHOU_JIN_E, CHENG_BEN_JIN_E, LI_RUN_JIN_E, JI_FEN, YUN_FEI, "
        "XIAO_SHOU_YUAN, SHOU_YIN_YUAN, SHOU_YIN_TAI, GONG_SI_MING_CHENG, GONG_YING_SHANG, YE_WU_LEI_XING, JIA_GE_LEI_XING, "
        "RI_QI, CANG_KU, SHI_JIAN, TI_CHENG_JIN_E) VALUES "
        "(:i, :r, IIF(MOD(:r, 5) = 0, 'M' || LPAD(MOD(:r, %4) + 1, 8, '0'), ''), :it, '69' || LPAD(:it, 11, '0'), %5, "
        "'H' || :it, '类别' || MOD(:it, 200), '品牌' || MOD(:it, 50), '个', '', 1, 1, 1, :pr, :q, 100, :pr, 5 + MOD(:it, 50), "
        ":q * :pr, 0, :q * :pr, :q * (5 + MOD(:it, 50)), :q * (:pr - 5 - MOD(:it, 50)), 0, 0, '001', '001', "
        "DECODE(MOD(:r, 2), 0, '1', '2'), '总店', '供应商' || MOD(:it, 100), 0, 0, CAST(:t AS DATE), %6, :t, 0);")
             .arg(item)
             .arg(perDay)
             .arg(first.toString(QStringLiteral("yyyy-MM-dd")))
             .arg(size.members)
             .arg(decode(QStringLiteral(":it"), words) + QStringLiteral(" || :it || '号'"))
             .arg(warehouse.arg(QStringLiteral(":r"))));

    const qint64 receipts = (size.saleLines + 3) / 4;
    fill(c, QStringLiteral("payments"), 1, receipts, QStringLiteral("DECLARE t TIMESTAMP; DECLARE l INTEGER;"),
         QStringLiteral(
        "l = (:i - 1) * 4 + 1; "
        "t = DATEADD(MOD(l - 1, %1) * 50400 / %1 SECOND TO DATEADD((l - 1) / %1 DAY TO TIMESTAMP '%2 08:00:00')); "
        "INSERT INTO ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO, HUI_YUAN_KA_HAO, XIAN_JIN_JIN_E, XIN_YONG_KA_JIN_E, "
        "JIE_JI_KA_JIN_E, ZHI_PIAO_JIN_E, LI_PIN_KA_JIN_E, CHU_ZHI_KA_JIN_E, DIAN_ZI_ZHANG_HU_JIN_E, YING_SHOU_JIN_E, "
        "SHI_SHOU_JIN_E, ZHAO_LING_JIN_E, SHOU_YIN_YUAN, SHOU_YIN_TAI, GONG_SI_MING_CHENG, RI_QI, SHI_JIAN, CANG_KU, "
        "XIAO_SHOU_YUAN) VALUES "
        "(:i, 0, :i, IIF(MOD(:i, 5) = 0, 'M' || LPAD(MOD(:i, %3) + 1, 8, '0'), ''), IIF(MOD(:i, 3) = 0, 0, 100), "
        "IIF(MOD(:i, 3) = 0, 100, 0), 0, 0, 0, 0, 0, 100, 100, 0, '001', DECODE(MOD(:i, 2), 0, '1', '2'), '总店', "
        "CAST(:t AS DATE), :t, %4, '001');")
             .arg(perDay)
             .arg(first.toString(QStringLiteral("yyyy-MM-dd")))
             .arg(size.members)
             .arg(warehouse.arg(QStringLiteral(":i"))));

    // Purchase orders of 200 lines, one every few days over the two years.
    const qint64 orders = std::max<qint64>(1, size.purchaseLines / 200);
    fill(c, QStringLiteral("purchase lines"), 1, size.purchaseLines,
         QStringLiteral("DECLARE o INTEGER; DECLARE it INTEGER; DECLARE d DATE;"), QStringLiteral(
        "o = (:i - 1) / 200 + 1; it = MOD(:i * 104729, %1) + 1; d = DATEADD((o - 1) * %2 / %3 DAY TO DATE '%4'); "
        "INSERT INTO JIN_HUO_BIAO (ID, TIAO_MA, PIN_MING, HUO_HAO, DAN_WEI, GUI_GE, LEI_BIE, JIN_JIA, SHU_LIANG, JIN_E, "
        "PI_CI_RI_QI, GONG_YING_SHANG, LEI_XING, JING_SHOU_REN, CANG_KU, RI_QI, ID1, PIN_PAI, SHI_JIAN, ZHE_KOU_LV, "
        "ZHE_KOU_E, FEE, SHI_SHOU_JIN_E) VALUES "
        "(:i, '69' || LPAD(:it, 11, '0'), %5, 'H' || :it, '个', '', '类别' || MOD(:it, 200), 5, 10, 50, :o, "
        "'供应商' || MOD(:o, 100), '进货', 'admin', %6, :d, :it, '品牌' || MOD(:it, 50), CAST(:d AS TIMESTAMP) + 0.4, 0, 0, 0, 50);")
             .arg(size.items)
             .arg(size.days)
             .arg(orders)
             .arg(first.toString(QStringLiteral("yyyy-MM-dd")))
             .arg(decode(QStringLiteral(":it"), words) + QStringLiteral(" || :it || '号'"))
             .arg(warehouse.arg(QStringLiteral(":o"))));

    for (const auto& [generator, value] :
         QList<std::pair<QString, qint64>>{{QStringLiteral("S_SHANG_PIN_BIAO_ID"), size.items},
                                           {QStringLiteral("S_HUI_YUAN_BIAO_ID"), size.members},
                                           {QStringLiteral("S_XIAO_SHOU_BIAO_ID"), size.saleLines},
                                           {QStringLiteral("S_LIU_SHUI_HAO_ID"), receipts},
                                           {QStringLiteral("S_ZHI_FU_BIAO_ID"), receipts},
                                           {QStringLiteral("S_JIN_HUO_BIAO_ID"), size.purchaseLines},
                                           {QStringLiteral("S_PI_CI_ID"), orders}})
        Sql_Exec(c, QStringLiteral("SET GENERATOR %1 TO %2").arg(generator).arg(value));

    QElapsedTimer t;
    t.start();
    for (const QString& index : indexes) {
        Sql_Exec(c, QStringLiteral("ALTER INDEX %1 ACTIVE").arg(index));
        out << "\r  indexes: " << (indexes.indexOf(index) + 1) << " of " << indexes.size() << ", " << t.elapsed() / 1000
            << " s";
        out.flush();
    }
    out << "\n";
    // Fresh statistics for every index (the primary keys' too).
    QSqlQuery all = Sql_Exec(c, QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    QStringList every;
    while (all.next()) every << all.value(0).toString();
    for (const QString& index : every) Sql_Exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(index));
    if (!older) {
        t.restart();
        Sql_Exec(c, QStringLiteral("DELETE FROM %1").arg(Receipt_Rows::Table));
        Sql_Exec(c, Receipt_Rows::Fill_Sql());
        Sql_Exec(c, QStringLiteral("INSERT INTO SHENG_JI_JI_LU_BIAO (BU_ZHOU, SHI_JIAN) VALUES (?, CURRENT_TIMESTAMP)"),
                 {Receipt_Rows::Fill_Record});
        Sql_Exec(c, QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(Receipt_Rows::Trigger));
        out << "  receipt rows: " << t.elapsed() / 1000 << " s\n";
        out.flush();
    }
    if (withIndex) {
        // As the program's first start after the upgrade: the upgrade, then
        // the fill in steps.
        t.restart();
        Upgrade_Schema(c);
        Item_Fragments_Fill fill(c);
        while (!fill.Whole()) {
            fill.Step(20000);
            out << "\r  item search index: " << int(fill.Done() * 100) << " %, " << t.elapsed() / 1000 << " s";
            out.flush();
        }
        out << "\n";
    }
    c.close();
    // The embedded engine lets go of the file only when it shuts down.
    fb_shutdown(10000, fb_shutrsn_app_stopped);
    setForcedWrites(p.database, true);
    say(QStringLiteral("made %1 in %2 s: %3 items, %4 sale lines, %5 payments, %6 members, %7 purchase lines; %8 MB%9")
            .arg(Program_Path(QStringLiteral("data.db")))
            .arg(total.elapsed() / 1000)
            .arg(size.items)
            .arg(size.saleLines)
            .arg(receipts)
            .arg(size.members)
            .arg(size.purchaseLines)
            .arg(QFileInfo(Program_Path(QStringLiteral("data.db"))).size() >> 20)
            .arg((withIndex ? QString() : older ? QStringLiteral(", as the older versions left it") : QStringLiteral(", without the item search index"))
                 + (ownUnitsSold ? QStringLiteral(", every item its own units sold") : QString())));
    return 0;
}
