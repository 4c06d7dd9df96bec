#pragma once
// An item record (a SHANG_PIN_BIAO row, as the item picker lists it or an
// item look-up reads it) as the values a sale line is built from.
#include "core/dataset.h"
#include "sale_model/item_lines.h"

// The current row's values. A commission or points value the row holds no
// value in (NULL, or a row without the column) is none.
Item_Record_Values Item_Record_Of_Row(const TDataSet& item);
