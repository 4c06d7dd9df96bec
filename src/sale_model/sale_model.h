#pragma once
// The open sale without windows: its lines, its member and its order terms,
// and the commands a cashier gives it. Every command takes the sale as it
// stands and gives either the new sale or a refusal with the message the
// cashier is shown; a refused command gives the sale back unchanged, so a
// refused discount never makes the sale dearer.
//
// The money of the whole sale goes through Price_Sale_Order (order_money.h),
// the money of one line through the line commands of line_recompute.h, the
// points through Compute_Line_Points (sale_rules.h).
#include "core/currency.h"
#include "sale_model/line_recompute.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_rules.h"

#include <QList>
#include <QString>
#include <optional>

// The member on the sale.
struct Sale_Member {
    QString card;              // KA_HAO
    Currency pointsRatio;      // JI_FEN_BI (0: the shop's ratio)
    bool operator==(const Sale_Member&) const = default;
};

// What the whole sale is priced by.
struct Sale_Order_Terms {
    int discountType = 0;          // 0: a rate is percent off; 1: percent paid
    int roundingType = 0;          // the shop's rounding type (0..5)
    bool perLineRounding = false;  // a rate rounds each unit price by the rounding type
    int moneyDecimals = 2;         // decimals of the money format
    int taxMode = 0;               // 0: taxes on the amount; else compound
    Currency shipping;             // the shipping fee
    Currency maxDiscount;          // the operator's limit (0: none)
    int priceType = 0;             // 0 retail, 1 member, 2 wholesale
    QString promoCode;             // the promo code applied, if any
    Currency rate;                 // the order rate as it stands
    Currency discount;             // the order discount as it stands
    std::optional<Currency> typedTotal;   // the total the cashier typed
    bool operator==(const Sale_Order_Terms&) const = default;
};

struct Sale_Model {
    QList<Order_Money_Line> lines;
    Sale_Order_Terms terms;
    std::optional<Sale_Member> member;
    int currentLine = -1;          // the line the cashier stands on (0-based)

    // The lines priced as they stand: amounts in the format's decimals,
    // adding up to the total exactly.
    Order_Pricing priced() const;
    Currency total() const { return priced().total; }
    // Every line, term and header field alike.
    bool operator==(const Sale_Model&) const = default;
};

// Why a command was refused: the window puts its boxes back by the reason.
enum class Sale_Refusal {
    None,
    No_Discountable_Line,   // no line can take the change (or what is left of it)
    Over_Limit,             // the rate is beyond the operator's limit
    Beyond_Whole_Price,     // the change asks more than the whole price of the lines
    Line_Check,             // a line would sell below its lowest price, or a discount where none is taken
};

// What a command gives.
struct Sale_Command_Result {
    Sale_Model sale;     // the new sale; the sale as given when refused
    QString refusal;     // the message shown; empty when the command was done
    Sale_Refusal reason = Sale_Refusal::None;
    QList<int> changedLines;   // the lines the command changed (0-based), ascending
    bool refused() const { return !refusal.isEmpty(); }
};

// The discount base: the gross amounts of the lines an order discount
// touches (discountable, neither a gift nor a gift card); anyLine tells
// whether there is such a line at all.
Currency Sale_Discount_Base(const Sale_Model& sale, bool* anyLine = nullptr);

// The sums the order boxes show: quantities, gross and net amounts, line
// discounts, taxes, and the points of the lines that earn points.
Sale_Sums Sum_Sale_Lines(const Sale_Model& sale);

// The refusal texts of the order commands.
QString No_Discountable_Line_Text();
QString Below_Cost_Text(const QString& barcode);
QString Not_Discountable_Text();

// The line check every new or changed line passes, in this order: a rate
// beyond the whole price (above 100 off, below 0 paid) or a price on the
// other side of zero from the list price (Whole_Price_Refusal); a price
// below the lowest one (a price of 0 always passes); a discount on a retail
// line that may not be discounted. Empty when the line passes.
QString Sale_Line_Refusal(const Order_Money_Line& line, const Sale_Order_Terms& terms);

// --- order commands ---------------------------------------------------------
// The lines' amounts and taxes into the money format's decimals, adding up
// to the total exactly (what re-pricing the lines one by one leaves over).
Sale_Command_Result Settle_Sale_Amounts(const Sale_Model& sale);
// A discount amount over the discountable lines.
Sale_Command_Result Set_Order_Discount(const Sale_Model& sale, Currency amount);
// One rate for every discountable line (rounded per line under per-line
// rounding).
Sale_Command_Result Set_Order_Rate(const Sale_Model& sale, Currency rate);
// The total the sale is to come to.
Sale_Command_Result Set_Order_Total(const Sale_Model& sale, Currency total);
// The total rounded by a rounding type. The shop's own rounding at checkout
// is no discount of the operator's: it passes operatorLimit false.
Sale_Command_Result Round_Order_Total(const Sale_Model& sale, int roundingType, bool operatorLimit = true);
// Every discountable line back at the no-discount rate.
Sale_Command_Result Restore_Order_Amounts(const Sale_Model& sale);

// --- line commands ----------------------------------------------------------
Sale_Command_Result Add_Sale_Line(const Sale_Model& sale, const Order_Money_Line& line);
// The line at that position built again (a scan that grows an item's line),
// through the line check.
Sale_Command_Result Replace_Sale_Line(const Sale_Model& sale, int line, const Order_Money_Line& built);
Sale_Command_Result Step_Sale_Line_Quantity(const Sale_Model& sale, int line, int step);
Sale_Command_Result Set_Sale_Line_Quantity(const Sale_Model& sale, int line, Currency quantity);
Sale_Command_Result Set_Sale_Line_Price(const Sale_Model& sale, int line, Currency price);
Sale_Command_Result Set_Sale_Line_Gift(const Sale_Model& sale, int line);
Sale_Command_Result Cancel_Sale_Line_Gift(const Sale_Model& sale, int line);
// A returned line sold again (price from its rate, quantity above 0, the
// note gone except the tax-exemption mark); a gift's cancel is the same.
Sale_Command_Result Sell_Sale_Line(const Sale_Model& sale, int line);
Sale_Command_Result Return_Sale_Line(const Sale_Model& sale, int line);
// The line takes order discounts again (price from its rate) or no more
// (its list price).
Sale_Command_Result Set_Sale_Line_Discountable(const Sale_Model& sale, int line, bool discountable);
// The line earns points again (computed from its amount) or no more (0).
Sale_Command_Result Set_Sale_Line_Earns_Points(const Sale_Model& sale, int line, bool earns);
Sale_Command_Result Set_Sale_Line_Tax_Exempt(const Sale_Model& sale, int line, bool exempt);

// What the line editor's OK gives the line it was opened on. A value left
// unset is the line's own (its box still shows the text it was filled
// with); the rate comes already whole. The salesman command changes the
// salesman alone; every other command writes all five values, the money
// that follows from them and the salesman.
struct Line_Edit_Commit {
    bool salesmanOnly = false;
    std::optional<Currency> quantity, price, amount, rate;
    std::optional<Currency> discount;
    QString salesman;
};
// The line editor's commit on a line (Commit_Line_Editor with the line's
// own commission and points inputs and the sale's member), then the line
// check. A gift card's line takes it too: its boxes only let its quantity
// and salesman change.
Sale_Command_Result Commit_Sale_Line_Edit(const Sale_Model& sale, int line, const Line_Edit_Commit& commit);
// One salesman for every line of the sale (the salesman picker).
Sale_Command_Result Set_Sale_Salesman(const Sale_Model& sale, const QString& salesman);
