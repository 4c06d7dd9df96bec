/*
 * Builds a proposed path from text, date and folder without creating or checking a file.
 */
#include "core/save_path.h"

#include "core/os_helpers.h"

#include <QDate>
#include <QDir>
#include <QStandardPaths>

QString Suggested_Save_Path(const QString& title, const QString& fallback, const QString& suffix)
{
    QString name;
    for (const QChar c : title.trimmed()) {
        static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
        name += (c.isPrint() && !forbidden.contains(c)) ? c : QLatin1Char('_');
    }
    name = name.trimmed();
    if (name.isEmpty()) name = fallback;
    // Added after the filter: fallback, date format and suffix must hold no forbidden characters.
    name += QLatin1Char('_') + QDate::currentDate().toString(Program_Date_Formats().shortDate) + QLatin1Char('.') + suffix;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    return QDir(folder).filePath(name);
}
