#pragma once
// The member card prompt Tform_select_member_card (global
// form_select_member_card): the cashier swipes or types a card; OK hands the
// trimmed number to the open sale's member find, which reports everything
// that follows, and closes.
#include "window_base/dialog_form.h"

class QLineEdit;
class QLabel;
class QPushButton;

class Tform_select_member_card : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_select_member_card(QWidget* parent = nullptr);   // FormCreate
    ~Tform_select_member_card() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit_Card_Id = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

    void BitBtn_OKClick();
    void BitBtn_CancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern Tform_select_member_card* form_select_member_card;
