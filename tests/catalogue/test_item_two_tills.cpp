// Two tills on one Firebird server: while the item editor of one till has an
// item open, the other till sells 2 of it; a save that changes only the name
// keeps the sale's stock change.
#include "catalogue_fixture.h"
#include "support/search_wait.h"
#include "support/window_input.h"

#include "catalogue/unit_items.h"

#include "core/schema_upgrade.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Runs the item window on the shared connection and a second connection as the other till, both on
// one temporary server database. The editor loads the item first, the sale commits next, and the
// save comes last, so the editor holds an outdated stock figure when it writes. The results are
// then read back through the second connection.
class TestItemTwoTills : public QObject {
    Q_OBJECT
private slots:
    void nameEditKeepsOtherTillsSale();
};

void TestItemTwoTills::nameEditKeepsOtherTillsSale()
{
    ProgramFolderFixture folder(false);
    QVERIFY(folder.ok());
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    QVERIFY2(Shared_Connection().open(server.params(QStringLiteral("shop.fdb")), &error), qPrintable(error));
    Upgrade_Schema(Shared_Connection());
    Install_Shipped_Files();
    Load_Global_Settings();
    ScriptedDialogs dialogs;
    Sql_Exec(Shared_Connection(), QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, JIAN_MA, KU_CUN_SHU_LIANG, "
                                                 "SHI_JIAN) VALUES (1, 'K1', '咖啡', 'kf', 5, CURRENT_TIMESTAMP)"));
    Connection till2(QStringLiteral("till2"));
    QVERIFY2(till2.open(server.params(QStringLiteral("shop.fdb")), &error), qPrintable(error));

    auto* w = new TForm_Items;
    // The list's rows are read in the background, so Locate needs that read finished to find ID 1.
    QVERIFY(Wait_For_Searches());
    QVERIFY(Show_Active(w));
    QVERIFY(w->ZQuery_SHANG_PIN_BIAO->Locate("ID", 1));
    Window_Click(w->SpeedButton_Edit);
    {
        Transaction sale(till2);
        Sql_Exec(till2, QStringLiteral("update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=KU_CUN_SHU_LIANG-2, "
                                       "XIAO_SHOU_SHU_LIANG=XIAO_SHOU_SHU_LIANG+2 where ID=1"));
        // Committed before the save: Firebird would treat the save's update of the same row as a
        // conflict with a sale still open.
        sale.commit();
    }
    w->Edit_Pin_Ming->setText(QStringLiteral("咖啡 大杯"));
    QVERIFY(w->BitBtn_SaveClick(QStringLiteral("BitBtn_Save")));
    QCOMPARE(dialogs.messages(), QStringList());
    // 5 in stock less 2 sold leaves 3; a save that wrote back the loaded quantity would give 5.
    QCOMPARE(Currency::fromVariant(Sql_Value(till2, QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=1"))),
             Currency::fromInt(3));
    // Firebird shows other connections only committed changes, so finding the new name here proves
    // the save was committed.
    QCOMPARE(Sql_Value(till2, QStringLiteral("select PIN_MING from SHANG_PIN_BIAO where ID=1")).toString(),
             QStringLiteral("咖啡 大杯"));
    // The window goes before the connection its queries use is closed.
    delete w;
    Flush_Closed_Windows();
    till2.close();
    Shared_Connection().close();
    Reset_Global_Settings();
    server.stop();
}

QTEST_MAIN(TestItemTwoTills)
#include "test_item_two_tills.moc"
