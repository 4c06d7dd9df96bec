#pragma once
// An item chosen in the item picker as a line of the open sale, of the
// return grid or of the exchange grid: one routine over a description of the
// target. The picker gathers the picked item row's values (a SHANG_PIN_BIAO
// row), the open sale's settings (price type, discount rate box, member,
// cashier, till, date), the category rule, the tax rates, a scale amount or
// weight read from the target's entry box and a big pack opened for an empty
// shelf; the sale builds the line (Picked_Item_Line, sale_model/item_lines.h)
// and the target puts it on through its own entry point, a command of its
// lines that runs the line check: the sales window's Add_Picked_Line, a
// document grid's Add_Picked_Grid_Line.
//
// With Merge_Same_Item on, a second pick of the same item grows the line
// already there (the current line first, then the first line with that ID1).
#include "core/currency.h"
#include "core/dataset.h"
#include "sale_model/item_lines.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <functional>

class Open_Sale;
class QLineEdit;
struct Sales_Line_Input_Values;
struct Scan_Item_Inputs;

// What the three targets read of the open sale.
struct Picked_Sale_Values {
    int priceType = 0;              // 0 retail, 1 member, 2 wholesale, 3 employee; -1 counts as retail
    QString discountRateText;       // the sale-level discount rate box
    QString cashier;                // Edit_Cashier
    QString till;                   // Edit_Cashier_ID
    QString card;                   // Edit_Card_Id
    QDate date;                     // DateEdit1
    // The member looked up for the sale: loaded when it is open on one row.
    bool memberLoaded = false;
    QString memberCard;             // its KA_HAO
    Currency memberPointsRatio;     // its JI_FEN_BI
    bool memberTaxFree = false;     // its MIAN_SHUI is 1
};

// The values of the open sale.
Picked_Sale_Values Picked_Sale_Values_Of(Open_Sale& sale);

// One target of a picked line.
struct Picked_Line_Target {
    // The target's entry point: builds the line from the item and the terms,
    // grows or adds it and posts it; false when its line check refused it.
    std::function<bool(const Item_Record_Values&, const Picked_Line_Terms&)> addLine;
    // The target's entry box: the text typed before the picker opened (a
    // scale barcode gives the quantity), and clearing and focusing it after
    // a single pick.
    std::function<QString()> entryText;
    std::function<void()> clearEntry;
    int sign = 1;                   // -1: quantities and scale amounts of a returned line
    bool opensPack = true;          // an item out of stock may open a big pack
    QString salesman;               // XIAO_SHOU_YUAN as the target takes it
    QString kind;                   // YE_WU_LEI_XING: "0", "-1", "-2"
    bool taxFreeStep = true;        // a tax-free member buys without taxes
    std::function<void()> clearLockedSale;   // the sale: empties a locked sale first
    // A document grid's line takes the item's commission and points inputs
    // too: read with the line's other inputs, then given to the grid here.
    std::function<void(const Item_Record_Values&, const Sales_Line_Input_Values&)> keepLineInputs;
};

// The three targets. The sale target is the open sale (Add_Picked_Line) and
// its entry box; the return and exchange targets are built by the return and
// exchange window from its own grids (Add_Picked_Grid_Line) and boxes.
Picked_Line_Target Sale_Line_Target(Open_Sale& sale);
// salesman: the return window's salesman box (return lines), the sales
// window's (exchange lines); trimmed here.
Picked_Line_Target Return_Line_Target(TDataSet& returnLines, QLineEdit* entry, const QString& salesman);
Picked_Line_Target Exchange_Line_Target(TDataSet& exchangeLines, QLineEdit* entry, const QString& salesman);

enum class Picked_Line_Result {
    Posted,         // the line was posted
    Refused,        // the target's line check refused it (it said why)
    Stopped         // nothing written (a scale value that is not a number)
};

// Builds and posts the line for the current row of `item`. What the line
// takes from other tables (its category's rule, its taxes' rates, its
// quantity breaks, a grid's line inputs) is read, given or not: read, as a
// scan read it with the item (Read_Scan_Rows), else off the window's thread
// in one wait (Stopped when given up). A database error
// cancels the half-built line (and undoes a pack opened for it) before it
// reaches the caller. A pack is opened only when the item's stock, read again,
// is 0 or below, and only for a line that the line check accepts.
Picked_Line_Result Pick_Into_Line(TDataSet& item, const Picked_Line_Target& target,
                                  const Picked_Sale_Values& sale, const Scan_Item_Inputs* read = nullptr);

// The message of a scale barcode whose value digits are not a number.
extern const QString Scale_Value_Not_Number_Text;

// The picker's target for a line target: builds the line, then after a
// single row clears and focuses the entry box; the picker closes unless
// keep-open is checked. Used by the sale target and by the return and
// exchange window for its two grids.
struct Picker_Pick;
enum class Picker_Close;
Picker_Close Pick_Into_Line_Target(Picker_Pick& pick, const Picked_Line_Target& target, const Picked_Sale_Values& sale);
