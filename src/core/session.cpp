#include "core/session.h"

QString Current_Employee_Code;
QDateTime Login_Time;
bool Payment_Done = false;
