#pragma once
// Key preview: a window sees the keys typed in any of its controls before the
// control does. Only the nearest window that asked for it sees a key: a key
// typed in a module window goes to that window's handler, not to the main
// window's.
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QWidget>
#include <functional>

// The handler returns true to consume the key. The registration ends when the
// window is destroyed.
void Install_Key_Preview(QWidget* window, std::function<bool(QKeyEvent*)> handler);
void Remove_Key_Preview(QWidget* window);

// Runs a function on the chosen events of a control (the event still reaches
// the control). The hook lives as long as the control.
void On_Events(QObject* target, QList<QEvent::Type> types, std::function<void(QEvent*)> run);
