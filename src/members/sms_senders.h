#pragma once
// The two messages the program composes itself from a template of
// "sms.ini" [set1] and the database: today's sales to the owner, sent by
// hand, and the member's message after a sale at the till. Both follow the
// gateway client's rules (sms_gateway.h): body, signature, common
// placeholders, reply codes.
#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <functional>

// Today's sums of one till and cashier, as text (empty for a NULL sum).
struct Daily_Sales_Values {
    QString amount;      // JIN_E
    QString cost;        // CHENG_BEN
    QString profit;      // LI_RUN
    QString commission;  // TI_CHENG
    QString quantity;    // SHU_LIANG
    QString till;        // Till_Id
    QString cashier;     // Session().Employee_Code
};

// The daily template's placeholders, in order: [金额] [成本] [利润] [提成]
// [销售金额] [销售成本] [销售利润] [销售提成] [数量] [收银台] [收银员], then
// [日期] [时间] [店铺名称] (the date taken before the query).
QString Daily_Sales_Placeholders(const QString& templ, const Daily_Sales_Values& v, const QDateTime& dateTaken,
                                 const QDateTime& now, const QString& shopName);

// The text of a column of a member row: empty for NULL, money without
// trailing zeros ("12.5").
QString Sms_Record_Text(const QSqlRecord& row, const QString& column);
// The points of this sale as the message shows them: the number formatted
// with "0"; separators and a currency sign are read past, a text that is
// not a number counts as 0.
QString Sms_Sale_Points_Text(const QString& currentPoints);
// The member template's placeholders ([卡号]/[会员卡号] ... [地址]/[会员地址],
// [本次积分]), then the common ones.
QString Member_Sale_Placeholders(const QString& templ, const QSqlRecord& member, const QString& salePoints,
                                 const QDateTime& now, const QString& shopName);

// Today's sales of this till (Till_Id) and the logged-in cashier to the
// owner's number ([set1] edit1), when [set1] ck3 is on. The refusals are
// shown whatever showMessages says; the gateway's answer only with it
// ("发送成功!", with a send time "短信发送成功!", or a code's message).
// Waits for the reply. True when the gateway took the message.
bool Send_Daily_Sales_Sms(const QString& host, int port, const QString& sendTime, bool showMessages);

// The member's message after a sale, when [set1] ck1 is on, from 09:00 to
// 17:59 (Sms_Now), to the member's 11-character phone. The gateway is
// [set] ghostname / gport as the file says now (the host and port given
// are not used). Every refusal is silent.
//
// With showMessages false (the till) nothing is ever shown or raised and
// the call does not wait: the request goes out and `done` (may be empty)
// hears later whether the gateway took it. True when a request went out.
// With showMessages true it waits and shows the gateway's answer.
bool Send_Member_Sale_Sms(const QString& host, int port, const QString& card, const QString& sendTime,
                          bool showMessages, std::function<void(bool accepted)> done = {});
