// The sales grid as a view of the open sale: every line reaches the sale
// through a command (a scan, a cell typed into, the line editor, a held sale
// taken back, the return window), and after each step the sale's lines and
// the grid's rows agree; a row written into the grid that is no command of
// the sale changes nothing. The line check is one for every grid: a free
// gift held at any cost comes back whole, a rate beyond 100 is refused on
// any line. Each sale is settled through the payment window and its stored
// rows read back.
#include "checkout/checkout_fixture.h"
#include "checkout/payment_fixture.h"
#include "sales/till_on_main_window.h"
#include "returns/shown_window.h"

#include "checkout/sale_lines.h"
#include "core/unit_money.h"
#include "item_entry/unit_edit_sales_item.h"
#include "returns/unit_return_exchange_item.h"
#include "sales/document_grid.h"
#include "sales/held_orders.h"
#include "sales/sale_line_rows.h"
#include "sales/unit_sales.h"
#include "sales/unit_unhold_order.h"
#include "shell/main_window_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/sale_rows_check.h"
#include "support/window_input.h"

#include <QAction>
#include <QListWidget>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtTest>

using namespace Sale_Line;

namespace {

Currency Money(const QVariant& v) { return Currency::fromVariant(v); }

// One stored line of the last receipt.
struct Stored_Line {
    QString barcode;
    Currency quantity, price, rate, amount, discount;
    QString note;
};

} // namespace

class TestSaleGridView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void scansAndTypedCellsAreCommands();
    void rateBeyond100IsRefused_data();
    void rateBeyond100IsRefused();
    void heldGiftComesBackWhole();
    void returnAndExchangeAreCommandsOfTheSale();
    void documentGridsOfferWhatTheSaleOffers();

private:
    Connection& db() { return Shared_Connection(); }
    int addItem(const QString& code, const QString& price, const QString& cost);
    void openTill();
    void scan(const QString& code);
    void key(int k) { Window_Key_Into(form_sales->Edit_Barcode, Qt::Key(k)); }
    // The grid's rows are the sale's lines, line for line, and the order
    // boxes show its terms.
    void agrees(const char* step);
    // The rows of the receipt just settled, in the order of the sale.
    QList<Stored_Line> storedLines();

    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestSaleGridView::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    // No rounding, two decimals, a rate is percent off; the same item grows
    // its line; selling below cost is refused; no points.
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0, "
                   "XIAN_JIN_DENG_YING_FU=1, FU_SHU_XIAO_SHOU=1, DI_YU_JIN_JIA=0, LEI_JI_SHU_LIANG=1, "
                   "HUI_YUAN_JIA_GE_LEI_XING=0, MO_LING_LEI_XING=0, HUO_BI_GE_SHI='0.00', ZHE_KOU_LEI_XING=0, JI_FEN_BI=0");
    Prepare_Test_Till(db());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    QDir(Program_Path(QStringLiteral("orders"))).removeRecursively();
    Payment_Done = false;
}

void TestSaleGridView::cleanup()
{
    m_dialogs.reset();
    m_main.reset();
}

int TestSaleGridView::addItem(const QString& code, const QString& price, const QString& cost)
{
    const int id = Next_Generator_Id(db(), QStringLiteral("SHANG_PIN_BIAO"));
    Sql_Exec(db(),
             "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, JIN_JIA, KU_CUN_SHU_LIANG, "
             "XIAO_SHOU_SHU_LIANG, DAN_WEI, ZHUANG_TAI, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG) "
             "values (?,?,?,?,?,100,0,'个',1,1,1,1)",
             {id, code, QStringLiteral("商品") + code, price, cost});
    return id;
}

void TestSaleGridView::openTill()
{
    Load_Global_Settings();
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    QVERIFY(form_sales);
}

void TestSaleGridView::scan(const QString& code)
{
    form_sales->Edit_Barcode->setText(code);
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
}

void TestSaleGridView::agrees(const char* step)
{
    const Tform_sales* s = form_sales;
    QVERIFY2(Sale_Rows_Disagreement(*s).isEmpty(),
             qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(step), Sale_Rows_Disagreement(*s))));
    // Row by row, the figures a cashier reads.
    const QList<Order_Money_Line>& lines = s->Open_Sale_Model().lines;
    TMemDataset* rows = s->MemDataset_Sales;
    QCOMPARE(rows->RecordCount(), int(lines.size()));
    for (int r = 0; r < lines.size(); ++r)
        rows->WithViewRow(r, [&] {
            const Order_Money_Line shown = Sale_Line_Of_Row(*rows);
            QCOMPARE(shown.barcode, lines[r].barcode);
            QCOMPARE(shown.quantity, lines[r].quantity);
            QCOMPARE(shown.price, lines[r].price);
            QCOMPARE(shown.amount, lines[r].amount);
        });
    // The grid's cursor stands on the sale's current line.
    QCOMPARE(rows->RecNo() - 1, s->Open_Sale_Model().currentLine);
}

QList<Stored_Line> TestSaleGridView::storedLines()
{
    const int number = Int_Value(db(), "select max(LIU_SHUI_HAO) from ZHI_FU_BIAO where YE_WU_LEI_XING=0");
    QSqlQuery q = Sql_Exec(db(),
                           "select TIAO_MA, SHU_LIANG, SHOU_JIA, ZHE_KOU_LV, SHI_SHOU_JIN_E, ZHE_KOU_JIN_E, BEI_ZHU1 "
                           "from XIAO_SHOU_BIAO where LIU_SHUI_HAO=? order by ID",
                           {number});
    QList<Stored_Line> out;
    while (q.next())
        out << Stored_Line{q.value(0).toString(), Money(q.value(1)), Money(q.value(2)), Money(q.value(3)),
                           Money(q.value(4)), Money(q.value(5)), q.value(6).toString()};
    return out;
}

void TestSaleGridView::scansAndTypedCellsAreCommands()
{
    addItem("A1", "10", "1");
    const int bread = addItem("C1", "10", "1");
    // Three loaves or more at 8.00 each.
    Sql_Exec(db(), "insert into DUO_JI_JIA_GE_BIAO (ID, ID1, SHU_LIANG, JIA_GE) values (?,?,3,8)",
             {Next_Generator_Id(db(), QStringLiteral("DUO_JI_JIA_GE_BIAO")), bread});
    openTill();
    Tform_sales* s = form_sales;
    TMemDataset* rows = s->MemDataset_Sales;

    scan("A1");
    agrees("scan A1");
    scan("C1");
    agrees("scan C1");
    // Back on the apple's line, the bread scanned again grows the bread's
    // line, found in the sale.
    key(Qt::Key_Up);
    QCOMPARE(s->Open_Sale_Model().currentLine, 0);
    scan("C1");
    agrees("scan C1 again");
    QCOMPARE(int(s->Open_Sale_Model().lines.size()), 2);
    QCOMPARE(s->Open_Sale_Model().lines[1].quantity, M("2"));
    QCOMPARE(s->Open_Sale_Model().currentLine, 1);

    // A quantity typed into the bread's cell: the sale's command, which
    // prices the line by its quantity breaks (3 x 8.00).
    QVERIFY(rows->SetViewValue(1, rows->FieldByName(QLatin1String(SHU_LIANG))->Index(), 3.0));
    agrees("quantity typed");
    QCOMPARE(s->Open_Sale_Model().lines[1].price, M("8"));
    QCOMPARE(s->Open_Sale_Model().lines[1].amount, M("24"));
    QCOMPARE(s->Edit_Total->text(), QStringLiteral("34.00"));

    // A row appended into the grid by hand is no line of the sale.
    const QList<Order_Money_Line> before = s->Open_Sale_Model().lines;
    rows->Append();
    rows->FieldByName(QLatin1String(TIAO_MA))->SetAsString(QStringLiteral("X9"));
    rows->FieldByName(QLatin1String(SHU_LIANG))->SetAsFloat(1);
    rows->FieldByName(QLatin1String(SHOU_JIA))->SetAsFloat(99);
    rows->FieldByName(QLatin1String(SHI_SHOU_JIN_E))->SetAsFloat(99);
    QVERIFY(!rows->Post());
    agrees("row appended by hand");
    QCOMPARE(int(s->Open_Sale_Model().lines.size()), 2);
    QCOMPARE(s->Open_Sale_Model().lines[1].amount, before[1].amount);
    QCOMPARE(s->Edit_Total->text(), QStringLiteral("34.00"));
    QVERIFY(m_dialogs->messages().isEmpty());

    // A rate beyond 100 typed into the apple's cell: refused, the row and
    // the sale as they were.
    QVERIFY(!rows->SetViewValue(0, rows->FieldByName(QLatin1String(ZHE_KOU_LV))->Index(), 131.0));
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("打折比率不能超过100。")});
    agrees("rate refused");
    QCOMPARE(s->Open_Sale_Model().lines[0].rate, Currency());
    QCOMPARE(s->Open_Sale_Model().lines[0].price, M("10"));

    // The apple's row deleted by hand: the line leaves the sale.
    rows->First();
    QVERIFY(rows->Delete());
    agrees("row deleted");
    QCOMPARE(int(s->Open_Sale_Model().lines.size()), 1);
    QCOMPARE(s->Edit_Total->text(), QStringLiteral("24.00"));

    QCOMPARE(Checkout_With_Enter(), QStringLiteral("24.00"));
    const QList<Stored_Line> stored = storedLines();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].barcode, QStringLiteral("C1"));
    QCOMPARE(stored[0].quantity, M("3"));
    QCOMPARE(stored[0].price, M("8"));
    QCOMPARE(stored[0].amount, M("24"));
}

void TestSaleGridView::rateBeyond100IsRefused_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("rounding");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("rate");
    // Rounding type 0 rounds a total to the cent; type 6 rounds nothing.
    QTest::newRow("a cent, 131 off") << "0.00" << 0 << "0.01" << "131";
    QTest::newRow("a cent, 150 off") << "0.00" << 0 << "0.01" << "150";
    QTest::newRow("a tenth of a cent, 131 off") << "0.000" << 6 << "0.001" << "131";
}

void TestSaleGridView::rateBeyond100IsRefused()
{
    QFETCH(QString, format);
    QFETCH(int, rounding);
    QFETCH(QString, price);
    QFETCH(QString, rate);
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set HUO_BI_GE_SHI=?, MO_LING_LEI_XING=?, DI_YU_JIN_JIA=1",
             {format, rounding});
    addItem("P1", price, "0");
    openTill();
    Tform_sales* s = form_sales;
    scan("P1");
    agrees("scan");
    // "/" opens the line editor on the rate; the rate typed, Enter.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        Tform_edit_sales_item* d = form_edit_sales_item;
        if (!d) return;
        shown = true;
        d->Edit_Discount_Rate->setFocus();
        d->Edit_Discount_Rate->selectAll();
        Window_Type_Into(d->Edit_Discount_Rate, rate);
        QCoreApplication::processEvents();   // a person's pause before Enter
        Window_Key_Into(d->Edit_Discount_Rate, Qt::Key_Return);
        if (form_edit_sales_item == d && d->isVisible()) Window_Click(d->BitBtn_Cancel);
    });
    s->Edit_Barcode->clear();
    s->Edit_Barcode->setFocus();
    Window_Key_Into(s->Edit_Barcode, '/');
    QCoreApplication::processEvents();
    QVERIFY(shown);
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("打折比率不能超过100。")});
    agrees("rate refused");
    const Order_Money_Line& line = s->Open_Sale_Model().lines.value(0);
    QCOMPARE(line.price, Currency::fromString(price));
    QCOMPARE(line.rate, Currency());

    const QString due = Format_Money(format, Currency::fromString(price));
    QCOMPARE(Checkout_With_Enter(), due);
    const QList<Stored_Line> stored = storedLines();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].price, Currency::fromString(price));
    QCOMPARE(stored[0].rate, Currency());
    QCOMPARE(stored[0].amount, Currency::fromString(price));
    QCOMPARE(Money_Value(db(), "select YING_SHOU_JIN_E from ZHI_FU_BIAO where YE_WU_LEI_XING=0"),
             Currency::fromString(price));
}

void TestSaleGridView::heldGiftComesBackWhole()
{
    // The gift's item cost 5.00; selling below cost is refused, a free gift
    // is not.
    addItem("A1", "20", "1");
    addItem("G1", "10", "5");
    openTill();
    Tform_sales* s = form_sales;
    scan("A1");
    scan("G1");
    s->MenuItem_Set_Gift->trigger();
    Wait_For_Openings();
    agrees("gift");
    QCOMPARE(s->Edit_Total->text(), QStringLiteral("20.00"));
    const QList<Order_Money_Line> held = s->Open_Sale_Model().lines;

    // F7 holds the sale under a name, F8 takes it back, Enter confirms.
    m_dialogs->answerInput(QStringLiteral("礼品单"));
    key(Qt::Key_F7);
    QVERIFY(s->Open_Sale_Model().lines.isEmpty());
    agrees("held");
    QVERIFY(QFile::exists(Held_Order_Path(QStringLiteral("礼品单"))));
    Run_On_Shown_Window(
        form_unhold_order, std::function<void(Tform_unhold_order*)>([](Tform_unhold_order* w) {
            // The preview shows the held lines, the gift among them.
            QCOMPARE(w->MemDataset_Unhold_Order->RecordCount(), 2);
            Window_Key_Into(w->ListBox_Hold_Orders, Qt::Key_Return);
        }),
        [this] { key(Qt::Key_F8); });
    QCOMPARE(m_dialogs->messages(), QStringList());
    agrees("taken back");
    const QList<Order_Money_Line>& back = s->Open_Sale_Model().lines;
    QCOMPARE(back.size(), held.size());
    for (int i = 0; i < held.size(); ++i) {
        QCOMPARE(back[i].barcode, held[i].barcode);
        QCOMPARE(back[i].quantity, held[i].quantity);
        QCOMPARE(back[i].price, held[i].price);
        QCOMPARE(back[i].amount, held[i].amount);
        QCOMPARE(back[i].note, held[i].note);
    }
    QVERIFY(!QFile::exists(Held_Order_Path(QStringLiteral("礼品单"))));

    QCOMPARE(Checkout_With_Enter(), QStringLiteral("20.00"));
    const QList<Stored_Line> stored = storedLines();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1].barcode, QStringLiteral("G1"));
    QCOMPARE(stored[1].price, Currency());
    QCOMPARE(stored[1].amount, Currency());
    QCOMPARE(stored[1].discount, M("10"));
    QCOMPARE(stored[1].note, QStringLiteral("+"));
}

void TestSaleGridView::returnAndExchangeAreCommandsOfTheSale()
{
    addItem("A1", "20", "1");
    addItem("B1", "15", "1");
    addItem("M1", "25", "1");
    openTill();
    Tform_sales* s = form_sales;
    scan("A1");
    agrees("scan");
    // F9: a bread comes back, a milk goes instead; each grid is a view of
    // its own lines.
    Run_On_Shown_Window(
        form_return_exchange_item, std::function<void(Tform_return_exchange_item*)>([](Tform_return_exchange_item* w) {
            w->Edit_Enter->setFocus();
            Window_Type_Into(w->Edit_Enter, QStringLiteral("B1"));
            Window_Key_Into(w->Edit_Enter, Qt::Key_Return);
            w->Edit_Enter1->setFocus();
            Window_Type_Into(w->Edit_Enter1, QStringLiteral("M1"));
            Window_Key_Into(w->Edit_Enter1, Qt::Key_Return);
            for (Document_Grid_Controller* g : {w->Return_Grid, w->Exchange_Grid}) {
                TMemDataset* rows = g == w->Return_Grid ? w->MemDataset_Return : w->MemDataset_Exchange;
                QCOMPARE(rows->RecordCount(), int(g->Lines().size()));
                QCOMPARE(rows->RecordCount(), 1);
                rows->First();
                QCOMPARE(Sale_Line_Of_Row(*rows).quantity, g->Lines()[0].quantity);
            }
            QCOMPARE(w->Return_Grid->Lines()[0].quantity, M("-1"));
            // "+" in the empty return box counts one more back: a command
            // of the return grid's lines.
            w->Edit_Enter->setFocus();
            Window_Key_Into(w->Edit_Enter, '+');
            QCOMPARE(w->Return_Grid->Lines()[0].quantity, M("-2"));
            w->MemDataset_Return->First();
            QCOMPARE(w->MemDataset_Return->FieldByName(QLatin1String(SHU_LIANG))->AsFloat(), -2.0);
            // Enter in the empty box confirms.
            Window_Key_Into(w->Edit_Enter, Qt::Key_Return);
        }),
        [this] { key(Qt::Key_F9); });
    agrees("returned and exchanged");
    const QList<Order_Money_Line>& lines = s->Open_Sale_Model().lines;
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1].barcode, QStringLiteral("B1"));
    QCOMPARE(lines[1].quantity, M("-2"));
    QCOMPARE(lines[2].barcode, QStringLiteral("M1"));
    QCOMPARE(lines[2].quantity, M("1"));
    // 20 - 2 x 15 + 25
    QCOMPARE(s->Edit_Total->text(), QStringLiteral("15.00"));

    QCOMPARE(Checkout_With_Enter(), QStringLiteral("15.00"));
    const QList<Stored_Line> stored = storedLines();
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[1].quantity, M("-2"));
    QCOMPARE(stored[1].amount, M("-30"));
    QCOMPARE(stored[2].amount, M("25"));
    QCOMPARE(Money_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where TIAO_MA='B1'"), M("102"));
}

void TestSaleGridView::documentGridsOfferWhatTheSaleOffers()
{
    // A cashier who may not give gifts: the sales window offers no gift
    // commands, and neither do the return and exchange grids.
    Sql_Exec(db(), "update YUAN_GONG_BIAO set Q_SHE_WEI_ZENG_PIN=0 where DAI_MA='admin'");
    openTill();
    Tform_sales* s = form_sales;
    QVERIFY(!s->MenuItem_Set_Gift->isVisible());
    QVERIFY(s->MenuItem_Edit_Price->isVisible());
    bool looked = false;
    Run_On_Shown_Window(
        form_return_exchange_item, std::function<void(Tform_return_exchange_item*)>([&looked](Tform_return_exchange_item* w) {
            for (Document_Grid_Controller* g : {w->Return_Grid, w->Exchange_Grid}) {
                QVERIFY(!g->Action(Grid_Command::Set_Gift)->isVisible());
                QVERIFY(!g->Action(Grid_Command::Cancel_Gift)->isVisible());
                QVERIFY(g->Action(Grid_Command::Edit_Price)->isVisible());
                QVERIFY(g->Action(Grid_Command::Edit_Quantity)->isVisible());
            }
            looked = true;
        }),
        [this] { key(Qt::Key_F9); });
    QVERIFY(looked);
    QVERIFY(s->Open_Sale_Model().lines.isEmpty());
}

QTEST_MAIN(TestSaleGridView)
#include "test_sale_grid_view.moc"
