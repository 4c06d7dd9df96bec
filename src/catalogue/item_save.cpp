/*
 * Saves new or edited items as one document: the item rows first, with a stock record for each new
 * item that has an opening quantity, then the pick lists, the member price setting and any
 * supplier or tax names their tables lack. Write_Items hands this work to Write_Document as a
 * function that may run more than once, so writeItems starts from an empty result every time.
 * Item_Record, an ordered list of column names and values, supplies both the SQL text and the
 * bound values. If the send turns out to be stored already, the result is pieced together from its
 * reference and the request.
 */
#include "catalogue/item_save.h"

#include "catalogue/item_rules.h"

#include "core/document_send.h"
#include "core/db_helpers.h"
#include "core/pinyin.h"
#include "core/sql.h"
#include "widgets/unit_properties.h"

#include <QSqlQuery>

// Names match without regard to letter case, as unquoted SQL names do. A known column is
// overwritten in place and a new one goes to the end, so no column appears twice in a statement
// built from the record.
void Item_Record::Set(const QString& column, const QVariant& value)
{
    for (auto& c : m_columns)
        if (c.first.compare(column, Qt::CaseInsensitive) == 0) {
            c.second = value;
            return;
        }
    m_columns.append({column, value});
}

// Stopping at the first match is enough, because Set does not add a name a second time. An unknown
// column is ignored.
void Item_Record::Remove(const QString& column)
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].first.compare(column, Qt::CaseInsensitive) == 0) {
            m_columns.removeAt(i);
            return;
        }
}

// Tells a column that is missing from one that is present but null; Value alone cannot show the
// difference.
bool Item_Record::Has(const QString& column) const
{
    for (const auto& c : m_columns)
        if (c.first.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QVariant Item_Record::Value(const QString& column) const
{
    for (const auto& c : m_columns)
        if (c.first.compare(column, Qt::CaseInsensitive) == 0) return c.second;
    return {};
}

// Names and marks grow in one loop, so the values stand in the order of the marks: columns ID and
// PIN_MING give "(ID,PIN_MING) VALUES (?,?)". The values are appended to the caller's list, which
// should start empty. The record needs at least one column to give valid SQL.
QString Item_Insert_Sql(const QString& table, const Item_Record& row, QVariantList* values)
{
    QStringList names, marks;
    for (const auto& col : row.Columns()) {
        names << col.first;
        marks << QStringLiteral("?");
        *values << col.second;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

void Insert_Item_Record(Connection& c, const QString& table, const Item_Record& row)
{
    QVariantList values;
    const QString sql = Item_Insert_Sql(table, row, &values);
    Sql_Exec(c, sql, values);
}

// Copies the item's texts and cost into a purchase line and adds the figures from the stock
// record. The amount in s is taken as it is, so it has to be worked out from the same cost that
// the item record carries in JIN_JIA.
void Write_Stock_Record(Connection& c, const Item_Record& item, int itemId, const Opening_Stock_Record& s,
                        const QString& operatorCode, const QDateTime& now, std::optional<int> purchaseNumber)
{
    Item_Record r;
    r.Set(QStringLiteral("ID"), Document_Numbers::Next_Document_Number(c, Document_Numbers::Id_Of(QStringLiteral("JIN_HUO_BIAO"))));
    // A record of its own is an order of its own: its number stored with it.
    const qint64 number = purchaseNumber ? *purchaseNumber : Document_Numbers::Next_Document_Number(c, Document_Numbers::Purchase());
    // Only a number drawn here is stored here; one passed in is shared between records and stays
    // the caller's to store.
    if (!purchaseNumber) Document_Numbers::Store_Number(c, Document_Numbers::Purchase(), number);
    r.Set(QStringLiteral("PI_CI_RI_QI"), number);
    r.Set(QStringLiteral("ID1"), itemId);
    for (const char* column : {"TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE", "CANG_KU", "PIN_PAI", "DAN_WEI", "GUI_GE",
                               "YAN_SE", "CHI_MA", "CHAN_DI", "CAI_ZHI", "JIN_JIA", "GONG_YING_SHANG"}) {
        const QString name = QString::fromLatin1(column);
        // A column the item record does not hold yields an empty QVariant, so pass the full
        // record, not only the changed columns.
        r.Set(name, item.Value(name));
    }
    r.Set(QStringLiteral("SHU_LIANG"), QVariant::fromValue(s.quantity));
    r.Set(QStringLiteral("JIN_E"), QVariant::fromValue(s.amount));
    r.Set(QStringLiteral("ZHE_KOU_LV"), QVariant::fromValue(s.discountRate));
    r.Set(QStringLiteral("ZHE_KOU_E"), QVariant::fromValue(Currency()));
    r.Set(QStringLiteral("FEE"), QVariant::fromValue(Currency()));
    // Discount amount and fee are both 0, so the sum received equals the amount.
    r.Set(QStringLiteral("SHI_SHOU_JIN_E"), QVariant::fromValue(s.amount));
    r.Set(QStringLiteral("LEI_XING"), s.kind);
    r.Set(QStringLiteral("RI_QI"), now.date());
    r.Set(QStringLiteral("SHI_JIAN"), now);
    r.Set(QStringLiteral("JING_SHOU_REN"), operatorCode);
    r.Set(QStringLiteral("BEI_ZHU"), Sql_Text(QString()));
    Insert_Item_Record(c, QStringLiteral("JIN_HUO_BIAO"), r);
}

namespace {

// A name (supplier or tax) that its table lacks, letter case ignored.
bool nameMissing(Connection& c, const QString& table, const QString& name)
{
    // One hit settles the question. The table name goes in as text, while the name looked for is
    // bound.
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select first 1 ID from %1 WHERE UPPER(MING_CHENG)=UPPER(?)").arg(table),
                           {name});
    return !q.next();
}

} // namespace

namespace {

// The whole document; runs again from the start when the transaction is
// rerun (generator values of an undone run are simply not used).
Item_Save_Result writeItems(Connection& c, Document_Send& send, const Item_Save_Request& request)
{
    Item_Save_Result result;
    // Read once, so all items, stock records and added names of this run carry the same time.
    const QDateTime now = Server_Now(c);
    QStringList suppliers, taxes;
    bool memberPrice = false;
    for (int i = 0; i < request.rows.size(); ++i) {
        Item_Record row = request.rows[i];
        // Worked out again on every save, replacing any code in the request, so that it follows
        // the name. The row must therefore carry PIN_MING on an edit as well.
        row.Set(QStringLiteral("JIAN_MA"), Pinyin_Search_Code(row.Text(QStringLiteral("PIN_MING")).trimmed()));
        if (request.adding) {
            // The row index picks the number within the send, which gives each row its own ID.
            const int id = int(send.Number(i, c, Document_Numbers::Id_Of(QStringLiteral("SHANG_PIN_BIAO"))));
            Item_Record inserted;
            inserted.Set(QStringLiteral("ID"), id);
            inserted.Set(QStringLiteral("SHI_JIAN"), now);
            // Applied after ID and SHI_JIAN, so a row that brings either column itself overrides
            // the value set above.
            for (const auto& col : row.Columns()) inserted.Set(col.first, col.second);
            // A new item is active unless the editor said otherwise.
            if (!inserted.Has(QStringLiteral("ZHUANG_TAI"))) inserted.Set(QStringLiteral("ZHUANG_TAI"), 1);
            Insert_Item_Record(c, QStringLiteral("SHANG_PIN_BIAO"), inserted);
            result.ids << id;
            // Quantities pair with rows by index. The list may be shorter than the rows; items
            // past its end get no stock record.
            const std::optional<Currency> q = i < request.openingQuantities.size() ? request.openingQuantities[i]
                                                                                   : std::nullopt;
            if (q) {
                // A quantity of 10 at cost 2.5 gives a purchase line of 25; a quantity of 0 gives
                // no record. No purchase number is passed on, so each item gets an order of its
                // own.
                const Currency cost = Currency::fromVariant(row.Value(QStringLiteral("JIN_JIA")));
                if (auto record = Opening_Stock(*q, cost, request.discountType))
                    Write_Stock_Record(c, inserted, id, *record, request.operatorCode, now);
            }
        } else {
            // Only columns present in the row are set, and the others keep their stored values.
            // Every row of an edit goes to the same editId.
            QStringList sets;
            QVariantList values;
            for (const auto& col : row.Columns()) {
                sets << col.first + QStringLiteral("=?");
                values << col.second;
            }
            // Bound last, because the WHERE mark follows all the SET marks.
            values << request.editId;
            QSqlQuery q = Sql_Exec(c, QStringLiteral("UPDATE SHANG_PIN_BIAO SET %1 WHERE ID=?").arg(sets.join(QLatin1Char(','))),
                                   values);
            // No row hit means the item is gone. Throwing stops the save before it can report
            // success or add names for it.
            if (q.numRowsAffected() == 0) throw DbError(QStringLiteral("要保存的记录已不存在。"));
            result.ids << request.editId;
        }
        if (!Currency::fromVariant(row.Value(QStringLiteral("HUI_YUAN_JIA"))).isZero()) memberPrice = true;
        const QString supplier = row.Text(QStringLiteral("GONG_YING_SHANG")).trimmed();
        // "abc" and "ABC" count as one supplier, and the first spelling met is the one added.
        if (!supplier.isEmpty() && !suppliers.contains(supplier, Qt::CaseInsensitive)) suppliers << supplier;
        for (const char* slot : {"SHUI_LV1", "SHUI_LV2", "SHUI_LV3"}) {
            const QString tax = row.Text(QString::fromLatin1(slot)).trimmed();
            if (!tax.isEmpty() && !taxes.contains(tax, Qt::CaseInsensitive)) taxes << tax;
        }
    }
    // An unset optional leaves that pick list untouched.
    if (request.units) Write_Pick_List(c, QStringLiteral("DAN_WEI"), *request.units);
    if (request.sizes) Write_Pick_List(c, QStringLiteral("GUI_GE"), *request.sizes);
    if (request.categories) Write_Pick_List(c, QStringLiteral("LEI_BIE"), *request.categories);
    // Done once after the loop, however many rows have a member price. The update has no WHERE, so
    // it reaches every row of the settings table, and a save without member prices does not switch
    // the mode back.
    if (memberPrice) {
        Sql_Exec(c, QStringLiteral("UPDATE SHOU_YIN_TAI_SHE_ZHI_BIAO SET HUI_YUAN_JIA_GE_LEI_XING=1"));
        result.memberPriceMode = true;
    }
    for (const QString& supplier : suppliers) {
        if (!nameMissing(c, QStringLiteral("GONG_YING_SHANG_BIAO"), supplier)) continue;
        Sql_Exec(c, QStringLiteral("INSERT INTO GONG_YING_SHANG_BIAO (ID, SHI_JIAN, MING_CHENG) VALUES (?, ?, ?)"),
                 {Document_Numbers::Next_Document_Number(c, Document_Numbers::Id_Of(QStringLiteral("GONG_YING_SHANG_BIAO"))), now,
                  supplier});
    }
    for (const QString& tax : taxes) {
        if (!nameMissing(c, QStringLiteral("SHUI_LV_BIAO"), tax)) continue;
        // Only the name is known at this point, so the new tax starts with a rate of 0.
        Sql_Exec(c, QStringLiteral("INSERT INTO SHUI_LV_BIAO (ID, SHI_JIAN, MING_CHENG, SHUI_LV, ZHUANG_TAI) "
                                   "VALUES (?, ?, ?, 0, 1)"),
                 {Document_Numbers::Next_Document_Number(c, Document_Numbers::Id_Of(QStringLiteral("SHUI_LV_BIAO"))), now, tax});
    }
    return result;
}

} // namespace

// Uses a fresh send on each call, so calling it again counts as a new document. To repeat a save
// whose outcome is unknown, keep the send and use the other overload.
Item_Save_Result Write_Items(Connection& c, const Item_Save_Request& request)
{
    Document_Send send;
    return Write_Items(c, send, request);
}

Item_Save_Result Write_Items(Connection& c, Document_Send& send, const Item_Save_Request& request)
{
    // Another till selling the item at the same moment makes the engine
    // report a conflict: the whole save runs again.
    Item_Save_Result result;
    const Document_Write written = Write_Document(c, send, [&]() -> qint64 {
        result = writeItems(c, send, request);
        // The last item ID becomes the reference kept for the document, or 0 when the request has
        // no rows.
        return result.ids.isEmpty() ? 0 : result.ids.constLast();
    });
    if (written.storedBefore) {
        result = Item_Save_Result();
        result.storedBefore = true;
        // Only that one reference is known now: a first save that returned IDs 11, 12 and 13 comes
        // back here with 13 alone.
        if (written.reference) result.ids << int(written.reference);
        // The mode the stored save set, for the settings cache to follow.
        for (const Item_Record& row : request.rows)
            if (!Currency::fromVariant(row.Value(QStringLiteral("HUI_YUAN_JIA"))).isZero()) result.memberPriceMode = true;
    }
    return result;
}
