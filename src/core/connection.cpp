#include "core/connection.h"
#include "core/termination.h"
#include "core/lookup_statements.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlError>
#include <QUuid>
#include <atomic>

namespace {
QAtomicInt g_counter;
std::atomic<quint64> g_openings{0};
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

namespace {
bool hasChinese(const QString& text)
{
    for (const QChar ch : text)
        if (ch.unicode() >= 0x3400 && ch.unicode() <= 0x9FFF) return true;
    return false;
}
QString firstLine(const QString& text) { return text.section(QLatin1Char('\n'), 0, 0).trimmed(); }
} // namespace

QString User_Error_Text(const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    const QString text = db ? db->message() : QString::fromUtf8(e.what());
    if (hasChinese(firstLine(text))) return firstLine(text);
    if (!db) return QStringLiteral("操作失败，程序遇到了意外错误。请重试；若问题仍在，请联系管理员。");
    bool ok = false;
    const qint64 code = db->nativeCode().trimmed().toLongLong(&ok);
    const QString lower = text.toLower();
    if (code == -913 || code == 335544336 || code == 335544345 || code == 335544451 || lower.contains(QLatin1String("deadlock"))
        || lower.contains(QLatin1String("lock conflict")))
        return QStringLiteral("数据正被另一台收银机或另一个窗口修改，请稍后再试。");
    if (code == -803 || lower.contains(QLatin1String("unique key")) || lower.contains(QLatin1String("primary or unique")))
        return QStringLiteral("数据重复，不能保存。");
    if (code == -802 || lower.contains(QLatin1String("truncation")) || lower.contains(QLatin1String("overflow")))
        return QStringLiteral("输入的内容太长或数值超出范围，不能保存。");
    if (code == -625 || lower.contains(QLatin1String("validation error")))
        return QStringLiteral("数据不完整或不符合要求，不能保存。");
    if (code == -902 || lower.contains(QLatin1String("connection")) || lower.contains(QLatin1String("network"))
        || lower.contains(QLatin1String("shutdown")))
        return QStringLiteral("与数据库的连接中断，请检查网络和数据库服务器后重试。");
    return QStringLiteral("数据库操作失败，请重试；若问题仍在，请联系管理员。") +
           (ok ? QStringLiteral("（错误号 %1）").arg(code) : QString());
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
