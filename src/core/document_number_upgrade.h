#pragma once
// The upgrade's step that makes every document number unique in the
// database (core/document_numbers.h): the unique index of the sales'
// receipt numbers and the table of the numbers of orders, count sheets and
// transfers, each made once.
//
// A database of an older version may already hold two documents under one
// number (a generator's steps lost with a killed server). Before the index
// or the table is made, every such document but the first is given a number
// of its own, above every number stored, nothing lost:
//
// - a sale: its payment row (one per sale) takes the new number, and with
//   it every line, delivery and debt of the number that is its own. A row
//   is the sale's whose time is that sale's alone (the settle writes one
//   time on all of a sale's rows, also where each row committed alone);
//   among sales of one time, the sale whose payment row the same
//   transaction wrote (Firebird's RDB$RECORD_VERSION, the transaction of a
//   row's version); then the sale of the same till. A row none of these
//   tells apart stays with the first of the sales it may belong to.
// - an order, a count sheet or a transfer (many lines under a number, and
//   no row of its own): its lines are known by the transaction that wrote
//   them with the document's mark and its number (core/document.h: the
//   mark is written in the document's own transaction, with the number the
//   document is known by). Each marked document but the first
//   takes a new number with its lines; a line of no marked transaction
//   (written by an older version, each line perhaps committed alone, or
//   changed since by a statement over many rows) stays under the number:
//   nothing is split on a guess.
//
// What was renumbered is appended to the upgrade's log file in the program
// folder (Upgrade_Log_Relative_Path) and kept for the main window, which
// tells it after the login (Take_Renumbered, Renumbered_Text).
#include "core/connection.h"

#include <QList>
#include <QString>
#include <functional>

namespace Document_Numbers {

// One document the upgrade gave a new number.
struct Renumbered {
    QString caption;   // "小票号"
    qint64 from = 0;
    qint64 to = 0;
    // What moved with it ("收银台 01 2024-05-06 10:01:00 的销售，2 行商品、送货、欠款").
    QString what;
    // Rows of the number that could not be told apart (they stayed under it).
    int leftUnder = 0;
};

// The step (see above). makeIndex runs the receipt index's definition
// (DbError as the engine gave it); an index or table the engine cannot make
// now (another till holds the table) is left for the next start.
void Ensure_Unique_Document_Numbers(Connection& c, const std::function<void(const QString& ddl)>& makeIndex);

// The documents renumbered by this process's upgrades and not yet told;
// taken, they are forgotten.
QList<Renumbered> Take_Renumbered();
// What the clerk is told of them (Chinese, old and new numbers).
QString Renumbered_Text(const QList<Renumbered>& renumbered);
// The log file, relative to the program folder.
extern const QString Upgrade_Log_Relative_Path;

} // namespace Document_Numbers
