#include "sale_model/sale_model.h"

#include "core/unit_money.h"
#include "sale_model/line_recompute.h"
#include "sale_model/sale_order_rules.h"
#include "sale_model/sale_rules.h"

#include <cmath>

namespace {

Order_Terms Pricing_Terms(const Sale_Model& sale, Order_Change change, Currency value = Currency())
{
    Order_Terms t;
    t.change = change;
    t.value = value;
    t.discountType = sale.terms.discountType;
    t.roundingType = sale.terms.roundingType;
    t.moneyDecimals = sale.terms.moneyDecimals;
    t.taxMode = sale.terms.taxMode;
    t.shipping = sale.terms.shipping;
    t.currentLine = sale.currentLine;
    return t;
}

bool Base_Line(const Order_Money_Line& l) { return l.discountable && !l.gift && !l.giftCard; }

Currency Discount_Base(const Sale_Model& sale, bool* anyLine = nullptr)
{
    Currency base;
    bool any = false;
    for (const Order_Money_Line& l : sale.lines)
        if (Base_Line(l)) {
            base += l.gross;
            any = true;
        }
    if (anyLine) *anyLine = any;
    return base;
}

Sale_Command_Result Refused(const Sale_Model& sale, const QString& message) { return {sale, message}; }

QString Pricing_Refusal(const Sale_Model& sale, const Order_Pricing& p)
{
    if (p.outcome == Order_Outcome::Below_Lowest_Price)
        return Below_Cost_Text(p.refusedLine >= 0 && p.refusedLine < sale.lines.size() ? sale.lines[p.refusedLine].barcode
                                                                                        : QString());
    if (p.outcome == Order_Outcome::Below_Zero || p.outcome == Order_Outcome::No_Discountable_Line)
        return No_Discountable_Line_Text();
    return QString();
}

// The sale with its lines as priced.
Sale_Model With_Pricing(Sale_Model sale, const Order_Pricing& p)
{
    for (int i = 0; i < sale.lines.size() && i < p.lines.size(); ++i) {
        Order_Money_Line& l = sale.lines[i];
        const Order_Line_Result& r = p.lines[i];
        l.price = r.price;
        l.rate = r.rate;
        l.gross = r.gross;
        l.discount = r.discount;
        l.amount = r.amount.toDouble();
        l.taxes = r.taxes;
    }
    return sale;
}

// An order-level change: priced, checked against the operator's limit and
// the line check, applied whole or not at all.
Sale_Command_Result Order_Change_Of(const Sale_Model& sale, const Order_Terms& t, bool checkLimit)
{
    bool anyLine = false;
    const Currency base = Discount_Base(sale, &anyLine);
    if (!anyLine || (t.change != Order_Change::Total && t.change != Order_Change::Rounding && base.isZero()))
        return Refused(sale, No_Discountable_Line_Text());
    const Order_Pricing p = Price_Sale_Order(sale.lines, t);
    // What no line can take comes first: the limit and the lines' lowest
    // prices are no reason then.
    if (p.outcome == Order_Outcome::No_Discountable_Line || p.outcome == Order_Outcome::Below_Zero)
        return Refused(sale, No_Discountable_Line_Text());
    // A total or a rounding the lines cannot come to is no change either.
    if (p.outcome == Order_Outcome::Remainder_Unplaced
        && (t.change == Order_Change::Total || t.change == Order_Change::Rounding))
        return Refused(sale, No_Discountable_Line_Text());
    const Currency rate = t.change == Order_Change::Rate ? t.value : Round_Money(2, p.orderRate);
    if (checkLimit) {
        const QString limit = Order_Rate_Refusal(rate, sale.terms.maxDiscount, sale.terms.discountType);
        if (!limit.isEmpty()) return Refused(sale, limit);
    }
    if (Order_Refused(p.outcome)) return Refused(sale, Pricing_Refusal(sale, p));
    Sale_Model next = With_Pricing(sale, p);
    next.terms.rate = rate;
    next.terms.discount = p.discount;
    return {next, QString()};
}

Line_Figures Figures_Of(const Order_Money_Line& l)
{
    Line_Figures f;
    f.quantity = l.quantity;
    f.listPrice = l.listPrice;
    f.rate = l.rate;
    f.price = l.price;
    f.taxRates = l.taxRates;
    f.note = l.taxFree ? Line_Tax_Exempt_Mark : l.gift ? Line_Gift_Mark : QString();
    f.gross = l.gross;
    f.discount = l.discount;
    f.actual = l.amount;
    f.taxes = l.taxes;
    return f;
}

Order_Money_Line Line_Of(Order_Money_Line l, const Line_Figures& f)
{
    l.quantity = f.quantity;
    l.price = f.price;
    l.rate = f.rate;
    l.gross = f.gross;
    l.discount = f.discount;
    l.amount = f.actual;
    l.taxes = f.taxes;
    l.taxFree = f.taxExempt();
    l.gift = f.note == Line_Gift_Mark && Currency::fromDouble(f.price).isZero();
    return l;
}

Line_Rule_Values Rules_Of(const Sale_Model& sale)
{
    Line_Rule_Values r;
    r.taxMode = sale.terms.taxMode;
    if (sale.member) r.points.memberRatio = sale.member->pointsRatio;
    return r;
}

// One line changed by a line command, then the line check.
template <typename Fn>
Sale_Command_Result Line_Change(const Sale_Model& sale, int line, Fn change)
{
    if (line < 0 || line >= sale.lines.size()) return {sale, QString()};
    const Order_Money_Line& before = sale.lines[line];
    if (before.giftCard) return {sale, QString()};   // a gift card sold keeps its value
    Line_Figures f = Figures_Of(before);
    change(f, Rules_Of(sale));
    const Order_Money_Line after = Line_Of(before, f);
    const QString refusal = Sale_Line_Refusal(after, sale.terms.priceType);
    if (!refusal.isEmpty()) return Refused(sale, refusal);
    Sale_Model next = sale;
    next.lines[line] = after;
    next.currentLine = line;
    return {next, QString()};
}

} // namespace

QString No_Discountable_Line_Text() { return QStringLiteral("无可参与打折的商品，不能打折！"); }
QString Below_Cost_Text(const QString& barcode) { return barcode + QStringLiteral("商品售价低于进价，不能销售!"); }
QString Not_Discountable_Text() { return QStringLiteral("此商品未参与打折，不能打折!"); }

Order_Pricing Sale_Model::priced() const { return Price_Sale_Order(lines, Pricing_Terms(*this, Order_Change::None)); }

QString Sale_Line_Refusal(const Order_Money_Line& line, int priceType)
{
    const Currency price = Currency::fromDouble(line.price);
    if (line.lowestPrice && !price.isZero() && price < Currency::fromDouble(*line.lowestPrice))
        return Below_Cost_Text(line.barcode);
    if (!line.discountable && !line.gift && !line.giftCard && priceType == 0
        && !Currency::fromDouble(line.price * line.quantity).isZero()
        && Abs_Money(price) != Abs_Money(Currency::fromDouble(line.listPrice)))
        return Not_Discountable_Text();
    return QString();
}

Sale_Command_Result Set_Order_Discount(const Sale_Model& sale, Currency amount)
{
    return Order_Change_Of(sale, Pricing_Terms(sale, Order_Change::Discount, amount), true);
}

Sale_Command_Result Set_Order_Rate(const Sale_Model& sale, Currency rate)
{
    Order_Terms t = Pricing_Terms(sale, Order_Change::Rate, rate);
    t.roundUnitPrices = sale.terms.perLineRounding;
    return Order_Change_Of(sale, t, true);
}

Sale_Command_Result Set_Order_Total(const Sale_Model& sale, Currency total)
{
    // A total the lines already come to changes nothing.
    if (Round_Money(sale.terms.moneyDecimals, total) == sale.total()) return {sale, QString()};
    Sale_Command_Result r = Order_Change_Of(sale, Pricing_Terms(sale, Order_Change::Total, total), true);
    if (!r.refused()) r.sale.terms.typedTotal = total;
    return r;
}

Sale_Command_Result Round_Order_Total(const Sale_Model& sale, int roundingType)
{
    Order_Terms t = Pricing_Terms(sale, Order_Change::Rounding);
    t.roundingType = roundingType;
    const Order_Pricing asTheyStand = sale.priced();
    if (Round_Money(sale.terms.moneyDecimals, Checkout_Rounded_Total(asTheyStand.total, roundingType))
        == asTheyStand.total)
        return {sale, QString()};
    return Order_Change_Of(sale, t, true);
}

Sale_Command_Result Restore_Order_Amounts(const Sale_Model& sale)
{
    Order_Terms t = Pricing_Terms(sale, Order_Change::Rate,
                                  Currency::fromDouble(No_Discount_Rate(sale.terms.discountType)));
    t.roundUnitPrices = sale.terms.perLineRounding;
    Sale_Command_Result r = Order_Change_Of(sale, t, false);
    if (!r.refused()) r.sale.terms.typedTotal.reset();
    return r;
}

Sale_Command_Result Add_Sale_Line(const Sale_Model& sale, const Order_Money_Line& line)
{
    const QString refusal = Sale_Line_Refusal(line, sale.terms.priceType);
    if (!refusal.isEmpty()) return Refused(sale, refusal);
    Sale_Model next = sale;
    next.lines << line;
    next.currentLine = int(next.lines.size()) - 1;
    return {next, QString()};
}

Sale_Command_Result Step_Sale_Line_Quantity(const Sale_Model& sale, int line, int step)
{
    return Line_Change(sale, line, [step](Line_Figures& f, const Line_Rule_Values& r) { Step_Line_Quantity(f, r, step); });
}

Sale_Command_Result Set_Sale_Line_Quantity(const Sale_Model& sale, int line, double quantity)
{
    return Line_Change(sale, line, [quantity](Line_Figures& f, const Line_Rule_Values& r) {
        f.quantity = quantity;
        Recompute_Line(f, r);
    });
}

Sale_Command_Result Set_Sale_Line_Price(const Sale_Model& sale, int line, double price)
{
    const int type = sale.terms.discountType;
    return Line_Change(sale, line, [price, type](Line_Figures& f, const Line_Rule_Values& r) {
        f.price = price;
        if (f.listPrice != 0) f.rate = Derived_Discount_Rate(f.listPrice, price, type);
        Recompute_Line(f, r);
    });
}

Sale_Command_Result Set_Sale_Line_Gift(const Sale_Model& sale, int line)
{
    return Line_Change(sale, line, [](Line_Figures& f, const Line_Rule_Values& r) { Make_Gift_Line(f, r); });
}

Sale_Command_Result Cancel_Sale_Line_Gift(const Sale_Model& sale, int line)
{
    const int type = sale.terms.discountType;
    return Line_Change(sale, line, [type](Line_Figures& f, const Line_Rule_Values& r) { Make_Sold_Line(f, r, type); });
}

Sale_Command_Result Return_Sale_Line(const Sale_Model& sale, int line)
{
    return Line_Change(sale, line, [](Line_Figures& f, const Line_Rule_Values& r) { Make_Returned_Line(f, r); });
}

Sale_Command_Result Set_Sale_Line_Tax_Exempt(const Sale_Model& sale, int line, bool exempt)
{
    return Line_Change(sale, line,
                       [exempt](Line_Figures& f, const Line_Rule_Values& r) { Set_Line_Tax_Exempt(f, r, exempt); });
}
