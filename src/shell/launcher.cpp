// Rights, gates and the module launcher of the main window; the lock screen,
// relogin and password change; the small main-window commands.
#include "shell/employee_rights.h"
#include "shell/sales_window_link.h"
#include "shell/shell_os.h"
#include "shell/unit_about.h"
#include "shell/unit_lock_system.h"
#include "shell/unit_login.h"
#include "shell/unit_main.h"
#include "shell/unit_modify_password.h"

#include "devices/cash_drawer.h"
#include "devices/unit_halt_window.h"
#include "foundation/dialogs.h"
#include "foundation/ini_file.h"
#include "foundation/local_server.h"
#include "foundation/os_helpers.h"
#include "foundation/program_paths.h"
#include "foundation/session.h"
#include "foundation/settings_cache.h"
#include "foundation/sql.h"
#include "foundation/unit_money.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTextEdit>

// --- the sales window ----------------------------------------------------------------

TModuleForm* Sales_Form() { return Find_Module_Form(QStringLiteral("form_sales")); }

Sales_Window_Link* Sales_Window() { return dynamic_cast<Sales_Window_Link*>(Sales_Form()); }

bool Focus_If_Usable(QWidget* control)
{
    if (!control || !control->isVisible() || !control->isEnabled()) return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

bool Click_If_Usable(QAbstractButton* button)
{
    if (!button || !button->isVisible() || !button->isEnabled()) return false;
    button->click();
    return true;
}

namespace {

Module_Gate right(const char* column) { return {Module_Gate::Right, QString::fromLatin1(column)}; }
Module_Gate noGate() { return {}; }
Module_Gate adminPassword() { return {Module_Gate::Admin_Password, QString()}; }

// Settings on a dialog's children, by the names its design gives them.
void setText(QDialog* d, const char* name, const QString& text)
{
    QWidget* w = d->findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) { p->clear(); p->setPlainText(text); }
    else if (auto* t = qobject_cast<QTextEdit*>(w)) { t->clear(); t->setPlainText(text); }
}

void showOnlyPage(QDialog* d, const char* page)
{
    auto* pc = d->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    if (!pc) return;
    for (int i = 0; i < pc->count(); ++i) pc->setTabVisible(i, false);
    for (int i = 0; i < pc->count(); ++i)
        if (pc->widget(i)->objectName() == QLatin1String(page)) { pc->setTabVisible(i, true); pc->setCurrentIndex(i); }
}

} // namespace

// --- rights -----------------------------------------------------------------------------


bool Tform_main::Has_Module_Right(const QString& rightColumn) { return Employee_Has_Right(ZConnection1, rightColumn); }

bool Tform_main::Check_Module_Right(const QString& rightColumn)
{
    if (Employee_Has_Right(ZConnection1, rightColumn)) return true;
    Show_Message(QStringLiteral("当前用户无此模块权限，请以管理员admin身份登陆操作。"));
    return false;
}

bool Tform_main::Is_Administrator() { return Employee_Is_Administrator(ZConnection1); }

bool Tform_main::Admin_Password_Prompt()
{
    if (Current_Employee_Code.trimmed() == QLatin1String("admin")) return true;
    return Confirm_Admin_Password(ZConnection1);
}

bool Tform_main::Server_Gate()
{
    if (Is_Local_Server()) return true;
    Show_Message(QStringLiteral("请在服务器端执行此功能。"));
    return false;
}

bool Tform_main::Administrator_Gate()
{
    if (Is_Administrator()) return true;
    Show_Message(QStringLiteral("当前用户无执行此操作的权限，请以管理员身份登陆操作。"));
    return false;
}

bool Tform_main::Pass_Gate(const Module_Gate& gate, bool quiet)
{
    switch (gate.kind) {
    case Module_Gate::None: return true;
    case Module_Gate::Right: return quiet ? Has_Module_Right(gate.right) : Check_Module_Right(gate.right);
    case Module_Gate::Admin_Password:
        return quiet ? Current_Employee_Code.trimmed() == QLatin1String("admin") : Admin_Password_Prompt();
    case Module_Gate::Server: return quiet ? Is_Local_Server() : Server_Gate();
    case Module_Gate::Administrator: return quiet ? Is_Administrator() : Administrator_Gate();
    }
    return false;
}

void Tform_main::Recheck_Module_Rights()
{
    // A window opened by the previous employee keeps no power the new one
    // lacks: it stays only when one of the gates that let it in lets the new
    // employee in too (without a prompt).
    for (TModuleForm* f : Open_Module_Forms()) {
        bool keep = f->Admitted_By().isEmpty();
        for (const Module_Gate& g : f->Admitted_By())
            if (Pass_Gate(g, true)) { keep = true; break; }
        if (!keep) {
            f->Close_Form();
            continue;
        }
        // The card-change page of the member window is usable only with the
        // member right.
        if (f->objectName().compare(QLatin1String("form_members"), Qt::CaseInsensitive) == 0)
            f->Set_Enabled(QStringLiteral("Panel_Top"), Has_Module_Right(QStringLiteral("Q_HUI_YUAN_GUAN_LI")));
    }
}

// --- opening module windows ------------------------------------------------------------

TModuleForm* Tform_main::openModule(const ModuleOpen& open)
{
    if (!Pass_Gate(open.gate)) return nullptr;
    TModuleForm* f = Find_Module_Form(open.name);
    if (!f) {
        f = Create_Module_Form(open.name);
        if (!f) {
            Show_Message(Not_Available_Text);
            return nullptr;
        }
        QPointer<TModuleForm> guard(f);
        Host_Module_Form(f);
        Place_Module_Form(f, 5);
        if (open.beforeNew) open.beforeNew(f);
        if (open.everyCall) open.everyCall(f);
        if (open.afterPageNew) open.afterPageNew(f);
        f->Placed_Widget()->show();
        f->show();
        if (f->Frame()) MdiArea_Modules->setActiveSubWindow(f->Frame());
        if (!guard) return nullptr;
        if (open.afterShowNew) open.afterShowNew(f);
        if (!open.focus.isEmpty()) f->Focus_Control(open.focus);
        if (open.afterFocusNew) open.afterFocusNew(f);
        if (!guard) return nullptr;
    } else {
        if (open.everyCall) open.everyCall(f);
        f->Bring_Forward();
    }
    f->Add_Gate(open.gate);
    return f;
}

namespace {
std::function<void(TModuleForm*)> page(const char* tab, bool addMode)
{
    const QString t = QString::fromLatin1(tab);
    return [t, addMode](TModuleForm* f) {
        f->Hide_All_Pages();
        if (addMode) f->Set_Add_Mode();
        f->Show_Page(t);
    };
}
} // namespace

void Tform_main::Open_Sales_Form()
{
    openModule({QStringLiteral("form_sales"), right("Q_XIAO_SHOU_KAI_DAN"), {}, {}, {}, {}, {}, {}});
}

void Tform_main::Open_Return_Exchange()
{
    TModuleForm* f = openModule({QStringLiteral("form_sales"), right("Q_TUI_HUO_HUAN_HUO"), {}, {}, {}, {}, {}, {}});
    if (!f) return;
    if (!Find_Component(QStringLiteral("form_return_exchange_item")))
        if (Sales_Window_Link* s = Sales_Window())
            if (QAbstractButton* b = s->Link_BitBtn_Return_Exchange_Items()) b->click();
}

void Tform_main::Open_End_Of_Day_Form(const QDateTime& from, const QDateTime& to)
{
    openModule({QStringLiteral("form_end_of_day"), right("Q_MEI_RI_MING_XI"),
                [from, to](TModuleForm* f) {
                    f->setProperty("DateEdit_Min", from);
                    f->setProperty("DateEdit_Max", to);
                    f->Set_Control_Text(QStringLiteral("DateEdit_Min"), from.toString(Program_Date_Formats().shortDate));
                    f->Set_Control_Text(QStringLiteral("DateEdit_Max"), to.toString(Program_Date_Formats().shortDate));
                },
                {}, {}, {}, {}, {}});
}

void Tform_main::Open_Items_Add()
{
    openModule({QStringLiteral("form_items"), right("Q_SHANG_PIN_GUAN_LI"), {}, page("TabSheet_Add", true), {}, {},
                QStringLiteral("Edit_Tiao_Ma"), {}});
}

void Tform_main::Open_Items_List()
{
    openModule({QStringLiteral("form_items"), right("Q_SHANG_PIN_GUAN_LI"), {}, page("TabSheet_List", true), {}, {}, {}, {}});
}

void Tform_main::Open_Taxes_Add()
{
    openModule({QStringLiteral("form_taxes"), right("Q_SHUI_LV_GUAN_LI"), {},
                [](TModuleForm* f) {
                    f->Hide_All_Pages();
                    f->Set_Checked(QStringLiteral("CheckBox_Edit"), false);
                    f->Show_Page(QStringLiteral("TabSheet_Add"));
                },
                {}, {}, QStringLiteral("Edit_MING_CHENG"), {}});
}

void Tform_main::Open_Taxes_List()
{
    openModule({QStringLiteral("form_taxes"), right("Q_SHUI_LV_GUAN_LI"), {},
                [](TModuleForm* f) {
                    f->Hide_All_Pages();
                    f->Set_Checked(QStringLiteral("CheckBox_Edit"), false);
                    f->Show_Page(QStringLiteral("TabSheet_List"));
                },
                {}, {}, {}, {}});
}

void Tform_main::Open_Home_Form()
{
    openModule({QStringLiteral("form_home"), noGate(), {},
                [](TModuleForm* f) { f->Select_Page(QStringLiteral("TabSheet_Nav")); }, {}, {}, {}, {}});
}

void Tform_main::Open_Home_Help()
{
    openModule({QStringLiteral("form_home"), noGate(), {},
                [](TModuleForm* f) { f->Select_Page(QStringLiteral("TabSheet_Help")); }, {}, {}, {}, {}});
}

void Tform_main::Open_Barcodes_Form()
{
    openModule({QStringLiteral("form_barcodes"), noGate(), {}, page("TabSheet_List", true), {}, {}, {}, {}});
}

void Tform_main::Open_Stock_Change_Form()
{
    openModule({QStringLiteral("form_stock_change"), right("Q_KU_CUN_YI_DONG"), {}, page("TabSheet_Add", true), {}, {},
                QStringLiteral("Edit_TIAO_MA"), {}});
}

void Tform_main::Open_Stock_Change_Add()
{
    openModule({QStringLiteral("form_stock_change"), right("Q_SHANG_PIN_GUAN_LI"), {}, page("TabSheet_Add", true), {}, {},
                QStringLiteral("Edit_TIAO_MA"), {}});
}

void Tform_main::Open_Stock_Change_List()
{
    openModule({QStringLiteral("form_stock_change"), right("Q_SHANG_PIN_GUAN_LI"), {}, page("TabSheet_List", true), {}, {},
                {}, {}});
}

void Tform_main::Open_Stock_Taking_Form()
{
    openModule({QStringLiteral("form_stock_taking"), right("Q_KU_CUN_PAN_DIAN"), {}, page("TabSheet_Add", false), {}, {},
                QStringLiteral("Edit_Enter"), {}});
}

void Tform_main::Open_Stock_Trans_Form()
{
    openModule({QStringLiteral("form_stock_trans"), adminPassword(), {}, page("TabSheet_Add", false), {}, {},
                QStringLiteral("Edit_Enter"), {}});
}

void Tform_main::Open_Debts_Form()
{
    openModule({QStringLiteral("form_Debts"), right("Q_YING_SHOU_GUAN_LI"), {}, {}, {}, {}, {}, {}});
}

void Tform_main::Open_Handovers_Form()
{
    openModule({QStringLiteral("form_handovers"), right("Q_JIAO_BAN_GUAN_LI"), {}, {}, {}, {}, {}, {}});
}

void Tform_main::Open_Members_Add()
{
    openModule({QStringLiteral("form_members"), right("Q_HUI_YUAN_GUAN_LI"),
                [](TModuleForm* f) {
                    f->Set_Control_Text(QStringLiteral("Edit_ZHE_KOU_LV"), Format_Quantity(Currency()));
                    for (const char* e : {"Edit_JI_FEN_BI", "Edit_JI_FEN", "Edit_JIN_E", "Edit_CI_SHU"})
                        f->Set_Control_Text(QString::fromLatin1(e), Format_Money(Currency()));
                    f->Set_Combo_Index(QStringLiteral("ComboBox_YUE"), 0);
                    f->Set_Combo_Index(QStringLiteral("ComboBox_RI"), 0);
                },
                page("TabSheet_TIAN_JIA_HUI_YUAN", true), {}, {}, QStringLiteral("Edit_KA_HAO"), {}});
}

void Tform_main::Open_Members_Points_Exchange(const QString& cardNumber)
{
    openModule({QStringLiteral("form_members"), right("Q_HUI_YUAN_GUAN_LI"),
                [cardNumber](TModuleForm* f) {
                    f->Set_Control_Text(QStringLiteral("Edit_Dui_Huan_Ji_Fen"), Format_Money(Currency()));
                    f->Set_Control_Text(QStringLiteral("Edit_Dui_Huan_Ka_Hao"), cardNumber.trimmed());
                },
                page("TabSheet_JI_FEN_DUI_HUAN", true), {}, {}, QStringLiteral("Edit_Dui_Huan_Ka_Hao"), {}});
}

void Tform_main::Open_Members_Top_Up(const QString& cardNumber)
{
    openModule({QStringLiteral("form_members"), right("Q_HUI_YUAN_GUAN_LI"),
                [](TModuleForm* f) {
                    for (const char* e : {"Edit_Jiao_Fei_Jin_E", "Edit_Zeng_Song_Jin_E", "Edit_Jiao_Fei_Jin_E1",
                                          "Edit_Ke_Yong_Ci_Shu"})
                        f->Set_Control_Text(QString::fromLatin1(e), Format_Money(Currency()));
                },
                page("TabSheet_CHONG_ZHI_JIAO_FEI", true), {},
                [cardNumber](TModuleForm* f) {
                    f->Set_Control_Text(QStringLiteral("Edit_Chong_Zhi_Ka_Hao"), cardNumber.trimmed());
                },
                QStringLiteral("Edit_Chong_Zhi_Ka_Hao"), {}});
}

void Tform_main::Open_Members_Change_Card()
{
    openModule({QStringLiteral("form_members"), noGate(), {}, page("TabSheet_HUI_YUAN_HUAN_KA", true),
                [this](TModuleForm* f) {
                    if (!Check_Module_Right(QStringLiteral("Q_HUI_YUAN_GUAN_LI")))
                        f->Set_Enabled(QStringLiteral("Panel_Top"), false);
                },
                {}, QStringLiteral("Edit_YUAN_KA_HAO"), {}});
}

void Tform_main::Open_Members_List()
{
    openModule({QStringLiteral("form_members"), right("Q_HUI_YUAN_GUAN_LI"), {}, page("TabSheet_HUI_YUAN_LIE_BIAO", true),
                {}, {}, {}, {}});
}

void Tform_main::Open_Purchase_Order()
{
    openModule({QStringLiteral("form_orders"), right("Q_JIN_HUO_GUAN_LI"), {},
                [](TModuleForm* f) {
                    f->Set_Combo_Index(QStringLiteral("ComboBox_Mode"), 0);
                    f->Show_Page(QStringLiteral("TabSheet_Add"));
                },
                {}, {}, QStringLiteral("Edit_Enter"),
                [](TModuleForm* f) {
                    QWidget* person = f->Control(QStringLiteral("ComboBox_Person"));
                    if (person && person->isVisible() && person->isEnabled())
                        f->Set_Control_Text(QStringLiteral("ComboBox_Person"), Current_Employee_Code);
                }});
}

void Tform_main::Open_Return_Order()
{
    openModule({QStringLiteral("form_orders"), right("Q_JIN_HUO_GUAN_LI"), {},
                [](TModuleForm* f) {
                    f->Set_Combo_Index(QStringLiteral("ComboBox_Mode"), 1);
                    f->Show_Page(QStringLiteral("TabSheet_Add"));
                },
                {}, {}, {}, {}});
}

void Tform_main::Open_Orders_List()
{
    openModule({QStringLiteral("form_orders"), right("Q_JIN_HUO_GUAN_LI"), {}, page("TabSheet_List", false), {}, {}, {}, {}});
}

void Tform_main::Open_Employees_Add()
{
    openModule({QStringLiteral("form_employees"), right("Q_YUAN_GONG_GUAN_LI"), {}, page("TabSheet_Add", true), {}, {},
                QStringLiteral("Edit_DAI_MA"), {}});
}

void Tform_main::Open_Employees_List()
{
    openModule({QStringLiteral("form_employees"), right("Q_YUAN_GONG_GUAN_LI"), {}, page("TabSheet_List", true), {}, {}, {}, {}});
}

void Tform_main::Open_Promo_Codes_Add()
{
    openModule({QStringLiteral("form_promo_codes"), right("Q_YOU_HUI_MA_GUAN_LI"), {}, page("TabSheet_Add", true), {}, {},
                QStringLiteral("Edit_MING_CHENG"), {}});
}

void Tform_main::Open_Promo_Codes_List()
{
    openModule({QStringLiteral("form_promo_codes"), right("Q_YOU_HUI_MA_GUAN_LI"), {}, page("TabSheet_List", true), {}, {},
                {}, {}});
}

void Tform_main::Open_Gift_Cards_Add()
{
    openModule({QStringLiteral("form_gift_cards"), right("Q_LI_PIN_KA_GUAN_LI"), {}, page("TabSheet_Add", true), {}, {},
                QStringLiteral("Edit_KA_HAO"), {}});
}

void Tform_main::Open_Gift_Cards_List()
{
    openModule({QStringLiteral("form_gift_cards"), right("Q_LI_PIN_KA_GUAN_LI"), {}, page("TabSheet_List", true), {}, {},
                {}, {}});
}

void Tform_main::Open_Suppliers_Add()
{
    openModule({QStringLiteral("form_suppliers"), right("Q_GONG_YING_SHANG_GUAN_LI"), {}, page("TabSheet_Add", true), {},
                {}, QStringLiteral("Edit_MING_CHENG"), {}});
}

void Tform_main::Open_Suppliers_List()
{
    openModule({QStringLiteral("form_suppliers"), right("Q_GONG_YING_SHANG_GUAN_LI"), {}, page("TabSheet_List", true), {},
                {}, {}, {}});
}

void Tform_main::Open_Income_Expense_Add()
{
    openModule({QStringLiteral("form_income_expense"), right("Q_SHOU_ZHI_JI_LU"), {}, page("TabSheet_Add", true), {}, {},
                QStringLiteral("Edit_MING_CHENG"), {}});
}

void Tform_main::Open_Income_Expense_List()
{
    openModule({QStringLiteral("form_income_expense"), right("Q_SHOU_ZHI_JI_LU"), {}, page("TabSheet_List", true), {}, {},
                {}, {}});
}

void Tform_main::Open_Reports_Form(int pageIndex)
{
    static const char* const pages[] = {"TabSheet_Top_Sale_Items", "TabSheet_Top_Return_Items", "TabSheet_Top_Members",
                                        "TabSheet_Top_Employees", "TabSheet_Profits", "TabSheet_incomes",
                                        "TabSheet_inventorys"};
    openModule({QStringLiteral("form_reports"), right("Q_CHONG_JI_CHA_XUN"), {},
                [pageIndex](TModuleForm* f) {
                    f->Hide_All_Pages();
                    if (pageIndex >= 0 && pageIndex < 7) f->Show_Page(QString::fromLatin1(pages[pageIndex]));
                },
                {}, {}, {}, {}});
}

void Tform_main::Open_Setups_Form(int pageIndex)
{
    static const char* const pages[] = {"TabSheet_Company", "TabSheet_Hardware", "TabSheet_Receipt", "TabSheet_Cashier",
                                        "TabSheet_Tax"};
    openModule({QStringLiteral("form_setups"), right("Q_XI_TONG_SHE_ZHI"),
                [](TModuleForm* f) { f->setWindowTitle(QStringLiteral("系统设置")); },
                [pageIndex](TModuleForm* f) {
                    f->Hide_All_Pages();
                    if (pageIndex >= 0 && pageIndex < 5) f->Show_Page(QString::fromLatin1(pages[pageIndex]));
                },
                {}, {}, {}, {}});
}

void Tform_main::Open_Supplier_Records_Form(const QString& itemText, const QString& supplier)
{
    openModule({QStringLiteral("form_supplier_records"), noGate(),
                [itemText, supplier](TModuleForm* f) {
                    if (!itemText.trimmed().isEmpty()) f->Set_Control_Text(QStringLiteral("ComboBox_Barcode"), itemText);
                    if (!supplier.trimmed().isEmpty()) f->Set_Control_Text(QStringLiteral("ComboBox_Supplier"), supplier);
                },
                {}, {}, {}, {}, {}});
}

void Tform_main::Open_Employee_Records_Form(const QString& itemText, const QString& employeeCode)
{
    openModule({QStringLiteral("form_employee_records"), noGate(),
                [itemText, employeeCode](TModuleForm* f) {
                    if (!itemText.trimmed().isEmpty()) f->Set_Control_Text(QStringLiteral("ComboBox_Barcode"), itemText);
                    if (!employeeCode.trimmed().isEmpty())
                        f->Set_Control_Text(QStringLiteral("ComboBox_Employee"), employeeCode);
                },
                {}, {}, {}, {}, {}});
}

void Tform_main::Open_Item_Records_Form(const QString& barcode, const QString& guiGe, const QString& unit)
{
    openModule({QStringLiteral("form_item_records"), noGate(),
                [barcode, guiGe, unit](TModuleForm* f) {
                    f->Set_Control_Text(QStringLiteral("Edit_Barcode"), barcode);
                    f->Set_Control_Text(QStringLiteral("Edit_GUI_GE"), guiGe);
                    f->Set_Control_Text(QStringLiteral("Edit_DAN_WEI"), unit);
                },
                {}, {}, {}, {}, {}});
}

void Tform_main::Open_Member_Records_Form(const QString& cardNumber)
{
    openModule({QStringLiteral("form_member_records"), right("Q_HUI_YUAN_GUAN_LI"),
                [cardNumber](TModuleForm* f) { f->Set_Control_Text(QStringLiteral("Edit_Card_Id"), cardNumber); },
                {}, {}, {}, {}, {}});
}

void Tform_main::Open_Member_Payment_Form(const QString& cardNumber)
{
    openModule({QStringLiteral("form_member_payment"), right("Q_HUI_YUAN_GUAN_LI"),
                [cardNumber](TModuleForm* f) { f->Set_Control_Text(QStringLiteral("Edit_Card_Id"), cardNumber); },
                {}, {}, {}, {}, {}});
}

void Tform_main::Open_Sql_Search_Form()
{
    openModule({QStringLiteral("form_sql_search"), adminPassword(), {}, {}, {}, {}, {}, {}});
}

// --- dialogs --------------------------------------------------------------------------------

void Tform_main::openDialog(const DialogOpen& open)
{
    if (!Pass_Gate(open.gate)) return;
    for (const Module_Gate& g : open.moreGates)
        if (!Pass_Gate(g)) return;
    if (Find_Component(open.name)) return;
    QDialog* d = Create_Dialog_Form(open.name);
    if (!d) {
        Show_Message(Not_Available_Text);
        return;
    }
    QPointer<QDialog> guard(d);
    if (open.settings) open.settings(d);
    d->exec();
    if (guard) {
        guard->setProperty("corvane_closed", true);
        delete guard.data();
    }
    Clear_Form_Global(open.name);
}

void Tform_main::Open_Sms_Form(const QString& mobileNumbers, const QString& text)
{
    if (!Check_Module_Right(QStringLiteral("Q_FA_SONG_DUAN_XIN"))) return;
    // A new window on every call, even while an earlier one exists.
    QDialog* d = Create_Dialog_Form(QStringLiteral("form_sms"));
    if (!d) {
        Show_Message(Not_Available_Text);
        return;
    }
    QPointer<QDialog> guard(d);
    setText(d, "Memo_Mobile", mobileNumbers);
    setText(d, "Memo_Text", text);
    showOnlyPage(d, "TabSheet1");
    d->exec();
    if (guard) delete guard.data();
}

void Tform_main::Open_App_Info_Form()
{
    if (Find_Component(QStringLiteral("form_app_info"))) return;
    auto* d = new Tform_app_info(QApplication::activeWindow() ? QApplication::activeWindow() : this);
    d->exec();
}

void Tform_main::Open_Show_Picture_Form(const QString& text1, const QString& text2)
{
    openDialog({QStringLiteral("form_show_picture"), noGate(), {}, [text1, text2](QDialog* d) {
                    setText(d, "Edit1", text1.trimmed());
                    setText(d, "Edit2", text2.trimmed());
                }});
}

void Tform_main::Open_Properties_Form(const QString& listName)
{
    openDialog({QStringLiteral("form_properties"), right("Q_SHU_XING_GUAN_LI"), {},
                [listName](QDialog* d) { setText(d, "Edit_Mode", listName); }});
}

void Tform_main::Open_Add_Size_Color_Form()
{
    openDialog({QStringLiteral("form_add_size_color"), noGate(), {}, {}});
}

void Tform_main::Open_Hand_Over_Form()
{
    openDialog({QStringLiteral("form_hand_over"), right("Q_SHOU_YIN_JIAO_BAN"), {}, {}});
}

void Tform_main::Open_No_Barcode_Sale_Form()
{
    openDialog({QStringLiteral("form_no_barcode_sales"), noGate(), {},
                [](QDialog* d) { d->setWindowTitle(QStringLiteral("无码销售")); }});
}

void Tform_main::Open_Item_Rules_Form()
{
    openDialog({QStringLiteral("form_rule"), right("Q_SHANG_PIN_GUAN_LI"), {},
                [](QDialog* d) { showOnlyPage(d, "TabSheet1"); }});
}

void Tform_main::Open_Member_Rules_Form()
{
    openDialog({QStringLiteral("form_rule"), right("Q_HUI_YUAN_GUAN_LI"), {},
                [](QDialog* d) { showOnlyPage(d, "TabSheet2"); }});
}

void Tform_main::Open_Warehouse_Form()
{
    openDialog({QStringLiteral("form_warehouse"), adminPassword(), {}, {}});
}

void Tform_main::Open_Zero_Form()
{
    openDialog({QStringLiteral("form_zero"), noGate(), {}, {}});
}

void Tform_main::Open_Multi_Price_Form(const QString& itemIdText, const QString& barcode)
{
    openDialog({QStringLiteral("form_duo_ji_jia_ge"), right("Q_XIU_GAI_JIA_GE"), {}, [itemIdText, barcode](QDialog* d) {
                    setText(d, "Edit_ID", itemIdText);
                    setText(d, "Edit_TIAO_MA", barcode);
                }});
}

void Tform_main::Open_Account_Form()
{
    openDialog({QStringLiteral("form_account"), right("Q_SHOU_ZHI_JI_LU"), {}, {}});
}

void Tform_main::Open_Backup_Form()
{
    openDialog({QStringLiteral("form_backup"), {Module_Gate::Server, QString()}, {right("Q_SHU_JU_BEI_FEN")}, {}});
}

void Tform_main::Open_Restore_Form()
{
    openDialog({QStringLiteral("form_restore"), {Module_Gate::Server, QString()},
                {{Module_Gate::Administrator, QString()}}, [](QDialog* d) {
                    if (auto* list = d->findChild<QListWidget*>(QStringLiteral("ListBox1"))) {
                        list->clear();
                        list->addItems(Find_Files(Program_Path(QStringLiteral("backups")), QStringLiteral(".bak")));
                    }
                }});
}

void Tform_main::Open_Initialize_Form()
{
    openDialog({QStringLiteral("form_initialize"), {Module_Gate::Administrator, QString()}, {}, {}});
}

void Tform_main::Open_Auto_Backup_Set_Form()
{
    openDialog({QStringLiteral("form_auto_backup_set"), {Module_Gate::Server, QString()}, {right("Q_SHU_JU_BEI_FEN")}, {}});
}

// --- lock screen, relogin, password change ---------------------------------------------

void Tform_main::Lock_System()
{
    if (Find_Component(QStringLiteral("form_lock_system"))) return;
    Tform_lock_system lock(this);
    lock.setWindowTitle(QStringLiteral("锁定"));
    lock.Label1->setText(QStringLiteral("请输入") + Current_Employee_Code + QStringLiteral("登陆密码解锁："));
    lock.Hide_Cancel();
    lock.Lock_Mode = QStringLiteral("unlock_system");
    lock.exec();
    lock.setProperty("corvane_closed", true);
}

void Tform_main::Relogin()
{
    if (Find_Component(QStringLiteral("form_login"))) return;
    bool succeeded = false;
    {
        Tform_login login(this);
        login.Relogin_Mode = true;
        login.setWindowTitle(QStringLiteral("注销登陆"));
        login.Set_Connection_Read_Only(true);
        login.exec();
        succeeded = login.Login_Succeeded;
    }
    if (succeeded) Recheck_Module_Rights();
}

void Tform_main::Open_Modify_Password_Form()
{
    if (!Sql_Sole_Row(ZConnection1, QStringLiteral("Select ID from YUAN_GONG_BIAO WHERE UPPER(DAI_MA)=UPPER(?)"),
                      {Current_Employee_Code})) {
        Show_Message(QStringLiteral("当前员工编号为空或员工不存在，不能修改。"));
        return;
    }
    if (Find_Component(QStringLiteral("form_modify_password"))) return;
    Tform_modify_password dialog(this);
    dialog.exec();
    dialog.setProperty("corvane_closed", true);
}

// --- small commands --------------------------------------------------------------------------

void Tform_main::Open_Cash_Drawer_Checked()
{
    TIniFile ini(Program_Path(QStringLiteral("Privates/cashier.ini")));
    if (!ini.ReadBool(QStringLiteral("CashBox"), QStringLiteral("OpenByPassword"), true)) {
        Show_Halt_Window();
        Open_Cash_Drawer();
        return;
    }
    if (Find_Component(QStringLiteral("form_lock_system"))) return;
    Tform_lock_system lock(this);
    lock.setWindowTitle(QStringLiteral("开钱箱"));
    lock.Label1->setText(QStringLiteral("请输入当前操作员密码开钱箱："));
    lock.Lock_Mode = QStringLiteral("open_cash_drawer");
    lock.exec();
    lock.setProperty("corvane_closed", true);
}

void Tform_main::Open_Filter_Form(const QString& callerKey)
{
    openDialog({QStringLiteral("form_filter"), noGate(), {}, [callerKey](QDialog* d) { setText(d, "Edit1", callerKey); }});
}

void Tform_main::Open_Help()
{
    const QString help = Program_Path(QStringLiteral("help/index.html"));
    if (QFileInfo::exists(help)) {
        Shell_Open(help);
        return;
    }
    Show_Message(QStringLiteral("找不到帮助文件。"), QStringLiteral("提示"), DialogIcon::Information);
}

void Tform_main::Open_Web_Site()
{
    QString address = Web_Site.trimmed();
    if (address.isEmpty()) return;
    if (!address.contains(QStringLiteral("://"))) address = QStringLiteral("http://") + address;
    Shell_Open(address);
}

void Tform_main::Run_Update()
{
    if (!Check_Module_Right(QStringLiteral("Q_RUAN_JIAN_SHENG_JI"))) return;
    // There is no updater program on this system: the update instructions of
    // the Help menu tell how to update.
    Show_Message(QStringLiteral("找不到升级程序。"), QStringLiteral("提示"), DialogIcon::Information);
}

void Tform_main::Open_About_Form()
{
    if (Find_Component(QStringLiteral("form_about"))) return;
    auto* about = new Tform_about(this);
    about->show();
}

void Tform_main::Open_Print_Receipt_Form(const QString& receiptNumber)
{
    openDialog({QStringLiteral("form_print_receipt"), noGate(), {},
                [receiptNumber](QDialog* d) { setText(d, "Edit1", receiptNumber); }});
}

void Tform_main::Open_Birthday_Remind_Form(const QString& text)
{
    QDialog* d = Create_Dialog_Form(QStringLiteral("form_birthday_remind"));
    if (!d) {
        Show_Message(Not_Available_Text);
        return;
    }
    QPointer<QDialog> guard(d);
    setText(d, "Edit1", text);
    d->exec();
    if (guard) delete guard.data();
}
