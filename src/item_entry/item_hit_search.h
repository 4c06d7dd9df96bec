#pragma once
// The search behind the live hit list of the barcode box: the first 50
// items whose barcode or name (with the pinyin search on, also the short
// code or article number) contain the typed text, letter case ignored, in
// the chosen warehouse.
//
// A containing search has no index to use and reads the whole item table
// (over a second at a million items), so it is done in parts whose cost does
// not grow with the table:
//  1. Prefix passes: the items whose column starts with the text, found on
//     the UPPER(column) indexes (a column without its index is left to the
//     containing pass). These come first in the list.
//  2. The containing pass, over slices of the item ids (a few milliseconds
//     each, in id order), until 50 items are found or the table ends.
// Start() runs the prefix passes and the first slice; the caller runs the
// further slices with Step() while nothing else is waiting (the sales window
// stops as soon as the text changes).
#include "core/connection.h"
#include "sale_model/sale_rules.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class QObject;

struct Lookup_Rows;

class Item_Hit_Search {
public:
    static constexpr int Max_Hits = 50;

    struct Query {
        QString text;        // trimmed, not empty
        bool pinyin = false; // also the short code (JIAN_MA) and the article number (HUO_HAO)
        QString warehouse;   // empty: every warehouse
    };

    // The first hits: prefix passes and one slice of the containing pass.
    void Start(Connection& c, const Query& query);
    // One more slice; returns true when it added hits.
    bool Step(Connection& c);
    bool Done() const { return m_done; }
    const QList<Hit_Row>& Hits() const { return m_hits; }
    const Query& Current_Query() const { return m_query; }
    // Rows read per slice (grows or shrinks to keep a slice near its time).
    int Slice_Span() const { return m_span; }

private:
    void addRows(const Lookup_Rows& rows);
    void prefixPass(Connection& c, const QString& column);
    void nextSlice(Connection& c);

    Query m_query;
    QList<Hit_Row> m_hits;
    QSet<qlonglong> m_ids;
    qlonglong m_nextId = 0;   // the containing pass goes on from this id
    bool m_done = true;
    int m_span = 4096;
};

// Starts the search on the shared connection's database, off the window's
// thread (a session kept for the hit searches, waited for as a scan is:
// widgets/database_wait.h, Run_Command_Waiting; Esc gives it up: false). A
// database failure ends it with its message shown (the dialog service);
// false then.
bool Start_Hit_Search(Item_Hit_Search& search, const Item_Hit_Search::Query& query);
// Runs a started search's further slices from owner's event loop, one each
// turn, while wanted() holds (the caller ends it when its text changed, an
// entry was read or picked, or the window closed); shown() after each slice
// that added hits. Each slice runs off the window's thread as the start
// does. A database failure, or the wait given up, ends the search with the
// hits found so far.
void Continue_Hit_Search(QObject* owner, Item_Hit_Search& search, std::function<bool()> wanted,
                         std::function<void()> shown);
