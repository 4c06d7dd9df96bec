#pragma once
// The module windows of the program, one row a window: what the main window
// needs to open, list, place, refresh and enable it, and what the lower
// layers need of it. The launcher (its gate), the menu bar (its entries and
// its "显示窗口" entry), the home panel (its buttons and letter keys), the
// main window's placing, refreshing and enabling and the search dialog (its
// tables) read this table; a new window is one row here plus its own files
// (see ARCHITECTURE.md, "A new module window"). A window's right is a right
// of the rights table (core/rights_table.h), which the employee editor reads.
//
// The search dialog sits in a layer below the shell: it has a small registry
// of its own (widgets/unit_search.h, Register_Search_Table) that this table
// fills when the program's library is loaded.
#include "window_base/module_form.h"
#include "window_base/picker_targets.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Tform_main;

using Module_Opener = std::function<void(Tform_main&)>;

// One entry of the menu bar that opens the window. A menu lists its entries
// where the menu builder names them (shell/main_menu.cpp, Module_Entry); an
// entry it does not name comes at the end of its menu.
struct Module_Menu_Entry {
    const char* menu;       // the menu's object name ("MenuItem_Items")
    const char* name;       // the entry's object name ("MenuItem_Add_Item")
    const char* caption;
    Module_Opener open;
    bool hidden = false;
};

// One button of the home panel's navigation page, in its group, with its
// letter key; the buttons of a group come in the table's order, before the
// group's own (backup, help).
struct Module_Home_Button {
    const char* group;      // "GroupBox_Items"
    const char* name;       // "SpeedButton_Add_Item"
    const char* caption;    // "添加商品(&A)"
    const char* hint;
    int key;                // Qt::Key_A
    Module_Opener open{};
};

// One statement a window's opening still sends on the window's thread: the
// statement (a regular expression over its whole text, its blanks as one),
// and why it stays small in a shop of any size.
struct Module_Opening_Statement {
    const char* shape = nullptr;
    const char* why = nullptr;
};

// What a window's opening still asks of the engine on the window's thread.
// Nothing by default; each statement is named here with why it is small,
// and what else the opening does there says why it does.
struct Module_Opening_Reads {
    std::vector<Module_Opening_Statement> statements{};
    // Why the opening starts transactions there (each start writes the
    // database's header page to the disk); null: it starts none (its
    // statements are small reads, core/lookup_statements.h, Read_Small).
    const char* transactions = nullptr;
    // Why the opening commits a change there (a row written, a definition);
    // null: it commits none.
    const char* commits = nullptr;
    // Why the opening defines, changes or drops a database object there;
    // null: it does none.
    const char* definitions = nullptr;
};

struct Module_Window_Row {
    const char* component;  // its component name and global ("form_items")
    const char* window;     // its class, registered by CORVANE_MODULE_WINDOW in its unit
    const char* entries;    // its entry points (window_base/module_entries.h)
    // What the launcher asks before it opens it. A right is a row of the
    // rights table (core/rights_table.h: its column of YUAN_GONG_BIAO, its
    // box in the employee editor); the table's rows name it as a Right_Name,
    // so that a right the rights table lacks does not compile.
    Module_Gate gate{};
    std::vector<Module_Menu_Entry> menu{};
    const char* show_entry = nullptr;    // its "显示窗口" entry, or null
    const char* show_caption = nullptr;
    std::vector<Module_Home_Button> home{};
    // Placed in Panel1 again when the main window is resized, refreshed by
    // Refresh_Module_Forms, disabled by Enable_Module_Forms(false): null, or
    // the reason it is left out.
    const char* not_placed = nullptr;
    const char* not_refreshed = nullptr;
    const char* not_enabled = nullptr;
    // The search dialog's tables whose list this window shows.
    QStringList search_tables{};
    // The item picker's keys whose target this window (or a dialog of its
    // own) registers while it opens the picker.
    std::vector<Picker_Key> picker_keys{};
    // How the window is opened plainly: the fit test looks at every window
    // opened so, and the table's test opens every row so.
    Module_Opener open{};
    // Opened so (until its lists are there) the window asks nothing of the
    // engine on its own thread, where a busy disk or a big shop would hold
    // it, but what is declared here: each statement with why it is small, and
    // why it starts transactions, commits a change or changes a definition
    // there, if it does. tests/shell/test_opening_reads opens it on a shop
    // and on one ten times larger and fails on a statement read more rows of
    // in the larger.
    Module_Opening_Reads opening_reads{};
};

// The table, in the order of the "显示窗口" menu. Tests may add a row (and
// take it away again) before they build a main window.
std::vector<Module_Window_Row>& Module_Windows();
// The row of a component name (any letter case); null when none.
const Module_Window_Row* Module_Window(const QString& component);
// The table's entries of the search dialog written into its registry again
// (a test that added a row with a table).
void Register_Module_Search_Tables();
