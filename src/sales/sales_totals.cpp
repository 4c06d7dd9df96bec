// Totals of the sales window: the quantity breaks a line enters the sale
// with, the totals pass, the sale-level boxes and the rounding of the total.
#include "sales/unit_sales.h"

#include "checkout/shipping_details.h"
#include "checkout/unit_shipping_information.h"
#include "devices/customer_display.h"
#include "core/db_helpers.h"
#include "core/lookup_sql.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/lookup_statements.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "checkout/sale_lines.h"
#include "sale_model/line_recompute.h"
#include "sale_model/sale_model.h"
#include "sales/sale_line_rows.h"
#include "sales/sales_services.h"
#include "sales/sales_window_helpers.h"
#include "widgets/box_kinds.h"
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
// Quantity breaks and totals
// ============================================================================

std::optional<Order_Money_Line::Quantity_Breaks> Tform_sales::Quantity_Breaks_Of(const QString& itemId) const
{
    // Reads on the shared connection, so the caller waits for the database. An item without tiers,
    // or an id that is empty, 0 or -1, gives no value.
    return Sales_Quantity_Breaks(Shared_Connection(), itemId);
}

void Tform_sales::MemDataset_SalesAfterOpen(TDataSet& ds)
{
    // The formats are taken from the settings at the moment of opening, so a setting changed later
    // reaches the columns at the next open. They affect only how values are shown.
    for (const char* name : {YUAN_JIA, SHOU_JIA, CHENG_BEN_JIA, ZHE_KOU_JIN_E, ZONG_JIN_E, SHI_SHOU_JIN_E,
                             CHENG_BEN_JIN_E, TI_CHENG_JIN_E, LI_RUN_JIN_E, Tax_Rate1, Tax_Value1, Tax_Rate2,
                             Tax_Value2, Tax_Rate3, Tax_Value3, JI_FEN})
        ds.FieldByName(QLatin1String(name))->SetDisplayFormat(Settings().Money_Format);
    // The discount rate follows the quantity format, not the money format, together with the
    // quantity and the stock.
    for (const char* name : {ZHE_KOU_LV, SHU_LIANG, KU_CUN_SHU_LIANG})
        ds.FieldByName(QLatin1String(name))->SetDisplayFormat(Settings().Quantity_Format);
}

Sale_Sums Tform_sales::Line_Sums() const { return Sum_Sale_Lines(m_sale); }

void Tform_sales::Sum_Totals()
{
    // Nothing to add up without lines.
    ListBox_Barcodes->hide();
    // An empty sale leaves here with the boxes, the caption and the focus untouched; clearing them
    // is not done by this pass.
    if (m_sale.lines.isEmpty()) return;
    // A fee typed and not yet left counts as given, checked as leaving its box checks it.
    if (m_shippingTyped) Take_Typed_Shipping();
    // The sale-level boxes.
    const Currency shipping = m_sale.terms.shipping;
    // The rate is not worked out from the lines: the box's own number is read and later put back
    // in price format.
    const Currency taxRate = Text_To_Currency(Edit_Tax_Rate->text());
    // The lines: the total is what they come to with their taxes and the
    // shipping fee. The discount box shows the line discounts, except right
    // after an order discount was typed, which stands in it.
    const Sale_Sums sums = Line_Sums();
    // Must follow Take_Typed_Shipping, which writes the fee into the sale's terms; taken earlier,
    // the total would lack a fee just typed.
    const Currency total = Sale_Total(m_sale);
    // The boxes (a box whose text stays is not painted again).
    auto put = [](QLineEdit* e, const QString& text) {
        if (e->text() != text) e->setText(text);
    };
    put(Edit_Quantity, Quantity_Text(sums.quantity));
    put(Edit_Subtotal, Price_Text(sums.subtotal));
    put(Edit_SubTotal1, Price_Text(sums.net));
    if (Discount_Rate_Drives) Set_Order_Discount_Term(Price_Text(sums.lineDiscounts));
    put(Edit_Tax_Rate, Price_Text(taxRate));
    put(Edit_Tax, Price_Text(sums.taxes));
    put(Edit_Point, Price_Text(sums.points));
    put(Edit_Total, Price_Text(total));
    put(Edit_Shipping, Price_Text(shipping));
    // The box now holds the computed quantity, so Apply_Pending_Edits has no typed one left to
    // handle.
    m_quantityTyped = false;
    // Caption.
    if (MenuItem_Show_Title->isChecked()) Set_Caption(QStringLiteral("销售开单") + Caption_Totals_Text());
    // Back to the item entry.
    Focus_Barcode();
    Key_Hold_Ms = 30;
}

QString Tform_sales::Caption_Totals_Text() const
{
    // Built from the texts of the boxes, not from the sums, so the boxes must be filled first;
    // Sum_Totals sets the caption after them for that reason.
    QString text = Sales_Caption_Totals(Caption_Padding, Edit_Quantity->text(), Edit_Total->text());
    if (MenuItem_ji_suan_qi->isChecked())
        text += Discount_Calculator_Text(Edit_Subtotal->text(), m_sale.terms.rate,
                                         Settings().Discount_Type);
    return text;
}

// ============================================================================
// Totals edits and echo
// ============================================================================

void Tform_sales::Edit_QuantityExit()
{
    // Leaving the box only rewrites its text in the quantity format. No line of the sale is
    // changed here.
    m_quantityTyped = false;
    Edit_Quantity->setText(Quantity_Text(Text_To_Currency(Edit_Quantity->text())));
}

bool Tform_sales::Take_Typed_Shipping()
{
    // Dropped before a message can open, so a totals pass running meanwhile does not take the same
    // text a second time.
    m_shippingTyped = false;
    // The box's kind: a shipping fee (never below zero, no more than a sale holds).
    Currency fee = Text_To_Currency(Edit_Shipping->text());
    const QString refusal = Box_Value_Refusal(Edit_Shipping);
    if (!refusal.isEmpty()) {
        Show_Message(refusal);
        fee = Currency();
    }
    // Set after a refusal too: with an earlier fee of 10 and a refused entry, the sale goes on
    // with a fee of 0, not 10. The return value tells the caller which case it was.
    Set_Shipping_Term(fee);
    return refusal.isEmpty();
}

bool Tform_sales::Edit_ShippingExit()
{
    const bool taken = Take_Typed_Shipping();
    // The fee is part of the total, so the total box is renewed only after the term has been set.
    Edit_Total->setText(Price_Text(Lines_Total()));
    if (Look().Edit_Exit_Color.isValid()) Color_On_Exit(Edit_Shipping, Look().Edit_Exit_Color);
    return taken;
}

bool Tform_sales::Apply_Pending_Edits()
{
    // A refused fee stops the caller's command. The typed flag is already down by then, so a
    // second call passes, with the fee at 0, unless something new is typed. The quantity box waits
    // until the fee is accepted.
    if (m_shippingTyped && !Edit_ShippingExit()) return false;
    if (m_quantityTyped) Edit_QuantityExit();
    return true;
}

void Tform_sales::Edit_TaxChange()
{
    const Currency subtotal = Text_To_Currency(Edit_Subtotal->text());
    // A zero subtotal would be a division by zero below; an empty tax box leaves the rate as it
    // stands.
    if (Edit_Tax->text().trimmed().isEmpty() || subtotal.isZero()) return;
    const Currency tax = Text_To_Currency(Edit_Tax->text());
    // Works the rate back from the amount: a tax of 13 on a subtotal of 200 gives 13 / 200 * 100 =
    // 6.5 percent.
    Edit_Tax_Rate->setText(Price_Text(tax / subtotal * Currency::fromInt(100)));
}

void Tform_sales::Edit_TotalChange()
{
    // Copied before the check for empty text, so clearing the box clears the big total too.
    Panel_Total->setText(Edit_Total->text());
    if (Edit_Total->text().trimmed().isEmpty()) return;
    // While the payment window exists the customer display is left alone. Otherwise it is blanked
    // first, then given the new total with its lamp.
    if (Settings().Display_Enabled && !Find_Component(QStringLiteral("form_payment"))) {
        Customer_Display_Show(Settings().Display_Port, QString(), Lamp_Blank, Settings().Display_Baud);
        Customer_Display_Show(Settings().Display_Port, Edit_Total->text(), Lamp_Total, Settings().Display_Baud);
    }
    if (MenuItem_Show_Title->isChecked()) Set_Caption(QStringLiteral("销售开单") + Caption_Totals_Text());
    // Comes last on purpose: without lines the plain title replaces the one with totals set just
    // above.
    if (MemDataset_Sales->IsEmpty()) Set_Caption(QStringLiteral("销售开单"));
}

void Tform_sales::MenuItem_Show_TitleClick()
{
    // The mark is flipped first, because both the stored setting and the caption below read its
    // new state.
    MenuItem_Show_Title->setChecked(!MenuItem_Show_Title->isChecked());
    TIniFile(Program_Path(QStringLiteral("Privates\\colors.ini")))
        .WriteBool(QStringLiteral("set"), QStringLiteral("showtitle"), MenuItem_Show_Title->isChecked());
    if (MemDataset_Sales->IsEmpty() || !MenuItem_Show_Title->isChecked())
        Set_Caption(QStringLiteral("销售开单"));
    else
        Set_Caption(QStringLiteral("销售开单") + Sales_Caption_Totals(Caption_Padding, Edit_Quantity->text(),
                                                                   Edit_Total->text()));
}

// ============================================================================
// Rounding of the total
// ============================================================================

void Tform_sales::Round_Total_Command(int roundingType)
{
    // The total the lines come to, rounded; the difference is an order
    // discount over the discountable lines.
    if (!MemDataset_Sales->Active() || MemDataset_Sales->IsEmpty() || Lines_Total().isZero()) return;
    // A rounding has no typed amount, so zero is passed and roundingType alone carries the choice.
    // A zero total was turned away above.
    Apply_Order_Total(Order_Change::Rounding, Currency(), roundingType, false);
    Focus_Barcode();
}

// These six commands differ only in the number handed to Apply_Order_Total, so the numbers must
// stay in step with what it expects.
void Tform_sales::MenuItem_SiShe_FenClick() { Round_Total_Command(0); }
void Tform_sales::MenuItem_SiShe_JiaoClick() { Round_Total_Command(1); }
void Tform_sales::MenuItem_SiShe_YuanClick() { Round_Total_Command(2); }
void Tform_sales::MenuItem_MoLing_FenClick() { Round_Total_Command(3); }
void Tform_sales::MenuItem_MoLing_JIaoClick() { Round_Total_Command(4); }
void Tform_sales::MenuItem_MoLing_YuanClick() { Round_Total_Command(5); }

void Tform_sales::MenuItem_Zheng_TiClick()
{
    // The running sale changes at once and the choice is then stored: 1 for rounding the whole, 2
    // for rounding line by line.
    Set_Per_Line_Rounding_Term(false);
    TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini"))).WriteInteger(QStringLiteral("set"), QStringLiteral("QuZheng"), 1);
}

void Tform_sales::MenuItem_Mei_XiangClick()
{
    Set_Per_Line_Rounding_Term(true);
    TIniFile(Program_Path(QStringLiteral("Privates\\panelshow.ini"))).WriteInteger(QStringLiteral("set"), QStringLiteral("QuZheng"), 2);
}
