#pragma once
// What an item search may read from (core/schema_upgrade.h): the narrow
// search table and the fragment index, each ready only once the upkeep
// behind the till (or another till's) has filled it, and not while it is
// checked after a session that did not end. Asked fresh as each search
// starts (another till may be filling or checking them meanwhile), off the
// window's thread from a window (Read_Off_Window_Thread,
// widgets/window_reads.h): a quick answer without a turn of the loop, a slow
// one with the notice. Given up, neither: the search reads by the plain
// scan, which finds the same rows.
#include "core/connection.h"
#include "core/schema_upgrade.h"

struct Item_Search_Ways {
    bool searchTable = false;                 // Item_Search_Table_Ready
    Item_Index fragments = Item_Index::Missing;   // Item_Fragments_State
};

// Each asked only when wanted (the other stays as it is by default).
Item_Search_Ways Read_Item_Search_Ways(Connection& c, bool table, bool fragments);
