#pragma once
// The member window's rules without widgets: the operator's discount limit,
// the member line of the card look-ups and the top-up checks.
#include "core/currency.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Connection;

// The operator's largest discount: the stored rate when exactly one employee
// has the code (letter case ignored); 100.00 otherwise and for a rate of 0
// or above 100.
Currency Operator_Discount_Limit(const std::optional<Currency>& storedRate);
Currency Operator_Discount_Limit(Connection& c, const QString& employeeCode);

// The member of a card as the pages show and check it.
struct Member_Card_Row {
    int id = 0;
    QString card;       // KA_HAO as stored
    QString name;       // XING_MING
    Currency balance;   // JIN_E
    Currency times;     // CI_SHU
    Currency points;    // JI_FEN
};
// Every member whose UPPER(KA_HAO) equals UPPER(card trimmed).
QList<Member_Card_Row> Members_With_Card(Connection& c, const QString& card);

// The member line of the top-up page and its siblings:
// "会员姓名：" name "      余额：" balance "      次数：" times, or with the
// card-change page's words ("卡内余额：", "剩余次数：").
QString Member_Information_Line(const Member_Card_Row& m, bool cardChangeWords = false);

// What a top-up needs checked before the payment window opens.
struct Top_Up_Check {
    QString message;        // empty: go on
    enum Focus { None, Card, Amount, Gift } focus = None;
    bool clearCard = false; // the card box and the member line are emptied
};
// cardText: the card box; matches: members found for it; amountText: the
// amount-paid box of the chosen mode; giftText: the amount given with a
// stored-value top-up. An amount beyond a money box's bound (a barcode
// typed in) is refused ("金额不能大于99999999。").
Top_Up_Check Check_Top_Up(const QString& cardText, int matches, const QString& amountText,
                          const QString& giftText = QString());

// Carries a member's card number into its copies: the sale lines, the
// payment rows and the point redemptions whose card equals the old one in
// any letter case get the new one. Run inside the caller's transaction.
void Rekey_Member_Card(Connection& c, const QString& oldCard, const QString& newCard);

// The file of the listed members' mobile numbers: the trimmed phones that
// begin with "1", in list order (repeats kept), joined by ";", ended by CR LF;
// empty when none qualifies.
QString Mobile_Numbers_File_Text(const QStringList& phones);
// Its name on the desktop: "会员手机号_" + YYYYMMDD_HHMMSS + ".txt".
QString Mobile_Numbers_File_Name(const class QDateTime& now);
