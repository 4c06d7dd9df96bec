#pragma once
// A dataset as report data: the rows a dataset shows (filtered and sorted as
// its grid shows them), read without moving its cursor. Windows keep one per
// report dataset they offer:
//
//   ReportDataSetSource frDBDataSet_YUAN_GONG_BIAO{&Datasource_YUAN_GONG_BIAO};
//   frReport1.setDataSource("frDBDataSet_YUAN_GONG_BIAO", &frDBDataSet_YUAN_GONG_BIAO);
#include "core/dataset.h"
#include "platform/report/report_data.h"

#include <QPointer>

class ReportDataSetSource : public ReportDataSource {
public:
    ReportDataSetSource() = default;
    explicit ReportDataSetSource(TDataSet* dataSet) : m_dataSet(dataSet) {}
    // Follows the data source: whatever dataset it links to at print time.
    explicit ReportDataSetSource(TDataSource* dataSource) : m_dataSource(dataSource) {}

    void setDataSet(TDataSet* dataSet) { m_dataSet = dataSet; m_dataSource = nullptr; }
    void setDataSource(TDataSource* dataSource) { m_dataSource = dataSource; m_dataSet = nullptr; }
    TDataSet* dataSet() const;

    // A closed or missing dataset gives no fields and no rows.
    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int column) const override;

private:
    QPointer<TDataSet> m_dataSet;
    QPointer<TDataSource> m_dataSource;
};
