#pragma once
// The supplier window Tform_suppliers (global form_suppliers): the list of
// GONG_YING_SHANG_BIAO and the editor of one supplier on TabSheet_Add.
// A supplier is known elsewhere by its name, so names are unique (letter case
// ignored) and an edit carries the name into the items, purchase and sale
// lines that hold the old one, in one transaction with the row.
//
// Openers: Open_Suppliers_List (list page), Open_Suppliers_Add (entry page,
// add mode).
#include "window_base/list_window.h"
#include "window_base/module_entries.h"

#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QStyledItemDelegate;

// The visible columns of a supplier the editor writes.
struct Supplier_Record {
    int id = 0;   // 0: a new supplier
    QString mingCheng, xingMing, xingBie, dianHua, chuanZhen, youXiang, zhangHu, diZhi;
};
// Writes the supplier in one transaction: a new row (ID from the generator,
// SHI_JIAN the server's time), or the edited row with the rename of its
// stored name in SHANG_PIN_BIAO, JIN_HUO_BIAO and XIAO_SHOU_BIAO. Columns
// the editor does not show keep their values. Returns the row's ID.
int Save_Supplier(Connection& c, const Supplier_Record& s);
// True when another supplier (not excludeId) has the name, letter case ignored.
bool Supplier_Name_Taken(Connection& c, const QString& name, int excludeId);

class Tform_suppliers : public TListWindow, public Suppliers_Entries {
    Q_OBJECT
public:
    Tform_suppliers();
    ~Tform_suppliers() override;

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
    QWidget* TabSheet_Add = nullptr;
    QRadioButton* RadioButton_Tian_Jia = nullptr;
    QRadioButton* RadioButton_Bian_Ji = nullptr;
    QLineEdit* Edit_MING_CHENG = nullptr;
    QLineEdit* Edit_XING_MING = nullptr;
    QComboBox* ComboBox_XING_BIE = nullptr;
    QLineEdit* Edit_DIAN_HUA = nullptr;
    QLineEdit* Edit_CHUAN_ZHEN = nullptr;
    QLineEdit* Edit_YOU_XIANG = nullptr;
    QLineEdit* Edit_ZHANG_HU = nullptr;
    QLineEdit* Edit_DI_ZHI = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_New = nullptr;
    QPushButton* BitBtn_Copy_One = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QAction* MenuItem_Send_SMS = nullptr;
    QAction* MenuItem_Supplier_Records = nullptr;

    // The launcher's Open_Suppliers_List and Open_Suppliers_Add.
    void Show_List() override;
    void Show_Add() override;
    QWidget* Focus_Target() const override;

    void SpeedButton_AddClick();
    void SpeedButton_EditClick();
    void SpeedButton_PrintClick();
    void BitBtn_SaveClick(const QString& buttonName);
    void BitBtn_CancelClick();
    // The SMS window for the current supplier's telephone and name.
    void MenuItem_Send_SMSClick();
    // The supply records of the current supplier (this month, no item).
    void MenuItem_Supplier_RecordsClick();

protected:
    QString List_Caption() const override { return QStringLiteral("供应商列表"); }
    QList<GridColumnSetup> Grid_Columns() const override;
    void Status_Panels(QString& first, QString& second) override;

private:
    QList<QLineEdit*> inputs() const;
    void clearInputs();
    QStyledItemDelegate* m_noEditor = nullptr;
};

extern Tform_suppliers* form_suppliers;
