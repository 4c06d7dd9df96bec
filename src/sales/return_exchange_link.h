#pragma once
// What the sales window needs of the return and exchange window, and what
// that window needs of the item picker: hooks installed by the windows' own
// units, so that neither window folder includes the other.
#include <QString>
#include <functional>

class QLineEdit;
class TDataSet;

// Opens the return and exchange window (modally). Installed by its unit.
using Return_Exchange_Opener = std::function<void()>;
void Set_Return_Exchange_Opener(Return_Exchange_Opener opener);

// One of the two grids of the return and exchange window as a picked or
// scanned item fills it.
struct Return_Grid_Target {
    bool exchange = false;          // the exchange grid (else the return grid)
    TDataSet* lines = nullptr;      // MemDataset_Return / MemDataset_Exchange
    QLineEdit* entry = nullptr;     // Edit_Enter / Edit_Enter1
    QString salesman;               // the salesman the lines take
};

// Builds and posts the grid line of the current row of `item` (a
// SHANG_PIN_BIAO row) as the item picker does for a picked item, the entry
// box giving a scale amount or weight; what the line takes from other
// tables as a scan read it with the item (inputs), else read off the
// window's thread. Installed by the item picker's unit. False when nothing
// was written (a scale value that is not a number, the read given up, or no
// builder installed).
struct Scan_Item_Inputs;
using Return_Grid_Line_Builder =
    std::function<bool(TDataSet& item, const Return_Grid_Target& target, const Scan_Item_Inputs* inputs)>;
void Set_Return_Grid_Line_Builder(Return_Grid_Line_Builder builder);
bool Build_Return_Grid_Line(TDataSet& item, const Return_Grid_Target& target, const Scan_Item_Inputs* inputs = nullptr);
