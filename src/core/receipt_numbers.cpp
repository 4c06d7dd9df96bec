#include "core/receipt_numbers.h"

#include "core/db_helpers.h"
#include "core/lookup_basics.h"
#include "core/sql.h"

#include <QDateTime>
#include <QList>

namespace Receipt_Numbers {

namespace {

// A sale's receipt number on its payment row; NULL on every other row.
const char* const Sale_Number = "IIF(YE_WU_LEI_XING = 0 AND LIU_SHUI_HAO > 0, LIU_SHUI_HAO, NULL)";

// Firebird's SQLCODE of a duplicate in a unique key or index.
constexpr int Sqlcode_Duplicate = -803;

bool duplicate(const DbError& e)
{
    bool ok = false;
    const int code = e.nativeCode().trimmed().toInt(&ok);
    return ok && code == Sqlcode_Duplicate;
}

struct Sale_Row {
    int id = 0;
    QVariant time;
    QString till;
};

} // namespace

QString Index_Ddl()
{
    // Descending: the highest number is the index's first key.
    return QStringLiteral("CREATE UNIQUE DESCENDING INDEX %1 ON ZHI_FU_BIAO COMPUTED BY (%2)")
        .arg(Index, QLatin1String(Sale_Number));
}

QString Highest_Stored_Sql() { return QStringLiteral("select max(%1) from ZHI_FU_BIAO").arg(QLatin1String(Sale_Number)); }

int Highest_Stored(Connection& c) { return Sql_Value(c, Highest_Stored_Sql()).toInt(); }

int Next_Free(Connection& c)
{
    const int highest = Highest_Stored(c);
    const int current = Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO"));
    if (highest > current) {
        // Every till meets the numbers the generator lost at once, not one
        // by one.
        qWarning("the receipt number generator stood at %d, below the highest receipt number stored, %d: moved past it",
                 current, highest);
        Sql_Value(c, QStringLiteral("select GEN_ID(S_LIU_SHUI_HAO_ID, %1) from RDB$DATABASE").arg(highest - current));
    }
    return Next_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO"));
}

bool Is_Taken(const DbError& e)
{
    return duplicate(e) && e.detail().contains(Index, Qt::CaseInsensitive);
}

namespace {

// Gives every sale but the first of each number stored twice a number of
// its own (see the header), in one transaction; the sales moved.
int renumber(Connection& c)
{
    const bool debts = Table_Exists(c, QStringLiteral("QIAN_ZHANG_BIAO"));
    const bool deliveries = Table_Exists(c, QStringLiteral("SONG_HUO_BIAO"));
    Transaction t(c);
    QList<int> shared;
    {
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select LIU_SHUI_HAO from ZHI_FU_BIAO where YE_WU_LEI_XING = 0 and LIU_SHUI_HAO > 0 "
                                                 "group by LIU_SHUI_HAO having count(*) > 1 order by LIU_SHUI_HAO"));
        while (Fetch_Next(q)) shared << q.value(0).toInt();
    }
    int moved = 0;
    // The generator moved past the highest number stored once, then taken
    // step by step.
    bool past = false;
    for (const int number : shared) {
        QList<Sale_Row> sales;
        {
            QSqlQuery q = Sql_Exec(c,
                                   QStringLiteral("select ID, SHI_JIAN, SHOU_YIN_TAI from ZHI_FU_BIAO "
                                                  "where LIU_SHUI_HAO = ? and YE_WU_LEI_XING = 0 order by SHI_JIAN, ID"),
                                   {number});
            while (Fetch_Next(q)) sales << Sale_Row{q.value(0).toInt(), q.value(1), q.value(2).toString().trimmed()};
        }
        for (qsizetype i = 1; i < sales.size(); ++i) {
            const Sale_Row& s = sales[i];
            const int fresh = past ? Next_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO")) : Next_Free(c);
            past = true;
            Sql_Exec(c, QStringLiteral("update ZHI_FU_BIAO set LIU_SHUI_HAO = ? where ID = ?"), {fresh, s.id});
            int sharedTime = 0;
            for (const Sale_Row& o : sales)
                if (o.id != s.id && o.time == s.time) ++sharedTime;
            if (sharedTime > 0 || s.time.isNull()) {
                qWarning("receipt number %d was stored for more than one sale: the payment of till %s at %s is now "
                         "receipt %d; its lines share their time with another sale's and stay under %d",
                         number, qPrintable(s.till), qPrintable(s.time.toDateTime().toString(Qt::ISODateWithMs)), fresh,
                         number);
            } else {
                // The sale's time as its payment row holds it, compared by
                // the engine.
                const QString time = QStringLiteral("(select SHI_JIAN from ZHI_FU_BIAO where ID = ?)");
                const QVariantList at{fresh, number, s.id};
                const int lines = Sql_Exec(c, QStringLiteral("update XIAO_SHOU_BIAO set LIU_SHUI_HAO = ? "
                                                             "where LIU_SHUI_HAO = ? and SHI_JIAN = ") + time,
                                           at)
                                      .numRowsAffected();
                if (deliveries)
                    Sql_Exec(c, QStringLiteral("update SONG_HUO_BIAO set LIU_SHUI_HAO = ? where LIU_SHUI_HAO = ? and SHI_JIAN = ")
                                    + time,
                             at);
                if (debts)
                    Sql_Exec(c,
                             QStringLiteral("update QIAN_ZHANG_BIAO set YE_WU_HAO_MA = ? where YE_WU_HAO_MA = ? and SHI_JIAN = ")
                                 + time,
                             {QString::number(fresh), QString::number(number), s.id});
                qWarning("receipt number %d was stored for more than one sale: the sale of till %s at %s (%d lines) is now "
                         "receipt %d",
                         number, qPrintable(s.till), qPrintable(s.time.toDateTime().toString(Qt::ISODateWithMs)), lines, fresh);
            }
            ++moved;
        }
    }
    t.commit();
    return moved;
}

} // namespace

int Ensure_One_Sale_Per_Number(Connection& c, const std::function<void(const QString& ddl)>& makeIndex)
{
    if (!Table_Exists(c, QStringLiteral("ZHI_FU_BIAO")) || Index_Exists(c, Index)) return 0;
    int moved = 0;
    // A sale another till stores meanwhile under a number stored already
    // (a till of an older version) refuses the index again: once more.
    for (int round = 0; round < 3; ++round) {
        try {
            makeIndex(Index_Ddl());
            return moved;
        } catch (const DbError& e) {
            if (!duplicate(e)) {
                qWarning("the index of one sale per receipt number cannot be made now; the next start makes it");
                return moved;
            }
        }
        const int now = renumber(c);
        moved += now;
        // The duplicate is not committed yet: the next start sees it.
        if (now == 0) break;
    }
    qWarning("the index of one sale per receipt number is not made yet; the next start makes it");
    return moved;
}

} // namespace Receipt_Numbers
