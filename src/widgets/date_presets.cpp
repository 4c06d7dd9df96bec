/*
 * Works out the first and last date of a named range from an index and a day, and fits date boxes
 * and the preset combo to use it. A choice in a bound combo goes from its index through the switch
 * in Apply_Date_Preset to a Date_Range, which is written to the boxes if both of its ends are
 * valid. The switch and the list of captions share one order, so they must be changed together.
 * Setting up a date box also gives it an event filter that measures its least width again when its
 * look changes.
 */
#include "widgets/date_presets.h"
#include "core/unit_money.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

QDate firstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }
QDate lastOfMonth(const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

// Quarter_Range works on date-times, so the day goes in at midnight and just the dates of its two
// ends are kept.
Date_Range quarterOf(const QDate& d)
{
    QDateTime first, last;
    Quarter_Range(QDateTime(d, QTime(0, 0)), first, last);
    return {first.date(), last.date()};
}

// The Monday on or before the day.
QDate mondayOf(const QDate& d) { return d.addDays(1 - d.dayOfWeek()); }

// Keeps a date box at least as wide as its whole date with the calendar's
// button beside it, in whatever font and style it is shown: a crowded row
// squeezes its other controls, never the date ("2026-12-0").
class Whole_Date_Width : public QObject {
public:
    using QObject::QObject;
    // Asks the style how much of a combo box's width is not edit field, then adds the width of a
    // whole date to it. The 400 is a trial width that cancels out: an edit field of 370 leaves 30
    // for the frame and the button, whatever the real box measures.
    static void apply(QDateEdit* box)
    {
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = true;
        opt.frame = box->hasFrame();
        opt.subControls = QStyle::SC_All;
        opt.rect = QRect(0, 0, 400, qMax(box->height(), box->fontMetrics().height() + 8));
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
        const int chrome = opt.rect.width() - field.width();
        // The date, the line edit's margins and the caret.
        const int text = box->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 8;
        box->setMinimumWidth(chrome + text);
    }
    // Returns false so that the box still handles the event itself; the filter just measures
    // again.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::Polish || t == QEvent::FontChange || t == QEvent::StyleChange)
            if (auto* box = qobject_cast<QDateEdit*>(watched)) apply(box);
        return false;
    }
};

} // namespace

QStringList Date_Preset_Names()
{
    // The position of a caption is the index Apply_Date_Preset switches on, and the count must
    // stay equal to Date_Preset_Count.
    return {QStringLiteral("今天"),     QStringLiteral("昨天"),     QStringLiteral("本周"),
            QStringLiteral("上周"),     QStringLiteral("本月"),     QStringLiteral("上月"),
            QStringLiteral("本季"),     QStringLiteral("上季"),     QStringLiteral("过去3天"),
            QStringLiteral("过去7天"),  QStringLiteral("过去30天"), QStringLiteral("过去60天"),
            QStringLiteral("过去90天"), QStringLiteral("本年"),     QStringLiteral("上年"),
            QStringLiteral("前年"),     QStringLiteral("所有")};
}

Date_Range Apply_Date_Preset(int index, const QDate& today)
{
    if (!today.isValid()) return {};
    switch (index) {
    case 0:
        return {today, today};
    case 1:
        return {today.addDays(-1), today.addDays(-1)};
    case 2: {
        // For Wednesday 2026-03-04 the day of the week is 3, so the Monday is 1 - 3 = -2 days
        // away, 2026-03-02, and the range ends on Sunday 2026-03-08.
        const QDate monday = mondayOf(today);
        return {monday, monday.addDays(6)};
    }
    case 3: {
        const QDate monday = mondayOf(today).addDays(-7);
        return {monday, monday.addDays(6)};
    }
    case 4:
        return {firstOfMonth(today), lastOfMonth(today)};
    case 5: {
        // The day before this month's first is the previous month's last, whatever its length and
        // across a year's end: 2026-01-15 gives 2025-12-31, and from it 2025-12-01.
        const QDate to = firstOfMonth(today).addDays(-1);
        return {firstOfMonth(to), to};
    }
    case 6:
        return quarterOf(today);
    case 7: {
        const QDate to = quarterOf(today).from.addDays(-1);
        return {quarterOf(to).from, to};
    }
    case 8:
        // Both ends count, so this range spans four calendar days; the longer ones below have the
        // same extra day.
        return {today.addDays(-3), today};
    case 9:
        return {today.addDays(-7), today};
    case 10:
        return {today.addDays(-30), today};
    case 11:
        return {today.addDays(-60), today};
    case 12:
        return {today.addDays(-90), today};
    case 13:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case 14:
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    case 15:
        return {QDate(today.year() - 2, 1, 1), QDate(today.year() - 2, 12, 31)};
    case 16:
        return {QDate(1999, 1, 1), QDate(9999, 12, 31)};
    default:
        return {};
    }
}

void Apply_Date_Preset(const QComboBox* combo, QDateEdit* from, QDateEdit* to, const QDate& today)
{
    if (!combo) return;
    // With nothing selected the index is -1, which gives an invalid range, and the boxes keep
    // their dates.
    const Date_Range r = Apply_Date_Preset(combo->currentIndex(), today.isValid() ? today : QDate::currentDate());
    if (!r.isValid()) return;
    if (from) from->setDate(r.from);
    if (to) to->setDate(r.to);
}

void Fill_Date_Preset_Combo(QComboBox* combo)
{
    if (!combo) return;
    combo->setEditable(false);
    combo->setProperty("readOnly", true);
    combo->clear();
    combo->addItems(Date_Preset_Names());
    combo->setMaxVisibleItems(Date_Preset_Count);
}

void Setup_Date_Box(QDateEdit* box)
{
    if (!box) return;
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    box->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    Whole_Date_Width::apply(box);
    // The box owns the filter, so it lasts as long as the box does.
    box->installEventFilter(new Whole_Date_Width(box));
}

void Bind_Date_Preset_Combo(QComboBox* combo, QDateEdit* from, QDateEdit* to)
{
    if (!combo) return;
    Fill_Date_Preset_Combo(combo);
    // The boxes may be destroyed before the combo; the pointers then turn null and
    // Apply_Date_Preset passes over that box.
    QPointer<QDateEdit> min(from), max(to);
    // The signal activated comes from the user's choice, also when the same entry is chosen again,
    // and not from setCurrentIndex, so a preset selected by the program leaves the boxes alone.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, min, max](int) {
        Apply_Date_Preset(combo, min.data(), max.data());
    });
}
