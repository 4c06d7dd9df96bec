// The line commands: the arithmetic of one sale line.
#include "sale_model/line_recompute.h"

#include "core/unit_money.h"

namespace {

Currency Commission_Of(const Order_Money_Line& l)
{
    return l.commissionPerUnit.value_or(Currency()) * l.quantity;
}

// The line's profit (Line_Profit_Of, sale_rules.h) at the line's price or at
// a price from a rate not yet rounded.
void Profit_Of(Order_Money_Line& l, double price)
{
    l.profit = Line_Profit_Of(price, l.costPrice, l.quantity, l.commission);
}

// A line's discount at a price from a rate (not yet rounded): the product
// in double, rounded once.
Currency Rate_Price_Discount(const Order_Money_Line& l, double price)
{
    return Currency::fromDouble((l.listPrice.toDouble() - price) * l.quantity.toDouble());
}

// A line's amount at a price: at a price the line can keep, the exact
// product of price and quantity; at a price from a rate (not yet rounded),
// the product in double, rounded once.
Currency Amount_At(const Order_Money_Line& l, double price)
{
    const Currency kept = Rounded_Price(price);
    if (kept.toDouble() == price) return kept * l.quantity;
    return Currency::fromDouble(price * l.quantity.toDouble());
}

// Cost and profit; the commission from the item's per unit unless it stands.
void Cost_Commission_Profit(Order_Money_Line& l, bool keepCommission, double price)
{
    l.cost = l.costPrice * l.quantity;
    if (!keepCommission) l.commission = Commission_Of(l);
    Profit_Of(l, price);
}

void Profit_Points_Taxes(Order_Money_Line& l, const Line_Rule_Values& r, bool keepCommission = false,
                         std::optional<double> ratePrice = std::nullopt)
{
    Cost_Commission_Profit(l, keepCommission, ratePrice.value_or(l.price.toDouble()));
    Recompute_Line_Points(l, r);
    Recompute_Line_Taxes(l, r);
}

} // namespace

bool Line_Tax_Exempt(const Order_Money_Line& l) { return l.taxFree; }

void Recompute_Line_Points(Order_Money_Line& l, const Line_Rule_Values& r)
{
    Points_Rules rules = l.pointsRules;
    if (r.memberRatio) rules.memberRatio = *r.memberRatio;
    l.points = Compute_Line_Points(l.amount, l.quantity, rules);
}

void Recompute_Line_Taxes(Order_Money_Line& l, const Line_Rule_Values& r)
{
    if (Line_Tax_Exempt(l)) l.taxes = {};
    else l.taxes = Compute_Line_Taxes(l.amount, l.taxRates, r.taxMode);
}

namespace {

// The line's figures at its quantity: at its own price, or at a price from
// a rate (not yet rounded), which its amount and discount are computed from
// before the line keeps it rounded.
void Recompute_At(Order_Money_Line& l, const Line_Rule_Values& r, std::optional<double> ratePrice)
{
    l.gross = l.listPrice * l.quantity;
    if (ratePrice) {
        l.price = Rounded_Price(*ratePrice);
        l.amount = Currency::fromDouble(*ratePrice * l.quantity.toDouble());
        l.discount = Rate_Price_Discount(l, *ratePrice);
    } else {
        l.amount = l.price * l.quantity;
        l.discount = (l.listPrice - l.price) * l.quantity;
    }
    Profit_Points_Taxes(l, r, false, ratePrice);
}

} // namespace

void Recompute_Line(Order_Money_Line& l, const Line_Rule_Values& r)
{
    Recompute_At(l, r, std::nullopt);
}

double Line_Rate_Price(const Order_Money_Line& l, int discountType, bool discountable)
{
    if (discountType != 0 && discountType != 1) return l.price.toDouble();
    return Line_Price_From_Rate(l.listPrice, l.rate, l.price, discountType, discountable);
}

void Make_Returned_Line(Order_Money_Line& l, const Line_Rule_Values& r)
{
    const Currency n = Abs_Money(l.quantity);
    if (l.quantity > Currency()) l.stock += n;
    if (!l.quantity.isZero()) l.quantity = -n;
    Recompute_Line(l, r);
}

void Make_Sold_Line(Order_Money_Line& l, const Line_Rule_Values& r, int discountType, bool keepReturned)
{
    const double price = Line_Rate_Price(l, discountType, true);
    if (!(keepReturned && l.quantity < Currency())) {
        const Currency n = Abs_Money(l.quantity);
        if (l.quantity < Currency()) l.stock -= n;
        l.quantity = n;
    }
    // No gift any more; its mark and the note go, a tax-exempt line keeps
    // its mark.
    l.gift = false;
    l.note = l.taxFree ? Line_Tax_Exempt_Mark : QString();
    Recompute_At(l, r, price);
}

void Step_Line_Quantity(Order_Money_Line& l, const Line_Rule_Values& r, int step)
{
    l.quantity += Currency::fromInt(step);
    l.stock -= Currency::fromInt(step);
    Recompute_Line(l, r);
}

void Switch_Line_Discount(Order_Money_Line& l, const Line_Rule_Values& r, int discountType, bool discountable,
                          bool keepCommission)
{
    l.discountable = discountable;
    if (l.listPriceOnly) l.listPriceOnly = !discountable;
    // A gift stays free whether it takes discounts or not.
    const double price = l.gift ? 0.0 : Line_Rate_Price(l, discountType, discountable);
    l.price = Rounded_Price(price);
    // The discount is the list value less the amount at the price, so that a
    // line on its own gross comes to exactly that amount (a gift's 0, not the
    // ten-thousandth between a gross kept half to even and a discount
    // rounded from binary), and one on another gross keeps the difference.
    l.discount = l.listPrice * l.quantity - Amount_At(l, price);
    l.amount = l.gross - l.discount;
    Profit_Points_Taxes(l, r, keepCommission, price);
}

bool Price_Line_By_Tiers(Order_Money_Line& l, const Line_Rule_Values& r, const Line_Quantity_Tiers& t,
                         int discountType)
{
    const std::optional<Currency> tier =
        Quantity_Break_Price(l.quantity, t.tiers, t.priceType, t.memberPrice, t.wholesalePrice);
    if (!tier) return false;
    l.price = *tier;
    l.amount = l.quantity * l.price;
    if (!l.listPrice.isZero()) l.rate = Derived_Discount_Rate(l.listPrice, l.price, discountType);
    l.discount = (l.listPrice - l.price) * l.quantity;
    Recompute_Line_Points(l, r);
    Recompute_Line_Taxes(l, r);
    return true;
}

void Make_Gift_Line(Order_Money_Line& l, const Line_Rule_Values& r, const QString& mark, bool keepCommission)
{
    l.price = Currency();
    l.gross = l.listPrice * l.quantity;
    l.amount = Currency();
    l.discount = l.gross;
    l.gift = true;
    l.note = mark;
    if (!keepCommission) l.commission = Currency();
    Profit_Points_Taxes(l, r, true);
}

void Set_Line_Tax_Exempt(Order_Money_Line& l, const Line_Rule_Values& r, bool exempt)
{
    l.taxFree = exempt;
    if (!l.gift) l.note = exempt ? Line_Tax_Exempt_Mark : QString();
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
    Profit_Of(l, l.price.toDouble());
}

void Commit_Line_Editor(Order_Money_Line& l, const Line_Rule_Values& r, const Line_Editor_Values& v)
{
    l.stock = l.stock + l.quantity - v.quantity;
    l.quantity = v.quantity;
    l.price = v.price;
    l.amount = v.amount;
    l.rate = v.rate;
    l.discount = v.discount;
    l.gross = v.amount + v.discount;
    Profit_Points_Taxes(l, r);
}
