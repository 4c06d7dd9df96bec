// The HTTP layer against a loopback server: the body goes out byte for byte
// to the page, the whole reply comes back (an error page too), and a server
// that is not there or never answers gives an empty reply, also without
// waiting for it.
#include "platform/http_post.h"
#include "support/http_stub.h"

#include <QtTest>

class TestHttpPost : public QObject {
    Q_OBJECT
private slots:
    void bodyAndReplyWhole();
    void errorPageIsAReply();
    void nothingThereGivesNothing();
    void muteServerTimesOut();
    void asyncReturnsAtOnce();
    void url_data();
    void url();
};

namespace {
Http_Post_Request requestTo(int port, const QByteArray& body, const QString& page = QStringLiteral("submitsms.aspx"))
{
    Http_Post_Request r;
    r.host = QStringLiteral("127.0.0.1");
    r.port = port;
    r.page = page;
    r.body = body;
    r.timeoutMs = 3000;
    return r;
}
} // namespace

void TestHttpPost::bodyAndReplyWhole()
{
    Http_Stub stub;
    QVERIFY(stub.ok());
    // Bytes above 0x7F and a reply longer than any fixed buffer.
    const QByteArray body = QByteArray("accountname=A&msgcontent=") + QByteArray::fromHex("c4e3bac3") + "\x01";
    const QByteArray reply = QByteArray(2000, 'x') + "end";
    stub.answer(reply);
    QCOMPARE(Http_Post(requestTo(stub.port(), body)), reply);
    QCOMPARE(stub.count(), 1);
    QCOMPARE(stub.last().method, QByteArray("POST"));
    QCOMPARE(stub.last().path, QByteArray("/submitsms.aspx"));
    QCOMPARE(stub.last().body, body);
    QVERIFY(stub.last().headers.contains("Content-Length: " + QByteArray::number(body.size())));
}

void TestHttpPost::errorPageIsAReply()
{
    Http_Stub stub;
    stub.answer("<html>Server Error</html>", 500);
    QCOMPARE(Http_Post(requestTo(stub.port(), "a=1")), QByteArray("<html>Server Error</html>"));
}

void TestHttpPost::nothingThereGivesNothing()
{
    int port = 0;
    {
        Http_Stub gone;
        port = gone.port();
    }
    QCOMPARE(Http_Post(requestTo(port, "a=1")), QByteArray());
}

void TestHttpPost::muteServerTimesOut()
{
    Http_Stub stub;
    stub.stayMute();
    Http_Post_Request r = requestTo(stub.port(), "a=1");
    r.timeoutMs = 300;
    QCOMPARE(Http_Post(r), QByteArray());
    QCOMPARE(stub.count(), 1);
}

void TestHttpPost::asyncReturnsAtOnce()
{
    Http_Stub stub;
    stub.stayMute();
    bool ended = false;
    QByteArray got = "unset";
    Http_Post_Request r = requestTo(stub.port(), "a=1");
    r.timeoutMs = 300;
    Http_Post_Async(r, [&](const QByteArray& reply) {
        ended = true;
        got = reply;
    });
    // Nothing has been waited for: the request is still on its way.
    QVERIFY(!ended);
    QCOMPARE(Http_Posts_Pending(), 1);
    QTRY_VERIFY(ended);
    QCOMPARE(got, QByteArray());
    QCOMPARE(Http_Posts_Pending(), 0);
    // An answering server's reply reaches the callback.
    Http_Stub live;
    live.answer("0");
    ended = false;
    Http_Post_Async(requestTo(live.port(), "b=2"), [&](const QByteArray& reply) {
        ended = true;
        got = reply;
    });
    QTRY_VERIFY(ended);
    QCOMPARE(got, QByteArray("0"));
    QCOMPARE(live.last().body, QByteArray("b=2"));
}

void TestHttpPost::url_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("url");
    QTest::newRow("page") << "sms.example.com" << 4002 << "getbalance.aspx" << "http://sms.example.com:4002/getbalance.aspx";
    QTest::newRow("leading slash") << "10.0.0.5" << 80 << "/a/b.aspx" << "http://10.0.0.5:80/a/b.aspx";
    QTest::newRow("blanks around the host") << " 10.0.0.5 " << 8080 << "x" << "http://10.0.0.5:8080/x";
}

void TestHttpPost::url()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, page);
    QFETCH(QString, url);
    Http_Post_Request r;
    r.host = host;
    r.port = port;
    r.page = page;
    QCOMPARE(Http_Post_Url(r), url);
}

QTEST_GUILESS_MAIN(TestHttpPost)
#include "test_http_post.moc"
