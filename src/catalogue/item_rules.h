#pragma once
// The item catalogue's rules as plain functions, without widgets: the checks
// of an item save, the opening stock record of a new item, the tax box text,
// the red-price rule, the counted caption, the item list's statement (every
// filter and sort in SQL, with bound values), the checks of a quantity-break
// tier and the expansion of the size grid into item variants.
#include "core/currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

// --- item save -----------------------------------------------------------------------

// A refused save: the message and the control that takes the focus.
struct Item_Refusal {
    QString message;
    QString focus;   // object name ("Edit_Tiao_Ma")
};
// Blank barcode, blank name, blank category while the category is required;
// nothing when the inputs may be saved.
std::optional<Item_Refusal> Check_Item_Inputs(const QString& barcode, const QString& name, const QString& category,
                                              bool categoryRequired);

// The quantity box read strictly as a decimal number ("5", "-2", "1.5"; no
// stray characters). Nothing when the text is not such a number; a blank
// text reads as 0.
std::optional<Currency> Strict_Quantity(const QString& text);

// The purchase line that a new item with stock gets in JIN_HUO_BIAO.
struct Opening_Stock_Record {
    Currency quantity;     // SHU_LIANG
    Currency amount;       // JIN_E = SHI_SHOU_JIN_E
    Currency discountRate; // ZHE_KOU_LV: 0, or 100 when rates are the share paid
    QString kind;          // LEI_XING: "进货单" or "退货单"
};
// Nothing for a quantity of 0.
std::optional<Opening_Stock_Record> Opening_Stock(Currency quantity, Currency cost, int discountType);

// The tax name held by a tax box: the text before its first "(", trimmed;
// the whole trimmed text when there is none.
QString Tax_Name_From_Text(const QString& boxText);
// The text a tax box shows for a stored tax name: name + " ( " + rate + "% ) "
// when the tax exists (rate as stored text), " ( 0% ) " when it does not,
// empty for a blank name.
QString Tax_Box_Text(const QString& name, bool taxExists, const QString& rateText);

// A sale price is painted red when it is not 0 and not above the cost.
bool Price_Is_Red(Currency price, Currency cost);
// The caption after a save: caption + " - " + count, or, when the caption
// holds a '-' already, the caption up to that '-', a blank and the count.
QString Counted_Caption(const QString& caption, int count);

// --- the item list ----------------------------------------------------------------------

// What narrows the item list. Every part is one SQL condition with its value
// bound; an empty part adds nothing.
struct Item_List_Filter {
    QString warehouse;          // CANG_KU, letter case ignored; "" or "所有仓库": none
    bool hideZeroStock = false; // KU_CUN_SHU_LIANG<>0
    bool lowStock = false;      // KU_CUN_SHU_LIANG<=KU_CUN_XIA_XIAN
    bool duplicates = false;    // barcodes found on more than one row
    std::optional<QDate> expiresBy;  // SHI_XIAO_RI_QI<=date
    QString category;           // LEI_BIE = value
    QString supplier;           // GONG_YING_SHANG = value
    QString searchText;         // containing, over searchFields
    QStringList searchFields;
};
// The column list order: a field of SHANG_PIN_BIAO (checked by the caller)
// and its direction.
struct Item_List_Order {
    QString field = QStringLiteral("ID");
    bool descending = false;
};
// "where ..." (empty when nothing narrows the list) with its values in order.
QString Item_List_Where(const Item_List_Filter& filter, QVariantList& params);
// The list statement: every column, the conditions, the order.
QString Item_List_Sql(const Item_List_Filter& filter, const Item_List_Order& order, QVariantList& params);
// The row count of the same conditions.
// The expiry date for "n days from today" as the expiry command reads its
// answer: a text that is not a whole number counts as 0.
QDate Expiry_Limit(const QString& answer, const QDate& today);

// --- quantity-break tiers ---------------------------------------------------------------

// A tier refused: message and the box that takes the focus ("Edit_TIAO_MA",
// "Edit_SHU_LIANG", "Edit_JIA_GE").
// pickedId: the id box; barcodeRows: the rows the barcode names in
// SHANG_PIN_BIAO (all warehouses).
std::optional<Item_Refusal> Check_Tier(const QString& pickedId, int barcodeRows, Currency quantity, Currency price);

// --- the size grid ------------------------------------------------------------------------

// One row of the size grid as typed: colour (unit box), size (spec (规格)
// box), quantity text.
struct Size_Grid_Row {
    QString colour;
    QString size;
    QString quantity;
};
// One item variant to save.
struct Size_Variant {
    QString colour;   // DAN_WEI
    QString size;     // GUI_GE
    Currency quantity;
    bool quantityGiven = false;   // the quantity text was not blank
};
// The rows that make variants: every row whose trimmed colour and size are
// not both empty, in grid order; quantities through Text_To_Currency.
QList<Size_Variant> Expand_Size_Grid(const QList<Size_Grid_Row>& rows);

// The batch prices of the item list ("批量进价", "批量会员价", "批量批发价"),
// computed from each item's retail price and one typed rate.
// The rate: the typed text read strictly as a decimal number; a text that is
// no number (a blank one too) gives the neutral rate, which leaves the
// retail price as it is: 0 when a rate is percent off (discount type 0), 100
// when it is the percent paid (discount type 1).
Currency Batch_Rate(const QString& text, int discountType);
// The new price from the retail price: percent off (type 0)
// retail − retail × rate ÷ 100; percent paid (type 1) retail × rate ÷ 100.
Currency Batch_Price(Currency retail, Currency rate, int discountType);
// A rate that would make a positive retail price negative: more than 100
// percent off, or a negative share paid. Such a rate is refused.
bool Batch_Rate_Refused(Currency rate, int discountType);
