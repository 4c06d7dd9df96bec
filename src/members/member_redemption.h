#pragma once
// Points redemption: a member gives points for goods (or for nothing in
// particular), in one transaction: the points and the item stock change by
// relative updates, one JI_FEN_DUI_HUAN_BIAO row per line (one row for the
// whole total without goods), each under the card as stored.
#include "core/currency.h"
#include "core/document_send.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

struct Redemption_Line {
    QString itemId;      // SHANG_PIN_BIAO.ID as text
    QString name;        // PIN_MING
    Currency quantity;
    Currency points;     // what the line costs (not per unit)
    bool operator==(const Redemption_Line&) const = default;
};

// The total of the lines.
Currency Redemption_Total(const QList<Redemption_Line>& lines);

// "" when the points may be taken:
//   without goods and a total of 0 or below: "请输入要兑换的积分。"
//   a total above the member's points: "可用积分小于兑换积分，请重新计算兑换积分。"
QString Check_Redemption(Currency memberPoints, Currency total, bool withGoods);
// "" when every line's quantity and points are whole numbers above 0;
// otherwise the picker's refusal for the first line that is not.
QString Check_Redemption_Lines(const QList<Redemption_Line>& lines);

struct Redemption_Request {
    int memberId = 0;
    QList<Redemption_Line> lines;   // empty: points without goods
    Currency total;                 // the sum of the lines when there are lines
    bool lowerStock = false;        // "扣减库存"
    QDate date;                     // DUI_HUAN_RI_QI
    QString shopName, operatorCode;
    QString content;                // DUI_HUAN_NEI_RONG of the row written without goods
    bool operator==(const Redemption_Request&) const = default;
};
struct Redemption_Result {
    QString card;                   // KA_HAO as stored
    Currency pointsBefore, pointsAfter;
    // Sent again, it was stored before: nothing was written now; the points
    // after are the member's now, those before the same and the total.
    bool storedBefore = false;
};

// Writes the redemption with the send's mark (core/document_send.h; the
// rows' ids drawn once, kept in the send). Throws DbError with the check's
// message when the member no longer has the points (another till spent
// them meanwhile), or with the database's message; nothing is written then.
Redemption_Result Write_Redemption(Connection& c, Document_Send& send, const Redemption_Request& r);
// The same as a new document.
Redemption_Result Write_Redemption(Connection& c, const Redemption_Request& r);

// The slip printed on request, lines joined by CR LF, four line breaks after.
QString Redemption_Slip_Text(const QString& card, Currency before, Currency redeemed, Currency after,
                             const QString& content, const QString& dateText);
