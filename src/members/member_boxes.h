#pragma once
// The boxes of a member editor (the member window's editor page and the
// quick add-member dialog name them alike): loading a member row into them
// and reading what they hold for the save.
#include "members/member_save.h"

#include <QImage>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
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
