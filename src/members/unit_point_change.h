#pragma once
// The point redemption dialog Tform_point_change (global form_point_change,
// caption "积分兑换"): points off one member's balance for goods or a gift
// named in free text. One redemption is one transaction (Write_Redemption):
// the points by a relative update, its JI_FEN_DUI_HUAN_BIAO row under the
// card as the member row stores it. Opened by the member records window
// (F2) with the card filled in.
#include "members/member_redemption.h"
#include "window_base/dialog_form.h"
#include "window_base/kept_document.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Tform_point_change : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_point_change(QWidget* parent = nullptr);   // FormCreate
    ~Tform_point_change() override;

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edit_Dui_Huan_Ka_Hao = nullptr;
    QLineEdit* Edit_Dui_Huan_Ji_Fen = nullptr;
    QLabel* Label22 = nullptr;
    QLineEdit* Edit_Dui_Huan_Nei_Rong = nullptr;
    QLabel* Label24 = nullptr;
    QDateEdit* DateEdit1 = nullptr;
    QLabel* LabelInformation1 = nullptr;
    QPushButton* BitBtn_Point_Change = nullptr;
    QPushButton* BitBtn_Point_Change_Cancel = nullptr;

    // The member line for the card box (on every change of the box).
    void Edit_Dui_Huan_Ka_HaoChange();
    // The redemption; true when it was written (the dialog then closes,
    // unless a kept redemption was written while the boxes held another:
    // they stay, and the clerk is told).
    bool BitBtn_Point_ChangeClick();
    bool FormKeyDown(QKeyEvent* event);

protected:
    void FormShow() override;

private:
    // The redemption whose save's outcome was not known, sent again by the next OK.
    Kept_Document<Redemption_Request, Redemption_Result> m_redemption;
};

extern Tform_point_change* form_point_change;
