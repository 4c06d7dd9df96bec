#pragma once
// The text of a Firebird client library status vector, for the few places
// that call the client library itself (creating a database, its forced-writes
// setting, the catalogue read and statement plans, the turns of document
// writers), and the connection's attachment handle they call it on.
#include "core/connection.h"

#include <QSqlDriver>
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

// The engine's handle of the connection's attachment; DbError when the
// connection is not open.
inline isc_db_handle Firebird_Attachment(Connection& c)
{
    QSqlDatabase db = c.database();
    if (!db.isOpen() || !db.driver()) throw DbError(QStringLiteral("数据库没有连接。"));
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        throw DbError(QStringLiteral("数据库没有连接。"));
    return *static_cast<const isc_db_handle*>(handle.constData());
}
