#pragma once
// One sale per receipt number. The receipt number comes from the generator
// S_LIU_SHUI_HAO_ID; a server killed and started again can lose the
// generator's last steps (a number taken by a settle that is written after
// the restart, or whose commit outlived the step), and hand a number out
// again. So the database itself refuses a second sale under a number: a
// unique index on the payment rows of sales (business type 0, a number
// above 0; top-ups and change credited to a member, number 0, stay apart),
// made by the upgrade. A settle that meets a taken number moves the
// generator past the highest number stored, takes the next and goes on
// (checkout/settle.h).
//
// A database of an older version may already hold two sales under one
// number: the upgrade gives every one but the first (by time, then row) a
// number of its own before it makes the index, with its lines, its delivery
// and its debt, told apart from the other sale's by their time, which the
// settle writes alike on all of a sale's rows. A sale whose time another
// sale of the number shares cannot be told apart: its payment row alone
// moves, its lines stay where they are (nothing is lost, the day adds up).
// Each move is logged, old number and new.
#include "core/connection.h"

#include <QString>
#include <functional>

namespace Receipt_Numbers {

// The unique index of the sales' receipt numbers and its definition.
inline const QString Index = QStringLiteral("ZHI_FU_BIAO_DAN_HAO_WEI_YI");
QString Index_Ddl();

// The highest receipt number a sale's payment row holds (0: none), read
// down the index, and its statement.
int Highest_Stored(Connection& c);
QString Highest_Stored_Sql();
// The next receipt number, taken after the generator was moved past the
// highest number stored (when it is behind it): for a settle that met a
// taken number. Outside a transaction.
int Next_Free(Connection& c);
// True for the engine's refusal of a second sale under a number.
bool Is_Taken(const DbError& e);

// The upgrade's step: makes the index where it is missing (makeIndex runs
// its definition; DbError as the engine gave it), first giving the later
// sales of a number stored twice their own numbers (above). An index the
// engine cannot make now (another till holds the table) is left for the
// next start. Returns the sales that took a new number.
int Ensure_One_Sale_Per_Number(Connection& c, const std::function<void(const QString& ddl)>& makeIndex);

} // namespace Receipt_Numbers
