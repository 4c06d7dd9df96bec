#pragma once
// Device sinks for tests: a pseudo-terminal standing in for a serial or
// parallel port, a listener standing in for a network receipt printer, and a
// private print server (cupsd) whose raw queues deliver to such a listener.
#include "core/ini_file.h"
#include "core/program_paths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// A temporary program folder, set as this process's while it lives.
class TempProgramFolder {
public:
    TempProgramFolder() { Set_Program_Folder(m_dir.path()); }
    ~TempProgramFolder() { Set_Program_Folder(QString()); }
    bool ok() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // Writes a file under the folder (folders created), bytes as given.
    void write(const QString& relative, const QByteArray& bytes) const
    {
        const QString p = m_dir.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
private:
    QTemporaryDir m_dir;
};

// Points a port name at a device file for this program folder.
inline void Route_Port(const QString& portName, const QString& devicePath)
{
    TIniFile(Program_Path(QStringLiteral("Privates/ports.ini"))).WriteString(QStringLiteral("Ports"), portName, devicePath);
}

// A pseudo-terminal: the program writes to slavePath(), the test reads the
// master side.
class PtyPair {
public:
    PtyPair()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0) return;
        if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
        m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
        // Held open so the terminal keeps its settings and the master never
        // sees a hang-up between two writers.
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~PtyPair()
    {
        if (m_slave >= 0) ::close(m_slave);
        if (m_master >= 0) ::close(m_master);
    }
    bool ok() const { return m_master >= 0 && m_slave >= 0; }
    QString slavePath() const { return m_slavePath; }
    int slaveFd() const { return m_slave; }

    // Reads until `count` bytes came (or a generous guard passed).
    QByteArray read(int count, int guardMs = 10000)
    {
        QByteArray out;
        QDeadlineTimer guard(guardMs);
        while (out.size() < count && !guard.hasExpired()) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
                char buf[256];
                const ssize_t n = ::read(m_master, buf, sizeof buf);
                if (n > 0) out.append(buf, int(n));
            }
        }
        return out;
    }
    // What is readable right now; with `quietMs`, keeps reading until the
    // line has stayed quiet that long.
    QByteArray readNow(int quietMs = 0)
    {
        QByteArray out;
        for (;;) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN)) break;
            char buf[256];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, int(n));
        }
        return out;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

// Why the private print server of this process cannot deliver its jobs
// (defined with it below); empty while it can, or when none runs.
inline QString Private_Print_Server_Failure();

// A network receipt printer on loopback: every connection is one job, kept
// whole once the sender closes it.
class PrinterListener {
public:
    PrinterListener()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                auto* data = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, [s, data] { data->append(s->readAll()); });
                QObject::connect(s, &QTcpSocket::disconnected, [this, s, data] {
                    data->append(s->readAll());
                    m_jobs << *data;
                    delete data;
                    s->deleteLater();
                });
            }
        });
    }
    int port() const { return m_server.serverPort(); }
    // The next job's bytes; empty when none came within the guard, or at
    // once when the private print server says it cannot deliver (the reason
    // goes to the test's log).
    QByteArray nextJob(int guardMs = 60000)
    {
        QDeadlineTimer guard(guardMs);
        QDeadlineTimer nextLook(0);
        while (m_jobs.isEmpty() && !guard.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
            if (m_jobs.isEmpty() && nextLook.hasExpired()) {
                const QString failure = Private_Print_Server_Failure();
                if (!failure.isEmpty()) {
                    qWarning("the print server cannot deliver: %s", qPrintable(failure));
                    break;
                }
                nextLook.setRemainingTime(250);
            }
        }
        return m_jobs.isEmpty() ? QByteArray() : m_jobs.takeFirst();
    }
    int pendingJobs() const { return int(m_jobs.size()); }

private:
    QTcpServer m_server;
    QList<QByteArray> m_jobs;
};

// A print server of our own in a temporary folder, reached through a socket
// file (CUPS_SERVER is set to it while the server runs). Run as root, the
// server runs its helpers (the backend that sends a job to the printer) as
// lp: the folder is made where lp can reach it (the temporary folder, else
// /tmp or /var/tmp: a TMPDIR of mode 0700 keeps lp out), and start() fails
// with the reason when lp cannot write the queue's folder.
class PrivateCups {
public:
    ~PrivateCups() { stop(); }

    bool start(QString* error)
    {
        const bool root = ::geteuid() == 0;
        QString why;
        for (const QString& base : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
            m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/corvane-cups-XXXXXX"));
            if (!m_dir->isValid()) {
                why += QStringLiteral("%1: no temporary folder; ").arg(base);
                continue;
            }
            QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                     | QFileDevice::ReadOther | QFileDevice::ExeOther);
            if (!root || lpCan(m_dir->path(), X_OK)) break;
            why += QStringLiteral("%1: the user lp cannot enter it; ").arg(base);
            m_dir.reset();
        }
        if (!m_dir) return fail(error, QStringLiteral("no folder for the print server: ") + why);
        const QString f = m_dir->path();
        // As root the server runs its helpers as lp; otherwise as ourselves.
        const QString accounts = root ? QStringLiteral("User lp\nGroup lp\nSystemGroup root\n")
                                      : QStringLiteral("SystemGroup %1\n").arg(QString::fromLocal8Bit(
                                            ::getgrgid(::getegid())->gr_name));
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "tmp", "log", "ppd"}) {
            const QString p = f + QLatin1Char('/') + QLatin1String(sub);
            QDir().mkpath(p);
            if (root) {
                const passwd* pw = ::getpwnam("lp");
                const struct group* gr = ::getgrnam("lp");
                if (!pw || !gr) return fail(error, QStringLiteral("no user or group lp"));
                if (::chown(QFile::encodeName(p).constData(), pw->pw_uid, gr->gr_gid) != 0)
                    return fail(error, QStringLiteral("chown failed"));
            }
        }
        if (root && !lpCan(f + QStringLiteral("/spool"), W_OK | X_OK))
            return fail(error, QStringLiteral("the user lp cannot write the queue's folder %1/spool").arg(f));
        m_socket = f + QStringLiteral("/cups.sock");
        write(f + QStringLiteral("/cupsd.conf"),
              QStringLiteral("Listen %1\nLogLevel warn\nBrowsing Off\nDefaultAuthType None\nWebInterface No\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(m_socket));
        write(f + QStringLiteral("/cups-files.conf"),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                             "TempDir %1/tmp\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                             "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n%2")
                  .arg(f, accounts));
        if (!QFileInfo(QStringLiteral("/usr/sbin/cupsd")).isExecutable())
            return fail(error, QStringLiteral("/usr/sbin/cupsd is not installed (package cups-daemon)"));

        const pid_t pid = ::fork();
        if (pid < 0) return fail(error, QStringLiteral("fork failed"));
        if (pid == 0) {
            const QByteArray conf = QFile::encodeName(f + QStringLiteral("/cupsd.conf"));
            const QByteArray files = QFile::encodeName(f + QStringLiteral("/cups-files.conf"));
            ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.constData(), "-s", files.constData(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        m_pid = pid;
        ::setenv("CUPS_SERVER", QFile::encodeName(m_socket).constData(), 1);
        live() = this;

        // A generous guard: a loaded machine starts it slowly.
        QDeadlineTimer guard(60000);
        while (!guard.hasExpired()) {
            if (QFileInfo::exists(m_socket) && run({QStringLiteral("lpstat"), QStringLiteral("-r")}, nullptr))
                return true;
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return fail(error, QStringLiteral("cupsd ended: %1").arg(log()));
            }
            QThread::msleep(50);
        }
        return fail(error, QStringLiteral("cupsd did not answer within a minute: %1").arg(log()));
    }

    // A raw queue whose device is a network printer at 127.0.0.1:port.
    bool addRawQueue(const QString& name, int port, QString* error)
    {
        QString out;
        if (!admin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("socket://127.0.0.1:%1").arg(port), QStringLiteral("-m"), QStringLiteral("raw")},
                   &out))
            return fail(error, QStringLiteral("lpadmin: %1").arg(out));
        return true;
    }

    // lpadmin with the arguments, on this server; true when it succeeded.
    bool admin(const QStringList& arguments, QString* output = nullptr)
    {
        return run(QStringList{QStringLiteral("lpadmin")} + arguments, output);
    }

    void stop()
    {
        if (live() == this) live() = nullptr;
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_pid = 0;
            ::unsetenv("CUPS_SERVER");
        }
    }

    QString server() const { return m_socket; }
    QString log() const
    {
        if (!m_dir) return QString();
        QFile l(m_dir->path() + QStringLiteral("/log/error_log"));
        return l.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(l.readAll().right(2000)) : QString();
    }

    // The errors the server logged about a job (a backend that could not
    // read the job's file or reach the printer); empty when none.
    QString jobErrors() const
    {
        if (!m_dir) return QString();
        QFile l(m_dir->path() + QStringLiteral("/log/error_log"));
        if (!l.open(QIODevice::ReadOnly)) return QString();
        QStringList errors;
        for (const QByteArray& line : l.readAll().split('\n'))
            if (line.startsWith("E ") && line.contains("[Job ")) errors << QString::fromLocal8Bit(line);
        return errors.join(QLatin1Char('\n'));
    }

    // The server running in this process (the one CUPS_SERVER names).
    static PrivateCups*& live()
    {
        static PrivateCups* server = nullptr;
        return server;
    }

private:
    static bool fail(QString* error, const QString& why)
    {
        if (error) *error = why;
        return false;
    }
    static void write(const QString& path, const QString& text)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8());
    }
    // True when the user lp may reach `path` for `mode` (access(2) as lp:
    // every folder on the way must let it in).
    static bool lpCan(const QString& path, int mode)
    {
        const passwd* pw = ::getpwnam("lp");
        if (!pw) return false;
        const uid_t uid = pw->pw_uid;
        const gid_t gid = pw->pw_gid;
        const QByteArray p = QFile::encodeName(path);
        const pid_t child = ::fork();
        if (child < 0) return false;
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
            ::_exit(::access(p.constData(), mode) == 0 ? 0 : 1);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child) return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    bool run(const QStringList& command, QString* output)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), m_socket);
        p.setProcessEnvironment(env);
        p.start(command.first(), command.mid(1));
        if (!p.waitForFinished(30000)) return false;
        if (output) *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_socket;
    pid_t m_pid = 0;
};

inline QString Private_Print_Server_Failure()
{
    const PrivateCups* server = PrivateCups::live();
    return server ? server->jobErrors() : QString();
}
