#pragma once
// Pictures of windows for a person to look at are no test: a test program
// whose file has them runs them only when started with "--screenshots"
// (on a real display: xvfb-run with QT_QPA_PLATFORM=xcb, the folder named as
// the pictures' class reads it), and otherwise its tests. CTest runs the
// tests only.
//
//     int main(int argc, char** argv) { return Run_Tests_Or_Screenshots<TestX, XScreenshots>(argc, argv); }
#include "support/watched_application.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

// The whole screen into folder/name.png once every window shown has been
// exposed and painted and the window system has caught up with the paint
// (a round trip to it), not after a while.
inline bool Save_Screen(const QString& folder, const QString& name)
{
    QCoreApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (!QTest::qWaitForWindowExposed(top)) return false;
        top->repaint();
    }
    QGuiApplication::sync();
    return QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + name + ".png");
}

template <class Tests, class Screenshots>
int Run_Tests_Or_Screenshots(int argc, char** argv)
{
    Test_Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (argc > 1 && qstrcmp(argv[1], "--screenshots") == 0) {
        Screenshots pictures;
        return QTest::qExec(&pictures, 1, argv);
    }
    Tests tests;
    return QTest::qExec(&tests, argc, argv);
}
