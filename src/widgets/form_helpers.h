#pragma once
// Shared operations of windows, list grids, edit boxes and datasets: grid
// column layouts remembered per machine, key filtering of amount boxes, focus
// moves with Enter and the arrows, focus colours, clearing and enabling
// groups of controls, deleting and stepping through rows, reopening a list on
// the same row, emptying a memory dataset, finding a row by several fields,
// pick-list texts, sorting list boxes, hiding page tabs and centring panels.
// They keep no state; each acts on what it is given.
#include "core/dataset.h"
#include "widgets/dbgrid.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

// What the helpers read from the rest of the program. The main window and the
// settings cache install it; the defaults suit tests and windows shown alone.
struct FormHelperEnvironment {
    // Grid_Layout_Remembered (default: the settings cache's value).
    std::function<bool()> gridLayoutRemembered;
    // Width of the main window (default: width of the grid's top-level window).
    std::function<int()> mainWindowWidth;
    // Width of the screen (default: the primary screen's width).
    std::function<int()> screenWidth;
    // The money format (default: Current_Money_Format(), "0.00" until the
    // settings are loaded).
    std::function<QString()> moneyFormat;
};
void Set_Form_Helper_Environment(const FormHelperEnvironment& env);
const FormHelperEnvironment& Form_Helper_Environment();

// ---- grid layouts ("Privates/<owner>.<grid>.ini")

// Component name of the window that owns the grid: the nearest ancestor whose
// object name begins with "form" (letter case ignored), else the grid's
// top-level window's object name.
QString Grid_Owner_Name(const QWidget* grid);
// Full path of the grid's layout file.
QString Grid_Layout_File(const TDBGrid* grid);
// Writes the grid's layout (see the rules in the source); swallows errors.
void Save_Grid_Layout(TDBGrid* grid);
// Reads the layout back; defaults for missing keys.
void Load_Grid_Layout(TDBGrid* grid);

// One column of a list grid's set-up. width > 1: pixels; 0 < width <= 1: a
// share of the grid's viewport width; 0: left as it is.
struct GridColumnSetup {
    QString field;
    QString caption;                  // empty: keep the label
    double width = 0;
    Qt::Alignment alignment = {};     // empty: keep
    QString displayFormat;            // empty: keep
};
// The item columns of a document's line grid, after its own first ones:
// barcode, name, unit, spec and category, with the given widths (the last
// three share `rest`).
QList<GridColumnSetup> Item_Text_Columns(double barcode = 0, double name = 0, double rest = 0);
// Hides every field, then shows and sets up the listed ones (controls
// disabled meanwhile). Fields missing from the dataset are skipped. Then,
// when loadLayout is set and Grid_Layout_Remembered is on, applies the saved
// layout (Load_Grid_Layout). Does nothing when the grid has no columns or its
// dataset is closed.
void Setup_Grid_Columns(TDBGrid* grid, const QList<GridColumnSetup>& columns, bool loadLayout = true);
// The width in pixels of a grid column that shows its title and its widest
// value whole, in the grid's fonts.
int Grid_Column_Width(const TDBGrid* grid, const QString& title, const QString& widest);

// ---- entry fields

// Key filter of amount and quantity boxes: sets key to QChar() when the key
// is to be dropped. Backspace is '\b', Enter '\r'. Uses Money_Format unless
// a format is given.
void Numeric_Key_Filter(const QLineEdit* edit, QChar& key);
void Numeric_Key_Filter(const QLineEdit* edit, QChar& key, const QString& moneyFormat);
// Makes the box an amount or quantity box: every typed key passes
// Numeric_Key_Filter; the box selects its whole text whenever it gets the
// focus (click, Tab, Enter or the program's), a zero the program put there
// gives way to the typing, the keypad's separator types the point, Ctrl
// combinations (Ctrl+A, copy, undo) and the arrows, Delete, Home and End keep
// their editing meaning, and a paste or drop takes a plain number only.
void Install_Numeric_Key_Filter(QLineEdit* edit);
// Enter (when enterMoves and the focused control is no push button) moves the
// focus to the next box of the form in tab order (a text, number, date or
// pick-list box, or a tick; never a button, a grid or a box that only shows),
// and from the last box to the first: a save is never the end of an Enter
// chain. Up/Down move to the previous/next control in tab order (not in a
// combo box). key is a Qt::Key.
void Move_Focus_On_Key(QWidget* form, int key, bool enterMoves);
// Enter, Up and Down typed in the controls (and in the line edit of an
// editable combo box) run Move_Focus_On_Key on the form with Enter moving on;
// Enter is consumed, Up and Down only when they moved the focus.
void Install_Enter_Moves(QWidget* form, const QList<QWidget*>& controls);
// Gives the focus to the control after (or before) from in tab order within
// the form, as Tab (Shift+Tab) does; a control inside from is skipped.
void Focus_Next_Control(QWidget* form, QWidget* from, bool forward);
// True when the key is one a text box edits with (Home, the arrows Left and
// Right, Delete, Backspace, with Shift or Ctrl; End with Shift or Ctrl;
// Shift+Insert and Ctrl+Insert) and the focus is in a text box that can be
// edited and holds text: there the key keeps its editing meaning, whatever
// command a window binds to it (the command stays on its button and its other
// keys). End alone is a window's save key and is never kept, unless endIsCaret
// (a search box whose End command is no save).
bool Text_Box_Keeps_Key(const QKeyEvent* event, bool endIsCaret = false);
// True when the key types a character into a box: printable text or
// Backspace. Tab, Shift+Tab, Enter, Esc and the keys that type nothing do not,
// so a box's character filter lets them go on (Tab moves to the next box).
bool Key_Types_Character(const QKeyEvent* event);
// Sets the control's background colour, except read-only edit boxes, memos
// and combo boxes (a combo counts as read-only when its "readOnly" property
// is true).
void Color_On_Enter(QWidget* control, const QColor& color);
void Color_On_Exit(QWidget* control, const QColor& color);
// Makes an edit box only show its text: read-only, on the button-face colour.
void Show_Only(QLineEdit* edit);
// Empties line edits, combo boxes, text edits and date edits placed directly
// on the container.
void Clear_Inputs(QWidget* container);
// Enables or disables every control placed directly on the container.
void Enable_Children(QWidget* container, bool enabled);

// ---- lists and pick lists
bool Text_In_List(const QString& item, const QString& listText);
bool Line_In_Strings(const QString& item, const QStringList& list);
QString Unique_Lines(const QStringList& list);
QString Combo_Items_Text(const QComboBox* combo);
void Sort_Strings(QListWidget* list);

// ---- datasets
void Confirm_Delete(TDataSet* ds);
void Delete_Record(TDataSet* ds);
void Go_First(TDataSet* ds);
void Go_Last(TDataSet* ds);
void Go_Prior(TDataSet* ds);
void Go_Next(TDataSet* ds);
void Reopen_Query(TZQuery* query);
void Empty_Mem_Dataset(TMemDataset* ds);
bool Locate_By_Fields(TDataSet* ds, const QString& fieldNames, const QString& values);
QString Split_Field(const QString& text, const QString& separator, int index);
int Field_Count(const QString& text, const QString& separator);

// ---- window layout
void Hide_All_Tabs(QTabWidget* pages);
// The narrowest a button may be on a narrow screen: its whole caption
// (without the '&' of its key) and little more than its frame.
int Caption_Width_Of(const QPushButton* b);
// The pair a confirming window ends with, created on the owner: "确定(Enter)",
// the default button, and "取消(Esc)", which Enter does not press.
void Create_OK_Cancel_Buttons(QWidget* owner, QPushButton*& ok, QPushButton*& cancel,
                              const QString& okName = QStringLiteral("BitBtn_OK"),
                              const QString& cancelName = QStringLiteral("BitBtn_Cancel"));
void Center_In_Parent(QWidget* control);
