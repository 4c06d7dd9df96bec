#include "devices/db_maintenance.h"
#include <QThread>
#include <QCoreApplication>
#include "core/background_session.h"

#include "core/background_read.h"
#include "core/background_write.h"
#include "core/db_helpers.h"
#include "core/local_server.h"
#include "core/os_helpers.h"
#include "core/lookup_basics.h"
#include "core/sql.h"
#include "widgets/database_wait.h"
#include "widgets/progress_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <memory>
#include <optional>
#include <QPointer>
#include <unistd.h>

namespace {

QString g_backupTool;
constexpr int Backup_Tool_Timeout_Ms = 10 * 60 * 1000;

// Tables that every database of this program holds from its delivery on.
const char* const Shop_Tables[] = {"SHANG_PIN_BIAO", "HUI_YUAN_BIAO", "YUAN_GONG_BIAO", "XIAO_SHOU_BIAO",
                                   "ZHI_FU_BIAO", "GONG_SI_XIN_XI_BIAO", "SHOU_YIN_TAI_SHE_ZHI_BIAO"};

void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

// The full path of a file, its folder resolved through links where it exists,
// so that two spellings of one file compare equal.
QString resolvedPath(const QString& file)
{
    QFileInfo info(file);
    if (info.exists()) return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    if (folder.isEmpty()) return info.absoluteFilePath();
    return folder + QLatin1Char('/') + info.fileName();
}

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Marks a copy taken under the backup lock as a database of its own.
bool fixUpCopy(const QString& file, QString* error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Backup_Tool(), {QStringLiteral("-F"), file});
    if (!p.waitForStarted(30000)) {
        setError(error, QStringLiteral("备份工具无法启动：") + Backup_Tool());
        return false;
    }
    // A tool that hangs must not keep the program from ending.
    if (!p.waitForFinished(Backup_Tool_Timeout_Ms)) {
        p.kill();
        p.waitForFinished(5000);
        setError(error, QStringLiteral("备份工具没有结束：") + Backup_Tool());
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        setError(error, QString::fromLocal8Bit(p.readAll()).trimmed());
        return false;
    }
    return true;
}

void execOrThrow(Connection& c, const QString& sql) { Sql_Exec(c, sql); }

} // namespace

QString Backup_Stem(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString Backup_Tool()
{
    if (!g_backupTool.isEmpty()) return g_backupTool;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("nbackup"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/nbackup") : found;
}

void Set_Backup_Tool(const QString& program) { g_backupTool = program; }

bool Is_Shop_Database(const QString& file, QString* error)
{
    if (!QFileInfo(file).isFile()) {
        setError(error, QStringLiteral("文件不存在：") + file);
        return false;
    }
    Connection c;
    ConnectionParams p;
    p.database = file;
    if (!c.open(p, error)) return false;
    try {
        for (const char* table : Shop_Tables) {
            if (!Table_Exists(c, QString::fromLatin1(table))) {
                setError(error, QStringLiteral("缺少数据表：") + QString::fromLatin1(table));
                c.close();
                return false;
            }
        }
    } catch (const DbError& e) {
        setError(error, e.detail());
        c.close();
        return false;
    }
    c.close();
    return true;
}

bool Backup_Database(const ConnectionParams& params, const QString& target, const Copy_Progress& progress,
                     QString* error)
{
    const QString source = params.database;
    if (source.trimmed().isEmpty()) {
        setError(error, QStringLiteral("没有数据库文件。"));
        return false;
    }
    if (!Is_Local_Host(params.host)) {
        setError(error, QStringLiteral("只能在数据库所在的电脑上备份。"));
        return false;
    }
    if (!QFileInfo(source).isFile()) {
        setError(error, QStringLiteral("数据库文件不存在：") + source);
        return false;
    }
    const QString targetPath = resolvedPath(target);
    const QString sourcePath = resolvedPath(source);
    if (targetPath == sourcePath || targetPath == sourcePath + QStringLiteral(".delta")) {
        setError(error, QStringLiteral("备份文件不能是数据库文件本身。"));
        return false;
    }
    if (!QFileInfo(targetPath).absoluteDir().exists()) {
        setError(error, QStringLiteral("备份目录不存在。"));
        return false;
    }
    if (QFileInfo(targetPath).isDir()) {
        setError(error, QStringLiteral("备份文件名是一个目录。"));
        return false;
    }

    const QString temp = targetPath + QStringLiteral(".part");
    QFile::remove(temp);

    // Freeze the database file for the copy; the engine keeps writing the
    // changes of every attachment into its side file meanwhile.
    Connection lock;
    if (!lock.open(params, error)) return false;
    try {
        // A backup cut short (the program died during the copy) leaves the
        // database in backup mode, and every later backup would fail: end
        // that one first. Backups run only on the server machine, one at a time.
        const QVariant state = Sql_Value(lock, QStringLiteral("select MON$BACKUP_STATE from MON$DATABASE"));
        if (state.isValid() && state.toInt() != 0) execOrThrow(lock, QStringLiteral("ALTER DATABASE END BACKUP"));
        execOrThrow(lock, QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
    } catch (const DbError& e) {
        setError(error, e.detail());
        lock.close();
        return false;
    }

    bool copied = false;
    QString copyError;
    try {
        copied = Copy_File_With_Progress(source, temp, progress);
        if (!copied) copyError = QStringLiteral("数据库文件不存在：") + source;
    } catch (const Os_Error& e) {
        copyError = e.message();
    }

    QString unlockError;
    try {
        execOrThrow(lock, QStringLiteral("ALTER DATABASE END BACKUP"));
    } catch (const DbError& e) {
        // One more try on a fresh attachment before giving up.
        unlockError = e.detail();
        lock.close();
        if (lock.open(params, &unlockError)) {
            try {
                execOrThrow(lock, QStringLiteral("ALTER DATABASE END BACKUP"));
                unlockError.clear();
            } catch (const DbError& again) {
                unlockError = again.detail();
            }
        }
    }
    lock.close();

    if (!copied || !unlockError.isEmpty()) {
        QFile::remove(temp);
        setError(error, copied ? unlockError : copyError);
        return false;
    }
    if (!fixUpCopy(temp, error) || !Is_Shop_Database(temp, error)) {
        QFile::remove(temp);
        return false;
    }
    if (!renameOver(temp, targetPath)) {
        QFile::remove(temp);
        setError(error, QStringLiteral("备份文件无法写入：") + targetPath);
        return false;
    }
    return true;
}

namespace {

bool onProgramThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// This program's own attachments: stopped reads end, the kept document
// writers close, and the windows' kept sessions (which close without
// waiting for the engine) are the program's, not another till's.
QList<qint64> ownAttachments(const QList<qint64>& ours)
{
    QList<qint64> mine = ours;
    if (onProgramThread()) mine += Kept_Session_Attachments();
    Wait_For_Stopped_Reads(3000);
    Release_Kept_Writers();
    return mine;
}

int countOthers(Connection& c, const QList<qint64>& mine)
{
    QSqlQuery q = Sql_Exec(c, QStringLiteral("SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS "
                                             "WHERE MON$ATTACHMENT_ID<>CURRENT_CONNECTION "
                                             "AND COALESCE(MON$SYSTEM_FLAG,0)=0"));
    int others = 0;
    while (Fetch_Next(q))
        if (!mine.contains(q.value(0).toLongLong())) ++others;
    return others;
}

// The other tills of the restore's database, counted off the window's
// thread on a read of its own (the connection itself and this program's
// attachments are no other till's): nothing when the user gave the wait
// up. Elsewhere than on the program's thread, on the connection itself.
std::optional<int> otherTills(Connection& c)
{
    if (!onProgramThread()) return Other_Attachments(c);
    const QList<qint64> mine = ownAttachments({Attachment_Id(c)});
    auto others = std::make_shared<int>(0);
    Awaited_Read read;
    read.Start(c.params(), [others, mine](Connection& own) { *others = countOthers(own, mine); });
    if (!read.Wait(Waiting_Window(), Command_Waiting_Text())) return std::nullopt;
    if (!read.Error().isEmpty()) throw DbError(read.Error());
    return *others;
}

} // namespace

bool Backup_Database_Waiting(const ConnectionParams& params, const QString& target, QObject* receiver,
                             const Copy_Progress& progress, QString* error, bool* givenUp)
{
    if (givenUp) *givenUp = false;
    // Without the shared connection open (or away from the program's
    // thread) there is no write road: the backup runs here.
    Connection& shared = Shared_Connection();
    if (!onProgramThread() || !shared.isConnected() || shared.inTransaction())
        return Backup_Database(params, target, progress, error);
    auto failure = std::make_shared<QString>();
    auto ok = std::make_shared<bool>(false);
    const QPointer<QObject> to = receiver;
    // The bar moves on this thread, while the receiver is there.
    Copy_Progress feed;
    if (progress && receiver)
        feed = [to, progress](int percent) {
            if (to) QMetaObject::invokeMethod(to.data(), [progress, percent] { progress(percent); }, Qt::QueuedConnection);
        };
    const bool waited = Run_Write_Waiting([params, target, feed, ok, failure](Connection&) {
        *ok = Backup_Database(params, target, feed, failure.get());
    });
    // The progress told before the end moves the bar before the caller goes on.
    if (receiver) QCoreApplication::sendPostedEvents(receiver, QEvent::MetaCall);
    if (!waited) {
        if (givenUp) *givenUp = true;
        setError(error, Write_Given_Up_Text());
        return false;
    }
    setError(error, *failure);
    return *ok;
}

int Other_Attachments(Connection& c, const QList<qint64>& ours)
{
    return countOthers(c, ownAttachments(ours));
}

bool Reopen_Connection(Connection& c, QString* error)
{
    if (c.isConnected()) return true;
    const ConnectionParams params = c.params();
    if (params.database.isEmpty()) {
        setError(error, QStringLiteral("没有数据库文件。"));
        return false;
    }
    return c.open(params, error);
}

Restore_Result Restore_Database(Connection& c, const QString& source, const Copy_Progress& progress,
                                QString* error)
{
    const ConnectionParams params = c.params();
    const QString database = params.database;
    if (database.trimmed().isEmpty() || !Is_Local_Host(params.host)) {
        setError(error, QStringLiteral("只能在数据库所在的电脑上恢复。"));
        Reopen_Connection(c);
        return Restore_Result::Failed;
    }
    if (!Reopen_Connection(c, error)) return Restore_Result::Failed;
    const QString databasePath = resolvedPath(database);
    if (!QFileInfo(source).isFile()) {
        setError(error, QStringLiteral("文件不存在：") + source);
        return Restore_Result::Failed;
    }
    if (resolvedPath(source) == databasePath) {
        setError(error, QStringLiteral("不能用数据库文件本身恢复。"));
        return Restore_Result::Failed;
    }
    try {
        const std::optional<int> others = otherTills(c);
        if (!others) {
            setError(error, QStringLiteral("已经不再等待数据库服务器。"));
            return Restore_Result::Failed;
        }
        if (*others > 0) return Restore_Result::Other_Tills;
    } catch (const DbError& e) {
        setError(error, e.detail());
        return Restore_Result::Failed;
    }

    // The backup goes into a new file beside the database first.
    const QString fresh = databasePath + QStringLiteral(".restore");
    QFile::remove(fresh);
    try {
        if (!Copy_File_With_Progress(source, fresh, progress)) {
            setError(error, QStringLiteral("文件不存在：") + source);
            QFile::remove(fresh);
            return Restore_Result::Failed;
        }
    } catch (const Os_Error& e) {
        setError(error, e.message());
        QFile::remove(fresh);
        return Restore_Result::Failed;
    }
    if (!Is_Shop_Database(fresh, error)) {
        // A copy taken under the backup lock by other means needs marking
        // first; a file that is no database stays refused.
        QString ignored;
        if (!fixUpCopy(fresh, &ignored) || !Is_Shop_Database(fresh, error)) {
            QFile::remove(fresh);
            return Restore_Result::Not_Shop_Database;
        }
    }
    try {
        const std::optional<int> others = otherTills(c);
        if (!others) {
            setError(error, QStringLiteral("已经不再等待数据库服务器。"));
            QFile::remove(fresh);
            return Restore_Result::Failed;
        }
        if (*others > 0) {
            QFile::remove(fresh);
            return Restore_Result::Other_Tills;
        }
    } catch (const DbError& e) {
        setError(error, e.detail());
        QFile::remove(fresh);
        return Restore_Result::Failed;
    }
    QFile::setPermissions(fresh, QFile::permissions(databasePath));

    // Swap: the old file stays reachable under a second name until the
    // restored one has opened.
    const QString old = databasePath + QStringLiteral(".replaced");
    QFile::remove(old);
    c.close();
    // A second name by a hard link keeps the database's own name in place
    // until the atomic rename; where links are not possible the old file is
    // moved aside first.
    const bool linked =
        ::link(QFile::encodeName(databasePath).constData(), QFile::encodeName(old).constData()) == 0;
    if (!linked && !renameOver(databasePath, old)) {
        setError(error, QStringLiteral("数据库文件无法改名。"));
        QFile::remove(fresh);
        Reopen_Connection(c);
        return Restore_Result::Failed;
    }
    if (!renameOver(fresh, databasePath)) {
        setError(error, QStringLiteral("数据库文件无法替换。"));
        QFile::remove(fresh);
        if (linked) QFile::remove(old);
        else renameOver(old, databasePath);
        Reopen_Connection(c);
        return Restore_Result::Failed;
    }
    QString openError;
    if (!c.open(params, &openError)) {
        renameOver(old, databasePath);
        setError(error, openError);
        Reopen_Connection(c);
        return Restore_Result::Failed;
    }
    QFile::remove(old);
    return Restore_Result::Restored;
}
