#pragma once
// The settlement of one payment: everything a settle command of the payment
// window stores, written in ONE database transaction. The payment window's
// seven settle commands, the member top-up, and the tests and benchmarks all
// call Write_Settlement; the commands differ only in the parameters below
// (Settle_Request) and in what they print afterwards.
//
// What is written, in order, inside the transaction:
//   1. the receipt number, from generator S_LIU_SHUI_HAO_ID (a sale; 0 for a
//      top-up);
//   2. a credit sale's debt row (QIAN_ZHANG_BIAO; without the table the
//      credit sale is refused);
//   3. the change paid into the member's account: the member's balance and
//      its own payment row (type 1, receipt number 0, "找零存入");
//   4. the payment row (ZHI_FU_BIAO);
//   5. the gift card's balance;
//   6. a sale: the member's balance, points and totals and the level it
//      reaches; the shipping row; one XIAO_SHOU_BIAO row per line and each
//      line's stock change;
//      a top-up: the member's balance and times.
// Then the member row as stored is read back for the receipt.
//
// A tender beyond what a money box holds ("金额不能大于99999999。", a barcode
// taken for an amount) is refused before anything is written.
//
// Either all of it is committed or none of it: any failure rolls the
// transaction back and reaches the caller (Settle_Refused for a refusal the
// cashier can act on, DbError for anything else). When another till changed
// the same rows at the same moment the engine reports an update conflict;
// the whole transaction is then run again (the receipt number stays the
// one taken first), so concurrent tills never lose a change. The transaction
// is Write_Document's (core/document.h): a link to the database lost before
// the commit runs it again on a new connection.
//
// The database refuses a second sale under a receipt number
// (core/document_numbers.h): a settle whose number is stored already (the
// generator lost its step with a server killed and started again) is
// rolled back whole, takes a new number (the generator moved past the
// highest number stored) and is written again under it.
//
// Every settle is written with its mark (Document_Mark, core/document.h),
// made by the first settle of the request and kept in Settle_Earlier. A
// link lost while the commit was under way leaves unknown whether the
// payment is stored: Settle_Outcome_Unknown, with the mark and the number
// it took as Settle_Earlier. The same request sent again with it
// (Settle_Request::earlier) first finds out by the mark, which no other
// till and no other settle holds: stored, nothing is written again
// (Settle_Result::storedBefore, with the number it was stored under); not
// stored, it is written, under the number it took when that is still free;
// while the engine still lists the attachment that committed (its
// transaction may still end either way) it is refused with
// Earlier_Settle_Pending_Text. No payment is ever stored twice.
#include "checkout/checkout_rows.h"
#include "checkout/shipping_details.h"
#include "checkout/tender_rules.h"
#include "core/connection.h"
#include "core/currency.h"
#include "core/document.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// A settlement refused by a check inside the transaction; nothing was
// written. The message is for the cashier.
class Settle_Refused : public std::runtime_error {
public:
    explicit Settle_Refused(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// The tender boxes of the payment window.
struct Settle_Payment {
    Tenders amounts;           // amount due and the seven tenders
    Currency change;           // the change box
    QString creditCardNo;
    QString debitCardNo;
    QString chequeNo;
    QString giftCardNo;
    QString storedValueCardNo;
    QString eAccountNo;
    std::optional<int> giftCardId;   // the gift card loaded for the gift-card tender
};

// The open sale of the sales window (business type 0), as its Sale_Model
// holds it.
struct Settle_Sale {
    QList<Sale_Line_Values> lines;   // in the order of the sale
    QString memberCard;              // the card typed for the sale
    std::optional<int> memberId;     // the sale's member
    QString cashier;                 // the sale's cashier
    QString till;                    // the sale's till
    // What the sale comes to: its lines, their taxes and its shipping fee.
    // The amount due stored (the payment row, the member's totals).
    Currency total;
    Currency quantity;               // the quantities, in the quantity format's decimals
    Currency points;                 // the points, in the money format's decimals
    Currency shippingFee;
    QDate date;                      // the sale's date (SHI_JIAN of the current line)
    QString warehouse;               // CANG_KU of the current line
    std::optional<Shipping_Details> shipping;   // the sale's delivery, when it has one
};

// A member top-up (business type 1).
struct Settle_Top_Up {
    int memberId = 0;            // the member selected in the member window
    QString memberCard;          // its KA_HAO
    QString typedCard;           // the card number typed for the top-up
    Currency balance;            // added to JIN_E (paid, plus the bonus of a stored-value card)
    Currency times;              // added to CI_SHU (count card)
};

// The debt of a credit sale: the shortfall the named debtor owes.
struct Settle_Debt {
    QString debtor;              // as typed
    QString phone;
    QString address;
    Currency amount;             // negative: the change of the payment
};

// A settle of this payment whose commit was under way when the link to the
// database was lost.
struct Settle_Earlier {
    int receiptNumber = 0;       // the receipt number it took (0: a top-up)
    // Its mark, with the engine's number of the attachment that committed.
    Document_Mark mark;
};

// The settle's outcome is not known (see above); the payment window sends
// the same request again with earlier().
class Settle_Outcome_Unknown : public std::runtime_error {
public:
    Settle_Outcome_Unknown(const QString& message, const Settle_Earlier& earlier)
        : std::runtime_error(message.toStdString()), m_message(message), m_earlier(earlier) {}
    QString message() const { return m_message; }
    Settle_Earlier earlier() const { return m_earlier; }
private:
    QString m_message;
    Settle_Earlier m_earlier;
};

struct Settle_Request {
    int businessType = 0;                 // 0 sale, 1 member top-up
    Settle_Payment payment;
    QString paymentMemberCard;            // Payment_Member_Card
    QString tillId;                       // Payment_Till_Id
    QString employee;                     // Session().Employee_Code
    QString shopName;                     // Shop_Name
    std::optional<QString> salesman;      // trimmed ComboBox_Salesman while the sales window exists
    QDateTime saleTime;                   // Payment_Sale_Time
    bool memberOverdraftAllowed = false;  // Member_Overdraft_Allowed
    // The differences between the settle commands:
    // the change paid into the sale's member account (the Enter settle with
    // its box ticked); 0 pays nothing in. The payment row keeps the real
    // change either way, so the cash of the day adds up.
    Currency changeToMember;
    // A credit sale: the debt row is written and the debt counted as cash of
    // the payment row, whose change is then 0.
    std::optional<Settle_Debt> debt;
    std::optional<Settle_Sale> sale;
    std::optional<Settle_Top_Up> topUp;
    // The same request sent before, its outcome unknown (see above).
    std::optional<Settle_Earlier> earlier;
};

struct Settle_Result {
    int receiptNumber = 0;
    std::optional<Member_Values> member;   // the sale's or the top-up's member, as stored now
    bool levelCrossed = false;             // the sale lifted the member to a new level
    int attempts = 0;                      // transactions run (more than 1 after update conflicts)
    // The earlier settle of the request had been stored: nothing was
    // written now (the level the sale reached is not known again).
    bool storedBefore = false;
    // The mark the settle was written with (or found by).
    Document_Mark mark;
};

// The messages of refusals made while writing.
extern const QString Top_Up_No_Member_Text;   // "会员不存在，不能充值。"
extern const QString Gift_Card_Short_Text;    // "礼品卡余额不足。"
extern const QString Debt_Table_Missing_Text; // "欠账表不存在，不能欠账结账。"
extern const QString Refund_No_Member_Text;   // "会员不存在，不能退款到会员卡。"
// The settle's outcome is not known (Settle_Outcome_Unknown).
extern const QString Settle_Outcome_Unknown_Text;
// The earlier settle's transaction may still end either way.
extern const QString Earlier_Settle_Pending_Text;

// Checks the request, then writes it in one transaction (see above).
// Refusals: a top-up whose typed card is not the selected member's, or whose
// member is gone ("会员不存在，不能充值。"); a stored-value tender below 0 but
// as a refund of a member's sale within the amount due
// (Stored_Value_Sign_Refusal), a refund to the card of a member who is gone
// ("会员不存在，不能退款到会员卡。"), or a tender above the member's balance
// without overdraft ("会员卡余额不足。"); a gift card
// whose balance does not cover its tender ("礼品卡余额不足。"); a credit sale
// while the database has no QIAN_ZHANG_BIAO to hold its debt
// ("欠账表不存在，不能欠账结账。": a sale is never stored without its debt).
Settle_Result Write_Settlement(Connection& c, const Settle_Request& request);
