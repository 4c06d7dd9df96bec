// What the free SQL window holds: a result is cut at its bound of rows or of
// bytes, whoever runs it (the reader, and the administrator on a connection
// of the program's user: both read off the window's thread), on the
// embedded engine and on a private server; the status line says where; a
// new statement and closing the window give the rows' memory back to the
// system.
//
// The resident size is the whole process's: the embedded engine runs in it
// (also after its own test, on the private server's), and its caches and
// its threads' memory grow and shrink at their own times. What the window
// holds and lets go is told by the heap in use, which is exact; that the
// heap gives it back to the system by the resident size, measured again in
// a new round (at most three) when the engine grew in between.
#include "shell/employee_window_fixture.h"

#include "core/os_helpers.h"
#include "core/reader_user.h"
#include "reports/unit_sql_search.h"
#include "window_base/main_window_link.h"
#include "window_base/window_parts.h"
#include "support/window_input.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <malloc.h>

namespace {

// Rows of 1,000 characters and a number: far more of them than the bound
// of bytes lets the window hold.
const QString kWideRows = QStringLiteral("select cast(rpad('x', 1000, 'y') as varchar(1000)) as T, a.RDB$TYPE as N "
                                         "from RDB$TYPES a, RDB$TYPES b");
// Rows of one number: more of them than the bound of rows.
const QString kManyRows = QStringLiteral("select a.RDB$TYPE as N from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c");

// What one row of each holds (Held_Bytes): the row's record and list, a
// value each, and the 1,000 characters of the text.
constexpr qint64 kWideRowBytes = 64 + 2 * qint64(sizeof(QVariant)) + 24 + 2 * 1000;
constexpr qint64 kManyRowBytes = 64 + qint64(sizeof(QVariant));

void run(Tform_sql_search* w, const QString& sql)
{
    w->Edit_SQL->setText(sql);
    w->Edit_SQL->setFocus();
    Window_Key_Into(w->Edit_SQL, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!w->Statement_Running(), 120000);
}

double megabytes(qint64 kb) { return double(kb) / 1024.0; }

// What the program's heap holds in use, in kB (every arena and the chunks
// mapped on their own).
qint64 heapInUseKb()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64((m.uordblks + m.hblkhd) / 1024);
}

// Resident and heap in use at one moment, in kB.
struct Memory {
    qint64 resident = 0;
    qint64 heap = 0;
};
Memory now() { return {Resident_Memory_Kb(), heapInUseKb()}; }

} // namespace

class TestSqlSearchMemory : public QObject {
    Q_OBJECT
private:
    // The window of an employee who is not the administrator: the byte
    // bound, then the memory given back by a new statement and by closing.
    void readerBounds(ScriptedDialogs& dialogs, const char* engine);
    // One round of it in a new window; false when the resident sizes did not
    // show what the heap let go (failures of its own are Qt Test's).
    bool readerRound(ScriptedDialogs& dialogs, const char* engine, int round);

private slots:
    void embeddedEngine();
    void privateServer();
    void administratorsResultIsBoundToo();
    void rowBound();
};

void TestSqlSearchMemory::readerBounds(ScriptedDialogs& dialogs, const char* engine)
{
    Change_Session().Employee_Code = QStringLiteral("001");
    QCOMPARE(Held_Bytes({QString(1000, QLatin1Char('y')), 1}), kWideRowBytes);
    constexpr int rounds = 3;
    for (int round = 1; round <= rounds; ++round) {
        const bool shown = readerRound(dialogs, engine, round);
        if (QTest::currentTestFailed() || shown) return;
    }
    QFAIL(qPrintable(QStringLiteral("%1: the resident size did not fall with the heap in %2 rounds").arg(engine).arg(rounds)));
}

bool TestSqlSearchMemory::readerRound(ScriptedDialogs& dialogs, const char* engine, int round)
{
    const int expectedRows = int(Sql_Search_Held_Bytes / kWideRowBytes);
    auto* w = new Tform_sql_search;
    form_sql_search = w;
    [&] { QVERIFY(Show_Active(w)); }();
    if (QTest::currentTestFailed()) return false;
    // Once before the measures: the engine's own caches fill.
    run(w, kWideRows);
    run(w, QStringLiteral("select 1 from RDB$DATABASE"));
    Give_Back_Free_Memory();
    const Memory before = now();

    Memory held, afterNew, heldAgain;
    [&] {
        run(w, kWideRows);
        QVERIFY(dialogs.messages().isEmpty());
        QVERIFY(w->Result_Is_Guarded());
        QCOMPARE(w->Result_Rows(), expectedRows);
        QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("结果超过 64 MB，只显示前 %1 行。").arg(expectedRows));
        // The rows are the statement's.
        QCOMPARE(w->ZQuery1->FieldByName(QStringLiteral("T"))->AsString(), QStringLiteral("x") + QString(999, QLatin1Char('y')));
        held = now();

        // A new statement lets the rows go.
        run(w, QStringLiteral("select 1 from RDB$DATABASE"));
        QCOMPARE(w->Result_Rows(), 1);
        afterNew = now();

        // So does closing the window.
        run(w, kWideRows);
        QCOMPARE(w->Result_Rows(), expectedRows);
        heldAgain = now();
    }();
    w->Close_Form();
    Flush_Closed_Windows();
    form_sql_search = nullptr;
    if (QTest::currentTestFailed()) return false;
    const Memory afterClose = now();
    qInfo("%s, round %d: resident %.0f MB before, %.0f MB with %d rows of 1,000 characters, %.0f MB after a new statement, "
          "%.0f MB with them again, %.0f MB after closing; heap in use %.0f, %.0f, %.0f, %.0f, %.0f MB",
          engine, round, megabytes(before.resident), megabytes(held.resident), expectedRows, megabytes(afterNew.resident),
          megabytes(heldAgain.resident), megabytes(afterClose.resident), megabytes(before.heap), megabytes(held.heap),
          megabytes(afterNew.heap), megabytes(heldAgain.heap), megabytes(afterClose.heap));
    // The bound holds: the result takes about its 64 MB, not the 160 MB of
    // the statement's rows, and at least half of it goes back each time:
    // out of the heap, exactly ...
    const qint64 boundKb = Sql_Search_Held_Bytes / 1024;
    [&] {
        QVERIFY2(held.heap - before.heap < 2 * boundKb, qPrintable(QString::number(held.heap - before.heap)));
        QVERIFY2(held.heap - afterNew.heap > boundKb / 2, qPrintable(QString::number(held.heap - afterNew.heap)));
        QVERIFY2(heldAgain.heap - afterClose.heap > boundKb / 2, qPrintable(QString::number(heldAgain.heap - afterClose.heap)));
        QVERIFY(dialogs.messages().isEmpty());
    }();
    if (QTest::currentTestFailed()) return false;
    // ... and back to the system, as far as the engine's own memory lets the
    // resident size show it.
    return held.resident - before.resident < 2 * boundKb && held.resident - afterNew.resident > boundKb / 2
        && heldAgain.resident - afterClose.resident > boundKb / 2;
}

void TestSqlSearchMemory::embeddedEngine()
{
    EmployeeDatabaseFixture db;
    QVERIFY2(db.start(), qPrintable(db.folder.error()));
    db.addEmployee(2, QStringLiteral("001"));
    readerBounds(*db.dialogs, "embedded engine");
}

void TestSqlSearchMemory::privateServer()
{
    ServerDatabaseFixture db;
    QVERIFY2(db.start(), qPrintable(db.error));
    Sql_Exec(Shared_Connection(), QStringLiteral("insert into YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, ZHUANG_TAI) "
                                                 "values (900, '001', '1', 1)"));
    readerBounds(*db.dialogs, "private server");
}

void TestSqlSearchMemory::administratorsResultIsBoundToo()
{
    EmployeeDatabaseFixture db;
    QVERIFY2(db.start(), qPrintable(db.folder.error()));
    Change_Session().Employee_Code = QStringLiteral("admin");
    auto* w = new Tform_sql_search;
    form_sql_search = w;
    QVERIFY(Show_Active(w));
    run(w, kWideRows);
    QVERIFY(!w->Result_Is_Guarded());
    // Read off the window's thread up to the bound, which the status line
    // tells; a sort reads nothing more and still tells it.
    const int expectedRows = int(Sql_Search_Held_Bytes / kWideRowBytes);
    QCOMPARE(w->Result_Rows(), expectedRows);
    QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("结果超过 64 MB，只显示前 %1 行。").arg(expectedRows));
    QVERIFY(!w->MenuItem_Sort->actions().isEmpty());
    w->MenuItem_Sort->actions().first()->trigger();
    QCOMPARE(w->Result_Rows(), expectedRows);
    QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("结果超过 64 MB，只显示前 %1 行。").arg(expectedRows));
    QVERIFY(db.dialogs->messages().isEmpty());
    w->Close_Form();
    Flush_Closed_Windows();
    form_sql_search = nullptr;
}

void TestSqlSearchMemory::rowBound()
{
    EmployeeDatabaseFixture db;
    QVERIFY2(db.start(), qPrintable(db.folder.error()));
    db.addEmployee(2, QStringLiteral("001"));
    Change_Session().Employee_Code = QStringLiteral("001");
    // Small rows: the bound of rows comes first.
    QVERIFY(Sql_Search_Held_Rows * kManyRowBytes < Sql_Search_Held_Bytes);
    auto* w = new Tform_sql_search;
    form_sql_search = w;
    QVERIFY(Show_Active(w));
    run(w, kManyRows);
    QVERIFY(db.dialogs->messages().isEmpty());
    QCOMPARE(w->Result_Rows(), Sql_Search_Held_Rows);
    QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("结果超过 200000 行，只显示前 200000 行。"));
    // A result within both bounds says nothing of the kind.
    run(w, QStringLiteral("select first 10 a.RDB$TYPE from RDB$TYPES a"));
    QCOMPARE(w->Result_Rows(), 10);
    QCOMPARE(w->StatusBar1->PanelText(1), Look().Status_Default_Text);
    w->Close_Form();
    Flush_Closed_Windows();
    form_sql_search = nullptr;
}

QTEST_MAIN(TestSqlSearchMemory)
#include "test_sql_search_memory.moc"
