#pragma once
// The pick-list combos of the editors (sex, level, job title, city ...):
// editable combos whose entries are a stored pick list (widgets/
// unit_properties.h) with the add entry Add_Entry_Text last. Each names its
// list in its "pickColumn" property.
#include <QHash>
#include <QList>
#include <QString>
#include <QPair>
#include <QStringList>
#include <functional>

class Connection;
class QObject;
class QComboBox;

// Makes each combo a pick combo of its list (the "pickColumn" property),
// appends it to combos, lets window watch its events and makes choosing an
// entry run chosen.
void Setup_Pick_Combos(QObject* window, const QList<QPair<QComboBox*, const char*>>& picks, QList<QComboBox*>& combos,
                       const std::function<void(QComboBox* combo, int index)>& chosen);

// The list a pick combo shows ("" for none).
QString Pick_Column(const QComboBox* combo);

// Fills the combo again from its stored list (the typed text stays): read
// off the window's thread (widgets/window_fill.h), filled when read.
void Refill_Pick_List_Combo(QComboBox* combo);

// What a save stores of the pick combos: each combo is filled again from its
// list as stored now (the typed text stays), and its entries (the typed one
// among them) go into lists under the combo's list name.
void Add_Typed_Pick_Lists(Connection& c, const QList<QComboBox*>& combos, QHash<QString, QStringList>& lists);

// The combo's last entry Add_Entry_Text was chosen: the combo's text is
// emptied (its entries too when clearEntries), the pick-list window opens on
// the combo's list, and the combo is filled again from the stored list.
// False (nothing done) for any other entry.
bool Pick_Add_Entry_Chosen(Connection& c, QComboBox* combo, int index, bool clearEntries = false);
