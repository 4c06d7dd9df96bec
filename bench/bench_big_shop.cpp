// What staff wait for on a busy shop (made by make_bench_shop): each window
// opened the way a user opens it from the logged-in main window, timed until
// its rows are painted (and, where the totals follow the rows, until every
// box is filled), beside the plainest statements that do the same work (the
// rows, counts and totals the user sees), read as the engine gives them, in
// alternating rounds. Prints the database's size and the machine's load.
// Not a test; run by hand (offscreen is fine), on a copy of a made shop
// when the rename and fill measures are wanted (they write):
//   QT_QPA_PLATFORM=offscreen bench_big_shop <shop folder> [rounds] [measure ...]
// Measures: first_login, second_login, sales, employee_records, memory, item_search, search_stop,
// picker_search, stock_update, end_of_day, receipt_choice, day_search, statistics, fill, rename,
// order_save, openings.
// None named: all but first_login, second_login, fill and rename. first_login (on a shop made
// with make_bench_shop --without-index, a copy: it writes) is the program's
// own first login with the update that makes the item search index;
// second_login the login of an ordinary morning on a shop already updated
// (the copy first_login left), the engine not yet started in the process.
#include "bench_shop.h"
#include "loop_watch.h"

#include "catalogue/unit_items.h"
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
#include "support/scripted_dialogs.h"
#include "purchasing/order_store.h"
#include "purchasing/unit_orders.h"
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
#include "shell/unit_main.h"
#include "widgets/app_setup.h"
#include "widgets/dbgrid.h"
#include "widgets/settings_cache.h"
#include "widgets/unit_search.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>
#include <ibase.h>

namespace {

QTextStream out(stdout);

// The answers a clerk gives: every question yes, every input box the
// input text; the messages are kept.
class Bench_Answers : public DialogService {
public:
    QString typed;
    QStringList messages;
    void message(const QString& text, const QString&, DialogIcon) override { messages << text; }
    DialogAnswer question(const QString&, const QString&, DialogButtons, DialogIcon, DialogDefault) override
    {
        return DialogAnswer::Yes;
    }
    bool input(const QString&, const QString&, QString& value, InputKind) override
    {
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

Tform_main* login()
{
    QTimer::singleShot(0, [] {
        if (!form_login) return;
        form_login->ComboBox_Login_Name->setEditText(QStringLiteral("admin"));
        form_login->Edit_Login_Password->setText(QStringLiteral("907"));
        form_login->BitBtn_OK->click();
    });
    auto* main = new Tform_main;
    if (!main->FormCreate()) qFatal("the login failed");
    main->resize(1280, 900);
    main->show();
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

QString monthStart() { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).toString(Qt::ISODate); }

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
                   && name != QLatin1String("first_login") && name != QLatin1String("second_login");
        return wanted.contains(name);
    };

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
        main = login();
        minutes.stop();
        app.removeEventFilter(&shownAndHidden);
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
        out.flush();
        if (!firstLogin) {
            delete main;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            paint();
            Shared_Connection().close();
            return 0;
        }
        Loop_Watch opening;
        opening.start();
        QElapsedTimer open;
        open.start();
        main->Open_Items_List();
        paint();
        waitFor([] { return form_items && !form_items->List_Searching(); });
        paint();
        const double rowsMs = Bench_Ms(open);
        waitFor([] { return form_items && !form_items->List_Counting(); });
        paint();
        const double settledMs = Bench_Ms(open);
        opening.stop();
        out << "item window's first opening after the update: rows painted " << QString::number(rowsMs / 1000, 'f', 2)
            << " s, settled " << QString::number(settledMs / 1000, 'f', 2) << " s; longest event-loop gap " << opening.longest
            << " ms\n";
        // The sizes are read by the engine's statistics in a process of its
        // own, once this one has let go of the database: the measure ends
        // the run.
        delete main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paint();
        Shared_Connection().close();
        fb_shutdown(10000, fb_shutrsn_app_stopped);
        out << "after the first login: " << Bench_Table_Sizes(file) << "\n";
        out.flush();
        return 0;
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
        paint();
        for (const QString& text : {QStringLiteral("4242号"), QStringLiteral("4242")}) {
            Loop_Watch watch;
            QStringList counted;   // ms to the count shown, each round
            const Bench_Pair p = Bench_Alternate(
                rounds,
                [&] {
                    // The window's own command: the search dialog's OK.
                    QTimer::singleShot(0, [&] {
                        if (!form_search) return;
                        form_search->Edit1->setText(text);
                        form_search->BitBtn_OK->click();
                    });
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
                    return ms;
                },
                [&] {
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
            out << watch.report() << "\n";
            out << "  count shown after: " << counted.join(QStringLiteral(", ")) << " ms\n";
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
            const Bench_Pair p = Bench_Alternate(
                rounds,
                [&] {
                    auto* picker = new Tform_select_item;
                    picker->Item_Picker_Caller_Key = QStringLiteral("memdataset_sales");
                    picker->Edit_Search_Text->setText(text);
                    if (form_sales) picker->ComboBox_CANG_KU->setCurrentText(form_sales->ComboBox_CANG_KU->currentText());
                    picker->CheckBox_Sorted->setChecked(true);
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
            out << watch.report() << "\n";
            out << "  count shown after: " << counted.join(QStringLiteral(", ")) << " ms\n";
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

    if (want("end_of_day") || want("receipt_choice") || want("day_search")) {
        main->Open_End_Of_Day_Form(QDateTime(QDate::currentDate(), QTime(0, 0)),
                                   QDateTime(QDate::currentDate(), QTime(0, 0)));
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
            QList<double> filled;
            QStringList statusSeen;
            Loop_Watch watch;
            const Bench_Pair p = Bench_Alternate(
                rounds,
                searchThenTotals([w] { w->BitBtn_Search->click(); }, [w] { return !w->Searching(); },
                                 [w] { return w->Searching() || w->Totals_Pending(); }, filled, &watch,
                                 [w] { return w->StatusBar1->PanelText(0) + QStringLiteral(" | ") + w->StatusBar1->PanelText(1); },
                                 &statusSeen),
                [&] {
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
            out << watch.report() << "\n";
            out << "  status line once the rows are painted: " << statusSeen.value(0) << "\n";
            out.flush();
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        paint();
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

    if (want("memory")) {
        main->Open_Sales_Form();
        paint();
        main->Open_Items_List();
        main->Open_Members_List();
        main->Open_Suppliers_List();
        main->Open_Orders_List();
        main->Open_Stock_Change_Form();
        main->Open_Employees_List();
        main->Open_Debts_Form();
        main->Open_Handovers_Form();
        main->Open_Employee_Records_Form(QString(), QString());
        main->Open_Item_Records_Form(QString(), QString(), QString());
        main->Open_Member_Records_Form(QString());
        main->Open_End_Of_Day_Form(QDateTime(QDate::currentDate(), QTime(0, 0)),
                                   QDateTime(QDate::currentDate(), QTime(0, 0)));
        for (int page = 0; page < 7; ++page) main->Open_Reports_Form(page);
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
        main->Open_Orders_List();
        paint();
        Tform_orders* orders = form_orders;
        if (!orders) qFatal("no purchase order window");
        struct Line { int id; QString code, name, unit; QVariant price; };
        QList<Line> lines;
        for (int i = 0; i < 200; ++i) {
            const int item = 1 + (i * 4999) % 100000;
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
