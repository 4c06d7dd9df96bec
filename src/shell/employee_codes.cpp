/*
 * Carries a changed employee code through the stored sales and payments, the session and an open
 * sales window, and gives the employee with the smallest ID the code "admin" again.
 * Restore_Admin_Code does the database part and hands back the old code;
 * Restore_Admin_Code_Reported then uses that code to update the session and the window, which
 * happens only after the transaction was committed.
 */
#include "shell/employee_codes.h"
#include "core/lookup_basics.h"
#include "window_base/sales_window_link.h"

#include "core/dialogs.h"
#include "core/session.h"
#include "core/sql.h"
#include "widgets/database_wait.h"

#include <QSqlQuery>

#include <memory>

void Rename_Employee_In_Sales(Connection& c, const QString& oldCode, const QString& newCode)
{
    // The values are listed in the order of the placeholders: the new code first, then the old
    // one.
    Sql_Exec(c, QStringLiteral("UPDATE XIAO_SHOU_BIAO SET XIAO_SHOU_YUAN=:NEW_XIAO_SHOU_YUAN "
                               "WHERE UPPER(XIAO_SHOU_YUAN)=UPPER(:OLD_XIAO_SHOU_YUAN)"),
             {newCode, oldCode});
    Sql_Exec(c, QStringLiteral("UPDATE XIAO_SHOU_BIAO SET SHOU_YIN_YUAN=:NEW_SHOU_YIN_YUAN "
                               "WHERE UPPER(SHOU_YIN_YUAN)=UPPER(:OLD_SHOU_YIN_YUAN)"),
             {newCode, oldCode});
    Sql_Exec(c, QStringLiteral("UPDATE ZHI_FU_BIAO SET SHOU_YIN_YUAN=:NEW_SHOU_YIN_YUAN "
                               "WHERE UPPER(SHOU_YIN_YUAN)=UPPER(:OLD_SHOU_YIN_YUAN)"),
             {newCode, oldCode});
}

void Employee_Code_Renamed(const QString& oldCode, const QString& newCode)
{
    if (Session().Employee_Code.trimmed().toUpper() != oldCode.trimmed().toUpper()) return;
    Change_Session().Employee_Code = newCode;
    if (Sales_Window_Link* sales = Sales_Window()) {
        if (QLineEdit* cashier = sales->Link_Edit_Cashier()) cashier->setText(newCode);
        if (QComboBox* salesman = sales->Link_ComboBox_Salesman()) {
            // A different salesman chosen in the box stays as it is.
            if (salesman->currentText().trimmed().toUpper() == oldCode.trimmed().toUpper()) {
                // A box that is not editable can only show a listed entry; if the new code is not
                // in its list, findText gives -1 and the selection is cleared.
                if (salesman->isEditable()) salesman->setEditText(newCode);
                else salesman->setCurrentIndex(salesman->findText(newCode));
            }
        }
    }
}

Restore_Admin_Result Restore_Admin_Code(Connection& c, QString* oldCode)
{
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select ID, DAI_MA from YUAN_GONG_BIAO "
                                             "where ID=(select Min(ID) from YUAN_GONG_BIAO)"));
    // On an empty table Min(ID) is null, the comparison matches nothing, and no row comes back.
    if (!Fetch_Next(q)) return Restore_Admin_Result::Empty_Table;
    const int id = q.value(0).toInt();
    const QString code = q.value(1).toString();
    if (oldCode) *oldCode = code;
    // The comparison is exact, so "Admin" or "admin " goes on and is rewritten as "admin".
    if (code == QLatin1String("admin")) return Restore_Admin_Result::Already_Admin;
    // The administrator's own row is left out, otherwise its code "Admin" would count as held by
    // someone else.
    QSqlQuery other = Sql_Exec(c, QStringLiteral("select first 1 ID from YUAN_GONG_BIAO "
                                                 "where UPPER(TRIM(DAI_MA))='ADMIN' and ID<>?"),
                               {id});
    if (other.next()) return Restore_Admin_Result::Taken_By_Other;
    Transaction t(c);
    // A blank old code is not carried over, because it would match the sales and payments that
    // have no employee and assign them to "admin".
    if (!code.trimmed().isEmpty()) Rename_Employee_In_Sales(c, code, QStringLiteral("admin"));
    Sql_Exec(c, QStringLiteral("UPDATE YUAN_GONG_BIAO SET DAI_MA='admin' WHERE ID=?"), {id});
    t.commit();
    return Restore_Admin_Result::Restored;
}

void Restore_Admin_Code_Reported(Connection& c, const std::function<void(bool restored)>& refresh)
{
    // On the window's write road when it is the shared database's.
    struct Restore {
        Restore_Admin_Result result = Restore_Admin_Result::Empty_Table;
        QString oldCode;
    };
    // Shared with the write's closure, so the result stays alive for as long as either side still
    // holds it.
    auto done = std::make_shared<Restore>();
    if (&c == &Shared_Connection()) {
        if (!Run_Write_Waiting([done](Connection& w) { done->result = Restore_Admin_Code(w, &done->oldCode); })) return;
    } else {
        done->result = Restore_Admin_Code(c, &done->oldCode);
    }
    const QString& oldCode = done->oldCode;
    bool restored = false;
    switch (done->result) {
    case Restore_Admin_Result::Already_Admin:
        Show_Message(QStringLiteral("admin已存在．"));
        return;
    case Restore_Admin_Result::Taken_By_Other:
        Show_Message(QStringLiteral("员工编号admin已被其他员工使用，不能恢复。"));
        return;
    case Restore_Admin_Result::Restored:
        Employee_Code_Renamed(oldCode, QStringLiteral("admin"));
        restored = true;
        break;
    case Restore_Admin_Result::Empty_Table:
        break;
    }
    if (refresh) refresh(restored);
    Show_Message(QStringLiteral("admin账户已恢复，建议退出收银系统，重新登陆一次．"));
}
