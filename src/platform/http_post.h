#pragma once
// One HTTP request with a body, the way the SMS gateway is spoken to: the
// body bytes sent as they are to http://host:port/page with the given verb,
// the whole reply read back. The HTTP status is not looked at: an error page
// is simply a reply. Nothing comes back (an empty reply) when the host
// cannot be reached, the request is refused, or no reply has come within the
// time-out.
//
// Two ways to wait: Http_Post waits for the reply (user input is held back
// and a busy cursor shown meanwhile); Http_Post_Async returns at once and
// hands the reply to `done` later, on this thread, from the event loop.
#include <QByteArray>
#include <QString>
#include <functional>

struct Http_Post_Request {
    QString host;                  // as given (a name or an address)
    int port = 80;
    QString page;                  // "submitsms.aspx" (a leading '/' is optional)
    QString verb = QStringLiteral("POST");
    QByteArray body;
    int timeoutMs = 15000;         // no reply within this time: an empty reply
};

// The URL the request goes to.
QString Http_Post_Url(const Http_Post_Request& request);

// Sends the request and waits for the whole reply (empty on failure).
QByteArray Http_Post(const Http_Post_Request& request);

// Sends the request and returns at once; `done` (may be empty) receives the
// reply, or an empty one on failure, when the request ends.
void Http_Post_Async(const Http_Post_Request& request, std::function<void(const QByteArray& reply)> done);

// Requests sent asynchronously that have not ended yet.
int Http_Posts_Pending();
