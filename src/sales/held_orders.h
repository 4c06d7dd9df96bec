#pragma once
// Held orders: an open sale parked as a file "orders\<name>.ord" (the sale's
// lines in the CSV format, every value quoted where needed and numbers at
// full precision), listed, previewed and taken back by the take-back window
// (unit_unhold_order.h). The hold itself is Tform_sales::BitBtn_Hold_OrderClick.
//
// A held file is written from the open sale's lines (Write_Held_Order) and
// read back into lines (Held_Order_Lines of the rows the file was read
// into): the columns of the sale's lines table after ID, the field names as
// the header, so a file of any version reads back into the same lines and
// the same lines write the same bytes.
#include "core/dataset.h"
#include "sale_model/order_money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The folder of the held files (program folder + "orders/"), created when
// missing.
QString Held_Orders_Folder();
// The file of a held order.
QString Held_Order_Path(const QString& name);
// The names of the held files in the folder and its subfolders (without
// folder and extension), newest default names first (descending order).
QStringList Held_Order_Names();

// The default name of a hold at that moment: "yyyyMMdd_HHmmss".
QString Default_Held_Order_Name(const QDateTime& at);
// The name a typed answer gives: trimmed; blank gives the default. Empty
// when the name is refused (a path separator, "..", a control character),
// with *refusal set to the message.
QString Held_Order_Name_Of(const QString& typed, const QDateTime& at, QString* refusal);

// The clock of the hold's default name (tests may set their own; empty
// restores the local clock).
void Set_Held_Order_Clock(std::function<QDateTime()> clock);
QDateTime Held_Order_Now();

// Writes the lines as the held file (replacing it); false, with the
// message shown, when it cannot be written.
bool Write_Held_Order(const QList<Order_Money_Line>& lines, const QString& file);
// The lines of a table a held file was read into (the take-back's preview),
// in its order.
QList<Order_Money_Line> Held_Order_Lines(TDataSet& rows);
