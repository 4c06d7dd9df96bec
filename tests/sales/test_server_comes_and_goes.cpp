// A till on a Firebird server that comes and goes, driven on the real
// windows (logged in from the main window, the sales window, the payment
// window) with the sale read back from the database:
// - the server killed and started again (same folder and port) while a
//   sale is held: the sale settles after, with no restart of the program;
//   pressed while no server answers, the settle stores nothing, keeps the
//   sale and says where it tried and why (address, port, reason in
//   Chinese); the next sale and the login again (F11) work as well;
// - the server stopped (SIGSTOP) during a settle: the windows go on
//   painting, say that they wait for the server, start nothing of what is
//   pressed meanwhile, and the sale is stored whole after SIGCONT;
// - the server stopped during a scan's look-up: the sales window paints and
//   says above itself that it waits, the next scan typed meanwhile is rung
//   up after the first, in order; Esc gives the scan up, the code stays in
//   the barcode box and the same scan rings up once the server is back;
//   keys typed meanwhile act afterwards where they were typed: "*", "3" and
//   Enter give the line editor "*" opens its quantity, F12 and the password
//   stay in the lock screen F12 opens, and Esc drops what was typed before
//   it (End, F10, F12 open nothing); Alt+H and Alt+Z act afterwards as they
//   would have then (the key list shown, the total box's label puts the
//   focus in it: the shortcut map's key), once each, or not at all after Esc;
// - the server stopped as the administrator's password is read for a
//   command: the same wait, Esc gives the command up before any box asks.
// ctest: processors 2
#include "sales/till_on_main_window.h"

#include "core/background_read.h"
#include "core/document.h"
#include "core/lookup_sql.h"
#include "window_base/employee_rights.h"
#include "shell/unit_lock_system.h"
#include "support/box_script.h"
#include "support/notice_watch.h"
#include "support/window_input.h"
#include "support/window_thread_watch.h"
#include "support/scripted_dialogs.h"
#include "support/stamped_keys.h"
#include "widgets/app_setup.h"
#include "widgets/window_fill.h"

#include <QCloseEvent>
#include <QPointer>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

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

// Runs each for every event the application delivers while it lives.
class Each_Event : public QObject {
public:
    explicit Each_Event(std::function<void()> each) : m_each(std::move(each)) { qApp->installEventFilter(this); }
    ~Each_Event() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_each();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_each;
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
    void escDuringThePaymentWindowsOpening();
    void settleWhoseCommitWasCutIsStoredOnce();
    void stoppedDuringAScan();
    void escGivesUpAScanThatWaits();
    void quantityKeyTypedDuringAScan();
    void keysBeforeEscAreDroppedWithTheScan();
    void lockScreenKeysStayInTheLockScreen();
    void shortcutsTypedDuringAScan_data();
    void shortcutsTypedDuringAScan();
    void adminPasswordWaitsOffTheWindowsThread();

private:
    // Pauses the server at the scan's look-up, sent off the window's thread.
    void pauseAtTheScan(std::atomic<bool>& stopped);
    Connection& db() { return Shared_Connection(); }
    void scan(const QString& code);
    void lastSaleIsWhole(int quantity, int due);
    QString noServerText() const;

    std::unique_ptr<FirebirdServerFixture> m_server;
    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    int m_item = 0;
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
    Add_Test_Item(db(), QStringLiteral("6902"), QStringLiteral("5"));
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
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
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
        Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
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
    // window's thread: armed once the payment window has opened and filled
    // (its opening reads off the thread too).
    QThread* windows = QThread::currentThread();
    std::atomic<bool> armed{false}, stopped{false};
    Set_Sql_Statement_Observer([&](const QString&, int) {
        if (QThread::currentThread() == windows || !armed.exchange(false)) return;
        m_server->pause();
        stopped = true;
    });
    const int heldOrders = QDir(Program_Path(QStringLiteral("orders"))).entryList(QDir::Files).size();
    bool sawWait = false;
    int turnsMeanwhile = 0, paintsMeanwhile = 0;
    QString noticeText;
    bool ran = false;
    Payment_Done = false;
    Loop_Watch watch;
    // Looked at from the wait's own loop, a turn at a time: the notice
    // shows, paints and the loop turns while the server is stopped; then
    // keys are pressed and the server goes on.
    QTimer look;
    look.setInterval(10);
    int turnsAtNotice = -1, paintsAtNotice = 0;
    QElapsedTimer limit;
    connect(&look, &QTimer::timeout, this, [&] {
        if (!form_payment) return;
        if (!stopped.load() || !waitingNotice()) {
            // A settle that never waits fails below; the server goes on.
            if (limit.isValid() && limit.elapsed() > 120000) m_server->resume();
            return;
        }
        if (turnsAtNotice < 0) {
            noticeText = waitingNotice()->labelText();
            turnsAtNotice = watch.turns;
            paintsAtNotice = watch.paints;
            return;
        }
        if (watch.turns < turnsAtNotice + 20 || watch.paints < paintsAtNotice + 3) return;
        look.stop();
        turnsMeanwhile = watch.turns - turnsAtNotice;
        paintsMeanwhile = watch.paints;
        sawWait = true;
        // What is pressed meanwhile (the notice over the payment window has
        // the keyboard) starts nothing: a second settle and the cancel in
        // the payment window, the hold of the sales window; the payment
        // window they belong to is gone once the sale is stored.
        Tform_payment* d = form_payment;
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_End, Qt::Key_Escape, Qt::Key_F7}) Window_Key_Click(key);
        QVERIFY(d->isVisible());
        m_server->resume();
    });
    When_Payment_Shows(
        [&](Tform_payment* d) {
            QVERIFY(!Window_Fills_Pending(d));
            armed = true;
            limit.start();
            look.start();
            Window_Key_Into(QApplication::focusWidget(), Qt::Key_Return);
        },
        &ran);
    form_sales->Edit_Barcode->clear();
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
    Flush_Deleted_Windows();
    Set_Sql_Statement_Observer({});
    m_server->resume();
    look.stop();
    QVERIFY(ran);
    QVERIFY(sawWait);
    QCOMPARE(noticeText, QStringLiteral("正在等待数据库服务器，请稍候..."));
    qInfo("while the server was stopped the event loop turned %d times and the notice was painted %d times",
          turnsMeanwhile, paintsMeanwhile);
    QCOMPARE(QDir(Program_Path(QStringLiteral("orders"))).entryList(QDir::Files).size(), heldOrders);
    QVERIFY(Payment_Done);
    QVERIFY(!waitingNotice());
    QCOMPARE(m_dialogs->texts(), QStringList());
    // One sale, whole.
    QCOMPARE(settledCount().toInt(), before.toInt() + 1);
    lastSaleIsWhole(3, 30);
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 0);
}

// The server stopped as the payment window opens (its opening's read, off
// the window's thread): the window shows with the notice over it, and Esc
// gives the opening up: the payment window closes, its modal loop ends
// (the End that opened it returns), nothing is stored and the sale stays
// as it was. End again once the server is back opens it filled and settles.
void TestServerComesAndGoes::escDuringThePaymentWindowsOpening()
{
    const QString before = settledCount();
    scan(QStringLiteral("6901"));
    scan(QStringLiteral("6901"));
    QCOMPARE(form_sales->Edit_Total->text(), QStringLiteral("20.00"));
    const Sale_Model lines = form_sales->Open_Sale_Model();
    QThread* windows = QThread::currentThread();
    std::atomic<bool> stopped{false};
    // The server stops at the payment window's opening: the first statement
    // sent off the window's thread once the window shows (what its making
    // asks before, the cashier's rights, goes by).
    auto armed = std::make_shared<std::atomic<bool>>(false);
    bool armedOnce = false;
    Each_Event arm([&] {
        if (armedOnce || !form_payment || !form_payment->isVisible()) return;
        armedOnce = true;
        armed->store(true);
    });
    Set_Sql_Statement_Observer([this, windows, armed, &stopped](const QString&, int) {
        if (QThread::currentThread() == windows || !armed->exchange(false)) return;
        m_server->pause();
        stopped = true;
    });
    QPointer<QWidget> payment;
    bool overPayment = false, filledAtNotice = true, escPressed = false;
    Wait_Look look(stopped, *m_server, [&] {
        payment = form_payment;
        overPayment = payment && payment->isVisible() && Notice_Watch::Shown_Notice()->parentWidget() == payment;
        filledAtNotice = !payment || !Window_Fills_Pending(payment);
        Window_Key_Click(Qt::Key_Escape);
        escPressed = true;
    });
    // The payment window's modal loop still running long after the Esc
    // (counted in the events delivered since: a loop that spins may starve
    // every timer): ended here, so that the test fails rather than hangs.
    bool opening = true, leftRunning = false;
    int eventsAfterEsc = 0;
    Each_Event stuck([&] {
        if (!opening || !escPressed || leftRunning || ++eventsAfterEsc < 1000000) return;
        leftRunning = true;
        // A hidden dialog's done() ends no loop: shown again first.
        if (form_payment) {
            form_payment->show();
            form_payment->done(QDialog::Rejected);
        }
    });
    Payment_Done = false;
    form_sales->Edit_Barcode->clear();
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
    opening = false;
    Set_Sql_Statement_Observer({});
    look.report();
    QVERIFY(look.seen);
    QVERIFY(stopped.load());
    QVERIFY(overPayment);
    QVERIFY(!filledAtNotice);
    QVERIFY(!leftRunning);
    // Given up while the server is still stopped: the window gone, no
    // modal loop left, nothing said, the sale's lines as they were.
    QVERIFY(!payment || !payment->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!Notice_Watch::Shown_Notice());
    QVERIFY(!Payment_Done);
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(form_sales->Open_Sale_Model().lines.size(), lines.lines.size());
    QCOMPARE(form_sales->Open_Sale_Model().lines[0].quantity, Currency::fromInt(2));
    QCOMPARE(form_sales->Edit_Total->text(), QStringLiteral("20.00"));
    QCOMPARE(form_sales->MemDataset_Sales->RecordCount(), 1);
    m_server->resume();
    Flush_Deleted_Windows();
    QVERIFY(!form_payment);
    QCOMPARE(settledCount(), before);
    // End again with the server back: the window opens filled and settles.
    QCOMPARE(Checkout_With_Enter(), QStringLiteral("20.00"));
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(settledCount().toInt(), before.toInt() + 1);
    lastSaleIsWhole(2, 20);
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
            Window_Key_Into(QApplication::focusWidget(), Qt::Key_Return);
            afterFirst = m_dialogs->messages();
            boxesFixed = !d->PageControl1->isEnabled();
            // Esc where the focus is, and the window's own Esc (what an Esc
            // no control takes calls: no keyboard reaches the window past
            // its control with the focus).
            QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == d);
            Window_Key_Into(QApplication::focusWidget(), Qt::Key_Escape);
            d->reject();
            // The window's close button, as the window system sends it.
            QCloseEvent closing;
            QSpontaneKeyEvent::setSpontaneous(&closing);
            qApp->notify(d, &closing);
            Flush_Deleted_Windows();
            heldAfterEsc = form_payment == d && d->isVisible() && !Payment_Done;
            // Until the engine has let the cut attachment go, the settle
            // pressed again would be told to wait.
            QTRY_VERIFY_WITH_TIMEOUT(cut.load() > 0 && [&] {
                const Test_Own_Statements own;
                return !Attachment_Still_Known(db(), cut.load());
            }(), 60000);
            QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == d);
            Window_Key_Into(QApplication::focusWidget(), Qt::Key_Return);
        },
        &ran);
    form_sales->Edit_Barcode->clear();
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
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
void TestServerComesAndGoes::pauseAtTheScan(std::atomic<bool>& stopped)
{
    QThread* windows = QThread::currentThread();
    auto armed = std::make_shared<std::atomic<bool>>(true);
    Set_Sql_Statement_Observer([this, windows, armed, &stopped](const QString& sql, int) {
        // The scan's own look-up, not the live hit list's search.
        if (QThread::currentThread() == windows || !sql.contains(QLatin1String("UPPER(TIAO_MA)=UPPER("))
            || !armed->exchange(false))
            return;
        m_server->pause();
        stopped = true;
    });
}

void TestServerComesAndGoes::stoppedDuringAScan()
{
    std::atomic<bool> stopped{false};
    pauseAtTheScan(stopped);
    QPointer<QWidget> noticeOver;
    QString barcodeMeanwhile;
    Wait_Look look(stopped, *m_server, [&] {
        noticeOver = Notice_Watch::Shown_Notice()->parentWidget();
        barcodeMeanwhile = form_sales->Edit_Barcode->text();
        // The next scan, typed while the first one waits.
        Window_Type(QStringLiteral("6902"));
        Window_Key_Click(Qt::Key_Return);
        m_server->resume();
    });
    scan(QStringLiteral("6901"));
    Set_Sql_Statement_Observer({});
    m_server->resume();
    look.report();
    QVERIFY(look.seen);
    QCOMPARE(look.noticeText, QStringLiteral("正在等待数据库服务器，请稍候...\n按Esc键放弃。"));
    // Above the sales window, owned by it.
    QVERIFY(noticeOver);
    QCOMPARE(noticeOver->window(), form_sales->window());
    QCOMPARE(barcodeMeanwhile, QStringLiteral("6901"));
    // The keys typed meanwhile are handed on once the first line is in.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QVERIFY(!Notice_Watch::Shown_Notice());
    const Sale_Model& sale = form_sales->Open_Sale_Model();
    QCOMPARE(sale.lines.size(), 2);
    QCOMPARE(sale.lines[0].barcode, QStringLiteral("6901"));
    QCOMPARE(sale.lines[1].barcode, QStringLiteral("6902"));
    QCOMPARE(form_sales->Edit_Total->text(), QStringLiteral("15.00"));
    QCOMPARE(form_sales->Edit_Barcode->text(), QString());
    // And it settles whole.
    const QString before = settledCount();
    QCOMPARE(Checkout_With_Enter(), QStringLiteral("15.00"));
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(settledCount().toInt(), before.toInt() + 1);
}

void TestServerComesAndGoes::escGivesUpAScanThatWaits()
{
    std::atomic<bool> stopped{false};
    pauseAtTheScan(stopped);
    Wait_Look look(stopped, *m_server, [&] { Window_Key_Click(Qt::Key_Escape); });
    scan(QStringLiteral("6901"));
    Set_Sql_Statement_Observer({});
    look.report();
    QVERIFY(look.seen);
    // Given up while the server is still stopped: no line, nothing said,
    // the code kept for the next try, the window usable.
    QVERIFY(stopped.load());
    QVERIFY(!Notice_Watch::Shown_Notice());
    QCOMPARE(form_sales->Open_Sale_Model().lines.size(), 0);
    QCOMPARE(form_sales->Edit_Barcode->text(), QStringLiteral("6901"));
    QCOMPARE(m_dialogs->texts(), QStringList());
    m_server->resume();
    Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_Return);
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(form_sales->Open_Sale_Model().lines.size(), 1);
    QCOMPARE(form_sales->Edit_Total->text(), QStringLiteral("10.00"));
    QCOMPARE(Checkout_With_Enter(), QStringLiteral("10.00"));
    lastSaleIsWhole(1, 10);
}

// "*", "3" and Enter typed while a scan waits: "*" opens the line editor on
// the line the scan rang up, and "3" and Enter go into it, not into the
// barcode box.
void TestServerComesAndGoes::quantityKeyTypedDuringAScan()
{
    std::atomic<bool> stopped{false};
    pauseAtTheScan(stopped);
    Wait_Look look(stopped, *m_server, [&] {
        Window_Type(QStringLiteral("*"));
        Window_Type(QStringLiteral("3"));
        Window_Key_Click(Qt::Key_Return);
        m_server->resume();
    });
    scan(QStringLiteral("6901"));
    Set_Sql_Statement_Observer({});
    m_server->resume();
    look.report();
    QVERIFY(look.seen);
    // The kept keys act once the window system has given the sales window
    // the keyboard back: "*" opens the line editor, "3" and Enter go in it.
    const Sale_Model& sale = form_sales->Open_Sale_Model();
    QTRY_VERIFY_WITH_TIMEOUT(sale.lines.size() == 1 && sale.lines[0].quantity == Currency::fromInt(3), 10000);
    QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000));
    Deliver_Posted();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(sale.lines.size(), 1);
    QCOMPARE(sale.lines[0].barcode, QStringLiteral("6901"));
    QCOMPARE(sale.lines[0].quantity, Currency::fromInt(3));
    QCOMPARE(form_sales->Edit_Total->text(), QStringLiteral("30.00"));
    QCOMPARE(form_sales->Edit_Barcode->text(), QString());
}

// End, F10 and F12 typed while a scan waits, then Esc: the scan is given
// up, and no payment window, drawer password or lock screen opens after.
void TestServerComesAndGoes::keysBeforeEscAreDroppedWithTheScan()
{
    std::atomic<bool> stopped{false};
    pauseAtTheScan(stopped);
    Wait_Look look(stopped, *m_server, [&] {
        for (Qt::Key key : {Qt::Key_End, Qt::Key_F10, Qt::Key_F12, Qt::Key_Escape}) Window_Key_Click(key);
    });
    QStringList opened;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget* front = QApplication::activeModalWidget();
        if (!front || front->objectName() == QLatin1String("Database_Work_Notice") || !front->isVisible()) return;
        opened << front->objectName();
        if (auto* lock = qobject_cast<Tform_lock_system*>(front)) {
            lock->Edit_Password->setText(QStringLiteral("907"));
            Window_Click(lock->BitBtn_OK);
        } else {
            front->close();
        }
    });
    watch.start(20);
    scan(QStringLiteral("6901"));
    Set_Sql_Statement_Observer({});
    look.report();
    QVERIFY(look.seen);
    m_server->resume();
    Deliver_Posted();
    Deliver_Posted();
    watch.stop();
    QCOMPARE(opened, QStringList());
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(form_sales->Open_Sale_Model().lines.size(), 0);
    QCOMPARE(form_sales->Edit_Barcode->text(), QStringLiteral("6901"));
}

// F12 and the password with Enter typed while a scan waits: the lock screen
// F12 opens takes the password and Enter (it unlocks); nothing of them
// reaches the sales window. Were they left for the barcode box, the cashier
// would unlock by hand and "907" would be rung up as a scan.
void TestServerComesAndGoes::lockScreenKeysStayInTheLockScreen()
{
    std::atomic<bool> stopped{false};
    pauseAtTheScan(stopped);
    Wait_Look look(stopped, *m_server, [&] {
        // As a person types them (a burst into the password box would be
        // refused as a scan).
        Send_Stamped_Key(Qt::Key_F12, QString(), Next_Key_Stamp());
        Stamped_Typing(QStringLiteral("907"));
        m_server->resume();
    });
    int locked = 0;
    bool unlockedByHand = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!form_lock_system || !form_lock_system->isVisible()) return;
        // Still locked after the kept keys had their turns: by hand.
        if (++locked < 25) return;
        unlockedByHand = true;
        form_lock_system->Edit_Password->setText(QStringLiteral("907"));
        Window_Click(form_lock_system->BitBtn_OK);
    });
    watch.start(20);
    scan(QStringLiteral("6901"));
    Set_Sql_Statement_Observer({});
    m_server->resume();
    look.report();
    QVERIFY(look.seen);
    QVERIFY(QTest::qWaitFor([] { return !form_lock_system || !form_lock_system->isVisible(); }, 10000));
    Deliver_Posted();
    Deliver_Posted();
    watch.stop();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QVERIFY(!unlockedByHand);
    const Sale_Model& sale = form_sales->Open_Sale_Model();
    QCOMPARE(sale.lines.size(), 1);
    QCOMPARE(sale.lines[0].barcode, QStringLiteral("6901"));
    QCOMPARE(form_sales->Edit_Barcode->text(), QString());
}

void TestServerComesAndGoes::shortcutsTypedDuringAScan_data()
{
    QTest::addColumn<bool>("esc");
    QTest::newRow("act once the scan is in, once each") << false;
    QTest::newRow("Esc after them") << true;
}

// Alt+H (the sales window's key: the key list shown or hidden) and Alt+Z
// (the total box's label: the focus into that box, a shortcut of the window)
// typed while a scan waits: afterwards each acts as it would have acted
// then, once; typed before Esc, neither acts.
void TestServerComesAndGoes::shortcutsTypedDuringAScan()
{
    QFETCH(bool, esc);
    const bool listShown = form_sales->Memo_Keys->isVisible();
    std::atomic<bool> stopped{false};
    pauseAtTheScan(stopped);
    Wait_Look look(stopped, *m_server, [&] {
        Window_Key_Click(Qt::Key_H, Qt::AltModifier);
        Window_Key_Click(Qt::Key_Z, Qt::AltModifier);
        if (esc) Window_Key_Click(Qt::Key_Escape);
        else m_server->resume();
    });
    scan(QStringLiteral("6901"));
    Set_Sql_Statement_Observer({});
    m_server->resume();
    look.report();
    QVERIFY(look.seen);
    Deliver_Posted();
    Deliver_Posted();
    QCOMPARE(m_dialogs->texts(), QStringList());
    QCOMPARE(form_sales->Open_Sale_Model().lines.size(), esc ? 0 : 1);
    QCOMPARE(form_sales->Memo_Keys->isVisible(), esc ? listShown : !listShown);
    QCOMPARE(QApplication::focusWidget() == form_sales->Edit_Total, !esc);
    // The key list as it was, for the next test.
    if (form_sales->Memo_Keys->isVisible() != listShown) Window_Key_Into(form_sales->Edit_Barcode, Qt::Key_H, Qt::AltModifier);
    QCOMPARE(form_sales->Memo_Keys->isVisible(), listShown);
}

void TestServerComesAndGoes::adminPasswordWaitsOffTheWindowsThread()
{
    QThread* windows = QThread::currentThread();
    std::atomic<bool> stopped{false};
    std::atomic<bool> armed{true};
    Set_Sql_Statement_Observer([&](const QString& sql, int) {
        if (QThread::currentThread() == windows || sql != Lookup_Sql::Admin_Password || !armed.exchange(false)) return;
        m_server->pause();
        stopped = true;
    });
    Wait_Look look(stopped, *m_server, [&] { Window_Key_Click(Qt::Key_Escape); });
    // Given up: no box asks, the command does not run.
    QVERIFY(!Confirm_Admin_Password(Shared_Connection()));
    Set_Sql_Statement_Observer({});
    look.report();
    QVERIFY(look.seen);
    QCOMPARE(look.noticeText, QStringLiteral("正在等待数据库服务器，请稍候...\n按Esc键放弃。"));
    QVERIFY(!Notice_Watch::Shown_Notice());
    QCOMPARE(m_dialogs->texts(), QStringList());
    m_server->resume();
    // The server back: the box asks, and the password lets the command run.
    m_dialogs->answerInput(QStringLiteral("907"));
    QVERIFY(Confirm_Admin_Password(Shared_Connection()));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("请输入admin密码：")});
}

int main(int argc, char** argv)
{
    Watched_Application<CorvaneApplication> app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestServerComesAndGoes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_server_comes_and_goes.moc"
