#pragma once
// Held orders: an open sale parked as a file "orders\<name>.ord" (the sale's
// lines in the CSV format, every value quoted where needed and numbers at
// full precision), listed, previewed and taken back by the take-back window
// (unit_unhold_order.h). The hold itself is Tform_sales::BitBtn_Hold_OrderClick.
#include <QDateTime>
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
