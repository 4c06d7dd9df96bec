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
    // the box's range.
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
};
