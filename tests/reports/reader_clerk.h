#pragma once
// The free SQL window as a clerk (employee 001, not the administrator) has
// it, on the embedded engine or on a private server: a statement typed and
// run, what the window showed (its messages, every cell), what the reader
// itself reads when nothing of the program stands between (to show that a
// grant is a real way to a password), and who holds which privilege.
#include "shell/employee_window_fixture.h"

#include "core/lookup_statements.h"
#include "core/schema.h"
#include "core/reader_user.h"
#include "reports/unit_sql_search.h"
#include "support/window_input.h"

#include <QLineEdit>
#include <QSqlRecord>
#include <QtTest>

#include <algorithm>
#include <memory>

// Runs the text as typed: into the statement box, then Enter; waits for the
// rows or the message.
inline void typeAndRun(Tform_sql_search& w, const QString& sql)
{
    w.Edit_SQL->setText(sql);
    w.Edit_SQL->setFocus();
    Window_Key_Into(w.Edit_SQL, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Statement_Running(), 30000);
}

// The passwords the window must never show to a clerk.
inline const QString kEmployeePassword = QStringLiteral("Pw-Employee-4711");
inline const QString kMemberPassword = QStringLiteral("Pw-Member-4712");
inline const QString kToken = QStringLiteral("Tok-4713");

// The shop's database on the embedded engine or on a private server, on the
// shared connection, with a clerk (001) and a member holding the passwords
// above. restart() is what a till's start does to it: the connection opened
// again and the shop's database brought up to date.
class Either_Engine {
public:
    explicit Either_Engine(bool server) : m_server(server)
    {
        if (server) m_onServer = std::make_unique<ServerDatabaseFixture>();
        else m_embedded = std::make_unique<EmployeeDatabaseFixture>();
    }
    bool start()
    {
        const bool ok = m_server ? m_onServer->start() : m_embedded->start();
        if (!ok) {
            error = m_server ? m_onServer->error : m_embedded->folder.error();
            return false;
        }
        Sql_Exec(Shared_Connection(), QStringLiteral("insert into YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, XING_MING, ZHUANG_TAI) "
                                                     "values (900, '001', ?, '员工', 1)"),
                 {kEmployeePassword});
        Sql_Exec(Shared_Connection(), QStringLiteral("insert into HUI_YUAN_BIAO (ID, KA_HAO, MI_MA, XING_MING) "
                                                     "values (1, 'V1', ?, '会员')"),
                 {kMemberPassword});
        return true;
    }
    ScriptedDialogs& dialogs() { return m_server ? *m_onServer->dialogs : *m_embedded->dialogs; }
    ConnectionParams params() const { return m_server ? m_onServer->params() : m_embedded->folder.params(); }
    // The private server (none on the embedded engine).
    FirebirdServerFixture* server() { return m_server ? &m_onServer->server : nullptr; }
    void restart()
    {
        Shared_Connection().close();
        QString failed;
        if (!Shared_Connection().open(params(), &failed)) QFAIL(qPrintable(failed));
        Upgrade_Shop_Database(Shared_Connection());
    }
    QString error;

private:
    bool m_server;
    std::unique_ptr<EmployeeDatabaseFixture> m_embedded;
    std::unique_ptr<ServerDatabaseFixture> m_onServer;
};

// True when one of the cells is one of the texts.
inline bool holdsAny(const QStringList& cells, const QStringList& texts)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return cells.contains(t); });
}

// What the free SQL window showed a clerk (001) for a statement: its
// messages and every cell of its result.
struct Shown {
    QStringList messages;
    QStringList cells;
    bool holdsAny(const QStringList& texts) const { return ::holdsAny(cells, texts); }
};

inline Shown runAsClerk(ScriptedDialogs& dialogs, const QString& sql)
{
    Change_Session().Employee_Code = QStringLiteral("001");
    Tform_sql_search w;
    form_sql_search = &w;
    Shown shown;
    if (!Show_Active(&w)) {
        shown.messages << QStringLiteral("<the window did not show>");
        form_sql_search = nullptr;
        return shown;
    }
    dialogs.clear();
    typeAndRun(w, sql);
    shown.messages = dialogs.messages();
    if (w.ZQuery1->Active()) {
        for (w.ZQuery1->First(); !w.ZQuery1->Eof(); w.ZQuery1->Next())
            for (int i = 0; i < w.ZQuery1->FieldCount(); ++i) shown.cells << w.ZQuery1->Fields(i)->AsString();
    }
    w.Close_Form();
    form_sql_search = nullptr;
    Change_Session().Employee_Code.clear();
    return shown;
}

// The window's answer to a statement refused for grants the reader must not
// hold: taken back, or held by a grant the till's user may not take back.
inline QString takenText(const QString& grants)
{
    return QStringLiteral("数据库中有让只读查询读取密码或修改数据的授权，已收回：%1。此查询没有执行，请重新执行。").arg(grants);
}

inline QString keptText(const QString& grants)
{
    return QStringLiteral("数据库中有让只读查询读取密码或修改数据的授权：%1。本收银台连接数据库的用户无权收回，"
                          "请由数据库的所有者或SYSDBA收回。收回之前，管理员以外的员工不能执行SQL数据查询。")
        .arg(grants);
}

// True when the grantee (a user or PUBLIC) holds the privilege on the object.
inline bool holds(const QString& grantee, const QString& object, const QString& privilege)
{
    return Sql_Value(Shared_Connection(),
                     QStringLiteral("select count(*) from RDB$USER_PRIVILEGES where RDB$USER=? and RDB$RELATION_NAME=? "
                                    "and RDB$PRIVILEGE=?"),
                     {grantee, object, privilege})
               .toInt()
           > 0;
}

// The columns of a table or view on the shared connection, in their order.
inline QStringList relationColumns(const QString& relation)
{
    QStringList out;
    QSqlQuery q = Sql_Exec(Shared_Connection(), QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                                               "where RDB$RELATION_NAME=? order by RDB$FIELD_POSITION"),
                           {relation});
    while (q.next()) out << q.value(0).toString();
    return out;
}

// The cells a statement gives when the reader runs it on a connection of
// its own, the window's look at the grants left out (empty when the engine
// refuses it).
inline QStringList readAsReader(const QString& sql)
{
    Connection reader(QStringLiteral("reader_direct"));
    if (!reader.open(Reader_Params(Shared_Connection()))) return {};
    QStringList cells;
    try {
        const Lookup_Rows rows = Run_Read_Only_Statement(reader, sql, {}, 3);
        for (const QVariantList& row : rows.rows)
            for (const QVariant& v : row) cells << v.toString();
    } catch (const DbError&) {
    }
    reader.close();
    return cells;
}

// The rows of a test that runs on either engine: "embedded engine" and
// "server" (a bool column "server").
inline void Either_Engine_Rows()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded engine") << false;
    QTest::newRow("server") << true;
}

// What the README's commands give a till's own user (SHOP_TILL): every
// table, generator and procedure of the shop's.
inline const QString Till_User_Rights = QStringLiteral(
    "EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN "
    "FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL INTO :N DO "
    "EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON \"' || N || '\" TO USER SHOP_TILL'; "
    "FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO "
    "EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE \"' || N || '\" TO USER SHOP_TILL'; "
    "FOR SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO "
    "EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE \"' || N || '\" TO USER SHOP_TILL'; "
    "END");
