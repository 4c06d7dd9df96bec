#pragma once
// The line a scan puts on the sale: an item's line built (or an item's
// line grown, when the shop merges the same item) from the item record's
// values, and a gift card's line from the card's. Plain functions: the till
// reads the record and the sale's boxes, these compute the line's money,
// and the sale's Add_Sale_Line (or Replace_Sale_Line for a grown line)
// puts it on the sale.
#include "core/currency.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_rules.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

// The values of an item record (SHANG_PIN_BIAO) a line is built from.
struct Item_Record_Values {
    QString itemId;                      // ID
    QString barcode;                     // TIAO_MA
    QString name;                        // PIN_MING
    QString category;                    // LEI_BIE
    QString warehouse;                   // CANG_KU
    QString articleNo;                   // HUO_HAO
    QString brand;                       // PIN_PAI
    QString unit;                        // DAN_WEI
    QString spec;                        // GUI_GE
    QString colour;                      // YAN_SE
    QString size;                        // CHI_MA
    QString origin;                      // CHAN_DI
    QString material;                    // CAI_ZHI
    QString supplier;                    // GONG_YING_SHANG
    Currency retail;                     // LING_SHOU_JIA
    Currency memberPrice;                // HUI_YUAN_JIA
    Currency wholesalePrice;             // PI_FA_JIA
    Currency staffPrice;                 // YUAN_GONG_JIA
    Currency purchasePrice;              // JIN_JIA
    Currency stock;                      // KU_CUN_SHU_LIANG
    Tri_Flag discountable = Tri_Flag::Unset;     // CAN_YU_DA_ZHE
    Tri_Flag earnsPoints = Tri_Flag::Unset;      // CAN_YU_JI_FEN
    Tri_Flag earnsCommission = Tri_Flag::Unset;  // CAN_YU_TI_CHENG
    std::optional<Currency> commission;  // TI_CHENG (none: NULL)
    std::optional<Currency> points;      // JI_FEN (none: NULL)
    std::array<QString, 3> taxNames;     // SHUI_LV1..3
};

// What the sale and the till add to a scanned line.
struct Item_Entry_Terms {
    int priceType = 0;                   // 0 retail, 1 member, 2 wholesale, 3 employee
    int discountType = 0;
    QString moneyFormat = QStringLiteral("0.00");
    std::optional<Currency> typedRate;   // the order rate box on a retail sale (empty: none)
    Currency categoryRate;               // the category's discount rate (0: none)
    Currency categoryPointsRatio;        // the category's points ratio
    Scale_Reading scale;                 // an amount or weight read from a scale barcode
    Currency quantityOnSale;             // the item's quantity on the sale's lines before this scan
    bool mergeSameItem = false;          // the shop grows an item's line instead of adding one
    Currency unpacked;                   // what a big pack opened for an empty shelf added
    std::array<Currency, 3> taxRates;    // the active rates of the item's taxes
    int taxMode = 0;
    bool memberTaxFree = false;          // the sale's member buys without taxes
    Currency shopPointsRatio;
    Currency memberPointsRatio;          // 0: no member
    // The sale's fields of every line.
    QString cashier, till, shopName, memberCard, salesman;
    QDateTime time;
};

// The item's line: a new one (growing null), or the line growing grown by
// this scan (its flags, note and rate as they stand). Its money from the
// record's prices by the price type, the rate, the scale value and the
// quantity; its stock what is left after the sale; its taxes, commission
// and points by the line's rules.
Order_Money_Line Item_Sale_Line(const Item_Record_Values& item, const Item_Entry_Terms& terms,
                                const Order_Money_Line* growing = nullptr);

// An item picked in the item list for a line of the sale, of a return or of
// an exchange: the scanned item's line, by the same rules, for its target.
struct Picked_Line_Terms {
    Item_Entry_Terms entry;              // the sale's terms as for a scan (quantityOnSale: the
                                         // item's quantity on other lines the stock counts)
    int sign = 1;                        // -1: a returned line, its quantity and scale amount below 0
    QString businessType = QStringLiteral("0");   // YE_WU_LEI_XING: "0" sale, "-1" return, "-2" exchange
    // The item's quantity breaks, read with the line's other inputs off the
    // window's thread (quantityBreaksRead): the sale takes them as they are.
    bool quantityBreaksRead = false;
    std::optional<Order_Money_Line::Quantity_Breaks> quantityBreaks;
};
// The picked item's line: a new one (growing null) or the equal line growing
// grown by one unit, the scale weight or the scale amount's quantity (each
// below 0 on a returned line), as Item_Sale_Line builds a scanned one.
Order_Money_Line Picked_Item_Line(const Item_Record_Values& item, const Picked_Line_Terms& terms,
                                  const Order_Money_Line* growing = nullptr);

// A gift card sold: one card at its amount, no discount, no cost, no taxes;
// its points by the shop's rules (the category ratio of terms).
struct Gift_Card_Values {
    QString number;                      // KA_HAO
    Currency amount;                     // JIN_E
    std::optional<Currency> itemPoints;  // the points value the card's line finds (none: no item)
};
Order_Money_Line Gift_Card_Sale_Line(const Gift_Card_Values& card, const Item_Entry_Terms& terms,
                                     const QString& warehouse);

// A gift card on a return or exchange document: one card at its amount,
// sold (quantity 1) or taken back (quantity -1), at the no-discount rate:
// its price the amount, gross and amount the amount x quantity, no
// discount, no cost, the profit the amount x quantity. The document gives
// it its points and its other fields.
Order_Money_Line Gift_Card_Document_Line(Currency amount, int quantity, int discountType);

// A line sold without a barcode: what the cashier typed for goods that are
// not in the catalogue (item id "0", no stock, no taxes).
struct No_Barcode_Values {
    QString name;                        // PIN_MING and TIAO_MA
    QString category;                    // LEI_BIE
    QString supplier;                    // GONG_YING_SHANG
    std::optional<QString> warehouse;    // CANG_KU (none: the line keeps its own)
    Currency price;                      // YUAN_JIA, a unit price
    Currency quantity;                   // added to a grown line's SHU_LIANG
    Currency costPrice;                  // CHENG_BEN_JIA, a unit price
    Currency commission;                 // the line's commission (added to a grown line's)
    bool discountable = true;            // CAN_YU_DA_ZHE
    bool earnsPoints = true;             // CAN_YU_JI_FEN
    bool earnsCommission = true;         // CAN_YU_TI_CHENG
    Currency itemPoints;                 // the points per unit of money of item "0" (0: none)
};

// The line sold without a barcode: a new one (growing null) or the equal
// line growing grown by the quantity. Its selling price from the price at
// the no-discount rate, gross price x quantity, discount (price - selling
// price) x quantity, amount gross - discount, cost cost price x quantity,
// profit (selling price - cost price) x quantity - commission, all exact in
// money's four decimals; its points by the shop's ratio, the item points of
// item "0" and the member's ratio (terms), whatever the line's points flag.
Order_Money_Line No_Barcode_Sale_Line(const No_Barcode_Values& values, const Item_Entry_Terms& terms,
                                      const Order_Money_Line* growing = nullptr);

// The marks the sale's money reads from a line's row values: gift, gift
// card, discountable, tax exemption, remainder (sale_order_rules.h), and
// the line check's list-price rule; lowestPrice when selling below the
// purchase price is not allowed. For a line read from its row.
void Mark_Sale_Line(Order_Money_Line& line, bool allowBelowCost);
// The same marks of a line of the sale after a command changed it, but for
// its gift and its tax exemption: those stay what the commands made them
// (its row holds one mark).
void Follow_Sale_Line_Marks(Order_Money_Line& line, bool allowBelowCost);
