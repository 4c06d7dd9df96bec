#pragma once
// The shop and the till this machine books its money under: the shop's name
// (the settings' Shop_Name: GONG_SI_XIN_XI_BIAO's, or what the machine's own
// "settings\company.ini" gives on a machine that is not the database server)
// and the till number ("Privates\cashier_id.ini" [Cashier] ID).
//
// A new machine knows neither. Every road that takes money (a sale, a
// member top-up, a repayment, an income or expense) asks them first
// (Ensure_Till_Identity; the sales window asks with its own boxes,
// Ask_Till_Identity), so no payment is ever stored under an empty till or
// shop and the hand-over, which sums this till's payments, counts it.
#include "core/value_kinds.h"

#include <QString>

class Connection;

// The two as a road knows them.
struct Till_Identity {
    QString shop;
    QString till;
};

// The till number file's ID as stored (empty when there is none). Read again
// only when the file changed since the last read.
QString Till_Number_In_File();
// Stores the shop name where this machine keeps it (see above). Database
// errors are raised (DbError), a file that cannot be written too
// (File_Write_Error).
void Store_Shop_Name(const QString& name);

// The shop's name as the shop's database holds it now (GONG_SI_XIN_XI_BIAO,
// as stored; empty when it has none).
QString Stored_Shop_Name(Connection& c);
// Names the shop when it has no name yet, in one transaction: the row's
// name when it is empty (the row made when there is none). A shop another
// till named first keeps its name. Returns the shop's name afterwards.
QString Claim_Shop_Name(Connection& c, const QString& name);

// Asks what id lacks, each until it is answered: the shop name ("店铺名称")
// when id.shop is blank, then the till number ("收银台编号") when id.till is
// blank. The shop is named once for the shop, on every till: its name as the
// database holds it now is read first, and what another till answered is
// taken without a question; an answer names the shop only while it has no
// name (Claim_Shop_Name: a till answering after another keeps the other's
// name and is told so). The till number stays this machine's. An empty answer
// is told ("店铺名称不能为空！", "收银台编号不能为空！") and asked again, so is an
// answer its kind refuses (Value_Kind::Shop_Name, Value_Kind::Till_Number:
// the input box asks again itself). Each answer is stored at once (the
// shop's row, the till number file) and put into the settings in force and
// into id. The database's work runs off the window's thread (Esc gives it
// up). False when a question was cancelled or an answer could not be stored
// (the user was told why); what was answered before stays stored.
bool Ask_Till_Identity(Till_Identity& id);
// The road outside the sales window: asks on the settings' shop name and the
// till number file; after an answer the settings are loaded again, so the
// open windows show the shop and till. True when both are known.
bool Ensure_Till_Identity();
