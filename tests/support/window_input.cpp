#include "support/window_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

// What a keyboard or a mouse could not do fails the running test.
bool refused(const char* what, const QWidget* control, const char* why)
{
    const QString name = control ? QStringLiteral("%1 (%2)").arg(control->objectName(),
                                                                    QLatin1String(control->metaObject()->className()))
                                 : QStringLiteral("no control");
    const QByteArray text = QStringLiteral("%1 into %2: %3").arg(QLatin1String(what), name, QLatin1String(why)).toUtf8();
    if (QTest::currentTestFunction()) QTest::qFail(text.constData(), __FILE__, __LINE__);
    else qWarning("%s", text.constData());
    return false;
}

// Why a control does not show: the outermost of it and its parents that is
// hidden, or the page behind others that holds it.
const char* hiddenWhy(const QWidget* control)
{
    static QByteArray why;
    const QWidget* hidden = nullptr;
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (w->isHidden()) hidden = w;
    why = hidden ? QStringLiteral("it does not show (%1 (%2) is hidden)")
                       .arg(hidden->objectName(), QLatin1String(hidden->metaObject()->className()))
                       .toUtf8()
                 : QByteArray("it does not show");
    return why.constData();
}

void waitFirst(int delay)
{
    if (delay > 0) QTest::qWait(delay);
}

// A box in front (a modal window) that keeps the mouse and the keys from
// the window.
bool blocked(QWidget* top)
{
    QWindow* window = top->windowHandle();
    return window && QGuiApplicationPrivate::instance()->isWindowBlocked(window);
}

// The window made active as a window manager makes it when the user
// clicks into it (a popup is never made active).
bool activate(QWidget* top)
{
    if (top->windowType() == Qt::Popup || QApplication::activeWindow() == top) return true;
    if (QApplication::activePopupWidget()) return true;
    top->activateWindow();
    QApplication::setActiveWindow(top);
    return QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 2000);
}

bool mouseIntoPlace(QWidget* control, QPoint at, const char* what);

// A control on a page behind others: the page's tab is clicked first, as a
// user goes to the page (false when no tab shows for it).
bool bringPageForward(QWidget* control)
{
    QList<QWidget*> chain;
    for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget()) chain.prepend(w);
    for (QWidget* page : chain) {
        QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (!tabs || tabs->currentWidget() == page || tabs->indexOf(page) < 0) continue;
        if (!tabs->isVisible()) return false;
        QTabBar* bar = tabs->tabBar();
        const int index = tabs->indexOf(page);
        if (!bar->isVisible() || !tabs->isTabEnabled(index) || !tabs->isTabVisible(index)) return false;
        if (!mouseIntoPlace(bar, bar->tabRect(index).center(), "a click on a page's tab")) return false;
        if (tabs->currentWidget() != page) return false;
    }
    return control->isVisible();
}

// The control gets the keyboard as a click into it gives it: a popup open
// elsewhere closes, its window becomes the active one, the focus goes into
// it. False (the test failed) when no click could give it.
bool giveKeyboard(QWidget* control, const char* what)
{
    if (!control) return refused(what, control, "no control");
    if (!control->isVisible() && (!control->window()->isVisible() || !bringPageForward(control)))
        return refused(what, control, hiddenWhy(control));
    if (!control->isEnabled()) return refused(what, control, "it is disabled");
    QWidget* top = control->window();
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup != top) popup->close();
    if (blocked(top)) return refused(what, control, "its window is behind a box");
    if (!activate(top)) return refused(what, control, "its window never became the active one");
    if (control != top && QApplication::focusWidget() != control
        && !(control->focusProxy() && QApplication::focusWidget() == control->focusProxy()))
        control->setFocus(Qt::MouseFocusReason);
    return true;
}

// One press or release into the control's window (which hands it to its
// control with the focus).
bool keyInto(QWidget* control, int type, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QWidget* top = control->window();
    QWindow* window = QApplication::activePopupWidget() ? Keyboard_Window() : top->windowHandle();
    if (!window) return false;
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, 0UL, QEvent::Type(type), key, modifiers, text, false);
    return true;
}

QString textOf(int key, Qt::KeyboardModifiers modifiers) { return Text_Of_Key(key, modifiers); }
QString textOf(char c, Qt::KeyboardModifiers) { return QString(QLatin1Char(c)); }
int keyOf(int key) { return key; }
int keyOf(char c) { return Key_Of_Character(QLatin1Char(c)); }

template<typename K>
bool keyAction(QTest::KeyAction action, QWidget* control, K key, Qt::KeyboardModifiers modifiers, int delay,
               const char* what)
{
    waitFirst(delay);
    const QString text = textOf(key, modifiers);
    // A release goes where the keyboard is (the press may have moved it on).
    if (action == QTest::Release) return Window_Key(QEvent::KeyRelease, keyOf(key), modifiers, text);
    if (!giveKeyboard(control, what)) return false;
    if (action == QTest::Press || action == QTest::Click) keyInto(control, QEvent::KeyPress, keyOf(key), modifiers, text);
    // The press may have closed the window: the release goes where the
    // keyboard is now, as it does.
    if (action == QTest::Click) Window_Key(QEvent::KeyRelease, keyOf(key), modifiers, text);
    return true;
}

// The mouse's stamps: far enough apart that two clicks are never taken
// for a double click unless meant as one.
ulong g_mouseStamp = 50'000'000;
Qt::MouseButtons g_buttons;

enum class Mouse { Press, Release, Move, Click, Double };

bool mouseInto(QWidget* control, Mouse action, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at,
               const char* what)
{
    if (!control) return refused(what, control, "no control");
    if (!control->isVisible() && (!control->window()->isVisible() || !bringPageForward(control)))
        return refused(what, control, hiddenWhy(control));
    QWidget* top = control->window();
    QWindow* window = top->windowHandle();
    if (!window) return refused(what, control, "its window has no window of the window system");
    if (blocked(top)) return refused(what, control, "its window is behind a box");
    if (action == Mouse::Press || action == Mouse::Click || action == Mouse::Double) {
        if (!activate(top)) return refused(what, control, "its window never became the active one");
        // The place is the control's: nothing covers it there.
        const QPoint inTop = control->mapTo(top, at);
        QWidget* hit = top->childAt(inTop);
        if (!top->rect().contains(inTop)) return refused(what, control, "the place lies outside its window");
        if (control != top && hit != control && !control->isAncestorOf(hit))
            return refused(what, control,
                           hit ? qPrintable(QStringLiteral("another control covers it there: %1 (%2)")
                                                .arg(hit->objectName(), QLatin1String(hit->metaObject()->className())))
                               : "its window covers it there");
    }
    const QPointF local = control->mapTo(top, QPointF(at));
    const QPointF global = control->mapToGlobal(QPointF(at));
    const auto send = [&](QEvent::Type type, Qt::MouseButton which) {
        g_mouseStamp += 1;
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, g_mouseStamp, local, global, g_buttons, which, type, modifiers);
    };
    switch (action) {
    case Mouse::Press:
        g_mouseStamp += 1000;
        g_buttons |= button;
        send(QEvent::MouseButtonPress, button);
        break;
    case Mouse::Release:
        g_buttons &= ~button;
        send(QEvent::MouseButtonRelease, button);
        g_mouseStamp += 1000;
        break;
    case Mouse::Move: send(QEvent::MouseMove, Qt::NoButton); break;
    case Mouse::Click:
    case Mouse::Double:
        g_mouseStamp += 1000;
        for (int i = 0; i < (action == Mouse::Double ? 2 : 1); ++i) {
            g_buttons |= button;
            send(QEvent::MouseButtonPress, button);
            g_buttons &= ~button;
            send(QEvent::MouseButtonRelease, button);
        }
        g_mouseStamp += 1000;
        break;
    }
    return true;
}

// Where a click takes a control: a tick box or a choice on its mark (a
// click beside its text, in the box's empty width, ticks nothing), any
// other at its centre.
QPoint clickPlace(const QWidget* control)
{
    const QRect r = control->rect();
    const bool rightToLeft = control->layoutDirection() == Qt::RightToLeft;
    int mark = 0;
    if (qobject_cast<const QCheckBox*>(control)) mark = control->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, control);
    else if (qobject_cast<const QRadioButton*>(control))
        mark = control->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, control);
    if (mark > 0) return QPoint(rightToLeft ? r.right() - mark / 2 - 1 : r.left() + mark / 2 + 1, r.center().y());
    // A box that holds controls (a group box, a panel): a place of its own,
    // where none of them stands. Any other control at its centre (a combo
    // or number box there has its line).
    const bool holder = qobject_cast<const QGroupBox*>(control)
                        || control->metaObject() == &QWidget::staticMetaObject
                        || control->metaObject() == &QFrame::staticMetaObject;
    if (!holder || !control->childAt(r.center())) return r.center();
    for (int y = r.top() + 2; y < r.bottom(); y += 3)
        for (int x = r.left() + 2; x < r.right(); x += 3)
            if (!control->childAt(QPoint(x, y))) return QPoint(x, y);
    return r.center();
}

QPoint placeIn(const QWidget* control, QPoint at) { return at.isNull() && control ? clickPlace(control) : at; }

bool mouseIntoPlace(QWidget* control, QPoint at, const char* what)
{
    return mouseInto(control, Mouse::Click, Qt::LeftButton, Qt::NoModifier, at, what);
}

} // namespace

QWindow* Keyboard_Window()
{
    QWidget* front = QApplication::activePopupWidget();
    if (!front) front = QApplication::activeModalWidget();
    if (!front) front = QApplication::activeWindow();
    if (front && front->windowHandle() && front->isVisible()) return front->windowHandle();
    return QGuiApplication::focusWindow();
}

bool Window_Key(int type, int key, Qt::KeyboardModifiers modifiers, const QString& text, quint64 stamp, bool autoRepeat)
{
    QWindow* window = Keyboard_Window();
    if (!window) return false;
    // Processed at once, as the event loop processes what the window
    // system queued: the shortcut map first, then the key into the window.
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, ulong(stamp), QEvent::Type(type), key, modifiers, text, autoRepeat);
    return true;
}

int Key_Of_Character(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return Qt::Key_0 + (c.unicode() - '0');
    const QChar u = c.toUpper();
    if (u >= QLatin1Char('A') && u <= QLatin1Char('Z')) return Qt::Key_A + (u.unicode() - 'A');
    if (c.unicode() < 128 && c.isPrint()) return QTest::asciiToKey(char(c.unicode()));
    return Qt::Key_unknown;
}

QString Text_Of_Key(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return QString();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar((modifiers & Qt::ShiftModifier) ? 'A' + (key - Qt::Key_A) : 'a' + (key - Qt::Key_A)));
    const char c = QTest::keyToAscii(Qt::Key(key));
    return c ? QString(QLatin1Char(c)) : QString();
}

bool Window_Key_Click(int key, Qt::KeyboardModifiers modifiers, quint64 stamp, const QString& text)
{
    const QString typed = text.isNull() ? Text_Of_Key(key, modifiers) : text;
    if (!Window_Key(QEvent::KeyPress, key, modifiers, typed, stamp)) return false;
    // The press may have closed the window; the release goes where the
    // keyboard is now, as it does.
    Window_Key(QEvent::KeyRelease, key, modifiers, typed, stamp ? stamp + 1 : 0);
    return true;
}

void Window_Type(const QString& text, Qt::KeyboardModifiers modifiers)
{
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        Window_Key_Click(one.size() == 1 ? Key_Of_Character(one.at(0)) : int(Qt::Key_unknown), modifiers, 0, one);
    }
}

bool Window_Key_Into(QWidget* control, int key, Qt::KeyboardModifiers modifiers, int delay)
{
    return keyAction(QTest::Click, control, key, modifiers, delay, "a key");
}

bool Window_Key_Into(QWidget* control, char character, Qt::KeyboardModifiers modifiers, int delay)
{
    return keyAction(QTest::Click, control, character, modifiers, delay, "a key");
}

bool Window_Key_Press_Into(QWidget* control, int key, Qt::KeyboardModifiers modifiers, int delay)
{
    return keyAction(QTest::Press, control, key, modifiers, delay, "a key's press");
}

bool Window_Key_Press_Into(QWidget* control, char character, Qt::KeyboardModifiers modifiers, int delay)
{
    return keyAction(QTest::Press, control, character, modifiers, delay, "a key's press");
}

bool Window_Key_Release_Into(QWidget* control, int key, Qt::KeyboardModifiers modifiers, int delay)
{
    return keyAction(QTest::Release, control, key, modifiers, delay, "a key's release");
}

bool Window_Key_Release_Into(QWidget* control, char character, Qt::KeyboardModifiers modifiers, int delay)
{
    return keyAction(QTest::Release, control, character, modifiers, delay, "a key's release");
}

bool Window_Key_Event_Into(QTest::KeyAction action, QWidget* control, Qt::Key key, const QString& text,
                           Qt::KeyboardModifiers modifiers, int delay)
{
    waitFirst(delay);
    if (action == QTest::Release) return Window_Key(QEvent::KeyRelease, key, modifiers, text);
    if (!giveKeyboard(control, "a key")) return false;
    keyInto(control, QEvent::KeyPress, key, modifiers, text);
    if (action == QTest::Click) Window_Key(QEvent::KeyRelease, key, modifiers, text);
    return true;
}

void Window_Type_Into(QWidget* control, const QString& text, Qt::KeyboardModifiers modifiers, int delay)
{
    waitFirst(delay);
    if (giveKeyboard(control, "typing")) Window_Type(text, modifiers);
}

bool Window_Key_Later(QWidget* control, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (!giveKeyboard(control, "a key")) return false;
    QWindow* window = QApplication::activePopupWidget() ? Keyboard_Window() : control->window()->windowHandle();
    const QString typed = text.isNull() ? Text_Of_Key(key, modifiers) : text;
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, 0UL, QEvent::KeyPress, key, modifiers, typed);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, 0UL, QEvent::KeyRelease, key, modifiers, typed);
    return true;
}

bool Window_Click(QWidget* control, QPoint at)
{
    if (control && at == QPoint(-1, -1)) at = clickPlace(control);
    return mouseInto(control, Mouse::Click, Qt::LeftButton, Qt::NoModifier, at, "a click");
}

bool Window_Mouse_Click(QWidget* control, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, int delay)
{
    waitFirst(delay);
    return mouseInto(control, Mouse::Click, button, modifiers, placeIn(control, at), "a click");
}

bool Window_Mouse_DClick(QWidget* control, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, int delay)
{
    waitFirst(delay);
    return mouseInto(control, Mouse::Double, button, modifiers, placeIn(control, at), "a double click");
}

bool Window_Mouse_Press(QWidget* control, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at, int delay)
{
    waitFirst(delay);
    return mouseInto(control, Mouse::Press, button, modifiers, placeIn(control, at), "a mouse press");
}

bool Window_Mouse_Release(QWidget* control, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at,
                          int delay)
{
    waitFirst(delay);
    return mouseInto(control, Mouse::Release, button, modifiers, placeIn(control, at), "a mouse release");
}

bool Window_Mouse_Move(QWidget* control, QPoint at, int delay)
{
    waitFirst(delay);
    return mouseInto(control, Mouse::Move, Qt::NoButton, Qt::NoModifier, placeIn(control, at), "a mouse move");
}

namespace {
// The window the pointer is in, as the window system last said.
QPointer<QWindow> g_pointerIn;
} // namespace

bool Window_Hover(QWidget* control)
{
    if (!control) return refused("a hover", control, "no control");
    if (!control->isVisible()) return refused("a hover", control, "it does not show");
    QWindow* window = control->window()->windowHandle();
    if (!window) return refused("a hover", control, "its window has no window of the window system");
    // The pointer leaves where it was and enters the window at the control.
    if (g_pointerIn) QWindowSystemInterface::handleLeaveEvent<QWindowSystemInterface::SynchronousDelivery>(g_pointerIn);
    const QPoint at = control->rect().center();
    QWindowSystemInterface::handleEnterEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, control->mapTo(control->window(), QPointF(at)), control->mapToGlobal(QPointF(at)));
    g_pointerIn = window;
    return true;
}

bool Window_Hover_Away(QWidget* control)
{
    if (!control || !control->window()->windowHandle()) return refused("a hover", control, "no window");
    QWindowSystemInterface::handleLeaveEvent<QWindowSystemInterface::SynchronousDelivery>(control->window()->windowHandle());
    g_pointerIn = nullptr;
    return true;
}
