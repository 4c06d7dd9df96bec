// Settling a 20-line cash sale through the checkout's settle routine,
// beside the same inserts and updates run bare in one transaction (no
// dataset, no request, the values bound directly), on a fresh embedded
// database. Prints both times per sale and their ratio; and the same settle
// on a second database that keeps no documents' marks (its marks table
// dropped), alternated with the first: what the mark (its look-up and its
// row) costs a settle.
// Not a test; run by hand: bench_settle [sales]
#include "checkout/settle.h"
#include "core/connection.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/schema.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "checkout/sale_lines.h"
#include "support/sale_line_tables.h"
#include "bare_settle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int Lines = 20;

Settle_Request request(TMemDataset& t)
{
    Settle_Request r;
    r.payment.amounts.due = Currency::fromInt(10 * Lines);
    r.payment.amounts.cash = Currency::fromInt(10 * Lines + 50);
    r.payment.change = Currency::fromInt(50);
    r.tillId = QStringLiteral("01");
    r.employee = QStringLiteral("admin");
    r.shopName = QStringLiteral("测试小店");
    r.saleTime = QDateTime::currentDateTime();
    Settle_Sale s;
    s.lines = Read_Sale_Lines(t);
    s.cashier = QStringLiteral("admin");
    s.till = QStringLiteral("01");
    s.total = r.payment.amounts.due;
    s.quantity = Currency::fromInt(Lines);
    s.date = r.saleTime.date();
    r.sale = s;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int sales = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    QTextStream out(stdout);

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
    Upgrade_Schema(c);
    QList<int> items;
    for (int i = 0; i < Lines; ++i) {
        const int id = Next_Generator_Id(c, QStringLiteral("SHANG_PIN_BIAO"));
        Sql_Exec(c, QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, JIN_JIA, "
                                   "KU_CUN_SHU_LIANG, XIAO_SHOU_SHU_LIANG) values (?,?,?,10,4,1000000,0)"),
                 {id, QStringLiteral("69%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i)});
        items << id;
    }
    // The second database: the same, keeping no marks.
    ConnectionParams unmarkedParams = params;
    unmarkedParams.database = dir.filePath(QStringLiteral("unmarked.fdb"));
    c.close();
    if (!QFile::copy(params.database, unmarkedParams.database) || !c.open(params, &error)) {
        out << "cannot copy the database: " << error << "\n";
        return 1;
    }
    Connection unmarked(QStringLiteral("unmarked"));
    if (!unmarked.open(unmarkedParams, &error)) {
        out << "cannot open the copy: " << error << "\n";
        return 1;
    }
    Sql_Exec(unmarked, QStringLiteral("DROP TABLE DAN_JU_BIAO_JI_BIAO"));
    Forget_Catalogue(unmarked);
    TMemDataset table;
    Bench::Fill_Sale_Lines(table, items);
    Bench::Bare bare;

    // Warm both ways up, then alternate them in rounds so that both see the
    // same state of the database and the machine.
    Write_Settlement(c, request(table));
    Write_Settlement(unmarked, request(table));
    bare.sale(c, items);
    qint64 settleNs = 0, bareNs = 0, unmarkedNs = 0;
    QElapsedTimer t;
    for (int i = 0; i < sales; ++i) {
        t.start();
        Write_Settlement(c, request(table));
        settleNs += t.nsecsElapsed();
        t.start();
        bare.sale(c, items);
        bareNs += t.nsecsElapsed();
        t.start();
        Write_Settlement(unmarked, request(table));
        unmarkedNs += t.nsecsElapsed();
    }
    const int marks = Sql_Value(c, QStringLiteral("select count(*) from DAN_JU_BIAO_JI_BIAO")).toInt();
    c.close();
    unmarked.close();

    const double settleMs = double(settleNs) / 1e6 / sales;
    const double bareMs = double(bareNs) / 1e6 / sales;
    const double unmarkedMs = double(unmarkedNs) / 1e6 / sales;
    out << "sales: " << sales << " of " << Lines << " lines\n"
        << "settle routine: " << QString::number(settleMs, 'f', 3) << " ms per sale\n"
        << "bare statements: " << QString::number(bareMs, 'f', 3) << " ms per sale\n"
        << "ratio: " << QString::number(settleMs / bareMs, 'f', 2) << " (goal: within 1.5)\n"
        << "settle routine without marks: " << QString::number(unmarkedMs, 'f', 3) << " ms per sale (the mark: "
        << QString::number(settleMs / unmarkedMs, 'f', 2) << "x; " << marks << " marks written)\n";
    return 0;
}
