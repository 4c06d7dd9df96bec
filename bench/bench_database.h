#pragma once
// What the benchmarks share: a shop database in a temporary program folder,
// upgraded, and fresh index statistics once the tables are filled.
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

// Makes the program folder in folder, opens the shared connection on a new
// database there and upgrades it.
inline Connection& Open_Bench_Database(const QString& folder)
{
    Set_Program_Folder(folder);
    QString error;
    if (!Prepare_Program_Folder(&error)) qFatal("%s", qPrintable(error));
    ConnectionParams p;
    p.database = Program_Path(QStringLiteral("data.db"));
    Connection& c = Shared_Connection();
    if (!c.open(p, &error)) qFatal("%s", qPrintable(error));
    Upgrade_Schema(c);
    return c;
}
inline Connection& Open_Bench_Database(const QTemporaryDir& dir) { return Open_Bench_Database(dir.path()); }

// The upgrade made the look-up indexes on empty tables: gives them the
// statistics of the filled ones (tables: "'A','B'"), as in a shop whose rows
// were there first.
inline void Refresh_Index_Statistics(Connection& c, const QString& tables)
{
    Ensure_Lookup_Indexes(c);
    QSqlQuery indexes = Sql_Exec(
        c, QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$RELATION_NAME in (%1)").arg(tables));
    QStringList names;
    while (indexes.next()) names << indexes.value(0).toString();
    for (const QString& index : names) Sql_Exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(index));
}
