#pragma once
// The text of a Firebird client library status vector, for the few places
// that call the client library itself (creating a database, its forced-writes
// setting, the catalogue read and statement plans).
#include "core/connection.h"

#include <QString>
#include <ibase.h>

inline QString Firebird_Status_Text(const ISC_STATUS* status)
{
    char buf[512];
    const ISC_STATUS* p = status;
    QString text;
    while (fb_interpret(buf, sizeof buf, &p)) text += QString::fromLocal8Bit(buf) + QLatin1Char('\n');
    return text.trimmed();
}

// The error of a failed call of the client library (see DbError::Engine).
inline DbError Firebird_Error(const ISC_STATUS* status, const QString& context = QString())
{
    return DbError::Engine(Firebird_Status_Text(status), QString::number(isc_sqlcode(status)), context);
}
