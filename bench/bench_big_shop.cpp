// What staff wait for on a busy shop (made by make_bench_shop): each window
// opened the way a user opens it from the logged-in main window, timed until
// its rows are painted (and, where the totals follow the rows, until every
// box is filled), beside the plainest statements that do the same work (the
// rows, counts and totals the user sees), read as the engine gives them, in
// alternating rounds. Prints the database's size and the machine's load.
// Not a test; run by hand (offscreen is fine), on a copy of a made shop
// when the rename and fill measures are wanted (they write):
//   QT_QPA_PLATFORM=offscreen bench_big_shop <shop folder> [rounds] [measure ...]
// Measures: first_login, second_login, first_sale, windows, sales, scan, employee_records, memory, item_search, search_stop,
// picker_search, stock_update, end_of_day, end_of_day_cold, end_of_day_warm, end_of_day_parts,
// receipt_choice, day_search, statistics, fill, rename, order_save, openings.
// None named: all but first_login, second_login, first_sale, windows, fill and rename. first_login (on a shop made
// with make_bench_shop --without-index, a copy: it writes) is the program's
// own first login with the update that makes the item search index;
// second_login the login of an ordinary morning on a shop already updated
// (the copy first_login left), the engine not yet started in the process.
// windows opens every module window in turn (after first_login's update
// when both are named), each with its longest event-loop gap and the stack
// taken during it.
#include "bench_shop.h"
#include "bench_login.h"
#include "loop_watch.h"
#include "window_calls.h"

#include "catalogue/unit_items.h"
#include "checkout/unit_payment.h"
#include "core/background_query.h"
#include "core/dataset.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/item_fragments.h"
#include "core/lookup_sql.h"
#include "core/pinyin.h"
#include "core/session.h"
#include "inventory/stock_store.h"
#include "members/unit_members.h"
#include "inventory/unit_warehouse.h"
#include "support/paint_counter.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"
#include "purchasing/order_store.h"
#include "purchasing/unit_orders.h"
#include "platform/machine_load.h"
#include "core/sql_prepared.h"
#include "devices/db_maintenance.h"
#include "picker/item_list_sql.h"
#include "picker/unit_select_item.h"
#include "reports/end_of_day_rules.h"
#include "reports/unit_end_of_day.h"
#include "reports/unit_reports.h"
#include "sales/unit_sales.h"
#include "shell/unit_employee_records.h"
#include "shell/unit_login.h"
#include "shell/database_upkeep.h"
#include "shell/unit_main.h"
#include "widgets/app_setup.h"
#include "widgets/dbgrid.h"
#include "widgets/settings_cache.h"
#include "widgets/unit_search.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMutex>
#include <QThread>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <thread>
#include <vector>
#include <unistd.h>
#include <ibase.h>

namespace {

QTextStream out(stdout);

// The answers a clerk gives: every question yes, every input box the
// input text; the messages are kept.
class Bench_Answers : public DialogService {
public:
    QString typed;
    QStringList messages;
    // No to every question and no input box answered, each kept (a walk
    // over the windows that must change nothing).
    bool refuse = false;
    void message(const QString& text, const QString&, DialogIcon) override { messages << text; }
    DialogAnswer question(const QString& text, const QString&, DialogButtons, DialogIcon, DialogDefault) override
    {
        if (!refuse) return DialogAnswer::Yes;
        messages << text;
        return DialogAnswer::No;
    }
    bool input(const QString& text, const QString&, QString& value, InputKind) override
    {
        if (refuse) {
            messages << text;
            return false;
        }
        value = typed;
        return true;
    }
    void beep(int, int) override {}
    QString choose_file(const FileRequest&, QString*) override { return QString(); }
};

// Lets every window paint what is pending (the rows just opened).
void paint()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Enter in the sales window's barcode box and every paint it causes: the
// timed part of a scan (a function of its own, for a profiler to find).
[[gnu::noinline]] void Ring_Up_Scan(QWidget* barcodeBox)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(barcodeBox, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(barcodeBox, &release);
    paint();
}

// Waits (painting) until done() holds.
void waitFor(const std::function<bool()>& done, int ms = 600000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

int readRows(Connection& c, const QString& sql, const QVariantList& params = {}, int first = -1)
{
    return Bench_Read(c, sql, params, first);
}

double timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return Bench_Ms(t);
}

// One plain read of the items: every item row read once (the engine
// unpacks each), nothing searched.
const QString Bench_Items_Plain_Read = QStringLiteral("select count(PIN_MING) from SHANG_PIN_BIAO");

// The item rows the engine has read in table order since the database
// opened, every attachment's (its monitoring tables): a search that walks the
// item table whole shows here whatever the machine's load.
qint64 Items_Read_In_Table_Order(Connection& c)
{
    return Sql_Value(c, QStringLiteral("select r.MON$RECORD_SEQ_READS from MON$DATABASE d "
                                       "join MON$TABLE_STATS t on t.MON$STAT_ID = d.MON$STAT_ID "
                                       "join MON$RECORD_STATS r on r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
                                       "where t.MON$TABLE_NAME = 'SHANG_PIN_BIAO'"))
        .toLongLong();
}

// The program's median beside one plain read of the items timed in the same
// rounds.
void Bench_Report_Plain_Read(QTextStream& out, const Bench_Pair& p, const QList<double>& plainRead)
{
    const double read = Bench_Median(plainRead);
    out << "  one plain read of the items: " << QString::number(read, 'f', 1) << " ms; the program "
        << QString::number(read > 0 ? Bench_Median(p.program) / read : 0, 'f', 2) << "x it\n";
}

Tform_main* login()
{
    Tform_main* main = Bench_Log_In();
    paint();
    waitFor([main] { return main->First_Show_Done(); }, 30000);
    paint();
    return main;
}

// Rounds of a search whose rows are painted first and whose totals follow:
// the program side's times to the painted rows (returned) and to every box
// filled (into filled).
// A search by the window's command, timed to its rows painted (rowsShown)
// and then to every box filled (pending false); the status line is kept as
// it reads while the boxes are still counted.
std::function<double()> searchThenTotals(const std::function<void()>& search, const std::function<bool()>& rowsShown,
                                         const std::function<bool()>& pending, QList<double>& filled,
                                         Loop_Watch* watch = nullptr, const std::function<QString()>& status = {},
                                         QStringList* statusSeen = nullptr)
{
    return [=, &filled] {
        if (watch) watch->start();
        QElapsedTimer t;
        t.start();
        search();
        paint();
        waitFor(rowsShown);
        paint();
        const double rows = Bench_Ms(t);
        if (status && statusSeen && pending()) *statusSeen << status();
        waitFor([&] { return !pending(); });
        filled << Bench_Ms(t);
        if (watch) watch->stop();
        return rows;
    };
}

// Drops the machine's page cache (root only; otherwise says so): the next
// read of the shop comes from the disk.
bool dropPageCache()
{
    ::sync();
    QFile f(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (f.open(QIODevice::WriteOnly) && f.write("3\n") == 2) return true;
    out << "  (the page cache could not be dropped: not root)\n";
    return false;
}

// Calls back when the login window is shown (before its own show handler
// runs) and when it is hidden; installed on the application.
class Login_Show_Watch : public QObject {
public:
    Login_Show_Watch(std::function<void()> onShow, std::function<void()> onHide)
        : m_onShow(std::move(onShow)), m_onHide(std::move(onHide))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == form_login && form_login) {
            if (event->type() == QEvent::Show) m_onShow();
            else if (event->type() == QEvent::Hide) m_onHide();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onShow;
    std::function<void()> m_onHide;
};

// Every module window opened in turn from the main window as a user opens
// it (each closed before and after), timed to the call's return (the window
// shown) and to the window settled (no read of it running off the window's
// thread), the event loop watched from the call to the settling, with the
// stack taken during the longest gap; its closing watched apart. The
// windows are the registered ones: each by its entry below, or, lacking
// one, as the launcher opens a window without its entry point (said so).
// Questions are answered no, input boxes left unanswered: nothing is
// changed. Returns the longest gap of all.
struct Window_Opening {
    QString name;
    QString component;
    std::function<void(Tform_main*)> open;
};

QList<Window_Opening> windowOpenings()
{
    const QDateTime now = QDateTime::currentDateTime();
    // A member of the shop (make_bench_shop's cards) with sales.
    const QString card = QStringLiteral("M00000005");
    QList<Window_Opening> list{
        {QStringLiteral("home panel"), QStringLiteral("form_home"), [](Tform_main* m) { m->Open_Home_Form(); }},
        {QStringLiteral("sales window"), QStringLiteral("form_sales"), [](Tform_main* m) { m->Open_Sales_Form(); }},
        {QStringLiteral("end of day"), QStringLiteral("form_end_of_day"), [now](Tform_main* m) { m->Open_End_Of_Day_Form(now, now); }},
        {QStringLiteral("item window"), QStringLiteral("form_items"), [](Tform_main* m) { m->Open_Items_List(); }},
        {QStringLiteral("member list"), QStringLiteral("form_members"), [](Tform_main* m) { m->Open_Members_List(); }},
        {QStringLiteral("employee list"), QStringLiteral("form_employees"), [](Tform_main* m) { m->Open_Employees_List(); }},
        {QStringLiteral("purchase order list"), QStringLiteral("form_orders"), [](Tform_main* m) { m->Open_Orders_List(); }},
        {QStringLiteral("supplier list"), QStringLiteral("form_suppliers"), [](Tform_main* m) { m->Open_Suppliers_List(); }},
        {QStringLiteral("gift card list"), QStringLiteral("form_gift_cards"), [](Tform_main* m) { m->Open_Gift_Cards_List(); }},
        {QStringLiteral("promo code list"), QStringLiteral("form_promo_codes"), [](Tform_main* m) { m->Open_Promo_Codes_List(); }},
        {QStringLiteral("tax list"), QStringLiteral("form_taxes"), [](Tform_main* m) { m->Open_Taxes_List(); }},
        {QStringLiteral("label printing"), QStringLiteral("form_barcodes"), [](Tform_main* m) { m->Open_Barcodes_Form(); }},
        {QStringLiteral("stock taking"), QStringLiteral("form_stock_taking"), [](Tform_main* m) { m->Open_Stock_Taking_Form(); }},
        {QStringLiteral("transfers"), QStringLiteral("form_stock_trans"), [](Tform_main* m) { m->Open_Stock_Trans_Form(); }},
        {QStringLiteral("write-offs"), QStringLiteral("form_stock_change"), [](Tform_main* m) { m->Open_Stock_Change_Form(); }},
        {QStringLiteral("item import"), QStringLiteral("form_import_item"), [](Tform_main* m) { m->Open_Import_Item_Form(); }},
        {QStringLiteral("member import"), QStringLiteral("form_import_member"), [](Tform_main* m) { m->Open_Import_Member_Form(); }},
        {QStringLiteral("member records"), QStringLiteral("form_member_records"), [card](Tform_main* m) { m->Open_Member_Records_Form(card); }},
        {QStringLiteral("member payment"), QStringLiteral("form_member_payment"), [card](Tform_main* m) { m->Open_Member_Payment_Form(card); }},
        {QStringLiteral("item records"), QStringLiteral("form_item_records"),
         [](Tform_main* m) { m->Open_Item_Records_Form(QString(), QString(), QString()); }},
        {QStringLiteral("employee records"), QStringLiteral("form_employee_records"),
         [](Tform_main* m) { m->Open_Employee_Records_Form(QString(), QString()); }},
        {QStringLiteral("supplier records"), QStringLiteral("form_supplier_records"),
         [](Tform_main* m) { m->Open_Supplier_Records_Form(QString(), QString()); }},
        {QStringLiteral("debts"), QStringLiteral("form_debts"), [](Tform_main* m) { m->Open_Debts_Form(); }},
        {QStringLiteral("hand-overs"), QStringLiteral("form_handovers"), [](Tform_main* m) { m->Open_Handovers_Form(); }},
        {QStringLiteral("income and expense"), QStringLiteral("form_income_expense"), [](Tform_main* m) { m->Open_Income_Expense_List(); }},
        {QStringLiteral("free SQL"), QStringLiteral("form_sql_search"), [](Tform_main* m) { m->Open_Sql_Search_Form(); }},
    };
    for (int page = 0; page < Tform_reports::Page_Count; ++page)
        list << Window_Opening{QStringLiteral("statistics, page %1").arg(page), QStringLiteral("form_reports"),
                               [page](Tform_main* m) { m->Open_Reports_Form(page); }};
    for (int page = 0; page < 5; ++page)
        list << Window_Opening{QStringLiteral("setups, page %1").arg(page), QStringLiteral("form_setups"),
                               [page](Tform_main* m) { m->Open_Setups_Form(page); }};
    // A window registered since, without its entry here: opened as the
    // launcher opens one, without the entry point's choices.
    QStringList covered;
    for (const Window_Opening& o : list) covered << o.component;
    for (const QString& name : Registered_Module_Forms()) {
        if (covered.contains(name)) continue;
        list << Window_Opening{name + QStringLiteral(" (no entry in the benchmark: opened from its registration)"), name,
                               [name](Tform_main* m) {
                                   TModuleForm* f = Create_Module_Form(name);
                                   if (!f) return;
                                   m->Host_Module_Form(f);
                                   m->Place_Module_Form(f, 5);
                                   f->Placed_Widget()->show();
                                   f->show();
                                   f->Set_Opened();
                               }};
    }
    return list;
}

// What of the window still reads off the window's thread (a list, a count,
// totals, the item window's search-code check and the fill after it);
// empty when nothing does.
QString windowReading(TModuleForm* w)
{
    if (!w) return QString();
    auto named = [](const QObject* o) {
        return QStringLiteral("%1 %2").arg(QLatin1String(o->metaObject()->className()), o->objectName());
    };
    for (const Background_Query* q : w->findChildren<Background_Query*>())
        if (q->Opening()) return named(q);
    // (A Background_Read has no meta-object of its own: found by its type.)
    for (const QObject* o : w->findChildren<QObject*>())
        if (auto* r = dynamic_cast<const Background_Read*>(o); r && r->running())
            return QStringLiteral("Background_Read of ") + named(r->parent());
    if (auto* items = qobject_cast<TForm_Items*>(w); items && items->Search_Codes_Checking()) return QStringLiteral("search codes");
    if (auto* day = qobject_cast<Tform_end_of_day*>(w); day && day->Totals_Pending()) return QStringLiteral("totals");
    return QString();
}

void closeWindow(const QString& component)
{
    if (TModuleForm* w = Find_Module_Form(component)) {
        w->Close_Form();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paint();
    }
}

qint64 benchModuleWindows(Tform_main* main)
{
    Bench_Answers answers;
    answers.refuse = true;
    Set_Dialog_Service(&answers);
    struct Row {
        QString name;
        qint64 gap;
        double shownMs, settledMs;
    };
    QList<Row> rows;
    qint64 worst = 0;
    const QList<Window_Opening> openings = windowOpenings();
    out << "every module window opened in turn (" << openings.size() << " openings of "
        << Registered_Module_Forms().size() << " registered windows); load " << Bench_Load() << "\n";
    out.flush();
    for (const Window_Opening& o : openings) {
        closeWindow(o.component);
        answers.messages.clear();
        Loop_Watch watch;
        watch.start();
        QElapsedTimer t;
        t.start();
        o.open(main);
        Wait_For_Openings();
        const double shownMs = Bench_Ms(t);
        TModuleForm* w = Find_Module_Form(o.component);
        // Settled: no read running at two looks 100 ms apart (a read the
        // window starts once it is shown counts too).
        int quiet = 0;
        QString reading;
        waitFor(
            [&] {
            w = Find_Module_Form(o.component);
            reading = windowReading(w);
            quiet = reading.isEmpty() ? quiet + 1 : 0;
            if (quiet >= 2) return true;
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return false;
            },
            120000);
        paint();
        const double settledMs = Bench_Ms(t);
        watch.stop();
        worst = std::max(worst, watch.longest);
        rows << Row{o.name, watch.longest, shownMs, settledMs};
        out << o.name << ": shown after " << QString::number(shownMs, 'f', 0) << " ms, settled after "
            << QString::number(settledMs, 'f', 0) << " ms" << (w ? "" : " (no window open)")
            << (reading.isEmpty() ? QString() : QStringLiteral(" (not settled: %1 still reading)").arg(reading))
            << "; longest event-loop gap " << watch.longest << " ms; load " << Bench_Load() << "\n";
        if (watch.longest >= 200) out << watch.stackReport();
        if (!answers.messages.isEmpty()) out << "    boxes: " << answers.messages.join(QStringLiteral(" | ")) << "\n";
        out.flush();
        Loop_Watch closing;
        closing.start();
        closeWindow(o.component);
        closing.stop();
        worst = std::max(worst, closing.longest);
        if (closing.longest >= 200) {
            out << "  " << o.name << " closed: longest event-loop gap " << closing.longest << " ms\n" << closing.stackReport();
            out.flush();
        }
    }
    Set_Dialog_Service(nullptr);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.gap > b.gap; });
    out << "the openings by their longest gap:";
    for (const Row& r : rows) out << " " << r.name << " " << r.gap << " ms;";
    out << "\nlongest gap of every opening and closing: " << worst << " ms" << (worst > 500 ? " (over 0.5 s)" : "")
        << "; load " << Bench_Load() << "\n";
    out.flush();
    return worst;
}

QString monthStart() { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).toString(Qt::ISODate); }

// How long each phase of the upkeep behind the till took (first_sale).
QMap<Database_Upkeep::Phase, double> Upkeep_Phase_Ms;

QString phaseName(Database_Upkeep::Phase phase)
{
    switch (phase) {
    case Database_Upkeep::Phase::Search_Codes: return QStringLiteral("search codes");
    case Database_Upkeep::Phase::Receipt_Rows: return QStringLiteral("receipt rows");
    case Database_Upkeep::Phase::Index_Fill: return QStringLiteral("item search index fill");
    case Database_Upkeep::Phase::Index_Check: return QStringLiteral("item search index check");
    case Database_Upkeep::Phase::None: break;
    }
    return QStringLiteral("looking for what is left");
}

// A till's first sale after the login (first_sale): from the login's OK,
// the main window shown, the sales window opened from it, a scanner's code
// typed and Enter (the line painted), then Enter on the empty box and Enter
// in the payment window (the sale stored, the window closed); all while the
// upkeep behind the till works on. Then the upkeep waited for, each phase
// timed, to the whole update's time from the OK; the event loop's longest
// gap meanwhile.
void benchTillAfterLogin(Tform_main* main, double mainShownMs)
{
    ScriptedDialogs dialogs;
    dialogs.answerInput(QStringLiteral("总店"));
    Loop_Watch watch;
    watch.start();
    const auto since = [] { return double(Bench_Since_Ok().nsecsElapsed()) / 1e6; };
    const bool upkeepAtMain = main->Upkeep()->Running();
    const QString statusAtMain = main->Label_Status->text();
    // The upkeep's phases timed from here on, as the loop turns (the sale's
    // own loops included).
    // (None while it runs: it looks whether a phase has work.)
    bool running = main->Upkeep()->Running();
    Database_Upkeep::Phase phase = main->Upkeep()->Current_Phase();
    double phaseFrom = since();
    const auto notePhase = [&] {
        const bool now = main->Upkeep()->Running();
        const Database_Upkeep::Phase nowPhase = main->Upkeep()->Current_Phase();
        if (now == running && nowPhase == phase) return;
        if (running) Upkeep_Phase_Ms[phase] += since() - phaseFrom;
        running = now;
        phase = nowPhase;
        phaseFrom = since();
    };
    QTimer phases;
    phases.setInterval(10);
    QObject::connect(&phases, &QTimer::timeout, notePhase);
    phases.start();
    // No drawer, printer or list beside the till (nobody answers them here).
    Sql_Exec(main->ZConnection1, QStringLiteral("update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, "
                                                "XIAN_SHI_LIE_BIAO=0, MO_LING_LEI_XING=0"));
    Load_Global_Settings();
    main->Open_Sales_Form();
    Wait_For_Openings();
    paint();
    Tform_sales* s = form_sales;
    if (!s) qFatal("no sales window");
    const double salesMs = since();
    // An item of the window's warehouse (they alternate), sold above its cost.
    const QString warehouse = s->ComboBox_CANG_KU->isHidden() ? QString() : s->ComboBox_CANG_KU->currentText();
    int item = 7;
    if (!warehouse.isEmpty() && item % 2 != (warehouse == Bench_Shop_Warehouse(1) ? 1 : 0)) ++item;
    for (const QChar ch : QStringLiteral("69%1").arg(item, 11, 10, QLatin1Char('0'))) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, ch);
        QApplication::sendEvent(s->Edit_Barcode, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, ch);
        QApplication::sendEvent(s->Edit_Barcode, &release);
    }
    Ring_Up_Scan(s->Edit_Barcode);
    waitFor([s] { return s->MemDataset_Sales->RecordCount() >= 1; }, 120000);
    paint();
    if (s->MemDataset_Sales->RecordCount() != 1)
        qFatal("the scan of item %d added no line (told: %s)", item, qPrintable(dialogs.texts().join(QStringLiteral(" | "))));
    const double scanMs = since();
    // The payment rows past the generator's value now (down the key: no
    // count of the table on the watched thread).
    const qint64 lastId = Sql_Value(main->ZConnection1, QStringLiteral("select GEN_ID(S_ZHI_FU_BIAO_ID, 0) from RDB$DATABASE")).toLongLong();
    Bench_Settle_With_Cash(s, QStringLiteral("100"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    paint();
    const double settledMs = since();
    const int stored = Sql_Value(main->ZConnection1, QStringLiteral("select count(*) from ZHI_FU_BIAO where ID > ?"), {lastId}).toInt();
    if (stored != 1) qFatal("the sale was not stored once (%d payment rows)", stored);
    const double saleGap = watch.longest;
    out << "the till after the login's OK: main window shown " << QString::number(mainShownMs / 1000, 'f', 2) << " s, sales window "
        << QString::number(salesMs / 1000, 'f', 2) << " s, first scan rung up " << QString::number(scanMs / 1000, 'f', 2)
        << " s, settled " << QString::number(settledMs / 1000, 'f', 2) << " s; longest event-loop gap " << saleGap
        << " ms; the upkeep " << (upkeepAtMain ? "running" : "not running") << " as the main window showed (\"" << statusAtMain
        << "\"); load " << Bench_Load() << "\n";
    out.flush();
    // The upkeep to its end, each phase timed (its phase polled as the loop
    // turns).
    QTimer minutes;
    minutes.setInterval(60000);
    QObject::connect(&minutes, &QTimer::timeout, [&] {
        out << "  after " << qint64(since() / 60000) << " min: " << main->Label_Status->text() << "; load " << Bench_Load() << "\n";
        out.flush();
    });
    minutes.start();
    waitFor([&] { return !main->Upkeep()->Running(); }, 24 * 3600 * 1000);
    notePhase();
    phases.stop();
    minutes.stop();
    watch.stop();
    out << "the upkeep behind the till ended " << QString::number(since() / 1000, 'f', 1) << " s after the OK (the whole update); ";
    for (auto i = Upkeep_Phase_Ms.cbegin(); i != Upkeep_Phase_Ms.cend(); ++i)
        out << phaseName(i.key()) << " " << QString::number(i.value() / 1000, 'f', 1) << " s; ";
    out << "left: \"" << main->Upkeep()->Left().join(QLatin1Char(' ')) << "\"; longest event-loop gap " << watch.longest << " ms; load "
        << Bench_Load() << "\n";
    if (watch.longest >= 200) out << watch.stackReport();
    out.flush();
    if (form_sales) {
        form_sales->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paint();
    }
}

} // namespace

int main(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 2) {
        out << "usage: bench_big_shop <shop folder> [rounds] [measure ...]\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    QStringList wanted;
    for (int i = 3; i < argc; ++i) wanted << QString::fromLocal8Bit(argv[i]);
    auto want = [&](const char* m) {
        const QString name = QString::fromLatin1(m);
        if (wanted.isEmpty())
            return name != QLatin1String("fill") && name != QLatin1String("rename") && name != QLatin1String("stock_update")
                   && name != QLatin1String("first_login") && name != QLatin1String("second_login")
                   && name != QLatin1String("windows") && name != QLatin1String("first_sale");
        return wanted.contains(name);
    };

    // A stack of the window's thread every 200 ms while a watched loop
    // stands still, kept with the longest gap (CORVANE_GAP_STACKS=<ms> for
    // another interval, each printed as taken).
    Gap_Stacks::take_every(200);
    Set_Program_Folder(folder);
    // The machine is the shop's till 1 (no question at the sales window).
    TIniFile tillFile(Program_Path(QStringLiteral("Privates/cashier_id.ini")));
    if (tillFile.ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString()).isEmpty())
        tillFile.WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), QStringLiteral("1"));
    Tform_main* main = nullptr;
    long startKb = 0;
    if (want("first_login") || want("second_login")) {
        // The program's own first login on a shop made by the version before
        // the item search index (make_bench_shop --without-index): the
        // upgrade that makes it and its fill under the progress window, timed
        // to the main window shown, the event loop watched; then the item
        // window's first opening, timed to its rows painted and to the window
        // settled (its count shown). The second login (a shop updated
        // already) is timed and watched the same way, to the main window
        // shown.
        const bool firstLogin = want("first_login");
        const QString file = Program_Path(QStringLiteral("data.db"));
        if (firstLogin && qEnvironmentVariableIsSet("BENCH_WITHOUT_CODES")) {
            // As a shop whose items a version before the search codes wrote:
            // every item's code emptied and the old row versions that leaves
            // collected, untimed; the item window's first opening fills them.
            ConnectionParams p;
            p.database = file;
            Connection c(QStringLiteral("bench_without_codes"));
            QString error;
            if (!c.open(p, &error)) qFatal("%s", qPrintable(error));
            Sql_Exec(c, QStringLiteral("update SHANG_PIN_BIAO set JIAN_MA = null where JIAN_MA is not null"));
            out << "search codes emptied: " << Sql_Value(c, QStringLiteral("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null")).toLongLong()
                << " items without one\n";
            c.close();
        }
        if (qEnvironmentVariableIsSet("BENCH_UNENDED")) {
            // As a session that did not end (the till killed, the power cut)
            // leaves the program folder: its mark.
            QFile mark(Tform_main::Session_Mark_Path());
            if (!mark.open(QIODevice::WriteOnly)) qFatal("no session mark");
            out << "the last session left its mark (it did not end)\n";
        }
        if (firstLogin) out << "before the first login: " << Bench_Table_Sizes(file) << "\n";
        out << "load before: " << Bench_Load() << "\n";
        out.flush();
        Loop_Watch watch;
        QString lastBar;
        watch.where = [&lastBar] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* bar = qobject_cast<QProgressDialog*>(w); bar && bar->isVisible())
                    lastBar = QStringLiteral("%1 (%2/%3)").arg(bar->objectName()).arg(bar->value()).arg(bar->maximum());
            return lastBar.isEmpty() ? QStringLiteral("login") : lastBar;
        };
        watch.start();
        // What the window's thread asks of the engine meanwhile.
        Window_Calls loginCalls;
        loginCalls.start();
        QElapsedTimer first;
        first.start();
        // Each minute, how far the fill's bar is and the longest gap yet (a
        // fill that cannot end in the time there is still gives its pace).
        QTimer minutes;
        minutes.setInterval(60000);
        QObject::connect(&minutes, &QTimer::timeout, [&] {
            out << "after " << first.elapsed() / 60000 << " min: " << watch.where() << ", longest event-loop gap yet "
                << watch.longest << " ms; load " << Bench_Load() << "\n";
            out.flush();
        });
        minutes.start();
        // The login window's own gaps, from its show (its show handler
        // included) to its hiding (the login's end), apart from those before
        // it (the process's start, the windows made) and after it (the
        // update, the main window's opening), watched from its hiding on.
        Loop_Watch inLogin;
        Loop_Watch update;
        update.where = watch.where;
        double shownMs = -1;
        Login_Show_Watch shownAndHidden(
            [&] {
                shownMs = Bench_Ms(first);
                inLogin.start();
            },
            [&] {
                if (inLogin.timer.isActive()) {
                    inLogin.stop();
                    // Said at once: the update after it may take long.
                    out << "login window ended after " << Bench_Ms(first) << " ms; longest event-loop gap in it: "
                        << inLogin.longest << " ms\n";
                    out.flush();
                }
                if (!update.timer.isActive()) update.start();
            });
        app.installEventFilter(&shownAndHidden);
        // The statements that took longest on each thread (the time to the
        // thread's next statement): where an update's time goes.
        struct Slow_Statement {
            double ms;
            QString sql;
        };
        QMutex slowLock;
        QList<Slow_Statement> slow;
        QThread* windowThread = QThread::currentThread();
        Set_Sql_Statement_Observer([&](const QString& sql, int) {
            thread_local QElapsedTimer since;
            thread_local QString last;
            if (since.isValid() && !last.isEmpty()) {
                const double ms = double(since.nsecsElapsed()) / 1e6;
                // (The window's thread's time between two statements is
                // mostly its loop turning: its gaps are watched apart.)
                if (ms >= 300 && QThread::currentThread() != windowThread) {
                    QMutexLocker hold(&slowLock);
                    slow << Slow_Statement{ms, last};
                }
            }
            last = sql.simplified().left(140);
            since.start();
        });
        main = login();
        const double mainShownMs = double(Bench_Since_Ok().nsecsElapsed()) / 1e6;
        loginCalls.stop();
        Set_Sql_Statement_Observer({});
        minutes.stop();
        app.removeEventFilter(&shownAndHidden);
        {
            QMutexLocker hold(&slowLock);
            std::sort(slow.begin(), slow.end(), [](const Slow_Statement& a, const Slow_Statement& b) { return a.ms > b.ms; });
            out << "the login's slowest statements off the window's thread (to the thread's next one):\n";
            for (int i = 0; i < std::min<int>(10, slow.size()); ++i)
                out << "  " << QString::number(slow[i].ms, 'f', 0) << " ms: " << slow[i].sql << "\n";
        }
        const double loginMs = Bench_Ms(first);
        watch.stop();
        if (inLogin.timer.isActive()) inLogin.stop();
        if (update.timer.isActive()) update.stop();
        out << (firstLogin ? "first login with the update: " : "second login (the shop updated): ")
            << QString::number(loginMs / 1000, 'f', 1) << " s to the main window shown; "
            << "longest event-loop gap " << watch.longest << " ms (ended with " << watch.longestWhere << "); load "
            << Bench_Load() << "\n"
            << "login window shown after " << shownMs << " ms; longest event-loop gap in it: " << inLogin.longest
            << " ms\n"
            << "longest event-loop gap from the login window's end" << (firstLogin ? " (the update)" : "") << ": "
            << update.longest << " ms (ended with " << update.longestWhere << ")\n";
        if (inLogin.longest >= 200) out << "  in the login window:\n" << inLogin.stackReport();
        if (update.longest >= 200) out << "  from the login window's end:\n" << update.stackReport();
        if (watch.longest >= 200 && watch.longest > std::max(inLogin.longest, update.longest))
            out << "  before the login window:\n" << watch.stackReport();
        out << "  the login's calls to the engine on the window's thread:\n" << loginCalls.report();
        out.flush();
        if (want("first_sale")) benchTillAfterLogin(main, mainShownMs);
        if (!firstLogin) {
            delete main;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            paint();
            Shared_Connection().close();
            return 0;
        }
        Loop_Watch opening;
        opening.start();
        Window_Calls openingCalls;
        openingCalls.start();
        QElapsedTimer open;
        open.start();
        main->Open_Items_List();
        Wait_For_Openings();
        paint();
        waitFor([] { return form_items && !form_items->List_Searching(); });
        paint();
        const double rowsMs = Bench_Ms(open);
        waitFor([] { return form_items && !form_items->List_Counting() && !form_items->Search_Codes_Checking(); });
        paint();
        const double settledMs = Bench_Ms(open);
        opening.stop();
        openingCalls.stop();
        out << "item window's first opening after the update: rows painted " << QString::number(rowsMs / 1000, 'f', 2)
            << " s, settled (count shown, search codes checked and filled where missing) "
            << QString::number(settledMs / 1000, 'f', 2) << " s; longest event-loop gap " << opening.longest
            << " ms; load " << Bench_Load() << "\n";
        if (opening.longest >= 200) out << opening.stackReport();
        out << openingCalls.report();
        out.flush();
        if (qEnvironmentVariableIsSet("BENCH_WITHOUT_CODES")) {
            // Beside it, the bare statement: the same codes written by one
            // UPDATE from a table holding them, the index active, from every
            // code emptied and the old versions collected (untimed), the
            // item window closed (its list's open read would keep them).
            form_items->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            paint();
            Connection bare(QStringLiteral("bench_bare_codes"));
            if (!bare.open(Shared_Connection().params())) qFatal("no bare connection");
            Sql_Exec(bare, QStringLiteral("recreate table BENCH_CODES (ID integer not null primary key, C varchar(100))"));
            Sql_Exec(bare, QStringLiteral("insert into BENCH_CODES select ID, JIAN_MA from SHANG_PIN_BIAO"));
            Sql_Exec(bare, QStringLiteral("update SHANG_PIN_BIAO set JIAN_MA = null where JIAN_MA is not null"));
            Sql_Value(bare, QStringLiteral("select count(*) from SHANG_PIN_BIAO"));
            const double bareMs = timed([&] {
                Sql_Exec(bare, QStringLiteral("update SHANG_PIN_BIAO S set JIAN_MA = (select C from BENCH_CODES K where K.ID = S.ID) "
                                              "where JIAN_MA is null"));
            });
            Sql_Exec(bare, QStringLiteral("drop table BENCH_CODES"));
            bare.close();
            // The program's fill ran behind the till (first_sale timed it).
            const double codesMs = Upkeep_Phase_Ms.value(Database_Upkeep::Phase::Search_Codes, -1);
            out << "  bare: one UPDATE writing the same codes: " << QString::number(bareMs / 1000, 'f', 1) << " s; the program's fill "
                << (codesMs < 0 ? QStringLiteral("not timed (name first_sale)")
                                : QString::number(codesMs / 1000, 'f', 1) + QStringLiteral(" s behind the till, ")
                                      + QString::number(bareMs > 0 ? codesMs / bareMs : 0, 'f', 2) + QStringLiteral("x it"))
                << "; load " << Bench_Load() << "\n";
            out.flush();
        }
        if (want("windows")) benchModuleWindows(main);
        // Other measures named after it run on in the same session, the
        // database still open in the engine as the update left it (as a
        // shop's first day after the update goes on); the sizes are not read
        // then. Else the sizes are read by the engine's statistics in a
        // process of its own, once this one has let go of the database: the
        // measure ends the run.
        const bool more = std::any_of(wanted.begin(), wanted.end(), [](const QString& w) {
            return w != QLatin1String("first_login") && w != QLatin1String("windows") && w != QLatin1String("first_sale");
        });
        if (!more) {
            delete main;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            paint();
            Shared_Connection().close();
            fb_shutdown(10000, fb_shutrsn_app_stopped);
            out << "after the first login: " << Bench_Table_Sizes(file) << "\n";
            out.flush();
            return 0;
        }
        out.flush();
    } else {
        QElapsedTimer opening;
        opening.start();
        Connection& c = Open_Bench_Shop(folder);
        // The first opening by this build runs what the upgrade adds (the
        // item search index's tables and triggers; its fill runs in steps at
        // the login).
        out << "opened and upgraded in " << QString::number(opening.elapsed() / 1000.0, 'f', 1) << " s\n";
        out << Bench_Database_Size(c) << "\n" << "load before: " << Bench_Load() << "\n";
        out.flush();
        c.close();
        startKb = Bench_Resident_Kb();
        main = login();
    }
    Connection& shared = Shared_Connection();
    // A second connection for the bare statements (the program's own is busy
    // with its windows' cursors).
    Connection bare(QStringLiteral("bench_bare"));
    if (!bare.open(shared.params())) qFatal("no bare connection");
    out << "after the login: " << Bench_Resident_Kb() / 1024 << " MB\n";
    out.flush();

    if (want("sales")) {
        QString till;
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                if (form_sales) {
                    form_sales->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    paint();
                }
                return timed([&] {
                    main->Open_Sales_Form();
                    Wait_For_Openings();
                    paint();
                    till = form_sales ? form_sales->Edit_Cashier_ID->text() : QString();
                });
            },
            [&] {
                return timed([&] {
                    readRows(bare,
                             QStringLiteral("select first 1 LIU_SHUI_HAO from XIAO_SHOU_BIAO where SHOU_YIN_TAI=? "
                                            "order by LIU_SHUI_HAO desc"),
                             {till.isEmpty() ? QStringLiteral("1") : till});
                });
            });
        Bench_Report(out, QStringLiteral("sales window open (till %1, receipt %2)")
                              .arg(till, form_sales ? form_sales->Edit_Receipt_Id->text() : QString()),
                     p);
    }

    if (want("scan")) {
        // Scans rung up in the sales window opened from the main window (in
        // its frame, as a clerk has it): a scanner's keys typed into the
        // barcode box, then Enter, timed to every paint the scan caused,
        // beside the bare look-up of the same kind of barcode (its statement
        // prepared once, as the window's is); with the paint events each
        // scan causes, by widget (the window's frame and the main window
        // included).
        // A first scan on a machine without its shop's name asks for it (the
        // answer kept); nothing else may ask or tell anything.
        ScriptedDialogs dialogs;
        dialogs.answerInput(QStringLiteral("总店"));
        // No drawer, printer or list beside the till (nobody answers them).
        Sql_Exec(bare, QStringLiteral("update SHOU_YIN_TAI_SHE_ZHI_BIAO set DA_KAI_QIAN_XIANG=0, DA_YIN_XIAO_PIAO=0, "
                                      "XIAN_SHI_LIE_BIAO=0, MO_LING_LEI_XING=0"));
        Load_Global_Settings();
        if (!form_sales) main->Open_Sales_Form();
        Wait_For_Openings();
        paint();
        Tform_sales* s = form_sales;
        if (!s) qFatal("no sales window");
        const int items = Sql_Value(bare, QStringLiteral("select max(ID) from SHANG_PIN_BIAO")).toInt();
        // Items of the warehouse the window sells from (they alternate).
        const QString warehouse = s->ComboBox_CANG_KU->isHidden() ? QString() : s->ComboBox_CANG_KU->currentText();
        const int parity = warehouse == Bench_Shop_Warehouse(1) ? 1 : 0;
        auto barcodeOf = [](int i) { return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')); };
        int next = 7;
        // Items of that warehouse sold at their price or above their cost
        // (the maker's prices: cost 5 + i mod 50, price 8 + i mod 80).
        auto nextItem = [&] {
            do next = int((qint64(next) * 7919 + 104729) % std::max(2, items - 1)) + 1;
            while ((!warehouse.isEmpty() && next % 2 != parity) || 8 + next % 80 < 5 + next % 50);
            return next;
        };
        QSqlQuery look(bare.database());
        look.prepare(QStringLiteral("Select first 100 * from SHANG_PIN_BIAO Where UPPER(TIAO_MA)=UPPER(CAST(? AS VARCHAR(8191)))  and ZHUANG_TAI=1 "));
        // The result's columns learnt once, outside the timings (the driver
        // asks the catalogue for them).
        look.bindValue(0, barcodeOf(1));
        if (!look.exec()) qFatal("%s", qPrintable(look.lastError().text()));
        const int n = look.record().count();
        look.finish();
        // What a scan changed: a line more, or a line's quantity (an item the
        // sale holds already, from a measure before).
        auto saleState = [s] {
            TMemDataset* ds = s->MemDataset_Sales;
            double quantity = 0;
            if (ds->Active())
                for (int r = 0; r < ds->ViewRowCount(); ++r)
                    ds->WithViewRow(r, [&] { quantity += ds->FieldByName(QStringLiteral("SHU_LIANG"))->AsCurrency().toDouble(); });
            return qMakePair(ds->RecordCount(), quantity);
        };
        Paint_Counter paints(s);
        QList<double> perScan;
        QHash<QString, int> byWidget;
        QHash<QString, qint64> pixels;
        QList<double> cpuPerScan;   // the window's thread's processor time: less swayed by the machine's load
        int scans = 0;
        auto scan = [&] {
            if (s->MemDataset_Sales->RecordCount() >= 20) s->BitBtn_Empty_ItemsClick();   // a new customer now and then
            for (const QChar ch : barcodeOf(nextItem())) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, ch);
                QApplication::sendEvent(s->Edit_Barcode, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + ch.digitValue(), Qt::NoModifier, ch);
                QApplication::sendEvent(s->Edit_Barcode, &release);
            }
            paint();   // the window painted before the Enter
            const int before = s->MemDataset_Sales->RecordCount();
            const auto stateBefore = saleState();
            paints.clear();
            timespec cpuFrom {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuFrom);
            // A look-up the engine is slow over is waited for off the
            // window's thread: the line comes when it has answered.
            const double ms = timed([&] {
                Ring_Up_Scan(s->Edit_Barcode);
                if (saleState() == stateBefore) waitFor([&] { return saleState() != stateBefore; }, 30000);
            });
            if (saleState() == stateBefore && before < 20)
                qFatal("the scan of item %d added no line (%d lines before, %d after; warehouse %s; told: %s)", next, before,
                       s->MemDataset_Sales->RecordCount(), qPrintable(warehouse), qPrintable(dialogs.texts().join(QStringLiteral(" | "))));
            timespec cpuTo {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuTo);
            cpuPerScan << (cpuTo.tv_sec - cpuFrom.tv_sec) * 1000.0 + (cpuTo.tv_nsec - cpuFrom.tv_nsec) / 1e6;
            perScan << paints.total;
            for (auto it = paints.counts.cbegin(); it != paints.counts.cend(); ++it) byWidget[it.key()] += it.value();
            for (auto it = paints.regions.cbegin(); it != paints.regions.cend(); ++it) pixels[it.key()] += paints.Area_Of(it.key());
            ++scans;
            return ms;
        };
        for (int w = 0; w < 5; ++w) scan();   // warm: first preparations, fonts
        perScan.clear();
        byWidget.clear();
        pixels.clear();
        cpuPerScan.clear();
        scans = 0;
        const Bench_Pair p = Bench_Alternate(rounds * 20, scan, [&] {
            const QString code = barcodeOf(nextItem());
            return timed([&] {
                look.bindValue(0, code);
                if (!look.exec()) qFatal("%s", qPrintable(look.lastError().text()));
                while (look.next())
                    for (int i = 0; i < n; ++i) (void)look.value(i);
            });
        });
        Bench_Report(out, QStringLiteral("scan rung up, Enter to every paint (bare: the barcode's look-up, prepared)"), p);
        QStringList widgets;
        for (auto it = byWidget.cbegin(); it != byWidget.cend(); ++it)
            widgets << QStringLiteral("%1 %2 (%3 px)")
                           .arg(it.key())
                           .arg(double(it.value()) / std::max(1, scans), 0, 'f', 1)
                           .arg(pixels.value(it.key()) / std::max(1, scans));
        widgets.sort();
        out << "  paint events per scan: median " << Bench_Median(perScan) << " (" << widgets.join(QStringLiteral(", "))
            << ")\n";
        out << "  window's thread processor time per scan: median " << QString::number(Bench_Median(cpuPerScan), 'f', 2)
            << " ms\n";
        out.flush();
        s->BitBtn_Empty_ItemsClick();
        paint();
        if (!dialogs.messages().isEmpty()) out << "  told: " << dialogs.messages().join(QStringLiteral(" | ")) << "\n";
    }

    if (want("employee_records")) {
        long before = 0, after = 0;
        const QVariantList month{QDateTime(QDate::fromString(monthStart(), Qt::ISODate), QTime(0, 0)),
                                 QDateTime(QDate::currentDate(), QTime(23, 59, 59))};
        QList<double> totals;
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                if (form_employee_records) {
                    form_employee_records->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    paint();
                }
                before = Bench_Resident_Kb();
                QElapsedTimer t;
                t.start();
                main->Open_Employee_Records_Form(QString(), QString());
                Wait_For_Openings();
                paint();
                const double rows = Bench_Ms(t);
                waitFor([] { return form_employee_records && !form_employee_records->Totals_Pending(); });
                totals << Bench_Ms(t);
                after = Bench_Resident_Kb();
                return rows;
            },
            [&] {
                return timed([&] {
                    readRows(bare, QStringLiteral("select * from XIAO_SHOU_BIAO where SHI_JIAN>=? and SHI_JIAN<=?"), month,
                             Paged_First_Rows);
                });
            });
        Bench_Report(out, QStringLiteral("employee records open, rows painted"), p);
        Bench_Pair t = p;
        t.program = totals;
        t.bare.clear();
        for (int r = 0; r < rounds; ++r)
            t.bare << timed([&] {
                readRows(bare,
                         QStringLiteral("select count(*), sum(SHU_LIANG), sum(SHI_SHOU_JIN_E), sum(CHENG_BEN_JIN_E), "
                                        "sum(TI_CHENG_JIN_E), sum(LI_RUN_JIN_E) from XIAO_SHOU_BIAO where SHI_JIAN>=? and "
                                        "SHI_JIAN<=?"),
                         month);
            });
        Bench_Report(out, QStringLiteral("employee records open, totals filled (bare: the month's aggregate)"), t);
        out << "  resident " << before / 1024 << " MB before the last opening, " << after / 1024 << " MB after\n";
        out.flush();
    }

    if (want("item_search")) {
        main->Open_Items_List();
        Wait_For_Openings();
        paint();
        for (const QString& text : {QStringLiteral("4242号"), QStringLiteral("4242")}) {
            Loop_Watch watch;
            QStringList counted;   // ms to the count shown, each round
            QStringList tableOrder;   // item rows read in table order, each round
            QList<double> plainRead;
            const Bench_Pair p = Bench_Alternate(
                rounds,
                [&] {
                    // The window's own command: the search dialog's OK.
                    QTimer::singleShot(0, [&] {
                        if (!form_search) return;
                        form_search->Edit1->setText(text);
                        form_search->BitBtn_OK->click();
                    });
                    const qint64 readBefore = Items_Read_In_Table_Order(bare);
                    watch.start();
                    QElapsedTimer toCount;
                    toCount.start();
                    // Off the window's thread: to the first rows painted,
                    // then to the count shown.
                    const double ms = timed([&] {
                        form_items->Search_Command();
                        waitFor([&] { return !form_items->List_Searching(); });
                        paint();
                    });
                    waitFor([&] { return !form_items->List_Counting(); });
                    paint();
                    counted << QString::number(Bench_Ms(toCount), 'f', 0);
                    watch.stop();
                    tableOrder << QString::number(Items_Read_In_Table_Order(bare) - readBefore);
                    return ms;
                },
                [&] {
                    plainRead << timed([&] { readRows(bare, Bench_Items_Plain_Read); });
                    return timed([&] {
                        // The columns the item window's search ticks (its
                        // shown columns but the first), as the plain statement
                        // over the item table.
                        readRows(bare,
                                 QStringLiteral("select first 100 S.*, count(*) over () from SHANG_PIN_BIAO S where "
                                                "TIAO_MA containing ? or PIN_MING containing ? or HUO_HAO containing ? or "
                                                "DAN_WEI containing ? or GUI_GE containing ? or LEI_BIE containing ? or "
                                                "GONG_YING_SHANG containing ? or CANG_KU containing ? order by ID"),
                                 QVariantList(8, text));
                    });
                });
            const qint64 found = form_items->Listed_Count() >= 0 ? form_items->Listed_Count() : form_items->List_Row_Count();
            Bench_Report(out, QStringLiteral("item list search \"%1\", rows painted (%2 found; bare: first rows with the count)")
                                  .arg(text)
                                  .arg(found),
                         p);
            Bench_Report_Plain_Read(out, p, plainRead);
            out << watch.report() << "\n";
            out << "  count shown after: " << counted.join(QStringLiteral(", ")) << " ms\n";
            out << "  item rows read in table order: " << tableOrder.join(QStringLiteral(", ")) << "\n";
            out << "  through: "
                << (form_items->List_Query->SQL().contains(Lookup_Sql::Item_Fragment_Table)
                        ? "the item search index"
                        : form_items->List_Query->SQL().contains(QStringLiteral("SHANG_PIN_JIAN_SUO_BIAO")) ? "the item search table"
                                                                                                            : "the item table")
                << "\n";
            out.flush();
        }
    }

    if (want("search_stop")) {
        // A search that runs for long (the item list's search, with every
        // opening first counting the sale lines on its own connection): the
        // command hands it to its thread and returns (goal: at once, the
        // window never held 0.3 s), and Esc stops it in the engine (goal
        // < 1 s, timed from the key to the list no longer searching).
        if (!form_items) main->Open_Items_List();
        Wait_For_Openings();
        paint();
        Set_Background_Query_Delay([](Connection& reader) {
            QSqlQuery q = Sql_Exec(reader, QStringLiteral("select count(*) from XIAO_SHOU_BIAO a cross join (select first 20 1 X from RDB$TYPES) b where a.SHU_LIANG >= 0"));
            q.next();
        });
        Loop_Watch watch;
        QStringList returned, stopped;
        bool allStopped = true;
        for (int round = 0; round < rounds; ++round) {
            QTimer::singleShot(0, [] {
                if (!form_search) return;
                form_search->Edit1->setText(QStringLiteral("4242"));
                form_search->BitBtn_OK->click();
            });
            watch.start();
            returned << QString::number(timed([&] { form_items->Search_Command(); }), 'f', 0);
            // The search runs a while with the window free.
            QElapsedTimer running;
            running.start();
            waitFor([&] { return running.elapsed() >= 500; });
            const bool searching = form_items->List_Searching();
            QElapsedTimer t;
            t.start();
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(form_items);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(to, &press);
            QApplication::sendEvent(to, &release);
            waitFor([&] { return !form_items->List_Searching(); }, 60000);
            stopped << (searching ? QString::number(Bench_Ms(t), 'f', 0) : QStringLiteral("(search over before Esc)"));
            allStopped = allStopped && searching;
            watch.stop();
            paint();
        }
        Set_Background_Query_Delay({});
        out << "item list search stopped by Esc in the engine (" << rounds << " rounds, the search counting twenty times "
            << "the sale lines first)\n"
            << "  command returned after: " << returned.join(QStringLiteral(", ")) << " ms\n"
            << "  Esc to the search stopped: " << stopped.join(QStringLiteral(", ")) << " ms"
            << (allStopped ? "" : " (a round ended before its Esc: not a stop)") << "\n"
            << watch.report() << "\n";
        out.flush();
    }

    if (want("picker_search")) {
        // Opened as the sales window opens it on a typed code: the caller's
        // key, the search text and the warehouse box set, then shown; the
        // list sorted by units sold (the picker's remembered option).
        for (const QString& text : {QStringLiteral("4242"), QStringLiteral("4242号")}) {
            Loop_Watch watch;
            int found = 0;
            QString through;
            QStringList counted;   // ms to the count shown, each round
            QStringList tableOrder;   // item rows read in table order, each round
            QList<double> plainRead;
            const Bench_Pair p = Bench_Alternate(
                rounds,
                [&] {
                    auto* picker = new Tform_select_item;
                    picker->Item_Picker_Caller_Key = QStringLiteral("memdataset_sales");
                    picker->Edit_Search_Text->setText(text);
                    if (form_sales) picker->ComboBox_CANG_KU->setCurrentText(form_sales->ComboBox_CANG_KU->currentText());
                    picker->CheckBox_Sorted->setChecked(true);
                    const qint64 readBefore = Items_Read_In_Table_Order(bare);
                    watch.start();
                    QElapsedTimer toCount;
                    toCount.start();
                    // To the first rows painted (the search runs off the
                    // window's thread), then to the count shown.
                    const double ms = timed([&] {
                        picker->show();
                        waitFor([&] {
                            return picker->ZQuery_SHANG_PIN_BIAO->Active() && !picker->ZQuery_SHANG_PIN_BIAO->Opening();
                        });
                        paint();
                    });
                    waitFor([&] { return !picker->Searching(); });
                    paint();
                    counted << QString::number(Bench_Ms(toCount), 'f', 0);
                    watch.stop();
                    tableOrder << QString::number(Items_Read_In_Table_Order(bare) - readBefore);
                    found = picker->List_Row_Count();
                    through = picker->ZQuery_SHANG_PIN_BIAO->SQL().contains(Lookup_Sql::Item_Fragment_Table)
                                  ? QStringLiteral("the item search index")
                                  : QStringLiteral("not the search index");
                    picker->close();
                    delete picker;
                    paint();
                    return ms;
                },
                [&] {
                    plainRead << timed([&] { readRows(bare, Bench_Items_Plain_Read); });
                    return timed([&] {
                        // The picker's searched columns over the item table,
                        // sorted by units sold, with the count and stock.
                        // (The number columns only for a text that may be a
                        // number: the engine cannot read other text as one.)
                        QStringList cols;
                        const bool number = QRegularExpression(QStringLiteral("^[-.0-9]*$")).match(text).hasMatch();
                        for (const char* f : Item_Search_Fields)
                            if (number || !Lookup_Sql::Item_Number_Match_Columns.contains(QLatin1String(f)))
                                cols << QLatin1String(f) + QStringLiteral(" containing ?");
                        readRows(bare,
                                 QStringLiteral("select first 1000 S.*, count(*) over (), sum(KU_CUN_SHU_LIANG) over () "
                                                "from SHANG_PIN_BIAO S where ") + cols.join(QStringLiteral(" or "))
                                     + QStringLiteral(" order by XIAO_SHOU_SHU_LIANG desc, ID"),
                                 QVariantList(cols.size(), text));
                    });
                });
            Bench_Report(out, QStringLiteral("item picker opened on \"%1\" sorted by units sold, rows painted (%2 found, %3)")
                                  .arg(text)
                                  .arg(found)
                                  .arg(through),
                         p);
            Bench_Report_Plain_Read(out, p, plainRead);
            out << watch.report() << "\n";
            out << "  count shown after: " << counted.join(QStringLiteral(", ")) << " ms\n";
            out << "  item rows read in table order: " << tableOrder.join(QStringLiteral(", ")) << "\n";
            out.flush();
        }
    }

    if (want("stock_update")) {
        // A sale's stock update (checkout's statement) of 2,000 items spread
        // over the table, one transaction rolled back, with the stock index
        // the containing search's number walk reads, and with it inactive.
        const QString update = QStringLiteral(
            "UPDATE SHANG_PIN_BIAO SET KU_CUN_SHU_LIANG = COALESCE(KU_CUN_SHU_LIANG,0) - ?, "
            "XIAO_SHOU_SHU_LIANG = COALESCE(XIAO_SHOU_SHU_LIANG,0) + ? WHERE ID = ?");
        const int items = Sql_Value(bare, QStringLiteral("select max(ID) from SHANG_PIN_BIAO")).toInt();
        auto run = [&] {
            return timed([&] {
                Transaction t(bare);
                QSqlQuery q(bare.database());
                q.prepare(update);
                for (int k = 0; k < 2000; ++k) {
                    q.bindValue(0, 1);
                    q.bindValue(1, 1);
                    q.bindValue(2, 1 + int((qint64(k) * 7919 * 131) % std::max(1, items)));
                    if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
                }
            });
        };
        // Each side twice over (inactive, active, inactive, active), so that
        // neither gains from running second.
        QList<double> with, without;
        for (int side = 0; side < 4; ++side) {
            const bool active = side % 2 == 1;
            Sql_Exec(bare, QStringLiteral("ALTER INDEX SHANG_PIN_BIAO_KU_CUN %1").arg(active ? "ACTIVE" : "INACTIVE"));
            run();
            for (int r = 0; r < rounds; ++r) (active ? with : without) << run();
        }
        Bench_Pair p;
        p.program = with;
        p.bare = without;
        Bench_Report(out, QStringLiteral("2,000 stock updates of a sale, with the stock index (bare: inactive)"), p);
        out << "  fragment rows written by them: none (the fragment trigger is on the item search table, which a "
               "stock update leaves alone)\n";
        out.flush();
    }

    if (want("end_of_day") || want("end_of_day_cold") || want("end_of_day_warm") || want("receipt_choice")
        || want("day_search")) {
        main->Open_End_Of_Day_Form(QDateTime(QDate::currentDate(), QTime(0, 0)),
                                   QDateTime(QDate::currentDate(), QTime(0, 0)));
        Wait_For_Openings();
        paint();
        Tform_end_of_day* w = form_end_of_day;
        if (!w) qFatal("no end-of-day window");
        waitFor([w] { return !w->Totals_Pending(); });
        if (want("day_search")) {
            QList<double> filled;
            const Bench_Pair p = Bench_Alternate(
                rounds,
                searchThenTotals([w] { w->BitBtn_Search->click(); }, [w] { return !w->Searching(); },
                                 [w] { return w->Searching() || w->Totals_Pending(); }, filled),
                [&] {
                    return timed([&] {
                        const QVariantList day{QDate::currentDate(), QDate::currentDate()};
                        readRows(bare,
                                 QStringLiteral("select LIU_SHUI_HAO, ") + Bench_Receipt_Sums
                                     + QStringLiteral(" from XIAO_SHOU_BIAO where RI_QI>=? and RI_QI<=? group by ")
                                     + Bench_Receipt_Row_Columns + QStringLiteral(" order by LIU_SHUI_HAO"),
                                 day, Paged_First_Rows);
                        readRows(bare, QStringLiteral("select * from XIAO_SHOU_BIAO where RI_QI>=? and RI_QI<=? order by ID"),
                                 day, Paged_First_Rows);
                        readRows(bare, Bench_Receipt_Rows_Totals(QStringLiteral("where RI_QI>=? and RI_QI<=?")), day);
                        Bench_Read_Takings(bare, QDate::currentDate(), QDate::currentDate());
                    });
                });
            Bench_Report(out, QStringLiteral("end of day, one day's search, rows painted (bare: rows and totals)"), p);
            Bench_Pair f = p;
            f.program = filled;
            Bench_Report(out, QStringLiteral("end of day, one day's search, every box filled"), f);
        }
        if (want("receipt_choice")) {
            // Choosing another receipt of the day list.
            TZQuery* group = w->ZQuery_XIAO_SHOU_BIAO_GROUP;
            int row = 0;
            QVariant number;
            const Bench_Pair p = Bench_Alternate(
                rounds * 3,
                [&] {
                    row = (row + 7) % std::max(1, group->RecordCount());
                    return timed([&] {
                        group->SetRecNo(row + 1);
                        number = group->FieldValue(QStringLiteral("LIU_SHUI_HAO"));
                        paint();
                    });
                },
                [&] {
                    return timed([&] {
                        readRows(bare, QStringLiteral("select * from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?"), {number});
                    });
                });
            Bench_Report(out, QStringLiteral("end of day, choosing a receipt of the day"), p);
        }
        if (want("end_of_day")) {
            const int all = w->ComboBox_Date->findText(QStringLiteral("所有"));
            w->ComboBox_Date->setCurrentIndex(all);
            w->ComboBox_DateSelect();
            QList<double> filled, plainRead;
            QStringList statusSeen;
            Loop_Watch watch;
            const Bench_Pair p = Bench_Alternate(
                rounds,
                searchThenTotals([w] { w->BitBtn_Search->click(); }, [w] { return !w->Searching(); },
                                 [w] { return w->Searching() || w->Totals_Pending(); }, filled, &watch,
                                 [w] { return w->StatusBar1->PanelText(0) + QStringLiteral(" | ") + w->StatusBar1->PanelText(1); },
                                 &statusSeen),
                [&] {
                    // The plain read of the lines for the boxes' sums, with
                    // the takings.
                    plainRead << timed([&] {
                        readRows(bare, Bench_Plain_Line_Sums(QString()));
                        Bench_Read_Takings(bare);
                    });
                    return timed([&] {
                        readRows(bare, Bench_Receipt_Rows_Totals(QString()));
                        Bench_Read_Takings(bare);
                    });
                });
            Bench_Pair rowsOnly = p;
            Bench_Report(out, QStringLiteral("end of day 所有, rows painted (bare: the receipt list's and the lines' totals)"), rowsOnly);
            Bench_Pair f = p;
            f.program = filled;
            Bench_Report(out, QStringLiteral("end of day 所有, every box filled (bare: the receipt list's and the lines' totals)"), f);
            Bench_Pair plainPair = f;
            plainPair.bare = plainRead;
            Bench_Report(out, QStringLiteral("end of day 所有, every box filled (bare: one plain read of the lines' sums, the takings)"),
                         plainPair);
            out << watch.report() << "\n";
            out << "  status line once the rows are painted: " << statusSeen.value(0) << "\n";
            out.flush();
        }
        if (want("end_of_day_cold") || want("end_of_day_warm")) {
            // end_of_day_cold: each side read from the disk, the page cache
            // dropped before it (needs root; otherwise said, and the sides
            // run as they find the cache); end_of_day_warm: as the sides
            // leave the cache, after one plain read untimed. The window's
            // pass (with the parts it takes at the machine's load then),
            // then its statements on one connection, then the plain read of
            // the lines' sums with the takings, the order turned each round;
            // no grouping in between (its temporary file pushes the shop out
            // of the cache).
            const bool cold = want("end_of_day_cold");
            auto dropCache = [cold] { return cold && dropPageCache(); };
            const int all = w->ComboBox_Date->findText(QStringLiteral("所有"));
            w->ComboBox_Date->setCurrentIndex(all);
            w->ComboBox_DateSelect();
            Day_Filter every;
            every.from = Day_Every_Date_From;
            every.to = Day_Every_Date_To;
            const Day_Clause clause = Day_List_Clause(every);
            QList<double> window, single, plain;
            Loop_Watch watch;
            int partsTaken = 0;
            if (!cold) {
                readRows(bare, Bench_Plain_Line_Sums(QString()));
                Bench_Read_Takings(bare);
            }
            const std::function<double()> sides[] = {
                [&] {
                    dropCache();
                    partsTaken = int(Every_Date_Parts(bare, clause, false, Day_Pass_Parts(QThread::idealThreadCount(), Machine_Load()))
                                         .size());
                    QList<double> filled;
                    searchThenTotals([w] { w->BitBtn_Search->click(); }, [w] { return !w->Searching(); },
                                     [w] { return w->Searching() || w->Totals_Pending(); }, filled, &watch)();
                    return filled.value(0);
                },
                [&] {
                    dropCache();
                    return timed([&] {
                        // The window's statements as it plans them, one
                        // after the other.
                        for (const QList<Receipt_Numbers>& part : Every_Date_Parts(bare, clause, false, 1))
                            Read_Day_List_Part(bare, clause, false, part);
                        Compute_Day_Takings(bare, every);
                    });
                },
                [&] {
                    dropCache();
                    return timed([&] {
                        readRows(bare, Bench_Plain_Line_Sums(QString()));
                        Bench_Read_Takings(bare);
                    });
                }};
            QList<double>* figures[] = {&window, &single, &plain};
            for (int r = 0; r < rounds; ++r)
                for (int k = 0; k < 3; ++k) {
                    const int side = r % 2 == 0 ? k : 2 - k;
                    *figures[side] << sides[side]();
                    const QString what = side == 0   ? QStringLiteral("the window's pass (%1 parts)").arg(partsTaken)
                                         : side == 1 ? QStringLiteral("its statements on one connection")
                                                     : QStringLiteral("the plain read");
                    out << (cold ? "  cold round " : "  warm round ") << r + 1 << ", " << what << ": "
                        << QString::number(figures[side]->last(), 'f', 1) << " ms, load " << Bench_Load() << "\n";
                    out.flush();
                }
            Bench_Pair p;
            p.program = window;
            p.bare = plain;
            const QString cache = cold ? QStringLiteral("from a cold cache") : QStringLiteral("warm");
            Bench_Report(out, QStringLiteral("end of day 所有 %1, every box filled (bare: one plain read of the lines' sums, the takings)").arg(cache), p);
            p.program = single;
            Bench_Report(out, QStringLiteral("end of day 所有 %1, the window's statements on one connection (bare: the same plain read)").arg(cache), p);
            out << watch.report() << "\n";
            out.flush();
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paint();
    }

    if (want("end_of_day_parts") || want("end_of_day_parts_cold")) {
        // The end of day's pass over every date in 1, 2, 3 and 4 parts side
        // by side (each part on a connection and thread of its own, as the
        // window splits it), beside the plain read of the lines' sums with
        // the takings, the sides in turn each round, the cache as they find
        // it: how the split's gain holds on a busy machine. _cold: in 1, 2 and
        // 4 parts, the page cache dropped before each side.
        const bool cold = want("end_of_day_parts_cold");
        Day_Filter every;
        every.from = Day_Every_Date_From;
        every.to = Day_Every_Date_To;
        const Day_Clause clause = Day_List_Clause(every);
        const ConnectionParams params = shared.params();
        // BENCH_PARTS=<n>,<n>... (at most eight) for other counts.
        QList<int> counts = cold ? QList<int>{1, 2, 4} : QList<int>{1, 2, 3, 4};
        if (const QString chosen = qEnvironmentVariable("BENCH_PARTS"); !chosen.isEmpty()) {
            counts.clear();
            for (const QString& n : chosen.split(QLatin1Char(',')).mid(0, 8)) counts << std::max(1, n.toInt());
        }
        QList<double> split[8], plain;
        auto pass = [&](int count) {
            const QList<QList<Receipt_Numbers>> parts = Receipt_Number_Parts(bare, count);
            QList<Day_Search_Totals> totals(parts.size());
            std::vector<std::thread> threads;
            for (qsizetype k = 0; k < parts.size(); ++k)
                threads.emplace_back([&, k] {
                    Connection c(QStringLiteral("bench_part_%1").arg(k));
                    if (!c.open(params)) qFatal("no part connection");
                    totals[k] = Read_Day_List_Part(c, clause, false, parts[k]);
                    c.close();
                });
            for (std::thread& t : threads) t.join();
            Compute_Day_Takings(bare, every);
            return Day_List_Totals_Of(totals, Currency());
        };
        // Untimed first (warm only): the cache as the rounds find it.
        int lines = cold ? -1 : pass(4).lines.rows;
        const int sides = int(counts.size()) + 1;   // the last: the plain read
        for (int r = 0; r < rounds; ++r) {
            for (int i = 0; i < sides; ++i) {
                const int side = r % 2 == 0 ? i : sides - 1 - i;
                if (cold) dropPageCache();
                double ms = 0;
                if (side == sides - 1) {
                    ms = timed([&] {
                        readRows(bare, Bench_Plain_Line_Sums(QString()));
                        Bench_Read_Takings(bare);
                    });
                    plain << ms;
                } else {
                    int rows = 0;
                    ms = timed([&] { rows = pass(counts[side]).lines.rows; });
                    if (lines < 0) lines = rows;
                    if (rows != lines) qFatal("the parts' lines differ: %d against %d", rows, lines);
                    split[side] << ms;
                }
                out << "  round " << r + 1 << (cold ? " (cold), " : ", ")
                    << (side == sides - 1 ? QStringLiteral("the plain read") : QStringLiteral("%1 parts").arg(counts[side]))
                    << ": " << QString::number(ms, 'f', 1) << " ms, load " << Bench_Load() << "\n";
                out.flush();
            }
        }
        for (int i = 0; i < sides - 1; ++i) {
            Bench_Pair p;
            p.program = split[i];
            p.bare = plain;
            Bench_Report(out, QStringLiteral("end of day 所有%1, the pass in %2 parts side by side (bare: one plain read of the lines' sums, the takings)")
                                  .arg(cold ? QStringLiteral(" from a cold cache") : QString()).arg(counts[i]), p);
        }
    }

    if (want("statistics")) {
        // Opened from the main window on the item ranking: the window shown,
        // its first rows painted, its totals filled; the event loop watched.
        Loop_Watch watch;
        QList<double> shown, totals;
        // The longest gap of each round while the window opens (until it is
        // shown) and afterwards, while the ranking is counted.
        QList<double> openingGaps, countingGaps;
        const QVariantList month{QDate::fromString(monthStart(), Qt::ISODate), QDate::currentDate()};
        const QString ranking = QStringLiteral(
            "select TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, sum(SHU_LIANG) as Q, sum(SHI_SHOU_JIN_E), sum(CHENG_BEN_JIN_E), "
            "sum(LI_RUN_JIN_E) from XIAO_SHOU_BIAO where RI_QI>=? and RI_QI<=? group by TIAO_MA, PIN_MING, DAN_WEI, GUI_GE "
            "order by 5 desc");
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                if (form_reports) {
                    form_reports->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    paint();
                }
                watch.start();
                QElapsedTimer t;
                t.start();
                main->Open_Reports_Form(0);
                Wait_For_Openings();
                paint();
                shown << Bench_Ms(t);
                const qint64 opening = watch.longest;
                openingGaps << double(opening);
                watch.longest = 0;
                waitFor([] { return form_reports && form_reports->ZQuery_Top_Sale_Items->Active(); });
                paint();
                const double rows = Bench_Ms(t);
                waitFor([] { return form_reports && !form_reports->Tab(0).totalsPending; });
                paint();
                totals << Bench_Ms(t);
                watch.tick();
                countingGaps << double(watch.longest);
                watch.longest = std::max(watch.longest, opening);
                watch.stop();
                return rows;
            },
            [&] { return timed([&] { readRows(bare, ranking, month, Paged_First_Rows); }); });
        Bench_Pair opened = p;
        opened.program = shown;
        Bench_Report(out, QStringLiteral("statistics window opened on the item ranking (this month), window shown"), opened);
        Bench_Report(out, QStringLiteral("statistics item ranking (this month), first rows painted (bare: the grouping)"), p);
        Bench_Pair filled = p;
        filled.program = totals;
        Bench_Report(out, QStringLiteral("statistics item ranking (this month), totals filled"), filled);
        out << watch.report() << "\n";
        auto gaps = [](const QList<double>& g) {
            QStringList ms;
            for (double v : g) ms << QString::number(v, 'f', 0);
            return ms.join(QStringLiteral(", "));
        };
        out << "  longest gap of each round while the window opens: " << gaps(openingGaps)
            << " ms; while the ranking is counted: " << gaps(countingGaps) << " ms\n";
        out << "  resident with the ranking shown: " << Bench_Resident_Kb() / 1024 << " MB\n";
        out.flush();
    }

    if (want("openings")) {
        // The item window and the member list opened from the main window as
        // a user opens them (each closed before a round), timed until the
        // list's first rows are painted and its count is shown, with the
        // event loop watched all along; beside the list's first rows and its
        // count read plainly.
        struct Opening {
            const char* what;
            std::function<void()> open;
            std::function<QWidget*()> window;
            std::function<bool()> settled;
            QString table;
        };
        const QList<Opening> openings{
            {"item window", [main] { main->Open_Items_List(); }, [] { return static_cast<QWidget*>(form_items); },
             [] { return form_items && !form_items->List_Searching() && !form_items->List_Counting(); },
             QStringLiteral("SHANG_PIN_BIAO")},
            {"member list", [main] { main->Open_Members_List(); }, [] { return static_cast<QWidget*>(form_members); },
             [] { return form_members && !form_members->List_Searching(); }, QStringLiteral("HUI_YUAN_BIAO")}};
        for (const Opening& o : openings) {
            Loop_Watch watch;
            const Bench_Pair p = Bench_Alternate(
                rounds,
                [&] {
                    if (QWidget* w = o.window()) {
                        w->close();
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                        paint();
                    }
                    watch.start();
                    const double ms = timed([&] {
                        o.open();
                        paint();
                        waitFor(o.settled);
                        paint();
                    });
                    watch.stop();
                    return ms;
                },
                [&] {
                    return timed([&] {
                        readRows(bare, QStringLiteral("select * from %1 order by ID").arg(o.table), {}, Paged_First_Rows);
                        readRows(bare, QStringLiteral("select count(*) from %1").arg(o.table));
                    });
                });
            Bench_Report(out, QStringLiteral("%1 opened, rows painted and counted (bare: first rows, count)")
                                  .arg(QLatin1String(o.what)),
                         p);
            out << watch.report() << "\n";
            out.flush();
        }
    }

    if (want("windows")) benchModuleWindows(main);

    if (want("memory")) {
        main->Open_Sales_Form();
        Wait_For_Openings();
        paint();
        main->Open_Items_List();
        Wait_For_Openings();
        main->Open_Members_List();
        Wait_For_Openings();
        main->Open_Suppliers_List();
        Wait_For_Openings();
        main->Open_Orders_List();
        Wait_For_Openings();
        main->Open_Stock_Change_Form();
        Wait_For_Openings();
        main->Open_Employees_List();
        Wait_For_Openings();
        main->Open_Debts_Form();
        Wait_For_Openings();
        main->Open_Handovers_Form();
        Wait_For_Openings();
        main->Open_Employee_Records_Form(QString(), QString());
        Wait_For_Openings();
        main->Open_Item_Records_Form(QString(), QString(), QString());
        Wait_For_Openings();
        main->Open_Member_Records_Form(QString());
        Wait_For_Openings();
        main->Open_End_Of_Day_Form(QDateTime(QDate::currentDate(), QTime(0, 0)),
                                   QDateTime(QDate::currentDate(), QTime(0, 0)));
        Wait_For_Openings();
        for (int page = 0; page < 7; ++page) {
            main->Open_Reports_Form(page);
            Wait_For_Openings();
        }
        paint();
        waitFor([] { return (!form_end_of_day || !form_end_of_day->Totals_Pending()); }, 120000);
        out << "memory after every module window was opened once: " << Bench_Resident_Kb() / 1024 << " MB (at the start "
            << startKb / 1024 << " MB)\n";
        out.flush();
    }

    if (want("fill")) {
        // The item window's first opening with every search code missing,
        // beside one UPDATE writing the same codes from a table that holds
        // them. Each side starts from every code emptied and the old row
        // versions that emptying leaves collected (untimed): a shop whose
        // codes are missing (a database of an older version) has none.
        auto emptyCodes = [&] {
            Sql_Exec(bare, QStringLiteral("update SHANG_PIN_BIAO set JIAN_MA = null where JIAN_MA is not null"));
            Sql_Value(bare, QStringLiteral("select count(*) from SHANG_PIN_BIAO"));
        };
        auto missing = [&] {
            return Sql_Value(bare, QStringLiteral("select count(*) from SHANG_PIN_BIAO where JIAN_MA is null")).toInt();
        };
        // The codes the bare side writes (made untimed).
        if (missing() > 0) Fill_Item_Search_Codes(bare);
        Sql_Exec(bare, QStringLiteral("recreate table BENCH_CODES (ID integer not null primary key, C varchar(100))"));
        Sql_Exec(bare, QStringLiteral("insert into BENCH_CODES select ID, JIAN_MA from SHANG_PIN_BIAO"));
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                emptyCodes();
                // The program as a shop's only till: the bare side's own
                // connection is closed meanwhile (a fill beside another
                // attachment keeps the search-code index as it is).
                bare.close();
                const int others = Other_Attachments(shared);
                const double ms = timed([&] {
                    main->Open_Items_List();
                    Wait_For_Openings();
                    paint();
                });
                if (!bare.open(shared.params())) qFatal("no bare connection");
                // Closed again at once: its list's open read would keep
                // every row version after it from being collected, and the
                // next round would pay for the collection.
                form_items->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                paint();
                out << "item window's first opening with the search codes filled: " << QString::number(ms / 1000, 'f', 1)
                    << " s (other attachments: " << others << "); items left without a code: " << missing() << "\n";
                out.flush();
                return ms;
            },
            [&] {
                emptyCodes();
                const double ms = timed([&] {
                    Sql_Exec(bare, QStringLiteral("update SHANG_PIN_BIAO S set JIAN_MA = (select C from BENCH_CODES K where K.ID = S.ID) "
                                                  "where JIAN_MA is null"));
                });
                out << "bare: one UPDATE writing the same codes: " << QString::number(ms / 1000, 'f', 1)
                    << " s; items left without a code: " << missing() << "\n";
                out.flush();
                return ms;
            },
            false);
        Sql_Exec(bare, QStringLiteral("drop table BENCH_CODES"));
        Bench_Report(out, QStringLiteral("item window's first opening, every search code missing (goal 30 s)"), p);
    }

    if (want("rename")) {
        // The warehouse window's rename as staff do it: the warehouse's row,
        // 编辑, the new name typed into the input box; timed until the list
        // shows the new name, with the event loop watched while the bar runs.
        // Renamed back and forth; beside it the bare UPDATE statements of the
        // same copies, each timed, in one transaction rolled back.
        const QStringList copies{QStringLiteral("SHANG_PIN_BIAO.CANG_KU"),   QStringLiteral("XIAO_SHOU_BIAO.CANG_KU"),
                                 QStringLiteral("JIN_HUO_BIAO.CANG_KU"),     QStringLiteral("PAN_DIAN_BIAO.CANG_KU"),
                                 QStringLiteral("YI_DONG_BIAO.CANG_KU"),     QStringLiteral("DIAO_BO_BIAO.DIAO_CHU_CANG_KU"),
                                 QStringLiteral("DIAO_BO_BIAO.DIAO_RU_CANG_KU")};
        const int id = Sql_Value(shared, QStringLiteral("select ID from CANG_KU_BIAO where MING_CHENG=?"),
                                 {Bench_Shop_Warehouse(0)}).toInt();
        QString name = Bench_Shop_Warehouse(0);
        const qint64 lines = Sql_Value(bare, QStringLiteral("select count(*) from XIAO_SHOU_BIAO where CANG_KU=?"), {name})
                                 .toLongLong();
        ScriptedDialogs dialogs;
        auto* form = new Tform_warehouse(main);
        form->show();
        paint();
        // The window's own command: the row, then 编辑 with the name typed.
        auto renameTo = [&](const QString& to) {
            form->ZQuery_CANG_KU_BIAO->Locate(QStringLiteral("ID"), id);
            dialogs.answerInput(to);
            form->BitBtn_Edit->click();
            paint();
            const QString shown = form->ZQuery_CANG_KU_BIAO->FieldByName(QStringLiteral("MING_CHENG"))->AsString().trimmed();
            if (shown != to || !dialogs.messages().isEmpty())
                qFatal("the rename to %s did not go through: %s", qPrintable(to), qPrintable(dialogs.messages().join(' ')));
        };
        Loop_Watch watch;
        // Where in the rename the longest gap was: the bar's value when it ended.
        watch.where = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* bar = qobject_cast<QProgressDialog*>(w); bar && bar->isVisible())
                    return QStringLiteral("bar at %1/%2").arg(bar->value()).arg(bar->maximum());
            return QStringLiteral("no bar shown");
        };
        int flip = 0;
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                const QString to = name + QStringLiteral("X");
                watch.start();
                const double ms = timed([&] { renameTo(to); });
                watch.stop();
                name = to;
                out << "  program: " << QString::number(ms / 1000, 'f', 1) << " s, longest event-loop gap "
                    << QString::number(watch.longest) << " ms (ended with the " << watch.longestWhere << ")\n";
                out.flush();
                return ms;
            },
            [&] {
                // The same rows changed by the plain statements, in one
                // transaction, rolled back.
                QStringList each;
                const double ms = timed([&] {
                    bare.begin();
                    for (const QString& copy : copies) {
                        const QStringList tc = copy.split(QLatin1Char('.'));
                        const double one = timed([&] {
                            Sql_Exec(bare, QStringLiteral("UPDATE %1 SET %2=? WHERE UPPER(%2)=UPPER(?)").arg(tc[0], tc[1]),
                                     {name + QStringLiteral("Y%1").arg(++flip), name});
                        });
                        each << QStringLiteral("%1 %2 s").arg(copy).arg(one / 1000, 0, 'f', 1);
                    }
                    bare.rollback();
                });
                out << "  bare: " << QString::number(ms / 1000, 'f', 1) << " s (" << each.join(QStringLiteral(", ")) << ")\n";
                out.flush();
                return ms;
            },
            false);
        Bench_Report(out, QStringLiteral("warehouse rename by the window's command, with its bar (%1 sale lines in it)").arg(lines),
                     p);
        out << watch.report() << "\n";
        out.flush();
        renameTo(Bench_Shop_Warehouse(0));
        delete form;
    }

    if (want("order_save")) {
        // A purchase order of 200 lines of known items, scanned into the
        // order window as a clerk does (each quantity answered 10, untimed),
        // then saved by its key (End, the question answered yes) until the
        // order list read again is painted; the order is deleted again
        // (untimed) after each round. The bare side writes the same rows and
        // stock changes and reads the month's orders.
        Bench_Answers answers;
        answers.typed = QStringLiteral("10");
        Set_Dialog_Service(&answers);
        // A window a measure before left open (the memory measure opens
        // every one) is opened anew.
        closeWindow(QStringLiteral("form_orders"));
        main->Open_Orders_List();
        Wait_For_Openings();
        paint();
        Tform_orders* orders = form_orders;
        if (!orders) qFatal("no purchase order window");
        struct Line { int id; QString code, name, unit; QVariant price; };
        QList<Line> lines;
        // Items spread over the shop's keys (the first 100,000, or every
        // item of a smaller shop).
        const int spread = std::min(100000, Sql_Value(bare, QStringLiteral("select max(ID) from SHANG_PIN_BIAO")).toInt());
        for (int i = 0; i < 200; ++i) {
            const int item = 1 + (i * 4999) % spread;
            QSqlQuery q = Sql_Exec(bare, QStringLiteral("select TIAO_MA, PIN_MING, DAN_WEI, JIN_JIA from SHANG_PIN_BIAO where ID=?"),
                                   {item});
            if (!q.next()) qFatal("item %d missing", item);
            lines << Line{item, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3)};
        }
        auto key = [](QWidget* w, int k) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &release);
        };
        auto searching = [orders] {
            for (const Background_Query* q : orders->findChildren<Background_Query*>())
                if (q->Opening()) return true;
            return false;
        };
        const QString supplier = QStringLiteral("供应商7");
        auto enterLines = [&] {
            orders->BitBtn_Purchase_Order->click();
            paint();
            orders->ComboBox_Supplier->setEditText(supplier);
            for (const Line& l : lines) {
                orders->Edit_Enter->setText(l.code);
                key(orders->Edit_Enter, Qt::Key_Return);
            }
            paint();
            if (orders->MemDataset_Orders->RecordCount() != lines.size())
                qFatal("order lines scanned: %d (%s)", orders->MemDataset_Orders->RecordCount(),
                       qPrintable(answers.messages.join(QLatin1Char(';'))));
        };
        auto lastOrder = [&] { return Sql_Value(bare, QStringLiteral("select max(PI_CI_RI_QI) from JIN_HUO_BIAO")).toInt(); };
        const QVariantList month{QDate::fromString(monthStart(), Qt::ISODate), QDate::currentDate()};
        Loop_Watch watch;
        const Bench_Pair p = Bench_Alternate(
            rounds,
            [&] {
                enterLines();
                const int before = lastOrder();
                answers.messages.clear();
                // (End in a box that holds text moves its caret: the box is
                // empty, as after a scan.) The window in front, as the
                // clerk's is: a window a measure before closed left none,
                // and a key goes through the window that has the focus.
                orders->window()->activateWindow();
                paint();
                orders->Edit_Enter->clear();
                orders->Edit_Enter->setFocus();
                watch.start();
                const double ms = timed([&] {
                    key(orders->Edit_Enter, Qt::Key_End);
                    paint();
                    waitFor([&] { return !searching(); });
                    paint();
                });
                watch.stop();
                const int saved = lastOrder();
                if (saved == before || !answers.messages.isEmpty())
                    qFatal("the order was not saved (%s)", qPrintable(answers.messages.join(QLatin1Char(';'))));
                Delete_Purchase_Order(shared, saved);
                return ms;
            },
            [&] {
                return timed([&] {
                    // The same rows written and the stock moved, rolled back;
                    // then the month's orders.
                    bare.begin();
                    Sql_Prepared row(bare, QStringLiteral("insert into JIN_HUO_BIAO (ID, PI_CI_RI_QI, ID1, TIAO_MA, PIN_MING, "
                                                          "DAN_WEI, JIN_JIA, SHU_LIANG, JIN_E, GONG_YING_SHANG, RI_QI, SHI_JIAN) "
                                                          "values (GEN_ID(S_JIN_HUO_BIAO_ID, 1), -1, ?, ?, ?, ?, ?, 10, ? * 10, ?, ?, "
                                                          "CURRENT_TIMESTAMP)"));
                    Sql_Prepared stock(bare, QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=KU_CUN_SHU_LIANG+10 "
                                                            "where ID=?"));
                    for (const Line& l : lines) {
                        row.run({l.id, l.code, l.name, l.unit, l.price, l.price, supplier, QDate::currentDate()});
                        stock.run({l.id});
                    }
                    bare.rollback();
                    readRows(bare,
                             QStringLiteral("select PI_CI_RI_QI, GONG_YING_SHANG, sum(SHU_LIANG), sum(JIN_E) from JIN_HUO_BIAO "
                                            "where RI_QI>=? and RI_QI<=? group by PI_CI_RI_QI, GONG_YING_SHANG"),
                             month);
                });
            });
        Set_Dialog_Service(nullptr);
        out << watch.report() << "\n";
        Bench_Report(out, QStringLiteral("purchase order of 200 lines saved and the order list shown"), p);
    }

    out << "load after: " << Bench_Load() << "\n";
    out.flush();
    bare.close();
    delete main;
    return 0;
}
