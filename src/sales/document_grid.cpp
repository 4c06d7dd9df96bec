/*
 * Keeps a grid of sale lines (taken back, returned or exchanged) in step with a Sale_Model that
 * holds the real document, the table being only its view. A menu command or a hand-written row
 * takes the model from Document_Now, which first refreshes its terms, then applies a sale command
 * that yields a new model or a refusal. An accepted result goes through Keep, then to the view and
 * the totals; a refused one leaves the lines as they were. Lines pass Line_Enters first, which
 * fills in commission and points inputs cached per item and category. Code holding only the table
 * finds its controller through Of.
 */
#include "sales/document_grid.h"
#include "widgets/progress_window.h"
#include "widgets/window_reads.h"

#include "checkout/open_sale.h"
#include "checkout/sale_lines.h"
#include "devices/customer_display.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "core/rights_table.h"
#include "sale_model/item_lines.h"
#include "sale_model/sale_order_rules.h"
#include "sales/sale_line_rows.h"
#include "sales/sale_rows_view.h"
#include "sales/sales_services.h"
#include "item_entry/unit_edit_sales_item.h"
#include "window_base/employee_rights.h"

#include <QSet>
#include <memory>
#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <optional>

namespace {

using namespace Sale_Line;

// Sets what all three kinds share, then lets the switch add the differences. Return and Exchange
// both keep the commission on a gift and when discounting is turned off; only Return also keeps it
// when discounting is turned on and keeps a line returned after its gift mark is cancelled.
Sale_Line_Traits Lines_Of(Document_Grid_Kind kind)
{
    Sale_Line_Traits t;
    t.giftMark = Document_Gift_Mark;
    t.commandsChangeGiftCards = true;
    t.refuseOutOfBounds = true;
    t.refuseOtherSide = false;
    t.belowCostNamesLine = false;
    switch (kind) {
    case Document_Grid_Kind::Take_Back:
        // As on the sales grid, but for the gift's mark.
        break;
    case Document_Grid_Kind::Return:
        t.giftKeepsCommission = true;
        t.commissionSwitchRecomputes = true;
        t.discountOnKeepsCommission = true;
        t.discountOffKeepsCommission = true;
        t.cancelGiftKeepsReturned = true;
        break;
    case Document_Grid_Kind::Exchange:
        t.giftKeepsCommission = true;
        t.commissionSwitchRecomputes = true;
        t.discountOffKeepsCommission = true;
        break;
    }
    return t;
}

// The controller of each table bound to one.
QHash<const TDataSet*, Document_Grid_Controller*>& Controllers()
{
    // Keyed by the table's address, so a table has one controller at a time: a second insert for
    // the same table replaces the first. The controller's destructor must take its entry out, or
    // Of would hand back a dangling pointer.
    static QHash<const TDataSet*, Document_Grid_Controller*> controllers;
    return controllers;
}

} // namespace

// The three trait sets are built once and live until the program ends, so callers may keep the
// reference. Exchange alone checks stock and adds "1" to its menu action names, which keeps them
// apart from those of the other grids. Return alone has a quantity sign of -1.
const Document_Grid_Traits& Document_Grid_Traits_Of(Document_Grid_Kind kind)
{
    static const Document_Grid_Traits takeBack{Document_Grid_Kind::Take_Back, QStringLiteral("memdataset_unhold_order"),
                                               QString(), false, 1, Lines_Of(Document_Grid_Kind::Take_Back)};
    static const Document_Grid_Traits ret{Document_Grid_Kind::Return, QStringLiteral("memdataset_return"), QString(),
                                          false, -1, Lines_Of(Document_Grid_Kind::Return)};
    static const Document_Grid_Traits exchange{Document_Grid_Kind::Exchange, QStringLiteral("memdataset_exchange"),
                                               QStringLiteral("1"), true, 1, Lines_Of(Document_Grid_Kind::Exchange)};
    switch (kind) {
    case Document_Grid_Kind::Take_Back: return takeBack;
    case Document_Grid_Kind::Return: return ret;
    case Document_Grid_Kind::Exchange: return exchange;
    }
    return takeBack;
}

// Rebuilds the table from the sale line's field list, closing it first because the definitions are
// replaced while it is closed. Call it before a controller is bound, since the controller loads
// whatever rows it finds.
void Define_Document_Lines(TMemDataset& table, Document_Grid_Kind kind)
{
    QList<TFieldDef> defs = Sale_Line_Field_Defs();
    for (TFieldDef& d : defs) {
        // Money columns become plain floats here, and Show_Details depends on it: it picks the
        // values to print in the money format by testing for ftFloat.
        if (d.DataType == ftCurrency) d.DataType = ftFloat;
        if (kind != Document_Grid_Kind::Take_Back && d.Name == QLatin1String(ID1)) d.Size = 20;
    }
    table.Close();
    table.FieldDefs.setList(defs);
    table.CreateTable();
    table.Open();
}

// Entry point for an item picker that knows only the table. Returns false when no controller
// serves the table, and also when Put_Line gives up on the inputs or the line is refused.
bool Add_Picked_Grid_Line(TDataSet& lines, const Item_Record_Values& item, const Picked_Line_Terms& terms)
{
    Document_Grid_Controller* grid = Document_Grid_Controller::Of(&lines);
    if (!grid) return false;
    const Sale_Model& document = grid->Document_Now();
    const int row = terms.entry.mergeSameItem ? Sale_Merge_Line(document, item.itemId) : -1;
    // A merge needs a row that really exists in the document. Otherwise the picked line is built
    // without an existing line to grow and is appended, since Put_Line reads -1 as a new line.
    const bool grows = row >= 0 && row < document.lines.size();
    return grid->Put_Line(Picked_Item_Line(item, terms, grows ? &document.lines[row] : nullptr), grows ? row : -1);
}

// The count goes through the money format as well, so with "0.00" a count of 3 reads 3.00, just as
// the amount does.
QString Document_Totals_Text(Currency count, Currency amount, const QString& moneyFormat)
{
    return QStringLiteral("共 ") + Format_Money(moneyFormat, count) + QStringLiteral(" 件  ") + QStringLiteral("合计 ")
           + Format_Money(moneyFormat, amount) + QStringLiteral(" 元 ");
}

void Show_Not_Available() { Show_Message(QStringLiteral("此功能尚未提供。")); }

// ---------------------------------------------------------------------------
// The controller
// ---------------------------------------------------------------------------

namespace {

struct Command_Entry {
    Grid_Command command;
    const char* name;
    const char* caption;
    bool separatorBefore;
};
// Grid_Command_Name picks its row by the command's number, so the rows must stand in the order of
// the enum's values. The constructor goes by each row's own command instead, and there the order
// only decides how the menu looks.
const Command_Entry Command_Table[Grid_Command_Count] = {
    {Grid_Command::Edit_Quantity, "MenuItem_Edit_Quantity", "修改数量 *", false},
    {Grid_Command::Edit_Price, "MenuItem_Edit_Price", "修改售价 Insert", false},
    {Grid_Command::Edit_Amount, "MenuItem_Edit_Amount", "修改总金额 $", false},
    {Grid_Command::Edit_Discount_Rate, "MenuItem_Edit_Discount_Rate", "修改折扣率 /", false},
    {Grid_Command::Edit_Discount, "MenuItem_Edit_Discount", "修改折扣金额 >", false},
    {Grid_Command::Quantity_Add, "MenuItem_Quantity_Add", "数量\u3000+", true},
    {Grid_Command::Quantity_Reduce, "MenuItem_Quantity_Reduce", "数量\u3000-", false},
    {Grid_Command::No_Tax, "MenuItem_No_Tax", "商品免税", true},
    {Grid_Command::Do_Tax, "MenuItem_Do_Tax", "取消免税", false},
    {Grid_Command::Set_Gift, "MenuItem_Set_Gift", "设为赠品", false},
    {Grid_Command::Cancel_Gift, "MenuItem_Cancel_Gift", "取消赠品", false},
    {Grid_Command::No_Discount, "MenuItem_No_Discount", "取消打折", true},
    {Grid_Command::Do_Discount, "MenuItem_Do_Discount", "参与打折", false},
    {Grid_Command::No_Point, "MenuItem_No_Point", "取消积分", false},
    {Grid_Command::Do_Point, "MenuItem_Do_Point", "参与积分", false},
    {Grid_Command::Not_Commission, "MenuItem_Not_Commission", "取消提成", false},
    {Grid_Command::Do_Commission, "MenuItem_Do_Commission", "参与提成", false},
    {Grid_Command::Return_Item, "MenuItem_Return_Item", "商品退货", true},
    {Grid_Command::Sales_Item, "MenuItem_Sales_Item", "商品销售", false},
    {Grid_Command::Select_Salesman, "MenuItem_Select_Salesman", "销售员", true},
    {Grid_Command::Delete_Item, "MenuItem_Delete_Item", "删除商品", true},
    {Grid_Command::Empty_Items, "MenuItem_Empty_Items", "清空所有", false},
    {Grid_Command::Item_Information, "MenuItem_Item_Information", "商品详情", true},
};

// The sales window's line command of the same name, where it has one.
std::optional<Sale_Line_Command> Sales_Line_Command(Grid_Command c)
{
    // Commands without a counterpart, such as Return_Item or Delete_Item, give no value, and
    // Copy_Sales_Menu_Visibility then leaves their menu entries as they are.
    switch (c) {
    case Grid_Command::Edit_Quantity: return Sale_Line_Command::Edit_Quantity;
    case Grid_Command::Edit_Price: return Sale_Line_Command::Edit_Price;
    case Grid_Command::Edit_Amount: return Sale_Line_Command::Edit_Amount;
    case Grid_Command::Edit_Discount_Rate: return Sale_Line_Command::Edit_Discount_Rate;
    case Grid_Command::Edit_Discount: return Sale_Line_Command::Edit_Discount;
    case Grid_Command::Quantity_Add: return Sale_Line_Command::Quantity_Add;
    case Grid_Command::Quantity_Reduce: return Sale_Line_Command::Quantity_Reduce;
    case Grid_Command::No_Tax: return Sale_Line_Command::No_Tax;
    case Grid_Command::Do_Tax: return Sale_Line_Command::Do_Tax;
    case Grid_Command::Set_Gift: return Sale_Line_Command::Set_Gift;
    case Grid_Command::Cancel_Gift: return Sale_Line_Command::Cancel_Gift;
    default: return std::nullopt;
    }
}

// Rounds to four decimals, so the delegate's zero test treats a float remainder such as 0.00001 as
// zero.
Currency M(double v) { return Currency::fromDouble(v); }

} // namespace

// The cells of a document grid: the first column shows the line's position,
// and a line whose quantity is 0 is drawn in red.
class Document_Line_Delegate : public TGridCellDelegate {
public:
    // The delegate reads the quantity from the table and not from the painted cell, so every cell
    // of a zero-quantity row turns red, whichever column it is in.
    Document_Line_Delegate(TDataSet* lines, QObject* parent) : TGridCellDelegate(parent), m_lines(lines) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills in the text and palette, so it has to run before the two overrides
        // below; called after them it could undo both.
        TGridCellDelegate::initStyleOption(option, index);
        // Replaces whatever the first column holds with the row's position counted from 1, so the
        // numbers stay unbroken after a line is deleted.
        if (index.column() == 0) option->text = QString::number(index.row() + 1);
        // The field is looked up on each paint because Define_Document_Lines can recreate the
        // table's fields. The row check in the condition below covers a grid model that is
        // momentarily longer than the table.
        const TField* quantity = m_lines ? m_lines->FindField(QLatin1String(SHU_LIANG)) : nullptr;
        if (quantity && index.row() < m_lines->ViewRowCount()
            && M(m_lines->ViewValue(index.row(), quantity->Index()).toDouble()).isZero())
            option->palette.setColor(QPalette::Text, Qt::red);
    }
private:
    // Becomes null by itself when the table is destroyed first, and painting then skips the colour
    // test.
    QPointer<TDataSet> m_lines;
};

QString Grid_Command_Name(Grid_Command command)
{
    return QString::fromLatin1(Command_Table[int(command)].name);
}

// Builds the menu, binds the grid, connects the view and only then loads the rows already in the
// table. Load comes last because it draws through m_view and runs the lines through Line_Enters.
Document_Grid_Controller::Document_Grid_Controller(Document_Grid_Kind kind, TMemDataset* lines, TDBGrid* grid,
                                                   QLabel* label, QWidget* owner)
    : QObject(owner), m_traits(Document_Grid_Traits_Of(kind)), m_lines(lines), m_grid(grid), m_label(label), m_owner(owner)
{
    m_document.traits = m_traits.lines;
    m_menu = new QMenu(owner);
    const QString menuName = kind == Document_Grid_Kind::Take_Back ? QStringLiteral("PopupMenu_DBGrid_Unhold_Order")
                             : kind == Document_Grid_Kind::Return  ? QStringLiteral("PopupMenu_DBGrid_Return")
                                                                   : QStringLiteral("PopupMenu_DBGrid_Exchange");
    m_menu->setObjectName(menuName);
    for (const Command_Entry& e : Command_Table) {
        if (e.separatorBefore) m_menu->addSeparator();
        QAction* a = m_menu->addAction(QString::fromUtf8(e.caption));
        a->setObjectName(QString::fromLatin1(e.name) + m_traits.menuSuffix);
        const Grid_Command c = e.command;
        connect(a, &QAction::triggered, this, [this, c] { Run(c); });
        // Stored under the command's number, not the loop position, so that
        // Copy_Sales_Menu_Visibility can index it with a Grid_Command value.
        m_actions[int(e.command)] = a;
    }
    if (m_grid) {
        // The grid is made the delegate's parent because setItemDelegate does not take ownership;
        // the grid then deletes it.
        m_grid->setItemDelegate(new Document_Line_Delegate(m_lines, m_grid));
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_grid, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { if (m_grid) m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    }
    // The table: a view of the document. A row written by hand (the line
    // editor's commit, a cell typed into, a row appended) is a command of
    // the document.
    m_view = std::make_unique<Sale_Rows_View>(m_lines);
    // These callbacks carry a row written by hand along the same path as a menu command: the model
    // from Document_Now, the line through Line_Enters, the outcome to Keep or Refuse. They capture
    // this, so the view must not outlive the controller.
    Sale_Rows_View::Owner sale;
    sale.now = [this]() -> const Sale_Model& { return Document_Now(); };
    sale.keep = [this](const Sale_Command_Result& r) { Keep(r); };
    sale.refuse = [this](const QString& refusal) { Refuse(refusal); };
    sale.enters = [this](Order_Money_Line& l) { return Line_Enters(l); };
    sale.taken = [this] { Totals_Refresh(); };
    m_view->Serve(sale);
    Controllers().insert(m_lines, this);
    // What the table holds now is the document's.
    if (m_lines->Active() && !m_lines->IsEmpty()) {
        // The rows are copied out in full before Load runs, since Load makes the view write the
        // same table again.
        QList<Order_Money_Line> rows;
        for (int r = 0; r < m_lines->ViewRowCount(); ++r)
            m_lines->WithViewRow(r, [&] { rows << Sale_Line_Of_Row(*m_lines); });
        Load(rows);
    }
    Data_Change();
}

Document_Grid_Controller::~Document_Grid_Controller()
{
    // The entry goes first so that Of no longer finds a controller that is being torn down. The
    // view is then released while the members its callbacks use still exist.
    Controllers().remove(m_lines);
    m_view.reset();
}

// Gives a null pointer for a table that no controller serves, so callers have to test the result.
Document_Grid_Controller* Document_Grid_Controller::Of(const TDataSet* lines) { return Controllers().value(lines); }

// Copies the visibility as it is at this moment; a later change in the sales window shows here
// only after another call. Without an open sale the menu is left alone.
void Document_Grid_Controller::Copy_Sales_Menu_Visibility()
{
    Open_Sale* sale = Open_Sale_Window();
    if (!sale) return;
    for (int i = 0; i < Grid_Command_Count; ++i)
        if (const std::optional<Sale_Line_Command> command = Sales_Line_Command(Grid_Command(i)))
            m_actions[i]->setVisible(sale->Line_Command_Shown(*command));
}

// Returns the live m_document, not a copy, after refreshing its terms, traits, member and current
// line, so a changed setting or member counts from the next command on. Keep overwrites the same
// object: anything needed from before a command must be copied out first.
const Sale_Model& Document_Grid_Controller::Document_Now()
{
    Sale_Order_Terms& t = m_document.terms;
    t.discountType = Settings().Discount_Type;
    t.roundingType = Settings().Rounding_Type;
    t.moneyDecimals = Money_Format_Places(Settings().Money_Format);
    t.taxMode = Settings().Tax_Mode;
    Open_Sale* sale = Open_Sale_Window();
    // Without an open sales window the price type falls back to 0, the retail price.
    t.priceType = sale ? sale->Open_Sale_Model().terms.priceType : 0;
    m_document.traits = m_traits.lines;
    // Negative stock is refused only when the grid checks stock, as Exchange does, and the shop
    // does not allow it.
    m_document.traits.refuseNegativeStock = m_traits.stockCheck && !Settings().Allow_Negative_Stock;
    // The points take the open sale's member's ratio.
    m_document.member.reset();
    if (sale)
        if (TDataSet* m = sale->Sale_Member(true)) {
            ::Sale_Member member;
            if (const TField* f = m->FindField(QStringLiteral("JI_FEN_BI"))) member.pointsRatio = f->AsCurrency();
            m_document.member = member;
        }
    // RecNo counts from 1 and the model from 0. The next line caps the index to the document:
    // record 4 with three lines gives 3, capped to 2, and with no lines the result is -1, meaning
    // no current line.
    m_document.currentLine = m_lines->Active() ? m_lines->RecNo() - 1 : -1;
    if (m_document.currentLine >= m_document.lines.size()) m_document.currentLine = int(m_document.lines.size()) - 1;
    // Puts the present ratios into each line's rules, with 0 for the member when none is loaded.
    // The points already computed on the lines are not touched here; they follow when a line is
    // recomputed.
    for (Order_Money_Line& l : m_document.lines) {
        l.pointsRules.shopRatio = Settings().Points_Ratio;
        l.pointsRules.memberRatio = m_document.member ? m_document.member->pointsRatio : Currency();
    }
    return m_document;
}

namespace {
// The separator keeps different pairs apart: item "1" with category "23" and item "12" with
// category "3" would otherwise both give "123".
QString inputsKey(const Order_Money_Line& l) { return l.itemId + QChar(0x1F) + l.category; }
} // namespace

// Makes sure the cache holds the inputs of all the given lines, reading the missing ones in a
// single wait. Returns false when that read does not complete, and the cache then stays as it was.
bool Document_Grid_Controller::Read_Inputs(const QList<Order_Money_Line>& lines)
{
    QList<Order_Money_Line> wanted;
    QSet<QString> keys;
    for (const Order_Money_Line& l : lines) {
        const QString key = inputsKey(l);
        // Skips pairs already cached and pairs met earlier in this same list, so ten lines of one
        // item and category cost one lookup.
        if (m_inputs.contains(key) || keys.contains(key)) continue;
        keys.insert(key);
        wanted << l;
    }
    if (wanted.isEmpty()) return true;
    // The read works on copies of the keys and on a shared result list, so it never touches
    // m_inputs or this function's locals from another thread.
    auto values = std::make_shared<QList<Sales_Line_Input_Values>>();
    QList<std::pair<QString, QString>> items;
    for (const Order_Money_Line& l : wanted) items << std::make_pair(l.itemId, l.category);
    if (!Read_Waiting(m_owner ? m_owner.data() : Waiting_Window(), [items, values](Connection& c) {
            for (const auto& [item, category] : items) values->append(Sales_Line_Input_Values_Of(c, item, category));
        }))
        return false;
    // Results match the wanted lines by position, because the read appends one per item in the
    // same order. The second bound guards against a result list that came out shorter.
    for (int i = 0; i < wanted.size() && i < values->size(); ++i) m_inputs.insert(inputsKey(wanted[i]), values->at(i));
    return true;
}

// Lets a caller that already has an item's values put them in the cache, which spares Line_Enters
// a read. An entry with the same key is replaced.
void Document_Grid_Controller::Keep_Inputs(const QString& itemId, const QString& category,
                                           const Sales_Line_Input_Values& values)
{
    Order_Money_Line l;
    l.itemId = itemId;
    l.category = category;
    m_inputs.insert(inputsKey(l), values);
}

// Changes the line in place and must run before the line joins the document. False means the
// inputs could not be read, and callers then drop the change.
bool Document_Grid_Controller::Line_Enters(Order_Money_Line& l)
{
    // The commission and points inputs as the sale looks them up: read off
    // the window's thread as the line's item first entered (Read_Inputs),
    // kept for the next lines of that item.
    if (!Read_Inputs({l})) return false;
    if (const auto it = m_inputs.constFind(inputsKey(l)); it != m_inputs.constEnd()) Apply_Sales_Line_Inputs(l, *it);
    Mark_Sale_Line(l, Settings().Allow_Below_Cost);
    return true;
}

// Makes the command's result the document and updates the below-cost marks of the lines it
// changed. It draws nothing, so the caller still has to update the view. Indexes outside the new
// document are skipped.
void Document_Grid_Controller::Keep(const Sale_Command_Result& r)
{
    m_document = r.sale;
    for (int line : r.changedLines)
        if (line >= 0 && line < m_document.lines.size())
            Follow_Sale_Line_Marks(m_document.lines[line], Settings().Allow_Below_Cost);
}

void Document_Grid_Controller::Refuse(const QString& message)
{
    // The first refusal ends the change: the line is as it was, then the
    // message is shown.
    if (OnRefused) OnRefused();
    Show_Message(message);
}

// The common end of commands that may be refused: a refusal is reported and the lines stay as they
// were, otherwise the document, view and totals are updated in that order. Totals are worked out
// from the document, so Keep has to come first.
bool Document_Grid_Controller::Take(const Sale_Command_Result& r)
{
    if (r.refused()) {
        Refuse(r.refusal);
        return false;
    }
    Keep(r);
    m_view->Show(m_document.lines, r.changedLines, m_document.currentLine);
    Totals_Refresh();
    return true;
}

// Adds the line when row is below 0, else replaces that row. The inputs are read before the
// document is taken, so the command works on the terms and current line as they are after any
// wait.
bool Document_Grid_Controller::Put_Line(Order_Money_Line line, int row, bool pointsByRules)
{
    if (!Line_Enters(line)) return false;
    const Sale_Model& document = Document_Now();
    // The ratios are set here because Document_Now refreshes only lines already in the document,
    // and this one is not in it yet.
    if (pointsByRules) {
        line.pointsRules.shopRatio = Settings().Points_Ratio;
        line.pointsRules.memberRatio = document.member ? document.member->pointsRatio : Currency();
        Recompute_Line_Points(line, Line_Rule_Values());
    }
    return Take(row < 0 ? Add_Sale_Line(document, line) : Replace_Sale_Line(document, row, line));
}

// Adds many lines with one read and one redraw. A refused line is reported and skipped, and the
// rest still go in.
void Document_Grid_Controller::Put_Lines(QList<Order_Money_Line> lines)
{
    if (!Read_Inputs(lines)) return;
    QList<int> added;
    for (Order_Money_Line& l : lines) {
        if (!Line_Enters(l)) return;
        // The document is taken anew for each line, since Keep has just replaced it and the next
        // line must be added to that result.
        const Sale_Command_Result r = Add_Sale_Line(Document_Now(), l);
        if (r.refused()) {
            Refuse(r.refusal);
            continue;
        }
        Keep(r);
        added << r.changedLines;
    }
    m_view->Show(m_document.lines, added, m_document.currentLine);
    Totals_Refresh();
}

void Document_Grid_Controller::Go_To(int line) { m_view->Go_To(line); }

bool Document_Grid_Controller::Load(QList<Order_Money_Line> lines)
{
    // All the lines' inputs in one read; given up, the table stays as it
    // was (never half loaded).
    if (!Read_Inputs(lines)) return false;
    // Works on this function's own list, so a failure part way leaves m_document untouched. The
    // lines are then set directly, without Add_Sale_Line, so no command can refuse one of them.
    for (Order_Money_Line& l : lines)
        if (!Line_Enters(l)) return false;
    m_document.lines = lines;
    m_document.currentLine = lines.isEmpty() ? -1 : 0;
    m_view->Show_All(m_document.lines, m_document.currentLine);
    Totals_Refresh();
    return true;
}

Document_Grid_Controller::Sums Document_Grid_Controller::Totals() const
{
    Sums sums;
    // Quantities are summed with their sign: a line of 3 and a returned line of -1 count as 2.
    for (const Order_Money_Line& l : m_document.lines) sums.count += l.quantity;
    Order_Terms terms;
    terms.moneyDecimals = Money_Format_Places(Settings().Money_Format);
    terms.discountType = Settings().Discount_Type;
    terms.taxMode = Settings().Tax_Mode;
    sums.amount = Price_Sale_Order(m_document.lines, terms).total;
    return sums;
}

// Writes the caption and the pole display from the document, not from the table. The empty text is
// sent before the amount in both branches, so that the amount is what the display receives last.
void Document_Grid_Controller::Totals_Refresh()
{
    if (m_document.lines.isEmpty()) {
        Data_Change();
        // An emptied grid shows a zero amount on the pole display.
        if (Settings().Display_Enabled) {
            Customer_Display_Show(Settings().Display_Port, QString(), Lamp_Blank, Settings().Display_Baud);
            Customer_Display_Show(Settings().Display_Port, Format_Money(Settings().Money_Format, Currency()), Lamp_Total, Settings().Display_Baud);
        }
        return;
    }
    const Sums sums = Totals();
    if (m_label) m_label->setText(Document_Totals_Text(sums.count, sums.amount, Settings().Money_Format));
    if (Settings().Display_Enabled) {
        Customer_Display_Show(Settings().Display_Port, QString(), Lamp_Blank, Settings().Display_Baud);
        Customer_Display_Show(Settings().Display_Port, Format_Money(Settings().Money_Format, sums.amount), Lamp_Total, Settings().Display_Baud);
    }
}

// Writes the zero caption only while the document is empty; with lines present the caption belongs
// to Totals_Refresh.
void Document_Grid_Controller::Data_Change()
{
    if (m_label && m_document.lines.isEmpty())
        m_label->setText(Document_Totals_Text(Currency(), Currency(), Settings().Money_Format));
}

// Runs a command on the current line and passes its result to Take. With no lines or no current
// line it does nothing and shows no message.
void Document_Grid_Controller::Change_Line(const std::function<Sale_Command_Result(const Sale_Model&, int)>& command)
{
    if (m_document.lines.isEmpty()) return;
    const Sale_Model& document = Document_Now();
    if (document.currentLine < 0) return;
    Take(command(document, document.currentLine));
}

void Document_Grid_Controller::Run(Grid_Command c)
{
    const Document_Grid_Traits& t = m_traits;
    switch (c) {
    case Grid_Command::Edit_Quantity:
    case Grid_Command::Edit_Price:
    case Grid_Command::Edit_Amount:
    case Grid_Command::Edit_Discount_Rate:
    case Grid_Command::Edit_Discount:
    case Grid_Command::Select_Salesman: {
        // The sale's line editor, on this grid's current line by its caller
        // key; its commit comes back as the row written by hand.
        Line_Editor_Request r;
        r.callerKey = t.callerKey;
        r.lines = m_lines;
        r.mode = c == Grid_Command::Edit_Quantity        ? Line_Editor_Mode::Quantity
                 : c == Grid_Command::Edit_Price         ? Line_Editor_Mode::Price
                 : c == Grid_Command::Edit_Amount        ? Line_Editor_Mode::Amount
                 : c == Grid_Command::Edit_Discount_Rate ? Line_Editor_Mode::Discount_Rate
                 : c == Grid_Command::Edit_Discount      ? Line_Editor_Mode::Discount
                                                         : Line_Editor_Mode::Salesman;
        // Changing the salesman is the one editor mode opened without asking for a right check.
        r.checkRight = r.mode != Line_Editor_Mode::Salesman;
        if (Open_Sale* sale = Open_Sale_Window()) r.salesmen = sale->Salesman_Choices();
        if (Open_Line_Editor(r)) Totals_Refresh();
        break;
    }
    case Grid_Command::Quantity_Add:
    case Grid_Command::Quantity_Reduce: {
        if (!Check_Employee_Right("Q_XIU_GAI_SHU_LIANG")) return;
        // The sign turns the step round on the Return grid, whose quantities are negative: + gives
        // 1 x -1 = -1, so more is returned, and - gives 1. On the other two grids + is 1 and - is
        // -1.
        const int step = (c == Grid_Command::Quantity_Add ? 1 : -1) * t.quantitySign;
        Change_Line([step](const Sale_Model& d, int line) { return Step_Sale_Line_Quantity(d, line, step); });
        break;
    }
    case Grid_Command::No_Tax:
        // Exempting a line needs a right, while taking the exemption back does not; setting and
        // cancelling a gift follow the same pattern.
        if (!Check_Employee_Right("Q_SHANG_PIN_MIAN_SHUI")) return;
        Change_Line([](const Sale_Model& d, int line) { return Set_Sale_Line_Tax_Exempt(d, line, true); });
        break;
    case Grid_Command::Do_Tax:
        Change_Line([](const Sale_Model& d, int line) { return Set_Sale_Line_Tax_Exempt(d, line, false); });
        break;
    case Grid_Command::Set_Gift:
        if (!Check_Employee_Right("Q_SHE_WEI_ZENG_PIN")) return;
        Change_Line(Set_Sale_Line_Gift);
        break;
    case Grid_Command::Cancel_Gift:
        // A returned line stays returned where the traits say so; elsewhere
        // the line is sold again.
        Change_Line(Cancel_Sale_Line_Gift);
        break;
    case Grid_Command::No_Discount:
    case Grid_Command::Do_Discount: {
        const bool on = c == Grid_Command::Do_Discount;
        Change_Line([on](const Sale_Model& d, int line) { return Set_Sale_Line_Discountable(d, line, on); });
        break;
    }
    case Grid_Command::No_Point:
    case Grid_Command::Do_Point: {
        const bool on = c == Grid_Command::Do_Point;
        Change_Line([on](const Sale_Model& d, int line) { return Set_Sale_Line_Earns_Points(d, line, on); });
        break;
    }
    case Grid_Command::Not_Commission:
    case Grid_Command::Do_Commission: {
        const bool on = c == Grid_Command::Do_Commission;
        Change_Line([on](const Sale_Model& d, int line) { return Set_Sale_Line_Earns_Commission(d, line, on); });
        break;
    }
    case Grid_Command::Return_Item:
        Change_Line(Return_Sale_Line);
        break;
    case Grid_Command::Sales_Item:
        Change_Line(Sell_Sale_Line);
        break;
    case Grid_Command::Delete_Item:
        // A handler set by the owner replaces the built-in deletion completely, confirmation
        // question included. Empty_Items works the same way.
        if (OnDeleteLine) OnDeleteLine();
        else Delete_Current_Line();
        break;
    case Grid_Command::Empty_Items:
        if (OnEmptyLines) OnEmptyLines();
        else Delete_All_Lines();
        break;
    case Grid_Command::Item_Information:
        Show_Details();
        break;
    }
}

void Document_Grid_Controller::Delete_Current_Line()
{
    if (m_document.lines.isEmpty()) return;
    if (Ask(QStringLiteral("确认删除 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No, DialogIcon::Question)
        != DialogAnswer::Yes)
        return;
    const Sale_Model& document = Document_Now();
    // Copied before Keep, because document refers to m_document: read afterwards, currentLine
    // would already be the new current line, and the view needs both the removed index and the new
    // one.
    const int line = document.currentLine;
    Keep(Remove_Sale_Line(document, line));
    m_view->Show_Removed(line, m_document.currentLine);
    Totals_Refresh();
}

void Document_Grid_Controller::Delete_All_Lines()
{
    if (m_document.lines.isEmpty()) return;
    if (Ask(QStringLiteral("确认全部删除 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::No, DialogIcon::Question)
        != DialogAnswer::Yes)
        return;
    Take(Clear_Sale_Lines(Document_Now()));
}

// Lists the visible fields of the table's current record, one per line, under their display
// labels. It reads the table and not the document, so it shows what the grid holds.
void Document_Grid_Controller::Show_Details()
{
    TMemDataset& ds = *m_lines;
    if (!ds.Active() || ds.IsEmpty()) return;
    QStringList lines;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField* f = ds.Fields(i);
        if (!f->Visible()) continue;
        const QString value = f->DataType() == ftFloat ? Format_Money(Settings().Money_Format, f->AsCurrency()) : f->AsString();
        lines << f->DisplayLabel() + QStringLiteral(" : ") + value;
    }
    Show_Message(lines.join(QStringLiteral("\r\n")), QStringLiteral("商品详情"));
}
