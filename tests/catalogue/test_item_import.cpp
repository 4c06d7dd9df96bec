// The item import driven offscreen on a real database: columns pasted
// through the paste dialog, "开始导入" updating known barcodes (stock by a
// relative update, stock records under one purchase number) and adding new,
// active items (each record under a number of its own), rows left out kept
// with their reason, an import that fails writing nothing, and the decision
// per staged row as a table.
#include "catalogue_fixture.h"
#include "support/search_wait.h"

#include "catalogue/item_import.h"
#include "catalogue/unit_import_item.h"
#include "catalogue/unit_items.h"
#include "core/item_fragments_batch.h"
#include "core/schema_upgrade.h"
#include "support/index_bits.h"
#include "support/window_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Window tests share one path: init() builds a fresh database, openWindow() puts the import window
// in w, paste() fills one column at a time, the answer to the confirmation is queued, and
// BitBtn_OK is clicked. Results are then read from the recorded dialogs, the rows still staged and
// the tables. The decision and search index tests skip the window and call Decide_Item_Import_Row
// and Write_Item_Import directly.
class TestItemImport : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CatalogueFixture> db;
    // Set by openWindow(). A complete import closes the window and clears form_import_item but not
    // this pointer, so a test must not use w after that point.
    Tform_import_item* w = nullptr;

    void openWindow(const QString& warehouse)
    {
        w = new Tform_import_item;
        w->resize(1200, 600);
        QVERIFY(Show_Active(w));
        // cleanup() and the tests read this global to tell whether the window is still open, so it
        // has to point at this very window from the start.
        QCOMPARE(form_import_item, w);
        QCOMPARE(w->windowTitle(), QStringLiteral("批量导入商品资料"));
        // An empty name leaves the window's own first selection alone. Otherwise the warehouse
        // must already be in the list, as findText gives -1 for a missing one.
        if (!warehouse.isEmpty()) {
            const int at = w->ComboBox_CANG_KU->findText(warehouse);
            QVERIFY(at >= 0);
            w->ComboBox_CANG_KU->setCurrentIndex(at);
        }
        // Both boxes are set whatever their initial state, so the tests start alike. A test that
        // wants other settings changes them after this call.
        w->CheckBox_Chong_Fu->setChecked(false);
        w->CheckBox_Auto_Orders->setChecked(true);
    }
    // Pastes the text through the dialog opened by the column button.
    bool paste(const char* button, const QString& text)
    {
        bool shown = false;
        // Queued before the click, because the callback has to run from the event loop while the
        // click is being handled and the dialog is up. It captures locals by reference, so it must
        // have run before paste() returns.
        QTimer::singleShot(0, [&] {
            Tform_import_mode* d = form_import_mode;
            if (!d) return;
            shown = true;
            d->Memo1->setPlainText(text);
            Window_Click(d->BitBtn1);
            // A refused text leaves the dialog open after the first button. The second button then
            // closes it, so that the click that opened it can finish.
            if (form_import_mode == d && d->isVisible()) Window_Click(d->BitBtn2);
        });
        Window_Click(w->Column_Button(QString::fromLatin1(button)));
        Flush_Closed_Windows();
        // True means only that the dialog came up, not that its text was accepted: the refused
        // barcode column in emptyGridAndFirstColumn() also returns true.
        return shown;
    }
    // One entry per staged row, in grid order. A field the row doesn't hold reads as an empty
    // string, the same as a blank cell.
    QStringList staged(const QString& field)
    {
        QStringList out;
        for (const QVariantMap& row : w->Staged_Rows()) out << row.value(field).toString();
        return out;
    }

private slots:
    void init()
    {
        db = std::make_unique<CatalogueFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        // The warehouses have to exist before a test calls openWindow(), which looks them up in
        // the combo box.
        db->addWarehouse(QStringLiteral("主仓"));
        db->addWarehouse(QStringLiteral("分仓"));
    }
    void cleanup()
    {
        // Must come before End_Window_Test, which would otherwise be handed a pointer to a window
        // that is already closed.
        if (w && !form_import_item) w = nullptr;   // closed by the import
        End_Window_Test(w, db);
    }

    void decision_data();
    void decision();
    void importUpdatesAndAdds();
    void rowsLeftOutStayWithTheirReason();
    void emptyGridAndFirstColumn();
    void failedImportWritesNothing();
    void itemWindowShowsTheImport();
    void duplicatesAllowedAddsAnotherRow();
    void importKeepsTheSearchIndex_data();
    void importKeepsTheSearchIndex();
};

void TestItemImport::decision_data()
{
    QTest::addColumn<bool>("allowDuplicates");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("matches");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("reason");
    // The actions travel through the table as int, a type QtTest can store and print without
    // registering the enum.
    const int update = int(Item_Import_Action::Update), add = int(Item_Import_Action::New),
              skip = int(Item_Import_Action::Skip);
    QTest::newRow("unknown") << false << "1" << false << 0 << add << "";
    QTest::newRow("one match") << false << "1" << true << 1 << update << "";
    // Known with no matches means the barcode exists, but on no item of the chosen warehouse. Such
    // a row is left out rather than added as new.
    QTest::newRow("other warehouse") << false << "1" << true << 0 << skip << Item_Import_Not_In_Warehouse;
    QTest::newRow("several") << false << "1" << true << 2 << skip << Item_Import_Several_Items;
    QTest::newRow("duplicates allowed") << true << "1" << true << 1 << add << "";
    // Two spaces count as no barcode, so the row becomes a new item.
    QTest::newRow("empty barcode") << false << "  " << false << 0 << add << "";
}

void TestItemImport::decision()
{
    QFETCH(bool, allowDuplicates);
    QFETCH(QString, barcode);
    QFETCH(bool, known);
    QFETCH(int, matches);
    QFETCH(int, action);
    QFETCH(QString, reason);
    const Item_Import_Decision d = Decide_Item_Import_Row(allowDuplicates, barcode, known, matches);
    QCOMPARE(int(d.action), action);
    QCOMPARE(d.reason, reason);
}

void TestItemImport::importUpdatesAndAdds()
{
    // The three items start with stock 10, 0 and 5, and the staged quantities 4, 1 and 2 are added
    // to them.
    const int a = db->addItem(QStringLiteral("2001"), QStringLiteral("老一"), QStringLiteral("10"), QStringLiteral("主仓"));
    const int b = db->addItem(QStringLiteral("2002"), QStringLiteral("老二"), QStringLiteral("0"), QStringLiteral("主仓"));
    db->addItem(QStringLiteral("2003"), QStringLiteral("老三"), QStringLiteral("5"), QStringLiteral("主仓"));
    openWindow(QStringLiteral("主仓"));
    // Windows line ends are split like plain ones, and the final line break adds no sixth row.
    QVERIFY(paste("BitBtn_TIAO_MA", QStringLiteral("2001\r\n2002\r\n2003\r\n3001\r\n3002\r\n")));
    // Values are placed by line: three blank lines skip the known items, and the names land on
    // rows four and five. Blank lines are accepted here, unlike in the barcode column.
    QVERIFY(paste("BitBtn_PIN_MING", QStringLiteral("\n\n\n新一\n新二")));
    QVERIFY(paste("BitBtn_KU_CUN_SHU_LIANG", QStringLiteral("4\n1\n2\n3\n5")));
    QVERIFY(paste("BitBtn_JIN_JIA", QStringLiteral("\n\n\n2.5\n3")));
    QVERIFY(paste("BitBtn_LING_SHOU_JIA", QStringLiteral("\n8\n\n5\n6")));
    QCOMPARE(staged("TIAO_MA"), (QStringList{"2001", "2002", "2003", "3001", "3002"}));
    QCOMPARE(staged("PIN_MING"), (QStringList{"", "", "", "新一", "新二"}));
    QVERIFY(db->dialogs->messages().isEmpty());

    // The answer is queued first because the question is asked and answered inside the click.
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    Flush_Closed_Windows();
    QCOMPARE(db->dialogs->questions(), QStringList{QStringLiteral("确认导入 ？")});
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("导入完成：更新 3 个商品，新增 2 个商品。")});
    QCOMPARE(form_import_item, nullptr);   // closed after a complete import

    // Matched items: stock added, blank cells leave the stored values.
    QCOMPARE(db->money("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {a}), M("14"));
    QCOMPARE(db->value("select PIN_MING from SHANG_PIN_BIAO where ID=?", {a}).toString(), QStringLiteral("老一"));
    // The price cell of this row was blank, so the item keeps the price it was created with; the
    // next item had 8 pasted and takes it.
    QCOMPARE(db->money("select LING_SHOU_JIA from SHANG_PIN_BIAO where ID=?", {a}), M("2"));
    QCOMPARE(db->money("select LING_SHOU_JIA from SHANG_PIN_BIAO where ID=?", {b}), M("8"));
    // Still three rows, so the known barcodes were updated in place and none was added a second
    // time.
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where TIAO_MA in ('2001','2002','2003')"), 3);
    // New items: active, in the chosen warehouse, with their search code.
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where TIAO_MA in ('3001','3002') and ZHUANG_TAI=1 "
                       "and CANG_KU='主仓' and JIAN_MA<>'' and SHI_XIAO_RI_QI='9999-12-31'"),
             2);
    QCOMPARE(db->money("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='3002'"), M("5"));

    // Five stock records under three purchase numbers: one for the matched rows.
    QCOMPARE(db->count("select count(*) from JIN_HUO_BIAO"), 5);
    // One number shared by the three matched rows, plus one each for 3001 and 3002, makes three.
    QCOMPARE(db->count("select count(distinct PI_CI_RI_QI) from JIN_HUO_BIAO"), 3);
    QCOMPARE(db->count("select count(distinct PI_CI_RI_QI) from JIN_HUO_BIAO where TIAO_MA in ('2001','2002','2003')"), 1);
    // A matched row without a staged cost: the item's cost and full amounts.
    QCOMPARE(db->money("select JIN_JIA from JIN_HUO_BIAO where ID1=?", {a}), M("1"));
    QCOMPARE(db->money("select SHU_LIANG from JIN_HUO_BIAO where ID1=?", {a}), M("4"));
    // Quantity 4 at cost 1 gives 4, taken as paid in full with no discount.
    QCOMPARE(db->money("select JIN_E from JIN_HUO_BIAO where ID1=?", {a}), M("4"));
    QCOMPARE(db->money("select SHI_SHOU_JIN_E from JIN_HUO_BIAO where ID1=?", {a}), M("4"));
    QCOMPARE(db->money("select ZHE_KOU_E from JIN_HUO_BIAO where ID1=?", {a}), M("0"));
    // The staged name was blank, so the record takes the name stored on the item.
    QCOMPARE(db->value("select PIN_MING from JIN_HUO_BIAO where ID1=?", {a}).toString(), QStringLiteral("老一"));
    QCOMPARE(db->value("select LEI_XING from JIN_HUO_BIAO where ID1=?", {a}).toString(), QStringLiteral("进货单"));
    // Quantity 3 at the pasted cost 2.5 gives 7.5.
    QCOMPARE(db->money("select JIN_E from JIN_HUO_BIAO where TIAO_MA='3001'"), M("7.5"));
}

void TestItemImport::rowsLeftOutStayWithTheirReason()
{
    // 2001 exists only in the other warehouse and 2002 twice in the chosen one, which gives one
    // row for each reason to be left out.
    db->addItem(QStringLiteral("2001"), QStringLiteral("别仓"), QStringLiteral("1"), QStringLiteral("分仓"));
    db->addItem(QStringLiteral("2002"), QStringLiteral("双一"), QStringLiteral("1"), QStringLiteral("主仓"));
    db->addItem(QStringLiteral("2002"), QStringLiteral("双二"), QStringLiteral("1"), QStringLiteral("主仓"));
    openWindow(QStringLiteral("主仓"));
    QVERIFY(paste("BitBtn_TIAO_MA", QStringLiteral("2001\n2002\n3001")));
    QVERIFY(paste("BitBtn_KU_CUN_SHU_LIANG", QStringLiteral("1\n1\n1")));
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    QCOMPARE(db->dialogs->messages(),
             QStringList{QStringLiteral("导入完成：更新 0 个商品，新增 1 个商品，2 行未导入，原因见列表。")});
    // With rows left over the window stays open, and the imported 3001 is gone from the grid.
    QCOMPARE(form_import_item, w);
    QCOMPARE(staged("TIAO_MA"), (QStringList{"2001", "2002"}));
    QCOMPARE(staged(TImport_Staging_Form::Reason_Field),
             (QStringList{Item_Import_Not_In_Warehouse, Item_Import_Several_Items}));
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO where TIAO_MA='3001'"), 1);
    // Three items with stock 1 each still sum to 3, so the skipped rows added nothing.
    QCOMPARE(db->money("select sum(KU_CUN_SHU_LIANG) from SHANG_PIN_BIAO where TIAO_MA in ('2001','2002')"), M("3"));
    QCOMPARE(db->count("select count(*) from JIN_HUO_BIAO"), 1);
}

void TestItemImport::emptyGridAndFirstColumn()
{
    openWindow(QString());
    Window_Click(w->BitBtn_OK);
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("要导入的商品资料为空。")});
    // The empty grid is noticed before the confirmation, so no question is asked.
    QVERIFY(db->dialogs->questions().isEmpty());
    // Messages pile up in the recorder; clearing them lets the next comparison see only what the
    // next click produces.
    db->dialogs->clear();
    // Clicked directly instead of through paste(), since no dialog is expected to open.
    Window_Click(w->Column_Button(QStringLiteral("BitBtn_PIN_MING")));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("请先导入条码。")});
    QCOMPARE(form_import_mode, nullptr);
    // A barcode column with a blank line among its values is refused.
    db->dialogs->clear();
    QVERIFY(paste("BitBtn_TIAO_MA", QStringLiteral("1\n2\n\n4\n5")));
    QCOMPARE(db->dialogs->messages(), QStringList{Paste_Blank_Line_Text(3)});
    QVERIFY(w->Staged_Rows().isEmpty());
}

void TestItemImport::failedImportWritesNothing()
{
    const int a = db->addItem(QStringLiteral("2001"), QStringLiteral("老一"), QStringLiteral("10"), QStringLiteral("主仓"));
    openWindow(QStringLiteral("主仓"));
    // The third barcode is longer than the column holds: the database refuses it.
    QVERIFY(paste("BitBtn_TIAO_MA", QStringLiteral("2001\n3001\n") + QString(150, QLatin1Char('9'))));
    QVERIFY(paste("BitBtn_KU_CUN_SHU_LIANG", QStringLiteral("4\n1\n1")));
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    QCOMPARE(db->dialogs->messages().size(), 1);
    QVERIFY(db->dialogs->messages().first().startsWith(QStringLiteral("导入失败，没有导入任何商品：")));
    // The first row is valid and would have made the stock 14. Finding 10 shows that the failure
    // of the third row also undid the rows that were fine.
    QCOMPARE(db->money("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {a}), M("10"));
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO"), 1);
    QCOMPARE(db->count("select count(*) from JIN_HUO_BIAO"), 0);
    // All three rows stay staged, including the two valid ones, because none of them was imported.
    QCOMPARE(w->Staged_Rows().size(), 3);
}

void TestItemImport::itemWindowShowsTheImport()
{
    auto* items = new TForm_Items;
    // The item window's first search must be finished before the import, so that a search still
    // running can't be what finds the new row.
    QVERIFY(Wait_For_Searches());
    items->resize(1200, 700);
    QVERIFY(Show_Active(items));
    openWindow(QStringLiteral("主仓"));
    QVERIFY(paste("BitBtn_TIAO_MA", QStringLiteral("3001")));
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    Flush_Closed_Windows();
    // The test itself refreshes nothing between the import and this lookup, so the open item
    // window must have picked up the new item by itself.
    QVERIFY(items->ZQuery_SHANG_PIN_BIAO->Locate(QStringLiteral("TIAO_MA"), QStringLiteral("3001")));
    QVERIFY(items->On_List_Page());
    // cleanup() is given only w and db, so this window has to be deleted here, before the database
    // goes away.
    delete items;
    Flush_Closed_Windows();
}

void TestItemImport::duplicatesAllowedAddsAnotherRow()
{
    const int a = db->addItem(QStringLiteral("2001"), QStringLiteral("老一"), QStringLiteral("10"), QStringLiteral("主仓"));
    openWindow(QStringLiteral("主仓"));
    // Set after openWindow(), which would otherwise reset both boxes.
    w->CheckBox_Chong_Fu->setChecked(true);
    w->CheckBox_Auto_Orders->setChecked(false);
    QVERIFY(paste("BitBtn_TIAO_MA", QStringLiteral("2001")));
    QVERIFY(paste("BitBtn_PIN_MING", QStringLiteral("再一")));
    QVERIFY(paste("BitBtn_KU_CUN_SHU_LIANG", QStringLiteral("4")));
    db->dialogs->answer(DialogAnswer::Yes);
    Window_Click(w->BitBtn_OK);
    Flush_Closed_Windows();
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("导入完成：更新 0 个商品，新增 1 个商品。")});
    // The known item keeps its 10, and the 4 goes to the second item with the same barcode.
    QCOMPARE(db->money("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {a}), M("10"));
    QCOMPARE(db->money("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='2001' and ID<>?", {a}), M("4"));
    // Without "自动进货记录" no stock record is written.
    QCOMPARE(db->count("select count(*) from JIN_HUO_BIAO"), 0);
}

void TestItemImport::importKeepsTheSearchIndex_data()
{
    QTest::addColumn<bool>("index");
    QTest::addColumn<int>("added");
    QTest::newRow("a few new items") << true << 6;
    // Thirty items beyond the batch limit force one write in the middle of the import and leave a
    // remainder for the end.
    QTest::newRow("more than the index writes at once") << true << Item_Fragments_Batch::Flush_Items + 30;
    QTest::newRow("a database without the index") << false << 6;
}

// An import's new items, a known item it renames and new items a later
// staged row of the same barcode renames (the first written to the index
// before that row, the last not yet) end with exactly their own fragments
// in the index; without the index the import writes the same items.
void TestItemImport::importKeepsTheSearchIndex()
{
    QFETCH(bool, index);
    QFETCH(int, added);
    Connection& c = Shared_Connection();
    // Dropped before any item is added, so the whole import runs without the index. The next check
    // makes sure each data row really starts in the state it names.
    if (!index) Drop_Item_Search_Index(c);
    QCOMPARE(Item_Fragments_State(c), index ? Item_Index::Whole : Item_Index::Missing);
    const int known = db->addItem(QStringLiteral("2001"), QStringLiteral("老一"), QStringLiteral("10"), QStringLiteral("主仓"));
    // Pads the number to five digits, so 1 becomes I00001.
    auto barcode = [](int n) { return QStringLiteral("I%1").arg(n, 5, 10, QLatin1Char('0')); };
    Item_Import_Request request;
    request.warehouse = QStringLiteral("主仓");
    request.matchInWarehouse = true;
    request.rows << QVariantMap{{QStringLiteral("TIAO_MA"), QStringLiteral("2001")},
                                {QStringLiteral("PIN_MING"), QStringLiteral("老一改名")},
                                {QStringLiteral("LING_SHOU_JIA"), QStringLiteral("42.42")}};
    // Sizes and prices repeat in cycles while names and barcodes stay unique: item 8 gets 100ml
    // like item 1, and item 51 gets 1.25 like item 1.
    for (int n = 1; n <= added; ++n)
        request.rows << QVariantMap{{QStringLiteral("TIAO_MA"), barcode(n)},
                                    {QStringLiteral("PIN_MING"), QStringLiteral("导入品%1").arg(n)},
                                    {QStringLiteral("GUI_GE"), QStringLiteral("%1ml").arg(n % 7 * 100)},
                                    {QStringLiteral("LING_SHOU_JIA"), QStringLiteral("%1.25").arg(n % 50)}};
    // These barcodes don't exist before the import. The rows must match items added by earlier
    // rows of the same request, so they count as updates and not as new items.
    for (const int n : {1, added})
        request.rows << QVariantMap{{QStringLiteral("TIAO_MA"), barcode(n)},
                                    {QStringLiteral("PIN_MING"), QStringLiteral("再改%1").arg(n)},
                                    {QStringLiteral("JIN_JIA"), QStringLiteral("3.5")}};
    const Item_Import_Result result = Write_Item_Import(c, request);
    QCOMPARE(result.added, added);
    // The renamed known item plus the two later rows for the first and last new barcodes.
    QCOMPARE(result.updated, 3);
    QCOMPARE(result.skipped, 0);
    QCOMPARE(db->count("select count(*) from SHANG_PIN_BIAO"), 1 + added);
    QCOMPARE(db->value("select PIN_MING from SHANG_PIN_BIAO where ID=?", {known}).toString(), QStringLiteral("老一改名"));
    for (const int n : {1, added})
        QCOMPARE(db->value("select PIN_MING from SHANG_PIN_BIAO where TIAO_MA=?", {barcode(n)}).toString(),
                 QStringLiteral("再改%1").arg(n));
    // Without the index there are no fragments to compare; the item checks above are the whole
    // test.
    if (!index) return;
    // Held and expected contents must be equal, so fragments left over from an old name fail the
    // test just as missing ones do.
    QCOMPARE(Index_Bits_Held(c, Lookup_Sql::Item_Fragment_Table), Index_Bits_Expected(c, Lookup_Sql::Item_Fragment_Table));
    QCOMPARE(Index_Bits_Held(c, Lookup_Sql::Item_Number_Fragment_Table),
             Index_Bits_Expected(c, Lookup_Sql::Item_Number_Fragment_Table));
}

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestItemImport)
#include "test_item_import.moc"
