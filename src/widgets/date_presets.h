#pragma once
// The date-range presets of the dated list windows ("今天", "本月", "上季",
// "所有" ...). Every window that filters by date offers them in a read-only
// combo beside its two date boxes ("从" and "到"); choosing an entry fills
// both boxes with the range it names and runs no search. The rule lives here
// once for the whole program.
//
// The entries, by index (the order is part of the contract):
//   0 今天     today .. today
//   1 昨天     yesterday .. yesterday
//   2 本周     Monday on or before today .. the Sunday after it
//   3 上周     the Monday a week before that .. the Sunday before this week
//   4 本月     first .. last day of this month
//   5 上月     first .. last day of the previous month
//   6 本季     first .. last day of this calendar quarter
//   7 上季     first .. last day of the previous quarter
//   8 过去3天  today - 3 .. today
//   9 过去7天  today - 7 .. today
//  10 过去30天 today - 30 .. today
//  11 过去60天 today - 60 .. today
//  12 过去90天 today - 90 .. today
//  13 本年     1 January .. 31 December of this year
//  14 上年     1 January .. 31 December of the previous year
//  15 前年     1 January .. 31 December of the year before that
//  16 所有     1999-01-01 .. 9999-12-31
// Weeks begin on Monday and are counted from today's date, so a week that
// straddles New Year is one week.
#include <QDate>
#include <QStringList>

class QComboBox;
class QDateEdit;

struct Date_Range {
    QDate from;
    QDate to;
    bool isValid() const { return from.isValid() && to.isValid(); }
};

constexpr int Date_Preset_Count = 17;
// The index of "本月", the preset the dated windows start with.
constexpr int Date_Preset_This_Month = 4;
// The index of "所有" (1999-01-01 .. 9999-12-31), the last preset.
constexpr int Date_Preset_All = Date_Preset_Count - 1;

// The captions of the presets, in combo order.
QStringList Date_Preset_Names();

// The range of a preset on the given day. An index outside 0..16 gives an
// invalid range.
Date_Range Apply_Date_Preset(int index, const QDate& today);

// The preset combo's selection handler: writes the range of the combo's
// selected entry into the two date boxes (nothing for no selection). Today
// is the local machine's date unless given.
void Apply_Date_Preset(const QComboBox* combo, QDateEdit* from, QDateEdit* to, const QDate& today = QDate());

// Fills the combo with the presets and makes it a pick-only list.
void Fill_Date_Preset_Combo(QComboBox* combo);

// Gives a date box the program's short date format ("yyyy-MM-dd"), a
// calendar drop-down and the full range of dates the presets use. Every
// date box of the program is a Date_Box (widgets/date_box.h), which runs it
// as it is made and takes dates typed as text.
void Setup_Date_Box(QDateEdit* box);

// Fills the combo (Fill_Date_Preset_Combo) and makes choosing an entry apply
// it to the two boxes.
void Bind_Date_Preset_Combo(QComboBox* combo, QDateEdit* from, QDateEdit* to);
