#pragma once
// Rows of the log table (RI_ZHI_BIAO) that the backup and restore tests
// write and look for, to tell one state of the database from another.
#include "core/connection.h"
#include "core/sql.h"

#include <QSet>
#include <QSqlQuery>

inline void insertLogRows(Connection& c, int first, int last)
{
    for (int id = first; id <= last; ++id)
        Sql_Exec(c, QStringLiteral("INSERT INTO RI_ZHI_BIAO (ID, SHI_JIAN) VALUES (?, CURRENT_TIMESTAMP)"), {id});
}

inline void insertLog(Connection& c, int id) { insertLogRows(c, id, id); }

inline QSet<int> logIds(Connection& c)
{
    QSet<int> ids;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("SELECT ID FROM RI_ZHI_BIAO"));
    while (q.next()) ids.insert(q.value(0).toInt());
    return ids;
}
