#pragma once
// The automatic backup plan window Tform_auto_backup_set (global
// form_auto_backup_set, caption "自动备份设置"): edits
// "privates/auto_backup.ini" [Backup]; every way of closing it saves the plan
// as the window shows it.
#include "devices/auto_backup.h"
#include "devices/maintenance_dialog.h"
#include "window_base/module_entries.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class Tform_auto_backup_set : public TMaintenanceDialog, public Auto_Backup_Set_Entries {
    Q_OBJECT
public:
    explicit Tform_auto_backup_set(QWidget* parent = nullptr);   // FormCreate
    ~Tform_auto_backup_set() override;

    void CheckBox_Enable_Auto_BackupClick();
    void Edit_Auto_Backup_PathDblClick();
    void BitBtn_Select_PathClick();
    void BitBtn_Open_FolderClick();
    void BitBtn_OKClick();
    // The plan as the window shows it.
    Auto_Backup_Plan Shown_Plan() const;
    // Saves the plan (the close handler runs it on every close).
    void Save_Plan();

    QCheckBox* CheckBox_Enable_Auto_Backup = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit_Auto_Backup_Path = nullptr;
    QPushButton* BitBtn_Select_Path = nullptr;
    QPushButton* BitBtn_Open_Folder = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox_Backup_Time = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QCheckBox* CheckBox_Backups = nullptr;
    QLineEdit* Edit_Backups = nullptr;
    QLabel* Label4 = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadPlan();
    bool m_saved = false;
};

extern Tform_auto_backup_set* form_auto_backup_set;
