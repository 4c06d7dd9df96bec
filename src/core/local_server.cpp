/*
 * Decides by the host's text alone, resolving no names.
 */
#include "core/local_server.h"

#include "core/ini_file.h"
#include "core/program_paths.h"

bool Is_Local_Host(const QString& host)
{
    const QString h = host.trimmed();
    return h.isEmpty() || h == QLatin1String("127.0.0.1") || h.toLower() == QLatin1String("localhost");
}

bool Is_Local_Server()
{
    TIniFile ini(Program_Path(QStringLiteral("Privates/connection.ini")));
    // A missing Ip reads as empty, so an unconfigured machine counts as local.
    return Is_Local_Host(ini.ReadString(QStringLiteral("Connection"), QStringLiteral("Ip"), QString()));
}
