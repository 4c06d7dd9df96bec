/*
 * Sends one HTTP request and gives back the reply's bytes, either blocking in a local event loop
 * or through a callback. Both ways build the request in startPost, on one shared access manager,
 * and end in replyBytes, which turns the ended reply into bytes. Both also add a guard timer that
 * aborts the reply, so a stalled transfer still reaches the finished signal and no caller waits
 * for ever. Without an application object neither way sends, and the result is an empty reply.
 */
#include "platform/http_post.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// Raised once an asynchronous request has been sent and lowered when it finishes; the blocking way
// does not touch it.
int Pending_Async_Posts = 0;

// One access manager for the application, made on first use and dropped
// with the application object.
QNetworkAccessManager* httpManager()
{
    // The application object owns the manager and deletes it; the QPointer then turns null, so a
    // later call makes a new manager instead of using a dangling one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

QNetworkReply* startPost(const Http_Post_Request& r)
{
    QNetworkRequest request{QUrl(Http_Post_Url(r))};
    // Always from the server, never from a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Zero would switch Qt's transfer time-out off, so zero and negative values become 1 ms.
    request.setTransferTimeout(qMax(1, r.timeoutMs));
    // A blank verb falls back to POST; the others go out trimmed but in the letter case given.
    const QByteArray verb = r.verb.trimmed().isEmpty() ? QByteArrayLiteral("POST") : r.verb.trimmed().toLatin1();
    return httpManager()->sendCustomRequest(request, verb, r.body);
}

// The reply of an ended request: whatever the server sent, also with an
// HTTP error status; nothing when no connection was made or it timed out.
QByteArray replyBytes(QNetworkReply* reply)
{
    // An aborted reply is closed, and reading a closed device only yields a warning, hence the
    // isOpen test.
    const QByteArray bytes = reply->isOpen() ? reply->readAll() : QByteArray();
    const QNetworkReply::NetworkError e = reply->error();
    // A status code is present only if the server answered, which separates an HTTP error page
    // (kept) from a failed connection (dropped).
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (e != QNetworkReply::NoError && !answered) return QByteArray();
    return bytes;
}

} // namespace

QString Http_Post_Url(const Http_Post_Request& r)
{
    // The slashes are stripped and one is put back below, so "submitsms.aspx" and
    // "//submitsms.aspx" both give the path "/submitsms.aspx".
    QString page = r.page;
    while (page.startsWith(QLatin1Char('/'))) page.remove(0, 1);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(r.host.trimmed());
    url.setPort(r.port);
    url.setPath(QStringLiteral("/") + page);
    return url.toString();
}

QByteArray Http_Post(const Http_Post_Request& r)
{
    if (!QCoreApplication::instance()) return QByteArray();
    // Override cursors need a GUI application and they stack, so the same flag decides both the
    // set here and the restore at the end.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QNetworkReply* reply = startPost(r);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A guard beside the transfer time-out, which counts only while data is awaited.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    // One second longer than the transfer time-out, which thus normally fires first: 15000 ms
    // gives a guard of 16000 ms.
    guard.start(qMax(1, r.timeoutMs) + 1000);
    // A quit sent before exec has no effect, so a reply that has already finished must not enter
    // the loop.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray bytes = replyBytes(reply);
    reply->deleteLater();
    if (gui) QGuiApplication::restoreOverrideCursor();
    return bytes;
}

void Http_Post_Async(const Http_Post_Request& r, std::function<void(const QByteArray& reply)> done)
{
    if (!QCoreApplication::instance()) {
        if (done) done(QByteArray());
        return;
    }
    QNetworkReply* reply = startPost(r);
    ++Pending_Async_Posts;
    // As a child of the reply the guard is deleted with it and cannot fire on a dead reply.
    auto* guard = new QTimer(reply);
    guard->setSingleShot(true);
    QObject::connect(guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    guard->start(qMax(1, r.timeoutMs) + 1000);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        // Lowered before done runs, so a callback that asks for the pending count no longer finds
        // its own request in it.
        --Pending_Async_Posts;
        const QByteArray bytes = replyBytes(reply);
        // The reply is still emitting its finished signal here, so it may only be deleted later,
        // from the event loop.
        reply->deleteLater();
        if (done) done(bytes);
    });
}

int Http_Posts_Pending() { return Pending_Async_Posts; }
