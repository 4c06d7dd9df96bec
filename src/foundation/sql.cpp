#include "foundation/sql.h"
#include "foundation/currency.h"

#include <QSqlError>

QVariant Sql_Bind_Value(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Currency>()) return value.value<Currency>().toDouble();
    return value;
}

QSqlQuery Sql_Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, Sql_Bind_Value(params[i]));
    if (!q.exec()) throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
    return q;
}

QSqlQuery Sql_Exec(Connection& c, const QString& sql, const QVariantList& params)
{
    return Sql_Exec(c.database(), sql, params);
}

QVariant Sql_Value(Connection& c, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = Sql_Exec(c, sql, params);
    if (!q.next()) {
        // A fetch that fails reads as "no more rows" unless the error is asked for.
        if (q.lastError().isValid()) throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
        return QVariant();
    }
    return q.value(0);
}
