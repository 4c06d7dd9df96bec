/*
 * Sends bytes to a print queue as one raw CUPS job over a connection of its own. The calls must
 * run in this order: create the job, start its document, write the data, finish the document. A
 * failure to start or write cancels the job, so that no half-filled job stays in the queue. The
 * connection closes on every return path through Cups_Connection's destructor.
 */
#include "platform/raw_print.h"

#include <cups/cups.h>

namespace {

struct Cups_Connection {
    http_t* http = nullptr;
    Cups_Connection()
    {
        // A blocking connection with a limit of 10000 ms for connecting.
        http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr);
    }
    ~Cups_Connection()
    {
        if (http) httpClose(http);
    }
};

QString last_error()
{
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

bool Platform_Raw_Print(const QString& printerName, const QByteArray& bytes, const QString& title, int copies,
                        QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    Cups_Connection c;
    if (!c.http) return fail(QStringLiteral("no print server"));
    // A queue instance ("queue/instance") prints on its queue.
    const QByteArray name = printerName.section(QLatin1Char('/'), 0, 0).toUtf8();
    // The queue name above is cut at the first '/': "office/draft" prints on "office".
    const QByteArray jobTitle = title.toUtf8();
    cups_option_t* options = nullptr;
    int numOptions = 0;
    if (copies > 1)
        numOptions = cupsAddOption("copies", QByteArray::number(copies).constData(), numOptions, &options);
    const int job = cupsCreateJob(c.http, name.constData(), jobTitle.constData(), numOptions, options);
    // The options are needed only to create the job; freeing them before the check covers the
    // failure path too.
    cupsFreeOptions(numOptions, options);
    if (job <= 0) return fail(last_error());
    if (cupsStartDocument(c.http, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_RAW, 1)
        != HTTP_STATUS_CONTINUE) {
        // The reason is copied first, because the cancel is a request of its own and may replace
        // the last error.
        const QString why = last_error();
        cupsCancelJob2(c.http, name.constData(), job, 0);
        return fail(why);
    }
    // Empty data skips the write, yet the document is still started and finished.
    if (!bytes.isEmpty() && cupsWriteRequestData(c.http, bytes.constData(), size_t(bytes.size()))
                                != HTTP_STATUS_CONTINUE) {
        const QString why = last_error();
        // The document request is still open on this connection and has to be ended before the
        // cancel can use it.
        cupsFinishDocument(c.http, name.constData());
        cupsCancelJob2(c.http, name.constData(), job, 0);
        return fail(why);
    }
    if (cupsFinishDocument(c.http, name.constData()) != IPP_STATUS_OK) return fail(last_error());
    return true;
}
