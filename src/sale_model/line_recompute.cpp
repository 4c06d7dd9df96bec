// The arithmetic of the sales grid's line commands.
#include "sale_model/line_recompute.h"

#include <cmath>

namespace {

Currency Line_Money(double v) { return Currency::fromDouble(v); }

void Profit_Points_Taxes(Line_Figures& f, const Line_Rule_Values& r)
{
    f.cost = Line_Money(f.costPrice.toDouble() * f.quantity);
    f.commission = Line_Money(r.commissionPerUnit.value_or(Currency()).toDouble() * f.quantity);
    f.profit = Line_Money((f.price - f.costPrice.toDouble()) * f.quantity) - f.commission;
    f.points = Compute_Line_Points(f.actual, r.points);
    if (f.taxExempt()) f.taxes = {};
    else f.taxes = Compute_Line_Taxes(f.actual, f.taxRates, r.taxMode);
}

} // namespace

void Recompute_Line(Line_Figures& f, const Line_Rule_Values& r)
{
    f.gross = Line_Money(f.listPrice * f.quantity);
    f.actual = f.price * f.quantity;
    f.discount = Line_Money((f.listPrice - f.price) * f.quantity);
    Profit_Points_Taxes(f, r);
}

double Line_Rate_Price(const Line_Figures& f, int discountType, bool discountable)
{
    if (discountType == 1) return discountable ? f.listPrice * f.rate / 100.0 : f.listPrice;
    if (discountType == 0) return discountable ? f.listPrice - f.listPrice * f.rate / 100.0 : f.listPrice;
    return f.price;
}

void Make_Returned_Line(Line_Figures& f, const Line_Rule_Values& r)
{
    const double n = std::fabs(f.quantity);
    if (f.quantity > 0) f.stock += Line_Money(n);
    if (f.quantity != 0) f.quantity = -n;
    Recompute_Line(f, r);
}

void Make_Sold_Line(Line_Figures& f, const Line_Rule_Values& r, int discountType)
{
    f.price = Line_Rate_Price(f, discountType, true);
    const double n = std::fabs(f.quantity);
    if (f.quantity < 0) f.stock -= Line_Money(n);
    f.quantity = n;
    // Gift marks and notes go; a tax-exempt line stays exempt.
    if (!f.taxExempt()) f.note.clear();
    Recompute_Line(f, r);
}

void Step_Line_Quantity(Line_Figures& f, const Line_Rule_Values& r, int step)
{
    f.quantity += step;
    f.stock -= Currency::fromInt(step);
    Recompute_Line(f, r);
}

void Switch_Line_Discount(Line_Figures& f, const Line_Rule_Values& r, int discountType, bool discountable)
{
    f.price = Line_Rate_Price(f, discountType, discountable);
    f.discount = Line_Money((f.listPrice - f.price) * f.quantity);
    f.actual = (f.gross - f.discount).toDouble();
    Profit_Points_Taxes(f, r);
}

void Price_Line_At_Tier(Line_Figures& f, const Line_Rule_Values& r, double price, int discountType)
{
    f.price = price;
    f.actual = f.quantity * price;
    if (f.listPrice != 0) f.rate = Derived_Discount_Rate(f.listPrice, price, discountType);
    f.discount = Line_Money((f.listPrice - price) * f.quantity);
    f.points = Compute_Line_Points(f.actual, r.points);
    if (!f.taxExempt()) f.taxes = Compute_Line_Taxes(f.actual, f.taxRates, r.taxMode);
}

void Make_Gift_Line(Line_Figures& f, const Line_Rule_Values& r)
{
    f.price = 0;
    f.gross = Line_Money(f.listPrice * f.quantity);
    f.actual = 0;
    f.discount = f.gross;
    Line_Rule_Values noCommission = r;
    noCommission.commissionPerUnit = Currency();
    f.note = Line_Gift_Mark;
    Profit_Points_Taxes(f, noCommission);
}

void Set_Line_Tax_Exempt(Line_Figures& f, const Line_Rule_Values& r, bool exempt)
{
    f.note = exempt ? Line_Tax_Exempt_Mark : QString();
    if (exempt) f.taxes = {};
    else f.taxes = Compute_Line_Taxes(f.actual, f.taxRates, r.taxMode);
    f.points = Compute_Line_Points(f.actual, r.points);
}
