// ctest: one program per function
// Opening a module window sends no statement on the window's thread: on a
// busy disk even a one-row read there holds the window before it shows.
// Every window of the table is opened as its row opens it, until its lists
// are there, and the statements its thread sent meanwhile are counted; a
// window may read there only where its row says why (opening_reads), so a
// window added later is held to it without a line here. Values a window
// reads off its thread are waited for: what their arrival sends counts.
// A small read (a pick list, a setting) counts as well, though it starts no
// transaction: the row still says why the window reads there. Any other
// statement starts a transaction, whose start writes the database's header
// page to the disk: a row allows that only where it says so.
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
#include "core/sql_watch.h"
#include "shell/module_windows.h"
#include "support/scripted_dialogs.h"
#include "support/searched_window.h"
#include "window_base/list_window.h"

#include <QRegularExpression>
#include <QtTest>
#include <algorithm>

class TestOpeningReads : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<MainWindowFixture> f;
    std::unique_ptr<ScriptedDialogs> dialogs;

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

private slots:
    void init()
    {
        f = std::make_unique<MainWindowFixture>();
        dialogs = std::make_unique<ScriptedDialogs>();
        QVERIFY(f->start());
        QCoreApplication::processEvents();
        Fill_Fit_Shop(Shared_Connection());
        // The items carry their search codes, as after the first opening
        // since the update (whose fill runs under a progress window).
        Fill_Item_Search_Codes(Shared_Connection());
    }
    void cleanup()
    {
        Set_Background_Query_Delay({});
        f.reset();
        dialogs.reset();
    }

    void everyWindowOpensWithoutReadingOnItsThread_data()
    {
        QTest::addColumn<QString>("component");
        for (const Module_Window_Row& r : Module_Windows()) QTest::newRow(r.component) << QString::fromLatin1(r.component);
    }
    void everyWindowOpensWithoutReadingOnItsThread()
    {
        QFETCH(QString, component);
        const Module_Window_Row* row = Module_Window(component);
        QVERIFY(row);
        // What the launcher sends before the window is made counts too: the
        // gate's question goes off the window's thread like the rest.
        auto made = [&component] {
            for (QWidget* w : QApplication::allWidgets())
                if (qobject_cast<TModuleForm*>(w) && w->objectName().compare(component, Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        QStringList before, sent;
        {
            Sql_Statement_Watch watch([&](const QString& sql, int statements) {
                (made() ? sent : before) << (statements ? QString() : QStringLiteral("(small read) ")) + sql.simplified();
            });
            row->open(*f->main);
            Wait_For_Openings();
            QPointer<TModuleForm> w = Find_Module_Form(component);
            QVERIFY(w);
            QVERIFY(Wait_For_Reads(w));
            QCoreApplication::processEvents();
        }
        for (const QString& sql : before) qInfo("  before the window is made: %s", qPrintable(sql.left(200)));
        sent = before + sent;
        qInfo("%s sent %lld statements on its thread while opening", row->component, qlonglong(sent.size()));
        for (const QString& sql : sent) qInfo("  %s", qPrintable(sql.left(200)));

        const QStringList tables = QString::fromLatin1(row->opening_reads.tables).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!tables.isEmpty()) QVERIFY2(row->opening_reads.reason && *row->opening_reads.reason, "a declared read says why");
        auto names = [](const QString& sql, const QString& table) {
            return sql.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                                                   QRegularExpression::CaseInsensitiveOption));
        };
        QStringList faults;
        const QString small = QStringLiteral("(small read) ");
        const bool starts = std::any_of(sent.begin(), sent.end(), [&](const QString& sql) { return !sql.startsWith(small); });
        if (starts && !row->opening_reads.starts_transactions)
            for (const QString& sql : sent)
                if (!sql.startsWith(small)) faults << QStringLiteral("starts a transaction on its thread: ") + sql;
        if (!starts && row->opening_reads.starts_transactions)
            faults << QStringLiteral("declares that its opening starts transactions on its thread, which it no longer does");
        for (const QString& sql : sent)
            if (std::none_of(tables.begin(), tables.end(), [&](const QString& t) { return names(sql, t); }))
                faults << QStringLiteral("reads on its thread: ") + sql;
        for (const QString& t : tables)
            if (std::none_of(sent.begin(), sent.end(), [&](const QString& sql) { return names(sql, t); }))
                faults << QStringLiteral("declares %1, which its opening no longer reads on its thread").arg(t);
        for (const QString& fault : faults) qWarning("%s: %s", row->component, qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1: %2 faults (listed above)").arg(component).arg(faults.size())));
    }

    void everyListWindowOpensItsListOffItsThread_data() { everyWindowOpensWithoutReadingOnItsThread_data(); }
    void everyListWindowOpensItsListOffItsThread()
    {
        QFETCH(QString, component);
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

    void everyListWindowsRowsArrive_data() { everyWindowOpensWithoutReadingOnItsThread_data(); }
    void everyListWindowsRowsArrive()
    {
        QFETCH(QString, component);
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
