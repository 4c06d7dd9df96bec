/*
 * Judges and corrects payment amounts by sign and size alone, without reading widgets or the
 * database. A negative amount due is a refund and a negative change a shortfall. Checks that
 * return text use an empty one for acceptance, and Check_Stored_Value takes its verdict on
 * negative amounts from Stored_Value_Sign_Refusal.
 */
#include "checkout/tender_rules.h"

const QString Short_Payment_Text = QStringLiteral("实收金额不足，不能结账，请重新输入。");
const QString Credit_Card_Cap_Text = QStringLiteral("信用卡金额不能大于应收金额。");
const QString WeChat_Cap_Text = QStringLiteral("微信金额不能大于应收金额。");
const QString Alipay_Cap_Text = QStringLiteral("支付宝金额不能大于应收金额。");
const QString Balance_Short_Text = QStringLiteral("会员卡余额不足。");
const QString Balance_Over_Due_Text = QStringLiteral("会员卡支付金额不能大于应收。");
const QString Balance_Negative_Text = QStringLiteral("会员卡支付金额不能小于0。");

Change_Colour Change_Colour_Of(Currency change)
{
    if (change.isZero()) return Change_Colour::Black;
    return change < Currency() ? Change_Colour::Blue : Change_Colour::Green;
}

Enter_Fill Amount_On_Enter(Currency due, Currency change)
{
    const Currency zero;
    if (due >= zero) {
        if (change >= zero) return {true, due};
        // Due 100 with 70 tendered has change -30, so the box receives 30.
        return {false, -change};
    }
    // For a refund the signs turn round: due -50 with -20 paid out has change 30, so the box
    // receives -30. Paying out -60 gives change -10, and the box takes the whole -50.
    if (change >= zero) return {false, -change};
    return {true, due};
}

bool Capped_Tender_Refused(Currency due, Currency value)
{
    const Currency zero;
    if (due > zero) return value > due;
    if (due < zero) return value > zero || value < due;
    return false;
}

namespace {

// What the tenders other than the stored value come to.
Currency Others_Than_Stored_Value(const Tenders& t)
{
    return t.cash + t.creditCard + t.debitCard + t.cheque + t.eAccount + t.giftCard;
}

} // namespace

QString Stored_Value_Sign_Refusal(const Tenders& t, bool member)
{
    const Currency zero;
    if (t.storedValue >= zero) return QString();
    // An amount due of 0 is no refund, so a negative tender is refused there too.
    if (!member || t.due >= zero) return Balance_Negative_Text;
    if (t.storedValue < t.due) return Balance_Over_Due_Text;
    return QString();
}

Stored_Value_Fix Check_Stored_Value(const Tenders& t, bool memberLoaded, Currency balance, bool overdraftAllowed)
{
    const Currency zero;
    Stored_Value_Fix fix{t.storedValue, QString()};
    if (fix.value < zero) {
        const QString refusal = Stored_Value_Sign_Refusal(t, memberLoaded);
        if (refusal.isEmpty()) return fix;
        // The two refusals are told apart by their text, so these constants must stay different.
        if (refusal == Balance_Negative_Text) return {zero, refusal};
        // More than the refund: what the other tenders leave to refund.
        Currency left = t.due - Others_Than_Stored_Value(t);
        // Keeps the correction between the amount due and 0. With due -50, cash -20 leaves -30;
        // cash -70 would leave 20, cut to 0; cash 10 would leave -60, raised to -50.
        if (left > zero) left = zero;
        if (left < t.due) left = t.due;
        return {left, refusal};
    }
    if (!memberLoaded) return fix;
    if (!overdraftAllowed) {
        if (fix.value > balance) fix = {balance, Balance_Short_Text};
    } else if (t.due > zero && fix.value > t.due) {
        // Due 100, cash 30 and a stored value of 120 give 70.
        fix = {t.due - Others_Than_Stored_Value(t), Balance_Over_Due_Text};
    }
    // A balance of -5 would otherwise become the tender; the amount turns 0 and the message stays.
    if (fix.value < zero) fix.value = zero;
    return fix;
}

bool Settle_Accepts(Currency due, Currency change)
{
    const Currency zero;
    return (due >= zero || change == zero) && change >= zero;
}

// Cash is compared alone: due 100 with cash 60 and card 50 has change 10, yet the box stays
// hidden.
bool Save_Change_Shown(Currency due, Currency cash, Currency change) { return cash > due && !change.isZero(); }

bool Debt_Button_Shown(Currency due, Currency change) { return due > Currency() && change < Currency(); }

const QString Times_None_Left_Text = QStringLiteral("会员可用次数小于等于0，不能扣减。");
const QString Times_Invalid_Text = QStringLiteral("扣减数数不正确，请重新操作!");
const QString Times_Too_Many_Text = QStringLiteral("扣减次数大于会员可用次数，请重新操作!");

QString Times_Deduction_Refusal(const QString& answer, Currency available, int* times)
{
    if (available <= Currency()) return Times_None_Left_Text;
    bool ok = false;
    // Empty text, "1.5" and numbers too large for an int all leave ok false.
    const int n = answer.trimmed().toInt(&ok);
    if (!ok || n <= 0) return Times_Invalid_Text;
    if (Currency::fromInt(n) > available) return Times_Too_Many_Text;
    if (times) *times = n;
    return QString();
}
