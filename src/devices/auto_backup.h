#pragma once
// The automatic backup plan ("privates/auto_backup.ini" [Backup]), the rules
// that say whether a day is due, the clean-up of old backups, and the run at
// the end of the program on the machine that holds the database.
#include "core/connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

// The sixteen schedule flags in the order of their keys and lines.
constexpr int Backup_Day_Flag_Count = 16;
const std::array<const char*, Backup_Day_Flag_Count>& Backup_Day_Keys();   // "EveryDay" ... "YearLast"
const QStringList& Backup_Day_Captions();                                  // "每天自动备份" ...

struct Auto_Backup_Plan {
    bool enable = true;
    QString path;                                 // program folder + "backups" by default
    std::array<bool, Backup_Day_Flag_Count> days{};  // EveryDay on by default, the rest off
    bool clear = false;
    int backups = 10;
    // The count as the settings window reads it: the stored text.
    QString backupsText = QStringLiteral("10");
};

// The plan file's full path.
QString Auto_Backup_Plan_File();
// The defaults of a missing file or key. The settings window shows the
// clean-up ticked until the plan has been saved once; the run does not clean
// up then.
Auto_Backup_Plan Default_Auto_Backup_Plan(bool forWindow);
// Reads the plan (defaults for a missing file or key). A flag is on when its
// value starts with "1", off for any other non-empty value.
Auto_Backup_Plan Read_Auto_Backup_Plan(bool forWindow);
// Writes every key in the order Enable, Path, the sixteen flags, Clear,
// Backups; the "privates" folder is created when missing.
void Write_Auto_Backup_Plan(const Auto_Backup_Plan& plan);

// True when one of the ticked flags matches the day.
bool Backup_Due(const Auto_Backup_Plan& plan, const QDate& day);

// Names (without folder and extension) of the ".bak" files below the folder,
// subfolders included, newest time stamp first (descending text order).
QStringList Listed_Backups(const QString& folder);
// Keeps the `keep` first names of Listed_Backups and deletes the files
// folder + name + ".bak" of the others; nothing when keep <= 0. Returns the
// number of files deleted.
int Clear_Old_Backups(const QString& folder, int keep);

// The run at the end of the program: on the machine that holds the database
// (Is_Local_Server) it reads the plan and, when the day is due, writes a
// consistent backup of the shared connection's database into the plan's
// folder as "YYYYMMDD_hhmmss.bak"; when that backup has been written and
// checked and the plan says so, the old backups beyond the kept number are
// deleted. It shows no message: false tells the caller that a due backup
// failed (every error is caught here), true that it was written or not due.
bool Run_Auto_Backup();
// The same for a given database and moment, without the server-machine
// test. The name of the backup written, or an empty text when none was;
// *error receives the reason when a due backup failed.
QString Run_Auto_Backup(const ConnectionParams& database, const QDateTime& now, QString* error = nullptr);
