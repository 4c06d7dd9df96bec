#pragma once
// The logged-in employee's rights, as every window checks them: the right
// columns of YUAN_GONG_BIAO (NULL or 1 grants, 0 refuses; no row grants; a
// name that is no right of the rights table, core/rights_table.h, refuses) and
// the administrator (the employee with the smallest id; nobody logged in
// counts as the administrator).
#include "core/connection.h"
#include "core/rights_table.h"

#include <QString>
#include <functional>
#include <optional>

// On the shared connection from a window the question goes off the
// window's thread (Read_Off_Window_Thread, widgets/window_reads.h: on the
// waiting window's kept session, the notice after a moment); Esc gives it
// up, which refuses. On any other connection (a read's own, on its thread)
// it is asked where it stands.
bool Employee_Has_Right(Connection& c, const QString& rightColumn);
bool Employee_Is_Administrator(Connection& c);
// The same for the employee of the code given.
bool Employee_Has_Right(Connection& c, const QString& rightColumn, const QString& employeeCode);
bool Employee_Is_Administrator(Connection& c, const QString& employeeCode);
// The same on the shared connection.
bool Employee_Has_Right(const QString& rightColumn);
bool Employee_Is_Administrator();
// A question of those asked that way on the shared connection: ask runs
// with the reading connection and the logged-in employee's code; nothing
// when given up.
std::optional<bool> Ask_Employee_Waiting(const std::function<bool(Connection& c, const QString& employeeCode)>& ask);
// A command's right, as the cashier meets it: asked through the main window
// where there is one (its check says the refusal), else on the shared
// connection, saying "当前用户无此模块权限，请以管理员admin身份登陆操作。" when
// refused.
bool Check_Employee_Right(Right_Name right);
// That check without the main window (the main window's own): asked as
// Employee_Has_Right is, the refusal said; given up, false without a word.
bool Check_Employee_Right_Asked(const QString& rightColumn);
// The stored password of "admin" (Lookup_Sql::Admin_Password), when exactly
// one row holds it.
std::optional<QString> Stored_Admin_Password(Connection& c);
// The administrator password prompt: the stored password of "admin" (exactly
// one row, else false without a message) against the answer of an input box
// "输入密码" / "请输入admin密码：", both trimmed and lower-cased; a wrong answer
// says "admin密码错误。". Cancelling gives false.
bool Confirm_Admin_Password(Connection& c);
