// The member import driven offscreen on a real database: cards and other
// columns pasted through the paste dialog, "开始导入" adding each new card
// once (active, with its search code) in one transaction, rows left out kept
// with their reason, the import with the member window closed or open, the
// member window's "批量导入(&I)", and the skip decision as a table.
#include "shell/employee_window_fixture.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include "core/db_helpers.h"
#include "core/pinyin.h"
#include "members/member_import.h"
#include "members/unit_import_member.h"
#include "members/unit_members.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Plays the user of the import window on a database made afresh for each test. Cards are pasted
// first, as they make the rows, then other columns are laid beside them line by line; the import
// button asks, writes the members and reports. Answers to questions have to be queued before the
// click that asks them. The results are read from the database, from the messages shown and from
// the rows still staged. An import that takes every row closes its window, so the test's pointer
// to it may outlive the window.
class TestMemberImport : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // Owned by the test until the import closes the window itself; cleanup() tells the two cases
    // apart by form_import_member.
    Tform_import_member* w = nullptr;

    // Stores a member directly, without the import. The fixed name 老会员 lets a test see later that
    // the import left this row alone.
    void addMember(const QString& card)
    {
        const int id = Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"));
        db->exec(QStringLiteral("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI, MIAN_SHUI) "
                                "VALUES (?, ?, '老会员', 1, 0)"),
                 {id, card});
    }
    void openWindow()
    {
        w = new Tform_import_member;
        w->resize(1200, 600);
        QVERIFY(Show_Active(w));
        // The window has put itself into form_import_member by now; cleanup() relies on that to
        // know whether it still exists.
        QCOMPARE(form_import_member, w);
    }
    // Pastes text into one column, the button being named by its object name. True means only that
    // the paste dialog came up: a paste that is refused returns true as well, so callers check the
    // messages or the staged rows.
    bool paste(const char* button, const QString& text)
    {
        bool shown = false;
        // Queued before the click, because the click does not return while the dialog is up; the
        // timer fires inside the dialog's own event loop and works it from there.
        QTimer::singleShot(0, [&] {
            Tform_import_mode* d = form_import_mode;
            if (!d) return;
            shown = true;
            d->Memo1->setPlainText(text);
            Window_Click(d->BitBtn1);
            // A refused text leaves the dialog open, and it has to be closed for the click below
            // to return. The pointer is compared first, as an accepted dialog may already be gone.
            if (form_import_mode == d && d->isVisible()) Window_Click(d->BitBtn2);
        });
        Window_Click(w->Column_Button(QString::fromLatin1(button)));
        Flush_Closed_Windows();
        return shown;
    }
    // One column of the staged rows as text, from top to bottom; a blank cell gives an empty
    // string.
    QStringList staged(const QString& field)
    {
        QStringList out;
        for (const QVariantMap& row : w->Staged_Rows()) out << row.value(field).toString();
        return out;
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY(db->start());
    }
    void cleanup()
    {
        // Without this the delete below would free a window that is already gone.
        if (w && !form_import_member) w = nullptr;   // closed by the import
        delete w;
        w = nullptr;
        // Closed windows still waiting to be deleted go before the database they were opened on.
        Flush_Closed_Windows();
        db.reset();
    }

    void skipReason_data();
    void skipReason();
    void existingAndRepeatedCardsAddOneMember();
    void completeImportClosesAndRefreshesTheMemberWindow();
    void emptyAndFirstColumn();
    void memberWindowOpensTheImport();
};

void TestMemberImport::skipReason_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("reason");
    QTest::newRow("new") << "A1" << false << QStringList{} << "";
    QTest::newRow("exists") << "A1" << true << QStringList{} << Member_Import_Card_Exists;
    // Spaces around the card and its case do not count: " a1 " is the "A1" already taken.
    QTest::newRow("repeated, any case") << " a1 " << false << QStringList{"A1"} << Member_Import_Card_Repeated;
    QTest::newRow("blank") << "  " << false << QStringList{} << Member_Import_Blank_Card;
}

void TestMemberImport::skipReason()
{
    QFETCH(QString, card);
    QFETCH(bool, exists);
    QFETCH(QStringList, taken);
    QFETCH(QString, reason);
    QCOMPARE(Member_Import_Skip_Reason(card, exists, QSet<QString>(taken.begin(), taken.end())), reason);
}

void TestMemberImport::existingAndRepeatedCardsAddOneMember()
{
    addMember(QStringLiteral("OLD1"));
    openWindow();
    // The line end after the last card makes no fourth row. The cards are staged as typed, and
    // old1 is later matched to the stored OLD1 whatever the case.
    QVERIFY(paste("BitBtn_KA_HAO", QStringLiteral("old1\nN100\nN100\n")));
    QVERIFY(paste("BitBtn_XING_MING", QStringLiteral("甲\n张三\n李四")));
    // The empty first line keeps its place: old1 gets no discount, the first N100 gets 95 and the
    // second 90.
    QVERIFY(paste("BitBtn_ZHE_KOU_LV", QStringLiteral("\n95\n90")));
    // A day the calendar does not have refuses the paste; the column pasted
    // again with it left blank is taken.
    QVERIFY(paste("BitBtn_KAI_KA_RI_QI", QStringLiteral("2024-01-05\n2024-02-30\nx")));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("第 2 行“2024-02-30”不是日期，请重新输入")});
    // One bad line refuses the whole column; even the good date of the first row is not staged.
    // Only the first bad line is named, not the x after it.
    QCOMPARE(staged("KAI_KA_RI_QI"), (QStringList{"", "", ""}));
    db->dialogs->clear();
    QVERIFY(paste("BitBtn_KAI_KA_RI_QI", QStringLiteral("2024-01-05\n\n2024-3-7")));
    QVERIFY(db->dialogs->messages().isEmpty());
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    QCOMPARE(db->dialogs->questions(), QStringList{QStringLiteral("确认导入 ？")});
    QCOMPARE(db->dialogs->messages(),
             QStringList{QStringLiteral("导入完成：新增 1 个会员，2 行未导入，原因见列表。")});
    // OLD1 and one N100. Of the two N100 rows the first is taken, hence 张三 and 95 below, not 李四
    // and 90.
    QCOMPARE(db->value("select count(*) from HUI_YUAN_BIAO").toInt(), 2);
    QCOMPARE(db->value("select count(*) from HUI_YUAN_BIAO where KA_HAO='N100'").toInt(), 1);
    QCOMPARE(db->value("select XING_MING from HUI_YUAN_BIAO where KA_HAO='N100'").toString(), QStringLiteral("张三"));
    QCOMPARE(db->value("select JIAN_MA from HUI_YUAN_BIAO where KA_HAO='N100'").toString(),
             Pinyin_Search_Code(QStringLiteral("张三")));
    // Keeps the comparison above from passing on two empty codes.
    QVERIFY(!Pinyin_Search_Code(QStringLiteral("张三")).isEmpty());
    // State and tax flag were not pasted; the import fills them in itself.
    QCOMPARE(db->value("select ZHUANG_TAI from HUI_YUAN_BIAO where KA_HAO='N100'").toInt(), 1);
    QCOMPARE(db->value("select MIAN_SHUI from HUI_YUAN_BIAO where KA_HAO='N100'").toInt(), 0);
    QCOMPARE(Currency::fromVariant(db->value("select ZHE_KOU_LV from HUI_YUAN_BIAO where KA_HAO='N100'")),
             Currency::fromInt(95));
    // A date left blank is not written.
    QVERIFY(db->value("select KAI_KA_RI_QI from HUI_YUAN_BIAO where KA_HAO='N100'").isNull());
    // The old member is untouched; the rows left out stay with their reason.
    QCOMPARE(db->value("select XING_MING from HUI_YUAN_BIAO where KA_HAO='OLD1'").toString(), QStringLiteral("老会员"));
    // The window stays open with the rows left out, in their old order.
    QCOMPARE(staged("KA_HAO"), (QStringList{"old1", "N100"}));
    QCOMPARE(staged(TImport_Staging_Form::Reason_Field),
             (QStringList{Member_Import_Card_Exists, Member_Import_Card_Repeated}));
}

void TestMemberImport::completeImportClosesAndRefreshesTheMemberWindow()
{
    auto* members = new Tform_members;
    form_members = members;
    members->resize(1200, 700);
    // Shown before the import, while the table holds no members, so M2 can be found in its list at
    // the end only if the list was read again.
    QVERIFY(Show_Active(members));
    openWindow();
    QVERIFY(paste("BitBtn_KA_HAO", QStringLiteral("M1\nM2")));
    QVERIFY(paste("BitBtn_JI_FEN", QStringLiteral("10\n")));   // refused: one line for two cards
    QCOMPARE(db->dialogs->messages(), QStringList{Paste_Fewer_Lines_Text});
    db->dialogs->clear();
    QVERIFY(paste("BitBtn_JI_FEN", QStringLiteral("10\n20")));
    QVERIFY(paste("BitBtn_KAI_KA_RI_QI", QStringLiteral("2024-01-05\n2024-3-7")));
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    Flush_Closed_Windows();
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("导入完成：新增 2 个会员。")});
    // With no row left out the import window has closed. From here on the test's own pointer must
    // not be used; cleanup() clears it.
    QCOMPARE(form_import_member, nullptr);
    QCOMPARE(Currency::fromVariant(db->value("select JI_FEN from HUI_YUAN_BIAO where KA_HAO='M2'")), Currency::fromInt(20));
    QCOMPARE(db->value("select KAI_KA_RI_QI from HUI_YUAN_BIAO where KA_HAO='M1'").toDate(), QDate(2024, 1, 5));
    QCOMPARE(db->value("select KAI_KA_RI_QI from HUI_YUAN_BIAO where KA_HAO='M2'").toDate(), QDate(2024, 3, 7));
    // The member list is read again off the window's thread.
    QVERIFY(Wait_For_Searches(members));
    // Searched only after the wait above, since until the reading is over the list may still be
    // the empty one.
    QVERIFY(members->ZQuery_HUI_YUAN_BIAO->Locate(QStringLiteral("KA_HAO"), QStringLiteral("M2")));
    QVERIFY(members->On_List_Page());
    // cleanup() knows only the import window, so the member window is deleted here, while the
    // database is still open.
    delete members;
    Flush_Closed_Windows();
}

void TestMemberImport::emptyAndFirstColumn()
{
    openWindow();
    Window_Click(w->BitBtn_OK);
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("要导入的会员资料为空。")});
    db->dialogs->clear();
    // Clicked directly and not through paste(), because without cards a message is to come up in
    // place of the paste dialog.
    Window_Click(w->Column_Button(QStringLiteral("BitBtn_XING_MING")));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("请先导入卡号。")});
    // "清空所有" asks, then empties the grid.
    QVERIFY(paste("BitBtn_KA_HAO", QStringLiteral("A\nB")));
    db->dialogs->clear();
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_Empty);
    QCOMPARE(db->dialogs->questions(), QStringList{QStringLiteral("确认清空 ？")});
    QVERIFY(w->Staged_Rows().isEmpty());
    // Pasting and clearing touch the staged rows alone; the member table has stayed empty.
    QCOMPARE(db->value("select count(*) from HUI_YUAN_BIAO").toInt(), 0);
}

void TestMemberImport::memberWindowOpensTheImport()
{
    auto* members = new Tform_members;
    form_members = members;
    members->resize(1200, 700);
    QVERIFY(Show_Active(members));
    QVERIFY(members->BitBtn_Import);
    QCOMPARE(members->BitBtn_Import->text(), QStringLiteral("批量导入(&I)"));
    Window_Click(members->BitBtn_Import);
    // This window was opened by the member window, so the test takes it over from the global
    // pointer; paste() and cleanup() work on it from here.
    w = form_import_member;
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("批量导入会员资料"));
    // The member window may close: the import does not need it.
    delete members;
    Flush_Closed_Windows();
    QVERIFY(paste("BitBtn_KA_HAO", QStringLiteral("Z9")));
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    Flush_Closed_Windows();
    QCOMPARE(db->value("select count(*) from HUI_YUAN_BIAO where KA_HAO='Z9' and ZHUANG_TAI=1").toInt(), 1);
}

QTEST_MAIN(TestMemberImport)
#include "test_member_import.moc"
