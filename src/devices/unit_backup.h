#pragma once
// The backup window Tform_backup (global form_backup, caption "数据备份"):
// a consistent backup of the shop database, either into "backups/" under the
// program folder as "YYYYMMDD_hhmmss.bak" or into a file the user names.
#include "devices/maintenance_dialog.h"
#include "window_base/module_entries.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The name check of a chosen backup file: an absolute path ("/..."), a file
// name of at most 225 bytes with an extension of at most 5 bytes (its dot
// included), no \ / : * ? " < > | in the name, and no "/", "\", ":" or "."
// directly following the same character anywhere in the path.
bool Check_Backup_File_Name(const QString& path);

// The name the file dialog leaves in the box: ".bak" appended when the
// backup-file filter was chosen and the name does not end in ".bak" already.
QString Chosen_Backup_Name(const QString& chosenPath, bool backupFilterSelected);

class Tform_backup : public TMaintenanceDialog, public Backup_Entries {
    Q_OBJECT
public:
    explicit Tform_backup(QWidget* parent = nullptr);   // FormCreate
    ~Tform_backup() override;

    void FormActivate();
    void RadioButton_Backup_To_Default_LocationClick();
    void RadioButton_Backup_To_Special_LocationClick();
    void BitBtn_Select_FileClick();
    void BitBtn_OKClick();

    QRadioButton* RadioButton_Backup_To_Default_Location = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit_Default_File = nullptr;
    QRadioButton* RadioButton_Backup_To_Special_Location = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_Special_File = nullptr;
    QPushButton* BitBtn_Select_File = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Backs up into the target, reports the result, closes the window.
    void backUpTo(const QString& target);
};

extern Tform_backup* form_backup;
