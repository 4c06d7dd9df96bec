/*
 * Builds the gateway's request bodies, sends them and turns the replies into results or messages.
 * The account operations follow one pattern: refuse values that would break the body, build it,
 * post it, then interpret the reply text. Both posting functions share the address check, the
 * request builder and the reply decoding, and differ in whether they show messages and wait for
 * the reply. The clock and the timeout are shared by the whole process and read at the moment of
 * use, so a change applies to the next request.
 */
#include "members/sms_gateway.h"

#include "core/dialogs.h"
#include "core/gbk.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "platform/http_post.h"

#include <array>

const QString Sms_Default_Host = QStringLiteral("127.0.0.1");

namespace {

// A static inside the function is built on first use, so it is ready even if another file asks for
// the time during start-up.
std::function<QDateTime()>& smsClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

int Sms_Timeout_Value = 15000;

const QString Set_Section = QStringLiteral("set");
const QString Set1_Section = QStringLiteral("set1");

// Blanks and control characters at either end of the GBK bytes go (a GBK
// character's bytes are all above 0x80, so none is cut).
QByteArray trimBytes(const QByteArray& bytes)
{
    // first and last bound a half-open range: "  ab " gives 2 and 4, so two bytes are taken, and
    // bytes that are all blank end with both equal and an empty result. The quint8 casts matter
    // because char may be signed; a GBK byte above 0x7F would then be negative and be trimmed as a
    // blank.
    qsizetype first = 0;
    qsizetype last = bytes.size();
    while (first < last && quint8(bytes.at(first)) <= 0x20) ++first;
    while (last > first && quint8(bytes.at(last - 1)) <= 0x20) --last;
    return bytes.mid(first, last - first);
}

// Cuts at the first zero byte before decoding, because the reply is later compared whole: the
// bytes "0", zero, "x" must read as "0" to count as success.
QString replyText(const QByteArray& reply)
{
    const qsizetype zero = reply.indexOf('\0');
    return From_Ansi(zero < 0 ? reply : reply.left(zero));
}

bool Sms_Address_Usable(const QString& host, int port, bool show)
{
    if (host.trimmed().isEmpty()) {
        if (show) Show_Message(QStringLiteral("服务器IP地址为空，不能发送。"));
        return false;
    }
    if (port == 0) {
        if (show) Show_Message(QStringLiteral("端口号为空，不能发送。"));
        return false;
    }
    return true;
}

Http_Post_Request smsRequest(const QString& host, int port, const QString& page, const QString& verb,
                             const QByteArray& body)
{
    Http_Post_Request r;
    r.host = host;
    r.port = port;
    r.page = page;
    r.verb = verb;
    r.body = body;
    r.timeoutMs = Sms_Timeout_Ms();
    return r;
}

} // namespace

// --- "sms.ini" ------------------------------------------------------------

QString Sms_Ini_Path() { return Program_Path(QStringLiteral("sms.ini")); }

Sms_Pages Read_Sms_Pages(const TIniFile& ini)
{
    Sms_Pages p;
    p.verb = ini.ReadString(Set_Section, QStringLiteral("gpost"), QStringLiteral("POST"));
    p.balance = ini.ReadString(Set_Section, QStringLiteral("ggetbalance"), QStringLiteral("getbalance.aspx"));
    p.submit = ini.ReadString(Set_Section, QStringLiteral("gsubmitsms"), QStringLiteral("submitsms.aspx"));
    p.changePassword = ini.ReadString(Set_Section, QStringLiteral("gchangepwd"), QStringLiteral("changepwd.aspx"));
    return p;
}

QString Read_Sms_Sign(const TIniFile& ini) { return ini.ReadString(Set1_Section, QStringLiteral("sign"), Settings().Shop_Name); }

// The backslash itself is doubled so that a typed "\n" stays distinct from a real line feed: the
// typed one is stored as "\\n", the line feed as "\n".
QString Sms_Escape_Lines(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\r')) out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else out += c;
    }
    return out;
}

// Reads pair by pair from the left instead of replacing one sequence after another, since a
// replace of "\n" would also hit the end of "\\n", which stands for a backslash and the letter n.
QString Sms_Unescape_Lines(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A final backslash has no partner and is kept; a pair that is not a known escape is kept
        // whole further down, so such text loses nothing.
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const QChar n = text.at(++i);
        if (n == QLatin1Char('r')) out += QLatin1Char('\r');
        else if (n == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (n == QLatin1Char('\\')) out += QLatin1Char('\\');
        else out += QString(c) + n;
    }
    return out;
}

void Write_Sms_Text(TIniFile& ini, const QString& section, const QString& key, const QString& text)
{
    const QString flag = key + QStringLiteral("_multiline");
    const bool lines = text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (lines) {
        ini.WriteString(section, key, Sms_Escape_Lines(text));
        ini.WriteBool(section, flag, true);
    } else {
        ini.WriteString(section, key, text);
        // A flag left from an earlier text of several lines would make the reader unescape this
        // plain one: a stored "C:\new" would come back with a line feed in it.
        if (ini.ValueExists(section, flag)) ini.DeleteKey(section, flag);
    }
}

QString Read_Sms_Text(const TIniFile& ini, const QString& section, const QString& key, const QString& def)
{
    // Decided before the flag is looked at, so the default comes back as given and is never
    // unescaped.
    if (!ini.ValueExists(section, key)) return def;
    const QString value = ini.ReadString(section, key, def);
    if (ini.ReadBool(section, key + QStringLiteral("_multiline"), false)) return Sms_Unescape_Lines(value);
    return value;
}

// --- time -------------------------------------------------------------------

QDateTime Sms_Now() { return smsClock() ? smsClock()() : QDateTime::currentDateTime(); }
void Set_Sms_Clock(std::function<QDateTime()> clock) { smsClock() = std::move(clock); }
int Sms_Timeout_Ms() { return Sms_Timeout_Value; }
void Set_Sms_Timeout_Ms(int milliseconds) { Sms_Timeout_Value = qMax(1, milliseconds); }

// --- the rules --------------------------------------------------------------

QByteArray Sms_Field(const QString& value) { return trimBytes(To_Ansi(value)); }

QByteArray Sms_Balance_Body(const QString& account, const QString& password)
{
    return QByteArrayLiteral("accountname=") + Sms_Field(account) + QByteArrayLiteral("&accountpwd=") + Sms_Field(password);
}

QByteArray Sms_Change_Password_Body(const QString& account, const QString& password, const QString& newPassword)
{
    return Sms_Balance_Body(account, password) + QByteArrayLiteral("&accountnewpwd=") + Sms_Field(newPassword);
}

// Extends the balance body, so account and password lead here too. Without a send time, account a,
// password b, numbers 1 and message Hi give
// "accountname=a&accountpwd=b&mobilecodes=1&msgcontent=Hi".
QByteArray Sms_Send_Body(const QString& account, const QString& password, const QString& numbers,
                         const QString& message, const QString& sendTime)
{
    QByteArray body = Sms_Balance_Body(account, password) + QByteArrayLiteral("&mobilecodes=") + Sms_Field(numbers);
    if (!sendTime.trimmed().isEmpty()) body += QByteArrayLiteral("&attime=") + To_Ansi(sendTime);
    body += QByteArrayLiteral("&msgcontent=") + Sms_Field(message);
    return body;
}

QString Sms_Normalise_Numbers(const QString& numbers)
{
    QString t = numbers;
    t.replace(QStringLiteral("    "), QString());
    t.replace(QStringLiteral("   "), QString());
    t.replace(QStringLiteral(" "), QString());
    // Each separator turns into one comma on its own, so "1; 2" gives "1,2" and "1;;2" gives
    // "1,,2". CR LF is listed as a pair and yields a single comma. The plain comma is not in the
    // list, so the order of the entries does not change the result.
    static const std::array<const char16_t*, 16> separators = {
        u";", u"；", u"，", u".", u"。", u"-", u"_", u"/", u"\\", u"|", u"<", u">", u"*", u"~", u"!", u"\r\n"};
    for (const char16_t* s : separators) t.replace(QString::fromUtf16(s), QStringLiteral(","));
    return t;
}

// The shop name is filled in last, so a date or time placeholder inside it is not expanded.
QString Sms_Common_Placeholders(const QString& message, const QDateTime& now, const QString& shopName)
{
    QString t = message;
    t.replace(QStringLiteral("[日期]"), now.date().toString(QStringLiteral("yyyy-MM-dd")));
    t.replace(QStringLiteral("[时间]"), now.time().toString(QStringLiteral("HH:mm:ss")));
    t.replace(QStringLiteral("[店铺名称]"), QStringLiteral("【") + shopName + QStringLiteral("】"));
    return t;
}

QString Sms_Signed(const QString& message, const QString& sign)
{
    return message + QStringLiteral("【") + sign + QStringLiteral("】");
}

// The reply must equal a code exactly, with no trimming. "0" is not in the table, so callers test
// for success separately.
std::optional<QString> Sms_Code_Text(const QString& reply)
{
    static const std::array<std::pair<const char*, const char16_t*>, 11> codes = {{
        {"-1", u"系统异常。"},
        {"-60", u"账户停用。"},
        {"100", u"系统异常。"},
        {"101", u"消息结构参数错误。"},
        {"102", u"账户认证错误。"},
        {"103", u"提交短信余额不足。"},
        {"104", u"提交短信账户计费失败。"},
        {"105", u"提交短信号码数目与解析数目不一致。"},
        {"106", u"黑字典不通过。"},
        {"110", u"账户状态异常。"},
        {"200", u"网络通信异常。"},
    }};
    for (const auto& [code, text] : codes)
        if (reply == QLatin1String(code)) return QString::fromUtf16(text);
    return std::nullopt;
}

// The prefix "发送失败,错误代码" and the reply "103" give "发送失败,错误代码103：提交短信余额不足。".
QString Sms_Code_Message(const QString& prefix, const QString& reply)
{
    const std::optional<QString> text = Sms_Code_Text(reply);
    if (!text) return QString();
    return prefix + reply + QStringLiteral("：") + *text;
}

QString Sms_Unsafe_Value_Message(const QString& what, const QString& value)
{
    if (!value.contains(QLatin1Char('&')) && !value.contains(QLatin1Char('='))) return QString();
    return what + QStringLiteral("不能含有“&”或“=”。");
}

QString Sms_Unsafe_Fields_Message(const QList<std::pair<QString, QString>>& fields)
{
    for (const auto& [what, value] : fields) {
        const QString m = Sms_Unsafe_Value_Message(what, value);
        if (!m.isEmpty()) return m;
    }
    return QString();
}

bool Sms_Sale_Hour(const QTime& time) { return time.isValid() && time.hour() >= 9 && time.hour() <= 17; }

// --- the requests -----------------------------------------------------------

QString Sms_Http_Post(const QString& host, int port, const QString& page, const QString& verb, const QByteArray& body)
{
    if (!Sms_Address_Usable(host, port, true)) return QString();
    return replyText(Http_Post(smsRequest(host, port, page, verb, body)));
}

// The result only says whether a request was started; what the gateway answered reaches done. When
// the address check fails, done is not called.
bool Sms_Http_Post_Quietly(const QString& host, int port, const QString& page, const QString& verb,
                           const QByteArray& body, std::function<void(const QString& reply)> done)
{
    if (!Sms_Address_Usable(host, port, false)) return false;
    // done is moved into the handler because the caller does not wait for the reply; an empty done
    // is allowed.
    Http_Post_Async(smsRequest(host, port, page, verb, body), [done = std::move(done)](const QByteArray& reply) {
        if (done) done(replyText(reply));
    });
    return true;
}

Currency Sms_Get_Balance(const QString& host, int port, const QString& account, const QString& password)
{
    const QString refused = Sms_Unsafe_Fields_Message({{QStringLiteral("用户名"), account}, {QStringLiteral("密码"), password}});
    if (!refused.isEmpty()) {
        Show_Message(refused);
        return Currency();
    }
    const Sms_Pages pages = Read_Sms_Pages(TIniFile(Sms_Ini_Path()));
    const QString reply = Sms_Http_Post(host, port, pages.balance, pages.verb, Sms_Balance_Body(account, password));
    // Codes are sorted out before the conversion, or a reply of "-60" would be taken as a number
    // and returned as -600.
    if (Sms_Code_Text(reply)) {
        Show_Message(Sms_Code_Message(Sms_Balance_Prefix, reply));
        return Currency();
    }
    return Text_To_Currency(reply) * Currency::fromInt(10);
}

bool Sms_Change_Password(const QString& host, int port, const QString& account, const QString& oldPassword,
                         const QString& newPassword)
{
    const QString refused = Sms_Unsafe_Fields_Message({{QStringLiteral("用户名"), account},
                                                       {QStringLiteral("密码"), oldPassword},
                                                       {QStringLiteral("新密码"), newPassword}});
    if (!refused.isEmpty()) {
        Show_Message(refused);
        return false;
    }
    const Sms_Pages pages = Read_Sms_Pages(TIniFile(Sms_Ini_Path()));
    const QString reply = Sms_Http_Post(host, port, pages.changePassword, pages.verb,
                                        Sms_Change_Password_Body(account, oldPassword, newPassword));
    if (reply == QLatin1String("0")) {
        Show_Message(QStringLiteral("密码修改成功!"));
        return true;
    }
    // A reply that is neither "0" nor a code, such as the empty one after a refused address, adds
    // no message here.
    if (Sms_Code_Text(reply)) Show_Message(Sms_Code_Message(Sms_Password_Prefix, reply));
    return false;
}

bool Sms_Send(const QString& host, int port, const QString& account, const QString& password, const QString& numbers,
              const QString& message, const QString& sendTime, bool showMessages)
{
    TIniFile ini(Sms_Ini_Path());
    const Sms_Pages pages = Read_Sms_Pages(ini);
    const QString sign = Read_Sms_Sign(ini);
    if (sign.trimmed().isEmpty()) {
        Show_Message(QStringLiteral("短信签名为空，不能发送。"));
        return false;
    }
    const QString list = Sms_Normalise_Numbers(numbers);
    // The check below runs on the finished text, because the shop name and the signature can bring
    // in a "&" or "=" that the typed message did not have.
    const QString text = Sms_Signed(Sms_Common_Placeholders(message, Sms_Now(), Settings().Shop_Name), sign);
    const QString refused = Sms_Unsafe_Fields_Message({{QStringLiteral("用户名"), account},
                                                       {QStringLiteral("密码"), password},
                                                       {QStringLiteral("手机号码"), list},
                                                       {QStringLiteral("短信内容"), text}});
    if (!refused.isEmpty()) {
        Show_Message(refused);
        return false;
    }
    // showMessages governs the report on the reply; address refusals are shown by Sms_Http_Post in
    // either case.
    const QString reply = Sms_Http_Post(host, port, pages.submit, pages.verb,
                                        Sms_Send_Body(account, password, list, text, sendTime));
    if (reply == QLatin1String("0")) {
        if (showMessages) Show_Message(QStringLiteral("发送成功!"));
        return true;
    }
    if (showMessages && Sms_Code_Text(reply)) Show_Message(Sms_Code_Message(Sms_Send_Prefix, reply));
    return false;
}
