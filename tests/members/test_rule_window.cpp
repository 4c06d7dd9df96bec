// The category and member-level rules: the add-or-replace decision and the
// pick lists as tables of cases, the rules window on a real database, and
// the rules it writes applied where checkout reads them (a sale line's
// category rule, a paid sale's member level).
#include "shell/employee_window_fixture.h"

#include "checkout/checkout_rows.h"
#include "core/db_helpers.h"
#include "core/unit_money.h"
#include "widgets/unit_properties.h"
#include "members/rule_store.h"
#include "members/unit_rule.h"
#include "sales/sales_services.h"
#include "window_base/window_parts.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
// Builds expected amounts from decimal text, so a value such as 1000.01 does not pass through a
// floating-point literal.
Currency Mny(const char* text) { return Text_To_Currency(QString::fromLatin1(text)); }
}

// The first group of tests calls the rule functions directly with tables of cases. The second
// drives the window's boxes and buttons, then checks the tables, the pick lists and the functions
// checkout uses. init() and cleanup() give each run its own database.
class TestRuleWindow : public QObject {
    Q_OBJECT
private:
    // Held by pointer so that init() can build a new fixture and cleanup() can destroy it at a
    // chosen moment, after the window.
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // Owned by the test. It stays null in the tests that open no window, and deleting null in
    // cleanup() does nothing.
    Tform_rule* w = nullptr;

    // Opens the window on the category page. The page is chosen before the window is shown, and
    // Show_Active must succeed because the keyboard tests need real focus.
    void openItemRules()
    {
        w = new Tform_rule;
        form_rule = w;
        w->Show_Item_Rules();
        QVERIFY(Show_Active(w));
    }
    // The same steps for the member-level page.
    void openMemberRules()
    {
        w = new Tform_rule;
        form_rule = w;
        w->Show_Member_Rules();
        QVERIFY(Show_Active(w));
    }
    QStringList pickList(const char* list) { return Read_Pick_List(Shared_Connection(), QString::fromLatin1(list)); }
    int count(const char* table)
    {
        // A table name cannot be bound as an SQL parameter, so it is put into the text. Callers
        // pass literals.
        return db->value(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
    }
    // Tells a box that it lost the focus without moving the real focus. sendEvent delivers at
    // once, so the event can live on the stack and the box has reacted when this returns.
    static void leave(QWidget* box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }

private slots:
    // Qt Test calls this before each test and each row of its data, so row counts and recorded
    // messages start from nothing every time.
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY(db->start());
    }
    void cleanup()
    {
        // The order matters: the window goes first, then other closed windows are flushed, and
        // only then the database they read from. Setting the pointer to null keeps the next
        // cleanup() from deleting it twice.
        delete w;
        w = nullptr;
        Flush_Closed_Windows();
        db.reset();
    }

    // --- plain rules -----------------------------------------------------------------------

    void categoryDecision_data()
    {
        QTest::addColumn<QString>("category");
        // A replaceId of 0 means that no stored rule matches and a new one is to be added. dropIds
        // lists the further copies to delete.
        QTest::addColumn<int>("replaceId");
        QTest::addColumn<QList<int>>("dropIds");
        QTest::newRow("new") << "Tea" << 0 << QList<int>{};
        QTest::newRow("same") << "Fruit" << 7 << QList<int>{};
        // With blanks trimmed and letter case ignored this equals "Fruit", so rule 7 is replaced.
        QTest::newRow("other case and blanks") << "  fRUIT " << 7 << QList<int>{};
        QTest::newRow("chinese") << "饮料" << 3 << QList<int>{};
        // Rows 9, 2 and 5 all match. The lowest ID, 2, is kept for the replacement although 9
        // comes first in the input, and the others are dropped in rising order.
        QTest::newRow("older copies go") << "snack" << 2 << QList<int>{5, 9};
        QTest::newRow("empty matches nothing stored") << "Tea " << 0 << QList<int>{};
    }
    void categoryDecision()
    {
        QFETCH(QString, category);
        QFETCH(int, replaceId);
        QFETCH(QList<int>, dropIds);
        // The rows are out of ID order, and "Snack " carries a blank, so the stored names have to
        // be trimmed as well as the typed one.
        const QList<QPair<int, QString>> rows = {{7, "Fruit"}, {3, "饮料"}, {9, "Snack "}, {2, "SNACK"}, {5, "snack"}};
        const Rule_Add_Decision d = Category_Rule_Decision(rows, category);
        QCOMPARE(d.replaceId, replaceId);
        QCOMPARE(d.dropIds, dropIds);
    }

    void levelDecision_data()
    {
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<int>("replaceId");
        QTest::newRow("new") << "2000" << 0;
        QTest::newRow("same") << "1000" << 4;
        // The thresholds are compared as amounts and not as text, so "1000.00" finds the stored
        // 1000, which is rule 4.
        QTest::newRow("same in decimals") << "1000.00" << 4;
        // Only an equal amount replaces a rule. 1000.01 is a threshold of its own, even though
        // 1000 lies just below it.
        QTest::newRow("a cent more") << "1000.01" << 0;
    }
    void levelDecision()
    {
        QFETCH(QString, threshold);
        QFETCH(int, replaceId);
        const QList<QPair<int, Currency>> rows = {{4, Mny("1000")}, {6, Mny("500")}};
        QCOMPARE(Level_Rule_Decision(rows, Text_To_Currency(threshold)).replaceId, replaceId);
    }

    // Every stored entry stays, the last one too.
    void pickListKeepsEveryEntry_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("after");
        // The typed name loses its blanks and goes to the end, so the order of the stored entries
        // does not change.
        QTest::newRow("new name") << QStringList{"食品", "饮料"} << " 日用 " << QStringList{"食品", "饮料", "日用"};
        QTest::newRow("the last one") << QStringList{"食品", "饮料"} << "饮料" << QStringList{"食品", "饮料"};
        // A match that differs only in case adds nothing, and the stored spelling "Silver" wins
        // over the typed one.
        QTest::newRow("other case") << QStringList{"Gold", "Silver"} << "silver" << QStringList{"Gold", "Silver"};
        QTest::newRow("empty list") << QStringList{} << "Gold" << QStringList{"Gold"};
    }
    void pickListKeepsEveryEntry()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, typed);
        QFETCH(QStringList, after);
        QCOMPARE(Pick_List_With(stored, typed), after);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("message");
        // Text without digits gets the same refusal as 0, because the check sees only the
        // converted amount and not what was typed.
        QTest::newRow("no digits") << "abc" << "金卡" << "请输入消费金额。";
        QTest::newRow("zero") << "0" << "金卡" << "请输入消费金额。";
        QTest::newRow("negative") << "-5" << "金卡" << "请输入消费金额。";
        // A level made of blanks counts as missing.
        QTest::newRow("no level") << "100" << "  " << "请输入级别名称。";
        // An empty message stands for an accepted rule.
        QTest::newRow("good") << "100" << "金卡" << "";
    }
    void refusals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, level);
        QFETCH(QString, message);
        // Runs the whole chain from typed text through the amount and the check to the message the
        // user reads.
        QCOMPARE(Level_Rule_Refusal_Text(Check_Level_Rule(Text_To_Currency(amount), level)), message);
        // The category check returns its message directly, with an empty string for an accepted
        // name.
        QCOMPARE(Check_Category_Rule(QStringLiteral(" ")), QStringLiteral("请输入类别名称。"));
        QCOMPARE(Check_Category_Rule(QStringLiteral("饮料")), QString());
    }

    // --- the window ---------------------------------------------------------------------------

    // A category rule added here is the rule the till applies to a line of
    // that category; adding it again in another letter case replaces it, and
    // the category pick list keeps every entry.
    void categoryRuleAddedReplacedAndAppliedAtTheTill()
    {
        // The list has to be stored before the window opens, since the two entries expected in the
        // box are loaded from it.
        Write_Pick_List(Shared_Connection(), QStringLiteral("LEI_BIE"), {QStringLiteral("食品"), QStringLiteral("饮料")});
        openItemRules();
        QCOMPARE(w->windowTitle(), QStringLiteral("类别规则"));
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);
        QCOMPARE(w->ComboBox_Category->count(), 2);
        QCOMPARE(w->Edit_ZHE_KOU_LV->text(), QStringLiteral("0.00"));

        // Typed with blanks around it, while the rule and the pick list are both expected to hold
        // plain "Fruit".
        w->ComboBox_Category->setEditText(QStringLiteral(" Fruit "));
        w->Edit_ZHE_KOU_LV->setText(QStringLiteral("90"));
        w->Edit_JI_FEN->setText(QStringLiteral("2"));
        w->CheckBox_Not_Tax->setChecked(true);
        QVERIFY(w->BitBtn_AddClick());
        QCOMPARE(count("LEI_BIE_GUI_ZE_BIAO"), 1);
        QCOMPARE(db->value("select LEI_BIE from LEI_BIE_GUI_ZE_BIAO").toString(), QStringLiteral("Fruit"));
        QCOMPARE(db->value("select MIAN_SHUI from LEI_BIE_GUI_ZE_BIAO").toInt(), 1);
        // The test never enters a date, so the add has to fill it in.
        QVERIFY(!db->value("select RI_QI from LEI_BIE_GUI_ZE_BIAO").isNull());
        QCOMPARE(pickList("LEI_BIE"), (QStringList{"食品", "饮料", "Fruit"}));
        // The inputs are empty, the tax-free box keeps its tick.
        QCOMPARE(w->ComboBox_Category->currentText(), QString());
        QCOMPARE(w->Edit_ZHE_KOU_LV->text(), QString());
        QCOMPARE(w->Edit_JI_FEN->text(), QString());
        QVERIFY(w->CheckBox_Not_Tax->isChecked());
        // The box had 2 entries before the add. The new name must show in the open window too, not
        // only in the stored list.
        QCOMPARE(w->ComboBox_Category->count(), 3);

        // The till's rule of a line of that category (any letter case).
        Category_Rule r = Sales_Category_Rule(QStringLiteral("FRUIT"));
        // "FRUIT" finds the rule stored as "Fruit", and the rate and points ratio are the 90 and 2
        // typed above.
        QCOMPARE(r.discountRate, Mny("90"));
        QCOMPARE(r.pointsRatio, Mny("2"));

        w->ComboBox_Category->setEditText(QStringLiteral("fruit"));
        w->Edit_ZHE_KOU_LV->setText(QStringLiteral("80"));
        w->Edit_JI_FEN->setText(QStringLiteral("3"));
        w->CheckBox_Not_Tax->setChecked(false);
        QVERIFY(w->BitBtn_AddClick());
        QCOMPARE(count("LEI_BIE_GUI_ZE_BIAO"), 1);
        // The rule takes over the new spelling "fruit", while the pick list checked below keeps
        // the "Fruit" it already had.
        QCOMPARE(db->value("select LEI_BIE from LEI_BIE_GUI_ZE_BIAO").toString(), QStringLiteral("fruit"));
        QCOMPARE(db->value("select MIAN_SHUI from LEI_BIE_GUI_ZE_BIAO").toInt(), 0);
        QCOMPARE(pickList("LEI_BIE"), (QStringList{"食品", "饮料", "Fruit"}));
        r = Sales_Category_Rule(QStringLiteral("Fruit"));
        QCOMPARE(r.discountRate, Mny("80"));
        QCOMPARE(r.pointsRatio, Mny("3"));

        // The last entry of the pick list is kept when a rule is added for it.
        w->ComboBox_Category->setEditText(QStringLiteral("饮料"));
        // The number boxes are still empty from the add before, and the rule is accepted all the
        // same: only the name is required.
        QVERIFY(w->BitBtn_AddClick());
        QCOMPARE(pickList("LEI_BIE"), (QStringList{"食品", "饮料", "Fruit"}));
        QCOMPARE(count("LEI_BIE_GUI_ZE_BIAO"), 2);

        // Without a name nothing is written.
        w->ComboBox_Category->setEditText(QStringLiteral("  "));
        // The refusal shows as a false result, one message and an unchanged count. As that message
        // is the only one recorded, the adds before it showed none.
        QVERIFY(!w->BitBtn_AddClick());
        QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("请输入类别名称。")});
        QCOMPARE(count("LEI_BIE_GUI_ZE_BIAO"), 2);
    }

    // Copies of one category (left by older versions) become one rule, so
    // the till finds it again.
    void copiesOfACategoryBecomeOneRule()
    {
        // Stores "tea " and then "TEA", which are different texts in the table but one category
        // once blanks and letter case are ignored.
        for (int i = 0; i < 2; ++i)
            db->exec("insert into LEI_BIE_GUI_ZE_BIAO (ID, LEI_BIE, ZHE_KOU_LV, JI_FEN_BI) values (?, ?, 50, 1)",
                     {Next_Generator_Id(Shared_Connection(), "LEI_BIE_GUI_ZE_BIAO"), i ? "TEA" : "tea "});
        // With two matching rules the lookup gives a rate of zero and not the 50 that both of them
        // hold.
        QCOMPARE(Sales_Category_Rule(QStringLiteral("tea")).discountRate, Currency());
        openItemRules();
        w->ComboBox_Category->setEditText(QStringLiteral("Tea"));
        w->Edit_ZHE_KOU_LV->setText(QStringLiteral("85"));
        QVERIFY(w->BitBtn_AddClick());
        // One row is rewritten and the other deleted, so a single match remains and the till gets
        // the new rate of 85.
        QCOMPARE(count("LEI_BIE_GUI_ZE_BIAO"), 1);
        QCOMPARE(Sales_Category_Rule(QStringLiteral("tea")).discountRate, Mny("85"));
    }

    // A level rule: refused without an amount or a level; an existing
    // threshold renamed; the level the checkout gives a member reaching it.
    void levelRuleAddedRenamedAndAppliedAfterPayment()
    {
        Write_Pick_List(Shared_Connection(), QStringLiteral("LEI_XING"), {QStringLiteral("普通会员"), QStringLiteral("金卡")});
        openMemberRules();
        QCOMPARE(w->windowTitle(), QStringLiteral("级别规则"));
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet2);

        w->Edit_JIN_E->setText(QStringLiteral("abc"));
        // Leaving the box turns "abc" into 0.00, and the add that follows is refused because of
        // that zero.
        leave(w->Edit_JIN_E);
        QCOMPARE(w->Edit_JIN_E->text(), QStringLiteral("0.00"));
        w->ComboBox_Level->setEditText(QStringLiteral("金卡"));
        QVERIFY(!w->BitBtn_Add1Click());
        w->Edit_JIN_E->setText(QStringLiteral("1000"));
        w->ComboBox_Level->setEditText(QString());
        QVERIFY(!w->BitBtn_Add1Click());
        // Each attempt gives one message: the first fails on the amount although a level is set,
        // the second on the level although the amount is good.
        QCOMPARE(db->dialogs->messages(), (QStringList{"请输入消费金额。", "请输入级别名称。"}));
        QCOMPARE(count("HUI_YUAN_GUI_ZE_BIAO"), 0);

        w->Edit_JIN_E->setText(QStringLiteral("1000"));
        w->ComboBox_Level->setEditText(QStringLiteral("金卡"));
        w->Edit_Zhe_kou_Lv1->setText(QStringLiteral("95"));
        w->Edit_JI_FEN1->setText(QStringLiteral("1.5"));
        QVERIFY(w->BitBtn_Add1Click());
        QCOMPARE(w->Edit_JIN_E->text(), QString());
        // Written differently but equal to the stored 1000, so this add renames the rule and the
        // table still has one row.
        w->Edit_JIN_E->setText(QStringLiteral("1000.00"));
        w->ComboBox_Level->setEditText(QStringLiteral("钻石卡"));
        w->Edit_Zhe_kou_Lv1->setText(QStringLiteral("90"));
        QVERIFY(w->BitBtn_Add1Click());
        QCOMPARE(count("HUI_YUAN_GUI_ZE_BIAO"), 1);
        QCOMPARE(db->value("select JI_BIE from HUI_YUAN_GUI_ZE_BIAO").toString(), QStringLiteral("钻石卡"));
        // Renaming the rule adds the new level to the list and leaves the old "金卡" in it, where
        // members may still use it.
        QCOMPARE(pickList("LEI_XING"), (QStringList{"普通会员", "金卡", "钻石卡"}));

        // A member whose spending passes 1000 with this sale takes the level.
        const int id = Next_Generator_Id(Shared_Connection(), QStringLiteral("HUI_YUAN_BIAO"));
        // The member starts at the ordinary level with a rate of 100, so both values have to
        // change for the checks below to pass.
        db->exec("INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, LEI_XING, ZHE_KOU_LV) VALUES (?, 'A1', 'A', '普通会员', 100)",
                 {id});
        // The 1200 is above the rule's threshold of 1000, so the call reports a change.
        QVERIFY(Apply_Member_Level(Shared_Connection(), id, Mny("1200"), Mny("300")));
        QCOMPARE(db->value("select LEI_XING from HUI_YUAN_BIAO where ID=?", {id}).toString(), QStringLiteral("钻石卡"));
        // The level brings its discount rate along: the member's 100 becomes the rule's 90.
        QCOMPARE(Currency::fromVariant(db->value("select ZHE_KOU_LV from HUI_YUAN_BIAO where ID=?", {id})), Mny("90"));
    }

    // Enter moves on through the boxes; a number box left shows its value in
    // the money format; letters do not go into a rate box.
    void enterMovesAndNumberBoxesFormat()
    {
        openItemRules();
        w->ComboBox_Category->setFocus();
        // Focus arrives through the event loop, so this check and the later ones on focus poll
        // instead of looking once.
        QTRY_VERIFY(w->ComboBox_Category->hasFocus());
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_Return);
        // QCOMPARE needs the same type on both sides, hence the cast to QWidget*.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Edit_ZHE_KOU_LV));
        // The box opens with "0.00" in it, and digits typed into that would not give a plain 85.
        w->Edit_ZHE_KOU_LV->clear();
        // The keys go in one by one. The x is rejected and typing goes on, so 8 and 5 remain.
        Window_Type_Into(w->Edit_ZHE_KOU_LV, QStringLiteral("8x5"));
        QCOMPARE(w->Edit_ZHE_KOU_LV->text(), QStringLiteral("85"));
        QCoreApplication::processEvents();   // a person's pause before Enter
        Window_Key_Into(w->Edit_ZHE_KOU_LV, Qt::Key_Return);
        // The money format is applied when the box is left, so this waits until Enter has moved
        // the focus on.
        QTRY_COMPARE(w->Edit_ZHE_KOU_LV->text(), QStringLiteral("85.00"));
        QVERIFY(!w->Edit_ZHE_KOU_LV->hasFocus());
    }

    void rowNumbersEditModeAndDelete()
    {
        // The IDs 10, 20 and 30 differ from the positions 1 to 3, so the first column can only
        // pass by numbering the rows.
        for (int id : {10, 20, 30})
            db->exec("insert into LEI_BIE_GUI_ZE_BIAO (ID, LEI_BIE, ZHE_KOU_LV, JI_FEN_BI) values (?, ?, 90, 1)",
                     {id, QStringLiteral("C%1").arg(id)});
        openItemRules();
        TDBGrid* g = w->DBGrid_LEI_BIE_GUI_ZE;
        QCOMPARE(g->ColumnTitle(0), QStringLiteral("序号"));
        QStringList numbers;
        for (int r = 0; r < 3; ++r) numbers << Grid_Shown_Text(g, r, 0);
        QCOMPARE(numbers, (QStringList{"1", "2", "3"}));

        Window_Click(w->CheckBox_Edit_Mode);
        QVERIFY(!g->ReadOnly());
        // While rows are edited in place, adding and deleting are locked. The second click on the
        // box below lifts this again.
        QVERIFY(!w->BitBtn_Add->isEnabled());
        QVERIFY(!w->BitBtn_Delete->isEnabled());
        // Rates are edited in place; the category and the row number are not.
        TZQuery* q = w->ZQuery_LEI_BIE_GUI_ZE;
        // The columns are looked up by field name, so the test does not depend on their order in
        // the query.
        const int rate = q->FieldByName(QStringLiteral("ZHE_KOU_LV"))->Index();
        const int name = q->FieldByName(QStringLiteral("LEI_BIE"))->Index();
        QVERIFY(g->Model()->setData(g->Model()->index(0, rate), QStringLiteral("70"), Qt::EditRole));
        // The change is in the table straight after setData, with no separate save step. The first
        // grid row is the rule with ID 10.
        QCOMPARE(Currency::fromVariant(db->value("select ZHE_KOU_LV from LEI_BIE_GUI_ZE_BIAO where ID=10")), Mny("70"));
        QStyleOptionViewItem option;
        for (int column : {0, name}) {
            const QModelIndex index = g->Model()->index(0, column);
            QAbstractItemDelegate* delegate = g->itemDelegateForIndex(index);
            // The delegate is asked directly, as the view would do before editing. A null editor
            // means that the cell cannot be edited.
            QVERIFY(!delegate->createEditor(g->viewport(), option, index));
        }
        // The counterpart to the loop above: a rate cell must give an editor, or the null results
        // would prove nothing. The view did not open this widget, so the test deletes it itself.
        QWidget* editor = g->itemDelegateForIndex(g->Model()->index(0, rate))
                              ->createEditor(g->viewport(), option, g->Model()->index(0, rate));
        QVERIFY(editor);
        delete editor;
        Window_Click(w->CheckBox_Edit_Mode);
        QVERIFY(g->ReadOnly());
        QVERIFY(w->BitBtn_Add->isEnabled());

        // Picks the middle row, so deleting the first or last one by mistake would be noticed.
        QVERIFY(w->ZQuery_LEI_BIE_GUI_ZE->Locate(QStringLiteral("ID"), 20));
        // The answer is queued before the click because the question is asked while the click is
        // being handled.
        db->dialogs->answer(DialogAnswer::Ok);
        Window_Click(w->BitBtn_Delete);
        QCOMPARE(db->dialogs->questions(), QStringList{QStringLiteral("删除记录 ？")});
        QCOMPARE(db->value("select count(*) from LEI_BIE_GUI_ZE_BIAO where ID=20").toInt(), 0);
        // Three rows less the one with ID 20 leaves two, so nothing else was deleted.
        QCOMPARE(count("LEI_BIE_GUI_ZE_BIAO"), 2);
    }
};

// Running the windows needs a QApplication, which this macro sets up before it calls the private
// slots as tests.
QTEST_MAIN(TestRuleWindow)
#include "test_rule_window.moc"
