#include "catalogue/catalogue_links.h"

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
    if (!opener()) return false;
    opener()(call);
    return true;
}

void Register_Picked_Items_Target(const QString& callerKey, Picked_Items_Target target)
{
    if (target) targets().insert(callerKey.toLower(), std::move(target));
    else targets().remove(callerKey.toLower());
}

bool Deliver_Picked_Items(const QString& callerKey, const QList<Picked_Item_Row>& rows, bool* closePicker)
{
    const auto it = targets().constFind(callerKey.toLower());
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
