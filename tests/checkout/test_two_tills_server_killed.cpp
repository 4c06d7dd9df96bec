// Two tills selling through one Firebird server while the server is killed
// (SIGKILL) and started again at random moments, several runs: each till
// settles its sales one after the other on its own connection, as the
// payment window does (a settle whose outcome is not known is sent again
// with what it gave back, Settle_Earlier; a settle that failed is pressed
// again). Afterwards every sale is stored once: as many payment rows as
// distinct receipt numbers and as sales made, each receipt's lines exactly
// the lines of the one sale the till was told has that number (each sale's
// lines differ from every other's), and stock, points, spend and visits
// exact. A number handed out again by a generator that lost its step with
// the killed server, or a settle sent again that took another till's sale
// for its own, shows here as a receipt with two sales' lines, a payment
// row too many or a sale missing.
//
// Random kills seldom land where a generator loses a step that a stored
// sale holds, so each run also kills the server while both tills wait to
// commit (their receipt numbers drawn, nothing committed since the later
// one was): the generator comes back behind the number drawn last, both
// settles are sent again and stored under their numbers, and the next
// sale draws a number stored already. Every run meets that fault, checked
// by the generator read before the kill and after the start (the tills
// held from the kill until it is read: a till sending again at once would
// move it past the number it lost), and by the settles that met a number
// stored (they take the next one).
// ctest: processors 3
// ctest: one program per case
#include "checkout_fixture.h"

#include "core/db_helpers.h"
#include "core/document.h"
#include "core/schema_upgrade.h"
#include "support/fixtures.h"
#include "support/log_capture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int Items_Per_Till = 4;
constexpr int Initial_Stock = 100000;

struct Planned_Line {
    int item = 0;
    int quantity = 0;
};

// One sale of a till: its lines and what it comes to (10.00 an item).
struct Planned_Sale {
    QList<Planned_Line> lines;
    int due = 0;
};

// What a till was told of a sale it settled.
struct Settled {
    int sale = 0;
    int receiptNumber = 0;
    bool storedBefore = false;
};

// The server killed while both tills wait at their commits: armed by the
// test, the first till to reach its commit waits for the other (a few
// seconds at most), and the last one kills the server, having read the
// receipt generator.
class Kill_At_Both_Commits {
public:
    explicit Kill_At_Both_Commits(FirebirdServerFixture& server) : m_server(server)
    {
        Set_Document_Commit_Hook([this](Connection& c) { atCommit(c); });
    }
    ~Kill_At_Both_Commits() { Set_Document_Commit_Hook({}); }
    void arm()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_armed = true;
        m_waiting = 0;
        m_killed = false;
    }
    bool killed()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_killed;
    }
    // The receipt generator as it stood just before the kill.
    qint64 generatorBefore()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_generator;
    }
    // From the kill until released, the tills send nothing: the generator
    // is read after the start before a till draws from it again.
    void waitWhileHeld()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_released.wait(hold, [this] { return !m_holding; });
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_holding = false;
        }
        m_released.notify_all();
    }
    // How many tills waited at their commits when the server was killed.
    int waitingAtKill()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_waitingAtKill;
    }

private:
    void atCommit(Connection& c)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (!m_armed) return;
        if (++m_waiting < 2
            && m_met.wait_for(hold, std::chrono::seconds(3), [this] { return !m_armed; }))
            return;
        if (!m_armed) return;
        m_armed = false;
        try {
            m_generator = Sql_Value(c, QStringLiteral("select GEN_ID(S_LIU_SHUI_HAO_ID, 0) from RDB$DATABASE")).toLongLong();
        } catch (const DbError&) {
            m_generator = -1;
        }
        m_waitingAtKill = m_waiting;
        m_holding = true;
        m_server.killNow();
        m_killed = true;
        m_met.notify_all();
    }

    FirebirdServerFixture& m_server;
    std::mutex m_lock;
    std::condition_variable m_met;
    std::condition_variable m_released;
    bool m_holding = false;
    bool m_armed = false;
    int m_waiting = 0;
    int m_waitingAtKill = 0;
    bool m_killed = false;
    qint64 m_generator = 0;
};

// Till t's sale s: two lines of its own items, quantities by the sale's
// index, so that no two sales of the run have the same lines.
Planned_Sale planned(const QList<int>& items, int till, int s)
{
    Planned_Sale p;
    const int a = items[till * Items_Per_Till + s % Items_Per_Till];
    const int b = items[till * Items_Per_Till + (s + 1) % Items_Per_Till];
    p.lines << Planned_Line{a, 1 + s / Items_Per_Till} << Planned_Line{b, 1 + s};
    for (const Planned_Line& l : p.lines) p.due += 10 * l.quantity;
    return p;
}

} // namespace

class TestTwoTillsServerKilled : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sellWhileTheServerIsKilled_data();
    void sellWhileTheServerIsKilled();

private:
    quint32 m_seed = 0;
};

void TestTwoTillsServerKilled::initTestCase() { m_seed = Test_Seed(); }

void TestTwoTillsServerKilled::sellWhileTheServerIsKilled_data()
{
    QTest::addColumn<int>("run");
    QTest::newRow("run 1") << 1;
    QTest::newRow("run 2") << 2;
    QTest::newRow("run 3") << 3;
}

void TestTwoTillsServerKilled::sellWhileTheServerIsKilled()
{
    QFETCH(int, run);
    QRandomGenerator random(m_seed + quint32(run));
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.startWithDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    const ConnectionParams params = server.params(QStringLiteral("shop.fdb"));
    QList<int> items;
    QList<int> members;
    {
        Connection setup(QStringLiteral("setup"));
        QVERIFY2(setup.open(params, &error), qPrintable(error));
        Upgrade_Schema(setup);
        for (int i = 0; i < 2 * Items_Per_Till; ++i)
            items << Add_Item(setup, QStringLiteral("690%1").arg(i), QStringLiteral("商品%1").arg(i), Initial_Stock);
        for (int t = 0; t < 2; ++t) members << Add_Member(setup, QStringLiteral("VIP%1").arg(t), QStringLiteral("会员%1").arg(t), "0");
        setup.close();
    }
    constexpr int Kills = 20;
    constexpr int Sales_Per_Till = 100;

    // The requests, composed before the tills start (the line tables are
    // this thread's).
    QList<QList<Settle_Request>> requests(2);
    for (int t = 0; t < 2; ++t) {
        for (int s = 0; s < Sales_Per_Till; ++s) {
            const Planned_Sale p = planned(items, t, s);
            Sale_Table table;
            for (const Planned_Line& l : p.lines)
                table.add({l.item, QStringLiteral("T%1").arg(l.item), QStringLiteral("商品"), double(l.quantity), 10, 10});
            const Currency due = Currency::fromInt(p.due);
            Settle_Request r = Cash_Sale(table, due, due);
            r.tillId = QStringLiteral("0%1").arg(t + 1);
            r.sale->till = r.tillId;
            r.paymentMemberCard = QStringLiteral("VIP%1").arg(t);
            r.sale->memberCard = r.paymentMemberCard;
            r.sale->memberId = members[t];
            r.sale->points = due;
            requests[t] << r;
        }
    }

    // Every message of the run, from the tills' threads too.
    Log_Capture log;
    Kill_At_Both_Commits atBothCommits(server);
    // The kills at both commits: how many, and how many found the
    // generator behind where it stood before the kill.
    int bothCommitKills = 0, stepsLost = 0;
    std::atomic<int> settledSinceStart{0};
    std::atomic<bool> failed{false};
    std::mutex lock;
    QList<QList<Settled>> told(2);
    QStringList tillErrors;
    auto till = [&](int t) {
        Connection c(QStringLiteral("till%1").arg(t));
        QString openError;
        for (int tries = 0; !c.open(params, &openError); ++tries) {
            if (tries > 200) {
                std::lock_guard<std::mutex> hold(lock);
                tillErrors << openError;
                failed = true;
                return;
            }
            QThread::msleep(50);
        }
        int unknown = 0, refused = 0, failures = 0;
        for (int s = 0; s < Sales_Per_Till && !failed; ++s) {
            Settle_Request r = requests[t][s];
            for (;;) {
                atBothCommits.waitWhileHeld();
                r.saleTime = QDateTime::currentDateTime();
                try {
                    const Settle_Result res = Write_Settlement(c, r);
                    std::lock_guard<std::mutex> hold(lock);
                    told[t] << Settled{s, res.receiptNumber, res.storedBefore};
                    ++settledSinceStart;
                    break;
                } catch (const Settle_Outcome_Unknown& e) {
                    // The same settle again, as the payment window sends it.
                    r.earlier = e.earlier();
                    ++unknown;
                } catch (const Settle_Refused& e) {
                    if (e.message() != Earlier_Settle_Pending_Text) {
                        std::lock_guard<std::mutex> hold(lock);
                        tillErrors << e.message();
                        failed = true;
                        return;
                    }
                    ++refused;
                } catch (const DbError& e) {
                    // Not stored (or, after an unknown outcome, not known):
                    // pressed again a moment later.
                    if (!e.connectionLost()) {
                        std::lock_guard<std::mutex> hold(lock);
                        tillErrors << e.message();
                        failed = true;
                        return;
                    }
                    ++failures;
                }
                QThread::msleep(20);
            }
        }
        qInfo("till %d: %d settles sent again after an unknown outcome, %d told to wait, %d failed for want of a server",
              t + 1, unknown, refused, failures);
        c.close();
    };
    std::thread first(till, 0), second(till, 1);
    // The kills: each after a random count of sales since the last start
    // and a random moment within a sale.
    int kills = 0;
    QElapsedTimer took;
    took.start();
    while (kills < Kills && !failed) {
        const int after = 1 + int(random.bounded(6));
        const int start = settledSinceStart.load();
        bool done = false;
        while (settledSinceStart.load() < start + after) {
            {
                std::lock_guard<std::mutex> hold(lock);
                done = told[0].size() == Sales_Per_Till && told[1].size() == Sales_Per_Till;
            }
            if (done || failed) break;
            QThread::usleep(200);
        }
        if (done || failed) break;
        // Every fourth kill (the first among them) at both tills' commits.
        if (kills % 4 == 1) {
            atBothCommits.arm();
            QElapsedTimer waited;
            waited.start();
            while (!atBothCommits.killed() && !failed && waited.elapsed() < 30000) QThread::usleep(200);
            if (!atBothCommits.killed()) {
                std::lock_guard<std::mutex> hold(lock);
                tillErrors << QStringLiteral("the tills did not reach a commit");
                failed = true;
                break;
            }
            ++kills;
            ++bothCommitKills;
            QThread::msleep(random.bounded(300u));
            QVERIFY2(server.restart(&error), qPrintable(error));
            Connection look(QStringLiteral("look"));
            QVERIFY2(look.open(params, &error), qPrintable(error));
            const qint64 after = Current_Generator_Id(look, QStringLiteral("LIU_SHUI_HAO"));
            qInfo("kill at the commits of %d tills: the generator at %lld before, %lld after", atBothCommits.waitingAtKill(),
                  atBothCommits.generatorBefore(), after);
            if (after < atBothCommits.generatorBefore()) ++stepsLost;
            look.close();
            atBothCommits.release();
            continue;
        }
        QThread::usleep(random.bounded(8000u));
        server.killNow();
        ++kills;
        QThread::msleep(random.bounded(300u));
        QVERIFY2(server.restart(&error), qPrintable(error));
    }
    first.join();
    second.join();
    QVERIFY2(!failed, qPrintable(tillErrors.join(QStringLiteral(" | "))));
    qInfo("run %d: %d kills, %lld ms", run, kills, took.elapsed());
    QVERIFY(kills >= 3);
    QVERIFY(bothCommitKills >= 1);
    // The fault met: a step of the receipt generator lost with the server.
    qInfo("run %d: %d kills at both commits, %d with a generator step lost", run, bothCommitKills, stepsLost);
    QVERIFY(stepsLost >= 1);

    Connection c(QStringLiteral("check"));
    QVERIFY2(c.open(params, &error), qPrintable(error));
    const int sales = 2 * Sales_Per_Till;
    QCOMPARE(told[0].size() + told[1].size(), sales);
    QCOMPARE(Int_Value(c, "select count(*) from ZHI_FU_BIAO where YE_WU_LEI_XING = 0"), sales);
    QCOMPARE(Int_Value(c, "select count(distinct LIU_SHUI_HAO) from ZHI_FU_BIAO where YE_WU_LEI_XING = 0"), sales);
    // Each number told to one till for one sale, and holding that sale's
    // lines, its payment and its till.
    std::map<int, std::pair<int, int>> byNumber;
    for (int t = 0; t < 2; ++t)
        for (const Settled& s : told[t]) {
            QVERIFY2(byNumber.find(s.receiptNumber) == byNumber.end(),
                     qPrintable(QStringLiteral("receipt %1 told to two sales").arg(s.receiptNumber)));
            byNumber[s.receiptNumber] = {t, s.sale};
        }
    QMap<int, int> sold;
    for (const auto& [number, owner] : byNumber) {
        const auto [t, s] = owner;
        const Planned_Sale p = planned(items, t, s);
        QList<std::pair<int, int>> expected, stored;
        for (const Planned_Line& l : p.lines) {
            expected << std::pair{l.item, l.quantity};
            sold[l.item] += l.quantity;
        }
        QSqlQuery q = Sql_Exec(c, "select ID1, SHU_LIANG, SHOU_YIN_TAI from XIAO_SHOU_BIAO where LIU_SHUI_HAO = ?", {number});
        while (q.next()) {
            stored << std::pair{q.value(0).toInt(), qRound(Currency::fromVariant(q.value(1)).toDouble())};
            QCOMPARE(q.value(2).toString(), QStringLiteral("0%1").arg(t + 1));
        }
        std::sort(expected.begin(), expected.end());
        std::sort(stored.begin(), stored.end());
        QVERIFY2(stored == expected, qPrintable(QStringLiteral("receipt %1: lines of another sale").arg(number)));
        QCOMPARE(Money_Value(c, "select YING_SHOU_JIN_E from ZHI_FU_BIAO where LIU_SHUI_HAO = ? and YE_WU_LEI_XING = 0", {number}),
                 Currency::fromInt(p.due));
        QCOMPARE(Sql_Value(c, "select SHOU_YIN_TAI from ZHI_FU_BIAO where LIU_SHUI_HAO = ? and YE_WU_LEI_XING = 0", {number})
                     .toString(),
                 QStringLiteral("0%1").arg(t + 1));
    }
    QCOMPARE(Int_Value(c, "select count(*) from XIAO_SHOU_BIAO"), 2 * sales);
    for (const int item : items)
        QCOMPARE(Money_Value(c, "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID = ?", {item}),
                 Currency::fromInt(Initial_Stock - sold.value(item)));
    for (int t = 0; t < 2; ++t) {
        int spend = 0;
        for (int s = 0; s < Sales_Per_Till; ++s) spend += planned(items, t, s).due;
        QCOMPARE(Money_Value(c, "select JI_FEN from HUI_YUAN_BIAO where ID = ?", {members[t]}), Currency::fromInt(spend));
        QCOMPARE(Money_Value(c, "select XIAO_FEI_JIN_E from HUI_YUAN_BIAO where ID = ?", {members[t]}), Currency::fromInt(spend));
        QCOMPARE(Money_Value(c, "select XIAO_FEI_CI_SHU from HUI_YUAN_BIAO where ID = ?", {members[t]}),
                 Currency::fromInt(Sales_Per_Till));
    }
    c.close();
    // And a settle that met a number another sale was stored under: it took
    // the next.
    const qsizetype met =
        log.lines().filter(QStringLiteral("S_LIU_SHUI_HAO_ID the document wrote is stored already")).size();
    qInfo("run %d: %lld settles met a number stored", run, qint64(met));
    QVERIFY(met >= 1);
}

QTEST_MAIN(TestTwoTillsServerKilled)
#include "test_two_tills_server_killed.moc"
