/*
 * Runs SQL with positional parameters and turns Qt's errors into DbError carrying the message and
 * the statement. The other query functions build on the Sql_Exec that takes a QSqlDatabase. It
 * also watches for statements that define the schema: it releases prepared look-ups before them
 * and advances a generation number afterwards, by which callers can tell that tables may have
 * changed.
 */
#include "foundation/sql.h"
#include "foundation/currency.h"
#include "foundation/lookup_statements.h"

#include <QSqlError>

#include <atomic>

namespace {
std::atomic<quint64> g_schemaGeneration{1};
}

quint64 Sql_Schema_Generation() { return g_schemaGeneration.load(std::memory_order_acquire); }

// Release and acquire ordering let a thread that sees the new number also see what was written
// before it.
void Sql_Schema_Changed() { g_schemaGeneration.fetch_add(1, std::memory_order_acq_rel); }

bool Sql_Is_Definition(const QString& sql)
{
    // The first word, past blanks and comments.
    const int n = int(sql.size());
    int i = 0;
    for (;;) {
        while (i < n && sql[i].isSpace()) ++i;
        if (i + 1 < n && sql[i] == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
        } else if (i + 1 < n && sql[i] == QLatin1Char('/') && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    int j = i;
    while (j < n && sql[j].isLetter()) ++j;
    const QStringView word = QStringView(sql).mid(i, j - i);
    for (const char* keyword : {"CREATE", "ALTER", "DROP", "RECREATE"})
        if (word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QVariant Sql_Bind_Value(const QVariant& value)
{
    // Currency is the program's own type, so it is bound as a double that a database driver knows.
    if (value.metaType() == QMetaType::fromType<Currency>()) return value.value<Currency>().toDouble();
    return value;
}

QSqlQuery Sql_Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    // Tables that prepared look-ups read are in use for the server.
    if (Sql_Is_Definition(sql)) Release_All_Lookups();
    QSqlQuery q(db);
    // Set before the statement runs, so that decimals arrive as text without rounding.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // A failed prepare has run nothing, so the generation stays as it is.
    if (!q.prepare(sql)) throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, Sql_Bind_Value(params[i]));
    const bool ok = q.exec();
    // Also after a failed definition: part of it may have been done.
    if (Sql_Is_Definition(sql)) Sql_Schema_Changed();
    if (!ok) throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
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
        // An invalid QVariant means no row; a NULL column gives a valid but null one.
        return QVariant();
    }
    return q.value(0);
}

std::optional<QSqlRecord> Sql_Sole_Row(Connection& c, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = Sql_Exec(c, sql, params);
    // A fetch that fails is an error, not "no row".
    auto fetch = [&] {
        if (q.next()) return true;
        if (q.lastError().isValid()) throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
        return false;
    };
    if (!fetch()) return std::nullopt;
    // Copied before the second fetch, which moves the query off this row. Two or more rows give
    // nullopt, just as none does.
    const QSqlRecord row = q.record();
    if (fetch()) return std::nullopt;
    return row;
}
