/*
 * Writes desktop launcher files for programs, names the folders they belong in, and opens
 * documents or starts other programs. The two shortcut functions differ only in the command line
 * they build; both hand it as a list of unquoted arguments to writeEntry, which does all quoting
 * and escaping and throws Os_Error when the link cannot be written. Opening and starting report
 * failure by a bool or a callback instead. Nothing is kept between calls.
 */
#include "platform/shell.h"

#include "core/os_helpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

// cleanPath drops a trailing slash except on the root, so "/a//b/" becomes "/a/b/" and "/" stays
// "/". Callers can append a file name directly.
QString withSlash(const QString& folder)
{
    QString f = QDir::cleanPath(folder);
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}

// A value of the desktop-entry format: backslash and line breaks escaped.
QString entryValue(const QString& text)
{
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

// One argument of an Exec line: quoted when it holds a reserved character,
// '%' doubled so that it is not read as a field code.
QString execArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString a = argument;
    a.replace(QLatin1Char('%'), QLatin1String("%%"));
    // An empty argument must be written as "" or it would vanish from the command line and shift
    // the ones after it.
    bool quote = a.isEmpty();
    for (QChar c : a) quote = quote || reserved.contains(c);
    if (!quote) return a;
    QString out = QStringLiteral("\"");
    for (QChar c : a) {
        // Inside double quotes only these four characters need a backslash; the other reserved
        // ones are covered by the quotes alone.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

} // namespace

QString Desktop_Folder()
{
    // A blank variable counts as unset and falls through to Qt's own lookup.
    const QString env = qEnvironmentVariable("XDG_DESKTOP_DIR").trimmed();
    if (!env.isEmpty()) return withSlash(env);
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString Common_Desktop_Folder()
{
    // This is the user's own applications folder, so writing there needs no administrator rights.
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                     + QStringLiteral("/applications"));
}

QString Startup_Folder()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                     + QStringLiteral("/autostart"));
}

// Keep it lower case and with its dot: writeEntry compares it with a lower-cased file name and
// cuts the link's name by its length.
QString Shortcut_Extension() { return QStringLiteral(".desktop"); }

namespace {

// Writes a launcher entry: its name is the link file's base name.
void writeEntry(const QString& linkFile, const QStringList& exec, const QString& workingFolder, const QString& description,
                const QString& icon)
{
    // The ending may be in any letter case, but something must stand before it: "Foo.Desktop"
    // gives the name "Foo", "a.b.desktop" gives "a.b", and ".desktop" alone is refused.
    const QFileInfo link(linkFile);
    if (!link.fileName().toLower().endsWith(Shortcut_Extension()) || link.completeBaseName().isEmpty())
        throw Os_Error(QStringLiteral("File Ext Must Be ′′desktop′′!"));
    const QString name = link.fileName().left(link.fileName().size() - Shortcut_Extension().size());
    QStringList quoted;
    for (const QString& a : exec) quoted << execArgument(a);

    QString entry;
    entry += QStringLiteral("[Desktop Entry]\n");
    entry += QStringLiteral("Type=Application\n");
    entry += QStringLiteral("Version=1.0\n");
    entry += QStringLiteral("Name=") + entryValue(name) + QLatin1Char('\n');
    if (!description.isEmpty()) entry += QStringLiteral("Comment=") + entryValue(description) + QLatin1Char('\n');
    // Escaping happens twice, in this order, because a reader undoes the file's escapes first and
    // the Exec quoting second. The argument a\b becomes "a\\b" in execArgument and "a\\\\b" in the
    // file.
    entry += QStringLiteral("Exec=") + entryValue(quoted.join(QLatin1Char(' '))) + QLatin1Char('\n');
    entry += QStringLiteral("Path=") + entryValue(workingFolder) + QLatin1Char('\n');
    if (!icon.isEmpty()) entry += QStringLiteral("Icon=") + entryValue(icon) + QLatin1Char('\n');
    entry += QStringLiteral("Terminal=false\n");

    QDir().mkpath(link.absolutePath());
    // The text goes to a temporary file that replaces the link only on commit, so a failed write
    // leaves an existing shortcut as it was.
    QSaveFile file(link.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit())
        throw Os_Error(QStringLiteral("Cannot write file \"%1\". %2").arg(linkFile, file.errorString()));
    // Desktops start only launchers that are marked executable.
    QFile::setPermissions(link.absoluteFilePath(),
                          QFile::permissions(link.absoluteFilePath()) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

} // namespace

// A relative target is resolved against the current folder, and the program's own folder becomes
// the working folder. Arguments arrive as one string and are split at blanks outside double
// quotes: -a "b c" gives two arguments, -a and b c.
void Create_Shortcut(const QString& target, const QString& arguments, const QString& linkFile,
                     const QString& description)
{
    const QFileInfo program(target);
    QStringList exec{program.absoluteFilePath()};
    exec << QProcess::splitCommand(arguments);
    writeEntry(linkFile, exec, program.absolutePath(), description, QString());
}

QString Program_To_Start()
{
    const QString running = QCoreApplication::applicationFilePath();
    const QString folder = QCoreApplication::applicationDirPath();
    // A program run from its build folder is not the one the shop uses
    // every day: the installed one is, when there is one.
    if (!QFileInfo::exists(folder + QStringLiteral("/CMakeCache.txt"))) return running;
    // The search goes through PATH for a program with the same file name as the running one.
    const QString installed = QStandardPaths::findExecutable(QFileInfo(running).fileName());
    return installed.isEmpty() ? running : installed;
}

void Create_Program_Shortcut(const QString& linkFile, const QString& programFolder, const QStringList& arguments)
{
    const QString folder = QDir::cleanPath(programFolder);
    // An Exec line cannot set variables itself, so env sets CORVANE_HOME and then runs the
    // program. The program's path is settled now, when the link is written, not when it is
    // clicked.
    QStringList exec{QStringLiteral("/usr/bin/env"), QStringLiteral("CORVANE_HOME=") + folder, Program_To_Start()};
    exec << arguments;
    writeEntry(linkFile, exec, folder, QStringLiteral("程序文件夹：") + QDir::toNativeSeparators(folder),
               QStringLiteral("corvane"));
}

// True means the desktop accepted the request, not that the document is showing.
bool Open_Document(const QString& documentOrAddress)
{
    const QString text = documentOrAddress.trimmed();
    if (text.isEmpty()) return false;
    // Strict parsing leaves malformed text invalid instead of repairing it, so it is taken as a
    // file path below. "C:/x" parses with the one-letter scheme "c", hence the test for at least
    // two letters.
    QUrl url(text, QUrl::StrictMode);
    // A bare path (or a Windows-looking "C:…") is a local file, not a scheme.
    if (!url.isValid() || url.scheme().size() < 2) url = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    return QDesktopServices::openUrl(url);
}

// Returns without waiting for the opener. notOpened may run before the return or later from the
// event loop, so what it captures must still be valid then.
void Open_Document_Or(const QString& document, QObject* context, std::function<void()> notOpened)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!Open_Document(document) && notOpened) notOpened();
        return;
    }
    // The desktop's opener runs on its own (a browser it starts may keep it
    // waiting until it closes); its end says whether a program took the
    // document. Its complaints are no message for the user.
    auto* run = new QProcess(QCoreApplication::instance());
    run->setProgram(opener);
    run->setArguments({QFileInfo(document).absoluteFilePath()});
    run->setStandardOutputFile(QProcess::nullDevice());
    run->setStandardErrorFile(QProcess::nullDevice());
    // Becomes null when the context is destroyed, so a late failure does not call back into a
    // closed window. With a null context, failures of the opener go unreported.
    QPointer<QObject> window(context);
    auto failed = [window, notOpened] {
        if (window && notOpened) notOpened();
    };
    QObject::connect(run, &QProcess::finished, run, [run, failed](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) failed();
        run->deleteLater();
    });
    // A process that never started emits no finished signal, so that case is reported and cleaned
    // up here. A crash does emit finished; handling it here too would call notOpened twice.
    QObject::connect(run, &QProcess::errorOccurred, run, [run, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        failed();
        run->deleteLater();
    });
    run->start();
}

// The program runs on after this one exits, and true says only that it started. Arguments pass as
// a list without a shell, so they need no quoting.
bool Start_Program(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    if (program.trimmed().isEmpty()) return false;
    return QProcess::startDetached(program, arguments, workingFolder);
}
