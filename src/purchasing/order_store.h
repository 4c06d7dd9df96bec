#pragma once
// Purchase orders in the database: the save, the delete of an order or of
// one of its rows, the read-back of an order's lines, and the supplier rename
// with its cascades. Each runs in one transaction that is retried when
// another till held a row it changes; on any error nothing is written and
// DbError reaches the caller.
#include "core/connection.h"
#include "core/document_send.h"
#include "purchasing/order_rules.h"

#include <QList>
#include <QString>

struct Order_Save_Result {
    int orderId = 0;              // PI_CI_RI_QI of the saved rows
    QList<Order_Line> lines;      // the lines as written (signed, ID1 set)
    // Sent again, it was stored before: nothing was written now, orderId is
    // the stored order's and lines is empty.
    bool storedBefore = false;
};

// Writes the order: the order number from S_PI_CI_ID, one JIN_HUO_BIAO row
// per line, the stock change of each matched item row by a relative update,
// the chosen price updates, a new item for a line that matches none and a new
// supplier for a name not in GONG_YING_SHANG_BIAO (exact name, letter case
// ignored). The lines given are not changed. Written with the send's mark
// (core/document_send.h): the order number and the new items' ids are drawn
// once and kept in the send.
Order_Save_Result Save_Purchase_Order(Connection& c, Document_Send& send, const Order_Header& header,
                                      const QList<Order_Line>& lines);
// The same as a new document.
Order_Save_Result Save_Purchase_Order(Connection& c, const Order_Header& header, const QList<Order_Line>& lines);

// Deletes every row of the order, giving back the stock of the rows whose
// stock was applied (GENG_XIN_KU_CUN not 0), row for row. Returns the number
// of rows deleted.
int Delete_Purchase_Order(Connection& c, int orderId);
// Deletes one row of an order the same way (false when it was gone).
bool Delete_Purchase_Row(Connection& c, int rowId);

// The rows of an order as lines, in the order they were written, with their
// quantities and prices as stored.
QList<Order_Line> Read_Purchase_Order(Connection& c, int orderId);

// Renames a supplier in GONG_YING_SHANG_BIAO and in the items, purchase and
// sale lines that carry the old name (letter case ignored).
void Rename_Supplier(Connection& c, int supplierId, const QString& oldName, const QString& newName);

