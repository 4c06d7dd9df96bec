#include "core/user_texts.h"

#include "core/connection.h"
#include "core/os_helpers.h"

#include <QRegularExpression>

namespace {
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
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return Database_Error_Text(db->message(), db->nativeCode());
    const QString text = QString::fromUtf8(e.what());
    if (hasChinese(firstLine(text))) return firstLine(text);
    return QStringLiteral("操作失败，程序遇到了意外错误。请重试；若问题仍在，请联系管理员。");
}

QString Database_Error_Text(const QString& message, const QString& nativeCode)
{
    // A rule of the database itself (an exception raised by a trigger or a
    // procedure) speaks the words its maker gave it: those are shown.
    static const QRegularExpression userException(
        QStringLiteral("^exception \\d+ - \\S+ - (.*?)(?: - At (?:trigger|procedure|block)\\b.*)?(?: Unable to .*)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch raised = userException.match(message.trimmed());
    if (raised.hasMatch() && !raised.captured(1).trimmed().isEmpty())
        return QStringLiteral("数据库拒绝了这个操作：") + raised.captured(1).trimmed();
    if (hasChinese(firstLine(message))) return firstLine(message);
    bool ok = false;
    const qint64 code = nativeCode.trimmed().toLongLong(&ok);
    const QString lower = message.toLower();
    auto has = [&](const char* words) { return lower.contains(QLatin1String(words)); };
    if (code == -913 || code == 335544336 || code == 335544345 || code == 335544451 || has("deadlock")
        || has("lock conflict") || has("update conflicts"))
        return QStringLiteral("数据正被另一台收银机或另一个窗口修改，请稍后再试。");
    if (code == -803 || has("unique key") || has("primary or unique"))
        return QStringLiteral("数据重复，不能保存。");
    if (code == -802 || has("truncation") || has("overflow"))
        return QStringLiteral("输入的内容太长或数值超出范围，不能保存。");
    if (code == -625 || has("validation error"))
        return QStringLiteral("数据不完整或不符合要求，不能保存。");
    if (has("user name and password") || has("password are not defined") || has("login"))
        return QStringLiteral("数据库拒绝了登陆：用户名或密码不对（数据库服务器上 SYSDBA 的密码须是收银机使用的密码）。");
    if (has("refused") || has("unavailable") || has("failed to establish") || has("unable to complete network")
        || has("network") || has("host"))
        return QStringLiteral("连不上数据库服务器，请检查服务器地址、端口、防火墙，以及服务器上的数据库服务是否在运行。");
    if (has("not a valid database") || has("i/o error") || has("corrupt") || has("wrong page type") || has("file "))
        return QStringLiteral("数据库文件已损坏、不是数据库文件，或不能读写。");
    if (code == -902 || has("connection") || has("shutdown"))
        return QStringLiteral("与数据库的连接中断，请检查网络和数据库服务器后重试。");
    return QStringLiteral("数据库操作失败，请重试；若问题仍在，请联系管理员。")
        + (ok ? QStringLiteral("（错误号 %1）").arg(code) : QString());
}

QString Date_Formats_Fixed_Text(const QDateTime& now)
{
    const Date_Formats f = Program_Date_Formats();
    return QStringLiteral("本系统的日期格式是固定的，不需要设置，也不会改动电脑的系统设置：\n日期：%1\n长日期：%2\n时间：%3")
        .arg(now.date().toString(f.shortDate), now.date().toString(f.longDate), now.time().toString(f.time));
}

