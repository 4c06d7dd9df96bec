#include "sales/return_exchange_link.h"

namespace {

Return_Grid_Picker& gridPicker()
{
    static Return_Grid_Picker picker;
    return picker;
}

Return_Grid_Line_Builder& lineBuilder()
{
    static Return_Grid_Line_Builder builder;
    return builder;
}

} // namespace

void Set_Return_Grid_Picker(Return_Grid_Picker picker) { gridPicker() = std::move(picker); }

bool Open_Return_Grid_Picker(const Return_Grid_Target& target, const QString& searchText, const QString& warehouse)
{
    if (!gridPicker()) return false;
    gridPicker()(target, searchText, warehouse);
    return true;
}

void Set_Return_Grid_Line_Builder(Return_Grid_Line_Builder builder) { lineBuilder() = std::move(builder); }

bool Build_Return_Grid_Line(TDataSet& item, const Return_Grid_Target& target)
{
    if (!lineBuilder()) return false;
    lineBuilder()(item, target);
    return true;
}
