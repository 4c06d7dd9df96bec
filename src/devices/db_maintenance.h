#pragma once
// Backing up and restoring the shop database with the database engine's own
// means, so that a backup is consistent even while other tills are attached
// and a restore never leaves a half-written database behind.
//
// A backup file is a database file: the engine's physical backup lock
// freezes the database file (changes go to a side file meanwhile), the frozen
// file is copied with progress under a temporary name, the lock is released,
// the copy is marked usable on its own and opened to check that it is a
// database of this program, and only then renamed to its final name.
//
// A restore copies the chosen backup into a new file beside the database,
// checks that new file the same way, and swaps it in with a rename while no
// other till is attached; the old database stays untouched on every failure.
#include "core/connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class QObject;

// Progress of a copy in whole percent (see Copy_File_With_Progress).
using Copy_Progress = std::function<void(int)>;

// The time-stamp stem of a backup name: four-digit year, month, day, "_",
// hour (00-23), minute, second, e.g. "20240131_142530".
QString Backup_Stem(const QDateTime& when);

// The program that marks a locked copy usable on its own (the engine's
// physical backup tool). Tests may point it elsewhere; an empty text returns
// to the installed tool.
QString Backup_Tool();
void Set_Backup_Tool(const QString& program);

// True when the file opens as a database (with the engine inside this
// process) and holds the tables every database of this program has.
bool Is_Shop_Database(const QString& file, QString* error = nullptr);

// Writes a consistent copy of the database that `params` name to `target`
// (an existing file there is replaced once the new copy has been checked).
// Other attachments may go on working meanwhile. Only a database file on
// this machine can be backed up (embedded, or a server on this machine).
// False with the reason on failure; nothing is left under `target` then
// (an existing file keeps its old content).
bool Backup_Database(const ConnectionParams& params, const QString& target,
                     const Copy_Progress& progress = {}, QString* error = nullptr);

// Backup_Database off the window's thread, on its write road
// (Run_Write_Waiting, widgets/database_wait.h): the windows paint, the
// notice shows over the waiting window after a moment, and the copy's
// progress is handed to this thread (to receiver's thread, while receiver
// is there). Esc gives up the wait, not the backup, which ends on its own
// thread with the database's backup lock released: the text of
// Write_Given_Up_Text is shown, *givenUp set and false returned.
bool Backup_Database_Waiting(const ConnectionParams& params, const QString& target, QObject* receiver,
                             const Copy_Progress& progress = {}, QString* error = nullptr, bool* givenUp = nullptr);

// User attachments to the connection's database other than the connection
// itself (system attachments of the server do not count). Reads of this
// program stopped a moment ago are no other till's: they are waited for
// first, a few seconds at most; its kept document writers are closed
// (Release_Kept_Writers). Those named in `ours` (attachments of this
// program that wait for the caller's work, Attachment_Id) do not count
// either.
int Other_Attachments(Connection& c, const QList<qint64>& ours = {});

enum class Restore_Result {
    Restored,           // the backup is the database now; the connection is open on it
    Other_Tills,        // refused: other attachments exist; nothing changed
    Not_Shop_Database,  // the file is not a database of this program; nothing changed
    Failed              // the copy or the swap failed; the old database is in place
};

// Puts the backup `source` in place of the connection's database. The
// other tills are counted off the window's thread (given up, nothing
// changes: Failed). The
// connection is open again when this returns, on the restored database or,
// after any failure, on the old one (when it can be opened at all).
Restore_Result Restore_Database(Connection& c, const QString& source, const Copy_Progress& progress = {},
                                QString* error = nullptr);

// Opens the connection again with its last parameters when it is closed.
// True when it is open afterwards.
bool Reopen_Connection(Connection& c, QString* error = nullptr);
