/*
 * Holds the one installed builder of return and exchange grid lines and forwards each build
 * request to it, giving false while none is installed.
 */
#include "sales/return_exchange_link.h"

namespace {

Return_Grid_Line_Builder& lineBuilder()
{
    static Return_Grid_Line_Builder builder;
    return builder;
}

} // namespace

void Set_Return_Grid_Line_Builder(Return_Grid_Line_Builder builder) { lineBuilder() = std::move(builder); }

bool Build_Return_Grid_Line(TDataSet& item, const Return_Grid_Target& target, const Scan_Item_Inputs* inputs)
{
    return lineBuilder() && lineBuilder()(item, target, inputs);
}
