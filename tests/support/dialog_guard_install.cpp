// Linked into every test program on its own (not through the support
// library, whose unreferenced parts the linker leaves out): the dialog guard
// is the service from the program's start, so a box that no test scripted
// fails the test instead of waiting for an answer; the input guard fails a
// key or click that reaches a control without coming through its window.
#include "support/dialog_guard.h"
#include "support/input_guard.h"

namespace {
const bool installed = (Install_Dialog_Guard(), Install_Input_Guard(), true);
} // namespace
