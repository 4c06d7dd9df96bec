#pragma once
// Texts the user is told that the program makes up from what happened: an
// error in a Chinese sentence, and the date formats the program keeps.
#include <QDateTime>
#include <QString>
#include <exception>

// What the user is told of an error: never the engine's English text nor a
// statement. A database error (DbError) gets a Chinese sentence chosen by its
// code (a text of our own, already Chinese, stays: its first line); any other
// error its own first line when that is Chinese, else a plain Chinese
// sentence.
QString User_Error_Text(const std::exception& e);
// The same for an engine's message and code as a failed connection reports
// them.
QString Database_Error_Text(const QString& message, const QString& nativeCode = QString());

// What the date-format command tells the user: the program's formats are
// fixed (shown with the given moment), nothing is changed or needed.
QString Date_Formats_Fixed_Text(const QDateTime& now);
