#pragma once
// The boxes of a member editor (the member window's editor page and the
// quick add-member dialog name them alike): creating the boxes both begin
// with, loading a member row into them, reading what they hold for the save,
// and the card check both apply before a save (their pick combos:
// window_base/pick_lists.h).
#include "members/member_rules.h"
#include "members/member_save.h"

#include <QImage>
#include <QList>
#include <QString>

class Connection;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QWidget;
class TDataSet;

struct Member_Boxes {
    QLineEdit* card = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* sex = nullptr;
    QComboBox* month = nullptr;
    QComboBox* day = nullptr;
    QCheckBox* lunar = nullptr;
    QComboBox* level = nullptr;
    QLineEdit* discount = nullptr;
    QLineEdit* pointsRatio = nullptr;   // null: the editor has none (never written)
    QLineEdit* points = nullptr;
    QLineEdit* balance = nullptr;
    QLineEdit* times = nullptr;
    QLineEdit* phone = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* address = nullptr;
    QLineEdit* imNumber = nullptr;
    QLineEdit* postcode = nullptr;
    QComboBox* city = nullptr;
    QComboBox* province = nullptr;
    QComboBox* country = nullptr;
    QCheckBox* taxExempt = nullptr;
    QCheckBox* active = nullptr;
    QLineEdit* note = nullptr;
    QDateEdit* openingDate = nullptr;
};

// Fills the boxes from the current row. A member without a birthday shows
// none. Returns the row's picture (null when it has none).
QImage Load_Member_Boxes(const Member_Boxes& b, TDataSet& row);

// What the boxes hold. The points are read only when adding or when their
// box no longer shows loadedPoints; the lunar mark only when its box is
// visible; the opening date only when its box is visible.
Member_Values_Typed Read_Member_Boxes(const Member_Boxes& b, bool adding, const QString& loadedPoints,
                                      const QImage& picture);

// Binds the text boxes to their columns of HUI_YUAN_BIAO (widgets/text_limits.h).
void Bind_Member_Text_Columns(const Member_Boxes& b);

// The number boxes after an add or a save: 0 in their formats, birthday "01"-"01".
void Reset_Member_Number_Boxes(const Member_Boxes& b);

// The boxes both editors begin with, in this tab order, created on parent:
// Edit_KA_HAO, Edit_MI_MA, Edit_XING_MING, ComboBox_XING_BIE, ComboBox_YUE
// ("01".."12"), ComboBox_RI ("01".."31"), CheckBox_NONG_LI ("农历") and
// ComboBox_LEI_XING. Returns the birthday row: month "月" day "日" and the
// lunar mark (captions on parent).
QHBoxLayout* Make_Member_Head_Boxes(QWidget* parent, QLineEdit*& card, QLineEdit*& password, QLineEdit*& name,
                                    QComboBox*& sex, QComboBox*& month, QComboBox*& day, QCheckBox*& lunar,
                                    QComboBox*& level);

// The card check before a save, read off the window's thread
// (Read_Waiting): on a refusal the message is shown, a card box holding
// text is emptied and takes the focus. True when refused or when the clerk
// gave the read up (nothing changed then).
bool Member_Card_Refused(QWidget* window, QLineEdit* cardBox, bool adding, int editId);

// The members of a card (Members_With_Card) read off the window's thread
// (Read_Waiting): false when the clerk gave the read up (found untouched).
bool Read_Members_With_Card(QWidget* window, const QString& card, QList<Member_Card_Row>& found);
