#pragma once
// A fresh program folder with the upgraded shop database on the shared
// connection, the settings loaded, the shipped report templates and a
// scripted dialog service; helpers that write employees, sale lines and
// payments. The employee and records windows are created by the tests. The
// same on a private server.
#include "core/csv.h"
#include "core/schema_upgrade.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "platform/report/report_engine.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/search_wait.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTest>
#include <memory>

struct EmployeeDatabaseFixture {
    ProgramFolderFixture folder{ProgramFolderFixture::Upgraded};
    std::unique_ptr<ScriptedDialogs> dialogs;

    bool start()
    {
        if (!folder.ok()) return false;
        if (!folder.openShared()) return false;
        Install_Shipped_Files();
        Load_Global_Settings();
        Change_Session().Employee_Code.clear();
        dialogs = std::make_unique<ScriptedDialogs>();
        return true;
    }

    ~EmployeeDatabaseFixture()
    {
        dialogs.reset();
        Change_Session().Employee_Code.clear();
        Reset_Global_Settings();
    }

    QSqlQuery exec(const QString& sql, const QVariantList& params = {}) { return Sql_Exec(Shared_Connection(), sql, params); }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return Sql_Value(Shared_Connection(), sql, params); }

    void addEmployee(int id, const QString& code, const QString& name = QString(), const QVariant& rate = QVariant(),
                     int active = 1)
    {
        exec(QStringLiteral("INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, XING_MING, YONG_JIN_LV, ZHUANG_TAI, SHI_JIAN) "
                            "VALUES (?, ?, '1', ?, ?, ?, CURRENT_TIMESTAMP)"),
             {id, code, name, rate, active});
        exec(QStringLiteral("SET GENERATOR S_YUAN_GONG_BIAO_ID TO %1").arg(qMax(id, currentEmployeeGenerator())));
    }

    int currentEmployeeGenerator()
    {
        return value(QStringLiteral("select gen_id(S_YUAN_GONG_BIAO_ID, 0) from RDB$DATABASE")).toInt();
    }

    // A sale line; amounts as decimal texts.
    void addSaleLine(int id, const QString& salesman, const QString& cashier, const QDateTime& when,
                     const QString& amount = QStringLiteral("10"), const QString& quantity = QStringLiteral("1"),
                     int itemId = 0, const QString& barcode = QString(), const QString& name = QString())
    {
        exec(QStringLiteral("INSERT INTO XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, ID1, TIAO_MA, PIN_MING, SHOU_JIA, SHU_LIANG, "
                            "SHI_SHOU_JIN_E, CHENG_BEN_JIN_E, TI_CHENG_JIN_E, LI_RUN_JIN_E, XIAO_SHOU_YUAN, SHOU_YIN_YUAN, "
                            "SHI_JIAN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 0.5, 2, ?, ?, ?)"),
             {id, 1000 + id, itemId, barcode, name, amount, quantity, amount, salesman, cashier, when});
    }

    void addPayment(int id, const QString& cashier)
    {
        exec(QStringLiteral("INSERT INTO ZHI_FU_BIAO (ID, LIU_SHUI_HAO, SHOU_YIN_YUAN, SHI_JIAN) "
                            "VALUES (?, ?, ?, CURRENT_TIMESTAMP)"),
             {id, 1000 + id, cashier});
    }

    QStringList column(const QString& sql, const QVariantList& params = {})
    {
        QStringList out;
        QSqlQuery q = exec(sql, params);
        while (q.next()) out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return out;
    }
};

// The same on a private Firebird server (several tills): the delivered
// database made there and upgraded, on the shared connection.
struct ServerDatabaseFixture {
    ProgramFolderFixture folder{false};
    FirebirdServerFixture server;
    std::unique_ptr<ScriptedDialogs> dialogs;
    QString error;

    ConnectionParams params() const { return server.params(QStringLiteral("shop.fdb")); }
    bool start()
    {
        if (!folder.ok() || !server.start(&error) || !server.createDatabase(QStringLiteral("shop.fdb"), &error)
            || !Shared_Connection().open(params(), &error))
            return false;
        Upgrade_Schema(Shared_Connection());
        Install_Shipped_Files();
        Load_Global_Settings();
        Change_Session().Employee_Code.clear();
        dialogs = std::make_unique<ScriptedDialogs>();
        return true;
    }
    ~ServerDatabaseFixture()
    {
        dialogs.reset();
        Change_Session().Employee_Code.clear();
        Reset_Global_Settings();
        Shared_Connection().close();
        server.stop();
    }
};

// Shows a window offscreen and makes it the active window, so that focus and
// keys reach its controls; a list window's list has its first rows then
// (Wait_For_Lists: its read runs off the window's thread).
inline bool Show_Active(QWidget* w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w) && Wait_For_Lists(w);
}

// Deletes the windows that closed (they free themselves later).
inline void Flush_Closed_Windows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Ends one test of a window: the print hook off, the window and
// the database gone.
template <class Window, class Fixture>
void End_Window_Test(Window*& w, std::unique_ptr<Fixture>& db)
{
    Set_Report_Output_Hook({});
    delete w;
    w = nullptr;
    Flush_Closed_Windows();
    db.reset();
}
