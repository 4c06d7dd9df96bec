// The first scans at a till, on the real main window and the real message
// boxes: the till opened from the home panel, the menu or the tool bar takes
// a barcode scanned at once; a scan that arrives while "找不到此商品。" is up
// is rung up once the message is closed; the first sale of a new shop asks
// the shop name and the till number, rings the scan up afterwards, and takes
// no scanner burst as an answer.
//
// A scanner types a barcode and Enter within milliseconds (QTest::keyClicks
// at once); a person types with pauses and reads a box before answering it.
#include "sales/till_on_main_window.h"

#include "core/dialogs.h"
#include "support/dialog_guard.h"
#include "core/unit_money.h"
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

// Where a key goes: the control with the focus, else that of the box in front.
QWidget* Key_Target()
{
    if (QWidget* w = QApplication::focusWidget()) return w;
    QWidget* box = QApplication::activeModalWidget();
    if (box && box->focusWidget()) return box->focusWidget();
    return box;
}

// A person answers a box: first reads it, then types with pauses.
void Read_The_Box() { QTest::qWait(Key_Burst_Guard::Open_Guard_Ms + 100); }
void Type_By_Hand(const QString& text)
{
    for (const QChar c : text) {
        QTest::keyClicks(Key_Target(), QString(c));
        QTest::qWait(80);
    }
}
void Press_By_Hand(Qt::Key key)
{
    QTest::qWait(80);
    QTest::keyClick(Key_Target(), key);
}
// A scanner: the barcode and Enter at once.
void Scan(const QString& code)
{
    QWidget* target = Key_Target();
    QTest::keyClicks(target, code);
    QTest::keyClick(Key_Target(), Qt::Key_Return);
}

// The real boxes that come up while it lives, one step each, in order: each
// step gets the box (the modal window in front) once it shows. A step may
// open the next box (its Enter closes one and the next comes up): that box's
// step runs inside it. Steps left over fail the test, and so does a box
// beyond the steps (it is closed). Before and after, a box fails the test
// through the tests' dialog guard.
class Box_Script {
public:
    using Step = std::function<void(QWidget* box)>;
    explicit Box_Script(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    int left() const { return int(m_steps.size()); }
    QStringList seen;   // "caption|text" of every box stepped on

private:
    void look()
    {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || m_handled.contains(box) || !box->isVisible()) return;
        m_handled << box;
        QString text;
        if (auto* m = qobject_cast<QMessageBox*>(box)) text = m->text();
        if (auto* i = qobject_cast<QInputDialog*>(box)) text = i->labelText();
        seen << box->windowTitle() + QLatin1Char('|') + text;
        if (m_steps.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("a box beyond the script: ") + seen.last()), __FILE__, __LINE__);
            box->close();
            return;
        }
        QApplication::setActiveWindow(box);
        (void)QTest::qWaitForWindowActive(box, 100);
        Step step = m_steps.takeFirst();
        step(box);
    }
    RealDialogs m_real;
    QList<Step> m_steps;
    QTimer m_timer;
    QList<QPointer<QWidget>> m_handled;
};

QString Input_Text(QWidget* box)
{
    auto* i = qobject_cast<QInputDialog*>(box);
    return i ? i->textValue() : QStringLiteral("<no input box>");
}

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
    QVERIFY(form_home);
    form_home->SpeedButton_Items->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S);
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
        QTest::mouseClick(m_main->main->ToolBar1->widgetForAction(sales), Qt::LeftButton);
    }
    QVERIFY(form_sales);
    if (how == "esc") {
        // Esc closes the empty till and S opens it again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        Flush_Deleted_Windows();
        QVERIFY(!form_sales);
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S);
        QVERIFY(form_sales);
    }
    if (how == "home again") {
        // The home panel in front of the till, and S brings the till back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QVERIFY(form_home && form_home->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S);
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
    // How long after the message opened the next scan arrives.
    QTest::addColumn<int>("after");
    QTest::newRow("at once") << 0;
    QTest::newRow("a moment later") << Key_Burst_Guard::Open_Guard_Ms + 300;
}

void TestFirstScan::scanWhileNotFoundIsUp()
{
    QFETCH(int, after);
    pressSOnTheHomePanel();
    QVERIFY(form_sales);
    bool stayedUp = false;
    Box_Script boxes({[&](QWidget* box) {
        QTest::qWait(after);
        Scan(Item_A);
        QTest::qWait(50);
        stayedUp = QApplication::activeModalWidget() == box && box->isVisible();
        // The cashier reads the message and closes it with Enter.
        Read_The_Box();
        Press_By_Hand(Qt::Key_Return);
    }});
    Scan(QStringLiteral("1234567"));
    QTest::qWait(50);
    QCOMPARE(boxes.left(), 0);
    QCOMPARE(boxes.seen, QStringList{QStringLiteral("提示|找不到此商品。")});
    QVERIFY(stayedUp);
    // The burst reached the barcode box once the message was closed.
    QCOMPARE(saleLines(), QStringList{Item_A + " x 1.00"});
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
    // A second item scanned while the question is up: the box stays up and
    // takes none of it.
    auto scanInto = [&](QWidget* box) {
        Read_The_Box();
        Scan(Item_B);
        QTest::qWait(50);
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
    if (emptyFirst) {
        steps << [](QWidget*) {
            Read_The_Box();
            Press_By_Hand(Qt::Key_Return);
        };
        steps << [](QWidget*) {
            Read_The_Box();
            Type_By_Hand(QStringLiteral("01"));
            Press_By_Hand(Qt::Key_Return);
        };
    }
    Box_Script boxes(steps);
    Scan(Item_A);
    QTest::qWait(50);
    QCOMPARE(boxes.left(), 0);
    QStringList asked{QStringLiteral("店铺名称|初次使用前，必须先输入您的店铺名称: "),
                      QStringLiteral("收银台编号|初次使用前，必须先输入当前收银台编号(如01，02等,不收银的电脑请输入00): ")};
    if (emptyFirst)
        asked << QStringLiteral("提示|收银台编号不能为空！")
              << QStringLiteral("收银台编号|初次使用前，必须先输入当前收银台编号(如01，02等,不收银的电脑请输入00): ");
    QCOMPARE(boxes.seen, asked);
    // The burst was no answer: the box stayed up and empty.
    QVERIFY(boxStayed);
    QCOMPARE(boxAfterBurst, QString());
    // The scan that asked is rung up, then the one scanned meanwhile.
    QCOMPARE(saleLines(), (QStringList{Item_A + " x 1.00", Item_B + " x 1.00"}));
    QCOMPARE(form_sales->Edit_Cashier_ID->text(), QString("01"));
    QCOMPARE(TIniFile(Program_Path("Privates\\cashier_id.ini")).ReadString("Cashier", "ID"), QString("01"));
    QCOMPARE(form_sales->Panel_Company_Name->text(), QString("Lucky Shop"));
    QCOMPARE(Sql_Value(db(), "select MING_CHENG from GONG_SI_XIN_XI_BIAO").toString(), QString("Lucky Shop"));
    TMemDataset* ds = form_sales->MemDataset_Sales;
    ds->First();
    QCOMPARE(ds->FieldByName(QStringLiteral("SHOU_YIN_TAI"))->AsString(), QString("01"));
    QCOMPARE(ds->FieldByName(QStringLiteral("GONG_SI_MING_CHENG"))->AsString(), QString("Lucky Shop"));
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
        QTest::keyClicks(Key_Target(), QStringLiteral("6920000000067"));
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
    QTest::qWait(50);
    QCOMPARE(boxes.left(), 0);
    QCOMPARE(boxes.seen, asked);
    QCOMPARE(saleLines(), QStringList{Item_A + " x 1.00"});
    QCOMPARE(form_sales->Edit_Cashier_ID->text(), QString("01"));
    QCOMPARE(TIniFile(Program_Path("Privates\\cashier_id.ini")).ReadString("Cashier", "ID"), QString("01"));
    QCOMPARE(Sql_Value(db(), "select MING_CHENG from GONG_SI_XIN_XI_BIAO").toString(), QString("Lucky Shop"));
    QCOMPARE(form_sales->Panel_Company_Name->text(), QString("Lucky Shop"));
}

QTEST_MAIN(TestFirstScan)
#include "test_first_scan.moc"
