// Purchase orders: a 200-line order saved through the order save, beside the
// same statements run bare in one transaction; and the order list's grouped
// statement over 100,000 purchase lines to its first rows, beside the bare
// grouped query. Prints the times and their ratios.
// Not a test; run by hand: bench_purchase [orders]
#include "core/connection.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/schema.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "purchasing/order_store.h"
#include "window_base/window_parts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Lines in one order. Both ways of saving get the same list, and each pass of bareOrder adds this
// many purchase rows.
constexpr int Lines = 200;
// Lower bound for the purchase rows before the list is timed. Whole orders of 200 lines are added
// until the count reaches it.
constexpr int List_Rows = 100000;

// Gives back a statement ready to be run many times, so bareOrder pays for preparing once per
// order and not once per line. Throws DbError with the driver's text when the SQL is refused.
QSqlQuery prepare(Connection& c, const QString& sql)
{
    QSqlQuery q(c.database());
    if (!q.prepare(sql)) throw DbError(q.lastError().text());
    return q;
}

// Binds by position from 0, so the values must come in the order of the question marks. A failed
// statement throws, which keeps bareOrder from reaching its commit with part of an order written.
void exec(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, Sql_Bind_Value(values[i]));
    if (!q.exec()) throw DbError(q.lastError().text());
}

// The same rows and changes as the order save: the number, per line the
// match, the stock update and the purchase row.
void bareOrder(Connection& c, const QList<Order_Line>& lines)
{
    // One transaction spans the number, all the lines and the commit at the end, so the commit
    // cost is counted once per order.
    c.begin();
    QSqlQuery number = prepare(c, QStringLiteral("Select GEN_ID(S_PI_CI_ID,1) from RDB$DATABASE"));
    QSqlQuery match = prepare(c, QStringLiteral("select first 2 ID from SHANG_PIN_BIAO where UPPER(TIAO_MA)=UPPER(?) AND "
                                                "UPPER(PIN_MING)=UPPER(?) AND UPPER(DAN_WEI)=UPPER(?) AND UPPER(GUI_GE)=UPPER(?)"));
    // COALESCE lets a stock of NULL count as 0; NULL plus a quantity would stay NULL.
    QSqlQuery stock = prepare(c, QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)+? where ID=?"));
    QSqlQuery row = prepare(c, QStringLiteral("insert into JIN_HUO_BIAO (ID,PI_CI_RI_QI,ID1,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,JIN_JIA,"
                                              "SHU_LIANG,JIN_E,GONG_YING_SHANG,LEI_XING,RI_QI,JING_SHOU_REN,SHI_JIAN,GENG_XIN_KU_CUN) "
                                              "values (GEN_ID(S_JIN_HUO_BIAO_ID,1),?,?,?,?,?,?,?,?,?,?,'进货单',?,?,CURRENT_TIMESTAMP,1)"));
    // The number is drawn once, before the loop, and goes into PI_CI_RI_QI of every row. The list
    // further down groups by that column, so these rows come back as one order.
    exec(number, {});
    number.next();
    const int n = number.value(0).toInt();
    for (const Order_Line& l : lines) {
        exec(match, {l.tiaoMa, l.pinMing, l.danWei, QStringLiteral("")});
        match.next();
        const int id = match.value(0).toInt();
        // The match must run first, as it supplies the ID that the stock update and the purchase
        // row both use.
        exec(stock, {QVariant::fromValue(*l.shuLiang), id});
        // The amount is worked out here from quantity and price: 2 * 4 = 8 for the lines that main
        // builds.
        exec(row, {n, id, l.tiaoMa, l.pinMing, l.danWei, QStringLiteral(""), QVariant::fromValue(*l.jinJia),
                   QVariant::fromValue(*l.shuLiang), QVariant::fromValue(*l.shuLiang * *l.jinJia), QStringLiteral("甲"),
                   QDate::currentDate(), QStringLiteral("admin")});
    }
    c.commit();
}

} // namespace

// Makes a new database, adds 200 items, times the two ways of saving in turn, then grows the same
// purchase table and times the list over it. The order matters: the list works on the rows the
// saves left behind, plus the fill.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int orders = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
    QTextStream out(stdout);
    // Holds the database file and removes it at the end. It is declared before the connection, so
    // it is destroyed after it.
    QTemporaryDir dir;
    ConnectionParams params;
    params.database = dir.filePath(QStringLiteral("bench.fdb"));
    QString error;
    if (!Create_Delivered_Database(params, &error)) {
        out << "cannot create the database: " << error << "\n";
        return 1;
    }
    Connection c(QStringLiteral("bench"));
    if (!c.open(params, &error)) {
        out << "cannot open the database: " << error << "\n";
        return 1;
    }
    // Runs before the first insert, so the items and orders are written to the upgraded tables.
    Upgrade_Schema(c);
    QList<Order_Line> lines;
    for (int i = 0; i < Lines; ++i) {
        // The item's ID is drawn first because both the item row and the order line's id1 need it.
        const int id = Next_Generator_Id(c, QStringLiteral("SHANG_PIN_BIAO"));
        Order_Line l;
        // Padded to four digits, so each item has its own code of equal length: i = 7 gives
        // "690007". The match looks up this code together with the name and unit.
        l.tiaoMa = QStringLiteral("69%1").arg(i, 4, 10, QLatin1Char('0'));
        l.pinMing = QStringLiteral("商品%1").arg(i);
        l.danWei = QStringLiteral("个");
        l.jinJia = Currency::fromInt(4);
        l.shuLiang = Currency::fromInt(2);
        l.id1 = id;
        Sql_Exec(c, QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, JIN_JIA, KU_CUN_SHU_LIANG, "
                                   "ZHUANG_TAI) values (?,?,?,?,'',4,0,1)"),
                 {id, l.tiaoMa, l.pinMing, l.danWei});
        lines << l;
    }
    Order_Header h;
    h.supplier = QStringLiteral("甲");
    h.date = QDate::currentDate();
    h.person = QStringLiteral("admin");

    // One untimed pass of each way, so that first-use costs such as cold caches do not fall on the
    // measured orders.
    Save_Purchase_Order(c, h, lines);
    bareOrder(c, lines);
    qint64 saveNs = 0, bareNs = 0;
    QElapsedTimer t;
    // The two ways alternate on the same connection and the same lines, so both meet a table that
    // grows at the same pace.
    for (int i = 0; i < orders; ++i) {
        t.start();
        Save_Purchase_Order(c, h, lines);
        saveNs += t.nsecsElapsed();
        t.start();
        bareOrder(c, lines);
        bareNs += t.nsecsElapsed();
    }
    // Nanoseconds to milliseconds, then the mean per order.
    const double saveMs = double(saveNs) / 1e6 / orders, bareMs = double(bareNs) / 1e6 / orders;
    out << "orders: " << orders << " of " << Lines << " lines\n"
        << "order save: " << QString::number(saveMs, 'f', 2) << " ms per order\n"
        << "bare statements: " << QString::number(bareMs, 'f', 2) << " ms per order\n"
        << "ratio: " << QString::number(saveMs / bareMs, 'f', 2) << " (goal: within 1.5)\n";

    // The list: fill up to 100,000 purchase lines over many orders.
    while (Sql_Value(c, QStringLiteral("select count(*) from JIN_HUO_BIAO")).toInt() < List_Rows) bareOrder(c, lines);
    // The list query and its summary share this clause. Only MIN_RI_QI and MAX_RI_QI get values
    // below, so no other parameter may be left in it.
    const QString where = Search_Template_Where(
        QStringLiteral("WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND GONG_YING_SHANG=:GONG_YING_SHANG  AND TIAO_MA=:TIAO_MA AND CANG_KU=:CANG_KU)"),
        {{QStringLiteral("GONG_YING_SHANG"), QStringLiteral("所有供应商")}, {QStringLiteral("TIAO_MA"), QString()},
         {QStringLiteral("CANG_KU"), QString(), true, false}});
    const QString group = QStringLiteral("select PI_CI_RI_QI,GONG_YING_SHANG,SUM(SHU_LIANG) AS SHU_LIANG,SUM(JIN_E) AS JIN_E,LEI_XING,"
                                         "JING_SHOU_REN,CANG_KU,RI_QI FROM JIN_HUO_BIAO ")
                        + where + QStringLiteral(" GROUP BY PI_CI_RI_QI,GONG_YING_SHANG,LEI_XING,JING_SHOU_REN,CANG_KU,RI_QI order by PI_CI_RI_QI");
    // First and last day of the current month: one month on from the first, then one day back. The
    // rows written above carry today's date and so fall inside the range.
    const QDate from(QDate::currentDate().year(), QDate::currentDate().month(), 1), to = from.addMonths(1).addDays(-1);
    qint64 listNs = 0, bareListNs = 0;
    for (int round = 0; round < 5; ++round) {
        t.start();
        // A new query object each round, so its setup is part of the list's time.
        TZQuery q(&c);
        q.SetSQL(group);
        q.ParamByName(QStringLiteral("MIN_RI_QI"))->SetAsDateTime(QDateTime(from, QTime()));
        q.ParamByName(QStringLiteral("MAX_RI_QI"))->SetAsDateTime(QDateTime(to, QTime()));
        q.Open();
        // The totals are part of the list's time too, while the bare side runs the grouped query
        // alone.
        Sql_List_Summary(c, QStringLiteral("FROM JIN_HUO_BIAO ") + where,
                         {{QStringLiteral("MIN_RI_QI"), from}, {QStringLiteral("MAX_RI_QI"), to}}, QStringLiteral("SHU_LIANG"),
                         QStringLiteral("JIN_E"));
        listNs += t.nsecsElapsed();
        t.start();
        // The bare side binds by position, so both names become question marks. MIN_RI_QI stands
        // before MAX_RI_QI in the clause, which is why the values are given as from, to.
        QSqlQuery b = Sql_Exec(c, QString(group).replace(QStringLiteral(":MIN_RI_QI"), QStringLiteral("?")).replace(QStringLiteral(":MAX_RI_QI"), QStringLiteral("?")),
                               {from, to});
        // Reads to the end, so the bare time covers fetching every group.
        while (b.next()) {
        }
        bareListNs += t.nsecsElapsed();
    }
    // The sums cover 5 rounds in nanoseconds, so dividing by 5e6 gives the mean in milliseconds.
    out << "order list over " << List_Rows << " lines: " << QString::number(double(listNs) / 5e6, 'f', 1)
        << " ms, bare grouped query " << QString::number(double(bareListNs) / 5e6, 'f', 1) << " ms, ratio "
        << QString::number(double(listNs) / double(bareListNs), 'f', 2) << " (goal: within 2)\n";
    c.close();
    return 0;
}
