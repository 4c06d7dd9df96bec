#include "checkout/settle.h"

#include "core/db_helpers.h"
#include "core/document.h"
#include "core/os_helpers.h"
#include "core/document_send.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "sale_model/sale_rules.h"

#include <algorithm>

const QString Top_Up_No_Member_Text = QStringLiteral("会员不存在，不能充值。");
const QString Gift_Card_Short_Text = QStringLiteral("礼品卡余额不足。");
const QString Debt_Table_Missing_Text = QStringLiteral("欠账表不存在，不能欠账结账。");
const QString Refund_No_Member_Text = QStringLiteral("会员不存在，不能退款到会员卡。");
const QString Settle_Outcome_Unknown_Text =
    QStringLiteral("结账时与数据库的连接中断了，还不能确定本单是否已经保存。请在数据库服务器恢复后再按结账：已经保存的单不会重复保存。");
const QString Earlier_Settle_Pending_Text =
    QStringLiteral("上一次结账还没有结束，还不能确定本单是否已经保存，请稍后再按结账。");

namespace {

// What the sale (or the top-up) comes to: a sale's own total, as the open
// sale gave it; a top-up's the amount due typed.
Currency Amount_Due(const Settle_Request& r)
{
    return r.businessType == 0 && r.sale ? r.sale->total : r.payment.amounts.due;
}

Payment_Row paymentRow(const Settle_Request& r, int receiptNumber)
{
    const Settle_Payment& p = r.payment;
    const Tenders& t = p.amounts;
    Payment_Row row;
    row.businessType = r.businessType;
    row.receiptNumber = receiptNumber;
    row.memberCard = r.paymentMemberCard;
    row.cash = t.cash;
    row.creditCard = t.creditCard;
    row.creditCardNo = p.creditCardNo.trimmed();
    row.debitCard = t.debitCard;
    row.debitCardNo = p.debitCardNo.trimmed();
    row.cheque = t.cheque;
    row.chequeNo = p.chequeNo.trimmed();
    row.giftCard = t.giftCard;
    row.giftCardNo = p.giftCardNo.trimmed();
    row.storedValue = t.storedValue;
    row.storedValueCardNo = p.storedValueCardNo.trimmed();
    row.eAccount = t.eAccount;
    row.eAccountNo = p.eAccountNo.trimmed();
    row.due = Amount_Due(r);
    row.change = p.change;
    if (r.debt) {
        // The debt is counted as cash; nothing is left to give back.
        row.cash = row.cash + Abs_Money(r.debt->amount);
        row.change = Currency();
    }
    row.cashier = r.employee;
    row.salesman = r.salesman;
    row.till = r.tillId;
    row.shop = r.shopName;
    row.time = r.saleTime;
    row.note = QString();
    if (r.sale) {
        row.date = r.sale->date;
        row.warehouse = r.sale->warehouse;
    } else {
        row.date = r.saleTime.date();
    }
    return row;
}

void writeSale(Connection& c, const Settle_Request& r, const Settle_Sale& s, int receiptNumber, Settle_Result& result)
{
    const Tenders& t = r.payment.amounts;
    if (s.memberId) {
        const bool guard = t.storedValue > Currency() && !r.memberOverdraftAllowed;
        const int changed = Apply_Member_Sale(c, *s.memberId, t.storedValue, s.points, s.quantity, s.total,
                                              r.saleTime.date().toString(Program_Date_Formats().shortDate), guard);
        if (changed == 0 && guard) throw Settle_Refused(Balance_Short_Text);
        // A refund to the card never goes nowhere.
        if (changed == 0 && t.storedValue < Currency()) throw Settle_Refused(Refund_No_Member_Text);
        if (changed > 0) {
            if (const auto m = Read_Member(c, *s.memberId))
                result.levelCrossed = Apply_Member_Level(c, *s.memberId, m->spend, s.total);
            result.member = Read_Member(c, *s.memberId);
        }
    }
    if (s.shipping) {
        Shipping_Row ship;
        ship.receiptNumber = receiptNumber;
        ship.total = s.total;
        ship.quantity = s.quantity;
        ship.details = *s.shipping;
        ship.sendDate = Shipping_Date(*s.shipping, r.saleTime.date());
        ship.fee = s.shippingFee;
        ship.warehouse = s.warehouse;
        ship.time = r.saleTime;
        Insert_Shipping_Row(c, ship);
    }
    Sale_Line_Common common;
    common.receiptNumber = receiptNumber;
    common.memberCard = s.memberCard;
    common.shippingFee = s.shippingFee;
    common.cashier = s.cashier;
    common.till = s.till;
    common.shop = r.shopName;
    common.businessType = r.businessType;
    common.time = r.saleTime;
    Sale_Line_Writer writer(c);
    for (const Sale_Line_Values& line : s.lines) writer.insertLine(common, line);
    // The stock rows are changed in the order of their ids, so that two
    // tills selling the same items always lock them in the same order.
    QList<std::pair<int, Currency>> stock;
    for (const Sale_Line_Values& line : s.lines)
        if (line.itemId.isValid() && !line.itemId.isNull()) stock.append({line.itemId.toInt(), line.quantity});
    std::stable_sort(stock.begin(), stock.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, quantity] : stock) writer.changeStock(id, quantity);
}

void writeAll(Connection& c, const Settle_Request& r, int receiptNumber, Settle_Result& result)
{
    const Payment_Row pay = paymentRow(r, receiptNumber);
    if (r.debt) {
        // Without its table the debt would be lost while the sale counts it
        // as cash: the sale is refused instead.
        if (!Table_Exists(c, QStringLiteral("QIAN_ZHANG_BIAO"))) throw Settle_Refused(Debt_Table_Missing_Text);
        Debt_Row d;
        d.businessType = r.businessType;
        d.receiptNumber = receiptNumber;
        d.debtor = r.debt->debtor;
        d.phone = r.debt->phone;
        d.address = r.debt->address;
        d.cashier = r.employee;
        d.amount = r.debt->amount;
        d.time = r.saleTime;
        d.shop = r.shopName;
        d.till = r.tillId;
        Insert_Debt_Row(c, d);
    }
    if (r.changeToMember > Currency() && r.sale && r.sale->memberId) {
        if (Add_Member_Balance(c, *r.sale->memberId, r.changeToMember) > 0)
            Insert_Payment_Row(c, Change_Credit_Row(pay, r.changeToMember));
    }
    Insert_Payment_Row(c, pay);
    const Settle_Payment& p = r.payment;
    if (!p.giftCardNo.trimmed().isEmpty() && p.giftCardId && !p.amounts.giftCard.isZero()) {
        if (Reduce_Gift_Card(c, *p.giftCardId, p.amounts.giftCard) == 0) throw Settle_Refused(Gift_Card_Short_Text);
    }
    if (r.businessType == 0 && r.sale) writeSale(c, r, *r.sale, receiptNumber, result);
    if (r.businessType == 1 && r.topUp) {
        if (Apply_Member_Top_Up(c, r.topUp->memberId, r.topUp->balance, r.topUp->times) == 0)
            throw Settle_Refused(Top_Up_No_Member_Text);
        result.member = Read_Member(c, r.topUp->memberId);
    }
}

} // namespace

Settle_Result Write_Settlement(Connection& c, const Settle_Request& r)
{
    // No tender beyond what a money box holds is stored, whatever filled it.
    const Tenders& t = r.payment.amounts;
    for (const Currency v : {t.cash, t.creditCard, t.debitCard, t.cheque, t.storedValue, t.giftCard, t.eAccount})
        if (const QString refusal = Line_Value_Refusal(Line_Value::Amount, v.toDouble(), QStringLiteral("金额"));
            !refusal.isEmpty())
            throw Settle_Refused(refusal);
    // A negative stored value is a refund to the card of the sale's member,
    // no more than the refund; it is added back to the balance below.
    if (const QString refusal =
            Stored_Value_Sign_Refusal(t, r.businessType == 0 && r.sale && r.sale->memberId.has_value());
        !refusal.isEmpty())
        throw Settle_Refused(refusal);
    if (r.businessType == 1) {
        if (!r.topUp || r.topUp->typedCard.trimmed().toLower() != r.topUp->memberCard.trimmed().toLower())
            throw Settle_Refused(Top_Up_No_Member_Text);
    }
    // A request sent again keeps its mark, and first tries the number its
    // earlier settle took. The number is taken once: the generator is not
    // undone by a rollback, so a rerun keeps the number it already owns; a
    // number met stored already by another sale is drawn anew (the road of
    // every document's number, core/document_send.h).
    Document_Send send(r.earlier && !r.earlier->mark.isNull() ? r.earlier->mark : Document_Mark::New());
    if (r.earlier && r.earlier->receiptNumber > 0) send.Keep_Number(0, Document_Numbers::Receipt(), r.earlier->receiptNumber);
    const Document_Mark mark = send.Mark();
    Settle_Result result;
    Document_Write written;
    try {
        written = Write_Document(c, send, [&](int) -> qint64 {
            result = Settle_Result();
            const int receiptNumber = r.businessType == 0 ? int(send.Number(0, c, Document_Numbers::Receipt())) : 0;
            result.receiptNumber = receiptNumber;
            writeAll(c, r, receiptNumber, result);
            return receiptNumber;
        });
    } catch (const Document_Pending&) {
        // The earlier settle's attachment is still listed: its
        // transaction may still end either way.
        throw Settle_Refused(Earlier_Settle_Pending_Text);
    } catch (const Document_Outcome_Unknown& e) {
        throw Settle_Outcome_Unknown(Settle_Outcome_Unknown_Text, Settle_Earlier{int(send.Drawn(0).value_or(0)), e.mark()});
    }
    if (written.storedBefore) {
        // Stored by the earlier settle: nothing written now.
        result = Settle_Result();
        result.storedBefore = true;
        result.receiptNumber = int(written.reference);
        if (r.businessType == 0 && r.sale && r.sale->memberId) result.member = Read_Member(c, *r.sale->memberId);
        if (r.businessType == 1 && r.topUp) result.member = Read_Member(c, r.topUp->memberId);
    }
    result.attempts = written.attempts;
    result.mark = mark;
    return result;
}
