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

class Background_Session;
class QWidget;

struct Scan_Request {
    QString code;          // the scanned code, a scale barcode's item code
    bool byId = false;     // code is an item id picked from the hit list
    QString warehouse;     // the chosen warehouse; empty for all
    // The scan may open a big pack at an empty shelf (the sales window's),
    // unless it is an amount barcode of an item without a price (which the
    // window refuses).
    bool opensPack = false;
    bool amountBarcode = false;
    // The one item's line goes to a document grid, which takes its
    // commission and points inputs too (Scan_Item_Inputs::lineInputs).
    bool lineInputs = false;
};

// What the line of the one item found takes from other tables: its
// category's rule, its taxes' rates, its quantity breaks.
struct Scan_Item_Inputs {
    Category_Rule categoryRule;
    std::array<Currency, 3> taxRates;
    std::optional<Order_Money_Line::Quantity_Breaks> quantityBreaks;
    // Its commission and points inputs, when asked for (a document grid's line).
    std::optional<Sales_Line_Input_Values> lineInputs;
    // The one item's shelf was empty and the scan's own step opened a big
    // pack (Unpack_Bulk_Item, widgets/unpack.h: the units it gave, 0 when
    // none was opened); empty when it did not try.
    std::optional<Currency> unpacked;
    // A pack was opened in a transaction left open on the scan's
    // connection: the line's entry ends it (End_Scan_Pack), kept when the
    // line is posted, undone when it is refused.
    bool packHeld = false;
};

struct Scan_Found {
    Lookup_Rows items;       // the items found (at most 100)
    Lookup_Rows giftCards;   // read only when no item was found
    // What the line of the one gift card found takes from other tables.
    std::optional<Sales_Line_Input_Values> giftCardInputs;
    std::optional<Scan_Item_Inputs> inputs;   // read when exactly one item was found
};

// What the line of an item (its id, category and tax names) takes from
// other tables, read on c: the category's rule, the taxes' rates, the
// quantity breaks and, with lineInputs, the commission and points inputs.
Scan_Item_Inputs Read_Item_Line_Inputs(Connection& c, const QString& itemId, const QString& category,
                                       const std::array<QString, 3>& taxNames, bool lineInputs);

// The request a code typed or scanned makes ("@-<id>" is a hit list's pick).
Scan_Request Scan_Request_Of(const QString& code, const QString& warehouse);

// Runs the look-ups on c, and for a request that opens packs the opening of
// a big pack when the one item found has no stock, in a transaction left
// open on c (packHeld; none when no pack was opened). Raises DbError on
// failure (nothing of it left open).
Scan_Found Read_Scan_Rows(Connection& c, const Scan_Request& request);

// The look-ups run off the window's thread on the window's kept session,
// waiting as Read_Waiting does (widgets/window_reads.h: a quick answer
// without a turn of the loop, a slow one with the notice over window; the
// keys typed meanwhile are handed on afterwards, in order). A pack the
// look-ups open is held on that session (Window_Read_Session), for
// End_Scan_Pack. False when the user gave the wait up (Esc). Raises DbError
// as the look-ups do.
bool Read_Scan(QWidget* window, const Scan_Request& request, Scan_Found& found);

// Opens a big pack for the small barcode (Unpack_Bulk_Item) in a
// transaction begun on c and left open there when one was opened (*held),
// for the line's entry to keep or undo; rolled back when none was or on an
// error. The units it gave (0: none).
Currency Open_Big_Pack_Held(Connection& c, const QString& smallBarcode, const QString& warehouse, bool* held);

// What Open_Big_Pack_Waiting found and did.
struct Opened_Pack {
    std::optional<Currency> stock;   // the item's stock read again (none: its row has gone)
    Currency unpacked;               // the units the pack gave (0: none was opened)
    bool held = false;               // the pack's transaction is left open on the session
};

// An item whose shelf was empty, read again and, when it still is, a big
// pack opened for it (Open_Big_Pack_Held) on session, off the window's
// thread, waiting as Read_Scan waits; a held pack is ended by End_Scan_Pack.
// Nothing when the wait was given up. Raises DbError as the statements do.
std::optional<Opened_Pack> Open_Big_Pack_Waiting(Background_Session& session, QWidget* window, const QString& itemId,
                                                 const QString& smallBarcode, const QString& warehouse);

// Ends the transaction of the pack a scan opened (packHeld) on its session:
// committed (keep) or rolled back, waiting as Read_Scan waits. False when
// the wait was given up (the session is closed: the engine rolls back what
// was not committed) or there is no session.
bool End_Scan_Pack(Background_Session* session, QWidget* window, bool keep);
