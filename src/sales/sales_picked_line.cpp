// An item chosen in the item picker put on the open sale: the picker gathers
// the item's values and the sale's terms, the sale builds the line
// (Picked_Item_Line) and puts it on as a scanned line is put on.
#include "sales/unit_sales.h"


bool Tform_sales::Add_Picked_Line(const Item_Record_Values& item, const Picked_Line_Terms& terms)
{
    const Sale_Model& sale = Sale_Now();
    // The line that takes the item: the current one or the item's first,
    // when the shop merges the same item.
    const int row = terms.entry.mergeSameItem ? Sale_Merge_Line(sale, item.itemId) : -1;
    const bool grows = row >= 0 && row < sale.lines.size();
    return Put_Sale_Line(Picked_Item_Line(item, terms, grows ? &sale.lines[row] : nullptr), grows ? row : -1,
                         terms.quantityBreaksRead ? &terms.quantityBreaks : nullptr);
}
