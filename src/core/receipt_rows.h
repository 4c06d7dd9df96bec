#pragma once
// The receipt rows table: for each receipt number of the sale lines, how
// many rows the end of day's receipt list gives it over every date with no
// filter on (its lines grouped by card, shop, cashier, salesman, date and
// time) and the shipping fee those rows add up to (each row's average fee).
// The engine keeps it: a trigger on the sale lines computes a receipt's
// figures again from its lines whenever one
// of them is written, moved to another receipt or deleted, whoever writes
// it (this program, another till, a statement typed by hand). The end of
// day over every date reads the list's row count and fees from here instead
// of grouping ten million lines receipt by receipt.
//
// The upgrade makes the table and its trigger, then fills it for the lines
// there are: a shop of a few lines in one statement, a bigger one in steps
// behind a till that sells (Fill, below); until that fill is recorded the
// end of day groups the lines itself.
#include "core/connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace Receipt_Rows {

inline const QString Table = QStringLiteral("LIU_SHUI_HANG_BIAO");
inline const QString Trigger = QStringLiteral("XIAO_SHOU_BIAO_LIU_SHUI_HANG");
// The upgrade's record of the fill.
inline const QString Fill_Record = QStringLiteral("FILL_LIU_SHUI_HANG_BIAO");

// The dates the table counts: the end of day's "every date".
inline const QDate From(1999, 1, 1);
inline const QDate To(9999, 12, 31);

// The receipt list's group columns after the receipt number, in the list's
// order (the warehouse only while that filter is on), the time last.
QStringList Group_Columns(bool warehouse);

// A receipt's rows and fee from its aggregates, each taken once per
// receipt: the end of day's walk and the fill build them alike.
//
// In SQL, over one group: true when each of the columns holds one value, or
// is empty on every line.
QString One_Value_Test(const QStringList& columns);
// The aggregates of one receipt's lines (a select list after its number):
// LINES, SAME (its lines differ in nothing but their time), TIMES (its
// distinct times, one more for lines without a time), FEES, FEE_MIN,
// FEE_MAX, FEE_AVG.
QString Receipt_Aggregates(bool warehouse);
// From those (the derived table R): the receipt's rows, its distinct times
// when SAME, else `aloneCount` (the receipt grouped alone); its fee, the
// fee its lines share once a row when SAME, else `aloneFee`.
QString Receipt_Rows_Of(const QString& aloneCount);
QString Receipt_Fee_Of(const QString& aloneFee);

// The table's definition.
QString Table_Ddl();
// The trigger's definition (its body names variables with ":": sent as it
// stands, not prepared).
QString Trigger_Ddl();
// The fill of the receipts the table lacks, from the lines there are; with
// range, of those numbered above the first parameter and up to the second.
QString Fill_Sql(bool range = false);
// Whether the table is there and filled (the fill's record).
bool Whole(Connection& c);
// The sale lines the upgrade fills the table for at once (more are filled
// in steps).
constexpr int Fill_At_Once = 20000;
// Whether the table is there and not yet filled (the steps have work).
bool Fill_Pending(Connection& c);

// The fill in steps, in the order of the receipt numbers: each step one
// transaction writing the rows of the receipts of the next lines and
// moving the fill's mark (the last number done, a row of the upgrade's
// progress table) past them; the step that finds no line left records the
// fill. A fill stopped between steps, or cut by the program's end, goes on
// from its mark; the trigger keeps every receipt written meanwhile, and the
// fill leaves the rows it finds. A sale writes nothing a step reads but its
// own receipt, which is past the mark as a rule.
class Fill {
public:
    // Reads the mark and the numbers the fill runs over.
    explicit Fill(Connection& c);
    bool Whole() const { return m_whole; }
    // The share of the numbers filled (0 to 1).
    double Done() const;
    // One step: the receipts of about `lines` lines (the last receipt
    // whole). Returns the lines it took (0 at the end).
    int Step(int lines);

private:
    Connection& m_c;
    bool m_whole = false;
    qint64 m_mark = 0;
    qint64 m_first = 0;
    qint64 m_last = 0;
};

} // namespace Receipt_Rows
