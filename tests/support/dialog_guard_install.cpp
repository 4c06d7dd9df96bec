// Linked into every test program on its own (not through the support
// library, whose unreferenced parts the linker leaves out): the dialog guard
// is the service from the program's start, so a box that no test scripted
// fails the test instead of waiting for an answer.
#include "support/dialog_guard.h"

namespace {
const bool installed = (Install_Dialog_Guard(), true);
} // namespace
