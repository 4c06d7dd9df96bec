// What a scan repaints in the sales window opened from the main window (in
// its frame, as a cashier has it): only what changed. Each box, label and
// status panel whose text the scan changed is painted once, the grid's
// rows once, the frame's title bar once when the caption changed; the
// window itself, its panels and its frame are never painted again whole,
// and a box whose text stayed is not painted. Told by the paint events
// each widget receives once everything the scan set off has run (the loop
// turned until it has nothing left to do, the window's reads done), never
// by time: the scanner's keys are held as a scanner holds them whatever the
// machine's load (the window tells a scanner from typing by how long a key
// is held), and the caret does not blink (its timer paints the barcode box
// whenever half a second has passed, scan or no scan).
#include "sales/till_on_main_window.h"

#include "support/paint_counter.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QtTest>

namespace {

// The texts a cashier reads: every box and label of the window, by name.
QHash<QString, QString> shownTexts(const QWidget* window)
{
    QHash<QString, QString> texts;
    for (const QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e->isVisible()) texts.insert(Paint_Counter::Name_Of(e), e->text());
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisible()) texts.insert(Paint_Counter::Name_Of(l), l->text());
    return texts;
}

} // namespace

class TestScanRepaints : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aScanRepaintsWhatChangedOnly_data();
    void aScanRepaintsWhatChangedOnly();

private:
    Connection& db() { return Shared_Connection(); }
    std::unique_ptr<MainWindowFixture> m_main;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    int m_flashTime = 0;
};

void TestScanRepaints::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY2(m_main->folder.ok(), qPrintable(m_main->folder.error()));
    QVERIFY(m_main->start(QStringLiteral("admin"), QStringLiteral("907")));
    // The same item grows its line; points are earned (a box that changes).
    Sql_Exec(db(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, LEI_JI_SHU_LIANG=1, "
                   "DI_YU_JIN_JIA=0");
    Prepare_Test_Till(db());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
}

void TestScanRepaints::cleanup()
{
    QApplication::setCursorFlashTime(m_flashTime);
    m_dialogs.reset();
    m_main.reset();
}

void TestScanRepaints::aScanRepaintsWhatChangedOnly_data()
{
    QTest::addColumn<bool>("captionTotals");
    // The caption shows the sale's totals (the window's default) or not.
    QTest::newRow("totals in the caption") << true;
    QTest::newRow("plain caption") << false;
}

void TestScanRepaints::aScanRepaintsWhatChangedOnly()
{
    QFETCH(bool, captionTotals);
    const QStringList codes{QStringLiteral("6901234567892"), QStringLiteral("6901234567885"), QStringLiteral("6901234567878")};
    Add_Test_Item(db(), codes[0], QStringLiteral("12.50"));
    Add_Test_Item(db(), codes[1], QStringLiteral("3.00"));
    Add_Test_Item(db(), codes[2], QStringLiteral("8.80"));
    Load_Global_Settings();
    m_main->main->Open_Sales_Form();
    Wait_For_Openings();
    QPointer<Tform_sales> s = form_sales;
    QVERIFY(s);
    // The window as it stands once opened: its reads (the till's last
    // receipt number) are in.
    QVERIFY(QTest::qWaitFor([&] { return !Reads_Running(s); }, 30000));
    Drain_Event_Loop();
    // A scanner holds each key a few milliseconds.
    s->Tick_Count = [tick = std::make_shared<int>(0)] { return *tick += 5; };
    QMdiSubWindow* frame = s->Frame();
    QVERIFY(frame);
    if (s->MenuItem_Show_Title->isChecked() != captionTotals) s->MenuItem_Show_Title->trigger();
    QCOMPARE(s->MenuItem_Show_Title->isChecked(), captionTotals);
    Drain_Event_Loop();
    // The frame's title bar: above the window, across the frame.
    const QRect titleBar(0, 0, frame->width(), s->geometry().top());
    QVERIFY(titleBar.height() > 0);
    const QWidget* viewport = s->DBGrid_Sales->viewport();

    Paint_Counter paints(s);
    // New lines, the same item again (its line grows), another new line.
    const QStringList scans{codes[0], codes[1], codes[0], codes[2]};
    for (int n = 0; n < scans.size(); ++n) {
        // A scanner types the code; the window paints it before the Enter.
        Window_Type_Into(s->Edit_Barcode, scans[n]);
        Drain_Event_Loop();
        const QHash<QString, QString> before = shownTexts(s);
        const QString captionBefore = s->windowTitle();
        const int rowsBefore = s->MemDataset_Sales->RecordCount();
        paints.clear();
        Window_Key_Into(s->Edit_Barcode, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !Reads_Running(s); }, 30000));
        Drain_Event_Loop();
        const QString step = QStringLiteral("scan %1 (%2): %3").arg(n + 1).arg(scans[n], paints.Report());
        QCOMPARE(s->MemDataset_Sales->RecordCount(), rowsBefore + (n == 2 ? 0 : 1));
        QVERIFY2(m_dialogs->texts().isEmpty(), qPrintable(m_dialogs->texts().join(QLatin1Char('|'))));

        const QHash<QString, QString> after = shownTexts(s);
        QStringList changed;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (before.value(it.key()) != it.value()) changed << it.key();
        QVERIFY2(changed.contains(QStringLiteral("form_sales/Edit_Total")), qPrintable(step));
        for (auto it = paints.counts.cbegin(); it != paints.counts.cend(); ++it) {
            const QString& name = it.key();
            // Each widget at most once.
            QVERIFY2(it.value() == 1, qPrintable(step));
            if (name == Paint_Counter::Name_Of(frame)) {
                // The frame: its title bar alone, when the caption changed.
                QVERIFY2(s->windowTitle() != captionBefore, qPrintable(step));
                QVERIFY2(titleBar.contains(paints.regions.value(name).boundingRect()), qPrintable(step));
                continue;
            }
            // The rows: the grid's viewport.
            if (name == Paint_Counter::Name_Of(viewport)) continue;
            // Anything else only when its text changed: never the window,
            // a panel or a box whose text stayed.
            QVERIFY2(changed.contains(name), qPrintable(name + QStringLiteral(" painted; ") + step));
        }
        QVERIFY2(paints.counts.contains(Paint_Counter::Name_Of(viewport)), qPrintable(step));
        QVERIFY2(paints.counts.contains(QStringLiteral("form_sales/Edit_Total")), qPrintable(step));
        // The caption with the totals changed with them.
        QCOMPARE(s->windowTitle() != captionBefore, captionTotals);
        s->Edit_Barcode->clear();
    }
}

QTEST_MAIN(TestScanRepaints)
#include "test_scan_repaints.moc"
