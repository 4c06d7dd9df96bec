#pragma once
// The search dialog (form_search, "查询"): narrows a list window's list query
// to the rows in which any of the chosen columns contains a typed text, sorted
// ascending or descending on the query's first field.
//
// The dialog serves the tables registered for it (Register_Search_Table);
// the caller names its table in ComboBox1 (the
// caller key) and the dialog rewrites that table's list query in the target
// list window. The typed text goes into the statement only as a bound
// parameter: a quote in it is searched for like any other character.
//
// The list windows live in other folders: each registers itself as a list
// target under its component name (Register_List_Target) and the dialogs find
// it there; a window that is not open is never touched.
#include "core/dataset.h"

#include <QDialog>
#include <QString>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;

// ---- list targets

// What the shared dialogs use of a list window.
struct ListTarget {
    TZQuery* query = nullptr;                  // its list query; nullptr: the window is not open
    QComboBox* warehouseCombo = nullptr;       // ComboBox_CANG_KU1 of the item window
    QAbstractButton* showAllButton = nullptr;  // SpeedButton_All (reloads the whole list)
    // Opens the narrowed list query as the window runs a search (off its
    // thread); empty: the query is opened here.
    std::function<void()> openSearch;
    // The window counts a search's rows itself, off its thread, once the
    // first rows are shown: the statement carries no count of every row
    // (which would hold the first rows back until every one is found).
    bool countsItself = false;
};
using ListTargetResolver = std::function<ListTarget()>;
// Registers (or, with an empty resolver, removes) the list window known by
// its component name ("Form_Items", "form_members", ...).
void Register_List_Target(const QString& componentName, ListTargetResolver resolver);
// The registered window's parts; an empty target when none is registered or
// the window is not open.
ListTarget Find_List_Target(const QString& componentName);

// The tables the dialog serves: the list window the search dialog rewrites
// for a caller key ("SHANG_PIN_BIAO" -> "form_items"). The table of module
// windows (shell/module_windows.h) registers its windows' tables when the
// program starts; an empty name takes a table out.
void Register_Search_Table(const QString& tableKey, const QString& componentName);
// The registered window's component name; empty for an unknown key.
QString Search_Target_Window(const QString& tableKey);

// ---- the dialog

class Tform_search : public QDialog {
    Q_OBJECT
public:
    explicit Tform_search(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QListWidget* CheckListBox1;
    QRadioButton* RadioButton_Asc;
    QRadioButton* RadioButton_Desc;
    QCheckBox* CheckBox_Select_All;
    QComboBox* ComboBox1;            // hidden: the caller key
    QPushButton* BitBtn_OK;
    QPushButton* BitBtn_Cancel;
    QMenu* PopupMenu_CheckListBox;
    QAction* MenuItem_Select_Item;   // hidden
    QAction* MenuItem_Cancel_Item;   // hidden
    QAction* MenuItem_Separator;     // hidden
    QAction* MenuItem_Select_All;
    QAction* MenuItem_Cancel_All;

    // The query the caller filled the columns from. Searched when the key's
    // own list window is not open (the settings window's tax table).
    TZQuery* SourceQuery = nullptr;

    // Caller protocol helpers: one entry per column label, ticked.
    void AddColumn(const QString& displayLabel, bool ticked = true);
    bool IsTicked(int index) const;
    void SetTicked(int index, bool ticked);

    // Handlers.
    void FormDblClick();
    void CheckBox_Select_AllClick();
    void MenuItem_Select_AllClick();
    void MenuItem_Cancel_AllClick();
    void MenuItem_Select_ItemClick();
    void MenuItem_Cancel_ItemClick();
    void BitBtn_OKClick();
    void BitBtn_CancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setAllTicks(bool ticked);
};

// The dialog while it is shown (nullptr otherwise).
extern Tform_search* form_search;

// The caller protocol of the list windows' search buttons: opens the list
// query when closed (its rows read off the window's thread as a command's
// read, Open_Waiting; given up, or a paged list its window has not opened,
// no dialog), offers the display labels of its visible fields from
// firstField on (1 for the list windows, 0 for the settings window's tax
// table), all ticked, ascending order, the table key, and shows the dialog
// modally; frees it afterwards.
// The hidden column a paged list's search statement counts its rows in
// (every row carries the count of all; the list's row count reads it).
inline const QString Search_Count_Field = QStringLiteral("LIST_ROWS");

void Open_Search_Dialog(TZQuery* listQuery, const QString& tableKey, int firstField = 1);
