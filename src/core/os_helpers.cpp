/*
 * Wraps Qt and system calls for files, disk space, text, pictures and memory in functions that
 * mostly stand alone. The copy and the recursive listing handle pending events as they work, so
 * other parts of the program may run in the middle of either call. The copy reports read and write
 * trouble by throwing Os_Error, while the lookups answer with -1, 0 or an empty value. Both
 * punctuation functions draw on one table of marks.
 */
#include "core/os_helpers.h"

#include "core/gbk.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStorageInfo>
#include <algorithm>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

Date_Formats Program_Date_Formats()
{
    // The apostrophes mark literal text in a Qt format, so 年, 月 and 日 come out as they are.
    return {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy'年'M'月'd'日'"), QStringLiteral("HH:mm:ss")};
}

Date_Formats Set_Windows_Date_Formats()
{
    return Program_Date_Formats();
}

qint64 Free_Space_In_Megabytes(qint64 bytes)
{
    // Tested before dividing: -1 / 1000 truncates to 0, and unknown space would look like a full
    // disk.
    if (bytes < 0) return -1;
    return bytes / 1000 / 1000;
}

qint64 Disk_Free_Space(const QString& folder)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) return -1;
    QStorageInfo info(folder);
    if (!info.isValid() || !info.isReady()) return -1;
    return Free_Space_In_Megabytes(info.bytesAvailable());
}

namespace {

void processPendingEvents()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

} // namespace

bool Copy_File_With_Progress(const QString& source, const QString& target,
                             const std::function<void(int)>& progress)
{
    QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() || sourceInfo.isDir()) return false;
    auto report = [&](int position) { if (progress) progress(position); };
    // Opening the target would empty the source it is.
    QFileInfo targetInfo(target);
    // Canonical paths follow symbolic links, so a link to the source counts as the source. A
    // target not there yet has no canonical path, hence the test for existence.
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == sourceInfo.canonicalFilePath())
        throw Os_Error(QStringLiteral("不能把文件“%1”复制到它自己上。").arg(source));

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Os_Error(QStringLiteral("不能打开文件“%1”。").arg(source));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Os_Error(QStringLiteral("不能建立文件“%1”，请检查写入权限和磁盘空间。").arg(target));
    const qint64 size = in.size();
    if (!out.resize(size))
        throw Os_Error(QStringLiteral("不能写入文件“%1”，请检查磁盘空间。").arg(target));
    report(0);

    // Steps of one hundredth (at least a byte); the last one takes what is
    // left. A step is read in pieces so that a large file does not need a
    // large buffer.
    const qint64 step = std::max<qint64>(1, size / 100);
    constexpr qint64 piece = 1 << 20;
    QByteArray buffer;
    qint64 remaining = size;
    while (remaining > 0) {
        processPendingEvents();
        const qint64 before = remaining;
        qint64 todo = std::min(step, remaining);
        while (todo > 0) {
            const qint64 n = std::min(todo, piece);
            buffer.resize(n);
            const qint64 got = in.read(buffer.data(), n);
            // Zero counts as failure too: the file ended before the size taken at the start, and
            // the loop would never finish.
            if (got <= 0)
                throw Os_Error(QStringLiteral("不能读取文件“%1”。").arg(source));
            if (out.write(buffer.constData(), got) != got)
                throw Os_Error(QStringLiteral("不能写入文件“%1”，请检查磁盘空间。").arg(target));
            todo -= got;
            remaining -= got;
        }
        // The loop runs only for a size above 0, so the division holds; an empty file gets just
        // the two reports of 0. For 250 bytes the step is 2, and the last of the 125 steps starts
        // at 248 and reports 99.
        report(int((size - before) * 100 / size));
    }
    // QFile buffers what it writes, so a full disk may show only now.
    if (!out.flush())
        throw Os_Error(QStringLiteral("不能写入文件“%1”，请检查磁盘空间。").arg(target));
    report(0);
    out.close();
    in.close();
    return true;
}

namespace {

// Calls itself for each subfolder and appends to one list. upperExtension must already be in upper
// case, as Find_Files passes it.
void findFilesIn(const QString& folder, const QString& upperExtension, QStringList& names)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        processPendingEvents();
        const QFileInfo fi = it.fileInfo();
        if (fi.isDir()) {
            // A link that points back up the tree could otherwise be followed without end.
            if (!fi.isSymLink()) findFilesIn(fi.filePath(), upperExtension, names);
            continue;
        }
        const QString name = fi.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The extension starts at the last dot and includes it: "a.tar.gz" gives ".gz" and the
        // name "a.tar"; ".profile" is all extension with an empty name.
        const QString extension = dot < 0 ? QString() : name.mid(dot);
        if (upperExtension == QLatin1String(".*") || extension.toUpper() == upperExtension)
            names << (dot < 0 ? name : name.left(dot));
    }
}

} // namespace

QStringList Find_Files(const QString& folder, const QString& extension)
{
    QStringList names;
    const QString dir = folder.trimmed();
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) return names;
    findFilesIn(dir, extension.toUpper(), names);
    return names;
}

QString Right_Chars(const QString& text, int count)
{
    // QString::right() gives the whole text for a negative count, so this case is settled first.
    if (count <= 0) return QString();
    return text.size() <= count ? text : text.right(count);
}

QByteArray Load_Picture_Scaled(const QString& fileName, int width, int height, int quality)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot).toUpper();
    QByteArray format;
    if (extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG")) format = "jpeg";
    else if (extension == QLatin1String(".BMP")) format = "bmp";
    else return QByteArray();
    if (width <= 0 || height <= 0) return QByteArray();

    QImageReader reader(fileName, format);
    QImage picture = reader.read();
    if (picture.isNull()) return QByteArray();
    QImage scaled = picture.convertToFormat(QImage::Format_RGB32)
                        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Qt takes -1 as its default quality; here it becomes 0, the lowest.
    writer.setQuality(std::clamp(quality, 0, 100));
    if (!writer.write(scaled)) return QByteArray();
    return jpeg;
}

namespace {

// No replacement is itself a mark, so the order of the entries does not change the result.
const std::pair<const char16_t*, char> kFullWidthMarks[] = {
    {u"：", ':'}, {u"！", '!'}, {u"。", '.'}, {u"；", ';'}, {u"“", '\''}, {u"？", '?'}, {u"，", ','},
};

} // namespace

QString Replace_Full_Width_Punctuation(const QString& text)
{
    QString out = text;
    for (const auto& [mark, ascii] : kFullWidthMarks) out.replace(QString::fromUtf16(mark), QString(QLatin1Char(ascii)));
    return out;
}

QByteArray Replace_Full_Width_Punctuation(const QByteArray& gbkText)
{
    struct Mark { QByteArray bytes; char ascii; };
    static const QList<Mark> marks = [] {
        QList<Mark> list;
        for (const auto& [mark, ascii] : kFullWidthMarks) list.append({To_Ansi(QString::fromUtf16(mark)), ascii});
        return list;
    }();
    QByteArray out;
    out.reserve(gbkText.size());
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(gbkText.at(i)); };
    for (qsizetype i = 0; i < gbkText.size();) {
        const unsigned char lead = byte(i);
        // A lead byte at the end or before an unfit second byte is copied alone. Stepping by pairs
        // matters: in B0 A3 BA C3 the middle bytes equal the mark "：" (A3 BA), yet they belong to
        // two characters and stay.
        const bool pair = lead >= 0x81 && lead <= 0xFE && i + 1 < gbkText.size() && byte(i + 1) >= 0x40
                          && byte(i + 1) <= 0xFE && byte(i + 1) != 0x7F;
        if (!pair) {
            out.append(gbkText.at(i));
            ++i;
            continue;
        }
        const QByteArray ch = gbkText.mid(i, 2);
        char replacement = 0;
        for (const Mark& m : marks) {
            if (m.bytes == ch) { replacement = m.ascii; break; }
        }
        if (replacement) out.append(replacement);
        else out.append(ch);
        i += 2;
    }
    return out;
}

void Give_Back_Free_Memory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

qint64 Resident_Memory_Kb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // A line such as "VmRSS:   5120 kB" loses its six-character label and the padding, and the
    // part before the next blank gives 5120.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
