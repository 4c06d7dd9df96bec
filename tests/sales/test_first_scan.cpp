// The first scans at a till, on the real main window and the real message
// boxes: the till opened from the home panel, the menu or the tool bar takes
// a barcode scanned at once; a scan that arrives while "找不到此商品。" is up
// is rung up once the message is closed, and the Esc, Enter and function
// keys behind it reach nothing; the first sale of a new shop asks
// the shop name and the till number, rings the scan up afterwards, and
// refuses a scanner's burst into either question (nothing of it is rung up
// or typed anywhere later).
//
// A scanner types a barcode and Enter within milliseconds (QTest::keyClicks
// at once); a person types with pauses and reads a box before answering it.
#include "sales/till_on_main_window.h"

#include "core/dialogs.h"
#include "core/local_server.h"
#include "support/window_thread_watch.h"
#include "support/box_script.h"
#include "support/window_input.h"
#include "core/unit_money.h"
#include "reports/unit_hand_over.h"
#include "shell/unit_home.h"
#include "widgets/key_burst_guard.h"

#include <QAction>
#include <QLabel>
#include <QInputDialog>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <tuple>

namespace {

const QString Item_A = QStringLiteral("6901234567892");
const QString Item_B = QStringLiteral("6901234567885");

QString Input_Text(QWidget* box) { return Box_Script::Input_Text(box); }

} // namespace

class TestFirstScan : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstScanAfterTheTillOpens_data();
    void firstScanAfterTheTillOpens();
    void scanWhileNotFoundIsUp_data();
    void scanWhileNotFoundIsUp();
    void newShopRingsUpTheFirstScan_data();
    void newShopRingsUpTheFirstScan();
    void newShopRefusesABarcodeAnswer_data();
    void newShopRefusesABarcodeAnswer();
    void anotherTillNamedTheShop_data();
    void anotherTillNamedTheShop();
    void scanIntoTheTillBoxKeepsTheTill();
    void escAfterNotFoundKeepsTheSale();

private:
    Connection& db() { return Shared_Connection(); }
    // The lines of the open sale: "barcode x quantity".
    QStringList saleLines() const;
    // S on the home panel, where a cashier presses it.
    void pressSOnTheHomePanel();
    // A shop that has no name and a till without a number; the till opened.
    void startNewShop();

    std::unique_ptr<MainWindowFixture> m_main;
};

void TestFirstScan::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    QApplication::setActiveWindow(m_main->main);
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set FU_SHU_XIAO_SHOU=1, DI_YU_JIN_JIA=0, LEI_JI_SHU_LIANG=1");
    Prepare_Test_Till(db());
    Add_Test_Item(db(), Item_A, QStringLiteral("1.50"));
    Add_Test_Item(db(), Item_B, QStringLiteral("2.00"));
}

void TestFirstScan::cleanup()
{
    m_main.reset();
}

QStringList TestFirstScan::saleLines() const
{
    QStringList out;
    if (!form_sales) return {QStringLiteral("<no sales window>")};
    TMemDataset* ds = form_sales->MemDataset_Sales;
    if (!ds->Active()) return out;
    for (int r = 0; r < ds->ViewRowCount(); ++r)
        ds->WithViewRow(r, [&] {
            out << ds->FieldByName(QStringLiteral("TIAO_MA"))->AsString() + QStringLiteral(" x ")
                       + Format_Money(QStringLiteral("0.00"), ds->FieldByName(QStringLiteral("SHU_LIANG"))->AsCurrency());
        });
    return out;
}

void TestFirstScan::pressSOnTheHomePanel()
{
    m_main->main->Open_Home_Form();
    Wait_For_Openings();
    QVERIFY(form_home);
    form_home->SpeedButton_Items->setFocus();
    Window_Key_Into(QApplication::focusWidget(), Qt::Key_S);
    Wait_For_Openings();
}

void TestFirstScan::startNewShop()
{
    Sql_Exec(db(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG=''");
    QFile::remove(Program_Path("Privates\\cashier_id.ini"));
    Load_Global_Settings();
    pressSOnTheHomePanel();
    QVERIFY(form_sales);
}

// ---------------------------------------------------------------------------
// The till's first scan
// ---------------------------------------------------------------------------

void TestFirstScan::firstScanAfterTheTillOpens_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("S on the home panel") << "home";
    QTest::newRow("销售开单 in the menu") << "menu";
    QTest::newRow("销售开单 on the tool bar") << "toolbar";
    QTest::newRow("Esc, then S on a running till") << "esc";
    QTest::newRow("Home, then S back to the open till") << "home again";
}

void TestFirstScan::firstScanAfterTheTillOpens()
{
    QFETCH(QString, how);
    if (how == "home" || how == "esc" || how == "home again") pressSOnTheHomePanel();
    if (how == "menu") m_main->main->findChild<QAction*>("MenuItem_Make_Sales")->trigger();
    if (how == "toolbar") {
        QAction* sales = m_main->main->findChild<QAction*>("ToolButton_Sales");
        QVERIFY(sales);
        // The tool bar does not show: its entry's command.
        QVERIFY(m_main->main->ToolBar1->isHidden());
        sales->trigger();
    }
    Wait_For_Openings();
    QVERIFY(form_sales);
    if (how == "esc") {
        // Esc closes the empty till and S opens it again.
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_Escape);
        Flush_Deleted_Windows();
        QVERIFY(!form_sales);
        QVERIFY(QApplication::focusWidget());
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_S);
        Wait_For_Openings();
        QVERIFY(form_sales);
    }
    if (how == "home again") {
        // The home panel in front of the till, and S brings the till back.
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_Home);
        QVERIFY(form_home && form_home->isAncestorOf(QApplication::focusWidget()));
        Window_Key_Into(QApplication::focusWidget(), Qt::Key_S);
        Wait_For_Openings();
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_sales->Edit_Barcode));
    Scan(Item_A);
    QCOMPARE(saleLines(), QStringList{Item_A + " x 1.00"});
    QCOMPARE(form_sales->Edit_Barcode->text(), QString());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_sales->Edit_Barcode));
}

// ---------------------------------------------------------------------------
// A scan while "找不到此商品。" is up
// ---------------------------------------------------------------------------

void TestFirstScan::scanWhileNotFoundIsUp_data()
{
    // How long after the message opened the next scan arrives, and the keys
    // that come in right behind it (pressed before the message could be
    // read: none of them may reach the till or the main window).
    QTest::addColumn<int>("after");
    QTest::addColumn<QList<int>>("then");
    QTest::newRow("at once") << 0 << QList<int>();
    QTest::newRow("a moment later") << Key_Burst_Guard::Open_Guard_Ms + 300 << QList<int>();
    const QList<int> commands{Qt::Key_Escape, Qt::Key_Return, Qt::Key_F5, Qt::Key_F12};
    QTest::newRow("at once, then Esc, Enter, F5, F12") << 0 << commands;
    QTest::newRow("a moment later, then Esc, Enter, F5, F12") << Key_Burst_Guard::Open_Guard_Ms + 300 << commands;
}

void TestFirstScan::scanWhileNotFoundIsUp()
{
    QFETCH(int, after);
    QFETCH(QList<int>, then);
    pressSOnTheHomePanel();
    QVERIFY(form_sales);
    bool stayedUp = false;
    Box_Script boxes({[&](QWidget* box) {
        QTest::qWait(after);
        Scan(Item_A);
        for (const int key : then) Window_Key_Into(Key_Target(), Qt::Key(key));
        Deliver_Posted();
        stayedUp = QApplication::activeModalWidget() == box && box->isVisible();
        // The cashier reads the message and closes it with Enter.
        Read_The_Box();
        Press_By_Hand(Qt::Key_Return);
    }});
    Scan(QStringLiteral("1234567"));
    Deliver_Posted();
    QCOMPARE(boxes.left(), 0);
    QCOMPARE(boxes.seen, QStringList{QStringLiteral("提示|找不到此商品。")});
    QVERIFY(stayedUp);
    // The burst reached the barcode box once the message was closed, and
    // nothing else reached anything: the till and the program go on.
    QCOMPARE(saleLines(), QStringList{Item_A + " x 1.00"});
    QVERIFY(form_sales && form_sales->isVisible());
    QVERIFY(m_main->main->isVisible());
    QCOMPARE(form_sales->Edit_Barcode->text(), QString());
    // And the till goes on as before, from the barcode box.
    QApplication::setActiveWindow(m_main->main);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_sales->Edit_Barcode));
    Scan(Item_B);
    QCOMPARE(saleLines(), (QStringList{Item_A + " x 1.00", Item_B + " x 1.00"}));
}

// ---------------------------------------------------------------------------
// The first sale of a new shop
// ---------------------------------------------------------------------------

void TestFirstScan::newShopRingsUpTheFirstScan_data()
{
    // The question a second scan arrives at, and whether the cashier first
    // presses Enter on the empty till-number box.
    QTest::addColumn<QString>("scannedAt");
    QTest::addColumn<bool>("emptyFirst");
    QTest::newRow("both answered") << "till" << false;
    QTest::newRow("Enter on the empty till box first") << "till" << true;
    QTest::newRow("a scan into the shop name box") << "shop" << false;
}

void TestFirstScan::newShopRingsUpTheFirstScan()
{
    QFETCH(QString, scannedAt);
    QFETCH(bool, emptyFirst);
    startNewShop();
    QCOMPARE(form_sales->Panel_Company_Name->text(), QString());

    QString boxAfterBurst = QStringLiteral("<not seen>");
    bool boxStayed = false;
    // A second item scanned while the question is up: refused there, the box
    // stays up and takes none of it.
    auto scanInto = [&](QWidget* box) {
        Read_The_Box();
        Scan(Item_B);
        Deliver_Posted();
        boxStayed = QApplication::activeModalWidget() == box && box->isVisible();
        boxAfterBurst = Input_Text(box);
    };
    QList<Box_Script::Step> steps;
    steps << [&, scannedAt](QWidget* box) {
        if (scannedAt == "shop") scanInto(box);
        else Read_The_Box();
        Type_By_Hand(QStringLiteral("Lucky Shop"));
        Press_By_Hand(Qt::Key_Return);
    };
    if (scannedAt == "shop") steps << Read_And_Enter();
    steps << [&, emptyFirst, scannedAt](QWidget* box) {
        if (scannedAt == "till") scanInto(box);
        else Read_The_Box();
        if (emptyFirst) {
            Press_By_Hand(Qt::Key_Return);
            return;
        }
        Type_By_Hand(QStringLiteral("01"));
        Press_By_Hand(Qt::Key_Return);
    };
    if (scannedAt == "till") steps << Read_And_Enter();
    if (emptyFirst) steps << Read_And_Enter() << Answer_By_Hand(QStringLiteral("01"));
    Box_Script boxes(steps);
    Scan(Item_A);
    Deliver_Posted();
    QCOMPARE(boxes.left(), 0);
    const QString shop = QStringLiteral("店铺名称|初次使用前，必须先输入您的店铺名称: ");
    const QString till = QStringLiteral("收银台编号|初次使用前，必须先输入当前收银台编号(如01，02等,不收银的电脑请输入00): ");
    const QString refused = QStringLiteral("提示|此框不能扫描条码，请用键盘输入。");
    QStringList asked{shop};
    if (scannedAt == "shop") asked << refused;
    asked << till;
    if (scannedAt == "till") asked << refused;
    if (emptyFirst) asked << QStringLiteral("提示|收银台编号不能为空！") << till;
    QCOMPARE(boxes.seen, asked);
    // The burst was no answer: the box stayed up and empty.
    QVERIFY(boxStayed);
    QCOMPARE(boxAfterBurst, QString());
    // The scan that asked is rung up; the one refused is nowhere.
    QCOMPARE(saleLines(), QStringList{Item_A + " x 1.00"});
    QCOMPARE(form_sales->Edit_Barcode->text(), QString());
    QCOMPARE(form_sales->Edit_Cashier_ID->text(), QString("01"));
    QCOMPARE(TIniFile(Program_Path("Privates\\cashier_id.ini")).ReadString("Cashier", "ID"), QString("01"));
    QCOMPARE(form_sales->Panel_Company_Name->text(), QString("Lucky Shop"));
    QCOMPARE(Sql_Value(db(), "select MING_CHENG from GONG_SI_XIN_XI_BIAO").toString(), QString("Lucky Shop"));
    TMemDataset* ds = form_sales->MemDataset_Sales;
    ds->First();
    QCOMPARE(ds->FieldByName(QStringLiteral("SHOU_YIN_TAI"))->AsString(), QString("01"));
    QCOMPARE(ds->FieldByName(QStringLiteral("GONG_SI_MING_CHENG"))->AsString(), QString("Lucky Shop"));
}

void TestFirstScan::anotherTillNamedTheShop_data()
{
    // When the other till (its own connection to the shop's database) names
    // the shop: after this till started and before its first scan, or while
    // this till's question is up; this till the database's machine or not.
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("server");
    QTest::newRow("before the first scan") << "before" << true;
    QTest::newRow("before the first scan, not the server") << "before" << false;
    QTest::newRow("while the question is up") << "asking" << true;
    QTest::newRow("while the question is up, not the server") << "asking" << false;
}

void TestFirstScan::anotherTillNamedTheShop()
{
    QFETCH(QString, when);
    QFETCH(bool, server);
    startNewShop();
    QCOMPARE(form_sales->Panel_Company_Name->text(), QString());
    if (!server)
        TIniFile(Program_Path("Privates\\connection.ini")).WriteString("Connection", "Ip", "192.168.1.20");
    QCOMPARE(Is_Local_Server(), server);
    Connection other(QStringLiteral("other_till"));
    QString error;
    QVERIFY2(other.open(db().params(), &error), qPrintable(error));
    // Another till's statement, made by the test (also from inside a box).
    auto otherTillNames = [&other] {
        const Test_Own_Statements own;
        Sql_Exec(other, "update GONG_SI_XIN_XI_BIAO set MING_CHENG='一号店'");
    };
    if (when == "before") otherTillNames();

    QList<Box_Script::Step> steps;
    if (when == "asking")
        steps << [&](QWidget*) {
            Read_The_Box();
            otherTillNames();
            Type_By_Hand(QStringLiteral("Second Shop"));
            Press_By_Hand(Qt::Key_Return);
        } << Read_And_Enter();
    steps << Answer_By_Hand(QStringLiteral("02"));
    Box_Script boxes(steps);
    Scan(Item_A);
    Deliver_Posted();
    QCOMPARE(boxes.left(), 0);
    const QString shop = QStringLiteral("店铺名称|初次使用前，必须先输入您的店铺名称: ");
    const QString till = QStringLiteral("收银台编号|初次使用前，必须先输入当前收银台编号(如01，02等,不收银的电脑请输入00): ");
    // Named before: no question of the shop; named meanwhile: the shop keeps
    // the other till's name, and this till is told which.
    QStringList asked;
    if (when == "asking") asked << shop << QStringLiteral("提示|其他收银台已输入店铺名称“一号店”，本机使用此名称。");
    asked << till;
    QCOMPARE(boxes.seen, asked);
    QCOMPARE(Sql_Value(other, "select count(*) from GONG_SI_XIN_XI_BIAO").toInt(), 1);
    QCOMPARE(Sql_Value(other, "select MING_CHENG from GONG_SI_XIN_XI_BIAO").toString(), QString("一号店"));
    QCOMPARE(form_sales->Panel_Company_Name->text(), QString("一号店"));
    QCOMPARE(saleLines(), QStringList{Item_A + " x 1.00"});
    TMemDataset* ds = form_sales->MemDataset_Sales;
    ds->First();
    QCOMPARE(ds->FieldByName(QStringLiteral("GONG_SI_MING_CHENG"))->AsString(), QString("一号店"));
    // The till number stays this till's.
    QCOMPARE(TIniFile(Program_Path("Privates\\cashier_id.ini")).ReadString("Cashier", "ID"), QString("02"));
    // No machine file names the shop otherwise.
    QVERIFY(!QFile::exists(Program_Path("settings\\company.ini")));
    other.close();
}

void TestFirstScan::newShopRefusesABarcodeAnswer_data()
{
    // A scanner that types no Enter after the barcode: the digits stay in the
    // box, and the cashier presses Enter.
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the till number") << "till"
                                     << QStringLiteral("收银台编号只能是1到4位数字或字母(如01，02等,不收银的电脑请输入00)，请重新输入。");
    QTest::newRow("the shop name") << "shop" << QStringLiteral("店铺名称不能是条码，请输入您的店铺名称。");
}

void TestFirstScan::newShopRefusesABarcodeAnswer()
{
    QFETCH(QString, question);
    QFETCH(QString, refusal);
    startNewShop();
    auto answer = [](const QString& text) {
        return [text](QWidget*) {
            Read_The_Box();
            Type_By_Hand(text);
            Press_By_Hand(Qt::Key_Return);
        };
    };
    auto barcodeAndEnter = [](QWidget*) {
        Read_The_Box();
        Window_Type_Into(Key_Target(), QStringLiteral("6920000000067"));
        Press_By_Hand(Qt::Key_Return);
    };
    auto readAndClose = [](QWidget*) {
        Read_The_Box();
        Press_By_Hand(Qt::Key_Return);
    };
    QList<Box_Script::Step> steps;
    const QString shopQuestion = QStringLiteral("店铺名称|初次使用前，必须先输入您的店铺名称: ");
    const QString tillQuestion =
        QStringLiteral("收银台编号|初次使用前，必须先输入当前收银台编号(如01，02等,不收银的电脑请输入00): ");
    QStringList asked;
    // The shop name, then the till number; the barcode answer refused and
    // asked again.
    for (const auto& [name, prompt, reply] : {std::tuple{QStringLiteral("shop"), shopQuestion, QStringLiteral("Lucky Shop")},
                                              std::tuple{QStringLiteral("till"), tillQuestion, QStringLiteral("01")}}) {
        if (name == question) {
            steps << barcodeAndEnter << readAndClose;
            asked << prompt << QStringLiteral("提示|") + refusal;
        }
        steps << answer(reply);
        asked << prompt;
    }
    Box_Script boxes(steps);
    Scan(Item_A);
    Deliver_Posted();
    QCOMPARE(boxes.left(), 0);
    QCOMPARE(boxes.seen, asked);
    QCOMPARE(saleLines(), QStringList{Item_A + " x 1.00"});
    QCOMPARE(form_sales->Edit_Cashier_ID->text(), QString("01"));
    QCOMPARE(TIniFile(Program_Path("Privates\\cashier_id.ini")).ReadString("Cashier", "ID"), QString("01"));
    QCOMPARE(Sql_Value(db(), "select MING_CHENG from GONG_SI_XIN_XI_BIAO").toString(), QString("Lucky Shop"));
    QCOMPARE(form_sales->Panel_Company_Name->text(), QString("Lucky Shop"));
}

// ---------------------------------------------------------------------------
// The till box, and Esc on an open sale
// ---------------------------------------------------------------------------

// A barcode scanned into the till box is refused there: the till and its file
// keep their number, both sales of the login are booked under it, and the
// hand-over of the login asks for the cash of both.
void TestFirstScan::scanIntoTheTillBoxKeepsTheTill()
{
    const QString bread = QStringLiteral("6900000000052");
    Add_Test_Item(db(), bread, QStringLiteral("5.00"));
    pressSOnTheHomePanel();
    QVERIFY(form_sales);
    QCOMPARE(form_sales->Edit_Cashier_ID->text(), QString("01"));
    Scan(bread);
    QCOMPARE(Checkout_With_Enter(), QString("5.00"));

    // The cashier clicks into the till box and scans the next item there.
    QApplication::setActiveWindow(m_main->main);
    form_sales->Edit_Cashier_ID->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_sales->Edit_Cashier_ID));
    {
        Box_Script boxes({Read_And_Enter()});
        Scan(Item_A);
        Deliver_Posted();
        QCOMPARE(boxes.left(), 0);
        QCOMPARE(boxes.seen, QStringList{QStringLiteral("提示|此框不能扫描条码，请用键盘输入。")});
    }
    QCOMPARE(form_sales->Edit_Cashier_ID->text(), QString("01"));
    QCOMPARE(TIniFile(Program_Path("Privates\\cashier_id.ini")).ReadString("Cashier", "ID"), QString("01"));
    QCOMPARE(saleLines(), QStringList());   // nothing rung up

    // Back in the barcode box: the next sale.
    QApplication::setActiveWindow(m_main->main);
    form_sales->Edit_Barcode->setFocus(Qt::MouseFocusReason);
    Scan(bread);
    QCOMPARE(Checkout_With_Enter(), QString("5.00"));
    QStringList tills;
    QSqlQuery q = Sql_Exec(db(), "select SHOU_YIN_TAI from ZHI_FU_BIAO order by ID");
    while (q.next()) tills << q.value(0).toString();
    QCOMPARE(tills, (QStringList{"01", "01"}));

    // The hand-over of this login: both sales' cash.
    std::unique_ptr<Tform_hand_over> handOver(new Tform_hand_over);
    form_hand_over = handOver.get();
    QCOMPARE(handOver->ComboBox_Cashier_Id->currentText(), QString("01"));
    handOver->Edit_Start_Time->setText(QStringLiteral("00:00:00"));
    handOver->Edit_End_Time->setText(QStringLiteral("23:59:59"));
    handOver->Recalc_Expected_Cash();
    QCOMPARE(handOver->Edit_YING_JIAO_JIN_E->text(), QStringLiteral("10.00"));
}

// After "找不到此商品。" the barcode box is empty and Esc asks whether to close
// the till over the open sale: Enter, and a second scan's Enter, keep it.
void TestFirstScan::escAfterNotFoundKeepsTheSale()
{
    pressSOnTheHomePanel();
    QVERIFY(form_sales);
    Scan(Item_A);
    QCOMPARE(saleLines(), QStringList{Item_A + " x 1.00"});
    bool noIsDefault = false, stayed = false;
    Box_Script boxes({Read_And_Enter(),   // 找不到此商品。
                      [&](QWidget* box) {
                          auto* question = qobject_cast<QMessageBox*>(box);
                          noIsDefault = question && question->defaultButton() == question->button(QMessageBox::No);
                          Read_The_Box();
                          // The next item scanned while the question is up.
                          Scan(Item_B);
                          Deliver_Posted();
                          stayed = QApplication::activeModalWidget() == box && box->isVisible();
                          Press_By_Hand(Qt::Key_Return);
                      },
                      Read_And_Enter()});   // the refused scan
    Scan(QStringLiteral("1234567"));
    Deliver_Posted();
    QCOMPARE(form_sales->Edit_Barcode->text(), QString());
    // The cashier, back at the till, presses Esc.
    QApplication::setActiveWindow(m_main->main);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_sales->Edit_Barcode));
    Press_By_Hand(Qt::Key_Escape);
    Deliver_Posted();
    Flush_Deleted_Windows();
    QCOMPARE(boxes.left(), 0);
    QCOMPARE(boxes.seen, (QStringList{QStringLiteral("提示|找不到此商品。"),
                                      QStringLiteral("确认|有商品正在销售，确认要关闭当前窗口吗？"),
                                      QStringLiteral("提示|请先用键盘回答提问，扫描的条码不能作为回答。")}));
    QVERIFY(noIsDefault);
    QVERIFY(stayed);
    QVERIFY(form_sales);
    QVERIFY(form_sales->isVisible());
    QCOMPARE(saleLines(), QStringList{Item_A + " x 1.00"});
}

QTEST_MAIN(TestFirstScan)
#include "test_first_scan.moc"
