// ctest: processors 3
// ctest: one program per function
// Two tills, two processes, one Firebird server: both sell the same item to
// the same member 500 times each, starting at the same moment. No change
// may be lost and no receipt number may repeat.
//
// Then both sell the same five items to the same member, part paid from the
// member's stored value, every sale a fresh run of the same rows: no sale may
// fail on a conflict with the other till, however long the run. The count of
// each till's sales and of the runs (each on a new database) are
// CORVANE_TWO_TILLS_SALES (300 unless set) and CORVANE_TWO_TILLS_RUNS (1).
#include "till_worker.h"

#include "core/schema_upgrade.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

class TestTwoTills : public QObject {
    Q_OBJECT
private slots:
    void sameItemFromTwoTills();
    void fiveItemsFromTwoTills();
};

namespace {

int knob(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// The "SETTLED" lines of a till's output: each receipt number with the
// transactions its sale took.
QMap<int, int> settledReceipts(const QByteArray& out)
{
    QMap<int, int> receipts;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) == "SETTLED") receipts.insert(f.value(1).toInt(), f.value(2).toInt());
    }
    return receipts;
}

} // namespace

void TestTwoTills::sameItemFromTwoTills()
{
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    Connection c(QStringLiteral("office"));
    QVERIFY2(c.open(server.params(QStringLiteral("shop.fdb")), &error), qPrintable(error));
    Upgrade_Schema(c);
    const int item = Add_Item(c, QStringLiteral("T1"), QStringLiteral("可乐"), QStringLiteral("5000"));
    const int member = Add_Member(c, QStringLiteral("VIP1"), QStringLiteral("赵六"), QStringLiteral("0"));
    const int receiptsBefore = Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO"));

    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    const QStringList args =
        Till_Worker_Arguments(server.params(QStringLiteral("shop.fdb")), 500, member, go, {{item, 1}});
    QProcess till1, till2;
    Start_Till(till1, args);
    Start_Till(till2, args);
    QVERIFY(till1.waitForStarted());
    QVERIFY(till2.waitForStarted());
    QFile(go).open(QIODevice::WriteOnly);
    // Both tills' output is read while they sell: a till whose pipe is full
    // would stop where it stands, holding what it holds.
    QTRY_VERIFY_WITH_TIMEOUT(till1.state() == QProcess::NotRunning && till2.state() == QProcess::NotRunning, 900000);
    const QByteArray out1 = till1.readAllStandardOutput(), out2 = till2.readAllStandardOutput();
    QVERIFY2(till1.exitStatus() == QProcess::NormalExit && till1.exitCode() == 0, till1.readAllStandardError().constData());
    QVERIFY2(till2.exitStatus() == QProcess::NormalExit && till2.exitCode() == 0, till2.readAllStandardError().constData());

    // What each till says it stored.
    QSet<int> printed;
    int transactions = 0;
    for (const QByteArray& line : (out1 + out2).split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) != "SETTLED") continue;
        printed.insert(f.value(1).toInt());
        transactions += f.value(2).toInt();
    }
    QCOMPARE(printed.size(), 1000);
    qInfo("1000 sales took %d transactions (the rest were retried after an update conflict)", transactions);

    // Stock and the member's counters fell and rose by exactly 1000.
    QCOMPARE(Money_Value(c, QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?"), {item}), M("4000"));
    QCOMPARE(Money_Value(c, QStringLiteral("select XIAO_SHOU_SHU_LIANG from SHANG_PIN_BIAO where ID=?"), {item}), M("1000"));
    QCOMPARE(Money_Value(c, QStringLiteral("select XIAO_FEI_CI_SHU from HUI_YUAN_BIAO where ID=?"), {member}), M("1000"));
    QCOMPARE(Money_Value(c, QStringLiteral("select XIAO_FEI_JIN_E from HUI_YUAN_BIAO where ID=?"), {member}), M("10000"));
    QCOMPARE(Money_Value(c, QStringLiteral("select JI_FEN from HUI_YUAN_BIAO where ID=?"), {member}), M("10000"));
    // Every receipt number is unique, stored once per payment and line, and
    // is the number the till printed.
    QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from ZHI_FU_BIAO")), 1000);
    QCOMPARE(Int_Value(c, QStringLiteral("select count(distinct LIU_SHUI_HAO) from ZHI_FU_BIAO")), 1000);
    QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from XIAO_SHOU_BIAO")), 1000);
    QCOMPARE(Int_Value(c, QStringLiteral("select count(distinct LIU_SHUI_HAO) from XIAO_SHOU_BIAO")), 1000);
    QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from ZHI_FU_BIAO z where not exists (select 1 from "
                                         "XIAO_SHOU_BIAO x where x.LIU_SHUI_HAO = z.LIU_SHUI_HAO)")),
             0);
    QSet<int> stored;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select LIU_SHUI_HAO from ZHI_FU_BIAO"));
    while (q.next()) stored.insert(q.value(0).toInt());
    QCOMPARE(stored, printed);
    QCOMPARE(Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO")), receiptsBefore + 1000);
    c.close();
}

void TestTwoTills::fiveItemsFromTwoTills()
{
    const int sales = knob("CORVANE_TWO_TILLS_SALES", 300);
    const int runs = knob("CORVANE_TWO_TILLS_RUNS", 1);
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    for (int run = 1; run <= runs; ++run) {
        const QString file = QStringLiteral("shop%1.fdb").arg(run);
        QVERIFY2(server.createDatabase(file, &error), qPrintable(error));
        Connection c(QStringLiteral("office"));
        QVERIFY2(c.open(server.params(file), &error), qPrintable(error));
        Upgrade_Schema(c);
        // Five items, one, two, ... five of each a sale: 15 units at 10.00.
        QList<Till_Sale_Line> lines;
        for (int i = 1; i <= 5; ++i)
            lines.append({Add_Item(c, QStringLiteral("T%1").arg(i), QStringLiteral("商品%1").arg(i), QStringLiteral("100000")), i});
        const int member = Add_Member(c, QStringLiteral("VIP1"), QStringLiteral("赵六"), QStringLiteral("100000"));
        const int receiptsBefore = Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO"));

        QTemporaryDir dir;
        const QString go = dir.filePath(QStringLiteral("go"));
        const QStringList args = Till_Worker_Arguments(server.params(file), sales, member, go, lines, 1);
        QProcess till1, till2;
        Start_Till(till1, args);
        Start_Till(till2, args);
        QVERIFY(till1.waitForStarted());
        QVERIFY(till2.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        QFile(go).open(QIODevice::WriteOnly);
        QTRY_VERIFY_WITH_TIMEOUT(till1.state() == QProcess::NotRunning && till2.state() == QProcess::NotRunning, 900000);
        const qint64 took = clock.elapsed();
        const QByteArray err1 = till1.readAllStandardError(), err2 = till2.readAllStandardError();
        QVERIFY2(till1.exitStatus() == QProcess::NormalExit && till1.exitCode() == 0, err1.constData());
        QVERIFY2(till2.exitStatus() == QProcess::NormalExit && till2.exitCode() == 0, err2.constData());
        const QMap<int, int> settled1 = settledReceipts(till1.readAllStandardOutput());
        const QMap<int, int> settled2 = settledReceipts(till2.readAllStandardOutput());
        QCOMPARE(settled1.size(), sales);
        QCOMPARE(settled2.size(), sales);
        int transactions = 0, most = 0;
        for (const QMap<int, int>* settled : {&settled1, &settled2})
            for (const int attempts : *settled) {
                transactions += attempts;
                most = qMax(most, attempts);
            }
        const int turnWaits = int((err1 + err2).count("the turn of document writers"));
        qInfo("run %d: %d sales on two tills in %lld ms, %d transactions, %d at most for one sale; %d waits for the "
              "turn cut short",
              run, 2 * sales, took, transactions, most, turnWaits);

        // Each sale: 15 units, due 150.00, points 150, 1.00 from the
        // member's stored value; every other one on credit.
        const int all = 2 * sales;
        for (const Till_Sale_Line& l : lines) {
            QCOMPARE(Money_Value(c, QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=?"), {l.itemId}),
                     Currency::fromInt(100000 - all * l.quantity));
            QCOMPARE(Money_Value(c, QStringLiteral("select XIAO_SHOU_SHU_LIANG from SHANG_PIN_BIAO where ID=?"), {l.itemId}),
                     Currency::fromInt(all * l.quantity));
        }
        const auto memberValue = [&](const char* column) {
            return Money_Value(c, QStringLiteral("select %1 from HUI_YUAN_BIAO where ID=?").arg(QLatin1String(column)), {member});
        };
        QCOMPARE(memberValue("JIN_E"), Currency::fromInt(100000 - all));
        QCOMPARE(memberValue("JI_FEN"), Currency::fromInt(150 * all));
        QCOMPARE(memberValue("XIAO_FEI_JIN_E"), Currency::fromInt(150 * all));
        QCOMPARE(memberValue("XIAO_FEI_SHU_LIANG"), Currency::fromInt(15 * all));
        QCOMPARE(memberValue("XIAO_FEI_CI_SHU"), Currency::fromInt(all));
        // Receipt numbers: one per sale, none twice, none skipped (a rerun
        // keeps its number), each with its payment, its five lines and, for
        // a credit sale, its debt.
        QSet<int> printed;
        for (const QMap<int, int>* settled : {&settled1, &settled2})
            for (auto it = settled->cbegin(); it != settled->cend(); ++it) printed.insert(it.key());
        QCOMPARE(printed.size(), all);
        QCOMPARE(Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO")), receiptsBefore + all);
        QSet<int> stored;
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select LIU_SHUI_HAO from ZHI_FU_BIAO"));
        while (q.next()) stored.insert(q.value(0).toInt());
        QCOMPARE(stored, printed);
        QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from ZHI_FU_BIAO")), all);
        QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from ZHI_FU_BIAO z where (select count(*) from XIAO_SHOU_BIAO x "
                                             "where x.LIU_SHUI_HAO = z.LIU_SHUI_HAO) <> 5")),
                 0);
        QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from XIAO_SHOU_BIAO")), 5 * all);
        QCOMPARE(Int_Value(c, QStringLiteral("select count(*) from QIAN_ZHANG_BIAO")), 2 * (sales / 2));
        QCOMPARE(Money_Value(c, QStringLiteral("select sum(CHU_ZHI_KA_JIN_E) from ZHI_FU_BIAO")), Currency::fromInt(all));
        c.close();
    }
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--till") == 0) return Run_Till_Worker(argc, argv);
    QCoreApplication app(argc, argv);
    TestTwoTills test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_two_tills.moc"
