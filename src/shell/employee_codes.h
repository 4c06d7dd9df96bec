#pragma once
// Renaming an employee code: sales lines and payments copy the code (as
// salesman and cashier), so a new code is carried into them; the logged-in
// employee and an open sales window follow. The employee editor and the
// main menu's administrator restore use these.
#include "core/connection.h"

#include <QString>
#include <functional>

// The renaming statements over the sales lines and payments, letter case of
// the old code ignored. Runs inside the caller's transaction when there is one.
void Rename_Employee_In_Sales(Connection& c, const QString& oldCode, const QString& newCode);

// After a code was renamed: when the logged-in employee had the old code
// (letter case and blanks ignored), Session().Employee_Code takes the new one
// and an open sales window shows it as cashier (and as salesman when its
// salesman box showed the old code).
void Employee_Code_Renamed(const QString& oldCode, const QString& newCode);

enum class Restore_Admin_Result {
    Empty_Table,      // no employee at all: nothing changed
    Already_Admin,    // the administrator's code is "admin" already
    Taken_By_Other,   // another employee has the code "admin" (any letter case)
    Restored,         // the administrator is "admin" again, sales carried along
};
// Gives the administrator (the employee with the smallest ID) the code
// "admin" in one transaction, renaming the code in the sales lines and
// payments too. oldCode receives the code it had.
Restore_Admin_Result Restore_Admin_Code(Connection& c, QString* oldCode);

// The administrator restore as the menu entries run it: a refusal (code
// "admin" there already, or held by another employee) is reported and ends
// it; otherwise a restored code follows into the session
// (Employee_Code_Renamed), refresh runs (restored: whether the code
// changed), and the advice to log in again is shown.
void Restore_Admin_Code_Reported(Connection& c, const std::function<void(bool restored)>& refresh);
