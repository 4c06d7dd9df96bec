/*
 * Opens the item picker for one of three callers and routes what is picked back to that caller's
 * lines or boxes. The caller's key selects a pick function, which is registered under that key
 * before the picker opens. An unknown key or a missing dataset returns false with nothing
 * registered or opened.
 */
#include "inventory/inventory_picker.h"

#include "window_base/picker_targets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

bool Open_Inventory_Item_Picker(const Inventory_Picker_Call& call)
{
    const std::optional<Picker_Key> key = Picker_Key_Of(call.callerKey);
    if (!key) return false;
    // The boxes may go while the picker is open (the window closed): guard them.
    QPointer<QLineEdit> entry(call.entry);
    QPointer<QComboBox> source(call.source), target(call.target);
    TDataSet* lines = call.lines;
    Picker_Target pick;
    switch (*key) {
    case Picker_Key::Count_Sheet:
        if (!lines) return false;
        // The dataset is held by plain pointer, so it must outlive the registered function. The
        // entry box is passed on for single-row picks; otherwise null goes instead.
        pick = [lines, entry](Picker_Pick& p) {
            return Pick_Into_Count_Line(p.item, *lines, p.singleRow ? entry.data() : nullptr);
        };
        break;
    case Picker_Key::Transfer:
        if (!lines) return false;
        // A box destroyed meanwhile arrives as null through its QPointer.
        pick = [lines, entry, source, target, names = call.warehouseNames](Picker_Pick& p) {
            return Pick_Into_Transfer_Line(p.item, *lines, source.data(), target.data(), names,
                                           p.singleRow ? entry.data() : nullptr);
        };
        break;
    case Picker_Key::Stock_Change: {
        // The closure keeps its own copy of this struct, as the local one ends with the case.
        Stock_Change_Boxes boxes{call.barcode, call.name, call.unit, call.spec, call.itemId, call.warehouseBox, call.price,
                                 call.quantity};
        pick = [boxes](Picker_Pick& p) { return Pick_Into_Stock_Change_Boxes(p.item, boxes); };
        break;
    }
    default:
        return false;
    }
    // The token needs a name: an unnamed result would be destroyed before Open_Item_Picker runs.
    const Picker_Target_Token token = Register_Item_Picker_Target(*key, pick, [entry] {
        // Clear_And_Focus returns a function, which is called at once.
        if (entry) Clear_And_Focus(entry.data())();
    });
    Item_Picker_Request request;
    request.callerKey = call.callerKey;
    request.searchText = call.searchText;
    request.warehouse = call.warehouse;
    request.warehouseVisible = call.warehouseVisible;
    request.warehouseEnabled = call.warehouseEnabled;
    return Open_Item_Picker(request);
}
