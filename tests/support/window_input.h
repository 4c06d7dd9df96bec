#pragma once
// Keys and clicks as a keyboard and a mouse give them: through the window
// system's entry, into the window in front (the box up, else the active
// window), which hands a key to its control with the focus (the program's
// watchers see it on the window first, as a real key) and a click to the
// control under the pointer. Each press and release may carry a stamp
// (milliseconds, as the window system stamps a key as it goes down); 0 is
// none, as for a key the program sends itself.
//
// The functions that name a control take QTest's arguments for a widget as
// they stand (Window_Key_Into for QTest::keyClick, Window_Type_Into for
// keyClicks, Window_Mouse_Click for mouseClick, ...): the control gets the
// keyboard as a click into it gives it (its window made active as a window
// manager makes it, the focus put in it), then the keys go through its
// window; a click goes through the control's window at the control's place.
// What a keyboard or a mouse could not do fails the running test, saying
// why: a control that does not show, is disabled (keys), sits in a window
// behind a box, or is covered at that place by another control (clicks).
// Every test program fails a key or click that reaches a control any other
// way (support/input_guard.h).
#include <QPoint>
#include <QString>
#include <QTest>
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
void Window_Type(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The control gets the keyboard as a click into it gives it (its window
// active, the focus in it), then the key goes through the window. A delay
// (milliseconds) lets the event loop run that long first.
bool Window_Key_Into(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int delay = -1);
bool Window_Key_Into(QWidget* control, char character, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     int delay = -1);
bool Window_Key_Press_Into(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int delay = -1);
bool Window_Key_Press_Into(QWidget* control, char character, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                           int delay = -1);
// (A release goes where the keyboard is: the press may have moved it on.)
bool Window_Key_Release_Into(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                             int delay = -1);
bool Window_Key_Release_Into(QWidget* control, char character, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                             int delay = -1);
// A press, a release or both (QTest's key actions) with the text given.
bool Window_Key_Event_Into(QTest::KeyAction action, QWidget* control, Qt::Key key, const QString& text,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier, int delay = -1);
void Window_Type_Into(QWidget* control, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      int delay = -1);

// The control gets the keyboard now; the key (a press and its release) is
// queued as the window system queues a key typed while the program is busy,
// and taken when the event loop turns next.
bool Window_Key_Later(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      const QString& text = QString());

// A click of the left button at `at` in the control (its centre when none),
// through its window.
bool Window_Click(QWidget* control, QPoint at = QPoint(-1, -1));

// The mouse at `at` in the control (its centre when null), through its
// window: a click, a double click (two clicks in quick succession), a
// button pressed, released, or the pointer moved (with the buttons held).
bool Window_Mouse_Click(QWidget* control, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                        QPoint at = QPoint(), int delay = -1);
bool Window_Mouse_DClick(QWidget* control, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                         QPoint at = QPoint(), int delay = -1);
bool Window_Mouse_Press(QWidget* control, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                        QPoint at = QPoint(), int delay = -1);
bool Window_Mouse_Release(QWidget* control, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                          QPoint at = QPoint(), int delay = -1);
bool Window_Mouse_Move(QWidget* control, QPoint at = QPoint(), int delay = -1);
// The pointer moved onto the control (its centre), as a hover, and away
// from it to a place of its window outside it (or out of the window).
bool Window_Hover(QWidget* control);
bool Window_Hover_Away(QWidget* control);

// The key a character is typed with (digits and Latin letters; the rest as
// an unknown key carrying its text), and the text a key types.
int Key_Of_Character(QChar c);
QString Text_Of_Key(int key, Qt::KeyboardModifiers modifiers);
