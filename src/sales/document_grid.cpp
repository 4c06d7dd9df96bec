#include "sales/document_grid.h"

#include "checkout/sale_lines.h"
#include "devices/customer_display.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "sale_model/item_lines.h"
#include "sale_model/line_recompute.h"
#include "sale_model/sale_order_rules.h"
#include "sales/sale_line_rows.h"
#include "sales/sales_services.h"
#include "item_entry/unit_edit_sales_item.h"
#include "sales/unit_sales.h"
#include "window_base/employee_rights.h"
#include "window_base/main_window_link.h"
#include "window_base/picker_targets.h"

#include <QAction>
#include <QStyledItemDelegate>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

const QString Tax_Free_Note = QStringLiteral("免税");
const QString Gift_Note = QStringLiteral("赠品");

namespace {

using namespace Sale_Line;

Currency M(double v) { return Currency::fromDouble(v); }

bool Check_Right(const QString& column)
{
    if (Main_Window()) return Main_Window()->Check_Module_Right(column);
    if (Employee_Has_Right(column)) return true;
    Show_Message(QStringLiteral("当前用户无此模块权限，请以管理员admin身份登陆操作。"));
    return false;
}

} // namespace

const Document_Grid_Traits& Document_Grid_Traits_Of(Document_Grid_Kind kind)
{
    static const Document_Grid_Traits takeBack{Document_Grid_Kind::Take_Back, QStringLiteral("memdataset_unhold_order"),
                                               QString(), false, true, false, true, true, 1};
    static const Document_Grid_Traits ret{Document_Grid_Kind::Return, QStringLiteral("memdataset_return"), QString(),
                                          false, false, true, false, false, -1};
    static const Document_Grid_Traits exchange{Document_Grid_Kind::Exchange, QStringLiteral("memdataset_exchange"),
                                               QStringLiteral("1"), true, false, true, true, false, 1};
    switch (kind) {
    case Document_Grid_Kind::Take_Back: return takeBack;
    case Document_Grid_Kind::Return: return ret;
    case Document_Grid_Kind::Exchange: return exchange;
    }
    return takeBack;
}

void Define_Document_Lines(TMemDataset& table, Document_Grid_Kind kind)
{
    QList<TFieldDef> defs = Sale_Line_Field_Defs();
    for (TFieldDef& d : defs) {
        if (d.DataType == ftCurrency) d.DataType = ftFloat;
        if (kind != Document_Grid_Kind::Take_Back && d.Name == QLatin1String(ID1)) d.Size = 20;
    }
    table.Close();
    table.FieldDefs.setList(defs);
    table.CreateTable();
    table.Open();
}

// ---------------------------------------------------------------------------
// One line's values
// ---------------------------------------------------------------------------

namespace {

// The marks the sale's money reads, from the line's own values. The grids
// check a price against the purchase price themselves (Document_Line_Refusal).
void Mark_Grid_Line(Order_Money_Line& l) { Mark_Sale_Line(l, true); }

// What the line's commission and points are computed from; the line's own
// points flag stays (only a line that takes no points is cleared).
void Take_Inputs(Order_Money_Line& l, const Line_Rule_Inputs& in)
{
    l.commissionPerUnit = in.commissionPerUnit;
    Points_Rules& p = l.pointsRules;
    p.shopRatio = in.shopRatio;
    // An item that is not found (or has no factor) leaves its stage out.
    p.itemPoints = in.itemPoints.value_or(Currency());
    p.memberRatio = in.memberRatio;
    p.categoryRatio = in.categoryRatio;
}

// Runs a line command of the sale (line_recompute.h) on the line with the
// inputs.
template <typename Fn>
void Run_Line_Command(Order_Money_Line& l, const Line_Rule_Inputs& in, Fn command)
{
    Take_Inputs(l, in);
    Line_Rule_Values r;
    r.taxMode = in.taxMode;
    command(l, r);
}

Tri_Flag Flag(bool on) { return on ? Tri_Flag::True : Tri_Flag::False; }

} // namespace

Order_Money_Line Document_Row_Line(const TDataSet& row)
{
    Order_Money_Line l = Sale_Line_Of_Row(row);
    Mark_Grid_Line(l);
    return l;
}

void Apply_Line_Points(Order_Money_Line& line, const Line_Rule_Inputs& in)
{
    Run_Line_Command(line, in, [](Order_Money_Line& l, const Line_Rule_Values& r) { Recompute_Line_Points(l, r); });
}

void Apply_Line_Taxes(Order_Money_Line& line, int taxMode)
{
    Line_Rule_Values r;
    r.taxMode = taxMode;
    Recompute_Line_Taxes(line, r);
}

double Price_From_Line_Rate(const Order_Money_Line& line, int discountType)
{
    return Line_Rate_Price(line, discountType, line.discountFlag == Tri_Flag::True);
}

void Line_Quantity_Step(Order_Money_Line& l, const Document_Grid_Traits& traits, int step, const Line_Rule_Inputs& in)
{
    Run_Line_Command(l, in, [&](Order_Money_Line& m, const Line_Rule_Values& r) {
        Step_Line_Quantity(m, r, step * traits.quantitySign);
    });
}

void Line_Mark_Returned(Order_Money_Line& l, const Line_Rule_Inputs& in)
{
    Run_Line_Command(l, in, [](Order_Money_Line& m, const Line_Rule_Values& r) { Make_Returned_Line(m, r); });
}

void Line_Mark_Sold(Order_Money_Line& l, const Line_Rule_Inputs& in, bool keepReturned)
{
    Run_Line_Command(l, in, [&](Order_Money_Line& m, const Line_Rule_Values& r) {
        Make_Sold_Line(m, r, in.discountType, keepReturned);
    });
}

void Line_Set_Gift(Order_Money_Line& l, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in)
{
    Run_Line_Command(l, in, [&](Order_Money_Line& m, const Line_Rule_Values& r) {
        Make_Gift_Line(m, r, Gift_Note, !traits.giftClearsCommission);
    });
}

void Line_Set_Discount(Order_Money_Line& l, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in)
{
    l.discountFlag = Flag(on);
    const bool keepCommission = !(on ? traits.doDiscountRecomputesCommission : traits.noDiscountRecomputesCommission);
    Run_Line_Command(l, in, [&](Order_Money_Line& m, const Line_Rule_Values& r) {
        Switch_Line_Discount(m, r, in.discountType, on, keepCommission);
    });
}

void Line_Set_Commission(Order_Money_Line& l, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in)
{
    l.commissionFlag = Flag(on);
    if (!traits.commissionFlagRecomputes) return;
    Run_Line_Command(l, in, [on](Order_Money_Line& m, const Line_Rule_Values&) { Set_Line_Earns_Commission(m, on); });
}

void Line_Set_Points(Order_Money_Line& l, bool on, const Line_Rule_Inputs& in)
{
    Run_Line_Command(l, in, [on](Order_Money_Line& m, const Line_Rule_Values& r) { Set_Line_Earns_Points(m, r, on); });
}

void Line_Set_Tax_Free(Order_Money_Line& l, bool taxFree, const Line_Rule_Inputs& in)
{
    Run_Line_Command(l, in,
                     [taxFree](Order_Money_Line& m, const Line_Rule_Values& r) { Set_Line_Tax_Exempt(m, r, taxFree); });
}

bool Add_Picked_Grid_Line(TDataSet& lines, const Item_Record_Values& item, const Picked_Line_Terms& terms)
{
    if (!lines.Active()) lines.Open();
    const bool grows = terms.entry.mergeSameItem && Locate_Merge_Line(lines, item.itemId);
    const Order_Money_Line growing = grows ? Sale_Line_Of_Row(lines) : Order_Money_Line();
    const Order_Money_Line line = Picked_Item_Line(item, terms, grows ? &growing : nullptr);
    if (grows) lines.Edit();
    else lines.Append();
    Edit_Guard guard(&lines);
    Write_Sale_Line_Row(lines, line);
    return lines.Post();
}

// ---------------------------------------------------------------------------
// A grid line built by hand
// ---------------------------------------------------------------------------

Order_Money_Line Order_Line_Of(const Grid_Line& l)
{
    Order_Money_Line out;
    out.itemId = l.itemId;
    out.category = l.category;
    out.note = l.note;
    out.quantity = l.quantity;
    out.listPrice = l.listPrice;
    out.price = l.price;
    out.rate = l.rate;
    out.gross = l.gross;
    out.discount = l.discount;
    out.amount = l.actual;
    out.taxRates = l.taxRates;
    out.taxes = l.taxValues;
    out.stock = l.stock;
    out.costPrice = l.costPrice;
    out.cost = l.cost;
    out.commission = l.commission;
    out.profit = l.profit;
    out.points = l.points;
    out.purchasePrice = l.purchasePrice;
    out.discountFlag = l.discountable;
    out.pointsRules.earnsPoints = l.earnsPoints;
    out.commissionFlag = l.earnsCommission;
    Mark_Grid_Line(out);
    return out;
}

namespace {

// The sale's line back into the record.
void Take_Changes(Grid_Line& g, const Order_Money_Line& now)
{
    g.note = now.note;
    g.quantity = now.quantity;
    g.price = now.price;
    g.rate = now.rate;
    g.actual = now.amount;
    g.stock = now.stock;
    g.gross = now.gross;
    g.discount = now.discount;
    g.cost = now.cost;
    g.commission = now.commission;
    g.profit = now.profit;
    g.points = now.points;
    g.taxValues = now.taxes;
    g.discountable = now.discountFlag;
    g.earnsPoints = now.pointsRules.earnsPoints;
    g.earnsCommission = now.commissionFlag;
}

template <typename Fn>
void On_Record(Grid_Line& g, Fn command)
{
    Order_Money_Line l = Order_Line_Of(g);
    command(l);
    Take_Changes(g, l);
}

} // namespace

void Apply_Line_Points(Grid_Line& g, const Line_Rule_Inputs& in)
{
    On_Record(g, [&](Order_Money_Line& l) { Apply_Line_Points(l, in); });
}
void Apply_Line_Taxes(Grid_Line& g, int taxMode)
{
    On_Record(g, [&](Order_Money_Line& l) { Apply_Line_Taxes(l, taxMode); });
}
void Line_Quantity_Step(Grid_Line& g, const Document_Grid_Traits& traits, int step, const Line_Rule_Inputs& in)
{
    On_Record(g, [&](Order_Money_Line& l) { Line_Quantity_Step(l, traits, step, in); });
}
void Line_Mark_Returned(Grid_Line& g, const Line_Rule_Inputs& in)
{
    On_Record(g, [&](Order_Money_Line& l) { Line_Mark_Returned(l, in); });
}
void Line_Mark_Sold(Grid_Line& g, const Line_Rule_Inputs& in, bool keepReturned)
{
    On_Record(g, [&](Order_Money_Line& l) { Line_Mark_Sold(l, in, keepReturned); });
}
void Line_Set_Gift(Grid_Line& g, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in)
{
    On_Record(g, [&](Order_Money_Line& l) { Line_Set_Gift(l, traits, in); });
}
void Line_Set_Discount(Grid_Line& g, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in)
{
    On_Record(g, [&](Order_Money_Line& l) { Line_Set_Discount(l, on, traits, in); });
}
void Line_Set_Commission(Grid_Line& g, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in)
{
    On_Record(g, [&](Order_Money_Line& l) { Line_Set_Commission(l, on, traits, in); });
}
void Line_Set_Points(Grid_Line& g, bool on, const Line_Rule_Inputs& in)
{
    On_Record(g, [&](Order_Money_Line& l) { Line_Set_Points(l, on, in); });
}
void Line_Set_Tax_Free(Grid_Line& g, bool taxFree, const Line_Rule_Inputs& in)
{
    On_Record(g, [&](Order_Money_Line& l) { Line_Set_Tax_Free(l, taxFree, in); });
}

// ---------------------------------------------------------------------------
// Line check and totals
// ---------------------------------------------------------------------------

QString Document_Line_Refusal(const Order_Money_Line& l, const Document_Grid_Traits& traits, const Line_Check_Settings& s)
{
    if (traits.stockCheck && !s.allowNegativeStock && l.stock < Currency())
        return QStringLiteral("当前商品库存为负数，不能销售!");
    if (!s.allowBelowCost && l.price < l.purchasePrice) return QStringLiteral("商品售价低于进价，不能销售!");
    if (l.discountFlag == Tri_Flag::False && s.priceType == 0 && Abs_Money(l.price) != Abs_Money(l.listPrice))
        return QStringLiteral("此商品未参与打折，不能打折!");
    return QString();
}

QString Document_Line_Refusal(const Grid_Line& l, const Document_Grid_Traits& traits, const Line_Check_Settings& s)
{
    return Document_Line_Refusal(Order_Line_Of(l), traits, s);
}

Grid_Sums Sum_Document_Lines(TDataSet& ds)
{
    Grid_Sums sums;
    if (!ds.Active() || ds.IsEmpty()) return sums;
    const TBookmark mark = ds.GetBookmark();
    ds.DisableControls();
    QList<Order_Money_Line> lines;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const Order_Money_Line l = Document_Row_Line(ds);
        sums.count += l.quantity;
        sums.gross += l.gross;
        sums.discount += l.discount;
        sums.tax += l.taxes[0] + l.taxes[1] + l.taxes[2];
        lines << l;
    }
    ds.GotoBookmark(mark);
    ds.EnableControls();
    Order_Terms terms;
    terms.moneyDecimals = Money_Format_Places(Settings().Money_Format);
    terms.discountType = Settings().Discount_Type;
    terms.taxMode = Settings().Tax_Mode;
    sums.amount = Price_Sale_Order(lines, terms).total;
    return sums;
}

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

// The sales grid's item of the same command, where the sales window has one.
QAction* Sales_Menu_Item(Grid_Command c)
{
    Tform_sales* s = form_sales;
    if (!s) return nullptr;
    switch (c) {
    case Grid_Command::Edit_Quantity: return s->MenuItem_Edit_Quantity;
    case Grid_Command::Edit_Price: return s->MenuItem_Edit_Price;
    case Grid_Command::Edit_Amount: return s->MenuItem_Edit_Amount;
    case Grid_Command::Edit_Discount_Rate: return s->MenuItem_Edit_Discount_Rate;
    case Grid_Command::Edit_Discount: return s->MenuItem_Edit_Discount;
    case Grid_Command::Quantity_Add: return s->MenuItem_Quantity_Add;
    case Grid_Command::Quantity_Reduce: return s->MenuItem_Quantity_Reduce;
    case Grid_Command::No_Tax: return s->MenuItem_No_Tax;
    case Grid_Command::Do_Tax: return s->MenuItem_Do_Tax;
    case Grid_Command::Set_Gift: return s->MenuItem_Set_Gift;
    case Grid_Command::Cancel_Gift: return s->MenuItem_Cancel_Gift;
    default: return nullptr;
    }
}

} // namespace

// The cells of a document grid: the first column shows the line's position,
// and a line whose quantity is 0 is drawn in red.
class Document_Line_Delegate : public TGridCellDelegate {
public:
    Document_Line_Delegate(TDataSet* lines, QObject* parent) : TGridCellDelegate(parent), m_lines(lines) {}
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        TGridCellDelegate::initStyleOption(option, index);
        if (index.column() == 0) option->text = QString::number(index.row() + 1);
        const TField* quantity = m_lines ? m_lines->FindField(QLatin1String(SHU_LIANG)) : nullptr;
        if (quantity && index.row() < m_lines->ViewRowCount()
            && M(m_lines->ViewValue(index.row(), quantity->Index()).toDouble()).isZero())
            option->palette.setColor(QPalette::Text, Qt::red);
    }
private:
    QPointer<TDataSet> m_lines;
};

QString Grid_Command_Name(Grid_Command command)
{
    return QString::fromLatin1(Command_Table[int(command)].name);
}

Document_Grid_Controller::Document_Grid_Controller(Document_Grid_Kind kind, TMemDataset* lines, TDBGrid* grid,
                                                   QLabel* label, QWidget* owner)
    : QObject(owner), m_traits(Document_Grid_Traits_Of(kind)), m_lines(lines), m_grid(grid), m_label(label)
{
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
        m_actions[int(e.command)] = a;
    }
    if (m_grid) {
        m_grid->setItemDelegate(new Document_Line_Delegate(m_lines, m_grid));
        m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_grid, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { if (m_grid) m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    }
    m_lines->BeforePost = [this](TDataSet& ds) { return Line_Check(ds); };
    m_lines->AfterPost = [this](TDataSet& ds) { Totals_Refresh(ds); };
    m_lines->AfterDelete = [this](TDataSet& ds) { Totals_Refresh(ds); };
    Data_Change();
}

Document_Grid_Controller::~Document_Grid_Controller()
{
    if (m_lines) {
        m_lines->BeforePost = nullptr;
        m_lines->AfterPost = nullptr;
        m_lines->AfterDelete = nullptr;
    }
}

void Document_Grid_Controller::Copy_Sales_Menu_Visibility()
{
    for (int i = 0; i < Grid_Command_Count; ++i)
        if (QAction* sales = Sales_Menu_Item(Grid_Command(i))) m_actions[i]->setVisible(sales->isVisible());
}

bool Document_Grid_Controller::Line_Check(TDataSet& ds)
{
    Line_Check_Settings s;
    s.allowNegativeStock = Settings().Allow_Negative_Stock;
    s.allowBelowCost = Settings().Allow_Below_Cost;
    s.priceType = form_sales ? form_sales->Open_Sale_Model().terms.priceType : 0;
    const QString refusal = Document_Line_Refusal(Document_Row_Line(ds), m_traits, s);
    if (refusal.isEmpty()) return true;
    // The first refusal ends the check: the pending change goes, then the
    // message is shown.
    ds.Cancel();
    if (OnRefused) OnRefused();
    Show_Message(refusal);
    return false;
}

void Document_Grid_Controller::Totals_Refresh(TDataSet& ds)
{
    if (m_emptying || !ds.Active()) return;
    if (ds.IsEmpty()) {
        Data_Change();
        // An emptied grid shows a zero amount on the pole display.
        if (Settings().Display_Enabled) {
            Customer_Display_Show(Settings().Display_Port, QString(), Lamp_Blank, Settings().Display_Baud);
            Customer_Display_Show(Settings().Display_Port, Format_Money(Settings().Money_Format, Currency()), Lamp_Total, Settings().Display_Baud);
        }
        return;
    }
    const Grid_Sums sums = Sum_Document_Lines(ds);
    const Currency amount = sums.Amount();
    if (m_label) m_label->setText(Document_Totals_Text(sums.count, amount, Settings().Money_Format));
    if (Settings().Display_Enabled) {
        Customer_Display_Show(Settings().Display_Port, QString(), Lamp_Blank, Settings().Display_Baud);
        Customer_Display_Show(Settings().Display_Port, Format_Money(Settings().Money_Format, amount), Lamp_Total, Settings().Display_Baud);
    }
}

void Document_Grid_Controller::Hold_Refresh(bool hold)
{
    m_emptying = hold;
    if (!hold) Totals_Refresh(*m_lines);
}

void Document_Grid_Controller::Data_Change()
{
    if (m_label && m_lines->Active() && m_lines->IsEmpty())
        m_label->setText(Document_Totals_Text(Currency(), Currency(), Settings().Money_Format));
}

Line_Rule_Inputs Document_Line_Rule_Inputs(const Order_Money_Line& line)
{
    Line_Rule_Inputs in;
    in.shopRatio = Settings().Points_Ratio;
    in.taxMode = Settings().Tax_Mode;
    in.discountType = Settings().Discount_Type;
    in.itemPoints = Sales_Item_Points(line.itemId);
    in.commissionPerUnit = Sales_Item_Commission(line.itemId);
    in.categoryRatio = Sales_Category_Points_Ratio(line.category);
    if (form_sales)
        if (TDataSet* m = form_sales->Sale_Member(true))
            if (const TField* f = m->FindField(QStringLiteral("JI_FEN_BI"))) in.memberRatio = f->AsCurrency();
    return in;
}

void Document_Grid_Controller::Change_Line(const std::function<void(Order_Money_Line&, const Line_Rule_Inputs&)>& fn)
{
    TMemDataset& ds = *m_lines;
    if (!ds.Active() || ds.IsEmpty()) return;
    Order_Money_Line line = Document_Row_Line(ds);
    try {
        const Line_Rule_Inputs in = Document_Line_Rule_Inputs(line);
        ds.Edit();
        fn(line, in);
        // The whole row from the line: what the command left alone is not
        // written again, so an unset value stays unset.
        Write_Sale_Line_Row(ds, line);
        ds.Post();
    } catch (...) {
        if (ds.State() == dsEdit || ds.State() == dsInsert) ds.Cancel();
        throw;
    }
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
        // The sale's line editor, on this grid's current line by its caller key.
        Line_Editor_Request r;
        r.callerKey = t.callerKey;
        r.lines = m_lines;
        r.mode = c == Grid_Command::Edit_Quantity        ? Line_Editor_Mode::Quantity
                 : c == Grid_Command::Edit_Price         ? Line_Editor_Mode::Price
                 : c == Grid_Command::Edit_Amount        ? Line_Editor_Mode::Amount
                 : c == Grid_Command::Edit_Discount_Rate ? Line_Editor_Mode::Discount_Rate
                 : c == Grid_Command::Edit_Discount      ? Line_Editor_Mode::Discount
                                                         : Line_Editor_Mode::Salesman;
        r.checkRight = r.mode != Line_Editor_Mode::Salesman;
        if (form_sales)
            for (int i = 0; i < form_sales->ComboBox_Salesman->count(); ++i)
                r.salesmen << form_sales->ComboBox_Salesman->itemText(i);
        if (Open_Line_Editor(r)) Totals_Refresh(*m_lines);
        break;
    }
    case Grid_Command::Quantity_Add:
    case Grid_Command::Quantity_Reduce: {
        if (!Check_Right(QStringLiteral("Q_XIU_GAI_SHU_LIANG"))) return;
        const int step = c == Grid_Command::Quantity_Add ? 1 : -1;
        Change_Line([&](Order_Money_Line& l, const Line_Rule_Inputs& in) { Line_Quantity_Step(l, t, step, in); });
        break;
    }
    case Grid_Command::No_Tax:
        if (!Check_Right(QStringLiteral("Q_SHANG_PIN_MIAN_SHUI"))) return;
        Change_Line([](Order_Money_Line& l, const Line_Rule_Inputs& in) { Line_Set_Tax_Free(l, true, in); });
        break;
    case Grid_Command::Do_Tax:
        Change_Line([](Order_Money_Line& l, const Line_Rule_Inputs& in) { Line_Set_Tax_Free(l, false, in); });
        break;
    case Grid_Command::Set_Gift:
        if (!Check_Right(QStringLiteral("Q_SHE_WEI_ZENG_PIN"))) return;
        Change_Line([&](Order_Money_Line& l, const Line_Rule_Inputs& in) { Line_Set_Gift(l, t, in); });
        break;
    case Grid_Command::Cancel_Gift:
        // A returned line stays returned; elsewhere the line is sold again.
        Change_Line([&](Order_Money_Line& l, const Line_Rule_Inputs& in) {
            Line_Mark_Sold(l, in, t.kind == Document_Grid_Kind::Return);
        });
        break;
    case Grid_Command::No_Discount:
    case Grid_Command::Do_Discount: {
        const bool on = c == Grid_Command::Do_Discount;
        Change_Line([&](Order_Money_Line& l, const Line_Rule_Inputs& in) { Line_Set_Discount(l, on, t, in); });
        break;
    }
    case Grid_Command::No_Point:
    case Grid_Command::Do_Point: {
        const bool on = c == Grid_Command::Do_Point;
        Change_Line([&](Order_Money_Line& l, const Line_Rule_Inputs& in) { Line_Set_Points(l, on, in); });
        break;
    }
    case Grid_Command::Not_Commission:
    case Grid_Command::Do_Commission: {
        const bool on = c == Grid_Command::Do_Commission;
        Change_Line([&](Order_Money_Line& l, const Line_Rule_Inputs& in) { Line_Set_Commission(l, on, t, in); });
        break;
    }
    case Grid_Command::Return_Item:
        Change_Line([](Order_Money_Line& l, const Line_Rule_Inputs& in) { Line_Mark_Returned(l, in); });
        break;
    case Grid_Command::Sales_Item:
        Change_Line([](Order_Money_Line& l, const Line_Rule_Inputs& in) { Line_Mark_Sold(l, in); });
        break;
    case Grid_Command::Delete_Item:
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
    TMemDataset& ds = *m_lines;
    if (!ds.Active() || ds.IsEmpty()) return;
    if (Ask(QStringLiteral("确认删除 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogIcon::Question)
        != DialogAnswer::Yes)
        return;
    ds.Delete();
}

void Document_Grid_Controller::Delete_All_Lines()
{
    TMemDataset& ds = *m_lines;
    if (!ds.Active() || ds.IsEmpty()) return;
    if (Ask(QStringLiteral("确认全部删除 ？"), QStringLiteral("确认"), DialogButtons::YesNo, DialogIcon::Question)
        != DialogAnswer::Yes)
        return;
    {
        m_emptying = true;
        ds.DisableControls();
        try {
            while (!ds.IsEmpty()) {
                ds.First();
                ds.Delete();
            }
        } catch (...) {
            m_emptying = false;
            ds.EnableControls();
            throw;
        }
        m_emptying = false;
        ds.EnableControls();
    }
    Totals_Refresh(ds);
}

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
