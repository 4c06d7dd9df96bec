/*
 * Fills the sales slip template from the open sale and the shop's settings, then prints it or
 * shows a preview. The payment window's entry passes its paid and debt amounts to the general one,
 * which loads the template, binds the sale's lines, finds a slip number and collects the texts.
 * The shared filler then writes those texts and the number formats into the report, so the
 * template must be loaded before it is called. A false result means no slip came out, and the
 * payment window's amounts then stay as they were.
 */
#include "checkout/sales_slip.h"

#include "checkout/unit_payment.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/os_helpers.h"
#include "widgets/settings_cache.h"
#include "core/unit_money.h"
#include "platform/report/report_dataset_source.h"
#include "platform/report/report_engine.h"
#include "widgets/progress_window.h"
#include "widgets/window_reads.h"

#include <QApplication>
#include <QPair>

#include <memory>

namespace {

// A field the dataset lacks reads as empty text, so callers can't tell it from an empty value.
QString fieldText(const TDataSet& ds, const char* field)
{
    const TField* f = ds.FindField(QLatin1String(field));
    return f ? f->AsString() : QString();
}

} // namespace

void Set_Sales_Slip_Texts(ReportEngine& report, const Sales_Slip_Texts& slip, const QString& moneyFormat,
                          const QString& quantityFormat)
{
    QString words = QStringLiteral(" 合计(大写)：") + Amount_In_Chinese_Words(slip.total);
    QString figures = QStringLiteral(" 合计(小写)：") + slip.total;
    // Any non-zero debt replaces both total lines. With a total of "100.00", 70 paid and a debt of
    // -30, the first line gives 100.00 due and 70 paid, and the second shows the debt with its
    // minus sign. Paid and debt use the current money format, not the moneyFormat passed in, which
    // is for the line columns.
    if (!slip.credit.debt.isZero()) {
        words = QStringLiteral(" 应收: ") + slip.total + QStringLiteral("   已付: ")
              + Format_Money(Current_Money_Format(), slip.credit.paid);
        figures = QStringLiteral(" 欠款: ") + Format_Money(Current_Money_Format(), slip.credit.debt);
    }
    QList<QPair<const char*, QString>> texts = {
        {slip.barcodeMemo, QStringLiteral("条码")},
        {"Memo_PIN_MING", QStringLiteral("品名")},
        {"Memo_DAN_WEI", QStringLiteral("单位")},
        {"Memo_GUI_GE", QStringLiteral("规格")},
        {"Memo_SHOU_JIA", QStringLiteral("单价")},
        {"Memo_SHU_LIANG", QStringLiteral("数量")},
        {"Memo_JIN_E", QStringLiteral("金额")},
        {"Memo_BAI_LIAN", QStringLiteral("白联：财务")},
        {"Memo_HONG_LIAN", QStringLiteral("红联：客户")},
        {"Memo_HUANG_LIAN", QStringLiteral("黄联：库房")},
        {"Memo_CHU_HUO_CANG_KU", QStringLiteral(" 出货门店：") + slip.shop},
        {"Memo_DAN_JU_BIAN_HAO", QStringLiteral(" 单据编号：") + slip.number},
        {"Memo_KE_HU_MING_CHENG", QStringLiteral(" 客户名称：") + slip.customer},
        {"Memo_GONG_HUO_RI_QI", QStringLiteral(" 供货日期：") + slip.date},
        {"Memo_GONG_HUO_DAN_WEI", QStringLiteral("供货单位：  ")},
        {"Memo_GONG_HUO_DAN_WEI1", Settings().Shop_Name.trimmed()},
        {"Memo_JING_SHOU_REN", QStringLiteral("经手人：  ")},
        {"Memo_JING_SHOU_REN1", slip.cashier.trimmed()},
        {"Memo_DI_ZHI", QStringLiteral("地址：")},
        {"Memo_DI_ZHI1", Settings().Shop_Address.trimmed()},
        {"Memo_DIAN_HUA", QStringLiteral("电话：")},
        {"Memo_DIAN_HUA1", Settings().Shop_Phone.trimmed()},
        {"Memo_DA_XIE", words},
        {"Memo_XIAO_XIE", figures},
        {"Memo_XIN_XI", Settings().Receipt_Message},
        {"Memo_Title", Settings().Shop_Name + QStringLiteral("销售单")},
    };
    // Without a note the object is not touched and keeps whatever text the template gives it; an
    // empty note blanks it.
    if (slip.note) texts.append({"Memo_BEI_ZHU", *slip.note});
    for (const auto& [name, text] : texts) report.setText(QString::fromLatin1(name), text);
    report.setNumberFormat(QStringLiteral("Memo_SHU_LIANG_VALUE"), quantityFormat);
    report.setNumberFormat(QStringLiteral("Memo_JIN_E_VALUE"), moneyFormat);
    report.setNumberFormat(QStringLiteral("Memo_SHOU_JIA_VALUE"), moneyFormat);
}

bool Print_Sales_Slip(Open_Sale& sale, const Sales_Slip_Totals& totals, std::optional<int> receiptNumber)
{
    if (Installed_Printer_List().isEmpty()) return false;
    ReportEngine frReport1;
    if (!frReport1.load(QStringLiteral("sales.lrf"))) return false;
    TDataSet& lines = sale.Sale_Lines();
    // The report reads the sale's own table through this local source, so printing or preview has
    // to end before the function returns.
    ReportDataSetSource frDBDataSet_Sales(&lines);
    frReport1.setDataSource(QStringLiteral("frDBDataSet_Sales"), &frDBDataSet_Sales);

    // Date, cashier and total are taken here, ahead of the number's read, which may wait.
    const Sale_Settlement open = sale.Sale_For_Settlement();
    // The next sale's number, read off the window's thread (over the window
    // that asked for the slip); given up, no slip.
    int number = receiptNumber ? *receiptNumber : 0;
    if (!receiptNumber) {
        // Shared with the lambda, so that a read still running after the wait is given up would
        // write to memory that still exists.
        auto next = std::make_shared<int>(0);
        // With the generator at 41 the slip shows 42. The number is not taken, so the sale may
        // settle under another one if a different till settles first.
        const auto read = [next](Connection& c) { *next = Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO")) + 1; };
        if (QWidget* window = Waiting_Window()) {
            if (!Read_Waiting(window, read)) return false;
        } else {
            read(Shared_Connection());
        }
        number = *next;
    }
    // The customer: the member's name while one is looked up for a typed
    // card, the typed card while none is, the label alone otherwise.
    const QString card = sale.Member_Card_Text();
    const TDataSet* member = sale.Sale_Member(false);
    Sales_Slip_Texts slip;
    if (!card.isEmpty() && member) slip.customer = fieldText(*member, "XING_MING");
    if (!member) slip.customer = card;
    slip.barcodeMemo = "Memo_TIAO_MA1";
    slip.shop = Settings().Shop_Name;
    slip.number = QString::number(number);
    slip.date = open.saleDateText;
    slip.cashier = open.cashierText;
    slip.total = open.totalText;
    slip.credit = totals;
    // An empty note, not an absent one: the filler then clears the template's note text when the
    // sale has none.
    slip.note = QString();
    if (lines.Active() && !lines.IsEmpty()) {
        // The note comes from the line the table currently stands on, not from all lines; one of
        // blanks only counts as none.
        const QString n = fieldText(lines, "BEI_ZHU");
        if (!n.trimmed().isEmpty()) slip.note = n;
    }
    Set_Sales_Slip_Texts(frReport1, slip, Current_Money_Format(), Current_Quantity_Format());
    if (Settings().Print_Order_Without_Preview) frReport1.print();
    else frReport1.preview(QApplication::activeWindow());
    return true;
}

void Print_Sales_Order(Tform_payment& payment, std::optional<int> receiptNumber)
{
    payment.Make_Normal_Window();
    if (Installed_Printer_List().isEmpty()) return;
    Open_Sale* sale = Open_Sale_Window();
    // Business type 0 is a sale; a top-up has no sale lines to print.
    if (!sale || payment.Payment_Business_Type() != 0) return;
    if (!Print_Sales_Slip(*sale, {payment.Payment_Paid_Amount, payment.Payment_Debt_Amount}, receiptNumber)) return;
    // Cleared only after a slip came out. With the debt back at zero, the next slip shows the
    // plain totals unless the amounts are set again.
    payment.Payment_Paid_Amount = Currency();
    payment.Payment_Debt_Amount = Currency();
}
