#pragma once
// The warehouse window Tform_warehouse ("form_warehouse", modal): keeps the
// warehouses of CANG_KU_BIAO (add, rename with its cascade over every copy
// of the name, delete) and pins this machine to one warehouse
// ("Privates/warehouse.ini" [set] locked, warehouse_name), which every
// warehouse box reads (Warehouse_Combo).
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

#include "core/dataset.h"
#include "widgets/dbgrid.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

class Tform_warehouse : public TDialogForm, public Warehouse_Entries {
    Q_OBJECT
public:
    explicit Tform_warehouse(QWidget* parent = nullptr);
    ~Tform_warehouse() override;

    QLabel* Label1 = nullptr;
    TDBGrid* DBGrid_CANG_KU_BIAO = nullptr;
    TDataSource* Datasource_CANG_KU_BIAO = nullptr;
    TZQuery* ZQuery_CANG_KU_BIAO = nullptr;
    TZQuery* ZQuery1 = nullptr;
    QPushButton* BitBtn_Add = nullptr;
    QPushButton* BitBtn_Edit = nullptr;
    QPushButton* BitBtn_Delete = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    QCheckBox* CheckBox_Lock_CANGKU = nullptr;
    QComboBox* ComboBox_CANG_KU = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // Says so and answers false when the name is longer than the warehouse columns take.
    bool Check_Warehouse_Name(const QString& name);
    void BitBtn_AddClick();
    void BitBtn_EditClick();
    void BitBtn_DeleteClick();
    // Checks the pin box's name and fills its list (every warehouse, then an
    // empty entry); run when the box takes the focus.
    void ComboBox_CANG_KUEnter();
    // Writes the pin (a name that is no warehouse is cleared); run when the
    // window goes.
    void Save_Pin();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupColumns();
    void reopen(int keepId);
    // The warehouses listed (trimmed), and whether a name is one of them.
    QStringList listedNames() const;
    bool listed(const QString& name) const;
};

extern Tform_warehouse* form_warehouse;

// "Privates/warehouse.ini".
QString Warehouse_Pin_File();
