#pragma once
// Where the item picker puts what is chosen: the caller keys and their
// targets.
//
// A caller opens the picker with its key (Open_Item_Picker below); when the
// user chooses, the picker hands the current item row to the target
// registered under that key. The thirteen keys are fixed, in the order the
// picker tests them; a caller window registers its target once, when it is
// created or from its unit:
//
//     Register_Item_Picker_Target(Picker_Key::Orders, [this](Picker_Pick& pick) {
//         return Pick_Into_Order_Line(pick.item, *MemDataset_Orders, ComboBox_Mode->currentIndex(),
//                                     Merge_Same_Item, pick.singleRow ? Edit_Enter : nullptr);
//     });
//
// Keys are compared in lower case, so "MemDataSet_Orders" is "memdataset_orders".
// The targets below are plain functions over what they fill (a line dataset
// or the caller's boxes), so each caller registers a one-line adapter.
#include "core/dataset.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

// The caller keys, in the order the picker tests them.
enum class Picker_Key {
    Sales,            // "memdataset_sales"
    Return,           // "memdataset_return"
    Exchange,         // "memdataset_exchange"
    Orders,           // "memdataset_orders"
    Zero_Big,         // "form_zero_edit1"
    Zero_Small,       // "form_zero_edit2"
    Price_Breaks,     // "form_duo_ji_jia_ge"
    Count_Sheet,      // "memdataset_stocks"
    Points_Exchange,  // "memdataset_ji_fen_dui_huan"
    Transfer,         // "memdataset_trans"
    Labels,           // "memdataset_barcodes"
    Stock_Change,     // "form_stock_change"
    Item_Editor       // "form_item"
};
constexpr int Picker_Key_Count = 13;

// The key text of each key, lower case.
QString Picker_Key_Text(Picker_Key key);
// The key a caller's text names (any letter case), tested in order; none for
// an unknown text.
std::optional<Picker_Key> Picker_Key_Of(const QString& callerKey);

// How a target ends a chosen row.
enum class Picker_Close {
    Stop,                  // nothing more: the picker stays open, the caller's focus unchanged
    Unless_Keep_Open,      // after a single row: close unless keep-open is checked
    Each_Row,              // after every row (several too): close unless keep-open is checked
    Always                 // close whatever keep-open says
};

// One chosen row as a target sees it.
struct Picker_Pick {
    TDataSet& item;        // the picker's list, on the chosen row
    bool singleRow;        // no more than one row is selected
    bool keepOpen;         // CheckBox_Not_Close
};
using Picker_Target = std::function<Picker_Close(Picker_Pick&)>;

// Registers (or with an empty target removes) the target of a key. The
// returned token removes it again when dropped (a caller window keeps it as
// a member, so its target leaves with it); keep it, or the target is gone at once.
// onClose: what closing the picker does to the caller, for the sales,
// return, exchange and purchase order windows: their entry box is cleared
// and focused (Clear_And_Focus).
using Picker_Target_Token = std::shared_ptr<void>;
[[nodiscard]] Picker_Target_Token Register_Item_Picker_Target(Picker_Key key, Picker_Target target,
                                                              std::function<void()> onClose = {});
// The target registered for a key (empty when none), and its closing step.
Picker_Target Item_Picker_Target(Picker_Key key);
std::function<void()> Item_Picker_On_Close(Picker_Key key);
// Clears the box and gives it the focus (nothing once the box is gone).
std::function<void()> Clear_And_Focus(QLineEdit* box);

// What a caller sets on the picker before it is shown.
struct Item_Picker_Request {
    QString callerKey;                 // as the caller writes it
    QString searchText;                // preset search (trimmed by the caller's entry)
    std::optional<QString> warehouse;  // the caller's warehouse text; none: left as the picker filled it
    std::optional<bool> warehouseVisible;   // the caller's warehouse box state, when it passes it on
    std::optional<bool> warehouseEnabled;
    bool hideCategoryPanel = false;    // the item editor hides it (showing restores the stored choice)
};
// Creates the picker (unless one is open), applies the request and shows it
// modally; the picker writes the chosen items into the caller itself.
// Returns false when a picker was already open, or when no picker is built
// into the program.
bool Open_Item_Picker(const Item_Picker_Request& request);
// The picker window registers how it is opened (once, from its unit), so
// every window below or beside it can open it by a request.
using Item_Picker_Shower = std::function<bool(const Item_Picker_Request&)>;
void Set_Item_Picker_Shower(Item_Picker_Shower shower);

// ---------------------------------------------------------------------------
// The targets other than sale, return and exchange lines (picked_lines.h)
// ---------------------------------------------------------------------------

// The line of a document that takes the item when merging: the current line
// when its ID1 is the item's ID, else the first such line; none (append) when
// the current line's ID1 is blank or no line has the item.
bool Locate_Merge_Line(TDataSet& lines, const QString& itemId);

// Purchase order ("memdataset_orders"): documentType 0 purchase (+1), 1
// purchase return (-1), other: quantity left alone. entry: the order's entry
// box, cleared and focused after a single row.
Picker_Close Pick_Into_Order_Line(TDataSet& item, TDataSet& lines, int documentType, bool merge, QLineEdit* entry);

// Count sheet ("memdataset_stocks"): counted quantity +1, difference and
// amount (retail x counted quantity).
Picker_Close Pick_Into_Count_Line(TDataSet& item, TDataSet& lines, QLineEdit* entry);

// Transfer sheet ("memdataset_trans"): the target warehouse must be given,
// differ from the source, and the source must exist (among warehouses, the
// names Warehouse_Names reads, which the sheet holds).
Picker_Close Pick_Into_Transfer_Line(TDataSet& item, TDataSet& lines, QComboBox* source, QComboBox* target,
                                     const QStringList& warehouses, QLineEdit* entry);

// Items redeemed for points ("memdataset_ji_fen_dui_huan"): asks the quantity
// and the points; the member card is the redeeming member's. Both must be
// whole numbers above 0: anything else is refused with its message and no
// line is written.
Picker_Close Pick_Into_Redemption_Line(TDataSet& item, TDataSet& lines, const QString& memberCard);
inline const QString Redemption_Quantity_Refused = QStringLiteral("兑换数量必须是大于0的整数。");
inline const QString Redemption_Points_Refused = QStringLiteral("扣减积分必须是大于0的整数。");

// Unpack rule boxes ("form_zero_edit1" / "form_zero_edit2"): box takes the
// barcode; after a single row the focus goes to the box, and on to next
// when the box is not blank.
Picker_Close Pick_Into_Barcode_Box(TDataSet& item, QLineEdit* box, QWidget* next, bool singleRow);

// Quantity-break price boxes ("form_duo_ji_jia_ge").
struct Price_Break_Boxes {
    QLineEdit* id = nullptr;          // Edit_ID
    QLineEdit* barcode = nullptr;     // Edit_TIAO_MA
    QLineEdit* name = nullptr;        // Edit_PIN_MING
    QLineEdit* quantity = nullptr;    // Edit_SHU_LIANG
    QLineEdit* price = nullptr;       // Edit_JIA_GE
};
Picker_Close Pick_Into_Price_Break_Boxes(TDataSet& item, const Price_Break_Boxes& boxes, bool singleRow);

// Label boxes ("memdataset_barcodes").
struct Label_Boxes {
    QLineEdit* barcode = nullptr;     // Edit_Tiao_Ma
    QLineEdit* name = nullptr;        // Edit_Pin_Ming
    QLineEdit* retail = nullptr;      // Edit_Ling_Shou_Jia
    QLineEdit* count = nullptr;       // Edit_Da_Yin_Shu_Liang
    QListWidget* hits = nullptr;      // ListBox_Barcodes
};
Picker_Close Pick_Into_Label_Boxes(TDataSet& item, const Label_Boxes& boxes);

// Stock change boxes ("form_stock_change"): asks the quantity.
struct Stock_Change_Boxes {
    QLineEdit* barcode = nullptr;     // Edit_TIAO_MA
    QLineEdit* name = nullptr;        // Edit_PIN_MING
    QLineEdit* unit = nullptr;        // Edit_DAN_WEI
    QLineEdit* spec = nullptr;        // Edit_GUI_GE
    QLineEdit* itemId = nullptr;      // Edit_ID1
    QComboBox* warehouse = nullptr;   // ComboBox_CANG_KU
    QLineEdit* price = nullptr;       // Edit_DAN_JIA
    QLineEdit* quantity = nullptr;    // Edit_SHU_LIANG
};
Picker_Close Pick_Into_Stock_Change_Boxes(TDataSet& item, const Stock_Change_Boxes& boxes);

// Item editor boxes ("form_item"): every box from the item.
struct Item_Editor_Boxes {
    QLineEdit* barcode = nullptr;       // Edit_Tiao_Ma
    QLineEdit* name = nullptr;          // Edit_Pin_Ming
    QComboBox* unit = nullptr;          // ComboBox_Dan_Wei
    QComboBox* spec = nullptr;          // Combobox_Gui_Ge
    QComboBox* category = nullptr;      // ComboBox_Lei_Bie
    QComboBox* supplier = nullptr;      // ComboBox_Gong_Ying_Shang
    QLineEdit* cost = nullptr;          // Edit_Jin_Jia
    QLineEdit* retail = nullptr;        // Edit_Ling_Shou_Jia
    QLineEdit* member = nullptr;        // Edit_Hui_Yuan_Jia
    QLineEdit* stock = nullptr;         // Edit_Shu_Liang
    QLineEdit* commission = nullptr;    // Edit_Ti_Cheng
    QLineEdit* points = nullptr;        // Edit_Ji_Fen
    QComboBox* tax1 = nullptr;          // ComboBox_SHUI_LV1
    QComboBox* tax2 = nullptr;          // ComboBox_SHUI_LV2
    QComboBox* tax3 = nullptr;          // ComboBox_SHUI_LV3
    QLineEdit* stockFloor = nullptr;    // Edit_Ku_Cun_Xia_Xian
    QComboBox* brand = nullptr;         // ComboBox_Pin_Pai
};
Picker_Close Pick_Into_Item_Editor(TDataSet& item, const Item_Editor_Boxes& boxes);
