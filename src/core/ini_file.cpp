#include "core/ini_file.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define SI_NO_CONVERSION
// Debian's header keeps the template bodies behind this switch (they are
// otherwise only in libsimpleini.so, which we do not link).
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <string>

struct TIniFile::Impl {
    CSimpleIniA ini{true /*utf8*/, false /*multi key*/, false /*multi line*/};
    // The bytes of the last save while nothing has changed since.
    std::optional<QByteArray> saved;
};

namespace {
QByteArray u8(const QString& s) { return s.toUtf8(); }
File_Save_Observer& observer()
{
    static File_Save_Observer o;
    return o;
}
File_Write_Error writeError(const QString& path, const QString& reason)
{
    return File_Write_Error(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), reason));
}
// Files that hold a secret (the remembered password, the database server's
// password): readable and writable by their owner only, on every save.
bool ownerOnly(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.compare(QLatin1String("login.ini"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("connection.ini"), Qt::CaseInsensitive) == 0;
}
} // namespace

void Set_File_Save_Observer(File_Save_Observer o) { observer() = std::move(o); }

namespace {
std::atomic<quint64> g_fileSaves{0};
} // namespace

quint64 File_Save_Count() { return g_fileSaves.load(); }

namespace {
thread_local bool t_unsynced = false;

// The mode a saved file gets: the old file's (a new one: read-write for its
// owner, readable for the others; a secret: its owner only).
QFileDevice::Permissions savedMode(const QString& path, const QFileInfo& fi)
{
    if (ownerOnly(path)) return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (fi.exists()) return fi.permissions();
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
         | QFileDevice::ReadGroup | QFileDevice::ReadOther;
}

mode_t unixMode(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & (QFileDevice::ReadOwner | QFileDevice::ReadUser)) m |= S_IRUSR;
    if (p & (QFileDevice::WriteOwner | QFileDevice::WriteUser)) m |= S_IWUSR;
    if (p & (QFileDevice::ExeOwner | QFileDevice::ExeUser)) m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) m |= S_IXGRP;
    if (p & QFileDevice::ReadOther) m |= S_IROTH;
    if (p & QFileDevice::WriteOther) m |= S_IWOTH;
    if (p & QFileDevice::ExeOther) m |= S_IXOTH;
    return m;
}

// The system's reason, told in Chinese (its own text is English).
QString errnoText(int e)
{
    switch (e) {
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("文件夹不存在");
    case EISDIR: return QStringLiteral("同名的文件夹已存在");
    case EIO: return QStringLiteral("磁盘读写错误");
    default: return QStringLiteral("系统错误号 %1").arg(e);
    }
}

// Writes every byte to the open file; 0, or the error's number.
int writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
}

// A value as the file stores it: on one line.
QString oneLine(const QString& value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'))) return value;
    QString v = value;
    return v.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The shop's INI files keep the CR LF line ends they have always had.
QByteArray crLfLines(QByteArray bytes)
{
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

// A new file written whole beside the file's place: made, given its mode,
// written, synced when asked and closed; the folder made only when the
// temporary file finds none. Returns the temporary file's name; raises
// File_Write_Error and leaves nothing behind when any step fails.
QByteArray writeBeside(const QString& path, const QByteArray& bytes, bool sync)
{
    const QFileInfo fi(path);
    const mode_t mode = unixMode(savedMode(path, fi));
    const QByteArray pattern = QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName()) + ".XXXXXX";
    QByteArray temp = pattern;
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (!QDir().mkpath(fi.absolutePath()))
            throw writeError(path, QStringLiteral("不能建立文件夹 ") + QDir::toNativeSeparators(fi.absolutePath()));
        temp = pattern;
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
    }
    if (fd < 0) throw writeError(path, errnoText(errno));
    auto fail = [&](int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.constData());
        return writeError(path, errnoText(e));
    };
    if (::fchmod(fd, mode) != 0) throw fail(errno);
    if (const int e = writeAll(fd, bytes)) throw fail(e);
    if (sync && ::fsync(fd) != 0) throw fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) throw fail(errno);
    return temp;
}

// The file written beside its place and renamed over it, without a sync.
void saveBesideUnsynced(const QString& path, const QByteArray& bytes)
{
    const QByteArray temp = writeBeside(path, bytes, false);
    if (std::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        throw writeError(path, errnoText(e));
    }
}

// Without a sync, a file that is there is written where it is: opened,
// written, cut to its new length and closed, four system calls and no
// change to its folder (making, renaming and removing names is what costs
// on a journalling file system). A file that is not there, or not a plain
// file, is made beside its place and renamed, as above. A write that fails
// half-way removes the file: it never holds a mix of two versions.
void saveUnsynced(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        saveBesideUnsynced(path, bytes);
        return;
    }
    auto fail = [&](int e) {
        ::close(fd);
        ::unlink(target.constData());
        return writeError(path, errnoText(e));
    };
    if (ownerOnly(path) && (st.st_mode & 07777) != (S_IRUSR | S_IWUSR) && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        throw fail(errno);
    if (const int e = writeAll(fd, bytes)) throw fail(e);
    if (st.st_size != bytes.size() && ::ftruncate(fd, off_t(bytes.size())) != 0) throw fail(errno);
    if (::close(fd) != 0) {
        ::unlink(target.constData());
        throw writeError(path, errnoText(errno));
    }
}
} // namespace

Unsynced_File_Saves::Unsynced_File_Saves() : m_was(t_unsynced) { t_unsynced = true; }
Unsynced_File_Saves::~Unsynced_File_Saves() { t_unsynced = m_was; }

void Save_File_Atomically(const QString& path, const QByteArray& bytes)
{
    if (t_unsynced) {
        ++g_fileSaves;
        saveUnsynced(path, bytes);
        if (observer()) observer()(path);
        return;
    }
    const QFileInfo fi(path);
    if (!QDir().mkpath(fi.absolutePath()))
        throw writeError(path, QStringLiteral("不能建立文件夹 ") + QDir::toNativeSeparators(fi.absolutePath()));
    ++g_fileSaves;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw writeError(path, QStringLiteral("不能打开文件写入"));
    // The new file is renamed over the old one and keeps the mode set here.
    if (ownerOnly(path) && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        f.cancelWriting();
        throw writeError(path, QStringLiteral("不能设置文件权限"));
    }
    // The bytes are flushed here: a short file sits in the device's buffer
    // until then, and commit() renames the file over the old one even when
    // that last write fails (a full disk).
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.cancelWriting();
        throw writeError(path, QStringLiteral("写入失败，磁盘可能已满"));
    }
    if (!f.commit()) throw writeError(path, QStringLiteral("保存失败，磁盘可能已满或没有写入权限"));
    if (observer()) observer()(path);
}

void Save_Files_Atomically(const QList<std::pair<QString, QByteArray>>& files)
{
    const bool sync = !t_unsynced;
    QList<QByteArray> temps;
    auto dropFrom = [&temps](qsizetype first) {
        for (qsizetype i = first; i < temps.size(); ++i) ::unlink(temps.at(i).constData());
    };
    try {
        for (const auto& [path, bytes] : files) {
            // A folder where a file belongs refuses the rename: found before
            // any file is replaced.
            struct stat st;
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
                throw writeError(path, errnoText(EISDIR));
            temps << writeBeside(path, bytes, sync);
        }
    } catch (...) {
        dropFrom(0);
        throw;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& path = files.at(i).first;
        if (std::rename(temps.at(i).constData(), QFile::encodeName(path).constData()) != 0) {
            const int e = errno;
            dropFrom(i);
            throw writeError(path, errnoText(e));
        }
        ++g_fileSaves;
        if (observer()) observer()(path);
    }
}

namespace {
QByteArray fileBytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// A missing or unreadable file reads as an empty one.
TIniFile::TIniFile(const QString& fileName) : TIniFile(fileName, fileBytes(fileName)) {}

TIniFile::TIniFile(const QString& fileName, const QByteArray& contents)
    : d(std::make_unique<Impl>()), m_fileName(fileName)
{
    d->ini.SetSpaces(false);
    d->ini.LoadData(contents.constData(), size_t(contents.size()));
}

TIniFile::~TIniFile() = default;

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const char* v = d->ini.GetValue(u8(section).constData(), u8(key).constData(), nullptr);
    if (!v) return def;
    return QString::fromUtf8(v);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    QString s = ReadString(section, key, QString()).trimmed();
    if (s.isEmpty()) return def;
    bool ok = false;
    int v = s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? s.mid(2).toInt(&ok, 16)
          : s.startsWith(QLatin1Char('$')) ? s.mid(1).toInt(&ok, 16) : s.toInt(&ok);
    return ok ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    QString s = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    double v = s.toDouble(&ok);
    return ok ? v : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    d->ini.SetValue(u8(section).constData(), u8(key).constData(), u8(oneLine(value)).constData());
    changed();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, QString::number(value, 'g', 15));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return d->ini.GetSection(u8(section).constData()) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return d->ini.GetValue(u8(section).constData(), u8(key).constData(), nullptr) != nullptr;
}

QStringList TIniFile::ReadSections() const
{
    CSimpleIniA::TNamesDepend names;
    d->ini.GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& n : names) out << QString::fromUtf8(n.pItem);
    return out;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    CSimpleIniA::TNamesDepend names;
    d->ini.GetAllKeys(u8(section).constData(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& n : names) out << QString::fromUtf8(n.pItem);
    return out;
}

Ini_Section_Values TIniFile::ReadSectionValues(const QString& section) const
{
    Ini_Section_Values out;
    if (const CSimpleIniA::TKeyVal* keys = d->ini.GetSection(u8(section).constData())) {
        out.m_values.reserve(qsizetype(keys->size()));
        for (const auto& [key, value] : *keys)
            out.m_values.insert(Ini_Section_Values::fold(QString::fromUtf8(key.pItem)), QString::fromUtf8(value));
    }
    return out;
}

QByteArray Ini_Section_Bytes(const QString& section, const QList<std::pair<QString, QString>>& entries)
{
    // One place per key as the reader folds it, the later value kept.
    QList<std::pair<QString, QString>> keys;
    QHash<QString, qsizetype> placeOf;
    keys.reserve(entries.size());
    placeOf.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        const QString folded = Ini_Section_Values::fold(key);
        const auto at = placeOf.constFind(folded);
        if (at != placeOf.cend()) {
            keys[*at].second = value;
            continue;
        }
        placeOf.insert(folded, keys.size());
        keys.append({key, value});
    }
    QString text = QLatin1Char('[') + section + QLatin1String("]\n");
    for (const auto& [key, value] : keys) text += key + QLatin1Char('=') + oneLine(value) + QLatin1Char('\n');
    return crLfLines(text.toUtf8());
}

QString Ini_Section_Values::fold(const QString& key)
{
    // As the INI reader compares keys: A to Z alone, byte by byte.
    auto capital = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    if (std::none_of(key.cbegin(), key.cend(), capital)) return key;
    QString folded = key;
    for (QChar& c : folded)
        if (capital(c)) c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

QString Ini_Section_Values::value(const QString& key, const QString& def) const
{
    const auto it = m_values.constFind(fold(key));
    return it == m_values.cend() ? def : *it;
}

void TIniFile::EraseSection(const QString& section)
{
    d->ini.Delete(u8(section).constData(), nullptr);
    changed();
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    d->ini.Delete(u8(section).constData(), u8(key).constData());
    changed();
}

void TIniFile::changed()
{
    d->saved.reset();
    m_dirty = true;
    if (m_batch == 0) UpdateFile();
}

void TIniFile::BeginUpdate() { ++m_batch; }

void TIniFile::EndUpdate()
{
    if (m_batch == 0) return;
    if (--m_batch == 0 && m_dirty) UpdateFile();
}

void TIniFile::EndUpdate_If_Changed()
{
    if (m_batch == 0) return;
    if (--m_batch > 0 || !m_dirty) return;
    const QByteArray bytes = Contents();
    QFile file(m_fileName);
    const bool same = file.open(QIODevice::ReadOnly) && file.readAll() == bytes
                      && (!ownerOnly(m_fileName)
                          || (file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser))
                                 == (QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    if (!same) {
        UpdateFile();
        return;
    }
    d->saved = bytes;
    m_dirty = false;
}

QByteArray TIniFile::Contents() const
{
    if (d->saved) return *d->saved;
    std::string out;
    if (d->ini.Save(out) < 0) throw writeError(m_fileName, QStringLiteral("内存不足"));
    return crLfLines(QByteArray(out.data(), qsizetype(out.size())));
}

void TIniFile::UpdateFile()
{
    QByteArray bytes;
    try {
        bytes = Contents();
        Save_File_Atomically(m_fileName, bytes);
    } catch (const File_Write_Error&) {
        m_writeFailed = true;
        throw;
    }
    d->saved = bytes;
    m_dirty = false;
}
