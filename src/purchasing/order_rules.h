#pragma once
// The rules of a purchase order's lines and of its save, as plain functions
// without widgets: the sign of a quantity by the document type, which line a
// scanned item accumulates on, the totals of the lines.
#include "core/currency.h"
#include "window_base/document_entry.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// Document types of a purchase order (the index of ComboBox_Mode).
enum class Order_Mode { Purchase = 0, Return = 1 };

// "进货单" / "退货单".
QString Purchase_Document_Type(Order_Mode mode);

// A purchase never holds a negative quantity, a return never a positive one.
Currency Signed_Quantity(Currency quantity, Order_Mode mode);

// Quantity of a line after a scan of q: a new line gets |q| (purchase) or
// -|q| (return); a line found by the accumulate rule gets its quantity plus
// |q| (purchase) or minus |q| (return).
Currency Scanned_Quantity(std::optional<Currency> current, Currency q, Order_Mode mode);

// Quantity and amount sums of the lines.
struct Order_Totals {
    Currency quantity;
    Currency amount;
};
Order_Totals Sum_Order_Lines(const QList<Currency>& quantities, const QList<Currency>& amounts);

// One line of a purchase order as the save writes it. Prices and the
// quantity are unset when the line's field is empty.
struct Order_Line {
    QVariant id1;    // the item row's ID (int), invalid when none
    QString tiaoMa, pinMing, huoHao, leiBie, cangKu, pinPai, danWei, guiGe, yanSe, chiMa, chanDi, caiZhi, beiZhu;
    std::optional<Currency> lingShouJia, huiYuanJia, jinJia, shuLiang;
    bool operator==(const Order_Line&) const = default;
};

// What the save reads of the entry page's header.
struct Order_Header {
    Order_Mode mode = Order_Mode::Purchase;
    QString supplier;     // trimmed
    QDate date;
    QString person;       // trimmed
    QString warehouse;    // the warehouse the matching is limited to; empty: every warehouse
    bool updateStock = true;
    bool updateCost = false;
    bool updateRetail = false;
    bool updateMember = false;
    bool operator==(const Order_Header&) const = default;
};

// The refusal of a save before anything is asked: the message and the name
// of the control to focus, or nothing when the order may be saved.
struct Save_Refusal {
    QString message;
    QString focus;
};
std::optional<Save_Refusal> Order_Save_Refusal(int lineCount, const QString& supplier, const QString& dateText,
                                               const QString& person);
