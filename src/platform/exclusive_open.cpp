/*
 * Probes a path by opening it, checking what it is and who holds it, and closing it again; the
 * answer holds only for that moment.
 */
#include "platform/exclusive_open.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

bool Can_Open_Exclusively(const QString& name)
{
    if (name.isEmpty()) return false;
    const QByteArray path = QFile::encodeName(name);
    // Never create anything; do not let a terminal become our controlling one
    // and do not wait for a modem line.
    const int flags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.constData(), O_RDWR | flags);
    // A read-only file or device can still be probed, since flock needs no write access.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.constData(), O_RDONLY | flags);
    if (fd < 0) return false;

    bool free = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) free = false;
    if (free && ::isatty(fd)) {
        int exclusive = 0;
        if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) free = false;
    }
    if (free) {
        // Only EWOULDBLOCK means another holder; other flock errors leave the answer true.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::flock(fd, LOCK_UN);
        else if (errno == EWOULDBLOCK) free = false;
    }
    ::close(fd);
    return free;
}
