#pragma once
// A document grid's line commands on one line built by hand, for the tests
// of the grids' rules: the line (a record of its figures, Grid_Line) goes
// into a one-line document with the grid's traits and the inputs given,
// the sale's command runs on it (sale_model/sale_model.h), and the record
// takes back what the command made of it. A command the line check refuses
// leaves the record as it was.
#include "sale_model/sale_model.h"
#include "sales/document_grid.h"

#include <array>
#include <optional>

// A grid line's figures, each to four decimals as the stored columns hold
// them.
struct Grid_Line {
    QString itemId;        // ID1
    QString category;      // LEI_BIE
    QString note;          // BEI_ZHU
    Currency quantity;     // SHU_LIANG
    Currency listPrice;    // YUAN_JIA
    Currency rate;         // ZHE_KOU_LV
    Currency price;        // SHOU_JIA
    Currency actual;       // SHI_SHOU_JIN_E
    Currency stock;        // KU_CUN_SHU_LIANG
    Currency gross;        // ZONG_JIN_E
    Currency discount;     // ZHE_KOU_JIN_E
    Currency costPrice;    // CHENG_BEN_JIA
    Currency cost;         // CHENG_BEN_JIN_E
    Currency commission;   // TI_CHENG_JIN_E
    Currency profit;       // LI_RUN_JIN_E
    Currency points;       // JI_FEN
    Currency purchasePrice;     // JIN_JIA
    std::array<Currency, 3> taxRates{};    // Tax_Rate1..3
    std::array<Currency, 3> taxValues{};   // Tax_Value1..3
    Tri_Flag discountable = Tri_Flag::Unset;     // CAN_YU_DA_ZHE
    Tri_Flag earnsPoints = Tri_Flag::Unset;      // CAN_YU_JI_FEN
    Tri_Flag earnsCommission = Tri_Flag::Unset;  // CAN_YU_TI_CHENG
};

// What the line's commands read outside the line.
struct Line_Rule_Inputs {
    Currency shopRatio;                      // Points_Ratio
    std::optional<Currency> itemPoints;      // the item's JI_FEN (none: not found, its stage left out)
    Currency memberRatio;                    // the sale's member's JI_FEN_BI (0 without one)
    Currency categoryRatio;                  // the category rule's JI_FEN_BI
    std::optional<Currency> commissionPerUnit;   // the item's TI_CHENG
    int taxMode = 0;
    int discountType = 0;
};

// The record as the sale's line, with the marks a row's line gets.
Order_Money_Line Order_Line_Of(const Grid_Line& line);

// The points and taxes of the line by the rules.
void Apply_Line_Points(Grid_Line& line, const Line_Rule_Inputs& in);
void Apply_Line_Taxes(Grid_Line& line, int taxMode);
// The grid's commands.
void Line_Quantity_Step(Grid_Line& line, const Document_Grid_Traits& traits, int step, const Line_Rule_Inputs& in);
void Line_Mark_Returned(Grid_Line& line, const Line_Rule_Inputs& in);
// keepReturned: a returned line stays returned (a gift cancelled on the
// return grid); otherwise the line is sold.
void Line_Mark_Sold(Grid_Line& line, const Line_Rule_Inputs& in, bool keepReturned = false);
void Line_Set_Gift(Grid_Line& line, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in);
void Line_Set_Discount(Grid_Line& line, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in);
void Line_Set_Commission(Grid_Line& line, bool on, const Document_Grid_Traits& traits, const Line_Rule_Inputs& in);
void Line_Set_Points(Grid_Line& line, bool on, const Line_Rule_Inputs& in);
void Line_Set_Tax_Free(Grid_Line& line, bool taxFree, const Line_Rule_Inputs& in);

// The one line check (Sale_Line_Check) on the record as a line of the
// grid, with the shop's settings.
struct Line_Check_Settings {
    bool allowNegativeStock = false;
    bool allowBelowCost = false;
    int priceType = 0;      // the sales window's price type (0 retail)
};
QString Document_Line_Refusal(const Grid_Line& line, const Document_Grid_Traits& traits, const Line_Check_Settings& s);
