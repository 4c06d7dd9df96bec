#pragma once
// The money of a sale as a whole, as one plain function without widgets or
// database: from its lines (prices, quantities, flags) and what is asked of
// the order (an order rate, an order discount amount, a total, the rounding
// of the total), every line's price and amount and the sale's total. The
// sales window prices every order-level change and its checkout with it, the
// return window's grids their totals.
//
// What every result holds:
//   - each line it prices has its amount and its taxes (those of its amount)
//     in the money format's decimals; the lines' amounts, their taxes and the
//     shipping fee add up to the total exactly: what per-line arithmetic
//     leaves over goes to one line that can take it (the current line first,
//     then each earlier line, then each later one; a line with taxes at an
//     amount whose amount and taxes make it up), never to a gift, a gift card
//     or a line that takes no discount; what the shop's rounding at checkout
//     leaves that the discountable lines cannot take goes onto an item line
//     whatever its discount flag; none can: the sale stays unrounded;
//   - gifts and gift cards keep their values and are outside the discount
//     base; a line that takes no discount keeps its price.
#include "core/currency.h"
#include "sale_model/sale_rules.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// One line of the sale as the order sees it.
struct Order_Money_Line {
    Currency quantity;                   // SHU_LIANG (below 0 on a returned line)
    Currency listPrice;                  // YUAN_JIA
    Currency price;                      // SHOU_JIA
    Currency rate;                       // ZHE_KOU_LV
    Currency gross;                      // ZONG_JIN_E
    Currency discount;                   // ZHE_KOU_JIN_E
    Currency amount;                     // SHI_SHOU_JIN_E
    std::array<Currency, 3> taxRates;    // Tax_Rate1..3
    std::array<Currency, 3> taxes;       // Tax_Value1..3 as they stand
    bool discountable = true;            // takes order discounts (and so the remainder)
    bool gift = false;                   // a free gift
    bool giftCard = false;               // a gift card sold
    bool taxFree = false;                // tax exempt: its taxes stay 0
    // Whether the line may take what the arithmetic leaves over: an item
    // line may; some lines only when no item line can (a line sold without
    // a barcode); some never (a line whose quantity breaks would price it
    // again).
    enum class Remainder { Yes, Last_Resort, Never };
    Remainder remainder = Remainder::Yes;
    // The lowest unit price the line check accepts (the purchase price while
    // selling below it is not allowed); a price of 0 always passes.
    std::optional<Currency> lowestPrice;
    // The line check refuses a price other than the list price on a retail
    // sale: a line whose own discount flag is off. Without it, a line that
    // takes no order discount.
    std::optional<bool> listPriceOnly;
    QString barcode;                     // TIAO_MA, named by a refusal
    // The rest of the line that a line command or a re-priced line carries
    // along: its note, its stock figure, what its cost, commission and
    // points are computed from, and those figures.
    QString note;                        // BEI_ZHU (empty: the marks of gift and taxFree)
    Currency stock;                      // KU_CUN_SHU_LIANG
    Currency costPrice;                  // CHENG_BEN_JIA
    std::optional<Currency> commissionPerUnit;   // the item's commission (none: 0)
    Points_Rules pointsRules;            // the line's points rule (the member's ratio from the sale)
    // The item's quantity breaks (DUO_JI_JIA_GE_BIAO), looked up when the
    // line enters the sale; none for an item without tiers. A line command
    // that changes the line prices it by them (sale_model.h).
    struct Quantity_Breaks {
        QList<Quantity_Tier> tiers;
        Currency memberPrice;            // the item's HUI_YUAN_JIA
        Currency wholesalePrice;         // the item's PI_FA_JIA
        bool operator==(const Quantity_Breaks&) const = default;
    };
    std::optional<Quantity_Breaks> quantityBreaks;
    Currency cost;                       // CHENG_BEN_JIN_E
    Currency commission;                 // TI_CHENG_JIN_E
    Currency profit;                     // LI_RUN_JIN_E
    Currency points;                     // JI_FEN
    // A line of an earlier sale brought back from its receipt: the sold
    // line's row (XIAO_SHOU_BIAO.ID), kept with the returned line when it is
    // stored so that a later return of the same line knows what this one
    // took back, and the price that sale took for it, whatever moved it
    // there (the checkout's rounding, a remainder): the line check takes
    // that price as the line's own, no new discount.
    struct Sold_Line {
        qint64 row = 0;
        Currency price;
        bool operator==(const Sold_Line&) const = default;
    };
    std::optional<Sold_Line> soldLine;

    // --- the rest of the sales row ------------------------------------------
    // What the line carries for its row, the receipt and a held order, and
    // no money rule reads: with the fields above, every column of the sale's
    // lines table (checkout/sale_lines.h).
    QString lineKey;                     // ID
    QString name;                        // PIN_MING
    QString unit;                        // DAN_WEI
    QString spec;                        // GUI_GE
    QString itemId;                      // ID1 ("-1" a gift card, "0" a sale without barcode)
    QString articleNo;                   // HUO_HAO
    QString category;                    // LEI_BIE
    QString brand;                       // PIN_PAI
    QString colour;                      // YAN_SE
    QString size;                        // CHI_MA
    QString material;                    // CAI_ZHI
    QString origin;                      // CHAN_DI
    std::array<QString, 3> taxNames;     // Tax_Name1..3
    Tri_Flag discountFlag = Tri_Flag::Unset;     // CAN_YU_DA_ZHE as stored (discountable reads it)
    Tri_Flag commissionFlag = Tri_Flag::Unset;   // CAN_YU_TI_CHENG (CAN_YU_JI_FEN: pointsRules.earnsPoints)
    QString salesman;                    // XIAO_SHOU_YUAN
    QString cashier;                     // SHOU_YIN_YUAN
    QString till;                        // SHOU_YIN_TAI
    QString supplier;                    // GONG_YING_SHANG
    QString shopName;                    // GONG_SI_MING_CHENG
    std::optional<int> priceType;        // JIA_GE_LEI_XING
    QString businessType;                // YE_WU_LEI_XING
    QString memberCard;                  // HUI_YUAN_KA_HAO
    QDateTime time;                      // SHI_JIAN (invalid: none)
    QString promoCode;                   // YOU_HUI_MA
    QString warehouse;                   // CANG_KU
    Currency purchasePrice;              // JIN_JIA
    // The numeric columns that hold no value at all (bit k: column k of the
    // lines table), kept so that a row and a held file keep them empty while
    // they stay 0.
    quint64 blankNumbers = 0;

    // Every field alike.
    bool operator==(const Order_Money_Line&) const = default;
};

enum class Order_Change {
    None,       // prices stay; amounts in the format, the total the lines give
    Rate,       // value: the order rate, by the discount type
    Discount,   // value: the order discount amount over the discountable base
    Total,      // value: the total the sale is to come to
    Rounding,   // the total rounded by roundingType (0..5; others round nothing)
};

struct Order_Terms {
    Order_Change change = Order_Change::None;
    Currency value;
    int discountType = 0;          // 0: a rate is percent off; 1: percent paid
    int roundingType = 0;          // the shop's rounding type (MO_LING_LEI_XING)
    bool roundUnitPrices = false;  // per-line scope: a rate rounds each unit price by roundingType
    int moneyDecimals = 2;         // decimals of the money format
    int taxMode = 0;               // 0: taxes on the amount; else compound
    Currency shipping;             // the shipping fee
    int currentLine = -1;          // the line the cashier stands on (0-based)
    // The rounding is the shop's own at checkout: what the discountable
    // lines cannot take of it goes onto an item line that sells something,
    // whatever its discount flag; what no line can take leaves the sale
    // unrounded (Order_Outcome::Unrounded), never refused.
    bool atCheckout = false;
};

struct Order_Line_Result {
    Currency price;                // SHOU_JIA
    // The price before it was kept rounded (a quotient of the amount, a
    // price from a rate), which the line's profit is computed from.
    double exactPrice = 0;
    Currency rate;                 // ZHE_KOU_LV
    Currency gross;                // ZONG_JIN_E
    Currency discount;             // ZHE_KOU_JIN_E (gross - amount)
    Currency amount;               // SHI_SHOU_JIN_E
    std::array<Currency, 3> taxes; // Tax_Value1..3
    bool changed = false;          // differs from the line as given
};

enum class Order_Outcome {
    Done,
    // A rate, discount, total or rounding was asked of a sale without a
    // discountable line: the lines are priced as for None.
    No_Discountable_Line,
    // No line could take what was left over: the total is what the lines
    // give, short of the target by the remainder (heldLine: a lowest price
    // held part of it back).
    Remainder_Unplaced,
    // Refusals: the change would price a line that sells something below
    // zero (a remainder no line can take without changing its sign), or a
    // line below its lowest price (refusedLine). The lines are as given, the
    // change is not to be made.
    Below_Zero,
    Below_Lowest_Price,
    // Refused: the change asks more than the whole price of the discountable
    // lines (a rate beyond 100 off, 0 paid; a discount beyond the base as the
    // format shows it; a total below what the other lines come to). The
    // lines are as given; the rate shown is the whole price off.
    Beyond_Whole_Price,
    // The shop's rounding at checkout that no line can take (a gift card
    // alone, lines at their lowest prices): the lines as they stand and the
    // total they come to, unrounded. No refusal: the sale is paid so.
    Unrounded,
};

struct Order_Pricing {
    Order_Outcome outcome = Order_Outcome::Done;
    QList<Order_Line_Result> lines;
    Currency subtotal;     // the sum of the gross amounts
    Currency discount;     // the sum of the line discounts
    Currency taxes;        // the sum of the taxes
    Currency total;        // amounts + taxes + shipping
    Currency target;       // the total that was asked for (or the one the lines give)
    Currency base;         // the discountable base: gross amounts of the discountable lines
    Currency orderRate;    // the order rate the change means over the base
    Currency shownRate;    // the same to two decimals (Implied_Order_Rate_Shown), as the rate box shows it
    int remainderLine = -1;   // the line that took the remainder (the first one when split)
    int refusedLine = -1;     // Below_Zero, Below_Lowest_Price: the first line that would be
    // Remainder_Unplaced: the first line whose lowest price held back part of
    // what it could otherwise have taken (-1: none did; no line could).
    int heldLine = -1;
};

// Whether the outcome refuses the change (the lines are to stay as they were).
inline bool Order_Refused(Order_Outcome o)
{
    return o == Order_Outcome::Below_Zero || o == Order_Outcome::Below_Lowest_Price
        || o == Order_Outcome::Beyond_Whole_Price;
}

Order_Pricing Price_Sale_Order(const QList<Order_Money_Line>& lines, const Order_Terms& terms);

// The number of decimals a money format shows: the digit places after its
// point ("0.00" 2, "#,##0.000" 3, "0" 0).
int Money_Format_Places(const QString& moneyFormat);
