// The item picker window: lists, search, categories, the warehouse
// restriction, the stock total, options and their files, choosing one,
// several or all rows, keys, the clipboard and the caller's entry box.
#include "picker_fixture.h"

#include "window_base/window_parts.h"
#include "core/db_helpers.h"
#include "support/window_input.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace Sale_Line;

// Drives the real picker window against a small set of items and checks what it lists, counts,
// stores and hands to its caller. Before a test, init rebuilds the items, the warehouses and the
// option files, so that nothing one test switched on reaches the next. Most tests open a window
// with openPicker, act on its controls and compare the barcodes from listed with the expected
// rows. Searches finish some time after they are started, and listed waits for them, so it comes
// before checks of the count or the total. The picker is owned by m_picker and has to go before
// the fixture closes.
class TestSelectItem : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void searches_data();
    void searches();
    void warehouseRestrictionAndTotal_data();
    void warehouseRestrictionAndTotal();
    void categories();
    void aNewSearchReplacesTheOld();
    void sortedBySales();
    void optionsAreStored();
    void labelWindowTurnsMultiSelectOff();
    void chooseAllAndKeys();
    void saleOpenerAndEntryBox();
    void copyBarcode();

private:
    // Opens a picker for the key (not modal), shown.
    Tform_select_item* openPicker(const QString& key, const QString& search = QString(), const QString& warehouse = QString())
    {
        // The new window is built before reset deletes the old one. Tests that want the next
        // picker to start after the last one is gone reset m_picker themselves first.
        auto* p = new Tform_select_item;
        m_picker.reset(p);
        // The key, the search text and the warehouse have to be in place before show, because the
        // window runs its first search with them.
        p->Item_Picker_Caller_Key = key;
        p->Edit_Search_Text->setText(search);
        // Tests for null and not for empty: leaving the argument out skips the call, while an
        // empty text that is not null is still passed on.
        if (!warehouse.isNull()) p->Set_Warehouse_Choice(warehouse);
        p->show();
        p->activateWindow();
        // A warning is used because QVERIFY returns without a value and cannot stand in a function
        // that returns a pointer.
        if (!QTest::qWaitForWindowActive(p)) qWarning("the picker did not become active");
        p->Edit_Search_Text->setFocus();
        // The rows of the search it opened with.
        Wait_For_Searches(p);
        // The pointer is borrowed. It dangles after the next openPicker, a reset of m_picker or
        // cleanup.
        return p;
    }
    // Gives the barcodes in the order the list shows them. Calling it right after starting a
    // search is fine, as it waits first.
    QStringList listed() const
    {
        // The rows of the search running, once they are there.
        Wait_For_Searches(m_picker.get());
        QStringList codes;
        TZQuery* q = m_picker->ZQuery_SHANG_PIN_BIAO;
        // Reads through the view rows and not by moving the query's current record, so the tests
        // on the current row are not disturbed by asking for the list.
        for (int r = 0; r < q->ViewRowCount(); ++r)
            codes << q->ViewValue(r, q->FieldByName("TIAO_MA")->Index()).toString();
        return codes;
    }
    Picker_Fixture f;
    // Declared after the fixture, so it is also destroyed before it if a picker is still open at
    // the end.
    std::unique_ptr<Tform_select_item> m_picker;
};

void TestSelectItem::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestSelectItem::init()
{
    f.reset();
    // The picker writes its check boxes and the hidden category panel to these two files, and a
    // leftover would change the order, the selection mode or the layout in the next test.
    QFile::remove(Program_Path("Privates\\sort.ini"));
    QFile::remove(Program_Path("Privates\\panelshow.ini"));
    Sql_Exec(Shared_Connection(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (1, '一号库')");
    Sql_Exec(Shared_Connection(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (2, 'Shop B')");
    // The stocks are 10, -2, 4 and 3; the totals checked later are sums of these. The warehouse of
    // the second and third item is spelled in other cases, once with a trailing space, to test
    // that they still count as Shop B.
    const int a = f.addItem({"A-100", "ABC饼干", "5", "10", "1", "", "", 1, "0", "0", "一号库"});
    const int b = f.addItem({"B-200", "红茶abc", "6", "-2", "1", "", "", 1, "0", "0", "shop b"});
    const int c = f.addItem({"C-300", "绿茶", "7", "4", "1", "", "", 1, "0", "0", "SHOP B "});
    const int d = f.addItem({"D-400", "停售abc", "8", "3", "1", "", "", 1, "0", "0", "一号库"});
    f.setItem(a, "LEI_BIE", "零食");
    f.setItem(b, "LEI_BIE", "茶叶");
    f.setItem(c, "LEI_BIE", "茶叶");
    // State 0 makes the fourth item inactive: it is missing from a blank list but still found by a
    // text search.
    f.setItem(d, "ZHUANG_TAI", 0);
    // Units sold of 5, 50 and 20 put the items in the order B, C, A, which differs from the order
    // they were added in, so sorting is visible.
    f.setItem(a, "XIAO_SHOU_SHU_LIANG", 5);
    f.setItem(b, "XIAO_SHOU_SHU_LIANG", 50);
    f.setItem(c, "XIAO_SHOU_SHU_LIANG", 20);
}

void TestSelectItem::cleanup()
{
    // The window goes first, because it still holds queries while the fixture is being closed.
    m_picker.reset();
    f.close();
}

void TestSelectItem::cleanupTestCase()
{
    f.finish();
}

// Besides the rows, each case states what stays in the search box. A blank text and a whole
// barcode found for the item editor are kept; the other searches here empty the box, whether or
// not they find anything.
void TestSelectItem::searches_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank lists the active items") << "memdataset_sales" << "  " << QStringList{"A-100", "B-200", "C-300"} << "  " << "";
    QTest::newRow("text in any shown field, any case, inactive too")
        << "memdataset_sales" << "abc" << QStringList{"A-100", "B-200", "D-400"} << "" << "";
    // The text 7.0 has to match the price 7 by value, since no text field of the third item
    // contains it.
    QTest::newRow("a number finds prices too") << "memdataset_sales" << "7.0" << QStringList{"C-300"} << "" << "";
    QTest::newRow("a quote is only text") << "memdataset_sales" << "a'b" << QStringList{} << "" << "找不到此商品。";
    // For the item editor the text is compared with the whole barcode, ignoring case; the next
    // case but one shows that a part of it finds nothing.
    QTest::newRow("item editor: the whole barcode") << "FORM_ITEM" << "b-200" << QStringList{"B-200"} << "b-200" << "";
    QTest::newRow("item editor: part of a barcode") << "form_item" << "B-2" << QStringList{} << "" << "找不到此商品。";
}

void TestSelectItem::searches()
{
    QFETCH(QString, key);
    QFETCH(QString, search);
    QFETCH(QStringList, rows);
    QFETCH(QString, boxAfter);
    QFETCH(QString, message);
    Tform_select_item* p = openPicker(key, search);
    // Checked first, because it waits for the search; the box, the messages and the count are read
    // after that.
    QCOMPARE(listed(), rows);
    QCOMPARE(p->Edit_Search_Text->text(), boxAfter);
    QCOMPARE(f.dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(p->List_Row_Count(), rows.size());
}

// The totals follow the listed rows only. All active items give 10 - 2 + 4 = 12, Shop B gives -2 +
// 4 = 2, and its search for abc leaves just -2. The inactive item's 3 is in none of them, so the
// other warehouse shows 10.
void TestSelectItem::warehouseRestrictionAndTotal_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("total");
    QTest::newRow("no warehouse") << "" << "" << QStringList{"A-100", "B-200", "C-300"} << "总库存：12.00";
    QTest::newRow("one warehouse, any case, trimmed") << "Shop B" << "" << QStringList{"B-200", "C-300"} << "总库存：2.00";
    QTest::newRow("search within the warehouse") << "Shop B" << "abc" << QStringList{"B-200"} << "总库存：-2.00";
    QTest::newRow("other warehouse") << "一号库" << "" << QStringList{"A-100"} << "总库存：10.00";
}

void TestSelectItem::warehouseRestrictionAndTotal()
{
    QFETCH(QString, warehouse);
    QFETCH(QString, search);
    QFETCH(QStringList, rows);
    QFETCH(QString, total);
    Tform_select_item* p = openPicker("memdataset_sales", search, warehouse);
    QVERIFY(p->ComboBox_CANG_KU->isVisible());
    QCOMPARE(listed(), rows);
    QCOMPARE(p->Label_KU_CUN->text(), total);
    // The panel text ends in two spaces, which belong to the comparison.
    QCOMPARE(p->StatusBar1->PanelText(0), QStringLiteral("共计：%1 项  ").arg(rows.size()));
    // Choosing a warehouse in the box lists all of it.
    p->ComboBox_CANG_KU->setCurrentText("一号库");
    // Setting the text in code does not emit the combo box's activated signal, so the handler is
    // called directly.
    p->ComboBox_CANG_KUSelect();
    // In the case that opened with abc, the inactive item of this warehouse contains that text
    // too. Its absence here shows that the old search no longer applies and that the plain list of
    // active items is back.
    QCOMPARE(listed(), QStringList{"A-100"});
    QCOMPARE(p->Label_KU_CUN->text(), QString("总库存：10.00"));
}

// A text search reads the items once in the table's order, counting and
// summing in the same pass; a new search replaces the rows, count and total
// of the one before.
void TestSelectItem::aNewSearchReplacesTheOld()
{
    // This text matches in a name at its start or its end, so the inactive item is found and its
    // stock 3 counts in the total.
    Tform_select_item* p = openPicker("memdataset_sales", "abc");
    QCOMPARE(listed(), (QStringList{"A-100", "B-200", "D-400"}));
    QCOMPARE(p->Label_KU_CUN->text(), QString("总库存：11.00"));   // 10 - 2 + 3
    p->Edit_Search_Text->setText(QStringLiteral("绿茶"));
    p->BitBtn_SearchClick();
    QCOMPARE(listed(), QStringList{"C-300"});
    QCOMPARE(p->List_Row_Count(), 1);
    QCOMPARE(p->Label_KU_CUN->text(), QString("总库存：4.00"));
    p->Edit_Search_Text->setText(QStringLiteral("nothing of the kind"));
    p->BitBtn_SearchClick();
    QCOMPARE(listed(), QStringList{});
    // The count has to fall to 0 as well; a value left from the search before would be 1.
    QCOMPARE(p->List_Row_Count(), 0);
    // The plan: one read of the table and a sort of what it found, not a
    // walk down the units-sold index fetching every item in that order.
    for (bool bySales : {true, false}) {
        // The statement is built here without a window, so its plan can be examined for both
        // settings of bySales.
        Picker_List_Filter filter;
        filter.mode = Picker_List_Filter::Mode::Search;
        filter.text = QStringLiteral("abc");
        filter.bySales = bySales;
        QVariantMap params;
        const QString plan = Statement_Plan(Shared_Connection(), Item_List_Statement(filter, 1000, &params));
        // In a Firebird plan, SORT means the rows are gathered and then sorted, while ORDER means
        // they are fetched by walking an index. The first must appear and the second must not.
        QVERIFY2(plan.contains("SORT") && !plan.contains("ORDER"), qPrintable(plan));
        // Through the item search table: its one read, then each found
        // item by its key.
        filter.searchTable = true;
        const QString narrow = Statement_Plan(Shared_Connection(), Item_List_Statement(filter, 1000, &params));
        // NATURAL is a full read of a table. It is wanted on the search table and ruled out for
        // the items, which must be reached through their primary key. The text is matched
        // literally, so renaming the table or the alias T breaks this check.
        QVERIFY2(narrow.contains("SHANG_PIN_JIAN_SUO_BIAO NATURAL") && narrow.contains("T INDEX (RDB$PRIMARY")
                     && !narrow.contains("ORDER") && !narrow.contains("T NATURAL"),
                 qPrintable(narrow));
    }
    // The picker searches a text through it; a text that may be a number
    // reads the item table (prices and counts are searched too).
    p->Edit_Search_Text->setText(QStringLiteral("红茶"));
    p->BitBtn_SearchClick();
    QCOMPARE(listed(), QStringList{"B-200"});
    // The statement text is the only visible sign of which path was taken, as both would list the
    // same row here.
    QVERIFY(p->ZQuery_SHANG_PIN_BIAO->SQL().contains("SHANG_PIN_JIAN_SUO_BIAO"));
    p->Edit_Search_Text->setText(QStringLiteral("7.0"));
    p->BitBtn_SearchClick();
    QCOMPARE(listed(), QStringList{"C-300"});
    QVERIFY(!p->ZQuery_SHANG_PIN_BIAO->SQL().contains("SHANG_PIN_JIAN_SUO_BIAO"));
}

void TestSelectItem::categories()
{
    // The categories are one text with a name on each line. It ends in a line break, which must
    // not add an empty category: two names and the entry for all make the 3 expected below.
    Sql_Exec(Shared_Connection(), "update SHU_XING_BIAO set LEI_BIE=?", {QStringLiteral("零食\r\n茶叶\r\n")});
    Tform_select_item* p = openPicker("memdataset_sales");
    QCOMPARE(p->ListBox_Category->count(), 3);
    QCOMPARE(p->ListBox_Category->item(0)->text(), QString("所有分类"));
    // Row 0 is the entry for all categories, so row 2 is the second stored name, the one given to
    // the second and third item.
    p->ListBox_Category->setCurrentRow(2);
    p->ListBox_CategoryClick();
    QCOMPARE(listed(), QStringList({"B-200", "C-300"}));
    QCOMPARE(p->Label_KU_CUN->text(), QString("总库存：2.00"));
    p->ListBox_Category->setCurrentRow(0);
    p->ListBox_CategoryClick();
    // Back to the three active items; the category chosen before must no longer restrict the list.
    QCOMPARE(listed().size(), 3);
}

void TestSelectItem::sortedBySales()
{
    Tform_select_item* p = openPicker("memdataset_sales");
    QCOMPARE(listed(), QStringList({"A-100", "B-200", "C-300"}));
    // A real click is used so that the check box's own handler sorts the list again and stores the
    // option.
    Window_Click(p->CheckBox_Sorted);
    QCOMPARE(listed(), QStringList({"B-200", "C-300", "A-100"}));
    QVERIFY(p->ZQuery_SHANG_PIN_BIAO->SQL().contains("order by XIAO_SHOU_SHU_LIANG desc"));
    // Ends the first picker before the next is built, so the second can know the option only from
    // what was stored.
    m_picker.reset();
    // Remembered for the next picker.
    openPicker("memdataset_sales");
    QVERIFY(m_picker->CheckBox_Sorted->isChecked());
    QCOMPARE(listed(), QStringList({"B-200", "C-300", "A-100"}));
}

// Switches options in one picker, reads the files, then opens a second picker to see which of them
// come back.
void TestSelectItem::optionsAreStored()
{
    Tform_select_item* p = openPicker("memdataset_sales");
    QVERIFY(p->Panel_Left->isVisible());
    Window_Click(p->CheckBox_Multi_Select);
    Window_Click(p->CheckBox_Not_Close);
    p->MenuItem_Hide_Category->trigger();
    QVERIFY(p->Panel_Left->isHidden());
    QCOMPARE(p->DBGrid_SHANG_PIN_BIAO->selectionMode(), QAbstractItemView::ExtendedSelection);
    TIniFile sort(Program_Path("Privates\\sort.ini"));
    QCOMPARE(sort.ReadString("set", "CheckBox_Multi_Select"), QString("1"));
    QCOMPARE(sort.ReadString("set", "CheckBox_Not_Close"), QString("1"));
    // The default none comes back because this option was not touched: init removed the file, and
    // clicking other options must not write it.
    QCOMPARE(sort.ReadString("set", "CheckBox_Sorted", "none"), QString("none"));
    QCOMPARE(TIniFile(Program_Path("Privates\\panelshow.ini")).ReadString("set", "Panel_Left"), QString("0"));
    // A new picker starts with them; the low-stock colouring starts off.
    Window_Click(p->CheckBox_Low_Red_Color);
    // The old pointer is invalid from here until the next line assigns the new window.
    m_picker.reset();
    p = openPicker("memdataset_sales");
    QVERIFY(p->CheckBox_Multi_Select->isChecked());
    QVERIFY(p->CheckBox_Not_Close->isChecked());
    // Clicked just before the first picker was closed, yet off again: this option lasts only as
    // long as its window.
    QVERIFY(!p->CheckBox_Low_Red_Color->isChecked());
    QVERIFY(p->Panel_Left->isHidden());
}

void TestSelectItem::labelWindowTurnsMultiSelectOff()
{
    // Written before the window opens, so the picker starts from a stored option that it has to
    // overrule.
    TIniFile(Program_Path("Privates\\sort.ini")).WriteString("set", "CheckBox_Multi_Select", "1");
    Tform_select_item* p = openPicker("MemDataSet_Barcodes");
    QVERIFY(!p->CheckBox_Multi_Select->isChecked());
    QVERIFY(!p->CheckBox_Multi_Select->isEnabled());
    QCOMPARE(p->DBGrid_SHANG_PIN_BIAO->selectionMode(), QAbstractItemView::SingleSelection);
    // The option is switched off in the file too, not just in this window, so a later picker for
    // another caller also starts without it.
    QCOMPARE(TIniFile(Program_Path("Privates\\sort.ini")).ReadString("set", "CheckBox_Multi_Select"), QString("0"));
}

void TestSelectItem::chooseAllAndKeys()
{
    QStringList chosen;
    QList<bool> single;
    // The handler only records what it is given. It returns Each_Row, so the keep-open box decides
    // whether the window stays.
    const Picker_Target_Token token = Register_Item_Picker_Target(Picker_Key::Item_Editor, [&](Picker_Pick& pick) {
        chosen << pick.item.FieldByName("TIAO_MA")->AsString();
        single << pick.singleRow;
        return Picker_Close::Each_Row;
    });
    // End chooses every listed row, in list order, keep-open respected.
    Tform_select_item* p = openPicker("form_item");
    p->CheckBox_Not_Close->setChecked(true);
    Window_Key_Into(p->Edit_Search_Text, Qt::Key_End);
    QCOMPARE(chosen, QStringList({"A-100", "B-200", "C-300"}));
    // Choosing all rows marks none of them as a single row, while the choice with Enter below is
    // marked as one.
    QCOMPARE(single, QList<bool>({false, false, false}));
    QVERIFY(p->isVisible());
    // Enter in the search box chooses the current row (Down moves first).
    chosen.clear();
    single.clear();
    // Starts from a known row: from the first item, Down leads to the second, which Enter then
    // chooses.
    p->ZQuery_SHANG_PIN_BIAO->First();
    Window_Key_Into(p->Edit_Search_Text, Qt::Key_Down);
    Window_Key_Into(p->Edit_Search_Text, Qt::Key_Return);
    QCOMPARE(chosen, QStringList({"B-200"}));
    QCOMPARE(single, QList<bool>({true}));
    QVERIFY(p->isVisible());
    // F3 searches; without keep-open the choice closes the picker.
    p->Edit_Search_Text->setText("C-300");
    Window_Key_Into(p->Edit_Search_Text, Qt::Key_F3);
    // Besides checking the row, this waits for the search, so that Insert below acts on the new
    // list and not the old one.
    QCOMPARE(listed(), QStringList({"C-300"}));
    p->CheckBox_Not_Close->setChecked(false);
    Window_Key_Into(p->Edit_Search_Text, Qt::Key_Insert);
    QCOMPARE(chosen.last(), QString("C-300"));
    QVERIFY(!p->isVisible());
    // An empty list: choosing does nothing at all.
    chosen.clear();
    p = openPicker("form_item", "NO-SUCH");
    QCOMPARE(f.dialogs->messages(), QStringList{"找不到此商品。"});
    p->BitBtn_OKClick();
    // Choosing all must also be harmless on an empty list: the handler is not called and the
    // window stays open, although keep-open was not ticked here.
    p->MenuItem_Selece_All_Items->trigger();
    QVERIFY(chosen.isEmpty());
    QVERIFY(p->isVisible());
}

void TestSelectItem::saleOpenerAndEntryBox()
{
    // Two items share a barcode, so the code alone does not settle which is meant and the sale has
    // to open the picker. The entry is typed in small letters and must find both.
    f.addItem({"TWIN", "双胞胎", "3", "10", "1", "", "", 1, "0", "0", "一号库"});
    f.addItem({"TWIN", "双胞胎", "3", "10", "1", "", "", 1, "0", "0", "Shop B"});
    f.open();
    f.form->Edit_Barcode->setText("twin");
    // The first lambda opens the picker from the sale window and the second acts inside it, so the
    // checks after this call run once the picker has closed.
    Picker_Fixture::drivePicker([&] { f.form->BitBtn_Read_BarcodeClick(); }, [&](Tform_select_item* p) {
        // Two hits: the picker opened on them, the entry preset as its search.
        QCOMPARE(p->ZQuery_SHANG_PIN_BIAO->RecordCount(), 2);
        p->CheckBox_Not_Close->setChecked(true);
        p->BitBtn_OKClick();
        QCOMPARE(f.lines().RecordCount(), 1);
        QVERIFY(p->isVisible());
        // Typed while the picker is still open, so the box can be empty afterwards only if closing
        // clears it.
        f.form->Edit_Barcode->setText("left over");
    });
    // Closing cleared the sale's entry box.
    QCOMPARE(f.form->Edit_Barcode->text(), QString());
    QCOMPARE(f.text(TIAO_MA), QString("TWIN"));
    QVERIFY(!form_select_item);
    // The sale's target must be gone along with the window; the global picker pointer is checked
    // just before for the same reason.
    QVERIFY(!Item_Picker_Target(Picker_Key::Sales));
}

void TestSelectItem::copyBarcode()
{
    Tform_select_item* p = openPicker("memdataset_sales");
    // Takes the third row and not the first, so a copy that ignored the current row would fail.
    QVERIFY(Picker_Fixture::pickRow(p, "C-300"));
    p->MenuItem_Copy_Barcode->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("C-300"));
}

QTEST_MAIN(TestSelectItem)
#include "test_select_item.moc"
