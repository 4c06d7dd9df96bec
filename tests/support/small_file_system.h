#pragma once
// A small file system of its own (a tmpfs of a given size) mounted over one
// folder, for the tests of a full disk: the files written there meet
// ENOSPC as on a disk that filled up, while the rest of the machine (the
// database, the ports) writes as usual.
//
// The mount is made in a mount namespace of the calling thread's own (the
// window's thread, where the program writes its files), so no other process
// sees it and it goes when the test program ends. That needs the right to
// mount (root with CAP_SYS_ADMIN, as the test machines run): where it is
// missing, mounted() is false and why() says so.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

class Small_File_System {
public:
    Small_File_System(const QString& folder, qint64 bytes) : m_folder(QDir(folder).absolutePath())
    {
        if (!QDir().mkpath(m_folder)) {
            m_why = QStringLiteral("cannot make ") + m_folder;
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0) {
            m_why = QStringLiteral("no mount namespace of its own: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        // Nothing mounted here reaches the namespace it came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_why = QStringLiteral("cannot make the mounts private: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes);
        if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            m_why = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~Small_File_System()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    Small_File_System(const Small_File_System&) = delete;
    Small_File_System& operator=(const Small_File_System&) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }

    // Takes every block left with one file ("filler"): the next write that
    // needs a block fails with ENOSPC. True when the disk is full.
    bool Fill()
    {
        const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/filler"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const QByteArray block(4096, '\0');
        int e = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            e = n < 0 ? errno : 0;
            if (n == 0 || e != ENOSPC) break;
            // A last partial block may still fit.
            const ssize_t one = ::write(fd, block.constData(), 1);
            if (one <= 0) break;
        }
        ::close(fd);
        return e == ENOSPC;
    }

private:
    QString m_folder;
    QString m_why;
    bool m_mounted = false;
};
