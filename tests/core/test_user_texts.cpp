// What the user is told of an error: real engine errors become Chinese
// sentences chosen by their kind, never the engine's English text or a
// statement; our own Chinese texts stay.
#include "core/connection.h"
#include "core/sql.h"
#include "core/lookup_statements.h"
#include "core/user_texts.h"
#include "support/fixtures.h"
#include "support/log_capture.h"

#include <QtTest>

#include <functional>

namespace {
bool hasLatinWord(const QString& text)
{
    int run = 0;
    for (const QChar c : text) {
        run = (c.isLetter() && c.unicode() < 128) ? run + 1 : 0;
        if (run >= 4) return true;
    }
    return false;
}

// Runs each statement, which the engine must refuse; what reached the log
// meanwhile. A statement taken fails the test (an empty log).
QStringList logOfRefusals(const QList<std::function<void()>>& refused)
{
    Log_Capture log;
    for (const auto& run : refused) {
        try {
            run();
            qWarning("the engine took statement %d", int(&run - refused.data()));
            return {};
        } catch (const DbError&) {
        }
    }
    return log.lines();
}
} // namespace

class TestUserTexts : public QObject {
    Q_OBJECT
private slots:
    void engineErrorsInChinese();
    void logHoldsNoStatementNorTypedText();
    void logHoldsNoName();
};

void TestUserTexts::engineErrorsInChinese()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Sql_Exec(c, "insert into SHUI_LV_BIAO (ID, MING_CHENG) values (77, 'A')");
    struct Case {
        QString sql;
        QString expected;   // empty: the general sentence
    };
    const QList<Case> cases = {
        {"insert into SHUI_LV_BIAO (ID, MING_CHENG) values (77, 'B')", QStringLiteral("数据库中已有相同的记录，没有保存。")},
        {"insert into SHUI_LV_BIAO (ID, MING_CHENG) values (78, '" + QString(300, 'x') + "')",
         QStringLiteral("输入的文字超过了允许的长度（或含有无法保存的字符），没有保存。请改短后再试。")},
        {"insert into SHUI_LV_BIAO (MING_CHENG) values ('C')", QStringLiteral("有必须填写的内容没有填写，没有保存。")},
        {"select NO_SUCH_COLUMN from SHUI_LV_BIAO", QString()},
    };
    for (const Case& k : cases) {
        QString shown;
        try {
            Sql_Exec(c, k.sql);
        } catch (const DbError& e) {
            shown = User_Error_Text(e);
            QVERIFY2(hasLatinWord(e.detail()), qPrintable(e.detail()));   // the engine spoke English (kept for the log)
        }
        QVERIFY2(!shown.isEmpty(), qPrintable(k.sql));
        QVERIFY2(!hasLatinWord(shown), qPrintable(shown));
        if (k.expected.isEmpty()) QVERIFY2(shown.startsWith(QStringLiteral("数据库操作失败")), qPrintable(shown));
        else QCOMPARE(shown, k.expected);
    }
    // A trigger's own exception speaks its own words.
    Sql_Exec(c, "CREATE EXCEPTION E_KEEP '不能删除：还有库存'");
    Sql_Exec(c, "CREATE TRIGGER T_KEEP FOR SHUI_LV_BIAO BEFORE DELETE AS BEGIN EXCEPTION E_KEEP; END");
    try {
        Sql_Exec(c, "delete from SHUI_LV_BIAO");
        QFAIL("the trigger did not refuse");
    } catch (const DbError& e) {
        QCOMPARE(User_Error_Text(e), QStringLiteral("不能删除：还有库存"));
    }
    // A conflict with another till, by its code; our own texts keep their first line.
    QCOMPARE(User_Error_Text(DbError("deadlock\nupdate conflicts with concurrent update", "-913")),
             QStringLiteral("数据正在被其他收银台修改，请稍后再试。"));
    QCOMPARE(User_Error_Text(DbError(QStringLiteral("生成子加1错误\nselect gen_id(X,1) from rdb$database"))),
             QStringLiteral("生成子加1错误"));
    QCOMPARE(User_Error_Text(std::runtime_error("bad_alloc")),
             QStringLiteral("操作失败，程序遇到了意外错误。请重试；若问题仍在，请联系管理员。"));
    QCOMPARE(Database_Error_Text("Unable to complete network request to host \"10.0.0.9\".\nFailed to establish a connection."),
             QStringLiteral("连不上数据库服务器，请检查服务器地址、端口、防火墙，以及服务器上的数据库服务是否在运行。"));
    c.close();
}

void TestUserTexts::logHoldsNoStatementNorTypedText()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    const QString secret = QStringLiteral("Typed-Secret-4711");
    const QString secretName = QStringLiteral("TYPED_SECRET_4711");
    Sql_Exec(c, "create table X_KEYS (A varchar(40) not null primary key)");
    Sql_Exec(c, "insert into X_KEYS (A) values (?)", {secret});
    // Statements the engine refuses in every way a typed text comes back in
    // its words: as a token, a name, a value it could not convert, a key
    // already there; through Qt's driver and through the client library.
    const QList<std::function<void()>> refused = {
        [&] { Sql_Exec(c, QStringLiteral("select '%1 from RDB$DATABASE").arg(secret)); },
        [&] { Sql_Exec(c, QStringLiteral("select %1 from RDB$DATABASE").arg(secretName)); },
        [&] { Sql_Exec(c, QStringLiteral("select 1 from %1").arg(secretName)); },
        [&] { Sql_Value(c, QStringLiteral("select cast('%1' as integer) from RDB$DATABASE").arg(secret)); },
        [&] { Sql_Exec(c, "insert into X_KEYS (A) values (?)", {secret}); },
        [&] { Sql_Exec(c, QStringLiteral("insert into X_KEYS (A) values ('%1')").arg(secret)); },
        [&] { Run_Lookup(c, QStringLiteral("select %1 from RDB$DATABASE").arg(secretName)); },
        [&] { Run_Lookup(c, "select cast(? as integer) from RDB$DATABASE", {secret}); },
        [&] { Run_Lookup(c, "select 1 from X_KEYS where A=?", {QVariant(), secret}); },
        [&] { Run_Read_Only_Statement(c, QStringLiteral("select cast('%1' as date) from RDB$DATABASE").arg(secret), {}, 1); },
    };
    const QStringList lines = logOfRefusals(refused);
    // Each refusal is in the log, with the engine's code and words.
    QVERIFY2(lines.filter(QStringLiteral("database error")).size() >= refused.size() - 1, qPrintable(lines.join('\n')));
    QVERIFY2(!lines.filter(QStringLiteral("conversion error")).isEmpty(), qPrintable(lines.join('\n')));
    for (const QString& line : lines) {
        QVERIFY2(!line.contains(secret, Qt::CaseInsensitive), qPrintable(line));
        QVERIFY2(!line.contains(secretName, Qt::CaseInsensitive), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("RDB$DATABASE"), Qt::CaseInsensitive), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("X_KEYS where"), Qt::CaseInsensitive), qPrintable(line));
    }
    // The statement stays with the error, never in its words.
    try {
        Sql_Exec(c, QStringLiteral("select %1 from RDB$DATABASE").arg(secretName));
    } catch (const DbError& e) {
        QCOMPARE(e.statement(), QStringLiteral("select %1 from RDB$DATABASE").arg(secretName));
        QVERIFY(!e.detail().contains(QLatin1String("RDB$DATABASE")));
        QVERIFY(!e.message().contains(secretName));
    }
    c.close();
}

// The engine repeats names in its words: of the statement ("DROP TRIGGER X
// failed", "Table X already exists", "no permission ... TABLE X"), in any
// letter case a quoted name keeps, and of other objects it names from its
// catalogue. The log holds none of them, and still the engine's own words.
void TestUserTexts::logHoldsNoName()
{
    ProgramFolderFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    Connection c;
    QVERIFY(c.open(f.params()));
    Sql_Exec(c, "create table X_KEYS (A integer)");
    Sql_Exec(c, "create table X_BASE (A integer)");
    Sql_Exec(c, "create view X_DEPENDENT (A) as select A from X_BASE");
    // Another user of the embedded engine, with no right on X_KEYS.
    ConnectionParams clerk = f.params();
    clerk.user = QStringLiteral("CLERK_NO_RIGHTS");
    Connection other(QStringLiteral("other"));
    QVERIFY(other.open(clerk));
    const QStringList names{"TYPED_SECRET_4711", "typed_secret_lower", "Typedsecret", "X_KEYS", "X_BASE", "X_DEPENDENT"};
    const QList<std::function<void()>> refused = {
        [&] { Sql_Exec(c, "drop trigger TYPED_SECRET_4711"); },
        [&] { Sql_Exec(c, "drop table TYPED_SECRET_4711"); },
        [&] { Sql_Exec(c, "drop procedure TYPED_SECRET_4711"); },
        [&] { Sql_Exec(c, "create table X_KEYS (A integer)"); },
        [&] { Sql_Exec(c, "alter table X_KEYS drop TYPED_SECRET_4711"); },
        [&] { Sql_Exec(c, "drop trigger \"typed_secret_lower\""); },
        [&] { Sql_Exec(c, "drop view \"Typedsecret\""); },
        [&] { Sql_Exec(c, "execute procedure TYPED_SECRET_4711"); },
        [&] { Sql_Exec(c, "select gen_id(TYPED_SECRET_4711, 1) from RDB$DATABASE"); },
        [&] { Sql_Exec(c, "grant select on TYPED_SECRET_4711 to public"); },
        [&] { Sql_Exec(c, "drop table X_BASE"); },
        [&] { Sql_Exec(other, "insert into X_KEYS (A) values (1)"); },
        [&] { Sql_Exec(other, "select A from X_DEPENDENT"); },
    };
    const QStringList lines = logOfRefusals(refused);
    const QStringList errors = lines.filter(QStringLiteral("database error"));
    QCOMPARE(errors.size(), refused.size());
    for (const QString& line : lines)
        for (const QString& name : names) QVERIFY2(!line.contains(name, Qt::CaseInsensitive), qPrintable(line));
    // The engine's own words stay: what failed, and why.
    for (const char* words : {"DROP TRIGGER \u2026 failed", "already exists", "no permission for INSERT access to TABLE",
                              "does not exist"})
        QVERIFY2(!errors.filter(QString::fromUtf8(words)).isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    other.close();
    c.close();
}

QTEST_GUILESS_MAIN(TestUserTexts)
#include "test_user_texts.moc"
