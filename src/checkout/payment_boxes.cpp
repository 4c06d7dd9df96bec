// The tender boxes of the payment window: what entering, typing into and
// leaving each box does, and the focus moves between them.
#include "checkout/unit_payment.h"

#include "checkout/payment_window_helpers.h"
#include "checkout/receipt_exchange.h"
#include "checkout/shipping_details.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "widgets/box_kinds.h"
#include "core/lookup_sql.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "widgets/box_kinds.h"
#include "widgets/dbgrid.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "widgets/window_reads.h"
#include "core/ini_file.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "sale_model/sale_rules.h"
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

using namespace Payment_Window_Detail;

// ============================================================================
// Rules of the boxes
// ============================================================================

void Tform_payment::Amount_Change(QLineEdit* box)
{
    // Every amount box's textChanged ends here, so the change is worked out again from all the
    // tenders, not from the box that was typed into. Writing it to the change box sets off
    // Edit_ZHAO_LING_JIN_EChange, but only when the text really differs.
    const Tenders t = Read_Tenders();
    const Currency change = t.change();
    Edit_ZHAO_LING_JIN_E->setText(Money_Text(change));
    switch (Change_Colour_Of(change)) {
    case Change_Colour::Black: setTextColour(Edit_ZHAO_LING_JIN_E, Qt::black); break;
    case Change_Colour::Blue: setTextColour(Edit_ZHAO_LING_JIN_E, Qt::blue); break;
    case Change_Colour::Green: setTextColour(Edit_ZHAO_LING_JIN_E, clGreen()); break;
    }
    // An emptied box still counts in the change above, but the customer display and the card box's
    // colour stay as they were.
    if (box->text().trimmed().isEmpty()) return;
    if (Settings().Display_Enabled) {
        Customer_Display_Show(Settings().Display_Port, QString(), Lamp_Blank, Settings().Display_Baud);
        Customer_Display_Show(Settings().Display_Port, Money_Text(t.sum()), Lamp_Cash, Settings().Display_Baud);
    }
    TDataSet* member = saleMember(Sales());
    // The colour only warns; the amount is judged in Edit_CHU_ZHI_KA_JIN_EExit. With a balance of
    // 50.00, typing 60.00 turns the text red, while 50.00 or -60.00 keeps the window's normal text
    // colour.
    if (box == Edit_CHU_ZHI_KA_JIN_E && Payment_Business_Type() == 0 && member) {
        const Currency balance = memberMoney(*member, "JIN_E");
        // A refund to the card (below 0) never is more than the balance.
        const bool over = t.storedValue > Currency() && t.storedValue > balance;
        setTextColour(box, over ? QColor(Qt::red) : palette().color(QPalette::Text));
    }
}

void Tform_payment::Edit_ZHAO_LING_JIN_EChange()
{
    const Currency due = Amount_Due();
    const Currency change = Text_To_Currency(Edit_ZHAO_LING_JIN_E->text());
    const Currency cash = Text_To_Currency(Edit_XIAN_JIN_JIN_E->text());
    Open_Sale* s = Sales();
    // Without a member's card, or for a top-up, the check box is not touched and keeps the
    // visibility it had.
    if (Payment_Business_Type() == 0 && s && !s->Member_Card_Text().isEmpty())
        CheckBox_Save_ZhaoLing->setVisible(Save_Change_Shown(due, cash, change));
    if (Credit_Sale_Allowed) BitBtn_Debt->setVisible(Debt_Button_Shown(due, change));
    // Comes after the line above so that a top-up hides the button whatever Debt_Button_Shown
    // answered.
    if (Payment_Business_Type() == 1) BitBtn_Debt->hide();
    // isHidden() is asked because isVisible() is also false while the window itself is not shown
    // yet. FormKeyDown reads this menu entry's visibility to decide whether F5 settles on credit
    // or goes to the credit-card box.
    MenuItem1->setVisible(!BitBtn_Debt->isHidden());
}

void Tform_payment::Amount_Enter(QLineEdit* box)
{
    if (box->isReadOnly()) return;
    box->selectAll();
    // Both figures are read before any box is written: clearing the other tenders below runs
    // Amount_Change, which rewrites the change box.
    const Currency due = Amount_Due();
    const Currency change = Text_To_Currency(Edit_ZHAO_LING_JIN_E->text());
    Enter_Fill fill = Amount_On_Enter(due, change);
    // The stored-value tender goes below 0 only as a refund to the card of
    // the sale's member, no more than the refund.
    if (box == Edit_CHU_ZHI_KA_JIN_E && fill.value < Currency()) {
        // The proposed refund is tried on a copy of the tenders, so the boxes show nothing of it
        // if it is refused; the fill then becomes 0.
        Tenders t = Read_Tenders();
        t.storedValue = fill.value;
        if (!Stored_Value_Sign_Refusal(t, Payment_Business_Type() == 0 && saleMember(Sales())).isEmpty())
            fill.value = Currency();
    }
    if (fill.clearOthers) {
        // Hidden tenders are cleared too, so none keeps an amount the cashier cannot see. The due
        // box is not a tender and is left out.
        for (QLineEdit* t : {Edit_XIAN_JIN_JIN_E, Edit_XIN_YONG_KA_JIN_E, Edit_JIE_JI_KA_JIN_E, Edit_ZHI_PIAO_JIN_E,
                             Edit_CHU_ZHI_KA_JIN_E, Edit_LI_PIN_KA_JIN_E, Edit_DIAN_ZI_ZHANG_HU_JIN_E})
            if (t != box) t->setText(Money_Text(Currency()));
    }
    box->setText(Money_Text(fill.value));
    // setText dropped the selection made above; it is made again so that the first digit typed
    // replaces the filled amount.
    box->selectAll();
    Color_On_Enter(box, Look().Edit_Enter_Color);
}

// Returns false when the amount is refused, which makes Leave_Current keep this box as the current
// one. Amounts_Validated goes down with it, and Credit_Settle does nothing while it is down.
bool Tform_payment::Amount_Exit(QLineEdit* box)
{
    Amounts_Validated = true;
    // An amount beyond what a tender holds (a barcode typed in) is no tender.
    QString message = Box_Value_Refusal(box);
    // Refused text is never parsed: it counts as 0, and the message already set also skips the cap
    // test below.
    const Currency value = message.isEmpty() ? Text_To_Currency(box->text()) : Currency();
    const Currency due = Amount_Due();
    box->setText(Money_Text(value));
    // The cap is chosen by object name, so these strings must follow the names given in
    // buildWindow. Boxes that match none of the three have an empty cap and are not tested against
    // one.
    const QString name = box->objectName().toLower();
    QString cap;
    if (name == QLatin1String("edit_xin_yong_ka_jin_e")) cap = Credit_Card_Cap_Text;
    else if (name == QLatin1String("edit_jie_ji_ka_jin_e")) cap = WeChat_Cap_Text;
    else if (name == QLatin1String("edit_zhi_piao_jin_e")) cap = Alipay_Cap_Text;
    if (message.isEmpty() && !cap.isEmpty() && Capped_Tender_Refused(due, value)) message = cap;
    if (!message.isEmpty()) {
        Show_Message(message);
        box->setText(Money_Text(Currency()));
        // This focus change does not come back through Focus_Changed, because Leave_Current and
        // Check_Current_Box hold m_inFocusMove while the rule runs.
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        Amounts_Validated = false;
        return false;
    }
    Color_On_Exit(box, Look().Edit_Exit_Color);
    return true;
}

// Unlike Amount_Exit, a refusal here puts an acceptable amount in the box, leaves
// Amounts_Validated up and does not pull the focus back. Check_Current_Box passes the false on;
// Leave_Current lets the move go ahead.
bool Tform_payment::Edit_CHU_ZHI_KA_JIN_EExit()
{
    QLineEdit* box = Edit_CHU_ZHI_KA_JIN_E;
    Amounts_Validated = true;
    if (const QString refusal = Box_Value_Refusal(box); !refusal.isEmpty()) {
        Show_Message(refusal);
        box->setText(Money_Text(Currency()));
        return false;
    }
    box->setText(Money_Text(Text_To_Currency(box->text())));
    Color_On_Exit(box, Look().Edit_Exit_Color);
    // Read after the box was rewritten, so the check sees the tidied amount together with the
    // other tenders. Without a member row the balance passed is 0.
    const Tenders t = Read_Tenders();
    TDataSet* row = saleMember(Sales());
    const bool member = Payment_Business_Type() == 0 && row;
    const Currency balance = member ? memberMoney(*row, "JIN_E") : Currency();
    const Stored_Value_Fix fix = Check_Stored_Value(t, member, balance, Settings().Member_Overdraft_Allowed);
    if (fix.message.isEmpty()) return true;
    Show_Message(fix.message);
    box->setText(Money_Text(fix.value));
    return false;
}

void Tform_payment::Edit_LI_PIN_KA_HAOKeyPress()
{
    const QString number = Edit_LI_PIN_KA_HAO->text().trimmed();
    if (number.isEmpty()) {
        Show_Message(QStringLiteral("请输入礼品卡号。"));
        Edit_LI_PIN_KA_HAO->setFocus();
        return;
    }
    TZQuery* q = ZQuery_LI_PIN_KA_BIAO;
    q->Close();
    q->SetSQL(QStringLiteral("select * from LI_PIN_KA_BIAO Where KA_HAO=CAST(:KA_HAO AS VARCHAR(8191))"));
    q->ParamByName(QStringLiteral("KA_HAO"))->SetValue(Lookup_Sql::Text(number));
    // Locked before the lookup, so that each early return below leaves it locked; only a single
    // card with money on it opens it again.
    Edit_LI_PIN_KA_JIN_E->setReadOnly(true);
    // Off the window's thread. Given up, no card is taken: its amount is
    // nothing and cannot be typed, the number stays for Enter again.
    if (!Open_Waiting(this, *q)) {
        Edit_LI_PIN_KA_JIN_E->setText(Money_Text(Currency()));
        return;
    }
    // No row and several rows are treated alike. The number is cleared here, whereas a lookup that
    // was given up keeps it.
    if (q->RecordCount() != 1) {
        Show_Message(QStringLiteral("礼品卡号不存在。"));
        Edit_LI_PIN_KA_HAO->clear();
        Edit_LI_PIN_KA_JIN_E->setText(Money_Text(Currency()));
        return;
    }
    // A card that exists but holds 0 is accepted without a message, yet its amount stays locked at
    // 0.
    if (q->FieldByName(QStringLiteral("JIN_E"))->AsCurrency() > Currency()) Edit_LI_PIN_KA_JIN_E->setReadOnly(false);
    Edit_LI_PIN_KA_JIN_E->setText(Money_Text(Currency()));
    // Focus_Box runs the enter rule of the amount box, which works out the read-only state once
    // more from this same query.
    if (!Edit_LI_PIN_KA_JIN_E->isHidden()) {
        Focus_Box(Edit_LI_PIN_KA_JIN_E);
        Edit_LI_PIN_KA_JIN_E->selectAll();
    }
}

void Tform_payment::Edit_LI_PIN_KA_JIN_EEnter()
{
    Amounts_Validated = true;
    Edit_LI_PIN_KA_JIN_E->selectAll();
    Color_On_Enter(Edit_LI_PIN_KA_JIN_E, Look().Edit_Enter_Color);
    TZQuery* q = ZQuery_LI_PIN_KA_BIAO;
    // The order of the tests matters: the field is read only once the query is known to be open on
    // exactly one row. Without such a card the box can be entered but not typed into.
    const bool editable = !Edit_LI_PIN_KA_HAO->text().trimmed().isEmpty() && q->Active() && q->RecordCount() == 1
                       && q->FieldByName(QStringLiteral("JIN_E"))->AsCurrency() > Currency();
    Edit_LI_PIN_KA_JIN_E->setReadOnly(!editable);
}

bool Tform_payment::Edit_LI_PIN_KA_JIN_EExit()
{
    Amounts_Validated = true;
    // Done before the checks, so the box loses its enter colour even when the amount is refused.
    Color_On_Exit(Edit_LI_PIN_KA_JIN_E, Look().Edit_Exit_Color);
    if (const QString refusal = Box_Value_Refusal(Edit_LI_PIN_KA_JIN_E); !refusal.isEmpty()) {
        Amounts_Validated = false;
        Show_Message(refusal);
        Edit_LI_PIN_KA_JIN_E->clear();
        return false;
    }
    const Currency amount = Text_To_Currency(Edit_LI_PIN_KA_JIN_E->text());
    Edit_LI_PIN_KA_JIN_E->setText(Money_Text(amount));
    TZQuery* q = ZQuery_LI_PIN_KA_BIAO;
    // The whole balance may be spent: with 50.00 on the card, 50.00 passes and 50.01 is refused.
    // Without an open single card row there is no balance to compare with, and this test is
    // skipped.
    if (!Edit_LI_PIN_KA_HAO->text().trimmed().isEmpty() && q->Active() && q->RecordCount() == 1
        && amount > q->FieldByName(QStringLiteral("JIN_E"))->AsCurrency()) {
        Amounts_Validated = false;
        Show_Message(Gift_Card_Short_Text);
        Edit_LI_PIN_KA_JIN_E->clear();
        return false;
    }
    return true;
}

void Tform_payment::Edit_CHU_ZHI_KA_HAOKeyPress()
{
    // Blank input or no open sale does nothing; otherwise the box takes whatever text Find_Member
    // returns.
    const QString card = Edit_CHU_ZHI_KA_HAO->text().trimmed();
    Open_Sale* s = Sales();
    if (card.isEmpty() || !s) return;
    Edit_CHU_ZHI_KA_HAO->setText(s->Find_Member(Edit_CHU_ZHI_KA_HAO->text()));
}

// ============================================================================
// Focus: the rules of entering and leaving a box
// ============================================================================

bool Tform_payment::Leave_Current()
{
    QWidget* w = m_current;
    if (!w) return true;
    // Cleared before the rule runs, so a nested call made while a message is open finds nothing to
    // leave and cannot judge the same box twice.
    m_current = nullptr;
    const bool wasMoving = m_inFocusMove;
    m_inFocusMove = true;
    bool ok = true;
    // These two results are dropped on purpose of the flow: both rules have already replaced or
    // cleared a refused amount, so the focus may move on. Only a false from Amount_Exit stops the
    // move.
    if (w == Edit_CHU_ZHI_KA_JIN_E) Edit_CHU_ZHI_KA_JIN_EExit();
    else if (w == Edit_LI_PIN_KA_JIN_E) Edit_LI_PIN_KA_JIN_EExit();
    else if (Is_Amount_Box(w)) ok = Amount_Exit(static_cast<QLineEdit*>(w));
    else Color_On_Exit(w, Look().Edit_Exit_Color);
    // The former value is put back rather than false, so an outer focus move stays marked as
    // running.
    m_inFocusMove = wasMoving;
    if (!ok) m_current = w;   // the failed box keeps the focus
    return ok;
}

// Judges the box without leaving it: m_current stays set, and here the results of all three rules
// count. F5 and Credit_Settle call it before acting on the typed amounts. Number boxes have no
// rule and pass.
bool Tform_payment::Check_Current_Box()
{
    QWidget* w = m_current;
    if (!w) return true;
    const bool wasMoving = m_inFocusMove;
    m_inFocusMove = true;
    bool ok = true;
    if (w == Edit_CHU_ZHI_KA_JIN_E) ok = Edit_CHU_ZHI_KA_JIN_EExit();
    else if (w == Edit_LI_PIN_KA_JIN_E) ok = Edit_LI_PIN_KA_JIN_EExit();
    else if (Is_Amount_Box(w)) ok = Amount_Exit(static_cast<QLineEdit*>(w));
    m_inFocusMove = wasMoving;
    return ok;
}

void Tform_payment::Enter_Control(QWidget* control)
{
    const bool wasMoving = m_inFocusMove;
    m_inFocusMove = true;
    // Buttons and other controls match no branch below, so m_current stays null and leaving them
    // later runs no rule.
    m_current = nullptr;
    if (control == Edit_LI_PIN_KA_JIN_E) {
        m_current = control;
        Edit_LI_PIN_KA_JIN_EEnter();
    } else if (Is_Amount_Box(control)) {
        m_current = control;
        Amount_Enter(static_cast<QLineEdit*>(control));
    } else if (control == Edit_XIN_YONG_KA_HAO || control == Edit_JIE_JI_KA_HAO || control == Edit_ZHI_PIAO_HAO
               || control == Edit_CHU_ZHI_KA_HAO || control == Edit_LI_PIN_KA_HAO
               || control == Edit_DIAN_ZI_ZHANG_HU_HAO) {
        m_current = control;
        Color_On_Enter(control, Look().Edit_Enter_Color);
    }
    m_inFocusMove = wasMoving;
}

bool Tform_payment::Focus_Box(QWidget* control)
{
    if (!control) return false;
    // A box that is already current is not entered again; otherwise Amount_Enter could overwrite
    // what has been typed in it.
    if (control != m_current) {
        if (!Leave_Current()) return false;
        Enter_Control(control);
    }
    // setFocus reports the change at once. Without the flag, moving to a button, where m_current
    // is null, would be handled a second time by Focus_Changed.
    m_inFocusMove = true;
    control->setFocus(Qt::OtherFocusReason);
    m_inFocusMove = false;
    return true;
}

void Tform_payment::Focus_Changed(QWidget* now)
{
    // A null target means the focus left the application, and another window may be a message box.
    // In both cases the current box stays current, so coming back to it does not fill it again.
    if (m_inFocusMove || m_closing || !now || now->window() != this || now == m_current) return;
    // A keep clicked with the mouse judges the box as typed, and leaves it
    // itself (Focus_Goes_To_Keep).
    if (Focus_Goes_To_Keep()) return;
    // After a refusal Amount_Exit has already taken the focus back, so the new control must not be
    // entered.
    if (!Leave_Current()) return;
    Enter_Control(now);
}

// The filter sees the release before the box does, so selectAll is queued to run after the box's
// own mouse handling. The event itself still goes on to the box.
bool Tform_payment::eventFilter(QObject* watched, QEvent* event)
{
    // A click selects the whole amount.
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto* e = qobject_cast<QLineEdit*>(watched)) QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}
