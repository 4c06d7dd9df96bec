/*
 * Adds a list of members to HUI_YUAN_BIAO inside one Write_Document call. Row by row, a card is
 * checked against those already added from the list and then against the table, and the row is
 * either inserted or skipped with a reason. The rows are handled in their given order, so the
 * first of two equal cards is the one added.
 */
#include "members/member_import.h"

#include "core/connection.h"
#include "core/currency.h"
#include "core/db_helpers.h"
#include "core/document.h"
#include "core/lookup_sql.h"
#include "core/pinyin.h"
#include "core/sql.h"

#include <QDate>
#include <QSqlQuery>

QString Member_Import_Skip_Reason(const QString& card, bool cardExists, const QSet<QString>& takenByList)
{
    const QString k = card.trimmed();
    if (k.isEmpty()) return Member_Import_Blank_Card;
    // Tested before cardExists so that a repeat within the list is reported as such. The set must
    // hold trimmed, upper-case cards: after "A1", a row with " a1 " counts as repeated.
    if (takenByList.contains(k.toUpper())) return Member_Import_Card_Repeated;
    if (cardExists) return Member_Import_Card_Exists;
    return QString();
}

namespace {

QString importMemberText(const QVariantMap& row, const char* field)
{
    return row.value(QString::fromLatin1(field)).toString().trimmed();
}

bool importMemberCardKnown(Connection& c, const QString& card)
{
    QSqlQuery q = Sql_Exec(c, Lookup_Sql::Member_Id_By_Card, {Lookup_Sql::Text(card)});
    return q.next();
}

void importInsertMember(Connection& c, const QVariantMap& row, const QDateTime& now)
{
    QStringList names;
    QVariantList values;
    // Fills both lists together, since the values are bound by position.
    auto put = [&](const char* column, const QVariant& value) {
        names << QString::fromLatin1(column);
        values << value;
    };
    put("ID", Document_Numbers::Next_Document_Number(c, Document_Numbers::Id_Of(QStringLiteral("HUI_YUAN_BIAO"))));
    // These columns are written even when blank, unlike the numbers below.
    for (const char* column : {"KA_HAO", "MI_MA", "XING_MING", "XING_BIE", "SHENG_RI", "LEI_XING", "BEI_ZHU",
                               "DIAN_HUA", "YOU_XIANG", "DI_ZHI"})
        put(column, importMemberText(row, column));
    put("JIAN_MA", Pinyin_Search_Code(importMemberText(row, "XING_MING")));
    // A number left blank is not written: the column keeps its default.
    for (const char* column : {"ZHE_KOU_LV", "JI_FEN_BI", "JI_FEN"}) {
        const QVariant v = row.value(QString::fromLatin1(column));
        if (v.isValid() && !v.isNull() && !v.toString().trimmed().isEmpty())
            put(column, QVariant::fromValue(Currency::fromVariant(v)));
    }
    const QString opened = importMemberText(row, "KAI_KA_RI_QI");
    if (!opened.isEmpty()) {
        // "2024-3-5" is read as 5 March; with "2024/3/5" the date is left out and the member is
        // still added.
        const QDate d = QDate::fromString(opened, QStringLiteral("yyyy-M-d"));
        if (d.isValid()) put("KAI_KA_RI_QI", d);
    }
    put("MIAN_SHUI", 0);
    put("ZHUANG_TAI", 1);
    put("SHI_JIAN", now);
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    Sql_Exec(c, QStringLiteral("INSERT INTO HUI_YUAN_BIAO (%1) VALUES (%2)")
                    .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values);
}

Member_Import_Result importWriteMembers(Connection& c, const QList<QVariantMap>& rows)
{
    Member_Import_Result result;
    // Read once, so all members of one import carry the same time.
    const QDateTime now = Server_Now(c);
    QSet<QString> taken;
    for (const QVariantMap& row : rows) {
        const QString card = importMemberText(row, "KA_HAO");
        // A blank or repeated card skips the query, as its reason does not depend on the result.
        const bool exists = !card.isEmpty() && !taken.contains(card.toUpper()) && importMemberCardKnown(c, card);
        const QString reason = Member_Import_Skip_Reason(card, exists, taken);
        // Added rows get an empty entry, which keeps reasons[i] matched to rows[i].
        result.reasons << reason;
        if (!reason.isEmpty()) {
            ++result.skipped;
            continue;
        }
        importInsertMember(c, row, now);
        // Only added cards enter the set, so a card already in the table is reported as existing
        // each time it appears.
        taken.insert(card.toUpper());
        ++result.added;
    }
    return result;
}

} // namespace

Member_Import_Result Write_Member_Import(Connection& c, const QList<QVariantMap>& rows)
{
    Member_Import_Result result;
    Write_Document(c, [&] { result = importWriteMembers(c, rows); });
    return result;
}
