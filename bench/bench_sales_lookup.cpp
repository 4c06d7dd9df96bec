// The till's item look-ups with a catalogue of N items (100,000 and
// 1,000,000 by default), each beside its bare statement in the same run, in
// alternating rounds (the order of the two flips every round):
//  - the scan: from Enter on a scanned barcode to its line in the sale and
//    painted, beside the bare indexed look-up of the same kind of barcode;
//  - the live hit list: from a key typed by hand to the list painted, beside
//    the bare containing statement of the same text ("First 50").
// Prints medians and ratios, and the window's paints per scan. Not a test;
// run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_sales_lookup [count ...]
// BENCH_CPU_TIME=1 times the scan and its bare look-up by this thread's CPU
// time instead of the wall clock.
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "sales/unit_sales.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <algorithm>
#include <ctime>

namespace {

// Separate functions, so a profiler can be pointed at either part.
[[gnu::noinline]] void Paint_After_Scan()
{
    QCoreApplication::processEvents();
    asm volatile("" ::: "memory");   // no tail call: the profiler sees this frame
}
[[gnu::noinline]] void Send_Enter(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w, &press);
}

// Wall time, or with BENCH_CPU_TIME set the CPU time of this thread: steadier
// on a machine that other work keeps busy (the embedded engine runs its
// statements in this thread).
class Bench_Clock {
public:
    Bench_Clock() : m_cpu(qEnvironmentVariableIsSet("BENCH_CPU_TIME")), m_start(cpuNs()) { m_wall.start(); }
    qint64 nsecsElapsed() const { return m_cpu ? cpuNs() - m_start : m_wall.nsecsElapsed(); }

private:
    static qint64 cpuNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    bool m_cpu;
    qint64 m_start;
    QElapsedTimer m_wall;
};

QString Barcode_Of(int i) { return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')); }

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

double Max(const QList<double>& v) { return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end()); }

QString Ms(double v) { return QString::number(v, 'f', v < 10 ? 3 : 1); }

void Fill_Items(Connection& c, int count)
{
    // One statement on the server side: a loop of inserts.
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, LING_SHOU_JIA, KU_CUN_SHU_LIANG, JIN_JIA, "
        "ZHUANG_TAI, JI_FEN, TI_CHENG, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG) VALUES "
        "(:i, '69' || LPAD(:i, 11, '0'), 'ITEM ' || :i, 'PC', 10, 1000, 5, 1, 0, 0, 1, 1, 1); "
        "i = i + 1; END END").arg(count));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(count));
}

// Counts the paint events each widget receives.
class Paint_Counter : public QObject {
public:
    QHash<QString, int> counts;
    int total = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++total;
            QString name = o->objectName();
            if (name.isEmpty()) name = QString::fromLatin1(o->metaObject()->className());
            if (o->parent() && o->parent()->objectName().size()) name = o->parent()->objectName() + "/" + name;
            ++counts[name];
            if (qEnvironmentVariableIsSet("BENCH_PAINT_DETAIL") && (o->objectName() == QLatin1String("form_sales") || (o->objectName() == QLatin1String("qt_scrollarea_viewport") && o->parent() && o->parent()->objectName() == QLatin1String("DBGrid_Sales")))) {
                const QRect r = static_cast<QPaintEvent*>(e)->region().boundingRect();
                QTextStream(stdout) << "    paint " << o->objectName() << " " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                    << " rects " << static_cast<QPaintEvent*>(e)->region().rectCount() << "\n";
            }
        }
        return false;
    }
};

struct Result {
    int items = 0;
    double bareMs = 0, entryMs = 0, handlerMs = 0, scanPaints = 0;
    QString paintDetail;
    double keyBareMs = 0, keyMs = 0, keyMaxMs = 0, keyBareMax = 0;
    int keys = 0;
};

void Send_Key(QWidget* w, int key, const QString& text, int& now, int heldMs)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    now += heldMs;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

Result Run(int count, int scans)
{
    QTemporaryDir dir;
    Set_Program_Folder(dir.path());
    QString error;
    if (!Prepare_Program_Folder(&error)) qFatal("%s", qPrintable(error));
    ConnectionParams p;
    p.database = Program_Path(QStringLiteral("data.db"));
    Connection& c = Shared_Connection();
    if (!c.open(p, &error)) qFatal("%s", qPrintable(error));
    Upgrade_Schema(c);
    QElapsedTimer fill;
    fill.start();
    Fill_Items(c, count);
    // The upgrade made the look-up indexes on the empty table: give them the
    // statistics of the filled one, as in a shop whose items were there first.
    Ensure_Lookup_Indexes(c);
    QSqlQuery indexes = Sql_Exec(c, QStringLiteral(
        "select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$RELATION_NAME in ('SHANG_PIN_BIAO','DUO_JI_JIA_GE_BIAO')"));
    QStringList names;
    while (indexes.next()) names << indexes.value(0).toString();
    for (const QString& index : names) Sql_Exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(index));
    QTextStream(stdout) << "  " << count << " items filled and indexed in " << fill.elapsed() / 1000.0 << " s\n";

    TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini"))).WriteString("Cashier", "ID", "01");
    Sql_Exec(c, "update GONG_SI_XIN_XI_BIAO set MING_CHENG='BENCH'");
    // The hint setting as a new shop has it (empty reads as on).
    Sql_Exec(c, "update SHOU_YIN_TAI_SHE_ZHI_BIAO set ZHI_NENG_TI_SHI=NULL");
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();

    auto* form = new Tform_sales;
    form_sales = form;
    form->resize(1024, 700);
    form->show();
    QCoreApplication::processEvents();
    int now = 1000;
    form->Tick_Count = [&now] { return now; };

    // ---- the scan, beside the bare look-up of its barcode
    auto bareLookup = [&](int i) {
        Bench_Clock t;
        QSqlQuery q = Sql_Exec(c, QStringLiteral("Select first 100 * from SHANG_PIN_BIAO Where "
                                                 "UPPER(TIAO_MA)=UPPER(:TIAO_MA)  and ZHUANG_TAI=1 "),
                               {Barcode_Of(i)});
        int rows = 0;
        while (q.next()) ++rows;
        if (rows != 1) qFatal("barcode not found");
        return t.nsecsElapsed() / 1e6;
    };
    Paint_Counter paints;
    int n = 0;
    auto scan = [&](int i) {
        if (++n % 20 == 0) form->BitBtn_Empty_ItemsClick();   // a new customer now and then
        // A scanner types the code, each key held a few milliseconds.
        for (const QChar ch : Barcode_Of(i)) Send_Key(form->Edit_Barcode, Qt::Key_0 + ch.digitValue(), ch, now, 4);
        QCoreApplication::processEvents();   // the window is painted before the Enter
        if (!form->ListBox_Barcodes->isHidden()) qFatal("a scanner opened the hit list");
        paints.counts.clear();
        paints.total = 0;
        qApp->installEventFilter(&paints);
        Bench_Clock t;
        Send_Enter(form->Edit_Barcode);
        now += 4;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(form->Edit_Barcode, &release);
        const double handler = t.nsecsElapsed() / 1e6;
        if (qEnvironmentVariableIsSet("BENCH_PAINT_DETAIL")) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const double layout = t.nsecsElapsed() / 1e6;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            const double upd = t.nsecsElapsed() / 1e6;
            QCoreApplication::sendPostedEvents();
            const double posted = t.nsecsElapsed() / 1e6;
            QTextStream(stdout) << "    handler " << handler << " layout " << layout - handler << " update " << upd - layout
                                << " posted " << posted - upd << "\n";
        }
        Paint_After_Scan();
        const double entry = t.nsecsElapsed() / 1e6;
        qApp->removeEventFilter(&paints);
        if (form->MemDataset_Sales->IsEmpty()) qFatal("no line");
        return std::make_pair(handler, entry);
    };
    // Warm up both (first preparations, caches, fonts).
    for (int i = 0; i < 5; ++i) {
        bareLookup(1 + i);
        scan(1 + i);
    }
    QList<double> bare, entry, handler, paintCounts;
    QHash<QString, int> paintTotals;
    for (int round = 0; round < scans; ++round) {
        const int a = 1 + int(QRandomGenerator::global()->bounded(count));
        const int b = 1 + int(QRandomGenerator::global()->bounded(count));
        auto runScan = [&] {
            const auto [h, e] = scan(b);
            handler << h;
            entry << e;
            paintCounts << paints.total;
            for (auto it = paints.counts.cbegin(); it != paints.counts.cend(); ++it) paintTotals[it.key()] += it.value();
        };
        if (round % 2 == 0) {
            bare << bareLookup(a);
            runScan();
        } else {
            runScan();
            bare << bareLookup(a);
        }
    }
    if (qEnvironmentVariableIsSet("BENCH_PAINT_DETAIL")) {
        QList<QWidget*> ws;
        ws << form << form->DBGrid_Sales << form->Edit_Total << form->Edit_Quantity << form->Panel_Total
           << form->Edit_Barcode << form->StatusBar1;
        for (QWidget* w : ws) {
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 50; ++i) w->repaint();
            QTextStream(stdout) << "  repaint " << w->objectName() << ": " << t.nsecsElapsed() / 50e6 << " ms\n";
        }
    }
    form->BitBtn_Empty_ItemsClick();
    QStringList detail;
    for (auto it = paintTotals.cbegin(); it != paintTotals.cend(); ++it)
        detail << QStringLiteral("%1 %2").arg(it.key()).arg(double(it.value()) / scans, 0, 'f', 1);
    detail.sort();

    // ---- the live hit list, beside the bare containing statement
    // Texts typed by hand (each key held 80 ms): a barcode, a name, and a
    // text found only in the middle of names.
    const QStringList typed{Barcode_Of(count / 2 + 7).left(9), QStringLiteral("ITEM %1").arg(count / 3),
                            QStringLiteral("M %1").arg(count - 3)};
    auto bareContaining = [&](const QString& text) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select First 50 ID,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,LING_SHOU_JIA,"
                                                 "KU_CUN_SHU_LIANG,CANG_KU from SHANG_PIN_BIAO WHERE ((TIAO_MA containing :S)"
                                                 "or(PIN_MING containing :S))"),
                               {text, text});
        while (q.next()) {
        }
        return t.nsecsElapsed() / 1e6;
    };
    QList<double> keyBare, keyTimes;
    int keyRound = 0;
    for (const QString& text : typed) {
        if (qEnvironmentVariableIsSet("BENCH_SKIP_KEYS")) break;
        form->Edit_Barcode->clear();
        QCoreApplication::processEvents();
        for (int k = 0; k < text.size(); ++k) {
            const QString sofar = text.left(k + 1);
            auto typeKey = [&] {
                QElapsedTimer t;
                t.start();
                Send_Key(form->Edit_Barcode, 0, text.mid(k, 1), now, 80);
                QCoreApplication::processEvents();
                keyTimes << t.nsecsElapsed() / 1e6;
                now += 100;
            };
            // The bare statement at 1,000,000 items takes a second or more:
            // beside every second key only.
            const bool withBare = count < 1000000 || k % 2 == 1;
            if (withBare && keyRound % 2 == 0) keyBare << bareContaining(sofar);
            typeKey();
            if (withBare && keyRound % 2 == 1) keyBare << bareContaining(sofar);
            if (withBare) ++keyRound;
        }
    }
    form->Edit_Barcode->clear();
    delete form;
    form_sales = nullptr;
    c.close();
    Set_Program_Folder(QString());
    Result r;
    r.items = count;
    r.bareMs = Median(bare);
    r.entryMs = Median(entry);
    r.handlerMs = Median(handler);
    r.scanPaints = Median(paintCounts);
    r.paintDetail = detail.join(QStringLiteral(", "));
    r.keyBareMs = Median(keyBare);
    r.keyBareMax = Max(keyBare);
    r.keyMs = Median(keyTimes);
    r.keyMaxMs = Max(keyTimes);
    r.keys = int(keyTimes.size());
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i) counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty()) counts = {100000, 1000000};
    QTextStream out(stdout);
    for (int count : counts) {
        const Result r = Run(count, qEnvironmentVariableIntValue("BENCH_SCANS") > 0
                                        ? qEnvironmentVariableIntValue("BENCH_SCANS") : 200);
        out << "items: " << r.items << "\n"
            << "  scan, 200 rounds alternating with the bare statement:\n"
            << "    bare indexed look-up, median:  " << Ms(r.bareMs) << " ms\n"
            << "    Enter to line painted, median: " << Ms(r.entryMs) << " ms\n"
            << "      of which the Enter handler:  " << Ms(r.handlerMs) << " ms (the rest is painting)\n"
            << "      paint events per scan:       " << r.scanPaints << " (" << r.paintDetail << ")\n"
            << "    scan ratio: " << QString::number(r.entryMs / r.bareMs, 'f', 2) << "\n"
            << "  live hit list, " << r.keys << " keys typed by hand:\n"
            << "    bare containing statement, median: " << Ms(r.keyBareMs) << " ms (max " << Ms(r.keyBareMax) << ")\n"
            << "    key to list painted, median:       " << Ms(r.keyMs) << " ms (max " << Ms(r.keyMaxMs) << ")\n";
        out.flush();
    }
    return 0;
}
