/*
 * Builds the caption rows of a form grid and sets up how the keyboard moves between its boxes.
 * Captions find their boxes through the layouts, so widgets must be laid out before buddies are
 * bound. Date boxes get an event filter that turns Tab into a focus move within the enclosing
 * form. Both set-up passes reach only widgets already under the root when they run.
 */
#include "widgets/form_rows.h"

#include "widgets/form_helpers.h"

#include <QBoxLayout>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>

void Add_Captioned_Rows(QWidget* parent, QGridLayout* grid, const QList<QPair<QString, QWidget*>>& rows, int firstRow)
{
    for (const auto& [caption, box] : rows) {
        grid->addWidget(new QLabel(caption, parent), firstRow, 0);
        // The row advances only once the box is placed, so caption and box share it: with firstRow
        // 2, three pairs fill rows 2, 3 and 4.
        grid->addWidget(box, firstRow++, 1);
    }
}

namespace {

// The layout (at any depth under top) that holds the widget as an item.
QLayout* holdingLayout(QLayout* top, QWidget* w)
{
    if (!top) return nullptr;
    // indexOf sees only a layout's own items, so nested layouts need the recursion below.
    if (top->indexOf(w) >= 0) return top;
    for (int i = 0; i < top->count(); ++i)
        if (QLayout* inner = top->itemAt(i)->layout())
            if (QLayout* found = holdingLayout(inner, w)) return found;
    return nullptr;
}

// The box a caption stands for: the widget itself when it takes the focus,
// else the first child of it that does.
QWidget* focusTarget(QWidget* w)
{
    if (!w) return nullptr;
    if (w->focusPolicy() & Qt::TabFocus) return w;
    const auto children = w->findChildren<QWidget*>();
    for (QWidget* c : children)
        if ((c->focusPolicy() & Qt::TabFocus) && !qobject_cast<QLabel*>(c)) return c;
    return nullptr;
}

// Gives the item's own widget, or the first one found depth first in a nested layout; a spacer or
// a null item gives null.
QWidget* itemWidget(QLayoutItem* item)
{
    if (!item) return nullptr;
    if (QWidget* w = item->widget()) return w;
    if (QLayout* l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (QWidget* w = itemWidget(l->itemAt(i))) return w;
    return nullptr;
}

// The widget beside the label in its layout.
QWidget* besideLabel(QLabel* label)
{
    QWidget* parent = label->parentWidget();
    QLayout* layout = parent ? holdingLayout(parent->layout(), label) : nullptr;
    if (!layout) return nullptr;
    const int index = layout->indexOf(label);
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // The label's whole span is skipped: a label in column 0 spanning 2 columns is paired with
        // column 2. An empty cell gives null, which itemWidget accepts.
        return itemWidget(grid->itemAtPosition(row, column + columnSpan));
    }
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        int row = 0;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        form->getItemPosition(index, &row, &role);
        return role == QFormLayout::LabelRole ? itemWidget(form->itemAt(row, QFormLayout::FieldRole)) : nullptr;
    }
    for (int i = index + 1; i < layout->count(); ++i)
        if (QWidget* w = itemWidget(layout->itemAt(i))) return w;
    return nullptr;
}

// The window a control belongs to: its top-level window, or the module
// window inside a workspace frame.
QWidget* formOf(QWidget* w)
{
    while (w->parentWidget() && !w->isWindow() && !qobject_cast<QMdiSubWindow*>(w->parentWidget())) w = w->parentWidget();
    return w;
}

// The parent must be the date box itself: eventFilter casts parent() to find where the focus move
// starts, even when the key arrived at an inner child.
class DateBoxTab : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held; both go backwards.
        const bool back = k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier));
        if (!back && k->key() != Qt::Key_Tab) return false;
        auto* box = static_cast<QWidget*>(parent());
        Focus_Next_Control(formOf(box), box, !back);
        return true;
    }
};

} // namespace

void Tab_Leaves_Date_Boxes(QWidget* root)
{
    if (!root) return;
    const auto boxes = root->findChildren<QDateTimeEdit*>();
    for (QDateTimeEdit* box : boxes) {
        // The property keeps a repeated call from installing a second filter on the same box.
        if (box->property("tabLeaves").toBool()) continue;
        box->setProperty("tabLeaves", true);
        auto* filter = new DateBoxTab(box);
        box->installEventFilter(filter);
        for (QWidget* inner : box->findChildren<QWidget*>()) inner->installEventFilter(filter);
    }
}

void Bind_Caption_Buddies(QWidget* root)
{
    if (!root) return;
    const auto labels = root->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->buddy() || label->textFormat() == Qt::RichText) continue;
        if (QKeySequence::mnemonic(label->text()).isEmpty()) continue;
        if (QWidget* box = focusTarget(besideLabel(label)); box && box != label) label->setBuddy(box);
    }
}

bool Up_Down_Moves_Focus(QWidget* form, const QEvent* event)
{
    // This check must come first, as the cast below is valid only for key events.
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    Move_Focus_On_Key(form, key, false);
    return true;
}
