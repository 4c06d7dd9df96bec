// Inventory: a 5,000-line count sheet and a 500-line transfer saved through
// their document saves, each beside the same statements run bare in one
// transaction; and a warehouse rename over 1,000,000 sale lines (its time).
// Not a test; run by hand: bench_inventory [rounds] [sale lines]
#include "core/connection.h"
#include "core/db_helpers.h"
#include "core/schema.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "core/sql_prepared.h"
#include "inventory/stock_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Each counted item is made twice, once per warehouse, so the item table holds 10,000 rows.
constexpr int Count_Lines = 5000;
// Must not exceed Count_Lines: the transfer is filled from the first items of the same loop, and
// the report prints this constant rather than the length of the list.
constexpr int Transfer_Lines = 500;

// Wraps the amount as a Currency variant, so that it reaches the statement as money and not as a
// floating-point number.
QVariant money(Currency v) { return QVariant::fromValue(v); }

// The count sheet's rows and stock writes, bare.
void bareCount(Connection& c, const QList<Count_Line>& lines)
{
    c.begin();
    // One sheet number is drawn for the whole run and shared by its lines; each row's own ID comes
    // from the other generator, inside the insert.
    const int n = Sql_Value(c, QStringLiteral("select GEN_ID(S_PAN_DIAN_DAN_HAO_ID,1) from RDB$DATABASE")).toInt();
    Sql_Prepared row(c, QStringLiteral("insert into PAN_DIAN_BIAO (ID,DAN_HAO,ID1,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,LEI_BIE,"
                                       "HUO_HAO,PIN_PAI,YAN_SE,CHI_MA,CAI_ZHI,CHAN_DI,KU_CUN_SHU_LIANG,PAN_DIAN_SHU_LIANG,"
                                       "KU_CUN_CHA_E,LING_SHOU_JIA,JIN_E,CAO_ZUO_YUAN,CANG_KU,BEI_ZHU,RI_QI,SHI_JIAN) "
                                       "values (GEN_ID(S_PAN_DIAN_BIAO_ID,1),?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Writes the counted quantity itself, not a difference: however many rounds run, this leaves
    // the item at 99.
    Sql_Prepared stock(c, QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=? where ID=?"));
    const QString e = QStringLiteral("");
    for (const Count_Line& l : lines) {
        // The values follow the column list after ID, by position. The eight empty texts in a row
        // fill GUI_GE to CHAN_DI, the last two CANG_KU and BEI_ZHU. A column added to the insert
        // needs its value at the same place here.
        row.run({n, l.id1, l.tiaoMa, l.pinMing, l.danWei, e, e, e, e, e, e, e, e, money(l.stock), money(l.counted),
                 money(l.difference), money(l.retail), money(l.amount), QStringLiteral("admin"), e, e, QDate::currentDate(),
                 QDateTime::currentDateTime()});
        stock.run({money(l.counted), l.id1});
    }
    // Committed, not rolled back, so the cost of the commit is in the timing; the sheet table
    // therefore grows by 5,000 rows with each run.
    c.commit();
}

// The transfer's look-ups, stock moves and rows, bare.
void bareTransfer(Connection& c, const QList<Transfer_Line>& lines)
{
    c.begin();
    const int n = Sql_Value(c, QStringLiteral("select GEN_ID(S_DIAO_BO_BIAO_DAN_HAO_ID,1) from RDB$DATABASE")).toInt();
    // "first 2" is enough to tell one match from several without reading more.
    Sql_Prepared source(c, QStringLiteral("select first 2 ID, CANG_KU from SHANG_PIN_BIAO where ID=? and ZHUANG_TAI=1 "
                                          "and UPPER(CANG_KU)=UPPER(?)"));
    // The same goods in the other warehouse are found by barcode, unit and specification, since
    // the two rows have different IDs. An empty unit and a null one compare equal through
    // COALESCE.
    Sql_Prepared target(c, QStringLiteral("select first 2 ID from SHANG_PIN_BIAO where UPPER(TIAO_MA)=UPPER(?) and "
                                          "UPPER(COALESCE(DAN_WEI,''))=UPPER(?) and UPPER(COALESCE(GUI_GE,''))=UPPER(?) and "
                                          "ZHUANG_TAI=1 and UPPER(CANG_KU)=UPPER(?)"));
    // A relative change, with a null stock taken as 0: each run moves one more piece, from 100 to
    // 101 in B and from 100 to 99 in A on untouched items.
    Sql_Prepared gain(c, QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)+? where ID=?"));
    Sql_Prepared lose(c, QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=COALESCE(KU_CUN_SHU_LIANG,0)-? where ID=?"));
    Sql_Prepared row(c, QStringLiteral("insert into DIAO_BO_BIAO (ID,DAN_HAO,ID1,TIAO_MA,PIN_MING,DAN_WEI,GUI_GE,LEI_BIE,HUO_HAO,"
                                       "PIN_PAI,YAN_SE,CHI_MA,CAI_ZHI,CHAN_DI,SHU_LIANG,DAN_JIA,JIN_E,DIAO_CHU_CANG_KU,"
                                       "DIAO_RU_CANG_KU,CAO_ZUO_YUAN,BEI_ZHU,RI_QI,SHI_JIAN) "
                                       "values (GEN_ID(S_DIAO_BO_BIAO_ID,1),?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QString e = QStringLiteral("");
    for (const Transfer_Line& l : lines) {
        // Both look-ups read to their end: the source must be one row, the
        // target at most one.
        int sourceId = 0, targetId = 0;
        QSqlQuery& s = source.run({l.id1, l.from});
        while (s.next()) sourceId = s.value(0).toInt();
        // The empty text is the specification: the items are made with GUI_GE ''.
        QSqlQuery& t = target.run({l.tiaoMa, l.danWei, e, l.to});
        while (t.next()) targetId = t.value(0).toInt();
        gain.run({money(l.quantity), targetId});
        lose.run({money(l.quantity), sourceId});
        row.run({n, sourceId, l.tiaoMa, l.pinMing, l.danWei, e, e, e, e, e, e, e, e, money(l.quantity), money(l.price),
                 money(l.quantity * l.price), l.from, l.to, QStringLiteral("admin"), e, QDate::currentDate(),
                 QDateTime::currentDateTime()});
    }
    c.commit();
}

} // namespace

// Builds a new database with two warehouses and their items, times the count sheet and the
// transfer against their bare twins, prints those figures, and times the rename last. The rename
// has to come last because the sheets and transfers refer to warehouse A by name.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    const int saleLines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000000;
    QTextStream out(stdout);
    // Declared before the connection, so it is destroyed after it: the folder is removed only once
    // the connection object is gone.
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
    for (const char* w : {"A", "B"}) Add_Warehouse(c, QString::fromLatin1(w), QStringLiteral("admin"));

    // Items: each barcode in A and in B.
    QList<Count_Line> count;
    QList<Transfer_Line> transfer;
    // The 10,000 item rows go in as one transaction. The inner block ends the prepared insert
    // before the commit.
    c.begin();
    {
        Sql_Prepared item(c, QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, JIN_JIA, LING_SHOU_JIA, "
                                            "KU_CUN_SHU_LIANG, ZHUANG_TAI, CANG_KU) values (?,?,?,'个','',4,6,100,1,?)"));
        for (int i = 0; i < Count_Lines; ++i) {
            // Padded to six digits: item 7 gets 69000007, in both warehouses.
            const QString code = QStringLiteral("69%1").arg(i, 6, 10, QLatin1Char('0'));
            const int a = Next_Generator_Id(c, QStringLiteral("SHANG_PIN_BIAO"));
            item.run({a, code, QStringLiteral("商品%1").arg(i), QStringLiteral("A")});
            const int b = Next_Generator_Id(c, QStringLiteral("SHANG_PIN_BIAO"));
            item.run({b, code, QStringLiteral("商品%1").arg(i), QStringLiteral("B")});
            Count_Line l;
            // The count sheet refers to the row in A; the row in B serves only as the transfer's
            // target.
            l.id1 = a;
            l.tiaoMa = code;
            l.pinMing = QStringLiteral("商品%1").arg(i);
            l.danWei = QStringLiteral("个");
            l.cangKu = QStringLiteral("A");
            l.stock = Currency::fromInt(100);
            l.counted = Currency::fromInt(99);
            // The derived figures are set by hand and must agree: 99 counted less 100 in stock is
            // -1, and 99 at a retail price of 6 is 594.
            l.difference = Currency::fromInt(-1);
            l.retail = Currency::fromInt(6);
            l.amount = Currency::fromInt(594);
            count << l;
            if (i < Transfer_Lines) {
                Transfer_Line t;
                t.id1 = a;
                t.tiaoMa = code;
                t.pinMing = l.pinMing;
                t.danWei = l.danWei;
                t.from = QStringLiteral("A");
                t.to = QStringLiteral("B");
                t.quantity = Currency::fromInt(1);
                // The purchase price the items were inserted with, so a line's amount is 1 * 4 =
                // 4.
                t.price = Currency::fromInt(4);
                transfer << t;
            }
        }
    }
    c.commit();
    Count_Header ch;
    ch.date = QDate::currentDate();
    ch.person = QStringLiteral("admin");
    ch.warehouse = QStringLiteral("A");
    Transfer_Header th;
    th.date = QDate::currentDate();
    th.person = QStringLiteral("admin");

    // One warm-up of each, then the rounds.
    Save_Count_Sheet(c, ch, count);
    bareCount(c, count);
    Save_Transfer(c, th, transfer);
    bareTransfer(c, transfer);
    // The fastest of the alternating rounds: the machine is shared.
    qint64 countNs = 0, bareCountNs = 0, transferNs = 0, bareTransferNs = 0;
    QElapsedTimer t;
    // Zero stands for "no round yet", so the first time is taken as it is and later ones only if
    // smaller.
    auto keepMin = [](qint64& best, qint64 ns) { best = best ? qMin(best, ns) : ns; };
    // Odd rounds run the bare statements first, so neither side always meets
    // the other's old record versions.
    for (int i = 0; i < rounds; ++i) {
        for (int k = 0; k < 2; ++k) {
            t.start();
            // True for the document save. In round 0 it holds at k = 0, so the save goes first; in
            // round 1 it holds at k = 1, after the bare run. Either way each side runs once per
            // round.
            if ((k == 0) == (i % 2 == 0)) {
                Save_Count_Sheet(c, ch, count);
                keepMin(countNs, t.nsecsElapsed());
            } else {
                bareCount(c, count);
                keepMin(bareCountNs, t.nsecsElapsed());
            }
        }
        for (int k = 0; k < 2; ++k) {
            t.start();
            if ((k == 0) == (i % 2 == 0)) {
                Save_Transfer(c, th, transfer);
                keepMin(transferNs, t.nsecsElapsed());
            } else {
                bareTransfer(c, transfer);
                keepMin(bareTransferNs, t.nsecsElapsed());
            }
        }
    }
    auto ms = [](qint64 ns) { return double(ns) / 1e6; };
    // The ratios divide as double; two qint64 values would drop the fraction and turn 1.4 into 1.
    out << "rounds: " << rounds << " (fastest of each)\n"
        << "count sheet (" << Count_Lines << " lines): " << QString::number(ms(countNs), 'f', 1) << " ms, bare "
        << QString::number(ms(bareCountNs), 'f', 1) << " ms, ratio " << QString::number(double(countNs) / bareCountNs, 'f', 2)
        << " (goal: within 1.5)\n"
        << "transfer (" << Transfer_Lines << " lines): " << QString::number(ms(transferNs), 'f', 1) << " ms, bare "
        << QString::number(ms(bareTransferNs), 'f', 1) << " ms, ratio "
        << QString::number(double(transferNs) / bareTransferNs, 'f', 2) << " (goal: within 1.5)\n";
    // Shows these figures before the long fill below begins.
    out.flush();

    // The rename over the sale lines.
    Sql_Exec(c, QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                               "insert into XIAO_SHOU_BIAO (ID, CANG_KU, RI_QI) values (GEN_ID(S_XIAO_SHOU_BIAO_ID,1), "
                               "iif(mod(:i, 2) = 0, 'A', 'B'), current_date); i = i + 1; end end")
                    .arg(saleLines));
    const int id = Sql_Value(c, QStringLiteral("select ID from CANG_KU_BIAO where MING_CHENG='A'")).toInt();
    // Started after the fill and the ID look-up, so only the rename is timed. It runs once:
    // afterwards no warehouse is called A.
    t.start();
    Rename_Warehouse(c, id, QStringLiteral("A"), QStringLiteral("A2"), QStringLiteral("admin"));
    out << "warehouse rename over " << saleLines << " sale lines: " << QString::number(double(t.nsecsElapsed()) / 1e6, 'f', 0)
        << " ms\n";
    return 0;
}
