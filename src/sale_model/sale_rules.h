#pragma once
#include "core/scale_layout.h"
// The arithmetic of a sale line and of the sale's totals, as plain functions
// without widgets or database: the sales window, the item picker, held
// orders, returns and checkout call them on the values of one line.
//
// Every figure of a line - quantity, prices, rate and amounts - is Currency:
// four decimals exactly, as the NUMERIC(18,4) columns hold them. A result is
// rounded once to four decimals half to even, as a store into a money column
// rounds; a price from a rate that goes on into an amount is handed on
// unrounded (Price_From_Rate) so that the amount is rounded once.
#include "core/currency.h"
#include "core/value_kinds.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// ---------------------------------------------------------------------------
// Scale barcodes
// ---------------------------------------------------------------------------

// Layout of the barcodes a weighing scale prints: flag, item code, value
// (integer digits then decimal digits), trailing check digits.
struct Scale_Layout {
    bool enabled = false;
    bool amountCode = true;     // the value is an amount of money
    bool weightCode = false;    // the value is a weight (quantity)
    QString flag = QStringLiteral("88");
    int itemDigits = 5;
    int valueDigits = 5;
    int integerDigits = 3;
    int decimalDigits = 2;
    int checkDigits = 1;
};

struct Scale_Reading {
    bool matched = false;   // the code is a scale barcode of the layout
    QString code;           // the item code when matched, else the code as given
    Currency amount;        // 0 unless the layout reads amounts
    Currency weight;        // 0 unless the layout reads weights
};


// Decodes a scale barcode. A layout that does not fit a barcode
// (Scale_Layout_Fits) decodes nothing. A code that does not begin with the flag or whose
// length is not flag + item + value + check digits is returned as it is. The
// check digits are never verified.
Scale_Reading Decode_Scale_Barcode(const QString& code, const Scale_Layout& layout);

// ---------------------------------------------------------------------------
// Quantities and prices of one line
// ---------------------------------------------------------------------------

// Number of decimals of the money format: its length minus the position of
// its first '.', the whole length when it has none ("0.00" -> 2).
int Money_Format_Decimals(const QString& moneyFormat);

// A quotient held as money (four decimals), written in its shortest form,
// cut (never rounded) to the given decimals and read back: 10/3 with 2 -> 3.33.
Currency Cut_To_Decimals(double quotient, int places);

// Quantity bought for a scale amount: 0 when the list price is 0, else the
// amount divided by the price, cut to the money format's decimals.
Currency Scale_Amount_Quantity(Currency amount, Currency listPrice, const QString& moneyFormat);

// 0 for discount type 0 (a rate is percent off), 100 for type 1 (percent paid).
Currency No_Discount_Rate(int discountType);

// The rate that turns the list price into the selling price; the no-discount
// rate when the list price is 0 or equals the selling price.
Currency Derived_Discount_Rate(Currency listPrice, Currency sellingPrice, int discountType);

// Selling price by price type (0 retail, 1 member, 2 wholesale, 3 employee):
// the type's price when it is not 0, else the retail price. A type below 0
// takes the retail price.
Currency Price_For_Price_Type(int priceType, Currency retail, Currency member, Currency wholesale,
                              Currency employee);

// Selling price from a rate. A line that may not be discounted (false or
// unset) sells at its list price. The price is not rounded: an amount
// computed from it is rounded once (Compute_Line_Amounts); the line keeps
// Rounded_Price of it.
double Price_From_Rate(Currency listPrice, Currency rate, int discountType, bool discountable);
// The price a line's rate gives a line that sells at price now: that price
// itself when the rate is the one it makes (Derived_Discount_Rate: a
// quotient kept to four decimals, 2 of 3 is 33.3333 off, stands for 2.00,
// not for 2.000001), else Price_From_Rate.
double Line_Price_From_Rate(Currency listPrice, Currency rate, Currency price, int discountType, bool discountable);
// A computed unit price as a line keeps it: four decimals, half to even.
inline Currency Rounded_Price(double price) { return Currency::fromDouble(price); }

// A flag field as stored: true, false or unset (NULL).
enum class Tri_Flag { Unset, False, True };

// Gross amount, discount amount and actual amount of a line.
struct Line_Amounts {
    Currency gross;      // ZONG_JIN_E
    Currency discount;   // ZHE_KOU_JIN_E
    Currency actual;     // SHI_SHOU_JIN_E
};
// gross = list price x quantity unless a gross is given (a scale amount).
// The selling price may be one from a rate, not yet rounded.
Line_Amounts Compute_Line_Amounts(Currency listPrice, double sellingPrice, Currency quantity,
                                  std::optional<Currency> gross = std::nullopt);

// Cost amount, commission amount and profit of a line.
struct Line_Profit {
    Currency cost;          // CHENG_BEN_JIN_E
    Currency commission;    // TI_CHENG_JIN_E
    Currency profit;        // LI_RUN_JIN_E
};
// commissionPerUnit: the item's commission; no value (no item row, or NULL)
// counts as 0.
// The selling price may be one from a rate or a quotient, not yet rounded.
// Every line's profit is this one formula: (selling price - cost price) x
// quantity - the line's commission, rounded once (Line_Profit_Of).
Currency Line_Profit_Of(double sellingPrice, Currency costPrice, Currency quantity, Currency commission);
Line_Profit Compute_Line_Profit(double sellingPrice, Currency costPrice, Currency quantity,
                                std::optional<Currency> commissionPerUnit);

// The three tax values of a line. Rates of taxes not found are 0. Tax mode 0:
// each tax on the actual amount; any other mode: tax 2 on actual + tax 1,
// tax 3 on actual + tax 1 + tax 2 (each value as stored, four decimals).
std::array<Currency, 3> Compute_Line_Taxes(Currency actual, const std::array<Currency, 3>& rates,
                                           int taxMode);

// What the sold line of a returned line gave, as a return of it reads it
// from the receipt's stored lines: the points the member was credited for
// it (in the decimals they were credited in, Points_Credited_Per_Line), the
// quantity sold, and what earlier returns of it took back: their quantity
// and their points, both counted above 0.
struct Sold_Line_Points {
    Currency points;     // what the sold line credited
    Currency quantity;   // SHU_LIANG sold
    Currency returned;   // the quantity returned of it before
    Currency taken;      // the points those returns took back
    int places = 4;      // the decimals the points were credited in
    bool operator==(const Sold_Line_Points&) const = default;
};

// The points rule, the one every window and the end of day use. The rules
// of a line, later ones overriding earlier ones:
// shop ratio (money per point), item points (per unit of money; no value
// gives 0 points at that step), member ratio, category ratio, then the
// line's points flag (false clears, unset keeps). A returned line of a
// known sale (sold; its quantity below 0) takes back its share of what its
// sold line gave (Returned_Line_Points), whatever the stages give now (a
// ratio of the shop, the item or the member changed since) and whatever
// its refund came to (a rounding of the return re-prices it); its points
// flag still clears.
struct Points_Rules {
    Currency shopRatio;
    std::optional<Currency> itemPoints;
    Currency memberRatio;      // 0 when no member is loaded
    Currency categoryRatio;
    Tri_Flag earnsPoints = Tri_Flag::Unset;
    std::optional<Sold_Line_Points> sold;
    bool operator==(const Points_Rules&) const = default;
};
Currency Compute_Line_Points(Currency actual, Currency quantity, const Points_Rules& rules);

// What a returned line of the quantity (below 0) takes back of its sold
// line's points, as a negative figure: its share, points x returned / sold
// rounded half away from zero to the points' decimals, never more than
// what earlier returns left of them; the return that brings the quantity
// returned up to the quantity sold (or beyond) takes exactly what is left.
// So a line returned in parts takes back, over all its returns, exactly
// what its sale gave, and never more at any step.
Currency Returned_Line_Points(const Sold_Line_Points& sold, Currency quantity);

// What a sale's lines credited the member with: the sale's points (the sum
// of its lines') are credited in the money format's decimals (places),
// rounded half away from zero. Each line's part of that credit, in the same
// decimals: its points cut to them, the units the cut left over given one
// each to the lines with the largest cut-off parts (the earlier line on a
// tie), so that the parts add up to the credit exactly.
QList<Currency> Points_Credited_Per_Line(const QList<Currency>& points, int places);

// ---------------------------------------------------------------------------
// Quantity breaks
// ---------------------------------------------------------------------------

struct Quantity_Tier {
    Currency quantity;   // the tier applies from this quantity on
    Currency price;
    bool operator==(const Quantity_Tier&) const = default;
};

// The tier price of a line, or nothing when no tier is reached (or the line
// is a returned one, quantity not above 0). Tiers are visited in ascending
// quantity; the highest reached wins. With price type 1 (2) a member
// (wholesale) price above 0 and below the tier price wins over it.
std::optional<Currency> Quantity_Break_Price(Currency quantity, QList<Quantity_Tier> tiers,
                                           int priceType, Currency memberPrice,
                                           Currency wholesalePrice);

// ---------------------------------------------------------------------------
// Sale totals
// ---------------------------------------------------------------------------

struct Sale_Sums {
    Currency quantity;
    Currency subtotal;        // sum of gross amounts
    Currency net;             // sum of actual amounts
    Currency lineDiscounts;
    Currency taxes;
    Currency points;          // only lines whose points flag is true
};

// The discount calculator appended to the caption:
// "  计算器[全折后]：" + subtotal text + "*" + rate/100 + "=" + result, both
// numbers with two decimals; result = S x rate / 100 (type 1) or
// S - S x rate / 100 (type 0).
QString Discount_Calculator_Text(const QString& subtotalText, Currency rate, int discountType);

// Caption text after "销售开单": padding + " 数量:" + quantity + "   合计：" + total.
QString Sales_Caption_Totals(const QString& padding, const QString& quantityText,
                             const QString& totalText);

// ---------------------------------------------------------------------------
// Checkout
// ---------------------------------------------------------------------------

// The total rounded as the checkout rounding type says: 0, 1, 2 half away
// from zero to 2, 1, 0 decimals; 3, 4, 5 cut toward zero to 2, 1, 0
// decimals; any other type leaves it.
Currency Checkout_Rounded_Total(Currency total, int roundingType);

// ---------------------------------------------------------------------------
// Live hit list
// ---------------------------------------------------------------------------

struct Hit_Row {
    QString id, barcode, articleNo, name, unit, spec, warehouse;
    Currency retailPrice, stock;
    Currency purchasePrice;   // shown by the purchase order page's list
};
// One entry of the hit list:
// id padded to 4 + " < " + each non-empty of barcode, article number (only
// with pinyin search), name, unit, spec followed by two blanks + price +
// "  [" + stock + "] >" + (" " + warehouse when shown). Without showStock
// (the label window) the price is followed by " >" alone.
QString Hit_List_Text(const Hit_Row& row, bool pinyinSearch, bool showWarehouse,
                      const QString& moneyFormat, const QString& quantityFormat, bool showStock = true);
// The item id of a hit-list entry: the trimmed text before the first "<".
QString Hit_List_Id(const QString& entry);
// The key-hold scanner test: keys held at least 35 ms are typed by hand.
bool Key_Hold_Passes(int holdMs);
// A text made only of one of the one-key command characters, removed from
// the barcode box at once.
bool Is_Lone_Command_Character(const QString& trimmedText);

// ---------------------------------------------------------------------------
// Bounds of a line
// ---------------------------------------------------------------------------

// What a line holds: the largest quantity, unit price and amount a line may
// take, in absolute value (a returned line is negative). They keep a line
// exact to four decimals in the real fields and leave the money columns
// (NUMERIC(18,4)) room for the sum of a sale of millions of lines; a
// barcode scanned into a quantity or price box is far above them.
enum class Line_Value { Quantity, Price, Amount };
inline constexpr double Max_Line_Quantity = Max_Quantity_Value;
inline constexpr double Max_Line_Price = Max_Price_Value;
inline constexpr double Max_Line_Amount = Max_Money_Value;
double Line_Value_Bound(Line_Value kind);
// The value is a number within the bound of its kind (inclusive).
bool Line_Value_Fits(Line_Value kind, double value);
// The refusal for a value outside its bound, empty when it fits. name is
// what the box is called ("数量", "售价", "进价", "金额"): "数量不能大于999999。",
// "数量不能小于-999999。".
QString Line_Value_Refusal(Line_Value kind, double value, const QString& name);
// A sale's total, order discount or shipping fee as typed: the refusal when
// it is beyond what a sale holds ("合计金额不能大于9999999999。"), else empty.
inline constexpr double Max_Sale_Amount = Max_Sale_Amount_Value;
QString Sale_Amount_Refusal(double value, const QString& name);
// The refusal for the first value of a sale line outside its bound, in the
// order quantity, list price, selling price, gross amount, actual amount;
// empty when the line fits.
QString Sale_Line_Bound_Refusal(double quantity, double listPrice, double sellingPrice, double gross,
                                double actual);
