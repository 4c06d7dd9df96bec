#include "core/sql_prepared.h"

#include "core/sql.h"

#include <QSqlError>

// Outside a transaction a lost link is made again first (inside one the
// statement fails with it).
Sql_Prepared::Sql_Prepared(Connection& c, const QString& sql) : m_q((c.reconnectIfLost(), c.database()))
{
    if (!m_q.prepare(sql)) throw Db_Error(m_q.lastError(), sql);
}

QSqlQuery& Sql_Prepared::run(const QVariantList& values)
{
    Sql_Bind_Values(m_q, m_q.lastQuery(), values);
    if (!m_q.exec()) throw Db_Error(m_q.lastError(), m_q.lastQuery());
    return m_q;
}
