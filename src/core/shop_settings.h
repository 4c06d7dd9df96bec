#pragma once
// The shop's settings as one plain value: what the windows and the rules
// read instead of querying the settings tables. The member names are those
// of the settings rows and files they come from (see below); the loader
// (Load_Global_Settings in widgets/settings_cache.h) reads a whole new value
// and installs it at the end, so a load that fails leaves the previous
// settings whole.
//
// A rule that needs a setting takes it as a parameter (its terms or an
// argument); a window or a step that has no such parameter reads
// Settings(). Only the loader, a window that stores a setting and applies it
// at once, and tests change the value (Set_Settings, Change_Settings).
//
// Where a group comes from (company, each receipt text, printer, cash drawer,
// pole display): the per-machine file under the program folder when it exists
// and this machine is not the database server; otherwise the single settings
// row. Till options, tax mode, scale layout and the employee discount always
// come from the database; the grid-layout option and the till number always
// from files.
//
// Until the first load every text is empty, every flag false, every number 0
// (a default-constructed Shop_Settings).
#include "core/currency.h"

#include <QString>
#include <array>

struct Shop_Settings {
    // --- files -------------------------------------------------------------
    bool Grid_Layout_Remembered = false;  // "Privates\auto_run.ini" [Set] colwidth_jiyi
    QString Till_Id;                      // "Privates\cashier_id.ini" [Cashier] ID

    // --- company (file or GONG_SI_XIN_XI_BIAO) -----------------------------
    QString Shop_Name;
    QString Shop_Address;
    QString Shop_Phone;

    // --- tax mode (SHUI_LV_SHE_ZHI_BIAO) -----------------------------------
    int Tax_Mode = 0;

    // --- receipt texts (files or XIAO_PIAO_SHE_ZHI_BIAO) -------------------
    // File contents: every line ended by CR LF, the last one too.
    QString Receipt_Template;
    QString Receipt_Title;
    QString Receipt_Message;

    // --- till options (SHOU_YIN_TAI_SHE_ZHI_BIAO) --------------------------
    int Rounding_Type = 0;
    int Tax_Price_Type = 0;
    int Tax_Calc_Mode = 0;
    bool Allow_Negative_Stock = false;
    bool Allow_Below_Cost = false;
    bool Cash_Equals_Payable = false;
    bool Smart_Suggest = false;
    bool Merge_Same_Item = false;
    bool Sale_Date_Editable = false;
    bool Member_Overdraft_Allowed = false;
    bool Salesman_Is_Cashier = false;
    bool Member_Price_No_Prompt = false;
    bool Receipt_Quantity_No_Zeros = false;
    bool Print_Order_Without_Preview = false;
    QString Money_Format;                 // "0.00" when stored empty or blank
    QString Quantity_Format;              // "0.00" when stored empty or blank
    int Discount_Type = 0;
    Currency Points_Ratio;                // money spent per point (1 when not stored)
    bool Member_Price_By_Discount = false;
    bool Member_Price_By_Price = false;
    bool Member_Price_None = false;
    bool Print_Receipt_At_Checkout = false;
    bool Open_Drawer_At_Checkout = false;
    bool Keep_Sales_List = false;

    // --- scale barcode layout (TIAO_MA_CHENG_SHE_ZHI_BIAO) -----------------
    bool Scale_Barcode_Enabled = false;
    bool Scale_Amount_Code = false;
    bool Scale_Weight_Code = false;
    QString Scale_Flag_Code;
    int Scale_Item_Digits = 0;
    int Scale_Value_Digits = 0;
    int Scale_Integer_Digits = 0;
    int Scale_Decimal_Digits = 0;
    int Scale_Check_Digits = 0;

    // --- logged-in employee (YUAN_GONG_BIAO.ZHE_KOU_LV) --------------------
    // 100 when the employee is not found (or the column is NULL). The sales
    // window skips its discount check when this is 0.
    Currency Employee_Max_Discount;

    // --- receipt printer ("settings\printer.ini" or DA_YIN_JI_SHE_ZHI_BIAO)
    bool Printer_Enabled = false;
    bool Print_By_Driver = false;
    QString Printer_Name;
    bool Print_Raw_Mode = false;
    bool Print_By_Port = false;
    QString Printer_Port;

    // --- cash drawer ("settings\cash_drawer.ini" or QIAN_XIANG_SHE_ZHI_BIAO)
    bool Drawer_Enabled = false;
    bool Drawer_By_Driver = false;
    QString Drawer_Printer_Name;
    // Index 0 holds command 1 ... index 4 command 5.
    std::array<QString, 5> Drawer_Driver_Command;
    bool Drawer_By_Port = false;
    QString Drawer_Port;
    std::array<QString, 5> Drawer_Port_Command;
    bool Drawer_By_Card = false;
    QString Drawer_Card_File;

    // --- pole display ("settings\customer_display.ini" or XIAN_SHI_PING_SHE_ZHI_BIAO)
    bool Display_Enabled = false;
    QString Display_Port;
    QString Display_Baud;
};

// The settings in force (a default value until the first load).
const Shop_Settings& Settings();

// Replaces the whole value (the loader, at the end of a load; tests).
void Set_Settings(const Shop_Settings& settings);

// The value in force for changing one member in place: a window that has
// just stored a setting and applies it at once, and tests. A rule never
// calls it.
Shop_Settings& Change_Settings();
