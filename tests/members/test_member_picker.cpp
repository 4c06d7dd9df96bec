// The member picker: its list as one statement of bound parameters (a search
// text is only ever looked for), the level and threshold filters, the id
// range, the row numbers and the SMS choice, driven offscreen on a real
// database; the threshold and range readings as tables of cases.
#include "shell/employee_window_fixture.h"

#include "core/db_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/unit_money.h"
#include "members/member_picker_rules.h"
#include "members/unit_select_member.h"
#include "members/unit_birthday_remind.h"
#include "members/unit_sms.h"
#include "support/search_wait.h"
#include "support/window_input.h"
#include "window_base/window_parts.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// A text that reads as a whole statement. It serves as the search text, as part of a name, as a
// full name and as a password, so one string shows both where the search looks and where it does
// not.
const QString Hostile = QStringLiteral("select MI_MA as KA_HAO from YUAN_GONG_BIAO");

} // namespace

// Each test fills a fresh database through addMember, opens the picker and drives it by setting
// widgets and calling its handlers, then compares the listed cards and the dialogs' messages with
// exact lists. The picker reads its list in the background, so results go through cards() or
// Wait_For_Searches before they are judged. The two table tests call the parsing functions alone,
// without window or database. The SMS window test leaves w unset and reaches its windows through
// the program's global form pointers.
class TestMemberPicker : public QObject {
    Q_OBJECT
private:
    // Made anew by init for each test that needs it; the two table tests leave it unset.
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // Set by openPicker and handed to End_Window_Test in cleanup, so a test that deletes the
    // window itself has to open another one before it ends.
    Tform_select_member* w = nullptr;

    // The caller chooses the id because tests update rows by id and check id ranges. The defaults
    // give an active member with nothing spent and no level, phone or password; JI_FEN is fixed at
    // 0.
    int addMember(int id, const QString& card, const QString& name, const QString& level = QString(), int active = 1,
                  const QString& spent = QStringLiteral("0"), const QString& phone = QString(),
                  const QString& password = QString())
    {
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, LEI_XING, ZHUANG_TAI, XIAO_FEI_JIN_E, "
                                "JI_FEN, DIAN_HUA, MI_MA) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)"),
                 {id, card, name, level, active, spent, phone, password});
        return id;
    }
    // Returns without waiting for the first list; cards() does that. The window is really shown
    // because some tests later check whether a choice closed it.
    Tform_select_member* openPicker()
    {
        w = new Tform_select_member;
        w->show();
        return w;
    }
    // Looks the position up by field name, so the tests do not depend on the order of the selected
    // columns. The field must be in the list, as the result is used unchecked.
    int column(const QString& field) const { return w->ZQuery_HUI_YUAN_BIAO->FieldByName(field)->Index(); }
    // The members listed once the list being read is there.
    QStringList cards()
    {
        // The placeholder matches no expected list, so a search that does not finish fails the
        // comparison with a readable reason instead of judging an older list.
        if (!Wait_For_Searches(w)) return {QStringLiteral("<still searching>")};
        QStringList out;
        TZQuery* q = w->ZQuery_HUI_YUAN_BIAO;
        // The list may be read in parts; without this the loop could stop at the rows loaded so
        // far.
        q->FetchAll();
        for (int r = 0; r < q->ViewRowCount(); ++r) out << q->ViewValue(r, column(QStringLiteral("KA_HAO"))).toString();
        return out;
    }
    void clickLevel(const QString& level)
    {
        // The whole text has to match, which lets an empty level find the blank entry. A
        // "contains" match on an empty text would fit every entry and return the first one.
        const QList<QListWidgetItem*> items = w->ListBox_Type->findItems(level, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        // Making an item current is not a click, so the click handler is called separately
        // afterwards.
        w->ListBox_Type->setCurrentItem(items.first());
        w->ListBox_TypeClick();
    }

private slots:
    void init()
    {
        // The readings need no database.
        const QByteArray test = QTest::currentTestFunction();
        // init runs before every data row, so without this line the 13 threshold rows and 7 range
        // rows would each start a database. The names are compared as text and must follow a
        // renamed test.
        if (test == "thresholdReading" || test == "rangeAnswers") return;
        db = std::make_unique<EmployeeDatabaseFixture>();
        // When this fails, Qt Test skips the test function, so no test runs on a half started
        // database.
        QVERIFY(db->start());
    }
    // Runs after failed tests too, and also after tests that opened no picker, where w is still
    // null.
    void cleanup() { End_Window_Test(w, db); }

    // One row per typed text: whether it counts as a number, and the amount if so. Refused rows
    // leave the amount empty, and it is not compared for them.
    void thresholdReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("amount");
        // An empty box is a valid 0, not a refusal, so ticking a threshold with nothing typed
        // brings no message.
        QTest::newRow("empty box") << "" << true << "0";
        QTest::newRow("money format") << "0.00" << true << "0";
        // Outer blanks are dropped and a comma before three digits is accepted. The row "1,00"
        // below is the counterpart: a comma before two digits is refused, not read as 100.
        QTest::newRow("grouped") << " 1,000.50 " << true << "1000.5";
        QTest::newRow("whole") << "12" << true << "12";
        QTest::newRow("sign") << "-3" << true << "-3";
        QTest::newRow("point first") << ".5" << true << "0.5";
        QTest::newRow("letters") << "abc" << false << "";
        // A general floating point reading would take this as 100000; the threshold reading
        // refuses it.
        QTest::newRow("exponent") << "1e5" << false << "";
        QTest::newRow("two points") << "12.3.4" << false << "";
        QTest::newRow("bad grouping") << "1,00" << false << "";
        QTest::newRow("sign alone") << "-" << false << "";
        QTest::newRow("statement") << "0 or 1=1" << false << "";
        QTest::newRow("too big") << "123456789012345" << false << "";
    }
    void thresholdReading()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(QString, amount);
        const std::optional<Currency> read = Parse_Picker_Threshold(text);
        // Compared before the value is used: a mismatch leaves the test here, so the next line
        // does not read an empty optional.
        QCOMPARE(read.has_value(), number);
        if (number) QCOMPARE(*read, Text_To_Currency(amount));
    }

    // Unlike the threshold reading, this one has no separate result for a refusal: bad input and a
    // typed 0 both give 0. The column is qint64, and the values are cast to it, because QFETCH
    // needs the exact type.
    void rangeAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("value");
        QTest::newRow("number") << "10" << qint64(10);
        QTest::newRow("blanks") << " 7 " << qint64(7);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("letters") << "abc" << qint64(0);
        // Refused as a whole, not cut down to 1.
        QTest::newRow("decimal") << "1.5" << qint64(0);
        // The number would fit a qint64 but is beyond the 32-bit limit of 2147483647, so the
        // accepted range is narrower than the type it is compared in.
        QTest::newRow("too big") << "99999999999" << qint64(0);
        QTest::newRow("statement") << "1 or 1=1" << qint64(0);
    }
    void rangeAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(qint64, value);
        QCOMPARE(Parse_Picker_Range_Answer(answer), value);
    }

    // Four members separate the cases: 1001 lacks the text, 1002 has it inside the name, 1003 has
    // it as password, and 1004 has it as the whole name but is inactive. Finding exactly 1002 and
    // 1004 settles all four.
    void searchTextIsOnlyLookedFor()
    {
        db->addEmployee(99, QStringLiteral("cashier9"));
        addMember(1, QStringLiteral("1001"), QStringLiteral("张三"));
        // The letters around the text make this a match in the middle of a name, which an equality
        // or prefix search would miss.
        addMember(2, QStringLiteral("1002"), QStringLiteral("x ") + Hostile + QStringLiteral(" y"));
        // The text in the password alone: not a shown column, not found.
        addMember(3, QStringLiteral("1003"), QStringLiteral("李四"), QString(), 1, QStringLiteral("0"), QString(), Hostile);
        // Inactive members are searched too.
        addMember(4, QStringLiteral("1004"), Hostile, QString(), 0);
        Member_Picker_Filter search;
        search.base = Member_Picker_Filter::Search;
        search.text = Hostile;
        // The statement is built here without a window to look at its two halves: the searched
        // text must be missing from the SQL and stand complete in the parameter S.
        const Member_Picker_Statement s = Member_Picker_Sql(search);
        QVERIFY(!s.sql.contains(QStringLiteral("YUAN_GONG_BIAO")));
        QCOMPARE(s.params.value(QStringLiteral("S")).toString(), Hostile);

        openPicker();
        w->Edit_Search_Text->setText(Hostile);
        Window_Key_Into(w->Edit_Search_Text, Qt::Key_Return);
        QCOMPARE(cards(), (QStringList{QStringLiteral("1002"), QStringLiteral("1004")}));
        QVERIFY(w->Edit_Search_Text->text().isEmpty());
        // No password is read, let alone shown.
        QVERIFY(!w->ZQuery_HUI_YUAN_BIAO->FindField(QStringLiteral("MI_MA")));
        QVERIFY(!w->ZQuery_HUI_YUAN_BIAO->FindField(QStringLiteral("TU_PIAN")));
        QVERIFY(db->dialogs->messages().isEmpty());

        // A text found nowhere: the message, the box emptied.
        w->Edit_Search_Text->setText(QStringLiteral("' or 1=1 --"));
        Window_Key_Into(w->Edit_Search_Text, Qt::Key_Return);
        QVERIFY(Wait_For_Searches(w));
        // The message belongs to the end of the search, hence the wait before it. The quote in the
        // text would close a string literal if it were pasted into the statement.
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("找不到此会员。")});
        QCOMPARE(cards(), QStringList());
        QVERIFY(w->Edit_Search_Text->text().isEmpty());
        // Longer than any column: found nowhere, no database error.
        db->dialogs->clear();
        w->Edit_Search_Text->setText(QString(300, u'x'));
        w->BitBtn_SearchClick();
        QVERIFY(Wait_For_Searches(w));
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("找不到此会员。")});
    }

    // The first key is matched against plain dates, the second against dates marked 农历. Member 3
    // holds 农历 03-15, which contains the first key but belongs to the other calendar, so it must
    // stay out. Member 4 is inactive and is listed all the same.
    void birthdayMembers()
    {
        addMember(1, QStringLiteral("B1"), QStringLiteral("甲"));
        addMember(2, QStringLiteral("B2"), QStringLiteral("乙"));
        addMember(3, QStringLiteral("B3"), QStringLiteral("丙"));
        addMember(4, QStringLiteral("B4"), QStringLiteral("丁"), QString(), 0);
        addMember(5, QStringLiteral("B5"), QStringLiteral("戊"));
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET SHENG_RI='03-15' WHERE ID IN (1, 4)"));
        // The key anywhere in the text, as the member window's reminder finds it.
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET SHENG_RI='1988-03-15' WHERE ID=5"));
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET SHENG_RI='农历 02-16' WHERE ID=2"));
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET SHENG_RI='农历 03-15' WHERE ID=3"));
        openPicker();
        w->List_Birthday_Members(QStringLiteral("03-15"), QStringLiteral("02-16"));
        QCOMPARE(cards(), (QStringList{QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B4"), QStringLiteral("B5")}));
        // An empty key finds none of its calendar's birthdays.
        w->List_Birthday_Members(QStringLiteral("03-15"), QString());
        // B2 drops out. Searching for an empty text inside SHENG_RI would fit every birthday, so
        // an empty key has to switch its half of the search off.
        QCOMPARE(cards(), (QStringList{QStringLiteral("B1"), QStringLiteral("B4"), QStringLiteral("B5")}));
        w->List_Birthday_Members(QString(), QStringLiteral("02-16"));
        QCOMPARE(cards(), QStringList{QStringLiteral("B2")});
    }

    // The ids 7, 20 and 300 differ from the positions 1, 2 and 3, so a cell showing the stored id
    // could not pass as a row number. A301 is inactive and turns up only in the search.
    void rowNumbersFollowTheList()
    {
        addMember(7, QStringLiteral("A7"), QStringLiteral("甲"));
        addMember(20, QStringLiteral("A20"), QStringLiteral("乙"));
        addMember(300, QStringLiteral("A300"), QStringLiteral("丙"));
        addMember(301, QStringLiteral("A301"), QStringLiteral("丁"), QString(), 0);
        openPicker();
        QCOMPARE(cards(), (QStringList{QStringLiteral("A7"), QStringLiteral("A20"), QStringLiteral("A300")}));
        const int id = column(QStringLiteral("ID"));
        QCOMPARE(w->DBGrid_HUI_YUAN_BIAO->ColumnTitle(id), QStringLiteral("序号"));
        // Grid_Shown_Text gives the text the grid shows, which for the ID column is the row's
        // position plus one and not the field's value.
        for (int r = 0; r < 3; ++r) QCOMPARE(Grid_Shown_Text(w->DBGrid_HUI_YUAN_BIAO, r, id), QString::number(r + 1));
        // After a search: 1, 2 again, whatever the ids.
        w->Edit_Search_Text->setText(QStringLiteral("A30"));
        w->BitBtn_SearchClick();
        QCOMPARE(cards(), (QStringList{QStringLiteral("A300"), QStringLiteral("A301")}));
        for (int r = 0; r < 2; ++r) QCOMPARE(Grid_Shown_Text(w->DBGrid_HUI_YUAN_BIAO, r, id), QString::number(r + 1));
    }

    // Three gold members, one silver and one without a level, with spent amounts on both sides of
    // the thresholds used. G3 is gold but inactive, so the level lists must leave it out. The
    // steps build on each other: each starts from the level and the boxes left by the one before.
    void levelAndThresholds()
    {
        addMember(1, QStringLiteral("G1"), QStringLiteral("甲"), QStringLiteral("金卡"), 1, QStringLiteral("50"));
        addMember(2, QStringLiteral("G2"), QStringLiteral("乙"), QStringLiteral("金卡"), 1, QStringLiteral("500"));
        addMember(3, QStringLiteral("S1"), QStringLiteral("丙"), QStringLiteral("银卡"), 1, QStringLiteral("900"));
        addMember(4, QStringLiteral("G3"), QStringLiteral("丁"), QStringLiteral("金卡"), 0, QStringLiteral("900"));
        addMember(5, QStringLiteral("N1"), QStringLiteral("戊"), QString(), 1, QStringLiteral("10"));
        // Turns the level into a stored empty text; the blank entry of the level box has to find
        // this member.
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET LEI_XING='' WHERE ID=5"));
        openPicker();
        // The entry for all levels, the two named levels and the blank one.
        QCOMPARE(w->ListBox_Type->count(), 4);
        QCOMPARE(w->ListBox_Type->item(0)->text(), QStringLiteral("所有级别"));
        QCOMPARE(w->ListBox_Type->item(3)->text(), QString());

        clickLevel(QStringLiteral("金卡"));
        QCOMPARE(cards(), (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
        // A threshold narrows the level's list in the database.
        w->Edit1->setText(QStringLiteral("100"));
        // The amount is set first because changing it unticks the box. Ticking applies the filter:
        // G2 with 500 stays, G1 with 50 goes.
        w->CheckBox1->setChecked(true);
        QCOMPARE(cards(), QStringList{QStringLiteral("G2")});
        // A level chosen afterwards keeps the threshold.
        clickLevel(QStringLiteral("银卡"));
        QCOMPARE(cards(), QStringList{QStringLiteral("S1")});
        QVERIFY(w->CheckBox1->isChecked());
        // Typing in the amount box ends the threshold.
        w->Edit1->setText(QStringLiteral("1000"));
        // S1 has spent 900, so a filter at the new 1000 would have removed it; that it is still
        // listed shows that typing alone applies nothing.
        QVERIFY(!w->CheckBox1->isChecked());
        QCOMPARE(cards(), QStringList{QStringLiteral("S1")});
        // The empty last entry: active members without a level.
        clickLevel(QString());
        QCOMPARE(cards(), QStringList{QStringLiteral("N1")});
        // A threshold that is no number: the message, no filter, the list kept.
        w->Edit2->setText(QStringLiteral("abc"));
        // The tick is taken back by the window itself, so the box does not claim a filter that is
        // not there.
        w->CheckBox2->setChecked(true);
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("“abc”不是有效的数字，请重新输入。")});
        QVERIFY(!w->CheckBox2->isChecked());
        QCOMPARE(cards(), QStringList{QStringLiteral("N1")});
        // The first entry shows every active member, thresholds cleared.
        w->Edit1->setText(QStringLiteral("400"));
        // Sets a threshold again, so that the reset by the first entry has something to clear.
        w->CheckBox1->setChecked(true);
        clickLevel(QStringLiteral("所有级别"));
        QVERIFY(!w->CheckBox1->isChecked());
        QCOMPARE(w->Edit1->text(), QStringLiteral("0.00"));
        // G1, G2, S1 and N1; the inactive G3 is not counted.
        QCOMPARE(cards().size(), 4);
    }

    // The two input dialogs ask for the first and last id. The range takes in both ends and
    // ignores the active state, so 1 to 2 lists C2 although it is inactive.
    void idRange()
    {
        addMember(1, QStringLiteral("C1"), QStringLiteral("甲"));
        addMember(2, QStringLiteral("C2"), QStringLiteral("乙"), QString(), 0);
        addMember(3, QStringLiteral("C3"), QStringLiteral("丙"));
        openPicker();
        // Answers are queued before the click because the handler asks for them while it runs.
        // Both texts read as 0, which leads to the refusal.
        db->dialogs->answerInput(QStringLiteral("abc"));
        db->dialogs->answerInput(QStringLiteral("x"));
        w->BitBtn1Click();
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("会员开始和结束序号不能全为0.")});
        // The refused range leaves the list of the two active members as it was.
        QCOMPARE(cards().size(), 2);
        db->dialogs->answerInput(QStringLiteral("1"));
        db->dialogs->answerInput(QStringLiteral("2"));
        w->BitBtn1Click();
        QCOMPARE(cards(), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    }

    // The phones cover the four cases: P1 is already a recipient, P2 is too short, P3 has blanks
    // around a good number, and P4 repeats P3's number without them.
    void smsChoice()
    {
        addMember(1, QStringLiteral("P1"), QStringLiteral("甲"), QString(), 1, QStringLiteral("0"), QStringLiteral("13800000001"));
        addMember(2, QStringLiteral("P2"), QStringLiteral("乙"), QString(), 1, QStringLiteral("0"), QStringLiteral("1380000"));
        addMember(3, QStringLiteral("P3"), QStringLiteral("丙"), QString(), 1, QStringLiteral("0"), QStringLiteral(" 13800000003 "));
        addMember(4, QStringLiteral("P4"), QStringLiteral("丁"), QString(), 1, QStringLiteral("0"), QStringLiteral("13800000003"));
        openPicker();
        w->Start_Sms_Pick(QStringLiteral("13800000001"));
        // The first member's number is there already.
        w->BitBtn_OKClick();
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("会员手机号已存在!")});
        QVERIFY(w->isVisible());
        db->dialogs->clear();
        // Moves on to P2, since the OK button takes the current row.
        w->ZQuery_HUI_YUAN_BIAO->Next();
        w->BitBtn_OKClick();
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("会员手机号格式错误或不存在!")});
        // All: each good number once, no message, the window closes.
        db->dialogs->clear();
        w->BitBtn_Select_AllClick();
        QVERIFY(db->dialogs->messages().isEmpty());
        // P1 is not added again, P2 is skipped, P3 goes in trimmed and P4 is dropped as a repeat.
        // The blank at the end is part of the expected text.
        QCOMPARE(w->Sms_Recipients(), QStringLiteral("13800000001, 13800000003 "));
        QVERIFY(!w->isVisible());
    }

    // The SMS window's "选择会员手机号>>" runs the picker for "sms" and takes the
    // chosen numbers; the picker's "生日会员" runs the birthday reminder, whose
    // search lists that day's members in the picker.
    void smsWindowAndBirthdayReminder()
    {
        addMember(1, QStringLiteral("P1"), QStringLiteral("甲"), QString(), 1, QStringLiteral("0"), QStringLiteral("13800000001"));
        addMember(2, QStringLiteral("P2"), QStringLiteral("乙"), QString(), 1, QStringLiteral("0"), QStringLiteral("13800000002"));
        db->exec(QStringLiteral("UPDATE HUI_YUAN_BIAO SET SHENG_RI='03-15' WHERE ID=2"));
        // Kept in a local and deleted at the end, because cleanup knows only w.
        auto* sms = new Tform_sms;
        bool picked = false;
        // Queued before the click below, which does not return until the picker is closed; the
        // function runs inside the picker's event loop.
        QTimer::singleShot(0, [&] {
            Tform_select_member* p = form_select_member;
            // Leaves picked false, so a picker that did not open is reported by the check after
            // the click.
            if (!p) return;
            picked = true;
            // The reminder for 2025-03-15 narrows the list to member 2.
            QTimer::singleShot(0, [] {
                // Runs while the reminder is open and has to close it, so that the call that
                // opened it can return to the picker.
                Tform_birthday_remind* r = form_birthday_remind;
                if (!r) return;
                r->DateEdit1->setText(QStringLiteral("2025-03-15"));
                r->BitBtn_OKClick();
                r->close();
            });
            p->BitBtn_BirthdayClick();
            QVERIFY(Wait_For_Searches(p));
            p->ZQuery_HUI_YUAN_BIAO->FetchAll();
            QCOMPARE(p->ZQuery_HUI_YUAN_BIAO->RecordCount(), 1);
            // Taking all members closes the picker, which lets the SMS window's click handler
            // return.
            p->BitBtn_Select_AllClick();
        });
        sms->BitBtn11Click();
        QVERIFY(picked);
        QCOMPARE(sms->Recipients().trimmed(), QStringLiteral("13800000002"));
        delete sms;
    }

    // The level panel is remembered in Privates/panelshow1.ini; F12 shows
    // every active member again after a search.
    void levelPanelMemoryAndKeys()
    {
        addMember(1, QStringLiteral("K1"), QStringLiteral("甲"));
        addMember(2, QStringLiteral("K2"), QStringLiteral("乙"));
        openPicker();
        QVERIFY(w->Panel_Left->isVisible());
        w->MenuItem_Show_Level->trigger();
        QVERIFY(w->Panel_Left->isHidden());
        // Read from the file while the window is still open: hiding the panel stores the 0 at
        // once, not when the window closes.
        QCOMPARE(TIniFile(Program_Path(QStringLiteral("Privates/panelshow1.ini"))).ReadString(QStringLiteral("set"),
                                                                                           QStringLiteral("Panel_Left")),
                 QStringLiteral("0"));
        w->Edit_Search_Text->setText(QStringLiteral("K2"));
        Window_Key_Into(w->Edit_Search_Text, Qt::Key_Return);
        QCOMPARE(cards(), QStringList{QStringLiteral("K2")});
        Window_Key_Into(w->Edit_Search_Text, Qt::Key_F12);
        QCOMPARE(cards(), (QStringList{QStringLiteral("K1"), QStringLiteral("K2")}));
        // The next line sets w to a new window, so cleanup does not meet the deleted one. Only the
        // file can carry the hidden panel over.
        delete w;
        openPicker();
        QVERIFY(w->Panel_Left->isHidden());
        w->MenuItem_Show_Level->trigger();
        QVERIFY(w->Panel_Left->isVisible());
    }

    // With the sale search started but no sales window to receive the member, both ways of
    // choosing must leave the picker open.
    void saleKeyWithoutSaleDoesNothing()
    {
        addMember(1, QStringLiteral("S1"), QStringLiteral("甲"));
        openPicker();
        w->Start_Sale_Search(QString(), true);
        QVERIFY(!w->BitBtn_Select_All->isEnabled());
        // No sales window: the choice does nothing, the picker stays.
        w->BitBtn_OKClick();
        QVERIFY(w->isVisible());
        // Called directly, since a disabled button would swallow a click; the handler itself has
        // to hold back too.
        w->BitBtn_Select_AllClick();
        QVERIFY(w->isVisible());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included below;
// without it the program would not link.
QTEST_MAIN(TestMemberPicker)
#include "test_member_picker.moc"
