#include "core/user_texts.h"

#include "core/connection.h"
#include "core/os_helpers.h"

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
    const auto* db = dynamic_cast<const DbError*>(&e);
    const QString text = db ? db->message() : QString::fromUtf8(e.what());
    if (hasChinese(firstLine(text))) return firstLine(text);
    if (!db) return QStringLiteral("操作失败，程序遇到了意外错误。请重试；若问题仍在，请联系管理员。");
    bool ok = false;
    const qint64 code = db->nativeCode().trimmed().toLongLong(&ok);
    const QString lower = text.toLower();
    if (code == -913 || code == 335544336 || code == 335544345 || code == 335544451 || lower.contains(QLatin1String("deadlock"))
        || lower.contains(QLatin1String("lock conflict")))
        return QStringLiteral("数据正被另一台收银机或另一个窗口修改，请稍后再试。");
    if (code == -803 || lower.contains(QLatin1String("unique key")) || lower.contains(QLatin1String("primary or unique")))
        return QStringLiteral("数据重复，不能保存。");
    if (code == -802 || lower.contains(QLatin1String("truncation")) || lower.contains(QLatin1String("overflow")))
        return QStringLiteral("输入的内容太长或数值超出范围，不能保存。");
    if (code == -625 || lower.contains(QLatin1String("validation error")))
        return QStringLiteral("数据不完整或不符合要求，不能保存。");
    if (code == -902 || lower.contains(QLatin1String("connection")) || lower.contains(QLatin1String("network"))
        || lower.contains(QLatin1String("shutdown")))
        return QStringLiteral("与数据库的连接中断，请检查网络和数据库服务器后重试。");
    return QStringLiteral("数据库操作失败，请重试；若问题仍在，请联系管理员。") +
           (ok ? QStringLiteral("（错误号 %1）").arg(code) : QString());
}

QString Date_Formats_Fixed_Text(const QDateTime& now)
{
    const Date_Formats f = Program_Date_Formats();
    return QStringLiteral("本系统的日期格式是固定的，不需要设置，也不会改动电脑的系统设置：\n日期：%1\n长日期：%2\n时间：%3")
        .arg(now.date().toString(f.shortDate), now.date().toString(f.longDate), now.time().toString(f.time));
}

