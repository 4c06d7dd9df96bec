#pragma once
// Runs a test's steps on a modal window once it is shown: the command that
// opens it (a key on the sales window) starts its own event loop, so the
// steps run from a timer inside it; a window still shown afterwards is
// closed, and the test waits until it is gone.
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <functional>

template <class Window>
void Run_On_Shown_Window(Window*& global, const std::function<void(Window*)>& steps, const std::function<void()>& open)
{
    // Listing held files lets events through before the window shows, and a
    // read as it shows turns the loop inside its showing: the timer waits
    // for it to be on screen, its showing over.
    bool ran = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Window* w = global;
        if (ran || !w || !w->isVisible() || !w->windowHandle() || !w->windowHandle()->isVisible()) return;
        ran = true;
        poll.stop();
        steps(w);
        if (global && global->isVisible()) global->close();
    });
    poll.start();
    open();
    QVERIFY(ran);
    QTRY_VERIFY(!global);
}
