#pragma once
// The first row of a small read (Read_Small, core/lookup_statements.h) with
// its values by column name: a missing row or column reads as NULL. The
// shop's one-row settings tables are read this way, both as the sales window
// shows and as the settings window fills its boxes, so reading them starts
// no transaction in the engine.

#include "core/currency.h"
#include "core/lookup_statements.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

class Connection;

class Settings_Row {
public:
    Settings_Row(Connection& c, const QString& sql, const QVariantList& params = {});
    // The first row of "select * from <table>".
    static Settings_Row Of_Table(Connection& c, const QString& table);

    bool isNull(const QString& column) const;
    QVariant value(const QString& column) const;   // invalid when NULL
    QString text(const QString& column) const;     // a text blob read as UTF-8
    bool flag(const QString& column) const;        // non-zero
    int integer(const QString& column) const;      // a number or a number's text
    Currency money(const QString& column) const;

    // Set only where the column holds a value.
    void keepOr(bool& target, const QString& column) const;
    void keepOr(int& target, const QString& column) const;
    void keepOr(QString& target, const QString& column) const;

private:
    Lookup_Rows m_rows;
};
