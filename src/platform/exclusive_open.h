#pragma once
// Whether a port, device or file can be taken for ourselves right now.
#include <QString>

// True when the name is an existing file or device (not a folder) that can be
// opened and that nobody holds: no exclusive lock on it (flock) and, for a
// serial line, no exclusive mode set by another open (TIOCEXCL, which the
// serial-port layer sets). The name is a path ("/dev/ttyS0",
// "/dev/usb/lp0"); the handle is closed again at once.
bool Can_Open_Exclusively(const QString& name);
