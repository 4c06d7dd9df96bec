// Two tills in one process (a thread and a connection each) on a Firebird
// server, led by the statement log into the order of events a till meets
// when the other one sells without a pause: each time the losing till runs
// its sale again, the other till has already begun its next sale and changed
// the member's row, and commits only after the loser's new transaction has
// begun. A rerun that merely runs again loses every time until its attempts
// are used up. The loser must get through (its sale and every sale of the
// other till whole, the receipt numbers one each); on a database without the
// writers' turn it is refused with the Chinese message and nothing of its
// sale is stored.
#include "checkout_fixture.h"

#include "core/document.h"
#include "core/schema_upgrade.h"
#include "support/fixtures.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <QtTest>

namespace {

enum class Till_Role { None, Other, Loser };
thread_local Till_Role t_role = Till_Role::None;

// The events of the two tills, as their statements go out.
struct Interleaving {
    QMutex mutex;
    QWaitCondition changed;
    int otherHolds = 0;        // the other till's sales that hold the member's row
    int otherTurnWaits = 0;    // the other till's waits for the writers' turn
    int loserStarts = 0;       // the loser's runs begun
    int loserRuns = 0;         // the loser's runs about to change the member's row
    bool otherDone = false;
    bool loserDone = false;
    bool stuck = false;        // a wait of the handshake that never ended
    bool otherChanging = false;   // the other till's sale has sent its change of the member's row
    // What each side has answered already.
    int holdsUsed = 0;
    int turnWaitsUsed = 0;
    int runsUsed = 0;
    int startsUsed = 0;

    // Waits (under the lock) until ready() holds; a minute at most, then
    // the test fails instead of hanging.
    template <typename Ready> void waitUntil(Ready ready)
    {
        const QDeadlineTimer deadline(60000);
        while (!ready())
            if (!changed.wait(&mutex, deadline)) {
                stuck = true;
                return;
            }
    }

    // One more of the counted events.
    void tell(int& events)
    {
        QMutexLocker lock(&mutex);
        ++events;
        changed.wakeAll();
    }

    void observe(const QString& sql)
    {
        if (t_role == Till_Role::Other) {
            if (sql.startsWith(QLatin1String("SELECT ID FROM DAN_JU_PAI_DUI_BIAO"))) {
                tell(otherTurnWaits);
            } else if (sql.startsWith(QLatin1String("UPDATE HUI_YUAN_BIAO SET JIN_E = COALESCE(JIN_E,0) -"))) {
                // The other till changes the member's row once the loser's
                // last run is over and its next one has begun (a change
                // sent sooner could overtake the loser's last, still on
                // its way to the server).
                QMutexLocker lock(&mutex);
                waitUntil([&] { return loserStarts > startsUsed || loserDone; });
                startsUsed = loserStarts;
                otherChanging = true;
            } else if (otherChanging && sql.startsWith(QLatin1String("SELECT ID, KA_HAO"))) {
                // The member's row is changed and held (the member read
                // back next): the loser may go; this sale commits only once
                // the loser's run has begun.
                otherChanging = false;
                QMutexLocker lock(&mutex);
                ++otherHolds;
                changed.wakeAll();
                waitUntil([&] { return loserRuns > runsUsed || loserDone; });
                runsUsed = loserRuns;
            }
        } else if (t_role == Till_Role::Loser) {
            if (sql.startsWith(QLatin1String("INSERT INTO ZHI_FU_BIAO"))) {
                // A run of the loser has begun.
                tell(loserStarts);
            } else if (sql.startsWith(QLatin1String("UPDATE HUI_YUAN_BIAO SET JIN_E = COALESCE(JIN_E,0) -"))) {
                // The loser's transaction has begun. Its change of the
                // member's row goes out once the other till holds that row
                // (or, after a lost conflict, waits for the turn).
                QMutexLocker lock(&mutex);
                const bool rerun = loserRuns > 0;
                waitUntil([&] {
                    return otherHolds > holdsUsed || (rerun && otherTurnWaits > turnWaitsUsed) || otherDone;
                });
                holdsUsed = otherHolds;
                turnWaitsUsed = otherTurnWaits;
                ++loserRuns;
                changed.wakeAll();
            }
        }
    }
};

// A cash sale of one item to the member, points as its due.
Settle_Request memberSale(int item, int member)
{
    Sale_Table t;
    t.add({item, QStringLiteral("T1"), QStringLiteral("可乐"), 2, 10, 10});
    Settle_Request r = Cash_Sale(t, M("20"), M("20"));
    r.paymentMemberCard = QStringLiteral("VIP1");
    r.sale->memberCard = r.paymentMemberCard;
    r.sale->memberId = member;
    r.sale->points = M("20");
    return r;
}

// A till of its own: a thread that sells on a connection of its own; what
// refuses its sales is kept in failure. Its end is told to the other till.
QThread* tillThread(Interleaving& order, Till_Role role, const ConnectionParams& params, QString& failure,
                    const std::function<void(Connection&)>& sell)
{
    return QThread::create([&order, role, params, &failure, sell] {
        t_role = role;
        Connection till(role == Till_Role::Other ? QStringLiteral("other_till") : QStringLiteral("losing_till"));
        QString error;
        if (!till.open(params, &error)) {
            failure = error;
        } else {
            try {
                sell(till);
            } catch (const DbError& e) {
                failure = e.message();
            } catch (const Settle_Refused& e) {
                failure = e.message();
            }
            till.close();
        }
        QMutexLocker lock(&order.mutex);
        (role == Till_Role::Other ? order.otherDone : order.loserDone) = true;
        order.changed.wakeAll();
    });
}

} // namespace

class TestConflictTurn : public QObject {
    Q_OBJECT
    FirebirdServerFixture server;
private slots:
    void initTestCase();
    void loserOfEveryRace_data();
    void loserOfEveryRace();
};

void TestConflictTurn::initTestCase()
{
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
}

void TestConflictTurn::loserOfEveryRace_data()
{
    QTest::addColumn<bool>("turnTable");
    QTest::newRow("the writers' turn") << true;
    QTest::newRow("a database without the turn") << false;
}

void TestConflictTurn::loserOfEveryRace()
{
    QFETCH(bool, turnTable);
    const QString file = turnTable ? QStringLiteral("turn.fdb") : QStringLiteral("no_turn.fdb");
    QString error;
    QVERIFY2(server.createDatabase(file, &error), qPrintable(error));
    const ConnectionParams params = server.params(file);
    Connection c(QStringLiteral("office"));
    QVERIFY2(c.open(params, &error), qPrintable(error));
    Upgrade_Schema(c);
    if (!turnTable) Sql_Exec(c, QStringLiteral("drop table %1").arg(QLatin1String(Document_Turn_Table)));
    const int item = Add_Item(c, QStringLiteral("T1"), QStringLiteral("可乐"), QStringLiteral("10000"));
    const int member = Add_Member(c, QStringLiteral("VIP1"), QStringLiteral("赵六"), QStringLiteral("0"));
    const int receiptsBefore = Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO"));

    Interleaving order;
    Set_Sql_Statement_Observer([&order](const QString& sql, int) { order.observe(sql); });
    const auto unobserve = qScopeGuard([] { Set_Sql_Statement_Observer({}); });

    // The other till sells until the loser is done; the loser sells once.
    int otherSales = 0;
    QString otherFailure;
    std::unique_ptr<QThread> other(tillThread(order, Till_Role::Other, params, otherFailure, [&](Connection& till) {
        for (;;) {
            {
                QMutexLocker lock(&order.mutex);
                if (order.loserDone || order.stuck) return;
            }
            Write_Settlement(till, memberSale(item, member));
            ++otherSales;
        }
    }));
    Settle_Result loser;
    QString loserFailure;
    std::unique_ptr<QThread> losing(tillThread(order, Till_Role::Loser, params, loserFailure, [&](Connection& till) {
        loser = Write_Settlement(till, memberSale(item, member));
    }));
    QElapsedTimer clock;
    clock.start();
    other->start();
    losing->start();
    QVERIFY(losing->wait(QDeadlineTimer(240000)));
    QVERIFY(other->wait(QDeadlineTimer(240000)));
    QVERIFY2(!order.stuck, qPrintable(QStringLiteral("the tills never reached the order of events the test leads them "
                                                     "into: other till's holds %1, turn waits %2, loser's runs %3")
                                          .arg(order.otherHolds)
                                          .arg(order.otherTurnWaits)
                                          .arg(order.loserRuns)));
    QVERIFY2(otherFailure.isEmpty(), qPrintable(otherFailure));
    qInfo("the loser's sale: %d runs, %lld ms, stored after %d transactions; the other till sold %d times meanwhile",
          order.loserRuns, clock.elapsed(), loser.attempts, otherSales);

    const int sales = otherSales + (turnTable ? 1 : 0);
    if (turnTable) {
        QVERIFY2(loserFailure.isEmpty(), qPrintable(loserFailure));
        QVERIFY(loser.attempts > 1);
        QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from ZHI_FU_BIAO where LIU_SHUI_HAO = ?"), {loser.receiptNumber}), 1);
        QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from XIAO_SHOU_BIAO where LIU_SHUI_HAO = ?"), {loser.receiptNumber}), 1);
        // One number per sale, the rerun keeping its own.
        QCOMPARE(Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO")), receiptsBefore + sales);
    } else {
        // Every run lost: refused in Chinese, nothing of it stored (its
        // receipt number taken and not used).
        QCOMPARE(order.loserRuns, Document_Max_Attempts);
        QCOMPARE(loserFailure, QStringLiteral("数据正在被其他收银台修改，请稍后再试。"));
        QCOMPARE(Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO")), receiptsBefore + sales + 1);
    }
    // Every stored sale whole: two units each, 20.00 and 20 points.
    QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from ZHI_FU_BIAO")), sales);
    QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from XIAO_SHOU_BIAO")), sales);
    QCOMPARE(Money_Value(c, QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?"), {item}),
             Currency::fromInt(10000 - 2 * sales));
    QCOMPARE(Money_Value(c, QStringLiteral("select XIAO_SHOU_SHU_LIANG from SHANG_PIN_BIAO where ID=?"), {item}),
             Currency::fromInt(2 * sales));
    QCOMPARE(Money_Value(c, QStringLiteral("select XIAO_FEI_CI_SHU from HUI_YUAN_BIAO where ID=?"), {member}),
             Currency::fromInt(sales));
    QCOMPARE(Money_Value(c, QStringLiteral("select JI_FEN from HUI_YUAN_BIAO where ID=?"), {member}),
             Currency::fromInt(20 * sales));
    QCOMPARE(Money_Value(c, QStringLiteral("select XIAO_FEI_JIN_E from HUI_YUAN_BIAO where ID=?"), {member}),
             Currency::fromInt(20 * sales));
    c.close();
}

QTEST_GUILESS_MAIN(TestConflictTurn)
#include "test_conflict_turn.moc"
