#pragma once
// A query dataset for the till's per-scan look-ups. It reads like TZQuery,
// but keeps the column layout of each statement it has run: the database
// driver answers a request for the columns of a result with one catalogue
// query per money column, which made every look-up of an item (thirteen
// money columns) cost some thirty catalogue queries. The layout is kept per
// connection and statement text until Forget_Column_Layouts().
#include "foundation/dataset.h"

class TSales_Query : public TZQuery {
    Q_OBJECT
public:
    explicit TSales_Query(QObject* parent = nullptr) : TZQuery(parent) {}
    // Drops every kept layout (after a change of the tables' columns).
    static void Forget_Column_Layouts();

protected:
    void DoOpen() override;
};
