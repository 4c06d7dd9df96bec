#pragma once
// A statement prepared once inside a transaction and run for many rows
// (the lines of a document). Positional parameters; errors raise DbError with
// the engine's code kept. Prepare it anew in each transaction: a prepared
// statement stays bound to the transaction it first ran in.
#include "core/connection.h"

#include <QSqlQuery>
#include <QVariantList>

class Sql_Prepared {
public:
    Sql_Prepared(Connection& c, const QString& sql);
    // Binds the values in order and executes; the query is positioned before
    // its first row.
    QSqlQuery& run(const QVariantList& values);
    // Rows changed by the last run.
    int changed() const { return m_q.numRowsAffected(); }
private:
    QSqlQuery m_q;
};
