#include "window_base/employee_rights.h"

#include "core/dialogs.h"
#include "core/session.h"
#include "core/sql.h"

#include <QSqlQuery>

bool Employee_Has_Right(Connection& c, const QString& rightColumn) { return Employee_Has_Right(c, rightColumn, Session().Employee_Code); }

bool Employee_Has_Right(Connection& c, const QString& rightColumn, const QString& employeeCode)
{
    QSqlQuery q = Sql_Exec(c, QStringLiteral("Select ") + rightColumn
                                  + QStringLiteral(" from YUAN_GONG_BIAO Where UPPER(DAI_MA)=UPPER(?)"),
                           {employeeCode});
    if (!q.next()) return true;
    const QVariant v = q.value(0);
    if (v.isNull()) return true;
    return v.toString().trimmed() != QLatin1String("0");
}

bool Employee_Is_Administrator(Connection& c) { return Employee_Is_Administrator(c, Session().Employee_Code); }

bool Employee_Is_Administrator(Connection& c, const QString& employeeCode)
{
    if (employeeCode.trimmed().isEmpty()) return true;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select Min(ID) from YUAN_GONG_BIAO"));
    if (!q.next()) return true;
    const int minId = q.value(0).isNull() ? 0 : q.value(0).toInt();
    if (minId <= 0) return true;
    QSqlQuery me = Sql_Exec(c, QStringLiteral("select ID from YUAN_GONG_BIAO WHERE UPPER(DAI_MA)=UPPER(?)"),
                            {employeeCode});
    const int id = me.next() ? me.value(0).toInt() : 0;
    return id == minId;
}

bool Employee_Has_Right(const QString& rightColumn) { return Employee_Has_Right(Shared_Connection(), rightColumn); }
bool Employee_Is_Administrator() { return Employee_Is_Administrator(Shared_Connection()); }

bool Confirm_Admin_Password(Connection& c)
{
    const auto admin = Sql_Sole_Row(c, QStringLiteral("Select MI_MA FROM YUAN_GONG_BIAO WHERE DAI_MA=?"),
                                    {QStringLiteral("admin")});
    if (!admin) return false;
    const QString expected = admin->value(0).toString().trimmed().toLower();
    QString typed;
    if (!Input_Box(QStringLiteral("输入密码"), QStringLiteral("请输入admin密码："), typed, InputKind::Password)) return false;
    if (typed.trimmed().toLower() != expected) {
        Show_Message(QStringLiteral("admin密码错误。"));
        return false;
    }
    return true;
}
