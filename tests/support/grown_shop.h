#pragma once
// A shop grown by a number of rows in every table that grows with a shop's
// business: for tests that open the same window on a shop and on one ten
// times larger and compare what the engine read for it.
//
// The items, members, sale lines, payments and purchase lines are written as
// a shop writes them (make_bench_shop's proportions: receipts of four lines
// over the last 30 days, today among them, on two tills, each fifth a
// member's; purchase orders of 20 lines), so that a look-up by a day, a till,
// a receipt or an order reads what it reads in a shop. Every other table of
// the database gets rows made from its columns' types (a distinct text and
// number in each row, dates over the last 30 days), unless it is one of
// Small_Shop_Tables: a table added later grows with the rest unless it is
// named there.
#include "core/connection.h"

#include <QStringList>

// The tables that stay small whatever the shop's business: one-row
// settings, pick lists, employees, warehouses, taxes, accounts, levels and
// rules, the upgrade's own marks, and the item search tables (the items'
// triggers write them).
const QStringList& Small_Shop_Tables();

// Adds n items, n members, n receipts (4n sale lines and n payments), n
// purchase lines and n rows of every other table not in Small_Shop_Tables.
// The warehouse named writes the items, lines and purchase lines.
void Grow_Shop(Connection& c, int n, const QString& warehouse);
