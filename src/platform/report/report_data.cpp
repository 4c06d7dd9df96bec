/*
 * Holds the field lookup common to all report sources and the in-memory table. Columns are
 * positions in the field list, and addRow by name puts its values into that order.
 */
#include "platform/report/report_data.h"

int ReportDataSource::columnOf(const QString& field) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void ReportTable::addRow(const QVariantHash& values)
{
    QVariantList row;
    row.reserve(m_fields.size());
    for (const QString& f : m_fields) {
        QVariant v;
        // Hash keys are case-sensitive, so they are scanned one by one; a field without a match
        // gets a null value, which keeps the later columns in place.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            if (it.key().compare(f, Qt::CaseInsensitive) == 0) { v = it.value(); break; }
        row << v;
    }
    m_rows << row;
}

QVariant ReportTable::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size()) return QVariant();
    const QVariantList& r = m_rows[row];
    // Checked against the row's own length, since rows may be shorter than the field list.
    if (column < 0 || column >= r.size()) return QVariant();
    return r[column];
}
