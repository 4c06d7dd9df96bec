// An item chosen in the item picker put on the open sale: the picker gathers
// the item's values and the sale's terms, the sale builds the line
// (Picked_Item_Line) and posts it as a scanned line is posted.
#include "sales/unit_sales.h"

#include "window_base/picker_targets.h"

bool Tform_sales::Add_Picked_Line(const Item_Record_Values& item, const Picked_Line_Terms& terms)
{
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active()) ds->Open();
    const Sale_Model& sale = Sale_Now();
    // The line that takes the item: the current one or the item's first,
    // when the shop merges the same item.
    int row = -1;
    if (terms.entry.mergeSameItem && Locate_Merge_Line(*ds, item.itemId)) row = ds->RecNo() - 1;
    const bool grows = row >= 0 && row < sale.lines.size();
    return Post_Sale_Line(Picked_Item_Line(item, terms, grows ? &sale.lines[row] : nullptr), grows ? row : -1);
}
