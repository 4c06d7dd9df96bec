#pragma once
// What a report reads its rows from. The engine asks for the field names once
// and then for values by row and column, so any list (a query, an in-memory
// table, a window's lines) can feed a data band through a small adapter.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    // Value of a row (0-based) in the column of fieldNames() (0-based).
    virtual QVariant value(int row, int column) const = 0;

    // Column of a field name, letter case ignored; -1 when absent.
    int columnOf(const QString& field) const;
};

// Rows held in memory: the simplest source, filled by a window or a test.
class ReportTable : public ReportDataSource {
public:
    ReportTable() = default;
    explicit ReportTable(const QStringList& fields) : m_fields(fields) {}

    void setFields(const QStringList& fields) { m_fields = fields; }
    // Appends a row; missing trailing values read as null.
    void addRow(const QVariantList& values) { m_rows << values; }
    // Appends a row given by field name (names as in setFields, case ignored).
    void addRow(const QVariantHash& values);
    void clear() { m_rows.clear(); }

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int column) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};
