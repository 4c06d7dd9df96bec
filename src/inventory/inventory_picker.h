#pragma once
// The inventory windows' use of the item picker: a count sheet
// ("memdataset_stocks"), a transfer sheet ("memdataset_trans") or the
// write-off page ("form_stock_change") registers its picker target for the
// time the picker is open and opens it with what the chosen items are
// written into.
#include <QString>
#include <QStringList>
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
    QStringList warehouseNames;        // the warehouses the checks take (Warehouse_Names)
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

// Opens the picker modally for the call; false when one is open already.
bool Open_Inventory_Item_Picker(const Inventory_Picker_Call& call);
