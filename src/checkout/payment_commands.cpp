// Keys and commands of the payment window.
#include "checkout/unit_payment.h"

#include "checkout/payment_window_helpers.h"
#include "checkout/receipt_exchange.h"
#include "checkout/sales_slip.h"
#include "checkout/shipping_details.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/employee_rights.h"
#include "window_base/key_preview.h"
#include "window_base/module_form.h"
#include "window_base/main_window_link.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

using namespace Payment_Window_Detail;

// ============================================================================
// Keys and commands
// ============================================================================

bool Tform_payment::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    QWidget* focused = QApplication::focusWidget();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (focused == Edit_LI_PIN_KA_HAO) {
            Edit_LI_PIN_KA_HAOKeyPress();
            return true;
        }
        if (focused == Edit_CHU_ZHI_KA_HAO) {
            Edit_CHU_ZHI_KA_HAOKeyPress();
            return true;
        }
        if (BitBtn_OK->isEnabled()) {
            Focus_Box(BitBtn_OK);
            // A box whose leaving rule failed has cleared the amounts
            // validated flag: the settle then stops at once.
            if (BitBtn_OK->isEnabled()) BitBtn_OK->click();
        }
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (BitBtn_Cancel->isEnabled()) {
            Focus_Box(BitBtn_Cancel);
            BitBtn_Cancel->click();
        }
        return true;
    }
    const bool debtUsable = !BitBtn_Debt->isHidden() && BitBtn_Debt->isEnabled();
    switch (key) {
    case Qt::Key_Insert: Receipt_Note(); return true;
    case Qt::Key_F8: if (debtUsable) BitBtn_Debt->click(); return true;
    case Qt::Key_F9: if (debtUsable) MenuItem_debet_not_receipt->trigger(); return true;
    case Qt::Key_F6: if (debtUsable) MenuItem_debet_not_order->trigger(); return true;
    case Qt::Key_F11:
        if (!CheckBox_Save_ZhaoLing->isHidden()) CheckBox_Save_ZhaoLing->setChecked(!CheckBox_Save_ZhaoLing->isChecked());
        return true;
    case Qt::Key_F1: Focus_Box(Edit_XIAN_JIN_JIN_E); return true;
    case Qt::Key_F2: Focus_Box(Edit_JIE_JI_KA_JIN_E); return true;
    case Qt::Key_F3: Focus_Box(Edit_ZHI_PIAO_JIN_E); return true;
    case Qt::Key_F4: if (!Edit_CHU_ZHI_KA_JIN_E->isHidden()) Focus_Box(Edit_CHU_ZHI_KA_JIN_E); return true;
    case Qt::Key_F5:
        // With a shortfall the key is its menu entry's: the credit settle
        // with the sales slip. Entering the credit-card box first would fill
        // it with the shortfall and so take the credit away.
        if (!Check_Current_Box()) return true;
        if (MenuItem1->isVisible() && BitBtn_Debt->isEnabled()) MenuItem1->trigger();
        else Focus_Box(Edit_XIN_YONG_KA_JIN_E);
        return true;
    case Qt::Key_F10: Open_Cash_Drawer(); return true;
    case Qt::Key_PageUp: Reprint_Last_Receipt(); return true;
    case Qt::Key_F12: if (BitBtn_Print_Order->isEnabled()) BitBtn_Print_Order->click(); return true;
    case Qt::Key_F7: MenuItem3->trigger(); return true;
    case Qt::Key_End: if (BitBtn_Payment->isEnabled()) BitBtn_Payment->click(); return true;
    default: break;
    }
    if (mods & (Qt::AltModifier | Qt::ControlModifier)) {
        QWidget* page = nullptr;
        if (key == Qt::Key_P) page = TabSheet1;
        else if (key == Qt::Key_C) page = TabSheet2;
        else if (key == Qt::Key_A) page = TabSheet3;
        else if (key == Qt::Key_H) page = TabSheet4;
        if (page) {
            PageControl1->setCurrentWidget(page);
            return true;
        }
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && focused && qobject_cast<QLineEdit*>(focused)) {
        focusNextPrevChild(key == Qt::Key_Down);
        return true;
    }
    return false;
}

void Tform_payment::Receipt_Note()
{
    QString note;
    if (!Input_Box(QStringLiteral("小票备注"), QStringLiteral("请输入本单小票备注："), note)) return;
    Open_Sale* s = Sales();
    if (Payment_Business_Type() == 0 && s) s->Set_Line_Notes(note);
    Payment_Receipt_Note = note;
    // The note is written again with the sale's values; a failure here is
    // only reported.
    try {
        Write_Receipt_Text_Value(QStringLiteral("ReceiptNote"), note);
    } catch (const File_Write_Error& e) {
        Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
    }
}

void Tform_payment::BitBtn_OKClick() { Settle(Settle_Command{}); }

void Tform_payment::BitBtn_CancelClick()
{
    // A sale that may be stored is not given back to the sales window.
    if (m_unknown) {
        Show_Message(Settle_Outcome_Unknown_Text);
        return;
    }
    Set_Settle_Buttons(false);
    Payment_Done = false;
    Close_Dialog(QDialog::Rejected);
}

void Tform_payment::Make_Normal_Window()
{
    if (!(windowFlags() & Qt::WindowStaysOnTopHint)) return;
    // Changed on the native window as well, without re-creating the dialog
    // (setWindowFlags would hide it and end its modal loop).
    overrideWindowFlags(windowFlags() & ~Qt::WindowStaysOnTopHint);
    if (QWindow* w = windowHandle()) w->setFlag(Qt::WindowStaysOnTopHint, false);
}

// The slip settle: the change is never paid into the member's account; the
// sales slip is printed after the commit with the stored receipt number.
void Tform_payment::BitBtn_Print_OrderClick()
{
    Make_Normal_Window();
    Settle_Command c;
    c.print = Settle_Command::Print::Sales_Slip;
    c.changeToMember = false;
    c.printSlip = [this](int receiptNumber) { Print_Sales_Order(*this, receiptNumber); };
    Settle(c);
}

// The unprinted settle (End): nothing printed for a sale, no change into the
// member's account; the last receipt is saved all the same.
void Tform_payment::BitBtn_PaymentClick()
{
    Settle_Command c;
    c.print = Settle_Command::Print::Nothing;
    c.changeToMember = false;
    Settle(c);
}

void Tform_payment::BitBtn_DebtClick() { Credit_Settle(Credit_Print::Receipt); }
void Tform_payment::MenuItem1Click() { Credit_Settle(Credit_Print::Sales_Slip); }
void Tform_payment::MenuItem_debet_not_receiptClick() { Credit_Settle(Credit_Print::Nothing_Receipt); }
void Tform_payment::MenuItem_debet_not_orderClick() { Credit_Settle(Credit_Print::Nothing_Slip); }

// F7: the slip of the sale as it stands, with the number the next sale will
// take; nothing is written.
void Tform_payment::MenuItem3Click() { Print_Sales_Order(*this); }

void Tform_payment::Credit_Settle(Credit_Print kind)
{
    const bool slipKind = kind == Credit_Print::Sales_Slip || kind == Credit_Print::Nothing_Slip;
    const bool silent = kind == Credit_Print::Nothing_Receipt || kind == Credit_Print::Nothing_Slip;
    if (slipKind) Make_Normal_Window();
    if (!Amounts_Validated) return;
    // The two that print nothing run only while credit is offered.
    if (silent && BitBtn_Debt->isHidden()) return;
    if (slipKind) {
        Payment_Paid_Amount = Currency();
        Payment_Debt_Amount = Currency();
    }
    if (!Check_Current_Box()) return;
    if (!Has_Amount_Due()) {
        Show_Message(QStringLiteral("请输入应收金额。"));
        Focus_Box(Edit_YING_SHOU_JIN_E);
        return;
    }
    // The tenders as typed.
    const Settle_Payment typed = Read_Payment();
    if (slipKind) {
        Payment_Paid_Amount = typed.amounts.sum();
        Payment_Debt_Amount = typed.change;
    }
    // Nothing owed, or a top-up: the plain settle of the same kind.
    if (Payment_Business_Type() == 1 || typed.change >= Currency()) {
        if (slipKind) {
            Payment_Debt_Amount = Currency();
            BitBtn_Print_Order->click();
        } else {
            BitBtn_OK->click();
        }
        return;
    }
    // A debt needs its table; asked before anything else happens.
    if (!Table_Exists(Shared_Connection(), QStringLiteral("QIAN_ZHANG_BIAO"))) {
        Show_Message(Debt_Table_Missing_Text);
        if (slipKind) Payment_Paid_Amount = Payment_Debt_Amount = Currency();
        return;
    }
    // The debtor, offered from the sale's member. Asked before the debt is
    // folded into the cash and before a receipt number is taken: a stop here
    // leaves the tenders as typed and writes and prints nothing.
    Settle_Debt debt;
    debt.amount = typed.change;
    if (const TDataSet* m = saleMember(Sales())) {
        debt.debtor = memberText(*m, "XING_MING");
        debt.phone = memberText(*m, "DIAN_HUA");
        debt.address = memberText(*m, "DI_ZHI");
    }
    Set_Settle_Buttons(false);
    QString name = debt.debtor;
    const bool confirmed = Input_Box(QStringLiteral("输入姓名"), QStringLiteral("请输入欠账人姓名(必填)："), name);
    if (confirmed && name.trimmed().isEmpty()) Show_Message(QStringLiteral("欠款客户姓名不能为空。"));
    if (!confirmed || name.trimmed().isEmpty()) {
        Set_Settle_Buttons(true);
        if (slipKind) Payment_Paid_Amount = Payment_Debt_Amount = Currency();
        return;
    }
    debt.debtor = name;
    // The debt is counted as cash: the cash box holds cash + |debt|, the
    // change box 0 (and the credit commands hide).
    Edit_XIAN_JIN_JIN_E->setText((typed.amounts.cash + Abs_Money(debt.amount)).toPlainString());
    Settle_Command c;
    c.changeToMember = false;
    c.debt = debt;
    c.typed = typed;
    switch (kind) {
    case Credit_Print::Receipt: c.print = Settle_Command::Print::Receipt; break;
    case Credit_Print::Sales_Slip:
        c.print = Settle_Command::Print::Sales_Slip;
        c.printSlip = [this](int receiptNumber) { Print_Sales_Order(*this, receiptNumber); };
        break;
    case Credit_Print::Nothing_Receipt:
    case Credit_Print::Nothing_Slip: c.print = Settle_Command::Print::Nothing; break;
    }
    Set_Settle_Buttons(true);
    if (!Settle(c) && !m_unknown) {
        // Not stored: the boxes go back to the tenders as typed.
        Edit_XIAN_JIN_JIN_E->setText(Money_Text(typed.amounts.cash));
        if (slipKind) Payment_Paid_Amount = Payment_Debt_Amount = Currency();
    }
}

void Tform_payment::Set_Settle_Buttons(bool enabled)
{
    for (QPushButton* b : {BitBtn_OK, BitBtn_Print_Order, BitBtn_Debt, BitBtn_Cancel}) b->setEnabled(enabled);
}
