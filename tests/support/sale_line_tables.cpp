/*
 * Turns dataset rows into the line values the settle stores, one row or a whole table, filling in
 * a profit the row lacks.
 */
#include "support/sale_line_tables.h"

#include "checkout/sale_lines.h"
#include "sale_model/sale_rules.h"
#include "sales/sale_line_rows.h"

Sale_Line_Values Read_Sale_Line(const TDataSet& row)
{
    const Order_Money_Line line = Sale_Line_Of_Row(row);
    Sale_Line_Values v = Stored_Sale_Line(line);
    // Only a null profit is computed; a stored zero stays. Price 10, cost 6, quantity 3 and
    // commission 2 give 12 - 2 = 10.
    if (row.FieldByName(QLatin1String(Sale_Line::LI_RUN_JIN_E))->IsNull())
        v.profit = Compute_Line_Profit(line.price.toDouble(), line.costPrice, line.quantity, std::nullopt).profit
                   - line.commission;
    return v;
}

QList<Sale_Line_Values> Read_Sale_Lines(TDataSet& rows)
{
    QList<Sale_Line_Values> out;
    if (!rows.Active()) return out;
    const TBookmark back = rows.GetBookmark();
    rows.DisableControls();
    for (rows.First(); !rows.Eof(); rows.Next()) out << Read_Sale_Line(rows);
    if (back.isValid()) rows.GotoBookmark(back);
    rows.EnableControls();
    return out;
}
