// Start-up and shut-down of the program: the first login, the shared
// connection, the first show (schema upgrade, settings), the idle timer and
// the exit sequence; against the embedded engine and a server on loopback.
#include "fake_modules.h"
#include "main_window_fixture.h"

#include "devices/auto_backup.h"
#include "devices/db_maintenance.h"
#include "core/background_read.h"
#include "core/db_helpers.h"
#include "core/document.h"
#include "core/item_fragments.h"
#include "core/lookup_sql.h"
#include "core/session.h"
#include "core/os_helpers.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/shop_settings.h"
#include "platform/shell.h"
#include "shell/unit_home.h"
#include "support/notice_watch.h"
#include "support/scripted_dialogs.h"
#include "support/window_input.h"

#include <QDir>
#include <QToolBar>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <functional>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <QtTest>

namespace {

// Column order and format versions of every table.
QStringList Table_Definitions(Connection& c)
{
    QStringList out;
    QSqlQuery q = Sql_Exec(c, "select trim(f.RDB$RELATION_NAME), trim(f.RDB$FIELD_NAME), f.RDB$FIELD_POSITION "
                              "from RDB$RELATION_FIELDS f join RDB$RELATIONS r on r.RDB$RELATION_NAME=f.RDB$RELATION_NAME "
                              "where r.RDB$SYSTEM_FLAG=0 order by 1, 3");
    while (q.next()) out << q.value(0).toString() + "." + q.value(1).toString() + "@" + q.value(2).toString();
    QSqlQuery formats = Sql_Exec(c, "select trim(r.RDB$RELATION_NAME), max(f.RDB$FORMAT) from RDB$FORMATS f "
                                    "join RDB$RELATIONS r on r.RDB$RELATION_ID=f.RDB$RELATION_ID "
                                    "where r.RDB$SYSTEM_FLAG=0 group by 1 order by 1");
    while (formats.next()) out << "format " + formats.value(0).toString() + "=" + formats.value(1).toString();
    return out;
}

class FailingOnceMain : public Tform_main {
public:
    int calls = 0;
    bool Open_Shared_Connection(QString* error) override
    {
        if (calls++ == 0) {
            *error = QStringLiteral("connection refused");
            return false;
        }
        return Tform_main::Open_Shared_Connection(error);
    }
};

class FailingUpgradeMain : public Tform_main {
public:
    int upgrades = 0;
    bool Upgrade_Database(QString* error) override
    {
        if (upgrades++ == 0) {
            *error = QStringLiteral("upgrade step failed");
            return false;
        }
        return Tform_main::Upgrade_Database(error);
    }
};

// At the shared connection's opening: whether the login's connection was
// still attached in the engine (its attachment in the monitoring table), as
// another connection of the test sees it.
class WatchedOpeningMain : public Tform_main {
public:
    ConnectionParams database;
    qint64 loginAttachment = 0;
    int loginAttachmentsSeen = -1;
    bool Open_Shared_Connection(QString* error) override
    {
        if (form_login && form_login->ZConnection1.isConnected()) {
            loginAttachment = form_login->ZConnection1.attachmentId();
            Connection probe(QStringLiteral("attachment_probe"));
            if (probe.open(database))
                loginAttachmentsSeen =
                    Sql_Value(probe, "select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID=?", {loginAttachment})
                        .toInt();
        }
        return Tform_main::Open_Shared_Connection(error);
    }
};

void writeExchangeFiles()
{
    QDir().mkpath(Program_Path("receipts"));
    for (const char* f : {"receipts/items_list.txt", "receipts/shipping_information.ini", "receipts/receipt_text.ini"}) {
        QFile file(Program_Path(f));
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
}

bool anyExchangeFile()
{
    for (const char* f : {"receipts/items_list.txt", "receipts/shipping_information.ini", "receipts/receipt_text.ini"})
        if (QFileInfo::exists(Program_Path(f))) return true;
    return false;
}

} // namespace

namespace {
// Runs work on a connection of its own to the fixture's shop; false when it
// does not open.
bool withSideConnection(MainWindowFixture& f, const std::function<void(Connection&)>& work)
{
    Connection side;
    if (!side.open(f.folder.params())) return false;
    work(side);
    side.close();
    return true;
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void freshStartLogsInOnAnUpgradedDatabase();
    void secondStartChangesNoTableDefinition();
    void upToDateLoginSendsFewStatements();
    void upgradeRunsOffTheWindowThread();
    void renumberedReceiptToldAfterTheLogin();
    void abandonedLoginEndsTheProgram();
    void loginConnectionHeldUntilTheSharedOneIsOpen();
    void failedConnectionReturnsToTheConnectionPage_data();
    void failedConnectionReturnsToTheConnectionPage();
    void failedUpgradeReturnsToTheConnectionPage_data();
    void failedUpgradeReturnsToTheConnectionPage();
    void startAndLoginAgainstServerOnLoopback();
    void exitSequence_data();
    void exitSequence();
    void exitBacksUpOrReportsTheFailure_data();
    void exitBacksUpOrReportsTheFailure();
    void changedTitleRenamesDesktopShortcut_data();
    void changedTitleRenamesDesktopShortcut();
    void autoStartOpensTheSalesWindow_data();
    void autoStartOpensTheSalesWindow();
    void cleanup() { Unregister_Form("form_sales"); }
};

void TestStartup::freshStartLogsInOnAnUpgradedDatabase()
{
    MainWindowFixture f(MainWindowFixture::Delivered);
    QVERIFY2(f.folder.ok(), qPrintable(f.folder.error()));
    ScriptedDialogs dialogs;
    writeExchangeFiles();
    QVERIFY(f.start("admin", "907"));
    QVERIFY(dialogs.texts().isEmpty());
    QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
    QVERIFY(f.main->isVisible());
    QVERIFY(f.main->ZConnection1.isConnected());
    QCOMPARE(f.main->windowTitle(), QStringLiteral("Corvane电脑收银系统"));
    // No display name of its own: the window system would append it to the
    // caption of every box.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // Start-up: exchange files gone, folders made, values set.
    QVERIFY(!anyExchangeFile());
    QVERIFY(QFileInfo(Program_Path("orders")).isDir());
    QVERIFY(QFileInfo(Program_Path("privates")).isDir());
    // One folder for this machine's files, spelled as the README names it.
    QCOMPARE(QDir(Program_Folder()).entryList({QStringLiteral("privates")}, QDir::Dirs), QStringList{QStringLiteral("Privates")});
    QCOMPARE(Look().Receipt_Pad_Width, 2);
    QVERIFY(!Session().Login_Time_Text.isEmpty());
    QVERIFY(f.main->ToolBar1->isHidden());
    // First run: backups folder made, welcome page opened once.
    QVERIFY(QFileInfo(Program_Path("backups")).isDir());
    QCOMPARE(f.opened, QStringList{"http://www.corvane.example"});
    // The upgrade ran: its tables and generators exist, the employee table
    // has its 59 columns in their places.
    Connection& c = f.main->ZConnection1;
    for (const char* t : {"XIAO_SHOU_LAN_SHE_ZHI_BIAO", "JI_FEN_DUI_HUAN_BIAO", "QIAN_ZHANG_BIAO", "JIAO_BAN_BIAO",
                          "DUO_JI_JIA_GE_BIAO", "KUN_BANG_BIAO", "PAN_DIAN_BIAO", "ZHANG_HU_BIAO", "SHOU_ZHI_BIAO",
                          "YING_SHOU_YING_FU_BIAO", "HUI_YUAN_GUI_ZE_BIAO", "LEI_BIE_GUI_ZE_BIAO", "CANG_KU_BIAO",
                          "DIAO_BO_BIAO", "CHAI_LING_BIAO", "ER_WEI_MA_BIAO", "SHANG_PIN_JIAN_SUO_BIAO", "DAN_JU_PAI_DUI_BIAO",
                          "LIU_SHUI_HANG_BIAO", "DAN_JU_BIAO_JI_BIAO", "TUI_HUO_HANG_BIAO"})
        QVERIFY2(Table_Exists(c, t), t);
    // 52 tables and the two views without passwords.
    QCOMPARE(Sql_Value(c, "select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG=0").toInt(), 54);
    for (const char* g : {"S_CHAI_LING_BIAO_ID", "S_PAN_DIAN_DAN_HAO_ID", "S_DIAO_BO_BIAO_DAN_HAO_ID", "S_ZHANG_HU_BIAO_ID"})
        QVERIFY2(Generator_Exists(c, g), g);
    QCOMPARE(Table_Column_Count(c, "YUAN_GONG_BIAO"), 59);
    QCOMPARE(Column_Position(c, "Q_QIAN_ZHANG_XIAO_SHOU", "YUAN_GONG_BIAO"), 30);
    QCOMPARE(Column_Position(c, "Q_XI_TONG_RI_ZHI", "YUAN_GONG_BIAO"), 34);
    QCOMPARE(Column_Position(c, "KAI_SHI_SHI_JIAN", "YUAN_GONG_BIAO"), 57);
    QCOMPARE(Column_Position(c, "Q_KU_CUN_PAN_DIAN", "YUAN_GONG_BIAO"), 59);
    // The settings cache is loaded.
    QCOMPARE(Settings().Money_Format, QStringLiteral("0.00"));
    // The home panel greets the user inside Panel1.
    QVERIFY(form_home);
    QVERIFY(f.main->Panel1->isAncestorOf(form_home));
}

void TestStartup::secondStartChangesNoTableDefinition()
{
    // The first start upgrades the delivered database; from then on a start
    // changes no table definition.
    MainWindowFixture f(MainWindowFixture::Delivered);
    ScriptedDialogs dialogs;
    Connection c;
    auto startAndSnapshot = [&] {
        if (!f.start()) return QStringList();
        f.close();
        c.open(f.folder.params());
        QStringList d = Table_Definitions(c);
        c.close();
        return d;
    };
    const QStringList first = startAndSnapshot();
    const QStringList second = startAndSnapshot();
    const QStringList third = startAndSnapshot();
    QVERIFY(second.size() > 400);
    QCOMPARE(third, second);
    QCOMPARE(second, first);
    QVERIFY(dialogs.texts().isEmpty());
    // From the second start on, the login records the start of the shift.
    QVERIFY(c.open(f.folder.params()));
    QVERIFY(!Sql_Value(c, "select KAI_SHI_SHI_JIAN from YUAN_GONG_BIAO where ID=1").toString().isEmpty());
}

void TestStartup::upToDateLoginSendsFewStatements()
{
    // A login on an up-to-date database reads the catalogue once per
    // connection (four queries in one transaction; the login window's
    // connection and the shop's), whatever the number of upgrade steps, and
    // once who may read what for the free statements' reader (one statement
    // on the privileges); the engine's transaction counter sees every
    // statement the driver sends on its own, its column queries included.
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.close();
    Connection side;
    QVERIFY(side.open(f.folder.params()));
    auto nextTransaction = [&] {
        return Sql_Value(side, "select MON$NEXT_TRANSACTION from MON$DATABASE").toLongLong();
    };
    QStringList statements;
    int catalogueQueries = 0;
    // The upgrade's statements come from a thread of their own.
    QMutex seen;
    Set_Sql_Statement_Observer([&](const QString& sql, int n) {
        QMutexLocker hold(&seen);
        if (sql == QLatin1String("<catalogue>")) catalogueQueries += n;
        else statements << sql;
    });
    const qint64 before = nextTransaction();
    const bool started = f.start();
    const qint64 transactions = nextTransaction() - before - 1;
    Set_Sql_Statement_Observer({});
    QVERIFY(started);
    QCOMPARE(catalogueQueries, 2 * 4);
    const QRegularExpression catalogue("RDB\\$(RELATION|FIELD|GENERATOR|INDIC)", QRegularExpression::CaseInsensitiveOption);
    int privilegeReads = 0;
    int turnReads = 0;
    for (const QString& sql : statements) {
        if (sql.contains(QLatin1String("RDB$USER_PRIVILEGES"), Qt::CaseInsensitive)) ++privilegeReads;
        else if (sql.contains(QLatin1String(Document_Turn_Table), Qt::CaseInsensitive)) ++turnReads;
        else QVERIFY2(!sql.contains(catalogue), qPrintable(sql));
    }
    QCOMPARE(privilegeReads, 1);
    // The start of the shift is written as a document is: it waits for the
    // writers' turn (one read) before its transaction.
    QCOMPARE(turnReads, 1);
    // 25, the privileges' read and the turn's.
    QVERIFY2(statements.size() <= 25 + privilegeReads + turnReads, qPrintable(statements.join('\n')));
    QVERIFY2(transactions <= 30, qPrintable(QString::number(transactions)));
    QVERIFY(dialogs.texts().isEmpty());
}

// The login's upgrade runs on a connection and thread of its own: one of
// its statements (a definition's commit on a big shop takes seconds) held
// on its way, the windows' loop turns and the notice shows meanwhile; then
// the upgrade ends as before, its definitions seen by the shop's connection.
void TestStartup::upgradeRunsOffTheWindowThread()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.close();
    // The shop as the version before the item search index left it: the
    // next login's upgrade makes it.
    QVERIFY(withSideConnection(f, [](Connection& c) { Drop_Item_Search_Index(c); }));
    const QString held = QStringLiteral("CREATE TABLE ") + Lookup_Sql::Item_Fragment_Table;
    QThread* windowThread = QThread::currentThread();
    std::atomic<bool> holding{false}, onWindowThread{false}, seen{false};
    QSemaphore release;
    int ticksWhileHeld = 0;
    bool noticeWhileHeld = false;
    // The windows' loop while the statement is held: ten turns release it.
    QTimer ticks;
    ticks.setInterval(20);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (!holding) return;
        noticeWhileHeld = noticeWhileHeld || Notice_Watch::Shown_Notice();
        if (++ticksWhileHeld == 10) release.release();
    });
    ticks.start();
    bool started = false;
    {
        Notice_Watch notice;
        Set_Sql_Statement_Observer([&](const QString& sql, int) {
            if (!sql.startsWith(held)) return;
            seen = true;
            if (QThread::currentThread() == windowThread) {
                onWindowThread = true;
                return;
            }
            holding = true;
            (void)release.tryAcquire(1, 30000);
            holding = false;
        });
        started = f.start();
    }
    ticks.stop();
    QVERIFY(started);
    QVERIFY(seen);
    QVERIFY2(!onWindowThread, "the upgrade ran on the window's thread");
    QVERIFY2(ticksWhileHeld >= 10, qPrintable(QString::number(ticksWhileHeld)));
    QVERIFY(noticeWhileHeld);
    QVERIFY(!Notice_Watch::Shown_Notice());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(Item_Fragments_Ready(f.main->ZConnection1));
    QVERIFY(Table_Exists(f.main->ZConnection1, Lookup_Sql::Item_Fragment_Table));
    QVERIFY(dialogs.texts().isEmpty());
}

// An older shop whose receipt number 7 names two sales: the login's upgrade
// gives the later one 8 and tells whoever logged in, old number and new,
// through the dialog service; the log file in the program folder keeps it.
void TestStartup::renumberedReceiptToldAfterTheLogin()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.close();
    QVERIFY(withSideConnection(f, [](Connection& c) {
        Sql_Exec(c, "DROP INDEX ZHI_FU_BIAO_DAN_HAO_WEI_YI");
        const QDateTime at(QDate(2024, 5, 6), QTime(9, 30));
        for (int i = 0; i < 2; ++i) {
            Sql_Exec(c, "insert into ZHI_FU_BIAO (ID, YE_WU_LEI_XING, LIU_SHUI_HAO, SHOU_YIN_TAI, SHI_JIAN) values (?, 0, 7, '01', ?)",
                     {900 + i, at.addSecs(60 * i)});
            Sql_Exec(c, "insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, SHOU_YIN_TAI, SHI_JIAN, SHU_LIANG) values (?, 7, '01', ?, 1)",
                     {900 + i, at.addSecs(60 * i)});
        }
        Sql_Exec(c, "SET GENERATOR S_LIU_SHUI_HAO_ID TO 6");
    }));
    dialogs.clear();
    QVERIFY(f.start());
    QCOMPARE(dialogs.messages(),
             QStringList{QStringLiteral("升级数据库时发现有的单据号下存了两张以上的单据，已给后存的单据改为新的单号，没有丢失任何记录：\n"
                                        "小票号 7 改为 8（收银台 01 2024-05-06 09:31:00 的销售，连同1 行商品）\n"
                                        "这些改动也记在程序目录的 logs/upgrade.log 文件中。")});
    QFile log(Program_Path("logs/upgrade.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("小票号 7 下有两张以上的单据，其中一张改为 小票号 8")));
    QCOMPARE(Sql_Value(f.main->ZConnection1, "select LIU_SHUI_HAO from XIAO_SHOU_BIAO where ID = 901").toInt(), 8);
}

void TestStartup::abandonedLoginEndsTheProgram()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    f.main = new Tform_main;
    Cancel_Next_Login();
    QVERIFY(!f.main->FormCreate());
    QVERIFY(f.main->Login_Abandoned);
    QVERIFY(!f.main->isVisible());
    QVERIFY(!f.main->ZConnection1.isConnected());
    QVERIFY(dialogs.texts().isEmpty());
}

// The login's connection is let go only once the shared one is open: as the
// database's last attachment its close would shut the database down in the
// engine just before the shared connection opens it cold again.
void TestStartup::loginConnectionHeldUntilTheSharedOneIsOpen()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    auto* main = new WatchedOpeningMain;
    main->database = f.folder.params();
    f.main = main;
    Drive_Next_Login("admin", "907");
    QVERIFY(main->FormCreate());
    QVERIFY(dialogs.texts().isEmpty());
    QVERIFY(main->loginAttachment != 0);
    QCOMPARE(main->loginAttachmentsSeen, 1);
    // Then it is gone: the shared connection is the program's one.
    QCOMPARE(form_login, nullptr);
    QVERIFY(main->ZConnection1.isConnected());
    Connection probe(QStringLiteral("attachment_probe"));
    QVERIFY(probe.open(f.folder.params()));
    QCOMPARE(Sql_Value(probe, "select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID=?", {main->loginAttachment})
                 .toInt(),
             0);
}

void TestStartup::failedConnectionReturnsToTheConnectionPage_data()
{
    QTest::addColumn<bool>("secondLoginSucceeds");
    QTest::newRow("logged in again") << true;
    QTest::newRow("cancelled") << false;
}

void TestStartup::failedConnectionReturnsToTheConnectionPage()
{
    QFETCH(bool, secondLoginSucceeds);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    bool secondOnServerPage = false;
    dialogs.onEntry = [&](const ScriptedDialogs::Entry& e) {
        if (!e.text.startsWith(QStringLiteral("数据库连接失败"))) return;
        auto seePage = [&](Tform_login* l) { secondOnServerPage = l->PageControl1->currentWidget() == l->TabSheet_Server; };
        if (secondLoginSucceeds) Drive_Next_Login("admin", "907", seePage);
        else QTimer::singleShot(0, [&, seePage] { if (form_login) { seePage(form_login); Window_Click(form_login->BitBtn_Cancel); } });
    };
    auto* main = new FailingOnceMain;
    f.main = main;
    Drive_Next_Login("admin", "907");
    QCOMPARE(main->FormCreate(), secondLoginSucceeds);
    QCOMPARE(dialogs.messages().size(), 1);
    // The reason in Chinese, never the engine's English text.
    QVERIFY(dialogs.messages().first().contains(QStringLiteral("连不上数据库服务器")));
    QVERIFY(!dialogs.messages().first().contains("connection refused"));
    QVERIFY(secondOnServerPage);
    QCOMPARE(main->calls, secondLoginSucceeds ? 2 : 1);
    QCOMPARE(main->ZConnection1.isConnected(), secondLoginSucceeds);
}

void TestStartup::failedUpgradeReturnsToTheConnectionPage_data()
{
    QTest::addColumn<bool>("secondLoginSucceeds");
    QTest::newRow("logged in again") << true;
    QTest::newRow("cancelled") << false;
}

void TestStartup::failedUpgradeReturnsToTheConnectionPage()
{
    QFETCH(bool, secondLoginSucceeds);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    bool secondOnServerPage = false;
    auto* main = new FailingUpgradeMain;
    f.main = main;
    dialogs.onEntry = [&](const ScriptedDialogs::Entry& e) {
        if (e.text != QStringLiteral("upgrade step failed")) return;
        auto seePage = [&](Tform_login* l) { secondOnServerPage = l->PageControl1->currentWidget() == l->TabSheet_Server; };
        if (secondLoginSucceeds) Drive_Next_Login("admin", "907", seePage);
        else QTimer::singleShot(0, [&, seePage] { if (form_login) { seePage(form_login); Window_Click(form_login->BitBtn_Cancel); } });
    };
    Drive_Next_Login("admin", "907");
    QCOMPARE(main->FormCreate(), secondLoginSucceeds);
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("upgrade step failed")});
    QVERIFY(secondOnServerPage);
    QCOMPARE(main->upgrades, secondLoginSucceeds ? 2 : 1);
    QCOMPARE(main->ZConnection1.isConnected(), secondLoginSucceeds);
    QVERIFY(!main->isVisible());
}

void TestStartup::startAndLoginAgainstServerOnLoopback()
{
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase("shop.db", &error), qPrintable(error));
    {
        // The program connects with the shop database's account.
        Connection admin;
        QVERIFY2(admin.open(server.params("shop.db"), &error), qPrintable(error));
        Sql_Exec(admin, "ALTER USER SYSDBA PASSWORD 'plinthgar'");
    }
    MainWindowFixture f(MainWindowFixture::None);
    {
        TIniFile ini(Program_Path("Privates/connection.ini"));
        ini.WriteString("Connection", "Ip", "127.0.0.1");
        ini.WriteInteger("Connection", "Port", server.port());
        ini.WriteString("Connection", "File", server.params("shop.db").database);
    }
    ScriptedDialogs dialogs;
    {
        // The first login completes the new database with a notice on the
        // screen, painted while it works, gone before the main window shows.
        Notice_Watch watch;
        QVERIFY(f.start("admin", "907"));
        QVERIFY(!watch.seen.isEmpty());
        QCOMPARE(watch.seen.count(QStringLiteral("正在准备数据库，请稍候...")), watch.seen.size());
        QVERIFY(watch.paints > 0);
        QVERIFY(!Notice_Watch::Shown_Notice());
        QVERIFY(!QApplication::overrideCursor());
    }
    QVERIFY(dialogs.texts().isEmpty());
    QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
    QCOMPARE(f.main->ZConnection1.params().host, QStringLiteral("127.0.0.1"));
    QCOMPARE(f.main->ZConnection1.params().port, server.port());
    QVERIFY(Is_Local_Server());
    // Complete, and every commit synced to the server's disk again.
    QVERIFY(Table_Exists(f.main->ZConnection1, "CHAI_LING_BIAO"));
    QVERIFY(Column_Exists(f.main->ZConnection1, "JIAN_MA", "HUI_YUAN_BIAO"));
    QVERIFY(Index_Exists(f.main->ZConnection1, "XIAO_SHOU_BIAO_SHI_JIAN_DESC"));
    QCOMPARE(Sql_Value(f.main->ZConnection1, "select MON$FORCED_WRITES from MON$DATABASE").toInt(), 1);
    f.close();
    {
        // The next login finds nothing to do: no notice.
        Notice_Watch watch;
        QVERIFY(f.start("admin", "907"));
        QVERIFY(watch.seen.isEmpty());
    }
    QVERIFY(dialogs.texts().isEmpty());
    f.close();
}

void TestStartup::exitSequence_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps everything") << false;
    QTest::newRow("Yes closes") << true;
}

void TestStartup::exitSequence()
{
    QFETCH(bool, yes);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    writeExchangeFiles();
    QVERIFY(form_home);
    dialogs.answer(yes ? DialogAnswer::Yes : DialogAnswer::No);
    f.main->close();
    Flush_Deleted_Windows();
    QCOMPARE(dialogs.questions(), QStringList{QStringLiteral("确认退出收银系统 ？")});
    QCOMPARE(dialogs.entries().first().caption, QStringLiteral("确认"));
    QCOMPARE(f.main->isVisible(), !yes);
    QCOMPARE(anyExchangeFile(), !yes);
    QCOMPARE(form_home != nullptr, !yes);
    QVERIFY(f.main->ZConnection1.isConnected());   // disconnected only when the window is freed
    f.close();
    QVERIFY(!Shared_Connection().isConnected());
}

void TestStartup::exitBacksUpOrReportsTheFailure_data()
{
    QTest::addColumn<bool>("toolWorks");
    QTest::newRow("backup written at the close") << true;
    QTest::newRow("failed backup is reported") << false;
}

void TestStartup::exitBacksUpOrReportsTheFailure()
{
    QFETCH(bool, toolWorks);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    Auto_Backup_Plan plan = Default_Auto_Backup_Plan(false);
    plan.enable = true;
    Write_Auto_Backup_Plan(plan);
    if (!toolWorks) Set_Backup_Tool(QStringLiteral("/bin/false"));
    dialogs.answer(DialogAnswer::Yes);
    f.main->close();
    Set_Backup_Tool(QString());
    QVERIFY(!f.main->isVisible());
    const QStringList made = Find_Files(plan.path, QStringLiteral(".bak"));
    QCOMPARE(made.size(), toolWorks ? 1 : 0);
    QCOMPARE(dialogs.messages(), toolWorks ? QStringList() : QStringList{QStringLiteral("数据备份失败！")});
    f.close();
    QCOMPARE(Find_Files(plan.path, QStringLiteral(".bak")).size(), made.size());   // nothing more at destruction
}

void TestStartup::changedTitleRenamesDesktopShortcut_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("oldShortcut");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("default title") << "Corvane电脑收银系统" << true << QStringList{"Corvane电脑收银系统.desktop"};
    QTest::newRow("new title renames") << "小店收银" << true << QStringList{"小店收银.desktop"};
    QTest::newRow("new title, no shortcut") << "小店收银" << false << QStringList{};
}

void TestStartup::changedTitleRenamesDesktopShortcut()
{
    QFETCH(QString, title);
    QFETCH(bool, oldShortcut);
    QFETCH(QStringList, after);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    {
        TIniFile ini(Program_Path("AppInfo.ini"));
        ini.WriteString("set", "sAppTitle", title);
    }
    if (oldShortcut) Create_Shortcut("/usr/bin/true", QString(), f.desktop.path() + "/Corvane电脑收银系统.desktop", "x");
    QVERIFY(f.start());
    QCOMPARE(QDir(f.desktop.path()).entryList(QDir::Files), after);
    QCOMPARE(f.main->windowTitle(), title);
    // A title that already ends in "收银系统" is not followed by the words again.
    const QString named = title.endsWith(QStringLiteral("收银系统")) ? title : title + QStringLiteral("收银系统");
    QVERIFY2(Look().Status_Default_Text.startsWith(named + QStringLiteral("，")), qPrintable(Look().Status_Default_Text));
}

void TestStartup::autoStartOpensTheSalesWindow_data()
{
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<QVariant>("right");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("messages");
    const QString refused = QStringLiteral("当前用户无此模块权限，请以管理员admin身份登陆操作。");
    QTest::newRow("on, right granted") << true << QVariant() << true << QStringList();
    QTest::newRow("on, right refused") << true << QVariant(0) << false << QStringList{refused};
    QTest::newRow("off") << false << QVariant() << false << QStringList();
}

void TestStartup::autoStartOpensTheSalesWindow()
{
    QFETCH(bool, autoRun);
    QFETCH(QVariant, right);
    QFETCH(bool, opens);
    QFETCH(QStringList, messages);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeSalesWindow*& sales = Register_Fake_Sales_Window();
    {
        Connection c;
        QVERIFY(c.open(f.folder.params()));
        Add_Employee(c, 2, "clerk", "1", "Q_XIAO_SHOU_KAI_DAN", right);
        TIniFile ini(Program_Path("Privates/auto_run.ini"));
        ini.WriteBool("Set", "AutoRun", autoRun);
    }
    QVERIFY(f.start("clerk", "1"));
    QTRY_VERIFY(!f.main->IdleTimer1->isActive());
    Wait_For_Openings();
    QCOMPARE(sales != nullptr, opens);
    QCOMPARE(dialogs.messages(), messages);
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
