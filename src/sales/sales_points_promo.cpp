// Typed points spread over the sale's lines, and promo codes applied through
// the order discount.
#include "sales/unit_sales.h"

#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/lookup_sql.h"
#include "core/lookup_statements.h"
#include "core/unit_money.h"
#include "sale_model/sale_order_rules.h"
#include "sales/sales_window_helpers.h"
#include "window_base/main_window_link.h"
#include "widgets/window_reads.h"

#include <memory>

#include <QLineEdit>

using namespace Sales_Window_Detail;

// Shares the points out again only when the typed sum differs from what the lines already carry:
// with 30 typed and 30 on the lines, their shares stay as they are.
void Tform_sales::Edit_PointExit()
{
    // Done before the early returns below, so the colour also changes on an empty sale; a
    // read-only box is left alone.
    if (!Edit_Point->isReadOnly() && Look().Edit_Exit_Color.isValid()) Color_On_Exit(Edit_Point, Look().Edit_Exit_Color);
    const Currency typed = Text_To_Currency(Edit_Point->text());
    if (m_sale.lines.isEmpty()) return;
    if (typed == Sum_Sale_Lines(m_sale).points) return;
    Take_Line_Result(Share_Sale_Points(Sale_Now(), typed));
}

void Tform_sales::Apply_Promo_Code()
{
    // The code entered is the sale's while it is applied.
    const QString code = Edit_Promo_Code->text().trimmed();
    Set_Promo_Code_Term(code);
    // Every return from here on goes through done, so neither a refused nor a finished code stays
    // in the sale's terms.
    auto done = [this] {
        Set_Promo_Code_Term(QString());
        Focus_Barcode();
    };
    // Read off the window's thread (widgets/window_reads.h); given up,
    // nothing is applied.
    auto rows = std::make_shared<Lookup_Rows>();
    const QVariant name = Lookup_Sql::Text(code);
    // The lambda shares ownership of rows, so a read still running after this method has returned
    // has somewhere to write.
    if (!Read_Waiting(this, [rows, name](Connection& c) { *rows = Read_Small(c, Lookup_Sql::Promo_Code_By_Name, {name}, 2); }))
        return done();
    TZQuery* q = ZQuery_YOU_HUI_MA_BIAO;
    q->SetSQL(Lookup_Sql::Promo_Code_By_Name);
    q->Open_Rows_Read_Elsewhere(rows->fields, std::move(rows->rows), false);
    // No match and several matches are refused alike, since the terms below are taken from a
    // single row.
    if (q->RecordCount() != 1) {
        Show_Message(QStringLiteral("无效的优惠码。"));
        return done();
    }
    const Currency total = Lines_Total();
    const Currency threshold = q->FieldByName(QStringLiteral("TIAO_JIAN"))->AsCurrency();
    const Currency amount = q->FieldByName(QStringLiteral("JIN_E"))->AsCurrency();
    const Currency rate = q->FieldByName(QStringLiteral("ZHE_KOU_LV"))->AsCurrency();
    // Every line is marked with the code. A free gift and a tax-free line
    // keep their mark in the note.
    auto markLines = [&] {
        if (!m_sale.lines.isEmpty()) Take_Line_Result(Mark_Sale_Promo_Code(Sale_Now(), code));
    };
    if (total < threshold) {
        Show_Message(QStringLiteral("当前销售金额未达到优惠码条件，不能优惠。"));
        return done();
    }
    // The total has reached the threshold here. With a JIN_E of 5 and a multiple of 2 the offer is
    // 10.
    const Currency offer = amount * Currency::fromInt(Promo_Multiple(total, threshold));
    if (!amount.isZero()
        && Ask(Promo_Amount_Question(offer), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::Yes,
               DialogIcon::Question)
               == DialogAnswer::Yes) {
        // Apply_Typed_Discount takes no argument, so the flag and the box have to be set before it
        // is called.
        Discount_Rate_Drives = false;
        Edit_Discount->setText(Price_Text(offer));
        Apply_Typed_Discount();
        markLines();
    }
    // Asked whatever the answer about the amount was, so a code with both values can lead to both
    // steps, the amount first.
    if (!rate.isZero()
        && Ask(Promo_Rate_Question(rate), QStringLiteral("确认"), DialogButtons::YesNo, DialogDefault::Yes,
               DialogIcon::Question)
               == DialogAnswer::Yes) {
        Discount_Rate_Drives = true;
        Edit_Discount_Rate->setText(rate.toPlainString());
        Apply_Typed_Rate();
        markLines();
    }
    done();
}
