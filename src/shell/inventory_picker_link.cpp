/*
 * Keeps one function pointer to the item picker and forwards opening calls through it, answering
 * false while it is null.
 */
#include "shell/inventory_picker_link.h"

namespace {
Inventory_Picker_Opener& opener()
{
    static Inventory_Picker_Opener o = nullptr;
    return o;
}
} // namespace

void Set_Inventory_Item_Picker(Inventory_Picker_Opener o) { opener() = o; }

bool Open_Inventory_Item_Picker(const Inventory_Picker_Call& call)
{
    return opener() ? opener()(call) : false;
}
