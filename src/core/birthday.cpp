/*
 * Joins a birthday's month and day into one text and splits such a text again.
 */
#include "core/birthday.h"

namespace {
const QString Lunar_Mark = QStringLiteral("农历");
}

QString Birthday_Text(const QString& month, const QString& day, bool lunar)
{
    const QString m = month.trimmed(), d = day.trimmed();
    if (m.isEmpty() || d.isEmpty()) return QString();
    // Nothing is padded: month "5" and day "8" give "5-8".
    return (lunar ? Lunar_Mark + QLatin1Char(' ') : QString()) + m + QLatin1Char('-') + d;
}

Birthday_Parts Parse_Birthday(const QString& stored)
{
    Birthday_Parts p;
    QString text = stored.trimmed();
    if (text.isEmpty()) return p;
    p.lunar = text.contains(Lunar_Mark);
    text = text.remove(Lunar_Mark, Qt::CaseInsensitive).trimmed();
    const int dash = text.indexOf(QLatin1Char('-'));
    // Without a dash all of it is the month: "农历 05" gives month "05" and no day.
    if (dash < 0) {
        p.month = text;
        return p;
    }
    p.month = text.left(dash).trimmed();
    p.day = text.mid(dash + 1).trimmed();
    return p;
}
