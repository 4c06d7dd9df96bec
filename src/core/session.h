#pragma once
// Login state shared by every window.
#include <QDateTime>
#include <QString>

// The logged-in employee's code (YUAN_GONG_BIAO.DAI_MA), written into rows as operator.
extern QString Current_Employee_Code;
// When the current employee logged in.
extern QDateTime Login_Time;
// Set by the payment window when a sale has been settled.
extern bool Payment_Done;
