// A till on a Firebird server that comes and goes, driven on the real
// windows (logged in from the main window, the sales window, the payment
// window) with the sale read back from the database:
// - the server killed and started again (same folder and port) while a
//   sale is held: the sale settles after, with no restart of the program;
//   pressed while no server answers, the settle stores nothing, keeps the
//   sale and says where it tried and why (address, port, reason in
//   Chinese); the next sale and the login again (F11) work as well;
// - the server stopped (SIGSTOP) during a settle: the windows go on
//   painting, say that they wait for the server (above the payment window),
//   start nothing of what is pressed meanwhile, and the sale is stored
//   whole after SIGCONT;
// - the server stopped during a scan: the window paints and says above it
//   that it waits; the keys typed meanwhile (the same item again, +,
//   another item, End) act in their order once the line is in, and the
//   sale settles once; Esc stops such a wait (nothing rung up, the code
//   left in the box, what was typed meanwhile nowhere), while the server
//   still answers nothing; a server gone says so, and the scan is rung up
//   once it is back.
// ctest: processors 2
#include "sales/till_on_main_window.h"

#include "core/background_read.h"
#include "core/document.h"
#include "support/box_script.h"
#include "support/notice_watch.h"
#include "support/scripted_dialogs.h"
#include "widgets/app_setup.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <utility>

namespace {

QString settledCount()
{
    return Sql_Value(Shared_Connection(), "select count(*) from ZHI_FU_BIAO where YE_WU_LEI_XING=0").toString();
}

// The notice of a write that waits, when one shows.
QProgressDialog* waitingNotice()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Database_Work_Notice") && w->isVisible())
            return qobject_cast<QProgressDialog*>(w);
    return nullptr;
}

// Whether the notice shows above the window that waits, as Qt reports it:
// a window of its own that belongs to that window (every window manager
// keeps such a window above the one it belongs to), shown, the window in
// front of the program's others. Empty when so; else what is not.
QString noticeAbove(QWidget* notice, QWidget* waiting)
{
    if (!notice || !waiting) return QStringLiteral("no notice or no waiting window");
    QStringList wrong;
    if (notice->parentWidget() != waiting) wrong << QStringLiteral("its parent is not the waiting window");
    if (!notice->isWindow() || !notice->isVisible()) wrong << QStringLiteral("not a window shown");
    if (!notice->windowHandle() || !waiting->window()->windowHandle()
        || notice->windowHandle()->transientParent() != waiting->window()->windowHandle())
        wrong << QStringLiteral("not kept above the waiting window");
    if (QApplication::activeModalWidget() != notice) wrong << QStringLiteral("not the window in front");
    return wrong.join(QStringLiteral("; "));
}

// A wait looked at from its own loop, every 10 ms: once the waiting notice
// shows (and ready() holds), what it says and whether it shows above the
// window that waits; once the loop has turned 20 more times and the notice
// was painted 3 more times, meanwhile() runs (keys pressed while the server
// is stopped; it lets the server go on). A wait whose notice never shows
// lets the server go on after two minutes (and fails the test).
class Scan_Wait_Look : public QObject {
public:
    QString text, over;    // the notice's text; what is wrong with where it shows
    int turns = 0;         // the loop's turns and the notice's paints meanwhile
    int paints = 0;
    bool seen = false;

    Scan_Wait_Look(std::function<bool()> ready, std::function<QWidget*()> waiting, std::function<void()> meanwhile,
              std::function<void()> letGo)
    {
        m_look.setInterval(10);
        connect(&m_look, &QTimer::timeout, this, [=, this] {
            if (!ready()) return;
            if (!waitingNotice()) {
                if (m_limit.isValid() && m_limit.elapsed() > 120000) letGo();
                return;
            }
            if (m_turnsAtNotice < 0) {
                text = waitingNotice()->labelText();
                over = noticeAbove(waitingNotice(), waiting());
                m_turnsAtNotice = m_watch.turns;
                m_paintsAtNotice = m_watch.paints;
                return;
            }
            if (m_watch.turns < m_turnsAtNotice + 20 || m_watch.paints < m_paintsAtNotice + 3) return;
            m_look.stop();
            turns = m_watch.turns - m_turnsAtNotice;
            paints = m_watch.paints - m_paintsAtNotice;
            seen = true;
            meanwhile();
        });
    }
    void start()
    {
        m_limit.start();
        m_look.start();
    }
    void stop() { m_look.stop(); }

private:
    Loop_Watch m_watch;
    QTimer m_look;
    QElapsedTimer m_limit;
    int m_turnsAtNotice = -1, m_paintsAtNotice = 0;
};

} // namespace

class TestServerComesAndGoes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void killedAndStartedAgainWithASaleHeld_data();
    void killedAndStartedAgainWithASaleHeld();
    void loginAgainAfterTheServerCameBack();
    void stoppedDuringASettle();
    void stoppedDuringAScan();
    void escStopsAScanThatWaits();
    void scanWhileNoServerAnswers();
    void settleWhoseCommitWasCutIsStoredOnce();

private:
    Connection& db() { return Shared_Connection(); }
    void scan(const QString& code);
    // A scanner's keys and Enter, the till in front.
    void scanLikeAScanner(const QString& code);
    void lastSaleIsWhole(int quantity, int due);
    QString noServerText() const;

    std::unique_ptr<FirebirdServerFixture> m_server;
    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    int m_item = 0;
    int m_other = 0;
};

void TestServerComesAndGoes::initTestCase()
{
    m_server = std::make_unique<FirebirdServerFixture>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY2(m_server->createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    m_main = std::make_unique<MainWindowFixture>(MainWindowFixture::None);
    Use_Server_Database(*m_server, QStringLiteral("shop.fdb"));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    QCOMPARE(m_dialogs->texts(), QStringList());
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0, "
                   "MO_LING_LEI_XING=0, LEI_JI_SHU_LIANG=1");
    Prepare_Test_Till(db());
    m_item = Add_Test_Item(db(), QStringLiteral("6901"), QStringLiteral("10"));
    m_other = Add_Test_Item(db(), QStringLiteral("6902"), QStringLiteral("5"));
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QCoreApplication::processEvents();
    QVERIFY(form_sales);
}

void TestServerComesAndGoes::cleanupTestCase()
{
    if (m_server) m_server->resume();
    m_dialogs.reset();
    m_main.reset();
    m_server.reset();
}

void TestServerComesAndGoes::init()
{
    QVERIFY(m_server->running());
    QVERIFY(form_sales);
    form_sales->Clear_Sale();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestServerComesAndGoes::scan(const QString& code)
{
    form_sales->Edit_Barcode->setText(code);
    QTest::keyClick(form_sales->Edit_Barcode, Qt::Key_Return);
}

void TestServerComesAndGoes::scanLikeAScanner(const QString& code)
{
    // At the till: its window in front, the barcode box focused. The live
    // hit list of what is typed by hand is not what is looked at here.
    QApplication::setActiveWindow(m_main->main);
    form_sales->Edit_Barcode->setFocus();
    const bool suggest = std::exchange(Change_Settings().Smart_Suggest, false);
    QTest::keyClicks(form_sales->Edit_Barcode, code);
    QTest::keyClick(form_sales->Edit_Barcode, Qt::Key_Return);
    Change_Settings().Smart_Suggest = suggest;
}

// The sale stored last: one payment row and one line of the test item
// (scanned quantity times), the amount due as paid.
void TestServerComesAndGoes::lastSaleIsWhole(int quantity, int due)
{
    const int number = Sql_Value(db(), "select max(LIU_SHUI_HAO) from ZHI_FU_BIAO").toInt();
    QCOMPARE(Sql_Value(db(), "select count(*) from ZHI_FU_BIAO where LIU_SHUI_HAO=?", {number}).toInt(), 1);
    QCOMPARE(Sql_Value(db(), "select count(*) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {number}).toInt(), 1);
    QCOMPARE(Currency::fromVariant(Sql_Value(db(), "select SHU_LIANG from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {number})),
             Currency::fromInt(quantity));
    QCOMPARE(Currency::fromVariant(Sql_Value(db(), "select YING_SHOU_JIN_E from ZHI_FU_BIAO where LIU_SHUI_HAO=?", {number})),
             Currency::fromInt(due));
}

QString TestServerComesAndGoes::noServerText() const
{
    return QStringLiteral("与数据库的连接已中断：连不上数据库服务器 127.0.0.1，端口 %1（服务器拒绝连接，该端口上没有运行数据库服务）。"
                          "请检查网络和数据库服务器，服务器恢复后再试即可，不用重新启动程序。")
        .arg(m_server->port());
}

void TestServerComesAndGoes::killedAndStartedAgainWithASaleHeld_data()
{
    QTest::addColumn<bool>("pressedWhileDown");
    QTest::newRow("settled once the server is back") << false;
    QTest::newRow("pressed while no server answers, then settled") << true;
}

void TestServerComesAndGoes::killedAndStartedAgainWithASaleHeld()
{
    QFETCH(bool, pressedWhileDown);
    const QString before = settledCount();
    const QString stockBefore = Sql_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {m_item}).toString();
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6901"));
    QCOMPARE(form_sales->Edit_Total->text(), QStringLiteral("20.00"));
    QCOMPARE(m_dialogs->texts(), QStringList());
    m_server->killNow();
    QString error;
    if (pressedWhileDown) {
        // The checkout key: nothing stored, the sale kept, and the message
        // says where the connection was tried and why it failed.
        Payment_Done = false;
        form_sales->Edit_Barcode->clear();
        QTest::keyClick(form_sales->Edit_Barcode, Qt::Key_Return);
        Flush_Deleted_Windows();
        QVERIFY(!Payment_Done);
        QVERIFY(!form_payment);
        QCOMPARE(m_dialogs->messages(), QStringList{noServerText()});
        QCOMPARE(form_sales->Edit_Total->text(), QStringLiteral("20.00"));
        QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 1);
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }
    QVERIFY2(m_server->restart(&error), qPrintable(error));
    // The kept sale settles on the first press, without a word.
    QCOMPARE(Checkout_With_Enter(), QStringLiteral("20.00"));
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(settledCount().toInt(), before.toInt() + 1);
    lastSaleIsWhole(2, 20);
    QCOMPARE(Currency::fromVariant(Sql_Value(db(), "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?", {m_item})),
             Currency::fromVariant(stockBefore) - Currency::fromInt(2));
    // The next sale, from its first scan.
    scan(QStringLiteral("6901"));
    QCOMPARE(Checkout_With_Enter(), QStringLiteral("10.00"));
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(settledCount().toInt(), before.toInt() + 2);
}

void TestServerComesAndGoes::loginAgainAfterTheServerCameBack()
{
    m_server->killNow();
    QString error;
    QVERIFY2(m_server->restart(&error), qPrintable(error));
    // Logging in again is the first command after the server came back.
    bool shown = false;
    Drive_Next_Login(QStringLiteral("admin"), QStringLiteral("907"), [&](Tform_login*) { shown = true; });
    Press_Main_Window_Key(m_main->main, Qt::Key_F11);
    QVERIFY(shown);
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
    const QString before = settledCount();
    scan(QStringLiteral("6901"));
    QCOMPARE(Checkout_With_Enter(), QStringLiteral("10.00"));
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(settledCount().toInt(), before.toInt() + 1);
}

void TestServerComesAndGoes::stoppedDuringASettle()
{
    const QString before = settledCount();
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6901"));
    QCOMPARE(form_sales->Edit_Total->text(), QStringLiteral("30.00"));
    // The server stops at the settle's first statement, sent off the
    // window's thread.
    QThread* windows = QThread::currentThread();
    std::atomic<bool> armed{true}, stopped{false};
    Set_Sql_Statement_Observer([&](const QString&, int) {
        if (QThread::currentThread() == windows || !armed.exchange(false)) return;
        m_server->pause();
        stopped = true;
    });
    const int heldOrders = QDir(Program_Path(QStringLiteral("orders"))).entryList(QDir::Files).size();
    bool ran = false;
    Payment_Done = false;
    // The notice shows, paints and the loop turns while the server is
    // stopped; then keys are pressed and the server goes on.
    Scan_Wait_Look look(
        [&] { return form_payment && stopped.load(); }, [] { return static_cast<QWidget*>(form_payment); },
        [&] {
            // What is pressed meanwhile starts nothing: a second settle and
            // the cancel in the payment window, the hold of the sales window.
            Tform_payment* d = form_payment;
            if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, Qt::Key_Return);
            QTest::keyClick(d, Qt::Key_End);
            QTest::keyClick(d, Qt::Key_Escape);
            QTest::keyClick(form_sales, Qt::Key_F7);
            QVERIFY(d->isVisible());
            m_server->resume();
        },
        [this] { m_server->resume(); });
    When_Payment_Shows(
        [&](Tform_payment*) {
            look.start();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        },
        &ran);
    form_sales->Edit_Barcode->clear();
    QTest::keyClick(form_sales->Edit_Barcode, Qt::Key_Return);
    Flush_Deleted_Windows();
    Set_Sql_Statement_Observer({});
    m_server->resume();
    look.stop();
    QVERIFY(ran);
    QVERIFY(look.seen);
    QCOMPARE(look.text, QStringLiteral("正在等待数据库服务器，请稍候..."));
    QCOMPARE(look.over, QString());
    qInfo("while the server was stopped the event loop turned %d times and the notice was painted %d times",
          look.turns, look.paints);
    QCOMPARE(QDir(Program_Path(QStringLiteral("orders"))).entryList(QDir::Files).size(), heldOrders);
    QVERIFY(Payment_Done);
    QVERIFY(!waitingNotice());
    QCOMPARE(m_dialogs->texts(), QStringList());
    // One sale, whole.
    QCOMPARE(settledCount().toInt(), before.toInt() + 1);
    lastSaleIsWhole(3, 30);
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 0);
}

// The server stops before a scan (its look-up is the first statement the
// scan sends, off the window's thread): the window paints and, after a
// moment, says above the sales window that it waits; the keys typed
// meanwhile are kept. Once the server goes on, the line comes, then the
// keys act in their order: the same item again (its line grows), + (one
// more of the current line), another item, End (the payment window, where
// Enter settles). The sale is stored once, whole.
void TestServerComesAndGoes::stoppedDuringAScan()
{
    const QString before = settledCount();
    // The look-ups are prepared and the till known.
    scan(QStringLiteral("6902"));
    form_sales->Clear_Sale();
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 0);
    int linesMeanwhile = -1;
    Scan_Wait_Look look(
        [] { return true; }, [] { return static_cast<QWidget*>(form_sales); },
        [&] {
            linesMeanwhile = form_sales->MemDataset_Sales->RecordCount();
            // Typed where the keys go now: the same item again, +, another
            // item, End.
            Scan(QStringLiteral("6901"));
            QTest::keyClick(Key_Target(), Qt::Key_Plus, Qt::NoModifier);
            Scan(QStringLiteral("6902"));
            QTest::keyClick(Key_Target(), Qt::Key_End);
            m_server->resume();
        },
        [this] { m_server->resume(); });
    bool ran = false;
    QString due;
    Payment_Done = false;
    When_Payment_Shows(
        [&](Tform_payment* d) {
            due = d->Edit_YING_SHOU_JIN_E->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        },
        &ran);
    m_server->pause();
    look.start();
    scanLikeAScanner(QStringLiteral("6901"));
    Deliver_Posted();
    Flush_Deleted_Windows();
    look.stop();
    m_server->resume();
    QVERIFY(look.seen);
    QCOMPARE(look.text, QStringLiteral("正在等待数据库服务器，请稍候...\n按Esc键停止。"));
    QCOMPARE(look.over, QString());
    QCOMPARE(linesMeanwhile, 0);
    qInfo("while the server was stopped the event loop turned %d times and the notice was painted %d times",
          look.turns, look.paints);
    QCOMPARE(m_dialogs->texts(), QStringList());
    QVERIFY(ran);
    QVERIFY(Payment_Done);
    QCOMPARE(due, QStringLiteral("35.00"));
    QVERIFY(!waitingNotice());
    QCOMPARE(m_dialogs->texts(), QStringList());
    // One sale: the item three times (scanned, scanned again, +), the other once.
    QCOMPARE(settledCount().toInt(), before.toInt() + 1);
    const int number = Sql_Value(db(), "select max(LIU_SHUI_HAO) from ZHI_FU_BIAO").toInt();
    QCOMPARE(Sql_Value(db(), "select count(*) from ZHI_FU_BIAO where LIU_SHUI_HAO=?", {number}).toInt(), 1);
    QCOMPARE(Sql_Value(db(), "select count(*) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {number}).toInt(), 2);
    QCOMPARE(Currency::fromVariant(
                 Sql_Value(db(), "select SHU_LIANG from XIAO_SHOU_BIAO where LIU_SHUI_HAO=? and ID1=?", {number, m_item})),
             Currency::fromInt(3));
    QCOMPARE(Currency::fromVariant(
                 Sql_Value(db(), "select SHU_LIANG from XIAO_SHOU_BIAO where LIU_SHUI_HAO=? and ID1=?", {number, m_other})),
             Currency::fromInt(1));
    QCOMPARE(Currency::fromVariant(Sql_Value(db(), "select YING_SHOU_JIN_E from ZHI_FU_BIAO where LIU_SHUI_HAO=?", {number})),
             Currency::fromInt(35));
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 0);
}

// Esc while the notice says the scan waits ends the wait at once, with the
// server still stopped: nothing is rung up, the code stays in the box (Enter
// tries again), the keys typed meanwhile go nowhere, nothing is said. The
// look-up left behind ends on its own; the next scan, once the server goes
// on, is rung up and settled as any.
void TestServerComesAndGoes::escStopsAScanThatWaits()
{
    const QString before = settledCount();
    scan(QStringLiteral("6902"));
    form_sales->Clear_Sale();
    QTimer look;
    look.setInterval(10);
    QElapsedTimer limit;
    bool stopped = false;
    connect(&look, &QTimer::timeout, this, [&] {
        if (!waitingNotice()) {
            if (limit.elapsed() > 120000) m_server->resume();
            return;
        }
        look.stop();
        Scan(QStringLiteral("6902"));
        QTest::keyClick(Key_Target(), Qt::Key_Escape);
        stopped = true;
    });
    m_server->pause();
    limit.start();
    look.start();
    scanLikeAScanner(QStringLiteral("6901"));
    Deliver_Posted();
    look.stop();
    QVERIFY(stopped);
    // Back while the server still answers nothing.
    QVERIFY(m_server->paused());
    QVERIFY(!waitingNotice());
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 0);
    QCOMPARE(form_sales->Edit_Barcode->text(), QStringLiteral("6901"));
    QCOMPARE(m_dialogs->texts(), QStringList());
    m_server->resume();
    QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 60000);
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 0);
    // Enter on the code left in the box rings it up.
    QTest::keyClick(form_sales->Edit_Barcode, Qt::Key_Return);
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 1);
    QCOMPARE(Checkout_With_Enter(), QStringLiteral("10.00"));
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(settledCount().toInt(), before.toInt() + 1);
    lastSaleIsWhole(1, 10);
}

// A scan while no server answers at all (it is gone): nothing rung up, the
// code left in the box, and the message says where the connection was tried
// and why it failed; once the server is back Enter rings the same code up,
// without a restart.
void TestServerComesAndGoes::scanWhileNoServerAnswers()
{
    scan(QStringLiteral("6902"));
    form_sales->Clear_Sale();
    m_server->killNow();
    scanLikeAScanner(QStringLiteral("6901"));
    Deliver_Posted();
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 0);
    QCOMPARE(m_dialogs->messages(), QStringList{noServerText()});
    QCOMPARE(form_sales->Edit_Barcode->text(), QStringLiteral("6901"));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    QString error;
    QVERIFY2(m_server->restart(&error), qPrintable(error));
    // Enter on the code left in the box rings it up.
    QTest::keyClick(form_sales->Edit_Barcode, Qt::Key_Return);
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 1);
    QCOMPARE(Checkout_With_Enter(), QStringLiteral("10.00"));
    QCOMPARE(m_dialogs->texts(), QStringList());
    lastSaleIsWhole(1, 10);
}

// The link cut while the settle's commit is under way: whether the sale
// is stored is not known, and the payment window says so, keeps the sale
// (no cancel, the tenders as they were) and sends the same settle again at
// the next press, which finds out first: here the engine rolled the cut
// attachment back, and the sale is stored once, under the receipt number
// the first press took.
void TestServerComesAndGoes::settleWhoseCommitWasCutIsStoredOnce()
{
    const QString before = settledCount();
    const int numberBefore = Current_Generator_Id(db(), QStringLiteral("LIU_SHUI_HAO"));
    scan(QStringLiteral("6901"));
    std::atomic<int> commits{0};
    std::atomic<qint64> cut{0};
    Set_Document_Commit_Hook([&](Connection& c) {
        if (commits++ != 0) return;
        cut = c.attachmentId();
        Cut_Connection(c.name());
    });
    bool ran = false, heldAfterEsc = false, boxesFixed = false;
    QStringList afterFirst;
    Payment_Done = false;
    When_Payment_Shows(
        [&](Tform_payment* d) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            afterFirst = m_dialogs->messages();
            boxesFixed = !d->PageControl1->isEnabled();
            // Esc, where the focus is and to the window itself.
            QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == d);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTest::keyClick(d, Qt::Key_Escape);
            // The window's close button, as the window system sends it.
            QCloseEvent closing;
            QSpontaneKeyEvent::setSpontaneous(&closing);
            qApp->notify(d, &closing);
            Flush_Deleted_Windows();
            heldAfterEsc = form_payment == d && d->isVisible() && !Payment_Done;
            // Until the engine has let the cut attachment go, the settle
            // pressed again would be told to wait.
            QTRY_VERIFY_WITH_TIMEOUT(cut.load() > 0 && !Attachment_Still_Known(db(), cut.load()), 60000);
            QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == d);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        },
        &ran);
    form_sales->Edit_Barcode->clear();
    QTest::keyClick(form_sales->Edit_Barcode, Qt::Key_Return);
    Flush_Deleted_Windows();
    Set_Document_Commit_Hook({});
    QVERIFY(ran);
    QCOMPARE(afterFirst, QStringList{Settle_Outcome_Unknown_Text});
    QVERIFY(boxesFixed);
    QVERIFY(heldAfterEsc);
    QVERIFY(Payment_Done);
    QCOMPARE(commits.load(), 2);
    // Esc to the window and its close button said why it stays (Esc where
    // the focus is finds the cancel off).
    QCOMPARE(m_dialogs->messages(),
             (QStringList{Settle_Outcome_Unknown_Text, Settle_Outcome_Unknown_Text, Settle_Outcome_Unknown_Text}));
    QCOMPARE(settledCount().toInt(), before.toInt() + 1);
    QCOMPARE(Current_Generator_Id(db(), QStringLiteral("LIU_SHUI_HAO")), numberBefore + 1);
    QCOMPARE(Sql_Value(db(), "select count(*) from ZHI_FU_BIAO where LIU_SHUI_HAO=?", {numberBefore + 1}).toInt(), 1);
    QCOMPARE(Sql_Value(db(), "select count(*) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?", {numberBefore + 1}).toInt(), 1);
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 0);
}

// The program's own application object: an error an event handler leaves
// (a window opened while no server answers) is shown to the cashier as the
// program shows it, not the end of the test.
int main(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestServerComesAndGoes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_server_comes_and_goes.moc"
