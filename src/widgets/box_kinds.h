#pragma once
// The kind of value a box edits (core/value_kinds.h), given where the box is
// made:
//
//     Edit_Discount = Make<QLineEdit>(this, "Edit_Discount", Value_Kind::Money);
//
// (widgets/widget_factory.h), by the input box's InputKind, by the field a
// grid's cell edits. The kind carries the box's rule: whether a scanner's
// burst goes in (widgets/key_burst_guard.h refuses it in every other box,
// with the kind's message), and what a value typed into it may be
// (Value_Refusal), checked by the window before it keeps the value
// (Check_Box_Values). A box given no kind is free text (a date box a date,
// a masked line a password).
#include "core/value_kinds.h"

#include <QString>

class QWidget;

// Gives the box its kind (the line of a combo or number box stands for that
// box).
void Set_Box_Kind(QWidget* box, Value_Kind kind);
// The box's kind (see above).
Value_Kind Box_Kind(const QWidget* box);
// Whether the box was given a kind where it was made.
bool Box_Kind_Given(const QWidget* box);

// The text of a box as its window reads it: a line's, a combo box's, a
// number or date box's, a memo's.
QString Box_Value_Text(const QWidget* box);
// The refusal of what the box holds now, by its kind; empty when it stands.
QString Box_Value_Refusal(const QWidget* box);
// Every box under root (shown or not) holds what its kind takes: otherwise
// the first that does not is refused with its kind's message, takes the
// focus with its text selected, and the answer is false (nothing is to be
// stored).
bool Check_Box_Values(QWidget* root);
// The same for one box.
bool Check_Box_Value(QWidget* box);
