#include "sale_model/sale_model.h"

#include "core/unit_money.h"
#include "sale_model/line_recompute.h"
#include "sale_model/sale_order_rules.h"
#include "sale_model/sale_rules.h"

#include <cmath>
#include <functional>
#include <tuple>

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

Sale_Command_Result Refused(const Sale_Model& sale, const QString& message, Sale_Refusal reason)
{
    return {sale, message, reason, {}, {}};
}

// What a line command reads besides the line: the member's points ratio,
// the sale's tax mode.
Line_Rule_Values Rules_Of(const Sale_Model& sale)
{
    Line_Rule_Values r;
    r.taxMode = sale.terms.taxMode;
    if (sale.member) r.memberRatio = sale.member->pointsRatio;
    return r;
}

QString Pricing_Refusal(const Sale_Model& sale, const Order_Pricing& p)
{
    if (p.outcome == Order_Outcome::Below_Lowest_Price)
        return Below_Cost_Text(p.refusedLine >= 0 && p.refusedLine < sale.lines.size() ? sale.lines[p.refusedLine].barcode
                                                                                        : QString());
    if (p.outcome == Order_Outcome::Below_Zero || p.outcome == Order_Outcome::No_Discountable_Line)
        return No_Discountable_Line_Text();
    return QString();
}

// The sale with its lines as priced: a re-priced line's cost, commission,
// profit and points follow its new price and amount.
Sale_Command_Result With_Pricing(const Sale_Model& sale, const Order_Pricing& p)
{
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {}, {}};
    for (int i = 0; i < sale.lines.size() && i < p.lines.size(); ++i) {
        const Order_Line_Result& priced = p.lines[i];
        if (!priced.changed) continue;
        Order_Money_Line& l = r.sale.lines[i];
        l.price = priced.price;
        l.rate = priced.rate;
        l.gross = priced.gross;
        l.discount = priced.discount;
        l.amount = priced.amount;
        l.taxes = priced.taxes;
        const Line_Profit profit = Compute_Line_Profit(priced.exactPrice, l.costPrice, l.quantity, l.commissionPerUnit);
        l.cost = profit.cost;
        l.commission = profit.commission;
        l.profit = profit.profit;
        Recompute_Line_Points(l, Rules_Of(sale));
        r.changedLines << i;
    }
    return r;
}

int Sign_Of(Currency v) { return (v.raw() > 0) - (v.raw() < 0); }

// Whether an order change the cashier typed would raise the discountable
// lines' prices: a rate below 0 off (above 100 paid), a discount below 0
// (over a base of returned lines, above 0: a refund grows), a total above
// what the sale comes to that has the lines come to more than their gross.
// A total that gives back part of an earlier discount, or lowers lines sold
// above their list price, raises nothing beyond what stood.
bool Raises_Prices(const Sale_Model& sale, const Order_Terms& t, const Order_Pricing& p)
{
    const int direction = Sign_Of(p.base);
    switch (t.change) {
    case Order_Change::Rate: return Rate_Raises_Price(t.value, t.discountType);
    case Order_Change::Discount:
        return direction != 0 && Sign_Of(Round_Money(t.moneyDecimals, t.value)) == -direction;
    case Order_Change::Total: {
        if (direction == 0) return false;
        Currency priced;
        for (int i = 0; i < sale.lines.size() && i < p.lines.size(); ++i)
            if (Base_Line(sale.lines[i])) priced += p.lines[i].amount;
        const Currency typed = Round_Money(t.moneyDecimals, t.value);
        return Sign_Of(typed - sale.total()) == direction && Sign_Of(priced - p.base) == direction;
    }
    default: return false;
    }
}

// An order-level change: priced, checked against the operator's limit and
// the line check, applied whole or not at all.
Sale_Command_Result Order_Change_Of(const Sale_Model& sale, const Order_Terms& t, bool checkLimit)
{
    bool anyLine = false;
    const Currency base = Sale_Discount_Base(sale, &anyLine);
    const auto noLine = Sale_Refusal::No_Discountable_Line;
    // The shop's rounding at checkout takes a sale without a discountable
    // line too (its item lines take what it leaves).
    const bool checkoutRounding = t.change == Order_Change::Rounding && t.atCheckout;
    if ((!anyLine && !checkoutRounding)
        || (t.change != Order_Change::Total && t.change != Order_Change::Rounding && base.isZero()))
        return Refused(sale, No_Discountable_Line_Text(), noLine);
    const Order_Pricing p = Price_Sale_Order(sale.lines, t);
    // The shop's rounding at checkout that no line can take: the sale is
    // paid as it stands.
    if (p.outcome == Order_Outcome::Unrounded) return {sale, QString(), Sale_Refusal::None, {}, {}};
    // What no line can take comes first: the limit and the lines' lowest
    // prices are no reason then.
    if (p.outcome == Order_Outcome::No_Discountable_Line || p.outcome == Order_Outcome::Below_Zero)
        return Refused(sale, No_Discountable_Line_Text(), noLine);
    // A total or a rounding the lines cannot come to is no change either;
    // where a line's lowest price held part of it back, that line says why.
    const bool toTarget = t.change == Order_Change::Total || t.change == Order_Change::Rounding;
    const bool unplaced = toTarget && p.outcome == Order_Outcome::Remainder_Unplaced;
    if (unplaced && p.heldLine < 0) return Refused(sale, No_Discountable_Line_Text(), noLine);
    // The operator's limit, then the whole price: a rate beyond it is beyond
    // any limit the operator has.
    const Currency rate = t.change == Order_Change::Rate ? t.value : p.shownRate;
    if (checkLimit) {
        const QString limit = Order_Rate_Refusal(rate, sale.terms.maxDiscount, sale.terms.discountType);
        if (!limit.isEmpty()) return Refused(sale, limit, Sale_Refusal::Over_Limit);
    }
    if (p.outcome == Order_Outcome::Beyond_Whole_Price)
        return Refused(sale, Whole_Price_Refusal(sale.terms.discountType), Sale_Refusal::Beyond_Whole_Price);
    // A discount the cashier gives never raises a price (the shop's rounding
    // rounds the total either way).
    if (Raises_Prices(sale, t, p))
        return Refused(sale, Raised_Price_Refusal(sale.terms.discountType), Sale_Refusal::Beyond_Whole_Price);
    if (unplaced) return Refused(sale, Below_Cost_Text(sale.lines[p.heldLine].barcode), Sale_Refusal::Line_Check);
    if (Order_Refused(p.outcome)) return Refused(sale, Pricing_Refusal(sale, p), Sale_Refusal::Line_Check);
    Sale_Command_Result r = With_Pricing(sale, p);
    r.sale.terms.rate = rate;
    r.sale.terms.discount = p.discount;
    return r;
}

// A free gift: the line is one, or its row says so (a gift's mark at a
// price of 0).
bool Free_Gift(const Order_Money_Line& l) { return l.gift || Is_Gift_Line(l.note, l.price); }

// The line priced by the tier its quantity reaches, if it has quantity
// breaks (a free gift stays free).
void Price_By_Breaks(Order_Money_Line& l, const Sale_Model& sale)
{
    if (!l.quantityBreaks || l.giftCard || Free_Gift(l)) return;
    Line_Quantity_Tiers t;
    t.tiers = l.quantityBreaks->tiers;
    t.priceType = sale.terms.priceType;
    t.memberPrice = l.quantityBreaks->memberPrice;
    t.wholesalePrice = l.quantityBreaks->wholesalePrice;
    Price_Line_By_Tiers(l, Rules_Of(sale), t, sale.terms.discountType);
}

// A line a command built or changed: its quantity breaks, then the line
// check. The refusal, empty when the line passes.
QString Line_Taken(Order_Money_Line& l, const Sale_Model& sale)
{
    Price_By_Breaks(l, sale);
    return Sale_Line_Check(l, sale);
}

// One line changed by a line command, then its quantity breaks and the line
// check. A gift card sold keeps its value (unless the command is one its
// line takes, or the traits let every command change it); a flag the
// command sets is set on it all the same.
template <typename Fn>
Sale_Command_Result Line_Change(const Sale_Model& sale, int line, Fn change, bool giftCardTakes = false,
                                const std::function<void(Order_Money_Line&)>& flag = {})
{
    if (line < 0 || line >= sale.lines.size()) return {sale, QString(), Sale_Refusal::None, {}, {}};
    const Order_Money_Line& before = sale.lines[line];
    Order_Money_Line after = before;
    if (before.giftCard && !giftCardTakes && !sale.traits.commandsChangeGiftCards) {
        if (!flag) return {sale, QString(), Sale_Refusal::None, {}, {}};
        flag(after);
    } else {
        if (flag) flag(after);
        change(after, Rules_Of(sale));
        // A gift stays one until a gift command sells it, or the cashier
        // gives it a price.
        after.gift = after.gift && after.price.isZero();
        Price_By_Breaks(after, sale);
    }
    const QString refusal = Sale_Line_Check(after, sale);
    if (!refusal.isEmpty()) return Refused(sale, refusal, Sale_Refusal::Line_Check);
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {line}, {}};
    r.sale.lines[line] = after;
    r.sale.currentLine = line;
    return r;
}

Tri_Flag Flag_Of(bool on) { return on ? Tri_Flag::True : Tri_Flag::False; }

} // namespace

QString No_Discountable_Line_Text() { return QStringLiteral("无可参与打折的商品，不能打折！"); }
QString Below_Cost_Text(const QString& barcode) { return barcode + QStringLiteral("商品售价低于进价，不能销售!"); }
QString Not_Discountable_Text() { return QStringLiteral("此商品未参与打折，不能打折!"); }

Currency Sale_Discount_Base(const Sale_Model& sale, bool* anyLine)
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

Sale_Sums Sum_Sale_Lines(const Sale_Model& sale)
{
    Sale_Sums s;
    for (const Order_Money_Line& l : sale.lines) {
        s.quantity += l.quantity;
        s.subtotal += l.gross;
        s.net += l.amount;
        s.lineDiscounts += l.discount;
        s.taxes += l.taxes[0] + l.taxes[1] + l.taxes[2];
        if (l.pointsRules.earnsPoints == Tri_Flag::True) s.points += l.points;
    }
    return s;
}

Currency Sale_Total(const Sale_Model& sale) { return sale.total(); }

int Sale_Merge_Line(const Sale_Model& sale, const QString& itemId)
{
    const int current = sale.currentLine;
    if (current < 0 || current >= sale.lines.size()) return -1;
    if (sale.lines[current].itemId.trimmed().isEmpty()) return -1;
    if (sale.lines[current].itemId == itemId) return current;
    for (int i = 0; i < sale.lines.size(); ++i)
        if (sale.lines[i].itemId == itemId) return i;
    return -1;
}

Order_Pricing Sale_Model::priced() const { return Price_Sale_Order(lines, Pricing_Terms(*this, Order_Change::None)); }

QString Sale_Line_Refusal(const Order_Money_Line& line, const Sale_Order_Terms& terms, const Sale_Line_Traits& traits)
{
    const Currency price = line.price;
    // However a price from such a rate was rounded (0.01 at 131 off keeps
    // 0.00), the rate itself is beyond the whole price.
    const bool otherSide = traits.refuseOtherSide
                           && ((price.raw() < 0 && line.listPrice.raw() > 0) || (price.raw() > 0 && line.listPrice.raw() < 0));
    if (Rate_Beyond_Whole_Price(line.rate, terms.discountType) || otherSide) return Whole_Price_Refusal(terms.discountType);
    // A line brought back from its receipt at the price that sale took
    // is what the sale took, not a new price.
    if (line.soldLine && Abs_Money(price) == Abs_Money(line.soldLine->price)) return QString();
    const int priceType = terms.priceType;
    if (line.lowestPrice && !price.isZero() && price < *line.lowestPrice)
        return traits.belowCostNamesLine ? Below_Cost_Text(line.barcode) : Below_Cost_Text(QString());
    if (line.listPriceOnly.value_or(!line.discountable) && !line.gift && !line.giftCard && priceType == 0
        && !(line.price * line.quantity).isZero() && Abs_Money(price) != Abs_Money(line.listPrice))
        return Not_Discountable_Text();
    return QString();
}

QString Sale_Line_Check(const Order_Money_Line& line, const Sale_Model& sale)
{
    if (sale.traits.refuseOutOfBounds) {
        const QString bounds = Sale_Line_Bound_Refusal(line.quantity.toDouble(), line.listPrice.toDouble(),
                                                       line.price.toDouble(), line.gross.toDouble(),
                                                       line.amount.toDouble());
        if (!bounds.isEmpty()) return bounds;
    }
    if (sale.traits.refuseNegativeStock && line.stock < Currency()) return QStringLiteral("当前商品库存为负数，不能销售!");
    return Sale_Line_Refusal(line, sale.terms, sale.traits);
}

Sale_Command_Result Settle_Sale_Amounts(const Sale_Model& sale) { return With_Pricing(sale, sale.priced()); }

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
    if (Round_Money(sale.terms.moneyDecimals, total) == sale.total()) return {sale, QString(), Sale_Refusal::None, {}, {}};
    Sale_Command_Result r = Order_Change_Of(sale, Pricing_Terms(sale, Order_Change::Total, total), true);
    if (!r.refused()) r.sale.terms.typedTotal = total;
    return r;
}

Sale_Command_Result Set_Sale_Shipping(const Sale_Model& sale, Currency fee)
{
    const Currency kept = Round_Money(sale.terms.moneyDecimals, fee);
    if (const QString refusal = Shipping_Fee_Refusal(kept.toDouble()); !refusal.isEmpty())
        return Refused(sale, refusal, Sale_Refusal::None);
    Sale_Model next = sale;
    next.terms.shipping = kept;
    return {next, QString(), Sale_Refusal::None, {}, {}};
}

Sale_Command_Result Round_Order_Total(const Sale_Model& sale, int roundingType, Rounding_By by)
{
    Order_Terms t = Pricing_Terms(sale, Order_Change::Rounding);
    t.roundingType = roundingType;
    t.atCheckout = by == Rounding_By::Checkout;
    const Order_Pricing asTheyStand = sale.priced();
    if (Round_Money(sale.terms.moneyDecimals, Checkout_Rounded_Total(asTheyStand.total, roundingType))
        == asTheyStand.total)
        return {sale, QString(), Sale_Refusal::None, {}, {}};
    return Order_Change_Of(sale, t, !t.atCheckout);
}

namespace {

// The line's money: what an order change or the checkout's rounding sets.
template <class Line>
auto Line_Money(Line& l)
{
    return std::tie(l.price, l.rate, l.gross, l.discount, l.amount, l.taxes, l.cost, l.commission, l.profit,
                    l.points);
}

bool Same_Line(const Order_Money_Line& a, const Order_Money_Line& b)
{
    return a.lineKey == b.lineKey && a.itemId == b.itemId && a.barcode == b.barcode && a.quantity == b.quantity;
}

} // namespace

Sale_Command_Result Give_Up_Checkout_Rounding(const Sale_Model& sale, const Sale_Model& before,
                                              const Sale_Model& rounded)
{
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {}, {}};
    const qsizetype count = sale.lines.size();
    if (before.lines.size() != count || rounded.lines.size() != count) return r;
    bool discountKept = false;
    for (qsizetype i = 0; i < count; ++i) {
        const Order_Money_Line& was = before.lines[i];
        const Order_Money_Line& left = rounded.lines[i];
        const Order_Money_Line& now = sale.lines[i];
        if (!Same_Line(was, left) || !Same_Line(left, now)) return {sale, QString(), Sale_Refusal::None, {}, {}};
        // A line that takes order discounts keeps the rounding as one; a
        // line the checkout left alone, or changed since, stays as it is.
        if (Base_Line(was)) {
            discountKept = discountKept || was.amount != left.amount;
            continue;
        }
        if (Line_Money(was) == Line_Money(left) || Line_Money(now) != Line_Money(left)) continue;
        Line_Money(r.sale.lines[int(i)]) = Line_Money(was);
        r.changedLines << int(i);
    }
    if (r.changedLines.isEmpty()) return r;
    if (!discountKept) {
        r.sale.terms.rate = before.terms.rate;
        r.sale.terms.discount = before.terms.discount;
        return r;
    }
    // The discountable lines keep their part as an order discount: the rate
    // it means over them stands, and the discount is what the lines now
    // come to off their gross.
    r.sale.terms.discount = Sum_Sale_Lines(r.sale).lineDiscounts;
    return r;
}

Sale_Command_Result Restore_Order_Amounts(const Sale_Model& sale)
{
    Order_Terms t = Pricing_Terms(sale, Order_Change::Rate, No_Discount_Rate(sale.terms.discountType));
    t.roundUnitPrices = sale.terms.perLineRounding;
    Sale_Command_Result r = Order_Change_Of(sale, t, false);
    if (!r.refused()) r.sale.terms.typedTotal.reset();
    return r;
}

Sale_Command_Result Add_Sale_Line(const Sale_Model& sale, const Order_Money_Line& line)
{
    Order_Money_Line l = line;
    const QString refusal = Line_Taken(l, sale);
    if (!refusal.isEmpty()) return Refused(sale, refusal, Sale_Refusal::Line_Check);
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {}, {}};
    r.sale.lines << l;
    r.sale.currentLine = int(r.sale.lines.size()) - 1;
    r.changedLines << r.sale.currentLine;
    return r;
}

Sale_Command_Result Add_Sale_Lines(const Sale_Model& sale, const QList<Order_Money_Line>& lines)
{
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {}, {}};
    for (int i = 0; i < lines.size(); ++i) {
        Order_Money_Line l = lines[i];
        const QString refusal = Line_Taken(l, sale);
        if (!refusal.isEmpty()) {
            r.refusedLines << Refused_Line{i, refusal};
            continue;
        }
        r.sale.lines << l;
        r.changedLines << int(r.sale.lines.size()) - 1;
    }
    if (!r.refusedLines.isEmpty()) {
        Sale_Command_Result refused = Refused(sale, r.refusedLines.first().text, Sale_Refusal::Line_Check);
        refused.refusedLines = r.refusedLines;
        return refused;
    }
    if (!r.changedLines.isEmpty()) r.sale.currentLine = r.changedLines.last();
    return r;
}

Sale_Command_Result Remove_Sale_Line(const Sale_Model& sale, int line)
{
    if (line < 0 || line >= sale.lines.size()) return {sale, QString(), Sale_Refusal::None, {}, {}};
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {}, {}};
    r.sale.lines.removeAt(line);
    r.sale.currentLine = r.sale.lines.isEmpty() ? -1 : qMin(line, int(r.sale.lines.size()) - 1);
    return r;
}

Sale_Command_Result Clear_Sale_Lines(const Sale_Model& sale)
{
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {}, {}};
    r.sale.lines.clear();
    r.sale.currentLine = -1;
    return r;
}

Sale_Command_Result Replace_Sale_Line(const Sale_Model& sale, int line, const Order_Money_Line& built)
{
    if (line < 0 || line >= sale.lines.size()) return {sale, QString(), Sale_Refusal::None, {}, {}};
    Order_Money_Line l = built;
    const QString refusal = Line_Taken(l, sale);
    if (!refusal.isEmpty()) return Refused(sale, refusal, Sale_Refusal::Line_Check);
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {line}, {}};
    r.sale.lines[line] = l;
    r.sale.currentLine = line;
    return r;
}

Sale_Command_Result Set_Sale_Line_Cells(const Sale_Model& sale, int line, const Order_Money_Line& typed)
{
    if (line < 0 || line >= sale.lines.size()) return {sale, QString(), Sale_Refusal::None, {}, {}};
    const Order_Money_Line& was = sale.lines[line];
    Order_Money_Line l = typed;
    // The inputs the line entered the sale with; its points flag is a cell.
    const Tri_Flag earns = typed.pointsRules.earnsPoints;
    l.commissionPerUnit = was.commissionPerUnit;
    l.pointsRules = was.pointsRules;
    l.pointsRules.earnsPoints = earns;
    l.quantityBreaks = was.quantityBreaks;
    l.soldLine = was.soldLine;
    // A line brought back from its receipt takes back its share of what its
    // sold line gave, whatever its points cell says.
    if (l.pointsRules.sold) Recompute_Line_Points(l, Rules_Of(sale));
    // The row holds one mark: while its note is as it was, the line is the
    // gift and the tax-exempt line it was (a price typed sells a gift).
    if (typed.note == was.note) {
        l.gift = was.gift && l.price.isZero();
        l.taxFree = was.taxFree;
    }
    return Replace_Sale_Line(sale, line, l);
}

Sale_Command_Result Set_Sale_Line_Note(const Sale_Model& sale, int line, const QString& note)
{
    return Line_Change(
        sale, line, [](Order_Money_Line&, const Line_Rule_Values&) {}, false,
        [note](Order_Money_Line& l) {
            // A gift's note is its mark.
            if (!l.gift) l.note = note;
        });
}

Sale_Command_Result Step_Sale_Line_Quantity(const Sale_Model& sale, int line, int step)
{
    return Line_Change(sale, line, [step](Order_Money_Line& l, const Line_Rule_Values& r) {
        Step_Line_Quantity(l, r, step);
    });
}

Sale_Command_Result Set_Sale_Line_Quantity(const Sale_Model& sale, int line, Currency quantity)
{
    return Line_Change(sale, line, [quantity](Order_Money_Line& l, const Line_Rule_Values& r) {
        l.quantity = quantity;
        Recompute_Line(l, r);
    });
}

Sale_Command_Result Set_Sale_Line_Price(const Sale_Model& sale, int line, Currency price)
{
    const int type = sale.terms.discountType;
    return Line_Change(sale, line, [price, type](Order_Money_Line& l, const Line_Rule_Values& r) {
        l.price = price;
        if (!l.listPrice.isZero()) l.rate = Derived_Discount_Rate(l.listPrice, price, type);
        Recompute_Line(l, r);
    });
}

Sale_Command_Result Set_Sale_Line_Gift(const Sale_Model& sale, int line)
{
    const Sale_Line_Traits& t = sale.traits;
    return Line_Change(sale, line, [&t](Order_Money_Line& l, const Line_Rule_Values& r) {
        Make_Gift_Line(l, r, t.giftMark, t.giftKeepsCommission);
    });
}

Sale_Command_Result Sell_Sale_Line(const Sale_Model& sale, int line)
{
    const int type = sale.terms.discountType;
    return Line_Change(sale, line, [type](Order_Money_Line& l, const Line_Rule_Values& r) {
        Make_Sold_Line(l, r, type);
    });
}

Sale_Command_Result Cancel_Sale_Line_Gift(const Sale_Model& sale, int line)
{
    const int type = sale.terms.discountType;
    const bool keepReturned = sale.traits.cancelGiftKeepsReturned;
    return Line_Change(sale, line, [type, keepReturned](Order_Money_Line& l, const Line_Rule_Values& r) {
        Make_Sold_Line(l, r, type, keepReturned);
    });
}

Sale_Command_Result Return_Sale_Line(const Sale_Model& sale, int line)
{
    return Line_Change(sale, line,
                       [](Order_Money_Line& l, const Line_Rule_Values& r) { Make_Returned_Line(l, r); });
}

Sale_Command_Result Set_Sale_Line_Tax_Exempt(const Sale_Model& sale, int line, bool exempt)
{
    return Line_Change(sale, line, [exempt](Order_Money_Line& l, const Line_Rule_Values& r) {
        Set_Line_Tax_Exempt(l, r, exempt);
    });
}

Sale_Command_Result Set_Sale_Line_Discountable(const Sale_Model& sale, int line, bool discountable)
{
    const int type = sale.terms.discountType;
    const bool keepCommission =
        discountable ? sale.traits.discountOnKeepsCommission : sale.traits.discountOffKeepsCommission;
    // A gift card's line takes no discount: on the sales grid the switch
    // leaves it as it is, its flag too.
    return Line_Change(
        sale, line,
        [type, discountable, keepCommission](Order_Money_Line& l, const Line_Rule_Values& r) {
            l.discountFlag = Flag_Of(discountable);
            Switch_Line_Discount(l, r, type, discountable, keepCommission);
        });
}

Sale_Command_Result Set_Sale_Line_Earns_Points(const Sale_Model& sale, int line, bool earns)
{
    return Line_Change(
        sale, line, [earns](Order_Money_Line& l, const Line_Rule_Values& r) { Set_Line_Earns_Points(l, r, earns); },
        false, [earns](Order_Money_Line& l) { l.pointsRules.earnsPoints = Flag_Of(earns); });
}

Sale_Command_Result Set_Sale_Line_Earns_Commission(const Sale_Model& sale, int line, bool earns)
{
    const bool recompute = sale.traits.commissionSwitchRecomputes;
    return Line_Change(
        sale, line,
        [earns, recompute](Order_Money_Line& l, const Line_Rule_Values&) {
            if (recompute) Set_Line_Earns_Commission(l, earns);
        },
        false, [earns](Order_Money_Line& l) { l.commissionFlag = Flag_Of(earns); });
}

Sale_Command_Result Commit_Sale_Line_Edit(const Sale_Model& sale, int line, const Line_Edit_Commit& commit)
{
    // The salesman alone: nothing the line's money or marks follow changes,
    // so the line is not read again (a gift mark on a line the order priced
    // at 0 would make it a gift).
    if (commit.salesmanOnly) {
        if (line < 0 || line >= sale.lines.size()) return {sale, QString(), Sale_Refusal::None, {}, {}};
        Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {line}, {}};
        r.sale.lines[line].salesman = commit.salesman;
        r.sale.currentLine = line;
        return r;
    }
    // A rate or a discount the cashier gives never raises the price; a price
    // or an amount typed is a price, above the list price too.
    using By = Line_Edit_Commit::Priced_By;
    const int type = sale.terms.discountType;
    if (line >= 0 && line < sale.lines.size()) {
        const Order_Money_Line& l = sale.lines[line];
        const bool raises =
            (commit.pricedBy == By::Rate && Rate_Raises_Price(commit.rate.value_or(l.rate), type))
            || (commit.pricedBy == By::Discount
                && Sign_Of(commit.discount.value_or(l.discount))
                       == -Sign_Of(commit.quantity.value_or(l.quantity) * l.listPrice));
        if (raises) return Refused(sale, Raised_Price_Refusal(type), Sale_Refusal::Beyond_Whole_Price);
    }
    return Line_Change(
        sale, line,
        [&commit](Order_Money_Line& l, const Line_Rule_Values& r) {
            l.salesman = commit.salesman;
            Line_Editor_Values v;
            v.quantity = commit.quantity.value_or(l.quantity);
            v.price = commit.price.value_or(l.price);
            v.amount = commit.amount.value_or(l.amount);
            v.rate = commit.rate.value_or(l.rate);
            v.discount = commit.discount.value_or(l.discount);
            Commit_Line_Editor(l, r, v);
        },
        true);
}

Sale_Command_Result Set_Sale_Salesman(const Sale_Model& sale, const QString& salesman)
{
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {}, {}};
    for (int i = 0; i < r.sale.lines.size(); ++i) {
        r.sale.lines[i].salesman = salesman;
        r.changedLines << i;
    }
    return r;
}

Sale_Command_Result Stamp_Sale_Lines(const Sale_Model& sale, const Sale_Line_Stamp& stamp)
{
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {}, {}};
    for (int i = 0; i < r.sale.lines.size(); ++i) {
        Order_Money_Line& l = r.sale.lines[i];
        if (stamp.salesman) l.salesman = *stamp.salesman;
        if (stamp.cashier) l.cashier = *stamp.cashier;
        if (stamp.till) l.till = *stamp.till;
        if (stamp.memberCard) l.memberCard = *stamp.memberCard;
        if (stamp.promoCode) l.promoCode = *stamp.promoCode;
        if (stamp.time) l.time = *stamp.time;
        // A gift's note is its mark; a tax-exempt line keeps its mark where
        // the stamp says so (and stays exempt either way).
        if (stamp.note && !l.gift && !(stamp.noteKeepsMarks && l.taxFree)) l.note = *stamp.note;
        r.changedLines << i;
    }
    return r;
}

Sale_Command_Result Mark_Sale_Promo_Code(const Sale_Model& sale, const QString& code)
{
    Sale_Line_Stamp stamp;
    stamp.promoCode = code;
    stamp.note = code;
    stamp.noteKeepsMarks = true;
    return Stamp_Sale_Lines(sale, stamp);
}

Sale_Command_Result Share_Sale_Points(const Sale_Model& sale, Currency points)
{
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {}, {}};
    int earning = 0;
    for (const Order_Money_Line& l : sale.lines)
        if (l.pointsRules.earnsPoints == Tri_Flag::True) ++earning;
    const Currency share = Points_Share(points, earning);
    for (int i = 0; i < r.sale.lines.size(); ++i) {
        Order_Money_Line& l = r.sale.lines[i];
        if (l.pointsRules.earnsPoints != Tri_Flag::True) continue;
        l.points = share;
        r.changedLines << i;
    }
    return r;
}

Sale_Command_Result Reprice_Sale_Lines(const Sale_Model& sale,
                                       const QList<std::optional<Line_Catalogue_Entry>>& catalogue)
{
    Sale_Command_Result r{sale, QString(), Sale_Refusal::None, {}, {}};
    const Line_Rule_Values rules = Rules_Of(sale);
    for (int i = 0; i < sale.lines.size() && i < catalogue.size(); ++i) {
        if (!catalogue[i]) continue;
        const Order_Money_Line& was = sale.lines[i];
        const QString itemId = was.itemId.trimmed();
        if (itemId.isEmpty() || itemId == QLatin1String("0") || was.giftCard) continue;
        // A free gift stays free.
        if (Free_Gift(was)) continue;
        const Line_Catalogue_Entry& item = *catalogue[i];
        Order_Money_Line l = was;
        const Repriced_Line p = Reprice_By_Price_Type(item.prices, sale.terms.priceType, l.price, l.listPrice,
                                                      l.quantity, l.costPrice, item.commissionPerUnit,
                                                      sale.terms.discountType);
        l.rate = p.rate;
        l.gross = p.gross;
        l.price = p.price;
        l.discount = p.discount;
        l.amount = p.actual;
        l.cost = p.profit.cost;
        l.commission = p.profit.commission;
        l.profit = p.profit.profit;
        Recompute_Line_Points(l, rules);
        // The taxes again from the item's taxes as they stand.
        l.taxNames = item.taxNames;
        l.taxRates = item.taxRates;
        Recompute_Line_Taxes(l, rules);
        if (const QString refusal = Line_Taken(l, sale); !refusal.isEmpty()) {
            r.refusedLines << Refused_Line{i, refusal};
            continue;
        }
        r.sale.lines[i] = l;
        r.changedLines << i;
    }
    return r;
}
