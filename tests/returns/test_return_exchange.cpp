// The return and exchange window on the real sales window: loading a
// receipt, barcode entry, the totals label and pole display, and OK.
#include "item_entry/unit_edit_sales_item.h"
#include "sales/unit_select_salesman.h"
#include "sales/sales_window_fixture.h"
#include "shown_window.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include "devices/device_sinks.h"
#include "platform/pole_display_lib.h"
#include "returns/unit_return_exchange_item.h"
#include "sales/document_grid.h"
#include "picker/unit_select_item.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace Sale_Line;

namespace {

// Runs the calls queued to the window until none is left: a hit search goes
// on in steps, each queued to the window by the one before, so afterwards
// the search that was running has ended, whatever it would have shown.
// Guarded by a minute; the time it took is logged.
void Run_Queued_Calls(QObject* window)
{
    // Counts the queued calls that reach the window. As an event filter it sees each event before
    // the window does, and it holds none back.
    struct Call_Counter : QObject {
        int calls = 0;
        // Returns false for every event, so the counted call still runs. With true the search step
        // would be dropped and could not queue the next one.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MetaCall) ++calls;
            return false;
        }
    } counter;
    window->installEventFilter(&counter);
    QElapsedTimer guard;
    guard.start();
    int steps = 0;
    // Each pass delivers the calls waiting for this window and counts them afresh. A step that
    // queues another keeps the loop going; a pass with a count of 0 means nothing was left. The
    // minute is checked between passes, so a single call that blocks is not cut short.
    do {
        counter.calls = 0;
        QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
        steps += counter.calls;
    } while (counter.calls > 0 && guard.elapsed() < 60000);
    // Taken off before the check, because QVERIFY2 returns from the function when it fails.
    window->removeEventFilter(&counter);
    // A count above 0 here can only mean the loop ended on its time guard.
    QVERIFY2(counter.calls == 0, "the window's queued calls did not come to an end within a minute");
    qInfo("%d queued calls ran in %lld ms", steps, guard.elapsed());
}

} // namespace

// Each test starts from a reset database with the items M1 and B1 and an open sales window. It
// opens the return window through withWindow, enters lines in one or both of its grids and reads
// the datasets behind them. Returned lines carry negative quantities and kind -1, exchanged ones
// positive quantities and kind -2. Tests that confirm the window then read the sale's own lines.
class TestReturnExchange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void receiptLoadsReturnLines();
    void receiptMessages_data();
    void receiptMessages();
    void barcodeRoads_data();
    void barcodeRoads();
    void hitListPicksTheItem();
    void receiptLoadEndsTheHitSearch();
    void severalHitsOpenThePicker_data();
    void severalHitsOpenThePicker();
    void taxesOfAScannedLine();
    void belowCostInTheirOwnWords_data();
    void belowCostInTheirOwnWords();
    void notFoundBeeps();
    void giftCardRefundsItsFaceValue();
    void totalsAndPoleDisplay();
    void salesmanAndWindowKeys();
    void okAppendsReturnsThenExchanges();
    void okIsAllOrNothing();
    void enterInAGridConfirms();

private:
    // Opens the window through the sales window (F9) and runs act on it.
    void withWindow(const std::function<void(Tform_return_exchange_item*)>& act);
    void addReceiptLine(int receipt, int itemId, const QString& name, const QString& quantity, const QString& price,
                        const QString& actual, const QString& card = QString());
    void type(QLineEdit* box, const QString& text, int key);
    Sales_Window_Fixture f;
    // The id that addItem gave M1 in this test's init. Receipt lines point to it, so a loaded line
    // can find the item's stock.
    int m_milk = 0;
};

void TestReturnExchange::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestReturnExchange::init()
{
    f.reset();
    // Two yuan a point, the ratio by which addReceiptLine works out a line's stored points. The
    // two must be changed together. The settings are loaded again after the update so that the
    // running program takes it.
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set JI_FEN_BI=2");
    Load_Global_Settings();
    // Barcode, name, price, stock, cost: milk sells at 25 with 5 in stock and cost 10. The tests'
    // expected amounts and stock figures rest on these and on bread's 15.
    m_milk = f.addItem({"M1", "牛奶", "25", "5", "10"});
    f.addItem({"B1", "面包", "15", "100", "1"});
    f.open();
}

void TestReturnExchange::cleanup() { f.close(); }

void TestReturnExchange::cleanupTestCase() { f.finish(); }

void TestReturnExchange::withWindow(const std::function<void(Tform_return_exchange_item*)>& act)
{
    // F9 in the sales window's barcode box opens the window, and act is run on it while it is
    // shown. A check that fails inside act returns from act alone, so what a test does after
    // withWindow still runs.
    Run_On_Shown_Window(form_return_exchange_item, act, [this] { Window_Key_Into(f.form->Edit_Barcode, Qt::Key_F9); });
}

void TestReturnExchange::addReceiptLine(int receipt, int itemId, const QString& name, const QString& quantity,
                                        const QString& price, const QString& actual, const QString& card)
{
    // Writes the sale line straight into the table, past the checkout. Nothing here checks that
    // actual equals quantity x price, so the caller must keep them in step. The name fills the
    // barcode column too, and the unit cost is fixed at 1, which makes the cost amount equal to
    // the quantity. Every row gets kind 0, even one with a negative quantity, so a line returned
    // earlier differs by its signs, not by its kind.
    Sql_Exec(Shared_Connection(),
             "insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, ID1, TIAO_MA, PIN_MING, SHU_LIANG, YUAN_JIA, SHOU_JIA, ZHE_KOU_LV, "
             "ZONG_JIN_E, ZHE_KOU_JIN_E, SHI_SHOU_JIN_E, CHENG_BEN_JIA, CHENG_BEN_JIN_E, LI_RUN_JIN_E, JI_FEN, CAN_YU_DA_ZHE, "
             "CAN_YU_JI_FEN, HUI_YUAN_KA_HAO, BEI_ZHU1, YE_WU_LEI_XING) "
             "values (?,?,?,?,?,?,?,?,0,?,0,?,1,?,0,?,1,1,?,'备注',0)",
             // The points a sale at this till (2 per point) gave the line.
             {Next_Generator_Id("XIAO_SHOU_BIAO"), receipt, itemId, name, name, quantity, price, price, actual, actual,
              quantity, QString::number(actual.toDouble() / 2), card});
}

// Types into a box and presses a key on it, as the window sees it.
void TestReturnExchange::type(QLineEdit* box, const QString& text, int key)
{
    // Replaces the whole text at once, without a key press for each character. Tests that depend
    // on real typing use Window_Type_Into or Window_Key_Into instead.
    box->setText(text);
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    // The window's own key handler is asked first, and the box gets the key only if the handler
    // did not take it. Sending it to both could act on one press twice.
    if (!form_return_exchange_item->FormKeyDown(&e)) Window_Key_Into(box, Qt::Key(key));
}

void TestReturnExchange::receiptLoadsReturnLines()
{
    // Five lines on one receipt, of which three can come back. Only this first one names a member
    // card, and that is enough for the sale to get it.
    addReceiptLine(100, m_milk, "牛奶", "2", "25", "50", "C-9");
    addReceiptLine(100, m_milk, "牛奶", "1", "25", "25");
    addReceiptLine(100, 0, "面包", "1", "15", "15");
    addReceiptLine(100, m_milk, "牛奶", "-1", "25", "-25");   // returned before
    addReceiptLine(100, m_milk, "牛奶", "1", "0", "0");       // a gift
    Sql_Exec(Shared_Connection(), "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI, MIAN_SHUI) "
                                  "values (909, 'C-9', '持卡人', 1, 0)");
    withWindow([this](Tform_return_exchange_item* w) {
        // An exchange line entered beforehand: loading a receipt fills the return grid and must
        // leave this one in place, as the count further down checks.
        w->MemDataset_Exchange->Append();
        w->MemDataset_Exchange->FieldByName(PIN_MING)->SetAsString("别的");
        QVERIFY(w->MemDataset_Exchange->Post());
        // The blanks around the number are ignored in the lookup, yet the box keeps the text as
        // typed.
        type(w->Edit_Enter, " 100 ", Qt::Key_F12);
        TMemDataset* ds = w->MemDataset_Return;
        // The three sold lines: the one with a negative quantity and the gift at price 0 are left
        // out.
        QCOMPARE(ds->RecordCount(), 3);
        ds->First();
        QCOMPARE(ds->FieldByName(SHU_LIANG)->AsFloat(), -2.0);
        QCOMPARE(ds->FieldByName(SHI_SHOU_JIN_E)->AsFloat(), -50.0);
        QCOMPARE(ds->FieldByName(ZONG_JIN_E)->AsFloat(), -50.0);
        // Minus 2 units at the receipt's unit cost of 1. The item's present cost is 10, which
        // would give -20, so the cost comes from the sale line and not from the item.
        QCOMPARE(ds->FieldByName(CHENG_BEN_JIN_E)->AsFloat(), -2.0);
        // The price keeps its sign; quantity and amounts carry the minus.
        QCOMPARE(ds->FieldByName(SHOU_JIA)->AsFloat(), 25.0);
        QCOMPARE(ds->FieldByName(YE_WU_LEI_XING)->AsString(), QStringLiteral("-1"));
        QCOMPARE(ds->FieldByName(KU_CUN_SHU_LIANG)->AsFloat(), 7.0);   // stock 5, two back
        QCOMPARE(ds->FieldByName(JI_FEN)->AsFloat(), -25.0);           // what 50.00 at 2 per point gave
        QCOMPARE(ds->FieldByName(BEI_ZHU)->AsString(), QStringLiteral("备注"));
        // The line is dated by the sales window's date box.
        QCOMPARE(ds->FieldByName(SHI_JIAN)->AsDateTime().date(), f.form->DateEdit1->date());
        ds->Last();
        QVERIFY(ds->FieldByName(KU_CUN_SHU_LIANG)->IsNull());   // no such item
        QCOMPARE(w->MemDataset_Exchange->RecordCount(), 1);
        QCOMPARE(w->Edit_Enter->text(), QStringLiteral(" 100 "));
        // The totals run over all three loaded lines: -2 - 1 - 1 = -4 pieces and -50 - 25 - 15 =
        // -90.
        QCOMPARE(w->Label_Information_Return->text(), QStringLiteral("共 -4.00 件  合计 -90.00 元 "));
        // The line without an item is loaded silently, with its stock left null.
        QVERIFY2(f.dialogs->messages().isEmpty(), qPrintable(f.dialogs->messages().join("|")));
        // The receipt's member card is handed to the sale.
        QCOMPARE(f.form->Edit_Card_Id->text(), QStringLiteral("C-9"));
    });
}

void TestReturnExchange::receiptMessages_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Blanks alone count as no entry and get a message of their own, not the one for an unknown
    // receipt.
    QTest::newRow("blank") << "  " << "请输入小票单号。";
    // The digit 1 followed by two letters O.
    QTest::newRow("not a number") << "1OO" << "小票不存在。";
    // More than a 32-bit integer can hold. It has to end as an unknown receipt, not wrap round to
    // some other number.
    QTest::newRow("too big") << "99999999999" << "小票不存在。";
    QTest::newRow("unknown") << "101" << "小票不存在。";
    // This receipt exists but has nothing left to return, which is told apart from a receipt that
    // is not found.
    QTest::newRow("only a gift and a return") << "102" << "此小票为已退货单，不可再退货。";
}

void TestReturnExchange::receiptMessages()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    addReceiptLine(102, m_milk, "牛奶", "1", "0", "0");
    addReceiptLine(102, m_milk, "牛奶", "-1", "25", "-25");
    withWindow([&](Tform_return_exchange_item* w) {
        type(w->Edit_Enter, typed, Qt::Key_F12);
        // The whole list is compared, so a second message on top of the expected one fails the
        // test as well.
        QCOMPARE(f.dialogs->messages(), QStringList{message});
        QCOMPARE(w->MemDataset_Return->RecordCount(), 0);
    });
}

void TestReturnExchange::barcodeRoads_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("kind");
    // After the leading 88 comes 00002, the barcode of the item this test adds, and the digits
    // behind it give 12.5. The return grid turns that into -12.5, the exchange grid keeps it
    // positive.
    QTest::newRow("weight code, return") << false << "8800002012500" << -12.5 << "-1";
    QTest::newRow("weight code, exchange") << true << "8800002012500" << 12.5 << "-2";
    QTest::newRow("name in other letter case") << true << "apple juice" << 1.0 << "-2";
    // A placeholder: the table of rows is built before the item exists, so its id is put in by the
    // test itself.
    QTest::newRow("item id") << false << "@-ID" << -1.0 << "-1";
}

void TestReturnExchange::barcodeRoads()
{
    QFETCH(bool, exchange);
    QFETCH(QString, typed);
    QFETCH(double, quantity);
    QFETCH(QString, kind);
    // The digits in the code are to be read as a weight, not as an amount of money.
    Sql_Exec(Shared_Connection(), "update TIAO_MA_CHENG_SHE_ZHI_BIAO set JIN_E_MA=0, ZHONG_LIANG_MA=1");
    Load_Global_Settings();
    const int id = f.addItem({"00002", "Apple Juice", "4"});
    if (typed == QLatin1String("@-ID")) typed = QStringLiteral("@-") + QString::number(id);
    withWindow([&](Tform_return_exchange_item* w) {
        QLineEdit* box = exchange ? w->Edit_Enter1 : w->Edit_Enter;
        type(box, typed, Qt::Key_Return);
        TMemDataset* ds = exchange ? w->MemDataset_Exchange : w->MemDataset_Return;
        QCOMPARE(ds->RecordCount(), 1);
        QCOMPARE(ds->FieldByName(ID1)->AsString(), QString::number(id));
        QCOMPARE(ds->FieldByName(SHU_LIANG)->AsFloat(), quantity);
        QCOMPARE(ds->FieldByName(YE_WU_LEI_XING)->AsString(), kind);
        // A found item empties the box, which leaves it ready for the next entry.
        QCOMPARE(box->text(), QString());
        QVERIFY(f.dialogs->messages().isEmpty());
    });
}

void TestReturnExchange::hitListPicksTheItem()
{
    Change_Settings().Smart_Suggest = true;
    withWindow([&](Tform_return_exchange_item* w) {
        int now = 1000;
        // The clock stands at 1000 for the whole test, so the time between any two readings is 0
        // ms. That is what makes the key presses at the end pass for a scanner's.
        w->Tick_Count = [&now] { return now; };
        // A key typed by hand on the new window shows the list.
        Window_Key_Into(w->Edit_Enter1, Qt::Key_B, Qt::NoModifier);
        QVERIFY(!w->ListBox_Barcodes1->isHidden());
        QCOMPARE(w->ListBox_Barcodes1->count(), 1);
        QVERIFY(w->ListBox_Barcodes1->item(0)->text().contains(QStringLiteral("面包")));
        // Down moves into the list and marks its first row; Enter then takes the marked item
        // although the box holds no more than the letter B.
        Window_Key_Into(w->Edit_Enter1, Qt::Key_Down);
        QCOMPARE(w->ListBox_Barcodes1->currentRow(), 0);
        Window_Key_Into(w->Edit_Enter1, Qt::Key_Return);
        QCOMPARE(w->MemDataset_Exchange->RecordCount(), 1);
        QCOMPARE(w->MemDataset_Exchange->FieldByName(TIAO_MA)->AsString(), QStringLiteral("B1"));
        QVERIFY(w->ListBox_Barcodes1->isHidden());
        // A scanner's short key presses show nothing.
        Window_Key_Into(w->Edit_Enter, Qt::Key_B, Qt::NoModifier);   // held 0 ms
        Window_Key_Into(w->Edit_Enter, Qt::Key_1, Qt::NoModifier);
        QVERIFY(w->ListBox_Barcodes->isHidden());
    });
}

void TestReturnExchange::receiptLoadEndsTheHitSearch()
{
    // The only item whose barcode holds the typed receipt number lies far
    // beyond the first slice of the search: the search is still running
    // when F12 loads the receipt, and must not show its list afterwards.
    Change_Settings().Smart_Suggest = true;
    Sql_Exec(Shared_Connection(), "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, ZHUANG_TAI) values (100000, 'A77B', '远处', 1)");
    addReceiptLine(77, m_milk, "牛奶", "1", "25", "25");
    withWindow([&](Tform_return_exchange_item* w) {
        w->Edit_Enter->setText(QStringLiteral("77"));   // typed by hand: the key hold passes
        QVERIFY(w->ListBox_Barcodes->isHidden());
        // Called directly after the text is set, while the steps of the search are still waiting
        // in the window's queue.
        w->BitBtn_Read_Order_IDClick();
        QCOMPARE(w->MemDataset_Return->RecordCount(), 1);
        // Without this the check below would prove nothing: the list would be hidden simply
        // because the search had not reached the far item yet.
        Run_Queued_Calls(w);
        QVERIFY(w->ListBox_Barcodes->isHidden());
        QVERIFY(f.dialogs->messages().isEmpty());
    });
}

void TestReturnExchange::severalHitsOpenThePicker_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::newRow("return") << false;
    QTest::newRow("exchange") << true;
}

void TestReturnExchange::severalHitsOpenThePicker()
{
    QFETCH(bool, exchange);
    f.addItem({"DUP", "甲"});
    // Picking the second of the two shows that the chosen row is taken, not just the first hit.
    f.addItem({"DUP", "乙"});
    withWindow([&](Tform_return_exchange_item* w) {
        QLineEdit* box = exchange ? w->Edit_Enter1 : w->Edit_Enter;
        QString key;
        bool picked = false;
        // Queued before the key is sent, because type does not return until the picker has closed.
        // The timer fires while the picker is open and works it from inside. A failed check leaves
        // this lambda early, picked stays false, and the check after type reports it.
        QTimer::singleShot(0, [&] {
            Tform_select_item* p = form_select_item;
            QVERIFY(p);
            key = p->Item_Picker_Caller_Key;
            // The search the picker opened with runs off its thread.
            QVERIFY(Wait_For_Searches(p));
            QVERIFY(p->ZQuery_SHANG_PIN_BIAO->Locate("PIN_MING", QStringLiteral("乙")));
            p->BitBtn_OKClick();
            picked = true;
            // If OK did not close the picker, it is closed here, so that the test fails instead of
            // waiting for ever.
            if (form_select_item && form_select_item->isVisible()) form_select_item->reject();
        });
        type(box, "DUP", Qt::Key_Return);
        QVERIFY(picked);
        // The key names the dataset that asked, and so the grid that the picked item goes to.
        QCOMPARE(key.toLower(), exchange ? QStringLiteral("memdataset_exchange") : QStringLiteral("memdataset_return"));
        TMemDataset* ds = exchange ? w->MemDataset_Exchange : w->MemDataset_Return;
        QCOMPARE(ds->RecordCount(), 1);
        QCOMPARE(ds->FieldByName(PIN_MING)->AsString(), QStringLiteral("乙"));
        QCOMPARE(ds->FieldByName(SHU_LIANG)->AsFloat(), exchange ? 1.0 : -1.0);
    });
}

void TestReturnExchange::taxesOfAScannedLine()
{
    f.addTax("增值", "10");
    // Two active taxes with the same name. Items refer to a tax by its name, so this one cannot be
    // resolved.
    f.addTax("双份", "5");
    f.addTax("双份", "6");
    // State 0 makes this tax inactive, although its name is found once.
    Sql_Exec(Shared_Connection(), "insert into SHUI_LV_BIAO (ID, MING_CHENG, SHUI_LV, ZHUANG_TAI) values (?,?,?,0)",
             {Next_Generator_Id("SHUI_LV_BIAO"), "停用", "3"});
    Test_Item item{"T1", "茶", "100"};
    item.tax1 = "增值";
    item.tax2 = "双份";
    f.addItem(item);
    Test_Item off{"T2", "水", "100"};
    off.tax1 = "停用";
    f.addItem(off);
    withWindow([&](Tform_return_exchange_item* w) {
        type(w->Edit_Enter1, "T1", Qt::Key_Return);
        TMemDataset* ds = w->MemDataset_Exchange;
        // 10 percent of the price of 100.
        QCOMPARE(ds->FieldByName(Tax_Value1)->AsFloat(), 10.0);
        // An ambiguous name gives no tax at all: neither 5, nor 6, nor their sum.
        QCOMPARE(ds->FieldByName(Tax_Rate2)->AsFloat(), 0.0);   // two active taxes of that name
        QCOMPARE(ds->FieldByName(Tax_Value2)->AsFloat(), 0.0);
        type(w->Edit_Enter, "T2", Qt::Key_Return);
        QCOMPARE(w->MemDataset_Return->FieldByName(Tax_Value1)->AsFloat(), 0.0);   // inactive
        QCOMPARE(w->MemDataset_Return->FieldByName(SHI_SHOU_JIN_E)->AsFloat(), -100.0);
    });
}

// An item priced 3.00 that cost 5.00, below cost on a till that does not
// sell below cost: the return and the exchange grid refuse it in their own
// words, without the barcode the sales grid names.
void TestReturnExchange::belowCostInTheirOwnWords_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::newRow("return grid") << false;
    QTest::newRow("exchange grid") << true;
}

void TestReturnExchange::belowCostInTheirOwnWords()
{
    QFETCH(bool, exchange);
    f.addItem({"C3", "低价货", "3", "10", "5"});
    withWindow([&](Tform_return_exchange_item* w) {
        // A window must be active before a box in it can hold the keyboard focus, which the typed
        // keys here rely on.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QLineEdit* box = exchange ? w->Edit_Enter1 : w->Edit_Enter;
        box->setFocus();
        Window_Type_Into(box, "C3");
        Window_Key_Into(box, Qt::Key_Return);
        QCOMPARE(f.dialogs->messages(), QStringList{QStringLiteral("商品售价低于进价，不能销售!")});
        // The refused item leaves no line behind in the grid it was typed for.
        QCOMPARE((exchange ? w->MemDataset_Exchange : w->MemDataset_Return)->RecordCount(), 0);
    });
    // The sales grid names the line.
    f.scan("C3");
    // The list still holds the return window's message, hence the last one is read.
    QCOMPARE(f.dialogs->messages().last(), QStringLiteral("C3商品售价低于进价，不能销售!"));
}

void TestReturnExchange::notFoundBeeps()
{
    withWindow([&](Tform_return_exchange_item* w) {
        type(w->Edit_Enter1, "nothing", Qt::Key_Return);
        QCOMPARE(f.dialogs->beeps(), 1);
        QCOMPARE(f.dialogs->messages(), QStringList{QStringLiteral("找不到此商品。")});
        // The box is emptied after a miss too, so the next barcode does not run on from the wrong
        // one.
        QCOMPARE(w->Edit_Enter1->text(), QString());
        // Leaves a single blank in the box. F12 brings up the receipt message, which is cleared so
        // that the button's message stands alone.
        type(w->Edit_Enter, " ", Qt::Key_F12);
        f.dialogs->clear();
        Window_Click(w->BitBtn_Read_Barcode);
        QCOMPARE(f.dialogs->messages(), QStringList{QStringLiteral("请输入商品条码。")});
    });
}

void TestReturnExchange::giftCardRefundsItsFaceValue()
{
    Sql_Exec(Shared_Connection(), "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E) values (?,?,?)",
             {Next_Generator_Id("LI_PIN_KA_BIAO"), "GC-7", "49.95"});
    withWindow([&](Tform_return_exchange_item* w) {
        // The card is stored as GC-7: its number is matched without regard to letter case.
        type(w->Edit_Enter, "gc-7", Qt::Key_Return);
        TMemDataset* ds = w->MemDataset_Return;
        QCOMPARE(ds->RecordCount(), 1);
        // A gift card is no stock item, so its line has -1 in place of an item id. The face value
        // becomes the price and the quantity of -1 makes the refund -49.95.
        QCOMPARE(ds->FieldByName(ID1)->AsString(), QStringLiteral("-1"));
        QCOMPARE(ds->FieldByName(SHOU_JIA)->AsFloat(), 49.95);
        QCOMPARE(ds->FieldByName(SHI_SHOU_JIN_E)->AsFloat(), -49.95);
        QCOMPARE(ds->FieldByName(ZHE_KOU_JIN_E)->AsFloat(), 0.0);
        QVERIFY(f.dialogs->messages().isEmpty());
    });
}

void TestReturnExchange::totalsAndPoleDisplay()
{
    PtyPair pty;
    QVERIFY(pty.ok());
    // The port's name leads to the pty's slave end, so whatever is written to COM1 can be read
    // back from the pair.
    Route_Port("COM1", pty.slavePath());
    Change_Settings().Display_Enabled = true;
    Change_Settings().Display_Port = "COM1";
    Change_Settings().Display_Baud = "fast";   // not a number: 2400
    withWindow([&](Tform_return_exchange_item* w) {
        type(w->Edit_Enter, "B1", Qt::Key_Return);
        w->MemDataset_Return->First();
        // On a return line "add" moves away from zero: -1 becomes -2, and the total goes from
        // -15.00 to -30.00.
        w->Return_Grid->Run(Grid_Command::Quantity_Add);   // one more unit back
        QCOMPARE(w->MemDataset_Return->FieldByName(SHU_LIANG)->AsFloat(), -2.0);
        QCOMPARE(w->Label_Information_Return->text(), QStringLiteral("共 -2.00 件  合计 -30.00 元 "));
        const QByteArray last = QByteArray("\x1bQA\r") + QByteArray("\x1bs2\x1bQA-30.00\r");
        const QByteArray seen = pty.read(4096, 500);
        // Only the end is compared, since output for the line's first quantity can come before it.
        QVERIFY2(seen.endsWith(last), seen.toHex().constData());
        // Emptied: zero totals, and zero on the display.
        f.dialogs->answer(DialogAnswer::Yes);
        Window_Click(w->BitBtn_Empty);
        QCOMPARE(w->Label_Information_Return->text(), QStringLiteral("共 0.00 件  合计 0.00 元 "));
        const QByteArray zero = QByteArray("\x1bQA\r") + QByteArray("\x1bs2\x1bQA0.00\r");
        // The read above took the earlier bytes, so what arrives now must be exactly the zero
        // display.
        QCOMPARE(pty.read(zero.size()), zero);
    });
    // Stands outside act, so the port and the display setting are dealt with even when a check
    // inside act failed.
    com_rest();
    Change_Settings().Display_Enabled = false;
}

void TestReturnExchange::salesmanAndWindowKeys()
{
    withWindow([&](Tform_return_exchange_item* w) {
        type(w->Edit_Enter, "B1", Qt::Key_Return);
        type(w->Edit_Enter, "M1", Qt::Key_Return);
        type(w->Edit_Enter1, "M1", Qt::Key_Return);
        // The salesman goes to every return line, to no exchange line.
        w->ComboBox_Salesman->setEditText(QStringLiteral(" 小王 "));
        // The blanks around the typed name are trimmed before it goes to the lines.
        w->ComboBox_SalesmanSelect();
        for (w->MemDataset_Return->First(); !w->MemDataset_Return->Eof(); w->MemDataset_Return->Next())
            QCOMPARE(w->MemDataset_Return->FieldByName(XIAO_SHOU_YUAN)->AsString(), QStringLiteral("小王"));
        QCOMPARE(w->MemDataset_Exchange->FieldByName(XIAO_SHOU_YUAN)->AsString(), QString());
        // A click into the salesman box opens the salesman picker for the return
        // lines: its empty entry clears them and the box, exchange lines untouched.
        QString pickerKey;
        // Set up before the click, as the click returns only once the picker is closed. If no
        // picker opened, pickerKey stays empty and the comparison below fails.
        QTimer::singleShot(0, [&] {
            Tform_select_salesman* d = form_select_salesman;
            if (!d) return;
            pickerKey = d->Salesman_Picker_Caller_Key;
            d->ListBox1->setCurrentRow(0);
            Window_Click(d->BitBtn_OK1);
        });
        w->ComboBox_SalesmanClick();
        QCOMPARE(pickerKey, QStringLiteral("memdataset_return"));
        for (w->MemDataset_Return->First(); !w->MemDataset_Return->Eof(); w->MemDataset_Return->Next())
            QCOMPARE(w->MemDataset_Return->FieldByName(XIAO_SHOU_YUAN)->AsString(), QString());
        QCOMPARE(w->ComboBox_Salesman->currentText(), QString());
        QCOMPARE(w->MemDataset_Exchange->FieldByName(XIAO_SHOU_YUAN)->AsString(), QString());
        // F7 asks and deletes the exchange line.
        f.dialogs->answer(DialogAnswer::Yes);
        QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
        QVERIFY(w->FormKeyDown(&f7));
        QCOMPARE(w->MemDataset_Exchange->RecordCount(), 0);
        QCOMPARE(w->Label_Information_Exchange->text(), QStringLiteral("共 0.00 件  合计 0.00 元 "));
        // "修改数量 *" opens the sale's line editor on the return line: a new
        // quantity of 3 returned units goes into the line.
        f.dialogs->clear();
        bool edited = false;
        QTimer::singleShot(0, [&] {
            Tform_edit_sales_item* e = form_edit_sales_item;
            if (!e) return;
            edited = true;
            e->Edit_Quantity->setText(QStringLiteral("-3"));
            e->BitBtn_OKClick();
            // Closes an editor that OK left open, as trigger would otherwise not return.
            if (form_edit_sales_item) e->BitBtn_CancelClick();
        });
        w->Return_Grid->Action(Grid_Command::Edit_Quantity)->trigger();
        QVERIFY(edited);
        // The global pointer is null again once the editor is gone.
        QVERIFY(!form_edit_sales_item);
        QCOMPARE(w->MemDataset_Return->FieldByName(SHU_LIANG)->AsFloat(), -3.0);
        // Esc clears a box holding text, then closes the window.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->Edit_Enter->setFocus();
        QTRY_VERIFY(w->Edit_Enter->hasFocus());
        w->Edit_Enter->setText(QStringLiteral("abc"));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(w->FormKeyDown(&esc));
        QCOMPARE(w->Edit_Enter->text(), QString());
        QVERIFY(w->isVisible());
        // The same key a second time: the box is empty now, so it closes the window.
        QVERIFY(w->FormKeyDown(&esc));
        QVERIFY(!w->isVisible());
    });
    // Leaving with Esc hands nothing to the sale, although return lines were still in the window.
    QCOMPARE(f.lines().RecordCount(), 0);
}

void TestReturnExchange::okAppendsReturnsThenExchanges()
{
    f.scan("B1");   // a line of the sale already
    withWindow([&](Tform_return_exchange_item* w) {
        // The exchange is entered first on purpose of the check: the sale must still list the
        // return ahead of it.
        type(w->Edit_Enter1, "M1", Qt::Key_Return);
        type(w->Edit_Enter, "B1", Qt::Key_Return);
        QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
        // Insert confirms the window just as its OK button does.
        QVERIFY(w->FormKeyDown(&insert));
    });
    QCOMPARE(f.lines().RecordCount(), 3);
    f.lines().First();
    QCOMPARE(f.text(YE_WU_LEI_XING), QStringLiteral("0"));
    f.lines().Next();
    QCOMPARE(f.text(TIAO_MA), QStringLiteral("B1"));
    QCOMPARE(f.real(SHU_LIANG), -1.0);
    QCOMPARE(f.text(YE_WU_LEI_XING), QStringLiteral("-1"));
    f.lines().Next();
    QCOMPARE(f.text(TIAO_MA), QStringLiteral("M1"));
    QCOMPARE(f.text(YE_WU_LEI_XING), QStringLiteral("-2"));
    // 15 for the scanned bread, -15 for the returned one, 25 for the milk.
    QCOMPARE(f.form->Edit_Total->text(), QStringLiteral("25.00"));
}

void TestReturnExchange::okIsAllOrNothing()
{
    // A return line whose stock stays negative: the sale refuses it.
    Sql_Exec(Shared_Connection(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set FU_SHU_XIAO_SHOU=1");
    // One piece back raises the stock from -10 to -9, which is still negative.
    Sql_Exec(Shared_Connection(), "update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=-10 where TIAO_MA='B1'");
    Load_Global_Settings();
    f.scan("M1");
    withWindow([&](Tform_return_exchange_item* w) {
        type(w->Edit_Enter1, "M1", Qt::Key_Return);
        type(w->Edit_Enter, "B1", Qt::Key_Return);
        QCOMPARE(w->MemDataset_Return->RecordCount(), 1);
        // Switched off between entry and OK: the window takes the line while negative stock is
        // allowed, and the sale refuses it afterwards.
        Change_Settings().Allow_Negative_Stock = false;
        Window_Click(w->BitBtn_OK);
        QVERIFY(w->isVisible());
        // The count is still the one scanned line. The milk exchange is not added either, though
        // the message names just the bread.
        QCOMPARE(f.lines().RecordCount(), 1);
        QCOMPARE(f.dialogs->messages().last(), QStringLiteral("以下商品未能加入销售单，请修改后再确定：\r\n面包"));
    });
    QCOMPARE(f.lines().RecordCount(), 1);
}

// From the keyboard only: F9 to the return grid, "*" edits the line's
// quantity in the line editor (typed, Enter), and Enter in the grid then
// presses "确定(Enter)": the edited line goes to the sale.
void TestReturnExchange::enterInAGridConfirms()
{
    withWindow([&](Tform_return_exchange_item* w) {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->Edit_Enter->setFocus();
        Window_Type_Into(w->Edit_Enter, "B1");
        Window_Key_Into(w->Edit_Enter, Qt::Key_Return);
        QCOMPARE(w->MemDataset_Return->RecordCount(), 1);
        // Inside this window F9 moves to the return grid; in the sales window the same key opened
        // it.
        Window_Key_Into(w->Edit_Enter, Qt::Key_F9);
        QVERIFY(w->DBGrid_Return->hasFocus());
        bool edited = false;
        QTimer::singleShot(0, [&] {
            Tform_edit_sales_item* e = form_edit_sales_item;
            if (!e) return;
            edited = true;
            e->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(e));
            QTRY_COMPARE(QApplication::focusWidget(), e->Edit_Quantity);
            QWidget* box = e->Edit_Quantity;
            // Selects the old quantity, so that the typed -2 replaces it and is not added to its
            // digits.
            Window_Key_Into(box, Qt::Key_A, Qt::ControlModifier);
            Window_Type_Into(box, "-2");
            Window_Key_Into(box, Qt::Key_Return);
            if (form_edit_sales_item) e->BitBtn_CancelClick();
        });
        Window_Key_Into(w->DBGrid_Return, Qt::Key_Asterisk);
        QVERIFY(edited);
        QVERIFY(!form_edit_sales_item);
        QCOMPARE(w->MemDataset_Return->FieldByName(SHU_LIANG)->AsFloat(), -2.0);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Sent to whichever widget has the focus after the editor closed, so the test does not
        // assume that the grid got it back.
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_F9);
        QTRY_VERIFY(w->DBGrid_Return->hasFocus());
        Window_Key_Into(w->DBGrid_Return, Qt::Key_Return);
        QVERIFY(!w->isVisible());
    });
    // Exactly one line, with the edited quantity: Enter in the grid confirmed the window once.
    QCOMPARE(f.lines().RecordCount(), 1);
    f.lines().First();
    QCOMPARE(f.text(TIAO_MA), QStringLiteral("B1"));
    QCOMPARE(f.real(SHU_LIANG), -2.0);
}

QTEST_MAIN(TestReturnExchange)
#include "test_return_exchange.moc"
