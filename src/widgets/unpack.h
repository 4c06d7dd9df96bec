#pragma once
// Opening a big pack at sale time. When the till finds a small item whose
// stock has run out, it opens one big pack of the enabled unpack rule for that
// small barcode (CHAI_LING_BIAO): the big pack's stock goes down by one and
// every small item that the pack opens into gets its units.
#include "core/connection.h"
#include "core/currency.h"

#include <QString>

// Opens one big pack for the small barcode. The rule's warehouse (CANG_KU),
// or saleWarehouse when the rule names none, chooses the item rows: the big
// pack's row and every small item's row must each be found exactly once, in
// that warehouse when there is one, otherwise nothing is opened. The pack
// must have stock above 0. All changes are made in one transaction (or in the
// caller's open one), as relative updates.
// Returns the units of the rule when a pack was opened, otherwise 0.
// Database errors reach the caller (and leave every stock as it was).
Currency Unpack_Bulk_Item(Connection& c, const QString& smallBarcode, const QString& saleWarehouse = QString());

inline Currency Unpack_Bulk_Item(const QString& smallBarcode, const QString& saleWarehouse = QString())
{
    return Unpack_Bulk_Item(Shared_Connection(), smallBarcode, saleWarehouse);
}
