/*
 * Stores the backup plan in an INI file and carries it out. Run_Auto_Backup() checks that this
 * machine holds the database, then passes the shared connection's parameters and the current time
 * to the longer overload. That one reads the plan afresh, tests the folder and Backup_Due, has the
 * copy written, and then lets Clear_Old_Backups thin out the folder. The keys, the captions and
 * plan.days are tied together by index alone.
 */
#include "devices/auto_backup.h"
#include "devices/db_maintenance.h"

#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
const QString kSection = QStringLiteral("Backup");

// A flag as the plan stores it: "1..." on, any other text off, nothing the
// default.
bool readFlag(const TIniFile& ini, const QString& key, bool def)
{
    const QString v = ini.ReadString(kSection, key, QString());
    if (v.isEmpty()) return def;
    return v.startsWith(QLatin1Char('1'));
}
} // namespace

// The position carries the meaning: entry i names the stored key of plan.days[i], and Backup_Due
// tests fixed indexes such as d[8] for the first of the month. Reordering the keys alone would
// attach saved flags to other rules.
const std::array<const char*, Backup_Day_Flag_Count>& Backup_Day_Keys()
{
    static const std::array<const char*, Backup_Day_Flag_Count> keys = {
        "EveryDay", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
        "MonthFirst", "MonthCenter", "MonthLast", "SeasonFirst", "SeasonLast", "YearFirst", "YearCenter", "YearLast"};
    return keys;
}

// Must follow the order of Backup_Day_Keys; unlike the array there, a QStringList has no length
// for the compiler to check.
const QStringList& Backup_Day_Captions()
{
    static const QStringList captions = {
        QStringLiteral("每天自动备份"),   QStringLiteral("每周一自动备份"), QStringLiteral("每周二自动备份"),
        QStringLiteral("每周三自动备份"), QStringLiteral("每周四自动备份"), QStringLiteral("每周五自动备份"),
        QStringLiteral("每周六自动备份"), QStringLiteral("每周日自动备份"), QStringLiteral("每月初自动备份"),
        QStringLiteral("每月中自动备份"), QStringLiteral("每月末自动备份"), QStringLiteral("每季初自动备份"),
        QStringLiteral("每季末自动备份"), QStringLiteral("每年初自动备份"), QStringLiteral("每年中自动备份"),
        QStringLiteral("每年末自动备份")};
    return captions;
}

QString Auto_Backup_Plan_File() { return Program_Path(QStringLiteral("privates/auto_backup.ini")); }

Auto_Backup_Plan Default_Auto_Backup_Plan(bool forWindow)
{
    Auto_Backup_Plan plan;
    plan.path = Program_Path(QStringLiteral("backups"));
    plan.days.fill(false);
    plan.days[0] = true;
    plan.clear = forWindow;
    return plan;
}

Auto_Backup_Plan Read_Auto_Backup_Plan(bool forWindow)
{
    Auto_Backup_Plan plan = Default_Auto_Backup_Plan(forWindow);
    TIniFile ini(Auto_Backup_Plan_File());
    plan.enable = readFlag(ini, QStringLiteral("Enable"), plan.enable);
    plan.path = ini.ReadString(kSection, QStringLiteral("Path"), plan.path);
    for (int i = 0; i < Backup_Day_Flag_Count; ++i)
        plan.days[size_t(i)] = readFlag(ini, QString::fromLatin1(Backup_Day_Keys()[size_t(i)]), plan.days[size_t(i)]);
    plan.clear = readFlag(ini, QStringLiteral("Clear"), plan.clear);
    // One key fills two fields, the number for the clean-up and the raw text for the window.
    // Write_Auto_Backup_Plan stores the number alone, so a changed backupsText has to be carried
    // into backups before saving.
    plan.backups = ini.ReadInteger(kSection, QStringLiteral("Backups"), plan.backups);
    plan.backupsText = ini.ReadString(kSection, QStringLiteral("Backups"), plan.backupsText);
    return plan;
}

void Write_Auto_Backup_Plan(const Auto_Backup_Plan& plan)
{
    Program_Dir(QStringLiteral("privates"));
    TIniFile ini(Auto_Backup_Plan_File());
    ini.BeginUpdate();
    ini.WriteBool(kSection, QStringLiteral("Enable"), plan.enable);
    ini.WriteString(kSection, QStringLiteral("Path"), plan.path);
    for (int i = 0; i < Backup_Day_Flag_Count; ++i)
        ini.WriteBool(kSection, QString::fromLatin1(Backup_Day_Keys()[size_t(i)]), plan.days[size_t(i)]);
    ini.WriteBool(kSection, QStringLiteral("Clear"), plan.clear);
    ini.WriteInteger(kSection, QStringLiteral("Backups"), plan.backups);
    ini.EndUpdate();
}

bool Backup_Due(const Auto_Backup_Plan& plan, const QDate& day)
{
    // An invalid QDate reports day 0 and 0 days in its month, so without this test lastOfMonth
    // would be true for it.
    if (!day.isValid()) return false;
    const auto& d = plan.days;
    if (d[0]) return true;
    // Monday ... Sunday: Qt counts Monday as 1 and Sunday as 7.
    for (int weekday = 1; weekday <= 7; ++weekday)
        if (d[size_t(weekday)] && day.dayOfWeek() == weekday) return true;
    // The flags are independent and one match is enough. 2026-02-28, a Saturday, is due by d[6] or
    // d[10], but not by d[12], as February ends no quarter.
    const bool lastOfMonth = day.day() == day.daysInMonth();
    if (d[8] && day.day() == 1) return true;
    if (d[9] && day.day() == 15) return true;
    if (d[10] && lastOfMonth) return true;
    const bool quarterMonthFirst = (day.month() - 1) % 3 == 0;   // January, April, July, October
    const bool quarterMonthLast = day.month() % 3 == 0;          // March, June, September, December
    if (d[11] && quarterMonthFirst && day.day() == 1) return true;
    if (d[12] && quarterMonthLast && lastOfMonth) return true;
    if (d[13] && day.month() == 1 && day.day() == 1) return true;
    if (d[14] && day.month() == 6 && day.day() == 30) return true;
    if (d[15] && day.month() == 12 && day.day() == 31) return true;
    return false;
}

QStringList Listed_Backups(const QString& folder)
{
    QStringList names = Find_Files(folder, QStringLiteral(".bak"));
    // Stems of the form "20260301_080000" have a fixed width, so descending text order is also
    // newest first.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.toUtf8() > b.toUtf8(); });
    return names;
}

int Clear_Old_Backups(const QString& folder, int keep)
{
    // Without this guard a stored count of 0 would start the loop below at index 0 and delete the
    // whole list.
    if (keep <= 0) return 0;
    const QStringList names = Listed_Backups(folder);
    if (names.size() <= keep) return 0;
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    int deleted = 0;
    // With 12 names and keep = 10, indexes 10 and 11 go. The isFile test passes over a listed name
    // that has no such file directly in the folder, and a file that cannot be removed is not
    // counted.
    for (int i = keep; i < names.size(); ++i) {
        const QString file = base + names[i] + QStringLiteral(".bak");
        if (QFileInfo(file).isFile() && QFile::remove(file)) ++deleted;
    }
    return deleted;
}

// An empty return means either nothing to do or a failed backup. What separates them is *failure,
// which the early exits leave untouched.
QString Run_Auto_Backup(const ConnectionParams& database, const QDateTime& now, QString* failure)
{
    // Read with false, so a plan that was never saved does not switch the clean-up on.
    const Auto_Backup_Plan plan = Read_Auto_Backup_Plan(false);
    if (!plan.enable) return QString();
    QString folder = plan.path.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return QString();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (!Backup_Due(plan, now.date())) return QString();
    const QString target = folder + Backup_Stem(now) + QStringLiteral(".bak");
    QString error;
    // Off the window's thread, on its write road.
    if (!Backup_Database_Waiting(database, target, nullptr, {}, &error)) {
        // The fallback text matters: the other overload recognises a failure by a non-empty error.
        if (failure) *failure = error.isEmpty() ? QStringLiteral("备份失败") : error;
        return QString();
    }
    // Old backups go only once the new one is there and checked.
    if (plan.clear && plan.backups > 0) Clear_Old_Backups(folder, plan.backups);
    return target;
}

bool Run_Auto_Backup()
{
    try {
        // A machine without the database has nothing to back up, which counts as success.
        if (!Is_Local_Server()) return true;
        QString error;
        Run_Auto_Backup(Shared_Connection().params(), QDateTime::currentDateTime(), &error);
        return error.isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}
