// The sales window's use of the item picker: its openers (several hits for
// an entry, the select button, a double click or a blank in the empty entry)
// open the picker with the key "memdataset_sales" and the sale's warehouse;
// the chosen items become lines of the open sale.
#include "checkout/open_sale.h"
#include "picker/picked_lines.h"
#include "window_base/picker_targets.h"
#include "picker/unit_select_item.h"
#include "sales/unit_sales.h"

namespace {

Picker_Close Pick_Into_Sale(Picker_Pick& pick)
{
    Open_Sale* sale = Open_Sale_Window();
    if (!sale) return Picker_Close::Stop;
    Picked_Line_Target target = Sale_Line_Target(*sale);
    // A locked sale is emptied before the sale's boxes are read.
    target.clearLockedSale();
    return Pick_Into_Line_Target(pick, target, Picked_Sale_Values_Of(*sale));
}

const bool Sales_Opener_Installed = [] {
    Set_Item_Picker_Opener([](const QString& searchText, const QString& warehouse) {
        if (!Open_Sale_Window()) return;
        const Picker_Target_Token token = Register_Item_Picker_Target(Picker_Key::Sales, Pick_Into_Sale, [] {
            if (Open_Sale* sale = Open_Sale_Window()) sale->Clear_Entry();
        });
        Item_Picker_Request request;
        request.callerKey = Picker_Key_Text(Picker_Key::Sales);
        request.searchText = searchText;
        request.warehouse = warehouse;
        Open_Item_Picker(request);
    });
    return true;
}();

} // namespace
