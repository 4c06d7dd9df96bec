#pragma once
// The busy shop that make_bench_shop makes (its sizes, names and
// warehouses), and what the benchmarks on it share: opening its program
// folder, the database's size line, the machine's load, and timing rounds
// that alternate between the program and the bare statements.
#include "core/connection.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <functional>

struct Bench_Shop_Size {
    qint64 items = 1000000;
    qint64 saleLines = 10000000;
    qint64 members = 100000;
    qint64 purchaseLines = 200000;
    int days = 730;
    static Bench_Shop_Size At(double scale)
    {
        Bench_Shop_Size s;
        auto scaled = [scale](qint64 n) { return std::max<qint64>(1, qint64(std::llround(double(n) * scale))); };
        s.items = scaled(s.items);
        s.saleLines = scaled(s.saleLines);
        s.members = scaled(s.members);
        s.purchaseLines = std::max<qint64>(200, scaled(s.purchaseLines));
        return s;
    }
};

// The words the items' names start with ("牛奶4242号").
inline QStringList Bench_Shop_Words()
{
    return {QStringLiteral("牛奶"), QStringLiteral("面包"), QStringLiteral("饼干"), QStringLiteral("可乐"),
            QStringLiteral("矿泉水"), QStringLiteral("香皂"), QStringLiteral("毛巾"), QStringLiteral("牙膏"),
            QStringLiteral("大米"), QStringLiteral("食用油"), QStringLiteral("酱油"), QStringLiteral("白糖"),
            QStringLiteral("茶叶"), QStringLiteral("啤酒"), QStringLiteral("果汁"), QStringLiteral("方便面"),
            QStringLiteral("洗衣粉"), QStringLiteral("纸巾"), QStringLiteral("电池"), QStringLiteral("雨伞")};
}

// The shop's two warehouses; sale lines, payments and items alternate.
inline QString Bench_Shop_Warehouse(int k)
{
    return k == 0 ? QStringLiteral("一号仓") : QStringLiteral("二号仓");
}

inline double Bench_Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

inline long Bench_Resident_Kb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The machine's load average over the last minute (the figures of a busy
// machine are slower).
inline QString Bench_Load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll().split(' ').value(0));
}

// "data.db 5,120 MB: 1,000,000 items, 10,000,000 sale lines, ..." for the
// database open on c.
inline QString Bench_Database_Size(Connection& c)
{
    auto count = [&](const char* table) {
        return Sql_Value(c, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toLongLong();
    };
    const qint64 mb = QFileInfo(c.params().database).size() >> 20;
    return QStringLiteral("database %1 MB: %2 items, %3 sale lines, %4 payments, %5 members, %6 purchase lines")
        .arg(mb)
        .arg(count("SHANG_PIN_BIAO"))
        .arg(count("XIAO_SHOU_BIAO"))
        .arg(count("ZHI_FU_BIAO"))
        .arg(count("HUI_YUAN_BIAO"))
        .arg(count("JIN_HUO_BIAO"));
}

// The database file's size and, from the engine's statistics (fbsvcmgr, a
// process of its own: no attachment of this process may hold the file), the
// pages of the item data (the item table and its search table) beside those
// of the item search index (its two fragment tables), data and index leaves:
// "file 1,024 MB; items 600 MB, index 300 MB".
inline QString Bench_Table_Sizes(const QString& file)
{
    QProcess stats;
    stats.start(QStringLiteral("fbsvcmgr"), {QStringLiteral("service_mgr"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                            QStringLiteral("action_db_stats"), QStringLiteral("dbname"), file,
                                            QStringLiteral("sts_data_pages"), QStringLiteral("sts_idx_pages")});
    stats.waitForFinished(1800000);
    const QStringList lines = QString::fromLocal8Bit(stats.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The page size from the file's header page (after the 16 bytes every
    // page starts with; the statistics give it only without the tables').
    qint64 pageSize = 0;
    QFile header(file);
    if (header.open(QIODevice::ReadOnly) && header.seek(16)) {
        const QByteArray b = header.read(2);
        if (b.size() == 2) pageSize = quint8(b[0]) | (quint8(b[1]) << 8);
    }
    QHash<QString, qint64> pages;   // table -> data pages + index leaf pages
    QString table;
    static const QRegularExpression tableLine(QStringLiteral("^([A-Z0-9_$]+) \\(\\d+\\)"));
    static const QRegularExpression dataPages(QStringLiteral("Data pages: (\\d+)"));
    static const QRegularExpression leafPages(QStringLiteral("leaf buckets: (\\d+)"));
    for (const QString& line : lines) {
        QRegularExpressionMatch m;
        if ((m = tableLine.match(line)).hasMatch()) table = m.captured(1);
        else if ((m = dataPages.match(line)).hasMatch() || (m = leafPages.match(line)).hasMatch())
            pages[table] += m.captured(1).toLongLong();
    }
    auto mb = [pageSize](qint64 n) { return QString::number(double(n * pageSize) / 1048576.0, 'f', 0); };
    const qint64 items = pages.value(QStringLiteral("SHANG_PIN_BIAO")) + pages.value(QStringLiteral("SHANG_PIN_JIAN_SUO_BIAO"));
    const qint64 index = pages.value(QStringLiteral("PIAN_DUAN_WEI_BIAO")) + pages.value(QStringLiteral("SHU_ZI_PIAN_DUAN_WEI_BIAO"));
    const qint64 old = pages.value(QStringLiteral("SHANG_PIN_PIAN_DUAN_BIAO")) + pages.value(QStringLiteral("SHANG_PIN_SHU_ZI_PIAN_DUAN_BIAO"));
    QString text = QStringLiteral("file %1 MB; item data %2 MB (item table %3 MB, search table %4 MB); item search index %5 MB")
                       .arg(QFileInfo(file).size() >> 20)
                       .arg(mb(items), mb(pages.value(QStringLiteral("SHANG_PIN_BIAO"))),
                            mb(pages.value(QStringLiteral("SHANG_PIN_JIAN_SUO_BIAO"))), mb(index));
    if (old > 0) text += QStringLiteral("; first fragment tables %1 MB").arg(mb(old));
    return text;
}

// Opens the shared connection on the shop in folder (made by
// make_bench_shop) and brings it up to date as a start of the program does.
inline Connection& Open_Bench_Shop(const QString& folder)
{
    Set_Program_Folder(folder);
    if (!QFileInfo::exists(Program_Path(QStringLiteral("data.db"))))
        qFatal("%s holds no data.db: make it with make_bench_shop", qPrintable(folder));
    ConnectionParams p;
    p.database = Program_Path(QStringLiteral("data.db"));
    Connection& c = Shared_Connection();
    QString error;
    if (!c.open(p, &error)) qFatal("%s", qPrintable(error));
    Upgrade_Schema(c);
    return c;
}

// Rounds that alternate which side runs first. Each side returns its
// milliseconds (the program side times itself to the painted rows).
struct Bench_Pair {
    QList<double> program, bare;
    double ratio() const
    {
        const double b = Bench_Median(bare);
        return b > 0 ? Bench_Median(program) / b : 0;
    }
};
inline Bench_Pair Bench_Alternate(int rounds, const std::function<double()>& program, const std::function<double()>& bare,
                                  bool warm = true)
{
    Bench_Pair p;
    // The bare side once untimed first (unless it reads no rows): its
    // statements' column counts are learnt there (see Bench_Read), not
    // inside a timing.
    if (warm) bare();
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            p.program << program();
            p.bare << bare();
        } else {
            p.bare << bare();
            p.program << program();
        }
    }
    return p;
}

inline double Bench_Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// One figure line: "what: program X ms, bare Y ms, ratio Z".
inline void Bench_Report(QTextStream& out, const QString& what, const Bench_Pair& p)
{
    out << what << ": program " << QString::number(Bench_Median(p.program), 'f', 1) << " ms, bare "
        << QString::number(Bench_Median(p.bare), 'f', 1) << " ms, ratio " << QString::number(p.ratio(), 'f', 2) << "\n";
    out.flush();
}

// Reads a statement's rows (at most first, -1: all) and every value of each,
// as the engine gives them. The driver is asked for the result's columns
// only the first time a statement is read (untimed: Bench_Alternate's warm
// round), never inside a timing.
inline int Bench_Read(Connection& c, const QString& sql, const QVariantList& params = {}, int first = -1)
{
    static QHash<QString, int> columns;
    QSqlQuery q(c.database());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
    if (!q.exec()) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    auto known = columns.constFind(sql);
    const int n = known != columns.constEnd() ? *known : int(columns.insert(sql, q.record().count()).value());
    int rows = 0;
    while ((first < 0 || rows < first) && q.next()) {
        for (int i = 0; i < n; ++i) (void)q.value(i);
        ++rows;
    }
    return rows;
}

// The end-of-day window's figures as the plainest statements. A row of its
// receipt list is a receipt number with its card, shop, cashier, salesman,
// date and time (the lines of a receipt scanned at different times are
// several rows), with its sums and its lines' average fee.
inline const QString Bench_Receipt_Row_Columns =
    QStringLiteral("LIU_SHUI_HAO, HUI_YUAN_KA_HAO, GONG_SI_MING_CHENG, SHOU_YIN_YUAN, XIAO_SHOU_YUAN, RI_QI, SHI_JIAN");
inline const QString Bench_Receipt_Sums = QStringLiteral(
    "count(*) L, sum(SHU_LIANG) Q, sum(SHI_SHOU_JIN_E) A, "
    "sum(coalesce(TAX_VALUE1,0)+coalesce(TAX_VALUE2,0)+coalesce(TAX_VALUE3,0)) T, avg(YUN_FEI) F, "
    "sum(CHENG_BEN_JIN_E) CB, sum(LI_RUN_JIN_E) LR, sum(TI_CHENG_JIN_E) TC");

// The boxes of both lists in one grouping: the receipt list's row count and
// sums (the fee once a row), and the lines' count and sums.
inline QString Bench_Receipt_Rows_Totals(const QString& where)
{
    return QStringLiteral("select count(*), sum(L), sum(Q), sum(A), sum(T), sum(F), sum(CB), sum(LR), sum(TC) from "
                          "(select ") + Bench_Receipt_Sums + QStringLiteral(" from XIAO_SHOU_BIAO ") + where
         + QStringLiteral(" group by ") + Bench_Receipt_Row_Columns + QLatin1Char(')');
}

// One plain read of the lines for the boxes' sums: every line read once in
// table order, its figures added up (no grouping, no order).
inline QString Bench_Plain_Line_Sums(const QString& where)
{
    return QStringLiteral("select count(*), sum(SHU_LIANG), sum(SHI_SHOU_JIN_E), "
                          "sum(coalesce(TAX_VALUE1,0)+coalesce(TAX_VALUE2,0)+coalesce(TAX_VALUE3,0)), sum(YUN_FEI), "
                          "sum(CHENG_BEN_JIN_E), sum(LI_RUN_JIN_E), sum(TI_CHENG_JIN_E) from XIAO_SHOU_BIAO ")
         + where;
}

// The takings boxes: the payment rows' tenders (sales and top-ups apart)
// and their change, then the debt rows (all of them, and the credit sales'
// alone). With from and to valid, the payments of those business days and
// the debts stamped from the first day's start to the last day's end; else
// every row.
inline void Bench_Read_Takings(Connection& c, const QDate& from = QDate(), const QDate& to = QDate())
{
    const bool range = from.isValid() && to.isValid();
    Bench_Read(c,
               QStringLiteral("select sum(XIAN_JIN_JIN_E), sum(case when YE_WU_LEI_XING=0 then XIAN_JIN_JIN_E end), "
                              "sum(case when YE_WU_LEI_XING=1 then YING_SHOU_JIN_E end), "
                              "sum(case when YE_WU_LEI_XING=0 then XIN_YONG_KA_JIN_E end), "
                              "sum(case when YE_WU_LEI_XING=0 then CHU_ZHI_KA_JIN_E end), "
                              "sum(case when YE_WU_LEI_XING=0 then JIE_JI_KA_JIN_E end), "
                              "sum(case when YE_WU_LEI_XING=0 then ZHI_PIAO_JIN_E end), sum(ZHAO_LING_JIN_E) "
                              "from ZHI_FU_BIAO")
                   + (range ? QStringLiteral(" where RI_QI>=? and RI_QI<=?") : QString()),
               range ? QVariantList{from, to} : QVariantList());
    Bench_Read(c,
               QStringLiteral("select sum(ZONG_JIN_E), sum(case when ZONG_JIN_E<0 then ZONG_JIN_E end) from QIAN_ZHANG_BIAO")
                   + (range ? QStringLiteral(" where SHI_JIAN>=? and SHI_JIAN<?") : QString()),
               range ? QVariantList{QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))} : QVariantList());
}
