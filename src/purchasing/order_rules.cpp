/*
 * Holds the sign, scan, total and refusal rules as functions of their arguments alone, so the
 * entry window and the save arrive at the same signed quantity.
 */
#include "purchasing/order_rules.h"

#include "core/unit_money.h"

QString Purchase_Document_Type(Order_Mode mode)
{
    return mode == Order_Mode::Purchase ? QStringLiteral("进货单") : QStringLiteral("退货单");
}

Currency Signed_Quantity(Currency quantity, Order_Mode mode)
{
    // Taking the magnitude first makes signing repeatable: 5 and -5 both give -5 for a return.
    const Currency a = Abs_Money(quantity);
    return mode == Order_Mode::Purchase ? a : -a;
}

Currency Scanned_Quantity(std::optional<Currency> current, Currency q, Order_Mode mode)
{
    const Currency a = Abs_Money(q);
    if (!current) return mode == Order_Mode::Purchase ? a : -a;
    // The sum is not signed again: a purchase line at -3 scanned with 2 becomes -1, not 1.
    return mode == Order_Mode::Purchase ? *current + a : *current - a;
}

Order_Totals Sum_Order_Lines(const QList<Currency>& quantities, const QList<Currency>& amounts)
{
    Order_Totals t;
    for (const Currency& q : quantities) t.quantity += q;
    for (const Currency& a : amounts) t.amount += a;
    return t;
}

std::optional<Save_Refusal> Order_Save_Refusal(int lineCount, const QString& supplier, const QString& dateText,
                                               const QString& person)
{
    // The first failed check wins, so one message and one control to focus come back at a time.
    if (lineCount <= 0) return Save_Refusal{QStringLiteral("进货单为空，不能保存。"), QStringLiteral("Edit_Enter")};
    if (supplier.trimmed().isEmpty())
        return Save_Refusal{QStringLiteral("请选择供应商。"), QStringLiteral("ComboBox_Supplier")};
    if (dateText.trimmed().isEmpty())
        return Save_Refusal{QStringLiteral("请输入或选择进货日期。"), QStringLiteral("DateEdit1")};
    if (person.trimmed().isEmpty())
        return Save_Refusal{QStringLiteral("请输入或选择经手人。"), QStringLiteral("ComboBox_Person")};
    return std::nullopt;
}
