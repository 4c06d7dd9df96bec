// The shared dialogs of the widgets layer that the main window's openers show:
// the filter dialog and the pick-list editor, each with the entry point of
// its openers.
#include "window_base/module_entries.h"
#include "window_base/module_form.h"

#include "widgets/unit_filter.h"
#include "widgets/unit_properties.h"

#include <QLineEdit>

namespace {

class Shell_Filter_Dialog final : public Tform_filter, public Filter_Entries {
public:
    void Set_Caller_Key(const QString& callerKey) override { Edit1->setText(callerKey); }
};

class Shell_Properties_Dialog final : public Tform_properties, public Properties_Entries {
public:
    void Set_List_Name(const QString& listName) override { Edit_Mode->setText(listName); }
};

} // namespace

CORVANE_DIALOG_WINDOW(Shell_Filter_Dialog, form_filter, Filter_Entries)
CORVANE_DIALOG_WINDOW(Shell_Properties_Dialog, form_properties, Properties_Entries)
