#pragma once
// Choosing the print queue for the receipt printer and the cash drawer.
#include <QString>
#include <QStringList>

// The installed printer whose name equals the given one without regard to
// letter case, spelt as installed; empty when none does (a name that only
// occurs inside a longer printer name is no match).
QString Find_Installed_Printer(const QStringList& installed, const QString& name);
// Title of the jobs we send: the main window's caption, or the program's
// name before that window exists.
QString Print_Job_Title();
