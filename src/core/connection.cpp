#include "core/connection.h"
#include "core/background_read.h"
#include "core/termination.h"
#include "core/lookup_statements.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <atomic>
#include <ibase.h>
#include <map>
#include <mutex>

namespace {
QAtomicInt g_counter;
std::atomic<quint64> g_openings{0};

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
    : m_name(name.isEmpty() ? QStringLiteral("corvane_%1").arg(g_counter.fetchAndAddRelaxed(1)) : name)
{
}

Connection::~Connection()
{
    // Past the application's end Qt's connection registry is gone already.
    if (QCoreApplication::instance()) close();
}

bool Connection::open(const ConnectionParams& params, QString* error)
{
    close();
    m_params = params;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
    if (!params.host.isEmpty()) {
        db.setHostName(params.host);
        db.setPort(params.port > 0 ? params.port : 3050);
    }
    db.setDatabaseName(params.database);
    db.setUserName(params.user.isEmpty() ? QStringLiteral("SYSDBA") : params.user);
    db.setPassword(params.password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        if (error) *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        Reclaim_Termination_Signals();
        return false;
    }
    m_openSerial = ++g_openings;
    if (const isc_db_handle h = attachmentHandle(db)) {
        static const bool cancellerSet = [] {
            Set_Termination_Canceller(cancelEveryAttachment);
            return true;
        }();
        (void)cancellerSet;
        std::lock_guard<std::mutex> lock(g_attachmentsMutex);
        openAttachments()[m_name] = h;
    }
    // The client library's engine has started (and taken SIGINT and SIGTERM).
    Reclaim_Termination_Signals();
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
    if (!QSqlDatabase::contains(m_name)) return;
    // The look-ups' own transaction would keep the attachment from closing.
    Release_Lookups(m_name);
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_inTransaction) db.rollback();
            db.close();
        }
    }
    m_inTransaction = false;
    m_openSerial = 0;
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::isConnected() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_name, false); }

void Connection::begin()
{
    if (m_inTransaction) throw DbError(QStringLiteral("事务已经开始。"));
    QSqlDatabase db = database();
    if (!db.transaction()) throw Db_Error(db.lastError());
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

DbError Db_Error(const QSqlError& error, const QString& context)
{
    const QString text = context.isEmpty() ? error.text() : error.text() + QStringLiteral("\n") + context;
    return DbError(text, error.nativeErrorCode());
}

void Cancel_Running_Statement(const QString& connectionName)
{
    std::lock_guard<std::mutex> lock(g_attachmentsMutex);
    const auto it = openAttachments().find(connectionName);
    if (it == openAttachments().end()) return;
    ISC_STATUS_ARRAY status{};
    isc_db_handle h = it->second;
    fb_cancel_operation(status, &h, fb_cancel_raise);
}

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
