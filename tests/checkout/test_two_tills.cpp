// Two tills, two processes, one Firebird server: both sell the same item to
// the same member 500 times each, starting at the same moment. No change
// may be lost and no receipt number may repeat.
#include "till_worker.h"

#include "core/schema_upgrade.h"
#include "support/fixtures.h"

#include <QTemporaryDir>
#include <QtTest>

class TestTwoTills : public QObject {
    Q_OBJECT
private slots:
    void sameItemFromTwoTills();
};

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
    QVERIFY(till1.waitForFinished(900000));
    QVERIFY(till2.waitForFinished(900000));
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

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--till") == 0) return Run_Till_Worker(argc, argv);
    QCoreApplication app(argc, argv);
    TestTwoTills test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_two_tills.moc"
