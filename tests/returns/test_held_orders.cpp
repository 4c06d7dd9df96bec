// Holding a sale (F7) and taking it back (F8) on the real sales window: the
// held file, the names, the take-back window's preview, OK and deletions.
#include "sales/sales_window_fixture.h"
#include "shown_window.h"
#include "support/file_size_limit.h"
#include "support/window_input.h"

#include "sales/document_grid.h"
#include "sales/held_orders.h"
#include "sales/unit_unhold_order.h"
#include "core/csv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace Sale_Line;

namespace {
// A key as the window previews it, whatever control has the focus.
void press(Tform_unhold_order* w, int key)
{
    // The event is handed straight to the window's own handler, with no focus or event loop in
    // between, and the handler has to report the key as taken. A failed check returns from this
    // helper only, so the calling test still runs on to its next line.
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QVERIFY(w->FormKeyDown(&e));
}
}

// Each test starts from an empty orders folder, a fixed clock and two items for sale, then drives
// the real window. Answers to dialogs are queued in the fixture before the key or click that
// raises them, because the question comes up inside that call. Most checks read what is left in
// three places: the open sale, the held files and the list of dialogs shown.
class TestHeldOrders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void names_data();
    void names();
    void holdWritesTheSaleAndEmptiesIt();
    void holdKeepsTheSaleWhenNothingIsWritten_data();
    void holdKeepsTheSaleWhenNothingIsWritten();
    void existingNameAsksBeforeReplacing();
    void holdThatCannotBeWrittenWholeLosesNothing();
    void pausedSaleDoesNothing();
    void takeBackRestoresLinesAndSaleValues();
    void takeBackOntoSaleWithLinesHoldsItFirst_data();
    void takeBackOntoSaleWithLinesHoldsItFirst();
    void takeBackOfCorrectedPreview();
    void refusedLinesStayInTheHeldFile();
    void emptyFileIsNeverDeleted();
    void listNewestFirstAndDeletions();
    void okWithoutOrders();
    void takeBackOpensOnTheListWithEnterAsOk();
    void previewNamesTheItemAsTheReceiptDoes();

private:
    QString heldFile(const QString& name) { return Held_Order_Path(name); }
    void ringUp();
    // Opens the take-back window and runs `act` on it while it is shown.
    void takeBack(const std::function<void(Tform_unhold_order*)>& act);
    // One fixture serves the whole run: started once in initTestCase, reset and opened before each
    // test, closed after it and finished at the end.
    Sales_Window_Fixture f;
};

// QtTest runs none of the tests when this check fails, so a fixture that cannot start gives one
// error with its reason instead of a failure per test.
void TestHeldOrders::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestHeldOrders::init()
{
    f.reset();
    // Held orders live on disk. A file left by an earlier test would turn up in the next one's
    // list and upset the counts and the checks that no held order remains.
    QDir(Program_Path(QStringLiteral("orders"))).removeRecursively();
    // The blank-name cases expect the default name made from this moment: 2024-01-31 15:45:02
    // gives "20240131_154502".
    Set_Held_Order_Clock([] { return QDateTime(QDate(2024, 1, 31), QTime(15, 45, 2)); });
    // The comma inside this name is deliberate: it is also the separator of the held file, so the
    // name comes back whole only if the file quotes it.
    f.addItem({"111", "可乐,大瓶", "3.5"});
    f.addItem({"222", "面包", "10"});
    f.open();
}

void TestHeldOrders::cleanup()
{
    // An empty function replaces the fixed clock, so the time set for one test does not outlast
    // it.
    Set_Held_Order_Clock({});
    f.close();
}

void TestHeldOrders::cleanupTestCase() { f.finish(); }

// Rings up the two-line sale that many tests start from. It needs an empty sale, since it checks
// for exactly two lines, and it leaves the bread, scanned last, as the current line.
void TestHeldOrders::ringUp()
{
    f.scan("111");
    f.lines().Edit();
    // Only the quantity field is written, so the line's amount stays at the 3.50 of one bottle
    // rather than 1.125 x 3.50. Totals checked later build on this: 3.50 + 10.00 = 13.50. Three
    // decimals also show whether the file rounds quantities.
    f.lines().FieldByName(SHU_LIANG)->SetAsFloat(1.125);
    QVERIFY(f.lines().Post());
    f.scan("222");
    QCOMPARE(f.lines().RecordCount(), 2);
}

void TestHeldOrders::takeBack(const std::function<void(Tform_unhold_order*)>& act)
{
    // F8 typed into the barcode box is what opens the window, so every take-back here goes through
    // the cashier's own key. Checks inside `act` that fail leave only `act`, not the test that
    // passed it.
    Run_On_Shown_Window(form_unhold_order, act, [this] { Window_Key_Into(f.form->Edit_Barcode, Qt::Key_F8); });
}

void TestHeldOrders::names_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");   // empty: refused
    QTest::newRow("as typed") << "张三" << "张三";
    QTest::newRow("trimmed") << "  午餐 " << "午餐";
    QTest::newRow("blank gives the default") << "   " << "20240131_154502";
    // Joined to the folder, this would be orders/../x.ord, a file outside the held orders.
    QTest::newRow("up a folder") << "../x" << "";
    QTest::newRow("dots") << "a..b" << "";
    QTest::newRow("slash") << "a/b" << "";
    QTest::newRow("backslash") << "a\\b" << "";
    QTest::newRow("control character") << "a\tb" << "";
    // Qt reads a path that begins with a colon as one of the program's built-in resources, not as
    // a file on disk; this row and the next two keep colons out wherever they stand.
    QTest::newRow("resource path") << "::@" << "";
    QTest::newRow("resource folder") << ":/x" << "";
    QTest::newRow("colon inside") << "a:b" << "";
    // A single dot holds neither ".." nor a separator, so it needs a refusal of its own.
    QTest::newRow("one dot") << "." << "";
}

void TestHeldOrders::names()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QString refusal;
    // The typed text, the clock and a place for the reason go in; a usable name or an empty string
    // comes out. The next check ties the two together: a reason is given exactly when no name is.
    QCOMPARE(Held_Order_Name_Of(typed, Held_Order_Now(), &refusal), name);
    QCOMPARE(refusal.isEmpty(), !name.isEmpty());
    QCOMPARE(Default_Held_Order_Name(QDateTime(QDate(2024, 1, 31), QTime(15, 45, 2))), QStringLiteral("20240131_154502"));
    // A name found on disk is a file inside the folder, whatever it holds.
    const QString folder = QDir(Held_Orders_Folder()).absolutePath() + QLatin1Char('/');
    // The path is plain joining, even for text refused above: "a/b" gives a/b.ord under the
    // folder. Typed text must therefore pass Held_Order_Name_Of before it is made into a path.
    QCOMPARE(Held_Order_Path(typed), folder + typed + QStringLiteral(".ord"));
}

void TestHeldOrders::holdWritesTheSaleAndEmptiesIt()
{
    ringUp();
    f.dialogs->answerInput(QString());   // blank: the default name
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_F7);
    // The first dialog recorded must be the request for a name, with its caption and wording as
    // the cashier sees them.
    QCOMPARE(f.dialogs->entries().first().caption, QStringLiteral("单据名称"));
    QCOMPARE(f.dialogs->entries().first().text, QStringLiteral("请输入要挂起的单据名称："));
    QCOMPARE(f.lines().RecordCount(), 0);
    QFile file(heldFile(QStringLiteral("20240131_154502")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only records are counted here, so the decoding of the Chinese text does not matter. The
    // empty part after the last line end is skipped, which leaves the header and two lines.
    const QStringList records = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(records.size(), 3);   // the header and two lines
    // Closed before the take-back, which removes this same file.
    file.close();

    // Back: the comma in the name and the three decimals survive.
    takeBack([](Tform_unhold_order* w) {
        QCOMPARE(w->ListBox_Hold_Orders->count(), 1);
        // Nothing was clicked in the list yet: the only held order is already selected and its two
        // lines are loaded when the window shows.
        QCOMPARE(w->MemDataset_Unhold_Order->RecordCount(), 2);
        Window_Click(w->BitBtn_OK);
    });
    QCOMPARE(f.lines().RecordCount(), 2);
    f.lines().First();
    QCOMPARE(f.text(PIN_MING), QStringLiteral("可乐,大瓶"));
    QCOMPARE(f.real(SHU_LIANG), 1.125);
    // Both lines went back into the sale, so the held file is gone and the order cannot be taken
    // back twice.
    QVERIFY(!QFile::exists(heldFile(QStringLiteral("20240131_154502"))));
}

void TestHeldOrders::holdKeepsTheSaleWhenNothingIsWritten_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cancel");
    // An empty message means that the cashier is told nothing, as after a cancel.
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << "" << true << "";
    QTest::newRow("name up a folder") << "../x" << false
                                      << "单据名称不能含有“/”、“\\”、“:”、“..”或控制字符，请重新挂单。";
    QTest::newRow("name read as a resource") << "::@" << false
                                             << "单据名称不能含有“/”、“\\”、“:”、“..”或控制字符，请重新挂单。";
    // The name itself is fine here; the write fails because the test puts a folder at busy.ord. As
    // something of that name exists, the question about replacing it comes first.
    QTest::newRow("file cannot be written") << "busy" << false << "要导出的文件正在使用，请关闭文件后重新导入。";
}

void TestHeldOrders::holdKeepsTheSaleWhenNothingIsWritten()
{
    QFETCH(QString, answer);
    QFETCH(bool, cancel);
    QFETCH(QString, message);
    ringUp();
    // A folder in the way of the file: it cannot be written.
    QDir().mkpath(heldFile(QStringLiteral("busy")));
    if (cancel) f.dialogs->cancelInput();
    else f.dialogs->answerInput(answer);
    f.dialogs->answer(DialogAnswer::Yes);   // replace "busy"
    QVERIFY(!f.form->BitBtn_Hold_OrderClick());
    QCOMPARE(f.lines().RecordCount(), 2);
    QCOMPARE(f.dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    // This is where "../x" would have landed, one level above the orders folder.
    QVERIFY(!QFile::exists(QDir(Program_Folder()).filePath(QStringLiteral("x.ord"))));
}

void TestHeldOrders::existingNameAsksBeforeReplacing()
{
    ringUp();
    f.dialogs->answerInput(QStringLiteral("午餐"));
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    // One line only, against the two already held under the name, so the number of lines tells
    // which sale the file holds.
    f.scan("222");
    // No: nothing is replaced, the sale stays.
    f.dialogs->answerInput(QStringLiteral("午餐"));
    f.dialogs->answer(DialogAnswer::No);
    QVERIFY(!f.form->BitBtn_Hold_OrderClick());
    // A single question in the list also shows that the first hold, under a name not yet used,
    // asked nothing.
    QCOMPARE(f.dialogs->questions(), QStringList{QStringLiteral("挂起的单据“午餐”已存在，要替换它吗？")});
    QCOMPARE(f.lines().RecordCount(), 1);
    // Yes: one held order with the second sale's line.
    f.dialogs->answerInput(QStringLiteral("午餐"));
    f.dialogs->answer(DialogAnswer::Yes);
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    QCOMPARE(Held_Order_Names(), QStringList{QStringLiteral("午餐")});
    TMemDataset back;
    Define_Document_Lines(back, Document_Grid_Kind::Take_Back);
    // The fields have to be defined before the import fills them. The result is the number of
    // lines read: 1 is the second sale, 2 would be the first.
    QCOMPARE(Import_Csv(back, heldFile(QStringLiteral("午餐")), QString(), false), 1);
}

void TestHeldOrders::holdThatCannotBeWrittenWholeLosesNothing()
{
    // An older order of one line held as "午餐", then a sale of two lines
    // held under that name (the cashier agrees to replace it) when the disk
    // takes no more bytes of a file than the older order's: the write fails
    // as on a full disk. The cashier is told, the sale stays on screen and
    // the older order stays held.
    f.scan("222");
    f.dialogs->answerInput(QStringLiteral("午餐"));
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    QFile held(heldFile(QStringLiteral("午餐")));
    QVERIFY(held.open(QIODevice::ReadOnly));
    const QByteArray older = held.readAll();
    held.close();
    QVERIFY(!older.isEmpty());
    ringUp();
    f.dialogs->answerInput(QStringLiteral("午餐"));
    f.dialogs->answer(DialogAnswer::Yes);
    bool heldAgain = true;
    bool limited = false;
    {
        // The limit is the exact size of the older file, a header and one line. The new file has
        // the same header and two lines, so it runs into the limit before its end. The block ends
        // the limit right after the hold, and the results are checked outside it.
        File_Size_Limit full(rlim_t(older.size()));
        limited = full.active();
        heldAgain = f.form->BitBtn_Hold_OrderClick();
    }
    // Checked first, because without a limit in force the hold would have room to succeed and the
    // checks below would say nothing about a full disk.
    QVERIFY(limited);
    QVERIFY(!heldAgain);
    QCOMPARE(f.dialogs->questions(), QStringList{QStringLiteral("挂起的单据“午餐”已存在，要替换它吗？")});
    QCOMPARE(f.dialogs->messages(), QStringList{QStringLiteral("要导出的文件正在使用，请关闭文件后重新导入。")});
    QCOMPARE(f.lines().RecordCount(), 2);
    // The current line is still the bread, scanned last, so the failed hold also left the
    // cashier's place in the sale alone.
    QCOMPARE(f.text(PIN_MING), QStringLiteral("面包"));
    QVERIFY(held.open(QIODevice::ReadOnly));
    QCOMPARE(held.readAll(), older);
    held.close();
    // Hidden files are listed as well, so a partly written or temporary file left beside the older
    // order would be caught.
    QCOMPARE(QDir(Held_Orders_Folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("午餐.ord")});
}

void TestHeldOrders::pausedSaleDoesNothing()
{
    // An empty sale, and a paid sale kept on screen: nothing is asked.
    QVERIFY(!f.form->BitBtn_Hold_OrderClick());
    f.scan("222");
    f.form->Lock_Paid_Sale();
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_F7);
    // The list covers dialogs of each kind, so neither a name request nor a message may have
    // appeared for either sale.
    QVERIFY(f.dialogs->entries().isEmpty());
    QVERIFY(Held_Order_Names().isEmpty());
}

void TestHeldOrders::takeBackRestoresLinesAndSaleValues()
{
    // The held card names a member: the take-back finds it again.
    Sql_Exec(Shared_Connection(), "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI, MIAN_SHUI) "
                                  "values (901, 'C-1', '持卡人', 1, 0)");
    ringUp();
    f.form->ComboBox_Price_Type->setCurrentIndex(1);
    f.lines().First();
    while (!f.lines().Eof()) {
        f.lines().Edit();
        f.lines().FieldByName(HUI_YUAN_KA_HAO)->SetAsString(QStringLiteral("C-1"));
        f.lines().FieldByName(YOU_HUI_MA)->SetAsString(QStringLiteral("P9"));
        f.lines().FieldByName(SHOU_YIN_TAI)->SetAsString(QStringLiteral("07"));
        // Half a unit of discount on each of the two lines: the sale's discount box must show
        // their sum, 0.5 + 0.5 = 1.00, after the take-back.
        f.lines().FieldByName(ZHE_KOU_JIN_E)->SetAsCurrency(Money_Of("0.5"));
        // The price type travels in the lines. Holding the sale resets the box on the window, so
        // the 1 found there later has come from the held file.
        f.lines().FieldByName(JIA_GE_LEI_XING)->SetAsInteger(1);
        QVERIFY(f.lines().Post());
        f.lines().Next();
    }
    f.dialogs->answerInput(QStringLiteral("午餐"));
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    // The card box is blank after the hold, which proves that the "C-1" seen later was restored
    // and not merely left over.
    QCOMPARE(f.form->Edit_Card_Id->text(), QString());
    // The window's date moves back a day between hold and take-back. The lines must take on the
    // date now shown, not the one they were held with.
    const QDate shown = f.form->DateEdit1->date().addDays(-1);
    f.form->DateEdit1->setDate(shown);

    takeBack([](Tform_unhold_order* w) { Window_Click(w->BitBtn_OK); });
    QCOMPARE(f.lines().RecordCount(), 2);
    QCOMPARE(f.form->Edit_Card_Id->text(), QStringLiteral("C-1"));
    QCOMPARE(f.form->Edit_Promo_Code->text(), QStringLiteral("P9"));
    QCOMPARE(f.form->Edit_Cashier_ID->text(), QStringLiteral("07"));
    QCOMPARE(f.form->ComboBox_Price_Type->currentIndex(), 1);
    QCOMPARE(f.form->Edit_Discount->text(), QStringLiteral("1.00"));
    for (f.lines().First(); !f.lines().Eof(); f.lines().Next())
        QCOMPARE(f.lines().FieldByName(SHI_JIAN)->AsDateTime().date(), shown);
    QVERIFY(Held_Order_Names().isEmpty());
}

void TestHeldOrders::takeBackOntoSaleWithLinesHoldsItFirst_data()
{
    QTest::addColumn<bool>("cancelHold");
    QTest::newRow("held first") << false;
    QTest::newRow("hold cancelled: both sets") << true;
}

void TestHeldOrders::takeBackOntoSaleWithLinesHoldsItFirst()
{
    QFETCH(bool, cancelHold);
    ringUp();
    f.dialogs->answerInput(QStringLiteral("甲"));
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    f.scan("222");
    // This answers the name request that OK raises from within the take-back, when the sale on
    // screen has to be put away first.
    if (cancelHold) f.dialogs->cancelInput();
    else f.dialogs->answerInput(QStringLiteral("乙"));
    takeBack([](Tform_unhold_order* w) {
        QCOMPARE(w->ListBox_Hold_Orders->currentItem()->text(), QStringLiteral("甲"));
        Window_Click(w->BitBtn_OK);
    });
    QCOMPARE(f.dialogs->entries().last().kind, QStringLiteral("input"));
    // With the hold cancelled, the two held lines join the one on screen: 1 + 2 = 3. Otherwise
    // that line goes into "乙" and only the two remain.
    QCOMPARE(f.lines().RecordCount(), cancelHold ? 3 : 2);
    // "甲" is gone in both cases, as its lines are all in the sale.
    QCOMPARE(Held_Order_Names(), cancelHold ? QStringList() : QStringList{QStringLiteral("乙")});
}

void TestHeldOrders::takeBackOfCorrectedPreview()
{
    ringUp();
    f.dialogs->answerInput(QStringLiteral("甲"));
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    takeBack([this](Tform_unhold_order* w) {
        TMemDataset* ds = w->MemDataset_Unhold_Order;
        // Quantities 1.125 + 1 = 2.125 show as 2.13. The amounts are 3.50 + 10.00, as ringUp
        // changes a quantity without its amount.
        QCOMPARE(w->Label_Information->text(), QStringLiteral("共 2.13 件  合计 13.50 元 "));
        // The bread line: one more, then the first line goes.
        ds->Last();
        // Unlike the bare field edit in ringUp, the grid's command works the amount out again: 2 x
        // 10.00 = 20.00.
        w->Grid->Run(Grid_Command::Quantity_Add);
        QCOMPARE(ds->FieldByName(SHU_LIANG)->AsFloat(), 2.0);
        QCOMPARE(ds->FieldByName(SHI_SHOU_JIN_E)->AsFloat(), 20.0);
        ds->First();
        f.dialogs->answer(DialogAnswer::Yes);
        // In this window F7 deletes the current line after a question; in the sales window the
        // same key holds the sale. The Yes must be queued beforehand.
        press(w, Qt::Key_F7);
        QCOMPARE(ds->RecordCount(), 1);
        QCOMPARE(w->Label_Information->text(), QStringLiteral("共 2.00 件  合计 20.00 元 "));
        Window_Click(w->BitBtn_OK);
    });
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(f.text(PIN_MING), QStringLiteral("面包"));
    QCOMPARE(f.real(SHU_LIANG), 2.0);
    // The preview as corrected is what was taken back. The line deleted from it does not keep the
    // held file alive.
    QVERIFY(!QFile::exists(heldFile(QStringLiteral("甲"))));
}

void TestHeldOrders::refusedLinesStayInTheHeldFile()
{
    // Bread held at a discount it does not take, under the member price; the
    // take-back restores the retail price type, so the sale refuses that line.
    Sql_Exec(Shared_Connection(), "update SHANG_PIN_BIAO set CAN_YU_DA_ZHE=0 where TIAO_MA='222'");
    f.form->ComboBox_Price_Type->setCurrentIndex(1);
    f.scan("111");
    f.scan("222");
    f.lines().Edit();
    // Written straight into the line, 9 instead of 10, so the discount gets into the held file
    // without the sale's own check on it.
    f.lines().FieldByName(SHOU_JIA)->SetAsFloat(9);
    f.lines().FieldByName(JIA_GE_LEI_XING)->SetAsInteger(0);
    QVERIFY(f.lines().Post());
    f.lines().First();
    f.lines().Edit();
    // Both lines carry type 0, so the take-back has one price type to restore, and it differs from
    // the 1 set on the window.
    f.lines().FieldByName(JIA_GE_LEI_XING)->SetAsInteger(0);
    QVERIFY(f.lines().Post());
    f.dialogs->answerInput(QStringLiteral("甲"));
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    f.form->ComboBox_Price_Type->setCurrentIndex(1);   // emptying the sale reset it
    takeBack([](Tform_unhold_order* w) {
        QCOMPARE(w->MemDataset_Unhold_Order->RecordCount(), 2);
        Window_Click(w->BitBtn_OK);
    });
    QCOMPARE(f.lines().RecordCount(), 1);
    QCOMPARE(f.text(PIN_MING), QStringLiteral("可乐,大瓶"));
    // The order matters: first the sale's reason for refusing the line, then the summary naming
    // the item and the order in which it stays.
    QCOMPARE(f.dialogs->messages(), (QStringList{QStringLiteral("此商品未参与打折，不能打折!"),
                                                 QStringLiteral("以下商品未能取回，已留在挂起的单据“甲”中：\r\n面包")}));
    TMemDataset rest;
    Define_Document_Lines(rest, Document_Grid_Kind::Take_Back);
    // The held file now has the refused line alone. The drink is already in the sale and would be
    // sold twice if it were still held.
    QCOMPARE(Import_Csv(rest, heldFile(QStringLiteral("甲")), QString(), false), 1);
    rest.First();
    QCOMPARE(rest.FieldByName(PIN_MING)->AsString(), QStringLiteral("面包"));
    // The refused line keeps its price of 9, so it stays as it was held and not as the item is
    // priced today.
    QCOMPARE(rest.FieldByName(SHOU_JIA)->AsFloat(), 9.0);
}

void TestHeldOrders::emptyFileIsNeverDeleted()
{
    // init removed the folder, and no hold in this test creates it again.
    QDir().mkpath(Held_Orders_Folder());
    QFile file(heldFile(QStringLiteral("空")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One line stands where the header goes, with no sale lines after it, so the import has
    // nothing to bring back.
    file.write("header\r\n");
    file.close();
    takeBack([](Tform_unhold_order* w) { Window_Click(w->BitBtn_OK); });
    // Taking back nothing must not count as success: the file stays, and the second message tells
    // the cashier so.
    QVERIFY(QFile::exists(heldFile(QStringLiteral("空"))));
    QCOMPARE(f.dialogs->messages(),
             (QStringList{QStringLiteral("要导入的文件为空。"), QStringLiteral("挂起的单据“空”未能完整读取，单据文件已保留。")}));
    QCOMPARE(f.lines().RecordCount(), 0);
}

void TestHeldOrders::listNewestFirstAndDeletions()
{
    // The names are held out of date order. The 2023 one is written last yet must be listed last,
    // so the list follows the dates in the names and not the order of holding.
    for (const char* name : {"20240101_090000", "20240102_080000", "20231231_235959"}) {
        f.scan("222");
        f.dialogs->answerInput(QString::fromLatin1(name));
        QVERIFY(f.form->BitBtn_Hold_OrderClick());
    }
    takeBack([this](Tform_unhold_order* w) {
        QListWidget* list = w->ListBox_Hold_Orders;
        QCOMPARE(list->item(0)->text(), QStringLiteral("20240102_080000"));
        QCOMPARE(list->item(2)->text(), QStringLiteral("20231231_235959"));
        QCOMPARE(list->currentRow(), 0);
        // F5, No: nothing goes; Yes: the selected order and its file go.
        f.dialogs->answer(DialogAnswer::No);
        press(w, Qt::Key_F5);
        QCOMPARE(list->count(), 3);
        f.dialogs->answer(DialogAnswer::Yes);
        press(w, Qt::Key_F5);
        QCOMPARE(list->count(), 2);
        QVERIFY(!QFile::exists(heldFile(QStringLiteral("20240102_080000"))));
        // After the deletion the preview has moved on to a remaining order, each of which has one
        // line.
        QCOMPARE(w->MemDataset_Unhold_Order->RecordCount(), 1);
        // F6: all of them.
        f.dialogs->answer(DialogAnswer::Yes);
        press(w, Qt::Key_F6);
        QCOMPARE(list->count(), 0);
        // Clearing the list must clear the preview's totals too, not leave those of the last order
        // shown.
        QCOMPARE(w->Label_Information->text(), QStringLiteral("共 0.00 件  合计 0.00 元 "));
        QCOMPARE(f.dialogs->questions(), (QStringList{QStringLiteral("确认删除 ？"), QStringLiteral("确认删除 ？"),
                                                      QStringLiteral("确认全部删除 ？")}));
    });
    QVERIFY(Held_Order_Names().isEmpty());
}

void TestHeldOrders::okWithoutOrders()
{
    takeBack([](Tform_unhold_order* w) {
        QCOMPARE(w->ListBox_Hold_Orders->count(), 0);
        QCOMPARE(w->Label_Information->text(), QStringLiteral("共 0.00 件  合计 0.00 元 "));
        Window_Click(w->BitBtn_OK);
    });
    // OK on an empty list ends in this one message, with no attempt at an import, which would add
    // a message of its own.
    QCOMPARE(f.dialogs->messages(), QStringList{QStringLiteral("当前没有可取的单。")});
}

void TestHeldOrders::takeBackOpensOnTheListWithEnterAsOk()
{
    ringUp();
    f.dialogs->answerInput(QStringLiteral("午餐"));
    QVERIFY(f.form->BitBtn_Hold_OrderClick());
    takeBack([](Tform_unhold_order* w) {
        // The cashier lands on the held orders; the button drawn as Enter's is
        // 确定(Enter), never a delete button.
        QApplication::setActiveWindow(w);
        QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->ListBox_Hold_Orders));
        QVERIFY(w->BitBtn_OK->isDefault());
        // In a Qt dialog an auto-default button takes over Enter once it has the focus, so it is
        // not enough that these are not the default at the start.
        for (QPushButton* b : {w->BitBtn_Delete_Order, w->BitBtn_Empty_Order, w->BitBtn_Delete_Record, w->BitBtn_Empty_Records})
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->text()));
        Window_Key_Into(w->ListBox_Hold_Orders, Qt::Key_Return);
    });
    QCOMPARE(f.lines().RecordCount(), 2);
    // No question means that Enter reached OK: the delete keys tested above ask before they remove
    // anything.
    QVERIFY(f.dialogs->questions().isEmpty());
    QVERIFY(Held_Order_Names().isEmpty());
}

// A clothing item's colour and size (its unit and spec) show in
// the preview beside its name, as on the receipt: the cashier tells 红 / L
// from 蓝 / M before taking the order back.
void TestHeldOrders::previewNamesTheItemAsTheReceiptDoes()
{
    // Both items share name and price, so unit and spec are all that tells their rows apart.
    f.addItem({"333", "纯棉T恤", "59"});
    f.addItem({"444", "纯棉T恤", "59"});
    Sql_Exec(Shared_Connection(), "update SHANG_PIN_BIAO set DAN_WEI='红', GUI_GE='L' where TIAO_MA='333'");
    Sql_Exec(Shared_Connection(), "update SHANG_PIN_BIAO set DAN_WEI='蓝', GUI_GE='M' where TIAO_MA='444'");
    f.scan("333");
    f.scan("444");
    f.dialogs->answerInput(QString());
    Window_Key_Into(f.form->Edit_Barcode, Qt::Key_F7);
    QCOMPARE(f.lines().RecordCount(), 0);
    QStringList rows;
    takeBack([&](Tform_unhold_order* w) {
        QAbstractItemModel* m = w->DBGrid_Unhold_Order->model();
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!w->DBGrid_Unhold_Order->isColumnHidden(c)) titles << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"序号", "品名", "单位", "规格", "数量", "售价", "金额"}));
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!w->DBGrid_Unhold_Order->isColumnHidden(c) && m->headerData(c, Qt::Horizontal).toString() != "序号")
                    cells << m->data(m->index(r, c)).toString();
            // Rows are gathered here and compared after the window has closed, where a failed
            // check ends the test itself and not just this function.
            rows << cells.join('|');
        }
        Window_Click(w->BitBtn_OK);
    });
    QCOMPARE(rows, (QStringList{"纯棉T恤|红|L|1.00|59.00|59.00", "纯棉T恤|蓝|M|1.00|59.00|59.00"}));
    QCOMPARE(f.lines().RecordCount(), 2);
}

// Supplies main with an application object, which the windows need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestHeldOrders)
#include "test_held_orders.moc"
