#pragma once
// Opening an address or a document with the desktop's default program, as
// the shell's commands do it (help, web site, welcome page, network help),
// with a seam for tests; and the root of a folder's volume for the disk
// space messages. Desktop entries and free space are in platform/shell.h and
// core/os_helpers.h.
#include <QString>
#include <functional>

class QObject;

// Opens with the desktop's default program (Open_Document); false when
// nothing could take it. Tests install a recorder instead.
bool Shell_Open(const QString& target);
void Set_Shell_Opener(std::function<bool(const QString&)> opener);   // empty: the real one
// Opens a local document as Shell_Open does; when nothing opens it (no
// program for it on the machine), notOpened runs, later, while `context`
// lives. Under a test's opener, at once when the opener says false.
void Shell_Open_Or(const QString& document, QObject* context, std::function<void()> notOpened);

// The root of the volume that holds the folder ("/", "/home").
QString Volume_Root(const QString& folder);
