#pragma once
// The item fragment table: every run of three characters (upper case) of
// each item's search text (the text of the item search table, lookup_sql.h),
// kept by a trigger on the search table, so that it changes only when an
// item's searched text changes (never when a sale changes its stock or units
// sold). A containing search of three characters or more finds its
// candidates by the fragment index instead of reading a table: the items
// holding the text's last fragment and its first one.
//
// The four number columns the picker searches (prices, units sold, stock)
// are not in it: the items whose value's text holds a typed number are found
// by the procedure Item_Number_Match_Procedure, which walks the distinct
// values of each column on its index and reads the items of a value whose
// text holds it.
//
// The other columns the item list may search as their text and that no sale
// changes (cost, wholesale price, stock floor, commission, points rate,
// expiry date, creation time) are cut into fragments in a table of their own,
// kept by a trigger on the item table: their text as the engine casts it,
// exactly the text a containing search of the column reads.
//
// The caller tests every candidate on the item's own columns with its own
// conditions: the rows found are exactly those of a search of the item
// table, in the same order.
#include "core/lookup_sql.h"

#include <QString>
#include <QStringList>

namespace Lookup_Sql {
inline const QString Item_Fragment_Table = QStringLiteral("SHANG_PIN_PIAN_DUAN_BIAO");
inline const QString Item_Number_Match_Procedure = QStringLiteral("SHANG_PIN_SHU_ZHI_HAN");
inline const QStringList Item_Number_Match_Columns = {
    QStringLiteral("LING_SHOU_JIA"), QStringLiteral("HUI_YUAN_JIA"), QStringLiteral("XIAO_SHOU_SHU_LIANG"),
    QStringLiteral("KU_CUN_SHU_LIANG")};

inline const QString Item_Fixed_Fragment_Table = QStringLiteral("SHANG_PIN_SHU_ZI_PIAN_DUAN_BIAO");
inline const QStringList Item_Fixed_Text_Columns = {
    QStringLiteral("JIN_JIA"),  QStringLiteral("PI_FA_JIA"), QStringLiteral("KU_CUN_XIA_XIAN"), QStringLiteral("TI_CHENG"),
    QStringLiteral("JI_FEN"),   QStringLiteral("SHI_XIAO_RI_QI"), QStringLiteral("SHI_JIAN")};
// The fixed text of an item row, its columns read with the prefix ("NEW."):
// each column's text as a search casts it, joined by the character no one
// types.
inline QString Item_Fixed_Text_Of(const QString& prefix)
{
    QStringList parts;
    for (const QString& column : Item_Fixed_Text_Columns)
        parts << QStringLiteral("COALESCE(CAST(%1%2 AS VARCHAR(64)),'')").arg(prefix, column);
    return parts.join(QStringLiteral("||ASCII_CHAR(1)||"));
}

// Whether the fragments can find a text: three characters or more, none the
// search text's joining character.
inline bool Item_Fragments_Find(const QString& text)
{
    return text.size() >= 3 && !text.contains(QChar(1));
}

// The column a searched expression reads: "CAST(col AS VARCHAR(n))" (a
// number column searched as its text) reads col.
inline QString Item_Searched_Column(const QString& expression)
{
    const QString name = expression.trimmed().toUpper();
    if (name.startsWith(QLatin1String("CAST(")) && name.contains(QLatin1String(" AS VARCHAR(")))
        return name.mid(5, name.indexOf(QLatin1String(" AS VARCHAR(")) - 5).trimmed();
    return name;
}

// Whether one of these searched expressions reads a number column the
// procedure covers.
inline bool Item_Fragments_Numbers(const QStringList& expressions)
{
    for (const QString& e : expressions)
        if (Item_Number_Match_Columns.contains(Item_Searched_Column(e))) return true;
    return false;
}

// Whether one of these searched expressions reads a column of the fixed
// text.
inline bool Item_Fragments_Fixed(const QStringList& expressions)
{
    for (const QString& e : expressions)
        if (Item_Fixed_Text_Columns.contains(Item_Searched_Column(e))) return true;
    return false;
}

// Whether the fragments and the number procedure (and, when fixed, the
// fixed text's fragments) cover every one of these searched expressions.
inline bool Item_Fragments_Cover(const QStringList& expressions, bool fixed = false)
{
    if (expressions.isEmpty()) return false;
    for (const QString& e : expressions) {
        const QString column = Item_Searched_Column(e);
        if (!Item_Search_Table_Columns.contains(column) && !Item_Number_Match_Columns.contains(column)
            && !(fixed && Item_Fixed_Text_Columns.contains(column)))
            return false;
    }
    return true;
}

// As Items_Containing_From, the candidates from the fragment index (and,
// when a number column is searched, from the number procedure; when a column
// of the fixed text is, from its fragments' index).
inline QString Items_Containing_Fragments_From(bool numbers, bool fixed = false)
{
    const QString text = QStringLiteral("UPPER(CAST(:S AS VARCHAR(8191)))");
    auto fragments = [&text](const QString& table, bool distinct) {
        return QStringLiteral("select %1F.ID as SOU_SUO_ID from %3 F "
                              "where F.PIAN_DUAN = SUBSTRING(%2 FROM CHAR_LENGTH(%2) - 2 FOR 3) "
                              "and exists (select 1 from %3 G "
                              "where G.PIAN_DUAN = SUBSTRING(%2 FROM 1 FOR 3) and G.ID = F.ID)")
            .arg(distinct ? QStringLiteral("distinct ") : QString(), text, table);
    };
    // A union drops the repeated keys itself.
    QString candidates = fragments(Item_Fragment_Table, !numbers && !fixed);
    if (numbers)
        candidates += QStringLiteral(" union select ID from %1(CAST(:S AS VARCHAR(8191)))").arg(Item_Number_Match_Procedure);
    if (fixed) candidates += QStringLiteral(" union ") + fragments(Item_Fixed_Fragment_Table, false);
    return QStringLiteral("(") + candidates + QStringLiteral(") N left join SHANG_PIN_BIAO T on T.ID = N.SOU_SUO_ID");
}
} // namespace Lookup_Sql
