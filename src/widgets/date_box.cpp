#include "widgets/date_box.h"

#include "core/value_kinds.h"
#include "widgets/box_kinds.h"
#include "widgets/date_presets.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The characters a typed date is made of.
bool Date_Character(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('/')
        || c == QLatin1Char('.') || c == QLatin1Char(' ');
}

// Longer than any date typed: a scan or a key held down.
constexpr int Longest_Typed_Text = 32;

} // namespace

Date_Box::Date_Box(QWidget* parent) : QDateEdit(parent) { setUp(); }

Date_Box::Date_Box(const QDate& date, QWidget* parent) : QDateEdit(date, parent) { setUp(); }

void Date_Box::setUp()
{
    Setup_Date_Box(this);
    Set_Box_Kind(this, Value_Kind::Date);
    // Up and Down step the day.
    setCurrentSection(QDateTimeEdit::DaySection);
    // The text is edited as text: the caret is not moved to a part of the
    // date, nor a part selected, as the caret moves.
    disconnect(lineEdit(), &QLineEdit::cursorPositionChanged, this, nullptr);
    // The date is what was typed once it is taken (the box left, Enter, a
    // command that uses it), never a day half typed on the way there.
    setKeyboardTracking(false);
    Set_Box_Leave_Rule(this, [this] {
        if (Holds_A_Day()) interpretText();
        return true;
    });
}

QString Date_Box::Typed_Refusal() const { return Box_Value_Refusal(this); }

bool Date_Box::Holds_A_Day() const { return Date_Box_Refusal(text(), minimumDate(), maximumDate()).isEmpty(); }

QDate Date_Box_Day(const QDateEdit* box)
{
    if (!box || box->text().trimmed().isEmpty()) return QDate();
    return box->date();
}

QValidator::State Date_Box::validate(QString& input, int&) const
{
    if (Date_Box_Refusal(input, minimumDate(), maximumDate()).isEmpty()) return QValidator::Acceptable;
    if (input.size() > Longest_Typed_Text) return QValidator::Invalid;
    for (const QChar c : input)
        if (!Date_Character(c)) return QValidator::Invalid;
    return QValidator::Intermediate;
}

// A text that is no day stays as typed, to be refused.
void Date_Box::fixup(QString&) const {}

QDateTime Date_Box::dateTimeFromText(const QString& text) const
{
    const QDate d = Typed_Date(text);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : dateTime();
}

void Date_Box::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A date that is none (a blank too) stays as typed; the window's
        // Enter goes on.
        if (!Holds_A_Day()) {
            event->ignore();
            return;
        }
        QAbstractSpinBox::keyPressEvent(event);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QDateEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    // Characters, Backspace, Delete and the caret's keys edit the text.
    QAbstractSpinBox::keyPressEvent(event);
}

void Date_Box::focusInEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusInEvent(event);
    const Qt::FocusReason r = event->reason();
    if (r != Qt::MouseFocusReason && r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason) selectAll();
}

void Date_Box::focusOutEvent(QFocusEvent* event)
{
    if (!Holds_A_Day()) {
        lineEdit()->event(event);
        QWidget::focusOutEvent(event);
        // A blank that stands is the box's value, left as any other.
        if (Typed_Refusal().isEmpty()) emit editingFinished();
        return;
    }
    QDateEdit::focusOutEvent(event);
}

void Date_Box::hideEvent(QHideEvent* event)
{
    if (!Holds_A_Day()) {
        QWidget::hideEvent(event);
        return;
    }
    QDateEdit::hideEvent(event);
}

bool Date_Box::focusNextPrevChild(bool next) { return QAbstractSpinBox::focusNextPrevChild(next); }
