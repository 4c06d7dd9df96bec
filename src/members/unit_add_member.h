#pragma once
// The quick add-member dialog Tform_add_member (global form_add_member) of
// the sales screen: adds a member, or corrects the sale's member, with the
// member window's checks and save (an edited card number is carried into
// the sale lines, payments and redemptions the same way). It never writes
// the points ratio, the end date or the member price mode.
#include "members/member_save.h"
#include "window_base/dialog_form.h"
#include "window_base/kept_document.h"
#include "window_base/module_entries.h"

#include "core/dataset.h"

#include <QImage>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct Member_Boxes;

class Tform_add_member : public TDialogForm, public Add_Member_Entries {
    Q_OBJECT
public:
    explicit Tform_add_member(QWidget* parent = nullptr);
    ~Tform_add_member() override;

    QLineEdit* Edit_KA_HAO = nullptr;
    QLineEdit* Edit_MI_MA = nullptr;
    QLineEdit* Edit_XING_MING = nullptr;
    QComboBox* ComboBox_XING_BIE = nullptr;
    QComboBox* ComboBox_YUE = nullptr;
    QComboBox* ComboBox_RI = nullptr;
    QCheckBox* CheckBox_NONG_LI = nullptr;
    QComboBox* ComboBox_LEI_XING = nullptr;
    QLineEdit* Edit_ZHE_KOU_LV = nullptr;
    QLineEdit* Edit_JI_FEN = nullptr;
    QLineEdit* Edit_YOU_XIANG = nullptr;
    QLineEdit* Edit_DIAN_HUA = nullptr;
    QLineEdit* Edit_DI_ZHI = nullptr;
    QLineEdit* Edit_BEI_ZHU = nullptr;
    QDateEdit* DateEdit_KAI_KA_RI_QI = nullptr;
    QPushButton* BitBtn_Save = nullptr;
    QPushButton* BitBtn_Save_New = nullptr;
    QPushButton* BitBtn_Close = nullptr;
    // hidden, still saved
    QLineEdit* Edit_JIN_E = nullptr;
    QLineEdit* Edit_CI_SHU = nullptr;
    QComboBox* ComboBox_SHENG_FEN = nullptr;
    QComboBox* ComboBox_CHENG_SHI = nullptr;
    QComboBox* ComboBox_GUO_JIA = nullptr;
    QLineEdit* Edit_YOU_BIAN = nullptr;
    QLineEdit* Edit_IM_HAO = nullptr;
    QCheckBox* CheckBox_MIAN_SHUI = nullptr;
    QCheckBox* CheckBox_Zhuang_Tai = nullptr;
    QCheckBox* CheckBox_Not_Close = nullptr;
    QRadioButton* RadioButton_Tian_Jia = nullptr;
    QRadioButton* RadioButton_Bian_Ji = nullptr;
    TZQuery* ZQuery_HUI_YUAN_BIAO = nullptr;
    TZQuery* ZQuery1 = nullptr;

    // The sales screen's two ways in.
    // Add mode: empty boxes, 0 in the number boxes, birthday "01"-"01".
    void Start_Add() override;
    // Edit mode for the member whose card is exactly the trimmed text; false
    // (and nothing shown) when there is not exactly one.
    bool Start_Edit(const QString& card) override;

    bool Add_Mode() const;
    // Save with the given button's name ("BitBtn_Save", "BitBtn_Save_New");
    // true when the member was saved.
    bool BitBtn_SaveClick(const QString& senderName);
    void Refill_Pick_Combo(QComboBox* combo);

protected:
    void FormShow() override;
    void FormActivate() override;
    bool FormKeyDown(QKeyEvent* event);

private:
    void loadRow();
    Member_Boxes boxes() const;
    void resetBoxes();
    QImage m_picture;
    QString m_loadedPoints;
    // The member whose save's outcome was not known, sent again by the next save.
    Kept_Document<Member_Save_Request, int> m_member;
};

extern Tform_add_member* form_add_member;
