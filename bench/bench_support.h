#pragma once
// What the benchmarks share: medians of timed runs, the resident memory,
// and a fresh upgraded shop database on the shared connection in a
// temporary program folder.
#include "widgets/app_setup.h"
#include "core/connection.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <algorithm>

inline double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

inline long Resident_Kb() { return long(Resident_Memory_Kb()); }

// Milliseconds of each of n runs of f(i).
template <class F>
QList<double> Times(int n, F f)
{
    QList<double> out;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        f(i);
        out << t.nsecsElapsed() / 1e6;
    }
    return out;
}

// The program folder in dir with an upgraded database open on the shared
// connection.
inline Connection& Open_Bench_Database(const QTemporaryDir& dir)
{
    Set_Program_Folder(dir.path());
    QString error;
    if (!Prepare_Program_Folder(&error)) qFatal("%s", qPrintable(error));
    ConnectionParams p;
    p.database = Program_Path(QStringLiteral("data.db"));
    Connection& c = Shared_Connection();
    if (!c.open(p, &error)) qFatal("%s", qPrintable(error));
    Upgrade_Schema(c);
    return c;
}
