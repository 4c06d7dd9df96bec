// The open sale's commands over generated sales: random sequences of order
// and line commands on sales with gifts, gift cards, lines that take no
// discount, returned and weighed lines, member prices, promo codes, both
// discount types, every rounding type and money format, and commands that
// must be refused. After every command the sale must hold:
//   - its lines add up exactly to its total;
//   - a refused command changed nothing (so the total never rose because a
//     discount was refused), and the refusal is the one the case calls for;
//   - gifts, gift cards and lines without discount keep their amounts under
//     an order command;
//   - no line is priced below zero or below its lowest price;
//   - an order discount leaves the discountable lines the base less the
//     discount, each line its share, the remainder on the line the rule
//     names; a rate, a typed total and a rounding come to what this test's
//     own arithmetic gives.
// The expected values are worked out here in whole units of 1/10,000, never
// with the functions under test.
//
// SALE_MODEL_SEED=<n> runs another seed, SALE_MODEL_SALES=<n> another number
// of sales; a failure prints the seed, the sale and the command.
#include "sale_model/sale_model.h"

#include "own_arithmetic.h"
#include "support/line_figures.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {


using namespace Own;

bool Base(const Order_Money_Line& l) { return l.discountable && !l.gift && !l.giftCard; }
bool Fixed(const Order_Money_Line& l) { return l.gift || l.giftCard; }

bool Same_Line(const Order_Money_Line& a, const Order_Money_Line& b)
{
    return a.quantity == b.quantity && a.listPrice == b.listPrice && a.price == b.price && a.rate == b.rate
        && a.gross == b.gross && a.discount == b.discount && a.amount == b.amount && a.taxRates == b.taxRates
        && a.taxes == b.taxes && a.discountable == b.discountable && a.gift == b.gift && a.giftCard == b.giftCard
        && a.taxFree == b.taxFree && a.remainder == b.remainder && a.lowestPrice == b.lowestPrice
        && a.barcode == b.barcode;
}

bool Same_Sale(const Sale_Model& a, const Sale_Model& b)
{
    if (a.lines.size() != b.lines.size() || a.currentLine != b.currentLine) return false;
    for (int i = 0; i < a.lines.size(); ++i)
        if (!Same_Line(a.lines[i], b.lines[i])) return false;
    const Sale_Order_Terms &s = a.terms, &t = b.terms;
    return s.discountType == t.discountType && s.roundingType == t.roundingType && s.perLineRounding == t.perLineRounding
        && s.moneyDecimals == t.moneyDecimals && s.taxMode == t.taxMode && s.shipping == t.shipping
        && s.maxDiscount == t.maxDiscount && s.priceType == t.priceType && s.promoCode == t.promoCode
        && s.rate == t.rate && s.discount == t.discount && s.typedTotal == t.typedTotal;
}

// The sale as this test reads it: each line's amount in the format (gifts
// and gift cards as they are), and what they come to with the shipping fee.
Raw Line_Amount(const Sale_Model& s, const Order_Money_Line& l)
{
    return Fixed(l) ? Raw_Of(l.amount) : Round_To(Raw_Of(l.amount), s.terms.moneyDecimals);
}

struct Command {
    enum Kind { Discount, Promo, Rate, Total, Rounding, Restore, Add, Step, Quantity, Price, Gift, Cancel_Gift,
                Return, Tax_Exempt, Discount_Switch } kind;
    int line = 0;
    Raw value = 0;
    int type = 0;
    Order_Money_Line added;
    QString text() const
    {
        static const char* names[] = {"discount", "promo", "rate", "total", "rounding", "restore", "add", "step",
                                      "quantity", "price", "gift", "cancel gift", "return", "tax exempt",
                                      "discount switch"};
        return QStringLiteral("%1 line %2 value %3 type %4").arg(names[kind]).arg(line).arg(C(value).toPlainString()).arg(type);
    }
};

class Generator {
public:
    explicit Generator(quint64 seed) : m_rnd(seed) {}

    Sale_Model sale()
    {
        Sale_Model s;
        Sale_Order_Terms& t = s.terms;
        t.moneyDecimals = int(m_rnd.bounded(4));   // "0", "0.0", "0.00", "0.000"
        t.discountType = chance(50) ? 0 : 1;
        t.roundingType = int(m_rnd.bounded(6));
        t.perLineRounding = chance(30);
        t.taxMode = chance(70) ? 0 : 1;
        t.priceType = chance(70) ? 0 : 1;
        if (chance(20)) t.shipping = C(money(0, 2000, t.moneyDecimals));
        if (chance(25)) t.maxDiscount = Currency::fromInt(t.discountType == 0 ? 5 + qint64(m_rnd.bounded(30)) : 60 + qint64(m_rnd.bounded(35)));
        t.rate = Currency::fromInt(t.discountType == 0 ? 0 : 100);
        m_taxed = chance(20);
        const int n = 1 + int(m_rnd.bounded(10));
        for (int i = 0; i < n; ++i) s.lines << line(t);
        s.currentLine = int(m_rnd.bounded(n + 1)) - 1;
        return s;
    }

    Command command(const Sale_Model& s)
    {
        Command c;
        const int n = int(s.lines.size());
        c.line = n ? int(m_rnd.bounded(n)) : 0;
        const int places = s.terms.moneyDecimals;
        Raw base = 0, total = 0;
        for (const Order_Money_Line& l : s.lines) {
            if (Base(l)) base += Raw_Of(l.gross);
            total += Line_Amount(s, l);
        }
        switch (m_rnd.bounded(15)) {
        case 0:
            c.kind = Command::Discount;
            // Up to the whole base, now and then beyond it.
            c.value = Round_To(Raw(Wide(base) * Wide(m_rnd.bounded(chance(10) ? 150 : 60)) / 100), places);
            break;
        case 1:
            c.kind = Command::Promo;   // a promo code's amount off the sale
            c.value = Raw_Of(Currency::fromInt(qint64(1 + m_rnd.bounded(50))));
            break;
        case 2:
            c.kind = Command::Rate;
            c.value = s.terms.discountType == 0 ? money(0, chance(5) ? 15000 : 6000, 2) : money(chance(5) ? 0 : 4000, 10000, 2);
            break;
        case 3:
            c.kind = Command::Total;
            // Between 40% and 105% of the total: below what the fixed lines
            // come to now and then.
            c.value = Round_To(Raw(Wide(total) * Wide(40 + m_rnd.bounded(66)) / 100), places);
            break;
        case 4: c.kind = Command::Rounding; c.type = int(m_rnd.bounded(6)); break;
        case 5: c.kind = Command::Restore; break;
        case 6: c.kind = Command::Add; c.added = line(s.terms); break;
        case 7: c.kind = Command::Step; c.type = chance(50) ? 1 : -1; break;
        case 8: c.kind = Command::Quantity; c.value = quantity().raw(); break;
        case 9: {
            c.kind = Command::Price;
            const Order_Money_Line& l = s.lines.value(c.line);
            // Around the list price, below the lowest price now and then.
            c.value = Round_To(Raw(Wide(Raw_Of(l.listPrice)) * Wide(20 + m_rnd.bounded(90)) / 100), 2);
            break;
        }
        case 10: c.kind = Command::Gift; break;
        case 11: c.kind = Command::Cancel_Gift; break;
        case 12: c.kind = Command::Return; break;
        case 13: c.kind = Command::Discount_Switch; c.type = chance(50); break;
        default: c.kind = Command::Tax_Exempt; c.type = chance(50); break;
        }
        return c;
    }

private:
    QRandomGenerator64 m_rnd;
    bool m_taxed = false;
    int m_barcode = 0;

    bool chance(int percent) { return int(m_rnd.bounded(100)) < percent; }
    // A raw value between from and to hundredths, in the format's decimals.
    Raw money(int from, int to, int places)
    {
        const Raw unit = Unit(places);
        const Raw lo = (Raw(from) * 100 + unit - 1) / unit * unit, hi = Raw(to) * 100;
        const Raw steps = std::max<Raw>(0, (hi - lo) / unit);
        return lo + Raw(m_rnd.bounded(quint64(steps + 1))) * unit;
    }
    Currency quantity()
    {
        // Weighed goods to the gram now and then.
        if (chance(30)) return C(Raw(1 + m_rnd.bounded(5000)) * 10);
        return Currency::fromInt(Raw(1 + m_rnd.bounded(9)));
    }

    Order_Money_Line line(const Sale_Order_Terms& t)
    {
        Order_Money_Line l;
        const int places = t.moneyDecimals;
        l.barcode = QStringLiteral("B%1").arg(++m_barcode);
        const int kind = int(m_rnd.bounded(100));
        // Prices up to 999.99, now and then up to 99,999.99.
        l.listPrice = C(money(1, chance(10) ? 9999999 : 99999, places));
        l.quantity = quantity();
        l.price = l.listPrice;
        if (kind >= 90) {   // a gift card sold
            l.giftCard = true;
            l.quantity = D(1);
        } else {
            if (chance(15)) l.quantity = -l.quantity;   // returned
            if (kind < 25) {   // a member price
                l.price = C(Round_To(Raw(Wide(Raw_Of(l.listPrice)) * Wide(60 + m_rnd.bounded(40)) / 100), places));
            }
            if (kind >= 75 && kind < 82) {   // a free gift
                l.gift = true;
                l.price = D(0);
            }
            if (kind >= 82 && kind < 90) l.discountable = false;
            if (kind >= 70 && kind < 75) l.remainder = Order_Money_Line::Remainder::Last_Resort;
            // A lowest price in cents, never above the price the line starts at
            // (a price of a few tenths of a cent would round it up past it).
            if (chance(20) && !l.gift)
                l.lowestPrice = std::min(l.price, C(Round_To(Raw(Wide(Raw_Of(l.price)) * Wide(30 + m_rnd.bounded(60)) / 100), 2)));
            if (m_taxed && chance(40)) {
                l.taxRates[0] = Currency::fromInt(qint64(m_rnd.bounded(18)));
                if (chance(30)) l.taxRates[1] = Currency::fromInt(qint64(m_rnd.bounded(6)));
                l.taxFree = chance(20);
            }
        }
        const double price = l.price.toDouble(), list = l.listPrice.toDouble();
        l.rate = D(l.listPrice == l.price || l.listPrice.isZero()
                       ? (t.discountType == 1 ? 100.0 : 0.0)
                       : (t.discountType == 1 ? price / list * 100.0 : (1.0 - price / list) * 100.0));
        l.gross = C(Half_Even(Wide(Raw_Of(l.quantity)) * Raw_Of(l.listPrice), 10000));
        l.amount = l.quantity * l.price;
        l.discount = l.gross - l.amount;
        if (!l.taxFree) {
            // Taxes as the line shows them: on its amount, to the 1/10,000.
            const Raw a = Raw_Of(l.amount);
            const Raw t1 = Half_Even(Wide(a) * Raw_Of(l.taxRates[0]), 1000000);
            const Raw base2 = t.taxMode == 0 ? a : a + t1;
            const Raw t2 = Half_Even(Wide(base2) * Raw_Of(l.taxRates[1]), 1000000);
            l.taxes = {C(t1), C(t2), Currency()};
        }
        return l;
    }
};

Sale_Command_Result Run(const Sale_Model& s, const Command& c)
{
    switch (c.kind) {
    case Command::Discount: return Set_Order_Discount(s, C(c.value));
    case Command::Promo: {
        Sale_Command_Result r = Set_Order_Discount(s, C(c.value));
        if (!r.refused()) r.sale.terms.promoCode = QStringLiteral("SAVE");
        return r;
    }
    case Command::Rate: return Set_Order_Rate(s, C(c.value));
    case Command::Total: return Set_Order_Total(s, C(c.value));
    case Command::Rounding: return Round_Order_Total(s, c.type);
    case Command::Restore: return Restore_Order_Amounts(s);
    case Command::Add: return Add_Sale_Line(s, c.added);
    case Command::Step: return Step_Sale_Line_Quantity(s, c.line, c.type);
    case Command::Quantity: return Set_Sale_Line_Quantity(s, c.line, C(c.value));
    case Command::Price: return Set_Sale_Line_Price(s, c.line, C(c.value));
    case Command::Gift: return Set_Sale_Line_Gift(s, c.line);
    case Command::Cancel_Gift: return Cancel_Sale_Line_Gift(s, c.line);
    case Command::Return: return Return_Sale_Line(s, c.line);
    case Command::Tax_Exempt: return Set_Sale_Line_Tax_Exempt(s, c.line, c.type != 0);
    case Command::Discount_Switch: return Set_Sale_Line_Discountable(s, c.line, c.type != 0);
    }
    return {s, QString()};
}

QString Limit_Text(Raw rate, const Sale_Order_Terms& t)
{
    const Raw limit = Raw_Of(t.maxDiscount);
    if (limit == 0) return QString();
    const QString end = QStringLiteral("。");
    if (t.discountType == 0 && rate != 0 && rate > limit)
        return QStringLiteral("打折比率不能超过") + t.maxDiscount.toPlainString() + end;
    if (t.discountType == 1 && rate != 1000000 && rate < limit)
        return QStringLiteral("打折比率不能小于") + t.maxDiscount.toPlainString() + end;
    return QString();
}

// The lines that may take a remainder, in the order the rule asks them:
// the current line, each earlier line, then each later one; item lines
// before the lines that take one only as a last resort.
QList<int> Remainder_Order(const Sale_Model& s)
{
    const int n = int(s.lines.size());
    int current = s.currentLine;
    if (current < 0 || current >= n) current = n - 1;
    QList<int> walk;
    for (int i = current; i >= 0; --i) walk << i;
    for (int i = current + 1; i < n; ++i) walk << i;
    QList<int> order;
    for (auto rank : {Order_Money_Line::Remainder::Yes, Order_Money_Line::Remainder::Last_Resort})
        for (int i : walk) {
            const Order_Money_Line& l = s.lines[i];
            if (Base(l) && l.remainder == rank && Raw_Of(l.quantity) != 0 && Raw_Of(l.amount) != 0) order << i;
        }
    return order;
}

// What must hold after one command; an empty text when it does.
QString Broken(const Sale_Model& before, const Command& c, const Sale_Command_Result& r)
{
    const Sale_Model& after = r.sale;
    const Sale_Order_Terms& t = before.terms;
    const int places = t.moneyDecimals;
    const Raw unit = Unit(places);

    // The lines add up exactly to the total, each in the format.
    const Order_Pricing p = after.priced();
    if (p.lines.size() != after.lines.size()) return QStringLiteral("priced lines missing");
    Raw sum = Raw_Of(t.shipping);
    for (int i = 0; i < after.lines.size(); ++i) {
        const Order_Line_Result& l = p.lines[i];
        sum += Raw_Of(l.amount) + Raw_Of(l.taxes[0]) + Raw_Of(l.taxes[1]) + Raw_Of(l.taxes[2]);
        if (!Fixed(after.lines[i]) && Raw_Of(l.amount) % unit != 0)
            return QStringLiteral("line %1 amount %2 off the format").arg(i).arg(l.amount.toPlainString());
    }
    if (sum != Raw_Of(p.total)) return QStringLiteral("the lines come to %1, the total is %2").arg(C(sum).toPlainString(), p.total.toPlainString());

    // No line below zero or below its lowest price.
    for (int i = 0; i < after.lines.size(); ++i) {
        const Order_Money_Line& l = after.lines[i];
        const Raw price = Raw_Of(p.lines[i].price);
        if (price < 0) return QStringLiteral("line %1 priced below zero: %2").arg(i).arg(C(price).toPlainString());
        if (l.lowestPrice && price != 0 && price < Raw_Of(*l.lowestPrice))
            return QStringLiteral("line %1 priced %2 below its lowest %3").arg(i).arg(C(price).toPlainString()).arg(l.lowestPrice->toPlainString());
    }

    // The window stores only the lines a command names as changed: every
    // other line is as it was.
    if (!r.refused()) {
        const int kept = int(qMin(before.lines.size(), after.lines.size()));
        for (int i = 0; i < kept; ++i)
            if (!r.changedLines.contains(i) && !Same_Line(before.lines[i], after.lines[i]))
                return QStringLiteral("line %1 changed but not named as changed").arg(i);
        for (int i = kept; i < after.lines.size(); ++i)
            if (!r.changedLines.contains(i)) return QStringLiteral("line %1 added but not named as changed").arg(i);
    }

    const Raw totalBefore = Raw_Of(before.priced().total);
    if (r.refused()) {
        if (!Same_Sale(before, after)) return QStringLiteral("refused (%1) but changed").arg(r.refusal);
        if (Raw_Of(p.total) != totalBefore) return QStringLiteral("refused, the total moved");
    }

    // What each order command must come to.
    Raw base = 0, fixedPart = Raw_Of(t.shipping);
    bool anyBase = false, lowest = false, lastResort = false;
    for (const Order_Money_Line& l : before.lines) {
        if (Base(l)) {
            base += Raw_Of(l.gross);
            anyBase = true;
            lowest = lowest || l.lowestPrice.has_value();
            lastResort = lastResort || l.remainder != Order_Money_Line::Remainder::Yes;
        } else {
            fixedPart += Line_Amount(before, l) + Raw_Of(l.taxes[0]) + Raw_Of(l.taxes[1]) + Raw_Of(l.taxes[2]);
        }
    }
    const bool orderCommand = c.kind <= Command::Restore;
    if (orderCommand && !r.refused()) {
        for (int i = 0; i < before.lines.size(); ++i) {
            const Order_Money_Line &b = before.lines[i], &a = after.lines[i];
            if (Base(b)) continue;
            if (Line_Amount(before, b) != Line_Amount(after, a) || Raw_Of(b.price) != Raw_Of(a.price))
                return QStringLiteral("line %1 (gift, gift card or no discount) changed").arg(i);
        }
    }
    const QString noLine = QStringLiteral("无可参与打折的商品，不能打折！");
    switch (c.kind) {
    case Command::Discount:
    case Command::Promo: {
        if (!anyBase || base == 0) {
            if (r.refusal != noLine) return QStringLiteral("no discountable line, yet %1").arg(r.refusal);
            break;
        }
        const Raw d = Round_To(c.value, places);
        // Each line its share of what is left, the remainder on the first
        // line in the rule's order that can take all of it.
        const Raw rest = Round_To(base - d, places);
        Raw shares = 0;
        QHash<int, Raw> share;
        for (int i = 0; i < before.lines.size(); ++i) {
            if (!Base(before.lines[i])) continue;
            share[i] = Half_Away(Wide(Raw_Of(before.lines[i].gross)) * (base - d), base, unit);
            shares += share[i];
        }
        const QList<int> order = Remainder_Order(before);
        const Raw difference = rest - shares;
        int named = -1;
        for (int i : order) {
            const Raw mine = share[i];
            const bool positive = mine != 0 ? mine > 0 : Raw_Of(before.lines[i].amount) > 0;
            if (positive == (difference > 0) || std::llabs(mine) >= std::llabs(difference)) {
                named = i;
                break;
            }
        }
        // More than the whole base: a line's share would change its sign,
        // and no line can take it. Beyond it by less than the format's
        // unit, the shares rounded to the unit may leave one line a unit
        // on the wrong side and the remainder take it back (3682.570 off
        // 3682.5697 in three decimals: every line comes to 0); what counts
        // is where each line ends.
        bool reachable = true;
        for (int i = 0; i < before.lines.size(); ++i) {
            if (!Base(before.lines[i])) continue;
            const Raw g = Raw_Of(before.lines[i].gross);
            const Raw ends = share[i] + (i == named ? difference : 0);
            if ((g > 0 && ends < 0) || (g < 0 && ends > 0)) reachable = false;
        }
        if (!reachable) {
            if (r.refusal != noLine) return QStringLiteral("a discount beyond the base, yet \"%1\"").arg(r.refusal);
            break;
        }
        // The rate the amount means, to two decimals.
        const Raw off = Half_Away(Wide(d) * 1000000, base, 100);
        const QString limit = Limit_Text(t.discountType == 0 ? off : 1000000 - off, t);
        if (!limit.isEmpty()) {
            if (r.refusal != limit) return QStringLiteral("beyond the limit, yet \"%1\"").arg(r.refusal);
            break;
        }
        if (r.refused()) {
            if (lowest) break;   // a line's lowest price may refuse it
            return QStringLiteral("refused: %1").arg(r.refusal);
        }
        Raw got = 0;
        QList<int> offShare;
        for (int i = 0; i < before.lines.size(); ++i) {
            if (!Base(before.lines[i])) continue;
            const Raw amount = Raw_Of(after.lines[i].amount);
            got += amount;
            if (amount != share[i]) offShare << i;
        }
        if (lowest || order.isEmpty()) break;
        // A discount that takes the whole base, beyond it by less than the
        // format's unit (1275.55 off 1275.545: -0.005 left, -0.01 in the
        // format), leaves the lines at 0: none can go past zero.
        const Raw due = (base > 0 && rest < 0) || (base < 0 && rest > 0) ? 0 : rest;
        if (got != due) return QStringLiteral("discount %1 over %2 leaves %3, not %4").arg(C(d).toPlainString(), C(base).toPlainString(), C(got).toPlainString(), C(due).toPlainString());
        if (difference == 0 ? !offShare.isEmpty() : (named >= 0 && offShare != QList<int>{named}))
            return QStringLiteral("the remainder %1 went to lines %2, the rule names line %3")
                .arg(C(difference).toPlainString()).arg(QStringList([&] {
                    QStringList l;
                    for (int i : offShare) l << QString::number(i);
                    return l;
                }()).join(',')).arg(named);
        break;
    }
    case Command::Rate: {
        if (!anyBase || base == 0) {
            if (r.refusal != noLine) return QStringLiteral("no discountable line, yet %1").arg(r.refusal);
            break;
        }
        const Raw paid = t.discountType == 0 ? 1000000 - c.value : c.value;   // percent paid, raw
        if (paid < 0) {
            if (r.refusal != noLine) return QStringLiteral("a rate beyond the whole price, yet \"%1\"").arg(r.refusal);
            break;
        }
        const QString limit = Limit_Text(c.value, t);
        if (!limit.isEmpty()) {
            if (r.refusal != limit) return QStringLiteral("beyond the limit, yet \"%1\"").arg(r.refusal);
            break;
        }
        if (r.refused()) {
            if (lowest) break;
            return QStringLiteral("refused: %1").arg(r.refusal);
        }
        for (int i = 0; i < before.lines.size(); ++i) {
            const Order_Money_Line& b = before.lines[i];
            if (!Base(b)) continue;
            // quantity x list x paid / 100 as money (to the 1/10,000), then
            // in the format; per-line rounding first rounds the unit price
            // (as money) by the rounding type. Where the exact value is a
            // half of 1/10,000, the till's binary arithmetic may keep either
            // neighbour.
            const Wide q = Raw_Of(b.quantity), list = Raw_Of(b.listPrice);
            Wide n = q * list * paid, d = Wide(10000) * 1000000;
            if (t.perLineRounding) {
                n = q * Round_By_Type(Half_Even(list * paid, 1000000), t.roundingType);
                d = 10000;
            }
            const Raw even = Half_Even(n, d);
            const bool half = (Abs(n) * 2) % d == 0 && Abs(n) % d != 0;
            const Raw amount = Round_To(even, places);
            const Raw got = Raw_Of(after.lines[i].amount);
            const bool ok = got == amount || (half && (got == Round_To(even - 1, places) || got == Round_To(even + 1, places)));
            if (!ok)
                return QStringLiteral("line %1 at the rate: %2, not %3").arg(i).arg(after.lines[i].amount.toPlainString()).arg(C(amount).toPlainString());
        }
        break;
    }
    case Command::Total: {
        if (!anyBase) {
            if (r.refusal != noLine && !(r.refusal.isEmpty() && Same_Sale(before, after)))
                return QStringLiteral("no discountable line, yet %1").arg(r.refusal);
            break;
        }
        const Raw target = Round_To(c.value, places);
        if (target == totalBefore) {
            if (r.refused() || !Same_Sale(before, after)) return QStringLiteral("the total as it is changed the sale");
            break;
        }
        // Positive discountable lines cannot come to less than nothing.
        bool allPositive = true;
        for (const Order_Money_Line& l : before.lines)
            if (Base(l) && Raw_Of(l.amount) <= 0) allPositive = false;
        if (allPositive && target < fixedPart) {
            if (r.refusal != noLine) return QStringLiteral("a total below the fixed lines' %1, yet \"%2\"").arg(C(fixedPart).toPlainString(), r.refusal);
            break;
        }
        if (r.refused()) break;   // the limit or a lowest price
        if (!lowest && !lastResort && Raw_Of(p.total) != target)
            return QStringLiteral("typed total %1, due %2").arg(C(target).toPlainString(), p.total.toPlainString());
        break;
    }
    case Command::Rounding: {
        if (!anyBase || r.refused()) break;
        // The total as it stood, then rounded by the type and the format.
        Raw exact = Raw_Of(t.shipping);
        for (const Order_Money_Line& l : before.lines)
            exact += Raw_Of(l.amount) + Raw_Of(l.taxes[0]) + Raw_Of(l.taxes[1]) + Raw_Of(l.taxes[2]);
        const Raw shown = Round_To(exact, places);
        if (shown != totalBefore) break;   // the lines could not take their rounding
        const Raw due = Round_To(Round_By_Type(shown, c.type), places);
        if (!lowest && Raw_Of(p.total) != due)
            return QStringLiteral("rounded %1 by type %2: %3, not %4").arg(C(shown).toPlainString()).arg(c.type).arg(p.total.toPlainString(), C(due).toPlainString());
        break;
    }
    case Command::Gift:
        if (!r.refused() && !before.lines.value(c.line).giftCard) {
            const Order_Money_Line& l = after.lines[c.line];
            if (!l.gift || Raw_Of(l.amount) != 0 || Raw_Of(p.lines[c.line].amount) != 0)
                return QStringLiteral("a gift still costs something");
        }
        break;
    case Command::Price: {
        const Order_Money_Line& b = before.lines.value(c.line);
        if (b.giftCard) break;
        const bool below = b.lowestPrice && c.value != 0 && c.value < Raw_Of(*b.lowestPrice);
        if (below && r.refusal != b.barcode + QStringLiteral("商品售价低于进价，不能销售!"))
            return QStringLiteral("a price below the lowest, yet \"%1\"").arg(r.refusal);
        break;
    }
    default:
        break;
    }
    return QString();
}

// Lines sold at their list price (quantity, list price), at the
// no-discount rate of the sale's discount type.
void Add_List_Price_Lines(Sale_Model& s, const QList<std::pair<const char*, const char*>>& rows)
{
    for (const auto& [quantity, list] : rows) {
        Order_Money_Line l;
        l.barcode = QStringLiteral("L%1").arg(s.lines.size());
        l.quantity = Currency::fromString(quantity);
        l.listPrice = l.price = Currency::fromString(list);
        l.gross = l.amount = l.quantity * l.listPrice;
        l.rate = Currency::fromInt(s.terms.discountType == 1 ? 100 : 0);
        s.lines << l;
    }
}

QString Describe(const Sale_Model& s)
{
    QStringList parts;
    for (const Order_Money_Line& l : s.lines)
        parts << QStringLiteral("%1*%2/%3%4%5%6%7").arg(l.quantity.toPlainString(), l.price.toPlainString(), l.listPrice.toPlainString())
                     .arg(l.gift ? "g" : l.giftCard ? "c" : l.discountable ? "" : "n")
                     .arg(l.lowestPrice ? QStringLiteral(">=%1").arg(l.lowestPrice->toPlainString()) : QString())
                     .arg(l.taxRates[0].isZero() ? QString() : QStringLiteral("%") + l.taxRates[0].toPlainString())
                     .arg(l.taxFree ? "t" : "");
    const Sale_Order_Terms& t = s.terms;
    return QStringLiteral("places %1 type %2 rounding %3 perline %4 limit %5 shipping %6 current %7 lines %8")
        .arg(t.moneyDecimals).arg(t.discountType).arg(t.roundingType).arg(t.perLineRounding)
        .arg(t.maxDiscount.toPlainString(), t.shipping.toPlainString()).arg(s.currentLine).arg(parts.join(' '));
}

} // namespace

class TestSaleModel : public QObject {
    Q_OBJECT
private slots:
    void unreachableTotalIsRefused();
    void refusedRateLeavesMemberPrices();
    void quantityTimesPriceRoundsOnce_data();
    void quantityTimesPriceRoundsOnce();
    void profitOfATotalSharedOut();
    void discountSwitchKeepsAGiftFree_data();
    void discountSwitchKeepsAGiftFree();
    void rateShownRoundsOnceForTheLimit();
    void discountJustBeyondTheBase();
    void discountOfTheWholeBase();
    void generatedCommands();
};

// The sale of a member: an item at its member price 80.00 (list 100.00) and
// an item at 200.00 that takes no discount. 100.00 cannot be reached: the
// sale stays at 280.00.
void TestSaleModel::unreachableTotalIsRefused()
{
    Sale_Model s;
    Order_Money_Line p;
    p.barcode = "UP1";
    p.quantity = D(1);
    p.listPrice = D(100);
    p.price = D(80);
    p.gross = Currency::fromInt(100);
    p.amount = D(80);
    p.discount = Currency::fromInt(20);
    p.rate = D(20);
    Order_Money_Line n = p;
    n.barcode = "ND1";
    n.listPrice = n.price = n.amount = D(200);
    n.gross = Currency::fromInt(200);
    n.discount = Currency();
    n.rate = D(0);
    n.discountable = false;
    s.lines = {p, n};
    QCOMPARE(s.total(), Currency::fromInt(280));
    const Sale_Command_Result r = Set_Order_Total(s, Currency::fromInt(100));
    QCOMPARE(r.refusal, QStringLiteral("无可参与打折的商品，不能打折！"));
    QCOMPARE(r.sale.total(), Currency::fromInt(280));
    QCOMPARE(r.sale.lines[0].price, D(80.0));
    // A total it can reach: P takes all of the discount.
    const Sale_Command_Result ok = Set_Order_Total(s, Currency::fromInt(250));
    QVERIFY(!ok.refused());
    QCOMPARE(ok.sale.total(), Currency::fromInt(250));
    QCOMPARE(ok.sale.lines[0].price, D(50.0));
    QCOMPARE(ok.sale.lines[1].price, D(200.0));
}

// A rate that would put a line below its cost is refused with the line's
// barcode; the member prices stay.
void TestSaleModel::refusedRateLeavesMemberPrices()
{
    Sale_Model s;
    Order_Money_Line a;
    a.barcode = "UPA";
    a.quantity = D(1);
    a.listPrice = D(400);
    a.price = D(370.35);
    a.gross = Currency::fromInt(400);
    a.amount = D(370.35);
    a.discount = Currency::fromString("29.65");
    a.lowestPrice = D(330);
    s.lines = {a};
    const Sale_Command_Result r = Set_Order_Rate(s, Currency::fromInt(20));
    QCOMPARE(r.refusal, QStringLiteral("UPA商品售价低于进价，不能销售!"));
    QCOMPARE(r.sale.lines[0].price, D(370.35));
    QCOMPARE(r.sale.total(), Currency::fromString("370.35"));
}

// A weighed quantity typed onto a dear line: quantity x price has eight
// decimals and ends on half of 1/10,000, which the line keeps rounded half
// to even, as a money column stores it. In binary the product of the two
// lands beside the half and rounded the wrong way.
void TestSaleModel::quantityTimesPriceRoundsOnce_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    // 1999.5 x 40000.0001 = 79980000.19995: up to the even ...2000.
    QTest::newRow("half, rounded up to even") << "40000.0001" << "1999.5" << "79980000.2";
    // 3.5 x 9999999.0001 = 34999996.50035: up to the even ...5004.
    QTest::newRow("half at the price bound") << "9999999.0001" << "3.5" << "34999996.5004";
    // 1999.5 x 40000.0003 = 79980000.59985: the even ...5998 stays.
    QTest::newRow("half, even kept") << "40000.0003" << "1999.5" << "79980000.5998";
}

void TestSaleModel::quantityTimesPriceRoundsOnce()
{
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    Sale_Model s;
    Order_Money_Line l;
    l.barcode = "W1";
    l.quantity = Currency::fromInt(1);
    l.listPrice = l.price = l.amount = l.gross = Currency::fromString(price);
    s.lines = {l};
    const Sale_Command_Result r = Set_Sale_Line_Quantity(s, 0, Currency::fromString(quantity));
    QVERIFY(!r.refused());
    const Order_Money_Line& after = r.sale.lines[0];
    QCOMPARE(after.quantity, Currency::fromString(quantity));
    QCOMPARE(after.amount, Currency::fromString(amount));
    QCOMPARE(after.gross, Currency::fromString(amount));
    QCOMPARE(after.discount, Currency());
}

// Three at 4.00 (cost 2.00) brought to a total of 10.00: each sells at
// 10/3, kept as 3.3333, yet the profit is 10.00 - 6.00 = 4.00, not the
// 3.9999 the kept price would make.
void TestSaleModel::profitOfATotalSharedOut()
{
    Sale_Model s;
    Order_Money_Line l;
    l.barcode = "T3";
    l.quantity = Currency::fromInt(3);
    l.listPrice = l.price = Currency::fromInt(4);
    l.gross = l.amount = Currency::fromInt(12);
    l.costPrice = Currency::fromInt(2);
    l.cost = Currency::fromInt(6);
    l.profit = Currency::fromInt(6);
    s.lines = {l};
    const Sale_Command_Result r = Set_Order_Total(s, Currency::fromInt(10));
    QVERIFY(!r.refused());
    const Order_Money_Line& after = r.sale.lines[0];
    QCOMPARE(after.amount, Currency::fromInt(10));
    QCOMPARE(after.price, Currency::fromString("3.3333"));
    QCOMPARE(after.cost, Currency::fromInt(6));
    QCOMPARE(after.profit, Currency::fromInt(4));
}

// A weighed free gift beside 8 x 495.00, the cashier on the gift: "参与打折"
// prices it from its rate, which is 0 paid (type 1) or 100 off (type 0), so
// it stays free. Its gross is quantity x list kept half to even; its amount
// must be 0 exactly and its discount the whole gross. The ten-thousandth a
// discount rounded from binary left on the gift went to 8 x 495 as
// 3960.0099.
void TestSaleModel::discountSwitchKeepsAGiftFree_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("gross");
    // 3.405 x 758.07 = 2581.22835: to the even ...2284.
    QTest::newRow("paid 0") << 1 << "3.405" << "758.07" << "2581.2284";
    // 3.525 x 78303.022 = 276018.15255: to the even ...1526.
    QTest::newRow("100 off") << 0 << "3.525" << "78303.022" << "276018.1526";
    // -1.485 x 913.33 = -1356.29505: to the even ...2950.
    QTest::newRow("returned gift") << 1 << "-1.485" << "913.33" << "-1356.295";
}

void TestSaleModel::discountSwitchKeepsAGiftFree()
{
    QFETCH(int, type);
    QFETCH(QString, quantity);
    QFETCH(QString, list);
    QFETCH(QString, gross);
    Sale_Model s;
    s.terms.discountType = type;
    Order_Money_Line a;
    a.barcode = "A8";
    a.quantity = Currency::fromInt(8);
    a.listPrice = a.price = Currency::fromInt(495);
    a.gross = a.amount = Currency::fromInt(3960);
    a.rate = Currency::fromInt(type == 1 ? 100 : 0);
    Order_Money_Line g;
    g.barcode = "G1";
    g.gift = true;
    g.quantity = Currency::fromString(quantity);
    g.listPrice = Currency::fromString(list);
    g.rate = Currency::fromInt(type == 1 ? 0 : 100);
    g.gross = g.discount = Currency::fromString(gross);
    s.lines = {a, g};
    s.currentLine = 1;
    const Sale_Command_Result r = Set_Sale_Line_Discountable(s, 1, true);
    QVERIFY(!r.refused());
    const Order_Money_Line& after = r.sale.lines[1];
    QVERIFY(after.gift);
    QCOMPARE(after.price, Currency());
    QCOMPARE(after.amount, Currency());
    QCOMPARE(after.discount, Currency::fromString(gross));
    const Order_Pricing p = r.sale.priced();
    QCOMPARE(p.lines[0].amount, Currency::fromInt(3960));
    QCOMPARE(p.total, Currency::fromInt(3960));
}

// 4.915 at 199.90 (places 1, percent paid, the operator's limit 90) with
// 98.3 off: 98.3 / 982.5085 is 10.005003% off, 10.01 to two decimals, so
// 89.99 paid, below the limit. Rounded to four decimals first (89.9950) and
// then to two it passed as 90.00.
void TestSaleModel::rateShownRoundsOnceForTheLimit()
{
    Sale_Model s;
    s.terms.discountType = 1;
    s.terms.moneyDecimals = 1;
    s.terms.maxDiscount = Currency::fromInt(90);
    s.terms.rate = Currency::fromInt(100);
    Order_Money_Line l;
    l.barcode = "W5";
    l.quantity = Currency::fromString("4.915");
    l.listPrice = l.price = Currency::fromString("199.9");
    l.gross = l.amount = Currency::fromString("982.5085");
    l.rate = Currency::fromInt(100);
    s.lines = {l};
    const Sale_Command_Result r = Set_Order_Discount(s, Currency::fromString("98.3"));
    QCOMPARE(r.refusal, QStringLiteral("打折比率不能小于90。"));
    QCOMPARE(r.sale.lines[0].amount, Currency::fromString("982.5085"));
    // 98.2 off is 9.99% off, 90.01 paid: given.
    const Sale_Command_Result ok = Set_Order_Discount(s, Currency::fromString("98.2"));
    QVERIFY2(!ok.refused(), qPrintable(ok.refusal));
    QCOMPARE(ok.sale.terms.rate, Currency::fromString("90.01"));
}

// Whole-unit money (places 0), percent off, the cashier on line 2:
//   4 x 323 = 1292, -0.488 x 986 = -481.168 (lowest 364.82),
//   2 x 665 = 1330, -3 x 540 = -1620; the base is 520.832.
// 521 off leaves -0.168, 0 in whole units. The shares g x -0.168 / 520.832
// are -0.42, 0.16, -0.43 and 0.52: 0, 0, 0 and +1, so -1 is left over and
// the returned line 1 (first after the current line that can move away from
// zero) takes it, sold back at 1 / 0.488 = 2.05, below its lowest price;
// line 3 is left at +1 on a return, a price below zero. The discount is
// beyond what the lines hold: refused as no line can take it, not as line
// 1's lowest price, and nothing changes.
void TestSaleModel::discountJustBeyondTheBase()
{
    Sale_Model s;
    s.terms.moneyDecimals = 0;
    s.currentLine = 2;
    Add_List_Price_Lines(s, {{"4", "323"}, {"-0.488", "986"}, {"2", "665"}, {"-3", "540"}});
    s.lines[1].lowestPrice = Currency::fromString("364.82");
    QCOMPARE(Sale_Discount_Base(s), Currency::fromString("520.832"));
    const Sale_Command_Result r = Set_Order_Discount(s, Currency::fromInt(521));
    QCOMPARE(r.refusal, QStringLiteral("无可参与打折的商品，不能打折！"));
    QCOMPARE(r.reason, Sale_Refusal::No_Discountable_Line);
    QCOMPARE(r.sale.lines[3].amount, Currency::fromInt(-1620));
    QCOMPARE(r.sale.total(), Currency::fromInt(521));
}

// Percent paid, two decimals: 1.187 x 896.23 = 1063.82501, kept 1063.825,
// and 1 x 211.72; the base is 1275.545, shown 1275.55. 1275.55 off takes
// it all: both lines at 0 and the sale at 0, the rate 0 paid (100.0004% off
// is no more than everything). Read again by "参与打折", that rate keeps the
// line at 0; a rate of -0.01 paid priced it at -0.0896.
void TestSaleModel::discountOfTheWholeBase()
{
    Sale_Model s;
    s.terms.discountType = 1;
    s.terms.rate = Currency::fromInt(100);
    Add_List_Price_Lines(s, {{"1.187", "896.23"}, {"1", "211.72"}});
    QCOMPARE(Sale_Discount_Base(s), Currency::fromString("1275.545"));
    const Sale_Command_Result r = Set_Order_Discount(s, Currency::fromString("1275.55"));
    QVERIFY2(!r.refused(), qPrintable(r.refusal));
    QCOMPARE(r.sale.terms.rate, Currency());
    QCOMPARE(r.sale.total(), Currency());
    for (const Order_Money_Line& l : r.sale.lines) {
        QCOMPARE(l.amount, Currency());
        QCOMPARE(l.rate, Currency());
    }
    const Sale_Command_Result on = Set_Sale_Line_Discountable(r.sale, 0, true);
    QVERIFY2(!on.refused(), qPrintable(on.refusal));
    QCOMPARE(on.sale.lines[0].price, Currency());
    QCOMPARE(on.sale.lines[0].amount, Currency());
}

void TestSaleModel::generatedCommands()
{
    const quint64 seed = qEnvironmentVariableIsSet("SALE_MODEL_SEED") ? qEnvironmentVariable("SALE_MODEL_SEED").toULongLong()
                                                                      : 20261214;
    const int sales = qEnvironmentVariableIsSet("SALE_MODEL_SALES") ? qEnvironmentVariableIntValue("SALE_MODEL_SALES") : 1500;
    Generator generate(seed);
    int refusals = 0, done = 0;
    for (int k = 0; k < sales; ++k) {
        Sale_Model s = generate.sale();
        const int commands = 1 + k % 12;
        for (int j = 0; j < commands; ++j) {
            const Command c = generate.command(s);
            const Sale_Command_Result r = Run(s, c);
            const QString broken = Broken(s, c, r);
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("seed %1, sale %2, command %3 (%4): %5\n  %6")
                                                      .arg(seed).arg(k).arg(j).arg(c.text(), broken, Describe(s))));
            (r.refused() ? refusals : done) += 1;
            s = r.sale;
        }
    }
    // The run exercised both roads.
    QVERIFY2(refusals > sales / 10, qPrintable(QString::number(refusals)));
    QVERIFY2(done > sales, qPrintable(QString::number(done)));
}

QTEST_APPLESS_MAIN(TestSaleModel)
#include "test_sale_model.moc"
