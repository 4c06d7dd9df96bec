// The main window's member openers reach the real member window through its
// entry points: the page each one asks for, with its card.
#include "shell/main_window_fixture.h"

#include "core/db_helpers.h"
#include "core/sql.h"
#include "members/unit_member_records.h"
#include "support/search_wait.h"
#include "members/unit_debt.h"
#include "members/unit_member_payment.h"
#include "members/unit_members.h"
#include "members/unit_sms.h"
#include "shell/unit_main.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

// The slots share no fields. Each builds its own fixture and dialog script as locals, then reaches
// the opened windows through globals such as form_members and form_debts. The openers do not hand
// back a window, so a test calls Wait_For_Openings() before it reads such a global, and ends by
// requiring that no message was shown.
class TestMembersLauncher : public QObject {
    Q_OBJECT
private slots:
    void openersShowTheirPages();
    void recordsOpenFromTheMemberList();
    void recordsAndDebtsWindows();
    void smsWindowFromTheMemberList();
};

void TestMembersLauncher::openersShowTheirPages()
{
    // The fixture is declared before the dialogs, so it is destroyed after them. start() has to
    // succeed before Shared_Connection() is used, and a failed QVERIFY returns from the slot, so
    // no later line runs without a database.
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    // The top-up page looks this member up by card. The ID comes from the table's own generator,
    // so it fits with rows the program adds itself.
    Sql_Exec(Shared_Connection(), QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, CI_SHU, JI_FEN) "
                                                 "VALUES (?, 'A100', '张三', 50, 0, 500)"),
             {Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"))});
    // The blanks around the card are deliberate: the box is expected to hold "A100", so the number
    // has to be trimmed on its way to the page.
    f.main->Open_Members_Top_Up(QStringLiteral(" A100 "));
    Wait_For_Openings();
    // This check also guards the pointer. If the window did not open, the test ends here instead
    // of dereferencing null below.
    QVERIFY(form_members);
    QCOMPARE(form_members->PageControl1->currentWidget(), form_members->TabSheet_CHONG_ZHI_JIAO_FEI);
    QCOMPARE(form_members->Edit_Chong_Zhi_Ka_Hao->text(), QStringLiteral("A100"));
    // The name can only come from the member row, so this shows that the card was looked up and
    // not just copied into the box.
    QVERIFY(form_members->LabelInformation->text().contains(QStringLiteral("张三")));
    // An open window only changes its page.
    f.main->Open_Members_Points_Exchange(QStringLiteral("B1"));
    Wait_For_Openings();
    QCOMPARE(form_members->PageControl1->currentWidget(), form_members->TabSheet_JI_FEN_DUI_HUAN);
    // "B1" was passed, yet the box stays empty: a card given while the window is already open is
    // not filled in.
    QCOMPARE(form_members->Edit_Dui_Huan_Ka_Hao->text(), QString());
    f.main->Open_Members_Add();
    Wait_For_Openings();
    QCOMPARE(form_members->PageControl1->currentWidget(), form_members->TabSheet_TIAN_JIA_HUI_YUAN);
    // The page alone does not prove that a new member can be typed in, so the mode is checked as
    // well.
    QVERIFY(form_members->Add_Mode());
    f.main->Open_Members_Change_Card();
    Wait_For_Openings();
    QCOMPARE(form_members->PageControl1->currentWidget(), form_members->TabSheet_HUI_YUAN_HUAN_KA);
    f.main->Open_Members_List();
    Wait_For_Openings();
    QCOMPARE(form_members->PageControl1->currentWidget(), form_members->TabSheet_HUI_YUAN_LIE_BIAO);
    // One check at the end covers all five openers, because the script keeps the messages shown
    // during the whole test.
    QVERIFY(dialogs.messages().isEmpty());
}

void TestMembersLauncher::recordsOpenFromTheMemberList()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    // The 80 in JI_FEN is what the records window must later show as available points.
    Sql_Exec(Shared_Connection(), QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, CI_SHU, JI_FEN, ZHUANG_TAI) "
                                                 "VALUES (?, 'A100', '张三', 0, 0, 80, 1)"),
             {Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"))});
    // The sale is tied to the member by card number, not by ID. Its date and time come from the
    // database, so it always counts as a sale of the day the test runs.
    Sql_Exec(Shared_Connection(), QStringLiteral("INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, SHU_LIANG, SHI_SHOU_JIN_E, JI_FEN, "
                                                 "HUI_YUAN_KA_HAO, RI_QI, SHI_JIAN) "
                                                 "VALUES (1, 1, 2, 30, 3, 'A100', CURRENT_DATE, CURRENT_TIMESTAMP)"));
    f.main->Open_Members_List();
    Wait_For_Openings();
    QVERIFY(form_members);
    // The menu action takes no card as an argument, so the current row of the list decides whose
    // records open.
    QVERIFY(form_members->ZQuery_HUI_YUAN_BIAO->Locate(QStringLiteral("KA_HAO"), QStringLiteral("A100")));
    form_members->MenuItem_Member_Records->trigger();
    Wait_For_Openings();
    QVERIFY(form_member_records);
    QCOMPARE(form_member_records->Edit_Card_Id->text(), QStringLiteral("A100"));
    // The lines are read off the window's thread.
    QVERIFY(Wait_For_Searches(form_member_records));
    QCOMPARE(form_member_records->ZQuery_Member_Records->RecordCount(), 1);
    // The sum of the single sale line, 30, in the two-decimal money format.
    QCOMPARE(form_member_records->Edit_Sales_Amount->text(), QStringLiteral("30.00"));
    // This is the member's stored 80 and not 83: the 3 points on the sale line are not added
    // again.
    QCOMPARE(form_member_records->Edit_Ke_Yong_Ji_Fen->text(), QStringLiteral("80.00"));
    QVERIFY(dialogs.messages().isEmpty());
}

// The member list's "充值记录" opens the records of the selected card; the
// opener brings an open records window forward without changing its card;
// the debts opener opens the debts window.
void TestMembersLauncher::recordsAndDebtsWindows()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    Sql_Exec(Shared_Connection(), QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, CI_SHU, JI_FEN) "
                                                 "VALUES (?, 'A100', '张三', 50, 0, 500)"),
             {Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"))});
    f.main->Open_Members_List();
    Wait_For_Openings();
    QVERIFY(form_members);
    // The list has to stand on A100 before the action fires, since the payment window takes its
    // card from there.
    QVERIFY(form_members->List_Query->Locate(QStringLiteral("KA_HAO"), QStringLiteral("A100")));
    form_members->MenuItem_member_payment->trigger();
    Wait_For_Openings();
    QVERIFY(form_member_payment);
    QCOMPARE(form_member_payment->Edit_Card_Id->text(), QStringLiteral("A100"));
    // The panel shows the name from the member row, so the card was resolved and not only
    // displayed.
    QVERIFY(form_member_payment->Panel_Member_Information->text().contains(QStringLiteral("张三")));
    f.main->Open_Member_Payment_Form(QStringLiteral("B1"));
    Wait_For_Openings();
    QCOMPARE(form_member_payment->Edit_Card_Id->text(), QStringLiteral("A100"));
    f.main->Open_Debts_Form();
    Wait_For_Openings();
    QVERIFY(form_debts);
    QCOMPARE(form_debts->windowTitle(), QStringLiteral("欠账管理"));
    QVERIFY(Wait_For_Searches(form_debts));   // the summary is read off the window's thread
    // The test adds no debts, so it asks only that the summary query is open, not that it has
    // rows.
    QVERIFY(form_debts->ZQuery_Debt_Group->Active());
    QVERIFY(dialogs.messages().isEmpty());
}

// "发送短信" opens the SMS window with the member's number and name, the
// toolbar's "发短信" an empty one.
void TestMembersLauncher::smsWindowFromTheMemberList()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    // Name and number are stored with blanks on both sides. The text expected at the end has none,
    // so the trimming is tested too.
    Sql_Exec(Shared_Connection(), QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, DIAN_HUA, ZHUANG_TAI) "
                                                 "VALUES (?, 'A100', ' 张三 ', ' 13800000001 ', 1)"),
             {Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"))});
    f.main->Open_Members_List();
    Wait_For_Openings();
    QVERIFY(form_members);
    QVERIFY(form_members->List_Query->Locate(QStringLiteral("KA_HAO"), QStringLiteral("A100")));
    // One entry for each SMS window that was read, in the order they opened, so the final
    // comparison checks order and number as well as content.
    QStringList shown;
    // Queues a reader that runs at the next turn of the event loop. It has to be queued before the
    // action that opens the window, because that action may not return until the window is closed.
    // The reader notes both boxes and then rejects the window, which lets the opener go on.
    auto readSms = [&] {
        QTimer::singleShot(0, [&] {
            Tform_sms* s = form_sms;
            // Without a window nothing is added to the list, so the final comparison fails instead
            // of the test crashing here.
            if (!s) return;
            // Number and text are joined with a bar, so a window with both boxes empty reads as
            // "|".
            shown << s->Memo_Mobile->toPlainText() + u'|' + s->Memo_Text->toPlainText();
            s->reject();
        });
    };
    readSms();
    form_members->MenuItem_Send_SMS->trigger();
    Wait_For_Openings();
    QVERIFY(form_members->SpeedButton_Locate);
    // The member's name for this button does not tell that it sends messages, so its caption is
    // checked before it is clicked.
    QCOMPARE(form_members->SpeedButton_Locate->text(), QStringLiteral("发短信(&S)"));
    // The first timer was a single shot and is used up, so the second window needs its own.
    readSms();
    Window_Click(form_members->SpeedButton_Locate);
    // The first entry is the selected member with blanks removed, the second the empty window,
    // although A100 is still the current row in the list.
    QCOMPARE(shown, (QStringList{QStringLiteral("13800000001|张三"), QStringLiteral("|")}));
    QVERIFY(dialogs.messages().isEmpty());
}

// QTEST_MAIN supplies main() with a QApplication, which the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMembersLauncher)
#include "test_members_launcher.moc"
