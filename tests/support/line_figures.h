#pragma once
// A line figure (a quantity, a price, a rate, an amount) written as a plain
// number in a test, as a money column holds it: four decimals, half to even.
#include "core/currency.h"

inline Currency D(double v) { return Currency::fromDouble(v); }
