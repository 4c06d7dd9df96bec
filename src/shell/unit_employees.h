#pragma once
// The employee window Tform_employees (global form_employees): the list of
// YUAN_GONG_BIAO on its list page and the editor of one employee on
// TabSheet_Add. Employees are the program's users: code and password for the
// login, personal data, the largest discount and the commission rate of their
// sales, and the right flags that the rest of the program tests: a check box
// a right of the rights table (core/rights_table.h), placed, captioned and
// written as its row says.
//
// The administrator is the employee with the smallest ID (1 while the table is
// empty): it cannot be deleted, and its code and rights are locked in the
// editor. Saving an edited employee carries its code into the sales lines and
// payments that hold the old code (letter case ignored); the renames, the row,
// its rights and the pick lists of sexes and job titles are written in one
// transaction.
#include "window_base/list_window.h"
#include "window_base/module_entries.h"

#include "core/birthday.h"
#include "core/rights_table.h"
#include "core/currency.h"

#include <QHash>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class Connection;

// The status hint of a right's check box; empty for a right without a hint.
QString Employee_Right_Hint(const Employee_Right& right);

// The administrator's ID: "select Min(ID) from YUAN_GONG_BIAO", 1 when the
// table is empty.
int Administrator_Id(Connection& c);

class Tform_employees : public TListWindow, public Employees_Entries {
    Q_OBJECT
public:
    Tform_employees();
    ~Tform_employees() override;

    // Entry points of the openers: the list page, or the editor page in add
    // mode; both leave add mode set.
    void Show_List() override;
    void Show_Add() override;
    // The code box on the editor page while it is usable, else the grid or
    // the first control of the page.
    QWidget* Focus_Target() const override;

    // --- list page -------------------------------------------------------------------
    TDBGrid* DBGrid_YUAN_GONG_BIAO = nullptr;        // = List_Grid
    TZQuery* ZQuery_YUAN_GONG_BIAO = nullptr;        // = List_Query
    TDataSource* Datasource_YUAN_GONG_BIAO = nullptr; // = List_Source
    QPushButton* SpeedButton_List = nullptr;
    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Delete = nullptr;
    QPushButton* SpeedButton_Locate = nullptr;
    QPushButton* SpeedButton_Search = nullptr;
    QPushButton* SpeedButton_Sort = nullptr;
    QPushButton* SpeedButton_Export = nullptr;
    QPushButton* SpeedButton_Print = nullptr;
    QPushButton* SpeedButton_All = nullptr;
    QPushButton* SpeedButton_Import = nullptr;       // hidden
    QAction* MenuItem_Add = nullptr;
    QAction* MenuItem_Edit = nullptr;
    QAction* MenuItem_Delete = nullptr;
    QAction* MenuItem_Locate = nullptr;
    QAction* MenuItem_Search = nullptr;
    QMenu* MenuItem_Go_To = nullptr;
    QAction* MenuItem_Go_To_First = nullptr;
    QAction* MenuItem_Go_To_Last = nullptr;
    QAction* MenuItem_Send_SMS = nullptr;
    QAction* MenuItem_to_admin = nullptr;
    QAction* MenuItem_Employee_Records = nullptr;
    QAction* MenuItem_Edit_Mode = nullptr;           // hidden, checkable
    QAction* MenuItem_All = nullptr;

    // --- editor page -----------------------------------------------------------------
    QWidget* TabSheet_Add = nullptr;
    QWidget* Panel_Center = nullptr;
    QLineEdit* Edit_DAI_MA = nullptr;
    QLineEdit* Edit_MI_MA = nullptr;
    QLineEdit* Edit_XING_MING = nullptr;
    QComboBox* ComboBox_XING_BIE = nullptr;
    QComboBox* ComboBox_ZHI_WU = nullptr;
    QLineEdit* Edit_YONG_JIN_LV = nullptr;
    QLineEdit* Edit_ZHE_KOU_LV = nullptr;
    QLineEdit* Edit_DIAN_HUA = nullptr;
    QLineEdit* Edit_YOU_XIANG = nullptr;
    QLineEdit* Edit_DI_ZHI = nullptr;
    // never shown, loaded and saved like the others
    QComboBox* ComboBox_SHENG_RI_NIAN = nullptr;
    QComboBox* ComboBox_YUE = nullptr;
    QComboBox* ComboBox_RI = nullptr;
    QCheckBox* CheckBox_NONG_LI = nullptr;
    QComboBox* ComboBox_SHENG_FEN = nullptr;
    QComboBox* ComboBox_CHENG_SHI = nullptr;
    QComboBox* ComboBox_GUO_JIA = nullptr;
    QLineEdit* Edit_YOU_BIAN = nullptr;
    QLineEdit* Edit_IM_HAO = nullptr;
    QLineEdit* Edit_BEI_ZHU = nullptr;
    QCheckBox* CheckBox_Zhuang_Tai = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* SpeedButton_Tian_Jia_Tu_Pian = nullptr;
    QPushButton* SpeedButton_Tian_Jia_Tu_Pian1 = nullptr;
    QRadioButton* RadioButton_Tian_Jia = nullptr;    // add mode
    QRadioButton* RadioButton_Bian_Ji = nullptr;     // edit mode
    // rights
    QGroupBox* GroupBox_Quan_Xian = nullptr;
    QMenu* PopupMenu_Select_CheckBox = nullptr;
    QAction* MenuItem_Select_All_CheckBox = nullptr;
    QAction* MenuItem_Cancel_Select_All_Checkbox = nullptr;
    // bottom panel
    QWidget* Panel3 = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_New = nullptr;
    QPushButton* BitBtn_Copy_One = nullptr;
    QLabel* Label_Bi_Tian = nullptr;

    // The check box of a right column ("Q_XIAO_SHOU_KAI_DAN"), null for an unknown one.
    QCheckBox* Right_Box(const QString& column) const;
    bool Add_Mode() const;
    // The picture of Image1 (null when none).
    QImage Picture() const { return m_picture; }
    void Set_Picture(const QImage& picture);

    // --- commands --------------------------------------------------------------------
    void SpeedButton_ListClick();
    void SpeedButton_AddClick();
    void SpeedButton_EditClick();
    void SpeedButton_DeleteClick() { Delete_Command(); }
    void SpeedButton_LocateClick();
    void SpeedButton_SearchClick() { Search_Command(); }
    void SpeedButton_SortClick() { Sort_Command(); }
    void SpeedButton_ExportClick() { Export_Command(1); }
    void SpeedButton_PrintClick();
    void SpeedButton_AllClick() { Show_All_Command(); }
    void SpeedButton_ImportClick() { Import_Command(); }
    void MenuItem_Send_SMSClick();
    void MenuItem_Employee_RecordsClick();
    void MenuItem_to_adminClick();
    void PopupMenu_DBGridPopup();
    void MenuItem_Edit_ModeClick() { Edit_Mode_Command(MenuItem_Edit_Mode); }

    // Save with the given button's name ("BitBtn_Save", "BitBtn_Save_New",
    // "BitBtn_Copy_One"); true when the employee was saved.
    bool BitBtn_SaveClick(const QString& senderName);
    void BitBtn_CancelClick();
    void TabSheet_AddShow();
    // The rule of the rate boxes when one is left (also run by the save):
    // the text becomes its value in the quantity format; the maximum discount
    // must lie within 0 to 99 (else a message and 0). False when refused.
    bool Edit_YONG_JIN_LVExit(QLineEdit* box);
    void MenuItem_Select_All_CheckBoxClick();
    void MenuItem_Cancel_Select_All_CheckboxClick();
    void PopupMenu_Select_CheckBoxPopup();
    // Refills a pick-list combo from its column of SHU_XING_BIAO followed by
    // Add_Entry_Text, keeping its text.
    void Refill_Pick_Combo(QComboBox* combo);
    // Choosing an entry of a pick-list combo: the last one opens the pick-list editor.
    void Pick_Combo_Select(QComboBox* combo, int index);
    void ComboBox_SHENG_RI_NIANEnter();
    void SpeedButton_Tian_Jia_Tu_PianClick();
    void SpeedButton_Tian_Jia_Tu_Pian1Click() { Set_Picture(QImage()); }

protected:
    QString List_Caption() const override;
    QList<GridColumnSetup> Grid_Columns() const override;
    void List_After_Open() override;
    void Status_Panels(QString& first, QString& second) override;
    bool Delete_Refused() override;
    void Page_Shown(QWidget* page) override;
    bool Editor_Focus_Key(QWidget* focus, int key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildPopupMenu();
    void buildEditor();
    void buildHints();
    void showEditor(bool addMode);
    void updateModeControls();
    void loadCurrentRow();
    // A new row's id and time, drawn for it.
    struct New_Row {
        int id = 0;
        QDateTime at;
    };
    void writeRow(const QString& code, const New_Row* added, int administratorId);
    QString pickColumn(const QComboBox* combo) const;
    Connection& connection() const;

    QHash<QString, QCheckBox*> m_rightBoxes;
    QList<QComboBox*> m_pickCombos;
    QImage m_picture;
    int m_editId = 0;
};

extern Tform_employees* form_employees;
