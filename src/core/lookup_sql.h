#pragma once
// The look-up statements of the program: every statement that finds rows of
// a big table by a value (a code, a barcode, a card, a receipt number, a
// date range) is written here once and used from here, so that one test can
// read the plan of each and make sure that none reads a whole table. The
// indexes they need are made by Ensure_Lookup_Indexes (schema_upgrade.h),
// each on the exact expression the statement compares.
//
// A typed text is compared as the look-ups bind it: a text column with the
// parameter cast to VARCHAR(8191) (UPPER(CAST(:X AS VARCHAR(8191)))), so that
// a text longer than the column, or one whose UTF-8 form is longer than the
// column's bytes, is compared whole and finds nothing instead of being cut
// by the client library; a number column with Lookup_Number (a text that is
// not a number of the column matches nothing).
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <limits>

namespace Lookup_Sql {

// The longest text a look-up parameter takes (the cast above): longer than
// any column, and never more bytes than a VARCHAR may hold in UTF-8.
inline constexpr int Max_Text = 8191;

// A text's length as the engine counts it (CHAR_LENGTH, SUBSTRING, a
// column's size): in characters, a character beyond the basic plane (two
// UTF-16 units) one, as a lone half of such a pair is (the client sends it
// as one replacement character).
inline qsizetype Char_Length(QStringView text)
{
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            --n;
            ++i;
        }
    return n;
}

// The value to bind for a typed text compared with a text column: the text,
// or NULL (nothing matches) when it is longer than any column.
inline QVariant Text(const QString& text)
{
    if (Char_Length(text) > Max_Text) return QVariant(QMetaType::fromType<QString>());
    return text;
}

// The value to bind for the member find: the text, or NULL (no member has
// it) when it is longer than any of the three columns.
inline constexpr int Member_Find_Max_Text = 255;
inline QVariant Member_Find_Text(const QString& text)
{
    if (Char_Length(text) > Member_Find_Max_Text) return QVariant(QMetaType::fromType<QString>());
    return text;
}

// The value to bind for a typed text compared with an INTEGER column (the
// look-ups compare UPPER(column), its decimal text): the number's decimal
// text when the text is a whole number the column can hold ("007", "+7" and
// "7.0" give "7"), else NULL, which matches nothing.
inline QVariant Number(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?\\d+)(\\.0*)?\\s*$"));
    const QRegularExpressionMatch m = whole.match(text);
    bool ok = false;
    const qlonglong n = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return QVariant(QMetaType::fromType<QString>());
    return QString::number(n);
}

// Items.
inline const QString Item_By_Code = QStringLiteral("Select * from SHANG_PIN_BIAO Where UPPER(ID)=UPPER(:ID)and ZHUANG_TAI=1");
inline const QString Item_By_Barcode =
    QStringLiteral("Select first 100 * from SHANG_PIN_BIAO Where UPPER(TIAO_MA)=UPPER(CAST(:TIAO_MA AS VARCHAR(8191)))  and ZHUANG_TAI=1 ");
inline const QString Item_By_Name =
    QStringLiteral("Select * from SHANG_PIN_BIAO Where UPPER(PIN_MING)=UPPER(CAST(:PIN_MING AS VARCHAR(8191)))  and ZHUANG_TAI=1 ");
// An item without its pinyin search code (through the search-code index:
// UPPER of NULL is NULL).
inline const QString Item_Without_Search_Code =
    QStringLiteral("select first 1 ID from SHANG_PIN_BIAO where UPPER(JIAN_MA) is null");
// The item search table: one row per item holding the text of the text
// columns the item list and the item picker show (barcode, name, article
// number, unit, spec, category, supplier, warehouse) joined by a character
// no one types, kept by a trigger on the item table. A containing search
// over those columns reads this narrow table (a third of the item table's
// pages, rows a third as wide to unpack) and then tests the few items it
// found on their own columns, so that it finds exactly what a search of the
// item table finds.
inline const QString Item_Search_Table = QStringLiteral("SHANG_PIN_JIAN_SUO_BIAO");
inline const QStringList Item_Search_Table_Columns = {
    QStringLiteral("TIAO_MA"), QStringLiteral("PIN_MING"), QStringLiteral("HUO_HAO"),         QStringLiteral("DAN_WEI"),
    QStringLiteral("GUI_GE"),  QStringLiteral("LEI_BIE"),  QStringLiteral("GONG_YING_SHANG"), QStringLiteral("CANG_KU")};
// Room for all of them and the seven joining characters.
inline constexpr int Item_Search_Text_Length = 100 + 255 + 100 + 255 + 255 + 255 + 255 + 100 + 7;
// The search text of an item row, its columns read with the prefix ("NEW.").
inline QString Item_Search_Text_Of(const QString& prefix)
{
    QStringList parts;
    for (const QString& column : Item_Search_Table_Columns)
        parts << QStringLiteral("COALESCE(") + prefix + column + QStringLiteral(",'')");
    return parts.join(QStringLiteral("||ASCII_CHAR(1)||"));
}
// Whether a search of these item columns can start from the search table.
inline bool Item_Search_Table_Covers(const QStringList& columns)
{
    if (columns.isEmpty()) return false;
    for (const QString& column : columns)
        if (!Item_Search_Table_Columns.contains(column.toUpper())) return false;
    return true;
}
// The items whose search text contains :S, the item table's columns as T
// (and unqualified: the found keys are named apart). The outer join keeps
// the engine reading the search table first and each found item by its
// key, whatever it guesses of the two tables' sizes; the caller's test of
// the item's own columns drops any row without its item.
inline const QString Items_Containing_From = QStringLiteral(
    "(select ID as SOU_SUO_ID from SHANG_PIN_JIAN_SUO_BIAO where WEN_ZI containing CAST(:S AS VARCHAR(8191))) N "
    "left join SHANG_PIN_BIAO T on T.ID = N.SOU_SUO_ID");
inline const QString Item_Any_State_By_Code = QStringLiteral("select * from shang_pin_biao where UPPER(ID)=UPPER(:ID)");
inline const QString Item_Id_By_Barcode =
    QStringLiteral("select first 1 ID from SHANG_PIN_BIAO where UPPER(TIAO_MA)=UPPER(CAST(:TIAO_MA AS VARCHAR(8191)))");
inline const QString Item_Stock_By_Barcode =
    QStringLiteral("Select ID, KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where UPPER(TIAO_MA)=UPPER(CAST(:TIAO_MA AS VARCHAR(8191)))");
inline const QString Quantity_Tiers_Of_Item =
    QStringLiteral("select * from duo_ji_jia_ge_biao where UPPER(ID1)=UPPER(:ID1) order by SHU_LIANG");

// Members and cards.
inline const QString Member_Id_By_Card = QStringLiteral("select first 1 ID from HUI_YUAN_BIAO where UPPER(KA_HAO)=UPPER(CAST(:KA_HAO AS VARCHAR(8191)))");
inline const QString Member_Name_By_Card =
    QStringLiteral("select XING_MING FROM HUI_YUAN_BIAO Where UPPER(KA_HAO)=UPPER(CAST(:KA_HAO AS VARCHAR(8191)))");
inline const QString Member_By_Phone = QStringLiteral("select * from HUI_YUAN_BIAO where UPPER(DIAN_HUA)=UPPER(CAST(:DIAN_HUA AS VARCHAR(8191)))");
inline const QString Member_By_Name = QStringLiteral("select * from HUI_YUAN_BIAO where UPPER(XING_MING)=UPPER(CAST(:XING_MING AS VARCHAR(8191)))");
// The till's member find: an active member whose card, name or phone is the
// text (the same text in all three parameters, bound with Member_Find_Text);
// by the id a hit-list pick names. Three parameters of the widest cast cost
// the engine several times the look-up itself, so they are cast to the
// widest of the three columns (XING_MING, 255).
inline const QString Active_Member_By_Card_Name_Or_Phone = QStringLiteral(
    "Select * from HUI_YUAN_BIAO Where (UPPER(KA_HAO)=UPPER(CAST(:KA_HAO AS VARCHAR(255))) "
    "or UPPER(XING_MING)=UPPER(CAST(:XING_MING AS VARCHAR(255))) "
    "or UPPER(DIAN_HUA)=UPPER(CAST(:DIAN_HUA AS VARCHAR(255)))) and ZHUANG_TAI=1");
inline const QString Active_Member_By_Id = QStringLiteral("Select * from HUI_YUAN_BIAO Where (ID=:ID) and ZHUANG_TAI=1");
// An active promo code by its name.
inline const QString Promo_Code_By_Name = QStringLiteral(
    "Select * from YOU_HUI_MA_BIAO Where UPPER(MING_CHENG)=UPPER(CAST(:MING_CHENG AS VARCHAR(8191))) And ZHUANG_TAI=1");
inline const QString Gift_Card_By_Number = QStringLiteral("Select * FROM LI_PIN_KA_BIAO WHERE UPPER(KA_HAO)=UPPER(CAST(:KA_HAO AS VARCHAR(8191)))");
// The code windows' duplicate checks (the edited row is excluded by " AND ID<>?").
inline const QString Gift_Card_Id_By_Number =
    QStringLiteral("Select first 1 ID from LI_PIN_KA_BIAO Where UPPER(KA_HAO)=UPPER(CAST(:KA_HAO AS VARCHAR(8191)))");
inline const QString Promo_Code_Id_By_Name =
    QStringLiteral("Select first 1 ID from YOU_HUI_MA_BIAO Where UPPER(MING_CHENG)=UPPER(CAST(:MING_CHENG AS VARCHAR(8191)))");

// Sale lines and payments: the rows of either table of a receipt, of a day,
// of a member's card and of a time range.
// A receipt's rows take its number as a positional parameter, which the
// prepared look-ups (Run_Lookup) take as Qt's driver does.
// Which of n values (positional, in this order; none longer than length
// characters) are already a key of the table: each value that the key
// column holds (letter case ignored), as bound. One look-up on the column's
// UPPER index per value; at most 200 values (the engine's limit of
// contexts). The values go as the column's length: a parameter of the
// longest text costs the engine and the driver several times the look-up.
inline QString Stored_Key_Values(const QString& table, const QString& column, int n, int length)
{
    QStringList values;
    for (int i = 0; i < n; ++i)
        values << QStringLiteral("select cast(? as varchar(%1)) V from RDB$DATABASE").arg(length);
    return QStringLiteral("select K.V from (%1) K where exists (select 1 from %2 T where UPPER(T.%3)=UPPER(K.V))")
        .arg(values.join(QStringLiteral(" union all ")), table, column);
}
inline QString Sale_Rows_Of_Receipt(const QString& table)
{
    return QStringLiteral("select * from ") + table + QStringLiteral(" where LIU_SHUI_HAO=?");
}
inline QString Sale_Rows_Of_Day(const QString& table)
{
    return QStringLiteral("select * from ") + table + QStringLiteral(" where RI_QI=:RI_QI");
}
inline QString Sale_Rows_Of_Member(const QString& table)
{
    return QStringLiteral("select * from ") + table
         + QStringLiteral(" where UPPER(HUI_YUAN_KA_HAO)=UPPER(CAST(:HUI_YUAN_KA_HAO AS VARCHAR(8191)))");
}
inline QString Sale_Rows_Between(const QString& table)
{
    return QStringLiteral("select * from ") + table + QStringLiteral(" where (SHI_JIAN>=:MIN_RI_QI and SHI_JIAN<=:MAX_RI_QI)");
}
inline const QString Sale_Lines_Of_Receipt = Sale_Rows_Of_Receipt(QStringLiteral("XIAO_SHOU_BIAO"));
inline const QString Sale_Lines_Of_Day = Sale_Rows_Of_Day(QStringLiteral("XIAO_SHOU_BIAO"));
inline const QString Sale_Lines_Of_Member = Sale_Rows_Of_Member(QStringLiteral("XIAO_SHOU_BIAO"));
inline const QString Sale_Lines_Between = Sale_Rows_Between(QStringLiteral("XIAO_SHOU_BIAO")) + QLatin1Char(' ');
inline const QString Sale_Lines_Between_Of_Employee =
    QStringLiteral(" and (UPPER(XIAO_SHOU_YUAN)=UPPER(CAST(:XIAO_SHOU_YUAN AS VARCHAR(8191))) or UPPER(SHOU_YIN_YUAN)=UPPER(CAST(:XIAO_SHOU_YUAN AS VARCHAR(8191)))) ");
inline const QString Sale_Lines_Between_Of_Item =
    QStringLiteral(" and (UPPER(ID1)=UPPER(:ID1) or UPPER(PIN_MING)=UPPER(CAST(:PIN_MING AS VARCHAR(8191))) or UPPER(TIAO_MA)=UPPER(CAST(:TIAO_MA AS VARCHAR(8191))))");
// The item sales records: the lines of a date range (RI_QI), newest first,
// narrowed to a barcode, a unit, a 规格 and a warehouse where given.
inline const QString Item_Records_Between = QStringLiteral(
    "select TIAO_MA,PIN_MING,DAN_WEI,HUI_YUAN_KA_HAO,LIU_SHUI_HAO,GUI_GE,SHU_LIANG AS SHU_LIANG,SHI_SHOU_JIN_E AS JIN_E,"
    "JI_FEN AS JI_FEN,CHENG_BEN_JIN_E AS CHENG_BEN,LI_RUN_JIN_E AS LI_RUN,CANG_KU,RI_QI from XIAO_SHOU_BIAO "
    "where (RI_QI>=:MIN_RI_QI and RI_QI<=:MAX_RI_QI)");
inline const QString Item_Records_Of_Barcode =
    QStringLiteral(" and UPPER(TIAO_MA)=UPPER(CAST(:TIAO_MA AS VARCHAR(8191)))");
inline const QString Item_Records_Of_Unit = QStringLiteral(" and UPPER(DAN_WEI)=UPPER(CAST(:DAN_WEI AS VARCHAR(8191)))");
inline const QString Item_Records_Of_Spec = QStringLiteral(" and UPPER(GUI_GE)=UPPER(CAST(:GUI_GE AS VARCHAR(8191)))");
inline const QString Item_Records_Of_Warehouse = QStringLiteral(" and CANG_KU=CAST(:CANG_KU AS VARCHAR(8191))");
inline const QString Item_Records_Order = QStringLiteral(" ORDER BY SHI_JIAN DESC");
// The returned lines of earlier receipts, each linked to the sold line it
// brought back (the settle writes a row for each returned line loaded from
// a receipt): ID the returned line's XIAO_SHOU_BIAO.ID, YUAN_ID the sold
// line's.
inline const QString Returned_Lines_Table = QStringLiteral("TUI_HUO_HANG_BIAO");
// A receipt's lines for a return in the order they were written (sorted
// once its index has read them, never walked down the primary key), each with
// its item's present stock (ITEM_ROW null when the item is gone) and what
// the returns of it stored so far took back: the quantity (RETURNED_BEFORE)
// and the points (TAKEN_BEFORE), both above 0 (null: none).
inline const QString Return_Lines_Of_Receipt = QStringLiteral(
    "select x.*, s.ID as ITEM_ROW, s.KU_CUN_SHU_LIANG as ITEM_STOCK, "
    "(select -sum(b.SHU_LIANG) from TUI_HUO_HANG_BIAO t join XIAO_SHOU_BIAO b on b.ID=t.ID where t.YUAN_ID=x.ID) "
    "as RETURNED_BEFORE, "
    "(select -sum(b.JI_FEN) from TUI_HUO_HANG_BIAO t join XIAO_SHOU_BIAO b on b.ID=t.ID where t.YUAN_ID=x.ID) "
    "as TAKEN_BEFORE "
    "from XIAO_SHOU_BIAO x left join SHANG_PIN_BIAO s on s.ID=x.ID1 where x.LIU_SHUI_HAO=:LIU_SHUI_HAO order by x.ID+0");
// The till's last receipt number (the sales window's opening): whether the
// till has any line (through the till's index), then the highest receipt
// number of its lines read down the receipt numbers from the top (the till's
// own index deliberately not used there: with it the engine would first read
// every line of the till). Receipt numbers come from one generator for all
// tills, so the walk stops at the till's newest receipt.
// (Down the till's index in its order: the read stops at the first line,
// where a plain look-up would first collect every line of the till.)
inline const QString Till_Has_Sale_Lines = QStringLiteral(
    "select first 1 1 from XIAO_SHOU_BIAO where UPPER(SHOU_YIN_TAI)=UPPER(CAST(:SHOU_YIN_TAI AS VARCHAR(8191))) "
    "order by UPPER(SHOU_YIN_TAI)");
inline const QString Last_Receipt_Of_Till = QStringLiteral(
    "select first 1 LIU_SHUI_HAO from XIAO_SHOU_BIAO where UPPER(SHOU_YIN_TAI)||''=UPPER(CAST(:SHOU_YIN_TAI AS VARCHAR(8191))) "
    "order by LIU_SHUI_HAO desc");
// A receipt's payment row (one per receipt) and its delivery rows.
inline const QString Payments_Of_Receipt = Sale_Rows_Of_Receipt(QStringLiteral("ZHI_FU_BIAO"));
inline const QString Deliveries_Of_Receipt = Sale_Rows_Of_Receipt(QStringLiteral("SONG_HUO_BIAO"));
inline const QString Payments_Of_Day = Sale_Rows_Of_Day(QStringLiteral("ZHI_FU_BIAO"));
inline const QString Payments_Between = Sale_Rows_Between(QStringLiteral("ZHI_FU_BIAO"));
inline const QString Payments_Of_Member = Sale_Rows_Of_Member(QStringLiteral("ZHI_FU_BIAO"));

// The SMS messages: the member of a card, and today's sales sums of one
// till and cashier.
inline const QString Member_By_Card =
    QStringLiteral("select * from HUI_YUAN_BIAO Where UPPER(KA_HAO)=UPPER(CAST(:KA_HAO AS VARCHAR(8191)))");
inline const QString Daily_Sales_Of_Cashier = QStringLiteral(
    "select ri_qi,shou_yin_tai,shou_yin_yuan,sum(shu_liang)as shu_liang,SUM(SHI_SHOU_JIN_E) AS JIN_E,"
    "SUM(CHENG_BEN_JIN_E)AS CHENG_BEN,SUM(TI_CHENG_JIN_E)AS TI_CHENG,SUM(LI_RUN_JIN_E)AS LI_RUN from  xiao_shou_biao "
    "where ri_qi=:RI_QI and shou_yin_tai=CAST(:SHOU_YIN_TAI AS VARCHAR(8191)) "
    "and shou_yin_yuan=CAST(:SHOU_YIN_YUAN AS VARCHAR(8191)) "
    "group by ri_qi,shou_yin_tai,shou_yin_yuan");

// The statistics window: the item rows and the latest purchase line of a
// report row's barcode, name, unit and 规格, and the item's id by
// barcode and name.
inline const QString Items_By_Item_Key = QStringLiteral(
    "select first 2 KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where UPPER(TIAO_MA)=UPPER(CAST(:TIAO_MA AS VARCHAR(8191))) "
    "and UPPER(PIN_MING)=UPPER(CAST(:PIN_MING AS VARCHAR(8191))) and UPPER(DAN_WEI)=UPPER(CAST(:DAN_WEI AS VARCHAR(8191))) "
    "and UPPER(GUI_GE)=UPPER(CAST(:GUI_GE AS VARCHAR(8191)))");
inline const QString Last_Purchase_Of_Item_Key = QStringLiteral(
    "select first 1 RI_QI from JIN_HUO_BIAO where UPPER(TIAO_MA)=UPPER(CAST(:TIAO_MA AS VARCHAR(8191))) "
    "and UPPER(PIN_MING)=UPPER(CAST(:PIN_MING AS VARCHAR(8191))) and UPPER(DAN_WEI)=UPPER(CAST(:DAN_WEI AS VARCHAR(8191))) "
    "and UPPER(GUI_GE)=UPPER(CAST(:GUI_GE AS VARCHAR(8191))) order by RI_QI Desc");
inline const QString Item_Id_By_Barcode_And_Name = QStringLiteral(
    "select first 1 ID from SHANG_PIN_BIAO where UPPER(TIAO_MA)=UPPER(CAST(:TIAO_MA AS VARCHAR(8191))) "
    "and UPPER(PIN_MING)=UPPER(CAST(:PIN_MING AS VARCHAR(8191)))");

// Type-ahead boxes: the first entries whose column starts with the typed
// text, read down the column's index in its order (the read stops after
// them, however many rows would match).
inline const QString Items_By_Code_Prefix = QStringLiteral(
    "select first 20 ID, TIAO_MA, PIN_MING from SHANG_PIN_BIAO where UPPER(ID) starting with UPPER(CAST(:ID AS VARCHAR(8191))) "
    "order by UPPER(ID)");
inline const QString Items_By_Barcode_Prefix = QStringLiteral(
    "select first 20 ID, TIAO_MA, PIN_MING from SHANG_PIN_BIAO where UPPER(TIAO_MA) starting with UPPER(CAST(:TIAO_MA AS VARCHAR(8191))) "
    "order by UPPER(TIAO_MA)");
inline const QString Items_By_Name_Prefix = QStringLiteral(
    "select first 20 ID, TIAO_MA, PIN_MING from SHANG_PIN_BIAO where UPPER(PIN_MING) starting with UPPER(CAST(:PIN_MING AS VARCHAR(8191))) "
    "order by UPPER(PIN_MING)");
inline const QString Items_By_Search_Code_Prefix = QStringLiteral(
    "select first 20 ID, TIAO_MA, PIN_MING from SHANG_PIN_BIAO where UPPER(JIAN_MA) starting with UPPER(CAST(:JIAN_MA AS VARCHAR(8191))) "
    "order by UPPER(JIAN_MA)");
// Purchase lines' barcodes and items (repeats are dropped by the reader).
inline const QString Purchase_Barcodes_By_Prefix = QStringLiteral(
    "select first 200 TIAO_MA from JIN_HUO_BIAO where UPPER(TIAO_MA) starting with UPPER(CAST(:TIAO_MA AS VARCHAR(8191))) "
    "order by UPPER(TIAO_MA)");
inline const QString Purchase_Items_By_Barcode_Prefix = QStringLiteral(
    "select first 200 ID1, TIAO_MA, PIN_MING from JIN_HUO_BIAO where UPPER(TIAO_MA) starting with UPPER(CAST(:TIAO_MA AS VARCHAR(8191))) "
    "order by UPPER(TIAO_MA)");
inline const QString Purchase_Items_By_Name_Prefix = QStringLiteral(
    "select first 200 ID1, TIAO_MA, PIN_MING from JIN_HUO_BIAO where UPPER(PIN_MING) starting with UPPER(CAST(:PIN_MING AS VARCHAR(8191))) "
    "order by UPPER(PIN_MING)");

// The purchase lines' suppliers, each once in name order: the smallest name,
// then the next above each, down the supplier index (a supplier list reads a
// few hundred index entries, not every purchase line); whether any line has
// no supplier. The engine walks an index from a "greater than" bound through
// every entry equal to it, reading each line: the step's walk starts just
// past the name instead (the name and a character below every printable
// one, the name given twice), and "greater than" keeps the step exact
// whatever the plan.
inline const QString Purchase_Supplier_First = QStringLiteral("select MIN(GONG_YING_SHANG) from JIN_HUO_BIAO");
inline const QString Purchase_Supplier_After =
    QStringLiteral("select MIN(GONG_YING_SHANG) from JIN_HUO_BIAO where GONG_YING_SHANG > CAST(? AS VARCHAR(255)) "
                   "and GONG_YING_SHANG >= CAST(? AS VARCHAR(255)) || ASCII_CHAR(1)");
inline const QString Purchase_Line_Without_Supplier =
    QStringLiteral("select first 1 1 from JIN_HUO_BIAO where GONG_YING_SHANG is null");

// The administrator's stored password (the employee "admin"; the employee
// table is a small one, so this look-up is not among All()'s).
inline const QString Admin_Password = QStringLiteral("Select MI_MA FROM YUAN_GONG_BIAO WHERE DAI_MA='admin'");

// Work over a whole big table in steps of key ranges (a warehouse rename,
// the search-code fill): where the next step starts (the first key from a
// value on, down the primary key), and one step's statement.
inline QString Next_Key_From(const QString& table)
{
    return QStringLiteral("select first 1 ID from %1 where ID >= ? order by ID").arg(table);
}
inline QString Rename_In_Key_Range(const QString& table, const QString& column)
{
    return QStringLiteral("UPDATE %1 SET %2=? WHERE ID >= ? AND ID <= ? AND UPPER(%2)=UPPER(?)").arg(table, column);
}
// The key of the n-th row holding a name (letter case ignored) in a key
// range, down the primary key, and how many were found (fewer than n: the
// range holds no more).
inline QString Nth_Key_Of_Name_In_Range(const QString& table, const QString& column)
{
    return QStringLiteral("select max(ID), count(*) from (select first (?) ID from %1 where ID >= ? and ID <= ? "
                          "and UPPER(%2)=UPPER(?) order by ID)")
        .arg(table, column);
}
// The first rows without their search code, through the search-code index
// (the fill of a few rows added since the last fill).
inline QString Items_Lacking_Search_Code(int first)
{
    return QStringLiteral("select first %1 ID, PIN_MING from SHANG_PIN_BIAO where UPPER(JIAN_MA) is null").arg(first);
}
inline const QString Items_Without_Search_Code_In_Key_Range =
    QStringLiteral("select ID, PIN_MING from SHANG_PIN_BIAO where ID >= ? and ID <= ? and JIAN_MA is null");
inline const QString Items_In_Key_Range_Count =
    QStringLiteral("select count(*) from SHANG_PIN_BIAO where ID >= ? and ID <= ?");
// The purchase list's month (its date range; the other conditions follow).
inline const QString Purchase_Lines_Between =
    QStringLiteral("select PI_CI_RI_QI, SUM(JIN_E) from JIN_HUO_BIAO WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI) "
                   "GROUP BY PI_CI_RI_QI");

// Every statement above as it is sent (the date-range search of the
// employee records in each of its forms), by name.
inline QList<std::pair<QString, QString>> All()
{
    return {
        {QStringLiteral("Item_By_Code"), Item_By_Code},
        {QStringLiteral("Item_By_Barcode"), Item_By_Barcode},
        {QStringLiteral("Item_By_Name"), Item_By_Name},
        {QStringLiteral("Item_Any_State_By_Code"), Item_Any_State_By_Code},
        {QStringLiteral("Item_Without_Search_Code"), Item_Without_Search_Code},
        {QStringLiteral("Item_Id_By_Barcode"), Item_Id_By_Barcode},
        {QStringLiteral("Item_Stock_By_Barcode"), Item_Stock_By_Barcode},
        {QStringLiteral("Quantity_Tiers_Of_Item"), Quantity_Tiers_Of_Item},
        {QStringLiteral("Member_Id_By_Card"), Member_Id_By_Card},
        {QStringLiteral("Member_Name_By_Card"), Member_Name_By_Card},
        {QStringLiteral("Member_By_Phone"), Member_By_Phone},
        {QStringLiteral("Member_By_Name"), Member_By_Name},
        {QStringLiteral("Gift_Card_By_Number"), Gift_Card_By_Number},
        {QStringLiteral("Sale_Lines_Of_Receipt"), Sale_Lines_Of_Receipt},
        {QStringLiteral("Sale_Lines_Of_Day"), Sale_Lines_Of_Day},
        {QStringLiteral("Sale_Lines_Of_Member"), Sale_Lines_Of_Member},
        {QStringLiteral("Sale_Lines_Between"), Sale_Lines_Between},
        {QStringLiteral("Sale_Lines_Between employee"), Sale_Lines_Between + Sale_Lines_Between_Of_Employee},
        {QStringLiteral("Sale_Lines_Between item"), Sale_Lines_Between + Sale_Lines_Between_Of_Item},
        {QStringLiteral("Item_Records_Between"), Item_Records_Between + Item_Records_Order},
        {QStringLiteral("Item_Records_Between barcode"),
         Item_Records_Between + Item_Records_Of_Barcode + Item_Records_Of_Unit + Item_Records_Of_Spec +
             Item_Records_Of_Warehouse + Item_Records_Order},
        {QStringLiteral("Sale_Lines_Between employee item"),
         Sale_Lines_Between + Sale_Lines_Between_Of_Employee + Sale_Lines_Between_Of_Item},
        {QStringLiteral("Till_Has_Sale_Lines"), Till_Has_Sale_Lines},
        {QStringLiteral("Last_Receipt_Of_Till"), Last_Receipt_Of_Till},
        {QStringLiteral("Items_By_Code_Prefix"), Items_By_Code_Prefix},
        {QStringLiteral("Items_By_Barcode_Prefix"), Items_By_Barcode_Prefix},
        {QStringLiteral("Items_By_Name_Prefix"), Items_By_Name_Prefix},
        {QStringLiteral("Items_By_Search_Code_Prefix"), Items_By_Search_Code_Prefix},
        {QStringLiteral("Purchase_Barcodes_By_Prefix"), Purchase_Barcodes_By_Prefix},
        {QStringLiteral("Purchase_Items_By_Barcode_Prefix"), Purchase_Items_By_Barcode_Prefix},
        {QStringLiteral("Purchase_Items_By_Name_Prefix"), Purchase_Items_By_Name_Prefix},
        {QStringLiteral("Items_Without_Search_Code_In_Key_Range"), Items_Without_Search_Code_In_Key_Range},
        {QStringLiteral("Items_In_Key_Range_Count"), Items_In_Key_Range_Count},
        {QStringLiteral("Items_Lacking_Search_Code"), Items_Lacking_Search_Code(2001)},
        {QStringLiteral("Purchase_Lines_Between"), Purchase_Lines_Between},
        {QStringLiteral("Payments_Of_Receipt"), Payments_Of_Receipt},
        {QStringLiteral("Deliveries_Of_Receipt"), Deliveries_Of_Receipt},
        {QStringLiteral("Payments_Of_Day"), Payments_Of_Day},
        {QStringLiteral("Payments_Between"), Payments_Between},
        {QStringLiteral("Payments_Of_Member"), Payments_Of_Member},
        {QStringLiteral("Return_Lines_Of_Receipt"), Return_Lines_Of_Receipt},
        {QStringLiteral("Gift_Card_Id_By_Number"), Gift_Card_Id_By_Number},
        {QStringLiteral("Promo_Code_Id_By_Name"), Promo_Code_Id_By_Name},
        {QStringLiteral("Items_By_Item_Key"), Items_By_Item_Key},
        {QStringLiteral("Last_Purchase_Of_Item_Key"), Last_Purchase_Of_Item_Key},
        {QStringLiteral("Item_Id_By_Barcode_And_Name"), Item_Id_By_Barcode_And_Name},
        {QStringLiteral("Member_By_Card"), Member_By_Card},
        {QStringLiteral("Daily_Sales_Of_Cashier"), Daily_Sales_Of_Cashier},
    };
}

} // namespace Lookup_Sql
