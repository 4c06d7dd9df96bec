#pragma once
// The grid side of datasets: one table model over any TDataSet, and the grid
// widget (DBGrid_*) that shows it. Column i of the grid is always field i of
// the dataset; hidden fields are hidden columns. The grid's current row
// follows the dataset's cursor and the reverse.
#include "foundation/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <functional>

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);
    void SetDataSet(TDataSet* ds);
    TDataSet* DataSet() const { return m_ds; }
    // Cells are editable only when set (grid edit mode); edits go through
    // Edit/Post of the dataset.
    void SetEditable(bool on) { m_editable = on; }
    bool Editable() const { return m_editable; }
    // True while the model passes on a change of the dataset's rows (the
    // view's current row moves then without the user).
    bool Changing() const { return m_changing > 0; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Paged datasets: the rows not read yet (the views ask as they scroll).
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void reset();
    QPointer<TDataSet> m_ds;
    QList<QMetaObject::Connection> m_links;
    int m_rows = 0;
    int m_cols = 0;
    bool m_editable = false;
    int m_changing = 0;
};

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return m_source; }
    void SetDataSet(TDataSet* ds);
    TDataSet* DataSet() const;
    TDataSetModel* Model() const { return m_model; }

    // Columns (index = field index).
    int ColumnCount() const;
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int pixels);
    bool ColumnVisible(int column) const;
    void SetColumnVisible(int column, bool visible);   // sets the field's Visible
    // Sets the field's cell alignment and, when title is set, its title's.
    void SetColumnAlignment(int column, Qt::Alignment alignment, bool title = true);
    QString ColumnTitle(int column) const;
    // The text a cell shows (for tests and exports).
    QString CellText(int row, int column) const;

    // Whole-row selection (on by default).
    void SetRowSelect(bool on);
    // Editing in the grid (off by default).
    void SetReadOnly(bool on);
    bool ReadOnly() const { return !m_model->Editable(); }

    // Events in the style of the windows.
    std::function<void(TDBGrid&, int column)> OnTitleClick;
    std::function<void(TDBGrid&)> OnDblClick;
    std::function<void(TDBGrid&, int column, int width)> OnColumnResized;

signals:
    void titleClicked(int column);
    void columnResized(int column, int width);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void bind(TDataSet* ds);
    void syncColumns();
    void followDataSet(int row);
    TDataSetModel* m_model;
    QPointer<TDataSource> m_source;
    QPointer<TDataSet> m_ds;
    QList<QMetaObject::Connection> m_links;
    bool m_syncing = false;
};
