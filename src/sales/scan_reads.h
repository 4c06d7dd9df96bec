#pragma once
// What a scan asks of the database before its line is built: the item by
// the id picked from the hit list, else by its barcode (within the chosen
// warehouse) and then by its name in any warehouse, and a gift card by its
// number when no item answers; for the one item found, what its line takes
// from other tables (Scan_Item_Inputs), so that nothing of the line waits
// for the engine on the window's thread. One plain function of a connection, so
// that it runs wherever the connection lives: the sales and the return
// windows run it off their own thread (Read_Scan below).
#include "core/connection.h"
#include "core/lookup_statements.h"
#include "sales/sales_services.h"

#include <array>
#include <optional>

#include <QString>

class QWidget;

struct Scan_Request {
    QString code;          // the scanned code, a scale barcode's item code
    bool byId = false;     // code is an item id picked from the hit list
    QString warehouse;     // the chosen warehouse; empty for all
};

// What the line of the one item found takes from other tables: its
// category's rule, its taxes' rates, its quantity breaks.
struct Scan_Item_Inputs {
    Category_Rule categoryRule;
    std::array<Currency, 3> taxRates;
    std::optional<Order_Money_Line::Quantity_Breaks> quantityBreaks;
};

struct Scan_Found {
    Lookup_Rows items;       // the items found (at most 100)
    Lookup_Rows giftCards;   // read only when no item was found
    // What the line of the one gift card found takes from other tables.
    std::optional<Sales_Line_Input_Values> giftCardInputs;
    std::optional<Scan_Item_Inputs> inputs;   // read when exactly one item was found
};

// The request a code typed or scanned makes ("@-<id>" is a hit list's pick).
Scan_Request Scan_Request_Of(const QString& code, const QString& warehouse);

// Runs the look-ups on c. Raises DbError on failure.
Scan_Found Read_Scan_Rows(Connection& c, const Scan_Request& request);

// The look-ups run off the window's thread on the window's kept session,
// waiting as Read_Waiting does (widgets/window_reads.h: a quick answer
// without a turn of the loop, a slow one with the notice over window; the
// keys typed meanwhile are handed on afterwards, in order). False when the
// user gave the wait up (Esc). Raises DbError as the look-ups do.
bool Read_Scan(QWidget* window, const Scan_Request& request, Scan_Found& found);
