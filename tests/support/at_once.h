#pragma once
// What a user sees happen at once (a stop, a key that starts nothing, a
// call that hands its work to another thread) is checked by its event; the
// time it took is logged, and only a wait for the work itself exceeds the
// guard. The goals for these times are measured in bench/.
#include <QtGlobal>

inline constexpr qint64 At_Once_Guard_Ms = 10000;
inline bool Happened_At_Once(const char* what, qint64 ms)
{
    qInfo("%s: %lld ms", what, ms);
    return ms < At_Once_Guard_Ms;
}
