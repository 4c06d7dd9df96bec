#pragma once
// Key preview: a window sees the keys typed in any of its controls before the
// control does. Only the nearest window that asked for it sees a key: a key
// typed in a module window goes to that window's handler, not to the main
// window's.
#include <QKeyEvent>
#include <QWidget>
#include <functional>

// The handler returns true to consume the key. The registration ends when the
// window is destroyed.
void Install_Key_Preview(QWidget* window, std::function<bool(QKeyEvent*)> handler);
void Remove_Key_Preview(QWidget* window);
