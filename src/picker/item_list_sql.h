#pragma once
// The statements of the item picker's list: which items (all active ones, a
// search, one category, one barcode), in which warehouse, in which order.
// Conditions and order run in SQL; what the user typed is bound.
#include <QString>
#include <QVariantMap>

struct Picker_List_Filter {
    enum class Mode { All, Search, Category, Barcode };
    Mode mode = Mode::All;
    QString text;           // the search text, the category or the barcode
    QString warehouse;      // the warehouse restriction (trimmed); empty: every warehouse
    bool bySales = false;   // units sold, highest first; otherwise by ID
    // A text search may start from the item search table (lookup_sql.h):
    // the database has it (Item_Search_Table_Ready).
    bool searchTable = false;
    // A text of three characters or more may start from the item search
    // index (core/item_fragments.h): the database has it (Item_Fragments_Ready);
    // whole: filled for every item (else the items its fill has not reached
    // yet are read by the plain containing scan).
    bool fragments = false;
    bool fragmentsWhole = true;
};

// The columns the picker and its targets read.
extern const char* const Item_List_Columns;
// The fields searched by a text search: the shown fields but the first.
extern const char* const Item_Search_Fields[9];

// " from ..." of the filter: the item table, or for a text search the items
// found through the item search index or, for a shorter text that cannot
// be a number, the item search table (as T).
QString Item_List_From(const Picker_List_Filter& filter);
// " where ..." of the filter, with its parameters (S, LEI_BIE, CANG_KU).
QString Item_List_Where(const Picker_List_Filter& filter, QVariantMap* params);
// " order by ..." of the filter.
QString Item_List_Order(const Picker_List_Filter& filter);
// The rows: "select [first n] <columns> from SHANG_PIN_BIAO where ... order by ...";
// first 0: no limit. A text search's rows also carry LIST_ROWS and
// LIST_STOCK, the count and stock total of every row it finds (one pass).
QString Item_List_Statement(const Picker_List_Filter& filter, int first, QVariantMap* params);
// The same rows without the count and total: the engine hands the first
// of them over as soon as they are sorted, not after counting every one.
QString Item_List_Rows_Statement(const Picker_List_Filter& filter, int first, QVariantMap* params);
// Row count and stock total of the same rows: "select count(*) as N, sum(KU_CUN_SHU_LIANG) as TOTAL ...".
QString Item_List_Total_Statement(const Picker_List_Filter& filter, QVariantMap* params);
