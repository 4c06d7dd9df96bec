// Opening a module window asks nothing of the engine on the window's thread
// whose cost grows with the shop: there a busy disk or a big shop holds the
// window before it shows. Every window of the table is opened as its row
// opens it, until its lists are there, on a shop and on the same shop ten
// times larger (every table that grows with a shop's business, made in the
// test), and the engine watch (core/engine_watch.h) sees every call the
// window's thread makes to the database client meanwhile, whatever road it
// takes: each statement with the records the engine read for it and its
// rows, each transaction started, each commit, each definition, each
// attachment opened or closed (never allowed there).
//
// A window may send a statement there only where its row names it
// (opening_reads.statements: the statement's shape and why it is small); a
// statement that reads more rows of a table in the larger shop fails
// whatever its row says. A transaction started there, a commit of a change
// and a definition fail unless the row says why; a reason the opening no
// longer needs fails too, so a row says what the window does today. A
// window added later is held to it without a line here. Values a window
// reads off its thread are waited for: what their arrival sends counts, and
// so does the launcher's gate before the window is made.
//
// Every list window of the table opens its list off the window's thread, as
// its row opens it: with its reads made slow the window shows and its event
// loop keeps turning while the status line says the list is being read, the
// first Esc stops the read in the engine ("查询已停止") and the window stays,
// the next closes it; without the slowing the rows arrive and the status line
// leaves its searching text. The windows of the table that are no list
// windows are skipped there.
#include "shell/fit_windows.h"

#include "catalogue/unit_items.h"
#include "core/engine_transactions.h"
#include "core/engine_watch.h"
#include "core/lookup_statements.h"
#include "shell/module_windows.h"
#include "support/grown_shop.h"
#include "support/scripted_dialogs.h"
#include "support/searched_window.h"
#include "window_base/list_window.h"

#include <QRegularExpression>
#include <QtTest>
#include <algorithm>

namespace {

// The rows each table that grows gets in the smaller shop (more than any
// list's page or a bounded read takes), and how many times as many the
// larger has.
constexpr int Smaller_Shop_Rows = 300;
constexpr int Larger_Shop_Factor = 10;

// What the window's thread asked of the engine while a window opened.
struct Opening_Calls {
    struct Sent {
        QString sql;                     // its text, blanks as one
        int runs = 0;
        int rows = 0;                    // rows fetched
        QHash<QString, qint64> reads;    // records read, by table
        qint64 pages = 0;                // pages fetched by its transaction's commit
    };
    QList<Sent> statements;              // in the order first sent
    QStringList starts;                  // a start: the statement that followed it
    QStringList definitions;
    QStringList commits;                 // a commit of a change: the last statement before it
    QStringList attachments;             // an attachment opened or closed there
};

QString describeReads(const QHash<QString, qint64>& reads)
{
    QStringList parts;
    for (auto it = reads.cbegin(); it != reads.cend(); ++it) parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    parts.sort();
    return parts.isEmpty() ? QStringLiteral("no rows read") : parts.join(QStringLiteral(", "));
}

bool userTable(const QString& table)
{
    return !table.startsWith(QLatin1String("RDB$")) && !table.startsWith(QLatin1String("MON$"))
           && !table.startsWith(QLatin1String("SEC$"));
}

// What the window's thread did on the two shops against what its row
// declares: each fault in a sentence.
QStringList openingFaults(const Module_Opening_Reads& declared, const Opening_Calls& smaller, const Opening_Calls& larger)
{
    QStringList faults;
    // Each statement named, each name used.
    QList<QRegularExpression> shapes;
    for (const Module_Opening_Statement& s : declared.statements) {
        if (!s.shape || !s.why || !*s.why) faults << QStringLiteral("a statement declared without its shape or why it is small");
        shapes << QRegularExpression(QStringLiteral("^(?:%1)$").arg(QString::fromUtf8(s.shape ? s.shape : "")),
                                     QRegularExpression::CaseInsensitiveOption);
    }
    auto permitOf = [&](const QString& sql) {
        for (int i = 0; i < shapes.size(); ++i)
            if (shapes[i].match(sql).hasMatch()) return i;
        return -1;
    };
    QList<QHash<QString, qint64>> smallerReads(shapes.size()), largerReads(shapes.size());
    QList<qint64> smallerPages(shapes.size(), 0), largerPages(shapes.size(), 0);
    QList<bool> used(shapes.size(), false);
    QStringList unnamed;
    for (const auto& [calls, reads] : {std::pair{&smaller, &smallerReads}, std::pair{&larger, &largerReads}}) {
        for (const Opening_Calls::Sent& s : calls->statements) {
            const int permit = permitOf(s.sql);
            if (permit < 0) {
                // Told once, with what it read on the shop it was first seen on.
                if (!unnamed.contains(s.sql)) faults << QStringLiteral("sends on its thread (%1): %2").arg(describeReads(s.reads), s.sql);
                unnamed << s.sql;
                continue;
            }
            used[permit] = true;
            for (auto it = s.reads.cbegin(); it != s.reads.cend(); ++it) (*reads)[permit][it.key()] += it.value();
            (calls == &smaller ? smallerPages : largerPages)[permit] += s.pages;
        }
    }
    for (int i = 0; i < shapes.size(); ++i) {
        if (!used[i]) faults << QStringLiteral("declares a statement its opening no longer sends: %1").arg(declared.statements[i].shape);
        // Whatever the row says: no more rows read in the larger shop.
        for (auto it = largerReads[i].cbegin(); it != largerReads[i].cend(); ++it)
            if (it.value() > smallerReads[i].value(it.key()))
                faults << QStringLiteral("reads %1 rows of %2 on a shop ten times larger against %3: its rows grow with the shop: %4")
                              .arg(it.value())
                              .arg(it.key())
                              .arg(smallerReads[i].value(it.key()))
                              .arg(declared.statements[i].shape);
        // A commit's own work (a definition's: an index built): pages are
        // not as exact as rows, so only many times as many count.
        if (largerPages[i] > 2 * smallerPages[i] + 50)
            faults << QStringLiteral("its commit fetches %1 pages on a shop ten times larger against %2: its work grows with the shop: %3")
                          .arg(largerPages[i])
                          .arg(smallerPages[i])
                          .arg(declared.statements[i].shape);
    }
    // Transactions, commits and definitions, each where the row says why.
    const struct {
        QStringList seen;
        bool declared;
        const char* fault;   // %1: the statement beside it
        const char* stale;
    } kinds[] = {
        {smaller.starts + larger.starts, declared.transactions != nullptr, "starts a transaction on its thread, before: %1",
         "declares that its opening starts transactions on its thread, which it no longer does"},
        {smaller.commits + larger.commits, declared.commits != nullptr, "commits a change on its thread, after: %1",
         "declares that its opening commits a change on its thread, which it no longer does"},
        {smaller.definitions + larger.definitions, declared.definitions != nullptr, "changes a definition on its thread: %1",
         "declares that its opening changes a definition on its thread, which it no longer does"},
    };
    for (const auto& kind : kinds) {
        if (!kind.seen.isEmpty() && !kind.declared)
            for (const QString& sql : kind.seen) faults << QString::fromLatin1(kind.fault).arg(sql);
        if (kind.seen.isEmpty() && kind.declared) faults << QString::fromLatin1(kind.stale);
    }
    // An attachment opened or closed there waits for the engine (the
    // last one's close shuts the database down): never on the window's thread.
    for (const Opening_Calls* calls : {&smaller, &larger})
        for (const QString& what : calls->attachments)
            faults << QStringLiteral("%1 an attachment on its thread").arg(what);
    faults.removeDuplicates();
    return faults;
}

} // namespace

class TestOpeningReads : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_shops;
    QString m_smaller;
    QString m_larger;
    std::unique_ptr<MainWindowFixture> f;
    std::unique_ptr<ScriptedDialogs> dialogs;

    // A main window logged in on a copy of the shop.
    bool startOn(const QString& shop)
    {
        f = std::make_unique<MainWindowFixture>();
        dialogs = std::make_unique<ScriptedDialogs>();
        const QString path = f->folder.databasePath();
        if (!QFile::remove(path) || !QFile::copy(shop, path)) return false;
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!f->start()) return false;
        QCoreApplication::processEvents();
        return true;
    }

    // The shop of the fit tests grown by n rows of each table that grows,
    // kept as a file to start on.
    bool makeShop(int n, const QString& file)
    {
        {
            MainWindowFixture made;
            if (!made.start()) return false;
            Fill_Fit_Shop(Shared_Connection());
            Grow_Shop(Shared_Connection(), n, QStringLiteral("总仓库"));
            // The items carry their search codes, as after the first opening
            // since the update.
            Fill_Item_Search_Codes(Shared_Connection());
            made.close();
            Wait_For_Stopped_Reads(30000);
            Shared_Connection().close();
            if (!QFile::copy(made.folder.databasePath(), file)) return false;
        }
        return true;
    }

    // Opens the window of the row as its row opens it, waiting as a user
    // waits for it to show; the window, or null when it is no list window.
    TListWindow* open(const QString& component, bool& opened)
    {
        const Module_Window_Row* row = Module_Window(component);
        opened = false;
        if (!row) return nullptr;
        row->open(*f->main);
        if (!Wait_For_Openings()) return nullptr;
        opened = Find_Module_Form(component) != nullptr;
        return qobject_cast<TListWindow*>(Find_Module_Form(component));
    }

    // Starts on the shop and runs open (waiting as a user waits for what it
    // opens), watching every call of the window's thread.
    bool watchCalls(const QString& shop, const std::function<bool()>& open, Opening_Calls& calls)
    {
        if (!startOn(shop)) return false;
        QList<Engine_Call> seen;
        {
            Engine_Call_Watch watch([&seen](const Engine_Call& call) { seen << call; }, Engine_Call_Watch::Reads::Counted);
            if (!open()) return false;
            QCoreApplication::processEvents();
        }
        QHash<int, QString> tables;
        QSqlQuery q = Sql_Exec(Shared_Connection(), QStringLiteral("select RDB$RELATION_ID, trim(RDB$RELATION_NAME) from RDB$RELATIONS"));
        while (q.next()) tables[q.value(0).toInt()] = q.value(1).toString();
        QHash<QString, int> index;
        auto sent = [&](const QString& sql) -> Opening_Calls::Sent& {
            if (!index.contains(sql)) {
                index[sql] = int(calls.statements.size());
                calls.statements << Opening_Calls::Sent{sql, 0, 0, {}, 0};
            }
            return calls.statements[index[sql]];
        };
        QString last;
        bool started = false;
        for (const Engine_Call& call : seen) {
            const QString sql = call.sql.simplified();
            switch (call.kind) {
            case Engine_Call::Kind::Start:
                started = true;
                calls.starts << QString();
                continue;
            case Engine_Call::Kind::Rollback: continue;
            case Engine_Call::Kind::Attach:
            case Engine_Call::Kind::Detach:
                calls.attachments << (call.kind == Engine_Call::Kind::Attach ? QStringLiteral("opens") : QStringLiteral("closes"));
                continue;
            case Engine_Call::Kind::Commit:
                if (call.changes) calls.commits << last;
                break;
            case Engine_Call::Kind::Statement:
                last = sql;
                if (started) calls.starts.last() = sql;
                started = false;
                if (call.definition) calls.definitions << sql;
                ++sent(sql).runs;
                break;
            case Engine_Call::Kind::Fetch:
                if (call.row) ++sent(sql).rows;
                break;
            }
            // A commit's reads (a definition's work is done there) count as
            // its transaction's last statement's.
            const QString owner = call.kind == Engine_Call::Kind::Commit ? last : sql;
            if (owner.isEmpty()) continue;
            if (call.pages > 0) sent(owner).pages += call.pages;
            for (auto it = call.reads.cbegin(); it != call.reads.cend(); ++it) {
                const QString table = tables.value(it.key(), QString::number(it.key()));
                if (userTable(table)) sent(owner).reads[table] += it.value();
            }
        }
        f.reset();
        dialogs.reset();
        return true;
    }

    // Opens the row's window on the shop as its row opens it, watching its
    // thread's calls (the launcher's gate before the window is made too).
    bool watchOpening(const Module_Window_Row& row, const QString& shop, Opening_Calls& calls)
    {
        return watchCalls(
            shop,
            [this, &row] {
                row.open(*f->main);
                Wait_For_Openings();
                QPointer<TModuleForm> w = Find_Module_Form(QString::fromLatin1(row.component));
                return w && Wait_For_Reads(w);
            },
            calls);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(Engine_Call_Watch::In_Place(), "the engine watch is not in the way of the database client's calls");
        QVERIFY(m_shops.isValid());
        m_smaller = m_shops.filePath(QStringLiteral("smaller.fdb"));
        m_larger = m_shops.filePath(QStringLiteral("larger.fdb"));
        QVERIFY(makeShop(Smaller_Shop_Rows, m_smaller));
        QVERIFY(makeShop(Smaller_Shop_Rows * Larger_Shop_Factor, m_larger));
    }
    void cleanup()
    {
        Set_Background_Query_Delay({});
        f.reset();
        dialogs.reset();
    }

    void everyWindowOpensWithoutGrowingWorkOnItsThread_data()
    {
        QTest::addColumn<QString>("component");
        for (const Module_Window_Row& r : Module_Windows()) QTest::newRow(r.component) << QString::fromLatin1(r.component);
    }
    void everyWindowOpensWithoutGrowingWorkOnItsThread()
    {
        QFETCH(QString, component);
        const Module_Window_Row* row = Module_Window(component);
        QVERIFY(row);
        const Module_Opening_Reads& declared = row->opening_reads;
        Opening_Calls smaller, larger;
        QVERIFY(watchOpening(*row, m_smaller, smaller));
        QVERIFY(watchOpening(*row, m_larger, larger));
        for (const auto& [name, calls] : {std::pair{"smaller", &smaller}, std::pair{"ten times larger", &larger}}) {
            qInfo("%s on the %s shop: %lld statements on its thread, %lld transactions started", row->component, name,
                  qlonglong(calls->statements.size()), qlonglong(calls->starts.size()));
            for (const Opening_Calls::Sent& s : calls->statements)
                qInfo("  %dx, %d rows, %s: %s", s.runs, s.rows, qPrintable(describeReads(s.reads)), qPrintable(s.sql.left(300)));
        }

        QStringList faults = openingFaults(declared, smaller, larger);
        for (const QString& fault : faults) qWarning("%s: %s", row->component, qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1: %2 faults (listed above)").arg(component).arg(faults.size())));
    }

    // The watch itself, on work done on the window's thread as an opening
    // would do it: what grows with the shop is found even where a row names
    // the statement (the index's build of item 1's fill among them, its work
    // done at the commit), and what the row does not declare is refused.
    void theWatchFindsWhatGrows_data()
    {
        QTest::addColumn<int>("work");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        QTest::newRow("an item by its key, named") << 0 << true << none;
        QTest::newRow("an item by its key, not named")
            << 0 << false << QStringList{QStringLiteral("sends on its thread (SHANG_PIN_BIAO 1): select PIN_MING from SHANG_PIN_BIAO where ID=?")};
        QTest::newRow("every item counted, named")
            << 1 << true
            << QStringList{QStringLiteral("reads %1 rows of SHANG_PIN_BIAO on a shop ten times larger against %2: its rows grow with the shop: "
                                          "select count\\(\\*\\) from SHANG_PIN_BIAO")
                               .arg(3 + Smaller_Shop_Rows * Larger_Shop_Factor)
                               .arg(3 + Smaller_Shop_Rows)};
        QTest::newRow("the search-code index built, named")
            << 2 << true
            << QStringList{QStringLiteral("its commit fetches"),
                           QStringLiteral("starts a transaction on its thread, before: ALTER INDEX SHANG_PIN_BIAO_UPPER_JIAN_MA ACTIVE"),
                           QStringLiteral("commits a change on its thread, after: ALTER INDEX SHANG_PIN_BIAO_UPPER_JIAN_MA ACTIVE"),
                           QStringLiteral("changes a definition on its thread: ALTER INDEX SHANG_PIN_BIAO_UPPER_JIAN_MA ACTIVE")};
        QTest::newRow("a row written, named")
            << 3 << true
            << QStringList{QStringLiteral("starts a transaction on its thread, before: update CANG_KU_BIAO set SHI_JIAN=SHI_JIAN where ID=?"),
                           QStringLiteral("commits a change on its thread, after: update CANG_KU_BIAO set SHI_JIAN=SHI_JIAN where ID=?")};
    }
    void theWatchFindsWhatGrows()
    {
        QFETCH(int, work);
        QFETCH(bool, named);
        QFETCH(QStringList, expected);
        struct Work {
            const char* shape;
            std::function<void(Connection&)> run;
        };
        const Work works[] = {
            {"select PIN_MING from SHANG_PIN_BIAO where ID=\\?",
             [](Connection& c) { Read_Small(c, QStringLiteral("select PIN_MING from SHANG_PIN_BIAO where ID=?"), {1}); }},
            {"select count\\(\\*\\) from SHANG_PIN_BIAO",
             [](Connection& c) { Read_Small(c, QStringLiteral("select count(*) from SHANG_PIN_BIAO")); }},
            {"ALTER INDEX SHANG_PIN_BIAO_UPPER_JIAN_MA ACTIVE",
             [](Connection& c) { Exec_Definition_No_Wait(c, QStringLiteral("ALTER INDEX SHANG_PIN_BIAO_UPPER_JIAN_MA ACTIVE")); }},
            {"update CANG_KU_BIAO set SHI_JIAN=SHI_JIAN where ID=\\?",
             [](Connection& c) {
                 Transaction t(c);
                 Sql_Exec(c, QStringLiteral("update CANG_KU_BIAO set SHI_JIAN=SHI_JIAN where ID=?"), {1});
                 t.commit();
             }},
        };
        const Work& w = works[work];
        Module_Opening_Reads declared;
        if (named) declared.statements = {{w.shape, "said small"}};
        Opening_Calls smaller, larger;
        for (const auto& [shop, calls] : {std::pair{m_smaller, &smaller}, std::pair{m_larger, &larger}})
            QVERIFY(watchCalls(shop, [&w] { w.run(Shared_Connection()); return true; }, *calls));
        const QStringList faults = openingFaults(declared, smaller, larger);
        for (const QString& fault : faults) qInfo("found: %s", qPrintable(fault));
        // (A page count is told as a sentence's start: its figures are the engine's.)
        QCOMPARE(faults.size(), expected.size());
        for (int i = 0; i < faults.size(); ++i)
            QVERIFY2(faults[i] == expected[i] || (expected[i].startsWith(QLatin1String("its commit fetches")) && faults[i].startsWith(expected[i])),
                     qPrintable(faults[i]));
    }

    void everyListWindowOpensItsListOffItsThread_data() { everyWindowOpensWithoutGrowingWorkOnItsThread_data(); }
    void everyListWindowOpensItsListOffItsThread()
    {
        QFETCH(QString, component);
        QVERIFY(startOn(m_smaller));
        Make_Searches_Slow();
        bool opened = false;
        TListWindow* w = open(component, opened);
        QVERIFY2(opened, "the window opens");
        if (!w) QSKIP("not a list window");
        QVERIFY(w->isVisible());
        QVERIFY2(w->List_Searching(), "the list should still be read when the window shows");
        Searched_Window s{w, w->List_Query, w->StatusBar1, w->List_Grid, [] {}, QStringLiteral("ID")};
        Check_Slow_Search_Stops(s, *dialogs);
    }

    void everyListWindowsRowsArrive_data() { everyWindowOpensWithoutGrowingWorkOnItsThread_data(); }
    void everyListWindowsRowsArrive()
    {
        QFETCH(QString, component);
        QVERIFY(startOn(m_smaller));
        bool opened = false;
        TListWindow* w = open(component, opened);
        QVERIFY2(opened, "the window opens");
        if (!w) QSKIP("not a list window");
        QVERIFY(w->isVisible());
        QVERIFY(!w->List_Searching());
        QVERIFY(w->List_Query->Active());
        // A paged list's count follows its rows onto the status line.
        QTRY_VERIFY_WITH_TIMEOUT(w->StatusBar1->PanelText(0) != QStringLiteral("正在查询..."), 30000);
        QCOMPARE(dialogs->messages(), QStringList());
    }
};

QTEST_MAIN(TestOpeningReads)
#include "test_opening_reads.moc"
