#include "core/program_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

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

// Each part of a relative path matches an existing entry without regard to
// letter case. A part with no entry yet keeps the asked spelling, except the
// program's own "Privates", made with that spelling whatever the caller
// writes. Where two spellings of a folder exist side by side, the one that
// holds the rest of the path is taken, else the first by name ("Privates"
// before "privates"): a file is read where it is and written to one place.
namespace {

// The folders of the program folder that the program makes itself, in the
// spelling it makes them with (and the README names), whatever letter case a
// caller writes.
const QStringList Own_Folder_Spellings = {QStringLiteral("Privates")};

// The entries of dir whose name is part whatever the letter case, in binary
// name order ("Privates" before "privates").
QStringList Entries_Named(const QString& dir, const QString& part)
{
    QStringList found;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name.compare(part, Qt::CaseInsensitive) == 0) found << name;
    }
    std::sort(found.begin(), found.end());
    return found;
}

// parts[at..] under current: an existing entry for each part whatever its
// letter case. Where two spellings of a folder exist side by side (one made
// by the program, one by hand), the one that holds the rest of the path is
// taken, else the first by name: a file is read where it is and written in
// one place, never in both. exists: the whole path exists.
QString Resolve_From(const QString& current, const QStringList& parts, int at, bool* exists)
{
    if (at == parts.size()) {
        *exists = true;
        return current;
    }
    const QString& part = parts.at(at);
    if (part == QLatin1String(".") || part == QLatin1String(".."))
        return Resolve_From(current + QLatin1Char('/') + part, parts, at + 1, exists);
    const QStringList found = Entries_Named(current, part);
    if (found.isEmpty()) {
        // Nothing of the name yet: the rest is made with the asked spelling,
        // a folder of the program's own with its own.
        QString spelled = part;
        if (at == 0)
            for (const QString& own : Own_Folder_Spellings)
                if (own.compare(part, Qt::CaseInsensitive) == 0) spelled = own;
        *exists = false;
        return current + QLatin1Char('/') + (QStringList{spelled} + parts.mid(at + 1)).join(QLatin1Char('/'));
    }
    QString first;
    for (const QString& name : found) {
        bool whole = false;
        const QString path = Resolve_From(current + QLatin1Char('/') + name, parts, at + 1, &whole);
        if (whole) {
            *exists = true;
            return path;
        }
        if (first.isEmpty()) first = path;
    }
    *exists = false;
    return first;
}

// The folders Resolve_From(current, parts, at) lists, in the order it may.
void Folders_Listed(const QString& current, const QStringList& parts, int at, QStringList& folders)
{
    if (at == parts.size()) return;
    const QString& part = parts.at(at);
    if (part == QLatin1String(".") || part == QLatin1String("..")) {
        Folders_Listed(current + QLatin1Char('/') + part, parts, at + 1, folders);
        return;
    }
    folders << current;
    if (at + 1 == parts.size()) return;
    for (const QString& name : Entries_Named(current, part))
        Folders_Listed(current + QLatin1Char('/') + name, parts, at + 1, folders);
}

// The parts of a relative path; false for an absolute one (set in
// absolute, cleaned).
bool Relative_Parts(const QString& relative, QStringList& parts, QString& absolute)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(rel)) {
        absolute = QDir::cleanPath(rel);
        return false;
    }
    parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return true;
}

QString resolve(const QString& relative)
{
    QStringList parts;
    QString absolute;
    if (!Relative_Parts(relative, parts, absolute)) return absolute;
    bool exists = false;
    return Resolve_From(Program_Folder(), parts, 0, &exists);
}
} // namespace

QStringList Program_Path_Folders(const QString& relative)
{
    QStringList parts;
    QString absolute;
    QStringList folders;
    if (Relative_Parts(relative, parts, absolute)) Folders_Listed(Program_Folder(), parts, 0, folders);
    return folders;
}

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
