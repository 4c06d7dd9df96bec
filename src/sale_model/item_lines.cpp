#include "sale_model/item_lines.h"

#include "core/unit_money.h"
#include "sale_model/line_recompute.h"
#include "sale_model/sale_order_rules.h"

namespace {

// The sale's fields every scanned line carries.
void Stamp_Sale_Fields(Order_Money_Line& l, const Item_Entry_Terms& t)
{
    l.cashier = t.cashier;
    l.till = t.till;
    l.shopName = t.shopName;
    l.time = t.time;
    l.priceType = t.priceType;
    l.businessType = QStringLiteral("0");
    l.memberCard = t.memberCard;
}

// The taxes of the line's amount by the active rates; a tax-exempt line
// (and every line of a member who buys without taxes) pays none.
void Tax_Line(Order_Money_Line& l, const Item_Entry_Terms& t)
{
    l.taxRates = t.taxRates;
    l.taxes = Compute_Line_Taxes(l.amount, l.taxRates, t.taxMode);
    if (l.taxFree || l.note == Line_Tax_Exempt_Mark) l.taxes = {};
    if (t.memberTaxFree) {
        l.taxes = {};
        l.taxFree = true;
        if (!l.gift) l.note = Line_Tax_Exempt_Mark;
    }
}

// The points rule of a scanned line: the shop's, the item's, the member's
// and the category's values, then the line's flag.
Points_Rules Scan_Points_Rules(const Item_Entry_Terms& t, std::optional<Currency> itemPoints, Tri_Flag earns)
{
    Points_Rules rules;
    rules.shopRatio = t.shopPointsRatio;
    rules.itemPoints = itemPoints;
    rules.memberRatio = t.memberPointsRatio;
    rules.categoryRatio = t.categoryPointsRatio;
    rules.earnsPoints = earns;
    return rules;
}

// An item's line, scanned or picked: sign -1 makes a returned line (its
// quantity and a scale amount below 0), businessType is its YE_WU_LEI_XING.
Order_Money_Line Item_Line(const Item_Record_Values& item, const Item_Entry_Terms& t, int sign,
                           const QString& businessType, const Order_Money_Line* growing)
{
    const bool inserting = growing == nullptr;
    Order_Money_Line l = inserting ? Order_Money_Line() : *growing;
    const int type = t.discountType;
    l.blankNumbers = 0;   // every figure of the line is set below

    // Item fields and prices by price type.
    l.itemId = item.itemId;
    l.barcode = item.barcode;
    l.name = item.name;
    l.purchasePrice = item.purchasePrice;
    l.listPrice = item.retail;
    l.price = Price_For_Price_Type(t.priceType, item.retail, item.memberPrice, item.wholesalePrice, item.staffPrice);
    l.costPrice = item.purchasePrice;
    if (inserting) {
        l.discountFlag = item.discountable;
        l.pointsRules.earnsPoints = item.earnsPoints;
        l.commissionFlag = item.earnsCommission;
    }

    // Discount rate: the price type's on a new line, the typed order rate on
    // a retail sale (a type below 0 sells at retail too), the category's over
    // both.
    if (inserting) l.rate = Derived_Discount_Rate(l.listPrice, l.price, type);
    if (t.priceType <= 0) l.rate = t.typedRate ? *t.typedRate : No_Discount_Rate(type);
    if (!t.categoryRate.isZero()) l.rate = t.categoryRate;

    // Quantity and gross amount: a scale amount is the gross itself. A
    // returned line takes the amount's size below 0.
    const Currency listPrice = l.listPrice;
    const Currency signUnit = Currency::fromInt(sign);
    Currency entryQuantity = signUnit;
    if (!t.scale.amount.isZero()) {
        const Currency size = sign < 0 ? Abs_Money(t.scale.amount) : t.scale.amount;
        const Currency amount = sign < 0 ? -size : size;
        const Currency q = Scale_Amount_Quantity(size, listPrice, t.moneyFormat) * signUnit;
        entryQuantity = q;
        if (inserting) {
            l.quantity = q;
            l.gross = amount;
        } else {
            l.quantity = listPrice.isZero() ? Currency() : l.quantity + q;
            l.gross = l.gross + amount;
        }
    } else {
        const Currency add = (t.scale.weight.isZero() ? Currency::fromInt(1) : t.scale.weight) * signUnit;
        entryQuantity = add;
        l.quantity = inserting ? add : l.quantity + add;
        l.gross = listPrice * l.quantity;
    }

    // Selling price, amounts, cost and profit: the amounts from the price
    // the rate gives (the price type's own when the rate is the one it
    // makes), the line keeps it rounded.
    const bool discountable = l.discountFlag == Tri_Flag::True;
    const double ratePrice = Line_Price_From_Rate(listPrice, l.rate, l.price, type, discountable);
    l.price = Rounded_Price(ratePrice);
    const Line_Amounts amounts = Compute_Line_Amounts(listPrice, ratePrice, l.quantity, l.gross);
    l.discount = amounts.discount;
    l.amount = amounts.actual;
    l.commissionPerUnit = item.commission;
    const Line_Profit profit = Compute_Line_Profit(ratePrice, l.costPrice, l.quantity, item.commission);
    l.cost = profit.cost;
    l.commission = profit.commission;
    l.profit = profit.profit;

    // Stock left after this sale (a merged line holds the item's whole
    // quantity), with what a big pack opened added.
    const Currency sold = t.mergeSameItem ? l.quantity : t.quantityOnSale + entryQuantity;
    l.stock = item.stock - sold + t.unpacked;

    Stamp_Sale_Fields(l, t);
    l.businessType = businessType;
    l.taxNames = item.taxNames;
    Tax_Line(l, t);

    // Descriptive fields.
    l.articleNo = item.articleNo;
    l.category = item.category;
    l.warehouse = item.warehouse;
    l.brand = item.brand;
    l.unit = item.unit;
    l.spec = item.spec;
    l.colour = item.colour;
    l.size = item.size;
    l.origin = item.origin;
    l.material = item.material;
    l.supplier = item.supplier;
    l.salesman = t.salesman;

    // Points.
    l.pointsRules = Scan_Points_Rules(t, item.points, l.pointsRules.earnsPoints);
    l.points = Compute_Line_Points(l.amount, l.quantity, l.pointsRules);
    return l;
}

} // namespace

Order_Money_Line Item_Sale_Line(const Item_Record_Values& item, const Item_Entry_Terms& t,
                                const Order_Money_Line* growing)
{
    return Item_Line(item, t, 1, QStringLiteral("0"), growing);
}

Order_Money_Line Picked_Item_Line(const Item_Record_Values& item, const Picked_Line_Terms& t,
                                  const Order_Money_Line* growing)
{
    return Item_Line(item, t.entry, t.sign < 0 ? -1 : 1, t.businessType, growing);
}

Order_Money_Line Gift_Card_Sale_Line(const Gift_Card_Values& card, const Item_Entry_Terms& t, const QString& warehouse)
{
    Order_Money_Line l;
    const int type = t.discountType;
    l.itemId = QStringLiteral("-1");
    l.name = card.number;
    l.barcode = card.number;
    l.listPrice = card.amount;
    l.purchasePrice = card.amount;
    l.quantity = Currency::fromInt(1);
    l.rate = No_Discount_Rate(type);
    l.discountFlag = Tri_Flag::True;
    l.pointsRules.earnsPoints = Tri_Flag::True;
    l.commissionFlag = Tri_Flag::False;
    l.gross = l.listPrice * l.quantity;
    const double ratePrice = Price_From_Rate(l.listPrice, l.rate, type, true);
    l.price = Rounded_Price(ratePrice);
    const Line_Amounts a = Compute_Line_Amounts(l.listPrice, ratePrice, l.quantity, l.gross);
    l.discount = a.discount;
    l.amount = a.actual;
    l.stock = Currency();
    Stamp_Sale_Fields(l, t);
    l.salesman = t.salesman;
    l.supplier = QString();
    l.warehouse = warehouse;
    l.costPrice = Currency();
    l.cost = Currency();
    l.commission = Currency();
    l.profit = Compute_Line_Profit(ratePrice, Currency(), l.quantity, std::nullopt).profit;
    l.pointsRules = Scan_Points_Rules(t, card.itemPoints, Tri_Flag::True);
    l.points = Compute_Line_Points(l.amount, l.quantity, l.pointsRules);
    return l;
}

Order_Money_Line Gift_Card_Document_Line(Currency amount, int quantity, int discountType)
{
    Order_Money_Line l;
    const Currency q = Currency::fromInt(quantity);
    l.listPrice = amount;
    l.quantity = q;
    l.rate = No_Discount_Rate(discountType);
    l.price = l.listPrice;
    l.gross = amount * q;
    l.discount = Currency();
    l.amount = l.gross;
    l.profit = Line_Profit_Of(amount.toDouble(), Currency(), q, Currency());
    return l;
}

Order_Money_Line No_Barcode_Sale_Line(const No_Barcode_Values& v, const Item_Entry_Terms& t,
                                      const Order_Money_Line* growing)
{
    Order_Money_Line l = growing ? *growing : Order_Money_Line();
    const Currency hundred = Currency::fromInt(100);
    l.itemId = QStringLiteral("0");
    l.name = v.name;
    l.barcode = v.name;
    l.category = v.category;
    l.supplier = v.supplier;
    if (v.warehouse) l.warehouse = *v.warehouse;

    const Currency quantity = growing ? growing->quantity + v.quantity : v.quantity;
    const Currency rate = No_Discount_Rate(t.discountType);
    Currency selling = v.price;
    if (v.discountable) {
        if (t.discountType == 1) selling = v.price * rate / hundred;
        else if (t.discountType == 0) selling = v.price - v.price * rate / hundred;
    }
    l.listPrice = v.price;
    l.quantity = quantity;
    l.rate = rate;
    l.price = selling;
    l.discountFlag = v.discountable ? Tri_Flag::True : Tri_Flag::False;
    l.commissionFlag = v.earnsCommission ? Tri_Flag::True : Tri_Flag::False;
    l.gross = v.price * quantity;
    l.discount = (v.price - selling) * quantity;
    l.amount = l.gross - l.discount;
    l.costPrice = v.costPrice;
    l.cost = v.costPrice * quantity;
    l.stock = Currency();
    // The typed commission is the line's own, not one per unit.
    l.commission = growing ? growing->commission + v.commission : v.commission;
    l.profit = Line_Profit_Of(selling.toDouble(), v.costPrice, quantity, l.commission);
    l.taxNames = {};
    l.taxRates = {};
    l.taxes = {};

    Stamp_Sale_Fields(l, t);
    l.salesman = t.salesman;

    // The points by the shop's, the item's and the member's values; the
    // line's flag is stored for what is done to the line later.
    Points_Rules points;
    points.shopRatio = t.shopPointsRatio;
    points.itemPoints = v.itemPoints;
    points.memberRatio = t.memberPointsRatio;
    l.points = Compute_Line_Points(l.amount, l.quantity, points);
    points.earnsPoints = v.earnsPoints ? Tri_Flag::True : Tri_Flag::False;
    l.pointsRules = points;
    return l;
}

namespace {

void Mark_Line(Order_Money_Line& l, bool allowBelowCost, bool factsKept)
{
    Sale_Order_Line o;
    o.note = l.note;
    o.discountable = l.discountFlag;
    o.itemId = l.itemId.trimmed().toInt();
    o.sellingPrice = l.price;
    o.gross = l.gross;
    if (factsKept) {
        o.gift = l.gift;
        o.taxFree = l.taxFree;
    }
    Mark_Order_Line(l, o);
    l.listPriceOnly = l.discountFlag == Tri_Flag::False;
    l.lowestPrice.reset();
    if (!allowBelowCost && l.purchasePrice > Currency()) l.lowestPrice = l.purchasePrice;
}

} // namespace

void Mark_Sale_Line(Order_Money_Line& l, bool allowBelowCost) { Mark_Line(l, allowBelowCost, false); }

void Follow_Sale_Line_Marks(Order_Money_Line& l, bool allowBelowCost) { Mark_Line(l, allowBelowCost, true); }
