#include "core/schema.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "core/sql_watch.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include "core/fb_status.h"

extern const char* const corvane_schema_base_tables;
extern const char* const corvane_schema_first_rows;

QString Delivered_Schema_Script() { return QString::fromUtf8(corvane_schema_base_tables); }
QString Delivered_Rows_Script() { return QString::fromUtf8(corvane_schema_first_rows); }

QStringList Split_Sql_Script(const QString& script)
{
    QStringList out;
    QString cur;
    bool inQuote = false;
    for (int i = 0; i < script.size(); ++i) {
        QChar ch = script[i];
        if (!inQuote && ch == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n')) ++i;
            cur += QLatin1Char('\n');
            continue;
        }
        if (ch == QLatin1Char('\'')) inQuote = !inQuote;
        if (ch == QLatin1Char(';') && !inQuote) {
            QString s = cur.trimmed();
            if (!s.isEmpty() && s.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) != 0) out << s;
            cur.clear();
            continue;
        }
        cur += ch;
    }
    QString s = cur.trimmed();
    if (!s.isEmpty() && s.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) != 0) out << s;
    return out;
}

bool Create_Empty_Database(const ConnectionParams& params, QString* error)
{
    QString target = params.host.isEmpty()
        ? params.database
        : QStringLiteral("%1/%2:%3").arg(params.host).arg(params.port > 0 ? params.port : 3050).arg(params.database);
    QString user = params.user.isEmpty() ? QStringLiteral("SYSDBA") : params.user;
    QString sql = QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8")
                      .arg(QString(target).replace(QLatin1Char('\''), QLatin1String("''")),
                           QString(user).replace(QLatin1Char('\''), QLatin1String("''")),
                           QString(params.password).replace(QLatin1Char('\''), QLatin1String("''")));
    QByteArray stmt = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, stmt.constData(), 3, nullptr)) {
        if (error) *error = Firebird_Error(status).message();
        return false;
    }
    isc_detach_database(status, &db);
    return true;
}

void Run_Sql_Script(Connection& c, const QString& script)
{
    Transaction t(c);
    for (const QString& s : Split_Sql_Script(script)) Sql_Exec(c, s);
    t.commit();
}

namespace {

void addDpbString(QByteArray& dpb, char item, const QByteArray& value)
{
    dpb.append(item);
    dpb.append(char(qMin<qsizetype>(value.size(), 255)));
    dpb.append(value.left(255));
}
// What the user reads of a new database that does not open (the engine's
// words go to the log).
QString notOpenedText(const QString& engineText)
{
    qWarning("the new database does not open: %s", qPrintable(Loggable_Engine_Text(engineText)));
    return Engine_Error_Message(engineText, QString());
}
} // namespace

bool Set_Forced_Writes(const ConnectionParams& params, bool on, QString* error)
{
    const QString target = params.host.isEmpty()
        ? params.database
        : QStringLiteral("%1/%2:%3").arg(params.host).arg(params.port > 0 ? params.port : 3050).arg(params.database);
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    addDpbString(dpb, isc_dpb_user_name, (params.user.isEmpty() ? QStringLiteral("SYSDBA") : params.user).toUtf8());
    addDpbString(dpb, isc_dpb_password, params.password.toUtf8());
    dpb.append(char(isc_dpb_force_write));
    dpb.append(char(1));
    dpb.append(char(on ? 1 : 0));
    // The engine changes it by opening the file anew: an attachment of this
    // program reading or writing the file that moment loses it (its reads
    // fail, and the new opening is refused as if another program held the
    // file). A file of this machine waits for this program's other
    // attachments to be let go; those closed on other threads (a read's
    // session) are gone within moments. A server opens its file itself.
    if (params.host.isEmpty() && !Wait_Until_Not_Attached(params, 10000)) {
        if (error) *error = QStringLiteral("数据库还在使用中，不能更改它的写入方式。");
        return false;
    }
    const QByteArray path = target.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, short(path.size()), path.constData(), &db, short(dpb.size()), dpb.constData())) {
        if (error) *error = Firebird_Error(status).message();
        return false;
    }
    isc_detach_database(status, &db);
    return true;
}

void Upgrade_Shop_Database(Connection& c, bool* resetGridLayouts)
{
    const ConnectionParams params = c.params();
    bool fresh = false;
    bool syncedAtStart = true;
    if (!params.host.isEmpty()) {
        try {
            const std::optional<QSqlRecord> r = Sql_Sole_Row(
                c, QStringLiteral("select MON$FORCED_WRITES, iif(exists(select 1 from XIAO_SHOU_BIAO), 1, 0) from MON$DATABASE"));
            if (r) {
                syncedAtStart = r->value(0).toInt() != 0;
                fresh = r->value(1).toInt() == 0;
            }
        } catch (const DbError&) {
            // No sale table: not a shop database this helper knows; the
            // upgrade says what is wrong.
        }
    }
    bool unsynced = !syncedAtStart;
    Sql_Statement_Watch watch([&](const QString& sql, int) {
        if (fresh && !unsynced && Sql_Is_Definition(sql)) unsynced = Set_Forced_Writes(params, false, nullptr);
    });
    struct Synced_Again {
        const bool& fresh;
        const bool& unsynced;
        const ConnectionParams& params;
        ~Synced_Again()
        {
            // An account that may not change them leaves them as they were.
            if (fresh && unsynced) Set_Forced_Writes(params, true, nullptr);
        }
    } syncedAgain{fresh, unsynced, params};
    Upgrade_Schema(c, resetGridLayouts);
}

bool Create_Delivered_Database(const ConnectionParams& params, QString* error, bool upgraded)
{
    if (!Create_Empty_Database(params, error)) return false;
    auto discard = [&] {
        if (params.host.isEmpty()) QFile::remove(params.database);
    };
    // Nothing is in a new file of this machine until it is complete: its
    // commits need not wait for the disk. Every commit is synced again once
    // it is made. (A server keeps its own setting.)
    const bool local = params.host.isEmpty();
    if (local && !Set_Forced_Writes(params, false, error)) {
        discard();
        return false;
    }
    {
        Connection c;
        QString openError;
        if (!c.open(params, &openError)) {
            if (error) *error = notOpenedText(openError);
            discard();
            return false;
        }
        try {
            // DDL has to be committed before rows go into the new tables.
            Run_Sql_Script(c, Delivered_Schema_Script());
            Run_Sql_Script(c, Delivered_Rows_Script());
            if (upgraded) Upgrade_Schema(c);
        } catch (const DbError& e) {
            if (error) *error = e.message();
            c.close();
            discard();
            return false;
        }
        c.close();
    }
    if (local && !Set_Forced_Writes(params, true, error)) {
        discard();
        return false;
    }
    return true;
}

bool Create_Shop_Database(const QString& path, QString* error)
{
    // Made under another name and renamed when complete: a first start that
    // is cut short leaves no half-made "data.db" behind.
    // A start cut short before may have left its file: it is removed and the
    // database made again.
    const QFileInfo target(path);
    const QString prefix = target.fileName() + QStringLiteral(".new");
    for (const QString& left : QDir(target.absolutePath()).entryList({prefix + QLatin1Char('*')}, QDir::Files))
        QFile::remove(target.absolutePath() + QLatin1Char('/') + left);
    const QString partial = path + QStringLiteral(".new") + QString::number(QCoreApplication::applicationPid());
    ConnectionParams p;
    p.database = partial;
    QString reason;
    if (!Create_Delivered_Database(p, &reason, true)) {
        if (error) *error = QStringLiteral("不能建立店铺的数据库：") + reason;
        return false;
    }
    // Checked before it takes its name: it opens and holds the administrator.
    {
        Connection c(QStringLiteral("corvane_new_database_check"));
        bool whole = c.open(p, &reason);
        if (!whole) reason = notOpenedText(reason);
        try {
            whole = whole && Sql_Value(c, QStringLiteral("select count(*) from YUAN_GONG_BIAO")).toInt() > 0;
        } catch (const DbError& e) {
            reason = e.message();
            whole = false;
        }
        c.close();
        if (!whole) {
            QFile::remove(partial);
            if (error) *error = QStringLiteral("新建的数据库不完整：") + reason;
            return false;
        }
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        if (error) *error = QStringLiteral("不能建立数据库文件 ") + path;
        return false;
    }
    return true;
}
