/*
 * Shows a dataset in a table view and keeps the dataset's current row and the view's current row
 * together. Signals from the dataset go to TDataSetModel, which turns them into row changes or a
 * rebuild, and to TDBGrid, which takes over column widths, visibility and the current row. In the
 * other direction, a row chosen in the view moves the dataset, and a resized column stores its
 * width in the field. Two guards keep these directions from feeding each other: the model's
 * m_changing and the grid's m_syncing. TGridCellDelegate draws the cells from kept text layouts,
 * and the grid paints its own lines over them.
 */
#include "widgets/dbgrid.h"

#include "widgets/box_kinds.h"

#include <QApplication>
#include <QGlyphRun>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

// Marks the time a mouse button is down on a grid's titles.
class Title_Press_Watch : public QObject {
public:
    Title_Press_Watch(bool* pressed, QObject* parent) : QObject(parent), m_pressed(pressed) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The second press of a double click arrives as a double-click event and not as a press,
        // so both raise the flag until the button is let go.
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) *m_pressed = true;
        else if (e->type() == QEvent::MouseButtonRelease) *m_pressed = false;
        return false;
    }

private:
    bool* m_pressed;
};

} // namespace

// ---------------------------------------------------------------- model

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

// Cuts the links to the old dataset, takes the counts and column keys of the new one within a
// model reset, then listens to it. The model answers rowCount and columnCount from these kept
// counts, so the view learns of a change just when the model announces it. A null dataset leaves
// an empty model with no links.
void TDataSetModel::SetDataSet(TDataSet* ds)
{
    // While this is above zero the grid's currentChanged does not move the dataset, so a current
    // row that shifts through the model's own change is not taken for the user's choice.
    ++m_changing;
    beginResetModel();
    for (const auto& l : m_links) disconnect(l);
    m_links.clear();
    m_ds = ds;
    m_rows = ds ? ds->ViewRowCount() : 0;
    m_cols = ds ? ds->FieldCount() : 0;
    m_columns = columnKeys();
    endResetModel();
    --m_changing;
    if (!ds) return;
    m_links << connect(ds, &TDataSet::viewReset, this, &TDataSetModel::reset);
    m_links << connect(ds, &TDataSet::viewRowChanged, this, [this](int row) {
        if (row < 0 || row >= m_rows || m_cols == 0) return;
        emit dataChanged(index(row, 0), index(row, m_cols - 1));
    });
    m_links << connect(ds, &TDataSet::viewRowInserted, this, [this](int row) {
        // A single row is inserted just when the dataset has exactly one row more than the model
        // knows. With 5 rows known and 7 in the dataset, some change was not followed row by row,
        // and the rows are read anew.
        if (!m_ds || m_ds->FieldCount() != m_cols || m_ds->ViewRowCount() != m_rows + 1) {
            reset();
            return;
        }
        // A row equal to m_rows is allowed and means a new last row.
        row = qBound(0, row, m_rows);
        ++m_changing;
        beginInsertRows(QModelIndex(), row, row);
        ++m_rows;
        endInsertRows();
        --m_changing;
    });
    m_links << connect(ds, &TDataSet::viewRowsAppended, this, [this](int first, int last) {
        // The new rows must join on directly to the known ones: with 200 rows known, an append of
        // 200 to 299 is taken as it is if the dataset now has 300 rows; anything else leads to
        // reset().
        if (!m_ds || m_ds->FieldCount() != m_cols || first != m_rows || m_ds->ViewRowCount() != last + 1) {
            reset();
            return;
        }
        ++m_changing;
        beginInsertRows(QModelIndex(), first, last);
        m_rows = last + 1;
        endInsertRows();
        --m_changing;
    });
    m_links << connect(ds, &TDataSet::viewRowRemoved, this, [this](int row) {
        // The mirror of the insert: the dataset must have exactly one row less, and the row must
        // be one the model still counts, or the rows are read anew.
        if (!m_ds || m_ds->FieldCount() != m_cols || m_ds->ViewRowCount() != m_rows - 1 || row < 0 || row >= m_rows) {
            reset();
            return;
        }
        ++m_changing;
        beginRemoveRows(QModelIndex(), row, row);
        --m_rows;
        endRemoveRows();
        --m_changing;
    });
    // A changed label or alignment touches the title and the whole column of cells, so both are
    // announced; without rows there is no valid cell range to name.
    m_links << connect(ds, &TDataSet::fieldDisplayChanged, this, [this](int field) {
        if (field >= 0 && field < m_cols) emit headerDataChanged(Qt::Horizontal, field, field);
        if (field >= 0 && field < m_cols && m_rows > 0) emit dataChanged(index(0, field), index(m_rows - 1, field));
    });
    // By the time this signal is sent the TDataSet part of the object is already gone, so the
    // counts are set to zero without asking it anything.
    m_links << connect(ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_ds = nullptr;
        m_rows = m_cols = 0;
        m_columns.clear();
        endResetModel();
    });
}

// Rereads the rows in one of two ways. With the same columns as before it removes the old rows and
// inserts the new ones, so the title row keeps its sections with their widths. With other columns,
// or none until now, it does a full model reset, after which the view builds its columns again.
void TDataSetModel::reset()
{
    ++m_changing;
    QStringList columns = columnKeys();
    if (m_cols > 0 && columns == m_columns) {
        if (m_rows > 0) {
            beginRemoveRows(QModelIndex(), 0, m_rows - 1);
            // The kept count has to change between the begin and end calls, since the view asks
            // rowCount as soon as the end call signals it.
            m_rows = 0;
            endRemoveRows();
        }
        const int rows = m_ds ? m_ds->ViewRowCount() : 0;
        if (rows > 0) {
            beginInsertRows(QModelIndex(), 0, rows - 1);
            m_rows = rows;
            endInsertRows();
        }
    } else {
        beginResetModel();
        m_rows = m_ds ? m_ds->ViewRowCount() : 0;
        m_cols = m_ds ? m_ds->FieldCount() : 0;
        m_columns = std::move(columns);
        endResetModel();
    }
    --m_changing;
}

// One key for each field, its name and its label with a line break between them: a field Qty
// labelled Count gives "Qty\nCount". A renamed, relabelled, added or moved field thus makes the
// list differ, and reset() rebuilds the columns.
QStringList TDataSetModel::columnKeys() const
{
    QStringList keys;
    const int count = m_ds ? m_ds->FieldCount() : 0;
    keys.reserve(count);
    for (int i = 0; i < count; ++i) {
        const TField* f = m_ds->Fields(i);
        keys << f->FieldName() + QLatin1Char('\n') + f->DisplayLabel();
    }
    return keys;
}

// A cell has no child rows in a table, so a valid parent gives zero.
int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_ds && m_ds->CanFetchMore();
}

void TDataSetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_ds) return;
    m_ds->FetchMore(Paged_Fetch_Rows);   // the rows arrive through viewRowsAppended
}
int TDataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!hasCell(index)) return QVariant();
    TField* f = m_ds->Fields(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return m_ds->ViewDisplayText(index.row(), index.column(), Grid_Cell_Chars);
    case Qt::EditRole: {
        // The edit text is read through the field inside WithViewRow, without the Grid_Cell_Chars
        // limit that is passed for the display text.
        QString s;
        m_ds->WithViewRow(index.row(), [&] { s = f->AsString(); });
        return s;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(f->Alignment());
    default:
        return QVariant();
    }
}

bool TDataSetModel::hasCell(const QModelIndex& index) const
{
    // The dataset may have changed while its controls were disabled; answer
    // only for rows and fields it still has.
    return m_ds && index.isValid() && index.row() < m_ds->ViewRowCount() && index.column() < m_ds->FieldCount();
}

// Gives the delegate text and alignment in one call, without a QVariant for each role. On false
// both outputs are left as they were.
bool TDataSetModel::Cell_Display(const QModelIndex& index, QString& text, Qt::Alignment& alignment) const
{
    if (!hasCell(index)) return false;
    text = m_ds->ViewDisplayText(index.row(), index.column(), Grid_Cell_Chars);
    alignment = m_ds->Fields(index.column())->Alignment();
    return true;
}

// Tells whether the value is longer than the Grid_Cell_Chars asked for when showing it; a value of
// exactly that length is not cut. The string or byte array is measured where it lies in the
// variant, without a copy, and other types count as not cut.
bool TDataSetModel::Cell_Cut(const QModelIndex& index) const
{
    if (!hasCell(index)) return false;
    const QVariant v = m_ds->ViewValue(index.row(), index.column());
    if (v.typeId() == QMetaType::QString) return static_cast<const QString*>(v.constData())->size() > Grid_Cell_Chars;
    if (v.typeId() == QMetaType::QByteArray) return static_cast<const QByteArray*>(v.constData())->size() > Grid_Cell_Chars;
    return false;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header falls to the base class, which numbers the rows.
    if (orientation != Qt::Horizontal || !m_ds) return QAbstractTableModel::headerData(section, orientation, role);
    TField* f = m_ds->Fields(section);
    if (!f) return QVariant();
    if (role == Qt::DisplayRole) return f->DisplayLabel();
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(f->TitleAlignment());
    return QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell with a cut value stays selectable but cannot be edited, even in an editable grid;
    // setData refuses the same cells.
    if (m_editable && !Cell_Cut(index)) fl |= Qt::ItemIsEditable;
    return fl;
}

// Passes the value to the dataset and gives back its answer. No dataChanged is sent from here; the
// model sends it when the dataset reports the row through viewRowChanged.
bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_editable || !m_ds || role != Qt::EditRole || !index.isValid() || Cell_Cut(index)) return false;
    return m_ds->SetViewValue(index.row(), index.column(), value);
}

// ---------------------------------------------------------------- grid

struct TGridCellDelegate::Laid_Out_Text {
    QTextLayout layout;
    // The rounded bounds of the laid out line, used by paint to place the text vertically.
    QSize size;
    bool oneLine = false;
    // A one-line text's glyphs where the layout draws them: drawn straight
    // from these few arrays, without the layout's walk over its items.
    QList<QGlyphRun> glyphs;
};

// Stands below Laid_Out_Text because deleting the cache deletes its entries, which needs the
// complete type.
TGridCellDelegate::~TGridCellDelegate() { delete m_texts; }

// Returns the layout kept for this text, font, width, alignment, wrapping and direction, or makes
// and keeps it. The cache owns the result, and a later insertion may push it out, so a caller uses
// it at once and does not store it.
const TGridCellDelegate::Laid_Out_Text* TGridCellDelegate::laidOut(const QStyleOptionViewItem& opt, int width) const
{
    const bool wrap = opt.features & QStyleOptionViewItem::WrapText;
    const Qt::Alignment alignment = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    // Wrapping and right-to-left direction go into bits 30 and 29, well above the alignment's own
    // flags, so one number holds all three without overlap.
    Text_Key key{opt.text, opt.font, width, int(alignment) | (wrap ? 1 << 30 : 0) | (opt.direction == Qt::RightToLeft ? 1 << 29 : 0)};
    if (!m_texts) m_texts = new QCache<Text_Key, Laid_Out_Text>(2048);
    if (const Laid_Out_Text* kept = m_texts->object(key)) return kept;
    auto* text = new Laid_Out_Text;
    QTextOption textOption;
    textOption.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(alignment);
    text->layout.setText(opt.text);
    text->layout.setFont(opt.font);
    text->layout.setTextOption(textOption);
    text->layout.setCacheEnabled(true);   // keeps the shaped glyphs for drawing
    text->layout.beginLayout();
    QTextLine line = text->layout.createLine();
    // Just the first line is laid out, since a text that needs a second one is left to the style
    // by paint.
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    // Three things make a one-line text: the line took every character, its natural width fits,
    // and no further line can be made. The last test calls createLine, which is allowed just
    // between beginLayout and endLayout, so it has to come before the layout is closed.
    text->oneLine = line.isValid() && line.textLength() == opt.text.size() && line.naturalTextWidth() <= width
                 && !text->layout.createLine().isValid();
    text->layout.endLayout();
    text->size = text->layout.boundingRect().size().toSize();
    if (text->oneLine) text->glyphs = text->layout.glyphRuns();
    const Laid_Out_Text* result = text;
    // A long text weighs as much as the short ones its length would hold.
    const qsizetype cost = qMin<qsizetype>(1 + opt.text.size() / 64, 256);
    // The cache takes the object over and would delete it at once if its cost were above the
    // cache's limit of 2048. The cap of 256 rules that out, so result is still valid on return. A
    // text of 640 characters costs 1 + 10 = 11, a short one 1.
    m_texts->insert(std::move(key), text, cost);
    return result;
}

// An upper bound on the characters a cell can show, counting one pixel for each. A cell 100 wide
// and 20 high with a line spacing of 15 has 20 / 15 + 1 = 2 lines, so 101 * 2 = 202 characters.
// The result is at least 1 even for an empty rectangle, which paint relies on when it looks at the
// last character kept.
int TGridCellDelegate::Shown_Chars(const QStyleOptionViewItem& option)
{
    const int lines = option.rect.height() / qMax(1, option.fontMetrics.lineSpacing()) + 1;
    return (qMax(0, option.rect.width()) + 1) * qMax(1, lines);
}

// Draws a cell in one of two ways. A text that fits on one line, in a cell without focus, editor,
// decoration or check box, is drawn from its kept glyphs. The rest goes to the style, which also
// does the eliding. An empty text takes the first way too, with at most the panel drawn.
void TGridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // What the cell has no room for is never laid out (the style elides the
    // cut text as it would the whole one).
    const int shown = Shown_Chars(opt);
    // A character outside the basic plane takes two code units; if the cut would fall between
    // them, the first is dropped as well, so that no half character is drawn.
    if (opt.text.size() > shown) opt.text.truncate(opt.text[shown - 1].isHighSurrogate() ? shown - 1 : shown);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if ((opt.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator))
        || opt.text.contains(QLatin1Char('\n')) || opt.text.contains(QChar::LineSeparator)
        || (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing))) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // The same gap the toolkit's common style leaves beside an item's text, so cells drawn either
    // way line up.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    // A text of more characters than the cell is wide in pixels never fits
    // on one line.
    const Laid_Out_Text* text =
        opt.text.isEmpty() || opt.text.size() > qMax(0, textRect.width()) ? nullptr : laidOut(opt, textRect.width());
    // A text too long for the cell or broken into lines is drawn by the style, which wraps or
    // elides it.
    if (!opt.text.isEmpty() && (!text || !text->oneLine)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // Most cells of a list: nothing behind the text, and the painter as the
    // grid hands it over (no clip of its own). Only the pen and the clip are
    // changed, and set back, instead of saving the painter's whole state.
    const bool plain = !(opt.state & QStyle::State_Selected) && opt.backgroundBrush.style() == Qt::NoBrush
                    && !painter->hasClipping() && plainPanelEmpty(opt, style);
    QPen pen;
    if (plain) {
        pen = painter->pen();
    } else {
        painter->save();
    }
    // The plain way was chosen only if the painter had no clip, so switching clipping off at the
    // end brings back the state it came with.
    painter->setClipRect(opt.rect);
    if (!plain) style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (text) {
        // The colour group follows the widget's state as in the style's own drawing: disabled
        // first, then active window or not.
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                         : (opt.state & QStyle::State_Active)   ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                       : QPalette::Text));
        // Just the top of this rectangle is used. The layout was made for the full text width with
        // the alignment in it, so the glyphs already carry their horizontal place and start from
        // the left edge of textRect.
        const QRect at = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, text->size, textRect);
        const QPointF origin(textRect.x(), at.top());
        for (const QGlyphRun& run : text->glyphs) painter->drawGlyphRun(origin, run);
    }
    if (plain) {
        painter->setClipping(false);
        painter->setPen(pen);
    } else {
        painter->restore();
    }
}

// For a dataset model the option is filled straight from Cell_Display instead of one data() call
// for each role; an index of another model goes through the base class. If the dataset no longer
// has the cell, no text is set.
void TGridCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const TDataSetModel*>(index.model());
    if (!model) {
        QStyledItemDelegate::initStyleOption(option, index);
        return;
    }
    // As the style's delegate sets them up from the model's answers: no font,
    // colour, check box, decoration or background of the cell's own.
    QString text;
    Qt::Alignment alignment;
    const bool shown = model->Cell_Display(index, text, alignment);
    option->index = index;
    if (shown) {
        option->displayAlignment = alignment;
        option->features |= QStyleOptionViewItem::HasDisplay;
        option->text = displayText(text, option->locale);
    }
    option->backgroundBrush = QBrush();
    option->styleObject = nullptr;
}

// Finds out whether the style paints anything behind such an item by letting it draw the panel on
// a transparent 16 by 16 image and comparing that with an untouched one. The answer is kept for
// each pair of state and features, so the trial is made once for each. Paint asks this just for
// unselected cells without a background brush, so the brush need not be part of the key.
bool TGridCellDelegate::plainPanelEmpty(const QStyleOptionViewItem& opt, QStyle* style) const
{
    // The answers belong to one style and are dropped when another one is in use.
    if (m_probedStyle != style) {
        m_probedStyle = style;
        m_plainPanels.clear();
    }
    // The state fills the lower 32 bits and the features the upper 32, so two different pairs
    // cannot share a key.
    const quint64 key = quint64(uint(opt.state)) | quint64(uint(opt.features)) << 32;
    const auto kept = m_plainPanels.constFind(key);
    if (kept != m_plainPanels.constEnd()) return *kept;
    QImage blank(16, 16, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QImage probe = blank.copy();
    {
        QPainter p(&probe);
        QStyleOptionViewItem at = opt;
        at.rect = probe.rect();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &at, &p, opt.widget);
    }
    const bool empty = probe == blank;
    m_plainPanels.insert(key, empty);
    return empty;
}

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), m_model(new TDataSetModel(this))
{
    setModel(m_model);
    setItemDelegate(new TGridCellDelegate(this));
    // Keeps the base class from drawing lines; paintEvent draws them and checks for this very pen
    // style, so a grid given another pen gets the toolkit's lines instead.
    setGridStyle(Qt::NoPen);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // The titles do not show the selection (their sections are never
    // highlighted): they get a selection of their own, so that a new current
    // row does not repaint the whole title row.
    horizontalHeader()->setSelectionModel(new QItemSelectionModel(m_model, horizontalHeader()));
    verticalHeader()->setSelectionModel(new QItemSelectionModel(m_model, verticalHeader()));
    // A changed cell leaves the titles as they were, but the toolkit's title
    // row drops its size hint on any change of the model's data, and the
    // next layout (every new sale line) measures all titles again. The title
    // row hears of changed cells only where a column sizes itself to its
    // contents.
    QHeaderView* titles = horizontalHeader();
    // The link is found by its signature as text. If no such link exists, disconnect returns false
    // and nothing is added, so the title row does not hear of a change twice.
    if (QObject::disconnect(m_model, SIGNAL(dataChanged(QModelIndex,QModelIndex,QList<int>)), titles,
                            SLOT(dataChanged(QModelIndex,QModelIndex,QList<int>)))) {
        connect(m_model, &QAbstractItemModel::dataChanged, titles,
                [titles](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                    for (int c = qMax(0, topLeft.column()); c <= bottomRight.column() && c < titles->count(); ++c) {
                        if (titles->sectionResizeMode(c) != QHeaderView::ResizeToContents) continue;
                        // The slot is protected in the header view, so it is called by name. One
                        // call passes on the whole changed range, hence the return after the first
                        // column that needs it.
                        QMetaObject::invokeMethod(titles, "dataChanged", Qt::DirectConnection, Q_ARG(QModelIndex, topLeft),
                                                  Q_ARG(QModelIndex, bottomRight), Q_ARG(QList<int>, roles));
                        return;
                    }
                });
    }
    // A paged dataset reads its next rows before the last one read scrolls
    // into view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // rowAt gives -1 when the last row ends above the viewport's bottom, and nothing is
        // fetched then. With 200 rows read and a prefetch of 50, for example, row 150 at the
        // bottom edge starts the next fetch.
        const int lastShown = rowAt(viewport()->height() - 1);
        if (lastShown >= 0 && lastShown + Paged_Prefetch_Rows >= m_model->rowCount() && m_model->canFetchMore())
            m_model->fetchMore();
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        emit titleClicked(column);
        if (OnTitleClick) OnTitleClick(*this, column);
    });
    // A width the user gives a column comes from a press (a drag of a
    // title's edge) or a double click on the titles; the program's own
    // widths never do.
    horizontalHeader()->viewport()->installEventFilter(new Title_Press_Watch(&m_userSizing, horizontalHeader()->viewport()));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Hiding a column shrinks it to nothing; its width stays with the field.
        if (m_syncing || width <= 0 || isColumnHidden(column)) return;
        if (TDataSet* ds = DataSet()) {
            if (TField* f = ds->Fields(column)) {
                // Storing the width can make the dataset announce a changed field, which calls
                // syncColumns; the flag keeps that from setting widths while this one is being
                // handled.
                m_syncing = true;
                f->SetDisplayWidth(width);
                m_syncing = false;
                // Kept by field name and not by column number, so the entry still finds its field
                // if the columns are rebuilt in another order.
                if (m_userSizing && isVisible()) m_userWidths.insert(f->FieldName(), width);
            }
        }
        emit columnResized(column, width);
        if (OnColumnResized) OnColumnResized(*this, column, width);
    });
}

TDBGrid::~TDBGrid() = default;

// Follows the source and not just its present dataset: the grid binds again when the source gets
// another dataset, and is emptied when the source is destroyed. The old source is let go first, or
// its later changes would still rebind this grid.
void TDBGrid::SetDataSource(TDataSource* source)
{
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &TDataSource::dataSetChanged, this, [this] { bind(m_source ? m_source->DataSet() : nullptr); });
        connect(source, &QObject::destroyed, this, [this] { bind(nullptr); });
    }
    bind(source ? source->DataSet() : nullptr);
}

// Binds a dataset directly and lets go of the source, whose next change would otherwise replace
// this dataset.
void TDBGrid::SetDataSet(TDataSet* ds)
{
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        m_source = nullptr;
    }
    bind(ds);
}

TDataSet* TDBGrid::DataSet() const { return m_ds; }

void TDBGrid::bind(TDataSet* ds)
{
    for (const auto& l : m_links) disconnect(l);
    m_links.clear();
    m_ds = ds;
    // The model must connect to the dataset before the grid does. Qt calls slots in the order they
    // were connected, so on viewReset the model already has its new columns when syncColumns runs.
    m_model->SetDataSet(ds);
    if (ds) {
        m_links << connect(ds, &TDataSet::viewReset, this, [this] { syncColumns(); });
        m_links << connect(ds, &TDataSet::viewCurrentChanged, this, [this](int row) { followDataSet(row); });
        m_links << connect(ds, &TDataSet::fieldDisplayChanged, this, [this](int) { syncColumns(); });
    }
    syncColumns();
    followDataSet(ds ? ds->CurrentViewRow() : -1);
}

// Takes visibility and width from the fields to the columns. While m_syncing is set, the handler
// of resized sections does not write these widths back or report them as new. Stops at the smaller
// of the two column counts, as model and dataset may differ for a moment.
void TDBGrid::syncColumns()
{
    TDataSet* ds = DataSet();
    if (!ds || m_syncing) return;
    m_syncing = true;
    for (int i = 0; i < ds->FieldCount() && i < m_model->columnCount(); ++i) {
        TField* f = ds->Fields(i);
        setColumnHidden(i, !f->Visible());
        // A display width of 0 means none was set, and the column keeps the width it has. An equal
        // width is not set again.
        if (f->Visible() && f->DisplayWidth() > 0 && columnWidth(i) != f->DisplayWidth())
            setColumnWidth(i, f->DisplayWidth());
    }
    m_syncing = false;
}

// Puts the view on the dataset's row, with m_syncing set so that currentChanged does not send the
// move back. A row outside the model, such as -1 for none, clears the current cell and the
// selection.
void TDBGrid::followDataSet(int row)
{
    if (m_syncing) return;
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        int col = currentIndex().isValid() ? currentIndex().column() : -1;
        // The current column is kept while it is visible; otherwise the first visible one is
        // taken, or column 0 if all are hidden.
        if (col < 0 || isColumnHidden(col)) {
            col = 0;
            while (col < m_model->columnCount() && isColumnHidden(col)) ++col;
            if (col >= m_model->columnCount()) col = 0;
        }
        QModelIndex idx = m_model->index(row, col);
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (selectionBehavior() == QAbstractItemView::SelectRows) flags |= QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(idx, flags);
        scrollTo(idx);
    }
    m_syncing = false;
}

// Moves the dataset to the row chosen in the view. Nothing is sent when the grid itself is
// following the dataset, when the model is being changed, or when the dataset is already on that
// row.
void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || m_model->Changing() || !current.isValid()) return;
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || current.row() == ds->CurrentViewRow()) return;
    try {
        // View rows count from 0 and record numbers from 1, so row 4 is record 5. The move may
        // throw; these two exceptions end here instead of passing through Qt's event handling, and
        // the test below then sees whether the dataset moved.
        ds->SetRecNo(current.row() + 1);
    } catch (const EAbort&) {
    } catch (const DataSetError&) {
    }
    if (ds->CurrentViewRow() != current.row()) {
        // The dataset stayed (a refused post): put the grid back on its row.
        QPointer<TDBGrid> self(this);
        // Left to the next turn of the event loop because the selection change that led here is
        // still under way. The row is asked for again then, and a grid destroyed in between is
        // passed over.
        QTimer::singleShot(0, this, [self] {
            if (self && self->DataSet()) self->followDataSet(self->DataSet()->CurrentViewRow());
        });
    }
}

void TDBGrid::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTableView::rowsInserted(parent, start, end);
    // Several inserts can come before one layout; the smallest first row is remembered, so rows 8
    // and then 5 give 5.
    m_insertedFrom = m_insertedFrom < 0 ? start : qMin(m_insertedFrom, start);
}

void TDBGrid::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    m_insertedFrom = -2;   // the whole grid
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void TDBGrid::reset()
{
    m_insertedFrom = -2;
    QTableView::reset();
}

// Lets the base class paint the cells, then fills one-pixel strips along the lower edge of each
// row and the right edge of each column in the areas to be painted. Left to the base class when
// the grid has a pen of its own or runs right to left.
void TDBGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The lines the table draws with a solid pen, over the same dirty areas.
    if (!showGrid() || gridStyle() != Qt::NoPen || isRightToLeft() || !model()) return;
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    if (columns->count() == 0 || rows->count() == 0) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool leftTopLines = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    // The last pixel of the last column in viewport coordinates: columns 500 wide in total and
    // scrolled by 100 end at 399. Cutting the dirty area here and at y keeps lines out of the
    // empty space beyond the cells.
    const int x = columns->length() - columns->offset() - 1;
    const int y = rows->length() - rows->offset() - 1;
    QPainter painter(viewport());
    for (QRect dirty : event->region()) {
        dirty.setBottom(qMin(dirty.bottom(), y));
        dirty.setRight(qMin(dirty.right(), x));
        if (!dirty.isValid()) continue;
        // Visual positions are used because sections can be moved; each is turned into its logical
        // number before its size is asked for.
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        if (left == -1) left = 0;
        if (right == -1) right = columns->count() - 1;
        int bottom = rows->visualIndexAt(dirty.bottom());
        if (bottom == -1) bottom = rows->count() - 1;
        const int top = rows->visualIndexAt(dirty.top());
        if (top == -1 || top > bottom) continue;
        while (bottom > 0 && rows->isSectionHidden(rows->logicalIndex(bottom))) --bottom;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows->logicalIndex(visual);
            if (rows->isSectionHidden(row)) continue;
            // The line takes the last pixel inside the row: a row at 40 with a height of 20 has it
            // at 59.
            const int at = rowViewportPosition(row) + rowHeight(row) - 1;
            painter.fillRect(QRect(dirty.left(), at, dirty.width(), 1), color);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = columns->logicalIndex(visual);
            if (columns->isSectionHidden(column)) continue;
            const int at = columnViewportPosition(column) + columnWidth(column) - 1;
            painter.fillRect(QRect(at, dirty.top(), 1, dirty.height()), color);
        }
        // Styles that draw the first lines where a header is hidden.
        if (leftTopLines && columns->isHidden()) {
            const int row = rows->logicalIndex(top);
            if (!rows->isSectionHidden(row) && rowViewportPosition(row) == dirty.top())
                painter.fillRect(QRect(dirty.left(), dirty.top(), dirty.width(), 1), color);
        }
        if (leftTopLines && rows->isHidden()) {
            const int column = columns->logicalIndex(left);
            if (!columns->isSectionHidden(column) && columnViewportPosition(column) == dirty.left())
                painter.fillRect(QRect(dirty.left(), dirty.top(), 1, dirty.height()), color);
        }
    }
}

// The base class may move, hide and show the frames around the scroll bars on its way to the final
// layout. Painting is held off meanwhile and the frames are compared before and after, so a frame
// that ends up as it began asks for no repaint.
void TDBGrid::updateGeometries()
{
    struct Frame {
        QWidget* widget;
        QRect geometry;
        bool visible;
        bool updatesDisabled;
    };
    QList<Frame> frames;
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        QWidget* frame = bar ? bar->parentWidget() : nullptr;
        if (!frame || frame == this) continue;
        // The earlier state of the attribute is kept too, so that a frame whose updates were
        // already off stays that way.
        frames.append({frame, frame->geometry(), frame->isVisible(), frame->testAttribute(Qt::WA_UpdatesDisabled)});
        // Only the attribute: the toolkit's switch would mark the frame for painting.
        frame->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    QTableView::updateGeometries();
    for (const Frame& f : frames) {
        f.widget->setAttribute(Qt::WA_UpdatesDisabled, f.updatesDisabled);
        if (f.updatesDisabled) continue;
        // What a frame's move or showing would have marked: its old and new places.
        if (f.widget->geometry() != f.geometry || f.widget->isVisible() != f.visible)
            update(f.geometry.united(f.widget->geometry()));
    }
}

// Lays out after inserted rows with a smaller repaint than the base class asks for. The remembered
// row is taken and cleared first, so it counts for one layout. Without one, or if it lies above
// the viewport, the base class does the whole work.
void TDBGrid::doItemsLayout()
{
    const int from = m_insertedFrom;
    m_insertedFrom = -1;
    const int y = from >= 0 ? rowViewportPosition(from) : -1;
    if (from < 0 || y < 0) {
        QTableView::doItemsLayout();
        return;
    }
    // As the base does, but only the rows from the first new one down to the
    // last row are painted again: the rows above did not move, and below the
    // last row the grid was empty before and is empty now.
    updateGeometries();
    if (!verticalHeader()->updatesEnabled()) verticalHeader()->setUpdatesEnabled(true);
    // Asked for again because updateGeometries can change the scroll position. For one new last
    // row at 100 with a height of 20, the area runs from 100 up to 121, one pixel past the row.
    const int top = qMax(0, rowViewportPosition(from));
    const int last = m_model->rowCount() - 1;
    int bottom = viewport()->height();
    if (last >= from) {
        const int lastTop = rowViewportPosition(last);
        if (lastTop >= 0) bottom = qMin(bottom, lastTop + rowHeight(last) + 1);   // and the grid line below it
    }
    viewport()->update(QRect(0, top, viewport()->width(), qMax(0, bottom - top)));
}

// Once the base class has opened an editor, gives it the kind of value its column holds, found by
// the field's name, or plain text without a field. An editor that already has a kind keeps it.
bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!QTableView::edit(index, trigger, event)) return false;
    if (QWidget* editor = indexWidget(index); editor && !Box_Kind_Given(editor)) {
        const TField* field = DataSet() ? DataSet()->Fields(index.column()) : nullptr;
        Set_Box_Kind(editor, field ? Column_Value_Kind(field->FieldName()) : Value_Kind::Text);
    }
    return true;
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (OnDblClick) OnDblClick(*this);
}

int TDBGrid::ColumnCount() const { return m_model->columnCount(); }

// True while the column still has the width the user last gave it. After a drag to 120, a later
// SetColumnWidth to 90 makes this false, as the remembered 120 no longer matches.
bool TDBGrid::Column_Width_Set_By_User(int column) const
{
    TDataSet* ds = DataSet();
    TField* f = ds ? ds->Fields(column) : nullptr;
    if (!f) return false;
    const auto it = m_userWidths.constFind(f->FieldName());
    return it != m_userWidths.constEnd() && it.value() == ColumnWidth(column);
}

// The header reports a hidden column as 0 wide, so its width is read from the field.
int TDBGrid::ColumnWidth(int column) const
{
    if (!isColumnHidden(column)) return columnWidth(column);
    // A hidden column keeps the width it had (or the default).
    if (TDataSet* ds = DataSet())
        if (TField* f = ds->Fields(column); f && f->DisplayWidth() > 0) return f->DisplayWidth();
    return horizontalHeader()->defaultSectionSize();
}

// The field gets the width in either case; for a hidden column that is all, and syncColumns
// applies it once the column is shown.
void TDBGrid::SetColumnWidth(int column, int pixels)
{
    if (TDataSet* ds = DataSet())
        if (TField* f = ds->Fields(column)) f->SetDisplayWidth(pixels);
    if (!isColumnHidden(column)) setColumnWidth(column, pixels);
}

bool TDBGrid::ColumnVisible(int column) const
{
    if (TDataSet* ds = DataSet())
        if (TField* f = ds->Fields(column)) return f->Visible();
    return false;
}

// Both the field and the header are set, because syncColumns reads the field's flag and would undo
// a change made to the header alone.
void TDBGrid::SetColumnVisible(int column, bool visible)
{
    if (TDataSet* ds = DataSet())
        if (TField* f = ds->Fields(column)) f->SetVisible(visible);
    setColumnHidden(column, !visible);
}

void TDBGrid::SetColumnAlignment(int column, Qt::Alignment alignment, bool title)
{
    TDataSet* ds = DataSet();
    TField* f = ds ? ds->Fields(column) : nullptr;
    if (!f) return;
    // An alignment with no vertical part would place the text at the top, so AlignRight becomes
    // AlignRight with AlignVCenter.
    if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
    f->SetAlignment(alignment);
    if (title) f->SetTitleAlignment(alignment);
}

QString TDBGrid::ColumnTitle(int column) const
{
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Gives the text as the grid shows it, limited by Grid_Cell_Chars, and an empty string for a row
// or column the model does not have.
QString TDBGrid::CellText(int row, int column) const
{
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

// followDataSet reads this setting too, and selects the whole row or just one cell when it follows
// the dataset.
void TDBGrid::SetRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// Editing needs both halves: the model's flag lets cells be edited and setData accept a value, and
// the triggers let a double click or a key open the editor.
void TDBGrid::SetReadOnly(bool on)
{
    m_model->SetEditable(!on);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
}
