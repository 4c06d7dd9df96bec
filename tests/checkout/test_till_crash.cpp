// A till process killed 25 times while it settles 200 sales on a Firebird
// server, each time just before a statement of a sale chosen from the test's
// seed (CORVANE_TEST_SEED replays a run): afterwards every sale in the
// database is whole (its payment row, all its lines, its stock changes, its
// member totals and, for a credit sale, its debt row) or absent.
#include "till_worker.h"

#include "core/schema_upgrade.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

class TestTillCrash : public QObject {
    Q_OBJECT
private slots:
    void killedTillLeavesWholeSales();
};

void TestTillCrash::killedTillLeavesWholeSales()
{
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    const ConnectionParams params = server.params(QStringLiteral("shop.fdb"));
    Connection c(QStringLiteral("office"));
    QVERIFY2(c.open(params, &error), qPrintable(error));
    Upgrade_Schema(c);
    const QList<Till_Sale_Line> sale = {
        {Add_Item(c, QStringLiteral("T1"), QStringLiteral("甲"), QStringLiteral("10000")), 1},
        {Add_Item(c, QStringLiteral("T2"), QStringLiteral("乙"), QStringLiteral("10000")), 2},
        {Add_Item(c, QStringLiteral("T3"), QStringLiteral("丙"), QStringLiteral("10000")), 3},
    };
    const int member = Add_Member(c, QStringLiteral("VIP1"), QStringLiteral("赵六"), QStringLiteral("0"));
    const int numbersBefore = Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO"));
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    QFile(go).open(QIODevice::WriteOnly);

    const auto settledLines = [](const QByteArray& out) {
        QList<QList<QByteArray>> lines;
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("SETTLED ")) lines << line.split(' ');
        return lines;
    };
    const int target = 200;
    auto stored = [&] { return Int_Value(c, QStringLiteral("select count(*) from ZHI_FU_BIAO")); };

    // How many statements a till sends for each of its first four sales
    // (cash and credit in turn; its first sale reads more): four sales
    // settled uncut.
    int statementsOf[4] = {0, 0, 0, 0};
    {
        QProcess till;
        Start_Till(till, Till_Worker_Arguments(params, 4, member, go, sale));
        QVERIFY(till.waitForFinished(600000));
        QVERIFY2(till.exitStatus() == QProcess::NormalExit && till.exitCode() == 0, till.readAllStandardError().constData());
        const QList<QList<QByteArray>> settled = settledLines(till.readAllStandardOutput());
        QCOMPARE(settled.size(), 4);
        for (int n = 0; n < 4; ++n) {
            statementsOf[n] = settled[n].value(3).toInt();
            QVERIFY2(statementsOf[n] > 1, "a sale sends its statements through the helpers");
        }
        qInfo("the first four sales of a till send %d, %d, %d and %d statements", statementsOf[0], statementsOf[1],
              statementsOf[2], statementsOf[3]);
    }

    // Each killed till settles a few sales, then is killed just before a
    // statement of the next one: chosen from the seed, the first time the
    // last statement of a sale (its receipt number taken, nothing committed).
    QRandomGenerator random(Test_Seed());
    int kills = 0;
    for (int round = 0; stored() < target && round < 200; ++round) {
        QProcess till;
        const QStringList arguments = Till_Worker_Arguments(params, target - stored(), member, go, sale);
        if (kills < 25 && target - stored() > 4) {
            const int settles = int(random.bounded(4));
            const int last = statementsOf[settles];
            const int statement = kills == 0 ? last : 1 + int(random.bounded(last));
            Start_Till(till, arguments, settles, statement);
            QVERIFY(till.waitForStarted());
            QByteArray out;
            QElapsedTimer guard;
            guard.start();
            while (!out.contains("STOPPED") && till.state() == QProcess::Running && guard.elapsed() < 120000) {
                till.waitForReadyRead(100);
                out += till.readAllStandardOutput();
            }
            const QByteArray context = QByteArray("stop at statement ") + QByteArray::number(statement) + " of sale "
                                       + QByteArray::number(settles) + ": " + out + till.readAllStandardError();
            QVERIFY2(out.contains("STOPPED"), context.constData());
            qInfo("killed at %s", out.mid(out.indexOf("STOPPED")).trimmed().constData());
            till.kill();
            ++kills;
        } else {
            Start_Till(till, arguments);
            QVERIFY(till.waitForStarted());
        }
        QVERIFY(till.waitForFinished(600000));
        // Count only once the server has let go of the till (a killed
        // till's attachment goes when the server sees its connection drop).
        QElapsedTimer gone;
        gone.start();
        auto others = [&] {
            return Int_Value(c, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0 "
                                               "and MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
        };
        while (others() > 0 && gone.elapsed() < 60000) QThread::msleep(20);
        QVERIFY2(others() == 0, "the server still holds the till's attachment after a minute");
        if (till.exitStatus() == QProcess::NormalExit)
            QVERIFY2(till.exitCode() == 0, till.readAllStandardError().constData());
    }
    QVERIFY(kills > 0);
    QCOMPARE(stored(), target);

    // Every payment has all three of its lines, and no line is without its
    // payment.
    QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from ZHI_FU_BIAO z where (select count(*) from XIAO_SHOU_BIAO x "
                                         "where x.LIU_SHUI_HAO = z.LIU_SHUI_HAO) <> 3")),
             0);
    QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from XIAO_SHOU_BIAO x where not exists (select 1 from "
                                         "ZHI_FU_BIAO z where z.LIU_SHUI_HAO = x.LIU_SHUI_HAO)")),
             0);
    QCOMPARE(Int_Value(c, QStringLiteral("select count(distinct LIU_SHUI_HAO) from ZHI_FU_BIAO")), target);
    // A credit sale (no change: the debt counted as cash) has exactly its
    // one debt row, a cash sale none, and no debt is without its sale.
    QVERIFY(Int_Value(c, QStringLiteral("select count(*) from QIAN_ZHANG_BIAO")) > 0);
    QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from ZHI_FU_BIAO z where (select count(*) from QIAN_ZHANG_BIAO q "
                                         "where q.YE_WU_HAO_MA = cast(z.LIU_SHUI_HAO as varchar(20)) and q.ZONG_JIN_E = -5) "
                                         "<> iif(z.ZHAO_LING_JIN_E = 0, 1, 0)")),
             0);
    QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from QIAN_ZHANG_BIAO q where not exists (select 1 from ZHI_FU_BIAO z "
                                         "where cast(z.LIU_SHUI_HAO as varchar(20)) = q.YE_WU_HAO_MA)")),
             0);
    // Each item's stock moved by exactly what its stored lines sold.
    for (const Till_Sale_Line& l : sale) {
        const Currency sold = Money_Value(c, QStringLiteral("select sum(SHU_LIANG) from XIAO_SHOU_BIAO where ID1=?"), {l.itemId});
        QCOMPARE(sold, Currency::fromInt(target * l.quantity));
        QCOMPARE(Money_Value(c, QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?"), {l.itemId}),
                 Currency::fromInt(10000) - sold);
        QCOMPARE(Money_Value(c, QStringLiteral("select XIAO_SHOU_SHU_LIANG from SHANG_PIN_BIAO where ID=?"), {l.itemId}),
                 sold);
    }
    // The member counted each stored sale once.
    QCOMPARE(Money_Value(c, QStringLiteral("select XIAO_FEI_CI_SHU from HUI_YUAN_BIAO where ID=?"), {member}),
             Currency::fromInt(target));
    QCOMPARE(Money_Value(c, QStringLiteral("select XIAO_FEI_JIN_E from HUI_YUAN_BIAO where ID=?"), {member}),
             Money_Value(c, QStringLiteral("select sum(YING_SHOU_JIN_E) from ZHI_FU_BIAO")));
    // Receipt numbers taken by transactions that never committed: kills
    // that landed inside a settlement.
    const int interrupted = Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO")) - numbersBefore - target;
    qInfo("%d kills, %d of them inside a settlement", kills, interrupted);
    QVERIFY(interrupted > 0);
    c.close();
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--till") == 0) return Run_Till_Worker(argc, argv);
    QCoreApplication app(argc, argv);
    TestTillCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_till_crash.moc"
