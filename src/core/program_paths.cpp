#include "core/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_override;
}

QString Program_Folder()
{
    if (!g_override.isEmpty()) return g_override;
    QString env = qEnvironmentVariable("CORVANE_HOME");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    return QDir::homePath() + QStringLiteral("/.local/share/corvane");
}

void Set_Program_Folder(const QString& folder)
{
    g_override = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

namespace {
thread_local Program_Path_Memo* t_memo = nullptr;
QString resolve(const QString& relative);
} // namespace

Program_Path_Memo::Program_Path_Memo() : m_outer(t_memo), m_folder(Program_Folder()) { t_memo = this; }
Program_Path_Memo::~Program_Path_Memo() { t_memo = m_outer; }

QString Program_Path(const QString& relative)
{
    Program_Path_Memo* memo = t_memo;
    if (!memo || memo->m_folder != Program_Folder()) return resolve(relative);
    for (const auto& [asked, found] : memo->m_paths)
        if (asked == relative) return found;
    const QString found = resolve(relative);
    memo->m_paths.append({relative, found});
    return found;
}

namespace {
QString resolve(const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(rel)) return QDir::cleanPath(rel);
    QString current = Program_Folder();
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QString candidate = current + QLatin1Char('/') + part;
        if (!QFileInfo::exists(candidate)) {
            QDir dir(current);
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) { candidate = current + QLatin1Char('/') + e; break; }
            }
        }
        current = candidate;
    }
    return current;
}
} // namespace

QString Program_Dir(const QString& relative)
{
    QString p = Program_Path(relative);
    QDir().mkpath(p);
    return p;
}

// $CORVANE_RESOURCES, else resources/ beside the program, else (installed)
// ../share/corvane/resources from the program, else the source tree's.
QString Shipped_Resources_Folder()
{
    QString env = qEnvironmentVariable("CORVANE_RESOURCES");
    if (!env.isEmpty()) return env;
    QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    if (QFileInfo::exists(beside)) return beside;
    // An installed program (bin/corvane) finds them in share/corvane.
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/corvane/resources"));
    if (QFileInfo::exists(installed)) return installed;
    return QStringLiteral(CORVANE_SOURCE_ROOT "/resources");
}

void Install_Shipped_Files()
{
    QString from = Shipped_Resources_Folder();
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString src = it.next();
        QString rel = QDir(from).relativeFilePath(src);
        QString dst = Program_Path(rel);
        if (QFileInfo::exists(dst)) continue;
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QFile::copy(src, dst);
        QFile(dst).setPermissions(QFile(dst).permissions() | QFileDevice::WriteOwner);
    }
}
