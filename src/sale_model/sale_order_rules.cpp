/*
 * Applies the rules of discounts, price types, typed points and promo codes to a sale, and builds
 * texts for its prompts and the member box. The functions share no mutable state: each works from
 * its arguments alone. Discount type 1 reads a rate as percent paid and any other type as percent
 * off, so the two branches mirror each other between 0 and 100. The gift test feeds the discount
 * test, and both feed the marks put on a money line. Re-pricing and rounding build on the line
 * rules, so a rate derived here agrees with one derived there.
 */
#include "sale_model/sale_order_rules.h"

#include "core/unit_money.h"
#include "sale_model/line_recompute.h"

#include <algorithm>

namespace {

const Currency Order_Hundred = Currency::fromInt(100);

} // namespace

bool Is_Gift_Line(const QString& note, Currency sellingPrice)
{
    const QString mark = note.trimmed();
    // Both conditions are needed: a marked line with a price is an ordinary line, and so is an
    // unmarked line sold at 0.
    return (mark == Line_Gift_Mark || mark == Document_Gift_Mark) && sellingPrice.isZero();
}

bool Takes_Order_Rate(const Sale_Order_Line& line)
{
    // An unset discountable flag keeps the line out, as only True passes. A gift value held by the
    // sale wins over the row's mark and price.
    return line.note != QLatin1String("0") && line.discountable == Tri_Flag::True
        && !line.gift.value_or(Is_Gift_Line(line.note, line.sellingPrice)) && line.itemId > -1;
}

void Mark_Order_Line(Order_Money_Line& line, const Sale_Order_Line& order)
{
    line.gift = order.gift.value_or(Is_Gift_Line(order.note, order.sellingPrice));
    line.giftCard = order.itemId < 0;
    line.discountable = Takes_Order_Rate(order);
    line.taxFree = order.taxFree.value_or(order.note == Line_Tax_Exempt_Mark);
    // Item id 0 falls between the cases: it is no gift card and may take the order discount, yet
    // gets a remainder only as a last resort.
    line.remainder = order.itemId > 0 ? Order_Money_Line::Remainder::Yes : Order_Money_Line::Remainder::Last_Resort;
}

Currency Implied_Order_Rate(Currency amount, Currency base, int discountType)
{
    if (base.isZero()) return No_Discount_Rate(discountType);
    // The quotient in double, rounded once.
    const double off = amount.toDouble() / base.toDouble() * 100.0;
    return Currency::fromDouble(discountType == 1 ? 100.0 - off : off);
}

Currency Implied_Order_Rate_Shown(Currency amount, Currency base, int discountType)
{
    if (base.isZero()) return No_Discount_Rate(discountType);
    // Hundredths of a percent: amount x 10,000 / base, half away from zero.
    __int128 n = __int128(amount.raw()) * 10000, d = base.raw();
    // The sign moves to the numerator, so the rounding below can work on magnitudes with a
    // positive divisor.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // Adding half the divisor before the cut rounds to nearest. Amount 2 over base 3 gives n =
    // 200,000,000 and d = 30,000, so 400,030,000 / 60,000 is cut to 6667, which is 66.67 percent.
    const __int128 mag = ((n < 0 ? -n : n) * 2 + d) / (2 * d);
    // A discount given is never more than the whole price: one beyond the
    // base by less than the format's unit leaves the lines at 0, 100 off
    // (a rate of 100.01 off would price them below zero when read again).
    const std::int64_t off = std::min<std::int64_t>(std::int64_t(n < 0 ? -mag : mag) * 100, Order_Hundred.raw());
    return discountType == 1 ? Order_Hundred - Currency::fromRaw(off) : Currency::fromRaw(off);
}

bool Amount_Matches_Rate(Currency amount, Currency base, Currency rate, int discountType)
{
    // Type 1 holds the percent paid, so the amount taken off uses its complement: base 200 at rate
    // 90 gives 200 x 10 / 100 = 20. Type 0 reaches the same 20 with rate 10.
    const Currency share = discountType == 1 ? base * (Order_Hundred - rate) / Order_Hundred : base * rate / Order_Hundred;
    return amount == share;
}

QString Order_Rate_Refusal(Currency rate, Currency limit, int discountType)
{
    if (limit.isZero()) return QString();
    const QString end = QStringLiteral("。");
    if (discountType == 1) {
        // For type 1 the limit is a floor on what is paid: with limit 80, a rate of 80 passes and
        // 79.99 is refused. For type 0 below it is a ceiling on what is taken off.
        if (rate != Order_Hundred && rate < limit) return QStringLiteral("打折比率不能小于") + limit.toPlainString() + end;
        return QString();
    }
    if (!rate.isZero() && rate > limit) return QStringLiteral("打折比率不能超过") + limit.toPlainString() + end;
    return QString();
}

Currency Whole_Price_Rate(int discountType) { return discountType == 1 ? Currency() : Order_Hundred; }

bool Rate_Beyond_Whole_Price(Currency rate, int discountType)
{
    return discountType == 1 ? rate < Currency() : rate > Order_Hundred;
}

QString Whole_Price_Refusal(int discountType)
{
    const QString end = QStringLiteral("。");
    if (discountType == 1) return QStringLiteral("打折比率不能小于") + Currency().toPlainString() + end;
    return QStringLiteral("打折比率不能超过") + Order_Hundred.toPlainString() + end;
}

bool Rate_Raises_Price(Currency rate, int discountType)
{
    return discountType == 1 ? rate > Order_Hundred : rate < Currency();
}

// The type is swapped on purpose: the bound broken by raising a price under one type has the
// wording of the whole-price bound under the other.
QString Raised_Price_Refusal(int discountType) { return Whole_Price_Refusal(discountType == 1 ? 0 : 1); }

double Round_Unit_Price(double price, int roundingType)
{
    // Returning early keeps the full double. Passing an unknown type on would still round the
    // price to four decimals on its way through Currency.
    if (roundingType < 0 || roundingType > 5) return price;
    return Checkout_Rounded_Total(Currency::fromDouble(price), roundingType).toDouble();
}

Repriced_Line Reprice_By_Price_Type(const Catalogue_Prices& prices, int priceType, Currency currentPrice,
                                    Currency listPrice, Currency quantity, Currency costPrice,
                                    std::optional<Currency> commissionPerUnit, int discountType)
{
    Repriced_Line r;
    r.price = currentPrice;
    // Retail is laid over the line's own price first, so a type whose catalogue price is 0 falls
    // back to retail, and to the current price when retail is 0 as well.
    if (!prices.retail.isZero()) r.price = prices.retail;
    switch (priceType) {
    case 1: if (!prices.member.isZero()) r.price = prices.member; break;
    case 2: if (!prices.wholesale.isZero()) r.price = prices.wholesale; break;
    case 3: if (!prices.employee.isZero()) r.price = prices.employee; break;
    default: r.price = !prices.retail.isZero() ? prices.retail : r.price; break;
    }
    // Gross stays at the list price, and the new price shows only in rate and discount. List 10,
    // member price 8 and quantity 3 give gross 30, discount 6 and actual 24, with a rate of 20 off
    // or 80 paid.
    r.gross = listPrice * quantity;
    r.rate = Derived_Discount_Rate(listPrice, r.price, discountType);
    r.discount = (listPrice - r.price) * quantity;
    r.actual = r.gross - r.discount;
    r.profit = Compute_Line_Profit(r.price.toDouble(), costPrice, quantity, commissionPerUnit);
    return r;
}

Currency Points_Share(Currency typedPoints, int earningLines)
{
    // Guards the division below when there is no line to share among.
    if (earningLines <= 0) return Currency();
    return Currency::fromDouble(typedPoints.toDouble() / earningLines);
}

int Promo_Multiple(Currency total, Currency threshold)
{
    if (threshold.isZero()) return 1;
    // Both raws have the same scale, so it cancels out and the integer division drops the
    // fraction: 250 over a threshold of 100 gives 2, while 99 gives 0 and is lifted to 1.
    const qint64 k = total.raw() / threshold.raw();
    return k == 0 ? 1 : int(k);
}

QString Promo_Amount_Question(Currency amount)
{
    return QStringLiteral("对当前商品应用 ") + amount.toPlainString() + QStringLiteral("\u3000元优惠？");
}

QString Promo_Rate_Question(Currency rate)
{
    return QStringLiteral("对当前商品应用 ") + rate.toPlainString() + QStringLiteral(" 折优惠？");
}

QString Member_Information_Text(const Member_Figures& m)
{
    const QString crlf = QStringLiteral("\r\n");
    // The block starts with a label, so trimming can only remove blanks after the last value.
    const QString note = (QStringLiteral("备    注：") + m.note + crlf + QStringLiteral("上次消费：") + m.lastPurchase + crlf
                          + QStringLiteral("开卡日期：") + m.opened)
                             .trimmed();
    return QStringLiteral("姓名: ") + m.name + QStringLiteral(" 性别:") + m.sex + QStringLiteral(" 等级:") + m.level + crlf
         + QStringLiteral("次数:") + m.visits + QStringLiteral(" 数量:") + m.quantity + QStringLiteral(" 金额:") + m.amount
         + crlf + QStringLiteral("余额:") + m.balance + QStringLiteral(" 余次:") + m.visitsLeft + QStringLiteral(" 积分:")
         + m.points + crlf + note;
}

QString Member_List_Text(const QString& id, const QString& card, const QString& name, const QString& sex,
                         const QString& phone, const QString& pointsText)
{
    QString middle;
    for (const QString& part : {name, sex, phone})
        if (!part.isEmpty()) middle += part + QLatin1Char(' ');
    middle = middle.trimmed();
    // With no name, sex or phone, one blank separates card and points instead of two.
    const QString framed = middle.isEmpty() ? QStringLiteral(" ") : QLatin1Char(' ') + middle + QLatin1Char(' ');
    return Pad_Left(id, 4) + QStringLiteral(" < ") + card + framed + pointsText + QStringLiteral(" >");
}

std::optional<QString> Member_Id_Of_Find_Text(const QString& text)
{
    if (!text.contains(QLatin1String("@-"))) return std::nullopt;
    const QString rest = text.mid(2);
    // The id is returned as text, not converted: "@-12" gives "12", and "@-ab" gives nothing.
    if (!Is_Numeric(rest)) return std::nullopt;
    return rest;
}

bool Member_List_Text_Fits(const QString& trimmedText)
{
    // Bytes are counted, not characters: twenty ASCII letters fit, but of Chinese characters at
    // three bytes each only six do.
    return trimmedText.toUtf8().size() <= 20;
}
