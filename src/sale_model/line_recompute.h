#pragma once
// The line commands: the arithmetic of one sale line (return, sale, quantity
// steps, discount on and off, a quantity break's price, gift, tax
// exemption, points and commission on and off, the line editor's commit),
// as plain functions on the sale's line (Order_Money_Line, order_money.h).
// The sale's commands (sale_model.h) run them on a line of the open sale;
// the document grids (held-order take-back, return, exchange) read a row
// into the same line, run the same command and write the row back.
#include "core/currency.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_rules.h"

#include <QList>
#include <QString>
#include <optional>

// The line's mark of a tax-exempt line (BEI_ZHU).
inline const QString Line_Tax_Exempt_Mark = QStringLiteral("免税");
// The sales grid's mark of a free gift (BEI_ZHU).
inline const QString Line_Gift_Mark = QStringLiteral("+");
// The document grids' mark of a free gift (the held-order take-back, the
// return and the exchange grid).
inline const QString Document_Gift_Mark = QStringLiteral("赠品");
//
// A line's gift and its tax exemption are two facts of the line (gift,
// taxFree), one field in its row: a gift's note is its gift mark, whether it
// is tax exempt or not; a tax-exempt line's note is "免税" unless a note was
// written over it. The commands keep the facts: only the gift commands make
// a gift or a sold line of it (a price the cashier gives it sells it too).

// What a line command reads besides the line: the tax mode and, with a
// member on the sale, the member's points ratio (over the line's own).
// The line carries the rest: its commission per unit and its points rule.
struct Line_Rule_Values {
    int taxMode = 0;
    std::optional<Currency> memberRatio;
};

// The line is tax exempt.
bool Line_Tax_Exempt(const Order_Money_Line& l);

// The whole recomputation: gross, amount, discount, cost, commission,
// profit, points, taxes from quantity and prices. A tax-exempt line keeps
// its tax values at 0 (its rates stay).
void Recompute_Line(Order_Money_Line& l, const Line_Rule_Values& r);
// The points from the amount (the line's rule, the member's ratio).
void Recompute_Line_Points(Order_Money_Line& l, const Line_Rule_Values& r);
// The taxes from the amount by the rates; a tax-exempt line keeps 0.
void Recompute_Line_Taxes(Order_Money_Line& l, const Line_Rule_Values& r);

// The selling price a line's rate gives: discount type 1 list x rate / 100,
// type 0 list - list x rate / 100 (the line's own price when the rate is the
// one it makes: Line_Price_From_Rate); any other type keeps the price. A
// line that may not be discounted sells at its list price (types 0 and 1).
double Line_Rate_Price(const Order_Money_Line& l, int discountType, bool discountable);

// Return line: a sold line's stock figure gets its quantity back; the
// quantity becomes -|q| (fractions kept). Sale line: the price from the rate,
// a returned line's stock figure is lowered by |q|, the quantity becomes |q|
// (keepReturned: a returned line stays returned), the line is no gift and
// its note is emptied (a tax-exempt line's is its mark); then the whole
// recomputation.
void Make_Returned_Line(Order_Money_Line& l, const Line_Rule_Values& r);
void Make_Sold_Line(Order_Money_Line& l, const Line_Rule_Values& r, int discountType, bool keepReturned = false);
// Quantity steps (the stock figure goes the other way).
void Step_Line_Quantity(Order_Money_Line& l, const Line_Rule_Values& r, int step);
// Discount on or off: the line's flag, the price from the rate (or the list
// price; a gift stays free), the discount from it, the amount from the
// gross already on the line; then cost, commission (keepCommission: the
// commission stands), profit, points and taxes.
void Switch_Line_Discount(Order_Money_Line& l, const Line_Rule_Values& r, int discountType, bool discountable,
                          bool keepCommission = false);
// An item's quantity breaks as the line's price reads them: its tiers, the
// sale's price type and the item's member and wholesale prices.
struct Line_Quantity_Tiers {
    QList<Quantity_Tier> tiers;
    int priceType = 0;
    Currency memberPrice;
    Currency wholesalePrice;
};
// The line re-priced by the tiers its quantity reaches (Quantity_Break_Price,
// sale_rules.h): the price the tier's, the amount quantity x price and the
// discount (list price - price) x quantity in money's four decimals (the
// gross, cost, commission and profit stay), the rate the list price and the
// new price give (a line without a list price keeps its rate), the points
// and the taxes (a tax-exempt line keeps 0). False, the line as it was, when
// no tier is reached.
bool Price_Line_By_Tiers(Order_Money_Line& l, const Line_Rule_Values& r, const Line_Quantity_Tiers& tiers,
                         int discountType);
// Free gift: price 0, the whole list value as discount (the gross in the
// money fields' four decimals), no commission unless keepCommission (the
// commission stands); the line is a gift, its note the gift mark (a tax
// exemption stays).
void Make_Gift_Line(Order_Money_Line& l, const Line_Rule_Values& r, const QString& mark = Line_Gift_Mark,
                    bool keepCommission = false);
// Tax exemption on (values 0, mark "免税") or off (values from the rates,
// note emptied); a gift stays a gift and keeps its mark. The points are
// recomputed either way.
void Set_Line_Tax_Exempt(Order_Money_Line& l, const Line_Rule_Values& r, bool exempt);
// The line earns points again (from its amount) or no more (0).
void Set_Line_Earns_Points(Order_Money_Line& l, const Line_Rule_Values& r, bool earns);
// The line earns its commission again (per unit x quantity) or no more (0);
// the profit follows.
void Set_Line_Earns_Commission(Order_Money_Line& l, bool earns);

// The line editor's commit: the values its boxes give (the rate already
// whole). The stock figure follows the quantity, the gross is amount +
// discount; then cost, commission, profit, points and taxes from them.
struct Line_Editor_Values {
    Currency quantity, price, amount, rate;
    Currency discount;
};
void Commit_Line_Editor(Order_Money_Line& l, const Line_Rule_Values& r, const Line_Editor_Values& v);
