#pragma once
// Tables of sale lines built by hand (or from a file) for the settle's
// tests and benchmark: their rows read as the settle stores lines, the way
// the open sale gives its own (Stored_Sale_Line of the row's line).
#include "checkout/checkout_rows.h"
#include "core/dataset.h"

#include <QList>

// The current row. A row that holds no profit (LI_RUN_JIN_E) gets the
// line's own: (price - cost price) x quantity - commission.
Sale_Line_Values Read_Sale_Line(const TDataSet& row);
// Every row from the first; the current row is kept.
QList<Sale_Line_Values> Read_Sale_Lines(TDataSet& rows);
