#pragma once
// The rules of the sale as a whole, as plain functions without widgets or
// database: which lines take the order discount, the rate an amount means,
// the operator's discount limit, the rounding of a unit price, the
// re-pricing of one line by a price type, the spread of typed points, promo
// code offers and the member texts of the member box. The sale's money as a
// whole is priced by order_money.h.
#include "core/currency.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_rules.h"

#include <QList>
#include <QString>
#include <optional>

// ---------------------------------------------------------------------------
// Which lines an order discount touches
// ---------------------------------------------------------------------------

// A line as the order discount sees it.
struct Sale_Order_Line {
    QString note;                 // BEI_ZHU
    Tri_Flag discountable = Tri_Flag::Unset;   // CAN_YU_DA_ZHE
    int itemId = 0;               // ID1 (gift cards -1)
    Currency sellingPrice;        // SHOU_JIA
    Currency gross;               // ZONG_JIN_E
    // The line's gift and tax exemption as the sale holds them; none: as
    // its row says (a line read from its row).
    std::optional<bool> gift, taxFree;
};

// A free gift by its row: a gift's mark (the sales grid's "+" or the
// document grids' "赠品") and sold at 0. Nothing that re-prices the sale
// gives it a price again.
bool Is_Gift_Line(const QString& note, Currency sellingPrice);
// The line takes the order discount and counts in its base: its note is
// not "0", it may be discounted, and it is neither a free gift nor a gift
// card (both keep their values whatever the order's discount).
bool Takes_Order_Rate(const Sale_Order_Line& line);
// The marks of a line for the sale's money (order_money.h): free gift, gift
// card, takes the order discount, tax exempt, and whether it may take a
// remainder (an item line; a line without an item only last). The gift and
// the tax exemption the line is given, else those its row says (its note
// "免税").
void Mark_Order_Line(Order_Money_Line& line, const Sale_Order_Line& order);
// The rate an order discount amount means over the base: A / B x 100 off
// (type 0) or 100 - A / B x 100 paid (type 1); the no-discount rate when the
// base is 0.
Currency Implied_Order_Rate(Currency amount, Currency base, int discountType);
// The same rate to two decimals, as the order's rate box and the operator's
// limit read it: rounded once, half away from zero, from the exact quotient
// (98.30 of 982.5085 is 10.005003 off, so 89.99 paid; rounded to four
// decimals first it would be 89.9950 and then 90.00); never beyond the whole
// price (100 off, 0 paid).
Currency Implied_Order_Rate_Shown(Currency amount, Currency base, int discountType);
// The amount already is what the rate gives over the base.
bool Amount_Matches_Rate(Currency amount, Currency base, Currency rate, int discountType);

// The operator's limit: the refusal message, or an empty text when the rate
// passes. A limit of 0 refuses nothing; the no-discount rate always passes.
QString Order_Rate_Refusal(Currency rate, Currency limit, int discountType);

// The whole price as a rate: 100 off (type 0), 0 paid (type 1).
Currency Whole_Price_Rate(int discountType);
// The rate takes more than the whole price: above 100 off (type 0), below 0
// paid (type 1). No order change and no line may take such a rate.
bool Rate_Beyond_Whole_Price(Currency rate, int discountType);
// Its refusal, in the words of the operator's limit with the whole price as
// the limit: "打折比率不能超过100。" (type 0), "打折比率不能小于0。" (type 1).
QString Whole_Price_Refusal(int discountType);
// The rate asks more than the list price: below 0 off (type 0), above 100
// paid (type 1). A discount never raises a price: no rate or discount the
// cashier gives may be such a rate.
bool Rate_Raises_Price(Currency rate, int discountType);
// Its refusal: "打折比率不能小于0。" (type 0), "打折比率不能超过100。" (type 1).
QString Raised_Price_Refusal(int discountType);

// ---------------------------------------------------------------------------
// Re-pricing one line
// ---------------------------------------------------------------------------

// A unit price rounded by the rounding type: 0, 1, 2 half away from zero to
// 2, 1, 0 decimals; 3, 4, 5 cut toward zero to 2, 1, 0 decimals; any other
// type leaves it. The price is one from a rate, not yet rounded; what it
// gives is rounded once where it is kept.
double Round_Unit_Price(double price, int roundingType);

// The values of a re-priced line.
struct Repriced_Line {
    Currency rate;            // ZHE_KOU_LV
    Currency price;           // SHOU_JIA
    Currency gross;           // ZONG_JIN_E
    Currency discount;        // ZHE_KOU_JIN_E
    Currency actual;          // SHI_SHOU_JIN_E
    Line_Profit profit;       // CHENG_BEN_JIN_E, TI_CHENG_JIN_E, LI_RUN_JIN_E
};
// The catalogue prices of a line's item.
struct Catalogue_Prices {
    Currency retail, member, wholesale, employee;
};
// priceType: 0 retail (or none, -1), 1 member, 2 wholesale, 3 employee. The
// type's price when it is not 0, else the retail price, else the price the
// line had; the rate is the one the list price and the new price give.
Repriced_Line Reprice_By_Price_Type(const Catalogue_Prices& prices, int priceType, Currency currentPrice,
                                    Currency listPrice, Currency quantity, Currency costPrice,
                                    std::optional<Currency> commissionPerUnit, int discountType);

// ---------------------------------------------------------------------------
// Points and promo codes
// ---------------------------------------------------------------------------

// Each earning line's share of typed points: P / n rounded to four decimals
// (what is left over goes nowhere); 0 when no line earns points.
Currency Points_Share(Currency typedPoints, int earningLines);

// How many times a promo code's threshold is reached by the sale total: the
// whole quotient, at least 1 (also for a threshold of 0).
int Promo_Multiple(Currency total, Currency threshold);
// "对当前商品应用 " + amount (plain, no trailing zeros) + "　元优惠？"
QString Promo_Amount_Question(Currency amount);
// "对当前商品应用 " + rate (plain) + " 折优惠？"
QString Promo_Rate_Question(Currency rate);

// ---------------------------------------------------------------------------
// Member box
// ---------------------------------------------------------------------------

// The member's values the member box shows (numbers already formatted).
struct Member_Figures {
    QString name, sex, level;
    QString visits, quantity, amount;       // XIAO_FEI_CI_SHU, XIAO_FEI_SHU_LIANG, XIAO_FEI_JIN_E
    QString balance, visitsLeft, points;    // JIN_E, CI_SHU, JI_FEN
    QString note, lastPurchase, opened;     // BEI_ZHU, XIAO_FEI_RI_QI, KAI_KA_RI_QI
};
// Four parts joined by CR LF; the note block trimmed.
QString Member_Information_Text(const Member_Figures& m);

// One entry of the live member list:
// id padded to 4 + " < " + card + " " + name, sex, phone (each non-empty
// one followed by a blank, trimmed) + " " + points + " >".
QString Member_List_Text(const QString& id, const QString& card, const QString& name, const QString& sex,
                         const QString& phone, const QString& pointsText);

// The member id a find text names: "@-" followed by a number (from the
// third character on); nothing otherwise.
std::optional<QString> Member_Id_Of_Find_Text(const QString& text);

// The live member list runs only for a text of at most 20 bytes (UTF-8).
bool Member_List_Text_Fits(const QString& trimmedText);
