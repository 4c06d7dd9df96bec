// What the user is told of an error: real engine errors become Chinese
// sentences chosen by their kind, never the engine's English text or a
// statement; our own Chinese texts stay.
#include "core/connection.h"
#include "core/sql.h"
#include "core/user_texts.h"
#include "support/fixtures.h"

#include <QtTest>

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
} // namespace

class TestUserTexts : public QObject {
    Q_OBJECT
private slots:
    void engineErrorsInChinese();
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

QTEST_GUILESS_MAIN(TestUserTexts)
#include "test_user_texts.moc"
