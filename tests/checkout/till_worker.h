#pragma once
// A till of its own for the tests with several tills: the test executable
// starts itself again with "--till ..." and that process settles cash sales
// on the shop database of a Firebird server in a loop, through the same
// settle routine as the payment window; every other sale is a credit sale
// (5.00 short, with its debt row). After each committed sale it prints
// "SETTLED <receipt number> <transactions run> <statements sent>" and
// flushes.
//
// With "stored:<amount>" among the lines, each sale pays that much of its
// due from the member's stored value (the rest in cash, as above).
//
// With CORVANE_TILL_STOP=<sale>:<statement> in its environment the till
// stops just before it sends the given statement (counted from 1) of the
// given sale (counted from 0 in this process): it prints "STOPPED <sale>
// <statement> <the statement's start>" and waits to be killed. A test kills
// it at a point of its choosing, not at a moment it bets on.
//
//   --till <host> <port> <database> <password> <sales> <member id or 0> <go file>
//          <item id>:<quantity> ... [stored:<amount>]
//
// The till waits until the go file exists, so that several tills start
// selling at the same moment.
#include "checkout_fixture.h"

#include "checkout/settle.h"
#include "core/connection.h"
#include "core/sql.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>
#include <cstdio>

struct Till_Sale_Line {
    int itemId = 0;
    int quantity = 1;
};

inline QStringList Till_Worker_Arguments(const ConnectionParams& p, int sales, int memberId, const QString& goFile,
                                         const QList<Till_Sale_Line>& lines, int storedValue = 0)
{
    QStringList a = {QStringLiteral("--till"), p.host, QString::number(p.port), p.database, p.password,
                     QString::number(sales), QString::number(memberId), goFile};
    for (const Till_Sale_Line& l : lines) a << QStringLiteral("%1:%2").arg(l.itemId).arg(l.quantity);
    if (storedValue > 0) a << QStringLiteral("stored:%1").arg(storedValue);
    return a;
}

// Starts a till process of this executable; with a sale and a statement
// (see above), one that stops there.
inline void Start_Till(QProcess& p, const QStringList& arguments, int stopSale = -1, int stopStatement = 0)
{
    p.setProcessChannelMode(QProcess::SeparateChannels);
    if (stopSale >= 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_TILL_STOP"), QStringLiteral("%1:%2").arg(stopSale).arg(stopStatement));
        p.setProcessEnvironment(env);
    }
    p.start(QCoreApplication::applicationFilePath(), arguments);
}

inline int Run_Till_Worker(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 9) return 2;
    ConnectionParams params;
    params.host = a[2];
    params.port = a[3].toInt();
    params.database = a[4];
    params.password = a[5];
    const int sales = a[6].toInt();
    const int memberId = a[7].toInt();
    const QString goFile = a[8];
    QList<Till_Sale_Line> lines;
    Currency stored;
    for (int i = 9; i < a.size(); ++i) {
        const QStringList parts = a[i].split(QLatin1Char(':'));
        if (parts.value(0) == QLatin1String("stored")) stored = Currency::fromInt(parts.value(1).toInt());
        else lines.append({parts.value(0).toInt(), parts.value(1).toInt()});
    }
    Connection c(QStringLiteral("till"));
    QString error;
    if (!c.open(params, &error)) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(error));
        return 3;
    }
    while (!QFile::exists(goFile)) QThread::msleep(5);

    const QStringList stop = qEnvironmentVariable("CORVANE_TILL_STOP").split(QLatin1Char(':'));
    const int stopSale = stop.size() == 2 ? stop[0].toInt() : -1;
    const int stopStatement = stop.size() == 2 ? stop[1].toInt() : 0;
    int sale = 0;
    int statements = 0;
    Set_Sql_Statement_Observer([&](const QString& sql, int) {
        ++statements;
        if (sale != stopSale || statements != stopStatement) return;
        std::printf("STOPPED %d %d %s\n", sale, statements, qPrintable(sql.simplified().left(60)));
        std::fflush(stdout);
        for (;;) QThread::sleep(60);
    });
    const auto unobserve = qScopeGuard([] { Set_Sql_Statement_Observer({}); });

    for (int n = 0; n < sales; ++n) {
        sale = n;
        statements = 0;
        Sale_Table t;
        Currency due;
        for (const Till_Sale_Line& l : lines) {
            t.add({l.itemId, QStringLiteral("T%1").arg(l.itemId), QStringLiteral("商品%1").arg(l.itemId), double(l.quantity),
                   10, 10});
            due += Currency::fromInt(10 * l.quantity);
        }
        // Every other sale is a credit sale: 5 short, owed by a debtor.
        const bool credit = n % 2 == 1;
        const Currency five = Currency::fromInt(5);
        Settle_Request r = Cash_Sale(t, due, credit ? due - five : due + five, QDateTime::currentDateTime());
        if (credit) r.debt = Settle_Debt{QStringLiteral("欠账客户"), QString(), QString(), -five};
        if (memberId > 0) {
            r.paymentMemberCard = QStringLiteral("VIP%1").arg(memberId);
            r.sale->memberCard = r.paymentMemberCard;
            r.sale->memberId = memberId;
            r.sale->points = due;
            if (!stored.isZero()) {
                r.payment.amounts.storedValue = stored;
                r.payment.amounts.cash = r.payment.amounts.cash - stored;
            }
        }
        try {
            const Settle_Result res = Write_Settlement(c, r);
            std::printf("SETTLED %d %d %d\n", res.receiptNumber, res.attempts, statements);
            std::fflush(stdout);
        } catch (const DbError& e) {
            std::fprintf(stderr, "settle: %s\n", qPrintable(e.message()));
            return 4;
        } catch (const Settle_Refused& e) {
            std::fprintf(stderr, "refused: %s\n", qPrintable(e.message()));
            return 5;
        }
    }
    c.close();
    return 0;
}
