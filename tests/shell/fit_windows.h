#pragma once
// The module windows a shop opens, each as the menu opens it, family by
// family, and the few rows they show: the list the window tests that walk
// every window read (the fit test, the scanner test). A window added to a
// family here is walked by every one of them.
#include "shell/main_window_fixture.h"

#include "core/db_helpers.h"
#include "core/sql.h"
#include "reports/unit_reports.h"
#include "shell/module_windows.h"
#include "window_base/module_form.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QList>
#include <QTest>
#include <functional>

struct Window_Opening {
    const char* name;       // a name for the faults and the picture
    const char* window;     // component name
    std::function<void(Tform_main*)> open;
};

// A shop with two warehouses, a supplier with a long name, three items and a
// member: every list shows a row.
inline void Fill_Fit_Shop(Connection& c)
{
    for (const char* w : {"总仓库", "第二门店仓库"})
        Sql_Exec(c, "INSERT INTO CANG_KU_BIAO (ID, MING_CHENG) VALUES (gen_id(S_CANG_KU_BIAO_ID, 1), ?)",
                 {QString::fromUtf8(w)});
    Sql_Exec(c, "INSERT INTO GONG_YING_SHANG_BIAO (ID, MING_CHENG, XING_MING, DIAN_HUA) "
                "VALUES (gen_id(S_GONG_YING_SHANG_BIAO_ID, 1), '广州市天河区某某食品贸易有限公司', '张三', '020-88888888')");
    for (int i = 1; i <= 3; ++i) {
        const int id = Next_Generator_Id(c, QStringLiteral("SHANG_PIN_BIAO"));
        Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, LEI_BIE, LING_SHOU_JIA, "
                    "HUI_YUAN_JIA, KU_CUN_SHU_LIANG, JIN_JIA, CANG_KU, ZHUANG_TAI) "
                    "values (?, ?, ?, '瓶', '500ml', '饮料', 1234.5, 1200, 9876.5, 1000.25, '总仓库', 1)",
                 {id, QStringLiteral("690123456789%1").arg(i), QStringLiteral("农夫山泉天然饮用水%1").arg(i)});
    }
    const int member = Next_Generator_Id(c, QStringLiteral("HUI_YUAN_BIAO"));
    Sql_Exec(c, "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, JI_FEN, CI_SHU, ZHUANG_TAI, MIAN_SHUI, DIAN_HUA) "
                "VALUES (?, '13800138000', '李四', 12345.67, 8888, 0, 1, 0, '13800138000')",
             {member});
}

inline QList<Window_Opening> List_Windows()
{
    return {
        {"items_list", "form_items", [](Tform_main* m) { m->Open_Items_List(); }},
        {"items_add", "form_items", [](Tform_main* m) { m->Open_Items_Add(); }},
        {"members_list", "form_members", [](Tform_main* m) { m->Open_Members_List(); }},
        {"members_add", "form_members", [](Tform_main* m) { m->Open_Members_Add(); }},
        {"members_top_up", "form_members", [](Tform_main* m) { m->Open_Members_Top_Up(QStringLiteral("13800138000")); }},
        {"suppliers_list", "form_suppliers", [](Tform_main* m) { m->Open_Suppliers_List(); }},
        {"suppliers_add", "form_suppliers", [](Tform_main* m) { m->Open_Suppliers_Add(); }},
        {"employees_list", "form_employees", [](Tform_main* m) { m->Open_Employees_List(); }},
        {"employees_add", "form_employees", [](Tform_main* m) { m->Open_Employees_Add(); }},
        {"taxes_list", "form_taxes", [](Tform_main* m) { m->Open_Taxes_List(); }},
        {"gift_cards_list", "form_gift_cards", [](Tform_main* m) { m->Open_Gift_Cards_List(); }},
        {"promo_codes_list", "form_promo_codes", [](Tform_main* m) { m->Open_Promo_Codes_List(); }},
        {"labels", "form_barcodes", [](Tform_main* m) { m->Open_Barcodes_Form(); }},
    };
}

// The entry pages a list window opens on its add button ("添加(&A)", the
// labels' "*添加(&A)"), and the members window's redemption page.
inline QList<Window_Opening> Entry_Pages()
{
    auto add = [](const char* window) {
        Wait_For_Openings();
        if (TModuleForm* w = Find_Module_Form(QLatin1String(window))) w->Click_Control(QStringLiteral("SpeedButton_Add"));
    };
    return {
        {"gift_cards_add", "form_gift_cards", [add](Tform_main* m) { m->Open_Gift_Cards_List(); add("form_gift_cards"); }},
        {"promo_codes_add", "form_promo_codes", [add](Tform_main* m) { m->Open_Promo_Codes_List(); add("form_promo_codes"); }},
        {"taxes_add", "form_taxes", [add](Tform_main* m) { m->Open_Taxes_List(); add("form_taxes"); }},
        {"income_expense_add", "form_income_expense",
         [add](Tform_main* m) { m->Open_Income_Expense_List(); add("form_income_expense"); }},
        {"labels_add", "form_barcodes", [add](Tform_main* m) { m->Open_Barcodes_Form(); add("form_barcodes"); }},
        {"points_exchange", "form_members",
         [](Tform_main* m) { m->Open_Members_Points_Exchange(QStringLiteral("13800138000")); }},
    };
}

inline QList<Window_Opening> Document_Windows()
{
    return {
        {"order_entry", "form_orders",
         [](Tform_main* m) {
             m->Open_Purchase_Order();
             Wait_For_Openings();
             // A supplier's whole name in the box.
             Find_Module_Form(QStringLiteral("form_orders"))
                 ->findChild<QComboBox*>(QStringLiteral("ComboBox_Supplier"))
                 ->setEditText(QStringLiteral("广州市天河区某某食品贸易有限公司"));
         }},
        {"order_list", "form_orders", [](Tform_main* m) { m->Open_Orders_List(); }},
        {"stock_taking", "form_stock_taking", [](Tform_main* m) { m->Open_Stock_Taking_Form(); }},
        {"stock_trans", "form_stock_trans", [](Tform_main* m) { m->Open_Stock_Trans_Form(); }},
        {"stock_taking_list", "form_stock_taking",
         [](Tform_main* m) {
             m->Open_Stock_Taking_Form();
             Wait_For_Openings();
             Find_Module_Form(QStringLiteral("form_stock_taking"))->Click_Control(QStringLiteral("BitBtn_List"));
         }},
        {"stock_trans_list", "form_stock_trans",
         [](Tform_main* m) {
             m->Open_Stock_Trans_Form();
             Wait_For_Openings();
             Find_Module_Form(QStringLiteral("form_stock_trans"))->Click_Control(QStringLiteral("BitBtn_List"));
         }},
        {"write_off_add", "form_stock_change", [](Tform_main* m) { m->Open_Stock_Change_Add(); }},
        {"write_off_list", "form_stock_change", [](Tform_main* m) { m->Open_Stock_Change_List(); }},
    };
}

inline QList<Window_Opening> Record_Windows()
{
    return {
        {"member_records", "form_member_records", [](Tform_main* m) { m->Open_Member_Records_Form(QStringLiteral("13800138000")); }},
        {"member_payment", "form_member_payment", [](Tform_main* m) { m->Open_Member_Payment_Form(QStringLiteral("13800138000")); }},
        {"item_records", "form_item_records", [](Tform_main* m) { m->Open_Item_Records_Form(QString(), QString(), QString()); }},
        {"employee_records", "form_employee_records", [](Tform_main* m) { m->Open_Employee_Records_Form(QString(), QString()); }},
        {"supplier_records", "form_supplier_records", [](Tform_main* m) { m->Open_Supplier_Records_Form(QString(), QString()); }},
        {"debts", "form_debts", [](Tform_main* m) { m->Open_Debts_Form(); }},
        {"handovers", "form_handovers", [](Tform_main* m) { m->Open_Handovers_Form(); }},
        {"income_expense", "form_income_expense", [](Tform_main* m) { m->Open_Income_Expense_List(); }},
    };
}

inline QList<Window_Opening> Report_Windows()
{
    return {
        {"end_of_day", "form_end_of_day",
         [](Tform_main* m) { m->Open_End_Of_Day_Form(QDateTime::currentDateTime(), QDateTime::currentDateTime()); }},
        {"reports", "form_reports",
         [](Tform_main* m) {
             m->Open_Reports_Form(0);
             Wait_For_Openings();
             // The ranking is counted off the window's thread: looked at once it is.
             if (form_reports)
                 for (int page = 0; page < Tform_reports::Page_Count; ++page) form_reports->Finish_Search(page);
         }},
        {"sql_search", "form_sql_search", [](Tform_main* m) { m->Open_Sql_Search_Form(); }},
    };
}

// The settings window, page by page.
inline QList<Window_Opening> Setup_Pages()
{
    QList<Window_Opening> pages;
    static const char* const names[] = {"setups_0", "setups_1", "setups_2", "setups_3", "setups_4", "setups_5"};
    for (int i = 0; i < 6; ++i)
        pages << Window_Opening{names[i], "form_setups", [i](Tform_main* m) { m->Open_Setups_Form(i); }};
    return pages;
}

// The till with a member's card typed in.
inline QList<Window_Opening> Sales_Windows()
{
    return {{"sales_member", "form_sales", [](Tform_main* m) {
                 m->Open_Sales_Form();
                 Wait_For_Openings();
                 auto* card = Find_Module_Form(QStringLiteral("form_sales"))->findChild<QLineEdit*>(QStringLiteral("Edit_Card_Id"));
                 card->setFocus(Qt::ShortcutFocusReason);
                 Window_Type_Into(card, QStringLiteral("13800138000"));
                 Window_Key_Into(card, Qt::Key_Return);
             }}};
}

// Every window of the table of module windows, opened as its row opens it:
// a window added to the table is walked by every test that reads this list
// without a line of its own here (the families above look at pages and
// states of their own too).
inline QList<Window_Opening> Table_Windows()
{
    QList<Window_Opening> openings;
    for (const Module_Window_Row& r : Module_Windows()) {
        const Module_Opener open = r.open;
        openings << Window_Opening{r.component, r.component, [open](Tform_main* m) { open(*m); }};
    }
    return openings;
}

// Every family.
inline QList<Window_Opening> All_Fit_Windows()
{
    return Table_Windows() + List_Windows() + Document_Windows() + Record_Windows() + Report_Windows() + Setup_Pages() + Sales_Windows();
}
