#pragma once
// Whether a window shows every control whole at its size: each shown control
// lies inside the window, each box shows its whole value (line edits, date
// and number boxes, combo boxes), each one-line label its whole text, each
// button and tick its whole caption. The faults come back as readable lines
// for a QVERIFY2.
#include <algorithm>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeView>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStatusBar>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

namespace fit_check_detail {

inline QString describe(const QWidget* c, const QWidget* window)
{
    const QPoint at = c->mapTo(window, QPoint(0, 0));
    return (c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName())
           + QStringLiteral(" (%1,%2 %3x%4)").arg(at.x()).arg(at.y()).arg(c->width()).arg(c->height());
}

// The width a line edit has for its text.
inline int lineEditRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
    return r.width() - 4;   // the line edit's own margin of 2 pixels on each side
}

inline QString plain(const QLabel* l)
{
    if (l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text()))) {
        // A label with a buddy shows its "&" as the underline of the next letter.
        if (!l->buddy()) return l->text();
        QString shown = l->text();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i] == QLatin1Char('&')) shown.remove(i, 1);
        return shown;
    }
    QTextDocument d;
    d.setHtml(l->text());
    return d.toPlainText();
}

} // namespace fit_check_detail

// The faults of the window as it is laid out now.
inline QStringList Cut_Controls(const QWidget* window)
{
    using namespace fit_check_detail;
    QStringList faults;
    auto shown = [window](const QWidget* c) { return c->isVisibleTo(window) && !c->isWindow() && c->width() > 0; };
    for (const QWidget* c : window->findChildren<QWidget*>()) {
        if (!shown(c)) continue;
        // The parts of a box are checked with the box.
        const QWidget* p = c->parentWidget();
        bool part = false;
        for (; p && p != window; p = p->parentWidget())
            if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) part = true;
        if (part) continue;
        const QRect place(c->mapTo(window, QPoint(0, 0)), c->size());
        if (!window->rect().contains(place)) {
            faults << QStringLiteral("outside the window: ") + describe(c, window);
            continue;
        }
        const QFontMetrics fm = c->fontMetrics();
        if (auto* e = qobject_cast<const QLineEdit*>(c)) {
            if (fm.horizontalAdvance(e->displayText()) > lineEditRoom(e))
                faults << QStringLiteral("box cuts \"%1\": ").arg(e->displayText()) + describe(c, window);
        } else if (auto* s = qobject_cast<const QAbstractSpinBox*>(c)) {
            const QLineEdit* inner = s->findChild<QLineEdit*>();
            if (inner && fm.horizontalAdvance(s->text()) > inner->width() - 4)
                faults << QStringLiteral("box cuts \"%1\": ").arg(s->text()) + describe(c, window);
        } else if (auto* b = qobject_cast<const QComboBox*>(c)) {
            int room = 0;
            if (b->lineEdit()) {
                room = lineEditRoom(b->lineEdit());
            } else {
                QStyleOptionComboBox opt;
                opt.initFrom(b);
                opt.rect = b->rect();
                opt.editable = false;
                opt.frame = b->hasFrame();
                room = b->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, b).width() - 4;
            }
            if (fm.horizontalAdvance(b->currentText()) > room)
                faults << QStringLiteral("box cuts \"%1\": ").arg(b->currentText()) + describe(c, window);
        } else if (auto* l = qobject_cast<const QLabel*>(c)) {
            if (!l->pixmap().isNull()) continue;
            if (l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height())
                    faults << QStringLiteral("label cuts \"%1\": ").arg(plain(l)) + describe(c, window);
                continue;
            }
            const QString text = plain(l);
            int room = l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
            // A label that draws a long text whole in smaller type: at most a fifth smaller.
            if (l->property("smallerTypeWhenLong").toBool()) room = room * 5 / 4;
            const QSize needed = fm.size(0, text);
            if (needed.width() > room || (text.contains(QLatin1Char('\n')) && needed.height() > l->contentsRect().height()))
                faults << QStringLiteral("label cuts \"%1\": ").arg(text) + describe(c, window);
        } else if (auto* t = qobject_cast<const QCheckBox*>(c)) {
            if (t->sizeHint().width() > t->width())
                faults << QStringLiteral("tick cuts \"%1\": ").arg(t->text()) + describe(c, window);
        } else if (auto* r = qobject_cast<const QRadioButton*>(c)) {
            if (r->sizeHint().width() > r->width())
                faults << QStringLiteral("choice cuts \"%1\": ").arg(r->text()) + describe(c, window);
        } else if (auto* pb = qobject_cast<const QPushButton*>(c)) {
            const int frame = pb->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pb);
            const int caption = fm.horizontalAdvance(QString(pb->text()).remove(QLatin1Char('&')));
            if (pb->width() < caption + 2 * frame)
                faults << QStringLiteral("button cuts \"%1\": ").arg(pb->text()) + describe(c, window);
        }
    }
    return faults;
}

// The shown status panels of the window (labels in a status bar) that show
// `text` (the shop's default status line) but are too narrow to hold it on
// one line: the panel wraps or cuts its end.
inline QStringList Wrapped_Status_Lines(const QWidget* window, const QString& text)
{
    QStringList faults;
    if (text.isEmpty()) return faults;
    for (const QStatusBar* bar : window->findChildren<QStatusBar*>()) {
        if (!bar->isVisibleTo(window)) continue;
        for (const QLabel* l : bar->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(window) || fit_check_detail::plain(l) != text) continue;
            const int room = l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
            const int needed = l->fontMetrics().horizontalAdvance(text);
            if (needed > room)
                faults << QStringLiteral("status line on more than one line (%1 of %2 px): ").arg(room).arg(needed)
                              + fit_check_detail::describe(l, window);
        }
    }
    return faults;
}

// The shown columns of the window's grids whose title is a column name
// ("JI_FEN") where the user should read a caption.
inline QStringList Raw_Column_Titles(const QWidget* window)
{
    static const QRegularExpression columnName(QStringLiteral("^[A-Z][A-Z0-9]*(_[A-Z0-9]+)+$|^[A-Z]{2,}$"));
    QStringList faults;
    for (const QTableView* grid : window->findChildren<QTableView*>()) {
        if (!grid->isVisibleTo(window) || !grid->model()) continue;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->isColumnHidden(c) || grid->horizontalHeader()->isSectionHidden(c)) continue;
            const QString title = grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (columnName.match(title).hasMatch())
                faults << QStringLiteral("column title \"%1\": ").arg(title) + fit_check_detail::describe(grid, window);
        }
    }
    return faults;
}

// The shown barcode cells ("条码" columns) of the window's grids that are too
// narrow for their barcode: a cashier reads the whole code.
inline QStringList Cut_Barcode_Cells(const QWidget* window)
{
    QStringList faults;
    for (const QTableView* grid : window->findChildren<QTableView*>()) {
        if (!grid->isVisibleTo(window) || !grid->model()) continue;
        const QAbstractItemModel* m = grid->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            if (grid->isColumnHidden(c) || grid->horizontalHeader()->isSectionHidden(c)) continue;
            if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() != QStringLiteral("条码")) continue;
            for (int r = 0; r < std::min(m->rowCount(), 20); ++r) {
                const QString code = m->data(m->index(r, c), Qt::DisplayRole).toString();
                // The cell's own margin: 3 pixels each side and the grid line.
                const int needed = grid->fontMetrics().horizontalAdvance(code) + 7;
                if (needed > grid->columnWidth(c))
                    faults << QStringLiteral("barcode \"%1\" cut (%2 of %3 px): ").arg(code).arg(grid->columnWidth(c)).arg(needed)
                                  + fit_check_detail::describe(grid, window);
            }
        }
    }
    return faults;
}

// The shown grids whose last shown column ends beyond the grid's right edge:
// for grids that must show every column without scrolling sideways.
inline QStringList Columns_Outside_Grids(const QWidget* window)
{
    QStringList faults;
    for (const QTableView* grid : window->findChildren<QTableView*>()) {
        if (!grid->isVisibleTo(window) || !grid->model()) continue;
        const QHeaderView* header = grid->horizontalHeader();
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->isColumnHidden(c) || header->isSectionHidden(c)) continue;
            const int right = header->sectionPosition(c) + header->sectionSize(c);
            if (right > grid->viewport()->width())
                faults << QStringLiteral("column \"%1\" ends at %2 of %3 px: ")
                              .arg(grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                              .arg(right)
                              .arg(grid->viewport()->width())
                              + fit_check_detail::describe(grid, window);
        }
    }
    return faults;
}

// The cells of the shown grids (first 20 rows of each column that starts
// inside the grid) whose text is wider than the cell: a cashier reads each
// value whole.
inline QStringList Cut_Grid_Cells(const QWidget* window)
{
    QStringList faults;
    for (const QTableView* grid : window->findChildren<QTableView*>()) {
        if (!grid->isVisibleTo(window) || !grid->model()) continue;
        const QAbstractItemModel* m = grid->model();
        const QHeaderView* header = grid->horizontalHeader();
        for (int c = 0; c < m->columnCount(); ++c) {
            if (grid->isColumnHidden(c) || header->isSectionHidden(c)) continue;
            if (header->sectionViewportPosition(c) >= grid->viewport()->width()) continue;
            // The row-number column draws each row's position, not its value.
            if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("序号")) continue;
            for (int r = 0; r < std::min(m->rowCount(), 20); ++r) {
                const QString text = m->data(m->index(r, c), Qt::DisplayRole).toString();
                // The cell's own margin: 3 pixels each side and the grid line.
                const int needed = grid->fontMetrics().horizontalAdvance(text) + 7;
                if (needed > grid->columnWidth(c))
                    faults << QStringLiteral("cell \"%1\" of \"%2\" cut (%3 of %4 px): ")
                                  .arg(text, m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                                  .arg(grid->columnWidth(c))
                                  .arg(needed)
                                  + fit_check_detail::describe(grid, window);
            }
        }
    }
    return faults;
}

// The lists of the window's tree views (a file chooser's list, first 20
// rows under the shown folder): each cell shows its whole value (its icon and
// text as the view draws them), each column lies inside the view.
inline QStringList Cut_Tree_Cells(const QWidget* window)
{
    QStringList faults;
    for (const QTreeView* tree : window->findChildren<QTreeView*>()) {
        if (!tree->isVisibleTo(window) || !tree->model()) continue;
        const QAbstractItemModel* m = tree->model();
        const QHeaderView* header = tree->header();
        const QModelIndex root = tree->rootIndex();
        for (int c = 0; c < m->columnCount(root); ++c) {
            if (tree->isColumnHidden(c)) continue;
            const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            const int right = header->sectionViewportPosition(c) + header->sectionSize(c);
            if (right > tree->viewport()->width())
                faults << QStringLiteral("column \"%1\" ends at %2 of %3 px: ").arg(title).arg(right).arg(tree->viewport()->width())
                              + fit_check_detail::describe(tree, window);
            for (int r = 0; r < std::min(m->rowCount(root), 20); ++r) {
                const QModelIndex index = m->index(r, c, root);
                QStyleOptionViewItem option;
                option.initFrom(tree->viewport());
                option.font = tree->font();
                option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
                option.features |= QStyleOptionViewItem::HasDisplay;
                if (c == 0) option.features |= QStyleOptionViewItem::HasDecoration;
                const int needed = tree->itemDelegateForIndex(index)->sizeHint(option, index).width();
                const int room = tree->visualRect(index).width();
                if (needed > room)
                    faults << QStringLiteral("cell \"%1\" of \"%2\" cut (%3 of %4 px): ")
                                  .arg(m->data(index, Qt::DisplayRole).toString(), title)
                                  .arg(room)
                                  .arg(needed)
                                  + fit_check_detail::describe(tree, window);
            }
        }
    }
    return faults;
}

// Saves a picture of the window when CORVANE_SCREENSHOTS is set (to look at).
inline void Save_Screenshot(QWidget* window, const QString& name)
{
    if (qEnvironmentVariableIsSet("CORVANE_SCREENSHOTS"))
        window->grab().save(QDir::temp().filePath(name + QStringLiteral(".png")));
}
