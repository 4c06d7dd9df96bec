#pragma once
// What a scan asks of the database before its line is built: the item by
// the id picked from the hit list, else by its barcode (within the chosen
// warehouse) and then by its name in any warehouse, and a gift card by its
// number when no item answers. One plain function of a connection, so
// that it runs wherever the connection lives: the sales window runs it off
// its own thread (Tform_sales::Read_Scan).
#include "core/connection.h"
#include "core/lookup_statements.h"

#include <QString>

struct Scan_Request {
    QString code;          // the scanned code, a scale barcode's item code
    bool byId = false;     // code is an item id picked from the hit list
    QString warehouse;     // the chosen warehouse; empty for all
};

struct Scan_Found {
    Lookup_Rows items;       // the items found (at most 100)
    Lookup_Rows giftCards;   // read only when no item was found
};

// The request a code typed or scanned makes ("@-<id>" is a hit list's pick).
Scan_Request Scan_Request_Of(const QString& code, const QString& warehouse);

// Runs the look-ups on c. Raises DbError on failure.
Scan_Found Read_Scan_Rows(Connection& c, const Scan_Request& request);
