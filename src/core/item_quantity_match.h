#pragma once
// The quantity procedure (Lookup_Sql::Item_Quantity_Match_Procedure): the
// items whose stock's or units sold's text holds a typed text, as the
// engine's containing test on the column finds them. The text of a quantity
// is its sign, its whole part, a point and four decimals ("-12.5000").
//
// A typed text of digits, points and a sign fixes where it can stand in such
// a text, and so the ranges of values that hold it:
// - a sign first: the text starts the value's text ("-42": the whole parts
//   42, 420 to 429, 4200 to 4299 ... of negative values), a few ranges;
// - a point: the digits before it end the whole part, those after it start
//   the decimals;
// - digits only: anywhere in the whole part or in the decimals.
// The values whose whole part holds the digits are the whole parts
// q * 10^(k+s) + p * 10^s ... (p the digits, k their count, s the places
// after them), one run of values per q. The procedure walks the column's
// index from run to run: it seeks the first value at or after the next run
// that can hold the text, takes that value's items when it holds it and
// seeks again after it, else seeks the next run after the value it found.
// Each seek either finds items of the result or skips at least one run with
// a value in it: the cost follows the rows found and the runs below the
// greatest figure, not the count of distinct figures. The decimals are
// walked the same way on the index of the decimal part (10,000 places at
// most), and a point followed by decimals other than zeros reads the items
// of those decimals on that index (a whole figure never has them).
//
// The caller still tests every item found on its own columns.
#include <QString>

// The statement that makes (or replaces) the procedure. It walks the
// indexes SHANG_PIN_BIAO_KU_CUN (stock, ascending),
// SHANG_PIN_BIAO_XIAO_SHOU_DESC (units sold, descending) and the two decimal
// parts' indexes, which must be there when it is made.
QString Item_Quantity_Match_Ddl();

// The upgrade's record that the procedure in the database is this one (an
// older one is replaced once).
inline const QString Item_Quantity_Match_Record = QStringLiteral("SHANG_PIN_SHU_LIANG_HAN_2");
