/*
 * Keeps one replaceable callback for each window the catalogue opens, and a table of receivers for
 * picked item rows, looked up by caller key. A request to open goes out through the callback, and
 * chosen rows come back through the table to whichever receiver holds the key at that moment. The
 * picker targets registered at the end feed the shared item picker's picks into the same table.
 */
#include "catalogue/catalogue_links.h"

#include "window_base/picker_targets.h"

#include <QHash>

namespace {
Item_Picker_Opener& opener()
{
    static Item_Picker_Opener o;
    return o;
}
QHash<QString, Picked_Items_Target>& targets()
{
    static QHash<QString, Picked_Items_Target> t;
    return t;
}
} // namespace

void Set_Catalogue_Item_Picker(Item_Picker_Opener o) { opener() = std::move(o); }

bool Open_Catalogue_Item_Picker(const Item_Picker_Call& call)
{
    // A registered opener takes precedence; without one the call becomes a request to the shared
    // item picker, whose result is returned.
    if (opener()) {
        opener()(call);
        return true;
    }
    Item_Picker_Request request;
    request.callerKey = call.callerKey;
    request.searchText = call.searchText;
    request.warehouse = call.warehouse;
    request.hideCategoryPanel = call.hideLeftPanel;
    return Open_Item_Picker(request);
}

void Register_Picked_Items_Target(const QString& callerKey, Picked_Items_Target target)
{
    // Keys are lower-cased here and on delivery, so "Form_Item" and "form_item" meet. A second
    // registration replaces the first, and an empty target removes the key.
    if (target) targets().insert(callerKey.toLower(), std::move(target));
    else targets().remove(callerKey.toLower());
}

bool Deliver_Picked_Items(const QString& callerKey, const QList<Picked_Item_Row>& rows, bool* closePicker)
{
    const auto it = targets().constFind(callerKey.toLower());
    // On false, closePicker is left as the caller set it.
    if (it == targets().constEnd() || !it.value()) return false;
    const bool close = it.value()(rows);
    if (closePicker) *closePicker = close;
    return true;
}

namespace {
Stock_Change_Opener& stockChange()
{
    static Stock_Change_Opener o;
    return o;
}
std::function<void()>& itemImport()
{
    static std::function<void()> o;
    return o;
}
} // namespace

void Set_Catalogue_Stock_Change(Stock_Change_Opener o) { stockChange() = std::move(o); }

bool Open_Catalogue_Stock_Change(const Stock_Change_Call& call)
{
    if (!stockChange()) return false;
    stockChange()(call);
    return true;
}

void Set_Catalogue_Item_Import(std::function<void()> o) { itemImport() = std::move(o); }

bool Open_Catalogue_Item_Import()
{
    if (!itemImport()) return false;
    itemImport()();
    return true;
}

namespace {
// The picker hands its current row to the catalogue window of the key, as
// one row of column values.
Picker_Close Deliver_Picker_Row(const QString& key, Picker_Pick& pick)
{
    Picked_Item_Row row;
    for (int i = 0; i < pick.item.FieldCount(); ++i) {
        const TField* f = pick.item.Fields(i);
        // Upper-case names are the keys receivers look up; if two columns share a name, the later
        // value stays.
        row.insert(f->FieldName().toUpper(), f->Value());
    }
    bool close = true;
    if (!Deliver_Picked_Items(key, {row}, &close)) return Picker_Close::Stop;
    return close ? Picker_Close::Unless_Keep_Open : Picker_Close::Stop;
}

// Registered during static initialisation; the receiver is looked up only at each pick, so its
// window may register later.
const Picker_Target_Token itemEditorTarget = Register_Item_Picker_Target(
    Picker_Key::Item_Editor, [](Picker_Pick& pick) { return Deliver_Picker_Row(QStringLiteral("form_item"), pick); });
const Picker_Target_Token priceBreakTarget = Register_Item_Picker_Target(
    Picker_Key::Price_Breaks,
    [](Picker_Pick& pick) { return Deliver_Picker_Row(QStringLiteral("form_duo_ji_jia_ge"), pick); });
} // namespace
