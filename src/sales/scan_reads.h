#pragma once
// What a scan reads of the database before its line is built: the item by
// the id picked from the hit list, by its barcode (in the till's warehouse)
// or by its name; for one item, what its line needs beside the item's row;
// for none, the gift card of that number and what its line needs. Plain
// functions on the connection they are given: the sales window runs the
// scan's off the window's thread (Read_Waiting_In_Background), on the
// connection and thread kept for its writes; an item picked in the item
// list reads its line's inputs on the shared connection.
#include "core/connection.h"
#include "core/currency.h"
#include "core/lookup_statements.h"
#include "sale_model/order_money.h"
#include "sales/sales_services.h"

#include <QString>
#include <array>
#include <optional>

// What an item's line needs beside the item's row: its category's rule,
// the active rates of its taxes (0 where it names none), its quantity
// breaks.
struct Item_Line_Reads {
    Category_Rule category;
    std::array<Currency, 3> taxRates;
    std::optional<Order_Money_Line::Quantity_Breaks> breaks;
};
Item_Line_Reads Read_Item_Line_Inputs(Connection& c, const QString& itemId, const QString& category,
                                      const std::array<QString, 3>& taxNames);

struct Scan_Request {
    QString code;          // the code scanned (a scale barcode's item part), or the id picked
    bool byId = false;     // an item id picked from the hit list
    QString warehouse;     // the barcode is looked up in this warehouse only (empty: any)
};

struct Scan_Reads {
    Lookup_Rows items;     // the active items found: by id, else by barcode, else by name
    Item_Line_Reads line;  // for exactly one item
    Lookup_Rows cards;     // no item: the gift cards of that number (at most two read)
    // Exactly one card: its line's points value, commission and category
    // points ratio, as an item's line finds them.
    std::optional<Currency> cardPoints;
    std::optional<Currency> cardCommission;
    Currency cardCategoryPointsRatio;
};
Scan_Reads Read_Scan(Connection& c, const Scan_Request& request);
