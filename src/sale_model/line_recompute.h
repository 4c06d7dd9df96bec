#pragma once
// The arithmetic of the line commands of the sales grid (return, sale,
// quantity steps, discount on and off, gift, tax exemption), as plain
// functions on the values of one line. The window reads the line into
// Line_Figures, runs one of these and writes the figures back.
#include "core/currency.h"
#include "sale_model/sale_rules.h"

#include <QString>
#include <array>
#include <optional>

// The line's mark of a tax-exempt line (BEI_ZHU).
inline const QString Line_Tax_Exempt_Mark = QStringLiteral("免税");
// The line's mark of a free gift (BEI_ZHU).
inline const QString Line_Gift_Mark = QStringLiteral("+");

struct Line_Figures {
    // What the line is.
    double quantity = 0;        // SHU_LIANG
    double listPrice = 0;       // YUAN_JIA
    double rate = 0;            // ZHE_KOU_LV
    double price = 0;           // SHOU_JIA
    Currency stock;             // KU_CUN_SHU_LIANG
    Currency costPrice;         // CHENG_BEN_JIA
    std::array<Currency, 3> taxRates;
    QString note;               // BEI_ZHU
    // What is computed from it.
    Currency gross;             // ZONG_JIN_E
    Currency discount;          // ZHE_KOU_JIN_E
    double actual = 0;          // SHI_SHOU_JIN_E
    Currency cost;              // CHENG_BEN_JIN_E
    Currency commission;        // TI_CHENG_JIN_E
    Currency profit;            // LI_RUN_JIN_E
    Currency points;            // JI_FEN
    std::array<Currency, 3> taxes;

    bool taxExempt() const { return note == Line_Tax_Exempt_Mark; }
};

// What the recomputation reads besides the line: the item's commission per
// unit (none: 0), the points rules (without the line's own flag, which the
// figures do not carry) and the tax mode.
struct Line_Rule_Values {
    std::optional<Currency> commissionPerUnit;
    Points_Rules points;
    int taxMode = 0;
};

// The whole recomputation: gross, actual, discount, cost, commission,
// profit, points, taxes from quantity and prices. A tax-exempt line keeps
// its tax values at 0 (its rates stay).
void Recompute_Line(Line_Figures& f, const Line_Rule_Values& r);

// The selling price a line's rate gives: discount type 1 list x rate / 100,
// type 0 list - list x rate / 100; any other type keeps the price. A line
// that may not be discounted sells at its list price (types 0 and 1).
double Line_Rate_Price(const Line_Figures& f, int discountType, bool discountable);

// Return line: a sold line's stock figure gets its quantity back; the
// quantity becomes -|q| (fractions kept). Sale line: the price from the rate,
// a returned line's stock figure is lowered by |q|, the quantity becomes |q|,
// the note is emptied except the tax-exemption mark; then the whole
// recomputation.
void Make_Returned_Line(Line_Figures& f, const Line_Rule_Values& r);
void Make_Sold_Line(Line_Figures& f, const Line_Rule_Values& r, int discountType);
// Quantity steps of one unit (the stock figure goes the other way).
void Step_Line_Quantity(Line_Figures& f, const Line_Rule_Values& r, int step);
// Discount on or off: the price from the rate (or the list price), the
// discount from it, the actual amount from the gross already on the line;
// then cost, commission, profit, points and taxes.
void Switch_Line_Discount(Line_Figures& f, const Line_Rule_Values& r, int discountType, bool discountable);
// A quantity break's price: the price, the actual amount and the discount
// from it (the gross stays), the rate the list price and the new price give
// (a line without a list price keeps its rate), the points and the taxes (a
// tax-exempt line keeps 0).
void Price_Line_At_Tier(Line_Figures& f, const Line_Rule_Values& r, double price, int discountType);
// Free gift: price 0, the whole list value as discount, no commission.
void Make_Gift_Line(Line_Figures& f, const Line_Rule_Values& r);
// Tax exemption on (values 0, mark "免税") or off (values from the rates,
// note emptied); the points are recomputed either way.
void Set_Line_Tax_Exempt(Line_Figures& f, const Line_Rule_Values& r, bool exempt);
