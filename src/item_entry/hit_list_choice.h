#pragma once
// The choice made in the live hit list under a barcode box (the sales window,
// returns, count sheets, transfers, purchase orders).
#include <QString>

class QListWidget;

// What the box takes for the hit list's current entry: "@-" and the entry's
// item id. Empty when nothing is chosen; an empty list is hidden.
QString Chosen_Hit_Entry(QListWidget* list);
