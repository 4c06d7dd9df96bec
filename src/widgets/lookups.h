#pragma once
// Small read-only look-ups that most windows call: category rules, an item's
// price, commission and points by id, whether a barcode or a member card is
// taken, a member's name, row counts, the highest receipt number of a till,
// copying a barcode to the clipboard, and the warehouse drop-down.
// Text keys are compared case-insensitively; values are bound parameters.
// Database errors are not caught (DbError reaches the caller).
#include "core/connection.h"
#include "core/currency.h"
#include "core/lookup_basics.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QComboBox;
class QSqlQuery;
class QWidget;
class TDataSet;

// LEI_BIE_GUI_ZE_BIAO.ZHE_KOU_LV / JI_FEN_BI of the category (trimmed), when
// exactly one rule names it; otherwise (or NULL) 0.
Currency Category_Discount_Rate(Connection& c, const QString& category);
Currency Category_Points_Ratio(Connection& c, const QString& category);

// LING_SHOU_JIA / TI_CHENG / JI_FEN of the item with that id, when exactly one
// row and the value is not NULL; otherwise 0 (also when not connected or the
// id is not a number).
Currency Item_Retail_Price_By_Id(Connection& c, const QVariant& id);
Currency Item_Commission_By_Id(Connection& c, const QVariant& id);
Currency Item_Points_By_Id(Connection& c, const QVariant& id);

// True when an item row has the (trimmed) barcode; false for a blank one
// without asking the database.
bool Item_Barcode_Exists(Connection& c, const QString& barcode);
// True when a member has the (trimmed) card number; false for a blank one.
bool Member_Card_Exists(Connection& c, const QString& card);
// XING_MING of the member with the card (not trimmed) when exactly one;
// otherwise empty (also when not connected).
QString Member_Name_By_Card(Connection& c, const QString& card);

// Highest LIU_SHUI_HAO of the till's sale lines (till trimmed, any case); 0
// when the till never sold.
int Max_Receipt_Number(Connection& c, const QString& till);
// Rows of a table (a fixed identifier of the program); 0 when not connected.
int Table_Row_Count(Connection& c, const QString& table);
// Rows of CANG_KU_BIAO.
int Warehouse_Count(Connection& c);
// Every employee's code (YUAN_GONG_BIAO.DAI_MA) in stored order, for the
// handler boxes.
QStringList Employee_Codes(Connection& c);

// Puts the current row's TIAO_MA on the clipboard; "没有找到条码列，不能复制．"
// when the dataset has no such field; nothing for a closed or empty dataset.
void Copy_Barcode_Column(TDataSet& ds);

// Fills a warehouse combo from CANG_KU_BIAO (in stored order, the
// all-warehouses entry first when withAll, one empty entry last), makes it
// pick-only and shows it. A machine pinned to a warehouse ("Privates/
// warehouse.ini" [set] locked, warehouse_name) gets that warehouse chosen and
// the combo disabled. With no warehouse rows the combo stays hidden and empty.
void Warehouse_Combo(Connection& c, QComboBox* combo, bool withAll);
// Its two halves: the warehouses' names, and the combo filled with them.
QStringList Warehouse_Box_Names(Connection& c);
void Fill_Warehouse_Combo(QComboBox* combo, const QStringList& names, bool withAll);
// The same off the window's thread (widgets/window_fill.h: the window's
// opening, or filled when read): then runs once the combo is filled.
void Warehouse_Combo_Later(QWidget* window, QComboBox* combo, bool withAll, std::function<void()> then = {});

// The same on the shared connection.
inline Currency Category_Discount_Rate(const QString& x) { return Category_Discount_Rate(Shared_Connection(), x); }
inline Currency Category_Points_Ratio(const QString& x) { return Category_Points_Ratio(Shared_Connection(), x); }
inline Currency Item_Retail_Price_By_Id(const QVariant& id) { return Item_Retail_Price_By_Id(Shared_Connection(), id); }
inline Currency Item_Commission_By_Id(const QVariant& id) { return Item_Commission_By_Id(Shared_Connection(), id); }
inline Currency Item_Points_By_Id(const QVariant& id) { return Item_Points_By_Id(Shared_Connection(), id); }
inline bool Item_Barcode_Exists(const QString& x) { return Item_Barcode_Exists(Shared_Connection(), x); }
inline bool Member_Card_Exists(const QString& x) { return Member_Card_Exists(Shared_Connection(), x); }
inline QString Member_Name_By_Card(const QString& x) { return Member_Name_By_Card(Shared_Connection(), x); }
inline int Max_Receipt_Number(const QString& x) { return Max_Receipt_Number(Shared_Connection(), x); }
inline int Table_Row_Count(const QString& x) { return Table_Row_Count(Shared_Connection(), x); }
inline int Warehouse_Count() { return Warehouse_Count(Shared_Connection()); }
inline void Warehouse_Combo(QComboBox* combo, bool withAll) { Warehouse_Combo(Shared_Connection(), combo, withAll); }
