#pragma once
// The line table of an open sale (MemDataset_Sales of the sales window): one
// definition of its 51 fields, in order, shared by the sales window, the
// checkout, held orders, returns and the item picker.
//
// Kinds: text (255 characters), real (double: SHU_LIANG, YUAN_JIA,
// ZHE_KOU_LV, SHOU_JIA, SHI_SHOU_JIN_E), money (Currency, four decimals),
// flag (boolean; NULL = unset), integer, date-time.
//
//  #  field               kind      meaning
//  1  ID                  text      line key text (not filled by item entry)
//  2  TIAO_MA             text      barcode; a gift card's number
//  3  PIN_MING            text      item name; a gift card's number
//  4  DAN_WEI             text      unit
//  5  GUI_GE              text      size or model text (规格)
//  6  SHU_LIANG           real      quantity; negative on a returned line
//  7  YUAN_JIA            real      list unit price (retail); a gift card's amount
//  8  ZHE_KOU_LV          real      discount rate in percent (by Discount_Type)
//  9  SHOU_JIA            real      selling unit price
// 10  SHI_SHOU_JIN_E      real      actual amount: gross - discount, before taxes
// 11  KU_CUN_SHU_LIANG    money     stock left after this sale's quantities
// 12  ID1                 text      item id; "-1" gift card; "0" no-barcode sale
// 13  HUO_HAO             text      article number
// 14  LEI_BIE             text      category
// 15  PIN_PAI             text      brand
// 16  YAN_SE              text      colour
// 17  CHI_MA              text      size
// 18  CAI_ZHI             text      material
// 19  CHAN_DI             text      place of origin
// 20  ZONG_JIN_E          money     gross amount (list price x quantity)
// 21  ZHE_KOU_JIN_E       money     discount amount
// 22  CHENG_BEN_JIA       money     cost unit price
// 23  CHENG_BEN_JIN_E     money     cost amount
// 24  TI_CHENG_JIN_E      money     commission amount
// 25  LI_RUN_JIN_E        money     profit
// 26  JI_FEN              money     points earned
// 27  Tax_Name1           text      name of tax 1
// 28  Tax_Rate1           money     rate of tax 1 in percent
// 29  Tax_Value1          money     amount of tax 1
// 30..35                            the same for taxes 2 and 3
// 36  CAN_YU_DA_ZHE       flag      may be discounted
// 37  CAN_YU_JI_FEN       flag      earns points
// 38  CAN_YU_TI_CHENG     flag      earns commission
// 39  XIAO_SHOU_YUAN      text      salesman
// 40  SHOU_YIN_YUAN       text      cashier
// 41  SHOU_YIN_TAI        text      till number
// 42  GONG_YING_SHANG     text      supplier
// 43  GONG_SI_MING_CHENG  text      shop name
// 44  JIA_GE_LEI_XING     integer   price type index when the line was built
// 45  YE_WU_LEI_XING      text      "0" sold line (-1, -2 in the returns window)
// 46  HUI_YUAN_KA_HAO     text      member card
// 47  SHI_JIAN            date-time sale date
// 48  YOU_HUI_MA          text      promo code applied
// 49  CANG_KU             text      warehouse
// 50  BEI_ZHU             text      note or mark ("+" gift, "免税" tax exempt, promo code)
// 51  JIN_JIA             money     purchase price (the below-cost check); a gift card's amount
#include "core/dataset.h"

#include <QList>
#include <QString>

// The 51 field definitions, in order.
const QList<TFieldDef>& Sale_Line_Field_Defs();

// Closes the table, clears its definitions, defines the 51 fields, creates
// the table and opens it (empty).
void Define_Sale_Lines(TMemDataset& table);

// Field names, so that a misspelt name is a compile error.
namespace Sale_Line {
inline constexpr const char* ID = "ID";
inline constexpr const char* TIAO_MA = "TIAO_MA";
inline constexpr const char* PIN_MING = "PIN_MING";
inline constexpr const char* DAN_WEI = "DAN_WEI";
inline constexpr const char* GUI_GE = "GUI_GE";
inline constexpr const char* SHU_LIANG = "SHU_LIANG";
inline constexpr const char* YUAN_JIA = "YUAN_JIA";
inline constexpr const char* ZHE_KOU_LV = "ZHE_KOU_LV";
inline constexpr const char* SHOU_JIA = "SHOU_JIA";
inline constexpr const char* SHI_SHOU_JIN_E = "SHI_SHOU_JIN_E";
inline constexpr const char* KU_CUN_SHU_LIANG = "KU_CUN_SHU_LIANG";
inline constexpr const char* ID1 = "ID1";
inline constexpr const char* HUO_HAO = "HUO_HAO";
inline constexpr const char* LEI_BIE = "LEI_BIE";
inline constexpr const char* PIN_PAI = "PIN_PAI";
inline constexpr const char* YAN_SE = "YAN_SE";
inline constexpr const char* CHI_MA = "CHI_MA";
inline constexpr const char* CAI_ZHI = "CAI_ZHI";
inline constexpr const char* CHAN_DI = "CHAN_DI";
inline constexpr const char* ZONG_JIN_E = "ZONG_JIN_E";
inline constexpr const char* ZHE_KOU_JIN_E = "ZHE_KOU_JIN_E";
inline constexpr const char* CHENG_BEN_JIA = "CHENG_BEN_JIA";
inline constexpr const char* CHENG_BEN_JIN_E = "CHENG_BEN_JIN_E";
inline constexpr const char* TI_CHENG_JIN_E = "TI_CHENG_JIN_E";
inline constexpr const char* LI_RUN_JIN_E = "LI_RUN_JIN_E";
inline constexpr const char* JI_FEN = "JI_FEN";
inline constexpr const char* Tax_Name1 = "Tax_Name1";
inline constexpr const char* Tax_Rate1 = "Tax_Rate1";
inline constexpr const char* Tax_Value1 = "Tax_Value1";
inline constexpr const char* Tax_Name2 = "Tax_Name2";
inline constexpr const char* Tax_Rate2 = "Tax_Rate2";
inline constexpr const char* Tax_Value2 = "Tax_Value2";
inline constexpr const char* Tax_Name3 = "Tax_Name3";
inline constexpr const char* Tax_Rate3 = "Tax_Rate3";
inline constexpr const char* Tax_Value3 = "Tax_Value3";
inline constexpr const char* CAN_YU_DA_ZHE = "CAN_YU_DA_ZHE";
inline constexpr const char* CAN_YU_JI_FEN = "CAN_YU_JI_FEN";
inline constexpr const char* CAN_YU_TI_CHENG = "CAN_YU_TI_CHENG";
inline constexpr const char* XIAO_SHOU_YUAN = "XIAO_SHOU_YUAN";
inline constexpr const char* SHOU_YIN_YUAN = "SHOU_YIN_YUAN";
inline constexpr const char* SHOU_YIN_TAI = "SHOU_YIN_TAI";
inline constexpr const char* GONG_YING_SHANG = "GONG_YING_SHANG";
inline constexpr const char* GONG_SI_MING_CHENG = "GONG_SI_MING_CHENG";
inline constexpr const char* JIA_GE_LEI_XING = "JIA_GE_LEI_XING";
inline constexpr const char* YE_WU_LEI_XING = "YE_WU_LEI_XING";
inline constexpr const char* HUI_YUAN_KA_HAO = "HUI_YUAN_KA_HAO";
inline constexpr const char* SHI_JIAN = "SHI_JIAN";
inline constexpr const char* YOU_HUI_MA = "YOU_HUI_MA";
inline constexpr const char* CANG_KU = "CANG_KU";
inline constexpr const char* BEI_ZHU = "BEI_ZHU";
inline constexpr const char* JIN_JIA = "JIN_JIA";
}
