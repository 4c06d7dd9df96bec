#pragma once
// The item search index read back for a test: each fragment's items as
// "fragment block bits" lines, sorted, as a fragment table holds them (the
// rows of a fragment and block OR'ed together; a row with no bit left counts
// for nothing) and as the items' own texts give them (the fragments of each
// item's text as the engine upper-cases it). A sound index gives the same
// lines both ways.
#include "core/connection.h"
#include "core/item_fragments.h"
#include "core/sql.h"

#include <QMap>
#include <QSqlQuery>
#include <QStringList>

inline QStringList Index_Bits_Held(Connection& c, const QString& table)
{
    QMap<QString, qint64> bits;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select PIAN_DUAN, KUAI, WEI from %1").arg(table));
    while (q.next()) bits[q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString()] |= q.value(2).toLongLong();
    QStringList out;
    for (auto i = bits.constBegin(); i != bits.constEnd(); ++i)
        if (i.value()) out << i.key() + QLatin1Char(' ') + QString::number(i.value());
    return out;
}

// The lines the items' texts give for the fragment table (the text
// fragments or the number fragments).
inline QStringList Index_Bits_Expected(Connection& c, const QString& table)
{
    const QString textSql = table == Lookup_Sql::Item_Number_Fragment_Table
                              ? QStringLiteral("select ID, UPPER(%1) from SHANG_PIN_BIAO").arg(Lookup_Sql::Item_Number_Text_Of(QString()))
                              : QStringLiteral("select ID, UPPER(WEN_ZI) from %1").arg(Lookup_Sql::Item_Search_Table);
    QMap<QString, qint64> bits;
    QSqlQuery q = Sql_Exec(c, textSql);
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        for (const QString& f : Lookup_Sql::Item_Text_Fragments(q.value(1).toString()))
            bits[f + QLatin1Char(' ') + QString::number(Lookup_Sql::Item_Block_Of(id))] |= qint64(1) << Lookup_Sql::Item_Bit_Of(id);
    }
    QStringList out;
    for (auto i = bits.constBegin(); i != bits.constEnd(); ++i) out << i.key() + QLatin1Char(' ') + QString::number(i.value());
    return out;
}
