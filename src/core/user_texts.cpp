/*
 * Chooses the Chinese sentence shown for an error. Text that already opens with a Chinese line is
 * passed on; other database messages are matched against English fragments and, when none fits,
 * handed to Engine_Error_Message, while other exceptions get a general sentence.
 */
#include "core/user_texts.h"

#include "core/connection.h"
#include "core/os_helpers.h"


namespace {
// One character in the range is enough. Punctuation such as 。 lies below it and does not count.
bool hasChinese(const QString& text)
{
    for (const QChar ch : text)
        if (ch.unicode() >= 0x3400 && ch.unicode() <= 0x9FFF) return true;
    return false;
}
QString firstLine(const QString& text) { return text.section(QLatin1Char('\n'), 0, 0).trimmed(); }
} // namespace

QString User_Error_Text(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e)) {
        // An engine's error already carries its Chinese sentence (the
        // engine's own words are in detail(), for the log).
        if (db->fromEngine()) return firstLine(db->message());
        return Database_Error_Text(db->message(), db->nativeCode());
    }
    const QString text = QString::fromUtf8(e.what());
    if (hasChinese(firstLine(text))) return firstLine(text);
    return QStringLiteral("操作失败，程序遇到了意外错误。请重试；若问题仍在，请联系管理员。");
}

QString Database_Error_Text(const QString& message, const QString& nativeCode)
{
    if (hasChinese(firstLine(message))) return firstLine(message);
    // What only a connection that could not open says; everything else the
    // engine says is worded once, by Engine_Error_Message.
    const QString lower = message.toLower();
    auto has = [&](const char* words) { return lower.contains(QLatin1String(words)); };
    // The first match wins: a refused login whose message also names a host is reported as a login
    // problem, not as an unreachable server.
    if (Is_Login_Refused(message)) return Login_Refused_Text();
    if (has("refused") || has("unavailable") || has("failed to establish") || has("unable to complete network")
        || has("host"))
        return QStringLiteral("连不上数据库服务器，请检查服务器地址、端口、防火墙，以及服务器上的数据库服务是否在运行。");
    if (has("not a valid database") || has("i/o error") || has("corrupt") || has("wrong page type") || has("file "))
        return QStringLiteral("数据库文件已损坏、不是数据库文件，或不能读写。");
    return Engine_Error_Message(message, nativeCode);
}

bool Is_Login_Refused(const QString& message)
{
    // The fragments are in lower case, so the message must be too.
    const QString lower = message.toLower();
    return lower.contains(QLatin1String("user name and password")) || lower.contains(QLatin1String("password are not defined"))
           || lower.contains(QLatin1String("login"));
}

QString Login_Refused_Text()
{
    return QStringLiteral("数据库服务器拒绝了登陆：数据库用户名或密码不对。请在登陆窗口的[连接信息]页填写服务器上为收银机设置的"
                          "数据库用户和密码（保存在 Privates/connection.ini）。");
}

QString Date_Formats_Fixed_Text(const QDateTime& now)
{
    // The same formats that Is_Valid_Date reads from, so the dates shown here match what is
    // accepted as input.
    const Date_Formats f = Program_Date_Formats();
    return QStringLiteral("本系统的日期格式是固定的，不需要设置，也不会改动电脑的系统设置：\n日期：%1\n长日期：%2\n时间：%3")
        .arg(now.date().toString(f.shortDate), now.date().toString(f.longDate), now.time().toString(f.time));
}

