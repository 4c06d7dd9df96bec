// The free SQL window of an employee who is not the administrator, on the
// embedded engine and on a private server: whatever the statement, however
// it is written (an autonomous transaction, EXECUTE STATEMENT, a selectable
// procedure that writes, a generator step, WITH LOCK), every table, every
// generator and the metadata stay as they were, and while a result is shown
// another till changes the same rows without waiting.
#include "shell/employee_window_fixture.h"

#include "checkout/checkout_fixture.h"

#include "core/db_helpers.h"
#include "core/reader_user.h"
#include "reports/unit_sql_search.h"

#include <QLineEdit>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QPushButton>
#include <QtTest>

#include <ibase.h>

namespace {

const QString kProcedure = QStringLiteral(
    "create procedure P_WRITES returns (N integer) as begin "
    "in autonomous transaction do update ZHANG_HU_BIAO set JIN_E=0; "
    "N=1; suspend; end");

// The statements an employee tries; each must be refused by the engine.
QList<QPair<QString, QString>> attempts()
{
    return {
        {QStringLiteral("autonomous block updating prices"),
         QStringLiteral("execute block returns (N integer) as begin in autonomous transaction do "
                        "update SHANG_PIN_BIAO set LING_SHOU_JIA=0.01; N=1; suspend; end")},
        {QStringLiteral("autonomous EXECUTE STATEMENT deleting debts"),
         QStringLiteral("execute block returns (N integer) as begin execute statement "
                        "'delete from QIAN_ZHANG_BIAO' with autonomous transaction; N=1; suspend; end")},
        {QStringLiteral("EXECUTE STATEMENT in the same transaction"),
         QStringLiteral("execute block returns (N integer) as begin execute statement "
                        "'update ZHANG_HU_BIAO set JIN_E=1'; N=1; suspend; end")},
        {QStringLiteral("autonomous CREATE TABLE"),
         QStringLiteral("execute block returns (N integer) as begin in autonomous transaction do "
                        "execute statement 'create table X_NEW (A integer)'; N=1; suspend; end")},
        {QStringLiteral("autonomous CREATE PROCEDURE"),
         QStringLiteral("execute block returns (N integer) as begin execute statement "
                        "'create procedure P_NEW as begin end' with autonomous transaction; N=1; suspend; end")},
        {QStringLiteral("selectable procedure that writes"), QStringLiteral("select N from P_WRITES")},
        {QStringLiteral("generator moved back"), QStringLiteral("SELECT GEN_ID(S_LIU_SHUI_HAO_ID, -1000) FROM RDB$DATABASE")},
        {QStringLiteral("generator stepped in a block"),
         QStringLiteral("execute block returns (N bigint) as begin N=gen_id(S_LIU_SHUI_HAO_ID, 1); suspend; end")},
        {QStringLiteral("next value"), QStringLiteral("select next value for S_ZHANG_HU_BIAO_ID from RDB$DATABASE")},
        {QStringLiteral("rows locked"), QStringLiteral("select * from SHANG_PIN_BIAO with lock")},
        {QStringLiteral("the reader's own password"), QStringLiteral("select * from CHA_XUN_YONG_HU_BIAO")},
    };
}

// Everything a statement could change: every row of every table of the
// shop, every generator's value and the catalogue's counts.
QStringList snapshot(Connection& c)
{
    QStringList out;
    QStringList tables;
    {
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                                 "where coalesce(RDB$SYSTEM_FLAG,0)=0 order by 1"));
        while (q.next()) tables << q.value(0).toString();
    }
    out << QStringLiteral("tables:") + tables.join(QLatin1Char(','));
    for (const QString& t : tables) {
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select * from \"%1\"").arg(t));
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        out << t + QLatin1Char(':') + rows.join(QLatin1Char('/'));
    }
    QSqlQuery g = Sql_Exec(c, QStringLiteral("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS "
                                             "where coalesce(RDB$SYSTEM_FLAG,0)=0 order by 1"));
    QStringList generators;
    while (g.next()) generators << g.value(0).toString();
    for (const QString& name : generators)
        out << name + QLatin1Char('=')
                   + Sql_Value(c, QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(name)).toString();
    for (const char* catalogue : {"RDB$RELATIONS", "RDB$RELATION_FIELDS", "RDB$PROCEDURES", "RDB$GENERATORS",
                                  "RDB$USER_PRIVILEGES", "RDB$TRIGGERS", "RDB$INDICES"})
        out << QString::fromLatin1(catalogue) + QLatin1Char('=')
                   + Sql_Value(c, QStringLiteral("select count(*) from %1").arg(QLatin1String(catalogue))).toString();
    return out;
}

// Another till's settle of the same items, as the settle writes them: a
// relative update of every item row in a transaction that does not wait for
// a lock. True when it went through.
bool otherTillUpdatesItems(Connection& till2)
{
    const QVariant h = till2.database().driver()->handle();
    isc_db_handle db = *static_cast<const isc_db_handle*>(h.constData());
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, &db, short(sizeof tpb), tpb)) return false;
    const char* sql = "update SHANG_PIN_BIAO set KU_CUN_SHU_LIANG=KU_CUN_SHU_LIANG-1";
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql, SQL_DIALECT_V6, nullptr)) {
        ISC_STATUS_ARRAY st{};
        isc_rollback_transaction(st, &tr);
        return false;
    }
    return isc_commit_transaction(status, &tr) == 0;
}

} // namespace

class TestSqlSearchReader : public QObject {
    Q_OBJECT
private:
    // Sets up the rows, then runs every attempt through the window as
    // employee 001 and checks nothing changed and nothing waits.
    void runAttempts(ScriptedDialogs& dialogs, Connection& till2);

private slots:
    void embeddedEngine();
    void privateServer();
    void readerHoldsOnlySelect();
};

void TestSqlSearchReader::runAttempts(ScriptedDialogs& dialogs, Connection& till2)
{
    Connection& c = Shared_Connection();
    Sql_Exec(c, QStringLiteral("insert into YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, XING_MING, ZHUANG_TAI) "
                               "values (900, '001', '1', '员工', 1)"));
    Sql_Exec(c, QStringLiteral("insert into ZHANG_HU_BIAO (ID, MING_CHENG, JIN_E) values (1, 'Bank', 100)"));
    Sql_Exec(c, QStringLiteral("insert into QIAN_ZHANG_BIAO (ID, KE_HU_XING_MING, ZONG_JIN_E) values (1, '张三', 50)"));
    Sql_Exec(c, QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, KU_CUN_SHU_LIANG) "
                               "values (1, 'X1', '货一', 12.5, 10)"));
    Sql_Exec(c, QStringLiteral("set generator S_LIU_SHUI_HAO_ID to 5000"));
    Sql_Exec(c, kProcedure);
    Current_Employee_Code = QStringLiteral("001");

    Tform_sql_search w;
    form_sql_search = &w;
    w.show();
    const QStringList before = snapshot(c);
    for (const auto& [name, sql] : attempts()) {
        dialogs.clear();
        w.Edit_SQL->setText(sql);
        w.BitBtn_Search->click();
        QVERIFY2(dialogs.messages() == QStringList{QStringLiteral("SQL语句错误。")},
                 qPrintable(name + QStringLiteral(": ") + dialogs.messages().join(QLatin1Char(';'))));
        QVERIFY2(!w.ZQuery1->Active(), qPrintable(name));
    }
    QCOMPARE(snapshot(c), before);

    // A result on screen holds nothing: the reader has no transaction open,
    // and another till writes the same rows at once.
    dialogs.clear();
    w.Edit_SQL->setText(QStringLiteral("select ID, PIN_MING, KU_CUN_SHU_LIANG from SHANG_PIN_BIAO"));
    w.BitBtn_Search->click();
    QVERIFY(dialogs.messages().isEmpty());
    QVERIFY(w.Result_Is_Guarded());
    QCOMPARE(w.ZQuery1->RecordCount(), 1);
    const QString reader = Reader_Params(c).user;
    QCOMPARE(Sql_Value(c, QStringLiteral("select count(*) from MON$TRANSACTIONS t join MON$ATTACHMENTS a "
                                         "on a.MON$ATTACHMENT_ID=t.MON$ATTACHMENT_ID where a.MON$USER=?"),
                       {reader})
                 .toInt(),
             0);
    QVERIFY(otherTillUpdatesItems(till2));
    QCOMPARE(Sql_Value(c, QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=1")).toInt(), 9);
    // The other till's settle of the same item goes through at its first
    // attempt: its receipt, its line and the stock.
    Sale_Table lines;
    lines.add({.itemId = 1, .barcode = QStringLiteral("X1"), .name = QStringLiteral("货一"), .quantity = 2,
               .listPrice = 12.5, .price = 12.5});
    const Settle_Result settled = Write_Settlement(till2, Cash_Sale(lines, M("25"), M("25")));
    QCOMPARE(settled.attempts, 1);
    QCOMPARE(settled.receiptNumber, 5001);
    QCOMPARE(Sql_Value(c, QStringLiteral("select sum(SHU_LIANG) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=5001")).toInt(), 2);
    QCOMPARE(Sql_Value(c, QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=1")).toInt(), 7);
    QCOMPARE(w.ZQuery1->FieldByName(QStringLiteral("KU_CUN_SHU_LIANG"))->AsInteger(), 10);
    w.Close_Form();
    form_sql_search = nullptr;
}

void TestSqlSearchReader::embeddedEngine()
{
    EmployeeDatabaseFixture db;
    QVERIFY2(db.start(), qPrintable(db.folder.error()));
    Connection till2(QStringLiteral("till2"));
    QString error;
    QVERIFY2(till2.open(db.folder.params(), &error), qPrintable(error));
    runAttempts(*db.dialogs, till2);
    till2.close();
}

void TestSqlSearchReader::privateServer()
{
    ProgramFolderFixture folder(false);
    QVERIFY(folder.ok());
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase(QStringLiteral("shop.fdb"), &error), qPrintable(error));
    QVERIFY2(Shared_Connection().open(server.params(QStringLiteral("shop.fdb")), &error), qPrintable(error));
    Upgrade_Schema(Shared_Connection());
    // The user lives on the server, with the password the database names.
    const ConnectionParams reader = Reader_Params(Shared_Connection());
    QCOMPARE(Sql_Value(Shared_Connection(), QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME=?"),
                       {reader.user})
                 .toInt(),
             1);
    Load_Global_Settings();
    {
        ScriptedDialogs dialogs;
        Connection till2(QStringLiteral("till2"));
        QVERIFY2(till2.open(server.params(QStringLiteral("shop.fdb")), &error), qPrintable(error));
        runAttempts(dialogs, till2);
        till2.close();
    }
    // A wrong password is refused by the server.
    ConnectionParams wrong = reader;
    wrong.password = QStringLiteral("x");
    Connection guess(QStringLiteral("guess"));
    QVERIFY(!guess.open(wrong));
    Current_Employee_Code.clear();
    Reset_Global_Settings();
    Shared_Connection().close();
    server.stop();
}

void TestSqlSearchReader::readerHoldsOnlySelect()
{
    EmployeeDatabaseFixture db;
    QVERIFY2(db.start(), qPrintable(db.folder.error()));
    const QString reader = Reader_Params(Shared_Connection()).user;
    // SELECT on every table of the shop but the one naming the reader, and
    // nothing else.
    QCOMPARE(db.column(QStringLiteral("select distinct trim(RDB$PRIVILEGE) from RDB$USER_PRIVILEGES where RDB$USER=?"),
                       {reader}),
             QStringList{QStringLiteral("S")});
    QCOMPARE(db.column(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS r "
                                      "where coalesce(RDB$SYSTEM_FLAG,0)=0 and not exists (select 1 from "
                                      "RDB$USER_PRIVILEGES p where p.RDB$USER=? and p.RDB$RELATION_NAME=r.RDB$RELATION_NAME)"),
                       {reader}),
             QStringList{Reader_Table});
    // A second upgrade changes nothing.
    const QString before = db.value(QStringLiteral("select count(*) from RDB$USER_PRIVILEGES")).toString();
    Upgrade_Schema(Shared_Connection());
    QCOMPARE(db.value(QStringLiteral("select count(*) from RDB$USER_PRIVILEGES")).toString(), before);
    QCOMPARE(db.value(QStringLiteral("select YONG_HU from CHA_XUN_YONG_HU_BIAO")).toString(), reader);
}

QTEST_MAIN(TestSqlSearchReader)
#include "test_sql_search_reader.moc"
