// The line editor, the salesman picker, the no-barcode sale and the
// count-card deduction, driven from a real sales window.
#include "checkout/settle.h"
#include "item_entry/unit_edit_sales_item.h"
#include "sales/unit_no_barcode_sales.h"
#include "sales/unit_select_salesman.h"
#include "sales_window_fixture.h"
#include "window_base/main_window_link.h"
#include "support/line_figures.h"
#include "support/sale_rows_check.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace Sale_Line;

namespace {


// The sale settled as the till settles it, paid in cash to the cent.
void Settle_In_Cash(Connection& c, const std::optional<Settle_Sale>& sale, Currency due)
{
    // Due and cash are set to the same amount, so the payment has no change and no remainder. The
    // caller must pass the exact total of the sale. The amount is not taken from the sale itself,
    // which lets each test state the total it expects.
    Settle_Request r;
    r.payment.amounts.due = due;
    r.payment.amounts.cash = due;
    r.tillId = "01";
    r.employee = "admin";
    r.shopName = Settings().Shop_Name;
    r.saleTime = QDateTime::currentDateTime();
    r.sale = sale;
    Write_Settlement(c, r);
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. initTestCase and
// cleanupTestCase run once around them all, init runs before each test, and a slot ending in _data
// supplies the rows for the test of the same name. The helpers sit under plain private so that
// they are not run as tests themselves.
class TestLineEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void priceEditWritesTheLine_data();
    void priceEditWritesTheLine();
    void quantityEditMovesTheStockFigure();
    void saleLineTakesTheMembersPoints();
    void unchangedBoxesKeepExactValues();
    void limitAndRightsRefuse();
    void salesmanPickerWritesEveryLine();
    void noBarcodeLinesAddAndMerge();
    void noBarcodeLineFigures();
    void countCardDeduction();
    void otherWindowsPlugIn();
    void weighedAmountAndSpecialLines();
    void gridMenuAndShopSign();
    void editorCommitIsACommandOfTheSale_data();
    void editorCommitIsACommandOfTheSale();
    void refusedEditorPriceChargesNoMore_data();
    void refusedEditorPriceChargesNoMore();
    void aboveTheListPrice_data();
    void aboveTheListPrice();
    void salesmenGoThroughTheSale();

private:
    // The limit goes into ZHE_KOU_LV, the largest discount this employee may give. With "10", a
    // price of 8 on a list price of 10 (20 % off) is refused. The employee is stored with status
    // 1, which the salesman picker lists. The id must be unused, and init deletes these rows so
    // that 901 and 902 can serve again in each test.
    void addEmployee(int id, const QString& code, const QString& limit = QStringLiteral("0"));
    // Runs the editor command with the dialog scripted by fill.
    bool runEditor(QAction* command, const std::function<void(Tform_edit_sales_item*)>& fill);
    // Opens the editor on the current line by its key in the barcode box,
    // types the text into the box the key focuses and presses Enter there;
    // true when the editor was shown and gone afterwards.
    bool editByKey(char key, const QString& text);
    // The same through the window, as the keyboard types: the key into the
    // barcode box, the text over the value the editor selects, Enter. True
    // when the editor was shown and is gone; committed: Enter closed it
    // (else Esc did).
    bool keyEdit(const QString& key, const QString& text, bool* committed);
    // The sale's lines and the grid's rows agree line for line.
    void inStep();
    // Clearing first makes the text replace the value the editor put in the box. Without it,
    // typing "8" into a box showing "10.00" would add to that number.
    static void type(QLineEdit* box, const QString& text)
    {
        box->clear();
        Window_Type_Into(box, text);
    }
    // One fixture serves the whole run: it holds the sales window, its line table and the scripted
    // dialogs. State carries over inside a test, so tests clear the recorded dialogs before a step
    // whose messages they compare.
    Sales_Window_Fixture f;
};

void TestLineEditor::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestLineEditor::cleanupTestCase() { f.finish(); }

void TestLineEditor::init()
{
    // The employee table is trimmed here as well: rows added by an earlier test go, and admin's
    // own discount limit returns to 0. A test that needs a limit or a second employee must
    // therefore add it after this point.
    f.reset();
    Sql_Exec(Shared_Connection(), "delete from YUAN_GONG_BIAO where DAI_MA <> 'admin'");
    Sql_Exec(Shared_Connection(), "update YUAN_GONG_BIAO set ZHE_KOU_LV=0");
}

void TestLineEditor::addEmployee(int id, const QString& code, const QString& limit)
{
    Sql_Exec(Shared_Connection(), "insert into YUAN_GONG_BIAO (ID, DAI_MA, ZHUANG_TAI, ZHE_KOU_LV) values (?,?,1,?)",
             {id, code, limit});
}

bool TestLineEditor::runEditor(QAction* command, const std::function<void(Tform_edit_sales_item*)>& fill)
{
    // The command runs the editor as a modal dialog, so trigger does not return until it closes.
    // The script is queued on a zero timer beforehand and fires inside the dialog's own event
    // loop. If the command opens nothing, the timer fires in the processEvents after trigger,
    // finds no editor and leaves shown false. That last call also makes sure the lambda has run
    // before the locals it refers to are gone.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        Tform_edit_sales_item* d = form_edit_sales_item;
        if (!d) return;
        shown = true;
        fill(d);
        // An editor that fill left open must be closed here, or trigger would never return. The
        // global pointer is compared first because fill may already have closed the editor, and d
        // must not be read after that.
        if (form_edit_sales_item == d && d->isVisible()) Window_Click(d->BitBtn_Cancel);
    });
    command->trigger();
    QCoreApplication::processEvents();
    return shown;
}

bool TestLineEditor::editByKey(char key, const QString& text)
{
    // The script is queued before the key is sent, because the key opens the modal editor. A true
    // result means the editor was shown and is gone, not that the value was taken: a refused value
    // is cancelled by the script and also gives true. Callers must check the messages and the line
    // to tell the two apart.
    bool shown = false;
    QPointer<Tform_edit_sales_item> editor;
    QTimer::singleShot(0, [&] {
        Tform_edit_sales_item* d = form_edit_sales_item;
        if (!d) return;
        shown = true;
        // The guarded pointer turns null if Enter destroys the editor, so the later visibility
        // test can be made without touching a deleted object.
        editor = d;
        // The box of the command the key gave.
        QLineEdit* edit = key == '*' ? d->Edit_Quantity : key == '~' ? d->Edit_Price
                        : key == '/' ? d->Edit_Discount_Rate : key == '$' ? d->Edit_Amount : d->Edit_Discount;
        edit->setFocus();
        edit->selectAll();
        Window_Type_Into(edit, text);
        QCoreApplication::processEvents();   // a person's pause before Enter
        Window_Key_Into(edit, Qt::Key_Return);
        if (editor && editor->isVisible()) Window_Click(editor->BitBtn_Cancel);
    });
    // The barcode box is emptied and focused so that the key is the first character it receives.
    // Text left over from a scan would otherwise stand before it.
    f.form->Edit_Barcode->clear();
    f.form->Edit_Barcode->setFocus();
    Window_Key_Into(f.form->Edit_Barcode, key);
    QCoreApplication::processEvents();
    return shown && !Find_Component("form_edit_sales_item");
}

bool TestLineEditor::keyEdit(const QString& key, const QString& text, bool* committed)
{
    // Both results start as false, so each early return reports a failure. Typing here goes to
    // whatever holds the focus rather than to a named box. That is why the sales window, and later
    // the editor, must be the active window before a key is pressed.
    bool shown = false;
    *committed = false;
    QApplication::setActiveWindow(f.form);
    if (!QTest::qWaitForWindowActive(f.form)) return false;
    f.form->Edit_Barcode->clear();
    f.form->Edit_Barcode->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, [&] {
        // A guarded pointer is used because Enter may close and destroy the editor while this
        // script is still running. A null pointer after Enter therefore counts as committed.
        QPointer<Tform_edit_sales_item> d = form_edit_sales_item;
        if (!d) return;
        shown = true;
        QApplication::setActiveWindow(d);
        if (!QTest::qWaitForWindowActive(d)) return;
        Type_Text(text);   // and a person's pause before Enter
        Press_Key(Qt::Key_Return);
        // A refusal puts the focus back on a posted call.
        QCoreApplication::processEvents();
        *committed = !d || !d->isVisible();
        // A refused value leaves the editor open, and the modal call would go on waiting. Esc ends
        // it, after committed has been recorded, so the close by Esc is not mistaken for a commit.
        if (d && d->isVisible()) Press_Key(Qt::Key_Escape);
    });
    Type_Text(key);
    return shown && !Find_Component("form_edit_sales_item");
}

void TestLineEditor::inStep()
{
    // The check returns a description of the first thing that differs, or an empty text when sale
    // and grid agree, and that text becomes the failure message. A failure leaves this helper and
    // marks the test as failed, while the calling test runs on to its next line.
    const QString d = Sale_Rows_Disagreement(*f.form);
    QVERIFY2(d.isEmpty(), qPrintable(d));
}

void TestLineEditor::priceEditWritesTheLine_data()
{
    // The same price is tested under both ways of stating a rate. On a list price of 10, a price
    // of 8 is 20 when the rate counts the part taken off (type 0) and 80 when it counts the part
    // paid (type 1). Money amounts are the same in both rows, so they are not columns.
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("rateShown");
    QTest::addColumn<double>("rateStored");
    QTest::newRow("percent off") << 0 << "20.00" << 20.0;
    QTest::newRow("percent paid") << 1 << "80.00" << 80.0;
}

void TestLineEditor::priceEditWritesTheLine()
{
    QFETCH(int, discountType);
    QFETCH(QString, rateShown);
    QFETCH(double, rateStored);
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set ZHE_KOU_LEI_XING=?", {discountType});
    f.addItem({"1001", "苹果", "10", "10"});
    f.open();
    // Two scans of one code merge into a single line with quantity 2. The later figures rest on
    // this: the gross is 20.00, not 10.00 on each of two lines.
    f.scan("1001");
    f.scan("1001");
    QCOMPARE(f.real(SHU_LIANG), 2.0);
    // The flag is forced to false so that the check after the edit proves the price edit switched
    // it on. Had it been true from the start, that check would pass without the editor doing
    // anything.
    f.form->Discount_Rate_Drives = false;
    // The box texts are copied out while the editor is open and compared after it has closed. A
    // failed QCOMPARE inside the lambda would leave just the lambda, and the test would carry on.
    QString caption, amount, discount, rate;
    QVERIFY(runEditor(f.form->MenuItem_Edit_Price, [&](Tform_edit_sales_item* d) {
        caption = d->windowTitle();
        type(d->Edit_Price, "8");
        // The exit handler is called by hand to make the editor work out the other boxes before
        // OK. From a price of 8 and a quantity of 2 it gives an amount of 16.00 and a discount of
        // 20.00 - 16.00 = 4.00, with a rate of 4 / 20 = 20 % off, or 80 % paid.
        d->Edit_PriceExit();
        amount = d->Edit_Amount->text();
        discount = d->Edit_Discount->text();
        rate = d->Edit_Discount_Rate->text();
        Window_Click(d->BitBtn_OK);
    }));
    QCOMPARE(caption, QString("编辑商品"));
    QCOMPARE(amount, QString("16.00"));
    QCOMPARE(discount, QString("4.00"));
    QCOMPARE(rate, rateShown);
    QVERIFY(f.form->Discount_Rate_Drives);
    QCOMPARE(f.real(SHOU_JIA), 8.0);
    QCOMPARE(f.real(SHI_SHOU_JIN_E), 16.0);
    QCOMPARE(f.real(ZHE_KOU_LV), rateStored);
    QCOMPARE(f.money(ZHE_KOU_JIN_E), Money_Of("4"));
    QCOMPARE(f.money(ZONG_JIN_E), Money_Of("20"));
    QCOMPARE(f.form->Edit_Total->text(), QString("16.00"));
    QVERIFY(!Find_Component("form_edit_sales_item"));
}

void TestLineEditor::quantityEditMovesTheStockFigure()
{
    f.addItem({"1001", "苹果", "10", "10"});
    f.open();
    f.scan("1001");
    f.scan("1001");
    // The line's stock figure is what remains after this line: 10 in stock less the 2 on the line.
    // Raising the quantity to 3 must move it by the difference of 1, to 7. Subtracting the new
    // quantity from 8 would wrongly give 5.
    QCOMPARE(f.money(KU_CUN_SHU_LIANG), Money_Of("8"));
    QVERIFY(runEditor(f.form->MenuItem_Edit_Quantity, [&](Tform_edit_sales_item* d) {
        type(d->Edit_Quantity, "3");
        Window_Key_Into(d->Edit_Quantity, Qt::Key_Return);
    }));
    QCOMPARE(f.real(SHU_LIANG), 3.0);
    QCOMPARE(f.money(KU_CUN_SHU_LIANG), Money_Of("7"));
    QCOMPARE(f.real(SHI_SHOU_JIN_E), 30.0);
    QCOMPARE(f.money(ZONG_JIN_E), Money_Of("30"));
    // The item was added without a cost, and the fixture's default works out at 1 a unit, so three
    // units cost 3.
    QCOMPARE(f.money(CHENG_BEN_JIN_E), Money_Of("3"));
    // Esc writes nothing.
    bool closed = false;
    QVERIFY(runEditor(f.form->MenuItem_Edit_Quantity, [&](Tform_edit_sales_item* d) {
        type(d->Edit_Quantity, "5");
        Window_Key_Into(d->Edit_Quantity, Qt::Key_Escape);
        // Read at once after Esc, this shows that Esc closed the editor. Otherwise the Cancel
        // click that runEditor makes on an editor still open could hide an Esc that did nothing.
        closed = !d->isVisible();
    }));
    QVERIFY(closed);
    QCOMPARE(f.real(SHU_LIANG), 3.0);
}

void TestLineEditor::saleLineTakesTheMembersPoints()
{
    // The shop gives 1 point a yuan; the sale's member 5 a yuan.
    Sql_Exec(Shared_Connection(), "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JI_FEN_BI) values (?, 'M501', '王五', 5)",
             {Next_Generator_Id("HUI_YUAN_BIAO")});
    f.addItem({"1001", "苹果", "10", "10"});
    f.open();
    f.scan("1001");
    // The member is loaded after the scan, so the line already exists. The quantity edit that
    // follows has to work out the points anew with the member's ratio.
    f.loadMember("M501");
    QVERIFY(runEditor(f.form->MenuItem_Edit_Quantity, [&](Tform_edit_sales_item* d) {
        type(d->Edit_Quantity, "3");
        Window_Key_Into(d->Edit_Quantity, Qt::Key_Return);
    }));
    QCOMPARE(f.real(SHI_SHOU_JIN_E), 30.0);
    // 3 x 10.00 = 30.00, and at the member's 5 points a yuan that makes 150. The shop's own ratio
    // of 1 would give 30, so this figure shows which ratio was used.
    QCOMPARE(f.money(JI_FEN), Money_Of("150"));
}

void TestLineEditor::unchangedBoxesKeepExactValues()
{
    addEmployee(901, "E01");
    f.addItem({"1001", "苹果", "10", "10"});
    f.open();
    f.scan("1001");
    // The values are written straight into the line table with three decimals, more than the
    // editor's boxes show. A quantity of 1.126 appears as 1.13, so any value read back from an
    // untouched box would be visibly changed afterwards.
    f.lines().Edit();
    f.lines().FieldByName(SHU_LIANG)->SetAsFloat(1.126);
    f.lines().FieldByName(SHOU_JIA)->SetAsFloat(9.996);
    f.lines().FieldByName(SHI_SHOU_JIN_E)->SetAsFloat(11.255);
    QVERIFY(f.lines().Post());
    // Salesman mode: only the salesman changes.
    QVERIFY(runEditor(f.form->MenuItem_Select_Salesman, [&](Tform_edit_sales_item* d) {
        QCOMPARE(d->ComboBox_Salesman->findText("E01") >= 0, true);
        d->ComboBox_Salesman->setEditText("E01");
        Window_Click(d->BitBtn_OK);
    }));
    QCOMPARE(f.text(XIAO_SHOU_YUAN), QString("E01"));
    QCOMPARE(f.real(SHU_LIANG), 1.126);
    QCOMPARE(f.real(SHOU_JIA), 9.996);
    QCOMPARE(f.real(SHI_SHOU_JIN_E), 11.255);
    // Another mode with the boxes left as shown writes the line's own values.
    QVERIFY(runEditor(f.form->MenuItem_Edit_Quantity, [&](Tform_edit_sales_item* d) {
        // The box shows the rounded 1.13 while the line holds 1.126. After OK the line must still
        // hold 1.126, which means the editor has to tell an untouched box from a typed one. The
        // emptied salesman box, by contrast, is a real change and clears the line's salesman.
        QCOMPARE(d->Edit_Quantity->text(), QString("1.13"));
        d->ComboBox_Salesman->setEditText("");
        Window_Click(d->BitBtn_OK);
    }));
    QCOMPARE(f.text(XIAO_SHOU_YUAN), QString());
    QCOMPARE(f.real(SHU_LIANG), 1.126);
    QCOMPARE(f.real(SHOU_JIA), 9.996);
}

void TestLineEditor::limitAndRightsRefuse()
{
    addEmployee(901, "E01", "10");
    // The session is switched to E01 before the window opens, so the limit of 10 and the rights
    // checked below are those of E01, not of admin.
    Change_Session().Employee_Code = "E01";
    f.addItem({"1001", "苹果", "10", "10"});
    f.open();
    f.scan("1001");
    bool stayedOpen = false;
    QVERIFY(runEditor(f.form->MenuItem_Edit_Price, [&](Tform_edit_sales_item* d) {
        QCOMPARE(d->Line_Editor_Max_Discount, Money_Of("10"));
        // A price of 8 on a list price of 10 is 20 % off, twice the limit of 10. The first OK must
        // refuse it and keep the editor open with the values not accepted.
        type(d->Edit_Price, "8");
        Window_Click(d->BitBtn_OK);
        stayedOpen = form_edit_sales_item == d && !d->Line_Editor_Values_Accepted;
        Window_Click(d->BitBtn_OK);   // still blocked
        // Pressing OK again must not let the value through. The message list compared below holds
        // one entry, so the second press is blocked without repeating the message. runEditor then
        // cancels the editor, and the line keeps its price of 10.
        stayedOpen = stayedOpen && form_edit_sales_item == d;
    }));
    QVERIFY(stayedOpen);
    QCOMPARE(f.dialogs->messages(), QStringList{"打折比率不能超过10。"});
    QCOMPARE(f.real(SHOU_JIA), 10.0);

    // Without the price right the command says so and opens nothing.
    Sql_Exec(Shared_Connection(), "update YUAN_GONG_BIAO set Q_XIU_GAI_JIA_GE=0 where DAI_MA='E01'");
    f.dialogs->clear();
    // The fill is empty because no editor should appear. A false result from runEditor is the
    // expected outcome, and the message is compared as the sole one since the clear above.
    QVERIFY(!runEditor(f.form->MenuItem_Edit_Amount, [](Tform_edit_sales_item*) {}));
    QCOMPARE(f.dialogs->messages(), QStringList{"当前用户无此模块权限，请以管理员admin身份登陆操作。"});
    // The salesman command needs no right; the price boxes only show.
    bool readOnly = false;
    QVERIFY(runEditor(f.form->MenuItem_Select_Salesman,
                      [&](Tform_edit_sales_item* d) { readOnly = d->Edit_Price->isReadOnly() && d->Edit_Amount->isReadOnly(); }));
    QVERIFY(readOnly);
    // The session outlives this test, so it goes back to admin, the one employee that init keeps.
    // E01 is deleted before the next test starts.
    Change_Session().Employee_Code = "admin";
}

void TestLineEditor::salesmanPickerWritesEveryLine()
{
    addEmployee(901, "E01");
    addEmployee(902, "E02");
    // This employee has status 0, and the picker must leave such a row out of its list.
    Sql_Exec(Shared_Connection(), "insert into YUAN_GONG_BIAO (ID, DAI_MA, ZHUANG_TAI) values (903, 'OFF', 0)");
    for (const char* code : {"1001", "1002", "1003"}) f.addItem({code, code, "10"});
    f.open();
    for (const char* code : {"1001", "1002", "1003"}) f.scan(code);
    // The current line is put in the middle, away from both ends. The picker has to visit every
    // line to write the salesman, and the check for record 2 below shows that it comes back to
    // where the user was.
    f.lines().SetRecNo(2);
    // Queues the script and then opens the picker, which blocks until the script closes it. A list
    // pointer asks for the entries to be collected and confirms with the OK button, and null
    // confirms with Enter in the list. The code is matched exactly, and one that is not found
    // leaves no current item.
    auto pick = [&](const QString& code, QStringList* listed) {
        QTimer::singleShot(0, [&, code, listed] {
            Tform_select_salesman* d = form_select_salesman;
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QString("选择整单销售员"));
            if (listed)
                for (int i = 0; i < d->ListBox1->count(); ++i) *listed << d->ListBox1->item(i)->text();
            d->ListBox1->setCurrentItem(d->ListBox1->findItems(code, Qt::MatchExactly).value(0));
            if (listed) Window_Click(d->BitBtn_OK1);
            else Window_Key_Into(d->ListBox1, Qt::Key_Return);
        });
        f.form->ComboBox_SalesmanClick();
        QCoreApplication::processEvents();
    };
    QStringList listed;
    pick("E01", &listed);
    // The first entry is empty and stands for no salesman, followed by the codes in order. The
    // capital letters sort before admin, which therefore comes last.
    QCOMPARE(listed.mid(0, 3), QStringList({"", "E01", "E02"}));
    QCOMPARE(listed.last(), QString("admin"));
    QVERIFY(!listed.contains("OFF"));
    QCOMPARE(f.lines().RecNo(), 2);
    QCOMPARE(f.form->ComboBox_Salesman->currentText(), QString("E01"));
    for (int i = 1; i <= 3; ++i) {
        f.lines().SetRecNo(i);
        QCOMPARE(f.text(XIAO_SHOU_YUAN), QString("E01"));
    }
    // Nothing selected: the message, and nothing written.
    QTimer::singleShot(0, [&] {
        // With the selection cleared, OK must refuse, keep the picker open and have the first row
        // current. Cancel then closes it, and the lines must still carry E01 from the pick before.
        Tform_select_salesman* d = form_select_salesman;
        d->ListBox1->clearSelection();
        Window_Click(d->BitBtn_OK1);
        QVERIFY(d->isVisible());
        QCOMPARE(d->ListBox1->currentRow(), 0);
        Window_Click(d->BitBtn_Cancel);
    });
    f.dialogs->clear();
    f.form->ComboBox_SalesmanClick();
    QCOMPARE(f.dialogs->messages(), QStringList{"请用上下方向键选择销售员"});
    QCOMPARE(f.text(XIAO_SHOU_YUAN), QString("E01"));
    // Alt+S from the entry box opens it too; the empty entry clears every line.
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form));
    f.form->Focus_Barcode();
    // The key goes in before the script is queued, unlike in the other cases. The picker opens
    // from the event loop, and the timer set next finds it open during the processEvents below.
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_S, Qt::AltModifier);
    bool byKey = false;
    QTimer::singleShot(0, [&] {
        Tform_select_salesman* d = form_select_salesman;
        byKey = d != nullptr;
        if (!d) return;
        // Row 0 is the empty entry, so confirming it clears the salesman on all three lines and in
        // the window's own box.
        d->ListBox1->setCurrentRow(0);
        Window_Key_Into(d->ListBox1, Qt::Key_Return);
    });
    QCoreApplication::processEvents();
    QVERIFY(byKey);
    for (int i = 1; i <= 3; ++i) {
        f.lines().SetRecNo(i);
        QCOMPARE(f.text(XIAO_SHOU_YUAN), QString());
    }
    QCOMPARE(f.form->ComboBox_Salesman->currentText(), QString());
}

void TestLineEditor::noBarcodeLinesAddAndMerge()
{
    // The expected lines depend on equal items being merged, so the setting is checked first. With
    // it off, the five adds below would not come down to three lines.
    QVERIFY(Settings().Merge_Same_Item);
    f.addItem({"1001", "苹果", "10", "10"});
    f.open();
    f.scan("1001");
    QString amount, price;
    QTimer::singleShot(0, [&] {
        Tform_no_barcode_sales* d = form_no_barcode_sales;
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString("无码销售"));
        QCOMPARE(d->Edit_Item_Name->text(), QString("<无码商品>"));
        // Setting the text from code does not move the focus, so each box's exit handler is called
        // by hand. Price 12.50 with quantity 2 gives an amount of 25.00. Changing the amount to 30
        // then works backwards to a price of 30 / 2 = 15.00.
        d->Edit_Price->setText("12.50");
        d->Box_Exit(d->Edit_Price);
        d->Edit_Quantity->setText("2");
        d->Box_Exit(d->Edit_Quantity);
        amount = d->Edit_Amount->text();
        d->Edit_Amount->setText("30");
        d->Box_Exit(d->Edit_Amount);
        price = d->Edit_Price->text();
        struct Add {
            const char* name;
            const char* price;
            const char* commission;
        };
        // Five adds make three lines. The two at 5 merge to quantity 2, and the one at 6 stays
        // apart because its price differs. " ABC " and "abc" at 7 merge because outer spaces and
        // letter case do not count, and their commissions add up: 1.5 + 2 = 3.5.
        for (const Add& a : {Add{"<无码商品>", "5", "0"}, Add{"<无码商品>", "5", "0"}, Add{"<无码商品>", "6", "0"},
                             Add{" ABC ", "7", "1.5"}, Add{"abc", "7", "2"}}) {
            d->Edit_Item_Name->setText(QString::fromUtf8(a.name));
            d->Edit_Price->setText(a.price);
            d->Edit_Quantity->setText("1");
            d->Edit_Ti_Cheng->setText(a.commission);
            // Insert adds the line and keeps the window open for the next one. The name box going
            // back to its default shows that the add went through and that the form was made ready
            // again.
            Window_Key_Into(d->Edit_Ti_Cheng, Qt::Key_Insert);
            QCOMPARE(d->Edit_Item_Name->text(), QString("<无码商品>"));
        }
        Window_Click(d->BitBtn_Cancel);
    });
    Window_Click(f.form->BitBtn_No_Barcode_Sales);
    QCoreApplication::processEvents();
    QCOMPARE(amount, QString("25.00"));
    QCOMPARE(price, QString("15.00"));
    QCOMPARE(f.lines().RecordCount(), 4);
    struct Line {
        const char* name;
        double quantity, price;
        const char* commission;
    };
    // The first entry stands for the scanned item and is not compared, as the loop starts at 1. It
    // keeps the index equal to the position in the sale. The total is 10 + 2 x 5 + 6 + 2 x 7 =
    // 40.00.
    const Line expected[] = {{"1001", 1, 10, "0"}, {"<无码商品>", 2, 5, "0"}, {"<无码商品>", 1, 6, "0"}, {"abc", 2, 7, "3.5"}};
    f.lines().First();
    f.lines().Next();
    for (int i = 1; i < 4; ++i, f.lines().Next()) {
        QCOMPARE(f.text(PIN_MING), QString::fromUtf8(expected[i].name));
        QCOMPARE(f.real(SHU_LIANG), expected[i].quantity);
        QCOMPARE(f.real(SHOU_JIA), expected[i].price);
        QCOMPARE(f.text(ID1), QString("0"));
        QCOMPARE(f.money(KU_CUN_SHU_LIANG), Currency());
        QCOMPARE(f.money(TI_CHENG_JIN_E), Money_Of(expected[i].commission));
        QCOMPARE(f.money(Tax_Value1), Currency());
    }
    QCOMPARE(f.form->Edit_Total->text(), QString("40.00"));

    // Settled, the lines without an item change no stock.
    Connection& c = Shared_Connection();
    // The stock of all items is summed before and after settling. Of the four lines sold, one is a
    // real item with quantity 1, so the sum must fall by exactly 1 whatever the other lines hold.
    const QVariant stockBefore = Sql_Value(c, "select sum(KU_CUN_SHU_LIANG) from SHANG_PIN_BIAO");
    Settle_In_Cash(c, f.form->Sale_For_Settlement().sale, Money_Of("40"));
    QCOMPARE(Sql_Value(c, "select count(*) from XIAO_SHOU_BIAO").toInt(), 4);
    QCOMPARE(Currency::fromVariant(Sql_Value(c, "select sum(KU_CUN_SHU_LIANG) from SHANG_PIN_BIAO")),
             Currency::fromVariant(stockBefore) - Money_Of("1"));

    // The name kept by F3 comes back at the next opening; a paid sale still
    // shown is emptied before the line starts a new one.
    f.form->Lock_Paid_Sale();
    QString shownName;
    QTimer::singleShot(0, [&] {
        // The name is typed with spaces around it and kept with F3, and Cancel adds no line. The
        // second opening must show it trimmed. After that a single line remains, which shows that
        // the four lines of the paid sale were removed, and the grid is enabled again.
        Tform_no_barcode_sales* d = form_no_barcode_sales;
        d->Edit_Item_Name->setText(" 散装糖 ");
        Window_Key_Into(d->Edit_Item_Name, Qt::Key_F3);
        Window_Click(d->BitBtn_Cancel);
    });
    Window_Click(f.form->BitBtn_No_Barcode_Sales);
    QTimer::singleShot(0, [&] {
        Tform_no_barcode_sales* d = form_no_barcode_sales;
        shownName = d->Edit_Item_Name->text();
        d->Edit_Price->setText("3");
        Window_Click(d->BitBtn_Ok);
    });
    Window_Click(f.form->BitBtn_No_Barcode_Sales);
    QCOMPARE(shownName, QString("散装糖"));
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(f.text(PIN_MING), QString("散装糖"));
    QVERIFY(f.form->DBGrid_Sales->isEnabled());
}

void TestLineEditor::noBarcodeLineFigures()
{
    QVERIFY(Settings().Merge_Same_Item);
    // The points expected below rest on one point for each unit of money, so that ratio is checked
    // before anything is sold.
    QCOMPARE(Settings().Points_Ratio, Money_Of("1"));
    f.open();
    QTimer::singleShot(0, [&] {
        Tform_no_barcode_sales* d = form_no_barcode_sales;
        QVERIFY(d);
        // The same entry is added twice so that every summed figure has to come from the merge. A
        // figure left at the value of the first add would show half of what is expected.
        for (int i = 0; i < 2; ++i) {
            d->Edit_Item_Name->setText(QStringLiteral("散装米"));
            d->ComboBox_Lei_Bie->setEditText(QStringLiteral("粮油"));
            d->Edit_Price->setText("4.50");
            d->Edit_Quantity->setText("2");
            d->Edit_Cost_Price->setText("3");
            d->Edit_Ti_Cheng->setText("0.5");
            Window_Key_Into(d->Edit_Ti_Cheng, Qt::Key_Insert);
        }
        Window_Click(d->BitBtn_Cancel);
    });
    Window_Click(f.form->BitBtn_No_Barcode_Sales);
    QCoreApplication::processEvents();

    // One line of 2 + 2 at 4.50: gross and amount 18.00, cost 3.00 x 4 =
    // 12.00, commission 0.50 + 0.50, profit (4.50 - 3.00) x 4 - 1.00 = 5.00,
    // points 18.00 at one point a unit of money; no discount, no stock.
    QCOMPARE(f.lines().RecordCount(), 1);
    f.lines().First();
    QCOMPARE(f.text(ID1), QString("0"));
    QCOMPARE(f.text(PIN_MING), QString("散装米"));
    // A line with no item has no barcode of its own, so the typed name fills that field too.
    QCOMPARE(f.text(TIAO_MA), QString("散装米"));
    QCOMPARE(f.text(LEI_BIE), QString("粮油"));
    QCOMPARE(f.text(YE_WU_LEI_XING), QString("0"));
    QCOMPARE(f.real(SHU_LIANG), 4.0);
    QCOMPARE(f.real(YUAN_JIA), 4.5);
    QCOMPARE(f.real(SHOU_JIA), 4.5);
    // No discount is written as 100 when rates state the part paid, and as 0 when they state the
    // part taken off.
    QCOMPARE(f.real(ZHE_KOU_LV), Settings().Discount_Type == 1 ? 100.0 : 0.0);
    QCOMPARE(f.money(ZONG_JIN_E), Money_Of("18"));
    QCOMPARE(f.money(ZHE_KOU_JIN_E), Currency());
    QCOMPARE(f.real(SHI_SHOU_JIN_E), 18.0);
    QCOMPARE(f.money(CHENG_BEN_JIA), Money_Of("3"));
    QCOMPARE(f.money(CHENG_BEN_JIN_E), Money_Of("12"));
    QCOMPARE(f.money(TI_CHENG_JIN_E), Money_Of("1"));
    QCOMPARE(f.money(LI_RUN_JIN_E), Money_Of("5"));
    QCOMPARE(f.money(JI_FEN), Money_Of("18"));
    QCOMPARE(f.money(KU_CUN_SHU_LIANG), Currency());
    // The typed cost goes into CHENG_BEN_JIA. JIN_JIA stays null rather than zero.
    QVERIFY(f.lines().FieldByName(QLatin1String(JIN_JIA))->IsNull());
    QCOMPARE(f.form->Edit_Total->text(), QString("18.00"));

    // Settled, the stored line holds the same figures.
    Connection& c = Shared_Connection();
    Settle_In_Cash(c, f.form->Sale_For_Settlement().sale, Money_Of("18"));
    // Sums are compared rather than one row, so the check holds however many rows the sale is
    // stored in.
    QCOMPARE(Currency::fromVariant(Sql_Value(c, "select sum(SHU_LIANG) from XIAO_SHOU_BIAO")), Money_Of("4"));
    QCOMPARE(Currency::fromVariant(Sql_Value(c, "select sum(SHI_SHOU_JIN_E) from XIAO_SHOU_BIAO")), Money_Of("18"));
    QCOMPARE(Currency::fromVariant(Sql_Value(c, "select sum(CHENG_BEN_JIN_E) from XIAO_SHOU_BIAO")), Money_Of("12"));
    QCOMPARE(Currency::fromVariant(Sql_Value(c, "select sum(TI_CHENG_JIN_E) from XIAO_SHOU_BIAO")), Money_Of("1"));
}

void TestLineEditor::countCardDeduction()
{
    Connection& c = Shared_Connection();
    auto addMember = [&](const QString& card, int times) {
        const int id = Next_Generator_Id("HUI_YUAN_BIAO");
        Sql_Exec(c, "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, JI_FEN, CI_SHU, XIAO_FEI_CI_SHU, "
                    "XIAO_FEI_SHU_LIANG, XIAO_FEI_JIN_E, ZHUANG_TAI) values (?,?,'赵六',0,0,?,0,0,0,1)",
                 {id, card, times});
        return id;
    };
    const int id = addMember("VIP001", 5);
    addMember("VIP000", 0);
    f.open();
    // The remaining uses are read from the database each time, not from the window, so the test
    // sees what was really stored.
    auto times = [&] { return Sql_Value(c, "select CI_SHU from HUI_YUAN_BIAO where ID=?", {id}).toInt(); };
    f.loadMember("VIP001");

    // A null message means the deduction is expected to succeed without a word. left is the number
    // of uses stored after the case.
    struct Case {
        const char* answer;
        const char* message;
        int left;
    };
    const Case cases[] = {
        {"2", nullptr, 3},
        {"6", "扣减次数大于会员可用次数，请重新操作!", 3},
        {"abc", "扣减数数不正确，请重新操作!", 3},
        {"0", "扣减数数不正确，请重新操作!", 3},
        {"-1", "扣减数数不正确，请重新操作!", 3},
    };
    // The cases build on each other: the first takes 2 of 5 and leaves 3, and the others are
    // refused and must keep it at 3. The order matters, since 6 is tested against those 3. The
    // answer is handed over before the trigger because the command asks for it while it runs.
    for (const Case& k : cases) {
        f.dialogs->clear();
        f.dialogs->answerInput(k.answer);
        f.form->MenuItem_Reduce_Times->trigger();
        QCOMPARE(f.dialogs->messages(), k.message ? QStringList{QString::fromUtf8(k.message)} : QStringList());
        QCOMPARE(times(), k.left);
    }
    QVERIFY(f.form->Label_Member_Information->text().contains("可用次数:3.00"));

    // Another till took uses meanwhile: the deduction of what this window
    // still shows is refused and nothing is lost.
    Sql_Exec(c, "update HUI_YUAN_BIAO set CI_SHU = CI_SHU - 2 where ID=?", {id});
    f.dialogs->clear();
    f.dialogs->answerInput("2");
    f.form->MenuItem_Reduce_Times->trigger();
    QCOMPARE(f.dialogs->messages(), QStringList{"扣减次数大于会员可用次数，请重新操作!"});
    // The window still shows 3 uses while the database holds 1. Taking 2 would pass a check
    // against the window, so the refusal shows that the stored number decides. It stays at 1 and
    // does not drop to -1.
    QCOMPARE(times(), 1);

    // No uses left: refused before asking; a different card: nothing.
    f.loadMember("VIP000");
    f.dialogs->clear();
    f.form->MenuItem_Reduce_Times->trigger();
    QCOMPARE(f.dialogs->texts(), QStringList{"会员可用次数小于等于0，不能扣减。"});
    // The card number is changed in its box without loading a member, so it no longer matches the
    // member shown. The command then ends without a question or a message.
    f.form->Edit_Card_Id->setText("OTHER");
    f.dialogs->clear();
    f.form->MenuItem_Reduce_Times->trigger();
    QVERIFY(f.dialogs->texts().isEmpty());
}

void TestLineEditor::otherWindowsPlugIn()
{
    Connection& c = Shared_Connection();
    // The category rule gives 3 points a unit of money and no discount. It is stored before the
    // settings are loaded, so the loaded settings can hold it, while the shop's own ratio stays 1.
    Sql_Exec(c, "insert into LEI_BIE_GUI_ZE_BIAO (ID, LEI_BIE, ZHE_KOU_LV, JI_FEN_BI) values (?,?,?,?)",
             {Next_Generator_Id("LEI_BIE_GUI_ZE_BIAO"), "饮料", 0, 3});
    Load_Global_Settings();
    QCOMPARE(Settings().Points_Ratio, Money_Of("1"));
    f.open();

    // A held order under review: shop points only, no category rule; its
    // own line table, its own key.
    TMemDataset held;
    Define_Sale_Lines(held);
    held.Append();
    held.FieldByName(ID1)->SetAsString("0");
    held.FieldByName(LEI_BIE)->SetAsString("饮料");
    held.FieldByName(SHU_LIANG)->SetAsFloat(1);
    held.FieldByName(YUAN_JIA)->SetAsFloat(10);
    held.FieldByName(SHOU_JIA)->SetAsFloat(10);
    held.FieldByName(SHI_SHOU_JIN_E)->SetAsFloat(10);
    held.FieldByName(KU_CUN_SHU_LIANG)->SetAsCurrency(Money_Of("4"));
    QVERIFY(held.Post());
    Line_Editor_Request r;
    // The caller key tells the editor which window's rules to use. The same table and line are
    // edited twice below, and the key alone separates the held order from the return. The table is
    // lent by pointer and must outlive the call.
    r.callerKey = "MemDataSet_Unhold_Order";
    r.lines = &held;
    r.mode = Line_Editor_Mode::Quantity;
    QTimer::singleShot(0, [&] {
        Tform_edit_sales_item* d = form_edit_sales_item;
        QVERIFY(d);
        type(d->Edit_Quantity, "2");
        Window_Click(d->BitBtn_OK);
    });
    QVERIFY(Open_Line_Editor(r));
    QCOMPARE(held.FieldByName(SHU_LIANG)->AsFloat(), 2.0);
    QCOMPARE(held.FieldByName(SHI_SHOU_JIN_E)->AsFloat(), 20.0);
    // The quantity rises from 1 to 2, so the stock figure falls from 4 to 3. The amount is 2 x
    // 10.00 = 20.00, and at the shop's one point that gives 20 points, although the line's
    // category has a rule of 3.
    QCOMPARE(held.FieldByName(KU_CUN_SHU_LIANG)->AsCurrency(), Money_Of("3"));
    QCOMPARE(held.FieldByName(JI_FEN)->AsCurrency(), Money_Of("20"));

    // The same line as a return: the category rule applies.
    r.callerKey = "MemDataSet_Return";
    QTimer::singleShot(0, [&] {
        type(form_edit_sales_item->Edit_Quantity, "3");
        Window_Click(form_edit_sales_item->BitBtn_OK);
    });
    QVERIFY(Open_Line_Editor(r));
    // 3 x 10.00 = 30.00 at the category's 3 points gives 90. Under the shop's ratio it would be
    // 30.
    QCOMPARE(held.FieldByName(JI_FEN)->AsCurrency(), Money_Of("90"));

    // A purchase order: quantity, unit cost and amount only.
    TMemDataset order;
    // This table has four fields and none for the salesman, discount or stock. The editor has to
    // work with what is there and switch off the boxes that have no field behind them.
    order.FieldDefs.Add("ID1", ftString, 20);
    order.FieldDefs.Add("SHU_LIANG", ftFloat);
    order.FieldDefs.Add("JIN_JIA", ftCurrency);
    order.FieldDefs.Add("JIN_E", ftCurrency);
    order.CreateTable();
    order.Open();
    order.Append();
    order.FieldByName("ID1")->SetAsString("1");
    order.FieldByName("SHU_LIANG")->SetAsFloat(4);
    order.FieldByName("JIN_JIA")->SetAsCurrency(Money_Of("2.5"));
    QVERIFY(order.Post());
    Line_Editor_Request o;
    o.callerKey = "MemDataSet_Orders";
    o.lines = &order;
    o.mode = Line_Editor_Mode::Price;
    // With the flag off, the editor opens without asking for the right to change prices.
    o.checkRight = false;
    QString priceLabel, amountShown;
    bool salesmanHidden = false, discountsOff = false;
    QTimer::singleShot(0, [&] {
        Tform_edit_sales_item* d = form_edit_sales_item;
        priceLabel = d->Label2->text();
        amountShown = d->Edit_Amount->text();
        salesmanHidden = d->ComboBox_Salesman->isHidden() && d->Label8->isHidden();
        discountsOff = !d->Edit_Discount->isEnabled() && !d->Edit_Discount_Rate->isEnabled();
        type(d->Edit_Price, "3");
        Window_Click(d->BitBtn_OK);
    });
    QVERIFY(Open_Line_Editor(o));
    QCOMPARE(priceLabel, QString("进价(&P)"));
    // JIN_E was not filled in when the row was made, and the editor shows that as 0.00. It does
    // not work out 4 x 2.5 on opening. The amount appears once a price is typed: 4 x 3 = 12, with
    // the quantity left at 4.
    QCOMPARE(amountShown, QString("0.00"));
    QVERIFY(salesmanHidden);
    QVERIFY(discountsOff);
    QCOMPARE(order.FieldByName("JIN_JIA")->AsCurrency(), Money_Of("3"));
    QCOMPARE(order.FieldByName("JIN_E")->AsCurrency(), Money_Of("12"));
    QCOMPARE(order.FieldByName("SHU_LIANG")->AsFloat(), 4.0);
}

void TestLineEditor::weighedAmountAndSpecialLines()
{
    f.addItem({"2001", "散称米", "12", "10"});
    f.open();
    f.scan("2001");
    // The check box comes from the machine's colours file and is then
    // enabled only while unchecked.
    TIniFile(Program_Path("Privates\\colors.ini")).WriteBool("set", "ischangeprice", false);
    // The answer is prepared before the editor opens because the question comes up while OK is
    // handled. No means that the typed amount changes the quantity and leaves the price.
    f.dialogs->answer(DialogAnswer::No);
    bool unchecked = false, enabled = false;
    QVERIFY(runEditor(f.form->MenuItem_Edit_Amount, [&](Tform_edit_sales_item* d) {
        unchecked = !d->CheckBox_is_change_quantity->isChecked();
        enabled = d->CheckBox_is_change_quantity->isEnabled();
        type(d->Edit_Amount, "6");
        Window_Click(d->BitBtn_OK);
    }));
    QVERIFY(unchecked);
    QVERIFY(enabled);
    QCOMPARE(f.dialogs->questions(), QStringList{"点是变售价(整件商品按Enter)，点否变数量(散装称重商品按Esc)？"});
    // An amount of 6 at a price of 12 is 6 / 12 = 0.5 units. The stock figure follows from 9 to 10
    // - 0.5 = 9.5.
    QCOMPARE(f.real(SHU_LIANG), 0.5);
    QCOMPARE(f.real(SHOU_JIA), 12.0);
    QCOMPARE(f.real(SHI_SHOU_JIN_E), 6.0);
    QCOMPARE(f.money(KU_CUN_SHU_LIANG), Money_Of("9.5"));

    // A gift card line keeps its amounts; a line of -2 its quantity too.
    for (const char* id : {"-1", "-2"}) {
        // The existing line is turned into a special one by overwriting its ID1, which is enough
        // for the editor to treat it differently. The second round changes the same line again.
        f.lines().Edit();
        f.lines().FieldByName(ID1)->SetAsString(id);
        QVERIFY(f.lines().Post());
        QList<bool> enabledBoxes;
        QVERIFY(runEditor(f.form->MenuItem_Select_Salesman, [&](Tform_edit_sales_item* d) {
            for (QLineEdit* e : {d->Edit_Quantity, d->Edit_Price, d->Edit_Amount, d->Edit_Discount_Rate, d->Edit_Discount})
                enabledBoxes << e->isEnabled();
        }));
        // The list follows the order of the boxes above: quantity, price, amount, rate, discount.
        // The quantity box is open for -1 and closed for -2, and the other four are closed for
        // both.
        QCOMPARE(enabledBoxes, (QList<bool>{QByteArray(id) == "-1", false, false, false, false}));
    }
}

void TestLineEditor::gridMenuAndShopSign()
{
    f.open();
    TIniFile login(Program_Path("privates\\login.ini"));
    // The two settings are given opposite values in each round, so a menu item that followed the
    // wrong setting would fail. The last round leaves automatic login on, which the next step
    // needs: a disabled action does nothing when triggered.
    for (const bool saved : {true, false}) {
        login.WriteBool("admin", "SavePassword", saved);
        login.WriteBool("admin", "AutoLogin", !saved);
        f.form->PopupMenu_DBGrid_SalesPopup();
        QCOMPARE(f.form->MenuItem_Close_Save_Password->isEnabled(), saved);
        QCOMPARE(f.form->MenuItem_Close_Auto_Login->isEnabled(), !saved);
    }
    f.form->MenuItem_Close_Auto_Login->trigger();
    QCOMPARE(f.dialogs->messages(), QStringList{"自动登陆已关闭！"});
    // The file is read through a new object and with a default of true. A missing entry would read
    // as true and fail, so the command must really have written false.
    QVERIFY(!TIniFile(Program_Path("privates\\login.ini")).ReadBool("admin", "AutoLogin", true));
    f.form->Panel_Company_NameMouseMove();
    QCOMPARE(f.form->Status_Text(1), QString("双击此处修改店铺标题。鼠标右键单击修改字体、字体颜色、背景。"));
    f.form->Panel_Company_NameMouseLeave();
    QCOMPARE(f.form->Status_Text(1), Look().Status_Default_Text);
}

// The editor's commit on the sale's line, opened by its key, typed and
// committed with Enter: the sale takes it as a command, the row and the
// totals show the result, and the settled rows are what was shown.
void TestLineEditor::editorCommitIsACommandOfTheSale_data()
{
    // Each row gives the key that opens the editor, the text typed and the figures that must
    // follow. Cost, profit, gross and stock are worked out in the test from quantity and price, so
    // a new row needs no columns for them.
    QTest::addColumn<char>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("total");
    // Two of an item at 10.00, cost 6.00, 100 in stock, percent-off rates.
    // 3 x 10.00 = 30.00, no discount.
    QTest::newRow("quantity") << '*' << "3" << 3.0 << 10.0 << 0.0 << "0" << "30.00";
    // 2 x 8.00 = 16.00: 4.00 off 20.00, 20 % off.
    QTest::newRow("price") << '~' << "8" << 2.0 << 8.0 << 20.0 << "4" << "16.00";
    // 25 % off 10.00 is 7.50: 2 x 7.50 = 15.00, 5.00 off.
    QTest::newRow("rate") << '/' << "25" << 2.0 << 7.5 << 25.0 << "5" << "15.00";
}

void TestLineEditor::editorCommitIsACommandOfTheSale()
{
    QFETCH(char, key);
    QFETCH(QString, typed);
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, rate);
    QFETCH(QString, discount);
    QFETCH(QString, total);
    // The fields are code, name, list price, stock and cost. The id is kept to look up the item's
    // own stock after settling.
    const int item = f.addItem({"1001", "苹果", "10", "100", "6"});
    f.open();
    f.scan("1001");
    f.scan("1001");
    QCOMPARE(f.real(SHU_LIANG), 2.0);
    // The result says that the editor opened and closed, also for a refused value. The empty
    // message list on the next line is what shows that the value was taken.
    QVERIFY(editByKey(key, typed));
    QVERIFY(f.dialogs->messages().isEmpty());
    inStep();
    // value(0) returns a copy, which keeps its figures while the sale is settled below. An empty
    // sale would give a default line and fail at the quantity.
    const Order_Money_Line& l = f.form->Open_Sale_Model().lines.value(0);
    QCOMPARE(l.quantity, D(quantity));
    QCOMPARE(l.price, D(price));
    QCOMPARE(l.rate, D(rate));
    const Currency amount = Currency::fromDouble(quantity * price);
    QCOMPARE(l.amount, amount);
    QCOMPARE(l.discount, Currency::fromString(discount));
    // Amount and discount together must give the gross at the list price: 16.00 + 4.00 = 20.00 for
    // the typed price, and 30.00 + 0 for the typed quantity.
    QCOMPARE(l.gross, amount + Currency::fromString(discount));
    QCOMPARE(l.cost, Currency::fromDouble(6 * quantity));
    // For the typed price this is (8.00 - 6.00) x 2 = 4.00, and for the typed rate (7.50 - 6.00) x
    // 2 = 3.00.
    QCOMPARE(l.profit, Currency::fromDouble((price - 6) * quantity));
    // 100 in stock, less what the line now holds.
    QCOMPARE(l.stock, Currency::fromDouble(100 - quantity));
    QCOMPARE(f.form->Edit_Total->text(), total);
    // The line table must be back in browse state. A row still being edited would mean that the
    // commit was left half done.
    QCOMPARE(f.lines().State(), dsBrowse);

    Connection& c = Shared_Connection();
    Settle_In_Cash(c, f.form->Sale_For_Settlement().sale, Currency::fromString(total));
    QSqlQuery q = Sql_Exec(c, "select SHU_LIANG, SHOU_JIA, ZHE_KOU_LV, SHI_SHOU_JIN_E, ZHE_KOU_JIN_E, CHENG_BEN_JIN_E "
                              "from XIAO_SHOU_BIAO");
    QVERIFY(q.next());
    QCOMPARE(Currency::fromVariant(q.value(0)), Currency::fromDouble(quantity));
    QCOMPARE(Currency::fromVariant(q.value(1)), Currency::fromDouble(price));
    QCOMPARE(Currency::fromVariant(q.value(2)), Currency::fromDouble(rate));
    QCOMPARE(Currency::fromVariant(q.value(3)), Currency::fromString(total));
    QCOMPARE(Currency::fromVariant(q.value(4)), Currency::fromString(discount));
    QCOMPARE(Currency::fromVariant(q.value(5)), Currency::fromDouble(6 * quantity));
    QVERIFY(!q.next());
    // The stored stock falls when the sale is settled and must match the figure the line showed
    // before. With a quantity of 3 that is 97.
    QCOMPARE(Currency::fromVariant(Sql_Value(c, "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {item})),
             Currency::fromDouble(100 - quantity));
}

// A price typed into the line editor (or one a typed rate gives) below the
// line's cost is refused with the reason, and the sale stays as it was: the
// member price stands, the total does not rise. A price the line may take
// is then stored and settled.
void TestLineEditor::refusedEditorPriceChargesNoMore_data()
{
    QTest::addColumn<char>("key");
    QTest::addColumn<QString>("typed");
    // 50.00 typed, or 50 % off the list price of 100.00: below the cost of 60.00.
    QTest::newRow("price") << '~' << "50";
    QTest::newRow("rate") << '/' << "50";
}

void TestLineEditor::refusedEditorPriceChargesNoMore()
{
    QFETCH(char, key);
    QFETCH(QString, typed);
    Sql_Exec(Shared_Connection(), "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING) values (?, 'M601', '赵六')",
             {Next_Generator_Id("HUI_YUAN_BIAO")});
    // UP1 has a list price of 100, a cost of 60 and a member price of 80, so 50 lies below the
    // cost and 70 between the two. ND1 allows no discount and stays at 200. As a second line it
    // shows that a refusal on the first does not disturb the rest.
    Test_Item up{"UP1", "会员价品", "100", "100", "60"};
    up.member = "80";
    Test_Item fixed{"ND1", "不打折品", "200", "100", "1"};
    fixed.discountable = 0;
    f.addItem(up);
    f.addItem(fixed);
    f.open();
    f.scan("UP1");
    f.scan("ND1");
    f.loadMember("M601");
    // Choosing an entry from code does not count as the user's selection, so the handler is called
    // as well. The member price then applies to UP1 alone: 80.00 + 200.00 = 280.00.
    f.form->ComboBox_Price_Type->setCurrentIndex(1);
    f.form->ComboBox_Price_TypeSelect();
    QCOMPARE(f.form->Edit_Total->text(), QString("280.00"));
    f.dialogs->clear();

    f.lines().SetRecNo(1);
    QVERIFY(editByKey(key, typed));
    QCOMPARE(f.dialogs->messages(), QStringList{"UP1商品售价低于进价，不能销售!"});
    inStep();
    QCOMPARE(f.form->Edit_Total->text(), QString("280.00"));
    const QList<Order_Money_Line>& lines = f.form->Open_Sale_Model().lines;
    QCOMPARE(lines.size(), 2);
    // The refused edit must leave the member price of 80 in place. Falling back to the list price
    // would charge 300.00 in all, more than before the attempt.
    QCOMPARE(lines[0].price, D(80.0));
    QCOMPARE(lines[0].amount, D(80.0));
    QCOMPARE(lines[1].price, D(200.0));
    QCOMPARE(f.lines().State(), dsBrowse);
    f.lines().SetRecNo(1);
    QCOMPARE(f.real(SHOU_JIA), 80.0);

    // 70.00 is above the cost: the line takes it, 70.00 + 200.00.
    f.dialogs->clear();
    f.lines().SetRecNo(1);
    QVERIFY(editByKey('~', "70"));
    QVERIFY(f.dialogs->messages().isEmpty());
    inStep();
    QCOMPARE(f.form->Edit_Total->text(), QString("270.00"));

    Connection& c = Shared_Connection();
    Settle_In_Cash(c, f.form->Sale_For_Settlement().sale, Money_Of("270"));
    QSqlQuery q = Sql_Exec(c, "select TIAO_MA, SHOU_JIA, SHI_SHOU_JIN_E from XIAO_SHOU_BIAO order by ID");
    // Rows read in ID order come in the order of the sale's lines. With a quantity of 1 the price
    // and the amount are equal, so one value per code serves for both.
    for (const auto& [code, money] : {std::pair{"UP1", "70"}, std::pair{"ND1", "200"}}) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString(code));
        QCOMPARE(Currency::fromVariant(q.value(1)), Money_Of(money));
        QCOMPARE(Currency::fromVariant(q.value(2)), Money_Of(money));
    }
    QVERIFY(!q.next());
}

// A 5.00 item's line edited through the window. A price or an amount typed
// above the list price is a change of the price: the line sells at it, with
// the rate and discount the editor shows for it (below 0 off, above 100
// paid, a discount below 0), and settles so. A rate or a discount typed that
// would raise the price is refused in its box, and the line stays at 5.00.
void TestLineEditor::aboveTheListPrice_data()
{
    // A row with a refusal text expects the line to stay unchanged, so its price, rate and
    // discount are those of an untouched 5.00 line. The untouched rate is 0 for percent off and
    // 100 for percent paid.
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");   // empty: taken
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("discount");
    // 1 x 6.00 on a list price of 5.00: d = 5.00 - 6.00 = -1.00; d / (a + d)
    // x 100 = -20 off; 100 - (-20) = 120 paid.
    QTest::newRow("price 6.00, percent off") << 0 << "~" << "6" << "" << 6.0 << -20.0 << "-1";
    QTest::newRow("price 6.00, percent paid") << 1 << "~" << "6" << "" << 6.0 << 120.0 << "-1";
    QTest::newRow("amount 6.00") << 0 << "$" << "6" << "" << 6.0 << -20.0 << "-1";
    QTest::newRow("rate -20") << 0 << "/" << "-20" << "打折比率不能小于0。" << 5.0 << 0.0 << "0";
    QTest::newRow("rate 120, percent paid") << 1 << "/" << "120" << "打折比率不能超过100。" << 5.0 << 100.0 << "0";
    QTest::newRow("discount -1.00") << 0 << ">" << "-1" << "打折比率不能小于0。" << 5.0 << 0.0 << "0";
}

void TestLineEditor::aboveTheListPrice()
{
    QFETCH(int, discountType);
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(double, price);
    QFETCH(double, rate);
    QFETCH(QString, discount);
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set ZHE_KOU_LEI_XING=?", {discountType});
    // "修改金额时直接变动售价" ticked: an amount typed changes the price.
    TIniFile(Program_Path("Privates\\colors.ini")).WriteBool("set", "ischangeprice", true);
    // The cost of 1 is far below every price tested, so the refusal of prices under cost plays no
    // part here.
    f.addItem({"1001", "苹果", "5", "100", "1"});
    f.open();
    f.scan("1001");
    f.dialogs->clear();
    bool committed = false;
    QVERIFY(keyEdit(key, typed, &committed));
    QCOMPARE(f.dialogs->messages(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    // A refused value must also keep the editor open on Enter. keyEdit reports that as not
    // committed, so message and behaviour are checked together.
    QCOMPARE(committed, refusal.isEmpty());
    inStep();
    const Order_Money_Line& l = f.form->Open_Sale_Model().lines.value(0);
    QCOMPARE(l.price, D(price));
    // The quantity is 1, so the amount equals the price.
    QCOMPARE(l.amount, D(price));
    QCOMPARE(l.rate, D(rate));
    QCOMPARE(l.discount, Currency::fromString(discount));
    // The gross stays at the list price even when the line sells above it: 6.00 + (-1.00) = 5.00.
    // A negative discount is what keeps that sum right.
    QCOMPARE(l.gross, Money_Of("5"));
    QCOMPARE(f.form->Edit_Total->text(), QString::number(price, 'f', 2));

    Connection& c = Shared_Connection();
    // The refused rows are settled too, at 5.00, which shows that the failed edit left the sale in
    // a state that can be paid.
    Settle_In_Cash(c, f.form->Sale_For_Settlement().sale, D(price));
    QSqlQuery q = Sql_Exec(c, "select SHOU_JIA, SHI_SHOU_JIN_E, ZHE_KOU_LV, ZHE_KOU_JIN_E from XIAO_SHOU_BIAO");
    QVERIFY(q.next());
    QCOMPARE(Currency::fromVariant(q.value(0)), D(price));
    QCOMPARE(Currency::fromVariant(q.value(1)), D(price));
    QCOMPARE(Currency::fromVariant(q.value(2)), D(rate));
    QCOMPARE(Currency::fromVariant(q.value(3)), Currency::fromString(discount));
    QVERIFY(!q.next());
}

// The salesman of one line (the line editor's salesman command) and of
// every line (the salesman picker) are commands of the sale: the sale's
// lines carry them, and the settled rows store them.
void TestLineEditor::salesmenGoThroughTheSale()
{
    addEmployee(901, "E01");
    addEmployee(902, "E02");
    for (const char* code : {"1001", "1002"}) f.addItem({code, code, "10"});
    f.open();
    for (const char* code : {"1001", "1002"}) f.scan(code);
    // The second line is current when the picker runs, so a picker that wrote from the current
    // line onwards would miss the first.
    f.lines().SetRecNo(2);

    // Every line: the picker, Enter on the chosen code.
    QTimer::singleShot(0, [&] {
        Tform_select_salesman* d = form_select_salesman;
        if (!d) return;
        d->ListBox1->setCurrentItem(d->ListBox1->findItems("E01", Qt::MatchExactly).value(0));
        Window_Key_Into(d->ListBox1, Qt::Key_Return);
    });
    f.form->ComboBox_SalesmanClick();
    QCoreApplication::processEvents();
    inStep();
    for (const Order_Money_Line& l : f.form->Open_Sale_Model().lines) QCOMPARE(l.salesman, QString("E01"));

    // The second line alone: the editor's salesman box, Enter.
    f.lines().SetRecNo(2);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        Tform_edit_sales_item* d = form_edit_sales_item;
        if (!d) return;
        shown = true;
        d->ComboBox_Salesman->setFocus();
        // Selecting the old text makes E02 replace E01 rather than join it.
        d->ComboBox_Salesman->lineEdit()->selectAll();
        Window_Type_Into(d->ComboBox_Salesman->lineEdit(), "E02");
        QCoreApplication::processEvents();   // a person's pause before Enter
        Window_Key_Into(d->ComboBox_Salesman->lineEdit(), Qt::Key_Return);
        // If Enter did not close the editor, the modal call below would not return. Cancel ends
        // it, and the check of the second line's salesman then fails instead of the test hanging.
        if (form_edit_sales_item == d && d->isVisible()) Window_Click(d->BitBtn_Cancel);
    });
    f.form->MenuItem_Select_Salesman->trigger();
    QCoreApplication::processEvents();
    QVERIFY(shown);
    inStep();
    // The first line must keep the E01 set by the picker, because the editor's command works on
    // the current line alone. The total of 10.00 + 10.00 shows that the prices were left as they
    // were.
    QCOMPARE(f.form->Open_Sale_Model().lines[0].salesman, QString("E01"));
    QCOMPARE(f.form->Open_Sale_Model().lines[1].salesman, QString("E02"));
    QCOMPARE(f.form->Edit_Total->text(), QString("20.00"));

    Connection& c = Shared_Connection();
    Settle_In_Cash(c, f.form->Sale_For_Settlement().sale, Money_Of("20"));
    QSqlQuery q = Sql_Exec(c, "select TIAO_MA, XIAO_SHOU_YUAN from XIAO_SHOU_BIAO order by ID");
    for (const auto& [code, salesman] : {std::pair{"1001", "E01"}, std::pair{"1002", "E02"}}) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString(code));
        QCOMPARE(q.value(1).toString(), QString(salesman));
    }
    QVERIFY(!q.next());
}

// The macro supplies main and the application object that the windows need. The class is declared
// in this source file, so its generated meta-object code has to be included after it, or the slots
// could not be found and run.
QTEST_MAIN(TestLineEditor)
#include "test_line_editor.moc"
