#pragma once
// The settings cache: process-wide values that every window reads instead of
// querying the settings tables. Load_Global_Settings reloads all of them.
//
// Where a group comes from (company, each receipt text, printer, cash drawer,
// pole display): the per-machine file under the program folder when it exists
// and this machine is not the database server; otherwise the single settings
// row. Till options, tax mode, scale layout and the employee discount always
// come from the database; the grid-layout option and the till number always
// from files.
//
// Until the first load every text is empty, every flag false, every number 0.
#include "core/connection.h"
#include "core/currency.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

// --- files -----------------------------------------------------------------
extern bool Grid_Layout_Remembered;      // "Privates\auto_run.ini" [Set] colwidth_jiyi
extern QString Till_Id;                   // "Privates\cashier_id.ini" [Cashier] ID

// --- company (file or GONG_SI_XIN_XI_BIAO) ---------------------------------
extern QString Shop_Name;
extern QString Shop_Address;
extern QString Shop_Phone;

// --- tax mode (SHUI_LV_SHE_ZHI_BIAO) ---------------------------------------
extern int Tax_Mode;

// --- receipt texts (files or XIAO_PIAO_SHE_ZHI_BIAO) -----------------------
// File contents: every line ended by CR LF, the last one too.
extern QString Receipt_Template;
extern QString Receipt_Title;
extern QString Receipt_Message;

// --- till options (SHOU_YIN_TAI_SHE_ZHI_BIAO) ------------------------------
extern int Rounding_Type;
extern int Tax_Price_Type;
extern int Tax_Calc_Mode;
extern bool Allow_Negative_Stock;
extern bool Allow_Below_Cost;
extern bool Cash_Equals_Payable;
extern bool Smart_Suggest;
extern bool Merge_Same_Item;
extern bool Sale_Date_Editable;
extern bool Member_Overdraft_Allowed;
extern bool Salesman_Is_Cashier;
extern bool Member_Price_No_Prompt;
extern bool Receipt_Quantity_No_Zeros;
extern bool Print_Order_Without_Preview;
extern QString Money_Format;              // "0.00" when stored empty or blank
extern QString Quantity_Format;           // "0.00" when stored empty or blank
extern int Discount_Type;
extern Currency Points_Ratio;             // money spent per point (default 1)
extern bool Member_Price_By_Discount;
extern bool Member_Price_By_Price;
extern bool Member_Price_None;
extern bool Print_Receipt_At_Checkout;
extern bool Open_Drawer_At_Checkout;
extern bool Keep_Sales_List;

// --- scale barcode layout (TIAO_MA_CHENG_SHE_ZHI_BIAO) ---------------------
extern bool Scale_Barcode_Enabled;
extern bool Scale_Amount_Code;
extern bool Scale_Weight_Code;
extern QString Scale_Flag_Code;
extern int Scale_Item_Digits;
extern int Scale_Value_Digits;
extern int Scale_Integer_Digits;
extern int Scale_Decimal_Digits;
extern int Scale_Check_Digits;

// --- logged-in employee (YUAN_GONG_BIAO.ZHE_KOU_LV) ------------------------
// 100 when the employee is not found (or the column is NULL). The sales
// window skips its discount check when this is 0.
extern Currency Employee_Max_Discount;

// --- receipt printer ("settings\printer.ini" or DA_YIN_JI_SHE_ZHI_BIAO) ---
extern bool Printer_Enabled;
extern bool Print_By_Driver;
extern QString Printer_Name;
extern bool Print_Raw_Mode;
extern bool Print_By_Port;
extern QString Printer_Port;

// --- cash drawer ("settings\cash_drawer.ini" or QIAN_XIANG_SHE_ZHI_BIAO) ---
extern bool Drawer_Enabled;
extern bool Drawer_By_Driver;
extern QString Drawer_Printer_Name;
// Index 0 holds command 1 ... index 4 command 5.
extern std::array<QString, 5> Drawer_Driver_Command;
extern bool Drawer_By_Port;
extern QString Drawer_Port;
extern std::array<QString, 5> Drawer_Port_Command;
extern bool Drawer_By_Card;
extern QString Drawer_Card_File;

// --- pole display ("settings\customer_display.ini" or XIAN_SHI_PING_SHE_ZHI_BIAO)
extern bool Display_Enabled;
extern QString Display_Port;
extern QString Display_Baud;

// --- operations -------------------------------------------------------------

// Reloads the whole cache. Database errors are not caught (DbError): the
// values set before the failing step keep their new content, the later ones
// their old content.
void Load_Global_Settings(Connection& c);
void Load_Global_Settings();   // on the shared connection

// The last receipt number of today for this shop, till and cashier; else the
// text of "receipts\last_receipt_id.ini" [receipt] id (default "0").
QString Last_Receipt_Number(Connection& c);
QString Last_Receipt_Number();

// Puts every value back to its process-start state (empty, false, 0). Tests.
void Reset_Global_Settings();

// --- windows ----------------------------------------------------------------
// Functions run at the end of every load, after the pole-display values
// (the sales window registers one that fills its salesman box, till number,
// cashier and company name; see Salesman_Combo_Items and Stored_Till_Id).
// They run on the load's connection; errors they raise end the load.
using Settings_Loaded_Hook = std::function<void(Connection&)>;
int Add_Settings_Loaded_Hook(Settings_Loaded_Hook hook);   // returns an id
void Remove_Settings_Loaded_Hook(int id);

// Items of the sales window's salesman box: the codes of the active employees
// in ID order, each whose trimmed text is not empty kept as stored, then one
// empty entry.
QStringList Salesman_Combo_Items(Connection& c);
// "Privates\cashier_id.ini" [Cashier] ID; false (and no change) when the key
// is missing.
bool Stored_Till_Id(QString* value);

// --- printers ---------------------------------------------------------------
// The installed printers and the default printer's name that printer names
// are checked against: by default those of src/platform/printers.h; tests may
// replace them (empty functions go back to the print system).
void Set_Printer_Query(std::function<QStringList()> installedNames,
                       std::function<QString()> defaultName);
// The installed printers as that query answers them.
QStringList Installed_Printer_List();
