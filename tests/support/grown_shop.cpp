/*
 * Fills a test database with rows by sending Firebird loops that run inside the engine, so that a
 * large n costs a few statements and not one per row. Grow_Shop notes where the item and member
 * numbering stands, adds items and members, then writes sales, payments and purchases whose
 * references are computed from those starting numbers. It ends by listing the database's remaining
 * tables from the system catalogue, and growTable makes up an INSERT for them from their column
 * types. The order matters: the starting numbers must be read before the first insert, and
 * Small_Shop_Tables decides which tables the last step leaves alone.
 */
#include "support/grown_shop.h"

#include "core/item_fragments.h"
#include "core/lookup_sql.h"
#include "core/sql.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// Runs body (a loop body over :i, 1 to n) in one block.
void fill(Connection& c, int n, const QString& declarations, const QString& body)
{
    // The body goes in last, so a percent sign and digit inside it are not taken for a place
    // marker by a later arg. It must end with its own semicolon, because the step of i follows it
    // directly. With n below 1 the loop does not run and nothing is written.
    Sql_Exec(c, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; %1 BEGIN WHILE (i <= %2) DO BEGIN %3 "
                               "i = i + 1; END END")
                    .arg(declarations)
                    .arg(n)
                    .arg(body));
}

// A step of 0 reads the generator without moving it, so asking uses up no number.
qint64 generatorValue(Connection& c, const QString& generator)
{
    // The name is put into the text because an identifier cannot be a bound parameter;
    // RDB$DATABASE serves as a table of one row.
    return Sql_Value(c, QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(generator)).toLongLong();
}

// Asks the catalogue first, since a statement that names a missing generator fails instead of
// giving null.
bool generatorExists(Connection& c, const QString& generator)
{
    return Sql_Value(c, QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = ?"), {generator})
               .toInt()
           > 0;
}

// The value of a column of the given type for row :i (a distinct text and
// number in each row, dates over the last 30 days); empty: left to its
// default or null.
QString columnValue(int type, int scale, int length)
{
    // The cases are the codes the engine keeps in RDB$FIELD_TYPE. The result is an SQL expression,
    // not a value: it is evaluated anew for each row inside the loop of fill.
    switch (type) {
    case 7: return QStringLiteral("MOD(:i, 2)");                          // smallint (the flags)
    case 8:
    // A scaled column gets 1 to 100 and then repeats (row 99 gives 100, row 100 gives 1), which
    // keeps the number small; an unscaled one gets the row number itself.
    case 16: return scale < 0 ? QStringLiteral("MOD(:i, 100) + 1") : QStringLiteral(":i");
    case 10:
    case 27: return QStringLiteral("MOD(:i, 100) + 1");
    // Row 1 is dated yesterday, row 29 is 29 days back and row 30 is today, so a table needs at
    // least 30 rows to have one of today.
    case 12: return QStringLiteral("DATEADD(DAY, -MOD(:i, 30), CURRENT_DATE)");
    case 13: return QStringLiteral("CURRENT_TIME");
    case 35: return QStringLiteral("DATEADD(DAY, -MOD(:i, 30), CURRENT_TIMESTAMP)");
    case 23: return QStringLiteral("FALSE");
    case 14:
    case 37:
        // Eight characters hold the G and a row number of up to seven digits, as in G9999999.
        // Shorter columns get the same single character in every row.
        return length >= 8 ? QStringLiteral("'G' || :i") : QStringLiteral("'1'");
    default: return QString();
    }
}

// n rows of a table from its columns' types.
void growTable(Connection& c, const QString& table, int n)
{
    // The length is in characters for text columns and falls back to the field length for the
    // others, where columnValue does not use it.
    QSqlQuery q = Sql_Exec(c, QStringLiteral(
        "select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, coalesce(f.RDB$FIELD_SCALE, 0), "
        "coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH, 0), f.RDB$COMPUTED_BLR is not null "
        "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "where rf.RDB$RELATION_NAME = ? order by rf.RDB$FIELD_POSITION"), {table});
    // The two lists run in step: the value at an index belongs to the column at the same index.
    QStringList columns, values;
    const QString generator = QStringLiteral("S_%1_ID").arg(table);
    const bool keyed = generatorExists(c, generator);
    QString idBase;
    while (q.next()) {
        const QString column = q.value(0).toString();
        // The engine works out a computed column itself and refuses an INSERT that names it.
        if (q.value(4).toBool()) continue;
        QString value;
        if (column == QLatin1String("ID")) {
            // With a generator each row draws its own number, so later inserts that use the
            // generator do not meet these IDs. Without one the highest ID is read once, here, and
            // the row number added: a highest ID of 40 gives 41, 42, 43, and an empty table starts
            // at 1.
            value = keyed ? QStringLiteral("gen_id(%1, 1)").arg(generator)
                          : QStringLiteral("%1 + :i").arg(
                                Sql_Value(c, QStringLiteral("select coalesce(max(ID), 0) from %1").arg(table)).toLongLong());
        } else {
            value = columnValue(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt());
        }
        // Leaving the column out of the INSERT lets its default apply; an empty expression in the
        // list would be a syntax error.
        if (value.isEmpty()) continue;
        columns << column;
        values << value;
    }
    if (columns.isEmpty()) return;
    fill(c, n, QString(),
         QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
}

} // namespace

// Built at the first call and shared from then on. The names are compared exactly with those in
// the catalogue, so they must be spelled in the same upper case.
const QStringList& Small_Shop_Tables()
{
    static const QStringList tables = [] {
        QStringList t{QStringLiteral("SHU_XING_BIAO"),        QStringLiteral("YUAN_GONG_BIAO"),
                      QStringLiteral("CANG_KU_BIAO"),         QStringLiteral("SHUI_LV_BIAO"),
                      QStringLiteral("GONG_SI_XIN_XI_BIAO"),  QStringLiteral("ZHANG_HU_BIAO"),
                      QStringLiteral("HUI_YUAN_GUI_ZE_BIAO"), QStringLiteral("LEI_BIE_GUI_ZE_BIAO"),
                      QStringLiteral("SHENG_JI_JI_LU_BIAO"),  QStringLiteral("DAN_JU_PAI_DUI_BIAO"),
                      QStringLiteral("ER_WEI_MA_BIAO"),       Lookup_Sql::Item_Search_Table,
                      Lookup_Sql::Item_Fragment_Table,        Lookup_Sql::Item_Number_Fragment_Table,
                      Lookup_Sql::Item_Bit_Table,             Lookup_Sql::Upgrade_Progress_Table};
        // The settings, one row each.
        for (const char* s : {"SHOU_YIN_TAI", "SHUI_LV", "TIAO_MA_CHENG", "DA_YIN_JI", "QIAN_XIANG", "XIAN_SHI_PING",
                              "XIAO_PIAO", "DIAN_BIAO", "XIAO_SHOU_LAN"})
            t << QStringLiteral("%1_SHE_ZHI_BIAO").arg(QLatin1String(s));
        return t;
    }();
    return tables;
}

void Grow_Shop(Connection& c, int n, const QString& warehouse)
{
    // Both must be read before the inserts below move the generators. The new rows then have the n
    // numbers that follow, as long as nothing else draws from the generators meanwhile.
    const qint64 items = generatorValue(c, QStringLiteral("S_SHANG_PIN_BIAO_ID"));
    const qint64 members = generatorValue(c, QStringLiteral("S_HUI_YUAN_BIAO_ID"));
    // Items: a name and a code of their own, a price, stock and units sold.
    fill(c, n, QStringLiteral("DECLARE k INTEGER;"), QStringLiteral(
        "k = gen_id(S_SHANG_PIN_BIAO_ID, 1); "
        "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, JIAN_MA, DAN_WEI, GUI_GE, LEI_BIE, JIN_JIA, LING_SHOU_JIA, "
        "HUI_YUAN_JIA, PI_FA_JIA, XIAO_SHOU_SHU_LIANG, KU_CUN_SHU_LIANG, PIN_PAI, HUO_HAO, GONG_YING_SHANG, ZHUANG_TAI, "
        "CANG_KU, SHI_JIAN, LI_RUN_LV, KU_CUN_XIA_XIAN, TI_CHENG, JI_FEN, ZHE_KOU_LV) VALUES "
        "(:k, '77' || LPAD(:k, 11, '0'), '商品' || :k || '号', 'sp' || :k || 'h', '个', '', '类别' || MOD(:k, 20), "
        "5 + MOD(:k, 50), 8 + MOD(:k, 80), 7 + MOD(:k, 80), 6 + MOD(:k, 80), MOD(:k * 7, 1000), 10 + MOD(:k, 90), "
        "'品牌' || MOD(:k, 10), 'H' || :k, '供应商' || MOD(:k, 10), 1, '%1', TIMESTAMP '2020-01-01 08:00:00', 0, 0, 0, 0, 0);")
                                                                  .arg(warehouse));
    // One number k gives the member's ID, card and phone. The receipts rebuild the card from the
    // number in the same form (42 gives M00000042), so the prefix and the padding must stay alike
    // in both places.
    fill(c, n, QStringLiteral("DECLARE k INTEGER;"), QStringLiteral(
        "k = gen_id(S_HUI_YUAN_BIAO_ID, 1); "
        "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIAN_MA, DIAN_HUA, JI_FEN, JIN_E, CI_SHU, ZHUANG_TAI, MIAN_SHUI, "
        "ZHE_KOU_LV, JI_FEN_BI, SHI_JIAN) VALUES "
        "(:k, 'M' || LPAD(:k, 8, '0'), '会员' || :k, 'hy' || :k, '139' || LPAD(:k, 8, '0'), MOD(:k, 500), 0, 0, 1, 0, "
        "100, 0, TIMESTAMP '2024-01-01 09:00:00');"));
    // Receipts of four lines of the items above over the last 30 days (today
    // among them, a few minutes apart), alternately on tills 1 and 2; every
    // fifth a member's; a payment each.
    fill(c, n,
         QStringLiteral("DECLARE r INTEGER; DECLARE j INTEGER; DECLARE it INTEGER; DECLARE t TIMESTAMP; DECLARE q INTEGER; "
                        "DECLARE pr INTEGER; DECLARE card VARCHAR(20);"),
         QStringLiteral(
        "r = gen_id(S_LIU_SHUI_HAO_ID, 1); "
        // A few minutes apart, never before their day's midnight: a shop
        // grown just after midnight still has today's receipts.
        "t = DATEADD(MINUTE, -MOD(:i, MINVALUE(600, DATEDIFF(MINUTE, CAST(CURRENT_DATE AS TIMESTAMP), CURRENT_TIMESTAMP) + 1)), "
        "DATEADD(DAY, -MOD(:i, 30), CURRENT_TIMESTAMP)); "
        "card = IIF(MOD(:i, 5) = 0, 'M' || LPAD(%1 + MOD(:i, %2) + 1, 8, '0'), ''); j = 0; "
        "WHILE (j < 4) DO BEGIN "
        "it = %3 + MOD(:i * 7 + :j, %2) + 1; q = 1 + MOD(:j, 3); pr = 8 + MOD(:it, 80); "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, HUI_YUAN_KA_HAO, ID1, TIAO_MA, PIN_MING, HUO_HAO, LEI_BIE, PIN_PAI, "
        "DAN_WEI, GUI_GE, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG, YUAN_JIA, SHU_LIANG, ZHE_KOU_LV, SHOU_JIA, "
        "CHENG_BEN_JIA, ZONG_JIN_E, ZHE_KOU_JIN_E, SHI_SHOU_JIN_E, CHENG_BEN_JIN_E, LI_RUN_JIN_E, JI_FEN, YUN_FEI, "
        "XIAO_SHOU_YUAN, SHOU_YIN_YUAN, SHOU_YIN_TAI, GONG_SI_MING_CHENG, GONG_YING_SHANG, YE_WU_LEI_XING, JIA_GE_LEI_XING, "
        "RI_QI, CANG_KU, SHI_JIAN, TI_CHENG_JIN_E) VALUES "
        "(gen_id(S_XIAO_SHOU_BIAO_ID, 1), :r, :card, :it, '77' || LPAD(:it, 11, '0'), '商品' || :it || '号', 'H' || :it, "
        "'类别' || MOD(:it, 20), '品牌' || MOD(:it, 10), '个', '', 1, 1, 1, :pr, :q, 100, :pr, 5, :q * :pr, 0, :q * :pr, "
        ":q * 5, :q * (:pr - 5), 0, 0, 'admin', 'admin', DECODE(MOD(:r, 2), 0, '1', '2'), '总店', '供应商' || MOD(:it, 10), "
        "0, 0, CAST(:t AS DATE), '%4', :t, 0); "
        "j = j + 1; END "
        "INSERT INTO ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO, HUI_YUAN_KA_HAO, XIAN_JIN_JIN_E, XIN_YONG_KA_JIN_E, "
        "JIE_JI_KA_JIN_E, ZHI_PIAO_JIN_E, LI_PIN_KA_JIN_E, CHU_ZHI_KA_JIN_E, DIAN_ZI_ZHANG_HU_JIN_E, YING_SHOU_JIN_E, "
        "SHI_SHOU_JIN_E, ZHAO_LING_JIN_E, SHOU_YIN_YUAN, SHOU_YIN_TAI, GONG_SI_MING_CHENG, RI_QI, SHI_JIAN, CANG_KU, "
        "XIAO_SHOU_YUAN) VALUES "
        "(gen_id(S_ZHI_FU_BIAO_ID, 1), 0, :r, :card, 100, 0, 0, 0, 0, 0, 0, 100, 100, 0, 'admin', "
        "DECODE(MOD(:r, 2), 0, '1', '2'), '总店', CAST(:t AS DATE), :t, '%4', 'admin');")
             .arg(members)
             .arg(n)
             .arg(items)
             .arg(warehouse));
    // Purchase orders of 20 lines, one every few days.
    fill(c, n, QStringLiteral("DECLARE o INTEGER; DECLARE it INTEGER; DECLARE d DATE;"), QStringLiteral(
        "IF (MOD(:i - 1, 20) = 0) THEN o = gen_id(S_PI_CI_ID, 1); "
        "it = %1 + MOD(:i * 13, %2) + 1; d = DATEADD(DAY, -MOD(:o, 30), CURRENT_DATE); "
        "INSERT INTO JIN_HUO_BIAO (ID, TIAO_MA, PIN_MING, HUO_HAO, DAN_WEI, GUI_GE, LEI_BIE, JIN_JIA, SHU_LIANG, JIN_E, "
        "PI_CI_RI_QI, GONG_YING_SHANG, LEI_XING, JING_SHOU_REN, CANG_KU, RI_QI, ID1, PIN_PAI, SHI_JIAN, ZHE_KOU_LV, "
        "ZHE_KOU_E, FEE, SHI_SHOU_JIN_E) VALUES "
        "(gen_id(S_JIN_HUO_BIAO_ID, 1), '77' || LPAD(:it, 11, '0'), '商品' || :it || '号', 'H' || :it, '个', '', "
        "'类别' || MOD(:it, 20), 5, 10, 50, :o, '供应商' || MOD(:o, 10), '进货', 'admin', '%3', :d, :it, "
        "'品牌' || MOD(:it, 10), CAST(:d AS TIMESTAMP) + 0.4, 0, 0, 0, 50);")
                                                                                         .arg(items)
                                                                                         .arg(n)
                                                                                         .arg(warehouse));
    // Every other table that grows with the shop (the receipt rows grew with
    // the sale lines: their trigger wrote them).
    const QStringList written{QStringLiteral("SHANG_PIN_BIAO"), QStringLiteral("HUI_YUAN_BIAO"),
                              QStringLiteral("XIAO_SHOU_BIAO"), QStringLiteral("ZHI_FU_BIAO"),
                              QStringLiteral("JIN_HUO_BIAO"), QStringLiteral("LIU_SHUI_HANG_BIAO")};
    // Leaves out the engine's own tables and the views. The trim is needed because catalogue names
    // can come padded with blanks, which would spoil the exact comparisons below.
    QSqlQuery tables = Sql_Exec(c, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "
                                                  "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null "
                                                  "order by RDB$RELATION_NAME"));
    // The names are gathered first, so the catalogue has been read to its end before the inserts
    // start.
    QStringList others;
    while (tables.next()) {
        const QString t = tables.value(0).toString();
        if (!written.contains(t) && !Small_Shop_Tables().contains(t)) others << t;
    }
    for (const QString& t : others) growTable(c, t, n);
}
