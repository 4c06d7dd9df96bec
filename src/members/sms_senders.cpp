/*
 * Fills and sends two messages: the day's sales figures to the owner and a note to a member after
 * a sale. Each one reads its switch, template and account from the ini file, reads its row from
 * the database, fills the placeholders, signs the text, checks the fields and posts through the
 * gateway functions. At start-up both are registered as callbacks for the payment and sales
 * windows. The daily message explains its refusals, while the member message gives up without a
 * word before the request and, at the till, does not wait for the reply.
 */
#include "members/sms_senders.h"

#include "checkout/unit_payment.h"
#include "core/user_texts.h"
#include "core/connection.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/lookup_sql.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "members/sms_gateway.h"
#include "widgets/progress_window.h"
#include "widgets/window_reads.h"
#include "sales/daily_sales_sms_link.h"
#include "widgets/progress_window.h"
#include "widgets/window_reads.h"

#include <QSqlField>
#include <QSqlQuery>
#include <exception>
#include <memory>

namespace {

const QString Sms_Set1 = QStringLiteral("set1");

// A null sum becomes empty text, not "0", so its placeholder simply disappears from the message.
QString sumText(const QSqlRecord& row, const char* column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    if (v.isNull()) return QString();
    return Currency::fromVariant(v).toPlainString();
}

// The gateway's answer to a send, shown as the senders show it.
void showSendReply(const QString& reply, const QString& okText, const QString& prefix)
{
    if (reply == QLatin1String("0")) Show_Message(okText);
    else if (Sms_Code_Text(reply)) Show_Message(Sms_Code_Message(prefix, reply));
}

// Installs the two senders where the till calls them: the payment window
// after a settled sale with a card, the sales window's menu.
const bool Sms_Senders_Installed = [] {
    // This runs while static objects are being built, so it only registers the callbacks; settings
    // and files are touched when one is called. The member callback passes showMessages as false
    // and drops errors, the daily one shows them.
    Set_Member_Sale_Sms_Sender([](const QString& host, int port, const QString& card) {
        // The sale is written; nothing here may stop or delay the till.
        try {
            Send_Member_Sale_Sms(host, port, card, QString(), false);
        } catch (...) {
        }
    });
    Set_Daily_Sales_Sms_Sender([](const QString& host, int port) {
        try {
            Send_Daily_Sales_Sms(host, port, QString(), true);
        } catch (const std::exception& e) {
            Show_Message(User_Error_Text(e), QString(), DialogIcon::Error);
        }
    });
    return true;
}();

} // namespace

QString Daily_Sales_Placeholders(const QString& templ, const Daily_Sales_Values& v, const QDateTime& dateTaken,
                                 const QDateTime& now, const QString& shopName)
{
    QString t = templ;
    // Short and long names lead to the same values. The brackets are part of each key, so "[金额]"
    // is not found inside "[销售金额]" and the short form cannot spoil the long one.
    const std::pair<const char16_t*, const QString*> values[] = {
        {u"[金额]", &v.amount},           {u"[成本]", &v.cost},       {u"[利润]", &v.profit},
        {u"[提成]", &v.commission},       {u"[销售金额]", &v.amount}, {u"[销售成本]", &v.cost},
        {u"[销售利润]", &v.profit},       {u"[销售提成]", &v.commission},
        {u"[数量]", &v.quantity},         {u"[收银台]", &v.till},     {u"[收银员]", &v.cashier},
    };
    for (const auto& [key, value] : values) t.replace(QString::fromUtf16(key), *value);
    // The date is filled in before the common placeholders get to it, so it names the day the sums
    // belong to. If that day is taken at 23:59 and the text is built at 00:01, "[日期]" still gives
    // the first day while "[时间]" shows the later time.
    t.replace(QStringLiteral("[日期]"), dateTaken.date().toString(QStringLiteral("yyyy-MM-dd")));
    return Sms_Common_Placeholders(t, now, shopName);
}

QString Sms_Record_Text(const QSqlRecord& row, const QString& column)
{
    const int i = row.indexOf(column);
    if (i < 0) return QString();
    const QVariant v = row.value(i);
    if (v.isNull()) return QString();
    // The field's declared type is tested first and the held value's own type after it, so a
    // double is recognised from either and goes through Currency, which gives it the same plain
    // form as the daily sums.
    switch (row.field(i).metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Currency::fromVariant(v).toPlainString();
    default:
        if (v.metaType().id() == QMetaType::Double) return Currency::fromVariant(v).toPlainString();
        return v.toString();
    }
}

QString Sms_Sale_Points_Text(const QString& currentPoints)
{
    // As the till wrote it (with the money format's separators and sign);
    // a text that is not a number counts as 0.
    return Format_Money(QStringLiteral("0"), Text_To_Currency(currentPoints));
}

QString Member_Sale_Placeholders(const QString& templ, const QSqlRecord& member, const QString& salePoints,
                                 const QDateTime& now, const QString& shopName)
{
    QString t = templ;
    struct Placeholder { const char16_t* key; const char* column; };
    // Several keys may share a column. The null column marks the one value that is not in the
    // member's record: the points of this sale, passed in by the caller.
    static const Placeholder placeholders[] = {
        {u"[卡号]", "KA_HAO"},           {u"[会员卡号]", "KA_HAO"},
        {u"[姓名]", "XING_MING"},        {u"[会员姓名]", "XING_MING"},
        {u"[性别]", "XING_BIE"},         {u"[会员性别]", "XING_BIE"},
        {u"[级别]", "LEI_XING"},         {u"[会员级别]", "LEI_XING"},
        {u"[类型]", "LEI_XING"},         {u"[会员类型]", "LEI_XING"},
        {u"[生日]", "SHENG_RI"},         {u"[会员生日]", "SHENG_RI"},
        {u"[积分]", "JI_FEN"},           {u"[会员积分]", "JI_FEN"},
        {u"[本次积分]", nullptr},
        {u"[次数]", "XIAO_FEI_CI_SHU"},  {u"[消费次数]", "XIAO_FEI_CI_SHU"},
        {u"[数量]", "XIAO_FEI_SHU_LIANG"}, {u"[消费数量]", "XIAO_FEI_SHU_LIANG"},
        {u"[金额]", "XIAO_FEI_JIN_E"},   {u"[消费金额]", "XIAO_FEI_JIN_E"},
        {u"[余额]", "JIN_E"},            {u"[卡内余额]", "JIN_E"},
        {u"[剩余次数]", "CI_SHU"},
        {u"[电话]", "DIAN_HUA"},         {u"[会员电话]", "DIAN_HUA"},
        {u"[邮箱]", "YOU_XIANG"},        {u"[会员邮箱]", "YOU_XIANG"},
        {u"[地址]", "DI_ZHI"},           {u"[会员地址]", "DI_ZHI"},
    };
    for (const Placeholder& p : placeholders) {
        const QString value = p.column ? Sms_Record_Text(member, QString::fromLatin1(p.column)) : salePoints;
        t.replace(QString::fromUtf16(p.key), value);
    }
    return Sms_Common_Placeholders(t, now, shopName);
}

// Switch, sign and owner number are checked before the database is read, so a message that is
// switched off costs no query. The sums are asked for by the current day, this till and the
// session's employee.
bool Send_Daily_Sales_Sms(const QString& host, int port, const QString& sendTime, bool showMessages)
{
    TIniFile ini(Sms_Ini_Path());
    const Sms_Pages pages = Read_Sms_Pages(ini);
    const QString account = ini.ReadString(Sms_Set1, QStringLiteral("name"));
    const QString password = ini.ReadString(Sms_Set1, QStringLiteral("pass"));
    const QString templ = Read_Sms_Text(ini, Sms_Set1, QStringLiteral("txt3"));
    const bool on = ini.ReadBool(Sms_Set1, QStringLiteral("ck3"), false);
    const QString owner = ini.ReadString(Sms_Set1, QStringLiteral("edit1"));
    const QString sign = Read_Sms_Sign(ini);
    if (sign.trimmed().isEmpty()) {
        Show_Message(QStringLiteral("短信签名为空，不能发送。"));
        return false;
    }
    if (!on) {
        Show_Message(QStringLiteral("短信发送失败：老板短信发送功能未开启。"));
        return false;
    }
    if (owner.trimmed().size() != 11) {
        Show_Message(QStringLiteral("短信发送失败：手机号码为空或格式不对。"));
        return false;
    }
    const QDateTime dateTaken = Sms_Now();
    // The day's sums read off the window's thread; given up, nothing is sent.
    auto read = std::make_shared<QList<QSqlRecord>>();
    const QVariantList params = {dateTaken.date(), Lookup_Sql::Text(Settings().Till_Id), Lookup_Sql::Text(Session().Employee_Code)};
    // The lambda holds its own share of the list and its own copy of the parameters, so it does
    // not lean on this function's locals if the wait ends early. It stops at two rows, which is
    // enough to tell a single row from several.
    if (!Read_Waiting(Waiting_Window(), [read, params](Connection& c) {
            QSqlQuery q = Sql_Exec(c, Lookup_Sql::Daily_Sales_Of_Cashier, params);
            while (q.next() && read->size() < 2) *read << Sql_Record(q);
        }))
        return false;
    const QList<QSqlRecord>& rows = *read;
    // Two rows are refused with the same message as none, because the figures are taken from the
    // first row alone.
    if (rows.size() != 1) {
        Show_Message(QStringLiteral("短信发送失败：当天无销售金额。"));
        return false;
    }
    Daily_Sales_Values v;
    v.amount = sumText(rows.first(), "JIN_E");
    v.cost = sumText(rows.first(), "CHENG_BEN");
    v.profit = sumText(rows.first(), "LI_RUN");
    v.commission = sumText(rows.first(), "TI_CHENG");
    v.quantity = sumText(rows.first(), "SHU_LIANG");
    v.till = Settings().Till_Id;
    v.cashier = Session().Employee_Code;
    const QString numbers = Sms_Normalise_Numbers(owner);
    const QString message =
        Sms_Signed(Daily_Sales_Placeholders(templ, v, dateTaken, Sms_Now(), Settings().Shop_Name), sign);
    // These tests look at the bytes as they would be sent, so a value made of blanks alone counts
    // as empty.
    if (Sms_Field(account).isEmpty()) {
        Show_Message(QStringLiteral("短信发送失败：用户账户为空。"));
        return false;
    }
    if (Sms_Field(password).isEmpty()) {
        Show_Message(QStringLiteral("短信发送失败：用户密码为空。"));
        return false;
    }
    if (Sms_Field(numbers).isEmpty()) {
        Show_Message(QStringLiteral("短信发送失败：手机号为空。"));
        return false;
    }
    if (Sms_Field(message).isEmpty()) {
        Show_Message(QStringLiteral("短信发送失败：短信内容为空。"));
        return false;
    }
    const QString refused = Sms_Unsafe_Fields_Message({{QStringLiteral("用户名"), account},
                                                       {QStringLiteral("密码"), password},
                                                       {QStringLiteral("手机号码"), numbers},
                                                       {QStringLiteral("短信内容"), message}});
    if (!refused.isEmpty()) {
        Show_Message(refused);
        return false;
    }
    const QString reply =
        Sms_Http_Post(host, port, pages.submit, pages.verb, Sms_Send_Body(account, password, numbers, message, sendTime));
    // showMessages decides only whether the outcome is reported; the refusals above are shown
    // either way.
    if (showMessages)
        showSendReply(reply, sendTime.trimmed().isEmpty() ? QStringLiteral("发送成功!") : QStringLiteral("短信发送成功!"),
                      Sms_Daily_Prefix);
    return reply == QLatin1String("0");
}

namespace {
// The result and done say different things: true means the request was handed on, while done tells
// whether the gateway accepted the message. Where this returns false, done is not called. With
// showMessages, a refused address still returns true, since its empty reply leads to done(false).
bool Member_Sale_Sms(const QString& card, const QString& sendTime, bool showMessages,
                     std::function<void(bool accepted)> done)
{
    // One reading of the clock serves the hour check and the placeholders, so a message let
    // through at 17:59 does not show 18:00.
    const QDateTime now = Sms_Now();
    if (!Sms_Sale_Hour(now.time())) return false;
    if (card.trimmed().isEmpty()) return false;
    TIniFile ini(Sms_Ini_Path());
    // The member message's gateway has no default of its own: without a
    // configured host nothing is sent.
    const QString gatewayHost = ini.ReadString(QStringLiteral("set"), QStringLiteral("ghostname"), QString());
    const int gatewayPort = ini.ReadInteger(QStringLiteral("set"), QStringLiteral("gport"), Sms_Default_Port);
    const Sms_Pages pages = Read_Sms_Pages(ini);
    if (!ini.ReadBool(Sms_Set1, QStringLiteral("ck1"), false)) return false;
    const QString account = ini.ReadString(Sms_Set1, QStringLiteral("name"));
    const QString password = ini.ReadString(Sms_Set1, QStringLiteral("pass"));
    const QString templ = Read_Sms_Text(ini, Sms_Set1, QStringLiteral("txt2"));
    const QString sign = Read_Sms_Sign(ini);

    // The member read off the window's thread, over the window that asked
    // (the payment window after a settle); given up, no message.
    auto found = std::make_shared<std::optional<QSqlRecord>>();
    const auto readMember = [found, card = card.trimmed()](Connection& c) {
        *found = Sql_Sole_Row(c, Lookup_Sql::Member_By_Card, {Lookup_Sql::Text(card)});
    };
    // Without a window to wait over, the read runs right here on the shared connection and blocks
    // until it is done.
    if (QWidget* window = Waiting_Window()) {
        if (!Read_Waiting(window, readMember)) return false;
    } else {
        readMember(Shared_Connection());
    }
    const std::optional<QSqlRecord>& member = *found;
    if (!member) return false;
    const QString phone = Sms_Record_Text(*member, QStringLiteral("DIAN_HUA")).trimmed();
    if (phone.size() != 11) return false;
    // The points come from the receipt text file, not from the member's record, and the entry is
    // not tied to a card: it holds whatever was written last, so the call has to follow the sale
    // it reports.
    const QString points = Sms_Sale_Points_Text(
        TIniFile(Program_Path(QStringLiteral("receipts\\receipt_text.ini")))
            .ReadString(QStringLiteral("Text"), QStringLiteral("Current Points"), QStringLiteral("0")));
    const QString message = Sms_Signed(Member_Sale_Placeholders(templ, *member, points, now, Settings().Shop_Name), sign);
    for (const QString& value : {account, password, phone, message})
        if (Sms_Field(value).isEmpty()) return false;
    // The labels are left empty because the refusal is only tested, never shown.
    if (!Sms_Unsafe_Fields_Message({{QString(), account}, {QString(), password}, {QString(), phone}, {QString(), message}})
             .isEmpty())
        return false;
    const QByteArray body = Sms_Send_Body(account, password, phone, message, sendTime);
    if (showMessages) {
        const QString reply = Sms_Http_Post(gatewayHost, gatewayPort, pages.submit, pages.verb, body);
        showSendReply(reply, QStringLiteral("发送成功!"), Sms_Send_Prefix);
        if (done) done(reply == QLatin1String("0"));
        return true;
    }
    // The result comes back as soon as the request is started; the handler owns done and runs it
    // when the request ends.
    return Sms_Http_Post_Quietly(gatewayHost, gatewayPort, pages.submit, pages.verb, body,
                                 [done = std::move(done)](const QString& reply) {
                                     if (done) done(reply == QLatin1String("0"));
                                 });
}
} // namespace

// host and port are ignored, since the gateway address comes from the ini file. With messages on,
// an exception reaches the caller; without them it ends as false.
bool Send_Member_Sale_Sms(const QString& host, int port, const QString& card, const QString& sendTime,
                          bool showMessages, std::function<void(bool accepted)> done)
{
    Q_UNUSED(host);
    Q_UNUSED(port);
    if (showMessages) return Member_Sale_Sms(card, sendTime, true, std::move(done));
    // At the till: the sale is written, and nothing here may stop it.
    try {
        return Member_Sale_Sms(card, sendTime, false, std::move(done));
    } catch (...) {
        return false;
    }
}
