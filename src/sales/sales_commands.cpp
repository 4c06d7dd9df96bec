// Commands of the sales window: the hand-over to the payment window, the
// window's menus and buttons, and the delivery details of the sale.
#include "sales/unit_sales.h"

#include "core/background_read.h"
#include "widgets/box_kinds.h"
#include "widgets/lookups.h"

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
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "checkout/sale_lines.h"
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
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTextStream>

using namespace Sales_Window_Detail;

// ============================================================================
// Checkout hand-over
// ============================================================================

void Tform_sales::Settle_Checkout_Total()
{
    // The configured rounding of the total, as its command does it but
    // without the operator's limit; the lines come to the rounded total, or
    // stay at their own when no line can take the rounding. The amount due
    // is what the lines add up to either way.
    Apply_Order_Total(Order_Change::Rounding, Currency(), Settings().Rounding_Type, true);
}

void Tform_sales::BitBtn_PaymentClick()
{
    // A till number typed and not yet taken is checked as leaving its box
    // checks it: one its kind refuses is said, and the sale waits for a
    // number that is one.
    if ((Edit_Cashier_ID->isModified() || !Box_Value_Refusal(Edit_Cashier_ID).isEmpty()) && !Edit_Cashier_IDExit())
        return;
    // What was typed into the box with the focus (a rate, a discount, a
    // total, the fee) is taken as leaving it takes it, and what was typed
    // into the fee or quantity box counts, whether or not the focus has left
    // the box: a value refused there stops the settle, which would have
    // used it.
    if (!Take_Focused_Box(this) || !Apply_Pending_Edits()) return;
    // The sale date as typed: a day that exists.
    if (DateEdit1->isEnabled() && !Check_Box_Value(DateEdit1)) return;
    // A sale date left from another day.
    if (MenuItem_AutoDate->isChecked() && DateEdit1->date() != QDate::currentDate()) {
        const QString format = QStringLiteral("yyyy-MM-dd");
        const DialogAnswer a = Ask(QStringLiteral("销售日期  ") + DateEdit1->date().toString(format)
                                       + QStringLiteral(" 与系统日期 ") + QDate::currentDate().toString(format)
                                       + QStringLiteral(" 不一致，是否自动修改？ "),
                                   QStringLiteral("确认"), DialogButtons::OkCancel, DialogDefault::Yes, DialogIcon::Question);
        if (a == DialogAnswer::Ok) DateEdit1->setDate(QDate::currentDate());
    }
    // Ready checks.
    auto refuse = [this](const QString& text) {
        Show_Message(text);
        Focus_Barcode();
    };
    const QString empty = QStringLiteral("销售栏商品为空，不能结账。");
    if (!Checkout_Allowed) return refuse(empty);
    if (!DBGrid_Sales->isEnabled()) return refuse(QStringLiteral("此单已结账，不能重复结账。要开始新的销售，请重新扫描。"));
    if (!MemDataset_Sales->Active()) return refuse(empty);
    if (MemDataset_Sales->IsEmpty()) return refuse(empty);
    // The shop and the till the sale is booked under, asked on a new machine
    // (lines taken without a scan have not asked them yet).
    if (!Ask_First_Run_Values()) return;

    // The configured rounding of the total; the lines add up to it.
    const Sale_Model beforeCheckout = Sale_Now();
    Settle_Checkout_Total();
    // Caption.
    QString caption = QStringLiteral("销售开单") + Sales_Caption_Totals(Caption_Padding, Edit_Quantity->text(),
                                                                      Edit_Total->text());
    if (MenuItem_ji_suan_qi->isChecked()) {
        const Currency rate = m_sale.terms.rate;
        caption += QStringLiteral("  计算器[全折后]：") + Edit_Subtotal->text() + QLatin1Char('*')
                 + Format_Money(QStringLiteral("0.00"), rate / Currency::fromInt(100)) + QLatin1Char('=')
                 + Edit_Total->text();
    }
    Set_Caption(caption);
    // Only one payment window.
    if (Find_Component(QStringLiteral("form_payment"))) return;
    // The payment window.
    if (!paymentOpener()) {
        Show_Message(Not_Available);
        Give_Up_Checkout(beforeCheckout, m_sale);
        return;
    }
    Payment_Hand_Over h;
    h.caption = QStringLiteral("收银结账 - ( ") + Label_Cashier_ID->text().trimmed() + m_sale.header.till
              + QStringLiteral(" )");
    h.amountDue = Lines_Total();
    h.businessType = 0;
    h.memberCardLocked = Member_Loaded();
    h.memberCardText = h.memberCardLocked ? Edit_Card_Id->text() : QString();
    h.paymentMemberCard = Edit_Card_Id->text().trimmed();
    h.creditSaleAllowed = Credit_Sale_Allowed;
    const Sale_Model handedOver = m_sale;
    paymentOpener()(h);
    Give_Up_Checkout(beforeCheckout, handedOver);
}

void Tform_sales::Give_Up_Checkout(const Sale_Model& before, const Sale_Model& handedOver)
{
    // A paid sale has left the window, or stays on it locked.
    if (!Is_Sale_Open() || m_sale.lines.isEmpty()) return;
    const Sale_Command_Result r = Give_Up_Checkout_Rounding(Sale_Now(), before, handedOver);
    if (r.changedLines.isEmpty()) return;
    Take_Line_Result(r);
    // The order boxes show the rate and discount given back.
    Show_Order_Terms();
}

void Tform_sales::BitBtn_ReloginClick()
{
    if (Main_Window()) Main_Window()->Relogin();
}

void Tform_sales::Edit_Receipt_IdClick() { showLastReceiptNumber(); }

void Tform_sales::showLastReceiptNumber()
{
    if (!Shared_Connection().isConnected()) return;
    if (!m_receiptNumberRead) m_receiptNumberRead = new Background_Read(this);
    auto number = std::make_shared<int>(0);
    m_receiptNumberRead->start(
        Shared_Connection().params(),
        std::function<void(Connection&)>(
            [number, till = m_sale.header.till](Connection& c) { *number = Max_Receipt_Number(c, till); }),
        [this, number](const QString& error) {
            if (error.isEmpty()) Edit_Receipt_Id->setText(QString::number(*number));
        });
}

void Tform_sales::MenuItem_Hide_Key_ListClick()
{
    Memo_Keys->hide();
    Setup_Grid_Columns();
    Focus_Barcode();
}

void Tform_sales::Image1DblClick()
{
    Image1->setVisible(Image1->isHidden());
    BitBtn_Shipping_Items->setVisible(Image1->isHidden());
    if (!Image1->isHidden()) {
        m_pictureMode = true;
        GroupBox_Ship_Info->setTitle(QStringLiteral("  商品图片:  "));
        GroupBox_Ship_Info->setToolTip(QStringLiteral("双击送货"));
    } else {
        m_pictureMode = false;
        GroupBox_Ship_Info->setTitle(QStringLiteral("  商品送货:  "));
        GroupBox_Ship_Info->setToolTip(QStringLiteral("双击显示商品图片"));
    }
    TIniFile(Program_Path(QStringLiteral("Privates\\showkeylist.ini")))
        .WriteBool(QStringLiteral("set"), QStringLiteral("showpicture"), !Image1->isHidden());
}

void Tform_sales::MenuItem15Click()
{
    QPalette p = Edit_Total->palette();
    QColor c = p.color(QPalette::Base);
    if (Choose_Color(c)) {
        p.setColor(QPalette::Base, c);
        Edit_Total->setPalette(p);
    }
    TIniFile(Program_Path(QStringLiteral("Privates\\colors.ini")))
        .WriteInteger(QStringLiteral("set"), QStringLiteral("edit.total.color"),
                      int(colorValue(Edit_Total->palette().color(QPalette::Base))));
}

void Tform_sales::MenuItem14Click()
{
    QPalette p = Edit_Total->palette();
    QColor c = p.color(QPalette::Text);
    if (Choose_Color(c)) {
        p.setColor(QPalette::Text, c);
        Edit_Total->setPalette(p);
    }
    TIniFile(Program_Path(QStringLiteral("Privates\\colors.ini")))
        .WriteInteger(QStringLiteral("set"), QStringLiteral("edit.total.font.color"),
                      int(colorValue(Edit_Total->palette().color(QPalette::Text))));
}

void Tform_sales::BitBtn_Empty_ItemsClick()
{
    // A paid sale kept on screen is unlocked.
    Set_Sale_Boxes_Enabled(true);
    // The sale date only where it may be changed.
    if (!Settings().Sale_Date_Editable) DateEdit1->setEnabled(false);
    // The lines go.
    if (!m_sale.lines.isEmpty()) Take_Line_Result(Clear_Sale_Lines(Sale_Now()));
    // The delivery details of the emptied sale must not reach the next one.
    Forget_Shipping_Details();
    Label_Member_Information->clear();
    Edit_Barcode->clear();
    Edit_Card_Id->clear();
    Set_Promo_Code_Term(QString());
    Set_Order_Discount_Term(Price_Text(Currency()));
    // The salesman, unless locked.
    if (!MenuItem_Lock_Salesman->isChecked()) ComboBox_Salesman->setEditText(QString());
    else ComboBox_Salesman->setEnabled(false);
    // The price type, unless locked.
    if (!MenuItem_Lock_Price_Type->isChecked()) Set_Price_Type_Term(0);
    else ComboBox_Price_Type->setEnabled(false);
    // The order discount rate, unless locked.
    if (!MenuItem_Lock_Discount_Rate->isChecked())
        Set_Order_Rate_Term(Quantity_Text(No_Discount_Rate(Settings().Discount_Type)));
    else
        Edit_Discount_Rate->setEnabled(false);
    // Ready for the next item.
    Focus_Barcode();
}

// ============================================================================
// Delivery details
// ============================================================================

void Tform_sales::BitBtn_Shipping_ItemsClick() { Open_Shipping_Information_For_Sale(); }

void Tform_sales::MenuItem_Edit_Shipping_InformationClick() { Open_Shipping_Information_Edit(); }

void Tform_sales::MenuItem_Delete_Shipping_InformationClick()
{
    Forget_Shipping_Details();
    Focus_Barcode();
}

void Tform_sales::Forget_Shipping_Details()
{
    Forget_Open_Sale_Shipping();
    Label_Shipping_Information->clear();
    // In picture mode the box keeps its buttons as they are.
    if (Is_Picture_Mode()) return;
    BitBtn_Shipping_Items->show();
    BitBtn_Shipping_PopupMenu->hide();
}
