// The first start of a new shop: creating the delivered database, then the
// upgrade of that new file at the first login, then the same upgrade on the
// database it left (every later start). Prints the times, the statements
// sent and the transactions the engine counted for each step.
// Not a test; run by hand: bench_first_start [rounds]
// Against a Firebird server (the first login of a till on a new shop
// database): BENCH_SERVER=host:port BENCH_SERVER_FOLDER=<a folder the server
// writes to> BENCH_PASSWORD=<SYSDBA's> bench_first_start [rounds]; the
// database files are removed again. BENCH_PROFILE=1 lists the statements
// that took longest.
#include "core/connection.h"
#include "core/schema.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <QTextStream>

namespace {

qint64 nextTransaction(Connection& c)
{
    return Sql_Value(c, QStringLiteral("select MON$NEXT_TRANSACTION from MON$DATABASE")).toLongLong();
}

struct Step {
    double ms = 0;
    int statements = 0;
    qint64 transactions = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    int statements = 0;
    // The time from one statement to the next, by the statement's first words.
    const bool profile = qEnvironmentVariableIsSet("BENCH_PROFILE");
    QHash<QString, QPair<double, int>> spent;
    QString last;
    QElapsedTimer since;
    Set_Sql_Statement_Observer([&](const QString& sql, int n) {
        statements += n;
        if (!profile) return;
        if (!last.isEmpty()) {
            auto& s = spent[last];
            s.first += double(since.nsecsElapsed()) / 1e6;
            s.second += 1;
        }
        last = sql.simplified().left(60);
        since.restart();
    });
    const QStringList server = qEnvironmentVariable("BENCH_SERVER").split(QLatin1Char(':'));
    for (int round = 1; round <= rounds; ++round) {
        QTemporaryDir dir;
        ConnectionParams p;
        p.database = dir.path() + QStringLiteral("/data.db");
        if (server.size() == 2) {
            p.host = server[0];
            p.port = server[1].toInt();
            p.database = qEnvironmentVariable("BENCH_SERVER_FOLDER") + QStringLiteral("/bench_first_start_%1.fdb")
                             .arg(QCoreApplication::applicationPid());
            p.password = qEnvironmentVariable("BENCH_PASSWORD");
        }
        QString error;
        Step create, first, later;
        QElapsedTimer t;
        statements = 0;
        t.start();
        // On a server the delivered scripts run apart (as its administrator
        // runs them) and the upgrade at the first login.
        const bool upgraded = !qEnvironmentVariableIsSet("BENCH_DELIVERED_ONLY") && p.host.isEmpty();
        if (!Create_Delivered_Database(p, &error, upgraded)) {
            out << "create failed: " << error << "\n";
            return 1;
        }
        create.ms = double(t.nsecsElapsed()) / 1e6;
        create.statements = statements;

        Connection c;
        if (!c.open(p, &error)) {
            out << "open failed: " << error << "\n";
            return 1;
        }
        for (Step* s : {&first, &later}) {
            const qint64 before = nextTransaction(c);
            statements = 0;
            t.restart();
            Upgrade_Shop_Database(c);
            s->ms = double(t.nsecsElapsed()) / 1e6;
            s->statements = statements;
            s->transactions = nextTransaction(c) - before - 1;
        }
        c.close();
        if (!p.host.isEmpty()) QFile::remove(p.database);
        out << QStringLiteral("round %1: create %2 ms (%3 statements); first upgrade %4 ms (%5 statements, %6 "
                              "transactions); up-to-date upgrade %7 ms (%8 statements, %9 transactions); first "
                              "start total %10 ms\n")
                   .arg(round)
                   .arg(create.ms, 0, 'f', 0)
                   .arg(create.statements)
                   .arg(first.ms, 0, 'f', 0)
                   .arg(first.statements)
                   .arg(first.transactions)
                   .arg(later.ms, 0, 'f', 1)
                   .arg(later.statements)
                   .arg(later.transactions)
                   .arg(create.ms + first.ms, 0, 'f', 0);
        out.flush();
    }
    if (profile) {
        QList<QPair<double, QString>> rows;
        for (auto it = spent.cbegin(); it != spent.cend(); ++it)
            rows << qMakePair(it->first, QStringLiteral("%1 x %2").arg(it->second).arg(it.key()));
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (int i = 0; i < qMin(25, int(rows.size())); ++i)
            out << QString::number(rows[i].first, 'f', 0) << " ms  " << rows[i].second << "\n";
    }
    return 0;
}
