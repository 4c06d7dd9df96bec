// Item entry on the real sales window: scale barcodes, look-up order,
// quantity breaks, refusals, taxes, gift cards, merging.
#include "sales_window_fixture.h"

#include "core/engine_watch.h"
#include "support/writes_here.h"
#include "widgets/dbgrid.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QMutex>
#include <QThread>
#include <QDialog>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>

using namespace Sale_Line;

// A test here writes its items, taxes and settings to the database, opens the window, enters codes
// and then compares the current sale line, the window's boxes and the recorded dialogs. The
// settings go in before f.open(). Qt Test calls an X_data slot once for X, then runs init, X and
// cleanup for each of its rows, so one row cannot rely on lines scanned by another.
class TestSalesEntry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void scaleAmountBarcode();
    void twelveCharactersIsAPlainBarcode();
    void scaleWeightBarcode();
    void amountBarcodeForItemWithoutPriceIsRefused();
    void unknownCodeBeepsAndSaysNotFound_data();
    void unknownCodeBeepsAndSaysNotFound();
    void lookUpOrder_data();
    void lookUpOrder();
    void pinnedWarehouseSells_data();
    void pinnedWarehouseSells();
    void quantityBreaks_data();
    void quantityBreaks();
    void refusals_data();
    void refusals();
    void emptyShelfOpensBigPack_data();
    void emptyShelfOpensBigPack();
    void refusedLineLeavesTheBigPackClosed_data();
    void refusedLineLeavesTheBigPackClosed();
    void taxes_data();
    void taxes();
    void memberTaxExemption_data();
    void memberTaxExemption();
    void giftCardLine();
    void mergingAndStockFigures_data();
    void mergingAndStockFigures();
    void scanAfterPaidSaleStartsNewSale();
    void orderRateOnNewLine_data();
    void orderRateOnNewLine();
    void pickerAddsTheLineLikeItemEntry();
    void aScanSendsNothingOnTheWindowsThread();

private:
    // One fixture serves the whole run: initTestCase starts it, init resets it, the test opens the
    // window, cleanup closes it and cleanupTestCase finishes it.
    Sales_Window_Fixture f;
};

void TestSalesEntry::initTestCase()
{
    QString error;
    // A failed check in initTestCase makes Qt Test skip all the tests, and the fixture's own error
    // text is printed as the reason.
    QVERIFY2(f.start(&error), qPrintable(error));
}

// Runs before each data row as well as before each plain test, so settings a row changed with an
// update have to be undone by the reset here.
void TestSalesEntry::init()
{
    f.reset();
}

// Qt Test calls this after a failed comparison too, so a test can return early without closing the
// window itself.
void TestSalesEntry::cleanup()
{
    f.close();
}

void TestSalesEntry::cleanupTestCase()
{
    f.finish();
}

// The amount on the label is what the customer pays, and the quantity is derived from it.
// 8812345010007 holds item 12345 and 01000, which is 10.00; at a price of 3 that gives 10 / 3 =
// 3.33. The amount must stay 10 and must not be worked out again as 3.33 x 3 = 9.99.
void TestSalesEntry::scaleAmountBarcode()
{
    f.addItem({"12345", "苹果", "3"});
    f.open();
    f.scan("8812345010007");
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(Currency::fromDouble(f.real(SHU_LIANG)), Money_Of("3.33"));
    QCOMPARE(f.money(ZONG_JIN_E), Money_Of("10"));
    QCOMPARE(Currency::fromDouble(f.real(SHI_SHOU_JIN_E)), Money_Of("10"));
    QCOMPARE(f.form->Edit_Total->text(), QString("10.00"));
    QCOMPARE(f.form->Edit_Barcode->text(), QString());

    // The second label grows the same line. Quantities and amounts are added separately: 3.33 +
    // 3.33 = 6.66 and 10 + 10 = 20, where 6.66 x 3 would give only 19.98.
    f.scan("8812345010007");
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(Currency::fromDouble(f.real(SHU_LIANG)), Money_Of("6.66"));
    QCOMPARE(f.money(ZONG_JIN_E), Money_Of("20"));
    QCOMPARE(f.form->Edit_Total->text(), QString("20.00"));
    QCOMPARE(f.form->Edit_Quantity->text(), QString("6.66"));
    QVERIFY(f.dialogs->messages().isEmpty());
}

// The code is the scale barcode of the test above without its last digit. Item 12345 exists as
// well, so a look-up that split the shorter text would sell that item; the whole text must win,
// with quantity 1 at 7.50.
void TestSalesEntry::twelveCharactersIsAPlainBarcode()
{
    f.addItem({"12345", "苹果", "3"});
    f.addItem({"881234501000", "整码商品", "7.5"});
    f.open();
    f.scan("881234501000");
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(f.text(TIAO_MA), QString("881234501000"));
    QCOMPARE(f.real(SHU_LIANG), 1.0);
    QCOMPARE(f.form->Edit_Total->text(), QString("7.50"));
}

void TestSalesEntry::scaleWeightBarcode()
{
    // Switches the scale labels from amount to weight. The digits after the item's code are then
    // the quantity itself: 00125 reads as 1.25, and 1.25 x 20 gives the amount 25.
    Sql_Exec(Shared_Connection(), "update TIAO_MA_CHENG_SHE_ZHI_BIAO set JIN_E_MA=0, ZHONG_LIANG_MA=1");
    f.addItem({"45678", "猪肉", "20"});
    f.open();
    f.scan("8845678001255");   // 1.25 kg
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(Currency::fromDouble(f.real(SHU_LIANG)), Money_Of("1.25"));
    QCOMPARE(f.money(ZONG_JIN_E), Money_Of("25"));
    QCOMPARE(f.form->Edit_Total->text(), QString("25.00"));
}

// An amount label needs a price to divide by, so price 0 must be refused before the quantity is
// derived. The same item scanned by its plain code is sold, which shows that the refusal belongs
// to the label and not to the item.
void TestSalesEntry::amountBarcodeForItemWithoutPriceIsRefused()
{
    f.addItem({"12345", "称重赠品", "0"});
    f.open();
    f.scan("12345");
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(f.real(SHU_LIANG), 1.0);
    // The refused label must leave the line of the first scan as it was, still one line with
    // quantity 1, and must empty the box for the next code.
    f.scan("8812345010007");
    QCOMPARE(f.dialogs->messages(), QStringList{"此商品零售价为0，不能按金额条码销售。"});
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(f.real(SHU_LIANG), 1.0);
    QCOMPARE(f.form->Edit_Barcode->text(), QString());
}

void TestSalesEntry::unknownCodeBeepsAndSaysNotFound_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("barcode") << "999999";
    QTest::newRow("picked id that matches no item") << "@-999999";
    // Texts no column can hold find nothing instead of raising.
    QTest::newRow("picked id past the id's range") << "@-123456789012";
    QTest::newRow("101 letters") << QString(101, 'A');
    QTest::newRow("300 Chinese characters") << QString("苹").repeated(300);
    // As long as a scale barcode, at thirteen characters, but it starts with 69 where the labels
    // in these tests start with 88.
    QTest::newRow("EAN-13 barcode of no item") << "6901234567892";
}

// The beep has to come before the message, so the recorded entries are compared by position.
// Afterwards the box is empty and holds the focus, ready for the next scan without a click.
void TestSalesEntry::unknownCodeBeepsAndSaysNotFound()
{
    QFETCH(QString, code);
    f.addItem({"12345", "苹果", "3"});
    f.open();
    // The text is set and Return is sent to the box itself, in place of the fixture's scan helper
    // used by the other tests.
    f.form->Edit_Barcode->setText(code);
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_Return);
    const auto& e = f.dialogs->entries();
    QCOMPARE(e.size(), 2);
    QCOMPARE(e[0].kind, QString("beep"));
    QCOMPARE(e[1].kind, QString("message"));
    QCOMPARE(e[1].text, QString("找不到此商品。"));
    QCOMPARE(f.form->Edit_Barcode->text(), QString());
    QCOMPARE(f.form->focusWidget(), static_cast<QWidget*>(f.form->Edit_Barcode));
    QCOMPARE(f.lines().RecordCount(), 0);
}

// A row is one code against the same five items. An empty barcode means that no line may appear;
// an empty message means that no message may be recorded.
void TestSalesEntry::lookUpOrder_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("warehouse");   // chosen in the warehouse box
    QTest::addColumn<QString>("barcode");     // of the line, "" = no line
    QTest::addColumn<QString>("message");
    QTest::newRow("barcode, any letter case") << "abc-1" << "" << "ABC-1" << "";
    QTest::newRow("exact name") << "红茶" << "" << "T-2" << "";
    // The tea is in 一号库, yet its name finds it while 二号库 is chosen. The row below shows that a
    // barcode is held to the chosen warehouse.
    QTest::newRow("name in any warehouse") << "红茶" << "二号库" << "T-2" << "";
    QTest::newRow("barcode only in the chosen warehouse") << "ABC-1" << "二号库" << "" << "找不到此商品。";
    // @-ID is a placeholder: the item's id is known only once the test has added it, so the test
    // puts the real number in.
    QTest::newRow("id picked from the list") << "@-ID" << "" << "T-2" << "";
    QTest::newRow("@- with text is a barcode") << "@-xy" << "" << "@-XY" << "";
    QTest::newRow("inactive item not sold") << "OFF-1" << "" << "" << "找不到此商品。";
    QTest::newRow("several hits open the picker") << "TWIN" << "" << "" << "";
}

// All the items are added for each row, so a code has to find its item among the others, including
// the inactive one and the two that share a barcode.
void TestSalesEntry::lookUpOrder()
{
    QFETCH(QString, code);
    QFETCH(QString, warehouse);
    QFETCH(QString, barcode);
    QFETCH(QString, message);
    Sql_Exec(Shared_Connection(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (1, '一号库')");
    Sql_Exec(Shared_Connection(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (2, '二号库')");
    // The first five values are barcode, name, retail price, stock and cost; the last is the
    // warehouse. The items added with three values name no warehouse.
    f.addItem({"ABC-1", "饼干", "5", "10", "1", "", "", 1, "0", "0", "一号库"});
    const int tea = f.addItem({"T-2", "红茶", "6", "10", "1", "", "", 1, "0", "0", "一号库"});
    f.addItem({"@-XY", "怪码", "2"});
    const int off = f.addItem({"OFF-1", "停售", "2"});
    Sql_Exec(Shared_Connection(), "update SHANG_PIN_BIAO set ZHUANG_TAI=0 where ID=?", {off});
    f.addItem({"TWIN", "双胞胎", "1", "10", "1", "", "", 1, "0", "0", "一号库"});
    f.addItem({"TWIN", "双胞胎", "1", "10", "1", "", "", 1, "0", "0", "二号库"});
    f.open();
    if (!warehouse.isEmpty()) f.form->ComboBox_CANG_KU->setCurrentText(warehouse);
    if (code == "@-ID") code = QStringLiteral("@-%1").arg(tea);
    // Several hits open the item picker on the entry's text; it is closed unchosen.
    int pickerRows = -1;
    // The timer is set before the scan because the scan does not return while the picker is open.
    // It fires from the picker's own event loop, counts the rows found and closes the dialog.
    // Where no picker opens, it finds no such component and leaves the count at -1.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<QDialog*>(Find_Component("form_select_item"));
        if (!picker) return;
        // The search the picker opened with runs off its thread.
        Wait_For_Searches(picker);
        pickerRows = picker->findChild<TDataSet*>("ZQuery_SHANG_PIN_BIAO")->RecordCount();
        picker->reject();
    });
    f.scan(code);
    // Both TWIN items must be offered, one from each warehouse. For the other codes -1 proves that
    // no picker was opened.
    QCOMPARE(pickerRows, code == "TWIN" ? 2 : -1);
    if (barcode.isEmpty()) {
        QCOMPARE(f.lines().RecordCount(), 0);
    } else {
        QCOMPARE(f.lines().RecordCount(), 1);
        QCOMPARE(f.text(TIAO_MA), barcode);
    }
    QCOMPARE(f.dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
}

// The tiers are 9.00 from 10 units and 8.00 from 20. Amount and tax follow the chosen price: 15 x
// 9 = 135 with 10 percent tax 13.5, and 25 x 8 = 200 with tax 20.
void TestSalesEntry::quantityBreaks_data()
{
    QTest::addColumn<int>("priceType");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");   // "" = not checked
    QTest::addColumn<QString>("tax");
    QTest::newRow("5 keeps the retail price") << 0 << "5" << "10" << "" << "";
    QTest::newRow("15 sells at 9.00") << 0 << "15" << "9" << "135" << "13.5";
    QTest::newRow("25 sells at 8.00") << 0 << "25" << "8" << "200" << "20";
    QTest::newRow("returned -15 gets no tier") << 0 << "-15" << "10" << "" << "";
    // The lower of member price and tier price wins. At 15 units the member's 8.50 beats 9.00, so
    // 15 x 8.5 = 127.5; at 25 units the tier's 8.00 beats 8.50.
    QTest::newRow("member price 8.50 below tier 9") << 1 << "15" << "8.5" << "127.5" << "12.75";
    QTest::newRow("tier 8 below member 8.50") << 1 << "25" << "8" << "200" << "20";
}

void TestSalesEntry::quantityBreaks()
{
    QFETCH(int, priceType);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QFETCH(QString, tax);
    f.addTax("增值税", "10");
    Test_Item item{"6900", "矿泉水", "10"};
    item.tax1 = "增值税";
    item.member = "8.5";
    const int id = f.addItem(item);
    // The higher tier is added first, so that picking the first tier that was stored would not do
    // for 15 units: it must be passed over for the one that starts at 10.
    f.addTier(id, "20", "8");
    f.addTier(id, "10", "9");
    f.open();
    f.form->ComboBox_Price_Type->setCurrentIndex(priceType);
    f.scan("6900");
    QCOMPARE(f.lines().RecordCount(), 1);
    // The scan gives a line of one unit; the quantity is then edited as in the grid. The new price
    // must come from this edit, since one unit reaches no tier.
    f.lines().Edit();
    f.lines().FieldByName(SHU_LIANG)->SetAsFloat(quantity.toDouble());
    QVERIFY(f.lines().Post());
    QCOMPARE(Currency::fromDouble(f.real(SHOU_JIA)), Currency::fromString(price));
    if (!amount.isEmpty()) {
        QCOMPARE(Currency::fromDouble(f.real(SHI_SHOU_JIN_E)), Currency::fromString(amount));
        // the taxes follow the tier amount
        QCOMPARE(f.money(Tax_Value1), Currency::fromString(tax));
        QCOMPARE(f.form->Edit_Tax->text(), Format_Money("0.00", Currency::fromString(tax)));
    }
}

// The scanned unit counts against the stock: with stock 0 the figure becomes -1 and is refused
// unless negative stock is allowed. A refused scan leaves no line, while a refused price edit
// keeps the line and restores its price.
void TestSalesEntry::refusals_data()
{
    QTest::addColumn<bool>("negativeStockAllowed");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<int>("discountable");
    QTest::addColumn<QString>("typedPrice");   // "" = scan only; else edit the line's price
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("price");

    QTest::newRow("negative stock refused")
        << false << "0" << "1" << 1 << "" << QStringList{"当前商品库存为负数，不能销售!"} << 0 << "";
    QTest::newRow("negative stock allowed") << true << "0" << "1" << 1 << "" << QStringList{} << 1 << "10";
    // Stock 0 and cost 20 over price 10 break both rules at once. Just the stock message may
    // appear, so the order of the two checks matters.
    QTest::newRow("first refusal only: negative stock and below cost")
        << false << "0" << "20" << 1 << "" << QStringList{"当前商品库存为负数，不能销售!"} << 0 << "";
    QTest::newRow("below cost") << true << "5" << "20" << 1 << ""
                                << QStringList{"6901商品售价低于进价，不能销售!"} << 0 << "";
    QTest::newRow("discount on a line that may not be discounted")
        << true << "5" << "1" << 0 << "9" << QStringList{"此商品未参与打折，不能打折!"} << 1 << "10";
    // Typing 10 on a line already priced at 10 is no discount, so it passes even though the item
    // may not be discounted.
    QTest::newRow("list price on a line that may not be discounted")
        << true << "5" << "1" << 0 << "10" << QStringList{} << 1 << "10";
    QTest::newRow("price 0 is never below cost") << true << "5" << "20" << 1 << "0" << QStringList{} << 0 << "";
}

void TestSalesEntry::refusals()
{
    QFETCH(bool, negativeStockAllowed);
    QFETCH(QString, stock);
    QFETCH(QString, cost);
    QFETCH(int, discountable);
    QFETCH(QString, typedPrice);
    QFETCH(QStringList, messages);
    QFETCH(int, lines);
    QFETCH(QString, price);
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set FU_SHU_XIAO_SHOU=?", {negativeStockAllowed ? 1 : 0});
    if (typedPrice == "0") {
        // a line at price 0 on an item that costs more: added by hand
        Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DI_YU_JIN_JIA=1");
    }
    Test_Item item{"6901", "酱油", "10", stock, cost};
    item.discountable = discountable;
    f.addItem(item);
    f.open();
    f.scan("6901");
    if (typedPrice == "0") {
        QCOMPARE(f.lines().RecordCount(), 1);
        // The scan above needed sales below cost to be allowed, as the item costs 20 and sells at
        // 10. The rule is switched on now, and the settings are loaded again because the window is
        // already open; price 0 must then pass under the active rule.
        Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DI_YU_JIN_JIA=0");
        Load_Global_Settings();
        f.lines().Edit();
        f.lines().FieldByName(SHOU_JIA)->SetAsFloat(0);
        QVERIFY(f.lines().Post());
        QVERIFY(f.dialogs->messages().isEmpty());
        return;
    }
    if (!typedPrice.isEmpty()) {
        QCOMPARE(f.lines().RecordCount(), 1);
        f.lines().Edit();
        f.lines().FieldByName(SHOU_JIA)->SetAsFloat(typedPrice.toDouble());
        // The result is not checked, because this edit may be refused. Instead the next line
        // requires that the line is back in browse state and is not left half edited.
        f.lines().Post();
        QCOMPARE(f.lines().State(), dsBrowse);
    }
    QCOMPARE(f.dialogs->messages(), messages);
    QCOMPARE(f.lines().RecordCount(), lines);
    if (lines > 0) QCOMPARE(Currency::fromDouble(f.real(SHOU_JIA)), Currency::fromString(price));
    QCOMPARE(f.form->Edit_Barcode->text(), QString());
}

// The line comes from a scan, or from the item a picker chose.
void TestSalesEntry::emptyShelfOpensBigPack_data()
{
    QTest::addColumn<bool>("scanned");
    QTest::newRow("scanned") << true;
    QTest::newRow("chosen") << false;
}

// The shelf holds no single pieces and negative stock is refused, so the sale can succeed only if
// a big pack is opened. One pack leaves the stock of BIG and six pieces join SMALL.
void TestSalesEntry::emptyShelfOpensBigPack()
{
    QFETCH(bool, scanned);
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set FU_SHU_XIAO_SHOU=0");
    const int small = f.addItem({"SMALL", "单支", "2", "0"});
    const int big = f.addItem({"BIG", "整盒", "20", "2"});
    // Ties the two barcodes together: one BIG becomes 6 of SMALL.
    Sql_Exec(Shared_Connection(), "insert into CHAI_LING_BIAO (ID, XIAO_TIAO_MA, DA_TIAO_MA, SHU_LIANG, QI_YONG) "
                                  "values (1, 'SMALL', 'BIG', 6, 1)");
    f.open();
    // Holds the item's row as a picker would hand it over. It is opened before the writes are
    // watched, so only the adding of the line is observed.
    TZQuery chosen;
    chosen.SetSQL("select * from SHANG_PIN_BIAO where ID=:ID");
    chosen.ParamByName("ID")->SetAsInteger(small);
    chosen.Open();
    // The pack is opened off the window's thread: the window's thread sends
    // nothing that writes.
    QVERIFY(Engine_Call_Watch::In_Place());
    {
        // Watches just as long as this block lasts, so the list has to be compared inside it.
        const Writes_Here writes;
        if (scanned) f.scan("SMALL");
        else f.form->Add_Item_Line(chosen);
        QCOMPARE(writes.sql(), QStringList());
    }
    QVERIFY(f.dialogs->messages().isEmpty());
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(f.money(KU_CUN_SHU_LIANG), Money_Of("5"));   // 0 - 1 + 6
    // Read from the table and not from the line: of the 2 big packs, 1 must be left.
    QCOMPARE(Currency::fromVariant(Sql_Value(Shared_Connection(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?",
                                             {big})),
             Money_Of("1"));
}

// Takes the same two rows, so a refusal is also tried both by scan and by a chosen item.
void TestSalesEntry::refusedLineLeavesTheBigPackClosed_data() { emptyShelfOpensBigPack_data(); }

void TestSalesEntry::refusedLineLeavesTheBigPackClosed()
{
    QFETCH(bool, scanned);
    // The single piece sells below its cost: the line is refused, and the
    // big pack opened for it must stay closed.
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set FU_SHU_XIAO_SHOU=0, DI_YU_JIN_JIA=0");
    // Price 2 against cost 5 breaks the cost rule, while stock 0 still calls for a big pack. The
    // sale therefore meets both in one go.
    Test_Item small{"SMALL", "单支", "2", "0"};
    small.cost = "5";
    const int piece = f.addItem(small);
    const int big = f.addItem({"BIG", "整盒", "20", "2"});
    Sql_Exec(Shared_Connection(), "insert into CHAI_LING_BIAO (ID, XIAO_TIAO_MA, DA_TIAO_MA, SHU_LIANG, QI_YONG) "
                                  "values (1, 'SMALL', 'BIG', 6, 1)");
    f.open();
    if (scanned) {
        f.scan("SMALL");
    } else {
        TZQuery chosen;
        chosen.SetSQL("select * from SHANG_PIN_BIAO where ID=:ID");
        chosen.ParamByName("ID")->SetAsInteger(piece);
        chosen.Open();
        f.form->Add_Item_Line(chosen);
    }
    QCOMPARE(f.dialogs->messages(), QStringList{"SMALL商品售价低于进价，不能销售!"});
    QCOMPARE(f.lines().RecordCount(), 0);
    // A refusal must not leave a transaction open on the shared connection, where later statements
    // would become part of it.
    QVERIFY(!Shared_Connection().inTransaction());
    // Reads the stored figure anew on each call, so the checks below see what is in the table
    // after the refusal.
    auto stock = [](int id) {
        return Currency::fromVariant(
            Sql_Value(Shared_Connection(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {id}));
    };
    // Neither side may have moved: BIG keeps 2 and SMALL keeps 0. A figure of 1 or 6 would mean
    // that the pack was opened for a line that does not exist.
    QCOMPARE(stock(big), Money_Of("2"));
    QCOMPARE(stock(piece), Money_Of("0"));
}

// On an amount of 100 the first tax is 10 in both modes. The second is 5 percent of 100 = 5 in
// mode 0, and 5 percent of 110 = 5.50 in mode 1.
void TestSalesEntry::taxes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("total");
    QTest::newRow("each tax on the amount") << 0 << "15.00" << "115.00";
    QTest::newRow("tax on tax") << 1 << "15.50" << "115.50";
}

void TestSalesEntry::taxes()
{
    QFETCH(int, mode);
    Sql_Exec(Shared_Connection(), "update SHUI_LV_SHE_ZHI_BIAO set SHUI_LV_MO_SHI=?", {mode});
    f.addTax("增值税", "10");
    f.addTax("附加税", "5");
    Test_Item item{"7001", "电饭煲", "100"};
    item.tax1 = "增值税";
    item.tax2 = "附加税";
    f.addItem(item);
    f.open();
    f.scan("7001");
    QCOMPARE(f.lines().RecordCount(), 1);
    QTEST(f.form->Edit_Tax->text(), "tax");
    QTEST(f.form->Edit_Total->text(), "total");
    // The box shows one combined rate. With an amount of 100 it has the same digits as the tax:
    // 15.00, or 15.50 when the second tax is taken on the first.
    QCOMPARE(f.form->Edit_Tax_Rate->text(), mode == 0 ? QString("15.00") : QString("15.50"));
}

// The exemption needs a tax-free member and a card box that holds that member's number. The last
// row has the first without the second, so the tax of 10 stays.
void TestSalesEntry::memberTaxExemption_data()
{
    QTest::addColumn<int>("taxFree");
    QTest::addColumn<QString>("card");    // typed into the card box
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("note");
    QTest::newRow("tax-free member") << 1 << "M001" << "0" << "免税";
    QTest::newRow("member who pays taxes") << 0 << "M001" << "10" << "";
    QTest::newRow("card box differs from the member") << 1 << "M002" << "10" << "";
}

void TestSalesEntry::memberTaxExemption()
{
    QFETCH(int, taxFree);
    QFETCH(QString, card);
    QFETCH(QString, tax);
    QFETCH(QString, note);
    Sql_Exec(Shared_Connection(), "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, MIAN_SHUI, JI_FEN_BI) "
                                  "values (1, 'M001', '张三', ?, 0)",
             {taxFree});
    f.addTax("增值税", "10");
    Test_Item item{"7001", "电饭煲", "100"};
    item.tax1 = "增值税";
    f.addItem(item);
    f.open();
    // The box and the member query are filled separately, so that they can disagree: the query
    // always holds M001, while the box may say M002.
    f.form->Edit_Card_Id->setText(card);
    f.form->ZQuery_HUI_YUAN_BIAO->SetSQL("select * from HUI_YUAN_BIAO where KA_HAO=:KA_HAO");
    f.form->ZQuery_HUI_YUAN_BIAO->ParamByName("KA_HAO")->SetAsString("M001");
    f.form->ZQuery_HUI_YUAN_BIAO->Open();
    f.scan("7001");
    QCOMPARE(f.money(Tax_Value1), Currency::fromString(tax));
    // An exemption clears the tax value but keeps the rate, so the line still shows which rate
    // would have applied.
    QCOMPARE(f.money(Tax_Rate1), Money_Of("10"));
    QCOMPARE(f.text(BEI_ZHU), note);
    QCOMPARE(f.text(HUI_YUAN_KA_HAO), card);
}

// A gift card is sold through the same box as an item, and its number is found in any letter case.
// Its face value becomes the price, with no cost and no tax, so the total is exactly 50.00.
void TestSalesEntry::giftCardLine()
{
    Sql_Exec(Shared_Connection(), "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E) values (1, 'GC100', 50)");
    f.open();
    f.scan("gc100");
    QCOMPARE(f.lines().RecordCount(), 1);
    // The id -1 marks a line that belongs to no item; the barcode field takes the card's number as
    // stored, not as typed.
    QCOMPARE(f.text(ID1), QString("-1"));
    QCOMPARE(f.text(TIAO_MA), QString("GC100"));
    QCOMPARE(f.real(SHU_LIANG), 1.0);
    QCOMPARE(f.real(YUAN_JIA), 50.0);
    QCOMPARE(f.money(CHENG_BEN_JIA), Money_Of("0"));
    QCOMPARE(f.money(Tax_Value1) + f.money(Tax_Value2) + f.money(Tax_Value3), Money_Of("0"));
    QCOMPARE(f.text(Tax_Name1), QString());
    QCOMPARE(f.form->Edit_Total->text(), QString("50.00"));
}

// The stock figure is what remains after the line. Merged, A1 shows 50 - 3 = 47 and B2 shows 10 -
// 1 = 9. Unmerged, the first A1 line keeps 49 from its own scan and the third, which is last,
// shows 47.
void TestSalesEntry::mergingAndStockFigures_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("firstStock");
    QTest::addColumn<QString>("lastStock");
    QTest::newRow("merging grows the line") << true << 2 << "47" << "9";
    QTest::newRow("without merging every scan appends") << false << 4 << "49" << "47";
}

void TestSalesEntry::mergingAndStockFigures()
{
    QFETCH(bool, merge);
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set LEI_JI_SHU_LIANG=?", {merge ? 1 : 0});
    f.addItem({"A1", "甲", "1", "50"});
    f.addItem({"B2", "乙", "2", "10"});
    f.open();
    f.scan("A1");
    f.scan("B2");
    // the cursor stands on B2: A1's line is found and grown
    f.scan("A1");
    f.scan("A1");
    QTEST(f.lines().RecordCount(), "lines");
    // The fixture reads the line the cursor stands on, so the cursor is moved before each of the
    // two figures is compared.
    f.lines().First();
    QTEST(f.money(KU_CUN_SHU_LIANG).toPlainString(), "firstStock");
    f.lines().Last();
    QTEST(f.money(KU_CUN_SHU_LIANG).toPlainString(), "lastStock");
    // The totals do not depend on merging: 3 + 1 = 4 units, and 3 x 1 + 1 x 2 = 5.00.
    QCOMPARE(f.form->Edit_Quantity->text(), QString("4.00"));
    QCOMPARE(f.form->Edit_Total->text(), QString("5.00"));
}

// A disabled grid marks the sale as finished. The next scan must clear the old lines, enable the
// grid and start with the new item alone.
void TestSalesEntry::scanAfterPaidSaleStartsNewSale()
{
    f.addItem({"A1", "甲", "1"});
    f.addItem({"B2", "乙", "2"});
    f.open();
    f.scan("A1");
    f.scan("A1");
    f.form->DBGrid_Sales->setEnabled(false);   // the paid sale kept on screen
    f.scan("B2");
    QVERIFY(f.form->DBGrid_Sales->isEnabled());
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(f.text(TIAO_MA), QString("B2"));
    // If the two units of A1 were still counted, this would read 4.00.
    QCOMPARE(f.form->Edit_Total->text(), QString("2.00"));
}

// The same typed rate of 10 has two meanings. Type 0 takes 10 percent off, so 100 becomes 90; type
// 1 charges 10 percent, so 100 becomes 10.
void TestSalesEntry::orderRateOnNewLine_data()
{
    QTest::addColumn<int>("discountType");
    QTest::addColumn<QString>("price");
    QTest::newRow("10 percent off") << 0 << "90";
    QTest::newRow("10 percent paid") << 1 << "10";
}

void TestSalesEntry::orderRateOnNewLine()
{
    QFETCH(int, discountType);
    QFETCH(QString, price);
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set ZHE_KOU_LEI_XING=?", {discountType});
    f.addItem({"P1", "茶壶", "100"});
    f.open();
    // The rate is typed before the scan, since the test is about a new line taking the rate that
    // is already in the box.
    f.form->Edit_Discount_Rate->setText("10");
    f.scan("P1");
    // The line stores the rate as typed in both types; only the price derived from it differs.
    QCOMPARE(f.real(ZHE_KOU_LV), 10.0);
    QCOMPARE(Currency::fromDouble(f.real(SHOU_JIA)), Currency::fromString(price));
    QCOMPARE(f.form->Edit_Total->text(), Format_Money("0.00", Currency::fromString(price)));
}

// An item chosen in the picker must pass through the same steps as a scanned one: quantity from
// the label, taxes, totals and an emptied box. The label's 10.00 gives 10 / 3 = 3.33 units, tax 1
// and the total 11.00.
void TestSalesEntry::pickerAddsTheLineLikeItemEntry()
{
    f.addTax("增值税", "10");
    Test_Item item{"12345", "苹果", "3"};
    item.tax1 = "增值税";
    const int id = f.addItem(item);
    f.open();
    TZQuery chosen;
    chosen.SetSQL("select * from SHANG_PIN_BIAO where ID=:ID");
    chosen.ParamByName("ID")->SetAsInteger(id);
    chosen.Open();
    // a scale barcode still in the box gives the quantity
    f.form->Edit_Barcode->setText("8812345010007");
    f.form->Add_Item_Line(chosen);
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(Currency::fromDouble(f.real(SHU_LIANG)), Money_Of("3.33"));
    QCOMPARE(f.money(Tax_Value1), Money_Of("1"));
    QCOMPARE(f.form->Edit_Total->text(), QString("11.00"));
    QCOMPARE(f.form->Edit_Barcode->text(), QString());
    // the box is empty now: the next one adds a unit
    f.form->Add_Item_Line(chosen);
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(Currency::fromDouble(f.real(SHU_LIANG)), Money_Of("4.33"));
    // The added unit has no label amount, so the line's amount is now quantity times price: 4.33 x
    // 3 = 12.99, not 10 + 3 = 13.
    QCOMPARE(f.money(ZONG_JIN_E), Money_Of("12.99"));
}

// The same item in two warehouses (a transfer made the second row). A till
// pinned to a warehouse, locked or not, sells that warehouse's row at a scan;
// an unpinned till lets the cashier choose in the picker, which names each
// row's warehouse.
void TestSalesEntry::pinnedWarehouseSells_data()
{
    QTest::addColumn<QString>("pinned");
    QTest::addColumn<bool>("locked");
    QTest::newRow("pinned, locked") << "二号库" << true;
    QTest::newRow("pinned, not locked") << "二号库" << false;
    QTest::newRow("not pinned") << "" << false;
}

void TestSalesEntry::pinnedWarehouseSells()
{
    QFETCH(QString, pinned);
    QFETCH(bool, locked);
    Sql_Exec(Shared_Connection(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (1, '一号库')");
    Sql_Exec(Shared_Connection(), "insert into CANG_KU_BIAO (ID, MING_CHENG) values (2, '二号库')");
    f.addItem({"TWIN", "双胞胎", "1", "10", "1", "", "", 1, "0", "0", "一号库"});
    f.addItem({"TWIN", "双胞胎", "1", "3", "1", "", "", 1, "0", "0", "二号库"});
    // The pinned warehouse is kept in a file and not in the database. It is written before the
    // window opens, and the two comparisons after f.open() show that the window has taken it.
    TIniFile ini(Program_Path("Privates/warehouse.ini"));
    ini.WriteBool("set", "locked", locked);
    ini.WriteString("set", "warehouse_name", pinned);
    f.open();
    QCOMPARE(f.form->ComboBox_CANG_KU->currentText(), pinned);
    QCOMPARE(f.form->ComboBox_CANG_KU->isEnabled(), !locked);
    QStringList titles, warehouses;
    // Bound to this row: a row that opens no picker leaves no timer behind.
    QObject rowGuard;
    // Notes the visible column titles and the warehouse of each row, then closes the picker
    // without a choice. The lists stay empty when no picker opens, which is what the pinned rows
    // are checked for.
    QTimer::singleShot(0, &rowGuard, [&] {
        auto* picker = qobject_cast<QDialog*>(Find_Component("form_select_item"));
        if (!picker) return;
        Wait_For_Searches(picker);
        auto* grid = picker->findChild<TDBGrid*>("DBGrid_SHANG_PIN_BIAO");
        for (int c = 0; c < grid->ColumnCount(); ++c) {
            // A hidden column does not help the cashier, so its title must not count as shown.
            if (!grid->ColumnVisible(c)) continue;
            titles << grid->ColumnTitle(c);
            if (grid->ColumnTitle(c) == QStringLiteral("仓库"))
                for (int r = 0; r < grid->model()->rowCount(); ++r) warehouses << grid->CellText(r, c);
        }
        picker->reject();
    });
    f.scan("TWIN");
    // The pin is removed before the result is compared, because a failed comparison returns at
    // once and would skip these two lines.
    TIniFile(Program_Path("Privates/warehouse.ini")).WriteString("set", "warehouse_name", "");
    TIniFile(Program_Path("Privates/warehouse.ini")).WriteBool("set", "locked", false);
    if (pinned.isEmpty()) {
        QVERIFY2(titles.count(QStringLiteral("仓库")) == 1, qPrintable(titles.join(QLatin1Char(','))));
        // The order of the picker's rows is not part of the rule; sorting leaves only the question
        // whether both warehouses are named.
        warehouses.sort();
        QCOMPARE(warehouses, (QStringList{"一号库", "二号库"}));
        QCOMPARE(f.lines().RecordCount(), 0);
    } else {
        QCOMPARE(titles, QStringList());   // no picker
        QCOMPARE(f.lines().RecordCount(), 1);
        QCOMPARE(f.text(CANG_KU), pinned);
    }
    QCOMPARE(f.dialogs->messages(), QStringList());
}

// Every look-up a scanned line takes (the item, its category's rule, its
// taxes, its quantity breaks), and the live hit list's search as a code is
// typed, run off the window's thread, so that a server that stops never
// holds the window during a scan; the line still takes what they found.
void TestSalesEntry::aScanSendsNothingOnTheWindowsThread()
{
    f.addTax("增值税", "10");
    f.addTax("附加税", "5");
    Test_Item item{"7101", "电水壶", "100"};
    item.tax1 = "增值税";
    item.tax2 = "附加税";
    const int id = f.addItem(item);
    // Gives the quantity break look-up a row to find. The tier starts at 3, above the single unit
    // that is scanned.
    f.addTier(id, "3", "80");
    Sql_Exec(Shared_Connection(), "update SHANG_PIN_BIAO set LEI_BIE='小家电' where ID=?", {id});
    // The rule is tied to the item through the category name set just above, and brings a rate of
    // 90 that can later be recognised on the line.
    Sql_Exec(Shared_Connection(), "insert into LEI_BIE_GUI_ZE_BIAO (ID, LEI_BIE, ZHE_KOU_LV, JI_FEN_BI) values (?,?,?,?)",
             {Next_Generator_Id("LEI_BIE_GUI_ZE_BIAO"), "小家电", 90, 2});
    f.open();
    QThread* windows = QThread::currentThread();
    QMutex lock;
    QStringList onWindowsThread, offThread;
    // Set after the window has opened, so the statements of opening are not counted. The observer
    // is called on the thread that sends the statement, which is how the two lists are told apart.
    Set_Sql_Statement_Observer([&](const QString& sql, int) {
        // Statements may arrive from several threads at once, and both lists are plain shared
        // objects, so each append takes the lock.
        QMutexLocker hold(&lock);
        (QThread::currentThread() == windows ? onWindowsThread : offThread) << sql;
    });
    // Typed by hand, the name's start fills the live hit list.
    f.form->Edit_Barcode->setText(QStringLiteral("电水"));
    // Waiting this way keeps the event loop running, which lets the search's result reach the
    // window. A blocking wait would hold up the very thread that has to show the list.
    QVERIFY(QTest::qWaitFor([&] { return f.form->ListBox_Barcodes->isVisible() && f.form->ListBox_Barcodes->count() > 0; }));
    QVERIFY(f.form->ListBox_Barcodes->item(0)->text().contains(QStringLiteral("电水壶")));
    QCOMPARE(onWindowsThread, QStringList());
    // The scan.
    f.form->ListBox_Barcodes->hide();
    f.form->Edit_Barcode->setText(QStringLiteral("7101"));
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_Return);
    // The observer refers to local variables, so it is removed before the test can return and
    // before the lists are read for the last time.
    Set_Sql_Statement_Observer({});
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(onWindowsThread, QStringList());
    // An empty list for the window's thread would also result if a look-up were never made.
    // Finding all four tables among the other threads' statements rules that out; upper case makes
    // the match independent of how a statement is written.
    const QString all = offThread.join(QLatin1Char('\n')).toUpper();
    for (const char* table : {"SHANG_PIN_BIAO", "LEI_BIE_GUI_ZE_BIAO", "SHUI_LV_BIAO", "DUO_JI_JIA_GE_BIAO"})
        QVERIFY2(all.contains(QLatin1String(table)), table);
    // The category's rate and both taxes' rates are on the line.
    QCOMPARE(f.money(ZHE_KOU_LV), Currency::fromInt(90));
    QCOMPARE(f.money(Tax_Rate1), Currency::fromInt(10));
    QCOMPARE(f.money(Tax_Rate2), Currency::fromInt(5));
}

// Supplies main() with an application object, which the widgets need. The moc file is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestSalesEntry)
#include "test_sales_entry.moc"
