// A till on the embedded engine never needs the database server: with
// something on the client's server port that accepts and never answers (a
// hung or busy server on the same machine), the login window paints and
// takes keys at once and the till logs in, and nothing of it goes to that
// port.
//
// The port is the test's own: the program's client reads a private
// configuration (the FIREBIRD environment variable names the folder of its
// firebird.conf, set before the client starts), whose RemoteServicePort is
// the listener's free port on 127.0.0.1; its ConnectionTimeout is short, so
// that a client that does go there fails the test in seconds rather than
// minutes.
#include "shell/main_window_fixture.h"

#include "support/paint_counter.h"
#include "support/scripted_dialogs.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Accepts every connection on a free loopback port, on a thread of its own,
// and never answers (nor closes one) while it lives.
class Hung_Listener {
public:
    Hung_Listener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_socket, 16) != 0)
            return;
        socklen_t length = sizeof a;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd p{m_socket, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const int s = ::accept(m_socket, nullptr, nullptr);
                if (s < 0) continue;
                m_accepted.push_back(s);
                ++accepted;
            }
        });
    }
    ~Hung_Listener()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        for (int s : m_accepted) ::close(s);
        if (m_socket >= 0) ::close(m_socket);
    }
    int port() const { return m_port; }
    std::atomic<int> accepted{0};

private:
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::vector<int> m_accepted;
    std::thread m_thread;
};

Hung_Listener* g_listener = nullptr;

} // namespace

class TestLoginBesideAHungServer : public QObject {
    Q_OBJECT
private slots:
    void embeddedTillLogsInAtOnce();
};

void TestLoginBesideAHungServer::embeddedTillLogsInAtOnce()
{
    QVERIFY(g_listener && g_listener->port() > 0);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    int paintsBeforeKeys = -1;
    QString typed;
    // As the login window shows: it has painted, and the keys typed go into
    // its name box; then the login goes on as a person's does.
    QTimer::singleShot(0, [&] {
        Tform_login* login = form_login;
        if (!login) return;
        Paint_Counter paints(login);
        QVERIFY(QTest::qWaitForWindowExposed(login));
        QTRY_VERIFY(paints.total > 0);
        paintsBeforeKeys = paints.total;
        login->ComboBox_Login_Name->setFocus();
        login->ComboBox_Login_Name->setEditText(QString());
        Type_Text(QStringLiteral("admin"));
        typed = login->ComboBox_Login_Name->currentText();
        login->Edit_Login_Password->setText(QStringLiteral("907"));
        Window_Click(login->BitBtn_OK);
        if (form_login == login && login->isVisible()) Window_Click(login->BitBtn_Cancel);
    });
    f.main = new Tform_main;
    QVERIFY(f.main->FormCreate());
    f.main->show();
    QCoreApplication::processEvents();
    QVERIFY(paintsBeforeKeys > 0);
    QCOMPARE(typed, QStringLiteral("admin"));
    QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
    QCOMPARE(dialogs.texts(), QStringList());
    // Nothing of the login went to the server's port.
    QCOMPARE(g_listener->accepted.load(), 0);
}

int main(int argc, char** argv)
{
    // The client's configuration, before it starts: the package's files,
    // and a firebird.conf of the test's own.
    QTemporaryDir root;
    const QString package = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
    for (const char* name : {"intl", "lib", "plugins", "plugins.conf", "firebird.msg", "databases.conf", "UDF"})
        QFile::link(package + QLatin1Char('/') + QLatin1String(name), root.filePath(QLatin1String(name)));
    Hung_Listener listener;
    g_listener = &listener;
    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly)) return 2;
    conf.write(QStringLiteral("RemoteServicePort = %1\nConnectionTimeout = 10\n").arg(listener.port()).toUtf8());
    conf.close();
    qputenv("FIREBIRD", QDir::toNativeSeparators(root.path()).toLocal8Bit());
    Test_Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLoginBesideAHungServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int rc = QTest::qExec(&test, argc, argv);
    g_listener = nullptr;
    return rc;
}

#include "test_login_beside_a_hung_server.moc"
