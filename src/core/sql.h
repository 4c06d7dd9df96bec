#pragma once
// Small helpers over QSqlQuery: run a statement with bound parameters and
// raise DbError on failure. Currency values are bound exactly.
#include "core/connection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVariantMap>
#include <QVariantList>
#include <functional>
#include <optional>

// Converts a value for binding (Currency becomes an exact decimal).
QVariant Sql_Bind_Value(const QVariant& value);
// A text column's value: the text, or empty text for a null string (a null
// QString is bound as NULL, and a blank box's trimmed text is null).
QVariant Sql_Text(const QString& text);
// The parts of a statement as the engine reads it.
enum class Sql_Part {
    Text,        // '...' (a doubled quote inside), or in quotes of its own choosing: q'{...}'
    Quoted_Name, // "..."
    Comment,     // -- to the line's end, or /* ... */
    Named_Place, // :NAME, the colon included
    Statement    // a run of the statement's own characters between those
};
// Hands each part of the statement to part, in order, as it stands; a text
// or comment left open runs to the end.
void Sql_Walk(const QString& sql, const std::function<void(Sql_Part part, QStringView text)>& part);
// Walks a statement outside its texts, quoted names and comments
// (Sql_Walk): each ":NAME" there is handed to onParam, whose answer stands
// in its place in the statement returned; *marks, when given, counts the
// '?' there.
QString Sql_Scan_Params(const QString& sql, const std::function<QString(const QString& name)>& onParam,
                        int* marks = nullptr);
// The positional places ('?') of a statement, outside its texts, quoted
// names and comments.
int Sql_Placeholder_Count(const QString& sql);
// Binds values to the places of the prepared statement q (sql as it was
// prepared) in order, as Sql_Bind_Value converts them; a count of values
// other than the statement's places is refused (DbError) before it runs.
void Sql_Bind_Values(QSqlQuery& q, const QString& sql, const QVariantList& values);
// Prepares, binds positional '?' or named ':x' parameters in order, executes.
// The query is forward-only: read its rows once with next(), in order.
QSqlQuery Sql_Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
QSqlQuery Sql_Exec(Connection& c, const QString& sql, const QVariantList& params = {});
// The statement with '?' in place of every ":NAME" parameter (outside quotes
// and comments); onParam hears each name in order.
QString Sql_Positional(const QString& sql, const std::function<void(const QString& name)>& onParam);
// Runs a statement whose parameters are named (":NAME"), each place bound to
// params' value of that name, as Sql_Exec runs it.
QSqlQuery Sql_Exec_Named(Connection& c, const QString& sql, const QVariantMap& params);
// First column of the first row, or an invalid QVariant when there is no row.
QVariant Sql_Value(Connection& c, const QString& sql, const QVariantList& params = {});
// The row of a statement that gives exactly one row; nothing when it gives no
// row or several (a look-up by a code that must name one row). A failed fetch
// raises DbError.
std::optional<QSqlRecord> Sql_Sole_Row(Connection& c, const QString& sql, const QVariantList& params = {});

// A number that changes whenever the definitions of the database objects
// may have changed in this process: a statement run by Sql_Exec that
// creates, alters or drops something, or a call of Sql_Schema_Changed().
// Whatever is kept about result columns is valid for one value only.
quint64 Sql_Schema_Generation();
void Sql_Schema_Changed();
// The columns of the query's result with the current row's values, as
// QSqlQuery::record() gives them; the column information (for which the
// driver sends a catalogue query per NUMERIC column) is read once per
// statement text, driver and schema generation.
QSqlRecord Sql_Record(const QSqlQuery& q);

// Statement log for tests and benchmarks: the observer (empty: none) sees
// every statement sent through these helpers and the catalogue reader, and
// the prepared look-ups (Run_Lookup, Read_Small) with statements 0: those
// start no transaction.
using Sql_Statement_Observer = std::function<void(const QString& sql, int statements)>;
void Set_Sql_Statement_Observer(Sql_Statement_Observer observer);
void Sql_Statement_Seen(const QString& sql, int statements = 1);

// True when the statement defines, changes or removes a database object.
bool Sql_Is_Definition(const QString& sql);
