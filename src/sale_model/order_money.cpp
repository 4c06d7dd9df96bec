#include "sale_model/order_money.h"

#include "core/unit_money.h"
#include "sale_model/line_editor_rules.h"
#include "sale_model/sale_order_rules.h"
#include "sale_model/sale_rules.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

std::int64_t Unit_Raw(int places)
{
    std::int64_t unit = 1;
    for (int i = places; i < 4; ++i) unit *= 10;
    return unit;
}

// A quotient in units of 1/10,000, rounded half away from zero to the unit.
Currency Rounded_Quotient(long double raw, std::int64_t unit)
{
    const long double units = std::floor(std::fabs(raw) / (long double)unit + 0.5L);
    const std::int64_t mag = std::int64_t(units) * unit;
    return Currency::fromRaw(raw < 0 ? -mag : mag);
}

// What one unit of a line's amount comes to with its taxes.
long double Tax_Factor(const Order_Money_Line& l, int taxMode)
{
    if (l.taxFree) return 1.0L;
    const long double r1 = l.taxRates[0].toDouble() / 100.0L, r2 = l.taxRates[1].toDouble() / 100.0L,
                      r3 = l.taxRates[2].toDouble() / 100.0L;
    if (taxMode == 0) return 1.0L + r1 + r2 + r3;
    return (1.0L + r1) * (1.0L + r2) * (1.0L + r3);
}

Currency Sum_Of(const std::array<Currency, 3>& v) { return v[0] + v[1] + v[2]; }

// A line's new price: kept rounded, the exact one beside it.
void Set_Price(Order_Line_Result& r, double exact)
{
    r.exactPrice = exact;
    r.price = Rounded_Price(exact);
}

// The unit price an amount makes over a quantity, a quotient in double.
double Unit_Price(Currency amount, Currency quantity)
{
    return amount.toDouble() / quantity.toDouble();
}

class Order_Pricer {
public:
    Order_Pricer(const QList<Order_Money_Line>& lines, const Order_Terms& terms)
        : m_lines(lines), m_t(terms), m_places(std::clamp(terms.moneyDecimals, 0, 4)), m_unit(Unit_Raw(m_places))
    {
    }

    Order_Pricing run()
    {
        priceAsTheyStand();
        switch (m_t.change) {
        case Order_Change::None: settleAsTheyStand(); break;
        case Order_Change::Rounding: roundTotal(); break;
        case Order_Change::Rate: byRate(); break;
        case Order_Change::Discount: byDiscount(); break;
        case Order_Change::Total:
            settleAsTheyStand();
            toTotal(round(m_t.value));
            break;
        }
        if (m_t.change != Order_Change::None && m_out.outcome != Order_Outcome::Unrounded) refuseUnsound();
        finish();
        return m_out;
    }

private:
    const QList<Order_Money_Line>& m_lines;
    const Order_Terms& m_t;
    const int m_places;
    const std::int64_t m_unit;
    Order_Pricing m_out;
    Currency m_exact;   // the total as the lines stand, unrounded
    int m_held = -1;    // the first line whose lowest price held back a share
    bool m_anyItemLine = false;   // a line that takes no discount may take a remainder

    int count() const { return int(m_lines.size()); }
    bool fixedLine(int i) const { return m_lines[i].gift || m_lines[i].giftCard; }
    bool baseLine(int i) const { return !fixedLine(i) && m_lines[i].discountable; }
    bool anyBaseLine() const
    {
        for (int i = 0; i < count(); ++i)
            if (baseLine(i)) return true;
        return false;
    }
    Currency round(Currency v) const { return Round_Money(m_places, v); }
    std::array<Currency, 3> taxesOf(const Order_Money_Line& l, Currency amount) const
    {
        if (l.taxFree) return {};
        std::array<Currency, 3> t = Compute_Line_Taxes(amount, l.taxRates, m_t.taxMode);
        for (Currency& v : t) v = round(v);
        return t;
    }
    Currency total() const
    {
        Currency sum = m_t.shipping;
        for (const Order_Line_Result& r : m_out.lines) sum += r.amount + Sum_Of(r.taxes);
        return sum;
    }
    // A line's new amount: the discount and taxes follow it; its price
    // follows it when it has a quantity and no price is given.
    // A price given may be one from a rate, not yet rounded.
    void setAmount(int i, Currency amount, std::optional<double> price = std::nullopt)
    {
        const Order_Money_Line& l = m_lines[i];
        Order_Line_Result& r = m_out.lines[i];
        r.amount = amount;
        r.discount = r.gross - amount;
        r.taxes = taxesOf(l, amount);
        if (price) Set_Price(r, *price);
        else if (!l.quantity.isZero()) Set_Price(r, Unit_Price(amount, l.quantity));
    }

    // Every line as it stands: amounts and taxes in the format's decimals,
    // gifts and gift cards untouched.
    void priceAsTheyStand()
    {
        m_out.lines.resize(count());
        m_exact = m_t.shipping;
        for (int i = 0; i < count(); ++i) {
            const Order_Money_Line& l = m_lines[i];
            Order_Line_Result& r = m_out.lines[i];
            const Currency amount = l.amount;
            m_exact += amount + Sum_Of(l.taxes);
            Set_Price(r, l.price.toDouble());
            r.rate = l.rate;
            r.gross = l.gross;
            if (baseLine(i)) m_out.base += l.gross;
            if (fixedLine(i)) {
                r.amount = amount;
                r.discount = l.discount;
                r.taxes = l.taxes;
            } else {
                r.amount = round(amount);
                r.discount = r.gross - r.amount;
                r.taxes = taxesOf(l, r.amount);
            }
        }
        m_out.orderRate = m_out.shownRate = No_Discount_Rate(m_t.discountType);
    }

    // The lines as they stand, adding up to the total they showed (rounded
    // to the format); when no line can take the difference of the rounding
    // line by line, the total is what the rounded lines give.
    void settleAsTheyStand()
    {
        const Currency target = round(m_exact);
        const Currency difference = target - total();
        if (!difference.isZero()) {
            const QList<Order_Line_Result> before = m_out.lines;
            if (!place(difference)) {
                m_out.lines = before;
                m_out.remainderLine = -1;
            }
        }
        m_out.target = total();
    }

    void roundTotal()
    {
        settleAsTheyStand();
        const Currency shown = total();
        if (shown.isZero()) return;
        const Currency rounded = round(Checkout_Rounded_Total(shown, m_t.roundingType));
        if (rounded == shown) return;
        if (m_t.atCheckout) roundAtCheckout(rounded);
        else toTotal(rounded);
    }

    // The shop's own rounding at checkout, which every sale takes: over the
    // discountable lines as the cashier's rounding goes, when they can take
    // it so; else the discountable lines without taxes take what they can
    // (each on its side of zero, at or above its lowest price) and one item
    // line the rest, whatever its discount flag (toItemLines). When no line
    // can take it the lines stand as they are: the sale is paid at the
    // total they come to, unrounded.
    void roundAtCheckout(Currency rounded)
    {
        const Order_Pricing standing = m_out;
        if (anyBaseLine()) {
            toTotal(rounded);
            if (m_out.outcome == Order_Outcome::Done && unsoundLine().first == Order_Outcome::Done) return;
            m_out = standing;
        }
        m_out.target = rounded;
        m_held = -1;
        Currency left = rounded - total();
        const Order_Money_Line::Remainder ranks[] = {Order_Money_Line::Remainder::Yes, Order_Money_Line::Remainder::Last_Resort};
        for (Order_Money_Line::Remainder rank : ranks)
            for (int i : remainderOrder()) {
                if (left.isZero()) break;
                if (!mayTake(i, rank) || taxed(i)) continue;
                const Currency part = share(i, left);
                if (part.isZero()) continue;
                take(i, part);
                left -= part;
            }
        toItemLines(rounded);
        if (m_out.outcome != Order_Outcome::Done || unsoundLine().first != Order_Outcome::Done) {
            m_out = standing;
            m_out.outcome = Order_Outcome::Unrounded;
            m_out.target = total();
            return;
        }
        if (anyBaseLine()) rateOverBase();
    }

    // The order rate the discountable lines' amounts now mean over their
    // base.
    void rateOverBase()
    {
        Currency priced;
        for (int i = 0; i < count(); ++i)
            if (baseLine(i)) priced += m_out.lines[i].amount;
        m_out.orderRate = Implied_Order_Rate(m_out.base - priced, m_out.base, m_t.discountType);
        m_out.shownRate = Implied_Order_Rate_Shown(m_out.base - priced, m_out.base, m_t.discountType);
    }

    // What the shop's rounding at checkout leaves after the discountable
    // lines took their part goes onto an item line whatever its discount
    // flag: one line whose amount and taxes come to what they did and the
    // difference (its taxes following its amount), else shared out over the
    // lines without taxes.
    void toItemLines(Currency target)
    {
        m_anyItemLine = true;
        reach(target);
        m_anyItemLine = false;
    }

    bool taxed(int i) const
    {
        const Order_Money_Line& l = m_lines[i];
        return !l.taxFree && (!l.taxRates[0].isZero() || !l.taxRates[1].isZero() || !l.taxRates[2].isZero());
    }

    // The amount at which the line's amount and taxes come to what they do
    // now and the difference, within what the line can take (share); none
    // when no amount gives exactly that.
    std::optional<Currency> itemLineAmount(int i, Currency difference)
    {
        const Order_Money_Line& l = m_lines[i];
        const Order_Line_Result& r = m_out.lines[i];
        if (!taxed(i)) {
            if (share(i, difference) != difference) return std::nullopt;
            return r.amount + difference;
        }
        // Amount and taxes grow with the amount, by more than one unit now
        // and then: the one amount that gives the sum, if any.
        const Currency wanted = r.amount + Sum_Of(r.taxes) + difference;
        const std::int64_t unit = m_unit;
        Currency amount = Rounded_Quotient((long double)wanted.raw() / Tax_Factor(l, m_t.taxMode), unit);
        auto sum = [&](Currency a) { return a + Sum_Of(taxesOf(l, a)); };
        const int step = sum(amount) < wanted ? 1 : -1;
        for (int k = 0; k < 4 && sum(amount) != wanted; ++k) {
            if ((step > 0 && sum(amount) > wanted) || (step < 0 && sum(amount) < wanted)) return std::nullopt;
            amount += Currency::fromRaw(step * unit);
        }
        if (sum(amount) != wanted) return std::nullopt;
        // The line can take the change of its amount.
        if (share(i, amount - r.amount) != amount - r.amount) return std::nullopt;
        return amount;
    }

    bool noBase(bool baseMustCount)
    {
        if (anyBaseLine() && (!baseMustCount || !m_out.base.isZero())) return false;
        m_out.outcome = Order_Outcome::No_Discountable_Line;
        settleAsTheyStand();
        return true;
    }

    // A change that asks more than the whole price: every line as given.
    void beyondWholePrice(Currency target)
    {
        priceAsGiven();
        m_out.outcome = Order_Outcome::Beyond_Whole_Price;
        m_out.target = target;
        m_out.orderRate = m_out.shownRate = Whole_Price_Rate(m_t.discountType);
    }

    void byRate()
    {
        if (noBase(true)) return;
        const Currency rate = m_t.value;
        if (Rate_Beyond_Whole_Price(rate, m_t.discountType)) return beyondWholePrice(total());
        for (int i = 0; i < count(); ++i) {
            if (!baseLine(i)) continue;
            const Order_Money_Line& l = m_lines[i];
            Order_Line_Result& r = m_out.lines[i];
            r.rate = rate;
            r.gross = l.quantity * l.listPrice;
            if (m_t.roundUnitPrices) {
                // The unit price the price field keeps, rounded by the type
                // (its four decimals come through the double whole).
                const Currency price = Currency::fromDouble(
                    Round_Unit_Price(Price_At_Rate(l.listPrice, rate, m_t.discountType).toDouble(), m_t.roundingType));
                setAmount(i, round(l.quantity * price), price.toDouble());
                continue;
            }
            const double price = Price_From_Rate(l.listPrice, rate, m_t.discountType, true);
            setAmount(i, round(Currency::fromDouble(l.quantity.toDouble() * price)), price);
        }
        m_out.orderRate = m_out.shownRate = m_t.value;
        m_out.target = total();
    }

    void byDiscount()
    {
        if (noBase(true)) return;
        const Currency base = m_out.base;
        const Currency discount = round(m_t.value);
        // More than the base as the format shows it (the subtotal the
        // cashier sees) is more than the whole price; up to it, all of it.
        const Currency shownBase = round(base);
        if ((base.raw() > 0 && discount > shownBase) || (base.raw() < 0 && discount < shownBase))
            return beyondWholePrice(total());
        const Currency rest = round(base - discount);
        m_out.orderRate = Implied_Order_Rate(discount, base, m_t.discountType);
        m_out.shownRate = Implied_Order_Rate_Shown(discount, base, m_t.discountType);
        const Currency lineRate = m_out.shownRate;
        Currency priced;
        for (int i = 0; i < count(); ++i) {
            if (!baseLine(i)) continue;
            const Order_Money_Line& l = m_lines[i];
            const long double raw = (long double)l.gross.raw() * (long double)(base - discount).raw() / (long double)base.raw();
            const Currency amount = Rounded_Quotient(raw, m_unit);
            m_out.lines[i].rate = lineRate;
            std::optional<double> price;
            if (l.quantity.isZero()) price = Price_From_Rate(l.listPrice, lineRate, m_t.discountType, true);
            setAmount(i, amount, price);
            priced += amount;
        }
        // What the shares leave of the discountable lines' amounts; their
        // taxes follow them.
        m_held = -1;
        if (!place(rest - priced, true)) {
            m_out.outcome = Order_Outcome::Remainder_Unplaced;
            m_out.heldLine = m_held;
        }
        m_out.target = total();
    }

    // The discountable lines scaled so that the sale comes to the total; the
    // other lines, their taxes and the shipping fee stay.
    void toTotal(Currency target)
    {
        if (noBase(false)) {
            m_out.target = target;
            return;
        }
        Currency fixedPart = m_t.shipping;
        long double weight = 0;
        for (int i = 0; i < count(); ++i) {
            const Order_Line_Result& r = m_out.lines[i];
            if (!baseLine(i)) fixedPart += r.amount + Sum_Of(r.taxes);
            else weight += (long double)r.amount.raw() * Tax_Factor(m_lines[i], m_t.taxMode);
        }
        // The discountable lines come to what the target leaves them; on the
        // other side of zero from where they stand (from their gross when
        // they all stand at 0) it is more than the whole price off.
        const std::int64_t needed = (target - fixedPart).raw();
        const int direction = weight != 0 ? (weight > 0 ? 1 : -1) : (m_out.base.raw() > 0) - (m_out.base.raw() < 0);
        if ((needed > 0 && direction < 0) || (needed < 0 && direction > 0)) return beyondWholePrice(target);
        if (weight != 0) {
            const long double scale = (long double)needed / weight;
            for (int i = 0; i < count(); ++i) {
                if (!baseLine(i)) continue;
                const Order_Money_Line& l = m_lines[i];
                const Currency amount = Rounded_Quotient((long double)m_out.lines[i].amount.raw() * scale, m_unit);
                setAmount(i, amount,
                          l.quantity.isZero() ? std::optional<double>(m_out.lines[i].exactPrice) : std::nullopt);
                m_out.lines[i].rate =
                    Round_Money(2, Derived_Discount_Rate(l.listPrice, m_out.lines[i].price, m_t.discountType));
            }
        }
        reach(target);
        rateOverBase();
    }

    // Places what the lines lack of the target.
    void reach(Currency target)
    {
        m_out.target = target;
        const Currency difference = target - total();
        if (difference.isZero()) return;
        m_held = -1;
        if (!place(difference)) {
            m_out.outcome = Order_Outcome::Remainder_Unplaced;
            m_out.heldLine = m_held;
        }
    }

    // The lines in the order they are asked to take a remainder: the current
    // line, each earlier line, then each later one.
    QList<int> remainderOrder() const
    {
        QList<int> order;
        int current = m_t.currentLine;
        if (current < 0 || current >= count()) current = count() - 1;
        for (int i = current; i >= 0; --i) order << i;
        for (int i = current + 1; i < count(); ++i) order << i;
        return order;
    }

    // A line may take a remainder when it sells something (its amount as
    // given is not 0, nor its quantity) and is discountable (at checkout's
    // rounding of a sale without one: neither a gift nor a gift card).
    bool mayTake(int i, Order_Money_Line::Remainder rank) const
    {
        const Order_Money_Line& l = m_lines[i];
        const bool takes = m_anyItemLine ? !fixedLine(i) : baseLine(i);
        return takes && l.remainder == rank && !l.quantity.isZero() && !l.amount.isZero();
    }

    // How much of the difference the line can take: all of it when it moves
    // the amount away from zero; when it moves it towards zero, what keeps
    // the amount on its side of zero and the price at or above the lowest
    // one.
    Currency share(int i, Currency difference)
    {
        const Order_Money_Line& l = m_lines[i];
        const Currency amount = m_out.lines[i].amount;
        const bool positive = amount.isZero() ? l.amount > Currency() : amount.raw() > 0;
        if (positive == (difference.raw() > 0)) return difference;
        std::int64_t floorMag = 0;
        if (l.lowestPrice && *l.lowestPrice > Currency()) {
            const Currency lowest = Abs_Money(l.quantity) * *l.lowestPrice;
            floorMag = (lowest.raw() + m_unit - 1) / m_unit * m_unit;
        }
        const std::int64_t room = std::max<std::int64_t>(0, std::int64_t(std::llabs(amount.raw())) - floorMag);
        const std::int64_t take = std::min<std::int64_t>(room, std::llabs(difference.raw()));
        if (m_held < 0 && take < std::min<std::int64_t>(std::llabs(amount.raw()), std::llabs(difference.raw()))) m_held = i;
        return Currency::fromRaw(difference.raw() < 0 ? -take : take);
    }

    // A line takes part of what is left over; its taxes follow its amount.
    void take(int i, Currency part)
    {
        Order_Line_Result& r = m_out.lines[i];
        const Order_Money_Line& l = m_lines[i];
        r.amount += part;
        r.discount = r.gross - r.amount;
        r.taxes = taxesOf(l, r.amount);
        Set_Price(r, Unit_Price(r.amount, l.quantity));
        if (m_out.remainderLine < 0) m_out.remainderLine = i;
    }

    // What the lines lack: of the total, or (ofAmounts) of the lines'
    // amounts. One line that takes all of it (of the total, a line with
    // taxes at the amount whose amount and taxes together make it up), else
    // shared out in the same order (of the total, over the lines without
    // taxes).
    bool place(Currency difference, bool ofAmounts = false)
    {
        const QList<int> order = remainderOrder();
        const Order_Money_Line::Remainder ranks[] = {Order_Money_Line::Remainder::Yes, Order_Money_Line::Remainder::Last_Resort};
        for (Order_Money_Line::Remainder rank : ranks)
            for (int i : order) {
                if (!mayTake(i, rank)) continue;
                if (ofAmounts) {
                    if (share(i, difference) != difference) continue;
                    take(i, difference);
                    return true;
                }
                if (const std::optional<Currency> amount = itemLineAmount(i, difference)) {
                    take(i, *amount - m_out.lines[i].amount);
                    return true;
                }
            }
        Currency left = difference;
        for (Order_Money_Line::Remainder rank : ranks)
            for (int i : order) {
                if (left.isZero()) return true;
                if (!mayTake(i, rank) || (!ofAmounts && taxed(i))) continue;
                const Currency part = share(i, left);
                if (part.isZero()) continue;
                take(i, part);
                left -= part;
            }
        return left.isZero();
    }

    // A change that would sell a line below zero or below its lowest price
    // is refused: every line goes back to what it was given as. A line below
    // zero names the refusal wherever it stands: what no line can take is
    // no matter of a lowest price.
    void refuseUnsound()
    {
        const auto [refusal, line] = unsoundLine();
        if (refusal == Order_Outcome::Done) return;
        const Currency target = m_out.target;
        priceAsGiven();
        m_out.outcome = refusal;
        m_out.refusedLine = line;
        m_out.remainderLine = -1;
        m_out.target = target;
    }

    // The first discountable line the change would sell below zero (wherever
    // it stands), else the first below its lowest price; Done when none.
    std::pair<Order_Outcome, int> unsoundLine() const
    {
        Order_Outcome refusal = Order_Outcome::Done;
        int line = -1;
        for (int i = 0; i < count() && refusal != Order_Outcome::Below_Zero; ++i) {
            if (!baseLine(i)) continue;
            const Order_Money_Line& l = m_lines[i];
            const Order_Line_Result& r = m_out.lines[i];
            const Currency before = l.price, after = r.price;
            if (after == before) continue;
            if (after.raw() < 0 && before.raw() >= 0) {
                refusal = Order_Outcome::Below_Zero;
                line = i;
            } else if (refusal == Order_Outcome::Done && l.lowestPrice && !after.isZero() && after < *l.lowestPrice) {
                refusal = Order_Outcome::Below_Lowest_Price;
                line = i;
            }
        }
        return {refusal, line};
    }

    // Every line exactly as it was given.
    void priceAsGiven()
    {
        for (int i = 0; i < count(); ++i) {
            const Order_Money_Line& l = m_lines[i];
            Order_Line_Result& r = m_out.lines[i];
            Set_Price(r, l.price.toDouble());
            r.rate = l.rate;
            r.gross = l.gross;
            r.discount = l.discount;
            r.amount = l.amount;
            r.taxes = l.taxes;
        }
    }

    void finish()
    {
        m_out.subtotal = m_out.discount = m_out.taxes = Currency();
        for (int i = 0; i < count(); ++i) {
            const Order_Money_Line& l = m_lines[i];
            Order_Line_Result& r = m_out.lines[i];
            m_out.subtotal += r.gross;
            m_out.discount += r.discount;
            m_out.taxes += Sum_Of(r.taxes);
            r.changed = r.price != l.price || r.rate != l.rate || r.gross != l.gross || r.discount != l.discount
                     || r.amount != l.amount || r.taxes != l.taxes;
        }
        m_out.total = total();
    }
};

} // namespace

Order_Pricing Price_Sale_Order(const QList<Order_Money_Line>& lines, const Order_Terms& terms)
{
    return Order_Pricer(lines, terms).run();
}

int Money_Format_Places(const QString& moneyFormat)
{
    const qsizetype point = moneyFormat.indexOf(QLatin1Char('.'));
    if (point < 0) return 0;
    int places = 0;
    for (qsizetype i = point + 1; i < moneyFormat.size(); ++i)
        if (moneyFormat.at(i) == QLatin1Char('0') || moneyFormat.at(i) == QLatin1Char('#')) ++places;
    return places;
}
