#pragma once
// The tax window Tform_taxes (global form_taxes): the named tax rates of
// SHUI_LV_BIAO on its list page, with the shop's tax type ("价外税" /
// "价内税") and calculation mode ("累加模式" / "累积模式"), and the editor of
// one tax on TabSheet_Add. Items name their taxes (SHUI_LV1 to SHUI_LV3), so
// renaming a tax here renames it in every item, in the same transaction as
// the tax row.
#include "window_base/list_window.h"
#include "window_base/module_entries.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Renames a tax in the three tax slots of every item, letter case ignored.
void Rename_Tax_In_Items(Connection& c, const QString& oldName, const QString& newName);
// Writes a tax rate in one transaction: a new one (id 0; its id drawn
// inside), or the edited one (id) with its old name carried to the new in
// the items; an empty rate text leaves the rate as it is. Returns its id.
int Save_Tax(Connection& c, int id, const QString& oldName, const QString& name, const QString& rateText, const QString& note);

class Tform_taxes : public TListWindow, public Taxes_Entries {
    Q_OBJECT
public:
    Tform_taxes();
    ~Tform_taxes() override;

    void Show_List() override;
    void Show_Add() override;
    QWidget* Focus_Target() const override;

    TDBGrid* DBGrid_SHUI_LV_BIAO = nullptr;
    TZQuery* ZQuery_SHUI_LV_BIAO = nullptr;
    TDataSource* Datasource_SHUI_LV_BIAO = nullptr;
    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Delete = nullptr;
    QPushButton* SpeedButton_Export = nullptr;
    QPushButton* SpeedButton_Print = nullptr;
    QPushButton* SpeedButton_List = nullptr;
    QPushButton* SpeedButton_Search = nullptr;
    QPushButton* SpeedButton_All = nullptr;
    QPushButton* SpeedButton_Sort = nullptr;
    QPushButton* SpeedButton_Locate = nullptr;
    QAction* MenuItem_Add = nullptr;
    QAction* MenuItem_Edit = nullptr;
    QAction* MenuItem_Delete = nullptr;
    QAction* MenuItem_Search = nullptr;
    QAction* MenuItem_Show_All = nullptr;
    QAction* MenuItem_Locate = nullptr;
    QMenu* MenuItem_Go_To = nullptr;
    QAction* MenuItem_Go_To_Fist = nullptr;
    QAction* MenuItem_Go_To_Last = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton_Tax_mode0 = nullptr;
    QRadioButton* RadioButton_Tax_Mode1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* RadioButton_Cal_Mode0 = nullptr;
    QRadioButton* RadioButton_Cal_Mode1 = nullptr;

    QWidget* TabSheet_Add = nullptr;
    QWidget* Panel_Center = nullptr;
    QGroupBox* GroupBox_Add_Tax = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit_MING_CHENG = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_SHUI_LV = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit_BEI_ZHU = nullptr;
    QCheckBox* CheckBox_Edit = nullptr;     // never shown: checked = editing
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_New = nullptr;
    QPushButton* BitBtn_Close1 = nullptr;

    void SpeedButton_AddClick();
    void SpeedButton_EditClick();
    void SpeedButton_ListClick();
    void SpeedButton_AllClick();
    void SpeedButton_LocateClick();
    void SpeedButton_PrintClick();
    // True when saved.
    bool BitBtn_SaveClick(const QString& senderName);
    void BitBtn_Close1Click();
    // A radio button of either group clicked: the settings row takes its value.
    void Tax_Setting_Click(QRadioButton* button);
    void TabSheet_AddShow();

    bool FormKeyDown(QKeyEvent* event) override;

protected:
    QString List_Caption() const override { return QStringLiteral("税率列表"); }
    QList<GridColumnSetup> Grid_Columns() const override;
    void List_After_Open() override;
    void Status_Panels(QString& first, QString& second) override;
    void Page_Shown(QWidget* page) override;
    bool Editor_Focus_Key(QWidget* focus, int key) override;

private:
    void buildEditor();
    void loadTaxSettings();
    void clearEditor();
    Connection& connection() const;
    bool m_loading = false;
};

extern Tform_taxes* form_taxes;
