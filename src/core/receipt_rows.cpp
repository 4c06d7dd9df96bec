#include "core/receipt_rows.h"

#include "core/db_helpers.h"
#include "core/document.h"
#include "core/item_fragments.h"
#include "core/lookup_basics.h"
#include "core/sql.h"

#include <QSqlQuery>
#include <algorithm>

#include <QStringList>

namespace Receipt_Rows {

QStringList Group_Columns(bool warehouse)
{
    QStringList keys{QStringLiteral("HUI_YUAN_KA_HAO"), QStringLiteral("GONG_SI_MING_CHENG"), QStringLiteral("SHOU_YIN_YUAN")};
    if (warehouse) keys << QStringLiteral("CANG_KU");
    keys << QStringLiteral("XIAO_SHOU_YUAN") << QStringLiteral("RI_QI") << QStringLiteral("SHI_JIAN");
    return keys;
}

namespace {

QString dateLiteral(const QDate& d) { return QStringLiteral("DATE '") + d.toString(Qt::ISODate) + QLatin1Char('\''); }

// The lines of every date (the end of day's "every date"), compared through
// an expression as the end of day compares them.
QString everyDate(const QString& at)
{
    return QStringLiteral("%1RI_QI+0>=%2 AND %1RI_QI+0<=%3").arg(at, dateLiteral(From), dateLiteral(To));
}

// The groups of one receipt's lines as the list groups them, each with its
// average fee; the receipt's number is `number`.
QString groupsOf(const QString& number)
{
    return QStringLiteral("SELECT AVG(B.YUN_FEI) AS FEE FROM XIAO_SHOU_BIAO B WHERE B.LIU_SHUI_HAO = ") + number
         + QStringLiteral(" AND ") + everyDate(QStringLiteral("B.")) + QStringLiteral(" GROUP BY ")
         + Group_Columns(false).join(QLatin1Char(','));
}

QString rowsOf(const QString& number)
{
    return QStringLiteral("(SELECT COUNT(*) FROM (") + groupsOf(number) + QStringLiteral(") G)");
}

QString feeOf(const QString& number)
{
    return QStringLiteral("(SELECT SUM(G.FEE) FROM (") + groupsOf(number) + QStringLiteral(") G)");
}

} // namespace

QString One_Value_Test(const QStringList& columns)
{
    QStringList parts;
    for (const QString& k : columns) parts << QStringLiteral("(COUNT(%1)=0 OR (COUNT(%1)=COUNT(*) AND MIN(%1)=MAX(%1)))").arg(k);
    return parts.join(QStringLiteral(" AND "));
}

QString Receipt_Aggregates(bool warehouse)
{
    QStringList keys = Group_Columns(warehouse);
    const QString time = keys.takeLast();
    return QStringLiteral("COUNT(*) AS LINES,CASE WHEN ") + One_Value_Test(keys)
         + QStringLiteral(" THEN 1 ELSE 0 END AS SAME,(COUNT(DISTINCT %1)+CASE WHEN COUNT(%1)<COUNT(*) THEN 1 ELSE 0 END) AS TIMES,"
                          "COUNT(YUN_FEI) AS FEES,MIN(YUN_FEI) AS FEE_MIN,MAX(YUN_FEI) AS FEE_MAX,AVG(YUN_FEI) AS FEE_AVG")
               .arg(time);
}

QString Receipt_Rows_Of(const QString& aloneCount)
{
    return QStringLiteral("CASE WHEN R.SAME=1 THEN R.TIMES ELSE ") + aloneCount + QStringLiteral(" END");
}

QString Receipt_Fee_Of(const QString& aloneFee)
{
    return QStringLiteral("CASE WHEN R.FEES=0 THEN NULL WHEN R.SAME=1 AND R.TIMES=1 THEN R.FEE_AVG "
                          "WHEN R.SAME=1 AND R.FEES=R.LINES AND R.FEE_MIN=R.FEE_MAX THEN R.TIMES*R.FEE_MIN ELSE ")
         + aloneFee + QStringLiteral(" END");
}

QString Table_Ddl()
{
    return QStringLiteral("CREATE TABLE %1 (LIU_SHUI_HAO INTEGER NOT NULL PRIMARY KEY, HANG_SHU INTEGER NOT NULL, YUN_FEI D_MONEY)")
        .arg(Table);
}

QString Trigger_Ddl()
{
    // Only a change of what groups a line, of its fee or of its receipt
    // changes the figures: any other column of a line (its warehouse too) is
    // left alone.
    QStringList changed;
    for (const QString& c : Group_Columns(false) + QStringList{QStringLiteral("YUN_FEI"), QStringLiteral("LIU_SHUI_HAO")})
        changed << QStringLiteral("NEW.%1 IS DISTINCT FROM OLD.%1").arg(c);
    return QStringLiteral("CREATE TRIGGER %1 FOR XIAO_SHOU_BIAO ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS "
                          "DECLARE R INTEGER; DECLARE I SMALLINT = 0; DECLARE N INTEGER; DECLARE F NUMERIC(18,4); "
                          "BEGIN "
                          "IF (UPDATING AND NOT (%2)) THEN EXIT; "
                          "WHILE (I < 2) DO "
                          "BEGIN "
                          "R = NULL; "
                          "IF (I = 0 AND NOT DELETING) THEN R = NEW.LIU_SHUI_HAO; "
                          "IF (I = 1 AND (DELETING OR (UPDATING AND NEW.LIU_SHUI_HAO IS DISTINCT FROM OLD.LIU_SHUI_HAO))) "
                          "THEN R = OLD.LIU_SHUI_HAO; "
                          "IF (R IS NOT NULL) THEN "
                          "BEGIN "
                          "SELECT COUNT(*), SUM(G.FEE) FROM (%3) G INTO :N, :F; "
                          "IF (N = 0) THEN DELETE FROM %4 WHERE LIU_SHUI_HAO = :R; "
                          "ELSE UPDATE OR INSERT INTO %4 (LIU_SHUI_HAO, HANG_SHU, YUN_FEI) VALUES (:R, :N, :F) "
                          "MATCHING (LIU_SHUI_HAO); "
                          "END "
                          "I = I + 1; "
                          "END "
                          "END")
        .arg(Trigger, changed.join(QStringLiteral(" OR ")), groupsOf(QStringLiteral(":R")), Table);
}

QString Fill_Sql(bool range)
{
    // The receipts walked in number order down the receipt-number index,
    // each receipt's aggregates taken once (R). A receipt whose lines differ
    // in nothing but their time has a row per distinct time (one more for
    // lines without a time), and a fee its lines share is that fee once a
    // row; any other receipt is grouped alone. A receipt the table has
    // already (the trigger's, written since it was made) is left as it is.
    return QStringLiteral("INSERT INTO %1 (LIU_SHUI_HAO, HANG_SHU, YUN_FEI) SELECT R.N, ").arg(Table)
         + Receipt_Rows_Of(rowsOf(QStringLiteral("R.N"))) + QStringLiteral(", ") + Receipt_Fee_Of(feeOf(QStringLiteral("R.N")))
         + QStringLiteral(" FROM (SELECT A.LIU_SHUI_HAO AS N, ") + Receipt_Aggregates(false)
         + QStringLiteral(" FROM XIAO_SHOU_BIAO A WHERE A.LIU_SHUI_HAO IS NOT NULL AND ")
         + (range ? QStringLiteral("A.LIU_SHUI_HAO > CAST(? AS BIGINT) AND A.LIU_SHUI_HAO <= CAST(? AS BIGINT) AND ") : QString())
         + everyDate(QStringLiteral("A."))
         + QStringLiteral(" GROUP BY A.LIU_SHUI_HAO) R WHERE NOT EXISTS (SELECT 1 FROM ") + Table
         + QStringLiteral(" T WHERE T.LIU_SHUI_HAO = R.N)");
}

bool Whole(Connection& c)
{
    if (!Table_Exists(c, QStringLiteral("SHENG_JI_JI_LU_BIAO")) || !Table_Exists(c, Table)) return false;
    return Sql_Value(c, QStringLiteral("select 1 from SHENG_JI_JI_LU_BIAO where BU_ZHOU = ?"), {Fill_Record}).isValid();
}

bool Fill_Pending(Connection& c)
{
    return Table_Exists(c, Table) && Table_Exists(c, QStringLiteral("SHENG_JI_JI_LU_BIAO"))
        && Table_Exists(c, Lookup_Sql::Upgrade_Progress_Table) && !Whole(c);
}

namespace {

// The fill's mark as an SQL value: the last number done (below every
// number while the fill has not started).
QString fillMark()
{
    return QStringLiteral("COALESCE((select JIN_DU from %1 where BU_ZHOU = '%2'), -2147483649)")
        .arg(Lookup_Sql::Upgrade_Progress_Table, Fill_Record);
}

qint64 readFillMark(Connection& c)
{
    return Sql_Value(c, QStringLiteral("select %1 from RDB$DATABASE").arg(fillMark())).toLongLong();
}

} // namespace

Fill::Fill(Connection& c) : m_c(c)
{
    m_whole = Receipt_Rows::Whole(c);
    if (m_whole) return;
    m_mark = readFillMark(c);
    // The numbers the bar runs over, down the receipt-number indexes.
    m_first = Sql_Value(c, QStringLiteral("select first 1 LIU_SHUI_HAO from XIAO_SHOU_BIAO where LIU_SHUI_HAO is not null "
                                          "order by LIU_SHUI_HAO"))
                  .toLongLong();
    m_last = std::max(m_first, Sql_Value(c, QStringLiteral("select first 1 LIU_SHUI_HAO from XIAO_SHOU_BIAO "
                                                           "where LIU_SHUI_HAO is not null order by LIU_SHUI_HAO desc"))
                                   .toLongLong());
}

double Fill::Done() const
{
    if (m_whole) return 1.0;
    if (m_mark < m_first || m_last <= m_first) return 0.0;
    return std::min(1.0, double(m_mark - m_first) / double(m_last - m_first));
}

int Fill::Step(int lines)
{
    if (m_whole) return 0;
    lines = std::max(1, lines);
    int written = 0;
    Write_Document(m_c, [&] {
        written = 0;
        // The mark's row held first: a second till filling at the same time
        // waits here, then runs its step again from the mark moved.
        Sql_Exec(m_c, QStringLiteral("UPDATE OR INSERT INTO %1 (BU_ZHOU, JIN_DU) VALUES (?, %2) MATCHING (BU_ZHOU)")
                          .arg(Lookup_Sql::Upgrade_Progress_Table, fillMark()),
                 {Fill_Record});
        const qint64 mark = readFillMark(m_c);
        // The number of the last of the next lines, down the index, and
        // how many they are.
        QSqlQuery next = Sql_Exec(m_c, QStringLiteral("select max(N), count(*) from (select first %1 LIU_SHUI_HAO as N from XIAO_SHOU_BIAO "
                                                      "where LIU_SHUI_HAO > CAST(? AS BIGINT) order by LIU_SHUI_HAO)")
                                           .arg(lines),
                                  {mark});
        QVariant to;
        if (Fetch_Next(next)) {
            to = next.value(0);
            written = next.value(1).toInt();
        }
        next.finish();
        if (to.isNull()) {
            Sql_Exec(m_c, QStringLiteral("UPDATE OR INSERT INTO SHENG_JI_JI_LU_BIAO (BU_ZHOU, SHI_JIAN) "
                                         "VALUES (?, CURRENT_TIMESTAMP) MATCHING (BU_ZHOU)"),
                     {Fill_Record});
            Sql_Exec(m_c, QStringLiteral("DELETE FROM %1 WHERE BU_ZHOU = ?").arg(Lookup_Sql::Upgrade_Progress_Table), {Fill_Record});
            m_mark = mark;
            m_whole = true;
            return;
        }
        Sql_Exec(m_c, Fill_Sql(true), {mark, to.toLongLong()});
        Sql_Exec(m_c, QStringLiteral("UPDATE %1 SET JIN_DU = ? WHERE BU_ZHOU = ?").arg(Lookup_Sql::Upgrade_Progress_Table),
                 {to.toLongLong(), Fill_Record});
        m_mark = to.toLongLong();
    });
    return written;
}

} // namespace Receipt_Rows
