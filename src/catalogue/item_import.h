#pragma once
// The item import: what becomes of each staged row (an update of the one
// item with its barcode, a new item, or a row left out and why), and the
// writing of all staged rows in one transaction.
//
// A matched item takes every staged value that is not empty, its stock grows
// by the staged quantity (a relative update), and with stock records its
// record joins the one purchase number this import draws for matched rows.
// A new item is active and, with stock records, gets a purchase number of
// its own. Its stock record, like a matched one's, carries the item's texts
// and cost (the staged cost, else the cost the item has).
#include "core/connection.h"
#include "core/document_send.h"

#include <QList>
#include <functional>
#include <QString>
#include <QStringList>
#include <QVariantMap>

enum class Item_Import_Action { Update, New, Skip };

struct Item_Import_Decision {
    Item_Import_Action action = Item_Import_Action::New;
    QString reason;   // why a row is skipped; "" otherwise
};

// The decision for one staged row.
//   allowDuplicates  "允许条码重复": every row becomes a new item
//   barcode          the staged barcode, trimmed (empty: always new)
//   knownAnywhere    an item has the barcode, in any warehouse
//   matches          items with the barcode in the chosen warehouse (in all
//                    warehouses when none is chosen)
Item_Import_Decision Decide_Item_Import_Row(bool allowDuplicates, const QString& barcode, bool knownAnywhere,
                                            int matches);

// The reasons a row is skipped.
inline const QString Item_Import_Not_In_Warehouse = QStringLiteral("此条码的商品不在所选仓库中");
inline const QString Item_Import_Several_Items = QStringLiteral("此条码有多条商品资料，不能确定更新哪一条");

struct Item_Import_Request {
    // The staged rows in grid order (field name -> value; null for none).
    QList<QVariantMap> rows;
    bool allowDuplicates = false;   // CheckBox_Chong_Fu
    bool stockRecords = false;      // CheckBox_Auto_Orders
    QString warehouse;              // trimmed warehouse of new items (may be empty)
    bool matchInWarehouse = false;  // matching looks only in that warehouse
    int discountType = 0;           // Discount_Type
    QString operatorCode;           // JING_SHOU_REN
    // Told the rows written so far and their number (may be empty).
    std::function<void(int done, int total)> progress;
    // The same import (the progress left out).
    bool operator==(const Item_Import_Request& o) const
    {
        return rows == o.rows && allowDuplicates == o.allowDuplicates && stockRecords == o.stockRecords
               && warehouse == o.warehouse && matchInWarehouse == o.matchInWarehouse && discountType == o.discountType
               && operatorCode == o.operatorCode;
    }
};

struct Item_Import_Result {
    int updated = 0;
    int added = 0;
    int skipped = 0;
    int stockRecords = 0;
    QStringList reasons;   // one per staged row: "" when imported
    // Sent again, it was stored before: nothing was written now (the counts
    // are not known and 0).
    bool storedBefore = false;
};

// Writes the import in one transaction (all of it, or nothing on an error,
// which reaches the caller as DbError), with the send's mark
// (core/document_send.h; the stock records' purchase number drawn once,
// kept in the send).
Item_Import_Result Write_Item_Import(Connection& c, Document_Send& send, const Item_Import_Request& request);
// The same as a new document.
Item_Import_Result Write_Item_Import(Connection& c, const Item_Import_Request& request);
