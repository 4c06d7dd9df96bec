// The item picker on a catalogue of N items (100,000 and 1,000,000 by
// default): opening it sorted by sales, a text search, a search on digits
// and a category click,
// each until the first rows and the stock total are painted, beside the
// plainest statements that give the same rows, count and total (the first
// 100 rows, read as the engine gives them; the picker's own statements are
// not used there) in the same run, rounds alternating which side goes first.
// Prints medians, their ratios, the database's size and the resident memory.
// Not a test; run by hand (offscreen is fine):
//   QT_QPA_PLATFORM=offscreen bench_picker [count ...]
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "picker/item_list_sql.h"
#include "picker/unit_select_item.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include "bench_shop.h"
#include <algorithm>
#include <functional>

namespace {

// Fill_Items uses this both for the items' MOD and for the stored category names, so the two
// agree: CAT0 to CAT49, each holding 2,000 of 100,000 items.
constexpr int Categories = 50;

// Takes its list by value, so sorting leaves the caller's timings in round order. Five timings
// give the third smallest (index 2); an even count gives the upper of the two middle ones.
double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Picks the number out of the "VmRSS:" line, in kB. Where /proc cannot be read it gives 0, which
// the callers' std::max then ignores.
long Resident_Kb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void Fill_Items(Connection& c, int count)
{
    // One block runs wholly in the engine, with no round trip per item. Item 4242 gets barcode
    // 6900000004242, category CAT42 and sales figure 92398 (4242 * 7919 mod 100000). As 7919
    // shares no factor with 100000, the sales figures do not repeat within the first 100,000 items
    // and are out of step with the IDs.
    Sql_Exec(c, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN "
        "WHILE (i <= %1) DO BEGIN "
        "INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, LEI_BIE, LING_SHOU_JIA, HUI_YUAN_JIA, "
        "KU_CUN_SHU_LIANG, XIAO_SHOU_SHU_LIANG, JIN_JIA, ZHUANG_TAI, JI_FEN, TI_CHENG, CAN_YU_DA_ZHE, CAN_YU_JI_FEN, "
        "CAN_YU_TI_CHENG) VALUES "
        "(:i, '69' || LPAD(:i, 11, '0'), 'ITEM ' || :i, 'PC', 'CAT' || MOD(:i, %2), 10, 9, 1000, MOD(:i * 7919, 100000), "
        "5, 1, 0, 0, 1, 1, 1); "
        "i = i + 1; END END").arg(count).arg(Categories));
    // The rows above carry explicit IDs, so the generator has to be moved past them or the next
    // generated ID would collide.
    Sql_Exec(c, QStringLiteral("SET GENERATOR S_SHANG_PIN_BIAO_ID TO %1").arg(count));
    QStringList names;
    for (int k = 0; k < Categories; ++k) names << QStringLiteral("CAT%1").arg(k);
    Sql_Exec(c, QStringLiteral("update SHU_XING_BIAO set LEI_BIE=?"), {names.join(QStringLiteral("\r\n"))});
}

// The plainest statements that give a list's first rows, its count and its
// stock total (not the picker's own), read as the engine gives them.
double Bare(Connection& c, const QString& rowsSql, const QString& totalSql, const QVariantList& params)
{
    // Both statements are bound to the same params, so they need the same number of placeholders.
    // An empty totalSql means that the rows already carry the count and the sum.
    QElapsedTimer t;
    t.start();
    Bench_Read(c, rowsSql, params, 100);
    if (!totalSql.isEmpty()) Bench_Read(c, totalSql, params);
    return t.nsecsElapsed() / 1e6;
}

// The timings of one case in ms, one per round on either side.
struct Case {
    QString name;
    QList<double> bare, picker;
};

// Measures one catalogue size from an empty database to the printed medians. The shared connection
// is opened here and closed at the end, so the sizes must run one after another.
void Run(int count, int rounds)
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
    // Firebird does not refresh an index's selectivity as rows are inserted; without this the
    // optimizer would plan with figures from before the fill.
    for (const char* index : {"SHANG_PIN_BIAO_UPPER_LEI_BIE", "SHANG_PIN_BIAO_XIAO_SHOU_DESC", "RDB$PRIMARY1"})
        Sql_Exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(QString::fromLatin1(index)));
    QTextStream out(stdout);
    out << "items: " << count << " (filled in " << fill.elapsed() / 1000.0 << " s)\n";
    TIniFile(Program_Path(QStringLiteral("Privates\\sort.ini"))).WriteString("set", "CheckBox_Sorted", "1");
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();

    Case open{QStringLiteral("open, sorted by sales"), {}, {}};
    Case search{QStringLiteral("search \"ITEM 4242\""), {}, {}};
    Case category{QStringLiteral("category CAT7"), {}, {}};
    Case digits{QStringLiteral("search digits \"4242\" (a partial barcode)"), {}, {}};
    const QString digitText = QStringLiteral("4242");
    long rss = 0;
    const QString text = QStringLiteral("ITEM 4242");
    auto bareOpen = [&] {
        return Bare(c, QStringLiteral("select * from SHANG_PIN_BIAO where ZHUANG_TAI=1 order by XIAO_SHOU_SHU_LIANG desc"),
                    QStringLiteral("select count(*), sum(KU_CUN_SHU_LIANG) from SHANG_PIN_BIAO where ZHUANG_TAI=1"), {});
    };
    // The window functions put the count and the sum on every row, so the engine must find all
    // matches before it gives the first. With 100,000 items the text matches 11 names: ITEM 4242
    // and ITEM 42420 to ITEM 42429.
    auto bareSearch = [&] {
        return Bare(c, QStringLiteral("select S.*, count(*) over (), sum(KU_CUN_SHU_LIANG) over () from SHANG_PIN_BIAO S "
                                      "where TIAO_MA containing ? or PIN_MING containing ? or DAN_WEI containing ? or "
                                      "GUI_GE containing ? or LEI_BIE containing ?"),
                    QString(), {text, text, text, text, text});
    };
    // An equality on the whole name, so CAT17 is not taken for CAT7.
    auto bareCategory = [&] {
        return Bare(c, QStringLiteral("select * from SHANG_PIN_BIAO where UPPER(LEI_BIE)=UPPER(?) and ZHUANG_TAI=1 "
                                      "order by XIAO_SHOU_SHU_LIANG desc"),
                    QStringLiteral("select count(*), sum(KU_CUN_SHU_LIANG) from SHANG_PIN_BIAO where UPPER(LEI_BIE)=UPPER(?) "
                                   "and ZHUANG_TAI=1"),
                    {QStringLiteral("CAT7")});
    };
    // The list of 9 values must match the nine placeholders: five text columns and four number
    // columns.
    auto bareDigits = [&] {
        // Digits may be in the number columns' text too.
        return Bare(c, QStringLiteral("select S.*, count(*) over (), sum(KU_CUN_SHU_LIANG) over () from SHANG_PIN_BIAO S "
                                      "where TIAO_MA containing ? or PIN_MING containing ? or DAN_WEI containing ? or "
                                      "GUI_GE containing ? or LEI_BIE containing ? or LING_SHOU_JIA containing ? or "
                                      "HUI_YUAN_JIA containing ? or XIAO_SHOU_SHU_LIANG containing ? or "
                                      "KU_CUN_SHU_LIANG containing ?"),
                    QString(), QVariantList(9, digitText));
    };
    // Untimed once: the statements' columns are learnt outside the timings.
    bareOpen();
    bareSearch();
    bareCategory();
    bareDigits();
    for (int r = 0; r < rounds; ++r) {
        auto bareRound = [&] {
            open.bare << bareOpen();
            search.bare << bareSearch();
            category.bare << bareCategory();
            digits.bare << bareDigits();
        };
        // Rounds alternate which side goes first.
        if (r % 2 == 0) bareRound();

        // Every round builds a new picker and the clock starts before its constructor, so the
        // opening time includes construction as well as the first paint.
        QElapsedTimer t;
        t.start();
        auto* picker = new Tform_select_item;
        picker->Item_Picker_Caller_Key = QStringLiteral("memdataset_sales");
        picker->show();
        QCoreApplication::processEvents();
        open.picker << t.nsecsElapsed() / 1e6;
        // Sampled while the picker is alive, here and after its last list; the highest sample of
        // all rounds is printed.
        rss = std::max(rss, Resident_Kb());

        t.restart();
        picker->Edit_Search_Text->setText(text);
        picker->BitBtn_SearchClick();
        QCoreApplication::processEvents();
        search.picker << t.nsecsElapsed() / 1e6;

        t.restart();
        picker->Edit_Search_Text->setText(digitText);
        picker->BitBtn_SearchClick();
        QCoreApplication::processEvents();
        digits.picker << t.nsecsElapsed() / 1e6;

        t.restart();
        // Should select CAT7, the category that bareCategory reads. Rows count from 0, so CAT7 is
        // at row 8 when one entry stands ahead of CAT0.
        picker->ListBox_Category->setCurrentRow(8);
        picker->ListBox_CategoryClick();
        QCoreApplication::processEvents();
        category.picker << t.nsecsElapsed() / 1e6;
        rss = std::max(rss, Resident_Kb());
        // Deleted outside the timings and before the bare statements of an odd round, so these
        // never run beside a live picker.
        delete picker;
        if (r % 2 == 1) bareRound();
    }
    out << "  " << Bench_Database_Size(c) << "; load " << Bench_Load() << "\n";
    for (const Case* k : {&open, &search, &digits, &category}) {
        // A ratio above 1 means that the picker is slower than the bare statements.
        const double b = Median(k->bare), pk = Median(k->picker);
        out << "  " << k->name << ": bare " << QString::number(b, 'f', 1) << " ms, picker "
            << QString::number(pk, 'f', 1) << " ms, ratio " << QString::number(pk / b, 'f', 2) << "\n";
    }
    out << "  resident memory: " << rss / 1024 << " MB\n";
    out.flush();
    // Closed before dir goes out of scope and removes the folder with the database, and so that
    // the next size can open the same connection on a new one.
    c.close();
    Set_Program_Folder(QString());
}

} // namespace

// All sizes share one process, so memory still held from a smaller catalogue counts in the
// resident figure of the next.
int main(int argc, char** argv)
{
    CorvaneApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i) counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty()) counts = {100000, 1000000};
    for (int count : counts) Run(count, 5);
    return 0;
}
