#pragma once
// The document grids: tables of lines in the sales line layout that stage
// lines away from the open sale before they are put on it. Three of them:
// the take-back grid of the held-order window, the return grid and the
// exchange grid of the return and exchange window.
//
// Each grid's lines are a sale of their own (a Sale_Model, the document),
// and the grid's table is a view of it (sales/sale_rows_view.h): a line
// enters the document and changes only through the sale's commands
// (sale_model/sale_model.h), which run the one line check; the rows are
// written from the result. They share
//
//   - one field layout (the 51 names and order of Sale_Line_Field_Defs, every
//     number a double field, read and written as Currency),
//   - the line commands of their popup menus (quantity, sale or return,
//     discount, tax, gift, commission, points, details, delete, empty),
//   - one totals refresh after every change (label text and pole display).
//
// What differs between the grids is a table of traits: the document's
// Sale_Line_Traits (how the commands treat a line, whether negative stock is
// refused) and the grid's own (menu names, the sign of a quantity step).
#include "core/currency.h"
#include "sales/sales_services.h"
#include "core/dataset.h"
#include "sale_model/item_lines.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_model.h"

#include <QObject>
#include <QHash>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class Sale_Rows_View;
class TDBGrid;

enum class Document_Grid_Kind { Take_Back, Return, Exchange };

// What differs between the three grids.
struct Document_Grid_Traits {
    Document_Grid_Kind kind;
    QString callerKey;                 // the line editor's caller key
    QString menuSuffix;                // "" or "1": the exchange grid's item names end in 1
    bool stockCheck;                   // the line check refuses negative stock (unless the shop allows it)
    int quantitySign;                  // -1: "+" counts one more returned unit (quantity - 1)
    Sale_Line_Traits lines;            // how the line commands treat a line of the grid
};
const Document_Grid_Traits& Document_Grid_Traits_Of(Document_Grid_Kind kind);

// Defines the 51 fields (names and order of the sales lines; numbers as
// doubles, JIA_GE_LEI_XING integer, ID1 20 characters in the return and
// exchange grids), creates the table and opens it.
void Define_Document_Lines(TMemDataset& table, Document_Grid_Kind kind);

// A picked item's line put on a grid's document: grown onto the item's line
// (Sale_Merge_Line) when the terms merge the same item, else added, through
// the line check. False when the check refused it (it said why) or the
// table is no document grid's.
bool Add_Picked_Grid_Line(TDataSet& lines, const Item_Record_Values& item, const Picked_Line_Terms& terms);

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

// Holds a grid's document, binds the grid's table to it as its view, builds
// the popup menu and runs its line commands on the current line.
class Document_Grid_Controller : public QObject {
    Q_OBJECT
public:
    // The dataset must be defined (Define_Document_Lines) and stay alive
    // with the controller; label: the totals label.
    Document_Grid_Controller(Document_Grid_Kind kind, TMemDataset* lines, TDBGrid* grid, QLabel* label,
                             QWidget* owner);
    ~Document_Grid_Controller() override;

    // The controller whose view the table is, or null.
    static Document_Grid_Controller* Of(const TDataSet* lines);

    const Document_Grid_Traits& Traits() const { return m_traits; }
    QMenu* Menu() const { return m_menu; }
    QAction* Action(Grid_Command command) const { return m_actions[int(command)]; }
    void Run(Grid_Command command);

    // The document's lines, in the grid's order.
    const QList<Order_Money_Line>& Lines() const { return m_document.lines; }
    // The document with the settings in force, the open sale's price type
    // and member, and the grid's current line: what a command runs on.
    const Sale_Model& Document_Now();
    // A command's result: the document takes it and the grid shows it, the
    // totals follow; a refusal is shown (OnRefused first) and the document
    // stays as it was. False when refused.
    bool Take(const Sale_Command_Result& r);
    // A line built for the document: its inputs looked up (commission,
    // points), then added at the end (row -1) or put in place of the line at
    // that row (grown), through the line check. pointsByRules: its points
    // worked out by the document's rules first.
    bool Put_Line(Order_Money_Line line, int row = -1, bool pointsByRules = false);
    // Lines added at the end one by one, each through the line check (a
    // line refused is left out, its refusal shown); the grid shows them and
    // the totals follow once.
    void Put_Lines(QList<Order_Money_Line> lines);
    // The inputs of lines of that item and category, read by a command's own
    // read off the window's thread with what else it needed (one wait):
    // kept as Read_Inputs keeps what it reads, so that they are not read
    // again as the lines enter.
    void Keep_Inputs(const QString& itemId, const QString& category, const Sales_Line_Input_Values& values);
    // The grid's cursor on the line.
    void Go_To(int line);
    // The lines as they were written (a held order's file): no line check,
    // the inputs looked up off the window's thread; false when the user gave
    // the read up (the table stays as it was).
    bool Load(QList<Order_Money_Line> lines);
    // The sums of the document's lines and what they come to.
    struct Sums {
        Currency count;    // sum of quantities
        Currency amount;   // what the lines come to, as the sale charges them
    };
    Sums Totals() const;

    // After a refused line (clear the entry box, hide its hit list).
    std::function<void()> OnRefused;
    // The delete and empty buttons of the window.
    std::function<void()> OnDeleteLine;
    std::function<void()> OnEmptyLines;

    // Asks "确认删除 ？" / "确认全部删除 ？" and deletes the current / every line.
    void Delete_Current_Line();
    void Delete_All_Lines();

    void Totals_Refresh();   // after every change
    // The label's zero totals when the grid is empty.
    void Data_Change();
    // Gives each command the visibility of the sales grid's item of the same
    // command (a command hidden on the sales window is hidden here too).
    void Copy_Sales_Menu_Visibility();

private:
    // The sale's command on the current line (nothing on an empty grid).
    void Change_Line(const std::function<Sale_Command_Result(const Sale_Model&, int)>& command);
    // A line entering the document takes its item's inputs (Read_Inputs);
    // false when the user gave the read up.
    bool Line_Enters(Order_Money_Line& line);
    // The inputs of the lines' items read off the window's thread, kept for
    // every later entering of a line of that item (Line_Enters); false when
    // the user gave the read up.
    bool Read_Inputs(const QList<Order_Money_Line>& lines);
    void Keep(const Sale_Command_Result& r);
    void Refuse(const QString& message);
    void Show_Details();

    Document_Grid_Traits m_traits;
    Sale_Model m_document;
    TMemDataset* m_lines;
    std::unique_ptr<Sale_Rows_View> m_view;
    QPointer<TDBGrid> m_grid;
    QPointer<QLabel> m_label;
    QMenu* m_menu = nullptr;
    std::array<QAction*, Grid_Command_Count> m_actions{};
    QPointer<QWidget> m_owner;
    QHash<QString, Sales_Line_Input_Values> m_inputs;   // by item and category
};

// What a command that is not there yet says.
void Show_Not_Available();
