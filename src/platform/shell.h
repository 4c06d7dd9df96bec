#pragma once
// The desktop around the program: launcher entries (XDG .desktop files) on
// the desktop, in the application menu and in the autostart folder; opening a
// document or web address with the desktop's default program; starting a
// program.
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// The user's desktop folder ($XDG_DESKTOP_DIR, else the desktop of
// user-dirs.dirs, else ~/Desktop), ending in '/'.
QString Desktop_Folder();
// The folder whose entries every desktop shows in its application menu, for
// all the program's users on this account ($XDG_DATA_HOME/applications, else
// ~/.local/share/applications), ending in '/'.
QString Common_Desktop_Folder();
// The autostart folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart),
// ending in '/': its entries start when the user logs in.
QString Startup_Folder();

// The extension of launcher entries: ".desktop". An entry for "name" in a
// folder is folder + name + Shortcut_Extension().
QString Shortcut_Extension();

// Writes (or replaces) a launcher entry at `linkFile` that starts `target`
// with the command-line `arguments` (split like a shell does, e.g.
// " -minimized") in the target's folder. The entry's name is the link file's
// base name, its comment the description. The link file's extension must be
// ".desktop" (any case), otherwise Os_Error "File Ext Must Be ′′desktop′′!" is
// raised before anything is written; a write failure raises Os_Error too.
// The folder is created when missing.
void Create_Shortcut(const QString& target, const QString& arguments, const QString& linkFile,
                     const QString& description);

// The program a launcher entry starts: the running one, or, when that runs
// from its build folder, the installed program of the same name on the PATH
// (the running one when none is installed).
QString Program_To_Start();
// Writes (or replaces) a launcher entry at `linkFile` that starts the program
// (Program_To_Start) for the given program folder, whatever folder the user's
// default is: Exec=/usr/bin/env CORVANE_HOME=<folder> <program> <arguments>,
// Path=<folder>, Icon=corvane, the folder named in the comment. Errors as
// Create_Shortcut.
void Create_Program_Shortcut(const QString& linkFile, const QString& programFolder, const QStringList& arguments = {});

// Opens a web or mail address ("http://…", "mailto:…") or a local document
// with the desktop's default program. False when nothing could take it.
bool Open_Document(const QString& documentOrAddress);

// Opens a local document with the desktop's default program and calls
// notOpened (on the window's thread, later) when none opens it: no opener
// on the machine, or the desktop's opener ends saying it found no program
// for the document (a till without a browser). Nothing is called once
// `context` is gone.
void Open_Document_Or(const QString& document, QObject* context, std::function<void()> notOpened);

// Starts a program on its own (it runs on after we end). False when it could
// not be started.
bool Start_Program(const QString& program, const QStringList& arguments = {},
                   const QString& workingFolder = QString());
