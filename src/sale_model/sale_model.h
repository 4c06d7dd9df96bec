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
#include "sale_model/sale_order_rules.h"
#include "sale_model/sale_rules.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// The member on the sale.
struct Sale_Member {
    QString card;              // KA_HAO
    Currency pointsRatio;      // JI_FEN_BI (0: the shop's ratio)
    std::optional<int> id;     // ID of the member's row
    bool operator==(const Sale_Member&) const = default;
};

// What the sale's lines and its payment row share besides the member, as
// the sales window's boxes show it; every value trimmed.
struct Sale_Header {
    QString memberCard;        // the card typed for the sale (HUI_YUAN_KA_HAO), also before a member is found
    QString cashier;           // SHOU_YIN_YUAN
    QString till;              // SHOU_YIN_TAI
    QString salesman;          // the sale's salesman (XIAO_SHOU_YUAN of its payment row)
    QDate date;                // the sale's date (SHI_JIAN of its lines)
    QString warehouse;         // the warehouse box ("所有仓库": every warehouse)
    bool operator==(const Sale_Header&) const = default;
};

// What differs between the tables a sale's lines stand in (the sales grid,
// a held order taken back, the return grid, the exchange grid): how the
// line commands treat a line there and what the line check refuses. The
// defaults are the sales grid's.
struct Sale_Line_Traits {
    QString giftMark = Line_Gift_Mark;            // the note of a line made a free gift
    bool giftKeepsCommission = false;             // a line made a gift keeps its commission
    bool discountOnKeepsCommission = false;       // taking order discounts again keeps the commission
    bool discountOffKeepsCommission = false;      // taking none keeps it
    bool commissionSwitchRecomputes = false;      // the commission switch recomputes commission and profit
    bool cancelGiftKeepsReturned = false;         // a returned gift stays returned when it is a gift no more
    bool commandsChangeGiftCards = false;         // the line commands change a gift card's line too
    bool refuseNegativeStock = false;             // the line check refuses a stock figure below 0
    // The line check refuses a quantity, price or amount no line holds (a
    // barcode scanned into a quantity or price): the grids a cashier types
    // into set it.
    bool refuseOutOfBounds = false;
    // The line check refuses a price on the other side of zero from the list
    // price as beyond the whole price: the sales grid does; the document
    // grids, whose signs carry the return, do not.
    bool refuseOtherSide = true;
    // The below-cost refusal names the line's barcode first (the sales
    // grid's words); the document grids say "商品售价低于进价，不能销售!".
    bool belowCostNamesLine = true;
    bool operator==(const Sale_Line_Traits&) const = default;
};

// What the whole sale is priced by.
struct Sale_Order_Terms {
    int discountType = 0;          // 0: a rate is percent off; 1: percent paid
    int roundingType = 0;          // the shop's rounding type (0..5)
    bool perLineRounding = false;  // a rate rounds each unit price by the rounding type
    int moneyDecimals = 2;         // decimals of the money format
    int taxMode = 0;               // 0: taxes on the amount; else compound
    Currency shipping;             // the shipping fee, never below 0 (Set_Sale_Shipping)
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
    Sale_Header header;
    Sale_Line_Traits traits;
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

// A line a command over several lines did not take, and why.
struct Refused_Line {
    int position = -1;   // among the lines the command was given (0-based)
    QString text;        // the line check's message
};

// What a command gives.
struct Sale_Command_Result {
    Sale_Model sale;     // the new sale; the sale as given when refused
    QString refusal;     // the message shown; empty when the command was done
    Sale_Refusal reason = Sale_Refusal::None;
    QList<int> changedLines;   // the lines the command changed (0-based), ascending
    // A command over several lines: each line the line check refused (a
    // re-pricing leaves those as they were and does the rest; lines added
    // all or none are refused all when one is).
    QList<Refused_Line> refusedLines;
    bool refused() const { return !refusal.isEmpty(); }
};

// The discount base: the gross amounts of the lines an order discount
// touches (discountable, neither a gift nor a gift card); anyLine tells
// whether there is such a line at all.
Currency Sale_Discount_Base(const Sale_Model& sale, bool* anyLine = nullptr);

// The sums the order boxes show: quantities, gross and net amounts, line
// discounts, taxes, and the points of the lines that earn points.
Sale_Sums Sum_Sale_Lines(const Sale_Model& sale);
// What the sale comes to, the one figure the total box shows, the payment
// asks and the stored lines add up to: its lines in the money format's
// decimals with their taxes and the shipping fee, as Sale_Model::priced()
// gives them (what rounding the lines one by one leaves goes onto a line
// that can take it; when none can, the sale comes to what its rounded lines
// do).
Currency Sale_Total(const Sale_Model& sale);

// The line a scan or pick of the item grows when the shop merges the same
// item: the current line when it is the item's, else the item's first
// line; -1 when there is none, or when the current line has no item id.
int Sale_Merge_Line(const Sale_Model& sale, const QString& itemId);

// The refusal texts of the order commands.
QString No_Discountable_Line_Text();
QString Below_Cost_Text(const QString& barcode);
QString Not_Discountable_Text();

// The line check every new or changed line passes, in this order: a rate
// beyond the whole price (above 100 off, below 0 paid) or, where the traits
// refuse it, a price on the other side of zero from the list price
// (Whole_Price_Refusal); a price below the lowest one (a price of 0 always
// passes; the text as the traits word it); a discount on a retail line that
// may not be discounted. A line brought back from its receipt at the price
// its sale took (Order_Money_Line::soldLine) is neither: that price is what
// the sale took, whatever moved it. Empty when the line passes.
QString Sale_Line_Refusal(const Order_Money_Line& line, const Sale_Order_Terms& terms,
                          const Sale_Line_Traits& traits = Sale_Line_Traits());

// The line check: every line a command adds or changes passes it, on the
// sales grid and on the document grids alike (their traits say whether a
// stock figure below 0 and values out of bounds are refused). The first
// refusal, in this order, or empty:
//   a quantity, price or amount no line holds (Sale_Line_Bound_Refusal);
//   a stock figure below 0, where the traits refuse one;
//   then Sale_Line_Refusal: a rate beyond the whole price (a price on the
//   other side of zero where the traits refuse one), a price below the
//   lowest one, a discount on a retail line that may not be discounted.
// A price of 0 is never below cost, so a free gift passes whatever its item
// cost; a price of 0 that comes from a rate beyond 100 is refused for the
// rate.
QString Sale_Line_Check(const Order_Money_Line& line, const Sale_Model& sale);

// --- order commands ---------------------------------------------------------
// The lines' amounts and taxes into the money format's decimals, adding up
// to the total exactly (what re-pricing the lines one by one leaves over).
Sale_Command_Result Settle_Sale_Amounts(const Sale_Model& sale);
// A discount amount over the discountable lines. A discount never raises a
// price: an amount below 0 (over a base of returned lines: above 0) is
// refused (Raised_Price_Refusal), as the rate it means would be.
Sale_Command_Result Set_Order_Discount(const Sale_Model& sale, Currency amount);
// One rate for every discountable line (rounded per line under per-line
// rounding); a rate that raises the price (below 0 off, above 100 paid) is
// refused (Raised_Price_Refusal), like one beyond the whole price.
Sale_Command_Result Set_Order_Rate(const Sale_Model& sale, Currency rate);
// The total the sale is to come to. A total is a discount over the
// discountable lines: one above what the sale comes to that would have them
// come to more than their gross (a discount below 0) is refused
// (Raised_Price_Refusal); one that gives back part of an earlier discount,
// or lowers lines sold above their list price, stands.
Sale_Command_Result Set_Order_Total(const Sale_Model& sale, Currency total);
// The sale's shipping fee (in the money format's decimals): a fee is
// never below zero, nor beyond what a sale holds (Shipping_Fee_Refusal:
// "运费不能小于0。"); such a fee is refused and the sale stays as it was.
// The only road a fee takes into the sale.
Sale_Command_Result Set_Sale_Shipping(const Sale_Model& sale, Currency fee);
// The total rounded by a rounding type: by the cashier's command, or the
// shop's own rounding at checkout, which is no discount of the operator's
// (no limit) and is never refused: the discountable lines take it as the
// cashier's rounding would when they can; else they take what they can and
// one item line the rest, whatever its discount flag; when no line can take
// it the sale stays as it is, paid at the total its lines come to
// (Order_Terms::atCheckout).
enum class Rounding_By { Cashier, Checkout };
Sale_Command_Result Round_Order_Total(const Sale_Model& sale, int roundingType, Rounding_By by = Rounding_By::Cashier);
// A payment given up after the checkout's rounding (sale: as it stands
// now; before: as it stood before the checkout; rounded: as the checkout
// handed it to the payment). What the rounding left that went onto a line
// taking no discount is at a price the line check refuses such a line
// (the cashier could neither grow it nor change it): each such line that
// still stands as the checkout left it takes back its money from before
// (what else changed on it since, a note, stays), and so do the order rate
// and discount. A rounding that discountable lines took as an order
// discount stands, as a discount of the cashier's would (the order rate
// stays the one it means, the discount is the lines' discounts). Nothing
// changes unless the three hold the same lines.
Sale_Command_Result Give_Up_Checkout_Rounding(const Sale_Model& sale, const Sale_Model& before,
                                              const Sale_Model& rounded);
// Every discountable line back at the no-discount rate.
Sale_Command_Result Restore_Order_Amounts(const Sale_Model& sale);

// --- line commands ----------------------------------------------------------
// Every line command runs the line check (Sale_Line_Check) on the line it
// changes or adds and, for a line with quantity breaks that is no free gift,
// prices it by the tier its quantity reaches first (Price_Line_By_Tiers).
Sale_Command_Result Add_Sale_Line(const Sale_Model& sale, const Order_Money_Line& line);
// Lines of a return or an exchange added after the sale's own, all or
// none: when the line check refuses one, none is added (refusedLines names
// every line refused, refusal the first one's message).
Sale_Command_Result Add_Sale_Lines(const Sale_Model& sale, const QList<Order_Money_Line>& lines);
Sale_Command_Result Remove_Sale_Line(const Sale_Model& sale, int line);
Sale_Command_Result Clear_Sale_Lines(const Sale_Model& sale);
// A line as the cashier typed it into its row: every column as the row
// holds it now; the inputs the line entered the sale with (its commission,
// points rule, quantity breaks and the sold line it brings back) stay, and
// a line brought back from its receipt keeps its share of the points.
Sale_Command_Result Set_Sale_Line_Cells(const Sale_Model& sale, int line, const Order_Money_Line& typed);
// The line's note (a gift's note stays its mark: the line stays a gift).
Sale_Command_Result Set_Sale_Line_Note(const Sale_Model& sale, int line, const QString& note);
// The line at that position built again (a scan that grows an item's line),
// through the line check.
Sale_Command_Result Replace_Sale_Line(const Sale_Model& sale, int line, const Order_Money_Line& built);
Sale_Command_Result Step_Sale_Line_Quantity(const Sale_Model& sale, int line, int step);
Sale_Command_Result Set_Sale_Line_Quantity(const Sale_Model& sale, int line, Currency quantity);
Sale_Command_Result Set_Sale_Line_Price(const Sale_Model& sale, int line, Currency price);
Sale_Command_Result Set_Sale_Line_Gift(const Sale_Model& sale, int line);
Sale_Command_Result Cancel_Sale_Line_Gift(const Sale_Model& sale, int line);
// A returned line sold again (price from its rate, quantity above 0, no
// gift, the note gone except the tax-exemption mark); a gift's cancel is
// the same.
Sale_Command_Result Sell_Sale_Line(const Sale_Model& sale, int line);
Sale_Command_Result Return_Sale_Line(const Sale_Model& sale, int line);
// The line takes order discounts again (price from its rate) or no more
// (its list price).
Sale_Command_Result Set_Sale_Line_Discountable(const Sale_Model& sale, int line, bool discountable);
// The line earns points again (computed from its amount) or no more (0).
Sale_Command_Result Set_Sale_Line_Earns_Points(const Sale_Model& sale, int line, bool earns);
Sale_Command_Result Set_Sale_Line_Tax_Exempt(const Sale_Model& sale, int line, bool exempt);
// The line's commission flag (CAN_YU_TI_CHENG); where the traits say so,
// its commission and profit follow.
Sale_Command_Result Set_Sale_Line_Earns_Commission(const Sale_Model& sale, int line, bool earns);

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
    // What the line's price follows, as the cashier last typed it: the
    // line's own (nothing typed that re-priced it), a price or an amount (a
    // change of the price, which may sell above the list price), or a rate
    // or a discount the cashier gives (which never raises the price).
    enum class Priced_By { Line, Price, Rate, Discount };
    Priced_By pricedBy = Priced_By::Line;
};
// The line editor's commit on a line (Commit_Line_Editor with the line's
// own commission and points inputs and the sale's member), then the line
// check. A gift card's line takes it too: its boxes only let its quantity
// and salesman change. A rate or a discount given that would raise the
// price (a rate below 0 off or above 100 paid, a discount below 0) is
// refused (Raised_Price_Refusal); a price or an amount typed above the list
// price is a price and stands.
Sale_Command_Result Commit_Sale_Line_Edit(const Sale_Model& sale, int line, const Line_Edit_Commit& commit);
// One salesman for every line of the sale (the salesman picker).
Sale_Command_Result Set_Sale_Salesman(const Sale_Model& sale, const QString& salesman);

// --- commands on every line -------------------------------------------------
// The sale's values stamped into every line: each value given replaces the
// line's own. A note leaves a gift's mark (a gift stays one); a promo
// code's note (noteKeepsMarks) leaves a tax-exempt line's mark too.
struct Sale_Line_Stamp {
    std::optional<QString> salesman, cashier, till, memberCard, note, promoCode;
    std::optional<QDateTime> time;
    bool noteKeepsMarks = false;
};
Sale_Command_Result Stamp_Sale_Lines(const Sale_Model& sale, const Sale_Line_Stamp& stamp);
// A promo code applied: every line carries the code, in its note too (a
// gift and a tax-exempt line keep their marks).
Sale_Command_Result Mark_Sale_Promo_Code(const Sale_Model& sale, const QString& code);
// Points typed for the whole sale: an even share on every line that earns
// points (Points_Share).
Sale_Command_Result Share_Sale_Points(const Sale_Model& sale, Currency points);
// What the catalogue holds now for a line's item, for re-pricing.
struct Line_Catalogue_Entry {
    Catalogue_Prices prices;
    std::array<QString, 3> taxNames;
    std::array<Currency, 3> taxRates;            // the active rates of the taxes named
    std::optional<Currency> commissionPerUnit;   // the item's TI_CHENG
};
// Every line of an item re-priced by the sale's price type from the
// catalogue (Reprice_By_Price_Type), one entry a line (none: a line whose
// item is gone, a gift card, a line sold without a barcode keep theirs); a
// free gift stays free. Each re-priced line passes its quantity breaks and
// the line check; a line refused stays as it was (refusedLines).
Sale_Command_Result Reprice_Sale_Lines(const Sale_Model& sale,
                                       const QList<std::optional<Line_Catalogue_Entry>>& catalogue);
