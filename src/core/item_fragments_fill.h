#pragma once
// The fill of the item search index (core/item_fragments.h) for the items
// there are, after the upgrade that makes it: in steps, each one
// transaction writing the fragments of the next items (in the order of
// their keys, whole blocks) and moving the fill's mark past them. A fill
// stopped between steps goes on from its mark at the next start; the
// triggers keep every item changed meanwhile, and a bit set twice is set
// once, so nothing is lost or doubled. Until the fill is whole, a search
// reads the items above the mark by the plain containing scan.
//
// The same steps check the index against the items after a session that
// did not end (the program killed, the machine's power cut) on a database
// whose engine ran in the program: a start finds the session's mark left
// (the main window's), and the fill begins again from the first key as a
// check (Item_Fragments_Check_Begin). A check's step first brings each item's search text in its
// keys up to date with the item (a row missing, a text that differs, a row
// of an item no longer there), then gives every fragment's row the bits its
// items' texts want, writing only the rows that lack one. Until the check
// is through, a search reads the items above its mark by the plain
// containing scan, as during a fill: it finds what it must meanwhile.
#include "core/connection.h"

// The items the upgrade fills at once (a shop of more fills in steps).
constexpr int Item_Fragments_Few = 2000;

// Whether the index is filled for every item (the upgrade's record).
bool Item_Fragments_Whole(Connection& c);
// Whether the fill has work: the index's tables are there and not filled
// for every item (the upgrade left the fill to the steps, a fill or check
// stopped, a check begun).
bool Item_Fragments_Fill_Pending(Connection& c);

// Begins the fill again from the first key as a check (after a session
// that did not end; one transaction). Nothing on a database without the
// index. A check already under way goes on from its mark where the
// database writes through (forced writes: what a session committed is on
// the disk, the check's steps too, whatever ended it); on one that does not,
// an end may have lost what was written since the last flush, anywhere,
// and the check begins again from the first key.
void Item_Fragments_Check_Begin(Connection& c);
// Whether the fill under way is a check (Item_Fragments_Check_Begin).
bool Item_Fragments_Checking(Connection& c);

class Item_Fragments_Fill {
public:
    // Reads the mark and the range of keys the fill runs over.
    explicit Item_Fragments_Fill(Connection& c);
    bool Whole() const { return m_whole; }
    bool Checking() const { return m_check; }
    // Whether the steps also write the items' search rows (the search
    // table's own fill, above).
    bool Filling_Search_Table() const { return m_searchRows; }
    // Whether no more than n items are left to fill.
    bool Left_At_Most(int n);
    // The share of the keys filled (0 to 1).
    double Done() const;
    // One step: the fragments of about `items` items (to their block's
    // end), in one transaction (run again on a conflict with another till).
    // The step that finds no item left records the index whole. Returns the
    // items written.
    int Step(int items);

private:
    QString keyTable() const;
    Connection& m_c;
    bool m_whole = false;
    bool m_check = false;
    bool m_searchRows = false;
    qint64 m_mark = 0;
    qint64 m_first = 0;
    qint64 m_last = 0;
};
