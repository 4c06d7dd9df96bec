#pragma once
// The inventory windows' road to the item picker, without knowing it: the
// picker's unit installs the opener; a count sheet, a transfer sheet or the
// write-off page calls it with what the chosen items are written into. Until
// a picker installs itself, opening does nothing (false).
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;
class TDataSet;

struct Inventory_Picker_Call {
    QString callerKey;                 // "memdataset_stocks", "memdataset_trans", "form_stock_change"
    QString searchText;
    std::optional<QString> warehouse;  // the caller's warehouse box text
    std::optional<bool> warehouseVisible;
    std::optional<bool> warehouseEnabled;
    // Count and transfer sheets: the lines and the barcode box.
    TDataSet* lines = nullptr;
    QLineEdit* entry = nullptr;
    // Transfers: the source and target boxes.
    QComboBox* source = nullptr;
    QComboBox* target = nullptr;
    // Write-offs: the boxes the chosen item fills.
    QLineEdit* barcode = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* unit = nullptr;
    QLineEdit* spec = nullptr;
    QLineEdit* itemId = nullptr;
    QComboBox* warehouseBox = nullptr;
    QLineEdit* price = nullptr;
    QLineEdit* quantity = nullptr;
};

using Inventory_Picker_Opener = bool (*)(const Inventory_Picker_Call&);
void Set_Inventory_Item_Picker(Inventory_Picker_Opener opener);
// Opens the picker modally for the call; false when no picker is installed
// or one is open already.
bool Open_Inventory_Item_Picker(const Inventory_Picker_Call& call);
