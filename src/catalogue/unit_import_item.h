#pragma once
// The item import window Tform_import_item (global form_import_item, caption
// "批量导入商品资料"): items are pasted in column by column (the barcode
// first) into the staging grid, then "开始导入" writes them all in one
// transaction (catalogue/item_import.h): a known barcode updates its item and
// adds to its stock, any other row becomes a new item, and on request every
// quantity is also written as a stock record. Rows that could not be
// imported stay in the grid with their reason. The item window, when open,
// shows the result; the import does not need it.
#include "catalogue/item_import.h"
#include "window_base/import_staging_form.h"
#include "window_base/kept_document.h"
#include "window_base/module_entries.h"

class QCheckBox;
class QComboBox;
class QLabel;

class Tform_import_item : public TImport_Staging_Form, public Import_Item_Entries {
    Q_OBJECT
public:
    Tform_import_item();
    ~Tform_import_item() override;

    QLabel* Label_CANG_KU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QCheckBox* CheckBox_Chong_Fu = nullptr;
    QCheckBox* CheckBox_Auto_Orders = nullptr;

    void BitBtn_OKClick() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The import the OK writes: the staged rows and the options.
    Item_Import_Request importRequest();
    // The import whose outcome was not known, sent again by the next OK.
    Kept_Document<Item_Import_Request, Item_Import_Result> m_import;
};

extern Tform_import_item* form_import_item;

// The item list's "批量导入(&I)": through the main window (hosted like any
// module window), or on its own when there is none.
void Open_Import_Item_Form();
