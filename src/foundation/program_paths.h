#pragma once
// The program folder holds the shop's files ("data.db", "Privates/",
// "settings/", "receipts/", "orders/", "backups/", "reports/", "AppInfo.ini").
// It is $CORVANE_HOME when set, otherwise ~/.local/share/corvane.
#include <QString>

QString Program_Folder();
// Overrides the folder (tests); an empty text returns to the default.
void Set_Program_Folder(const QString& folder);
// Resolves a relative path under the program folder. Backslashes count as
// separators, and each part matches an existing entry without regard to letter
// case ("Privates" and "privates" are one folder).
QString Program_Path(const QString& relative);
// Program_Path of a folder, created when missing.
QString Program_Dir(const QString& relative);
// Folder of the files the program ships (report templates, guide texts).
QString Shipped_Resources_Folder();
// Copies every shipped file that the program folder lacks.
void Install_Shipped_Files();
