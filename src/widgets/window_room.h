#pragma once
// The room a dialog opened over the program may take: the program's main
// window (the whole screen when it is maximised), else the primary screen,
// else 1024 x 768. Dialogs that show lists (returns, held orders, the file
// chooser) size themselves from it.
#include <QRect>

QRect Program_Window_Room();
