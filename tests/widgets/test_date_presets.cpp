// The date-range presets of the dated list windows: the range of each entry
// on fixed days (month, quarter, year and week boundaries, leap years), and
// the combo handler that writes the two date boxes.
#include "widgets/date_presets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QtTest>

// The checks follow the helpers from their labels, through the range worked out for a given day,
// to the combo that writes two date boxes. Nearly every call passes its own "today", so results do
// not depend on the day the test runs.
class TestDatePresets : public QObject {
    Q_OBJECT
private slots:
    void names();
    // QtTest runs ranges once for each row filled here and pairs the two by name, so renaming one
    // without the other leaves the test without its rows.
    void ranges_data();
    void ranges();
    void everyPresetOnEveryDayOfALeapYear();
    void outOfRange();
    void comboWritesBothBoxes();
};

void TestDatePresets::names()
{
    const QStringList names = Date_Preset_Names();
    QCOMPARE(names.size(), Date_Preset_Count);
    // A label's position is the number Apply_Date_Preset takes and also the combo's index. Moving
    // an entry would shift the presets after it, and the sweep below, which uses bare numbers,
    // would test the wrong ones.
    QCOMPARE(names.join(','), QStringLiteral("今天,昨天,本周,上周,本月,上月,本季,上季,过去3天,过去7天,过去30天,"
                                             "过去60天,过去90天,本年,上年,前年,所有"));
    // The named constant has to follow the list: 本月 stands at position 4, counted from 0.
    QCOMPARE(names.at(Date_Preset_This_Month), QStringLiteral("本月"));
}

void TestDatePresets::ranges_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");

    const QDate d(2024, 3, 15); // a Friday in a leap year
    // The label arrives as a char pointer and is decoded as UTF-8, because a Latin-1 reading would
    // garble the Chinese and the lookup in ranges would find nothing.
    auto row = [](const char* name, QDate today, const char* preset, QDate from, QDate to) {
        QTest::newRow(name) << today << QString::fromUtf8(preset) << from << to;
    };
    row("today", d, "今天", d, d);
    row("yesterday", d, "昨天", QDate(2024, 3, 14), QDate(2024, 3, 14));
    // A week runs from Monday to Sunday. Friday is day 5, so Monday is four days back, on the
    // 11th, and Sunday two days ahead, on the 17th.
    row("this week", d, "本周", QDate(2024, 3, 11), QDate(2024, 3, 17));
    row("last week", d, "上周", QDate(2024, 3, 4), QDate(2024, 3, 10));
    row("this month", d, "本月", QDate(2024, 3, 1), QDate(2024, 3, 31));
    row("last month, leap February", d, "上月", QDate(2024, 2, 1), QDate(2024, 2, 29));
    row("this quarter", d, "本季", QDate(2024, 1, 1), QDate(2024, 3, 31));
    row("last quarter", d, "上季", QDate(2023, 10, 1), QDate(2023, 12, 31));
    // The count is of days gone back, with today added: three days back from the 15th is the 12th,
    // so the range covers four calendar days.
    row("past 3 days", d, "过去3天", QDate(2024, 3, 12), d);
    row("past 7 days", d, "过去7天", QDate(2024, 3, 8), d);
    row("past 30 days", d, "过去30天", QDate(2024, 2, 14), d);
    row("past 60 days", d, "过去60天", QDate(2024, 1, 15), d);
    // 15 March is day 75 of 2024; 75 days back is 31 December and 15 more give 16 December.
    row("past 90 days", d, "过去90天", QDate(2023, 12, 16), d);
    row("this year", d, "本年", QDate(2024, 1, 1), QDate(2024, 12, 31));
    row("last year", d, "上年", QDate(2023, 1, 1), QDate(2023, 12, 31));
    row("year before last", d, "前年", QDate(2022, 1, 1), QDate(2022, 12, 31));
    // This entry ignores today and gives fixed ends.
    row("all", d, "所有", QDate(1999, 1, 1), QDate(9999, 12, 31));

    // Weeks across New Year are one week, counted from today's date.
    row("this week on a Wednesday 1 January", QDate(2025, 1, 1), "本周", QDate(2024, 12, 30), QDate(2025, 1, 5));
    row("last week on a Wednesday 1 January", QDate(2025, 1, 1), "上周", QDate(2024, 12, 23), QDate(2024, 12, 29));
    row("this week on a Monday 30 December", QDate(2024, 12, 30), "本周", QDate(2024, 12, 30), QDate(2025, 1, 5));
    row("this week on a Tuesday 31 December", QDate(2024, 12, 31), "本周", QDate(2024, 12, 30), QDate(2025, 1, 5));
    row("this week on a Friday 1 January", QDate(2021, 1, 1), "本周", QDate(2020, 12, 28), QDate(2021, 1, 3));
    // Sunday closes its week, so 3 January 2021 still belongs to the week of 28 December and last
    // week starts on the 21st.
    row("last week on a Sunday 3 January", QDate(2021, 1, 3), "上周", QDate(2020, 12, 21), QDate(2020, 12, 27));
    row("this week on a Sunday", QDate(2024, 3, 17), "本周", QDate(2024, 3, 11), QDate(2024, 3, 17));
    row("this week on a Monday", QDate(2024, 3, 11), "本周", QDate(2024, 3, 11), QDate(2024, 3, 17));

    // Month, quarter and year boundaries.
    row("yesterday on 1 January", QDate(2025, 1, 1), "昨天", QDate(2024, 12, 31), QDate(2024, 12, 31));
    row("last month in January", QDate(2025, 1, 20), "上月", QDate(2024, 12, 1), QDate(2024, 12, 31));
    // February has no 31st, so the range must come from whole months and not from today's day
    // number.
    row("last month of a non-leap March", QDate(2023, 3, 31), "上月", QDate(2023, 2, 1), QDate(2023, 2, 28));
    row("this month, 30 days", QDate(2024, 4, 30), "本月", QDate(2024, 4, 1), QDate(2024, 4, 30));
    row("last quarter in the first quarter", QDate(2025, 2, 10), "上季", QDate(2024, 10, 1), QDate(2024, 12, 31));
    row("last quarter on 1 July", QDate(2024, 7, 1), "上季", QDate(2024, 4, 1), QDate(2024, 6, 30));
    row("this quarter, fourth", QDate(2024, 11, 5), "本季", QDate(2024, 10, 1), QDate(2024, 12, 31));
    row("past 7 days across New Year", QDate(2025, 1, 3), "过去7天", QDate(2024, 12, 27), QDate(2025, 1, 3));
    // 29 days back reach 1 February because of the leap day; the thirtieth gives 31 January.
    row("past 30 days across leap day", QDate(2024, 3, 1), "过去30天", QDate(2024, 1, 31), QDate(2024, 3, 1));
    row("last year on 1 January", QDate(2025, 1, 1), "上年", QDate(2024, 1, 1), QDate(2024, 12, 31));
    row("year before last on 31 December", QDate(2025, 12, 31), "前年", QDate(2023, 1, 1), QDate(2023, 12, 31));
}

void TestDatePresets::ranges()
{
    QFETCH(QDate, today);
    QFETCH(QString, preset);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // indexOf gives -1 for an unknown label, so a misspelt row stops at the next check and is not
    // taken for a wrong range.
    const int index = Date_Preset_Names().indexOf(preset);
    QVERIFY(index >= 0);
    const Date_Range r = Apply_Date_Preset(index, today);
    QCOMPARE(r.from, from);
    QCOMPARE(r.to, to);
}

// Whatever the day, every range is ordered, holds whole weeks, months,
// quarters and years as it names them, and the "last" presets end the day
// before the "this" presets begin.
void TestDatePresets::everyPresetOnEveryDayOfALeapYear()
{
    // The span starts before one New Year and ends after the next, so year changes on both sides
    // and 29 February are met.
    for (QDate today(2023, 12, 20); today <= QDate(2025, 1, 10); today = today.addDays(1)) {
        for (int i = 0; i < Date_Preset_Count; ++i) {
            const Date_Range r = Apply_Date_Preset(i, today);
            QVERIFY2(r.isValid() && r.from <= r.to, qPrintable(today.toString(Qt::ISODate)));
        }
        // The bare numbers are list positions: 2 and 3 are this and last week, 4 and 5 the months,
        // 6 and 7 the quarters, 13 to 15 the three years.
        const Date_Range week = Apply_Date_Preset(2, today);
        QCOMPARE(week.from.dayOfWeek(), 1);
        QCOMPARE(week.from.daysTo(week.to), 6);
        QVERIFY(week.from <= today && today <= week.to);
        QCOMPARE(Apply_Date_Preset(3, today).to.addDays(1), week.from);
        QCOMPARE(Apply_Date_Preset(5, today).to.addDays(1), Apply_Date_Preset(4, today).from);
        QCOMPARE(Apply_Date_Preset(5, today).from.day(), 1);
        QCOMPARE(Apply_Date_Preset(7, today).to.addDays(1), Apply_Date_Preset(6, today).from);
        // daysTo leaves out the starting day, so the shortest quarter, 90 days from January to
        // March of a common year, measures 89.
        QCOMPARE(Apply_Date_Preset(7, today).from.daysTo(Apply_Date_Preset(7, today).to) >= 89, true);
        QCOMPARE(Apply_Date_Preset(14, today).to.addDays(1), Apply_Date_Preset(13, today).from);
        QCOMPARE(Apply_Date_Preset(15, today).to.addDays(1), Apply_Date_Preset(14, today).from);
    }
}

void TestDatePresets::outOfRange()
{
    // One step past either end of the list, and then a null date with a good index, must each give
    // an invalid range and not a guess.
    QVERIFY(!Apply_Date_Preset(-1, QDate(2024, 3, 15)).isValid());
    QVERIFY(!Apply_Date_Preset(Date_Preset_Count, QDate(2024, 3, 15)).isValid());
    QVERIFY(!Apply_Date_Preset(0, QDate()).isValid());
}

void TestDatePresets::comboWritesBothBoxes()
{
    QComboBox combo;
    QDateEdit from, to;
    Setup_Date_Box(&from);
    Setup_Date_Box(&to);
    Fill_Date_Preset_Combo(&combo);
    QVERIFY(!combo.isEditable());
    QCOMPARE(combo.count(), Date_Preset_Count);

    // These start dates differ from each expected result, so a box the handler failed to write
    // cannot pass by chance.
    from.setDate(QDate(2000, 1, 1));
    to.setDate(QDate(2000, 1, 2));
    combo.setCurrentIndex(Date_Preset_Names().indexOf(QStringLiteral("上季")));
    // This overload reads the preset from the combo's current index and writes both boxes; the day
    // is passed in to keep the answer fixed.
    Apply_Date_Preset(&combo, &from, &to, QDate(2024, 3, 15));
    QCOMPARE(from.date(), QDate(2023, 10, 1));
    QCOMPARE(to.date(), QDate(2023, 12, 31));
    QCOMPARE(from.text(), QStringLiteral("2023-10-01"));

    combo.setCurrentIndex(Date_Preset_Names().indexOf(QStringLiteral("所有")));
    Apply_Date_Preset(&combo, &from, &to, QDate(2024, 3, 15));
    QCOMPARE(from.date(), QDate(1999, 1, 1));
    QCOMPARE(to.date(), QDate(9999, 12, 31));

    // No selection changes nothing.
    combo.setCurrentIndex(-1);
    // Index -1 is an empty selection. The boxes must still hold the dates of 所有 set just before.
    Apply_Date_Preset(&combo, &from, &to, QDate(2024, 3, 15));
    QCOMPARE(from.date(), QDate(1999, 1, 1));

    // Bound: choosing an entry applies it with today's date.
    QComboBox bound;
    Bind_Date_Preset_Combo(&bound, &from, &to);
    // The signal is emitted by hand in place of a user's choice; entry 0 is 今天, so both ends are
    // the current date.
    emit bound.activated(0);
    QCOMPARE(from.date(), QDate::currentDate());
    QCOMPARE(to.date(), QDate::currentDate());
}

QTEST_MAIN(TestDatePresets)
#include "test_date_presets.moc"
