#pragma once
// The birthday reminder Tform_birthday_remind (global form_birthday_remind,
// "生日提醒"): the user picks one day (today, tomorrow, the day after or any
// date); OK reloads the member list named by the target key (hidden Edit1)
// with the members born on that day, in the Gregorian or in the lunar
// calendar, and closes. Opened modally by Open_Birthday_Remind_Form with
// the key: "ZQuery_HUI_YUAN_BIAO" (the member window's list) or "sms" (the
// member picker's list, see Set_Birthday_List_Target).
#include "window_base/dialog_form.h"
#include "window_base/module_entries.h"

#include <QDate>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Tform_birthday_remind : public TDialogForm, public Birthday_Remind_Entries {
    Q_OBJECT
public:
    explicit Tform_birthday_remind(QWidget* parent = nullptr);   // FormCreate
    ~Tform_birthday_remind() override;

    QLabel* Label1 = nullptr;
    QLineEdit* DateEdit1 = nullptr;     // the day, in the short date format
    QLabel* Label2 = nullptr;           // its lunar month and day
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QLineEdit* Edit1 = nullptr;         // hidden: the target key

    // Birthday_Remind_Entries: the opener's target key.
    void Set_Text(const QString& text) override;

    // Today's date (the machine's unless set; tests fix it).
    void Set_Today(const QDate& today);

    void RadioButtonClick(QRadioButton* button);
    void DateEdit1Change();
    // Runs the search; false when it did not (no date: the message, the
    // dialog stays open).
    bool BitBtn_OKClick();

private:
    QDate today() const;
    QDate m_today;
};

extern Tform_birthday_remind* form_birthday_remind;
