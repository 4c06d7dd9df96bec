/*
 * Supplies tests with ready-made databases and a Firebird server process of their own. Templates
 * are built once into a cache folder under a name hashed from their inputs, the upgraded one
 * starting as a copy of the delivered one, and a program folder then gets its own copy. The server
 * fixture fills a folder with links, a configuration and a user database, claims a port, then
 * forks the server and polls until it accepts connections. Its process id, port and paused flag
 * carry the state between calls, and a zero process id means that no server is running.
 */
#include "support/fixtures.h"
#include "core/program_paths.h"
#include "core/schema.h"
#include "core/schema_upgrade.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <dlfcn.h>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A database file made once per machine under `name` in the tests' cache
// folder by make(tmp, error), which writes it under a temporary name; other
// test programs wait for the one making it. Its commits are not synced to
// the disk (a test's database needs no protection from a power cut, and a
// synced commit waits for a disk that a loaded machine shares).
QString Cached_Database(const QString& name, const std::function<bool(const QString&, QString*)>& make, QString* error)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/corvane-test-db");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    // Existence is tested only once the lock is held, so a program that waited here finds the
    // finished file and skips the build.
    QLockFile lock(path + QStringLiteral(".lock"));
    // Five minutes instead of Qt's default 30 seconds, so that a slow build on a loaded machine is
    // not taken for an abandoned lock.
    lock.setStaleLockTime(300000);
    lock.lock();
    if (QFileInfo::exists(path)) return path;
    const QString tmp = path + QStringLiteral(".tmp") + QString::number(QCoreApplication::applicationPid());
    // A process that had the same id earlier may have died and left its half-made file under this
    // name.
    QFile::remove(tmp);
    ConnectionParams p;
    p.database = tmp;
    // Forced writes go off on the temporary file, after make has filled it, so the setting is part
    // of the template and goes along with each file copy of it.
    if (!make(tmp, error) || !Set_Forced_Writes(p, false, error)) {
        QFile::remove(tmp);
        return QString();
    }
    // The final name appears in one step within the same folder, which is why the existence test
    // above can take a file under that name as complete.
    QFile::rename(tmp, path);
    return path;
}

// Twelve hex digits, 48 bits of the hash, keep file names short while changed input still gives
// another name.
QString Key_Of(const QByteArray& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(12));
}

} // namespace

QString Delivered_Database_Template(QString* error)
{
    // Both scripts go into the key, so an edit to either one leads to a new template file instead
    // of reusing the old one.
    const QString key = Key_Of((Delivered_Schema_Script() + Delivered_Rows_Script()).toUtf8());
    return Cached_Database(QStringLiteral("delivered-unsynced-%1.fdb").arg(key),
                           [](const QString& tmp, QString* e) {
                               ConnectionParams p;
                               p.database = tmp;
                               return Create_Delivered_Database(p, e);
                           },
                           error);
}

QString Upgraded_Database_Template(QString* error)
{
    const QString delivered = Delivered_Database_Template(error);
    if (delivered.isEmpty()) return QString();
    // The upgrade is the program's own code: made again for each build of
    // the library that holds it.
    Dl_info library{};
    QFileInfo built;
    // Looks up which loaded binary holds Upgrade_Schema; that file's path, size and modification
    // time then go into the key.
    if (dladdr(reinterpret_cast<void*>(&Upgrade_Schema), &library) && library.dli_fname)
        built = QFileInfo(QString::fromLocal8Bit(library.dli_fname));
    // The delivered template's path already holds the hash of the scripts, so a script change
    // renews the upgraded template too.
    const QString key = Key_Of((delivered + built.absoluteFilePath() + QString::number(built.size())
                                + QString::number(built.lastModified().toMSecsSinceEpoch()))
                                   .toUtf8());
    return Cached_Database(QStringLiteral("upgraded-%1.fdb").arg(key),
                           [&delivered](const QString& tmp, QString* e) {
                               if (!QFile::copy(delivered, tmp)) {
                                   if (e) *e = QStringLiteral("copy failed");
                                   return false;
                               }
                               // QFile::copy carries the source's permissions over, and the
                               // upgrade has to write to the copy.
                               QFile(tmp).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                               ConnectionParams p;
                               p.database = tmp;
                               Connection c;
                               if (!c.open(p, e)) return false;
                               try {
                                   // The second run puts the last moved column in place:
                                   // stable from then on.
                                   Upgrade_Schema(c);
                                   Upgrade_Schema(c);
                               } catch (const DbError& x) {
                                   if (e) *e = x.detail();
                                   return false;
                               }
                               // Closed before returning, because the caller next changes the
                               // file's forced writes and renames it.
                               c.close();
                               return true;
                           },
                           error);
}

ProgramFolderFixture::ProgramFolderFixture(bool withDatabase) : ProgramFolderFixture(withDatabase ? Delivered : None) {}

// ok() turns true only when every step has passed; an early return leaves it false, with the
// reason in error(). With None there is no database file and the fixture is still ok.
ProgramFolderFixture::ProgramFolderFixture(Start start)
{
    if (!m_dir.isValid()) { m_error = QStringLiteral("no temporary folder"); return; }
    Set_Program_Folder(m_dir.path());
    if (start != None) {
        QString tpl = start == Upgraded ? Upgraded_Database_Template(&m_error) : Delivered_Database_Template(&m_error);
        if (tpl.isEmpty()) return;
        if (!QFile::copy(tpl, databasePath())) { m_error = QStringLiteral("copy failed"); return; }
        QFile(databasePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    m_ok = true;
}

// The shared connection is closed here because m_dir, destroyed after this body, deletes the
// folder that holds its database.
ProgramFolderFixture::~ProgramFolderFixture()
{
    Shared_Connection().close();
    Set_Program_Folder(QString());
}

ConnectionParams ProgramFolderFixture::params() const
{
    ConnectionParams p;
    p.database = databasePath();
    return p;
}

// A failure fills error() but leaves ok() as the constructor set it.
bool ProgramFolderFixture::openShared()
{
    return Shared_Connection().open(params(), &m_error);
}

// --- Firebird server -------------------------------------------------------

namespace {
// A port for a test's server, claimed for the fixture's life: a lock file
// per port (held open, so a server killed and started again on its port
// keeps it from the other tests running at once), in a range below the
// ports the system hands out to connections, free when claimed. An
// ephemeral port that was free a moment ago may be another test's server
// by the time this one's listens, and this test would then talk to that
// server.
int claimPort(int* lockFd)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/corvane-test-ports");
    QDir().mkpath(folder);
    for (int attempt = 0; attempt < 2000; ++attempt) {
        // bounded() excludes its limit, so the ports run from 20000 to 29999, below Linux's
        // default ephemeral range that starts at 32768.
        const int port = 20000 + int(QRandomGenerator::global()->bounded(10000));
        const QByteArray path = (folder + QStringLiteral("/%1.lock").arg(port)).toLocal8Bit();
        // Close-on-exec matters because a flock belongs to the open file description: a server
        // that inherited it would hold the claim even after the fixture closed its own descriptor.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        // The lock only holds off programs that use these lock files; a trial listen finds any
        // other user of the port. The socket closes at the end of this pass, leaving the port free
        // for the server.
        QTcpServer s;
        if (!s.listen(QHostAddress::LocalHost, quint16(port))) {
            ::close(fd);
            continue;
        }
        *lockFd = fd;
        return port;
    }
    // Zero tells the caller that no port was claimed, and lockFd is then left as it was.
    return 0;
}

// The database path names no host, so isql opens the file in its own process through the embedded
// engine, which needs neither a running server nor a password. Statements arrive on standard
// input, and closing that channel ends the session.
bool runIsql(const QString& folder, const QString& db, const QString& script, QString* error)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), folder);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder + QStringLiteral("/lock"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), db});
    if (!p.waitForStarted(10000)) { if (error) *error = QStringLiteral("isql-fb did not start"); return false; }
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    if (p.exitCode() != 0) {
        if (error) *error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}
} // namespace

FirebirdServerFixture::FirebirdServerFixture() = default;
FirebirdServerFixture::~FirebirdServerFixture()
{
    stop();
    // Released after the server has stopped, so no other test can claim the port while it is still
    // in use.
    if (m_portLock >= 0) ::close(m_portLock);
}

bool FirebirdServerFixture::start(QString* error)
{
    const QString pkg = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
    const QString f = m_dir.path();
    for (const char* name : {"intl", "lib", "plugins", "plugins.conf", "firebird.msg", "databases.conf",
                             "fbtrace.conf", "UDF", "include"}) {
        QFile::link(pkg + QLatin1Char('/') + QLatin1String(name), f + QLatin1Char('/') + QLatin1String(name));
    }
    // A copy, not a link like the files above, because the SYSDBA user is written into it below.
    QFile::copy(QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb"), f + QStringLiteral("/security3.fdb"));
    QFile(f + QStringLiteral("/security3.fdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir().mkpath(f + QStringLiteral("/lock"));
    // A repeated start keeps the port claimed the first time.
    if (m_portLock < 0) m_port = claimPort(&m_portLock);
    if (m_port == 0) {
        if (error) *error = QStringLiteral("no free port for the test's server");
        return false;
    }
    QFile conf(f + QStringLiteral("/firebird.conf"));
    conf.open(QIODevice::WriteOnly);
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2/security3.fdb\n"
                              "ServerMode = Super\nAuthServer = Srp, Legacy_Auth\nUserManager = Srp\nWireCrypt = Enabled\n")
                   .arg(m_port).arg(f).toUtf8());
    conf.close();
    // Done before the launch: a server in Super mode opens its databases exclusively, which would
    // shut the embedded isql out.
    if (!runIsql(f, f + QStringLiteral("/security3.fdb"),
                 QStringLiteral("create or alter user SYSDBA password '%1' using plugin Srp;\ncommit;\n").arg(password()),
                 error))
        return false;
    return launch(error);
}

bool FirebirdServerFixture::launch(QString* error)
{
    const QString f = m_dir.path();
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // A test that dies takes its server with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, the death signal would never come; a changed
        // parent id shows that case.
        if (getppid() != parent) _exit(126);
        setenv("FIREBIRD", f.toLocal8Bit().constData(), 1);
        setenv("FIREBIRD_LOCK", (f + QStringLiteral("/lock")).toLocal8Bit().constData(), 1);
        execl("/usr/sbin/firebird", "firebird", (char*)nullptr);
        _exit(127);
    }
    m_pid = pid;
    m_paused = false;
    // A refused connection returns at once, so 200 passes of 50 ms give about 10 seconds, and up
    // to 30 if each attempt uses its full 100 ms.
    for (int i = 0; i < 200; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (s.waitForConnected(100)) return true;
        int status = 0;
        // The child has already exited and is reaped here; zeroing m_pid makes the stop() below do
        // nothing instead of signalling a process id that is no longer ours.
        if (waitpid(pid_t(m_pid), &status, WNOHANG) == pid_t(m_pid)) { m_pid = 0; break; }
        QThread::msleep(50);
    }
    if (error) *error = QStringLiteral("Firebird server did not start");
    stop();
    return false;
}

void FirebirdServerFixture::stop()
{
    if (m_pid <= 0) return;
    // A stopped server takes no signal but SIGKILL until it goes on.
    resume();
    ::kill(pid_t(m_pid), SIGTERM);
    int status = 0;
    // Allows about 5 seconds (100 times 50 ms) for an orderly shutdown before SIGKILL, whose wait
    // may block because that signal cannot be ignored.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_t(m_pid), &status, WNOHANG) == pid_t(m_pid)) { m_pid = 0; return; }
        QThread::msleep(50);
    }
    ::kill(pid_t(m_pid), SIGKILL);
    waitpid(pid_t(m_pid), &status, 0);
    m_pid = 0;
}

void FirebirdServerFixture::killNow()
{
    // The guard also matters for kill itself: process id 0 would signal the test's whole process
    // group.
    if (m_pid <= 0) return;
    ::kill(pid_t(m_pid), SIGKILL);
    int status = 0;
    waitpid(pid_t(m_pid), &status, 0);
    m_pid = 0;
    // SIGKILL ends a paused process too, so no resume is needed and only the flag is reset.
    m_paused = false;
}

bool FirebirdServerFixture::restart(QString* error)
{
    if (m_pid > 0) {
        if (error) *error = QStringLiteral("the server still runs");
        return false;
    }
    // No port yet means start() never got as far as claiming one, so the folder must be set up
    // first; otherwise the existing configuration and user database are used again.
    if (m_port == 0) return start(error);
    return launch(error);
}

void FirebirdServerFixture::pause()
{
    // While the server is stopped the kernel still completes TCP connections to its listening
    // port, so a client can connect and then wait without an answer.
    if (m_pid <= 0 || m_paused) return;
    ::kill(pid_t(m_pid), SIGSTOP);
    m_paused = true;
}

void FirebirdServerFixture::resume()
{
    if (m_pid <= 0 || !m_paused) return;
    ::kill(pid_t(m_pid), SIGCONT);
    m_paused = false;
}

ConnectionParams FirebirdServerFixture::params(const QString& fileName) const
{
    ConnectionParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = m_port;
    p.database = m_dir.path() + QLatin1Char('/') + fileName;
    p.password = password();
    return p;
}

bool FirebirdServerFixture::createDatabase(const QString& fileName, QString* error)
{
    // Goes over the loopback port, so the server has to be running already.
    return Create_Delivered_Database(params(fileName), error);
}

quint32 Test_Seed()
{
    bool given = false;
    // Unset, non-numeric or above 4294967295 all leave given false and lead to a new seed, while 0
    // counts as a given seed.
    quint32 seed = qEnvironmentVariable("CORVANE_TEST_SEED").toUInt(&given);
    if (!given) seed = QRandomGenerator::global()->generate();
    qInfo("random choices from seed %u (CORVANE_TEST_SEED=%u replays them)", seed, seed);
    return seed;
}
