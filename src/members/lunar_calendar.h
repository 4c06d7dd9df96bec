#pragma once
// The Chinese lunar calendar of the lunar years 1990 to 2050 (Gregorian
// 1990-01-27 to 2051-02-10), from a built-in table: the lunar date of a day,
// its text in Chinese words and the lunar "MM-DD" key that a stored lunar
// birthday ("农历 MM-DD") is compared with. Pure functions: no database,
// file or window.
//
// A packed lunar date is year * 512 + month * 32 + day, plus 2,097,152
// (bit 21) for a day of the leap month that follows the month; 0 for a day
// outside the table.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>

constexpr uint32_t Lunar_Leap_Flag = 1u << 21;
// The first and last Gregorian days the table covers.
QDate Lunar_First_Day();
QDate Lunar_Last_Day();

// The packed lunar date of the day (the time of day does not count); 0
// outside the table.
uint32_t Lunar_Date_Of(const QDate& date);
uint32_t Lunar_Date_Of(const QDateTime& dateTime);
bool Is_Leap_Lunar_Month(uint32_t packed);
inline int Lunar_Year(uint32_t packed) { return int((packed >> 9) & 0xFFF); }
inline int Lunar_Month(uint32_t packed) { return int((packed >> 5) & 0xF); }
inline int Lunar_Day(uint32_t packed) { return int(packed & 0x1F); }

// A number in Chinese words. mode 1 (year): one word per digit (1990 一九九零,
// 0 gives nothing); mode 2 (month): 一 … 十, 十一, 十二; mode 3 (day): 初一 …
// 初十, 十一 … 十九, 二十, 二十一 … 三十.
QString Chinese_Numeral(int mode, int n);

// "农历" + year words + "年" + month words + "月" + "(闰)" in a leap month +
// day words, e.g. 农历二零二三年二月(闰)初五; "输入越界" outside the table.
QString Lunar_Date_Text(const QDate& date);
QString Lunar_Date_Text(const QDateTime& dateTime);
// The text after the year (二月(闰)初五); empty outside the table.
QString Lunar_Date_Caption(const QDate& date);
QString Lunar_Date_Caption(const QDateTime& dateTime);
// The lunar month and day as MM-DD with two digits each, "(闰)" before the
// day in a leap month (02-(闰)05); "-" outside the table.
QString Lunar_Birthday_Key(const QDate& date);
QString Lunar_Birthday_Key(const QDateTime& dateTime);
