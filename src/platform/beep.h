#pragma once
// The beep: a short tone on the console speaker where the machine has one,
// otherwise the desktop's bell.
void Platform_Beep(int frequency, int milliseconds);
