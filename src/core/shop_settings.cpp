/*
 * Holds one function-local static; Set_Settings assigns into it, so earlier references see the new
 * values.
 */
#include "core/shop_settings.h"

namespace {

Shop_Settings& current()
{
    static Shop_Settings s;
    return s;
}

} // namespace

const Shop_Settings& Settings() { return current(); }

void Set_Settings(const Shop_Settings& settings) { current() = settings; }

Shop_Settings& Change_Settings() { return current(); }
