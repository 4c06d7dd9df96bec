#pragma once
// The income and expense book Tform_income_expense (global
// form_income_expense, caption "收支管理"): the list page (entries of a date
// range and kind, with income, expense and difference totals, find, search,
// sort, print, export) and the entry page that adds or edits one entry. An
// entry that names an account moves that account's balance; a new account
// name creates the account. Openers: Open_Income_Expense_Add and
// Open_Income_Expense_List.
#include "reports/income_expense_rules.h"
#include "window_base/kept_document.h"
#include "window_base/list_window.h"
#include "window_base/module_entries.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

class Tform_income_expense : public TListWindow, public Income_Expense_Entries {
    Q_OBJECT
public:
    Tform_income_expense();
    ~Tform_income_expense() override;

    // --- toolbar
    QPushButton* SpeedButton_List = nullptr;
    QPushButton* SpeedButton_Add = nullptr;
    QPushButton* SpeedButton_Edit = nullptr;
    QPushButton* SpeedButton_Delete = nullptr;
    QPushButton* SpeedButton_Find = nullptr;
    QPushButton* SpeedButton_Search = nullptr;
    QPushButton* SpeedButton_Sort = nullptr;
    QPushButton* SpeedButton_Print = nullptr;
    QPushButton* SpeedButton_Export = nullptr;
    QPushButton* SpeedButton_Account = nullptr;
    QPushButton* SpeedButton_All = nullptr;
    // --- list page
    QComboBox* ComboBox_Date = nullptr;
    QDateEdit* DateEdit_Min = nullptr;
    QDateEdit* DateEdit_Max = nullptr;
    QComboBox* ComboBox_Lei_Xing = nullptr;
    QPushButton* BitBtn_Search = nullptr;
    QLabel* Label_SHOU_RU = nullptr;
    QLabel* Label_ZHI_CHU = nullptr;
    QLabel* Label_CHA_E = nullptr;
    QLineEdit* Edit_Shou_Ru = nullptr;
    QLineEdit* Edit_Zhi_Chu = nullptr;
    QLineEdit* Edit_Cha_E = nullptr;
    // --- entry page
    QWidget* TabSheet_Add = nullptr;
    QWidget* Panel_Center = nullptr;
    QRadioButton* RadioButton_Tian_Jia = nullptr;
    QRadioButton* RadioButton_Bian_Ji = nullptr;
    QLineEdit* Edit_MING_CHENG = nullptr;
    QLineEdit* Edit_JIN_E = nullptr;
    QComboBox* ComboBox_Account = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QRadioButton* RadioButton_SHOURU = nullptr;
    QRadioButton* RadioButton_ZHICHU = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_New = nullptr;
    QPushButton* BitBtn_Copy_One = nullptr;
    QPushButton* BitBtn_Close1 = nullptr;

    // The launcher's entry points.
    void Show_List() override;
    void Show_Add() override;
    QWidget* Focus_Target() const override;

    // The account combo: every account, then "[ 添加 ]" last.
    void Reload_Accounts();

    void SpeedButton_ListClick();
    void SpeedButton_AddClick();
    void SpeedButton_EditClick();
    void SpeedButton_AllClick();
    void SpeedButton_PrintClick();
    void BitBtn_SearchClick();
    void BitBtn_SaveClick(const QString& buttonName);
    void BitBtn_Close1Click();
    // Leaving the amount box: the kind follows the sign.
    void Edit_JIN_EExit();
    bool FormKeyDown(QKeyEvent* event) override;

protected:
    QString List_Caption() const override { return QStringLiteral("收支管理"); }
    QList<GridColumnSetup> Grid_Columns() const override;
    void List_After_Open() override;
    void changeEvent(QEvent* event) override;

private:
    void clearEntry();
    void kindChecked(bool expense);
    void accountChosen(int index);
    // The entry the save writes, as the page's boxes hold it.
    Income_Expense_Entry entryOfBoxes() const;
    // The entry whose save's outcome was not known, sent again by the next save.
    Kept_Document<Income_Expense_Entry, Income_Expense_Saved> m_entry;
};

extern Tform_income_expense* form_income_expense;
