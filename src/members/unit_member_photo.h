#pragma once
// The member photo window Tform_member_photo (global form_member_photo,
// caption "会员照片"): the picture of the member the open sale holds
// (Open_Sale::Sale_Member), so that the cashier can check the card's owner.
// It reads the sale's member row and writes nothing.
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

class QLabel;
class QPushButton;

class Tform_member_photo : public TDialogForm, public Member_Photo_Entries {
    Q_OBJECT
public:
    explicit Tform_member_photo(QWidget* parent = nullptr);   // FormCreate
    ~Tform_member_photo() override;

    QLabel* Image1 = nullptr;
    QPushButton* Button_Close = nullptr;

    // Loads the sale member's picture (empty box when there is none).
    void Load_Member_Picture();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern Tform_member_photo* form_member_photo;
