#pragma once
// Raw print jobs through the printing system (CUPS): the job's bytes reach
// the printer unchanged. The server is the one libcups uses (CUPS_SERVER,
// client.conf, the local scheduler, or what cupsSetServer chose). The
// installed printers are in platform/printers.h.
#include <QByteArray>
#include <QString>

// One raw job (document format application/vnd.cups-raw) holding the bytes.
// copies is passed to the server as the job's copy count. Returns false, with
// the server's reason in error, when the job could not be created or sent.
bool Platform_Raw_Print(const QString& printerName, const QByteArray& bytes, const QString& title,
                        int copies = 1, QString* error = nullptr);
