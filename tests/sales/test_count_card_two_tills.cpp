// Two tills on one Firebird server take uses off the same count card: the
// second deduction, made while its window still shows the old count, is
// refused and no use is lost or taken twice.
#include "sales/unit_sales.h"

#include "core/db_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

// One process plays both tills: the sales window works on Shared_Connection, and a second named
// Connection to the same database file stands for the other till. The window's query is opened
// first, the other connection then commits its deduction, and only after that is the window's menu
// action triggered, so the action starts from an outdated row.
class TestCountCardTwoTills : public QObject {
    Q_OBJECT
private slots:
    void secondDeductionIsRefused();
};

void TestCountCardTwoTills::secondDeductionIsRefused()
{
    ProgramFolderFixture folder(false);
    QVERIFY(folder.ok());
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    QVERIFY2(Shared_Connection().open(server.params(QStringLiteral("shop.fdb")), &error), qPrintable(error));
    Upgrade_Schema(Shared_Connection());
    // Name and till number are stored before the settings load, since a till lacking them asks for
    // both at its first scan.
    Sql_Exec(Shared_Connection(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG='测试小店'");
    TIniFile(Program_Path("Privates\\cashier_id.ini")).WriteString("Cashier", "ID", "01");
    Change_Session().Employee_Code = QStringLiteral("admin");
    Load_Global_Settings();
    ScriptedDialogs dialogs;
    const int id = Next_Generator_Id("HUI_YUAN_BIAO");
    Sql_Exec(Shared_Connection(),
             "insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, JI_FEN, CI_SHU, XIAO_FEI_CI_SHU, "
             "XIAO_FEI_SHU_LIANG, XIAO_FEI_JIN_E, ZHUANG_TAI) values (?,'VIP1','赵六',0,0,5,0,0,0,1)",
             {id});
    Connection till2(QStringLiteral("till2"));
    QVERIFY2(till2.open(server.params(QStringLiteral("shop.fdb")), &error), qPrintable(error));

    {
        Tform_sales sales;
        form_sales = &sales;
        sales.show();
        sales.Edit_Card_Id->setText("VIP1");
        TZQuery* q = sales.ZQuery_HUI_YUAN_BIAO;
        q->SetSQL("select * from HUI_YUAN_BIAO where KA_HAO=:KA_HAO");
        q->ParamByName("KA_HAO")->SetAsString("VIP1");
        q->Open();

        // The other till takes 3 of the 5 uses while this window shows 5.
        {
            Transaction t(till2);
            // Check and subtraction are one statement: 5 >= 3 matches one row and leaves 2, while
            // a repeat would match none.
            QCOMPARE(Sql_Exec(till2, "UPDATE HUI_YUAN_BIAO SET CI_SHU = CI_SHU - ? WHERE ID = ? AND CI_SHU >= ?", {3, id, 3})
                         .numRowsAffected(),
                     1);
            t.commit();
        }
        // 3 is within the 5 loaded earlier but above the 2 now stored, so the loaded count alone
        // would allow it.
        dialogs.answerInput("3");
        sales.MenuItem_Reduce_Times->trigger();
        QCOMPARE(dialogs.messages(), QStringList{"扣减次数大于会员可用次数，请重新操作!"});
        // Cleared while sales still exists, so the global never points at a destroyed window.
        form_sales = nullptr;
    }
    // Subtracting twice would give -1. Writing back 5 - 3 would also give 2, so the message check
    // above is needed too.
    QCOMPARE(Sql_Value(till2, "select CI_SHU from HUI_YUAN_BIAO where ID=?", {id}).toInt(), 2);
    till2.close();
    Shared_Connection().close();
    Reset_Global_Settings();
    server.stop();
}

QTEST_MAIN(TestCountCardTwoTills)
#include "test_count_card_two_tills.moc"
