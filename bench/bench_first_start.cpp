// The first start of a new shop: creating the delivered database, then the
// upgrade of that new file at the first login, then the same upgrade on the
// database it left (every later start). Prints the times, the statements
// sent and the transactions the engine counted for each step.
// Not a test; run by hand: bench_first_start [rounds]
#include "core/connection.h"
#include "core/schema.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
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
    Set_Sql_Statement_Observer([&](const QString&, int n) { statements += n; });
    for (int round = 1; round <= rounds; ++round) {
        QTemporaryDir dir;
        ConnectionParams p;
        p.database = dir.path() + QStringLiteral("/data.db");
        QString error;
        Step create, first, later;
        QElapsedTimer t;
        statements = 0;
        t.start();
        if (!Create_Delivered_Database(p, &error, qEnvironmentVariableIsSet("BENCH_DELIVERED_ONLY") ? false : true)) {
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
            Upgrade_Schema(c);
            s->ms = double(t.nsecsElapsed()) / 1e6;
            s->statements = statements;
            s->transactions = nextTransaction(c) - before - 1;
        }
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
    return 0;
}
