#pragma once
// The tests' own money arithmetic, in whole units of 1/10,000 and exact
// fractions: what a sale must come to is worked out here, never with the
// functions under test.
#include "core/currency.h"

#include <cstdint>

namespace Own {

using Raw = std::int64_t;
using Wide = __int128;

inline Raw Raw_Of(Currency c) { return c.raw(); }
inline Raw Raw_Of(double v) { return Currency::fromDouble(v).raw(); }
inline Currency C(Raw r) { return Currency::fromRaw(r); }
inline Raw Unit(int places)
{
    Raw u = 1;
    for (int i = places; i < 4; ++i) u *= 10;
    return u;
}
inline Wide Abs(Wide v) { return v < 0 ? -v : v; }

// n / d rounded half away from zero, in whole units of `unit`.
inline Raw Half_Away(Wide n, Wide d, Raw unit)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const Wide q = (Abs(n) * 2 + d * unit) / (2 * d * unit);
    return Raw(n < 0 ? -q * unit : q * unit);
}
// n / d cut towards zero, in whole units of `unit`.
inline Raw Cut(Wide n, Wide d, Raw unit)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const Wide q = Abs(n) / (d * unit);
    return Raw(n < 0 ? -q * unit : q * unit);
}
// n / d rounded half to even to the 1/10,000 (how every money value is kept).
inline Raw Half_Even(Wide n, Wide d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Wide q = n / d, r = n % d;
    if (r < 0) {
        q -= 1;
        r += d;
    }
    if (r * 2 > d || (r * 2 == d && (q % 2) != 0)) q += 1;
    return Raw(q);
}
inline Raw Round_To(Raw v, int places) { return Half_Away(v, 1, Unit(places)); }
// The shop's rounding types: 0, 1, 2 half away from zero to 2, 1, 0
// decimals; 3, 4, 5 cut to 2, 1, 0 decimals.
inline Raw Round_By_Type(Raw v, int type)
{
    const int places[] = {2, 1, 0, 2, 1, 0};
    if (type < 0 || type > 5) return v;
    return type < 3 ? Half_Away(v, 1, Unit(places[type])) : Cut(v, 1, Unit(places[type]));
}

} // namespace Own
