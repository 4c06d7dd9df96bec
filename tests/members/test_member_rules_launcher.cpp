// The main window's openers of the rules window (one page each) and the
// member window's birthday reminder, through the launcher's modal dialogs.
#include "shell/main_window_fixture.h"

#include "core/db_helpers.h"
#include "core/sql.h"
#include "members/unit_birthday_remind.h"
#include "members/unit_members.h"
#include "members/unit_rule.h"
#include "shell/unit_main.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

class TestMemberRulesLauncher : public QObject {
    Q_OBJECT
private slots:
    void rulesOpenersShowOnePage();
    void memberWindowRemindsBirthdays();
};

void TestMemberRulesLauncher::rulesOpenersShowOnePage()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    // The page's name is taken while the window is up: the window and its
    // pages are gone once it is closed.
    struct Seen { bool open = false; QString page; QString caption; bool tabsShown = true; };
    auto look = [](Seen& seen) {
        QTimer::singleShot(0, [&seen] {
            Tform_rule* r = form_rule;
            if (!r) return;
            seen.open = r->isVisible();
            if (QWidget* page = r->PageControl1->currentWidget()) seen.page = page->objectName();
            seen.caption = r->windowTitle();
            seen.tabsShown = r->PageControl1->tabBar()->isVisible();
            Window_Click(r->BitBtn_Close);
        });
    };
    Seen items, levels;
    look(items);
    f.main->Open_Item_Rules_Form();
    QVERIFY(items.open);
    QCOMPARE(items.caption, QStringLiteral("类别规则"));
    QVERIFY(!items.tabsShown);
    QCOMPARE(items.page, QStringLiteral("TabSheet1"));
    QVERIFY(!form_rule);
    look(levels);
    f.main->Open_Member_Rules_Form();
    QVERIFY(levels.open);
    QCOMPARE(levels.caption, QStringLiteral("级别规则"));
    QCOMPARE(levels.page, QStringLiteral("TabSheet2"));
    QVERIFY(dialogs.messages().isEmpty());
}

void TestMemberRulesLauncher::memberWindowRemindsBirthdays()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    Connection& c = Shared_Connection();
    for (const auto& [card, birthday] : {std::pair{"B1", "03-15"}, std::pair{"B2", "农历 02-16"},
                                          std::pair{"B3", "农历 03-15"}, std::pair{"B4", "07-01"}})
        Sql_Exec(c, QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, SHENG_RI) VALUES (?, ?, ?, ?)"),
                 {Next_Generator_Id(c, QStringLiteral("HUI_YUAN_BIAO")), QString::fromUtf8(card),
                  QString::fromUtf8(card), QString::fromUtf8(birthday)});
    f.main->Open_Members_List();
    Wait_For_Openings();
    QVERIFY(form_members);
    QCOMPARE(form_members->SpeedButton_Birthday_Remind->text(), QStringLiteral("生日提醒(&U)"));
    QString key, label;
    QTimer::singleShot(0, [&] {
        Tform_birthday_remind* d = form_birthday_remind;
        if (!d) return;
        key = d->Edit1->text();
        Window_Click(d->RadioButton4);
        Window_Type_Into(d->DateEdit1, QStringLiteral("2025-03-15"));
        label = d->Label2->text();
        Window_Click(d->BitBtn_OK);
    });
    Window_Click(form_members->SpeedButton_Birthday_Remind);
    QCOMPARE(key, QStringLiteral("ZQuery_HUI_YUAN_BIAO"));
    QCOMPARE(label, QStringLiteral("农历：二月十六"));
    QStringList cards;
    for (const QVariant& id : form_members->Listed_Keys())
        cards << Sql_Value(c, QStringLiteral("select KA_HAO from HUI_YUAN_BIAO where ID=?"), {id}).toString();
    cards.sort();
    QCOMPARE(cards, (QStringList{"B1", "B2"}));
    QVERIFY(dialogs.messages().isEmpty());
}

QTEST_MAIN(TestMemberRulesLauncher)
#include "test_member_rules_launcher.moc"
