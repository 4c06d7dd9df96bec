#pragma once
// The accounts window Tform_account (global form_account, caption
// "银行账户"): the bank and cash accounts the income and expense book moves,
// with their balances; add (a unique name), delete, and an edit mode in
// which balances and notes are edited in the grid. Modal; opened by
// Open_Account_Form.
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStyledItemDelegate;
class TDBGrid;
class TDataSource;
class TZQuery;

class Tform_account : public TDialogForm, public Account_Entries {
    Q_OBJECT
public:
    explicit Tform_account(QWidget* parent = nullptr);
    ~Tform_account() override;

    TDBGrid* DBGrid_ZHANG_HU_BIAO = nullptr;
    QCheckBox* CheckBox_Edit_Mode = nullptr;
    QLineEdit* Edit_MING_CHENG = nullptr;
    QLineEdit* Edit_JIN_E = nullptr;
    QLineEdit* Edit_BEI_ZHU = nullptr;
    QPushButton* BitBtn_Add = nullptr;
    QPushButton* BitBtn_Delete = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    TZQuery* ZQuery_ZHANG_HU_BIAO = nullptr;
    TDataSource* Datasource_ZHANG_HU_BIAO = nullptr;

    void BitBtn_AddClick();
    void BitBtn_DeleteClick();
    void CheckBox_Edit_ModeClick();

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void setupColumns();
    QStyledItemDelegate* m_noEditor = nullptr;
    bool m_closed = false;
};

extern Tform_account* form_account;
