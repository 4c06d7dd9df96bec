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
// (Value_Refusal), checked on the keep road (Bind_Keep below) before any
// window keeps the value. A box given no kind is free text (a date box a date,
// a masked line a password).
#include "core/value_kinds.h"

#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;

// Gives the box its kind (the line of a combo or number box stands for that
// box).
void Set_Box_Kind(QWidget* box, Value_Kind kind);
// The box's kind (see above).
Value_Kind Box_Kind(const QWidget* box);
// Whether the box was given a kind where it was made.
bool Box_Kind_Given(const QWidget* box);
// What the box is called in its kind's refusal ("售价" for a price box:
// "售价不能大于9999999。"); by default the kind's own word ("单价"). A box of
// a kind with bounds is named as its caption calls it.
void Set_Box_Refusal_Name(QWidget* box, const QString& name);
// The kind and the name together.
void Set_Box_Kind(QWidget* box, Value_Kind kind, const QString& name);
// A date box whose window says what a blank means (a day of its own, or
// its save's own question) stands blank on the keep road; any other date box
// left blank is asked for a date ("请输入日期，例如 2026-12-31。"). A day that
// does not exist is refused either way.
void Set_Blank_Date_Stands(QWidget* box);

// The text of a box as its window reads it: a line's, a combo box's, a
// number or date box's, a memo's.
QString Box_Value_Text(const QWidget* box);
// The refusal of what the box holds now, by its kind; empty when it stands.
QString Box_Value_Refusal(const QWidget* box);
// Every box under root that the user types into now (enabled, editable, not
// hidden itself; a box on a page not in front counts) holds what its kind
// takes: otherwise the first that does not is refused with its kind's
// message, its page comes forward, it takes the focus with its text
// selected, and the answer is false (nothing is to be stored). A date box
// holds a day that exists within its range (Date_Box_Refusal), or nothing
// where its window lets a blank stand (Set_Blank_Date_Stands); a drop-down
// that takes no typing holds only what it offers.
bool Check_Box_Values(QWidget* root);
// The same for one box.
bool Check_Box_Value(QWidget* box);

// A box whose window takes what was typed into it when the box is left, by
// a rule of its own (the sales window's order, shipping and quantity boxes,
// the line editor's linked boxes): take runs that rule now and says whether
// the value was taken (false: it was refused and told; the box was put back
// or keeps the focus). The window still runs the rule on leaving; a rule
// that finds nothing typed since it last ran takes it (true).
void Set_Box_Leave_Rule(QWidget* box, std::function<bool()> take);
// A command that uses what the boxes hold (a keep, the settle) first takes
// what the box with the focus holds, as leaving it would: its leave rule
// runs now (the focus stays). False when the rule refused the value: the
// command that asked stops. True when the focus is in no box with a rule
// under root.
bool Take_Focused_Box(QWidget* root);

// The keep road: the one road every value typed into a window takes to be
// kept. A keep command (a window's or dialog's save, OK or End that stores
// or accepts what its boxes hold) is bound to its button here, where the
// window is built; a click on it (the mouse, the keyboard, or the window's
// key that clicks it: End, Insert) first takes the box with the focus
// (Take_Focused_Box), then checks every box under scope (Check_Box_Values;
// null: the button's window), and keep runs only when each holds what its
// kind takes: a refusal stops the keep. The base classes bind their own keep
// buttons with it (TDialogForm::Keep_Button, TModuleForm::Keep_Button, the
// list windows' editor foot, the document pages' save buttons).
void Bind_Keep(QAbstractButton* button, QWidget* scope, std::function<void()> keep);
// The same, the scope found at each click (a page that changes).
void Bind_Keep(QAbstractButton* button, std::function<QWidget*()> scope, std::function<void()> keep);
// What a keep button keeps: the page of a page control (a tab widget's) it
// stands on, the nearest, else window.
QWidget* Keep_Page(QWidget* button, QWidget* window);
// Whether the button's click is a keep (bound with Bind_Keep).
bool Is_Keep_Button(const QAbstractButton* button);
// Whether the control taking the focus now (as a box loses it) is a keep
// button: the mouse clicks it. A box left for it leaves its leaving rule to
// the keep, which checks the boxes as they were typed and then runs that
// rule itself, as when the window's key clicks it (the box's rule first
// would refuse or change the boxes the keep is to judge).
bool Focus_Goes_To_Keep();
