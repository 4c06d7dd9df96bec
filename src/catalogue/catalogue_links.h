#pragma once
// The catalogue's roads to windows built elsewhere, without knowing them:
// each of those windows registers how it is opened, and until it does,
// opening it does nothing (the call returns false).
//
// The item picker: the picker registers how it is opened, and hands the rows
// the user chose to the catalogue window that asked, by its caller key
// ("form_item": the item editor; "form_duo_ji_jia_ge": the quantity-break
// window). Until a picker registers, opening it does nothing.
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

struct Item_Picker_Call {
    QString callerKey;       // Item_Picker_Caller_Key
    QString searchText;      // Edit_Search_Text ("" for none)
    QString warehouse;       // the picker's ComboBox_CANG_KU
    bool hideLeftPanel = false;
};
using Item_Picker_Opener = std::function<void(const Item_Picker_Call&)>;

// The picker registers its opener (an empty one takes it back).
void Set_Catalogue_Item_Picker(Item_Picker_Opener opener);
// Opens the picker modally; false when no picker is registered.
bool Open_Catalogue_Item_Picker(const Item_Picker_Call& call);

// One chosen item row: column name (upper case) -> value.
using Picked_Item_Row = QVariantMap;
// A catalogue window's reception of chosen rows for its key; returns true
// when the picker may close (false: it stays open for more).
using Picked_Items_Target = std::function<bool(const QList<Picked_Item_Row>&)>;
void Register_Picked_Items_Target(const QString& callerKey, Picked_Items_Target target);
// What the picker calls when the user chose rows for a key. Returns false
// when no open window takes the key (nothing happened); closePicker tells
// whether the window lets the picker close.
bool Deliver_Picked_Items(const QString& callerKey, const QList<Picked_Item_Row>& rows, bool* closePicker = nullptr);

// The stock change window (inventory), on its add page for one item.
struct Stock_Change_Call {
    QString itemId, barcode, name, unit, spec, cost, warehouse;
};
using Stock_Change_Opener = std::function<void(const Stock_Change_Call&)>;
void Set_Catalogue_Stock_Change(Stock_Change_Opener opener);
bool Open_Catalogue_Stock_Change(const Stock_Change_Call& call);

// The item import window (created once, brought forward later).
void Set_Catalogue_Item_Import(std::function<void()> opener);
bool Open_Catalogue_Item_Import();
