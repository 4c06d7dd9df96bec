/*
 * Holds one replaceable opener in a function-local static, created on first use, and forwards
 * calls to it.
 */
#include "devices/tax_dialog_link.h"

namespace {
Tax_Dialog_Opener& opener()
{
    static Tax_Dialog_Opener o;
    return o;
}
} // namespace

void Set_Tax_Dialog_Opener(Tax_Dialog_Opener o) { opener() = std::move(o); }

bool Open_Tax_Dialog(TZQuery* taxList, bool edit)
{
    if (!opener()) return false;
    opener()(taxList, edit);
    return true;
}
