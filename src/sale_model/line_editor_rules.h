#pragma once
// The rules of the line editor as plain functions: what leaving one of its
// five boxes (quantity, price, amount, discount rate, discount amount) does
// to the others, the employee's discount limit, which line table a caller key
// names, and the values the OK button writes into the line.
//
// Every value is a Currency (four decimals). Each computed value is worked
// out exactly and rounded once to four decimals, halves to even.
#include "core/currency.h"
#include "sale_model/line_recompute.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

enum class Line_Box { Quantity, Price, Amount, Discount_Rate, Discount };

// q, p, a, r, d: the five boxes as read (an unreadable box reads 0).
struct Line_Box_Values {
    Currency quantity, price, amount, rate, discount;
    Currency& operator[](Line_Box box);
    Currency operator[](Line_Box box) const;
};

// The row's values when the editor was shown, each as the money format
// shows it (original price: YUAN_JIA, or the unit cost of a purchase order).
struct Line_Editor_Loaded {
    Currency quantity, price, originalPrice, amount, rate, discount;
};

struct Line_Box_Context {
    Line_Editor_Loaded loaded;
    int discountType = 0;      // 0: a rate is percent off; 1: percent paid
    int roundingType = 0;      // how a price from a rate is rounded
    Currency maxDiscount;      // the employee's limit; 0 means none
    // The check box "修改金额时直接变动售价": a new amount changes the price.
    bool amountChangesPrice = true;
    // Otherwise asked whether the amount changes the price (true) or the
    // quantity (false, weighed goods).
    std::function<bool()> askAmountChangesPrice;
};

// The unit price a rate gives as the price field keeps it, before the
// rounding type rounds it further: list x rate / 100 (discount type 1) or
// list - list x rate / 100 (0), rounded once. The rate box and an order rate
// with its unit prices rounded (order_money.h) both start from it, never from
// the binary noise of a quotient.
Currency Price_At_Rate(Currency listPrice, Currency rate, int discountType);

enum class Box_Format { Money, Quantity };
struct Box_Write {
    Line_Box box;
    Currency value;
    Box_Format format;
    bool operator==(const Box_Write&) const = default;
};

// What leaving a box does.
struct Line_Box_Exit {
    Line_Box_Values values;         // the boxes' values afterwards
    QList<Box_Write> writes;        // box texts to rewrite, in order
    bool recomputed = false;        // false: an early end, nothing changed
    std::optional<bool> accepted;   // the boxes may (not) be committed; unset: unchanged
    QString refusal;                // the limit message, empty when none
    bool refocus = false;           // the focus goes back into the box left
};

// 0 for discount type 0, 100 for discount type 1.
Currency Neutral_Rate(int discountType);
// The rate of a discount d on a charged amount a (a + d not 0):
// d / (a + d) x 100 for type 0, 100 - that for type 1.
Currency Rate_Of_Discount(Currency discount, Currency amount, int discountType);
// The limit message for a rate, or empty when the rate is within the limit
// (a limit of 0 never refuses): "打折比率不能超过80。" (type 0, rate above),
// "打折比率不能小于80。" (type 1, rate below).
QString Discount_Limit_Refusal(Currency rate, Currency maxDiscount, int discountType);

// The step run when a box is left. A rate or a discount typed is refused
// beyond the limit, beyond the whole price and when it raises the price
// (Raised_Price_Refusal); a price typed above the list price is a price.
Line_Box_Exit Line_Editor_Box_Left(Line_Box left, const Line_Box_Values& typed, const Line_Box_Context& context);

// ---------------------------------------------------------------------------
// Targets
// ---------------------------------------------------------------------------

enum class Line_Points_Scope {
    All,             // shop ratio, item points, member ratio, category ratio
    Shop_And_Item,   // held orders: no member or category rule
};

// What a caller key names: the table of lines and how the commit treats it.
struct Line_Editor_Target {
    QString key;                   // lower-case caller key
    bool purchaseOrder = false;    // quantity, unit cost and amount only
    bool writesStock = true;       // KU_CUN_SHU_LIANG follows the quantity
    bool setsSaleDiscountFromLines = false;   // the sale's discount comes from its lines again
    Line_Points_Scope points = Line_Points_Scope::All;
    const char* priceField = "SHOU_JIA";
    const char* amountField = "SHI_SHOU_JIN_E";
    const char* originalPriceField = "YUAN_JIA";
};
// The target of a caller key (compared in lower case); nothing for an
// unknown key.
std::optional<Line_Editor_Target> Line_Editor_Target_For(const QString& callerKey);

// ---------------------------------------------------------------------------
// Commit
// ---------------------------------------------------------------------------

// What the line earns, looked up for its item, category and the sale's member.
struct Line_Commit_Rules {
    int taxMode = 0;
    Currency shopRatio;                   // Points_Ratio
    Currency itemPoints;                  // Item_Points_By_Id (0: none)
    Currency commissionPerUnit;           // Item_Commission_By_Id (0 for no item)
    Currency memberRatio;                 // JI_FEN_BI of the sale's member (0: none)
    Currency categoryRatio;               // Category_Points_Ratio of LEI_BIE
    Line_Points_Scope points = Line_Points_Scope::All;
};
// The committed rate: the box's value rounded to a whole percent, halves
// away from zero (7.5 -> 8, -7.5 -> -8).
Currency Committed_Rate(Currency rate);
// The line as committed: the line as it stood (its quantity, stock figure,
// cost price, tax rates, note and points flag) through the line editor's
// commit (line_recompute.h) with the values of the boxes and what it earns.
Order_Money_Line Compute_Line_Commit(const Line_Editor_Values& boxes, const Order_Money_Line& row,
                                     const Line_Commit_Rules& rules);
