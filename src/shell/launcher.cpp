// Rights, gates and the module launcher of the main window; the lock screen,
// relogin and password change; the small main-window commands.
#include "window_base/employee_rights.h"
#include "catalogue/catalogue_links.h"
#include "window_base/module_entries.h"
#include "window_base/sales_window_link.h"
#include "window_base/shell_os.h"
#include "shell/unit_about.h"
#include "shell/unit_lock_system.h"
#include "shell/unit_login.h"
#include "shell/module_windows.h"
#include "shell/unit_main.h"
#include "shell/unit_modify_password.h"

#include "devices/cash_drawer.h"
#include "devices/unit_halt_window.h"
#include "core/background_read.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/rights_table.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "widgets/database_wait.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QSqlQuery>

// --- the sales window ----------------------------------------------------------------

TModuleForm* Sales_Form() { return Find_Module_Form(QStringLiteral("form_sales")); }

// Null both when the sales window is not open and when the form found does not implement the link,
// so callers test a single pointer for both cases.
Sales_Window_Link* Sales_Window() { return dynamic_cast<Sales_Window_Link*>(Sales_Form()); }

// The result tells the caller whether the focus was moved, so another control can be tried.
// isVisible is also false when a parent of the control is hidden, for example on a page that is
// not showing.
bool Focus_If_Usable(QWidget* control)
{
    if (!control || !control->isVisible() || !control->isEnabled()) return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

bool Click_If_Usable(QAbstractButton* button)
{
    // click() ignores a disabled button by itself but works on a hidden one, so visibility has to
    // be tested here.
    if (!button || !button->isVisible() || !button->isEnabled()) return false;
    button->click();
    return true;
}

namespace {

// Only a right gate carries a text, the rights column to look up; the other kinds leave it empty.
Module_Gate right(Right_Name column) { return {Module_Gate::Right, column.Text()}; }
Module_Gate noGate() { return {}; }
Module_Gate adminPassword() { return {Module_Gate::Admin_Password, QString()}; }

} // namespace

// --- rights -----------------------------------------------------------------------------


// A right is asked off the window's thread as the command starts; given up
// while the server does not answer, it refuses without a word.
bool Tform_main::Has_Module_Right(const QString& rightColumn) { return Employee_Has_Right(rightColumn); }

bool Tform_main::Check_Module_Right(const QString& rightColumn)
{
    return Check_Employee_Right_Asked(rightColumn);
}

bool Tform_main::Is_Administrator() { return Employee_Is_Administrator(); }

bool Tform_main::Admin_Password_Prompt()
{
    // The employee "admin" passes without being asked. Blanks around the code are ignored but
    // letter case is not, so "Admin" still gets the password prompt.
    if (Session().Employee_Code.trimmed() == QLatin1String("admin")) return true;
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

// With quiet set, the password, server and administrator gates are answered by their bare tests,
// without the prompt or message of the loud form. Recheck_Module_Rights depends on this: it may
// test several windows in a row and must not open a dialog for each.
bool Tform_main::Pass_Gate(const Module_Gate& gate, bool quiet)
{
    switch (gate.kind) {
    case Module_Gate::None: return true;
    case Module_Gate::Right: return quiet ? Has_Module_Right(gate.right) : Check_Module_Right(gate.right);
    case Module_Gate::Admin_Password:
        return quiet ? Session().Employee_Code.trimmed() == QLatin1String("admin") : Admin_Password_Prompt();
    case Module_Gate::Server: return quiet ? Is_Local_Server() : Server_Gate();
    case Module_Gate::Administrator: return quiet ? Is_Administrator() : Administrator_Gate();
    }
    // A kind without a case above refuses.
    return false;
}

namespace {
// The gates whose answer the database gives: asked off the window's thread.
bool Gate_Asks_Database(const Module_Gate& gate)
{
    // These two kinds must agree with Gate_Lets_In and Gate_Refusal, which treat whatever is not
    // Right as Administrator. A new kind answered by the database needs a branch in all three.
    return gate.kind == Module_Gate::Right || gate.kind == Module_Gate::Administrator;
}

// What a gate of those answers for the employee of the code (on the read's
// own connection and thread).
bool Gate_Lets_In(Connection& c, const Module_Gate& gate, const QString& employeeCode)
{
    if (gate.kind == Module_Gate::Right) return Employee_Has_Right(c, gate.right, employeeCode);
    return Employee_Is_Administrator(c, employeeCode);
}

// The refusal is handed back as text instead of being shown, because for a new window it is made
// inside the read, off the window's thread, where no dialog may be opened.
QString Gate_Refusal(const Module_Gate& gate)
{
    if (gate.kind == Module_Gate::Right) return QStringLiteral("当前用户无此模块权限，请以管理员admin身份登陆操作。");
    return QStringLiteral("当前用户无执行此操作的权限，请以管理员身份登陆操作。");
}
} // namespace

void Tform_main::Recheck_Module_Rights()
{
    // A window opened by the previous employee keeps no power the new one
    // lacks: it stays only when one of the gates that let it in lets the new
    // employee in too (without a prompt). The gates the database answers
    // are asked together, off the window's thread; given up while that
    // waits for the server, they let nobody in.
    const Module_Gate memberRight{Module_Gate::Right, Right_Name("Q_HUI_YUAN_GUAN_LI").Text()};
    // Each different gate is listed once, however many windows share it. Its position matters: the
    // answer to asked[i] is answers[i].
    QList<Module_Gate> asked;
    for (TModuleForm* f : Open_Module_Forms()) {
        for (const Module_Gate& g : f->Admitted_By())
            if (Gate_Asks_Database(g) && !asked.contains(g)) asked << g;
        // Asked for an open member window even if another gate let it in, because the answer also
        // decides about its other pages further down.
        if (dynamic_cast<Members_Entries*>(f) && !asked.contains(memberRight)) asked << memberRight;
    }
    auto answers = std::make_shared<QList<bool>>();
    if (!asked.isEmpty()) {
        Awaited_Read read;
        // The employee code is copied into the closure, so the reading thread does not touch the
        // session. Answers are appended in the order of asked, which keeps the two lists parallel.
        read.Start(ZConnection1.params(), [asked, answers, code = Session().Employee_Code](Connection& c) {
            for (const Module_Gate& g : asked) answers->append(Gate_Lets_In(c, g, code));
        });
        // A read that was given up or failed leaves no usable answers, so every gate the database
        // decides counts as refused. Gates answered locally are still tested on their own.
        if (!read.Wait(this, Command_Waiting_Text()) || !read.Error().isEmpty()) answers->clear();
    }
    const auto lets = [&](const Module_Gate& g) {
        // Local gates are tested here and now, in the quiet form. For example, a window let in by
        // the administrator's password stays only if the new employee's code is "admin".
        if (!Gate_Asks_Database(g)) return Pass_Gate(g, true);
        // A gate that was not asked gives -1, and after a failed read the answers are shorter than
        // asked; the bounds test turns both into a refusal.
        const qsizetype at = asked.indexOf(g);
        return at >= 0 && at < answers->size() && answers->at(at);
    };
    // The open windows are listed afresh, since the wait above may have given some of them the
    // chance to close. A gate added in the meantime is not in asked and therefore refuses.
    for (TModuleForm* f : Open_Module_Forms()) {
        // A window without any recorded gate has nothing to be measured against and stays open.
        bool keep = f->Admitted_By().isEmpty();
        // One passing gate is enough. A window that was opened through both a right and a gate of
        // kind None stays open for everybody, because None passes in Pass_Gate.
        for (const Module_Gate& g : f->Admitted_By())
            if (lets(g)) { keep = true; break; }
        if (!keep) {
            f->Close_Form();
            continue;
        }
        // The other pages of the member window are usable only with the
        // member right.
        if (auto* members = dynamic_cast<Members_Entries*>(f)) members->Allow_Other_Pages(lets(memberRight));
    }
}

// --- opening module windows ------------------------------------------------------------

void Tform_main::openModuleForm(const QString& name, const Module_Gate& gate, std::function<void(TModuleForm*, bool)> entry,
                                std::function<void(TModuleForm*)> opened)
{
    // A gate that can be answered locally is settled before any window is looked for. One the
    // database answers is asked later: before an open window is touched, or while a new one is
    // shown.
    const bool asksDatabase = Gate_Asks_Database(gate);
    if (!asksDatabase && !Pass_Gate(gate)) return;
    // Copied on the window's thread, so the question concerns the employee who started the command
    // and the reading thread needs no access to the session.
    const QString employeeCode = Session().Employee_Code;
    TModuleForm* f = Find_Module_Form(name);
    if (f) {
        // Even a one-row read can hold the window's thread for seconds when
        // the disk is busy (every transaction the engine starts writes a
        // page), or for as long as the server does not answer: the question
        // goes off the thread, waited for as a command is.
        if (asksDatabase) {
            auto lets = std::make_shared<bool>(false);
            try {
                // False means the wait was given up: the command ends without a message and the
                // open window stays as it was. A database failure arrives as an exception instead
                // and is reported.
                if (!Read_Waiting(this, [lets, gate, employeeCode](Connection& c) { *lets = Gate_Lets_In(c, gate, employeeCode); },
                                  false))
                    return;
            } catch (const DbError& e) {
                Show_Message(e.message());
                return;
            }
            if (!*lets) {
                Show_Message(Gate_Refusal(gate));
                return;
            }
        }
        // Runs only after the gate has passed, so a refused employee cannot switch the page of a
        // window opened by somebody else. The false says that the window was open already; entry
        // points that fill a new window leave this one's contents alone.
        if (entry) entry(f, false);
        f->Bring_Forward();
        // The window collects the gates that let it in, and Recheck_Module_Rights keeps it for a
        // new employee whom any one of them admits.
        f->Add_Gate(gate);
        if (opened) opened(f);
        return;
    }
    f = Create_Module_Form(name);
    if (!f) {
        Show_Message(Not_Available_Text);
        return;
    }
    // Showing, activating and focusing run event handlers that can close the window and destroy
    // it. The guard turns null then, while f would keep pointing at freed memory.
    QPointer<TModuleForm> guard(f);
    Host_Module_Form(f);
    Place_Module_Form(f, 5);
    // Called before show(), so the window appears with the requested page already chosen. The
    // database gate has not been answered yet at this point, so work that needs a passed gate
    // belongs in opened.
    if (entry) entry(f, true);
    // The control the entry point chose, while the window was still hidden.
    QPointer<QWidget> chosen = f->focusWidget();
    // The window shows at once; what it reads to fill itself goes off the
    // thread with the gate's question as it shows (widgets/window_fill.h):
    // a slow answer shows the notice over the window and Esc closes it; a
    // gate that refuses closes it, with its message, before anything of it
    // is filled.
    if (asksDatabase)
        Set_Window_Opening_Gate(f, [gate, employeeCode](Connection& c) {
            // An empty text admits the employee; any other text is the message shown for the
            // refusal.
            return Gate_Lets_In(c, gate, employeeCode) ? QString() : Gate_Refusal(gate);
        });
    f->Placed_Widget()->show();
    f->show();
    // The order of the tests matters: f may be used only while the guard is set, and a window
    // already closed must not start its opening reads. A refusal or a given-up opening ends here,
    // so neither the gate nor the opened step follows.
    if (!guard || f->Is_Closed() || !Run_Window_Opening(f)) return;
    f->Set_Opened();
    if (f->Frame()) MdiArea_Modules->setActiveSubWindow(f->Frame());
    // Making the subwindow active runs handlers too, so the guard is tested again before f is
    // used, and once more after the focus has moved.
    if (!guard) return;
    f->Focus_New_Window(chosen);
    if (!guard) return;
    // Recorded only now that the gate has passed; an earlier record would count as an admission
    // that was not given.
    f->Add_Gate(gate);
    if (opened) opened(f);
}

namespace {
// Casts from the window to the entry interface it implements as a second base. A window lacking
// the interface is a mistake in the program, not something a user can cause, so it throws instead
// of showing a message.
template <class Entries>
Entries& entriesOf(QObject* window)
{
    if (auto* e = dynamic_cast<Entries*>(window)) return *e;
    throw Window_Contract_Error((window->objectName() + QStringLiteral(" lacks the entry points of ")
                                 + Entries::Component_Name()).toStdString());
}
} // namespace

template <class Entries>
void Tform_main::openModule(const Module_Gate& gate, std::function<void(Entries&, bool)> entry,
                            std::function<void(Entries&)> opened)
{
    std::function<void(TModuleForm*)> afterOpening;
    // Wrapped only when there is something to call. Wrapping an empty function would make
    // afterOpening count as set, and calling the empty one inside would throw.
    if (opened) afterOpening = [opened = std::move(opened)](TModuleForm* form) { opened(entriesOf<Entries>(form)); };
    openModuleForm(
        Entries::Component_Name(), gate,
        [entry = std::move(entry)](TModuleForm* form, bool isNew) {
            // The cast is made even without an entry function, so a window lacking its interface
            // is noticed at each opening and not just when a page is requested.
            Entries& e = entriesOf<Entries>(form);
            if (entry) entry(e, isNew);
        },
        std::move(afterOpening));
}

template <class Entries>
void Tform_main::openModule(std::function<void(Entries&, bool)> entry)
{
    // This overload takes the gate from the table of module windows. Callers that need another
    // gate, such as Open_Members_Change_Card, pass it to the other overload.
    const Module_Window_Row* row = Module_Window(Entries::Component_Name());
    if (!row)
        throw Window_Contract_Error((Entries::Component_Name() + QStringLiteral(" has no row in the table of module windows"))
                                        .toStdString());
    openModule<Entries>(row->gate, std::move(entry));
}

// Opens a window known only by its name at run time. There is no entry function, so an open window
// comes forward on the page it last showed, and the interface of the window is not checked.
void Tform_main::Open_Module_Window(const QString& component)
{
    const Module_Window_Row* row = Module_Window(component);
    if (!row) throw Window_Contract_Error((component + QStringLiteral(" has no row in the table of module windows")).toStdString());
    // The name from the table row is used, not the one passed in, so the window is found and
    // created under the table's spelling.
    openModuleForm(QString::fromLatin1(row->component), row->gate, {});
}

void Tform_main::Open_Sales_Form() { openModule<Sales_Window_Link>({}); }

void Tform_main::Open_Return_Exchange()
{
    // The button is pressed in the opened step, when the sales window is showing and the gate has
    // passed; as an entry function it would run before a new window's gate is answered. The right
    // given here takes the place of the gate in the table.
    openModule<Sales_Window_Link>(right("Q_TUI_HUO_HUAN_HUO"), {}, [](Sales_Window_Link& s) {
        // If the return window exists already, the sales window just comes forward and no second
        // one is started.
        if (!Find_Component(QStringLiteral("form_return_exchange_item")))
            if (QAbstractButton* b = s.Link_BitBtn_Return_Exchange_Items()) b->click();
    });
}

void Tform_main::Open_End_Of_Day_Form(const QDateTime& from, const QDateTime& to)
{
    openModule<End_Of_Day_Entries>([from, to](End_Of_Day_Entries& w, bool isNew) {
        // Only a new window takes the period. One that is open keeps the period it shows, and the
        // arguments of this call are dropped.
        if (isNew) w.Show_Period(from, to);
    });
}

void Tform_main::Open_Items_Add()
{
    // The flag for a new window is ignored, so an open window changes to the add page too. The
    // other functions that just select an add or list page work in the same way.
    openModule<Items_Entries>([](Items_Entries& w, bool) { w.Show_Add(); });
}

void Tform_main::Open_Items_List()
{
    openModule<Items_Entries>([](Items_Entries& w, bool) { w.Show_List(); });
}

void Tform_main::Open_Taxes_Add()
{
    openModule<Taxes_Entries>([](Taxes_Entries& w, bool) { w.Show_Add(); });
}

void Tform_main::Open_Taxes_List()
{
    openModule<Taxes_Entries>([](Taxes_Entries& w, bool) { w.Show_List(); });
}

void Tform_main::Open_Home_Form()
{
    openModule<Home_Entries>([](Home_Entries& w, bool) { w.Show_Navigation(); });
}

void Tform_main::Open_Home_Help()
{
    openModule<Home_Entries>([](Home_Entries& w, bool) { w.Show_Quick_Start(); });
}

void Tform_main::Open_Barcodes_Form()
{
    openModule<Barcodes_Entries>([](Barcodes_Entries& w, bool) { w.Show_List(); });
}

void Tform_main::Open_Stock_Change_Form()
{
    openModule<Stock_Change_Entries>([](Stock_Change_Entries& w, bool) { w.Show_Add(); });
}

void Tform_main::Open_Stock_Change_Add()
{
    // Leads to the same page as Open_Stock_Change_Form but asks for the right named here, whatever
    // gate the table has for the window.
    openModule<Stock_Change_Entries>(right("Q_SHANG_PIN_GUAN_LI"), [](Stock_Change_Entries& w, bool) { w.Show_Add(); });
}

void Tform_main::Open_Stock_Change_List()
{
    openModule<Stock_Change_Entries>(right("Q_SHANG_PIN_GUAN_LI"), [](Stock_Change_Entries& w, bool) { w.Show_List(); });
}

void Tform_main::Open_Stock_Change_Item(const QString& itemId, const QString& barcode, const QString& name,
                                        const QString& unit, const QString& spec, const QString& cost,
                                        const QString& warehouse)
{
    openModule<Stock_Change_Entries>([=](Stock_Change_Entries& w, bool) {
        // Not limited to a new window: a call for item B while item A is showing passes B to the
        // open window.
        w.Show_Item(itemId, barcode, name, unit, spec, cost, warehouse);
    });
}

namespace {
// The item list's "库存异动" opens the write-off window through the launcher.
const bool Stock_Change_Opener_Installed = [] {
    // Runs while the program's static objects are set up; the constant exists just to trigger it.
    // The main window is therefore looked up at each call and not at installation, and without one
    // the call does nothing.
    Set_Catalogue_Stock_Change([](const Stock_Change_Call& c) {
        if (form_main) form_main->Open_Stock_Change_Item(c.itemId, c.barcode, c.name, c.unit, c.spec, c.cost, c.warehouse);
    });
    return true;
}();
} // namespace

// The import windows have no gate of their own: the item and member windows
// that open them have theirs.
void Tform_main::Open_Import_Item_Form() { openModule<Import_Item_Entries>({}); }

void Tform_main::Open_Import_Member_Form() { openModule<Import_Member_Entries>({}); }

void Tform_main::Open_Stock_Taking_Form()
{
    openModule<Stock_Taking_Entries>([](Stock_Taking_Entries& w, bool) { w.Show_Sheet(); });
}

void Tform_main::Open_Stock_Trans_Form()
{
    openModule<Stock_Trans_Entries>([](Stock_Trans_Entries& w, bool) { w.Show_Sheet(); });
}

void Tform_main::Open_Debts_Form() { openModule<Debts_Entries>({}); }

void Tform_main::Open_Handovers_Form() { openModule<Handovers_Entries>({}); }

void Tform_main::Open_Members_Add()
{
    // Opened through the table's gate, unlike Open_Members_Change_Card. If the window was first
    // opened there, this call adds a second gate to those already recorded.
    openModule<Members_Entries>([](Members_Entries& w, bool) { w.Show_Add(); });
}

void Tform_main::Open_Members_Points_Exchange(const QString& cardNumber)
{
    openModule<Members_Entries>(
                                [cardNumber](Members_Entries& w, bool) { w.Show_Points_Exchange(cardNumber); });
}

void Tform_main::Open_Members_Top_Up(const QString& cardNumber)
{
    // The card number is handed over on every call, so an open member window changes to this card.
    openModule<Members_Entries>(
                                [cardNumber](Members_Entries& w, bool) { w.Show_Top_Up(cardNumber); });
}

void Tform_main::Open_Members_Change_Card()
{
    // Open to everyone; without the member right the other pages stay out
    // of reach (asked once, when the window is new).
    openModule<Members_Entries>(noGate(), [this](Members_Entries& w, bool isNew) {
        w.Show_Change_Card();
        // An open window is not asked about again, because it may have been opened with the member
        // right and must then keep its other pages.
        if (isNew && !Check_Module_Right(Right_Name("Q_HUI_YUAN_GUAN_LI").Text())) w.Allow_Other_Pages(false);
    });
}

void Tform_main::Open_Members_List()
{
    openModule<Members_Entries>([](Members_Entries& w, bool) { w.Show_List(); });
}

void Tform_main::Open_Purchase_Order()
{
    openModule<Orders_Entries>([](Orders_Entries& w, bool) { w.Show_Purchase_Order(); });
}

void Tform_main::Open_Return_Order()
{
    openModule<Orders_Entries>([](Orders_Entries& w, bool) { w.Show_Return_Order(); });
}

void Tform_main::Open_Orders_List()
{
    openModule<Orders_Entries>([](Orders_Entries& w, bool) { w.Show_List(); });
}

void Tform_main::Open_Employees_Add()
{
    openModule<Employees_Entries>([](Employees_Entries& w, bool) { w.Show_Add(); });
}

void Tform_main::Open_Employees_List()
{
    openModule<Employees_Entries>([](Employees_Entries& w, bool) { w.Show_List(); });
}

void Tform_main::Open_Promo_Codes_Add()
{
    openModule<Promo_Codes_Entries>([](Promo_Codes_Entries& w, bool) { w.Show_Add(); });
}

void Tform_main::Open_Promo_Codes_List()
{
    openModule<Promo_Codes_Entries>([](Promo_Codes_Entries& w, bool) { w.Show_List(); });
}

void Tform_main::Open_Gift_Cards_Add()
{
    openModule<Gift_Cards_Entries>([](Gift_Cards_Entries& w, bool) { w.Show_Add(); });
}

void Tform_main::Open_Gift_Cards_List()
{
    openModule<Gift_Cards_Entries>([](Gift_Cards_Entries& w, bool) { w.Show_List(); });
}

void Tform_main::Open_Suppliers_Add()
{
    openModule<Suppliers_Entries>([](Suppliers_Entries& w, bool) { w.Show_Add(); });
}

void Tform_main::Open_Suppliers_List()
{
    openModule<Suppliers_Entries>([](Suppliers_Entries& w, bool) { w.Show_List(); });
}

void Tform_main::Open_Income_Expense_Add()
{
    openModule<Income_Expense_Entries>([](Income_Expense_Entries& w, bool) { w.Show_Add(); });
}

void Tform_main::Open_Income_Expense_List()
{
    openModule<Income_Expense_Entries>([](Income_Expense_Entries& w, bool) { w.Show_List(); });
}

void Tform_main::Open_Reports_Form(int pageIndex)
{
    // The index goes to the window as it is, without a range check here.
    openModule<Reports_Entries>(
                                [pageIndex](Reports_Entries& w, bool) { w.Show_Report_Page(pageIndex); });
}

void Tform_main::Open_Setups_Form(int pageIndex)
{
    openModule<Setups_Entries>(
                               [pageIndex](Setups_Entries& w, bool) { w.Show_Setups_Page(pageIndex); });
}

void Tform_main::Open_Supplier_Records_Form(const QString& itemText, const QString& supplier)
{
    openModule<Supplier_Records_Entries>([itemText, supplier](Supplier_Records_Entries& w, bool isNew) {
        // An open window keeps its search: called for supplier A and then, with the window still
        // open, for supplier B, it comes forward still showing A. The employee, item and member
        // record windows follow the same rule.
        if (isNew) w.Show_Records(itemText, supplier);
    });
}

void Tform_main::Open_Employee_Records_Form(const QString& itemText, const QString& employeeCode)
{
    openModule<Employee_Records_Entries>(
                                         [itemText, employeeCode](Employee_Records_Entries& w, bool isNew) {
                                             if (isNew) w.Show_Records(itemText, employeeCode);
                                         });
}

void Tform_main::Open_Item_Records_Form(const QString& barcode, const QString& guiGe, const QString& unit)
{
    openModule<Item_Records_Entries>([barcode, guiGe, unit](Item_Records_Entries& w, bool isNew) {
        if (isNew) w.Show_Records(barcode, guiGe, unit);
    });
}

void Tform_main::Open_Member_Records_Form(const QString& cardNumber)
{
    openModule<Member_Records_Entries>([cardNumber](Member_Records_Entries& w, bool isNew) {
        // To see another card's records the open window has to be closed first, since a second
        // call does not pass the card number on.
        if (isNew) w.Show_Records(cardNumber);
    });
}

void Tform_main::Open_Member_Payment_Form(const QString& cardNumber)
{
    openModule<Member_Payment_Entries>([cardNumber](Member_Payment_Entries& w, bool isNew) {
        // The payments follow the same rule: the card number reaches only a window created by this
        // call.
        if (isNew) w.Show_Payments(cardNumber);
    });
}

void Tform_main::Open_Sql_Search_Form() { openModule<Sql_Search_Entries>({}); }

// --- dialogs --------------------------------------------------------------------------------

namespace {
// Shows a dialog modally and frees it afterwards.
void runDialog(QDialog* d)
{
    // A dialog may be destroyed while exec() runs, for instance when it deletes itself on closing.
    // The guard is null then, and the dialog is not deleted a second time.
    QPointer<QDialog> guard(d);
    d->exec();
    if (guard) {
        guard->setProperty("corvane_closed", true);
        delete guard.data();
    }
}
} // namespace

template <class Entries>
void Tform_main::openDialog(const Module_Gate& gate, const QList<Module_Gate>& moreGates,
                            const std::function<void(Entries&)>& entry, bool everyCall)
{
    const QString name = Entries::Component_Name();
    // All gates have to pass, in the order given, and the first refusal ends the command; the
    // recheck after a relogin differs, as there one gate is enough. Gates are asked before the
    // test for an open dialog, so a prompt can appear even when nothing new will open.
    if (!Pass_Gate(gate)) return;
    for (const Module_Gate& g : moreGates)
        if (!Pass_Gate(g)) return;
    // Most dialogs open once; the others make a new window on every call.
    if (!everyCall && Find_Component(name)) return;
    QDialog* d = Create_Dialog_Form(name);
    if (!d) {
        Show_Message(Not_Available_Text);
        return;
    }
    // The dialog is filled before it is shown, because runDialog returns only when it has ended.
    // Without an entry function the interface is not looked up.
    if (entry) {
        Entries& e = entriesOf<Entries>(d);
        entry(e);
    }
    runDialog(d);
    // Follows runDialog because the dialog is gone by then. It is skipped for dialogs made on
    // every call, where several windows can go by the same name.
    if (!everyCall) Clear_Form_Global(name);
}

void Tform_main::Open_Sms_Form(const QString& mobileNumbers, const QString& text)
{
    if (!Check_Module_Right(Right_Name("Q_FA_SONG_DUAN_XIN").Text())) return;
    // Capturing by reference is enough, as the function is called inside openDialog while the
    // arguments still exist. The final true lets a second message window open while one is
    // showing.
    openDialog<Sms_Entries>(noGate(), {}, [&](Sms_Entries& d) { d.Set_Message(mobileNumbers, text); }, true);
}

void Tform_main::Open_App_Info_Form()
{
    if (Find_Component(QStringLiteral("form_app_info"))) return;
    // The active window becomes the parent, so the dialog lies above a modal window that is open
    // already; the main window serves when the program has no active window.
    auto* d = new Tform_app_info(QApplication::activeWindow() ? QApplication::activeWindow() : this);
    d->exec();
}

void Tform_main::Open_Show_Picture_Form(const QString& text1, const QString& text2)
{
    openDialog<Show_Picture_Entries>(noGate(), {}, [&](Show_Picture_Entries& d) { d.Set_Texts(text1, text2); });
}

void Tform_main::Open_Properties_Form(const QString& listName)
{
    // The list name is set before the dialog shows. If the dialog is open already, the call ends
    // without changing its list.
    openDialog<Properties_Entries>(right("Q_SHU_XING_GUAN_LI"), {},
                                   [&](Properties_Entries& d) { d.Set_List_Name(listName); });
}

void Tform_main::Open_Add_Size_Color_Form() { openDialog<Add_Size_Color_Entries>(noGate(), {}, {}); }

void Tform_main::Open_Hand_Over_Form() { openDialog<Hand_Over_Entries>(right("Q_SHOU_YIN_JIAO_BAN"), {}, {}); }

void Tform_main::Open_No_Barcode_Sale_Form()
{
    openDialog<No_Barcode_Sales_Entries>(noGate(), {}, [](No_Barcode_Sales_Entries& d) { d.Show_No_Barcode_Sale(); });
}

void Tform_main::Open_Item_Rules_Form()
{
    // Item and member rules share one dialog. While it is open for one of them, a call for the
    // other does nothing, since the test for an open dialog goes by the component name.
    openDialog<Rule_Entries>(right("Q_SHANG_PIN_GUAN_LI"), {}, [](Rule_Entries& d) { d.Show_Item_Rules(); });
}

void Tform_main::Open_Member_Rules_Form()
{
    openDialog<Rule_Entries>(right("Q_HUI_YUAN_GUAN_LI"), {}, [](Rule_Entries& d) { d.Show_Member_Rules(); });
}

// The employee "admin" gets in directly; others are asked for the administrator's password.
void Tform_main::Open_Warehouse_Form() { openDialog<Warehouse_Entries>(adminPassword(), {}, {}); }

void Tform_main::Open_Zero_Form() { openDialog<Zero_Entries>(noGate(), {}, {}); }

void Tform_main::Open_Multi_Price_Form(const QString& itemIdText, const QString& barcode)
{
    // Asks for the right to change prices and not for the item right, so the two can be given
    // separately.
    openDialog<Multi_Price_Entries>(right("Q_XIU_GAI_JIA_GE"), {},
                                    [&](Multi_Price_Entries& d) { d.Set_Item(itemIdText, barcode); });
}

void Tform_main::Open_Account_Form() { openDialog<Account_Entries>(right("Q_SHOU_ZHI_JI_LU"), {}, {}); }

void Tform_main::Open_Backup_Form()
{
    // The server gate comes first: on another machine the command ends with that message, before
    // the database is asked about the right.
    openDialog<Backup_Entries>({Module_Gate::Server, QString()}, {right("Q_SHU_JU_BEI_FEN")}, {});
}

void Tform_main::Open_Restore_Form()
{
    openDialog<Restore_Entries>({Module_Gate::Server, QString()}, {{Module_Gate::Administrator, QString()}},
                                [](Restore_Entries& d) {
                                    // The backups folder is searched only after both gates have
                                    // passed and the dialog exists, so a refused command does not
                                    // read the disk.
                                    d.List_Backups(Find_Files(Program_Path(QStringLiteral("backups")),
                                                              QStringLiteral(".bak")));
                                });
}

void Tform_main::Open_Initialize_Form()
{
    openDialog<Initialize_Window_Entries>({Module_Gate::Administrator, QString()}, {}, {});
}

void Tform_main::Open_Auto_Backup_Set_Form()
{
    openDialog<Auto_Backup_Set_Entries>({Module_Gate::Server, QString()}, {right("Q_SHU_JU_BEI_FEN")}, {});
}

// --- lock screen, relogin, password change ---------------------------------------------

void Tform_main::Lock_System()
{
    // Keeps a second lock dialog from opening over the first when the command is given again.
    if (Find_Component(QStringLiteral("form_lock_system"))) return;
    Tform_lock_system lock(this);
    lock.setWindowTitle(QStringLiteral("锁定"));
    lock.Label1->setText(QStringLiteral("请输入") + Session().Employee_Code + QStringLiteral("登陆密码解锁："));
    // Locking offers no Cancel. Open_Cash_Drawer_Checked uses the same dialog and keeps the
    // button, so that request can be abandoned.
    lock.Hide_Cancel();
    // Tells the shared dialog which of its two uses this is, so it has to be set before exec().
    lock.Lock_Mode = QStringLiteral("unlock_system");
    lock.exec();
    lock.setProperty("corvane_closed", true);
}

void Tform_main::Relogin()
{
    if (Find_Component(QStringLiteral("form_login"))) return;
    bool succeeded = false;
    {
        // The inner block destroys the login dialog before the rights are checked again, so the
        // waiting notice and the closing of windows do not meet it. The outcome is copied out
        // first because it ends with the dialog.
        Tform_login login(this);
        login.Relogin_Mode = true;
        login.setWindowTitle(QStringLiteral("注销登陆"));
        login.Set_Connection_Read_Only(true);
        login.exec();
        succeeded = login.Login_Succeeded;
    }
    // A login that was given up or failed leaves the open windows as they are.
    if (succeeded) Recheck_Module_Rights();
}

void Tform_main::Open_Modify_Password_Form()
{
    if (Find_Component(QStringLiteral("form_modify_password"))) return;
    // Asked off the window's thread; given up while it waits, nothing opens.
    auto found = std::make_shared<bool>(false);
    Awaited_Read read;
    read.Start(ZConnection1.params(), [found, code = Session().Employee_Code](Connection& c) {
        *found = Sql_Sole_Row(c, QStringLiteral("Select ID from YUAN_GONG_BIAO WHERE UPPER(DAI_MA)=UPPER(?)"), {code}).has_value();
    });
    if (!read.Wait(this, Command_Waiting_Text())) return;
    // Tested before the result: a failed read leaves found at false, and the employee would be
    // reported as missing instead of the database error being shown.
    if (!read.Error().isEmpty()) {
        Show_Message(read.Error());
        return;
    }
    if (!*found) {
        Show_Message(QStringLiteral("当前员工编号为空或员工不存在，不能修改。"));
        return;
    }
    Tform_modify_password dialog(this);
    dialog.exec();
    dialog.setProperty("corvane_closed", true);
}

// --- small commands --------------------------------------------------------------------------

void Tform_main::Open_Cash_Drawer_Checked()
{
    TIniFile ini(Program_Path(QStringLiteral("Privates/cashier.ini")));
    // A missing setting counts as true, so the drawer asks for the password unless the file turns
    // that off.
    if (!ini.ReadBool(QStringLiteral("CashBox"), QStringLiteral("OpenByPassword"), true)) {
        Show_Halt_Window();
        Open_Cash_Drawer();
        return;
    }
    // Lock_System tests the same name, so the drawer's password dialog and the lock screen are not
    // stacked on each other.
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
    openDialog<Filter_Entries>(noGate(), {}, [&](Filter_Entries& d) { d.Set_Caller_Key(callerKey); });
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
    QString address = Look().Web_Site.trimmed();
    if (address.isEmpty()) return;
    // An address without a scheme gets one, so that it is opened as a web page and not taken for a
    // file name.
    if (!address.contains(QStringLiteral("://"))) address = QStringLiteral("http://") + address;
    Shell_Open(address);
}

void Tform_main::Run_Update()
{
    // The right is asked first, so an employee without it does not get as far as the message
    // below.
    if (!Check_Module_Right(Right_Name("Q_RUAN_JIAN_SHENG_JI").Text())) return;
    // There is no updater program on this system: the update instructions of
    // the Help menu tell how to update.
    Show_Message(QStringLiteral("找不到升级程序。"), QStringLiteral("提示"), DialogIcon::Information);
}

void Tform_main::Open_About_Form()
{
    if (Find_Component(QStringLiteral("form_about"))) return;
    // Created on the heap with the main window as parent because show() returns at once: the
    // window has to outlive this function, and the main window stays usable beside it.
    auto* about = new Tform_about(this);
    about->show();
}

void Tform_main::Open_Print_Receipt_Form(const QString& receiptNumber)
{
    // Only one receipt dialog opens at a time; a call made while it is open does not replace its
    // receipt number.
    openDialog<Print_Receipt_Entries>(noGate(), {},
                                      [&](Print_Receipt_Entries& d) { d.Set_Receipt_Number(receiptNumber); });
}

void Tform_main::Open_Birthday_Remind_Form(const QString& text)
{
    // The final true gives every reminder its own window, so a second text is shown even while the
    // first is still open.
    openDialog<Birthday_Remind_Entries>(noGate(), {}, [&](Birthday_Remind_Entries& d) { d.Set_Text(text); }, true);
}
