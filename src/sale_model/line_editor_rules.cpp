/*
 * Recalculates a sale line's quantity, price, amount, discount rate and discount when the user
 * leaves one of those boxes, and builds the line that is finally committed. Line_Editor_Box_Left
 * does the first part without touching any widget: it returns the new values, an ordered list of
 * box texts to rewrite and, where it applies, a refusal. Compute_Line_Commit then loads the points
 * and commission inputs into a copy of the row and hands it to Commit_Line_Editor. The small
 * helpers at the top keep products and quotients in 128-bit integers, so each result is rounded
 * only once.
 */
#include "sale_model/line_editor_rules.h"

#include "core/unit_money.h"
#include "sale_model/sale_order_rules.h"
#include "sale_model/sale_rules.h"

namespace {

using Wide = __int128;
constexpr std::int64_t Scale = Currency::Scale;

// n / d rounded half to even (d not 0).
Currency Divide_Rounded(Wide n, Wide d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // Integer division truncates toward zero, so the remainder carries the sign of n. The sign is
    // tested on r, not q, because q is 0 for a small negative value: -3 / 4 gives q 0 and r -3,
    // which rounds to -1.
    Wide q = n / d;
    Wide r = n % d;
    if (r < 0) {
        r = -r;
        const Wide twice = r * 2;
        // A tie moves only an odd quotient: -7 / 2 goes from -3 to -4, while -5 / 2 stays at -2.
        if (twice > d || (twice == d && (q & 1) != 0)) --q;
    } else {
        const Wide twice = r * 2;
        if (twice > d || (twice == d && (q & 1) != 0)) ++q;
    }
    return Currency::fromRaw(std::int64_t(q));
}

// a x b / c, rounded once.
Currency Mul_Div(Currency a, Currency b, Currency c)
{
    // A zero divisor yields 0 here, so Divide_Rounded never sees it. Callers for whom 0 is the
    // wrong answer test the divisor themselves, as Rate_Of_Discount does.
    if (c.isZero()) return Currency();
    return Divide_Rounded(Wide(a.raw()) * Wide(b.raw()), Wide(c.raw()));
}

Currency Mul(Currency a, Currency b) { return Mul_Div(a, b, Currency::fromInt(1)); }
Currency Div(Currency a, Currency b) { return Mul_Div(a, Currency::fromInt(1), b); }

// a x b - c, rounded once.
Currency Mul_Sub(Currency a, Currency b, Currency c)
{
    // c is scaled up to the product's units so the subtraction is exact before the rounding.
    // Rounding the product first can differ on a tie: half a raw unit minus 1 raw unit gives 0
    // here, but -1 if the half is rounded to 0 beforehand.
    return Divide_Rounded(Wide(a.raw()) * Wide(b.raw()) - Wide(c.raw()) * Scale, Scale);
}

const Currency Hundred = Currency::fromInt(100);

// A price cut toward zero to the decimals, through its shortest text.
Currency Cut_Price(Currency price, int places)
{
    return Text_To_Currency(Fix_Decimals(price.toPlainString(), places));
}

} // namespace

Currency Price_At_Rate(Currency listPrice, Currency rate, int discountType)
{
    // A list price of 50 gives 40 both for rate 20 as percent off and for rate 80 as percent paid
    // (discount type 1).
    return Mul_Div(listPrice, discountType == 1 ? rate : Hundred - rate, Hundred);
}

Currency& Line_Box_Values::operator[](Line_Box box)
{
    switch (box) {
    case Line_Box::Quantity: return quantity;
    case Line_Box::Price: return price;
    case Line_Box::Amount: return amount;
    case Line_Box::Discount_Rate: return rate;
    case Line_Box::Discount: break;
    }
    return discount;
}

Currency Line_Box_Values::operator[](Line_Box box) const
{
    // Reuses the mapping of the non-const operator. The cast is harmless because the reference is
    // only read and the result is returned by value.
    return const_cast<Line_Box_Values&>(*this)[box];
}

Currency Neutral_Rate(int discountType) { return discountType == 1 ? Hundred : Currency(); }

Currency Rate_Of_Discount(Currency discount, Currency amount, int discountType)
{
    const Currency whole = amount + discount;
    // With no list total to compare against, the neutral rate is returned. Mul_Div's 0 would mean
    // "pays nothing" under discount type 1.
    if (whole.isZero()) return Neutral_Rate(discountType);
    // 100 - d / (a + d) x 100 is a / (a + d) x 100.
    return Mul_Div(discountType == 1 ? amount : discount, Hundred, whole);
}

QString Discount_Limit_Refusal(Currency rate, Currency maxDiscount, int discountType)
{
    // A rate equal to the limit passes; the comparisons below are strict.
    if (maxDiscount.isZero()) return QString();
    if (discountType == 0 && rate > maxDiscount)
        return QStringLiteral("打折比率不能超过") + maxDiscount.toPlainString() + QStringLiteral("。");
    if (discountType == 1 && rate < maxDiscount)
        return QStringLiteral("打折比率不能小于") + maxDiscount.toPlainString() + QStringLiteral("。");
    return QString();
}

// Each case works on the local copies q, p, a, r, d and publishes them through store(). Returning
// before that leaves out.values as typed. Leaving a box unchanged from cx.loaded ends early, so
// rounded display values are not fed back into the line.
Line_Box_Exit Line_Editor_Box_Left(Line_Box left, const Line_Box_Values& typed, const Line_Box_Context& cx)
{
    Line_Box_Exit out;
    out.values = typed;
    Currency q = typed.quantity, p = typed.price, a = typed.amount, r = typed.rate, d = typed.discount;
    const Currency o = cx.loaded.originalPrice;
    const int type = cx.discountType;
    const Currency neutral = Neutral_Rate(type);
    auto write = [&](Line_Box box, Currency v, Box_Format f) { out.writes.append({box, v, f}); };
    // Overwrites accepted on refusal, so cases that set it to true must do so before calling this.
    // It undoes no values or writes already made.
    auto limit = [&](Currency rate) {
        out.refusal = Discount_Limit_Refusal(rate, cx.maxDiscount, type);
        if (out.refusal.isEmpty()) return true;
        out.refocus = true;
        out.accepted = false;
        return false;
    };
    // A rate or a discount typed: within the limit, and never beyond the
    // whole price nor above the list price (a discount never raises it).
    auto given = [&](Currency rate) {
        // The employee's limit is tested first, so its message wins when a rate also breaks one of
        // the other two rules.
        if (!limit(rate)) return false;
        if (Rate_Raises_Price(rate, type)) out.refusal = Raised_Price_Refusal(type);
        else if (Rate_Beyond_Whole_Price(rate, type)) out.refusal = Whole_Price_Refusal(type);
        if (out.refusal.isEmpty()) return true;
        out.refocus = true;
        out.accepted = false;
        return false;
    };
    auto store = [&] { out.values = {q, p, a, r, d}; };
    // After a refused discount or rate: the rate and discount that the
    // amount shown (and so the price) gives, so that nothing the refused
    // value computed can be committed.
    auto putBack = [&](Currency shownAmount, Box_Format rateFormat) {
        // The discount is what is missing from the list total: quantity 2 at list price 50 with 90
        // shown gives discount 10, and rate 10 (type 0) or 90 (type 1).
        const Currency discount = o.isZero() ? Currency() : Mul_Sub(q, o, shownAmount);
        const Currency rate = (shownAmount + discount).isZero() ? neutral : Rate_Of_Discount(discount, shownAmount, type);
        write(Line_Box::Discount_Rate, rate, rateFormat);
        write(Line_Box::Discount, discount, Box_Format::Money);
        out.values.rate = rate;
        out.values.discount = discount;
    };
    // A line without an original price takes no discount.
    auto noDiscount = [&] {
        write(Line_Box::Discount, Currency(), Box_Format::Money);
        write(Line_Box::Discount_Rate, neutral, Box_Format::Money);
        out.values.discount = Currency();
        out.values.rate = neutral;
        return out;
    };

    switch (left) {
    case Line_Box::Quantity: {
        // Unlike the other boxes, an unchanged quantity still marks the boxes as accepted.
        out.accepted = true;
        if (q == cx.loaded.quantity) return out;
        a = Mul(q, p);
        // The unit price stays and the discount follows: 3 at price 40 and list price 50 gives
        // amount 120, discount 30 and rate 20 (type 0) or 80 (type 1).
        d = o.isZero() ? Currency() : Mul_Sub(q, o, a);
        r = (a + d).isZero() ? neutral : Rate_Of_Discount(d, a, type);
        write(Line_Box::Amount, a, Box_Format::Money);
        write(Line_Box::Discount, d, Box_Format::Money);
        write(Line_Box::Discount_Rate, r, Box_Format::Quantity);
        write(Line_Box::Quantity, q, Box_Format::Quantity);
        out.recomputed = true;
        store();
        return out;
    }
    case Line_Box::Price: {
        // A price left as it was shown recomputes nothing.
        if (p == cx.loaded.price) return out;
        a = Mul(q, p);
        d = o.isZero() ? Currency() : Mul_Sub(q, o, a);
        // A price of 0 takes the neutral rate, although its discount is the whole list total. If
        // the quantity is 0, neither branch applies and the typed rate is kept.
        if (p.isZero() || o.isZero()) r = neutral;
        else if (!(a + d).isZero()) r = Rate_Of_Discount(d, a, type);
        r = Round_Money(0, r);
        write(Line_Box::Amount, a, Box_Format::Money);
        write(Line_Box::Discount, d, Box_Format::Money);
        write(Line_Box::Price, p, Box_Format::Money);
        write(Line_Box::Discount_Rate, r, Box_Format::Quantity);
        out.recomputed = true;
        store();
        out.accepted = true;
        // Runs last and on the whole-percent rate. A refusal blocks the commit but keeps the
        // recomputed boxes, unlike the discount and rate cases, which put the old figures back.
        limit(r);
        return out;
    }
    case Line_Box::Amount: {
        if (a == cx.loaded.amount) return out;
        bool quantityFollowed = false;
        if (cx.amountChangesPrice) {
            if (!q.isZero()) p = Div(a, q);
        } else if (!p.isZero() && !q.isZero()) {
            // Asked only when both price and quantity are known. Without a callback the price
            // changes.
            const bool price = cx.askAmountChangesPrice ? cx.askAmountChangesPrice() : true;
            if (price) {
                p = Div(a, q);
            } else if (!o.isZero()) {
                // The quantity is measured at the list price, not the current one: amount 30 at
                // list price 20 becomes quantity 1.5 at price 20.
                q = Div(a, o);
                p = o;
                quantityFollowed = true;
            }
        }
        // Fills in whichever factor is still 0 from the amount; with neither known, the line
        // becomes one unit priced at the whole amount.
        if (q.isZero() && !p.isZero()) q = Div(a, p);
        else if (p.isZero() && !q.isZero()) p = Div(a, q);
        else if (p.isZero() && q.isZero()) {
            q = Currency::fromInt(1);
            p = a;
        }
        Currency rate = r;
        if (a.isZero()) rate = neutral;
        const Currency discount = o.isZero() ? Currency() : Mul_Sub(q, o, a);
        if (!o.isZero() && !Mul(q, o).isZero() && !(a + discount).isZero()) rate = Rate_Of_Discount(discount, a, type);
        write(Line_Box::Amount, a, Box_Format::Money);
        write(Line_Box::Price, p, Box_Format::Money);
        write(Line_Box::Quantity, q, Box_Format::Quantity);
        // When the quantity followed, the discount and rate boxes keep what they held, and the
        // computed rate serves only the limit check below.
        if (!quantityFollowed) {
            d = discount;
            r = rate;
            write(Line_Box::Discount, d, Box_Format::Money);
            write(Line_Box::Discount_Rate, r, Box_Format::Quantity);
        }
        out.recomputed = true;
        store();
        out.accepted = true;
        limit(rate);
        return out;
    }
    case Line_Box::Discount: {
        if (o.isZero()) return noDiscount();
        if (d == cx.loaded.discount) return out;
        if (d.isZero()) r = neutral;
        // Must be taken before a is overwritten, since putBack derives the earlier discount from
        // it.
        const Currency shownAmount = a;
        // Quantity 2 at list price 50 with discount 10 gives amount 90, price 45 and rate 10 (type
        // 0) or 90 (type 1).
        a = Mul_Sub(q, o, d);
        if (!q.isZero()) p = Div(a, q);
        if (!d.isZero() && !(a + d).isZero()) r = Rate_Of_Discount(d, a, type);
        // A discount that raises the price by less than a whole percent is
        // one all the same.
        const Currency exactRate = r;
        r = Round_Money(0, r);
        // Discount -0.2 on a list total of 100 is rate -0.2 for type 0, which rounding would turn
        // into 0 and hide; hence the exact rate is passed when it raises the price.
        if (!given(Rate_Raises_Price(exactRate, type) ? exactRate : r)) {
            putBack(shownAmount, Box_Format::Money);
            return out;
        }
        write(Line_Box::Amount, a, Box_Format::Money);
        write(Line_Box::Price, p, Box_Format::Money);
        write(Line_Box::Discount, d, Box_Format::Money);
        write(Line_Box::Discount_Rate, r, Box_Format::Quantity);
        out.recomputed = true;
        out.accepted = true;
        store();
        return out;
    }
    case Line_Box::Discount_Rate: {
        if (o.isZero()) return noDiscount();
        if (r == cx.loaded.rate) return out;
        // A rate beyond the limit changes nothing: the price and amount stay
        // as they were, the rate and discount boxes show what they give.
        if (!given(r)) {
            putBack(a, Box_Format::Quantity);
            return out;
        }
        p = Price_At_Rate(o, r, type);
        // List price 19.99 at 15 percent off is 16.9915. Types 1 and 2 round it to 17, while types
        // 3, 4 and 5 cut it to 16.99, 16.9 and 16.
        switch (cx.roundingType) {
        case 1: p = Round_Money(1, p); break;
        case 2: p = Round_Money(0, p); break;
        case 3: p = Cut_Price(p, 2); break;
        case 4: p = Cut_Price(p, 1); break;
        case 5: p = Cut_Price(p, 0); break;
        default: break;
        }
        a = Mul(q, p);
        d = Mul(o - p, q);
        // Has to follow the amount and discount, which use the four-decimal price: 3 x 16.9915
        // gives 50.9745, whereas the rounded 16.99 would give 50.97.
        if (cx.roundingType == 0) p = Round_Money(2, p);
        write(Line_Box::Amount, a, Box_Format::Money);
        write(Line_Box::Discount, d, Box_Format::Money);
        write(Line_Box::Price, p, Box_Format::Money);
        write(Line_Box::Discount_Rate, r, Box_Format::Quantity);
        out.recomputed = true;
        out.accepted = true;
        store();
        return out;
    }
    }
    return out;
}

// The match is exact after lower-casing. Keys for returns and exchanges take the struct's
// defaults; an unknown key gives an empty result that the caller has to test.
std::optional<Line_Editor_Target> Line_Editor_Target_For(const QString& callerKey)
{
    const QString key = callerKey.toLower();
    Line_Editor_Target t;
    t.key = key;
    if (key == QLatin1String("memdataset_sales")) {
        t.setsSaleDiscountFromLines = true;
        return t;
    }
    if (key == QLatin1String("memdataset_return") || key == QLatin1String("memdataset_exchange")) return t;
    if (key == QLatin1String("memdataset_unhold_order")) {
        t.points = Line_Points_Scope::Shop_And_Item;
        return t;
    }
    if (key == QLatin1String("memdataset_orders")) {
        t.purchaseOrder = true;
        t.writesStock = false;
        t.priceField = "JIN_JIA";
        t.amountField = "JIN_E";
        // Price and original price share one field here, so a purchase order's unit cost serves as
        // its own list price.
        t.originalPriceField = "JIN_JIA";
        return t;
    }
    return std::nullopt;
}

Currency Committed_Rate(Currency rate) { return Round_Money(0, rate); }

Order_Money_Line Compute_Line_Commit(const Line_Editor_Values& boxes, const Order_Money_Line& row,
                                     const Line_Commit_Rules& rules)
{
    Order_Money_Line l = row;
    // The row's note says whether it is tax exempt.
    if (l.note == Line_Tax_Exempt_Mark) l.taxFree = true;
    l.commissionPerUnit = rules.commissionPerUnit;
    l.pointsRules.shopRatio = rules.shopRatio;
    l.pointsRules.itemPoints = rules.itemPoints;
    // Cleared first so that ratios carried over in the copied row cannot survive when the scope is
    // Shop_And_Item.
    l.pointsRules.memberRatio = Currency();
    l.pointsRules.categoryRatio = Currency();
    if (rules.points == Line_Points_Scope::All) {
        l.pointsRules.memberRatio = rules.memberRatio;
        l.pointsRules.categoryRatio = rules.categoryRatio;
    }
    Line_Rule_Values r;
    r.taxMode = rules.taxMode;
    // Comes last because it works on l, which must already hold the commission, points rules and
    // tax exemption set above.
    Commit_Line_Editor(l, r, boxes);
    return l;
}
