#pragma once
// The program's calendar date box: every window makes its date boxes as
// Date_Box (Make<Date_Box>(parent, "DateEdit1")), never as a bare QDateEdit.
//
// It shows a date as the program writes dates ("2026-02-28", Setup_Date_Box,
// widgets/date_presets.h) with a calendar to choose from, and takes a date
// typed as it is shown, as text: "2026-02-28", "2026-2-28", "2026/02/28" or
// "20260228" (Typed_Date, core/value_kinds.h). Typing goes in as the keys
// come (no part of the date is skipped to and no key is dropped but a
// letter). What was typed becomes the box's date when it is taken: the box
// left, Enter, or a command that uses the boxes while it has the focus (its
// leave rule, Take_Focused_Box); a day half typed on the way is never its
// date. A text that is no day ("2026-02-30", "2026-13-01", half a date)
// stays as it was typed, also then, the date stays the one before, and the
// keep road refuses the text with its message (Date_Box_Refusal): a date box
// never holds another date than the one typed.
//
// A box emptied stays blank (its date stays the one before, never shown
// again by itself) and the keep road asks for a date ("请输入日期，例如
// 2026-12-31。"), unless its window says what a blank means
// (Set_Blank_Date_Stands, widgets/box_kinds.h): the member's opening date
// and the income or expense's date are today, the hand-over's bounds now,
// and the purchase order's save asks for its date itself. The window reads
// such a box's day with Date_Box_Day.
//
// Tab leaves the box (it does not walk the parts of the date); Enter, Tab
// or the focus in from the keyboard select the whole date, so a date typed
// replaces it; Up and Down step the day as before.
#include <QDate>
#include <QDateEdit>
#include <QString>

class Date_Box : public QDateEdit {
    Q_OBJECT
public:
    explicit Date_Box(QWidget* parent = nullptr);
    explicit Date_Box(const QDate& date, QWidget* parent = nullptr);

    // What the box holds now refused: empty when its text is a day within
    // the box's range (or blank, where a blank stands).
    QString Typed_Refusal() const;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void setUp();
    // The text is a day within the range (not blank, not half a date).
    bool Holds_A_Day() const;
};

// The day a date box holds as typed: invalid while its text is blank (its
// date() is then still the one before); its date otherwise.
QDate Date_Box_Day(const QDateEdit* box);
