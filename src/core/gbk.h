#pragma once
// The "ANSI code page" edges (CSV and held-order files, raw printer and port
// output, SMS bodies) speak GBK; inside everything is UTF-8.
#include <QByteArray>
#include <QString>

QByteArray To_Ansi(const QString& text);
QString From_Ansi(const QByteArray& bytes);
