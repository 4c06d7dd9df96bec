// The free SQL window with wide values and many rows: a result holding
// values of megabytes shows at once and the window takes keys meanwhile, a
// cell's whole value opens on Enter, closing the window gives the memory
// back; a value over the bound of bytes is refused before it is read whole
// (the process's peak memory stays under the bound), whoever runs the
// statement; many narrow rows reach the window in pieces with its loop
// turning between them.
#include "shell/employee_window_fixture.h"
#include "support/at_once.h"
#include "support/peak_memory.h"
#include "support/window_input.h"

#include "core/os_helpers.h"
#include "reports/unit_sql_search.h"
#include "reports/unit_sql_value.h"
#include "widgets/dbgrid.h"
#include "window_base/main_window_link.h"
#include "window_base/window_parts.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kWideRows =
    QStringLiteral("select LEI_BIE, GONG_SI_MING_CHENG from SHU_XING_BIAO where LEI_BIE starting with 'W' order by LEI_BIE");
// More rows of one number than the bound of rows.
const QString kManyRows = QStringLiteral("select a.RDB$TYPE as N from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c");

// The rows of wide texts: the k-th of `chars` characters, all the k-th
// letter but the first and last ("<" and ">").
QString wideText(int k, int chars) { return QLatin1Char('<') + QString(chars - 2, QLatin1Char('a' + k)) + QLatin1Char('>'); }

void addWideRows(EmployeeDatabaseFixture& db, int rows, int chars)
{
    for (int k = 0; k < rows; ++k)
        db.exec(QStringLiteral("insert into SHU_XING_BIAO (LEI_BIE, GONG_SI_MING_CHENG) values (?, ?)"),
                {QStringLiteral("W%1").arg(k), wideText(k, chars)});
}


double megabytes(qint64 kb) { return double(kb) / 1024.0; }

} // namespace

class TestSqlSearchWide : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    Tform_sql_search* w = nullptr;

    void openWindow(const QString& employee)
    {
        Change_Session().Employee_Code = employee;
        w = new Tform_sql_search;
        form_sql_search = w;
        w->resize(900, 600);
        QVERIFY(Show_Active(w));
    }
    void run(const QString& sql)
    {
        w->Edit_SQL->setText(sql);
        w->Edit_SQL->setFocus();
        Window_Key_Into(w->Edit_SQL, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!w->Statement_Running(), 300000);
    }
    void closeWindow()
    {
        w->Close_Form();
        Flush_Closed_Windows();
        w = nullptr;
        form_sql_search = nullptr;
    }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        db->addEmployee(2, QStringLiteral("001"));
    }
    void cleanup() { End_Window_Test(w, db); }

    void wideValuesShowAtOnce_data();
    void wideValuesShowAtOnce();
    void valueOverTheBoundIsNotReadWhole_data();
    void valueOverTheBoundIsNotReadWhole();
    void manyRowsArriveInPieces();
    void valueShownInLines_data();
    void valueShownInLines();
};

void TestSqlSearchWide::wideValuesShowAtOnce_data()
{
    QTest::addColumn<QString>("employee");
    QTest::newRow("reader") << QStringLiteral("001");
    QTest::newRow("administrator") << QStringLiteral("admin");
}

void TestSqlSearchWide::wideValuesShowAtOnce()
{
    QFETCH(QString, employee);
    // Three texts of four million characters: 24 MB held, within the bound.
    constexpr int chars = 4000000;
    addWideRows(*db, 3, chars);
    // The values the window must show, made now: the test's own copies stay
    // out of what the window's run is measured by. (Made while the run's
    // memory is counted, such a copy can grow inside a piece of memory that
    // a thread of the window's reads had used and the main thread took over
    // for a small block, where the C library keeps it after it is freed.)
    const QStringList texts{wideText(0, chars), wideText(1, chars), wideText(2, chars)};
    // Once before the measures: the engine's caches and the window's first
    // showing take what they keep.
    openWindow(employee);
    run(kWideRows);
    w->grab();
    closeWindow();
    Give_Back_Free_Memory();
    const qint64 before = Resident_Memory_Kb();
    openWindow(employee);
    QElapsedTimer clock;
    clock.start();
    run(kWideRows);
    const qint64 shown = clock.elapsed();
    QVERIFY(db->dialogs->messages().isEmpty());
    QCOMPARE(w->Result_Rows(), 3);
    QCOMPARE(w->StatusBar1->PanelText(1), Look().Status_Default_Text);
    // Each cell shows the start of its value, and the window paints it.
    const int column = w->ZQuery1->FieldByName(QStringLiteral("GONG_SI_MING_CHENG"))->Index();
    for (int k = 0; k < 3; ++k)
        QCOMPARE(w->DBGrid1->CellText(k, column), texts[k].left(Grid_Cell_Chars));
    QElapsedTimer painting;
    painting.start();
    w->grab();
    const qint64 painted = painting.elapsed();
    QVERIFY(Happened_At_Once("the rows shown and painted", shown + painted));
    // The window takes keys.
    w->Edit_SQL->setFocus();
    Window_Type_Into(w->Edit_SQL, QStringLiteral(" x"));
    QCOMPARE(w->Edit_SQL->text(), kWideRows + QStringLiteral(" x"));
    // Enter on a cell shows its whole value.
    w->DBGrid1->setFocus();
    w->DBGrid1->setCurrentIndex(w->DBGrid1->Model()->index(1, column));
    painting.start();
    Window_Key_Into(w->DBGrid1, Qt::Key_Return);
    const qint64 opened = painting.elapsed();
    QPointer<Tform_sql_value> viewer = w->findChild<Tform_sql_value*>();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("GONG_SI_MING_CHENG"));
    QCOMPARE(viewer->Value(), texts[1]);
    QCOMPARE(viewer->Label_Size->text(), QStringLiteral("共 4000000 个字符"));
    // Shown in lines of a thousand characters.
    QCOMPARE(viewer->Memo_Value->document()->blockCount(), chars / Sql_Value_Line_Chars);
    painting.start();
    viewer->grab();
    const qint64 viewed = painting.elapsed();
    QVERIFY(Happened_At_Once("a value's window opened and painted", opened + viewed));
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    Window_Key_Into(viewer, Qt::Key_Escape);
    Flush_Closed_Windows();
    QVERIFY(!viewer);
    QVERIFY(db->dialogs->messages().isEmpty());
    const qint64 held = Resident_Memory_Kb();
    closeWindow();
    const qint64 after = Resident_Memory_Kb();
    qInfo("%s: rows shown %lld ms after the run, the window painted in %lld ms; a value's window opened in %lld ms, "
          "painted in %lld ms; resident %.0f MB before, %.0f MB shown, %.0f MB after closing",
          qPrintable(employee), shown, painted, opened, viewed, megabytes(before), megabytes(held), megabytes(after));
    // Closing hands back what the result took (24 MB of values) and what
    // showing it took.
    QVERIFY2(after - before < 8 * 1024, qPrintable(QString::number(after - before)));
}

void TestSqlSearchWide::valueOverTheBoundIsNotReadWhole_data()
{
    QTest::addColumn<QString>("employee");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("peakMb");
    // 131 MB: a text of them holds at least a character for every three,
    // 87 MB held: over the bound before a byte is read.
    QTest::newRow("reader, told by its length") << QStringLiteral("001") << 131000000 << 16;
    QTest::newRow("administrator, told by its length") << QStringLiteral("admin") << 131000000 << 16;
    // 40 MB of single-byte characters: 80 MB held, over the bound only once
    // read as characters; never more than the bound is read.
    QTest::newRow("reader, told as it is read") << QStringLiteral("001") << 40000000 << 64;
    QTest::newRow("administrator, told as it is read") << QStringLiteral("admin") << 40000000 << 64;
}

void TestSqlSearchWide::valueOverTheBoundIsNotReadWhole()
{
    QFETCH(QString, employee);
    QFETCH(int, bytes);
    QFETCH(int, peakMb);
    // The text's UTF-8 bytes as they are stored.
    db->exec(QStringLiteral("insert into SHU_XING_BIAO (LEI_BIE, GONG_SI_MING_CHENG) values ('W0', ?)"),
             {QByteArray(bytes, 'x')});
    openWindow(employee);
    Give_Back_Free_Memory();
    QVERIFY(Reset_Peak_Memory());
    const qint64 before = Process_Status_Kb("VmRSS:");
    run(kWideRows);
    const qint64 peak = Peak_Memory_Kb();
    qInfo("%s, %d bytes: resident %.0f MB before, peak %.0f MB", qPrintable(employee), bytes, megabytes(before),
          megabytes(peak));
    QVERIFY(db->dialogs->messages().isEmpty());
    QCOMPARE(w->Result_Rows(), 0);
    QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("结果超过 64 MB，只显示前 0 行。"));
    QVERIFY2(peak - before < peakMb * 1024, qPrintable(QString::number(peak - before)));
    // The next statement runs as ever.
    run(QStringLiteral("select LEI_BIE from SHU_XING_BIAO where LEI_BIE starting with 'W'"));
    QCOMPARE(w->Result_Rows(), 1);
    QCOMPARE(w->StatusBar1->PanelText(1), Look().Status_Default_Text);
    closeWindow();
}

void TestSqlSearchWide::manyRowsArriveInPieces()
{
    openWindow(QStringLiteral("001"));
    // As the first rows are shown a key is put in the window's queue; when
    // it is taken, rows are still to come.
    bool keyPosted = false;
    int rowsWhenKeyTaken = -1;
    bool runningWhenKeyTaken = false;
    connect(w->ZQuery1, &TDataSet::viewReset, this, [&] {
        if (keyPosted || !w->ZQuery1->Active() || w->ZQuery1->IsEmpty()) return;
        keyPosted = true;
        Window_Key_Later(w->Edit_SQL, Qt::Key_Z);
    });
    connect(w->Edit_SQL, &QLineEdit::textEdited, this, [&] {
        rowsWhenKeyTaken = w->Result_Rows();
        runningWhenKeyTaken = w->Statement_Running();
    });
    QList<int> pieces;
    connect(w->ZQuery1, &TDataSet::viewRowsAppended, this, [&](int first, int last) { pieces << last - first + 1; });
    // The loop's longest gap meanwhile, logged.
    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    QTimer ticks;
    ticks.setInterval(20);
    connect(&ticks, &QTimer::timeout, this, [&] {
        longestGap = qMax(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    clock.start();
    ticks.start();
    run(kManyRows);
    ticks.stop();
    qInfo("%d rows in %lld ms, %d pieces after the first, the loop's longest gap %lld ms; the key taken with %d rows "
          "shown",
          w->Result_Rows(), clock.elapsed(), int(pieces.size()), longestGap, rowsWhenKeyTaken);
    QVERIFY(db->dialogs->messages().isEmpty());
    QCOMPARE(w->Result_Rows(), Sql_Search_Held_Rows);
    QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("结果超过 200000 行，只显示前 200000 行。"));
    QVERIFY(keyPosted);
    QVERIFY(runningWhenKeyTaken);
    QVERIFY(rowsWhenKeyTaken > 0 && rowsWhenKeyTaken < Sql_Search_Held_Rows);
    QVERIFY(w->Edit_SQL->text().endsWith(QLatin1Char('z')));
    for (int n : pieces) QVERIFY(n <= Sql_Search_Rows_At_Once);
    closeWindow();
}

void TestSqlSearchWide::valueShownInLines_data()
{
    // A value and the text its window shows with lines of at most 4
    // characters (the value's own line breaks kept; a character beyond the
    // first plane never split).
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    const QString pair = QString::fromUcs4(U"\U00020000");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("short") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("exactly a line") << QStringLiteral("abcd") << QStringLiteral("abcd");
    QTest::newRow("longer") << QStringLiteral("abcdefghij") << QStringLiteral("abcd\nefgh\nij");
    QTest::newRow("own breaks") << QStringLiteral("ab\ncdefgh\n\nx\n") << QStringLiteral("ab\ncdef\ngh\n\nx\n");
    QTest::newRow("pair at the cut") << QStringLiteral("abc") + pair + QStringLiteral("de")
                                     << QStringLiteral("abc\n") + pair + QStringLiteral("de");
}

void TestSqlSearchWide::valueShownInLines()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(Sql_Value_Shown_Text(value, 4), shown);
}

QTEST_MAIN(TestSqlSearchWide)
#include "test_sql_search_wide.moc"
