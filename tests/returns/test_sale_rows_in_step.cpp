// The sales window's open sale and its grid in step: a cashier's long run of
// keys and commands (scans, quantity keys, a gift, a returned line, a gift
// card, deletions, a member, a price type, a promo code, an order discount,
// a rate, typed totals, a note, the line editor, a cell typed into, a return
// from the return window, a shipping fee, the rounding scope, a hold and its
// take-back), and after each step the window's sale read against its rows
// read back and its order terms against the boxes that show them, and the
// boxes against the sale's own sums.
#include "sales/sales_window_fixture.h"
#include "shown_window.h"

#include "item_entry/unit_edit_sales_item.h"
#include "returns/unit_return_exchange_item.h"
#include "sale_model/sale_model.h"
#include "sales/held_orders.h"
#include "sales/unit_unhold_order.h"
#include "core/shop_settings.h"
#include "support/line_figures.h"
#include "support/sale_rows_check.h"
#include "support/window_input.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>

using namespace Sale_Line;

class TestSaleRowsInStep : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void longRunOfKeys();
    void lastLineDeletedLeavesNothingToHold();
    void cellTypedBelowCostChangesNothing();

private:
    // The sale and its rows agree, the boxes show the sale's sums.
    void inStep(const char* step);
    QString money(Currency v) const { return Format_Money(Settings().Money_Format, v); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { Window_Key_Into(f.form->Edit_Barcode, Qt::Key(k), mods); }
    void typeInto(QLineEdit* box, const QString& text);
    void goToLine(int line);   // 0-based, with the arrow keys
    QString total() const { return f.form->Edit_Total->text(); }
    Sales_Window_Fixture f;
};

void TestSaleRowsInStep::initTestCase()
{
    QString error;
    QVERIFY2(f.start(&error), qPrintable(error));
}

void TestSaleRowsInStep::init()
{
    f.reset();
    QDir(Program_Path(QStringLiteral("orders"))).removeRecursively();
    Connection& c = Shared_Connection();
    Sql_Exec(c, "delete from YOU_HUI_MA_BIAO");
    Test_Item a{"A1", "苹果", "100"};
    a.member = "80";
    f.addItem(a);
    Test_Item b{"B1", "电池", "200"};
    b.discountable = 0;
    f.addItem(b);
    const int c1 = f.addItem({"C1", "面包", "10"});
    f.addTier(c1, "3", "8");
    Sql_Exec(c, "insert into LI_PIN_KA_BIAO (ID, KA_HAO, JIN_E, ZHUANG_TAI) values (?,?,?,1)",
             {Next_Generator_Id(c, QStringLiteral("LI_PIN_KA_BIAO")), "GC-1", "50"});
    Sql_Exec(c, "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, ZHUANG_TAI, MIAN_SHUI) values (901, 'M-1', '会员', 1, 0)");
    Sql_Exec(c, "insert into YOU_HUI_MA_BIAO (ID, MING_CHENG, TIAO_JIAN, JIN_E, ZHE_KOU_LV, ZHUANG_TAI) values (?, 'P10', 0, 10, 0, 1)",
             {Next_Generator_Id(c, QStringLiteral("YOU_HUI_MA_BIAO"))});
    f.open();
}

void TestSaleRowsInStep::cleanup() { f.close(); }

void TestSaleRowsInStep::cleanupTestCase() { f.finish(); }

void TestSaleRowsInStep::inStep(const char* step)
{
    const QString differs = Sale_Rows_Disagreement(*f.form);
    QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(step), differs)));
    const Sale_Model& sale = f.form->Open_Sale_Model();
    QCOMPARE(int(sale.lines.size()), f.lines().RecordCount());
    if (sale.lines.isEmpty()) return;
    // The boxes show what the sale's lines come to.
    Currency net, taxes, gross;
    for (const Order_Money_Line& l : sale.lines) {
        net += l.amount;
        gross += l.gross;
        taxes += l.taxes[0] + l.taxes[1] + l.taxes[2];
    }
    const Currency shipping = Text_To_Currency(f.form->Edit_Shipping->text());
    QVERIFY2(total() == money(net + taxes + shipping), step);
    QVERIFY2(f.form->Edit_Subtotal->text() == money(gross), step);
    QVERIFY2(f.form->Edit_SubTotal1->text() == money(net), step);
}

void TestSaleRowsInStep::typeInto(QLineEdit* box, const QString& text)
{
    // The window in front before the click, as a person's click brings it
    // there: the box is entered with what it shows, not with what is typed.
    QVERIFY(QTest::qWaitForWindowActive(box->window()));
    Window_Mouse_Click(box, Qt::LeftButton);
    box->selectAll();
    Window_Type_Into(box, text);
    QCoreApplication::processEvents();   // a person's pause before Enter
    Window_Key_Into(box, Qt::Key_Return);
}

void TestSaleRowsInStep::goToLine(int line)
{
    f.form->Focus_Barcode();
    while (f.lines().RecNo() - 1 > line) key(Qt::Key_Up);
    while (f.lines().RecNo() - 1 < line) key(Qt::Key_Down);
    QCOMPARE(f.lines().RecNo() - 1, line);
}

void TestSaleRowsInStep::longRunOfKeys()
{
    f.scan("A1");
    inStep("scan A1");
    QCOMPARE(total(), QStringLiteral("100.00"));
    f.scan("C1");
    inStep("scan C1");
    QCOMPARE(total(), QStringLiteral("110.00"));
    key(Qt::Key_Plus);
    inStep("+ on C1");
    QCOMPARE(total(), QStringLiteral("120.00"));
    key(Qt::Key_Plus);
    inStep("+ on C1 to its quantity break");
    // Three at the tier's 8.00 each.
    QCOMPARE(total(), QStringLiteral("124.00"));
    key(Qt::Key_Minus);
    inStep("- on C1");
    f.form->MenuItem_Set_Gift->trigger();
    inStep("C1 a gift");
    QCOMPARE(total(), QStringLiteral("100.00"));
    f.form->MenuItem_Cancel_Gift->trigger();
    inStep("C1 no gift");
    const QString withBread = total();
    QVERIFY(withBread != QStringLiteral("100.00"));

    f.scan("B1");
    inStep("scan B1");
    const QString withBattery = total();
    QCOMPARE(Text_To_Currency(withBattery), Text_To_Currency(withBread) + Currency::fromInt(200));
    f.form->MenuItem_Return_Item->trigger();
    inStep("B1 returned");
    QCOMPARE(Text_To_Currency(total()), Text_To_Currency(withBread) - Currency::fromInt(200));
    f.form->MenuItem_Sales_Item->trigger();
    inStep("B1 sold again");
    QCOMPARE(total(), withBattery);

    f.scan("GC-1");
    inStep("gift card");
    QCOMPARE(Text_To_Currency(total()), Text_To_Currency(withBattery) + Currency::fromInt(50));
    f.dialogs->answer(DialogAnswer::Yes);
    key(Qt::Key_Delete);
    inStep("gift card deleted");
    QCOMPARE(total(), withBattery);
    goToLine(1);
    f.dialogs->answer(DialogAnswer::Yes);
    key(Qt::Key_Delete);
    inStep("C1 deleted");
    QCOMPARE(total(), QStringLiteral("300.00"));

    // The member, then the member prices: A1 at 80.00.
    f.form->Edit_Barcode->setText(QStringLiteral("M-1"));
    key(Qt::Key_F2);
    inStep("member found");
    for (int r = 0; r < f.lines().RecordCount(); ++r)
        QCOMPARE(f.form->Open_Sale_Model().lines[r].memberCard, QStringLiteral("M-1"));
    QComboBox* type = f.form->ComboBox_Price_Type;
    type->setFocus();
    while (type->currentIndex() < 1) Window_Key_Into(type, Qt::Key_Down);
    inStep("member prices");
    QCOMPARE(total(), QStringLiteral("280.00"));

    // A total the battery alone is dearer than: refused, nothing changes.
    const QList<Currency> prices{f.form->Open_Sale_Model().lines[0].price, f.form->Open_Sale_Model().lines[1].price};
    typeInto(f.form->Edit_Total, QStringLiteral("100"));
    inStep("typed total refused");
    QCOMPARE(total(), QStringLiteral("280.00"));
    QCOMPARE(f.form->Open_Sale_Model().lines[0].price, prices[0]);
    QCOMPARE(f.form->Open_Sale_Model().lines[1].price, prices[1]);
    // The reason named: what is left for the apple is less than nothing,
    // more than its whole price off.
    QCOMPARE(f.dialogs->entries().last().text, QStringLiteral("打折比率不能超过100。"));

    typeInto(f.form->Edit_Total, QStringLiteral("270"));
    inStep("typed total");
    QCOMPARE(total(), QStringLiteral("270.00"));
    QCOMPARE(f.form->Open_Sale_Model().lines[0].amount, D(70.0));
    QCOMPARE(f.form->Open_Sale_Model().lines[1].amount, D(200.0));

    f.dialogs->answer(DialogAnswer::Yes);
    typeInto(f.form->Edit_Promo_Code, QStringLiteral("P10"));
    inStep("promo code");
    for (const Order_Money_Line& l : f.form->Open_Sale_Model().lines) QCOMPARE(l.promoCode, QStringLiteral("P10"));

    typeInto(f.form->Edit_Discount, QStringLiteral("5"));
    inStep("order discount");
    typeInto(f.form->Edit_Discount_Rate, QStringLiteral("90"));
    inStep("order rate");
    f.form->MenuItem_HuiFu_JinE->trigger();
    inStep("restored");

    // The shipping fee given with Enter and taken off again, the rounding
    // scope from the grid's menu: each a term of the sale that its box or
    // menu item shows.
    typeInto(f.form->Edit_Shipping, QStringLiteral("8"));
    inStep("shipping fee");
    QCOMPARE(f.form->Open_Sale_Model().terms.shipping, Currency::fromInt(8));
    typeInto(f.form->Edit_Shipping, QStringLiteral("0"));
    inStep("no shipping fee");
    QCOMPARE(f.form->Open_Sale_Model().terms.shipping, Currency());
    f.form->MenuItem_Zheng_Ti->trigger();
    inStep("the whole order rounded");
    QVERIFY(!f.form->Open_Sale_Model().terms.perLineRounding);
    f.form->MenuItem_Mei_Xiang->trigger();
    inStep("each line rounded");
    QVERIFY(f.form->Open_Sale_Model().terms.perLineRounding);

    // A note on the current line, a quantity typed into a cell by hand.
    goToLine(0);
    f.dialogs->answerInput(QStringLiteral("加急"));
    f.form->MenuItem26->trigger();
    inStep("note");
    QCOMPARE(f.form->Open_Sale_Model().lines[0].note, QStringLiteral("加急"));
    Run_On_Shown_Window(form_edit_sales_item, std::function<void(Tform_edit_sales_item*)>([](Tform_edit_sales_item* d) {
                            d->Edit_Quantity->setText(QStringLiteral("3"));
                            Window_Key_Into(d->Edit_Quantity, Qt::Key_Return);
                        }),
                        [this] { Window_Type_Into(f.form->Edit_Barcode, QStringLiteral("*")); });
    inStep("quantity through the line editor");
    QCOMPARE(f.form->Open_Sale_Model().lines[0].quantity, D(3.0));
    const int quantity = f.lines().FieldByName(SHU_LIANG)->Index();
    QVERIFY(f.lines().SetViewValue(0, quantity, 2.0));
    inStep("quantity typed into the cell");
    QCOMPARE(f.form->Open_Sale_Model().lines[0].quantity, D(2.0));

    // A return from the return window: one more line on the sale.
    Run_On_Shown_Window(
        form_return_exchange_item,
        std::function<void(Tform_return_exchange_item*)>([&](Tform_return_exchange_item* w) {
            w->Edit_Enter->setText(QStringLiteral("C1"));
            Window_Key_Into(w->Edit_Enter, Qt::Key_Return);
            QCOMPARE(w->MemDataset_Return->RecordCount(), 1);
            w->BitBtn_OKClick();
        }),
        [this] { key(Qt::Key_F9); });
    inStep("a line returned through the return window");
    QCOMPARE(f.lines().RecordCount(), 3);
    QCOMPARE(f.form->Open_Sale_Model().lines[2].quantity, D(-1.0));

    // Held, then taken back: the same lines and the same total.
    const QString before = total();
    const QList<Order_Money_Line> held = f.form->Open_Sale_Model().lines;
    f.dialogs->answerInput(QStringLiteral("午餐"));
    key(Qt::Key_F7);
    inStep("held");
    QCOMPARE(f.lines().RecordCount(), 0);
    QCOMPARE(Held_Order_Names(), QStringList{QStringLiteral("午餐")});
    Run_On_Shown_Window(form_unhold_order, std::function<void(Tform_unhold_order*)>([](Tform_unhold_order* w) {
                            Window_Click(w->BitBtn_OK);
                        }),
                        [this] { key(Qt::Key_F8); });
    inStep("taken back");
    QCOMPARE(f.lines().RecordCount(), held.size());
    for (int r = 0; r < held.size(); ++r) {
        const Order_Money_Line& l = f.form->Open_Sale_Model().lines[r];
        QCOMPARE(l.barcode, held[r].barcode);
        QCOMPARE(l.quantity, held[r].quantity);
        QCOMPARE(l.amount, held[r].amount);
    }
    QCOMPARE(total(), before);
}

void TestSaleRowsInStep::lastLineDeletedLeavesNothingToHold()
{
    f.scan("A1");
    f.scan("B1");
    for (int n = 2; n > 0; --n) {
        f.dialogs->answer(DialogAnswer::Yes);
        key(Qt::Key_Delete);
        inStep("deleted");
        QCOMPARE(int(f.form->Open_Sale_Model().lines.size()), n - 1);
    }
    // Nothing is held: no file with lines already deleted.
    f.dialogs->answerInput(QStringLiteral("空单"));
    key(Qt::Key_F7);
    QVERIFY(Held_Order_Names().isEmpty());
    // The next sale starts from nothing.
    f.scan("C1");
    inStep("next sale");
    QCOMPARE(total(), QStringLiteral("10.00"));
}

void TestSaleRowsInStep::cellTypedBelowCostChangesNothing()
{
    // A price typed into the cell below the item's cost (1.00) is the line
    // check's to refuse: the row and the sale stay as they were.
    f.scan("C1");
    f.scan("A1");
    inStep("two lines");
    const int price = f.lines().FieldByName(SHOU_JIA)->Index();
    QVERIFY(!f.lines().SetViewValue(0, price, 0.5));
    inStep("price refused");
    QCOMPARE(f.form->Open_Sale_Model().lines[0].price, D(10.0));
    QCOMPARE(f.dialogs->entries().last().text, Below_Cost_Text(QStringLiteral("C1")));
    QCOMPARE(total(), QStringLiteral("110.00"));
}

QTEST_MAIN(TestSaleRowsInStep)
#include "test_sale_rows_in_step.moc"
