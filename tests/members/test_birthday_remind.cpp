// The birthday reminder: the keys of a day, and the dialog reloading the
// member window's list (or a registered list) with the members born on the
// chosen day, Gregorian birthdays by the Gregorian key only and lunar ones
// by the lunar key only.
#include "shell/employee_window_fixture.h"

#include "core/db_helpers.h"
#include "members/birthday_remind.h"
#include "members/unit_birthday_remind.h"
#include "members/unit_members.h"
#include "window_base/module_form.h"
#include "support/window_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// init and cleanup give each test function and data row a database fixture of its own, and the
// windows are built by the tests that need them. The dialog finds the list it reloads through a
// text key, so a test needs the member window or a registered target in place before it presses
// OK.
class TestBirthdayRemind : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    Tform_members* w = nullptr;
    Tform_birthday_remind* d = nullptr;

    int addMember(const QString& card, const QVariant& birthday)
    {
        const int id = Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"));
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, SHENG_RI, ZHUANG_TAI) "
                                "VALUES (?, ?, ?, ?, 1)"),
                 {id, card, QStringLiteral("会员") + card, birthday});
        return id;
    }
    // Only the ids come from the window; the cards are read from the table by those ids. Sorting
    // makes the result independent of the list's own order.
    QStringList listedCards()
    {
        QStringList cards;
        for (const QVariant& id : w->Listed_Keys())
            cards << db->value(QStringLiteral("select KA_HAO from HUI_YUAN_BIAO where ID=?"), {id}).toString();
        cards.sort();
        return cards;
    }
    // The key is set before the dialog is shown. The call overwrites d, so a test that opens a
    // second dialog has to delete the first.
    void openDialog(const QString& key)
    {
        d = new Tform_birthday_remind;
        form_birthday_remind = d;
        d->Set_Text(key);
        d->show();
    }
    // Choosing the free date must empty both the date and the lunar text left by the previous
    // choice, so what follows comes from the typed day alone.
    void chooseDay(const QDate& day)
    {
        Window_Click(d->RadioButton4);
        QCOMPARE(d->DateEdit1->text(), QString());
        QCOMPARE(d->Label2->text(), QString());
        Window_Type_Into(d->DateEdit1, day.toString(QStringLiteral("yyyy-MM-dd")));
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY(db->start());
    }
    void cleanup()
    {
        // The dialog goes before the member window it reloads, and both go before the database.
        // The pointers are set to null because a test may open neither window, and deleting null
        // does nothing.
        delete d;
        d = nullptr;
        delete w;
        w = nullptr;
        Flush_Closed_Windows();
        db.reset();
    }

    void keys_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("gregorian");
        QTest::addColumn<QString>("lunar");
        QTest::newRow("15 March 2025") << QDate(2025, 3, 15) << "03-15" << "农历 02-16";
        // The leap mark stands between the dash and the day, so this key differs from the plain
        // "农历 02-05".
        QTest::newRow("leap month") << QDate(2023, 3, 26) << "03-26" << "农历 02-(闰)05";
        QTest::newRow("thirtieth") << QDate(2017, 8, 21) << "08-21" << "农历 06-(闰)30";
        QTest::newRow("twelfth month") << QDate(2051, 2, 10) << "02-10" << "农历 12-29";
        // A day the lunar conversion does not cover still has its Gregorian key, while the lunar
        // key is left as the prefix and a bare dash.
        QTest::newRow("outside the table") << QDate(1980, 1, 1) << "01-01" << "农历 -";
    }
    void keys()
    {
        QFETCH(QDate, day);
        QFETCH(QString, gregorian);
        QFETCH(QString, lunar);
        const Birthday_Remind_Keys k = Birthday_Remind_Keys_Of(day);
        QCOMPARE(k.gregorian, gregorian);
        QCOMPARE(k.lunar, lunar);
    }

    // 15 March 2025 is lunar 02-16: "03-15" and "农历 02-16" are birthdays
    // that day, "农历 03-15" (a lunar date) and "02-16" (a Gregorian one) not.
    void remindsSolarAndLunarBirthdaysOfTheDay()
    {
        addMember(QStringLiteral("G0315"), QStringLiteral("03-15"));
        addMember(QStringLiteral("L0216"), QStringLiteral("农历 02-16"));
        addMember(QStringLiteral("L0315"), QStringLiteral("农历 03-15"));
        addMember(QStringLiteral("G0216"), QStringLiteral("02-16"));
        // Same lunar month and day as L0216 but marked as leap, so it must stay out: 15 March 2025
        // lies in the ordinary second month. The two rows after it have no birthday and must match
        // neither key.
        addMember(QStringLiteral("LEAP"), QStringLiteral("农历 02-(闰)16"));
        addMember(QStringLiteral("NONE"), QVariant());
        addMember(QStringLiteral("EMPTY"), QString());
        w = new Tform_members;
        form_members = w;
        QVERIFY(Show_Active(w));
        // All seven are listed first, so the two found later are the work of the dialog.
        QCOMPARE(listedCards().size(), 7);

        openDialog(QStringLiteral("ZQuery_HUI_YUAN_BIAO"));
        chooseDay(QDate(2025, 3, 15));
        QCOMPARE(d->Label2->text(), QStringLiteral("农历：二月十六"));
        QVERIFY(d->BitBtn_OKClick());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(listedCards(), (QStringList{QStringLiteral("G0315"), QStringLiteral("L0216")}));
        QVERIFY(db->dialogs->texts().isEmpty());

        // Show all brings every member back.
        w->SpeedButton_AllClick();
        QCOMPARE(listedCards().size(), 7);
    }

    // A lunar birthday in a leap month matches only the marked text.
    void leapMonthDayFindsOnlyTheMarkedBirthday()
    {
        addMember(QStringLiteral("PLAIN"), QStringLiteral("农历 02-05"));
        addMember(QStringLiteral("LEAP"), QStringLiteral("农历 02-(闰)05"));
        w = new Tform_members;
        form_members = w;
        QVERIFY(Show_Active(w));
        // The same list as in the test above, with its key in lower case: the key is matched
        // without regard to case.
        openDialog(QStringLiteral("zquery_hui_yuan_biao"));
        chooseDay(QDate(2023, 3, 26));
        QCOMPARE(d->Label2->text(), QStringLiteral("农历：二月(闰)初五"));
        QVERIFY(d->BitBtn_OKClick());
        QCOMPARE(listedCards(), QStringList{QStringLiteral("LEAP")});
    }

    void noDateIsRefusedAndTheListKept()
    {
        addMember(QStringLiteral("A1"), QStringLiteral("03-15"));
        addMember(QStringLiteral("A2"), QStringLiteral("04-15"));
        w = new Tform_members;
        form_members = w;
        QVERIFY(Show_Active(w));
        openDialog(QStringLiteral("ZQuery_HUI_YUAN_BIAO"));
        Window_Click(d->RadioButton4);
        // A refused OK returns false, leaves the dialog open and does not touch the list.
        QVERIFY(!d->BitBtn_OKClick());
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("请选择日期。")});
        QVERIFY(d->isVisible());
        QCOMPARE(listedCards().size(), 2);
        // Text that is no date is no date either.
        db->dialogs->clear();
        Window_Type_Into(d->DateEdit1, QStringLiteral("abc"));
        QVERIFY(!d->BitBtn_OKClick());
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("请选择日期。")});
        QCOMPARE(listedCards().size(), 2);
    }

    void todayTomorrowAndTheDayAfter()
    {
        openDialog(QStringLiteral("sms"));
        // Fixing today keeps the test off the clock. From 31 December the next two choices must
        // cross the year, to 1 and 2 January 2026.
        d->Set_Today(QDate(2025, 12, 31));
        QVERIFY(d->RadioButton1->isChecked());
        QCOMPARE(d->DateEdit1->text(), QStringLiteral("2025-12-31"));
        Window_Click(d->RadioButton2);
        QCOMPARE(d->DateEdit1->text(), QStringLiteral("2026-01-01"));
        Window_Click(d->RadioButton3);
        QCOMPARE(d->DateEdit1->text(), QStringLiteral("2026-01-02"));
        QCOMPARE(d->Label2->text(), QStringLiteral("农历：") + QStringLiteral("十一月十四"));
        // Going back gives 31 December again, so the choices count from today and not from the
        // date shown.
        Window_Click(d->RadioButton1);
        QCOMPARE(d->DateEdit1->text(), QStringLiteral("2025-12-31"));
    }

    // Another list (the member picker's, key "sms") gets the keys of the day;
    // an unknown key changes nothing and the dialog still closes.
    void otherListsByTheirKey()
    {
        QList<Birthday_Remind_Keys> got;
        // Registered in upper case and opened in lower case, so targets too are found without
        // regard to case.
        Set_Birthday_List_Target(QStringLiteral("SMS"), [&](const Birthday_Remind_Keys& k) { got << k; });
        openDialog(QStringLiteral("sms"));
        chooseDay(QDate(2025, 3, 15));
        QVERIFY(d->BitBtn_OKClick());
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].gregorian, QStringLiteral("03-15"));
        QCOMPARE(got[0].lunar, QStringLiteral("农历 02-16"));
        // lunarKey is the lunar key without its prefix.
        QCOMPARE(got[0].lunarKey, QStringLiteral("02-16"));
        // The target refers to the local list got, so it is taken out before the test ends. The
        // last count below also shows that the second dialog did not reach it.
        Set_Birthday_List_Target(QStringLiteral("sms"), {});
        delete d;
        openDialog(QStringLiteral("other"));
        QVERIFY(d->BitBtn_OKClick());
        QCOMPARE(got.size(), 1);
        QVERIFY(db->dialogs->texts().isEmpty());
    }
};

QTEST_MAIN(TestBirthdayRemind)
#include "test_birthday_remind.moc"
