#pragma once
// Texts the user is told that the program makes up from what happened: an
// error in a Chinese sentence, and the date formats the program keeps.
#include <QDateTime>
#include <QString>
#include <exception>

// What the user is told of an error: never the engine's English text nor a
// statement. A database error (DbError) shows the Chinese sentence it carries
// (worded once from the engine's code, by Engine_Error_Message, when it was
// raised); any other error its own first line when that is Chinese, else a
// plain Chinese sentence.
QString User_Error_Text(const std::exception& e);
// What a connection that could not open reports (the engine's message and
// code): a refused login, an unreachable server and a file that is no
// database get their own sentences; anything else is worded as any engine
// error.
QString Database_Error_Text(const QString& message, const QString& nativeCode = QString());
// True when the server refused a connection its user name or password.
bool Is_Login_Refused(const QString& message);
// What the user is told then: the database account of the connection
// settings is not the server's.
QString Login_Refused_Text();

// What the date-format command tells the user: the program's formats are
// fixed (shown with the given moment), nothing is changed or needed.
QString Date_Formats_Fixed_Text(const QDateTime& now);
