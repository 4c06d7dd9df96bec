/*
 * Reads generators and the server's clock, and tests for, adds, moves and drops tables, columns
 * and generators in a Firebird database. Statements go through Sql_Exec, which throws DbError when
 * one fails. The helpers that change the schema first ask the system tables and return quietly
 * when there is nothing to do, so they can be run repeatedly. Names are put into the statement
 * text as given, so callers must pass plain identifiers.
 */
#include "foundation/db_helpers.h"
#include "foundation/sql.h"

#include <QSqlRecord>

namespace {

// GEN_ID adds step and returns the new value; a step of 0 reads without advancing. The one-row
// table RDB$DATABASE makes the select yield a single value.
int generatorValue(Connection& c, const QString& table, int step)
{
    QSqlQuery q = Sql_Exec(c, QStringLiteral("Select GEN_ID(S_%1_ID,%2) as ID from RDB$DATABASE").arg(table).arg(step));
    if (!q.next()) throw DbError(QStringLiteral("生成子加1错误"));
    bool ok = false;
    qlonglong v = q.value(0).toLongLong(&ok);
    if (!ok) throw DbError(QStringLiteral("生成子加1错误"));
    return int(v);
}

QString upperAscii(const QString& s)
{
    // Folds a to z and leaves other letters, such as Chinese ones, as they are.
    QString out = s;
    for (QChar& ch : out) if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ch = ch.toUpper();
    return out;
}

} // namespace

// With the generator at 41, Next moves it to 42 and returns 42; Current would return 41 and Peek
// 42, both leaving it at 41. A peeked number is not reserved: another connection may take it
// first.
int Next_Generator_Id(Connection& c, const QString& table) { return generatorValue(c, table, 1); }
int Current_Generator_Id(Connection& c, const QString& table) { return generatorValue(c, table, 0); }
int Peek_Generator_Id(Connection& c, const QString& table) { return generatorValue(c, table, 0) + 1; }

QDateTime Server_Now(Connection& c)
{
    // The local clock stands in when there is no connection, no Firebird protocol, no row or no
    // valid time. A failing statement still throws.
    if (!c.isConnected()) return QDateTime::currentDateTime();
    QSqlQuery q = Sql_Exec(c, QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"));
    if (!c.protocol().contains(QLatin1String("firebird"))) return QDateTime::currentDateTime();
    if (!q.next()) return QDateTime::currentDateTime();
    QDateTime t = q.value(0).toDateTime();
    return t.isValid() ? t : QDateTime::currentDateTime();
}

bool Table_Exists(Connection& c, const QString& table)
{
    // Looks for a column of the table, as every table has at least one; letter case is ignored on
    // both sides.
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select first 1 1 from RDB$RELATION_FIELDS WhERE UPPER(RDB$RELATION_NAME)=UPPER('%1')").arg(table));
    return q.next();
}

bool Generator_Exists(Connection& c, const QString& generator)
{
    // Takes the full generator name, unlike the Id functions above, which build S_<table>_ID
    // themselves.
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select first 1 1 from RDB$GENERATORS where RDB$GENERATOR_NAME=UPPER('%1')").arg(generator));
    return q.next();
}

void Create_Generator(Connection& c, const QString& generator)
{
    if (Generator_Exists(c, generator)) return;
    Sql_Exec(c, QStringLiteral("CREATE GENERATOR ") + upperAscii(generator));
}

bool Column_Exists(Connection& c, const QString& column, const QString& table)
{
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select first 1 1 from RDB$RELATION_FIELDS WhERE UPPER(RDB$FIELD_NAME)=UPPER('%1') AND UPPER(RDB$RELATION_NAME)=UPPER('%2')").arg(column, table));
    return q.next();
}

void Add_Column(Connection& c, const QString& column, const QString& table, const QString& type)
{
    // The table is tested too, since ALTER TABLE on a missing one would throw.
    if (!Table_Exists(c, table) || Column_Exists(c, column, table)) return;
    Sql_Exec(c, QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, type));
}

void Drop_Column(Connection& c, const QString& column, const QString& table)
{
    if (!Table_Exists(c, table) || !Column_Exists(c, column, table)) return;
    Sql_Exec(c, QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column));
}

void Set_Column_Position(Connection& c, const QString& column, const QString& table, int position)
{
    if (!Column_Exists(c, column, table)) return;
    // A move to where the column already stands changes nothing: skip it, so
    // that an up-to-date database sees no DDL at start-up.
    if (Column_Position(c, column, table) == position) return;
    Sql_Exec(c, QStringLiteral("ALTER TABLE %1 ALTER %2 POSITION %3").arg(table, column).arg(position));
}

void Drop_Table(Connection& c, const QString& table)
{
    if (!Table_Exists(c, table)) return;
    Sql_Exec(c, QStringLiteral("DROP TABLE ") + table);
}

void Drop_Generator(Connection& c, const QString& generator)
{
    if (!Generator_Exists(c, generator)) return;
    Sql_Exec(c, QStringLiteral("DROP GENERATOR ") + generator);
}

int Table_Column_Count(Connection& c, const QString& table)
{
    // -1 means no connection or no such table.
    if (!c.isConnected() || !Table_Exists(c, table)) return -1;
    // The result's record describes the columns even when the table has no rows.
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select first 1 * from ") + table);
    return q.record().count();
}

int Column_Position(Connection& c, const QString& column, const QString& table)
{
    if (!c.isConnected() || !Table_Exists(c, table) || !Column_Exists(c, column, table)) return -1;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select first 1 * from ") + table);
    QSqlRecord r = q.record();
    // Positions count from 1, as in ALTER ... POSITION, so Set_Column_Position can compare them
    // directly.
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).toLower() == column.toLower()) return i + 1;
    return -1;
}
