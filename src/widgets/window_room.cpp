/*
 * Gives dialogs the frame rectangle of the first visible main window, passing over a hidden one or
 * a screen reporting an empty area.
 */
#include "widgets/window_room.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

QRect Program_Window_Room()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) && top->isVisible()) return top->frameGeometry();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        if (!screen->availableGeometry().isEmpty()) return screen->availableGeometry();
    return QRect(0, 0, 1024, 768);
}
