// Keys and commands of the payment window.
#include "checkout/unit_payment.h"

#include "checkout/payment_window_helpers.h"
#include "checkout/receipt_exchange.h"
#include "checkout/shipping_details.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "foundation/dataset.h"
#include "foundation/db_helpers.h"
#include "foundation/dbgrid.h"
#include "foundation/dialogs.h"
#include "foundation/form_helpers.h"
#include "foundation/ini_file.h"
#include "foundation/os_helpers.h"
#include "foundation/program_paths.h"
#include "foundation/session.h"
#include "foundation/settings_cache.h"
#include "foundation/sql.h"
#include "foundation/unit_money.h"
#include "shell/employee_rights.h"
#include "shell/key_preview.h"
#include "shell/module_form.h"
#include "shell/main_window_link.h"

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
        Focus_Box(Edit_XIN_YONG_KA_JIN_E);
        if (MenuItem1->isVisible()) MenuItem1->trigger();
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
    Set_Settle_Buttons(false);
    Payment_Done = false;
    Close_Dialog(QDialog::Rejected);
}

// The slip, unprinted and credit settles and the slip preview come with the
// sales slip.
void Tform_payment::BitBtn_Print_OrderClick() { Show_Message(Not_Available); }
void Tform_payment::BitBtn_PaymentClick() { Show_Message(Not_Available); }
void Tform_payment::BitBtn_DebtClick() { Show_Message(Not_Available); }
void Tform_payment::MenuItem1Click() { Show_Message(Not_Available); }
void Tform_payment::MenuItem3Click() { Show_Message(Not_Available); }
void Tform_payment::MenuItem_debet_not_receiptClick() { Show_Message(Not_Available); }
void Tform_payment::MenuItem_debet_not_orderClick() { Show_Message(Not_Available); }

void Tform_payment::Set_Settle_Buttons(bool enabled)
{
    for (QPushButton* b : {BitBtn_OK, BitBtn_Print_Order, BitBtn_Debt, BitBtn_Cancel}) b->setEnabled(enabled);
}
