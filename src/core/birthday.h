#pragma once
// Birthdays as the employee and member tables store them in SHENG_RI: the
// two-digit month, "-" and the two-digit day, with "农历 " in front of a lunar
// birthday ("05-08", "农历 05-08").
#include <QString>

// The stored text; empty when month or day is blank.
QString Birthday_Text(const QString& month, const QString& day, bool lunar);

struct Birthday_Parts {
    QString month;
    QString day;
    bool lunar = false;
};
// Reads a stored birthday: lunar when it holds "农历" (any letter case of the
// rest); the month is the part before the first "-", the day the part after
// it. An empty text gives empty parts.
Birthday_Parts Parse_Birthday(const QString& stored);
