#pragma once
// The item search index: which items hold a run of three characters of a
// searched text, so that a containing search of three characters or more
// finds its candidates without reading the item table.
//
// An item's number within its block: the items are taken in blocks of 63
// keys (Item_Block_Of, Item_Bit_Of), and one row of a fragment table is a
// fragment (upper case, as the engine's UPPER gives it), a block, and the
// block's items holding the fragment as the bits of a BIGINT (bit n: the
// block's n-th key). A block's items mostly share what they hold (the
// runs of a barcode's digits, a category, a supplier, a price's digits):
// a fragment's row stands for several items, and the table stays smaller
// than the items it indexes. An item's change sets and clears its own bit
// in the rows of the fragments it gains and loses, in place (the fragment
// and block, the index's key, never change): no row is deleted, and the
// index changes only when a block first holds a fragment.
//
// Two tables, each kept by a trigger in the transaction of the change:
// - the text fragments: the text of the item search table (lookup_sql.h),
//   kept by a trigger on that table, which changes only when an item's
//   searched text changes (never when a sale changes its stock);
// - the number fragments: the text of the prices and of the other columns
//   the item list may search as their text and that no sale changes (cost,
//   wholesale price, stock floor, commission, points rate, expiry date,
//   creation time), as the engine casts them, kept by a trigger on the item
//   table that does nothing unless one of them changes.
// The two quantities a sale changes (stock and units sold) are in neither:
// the items whose quantity's text holds a typed number are found by the
// procedure Item_Quantity_Match_Procedure (core/item_quantity_match.h: the
// runs of values that can hold the text, sought on the column's index).
//
// The index is made by the upgrade and filled for the items there are in
// steps (Fill_Item_Fragments_Step, schema_upgrade.h), each a transaction,
// in the order of the keys; the fill's mark is the last key done. Until the
// fill is whole, a search takes the items above the mark from the plain
// containing scan of their text (Items_Containing_Fragments_From): it finds
// the same rows during the fill as after it.
//
// The caller tests every candidate on the item's own columns with its own
// conditions: the rows found are exactly those of a search of the item
// table, in the same order.
#include "core/lookup_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Lookup_Sql {
inline const QString Item_Fragment_Table = QStringLiteral("PIAN_DUAN_WEI_BIAO");
inline const QString Item_Number_Fragment_Table = QStringLiteral("SHU_ZI_PIAN_DUAN_WEI_BIAO");
// The table of a block's bits: N 0 to 62, M its bit (2 to the power N).
inline const QString Item_Bit_Table = QStringLiteral("WEI_HAO_BIAO");
inline const QString Item_Quantity_Match_Procedure = QStringLiteral("SHANG_PIN_SHU_LIANG_HAN");
// The record of the upgrade's steps, and the fill's mark (the last item
// key whose fragments are written) in the table of step progress.
inline const QString Upgrade_Progress_Table = QStringLiteral("SHENG_JI_JIN_DU_BIAO");
inline const QString Item_Fragments_Fill_Step = QStringLiteral("FILL_PIAN_DUAN_WEI");
// In the same table: the row that makes the fill under way a check of the
// index against the items (item_fragments_fill.h).
inline const QString Item_Fragments_Check_Step = QStringLiteral("CHECK_PIAN_DUAN_WEI");
// The upgrade's record of the item search table filled for the items
// there are (at once on a small shop, else by the fill's steps).
inline const QString Item_Search_Table_Fill_Step = QStringLiteral("FILL_SHANG_PIN_JIAN_SUO_BIAO");

// The keys of a block, and the offset that makes every INTEGER key a
// non-negative number.
inline constexpr qint64 Item_Block_Keys = 63;
inline constexpr qint64 Item_Key_Offset = 2147483648LL;
inline qint64 Item_Block_Of(qint64 id) { return (id + Item_Key_Offset) / Item_Block_Keys; }
inline int Item_Bit_Of(qint64 id) { return int((id + Item_Key_Offset) % Item_Block_Keys); }
inline qint64 Item_Last_Key_Of_Block(qint64 block) { return block * Item_Block_Keys + Item_Block_Keys - 1 - Item_Key_Offset; }

// The number columns the picker searches: the prices (number fragments)
// and the quantities (the procedure).
inline const QStringList Item_Number_Match_Columns = {
    QStringLiteral("LING_SHOU_JIA"), QStringLiteral("HUI_YUAN_JIA"), QStringLiteral("XIAO_SHOU_SHU_LIANG"),
    QStringLiteral("KU_CUN_SHU_LIANG")};
inline const QStringList Item_Quantity_Columns = {QStringLiteral("XIAO_SHOU_SHU_LIANG"), QStringLiteral("KU_CUN_SHU_LIANG")};

inline const QStringList Item_Fixed_Text_Columns = {
    QStringLiteral("JIN_JIA"),  QStringLiteral("PI_FA_JIA"), QStringLiteral("KU_CUN_XIA_XIAN"), QStringLiteral("TI_CHENG"),
    QStringLiteral("JI_FEN"),   QStringLiteral("SHI_XIAO_RI_QI"), QStringLiteral("SHI_JIAN")};
// The columns of the number fragments: the fixed text's and the prices.
inline QStringList Item_Number_Text_Columns()
{
    return Item_Fixed_Text_Columns + QStringList{QStringLiteral("LING_SHOU_JIA"), QStringLiteral("HUI_YUAN_JIA")};
}
// The number text of an item row, its columns read with the prefix
// ("NEW."): each column's text as a search casts it, joined by the
// character no one types.
inline QString Item_Number_Text_Of(const QString& prefix)
{
    QStringList parts;
    for (const QString& column : Item_Number_Text_Columns())
        parts << QStringLiteral("COALESCE(CAST(%1%2 AS VARCHAR(64)),'')").arg(prefix, column);
    return parts.join(QStringLiteral("||ASCII_CHAR(1)||"));
}
// Room for the number text: nine casts and the joining characters.
inline constexpr int Item_Number_Text_Length = 9 * 64 + 8;

// Whether the fragments can find a text: three characters or more (as the
// engine counts them: the first and last fragments are cut by SUBSTRING),
// none the search text's joining character.
inline bool Item_Fragments_Find(const QString& text)
{
    return Char_Length(text) >= 3 && !text.contains(QChar(1));
}

// The fragments of an upper-case text (as the engine's UPPER gives it):
// every run of three characters (code points, as the engine counts them)
// that holds no joining character, each once, in the order first met.
QStringList Item_Text_Fragments(const QString& upper);

// The column a searched expression reads: "CAST(col AS VARCHAR(n))" (a
// number column searched as its text) reads col.
inline QString Item_Searched_Column(const QString& expression)
{
    const QString name = expression.trimmed().toUpper();
    if (name.startsWith(QLatin1String("CAST(")) && name.contains(QLatin1String(" AS VARCHAR(")))
        return name.mid(5, name.indexOf(QLatin1String(" AS VARCHAR(")) - 5).trimmed();
    return name;
}

// Whether one of these searched expressions reads a number column of the
// picker's (a price or a quantity).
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

// Whether the fragments and the quantity procedure (and, when fixed, the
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

// The keys of the items one fragment table holds for the searched text :S:
// the bits both its first fragment's and its last fragment's rows set in
// one block (every item holding the text holds both). The table of bits is
// joined last (an outer join keeps the engine from reading the pairs of
// rows once for each of its 63 rows).
inline QString Item_Fragment_Candidates(const QString& table)
{
    const QString text = QStringLiteral("UPPER(CAST(:S AS VARCHAR(8191)))");
    return QStringLiteral("select CAST(F.KUAI * %4 + B.N - %5 AS INTEGER) as SOU_SUO_ID from %1 F "
                          "join %1 G on G.PIAN_DUAN = SUBSTRING(%2 FROM 1 FOR 3) and G.KUAI = F.KUAI "
                          "and BIN_AND(F.WEI, G.WEI) <> 0 "
                          "left join %3 B on BIN_AND(F.WEI, G.WEI, B.M) <> 0 "
                          "where F.PIAN_DUAN = SUBSTRING(%2 FROM CHAR_LENGTH(%2) - 2 FOR 3) and B.N is not null")
        .arg(table, text, Item_Bit_Table)
        .arg(Item_Block_Keys)
        .arg(Item_Key_Offset);
}

// The fill's mark as an SQL value: the last key filled (below every key
// while the fill has not started).
inline QString Item_Fragments_Mark()
{
    return QStringLiteral("COALESCE((select JIN_DU from %1 where BU_ZHOU = '%2'), -2147483649)")
        .arg(Upgrade_Progress_Table, Item_Fragments_Fill_Step);
}

// As Items_Containing_From, the candidates from the fragment tables: the
// text fragments; when numbers, also the number fragments and the
// quantity procedure; when fixed, the number fragments. Until the fill is
// whole, also the items above its mark whose text holds :S, read by the
// plain containing scan of the item table itself (during a check the
// search rows above the mark are not checked yet either).
inline QString Items_Containing_Fragments_From(bool numbers, bool fixed = false, bool whole = true)
{
    QStringList parts{Item_Fragment_Candidates(Item_Fragment_Table)};
    if (numbers || fixed) parts << Item_Fragment_Candidates(Item_Number_Fragment_Table);
    if (numbers) parts << QStringLiteral("select ID from %1(CAST(:S AS VARCHAR(8191)))").arg(Item_Quantity_Match_Procedure);
    if (!whole) {
        parts << QStringLiteral("select ID from SHANG_PIN_BIAO where ID > %1 and %2 containing CAST(:S AS VARCHAR(8191))")
                     .arg(Item_Fragments_Mark(), Item_Search_Text_Of(QString()));
        if (numbers || fixed)
            parts << QStringLiteral("select ID from SHANG_PIN_BIAO where ID > %1 and %2 containing CAST(:S AS VARCHAR(8191))")
                         .arg(Item_Fragments_Mark(), Item_Number_Text_Of(QString()));
    }
    // A block's row may stand twice (two tills made it at once): a union
    // drops the repeated keys itself, a lone part takes each key once.
    if (parts.size() == 1) parts.first().insert(int(QStringLiteral("select ").size()), QStringLiteral("distinct "));
    return QStringLiteral("(") + parts.join(QStringLiteral(" union ")) + QStringLiteral(") N left join SHANG_PIN_BIAO T on T.ID = N.SOU_SUO_ID");
}
} // namespace Lookup_Sql
