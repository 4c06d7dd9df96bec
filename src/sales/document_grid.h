#pragma once
// The document grids: line tables in the sales line layout that stage lines
// away from the open sale before they are copied into it. Three of them: the
// take-back grid of the held-order window, the return grid and the exchange
// grid of the return and exchange window. They share
//
//   - one field layout (the 51 names and order of Sale_Line_Field_Defs, every
//     number a double field, read and written as Currency),
//   - one line check before every post and one totals refresh after every
//     post and delete (label text and pole display),
//   - the line commands of their popup menus (quantity, sale or return,
//     discount, tax, gift, commission, points, details, delete, empty).
//
// A row is read as the sale's line (Sale_Line_Of_Row, sales/sale_line_rows.h,
// a value that is unset staying unset); a line command runs the sale's own
// command (sale_model/line_recompute.h) on it and writes the line back into
// its row (Write_Sale_Line_Row). What differs between the grids is a table of traits. The
// controller at the end binds a grid's dataset, menu and label to them.
#include "core/currency.h"
#include "core/dataset.h"
#include "sale_model/item_lines.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_rules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class TDBGrid;

enum class Document_Grid_Kind { Take_Back, Return, Exchange };

// What differs between the three grids.
struct Document_Grid_Traits {
    Document_Grid_Kind kind;
    QString callerKey;                 // the line editor's caller key
    QString menuSuffix;                // "" or "1": the exchange grid's item names end in 1
    bool stockCheck;                   // the line check refuses negative stock
    bool giftClearsCommission;         // set gift zeroes the commission amount
    bool commissionFlagRecomputes;     // commission on/off recomputes commission and profit
    bool doDiscountRecomputesCommission;
    bool noDiscountRecomputesCommission;
    int quantitySign;                  // -1: "+" counts one more returned unit (quantity - 1)
};
const Document_Grid_Traits& Document_Grid_Traits_Of(Document_Grid_Kind kind);

// Defines the 51 fields (names and order of the sales lines; numbers as
// doubles, JIA_GE_LEI_XING integer, ID1 20 characters in the return and
// exchange grids), creates the table and opens it.
void Define_Document_Lines(TMemDataset& table, Document_Grid_Kind kind);

// ---------------------------------------------------------------------------
// One line's values
// ---------------------------------------------------------------------------

// A row of a grid is the sale's line (Order_Money_Line), read and written by
// the sales rows' reader and writer (sales/sale_line_rows.h): a value the
// command left alone is not written again, and an unset one stays unset.
// The row's line with the marks the sale's money reads (gift, gift card,
// takes order discounts, tax exempt).
Order_Money_Line Document_Row_Line(const TDataSet& row);

// What the rules read outside the line.
struct Line_Rule_Inputs {
    Currency shopRatio;                      // Points_Ratio
    std::optional<Currency> itemPoints;      // the item's JI_FEN
    Currency memberRatio;                    // the sale's member's JI_FEN_BI (0 without one)
    Currency categoryRatio;                  // the category rule's JI_FEN_BI
    std::optional<Currency> commissionPerUnit;   // the item's TI_CHENG
    int taxMode = 0;
    int discountType = 0;
};

// The inputs for a line of the open sale: settings, the item's points and
// commission, the category rule, the sale's member.
Line_Rule_Inputs Document_Line_Rule_Inputs(const Order_Money_Line& line);

// The tax-free mark of a line's note.
extern const QString Tax_Free_Note;
// The gift mark of a line's note.
extern const QString Gift_Note;

// The line commands of the grids are the sale's (sale_model/line_recompute.h)
// on the line with the inputs (its commission per unit and points rule; its
// own points flag stays). What differs between the grids is in their traits.

// Points: till ratio, item, member, category, later ones winning; a line
// that takes no points (CAN_YU_JI_FEN false) gets none.
void Apply_Line_Points(Order_Money_Line& line, const Line_Rule_Inputs& in);
// Taxes on the amount charged by the line's rates; a tax-free line keeps 0.
void Apply_Line_Taxes(Order_Money_Line& line, int taxMode);
// The selling price from the list price and the rate (no rounding).
double Price_From_Line_Rate(const Order_Money_Line& line, int discountType);

void Line_Quantity_Step(Order_Money_Line& line, const Document_Grid_Traits& traits, int step, const Line_Rule_Inputs& in);
void Line_Mark_Returned(Order_Money_Line& line, const Line_Rule_Inputs& in);
// keepReturned: a returned line (negative quantity) stays returned (cancel
// gift in the return grid); otherwise the line becomes a sold line.
void Line_Mark_Sold(Order_Money_Line& line, const Line_Rule_Inputs& in, bool keepReturned = false);
void Line_Set_Gift(Order_Money_Line& line, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in);
void Line_Set_Discount(Order_Money_Line& line, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in);
void Line_Set_Commission(Order_Money_Line& line, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in);
void Line_Set_Points(Order_Money_Line& line, bool on, const Line_Rule_Inputs& in);
void Line_Set_Tax_Free(Order_Money_Line& line, bool taxFree, const Line_Rule_Inputs& in);

// A picked item's line put on a grid: grown onto the item's line
// (Locate_Merge_Line) when the terms merge the same item, else appended; the
// whole row written from the line (Write_Sale_Line_Row) and posted, so the
// grid's line check runs. False when the check refused it (the row is
// cancelled); a database error cancels it too.
bool Add_Picked_Grid_Line(TDataSet& lines, const Item_Record_Values& item, const Picked_Line_Terms& terms);

// A grid line's figures, each to four decimals as the stored columns hold
// them: a record to build a line from by hand. It has no reader
// of its own; a command runs on it as the sale's line (Order_Line_Of) and
// takes back what it changed.
struct Grid_Line {
    QString itemId;        // ID1
    QString category;      // LEI_BIE
    QString note;          // BEI_ZHU
    Currency quantity;     // SHU_LIANG
    Currency listPrice;    // YUAN_JIA
    Currency rate;         // ZHE_KOU_LV
    Currency price;        // SHOU_JIA
    Currency actual;       // SHI_SHOU_JIN_E
    Currency stock;        // KU_CUN_SHU_LIANG
    Currency gross;        // ZONG_JIN_E
    Currency discount;     // ZHE_KOU_JIN_E
    Currency costPrice;    // CHENG_BEN_JIA
    Currency cost;         // CHENG_BEN_JIN_E
    Currency commission;   // TI_CHENG_JIN_E
    Currency profit;       // LI_RUN_JIN_E
    Currency points;       // JI_FEN
    Currency purchasePrice;     // JIN_JIA
    std::array<Currency, 3> taxRates{};    // Tax_Rate1..3
    std::array<Currency, 3> taxValues{};   // Tax_Value1..3
    Tri_Flag discountable = Tri_Flag::Unset;     // CAN_YU_DA_ZHE
    Tri_Flag earnsPoints = Tri_Flag::Unset;      // CAN_YU_JI_FEN
    Tri_Flag earnsCommission = Tri_Flag::Unset;  // CAN_YU_TI_CHENG
};
// The record as the sale's line, marked as a row's line is.
Order_Money_Line Order_Line_Of(const Grid_Line& line);

// The commands above on such a record.
void Apply_Line_Points(Grid_Line& line, const Line_Rule_Inputs& in);
void Apply_Line_Taxes(Grid_Line& line, int taxMode);
void Line_Quantity_Step(Grid_Line& line, const Document_Grid_Traits& traits, int step, const Line_Rule_Inputs& in);
void Line_Mark_Returned(Grid_Line& line, const Line_Rule_Inputs& in);
void Line_Mark_Sold(Grid_Line& line, const Line_Rule_Inputs& in, bool keepReturned = false);
void Line_Set_Gift(Grid_Line& line, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in);
void Line_Set_Discount(Grid_Line& line, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in);
void Line_Set_Commission(Grid_Line& line, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in);
void Line_Set_Points(Grid_Line& line, bool on, const Line_Rule_Inputs& in);
void Line_Set_Tax_Free(Grid_Line& line, bool taxFree, const Line_Rule_Inputs& in);

// ---------------------------------------------------------------------------
// Line check and totals
// ---------------------------------------------------------------------------

struct Line_Check_Settings {
    bool allowNegativeStock = false;
    bool allowBelowCost = false;
    int priceType = 0;      // the sales window's price type (0 retail)
};
// The first refusal of the line check, or an empty text.
QString Document_Line_Refusal(const Order_Money_Line& line, const Document_Grid_Traits& traits, const Line_Check_Settings& s);
QString Document_Line_Refusal(const Grid_Line& line, const Document_Grid_Traits& traits, const Line_Check_Settings& s);

struct Grid_Sums {
    Currency count;     // sum of quantities
    Currency gross;
    Currency discount;  // every line's discount
    Currency tax;
    Currency amount;    // what the lines come to, as the sale charges them
    Currency Amount() const { return amount; }
};
// Sums every line (the cursor returns to where it stood); the amount is the
// lines priced as they stand, in the money format's decimals.
Grid_Sums Sum_Document_Lines(TDataSet& ds);
// "共 " + count + " 件  合计 " + amount + " 元 ", both in the money format.
QString Document_Totals_Text(Currency count, Currency amount, const QString& moneyFormat);

// ---------------------------------------------------------------------------
// The controller of one grid
// ---------------------------------------------------------------------------

// The 23 commands of a grid's popup menu, in menu order.
enum class Grid_Command {
    Edit_Quantity, Edit_Price, Edit_Amount, Edit_Discount_Rate, Edit_Discount,
    Quantity_Add, Quantity_Reduce,
    No_Tax, Do_Tax, Set_Gift, Cancel_Gift,
    No_Discount, Do_Discount, No_Point, Do_Point, Not_Commission, Do_Commission,
    Return_Item, Sales_Item,
    Select_Salesman,
    Delete_Item, Empty_Items,
    Item_Information
};
constexpr int Grid_Command_Count = 23;
// The menu item's name without the grid's suffix ("MenuItem_Edit_Price").
QString Grid_Command_Name(Grid_Command command);

// Binds a document grid's dataset to the line check and the totals refresh,
// builds its popup menu and runs its line commands on the current line.
class Document_Grid_Controller : public QObject {
    Q_OBJECT
public:
    // The dataset must be defined (Define_Document_Lines) and stay alive
    // with the controller; label: the totals label.
    Document_Grid_Controller(Document_Grid_Kind kind, TMemDataset* lines, TDBGrid* grid, QLabel* label,
                             QWidget* owner);
    ~Document_Grid_Controller() override;

    const Document_Grid_Traits& Traits() const { return m_traits; }
    QMenu* Menu() const { return m_menu; }
    QAction* Action(Grid_Command command) const { return m_actions[int(command)]; }
    void Run(Grid_Command command);

    // After a refused line (clear the entry box, hide its hit list).
    std::function<void()> OnRefused;
    // The delete and empty buttons of the window.
    std::function<void()> OnDeleteLine;
    std::function<void()> OnEmptyLines;
    // The salesman list the line editor offers.
    std::function<QStringList()> SalesmanList;

    // Asks "确认删除 ？" / "确认全部删除 ？" and deletes the current / every line.
    void Delete_Current_Line();
    void Delete_All_Lines();

    bool Line_Check(TDataSet& ds);      // before post
    void Totals_Refresh(TDataSet& ds);  // after post and delete
    // While held, posts and deletes leave the totals alone; releasing the
    // hold refreshes them once (a whole receipt loaded at once).
    void Hold_Refresh(bool hold);
    // The label's zero totals when the grid is empty.
    void Data_Change();
    // Gives each command the visibility of the sales grid's item of the same
    // command (a command hidden on the sales window is hidden here too).
    void Copy_Sales_Menu_Visibility();

private:
    // Puts the current line into edit, applies fn, posts. Nothing on a closed
    // or empty grid.
    void Change_Line(const std::function<void(Order_Money_Line&, const Line_Rule_Inputs&)>& fn);
    void Show_Details();

    Document_Grid_Traits m_traits;
    TMemDataset* m_lines;
    QPointer<TDBGrid> m_grid;
    QPointer<QLabel> m_label;
    QMenu* m_menu = nullptr;
    std::array<QAction*, Grid_Command_Count> m_actions{};
    bool m_emptying = false;
};

// What a command that is not there yet says.
void Show_Not_Available();
