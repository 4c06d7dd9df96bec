/*
 * Tests the helpers that touch the operating system: dates, disk space, file copies and searches,
 * pictures, punctuation, device locks, printers, desktop entries and program starts. Many of them
 * work on real files in one temporary folder that lasts for the whole run, so a file left by one
 * test is visible to the next. Tests that depend on the user's folders first create a HomeFixture,
 * which swaps the environment and puts it back at the end. The printer tests redirect the CUPS
 * library to a socket of their own, and the document test catches the URLs instead of opening
 * them; both undo this before they return.
 */
#include "core/gbk.h"
#include "core/os_helpers.h"
#include "platform/exclusive_open.h"
#include "platform/printers.h"
#include "platform/shell.h"
#include "devices/device_sinks.h"

#include <QtTest>
#include <QBuffer>
#include <QDesktopServices>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Creates missing parent folders and replaces an existing file. The bytes are complete on disk for
// the caller because the file is closed on return. A failed open marks the test as failed but
// leaves only this function, so the caller runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// A missing file and an empty one both give an empty array, so tests that care about the
// difference ask QFile::exists() as well.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

// The lines of a desktop entry as key -> value.
QMap<QString, QString> entryKeys(const QString& path)
{
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Splitting at the first '=' keeps later ones in the value, as in an Exec line that sets
        // CORVANE_HOME=. The group header and blank lines have no '=' and are skipped.
        if (eq > 0) keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

// Points HOME and the XDG folders at a temporary folder while it lives.
class HomeFixture {
public:
    // Only HOME is set again; the XDG variables stay unset, so the helpers have to fall back to
    // their defaults below HOME. The environment belongs to the whole process, so anything the
    // test calls sees the change.
    HomeFixture()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DESKTOP_DIR"}) {
            // The flag tells a variable that was set to nothing from one that was not set at all.
            // The name can be kept as a bare pointer because it points to a string literal.
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        qputenv("HOME", m_dir.path().toUtf8());
    }
    // The variables are restored before the temporary folder is deleted, since members are
    // destroyed after this body has run.
    ~HomeFixture()
    {
        for (const auto& s : m_saved) {
            if (s.set) qputenv(s.name, s.value);
            else qunsetenv(s.name);
        }
    }
    QString path() const { return m_dir.path(); }
private:
    struct Saved { const char* name; QByteArray value; bool set; };
    QList<Saved> m_saved;
    QTemporaryDir m_dir;
};

// Collects URLs in place of a browser or viewer. QDesktopServices calls the handler by its method
// name, so open() has to be a slot of a Q_OBJECT class.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class TestOsHelpers : public QObject {
    Q_OBJECT
private slots:
    void dateFormatsAreTheProgramsOwn();
    void diskFreeSpace();
    void freeSpaceUnits_data();
    void freeSpaceUnits();
    void copyWithProgress_data();
    void copyWithProgress();
    void copyReplacesLongerTarget();
    void copyMissingSourceTouchesNothing();
    void copyErrorsAreRaised();
    void findFiles();
    void findFilesMissingFolder();
    void rightChars_data();
    void rightChars();
    void pictureScaled();
    void pictureOtherFormats_data();
    void pictureOtherFormats();
    void fullWidthPunctuation();
    void fullWidthPunctuationInGbk();

    void exclusiveOpenOfFiles();
    void exclusiveOpenOfSerialLine();

    void printersWithoutServer();
    void printersOfServer();

    void desktopFolders();
    void desktopFolderFromUserDirs();
    void shortcutEntry();
    void programShortcutNamesTheFolder();
    void shortcutNeedsDesktopExtension();
    void openDocument();
    void startProgram();

private:
    // Shared by all tests of the run and removed with the test object. A test that needs a file to
    // be absent removes it first or uses a name that is not written.
    QTemporaryDir m_dir;
};

// --- dates and disk ------------------------------------------------------------

void TestOsHelpers::dateFormatsAreTheProgramsOwn()
{
    const Date_Formats f = Set_Windows_Date_Formats();
    QCOMPARE(f.shortDate, QString("yyyy-MM-dd"));
    // The quotes make 年, 月 and 日 literal text; the single M and d print without a leading zero.
    QCOMPARE(f.longDate, QString("yyyy'年'M'月'd'日'"));
    QCOMPARE(f.time, QString("HH:mm:ss"));
    // The formats that were set must also be the ones the rest of the program reads back.
    QCOMPARE(Program_Date_Formats().shortDate, f.shortDate);
    // Single-digit parts show the padding: 05-06 in the short form, 5月6日 in the long one.
    const QDateTime t(QDate(2024, 5, 6), QTime(7, 8, 9));
    QCOMPARE(t.toString(f.shortDate), QString("2024-05-06"));
    QCOMPARE(t.toString(f.longDate), QString("2024年5月6日"));
    QCOMPARE(t.toString(f.time), QString("07:08:09"));
}

void TestOsHelpers::diskFreeSpace()
{
    QCOMPARE(Disk_Free_Space(m_dir.filePath("no_such_folder")), qint64(-1));
    QCOMPARE(Disk_Free_Space(QString()), qint64(-1));
    writeFile(m_dir.filePath("a_file"), "x");
    // A path that exists but is not a folder is answered like a missing one, with -1.
    QCOMPARE(Disk_Free_Space(m_dir.filePath("a_file")), qint64(-1));
    const qint64 free = Disk_Free_Space(m_dir.path());
    QVERIFY(free >= 0);
    // Within a rounding unit or so of what the volume reports (other
    // programs may write meanwhile).
    const qint64 expected = QStorageInfo(m_dir.path()).bytesAvailable() / 1000000;
    // Both sides count units of 1,000,000 bytes, so the tolerance of 100 is 100 million bytes.
    QVERIFY2(qAbs(free - expected) <= 100, qPrintable(QString("%1 vs %2").arg(free).arg(expected)));
}

void TestOsHelpers::freeSpaceUnits_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("units");
    // Rounded down, not to the nearest: 1,999,999 / 1,000,000 gives 1.
    QTest::newRow("1,999,999 bytes") << qint64(1999999) << qint64(1);
    QTest::newRow("2,000,000 bytes") << qint64(2000000) << qint64(2);
    QTest::newRow("999,999 bytes") << qint64(999999) << qint64(0);
    QTest::newRow("zero") << qint64(0) << qint64(0);
    // The byte count does not fit in 32 bits, so a narrower type anywhere on the way would spoil
    // the result.
    QTest::newRow("beyond 32 bits") << qint64(5000000000000) << qint64(5000000);
    // The mark for an unknown size passes through; a plain division would turn -1 into 0, which
    // reads as a full disk.
    QTest::newRow("unknown") << qint64(-1) << qint64(-1);
}

void TestOsHelpers::freeSpaceUnits()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, units);
    QCOMPARE(Free_Space_In_Megabytes(bytes), units);
}

// --- copy ------------------------------------------------------------------------

void TestOsHelpers::copyWithProgress_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("lastStep");
    // Nothing to copy means no steps, so the last-step value is not looked at.
    QTest::newRow("empty") << 0 << 0 << -1;
    QTest::newRow("one byte") << 1 << 1 << 0;
    // The rows fit a step of size / 100 bytes, at least 1, reported by the percentage at which the
    // step began. Here the step is 1 byte, and the 50th begins at byte 49: 49 * 100 / 50 = 98.
    QTest::newRow("50 bytes") << 50 << 50 << 98;
    QTest::newRow("100 bytes") << 100 << 100 << 99;
    QTest::newRow("101 bytes") << 101 << 101 << 99;
    // 250 / 100 gives steps of 2 bytes, so 125 of them; the last begins at byte 248, and 248 * 100
    // / 250 is 99 rounded down.
    QTest::newRow("250 bytes") << 250 << 125 << 99;
    // Steps of 123 bytes: 100 of them cover 12300 bytes, and the 101st copies the remaining 45.
    QTest::newRow("12345 bytes, a short last step") << 12345 << 101 << 99;
    QTest::newRow("3 MB") << 3 * 1024 * 1024 + 17 << 101 << 99;
    QTest::newRow("exact hundredths") << 1000 << 100 << 99;
}

void TestOsHelpers::copyWithProgress()
{
    QFETCH(int, size);
    QFETCH(int, steps);
    QFETCH(int, lastStep);
    QByteArray data(size, Qt::Uninitialized);
    // The i / 7 term keeps the pattern from repeating every 256 bytes, so a block copied twice or
    // to the wrong place shows up in the comparison.
    for (int i = 0; i < size; ++i) data[i] = char((i * 131 + i / 7) & 0xFF);
    const QString source = m_dir.filePath("copy_source.bin");
    const QString target = m_dir.filePath("copy_target.bin");
    writeFile(source, data);
    QFile::remove(target);

    QList<int> positions;
    QVERIFY(Copy_File_With_Progress(source, target, [&](int p) { positions << p; }));
    QCOMPARE(readFile(target), data);
    // 0 before the first step, one report per step, 0 at the end.
    QCOMPARE(positions.size(), steps + 2);
    QCOMPARE(positions.first(), 0);
    QCOMPARE(positions.last(), 0);
    // Cuts off the opening 0 and the closing 0, leaving one value for each step.
    const QList<int> afterSteps = positions.mid(1, steps);
    if (steps > 0) {
        QCOMPARE(afterSteps.first(), 0);
        QCOMPARE(afterSteps.last(), lastStep);
    }
    // Progress must not run backwards while copying; only the closing 0 drops.
    for (int i = 1; i < afterSteps.size(); ++i) QVERIFY(afterSteps[i] >= afterSteps[i - 1]);
    // Without a progress callback it copies just the same.
    QFile::remove(target);
    QVERIFY(Copy_File_With_Progress(source, target));
    QCOMPARE(readFile(target), data);
}

void TestOsHelpers::copyReplacesLongerTarget()
{
    const QString source = m_dir.filePath("short.bin");
    const QString target = m_dir.filePath("long.bin");
    writeFile(source, "new contents");
    // Much longer than the source: if the target were overwritten without being cut, the old tail
    // would remain after the new text.
    writeFile(target, QByteArray(5000, 'x'));
    QVERIFY(Copy_File_With_Progress(source, target));
    QCOMPARE(readFile(target), QByteArray("new contents"));
}

void TestOsHelpers::copyMissingSourceTouchesNothing()
{
    const QString target = m_dir.filePath("untouched.bin");
    QFile::remove(target);
    int calls = 0;
    // A missing source is a plain false, not an exception. It is noticed before the target is
    // created or the callback is called.
    QVERIFY(!Copy_File_With_Progress(m_dir.filePath("missing.bin"), target, [&](int) { ++calls; }));
    QVERIFY(!QFile::exists(target));
    QCOMPARE(calls, 0);
    writeFile(target, "keep");
    QVERIFY(!Copy_File_With_Progress(m_dir.filePath("missing.bin"), target));
    // An existing target keeps its contents as well, so the source must be checked before the
    // target is emptied.
    QCOMPARE(readFile(target), QByteArray("keep"));
}

void TestOsHelpers::copyErrorsAreRaised()
{
    const QString source = m_dir.filePath("err_source.bin");
    writeFile(source, "payload");
    // A target that cannot be written raises an error, unlike a missing source.
    QVERIFY_THROWS_EXCEPTION(Os_Error, Copy_File_With_Progress(source, m_dir.filePath("no/such/folder/t.bin")));
    // Copying a file onto itself must not empty it.
    QVERIFY_THROWS_EXCEPTION(Os_Error, Copy_File_With_Progress(source, source));
    QCOMPARE(readFile(source), QByteArray("payload"));
}

// --- listing files ---------------------------------------------------------------

void TestOsHelpers::findFiles()
{
    const QString root = m_dir.filePath("find/backups");
    writeFile(root + "/20240101_120000.bak", "1");
    writeFile(root + "/UPPER.BAK", "1");
    writeFile(root + "/note.txt", "1");
    writeFile(root + "/noext", "1");
    writeFile(root + "/.hidden.bak", "1");
    writeFile(root + "/sub/old.bak", "1");
    writeFile(root + "/sub/deeper/a.tar.bak", "1");
    writeFile(root + "/sub/deeper/b.bak.txt", "1");
    // The link leads back to the top folder; following it would list the same files again and
    // again.
    QVERIFY(QFile::link(root, root + "/sub/loop"));  // not followed

    // The result has no promised order, so it is sorted before comparing.
    QStringList bak = Find_Files(root, ".BAK");
    bak.sort();
    // The extension matches in any case, subfolders are searched, and names come back without
    // folder and last extension: a.tar.bak gives a.tar. b.bak.txt is left out because only its
    // last extension counts.
    QCOMPARE(bak, (QStringList{".hidden", "20240101_120000", "UPPER", "a.tar", "old"}));
    // Blanks around the folder and a slash at its end make no difference.
    QStringList lower = Find_Files("  " + root + "/  ", ".bak");
    lower.sort();
    QCOMPARE(lower, bak);
    QStringList all = Find_Files(root, ".*");
    all.sort();
    // ".*" takes every file, including noext, which has no extension at all.
    QCOMPARE(all, (QStringList{".hidden", "20240101_120000", "UPPER", "a.tar", "b.bak", "noext", "note", "old"}));
    QCOMPARE(Find_Files(root, ".ini"), QStringList());
}

void TestOsHelpers::findFilesMissingFolder()
{
    QCOMPARE(Find_Files(m_dir.filePath("no_such"), ".bak"), QStringList());
    // An empty folder name gives an empty list, not the files of the current folder.
    QCOMPARE(Find_Files("", ".*"), QStringList());
}

void TestOsHelpers::rightChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("result");
    QTest::newRow("last three") << "abcdef" << 3 << "def";
    // Asking for more characters than there are gives the whole text.
    QTest::newRow("shorter") << "ab" << 5 << "ab";
    QTest::newRow("exact") << "abc" << 3 << "abc";
    QTest::newRow("none") << "abc" << 0 << "";
    // Characters are counted, not bytes: 2 gives 系统.
    QTest::newRow("chinese") << "收银系统" << 2 << "系统";
}

void TestOsHelpers::rightChars()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, result);
    QCOMPARE(Right_Chars(text, count), result);
}

// --- pictures ----------------------------------------------------------------------

void TestOsHelpers::pictureScaled()
{
    // A noisy picture, so that the quality shows in the size.
    QImage image(80, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x * 37) & 255, (y * 91) & 255, (x * y) & 255));
    const QString bmp = m_dir.filePath("logo.bmp");
    // The capital letters check that the extension is recognised in any case.
    const QString jpg = m_dir.filePath("photo.JPEG");
    QVERIFY(image.save(bmp, "BMP"));
    QVERIFY(image.save(jpg, "JPEG", 90));

    for (const QString& file : {bmp, jpg}) {
        // The numbers are width, height and JPEG quality.
        const QByteArray out = Load_Picture_Scaled(file, 30, 50, 50);
        // FF D8 opens every JPEG stream, so the BMP source has been converted too.
        QVERIFY(out.startsWith("\xFF\xD8"));
        QBuffer buffer;
        buffer.setData(out);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(30, 50));  // stretched, proportions not kept
    }
    // Same picture and same size, so only the quality can make the difference in length.
    const QByteArray low = Load_Picture_Scaled(bmp, 80, 40, 10);
    const QByteArray high = Load_Picture_Scaled(bmp, 80, 40, 95);
    QVERIFY(!low.isEmpty());
    QVERIFY(low.size() < high.size());
}

void TestOsHelpers::pictureOtherFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("width");
    QTest::newRow("png") << "logo.png" << QByteArray("PNG") << 10;
    QTest::newRow("ico") << "logo.ico" << QByteArray("ICO") << 10;
    QTest::newRow("missing jpg") << "missing.jpg" << QByteArray() << 10;
    // The extension alone is not enough: PNG data under a JPEG name is refused as well.
    QTest::newRow("png data named jpg") << "fake.jpg" << QByteArray("PNG") << 10;
    // A width of 0 is refused even though the file itself is a good BMP.
    QTest::newRow("no size") << "small.bmp" << QByteArray("BMP") << 0;
}

void TestOsHelpers::pictureOtherFormats()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, width);
    const QString file = m_dir.filePath(name);
    if (!format.isEmpty()) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The format is named explicitly, so the contents can differ from what the file name says.
        QVERIFY(image.save(file, format.constData()));
    }
    // Every refusal is an empty array; no exception is expected, not even for the missing file.
    QVERIFY(Load_Picture_Scaled(file, width, 10, 50).isEmpty());
}

// --- full-width punctuation -----------------------------------------------------------

void TestOsHelpers::fullWidthPunctuation()
{
    // Only the opening quote becomes an apostrophe; the closing quote and the full-width comma
    // stay as they are.
    QCOMPARE(Replace_Full_Width_Punctuation(QString("合计：12元！谢谢。请；“会员”？好，再见")),
             QString("合计:12元!谢谢.请;'会员”?好,再见"));
    QCOMPARE(Replace_Full_Width_Punctuation(QString("plain: text")), QString("plain: text"));
}

void TestOsHelpers::fullWidthPunctuationInGbk()
{
    // The byte version must give the same result as the text version once both are in GBK.
    QCOMPARE(Replace_Full_Width_Punctuation(To_Ansi("合计：12元！谢谢。请；“会员”？好，再见")),
             To_Ansi("合计:12元!谢谢.请;'会员”?好,再见"));
    // "埃好" is B0 A3 BA C3 in GBK: the middle bytes A3 BA are the bytes of
    // "：" but belong to two characters, so nothing is replaced.
    const QByteArray pair("\xB0\xA3\xBA\xC3");
    // Makes sure the four bytes really are the two characters the case depends on.
    QCOMPARE(From_Ansi(pair), QString("埃好"));
    QCOMPARE(Replace_Full_Width_Punctuation(pair), pair);
    // Here A3 BA starts on a character boundary, so the pair shrinks to the single byte of ':'.
    QCOMPARE(Replace_Full_Width_Punctuation(QByteArray("a\xA3\xBA")), QByteArray("a:"));
    // A lead byte with nothing after it is kept, and the search must not read beyond the end.
    // Printer control bytes pass unchanged too.
    QCOMPARE(Replace_Full_Width_Punctuation(QByteArray("ESC\x1B@\xA3")), QByteArray("ESC\x1B@\xA3"));
}

// --- exclusive open -----------------------------------------------------------------

void TestOsHelpers::exclusiveOpenOfFiles()
{
    const QString file = m_dir.filePath("port.bin");
    writeFile(file, "x");
    // The check must release what it opened, or the lock taken further down would be refused.
    QVERIFY(Can_Open_Exclusively(file));
    QVERIFY(!Can_Open_Exclusively(m_dir.filePath("no_such_port")));
    QVERIFY(!QFile::exists(m_dir.filePath("no_such_port")));  // nothing created
    QVERIFY(!Can_Open_Exclusively(QString()));
    QVERIFY(!Can_Open_Exclusively(m_dir.path()));  // a folder is no device

    // Held by someone else.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    // An flock lock belongs to the open file, not to the process, so this one also blocks a second
    // open made by the same program. LOCK_NB makes a conflict fail at once instead of hanging the
    // test.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    QVERIFY(!Can_Open_Exclusively(file));
    ::flock(fd, LOCK_UN);
    QVERIFY(Can_Open_Exclusively(file));
    ::close(fd);

    // Device files are accepted, not just ordinary ones.
    QVERIFY(Can_Open_Exclusively("/dev/null"));
}

void TestOsHelpers::exclusiveOpenOfSerialLine()
{
    // A pseudo-terminal takes the place of a serial line, so no hardware is needed. O_NOCTTY keeps
    // it from becoming the controlling terminal of the test.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QCOMPARE(::grantpt(master), 0);
    // The other end cannot be opened until grantpt() and unlockpt() have been called on the
    // master.
    QCOMPARE(::unlockpt(master), 0);
    // ptsname() returns a buffer that a later call may overwrite, so the name is copied at once.
    const QString line = QString::fromLocal8Bit(::ptsname(master));
    const int fd = ::open(QFile::encodeName(line).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    // A line that is merely open elsewhere, as through fd here, does not count as taken.
    QVERIFY(Can_Open_Exclusively(line));
    // The serial-port layer takes a line in exclusive mode.
    QCOMPARE(::ioctl(fd, TIOCEXCL), 0);
    // After TIOCEXCL an ordinary user's further open() of the terminal fails with EBUSY, although
    // no flock is held.
    QVERIFY(!Can_Open_Exclusively(line));
    QCOMPARE(::ioctl(fd, TIOCNXCL), 0);
    QVERIFY(Can_Open_Exclusively(line));
    ::close(fd);
    ::close(master);
}

// --- printers -----------------------------------------------------------------------

void TestOsHelpers::printersWithoutServer()
{
    // CUPS also reads a default printer from the user's home folder; an empty one keeps the
    // tester's own settings out.
    HomeFixture home;
    qunsetenv("LPDEST");
    // LPDEST and PRINTER name a default printer too and would hide the empty result expected
    // below.
    qunsetenv("PRINTER");
    // Nothing creates this socket. cupsSetServer() takes a name that begins with a slash as a
    // local socket, so the connection fails.
    const QByteArray socket = QFile::encodeName(m_dir.filePath("no_cups.sock"));
    cupsSetServer(socket.constData());
    // An unreachable server counts as having no printers; it is not an error.
    QCOMPARE(Installed_Printer_Names(), QStringList());
    QCOMPARE(Default_Printer_Name(), QString());
    cupsSetServer(nullptr);
}

void TestOsHelpers::printersOfServer()
{
    HomeFixture home;
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    PrivateCups cups;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable("no private print server: " + error));
    const QByteArray socket = QFile::encodeName(cups.server());
    cupsSetServer(socket.constData());
    // A guard, because a failing check returns early and the server setting would stay for later
    // tests. It is declared after cups, so it runs before the private server goes away.
    auto restore = qScopeGuard([] { cupsSetServer(nullptr); });

    // A running server without queues gives the same answer as no server.
    QCOMPARE(Installed_Printer_Names(), QStringList());
    QCOMPARE(Default_Printer_Name(), QString());

    // beta is added before alpha, so the expected list is in name order and not in order of
    // creation. The raw queues point to a local port; the test prints nothing.
    QVERIFY(cups.admin({"-p", "beta", "-E", "-v", "socket://127.0.0.1:9", "-m", "raw"}));
    QVERIFY(cups.admin({"-p", "alpha", "-E", "-v", "socket://127.0.0.1:9", "-m", "raw"}));
    QCOMPARE(Installed_Printer_Names(), (QStringList{"alpha", "beta"}));
    // No default: the first installed printer.
    QCOMPARE(Default_Printer_Name(), QString("alpha"));
    // The server's default.
    QVERIFY(cups.admin({"-d", "beta"}));
    QCOMPARE(Default_Printer_Name(), QString("beta"));
    // The user's own choice wins.
    qputenv("LPDEST", "alpha");
    QCOMPARE(Default_Printer_Name(), QString("alpha"));
    qunsetenv("LPDEST");
    // The choice is looked up on each call: with LPDEST gone, the server's default counts again.
    QCOMPARE(Default_Printer_Name(), QString("beta"));
}

// --- desktop entries and the shell ------------------------------------------------------

void TestOsHelpers::desktopFolders()
{
    HomeFixture home;
    const QString h = home.path();
    // The folders end with a slash, so callers can append a file name directly.
    QCOMPARE(Desktop_Folder(), h + "/Desktop/");
    QCOMPARE(Startup_Folder(), h + "/.config/autostart/");
    QCOMPARE(Common_Desktop_Folder(), h + "/.local/share/applications/");

    qputenv("XDG_DESKTOP_DIR", (h + "/桌面").toUtf8());
    qputenv("XDG_CONFIG_HOME", (h + "/conf").toUtf8());
    qputenv("XDG_DATA_HOME", (h + "/data").toUtf8());
    // A variable that is set replaces the default below HOME, and names outside ASCII survive.
    QCOMPARE(Desktop_Folder(), h + "/桌面/");
    QCOMPARE(Startup_Folder(), h + "/conf/autostart/");
    QCOMPARE(Common_Desktop_Folder(), h + "/data/applications/");
    QCOMPARE(Shortcut_Extension(), QString(".desktop"));
}

void TestOsHelpers::desktopFolderFromUserDirs()
{
    HomeFixture home;
    // Without the variable, the desktop comes from the user-dirs file, whose $HOME has to be
    // expanded.
    writeFile(home.path() + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
    QCOMPARE(Desktop_Folder(), home.path() + "/桌面/");
}

void TestOsHelpers::shortcutEntry()
{
    HomeFixture home;
    const QString folder = home.path() + "/my shop";
    const QString program = folder + "/corvane";
    const QString link = Startup_Folder() + "收银系统" + Shortcut_Extension();
    // The folder is not there yet, so Create_Shortcut() has to create it.
    QVERIFY(!QFile::exists(Startup_Folder()));
    Create_Shortcut(program, " -minimized", link, "Location: " + folder);
    QVERIFY(QFile::exists(link));
    // Desktops may refuse to start an entry that lacks the executable bit.
    QVERIFY(QFileInfo(link).isExecutable());
    QVERIFY(readFile(link).startsWith("[Desktop Entry]\n"));
    QMap<QString, QString> keys = entryKeys(link);
    QCOMPARE(keys.value("Type"), QString("Application"));
    // The name shown is the file name of the link without its extension.
    QCOMPARE(keys.value("Name"), QString("收银系统"));
    QCOMPARE(keys.value("Comment"), QString("Location: ") + folder);
    // The program is quoted because its folder contains a blank, and the leading blank of the
    // arguments does not add a second one.
    QCOMPARE(keys.value("Exec"), QString("\"%1\" -minimized").arg(program));
    QCOMPARE(keys.value("Path"), folder);

    // Replaced, with characters that need quoting in the command line.
    Create_Shortcut("/opt/corvane/start$server.sh", "--dir \"C:\\shop\" 100%", link, QString());
    keys = entryKeys(link);
    // Two rules apply in turn. Quoting puts a backslash before '$' and before a backslash; the
    // entry file then doubles every backslash. So '$' is stored with two backslashes before it,
    // and the single one in C:\shop becomes four. '%' is doubled because it starts a field code in
    // Exec.
    QCOMPARE(keys.value("Exec"),
             QString("\"/opt/corvane/start\\\\$server.sh\" --dir \"C:\\\\\\\\shop\" 100%%"));
    QCOMPARE(keys.value("Path"), QString("/opt/corvane"));
    // An empty description writes no Comment key, and the one from the first entry is gone: the
    // file is replaced, not merged.
    QVERIFY(!keys.contains("Comment"));
    QCOMPARE(keys.value("Name"), QString("收银系统"));
}

// The program's own entries (autostart, desktop) start the program on the
// program folder in use, whatever the user's default folder is.
void TestOsHelpers::programShortcutNamesTheFolder()
{
    HomeFixture home;
    const QString folder = home.path() + "/shop two";
    const QString link = Startup_Folder() + "收银系统" + Shortcut_Extension();
    // The folder is passed with a slash at its end, but the entry must name it without one.
    Create_Program_Shortcut(link, folder + "/", {"-minimized"});
    const QMap<QString, QString> keys = entryKeys(link);
    // env sets CORVANE_HOME before the program starts. The whole assignment is quoted because of
    // the blank in the folder name.
    QCOMPARE(keys.value("Exec"), QString("/usr/bin/env \"CORVANE_HOME=%1\" %2 -minimized")
                                     .arg(folder, QCoreApplication::applicationFilePath()));
    QCOMPARE(keys.value("Path"), folder);
    QCOMPARE(keys.value("Icon"), QString("corvane"));
    QCOMPARE(keys.value("Comment"), QString("程序文件夹：") + folder);
    QCOMPARE(Program_To_Start(), QCoreApplication::applicationFilePath());
}

void TestOsHelpers::shortcutNeedsDesktopExtension()
{
    HomeFixture home;
    // The last name has no dot, so it has no extension even though it reads "desktop".
    for (const QString& name : {QString("收银系统.lnk"), QString("shop.url"), QString("desktop")}) {
        const QString link = Desktop_Folder() + name;
        try {
            Create_Shortcut("/opt/corvane/corvane", QString(), link, QString());
            QFAIL("no error raised");
        } catch (const Os_Error& e) {
            QCOMPARE(e.message(), QString("File Ext Must Be ′′desktop′′!"));
        }
        // The name is refused before anything is written.
        QVERIFY(!QFile::exists(link));
    }
    // The extension is accepted in any case, and the file keeps the spelling it was given.
    Create_Shortcut("/opt/corvane/corvane", QString(), Desktop_Folder() + "Shop.DESKTOP", QString());
    QVERIFY(QFile::exists(Desktop_Folder() + "Shop.DESKTOP"));
}

void TestOsHelpers::openDocument()
{
    UrlCatcher catcher;
    // With a handler registered for the scheme, the URL goes to the catcher and no browser starts.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    // The handlers must be gone before the catcher, a local object, is destroyed. The guard is
    // declared after it and so runs first, also when a check fails.
    auto restore = qScopeGuard([] {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("file");
    });
    QVERIFY(Open_Document(" https://example.com/welcome?a=1 "));
    const QString doc = m_dir.filePath("说明 文档.pdf");
    QVERIFY(Open_Document(doc));
    QVERIFY(!Open_Document("   "));
    // The blank text was refused without reaching a handler, so only two URLs have arrived.
    QCOMPARE(catcher.urls.size(), 2);
    QCOMPARE(catcher.urls[0], QUrl("https://example.com/welcome?a=1"));
    // A plain path is turned into a file URL, with its blank and Chinese characters intact.
    QCOMPARE(catcher.urls[1], QUrl::fromLocalFile(doc));
}

void TestOsHelpers::startProgram()
{
    const QString out = m_dir.filePath("started.txt");
    // The relative file name lands in the folder given as working folder, and pwd writes that
    // folder into it, so one file proves both.
    QVERIFY(Start_Program("/bin/sh", {"-c", "pwd > started.txt"}, m_dir.path()));
    // The program runs on its own, so the result is polled for. The contents are compared, since
    // the shell creates the file empty before pwd has written to it.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(out).trimmed() == QFile::encodeName(m_dir.path()), 10000);
    // A program that cannot be started is reported as false, as is an empty name.
    QVERIFY(!Start_Program(m_dir.filePath("no_such_program")));
    QVERIFY(!Start_Program(QString()));
}

// The picture and URL tests need a GUI application object, which this macro creates.
QTEST_MAIN(TestOsHelpers)
#include "test_os_helpers.moc"
