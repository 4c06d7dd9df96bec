#pragma once
// What the user types or clicks, as the event loop delivers it: the events
// a window that must not change while work runs drops (a document being
// written, a long step of work with its progress window). Painting, timers,
// the results of reads and the program's own closes are none of them.
#include <QEvent>

bool Is_User_Input_Event(QEvent::Type type);
