#pragma once
// Keys and clicks that several windows answer alike: the records windows'
// keys, and a picker opened from a combo.
#include <QList>
#include <functional>

class QAbstractButton;
class QComboBox;
class QKeyEvent;
class QObject;
class QWidget;

// The keys of a records window, pressed without modifiers: F1 clicks the
// search button and Esc the close button (each only while shown and enabled),
// Enter moves on from the filter boxes. True when the key was acted on.
bool Records_Window_Key(QWidget* form, const QKeyEvent* event, QAbstractButton* search, QAbstractButton* close,
                        const QList<QWidget*>& boxes);

// A picker opened from a combo: a click or double click into the combo (or
// its edit line), or the focus brought by its label's key, runs open (for the
// key, once the key is handled). context ends the delayed call.
void On_Combo_Pick(QComboBox* box, QObject* context, std::function<void()> open);
