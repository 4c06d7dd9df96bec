#pragma once
// The tax entry dialog Tform_add_tax (global form_add_tax): a name, a rate
// and a note, written straight into the caller's tax list (the settings
// window's ZQuery_SHUI_LV_BIAO): a new row when CheckBox_Edit is unchecked,
// the current row when it is checked. Names are unique in SHUI_LV_BIAO
// without regard to letter case.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TZQuery;

class Tform_add_tax : public QDialog {
    Q_OBJECT
public:
    explicit Tform_add_tax(QWidget* parent = nullptr);
    ~Tform_add_tax() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit_MING_CHENG = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_SHUI_LV = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit_BEI_ZHU = nullptr;
    QCheckBox* CheckBox_Edit = nullptr;       // checked: edit the current row
    QCheckBox* CheckBox_Not_Close = nullptr;  // stay open for the next entry
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

    // The list the dialog writes into (set by the caller).
    TZQuery* Tax_List = nullptr;

    // OK: checks the name, appends or edits the row, posts; false when
    // refused (the dialog stays open then).
    bool BitBtn_OKClick();
    void BitBtn_CancelClick();
};

// The dialog while it exists (nullptr otherwise).
extern Tform_add_tax* form_add_tax;
