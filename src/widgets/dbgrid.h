#pragma once
// The grid side of datasets: one table model over any TDataSet, and the grid
// widget (DBGrid_*) that shows it. Column i of the grid is always field i of
// the dataset; hidden fields are hidden columns. The grid's current row
// follows the dataset's cursor and the reverse.
#include "core/dataset.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QHash>
#include <QFont>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

// The most characters a grid's cell is given of its value: a text of
// megabytes shows its start, and painting or measuring a cell never lays
// out more than this (the painting less: what the cell has room for). The
// whole value stays the dataset's; a cell holding more is not edited in the
// grid (its editor would get the start only).
constexpr int Grid_Cell_Chars = 4000;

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
    // The text and alignment a cell shows, as data() gives them (the model's
    // only roles for showing; at most Grid_Cell_Chars characters); false for
    // a cell the dataset no longer has.
    bool Cell_Display(const QModelIndex& index, QString& text, Qt::Alignment& alignment) const;
    // True when the cell's value is longer than a cell shows.
    bool Cell_Cut(const QModelIndex& index) const;

private:
    // A new set of rows. With the same columns as before (a list read again,
    // searched, sorted) only the rows are replaced: the title row keeps its
    // sections, sizes and hidden columns instead of being laid out and
    // painted anew.
    void reset();
    QStringList columnKeys() const;
    bool hasCell(const QModelIndex& index) const;
    QPointer<TDataSet> m_ds;
    QList<QMetaObject::Connection> m_links;
    QStringList m_columns;   // columnKeys() of the columns the views have
    int m_rows = 0;
    int m_cols = 0;
    bool m_editable = false;
    int m_changing = 0;
};

// The cells of every grid: a one-line text cell gets its background and
// selection as the style paints them and its text laid out once, drawn
// where the style draws it (the style lays every cell's text out three
// times). Other cells take the style's way: a decoration or check box, the
// focused or edited cell, and a text that does not fit on one line (the
// style wraps or cuts it). Grids with cells of their own derive from it and
// change only the cell's options.
// The laid-out texts are kept for the texts seen again (a list's repeated
// values, rows painted again), by text, font, width and placement.
// A cell's text is cut to what the cell has room for before anything lays
// it out: no character is narrower than a pixel, so a line shows at most as
// many characters as the cell is wide in pixels.
class TGridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~TGridCellDelegate() override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The most characters a cell of this size and font shows.
    static int Shown_Chars(const QStyleOptionViewItem& option);

protected:
    // A cell of the grid's own model gets its text and alignment straight
    // from it (it has no other roles) instead of answering every role the
    // style's delegate asks for; a cell of another model as the style's
    // delegate sets it up. Cells of their own call this, not the toolkit's.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    struct Laid_Out_Text;
    struct Text_Key {
        QString text;
        QFont font;
        int width = 0;
        int placement = 0;
        bool operator==(const Text_Key& other) const = default;
        friend size_t qHash(const Text_Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.font, key.width, key.placement);
        }
    };
    const Laid_Out_Text* laidOut(const QStyleOptionViewItem& opt, int width) const;
    // True when the style paints nothing behind a cell in this state (no
    // selection, no background of its own): such cells skip the style's
    // panel. Asked of the style once per state, by painting into a probe.
    bool plainPanelEmpty(const QStyleOptionViewItem& opt, QStyle* style) const;
    mutable QCache<Text_Key, Laid_Out_Text>* m_texts = nullptr;
    mutable QPointer<QStyle> m_probedStyle;
    mutable QHash<quint64, bool> m_plainPanels;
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
    // The widths the user gave columns by dragging or double-clicking the
    // edge of a title (by field name, the last one each), and whether the
    // column's present width is one of them. Widths the program sets are
    // never among them.
    const QHash<QString, int>& User_Column_Widths() const { return m_userWidths; }
    bool Column_Width_Set_By_User(int column) const;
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
    // A cell's editor edits the kind of its column's value
    // (Column_Value_Kind): a scan into a money cell is refused as a money
    // box refuses it.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Rows added to the grid repaint from the first new row down, not the
    // whole grid (a sale repaints its new line, not every line).
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void reset() override;
    void doItemsLayout() override;
    // The toolkit lays the scroll bars out on every layout of the rows (a new
    // list, rows added) and raises both their frames each time, which marks
    // the bars and everything under them to be painted again although
    // nothing there changed. Here they are painted again only when a frame
    // moved, changed size, or was shown or hidden.
    void updateGeometries() override;
    // The grid lines are drawn here as filled one-pixel rectangles, on the
    // pixels the table would stroke them (the toolkit strokes them a pixel
    // at a time, a sixth of a list's repaint); the table's own pen is none.
    void paintEvent(QPaintEvent* event) override;

private:
    void bind(TDataSet* ds);
    void syncColumns();
    void followDataSet(int row);
    TDataSetModel* m_model;
    QPointer<TDataSource> m_source;
    QPointer<TDataSet> m_ds;
    QList<QMetaObject::Connection> m_links;
    bool m_syncing = false;
    bool m_userSizing = false;           // a mouse press on the titles is being handled
    QHash<QString, int> m_userWidths;
    int m_insertedFrom = -1;   // the first row inserted since the last layout (-1: none or more)
};
