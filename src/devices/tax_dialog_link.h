#pragma once
// The tax dialog that the settings window's tax page opens belongs to the
// catalogue, which sits above the devices: the catalogue installs its opener
// here when the program loads.
#include <functional>

class TZQuery;

// Opens the tax dialog on the settings window's tax list: a new row, or the
// current row when edit is set.
using Tax_Dialog_Opener = std::function<void(TZQuery* taxList, bool edit)>;
void Set_Tax_Dialog_Opener(Tax_Dialog_Opener opener);
// Runs the installed opener; false when none is installed.
bool Open_Tax_Dialog(TZQuery* taxList, bool edit);
