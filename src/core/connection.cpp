#include "core/connection.h"

#include "core/document_numbers.h"
#include "core/background_read.h"
#include "core/termination.h"
#include "core/lookup_statements.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QTcpSocket>
#include <QUuid>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <dirent.h>
#include <ftw.h>
#include <ibase.h>
#include <map>
#include <mutex>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The embedded engine keeps its lock tables and the state it shares between
// the programs that run it (the user mapping's cache, the trace, the
// monitoring) in the files of its lock folder, one folder for the whole
// machine unless FIREBIRD_LOCK names another. A program killed while it
// holds the mutex of that shared state leaves it held, and every later
// attach of every program on the machine waits for it for ever. The
// database file itself is locked for one program at a time whatever the
// folder, so each program takes a folder of its own: <temp>/corvane-engine/
// <process id>. A folder the environment names stands, unless it is a
// folder of ours (handed down by the program that started this one).
// Folders of programs no longer running are removed, and a folder left by
// an ended program whose number this one has now is emptied first. Made
// before main, before the client reads its settings.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void removeTree(const std::string& path) { nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

struct Engine_Lock_Folder {
    Engine_Lock_Folder()
    {
        const char* temp = std::getenv("TMPDIR");
        const std::string root = std::string(temp && *temp ? temp : "/tmp") + "/corvane-engine";
        const char* named = std::getenv("FIREBIRD_LOCK");
        if (named && *named && std::string(named).rfind(root + "/", 0) != 0) return;
        if (::mkdir(root.c_str(), 01777) == 0) ::chmod(root.c_str(), 01777);
        if (DIR* d = ::opendir(root.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                char* end = nullptr;
                const long pid = std::strtol(e->d_name, &end, 10);
                if (pid <= 0 || *end || pid == long(::getpid())) continue;
                if (::kill(pid_t(pid), 0) == -1 && errno == ESRCH) removeTree(root + "/" + e->d_name);
            }
            ::closedir(d);
        }
        const std::string mine = root + "/" + std::to_string(::getpid());
        removeTree(mine);
        if (::mkdir(mine.c_str(), 0700) != 0) return;
        ::setenv("FIREBIRD_LOCK", mine.c_str(), 1);
    }
};
const Engine_Lock_Folder g_engineLockFolder;

// The attachments this process's connections hold, by the Qt connection
// each is made under, with the database it names: a database's own setting
// that the engine changes by opening its file anew (its forced writes,
// Set_Forced_Writes) waits until nothing else of the process is attached.
std::mutex g_attachedMutex;
std::condition_variable g_attachedGone;
std::map<QString, QString>& attachedDatabases()
{
    static auto* m = new std::map<QString, QString>;
    return *m;
}

QString attachedKey(const ConnectionParams& p)
{
    const QString host = p.host.trimmed().toLower();
    if (host.isEmpty()) return QStringLiteral("|0|") + QDir::cleanPath(QFileInfo(p.database).absoluteFilePath());
    return host + QLatin1Char('|') + QString::number(p.port > 0 ? p.port : 3050) + QLatin1Char('|') + p.database;
}

QAtomicInt g_counter;
std::atomic<quint64> g_openings{0};
// The lost links to the database the engine has reported in this process.
std::atomic<quint64> g_losses{0};
// The attachments made again, for the names they are registered under.
std::atomic<quint64> g_reattachments{0};
// How long a connection made again waits for a server's port to answer
// before it says the server does not (the client would wait its own
// minutes for a host that is down).
constexpr int Reconnect_Answer_Ms = 3000;

// The engine attachments of the open connections, by connection name, for
// the termination canceller (another thread): a statement running on one of
// them is cancelled when the program is told to end.
std::mutex g_attachmentsMutex;
std::map<QString, isc_db_handle>& openAttachments()
{
    static auto* m = new std::map<QString, isc_db_handle>;
    return *m;
}

void cancelEveryAttachment()
{
    std::lock_guard<std::mutex> lock(g_attachmentsMutex);
    for (auto& [name, handle] : openAttachments()) {
        ISC_STATUS_ARRAY status{};
        isc_db_handle h = handle;
        fb_cancel_operation(status, &h, fb_cancel_raise);
    }
}

isc_db_handle attachmentHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || h.metaType().sizeOf() != qsizetype(sizeof(isc_db_handle))) return 0;
    return *static_cast<const isc_db_handle*>(h.constData());
}
}

Connection::Connection(const QString& name)
    : m_name(name.isEmpty() ? QStringLiteral("corvane_%1").arg(g_counter.fetchAndAddRelaxed(1)) : name), m_dbName(m_name)
{
}

Connection::~Connection()
{
    // Past the application's end Qt's connection registry is gone already.
    if (QCoreApplication::instance()) close();
}

void Start_Database_Client()
{
    // Once, as a static's first initialisation: std::call_once would keep
    // its work in the standard library's per-thread slots, which a call_once
    // already running on the same thread (a thread started by
    // QThread::create runs its function inside one) is still reading.
    static const bool started = [] {
        // An attach to a file that cannot be there fails at once, the
        // client started by it. Only the provider of servers on other
        // machines is asked, which refuses a name that names no server
        // without a word to the network: the engine is not loaded, and a
        // server on this machine (which the client would ask next, at its
        // port) is never waited for, busy or hung as it may be.
        ISC_STATUS_ARRAY status;
        isc_db_handle handle = 0;
        const QByteArray none = QByteArrayLiteral("/nonexistent/") + QUuid::createUuid().toByteArray(QUuid::Id128) + ".fdb";
        static const char config[] = "Providers=Remote";
        QByteArray dpb;
        dpb.append(char(isc_dpb_version1));
        dpb.append(char(isc_dpb_config));
        dpb.append(char(sizeof config - 1));
        dpb.append(config, int(sizeof config - 1));
        if (isc_attach_database(status, 0, none.constData(), &handle, short(dpb.size()), dpb.constData()) == 0 && handle)
            isc_detach_database(status, &handle);
        Reclaim_Termination_Signals();
        return true;
    }();
    (void)started;
}

bool Connection::attach(const QString& dbName, const ConnectionParams& params, QString* error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), dbName);
    if (!params.host.isEmpty()) {
        db.setHostName(params.host);
        db.setPort(params.port > 0 ? params.port : 3050);
    }
    db.setDatabaseName(params.database);
    db.setUserName(params.user.isEmpty() ? QStringLiteral("SYSDBA") : params.user);
    db.setPassword(params.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const bool opened = db.open();
    if (!opened) {
        if (error) *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(dbName);
    } else {
        std::lock_guard<std::mutex> lock(g_attachedMutex);
        attachedDatabases()[dbName] = attachedKey(params);
    }
    // The client library's engine has started (and taken SIGINT and SIGTERM).
    Reclaim_Termination_Signals();
    return opened;
}

void Connection::registerAttachment()
{
    if (const isc_db_handle h = attachmentHandle(database())) {
        static const bool cancellerSet = [] {
            Set_Termination_Canceller(cancelEveryAttachment);
            return true;
        }();
        (void)cancellerSet;
        std::lock_guard<std::mutex> lock(g_attachmentsMutex);
        openAttachments()[m_name] = h;
    }
}

bool Connection::open(const ConnectionParams& params, QString* error)
{
    close();
    m_params = params;
    m_dbName = m_name;
    if (!attach(m_dbName, params, error)) return false;
    m_openSerial = ++g_openings;
    m_owned = true;
    m_lossesChecked = g_losses.load();
    registerAttachment();
    return true;
}

int Connection::addCloseHook(std::function<void()> hook)
{
    const int id = m_nextHook++;
    m_closeHooks.emplace(id, std::move(hook));
    return id;
}

void Connection::removeCloseHook(int id) { m_closeHooks.erase(id); }

void Connection::close()
{
    m_owned = false;
    detach();
}

void Connection::detach()
{
    // Told gone once the attachment is closed, on whichever road this ends.
    struct Forget {
        const QString name;
        ~Forget()
        {
            {
                std::lock_guard<std::mutex> lock(g_attachedMutex);
                if (attachedDatabases().erase(name) == 0) return;
            }
            g_attachedGone.notify_all();
        }
    } forget{m_dbName};
    // The hooks may remove themselves while they run.
    while (!m_closeHooks.empty()) {
        auto hook = std::move(m_closeHooks.begin()->second);
        m_closeHooks.erase(m_closeHooks.begin());
        if (hook) hook();
    }
    {
        std::lock_guard<std::mutex> lock(g_attachmentsMutex);
        openAttachments().erase(m_name);
    }
    m_attachmentId = 0;
    if (!QSqlDatabase::contains(m_dbName)) return;
    // The look-ups' own transaction would keep the attachment from closing.
    Release_Lookups(m_name);
    {
        QSqlDatabase db = QSqlDatabase::database(m_dbName, false);
        if (db.isOpen()) {
            if (m_inTransaction) db.rollback();
            db.close();
        }
    }
    m_inTransaction = false;
    m_openSerial = 0;
    QSqlDatabase::removeDatabase(m_dbName);
}

namespace {
// The engine's number of the attachment, asked of the engine (one round
// trip on a server); 0 when it does not answer.
qint64 askAttachmentId(isc_db_handle h)
{
    if (!h) return 0;
    ISC_STATUS_ARRAY status{};
    const ISC_SCHAR items[] = {isc_info_attachment_id, isc_info_end};
    ISC_SCHAR buffer[32] = {};
    if (isc_database_info(status, &h, short(sizeof items), items, short(sizeof buffer), buffer) != 0) return 0;
    if (buffer[0] != isc_info_attachment_id) return 0;
    const short length = short(isc_vax_integer(buffer + 1, 2));
    if (length <= 0 || length > 8) return 0;
    return qint64(isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(buffer + 3), length));
}
} // namespace

bool Connection::attachmentAnswers() const { return askAttachmentId(attachmentHandle(database())) != 0; }

void Connection::reconnectIfLost()
{
    if (m_inTransaction || !m_owned || !m_reconnects) return;
    const quint64 losses = g_losses.load();
    if (losses == m_lossesChecked) return;
    if (isConnected() && attachmentAnswers()) {
        m_lossesChecked = losses;
        return;
    }
    reconnect();
}

void Connection::reconnect()
{
    if (m_inTransaction) throw DbError(QStringLiteral("事务已经开始。"));
    if (!m_owned) throw DbError(QStringLiteral("数据库没有连接。"));
    const quint64 losses = g_losses.load();
    // A server whose port does not answer is told at once; the old
    // attachment stays until a new one is made.
    QString reason;
    if (!m_params.host.trimmed().isEmpty()
        && !Server_Answers(m_params.host, m_params.port > 0 ? m_params.port : 3050, Reconnect_Answer_Ms, &reason)) {
        qWarning("the database server does not answer; the connection %s is not made again", qPrintable(m_name));
        throw DbError(Connection_Lost_Text(m_params, reason), QString(), true);
    }
    const QString fresh = QStringLiteral("%1#%2").arg(m_name).arg(++g_reattachments);
    QString error;
    if (!attach(fresh, m_params, &error)) {
        qWarning("the connection %s cannot be made again: %s", qPrintable(m_name), qPrintable(Loggable_Engine_Text(error)));
        throw DbError(Connection_Lost_Text(m_params, Connection_Failure_Reason(error)), QString(), true);
    }
    // The new attachment stands: the old one goes with what was kept for it.
    detach();
    m_dbName = fresh;
    m_openSerial = ++g_openings;
    m_lossesChecked = losses;
    registerAttachment();
    qInfo("the connection %s to the database was lost and has been made again", qPrintable(m_name));
}

qint64 Connection::attachmentId() const
{
    if (!m_attachmentId && isConnected()) m_attachmentId = askAttachmentId(attachmentHandle(database()));
    return m_attachmentId;
}

qint64 Attachment_Id(const Connection& c) { return c.attachmentId(); }

bool Wait_Until_Not_Attached(const ConnectionParams& params, int ms)
{
    const QString key = attachedKey(params);
    const auto attached = [&key] {
        for (const auto& [name, database] : attachedDatabases())
            if (database == key) return true;
        return false;
    };
    std::unique_lock<std::mutex> lock(g_attachedMutex);
    return g_attachedGone.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !attached(); });
}

bool Connection::isConnected() const
{
    return QSqlDatabase::contains(m_dbName) && QSqlDatabase::database(m_dbName, false).isOpen();
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_dbName, false); }

void Connection::begin()
{
    if (m_inTransaction) throw DbError(QStringLiteral("事务已经开始。"));
    reconnectIfLost();
    QSqlDatabase db = database();
    if (!db.transaction()) {
        const DbError e = Db_Error(db.lastError());
        if (!e.connectionLost()) throw e;
        // Nothing was begun: once more on a new attachment (the old one
        // let go of here first).
        db = QSqlDatabase();
        reconnectIfLost();
        db = database();
        if (!db.transaction()) throw Db_Error(db.lastError());
    }
    m_inTransaction = true;
}

void Connection::commit()
{
    QSqlDatabase db = database();
    m_inTransaction = false;
    if (!db.commit()) {
        const QSqlError e = db.lastError();
        db.rollback();
        throw Db_Error(e);
    }
}

void Connection::rollback()
{
    QSqlDatabase db = database();
    m_inTransaction = false;
    db.rollback();
}

namespace {

bool mentions(const QString& text, const char* words)
{
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

// The message of the database's own exception (raised by a trigger or a
// procedure of the shop's database): "exception 1", its name, its message,
// where it was raised; the parts joined by new lines or " - ".
QString exceptionMessage(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("exception \\d+(?:\\s+-\\s+|\\s*\\n\\s*)\\S+(?:\\s+-\\s+|\\s*\\n\\s*)(.*?)"
                       "(?:(?:\\s+-\\s+|\\s*\\n\\s*)At (?:trigger|procedure|block)|\\s+Unable to |\\n|$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

} // namespace

QString Engine_Error_Message(const QString& engineText, const QString& nativeCode)
{
    bool ok = false;
    const int code = nativeCode.trimmed().toInt(&ok);
    const QString& t = engineText;
    // A text longer than its column, or cut inside a character on its way.
    // ("arithmetic exception, numeric overflow, or string truncation" heads
    // both kinds: the line after it tells which.)
    // The database's own exception speaks to the user in its own words.
    if (ok && code == -836) {
        const QString own = exceptionMessage(t);
        if (!own.isEmpty()) return own;
    }
    if (mentions(t, "string right truncation") || mentions(t, "Malformed string") || mentions(t, "Cannot transliterate"))
        return QStringLiteral("输入的文字超过了允许的长度（或含有无法保存的字符），没有保存。请改短后再试。");
    if ((ok && code == -802) || mentions(t, "numeric overflow") || mentions(t, "numeric value is out of range"))
        return QStringLiteral("输入的数字超出了允许的范围，没有保存。");
    if ((ok && code == -913) || mentions(t, "deadlock") || mentions(t, "update conflict") || mentions(t, "lock conflict")
        || mentions(t, "lock time-out"))
        return QStringLiteral("数据正在被其他收银台修改，请稍后再试。");
    if ((ok && code == -803) || mentions(t, "violation of PRIMARY or UNIQUE KEY"))
        return QStringLiteral("数据库中已有相同的记录，没有保存。");
    if ((ok && code == -530) || mentions(t, "violation of FOREIGN KEY"))
        return QStringLiteral("此记录正被其他数据使用，不能修改或删除。");
    if ((ok && code == -625) || mentions(t, "validation error for column"))
        return QStringLiteral("有必须填写的内容没有填写，没有保存。");
    if (Is_Connection_Lost_Text(t)) return QStringLiteral("与数据库的连接已中断，请检查网络或数据库服务器后再试。");
    if (mentions(t, "already opened with engine instance"))
        return QStringLiteral("数据库文件正被另一个程序使用，请关闭那个程序后再试。");
    if ((ok && code == -551) || mentions(t, "no permission"))
        return QStringLiteral("没有执行此操作的数据库权限。");
    if ((ok && code == -817) || mentions(t, "read-only transaction"))
        return QStringLiteral("只读的数据不能修改。");
    if (ok && code != 0) return QStringLiteral("数据库操作失败（错误代码 %1）。").arg(code);
    return QStringLiteral("数据库操作失败。");
}

bool Is_Connection_Lost_Text(const QString& t)
{
    return mentions(t, "connection lost") || mentions(t, "Error reading data from the connection")
           || mentions(t, "Error writing data to the connection") || mentions(t, "Unable to complete network request")
           || mentions(t, "shutdown") || mentions(t, "invalid database handle");
}

namespace {
QString refusedReason() { return QStringLiteral("服务器拒绝连接，该端口上没有运行数据库服务"); }
QString noAnswerReason() { return QStringLiteral("服务器没有回应"); }
QString noRouteReason() { return QStringLiteral("网络不通，到不了服务器"); }
QString unknownHostReason() { return QStringLiteral("找不到这个服务器地址"); }
} // namespace

QString Connection_Failure_Reason(const QString& t)
{
    if (mentions(t, "refused") || mentions(t, "errno = 111")) return refusedReason();
    if (mentions(t, "timed out") || mentions(t, "timeout") || mentions(t, "errno = 110")) return noAnswerReason();
    if (mentions(t, "no route") || mentions(t, "unreachable") || mentions(t, "errno = 113") || mentions(t, "errno = 101"))
        return noRouteReason();
    if (mentions(t, "host not found") || mentions(t, "not known") || mentions(t, "unknown host")
        || mentions(t, "name resolution") || mentions(t, "failed to locate host"))
        return unknownHostReason();
    if (mentions(t, "user name and password") || mentions(t, "login"))
        return QStringLiteral("服务器不接受收银机的数据库用户名或密码");
    if (mentions(t, "connection shutdown") || mentions(t, "reset") || mentions(t, "Error reading data")
        || mentions(t, "Error writing data") || mentions(t, "connection lost") || mentions(t, "closed"))
        return QStringLiteral("连接被断开");
    if (mentions(t, "shutdown")) return QStringLiteral("数据库已被关闭");
    if (mentions(t, "already opened with engine instance")) return QStringLiteral("数据库文件正被另一个程序使用");
    if (mentions(t, "I/O error") || mentions(t, "No such file") || mentions(t, "not a valid database"))
        return QStringLiteral("打不开数据库文件");
    return QStringLiteral("连接失败");
}

QString Connection_Lost_Text(const ConnectionParams& p, const QString& reason)
{
    if (p.host.trimmed().isEmpty())
        return QStringLiteral("与数据库的连接已中断：本机的数据库文件 %1 打不开（%2）。请检查数据库文件后再试。")
            .arg(p.database, reason);
    return QStringLiteral("与数据库的连接已中断：连不上数据库服务器 %1，端口 %2（%3）。请检查网络和数据库服务器，"
                          "服务器恢复后再试即可，不用重新启动程序。")
        .arg(p.host.trimmed())
        .arg(p.port > 0 ? p.port : 3050)
        .arg(reason);
}

bool Server_Answers(const QString& host, int port, int timeoutMs, QString* reason)
{
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535) {
        if (reason) *reason = QStringLiteral("服务器地址或端口不对");
        return false;
    }
    QTcpSocket s;
    s.connectToHost(host.trimmed(), quint16(port));
    const bool ok = s.waitForConnected(timeoutMs);
    // By the socket's error, not its text (which may be translated).
    if (!ok && reason) {
        switch (s.error()) {
        case QAbstractSocket::ConnectionRefusedError: *reason = refusedReason(); break;
        case QAbstractSocket::SocketTimeoutError: *reason = noAnswerReason(); break;
        case QAbstractSocket::HostNotFoundError: *reason = unknownHostReason(); break;
        case QAbstractSocket::NetworkError: *reason = noRouteReason(); break;
        default: *reason = Connection_Failure_Reason(s.errorString()); break;
        }
    }
    s.abort();
    return ok;
}

namespace {

// The words of the engine's messages that are no name: the statements' and
// objects' kinds, the privileges, the SQL words its sentences use. Kept
// wherever they stand, the statement's own words included.
bool isMessageKeyword(const QString& upper)
{
    static const QSet<QString> words = [] {
        QSet<QString> out;
        for (const char* w : {"SQL", "DDL", "DML", "BLR", "DSQL", "PSQL", "UDF", "UDR", "API", "CREATE", "ALTER",
                              "RECREATE", "DROP", "TABLE", "VIEW", "TRIGGER", "PROCEDURE", "FUNCTION", "PACKAGE",
                              "BODY", "GENERATOR", "SEQUENCE", "INDEX", "DOMAIN", "EXCEPTION", "COLUMN", "ROLE", "USER",
                              "INSERT", "UPDATE", "DELETE", "SELECT", "EXECUTE", "REFERENCES", "USAGE", "GRANT",
                              "REVOKE", "PRIMARY", "UNIQUE", "FOREIGN", "KEY", "CHECK", "NOT", "NULL", "OR", "AND",
                              "BLOB", "CHARACTER", "SET", "COLLATION", "CAST", "ID", "TO", "FROM", "FOR", "ON", "IN",
                              "OF", "AS", "BY", "IS", "AT", "WITH", "INTO", "NO", "A", "AN", "THE",
                              // English words of its sentences that a statement may hold as well.
                              "CODE", "ERROR", "DYNAMIC", "LINE", "TOKEN", "UNKNOWN", "FAILED", "EXISTS", "ALREADY",
                              "DOES", "EXIST", "FOUND", "PERMISSION", "ACCESS", "UNSUCCESSFUL", "METADATA", "INVALID",
                              "COMMAND", "CONVERSION", "STRING", "VALUE", "ATTEMPT", "STORE", "DUPLICATE"})
            out.insert(QLatin1String(w));
        return out;
    }();
    return words.contains(upper);
}

// A word of the engine's own sentence: a keyword, a number, or an English
// word (letters only, in small letters or capitalised) that the statement
// does not hold. Names are neither: unquoted they are capitals, digits,
// "_" and "$"; quoted, they are in the statement.
bool isMessageWord(const QString& word, const QSet<QString>& statementWords)
{
    const QString upper = word.toUpper();
    if (isMessageKeyword(upper)) return true;
    if (statementWords.contains(upper)) return false;
    static const QRegularExpression plain(QStringLiteral("^(?:[0-9]+|[A-Za-z][a-z]*)$"));
    return plain.match(word).hasMatch();
}

} // namespace

QString Loggable_Engine_Text(const QString& engineText, const QString& statement)
{
    // A quoted part: a value, a quoted name, a file (one left open runs to
    // the end of its line).
    static const QRegularExpression quoted(QStringLiteral("'[^']*'?|\"[^\"]*\"?"));
    // "Token unknown - line 1, column 8", "Column unknown", "Table unknown":
    // the statement's piece follows, on the same line or the next.
    static const QRegularExpression unknown(QStringLiteral("^(.*?\\bunknown\\b(?:\\s*-\\s*line \\d+,\\s*column \\d+)?)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // A word: letters of any script, digits, "_" and "$".
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}_$]+"));
    // What stands for a part left out, and a run of them.
    const QString gap = QStringLiteral("\u2026");
    static const QRegularExpression gaps(QStringLiteral("\u2026(?:[\\s.]*\u2026)+"));
    QSet<QString> statementWords;
    for (auto it = word.globalMatch(statement); it.hasNext();) statementWords.insert(it.next().captured(0).toUpper());
    QStringList kept;
    bool pieceFollows = false;
    for (const QString& raw : engineText.split(QLatin1Char('\n'))) {
        QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (pieceFollows) {
            pieceFollows = false;
            continue;
        }
        const QRegularExpressionMatch m = unknown.match(line);
        if (m.hasMatch()) {
            line = m.captured(1);
            pieceFollows = true;
        }
        line.replace(quoted, QStringLiteral("\"") + gap + QStringLiteral("\""));
        // Every other word that is not the engine's own: a name (of the
        // statement's, or one the engine repeats from its catalogue).
        QString out;
        qsizetype at = 0;
        for (auto it = word.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            out += line.mid(at, w.capturedStart() - at);
            out += isMessageWord(w.captured(0), statementWords) ? w.captured(0) : gap;
            at = w.capturedEnd();
        }
        out += line.mid(at);
        out.replace(gaps, gap);
        kept << out;
    }
    return kept.join(QStringLiteral(" | "));
}

DbError DbError::Engine(const QString& engineText, const QString& nativeCode, const QString& context)
{
    DbError e(Engine_Error_Message(engineText, nativeCode), nativeCode);
    e.m_detail = engineText;
    e.m_statement = context;
    e.m_fromEngine = true;
    // Every connection of the process asks its attachment at its next
    // statement whether it still stands (Connection::reconnectIfLost).
    e.m_lost = Is_Connection_Lost_Text(engineText);
    if (e.m_lost) ++g_losses;
    // A statement cancelled is one a stop asked for (a search replaced or
    // stopped, a window closed): not an error of the database's.
    if (mentions(engineText, "operation was cancelled")) return e;
    // A number of a document met stored already is told by the document's
    // write, which takes another (core/document_numbers.h).
    if (Document_Numbers::Taken_Kind_Of_Text(engineText, nativeCode)) return e;
    // The engine's words, without what the statement or the data put in
    // them, go to the log; never the statement, never to a message box.
    qWarning("database error %s: %s", qPrintable(nativeCode), qPrintable(Loggable_Engine_Text(engineText, context)));
    return e;
}

DbError Db_Error(const QSqlError& error, const QString& context)
{
    return DbError::Engine(error.text(), error.nativeErrorCode(), context);
}

bool Is_Text_Too_Long(const DbError& e)
{
    if (!e.fromEngine()) return false;
    const QString& t = e.detail();
    return mentions(t, "string right truncation") || mentions(t, "Malformed string");
}

namespace {
// fb_cancel_operation of the kind on the named connection's attachment.
void cancelAttachment(const QString& connectionName, ISC_USHORT kind)
{
    std::lock_guard<std::mutex> lock(g_attachmentsMutex);
    const auto it = openAttachments().find(connectionName);
    if (it == openAttachments().end()) return;
    ISC_STATUS_ARRAY status{};
    isc_db_handle h = it->second;
    fb_cancel_operation(status, &h, kind);
}
} // namespace

void Cancel_Running_Statement(const QString& connectionName) { cancelAttachment(connectionName, fb_cancel_raise); }

void Cut_Connection(const QString& connectionName) { cancelAttachment(connectionName, fb_cancel_abort); }

Connection& Shared_Connection()
{
    static Connection shared(QStringLiteral("ZConnection1"));
    static bool closeAtExit = [] {
        // Close while the application (and the SQL driver) still exist.
        qAddPostRoutine([] { Shared_Connection().close(); });
        return true;
    }();
    (void)closeAtExit;
    return shared;
}
