// The writers' turn (core/document.h) on a Firebird server of its own, two
// shops on it: one as the upgrade leaves it, one without the turn's table
// (every rerun after a conflict then only pauses, as before the turn).
//   1. One till: a settle of a 5-line member sale, alternating between the
//      two shops: what the wait for a free turn costs a document.
//   2. Two tills (two threads, a connection each) selling the same five
//      items to the same member without a pause, on each shop in turn, two
//      rounds, each shop first once: the time, the transactions, the most
//      one sale took, and the sales refused after their last attempt.
// Prints the load (1-minute load average) with the figures.
// Not a test; run by hand: bench_till_turns [single sales] [sales a till]
#include "bare_settle.h"
#include "bench_support.h"
#include "support/fixtures.h"
#include "support/sale_line_tables.h"

#include "checkout/sale_lines.h"
#include "checkout/settle.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/document.h"
#include "core/sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTextStream>
#include <QThread>
#include <memory>

namespace {

struct Shop {
    ConnectionParams params;
    QList<int> items;
    int member = 0;
};

Shop makeShop(FirebirdServerFixture& server, const QString& file, bool turn)
{
    QString error;
    if (!server.createDatabase(file, &error)) qFatal("%s", qPrintable(error));
    Shop shop;
    shop.params = server.params(file);
    Connection c(QStringLiteral("office"));
    if (!c.open(shop.params, &error)) qFatal("%s", qPrintable(error));
    Upgrade_Schema(c);
    if (!turn) {
        // On an attachment of its own: the upgrade's statements kept on this
        // one hold the table in use.
        Connection drop(QStringLiteral("drop_turn"));
        if (!drop.open(shop.params, &error)) qFatal("%s", qPrintable(error));
        c.close();
        Sql_Exec(drop, QStringLiteral("drop table %1").arg(QLatin1String(Document_Turn_Table)));
        drop.close();
        if (!c.open(shop.params, &error)) qFatal("%s", qPrintable(error));
    }
    for (int i = 1; i <= 5; ++i) {
        const int id = Next_Generator_Id(c, QStringLiteral("SHANG_PIN_BIAO"));
        Sql_Exec(c, QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, JIN_JIA, "
                                   "KU_CUN_SHU_LIANG, XIAO_SHOU_SHU_LIANG, ZHUANG_TAI) values (?,?,?,10,4,1000000,0,1)"),
                 {id, QStringLiteral("T%1").arg(i), QStringLiteral("商品%1").arg(i)});
        shop.items << id;
    }
    shop.member = Next_Generator_Id(c, QStringLiteral("HUI_YUAN_BIAO"));
    Sql_Exec(c, QStringLiteral("insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, JI_FEN, ZHUANG_TAI) "
                               "values (?, 'VIP1', '赵六', 1000000, 0, 1)"),
             {shop.member});
    c.close();
    return shop;
}

// A cash sale of one of each item to the member.
Settle_Request memberSale(const Shop& shop)
{
    TMemDataset t;
    Bench::Fill_Sale_Lines(t, shop.items);
    Settle_Request r;
    r.payment.amounts.due = Currency::fromInt(50);
    r.payment.amounts.cash = Currency::fromInt(50);
    r.tillId = QStringLiteral("01");
    r.employee = QStringLiteral("admin");
    r.saleTime = QDateTime::currentDateTime();
    r.paymentMemberCard = QStringLiteral("VIP1");
    Settle_Sale s;
    s.lines = Read_Sale_Lines(t);
    s.memberCard = r.paymentMemberCard;
    s.memberId = shop.member;
    s.points = Currency::fromInt(50);
    s.total = r.payment.amounts.due;
    s.quantity = Currency::fromInt(5);
    s.date = r.saleTime.date();
    r.sale = s;
    return r;
}

struct Race {
    qint64 ms = 0;
    int transactions = 0;
    int most = 0;
    int refused = 0;
};

Race twoTills(const Shop& shop, int sales)
{
    Race race;
    QMutex mutex;
    auto till = [&](int n) {
        Connection c(QStringLiteral("till%1").arg(n));
        QString error;
        if (!c.open(shop.params, &error)) qFatal("%s", qPrintable(error));
        for (int i = 0; i < sales; ++i) {
            try {
                const Settle_Result r = Write_Settlement(c, memberSale(shop));
                QMutexLocker lock(&mutex);
                race.transactions += r.attempts;
                race.most = qMax(race.most, r.attempts);
            } catch (const DbError&) {
                QMutexLocker lock(&mutex);
                race.transactions += Document_Max_Attempts;
                race.most = Document_Max_Attempts;
                ++race.refused;
            }
        }
        c.close();
    };
    std::unique_ptr<QThread> a(QThread::create(till, 1)), b(QThread::create(till, 2));
    QElapsedTimer clock;
    clock.start();
    a->start();
    b->start();
    a->wait();
    b->wait();
    race.ms = clock.elapsed();
    return race;
}

QString load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').value(0)) : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int single = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    const int sales = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500;
    QTextStream out(stdout);
    // The engine's text of every conflict goes to the log: not here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            std::abort();
        }
    });

    FirebirdServerFixture server;
    QString error;
    if (!server.start(&error)) qFatal("%s", qPrintable(error));
    const Shop withTurn = makeShop(server, QStringLiteral("turn.fdb"), true);
    const Shop without = makeShop(server, QStringLiteral("no_turn.fdb"), false);

    {
        Connection a(QStringLiteral("a")), b(QStringLiteral("b"));
        if (!a.open(withTurn.params, &error) || !b.open(without.params, &error)) qFatal("%s", qPrintable(error));
        Write_Settlement(a, memberSale(withTurn));
        Write_Settlement(b, memberSale(without));
        QList<double> turnMs, plainMs;
        for (int i = 0; i < single; ++i) {
            turnMs << Times(1, [&](int) { Write_Settlement(a, memberSale(withTurn)); }).first();
            plainMs << Times(1, [&](int) { Write_Settlement(b, memberSale(without)); }).first();
        }
        out << "one till, " << single << " settles of a 5-line member sale (load " << load() << "): "
            << QString::number(Median(turnMs), 'f', 2) << " ms with the turn, " << QString::number(Median(plainMs), 'f', 2)
            << " ms without (medians)\n";
        out.flush();
        a.close();
        b.close();
    }
    // Two rounds, each shop first once.
    const std::pair<const char*, const Shop*> shops[] = {{"with the turn", &withTurn}, {"without the turn", &without}};
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 2; ++k) {
            const auto& [name, shop] = shops[(round + k) % 2];
            const Race r = twoTills(*shop, sales);
            out << "two tills, " << sales << " sales each, " << name << " (load " << load() << "): " << r.ms << " ms, "
                << r.transactions << " transactions, " << r.most << " at most for one sale, " << r.refused
                << " refused after " << Document_Max_Attempts << " attempts\n";
            out.flush();
        }
    }
    return 0;
}
