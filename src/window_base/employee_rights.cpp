/*
 * Answers whether an employee has a right or is the administrator, and runs the admin password
 * prompt. The public forms differ in the connection and employee they take; those that query end
 * in hasRight or isAdministrator, run through asked, which takes the question off the window's
 * thread where that is due. A question the user gives up comes back as no value and is turned into
 * a refusal.
 */
#include "window_base/employee_rights.h"

#include "core/dialogs.h"
#include "widgets/database_wait.h"
#include "widgets/window_reads.h"

#include <QApplication>
#include <memory>
#include "core/lookup_sql.h"
#include "core/lookup_statements.h"
#include "core/rights_table.h"
#include "core/session.h"
#include "window_base/main_window_link.h"

bool Employee_Has_Right(Connection& c, const QString& rightColumn) { return Employee_Has_Right(c, rightColumn, Session().Employee_Code); }

namespace {

// The rights are asked as the cashier works (a command of the sale, a
// dialog's gate): small reads that start no transaction. Only a right of the
// rights table is asked for (its name goes into the statement): any other
// name is refused without a statement.
bool hasRight(Connection& c, const QString& rightColumn, const QString& employeeCode)
{
    // The column name is joined into the text because a bound parameter can stand for a value but
    // not for a column; Employee_Has_Right looks the name up in the rights table before this runs.
    // The employee code is a value and stays a parameter.
    const Lookup_Rows found = Read_Small(c, QStringLiteral("Select ") + rightColumn
                                                + QStringLiteral(" from YUAN_GONG_BIAO Where UPPER(DAI_MA)=UPPER(?)"),
                                         {employeeCode}, 1);
    if (found.rows.isEmpty()) return true;
    const QVariant v = found.rows.constFirst().value(0);
    if (v.isNull()) return true;
    return v.toString().trimmed() != QLatin1String("0");
}

// Compares the smallest ID of the table with the ID of this employee: with IDs 3, 5 and 8, the
// employee with ID 3 passes. A code without a row gives 0, which cannot equal the minimum here,
// since a minimum of 0 or less has already returned.
bool isAdministrator(Connection& c, const QString& employeeCode)
{
    const Lookup_Rows first = Read_Small(c, QStringLiteral("select Min(ID) from YUAN_GONG_BIAO"), {}, 1);
    if (first.rows.isEmpty()) return true;
    const QVariant least = first.rows.constFirst().value(0);
    const int minId = least.isNull() ? 0 : least.toInt();
    if (minId <= 0) return true;
    const Lookup_Rows me =
        Read_Small(c, QStringLiteral("select ID from YUAN_GONG_BIAO WHERE UPPER(DAI_MA)=UPPER(?)"), {employeeCode}, 1);
    const int id = me.rows.isEmpty() ? 0 : me.rows.constFirst().value(0).toInt();
    return id == minId;
}

// The question asked on c, off the window's thread when c is the shared
// connection there (Read_Off_Window_Thread): nothing when given up.
std::optional<bool> asked(Connection& c, const std::function<bool(Connection& c)>& ask)
{
    // The lambda holds its own reference to the flag and its own copy of ask, so both stay valid
    // as long as the lambda exists, even after this function has returned.
    auto lets = std::make_shared<bool>(false);
    if (!Read_Off_Window_Thread(c, [lets, ask](Connection& own) { *lets = ask(own); })) return std::nullopt;
    return *lets;
}

} // namespace

bool Employee_Has_Right(Connection& c, const QString& rightColumn, const QString& employeeCode)
{
    if (!Find_Employee_Right(rightColumn)) {
        qWarning("Employee_Has_Right: %s is no right of the rights table; refused", qPrintable(rightColumn));
        return false;
    }
    return asked(c, [rightColumn, employeeCode](Connection& own) { return hasRight(own, rightColumn, employeeCode); })
        .value_or(false);
}

bool Employee_Is_Administrator(Connection& c) { return Employee_Is_Administrator(c, Session().Employee_Code); }

bool Employee_Is_Administrator(Connection& c, const QString& employeeCode)
{
    if (employeeCode.trimmed().isEmpty()) return true;
    return asked(c, [employeeCode](Connection& own) { return isAdministrator(own, employeeCode); }).value_or(false);
}

std::optional<bool> Ask_Employee_Waiting(const std::function<bool(Connection& c, const QString& employeeCode)>& ask)
{
    // The employee code is read here, on the calling thread, when the lambda is built; ask is
    // handed that copy.
    return asked(Shared_Connection(), [ask, code = Session().Employee_Code](Connection& own) { return ask(own, code); });
}

bool Employee_Has_Right(const QString& rightColumn) { return Employee_Has_Right(Shared_Connection(), rightColumn); }

bool Employee_Is_Administrator() { return Employee_Is_Administrator(Shared_Connection()); }

bool Check_Employee_Right(Right_Name right)
{
    const QString column = right.Text();
    if (Main_Window_Link* main = Main_Window()) return main->Check_Module_Right(column);
    return Check_Employee_Right_Asked(column);
}

bool Check_Employee_Right_Asked(const QString& rightColumn)
{
    const std::optional<bool> lets = Ask_Employee_Waiting(
        [rightColumn](Connection& c, const QString& code) { return Employee_Has_Right(c, rightColumn, code); });
    if (!lets) return false;   // given up: the command does not start
    if (*lets) return true;
    Show_Message(QStringLiteral("当前用户无此模块权限，请以管理员admin身份登陆操作。"));
    return false;
}

std::optional<QString> Stored_Admin_Password(Connection& c)
{
    // Up to two rows are requested, because with a limit of one a second matching row would go
    // unnoticed and the exactly-one test below would prove nothing.
    const Lookup_Rows admin = Read_Small(c, Lookup_Sql::Admin_Password, {}, 2);
    if (admin.rows.size() != 1) return std::nullopt;
    return admin.rows.constFirst().value(0).toString();
}

bool Confirm_Admin_Password(Connection& c)
{
    // Read off the window's thread: a server that does not answer shows the
    // notice, and Esc gives the command up.
    auto read = std::make_shared<std::optional<QString>>();
    // An open transaction keeps the read on c, since a second session would not be part of that
    // transaction. A closed c is also used directly, without a background session.
    if (!c.isConnected() || c.inTransaction()) {
        *read = Stored_Admin_Password(c);
    } else {
        Background_Session session;
        if (!Run_Command_Waiting(session, Waiting_Window(), Command_Waiting_Text(), c.params(),
                                 [read](Background_Job& job) { *read = Stored_Admin_Password(job.connection()); }))
            return false;
    }
    const std::optional<QString> stored = *read;
    if (!stored) return false;
    const QString expected = stored->trimmed().toLower();
    QString typed;
    if (!Input_Box(QStringLiteral("输入密码"), QStringLiteral("请输入admin密码："), typed, InputKind::Password)) return false;
    if (typed.trimmed().toLower() != expected) {
        Show_Message(QStringLiteral("admin密码错误。"));
        return false;
    }
    return true;
}
