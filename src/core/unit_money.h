#pragma once
// Small stateless helpers for amounts, number texts and dates: reading what
// the user typed, rounding, formatting with a mask, padding, upper-case
// Chinese money words, and the calendar quarter of a date. None of them
// reports an error: a conversion that fails gives 0, "0", false or the
// caller's text, as each function says.
#include "core/currency.h"

#include <QDateTime>
#include <QString>

// Trims the text; keeps only '+', '-', '.' and the digits '0'..'9' (commas,
// currency signs, letters and inner blanks are dropped) and reads the rest as
// a decimal number ('.' is the point, rounded to four decimals). Empty text,
// nothing left, two points or a sign in the middle give 0.
//   "2,468.50" -> 2468.50, "¥ 12" -> 12, "1e5" -> 15, "12.3.4" -> 0, "-" -> 0
Currency Text_To_Currency(const QString& text);

// Rounds to the given number of decimals, halves away from zero
// (1.005 -> 1.01, -2.5 with 0 places -> -3). Places of 0 or less round to
// whole units; 4 or more leave the amount as it is. Exact over the whole
// Currency range.
Currency Round_Money(int places, Currency amount);

// The amount without its sign.
Currency Abs_Money(Currency amount);

// True when the trimmed text is not empty and holds only '-', '.' and digits.
// Where the sign and the point stand is not checked ("1.2.3" is numeric);
// '+' is not accepted.
bool Is_Numeric(const QString& text);

// Brings a number text to exactly `places` decimals by appending zeros or by
// cutting (never rounding): "1.5",3 -> "1.500"; "1.2345",2 -> "1.23";
// "12.75",0 -> "12". A text without '.' or negative places: unchanged.
// "." alone, or a leading '.' with 0 places, gives "0".
QString Fix_Decimals(const QString& numberText, int places);

// Formats an amount with a format mask. The mask characters:
//   0    a digit, written even when it is a leading or trailing zero;
//   #    a digit, left out when it is a leading or trailing zero;
//   .    the decimal point (the first one counts; always '.', whatever the
//        locale). Placeholders after it give the largest number of decimals,
//        the last '0' after it the smallest; the amount is rounded half away
//        from zero to the largest. The point is written only when decimals
//        are;
//   ,    anywhere before the point: the integer part is grouped by
//        thousands with ','; after the point it is ignored;
//   '…' or "…"  quoted literal text (the quotes are not written);
//   anything else  literal text, written where it stands.
// More integer digits than placeholders go to the leftmost placeholder. A
// negative amount gets '-' in front of the whole result, unless it rounds to
// zero. Examples: "0.00" 2468.5 -> "2468.50"; "#,##0.00" 1234567.891 ->
// "1,234,567.89"; "0.00元" 12 -> "12.00元"; "0.##" 3 -> "3".
// An empty mask gives the plain shortest form ("12.5"); a mask without any
// digit placeholder cannot show an amount and gives "0".
QString Format_Money(const QString& mask, Currency amount);
// The same with the current money format (Current_Money_Format()).
QString Format_Money(Currency amount);
// An amount formatted with the current quantity format.
QString Format_Quantity(Currency amount);

// The money and quantity masks in force ("0.00" until the settings are
// loaded). The settings cache sets them; an empty or blank mask becomes
// "0.00".
QString Current_Money_Format();
QString Current_Quantity_Format();
void Set_Current_Formats(const QString& moneyFormat, const QString& quantityFormat);

// (width - length) blanks in front of the text when width is not 0, the text
// is not empty and its length, counted in UTF-8 bytes, is below width;
// otherwise the text unchanged (never cut).
QString Pad_Left(const QString& text, int width);

// True when the text is a date in the program's short date format
// ("yyyy-MM-dd"; month and day may have one digit; blanks around are allowed).
bool Is_Valid_Date(const QString& text);

// The calendar quarter holding the date: first = its first day at 00:00,
// last = its last day at 23:59:59.999.
void Quarter_Range(const QDateTime& date, QDateTime& first, QDateTime& last);

// The upper-case Chinese money words of an amount text, as receipts and
// slips print them: "1004.56" -> "壹仟零肆元伍角陆分", "105000" ->
// "壹拾万零伍仟元整", "0.05" -> "伍分", "0" -> "零". Text that is empty, not a
// plain number (a grouping comma, a trailing blank, a currency sign) or has
// more than 13 integer digits comes back unchanged. Decimals are worded to
// the 厘 (third decimal); a finer amount is rounded half away from zero to
// three decimals first. A negative amount is worded as its magnitude
// preceded by "负".
QString Amount_In_Chinese_Words(const QString& amountText);
