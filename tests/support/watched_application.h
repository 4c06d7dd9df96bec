#pragma once
// The application of every test program: an application that knows while it
// delivers an event on its thread (a key, a click, a paint, a timer, a queued
// call, a read's answer) and to which object. What a program's window does
// it does in answer to an event; what a test function does itself (its
// set-up, its read-back, a call into a window) is done outside one. The
// window-thread statement watch (window_thread_watch.h) tells the two apart
// by it.
//
// Every test program's QTEST_MAIN makes a Test_Application: tests/
// CMakeLists.txt compiles each test with watched_main.h included first, which
// has QTEST_MAIN set one up instead of a plain QApplication. A test with a
// main of its own makes one itself, or Watched_Application<its own class>.
#include <QApplication>

class QEvent;
class QObject;

// What every watched application shares: the deliveries under way.
class Watched_Deliveries {
public:
    virtual ~Watched_Deliveries() = default;
    // How many deliveries of events are under way on the calling thread
    // (events delivered while one is handled count each).
    static int Delivering();
    // The object the innermost of them is delivered to (null when none, or
    // when it is gone meanwhile), and the event's type.
    static QObject* Delivered_To();
    static int Delivered_Type();

protected:
    static void Enter(QObject* receiver, const QEvent* event);
    static void Leave();
};

template <class App>
class Watched_Application : public App, public Watched_Deliveries {
public:
    Watched_Application(int& argc, char** argv) : App(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override
    {
        Enter(receiver, event);
        struct Left {
            ~Left() { Leave(); }
        } left;
        return App::notify(receiver, event);
    }
};

using Test_Application = Watched_Application<QApplication>;
