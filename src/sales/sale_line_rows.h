#pragma once
// A line of the open sale and its row in a table of the sale's lines
// (checkout/sale_lines.h: the sales grid MemDataset_Sales, a held order's
// rows, the document grids of the take-back, return and exchange, whose
// numbers are double fields: read and written as Currency, four decimals).
// A line carries every column of its row, so
// a row read into a line and written back, or a line written into an empty
// row, gives the row column for column: a numeric column that held no value
// stays empty while its value stays 0.
#include "core/dataset.h"
#include "sale_model/order_money.h"

#include <QList>

// The row's values (the marks the sale's money reads are not set:
// Mark_Sale_Line, sale_model/item_lines.h).
Order_Money_Line Sale_Line_Of_Row(const TDataSet& row);
// The line's values into the current row (in edit or insert state); a
// column whose value is already there is not written again.
void Write_Sale_Line_Row(TDataSet& row, const Order_Money_Line& line);
// The bit of a line's blankNumbers that keeps that column of its row empty.
quint64 Sale_Line_Blank_Bit(const char* column);
// The first column (or mark the money rules read) in which two lines
// differ, empty when they agree: what a row read back must give of the line
// it was written from. The inputs looked up when a line enters the sale
// (its commission, its points rule beside CAN_YU_JI_FEN) are not compared.
QString Sale_Line_Difference(const Order_Money_Line& a, const Order_Money_Line& b);
