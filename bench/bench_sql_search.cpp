// The free SQL window with wide values and many rows, on a fresh shop
// database in a temporary folder (embedded engine), the window at 1024x768:
// - one row with a text of 8 MB (8,000,000 characters), run by an employee
//   (the reader, off the window's thread) and by the administrator: from the
//   run to the row shown and painted, the window's longest event-loop gap
//   meanwhile, Enter on the cell to the value's window painted;
// - twelve such rows (the result cut at its 64 MB), by both;
// - 250,000 rows of one number, and of five narrow columns (a number, two
//   short texts, money, a date), cut at 200,000 rows: to the first rows
//   shown, to the last, the longest gap;
// - one text of 131 MB (over the bound): the process's peak memory while it
//   is refused;
// - the resident memory before the window opens, with the result shown and
//   after the window has closed (no memory handed back by the bench).
//
// - the look at the reader's grants in an employee's statement (one read of
//   the catalogue on the reader's connection between the statement's
//   prepare and its run, then the judgement; nothing found), beside the
//   employee's statement alone as the reader runs it on a connection of its
//   own (attach, one small query, detach), and the window's whole run of
//   that statement (the administrator question and the look included) to
//   its rows shown; on the fresh shop and with 10,000 more privileges.
//
//   bench_sql_search [rounds]       (default 3)
#include "core/lookup_statements.h"
#include "core/os_helpers.h"
#include "core/reader_user.h"
#include "core/session.h"
#include "core/sql.h"
#include "loop_watch.h"
#include "reports/unit_sql_search.h"
#include "reports/unit_sql_value.h"
#include "support/fixtures.h"
#include "support/peak_memory.h"
#include "widgets/dbgrid.h"
#include "widgets/settings_cache.h"
#include "window_base/window_parts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QString figures(const QList<double>& v, const char* unit = "ms")
{
    QStringList parts;
    for (double x : v) parts << QString::number(x, 'f', 0);
    return QStringLiteral("median %1 %2 (%3)").arg(median(v), 0, 'f', 0).arg(QLatin1String(unit), parts.join(QStringLiteral(", ")));
}

double load()
{
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : 0.0;
}


template <class Done>
void waitFor(Done done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

struct Round {
    double firstRows = 0;   // the first rows shown
    double shown = 0;       // every row shown and painted
    double gap = 0;         // the longest event-loop gap from the run to the rows painted
    double valueShown = 0;  // Enter on a wide cell to its window painted (0: none)
    int rows = 0;
    QString status;
    double residentBefore = 0, residentShown = 0, residentAfter = 0;   // MB
};

Round runOnce(const QString& employee, const QString& sql, int wideColumn)
{
    Round r;
    Change_Session().Employee_Code = employee;
    r.residentBefore = Resident_Memory_Kb() / 1024.0;
    auto* w = new Tform_sql_search;
    form_sql_search = w;
    w->resize(1024, 700);
    w->show();
    settle(100);
    Loop_Watch watch;
    watch.start();
    QElapsedTimer t;
    t.start();
    w->Edit_SQL->setText(sql);
    w->BitBtn_Search->click();
    waitFor([&] { return w->ZQuery1->Active() || !w->Statement_Running(); });
    r.firstRows = double(t.nsecsElapsed()) / 1e6;
    waitFor([&] { return !w->Statement_Running(); });
    w->DBGrid1->viewport()->repaint();
    r.shown = double(t.nsecsElapsed()) / 1e6;
    settle(100);
    watch.stop();
    r.gap = watch.gaps.last();
    r.rows = w->Result_Rows();
    r.status = w->StatusBar1->PanelText(1);
    if (wideColumn >= 0 && r.rows > 0) {
        QElapsedTimer v;
        v.start();
        w->Show_Value(0, wideColumn);
        auto* viewer = w->findChild<Tform_sql_value*>();
        if (viewer) {
            viewer->repaint();
            r.valueShown = double(v.nsecsElapsed()) / 1e6;
            viewer->close();
        }
    }
    r.residentShown = Resident_Memory_Kb() / 1024.0;
    w->Close_Form();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(100);
    form_sql_search = nullptr;
    r.residentAfter = Resident_Memory_Kb() / 1024.0;
    return r;
}

void report(const char* what, const QList<Round>& rounds)
{
    QList<double> first, shown, gap, value, before, held, after;
    for (const Round& r : rounds) {
        first << r.firstRows;
        shown << r.shown;
        gap << r.gap;
        value << r.valueShown;
        before << r.residentBefore;
        held << r.residentShown;
        after << r.residentAfter;
    }
    std::printf("%s (load %.1f): %d rows, status \"%s\"\n", what, load(), rounds.last().rows,
                qPrintable(rounds.last().status));
    std::printf("  first rows shown: %s\n", qPrintable(figures(first)));
    std::printf("  every row shown and painted: %s\n", qPrintable(figures(shown)));
    std::printf("  longest event-loop gap: %s\n", qPrintable(figures(gap)));
    if (median(value) > 0) std::printf("  a cell's whole value shown: %s\n", qPrintable(figures(value)));
    std::printf("  resident before %s, shown %s, after the window closed %s\n", qPrintable(figures(before, "MB")),
                qPrintable(figures(held, "MB")), qPrintable(figures(after, "MB")));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    ProgramFolderFixture folder{ProgramFolderFixture::Upgraded};
    if (!folder.ok() || !folder.openShared()) qFatal("%s", qPrintable(folder.error()));
    Load_Global_Settings();
    Connection& c = Shared_Connection();
    Sql_Exec(c, QStringLiteral("insert into YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, ZHUANG_TAI) values (900, '001', '1', 1)"));
    for (int k = 0; k < 12; ++k)
        Sql_Exec(c, QStringLiteral("insert into SHU_XING_BIAO (LEI_BIE, GONG_SI_MING_CHENG) values (?, ?)"),
                 {QStringLiteral("W%1").arg(k, 2, 10, QLatin1Char('0')), QString(8000000, QLatin1Char('a' + k))});
    Give_Back_Free_Memory();
    std::printf("load %.1f\n", load());

    // The look at the reader's grants, on the reader's own connection between
    // the statement's prepare and its run, beside the statement alone: each
    // run attaches as the reader, runs the statement (with the look, or
    // without) and detaches, as the window's read does; the look's own time
    // is taken inside. On the fresh shop, then with the privilege table grown
    // past 10,000 rows (ALL on the shop's tables to 60 other users).
    {
        const QString small = QStringLiteral("select first 20 ID, DAI_MA from V_YUAN_GONG_BIAO");
        const int repeats = 50;
        const ConnectionParams reader = Reader_Params(c);
        int rows = 0;
        const auto runAsReader = [&](bool look, QList<double>* lookTimes) {
            Connection r(QStringLiteral("bench_reader"));
            if (!r.open(reader)) qFatal("the reader could not attach");
            Read_Only_Steps at;
            if (look)
                at = [&r, lookTimes](Read_Only_Step step) {
                    if (step != Read_Only_Step::Prepared) return;
                    QElapsedTimer t;
                    t.start();
                    if (!Reader_Grants_Held(r).isEmpty()) qFatal("grants found");
                    *lookTimes << double(t.nsecsElapsed()) / 1e6;
                };
            rows = int(Run_Read_Only_Statement(r, small, {}, Sql_Search_Lock_Timeout, -1, -1, nullptr, {}, at).rows.size());
            r.close();
        };
        for (const bool grown : {false, true}) {
            if (grown)
                Sql_Exec(c, QStringLiteral(
                                "EXECUTE BLOCK AS DECLARE N VARCHAR(63); DECLARE U INTEGER = 0; BEGIN "
                                "WHILE (U < 60) DO BEGIN "
                                "FOR SELECT FIRST 40 TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1 INTO :N DO "
                                "EXECUTE STATEMENT 'GRANT ALL ON \"' || N || '\" TO USER BENCH_USER_' || U; "
                                "U = U + 1; END END"));
            QList<double> looks, withLook, bare, window;
            for (int i = 0; i < rounds; ++i) {
                const bool lookFirst = i % 2 == 0;
                for (int side = 0; side < 2; ++side) {
                    const bool look = (side == 0) == lookFirst;
                    QElapsedTimer t;
                    t.start();
                    for (int k = 0; k < repeats; ++k) runAsReader(look, &looks);
                    (look ? withLook : bare) << double(t.nsecsElapsed()) / 1e6 / repeats;
                }
                window << runOnce(QStringLiteral("001"), small, -1).shown;
            }
            const auto count = [&c](const char* sql) {
                const auto found = Read_Small(c, QString::fromLatin1(sql)).rows;
                return found.isEmpty() ? QStringLiteral("?") : found.first().value(0).toString();
            };
            std::printf("the look at the reader's grants on the reader's connection, between the prepare and the run "
                        "(load %.1f; %s rows in the privilege table, %s dependencies):\n"
                        "  the look itself: %s\n"
                        "  the statement as the reader with the look (attach, %d rows, detach): %s\n"
                        "  the same without the look: %s\n"
                        "  the window's run of it to the rows shown (who the employee is asked on a connection of "
                        "its own, then the reader's read with the look): %s\n",
                        load(), qPrintable(count("select count(*) from RDB$USER_PRIVILEGES")),
                        qPrintable(count("select count(*) from RDB$DEPENDENCIES")),
                        qPrintable(QStringLiteral("median %1 ms").arg(median(looks), 0, 'f', 2)), rows,
                        qPrintable(QStringLiteral("median %1 ms").arg(median(withLook), 0, 'f', 2)),
                        qPrintable(QStringLiteral("median %1 ms").arg(median(bare), 0, 'f', 2)), qPrintable(figures(window)));
            std::fflush(stdout);
        }
    }

    const QString oneWide =
        QStringLiteral("select LEI_BIE, GONG_SI_MING_CHENG from SHU_XING_BIAO where LEI_BIE = 'W00'");
    const QString twelveWide = QStringLiteral(
        "select LEI_BIE, GONG_SI_MING_CHENG from SHU_XING_BIAO where LEI_BIE starting with 'W' order by LEI_BIE");
    const QString narrow = QStringLiteral("select first 250000 a.RDB$TYPE as N from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c");
    const QString narrowFive = QStringLiteral(
        "select first 250000 a.RDB$TYPE as N, trim(a.RDB$TYPE_NAME) as A, trim(b.RDB$TYPE_NAME) as B, "
        "cast(c.RDB$TYPE * 1.5 as numeric(15, 4)) as M, current_date as D from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c");
    struct Measure {
        const char* what;
        QString employee;
        QString sql;
        int wideColumn;
    };
    const QList<Measure> measures = {
        {"one row of an 8 MB text, an employee", QStringLiteral("001"), oneWide, 1},
        {"one row of an 8 MB text, the administrator", QStringLiteral("admin"), oneWide, 1},
        {"twelve rows of an 8 MB text, an employee", QStringLiteral("001"), twelveWide, 1},
        {"twelve rows of an 8 MB text, the administrator", QStringLiteral("admin"), twelveWide, 1},
        {"250,000 rows of one number, an employee", QStringLiteral("001"), narrow, -1},
        {"250,000 rows of five narrow columns, an employee", QStringLiteral("001"), narrowFive, -1},
    };
    for (const Measure& m : measures) {
        QList<Round> done;
        for (int i = 0; i < rounds; ++i) done << runOnce(m.employee, m.sql, m.wideColumn);
        report(m.what, done);
    }

    // One text over the bound: the peak while it is refused.
    Sql_Exec(c, QStringLiteral("insert into SHU_XING_BIAO (LEI_BIE, GONG_SI_MING_CHENG) values ('X', ?)"),
             {QString(131000000, QLatin1Char('x'))});
    Give_Back_Free_Memory();
    for (const QString& employee : {QStringLiteral("001"), QStringLiteral("admin")}) {
        QList<double> peaks;
        for (int i = 0; i < rounds; ++i) {
            Give_Back_Free_Memory();
            Reset_Peak_Memory();
            const qint64 before = Process_Status_Kb("VmRSS:");
            const Round r = runOnce(employee, QStringLiteral("select GONG_SI_MING_CHENG from SHU_XING_BIAO where LEI_BIE = 'X'"), -1);
            peaks << (Peak_Memory_Kb() - before) / 1024.0;
            if (i == rounds - 1)
                std::printf("one row of a 131 MB text, %s (load %.1f): %d rows, status \"%s\"; the process's peak above "
                            "its memory before: %s\n",
                            qPrintable(employee), load(), r.rows, qPrintable(r.status), qPrintable(figures(peaks, "MB")));
        }
    }
    std::fflush(stdout);
    return 0;
}
