// The line commands: the arithmetic of one sale line.
#include "sale_model/line_recompute.h"

#include <cmath>

namespace {

Currency Line_Money(double v) { return Currency::fromDouble(v); }

Currency Commission_Of(const Order_Money_Line& l)
{
    return Line_Money(l.commissionPerUnit.value_or(Currency()).toDouble() * l.quantity);
}

// The profit as Compute_Line_Profit (sale_rules.h) has it, rounded once.
void Profit_Of(Order_Money_Line& l)
{
    l.profit = Line_Money((l.price - l.costPrice.toDouble()) * l.quantity - l.commission.toDouble());
}

// Cost and profit; the commission from the item's per unit unless it stands.
void Cost_Commission_Profit(Order_Money_Line& l, bool keepCommission = false)
{
    l.cost = Line_Money(l.costPrice.toDouble() * l.quantity);
    if (!keepCommission) l.commission = Commission_Of(l);
    Profit_Of(l);
}

void Profit_Points_Taxes(Order_Money_Line& l, const Line_Rule_Values& r, bool keepCommission = false)
{
    Cost_Commission_Profit(l, keepCommission);
    Recompute_Line_Points(l, r);
    Recompute_Line_Taxes(l, r);
}

} // namespace

bool Line_Tax_Exempt(const Order_Money_Line& l) { return l.note == Line_Tax_Exempt_Mark; }

void Recompute_Line_Points(Order_Money_Line& l, const Line_Rule_Values& r)
{
    Points_Rules rules = l.pointsRules;
    if (r.memberRatio) rules.memberRatio = *r.memberRatio;
    l.points = Compute_Line_Points(l.amount, rules);
}

void Recompute_Line_Taxes(Order_Money_Line& l, const Line_Rule_Values& r)
{
    if (Line_Tax_Exempt(l)) l.taxes = {};
    else l.taxes = Compute_Line_Taxes(l.amount, l.taxRates, r.taxMode);
}

void Recompute_Line(Order_Money_Line& l, const Line_Rule_Values& r)
{
    l.gross = Line_Money(l.listPrice * l.quantity);
    l.amount = l.price * l.quantity;
    l.discount = Line_Money((l.listPrice - l.price) * l.quantity);
    Profit_Points_Taxes(l, r);
}

double Line_Rate_Price(const Order_Money_Line& l, int discountType, bool discountable)
{
    if (discountType == 1) return discountable ? l.listPrice * l.rate / 100.0 : l.listPrice;
    if (discountType == 0) return discountable ? l.listPrice - l.listPrice * l.rate / 100.0 : l.listPrice;
    return l.price;
}

void Make_Returned_Line(Order_Money_Line& l, const Line_Rule_Values& r)
{
    const double n = std::fabs(l.quantity);
    if (l.quantity > 0) l.stock += Line_Money(n);
    if (l.quantity != 0) l.quantity = -n;
    Recompute_Line(l, r);
}

void Make_Sold_Line(Order_Money_Line& l, const Line_Rule_Values& r, int discountType, bool keepReturned)
{
    l.price = Line_Rate_Price(l, discountType, true);
    if (!(keepReturned && l.quantity < 0)) {
        const double n = std::fabs(l.quantity);
        if (l.quantity < 0) l.stock -= Line_Money(n);
        l.quantity = n;
    }
    // Gift marks and notes go; a tax-exempt line stays exempt.
    if (!Line_Tax_Exempt(l)) l.note.clear();
    Recompute_Line(l, r);
}

void Step_Line_Quantity(Order_Money_Line& l, const Line_Rule_Values& r, int step)
{
    l.quantity += step;
    l.stock -= Currency::fromInt(step);
    Recompute_Line(l, r);
}

void Switch_Line_Discount(Order_Money_Line& l, const Line_Rule_Values& r, int discountType, bool discountable,
                          bool keepCommission)
{
    l.discountable = discountable;
    if (l.listPriceOnly) l.listPriceOnly = !discountable;
    l.price = Line_Rate_Price(l, discountType, discountable);
    l.discount = Line_Money((l.listPrice - l.price) * l.quantity);
    l.amount = (l.gross - l.discount).toDouble();
    Profit_Points_Taxes(l, r, keepCommission);
}

bool Price_Line_By_Tiers(Order_Money_Line& l, const Line_Rule_Values& r, const Line_Quantity_Tiers& t,
                         int discountType)
{
    const std::optional<double> tier =
        Quantity_Break_Price(l.quantity, t.tiers, t.priceType, t.memberPrice, t.wholesalePrice);
    if (!tier) return false;
    const Currency price = Line_Money(*tier);
    const Currency quantity = Line_Money(l.quantity);
    l.price = price.toDouble();
    l.amount = (quantity * price).toDouble();
    if (l.listPrice != 0) l.rate = Derived_Discount_Rate(l.listPrice, l.price, discountType);
    l.discount = (Line_Money(l.listPrice) - price) * quantity;
    Recompute_Line_Points(l, r);
    Recompute_Line_Taxes(l, r);
    return true;
}

void Make_Gift_Line(Order_Money_Line& l, const Line_Rule_Values& r, const QString& mark, bool keepCommission)
{
    l.price = 0;
    l.gross = Line_Money(l.listPrice * l.quantity);
    l.amount = 0;
    l.discount = l.gross;
    l.note = mark;
    if (!keepCommission) l.commission = Currency();
    Profit_Points_Taxes(l, r, true);
}

void Set_Line_Tax_Exempt(Order_Money_Line& l, const Line_Rule_Values& r, bool exempt)
{
    l.note = exempt ? Line_Tax_Exempt_Mark : QString();
    Recompute_Line_Taxes(l, r);
    Recompute_Line_Points(l, r);
}

void Set_Line_Earns_Points(Order_Money_Line& l, const Line_Rule_Values& r, bool earns)
{
    l.pointsRules.earnsPoints = earns ? Tri_Flag::True : Tri_Flag::False;
    Recompute_Line_Points(l, r);
}

void Set_Line_Earns_Commission(Order_Money_Line& l, bool earns)
{
    l.commission = earns ? Commission_Of(l) : Currency();
    Profit_Of(l);
}

void Commit_Line_Editor(Order_Money_Line& l, const Line_Rule_Values& r, const Line_Editor_Values& v)
{
    l.stock = l.stock + Line_Money(l.quantity) - Line_Money(v.quantity);
    l.quantity = v.quantity;
    l.price = v.price;
    l.amount = v.amount;
    l.rate = v.rate;
    l.discount = v.discount;
    l.gross = Line_Money(v.amount) + v.discount;
    Profit_Points_Taxes(l, r);
}
