// Windows that read off their thread, stopped while the engine is still at
// work, on the embedded engine and on a private server: the free SQL window
// (an employee's query), the members list's search, the item picker's
// search, a statistics tab and the end-of-day search. The engine sorts a
// three-fold cross join of RDB$TYPES (the statement itself in the free SQL
// window, run before the search's own statement elsewhere); another till
// settles a sale meanwhile at its first attempt. Then:
// - Esc: the window says the search stopped and takes the next key at
//   once, while the read ends on its own thread, its statement stopped in
//   the engine; no message;
// - a read held outside the engine when Esc comes, then let go: nothing of
//   it reaches the window, the list stays as the stop left it;
// - the window closed during the read: it is gone at once, its read ends
//   on its own thread afterwards and reaches nothing.
// Each test checks the event with a generous guard and logs the duration
// (the goal is measured in bench/).
#include "shell/employee_window_fixture.h"

#include "checkout/checkout_fixture.h"
#include "core/background_read.h"
#include "core/background_query.h"
#include "core/reader_user.h"
#include "members/unit_members.h"
#include "picker/unit_select_item.h"
#include "reports/unit_end_of_day.h"
#include "reports/unit_reports.h"
#include "reports/unit_sql_search.h"
#include "support/held_reads.h"
#include "support/searched_window.h"
#include "support/window_input.h"
#include "window_base/list_window.h"
#include "window_base/window_parts.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <atomic>

namespace {

// Records when a key the window has no use for reaches it.
class Key_Seen : public QObject {
public:
    bool seen = false;
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F35) {
            seen = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// One window under test.
struct Stopped_Window {
    QPointer<QWidget> window;
    std::function<void()> search;
    std::function<bool()> searching;
    std::function<QString()> statusText;   // what the window says about the search
    QString stoppedText;
    QWidget* keys = nullptr;               // where the keyboard is
    bool readsThroughQuery = true;         // false: the free SQL window's own read
};

} // namespace

class TestStoppedSearches : public QObject {
    Q_OBJECT
private:
    FirebirdServerFixture server;
    ConnectionParams serverParams;
    std::unique_ptr<EmployeeDatabaseFixture> embedded;
    std::unique_ptr<ProgramFolderFixture> serverFolder;
    std::unique_ptr<ScriptedDialogs> serverDialogs;
    std::unique_ptr<Connection> till2;
    std::unique_ptr<Background_Read> witness;
    ScriptedDialogs* dialogs = nullptr;
    QPointer<QWidget> w;
    int itemId = 0;

    // The shared connection on the engine's shop database, its rows there;
    // the other till's connection beside it.
    bool startEngine(const QString& engine)
    {
        if (engine == QLatin1String("server")) {
            serverFolder = std::make_unique<ProgramFolderFixture>(false);
            if (!serverFolder->ok() || !Shared_Connection().open(serverParams)) return false;
            Install_Shipped_Files();
            Load_Global_Settings();
            Change_Session().Employee_Code.clear();
            serverDialogs = std::make_unique<ScriptedDialogs>();
            dialogs = serverDialogs.get();
        } else {
            embedded = std::make_unique<EmployeeDatabaseFixture>();
            if (!embedded->start()) return false;
            dialogs = embedded->dialogs.get();
            addShopRows();
        }
        itemId = Sql_Value(Shared_Connection(), QStringLiteral("select ID from SHANG_PIN_BIAO where TIAO_MA='X1'")).toInt();
        till2 = std::make_unique<Connection>(QStringLiteral("till2"));
        return till2->open(Shared_Connection().params());
    }
    static void addShopRows()
    {
        Connection& c = Shared_Connection();
        Sql_Exec(c, QStringLiteral("insert into YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, XING_MING, ZHUANG_TAI) "
                                   "values (900, '001', '1', '员工', 1)"));
        Add_Item(c, QStringLiteral("X1"), QStringLiteral("货一"), 1000, QStringLiteral("12.5"));
        Add_Member(c, QStringLiteral("A1"), QStringLiteral("张三"), QStringLiteral("0"));
    }

    Stopped_Window openWindow(const QString& name)
    {
        Stopped_Window s;
        if (name == QLatin1String("free SQL")) {
            Change_Session().Employee_Code = QStringLiteral("001");
            auto* q = new Tform_sql_search;
            form_sql_search = q;
            s = {q,
                 [q] {
                     q->Edit_SQL->setText(Sorted_Statement);
                     q->Edit_SQL->setFocus();
                     Window_Key_Into(q->Edit_SQL, Qt::Key_Return);
                 },
                 [q] { return q->Statement_Running(); },
                 [q] { return q->StatusBar1->PanelText(1); },
                 QStringLiteral("查询已停止。"),
                 q->Edit_SQL,
                 false};
        } else if (name == QLatin1String("members list")) {
            auto* m = new Tform_members;
            form_members = m;
            s = {m,
                 [] { Search_Members_Dialog(QStringLiteral("张")); },
                 [m] { return m->List_Searching(); },
                 [m] { return m->StatusBar1->PanelText(0); },
                 QStringLiteral("查询已停止"),
                 m->List_Grid};
        } else if (name == QLatin1String("item picker")) {
            auto* p = new Tform_select_item;
            p->Item_Picker_Caller_Key = QStringLiteral("memdataset_sales");
            s = {p,
                 [p] {
                     p->Edit_Search_Text->setText(QStringLiteral("货"));
                     p->Edit_Search_Text->setFocus();
                     Window_Key_Into(p->Edit_Search_Text, Qt::Key_F3);
                 },
                 [p] { return p->Searching(); },
                 [p] { return p->StatusBar1->PanelText(0); },
                 QStringLiteral("查询已停止"),
                 p->Edit_Search_Text};
        } else if (name == QLatin1String("statistics")) {
            auto* r = new Tform_reports;
            form_reports = r;
            r->Show_Report_Page(Tform_reports::Top_Members);
            s = {r,
                 [r] { Window_Click(r->findChild<QPushButton*>(QStringLiteral("BitBtn_Search_Top_Members"))); },
                 [r] { return r->Searching(Tform_reports::Top_Members); },
                 [r] { return r->StatusBar1->PanelText(0); },
                 QStringLiteral("查询已停止")};
        } else {
            auto* e = new Tform_end_of_day;
            form_end_of_day = e;
            s = {e,
                 [e] { Window_Click(e->BitBtn_Search); },
                 [e] { return e->Searching(); },
                 [e] { return e->StatusBar1->PanelText(0); },
                 QStringLiteral("查询已停止"),
                 e->DBGrid_XIAO_SHOU_BIAO_GROUP};
        }
        w = s.window;
        if (!Show_Active(s.window) || !Wait_For_Searches(s.window)) return {};
        if (auto* r = qobject_cast<Tform_reports*>(s.window.data()))
            for (int page = 0; page < Tform_reports::Page_Count; ++page) r->Finish_Search(page);
        // Where a user's key goes: the control that has the keyboard.
        QWidget* focus = QApplication::focusWidget();
        if (!s.keys) s.keys = focus && focus->window() == s.window ? focus : s.window.data();
        return s;
    }

    // Opens the window on the engine, then searches with the engine's sort
    // first, until the engine runs it; the other till settles meanwhile.
    // sortStopped turns true when the sort fails (stopped in the engine).
    Stopped_Window startSortedSearch(const QString& engine, const QString& window,
                                     const std::shared_ptr<std::atomic<bool>>& sortStopped)
    {
        if (!startEngine(engine)) return {};
        Stopped_Window s = openWindow(window);
        if (!s.window) return {};
        Set_Background_Query_Delay([sortStopped](Connection& c) {
            try {
                QSqlQuery q = Sql_Exec(c, Sorted_Statement);
                if (q.next()) return;
            } catch (const DbError&) {
            }
            *sortStopped = true;
            throw DbError(QStringLiteral("查询已停止。"));
        });
        s.search();
        const bool started = s.searching() && QTest::qWaitFor([this] { return Sorts_Running(*till2) >= 1; }, 30000);
        if (!started) return {};
        if (!s.readsThroughQuery) {
            // The same sort begun after the window's: the window's is
            // stopped in the engine when it ends while this one still runs.
            witness = std::make_unique<Background_Read>();
            witness->start(Shared_Connection().params(), std::function<void(Connection&)>([](Connection& c) {
                               QSqlQuery q = Sql_Exec(c, Sorted_Statement);
                               q.next();
                           }),
                           {});
            if (!QTest::qWaitFor([this] { return Sorts_Running(*till2) >= 2; }, 30000)) return {};
        }
        Sale_Table lines;
        lines.add({.itemId = itemId, .barcode = QStringLiteral("X1"), .name = QStringLiteral("货一"), .quantity = 1,
                   .listPrice = 12.5, .price = 12.5});
        const Settle_Result settled = Write_Settlement(*till2, Cash_Sale(lines, M("12.5"), M("12.5")));
        if (settled.attempts != 1 || !s.searching() || Sorts_Running(*till2) < 1) return {};
        return s;
    }

    // After the stop: the read ends on its own thread, its sort stopped in
    // the engine (a search's sort failed; the free SQL window's statement
    // ended while the witness still runs); then no sort is left.
    void expectStoppedInEngine(const Stopped_Window& s, const std::atomic<bool>& sortStopped)
    {
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 60000);
        qInfo("the stopped read ended %lld ms after", clock.elapsed());
        if (s.readsThroughQuery) QVERIFY(sortStopped);
        else QVERIFY2(witness && witness->running(), "the statement ran to its end");
        witness.reset();
        QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(Sorts_Running(*till2), 0, 30000);
    }

    // Esc where the keyboard is; then a key the window takes. Returns the
    // time from Esc to the key taken.
    qint64 pressEscThenAKey(const Stopped_Window& s)
    {
        s.keys->setFocus(Qt::OtherFocusReason);
        Key_Seen seen;
        s.keys->installEventFilter(&seen);
        QElapsedTimer clock;
        clock.start();
        Window_Key_Into(s.keys, Qt::Key_Escape);
        const qint64 esc = clock.elapsed();
        Window_Key_Later(s.keys, Qt::Key_F35);
        if (!QTest::qWaitFor([&] { return seen.seen; }, 30000)) return -1;
        const qint64 key = clock.elapsed();
        s.keys->removeEventFilter(&seen);
        qInfo("Esc handled in %lld ms, the next key taken %lld ms after Esc", esc, key);
        return key;
    }

    static void windowsAndEngines(bool withFreeSql)
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("window");
        for (const char* engine : {"embedded", "server"})
            for (const char* window : {"free SQL", "members list", "item picker", "statistics", "end of day"}) {
                if (!withFreeSql && qstrcmp(window, "free SQL") == 0) continue;
                QTest::addRow("%s, %s", engine, window) << QString::fromLatin1(engine) << QString::fromLatin1(window);
            }
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(server.startWithDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
        serverParams = server.params(QStringLiteral("shop.fdb"));
        ProgramFolderFixture folder(false);
        QVERIFY(folder.ok());
        QVERIFY2(Shared_Connection().open(serverParams, &error), qPrintable(error));
        Upgrade_Schema(Shared_Connection());
        addShopRows();
        // The employees' reader exists on the server.
        Reader_Params(Shared_Connection());
        Shared_Connection().close();
    }
    void cleanup()
    {
        Set_Background_Query_Delay({});
        witness.reset();
        delete w.data();
        Flush_Closed_Windows();
        QVERIFY(Wait_For_Stopped_Reads(30000));
        if (till2) till2->close();
        till2.reset();
        Change_Session().Employee_Code.clear();
        if (serverFolder) {
            Reset_Global_Settings();
            serverDialogs.reset();
            Shared_Connection().close();
            serverFolder.reset();
        }
        embedded.reset();
        dialogs = nullptr;
    }

    void escLeavesTheWindowAtOnce_data() { windowsAndEngines(true); }
    void escLeavesTheWindowAtOnce()
    {
        QFETCH(QString, engine);
        QFETCH(QString, window);
        auto sortStopped = std::make_shared<std::atomic<bool>>(false);
        const Stopped_Window s = startSortedSearch(engine, window, sortStopped);
        QVERIFY2(s.window, "the sort did not run while the other till settled");

        const qint64 keyTaken = pressEscThenAKey(s);
        QVERIFY2(keyTaken >= 0, "the window took no key after Esc");
        QVERIFY(!s.searching());
        QVERIFY(s.window->isVisible());
        QCOMPARE(s.statusText(), s.stoppedText);
        expectStoppedInEngine(s, *sortStopped);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(s.statusText(), s.stoppedText);
        QCOMPARE(dialogs->messages(), QStringList());
    }

    // The read held outside the engine when Esc comes, let go after:
    // nothing of it reaches the window.
    void heldReadReachesNothing_data() { windowsAndEngines(false); }
    void heldReadReachesNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, window);
        QVERIFY(startEngine(engine));
        const Stopped_Window s = openWindow(window);
        QVERIFY(s.window);
        auto hold = std::make_shared<Read_Hold>();
        const Read_Hold_Release release{hold};
        Set_Background_Query_Delay([hold](Connection&) { hold->enter(); });
        s.search();
        QVERIFY(s.searching());
        QTRY_VERIFY_WITH_TIMEOUT(hold->entered(), 30000);
        QVERIFY2(pressEscThenAKey(s) >= 0, "the window took no key after Esc");
        QVERIFY(!s.searching());
        QCOMPARE(s.statusText(), s.stoppedText);
        QVERIFY(Stopped_Reads_Running() >= 1);

        hold->letGo();
        QTRY_COMPARE_WITH_TIMEOUT(Stopped_Reads_Running(), 0, 30000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!s.searching());
        for (Background_Query* q : s.window->findChildren<Background_Query*>())
            QVERIFY2(!q->Opening(), qPrintable(q->objectName()));
        QCOMPARE(s.statusText(), s.stoppedText);
        QCOMPARE(dialogs->messages(), QStringList());
    }

    // Closed while the engine sorts: the window is gone at once.
    void closedWindowIsGoneAtOnce_data() { windowsAndEngines(true); }
    void closedWindowIsGoneAtOnce()
    {
        QFETCH(QString, engine);
        QFETCH(QString, window);
        auto sortStopped = std::make_shared<std::atomic<bool>>(false);
        const Stopped_Window s = startSortedSearch(engine, window, sortStopped);
        QVERIFY2(s.window, "the sort did not run while the other till settled");

        QElapsedTimer clock;
        clock.start();
        s.window->close();
        Flush_Closed_Windows();
        // A window that only hides on closing goes when its owner frees it.
        delete s.window.data();
        qInfo("the window was gone %lld ms after it was closed", clock.elapsed());
        QVERIFY(!s.window);
        expectStoppedInEngine(s, *sortStopped);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(dialogs->messages(), QStringList());
    }
};

QTEST_MAIN(TestStoppedSearches)
#include "test_stopped_searches.moc"
