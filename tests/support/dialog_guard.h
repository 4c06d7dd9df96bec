#pragma once
// The dialog guard of the tests: where no test scripted the boxes (no
// ScriptedDialogs, no RealDialogs is there), a message, question, input box
// or chooser that reaches the dialog service fails the running test at once,
// naming its kind, caption and text, and opens nothing (a box nobody answers
// would hold the program until CTest's limit); a box while no test function
// runs ends the program the same way. A beep passes. Every test program
// installs the guard before its main (dialog_guard_install.cpp).
//
// Inside a ScriptedDialogs nothing is unexpected: every box is answered from
// its queue or by its stated defaults (a question No or Cancel, an input box
// or chooser cancelled) and recorded, and the test asserts the texts.
//
// Services come and go in any order: once one is gone, the newest of those
// installed before it that is still there is in use again, else the guard.
// (A ScriptedDialogs installs and uninstalls itself so.)
#include "core/dialogs.h"

// The real message boxes for as long as it lives: the test answers them
// itself (it finds the modal box and closes it).
class RealDialogs {
public:
    RealDialogs();
    ~RealDialogs();
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;
};

void Install_Dialog_Guard();
// The guard itself (for a test that looks at which service is in use).
DialogService& Dialog_Guard();

// Used by ScriptedDialogs: a test's service (nullptr: the real one) in use
// from now on, and gone again.
void Install_Test_Dialogs(const void* owner, DialogService* service);
void Uninstall_Test_Dialogs(const void* owner);
