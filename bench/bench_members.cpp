// The member window on a big member file and a big sale history:
// - the list opened on N members (100,000 by default) until its first rows are
//   painted, beside the bare statement reading the same first rows;
// - a member's edit save (with its re-keys of the sale lines, payments and
//   redemptions) with 10,000 and with 1,000,000 sale lines: the time should not
//   grow with the sale lines (the re-keys run on the computed card indexes).
// Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_members [members] [sale lines ...]
#include "support/search_wait.h"
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "members/unit_members.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include "widgets/dbgrid.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

void Fill_Members(Connection& c, int count)
{
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, DIAN_HUA, JI_FEN, JIN_E, CI_SHU, ZHUANG_TAI, MIAN_SHUI) VALUES "
        "(:i, 'M' || LPAD(:i, 8, '0'), 'NAME ' || :i, '139' || LPAD(:i, 8, '0'), 0, 0, 0, 1, 0); "
        "i = i + 1; END END").arg(count));
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_HUI_YUAN_BIAO_ID TO %1").arg(count));
}

void Fill_Sale_Lines(Connection& c, int from, int to, int members)
{
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = %1; BEGIN "
        "WHILE (i <= %2) DO BEGIN "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, HUI_YUAN_KA_HAO, SHU_LIANG, SHI_SHOU_JIN_E) VALUES "
        "(:i, :i, 'M' || LPAD(MOD(:i, %3) + 1, 8, '0'), 1, 10); "
        "i = i + 1; END END").arg(from).arg(to).arg(members));
}

void Open_Database(QTemporaryDir& dir)
{
    Set_Program_Folder(dir.path());
    QString error;
    if (!Prepare_Program_Folder(&error)) qFatal("%s", qPrintable(error));
    ConnectionParams p;
    p.database = Program_Path(QStringLiteral("data.db"));
    if (!Shared_Connection().open(p, &error)) qFatal("%s", qPrintable(error));
    Upgrade_Schema(Shared_Connection());
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int members = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QList<int> saleLines;
    for (int i = 2; i < argc; ++i) saleLines << QString::fromLocal8Bit(argv[i]).toInt();
    if (saleLines.isEmpty()) saleLines = {10000, 1000000};

    QTemporaryDir dir;
    Open_Database(dir);
    Connection& c = Shared_Connection();
    Fill_Members(c, members);
    Ensure_Lookup_Indexes(c);
    out << "members: " << members << "\n";

    // The list: the bare first rows with every value the list reads and
    // shows, then the window until painted (of which: its construction,
    // with the list's statement).
    // The number of columns is known beforehand: asking the driver for a
    // result's columns costs catalogue queries that the list does not run
    // (it keeps the columns of its statement).
    const int columns = Sql_Exec(c, QStringLiteral("Select first 1 * from HUI_YUAN_BIAO")).record().count();
    QList<double> bare, window, built;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q = Sql_Exec(c, QStringLiteral("Select first 100 * from HUI_YUAN_BIAO order by ID"));
        while (q.next())
            for (int i = 0; i < columns; ++i) (void)q.value(i);
        bare << t.nsecsElapsed() / 1e6;
        t.restart();
        const bool profiled = qEnvironmentVariableIsSet("BENCH_OPEN_PROFILE") && run >= 2;   // past the first loads of fonts and styles
        if (profiled) CALLGRIND_TOGGLE_COLLECT;
        auto* w = new Tform_members;
        form_members = w;
        built << t.nsecsElapsed() / 1e6;
        w->show();
        QCoreApplication::processEvents();
        // Its first rows are read off the window's thread.
        Wait_For_Searches(w);
        window << t.nsecsElapsed() / 1e6;
        if (profiled) CALLGRIND_TOGGLE_COLLECT;
        // The status line's count of every member follows the first rows.
        Wait_For_Reads(w);
        delete w;
        form_members = nullptr;
    }
    out << "  bare first rows with their values, median: " << QString::number(Median(bare), 'f', 3) << " ms\n"
        << "  list window to first rows, median:         " << QString::number(Median(window), 'f', 3) << " ms"
        << " (constructed in " << QString::number(Median(built), 'f', 3) << " ms)\n"
        << "  ratio: " << QString::number(Median(window) / Median(bare), 'f', 2) << "\n";
    out.flush();

    // The list in a window already open ("显示全部"): its first rows in the
    // grid and painted, beside the bare statement reading every value of
    // the same rows; rounds alternating.
    {
        auto* w = new Tform_members;
        form_members = w;
        w->resize(1000, 700);
        w->show();
        QCoreApplication::processEvents();
        Wait_For_Lists(w);
        Wait_For_Reads(w);
        QList<double> bareRead, listed;
        for (int run = 0; run < 7; ++run) {
            QElapsedTimer t;
            t.start();
            QSqlQuery q = Sql_Exec(c, QStringLiteral("Select first 100 * from HUI_YUAN_BIAO order by ID"));
            while (q.next())
                for (int i = 0; i < columns; ++i) (void)q.value(i);
            bareRead << t.nsecsElapsed() / 1e6;
            t.restart();
            w->SpeedButton_All->click();
            Wait_For_Searches(w);
            const double clicked = t.nsecsElapsed() / 1e6;
            if (qEnvironmentVariableIsSet("BENCH_FIRST_PAINT")) CALLGRIND_TOGGLE_COLLECT;
            w->List_Grid->viewport()->repaint();
            if (qEnvironmentVariableIsSet("BENCH_FIRST_PAINT")) CALLGRIND_TOGGLE_COLLECT;
            listed << t.nsecsElapsed() / 1e6;
            if (qEnvironmentVariableIsSet("BENCH_BREAKDOWN")) {
                QElapsedTimer u; u.start();
                if (qEnvironmentVariableIsSet("BENCH_AGAIN_PAINT")) CALLGRIND_TOGGLE_COLLECT;
                w->List_Grid->viewport()->repaint();
                if (qEnvironmentVariableIsSet("BENCH_AGAIN_PAINT")) CALLGRIND_TOGGLE_COLLECT;
                const double again = u.nsecsElapsed() / 1e6; u.restart();
                w->repaint();
                const double whole = u.nsecsElapsed() / 1e6; u.restart();
                QCoreApplication::processEvents();
                out << "   click (rows read) " << clicked << " grid paint " << (listed.last() - clicked) << " grid again " << again << " whole window " << whole << " events " << u.nsecsElapsed() / 1e6 << "\n";
            }
            Wait_For_Reads(w);
        }
        delete w;
        form_members = nullptr;
        out << "  bare first rows with their values, median: " << QString::number(Median(bareRead), 'f', 3) << " ms\n"
            << "  显示全部 to first rows painted, median:      " << QString::number(Median(listed), 'f', 3) << " ms\n"
            << "  ratio: " << QString::number(Median(listed) / Median(bareRead), 'f', 2) << "\n";
        out.flush();
    }

    // The edit save beside a growing sale history.
    int filled = 0;
    for (int lines : saleLines) {
        Fill_Sale_Lines(c, filled + 1, lines, members);
        filled = lines;
        for (const char* index : {"XIAO_SHOU_BIAO_UPPER_KA_HAO", "ZHI_FU_BIAO_UPPER_KA_HAO"}) {
            try {
                Sql_Exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(QString::fromLatin1(index)));
            } catch (const DbError&) {
                out << "  (no index " << index << ")\n";
            }
        }
        auto* w = new Tform_members;
        form_members = w;
        w->show();
        QCoreApplication::processEvents();
        // Every member listed ("显示全部"), read off the window's thread.
        w->SpeedButton_All->click();
        QCoreApplication::processEvents();
        Wait_For_Lists(w);
        Wait_For_Searches(w);
        Wait_For_Reads(w);
        if (!w->ZQuery_HUI_YUAN_BIAO->Active()) qFatal("the member list did not open");
        QList<double> saves;
        for (int run = 0; run < 9; ++run) {
            // A save reads the list again, off the window's thread.
            Wait_For_Lists(w);
            Wait_For_Searches(w);
            w->ZQuery_HUI_YUAN_BIAO->First();
            if (!w->SpeedButton_EditClick()) qFatal("no member to edit");
            w->Edit_BEI_ZHU->setText(QStringLiteral("note %1").arg(run));
            QElapsedTimer t;
            t.start();
            if (!w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save"))) qFatal("save failed");
            saves << t.nsecsElapsed() / 1e6;
        }
        delete w;
        form_members = nullptr;
        out << "sale lines: " << lines << "\n"
            << "  member edit save, median: " << QString::number(Median(saves), 'f', 3) << " ms\n";
        out.flush();
    }
    c.close();
    Set_Program_Folder(QString());
    return 0;
}
