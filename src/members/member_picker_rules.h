#pragma once
// The member picker's list as one statement: the base the last command chose
// (all active members, a search text, a level, a sex, a range of ids, the
// members of a birthday) and at most one spending threshold. Every typed
// value is a bound parameter; a typed number is read first and only a number
// reaches the statement.
#include "core/currency.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

struct Member_Picker_Filter {
    enum Base { Active, Search, Level, Sex, Range, Birthday };
    Base base = Active;
    QString text;                 // the search text, level or sex
    qint64 minId = 0, maxId = 0;  // Range
    QString gregorianKey;         // Birthday: "03-15"
    QString lunarKey;             // Birthday: "02-16" (stored as "农历 02-16")
    int thresholdBox = 0;         // 0: none; 1 to 4: the box whose condition is in force
    Currency threshold;
};

struct Member_Picker_Statement {
    QString sql;      // the list: Member_Picker_List_Columns, ordered by ID
    QString where;    // its condition alone (for other reads of the same rows)
    QVariantMap params;
};

// The columns the list reads: what the grid shows, and the phone for the
// SMS choice (hidden).
const QString& Member_Picker_List_Columns();

// The columns a search text is looked for in: the columns the grid shows,
// the row number aside (never the password, the phone or the search code).
const QStringList& Member_Picker_Search_Columns();
// The column of a threshold box (1 消费金额, 2 当前积分, 3 消费次数,
// 4 消费数量); empty for any other number.
QString Member_Picker_Threshold_Column(int box);

Member_Picker_Statement Member_Picker_Sql(const Member_Picker_Filter& filter);

// A threshold box's text as an amount: blanks around, thousands commas and
// a leading sign allowed ("1,000.50", "-3", ".5"); an empty box is 0.
// Anything else is no number (nullopt).
std::optional<Currency> Parse_Picker_Threshold(const QString& text);
// The message for a threshold box that holds no number.
QString Picker_Threshold_Message(const QString& text);
// An answer of the number range: a whole number, or 0 when it is not one.
qint64 Parse_Picker_Range_Answer(const QString& text);
