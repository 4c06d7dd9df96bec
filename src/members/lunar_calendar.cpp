/*
 * Turns a Gregorian day into a lunar one by counting the days since Lunar_Base_Day and taking off
 * month after month from the table until the rest falls inside one. Lunar_Date_Text puts the
 * packed result into words, and the caption and the birthday key are cut from that text. The
 * wording is therefore also a format: a change to 年, 月, the leap mark or the numerals must still
 * suit lunarAfterYear and Lunar_Birthday_Key.
 */
#include "members/lunar_calendar.h"

#include <array>

namespace {

// One lunar year: the lengths of its twelve ordinary months (bit 0 for the
// first month … bit 11 for the twelfth; set: 30 days, clear: 29), the month
// its leap month follows (0: none) and the leap month's length.
struct Lunar_Year_Entry {
    uint16_t monthBits;
    uint8_t leapAfter;
    // Must be 0 in a year without a leap month, since Lunar_Table_Days adds it without looking at
    // leapAfter.
    uint8_t leapDays;
};

constexpr int Lunar_First_Year = 1990;
// The year is not stored but follows from the position, Lunar_First_Year plus the index, so
// entries must stay in order without gaps.
constexpr std::array<Lunar_Year_Entry, 61> Lunar_Years = {{
    {0xF52, 5, 29}, // 1990
    {0xE92, 0, 0}, // 1991
    {0xD26, 0, 0}, // 1992
    {0x52E, 3, 29}, // 1993
    {0xA57, 0, 0}, // 1994
    {0xAD6, 8, 29}, // 1995
    {0x35A, 0, 0}, // 1996
    {0x6D5, 0, 0}, // 1997
    {0xB69, 5, 29}, // 1998
    {0x749, 0, 0}, // 1999
    {0x693, 0, 0}, // 2000
    {0xA9B, 4, 29}, // 2001
    {0x52B, 0, 0}, // 2002
    {0xA5B, 0, 0}, // 2003
    {0xAAE, 2, 29}, // 2004
    {0x56A, 0, 0}, // 2005
    {0xDD5, 7, 29}, // 2006
    {0xBA4, 0, 0}, // 2007
    {0xB49, 0, 0}, // 2008
    {0xD53, 5, 29}, // 2009
    {0xA95, 0, 0}, // 2010
    {0x52D, 0, 0}, // 2011
    {0x55D, 4, 29}, // 2012
    {0xAB5, 0, 0}, // 2013
    {0xBAA, 9, 29}, // 2014
    {0x5D2, 0, 0}, // 2015
    {0xDA5, 0, 0}, // 2016
    {0xE8A, 6, 30}, // 2017
    {0xD4A, 0, 0}, // 2018
    {0xC95, 0, 0}, // 2019
    {0xA9E, 4, 29}, // 2020
    {0x556, 0, 0}, // 2021
    {0xAB5, 0, 0}, // 2022
    {0xADA, 2, 29}, // 2023
    {0x6D2, 0, 0}, // 2024
    {0x765, 6, 29}, // 2025
    {0x725, 0, 0}, // 2026
    {0x64B, 0, 0}, // 2027
    {0x657, 5, 29}, // 2028
    {0xCAB, 0, 0}, // 2029
    {0x55A, 0, 0}, // 2030
    {0x56E, 3, 29}, // 2031
    {0xB69, 0, 0}, // 2032
    {0xF52, 11, 29}, // 2033
    {0xB52, 0, 0}, // 2034
    {0xB25, 0, 0}, // 2035
    {0xD0B, 6, 30}, // 2036
    {0xA4B, 0, 0}, // 2037
    {0x4AB, 0, 0}, // 2038
    {0x2BB, 5, 29}, // 2039
    {0x5AD, 0, 0}, // 2040
    {0xB6A, 0, 0}, // 2041
    {0xDAA, 2, 29}, // 2042
    {0xD92, 0, 0}, // 2043
    {0xEA5, 7, 29}, // 2044
    {0xD25, 0, 0}, // 2045
    {0xA55, 0, 0}, // 2046
    {0xA4D, 5, 30}, // 2047
    {0x4B6, 0, 0}, // 2048
    {0x5B5, 0, 0}, // 2049
    {0x6D2, 3, 30}, // 2050
}};

// Days of the whole table; the day after it is the first one outside.
constexpr int Lunar_Table_Days = [] {
    int days = 0;
    for (const Lunar_Year_Entry& y : Lunar_Years) {
        days += y.leapDays;
        for (int m = 0; m < 12; ++m) days += 29 + ((y.monthBits >> m) & 1);
    }
    return days;
}();
// Stops the build when an edit changes the number of days. It compares the sum alone, so a long
// month swapped with a short one still passes and has to be checked by hand.
static_assert(Lunar_Table_Days == 22295, "the lunar table covers 1990-01-27 to 2051-02-10");

const QDate Lunar_Base_Day(1990, 1, 27);   // lunar 1990, first month, first day

const char16_t* const Lunar_Numeral_Words[] = {u"零", u"一", u"二", u"三", u"四", u"五",
                                         u"六", u"七", u"八", u"九", u"十"};
// n must be 0 to 10; the index is not checked.
QString lunarNumeralWord(int n) { return QString::fromUtf16(Lunar_Numeral_Words[n]); }

const QString Lunar_Out_Of_Range_Text = QStringLiteral("输入越界");
const QString Lunar_Leap_Mark = QStringLiteral("(闰)");

// The part of a lunar text after its year: month words, "月", the leap mark,
// day words.
QString lunarAfterYear(const QString& text)
{
    // Digit words never contain 年, so the first one ends the year. The out-of-range text has none
    // and gives an empty string.
    const qsizetype at = text.indexOf(QStringLiteral("年"));
    return at < 0 ? QString() : text.mid(at + 1).trimmed();
}

// 一 … 十二 back to 1 … 12 (0 when the words are none of them).
int lunarMonthNumber(const QString& words)
{
    // Compares with the words Chinese_Numeral itself produces, so the two cannot drift apart.
    for (int n = 1; n <= 12; ++n)
        if (Chinese_Numeral(2, n) == words) return n;
    return 0;
}

int lunarDayNumber(const QString& words)
{
    for (int n = 1; n <= 30; ++n)
        if (Chinese_Numeral(3, n) == words) return n;
    return 0;
}

QString lunarTwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

QDate Lunar_First_Day() { return Lunar_Base_Day; }
QDate Lunar_Last_Day() { return Lunar_Base_Day.addDays(Lunar_Table_Days - 1); }

uint32_t Lunar_Date_Of(const QDate& date)
{
    if (!date.isValid()) return 0;
    qint64 offset = Lunar_Base_Day.daysTo(date);
    // Past this check the offset lies within the table's days, so the loops below find its month.
    if (offset < 0 || offset >= Lunar_Table_Days) return 0;
    for (int i = 0; i < int(Lunar_Years.size()); ++i) {
        const Lunar_Year_Entry& y = Lunar_Years[size_t(i)];
        const uint32_t year = uint32_t(Lunar_First_Year + i);
        for (int m = 1; m <= 12; ++m) {
            const int length = 29 + ((y.monthBits >> (m - 1)) & 1);
            // Offset 0, 1990-01-27, gives 1990 * 512 + 1 * 32 + 0 + 1 = 1018913. Offset 29 is past
            // the 29 days of that first month, so 0 remains and the day is the first of month 2.
            if (offset < length) return year * 512 + uint32_t(m) * 32 + uint32_t(offset) + 1;
            offset -= length;
            // The leap month comes after the ordinary month of the same number, so it is tried
            // only once that month's days are off. It keeps the number m and differs by the flag
            // alone. A leapAfter of 0 never matches, as m starts at 1.
            if (m == y.leapAfter) {
                if (offset < y.leapDays)
                    return year * 512 + uint32_t(m) * 32 + uint32_t(offset) + 1 + Lunar_Leap_Flag;
                offset -= y.leapDays;
            }
        }
    }
    return 0;
}

uint32_t Lunar_Date_Of(const QDateTime& dateTime) { return Lunar_Date_Of(dateTime.date()); }

bool Is_Leap_Lunar_Month(uint32_t packed) { return (packed & Lunar_Leap_Flag) != 0; }

QString Chinese_Numeral(int mode, int n)
{
    QString text;
    if (mode == 1) {
        while (n > 0) {
            // The last digit comes out first, hence the prepend: 1990 grows as 零, 九零, 九九零, 一九九零.
            text.prepend(lunarNumeralWord(n % 10));
            n /= 10;
        }
        return text;
    }
    if (n <= 0) return text;
    if (n <= 10) return mode == 2 ? lunarNumeralWord(n) : QStringLiteral("初") + lunarNumeralWord(n);
    text = lunarNumeralWord(10);
    if (n % 10 != 0) text += lunarNumeralWord(n % 10);
    // A single ten is not spelled out: 15 stays 十五, while 20 becomes 二十 and 21 becomes 二十一.
    if (n / 10 > 1) text.prepend(lunarNumeralWord((n / 10) % 10));
    return text;
}

QString Lunar_Date_Text(const QDate& date)
{
    const uint32_t packed = Lunar_Date_Of(date);
    // An invalid date ends here too, as its packed value is also 0.
    if (packed == 0) return Lunar_Out_Of_Range_Text;
    return QStringLiteral("农历") + Chinese_Numeral(1, Lunar_Year(packed)) + QStringLiteral("年")
           + Chinese_Numeral(2, Lunar_Month(packed)) + QStringLiteral("月")
           + (Is_Leap_Lunar_Month(packed) ? Lunar_Leap_Mark : QString()) + Chinese_Numeral(3, Lunar_Day(packed));
}

QString Lunar_Date_Text(const QDateTime& dateTime) { return Lunar_Date_Text(dateTime.date()); }

QString Lunar_Date_Caption(const QDate& date) { return lunarAfterYear(Lunar_Date_Text(date)); }

QString Lunar_Date_Caption(const QDateTime& dateTime) { return Lunar_Date_Caption(dateTime.date()); }

QString Lunar_Birthday_Key(const QDate& date)
{
    // Read back from the words, as the reminder shows them.
    const QString t = lunarAfterYear(Lunar_Date_Text(date));
    const qsizetype at = t.indexOf(QStringLiteral("月"));
    const QString monthWords = at < 0 ? QString() : t.left(at);
    QString dayWords = at < 0 ? t : t.mid(at + 1);
    QString leap;
    // The mark must come off before the day is looked up, or lunarDayNumber would find no match.
    // For 二月(闰)初五 the month words are 二 and the day words 初五, giving 2 and 5.
    if (dayWords.startsWith(Lunar_Leap_Mark)) {
        leap = Lunar_Leap_Mark;
        dayWords = dayWords.mid(Lunar_Leap_Mark.size());
    }
    const int month = lunarMonthNumber(monthWords);
    const int day = lunarDayNumber(dayWords);
    // Outside the table both numbers are 0 and both texts empty, which leaves the hyphen alone.
    return ((month ? lunarTwoDigits(month) : QString()) + QStringLiteral("-") + leap + (day ? lunarTwoDigits(day) : QString()))
        .trimmed();
}

QString Lunar_Birthday_Key(const QDateTime& dateTime) { return Lunar_Birthday_Key(dateTime.date()); }
