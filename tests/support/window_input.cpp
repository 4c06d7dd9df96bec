#include "support/window_input.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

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

void Window_Type(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        Window_Key_Click(one.size() == 1 ? Key_Of_Character(one.at(0)) : int(Qt::Key_unknown), Qt::NoModifier, 0, one);
    }
}

namespace {

bool giveKeyboard(QWidget* control)
{
    if (!control) return false;
    QWidget* top = control->window();
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != top) return false;
    if (QApplication::activeWindow() != top) {
        top->activateWindow();
        QApplication::setActiveWindow(top);
        if (!QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 2000)) return false;
    }
    if (control != top && QApplication::focusWidget() != control
        && !(control->focusProxy() && QApplication::focusWidget() == control->focusProxy()))
        control->setFocus(Qt::MouseFocusReason);
    return true;
}

} // namespace

bool Window_Key_Into(QWidget* control, int key, Qt::KeyboardModifiers modifiers)
{
    return giveKeyboard(control) && Window_Key_Click(key, modifiers);
}

void Window_Type_Into(QWidget* control, const QString& text)
{
    if (giveKeyboard(control)) Window_Type(text);
}

bool Window_Click(QWidget* control, QPoint at)
{
    if (!control || !control->isVisible()) return false;
    QWidget* top = control->window();
    QWindow* window = top->windowHandle();
    if (!window) return false;
    if (at == QPoint(-1, -1)) at = control->rect().center();
    const QPoint local = control->mapTo(top, at);
    const QPoint global = control->mapToGlobal(at);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    return true;
}
