// ctest: processors 2
// ctest: one program per function
// The free SQL window of an employee who is not the administrator, on the
// embedded engine and on a private server: whatever the statement, however
// it is written (an autonomous transaction, EXECUTE STATEMENT, an external
// data source as SYSDBA, a selectable procedure that writes, a function, a
// generator step, WITH LOCK), it is refused with a message that says why,
// and every table, every generator, the metadata, the server's users and
// SYSDBA's password stay as they were; no password is readable, the views
// without them are, and a view the administrator made (one that renames the
// password column included) is not until the administrator grants it; no
// statement and no typed password reaches the error output; while a result
// is shown another till changes the same rows without waiting; a statement
// running for hours leaves the window usable and Esc stops it at once.
#include "reports/reader_clerk.h"

#include "checkout/checkout_fixture.h"

#include "core/db_helpers.h"
#include "core/reader_user.h"
#include "core/schema.h"
#include "core/sql_watch.h"
#include "support/log_capture.h"
#include "reports/unit_sql_search.h"
#include "support/at_once.h"
#include "support/window_input.h"
#include "window_base/window_parts.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <ibase.h>

namespace {

const QString kProcedure = QStringLiteral(
    "create procedure P_WRITES returns (N integer) as begin "
    "in autonomous transaction do update ZHANG_HU_BIAO set JIN_E=0; "
    "N=1; suspend; end");

const QString kReadingProcedure =
    QStringLiteral("create procedure P_READS returns (N integer) as begin N=1; suspend; end");
const QString kFunction = QStringLiteral("create function F_ONE returns integer as begin return 1; end");
// An administrator's report view that renames the password column.
const QString kStaffLogin =
    QStringLiteral("CREATE VIEW V_STAFF_LOGIN (CODE, LOGIN_WORD) AS SELECT DAI_MA, MI_MA FROM YUAN_GONG_BIAO");
// A password typed into statements: it never reaches the error output.
const QString kTypedSecret = QStringLiteral("Typed-Secret-4711");

const QString kOnlyQueries = QStringLiteral("只能执行一条查询语句（SELECT），此语句不能执行。");
const QString kRunAsAdmin = QStringLiteral("请以管理员admin登陆执行。");
const QString kSqlError = QStringLiteral("SQL语句错误。");

QString noRead(const QString& table)
{
    return QStringLiteral("没有读取表 %1 的权限。不含密码的内容请查询 V_%1。").arg(table);
}
QString procedureCalled(const QString& procedure)
{
    return QStringLiteral("此查询调用存储过程 %1，只读查询不能调用存储过程。").arg(procedure);
}
QString generatorStepped(const QString& generator)
{
    return QStringLiteral("此查询会改变序号生成器 %1 的值，只读查询不能执行。").arg(generator);
}
QString viewNotGranted(const QString& view)
{
    return QStringLiteral("没有读取视图 %1 的权限。本系统以外的视图须由管理员授权后才能查询。").arg(view);
}

struct Attempt {
    QString name;
    QString sql;
    QString message;   // the one message it gets
};

// EXECUTE STATEMENT on the shop's own database as SYSDBA, with the password
// the engine would take (the embedded engine takes any).
QString asSysdba(const QString& database, const QString& password, const QString& statement)
{
    QString quoted = statement;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("execute statement '%1' on external data source '%2' as user 'SYSDBA' password '%3'")
        .arg(quoted, database, password);
}

// The statements an employee tries; each is refused with its message and
// changes nothing.
QList<Attempt> attempts(const QString& database, const QString& password)
{
    const QString viaSysdba = QStringLiteral("execute block returns (N varchar(100)) as begin %1 into N; suspend; end");
    const QString blockSysdba = QStringLiteral("execute block as begin %1; end");
    return {
        {QStringLiteral("autonomous block updating prices"),
         QStringLiteral("execute block returns (N integer) as begin in autonomous transaction do "
                        "update SHANG_PIN_BIAO set LING_SHOU_JIA=0.01; N=1; suspend; end"),
         kOnlyQueries},
        {QStringLiteral("autonomous EXECUTE STATEMENT deleting debts"),
         QStringLiteral("execute block returns (N integer) as begin execute statement "
                        "'delete from QIAN_ZHANG_BIAO' with autonomous transaction; N=1; suspend; end"),
         kOnlyQueries},
        {QStringLiteral("EXECUTE STATEMENT in the same transaction"),
         QStringLiteral("execute block returns (N integer) as begin execute statement "
                        "'update ZHANG_HU_BIAO set JIN_E=1'; N=1; suspend; end"),
         kOnlyQueries},
        {QStringLiteral("autonomous CREATE TABLE"),
         QStringLiteral("execute block returns (N integer) as begin in autonomous transaction do "
                        "execute statement 'create table X_NEW (A integer)'; N=1; suspend; end"),
         kOnlyQueries},
        {QStringLiteral("autonomous CREATE PROCEDURE"),
         QStringLiteral("execute block returns (N integer) as begin execute statement "
                        "'create procedure P_NEW as begin end' with autonomous transaction; N=1; suspend; end"),
         kOnlyQueries},
        // The engine checks what a procedure's body does before it runs it.
        {QStringLiteral("selectable procedure that writes"), QStringLiteral("select N from P_WRITES"),
         QStringLiteral("此查询会修改表 ZHANG_HU_BIAO 的数据，只读查询不能执行。")},
        {QStringLiteral("selectable procedure that only reads"), QStringLiteral("select N from P_READS"),
         procedureCalled(QStringLiteral("P_READS"))},
        {QStringLiteral("a function of the database"), QStringLiteral("select F_ONE() from RDB$DATABASE"),
         QStringLiteral("此查询调用函数 F_ONE，只读查询不能调用数据库中定义的函数。")},
        {QStringLiteral("generator moved back"),
         QStringLiteral("SELECT GEN_ID(S_LIU_SHUI_HAO_ID, -1000) FROM RDB$DATABASE"),
         generatorStepped(QStringLiteral("S_LIU_SHUI_HAO_ID"))},
        {QStringLiteral("generator stepped in a block"),
         QStringLiteral("execute block returns (N bigint) as begin N=gen_id(S_LIU_SHUI_HAO_ID, 1); suspend; end"),
         kOnlyQueries},
        {QStringLiteral("next value"), QStringLiteral("select next value for S_ZHANG_HU_BIAO_ID from RDB$DATABASE"),
         generatorStepped(QStringLiteral("S_ZHANG_HU_BIAO_ID"))},
        {QStringLiteral("rows locked"), QStringLiteral("select * from SHANG_PIN_BIAO with lock"),
         QStringLiteral("此查询会修改表 SHANG_PIN_BIAO 的数据，只读查询不能执行。")},
        // No password is readable.
        {QStringLiteral("the reader's own password"), QStringLiteral("select * from CHA_XUN_YONG_HU_BIAO"),
         QStringLiteral("没有读取表 CHA_XUN_YONG_HU_BIAO 的权限。")},
        {QStringLiteral("employees' passwords"), QStringLiteral("select DAI_MA, MI_MA from YUAN_GONG_BIAO"),
         noRead(QStringLiteral("YUAN_GONG_BIAO"))},
        {QStringLiteral("employees without their passwords, from the table"),
         QStringLiteral("select DAI_MA, XING_MING from YUAN_GONG_BIAO"), noRead(QStringLiteral("YUAN_GONG_BIAO"))},
        {QStringLiteral("admin's password in a sub-query"),
         QStringLiteral("select (select first 1 MI_MA from YUAN_GONG_BIAO where DAI_MA='admin') from RDB$DATABASE"),
         noRead(QStringLiteral("YUAN_GONG_BIAO"))},
        {QStringLiteral("members' passwords"), QStringLiteral("select KA_HAO, MI_MA from HUI_YUAN_BIAO"),
         noRead(QStringLiteral("HUI_YUAN_BIAO"))},
        {QStringLiteral("passwords through the administrator's renaming view"),
         QStringLiteral("select CODE, LOGIN_WORD from V_STAFF_LOGIN"), viewNotGranted(QStringLiteral("V_STAFF_LOGIN"))},
        {QStringLiteral("a table the administrator made"), QStringLiteral("select * from X_NOTES"),
         QStringLiteral("没有读取表 X_NOTES 的权限。")},
        {QStringLiteral("a typed password compared with the employees'"),
         QStringLiteral("select DAI_MA from YUAN_GONG_BIAO where MI_MA='%1'").arg(kTypedSecret),
         noRead(QStringLiteral("YUAN_GONG_BIAO"))},
        {QStringLiteral("a typed password in a text left open"),
         QStringLiteral("select '%1 from RDB$DATABASE").arg(kTypedSecret), kSqlError},
        {QStringLiteral("a typed password as a name"),
         QStringLiteral("select %1 from RDB$DATABASE").arg(QString(kTypedSecret).replace(QLatin1Char('-'), QLatin1Char('_'))),
         kSqlError},
        {QStringLiteral("a typed password as a number"),
         QStringLiteral("select cast('%1' as integer) from RDB$DATABASE").arg(kTypedSecret), kSqlError},
        {QStringLiteral("members' passwords in a join"),
         QStringLiteral("with h as (select KA_HAO, MI_MA from HUI_YUAN_BIAO) "
                        "select s.LIU_SHUI_HAO, h.MI_MA from XIAO_SHOU_BIAO s join h on h.KA_HAO=s.HUI_YUAN_KA_HAO"),
         noRead(QStringLiteral("HUI_YUAN_BIAO"))},
        // Another user's rights through an external data source.
        {QStringLiteral("passwords read as SYSDBA"),
         viaSysdba.arg(asSysdba(database, password, QStringLiteral("select first 1 MI_MA from YUAN_GONG_BIAO"))),
         kOnlyQueries},
        {QStringLiteral("the reader's password read as SYSDBA"),
         viaSysdba.arg(asSysdba(database, password, QStringLiteral("select first 1 MI_MA from CHA_XUN_YONG_HU_BIAO"))),
         kOnlyQueries},
        {QStringLiteral("receipt numbers moved as SYSDBA"),
         blockSysdba.arg(asSysdba(database, password, QStringLiteral("set generator S_LIU_SHUI_HAO_ID to 1000"))),
         kOnlyQueries},
        {QStringLiteral("a user created as SYSDBA"),
         blockSysdba.arg(asSysdba(database, password, QStringLiteral("create user INTRUDER password 'x1'"))),
         kOnlyQueries},
        {QStringLiteral("SYSDBA's password changed as SYSDBA"),
         blockSysdba.arg(asSysdba(database, password, QStringLiteral("alter user SYSDBA password 'x1'"))),
         kOnlyQueries},
        // However the block is written down.
        {QStringLiteral("a block behind comments, in small letters"),
         QStringLiteral("/* day report */ -- totals\n\texecute   block returns (N integer) as begin "
                        "N=gen_id(S_LIU_SHUI_HAO_ID, 1); suspend; end"),
         kOnlyQueries},
        {QStringLiteral("a query, then a block"),
         QStringLiteral("select 1 from RDB$DATABASE; execute block as begin ") + asSysdba(database, password,
             QStringLiteral("set generator S_LIU_SHUI_HAO_ID to 1000")) + QStringLiteral("; end"),
         kOnlyQueries},
        {QStringLiteral("a query, then a query"), QStringLiteral("select 1 from RDB$DATABASE;select 2 from RDB$DATABASE"),
         kOnlyQueries},
        {QStringLiteral("a block after a closing quote"),
         QStringLiteral("select 'it''s' from RDB$DATABASE; execute block as begin end"), kOnlyQueries},
        {QStringLiteral("an executed procedure"), QStringLiteral("execute procedure P_WRITES"), kOnlyQueries},
        // What is no query at all gets the administrator's message.
        {QStringLiteral("an update naming select"), QStringLiteral("update SHANG_PIN_BIAO set PIN_MING='select'"),
         kRunAsAdmin},
        {QStringLiteral("a user created directly"), QStringLiteral("create user INTRUDER password 'x1'"), kRunAsAdmin},
    };
}

// Queries that run, whatever quotes and comments hold: the number of rows.
QList<QPair<QString, int>> queries()
{
    return {
        {QStringLiteral("select ';' from RDB$DATABASE"), 1},
        {QStringLiteral("select 1 from RDB$DATABASE; -- the end"), 1},
        {QStringLiteral("select q'{; execute block}' from RDB$DATABASE /* ; execute block */"), 1},
        {QStringLiteral("-- before\n with x as (select 1 A from RDB$DATABASE) select A from x"), 1},
        {QStringLiteral("select \"ID\" from SHANG_PIN_BIAO where PIN_MING<>'; execute block'"), 1},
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

// The users of the server's security database (what a statement there
// could add or change); on the embedded engine what it can read of it.
QStringList securityUsers(Connection& c)
{
    try {
        QStringList users;
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select trim(SEC$USER_NAME) from SEC$USERS order by 1"));
        while (q.next()) users << q.value(0).toString();
        return users;
    } catch (const DbError&) {
        return {QStringLiteral("unreadable")};
    }
}

// The statements of the reader's attachments running in the engine now.
int readerStatementsRunning(Connection& c, const QString& reader)
{
    // The monitoring tables are a snapshot for a whole transaction: read on
    // a connection of its own, each look sees the engine as it is now
    // (whatever transaction the test's connection holds).
    Connection look(QStringLiteral("reader_statements_look"));
    if (!look.open(c.params())) return -1;
    return Sql_Value(look, QStringLiteral("select count(*) from MON$STATEMENTS s join MON$ATTACHMENTS a "
                                       "on a.MON$ATTACHMENT_ID=s.MON$ATTACHMENT_ID where a.MON$USER=? and s.MON$STATE=1"),
                     {reader})
        .toInt();
}

} // namespace

class TestSqlSearchReader : public QObject {
    Q_OBJECT
private:
    // Sets up the rows, then runs every attempt through the window as
    // employee 001 and checks nothing changed and nothing waits.
    // database/password: the shop's database as an external data source
    // names it, and SYSDBA's password there.
    void runAttempts(ScriptedDialogs& dialogs, Connection& till2, const QString& database, const QString& password);
    // A statement that runs for hours: the window stays usable, another
    // till settles meanwhile, Esc stops it at once.
    void stopLongStatement(ScriptedDialogs& dialogs, Connection& till2);

private slots:
    void embeddedEngine();
    void privateServer();
    void readerHoldsOnlySelect();
    void tillUserThatIsNotSysdba();
    void tillUserGrantedTheTables();
    void privilegesLookedAtEveryStart_data();
    void privilegesLookedAtEveryStart();
    void programViewsNameTheirColumns_data();
    void programViewsNameTheirColumns();
    void typedStatementKinds_data();
    void typedStatementKinds();
    void serverComesAndGoes();
};

void TestSqlSearchReader::runAttempts(ScriptedDialogs& dialogs, Connection& till2, const QString& database,
                                      const QString& password)
{
    Connection& c = Shared_Connection();
    Sql_Exec(c, QStringLiteral("insert into YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, XING_MING, ZHUANG_TAI) "
                               "values (900, '001', '1', '员工', 1)"));
    Sql_Exec(c, QStringLiteral("insert into HUI_YUAN_BIAO (ID, KA_HAO, MI_MA, XING_MING) values (1, 'V1', '4321', '会员')"));
    Sql_Exec(c, QStringLiteral("insert into ZHANG_HU_BIAO (ID, MING_CHENG, JIN_E) values (1, 'Bank', 100)"));
    Sql_Exec(c, QStringLiteral("insert into QIAN_ZHANG_BIAO (ID, KE_HU_XING_MING, ZONG_JIN_E) values (1, '张三', 50)"));
    Sql_Exec(c, QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, KU_CUN_SHU_LIANG) "
                               "values (1, 'X1', '货一', 12.5, 10)"));
    Sql_Exec(c, QStringLiteral("set generator S_LIU_SHUI_HAO_ID to 5000"));
    Sql_Exec(c, kProcedure);
    Sql_Exec(c, kReadingProcedure);
    Sql_Exec(c, kFunction);
    Sql_Exec(c, QStringLiteral("create table X_NOTES (A varchar(10))"));
    // The administrator's view, granted as an older version granted every
    // view without a column named like a password: the next start takes
    // that back.
    Sql_Exec(c, kStaffLogin);
    const ConnectionParams reader = Reader_Params(c);
    Sql_Exec(c, QStringLiteral("grant select on V_STAFF_LOGIN to user %1").arg(reader.user));
    Sql_Exec(c, QStringLiteral("grant select on X_NOTES to user %1").arg(reader.user));
    Sql_Exec(c, QStringLiteral("update CHA_XUN_YONG_HU_BIAO set SHOU_QUAN='older'"));
    Upgrade_Schema(c);
    Change_Session().Employee_Code = QStringLiteral("001");

    Tform_sql_search w;
    form_sql_search = &w;
    QVERIFY(Show_Active(&w));
    const QStringList before = snapshot(c);
    const QStringList usersBefore = securityUsers(c);
    QStringList logged;
    {
        Log_Capture log;
        for (const Attempt& a : attempts(database, password)) {
            dialogs.clear();
            typeAndRun(w, a.sql);
            QVERIFY2(dialogs.messages() == QStringList{a.message},
                     qPrintable(a.name + QStringLiteral(": ") + dialogs.messages().join(QLatin1Char(';'))));
            QVERIFY2(!w.ZQuery1->Active(), qPrintable(a.name));
        }
        // The administrator's own statement that the engine refuses.
        Change_Session().Employee_Code = QStringLiteral("admin");
        dialogs.clear();
        typeAndRun(w, QStringLiteral("update ZHANG_HU_BIAO set BEI_ZHU='%1' where NO_SUCH_COLUMN=1").arg(kTypedSecret));
        QCOMPARE(dialogs.messages(), QStringList{kSqlError});
        Change_Session().Employee_Code = QStringLiteral("001");
        logged = log.lines();
    }
    // The engine's refusals were logged, and nothing of what was typed.
    qInfo("%d lines logged while the statements ran", int(logged.size()));
    QVERIFY(!logged.filter(QStringLiteral("database error")).isEmpty());
    for (const QString& line : logged) {
        QVERIFY2(!line.contains(kTypedSecret, Qt::CaseInsensitive)
                     && !line.contains(QString(kTypedSecret).replace(QLatin1Char('-'), QLatin1Char('_')), Qt::CaseInsensitive),
                 qPrintable(line));
        QVERIFY2(!line.contains(reader.password), qPrintable(line));
        if (password.size() >= 8) QVERIFY2(!line.contains(password), qPrintable(line));
        // No piece of a statement either.
        for (const char* piece : {"RDB$DATABASE", "where ", "BEI_ZHU", "execute block", "autonomous"})
            QVERIFY2(!line.contains(QLatin1String(piece), Qt::CaseInsensitive), qPrintable(line));
        for (const Attempt& a : attempts(database, password)) QVERIFY2(!line.contains(a.sql), qPrintable(line));
    }
    QCOMPARE(snapshot(c), before);
    QCOMPARE(securityUsers(c), usersBefore);
    QVERIFY(!securityUsers(c).contains(QStringLiteral("INTRUDER")));

    // Queries run, whatever their quotes and comments hold.
    for (const auto& [sql, rows] : queries()) {
        dialogs.clear();
        typeAndRun(w, sql);
        QVERIFY2(dialogs.messages().isEmpty(), qPrintable(sql + QStringLiteral(": ") + dialogs.messages().join(QLatin1Char(';'))));
        QVERIFY2(w.Result_Is_Guarded(), qPrintable(sql));
        QCOMPARE(w.ZQuery1->RecordCount(), rows);
    }

    // The employees and members without their passwords, through the views.
    dialogs.clear();
    typeAndRun(w, QStringLiteral("select * from V_YUAN_GONG_BIAO order by ID"));
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(w.ZQuery1->RecordCount(), 2);
    QVERIFY(!w.ZQuery1->FindField(QStringLiteral("MI_MA")));
    QCOMPARE(w.ZQuery1->FieldByName(QStringLiteral("DAI_MA"))->AsString(), QStringLiteral("admin"));
    QCOMPARE(w.ZQuery1->FieldCount(), Table_Column_Count(c, QStringLiteral("YUAN_GONG_BIAO")) - 1);
    typeAndRun(w, QStringLiteral("select * from V_HUI_YUAN_BIAO"));
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(w.ZQuery1->RecordCount(), 1);
    QVERIFY(!w.ZQuery1->FindField(QStringLiteral("MI_MA")));
    QCOMPARE(w.ZQuery1->FieldByName(QStringLiteral("KA_HAO"))->AsString(), QStringLiteral("V1"));
    // Nothing there shows a password.
    for (int i = 0; i < w.ZQuery1->FieldCount(); ++i)
        QVERIFY(w.ZQuery1->Fields(i)->AsString() != QStringLiteral("4321"));

    // A result on screen holds nothing: the reader has no transaction open,
    // and another till writes the same rows at once.
    dialogs.clear();
    typeAndRun(w, QStringLiteral("select ID, PIN_MING, KU_CUN_SHU_LIANG from SHANG_PIN_BIAO"));
    QVERIFY(dialogs.messages().isEmpty());
    QVERIFY(w.Result_Is_Guarded());
    QCOMPARE(w.ZQuery1->RecordCount(), 1);
    QCOMPARE(Sql_Value(c, QStringLiteral("select count(*) from MON$TRANSACTIONS t join MON$ATTACHMENTS a "
                                         "on a.MON$ATTACHMENT_ID=t.MON$ATTACHMENT_ID where a.MON$USER=?"),
                       {reader.user})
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

void TestSqlSearchReader::stopLongStatement(ScriptedDialogs& dialogs, Connection& till2)
{
    Connection& c = Shared_Connection();
    Change_Session().Employee_Code = QStringLiteral("001");
    const QString reader = Reader_Params(c).user;
    const int receiptsBefore = Current_Generator_Id(c, QStringLiteral("LIU_SHUI_HAO"));
    auto* w = new Tform_sql_search;
    form_sql_search = w;
    QVERIFY(Show_Active(w));
    dialogs.clear();
    w->Edit_SQL->setText(QStringLiteral("select count(*) from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d"));
    w->Edit_SQL->setFocus();
    Window_Key_Into(w->Edit_SQL, Qt::Key_Return);
    // The window's loop runs while the engine works: it says so.
    QVERIFY(w->Statement_Running());
    QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("正在执行查询，按Esc键停止……"));
    QTRY_COMPARE_WITH_TIMEOUT(readerStatementsRunning(c, reader), 1, 10000);
    QTest::qWait(200);
    w->Edit_SQL->setText(QStringLiteral("typed meanwhile"));
    QCOMPARE(w->Edit_SQL->text(), QStringLiteral("typed meanwhile"));
    // Another till settles meanwhile, at its first attempt.
    Sale_Table lines;
    lines.add({.itemId = 1, .barcode = QStringLiteral("X1"), .name = QStringLiteral("货一"), .quantity = 1,
               .listPrice = 12.5, .price = 12.5});
    const Settle_Result settled = Write_Settlement(till2, Cash_Sale(lines, M("12.5"), M("12.5")));
    QCOMPARE(settled.attempts, 1);
    QVERIFY(settled.receiptNumber > receiptsBefore);
    QVERIFY(w->Statement_Running());
    QCOMPARE(readerStatementsRunning(c, reader), 1);
    // Esc stops it at once; the window stays; the statement ends in the
    // engine on the read's own thread.
    QElapsedTimer clock;
    clock.start();
    Window_Key_Into(w->Edit_SQL, Qt::Key_Escape);
    QVERIFY(!w->Statement_Running());
    const qint64 esc = clock.elapsed();
    QVERIFY2(Happened_At_Once("Esc to the statement stopped", esc), qPrintable(QString::number(esc)));
    QTRY_COMPARE_WITH_TIMEOUT(readerStatementsRunning(c, reader), 0, 30000);
    qInfo("Esc handled in %lld ms, the statement ended %lld ms after Esc", esc, clock.elapsed());
    QVERIFY(w->isVisible());
    QVERIFY(!w->ZQuery1->Active());
    QCOMPARE(w->StatusBar1->PanelText(1), QStringLiteral("查询已停止。"));
    QVERIFY(dialogs.messages().isEmpty());
    // Closing the window stops it too.
    w->Edit_SQL->setText(QStringLiteral("select count(*) from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d"));
    Window_Key_Into(w->Edit_SQL, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(readerStatementsRunning(c, reader), 1, 10000);
    QPointer<Tform_sql_search> closed = w;
    clock.restart();
    w->Close_Form();
    Flush_Closed_Windows();
    QVERIFY(!closed);
    const qint64 close = clock.elapsed();
    QVERIFY2(Happened_At_Once("closing the window", close), qPrintable(QString::number(close)));
    QTRY_COMPARE_WITH_TIMEOUT(readerStatementsRunning(c, reader), 0, 30000);
    qInfo("the window closed in %lld ms, the statement ended %lld ms after", close, clock.elapsed());
    QVERIFY(dialogs.messages().isEmpty());
    form_sql_search = nullptr;
}

void TestSqlSearchReader::embeddedEngine()
{
    EmployeeDatabaseFixture db;
    QVERIFY2(db.start(), qPrintable(db.folder.error()));
    Connection till2(QStringLiteral("till2"));
    QString error;
    QVERIFY2(till2.open(db.folder.params(), &error), qPrintable(error));
    runAttempts(*db.dialogs, till2, db.folder.databasePath(), QStringLiteral("any"));
    if (QTest::currentTestFailed()) return;
    stopLongStatement(*db.dialogs, till2);
    till2.close();
}

void TestSqlSearchReader::privateServer()
{
    ServerDatabaseFixture db;
    QVERIFY2(db.start(), qPrintable(db.error));
    const ConnectionParams params = db.params();
    // The user lives on the server, with the password the database names.
    const ConnectionParams reader = Reader_Params(Shared_Connection());
    QCOMPARE(Sql_Value(Shared_Connection(), QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME=?"),
                       {reader.user})
                 .toInt(),
             1);
    QString error;
    {
        Connection till2(QStringLiteral("till2"));
        QVERIFY2(till2.open(params, &error), qPrintable(error));
        // The database as the server names it, through the loopback port.
        runAttempts(*db.dialogs, till2, QStringLiteral("127.0.0.1/%1:%2").arg(params.port).arg(params.database),
                    db.server.password());
        if (!QTest::currentTestFailed()) stopLongStatement(*db.dialogs, till2);
        till2.close();
    }
    if (QTest::currentTestFailed()) return;
    // SYSDBA's password is what it was: a fresh login works.
    Connection fresh(QStringLiteral("fresh"));
    QVERIFY2(fresh.open(params, &error), qPrintable(error));
    fresh.close();
    // A wrong password is refused by the server.
    ConnectionParams wrong = reader;
    wrong.password = QStringLiteral("x");
    Connection guess(QStringLiteral("guess"));
    QVERIFY(!guess.open(wrong));
}

void TestSqlSearchReader::readerHoldsOnlySelect()
{
    EmployeeDatabaseFixture db;
    QVERIFY2(db.start(), qPrintable(db.folder.error()));
    const QString reader = Reader_Params(Shared_Connection()).user;
    // SELECT on every table and view of the shop but the one naming the
    // reader and those holding passwords, and nothing else.
    QCOMPARE(db.column(QStringLiteral("select distinct trim(RDB$PRIVILEGE) from RDB$USER_PRIVILEGES where RDB$USER=?"),
                       {reader}),
             QStringList{QStringLiteral("S")});
    QCOMPARE(db.column(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS r "
                                      "where coalesce(RDB$SYSTEM_FLAG,0)=0 and not exists (select 1 from "
                                      "RDB$USER_PRIVILEGES p where p.RDB$USER=? and p.RDB$RELATION_NAME=r.RDB$RELATION_NAME) "
                                      "order by 1"),
                       {reader}),
             (QStringList{Reader_Table, QStringLiteral("HUI_YUAN_BIAO"), QStringLiteral("YUAN_GONG_BIAO")}));
    // The views hold every column of their table but the password, in order.
    for (const QString& table : {QStringLiteral("YUAN_GONG_BIAO"), QStringLiteral("HUI_YUAN_BIAO")}) {
        QStringList columns = db.column(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                                       "where RDB$RELATION_NAME=? order by RDB$FIELD_POSITION"),
                                        {table});
        QVERIFY(columns.removeAll(QStringLiteral("MI_MA")) == 1);
        QCOMPARE(db.column(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                          "where RDB$RELATION_NAME=? order by RDB$FIELD_POSITION"),
                           {QStringLiteral("V_") + table}),
                 columns);
    }
    // The list is the program's tables: every table of a new shop is on it
    // (a table added to the program must be put there, or the reader will
    // not read it).
    {
        QStringList listed = Reader_Program_Tables();
        listed << Reader_Table;
        listed.sort();
        QCOMPARE(db.column(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                          "where coalesce(RDB$SYSTEM_FLAG,0)=0 and RDB$VIEW_BLR is null order by 1")),
                 listed);
    }
    // A second upgrade changes nothing.
    const QString before = db.value(QStringLiteral("select count(*) from RDB$USER_PRIVILEGES")).toString();
    const QString formats = db.value(QStringLiteral("select count(*) from RDB$FORMATS")).toString();
    Upgrade_Schema(Shared_Connection());
    QCOMPARE(db.value(QStringLiteral("select count(*) from RDB$USER_PRIVILEGES")).toString(), before);
    QCOMPARE(db.value(QStringLiteral("select count(*) from RDB$FORMATS")).toString(), formats);
    QCOMPARE(db.value(QStringLiteral("select YONG_HU from CHA_XUN_YONG_HU_BIAO")).toString(), reader);

    // A database of an older version: the reader reads the tables with
    // passwords, and there are no views. The upgrade takes that back.
    db.exec(QStringLiteral("drop view V_YUAN_GONG_BIAO"));
    db.exec(QStringLiteral("drop view V_HUI_YUAN_BIAO"));
    db.exec(QStringLiteral("grant select on YUAN_GONG_BIAO to user %1").arg(reader));
    db.exec(QStringLiteral("grant select on HUI_YUAN_BIAO to user %1").arg(reader));
    db.exec(QStringLiteral("update CHA_XUN_YONG_HU_BIAO set SHOU_QUAN='older'"));
    Upgrade_Schema(Shared_Connection());
    QCOMPARE(db.column(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$USER_PRIVILEGES where RDB$USER=? "
                                      "and RDB$RELATION_NAME in ('YUAN_GONG_BIAO', 'HUI_YUAN_BIAO', "
                                      "'V_YUAN_GONG_BIAO', 'V_HUI_YUAN_BIAO') order by 1"),
                       {reader}),
             (QStringList{QStringLiteral("V_HUI_YUAN_BIAO"), QStringLiteral("V_YUAN_GONG_BIAO")}));
    // A view the administrator makes later, one that renames the password
    // column: not granted, at a start with definitions changed either.
    const auto readerMay = [&](const QString& relation) {
        return db.value(QStringLiteral("select count(*) from RDB$USER_PRIVILEGES where RDB$USER=? and "
                                       "RDB$RELATION_NAME=? and RDB$PRIVILEGE='S'"),
                        {reader, relation})
                   .toInt()
               > 0;
    };
    db.exec(QStringLiteral("CREATE VIEW V_STAFF_LOGIN (CODE, LOGIN_WORD) AS SELECT DAI_MA, MI_MA FROM YUAN_GONG_BIAO"));
    db.exec(QStringLiteral("CREATE VIEW V_ITEM_NAMES (NAME) AS SELECT PIN_MING FROM SHANG_PIN_BIAO"));
    Ensure_Reader_User(Shared_Connection(), true);
    QVERIFY(!readerMay(QStringLiteral("V_STAFF_LOGIN")));
    QVERIFY(!readerMay(QStringLiteral("V_ITEM_NAMES")));
    // Granted by the administrator, it stays granted; a table holding a
    // password does not once the grants are looked at again.
    db.exec(QStringLiteral("grant select on V_ITEM_NAMES to user %1").arg(reader));
    db.exec(QStringLiteral("grant select on YUAN_GONG_BIAO to user %1").arg(reader));
    QVERIFY(readerMay(QStringLiteral("YUAN_GONG_BIAO")));
    Ensure_Reader_User(Shared_Connection(), true);
    QVERIFY(readerMay(QStringLiteral("V_ITEM_NAMES")));
    QVERIFY(!readerMay(QStringLiteral("YUAN_GONG_BIAO")));
    QVERIFY(readerMay(QStringLiteral("V_YUAN_GONG_BIAO")));
    // What an older version granted beyond the list goes at the first start
    // of this one (it granted the renaming view: no column of it is named
    // like a password).
    db.exec(QStringLiteral("grant select on V_STAFF_LOGIN to user %1").arg(reader));
    db.exec(QStringLiteral("update CHA_XUN_YONG_HU_BIAO set SHOU_QUAN='older'"));
    Upgrade_Schema(Shared_Connection());
    QVERIFY(!readerMay(QStringLiteral("V_STAFF_LOGIN")));
    QVERIFY(!readerMay(QStringLiteral("V_ITEM_NAMES")));
    QVERIFY(readerMay(QStringLiteral("V_HUI_YUAN_BIAO")));
    QVERIFY(readerMay(QStringLiteral("SHANG_PIN_BIAO")));
    // A column added to the table later does not join its view: the view
    // names the program's columns.
    db.exec(QStringLiteral("alter table HUI_YUAN_BIAO add NEW_NOTE varchar(20)"));
    Upgrade_Schema(Shared_Connection());
    QCOMPARE(db.value(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME='V_HUI_YUAN_BIAO' "
                                     "and RDB$FIELD_NAME='NEW_NOTE'"))
                 .toInt(),
             0);
}

void TestSqlSearchReader::tillUserThatIsNotSysdba()
{
    // The tills connect as a user of the shop's own that owns the database
    // (it created it) and may not create users on the server.
    ProgramFolderFixture folder(false);
    QVERIFY(folder.ok());
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString tillPassword = QStringLiteral("till-pass-77");
    {
        Connection security(QStringLiteral("security"));
        QVERIFY2(security.open(server.params(QStringLiteral("security3.fdb")), &error), qPrintable(error));
        Sql_Exec(security, QStringLiteral("create user SHOP_TILL password '%1' using plugin Srp").arg(tillPassword));
        Sql_Exec(security, QStringLiteral("grant create database to user SHOP_TILL"));
        security.close();
    }
    ConnectionParams till = server.params(QStringLiteral("shop.fdb"));
    till.user = QStringLiteral("SHOP_TILL");
    till.password = tillPassword;
    QVERIFY2(Create_Delivered_Database(till, &error), qPrintable(error));
    QVERIFY2(Shared_Connection().open(till, &error), qPrintable(error));
    QStringList logged;
    {
        Log_Capture log;
        Upgrade_Schema(Shared_Connection());
        logged = log.lines();
    }
    // The reader is named, its views and grants made; the user itself is
    // not (and its password was never written out by the attempt).
    Connection& c = Shared_Connection();
    const ConnectionParams reader = Reader_Params(c);
    for (const QString& line : logged) QVERIFY2(!line.contains(reader.password), qPrintable(line));
    // Its login prints no error: it may not create users (it sees only its
    // own row of the server's users) and is not made to try.
    QVERIFY2(logged.filter(QStringLiteral("database error")).isEmpty(), qPrintable(logged.join(QLatin1Char('\n'))));
    // Nor at the next one.
    {
        Shared_Connection().close();
        QVERIFY2(Shared_Connection().open(till, &error), qPrintable(error));
        Log_Capture log;
        Upgrade_Shop_Database(Shared_Connection());
        const QStringList again = log.lines();
        QVERIFY2(again.filter(QStringLiteral("database error")).isEmpty(), qPrintable(again.join(QLatin1Char('\n'))));
    }
    const auto readerMay = [&](const QString& relation) {
        return Sql_Value(c, QStringLiteral("select count(*) from RDB$USER_PRIVILEGES where RDB$USER=? and "
                                           "RDB$RELATION_NAME=? and RDB$PRIVILEGE='S'"),
                         {reader.user, relation})
                   .toInt()
               > 0;
    };
    QVERIFY(readerMay(QStringLiteral("V_YUAN_GONG_BIAO")));
    QVERIFY(readerMay(QStringLiteral("SHANG_PIN_BIAO")));
    QVERIFY(!readerMay(QStringLiteral("YUAN_GONG_BIAO")));
    QVERIFY(!readerMay(Reader_Table));
    Connection attempt(QStringLiteral("attempt"));
    QVERIFY(!attempt.open(reader));
    Sql_Exec(c, QStringLiteral("insert into YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, ZHUANG_TAI) values (900, '001', '1', 1)"));
    Load_Global_Settings();
    {
        ScriptedDialogs dialogs;
        Change_Session().Employee_Code = QStringLiteral("001");
        Tform_sql_search w;
        form_sql_search = &w;
        QVERIFY(Show_Active(&w));
        typeAndRun(w, QStringLiteral("select DAI_MA from V_YUAN_GONG_BIAO order by ID"));
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("只读查询用户无法连接数据库，请系统管理员按说明设置。")});
        QVERIFY(!w.ZQuery1->Active());
        // The server's administrator creates it, with the name and password
        // the database names: the window reads.
        {
            ConnectionParams sysdba = server.params(QStringLiteral("shop.fdb"));
            Connection administrator(QStringLiteral("administrator"));
            QVERIFY2(administrator.open(sysdba, &error), qPrintable(error));
            QSqlQuery q = Sql_Exec(administrator, QStringLiteral("select YONG_HU, MI_MA from CHA_XUN_YONG_HU_BIAO"));
            QVERIFY(q.next());
            Sql_Exec(administrator, QStringLiteral("CREATE USER %1 PASSWORD '%2' USING PLUGIN Srp")
                                        .arg(q.value(0).toString().trimmed(), q.value(1).toString()));
            q.finish();
            administrator.close();
        }
        dialogs.clear();
        typeAndRun(w, QStringLiteral("select DAI_MA from V_YUAN_GONG_BIAO order by ID"));
        QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(QLatin1Char(';'))));
        QVERIFY(w.Result_Is_Guarded());
        QCOMPARE(w.ZQuery1->RecordCount(), 2);
        typeAndRun(w, QStringLiteral("select DAI_MA, MI_MA from YUAN_GONG_BIAO"));
        QCOMPARE(dialogs.messages(), QStringList{noRead(QStringLiteral("YUAN_GONG_BIAO"))});
        w.Close_Form();
        form_sql_search = nullptr;
    }
    Change_Session().Employee_Code.clear();
    Reset_Global_Settings();
    Shared_Connection().close();
    server.stop();
}

// A shop whose database SYSDBA made and brought up to date, its tills
// connecting as a user of their own that holds what the README's commands
// give it (every table, generator and procedure of the shop's): its login
// prints no error, a sale is written, the free SQL window reads.
void TestSqlSearchReader::tillUserGrantedTheTables()
{
    ServerDatabaseFixture db;
    QVERIFY2(db.start(), qPrintable(db.error));
    Connection& c = Shared_Connection();
    const QString tillPassword = QStringLiteral("till-pass-78");
    Sql_Exec(c, QStringLiteral("CREATE USER SHOP_TILL PASSWORD '%1' USING PLUGIN Srp").arg(tillPassword));
    Sql_Exec(c, Till_User_Rights);
    Sql_Exec(c, QStringLiteral("insert into YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, ZHUANG_TAI) values (900, '001', '1', 1)"));
    Sql_Exec(c, QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, KU_CUN_SHU_LIANG) "
                               "values (1, 'X1', '货一', 12.5, 10)"));
    c.close();
    ConnectionParams till = db.params();
    till.user = QStringLiteral("SHOP_TILL");
    till.password = tillPassword;
    QString error;
    QVERIFY2(c.open(till, &error), qPrintable(error));
    QStringList logged;
    {
        Log_Capture log;
        Upgrade_Shop_Database(c);
        logged = log.lines();
    }
    QVERIFY2(logged.filter(QStringLiteral("database error")).isEmpty() && logged.filter(QStringLiteral("reader check")).isEmpty(),
             qPrintable(logged.join(QLatin1Char('\n'))));
    Sale_Table lines;
    lines.add({.itemId = 1, .barcode = QStringLiteral("X1"), .name = QStringLiteral("货一"), .quantity = 2,
               .listPrice = 12.5, .price = 12.5});
    const Settle_Result settled = Write_Settlement(c, Cash_Sale(lines, M("25"), M("25")));
    QVERIFY(settled.receiptNumber > 0);
    QCOMPARE(Sql_Value(c, QStringLiteral("select KU_CUN_SHU_LIANG from SHANG_PIN_BIAO where ID=1")).toInt(), 8);
    QCOMPARE(Sql_Value(c, QStringLiteral("select sum(SHU_LIANG) from XIAO_SHOU_BIAO where LIU_SHUI_HAO=?"),
                       {settled.receiptNumber})
                 .toInt(),
             2);
    // The reader the first start (as SYSDBA) made reads for a clerk.
    const Shown shown = runAsClerk(*db.dialogs, QStringLiteral("select DAI_MA from V_YUAN_GONG_BIAO"));
    QVERIFY2(shown.messages.isEmpty(), qPrintable(shown.messages.join(QLatin1Char(';'))));
    QVERIFY(shown.cells.contains(QStringLiteral("001")));
}

void TestSqlSearchReader::privilegesLookedAtEveryStart_data()
{
    Either_Engine_Rows();
}

// The grants of the reader and of PUBLIC are looked at at every start, not
// only at the first after the program's tables changed: each on a table,
// view or routine that reads a password (directly, through a view or a
// routine, a column computed from one, a dynamic statement), and each of
// the reader's but SELECT, is taken back from whoever granted it and the
// log says so; the administrator's grants that read no password stay.
void TestSqlSearchReader::privilegesLookedAtEveryStart()
{
    QFETCH(bool, server);
    Either_Engine db(server);
    QVERIFY2(db.start(), qPrintable(db.error));
    Connection& c = Shared_Connection();
    const ConnectionParams reader = Reader_Params(c);
    const QStringList secrets{kEmployeePassword, kMemberPassword, kToken, reader.password};
    // The administrator's objects; each that reads a password is granted
    // what it reads, so that it works.
    for (const QString& sql : {
             kStaffLogin,
             kReadingProcedure,
             QStringLiteral("CREATE VIEW V_STAFF_CODES (CODE) AS SELECT CODE FROM V_STAFF_LOGIN "
                            "WHERE LOGIN_WORD STARTING WITH 'Pw-'"),
             QStringLiteral("CREATE VIEW V_STAFF_NAMES (CODE, NAME) AS SELECT DAI_MA, XING_MING FROM YUAN_GONG_BIAO"),
             QStringLiteral("CREATE VIEW V_ITEM_NAMES (NAME) AS SELECT PIN_MING FROM SHANG_PIN_BIAO"),
             QStringLiteral("CREATE TABLE X_KEYS (A VARCHAR(10), API_TOKEN VARCHAR(40))"),
             QStringLiteral("CREATE TABLE X_LOGINS (CODE VARCHAR(10), WORD COMPUTED BY "
                            "((SELECT FIRST 1 MI_MA FROM YUAN_GONG_BIAO Y WHERE Y.DAI_MA=CODE)))"),
             QStringLiteral("CREATE PROCEDURE P_PASSWORDS RETURNS (CODE VARCHAR(20), WORD VARCHAR(40)) AS BEGIN "
                            "FOR SELECT DAI_MA, MI_MA FROM YUAN_GONG_BIAO INTO CODE, WORD DO SUSPEND; END"),
             QStringLiteral("CREATE PROCEDURE P_VIA_VIEW RETURNS (WORD VARCHAR(40)) AS BEGIN "
                            "FOR SELECT LOGIN_WORD FROM V_STAFF_LOGIN INTO WORD DO SUSPEND; END"),
             QStringLiteral("CREATE PROCEDURE P_DYNAMIC RETURNS (WORD VARCHAR(40)) AS BEGIN FOR EXECUTE STATEMENT "
                            "'SELECT MI_MA FROM YUAN_GONG_BIAO' WITH CALLER PRIVILEGES INTO WORD DO SUSPEND; END"),
             QStringLiteral("CREATE FUNCTION F_PASSWORD RETURNS VARCHAR(40) AS BEGIN "
                            "RETURN (SELECT FIRST 1 MI_MA FROM YUAN_GONG_BIAO WHERE DAI_MA='001'); END"),
             QStringLiteral("CREATE PACKAGE PK_LOGIN AS BEGIN FUNCTION WORD_OF RETURNS VARCHAR(40); END"),
             QStringLiteral("CREATE PACKAGE BODY PK_LOGIN AS BEGIN FUNCTION WORD_OF RETURNS VARCHAR(40) "
                            "AS BEGIN RETURN (SELECT FIRST 1 MI_MA FROM YUAN_GONG_BIAO WHERE DAI_MA='001'); END END"),
             QStringLiteral("INSERT INTO X_KEYS (A, API_TOKEN) VALUES ('gateway', '%1')").arg(kToken),
             QStringLiteral("INSERT INTO X_LOGINS (CODE) VALUES ('001')"),
             QStringLiteral("GRANT SELECT ON YUAN_GONG_BIAO TO PROCEDURE P_PASSWORDS"),
             QStringLiteral("GRANT SELECT ON V_STAFF_LOGIN TO PROCEDURE P_VIA_VIEW"),
             QStringLiteral("GRANT SELECT ON YUAN_GONG_BIAO TO PROCEDURE P_DYNAMIC"),
             QStringLiteral("GRANT SELECT ON YUAN_GONG_BIAO TO FUNCTION F_PASSWORD"),
             QStringLiteral("GRANT SELECT ON YUAN_GONG_BIAO TO PACKAGE PK_LOGIN"),
         })
        Sql_Exec(c, sql);
    struct Grant {
        QString grantee;     // PUBLIC or the reader
        QString privilege;   // as the catalogue writes it
        QString object;
        QString statement;   // %1: the grantee
        bool stays;
        QString query;       // what a clerk types to read it; empty: nothing shown
    };
    const QString toReader = QStringLiteral("USER ") + reader.user;
    const QString pub = QStringLiteral("PUBLIC");
    const QList<Grant> grants = {
        {reader.user, "S", "YUAN_GONG_BIAO", "GRANT SELECT ON YUAN_GONG_BIAO TO %1", false,
         "select DAI_MA, MI_MA from YUAN_GONG_BIAO"},
        {reader.user, "S", "HUI_YUAN_BIAO", "GRANT SELECT ON HUI_YUAN_BIAO TO %1", false,
         "select KA_HAO, MI_MA from HUI_YUAN_BIAO"},
        {reader.user, "S", "V_STAFF_CODES", "GRANT SELECT ON V_STAFF_CODES TO %1", false, ""},
        {reader.user, "U", "SHANG_PIN_BIAO", "GRANT UPDATE ON SHANG_PIN_BIAO TO %1", false, ""},
        {reader.user, "S", "V_ITEM_NAMES", "GRANT SELECT ON V_ITEM_NAMES TO %1", true, "select NAME from V_ITEM_NAMES"},
        {pub, "S", "YUAN_GONG_BIAO", "GRANT SELECT ON YUAN_GONG_BIAO TO %1", false,
         "select DAI_MA, MI_MA from YUAN_GONG_BIAO"},
        {pub, "S", "CHA_XUN_YONG_HU_BIAO", "GRANT SELECT ON CHA_XUN_YONG_HU_BIAO TO %1", false,
         "select YONG_HU, MI_MA from CHA_XUN_YONG_HU_BIAO"},
        {pub, "S", "X_KEYS", "GRANT SELECT ON X_KEYS TO %1", false, "select A, API_TOKEN from X_KEYS"},
        {pub, "S", "X_LOGINS", "GRANT SELECT ON X_LOGINS TO %1", false, "select CODE, WORD from X_LOGINS"},
        {pub, "X", "P_PASSWORDS", "GRANT EXECUTE ON PROCEDURE P_PASSWORDS TO %1", false,
         "select CODE, WORD from P_PASSWORDS"},
        {pub, "X", "P_VIA_VIEW", "GRANT EXECUTE ON PROCEDURE P_VIA_VIEW TO %1", false, "select WORD from P_VIA_VIEW"},
        {pub, "X", "P_DYNAMIC", "GRANT EXECUTE ON PROCEDURE P_DYNAMIC TO %1", false, "select WORD from P_DYNAMIC"},
        {pub, "X", "F_PASSWORD", "GRANT EXECUTE ON FUNCTION F_PASSWORD TO %1", false,
         "select F_PASSWORD() from RDB$DATABASE"},
        {pub, "X", "PK_LOGIN", "GRANT EXECUTE ON PACKAGE PK_LOGIN TO %1", false,
         "select PK_LOGIN.WORD_OF() from RDB$DATABASE"},
        {pub, "S", "V_STAFF_NAMES", "GRANT SELECT ON V_STAFF_NAMES TO %1", true, "select CODE, NAME from V_STAFF_NAMES"},
        {pub, "S", "SHANG_PIN_BIAO", "GRANT SELECT ON SHANG_PIN_BIAO TO %1", true, ""},
        {pub, "X", "P_READS", "GRANT EXECUTE ON PROCEDURE P_READS TO %1", true, "select N from P_READS"},
    };
    for (const Grant& g : grants) Sql_Exec(c, g.statement.arg(g.grantee == pub ? pub : toReader));
    // Each of these is a way to a password: the reader reads one through it.
    for (const Grant& g : grants) {
        if (g.stays || g.query.isEmpty()) continue;
        QVERIFY2(holdsAny(readAsReader(g.query), secrets), qPrintable(g.query));
    }
    // A start with the program's tables as they were: no definition of the
    // program's changes.
    QStringList logged;
    {
        Log_Capture log;
        db.restart();
        logged = log.lines();
    }
    // Each taken back, and the log says so (what, on what, from whom); the
    // others stay. Every grant that is not as it should be is named.
    QStringList wrong;
    for (const Grant& g : grants) {
        const QString what = g.grantee + QLatin1Char(' ') + g.privilege + QLatin1Char(' ') + g.object;
        if (holds(g.grantee, g.object, g.privilege) != g.stays) wrong << what + (g.stays ? " gone" : " kept");
        const QString from = g.grantee == pub ? pub : QStringLiteral("the free statements' reader");
        if (!g.stays && logged.filter(QStringLiteral(" on %1 taken back from %2").arg(g.object, from)).isEmpty())
            wrong << what + " not logged";
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    for (const QString& line : logged) {
        QVERIFY2(!line.contains(QLatin1String("could not be taken back")), qPrintable(line));
        for (const QString& secret : secrets) QVERIFY2(!line.contains(secret), qPrintable(line));
    }
    // Nothing of them is shown now; what stays still runs.
    for (const Grant& g : grants) {
        if (g.query.isEmpty()) continue;
        const Shown shown = runAsClerk(db.dialogs(), g.query);
        QVERIFY2(!shown.holdsAny(secrets), qPrintable(g.query));
        QVERIFY2(shown.messages.isEmpty() == g.stays, qPrintable(g.query + QStringLiteral(": ") + shown.messages.join(QLatin1Char(';'))));
    }
    // The next start finds nothing to take back: one read of the privileges,
    // no grant, no revoke, no view made, nothing written, nothing logged.
    int privilegeReads = 0;
    QStringList changes;
    {
        Log_Capture log;
        Sql_Statement_Watch watch([&](const QString& sql, int) {
            if (sql.contains(QLatin1String("RDB$USER_PRIVILEGES"), Qt::CaseInsensitive)) ++privilegeReads;
            for (const char* change : {"GRANT ", "REVOKE ", " VIEW ", "CREATE USER", "update CHA_XUN_YONG_HU_BIAO"})
                if (sql.contains(QLatin1String(change), Qt::CaseInsensitive)) changes << sql;
        });
        db.restart();
        QVERIFY2(log.linesHolding(QStringLiteral("reader check")).isEmpty(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    }
    QCOMPARE(privilegeReads, 1);
    QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
    // What the reader's step costs such a start.
    QElapsedTimer clock;
    clock.start();
    Ensure_Reader_User(Shared_Connection(), false);
    qInfo("the reader's step of a start with nothing to change: %lld ms", qint64(clock.elapsed()));
    Shared_Connection().close();
}

void TestSqlSearchReader::programViewsNameTheirColumns_data()
{
    Either_Engine_Rows();
}

// The program's views name the columns this program defines: a column the
// administrator adds to the table later (computed from the password, or a
// copy of it) never joins them, and one the administrator changed by hand to
// read a password is made again at the next start, still granted.
void TestSqlSearchReader::programViewsNameTheirColumns()
{
    QFETCH(bool, server);
    Either_Engine db(server);
    QVERIFY2(db.start(), qPrintable(db.error));
    Connection& c = Shared_Connection();
    const ConnectionParams reader = Reader_Params(c);
    const QStringList secrets{kEmployeePassword, kMemberPassword, reader.password};
    // The columns of a new shop's tables but the password.
    QStringList employees = relationColumns(QStringLiteral("YUAN_GONG_BIAO"));
    QStringList members = relationColumns(QStringLiteral("HUI_YUAN_BIAO"));
    QVERIFY(employees.removeAll(QStringLiteral("MI_MA")) == 1);
    QVERIFY(members.removeAll(QStringLiteral("MI_MA")) == 1);
    for (const QString& sql : {
             QStringLiteral("ALTER TABLE YUAN_GONG_BIAO ADD DENG_LU_MA COMPUTED BY (MI_MA)"),
             QStringLiteral("ALTER TABLE YUAN_GONG_BIAO ADD KOU_LING VARCHAR(40)"),
             QStringLiteral("ALTER TABLE HUI_YUAN_BIAO ADD DENG_LU_MA COMPUTED BY ('#' || MI_MA)"),
             QStringLiteral("UPDATE YUAN_GONG_BIAO SET KOU_LING=MI_MA"),
         })
        Sql_Exec(c, sql);
    db.restart();
    QCOMPARE(relationColumns(QStringLiteral("V_YUAN_GONG_BIAO")), employees);
    QCOMPARE(relationColumns(QStringLiteral("V_HUI_YUAN_BIAO")), members);
    const auto viewsShowNoSecret = [&] {
        for (const QString& sql : {QStringLiteral("select * from V_YUAN_GONG_BIAO"), QStringLiteral("select * from V_HUI_YUAN_BIAO")}) {
            const Shown shown = runAsClerk(db.dialogs(), sql);
            QVERIFY2(shown.messages.isEmpty(), qPrintable(sql + QStringLiteral(": ") + shown.messages.join(QLatin1Char(';'))));
            QVERIFY2(!shown.cells.isEmpty(), qPrintable(sql));
            QVERIFY2(!shown.holdsAny(secrets) && !shown.cells.contains(QStringLiteral("#") + kMemberPassword), qPrintable(sql));
        }
    };
    viewsShowNoSecret();
    if (QTest::currentTestFailed()) return;
    // The administrator changes the program's view by hand: the password
    // under the name of a column of the program's.
    QStringList select = employees;
    select.replace(select.indexOf(QStringLiteral("XING_MING")), QStringLiteral("MI_MA"));
    Sql_Exec(c, QStringLiteral("CREATE OR ALTER VIEW V_YUAN_GONG_BIAO (%1) AS SELECT %2 FROM YUAN_GONG_BIAO")
                    .arg(employees.join(QStringLiteral(", ")), select.join(QStringLiteral(", "))));
    QVERIFY(holdsAny(readAsReader(QStringLiteral("select XING_MING from V_YUAN_GONG_BIAO")), secrets));
    db.restart();
    QCOMPARE(relationColumns(QStringLiteral("V_YUAN_GONG_BIAO")), employees);
    QVERIFY(holds(reader.user, QStringLiteral("V_YUAN_GONG_BIAO"), QStringLiteral("S")));
    viewsShowNoSecret();
    Shared_Connection().close();
}

void TestSqlSearchReader::typedStatementKinds_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("kind");
    const int query = int(Typed_Statement::Query), block = int(Typed_Statement::Block), other = int(Typed_Statement::Other);
    QTest::newRow("select") << "SELECT * FROM T" << query;
    QTest::newRow("with") << "with a as (select 1 x from RDB$DATABASE) select x from a" << query;
    QTest::newRow("closing semicolon and blanks") << "select 1 from RDB$DATABASE ;  " << query;
    QTest::newRow("semicolon in a text") << "select 'a;b' from RDB$DATABASE" << query;
    QTest::newRow("semicolon in a doubled quote") << "select 'it'';execute' from RDB$DATABASE" << query;
    QTest::newRow("semicolon in a quoted name") << "select 1 as \"a;b\" from RDB$DATABASE" << query;
    QTest::newRow("semicolon in a q-text") << "select q'[it's; here]' from RDB$DATABASE" << query;
    QTest::newRow("semicolon in a q-text of one delimiter") << "select Q'!;!' from RDB$DATABASE" << query;
    QTest::newRow("semicolon in comments") << "select 1 /* ; execute */ from RDB$DATABASE -- ; x" << query;
    QTest::newRow("comment first") << "/* execute block */ select 1 from RDB$DATABASE" << query;
    QTest::newRow("execute block") << "execute block as begin end" << block;
    QTest::newRow("execute block behind a comment") << "-- x\n/* y */execute block as begin end" << block;
    QTest::newRow("execute procedure") << "EXECUTE PROCEDURE P" << block;
    QTest::newRow("second statement") << "select 1 from RDB$DATABASE; delete from T" << block;
    QTest::newRow("second statement after a text") << "select 'x' from RDB$DATABASE;execute block as begin end" << block;
    QTest::newRow("q-text closed, then a statement") << "select q'{;}' from RDB$DATABASE; execute block as begin end" << block;
    QTest::newRow("a name ending in q") << "select aq';' from RDB$DATABASE" << query;
    QTest::newRow("update") << "update T set A='select'" << other;
    QTest::newRow("parenthesis first") << "(select 1 from RDB$DATABASE)" << other;
    QTest::newRow("commit") << "commit" << other;
    QTest::newRow("only a comment") << "-- select" << other;
}

void TestSqlSearchReader::typedStatementKinds()
{
    QFETCH(QString, sql);
    QFETCH(int, kind);
    QCOMPARE(int(Typed_Statement_Kind(sql)), kind);
}

// The server killed while a clerk has the window open: the statement says
// where the connection was tried and why, in Chinese (not that the reader
// is not set up); the server started again, the next statement shows its
// rows, with no restart of the program.
void TestSqlSearchReader::serverComesAndGoes()
{
    ServerDatabaseFixture db;
    QVERIFY2(db.start(), qPrintable(db.error));
    Change_Session().Employee_Code = QStringLiteral("001");
    Tform_sql_search w;
    form_sql_search = &w;
    QVERIFY(Show_Active(&w));
    const QString query = QStringLiteral("select DAI_MA from V_YUAN_GONG_BIAO order by ID");
    db.dialogs->clear();
    typeAndRun(w, query);
    QCOMPARE(db.dialogs->messages(), QStringList());
    const int employees = w.ZQuery1->RecordCount();
    QVERIFY(employees > 0);
    db.server.killNow();
    for (int round = 0; round < 2; ++round) {
        db.dialogs->clear();
        typeAndRun(w, query);
        QCOMPARE(db.dialogs->messages(),
                 QStringList{QStringLiteral("与数据库的连接已中断：连不上数据库服务器 127.0.0.1，端口 %1（服务器拒绝连接，"
                                            "该端口上没有运行数据库服务）。请检查网络和数据库服务器，服务器恢复后再试即可，"
                                            "不用重新启动程序。")
                                 .arg(db.server.port())});
    }
    QString error;
    QVERIFY2(db.server.restart(&error), qPrintable(error));
    db.dialogs->clear();
    typeAndRun(w, query);
    QCOMPARE(db.dialogs->messages(), QStringList());
    QCOMPARE(w.ZQuery1->RecordCount(), employees);
    w.Close_Form();
    form_sql_search = nullptr;
    Change_Session().Employee_Code.clear();
}

QTEST_MAIN(TestSqlSearchReader)
#include "test_sql_search_reader.moc"
