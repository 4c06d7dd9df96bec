/*
 * Computes the figures of a single sale line: scale barcodes, prices and rates, amounts, profit,
 * taxes, points and the bounds its values must keep. The functions hold no state between calls,
 * and what one returns is meant to be passed to the next. A price worked out from a rate stays an
 * unrounded double until it is multiplied by the quantity, so each amount is rounded once. Rates
 * follow the discount type, with 1 meaning percent paid and any other value percent off. The
 * points functions work in integer units, so that returns and rounded credits add up exactly. The
 * remaining functions build and take apart the texts of the sales screen.
 */
#include "sale_model/sale_rules.h"

#include "core/unit_money.h"

#include <algorithm>
#include <cmath>
#include <utility>

Scale_Reading Decode_Scale_Barcode(const QString& code, const Scale_Layout& layout)
{
    Scale_Reading r;
    // The whole barcode is the default result, so each early return below hands the code back
    // unchanged and the caller can look it up as an ordinary one.
    r.code = code;
    if (!layout.enabled) return r;
    if (!Scale_Layout_Fits(layout.flag.size(), layout.itemDigits, layout.valueDigits, layout.integerDigits,
                           layout.decimalDigits, layout.checkDigits))
        return r;
    const int f = int(layout.flag.size());
    const int i = layout.itemDigits;
    if (!code.startsWith(layout.flag)) return r;
    // The length must match exactly, so an ordinary barcode that happens to start with the flag is
    // not taken for a scale label unless its length agrees too.
    if (code.size() != f + i + layout.valueDigits + layout.checkDigits) return r;
    if (i < 0 || layout.integerDigits < 0 || layout.decimalDigits < 0) return r;
    // The value has no decimal point in the barcode, so one is put in. With flag "20", 5 item
    // digits, 5 value digits split 3 and 2, and 1 check digit, "2012345012505" gives item "12345"
    // and "012.50", which is 12.50.
    const Currency value = Text_To_Currency(code.mid(f + i, layout.integerDigits) + QLatin1Char('.')
                                            + code.mid(f + i + layout.integerDigits, layout.decimalDigits));
    // Amount and weight are read from the same digits; the layout's switches decide which of them
    // receives the value.
    if (layout.amountCode) r.amount = value;
    if (layout.weightCode) r.weight = value;
    r.code = code.mid(f, i);
    r.matched = true;
    return r;
}

int Money_Format_Decimals(const QString& moneyFormat)
{
    // The position just after the point is subtracted from the length: "0.00" has length 4 and
    // position 2, so 2 decimals.
    const int pos = int(moneyFormat.indexOf(QLatin1Char('.'))) + 1;   // 0 when there is none
    return int(moneyFormat.size()) - pos;
}

Currency Cut_To_Decimals(double quotient, int places)
{
    // Rounding to money's four decimals comes before the cut, so a double that lands just under
    // its true value, such as 0.29999999999, becomes 0.3 and is not cut to 0.29. A real fraction
    // is still cut: 2 / 3 becomes 0.6667 and then 0.66 at two places.
    return Text_To_Currency(Fix_Decimals(Currency::fromDouble(quotient).toPlainString(), places));
}

Currency Scale_Amount_Quantity(Currency amount, Currency listPrice, const QString& moneyFormat)
{
    // Without a list price no quantity can be worked out, and the division would fail. Otherwise
    // amount 12.50 at list price 3.00 with format "0.00" gives 4.1667, cut to 4.16.
    if (listPrice.isZero()) return Currency();
    return Cut_To_Decimals(amount.toDouble() / listPrice.toDouble(), Money_Format_Decimals(moneyFormat));
}

Currency No_Discount_Rate(int discountType)
{
    return Currency::fromInt(discountType == 1 ? 100 : 0);
}

Currency Derived_Discount_Rate(Currency listPrice, Currency sellingPrice, int discountType)
{
    // A zero list price has no meaningful quotient, so it counts as undiscounted whatever the
    // selling price is.
    if (listPrice.isZero() || listPrice == sellingPrice) return No_Discount_Rate(discountType);
    // The quotient in double, rounded once.
    const double off = (listPrice.toDouble() - sellingPrice.toDouble()) / listPrice.toDouble() * 100.0;
    // List 50 sold at 45 is 10 off, or 90 paid. A price above the list gives a negative rate off,
    // or more than 100 paid: 55 gives -10 or 110.
    return Currency::fromDouble(discountType == 1 ? 100.0 - off : off);
}

Currency Price_For_Price_Type(int priceType, Currency retail, Currency member, Currency wholesale,
                              Currency employee)
{
    // A special price of 0 means none is set, and retail takes its place. Retail itself is
    // returned even when it is 0; unlike the re-pricing of a line, there is no current price to
    // fall back on.
    switch (priceType) {
    case 1: return !member.isZero() ? member : retail;
    case 2: return !wholesale.isZero() ? wholesale : retail;
    case 3: return !employee.isZero() ? employee : retail;
    default: return retail;
    }
}

// The result is left unrounded for the amounts computed from it: 9.99 at 33.33 paid is 3.329667. A
// line that may not be discounted keeps its list price whatever the rate.
double Price_From_Rate(Currency listPrice, Currency rate, int discountType, bool discountable)
{
    const double list = listPrice.toDouble();
    if (!discountable) return list;
    if (discountType == 1) return list * rate.toDouble() / 100.0;
    return list - list * rate.toDouble() / 100.0;
}

double Line_Price_From_Rate(Currency listPrice, Currency rate, Currency price, int discountType, bool discountable)
{
    // A rate holds only four decimals and cannot always reproduce its price. List 3 sold at 1 is
    // 33.3333 paid, which leads back to 0.999999 and, over 1,000 pieces, to a discount of 2000.001
    // instead of 2000. When the rate is the one the price itself gives, the price is kept. A list
    // price of 0 is excluded because its derived rate says nothing about the price.
    if (discountable && !listPrice.isZero() && rate == Derived_Discount_Rate(listPrice, price, discountType))
        return price.toDouble();
    return Price_From_Rate(listPrice, rate, discountType, discountable);
}

Line_Amounts Compute_Line_Amounts(Currency listPrice, double sellingPrice, Currency quantity,
                                  std::optional<Currency> gross)
{
    Line_Amounts a;
    // A gross that is passed in wins over list price times quantity, so an amount already fixed
    // for the line is not recomputed.
    a.gross = gross ? *gross : listPrice * quantity;
    a.discount = Currency::fromDouble((listPrice.toDouble() - sellingPrice) * quantity.toDouble());
    // Actual is found by subtraction rather than from the selling price, so gross always equals
    // discount plus actual, even with a given gross: 19.99 less a discount of 2 leaves 17.99.
    a.actual = a.gross - a.discount;
    return a;
}

// The commission is the total for the line, not per piece: price 12, cost 8, quantity 3 and
// commission 1.50 give 4 x 3 - 1.50 = 10.50.
Currency Line_Profit_Of(double sellingPrice, Currency costPrice, Currency quantity, Currency commission)
{
    // Rounded once: a product rounded before the commission is taken off
    // could land on the other side of a half.
    return Currency::fromDouble((sellingPrice - costPrice.toDouble()) * quantity.toDouble() - commission.toDouble());
}

Line_Profit Compute_Line_Profit(double sellingPrice, Currency costPrice, Currency quantity,
                                std::optional<Currency> commissionPerUnit)
{
    Line_Profit p;
    p.cost = costPrice * quantity;
    // The commission must be known before the profit, which takes it off. No commission per unit
    // counts as 0, and a negative quantity turns cost and commission negative too.
    p.commission = commissionPerUnit ? *commissionPerUnit * quantity : Currency();
    p.profit = Line_Profit_Of(sellingPrice, costPrice, quantity, p.commission);
    return p;
}

std::array<Currency, 3> Compute_Line_Taxes(Currency amount, const std::array<Currency, 3>& rates,
                                           int taxMode)
{
    // A tax is the amount times its rate in percent, a quotient rounded once.
    const double actual = amount.toDouble();
    std::array<Currency, 3> v;
    v[0] = Currency::fromDouble(actual * rates[0].toDouble() / 100.0);
    double base2 = actual, base3 = actual;
    // In any mode but 0 the taxes build on each other, so their order matters and each base uses
    // the taxes already rounded. Amount 100 with rates 10, 5 and 2 gives 10, then 5% of 110 =
    // 5.50, then 2% of 115.50 = 2.31. Mode 0 takes each from the bare amount: 10, 5 and 2.
    if (taxMode != 0) base2 = actual + v[0].toDouble();
    v[1] = Currency::fromDouble(base2 * rates[1].toDouble() / 100.0);
    if (taxMode != 0) base3 = actual + v[0].toDouble() + v[1].toDouble();
    v[2] = Currency::fromDouble(base3 * rates[2].toDouble() / 100.0);
    return v;
}

Currency Compute_Line_Points(Currency actual, Currency quantity, const Points_Rules& rules)
{
    Currency points;
    // Each later rule that applies overwrites the earlier result, so the order of these lines sets
    // the priority. The shop ratio divides, being money per point, while the others multiply:
    // actual 50 at shop ratio 10 gives 5 points, and a member ratio of 0.5 replaces them with 25.
    if (!rules.shopRatio.isZero()) points = Currency::fromDouble(actual.toDouble() / rules.shopRatio.toDouble());
    // Missing item points and item points of 0 differ: missing ones clear the shop's points, while
    // 0 leaves them standing.
    if (!rules.itemPoints) points = Currency();
    else if (!rules.itemPoints->isZero()) points = actual * *rules.itemPoints;
    if (!rules.memberRatio.isZero()) points = actual * rules.memberRatio;
    if (!rules.categoryRatio.isZero()) points = actual * rules.categoryRatio;
    // A return with a known sale takes back a share of what that sale earned, whatever today's
    // ratios say. The flag check comes after it, so a line that earns no points gives 0 here too;
    // an unset flag changes nothing.
    if (rules.sold && quantity < Currency()) points = Returned_Line_Points(*rules.sold, quantity);
    if (rules.earnsPoints == Tri_Flag::False) points = Currency();
    return points;
}

namespace {

// The unit of the given decimals in money's 1/10,000 (2 places: 100).
std::int64_t Points_Unit(int places)
{
    // Each decimal place not kept makes the unit ten times larger, from 1 at four places to 10,000
    // at none. Places outside 0 to 4 are brought to the nearer end.
    std::int64_t unit = 1;
    for (int i = std::clamp(places, 0, 4); i < 4; ++i) unit *= 10;
    return unit;
}

} // namespace

Currency Returned_Line_Points(const Sold_Line_Points& sold, Currency quantity)
{
    const Currency left = sold.points - sold.taken;
    // The quantity of a return comes in negative, while the share is worked out from its size.
    const Currency returned = Abs_Money(quantity);
    if (left.isZero() || returned.isZero()) return Currency();
    // Whatever is left goes back with the last of the goods.
    if (sold.quantity <= Currency() || sold.returned + returned >= sold.quantity) return Currency() - left;
    // The share: points x returned / sold, exact in integers, rounded once.
    const std::int64_t unit = Points_Unit(sold.places);
    // The product of two raw values can pass 64 bits, hence the wider type. For 10 points on 3
    // pieces, returning 1 at two places gives 1,000,000,000 over 3,000,000, rounded to 333 units,
    // or 3.33 points. A second return takes 3.33 more, and the last one takes the remaining 3.34,
    // so the total comes back to 10.
    const __int128 product = (__int128)sold.points.raw() * returned.raw();
    const __int128 divisor = (__int128)sold.quantity.raw() * unit;
    const __int128 magnitude = ((product < 0 ? -product : product) * 2 + divisor) / (divisor * 2);
    // The sign goes back on after rounding, so points that were negative on the sale round the
    // same way as positive ones.
    Currency share = Currency::fromRaw(std::int64_t(product < 0 ? -magnitude : magnitude) * unit);
    // Never beyond what is left, nothing when nothing is left on its side.
    if ((share.raw() > 0 && left < share) || (share.raw() < 0 && left > share))
        share = (left.raw() > 0) == (share.raw() > 0) && !left.isZero() ? left : Currency();
    // The share is negated because it is a change to the points: what the sale earned is taken
    // away.
    return Currency() - share;
}

QList<Currency> Points_Credited_Per_Line(const QList<Currency>& points, int places)
{
    const std::int64_t unit = Points_Unit(places);
    Currency sum;
    for (Currency p : points) sum += p;
    // The rounded sum is what the lines must add up to. Points 1.3, 1.6 and 1.5 with no decimals
    // sum to 4.4, so 4 is credited. The cut parts 1, 1 and 1 make 3, and the missing unit goes to
    // the second line, which lost the most.
    const Currency credited = Round_Money(places, sum);
    // Each line cut down to the unit (towards minus infinity, so that what
    // is cut off is never negative), the rest of the credit in units to the
    // largest parts cut off.
    QList<Currency> parts;
    QList<std::int64_t> cutOff;
    Currency cut;
    for (Currency p : points) {
        // Integer division cuts toward zero, which is too high for negative points, so one unit is
        // taken off: -1.5 with no decimals first gives -1 and then -2, leaving 0.5 cut off.
        std::int64_t floorRaw = p.raw() / unit * unit;
        if (floorRaw > p.raw()) floorRaw -= unit;
        parts << Currency::fromRaw(floorRaw);
        cutOff << p.raw() - floorRaw;
        cut += parts.last();
    }
    // The parts were only cut down, so the units still missing are not negative, and there is at
    // most one for each line.
    std::int64_t units = (credited - cut).raw() / unit;
    QList<int> order;
    for (int i = 0; i < points.size(); ++i) order << i;
    // Indexes are sorted rather than the parts, which keeps the result in line order. Equal
    // cut-offs stay in their order, so the earlier line gets the unit.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cutOff[a] > cutOff[b]; });
    for (int i = 0; units > 0 && i < order.size(); ++i, --units) parts[order[i]] += Currency::fromRaw(unit);
    return parts;
}

std::optional<Currency> Quantity_Break_Price(Currency q, QList<Quantity_Tier> tiers,
                                             int priceType, Currency memberPrice,
                                             Currency wholesalePrice)
{
    if (q <= Currency()) return std::nullopt;
    // Ascending order lets the last tier reached win in the loop below. Of two tiers with the same
    // quantity, the one given later wins. The list is a copy, so the caller's order is untouched.
    std::stable_sort(tiers.begin(), tiers.end(),
                     [](const Quantity_Tier& a, const Quantity_Tier& b) { return a.quantity < b.quantity; });
    std::optional<Currency> price;
    for (const Quantity_Tier& t : tiers) {
        if (t.quantity > q) continue;
        Currency p = t.price;
        // A member or wholesale price replaces the tier's price only when it is set and lower.
        // With tiers 10 at 9.00 and 50 at 8.00, quantity 20 gives 9.00, or 8.50 for a member whose
        // price is 8.50; quantity 5 reaches no tier and gives none.
        if (priceType == 1 && memberPrice > Currency() && memberPrice < t.price) p = memberPrice;
        if (priceType == 2 && wholesalePrice > Currency() && wholesalePrice < t.price) p = wholesalePrice;
        price = p;
    }
    return price;
}

QString Discount_Calculator_Text(const QString& subtotalText, Currency rate, int discountType)
{
    const Currency s = Text_To_Currency(subtotalText);
    const Currency hundred = Currency::fromInt(100);
    const Currency share = s * rate / hundred;
    // For type 1 the share is already what is paid: 200 at rate 80 gives 160. For type 0 the share
    // is what comes off, so rate 20 leaves the same 160.
    const Currency result = discountType == 1 ? share : s - share;
    return QStringLiteral("  计算器[全折后]：") + subtotalText + QLatin1Char('*')
         + Format_Money(QStringLiteral("0.00"), rate / hundred) + QLatin1Char('=')
         + Format_Money(QStringLiteral("0.00"), result);
}

QString Sales_Caption_Totals(const QString& padding, const QString& quantityText,
                             const QString& totalText)
{
    return padding + QStringLiteral(" 数量:") + quantityText + QStringLiteral("   合计：") + totalText;
}

Currency Checkout_Rounded_Total(Currency total, int roundingType)
{
    // Types 0 to 2 round and types 3 to 5 cut the plain text of the number. For 12.87 they give,
    // in order, 12.87, 12.9, 13, 12.87, 12.8 and 12.
    switch (roundingType) {
    case 0: return Round_Money(2, total);
    case 1: return Round_Money(1, total);
    case 2: return Round_Money(0, total);
    case 3: return Text_To_Currency(Fix_Decimals(total.toPlainString(), 2));
    case 4: return Text_To_Currency(Fix_Decimals(total.toPlainString(), 1));
    case 5: return Text_To_Currency(Fix_Decimals(total.toPlainString(), 0));
    default: return total;
    }
}

QString Hit_List_Text(const Hit_Row& row, bool pinyinSearch, bool showWarehouse,
                      const QString& moneyFormat, const QString& quantityFormat, bool showStock)
{
    // The id must stay in front of the first "<", as Hit_List_Id reads it back from there.
    QString text = Pad_Left(row.id, 4) + QStringLiteral(" < ");
    QStringList parts{row.barcode};
    if (pinyinSearch) parts << row.articleNo;
    parts << row.name << row.unit << row.spec;
    // Empty parts are left out together with their blanks, so a missing unit or spec leaves no
    // gap.
    for (const QString& p : parts)
        if (!p.isEmpty()) text += p + QStringLiteral("  ");
    text += Format_Money(moneyFormat, row.retailPrice);
    if (showStock) text += QStringLiteral("  [") + Format_Money(quantityFormat, row.stock) + QStringLiteral("]");
    text += QStringLiteral(" >");
    if (showWarehouse && !row.warehouse.isEmpty()) text += QLatin1Char(' ') + row.warehouse;
    return text;
}

QString Hit_List_Id(const QString& entry)
{
    const int lt = int(entry.indexOf(QLatin1Char('<')));
    // Trimming removes the padding of the id. Only the first "<" counts, so one in a product name
    // does no harm; an entry without any is taken whole as the id.
    return (lt < 0 ? entry : entry.left(lt)).trimmed();
}

bool Key_Hold_Passes(int holdMs)
{
    // The bound is inclusive: 35 passes and 34 does not.
    return holdMs >= 35;
}

bool Is_Lone_Command_Character(const QString& trimmedText)
{
    static const QStringList chars{
        QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("~"),
        QStringLiteral("$"), QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("_"),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("¥"), QStringLiteral("("),
        QStringLiteral(")"), QStringLiteral("="), QStringLiteral("&"), QStringLiteral("^"),
        QStringLiteral("%"), QStringLiteral("#"), QStringLiteral("@"), QStringLiteral("!")};
    // The whole text must equal one entry, so "+" matches but "+5" and "++" do not. Blanks are not
    // removed here, so the caller has to trim first.
    return chars.contains(trimmedText);
}

double Line_Value_Bound(Line_Value kind)
{
    switch (kind) {
    case Line_Value::Quantity: return Max_Line_Quantity;
    case Line_Value::Price: return Max_Line_Price;
    case Line_Value::Amount: break;
    }
    // Amount leaves the switch to reach this return, which also gives a value outside the
    // enumeration a defined result.
    return Max_Line_Amount;
}

bool Line_Value_Fits(Line_Value kind, double value)
{
    // Asking for the refusal itself keeps the test and the message from disagreeing on a bound;
    // the text is discarded.
    return Line_Value_Refusal(kind, value, QString()).isEmpty();
}

QString Line_Value_Refusal(Line_Value kind, double value, const QString& name)
{
    return Bound_Refusal(value, Line_Value_Bound(kind), name);
}

QString Sale_Amount_Refusal(double value, const QString& name)
{
    return Bound_Refusal(value, Max_Sale_Amount, name);
}

QString Sale_Line_Bound_Refusal(double quantity, double listPrice, double sellingPrice, double gross,
                                double actual)
{
    // Values and names are paired by position, so a new check needs an entry at the same place in
    // both arrays and a larger size for each. Both prices share one bound, and gross and actual
    // share both bound and name.
    const std::array<std::pair<Line_Value, double>, 5> values{{{Line_Value::Quantity, quantity},
                                                                {Line_Value::Price, listPrice},
                                                                {Line_Value::Price, sellingPrice},
                                                                {Line_Value::Amount, gross},
                                                                {Line_Value::Amount, actual}}};
    const std::array<QString, 5> names{QStringLiteral("数量"), QStringLiteral("零售价"), QStringLiteral("售价"),
                                       QStringLiteral("金额"), QStringLiteral("金额")};
    // The first value out of bounds decides the message, so a bad quantity is reported before the
    // amounts it inflates.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QString refusal = Line_Value_Refusal(values[i].first, values[i].second, names[i]);
        if (!refusal.isEmpty()) return refusal;
    }
    return QString();
}
