/*
 * Steps a query, using lastError to tell its end from failure.
 */
#include "core/lookup_basics.h"

#include "core/connection.h"

#include <QSqlError>
#include <QSqlQuery>

bool Fetch_Next(QSqlQuery& q)
{
    if (q.next()) return true;
    if (q.lastError().isValid()) throw Db_Error(q.lastError());
    return false;
}
