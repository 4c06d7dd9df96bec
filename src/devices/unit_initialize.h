#pragma once
// The data initialisation window Tform_initialize (global form_initialize,
// caption "数据初始化"): empties the ticked kinds of shop data after three
// confirmations, and sets each cleared table's id generator back to the
// highest id that is left.
#include "devices/maintenance_dialog.h"
#include "window_base/module_entries.h"
#include "core/connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;

// One kind of data the window offers, in processing order.
struct Initialize_Entry {
    const char* checkBox;   // component name
    const char* caption;
    const char* table;
};
constexpr int Initialize_Entry_Count = 28;
const std::array<Initialize_Entry, Initialize_Entry_Count>& Initialize_Entries();

// Clears the named tables (processed in the order of Initialize_Entries; a
// table that does not exist is skipped) in one transaction: rows whose
// SHI_JIAN lies in [from, to] go (a table without SHI_JIAN keeps its rows),
// SHU_XING_BIAO loses every row, YUAN_GONG_BIAO keeps its lowest ID, clearing
// XIAO_SHOU_BIAO also clears ZHI_FU_BIAO in the range and asks the four
// counter questions. Once the transaction is committed the generators are set
// back to the highest remaining values (a missing generator is skipped).
// Raises DbError when a statement fails: nothing is changed then.
void Initialize_Data(Connection& c, const QStringList& tables, const QDateTime& from, const QDateTime& to);

class Tform_initialize : public TMaintenanceDialog, public Initialize_Window_Entries {
    Q_OBJECT
public:
    explicit Tform_initialize(QWidget* parent = nullptr);   // FormCreate
    ~Tform_initialize() override;

    void FormShow();
    void FormDblClick();
    void CheckBox_Select_AllClick();
    void CheckBox_HUI_YUAN_BIAOClick();
    void MenuItem_Select_All_CheckBoxClick();
    void MenuItem_Cancel_Select_All_CheckboxClick();
    void BitBtn_OKClick();
    void BitBtn_BackupClick();

    // The 28 table check boxes in the order of Initialize_Entries.
    QList<QCheckBox*> Table_Check_Boxes;
    QCheckBox* Check_Box(const QString& name) const;
    QCheckBox* CheckBox_HUI_YUAN_BIAO = nullptr;
    QCheckBox* CheckBox_Ji_Fen_Dui_Huan_Biao = nullptr;
    QCheckBox* CheckBox_Select_All = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ComboBox_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QPushButton* BitBtn_Backup = nullptr;
    QMenu* PopupMenu_Select_CheckBox = nullptr;
    QAction* MenuItem_Select_All_CheckBox = nullptr;
    QAction* MenuItem_Cancel_Select_All_Checkbox = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_shown = false;
};

extern Tform_initialize* form_initialize;
