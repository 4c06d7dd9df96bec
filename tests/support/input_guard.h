#pragma once
// The input guard of the tests: a key or a mouse button (a press, a release,
// a double click, the pointer moved with a button held) that reaches a
// control without having come through its window from the window system's
// entry fails the running test at once, naming the control and the event (a
// key handed straight to a widget, as QTest::keyClick(widget, ...) or a
// sendEvent or postEvent of a QKeyEvent does, is no key a keyboard types;
// support/window_input.h types and clicks through the window). Outside a
// test function it ends the program the same way. Every test program
// installs it before its main (dialog_guard_install.cpp).
//
// How a key or click is told to have come through its window: the window
// system hands its events to the program's windows as spontaneous events
// (the platform's keys and mouse, support/window_input.h's, the key hold's
// kept keys acting again through the window system's entry). Such an event
// is followed while its window delivers it: a key is the same event object
// at the window, at the control with the focus, on its way up to the
// control's parents and where Qt's own controls hand it on (a grid to its
// cell editor); a click is the window's event translated for the control
// under the pointer, sent before the event loop turns again, and its copies
// on the way up to that control's parents. Events Qt makes itself that no
// window system sent (the shortcut map's shortcut events, focus, enter and
// leave, a pointer move without a button as a window shows or hides under
// it) are neither keys nor buttons here and pass.
//
// A test that holds to how the program treats a key a control is handed
// straight (a key the program itself sends to a control) says so for as long
// as a Straight_Input_Allowed lives.
class Straight_Input_Allowed {
public:
    Straight_Input_Allowed();
    ~Straight_Input_Allowed();
    Straight_Input_Allowed(const Straight_Input_Allowed&) = delete;
    Straight_Input_Allowed& operator=(const Straight_Input_Allowed&) = delete;
};

void Install_Input_Guard();
