// Items picked into sale, return and exchange lines: scale values, signs,
// kinds, stock figures, points, taxes, the tax-free member, packs opened
// only for accepted lines, and a failing pick leaving no half-built line.
#include "picker_fixture.h"
#include "core/engine_watch.h"
#include "support/window_thread_watch.h"
#include "support/writes_here.h"
#include "sales/document_grid.h"

#include <QComboBox>
#include <QPushButton>

using namespace Sale_Line;

// Puts items into the database, picks them through the line code and compares the resulting line's
// fields. A typical test adds items with the shared fixture, opens the sales window, reads the
// item's row and hands Pick_Into_Line that row, a target (sale, return or exchange) and the values
// taken from the window. The target decides which table gets the line, so checks read either the
// fixture's sale lines or the table of a Document_Grid. Items, taxes and members go in before the
// window opens. Tests with a picker window drive it from inside its modal loop.
class TestPickedLines : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void scaleBarcodeInTheEntryBox_data();
    void scaleBarcodeInTheEntryBox();
    void scaleValueThatIsNoNumberSaysSo();
    void targets_data();
    void targets();
    void memberTaxFreeOnlyWhenMarked_data();
    void memberTaxFreeOnlyWhenMarked();
    void itemWithoutPointsGetsNone();
    void packOpenedOnceWhileThePickerStaysOpen();
    void refusedLineLeavesThePackClosed();
    void databaseErrorCancelsTheHalfBuiltLine();
    void lockedSaleStartsAfresh();
    void returnGridGrowsTheItemsLine();

private:
    // A return or exchange grid as the window builds it: its table, the
    // view of a document its controller holds.
    struct Document_Grid {
        // The table gets its columns first, because the controller is built over a table that must
        // already have the shape of its kind.
        explicit Document_Grid(Document_Grid_Kind kind)
        {
            Define_Document_Lines(lines, kind);
            controller = std::make_unique<Document_Grid_Controller>(kind, &lines, nullptr, nullptr, &owner);
        }
        QWidget owner;
        TMemDataset lines;
        // Declared last so that it is destroyed first: the controller was given pointers to both
        // owner and lines, which must outlive it.
        std::unique_ptr<Document_Grid_Controller> controller;
    };
    Picker_Fixture f;
};

// A failure here makes Qt Test skip the test methods, and the fixture's own error text is shown as
// the reason.
void TestPickedLines::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

// Qt Test calls this before each test method and again before each data row, so rows of one table
// do not build on each other's items or lines.
void TestPickedLines::init()
{
    f.reset();
}

// Reached even when a failed check has ended the test early, so the next row does not start with
// this one's window.
void TestPickedLines::cleanup()
{
    f.close();
}

void TestPickedLines::cleanupTestCase()
{
    f.finish();
}

// The expected figures are for one pick and then for the same pick made twice. Column names and
// types must match the QFETCH calls in the test method.
void TestPickedLines::scaleBarcodeInTheEntryBox_data()
{
    QTest::addColumn<bool>("weight");
    QTest::addColumn<QString>("firstQuantity");
    QTest::addColumn<QString>("firstAmount");
    QTest::addColumn<QString>("secondQuantity");
    QTest::addColumn<QString>("secondAmount");
    // The barcode's value 15 is money here: 15 / 7 gives 2.14 units. The line keeps 15 and not
    // 2.14 x 7 = 14.98, and after a second pick 30 and not 29.96.
    QTest::newRow("amount") << false << "2.14" << "15" << "4.28" << "30";
    // The same 15 is now the quantity, so the amount is worked out from the price: 15 x 7 = 105.
    QTest::newRow("weight") << true << "15" << "105" << "30" << "210";
}

void TestPickedLines::scaleBarcodeInTheEntryBox()
{
    QFETCH(bool, weight);
    QFETCH(QString, firstQuantity);
    QFETCH(QString, firstAmount);
    QFETCH(QString, secondQuantity);
    QFETCH(QString, secondAmount);
    if (weight) {
        // The switch between amount and weight is written to the settings table and then loaded
        // again, before the window opens and the pick reads the barcode.
        Sql_Exec(Shared_Connection(), "update TIAO_MA_CHENG_SHE_ZHI_BIAO set JIN_E_MA=0, ZHONG_LIANG_MA=1");
        Load_Global_Settings();
    }
    const int id = f.addItem({"12345", "苹果", "7"});
    f.open();
    auto item = f.itemRow(id);
    const Picked_Line_Target target = Sale_Line_Target(*f.form);
    // The box is filled again for each round, so the second pick does not depend on what the first
    // left there. Both must land on one line, hence a record count of 1 with doubled figures.
    for (int round = 0; round < 2; ++round) {
        f.form->Edit_Barcode->setText("8812345015001");
        QCOMPARE(Pick_Into_Line(*item, target, Picked_Sale_Values_Of(*f.form)), Picked_Line_Result::Posted);
    }
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(Currency::fromDouble(f.real(SHU_LIANG)), Currency::fromString(secondQuantity));
    QCOMPARE(f.money(ZONG_JIN_E), Currency::fromString(secondAmount));
    Q_UNUSED(firstQuantity);
    Q_UNUSED(firstAmount);

    // The first pick alone, on a fresh sale.
    f.lines().EmptyTable();
    // With the table emptied there is no line to merge into, so the same barcode must give the
    // single figures again.
    f.form->Edit_Barcode->setText("8812345015001");
    Pick_Into_Line(*item, target, Picked_Sale_Values_Of(*f.form));
    QCOMPARE(Currency::fromDouble(f.real(SHU_LIANG)), Currency::fromString(firstQuantity));
    QCOMPARE(f.money(ZONG_JIN_E), Currency::fromString(firstAmount));
}

// A value that cannot be read must end the pick before a line exists. One message is shown, and
// the typed text stays in the box.
void TestPickedLines::scaleValueThatIsNoNumberSaysSo()
{
    const int id = f.addItem({"12345", "苹果", "7"});
    f.open();
    auto item = f.itemRow(id);
    // The code 12345 still matches the item; the letter stands in the value part behind it, so
    // only the value is bad.
    f.form->Edit_Barcode->setText("88123450A5001");
    QCOMPARE(Pick_Into_Line(*item, Sale_Line_Target(*f.form), Picked_Sale_Values_Of(*f.form)),
             Picked_Line_Result::Stopped);
    QCOMPARE(f.dialogs->messages(), QStringList{Scale_Value_Not_Number_Text});
    QCOMPARE(f.lines().RecordCount(), 0);
    QCOMPARE(f.form->Edit_Barcode->text(), QString("88123450A5001"));
}

// Each row is one pick of a single unit with listed stock 20 and tax rates 10 and 5. Signs follow
// the target: a return turns quantity, amount, points and taxes negative and raises the stock.
void TestPickedLines::targets_data()
{
    QTest::addColumn<QString>("target");      // sale, return, exchange
    QTest::addColumn<QString>("retail");
    QTest::addColumn<QString>("itemPoints");
    QTest::addColumn<QString>("pointsRatio");
    QTest::addColumn<int>("taxMode");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("stock");       // listed stock 20
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("tax1");
    QTest::addColumn<QString>("tax2");
    QTest::newRow("sale") << "sale" << "100" << "0" << "1" << 0 << "1" << "100" << "19" << "0" << "100" << "10" << "5";
    // One unit comes back: the stock goes from 20 to 21, and the taxes are 10% and 5% of -7, that
    // is -0.7 and -0.35.
    QTest::newRow("return") << "return" << "7" << "0" << "1" << 0 << "-1" << "-7" << "21" << "-1" << "-7" << "-0.7"
                            << "-0.35";
    // An exchange line counts like a sale, with stock 19 and positive figures; only the kind, -2,
    // sets it apart.
    QTest::newRow("exchange") << "exchange" << "7" << "0" << "1" << 0 << "1" << "7" << "19" << "-2" << "7" << "0.7"
                              << "0.35";
    // With an item factor of 0 the shop's ratio divides the amount: 55 / 10 = 5.5 points.
    QTest::newRow("shop ratio 10") << "sale" << "55" << "0" << "10" << 0 << "1" << "55" << "19" << "0" << "5.5"
                                   << "5.5" << "2.75";
    // A factor on the item replaces the shop's ratio: 55 x 2 = 110 points, although the ratio is
    // still 10.
    QTest::newRow("item factor 2") << "exchange" << "55" << "2" << "10" << 0 << "1" << "55" << "19" << "-2" << "110"
                                   << "5.5" << "2.75";
    // In tax mode 1 the second tax is taken on the amount plus the first tax: 5% of 100 + 10 is
    // 5.5, where mode 0 gives 5.
    QTest::newRow("tax on tax") << "sale" << "100" << "0" << "1" << 1 << "1" << "100" << "19" << "0" << "100" << "10"
                                << "5.5";
}

void TestPickedLines::targets()
{
    QFETCH(QString, target);
    QFETCH(QString, retail);
    QFETCH(QString, itemPoints);
    QFETCH(QString, pointsRatio);
    QFETCH(int, taxMode);
    f.addTax("增值税", "10");
    f.addTax("附加税", "5");
    Test_Item t{"A-1", "茶杯", retail, "20"};
    t.tax1 = "增值税";
    t.tax2 = "附加税";
    const int id = f.addItem(t);
    f.setItem(id, "JI_FEN", itemPoints);
    f.open();
    Change_Settings().Points_Ratio = Currency::fromString(pointsRatio);
    Change_Settings().Tax_Mode = taxMode;
    f.form->ComboBox_Salesman->setEditText(QStringLiteral("小王 "));
    auto item = f.itemRow(id);
    // A sale row builds a return grid as well but does not use it; its checks read the sales
    // window's lines.
    Document_Grid document(target == "exchange" ? Document_Grid_Kind::Exchange : Document_Grid_Kind::Return);
    TMemDataset& grid = document.lines;
    QLineEdit entry;
    Picked_Line_Target pt;
    TDataSet* lines = &f.lines();
    if (target == "sale") {
        pt = Sale_Line_Target(*f.form);
    } else if (target == "return") {
        pt = Return_Line_Target(grid, &entry, QStringLiteral(" 老李 "));
        lines = &grid;
    } else {
        pt = Exchange_Line_Target(grid, &entry, f.form->ComboBox_Salesman->currentText());
        lines = &grid;
    }
    QCOMPARE(Pick_Into_Line(*item, pt, Picked_Sale_Values_Of(*f.form)), Picked_Line_Result::Posted);
    // Loads the settings again after the changes made above for the pick. It comes before the
    // field checks because a failing QCOMPARE leaves the method at once.
    Load_Global_Settings();
    QCOMPARE(lines->RecordCount(), 1);
    auto money = [&](const char* n) { return lines->FieldByName(QLatin1String(n))->AsCurrency(); };
    // Float fields are turned into Currency before comparing, so binary rounding in a figure such
    // as -0.7 cannot fail a check.
    auto real = [&](const char* n) { return Currency::fromDouble(lines->FieldByName(QLatin1String(n))->AsFloat()); };
    QFETCH(QString, quantity);
    QFETCH(QString, amount);
    QFETCH(QString, stock);
    QFETCH(QString, kind);
    QFETCH(QString, points);
    QFETCH(QString, tax1);
    QFETCH(QString, tax2);
    QCOMPARE(real(SHU_LIANG), Currency::fromString(quantity));
    QCOMPARE(money(ZONG_JIN_E), Currency::fromString(amount));
    QCOMPARE(real(SHI_SHOU_JIN_E), Currency::fromString(amount));
    QCOMPARE(money(KU_CUN_SHU_LIANG), Currency::fromString(stock));
    QCOMPARE(lines->FieldByName(YE_WU_LEI_XING)->AsString(), kind);
    QCOMPARE(money(JI_FEN), Currency::fromString(points));
    QCOMPARE(money(Tax_Value1), Currency::fromString(tax1));
    QCOMPARE(money(Tax_Value2), Currency::fromString(tax2));
    // The salesman as the sale gives it (trimmed); the return window's own box for returns.
    const QString salesman = target == "return" ? "老李" : "小王";
    QCOMPARE(lines->FieldByName(XIAO_SHOU_YUAN)->AsString(), salesman);
}

// The expected tax is for one unit at 10.00 with a 10% rate. Only a sale to a marked member drops
// it; a return still takes back -1, even for that member.
void TestPickedLines::memberTaxFreeOnlyWhenMarked_data()
{
    QTest::addColumn<int>("taxFree");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("note");
    QTest::newRow("tax-free member, sale") << 1 << "sale" << "0" << "免税";
    QTest::newRow("ordinary member, sale") << 0 << "sale" << "1" << "";
    QTest::newRow("tax-free member, return") << 1 << "return" << "-1" << "";
}

void TestPickedLines::memberTaxFreeOnlyWhenMarked()
{
    QFETCH(int, taxFree);
    QFETCH(QString, target);
    QFETCH(QString, tax);
    QFETCH(QString, note);
    Sql_Exec(Shared_Connection(), "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, MIAN_SHUI, JI_FEN_BI) "
                                  "values (1, 'M001', '张三', ?, 0)",
             {taxFree});
    f.addTax("增值税", "10");
    Test_Item t{"A-1", "茶杯", "10"};
    t.tax1 = "增值税";
    const int id = f.addItem(t);
    f.open();
    f.form->Edit_Card_Id->setText("M001");
    // The member is put into the window by hand: the card number goes in the box and the window's
    // member query is opened on that card, before the pick takes its values from the window.
    TZQuery* m = f.form->ZQuery_HUI_YUAN_BIAO;
    m->Close();
    m->SetSQL("select * from HUI_YUAN_BIAO where KA_HAO='M001'");
    m->Open();
    auto item = f.itemRow(id);
    Document_Grid document(Document_Grid_Kind::Return);
    TMemDataset& grid = document.lines;
    QLineEdit entry;
    const Picked_Line_Target pt = target == "sale" ? Sale_Line_Target(*f.form) : Return_Line_Target(grid, &entry, "");
    TDataSet& lines = target == "sale" ? static_cast<TDataSet&>(f.lines()) : grid;
    Pick_Into_Line(*item, pt, Picked_Sale_Values_Of(*f.form));
    QCOMPARE(lines.FieldByName(Tax_Value1)->AsCurrency(), Currency::fromString(tax));
    // The rate stays 10 on the line even where the tax itself is 0; the exemption clears the value
    // and adds the note.
    QCOMPARE(lines.FieldByName(Tax_Rate1)->AsCurrency(), Currency::fromString("10"));
    QCOMPARE(lines.FieldByName(BEI_ZHU)->AsString(), note);
}

void TestPickedLines::itemWithoutPointsGetsNone()
{
    const int id = f.addItem({"A-1", "茶杯", "10"});
    // The flag on the item alone must take the points away; the 10.00 line is otherwise an
    // ordinary sale.
    f.setItem(id, "CAN_YU_JI_FEN", 0);
    f.open();
    auto item = f.itemRow(id);
    Pick_Into_Line(*item, Sale_Line_Target(*f.form), Picked_Sale_Values_Of(*f.form));
    QCOMPARE(f.money(JI_FEN), Currency());
}

// SMALL has no stock, and a rule makes one BIG into ten of it. The first pick takes BIG from 5 to
// 4 and SMALL from 0 to 10; the second must find those ten and open nothing.
void TestPickedLines::packOpenedOnceWhileThePickerStaysOpen()
{
    f.addItem({"BIG", "整箱", "50", "5"});
    f.addItem({"SMALL", "单瓶", "6", "0"});
    f.addRule("BIG", "SMALL", "10");
    f.open();
    // The second function runs while the picker is open. A failed check in it leaves only that
    // function, not the whole test method.
    Picker_Fixture::drivePicker([&] { f.form->BitBtn_Select_ItemsClick(); }, [&](Tform_select_item* p) {
        // Without this tick OK would close the picker, and the second pick could not be made from
        // the same, now outdated, list.
        p->CheckBox_Not_Close->setChecked(true);
        QVERIFY(Picker_Fixture::pickRow(p, "SMALL"));
        // The pack is opened off the window's thread: the window's thread
        // sends nothing that writes.
        QVERIFY(Engine_Call_Watch::In_Place());
        {
            // Lives only for this block, so it covers the click and not the read-back that
            // follows.
            const Writes_Here writes;
            p->BitBtn_OKClick();
            QCOMPARE(writes.sql(), QStringList());
        }
        {
            // The test's own read-back, inside the picker's modal loop.
            const Test_Own_Statements own;
            QCOMPARE(f.stockOf("BIG"), Currency::fromInt(4));
            QCOMPARE(f.stockOf("SMALL"), Currency::fromInt(10));
        }
        QCOMPARE(f.lines().RecordCount(), 1);
        // Ten from the opened pack less the one on this line. The stored stock stays 10, because
        // the sale has not been saved.
        QCOMPARE(f.money(KU_CUN_SHU_LIANG), Currency::fromInt(9));
        QVERIFY(p->isVisible());
        // The list still shows stock 0; the item has 10 now: no second pack.
        QVERIFY(Picker_Fixture::pickRow(p, "SMALL"));
        p->BitBtn_OKClick();
        {
            const Test_Own_Statements own;
            QCOMPARE(f.stockOf("BIG"), Currency::fromInt(4));
            QCOMPARE(f.stockOf("SMALL"), Currency::fromInt(10));
        }
        // The second pick grew the same line to 2, so its stock figure is 10 - 2 = 8.
        QCOMPARE(Currency::fromDouble(f.real(SHU_LIANG)), Currency::fromInt(2));
        QCOMPARE(f.money(KU_CUN_SHU_LIANG), Currency::fromInt(8));
    });
    QVERIFY(!form_select_item);
}

void TestPickedLines::refusedLineLeavesThePackClosed()
{
    // Below cost: the sales window's line check refuses the line.
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DI_YU_JIN_JIA=0");
    f.addItem({"BIG", "整箱", "50", "5"});
    // Price 6 against cost 9 puts the line below cost, and stock 0 means that selling it would
    // need a pack opened.
    const int small = f.addItem({"SMALL", "单瓶", "6", "0", "9"});
    f.addRule("BIG", "SMALL", "10");
    f.open();
    auto item = f.itemRow(small);
    QCOMPARE(Pick_Into_Line(*item, Sale_Line_Target(*f.form), Picked_Sale_Values_Of(*f.form)),
             Picked_Line_Result::Refused);
    QCOMPARE(f.lines().RecordCount(), 0);
    QCOMPARE(f.lines().State(), dsBrowse);
    // Had the pack been opened before the line check, these would read 4 and 10. The check has to
    // come first, as a refused line does not put the pack back.
    QCOMPARE(f.stockOf("BIG"), Currency::fromInt(5));
    QCOMPARE(f.stockOf("SMALL"), Currency());
    QVERIFY(!f.dialogs->messages().isEmpty());
}

void TestPickedLines::databaseErrorCancelsTheHalfBuiltLine()
{
    f.open();
    // An item row whose id the database cannot read as a number.
    TMemDataset item;
    // Columns must be defined before CreateTable. They are all text, 400 wide, so the
    // 300-character id below is held whole and it is the database that rejects it.
    for (const QString& name : QString::fromLatin1(Item_List_Columns).split(','))
        item.FieldDefs.Add(name, ftString, 400);
    item.CreateTable();
    item.Open();
    item.Append();
    item.FieldByName("ID")->SetAsString(QString(300, QLatin1Char('x')));
    item.FieldByName("TIAO_MA")->SetAsString("X");
    item.FieldByName("LING_SHOU_JIA")->SetAsString("5");
    item.FieldByName("KU_CUN_SHU_LIANG")->SetAsString("0");
    item.Post();
    bool failed = false;
    try {
        Pick_Into_Line(item, Sale_Line_Target(*f.form), Picked_Sale_Values_Of(*f.form));
    } catch (const DbError&) {
        failed = true;
    }
    QVERIFY(failed);
    // The table must be out of insert state with no record kept, or the next pick would start on
    // top of a half-filled line.
    QCOMPARE(f.lines().State(), dsBrowse);
    QCOMPARE(f.lines().RecordCount(), 0);
    // The connection is shared, so a transaction left open here would take in the statements of
    // whatever runs next.
    QVERIFY(!Shared_Connection().inTransaction());
}

// Picking while the lines grid is disabled must drop the old sale: A-1 is gone, B-1 is the only
// line and the grid is enabled again. Adding to the old sale would leave 2 lines.
void TestPickedLines::lockedSaleStartsAfresh()
{
    const int a = f.addItem({"A-1", "茶杯", "10"});
    const int b = f.addItem({"B-1", "茶壶", "20"});
    f.open();
    f.scan("A-1");
    f.form->DBGrid_Sales->setEnabled(false);   // a paid sale kept on screen
    Picker_Fixture::drivePicker([&] { f.form->BitBtn_Select_ItemsClick(); }, [&](Tform_select_item* p) {
        QVERIFY(Picker_Fixture::pickRow(p, "B-1"));
        p->BitBtn_OKClick();
    });
    Q_UNUSED(a);
    Q_UNUSED(b);
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(f.text(TIAO_MA), QString("B-1"));
    QVERIFY(f.form->DBGrid_Sales->isEnabled());
}

void TestPickedLines::returnGridGrowsTheItemsLine()
{
    // The shop merges the same item: a second return of the cup grows its
    // line though the pot's is the current one.
    const int cup = f.addItem({"A-1", "茶杯", "7", "20"});
    const int pot = f.addItem({"B-1", "茶壶", "20", "5"});
    f.open();
    Document_Grid document(Document_Grid_Kind::Return);
    TMemDataset& grid = document.lines;
    QLineEdit entry;
    const Picked_Line_Target pt = Return_Line_Target(grid, &entry, QStringLiteral("老李"));
    // The pot goes between the cups so that its line is current when the second cup arrives;
    // merging into the current line alone would leave three lines.
    for (const int id : {cup, pot, cup}) {
        auto item = f.itemRow(id);
        QCOMPARE(Pick_Into_Line(*item, pt, Picked_Sale_Values_Of(*f.form)), Picked_Line_Result::Posted);
    }
    QCOMPARE(grid.RecordCount(), 2);
    // Moves to the cup's line, because the helpers below read whichever record is current.
    QVERIFY(grid.Locate(ID1, QString::number(cup)));
    auto money = [&](const char* n) { return grid.FieldByName(QLatin1String(n))->AsCurrency(); };
    auto real = [&](const char* n) { return Currency::fromDouble(grid.FieldByName(QLatin1String(n))->AsFloat()); };
    // Two cups back at 7.00 bought at 1.00: -14.00, cost -2.00, profit
    // (7.00 - 1.00) x -2, a point a unit of money; the shelf's 20 and 2.
    QCOMPARE(real(SHU_LIANG), Currency::fromInt(-2));
    QCOMPARE(money(ZONG_JIN_E), Currency::fromInt(-14));
    QCOMPARE(real(SHI_SHOU_JIN_E), Currency::fromInt(-14));
    QCOMPARE(money(CHENG_BEN_JIN_E), Currency::fromInt(-2));
    QCOMPARE(money(LI_RUN_JIN_E), Currency::fromInt(-12));
    QCOMPARE(money(JI_FEN), Currency::fromInt(-14));
    QCOMPARE(money(KU_CUN_SHU_LIANG), Currency::fromInt(22));
    QCOMPARE(grid.FieldByName(YE_WU_LEI_XING)->AsString(), QString("-1"));
    QCOMPARE(grid.FieldByName(XIAO_SHOU_YUAN)->AsString(), QString("老李"));
}

// QTEST_MAIN supplies main() with the application object the widgets need. The moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPickedLines)
#include "test_picked_lines.moc"
