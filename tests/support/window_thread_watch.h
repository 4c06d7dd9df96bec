#pragma once
// The window-thread statement watch of the tests: a statement, a fetch of
// its rows or a transaction that the program's thread of windows sends to
// the database client in answer to an event (a key, a click, a paint, a
// timer, a queued call: whatever a window does, it does so) fails the
// running test at once, naming the window, the event and the statement. A
// window sends nothing to the engine on its own thread: there a stopped or
// busy server would hold every window. The watch stands on Engine_Call_Watch
// (core/engine_watch.h), which sees every call to the client whatever road
// it takes; every test program installs it before its main
// (window_thread_watch_install.cpp).
//
// What a test does itself outside an event (its set-up, its read-back, a
// window's entry point called directly) is not seen: only Test_Application
// (watched_application.h) says an event is delivered, and a QApplication of
// another kind fails the test at its first call. A test's own statements
// made inside an event (a timer of its own, the answer of a scripted box
// that reads the database) are its own under Test_Own_Statements.
//
// What is left to move off the thread is listed in one place,
// window_thread_exceptions.cpp: each entry the window, the statement and
// who moves it.
//
// With CORVANE_WINDOW_THREAD_LOG naming a file, nothing fails: every call
// the watch would refuse without its list of exceptions is appended there
// (the program, the test, the window, the kind of call, the statement), to
// make the list again from what is left. With CORVANE_WINDOW_THREAD_STACK set,
// the first one ends the program with its stack printed.
#include <vector>

// One statement the window's thread may still send, until it is moved off.
// A transaction goes with its statements: its start is judged with the
// statement that follows it, its commit or rollback with the last one it
// ran.
struct Window_Thread_Exception {
    const char* statement;   // a regular expression over the whole statement (blanks as one, any case)
    const char* window;      // the window and the command or opening that sends it
    const char* owner;       // who moves it off the window's thread
};
const std::vector<Window_Thread_Exception>& Window_Thread_Exceptions();

// The test's own statements while it lives, on this thread, even inside an
// event.
class Test_Own_Statements {
public:
    Test_Own_Statements();
    ~Test_Own_Statements();
    Test_Own_Statements(const Test_Own_Statements&) = delete;
    Test_Own_Statements& operator=(const Test_Own_Statements&) = delete;
};

// Installs the watch on the calling thread (the program's main thread), once.
void Install_Window_Thread_Watch();
