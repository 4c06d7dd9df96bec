#pragma once
// A user's keys and mouse on a window: Enter pressed in the control that has
// the focus, again and again, and the boxes such a walk must reach (every
// box of a page the user can type or tick in); a column widened by dragging
// its title's edge.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include "support/window_input.h"

// The control that has the focus; an editable combo box stands for its line
// edit, a date or number box for its own.
inline QWidget* Focused_Control()
{
    QWidget* f = QApplication::focusWidget();
    for (QWidget* p = f ? f->parentWidget() : nullptr; p; p = p->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) return p;
    return f;
}

// Presses a key as the keyboard does: through the window in front, to its
// control that has the focus.
inline void Press_Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { Window_Key_Click(key, mods); }

// Presses a key in a window as a user does: the window active, the key in
// its control that has the focus, or in the window itself when none has it
// (the window's own keys see it first either way). False when the window
// never became the active one.
inline bool Press_Key_In(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* top = window->window();
    if (!QTest::qWaitFor([top] { return QApplication::activeWindow() == top; })) return false;
    return Window_Key_Click(key, mods);
}

// A person's typing ends with a pause before the next key (the event loop
// passes): keys typed and Enter with no pause between are a scanner's burst,
// which a box that takes no code refuses.
inline void Type_Text(const QString& text)
{
    Window_Type(text);
    QCoreApplication::processEvents();
}

// Enter pressed `presses` times: the control focused at the start, then the
// one focused after each press.
inline QList<QWidget*> Walk_Enter_Road(int presses)
{
    QList<QWidget*> road{Focused_Control()};
    for (int i = 0; i < presses; ++i) {
        Press_Key(Qt::Key_Return);
        road << Focused_Control();
    }
    return road;
}

// A box the user types or ticks in.
inline bool Is_Entry_Box(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        // The line edit of a combo, date or number box counts as that box.
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return false;
        return !e->isReadOnly();
    }
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return !t->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

// The shown, enabled boxes of the page that take the focus by Tab, but its
// memos (Enter there starts a new line; Tab reaches them).
inline QList<QWidget*> Entry_Boxes(const QWidget* page)
{
    QList<QWidget*> boxes;
    for (QWidget* w : page->findChildren<QWidget*>())
        if (Is_Entry_Box(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !qobject_cast<QPlainTextEdit*>(w) && !qobject_cast<QTextEdit*>(w))
            boxes << w;
    return boxes;
}

// The road's faults, for a QVERIFY2: a control that is no box (a button, a
// grid), a hidden one, a box never reached (of those given, else of the page).
inline QString Road_Faults(const QList<QWidget*>& road, const QWidget* page, const QList<QWidget*>& boxes = {})
{
    QStringList faults;
    for (QWidget* w : road) {
        if (!w) faults << QStringLiteral("the focus went nowhere");
        else if (!w->isVisible()) faults << QStringLiteral("hidden ") + w->objectName();
        else if (!Is_Entry_Box(w)) faults << QStringLiteral("no box: ") + w->objectName() + QLatin1Char('/')
                                                  + QString::fromLatin1(w->metaObject()->className());
    }
    for (QWidget* box : boxes.isEmpty() ? Entry_Boxes(page) : boxes)
        if (!road.contains(box)) faults << QStringLiteral("never reached: ") + box->objectName();
    faults.removeDuplicates();
    return faults.join(QStringLiteral("; "));
}

// Drags the right edge of a column's title to the given width, as the user
// widens or narrows a column. The grid must be shown.
inline void Drag_Column_Width(QTableView* grid, int column, int width)
{
    QHeaderView* titles = grid->horizontalHeader();
    QWidget* port = titles->viewport();
    const int y = titles->height() / 2;
    const int edge = titles->sectionViewportPosition(column) + titles->sectionSize(column) - 1;
    const int to = edge + width - titles->sectionSize(column);
    Window_Mouse_Press(port, Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    Window_Mouse_Move(port, QPoint((edge + to) / 2, y));
    Window_Mouse_Move(port, QPoint(to, y));
    Window_Mouse_Release(port, Qt::LeftButton, Qt::NoModifier, QPoint(to, y));
}
