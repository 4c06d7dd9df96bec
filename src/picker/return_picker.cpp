// The item picker's return and exchange targets: the return and exchange
// window opens the picker for one of its grids ("memdataset_return",
// "memdataset_exchange"), and its barcode entry builds the line of a found
// item, both through the hooks of sales/return_exchange_link.h.
#include "checkout/open_sale.h"
#include "picker/picked_lines.h"
#include "picker/picker_targets.h"
#include "sales/return_exchange_link.h"

namespace {

Picked_Line_Target Grid_Target(const Return_Grid_Target& t)
{
    return t.exchange ? Exchange_Line_Target(*t.lines, t.entry, t.salesman)
                      : Return_Line_Target(*t.lines, t.entry, t.salesman);
}

Picked_Sale_Values Sale_Values()
{
    Open_Sale* sale = Open_Sale_Window();
    return sale ? Picked_Sale_Values_Of(*sale) : Picked_Sale_Values{};
}

const bool Return_Targets_Installed = [] {
    Set_Return_Grid_Line_Builder([](TDataSet& item, const Return_Grid_Target& target) {
        Pick_Into_Line(item, Grid_Target(target), Sale_Values());
    });
    Set_Return_Grid_Picker([](const Return_Grid_Target& target, const QString& searchText, const QString& warehouse) {
        const Picker_Key key = target.exchange ? Picker_Key::Exchange : Picker_Key::Return;
        const Picker_Target_Token token = Register_Item_Picker_Target(
            key, [target](Picker_Pick& pick) { return Pick_Into_Line_Target(pick, Grid_Target(target), Sale_Values()); },
            Clear_And_Focus(target.entry));
        Item_Picker_Request request;
        request.callerKey = Picker_Key_Text(key);
        request.searchText = searchText;
        request.warehouse = warehouse;
        Open_Item_Picker(request);
    });
    return true;
}();

} // namespace
