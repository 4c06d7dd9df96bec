/*
 * Builds the one list that describes the program's module windows and hands it out for reading.
 * table() fills a row per window with its names, gate, menu entries, home buttons, search tables
 * and openers, and Module_Windows() keeps the result as a single shared vector. Module_Window()
 * scans that vector for a component name, and Register_Module_Search_Tables() copies its search
 * tables down to the search dialog's registry. A constant at the end of the unit triggers that
 * copy during static initialisation, so the whole table is built before any main window exists.
 * For that reason the rows hold functions that receive the main window later, when an entry is
 * used.
 */
#include "shell/module_windows.h"

#include "shell/unit_main.h"
#include "core/rights_table.h"
#include "widgets/unit_search.h"

#include <QDateTime>

namespace {

// A window's right: a right of the rights table (core/rights_table.h), or
// the table does not compile.
Module_Gate right(Right_Name column) { return {Module_Gate::Right, column.Text()}; }
// This is the same value a row gets when its gate is left out, but the rows name it so that an
// ungated window is a visible choice. It and adminPassword must stay above
// Search_Tables_Registered: objects of one unit are initialised from top to bottom, and that
// constant builds the table, which copies both.
const Module_Gate noGate{};
// The second member names a rights column, and this kind of gate has none to name, so it gets a
// null QString.
const Module_Gate adminPassword{Module_Gate::Admin_Password, QString()};

// Called inside the openers, not while the table is built. Each click therefore reads the clock
// anew, and a program left running past midnight passes the new day.
QDateTime now() { return QDateTime::currentDateTime(); }

// Why some windows are not read again by Refresh_Module_Forms (after a
// restore of the administrator's code, an import, a saved employee).
const char* const Not_Refreshed_Own_Work =
    "it holds what the user is entering, not a list read from the tables";
// The windows the main window has always left where they opened when it is
// resized (the launcher's test holds them there); the lists of the main
// window never said why.
const char* const Not_Placed_Kept = "it keeps the place it opened in, as it always has";

// Builds the rows in the order the readers see them, so moving a block moves its window's show
// entry and its home buttons. It can run before main() has made a QApplication, so a block may
// fill strings and lambdas but must not create a widget or touch a window. The lambdas capture no
// window; they get the main window as their argument. Every row must set open, because calling an
// empty std::function throws std::bad_function_call.
std::vector<Module_Window_Row> table()
{
    using M = Tform_main;
    // Each row is built in a block of its own, so the name r can be used again and no setting
    // leaks from one window into the next.
    std::vector<Module_Window_Row> rows;

    // --- the windows of the "显示窗口" menu, in its order ---------------------------
    {
        // The braces fill the first four members by position: component, class, entry points,
        // gate. All the others keep the defaults of the struct, so a field not set below means
        // null or empty: with not_placed unset, for example, the window is placed again on a
        // resize.
        Module_Window_Row r{"form_home", "Tform_home", "Home_Entries", noGate};
        // Home and End are part of the caption text here, as a menu entry has no field for a key.
        // The second and third entries call the same function from two menus, and need different
        // object names to be told apart.
        r.menu = {{"MenuItem_File", "MenuItem_Homes", "导航面板 Home", [](M& m) { m.Open_Home_Form(); }},
                  {"MenuItem_File", "MenuItem_Quick_Helps", "快速入门 End", [](M& m) { m.Open_Home_Help(); }},
                  {"MenuItem_Help", "MenuItem_Help_Contect", "软件帮助", [](M& m) { m.Open_Home_Help(); }}};
        // The show entry and its caption go together: a row sets both or neither.
        r.show_entry = "MenuItem_Home_Window";
        r.show_caption = "导航主页";
        r.not_refreshed = "it has no list";
        r.open = [](M& m) { m.Open_Home_Form(); };
        // The move hands over the vectors and functions instead of copying them. r is left without
        // usable content, so nothing may be set on it after this line.
        rows.push_back(std::move(r));
    }
    {
        // The class is spelt TForm_Items, with other capitals than in most rows. Take the spelling
        // from the class itself; the lookup that ignores letter case, Module_Window, compares
        // component names, not class names.
        Module_Window_Row r{"form_items", "TForm_Items", "Items_Entries", right("Q_SHANG_PIN_GUAN_LI")};
        r.menu = {{"MenuItem_Items", "MenuItem_Add_Item", "添加商品", [](M& m) { m.Open_Items_Add(); }},
                  {"MenuItem_Items", "MenuItem_ItemList", "商品管理", [](M& m) { m.Open_Items_List(); }}};
        r.show_entry = "MenuItem_Item_Window";
        r.show_caption = "商品管理";
        // The letter of a button stands in three places that must change together: after the & in
        // the caption, in the hint and as the key. For this first button they are (&A), 快捷键：A and
        // Qt::Key_A. The table already uses A, C, D, E, I, J, K, L, M, O, S, T, U and V, each for
        // one button, so a new button needs another letter.
        r.home = {{"GroupBox_Items", "SpeedButton_Add_Item", "添加商品(&A)", "点击此按钮，添加商品基本信息。快捷键：A。",
                   Qt::Key_A, [](M& m) { m.Open_Items_Add(); }},
                  {"GroupBox_Items", "SpeedButton_Items", "商品管理(&I)", "点击此按钮，管理商品基本信息。快捷键：I。",
                   Qt::Key_I, [](M& m) { m.Open_Items_List(); }}};
        r.search_tables = {QStringLiteral("SHANG_PIN_BIAO")};
        // No picker key stands in two rows, so a key leads to one window. Keep it so when adding
        // one.
        r.picker_keys = {Picker_Key::Item_Editor, Picker_Key::Price_Breaks};
        r.open = [](M& m) { m.Open_Items_List(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_sales", "Tform_sales", "Sales_Window_Link", right("Q_XIAO_SHOU_KAI_DAN")};
        r.menu = {{"MenuItem_Sales", "MenuItem_Make_Sales", "销售开单", [](M& m) { m.Open_Sales_Form(); }},
                  {"MenuItem_Sales", "MenuItem_Return_Exchanges", "退货换货", [](M& m) { m.Open_Return_Exchange(); }}};
        r.show_entry = "MenuItem_Sale_Window";
        r.show_caption = "零售开单";
        // F1 and F2 are only mentioned in the hint; the key this row carries is S.
        r.home = {{"GroupBox_Sales", "SpeedButton_Sales", "销售开单(&S)",
                   "点击此按钮，进行商品销售、收银和结账。快捷键：S。 F1：设置开机自启系统；F2:设置登陆后自动打开销售开单。",
                   Qt::Key_S, [](M& m) { m.Open_Sales_Form(); }}};
        r.not_refreshed = Not_Refreshed_Own_Work;
        r.picker_keys = {Picker_Key::Sales, Picker_Key::Return, Picker_Key::Exchange};
        r.open = [](M& m) { m.Open_Sales_Form(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_end_of_day", "Tform_end_of_day", "End_Of_Day_Entries", right("Q_MEI_RI_MING_XI")};
        // The two times come from two separate calls, so they can differ slightly and must not be
        // expected to be equal.
        r.menu = {{"MenuItem_Sales", "MenuItem_End_Of_Day", "每日明细", [](M& m) { m.Open_End_Of_Day_Form(now(), now()); }}};
        r.show_entry = "MenuItem_End_Of_Day_Window";
        r.show_caption = "每日明细";
        // This button shares GroupBox_Sales with the one of form_sales. Its row comes later, so
        // the button does too.
        r.home = {{"GroupBox_Sales", "SpeedButton_end_of_day", "每日明细(&D)", "点击此按钮，查看每日销售明细。快捷键：D。",
                   Qt::Key_D, [](M& m) { m.Open_End_Of_Day_Form(now(), now()); }}};
        r.open = [](M& m) { m.Open_End_Of_Day_Form(now(), now()); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_members", "Tform_members", "Members_Entries", right("Q_HUI_YUAN_GUAN_LI")};
        // Points exchange and top-up take a QString, and a menu click has no member to name, so
        // their entries pass a null one.
        r.menu = {{"MenuItem_Members", "MenuItem_Add_Customer", "添加会员", [](M& m) { m.Open_Members_Add(); }},
                  {"MenuItem_Members", "MenuItem_Customer_List", "会员管理", [](M& m) { m.Open_Members_List(); }},
                  {"MenuItem_Members", "MenuItem_Exchange_Points", "积分兑换",
                   [](M& m) { m.Open_Members_Points_Exchange(QString()); }},
                  {"MenuItem_Members", "MenuItem_Customer_Charge", "会员充值", [](M& m) { m.Open_Members_Top_Up(QString()); }},
                  {"MenuItem_Members", "MenuItem_Change_Card", "会员换卡", [](M& m) { m.Open_Members_Change_Card(); }}};
        r.show_entry = "MenuItem_Member_Window";
        r.show_caption = "会员管理";
        r.home = {{"GroupBox_Members", "SpeedButton_Add_Customer", "添加会员(&C)", "点击此按钮，添加会员基本信息。快捷键：C。",
                   Qt::Key_C, [](M& m) { m.Open_Members_Add(); }},
                  {"GroupBox_Members", "SpeedButton_Customers", "会员管理(&M)", "点击此按钮，管理会员基本信息。快捷键：M。",
                   Qt::Key_M, [](M& m) { m.Open_Members_List(); }}};
        r.search_tables = {QStringLiteral("HUI_YUAN_BIAO")};
        r.picker_keys = {Picker_Key::Points_Exchange};
        r.open = [](M& m) { m.Open_Members_List(); };
        rows.push_back(std::move(r));
    }
    {
        // The same right guards both adding and listing employees, since a row has one gate for
        // all its entries.
        Module_Window_Row r{"form_employees", "Tform_employees", "Employees_Entries", right("Q_YUAN_GONG_GUAN_LI")};
        r.menu = {{"MenuItem_Employees", "MenuItem_Add_Employee", "添加员工", [](M& m) { m.Open_Employees_Add(); }},
                  {"MenuItem_Employees", "MenuItem_Employee_List", "员工管理", [](M& m) { m.Open_Employees_List(); }}};
        r.show_entry = "MenuItem_Employee_Window";
        r.show_caption = "员工管理";
        r.home = {{"GroupBox_Employees", "SpeedButton_Add_Employee", "添加员工(&E)", "点击此按钮，录入员工基本信息。快捷键：E。",
                   Qt::Key_E, [](M& m) { m.Open_Employees_Add(); }},
                  {"GroupBox_Employees", "SpeedButton_Employees", "员工管理(&U)", "点击此按钮，管理员工基本信息。快捷键：U。",
                   Qt::Key_U, [](M& m) { m.Open_Employees_List(); }}};
        r.search_tables = {QStringLiteral("YUAN_GONG_BIAO")};
        r.open = [](M& m) { m.Open_Employees_List(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_orders", "Tform_orders", "Orders_Entries", right("Q_JIN_HUO_GUAN_LI")};
        // The last value, true, sets hidden. The purchase, return and list functions are each
        // entered twice: hidden in the items menu and visible in the orders menu. The visible ones
        // have names of their own, such as MenuItem_PO1 beside MenuItem_PO, so a lookup by object
        // name can tell them apart.
        r.menu = {{"MenuItem_Items", "MenuItem_PO", "商品进货", [](M& m) { m.Open_Purchase_Order(); }, true},
                  {"MenuItem_Items", "MenuItem_RO", "商品退货", [](M& m) { m.Open_Return_Order(); }, true},
                  {"MenuItem_Items", "MenuItem_OrderList", "进货管理", [](M& m) { m.Open_Orders_List(); }, true},
                  {"MenuItem_Orders", "MenuItem_PO1", "录进货单", [](M& m) { m.Open_Purchase_Order(); }},
                  {"MenuItem_Orders", "MenuItem_RO1", "录退货单", [](M& m) { m.Open_Return_Order(); }},
                  {"MenuItem_Orders", "MenuItem_Order_List1", "进货管理", [](M& m) { m.Open_Orders_List(); }}};
        r.show_entry = "MenuItem_Order_Window";
        r.show_caption = "进货管理";
        r.home = {{"GroupBox_Orders", "SpeedButton_Add_Order", "录进货单(&O)", "点击此按钮，录入商品进货单、退货单。快捷键：O。",
                   Qt::Key_O, [](M& m) { m.Open_Purchase_Order(); }},
                  {"GroupBox_Orders", "SpeedButton_Orders", "进货管理(&L)", "点击此按钮，管理商品进货单，退货单。快捷键：L。",
                   Qt::Key_L, [](M& m) { m.Open_Orders_List(); }}};
        r.picker_keys = {Picker_Key::Orders};
        r.open = [](M& m) { m.Open_Orders_List(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_income_expense", "Tform_income_expense", "Income_Expense_Entries", right("Q_SHOU_ZHI_JI_LU")};
        r.menu = {{"MenuItem_IncomeExpense", "MenuItem_Add_IncomeExpense", "添加收支", [](M& m) { m.Open_Income_Expense_Add(); }},
                  {"MenuItem_IncomeExpense", "MenuItem_IncomeExpenses", "收支管理", [](M& m) { m.Open_Income_Expense_List(); }}};
        r.show_entry = "MenuItem_Income_Expense";
        r.show_caption = "收支管理";
        r.search_tables = {QStringLiteral("SHOU_ZHI_BIAO")};
        // Of the rows with a show entry, this is the one that keeps its place on a resize; the
        // other rows with this reason come further down.
        r.not_placed = Not_Placed_Kept;
        r.open = [](M& m) { m.Open_Income_Expense_List(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_suppliers", "Tform_suppliers", "Suppliers_Entries", right("Q_GONG_YING_SHANG_GUAN_LI")};
        r.menu = {{"MenuItem_Suppliers", "MenuItem_Add_Supplier", "添加供应商", [](M& m) { m.Open_Suppliers_Add(); }},
                  {"MenuItem_Suppliers", "MenuItem_Suppliers_List", "供应商管理", [](M& m) { m.Open_Suppliers_List(); }}};
        r.show_entry = "MenuItem_Supplier_Window";
        r.show_caption = "供应商管理";
        r.home = {{"GroupBox_Suppliers", "SpeedButton_Add_Supplier", "添加供应商(&J)", "点击此按钮，添加供应商资料。快捷键：J。",
                   Qt::Key_J, [](M& m) { m.Open_Suppliers_Add(); }},
                  {"GroupBox_Suppliers", "SpeedButton_Suppliers", "供应商管理(&K)", "点击此按钮，管理供应商基本信息。快捷键：K。",
                   Qt::Key_K, [](M& m) { m.Open_Suppliers_List(); }}};
        r.search_tables = {QStringLiteral("GONG_YING_SHANG_BIAO")};
        r.open = [](M& m) { m.Open_Suppliers_List(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_promo_codes", "Tform_promo_codes", "Promo_Codes_Entries", right("Q_YOU_HUI_MA_GUAN_LI")};
        r.menu = {{"MenuItem_Cards", "MenuItem_Add_Promo_Code", "添加优惠码", [](M& m) { m.Open_Promo_Codes_Add(); }},
                  {"MenuItem_Cards", "MenuItem_Promo_Codes", "优惠码管理", [](M& m) { m.Open_Promo_Codes_List(); }}};
        r.show_entry = "MenuItem_Promo_Code_Window";
        r.show_caption = "优惠码管理";
        r.search_tables = {QStringLiteral("YOU_HUI_MA_BIAO")};
        r.open = [](M& m) { m.Open_Promo_Codes_List(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_gift_cards", "Tform_gift_cards", "Gift_Cards_Entries", right("Q_LI_PIN_KA_GUAN_LI")};
        r.menu = {{"MenuItem_Cards", "MenuItem_Add_Gift_Card", "添加礼品卡", [](M& m) { m.Open_Gift_Cards_Add(); }},
                  {"MenuItem_Cards", "MenuItem_GiftCards", "礼品卡管理", [](M& m) { m.Open_Gift_Cards_List(); }}};
        r.show_entry = "MenuItem_Gift_Card_Window";
        r.show_caption = "礼品卡管理";
        r.search_tables = {QStringLiteral("LI_PIN_KA_BIAO")};
        r.open = [](M& m) { m.Open_Gift_Cards_List(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_taxes", "Tform_taxes", "Taxes_Entries", right("Q_SHUI_LV_GUAN_LI")};
        // Both entries are hidden and the row has no home button, so the show entry is the one way
        // in that this row does not hide.
        r.menu = {{"MenuItem_Taxes", "MenuItem_Add_Tax", "添加税率", [](M& m) { m.Open_Taxes_Add(); }, true},
                  {"MenuItem_Taxes", "MenuItem_Tax_List", "税率管理", [](M& m) { m.Open_Taxes_List(); }, true}};
        r.show_entry = "MenuItem_Tax_Window";
        r.show_caption = "税率管理";
        r.search_tables = {QStringLiteral("SHUI_LV_BIAO")};
        r.open = [](M& m) { m.Open_Taxes_List(); };
        rows.push_back(std::move(r));
    }
    {
        // With no gate here, this window opens without a right, although its menu entry stands
        // among those of windows that need one.
        Module_Window_Row r{"form_barcodes", "Tform_barcodes", "Barcodes_Entries", noGate};
        r.menu = {{"MenuItem_Items", "MenuItem_Barcodes_Print", "条码打印", [](M& m) { m.Open_Barcodes_Form(); }}};
        r.show_entry = "MenuItem_Barcode_Window";
        r.show_caption = "条码管理";
        r.not_refreshed = Not_Refreshed_Own_Work;
        r.picker_keys = {Picker_Key::Labels};
        r.open = [](M& m) { m.Open_Barcodes_Form(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_reports", "Tform_reports", "Reports_Entries", right("Q_CHONG_JI_CHA_XUN")};
        struct Report { const char* name; const char* caption; int page; };
        // The page number is written out and not taken from the position in the array. Entries can
        // be reordered to change the menu without changing which page they open.
        static const Report reports[] = {
            {"MenuItem_Top_Sale_Items", "商品销售排行", 0}, {"MenuItem_Top_Return_Items", "商品退货排行", 1},
            {"MenuItem_Top_Members", "会员消费排行", 2},    {"MenuItem_Top_Employees", "员工业绩排行", 3},
            {"MenuItem_Profits", "销售利润统计", 4},        {"MenuItem_Incomes", "销售收入统计", 5},
            {"MenuItem_Inventorys", "商品库存统计", 6}};
        for (const Report& p : reports) {
            // The lambda outlives this loop, so it must hold the number by value; a reference to
            // page would dangle after the pass. For MenuItem_Top_Members the copy is 2, and its
            // click calls Open_Reports_Form(2) long after the loop has ended. The name and caption
            // pointers can be stored as they are, because string literals live as long as the
            // program.
            const int page = p.page;
            r.menu.push_back({"MenuItem_Reports", p.name, p.caption, [page](M& m) { m.Open_Reports_Form(page); }});
        }
        r.show_entry = "MenuItem_Report_Window";
        r.show_caption = "统计查询";
        r.home = {{"GroupBox_Reports", "SpeedButton_Report", "统计查询(&V)", "点击此按钮，进行销售统计查询。快捷键：V。",
                   Qt::Key_V, [](M& m) { m.Open_Reports_Form(0); }}};
        // Page 0 is the page of the first menu entry, so the plain opening, the home button and
        // that entry lead to the same place.
        r.open = [](M& m) { m.Open_Reports_Form(0); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_setups", "Tform_setups", "Setups_Entries", right("Q_XI_TONG_SHE_ZHI")};
        struct Page { const char* name; const char* caption; int page; };
        static const Page pages[] = {{"MenuItem_Company_Set", "店铺信息", 0}, {"MenuItem_Hardware", "硬件设置", 1},
                                     {"MenuItem_Receipt_Set", "小票设置", 2}, {"MenuItem_Cashier_Set", "收银台设置", 3}};
        // Built like the report entries: the page is copied for each lambda, so
        // MenuItem_Receipt_Set keeps 2 and MenuItem_Cashier_Set keeps 3.
        for (const Page& p : pages) {
            const int page = p.page;
            r.menu.push_back({"MenuItem_Settings", p.name, p.caption, [page](M& m) { m.Open_Setups_Form(page); }});
        }
        r.show_entry = "MenuItem_Setup_Window";
        r.show_caption = "系统设置";
        // The button stands in the reports group although the menu entries are under
        // MenuItem_Settings. It follows the report button because its row comes after that one.
        r.home = {{"GroupBox_Reports", "SpeedButton_Setups", "系统设置(&T)", "点击此按钮，进行系统设置。快捷键：T。",
                   Qt::Key_T, [](M& m) { m.Open_Setups_Form(0); }}};
        r.open = [](M& m) { m.Open_Setups_Form(0); };
        rows.push_back(std::move(r));
    }

    // --- the other windows -------------------------------------------------------------
    {
        // Its own right opens it from the menu and the item list; its list and
        // add entries ask for the item right.
        Module_Window_Row r{"form_stock_change", "Tform_stock_change", "Stock_Change_Entries", right("Q_KU_CUN_YI_DONG")};
        // The first and second entries share a caption but not a function: the visible one opens
        // the form, the hidden one the list.
        r.menu = {{"MenuItem_Items", "MenuItem_Inventory_Change", "库存异动", [](M& m) { m.Open_Stock_Change_Form(); }},
                  {"MenuItem_Items", "MenuItem_Stock_Change", "库存异动", [](M& m) { m.Open_Stock_Change_List(); }, true},
                  {"MenuItem_Items", "MenuItem_Add_Stock_Change", "添加异动", [](M& m) { m.Open_Stock_Change_Add(); }, true}};
        r.search_tables = {QStringLiteral("YI_DONG_BIAO")};
        r.picker_keys = {Picker_Key::Stock_Change};
        // The plain opening takes the list, not the form of the visible menu entry. Changing one
        // does not change the other.
        r.open = [](M& m) { m.Open_Stock_Change_List(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_stock_taking", "Tform_stock_taking", "Stock_Taking_Entries", right("Q_KU_CUN_PAN_DIAN")};
        r.menu = {{"MenuItem_Items", "MenuItem_Stock_Taking", "库存盘点", [](M& m) { m.Open_Stock_Taking_Form(); }}};
        r.picker_keys = {Picker_Key::Count_Sheet};
        r.not_placed = Not_Placed_Kept;
        r.open = [](M& m) { m.Open_Stock_Taking_Form(); };
        rows.push_back(std::move(r));
    }
    {
        // This gate names no column of the rights table, so no box in the employee editor opens
        // this window. form_sql_search is guarded in the same way.
        Module_Window_Row r{"form_stock_trans", "Tform_stock_trans", "Stock_Trans_Entries", adminPassword};
        r.menu = {{"MenuItem_Items", "MenuItem_Stock_Trans", "库存调拔", [](M& m) { m.Open_Stock_Trans_Form(); }}};
        r.picker_keys = {Picker_Key::Transfer};
        r.open = [](M& m) { m.Open_Stock_Trans_Form(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_debts", "TForm_debts", "Debts_Entries", right("Q_YING_SHOU_GUAN_LI")};
        r.menu = {{"MenuItem_Sales", "MenuItem_Debt", "欠账管理", [](M& m) { m.Open_Debts_Form(); }}};
        r.not_placed = Not_Placed_Kept;
        r.open = [](M& m) { m.Open_Debts_Form(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_handovers", "Tform_handovers", "Handovers_Entries", right("Q_JIAO_BAN_GUAN_LI")};
        // The hidden entry in the file menu and the visible one in the handover menu call the same
        // function, so a change of opener has to be made in both, and in open below.
        r.menu = {{"MenuItem_File", "MenuItem_Handovers", "交班管理", [](M& m) { m.Open_Handovers_Form(); }, true},
                  {"MenuItem_handover", "MenuItem_handovers1", "交班管理", [](M& m) { m.Open_Handovers_Form(); }}};
        r.not_placed = Not_Placed_Kept;
        r.open = [](M& m) { m.Open_Handovers_Form(); };
        rows.push_back(std::move(r));
    }
    {
        // form_members and form_member_payment have this same right. Giving it to an employee
        // opens all three windows, and it cannot be given for one of them alone.
        Module_Window_Row r{"form_member_records", "Tform_member_records", "Member_Records_Entries",
                            right("Q_HUI_YUAN_GUAN_LI")};
        r.menu = {{"MenuItem_Members", "MenuItem_Buy_Records", "消费记录", [](M& m) { m.Open_Member_Records_Form(QString()); }}};
        r.not_placed = Not_Placed_Kept;
        r.open = [](M& m) { m.Open_Member_Records_Form(QString()); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_member_payment", "Tform_member_payment", "Member_Payment_Entries",
                            right("Q_HUI_YUAN_GUAN_LI")};
        r.menu = {{"MenuItem_Members", "MenuItem_Charge_Records", "充值记录", [](M& m) { m.Open_Member_Payment_Form(QString()); }}};
        r.not_placed = Not_Placed_Kept;
        r.open = [](M& m) { m.Open_Member_Payment_Form(QString()); };
        rows.push_back(std::move(r));
    }
    // The record windows of an item, an employee and a supplier open from
    // those windows' lists, which have their rights.
    {
        // With no menu entry, show entry or home button, the row offers the user no way in by
        // itself. It is still needed: without it Module_Window finds nothing for the name, and the
        // main window's refreshing and enabling, which go by this table, would pass the window
        // over.
        Module_Window_Row r{"form_item_records", "Tform_item_records", "Item_Records_Entries", noGate};
        r.not_placed = Not_Placed_Kept;
        // The plain opening has no item to name, so it passes null strings; the employee and
        // supplier record rows below do the same with two.
        r.open = [](M& m) { m.Open_Item_Records_Form(QString(), QString(), QString()); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_employee_records", "Tform_employee_records", "Employee_Records_Entries", noGate};
        r.not_placed = Not_Placed_Kept;
        r.open = [](M& m) { m.Open_Employee_Records_Form(QString(), QString()); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_supplier_records", "Tform_supplier_records", "Supplier_Records_Entries", noGate};
        r.not_placed = Not_Placed_Kept;
        r.open = [](M& m) { m.Open_Supplier_Records_Form(QString(), QString()); };
        rows.push_back(std::move(r));
    }
    // The import windows open from the item and member windows, which have
    // their rights.
    {
        // Nothing is checked at this window's own gate, so a new entry that opens it from
        // elsewhere would need a right of its own. The same holds for the member import below.
        Module_Window_Row r{"form_import_item", "Tform_import_item", "Import_Item_Entries", noGate};
        r.not_refreshed = Not_Refreshed_Own_Work;
        r.open = [](M& m) { m.Open_Import_Item_Form(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_import_member", "Tform_import_member", "Import_Member_Entries", noGate};
        r.not_refreshed = Not_Refreshed_Own_Work;
        r.open = [](M& m) { m.Open_Import_Member_Form(); };
        rows.push_back(std::move(r));
    }
    {
        Module_Window_Row r{"form_sql_search", "Tform_sql_search", "Sql_Search_Entries", adminPassword};
        r.menu = {{"MenuItem_Datas", "MenuItem_SQL_Search", "SQL查询", [](M& m) { m.Open_Sql_Search_Form(); }}};
        r.not_refreshed = "it runs the user's own statement, again only when asked";
        r.open = [](M& m) { m.Open_Sql_Search_Form(); };
        rows.push_back(std::move(r));
    }
    // No row sets not_enabled or opening_reads. Each window is thus one that
    // Enable_Module_Forms(false) disables, and each declares that its plain opening asks nothing
    // of the engine on its own thread. A window that comes to need such a statement must declare
    // it in its row.
    return rows;
}

} // namespace

// The reference is not const, so a row added through it is seen by every later reader. Adding or
// removing one can move the others in memory, which makes pointers from Module_Window and
// references to rows invalid.
std::vector<Module_Window_Row>& Module_Windows()
{
    // Built at the first call and kept until the program ends. Being local to the function, it is
    // ready whenever it is first asked for, even during static initialisation. The language guards
    // the building against two threads at once, but not later changes to the vector.
    static std::vector<Module_Window_Row> rows = table();
    return rows;
}

// The pointer leads into the shared vector, so the caller does not own it and should not keep it
// across a change of the table.
const Module_Window_Row* Module_Window(const QString& component)
{
    // A plain scan from the top is enough for a few dozen rows. If two rows had the same component
    // name, the first would hide the second, so names must differ by more than their letter case:
    // FORM_ITEMS finds the row of form_items.
    for (const Module_Window_Row& r : Module_Windows())
        if (component.compare(QLatin1String(r.component), Qt::CaseInsensitive) == 0) return &r;
    // A name without a row, an empty one included, ends here, so callers must test the result
    // before using it.
    return nullptr;
}

// Sends every pair of table and component each time, not just new ones. A second call therefore
// repeats the pairs already sent at load, such as SHANG_PIN_BIAO with form_items.
void Register_Module_Search_Tables()
{
    // Rows without search tables add nothing. Latin-1 suits the component names, which are plain
    // ASCII; the Chinese captions could not be converted this way.
    for (const Module_Window_Row& r : Module_Windows())
        for (const QString& t : r.search_tables) Register_Search_Table(t, QString::fromLatin1(r.component));
}

namespace {
// Defining the constant is what runs the lambda at load; the returned true merely gives it a
// value. Removing it would leave the search dialog's registry without these tables until something
// else called Register_Module_Search_Tables. It must stay below the gate constants, which the
// table reads while it is built.
const bool Search_Tables_Registered = [] {
    Register_Module_Search_Tables();
    return true;
}();
} // namespace
