#pragma once
// The member import window Tform_import_member (global form_import_member,
// caption "批量导入会员资料"): members are pasted in column by column (the
// card first) into the staging grid, then "开始导入" adds every member whose
// card is new, in one transaction (members/member_import.h). Rows that were
// not imported stay in the grid with their reason. The member window, when
// open, shows the result; the import does not need it.
#include "window_base/import_staging_form.h"
#include "window_base/module_entries.h"

class Tform_import_member : public TImport_Staging_Form, public Import_Member_Entries {
    Q_OBJECT
public:
    Tform_import_member();
    ~Tform_import_member() override;

    void BitBtn_OKClick() override;
};

extern Tform_import_member* form_import_member;

// The member window's "批量导入(&I)": through the main window, or on its own
// when there is none.
void Open_Import_Member_Form();
