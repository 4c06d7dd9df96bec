// The till under a real X server (Xvfb, started by the test), its keys
// typed as the X server sends them (xdotool, through the X test extension):
// - the login's password typed by a person at 60 ms a key, Return right
//   after: the login takes it (no scanner refusal);
// - the sales window: a scan, then while the server is stopped at its
//   look-up a quantity key ("*", "3", Enter) and two more scans: once the
//   server is back the three lines are there in order, the first of
//   quantity 3.
// The program exits 77 (CTest: skipped) only when no X server starts here;
// xdotool missing fails.
// ctest: processors 2
// ctest: skipped when it exits 77
#include "sales/till_on_main_window.h"

#include "support/notice_watch.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"
#include "widgets/app_setup.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {

// The X server of this test, or none when it cannot start.
struct X_Server {
    QProcess process;
    QString display;

    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        // It picks a free display itself and writes its number.
        process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!process.waitForStarted(10000)) return false;
        QByteArray out;
        while (!out.contains('\n') && process.waitForReadyRead(10000)) out += process.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok) return false;
        display = QStringLiteral(":%1").arg(number);
        return true;
    }
    ~X_Server()
    {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(2000);
    }
};

X_Server* g_x = nullptr;

// Keys typed on the X server's keyboard: xdotool with its arguments, run
// while the program's loop turns (the keys reach it as they are typed).
bool Type_On_X(const QStringList& arguments)
{
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), g_x->display);
    xdotool.setProcessEnvironment(env);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted(5000)) return false;
    if (!QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 60000)) return false;
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// The window active on the X server, its keyboard in the control.
bool Keyboard_In(QWidget* control)
{
    QWidget* top = control->window();
    top->raise();
    top->activateWindow();
    if (!QTest::qWaitForWindowActive(top, 10000)) return false;
    control->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([control] { return control->hasFocus(); }, 5000);
}

} // namespace

class TestKeysUnderX : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loginTakesQuickTyping();
    void keysTypedDuringAStopLandInOrder();
};

void TestKeysUnderX::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is missing: scripts/install-deps.sh installs it");
}

void TestKeysUnderX::loginTakesQuickTyping()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    bool typed = false;
    QString employeeAfter;
    QTimer::singleShot(0, [&] {
        QPointer<Tform_login> login = form_login;
        if (!login) return;
        if (!QTest::qWaitFor([&] { return login && login->isVisible(); }, 10000)) return;
        if (!Keyboard_In(login->Edit_Login_Password)) return;
        // A person typing quickly: 60 ms a key, Return right after.
        typed = Type_On_X({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("907")})
                && Type_On_X({QStringLiteral("key"), QStringLiteral("Return")});
        (void)QTest::qWaitFor([&] { return !login || !login->isVisible(); }, 20000);
        if (login && login->isVisible()) Window_Click(login->BitBtn_Cancel);
    });
    f.main = new Tform_main;
    const bool created = f.main->FormCreate();
    QVERIFY(typed);
    QCOMPARE(dialogs.texts(), QStringList());
    QVERIFY(created);
    QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
}

void TestKeysUnderX::keysTypedDuringAStopLandInOrder()
{
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    MainWindowFixture f(MainWindowFixture::None);
    Use_Server_Database(server, QStringLiteral("shop.fdb"));
    ScriptedDialogs dialogs;
    QVERIFY(f.start(QStringLiteral("admin"), QStringLiteral("907")));
    Connection& db = Shared_Connection();
    Sql_Exec(db, "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, XIAN_SHI_LIE_BIAO=0, "
                 "MO_LING_LEI_XING=0, LEI_JI_SHU_LIANG=1");
    Prepare_Test_Till(db);
    Add_Test_Item(db, QStringLiteral("6901"), QStringLiteral("10"));
    Add_Test_Item(db, QStringLiteral("6902"), QStringLiteral("5"));
    Add_Test_Item(db, QStringLiteral("6903"), QStringLiteral("2"));
    f.main->Open_Sales_Form();
    Wait_For_Openings();
    QVERIFY(form_sales);
    QVERIFY(Keyboard_In(form_sales->Edit_Barcode));
    // The server stops at the first scan's look-up, sent off the window's
    // thread.
    QThread* windows = QThread::currentThread();
    std::atomic<bool> stopped{false};
    auto armed = std::make_shared<std::atomic<bool>>(true);
    Set_Sql_Statement_Observer([&, windows, armed](const QString& sql, int) {
        if (QThread::currentThread() == windows || !sql.contains(QLatin1String("UPPER(TIAO_MA)=UPPER("))
            || !armed->exchange(false))
            return;
        server.pause();
        stopped = true;
    });
    // Typed while it is stopped (the X server queues them; the program reads
    // them while it waits): the quantity key, "3" and Enter, two more scans.
    // Once they are all typed, the server comes back.
    bool typedMeanwhile = false;
    QTimer look;
    look.setSingleShot(true);
    connect(&look, &QTimer::timeout, this, [&] {
        typedMeanwhile = stopped;
        for (const QString& typed : {QStringLiteral("*3"), QStringLiteral("6902"), QStringLiteral("6903")})
            typedMeanwhile = typedMeanwhile && Type_On_X({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed})
                             && Type_On_X({QStringLiteral("key"), QStringLiteral("Return")});
        server.resume();
    });
    QTimer startLook;
    connect(&startLook, &QTimer::timeout, this, [&] {
        if (!stopped) return;
        startLook.stop();
        look.start(0);
    });
    startLook.start(20);
    QVERIFY(Type_On_X({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), QStringLiteral("6901")}));
    QVERIFY(Type_On_X({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY(QTest::qWaitFor([&] { return stopped.load() && !look.isActive() && !startLook.isActive(); }, 60000));
    Set_Sql_Statement_Observer({});
    server.resume();
    QVERIFY(typedMeanwhile);
    QVERIFY(QTest::qWaitFor([] { return form_sales->Open_Sale_Model().lines.size() >= 3; }, 30000));
    QTest::qWait(0);
    QCOMPARE(dialogs.texts(), QStringList());
    const Sale_Model& sale = form_sales->Open_Sale_Model();
    QCOMPARE(sale.lines.size(), 3);
    QCOMPARE(sale.lines[0].barcode, QStringLiteral("6901"));
    QCOMPARE(sale.lines[0].quantity, Currency::fromInt(3));
    QCOMPARE(sale.lines[1].barcode, QStringLiteral("6902"));
    QCOMPARE(sale.lines[1].quantity, Currency::fromInt(1));
    QCOMPARE(sale.lines[2].barcode, QStringLiteral("6903"));
    QCOMPARE(sale.lines[2].quantity, Currency::fromInt(1));
    QCOMPARE(form_sales->Edit_Total->text(), QStringLiteral("37.00"));
    QCOMPARE(form_sales->Edit_Barcode->text(), QString());
}

int main(int argc, char** argv)
{
    X_Server x;
    if (!x.start()) {
        std::fprintf(stderr, "SKIP: no X server starts here (Xvfb)\n");
        return 77;
    }
    g_x = &x;
    qputenv("DISPLAY", x.display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    Watched_Application<CorvaneApplication> app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestKeysUnderX test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_keys_under_x.moc"
