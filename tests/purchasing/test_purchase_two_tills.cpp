// Two tills on one Firebird server save 100 purchase orders each of 1 unit of
// the same item at the same time: the stock rises by exactly 200 and every
// order number is unique, one number an order (an order written again after
// a conflict keeps its number).
#include "core/db_helpers.h"
#include "core/schema_upgrade.h"
#include "core/sql.h"
#include "purchasing/order_store.h"
#include "support/fixtures.h"

#include <QAtomicInt>
#include <QSet>
#include <QThread>
#include <QtTest>
#include <memory>

class TestPurchaseTwoTills : public QObject {
    Q_OBJECT
private slots:
    void sameItemFromTwoTills();
};

void TestPurchaseTwoTills::sameItemFromTwoTills()
{
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    const ConnectionParams params = server.params(QStringLiteral("shop.fdb"));
    int numbersBefore = 0;
    {
        Connection c(QStringLiteral("office"));
        QVERIFY2(c.open(params, &error), qPrintable(error));
        Upgrade_Schema(c);
        Sql_Exec(c, "insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, DAN_WEI, GUI_GE, KU_CUN_SHU_LIANG, JIN_JIA, ZHUANG_TAI) "
                    "values (1, 'T1', '可乐', '个', '', 5, 2, 1)");
        numbersBefore = Current_Generator_Id(c, QStringLiteral("PI_CI"));
        c.close();
    }
    QAtomicInt go(0);
    QStringList failures[2];
    QList<int> numbers[2];
    auto till = [&](int n) {
        Connection c(QStringLiteral("till%1").arg(n));
        QString e;
        if (!c.open(params, &e)) {
            failures[n] << e;
            return;
        }
        Order_Header h;
        h.supplier = QStringLiteral("甲");
        h.date = QDate(2026, 1, 5);
        h.person = QStringLiteral("admin");
        Order_Line l;
        l.tiaoMa = QStringLiteral("T1");
        l.pinMing = QStringLiteral("可乐");
        l.danWei = QStringLiteral("个");
        l.id1 = 1;
        l.jinJia = Currency::fromInt(2);
        l.shuLiang = Currency::fromInt(1);
        while (!go.loadAcquire()) QThread::yieldCurrentThread();
        for (int i = 0; i < 100; ++i) {
            try {
                numbers[n] << Save_Purchase_Order(c, h, {l}).orderId;
            } catch (const DbError& ex) {
                failures[n] << ex.message();
            }
        }
        c.close();
    };
    std::unique_ptr<QThread> t0(QThread::create(till, 0)), t1(QThread::create(till, 1));
    t0->start();
    t1->start();
    go.storeRelease(1);
    QVERIFY(t0->wait(600000));
    QVERIFY(t1->wait(600000));
    QVERIFY2(failures[0].isEmpty() && failures[1].isEmpty(), qPrintable((failures[0] + failures[1]).join('\n')));
    QSet<int> unique(numbers[0].begin(), numbers[0].end());
    unique.unite(QSet<int>(numbers[1].begin(), numbers[1].end()));
    QCOMPARE(unique.size(), 200);

    Connection c(QStringLiteral("check"));
    QVERIFY2(c.open(params, &error), qPrintable(error));
    QCOMPARE(Currency::fromVariant(Sql_Value(c, "select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=1")), Currency::fromInt(205));
    QCOMPARE(Sql_Value(c, "select count(*) from JIN_HUO_BIAO").toInt(), 200);
    QCOMPARE(Sql_Value(c, "select count(distinct PI_CI_RI_QI) from JIN_HUO_BIAO").toInt(), 200);
    QCOMPARE(Current_Generator_Id(c, QStringLiteral("PI_CI")), numbersBefore + 200);
    QCOMPARE(Sql_Value(c, "select count(*) from GONG_YING_SHANG_BIAO").toInt(), 1);
    c.close();
}

QTEST_MAIN(TestPurchaseTwoTills)
#include "test_purchase_two_tills.moc"
