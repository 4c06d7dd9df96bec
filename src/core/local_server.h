#pragma once
// Whether this machine is the database server: the connection's host is
// empty, "127.0.0.1" or "localhost" (blanks around it and letter case do not
// matter). The machine's own name or network address counts as remote.
#include <QString>

bool Is_Local_Host(const QString& host);
// The host of the shared connection, as "Privates\connection.ini"
// [Connection] Ip gives it (default empty).
bool Is_Local_Server();
