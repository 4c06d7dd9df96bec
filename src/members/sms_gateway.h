#pragma once
// The SMS gateway client: the one request routine (Sms_Http_Post) and the
// three account operations (balance, password change, send), with the rules
// every message of the program follows: the request bodies, the number-list
// normalisation, the common placeholders, the signature and the gateway's
// reply codes.
//
// The gateway takes form-style bodies in GBK, values neither encoded nor
// escaped, and answers "0" for success or a code of its own. The account,
// password, numbers and message therefore must not hold "&" or "=" (either
// would cut a value short or start a field): such a value is refused with
// its message and nothing is sent.
//
// Every value is read from "sms.ini" at the time of the call. Requests wait
// for the reply up to Sms_Timeout_Ms (user input held back, a busy cursor).
#include "core/currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class TIniFile;

// --- "sms.ini" ------------------------------------------------------------
// The file in the program folder.
QString Sms_Ini_Path();
// The gateway host used when "sms.ini" has no [set] ghostname, and the port
// when it has no gport.
extern const QString Sms_Default_Host;
inline constexpr int Sms_Default_Port = 4002;

// [set]: the verb and the pages of the requests.
struct Sms_Pages {
    QString verb;              // gpost, "POST"
    QString balance;           // ggetbalance, "getbalance.aspx"
    QString submit;            // gsubmitsms, "submitsms.aspx" (also for a timed send)
    QString changePassword;    // gchangepwd, "changepwd.aspx"
};
Sms_Pages Read_Sms_Pages(const TIniFile& ini);
// [set1] sign, default the shop name.
QString Read_Sms_Sign(const TIniFile& ini);

// A text that may hold line breaks (a template, the recipients) as one INI
// value: a text of one line is stored as it stands (and so read by any
// reader as before); a text of several lines is stored with "\" written as
// "\\", CR as "\r" and LF as "\n", and the key <key>_multiline=1 beside it.
// A value without that key is read as it stands.
void Write_Sms_Text(TIniFile& ini, const QString& section, const QString& key, const QString& text);
QString Read_Sms_Text(const TIniFile& ini, const QString& section, const QString& key, const QString& def = QString());
// The escaping alone (for tests).
QString Sms_Escape_Lines(const QString& text);
QString Sms_Unescape_Lines(const QString& text);

// --- time -------------------------------------------------------------------
// The clock the messages read (the local clock unless a test sets another;
// an empty function returns to the local clock).
QDateTime Sms_Now();
void Set_Sms_Clock(std::function<QDateTime()> clock);
// How long a request waits for the reply (default 15 seconds).
int Sms_Timeout_Ms();
void Set_Sms_Timeout_Ms(int milliseconds);

// --- the rules --------------------------------------------------------------
// A value as the body takes it: GBK, without blanks and control characters
// at either end.
QByteArray Sms_Field(const QString& value);
// The bodies, fields in this order.
QByteArray Sms_Balance_Body(const QString& account, const QString& password);
QByteArray Sms_Change_Password_Body(const QString& account, const QString& password, const QString& newPassword);
// "&attime=" and the send time (untrimmed) only when the send time, trimmed,
// is not empty.
QByteArray Sms_Send_Body(const QString& account, const QString& password, const QString& numbers,
                         const QString& message, const QString& sendTime);

// Every blank removed; ; ； ， . 。 - _ / \ | < > * ~ ! and CR LF each become
// ","; empty items stay; a lone CR or LF stays.
QString Sms_Normalise_Numbers(const QString& numbers);
// [日期] (yyyy-MM-dd), [时间] (HH:mm:ss) and [店铺名称] ("【" shop "】").
QString Sms_Common_Placeholders(const QString& message, const QDateTime& now, const QString& shopName);
// The message with the signature: message + "【" + sign + "】".
QString Sms_Signed(const QString& message, const QString& sign);

// The text of a gateway code ("系统异常。" for "-1"); nothing for a reply
// that is not exactly one of the codes.
std::optional<QString> Sms_Code_Text(const QString& reply);
// prefix + code + "：" + text; empty when the reply is not a code.
QString Sms_Code_Message(const QString& prefix, const QString& reply);
inline const QString Sms_Balance_Prefix = QStringLiteral("操作失败,错误代码");
inline const QString Sms_Password_Prefix = QStringLiteral("修改失败,错误代码");
inline const QString Sms_Send_Prefix = QStringLiteral("发送失败,错误代码");
inline const QString Sms_Daily_Prefix = QStringLiteral("短信发送失败,错误代码");

// The refusal of a value holding "&" or "=": "<what>不能含有“&”或“=”。";
// empty when the value is safe.
QString Sms_Unsafe_Value_Message(const QString& what, const QString& value);
// The same for the fields of a body in order (what, value); the first
// refusal, or empty.
QString Sms_Unsafe_Fields_Message(const QList<std::pair<QString, QString>>& fields);

// The member sale message is sent from 09:00:00 to 17:59:59.
bool Sms_Sale_Hour(const QTime& time);

// --- the requests -----------------------------------------------------------
// The exchange: an empty host (trimmed) shows "服务器IP地址为空，不能发送。",
// a port of 0 "端口号为空，不能发送。", both with an empty reply and no
// request. Otherwise one request and the reply text, cut at a zero byte
// (empty when nothing came).
QString Sms_Http_Post(const QString& host, int port, const QString& page, const QString& verb, const QByteArray& body);
// Without any message (the checks above fail silently): the member sale
// message. `done` receives the reply when the request ends; the call
// returns at once. False when nothing was sent.
bool Sms_Http_Post_Quietly(const QString& host, int port, const QString& page, const QString& verb,
                           const QByteArray& body, std::function<void(const QString& reply)> done);

// The number of messages the account can still send (the reply times 10);
// a code's message (prefix "操作失败,错误代码") and 0 for a code.
Currency Sms_Get_Balance(const QString& host, int port, const QString& account, const QString& password);
// True when the gateway took the change ("密码修改成功!"); a code's message
// with "修改失败,错误代码"; anything else silently false.
bool Sms_Change_Password(const QString& host, int port, const QString& account, const QString& oldPassword,
                         const QString& newPassword);
// True when the gateway took the message. A blank sign: "短信签名为空，不能发送。"
// (whatever showMessages says). With showMessages: "发送成功!" or the code's
// message with "发送失败,错误代码".
bool Sms_Send(const QString& host, int port, const QString& account, const QString& password, const QString& numbers,
              const QString& message, const QString& sendTime, bool showMessages);
