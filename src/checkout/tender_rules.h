#pragma once
// The arithmetic of the payment window's tender boxes, as plain functions:
// the change, its colour, what a box receives when it is entered, the caps of
// the card tenders, the stored-value checks, the acceptance test of a settle
// and which of the window's extra buttons are shown.
#include "core/currency.h"

#include <QString>

// The amount due and the seven tenders of one payment.
struct Tenders {
    Currency due;
    Currency cash;
    Currency creditCard;
    Currency debitCard;     // the WeChat box
    Currency cheque;        // the Alipay box
    Currency storedValue;
    Currency giftCard;
    Currency eAccount;

    Currency sum() const { return creditCard + cash + debitCard + cheque + storedValue + giftCard + eAccount; }
    // What the tenders exceed the amount due by (negative: a shortfall).
    Currency change() const { return sum() - due; }
};

enum class Change_Colour { Black, Blue, Green };
// Black for no change, blue for a shortfall, green for change to give.
Change_Colour Change_Colour_Of(Currency change);

// What a tender box receives when it is entered, from the amount due and the
// change as they stand: a complete payment (or a refund still short) puts
// the whole amount due into the box and empties the others; otherwise the box
// receives what is missing (the shortfall, or for a refund what is still to
// be paid out), replacing what it held.
struct Enter_Fill {
    bool clearOthers = false;
    Currency value;
};
Enter_Fill Amount_On_Enter(Currency due, Currency change);

// The cap of the credit card, WeChat and Alipay tenders: with a positive
// amount due the tender may not exceed it; with a negative one (a refund) it
// must lie between the amount due and 0. An amount due of 0 caps nothing.
bool Capped_Tender_Refused(Currency due, Currency value);

// The stored-value tender as leaving its box corrects it. memberLoaded: a
// sale whose sales window shows one member (balance is that member's JIN_E).
// A payment takes from the card: never a negative amount (a negative amount
// becomes 0, and a correction that would come out negative, from a negative
// balance or other tenders that already cover the amount due, gives 0 too),
// so a sale never tops a card up. A refund (a negative amount due) of a
// member's sale may go back to the card, up to what is refunded: an amount
// below the amount due becomes what the other tenders leave to refund.
struct Stored_Value_Fix {
    Currency value;
    QString message;   // empty when the amount stands
};
Stored_Value_Fix Check_Stored_Value(const Tenders& t, bool memberLoaded, Currency balance, bool overdraftAllowed);
// The one check of a stored-value tender's sign, which the settle makes
// again before anything is written: "" when it may stand, else the refusal.
// A negative tender stands only as a refund to the card of the sale's
// member (member: the sale has one), at most the amount due.
QString Stored_Value_Sign_Refusal(const Tenders& t, bool member);

// The acceptance test of every settle: the tenders cover the amount due, and
// a refund (negative amount due) is paid out exactly.
bool Settle_Accepts(Currency due, Currency change);

// "自动将找零存入会员账户(F11)" of a sale with a member card: shown while the
// cash alone exceeds the amount due and there is change.
bool Save_Change_Shown(Currency due, Currency cash, Currency change);
// The credit button for an operator who may sell on credit: shown while a
// positive amount due is not covered.
bool Debt_Button_Shown(Currency due, Currency change);

// The messages of the tender checks.
extern const QString Short_Payment_Text;          // "实收金额不足，不能结账，请重新输入。"
extern const QString Credit_Card_Cap_Text;        // "信用卡金额不能大于应收金额。"
extern const QString WeChat_Cap_Text;             // "微信金额不能大于应收金额。"
extern const QString Alipay_Cap_Text;             // "支付宝金额不能大于应收金额。"
extern const QString Balance_Short_Text;          // "会员卡余额不足。"
extern const QString Balance_Over_Due_Text;       // "会员卡支付金额不能大于应收。"
extern const QString Balance_Negative_Text;       // "会员卡支付金额不能小于0。"

// The count-card deduction of the sales window: the answer typed for the
// count against the uses left on the card. An empty text lets it go ahead
// with *times set; otherwise the refusal to show. A count that is not a
// whole number above 0 is refused, so a negative count can never add uses.
QString Times_Deduction_Refusal(const QString& answer, Currency available, int* times);
extern const QString Times_None_Left_Text;     // "会员可用次数小于等于0，不能扣减。"
extern const QString Times_Invalid_Text;       // "扣减数数不正确，请重新操作!"
extern const QString Times_Too_Many_Text;      // "扣减次数大于会员可用次数，请重新操作!"
