// The line of an item picked or scanned in the return and exchange window:
// built for its return or exchange grid as a picked item is (picked_lines.h),
// through the hook of sales/return_exchange_link.h; the window registers its
// picker targets itself.
#include "checkout/open_sale.h"
#include "picker/picked_lines.h"
#include "sales/return_exchange_link.h"

namespace {

const bool Return_Line_Builder_Installed = [] {
    Set_Return_Grid_Line_Builder([](TDataSet& item, const Return_Grid_Target& t, const Scan_Item_Inputs* inputs) {
        const Picked_Line_Target target = t.exchange ? Exchange_Line_Target(*t.lines, t.entry, t.salesman)
                                                     : Return_Line_Target(*t.lines, t.entry, t.salesman);
        Open_Sale* sale = Open_Sale_Window();
        const Picked_Sale_Values values = sale ? Picked_Sale_Values_Of(*sale) : Picked_Sale_Values{};
        return Pick_Into_Line(item, target, values, inputs) != Picked_Line_Result::Stopped;
    });
    return true;
}();

} // namespace
