#pragma once
// The shared services the sales window calls, gathered in one place: the
// category rules, an item's commission and points by id, opening a big pack,
// the till's last receipt number and the warehouse drop-down.
#include "core/connection.h"
#include "core/currency.h"
#include "sale_model/order_money.h"
#include "sale_model/sale_rules.h"

#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QWidget;

// ZHE_KOU_LV / JI_FEN_BI of the one category rule of the trimmed category
// (letter case ignored); 0 when there is not exactly one rule.
Currency Sales_Category_Discount_Rate(const QString& category);
// Both values of the category's rule in one look-up (same rules as above).
struct Category_Rule { Currency discountRate; Currency pointsRatio; };
Category_Rule Sales_Category_Rule(const QString& category);
Category_Rule Sales_Category_Rule(Connection& c, const QString& category);
Currency Sales_Category_Points_Ratio(const QString& category);
// TI_CHENG / JI_FEN of the item with that id; no value when there is not
// exactly one item row or the column is NULL.
std::optional<Currency> Sales_Item_Commission(const QString& itemId);
std::optional<Currency> Sales_Item_Points(const QString& itemId);
// What a line entering a sale or a document (a line taken back, a returned
// line) looks up of its item and category for its commission and points,
// read on c (off the window's thread) and then given to lines: the one
// look-up of the sale's own rule (an item not found, or without a points
// value, as a gift card, gives 0 at its points stage).
struct Sales_Line_Input_Values {
    std::optional<Currency> commission;
    std::optional<Currency> itemPoints;
    Currency categoryRatio;
};
Sales_Line_Input_Values Sales_Line_Input_Values_Of(Connection& c, const QString& itemId, const QString& category);
void Apply_Sales_Line_Inputs(Order_Money_Line& line, const Sales_Line_Input_Values& values);
// Looks up the inputs of the lines off the window's thread, waiting as a
// command's read does (widgets/window_reads.h), and gives them to the lines;
// false (the lines as they were) when the user gave the read up. With
// breaks, each line's quantity breaks (Sales_Quantity_Breaks) are read in
// the same wait, one a line.
bool Read_Sales_Line_Inputs(QWidget* window, QList<Order_Money_Line>& lines,
                            QList<std::optional<Order_Money_Line::Quantity_Breaks>>* breaks = nullptr);
// The rate of the active tax of that name (letter case ignored); 0 when
// there is no such tax.
Currency Sales_Active_Tax_Rate(const QString& name);
Currency Sales_Active_Tax_Rate(Connection& c, const QString& name);
// The item's quantity breaks (none: an item without tiers, a line without
// an item: id empty, 0 or -1), with its member and wholesale prices.
std::optional<Order_Money_Line::Quantity_Breaks> Sales_Quantity_Breaks(Connection& c, const QString& itemId);
// False for a line without an item, whose breaks are none without a read.
bool Sales_Item_Has_Breaks_To_Read(const QString& itemId);
// Fills the warehouse box: "所有仓库", the warehouses, an empty entry; hidden
// when there is no warehouse; fixed by "Privates\warehouse.ini". Read off
// the window's thread (widgets/window_fill.h); then runs once it is filled.
void Sales_Warehouse_Combo(QWidget* window, QComboBox* combo, std::function<void()> then = {});
