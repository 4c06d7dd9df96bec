#pragma once
// The restore window Tform_restore (global form_restore, caption "数据还原"):
// puts a backup back in place of the shop database, from the list of
// backups in "backups/" under the program folder or from a file the user
// names; it also deletes backups of that list. The opener hands it
// the backup names (without folder and extension) through List_Backups.
#include "devices/maintenance_dialog.h"
#include "window_base/module_entries.h"

#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;

// The message of a restore refused while other tills are attached.
extern const QString Restore_Other_Tills_Text;

// The file a list entry stands for: "backups/" + entry + ".bak".
QString Default_Backup_File(const QString& entry);

class Tform_restore : public TMaintenanceDialog, public Restore_Entries {
    Q_OBJECT
public:
    // Entry point of the opener: the backup files it may restore.
    void List_Backups(const QStringList& files) override;
    explicit Tform_restore(QWidget* parent = nullptr);   // FormCreate
    ~Tform_restore() override;

    void FormShow();
    void FormActivate();
    void RadioButton_Restore_From_Default_LocationClick();
    void RadioButton_Restore_From_Special_LocationClick();
    void BitBtn_Delete_ItemClick();
    void BitBtn_Delete_AllClick();
    void BitBtn_Select_FileClick();
    void BitBtn_OKClick();

    QRadioButton* RadioButton_Restore_From_Default_Location = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* BitBtn_Delete_Item = nullptr;
    QPushButton* BitBtn_Delete_All = nullptr;
    QMenu* PopupMenu_Delete = nullptr;
    QAction* MenuItem_Delete_Select = nullptr;
    QAction* MenuItem_Delete_All = nullptr;
    QRadioButton* RadioButton_Restore_From_Special_Location = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_Special_File = nullptr;
    QPushButton* BitBtn_Select_File = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Restores from the file, reports the result; the window closes unless
    // the restore was refused before anything was copied.
    void restoreFrom(const QString& file);
    bool m_shown = false;
};

extern Tform_restore* form_restore;
