// The open sale's commands over generated sales: random sequences of every
// command of the open sale (sale_model.h; everyCommandIsGenerated holds the
// table of them to the header) on sales with gifts, gift cards, lines that
// take no discount, returned and weighed lines, member prices, lowest
// prices, promo codes, both discount types, every price type, rounding type
// and money format, and commands that must be refused; sales whose every
// line takes no discount (sold, returned, beside a gift card, gift cards
// alone) and sales of a small discountable line beside lines that take none,
// rounded at checkout; a tax-free member's sale with a gift held, taken
// back, exempted again and given an order rate. Before every command this
// test's own account (sale_oracle.h) says whether it must be refused and
// why, and what a done command leaves (the whole sale, field by field, for
// the commands that change no price by a rule of the order); after it the
// sale must hold:
//   - a command is refused exactly when the account says so, with its
//     message; a refused command leaves the total and every field of every
//     line and term as they were;
//   - its lines add up exactly to its total, each in the format; no line is
//     priced below zero or below its lowest price;
//   - a done command changes only the lines it names, and on those only
//     what a command may change (never a barcode, list or cost price, tax
//     rate, lowest price, salesman but by the salesman's commands...);
//   - a done order command leaves every line the amount the account gives
//     (the discount's shares and its remainder, the rate's prices, the
//     typed total or rounding scaled and its remainder placed), and the
//     order rate it means;
//   - a done line command leaves its line the quantity, price and amounts
//     it asks for;
//   - every line a done command changes has the cost, commission, profit and
//     points its arithmetic gives (sale_oracle.h); the others keep theirs;
//   - a gift stays a gift, its note its mark and its amount 0, under every
//     command but the gift's own cancel and a price the cashier gives it;
//   - the shop's rounding at checkout is never refused, and comes to the
//     rounded total exactly where some line can take it, else to the total
//     the lines came to;
//   - a checkout given up gives back every line that takes no discount.
//
// CORVANE_TEST_SEED=<n> runs another seed (SALE_MODEL_SEED too),
// SALE_MODEL_SALES=<n> another number of sales; a failure prints the seed,
// the sale and the command.
#include "sale_model/item_lines.h"
#include "sale_model/sale_model.h"

#include "own_arithmetic.h"
#include "sale_oracle.h"
#include "support/line_figures.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <algorithm>

namespace {

using namespace Own;

// Every field of a line that differs, by name; the last entry catches a
// field this list does not name.
QStringList Line_Differences(const Order_Money_Line& a, const Order_Money_Line& b)
{
    QStringList d;
    auto money = [&](const char* name, Currency x, Currency y) {
        if (x != y) d << QStringLiteral("%1 %2 -> %3").arg(QLatin1String(name), x.toPlainString(), y.toPlainString());
    };
    auto field = [&](const char* name, bool same) {
        if (!same) d << QLatin1String(name);
    };
    auto text = [&](const char* name, const QString& x, const QString& y) {
        if (x != y) d << QStringLiteral("%1 \"%2\" -> \"%3\"").arg(QLatin1String(name), x, y);
    };
    money("quantity", a.quantity, b.quantity);
    money("list price", a.listPrice, b.listPrice);
    money("price", a.price, b.price);
    money("rate", a.rate, b.rate);
    money("gross", a.gross, b.gross);
    money("discount", a.discount, b.discount);
    money("amount", a.amount, b.amount);
    for (int k = 0; k < 3; ++k) {
        money("tax rate", a.taxRates[k], b.taxRates[k]);
        money("tax", a.taxes[k], b.taxes[k]);
    }
    field("discountable", a.discountable == b.discountable);
    field("gift", a.gift == b.gift);
    field("gift card", a.giftCard == b.giftCard);
    field("tax free", a.taxFree == b.taxFree);
    field("remainder", a.remainder == b.remainder);
    field("lowest price", a.lowestPrice == b.lowestPrice);
    field("list price only", a.listPriceOnly == b.listPriceOnly);
    text("barcode", a.barcode, b.barcode);
    text("note", a.note, b.note);
    money("stock", a.stock, b.stock);
    money("cost price", a.costPrice, b.costPrice);
    field("commission per unit", a.commissionPerUnit == b.commissionPerUnit);
    field("points rules", a.pointsRules == b.pointsRules);
    money("cost", a.cost, b.cost);
    money("commission", a.commission, b.commission);
    money("profit", a.profit, b.profit);
    money("points", a.points, b.points);
    text("line key", a.lineKey, b.lineKey);
    text("name", a.name, b.name);
    text("unit", a.unit, b.unit);
    text("spec", a.spec, b.spec);
    text("item", a.itemId, b.itemId);
    text("article", a.articleNo, b.articleNo);
    text("category", a.category, b.category);
    text("brand", a.brand, b.brand);
    text("colour", a.colour, b.colour);
    text("size", a.size, b.size);
    text("material", a.material, b.material);
    text("origin", a.origin, b.origin);
    field("tax names", a.taxNames == b.taxNames);
    field("discount flag", a.discountFlag == b.discountFlag);
    field("commission flag", a.commissionFlag == b.commissionFlag);
    text("salesman", a.salesman, b.salesman);
    text("cashier", a.cashier, b.cashier);
    text("till", a.till, b.till);
    text("supplier", a.supplier, b.supplier);
    text("shop", a.shopName, b.shopName);
    field("price type", a.priceType == b.priceType);
    text("business type", a.businessType, b.businessType);
    text("member card", a.memberCard, b.memberCard);
    field("time", a.time == b.time);
    text("promo code", a.promoCode, b.promoCode);
    text("warehouse", a.warehouse, b.warehouse);
    money("purchase price", a.purchasePrice, b.purchasePrice);
    field("blank numbers", a.blankNumbers == b.blankNumbers);
    if (d.isEmpty() && !(a == b)) d << QStringLiteral("a field this test does not name");
    return d;
}

// What differs between two sales, or empty.
QString Sale_Difference(const Sale_Model& a, const Sale_Model& b)
{
    if (a.lines.size() != b.lines.size()) return QStringLiteral("%1 lines, now %2").arg(a.lines.size()).arg(b.lines.size());
    for (int i = 0; i < a.lines.size(); ++i)
        if (const QStringList d = Line_Differences(a.lines[i], b.lines[i]); !d.isEmpty())
            return QStringLiteral("line %1: %2").arg(i).arg(d.join(QStringLiteral(", ")));
    if (a.currentLine != b.currentLine) return QStringLiteral("current line %1 -> %2").arg(a.currentLine).arg(b.currentLine);
    if (!(a.terms == b.terms)) return QStringLiteral("the order terms");
    if (!(a.member == b.member)) return QStringLiteral("the member");
    if (!(a == b)) return QStringLiteral("a field of the sale this test does not name");
    return QString();
}

// What no command changes on a line: everything but its money, its marks,
// its stock figure and, under the salesman's commands, its salesman; under a
// promo code, its code.
QStringList Carried_Differences(const Order_Money_Line& before, const Order_Money_Line& after, bool salesman,
                                bool promo = false)
{
    Order_Money_Line moved = after;
    moved.quantity = before.quantity;
    moved.price = before.price;
    moved.rate = before.rate;
    moved.gross = before.gross;
    moved.discount = before.discount;
    moved.amount = before.amount;
    moved.taxes = before.taxes;
    moved.discountable = before.discountable;
    moved.gift = before.gift;
    moved.taxFree = before.taxFree;
    moved.note = before.note;
    moved.stock = before.stock;
    moved.cost = before.cost;
    moved.commission = before.commission;
    moved.profit = before.profit;
    moved.points = before.points;
    moved.discountFlag = before.discountFlag;
    moved.listPriceOnly = before.listPriceOnly;
    if (salesman) moved.salesman = before.salesman;
    if (promo) moved.promoCode = before.promoCode;
    return Line_Differences(before, moved);
}

// The sale as this test reads it: each line's amount in the format (gifts
// and gift cards as they are).
Raw Line_Amount(const Sale_Model& s, const Order_Money_Line& l)
{
    return Fixed(l) ? Raw_Of(l.amount) : Round_To(Raw_Of(l.amount), s.terms.moneyDecimals);
}

QString Numbers(const QList<int>& list)
{
    QStringList t;
    for (int v : list) t << QString::number(v);
    return QStringLiteral("(") + t.join(QLatin1Char(' ')) + QLatin1Char(')');
}

struct Command {
    // The order commands first (orderCommand()), then the line commands and
    // the commands on every line.
    enum Kind { Discount, Promo, Rate, Total, Rounding, Restore, Checkout_Rounding, Settle, Given_Up, Add, Step,
                Quantity, Price, Gift, Cancel_Gift, Return, Tax_Exempt, Discount_Switch, Edit, Salesman, Add_Lines,
                Remove, Clear, Cells, Note, Replace, Sell, Points_Switch, Commission_Switch, Stamp, Share_Points,
                Reprice, Shipping, Kind_Count } kind;
    int line = 0;
    Raw value = 0;
    int type = 0;
    Order_Money_Line added;
    QList<Order_Money_Line> addedLines;
    Line_Edit_Commit edit;
    QString salesman;
    Sale_Line_Stamp stamp;
    QList<std::optional<Line_Catalogue_Entry>> catalogue;
    bool orderCommand() const { return kind <= Given_Up; }
    static const char* Name(Kind k)
    {
        static const char* names[] = {"discount", "promo", "rate", "total", "rounding", "restore", "checkout rounding",
                                      "settle", "checkout given up", "add", "step", "quantity", "price", "gift",
                                      "cancel gift", "return", "tax exempt", "discount switch", "edit", "salesman",
                                      "add lines", "remove", "clear", "cells", "note", "replace", "sell",
                                      "points switch", "commission switch", "stamp", "share points", "reprice",
                                      "shipping"};
        static_assert(sizeof(names) / sizeof(names[0]) == Kind_Count);
        return names[k];
    }
    QString text() const
    {
        QString t = QStringLiteral("%1 line %2 value %3 type %4").arg(QLatin1String(Name(kind))).arg(line).arg(C(value).toPlainString()).arg(type);
        auto lineText = [](const Order_Money_Line& l) {
            return QStringLiteral(" (%1 x %2/%3 rate %4%5%6)").arg(l.quantity.toPlainString(), l.price.toPlainString(),
                                                                 l.listPrice.toPlainString(), l.rate.toPlainString())
                .arg(l.discountable ? "" : " n").arg(l.note.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(l.note));
        };
        if (kind == Add || kind == Replace || kind == Cells) t += lineText(added);
        for (const Order_Money_Line& l : addedLines) t += lineText(l);
        if (kind == Edit) {
            if (edit.salesmanOnly) t += QStringLiteral(" (salesman %1)").arg(edit.salesman);
            else
                t += QStringLiteral(" (q %1 price %2 amount %3 rate %4 discount %5)")
                         .arg(edit.quantity->toPlainString(), edit.price->toPlainString(), edit.amount->toPlainString(),
                              edit.rate->toPlainString(), edit.discount->toPlainString());
        }
        if (kind == Reprice)
            for (int i = 0; i < catalogue.size(); ++i) {
                if (!catalogue[i]) {
                    t += QStringLiteral(" [-]");
                    continue;
                }
                const Catalogue_Prices& p = catalogue[i]->prices;
                t += QStringLiteral(" [%1 %2 %3 %4 tax %5 c %6]").arg(p.retail.toPlainString(), p.member.toPlainString(),
                                                                  p.wholesale.toPlainString(), p.employee.toPlainString(),
                                                                  catalogue[i]->taxRates[0].toPlainString(),
                                                                  catalogue[i]->commissionPerUnit ? catalogue[i]->commissionPerUnit->toPlainString() : QStringLiteral("-"));
            }
        return t;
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
        t.priceType = chance(70) ? 0 : chance(60) ? 1 : 2 + int(m_rnd.bounded(2));
        if (chance(20)) t.shipping = C(money(0, 2000, t.moneyDecimals));
        if (chance(25)) t.maxDiscount = Currency::fromInt(t.discountType == 0 ? 5 + qint64(m_rnd.bounded(30)) : 60 + qint64(m_rnd.bounded(35)));
        t.rate = Currency::fromInt(t.discountType == 0 ? 0 : 100);
        if (chance(30)) s.member = Sale_Member{QStringLiteral("VIP%1").arg(m_rnd.bounded(100)), chance(50) ? Currency() : D(2), std::nullopt};
        // Now and then the commission the document grids keep.
        if (chance(25)) {
            s.traits.giftKeepsCommission = chance(50);
            s.traits.discountOnKeepsCommission = chance(50);
            s.traits.discountOffKeepsCommission = chance(50);
            s.traits.commissionSwitchRecomputes = chance(70);
        }
        m_taxed = chance(20);
        const int n = 1 + int(m_rnd.bounded(10));
        for (int i = 0; i < n; ++i) s.lines << line(t);
        s.currentLine = int(m_rnd.bounded(n + 1)) - 1;
        return s;
    }

    // A sale whose every line takes no discount: all sold, all returned or
    // both, now and then beside a gift card.
    Sale_Model noDiscountSale()
    {
        Sale_Model s = sale();
        s.lines.clear();
        const int sign = chance(40) ? 1 : chance(60) ? -1 : 0;
        const int n = 1 + int(m_rnd.bounded(4));
        for (int i = 0; i < n; ++i) s.lines << line(s.terms, false, 82 + int(m_rnd.bounded(8)), sign);
        if (chance(40)) s.lines.insert(int(m_rnd.bounded(n + 1)), line(s.terms, false, 90));
        // Now and then gift cards alone, which no rounding can go onto.
        if (chance(15)) {
            s.lines.clear();
            for (int i = 1 + int(m_rnd.bounded(2)); i > 0; --i) s.lines << line(s.terms, false, 90);
        }
        s.currentLine = int(m_rnd.bounded(s.lines.size() + 1)) - 1;
        return s;
    }

    // A sale whose one discountable line is small beside lines that take no
    // discount (now and then a gift card): a rounding it cannot take whole.
    Sale_Model smallDiscountableSale()
    {
        Sale_Model s = sale();
        s.lines.clear();
        const int n = 1 + int(m_rnd.bounded(3));
        for (int i = 0; i < n; ++i) s.lines << line(s.terms, false, 82 + int(m_rnd.bounded(8)), 1);
        if (chance(25)) s.lines << line(s.terms, false, 90);
        Order_Money_Line small = line(s.terms, false, 40, 1);
        small.quantity = Currency::fromInt(1);
        small.stock = Currency::fromInt(99);
        small.listPrice = small.price = C(money(1, 49, s.terms.moneyDecimals));
        small.rate = C(No_Discount(s.terms.discountType));
        small.lowestPrice.reset();
        Follow(small);
        small.points = C(Own_Points(Raw_Of(small.amount), small.pointsRules).value);
        small.taxes = {};
        small.taxRates = {};
        small.taxFree = false;
        s.lines.insert(int(m_rnd.bounded(s.lines.size() + 1)), small);
        s.currentLine = int(m_rnd.bounded(s.lines.size() + 1)) - 1;
        return s;
    }

    // A tax-free member's sale with at least one free gift: every line but
    // a gift card entered exempt, without taxes; its note "免税", a gift's
    // "+" (made a gift later, it stays exempt).
    Sale_Model taxFreeMemberSale()
    {
        Sale_Model s = sale();
        s.member = Sale_Member{QStringLiteral("VIP%1").arg(m_rnd.bounded(100)), chance(50) ? Currency() : D(2), std::nullopt};
        QList<int> items;
        for (int i = 0; i < s.lines.size(); ++i)
            if (!s.lines[i].giftCard) items << i;
        if (items.isEmpty()) {
            s.lines << line(s.terms, false, 40);
            items << int(s.lines.size()) - 1;
        }
        bool gift = false;
        for (int i : items) gift = gift || s.lines[i].gift;
        if (!gift) {
            Order_Money_Line& l = s.lines[items[int(m_rnd.bounded(items.size()))]];
            l.gift = true;
            l.price = Currency();
            l.rate = C(s.terms.discountType == 1 ? 0 : 1000000);
            l.lowestPrice.reset();
            Follow(l);
        }
        for (int i : items) {
            Order_Money_Line& l = s.lines[i];
            l.taxFree = true;
            l.taxes = {};
            l.note = l.gift ? QStringLiteral("+") : QStringLiteral("免税");
            l.points = C(Own_Points(Raw_Of(l.amount), Rules_In(s, l)).value);
        }
        return s;
    }

    // The shop's rounding at checkout by one of its types.
    Command checkoutRounding()
    {
        Command c;
        c.kind = Command::Checkout_Rounding;
        c.type = int(m_rnd.bounded(6));
        return c;
    }

    // An order rate as the cashier types it.
    Command rateCommand(const Sale_Model& s)
    {
        Command c;
        c.kind = Command::Rate;
        c.value = rate(s.terms.discountType, 4000);
        return c;
    }

    Command command(const Sale_Model& s)
    {
        Command c;
        const int n = int(s.lines.size());
        c.line = n ? int(m_rnd.bounded(n)) : 0;
        const int places = s.terms.moneyDecimals;
        const int type = s.terms.discountType;
        Raw base = 0, total = 0;
        for (const Order_Money_Line& l : s.lines) {
            if (Base(l)) base += Raw_Of(l.gross);
            total += Line_Amount(s, l);
        }
        // An empty sale takes lines first; it is emptied now and then only.
        int kind = n == 0 ? (chance(70) ? Command::Add : Command::Add_Lines) : int(m_rnd.bounded(Command::Kind_Count));
        if (kind == Command::Clear && !chance(25)) kind = Command::Salesman;
        c.kind = Command::Kind(kind);
        switch (c.kind) {
        case Command::Discount:
            // Up to the whole base, now and then beyond it.
            c.value = Round_To(Raw(Wide(base) * Wide(m_rnd.bounded(chance(10) ? 150 : 60)) / 100), places);
            break;
        case Command::Promo:   // a promo code's amount off the sale
            c.value = Raw_Of(Currency::fromInt(qint64(1 + m_rnd.bounded(50))));
            break;
        case Command::Rate: c.value = rate(type, 4000); break;
        case Command::Total:
            // Between 40% and 105% of the total: below what the fixed lines
            // come to now and then.
            c.value = Round_To(Raw(Wide(total) * Wide(40 + m_rnd.bounded(66)) / 100), places);
            break;
        case Command::Rounding:
        case Command::Checkout_Rounding:
        case Command::Given_Up: c.type = int(m_rnd.bounded(6)); break;
        case Command::Restore:
        case Command::Settle:
        case Command::Gift:
        case Command::Cancel_Gift:
        case Command::Return:
        case Command::Sell:
        case Command::Remove:
        case Command::Clear: break;
        case Command::Add: c.added = line(s.terms, true); break;
        case Command::Add_Lines:
            // A return's or exchange's lines: returned now and then.
            for (int k = 1 + int(m_rnd.bounded(3)); k > 0; --k) c.addedLines << line(s.terms, true);
            break;
        case Command::Step: c.type = chance(50) ? 1 : -1; break;
        case Command::Quantity: c.value = quantity().raw(); break;
        case Command::Price: {
            const Order_Money_Line& l = s.lines.value(c.line);
            // Around the list price, below the lowest price now and then,
            // now and then below zero (a minus typed into the price).
            const Raw list = Raw_Of(l.listPrice);
            c.value = chance(5) ? -Round_To(Raw(Wide(list) * Wide(10 + m_rnd.bounded(50)) / 100), 2)
                                : Round_To(Raw(Wide(list) * Wide(20 + m_rnd.bounded(90)) / 100), 2);
            break;
        }
        case Command::Tax_Exempt:
        case Command::Discount_Switch:
        case Command::Points_Switch:
        case Command::Commission_Switch: c.type = chance(50); break;
        case Command::Edit: c.edit = edit(s, c.line); break;
        case Command::Salesman: c.salesman = QStringLiteral("S%1").arg(m_rnd.bounded(9)); break;
        case Command::Cells: c.added = typedRow(s, c.line); break;
        case Command::Note:
            // A note, now and then one that reads as a mark, or none.
            c.salesman = chance(15) ? QString() : chance(15) ? QStringLiteral("+") : QStringLiteral("备注%1").arg(m_rnd.bounded(9));
            break;
        case Command::Replace:
            // The line scanned again and grown by one, or another item in its
            // place.
            if (chance(50)) {
                c.added = s.lines[c.line];
                c.added.quantity += Currency::fromInt(1);
                c.added.stock -= Currency::fromInt(1);
                Follow(c.added);
            } else {
                c.added = line(s.terms, true);
            }
            break;
        case Command::Stamp: c.stamp = stamp(); break;
        case Command::Share_Points: c.value = money(0, 50000, 2); break;
        case Command::Shipping:
            // A fee typed: now and then below zero (a minus typed into the box).
            c.value = chance(20) ? -money(1, 2000, 2) : money(0, 5000, 2);
            break;
        case Command::Reprice:
            for (int i = 0; i < n; ++i) c.catalogue << catalogueEntry(s.lines[i]);
            break;
        case Command::Kind_Count: break;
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
    // An order or line rate as typed, in hundredths: mostly a discount,
    // now and then beyond the whole price (above 100 off, below 0 paid).
    Raw rate(int type, int lowestPaid)
    {
        if (type == 0) return money(0, chance(5) ? 15000 : 6000, 2);
        if (chance(5)) return money(0, 5000, 2) - 500000;
        return money(chance(5) ? 0 : lowestPaid, 10000, 2);
    }
    Currency quantity()
    {
        // Weighed goods to the gram now and then.
        if (chance(30)) return C(Raw(1 + m_rnd.bounded(5000)) * 10);
        return Currency::fromInt(Raw(1 + m_rnd.bounded(9)));
    }
    // The figures that follow a line's quantity and prices, as a line
    // command leaves them (cost, commission; the profit and points left as
    // they were made, which only a command changes).
    static void Follow(Order_Money_Line& l)
    {
        l.gross = C(Times(Raw_Of(l.quantity), Raw_Of(l.listPrice)));
        l.amount = C(Times(Raw_Of(l.quantity), Raw_Of(l.price)));
        l.discount = l.gross - l.amount;
        l.cost = C(Times(Raw_Of(l.costPrice), Raw_Of(l.quantity)));
        l.commission = C(Times(Raw_Of(l.commissionPerUnit.value_or(Currency())), Raw_Of(l.quantity)));
        l.profit = l.amount - l.cost - l.commission;
    }

    // kind: what the line is (below 0: one by chance; 82..89 a line that
    // takes no discount, 90 and above a gift card); sign: 1 sold, -1
    // returned, 0 either by chance.
    Order_Money_Line line(const Sale_Order_Terms& t, bool added = false, int forcedKind = -1, int sign = 0)
    {
        Order_Money_Line l;
        const int places = t.moneyDecimals;
        const int n = ++m_barcode;
        l.barcode = QStringLiteral("B%1").arg(n);
        l.name = QStringLiteral("商品%1").arg(n);
        l.itemId = QString::number(n);
        l.category = QStringLiteral("类%1").arg(n % 3);
        l.salesman = QStringLiteral("S%1").arg(n % 4);
        l.cashier = QStringLiteral("01");
        l.warehouse = QStringLiteral("总仓");
        l.time = QDateTime(QDate(2026, 12, 14), QTime(10, 30));
        const int kind = forcedKind >= 0 ? forcedKind : int(m_rnd.bounded(100));
        // Prices up to 999.99, now and then up to 99,999.99, now and then
        // the smallest the format shows.
        l.listPrice = chance(8) ? C(Unit(places)) : C(money(1, chance(10) ? 9999999 : 99999, places));
        l.quantity = quantity();
        l.price = l.listPrice;
        l.stock = Currency::fromInt(100) - l.quantity;
        // The points rule: the shop's ratio (money per point; 0 none), the
        // item's points (none when the item has no value), now and then the
        // category's ratio.
        const int shopRatio = int(m_rnd.bounded(4));
        l.pointsRules.shopRatio = Currency::fromInt(shopRatio == 3 ? 5 : shopRatio);
        if (!chance(20)) l.pointsRules.itemPoints = chance(60) ? Currency() : C(money(1, 300, 2));
        if (chance(15)) l.pointsRules.categoryRatio = C(money(1, 200, 2));
        if (chance(20)) l.pointsRules.earnsPoints = chance(50) ? Tri_Flag::True : Tri_Flag::False;
        if (kind >= 90 && !added) {   // a gift card sold
            l.giftCard = true;
            l.itemId = QStringLiteral("-1");
            l.quantity = D(1);
            l.discountFlag = Tri_Flag::True;
        } else {
            if (chance(70)) l.costPrice = C(Round_To(Raw(Wide(Raw_Of(l.listPrice)) * Wide(30 + m_rnd.bounded(60)) / 100), 2));
            l.purchasePrice = l.costPrice;
            if (chance(30)) l.commissionPerUnit = C(Round_To(Raw(Wide(Raw_Of(l.listPrice)) * Wide(m_rnd.bounded(5)) / 100), 2));
            if (sign < 0 || (sign == 0 && chance(15))) l.quantity = -l.quantity;   // returned
            if (kind < 25) {   // a member price
                l.price = C(Round_To(Raw(Wide(Raw_Of(l.listPrice)) * Wide(60 + m_rnd.bounded(40)) / 100), places));
            }
            if (kind >= 75 && kind < 82 && !added) {   // a free gift
                l.gift = true;
                l.note = QStringLiteral("+");
                l.price = D(0);
            }
            l.discountFlag = Tri_Flag::True;
            if (kind >= 82 && kind < 90) {
                l.discountable = false;
                l.discountFlag = Tri_Flag::False;
            }
            if (kind >= 70 && kind < 75) l.remainder = Order_Money_Line::Remainder::Last_Resort;
            if (kind >= 25 && kind < 35) l.note = QStringLiteral("SAVE");   // a promo code applied
            // A lowest price in cents, never above the price the line starts at
            // (a price of a few tenths of a cent would round it up past it).
            if (chance(20) && !l.gift)
                l.lowestPrice = std::min(l.price, C(Round_To(Raw(Wide(Raw_Of(l.price)) * Wide(30 + m_rnd.bounded(60)) / 100), 2)));
            if (m_taxed && chance(40)) {
                l.taxRates[0] = Currency::fromInt(qint64(m_rnd.bounded(18)));
                if (chance(30)) l.taxRates[1] = Currency::fromInt(qint64(m_rnd.bounded(6)));
                if (!l.gift && chance(20)) {
                    l.taxFree = true;
                    l.note = QStringLiteral("免税");
                }
            }
        }
        const double price = l.price.toDouble(), list = l.listPrice.toDouble();
        l.rate = D(l.listPrice == l.price || l.listPrice.isZero()
                       ? (t.discountType == 1 ? 100.0 : 0.0)
                       : (t.discountType == 1 ? price / list * 100.0 : (1.0 - price / list) * 100.0));
        // A line added at the order rate the cashier typed before scanning
        // it: its price from that rate, beyond the whole price now and then.
        if (added && l.discountable && chance(30)) {
            const Raw r = rate(t.discountType, 5000);
            l.rate = C(r);
            l.price = C(Rate_Price(Raw_Of(l.listPrice), r, t.discountType).value);
        }
        Follow(l);
        l.points = C(Own_Points(Raw_Of(l.amount), l.pointsRules).value);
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

    // What the line editor's OK gives a line: the salesman alone, or the
    // five values after a typed quantity, price or rate (a rate beyond the
    // whole price now and then, the price as the box shows it in the format
    // now and then).
    Line_Edit_Commit edit(const Sale_Model& s, int line)
    {
        Line_Edit_Commit e;
        const Order_Money_Line& l = s.lines.value(line);
        e.salesman = l.salesman;
        if (chance(20)) {
            e.salesmanOnly = true;
            e.salesman = QStringLiteral("E%1").arg(m_rnd.bounded(9));
            return e;
        }
        const int type = s.terms.discountType;
        const Raw list = Raw_Of(l.listPrice);
        Raw q = Raw_Of(l.quantity), price = Raw_Of(l.price), rate = Raw_Of(l.rate);
        // The quantity, the price, the rate, or the quantity and one of them.
        const int what = l.giftCard ? 0 : int(m_rnd.bounded(5));
        if (what == 0 || what >= 3) {
            // A gift card is sold by the piece.
            q = l.giftCard ? Raw_Of(Currency::fromInt(1 + qint64(m_rnd.bounded(3)))) : Raw_Of(quantity());
            if (Raw_Of(l.quantity) < 0) q = -q;
        }
        if (what == 1 || what == 4) {
            price = chance(5) ? -Round_To(Raw(Wide(list) * Wide(10 + m_rnd.bounded(50)) / 100), 2)
                              : Round_To(Raw(Wide(list) * Wide(20 + m_rnd.bounded(110)) / 100), 2);
            rate = Round_To(Derived_Rate(list, price, type).value, 0);
        } else if (what == 2 || what == 3) {
            rate = chance(15) ? Round_To(type == 0 ? money(10100, 15000, 2) : money(0, 5000, 2) - 500000, 0) : rate0(type);
            price = Rate_Price(list, rate, type).value;
            if (chance(50)) price = Round_To(price, s.terms.moneyDecimals);
        }
        const Raw amount = Times(q, price);
        e.quantity = C(q);
        e.price = C(price);
        e.rate = C(rate);
        e.amount = C(amount);
        e.discount = C(Times(q, list) - amount);
        return e;
    }
    Raw rate0(int type) { return Round_To(rate(type, 5000), 0); }

    // A line's row as the cashier left it after typing into a cell: its
    // note (the row's marks read again from it), its quantity or price with
    // the amounts the row shows for them, or a cell no money follows.
    Order_Money_Line typedRow(const Sale_Model& s, int line)
    {
        Order_Money_Line l = s.lines.value(line);
        switch (m_rnd.bounded(4)) {
        case 0: {
            l.note = chance(20) ? QStringLiteral("免税") : chance(20) ? QStringLiteral("+") : QStringLiteral("行%1").arg(m_rnd.bounded(9));
            // The row's marks read from it; the shop's lowest prices stay.
            const std::optional<Currency> lowest = l.lowestPrice;
            Mark_Sale_Line(l, true);
            l.lowestPrice = lowest;
            break;
        }
        case 1:
            // A gift card is sold by the piece.
            l.quantity = l.giftCard ? Currency::fromInt(1 + qint64(m_rnd.bounded(3))) : quantity();
            if (!l.giftCard && chance(15)) l.quantity = -l.quantity;
            Follow(l);
            break;
        case 2:
            l.price = C(Round_To(Raw(Wide(Raw_Of(l.listPrice)) * Wide(20 + m_rnd.bounded(110)) / 100), s.terms.moneyDecimals));
            l.rate = C(Derived_Rate(Raw_Of(l.listPrice), Raw_Of(l.price), s.terms.discountType).value);
            Follow(l);
            break;
        default:
            l.name = QStringLiteral("改名%1").arg(m_rnd.bounded(9));
            l.pointsRules.earnsPoints = chance(50) ? Tri_Flag::True : Tri_Flag::False;
            break;
        }
        return l;
    }

    // The values a stamp puts on every line: some of them.
    Sale_Line_Stamp stamp()
    {
        Sale_Line_Stamp t;
        if (chance(40)) t.salesman = QStringLiteral("S%1").arg(m_rnd.bounded(9));
        if (chance(30)) t.cashier = QStringLiteral("0%1").arg(m_rnd.bounded(9));
        if (chance(30)) t.till = QStringLiteral("T%1").arg(m_rnd.bounded(9));
        if (chance(30)) t.memberCard = QStringLiteral("VIP%1").arg(m_rnd.bounded(100));
        if (chance(40)) t.note = chance(20) ? QString() : QStringLiteral("小票备注%1").arg(m_rnd.bounded(9));
        if (chance(20)) t.promoCode = QStringLiteral("P%1").arg(m_rnd.bounded(9));
        if (chance(20)) t.time = QDateTime(QDate(2026, 12, 15), QTime(9, int(m_rnd.bounded(60))));
        t.noteKeepsMarks = chance(50);
        return t;
    }

    // What the catalogue holds now for a line's item: nothing now and then
    // (an item gone); its prices by type, 0 where the item has none; its
    // taxes; its commission per unit, now and then none.
    std::optional<Line_Catalogue_Entry> catalogueEntry(const Order_Money_Line& l)
    {
        if (chance(15)) return std::nullopt;
        Line_Catalogue_Entry e;
        const Raw list = Raw_Of(l.listPrice);
        auto price = [&](int percent) {
            return chance(percent) ? C(Round_To(Raw(Wide(list) * Wide(20 + m_rnd.bounded(100)) / 100), 2)) : Currency();
        };
        e.prices.retail = chance(80) ? l.listPrice : price(50);
        e.prices.member = price(60);
        e.prices.wholesale = price(50);
        e.prices.employee = price(40);
        if (chance(40)) {
            e.taxNames[0] = QStringLiteral("VAT");
            e.taxRates[0] = Currency::fromInt(qint64(m_rnd.bounded(18)));
            if (chance(30)) {
                e.taxNames[1] = QStringLiteral("城建");
                e.taxRates[1] = Currency::fromInt(qint64(m_rnd.bounded(6)));
            }
        }
        if (chance(60)) e.commissionPerUnit = C(Round_To(Raw(Wide(list) * Wide(m_rnd.bounded(5)) / 100), 2));
        return e;
    }
};

Sale_Command_Result Run(const Sale_Model& s, const Command& c)
{
    switch (c.kind) {
    case Command::Discount: return Set_Order_Discount(s, C(c.value));
    case Command::Promo: {
        // The code's amount off the sale, then every line marked with the
        // code, as the sales window applies it.
        Sale_Command_Result r = Set_Order_Discount(s, C(c.value));
        if (r.refused()) return r;
        const Sale_Command_Result marked = Mark_Sale_Promo_Code(r.sale, QStringLiteral("SAVE"));
        r.sale = marked.sale;
        for (int line : marked.changedLines)
            if (!r.changedLines.contains(line)) r.changedLines << line;
        std::sort(r.changedLines.begin(), r.changedLines.end());
        return r;
    }
    case Command::Rate: return Set_Order_Rate(s, C(c.value));
    case Command::Total: return Set_Order_Total(s, C(c.value));
    case Command::Rounding: return Round_Order_Total(s, c.type);
    case Command::Restore: return Restore_Order_Amounts(s);
    case Command::Checkout_Rounding: return Round_Order_Total(s, c.type, Rounding_By::Checkout);
    case Command::Add: return Add_Sale_Line(s, c.added);
    case Command::Step: return Step_Sale_Line_Quantity(s, c.line, c.type);
    case Command::Quantity: return Set_Sale_Line_Quantity(s, c.line, C(c.value));
    case Command::Price: return Set_Sale_Line_Price(s, c.line, C(c.value));
    case Command::Gift: return Set_Sale_Line_Gift(s, c.line);
    case Command::Cancel_Gift: return Cancel_Sale_Line_Gift(s, c.line);
    case Command::Return: return Return_Sale_Line(s, c.line);
    case Command::Tax_Exempt: return Set_Sale_Line_Tax_Exempt(s, c.line, c.type != 0);
    case Command::Discount_Switch: return Set_Sale_Line_Discountable(s, c.line, c.type != 0);
    case Command::Edit: return Commit_Sale_Line_Edit(s, c.line, c.edit);
    case Command::Salesman: return Set_Sale_Salesman(s, c.salesman);
    case Command::Settle: return Settle_Sale_Amounts(s);
    case Command::Given_Up: {
        // The checkout rounds the sale and the payment window is closed
        // unpaid, the sale as the checkout handed it over.
        const Sale_Command_Result rounded = Round_Order_Total(s, c.type, Rounding_By::Checkout);
        if (rounded.refused()) return rounded;
        Sale_Command_Result r = Give_Up_Checkout_Rounding(rounded.sale, s, rounded.sale);
        for (int line : rounded.changedLines)
            if (!r.changedLines.contains(line)) r.changedLines << line;
        std::sort(r.changedLines.begin(), r.changedLines.end());
        return r;
    }
    case Command::Add_Lines: return Add_Sale_Lines(s, c.addedLines);
    case Command::Remove: return Remove_Sale_Line(s, c.line);
    case Command::Clear: return Clear_Sale_Lines(s);
    case Command::Cells: return Set_Sale_Line_Cells(s, c.line, c.added);
    case Command::Note: return Set_Sale_Line_Note(s, c.line, c.salesman);
    case Command::Replace: return Replace_Sale_Line(s, c.line, c.added);
    case Command::Sell: return Sell_Sale_Line(s, c.line);
    case Command::Points_Switch: return Set_Sale_Line_Earns_Points(s, c.line, c.type != 0);
    case Command::Commission_Switch: return Set_Sale_Line_Earns_Commission(s, c.line, c.type != 0);
    case Command::Stamp: return Stamp_Sale_Lines(s, c.stamp);
    case Command::Share_Points: return Share_Sale_Points(s, C(c.value));
    case Command::Reprice: return Reprice_Sale_Lines(s, c.catalogue);
    case Command::Shipping: return Set_Sale_Shipping(s, C(c.value));
    case Command::Kind_Count: break;
    }
    return {s, QString(), Sale_Refusal::None, {}, {}};
}

// The price a line's rate gives it as it is sold again or takes the
// discount again: its own price where the rate is the one that price
// makes, else the rate's price. exact: that price before the line keeps it.
Rounded Price_Of_Rate(const Order_Money_Line& l, int type, bool* unsure, Exact_Price* exact = nullptr)
{
    const Raw list = Raw_Of(l.listPrice), price = Raw_Of(l.price), rate = Raw_Of(l.rate);
    const Rounded own = Derived_Rate(list, price, type);
    if (list != 0 && (own.value == rate) != (own.other == rate)) *unsure = true;
    if (list != 0 && own.value == rate) {
        if (exact) *exact = Kept_Price(price);
        return {price, price};
    }
    if (exact) *exact = Rate_Price_Exact(list, rate, type);
    return Rate_Price(list, rate, type);
}

// What a line command must do, and the line it leaves (its quantity and
// price, whether it is a gift, its commission and the price its profit is
// computed at), by the rules of sale_oracle.h.
struct Line_Expected {
    Expected e;
    Raw quantity = 0, price = 0;
    bool priceKnown = true;
    bool gift = false;
    // The commission: the line's own (the tax switch, a command that keeps
    // it), none (a gift), or the item's per unit x quantity.
    enum class Commission { Kept, None, Per_Unit } commission = Commission::Per_Unit;
    bool profitKept = false;       // the tax switch leaves the profit
    Exact_Price profitPrice;       // else the profit is computed at this price
};
Line_Expected Expect_Line(const Sale_Model& s, const Command& c)
{
    Line_Expected x;
    const Sale_Order_Terms& t = s.terms;
    const int type = t.discountType;
    // The salesman alone changes nothing the line check reads.
    if (c.kind == Command::Salesman || (c.kind == Command::Edit && c.edit.salesmanOnly)) return x;
    if (c.kind == Command::Add) {
        const Order_Money_Line& l = c.added;
        Line_Check_Input in{Raw_Of(l.price), Raw_Of(l.price), Raw_Of(l.rate), false, Raw_Of(l.quantity), l.gift, l.discountable};
        x.e.refusal = Line_Refusal(l, in, t, &x.e.unsure);
        return x;
    }
    const Order_Money_Line& l = s.lines[c.line];
    if (l.giftCard && c.kind != Command::Edit) {
        x.e.unchanged = true;
        return x;
    }
    Line_Check_Input in{Raw_Of(l.price), Raw_Of(l.price), Raw_Of(l.rate), false, Raw_Of(l.quantity), l.gift, l.discountable};
    bool unsure = false;
    // A gift stays one but for its own cancel and a price the cashier gives
    // it.
    bool gift = l.gift;
    Exact_Price exact;
    bool exactKnown = true;
    switch (c.kind) {
    case Command::Step: in.quantity += Raw_Of(Currency::fromInt(c.type)); break;
    case Command::Quantity: in.quantity = c.value; break;
    case Command::Price:
        in.price = in.priceOther = c.value;
        gift = gift && c.value == 0;
        if (Raw_Of(l.listPrice) != 0) {
            const Rounded r = Derived_Rate(Raw_Of(l.listPrice), c.value, type);
            in.rate = r.value;
            if (Beyond_Whole_Price(r.value, type) != Beyond_Whole_Price(r.other, type)) unsure = true;
        }
        break;
    case Command::Gift:
        in.price = in.priceOther = 0;
        gift = true;
        x.commission = s.traits.giftKeepsCommission ? Line_Expected::Commission::Kept : Line_Expected::Commission::None;
        break;
    case Command::Cancel_Gift:
    case Command::Sell: {
        const Rounded p = Price_Of_Rate(l, type, &unsure, &exact);
        in.price = p.value;
        in.priceOther = p.other;
        in.quantity = Abs(in.quantity);
        gift = false;
        break;
    }
    case Command::Return: in.quantity = -Abs(in.quantity); break;
    case Command::Tax_Exempt:
        x.commission = Line_Expected::Commission::Kept;
        x.profitKept = true;
        break;
    case Command::Discount_Switch: {
        in.discountable = c.type != 0;
        const bool keeps = in.discountable ? s.traits.discountOnKeepsCommission : s.traits.discountOffKeepsCommission;
        if (keeps) x.commission = Line_Expected::Commission::Kept;
        if (gift) {
            in.price = in.priceOther = 0;
        } else if (in.discountable) {
            const Rounded p = Price_Of_Rate(l, type, &unsure, &exact);
            in.price = p.value;
            in.priceOther = p.other;
        } else {
            in.price = in.priceOther = Raw_Of(l.listPrice);
        }
        break;
    }
    case Command::Edit:
        if (c.edit.salesmanOnly) break;
        in.quantity = Raw_Of(*c.edit.quantity);
        in.price = in.priceOther = Raw_Of(*c.edit.price);
        in.rate = Raw_Of(*c.edit.rate);
        gift = gift && in.price == 0;
        break;
    default: break;
    }
    if (c.kind != Command::Cancel_Gift && c.kind != Command::Sell && !(c.kind == Command::Discount_Switch && in.discountable && !gift)) {
        exact = Kept_Price(in.price);
        exactKnown = in.price == in.priceOther;
    }
    in.gift = gift;
    // The discount switch sets the list-price rule where the line has one.
    Order_Money_Line checked = l;
    if (c.kind == Command::Discount_Switch && checked.listPriceOnly) checked.listPriceOnly = !in.discountable;
    x.e.refusal = Line_Refusal(checked, in, t, &unsure);
    x.e.unsure = unsure;
    x.quantity = in.quantity;
    x.price = in.price;
    x.priceKnown = in.price == in.priceOther;
    x.gift = gift;
    x.profitPrice = exact;
    x.profitPrice.sure = exactKnown && !unsure;
    return x;
}

Expected Expect(const Sale_Model& s, const Command& c, Line_Expected* line)
{
    switch (c.kind) {
    case Command::Discount:
    case Command::Promo: return Expect_Order(s, Order_Kind::Discount, c.value, 0);
    case Command::Rate: return Expect_Order(s, Order_Kind::Rate, c.value, 0);
    case Command::Total: return Expect_Order(s, Order_Kind::Total, c.value, 0);
    case Command::Rounding: return Expect_Order(s, Order_Kind::Rounding, 0, c.type);
    case Command::Restore: return Expect_Order(s, Order_Kind::Restore, 0, 0);
    case Command::Checkout_Rounding: return Expect_Order(s, Order_Kind::Checkout_Rounding, 0, c.type);
    case Command::Settle: return Expect_Order(s, Order_Kind::Settle, 0, 0);
    case Command::Given_Up: return Expect_Given_Up(s, c.type);
    default: break;
    }
    *line = Expect_Line(s, c);
    return line->e;
}

// A line's cost, commission, points and profit as its arithmetic gives
// them: the commission given, the profit at the price given (not checked
// when the price is not sure); an empty text when they agree.
QString Line_Figures_Broken(const Sale_Model& sale, const Order_Money_Line& a, Raw commission, const Exact_Price& price,
                            bool commissionGiven)
{
    const Raw q = Raw_Of(a.quantity);
    if (Raw_Of(a.cost) != Times(Raw_Of(a.costPrice), q))
        return QStringLiteral("cost %1 at %2 x %3").arg(a.cost.toPlainString(), a.costPrice.toPlainString(), a.quantity.toPlainString());
    if (!commissionGiven) commission = Times(commission, q);
    if (Raw_Of(a.commission) != commission)
        return QStringLiteral("commission %1, not %2").arg(a.commission.toPlainString(), C(commission).toPlainString());
    const Rounded points = Own_Points(Raw_Of(a.amount), Rules_In(sale, a));
    if (Raw_Of(a.points) != points.value && Raw_Of(a.points) != points.other)
        return QStringLiteral("points %1 on %2, not %3").arg(a.points.toPlainString(), a.amount.toPlainString(), C(points.value).toPlainString());
    if (!price.sure) return QString();
    const Rounded profit = Own_Profit(price, Raw_Of(a.costPrice), q, Raw_Of(a.commission));
    if (Raw_Of(a.profit) != profit.value && Raw_Of(a.profit) != profit.other)
        return QStringLiteral("profit %1, not %2 (price %3, cost price %4, quantity %5, commission %6)")
            .arg(a.profit.toPlainString(), C(profit.value).toPlainString(), a.price.toPlainString(), a.costPrice.toPlainString(),
                 a.quantity.toPlainString(), a.commission.toPlainString());
    return QString();
}

// What must hold after one command; an empty text when it does. unsure:
// the account could not tell the outcome.
// The whole result the rules give the commands that change no price by a
// rule of the order (sale_oracle.h); none for the others.
std::optional<Exact_Expected> Expect_Exact(const Sale_Model& s, const Command& c)
{
    switch (c.kind) {
    case Command::Add_Lines: return Expect_Add_Lines(s, c.addedLines);
    case Command::Remove: return Expect_Remove(s, c.line);
    case Command::Clear: return Expect_Clear(s);
    case Command::Cells: return Expect_Cells(s, c.line, c.added);
    case Command::Note: return Expect_Note(s, c.line, c.salesman);
    case Command::Replace: return Expect_Replace(s, c.line, c.added);
    case Command::Points_Switch: return Expect_Points_Switch(s, c.line, c.type != 0);
    case Command::Commission_Switch: return Expect_Commission_Switch(s, c.line, c.type != 0);
    case Command::Stamp: return Expect_Stamp(s, c.stamp);
    case Command::Share_Points: return Expect_Share_Points(s, c.value);
    case Command::Reprice: return Expect_Reprice(s, c.catalogue);
    case Command::Shipping: return Expect_Shipping(s, c.value);
    default: return std::nullopt;
    }
}

// The result against the whole sale the rules give: refused exactly when
// they say, with their message and the sale as it was; done, every field of
// every line and term as they give it (a value binary arithmetic may keep a
// hair off, either), the lines named as changed and as refused.
QString Exact_Broken(const Sale_Model& before, const Exact_Expected& e, const Sale_Command_Result& r, bool* unsure)
{
    *unsure = e.unsure;
    if (!e.unsure && r.refusal != e.refusal) {
        if (!e.refusal.isEmpty()) return QStringLiteral("must be refused with \"%1\", yet \"%2\"").arg(e.refusal, r.refusal);
        return QStringLiteral("must be done, yet refused with \"%1\"").arg(r.refusal);
    }
    QList<int> refused;
    for (const Refused_Line& l : r.refusedLines) refused << l.position;
    if (r.refused()) {
        if (const QString d = Sale_Difference(before, r.sale); !d.isEmpty())
            return QStringLiteral("refused (%1), yet changed: %2").arg(r.refusal, d);
        if (!r.changedLines.isEmpty()) return QStringLiteral("refused, yet lines named as changed");
        if (!e.unsure && refused != e.refused) return QStringLiteral("refused lines %1, not %2").arg(Numbers(refused), Numbers(e.refused));
        return QString();
    }
    if (e.unsure) return QString();
    Sale_Model wanted = e.sale;
    for (const Alternative& alt : e.alternatives) {
        Order_Money_Line got = r.sale.lines.value(alt.line);
        if (alt.line < wanted.lines.size() && Raw_Of(alt.field(got)) == alt.other) alt.field(wanted.lines[alt.line]) = C(alt.other);
    }
    if (const QString d = Sale_Difference(wanted, r.sale); !d.isEmpty()) return QStringLiteral("not the sale the rules give: %1").arg(d);
    QList<int> changed = r.changedLines;
    std::sort(changed.begin(), changed.end());
    if (changed != e.changed) return QStringLiteral("lines %1 named as changed, not %2").arg(Numbers(changed), Numbers(e.changed));
    if (refused != e.refused) return QStringLiteral("lines %1 refused, not %2").arg(Numbers(refused), Numbers(e.refused));
    return QString();
}

QString Broken(const Sale_Model& before, const Command& c, const Sale_Command_Result& r, bool* unsure)
{
    if (const std::optional<Exact_Expected> exact = Expect_Exact(before, c)) return Exact_Broken(before, *exact, r, unsure);
    const Sale_Model& after = r.sale;
    const Sale_Order_Terms& t = before.terms;
    const Raw unit = Unit(t.moneyDecimals);
    Line_Expected line;
    const Expected e = Expect(before, c, &line);
    *unsure = e.unsure;

    // Refused exactly when the rules say, for their reason.
    if (!e.unsure && r.refusal != e.refusal) {
        if (e.refused()) return QStringLiteral("must be refused with \"%1\", yet \"%2\"").arg(e.refusal, r.refusal);
        return QStringLiteral("must be done, yet refused with \"%1\"").arg(r.refusal);
    }
    // A refused command changes nothing: not the total, not one field.
    if (r.refused()) {
        Order_Account was(before), now(after);
        was.standing();
        now.standing();
        if (was.total() != now.total())
            return QStringLiteral("refused (%1), the total moved from %2 to %3").arg(r.refusal, C(was.total()).toPlainString(), C(now.total()).toPlainString());
        if (const QString d = Sale_Difference(before, after); !d.isEmpty())
            return QStringLiteral("refused (%1), yet changed: %2").arg(r.refusal, d);
        if (!r.changedLines.isEmpty()) return QStringLiteral("refused, yet lines named as changed");
        return QString();
    }

    // A gift stays a gift, its note its mark and its amount 0, but for its
    // own cancel and a price the cashier gives it.
    for (int i = 0; i < before.lines.size() && i < after.lines.size(); ++i) {
        const Order_Money_Line &b = before.lines[i], &a = after.lines[i];
        if (!b.gift) continue;
        const bool own = i == c.line
                      && (c.kind == Command::Cancel_Gift || c.kind == Command::Sell || (c.kind == Command::Price && c.value != 0)
                          || (c.kind == Command::Edit && !c.edit.salesmanOnly && Raw_Of(*c.edit.price) != 0));
        if (own) continue;
        if (!a.gift || a.note != b.note || Raw_Of(a.price) != 0 || Raw_Of(a.amount) != 0)
            return QStringLiteral("line %1 was a gift (\"%2\"), now %3 at %4, amount %5, note \"%6\"")
                .arg(i).arg(b.note, a.gift ? QStringLiteral("a gift") : QStringLiteral("no gift"), a.price.toPlainString(),
                            a.amount.toPlainString(), a.note);
    }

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
    // other line is as it was; on every line what no command changes stays.
    const int kept = int(qMin(before.lines.size(), after.lines.size()));
    if (after.lines.size() != before.lines.size() + (c.kind == Command::Add ? 1 : 0))
        return QStringLiteral("%1 lines became %2").arg(before.lines.size()).arg(after.lines.size());
    for (int i = 0; i < kept; ++i) {
        if (!r.changedLines.contains(i))
            if (const QStringList d = Line_Differences(before.lines[i], after.lines[i]); !d.isEmpty())
                return QStringLiteral("line %1 changed but not named as changed: %2").arg(i).arg(d.join(QStringLiteral(", ")));
        const bool salesman = c.kind == Command::Salesman || (c.kind == Command::Edit && c.line == i);
        if (const QStringList d = Carried_Differences(before.lines[i], after.lines[i], salesman, c.kind == Command::Promo);
            !d.isEmpty())
            return QStringLiteral("line %1: a command changed %2").arg(i).arg(d.join(QStringLiteral(", ")));
    }
    for (int i = kept; i < after.lines.size(); ++i)
        if (!r.changedLines.contains(i)) return QStringLiteral("line %1 added but not named as changed").arg(i);
    if (e.unchanged && !e.unsure)
        if (const QString d = Sale_Difference(before, after); !d.isEmpty())
            return QStringLiteral("must change nothing, yet %1").arg(d);

    if (c.orderCommand()) {
        // Gifts, gift cards and lines without discount keep their amounts
        // (but an item line rounded at checkout in a sale without a
        // discountable line).
        Order_Account was(before);
        was.standing();
        const bool itemLines = c.kind == Command::Checkout_Rounding;
        for (int i = 0; i < before.lines.size(); ++i) {
            const Order_Money_Line &b = before.lines[i], &a = after.lines[i];
            if (Base(b) || (itemLines && !Fixed(b))) continue;
            if (Line_Amount(before, b) != Line_Amount(after, a) || Raw_Of(b.price) != Raw_Of(a.price))
                return QStringLiteral("line %1 (gift, gift card or no discount) changed").arg(i);
        }
        // A line whose money moved has the cost, commission, points and
        // profit of its new price and amount; the others keep theirs.
        for (int i = 0; i < after.lines.size(); ++i) {
            const Order_Money_Line &b = before.lines[i], &a = after.lines[i];
            const bool moved = a.price != b.price || a.rate != b.rate || a.gross != b.gross || a.discount != b.discount
                            || a.amount != b.amount || a.taxes != b.taxes;
            if (!moved) {
                if (a.cost != b.cost || a.commission != b.commission || a.profit != b.profit || a.points != b.points)
                    return QStringLiteral("line %1: its money stayed, yet cost, commission, profit or points moved").arg(i);
                continue;
            }
            const Exact_Price price = e.priced && !e.unsure ? e.prices.value(i) : Exact_Price{0, 1, false};
            if (const QString d = Line_Figures_Broken(before, a, Raw_Of(a.commissionPerUnit.value_or(Currency())), price, false);
                !d.isEmpty())
                return QStringLiteral("line %1 %2").arg(i).arg(d);
        }
        // The rounding comes to the rounded total exactly.
        if ((c.kind == Command::Rounding || c.kind == Command::Checkout_Rounding) && !e.unsure && e.priced) {
            const Raw rounded = Round_To(Round_By_Type(was.total(), c.type), t.moneyDecimals);
            if (Raw_Of(p.total) != rounded)
                return QStringLiteral("rounded by %1 to %2, yet due %3").arg(c.type).arg(C(rounded).toPlainString(), p.total.toPlainString());
        }
        if (e.unsure || !e.priced) return QString();
        // Every line the amount the rules give it, and the rate it means.
        for (int i = 0; i < after.lines.size(); ++i)
            if (Raw_Of(after.lines[i].amount) != e.amounts[i]) {
                QStringList got, due;
                for (int k = 0; k < after.lines.size(); ++k) {
                    got << after.lines[k].amount.toPlainString();
                    due << C(e.amounts[k]).toPlainString();
                }
                return QStringLiteral("line %1 comes to %2, not %3 (lines %4, due %5)")
                    .arg(i).arg(after.lines[i].amount.toPlainString(), C(e.amounts[i]).toPlainString(), got.join(' '), due.join(' '));
            }
        if (Raw_Of(after.terms.rate) != e.rate)
            return QStringLiteral("the order rate %1, not %2").arg(after.terms.rate.toPlainString(), C(e.rate).toPlainString());
        if (e.discountOfLines && after.terms.discount != Sum_Sale_Lines(after).lineDiscounts)
            return QStringLiteral("the order discount %1, the lines' discounts %2")
                .arg(after.terms.discount.toPlainString(), Sum_Sale_Lines(after).lineDiscounts.toPlainString());
        if (c.kind == Command::Total && Raw_Of(p.total) != Round_To(c.value, t.moneyDecimals))
            return QStringLiteral("typed total %1, due %2").arg(C(c.value).toPlainString(), p.total.toPlainString());
        return QString();
    }

    // A done line command leaves its line what it asks for.
    if (c.kind == Command::Add) {
        if (const QStringList d = Line_Differences(c.added, after.lines.last()); !d.isEmpty())
            return QStringLiteral("the line added is not the line given: %1").arg(d.join(QStringLiteral(", ")));
        return QString();
    }
    if (c.kind == Command::Salesman) {
        for (const Order_Money_Line& l : after.lines)
            if (l.salesman != c.salesman) return QStringLiteral("a line kept salesman %1").arg(l.salesman);
        return QString();
    }
    if (e.unchanged || e.unsure) return QString();
    const Order_Money_Line& b = before.lines[c.line];
    const Order_Money_Line& a = after.lines[c.line];
    if (c.kind == Command::Edit && c.edit.salesmanOnly) {
        Order_Money_Line same = a;
        same.salesman = b.salesman;
        if (a.salesman != c.edit.salesman) return QStringLiteral("the salesman is %1, not %2").arg(a.salesman, c.edit.salesman);
        if (const QStringList d = Line_Differences(b, same); !d.isEmpty())
            return QStringLiteral("the salesman's edit changed %1").arg(d.join(QStringLiteral(", ")));
        return QString();
    }
    if (Raw_Of(a.quantity) != line.quantity)
        return QStringLiteral("line %1 quantity %2, not %3").arg(c.line).arg(a.quantity.toPlainString(), C(line.quantity).toPlainString());
    if (line.priceKnown && Raw_Of(a.price) != line.price)
        return QStringLiteral("line %1 price %2, not %3").arg(c.line).arg(a.price.toPlainString(), C(line.price).toPlainString());
    if (Raw_Of(a.cost) != Times(Raw_Of(a.costPrice), Raw_Of(a.quantity)))
        return QStringLiteral("line %1 cost %2 at %3 x %4").arg(c.line).arg(a.cost.toPlainString(), a.costPrice.toPlainString(), a.quantity.toPlainString());
    switch (c.kind) {
    case Command::Step:
    case Command::Quantity:
    case Command::Price:
    case Command::Return:
        if (Raw_Of(a.amount) != Times(Raw_Of(a.price), Raw_Of(a.quantity)) || Raw_Of(a.gross) != Times(Raw_Of(a.listPrice), Raw_Of(a.quantity))
            || Raw_Of(a.commission) != Times(Raw_Of(a.commissionPerUnit.value_or(Currency())), Raw_Of(a.quantity)))
            return QStringLiteral("line %1: amount %2, gross %3, commission %4 at %5 x %6").arg(c.line)
                .arg(a.amount.toPlainString(), a.gross.toPlainString(), a.commission.toPlainString(), a.price.toPlainString(), a.quantity.toPlainString());
        break;
    case Command::Gift:
        if (!a.gift || Raw_Of(a.amount) != 0 || Raw_Of(p.lines[c.line].amount) != 0 || a.discount != a.gross)
            return QStringLiteral("a gift still costs something");
        break;
    case Command::Cancel_Gift:
    case Command::Sell:
        // Sold: no gift, its note gone but a tax exemption's mark.
        if (a.gift || a.note != (a.taxFree ? QStringLiteral("免税") : QString()))
            return QStringLiteral("line %1 sold, yet %2 with note \"%3\"").arg(c.line).arg(a.gift ? "a gift" : "no gift", a.note);
        break;
    case Command::Edit:
        if (a.amount != *c.edit.amount || a.rate != *c.edit.rate || a.discount != *c.edit.discount
            || a.gross != *c.edit.amount + *c.edit.discount || a.salesman != c.edit.salesman)
            return QStringLiteral("the edit's values are not the line's");
        break;
    default: break;
    }
    // Its commission, profit and points.
    Raw commission = Times(Raw_Of(a.commissionPerUnit.value_or(Currency())), Raw_Of(a.quantity));
    if (line.commission == Line_Expected::Commission::Kept) commission = Raw_Of(b.commission);
    if (line.commission == Line_Expected::Commission::None) commission = 0;
    if (line.profitKept && a.profit != b.profit)
        return QStringLiteral("line %1: the profit moved from %2 to %3").arg(c.line).arg(b.profit.toPlainString(), a.profit.toPlainString());
    Exact_Price price = line.profitPrice;
    if (line.profitKept) price.sure = false;
    if (const QString d = Line_Figures_Broken(before, a, commission, price, true); !d.isEmpty())
        return QStringLiteral("line %1 %2").arg(c.line).arg(d);
    return QString();
}

// A held sale taken back, as the take-back window puts it on the sale: each
// line as its row holds it (the note says whether it is a gift or tax
// exempt), read into a line and added to an empty sale of the same terms
// and member through the line check; the shop sells below cost.
Sale_Command_Result Take_Back(const Sale_Model& held)
{
    Sale_Model empty = held;
    empty.lines.clear();
    empty.currentLine = -1;
    Sale_Command_Result taken{empty, QString(), Sale_Refusal::None, {}, {}};
    for (const Order_Money_Line& l : held.lines) {
        Order_Money_Line row = l;
        row.gift = row.taxFree = false;
        Mark_Sale_Line(row, true);
        const Sale_Command_Result r = Add_Sale_Line(taken.sale, row);
        if (r.refused()) return r;
        taken.sale = r.sale;
        taken.changedLines << r.changedLines;
    }
    return taken;
}

// A held sale comes back whole: every line as held, a gift exactly where
// its row holds a gift's mark at a price of 0.
QString Taken_Back_Broken(const Sale_Model& held, const Sale_Command_Result& r)
{
    if (r.refused()) return QStringLiteral("refused: %1").arg(r.refusal);
    if (r.sale.lines.size() != held.lines.size())
        return QStringLiteral("%1 lines held, %2 back").arg(held.lines.size()).arg(r.sale.lines.size());
    for (int i = 0; i < held.lines.size(); ++i) {
        const Order_Money_Line &h = held.lines[i], &a = r.sale.lines[i];
        const QString mark = h.note.trimmed();
        const bool gift = (mark == QStringLiteral("+") || mark == QStringLiteral("赠品")) && Raw_Of(h.price) == 0;
        if (a.gift != gift) return QStringLiteral("line %1 (\"%2\" at %3) came back %4").arg(i).arg(h.note, h.price.toPlainString(), a.gift ? "a gift" : "no gift");
        if (a.note != h.note || a.price != h.price || a.amount != h.amount || a.quantity != h.quantity)
            return QStringLiteral("line %1 came back changed").arg(i);
    }
    return QString();
}

// The member's exemption and an order rate on a taken-back sale: every held
// gift still a gift at 0 with its mark, every line the amount the rate
// gives the sale whose gifts are the held ones.
QString Held_Gifts_Broken(const Sale_Model& held, const Sale_Model& beforeRate, const Command& rate,
                          const Sale_Command_Result& r)
{
    Sale_Model own = beforeRate;
    for (int i = 0; i < held.lines.size(); ++i)
        if (held.lines[i].gift) own.lines[i].gift = true;
    const Expected e = Expect_Order(own, Order_Kind::Rate, rate.value, 0);
    for (int i = 0; i < held.lines.size(); ++i) {
        const Order_Money_Line& a = r.sale.lines[i];
        if (held.lines[i].gift && (!a.gift || Raw_Of(a.price) != 0 || Raw_Of(a.amount) != 0 || a.note != held.lines[i].note))
            return QStringLiteral("the held gift %1 now %2 at %3, amount %4, note \"%5\"")
                .arg(i).arg(a.gift ? "a gift" : "no gift", a.price.toPlainString(), a.amount.toPlainString(), a.note);
    }
    if (e.unsure || r.refused() != e.refused()) return QString();
    if (!e.priced) return QString();
    Raw due = Raw_Of(own.terms.shipping);
    for (int i = 0; i < e.amounts.size(); ++i) {
        if (Raw_Of(r.sale.lines[i].amount) != e.amounts[i])
            return QStringLiteral("line %1 comes to %2, not %3").arg(i).arg(r.sale.lines[i].amount.toPlainString(), C(e.amounts[i]).toPlainString());
        due += e.amounts[i];
    }
    for (const Order_Money_Line& l : own.lines)
        if (!l.taxFree) due += Raw_Of(l.taxes[0]) + Raw_Of(l.taxes[1]) + Raw_Of(l.taxes[2]);
    if (Raw_Of(r.sale.priced().total) != due)
        return QStringLiteral("due %1, not %2").arg(r.sale.priced().total.toPlainString(), C(due).toPlainString());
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

// A refusal as the run counts it: the operator's limits and the lowest
// prices of every line each as one.
QString Reason_Of(const QString& refusal)
{
    if (refusal.endsWith(QStringLiteral("商品售价低于进价，不能销售!"))) return QStringLiteral("a lowest price");
    if (refusal.startsWith(QStringLiteral("打折比率")) && refusal != Whole_Price_Text(0) && refusal != Whole_Price_Text(1))
        return QStringLiteral("the operator's limit");
    return refusal;
}

// Every command of the open sale (sale_model.h) and the commands of this
// test that run it. A command this test cannot run would be named here with
// the reason, and no kinds; there is none.
struct Model_Command {
    const char* name;
    QList<Command::Kind> kinds;
    const char* notGenerated = nullptr;
};
const QList<Model_Command>& Model_Commands()
{
    static const QList<Model_Command> table = {
        {"Settle_Sale_Amounts", {Command::Settle}},
        {"Set_Order_Discount", {Command::Discount, Command::Promo}},
        {"Set_Order_Rate", {Command::Rate}},
        {"Set_Order_Total", {Command::Total}},
        {"Round_Order_Total", {Command::Rounding, Command::Checkout_Rounding, Command::Given_Up}},
        {"Give_Up_Checkout_Rounding", {Command::Given_Up}},
        {"Restore_Order_Amounts", {Command::Restore}},
        {"Add_Sale_Line", {Command::Add}},
        {"Add_Sale_Lines", {Command::Add_Lines}},
        {"Remove_Sale_Line", {Command::Remove}},
        {"Clear_Sale_Lines", {Command::Clear}},
        {"Set_Sale_Line_Cells", {Command::Cells}},
        {"Set_Sale_Line_Note", {Command::Note}},
        {"Replace_Sale_Line", {Command::Replace}},
        {"Step_Sale_Line_Quantity", {Command::Step}},
        {"Set_Sale_Line_Quantity", {Command::Quantity}},
        {"Set_Sale_Line_Price", {Command::Price}},
        {"Set_Sale_Line_Gift", {Command::Gift}},
        {"Cancel_Sale_Line_Gift", {Command::Cancel_Gift}},
        {"Sell_Sale_Line", {Command::Sell}},
        {"Return_Sale_Line", {Command::Return}},
        {"Set_Sale_Line_Discountable", {Command::Discount_Switch}},
        {"Set_Sale_Line_Earns_Points", {Command::Points_Switch}},
        {"Set_Sale_Line_Tax_Exempt", {Command::Tax_Exempt}},
        {"Set_Sale_Line_Earns_Commission", {Command::Commission_Switch}},
        {"Commit_Sale_Line_Edit", {Command::Edit}},
        {"Set_Sale_Salesman", {Command::Salesman}},
        {"Stamp_Sale_Lines", {Command::Stamp}},
        {"Mark_Sale_Promo_Code", {Command::Promo}},
        {"Share_Sale_Points", {Command::Share_Points}},
        {"Reprice_Sale_Lines", {Command::Reprice}},
        {"Set_Sale_Shipping", {Command::Shipping}},
    };
    return table;
}

QString Describe(const Sale_Model& s)
{
    QStringList parts;
    for (const Order_Money_Line& l : s.lines)
        parts << l.quantity.toPlainString() + QLatin1Char('*') + l.price.toPlainString() + QLatin1Char('/')
                     + l.listPrice.toPlainString() + QLatin1String(l.gift ? "g" : l.giftCard ? "c" : l.discountable ? "" : "n")
                     + (l.lowestPrice ? QStringLiteral(">=") + l.lowestPrice->toPlainString() : QString())
                     + (l.taxRates[0].isZero() && l.taxRates[1].isZero()
                            ? QString()
                            : QStringLiteral("%") + l.taxRates[0].toPlainString() + QLatin1Char('+') + l.taxRates[1].toPlainString())
                     + QLatin1String(l.taxFree ? "t" : "") + QStringLiteral(" r") + l.rate.toPlainString()
                     + QStringLiteral(" =") + l.amount.toPlainString()
                     + ((l.taxes[0] + l.taxes[1] + l.taxes[2]).isZero() ? QString()
                                                                         : QStringLiteral("+") + (l.taxes[0] + l.taxes[1] + l.taxes[2]).toPlainString());
    const Sale_Order_Terms& t = s.terms;
    return QStringLiteral("places %1 type %2 rounding %3 perline %4 limit %5 shipping %6 pricetype %7 taxmode %8 current %9 lines %10")
        .arg(t.moneyDecimals).arg(t.discountType).arg(t.roundingType).arg(t.perLineRounding)
        .arg(t.maxDiscount.toPlainString(), t.shipping.toPlainString()).arg(t.priceType).arg(t.taxMode).arg(s.currentLine).arg(parts.join(' '));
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
    void refusalReasons_data();
    void refusalReasons();
    void salesmanAlone_data();
    void salesmanAlone();
    void givenUpCheckoutRounding_data();
    void givenUpCheckoutRounding();
    void checkoutRoundsWhatItCan_data();
    void checkoutRoundsWhatItCan();
    void returnedLinesOfAReceipt();
    void totalIsWhatTheLinesComeTo_data();
    void totalIsWhatTheLinesComeTo();
    void everyCommandIsGenerated();
    void generatedCommands();
};

// The sale of a member: an item at its member price 80.00 (list 100.00) and
// an item at 200.00 that takes no discount. 100.00 cannot be reached: it
// leaves the member's item -100.00, more than its whole price off; the sale
// stays at 280.00.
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
    QCOMPARE(r.refusal, QStringLiteral("打折比率不能超过100。"));
    QCOMPARE(r.reason, Sale_Refusal::Beyond_Whole_Price);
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

// The checkout rounds a sale; its payment is given up. A line of 45.64
// (cost 20.00 a unit, 0.10 commission, a point a yuan), with a gift card of
// 50.00 before it: the sale comes to 95.64.
void TestSaleModel::givenUpCheckoutRounding_data()
{
    QTest::addColumn<bool>("discountable");
    QTest::addColumn<int>("rounding");
    QTest::addColumn<QString>("since");      // done to the sale after the checkout
    QTest::addColumn<QString>("roundedAmount");   // the item line's after the checkout
    QTest::addColumn<bool>("givenBack");
    // Without a discountable line the rounding put onto the item line is at
    // a price that line may not take: half up to jiao 95.60 (45.60), cut to
    // yuan 95.00 (45.00). Given back, the line is 45.64 again.
    QTest::newRow("no discount, half up to jiao") << false << 1 << "" << "45.60" << true;
    QTest::newRow("no discount, cut to yuan") << false << 5 << "" << "45.00" << true;
    // A note given since (the payment's receipt note) is no change of money.
    QTest::newRow("no discount, a note given since") << false << 5 << "note" << "45.00" << true;
    // A line priced again since (a member's price of 40.00 found in the
    // payment window) or a line added: the sale is no longer the one the
    // checkout rounded.
    QTest::newRow("no discount, priced again since") << false << 5 << "price" << "45.00" << false;
    QTest::newRow("no discount, a line added since") << false << 5 << "add" << "45.00" << false;
    // The rounding as an order discount on a line that takes one stands.
    QTest::newRow("discountable, cut to yuan") << true << 5 << "" << "45.00" << false;
}

void TestSaleModel::givenUpCheckoutRounding()
{
    QFETCH(bool, discountable);
    QFETCH(int, rounding);
    QFETCH(QString, since);
    QFETCH(bool, givenBack);
    Sale_Model before;
    Order_Money_Line card;
    card.barcode = "GC1";
    card.itemId = "-1";
    card.giftCard = true;
    card.quantity = D(1);
    card.listPrice = card.price = card.gross = card.amount = D(50);
    Order_Money_Line item;
    item.barcode = "K1";
    item.itemId = "7";
    item.quantity = D(1);
    item.listPrice = item.price = item.gross = item.amount = D(45.64);
    item.discountable = discountable;
    item.costPrice = D(20);
    item.cost = D(20);
    item.commissionPerUnit = D(0.1);
    item.commission = D(0.1);
    item.profit = D(25.54);   // 45.64 - 20.00 - 0.10
    item.points = D(45.64);
    before.lines = {card, item};
    before.currentLine = 1;
    before.terms.roundingType = rounding;
    QCOMPARE(before.total(), D(95.64));
    const Sale_Command_Result checkout = Round_Order_Total(before, rounding, Rounding_By::Checkout);
    QVERIFY(!checkout.refused());
    const Sale_Model& rounded = checkout.sale;
    QFETCH(QString, roundedAmount);
    QCOMPARE(rounded.lines[1].amount, Currency::fromString(roundedAmount));
    QCOMPARE(rounded.lines[0], card);
    Sale_Model now = rounded;
    if (since == "note") {
        Sale_Line_Stamp stamp;
        stamp.note = QStringLiteral("小票备注");
        now = Stamp_Sale_Lines(rounded, stamp).sale;
        QCOMPARE(now.lines[1].note, QString("小票备注"));
    }
    if (since == "price") {
        Order_Money_Line& l = now.lines[1];
        l.price = l.amount = D(40);
        l.discount = l.gross - l.amount;
    }
    if (since == "add") now = Add_Sale_Line(rounded, item).sale;
    const Sale_Command_Result r = Give_Up_Checkout_Rounding(now, before, rounded);
    QVERIFY(!r.refused());
    QCOMPARE(r.changedLines, givenBack ? QList<int>{1} : QList<int>{});
    if (!givenBack) {
        QCOMPARE(r.sale, now);
        return;
    }
    // The item line's money as before the checkout; what else changed on it
    // since stays.
    Order_Money_Line expected = item;
    expected.note = now.lines[1].note;
    QCOMPARE(r.sale.lines[1], expected);
    QCOMPARE(r.sale.lines[0], now.lines[0]);
    QCOMPARE(r.sale.terms.rate, before.terms.rate);
    QCOMPARE(r.sale.terms.discount, before.terms.discount);
    QCOMPARE(r.sale.total(), D(95.64));
    // The cashier goes on: one more of the item is 45.64 more, where the
    // rounded line refuses it.
    QCOMPARE(Step_Sale_Line_Quantity(rounded, 1, 1).refusal, Not_Discountable_Text());
    const Sale_Command_Result more = Step_Sale_Line_Quantity(r.sale, 1, 1);
    QVERIFY2(!more.refused(), qPrintable(more.refusal));
    QCOMPARE(more.sale.total(), D(141.28));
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


namespace {

// A line written "quantity*price/list" (the list price the price when it
// is left out), "n" after it when it takes no discount, ">lowest" after
// that for its lowest price; its rate the one its price makes.
Order_Money_Line Line_Of(const QString& spec, int type, int index)
{
    QString s = spec;
    Order_Money_Line l;
    l.barcode = QStringLiteral("L%1").arg(index);
    if (const qsizetype at = s.indexOf(QLatin1Char('>')); at >= 0) {
        l.lowestPrice = Currency::fromString(s.mid(at + 1));
        s = s.left(at);
    }
    if (s.endsWith(QLatin1Char('n'))) {
        l.discountable = false;
        l.discountFlag = Tri_Flag::False;
        s.chop(1);
    }
    const QStringList q = s.split(QLatin1Char('*'));
    const QStringList p = q.value(1).split(QLatin1Char('/'));
    l.quantity = Currency::fromString(q.value(0));
    l.price = Currency::fromString(p.value(0));
    l.listPrice = p.size() > 1 ? Currency::fromString(p.value(1)) : l.price;
    l.rate = C(Derived_Rate(Raw_Of(l.listPrice), Raw_Of(l.price), type).value);
    l.gross = l.quantity * l.listPrice;
    l.amount = l.quantity * l.price;
    l.discount = l.gross - l.amount;
    return l;
}

// Runs a command written "total V", "rate V", "discount V", "round TYPE",
// "price LINE V", "edit LINE RATE PRICE [BY]" (the line editor's OK with
// that rate and price at the line's quantity, the price typed as a price,
// a rate or a discount: BY price, rate, discount) or "add QUANTITY LIST
// RATE" (a line scanned at a typed order rate, its price from the rate).
Sale_Command_Result Run_Written(const Sale_Model& s, const QString& command)
{
    const QStringList w = command.split(QLatin1Char(' '));
    auto v = [&](int k) { return Currency::fromString(w.value(k)); };
    const int type = s.terms.discountType;
    if (w[0] == QLatin1String("total")) return Set_Order_Total(s, v(1));
    if (w[0] == QLatin1String("rate")) return Set_Order_Rate(s, v(1));
    if (w[0] == QLatin1String("discount")) return Set_Order_Discount(s, v(1));
    if (w[0] == QLatin1String("round")) return Round_Order_Total(s, w[1].toInt());
    if (w[0] == QLatin1String("price")) return Set_Sale_Line_Price(s, w[1].toInt(), v(2));
    if (w[0] == QLatin1String("edit")) {
        const Order_Money_Line& l = s.lines[w[1].toInt()];
        Line_Edit_Commit e;
        e.quantity = l.quantity;
        e.rate = v(2);
        e.price = v(3);
        e.amount = l.quantity * *e.price;
        e.discount = l.quantity * l.listPrice - *e.amount;
        e.salesman = l.salesman;
        using By = Line_Edit_Commit::Priced_By;
        const QString by = w.value(4);
        e.pricedBy = by == QLatin1String("price") ? By::Price
                   : by == QLatin1String("rate")  ? By::Rate
                   : by == QLatin1String("discount") ? By::Discount
                                                     : By::Line;
        return Commit_Sale_Line_Edit(s, w[1].toInt(), e);
    }
    Order_Money_Line l;
    l.barcode = QStringLiteral("NEW");
    l.quantity = v(1);
    l.listPrice = v(2);
    l.rate = v(3);
    l.price = C(Rate_Price(Raw_Of(l.listPrice), Raw_Of(l.rate), type).value);
    l.gross = l.quantity * l.listPrice;
    l.amount = l.quantity * l.price;
    l.discount = l.gross - l.amount;
    return Add_Sale_Line(s, l);
}

} // namespace

// Why a command is refused, each case with its arithmetic; the sale stays
// exactly as it was. An empty refusal: the command is done.
void TestSaleModel::refusalReasons_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("type");      // 0: a rate is percent off; 1: percent paid
    QTest::addColumn<int>("places");    // the money format's decimals
    QTest::addColumn<QString>("limit"); // the operator's limit
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("refusal");

    const QString off100 = QStringLiteral("打折比率不能超过100。"), paid0 = QStringLiteral("打折比率不能小于0。");
    // 80.00 (list 100.00) + 200.00 without discount: 100.00 leaves the
    // discountable line 100.00 - 200.00 = -100.00, 225% off: beyond the whole
    // price, though a line takes the discount. 200.00 leaves it 0, 100 off.
    QTest::newRow("a total below the lines without discount") << "1*80/100 1*200n" << 0 << 2 << "0" << "total 100" << off100;
    QTest::newRow("the same, rates paid") << "1*80/100 1*200n" << 1 << 2 << "0" << "total 100" << paid0;
    QTest::newRow("a total that leaves the line nothing") << "1*80/100 1*200n" << 0 << 2 << "0" << "total 200" << "";
    // The limit of 20 is the operator's: 225% off is beyond it first.
    QTest::newRow("the operator's limit before the whole price") << "1*80/100 1*200n" << 0 << 2 << "20" << "total 100"
                                                                 << "打折比率不能超过20。";
    // 0.30 without discount and 0.10: cut to the yuan the sale is 0, which
    // leaves the 0.10 line -0.30.
    QTest::newRow("a rounding below the lines without discount") << "1*0.3n 1*0.1" << 0 << 2 << "0" << "round 5" << off100;
    QTest::newRow("a rate above 100 off") << "2*10" << 0 << 2 << "0" << "rate 150" << off100;
    QTest::newRow("a rate below 0 paid") << "2*10" << 1 << 2 << "0" << "rate -10" << paid0;
    QTest::newRow("the whole price is no more than the whole price") << "2*10" << 0 << 2 << "0" << "rate 100" << "";
    // A discount never raises a price: a rate below 0 off or above 100 paid,
    // a discount below 0 (the lines would come to more than their gross).
    QTest::newRow("a rate below 0 off") << "2*10" << 0 << 2 << "0" << "rate -20" << paid0;
    QTest::newRow("a rate far below 0 off") << "1*32.8" << 0 << 2 << "0" << "rate -851" << paid0;
    QTest::newRow("a rate above 100 paid") << "2*10" << 1 << 2 << "0" << "rate 120" << off100;
    QTest::newRow("a discount below 0") << "2*10" << 0 << 2 << "0" << "discount -1" << paid0;
    QTest::newRow("a discount below 0, rates paid") << "2*10" << 1 << 2 << "0" << "discount -1" << off100;
    // A cent below 0 over 2000.00 is -0.0005 % off, 0.00 as the rate box
    // shows it: the lines would come to 2000.01 all the same.
    QTest::newRow("a discount a cent below 0") << "1*2000" << 0 << 2 << "0" << "discount -0.01" << paid0;
    // A total is a discount over the lines: above the 20.00 they come to at
    // their list prices it would raise them.
    QTest::newRow("a total above the lines") << "2*10" << 0 << 2 << "0" << "total 20.01" << paid0;
    QTest::newRow("a total above the lines, rates paid") << "2*10" << 1 << 2 << "0" << "total 25" << off100;
    // Two of 9.00 (list 10.00) come to 18.00: 19.00 gives back half the
    // discount; 20.01 is more than their 20.00 gross.
    QTest::newRow("a total that gives back part of a discount") << "2*9/10" << 0 << 2 << "0" << "total 19" << "";
    QTest::newRow("a total above the lines' gross") << "2*9/10" << 0 << 2 << "0" << "total 20.01" << paid0;
    // 6.00 typed as the price of a 5.00 item: 5.50 lowers it; 6.50 raises
    // it further.
    QTest::newRow("a total below a price above the list") << "1*6/5" << 0 << 2 << "0" << "total 5.5" << "";
    QTest::newRow("a total above a price above the list") << "1*6/5" << 0 << 2 << "0" << "total 6.5" << paid0;
    // The line editor: 6.00 typed as the price of a 5.00 item (-20 % off,
    // 120 % paid) is a price; the same from a rate or a discount typed is a
    // discount that raises the price.
    QTest::newRow("the editor's price above the list price") << "1*5" << 0 << 2 << "0" << "edit 0 -20 6 price" << "";
    QTest::newRow("the editor's price above the list, rates paid") << "1*5" << 1 << 2 << "0" << "edit 0 120 6 price" << "";
    QTest::newRow("the editor's rate below 0") << "1*5" << 0 << 2 << "0" << "edit 0 -20 6 rate" << paid0;
    QTest::newRow("the editor's rate above 100 paid") << "1*5" << 1 << 2 << "0" << "edit 0 120 6 rate" << off100;
    QTest::newRow("the editor's discount below 0") << "1*5" << 0 << 2 << "0" << "edit 0 -20 6 discount" << paid0;
    // The base is 20.00; 20.01 off is beyond it; 20.004 off is 20.00 in the
    // format, the whole base.
    QTest::newRow("a discount beyond the base") << "2*10" << 0 << 2 << "0" << "discount 20.01" << off100;
    QTest::newRow("a discount of the base as shown") << "2*10" << 0 << 2 << "0" << "discount 20.004" << "";
    // A price of -0.50 on a list price of 10.00 is 105% off.
    QTest::newRow("a price below zero") << "1*10" << 0 << 2 << "0" << "price 0 -0.5" << off100;
    QTest::newRow("a price below zero, rates paid") << "1*10" << 1 << 2 << "0" << "price 0 -0.5" << paid0;
    // 131 off an item of 0.01: 0.01 - 0.0131 = -0.0031, 0.00 in the format;
    // the box's 0.00 passes as a price of 0, the rate does not.
    QTest::newRow("the editor's rate above 100 on 0.01") << "1*0.01" << 0 << 2 << "0" << "edit 0 131 0" << off100;
    QTest::newRow("the editor's rate above 100 on 0.001") << "1*0.001" << 0 << 3 << "0" << "edit 0 150 0" << off100;
    QTest::newRow("the editor's rate below 0 paid") << "1*0.01" << 1 << 2 << "0" << "edit 0 -31 0" << paid0;
    // Scanned at an order rate of 150 off: 0.01 x -50% = -0.005.
    QTest::newRow("a line scanned at a rate above 100") << "1*5" << 0 << 2 << "0" << "add 1 0.01 150" << off100;
    QTest::newRow("a line scanned at a rate below 0 paid") << "1*5" << 1 << 2 << "0" << "add 1 3 -10" << paid0;
    QTest::newRow("a line scanned at 100 off") << "1*5" << 0 << 2 << "0" << "add 1 3 100" << "";
    // The whole price comes before a lowest price and a line without
    // discount.
    QTest::newRow("whole price before the lowest price") << "1*10>5" << 0 << 2 << "0" << "price 0 -1" << off100;
    QTest::newRow("whole price before no discount") << "1*10n" << 0 << 2 << "0" << "price 0 -1" << off100;
    QTest::newRow("a lowest price") << "1*10>5" << 0 << 2 << "0" << "price 0 4.99" << "L0商品售价低于进价，不能销售!";
    // Two of 10.00 at a lowest price of 9.00 brought to 17.99: each is
    // 0.8995 x 10.00 = 8.995, 9.00 in the format, 18.00 together; the cent
    // still to come off can come off neither without selling it at 8.99.
    // Refused as no discountable line, though both take the discount.
    QTest::newRow("a total a lowest price holds back") << "1*10>9 1*10>9" << 0 << 2 << "0" << "total 17.99"
                                                       << "L1商品售价低于进价，不能销售!";
    QTest::newRow("a total the lowest prices allow") << "1*10>9 1*10>9" << 0 << 2 << "0" << "total 18" << "";
    QTest::newRow("no discount on a retail line") << "1*10n" << 0 << 2 << "0" << "price 0 9" << "此商品未参与打折，不能打折!";
}

void TestSaleModel::refusalReasons()
{
    QFETCH(QString, lines);
    QFETCH(int, type);
    QFETCH(int, places);
    QFETCH(QString, limit);
    QFETCH(QString, command);
    QFETCH(QString, refusal);
    Sale_Model s;
    s.terms.discountType = type;
    s.terms.moneyDecimals = places;
    s.terms.rate = Currency::fromInt(type == 1 ? 100 : 0);
    s.terms.maxDiscount = Currency::fromString(limit);
    const QStringList specs = lines.split(QLatin1Char(' '));
    for (int i = 0; i < specs.size(); ++i) s.lines << Line_Of(specs[i], type, i);
    const Sale_Command_Result r = Run_Written(s, command);
    QCOMPARE(r.refusal, refusal);
    if (r.refused()) {
        QCOMPARE(Sale_Difference(s, r.sale), QString());
        QVERIFY(r.changedLines.isEmpty());
    } else {
        QVERIFY(!(r.sale == s));
    }
}

// The shop's rounding at checkout of lines written as refusalReasons
// writes them, the cashier on the last line; then the payment given up.
void TestSaleModel::checkoutRoundsWhatItCan_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("places");
    QTest::addColumn<int>("rounding");
    QTest::addColumn<QString>("rounded");    // the lines' amounts after the checkout
    QTest::addColumn<QString>("givenUp");    // after the payment is given up
    // 0.34 + 277.57 (no discount) = 277.91 cut to yuan 277.00: the
    // discountable line gives up its 0.34, the other line 0.57. Given up,
    // the 277.57 is back; the 0.34 line keeps its order discount.
    QTest::newRow("0.34 beside 277.57, cut to yuan") << "1*0.34 1*277.57n" << 2 << 5 << "0 277" << "0 277.57";
    // 0.010 + 10.085 = 10.095 cut to jiao 10.000.
    QTest::newRow("0.010 beside 10.085, cut to jiao") << "1*0.01 1*10.085n" << 3 << 4 << "0 10" << "0 10.085";
    // 0.10 + 45.64 = 45.74 half up to yuan 46.00: the 0.10 line takes it.
    QTest::newRow("0.10 beside 45.64, half up to yuan") << "1*0.1 1*45.64n" << 2 << 2 << "0.36 45.64" << "0.36 45.64";
    // The discountable line at its lowest price 0.30 gives up 0.04; 277.57
    // the other 0.87.
    QTest::newRow("a lowest price holds part back") << "1*0.34>0.3 1*277.57n" << 2 << 5 << "0.3 276.7" << "0.3 277.57";
    // Every line at its lowest price: nothing can go, the sale stays 277.91.
    QTest::newRow("every line at its lowest price") << "1*0.34>0.34 1*277.57n>277.57" << 2 << 5 << "0.34 277.57"
                                                    << "0.34 277.57";
    // A returned line that takes discounts (-0.20) beside 50.55: 50.35 cut
    // to yuan 50.00; the returned line takes all 0.35 as a bigger refund.
    QTest::newRow("a returned discountable line") << "-1*0.2 1*50.55n" << 2 << 5 << "-0.55 50.55" << "-0.55 50.55";
}

void TestSaleModel::checkoutRoundsWhatItCan()
{
    QFETCH(QString, lines);
    QFETCH(int, places);
    QFETCH(int, rounding);
    Sale_Model s;
    s.terms.moneyDecimals = places;
    s.terms.roundingType = rounding;
    s.terms.maxDiscount = Currency::fromInt(5);   // no limit of the operator's holds here
    const QStringList specs = lines.split(QLatin1Char(' '));
    for (int i = 0; i < specs.size(); ++i) s.lines << Line_Of(specs[i], 0, i);
    s.currentLine = int(s.lines.size()) - 1;
    const Sale_Command_Result r = Round_Order_Total(s, rounding, Rounding_By::Checkout);
    QCOMPARE(r.refusal, QString());
    auto amounts = [](const Sale_Model& sale) {
        QStringList t;
        for (const Order_Money_Line& l : sale.lines) t << l.amount.toPlainString();
        return t.join(QLatin1Char(' '));
    };
    QTEST(amounts(r.sale), "rounded");
    // The lines come to what is due, each agreeing with itself.
    Currency sum;
    for (const Order_Money_Line& l : r.sale.lines) {
        sum += l.amount;
        QCOMPARE(l.gross - l.discount, l.amount);
        QCOMPARE(l.price * l.quantity, l.amount);
    }
    QCOMPARE(r.sale.total(), sum);
    const Sale_Command_Result back = Give_Up_Checkout_Rounding(r.sale, s, r.sale);
    QTEST(amounts(back.sale), "givenUp");
    // A line given back takes the order's terms back unless a discountable
    // line keeps a part of the rounding: then the discount is the lines'.
    const bool kept = r.sale.lines[0].amount != s.lines[0].amount;
    if (!back.changedLines.isEmpty() && !kept) QCOMPARE(back.sale.terms.discount, s.terms.discount);
    if (kept) QCOMPARE(back.sale.terms.discount, Sum_Sale_Lines(back.sale).lineDiscounts);
}

// Lines brought back from a receipt. 10.35 x 1 of a line of 2 that earned
// 20.70 points takes back 20.70 x 1 / 2 = 10.35 points, whatever the
// return's rounding makes of its refund (half up to jiao: 10.40). 10.60
// that takes no discount, paid 10.00 (the checkout's remainder moved it),
// comes back at 10.00; a price typed on it is a discount it does not take.
void TestSaleModel::returnedLinesOfAReceipt()
{
    const auto M = [](const char* text) { return Currency::fromString(QString::fromLatin1(text)); };
    Sale_Model s;
    s.terms.moneyDecimals = 2;
    Order_Money_Line a = Line_Of(QStringLiteral("-1*10.35"), 0, 0);
    a.pointsRules.earnsPoints = Tri_Flag::True;
    a.pointsRules.shopRatio = D(1);
    a.pointsRules.sold = Sold_Line_Points{M("20.70"), D(2), Currency(), Currency(), 2};
    a.soldLine = Order_Money_Line::Sold_Line{7, a.price};
    Recompute_Line_Points(a, Line_Rule_Values());
    QCOMPARE(a.points, M("-10.35"));
    Order_Money_Line n = Line_Of(QStringLiteral("-1*10.00/10.60n"), 0, 1);
    n.listPriceOnly = true;
    n.soldLine = Order_Money_Line::Sold_Line{8, n.price};
    Sale_Command_Result r = Add_Sale_Lines(s, {a, n});
    QCOMPARE(r.refusal, QString());
    s = r.sale;
    // Without its receipt's price the line is refused as a discount.
    Order_Money_Line typed = n;
    typed.soldLine.reset();
    QCOMPARE(Add_Sale_Line(s, typed).refusal, Not_Discountable_Text());
    QCOMPARE(Set_Sale_Line_Price(s, 1, D(9)).refusal, Not_Discountable_Text());
    // The shop's rounding at checkout: -20.35 half up to jiao is -20.40,
    // onto the discountable line; its points stay its share.
    s.currentLine = 0;
    r = Round_Order_Total(s, 1, Rounding_By::Checkout);
    QCOMPARE(r.refusal, QString());
    QCOMPARE(r.sale.lines[0].amount, M("-10.40"));
    QCOMPARE(r.sale.lines[0].points, M("-10.35"));
    // Half of the quantity: a quarter of the points, 20.70 x 0.5 / 2.
    r = Set_Sale_Line_Quantity(r.sale, 0, M("-0.5"));
    QCOMPARE(r.refusal, QString());
    QCOMPARE(r.sale.lines[0].points, M("-5.18"));
}

// What the sale comes to is what its lines come to in the money format:
// 144.78 and 0.75 of it returned (-108.585, -108.59 in the format). The
// remainder of the lines' rounding goes onto a line that takes discounts;
// lines that take none come to what they are rounded to.
void TestSaleModel::totalIsWhatTheLinesComeTo_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("total");
    QTest::newRow("no discount: 144.78 - 108.59") << "1*144.78n -0.75*144.78n" << "36.19";
    QTest::newRow("discounts: 36.195 rounded once") << "1*144.78 -0.75*144.78" << "36.2";
    QTest::newRow("one of them takes discounts") << "1*144.78 -0.75*144.78n" << "36.2";
}

void TestSaleModel::totalIsWhatTheLinesComeTo()
{
    QFETCH(QString, lines);
    Sale_Model s;
    s.terms.moneyDecimals = 2;
    const QStringList specs = lines.split(QLatin1Char(' '));
    for (int i = 0; i < specs.size(); ++i) s.lines << Line_Of(specs[i], 0, i);
    s.currentLine = int(s.lines.size()) - 1;
    QTEST(Sale_Total(s).toPlainString(), "total");
    // The lines settled in the format come to it, and the checkout's
    // default rounding leaves it.
    const Sale_Model settled = Settle_Sale_Amounts(s).sale;
    Currency sum;
    for (const Order_Money_Line& l : settled.lines) sum += l.amount;
    QCOMPARE(sum, Sale_Total(s));
    QCOMPARE(Sale_Total(Round_Order_Total(settled, 0, Rounding_By::Checkout).sale), Sale_Total(s));
}

// The salesman chosen in the line editor changes the line's salesman and
// nothing else, whatever the line.
void TestSaleModel::salesmanAlone_data()
{
    QTest::addColumn<int>("line");
    // 10.00 and 0.01; the 0.01 made a gift and given its price again keeps
    // the gift mark; the total brought from 10.01 to 5.00 (0.4995 of each:
    // 4.995 and 0.004995, so 5.00 and 0.00) prices it at 0. A line command
    // read it as a gift again (marked, at 0): the salesman made it free for
    // good, and the restore no longer gave it its 0.01 back.
    QTest::newRow("a gift mark the order priced at 0") << 1;
    QTest::newRow("a line the order priced") << 0;
    QTest::newRow("a gift card") << 2;
}

void TestSaleModel::salesmanAlone()
{
    QFETCH(int, line);
    Sale_Model s;
    s.terms.moneyDecimals = 2;
    Add_List_Price_Lines(s, {{"1", "10"}, {"1", "0.01"}});
    s = Set_Sale_Line_Gift(s, 1).sale;
    s = Set_Sale_Line_Price(s, 1, Currency::fromString("0.01")).sale;
    QVERIFY(!s.lines[1].gift);
    s = Set_Order_Total(s, Currency::fromInt(5)).sale;
    QCOMPARE(s.lines[1].price, Currency());
    QCOMPARE(s.lines[1].note, QStringLiteral("+"));
    Order_Money_Line card;
    card.barcode = "GC1";
    card.giftCard = true;
    card.quantity = Currency::fromInt(1);
    card.listPrice = card.price = card.gross = card.amount = Currency::fromInt(50);
    s = Add_Sale_Line(s, card).sale;
    Line_Edit_Commit e;
    e.salesmanOnly = true;
    e.salesman = QStringLiteral("E7");
    const Sale_Command_Result r = Commit_Sale_Line_Edit(s, line, e);
    QVERIFY(!r.refused());
    QCOMPARE(r.changedLines, QList<int>{line});
    Sale_Model expected = s;
    expected.lines[line].salesman = QStringLiteral("E7");
    expected.currentLine = line;
    QCOMPARE(Sale_Difference(expected, r.sale), QString());
    // The restore gives the 0.01 its price back.
    QCOMPARE(Restore_Order_Amounts(r.sale).sale.lines[1].price, Currency::fromString("0.01"));
}

// The commands the open sale declares are the commands of this test's
// table: one added to the model without a generator here fails, and so does
// a name here the model no longer has.
void TestSaleModel::everyCommandIsGenerated()
{
    QFile header(QStringLiteral(CORVANE_SOURCE_ROOT "/src/sale_model/sale_model.h"));
    QVERIFY2(header.open(QIODevice::ReadOnly), qPrintable(header.fileName()));
    const QString text = QString::fromUtf8(header.readAll());
    QStringList declared;
    const QRegularExpression command(QStringLiteral("^Sale_Command_Result\\s+(\\w+)\\s*\\("),
                                     QRegularExpression::MultilineOption);
    for (auto it = command.globalMatch(text); it.hasNext();) declared << it.next().captured(1);
    QVERIFY(declared.size() > 20);
    QStringList tabled;
    QSet<int> kinds;
    for (const Model_Command& m : Model_Commands()) {
        tabled << QLatin1String(m.name);
        QVERIFY2(!m.kinds.isEmpty() || (m.notGenerated && *m.notGenerated), m.name);
        for (Command::Kind k : m.kinds) kinds.insert(k);
    }
    declared.sort();
    tabled.sort();
    QCOMPARE(tabled, declared);
    // Every command this test generates runs a command of the model.
    QCOMPARE(kinds.size(), int(Command::Kind_Count));
}

void TestSaleModel::generatedCommands()
{
    // The house's seed variable first; the default seed is this test's own.
    quint64 seed = 20261214;
    for (const char* name : {"CORVANE_TEST_SEED", "SALE_MODEL_SEED"})
        if (qEnvironmentVariableIsSet(name)) {
            seed = qEnvironmentVariable(name).toULongLong();
            break;
        }
    const int sales = qEnvironmentVariableIsSet("SALE_MODEL_SALES") ? qEnvironmentVariableIntValue("SALE_MODEL_SALES") : 1500;
    Generator generate(seed);
    int refusals = 0, done = 0, unsure = 0, roundedWithoutBase = 0, roundedOntoItemLine = 0, unrounded = 0, heldGifts = 0;
    QHash<QString, int> reasons;
    QList<int> doneOf(Command::Kind_Count, 0);
    // One command run and judged; marked: the lines it changed take their
    // marks again as the sales window's view does after every command.
    auto step = [&](Sale_Model& s, const Command& c, bool marked, Sale_Command_Result* out = nullptr) {
        Sale_Command_Result r = Run(s, c);
        bool notSure = false;
        const QString broken = Broken(s, c, r, &notSure);
        if (!broken.isEmpty())
            return QStringLiteral("command %1: %2\n  %3\n  after: %4").arg(c.text(), broken, Describe(s), Describe(r.sale));
        (r.refused() ? refusals : done) += 1;
        if (r.refused()) ++reasons[Reason_Of(r.refusal)];
        else ++doneOf[c.kind];
        unsure += notSure;
        if (c.kind == Command::Checkout_Rounding) {
            // Which road the shop's rounding took.
            Order_Account was(s);
            was.standing();
            const Raw shown = was.total();
            if (Round_To(Round_By_Type(shown, c.type), s.terms.moneyDecimals) != shown) {
                bool itemLine = false;
                for (int i = 0; i < s.lines.size(); ++i)
                    if (!Base(s.lines[i]) && Line_Amount(s, s.lines[i]) != Line_Amount(r.sale, r.sale.lines[i])) itemLine = true;
                if (Raw_Of(r.sale.priced().total) == shown) ++unrounded;
                else if (!was.anyBase()) ++roundedWithoutBase;
                else if (itemLine) ++roundedOntoItemLine;
            }
        }
        if (marked)
            for (int line : r.changedLines) Follow_Sale_Line_Marks(r.sale.lines[line], true);
        if (out) *out = r;
        s = r.sale;
        return QString();
    };
    for (int k = 0; k < sales; ++k) {
        const QString where = QStringLiteral("seed %1, sale %2").arg(seed).arg(k);
        // Every tenth sale a tax-free member's sale with a gift, held, taken
        // back, exempted again at the member's question and given an order
        // rate; every tenth one whose lines all take no discount, rounded at
        // checkout first.
        const int block = k % 10;
        Sale_Model s;
        if (block == 7) {
            const Sale_Model held = generate.taxFreeMemberSale();
            const Sale_Command_Result taken = Take_Back(held);
            const QString back = Taken_Back_Broken(held, taken);
            QVERIFY2(back.isEmpty(), qPrintable(QStringLiteral("%1, taken back: %2\n  %3").arg(where, back, Describe(held))));
            s = taken.sale;
            for (int i = 0; i < s.lines.size(); ++i) {
                Command exempt;
                exempt.kind = Command::Tax_Exempt;
                exempt.line = i;
                exempt.type = 1;
                const QString broken = step(s, exempt, true);
                QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("%1, the member's exemption: %2").arg(where, broken)));
            }
            const Sale_Model beforeRate = s;
            const Command rate = generate.rateCommand(s);
            Sale_Command_Result rated;
            const QString broken = step(s, rate, true, &rated);
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("%1, the rate: %2").arg(where, broken)));
            const QString gifts = Held_Gifts_Broken(held, beforeRate, rate, rated);
            QVERIFY2(gifts.isEmpty(), qPrintable(QStringLiteral("%1, after the exemption and rate %2: %3\n  %4")
                                                     .arg(where, C(rate.value).toPlainString(), gifts, Describe(beforeRate))));
            ++heldGifts;
        } else {
            s = block == 3 ? generate.noDiscountSale() : block == 5 ? generate.smallDiscountableSale() : generate.sale();
        }
        const int commands = 1 + k % 12;
        for (int j = 0; j < commands; ++j) {
            const Command c = (block == 3 || block == 5) && j == 0 ? generate.checkoutRounding() : generate.command(s);
            const QString broken = step(s, c, false);
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("%1, command %2 (%3)").arg(where).arg(j).arg(broken)));
        }
    }
    qInfo("seed %llu: %d commands done, %d refused, %d the rules could not tell; rounded at checkout: %d sales without "
          "a discountable line, %d onto a line without discount beside one, %d no line could take; %d held gifts taken back",
          seed, done, refusals, unsure, roundedWithoutBase, roundedOntoItemLine, unrounded, heldGifts);
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it) qInfo("  %5d %s", it.value(), qPrintable(it.key()));
    for (int k = 0; k < Command::Kind_Count; ++k) qInfo("  %5d %s done", doneOf[k], Command::Name(Command::Kind(k)));
    // The run exercised both roads and every reason; the rules told almost
    // every outcome.
    QVERIFY2(refusals > sales / 10, qPrintable(QString::number(refusals)));
    QVERIFY2(done > sales, qPrintable(QString::number(done)));
    QVERIFY2(unsure * 100 < refusals + done, qPrintable(QString::number(unsure)));
    QVERIFY2(roundedWithoutBase * 100 > sales, qPrintable(QString::number(roundedWithoutBase)));
    if (sales >= 1500) {
        for (const QString& reason : {No_Line_Text(), Whole_Price_Text(0), Whole_Price_Text(1), QStringLiteral("the operator's limit"),
                                      QStringLiteral("a lowest price"), List_Price_Only_Text()})
            QVERIFY2(reasons.value(reason) > 0, qPrintable(reason));
        // Every road of the checkout's rounding, and every command done.
        QVERIFY2(roundedOntoItemLine * 300 > sales, qPrintable(QString::number(roundedOntoItemLine)));
        QVERIFY2(unrounded > 0, qPrintable(QString::number(unrounded)));
        for (int k = 0; k < Command::Kind_Count; ++k) QVERIFY2(doneOf[k] > 0, Command::Name(Command::Kind(k)));
    }
}

QTEST_APPLESS_MAIN(TestSaleModel)
#include "test_sale_model.moc"
