// The shared dialogs of the foundation that the main window's openers show:
// the filter dialog and the pick-list editor.
#include "shell/module_form.h"

#include "foundation/unit_filter.h"
#include "foundation/unit_properties.h"

CORVANE_DIALOG_FORM(Tform_filter, form_filter)
CORVANE_DIALOG_FORM(Tform_properties, form_properties)
