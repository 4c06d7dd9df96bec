/*
 * Passes a report's questions on to a dataset, found anew on each call, so a relinked data source
 * or a closed dataset takes effect at once. Rows are view rows, read by index.
 */
#include "platform/report/report_dataset_source.h"

TDataSet* ReportDataSetSource::dataSet() const
{
    // The setters clear the other pointer, so at most one is set; both turn null when their object
    // is deleted.
    if (m_dataSource) return m_dataSource->DataSet();
    return m_dataSet;
}

QStringList ReportDataSetSource::fieldNames() const
{
    TDataSet* ds = dataSet();
    if (!ds || !ds->Active()) return {};
    return ds->FieldNames();
}

int ReportDataSetSource::rowCount() const
{
    TDataSet* ds = dataSet();
    if (!ds || !ds->Active()) return 0;
    return ds->ViewRowCount();
}

QVariant ReportDataSetSource::value(int row, int column) const
{
    TDataSet* ds = dataSet();
    if (!ds || !ds->Active() || row < 0 || row >= ds->ViewRowCount() || column < 0 || column >= ds->FieldCount())
        return QVariant();
    return ds->ViewValue(row, column);
}
