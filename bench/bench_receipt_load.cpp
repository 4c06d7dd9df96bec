// Loading a receipt into the return grid (F12 in the return and exchange
// window) with N sale lines in XIAO_SHOU_BIAO (1,000,000 by default, four
// lines a receipt), beside the bare indexed statement that reads the same
// receipt's lines, in alternating rounds (the order flips every round).
// Prints medians and the ratio, and the load's own time apart from the
// repaint that follows it; with BENCH_PAINT_DETAIL set, also what one load
// shows, hides, moves and paints. Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_receipt_load [lines]
#include "bench_database.h"
#include "core/connection.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "returns/unit_return_exchange_item.h"
#include "sales/unit_sales.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

void Fill(Connection& c, int lines)
{
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= 1000) DO BEGIN "
        "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, LING_SHOU_JIA, KU_CUN_SHU_LIANG, JIN_JIA, "
        "ZHUANG_TAI, JI_FEN, TI_CHENG, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG, LEI_BIE) VALUES "
        "(:i, '69' || LPAD(:i, 11, '0'), 'ITEM ' || :i, 'PC', 10, 1000, 5, 1, 0, 0, 1, 1, 1, 'C' || MOD(:i, 20)); "
        "i = i + 1; END END"));
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, ID1, TIAO_MA, PIN_MING, LEI_BIE, SHU_LIANG, YUAN_JIA, SHOU_JIA, "
        "ZHE_KOU_LV, ZONG_JIN_E, ZHE_KOU_JIN_E, SHI_SHOU_JIN_E, CHENG_BEN_JIA, CHENG_BEN_JIN_E, LI_RUN_JIN_E, JI_FEN, "
        "CAN_YU_DA_ZHE, CAN_YU_JI_FEN, CAN_YU_TI_CHENG, YE_WU_LEI_XING, HUI_YUAN_KA_HAO) VALUES "
        "(:i, (:i + 3) / 4, MOD(:i, 1000) + 1, '69' || LPAD(MOD(:i, 1000) + 1, 11, '0'), 'ITEM', 'C1', 2, 10, 10, 0, "
        "20, 0, 20, 5, 10, 10, 20, 1, 1, 1, 0, ''); "
        "i = i + 1; END END").arg(lines));
}

// Separate functions, so a profiler can be pointed at either part.
[[gnu::noinline]] void Load_Receipt(Tform_return_exchange_item* window)
{
    window->BitBtn_Read_Order_IDClick();
    asm volatile("" ::: "memory");   // no tail call: the profiler sees this frame
}
[[gnu::noinline]] void Paint_After_Load()
{
    QCoreApplication::processEvents();
    asm volatile("" ::: "memory");
}

// Lists what one load (typing the number included) does to the widgets
// (BENCH_PAINT_DETAIL set): the widgets shown, hidden, moved and resized,
// and each paint with its region.
class Paint_Log : public QObject {
public:
    QStringList lines;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        QString name = o->objectName();
        if (name.isEmpty()) name = QString::fromLatin1(o->metaObject()->className());
        if (o->parent() && o->parent()->objectName().size()) name = o->parent()->objectName() + "/" + name;
        switch (e->type()) {
        case QEvent::Show: lines << QStringLiteral("    shown %1").arg(name); break;
        case QEvent::Hide: lines << QStringLiteral("    hidden %1").arg(name); break;
        case QEvent::Move: lines << QStringLiteral("    moved %1").arg(name); break;
        case QEvent::Resize: lines << QStringLiteral("    resized %1").arg(name); break;
        default: break;
        }
        if (e->type() == QEvent::Paint) {
            const QRegion& r = static_cast<QPaintEvent*>(e)->region();
            const QRect b = r.boundingRect();
            lines << QStringLiteral("    paint %1 %2,%3 %4x%5 rects %6")
                         .arg(name).arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height()).arg(r.rectCount());
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    Connection& c = Open_Bench_Database(dir);
    QElapsedTimer fill;
    fill.start();
    Fill(c, lines);
    Refresh_Index_Statistics(c, QStringLiteral("'SHANG_PIN_BIAO','XIAO_SHOU_BIAO'"));
    QTextStream(stdout) << lines << " sale lines filled and indexed in " << fill.elapsed() / 1000.0 << " s\n";

    TIniFile(Program_Path(QStringLiteral("Privates\\cashier_id.ini"))).WriteString("Cashier", "ID", "01");
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();
    auto* sale = new Tform_sales;
    form_sales = sale;
    sale->show();
    auto* window = new Tform_return_exchange_item;
    window->show();
    QCoreApplication::processEvents();

    const int receipts = std::max(1, lines / 4);
    auto bare = [&](int receipt) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select * from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?"), {receipt});
        int rows = 0;
        while (q.next()) ++rows;
        if (rows == 0) qFatal("receipt not found");
        return t.nsecsElapsed() / 1e6;
    };
    QList<double> handlerMs;
    auto load = [&](int receipt) {
        window->Edit_Enter->setText(QString::number(receipt));
        QElapsedTimer t;
        t.start();
        Load_Receipt(window);
        handlerMs << t.nsecsElapsed() / 1e6;
        Paint_After_Load();
        if (window->MemDataset_Return->IsEmpty()) qFatal("no return line");
        return t.nsecsElapsed() / 1e6;
    };
    for (int i = 1; i <= 5; ++i) {
        bare(i);
        load(i);
    }
    if (qEnvironmentVariableIsSet("BENCH_PAINT_DETAIL")) {
        Paint_Log log;
        qApp->installEventFilter(&log);
        load(7);
        qApp->removeEventFilter(&log);
        QTextStream(stdout) << "one load:\n" << log.lines.join(QLatin1Char('\n')) << "\n";
    }
    handlerMs.clear();
    QList<double> bareMs, loadMs;
    for (int round = 0; round < 200; ++round) {
        const int receipt = 1 + int(QRandomGenerator::global()->bounded(receipts));
        if (round % 2) {
            bareMs << bare(receipt);
            loadMs << load(receipt);
        } else {
            loadMs << load(receipt);
            bareMs << bare(receipt);
        }
    }
    const double b = Median(bareMs), l = Median(loadMs);
    QTextStream(stdout) << "bare statement (4 lines): median " << b << " ms\n"
                        << "receipt load (F12):       median " << l << " ms (the load itself " << Median(handlerMs)
                        << " ms, then the repaint)\n"
                        << "ratio: " << (b > 0 ? l / b : 0) << "\n";
    delete window;
    delete sale;
    form_sales = nullptr;
    c.close();
    return 0;
}
