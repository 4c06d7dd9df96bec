#pragma once
// The sales slip (销售单) of the open sale: "reports\sales.lrf" filled from the
// sale and the shop's settings, printed straight away (Print_Order_Without_Preview)
// or shown in the report preview. One filler serves the payment window (F7
// preview, the slip settles) and the sales window's "打印预览".
#include "checkout/open_sale.h"
#include "core/currency.h"

#include <QString>
#include <optional>

class Tform_payment;

// The totals of a credit sale: with a non-zero debt the slip prints
// " 应收: " total "   已付: " paid and " 欠款: " debt instead of the total
// in words and in figures.
struct Sales_Slip_Totals {
    Currency paid;
    Currency debt;   // negative; 0 for the plain totals
};

// What one sales slip says where the slips of the open sale, of a saved
// receipt and of a day's sale differ; the captions, the copy colours and the
// shop's name, address, phone and message are the same on each.
class ReportEngine;
struct Sales_Slip_Texts {
    const char* barcodeMemo = "Memo_TIAO_MA";   // the barcode caption's object in the template
    QString shop;                               // " 出货门店："
    QString number;                             // " 单据编号："
    QString customer;                           // " 客户名称："
    QString date;                               // " 供货日期："
    QString cashier;                            // "经手人："
    QString total;                              // the total as shown, in words and in figures
    Sales_Slip_Totals credit;                   // with a debt, paid and debt take the total's lines
    std::optional<QString> note;                // Memo_BEI_ZHU, only where the slip has one
};
// Sets the texts of a loaded slip template and its number formats (quantity,
// amount and price).
void Set_Sales_Slip_Texts(ReportEngine& report, const Sales_Slip_Texts& slip, const QString& moneyFormat,
                          const QString& quantityFormat);

// Fills and outputs the slip. The slip number is receiptNumber, or the
// number the next sale will take (S_LIU_SHUI_HAO_ID + 1, not reserved) when
// none is given. Silent and false without an installed printer; false with
// "找不到报表文件sales.lrf。" when the template is missing. True once the slip
// was printed or its preview closed.
bool Print_Sales_Slip(Open_Sale& sale, const Sales_Slip_Totals& totals = {},
                      std::optional<int> receiptNumber = std::nullopt);

// The payment window's slip: the window stops staying on top (every call);
// then, for a sale of the open sales window, the slip with the window's
// Payment_Paid_Amount and Payment_Debt_Amount as totals, which are cleared
// once the slip is out. Nothing without a printer, without the sales window
// or for a member top-up (the amounts are kept then, and when the template
// is missing).
void Print_Sales_Order(Tform_payment& payment, std::optional<int> receiptNumber = std::nullopt);
