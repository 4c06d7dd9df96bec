// Linked into every test program on its own (as dialog_guard_install.cpp):
// the window-thread statement watch looks from the program's start.
#include "support/window_thread_watch.h"

namespace {
const bool installed = (Install_Window_Thread_Watch(), true);
} // namespace
