#pragma once
// Receipt texts as lists of lines: CR LF, a lone CR or a lone LF ends a
// line, and a final line end opens no further line ("a\r\nb\r\n" is two
// lines). Joining puts CR LF after every line, the last one too.
#include <QString>
#include <QStringList>

QStringList Split_Receipt_Lines(const QString& text);
QString Join_Receipt_Lines(const QStringList& lines);

// A receipt file's text: UTF-8, a leading byte-order mark dropped; the empty
// text when the file cannot be read.
QString Read_Receipt_File(const QString& path);
