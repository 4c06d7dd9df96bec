#pragma once
// How report values become text: number masks, date masks and the plain
// text of a value without a format.
#include <QString>
#include <QVariant>

// Formats a number with a mask of '0' (digit always shown), '#' (digit shown
// when significant), '.' (decimal point, whatever the locale), ',' (thousands
// grouping) and literal text ("0.00元", quoted text too). "pos;neg;zero"
// gives separate masks for negative numbers (shown without sign) and zero.
// Rounds half away from zero. An empty mask gives the plain text. The value
// may be any number, a Currency or a numeric text; ok is false (and the plain
// text is returned) for anything else.
QString Report_Format_Number(const QString& mask, const QVariant& value, bool* ok = nullptr);
// A date or date-time value with a mask of QDateTime (yyyy MM dd HH mm ss).
QString Report_Format_Date(const QString& mask, const QVariant& value);
// The text of a value without a format: dates "yyyy-MM-dd", date-times
// "yyyy-MM-dd HH:mm:ss", money without trailing zeros, null as "".
QString Report_Plain_Text(const QVariant& value);
// Plain decimal digits of a number ("-1234.5", never an exponent); empty
// when the value is not a number.
QString Report_Decimal_Text(const QVariant& value);
