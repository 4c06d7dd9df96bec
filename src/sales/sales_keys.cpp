// Keys of the sales window: the window's function keys, the live item search
// and the entry boxes' keys.
#include "sales/unit_sales.h"

#include "checkout/shipping_details.h"
#include "checkout/unit_shipping_information.h"
#include "devices/customer_display.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "checkout/sale_lines.h"
#include "item_entry/hit_list_choice.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "window_base/main_window_link.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTextStream>

using namespace Sales_Window_Detail;

// Function_Keys runs first and its result is ignored. The keys acted on in the two switches do not
// overlap, so one press runs one command, and the event is reported as unhandled either way.
bool Tform_sales::FormKeyDown(QKeyEvent* event)
{
    auto clickVisible = [](QPushButton* b) {
        if (b && !b->isHidden()) b->click();
    };
    // Alt+S, Insert, F2, F5 to F7, F9, F10, PageUp and Alt+H.
    Function_Keys(event);
    switch (event->key()) {
    case Qt::Key_End: clickVisible(BitBtn_Payment); break;
    case Qt::Key_F3: clickVisible(BitBtn_Shipping_Items); break;
    case Qt::Key_F4: clickVisible(BitBtn_Empty_Items); break;
    case Qt::Key_F8: clickVisible(BitBtn_Unhold_Order); break;
    case Qt::Key_F11: clickVisible(BitBtn_Relogin); break;
    case Qt::Key_F12: clickVisible(BitBtn_Lock_System); break;
    case Qt::Key_F1: Focus_Barcode(); break;
    case Qt::Key_Home:
        if (Main_Window()) Main_Window()->Open_Home_Form();
        break;
    case Qt::Key_PageDown:
        if (Main_Window()) Main_Window()->Open_Modify_Password_Form();
        break;
    case Qt::Key_Escape:
        // Each press of Escape takes one step: with text in both boxes the first clears the
        // barcode, the second the card, and the third closes the window. Blanks alone count as
        // empty.
        if (!Edit_Barcode->text().trimmed().isEmpty()) Edit_Barcode->clear();
        else if (!Edit_Card_Id->text().trimmed().isEmpty()) Edit_Card_Id->clear();
        else Close_Form();
        break;
    default: break;
    }
    return false;
}

// ============================================================================
// Live item search and entry keys
// ============================================================================

void Tform_sales::Edit_BarcodeChange()
{
    // An emptied box: the next key passes the hold test.
    if (Edit_Barcode->text().trimmed().isEmpty()) {
        // The three numbers fit together (36 - 0 = 36) and stand for a key that passes. With
        // m_holdMeasured false, Refresh_Hit_List knows that this hold time was set and not
        // measured, and waits for key-up while a key is down.
        Key_Down_Tick = 0;
        Key_Up_Tick = 36;
        Key_Hold_Ms = 36;
        m_holdMeasured = false;
    }
    // A command key left alone in the box is removed again.
    if (Is_Lone_Command_Character(Edit_Barcode->text().trimmed())) Edit_Barcode->clear();
    // The hit list follows the text.
    Refresh_Hit_List();
}

// Serves the mouse click and also Enter on a highlighted hit, which Edit_BarcodeKeyDown sends
// here.
void Tform_sales::ListBox_BarcodesClick()
{
    // Without a chosen row, or with a row that yields no entry, the list stays open and the box
    // keeps its text.
    if (ListBox_Barcodes->currentRow() < 0) return;
    const QString entry = Chosen_Hit_Entry(ListBox_Barcodes);
    if (entry.isEmpty()) return;
    ListBox_Barcodes->hide();
    {
        // The picked id is no text to search for.
        const QScopedValueRollback<bool> picking(m_pickingHit, true);
        // The text change runs Refresh_Hit_List, which still ends the running search but starts no
        // new one while m_pickingHit is set. The flag falls back at the end of this block, before
        // the entry is read as a barcode.
        Edit_Barcode->setText(entry);
    }
    BitBtn_Read_BarcodeClick();
}

// True tells eventFilter to swallow the key. False lets it go on to Edit_BarcodeKeyPress and then
// to the box itself.
bool Tform_sales::Edit_BarcodeKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A highlighted hit wins over the typed text. Without a highlight Enter reads the text,
        // even when the list is open.
        if (!ListBox_Barcodes->isHidden() && ListBox_Barcodes->currentRow() >= 0) {
            ListBox_BarcodesClick();
            return true;
        }
        if (Edit_Barcode->text().trimmed().isEmpty()) {
            // Enter on an empty box goes to payment if the sale has lines. With no lines it falls
            // through and is timed like an ordinary key.
            if (MemDataset_Sales->Active() && !MemDataset_Sales->IsEmpty()) {
                BitBtn_PaymentClick();
                return true;
            }
        } else {
            BitBtn_Read_BarcodeClick();
            return true;
        }
    }
    // Reached just by keys that did not return above. An Enter that acted leaves m_barcodeKeyHeld
    // unset, and by that Edit_BarcodeKeyUp knows its hold time doesn't count.
    Key_Down_Tick = Tick();
    m_barcodeKeyHeld = true;
    const bool listShown = !ListBox_Barcodes->isHidden();
    switch (key) {
    case Qt::Key_Up:
        if (listShown) {
            // Stops at the first hit. With the list hidden, the same arrow keys move through the
            // sale's lines instead, so the cashier can change line without leaving the box.
            if (ListBox_Barcodes->currentRow() > 0) ListBox_Barcodes->setCurrentRow(ListBox_Barcodes->currentRow() - 1);
        } else {
            Go_Prior(MemDataset_Sales);
        }
        return true;
    case Qt::Key_Down:
        if (listShown) {
            const int row = ListBox_Barcodes->currentRow();
            // With nothing highlighted, Down picks the first hit, and it stops at the last: three
            // hits give rows 0, 1, 2 and then 2 again.
            if (row < 0) ListBox_Barcodes->setCurrentRow(0);
            else if (row < ListBox_Barcodes->count() - 1) ListBox_Barcodes->setCurrentRow(row + 1);
        } else {
            Go_Next(MemDataset_Sales);
        }
        return true;
    case Qt::Key_Delete:
        BitBtn_Delete_Item->click();
        // Not swallowed, so the box handles Delete on its own text as well.
        return false;
    case Qt::Key_Menu:
        PopupMenu_DBGrid_Sales->popup(QCursor::pos());
        return true;
    default:
        return false;
    }
}

bool Tform_sales::Edit_BarcodeKeyPress(const QString& text)
{
    // Runs before the character is in the box, so the test sees the text as it was. A command
    // character counts only as the first one: "*" on an empty box edits the quantity, while in
    // "12*" it is plain text.
    if (!Edit_Barcode->text().trimmed().isEmpty() || text.size() != 1) return false;
    auto click = [](QAction* a) {
        if (a->isEnabled()) a->trigger();
    };
    const QChar c = text.at(0);
    // The space is swallowed, unlike the command characters below, and so leaves nothing behind in
    // the box.
    if (c == QLatin1Char(' ')) {
        Open_Item_Picker(QString());
        Edit_Barcode->clear();
        Focus_Barcode();
        return true;
    }
    if (c == QLatin1Char('~')) click(MenuItem_Edit_Price);
    else if (c == QLatin1Char('/') || c == QLatin1Char('\\')) click(MenuItem_Edit_Discount_Rate);
    else if (c == QLatin1Char('$')) click(MenuItem_Edit_Amount);
    else if (c == QLatin1Char('>') || c == QLatin1Char('<')) click(MenuItem_Edit_Discount);
    else if (c == QLatin1Char('*')) click(MenuItem_Edit_Quantity);
    else if (c == QLatin1Char('-')) click(MenuItem_Quantity_Reduce);
    else if (c == QLatin1Char('=') || c == QLatin1Char('+')) click(MenuItem_Quantity_Add);
    // The character still lands in the box, where the change rule removes it.
    return false;
}

void Tform_sales::Edit_BarcodeKeyUp()
{
    Key_Up_Tick = Tick();
    // A key down at tick 1000 and up at 1020 gives 20. Refresh_Hit_List judges the next text
    // change by this value, since the text changes before its own key comes up.
    Key_Hold_Ms = Key_Up_Tick - Key_Down_Tick;
    // A key whose key-down acted (Enter read the box) has no hold time of
    // its own: the next key is then judged by its own.
    m_holdMeasured = m_barcodeKeyHeld;
    m_barcodeKeyHeld = false;
    // The first key on an empty box is judged by its own hold time.
    if (m_hitListAtKeyUp) {
        // By now the hold is measured and no key counts as held, so the refresh below doesn't put
        // itself off again; it either searches or hides the list by this key's own time.
        m_hitListAtKeyUp = false;
        Refresh_Hit_List();
    }
}

void Tform_sales::Edit_BarcodeDblClick()
{
    Open_Item_Picker(QString());
    Focus_Barcode();
}

void Tform_sales::BitBtn_Select_ItemsClick()
{
    Open_Item_Picker(QString());
}

// The common entry rule of the entry controls, not just of the barcode box. It records the control
// in m_lastEntered, which eventFilter and Focus_Barcode use to run the rule once per entry.
void Tform_sales::Edit_BarcodeEnter(QWidget* control)
{
    m_lastEntered = control;
    // Set again at each entry, so a choice made in an earlier box does not carry over.
    Discount_Rate_Drives = true;
    if (Look().Edit_Enter_Color.isValid()) Color_On_Enter(control, Look().Edit_Enter_Color);
    // The member list and the hit list each belong to one box; entering either box hides the
    // other's list.
    if (control == Edit_Barcode) ListBox_Members->hide();
    if (control == Edit_Card_Id) ListBox_Barcodes->hide();
    // QComboBox has no readOnly property of its own, so this is a dynamic property that Qt does
    // not act on. Edit_BarcodeExit takes the mark back.
    if (control == ComboBox_Price_Type) ComboBox_Price_Type->setProperty("readOnly", true);
}

void Tform_sales::Edit_BarcodeExit(QWidget* control)
{
    if (Look().Edit_Exit_Color.isValid()) Color_On_Exit(control, Look().Edit_Exit_Color);
    if (control == ComboBox_Price_Type) ComboBox_Price_Type->setProperty("readOnly", false);
}

void Tform_sales::Focus_Barcode()
{
    // The exit and entry rules run here by hand, before the focus moves. As m_lastEntered is then
    // the barcode box, the focus events that follow find nothing left to do for these two rules.
    if (m_lastEntered != Edit_Barcode) {
        // The till box is left out, here and in eventFilter, because Edit_Cashier_IDExit sets its
        // exit colour itself.
        if (m_lastEntered && m_lastEntered != Edit_Cashier_ID) Edit_BarcodeExit(m_lastEntered);
        Edit_BarcodeEnter(Edit_Barcode);
    }
    Edit_Barcode->setFocus(Qt::OtherFocusReason);
}

// Sees the events of the watched controls before they do. Returning true keeps an event from its
// control; whatever is not consumed ends at the base class.
bool Tform_sales::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit_Barcode) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            // Keys are tried first by key code, then by the character they produce. The order
            // matters for Enter, which may read the box before any character rule is asked.
            if (Edit_BarcodeKeyDown(k->key())) return true;
            if (!k->text().isEmpty() && Edit_BarcodeKeyPress(k->text())) return true;
            break;
        }
        case QEvent::KeyRelease:
            // A held key can send repeated releases; only the real one ends the hold time.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) Edit_BarcodeKeyUp();
            break;
        case QEvent::MouseButtonDblClick:
            Edit_BarcodeDblClick();
            return true;
        default:
            break;
        }
    }
    if (watched == Panel_Company_Name && event->type() == QEvent::MouseButtonDblClick) {
        if (MenuItem_Company_Name->isEnabled()) MenuItem_Company_Name->trigger();
        return true;
    }
    // The result is dropped on purpose of the flow: the grid still receives the key for its own
    // navigation.
    if (watched == DBGrid_Sales && event->type() == QEvent::KeyPress)
        DBGrid_SalesKeyDown(static_cast<QKeyEvent*>(event));
    if (watched == Memo_Keys && event->type() == QEvent::KeyPress)
        if (Memo_KeysKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    if (watched == Edit_Receipt_Id && event->type() == QEvent::MouseButtonRelease) Edit_Receipt_IdClick();
    if ((watched == Image1 || watched == GroupBox_Ship_Info) && event->type() == QEvent::MouseButtonDblClick) {
        Image1DblClick();
        return true;
    }
    // Switching to another window or opening a popup is no move between boxes, so the entry and
    // exit rules must not run for it.
    const bool focusMove = (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
                        && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
                        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
    if (auto* w = qobject_cast<QWidget*>(watched); w && focusMove && m_entryControls.contains(w)) {
        if (event->type() == QEvent::FocusIn) {
            if (w == Edit_Quantity || w == Edit_Shipping) {
                // Their own enter rules come with the order discount commands.
            } else if (m_lastEntered != w) {
                Edit_BarcodeEnter(w);
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Quantity and shipping have exit rules of their own, which run on each real loss of
            // focus, whatever m_lastEntered holds.
            if (w == Edit_Quantity) Edit_QuantityExit();
            else if (w == Edit_Shipping) Edit_ShippingExit();
            else if (w != Edit_Cashier_ID && m_lastEntered == w) Edit_BarcodeExit(w);
            // Forgetting the control lets its entry rule run again when the focus comes back to
            // it. If Focus_Barcode has already recorded the barcode box, that record stays.
            if (m_lastEntered == w) m_lastEntered = nullptr;
        }
    }
    return TModuleForm::eventFilter(watched, event);
}

bool Tform_sales::Memo_KeysKeyDown(int key)
{
    // Other keys go on to the memo; Enter leaves it for the barcode box and is swallowed.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    Focus_Barcode();
    return true;
}
