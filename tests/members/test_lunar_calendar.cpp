// The lunar calendar: the table of cases the reminder relies on, the number
// words, and every day of the table against ICU's Chinese calendar, which
// starts five months a day off (new moons close to midnight); the corrected
// years 2022, 2032 and 2050 agree with it.
#include "members/birthday_remind.h"
#include "members/lunar_calendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QtTest>
#include <memory>

namespace {

// Checks the lunar date functions in two ways: against fixed answers for chosen days, and day by
// day over the whole table against ICU. For the second, ours() unpacks the packed number and
// Icu_Chinese converts the same day through ICU, both into this struct, so one comparison covers
// year, month, day and leap mark. The fixed tables hold the wording, the packed number and the
// limits, where a day outside the table has an answer of its own instead of a date.
struct Icu_Lunar {
    int year = 0, month = 0, day = 0;
    bool leap = false;
    bool operator==(const Icu_Lunar&) const = default;
};

class Icu_Chinese {
public:
    // The calendar takes ownership of the time zone it is given, so the shared GMT zone is cloned
    // first. If ICU reports a failure the pointer is cleared, and ok() tells the caller.
    Icu_Chinese()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_cal.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                  icu::Locale("zh_CN@calendar=chinese"), status));
        if (U_FAILURE(status)) m_cal.reset();
    }
    bool ok() const { return m_cal != nullptr; }
    // Needs ok() to be true, as the calendar is used without a check. Each call sets the time
    // afresh, so the days may come in any order.
    Icu_Lunar of(const QDate& d)
    {
        UErrorCode status = U_ZERO_ERROR;
        // Noon of the day, in China's time (the calendar's own reckoning).
        const double ms = double(QDateTime(d, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()) - 8.0 * 3600 * 1000;
        m_cal->setTime(ms, status);
        Icu_Lunar r;
        // ICU counts its extended years from 2637 BC: 4627 less 2637 gives 1990. Its months start
        // at 0, hence the 1 added below.
        r.year = m_cal->get(UCAL_EXTENDED_YEAR, status) - 2637;
        r.month = m_cal->get(UCAL_MONTH, status) + 1;
        r.leap = m_cal->get(UCAL_IS_LEAP_MONTH, status) != 0;
        r.day = m_cal->get(UCAL_DATE, status);
        return r;
    }

private:
    std::unique_ptr<icu::Calendar> m_cal;
};

Icu_Lunar ours(const QDate& d)
{
    const uint32_t p = Lunar_Date_Of(d);
    return {Lunar_Year(p), Lunar_Month(p), Lunar_Day(p), Is_Leap_Lunar_Month(p)};
}

} // namespace

// Qt Test fills a table from each slot ending in _data and runs the slot of the same name once for
// every row.
class TestLunarCalendar : public QObject {
    Q_OBJECT
private slots:
    void cases_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        auto row = [](const char* name, QDate d, const char* text, const char* caption, const char* key) {
            QTest::newRow(name) << d << QString::fromUtf8(text) << QString::fromUtf8(caption) << QString::fromUtf8(key);
        };
        row("first day", QDate(1990, 1, 27), "农历一九九零年一月初一", "一月初一", "01-01");
        row("day before", QDate(1990, 1, 26), "输入越界", "", "-");
        // The leap mark stands before the day in the key, so the fifth of a leap second month,
        // 02-(闰)05, differs from 02-05 of the plain month before it.
        row("leap second month", QDate(2023, 3, 26), "农历二零二三年二月(闰)初五", "二月(闰)初五", "02-(闰)05");
        row("30-day leap month", QDate(2017, 8, 21), "农历二零一七年六月(闰)三十", "六月(闰)三十", "06-(闰)30");
        row("leap eleventh month", QDate(2033, 12, 22), "农历二零三三年十一月(闰)初一", "十一月(闰)初一", "11-(闰)01");
        row("last day", QDate(2051, 2, 10), "农历二零五零年十二月二十九", "十二月二十九", "12-29");
        row("day after", QDate(2051, 2, 11), "输入越界", "", "-");
        row("2022 corrected", QDate(2022, 7, 29), "农历二零二二年七月初一", "七月初一", "07-01");
        row("2032 corrected", QDate(2032, 6, 8), "农历二零三二年五月初一", "五月初一", "05-01");
        row("2050 third month 29 days", QDate(2050, 4, 20), "农历二零五零年三月二十九", "三月二十九", "03-29");
        row("2050 leap third month", QDate(2050, 4, 21), "农历二零五零年三月(闰)初一", "三月(闰)初一", "03-(闰)01");
        row("2050 leap third month 30th", QDate(2050, 5, 20), "农历二零五零年三月(闰)三十", "三月(闰)三十", "03-(闰)30");
        row("tenth day", QDate(2025, 3, 9), "农历二零二五年二月初十", "二月初十", "02-10");
        row("twentieth day", QDate(2025, 3, 19), "农历二零二五年二月二十", "二月二十", "02-20");
        row("reminder day", QDate(2025, 3, 15), "农历二零二五年二月十六", "二月十六", "02-16");
    }
    void cases()
    {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(QString, key);
        QCOMPARE(Lunar_Date_Text(day), text);
        QCOMPARE(Lunar_Date_Caption(day), caption);
        QCOMPARE(Lunar_Birthday_Key(day), key);
        // The time of day does not count.
        QCOMPARE(Lunar_Date_Text(QDateTime(day, QTime(23, 59, 59))), text);
        QCOMPARE(Lunar_Date_Of(QDateTime(day, QTime(0, 0))), Lunar_Date_Of(QDateTime(day, QTime(23, 59))));
    }

    // A packed date is year * 512 + month * 32 + day, which leaves five bits for the day and four
    // for the month. For 1990-01-27 that is 1018880 + 32 + 1 = 1018913. Zero stands for a day
    // outside the table and for an invalid date.
    void packed()
    {
        QCOMPARE(Lunar_Date_Of(QDate(1990, 1, 27)), 1018913u);
        QCOMPARE(Lunar_Date_Of(QDate(1990, 1, 27)), 1990u * 512 + 1 * 32 + 1);
        QCOMPARE(Lunar_Date_Of(QDate(1990, 1, 26)), 0u);
        QCOMPARE(Lunar_Date_Of(QDate(2051, 2, 11)), 0u);
        QCOMPARE(Lunar_Date_Of(QDate()), 0u);
        const uint32_t leap = Lunar_Date_Of(QDate(2023, 3, 26));
        // A leap month adds 2097152, bit 21. The largest plain value, for the last day in 2050, is
        // 1050013, so the mark cannot run into the year.
        QCOMPARE(leap, 2023u * 512 + 2 * 32 + 5 + 2097152);
        QVERIFY(Is_Leap_Lunar_Month(leap));
        QVERIFY(!Is_Leap_Lunar_Month(Lunar_Date_Of(QDate(2023, 3, 20))));
        QCOMPARE(Lunar_First_Day(), QDate(1990, 1, 27));
        QCOMPARE(Lunar_Last_Day(), QDate(2051, 2, 10));
    }

    void reminderLabel()
    {
        QCOMPARE(Birthday_Remind_Label(QDate(2023, 3, 26)), QStringLiteral("农历：二月(闰)初五"));
        // Outside the table the label keeps its heading with nothing after it; the out-of-range
        // words of Lunar_Date_Text do not appear here.
        QCOMPARE(Birthday_Remind_Label(QDate(1980, 1, 1)), QStringLiteral("农历："));
    }

    // Mode 1 spells a number digit by digit, as for years, and gives nothing for 0. Modes 2 and 3
    // count in tens, as for months and days; they part at 10, which is 十 in mode 2 and 初十 in mode
    // 3, since days up to the tenth carry 初.
    void numerals_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("words");
        auto row = [](int mode, int n, const char* words) {
            QTest::addRow("%d-%d", mode, n) << mode << n << QString::fromUtf8(words);
        };
        row(1, 1990, "一九九零");
        row(1, 2050, "二零五零");
        row(1, 0, "");
        row(2, 1, "一");
        row(2, 10, "十");
        row(2, 11, "十一");
        row(2, 12, "十二");
        row(3, 1, "初一");
        row(3, 10, "初十");
        row(3, 11, "十一");
        row(3, 19, "十九");
        row(3, 20, "二十");
        row(3, 21, "二十一");
        row(3, 29, "二十九");
        row(3, 30, "三十");
    }
    void numerals()
    {
        QFETCH(int, mode);
        QFETCH(int, n);
        QFETCH(QString, words);
        QCOMPARE(Chinese_Numeral(mode, n), words);
    }

    // Every day of the table agrees with ICU, except in the five months that
    // ICU starts a day off; in each of those it does differ.
    void everyDayAgreesWithIcu()
    {
        Icu_Chinese icu;
        QVERIFY(icu.ok());
        const QList<QDate> offMonths = {QDate(1999, 1, 17), QDate(2012, 8, 17), QDate(2018, 11, 8),
                                        QDate(2027, 2, 6), QDate(2030, 2, 3)};
        // The dates listed must be first days of months in our table, because the code below finds
        // a day's month by its first day.
        for (const QDate& start : offMonths) QCOMPARE(Lunar_Day(Lunar_Date_Of(start)), 1);
        // A day belongs to an off month when it or the day after lies in one
        // of them (ICU may start it a day early or late).
        auto inOffMonth = [&](const QDate& d) {
            for (const QDate& x : {d, d.addDays(1)}) {
                const uint32_t p = Lunar_Date_Of(x);
                // The day after the last one of the table packs to 0 and has no month to look up.
                if (!p) continue;
                // Goes back to the first of the month: 2012-08-20 is the fourth, so 1 - 4 = -3
                // days leads to 2012-08-17, which is listed. For 2012-08-16 the day after is what
                // finds it.
                if (offMonths.contains(x.addDays(1 - Lunar_Day(p)))) return true;
            }
            return false;
        };
        QSet<QDate> differingOff;
        int days = 0;
        for (QDate d = Lunar_First_Day(); d <= Lunar_Last_Day(); d = d.addDays(1), ++days) {
            const Icu_Lunar a = ours(d), b = icu.of(d);
            if (a == b) continue;
            if (!inOffMonth(d))
                QFAIL(qPrintable(QStringLiteral("%1: ours %2-%3%4-%5, ICU %6-%7%8-%9")
                                     .arg(d.toString(Qt::ISODate))
                                     .arg(a.year).arg(a.month).arg(a.leap ? QStringLiteral("L") : QString()).arg(a.day)
                                     .arg(b.year).arg(b.month).arg(b.leap ? QStringLiteral("L") : QString()).arg(b.day)));
            // A difference is noted under the month of the next day and under its own month. If
            // ICU starts a month early, the day before our first is the one that differs, and the
            // next day's month is the one meant. Extra months in the set do no harm, as only the
            // listed ones are looked up.
            const uint32_t p = Lunar_Date_Of(d.addDays(1));
            differingOff.insert(d.addDays(1).addDays(1 - Lunar_Day(p)));
            differingOff.insert(d.addDays(1 - a.day));
        }
        // Both ends are counted: 22294 days lie between the first and the last day, plus one. A
        // loop that stopped early would otherwise pass unnoticed.
        QCOMPARE(days, 22295);
        // The exceptions must be real: should ICU come to agree on one of these months, the test
        // fails and the list has to be shortened.
        for (const QDate& start : offMonths) QVERIFY2(differingOff.contains(start), qPrintable(start.toString(Qt::ISODate)));
    }
};

// No window is made here, so Qt's core application is enough.
QTEST_GUILESS_MAIN(TestLunarCalendar)
#include "test_lunar_calendar.moc"
