#pragma once
// The program's file chooser (the dialog service's Choose_File): Qt's own
// chooser, never the desktop's, with its lists in Chinese whatever the
// machine's locale (column titles, a folder's type "文件夹", a file's type
// from its extension, dates in the program's format) and sized for the
// screen, each column wide enough for its values.
#include <QString>

class QFileDialog;

// Sets up a chooser made for the request, before it is shown.
void Set_Up_File_Chooser(QFileDialog& dialog);

// The type the chooser's list shows for a file or folder: "文件夹", "PDF 文件",
// "文件" (no extension).
QString File_Type_Text(bool folder, const QString& fileName);
