// The unpack rules window: refusals, the duplicate rules, enabling and
// disabling, deleting, the warehouse, and the pick buttons through the picker.
#include "picker_fixture.h"
#include "picker/unit_zero.h"
#include "window_base/module_form.h"

#include "core/engine_watch.h"
#include "support/writes_here.h"
#include "widgets/unpack.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// One fixture serves the whole run. Its data is reset before each test and the test's window is
// destroyed after it. The tests compare whole dialog lists and whole table counts, so they depend
// on nothing being left over from the test before.
class TestZero : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void refusals_data();
    void refusals();
    void addsARule();
    void bigPackAgain_data();
    void bigPackAgain();
    void smallUnitTakenInAnyCase();
    void disableAllThenEnableCurrent();
    void deleteAsks();
    void pickButtonsFillTheBoxes();

private:
    // Keeps ownership in m_window; the returned pointer is valid until cleanup() or the next
    // openWindow(). The window is shown and activated because focusWidget() gives a widget only
    // while a window of the program is active.
    TForm_Zero* openWindow()
    {
        auto* w = new TForm_Zero;
        m_window.reset(w);
        w->show();
        w->activateWindow();
        // Only a warning: tests that don't look at the focus can still pass without an active
        // window.
        if (!QTest::qWaitForWindowActive(w)) qWarning("the window did not become active");
        return w;
    }
    // The condition is appended as it stands, so it must start with a blank, as in " where
    // QI_YONG=1". Without one, every rule is counted, disabled ones too.
    int ruleCount(const QString& where = QString())
    {
        return Sql_Value(Shared_Connection(), "select count(*) from CHAI_LING_BIAO" + where).toInt();
    }
    Picker_Fixture f;
    std::unique_ptr<TForm_Zero> m_window;
};

void TestZero::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestZero::init()
{
    f.reset();
}

void TestZero::cleanup()
{
    // The window goes while the fixture it works on is still running.
    m_window.reset();
}

void TestZero::cleanupTestCase()
{
    f.finish();
}

void TestZero::refusals_data()
{
    QTest::addColumn<QString>("big");
    QTest::addColumn<QString>("small");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // A lone blank counts as no barcode.
    QTest::newRow("no big pack") << " " << "S1" << "10" << "大包装条码不能为空．" << "Edit1";
    QTest::newRow("no small unit") << "B1" << "" << "10" << "小包装条码不能为空．" << "Edit2";
    QTest::newRow("same barcode") << "B1" << "B1" << "10" << "大小包装条码不能相同．" << "Edit2";
    // The two barcodes are compared without regard to case, so ABC1 and abc1 are the same one.
    QTest::newRow("same barcode, other case") << "ABC1" << "abc1" << "10" << "大小包装条码不能相同．" << "Edit2";
    // 0.00 is also what the box shows in a fresh window, so a count that was never typed is
    // refused.
    QTest::newRow("count 0") << "B1" << "S1" << "0.00" << "请输入大包装拆零数量．" << "Edit3";
    QTest::newRow("count below 0") << "B1" << "S1" << "-5" << "请输入大包装拆零数量．" << "Edit3";
}

void TestZero::refusals()
{
    QFETCH(QString, big);
    QFETCH(QString, small);
    QFETCH(QString, count);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TForm_Zero* w = openWindow();
    w->Edit1->setText(big);
    w->Edit2->setText(small);
    w->Edit3->setText(count);
    QVERIFY(!w->BitBtn1Click());
    QCOMPARE(f.dialogs->messages(), QStringList{message});
    // The focus goes to the box that has to be corrected; for equal barcodes that is the small
    // one.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(ruleCount(), 0);
}

void TestZero::addsARule()
{
    TForm_Zero* w = openWindow();
    QVERIFY(w->ComboBox_CANG_KU->isHidden());   // no warehouse at all
    QVERIFY(w->Label_CANG_KU->isHidden());
    QCOMPARE(w->Edit3->text(), QString("0.00"));
    // The blanks must be gone in the stored rule: the count below looks for exactly 'B1'.
    w->Edit1->setText(" B1 ");
    w->Edit2->setText("S1");
    w->Edit3->setText("12");
    // The rule's id, its time and its row go off the window's thread: the
    // window's thread sends nothing that writes.
    QVERIFY(Engine_Call_Watch::In_Place());
    {
        const Writes_Here writes;
        QVERIFY(w->BitBtn1Click());
        // This proves something only together with the row count below: the rule was written, but
        // not from this thread.
        QCOMPARE(writes.sql(), QStringList());
    }
    // A new rule starts enabled, and its warehouse is empty text when there is none to choose.
    QCOMPARE(ruleCount(" where DA_TIAO_MA='B1' and XIAO_TIAO_MA='S1' and SHU_LIANG=12 and QI_YONG=1 and CANG_KU=''"), 1);
    QVERIFY(!Sql_Value(Shared_Connection(), "select SHI_JIAN from CHAI_LING_BIAO").isNull());
    QCOMPARE(w->ZQuery_CHAI_LING_BIAO->RecordCount(), 1);
    // After a success the boxes are back at their starting values, ready for the next rule.
    QCOMPARE(w->Edit1->text(), QString());
    QCOMPARE(w->Edit3->text(), QString("0.00"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Edit1));
}

void TestZero::bigPackAgain_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("OK adds the rule") << true;
    QTest::newRow("Cancel stops") << false;
}

void TestZero::bigPackAgain()
{
    QFETCH(bool, goOn);
    // The stored barcode is ABC1 and the typed one abc1, so the question must come up in spite of
    // the case.
    f.addRule("ABC1", "S1", "10");
    TForm_Zero* w = openWindow();
    w->Edit1->setText("abc1");
    w->Edit2->setText("S2");
    w->Edit3->setText("6");
    // Set before the click, because the question is asked and answered inside BitBtn1Click().
    f.dialogs->answer(goOn ? DialogAnswer::Ok : DialogAnswer::Cancel);
    QCOMPARE(w->BitBtn1Click(), goOn);
    QCOMPARE(f.dialogs->questions(), QStringList{"大包装条码已存在，要继续拆零其它商品吗 ？"});
    QCOMPARE(f.dialogs->entries().value(0).caption, QString("确认"));
    // UPPER() finds the old rule and the new one however the new one is spelled: two rows after
    // OK, one after Cancel.
    QCOMPARE(ruleCount(" where UPPER(DA_TIAO_MA)='ABC1'"), goOn ? 2 : 1);
    // Cancel leaves the typed barcode in its box.
    QCOMPARE(w->Edit1->text(), goOn ? QString() : QString("abc1"));
}

void TestZero::smallUnitTakenInAnyCase()
{
    // A second, unrelated rule gives the list another row the cursor could stand on, so the check
    // for s1 below means something.
    f.addRule("B0", "X0", "1");
    f.addRule("B9", "s1", "10");
    TForm_Zero* w = openWindow();
    w->Edit1->setText("B2");
    w->Edit2->setText("S1");
    w->Edit3->setText("6");
    QVERIFY(!w->BitBtn1Click());
    // A small barcode that is already there is refused outright, where a big one only raises a
    // question. The big barcodes differ here (B9 and B2), so the small one alone decides.
    QCOMPARE(f.dialogs->messages(), QStringList{"小包装条码已存在，要添加必须先删除后再添加。"});
    QCOMPARE(w->ZQuery_CHAI_LING_BIAO->FieldByName("XIAO_TIAO_MA")->AsString(), QString("s1"));
    QCOMPARE(ruleCount(), 2);
}

void TestZero::disableAllThenEnableCurrent()
{
    f.addRule("B1", "S1", "10");
    f.addRule("B1", "S2", "5");
    f.addRule("B3", "S3", "2");
    TForm_Zero* w = openWindow();
    // The list comes in the engine's order (its statement has none): the
    // row is found by its small barcode.
    QVERIFY(w->ZQuery_CHAI_LING_BIAO->Locate("XIAO_TIAO_MA", QString("S2")));
    const int row = w->ZQuery_CHAI_LING_BIAO->RecNo();
    // Each click that asks needs its answer set beforehand.
    f.dialogs->answer(DialogAnswer::Ok);
    w->BitBtn7Click();
    QCOMPARE(ruleCount(" where QI_YONG=1"), 0);
    // Back on the remembered row.
    QCOMPARE(w->ZQuery_CHAI_LING_BIAO->RecNo(), row);
    QCOMPARE(w->ZQuery_CHAI_LING_BIAO->FieldByName("XIAO_TIAO_MA")->AsString(), QString("S2"));
    f.dialogs->answer(DialogAnswer::Ok);
    w->BitBtn_Qi_Yong1Click();
    // Only the current row is enabled again: S1 stays off although it shares the big pack B1.
    QCOMPARE(ruleCount(" where QI_YONG=1"), 1);
    QCOMPARE(ruleCount(" where QI_YONG=1 and XIAO_TIAO_MA='S2'"), 1);
    QCOMPARE(f.dialogs->messages(), QStringList({"所有项目关闭拆零成功.", "启用成功．"}));
    // Cancel changes nothing.
    w->BitBtn6Click();
    // One enabled rule is neither all three nor none, so a change in either direction would show.
    QCOMPARE(ruleCount(" where QI_YONG=1"), 1);
    // The till opens packs by the enabled rule only.
    f.addItem({"B1", "整箱", "50", "3"});
    f.addItem({"S1", "单瓶", "6", "0"});
    f.addItem({"S2", "小瓶", "6", "0"});
    // S1's only rule is still disabled, so nothing is opened and the result is zero.
    QCOMPARE(Unpack_Bulk_Item("S1"), Currency());
    // The enabled rule S2 has the count 5, and that is what opening one pack yields.
    QCOMPARE(Unpack_Bulk_Item("S2"), Currency::fromInt(5));
    QCOMPARE(f.stockOf("S1"), Currency());
}

void TestZero::deleteAsks()
{
    f.addRule("B1", "S1", "10");
    TForm_Zero* w = openWindow();
    f.dialogs->answer(DialogAnswer::Cancel);
    w->BitBtn8Click();
    QCOMPARE(ruleCount(), 1);
    f.dialogs->answer(DialogAnswer::Ok);
    w->BitBtn8Click();
    QCOMPARE(ruleCount(), 0);
    // The question is asked again for the second click; the first answer is not remembered.
    QCOMPARE(f.dialogs->questions(), QStringList({"删除记录 ？", "删除记录 ？"}));
}

void TestZero::pickButtonsFillTheBoxes()
{
    // The warehouse has to exist before the window opens, since the box stays hidden when there is
    // none.
    Sql_Exec(Shared_Connection(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (1, '一号库')");
    f.addItem({"BIG-1", "整箱", "50", "3", "1", "", "", 1, "0", "0", "一号库"});
    TForm_Zero* w = openWindow();
    QVERIFY(w->ComboBox_CANG_KU->isVisible());
    w->ComboBox_CANG_KU->setCurrentText("一号库");
    // The first function opens the picker, the second works on it while it is open. A failed check
    // in the second one leaves only that function; the test goes on but is marked as failed.
    Picker_Fixture::drivePicker([&] { Window_Click(w->BitBtn3); }, [&](Tform_select_item* p) {
        QCOMPARE(p->Item_Picker_Caller_Key, QString("form_zero_edit1"));
        // The picker takes over the warehouse chosen in the window.
        QCOMPARE(p->ComboBox_CANG_KU->currentText(), QString("一号库"));
        p->BitBtn_OKClick();
        QVERIFY(!p->isVisible());
    });
    QCOMPARE(w->Edit1->text(), QString("BIG-1"));
    // Once the pick is done no target stays registered for this box.
    QVERIFY(!Item_Picker_Target(Picker_Key::Zero_Big));
    // The rule keeps the chosen warehouse.
    w->Edit2->setText("S-1");
    w->Edit3->setText("4");
    QVERIFY(w->BitBtn1Click());
    QCOMPARE(ruleCount(" where CANG_KU='一号库'"), 1);
}

QTEST_MAIN(TestZero)
#include "test_zero.moc"
