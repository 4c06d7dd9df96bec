#pragma once
// Keys and clicks as a keyboard and a mouse give them: through the window
// system's entry, into the window in front (the box up, else the active
// window), which hands a key to its control with the focus (the program's
// watchers see it on the window first, as a real key) and a click to the
// control under the pointer. Each press and release may carry a stamp
// (milliseconds, as the window system stamps a key as it goes down); 0 is
// none, as for a key the program sends itself.
#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;
class QWindow;

// The window a key typed now goes to; nullptr when none shows.
QWindow* Keyboard_Window();

// One press or release (type: QEvent::KeyPress or QEvent::KeyRelease) into
// the window in front. False when no window takes keys.
bool Window_Key(int type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString(),
                quint64 stamp = 0, bool autoRepeat = false);

// A press and its release; the text is the key's own (a digit, a letter,
// "\r" for Enter) unless given.
bool Window_Key_Click(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint64 stamp = 0,
                      const QString& text = QString());

// The characters, one press and release each, with no pass of the event loop
// between them and no stamps (a scanner's burst as the program reads it).
void Window_Type(const QString& text);

// The control gets the keyboard as a click into it gives it (its window
// active, the focus in it), then the key goes through the window.
bool Window_Key_Into(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Window_Type_Into(QWidget* control, const QString& text);

// A click of the left button at `at` in the control (its centre when none),
// through its window.
bool Window_Click(QWidget* control, QPoint at = QPoint(-1, -1));

// The key a character is typed with (digits and Latin letters; the rest as
// an unknown key carrying its text), and the text a key types.
int Key_Of_Character(QChar c);
QString Text_Of_Key(int key, Qt::KeyboardModifiers modifiers);
