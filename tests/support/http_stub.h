#pragma once
// A loopback HTTP server for tests: listens on 127.0.0.1 at a free port,
// records every request (method, path, body bytes) and answers as told: a
// status and a body, or nothing at all (the connection stays open and
// silent, as a dead gateway would leave it).
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

class Http_Stub {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray headers;
        QByteArray body;
    };

    Http_Stub()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_sockets << s;
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    take(s, *buffer);
                });
            }
        });
    }
    ~Http_Stub()
    {
        for (const QPointer<QTcpSocket>& s : m_sockets)
            if (s) s->abort();
        m_server.close();
    }

    bool ok() const { return m_server.isListening(); }
    int port() const { return m_server.serverPort(); }

    // The next replies: the body with status 200 (or the given status).
    void answer(const QByteArray& body, int status = 200) { m_silent = false; m_body = body; m_status = status; }
    // Never answer (the request is recorded, the connection stays open).
    void stayMute() { m_silent = true; }

    const QList<Request>& requests() const { return m_requests; }
    int count() const { return int(m_requests.size()); }
    Request last() const { return m_requests.isEmpty() ? Request{} : m_requests.last(); }

private:
    // A whole request in the buffer: recorded and answered.
    void take(QTcpSocket* s, QByteArray& buffer)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-length:")) length = l.mid(15).trimmed().toLongLong();
        }
        if (buffer.size() < end + 4 + length) return;
        Request r;
        const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        r.headers = head;
        r.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        m_requests << r;
        if (m_silent) return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status) + (m_status == 200 ? " OK" : " Error")
                           + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(m_body.size())
                           + "\r\nConnection: close\r\n\r\n" + m_body;
        s->write(reply);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<Request> m_requests;
    QByteArray m_body = "0";
    int m_status = 200;
    bool m_silent = false;
};
