/*
 * Decides which keys, clicks and focus changes count as a command, and leaves the work to the
 * buttons passed in, to Move_On_From_Boxes or to a callback.
 */
#include "window_base/window_keys.h"

#include "window_base/key_preview.h"
#include "window_base/window_parts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

bool Records_Window_Key(QWidget* form, const QKeyEvent* event, QAbstractButton* search, QAbstractButton* close,
                        const QList<QWidget*>& boxes)
{
    // Qt marks the Enter of the numeric keypad with the keypad modifier, so that bit is masked
    // out; Shift, Ctrl or Alt makes the answer false.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    auto click = [](QAbstractButton* b) {
        if (!b->isVisible() || !b->isEnabled()) return false;
        b->click();
        return true;
    };
    switch (event->key()) {
    case Qt::Key_F1: return click(search);
    case Qt::Key_Escape: return click(close);
    case Qt::Key_Return:
    case Qt::Key_Enter: return Move_On_From_Boxes(form, event->key(), boxes);
    default: return false;
    }
}

void On_Combo_Pick(QComboBox* box, QObject* context, std::function<void()> open)
{
    for (QObject* target : {static_cast<QObject*>(box), static_cast<QObject*>(box->lineEdit())}) {
        // lineEdit() is null for a combo that is not editable.
        if (!target) continue;
        On_Events(target, {QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}, [open](QEvent*) { open(); });
        On_Events(target, {QEvent::FocusIn}, [context, open](QEvent* e) {
            // Focus that comes by Tab or a mouse press has another reason and opens nothing here.
            if (static_cast<QFocusEvent*>(e)->reason() == Qt::ShortcutFocusReason) QTimer::singleShot(0, context, open);
        });
    }
}
