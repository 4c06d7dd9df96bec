#pragma once
// Writing items: one save of the item editor (a new item, an edited item, or
// every variant of a multi-size entry) is one document: the item rows, the
// opening stock record of each new row with stock, the unit, spec (规格)
// and category pick lists, the member-price mode, and the supplier and tax
// names the shop does not know yet. It is written in one transaction: either
// all of it is stored or nothing is.
#include "catalogue/item_rules.h"
#include "core/connection.h"
#include "core/currency.h"
#include "core/document_send.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The columns one item row gets, in order. A null value writes NULL.
class Item_Record {
public:
    void Set(const QString& column, const QVariant& value);
    void Remove(const QString& column);
    bool Has(const QString& column) const;
    QVariant Value(const QString& column) const;
    QString Text(const QString& column) const { return Value(column).toString(); }
    const QList<QPair<QString, QVariant>>& Columns() const { return m_columns; }
    bool operator==(const Item_Record&) const = default;
private:
    QList<QPair<QString, QVariant>> m_columns;
};

struct Item_Save_Request {
    bool adding = true;
    int editId = 0;                       // the edited row (edit mode)
    // One row; a multi-size save one per variant. A new row's ID, JIAN_MA and
    // SHI_JIAN are set by the writer; JIAN_MA follows PIN_MING on every save.
    QList<Item_Record> rows;
    // Per new row: the quantity of its opening stock record (none or 0: no
    // record).
    QList<std::optional<Currency>> openingQuantities;
    int discountType = 0;                 // Discount_Type
    QString operatorCode;                 // JING_SHOU_REN
    // New contents of the pick lists (SHU_XING_BIAO columns DAN_WEI, GUI_GE,
    // LEI_BIE); a list left out is not written.
    std::optional<QStringList> units, sizes, categories;
    bool operator==(const Item_Save_Request&) const = default;
};

struct Item_Save_Result {
    QList<int> ids;             // the written rows
    bool memberPriceMode = false; // HUI_YUAN_JIA_GE_LEI_XING was set to 1
    // Sent again, it was stored before: nothing was written now; ids holds
    // the last row's id (the one the save is known by).
    bool storedBefore = false;
};

// Writes the request in one transaction on the connection and returns what
// was written. Database errors raise DbError (nothing stays written); an
// edited row that no longer exists raises DbError "要保存的记录已不存在。".
// Written with the send's mark (core/document_send.h; the new rows' ids
// drawn once, kept in the send).
Item_Save_Result Write_Items(Connection& c, Document_Send& send, const Item_Save_Request& request);
// The same as a new document.
Item_Save_Result Write_Items(Connection& c, const Item_Save_Request& request);

// One row into the table, the record's columns as they stand (values bound).
void Insert_Item_Record(Connection& c, const QString& table, const Item_Record& row);
// The statement Insert_Item_Record runs, its values in *values.
QString Item_Insert_Sql(const QString& table, const Item_Record& row, QVariantList* values);
// The stock record (JIN_HUO_BIAO) of a quantity put into an item row: the
// item's texts and cost from its record, under the purchase number given,
// else under a new one from the purchase number generator.
void Write_Stock_Record(Connection& c, const Item_Record& item, int itemId, const Opening_Stock_Record& s,
                        const QString& operatorCode, const QDateTime& now, std::optional<int> purchaseNumber = std::nullopt);
