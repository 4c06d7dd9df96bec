// The free SQL window: the server's statement type decides what the
// administrator's statement is, a non-administrator runs queries only and
// they never change anything, the
// administrator's run in their own transaction, find by values, sort, and
// edit mode limited to one table with its primary key.
#include "shell/employee_window_fixture.h"

#include "core/db_helpers.h"
#include "widgets/dbgrid.h"
#include "reports/unit_sql_search.h"
#include "support/window_input.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// Every test function, and every data row of one, gets its own database from init and starts
// logged in as the ordinary employee 001; administratorRunsStatements alone switches to the
// administrator.
class TestSqlSearch : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<EmployeeDatabaseFixture> db;
    // Set by openWindow only. A test that works without the window, such as
    // statementTypesFromTheServer, never touches it, yet cleanup passes it on all the same.
    Tform_sql_search* w = nullptr;

    // The session's employee must be set before this call. A failed QVERIFY in here leaves only
    // this helper, so the test records the failure but carries on.
    void openWindow()
    {
        w = new Tform_sql_search;
        form_sql_search = w;
        QVERIFY(Show_Active(w));
    }
    // Runs the statement and waits for its rows (a non-administrator's
    // query runs off the window's thread).
    void run(const QString& sql)
    {
        w->Edit_SQL->setText(sql);
        Window_Click(w->BitBtn_Search);
        QTRY_VERIFY_WITH_TIMEOUT(!w->Statement_Running(), 30000);
    }
    // One text per account in ID order. The amount carries four decimals, so 100 reads as
    // Bank/100.0000, and the expected lists must be written that way.
    QStringList accounts() { return db->column(QStringLiteral("select MING_CHENG||'/'||JIN_E from ZHANG_HU_BIAO order by ID")); }

private slots:
    void init()
    {
        db = std::make_unique<EmployeeDatabaseFixture>();
        QVERIFY2(db->start(), qPrintable(db->folder.error()));
        db->addEmployee(2, QStringLiteral("001"));   // the delivered admin (ID 1) has the password 907
        // The two rows differ in every column. By ID Bank comes first, by amount Cash does (80
        // before 100), so the sort test can tell the orders apart; x and y each occur in one row
        // only, for the find test.
        db->exec(QStringLiteral("insert into ZHANG_HU_BIAO (ID, MING_CHENG, JIN_E, BEI_ZHU) values (1, 'Bank', 100, 'x')"));
        db->exec(QStringLiteral("insert into ZHANG_HU_BIAO (ID, MING_CHENG, JIN_E, BEI_ZHU) values (2, 'Cash', 80, 'y')"));
        db->exec(QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) values (1, 'X1', '货一')"));
        Change_Session().Employee_Code = QStringLiteral("001");
    }
    void cleanup() { End_Window_Test(w, db); }

    void statementTypesFromTheServer_data();
    void statementTypesFromTheServer();
    void nonAdministratorChangesNothing_data();
    void nonAdministratorChangesNothing();
    void writingBlockIsRefused();
    void administratorRunsStatements();
    void findSortAndEmptyTexts();
    void editModeOnlyForOneTableWithItsKey();
};

// The word select proves nothing either way: the update and the delete contain it and are no
// queries, while the last block lacks it and counts as one because it returns rows.
void TestSqlSearch::statementTypesFromTheServer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("query");
    QTest::newRow("select in capitals") << "SELECT * FROM ZHANG_HU_BIAO" << true;
    QTest::newRow("update naming select") << "update SHANG_PIN_BIAO set PIN_MING='select'" << false;
    QTest::newRow("delete with a sub-select") << "delete from ZHANG_HU_BIAO where ID in (select ID from ZHANG_HU_BIAO)" << false;
    QTest::newRow("block without rows") << "execute block as begin update ZHANG_HU_BIAO set JIN_E=1; end" << false;
    QTest::newRow("block with rows") << "execute block returns (N integer) as begin N=1; suspend; end" << true;
}

void TestSqlSearch::statementTypesFromTheServer()
{
    QFETCH(QString, sql);
    QFETCH(bool, query);
    QCOMPARE(Statement_Type_Is_Query(Statement_Type(Shared_Connection(), sql)), query);
}

void TestSqlSearch::nonAdministratorChangesNothing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    // Plain changes and DDL point the employee to the administrator, whereas a block gets the
    // message that only a query may run.
    const QString runAsAdmin = QStringLiteral("请以管理员admin登陆执行。");
    const QString onlyQueries = QStringLiteral("只能执行一条查询语句（SELECT），此语句不能执行。");
    QTest::newRow("update") << "update SHANG_PIN_BIAO set PIN_MING='select'" << runAsAdmin;
    QTest::newRow("delete") << "delete from ZHANG_HU_BIAO where ID in (select ID from ZHANG_HU_BIAO)" << runAsAdmin;
    QTest::newRow("updating block") << "execute block as begin update ZHANG_HU_BIAO set JIN_E=1; end" << onlyQueries;
    QTest::newRow("ddl") << "drop table ZHANG_HU_BIAO" << runAsAdmin;
}

void TestSqlSearch::nonAdministratorChangesNothing()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    openWindow();
    run(sql);
    QCOMPARE(db->dialogs->messages(), QStringList{message});
    // The refusal message alone would not prove that nothing ran, so both tables are read back and
    // must still hold what init inserted.
    QCOMPARE(accounts(), (QStringList{QStringLiteral("Bank/100.0000"), QStringLiteral("Cash/80.0000")}));
    QCOMPARE(db->column(QStringLiteral("select PIN_MING from SHANG_PIN_BIAO")), QStringList{QStringLiteral("货一")});
}

void TestSqlSearch::writingBlockIsRefused()
{
    openWindow();
    // A block is refused before it reaches the engine: only queries run.
    run(QStringLiteral("execute block returns (N integer) as begin update ZHANG_HU_BIAO set JIN_E=777; N=1; suspend; end"));
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("只能执行一条查询语句（SELECT），此语句不能执行。")});
    // No result may be open after the refusal, although this block declares a returned row.
    QVERIFY(!w->ZQuery1->Active());
    QCOMPARE(accounts(), (QStringList{QStringLiteral("Bank/100.0000"), QStringLiteral("Cash/80.0000")}));
    // The same window must still run a proper query after a refusal.
    run(QStringLiteral("select * from ZHANG_HU_BIAO"));
    QVERIFY(w->Result_Is_Guarded());
    QCOMPARE(w->ZQuery1->RecordCount(), 2);
    // Checked again once the window is closed, so that a change kept back until closing would show
    // as well.
    w->Close_Form();
    QCOMPARE(accounts(), (QStringList{QStringLiteral("Bank/100.0000"), QStringLiteral("Cash/80.0000")}));
}

void TestSqlSearch::administratorRunsStatements()
{
    // Replaces the 001 set by init, and does so before the window opens.
    Change_Session().Employee_Code = QStringLiteral("admin");
    openWindow();
    // A statement naming "select" is not a query: it runs.
    run(QStringLiteral("update SHANG_PIN_BIAO set PIN_MING='select'"));
    QVERIFY(db->dialogs->messages().isEmpty());
    QCOMPARE(db->column(QStringLiteral("select PIN_MING from SHANG_PIN_BIAO")), QStringList{QStringLiteral("select")});
    QVERIFY(!w->ZQuery1->Active());
    run(QStringLiteral("update NO_SUCH_TABLE set X=1"));
    run(QStringLiteral("  "));
    // Messages add up over the test. The first update left none, so the list holds the engine's
    // failure and then the blank text, in that order.
    QCOMPARE(db->dialogs->messages(), (QStringList{QStringLiteral("SQL语句错误。"), QStringLiteral("请输入SQL语句。")}));
    // The administrator's query is read off the window's thread too, unguarded.
    run(QStringLiteral("select * from ZHANG_HU_BIAO"));
    QVERIFY(!w->Result_Is_Guarded());
    QCOMPARE(w->ZQuery1->RecordCount(), 2);
}

void TestSqlSearch::findSortAndEmptyTexts()
{
    openWindow();
    run(QStringLiteral("select ID, MING_CHENG, JIN_E, BEI_ZHU from ZHANG_HU_BIAO"));
    QCOMPARE(w->ZQuery1->RecordCount(), 2);
    // A value as typed, compared with every field; quotes are plain text.
    db->dialogs->answerInput(QStringLiteral("y"));
    w->MenuItem_Find->trigger();
    QCOMPARE(w->ZQuery1->RecordCount(), 1);
    QCOMPARE(w->ZQuery1->FieldByName(QStringLiteral("MING_CHENG"))->AsString(), QStringLiteral("Cash"));
    // Pasted into a quoted condition, this text would match every row; compared as a plain value
    // it matches none, hence the count of 0.
    db->dialogs->answerInput(QStringLiteral("x' or '1'='1"));
    w->MenuItem_Find->trigger();
    QCOMPARE(w->ZQuery1->RecordCount(), 0);
    db->dialogs->answerInput(QStringLiteral("  "));
    w->MenuItem_Find->trigger();
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("输入不能为空。")});
    // A run drops the find; the sort entries sort the rows in memory.
    run(QStringLiteral("select ID, MING_CHENG, JIN_E from ZHANG_HU_BIAO"));
    QCOMPARE(w->ZQuery1->RecordCount(), 2);
    // The sort entry is looked up by object name, which ends in the field's name.
    QAction* byAmount = w->MenuItem_Sort->findChild<QAction*>(QStringLiteral("MenuItem_Sort1__JIN_E"));
    QVERIFY(byAmount);
    byAmount->trigger();
    w->ZQuery1->First();
    // Cash first also shows that amounts compare as numbers: as text, 100.0000 would come before
    // 80.0000 and Bank would lead.
    QCOMPARE(w->ZQuery1->FieldByName(QStringLiteral("MING_CHENG"))->AsString(), QStringLiteral("Cash"));
}

void TestSqlSearch::editModeOnlyForOneTableWithItsKey()
{
    openWindow();
    // Both sides of the join are the same table, so naming just one table is not enough to allow
    // editing.
    run(QStringLiteral("select a.MING_CHENG, b.JIN_E from ZHANG_HU_BIAO a join ZHANG_HU_BIAO b on a.ID=b.ID"));
    db->dialogs->answerInput(QStringLiteral("907"));
    w->MenuItem_Edit_Mode->trigger();
    QCOMPARE(db->dialogs->messages(), QStringList{QStringLiteral("只有包含主键的单表查询结果可以编辑。")});
    QVERIFY(!w->MenuItem_Edit_Mode->isChecked());
    // A single table this time, but without its key ID among the columns. The message count rises
    // from 1 to 2 because the first refusal is still listed.
    run(QStringLiteral("select MING_CHENG, JIN_E from ZHANG_HU_BIAO"));
    db->dialogs->answerInput(QStringLiteral("907"));
    w->MenuItem_Edit_Mode->trigger();
    QCOMPARE(db->dialogs->messages().size(), 2);
    QVERIFY(!w->MenuItem_Edit_Mode->isChecked());
    // A wrong password.
    run(QStringLiteral("select ID, MING_CHENG, JIN_E from ZHANG_HU_BIAO"));
    db->dialogs->answerInput(QStringLiteral("9"));
    w->MenuItem_Edit_Mode->trigger();
    QCOMPARE(db->dialogs->messages().last(), QStringLiteral("admin密码错误。"));
    QVERIFY(!w->MenuItem_Edit_Mode->isChecked());
    // Blanks around the password are ignored.
    db->dialogs->answerInput(QStringLiteral(" 907 "));
    w->MenuItem_Edit_Mode->trigger();
    QVERIFY(w->MenuItem_Edit_Mode->isChecked());
    // An ordinary run by this employee gives a guarded result, as writingBlockIsRefused shows;
    // switching edit mode on ends that.
    QVERIFY(!w->Result_Is_Guarded());
    TField* amount = w->ZQuery1->FieldByName(QStringLiteral("JIN_E"));
    // Row 1 is the second row, Cash. The edit goes through the grid's model as a user's would, and
    // accounts then finds 90 in the database itself.
    QVERIFY(w->DBGrid1->Model()->setData(w->DBGrid1->Model()->index(1, amount->Index()), QStringLiteral("90"), Qt::EditRole));
    QCOMPARE(accounts(), (QStringList{QStringLiteral("Bank/100.0000"), QStringLiteral("Cash/90.0000")}));
}

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc code must be included
// after it.
QTEST_MAIN(TestSqlSearch)
#include "test_sql_search.moc"
