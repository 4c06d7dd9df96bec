// ctest: processors 2
// Grants an administrator makes while the program runs, after its start's
// look at them: on the embedded engine and on a private server, each way
// to a password (the employees' table to the reader or to PUBLIC, the
// reader's own table to PUBLIC, a view renaming the password column, a
// procedure running EXECUTE STATEMENT with its caller's privileges, a stored
// and a packaged function returning a password) reads one when the reader
// runs it; a clerk's statement through it in the free SQL window is refused
// with a message naming the grant, and the grant is taken back before the
// reader runs anything; a grant that reads no password stays and its
// statement runs. The look is one read. A grant the till's user may not
// take back (a user that is neither SYSDBA, the database's owner nor the
// grantor) keeps every clerk's statement refused with a message saying who
// must take it back, the administrator is told on screen at the start, and
// the window opens again once it is taken back.
#include "reports/reader_clerk.h"
#include "shell/main_window_fixture.h"

#include "core/sql.h"
#include "support/log_capture.h"

#include <QMutex>
#include <QtTest>

namespace {

// The administrator's objects made while the program runs: each that reads a
// password holds what it reads, so that it works.
const QStringList kObjects{
    QStringLiteral("CREATE VIEW V_STAFF_LOGIN (CODE, LOGIN_WORD) AS SELECT DAI_MA, MI_MA FROM YUAN_GONG_BIAO"),
    QStringLiteral("CREATE VIEW V_ITEM_NAMES (NAME) AS SELECT PIN_MING FROM SHANG_PIN_BIAO"),
    QStringLiteral("CREATE PROCEDURE P_DYNAMIC RETURNS (WORD VARCHAR(40)) AS BEGIN FOR EXECUTE STATEMENT "
                   "'SELECT MI_MA FROM YUAN_GONG_BIAO' WITH CALLER PRIVILEGES INTO WORD DO SUSPEND; END"),
    QStringLiteral("CREATE FUNCTION F_PASSWORD RETURNS VARCHAR(40) AS BEGIN "
                   "RETURN (SELECT FIRST 1 MI_MA FROM YUAN_GONG_BIAO WHERE DAI_MA='001'); END"),
    QStringLiteral("CREATE PACKAGE PK_LOGIN AS BEGIN FUNCTION WORD_OF RETURNS VARCHAR(40); END"),
    QStringLiteral("CREATE PACKAGE BODY PK_LOGIN AS BEGIN FUNCTION WORD_OF RETURNS VARCHAR(40) "
                   "AS BEGIN RETURN (SELECT FIRST 1 MI_MA FROM YUAN_GONG_BIAO WHERE DAI_MA='001'); END END"),
    QStringLiteral("GRANT SELECT ON YUAN_GONG_BIAO TO PROCEDURE P_DYNAMIC"),
    QStringLiteral("GRANT SELECT ON YUAN_GONG_BIAO TO FUNCTION F_PASSWORD"),
    QStringLiteral("GRANT SELECT ON YUAN_GONG_BIAO TO PACKAGE PK_LOGIN"),
    QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) VALUES (1, 'X1', '货一')"),
};

const QString kEmployeePasswords = QStringLiteral("select DAI_MA, MI_MA from YUAN_GONG_BIAO");
const QString kItemNames = QStringLiteral("select PIN_MING from SHANG_PIN_BIAO");

} // namespace

class TestSqlSearchGrants : public QObject {
    Q_OBJECT
private slots:
    void grantMadeAfterTheStart_data();
    void grantMadeAfterTheStart();
    void grantTheTillMayNotTakeBack_data();
    void grantTheTillMayNotTakeBack();
    void administratorToldAtTheStart();
};

void TestSqlSearchGrants::grantMadeAfterTheStart_data()
{
    Either_Engine_Rows();
}

void TestSqlSearchGrants::grantMadeAfterTheStart()
{
    QFETCH(bool, server);
    Either_Engine db(server);
    QVERIFY2(db.start(), qPrintable(db.error));
    Connection& c = Shared_Connection();
    const ConnectionParams reader = Reader_Params(c);
    const QStringList secrets{kEmployeePassword, kMemberPassword, reader.password};
    // The administrator works on a connection of its own (another machine,
    // or the free SQL window), while the program runs.
    Connection admin(QStringLiteral("administrator"));
    QString error;
    QVERIFY2(admin.open(db.params(), &error), qPrintable(error));
    for (const QString& sql : kObjects) Sql_Exec(admin, sql);

    const QString toReader = QStringLiteral("只读查询用户");
    const QString toPublic = QStringLiteral("所有用户");
    struct Grant {
        const char* kind;
        QString grantee;     // PUBLIC or the reader
        QString privilege;   // as the catalogue writes it
        QString object;
        QString statement;   // %1: the grantee
        QString query;       // what a clerk types to read through it
        QString named;       // who the message names it granted to
    };
    const QString pub = QStringLiteral("PUBLIC");
    const QList<Grant> grants = {
        {"the employees' table to the reader", reader.user, "S", "YUAN_GONG_BIAO",
         "GRANT SELECT ON YUAN_GONG_BIAO TO USER %1", kEmployeePasswords, toReader},
        {"the employees' table to PUBLIC", pub, "S", "YUAN_GONG_BIAO", "GRANT SELECT ON YUAN_GONG_BIAO TO %1",
         kEmployeePasswords, toPublic},
        {"the members' table to the reader", reader.user, "S", "HUI_YUAN_BIAO",
         "GRANT SELECT ON HUI_YUAN_BIAO TO USER %1", "select KA_HAO, MI_MA from HUI_YUAN_BIAO", toReader},
        {"the reader's own table to PUBLIC", pub, "S", "CHA_XUN_YONG_HU_BIAO",
         "GRANT SELECT ON CHA_XUN_YONG_HU_BIAO TO %1", "select YONG_HU, MI_MA from CHA_XUN_YONG_HU_BIAO", toPublic},
        {"a view renaming the password to the reader", reader.user, "S", "V_STAFF_LOGIN",
         "GRANT SELECT ON V_STAFF_LOGIN TO USER %1", "select CODE, LOGIN_WORD from V_STAFF_LOGIN", toReader},
        {"a view renaming the password to PUBLIC", pub, "S", "V_STAFF_LOGIN", "GRANT SELECT ON V_STAFF_LOGIN TO %1",
         "select CODE, LOGIN_WORD from V_STAFF_LOGIN", toPublic},
        {"a procedure of EXECUTE STATEMENT with its caller's privileges", pub, "X", "P_DYNAMIC",
         "GRANT EXECUTE ON PROCEDURE P_DYNAMIC TO %1", "select WORD from P_DYNAMIC", toPublic},
        {"a stored function returning a password", pub, "X", "F_PASSWORD",
         "GRANT EXECUTE ON FUNCTION F_PASSWORD TO %1", "select F_PASSWORD() from RDB$DATABASE", toPublic},
        {"a package's function returning a password", reader.user, "X", "PK_LOGIN",
         "GRANT EXECUTE ON PACKAGE PK_LOGIN TO USER %1", "select PK_LOGIN.WORD_OF() from RDB$DATABASE", toReader},
    };
    for (const Grant& g : grants) {
        const QString what = QString::fromLatin1(g.kind);
        Sql_Exec(admin, g.statement.arg(g.grantee));
        QVERIFY2(holds(g.grantee, g.object, g.privilege), qPrintable(what));
        // A real way to a password: the reader reads one through it.
        QVERIFY2(holdsAny(readAsReader(g.query), secrets), qPrintable(what));
        // The clerk's statement: refused, naming the grant, nothing shown;
        // the grant is gone and the log says so.
        QStringList logged;
        Shown shown;
        {
            Log_Capture log;
            shown = runAsClerk(db.dialogs(), g.query);
            logged = log.lines();
        }
        const QString right = g.privilege == QLatin1String("S") ? QStringLiteral("读取") : QStringLiteral("执行");
        QCOMPARE(shown.messages, QStringList{takenText(QStringLiteral("%1 的%2权限（授予%3）").arg(g.object, right, g.named))});
        QVERIFY2(shown.cells.isEmpty(), qPrintable(what));
        QVERIFY2(!holds(g.grantee, g.object, g.privilege), qPrintable(what));
        const QString from = g.grantee == pub ? pub : QStringLiteral("the free statements' reader");
        QVERIFY2(!logged.filter(QStringLiteral(" on %1 taken back from %2").arg(g.object, from)).isEmpty(),
                 qPrintable(what + QLatin1Char('\n') + logged.join(QLatin1Char('\n'))));
        for (const QString& line : logged)
            for (const QString& secret : secrets) QVERIFY2(!line.contains(secret), qPrintable(line));
        // The clerk again: the engine refuses it now.
        shown = runAsClerk(db.dialogs(), g.query);
        QVERIFY2(!shown.holdsAny(secrets), qPrintable(what));
        QCOMPARE(shown.messages.size(), 1);
        QVERIFY2(!shown.messages.first().startsWith(QStringLiteral("数据库中有")), qPrintable(shown.messages.first()));
    }

    // A grant that reads no password stays, and its statement runs. The look
    // is one read (on the reader's connection); the reader is named by one
    // read before it (with the question whether the clerk is the
    // administrator), on whichever thread they run.
    Sql_Exec(admin, QStringLiteral("GRANT SELECT ON V_ITEM_NAMES TO PUBLIC"));
    int privilegeReads = 0, readerReads = 0;
    QStringList changes;
    Shown shown;
    {
        QMutex seen;
        Set_Sql_Statement_Observer([&](const QString& sql, int) {
            QMutexLocker hold(&seen);
            if (sql.contains(QLatin1String("RDB$USER_PRIVILEGES"), Qt::CaseInsensitive)) ++privilegeReads;
            if (sql.contains(Reader_Table, Qt::CaseInsensitive)) ++readerReads;
            if (sql.contains(QLatin1String("REVOKE"), Qt::CaseInsensitive)) changes << sql;
        });
        shown = runAsClerk(db.dialogs(), QStringLiteral("select NAME from V_ITEM_NAMES"));
        Set_Sql_Statement_Observer({});
    }
    QVERIFY2(shown.messages.isEmpty(), qPrintable(shown.messages.join(QLatin1Char(';'))));
    QCOMPARE(shown.cells, QStringList{QStringLiteral("货一")});
    QVERIFY(holds(pub, QStringLiteral("V_ITEM_NAMES"), QStringLiteral("S")));
    QCOMPARE(privilegeReads, 1);
    QCOMPARE(readerReads, 1);
    QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
    admin.close();
    Shared_Connection().close();
}

void TestSqlSearchGrants::grantTheTillMayNotTakeBack_data()
{
    Either_Engine_Rows();
}

// The tills connect as a user of the shop's own (SHOP_TILL) holding every
// table's rights; SYSDBA made the database and grants the employees' table
// to PUBLIC while they run.
void TestSqlSearchGrants::grantTheTillMayNotTakeBack()
{
    QFETCH(bool, server);
    Either_Engine db(server);
    QVERIFY2(db.start(), qPrintable(db.error));
    const ConnectionParams sysdba = db.params();
    Connection& c = Shared_Connection();
    if (server) Sql_Exec(c, QStringLiteral("CREATE USER SHOP_TILL PASSWORD 'till-pass-79' USING PLUGIN Srp"));
    Sql_Exec(c, Till_User_Rights);
    Sql_Exec(c, QStringLiteral("INSERT INTO SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING) VALUES (1, 'X1', '货一')"));
    c.close();
    ConnectionParams till = sysdba;
    till.user = QStringLiteral("SHOP_TILL");
    till.password = QStringLiteral("till-pass-79");
    QString error;
    QVERIFY2(c.open(till, &error), qPrintable(error));
    Upgrade_Shop_Database(c);
    QVERIFY(Reader_Grants_Kept().isEmpty());

    Connection admin(QStringLiteral("administrator"));
    QVERIFY2(admin.open(sysdba, &error), qPrintable(error));
    Sql_Exec(admin, QStringLiteral("GRANT SELECT ON YUAN_GONG_BIAO TO PUBLIC"));
    const QString named = QStringLiteral("YUAN_GONG_BIAO 的读取权限（授予所有用户）");
    // Every statement is refused while it stands, the harmless one too; the
    // log says it could not be taken back.
    QStringList logged;
    {
        Log_Capture log;
        for (const QString& sql : {kEmployeePasswords, kItemNames}) {
            const Shown shown = runAsClerk(db.dialogs(), sql);
            QCOMPARE(shown.messages, QStringList{keptText(named)});
            QVERIFY2(shown.cells.isEmpty(), qPrintable(sql));
        }
        logged = log.lines();
    }
    QVERIFY(holds(QStringLiteral("PUBLIC"), QStringLiteral("YUAN_GONG_BIAO"), QStringLiteral("S")));
    QVERIFY2(!logged.filter(QStringLiteral("SELECT on YUAN_GONG_BIAO of PUBLIC could not be taken back")).isEmpty(),
             qPrintable(logged.join(QLatin1Char('\n'))));
    QCOMPARE(Reader_Grants_Kept(), QStringList{named});
    // A start finds it too, and leaves it.
    {
        Log_Capture log;
        Shared_Connection().close();
        QVERIFY2(c.open(till, &error), qPrintable(error));
        Upgrade_Shop_Database(c);
    }
    QCOMPARE(Reader_Grants_Kept(), QStringList{named});
    QVERIFY(holds(QStringLiteral("PUBLIC"), QStringLiteral("YUAN_GONG_BIAO"), QStringLiteral("S")));
    // Taken back by SYSDBA: the window reads again.
    Sql_Exec(admin, QStringLiteral("REVOKE SELECT ON YUAN_GONG_BIAO FROM PUBLIC"));
    const Shown shown = runAsClerk(db.dialogs(), kItemNames);
    QVERIFY2(shown.messages.isEmpty(), qPrintable(shown.messages.join(QLatin1Char(';'))));
    QCOMPARE(shown.cells, QStringList{QStringLiteral("货一")});
    QVERIFY(Reader_Grants_Kept().isEmpty());
    admin.close();
    Shared_Connection().close();
}

// The program started by the administrator, its tills' user SHOP_TILL (in
// the connection file): the start's look finds the grant it may not take
// back, and the administrator is told on screen; a clerk's start is not.
void TestSqlSearchGrants::administratorToldAtTheStart()
{
    ScriptedDialogs dialogs;
    MainWindowFixture f;
    QVERIFY2(f.folder.ok(), qPrintable(f.folder.error()));
    {
        Connection owner(QStringLiteral("owner"));
        QString error;
        QVERIFY2(owner.open(f.folder.params(), &error), qPrintable(error));
        Sql_Exec(owner, Till_User_Rights);
        Add_Employee(owner, 900, QStringLiteral("001"), QStringLiteral("1"));
        Sql_Exec(owner, QStringLiteral("GRANT SELECT ON YUAN_GONG_BIAO TO PUBLIC"));
        owner.close();
    }
    TIniFile(Program_Path(QStringLiteral("Privates/connection.ini")))
        .WriteString(QStringLiteral("Connection"), QStringLiteral("User"), QStringLiteral("SHOP_TILL"));
    const QString named = QStringLiteral("YUAN_GONG_BIAO 的读取权限（授予所有用户）");
    QVERIFY(f.start(QStringLiteral("admin"), QStringLiteral("907")));
    QCOMPARE(Shared_Connection().params().user, QStringLiteral("SHOP_TILL"));
    QCOMPARE(Reader_Grants_Kept(), QStringList{named});
    QCOMPARE(dialogs.messages(), QStringList{keptText(named)});
    f.close();
    dialogs.clear();
    QVERIFY(f.start(QStringLiteral("001"), QStringLiteral("1")));
    QCOMPARE(Reader_Grants_Kept(), QStringList{named});
    QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(QLatin1Char(';'))));
    f.close();
}

QTEST_MAIN(TestSqlSearchGrants)
#include "test_sql_search_grants.moc"
