/*
 * Turns port names into device files and writes bytes to them. Port_Device_Path is the one place
 * where names are resolved; the two tests and Write_To_Port start from it and treat an empty path
 * as no port. Write_To_Port opens the device without blocking, prepares it according to its kind,
 * then switches to blocking writes and reports the system's reason when a step fails.
 */
#include "platform/ports.h"

#include "core/ini_file.h"
#include "core/program_paths.h"
#include "platform/exclusive_open.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

QString Port_Override_File()
{
    return Program_Path(QStringLiteral("Privates/ports.ini"));
}

QString Port_Device_Path(const QString& portName)
{
    QString name = portName.trimmed();
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    name = name.trimmed();
    if (name.isEmpty()) return QString();

    // The key is the name without outer blanks and one trailing ':'. The lookup comes before the
    // other rules, so the file can redirect a name that starts with '/' as well.
    const QString override = TIniFile(Port_Override_File()).ReadString(QStringLiteral("Ports"), name).trimmed();
    if (!override.isEmpty()) return override;

    if (name.startsWith(QLatin1Char('/'))) return name;

    static const QRegularExpression re(QStringLiteral("^(COM|LPT)([0-9]+)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch()) return QString();
    bool ok = false;
    const int n = m.captured(2).toInt(&ok);
    // Rejects "COM0" and numbers too large for an int. Device files count from 0: "com3:" becomes
    // n = 3, index 2 and /dev/ttyS2.
    if (!ok || n < 1) return QString();
    const QString index = QString::number(n - 1);
    if (m.captured(1).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("/dev/ttyS") + index;
    const QString lp = QStringLiteral("/dev/lp") + index;
    const QString usb = QStringLiteral("/dev/usb/lp") + index;
    // The USB path is taken only when it exists and /dev/lp does not; with neither present the
    // /dev/lp path is returned, so a result does not prove that the device exists.
    if (!QFileInfo::exists(lp) && QFileInfo::exists(usb)) return usb;
    return lp;
}

namespace {

// Opens the device for writing without waiting for a carrier or a reader.
int open_port(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    int fd;
    do {
        // O_NOCTTY keeps a terminal device from becoming the program's controlling terminal, and
        // O_CLOEXEC keeps the descriptor out of programs started later. An open interrupted by a
        // signal is tried again.
        fd = ::open(p.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool is_regular(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool Port_Can_Open(const QString& portName)
{
    const QString path = Port_Device_Path(portName);
    return !path.isEmpty() && Can_Open_Exclusively(path);
}

bool Port_Exists(const QString& portName)
{
    const QString path = Port_Device_Path(portName);
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool Write_To_Port(const QString& portName, const QByteArray& bytes, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString path = Port_Device_Path(portName);
    if (path.isEmpty()) return fail(QStringLiteral("unknown port %1").arg(portName));
    const int fd = open_port(path);
    if (fd < 0) return fail(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));

    const bool terminal = ::isatty(fd);
    if (terminal) {
        struct termios tio {};
        if (::tcgetattr(fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            // CLOCAL makes the line ignore the modem control signals, so a device that raises no
            // carrier can still be written to.
            tio.c_cflag |= CLOCAL | CREAD;
            ::tcsetattr(fd, TCSANOW, &tio);
        }
    }
    // The file is opened without O_APPEND, so without this seek the bytes would overwrite its
    // beginning.
    if (is_regular(fd)) ::lseek(fd, 0, SEEK_END);
    // From here on the writes wait for the device.
    const int flags = ::fcntl(fd, F_GETFL);
    // Left non-blocking, a full device buffer would make write fail with EAGAIN, which the loop
    // below treats as an error.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            // Taken before close, which may change errno.
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return fail(QStringLiteral("%1: %2").arg(path, why));
        }
        // A write may accept only a part: of 100 bytes with 60 taken, p moves on by 60 and 40 are
        // left for the next round.
        p += n;
        left -= n;
    }
    // Waits until the terminal has sent its output, so that success means more than bytes sitting
    // in a buffer.
    if (terminal) ::tcdrain(fd);
    // Some errors show up only at close, so it counts as part of the write; an interrupted close
    // does not.
    if (::close(fd) != 0 && errno != EINTR)
        return fail(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}
