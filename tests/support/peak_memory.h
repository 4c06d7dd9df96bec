#pragma once
// The process's peak resident memory (Linux): started again from what the
// process holds now, and read back, to tell what a step took at its
// highest, not only what it kept.
#include <QByteArray>
#include <QFile>
#include <QtGlobal>

// A figure of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 when unknown.
inline qint64 Process_Status_Kb(const char* name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name)) return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The peak starts again from the memory held now; false when the system
// does not allow it.
inline bool Reset_Peak_Memory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

inline qint64 Peak_Memory_Kb() { return Process_Status_Kb("VmHWM:"); }
