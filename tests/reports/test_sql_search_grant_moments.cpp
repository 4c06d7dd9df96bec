// ctest: processors 2
// ctest: one program per case
// A clerk's statement in the free SQL window while an administrator grants
// the employees' table (every password) to PUBLIC, on the embedded engine
// and on a private server, the grant committed at each step of the
// statement's way, where the test holds it: as the clerk is asked after
// (administrator or not), before and after the reader's connection is
// opened, once the statement is prepared, once the look at the grants has
// passed, before the first row is fetched. No password is ever shown: a
// grant the engine prepared the statement with is seen by the look, which
// refuses it and has the grant taken back; one committed later gives the
// statement nothing, and the next statement is refused and takes it back.
// Nothing of it runs on the window's thread.
//
// And the server stopped (SIGSTOP) at each of those steps, at the take-back
// of two such grants and between its two revokes: the window's loop turns,
// the window paints and takes keys, its status line says that a statement
// runs, Esc gives up at once; the server let go on (SIGCONT), nothing is
// half done (the two grants both taken back or both there) and the window
// runs the next statement. So too the administrator's query, stopped at
// each of its steps (the same but the look). The administrator's statement
// that is no query, stopped as it is written: the windows paint, the notice
// says that it waits for the server, Esc gives nothing up, and once the
// server goes on it is written whole.
#include "reports/reader_clerk.h"

#include "core/background_read.h"
#include "core/sql.h"
#include "support/at_once.h"
#include "support/held_reads.h"
#include "support/notice_watch.h"
#include "support/paint_counter.h"
#include "support/window_input.h"
#include "widgets/progress_window.h"
#include "window_base/window_parts.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>

namespace {

const QString kPasswords = QStringLiteral("select DAI_MA, MI_MA from YUAN_GONG_BIAO");
const QString kCodes = QStringLiteral("select DAI_MA from V_YUAN_GONG_BIAO order by ID");
const QString kEmployees = QStringLiteral("YUAN_GONG_BIAO 的读取权限（授予所有用户）");
const QString kMembers = QStringLiteral("HUI_YUAN_BIAO 的读取权限（授予所有用户）");
const QString kRunning = QStringLiteral("正在执行查询，按Esc键停止……");
const QString kEngineRefused = QStringLiteral("没有读取表 YUAN_GONG_BIAO 的权限。不含密码的内容请查询 V_YUAN_GONG_BIAO。");

// What the employees' codes are, read by the test.
QStringList employeeCodes()
{
    QStringList out;
    QSqlQuery q = Sql_Exec(Shared_Connection(), QStringLiteral("select DAI_MA from YUAN_GONG_BIAO order by ID"));
    while (q.next()) out << q.value(0).toString();
    return out;
}

bool publicReads(const QString& table) { return holds(QStringLiteral("PUBLIC"), table, QStringLiteral("S")); }

// The statements sent while armed: those on the window's thread, and at
// the second REVOKE sent (off it) what the test asks for.
class Statements_Seen {
public:
    Statements_Seen() : m_windows(QThread::currentThread())
    {
        Set_Sql_Statement_Observer([this](const QString& sql, int) {
            std::function<void()> atRevoke;
            {
                QMutexLocker hold(&m_lock);
                if (!m_armed) return;
                if (QThread::currentThread() == m_windows) m_onWindow << sql;
                else if (sql.startsWith(QLatin1String("REVOKE")) && ++m_revokes == 2) atRevoke = m_atSecondRevoke;
            }
            if (atRevoke) atRevoke();
        });
    }
    ~Statements_Seen() { Set_Sql_Statement_Observer({}); }
    void arm(bool on)
    {
        QMutexLocker hold(&m_lock);
        m_armed = on;
    }
    void atSecondRevoke(std::function<void()> f)
    {
        QMutexLocker hold(&m_lock);
        m_atSecondRevoke = std::move(f);
    }
    QStringList onWindow()
    {
        QMutexLocker hold(&m_lock);
        return m_onWindow;
    }

private:
    QThread* m_windows;
    QMutex m_lock;
    bool m_armed = false;
    int m_revokes = 0;
    QStringList m_onWindow;
    std::function<void()> m_atSecondRevoke;
};

// The hook of the statement's steps, set for the test's life.
struct Step_Hook {
    explicit Step_Hook(std::function<void(Sql_Search_Step)> hook) { Set_Sql_Search_Step_Hook(std::move(hook)); }
    ~Step_Hook() { Set_Sql_Search_Step_Hook({}); }
};

// The free SQL window of a clerk (001), or of another employee, shown and
// active.
class Clerk_Window {
public:
    explicit Clerk_Window(const QString& employee = QStringLiteral("001"))
    {
        Change_Session().Employee_Code = employee;
        form_sql_search = &w;
        shown = Show_Active(&w);
    }
    ~Clerk_Window()
    {
        w.Close_Form();
        form_sql_search = nullptr;
        Change_Session().Employee_Code.clear();
    }
    // Types the statement and presses Enter; returns at once.
    void press(const QString& sql)
    {
        w.Edit_SQL->setText(sql);
        w.Edit_SQL->setFocus();
        Window_Key_Into(w.Edit_SQL, Qt::Key_Return);
    }
    QStringList cells()
    {
        QStringList out;
        if (!w.ZQuery1->Active()) return out;
        for (w.ZQuery1->First(); !w.ZQuery1->Eof(); w.ZQuery1->Next())
            for (int i = 0; i < w.ZQuery1->FieldCount(); ++i) out << w.ZQuery1->Fields(i)->AsString();
        return out;
    }
    Tform_sql_search w;
    bool shown = false;
};

enum class Answer { Taken, Engine_Refused, Rows };

} // namespace

class TestSqlSearchGrantMoments : public QObject {
    Q_OBJECT
private slots:
    void grantAtEveryStep_data();
    void grantAtEveryStep();
    void serverStoppedAtEveryStep_data();
    void serverStoppedAtEveryStep();
    void serverStoppedAsTheAdministratorWrites();
};

void TestSqlSearchGrantMoments::grantAtEveryStep_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("reached");   // the statement comes to the step
    QTest::addColumn<int>("answer");
    using S = Sql_Search_Step;
    const int taken = int(Answer::Taken), refused = int(Answer::Engine_Refused), rows = int(Answer::Rows);
    // Granted before the engine prepares the statement: the engine lets it
    // read the passwords, and the look after the prepare sees the grant:
    // refused, nothing fetched, the grant taken back.
    QTest::newRow("embedded, passwords, granted as the clerk is asked after")
        << false << int(S::Employee_Read) << kPasswords << true << taken;
    QTest::newRow("embedded, passwords, granted before the reader attaches")
        << false << int(S::Before_Attach) << kPasswords << true << taken;
    QTest::newRow("embedded, passwords, granted once the reader attached")
        << false << int(S::Attached) << kPasswords << true << taken;
    QTest::newRow("server, passwords, granted as the clerk is asked after")
        << true << int(S::Employee_Read) << kPasswords << true << taken;
    QTest::newRow("server, passwords, granted before the reader attaches")
        << true << int(S::Before_Attach) << kPasswords << true << taken;
    QTest::newRow("server, passwords, granted once the reader attached")
        << true << int(S::Attached) << kPasswords << true << taken;
    // The engine refuses the statement at its prepare: the later steps never
    // come, and the grant committed then gives it nothing.
    QTest::newRow("embedded, passwords, granted after the prepare")
        << false << int(S::Prepared) << kPasswords << false << refused;
    QTest::newRow("server, passwords, granted after the prepare")
        << true << int(S::Prepared) << kPasswords << false << refused;
    // A statement that reads no password: a grant committed between the
    // prepare and the look is seen by the look (refused, taken back); one
    // committed after the look gives the prepared statement nothing, its
    // rows show, and the next statement takes it back.
    QTest::newRow("embedded, codes, granted after the prepare") << false << int(S::Prepared) << kCodes << true << taken;
    QTest::newRow("embedded, codes, granted after the look") << false << int(S::Looked) << kCodes << true << rows;
    QTest::newRow("embedded, codes, granted before the first row")
        << false << int(S::Before_First_Fetch) << kCodes << true << rows;
    QTest::newRow("server, codes, granted after the prepare") << true << int(S::Prepared) << kCodes << true << taken;
    QTest::newRow("server, codes, granted after the look") << true << int(S::Looked) << kCodes << true << rows;
    QTest::newRow("server, codes, granted before the first row")
        << true << int(S::Before_First_Fetch) << kCodes << true << rows;
}

void TestSqlSearchGrantMoments::grantAtEveryStep()
{
    QFETCH(bool, server);
    QFETCH(int, step);
    QFETCH(QString, query);
    QFETCH(bool, reached);
    QFETCH(int, answer);
    Either_Engine db(server);
    QVERIFY2(db.start(), qPrintable(db.error));
    const QStringList secrets{kEmployeePassword, kMemberPassword, Reader_Params(Shared_Connection()).password};
    const QStringList codes = employeeCodes();
    QVERIFY(codes.size() >= 2);
    Connection admin(QStringLiteral("administrator"));
    QString error;
    QVERIFY2(admin.open(db.params(), &error), qPrintable(error));
    QVERIFY(!publicReads(QStringLiteral("YUAN_GONG_BIAO")));

    Step_Hold<Sql_Search_Step> hold{Sql_Search_Step(step)};
    Step_Hook hook(hold.hook());
    Statements_Seen seen;
    Clerk_Window clerk;
    QVERIFY(clerk.shown);
    db.dialogs().clear();
    seen.arm(true);
    clerk.press(query);
    QVERIFY(clerk.w.Statement_Running());
    QTRY_VERIFY_WITH_TIMEOUT(hold.entered() || !clerk.w.Statement_Running(), 60000);
    QCOMPARE(hold.entered(), reached);
    // The administrator's grant, committed now (the test's own statement).
    seen.arm(false);
    Sql_Exec(admin, QStringLiteral("GRANT SELECT ON YUAN_GONG_BIAO TO PUBLIC"));
    seen.arm(true);
    hold.letGo();
    QTRY_VERIFY_WITH_TIMEOUT(!clerk.w.Statement_Running(), 60000);
    seen.arm(false);
    QVERIFY2(seen.onWindow().isEmpty(), qPrintable(seen.onWindow().join(QLatin1Char('\n'))));
    const QStringList cells = clerk.cells();
    QVERIFY2(!holdsAny(cells, secrets), qPrintable(cells.join(QLatin1Char(' '))));
    switch (Answer(answer)) {
    case Answer::Taken:
        QCOMPARE(db.dialogs().messages(), QStringList{takenText(kEmployees)});
        QVERIFY(cells.isEmpty());
        break;
    case Answer::Engine_Refused:
        QCOMPARE(db.dialogs().messages(), QStringList{kEngineRefused});
        QVERIFY(cells.isEmpty());
        break;
    case Answer::Rows:
        QCOMPARE(db.dialogs().messages(), QStringList());
        QCOMPARE(cells, codes);
        break;
    }
    // The grant stands unless the look saw it; the next statement sees it,
    // is refused and takes it back.
    const bool stood = publicReads(QStringLiteral("YUAN_GONG_BIAO"));
    QCOMPARE(stood, Answer(answer) != Answer::Taken);
    db.dialogs().clear();
    typeAndRun(clerk.w, kPasswords);
    QCOMPARE(db.dialogs().messages(), QStringList{stood ? takenText(kEmployees) : kEngineRefused});
    QVERIFY(!holdsAny(clerk.cells(), secrets));
    QVERIFY(!publicReads(QStringLiteral("YUAN_GONG_BIAO")));
    // And the statement that reads no password shows its rows.
    db.dialogs().clear();
    typeAndRun(clerk.w, kCodes);
    QCOMPARE(db.dialogs().messages(), QStringList());
    QCOMPARE(clerk.cells(), codes);
    admin.close();
}

void TestSqlSearchGrantMoments::serverStoppedAtEveryStep_data()
{
    QTest::addColumn<int>("step");   // -1: between the take-back's two revokes
    QTest::addColumn<bool>("grants");
    QTest::addColumn<QString>("employee");
    const QString clerk = QStringLiteral("001"), admin = QStringLiteral("admin");
    using S = Sql_Search_Step;
    QTest::newRow("the clerk asked after") << int(S::Employee_Read) << false << clerk;
    QTest::newRow("the reader attaching") << int(S::Before_Attach) << false << clerk;
    QTest::newRow("the statement prepared") << int(S::Attached) << false << clerk;
    QTest::newRow("the look") << int(S::Prepared) << false << clerk;
    QTest::newRow("the statement run") << int(S::Looked) << false << clerk;
    QTest::newRow("the first row fetched") << int(S::Before_First_Fetch) << false << clerk;
    QTest::newRow("the take-back") << int(S::Taking_Back) << true << clerk;
    QTest::newRow("between two revokes") << -1 << true << clerk;
    QTest::newRow("the administrator asked after, the statement's type") << int(S::Employee_Read) << false << admin;
    QTest::newRow("the administrator's query attaching") << int(S::Before_Attach) << false << admin;
    QTest::newRow("the administrator's query prepared") << int(S::Attached) << false << admin;
    QTest::newRow("the administrator's query run") << int(S::Prepared) << false << admin;
    QTest::newRow("the administrator's first row fetched") << int(S::Before_First_Fetch) << false << admin;
}

// The server stops as the statement comes to the step (the step's next
// call to the engine waits for it).
void TestSqlSearchGrantMoments::serverStoppedAtEveryStep()
{
    QFETCH(int, step);
    QFETCH(bool, grants);
    QFETCH(QString, employee);
    Either_Engine db(true);
    QVERIFY2(db.start(), qPrintable(db.error));
    FirebirdServerFixture& server = *db.server();
    const QStringList codes = employeeCodes();
    Connection admin(QStringLiteral("administrator"));
    QString error;
    QVERIFY2(admin.open(db.params(), &error), qPrintable(error));
    if (grants) {
        Sql_Exec(admin, QStringLiteral("GRANT SELECT ON YUAN_GONG_BIAO TO PUBLIC"));
        Sql_Exec(admin, QStringLiteral("GRANT SELECT ON HUI_YUAN_BIAO TO PUBLIC"));
    }
    // Told once the server is stopped (not before: the test's resume must
    // come after the pause).
    std::atomic<bool> stopping{false}, stopped{false};
    const auto stop = [&] {
        if (stopping.exchange(true)) return;
        server.pause();
        stopped = true;
    };
    Step_Hook hook([&, at = Sql_Search_Step(step)](Sql_Search_Step s) {
        if (step >= 0 && s == at) stop();
    });
    Statements_Seen seen;
    if (step < 0) seen.atSecondRevoke(stop);
    Clerk_Window clerk(employee);
    QVERIFY(clerk.shown);
    db.dialogs().clear();
    seen.arm(true);
    clerk.press(kCodes);
    QTRY_VERIFY_WITH_TIMEOUT(stopped.load(), 60000);

    // While the server is stopped: the loop turns, the window paints and
    // takes keys, and says that a statement runs.
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, this, [&turns] { ++turns; });
    turn.start();
    Paint_Counter paints(&clerk.w);
    QTRY_VERIFY_WITH_TIMEOUT(turns >= 50, 30000);
    clerk.w.update();
    QTRY_VERIFY_WITH_TIMEOUT(paints.total > 0, 30000);
    QVERIFY(clerk.w.Statement_Running());
    QCOMPARE(clerk.w.StatusBar1->PanelText(1), kRunning);
    clerk.w.Edit_SQL->clear();
    Window_Type_Into(clerk.w.Edit_SQL, QStringLiteral("typed meanwhile"));
    QCOMPARE(clerk.w.Edit_SQL->text(), QStringLiteral("typed meanwhile"));
    // Esc gives up at once.
    QElapsedTimer clock;
    clock.start();
    Window_Key_Into(clerk.w.Edit_SQL, Qt::Key_Escape);
    QVERIFY(!clerk.w.Statement_Running());
    const qint64 esc = clock.elapsed();
    QVERIFY2(Happened_At_Once("Esc to the statement given up", esc), qPrintable(QString::number(esc)));
    QVERIFY(clerk.w.isVisible());
    QCOMPARE(clerk.w.StatusBar1->PanelText(1), QStringLiteral("查询已停止。"));
    QVERIFY(!clerk.w.ZQuery1->Active());
    qInfo("while the server was stopped the loop turned %d times; %d paints", turns, paints.total);
    seen.arm(false);
    QVERIFY2(seen.onWindow().isEmpty(), qPrintable(seen.onWindow().join(QLatin1Char('\n'))));
    QCOMPARE(db.dialogs().messages(), QStringList());

    // The server goes on: the statement given up ends on its own thread.
    server.resume();
    QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 120000);
    QCOMPARE(db.dialogs().messages(), QStringList());
    // Nothing half done: both grants taken back, or both there.
    if (grants) {
        const int left = int(publicReads(QStringLiteral("YUAN_GONG_BIAO"))) + int(publicReads(QStringLiteral("HUI_YUAN_BIAO")));
        qInfo("grants left after the take-back given up: %d of 2", left);
        QVERIFY2(left == 0 || left == 2, qPrintable(QString::number(left)));
        if (left == 2) {
            typeAndRun(clerk.w, kCodes);
            const QStringList messages = db.dialogs().messages();
            QVERIFY2(messages == QStringList{takenText(kEmployees + QStringLiteral("；") + kMembers)}
                         || messages == QStringList{takenText(kMembers + QStringLiteral("；") + kEmployees)},
                     qPrintable(messages.join(QLatin1Char('\n'))));
            QVERIFY(!publicReads(QStringLiteral("YUAN_GONG_BIAO")) && !publicReads(QStringLiteral("HUI_YUAN_BIAO")));
            db.dialogs().clear();
        }
    }
    // The window runs the next statement.
    typeAndRun(clerk.w, kCodes);
    QCOMPARE(db.dialogs().messages(), QStringList());
    QCOMPARE(clerk.cells(), codes);
    admin.close();
}

// The administrator's statement that is no query (two rows updated), the
// server stopped as it is written.
void TestSqlSearchGrantMoments::serverStoppedAsTheAdministratorWrites()
{
    Either_Engine db(true);
    QVERIFY2(db.start(), qPrintable(db.error));
    FirebirdServerFixture& server = *db.server();
    std::atomic<bool> stopping{false}, stopped{false};
    Step_Hook hook([&](Sql_Search_Step s) {
        if (s != Sql_Search_Step::Writing || stopping.exchange(true)) return;
        server.pause();
        stopped = true;
    });
    Statements_Seen seen;
    Clerk_Window administrator(QStringLiteral("admin"));
    QVERIFY(administrator.shown);
    db.dialogs().clear();
    // From inside the write's wait (its notice has the keyboard): keys and
    // Esc give nothing up, then the server goes on; the key typed acts
    // afterwards in the box it was typed into, Esc does nothing.
    QString typed;
    bool runningMeanwhile = true;
    Wait_Look look(stopped, server, [&] {
        runningMeanwhile = administrator.w.isVisible();
        Window_Type(QStringLiteral("x"));
        Window_Key_Click(Qt::Key_Escape);
        typed = administrator.w.Edit_SQL->text();
        server.resume();
    });
    const QString change = QStringLiteral("update YUAN_GONG_BIAO set XING_MING='改' where ID in (1, 900)");
    seen.arm(true);
    administrator.press(change);
    QTRY_VERIFY_WITH_TIMEOUT(look.seen, 180000);
    QTRY_COMPARE_WITH_TIMEOUT(administrator.w.StatusBar1->PanelText(1), QStringLiteral("语句已执行，影响 2 行。"), 120000);
    seen.arm(false);
    look.report();
    QCOMPARE(look.noticeText, Waiting_For_Server_Text());
    QVERIFY(runningMeanwhile);
    QCOMPARE(typed, change);
    QTRY_COMPARE(administrator.w.Edit_SQL->text(), change + QLatin1Char('x'));
    QVERIFY(administrator.w.isVisible());
    QVERIFY2(seen.onWindow().isEmpty(), qPrintable(seen.onWindow().join(QLatin1Char('\n'))));
    QCOMPARE(db.dialogs().messages(), QStringList());
    // Written whole, once.
    QSqlQuery q = Sql_Exec(Shared_Connection(), QStringLiteral("select count(*) from YUAN_GONG_BIAO where XING_MING='改'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
}

QTEST_MAIN(TestSqlSearchGrantMoments)
#include "test_sql_search_grant_moments.moc"
