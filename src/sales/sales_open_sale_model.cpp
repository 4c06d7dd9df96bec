// The open sale behind the sales grid: the window's Sale_Model, the rows
// written from it, and the rows posted or deleted taken into it in step.
// The money of a line or of the whole sale is the sale's own
// (sale_model/sale_model.h); the window shows it and its refusals.
#include "sales/unit_sales.h"

#include "core/dialogs.h"
#include "core/unit_money.h"
#include "sale_model/item_lines.h"
#include "sale_model/sale_order_rules.h"
#include "sales/sale_line_rows.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "core/shop_settings.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>

#include <utility>

using namespace Sales_Window_Detail;

// ============================================================================
// The order terms
// ============================================================================

void Tform_sales::Take_Settings_Terms()
{
    Sale_Order_Terms& t = m_sale.terms;
    t.discountType = Settings().Discount_Type;
    t.roundingType = Settings().Rounding_Type;
    t.moneyDecimals = Money_Format_Places(Settings().Money_Format);
    t.taxMode = Settings().Tax_Mode;
    t.maxDiscount = Settings().Employee_Max_Discount;
}

void Tform_sales::Set_Shipping_Term(Currency fee)
{
    // The fee as its box shows it, in the money format's decimals.
    const QString shown = Price_Text(fee);
    m_sale.terms.shipping = Text_To_Currency(shown);
    if (Edit_Shipping->text() != shown) Edit_Shipping->setText(shown);
    m_shippingTyped = false;
}

void Tform_sales::Set_Price_Type_Term(int type)
{
    m_sale.terms.priceType = type;
    if (ComboBox_Price_Type->currentIndex() != type) ComboBox_Price_Type->setCurrentIndex(type);
}

void Tform_sales::Set_Promo_Code_Term(const QString& code)
{
    m_sale.terms.promoCode = code.trimmed();
    if (Edit_Promo_Code->text() != code) Edit_Promo_Code->setText(code);
}

void Tform_sales::Set_Order_Rate_Term(const QString& shown)
{
    m_sale.terms.rate = Text_To_Currency(shown);
    if (Edit_Discount_Rate->text() != shown) Edit_Discount_Rate->setText(shown);
}

void Tform_sales::Set_Order_Discount_Term(const QString& shown)
{
    m_sale.terms.discount = Text_To_Currency(shown);
    if (Edit_Discount->text() != shown) Edit_Discount->setText(shown);
}

void Tform_sales::Set_Per_Line_Rounding_Term(bool perLine)
{
    m_sale.terms.perLineRounding = perLine;
    MenuItem_Zheng_Ti->setChecked(!perLine);
    MenuItem_Mei_Xiang->setChecked(perLine);
}

void Tform_sales::Show_Order_Terms()
{
    Edit_Discount_Rate->setText(Quantity_Text(m_sale.terms.rate));
    Edit_Discount->setText(Price_Text(m_sale.terms.discount));
}

QString Tform_sales::Terms_Boxes_Disagreement() const
{
    const Sale_Order_Terms& t = m_sale.terms;
    auto money = [](const char* box, const QString& text, Currency term) {
        return Text_To_Currency(text) == term
                   ? QString()
                   : QStringLiteral("%1 shows %2, the term is %3").arg(QLatin1String(box), text, term.toPlainString());
    };
    for (const QString& d : {money("Edit_Shipping", Edit_Shipping->text(), t.shipping),
                             money("Edit_Discount_Rate", Edit_Discount_Rate->text(), t.rate),
                             money("Edit_Discount", Edit_Discount->text(), t.discount)})
        if (!d.isEmpty()) return d;
    if (ComboBox_Price_Type->currentIndex() != t.priceType)
        return QStringLiteral("ComboBox_Price_Type shows %1, the term is %2")
            .arg(ComboBox_Price_Type->currentIndex())
            .arg(t.priceType);
    if (Edit_Promo_Code->text().trimmed() != t.promoCode)
        return QStringLiteral("Edit_Promo_Code shows %1, the term is %2").arg(Edit_Promo_Code->text(), t.promoCode);
    if (MenuItem_Mei_Xiang->isChecked() != t.perLineRounding || MenuItem_Zheng_Ti->isChecked() == t.perLineRounding)
        return QStringLiteral("the rounding scope menu disagrees with the term %1").arg(t.perLineRounding ? 1 : 0);
    return QString();
}

std::optional<::Sale_Member> Tform_sales::Member_Of_Boxes() const
{
    if (!Member_Loaded()) return std::nullopt;
    ::Sale_Member m;
    m.card = Edit_Card_Id->text().trimmed();
    if (const TField* f = ZQuery_HUI_YUAN_BIAO->FindField(QStringLiteral("JI_FEN_BI"))) m.pointsRatio = f->AsCurrency();
    return m;
}

namespace {

// The sale's own points ratios in a line's points rule.
void Put_Sale_Ratios(Order_Money_Line& l, const std::optional<::Sale_Member>& member)
{
    l.pointsRules.shopRatio = Settings().Points_Ratio;
    l.pointsRules.memberRatio = member ? member->pointsRatio : Currency();
}

} // namespace

const Sale_Model& Tform_sales::Sale_Now()
{
    // A setting may have changed in another window since the last command.
    Take_Settings_Terms();
    m_sale.member = Member_Of_Boxes();
    const TMemDataset* ds = MemDataset_Sales;
    m_sale.currentLine = ds->Active() ? ds->RecNo() - 1 : -1;
    for (Order_Money_Line& l : m_sale.lines) Put_Sale_Ratios(l, m_sale.member);
    return m_sale;
}

void Tform_sales::Look_Up_Line_Inputs(Order_Money_Line& l) const
{
    l.commissionPerUnit = Sales_Item_Commission(l.itemId);
    l.pointsRules.itemPoints = Sales_Item_Points(l.itemId);
    l.pointsRules.categoryRatio = Sales_Category_Points_Ratio(l.category);
    Put_Sale_Ratios(l, Member_Of_Boxes());
}

Sale_Model Tform_sales::Sale_Of_Rows(bool lookUp) const
{
    Sale_Model sale;
    sale.terms = m_sale.terms;
    sale.member = Member_Of_Boxes();
    const TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active()) return sale;
    sale.currentLine = ds->RecNo() - 1;
    for (int r = 0; r < ds->ViewRowCount(); ++r)
        ds->WithViewRow(r, [&] {
            Order_Money_Line l = Sale_Line_Of_Row(*ds);
            Mark_Sale_Line(l, Settings().Allow_Below_Cost);
            if (lookUp) Look_Up_Line_Inputs(l);
            sale.lines << l;
        });
    return sale;
}

QString Tform_sales::Sale_Rows_Disagreement() const
{
    if (const QString d = Terms_Boxes_Disagreement(); !d.isEmpty()) return d;
    const Sale_Model rows = Sale_Of_Rows(false);
    if (rows.lines.size() != m_sale.lines.size())
        return QStringLiteral("%1 lines in the sale, %2 rows").arg(m_sale.lines.size()).arg(rows.lines.size());
    for (int i = 0; i < rows.lines.size(); ++i)
        if (const QString d = Sale_Line_Difference(m_sale.lines[i], rows.lines[i]); !d.isEmpty())
            return QStringLiteral("line %1: %2").arg(i + 1).arg(d);
    return QString();
}

bool Tform_sales::Note_Row_Change(TDataSet& ds)
{
    const bool insert = ds.State() == dsInsert;
    Row_Change c{insert ? Row_Change::Kind::Insert : Row_Change::Kind::Replace, MemDataset_Sales->CurrentViewRow(), {}};
    if (m_postingLine) {
        c.line = *m_postingLine;
    } else {
        // A row written by hand (a cell typed into, the line editor, the
        // return window, the item picker): the row read once into a line,
        // a command of the sale like any other.
        c.line = Sale_Line_Of_Row(ds);
        Mark_Sale_Line(c.line, Settings().Allow_Below_Cost);
        if (!insert && c.position >= 0 && c.position < m_sale.lines.size()) {
            // The line keeps the inputs it entered the sale with.
            const Order_Money_Line& was = m_sale.lines[c.position];
            const Tri_Flag earns = c.line.pointsRules.earnsPoints;
            c.line.commissionPerUnit = was.commissionPerUnit;
            c.line.pointsRules = was.pointsRules;
            c.line.pointsRules.earnsPoints = earns;
        } else {
            Look_Up_Line_Inputs(c.line);
        }
        if (const QString refusal = Sale_Line_Refusal(c.line, m_sale.terms); !refusal.isEmpty()) {
            ds.Cancel();
            Refuse_Line_Change(refusal);
            return false;
        }
    }
    m_rowChanges << c;
    return true;
}

void Tform_sales::Apply_Row_Changes()
{
    const QList<Row_Change> changes = std::exchange(m_rowChanges, {});
    bool inStep = true;
    for (const Row_Change& c : changes) {
        const int n = int(m_sale.lines.size());
        switch (c.kind) {
        case Row_Change::Kind::Replace:
            if (c.position >= 0 && c.position < n) m_sale.lines[c.position] = c.line;
            else inStep = false;
            break;
        case Row_Change::Kind::Insert:
            if (c.position >= 0 && c.position <= n) m_sale.lines.insert(c.position, c.line);
            else inStep = false;
            break;
        case Row_Change::Kind::Remove:
            if (c.position >= 0 && c.position < n) m_sale.lines.removeAt(c.position);
            else inStep = false;
            break;
        }
    }
    // Rows replaced behind the hooks (never on the window's own roads): the
    // sale is taken from them whole rather than left out of step.
    const TMemDataset* ds = MemDataset_Sales;
    const int rows = ds->Active() ? ds->ViewRowCount() : 0;
    if (!inStep || rows != m_sale.lines.size()) m_sale.lines = Sale_Of_Rows(true).lines;
}

bool Tform_sales::Price_By_Quantity_Break(Order_Money_Line& l, const Points_Rules& points)
{
    const std::optional<Line_Quantity_Tiers> tiers = Quantity_Tiers_Of_Line(l.itemId, l.quantity);
    if (!tiers) return false;
    // What the tiers read of the line, and nothing else.
    Order_Money_Line f;
    f.quantity = l.quantity;
    f.listPrice = l.listPrice;
    f.rate = l.rate;
    f.price = l.price;
    f.note = l.note;
    f.taxRates = l.taxRates;
    f.taxes = l.taxes;
    f.pointsRules = points;
    Line_Rule_Values rules;
    rules.taxMode = Settings().Tax_Mode;
    if (!Price_Line_By_Tiers(f, rules, *tiers, Settings().Discount_Type)) return false;
    l.price = f.price;
    l.amount = f.amount;
    if (!f.listPrice.isZero()) l.rate = f.rate;
    l.discount = f.discount;
    l.points = f.points;
    // The taxes follow the new amount (a tax-free line stays tax-free).
    if (!Line_Tax_Exempt(f)) l.taxes = f.taxes;
    return true;
}

bool Tform_sales::Post_Model_Line(int position, Order_Money_Line line, bool append)
{
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active()) ds->Open();
    Put_Sale_Ratios(line, Member_Of_Boxes());
    Price_By_Quantity_Break(line, line.pointsRules);
    Mark_Sale_Line(line, Settings().Allow_Below_Cost);
    if (append) {
        ds->Append();
    } else {
        if (ds->RecNo() != position + 1) ds->SetRecNo(position + 1);
        ds->Edit();
    }
    // A failure while the row is written (a refused post) cancels it: no
    // half-built line is left for the next post.
    Edit_Guard guard(ds);
    {
        // The views hear of the line once it is filled in.
        Controls_Held held(ds);
        Write_Sale_Line_Row(*ds, line);
    }
    // The line check, then the hooks: the line into the sale, the totals.
    m_postingLine = &line;
    auto done = qScopeGuard([this] { m_postingLine = nullptr; });
    return ds->Post();
}

void Tform_sales::Change_Every_Line(const std::function<bool(Order_Money_Line&)>& change)
{
    Sale_Command_Result r{m_sale, QString(), Sale_Refusal::None, {}};
    for (int i = 0; i < r.sale.lines.size(); ++i)
        if (change(r.sale.lines[i])) r.changedLines << i;
    Store_Changed_Lines(r);
}

bool Tform_sales::Store_Changed_Lines(const Sale_Command_Result& r)
{
    if (r.refused()) {
        Refuse_Line_Change(r.refusal);
        return false;
    }
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return true;
    bool stored = true;
    const TBookmark back = ds->GetBookmark();
    {
        Controls_Held held(ds);
        for (int i : r.changedLines)
            if (i >= 0 && i < r.sale.lines.size() && !Post_Model_Line(i, r.sale.lines[i], false)) stored = false;
    }
    if (back.isValid()) ds->GotoBookmark(back);
    return stored;
}

bool Tform_sales::Store_Order_Lines(const Sale_Command_Result& r)
{
    if (r.refused()) return false;
    // The order rate and discount stand as the window gave them: its boxes
    // show them.
    const Currency rate = m_sale.terms.rate;
    const Currency discount = m_sale.terms.discount;
    m_sale = r.sale;
    m_sale.terms.rate = rate;
    m_sale.terms.discount = discount;
    for (int line : r.changedLines)
        if (line >= 0 && line < m_sale.lines.size()) Mark_Sale_Line(m_sale.lines[line], Settings().Allow_Below_Cost);
    TMemDataset* ds = MemDataset_Sales;
    if (!ds->Active() || ds->IsEmpty()) return true;
    if (!r.changedLines.isEmpty()) {
        const TBookmark back = ds->GetBookmark();
        {
            Controls_Held held(ds);
            // The lines are written as priced: no quantity break prices them
            // again and the totals are summed once at the end.
            m_pricingOrder = true;
            auto done = qScopeGuard([this] { m_pricingOrder = false; });
            int row = 0;
            for (ds->First(); !ds->Eof() && row < int(r.sale.lines.size()); ds->Next(), ++row) {
                if (!r.changedLines.contains(row)) continue;
                ds->Edit();
                Edit_Guard guard(ds);
                // The whole row from the line: a number that was unset and
                // stays 0 stays unset.
                Write_Sale_Line_Row(*ds, r.sale.lines[row]);
                ds->Post();
            }
        }
        if (back.isValid()) ds->GotoBookmark(back);
    }
    Sum_Totals();
    return true;
}

namespace {

// A line's flag by its column (CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG).
void Set_Line_Flag(Order_Money_Line& l, const char* field, bool on)
{
    const Tri_Flag v = on ? Tri_Flag::True : Tri_Flag::False;
    const QLatin1String name(field);
    if (name == QLatin1String(CAN_YU_DA_ZHE)) l.discountFlag = v;
    else if (name == QLatin1String(CAN_YU_JI_FEN)) l.pointsRules.earnsPoints = v;
    else if (name == QLatin1String(CAN_YU_TI_CHENG)) l.commissionFlag = v;
}

} // namespace

bool Tform_sales::Store_Current_Line(const Sale_Command_Result& r, const char* flagField, bool flag)
{
    if (r.refused()) {
        Refuse_Line_Change(r.refusal);
        return false;
    }
    const int line = MemDataset_Sales->RecNo() - 1;
    if (!r.changedLines.contains(line) || line < 0 || line >= r.sale.lines.size()) return true;
    Order_Money_Line l = r.sale.lines[line];
    if (flagField) Set_Line_Flag(l, flagField, flag);
    // The line check may refuse the line: the row and the sale stay.
    return Post_Model_Line(line, l, false);
}

void Tform_sales::Refuse_Line_Change(const QString& message)
{
    // The line is as it was; so are the order boxes.
    Show_Order_Terms();
    Show_Message(message);
    Sum_Totals();
}

void Tform_sales::Refuse_Order_Change(const QString& message)
{
    // The lines were not touched: the order boxes go back to the sale's
    // terms, the total to what the lines come to.
    Show_Order_Terms();
    Sum_Totals();
    Focus_Barcode();
    Show_Message(message);
}

void Tform_sales::Refuse_Order_Command(const Sale_Command_Result& r, QLineEdit* typedBox)
{
    const Currency noRate = No_Discount_Rate(Settings().Discount_Type);
    switch (r.reason) {
    case Sale_Refusal::Over_Limit:
        // No order discount, and the box that asked for it is to be typed
        // again (a typed total or rounding: the discount box).
        Show_Message(r.refusal);
        if (typedBox == Edit_Discount_Rate) {
            Set_Order_Discount_Term(Price_Text(Currency()));
            Set_Order_Rate_Term(Price_Text(noRate));
            Edit_Discount_Rate->setFocus(Qt::OtherFocusReason);
        } else {
            Set_Order_Rate_Term(Quantity_Text(noRate));
            Set_Order_Discount_Term(Price_Text(Currency()));
            if (typedBox != Edit_Discount) Sum_Totals();
            Edit_Discount->setFocus(Qt::OtherFocusReason);
            Edit_Discount->selectAll();
        }
        Checkout_Allowed = false;
        return;
    case Sale_Refusal::No_Discountable_Line: {
        bool anyLine = false;
        Sale_Discount_Base(r.sale, &anyLine);
        if (!anyLine) {
            // No line takes an order discount at all: none stands.
            Set_Order_Rate_Term(Quantity_Text(noRate));
            Show_Message(r.refusal);
            Set_Order_Discount_Term(Price_Text(Currency()));
            Sum_Totals();
            return;
        }
        break;
    }
    default:
        break;
    }
    Refuse_Order_Change(r.refusal);
}
