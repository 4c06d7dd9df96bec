// Keys of the sales window and its grid, the grid's painting and layout,
// the sale-level boxes stamped into every line, and the one-line commands
// that open another service.
#include "widgets/box_kinds.h"
#include "sales/unit_sales.h"

#include "core/background_read.h"

#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "sales/daily_sales_sms_link.h"
#include "sales/sales_window_helpers.h"
#include "window_base/employee_rights.h"
#include "window_base/main_window_link.h"
#include "window_base/module_form.h"

#include <QTimer>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>

using namespace Sales_Window_Detail;

namespace {

// Paints the text of a line whose quantity is 0 red.
class Sales_Row_Delegate : public TGridCellDelegate {
public:
    // The form is borrowed, not owned, and is asked for a colour while cells are painted, so it
    // has to outlive the delegate.
    Sales_Row_Delegate(Tform_sales* form, QObject* parent) : TGridCellDelegate(parent), m_form(form) {}
    // The base class fills the option first, then the row's colour is laid over it. An invalid
    // colour means the row has no colour of its own, and the base palette stays as it is.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        TGridCellDelegate::initStyleOption(option, index);
        const QColor c = m_form->Row_Text_Color(index.row());
        if (c.isValid()) {
            option->palette.setColor(QPalette::Text, c);
            // The highlighted text gets the colour too, otherwise a zero-quantity line would lose
            // its red while it is selected.
            option->palette.setColor(QPalette::HighlightedText, c);
        }
    }
private:
    Tform_sales* m_form;
};

} // namespace

// Needs the grid, buttons and boxes to exist already, and is meant to run once: a second run would
// connect the same signals again, and each click or edit would then be handled twice.
void Tform_sales::Build_Function_Key_Handlers()
{
    // The grid is passed as the delegate's parent because setItemDelegate takes no ownership; this
    // way the delegate is deleted with the grid.
    DBGrid_Sales->setItemDelegate(new Sales_Row_Delegate(this, DBGrid_Sales));
    // Brings the grid's key presses to eventFilter, which hands them to DBGrid_SalesKeyDown.
    DBGrid_Sales->installEventFilter(this);
    DBGrid_Sales->OnDblClick = [this](TDBGrid&) { DBGrid_SalesDblClick(); };
    DBGrid_Sales->OnColumnResized = [this](TDBGrid&, int, int) { DBGrid_SalesColumnSized(); };
    connect(BitBtn_Show_Receipt, &QPushButton::clicked, this, [this] { BitBtn_Show_ReceiptClick(); });
    connect(BitBtn_Open_Cash_Drawer, &QPushButton::clicked, this, [] {
        if (Main_Window()) Main_Window()->Open_Cash_Drawer_Checked();
    });
    // The activated signal comes from a choice by the user, not from code that sets the box, so
    // filling the box in code stamps no lines. The dateChanged signal below differs: it also fires
    // when code sets another date.
    connect(ComboBox_Salesman, QOverload<int>::of(&QComboBox::activated), this, [this] { ComboBox_SalesmanSelect(); });
    connect(DateEdit1, &QDateEdit::dateChanged, this, [this] { DateEdit1Change(); });
    connect(Edit_Cashier, &QLineEdit::editingFinished, this, [this] { Edit_CashierExit(); });
    // Enter raises editingFinished as well, so the lines are stamped by Edit_CashierExit and the
    // focus moves on to the barcode box.
    connect(Edit_Cashier, &QLineEdit::returnPressed, this, [this] { Focus_Barcode(); });
    connect(Edit_Cashier_ID, &QLineEdit::editingFinished, this, [this] { Edit_Cashier_IDExit(); });
}

// The row counts view rows, as the grid shows them. Returns an invalid colour for "no special
// colour": a quantity of 0 gives red, while 1 or -1 gives the invalid one.
QColor Tform_sales::Row_Text_Color(int row) const
{
    TMemDataset* ds = MemDataset_Sales;
    // The grid may ask for a row the dataset does not have, for instance while lines are being
    // removed, so the range is tested before the row is read.
    if (!ds->Active() || ds->IsEmpty() || row < 0 || row >= ds->ViewRowCount()) return {};
    bool zero = false;
    ds->WithViewRow(row, [&] { zero = F(ds, SHU_LIANG) == 0; });
    return zero ? QColor(Qt::red) : QColor();
}

// ============================================================================
// Window keys
// ============================================================================

bool Tform_sales::Function_Keys(QKeyEvent* event)
{
    // Tests isHidden, which tells whether the button itself was hidden, not whether it can be seen
    // at the moment. A disabled button needs no test, since click() does nothing on it.
    auto clickVisible = [](QPushButton* b) {
        if (b && !b->isHidden()) b->click();
    };
    // The keypad flag is dropped so that the exact comparison with Alt below does not depend on
    // it. Other modifiers still count: Ctrl+Alt+H is not Alt+H.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_S:
        // Alt+S is the salesman label's key: the salesman box takes the focus
        // by it and opens the picker then.
        break;
    case Qt::Key_Insert: clickVisible(BitBtn_Edit_Items); break;
    case Qt::Key_F2:
        if (Edit_Card_Id->isHidden()) break;
        // Text already typed or scanned into the barcode box is taken as the member card: with
        // "1234" there, F2 moves it to the card box and searches at once. With both boxes empty,
        // F2 just moves the focus.
        if (!Edit_Barcode->text().trimmed().isEmpty()) {
            Edit_Card_Id->setText(Edit_Barcode->text());
            Edit_Barcode->clear();
        }
        Edit_Card_Id->setFocus(Qt::ShortcutFocusReason);
        if (!Edit_Card_Id->text().trimmed().isEmpty()) BitBtn_Find_Member->click();
        break;
    case Qt::Key_F5: clickVisible(BitBtn_New_Members); break;
    case Qt::Key_F6: clickVisible(BitBtn_No_Barcode_Sales); break;
    case Qt::Key_F7: clickVisible(BitBtn_Hold_Order); break;
    case Qt::Key_F9: clickVisible(BitBtn_Return_Exchange_Items); break;
    case Qt::Key_F10: clickVisible(BitBtn_Open_Cash_Drawer); break;
    case Qt::Key_PageUp:
        if (!BitBtn_Show_Receipt->isHidden() && BitBtn_Show_Receipt->isEnabled()) BitBtn_Show_Receipt->click();
        break;
    case Qt::Key_H:
        if (mods == Qt::AltModifier) {
            // Since isHidden is read before the change, this line toggles the key help. The grid
            // columns are set up again after it, and the focus goes to the help when shown, or
            // back to the barcode box when hidden.
            Memo_Keys->setVisible(Memo_Keys->isHidden());
            Setup_Grid_Columns();
            if (!Memo_Keys->isHidden()) Memo_Keys->setFocus(Qt::ShortcutFocusReason);
            else Focus_Barcode();
        }
        break;
    default: break;
    }
    // The result is false for handled keys too, so it can't be used to tell whether a key did
    // something.
    return false;
}

// ============================================================================
// Grid
// ============================================================================

bool Tform_sales::DBGrid_SalesKeyDown(QKeyEvent* event)
{
    // These two flags settle the keys whose meaning depends on how they were struck: "-" reduces
    // the quantity with Shift or from the keypad, but a bare "-" on the main keys does nothing,
    // and "=" adds only with Shift.
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    auto click = [](QAction* a) {
        if (a->isEnabled()) a->trigger();
    };
    // Qt gives the character's key: "~", "$", ">" ... stand for their
    // shifted keys, keypad keys carry the keypad modifier.
    switch (event->key()) {
    case Qt::Key_AsciiTilde: click(MenuItem_Edit_Price); break;
    case Qt::Key_QuoteLeft: if (shift) click(MenuItem_Edit_Price); break;
    case Qt::Key_Slash:
    case Qt::Key_Backslash: click(MenuItem_Edit_Discount_Rate); break;
    case Qt::Key_Dollar: click(MenuItem_Edit_Amount); break;
    case Qt::Key_Greater:
    case Qt::Key_Less: click(MenuItem_Edit_Discount); break;
    case Qt::Key_Asterisk: click(MenuItem_Edit_Quantity); break;
    case Qt::Key_Underscore: click(MenuItem_Quantity_Reduce); break;
    case Qt::Key_Minus: if (shift || keypad) click(MenuItem_Quantity_Reduce); break;
    case Qt::Key_Plus: click(MenuItem_Quantity_Add); break;
    case Qt::Key_Equal: if (shift) click(MenuItem_Quantity_Add); break;
    case Qt::Key_Delete: BitBtn_Delete_Item->click(); break;
    default: break;
    }
    // Handled keys are not consumed: eventFilter ignores this result, and the grid gets the key
    // afterwards as well.
    return false;
}

void Tform_sales::DBGrid_SalesDblClick()
{
    // The grid is disabled while a paid sale is kept on screen, and its lines must not be opened
    // for editing then.
    if (DBGrid_Sales->isEnabled()) BitBtn_Edit_Items->click();
}

void Tform_sales::DBGrid_SalesColumnSized() { Save_Grid_Layout(DBGrid_Sales); }

// ============================================================================
// Salesman, date, cashier and till stamped into every line
// ============================================================================

void Tform_sales::ComboBox_SalesmanSelect()
{
    // While the picker is open the box's value is not final, so nothing is stamped yet.
    if (m_salesmanPickerOpen) return;
    const QString salesman = ComboBox_Salesman->currentText().trimmed();
    Sale_Line_Stamp stamp;
    // One field of the stamp is filled here, and the other handlers in this group do the same with
    // theirs. An empty choice is stamped like any other.
    stamp.salesman = salesman;
    Stamp_Lines(stamp);
}

void Tform_sales::DateEdit1Change()
{
    // The header takes the date first because the stamp below is built from it. Lines get midnight
    // of that day, so 3 May becomes 3 May 00:00 whatever the time of the sale.
    m_sale.header.date = DateEdit1->date();
    Sale_Line_Stamp stamp;
    stamp.time = QDateTime(m_sale.header.date, QTime(0, 0));
    Stamp_Lines(stamp);
}

void Tform_sales::Edit_CashierExit()
{
    if (m_sale.lines.isEmpty()) return;
    Sale_Line_Stamp stamp;
    // The stamped cashier comes from the sale's header, not from the text in the box.
    stamp.cashier = m_sale.header.cashier;
    Stamp_Lines(stamp);
    if (Look().Edit_Exit_Color.isValid()) Color_On_Exit(Edit_Cashier, Look().Edit_Exit_Color);
}

void Tform_sales::Edit_Cashier_IDChange()
{
    // Stores whatever the box holds, without a check. Edit_Cashier_IDExit calls it after the
    // refusal test, so a refused number does not reach the ini file by that way.
    TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini")))
        .WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), Edit_Cashier_ID->text().trimmed());
}

bool Tform_sales::Edit_Cashier_IDExit()
{
    // The till number is taken as the cashier leaves the box, whole: the
    // first characters of a number being typed are no till's (a barcode
    // typed by hand starts with a number the box would take). One its kind
    // refuses is said once; the box shows the number the sale is booked
    // under again and keeps the focus.
    const QString refusal = Box_Value_Refusal(Edit_Cashier_ID);
    if (!refusal.isEmpty()) {
        // The header still holds the last accepted number, because it is written further down,
        // after this test has passed.
        Edit_Cashier_ID->setText(m_sale.header.till);
        Show_Message(refusal);
        Edit_Cashier_ID->setFocus(Qt::OtherFocusReason);
        Edit_Cashier_ID->selectAll();
        return false;
    }
    const QString till = Edit_Cashier_ID->text().trimmed();
    m_sale.header.till = till;
    // Both ways out leave the box unmodified: on the refused path setText has already reset the
    // flag.
    Edit_Cashier_ID->setModified(false);
    // The accepted number goes to the running settings and to the ini file even when the sale has
    // no lines; the return below skips just the stamping and the exit colour.
    Change_Settings().Till_Id = till;
    Edit_Cashier_IDChange();
    if (m_sale.lines.isEmpty()) return true;
    Sale_Line_Stamp stamp;
    stamp.till = till;
    Stamp_Lines(stamp);
    if (Look().Edit_Exit_Color.isValid()) Color_On_Exit(Edit_Cashier_ID, Look().Edit_Exit_Color);
    return true;
}

// ============================================================================
// One-line commands
// ============================================================================

void Tform_sales::BitBtn_Show_ReceiptClick()
{
    // A receipt number still being read is finished first, because the next line takes the number
    // from the box.
    if (m_receiptNumberRead) m_receiptNumberRead->finish();
    if (Main_Window()) Main_Window()->Open_Print_Receipt_Form(Edit_Receipt_Id->text());
}

void Tform_sales::MenuItem_Print_Up_ReceiptClick()
{
    // Goes through the button, so the menu item and PageUp share its handler and its conditions.
    if (!BitBtn_Show_Receipt->isHidden() && BitBtn_Show_Receipt->isEnabled()) BitBtn_Show_Receipt->click();
}

void Tform_sales::MenuItem_Line6Click()
{
    // Every line's barcode, one a line.
    TMemDataset* ds = MemDataset_Sales;
    // Without an open dataset the clipboard is left as it was. An open one without lines sets it
    // to an empty text.
    if (!ds->Active()) return;
    QStringList codes;
    for (int r = 0; r < ds->ViewRowCount(); ++r) ds->WithViewRow(r, [&] { codes << S(ds, TIAO_MA); });
    // The separator stands between codes and not after the last: A and B give "A\r\nB". Repeated
    // barcodes are kept, in the order of the view.
    QApplication::clipboard()->setText(codes.join(QStringLiteral("\r\n")));
}

namespace {
Daily_Sales_Sms_Sender& dailySalesSmsSender()
{
    // Created on first use, so a sender may be registered from any start-up code. It begins empty,
    // which means no service.
    static Daily_Sales_Sms_Sender sender;
    return sender;
}
} // namespace

// Replaces the sender set before; an empty one switches the command off again.
void Set_Daily_Sales_Sms_Sender(Daily_Sales_Sms_Sender sender) { dailySalesSmsSender() = std::move(sender); }

// True means a sender was there and was called, not that a message went out.
bool Send_Daily_Sales_Sms_From_Sales(const QString& host, int port)
{
    if (!dailySalesSmsSender()) return false;
    dailySalesSmsSender()(host, port);
    return true;
}

void Tform_sales::MenuItem_Send_SmsClick()
{
    // Today's sales message, to the gateway read at creation.
    if (!Send_Daily_Sales_Sms_From_Sales(Sms_Gateway_Host, Sms_Gateway_Port)) Show_Message(Not_Available);
}
