#pragma once
// The sale model test's own account of each command on the open sale:
// whether it must be refused and with which message, and what the lines of
// a done order command come to. Worked out from the rules of the sale in
// whole units of 1/10,000 and exact fractions, never with the functions
// under test.
//
// The rules, in the order they decide:
//   order commands (discount, rate, total, rounding, restore)
//     1. a total or rounding the sale already comes to changes nothing;
//     2. no discountable line (or, for a discount or rate, a base of 0):
//        "无可参与打折的商品，不能打折！";
//     3. what the lines cannot come to by remainders that keep every line
//        on its side of zero: the same message, unless a line's lowest price
//        held part of it back (rule 6 then, naming that line);
//     4. the operator's limit on the rate the change means;
//     5. more than the whole price of the discountable lines (a rate above
//        100 off or below 0 paid, a discount beyond the base as the format
//        shows it, a total that leaves them less than nothing):
//        "打折比率不能超过100。" / "打折比率不能小于0。";
//     6. a re-priced line below its lowest price, or a total's remainder
//        that a line's lowest price held back: its barcode +
//        "商品售价低于进价，不能销售!".
//   the shop's rounding at checkout: never refused. As the rounding
//     command, without the operator's limit, when that comes out sound;
//     else the discountable lines take what they can of it and one item line
//     the rest whatever its discount flag (never a gift or a gift card); when
//     no line can take it, the sale stays as it is, at the total its lines
//     come to.
//   line commands: the line as the command leaves it is refused for
//     1. a rate beyond the whole price, or a price on the other side of zero
//        from its list price: the whole-price message;
//     2. a price other than 0 below its lowest price: the barcode message;
//     3. a price other than the list price on a retail sale of a line that
//        takes no discount: "此商品未参与打折，不能打折!".
//   A refused command leaves the sale exactly as it was.
//
// What a done command leaves on the lines it changes, from the line's
// arithmetic: cost = cost price x quantity; commission = the item's
// commission per unit x quantity (a gift none; the tax switch leaves it);
// profit = (selling price - cost price) x quantity - commission, the selling
// price as the command priced the line (from a rate, a quotient of the
// amount, or the price kept), rounded once; points by the points rule on the
// amount (Own_Points).
//
// Where the till's binary arithmetic meets an exact half of 1/10,000 (or
// comes within a hair of one) it may keep either side: the account then
// says it is unsure and the test takes either outcome of that command.
#include "sale_model/sale_model.h"

#include "own_arithmetic.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace Own {

inline QString No_Line_Text() { return QStringLiteral("无可参与打折的商品，不能打折！"); }
inline QString Whole_Price_Text(int discountType)
{
    return discountType == 1 ? QStringLiteral("打折比率不能小于0。") : QStringLiteral("打折比率不能超过100。");
}
inline QString Lowest_Price_Text(const QString& barcode) { return barcode + QStringLiteral("商品售价低于进价，不能销售!"); }
inline QString List_Price_Only_Text() { return QStringLiteral("此商品未参与打折，不能打折!"); }

// The operator's limit on a rate (raw percent): its message, or empty.
inline QString Limit_Text(Raw rate, const Sale_Order_Terms& t)
{
    const Raw limit = Raw_Of(t.maxDiscount);
    if (limit == 0) return QString();
    const QString end = QStringLiteral("。");
    if (t.discountType == 1) {
        if (rate != 1000000 && rate < limit) return QStringLiteral("打折比率不能小于") + t.maxDiscount.toPlainString() + end;
        return QString();
    }
    if (rate != 0 && rate > limit) return QStringLiteral("打折比率不能超过") + t.maxDiscount.toPlainString() + end;
    return QString();
}

inline bool Base(const Order_Money_Line& l) { return l.discountable && !l.gift && !l.giftCard; }
inline bool Fixed(const Order_Money_Line& l) { return l.gift || l.giftCard; }
inline Raw No_Discount(int type) { return type == 1 ? 1000000 : 0; }
inline Raw Whole_Price(int type) { return type == 1 ? 0 : 1000000; }
inline bool Beyond_Whole_Price(Raw rate, int type) { return type == 1 ? rate < 0 : rate > 1000000; }
inline int Sign(Wide v) { return (v > 0) - (v < 0); }

// n / d rounded half to even, with the neighbour binary arithmetic may keep
// instead where n / d is a half or within a hair (1/10,000 of the last
// place) of one.
struct Rounded {
    Raw value = 0;
    Raw other = 0;   // == value unless unsure
    bool unsure() const { return other != value; }
};
inline Rounded Half_Even_Near(Wide n, Wide d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Rounded r;
    r.value = r.other = Half_Even(n, d);
    Wide rem = n % d;
    if (rem < 0) rem += d;
    const Wide off = Abs(rem * 2 - d);   // 0 at an exact half
    if (off * 10000 <= d) {
        const Wide lower = (n - rem) / d;
        r.other = Raw(r.value == Raw(lower) ? lower + 1 : lower);
    }
    return r;
}
// The same, half away from zero in whole units of `unit`.
inline Rounded Half_Away_Near(Wide n, Wide d, Raw unit)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Rounded r;
    r.value = r.other = Half_Away(n, d, unit);
    const Wide du = d * unit;
    const Wide a = Abs(n);
    const Wide rem = a % du;
    const Wide off = Abs(rem * 2 - du);
    if (off * 10000 <= du) {
        const Raw lower = Raw((a - rem) / du) * unit, upper = lower + unit;
        const Raw mag = Abs(r.value) == lower ? upper : lower;
        r.other = n < 0 ? -mag : mag;
    }
    return r;
}

// A product of two money values as money keeps it (exact, half to even).
inline Raw Times(Raw a, Raw b) { return Half_Even(Wide(a) * b, 10000); }

// The price a rate gives a list price (kept to four decimals).
inline Rounded Rate_Price(Raw list, Raw rate, int type)
{
    const Raw paid = type == 1 ? rate : 1000000 - rate;
    return Half_Even_Near(Wide(list) * paid, 1000000);
}
// The rate a price makes of a list price (four decimals).
inline Rounded Derived_Rate(Raw list, Raw price, int type)
{
    if (list == 0 || list == price) return {No_Discount(type), No_Discount(type)};
    if (type == 1) return Half_Even_Near(Wide(price) * 1000000, list);
    return Half_Even_Near(Wide(list - price) * 1000000, list);
}

// What one unit of a line's amount comes to with its taxes, over 1,000,000;
// nothing where its rates are not whole hundredths of a percent under
// compound taxes (no generated sale has such).
inline std::optional<Wide> Tax_Factor(const Order_Money_Line& l, int taxMode)
{
    if (l.taxFree) return Wide(1000000);
    const Wide r0 = Raw_Of(l.taxRates[0]), r1 = Raw_Of(l.taxRates[1]), r2 = Raw_Of(l.taxRates[2]);
    if (taxMode == 0) return 1000000 + r0 + r1 + r2;
    const Wide p = (1000000 + r0) * (1000000 + r1) * (1000000 + r2);
    if (p % 1000000000000 != 0) return std::nullopt;
    return p / 1000000000000;
}

// ---------------------------------------------------------------------------
// Profit and points
// ---------------------------------------------------------------------------

// A selling price as a command prices a line, exactly: n / d in units of
// 1/10,000 (a rate's price before it is kept, a quotient of the amount).
struct Exact_Price {
    Wide n = 0, d = 1;
    bool sure = true;   // false: binary arithmetic may have priced it a hair off a kept neighbour
};
inline Exact_Price Kept_Price(Raw price) { return {price, 1, true}; }
inline Exact_Price Quotient_Price(Raw amount, Raw quantity)
{
    if (quantity == 0) return Kept_Price(0);
    return {Wide(amount) * 10000, quantity, true};
}
// The price a rate gives a list price, before it is kept.
inline Exact_Price Rate_Price_Exact(Raw list, Raw rate, int type)
{
    const Raw paid = type == 1 ? rate : 1000000 - rate;
    return {Wide(list) * paid, 1000000, true};
}

// (price - cost price) x quantity - commission, rounded once to the
// 1/10,000.
inline Rounded Own_Profit(const Exact_Price& p, Raw costPrice, Raw quantity, Raw commission)
{
    return Half_Even_Near((p.n - Wide(costPrice) * p.d) * quantity - Wide(commission) * 10000 * p.d, Wide(10000) * p.d);
}

// The points rule on an amount, each later rule over the earlier: the
// shop's ratio divides (money per point), the item's, the member's and the
// category's values multiply; no item value gives 0 at its step; a line
// that earns no points (false, not unset) earns 0.
inline Rounded Own_Points(Raw amount, const Points_Rules& r)
{
    Rounded p;
    if (Raw_Of(r.shopRatio) != 0) p = Half_Even_Near(Wide(amount) * 10000, Raw_Of(r.shopRatio));
    auto times = [&](Currency v) {
        const Raw t = Times(amount, Raw_Of(v));
        p = {t, t};
    };
    if (!r.itemPoints) p = {};
    else if (Raw_Of(*r.itemPoints) != 0) times(*r.itemPoints);
    if (Raw_Of(r.memberRatio) != 0) times(r.memberRatio);
    if (Raw_Of(r.categoryRatio) != 0) times(r.categoryRatio);
    if (r.earnsPoints == Tri_Flag::False) p = {};
    return p;
}
// A line's points rule in a sale: the member's ratio over the line's own
// while the sale has a member.
inline Points_Rules Rules_In(const Sale_Model& s, const Order_Money_Line& l)
{
    Points_Rules r = l.pointsRules;
    if (s.member) r.memberRatio = s.member->pointsRatio;
    return r;
}

// ---------------------------------------------------------------------------
// The lines as an order command prices them
// ---------------------------------------------------------------------------

struct Priced_Line {
    Raw amount = 0;
    std::array<Raw, 3> taxes{};
    Raw price = 0;           // as kept
    Raw priceOther = 0;      // the neighbour binary arithmetic may keep
    Exact_Price exact;       // the price the line's profit is computed at
    Raw rate = 0;            // the line's rate (a total scaled onto it derives it again)
};

class Order_Account {
public:
    Order_Account(const Sale_Model& s) : m_s(s), m_t(s.terms), m_places(s.terms.moneyDecimals), m_unit(Unit(s.terms.moneyDecimals))
    {
        for (const Order_Money_Line& l : s.lines) {
            if (!Base(l)) continue;
            m_any = true;
            m_base += Raw_Of(l.gross);
        }
    }

    bool unsure = false;
    bool anyBase() const { return m_any; }
    Raw base() const { return m_base; }
    const QList<Priced_Line>& lines() const { return m_lines; }
    Raw total() const
    {
        Raw sum = Raw_Of(m_t.shipping);
        for (const Priced_Line& p : m_lines) sum += p.amount + p.taxes[0] + p.taxes[1] + p.taxes[2];
        return sum;
    }

    // The lines as they stand: amounts and taxes in the format (gifts and
    // gift cards as they are), the total the lines showed when some line
    // can take what rounding them one by one leaves.
    void standing()
    {
        m_lines.clear();
        Raw exact = Raw_Of(m_t.shipping);
        for (const Order_Money_Line& l : m_s.lines) {
            Priced_Line p;
            p.price = p.priceOther = Raw_Of(l.price);
            p.rate = Raw_Of(l.rate);
            p.exact = Kept_Price(p.price);
            exact += Raw_Of(l.amount) + Raw_Of(l.taxes[0]) + Raw_Of(l.taxes[1]) + Raw_Of(l.taxes[2]);
            if (Fixed(l)) {
                p.amount = Raw_Of(l.amount);
                p.taxes = {Raw_Of(l.taxes[0]), Raw_Of(l.taxes[1]), Raw_Of(l.taxes[2])};
            } else {
                p.amount = Round_To(Raw_Of(l.amount), m_places);
                p.taxes = taxes(l, p.amount);
            }
            m_lines << p;
        }
        const Raw difference = Round_To(exact, m_places) - total();
        if (difference != 0) {
            const QList<Priced_Line> before = m_lines;
            if (!place(difference)) m_lines = before;
        }
    }

    // What the command leaves: the outcome and, when done, the lines.
    // Unrounded: the shop's rounding at checkout no line can take.
    enum class Outcome { Done, Unplaced, Below_Zero, Below_Lowest, Beyond, Unrounded };
    Outcome outcome = Outcome::Done;
    int refusedLine = -1;
    // Unplaced: the first line whose lowest price held back part of what it
    // could otherwise take.
    int heldLine = -1;
    Raw shownRate = 0;

    void byRate(Raw rate, bool perLine, int roundingType)
    {
        standing();
        shownRate = rate;
        if (Beyond_Whole_Price(rate, m_t.discountType)) return beyond();
        for (int i = 0; i < m_s.lines.size(); ++i) {
            const Order_Money_Line& l = m_s.lines[i];
            if (!Base(l)) continue;
            const Raw q = Raw_Of(l.quantity), list = Raw_Of(l.listPrice);
            Rounded price = Rate_Price(list, rate, m_t.discountType);
            Rounded amount;
            Priced_Line& p = m_lines[i];
            p.exact = Rate_Price_Exact(list, rate, m_t.discountType);
            if (perLine) {
                price.value = Round_By_Type(price.value, roundingType);
                price.other = Round_By_Type(price.other, roundingType);
                p.exact = Kept_Price(price.value);
                p.exact.sure = !price.unsure();
                amount = Half_Even_Near(Wide(q) * price.value, 10000);
                if (price.unsure()) amount.other = Half_Even(Wide(q) * price.other, 10000);
            } else {
                const Raw paid = m_t.discountType == 1 ? rate : 1000000 - rate;
                amount = Half_Even_Near(Wide(q) * list * paid, Wide(10000) * 1000000);
            }
            p.amount = Round_To(amount.value, m_places);
            if (Round_To(amount.other, m_places) != p.amount) unsure = true;
            p.taxes = taxes(l, p.amount);
            p.price = price.value;
            p.priceOther = price.other;
            p.rate = rate;
        }
        refuseUnsound();
    }

    void byDiscount(Raw typed)
    {
        standing();
        const Raw d = Round_To(typed, m_places);
        const Raw base = m_base;
        // The rate it means to two decimals, never beyond the whole price.
        Raw off = Half_Away(Wide(d) * 1000000, base, 100);
        off = std::min<Raw>(off, 1000000);
        shownRate = m_t.discountType == 1 ? 1000000 - off : off;
        const Raw shownBase = Round_To(base, m_places);
        if ((base > 0 && d > shownBase) || (base < 0 && d < shownBase)) return beyond();
        const Raw rest = Round_To(base - d, m_places);
        Raw shares = 0;
        for (int i = 0; i < m_s.lines.size(); ++i) {
            const Order_Money_Line& l = m_s.lines[i];
            if (!Base(l)) continue;
            const Rounded share = Half_Away_Near(Wide(Raw_Of(l.gross)) * (base - d), base, m_unit);
            if (share.unsure()) unsure = true;
            Priced_Line& p = m_lines[i];
            p.amount = share.value;
            p.taxes = taxes(l, p.amount);
            const Raw q = Raw_Of(l.quantity);
            const Rounded price = q != 0 ? Half_Even_Near(Wide(p.amount) * 10000, q)
                                         : Rate_Price(Raw_Of(l.listPrice), shownRate, m_t.discountType);
            p.price = price.value;
            p.priceOther = price.other;
            p.exact = Quotient_Price(p.amount, q);
            p.rate = shownRate;
            shares += share.value;
        }
        if (!place(rest - shares, true)) outcome = Outcome::Unplaced;
        refuseUnsound();
    }

    void toTotal(Raw target)
    {
        standing();
        Raw fixedPart = Raw_Of(m_t.shipping);
        Wide weight = 0;
        for (int i = 0; i < m_s.lines.size(); ++i) {
            const Order_Money_Line& l = m_s.lines[i];
            const Priced_Line& p = m_lines[i];
            if (!Base(l)) {
                fixedPart += p.amount + p.taxes[0] + p.taxes[1] + p.taxes[2];
                continue;
            }
            const std::optional<Wide> factor = Tax_Factor(l, m_t.taxMode);
            if (!factor) {
                unsure = true;
                return;
            }
            weight += Wide(p.amount) * *factor;
        }
        const Raw needed = target - fixedPart;
        const int direction = weight != 0 ? Sign(weight) : Sign(m_base);
        if (Sign(needed) * direction < 0) {
            shownRate = Whole_Price(m_t.discountType);
            return beyond();
        }
        if (weight != 0) {
            for (int i = 0; i < m_s.lines.size(); ++i) {
                const Order_Money_Line& l = m_s.lines[i];
                if (!Base(l)) continue;
                Priced_Line& p = m_lines[i];
                const Rounded amount = Half_Away_Near(Wide(p.amount) * needed * 1000000, weight, m_unit);
                if (amount.unsure()) unsure = true;
                p.amount = amount.value;
                p.taxes = taxes(l, p.amount);
                const Raw q = Raw_Of(l.quantity);
                if (q != 0) {
                    const Rounded price = Half_Even_Near(Wide(p.amount) * 10000, q);
                    p.price = price.value;
                    p.priceOther = price.other;
                    p.exact = Quotient_Price(p.amount, q);
                }
                // The rate the scaled price makes, to two decimals.
                const Raw list = Raw_Of(l.listPrice);
                auto rateOf = [&](Raw price, bool other) {
                    const Rounded r = Derived_Rate(list, price, m_t.discountType);
                    return Round_To(other ? r.other : r.value, 2);
                };
                p.rate = rateOf(p.price, false);
                if (rateOf(p.price, true) != p.rate || rateOf(p.priceOther, false) != p.rate) unsure = true;
            }
        }
        m_held = -1;
        if (!place(target - total())) {
            outcome = Outcome::Unplaced;
            heldLine = m_held;
        }
        shownRate = Rate_Over_Base();
        refuseUnsound();
    }

    // The shop's rounding at checkout, never refused: as the cashier's
    // rounding over the discountable lines when that comes out sound; else
    // from the lines as they stand, the discountable lines without taxes
    // take what they can in the remainder's order (each on its side of zero,
    // at or above its lowest price), then one item line whatever its
    // discount flag takes the rest, its amount and taxes coming to what they
    // did and the rest (its taxes those of its new amount); when no line can,
    // shared out over the lines without taxes. What cannot be placed so, or
    // would sell a discountable line below zero or below its lowest price,
    // leaves the sale as it is (Unrounded).
    void atCheckout(Raw target)
    {
        if (m_any) {
            toTotal(target);
            if (outcome == Outcome::Done) return;
            outcome = Outcome::Done;
            refusedLine = heldLine = -1;
        }
        standing();
        m_held = -1;
        const QList<int> order = walk();
        const Order_Money_Line::Remainder ranks[] = {Order_Money_Line::Remainder::Yes,
                                                     Order_Money_Line::Remainder::Last_Resort};
        Raw left = target - total();
        for (auto rank : ranks)
            for (int i : order) {
                if (left == 0) break;
                if (!mayTake(i, rank) || Taxed(m_s.lines[i])) continue;
                const Raw part = share(i, left);
                if (part == 0) continue;
                take(i, part);
                left -= part;
            }
        if (!itemLines(target)) {
            outcome = Outcome::Unrounded;
            return;
        }
        refuseUnsound();
        if (outcome != Outcome::Done) {
            outcome = Outcome::Unrounded;
            refusedLine = -1;
            return;
        }
        shownRate = Rate_Over_Base();
    }

private:
    // What is left of the target onto one item line whatever its discount
    // flag: the first in the remainder's order whose amount and taxes can
    // come to what they do and the rest; else shared out over the lines
    // without taxes. False when it cannot all be placed.
    bool itemLines(Raw target)
    {
        m_anyItemLine = true;
        const bool placed = place(target - total());
        m_anyItemLine = false;
        return placed;
    }
    // The order rate the discountable lines' amounts mean over their base,
    // to two decimals (no discount without a base).
    Raw Rate_Over_Base() const
    {
        if (m_base == 0) return No_Discount(m_t.discountType);
        Raw priced = 0;
        for (int i = 0; i < m_s.lines.size(); ++i)
            if (Base(m_s.lines[i])) priced += m_lines[i].amount;
        Raw off = Half_Away(Wide(m_base - priced) * 1000000, m_base, 100);
        off = std::min<Raw>(off, 1000000);
        return m_t.discountType == 1 ? 1000000 - off : off;
    }

    const Sale_Model& m_s;
    const Sale_Order_Terms& m_t;
    const int m_places;
    const Raw m_unit;
    bool m_any = false;
    Raw m_base = 0;
    int m_held = -1;
    bool m_anyItemLine = false;
    QList<Priced_Line> m_lines;

    void beyond()
    {
        outcome = Outcome::Beyond;
        standing();
    }

    // The taxes of a line at an amount: each on the amount (compound: on the
    // amount and the taxes before it, each as kept), then in the format.
    std::array<Raw, 3> taxes(const Order_Money_Line& l, Raw amount)
    {
        if (l.taxFree) return {};
        std::array<Raw, 3> v{};
        Raw before = 0;
        for (int k = 0; k < 3; ++k) {
            const Raw on = m_t.taxMode == 0 ? amount : amount + before;
            const Rounded tax = Half_Even_Near(Wide(on) * Raw_Of(l.taxRates[k]), 1000000);
            if (Round_To(tax.other, m_places) != Round_To(tax.value, m_places)) unsure = true;
            // A compound tax reads the one before it as kept; a hair off
            // there moves the next one by as much at most.
            if (tax.unsure() && m_t.taxMode != 0 && k < 2) unsure = true;
            v[k] = tax.value;
            before += tax.value;
        }
        for (Raw& t : v) t = Round_To(t, m_places);
        return v;
    }

    // The lines in the order they are asked to take a remainder: the
    // current line, each earlier line, then each later one.
    QList<int> walk() const
    {
        const int n = int(m_s.lines.size());
        int current = m_s.currentLine;
        if (current < 0 || current >= n) current = n - 1;
        QList<int> order;
        for (int i = current; i >= 0; --i) order << i;
        for (int i = current + 1; i < n; ++i) order << i;
        return order;
    }
    // A line takes a remainder when it takes the discount (at checkout's
    // rounding of a sale without one: when it is neither a gift nor a gift
    // card), sells something (its quantity and its amount as it stood are
    // not 0) and may by its rank: item lines first, lines sold without an
    // item only last.
    bool mayTake(int i, Order_Money_Line::Remainder rank) const
    {
        const Order_Money_Line& l = m_s.lines[i];
        const bool takes = m_anyItemLine ? !Fixed(l) : Base(l);
        return takes && l.remainder == rank && Raw_Of(l.quantity) != 0 && Raw_Of(l.amount) != 0;
    }
    // What of the difference a line can take: all of it away from zero;
    // towards zero only what keeps it on its side and its amount at or above
    // its quantity at its lowest price, in the format's units.
    Raw share(int i, Raw difference)
    {
        const Order_Money_Line& l = m_s.lines[i];
        const Raw amount = m_lines[i].amount;
        const bool positive = amount != 0 ? amount > 0 : Raw_Of(l.amount) > 0;
        if (positive == (difference > 0)) return difference;
        Raw floor = 0;
        if (l.lowestPrice && Raw_Of(*l.lowestPrice) > 0) {
            const Raw lowest = Times(Abs(Raw_Of(l.quantity)), Raw_Of(*l.lowestPrice));
            floor = (lowest + m_unit - 1) / m_unit * m_unit;
        }
        const Raw room = std::max<Raw>(0, Raw(Abs(amount)) - floor);
        const Raw take = std::min<Raw>(room, Raw(Abs(difference)));
        if (take < std::min<Raw>(Abs(amount), Abs(difference)) && m_held < 0) m_held = i;
        return difference < 0 ? -take : take;
    }
    // A line takes part of what is left over; its taxes follow its amount.
    void take(int i, Raw part)
    {
        Priced_Line& p = m_lines[i];
        p.amount += part;
        p.taxes = taxes(m_s.lines[i], p.amount);
        const Rounded price = Half_Even_Near(Wide(p.amount) * 10000, Raw_Of(m_s.lines[i].quantity));
        p.price = price.value;
        p.priceOther = price.other;
        p.exact = Quotient_Price(p.amount, Raw_Of(m_s.lines[i].quantity));
    }
    static bool Taxed(const Order_Money_Line& l)
    {
        return !l.taxFree && (Raw_Of(l.taxRates[0]) != 0 || Raw_Of(l.taxRates[1]) != 0 || Raw_Of(l.taxRates[2]) != 0);
    }
    // The amount at which a line's amount and taxes come to theirs and the
    // difference, and which the line can take; none when no amount in the
    // format's units gives that sum (amount and taxes grow with the amount:
    // the least amount reaching it is looked for by halves).
    std::optional<Raw> itemLineAmount(int i, Raw difference)
    {
        const Order_Money_Line& l = m_s.lines[i];
        const Priced_Line& p = m_lines[i];
        if (!Taxed(l)) {
            if (share(i, difference) != difference) return std::nullopt;
            return p.amount + difference;
        }
        const Raw wanted = p.amount + p.taxes[0] + p.taxes[1] + p.taxes[2] + difference;
        auto sum = [&](Raw units) {
            const std::array<Raw, 3> t = taxes(l, units * m_unit);
            return units * m_unit + t[0] + t[1] + t[2];
        };
        // Only the amount found tells whether its taxes are sure.
        const bool wasUnsure = unsure;
        Raw lo = Raw(-(Abs(wanted) / m_unit) - 2), hi = Raw(Abs(wanted) / m_unit + 2);
        while (lo < hi) {
            const Raw mid = lo + (hi - lo) / 2;
            if (sum(mid) >= wanted) hi = mid;
            else lo = mid + 1;
        }
        unsure = wasUnsure;
        if (sum(lo) != wanted) return std::nullopt;
        const Raw amount = lo * m_unit;
        if (share(i, amount - p.amount) != amount - p.amount) return std::nullopt;
        return amount;
    }

    // What the lines lack: of the total, or (ofAmounts) of the lines'
    // amounts. One line that can take all of it (of the total, a line with
    // taxes at the amount whose amount and taxes make it up), else shared
    // out in the same order (of the total, over the lines without taxes).
    bool place(Raw difference, bool ofAmounts = false)
    {
        if (difference == 0) return true;
        const QList<int> order = walk();
        const Order_Money_Line::Remainder ranks[] = {Order_Money_Line::Remainder::Yes,
                                                     Order_Money_Line::Remainder::Last_Resort};
        for (auto rank : ranks)
            for (int i : order) {
                if (!mayTake(i, rank)) continue;
                if (ofAmounts) {
                    if (share(i, difference) != difference) continue;
                    take(i, difference);
                    return true;
                }
                if (const std::optional<Raw> amount = itemLineAmount(i, difference)) {
                    take(i, *amount - m_lines[i].amount);
                    return true;
                }
            }
        Raw left = difference;
        for (auto rank : ranks)
            for (int i : order) {
                if (left == 0) return true;
                if (!mayTake(i, rank) || (!ofAmounts && Taxed(m_s.lines[i]))) continue;
                const Raw part = share(i, left);
                if (part == 0) continue;
                take(i, part);
                left -= part;
            }
        return left == 0;
    }

    // A re-priced line below zero refuses the change wherever it stands; else
    // the first one below its lowest price.
    void refuseUnsound()
    {
        for (int i = 0; i < m_s.lines.size(); ++i) {
            const Order_Money_Line& l = m_s.lines[i];
            if (!Base(l)) continue;
            const Priced_Line& p = m_lines[i];
            const Raw before = Raw_Of(l.price);
            auto below = [&](Raw after) { return after != before && before >= 0 && after < 0; };
            auto lowest = [&](Raw after) {
                return after != before && l.lowestPrice && after != 0 && after < Raw_Of(*l.lowestPrice);
            };
            if (below(p.price) != below(p.priceOther) || lowest(p.price) != lowest(p.priceOther)) unsure = true;
            if (below(p.price)) {
                outcome = Outcome::Below_Zero;
                refusedLine = i;
                return;
            }
            if (refusedLine < 0 && lowest(p.price)) refusedLine = i;
        }
        if (refusedLine >= 0) outcome = Outcome::Below_Lowest;
    }
};

// ---------------------------------------------------------------------------
// What a command must do
// ---------------------------------------------------------------------------

struct Expected {
    QString refusal;            // empty: the command is done
    bool unsure = false;        // either outcome is taken
    bool unchanged = false;     // done, and the sale as it was
    // A done order command: each line's amount and the order rate after it.
    bool priced = false;
    QList<Raw> amounts;
    QList<Exact_Price> prices;   // the price each line's profit is computed at
    // Whether the command changes a line's money at all (its amount, price,
    // taxes, or a discount that is not its gross less its amount).
    QList<bool> moved;
    Raw rate = 0;
    // The order discount is what the lines come to off their gross (a
    // checkout given up that discountable lines keep part of).
    bool discountOfLines = false;
    bool refused() const { return !refusal.isEmpty(); }
};

// Settle: the lines as they stand, in the format (nothing asked of the
// order; the order terms stay).
enum class Order_Kind { Discount, Rate, Total, Rounding, Restore, Checkout_Rounding, Settle };

inline Expected Expect_Order(const Sale_Model& s, Order_Kind kind, Raw value, int roundingType)
{
    Expected e;
    const Sale_Order_Terms& t = s.terms;
    const int places = t.moneyDecimals;
    Order_Account a(s);
    a.standing();
    const Raw shown = a.total();
    auto priced = [&] {
        e.priced = true;
        for (int i = 0; i < a.lines().size(); ++i) {
            const Priced_Line& p = a.lines()[i];
            const Order_Money_Line& l = s.lines[i];
            e.amounts << p.amount;
            e.prices << p.exact;
            const std::array<Raw, 3> taxes{Raw_Of(l.taxes[0]), Raw_Of(l.taxes[1]), Raw_Of(l.taxes[2])};
            auto moved = [&](Raw price) {
                return !Fixed(l)
                    && (p.amount != Raw_Of(l.amount) || price != Raw_Of(l.price) || p.taxes != taxes
                        || Raw_Of(l.gross) - p.amount != Raw_Of(l.discount) || p.rate != Raw_Of(l.rate));
            };
            if (moved(p.price) != moved(p.priceOther)) e.unsure = true;
            e.moved << moved(p.price);
        }
    };
    if (kind == Order_Kind::Settle) {
        e.unsure = a.unsure;
        priced();
        e.rate = Raw_Of(t.rate);
        return e;
    }
    Raw target = 0;
    if (kind == Order_Kind::Total) {
        target = Round_To(value, places);
        if (target == shown) {
            e.unchanged = true;
            e.unsure = a.unsure;
            return e;
        }
    }
    const bool rounding = kind == Order_Kind::Rounding || kind == Order_Kind::Checkout_Rounding;
    if (rounding) {
        target = Round_To(Round_By_Type(shown, roundingType), places);
        if (target == shown) {
            e.unchanged = true;
            e.unsure = a.unsure;
            return e;
        }
    }
    const bool baseCounts = kind != Order_Kind::Total && !rounding;
    const bool checkout = kind == Order_Kind::Checkout_Rounding;
    if (!checkout && (!a.anyBase() || (baseCounts && a.base() == 0))) {
        e.refusal = No_Line_Text();
        return e;
    }
    a.unsure = false;
    switch (kind) {
    case Order_Kind::Discount: a.byDiscount(value); break;
    case Order_Kind::Rate: a.byRate(value, t.perLineRounding, t.roundingType); break;
    case Order_Kind::Restore: a.byRate(No_Discount(t.discountType), t.perLineRounding, t.roundingType); break;
    case Order_Kind::Total:
    case Order_Kind::Rounding: a.toTotal(target); break;
    case Order_Kind::Checkout_Rounding: a.atCheckout(target); break;
    case Order_Kind::Settle: break;
    }
    e.unsure = a.unsure;
    // The shop's rounding at checkout is never refused: what no line can
    // take leaves the sale as it is.
    if (a.outcome == Order_Account::Outcome::Unrounded) {
        e.unchanged = true;
        return e;
    }
    using O = Order_Account::Outcome;
    const bool toTarget = kind == Order_Kind::Total || rounding;
    // What no line can take, unless a lowest price holds it back.
    if (a.outcome == O::Below_Zero || (a.outcome == O::Unplaced && toTarget && a.heldLine < 0)) {
        e.refusal = No_Line_Text();
        return e;
    }
    // The shop's own rounding at checkout is no discount of the operator's.
    if (kind != Order_Kind::Restore && kind != Order_Kind::Checkout_Rounding) {
        const QString limit = Limit_Text(kind == Order_Kind::Rate ? value : a.shownRate, t);
        if (!limit.isEmpty()) {
            e.refusal = limit;
            return e;
        }
    }
    if (a.outcome == O::Beyond) {
        e.refusal = Whole_Price_Text(t.discountType);
        return e;
    }
    // A discount the cashier gives raises no price: a rate below 0 off,
    // above 100 paid (in ten-thousandths: 1000000 is 100); a discount below 0
    // over the base (above 0 over a base of returned lines); a total above
    // what the sale comes to that has the discountable lines come to more
    // than their gross.
    {
        auto sign = [](Raw v) { return (v > 0) - (v < 0); };
        const int direction = sign(a.base());
        bool raises = false;
        if (kind == Order_Kind::Rate) raises = t.discountType == 1 ? value > 1000000 : value < 0;
        if (kind == Order_Kind::Discount) raises = direction != 0 && sign(Round_To(value, places)) == -direction;
        if (kind == Order_Kind::Total && direction != 0) {
            Raw priced = 0;
            for (int i = 0; i < s.lines.size() && i < a.lines().size(); ++i)
                if (Base(s.lines[i])) priced += a.lines()[i].amount;
            raises = sign(target - shown) == direction && sign(priced - a.base()) == direction;
        }
        if (raises) {
            e.refusal = Whole_Price_Text(t.discountType == 1 ? 0 : 1);
            return e;
        }
    }
    if (a.outcome == O::Below_Lowest) {
        e.refusal = Lowest_Price_Text(s.lines[a.refusedLine].barcode);
        return e;
    }
    if (a.outcome == O::Unplaced && toTarget) {
        e.refusal = Lowest_Price_Text(s.lines[a.heldLine].barcode);
        return e;
    }
    priced();
    e.unsure = e.unsure || a.unsure;
    e.rate = kind == Order_Kind::Rate ? value : kind == Order_Kind::Restore ? No_Discount(t.discountType) : a.shownRate;
    return e;
}

// The checkout rounded the sale and its payment was given up, the sale as
// the checkout left it: every line that takes no discount (and every gift
// and gift card) is back as it was; the discountable lines keep what the
// rounding gave them, as an order discount. The order rate and discount
// go back too when a line was given back and no discountable line's amount
// kept a part of the rounding; when one did, the rate stays the one the
// rounding means and the discount is what the lines come to off their
// gross.
inline Expected Expect_Given_Up(const Sale_Model& s, int roundingType)
{
    Expected e = Expect_Order(s, Order_Kind::Checkout_Rounding, 0, roundingType);
    if (!e.priced || e.unsure) return e;
    bool givenBack = false, kept = false;
    for (int i = 0; i < s.lines.size(); ++i) {
        const Order_Money_Line& l = s.lines[i];
        if (Base(l)) {
            kept = kept || e.amounts[i] != Raw_Of(l.amount);
            continue;
        }
        givenBack = givenBack || e.moved[i];
        e.amounts[i] = Raw_Of(l.amount);
        e.prices[i] = Kept_Price(Raw_Of(l.price));
        e.moved[i] = false;
    }
    if (givenBack && !kept) e.rate = Raw_Of(s.terms.rate);
    e.discountOfLines = givenBack && kept;
    return e;
}

// The line check on a line as a command leaves it (the rules above).
struct Line_Check_Input {
    Raw price = 0, priceOther = 0;   // the price and its binary neighbour
    Raw rate = 0;
    bool rateUnsure = false;         // the rate may be kept a hair either side
    Raw quantity = 0;
    bool gift = false;
    bool discountable = true;
};
inline QString Line_Refusal(const Order_Money_Line& l, const Line_Check_Input& in, const Sale_Order_Terms& t, bool* unsure)
{
    auto refusal = [&](Raw price) -> QString {
        const Raw list = Raw_Of(l.listPrice);
        if (Beyond_Whole_Price(in.rate, t.discountType) || (price < 0 && list > 0) || (price > 0 && list < 0))
            return Whole_Price_Text(t.discountType);
        if (l.lowestPrice && price != 0 && price < Raw_Of(*l.lowestPrice)) return Lowest_Price_Text(l.barcode);
        const bool listOnly = l.listPriceOnly.value_or(!in.discountable);
        if (listOnly && !in.gift && !l.giftCard && t.priceType == 0 && Times(price, in.quantity) != 0
            && Abs(price) != Abs(list))
            return List_Price_Only_Text();
        return QString();
    };
    const QString r = refusal(in.price);
    if (refusal(in.priceOther) != r) *unsure = true;
    return r;
}

// ---------------------------------------------------------------------------
// Commands whose whole result the rules give
// ---------------------------------------------------------------------------
//
// The commands on one line that change no price (its note, its points and
// commission switches), the lines a command adds, removes, replaces or
// takes as typed, the commands on every line (stamps, points shared out)
// and re-pricing by price type: the sale each leaves, field by field.
//   - A line command on a line past the sale's end changes nothing. A gift
//     card's line takes only the switch's flag or the note (the line
//     commands leave its money), unless the traits let commands change it.
//   - A line the command changes stays a gift only while its price is 0,
//     and passes the line check (the rules at the top); refused, the sale
//     stays as it was. Done, the cashier stands on it.
//   - The points switch: the flag, and the points by the points rule on the
//     amount. The commission switch: the flag and, where the traits say so,
//     the commission (the item's per unit x quantity when on, else 0) and
//     the profit at the line's price. The note: a gift's note is its mark.
//   - A line typed into its row is the row as typed but for what the line
//     entered the sale with (its commission per unit, its points rule but
//     the flag, its quantity breaks); while its note is the one it had, it
//     stays the gift (at a price of 0) and the tax-exempt line it was.
//   - Lines added together: all or none; each refused line named.
//   - Removed: the cashier stands on the line after it (the last one when it
//     was the last); none when no line is left.
//   - A stamp puts each value given on every line; a note leaves a gift's
//     mark, and a tax-exempt line's where the stamp says so.
//   - Points typed for the sale: each line that earns points (true, not
//     unset) gets the points / the number of such lines, to 1/10,000.
//   - Re-pricing by the sale's price type, a line with a catalogue entry
//     that is an item (neither sold without a barcode nor a gift card) and no
//     free gift: the type's price from the catalogue (member, wholesale,
//     employee) when not 0, else the retail price when not 0, else its own;
//     its rate what the list price and that price make; gross = list price x
//     quantity, discount = (list price - price) x quantity, amount = gross -
//     discount; cost = cost price x quantity, commission = the catalogue's
//     per unit x quantity (none: 0), profit at that price; the points on the
//     amount; the catalogue's tax names and rates, its taxes on the amount
//     (to 1/10,000; none on a tax-exempt line). A line the check refuses
//     stays as it was and is named; the command itself is done.

// A money field of a line the till's binary arithmetic may keep a hair off
// the value the rules give: the other value is taken too.
struct Alternative {
    int line = -1;
    std::function<Currency&(Order_Money_Line&)> field;
    Raw other = 0;
};

struct Exact_Expected {
    QString refusal;                 // empty: done
    bool unsure = false;             // the rules cannot tell the outcome
    Sale_Model sale;                 // the sale done leaves (refused: as it was)
    QList<Alternative> alternatives;
    QList<int> changed;              // the lines named as changed
    QList<int> refused;              // the lines of a command over several the check refused
};

inline Currency& Points_Of(Order_Money_Line& l) { return l.points; }
inline Currency& Profit_Of(Order_Money_Line& l) { return l.profit; }
inline Currency& Rate_Of(Order_Money_Line& l) { return l.rate; }

// The line check on a line as it stands.
inline QString Own_Line_Check(const Sale_Model& s, const Order_Money_Line& l, bool* unsure,
                              std::optional<Raw> otherRate = std::nullopt)
{
    Line_Check_Input in{Raw_Of(l.price), Raw_Of(l.price), Raw_Of(l.rate), false, Raw_Of(l.quantity), l.gift, l.discountable};
    const QString r = Line_Refusal(l, in, s.terms, unsure);
    if (otherRate && *otherRate != in.rate) {
        in.rate = *otherRate;
        if (Line_Refusal(l, in, s.terms, unsure) != r) *unsure = true;
    }
    return r;
}

// A value the rules give with the neighbour binary arithmetic may keep.
inline void Set_Rounded(Exact_Expected& e, int line, Order_Money_Line& l,
                        Currency& (*field)(Order_Money_Line&), const Rounded& v)
{
    field(l) = C(v.value);
    if (v.unsure()) e.alternatives << Alternative{line, field, v.other};
}

// The profit of a line at its own price, with the commission it has.
inline void Own_Line_Profit(Exact_Expected& e, int line, Order_Money_Line& l)
{
    Set_Rounded(e, line, l, Profit_Of,
                Own_Profit(Kept_Price(Raw_Of(l.price)), Raw_Of(l.costPrice), Raw_Of(l.quantity), Raw_Of(l.commission)));
}

// A command on one line: the flag it sets on any line, then its change on a
// line it may change; the line check; done, the cashier stands on it.
inline Exact_Expected Own_Line_Change(const Sale_Model& s, int line, const std::function<void(Order_Money_Line&)>& flag,
                                      const std::function<void(Order_Money_Line&, Exact_Expected&)>& change)
{
    Exact_Expected e;
    e.sale = s;
    if (line < 0 || line >= s.lines.size()) return e;
    Order_Money_Line l = s.lines[line];
    flag(l);
    if (!l.giftCard || s.traits.commandsChangeGiftCards) {
        change(l, e);
        l.gift = l.gift && Raw_Of(l.price) == 0;
    }
    e.refusal = Own_Line_Check(s, l, &e.unsure);
    if (!e.refusal.isEmpty()) {
        e.alternatives.clear();
        return e;
    }
    e.sale.lines[line] = l;
    e.sale.currentLine = line;
    e.changed = {line};
    return e;
}

inline Tri_Flag Own_Flag(bool on) { return on ? Tri_Flag::True : Tri_Flag::False; }

inline Exact_Expected Expect_Note(const Sale_Model& s, int line, const QString& note)
{
    return Own_Line_Change(
        s, line, [&](Order_Money_Line& l) { if (!l.gift) l.note = note; }, [](Order_Money_Line&, Exact_Expected&) {});
}

inline Exact_Expected Expect_Points_Switch(const Sale_Model& s, int line, bool earns)
{
    return Own_Line_Change(
        s, line, [&](Order_Money_Line& l) { l.pointsRules.earnsPoints = Own_Flag(earns); },
        [&](Order_Money_Line& l, Exact_Expected& e) {
            Set_Rounded(e, line, l, Points_Of, Own_Points(Raw_Of(l.amount), Rules_In(s, l)));
        });
}

inline Exact_Expected Expect_Commission_Switch(const Sale_Model& s, int line, bool earns)
{
    return Own_Line_Change(
        s, line, [&](Order_Money_Line& l) { l.commissionFlag = Own_Flag(earns); },
        [&](Order_Money_Line& l, Exact_Expected& e) {
            if (!s.traits.commissionSwitchRecomputes) return;
            l.commission = C(earns ? Times(Raw_Of(l.commissionPerUnit.value_or(Currency())), Raw_Of(l.quantity)) : 0);
            Own_Line_Profit(e, line, l);
        });
}

// Lines put on the sale as given, through the line check.
inline Exact_Expected Expect_Replace(const Sale_Model& s, int line, const Order_Money_Line& built)
{
    Exact_Expected e;
    e.sale = s;
    if (line < 0 || line >= s.lines.size()) return e;
    e.refusal = Own_Line_Check(s, built, &e.unsure);
    if (!e.refusal.isEmpty()) return e;
    e.sale.lines[line] = built;
    e.sale.currentLine = line;
    e.changed = {line};
    return e;
}

inline Exact_Expected Expect_Cells(const Sale_Model& s, int line, const Order_Money_Line& typed)
{
    if (line < 0 || line >= s.lines.size()) return Expect_Replace(s, line, typed);
    const Order_Money_Line& was = s.lines[line];
    Order_Money_Line l = typed;
    l.commissionPerUnit = was.commissionPerUnit;
    l.pointsRules = was.pointsRules;
    l.pointsRules.earnsPoints = typed.pointsRules.earnsPoints;
    l.quantityBreaks = was.quantityBreaks;
    if (typed.note == was.note) {
        l.gift = was.gift && Raw_Of(l.price) == 0;
        l.taxFree = was.taxFree;
    }
    return Expect_Replace(s, line, l);
}

inline Exact_Expected Expect_Add_Lines(const Sale_Model& s, const QList<Order_Money_Line>& lines)
{
    Exact_Expected e;
    e.sale = s;
    for (int i = 0; i < lines.size(); ++i) {
        const QString refusal = Own_Line_Check(s, lines[i], &e.unsure);
        if (refusal.isEmpty()) continue;
        if (e.refusal.isEmpty()) e.refusal = refusal;
        e.refused << i;
    }
    if (!e.refusal.isEmpty()) return e;
    for (const Order_Money_Line& l : lines) {
        e.sale.lines << l;
        e.changed << int(e.sale.lines.size()) - 1;
    }
    if (!e.changed.isEmpty()) e.sale.currentLine = e.changed.last();
    return e;
}

inline Exact_Expected Expect_Remove(const Sale_Model& s, int line)
{
    Exact_Expected e;
    e.sale = s;
    if (line < 0 || line >= s.lines.size()) return e;
    e.sale.lines.removeAt(line);
    const int left = int(e.sale.lines.size());
    e.sale.currentLine = left == 0 ? -1 : std::min(line, left - 1);
    return e;
}

inline Exact_Expected Expect_Clear(const Sale_Model& s)
{
    Exact_Expected e;
    e.sale = s;
    e.sale.lines.clear();
    e.sale.currentLine = -1;
    return e;
}

inline Exact_Expected Expect_Stamp(const Sale_Model& s, const Sale_Line_Stamp& stamp)
{
    Exact_Expected e;
    e.sale = s;
    for (int i = 0; i < e.sale.lines.size(); ++i) {
        Order_Money_Line& l = e.sale.lines[i];
        if (stamp.salesman) l.salesman = *stamp.salesman;
        if (stamp.cashier) l.cashier = *stamp.cashier;
        if (stamp.till) l.till = *stamp.till;
        if (stamp.memberCard) l.memberCard = *stamp.memberCard;
        if (stamp.promoCode) l.promoCode = *stamp.promoCode;
        if (stamp.time) l.time = *stamp.time;
        if (stamp.note && !l.gift && !(stamp.noteKeepsMarks && l.taxFree)) l.note = *stamp.note;
        e.changed << i;
    }
    return e;
}

// The sale's shipping fee in the money format's decimals: a fee below zero
// is refused ("运费不能小于0。"), as is one beyond what a sale holds
// (9,999,999,999); the lines stay as they are.
inline Exact_Expected Expect_Shipping(const Sale_Model& s, Raw fee)
{
    Exact_Expected e;
    e.sale = s;
    const Raw kept = Round_To(fee, s.terms.moneyDecimals);
    if (kept < 0) e.refusal = QStringLiteral("运费不能小于0。");
    else if (kept > Raw(9999999999) * Unit(0)) e.refusal = QStringLiteral("运费不能大于9999999999。");
    else e.sale.terms.shipping = C(kept);
    return e;
}

inline Exact_Expected Expect_Share_Points(const Sale_Model& s, Raw points)
{
    Exact_Expected e;
    e.sale = s;
    int earning = 0;
    for (const Order_Money_Line& l : s.lines) earning += l.pointsRules.earnsPoints == Tri_Flag::True;
    const Rounded share = earning ? Half_Even_Near(points, earning) : Rounded{};
    for (int i = 0; i < e.sale.lines.size(); ++i) {
        Order_Money_Line& l = e.sale.lines[i];
        if (l.pointsRules.earnsPoints != Tri_Flag::True) continue;
        Set_Rounded(e, i, l, Points_Of, share);
        e.changed << i;
    }
    return e;
}

// A line's taxes on an amount by its rates, each to 1/10,000 (compound:
// on the amount and the taxes before it as kept). unsure: a compound tax
// read a tax the arithmetic may keep a hair off.
inline std::array<Rounded, 3> Own_Taxes(Raw amount, const std::array<Currency, 3>& rates, int taxMode, bool* unsure)
{
    std::array<Rounded, 3> v{};
    Raw before = 0;
    for (int k = 0; k < 3; ++k) {
        const Raw on = taxMode == 0 ? amount : amount + before;
        v[k] = Half_Even_Near(Wide(on) * Raw_Of(rates[k]), 1000000);
        if (v[k].unsure() && taxMode != 0 && k < 2) *unsure = true;
        before += v[k].value;
    }
    return v;
}

inline Exact_Expected Expect_Reprice(const Sale_Model& s, const QList<std::optional<Line_Catalogue_Entry>>& catalogue)
{
    Exact_Expected e;
    e.sale = s;
    const int type = s.terms.discountType;
    for (int i = 0; i < s.lines.size() && i < catalogue.size(); ++i) {
        if (!catalogue[i]) continue;
        const Order_Money_Line& was = s.lines[i];
        const QString item = was.itemId.trimmed();
        if (item.isEmpty() || item == QLatin1String("0") || was.giftCard) continue;
        const QString mark = was.note.trimmed();
        if (was.gift || ((mark == QStringLiteral("+") || mark == QStringLiteral("赠品")) && Raw_Of(was.price) == 0)) continue;
        const Line_Catalogue_Entry& entry = *catalogue[i];
        const Catalogue_Prices& prices = entry.prices;
        Currency price = !prices.retail.isZero() ? prices.retail : was.price;
        const Currency typed = s.terms.priceType == 1 ? prices.member
                             : s.terms.priceType == 2 ? prices.wholesale
                             : s.terms.priceType == 3 ? prices.employee
                                                      : Currency();
        if (!typed.isZero()) price = typed;
        Exact_Expected one;
        Order_Money_Line l = was;
        const Raw q = Raw_Of(l.quantity), list = Raw_Of(l.listPrice);
        l.price = price;
        const Rounded rate = Derived_Rate(list, Raw_Of(price), type);
        Set_Rounded(one, i, l, Rate_Of, rate);
        l.gross = C(Times(list, q));
        l.discount = C(Times(list - Raw_Of(price), q));
        l.amount = l.gross - l.discount;
        l.cost = C(Times(Raw_Of(l.costPrice), q));
        l.commission = C(entry.commissionPerUnit ? Times(Raw_Of(*entry.commissionPerUnit), q) : 0);
        Own_Line_Profit(one, i, l);
        Set_Rounded(one, i, l, Points_Of, Own_Points(Raw_Of(l.amount), Rules_In(s, l)));
        l.taxNames = entry.taxNames;
        l.taxRates = entry.taxRates;
        l.taxes = {};
        if (!l.taxFree) {
            const std::array<Rounded, 3> taxes = Own_Taxes(Raw_Of(l.amount), l.taxRates, s.terms.taxMode, &e.unsure);
            for (int k = 0; k < 3; ++k) {
                l.taxes[k] = C(taxes[k].value);
                if (taxes[k].unsure())
                    one.alternatives << Alternative{i, [k](Order_Money_Line& x) -> Currency& { return x.taxes[k]; },
                                                    taxes[k].other};
            }
        }
        const QString refusal = Own_Line_Check(s, l, &e.unsure, rate.other);
        if (!refusal.isEmpty()) {
            e.refused << i;
            continue;
        }
        e.sale.lines[i] = l;
        e.alternatives << one.alternatives;
        e.changed << i;
    }
    return e;
}

} // namespace Own
