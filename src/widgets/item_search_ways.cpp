/*
 * Asks for the wanted search sources off the window's thread and reports neither when that read
 * fails.
 */
#include "widgets/item_search_ways.h"

#include "widgets/window_reads.h"

#include <memory>

Item_Search_Ways Read_Item_Search_Ways(Connection& c, bool table, bool fragments)
{
    if (!table && !fragments) return {};
    // Shared with the lambda, so the result lives as long as either holds it.
    auto ways = std::make_shared<Item_Search_Ways>();
    if (!Read_Off_Window_Thread(c, [ways, table, fragments](Connection& own) {
            if (table) ways->searchTable = Item_Search_Table_Ready(own);
            if (fragments) ways->fragments = Item_Fragments_State(own);
        }))
        return {};
    return *ways;
}
