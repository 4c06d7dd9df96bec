// Compiled (not built) by CTest with RIGHT defined, as a command checks its
// right: a right of the rights table compiles, a misspelt one does not
// ("not a right of core/rights_table.h"). See tests/CMakeLists.txt.
#include "window_base/employee_rights.h"

bool Command_Checks_Its_Right() { return Check_Employee_Right(RIGHT); }
