// The login window at the keyboard: Home and End show the pages their tabs
// name, from the boxes too; typing the login's keys on the connection page
// ("F2 907 Enter") never stores a database path that is no path.
#include "shell/connection_settings.h"
#include "shell/unit_login.h"

#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

struct LoginWindow {
    ProgramFolderFixture folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tform_login> login;
    LoginWindow()
    {
        Change_Session().Employee_Code.clear();
        login = std::make_unique<Tform_login>();
        login->show();
        login->activateWindow();
        QApplication::setActiveWindow(login.get());
    }
    ~LoginWindow()
    {
        login.reset();
        Change_Session().Employee_Code.clear();
    }
    bool onUserPage() const { return login->PageControl1->currentWidget() == login->TabSheet_User; }
    QString storedFile() const
    {
        return TIniFile(Connection_File_Path()).ReadString(QStringLiteral("Connection"), QStringLiteral("File"),
                                                           QStringLiteral("<none>"));
    }
};

} // namespace

class TestLoginKeys : public QObject {
    Q_OBJECT
private slots:
    void homeAndEndShowTheirPages();
    void databasePathMustBeAPath_data();
    void databasePathMustBeAPath();
    void loginKeysOnTheConnectionPage();
    void quickTypingIsNoScan_data();
    void quickTypingIsNoScan();
};

void TestLoginKeys::homeAndEndShowTheirPages()
{
    LoginWindow f;
    Tform_login* l = f.login.get();
    QVERIFY(QTest::qWaitForWindowActive(l));
    QVERIFY(f.onUserPage());
    QCOMPARE(QApplication::focusWidget(), l->Edit_Login_Password);
    Press_Key(Qt::Key_End);                       // "连接信息(End)", from the password box
    QVERIFY(!f.onUserPage());
    QCOMPARE(QApplication::focusWidget(), l->Edit_Ip_Address);
    // On the page End names, End moves the caret of the box.
    l->Edit_Database_File->setFocus(Qt::ShortcutFocusReason);
    l->Edit_Database_File->setCursorPosition(0);
    Press_Key(Qt::Key_End);
    QVERIFY(!f.onUserPage());
    QCOMPARE(l->Edit_Database_File->cursorPosition(), l->Edit_Database_File->text().size());
    Press_Key(Qt::Key_Home);                      // "用户信息(Home)"
    QVERIFY(f.onUserPage());
    QCOMPARE(QApplication::focusWidget(), l->Edit_Login_Password);
    Type_Text(QStringLiteral("90"));
    Press_Key(Qt::Key_Home);
    QVERIFY(f.onUserPage());
    QCOMPARE(l->Edit_Login_Password->cursorPosition(), 0);
    Type_Text(QStringLiteral("7"));
    QCOMPARE(l->Edit_Login_Password->text(), QStringLiteral("790"));
}

void TestLoginKeys::databasePathMustBeAPath_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("this machine, a number") << "" << "907" << true;
    QTest::newRow("this machine, a bare name") << "" << "data.db" << true;
    QTest::newRow("this machine, a folder") << "" << "/srv/shop/" << true;
    QTest::newRow("this machine, a whole path") << "" << "/srv/shop/data.db" << false;
    QTest::newRow("a server, a number") << "10.0.0.5" << "907" << true;
    QTest::newRow("a server, a path") << "10.0.0.5" << "/srv/shop/data.db" << false;
    QTest::newRow("a server, a Windows path") << "10.0.0.5" << "D:\\shop\\data.db" << false;
}

void TestLoginKeys::databasePathMustBeAPath()
{
    QFETCH(QString, address);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QCOMPARE(!Is_Database_Path(typed, !address.isEmpty()), refused);
    LoginWindow f;
    Tform_login* l = f.login.get();
    QVERIFY(QTest::qWaitForWindowActive(l));
    const QString before = l->Edit_Database_File->text();
    Write_Connection_File({QString(), QStringLiteral("3050"), before, {}, {}});
    l->Edit_Ip_Address->setText(address);
    l->Show_Server_Page();
    l->Edit_Database_File->setFocus(Qt::ShortcutFocusReason);
    l->Edit_Database_File->selectAll();
    Type_Text(typed);
    Press_Key(Qt::Key_Tab);                      // the box is left
    if (refused) {
        QCOMPARE(f.dialogs.messages(), QStringList{Database_Path_Refusal(typed)});
        QCOMPARE(l->Edit_Database_File->text(), before);
        QCOMPARE(QApplication::focusWidget(), l->Edit_Database_File);
        QCOMPARE(f.storedFile(), before);
    } else {
        QCOMPARE(f.dialogs.messages(), QStringList());
        QCOMPARE(f.storedFile(), typed);
    }
}

// "F2 907 Enter" typed on the connection page as on the user page: the
// path stays, the refusal says why, and OK never tries a database "907".
void TestLoginKeys::loginKeysOnTheConnectionPage()
{
    LoginWindow f;
    Tform_login* l = f.login.get();
    QVERIFY(QTest::qWaitForWindowActive(l));
    const QString before = l->Edit_Database_File->text();
    Write_Connection_File({QString(), QStringLiteral("3050"), before, {}, {}});
    l->Edit_Ip_Address->setText(QStringLiteral("10.0.0.5"));
    l->Show_Server_Page();
    Press_Key(Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), l->Edit_Database_File);
    Type_Text(QStringLiteral("907"));
    QCoreApplication::processEvents();   // a person's pause before Enter
    Press_Key(Qt::Key_Return);
    QCOMPARE(f.dialogs.messages(), QStringList{Database_Path_Refusal(QStringLiteral("907"))});
    QCOMPARE(l->Edit_Database_File->text(), before);
    QCOMPARE(f.storedFile(), before);

    // Typed again and OK pressed while the box still has the focus (the
    // password box's Enter does the same): refused before any connection.
    l->Edit_Database_File->setText(QStringLiteral("907"));
    l->BitBtn_OKClick();
    QCOMPARE(f.dialogs.messages().size(), 2);
    QCOMPARE(f.dialogs.messages().last(), Database_Path_Refusal(QStringLiteral("907")));
    QVERIFY(!l->Login_Succeeded);
    QCOMPARE(l->Edit_Database_File->text(), before);
    QCOMPARE(f.storedFile(), before);
}

void TestLoginKeys::quickTypingIsNoScan_data()
{
    QTest::addColumn<int>("gapMs");    // from one key down to the next, Enter too
    QTest::addColumn<int>("holdMs");   // each key held down
    QTest::addColumn<bool>("taken");
    QTest::newRow("a person, 31 ms a key, each held 15 ms") << 31 << 15 << true;
    QTest::newRow("a person, 60 ms a key, each held 30 ms") << 60 << 30 << true;
    QTest::newRow("a scanner, 3 ms a key, each held 1 ms") << 3 << 1 << false;
}

// "907" typed into the password box and Return right after, the keys
// stamped as the window system stamps them: a person typing quickly logs
// in; a scanner's burst is refused.
void TestLoginKeys::quickTypingIsNoScan()
{
    QFETCH(int, gapMs);
    QFETCH(int, holdMs);
    QFETCH(bool, taken);
    LoginWindow f;
    Tform_login* l = f.login.get();
    QVERIFY(QTest::qWaitForWindowActive(l));
    QVERIFY(Window_Key_Into(l->Edit_Login_Password, Qt::Key_F2));
    QCOMPARE(QApplication::focusWidget(), l->Edit_Login_Password);
    static quint64 stamp = 5'000'000;
    stamp += 100'000;
    quint64 at = stamp;
    for (const QChar c : QStringLiteral("907\r")) {
        const int key = c == QLatin1Char('\r') ? int(Qt::Key_Return) : Key_Of_Character(c);
        Window_Key(QEvent::KeyPress, key, Qt::NoModifier, QString(c), at);
        Window_Key(QEvent::KeyRelease, key, Qt::NoModifier, QString(c), at + quint64(holdMs));
        at += quint64(gapMs);
    }
    QCoreApplication::processEvents();
    const QString refusal = QStringLiteral("此框不能扫描条码，请用键盘输入。");
    QCOMPARE(f.dialogs.messages().contains(refusal), !taken);
    QCOMPARE(l->Login_Succeeded, taken);
}

QTEST_MAIN(TestLoginKeys)
#include "test_login_keys.moc"
