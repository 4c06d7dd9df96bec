// The login window: checks of the typed login, the remembered login of this
// machine, the connection page and the help of a failed connection.
#include "shell/connection_settings.h"
#include "window_base/main_window_link.h"
#include "shell/unit_help_text.h"
#include "shell/unit_login.h"
#include "shell/unit_main.h"
#include "window_base/shell_os.h"

#include "core/background_read.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "core/sql.h"
#include "core/user_texts.h"
#include "support/fixtures.h"
#include "support/held_reads.h"
#include "support/scripted_dialogs.h"
#include "support/user_input.h"
#include "support/window_input.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {

// A login window on the fixture's database, as the first login shows it.
struct LoginFixture {
    // Members are destroyed from the last to the first, so the window, the dialogs and the
    // connection are gone before the folder that holds the database file.
    ProgramFolderFixture folder;
    // The test's own connection, apart from the window's ZConnection1: rows are prepared and
    // results looked up here without touching the login under test.
    Connection setup;
    ScriptedDialogs dialogs;
    // Held by pointer so that a test can drop the window and make a second one on the same
    // database and files.
    std::unique_ptr<Tform_login> login;

    LoginFixture()
    {
        // A marker no login writes: a refused or cancelled login has to leave "before" standing,
        // which tells "untouched" from "emptied" and from "logged in".
        Change_Session().Employee_Code = QStringLiteral("before");
        setup.open(folder.params());
    }
    ~LoginFixture()
    {
        // The window goes while the scripted dialogs and the connection still exist. The session
        // is shared by the whole program, so its code is emptied too and does not reach the next
        // test.
        login.reset();
        setup.close();
        Change_Session().Employee_Code.clear();
    }
    void sql(const QString& s, const QVariantList& p = {}) { Sql_Exec(setup, s, p); }
    // Replaces a window made earlier; pointers to that one are invalid afterwards, as the fixture
    // owns it. The new window is constructed before the old one is destroyed, so a test that needs
    // the old one gone first calls login.reset() itself.
    Tform_login* make()
    {
        login = std::make_unique<Tform_login>();
        // One second keeps cases with an unreachable server short; portThatRefusesIsToldAtOnce
        // raises it to an hour on purpose.
        login->Server_Wait_Seconds = 1;
        return login.get();
    }
    // Fills the two boxes and calls the OK handler directly, so it works on a window that was
    // never shown. A window already made is used again, which lets a test set check boxes or the
    // connection page first. The tests read the outcome as soon as it returns, so the handler has
    // to have finished the login by then.
    Tform_login* attempt(const QString& name, const QString& password)
    {
        Tform_login* l = login ? login.get() : make();
        l->ComboBox_Login_Name->setEditText(name);
        l->Edit_Login_Password->setText(password);
        l->BitBtn_OKClick();
        return l;
    }
    QString iniValue(const QString& section, const QString& key)
    {
        TIniFile ini(Program_Path(QStringLiteral("privates/login.ini")));
        return ini.ReadString(section, key, QStringLiteral("<none>"));
    }
};

} // namespace

// QtTest runs a slot once for each row of its _data partner, and the slots that open a login build
// a new LoginFixture each time. State outside the fixture (the shell opener, PATH, the look's
// colours, the statement observer) is not reset by it: a test that changes one of these puts it
// back itself.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void loginChecks_data();
    void loginChecks();
    void successWritesShiftStartAndRememberedLogin();
    void closingWithoutPasswordMemoryForgetsIt();
    void rememberedPasswordAndAutoLoginAtShow_data();
    void rememberedPasswordAndAutoLoginAtShow();
    void noActiveEmployeeClosesWithEmptyCode();
    void nameListFilledOnEntry();
    void firstLoginSitsInTheMiddleOfTheScreen();
    void cancelAbandonsOnlyTheFirstLogin_data();
    void cancelAbandonsOnlyTheFirstLogin();
    void ctrlAltOShowsNoPassword();
    void checkBoxesStayConsistent();
    void addressCheckOnLeavingTheBox_data();
    void addressCheckOnLeavingTheBox();
    void connectionFileWrittenOnClose();
    void connectionPageTakesAPortAndOpensTheHelpPage();
    void networkHelpInAWindowWithoutABrowser_data();
    void networkHelpInAWindowWithoutABrowser();
    void readmeQuotesTheNetworkHelp();
    void connectionFailures_data();
    void connectionFailures();
    void databaseAccountFromTheConnectionFile();
    void serverPasswordOfTheShopsOwn();
    void pickedNameStays_data();
    void pickedNameStays();
    void keyOfABoxSelectsItsText_data();
    void keyOfABoxSelectsItsText();
    void okChecksTheAddress_data();
    void okChecksTheAddress();
    void hintsAndFocusColours_data();
    void hintsAndFocusColours();
    void shownLoginAttachesOffTheWindowsThread_data();
    void shownLoginAttachesOffTheWindowsThread();
    void portThatRefusesIsToldAtOnce();
    void typedBeforeTheNamesArriveStays_data();
    void typedBeforeTheNamesArriveStays();
};

void TestLogin::loginChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");    // empty: success
    QTest::addColumn<QString>("code");       // Session().Employee_Code afterwards
    // The two "after" columns tell which box a refusal empties: the one at fault. A wrong password
    // clears the password and keeps the name, an unknown code clears the name and keeps the
    // password.
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QString>("passwordAfter");

    const QString unknown = QStringLiteral("员工编号不存在，请重新选择(默认员工：admin)。");
    const QString wrong = QStringLiteral("密码错误，请重新输入(初始密码为：907)。");
    QTest::newRow("admin with 907") << "admin" << "907" << "" << "admin" << "admin" << "907";
    // An empty password box logs admin in and shows 907 afterwards. The last row is the
    // counterpart: clerk, whose password is Secret, is refused with an empty box.
    QTest::newRow("initial password needs no typing") << "admin" << "" << "" << "admin" << "admin" << "907";
    // The code is found whatever its case, and the session takes the spelling typed, ADMIN, not
    // the one in the table. Passwords differ: "secret" for "Secret" is refused further down.
    QTest::newRow("code case as typed") << "ADMIN" << "907" << "" << "ADMIN" << "ADMIN" << "907";
    // Blanks are cut for the comparison and for the session, while the boxes keep what was typed.
    QTest::newRow("blanks around the code") << "  admin " << " 907 " << "" << "admin" << "  admin " << " 907 ";
    QTest::newRow("wrong password") << "admin" << "908" << wrong << "before" << "admin" << "";
    QTest::newRow("unknown code") << "nobody" << "907" << unknown << "before" << "" << "907";
    // Two blanks count as no code at all. This refusal has its own message and leaves both boxes
    // as they are.
    QTest::newRow("empty code") << "  " << "907" << QStringLiteral("请选择登陆员工编号(默认员工：admin)。") << "before"
                                << "  " << "907";
    // An inactive employee gets the same answer as an unknown one, even with the right password.
    QTest::newRow("inactive employee") << "gone" << "1" << unknown << "before" << "" << "1";
    QTest::newRow("password case counts") << "clerk" << "secret" << wrong << "before" << "clerk" << "";
    QTest::newRow("clerk with its password") << "clerk" << "Secret" << "" << "clerk" << "clerk" << "Secret";
    QTest::newRow("clerk: empty password is no initial password") << "clerk" << "" << wrong << "before" << "clerk" << "";
}

void TestLogin::loginChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(QString, nameAfter);
    QFETCH(QString, passwordAfter);
    LoginFixture f;
    // These two join the admin row that the fixture's database brings along. The last column is
    // the state: 1 for clerk, who may log in, 0 for gone, who may not.
    f.sql("INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, ZHUANG_TAI) VALUES (2, 'clerk', 'Secret', 1)");
    f.sql("INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, ZHUANG_TAI) VALUES (3, 'gone', '1', 0)");
    Tform_login* l = f.attempt(name, password);
    // An empty message in the row selects the successful outcome. texts() is compared as a whole
    // list, so an additional dialog fails the case as well.
    if (message.isEmpty()) {
        QCOMPARE(f.dialogs.texts(), QStringList());
        QCOMPARE(l->result(), int(QDialog::Accepted));
        QVERIFY(l->Login_Succeeded);
        QVERIFY(!l->Login_Pending);
    } else {
        QCOMPARE(f.dialogs.texts(), QStringList{message});
        QVERIFY(!l->Login_Succeeded);
        // A refused attempt leaves the login pending with the user page in front, so the person
        // can try again. Connection failures behave differently and bring up TabSheet_Server.
        QVERIFY(l->Login_Pending);
        QCOMPARE(l->PageControl1->currentWidget(), l->TabSheet_User);
    }
    QCOMPARE(Session().Employee_Code, code);
    QCOMPARE(l->ComboBox_Login_Name->currentText(), nameAfter);
    QCOMPARE(l->Edit_Login_Password->text(), passwordAfter);
}

void TestLogin::successWritesShiftStartAndRememberedLogin()
{
    LoginFixture f;
    Upgrade_Schema(f.setup);   // the upgrade adds the shift start column
    // Made before attempt(), which then uses this window with its box already ticked.
    Tform_login* l = f.make();
    l->CheckBox_Auto_Login->setChecked(true);   // also remembers the password
    // The typed spelling and the blanks matter below: the section in the file is named "Admin" as
    // typed, while the password is stored as "907" without its blanks.
    f.attempt(QStringLiteral("Admin"), QStringLiteral(" 907 "));
    QCOMPARE(Session().Employee_Code, QStringLiteral("Admin"));
    const QString start = Sql_Value(f.setup, "select KAI_SHI_SHI_JIAN from YUAN_GONG_BIAO where ID=1").toString();
    // The time itself depends on the clock, so just its form is checked: "08:30:00" parses, an
    // empty value or one with a date in front gives an invalid QTime.
    QVERIFY2(QTime::fromString(start, QStringLiteral("HH:mm:ss")).isValid(), qPrintable(start));
    QCOMPARE(f.iniValue("Login", "UserName"), QStringLiteral("Admin"));
    QCOMPARE(f.iniValue("Admin", "Password"), QStringLiteral("907"));
    QCOMPARE(f.iniValue("Admin", "SavePassword"), QStringLiteral("1"));
    QCOMPARE(f.iniValue("Admin", "AutoLogin"), QStringLiteral("1"));
    QVERIFY(!Session().Login_Time_Text.isEmpty());

    // The remembered password is readable by its owner only, after the
    // first save and after every rewrite (each a new file renamed over the
    // old one), also when the file was left readable by others before.
    const QString ini = Program_Path(QStringLiteral("privates/login.ini"));
    // Owner read and write must both be set, and none of the bits in the second mask. Qt also
    // reports the rights of the current user as separate bits; they are left out of the comparison
    // because they repeat the owner's when the owner runs the test.
    const auto ownerOnly = [&ini] {
        const QFileDevice::Permissions p = QFileInfo(ini).permissions();
        return (p & (QFileDevice::ReadOwner | QFileDevice::WriteOwner)) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            && !(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
                      | QFileDevice::ExeOwner));
    };
    // On failure the bits are shown in hexadecimal; a file its owner alone may read and write
    // shows as 6600 (owner 6000, current user 600).
    QVERIFY2(ownerOnly(), qPrintable(QString::number(QFileInfo(ini).permissions(), 16)));
    // Opens the file to group and others, so that the second login has something to tighten again.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther);
    // Window and session are both cleared, so the code checked after the second attempt can come
    // from that attempt alone.
    f.login.reset();
    Change_Session().Employee_Code.clear();
    Tform_login* again = f.make();
    again->CheckBox_Save_Password->setChecked(true);
    f.attempt(QStringLiteral("Admin"), QStringLiteral("907"));
    QCOMPARE(Session().Employee_Code, QStringLiteral("Admin"));
    QCOMPARE(f.iniValue("Admin", "Password"), QStringLiteral("907"));
    QVERIFY2(ownerOnly(), qPrintable(QString::number(QFileInfo(ini).permissions(), 16)));
}

void TestLogin::closingWithoutPasswordMemoryForgetsIt()
{
    LoginFixture f;
    {
        // The inner scope ends the writing object before the window is made and reads the file.
        TIniFile ini(Program_Path("privates/login.ini"));
        ini.WriteString("admin", "Password", "907");
        ini.WriteBool("admin", "SavePassword", true);
        ini.WriteBool("admin", "AutoLogin", true);
    }
    Tform_login* l = f.make();
    // Unticked after the window has read the file and before the login, so the remembered password
    // is dropped by the choice made in the window.
    l->CheckBox_Save_Password->setChecked(false);
    f.attempt("admin", "907");
    QCOMPARE(f.iniValue("admin", "Password"), QString());
    QCOMPARE(f.iniValue("admin", "SavePassword"), QStringLiteral("0"));
    // Just the password box was unticked, but automatic login needs the stored password and goes
    // off with it, as checkBoxesStayConsistent shows.
    QCOMPARE(f.iniValue("admin", "AutoLogin"), QStringLiteral("0"));
}

void TestLogin::rememberedPasswordAndAutoLoginAtShow_data()
{
    QTest::addColumn<bool>("relogin");
    QTest::newRow("first login clicks OK by itself") << false;
    QTest::newRow("relogin waits") << true;
}

void TestLogin::rememberedPasswordAndAutoLoginAtShow()
{
    QFETCH(bool, relogin);
    LoginFixture f;
    {
        TIniFile ini(Program_Path("privates/login.ini"));
        // Everything an automatic login needs: the last name, its password and both flags. Whether
        // OK is clicked then depends on Relogin_Mode alone.
        ini.WriteString("Login", "UserName", "admin");
        ini.WriteString("admin", "Password", "907");
        ini.WriteBool("admin", "SavePassword", true);
        ini.WriteBool("admin", "AutoLogin", true);
    }
    Tform_login* l = f.make();
    // Set before exec(), because the click by itself follows the show.
    l->Relogin_Mode = relogin;
    // The name is in the box as soon as the window is constructed, before any show.
    QCOMPARE(l->ComboBox_Login_Name->currentText(), QStringLiteral("admin"));
    bool clicked = false;
    // Looked at once the show's attach has ended (the click by itself
    // follows it): polled, then one more turn of the loop, by which the
    // click has started the login (it waits for the database off the
    // window's thread) or never will.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, l, [&] {
        // While the attach runs, nothing can be said yet about the click; the timer asks again 10
        // ms later.
        if (l->Attaching()) return;
        // Stopped before the last look is queued, so that look happens once.
        poll.stop();
        QTimer::singleShot(0, l, [&] {
            // Two signs of a click: the login is still waiting for the database, or it has already
            // finished and hidden the window.
            clicked = l->Waiting() || !l->isVisible();
            // Without a click nothing else would close the window, and exec() below would not
            // return.
            if (!clicked) l->BitBtn_CancelClick();
        });
    });
    poll.start();
    l->exec();
    QCOMPARE(l->Edit_Login_Password->text(), QStringLiteral("907"));
    // The box has to be ticked at a first login; at a relogin either state is accepted.
    QVERIFY(l->CheckBox_Auto_Login->isChecked() || relogin);
    QCOMPARE(clicked, !relogin);
    QCOMPARE(l->Login_Succeeded, !relogin);
    // The relogin ended by the cancel above, so the session keeps "before".
    QCOMPARE(Session().Employee_Code, relogin ? QStringLiteral("before") : QStringLiteral("admin"));
}

void TestLogin::noActiveEmployeeClosesWithEmptyCode()
{
    LoginFixture f;
    // No employee is left who could log in, so the name and password given to attempt() do not
    // matter: the window closes as accepted, with an empty code and without a message.
    f.sql("UPDATE YUAN_GONG_BIAO SET ZHUANG_TAI=0");
    Tform_login* l = f.attempt("admin", "907");
    QVERIFY(f.dialogs.texts().isEmpty());
    // Empty here is a change made by the login, since the fixture had put "before" there.
    QCOMPARE(Session().Employee_Code, QString());
    QCOMPARE(l->result(), int(QDialog::Accepted));
    QVERIFY(!l->Login_Pending);
    QCOMPARE(l->ComboBox_Login_Name->count(), 0);
}

void TestLogin::nameListFilledOnEntry()
{
    LoginFixture f;
    f.sql("INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, ZHUANG_TAI) VALUES (2, 'gone', '1', 0)");
    Tform_login* l = f.make();
    // Text that matches no entry, so filling the list may neither replace it nor select a row over
    // it.
    l->ComboBox_Login_Name->setEditText("typed");
    l->ComboBox_Login_NameEnter();
    QStringList names;
    for (int i = 0; i < l->ComboBox_Login_Name->count(); ++i) names << l->ComboBox_Login_Name->itemText(i);
    // Sorted because the order of the rows is not part of the check.
    names.sort();
    QCOMPARE(names, (QStringList{"admin", "gone"}));   // inactive ones too
    QCOMPARE(l->ComboBox_Login_Name->currentText(), QStringLiteral("typed"));
    // A login attempt refreshes a filled list with the active employees only.
    f.attempt("gone", "1");
    // Entering the box listed both employees; the attempt leaves admin alone, as gone has state 0.
    QCOMPARE(l->ComboBox_Login_Name->count(), 1);
    QCOMPARE(l->ComboBox_Login_Name->itemText(0), QStringLiteral("admin"));
}

// The first login shows before the main window: it stands in the middle of
// the screen, not over the corner where the hidden main window waits.
void TestLogin::firstLoginSitsInTheMiddleOfTheScreen()
{
    LoginFixture f;
    QMainWindow hidden;
    // Placed in the corner, with its centre near 320,240. A dialog centred over this parent would
    // end up there, clearly away from the middle of a larger screen.
    hidden.setGeometry(0, 0, 640, 480);
    // Built here instead of through make(), which gives the window no parent.
    Tform_login login(&hidden);
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    // The available area leaves out panels and task bars, so the middle can differ from that of
    // the full screen.
    const QPoint middle = login.screen()->availableGeometry().center();
    const QPoint at = login.geometry().center();
    // Horizontal and vertical distance together may be 4 pixels, which leaves room for rounding: 2
    // right and 2 down passes, 3 right and 2 down does not.
    QVERIFY2((at - middle).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2 for %3,%4").arg(at.x()).arg(at.y()).arg(middle.x()).arg(middle.y())));
    login.close();
}

void TestLogin::cancelAbandonsOnlyTheFirstLogin_data()
{
    QTest::addColumn<bool>("relogin");
    QTest::newRow("first login") << false;
    QTest::newRow("relogin") << true;
}

void TestLogin::cancelAbandonsOnlyTheFirstLogin()
{
    QFETCH(bool, relogin);
    LoginFixture f;
    Tform_login* l = f.make();
    l->Relogin_Mode = relogin;
    l->BitBtn_CancelClick();
    // Both kinds of cancel reject the dialog and keep the session. The flag is what tells them
    // apart: after a cancelled relogin it stays false.
    QCOMPARE(l->Login_Abandoned, !relogin);
    QCOMPARE(Session().Employee_Code, QStringLiteral("before"));
    QCOMPARE(l->result(), int(QDialog::Rejected));
}

void TestLogin::ctrlAltOShowsNoPassword()
{
    LoginFixture f;
    Tform_login* l = f.make();
    l->ComboBox_Login_NameEnter();   // the window's query has rows now
    // Emptied first, so that anything the key combination copied would be found there.
    QGuiApplication::clipboard()->setText(QString());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    l->FormKeyDown(&key);
    // The password may appear neither in a dialog nor on the clipboard.
    QVERIFY(f.dialogs.entries().isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

void TestLogin::checkBoxesStayConsistent()
{
    LoginFixture f;
    Tform_login* l = f.make();
    // The two boxes depend on each other: automatic login needs a stored password, so ticking it
    // ticks the other, and unticking the password box takes automatic login off again.
    l->CheckBox_Auto_Login->setChecked(true);
    QVERIFY(l->CheckBox_Save_Password->isChecked());
    l->CheckBox_Save_Password->setChecked(false);
    QVERIFY(!l->CheckBox_Auto_Login->isChecked());
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    l->CheckBox_Auto_Login->setChecked(true);
    // F3 switches automatic login over; it was ticked just before, so it has to be off now.
    l->FormKeyDown(&f3);
    QVERIFY(!l->CheckBox_Auto_Login->isChecked());
}

void TestLogin::addressCheckOnLeavingTheBox_data()
{
    QTest::addColumn<QString>("address");
    // The text of the box afterwards. A refused address is emptied, an accepted one stays.
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("refused");
    // A refused address still causes the connection file to be written, with an empty address. An
    // empty box shows no message and writes nothing.
    QTest::addColumn<bool>("written");
    QTest::newRow("two dots, five characters") << "1.2.3" << "" << true << true;
    QTest::newRow("three dots, eight characters") << "10.0.0.1" << "10.0.0.1" << false << true;
    QTest::newRow("localhost") << "localhost" << "" << true << true;
    QTest::newRow("empty writes nothing") << "  " << "  " << false << false;
}

void TestLogin::addressCheckOnLeavingTheBox()
{
    QFETCH(QString, address);
    QFETCH(QString, kept);
    QFETCH(bool, refused);
    QFETCH(bool, written);
    LoginFixture f;
    // Without the file at the start, its existence afterwards proves that leaving the box wrote
    // it.
    QFile::remove(Connection_File_Path());
    Tform_login* l = f.make();
    l->Edit_Ip_Address->setText(address);
    // The handler is called directly, as the window is not shown and no focus moves.
    l->Edit_Ip_AddressExit(l->Edit_Ip_Address);
    QCOMPARE(l->Edit_Ip_Address->text(), kept);
    QCOMPARE(f.dialogs.texts(), refused ? QStringList{QStringLiteral("IP错误(单机使用请不要输入IP)，请重新登陆.")}
                                        : QStringList());
    QCOMPARE(QFileInfo::exists(Connection_File_Path()), written);
    if (written) {
        TIniFile ini(Connection_File_Path());
        QCOMPARE(ini.ReadString("Connection", "Ip", "<none>"), kept.trimmed());
        // Leaving the address box stores the other boxes too, here the database file that nobody
        // touched.
        QCOMPARE(ini.ReadString("Connection", "File", "<none>"), f.folder.databasePath());
    }
}

void TestLogin::connectionFileWrittenOnClose()
{
    LoginFixture f;
    Tform_login* l = f.make();
    QCOMPARE(l->Edit_Database_File->text(), f.folder.databasePath());   // default: the program's data.db
    QCOMPARE(l->Edit_Ip_Port->text(), QStringLiteral("3050"));
    // A double-click chooses the file, starting at the one in the box.
    f.dialogs.answerFile("/somewhere/chosen.db");
    l->Edit_Database_FileDblClick();
    QCOMPARE(l->Edit_Database_File->text(), QStringLiteral("/somewhere/chosen.db"));
    QCOMPARE(f.dialogs.fileRequests().size(), 1);
    // The file dialog has to start at the path that was in the box before the choice replaced it.
    QCOMPARE(f.dialogs.fileRequests().first().start, f.folder.databasePath());
    QVERIFY(f.dialogs.fileRequests().first().kind == FileChoice::Open);
    // Typed over the chosen file, with blanks around it that must not reach the connection file.
    l->Edit_Database_File->setText("  /somewhere/shop.db ");
    // Cancelling the login still stores the connection page.
    l->BitBtn_CancelClick();
    TIniFile ini(Connection_File_Path());
    QCOMPARE(ini.ReadString("Connection", "File", "<none>"), QStringLiteral("/somewhere/shop.db"));
    QCOMPARE(ini.ReadString("Connection", "Ip", "<none>"), QString());
    QCOMPARE(ini.ReadString("Connection", "Port", "<none>"), QStringLiteral("3050"));
}

// The connection page of a second till: the server's address and port typed
// in, kept in the connection file; the link opens the shipped network page,
// and is not there without one.
void TestLogin::connectionPageTakesAPortAndOpensTheHelpPage()
{
    LoginFixture f;
    QFile::remove(Program_Path("help/network.md"));
    // isVisibleTo asks whether the link would show along with its window. isVisible would be false
    // for a window that is not shown and would prove nothing.
    QVERIFY(!f.make()->Label9->isVisibleTo(f.login.get()));
    Install_Shipped_Files();
    QVERIFY(QFileInfo(Program_Path("help/network.md")).isFile());
    // An older folder's page says something else: the link writes it again
    // from the steps.
    QFile old(Program_Path("help/network.html"));
    // The outdated page is put in place before the click; the text comparison below fails if the
    // link opens it unchanged.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("<html><body>older steps</body></html>");
    old.close();
    Tform_login* l = f.make();
    l->show();
    l->Show_Server_Page();
    QVERIFY(l->Edit_Ip_Port->isVisible());
    QVERIFY(l->Label9->isVisible());
    QStringList opened;
    // Stands in for the desktop and records the target. Returning true means the page was taken,
    // so no help window of the program's own may appear.
    Set_Shell_Opener([&](const QString& target) { opened << target; return true; });
    Window_Mouse_Click(l->Label9, Qt::LeftButton);
    // Taken out before the first check: a failing QCOMPARE leaves the method at once, and the
    // lambda refers to the local list.
    Set_Shell_Opener({});
    QCOMPARE(opened, QStringList{Program_Path("help/network.html")});
    QFile page(Program_Path("help/network.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    QVERIFY(html.contains("charset=\"utf-8\"", Qt::CaseInsensitive));
    QTextDocument shown;
    shown.setHtml(html);
    QTextDocument steps;
    steps.setMarkdown(Read_Help_Text(Program_Path("help/network.md")));
    // Both sides go through QTextDocument and are compared as plain text, so the words of the page
    // have to match the steps while its markup is free to differ.
    QCOMPARE(shown.toPlainText(), steps.toPlainText());
    QVERIFY(!l->findChild<Tform_help_text*>());
    l->Edit_Ip_Address->setFocus();
    Window_Type_Into(l->Edit_Ip_Address, "192.0.2.10");
    l->Edit_Ip_Port->setFocus();
    // Selecting first makes 3051 replace the port already in the box instead of being added to it.
    l->Edit_Ip_Port->selectAll();
    Window_Type_Into(l->Edit_Ip_Port, "3051");
    l->BitBtn_CancelClick();
    TIniFile ini(Connection_File_Path());
    QCOMPARE(ini.ReadString("Connection", "Ip", "<none>"), QStringLiteral("192.0.2.10"));
    QCOMPARE(ini.ReadString("Connection", "Port", "<none>"), QStringLiteral("3051"));
    ConnectionParams p;
    // The braces hold address, port, database file, user and password, in this order; the last two
    // are empty here.
    QVERIFY(Login_Connection_Params({"192.0.2.10", "3051", "/srv/shop.fdb", {}, {}}, &p));
    QCOMPARE(p.port, 3051);
    // A port ends at 65535, so 70000 is turned down and the function returns false.
    QVERIFY(!Login_Connection_Params({"192.0.2.10", "70000", "/srv/shop.fdb", {}, {}}, &p));
}

void TestLogin::networkHelpInAWindowWithoutABrowser_data()
{
    // Which way the page fails to open: "opener" replaces the program's own opener function,
    // "xdg-open" puts a failing program of that name on the PATH.
    QTest::addColumn<QString>("road");
    QTest::newRow("nothing takes the page") << "opener";
    QTest::newRow("the desktop's opener finds no program") << "xdg-open";
}

// A till without a browser: the link shows the steps in a window of the
// program beside the login, which stays usable; the text is the shipped
// steps'. Through the desktop's own opener too, which ends saying it found
// no program for the page.
void TestLogin::networkHelpInAWindowWithoutABrowser()
{
    QFETCH(QString, road);
    LoginFixture f;
    Install_Shipped_Files();
    Tform_login* l = f.make();
    l->show();
    l->Show_Server_Page();
    QTemporaryDir bin;
    // The PATH belongs to the whole process, so the old value is kept and put back after the
    // click.
    const QByteArray path = qgetenv("PATH");
    if (road == "opener") {
        // False says that nothing took the page, which has to lead to the program's own window.
        Set_Shell_Opener([](const QString&) { return false; });
    } else {
        QFile opener(bin.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The script starts without trouble and fails by its exit status, so a successful start is
        // not enough to count the page as opened.
        opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        opener.close();
        // Without the execute bit the search along the PATH would pass over the script.
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        // Put in front, so the script is found before an installed xdg-open; the old entries stay
        // behind it.
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
    }
    Window_Mouse_Click(l->Label9, Qt::LeftButton);
    // Waited for, because in the xdg-open case the failure is known after the started program has
    // ended.
    QTRY_VERIFY(l->findChild<Tform_help_text*>());
    Set_Shell_Opener({});
    qputenv("PATH", path);
    auto* help = l->findChild<Tform_help_text*>();
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QStringLiteral("网络使用说明"));
    QTextDocument steps;
    steps.setMarkdown(Read_Help_Text(Program_Path("help/network.md")));
    QCOMPARE(help->Memo_Text->toPlainText(), steps.toPlainText());
    // The comparison above would also hold for two empty texts; these words make sure the steps
    // are really there.
    for (const char* words : {"店铺名称", "收银台编号", "Privates/connection.ini", "isql-fb", "data.db"})
        QVERIFY2(help->Memo_Text->toPlainText().contains(QString::fromUtf8(words)), words);
    // The login goes on while the steps are read.
    QVERIFY(l->isVisible());
    l->Edit_Ip_Address->setFocus();
    Window_Type_Into(l->Edit_Ip_Address, "192.0.2.10");
    QCOMPARE(l->Edit_Ip_Address->text(), QStringLiteral("192.0.2.10"));
    // A second click brings the same window forward.
    Set_Shell_Opener([](const QString&) { return false; });
    Window_Mouse_Click(l->Label9, Qt::LeftButton);
    Set_Shell_Opener({});
    // The second click must not leave two help windows behind.
    QCOMPARE(l->findChildren<Tform_help_text*>().size(), 1);
    Window_Click(help->BitBtn_Close);
    // The closed window has to be gone as a child of the login, not merely hidden. That can take a
    // turn of the event loop, so it is polled.
    QTRY_VERIFY(!l->findChild<Tform_help_text*>());
    QVERIFY(f.dialogs.texts().isEmpty());
}

// The README's several-tills steps are the shipped steps quoted whole.
void TestLogin::readmeQuotesTheNetworkHelp()
{
    // The README is looked for beside the resources folder, one level up from it.
    const QString resources = Shipped_Resources_Folder();
    QFile readme(resources + "/../README.md");
    QVERIFY2(readme.open(QIODevice::ReadOnly), qPrintable(readme.fileName()));
    const QString text = QString::fromUtf8(readme.readAll());
    // This marker includes its line break and the closing one has none. The quote therefore starts
    // on the next line, and the steps file has to end with a line break for the two to match.
    const QString begin = QStringLiteral("<!-- resources/help/network.md -->\n");
    const QString end = QStringLiteral("<!-- end of resources/help/network.md -->");
    const qsizetype from = text.indexOf(begin);
    const qsizetype to = text.indexOf(end);
    // indexOf gives -1 for a missing marker; this also rules out markers in the wrong order before
    // mid() works with the positions.
    QVERIFY(from >= 0 && to > from);
    QFile steps(resources + "/help/network.md");
    QVERIFY(steps.open(QIODevice::ReadOnly));
    // The opening marker is 35 characters long. With it at 100 and the closing one at 535, mid()
    // takes 535 - 100 - 35 = 400 characters from position 135.
    QCOMPARE(text.mid(from + begin.size(), to - from - begin.size()), QString::fromUtf8(steps.readAll()));
}

void TestLogin::connectionFailures_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("file");
    // The first two rows hold the full message. "start-server help", "trouble", "login refused"
    // and "damaged" are keywords that select the checks in the test, because those texts depend on
    // the port, the file or the engine.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("serverPage");
    QTest::newRow("no database file named") << "" << "  " << QStringLiteral("请输入数据库文件地址。") << true;
    QTest::newRow("missing file on this machine") << "" << "/nonexistent/data.db"
                                                  << QStringLiteral("数据库文件不存在，请重新输入。") << true;
    // The one failure that leaves the user page in front; the others bring up the connection page.
    QTest::newRow("server that does not answer") << "127.0.0.1" << "/srv/data.db" << "start-server help" << false;
    QTest::newRow("server answers, connection refused") << "127.0.0.1" << "/srv/data.db" << "trouble" << true;
    QTest::newRow("server refuses the database account") << "127.0.0.1" << "/srv/data.db" << "login refused" << true;
    QTest::newRow("file on this machine the engine refuses") << "" << "<damaged>" << "damaged" << true;
}

void TestLogin::connectionFailures()
{
    QFETCH(QString, ip);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(bool, serverPage);
    LoginFixture f;
    // A real server that refuses the database, or a port where nothing listens.
    FirebirdServerFixture server;
    int port = 0;
    // Two rows need a server that answers. The others get a port with no listener, and the rows
    // without an address are meant for a file on this machine.
    if (message == QLatin1String("trouble") || message == QLatin1String("login refused")) {
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        port = server.port();
    } else {
        // Port 0 lets the system choose a free one. The probe closes at the end of this block, so
        // nothing listens there when the login tries it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    if (file == QLatin1String("<damaged>")) {
        // A database file cut short: the start of a database, then nothing.
        file = f.folder.path() + "/damaged.db";
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // 1024 bytes of the value 1: the file exists, so the check for a missing file lets it
        // through and the refusal has to come from the engine.
        damaged.write(QByteArray(1024, '\x01'));
    }
    Tform_login* l = f.make();
    l->Edit_Ip_Address->setText(ip);
    l->Edit_Ip_Port->setText(QString::number(port));
    l->Edit_Database_File->setText(file);
    // The server's password: what it refuses is the database named (the
    // built-in password is not the server's).
    if (message == QLatin1String("trouble")) l->Edit_Database_Password->setText(server.password());
    // Brings the user page to the front, so that finding the connection page there afterwards is
    // the work of the failed login.
    l->Show_User_Page();
    f.attempt("admin", "907");
    QCOMPARE(f.dialogs.messages().size(), 1);
    const QString shown = f.dialogs.messages().first();
    if (message == QLatin1String("start-server help")) {
        // The address and port tried and why nothing answered there, in
        // Chinese; nothing that has no bearing on it (how many copies of
        // the program run).
        QVERIFY2(shown.startsWith(QStringLiteral("连不上数据库服务器 127.0.0.1，端口 %1（服务器拒绝连接").arg(port)),
                 qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("实例")) && !shown.contains(QStringLiteral("0.软件")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(shown));
        // It points to the steps of the network help, not to a partial
        // recipe of its own (a server bound to this machine, no database).
        QVERIFY2(shown.contains(QStringLiteral("“网络使用说明”")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("apt-get")) && !shown.contains(QStringLiteral("systemctl")), qPrintable(shown));
        QVERIFY(shown.endsWith(Look().Contact_Text + QStringLiteral(" 。\r\n")));
    } else if (message == QLatin1String("damaged")) {
        // The file and the engine's reason, not the server advice.
        const QString head = QStringLiteral("数据库文件 %1 无法打开：").arg(file);
        // At least four characters have to follow the head, so a message that stops after the
        // colon without a reason fails.
        QVERIFY2(shown.startsWith(head) && shown.size() > head.size() + 3, qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("服务器连接不正确")));
    } else if (message == QLatin1String("trouble")) {
        QVERIFY(shown.startsWith(QStringLiteral("服务器连接不正确，请按如下提示做检查配置")));
        QVERIFY(shown.endsWith(Look().Contact_Text + QStringLiteral("。")));
    } else if (message == QLatin1String("login refused")) {
        // In this row the password box was left alone, so the server was offered the built-in
        // password and refused the account before it looked at the database.
        QCOMPARE(shown, Login_Refused_Text());
    } else {
        QCOMPARE(shown, message);
    }
    // Compared as two booleans, so the row without the connection page is checked as strictly as
    // the others.
    QCOMPARE(l->PageControl1->currentWidget() == l->TabSheet_Server, serverPage);
    QVERIFY(!l->Login_Succeeded);
    QCOMPARE(Session().Employee_Code, QStringLiteral("before"));
}

void TestLogin::databaseAccountFromTheConnectionFile()
{
    LoginFixture f;
    // No account in the file: the built-in one, as every till had it.
    {
        ConnectionParams p;
        QVERIFY(Login_Connection_Params(Read_Connection_File_For_Login(), &p));
        QCOMPARE(p.user, Database_User);
        QCOMPARE(p.password, Database_Password);
        // The main window's connection takes its parameters from here. It has to agree with the
        // login's own, or the program would log in with one account and open with another.
        QCOMPARE(Shared_Connection_Params().user, Database_User);
        QCOMPARE(Shared_Connection_Params().password, Database_Password);
    }
    // Typed on the connection page, the password masked: written to the file
    // (readable by this machine's user alone), read by both connections.
    Tform_login* l = f.make();
    QCOMPARE(l->Edit_Database_Password->echoMode(), QLineEdit::Password);
    QVERIFY(l->Edit_Database_User->text().isEmpty());
    QVERIFY(l->Edit_Database_Password->text().isEmpty());
    // Focus and typed keys need a window on the screen, unlike the tests that call the handlers
    // directly.
    l->show();
    QVERIFY(QTest::qWaitForWindowExposed(l));
    l->Show_Server_Page();
    l->Edit_Database_User->setFocus();
    Window_Type_Into(l->Edit_Database_User, "SHOP_TILL");
    l->Edit_Database_Password->setFocus();
    Window_Type_Into(l->Edit_Database_Password, "Our-own 9f#2");
    // Moving the focus back makes the password box lose it, and leaving a box is what writes the
    // file. The window is still open when the file is read below.
    l->Edit_Database_User->setFocus();
    TIniFile ini(Connection_File_Path());
    QCOMPARE(ini.ReadString("Connection", "User", "<none>"), QStringLiteral("SHOP_TILL"));
    QCOMPARE(ini.ReadString("Connection", "Password", "<none>"), QStringLiteral("Our-own 9f#2"));
    // The current user's bits are masked out, since Qt reports them beside the owner's. What is
    // left has to be exactly read and write for the owner.
    QCOMPARE(QFileInfo(Connection_File_Path()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(Shared_Connection_Params().user, QStringLiteral("SHOP_TILL"));
    QCOMPARE(Shared_Connection_Params().password, QStringLiteral("Our-own 9f#2"));
    // The relogin may not change them, as it may not change the server.
    l->Set_Connection_Read_Only(true);
    QVERIFY(l->Edit_Database_User->isReadOnly());
    QVERIFY(l->Edit_Database_Password->isReadOnly());
    l->Set_Connection_Read_Only(false);
    // Emptied: the keys go, the built-in account is back.
    l->Edit_Database_User->clear();
    l->Edit_Database_Password->clear();
    l->BitBtn_CancelClick();
    TIniFile again(Connection_File_Path());
    QCOMPARE(again.ReadString("Connection", "User", "<none>"), QStringLiteral("<none>"));
    QCOMPARE(again.ReadString("Connection", "Password", "<none>"), QStringLiteral("<none>"));
    QCOMPARE(Shared_Connection_Params().password, Database_Password);
    // A new window shows what the file holds.
    Write_Connection_File({QString(), "3050", f.folder.databasePath(), "SHOP_TILL", "x"});
    Tform_login* next = f.make();
    QCOMPARE(next->Edit_Database_User->text(), QStringLiteral("SHOP_TILL"));
    QCOMPARE(next->Edit_Database_Password->text(), QStringLiteral("x"));
}

void TestLogin::serverPasswordOfTheShopsOwn()
{
    // A server whose SYSDBA password is the shop's own (the fixture's).
    FirebirdServerFixture server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(server.createDatabase("shop.fdb", &error), qPrintable(error));
    // A precondition of the last part: if both passwords were equal, the built-in one would be
    // accepted and the refusal could not be shown.
    QVERIFY(server.password() != Database_Password);
    LoginFixture f;
    const QString file = server.params("shop.fdb").database;
    // Address, port, file, user and password; written before attempt() makes the window, which
    // reads them from the file.
    Write_Connection_File({"127.0.0.1", QString::number(server.port()), file, "SYSDBA", server.password()});
    // The password from the file: the login goes through.
    Tform_login* l = f.attempt("admin", "907");
    QVERIFY2(f.dialogs.messages().isEmpty(), qPrintable(f.dialogs.messages().join('\n')));
    QVERIFY(l->Login_Succeeded);
    QCOMPARE(l->ZConnection1.params().password, server.password());
    QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
    // The main window's connection opens with it too.
    {
        Connection shared;
        QVERIFY2(shared.open(Shared_Connection_Params(), &error), qPrintable(error));
        // Reading a table proves more than an open connection: the new database holds its one
        // employee.
        QCOMPARE(Sql_Value(shared, "select count(*) from YUAN_GONG_BIAO").toInt(), 1);
    }
    // A wrong one is refused in Chinese, on the connection page, the
    // password box ready for the right one.
    f.login.reset();
    Write_Connection_File({"127.0.0.1", QString::number(server.port()), file, "SYSDBA", "not-the-password"});
    Change_Session().Employee_Code = QStringLiteral("before");
    l = f.make();
    l->show();
    // An active window is needed, because the focus is checked below and focusWidget() is null
    // without one.
    QVERIFY(QTest::qWaitForWindowActive(l));
    // Drops anything the show itself may have reported, so the list below holds the attempt's
    // message alone.
    f.dialogs.clear();
    f.attempt("admin", "907");
    QCOMPARE(f.dialogs.messages(), QStringList{Login_Refused_Text()});
    QVERIFY(!l->Login_Succeeded);
    QCOMPARE(Session().Employee_Code, QStringLiteral("before"));
    QCOMPARE(l->PageControl1->currentWidget(), l->TabSheet_Server);
    QCOMPARE(QApplication::focusWidget(), l->Edit_Database_Password);
    // The built-in password is refused the same way by such a server.
    f.login.reset();
    // Empty user and password stand for the built-in account.
    Write_Connection_File({"127.0.0.1", QString::number(server.port()), file, {}, {}});
    f.dialogs.clear();
    f.attempt("admin", "907");
    QCOMPARE(f.dialogs.messages(), QStringList{Login_Refused_Text()});
    // The window goes before the server is stopped, so no connection of its own is left open to
    // it.
    f.login.reset();
    server.stop();
}

void TestLogin::pickedNameStays_data()
{
    QTest::addColumn<bool>("relogin");
    QTest::newRow("first login") << false;
    QTest::newRow("relogin") << true;
}

void TestLogin::pickedNameStays()
{
    QFETCH(bool, relogin);
    LoginFixture f;
    f.sql("INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, ZHUANG_TAI) VALUES (2, 'zhang', '1', 1)");
    f.sql("INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, ZHUANG_TAI) VALUES (3, 'li', '2', 1)");
    Tform_login* l = f.make();
    l->Relogin_Mode = relogin;
    l->show();
    QVERIFY(QTest::qWaitForWindowExposed(l));
    QComboBox* box = l->ComboBox_Login_Name;
    // Filled when the window shows, once its attach (off the window's
    // thread) has ended.
    QTRY_VERIFY(!l->Attaching());
    // admin from the fixture plus zhang and li.
    QCOMPARE(box->count(), 3);
    // Looked up by text, since the order of the list is not assumed.
    const int zhang = box->findText("zhang");
    QVERIFY(zhang >= 0);
    box->setFocus();
    box->showPopup();
    QAbstractItemView* view = box->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    // The rectangle is in the coordinates of the view's viewport, which is why the click below
    // goes to the viewport and not to the view.
    const QRect item = view->visualRect(view->model()->index(zhang, box->modelColumn()));
    Window_Mouse_Click(view->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!view->isVisible());
    // Lets queued handlers run, so a late refill of the list that undid the choice would be
    // noticed by the next check.
    QCoreApplication::processEvents();
    QCOMPARE(box->currentText(), QStringLiteral("zhang"));
    // Entering the box again changes neither the list nor the session.
    l->Edit_Login_Password->setFocus();
    box->setFocus();
    // A second focus event sent by hand, so the box's entry handling runs again whatever
    // setFocus() brought about.
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(box, &in);
    QCOMPARE(box->currentText(), QStringLiteral("zhang"));
    QCOMPARE(box->count(), 3);
    QCOMPARE(Session().Employee_Code, QStringLiteral("before"));
    // zhang's own password, so the login succeeds just when the picked name reached the lookup.
    l->Edit_Login_Password->setText("1");
    l->BitBtn_OKClick();
    QVERIFY(l->Login_Succeeded);
    QCOMPARE(Session().Employee_Code, QStringLiteral("zhang"));
}

void TestLogin::keyOfABoxSelectsItsText_data()
{
    QTest::addColumn<int>("key");
    // The same two keys serve both pages; which box they reach depends on the page in front.
    QTest::addColumn<bool>("userPage");
    QTest::newRow("F1, name box") << int(Qt::Key_F1) << true;
    QTest::newRow("F2, password box") << int(Qt::Key_F2) << true;
    QTest::newRow("F1, address box") << int(Qt::Key_F1) << false;
    QTest::newRow("F2, database file box") << int(Qt::Key_F2) << false;
}

void TestLogin::keyOfABoxSelectsItsText()
{
    QFETCH(int, key);
    QFETCH(bool, userPage);
    LoginFixture f;
    Tform_login* l = f.make();
    l->show();
    QVERIFY(QTest::qWaitForWindowExposed(l));
    QLineEdit* box = nullptr;
    if (userPage) {
        l->Show_User_Page();
        l->ComboBox_Login_Name->setEditText("admin");
        l->Edit_Login_Password->setText("secret");
        // The combo box is represented by its line edit, which has the text and the selection to
        // look at.
        box = key == Qt::Key_F1 ? l->ComboBox_Login_Name->lineEdit() : l->Edit_Login_Password;
    } else {
        l->Show_Server_Page();
        l->Edit_Ip_Address->setText("10.0.0.1");
        l->Edit_Database_File->setText("/srv/data.db");
        box = key == Qt::Key_F1 ? l->Edit_Ip_Address : l->Edit_Database_File;
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // The return value tells that the window used the key.
    QVERIFY(l->FormKeyDown(&press));
    QVERIFY(box->hasFocus());
    const QString before = box->text();
    QCOMPARE(box->selectedText(), before);
    // With everything selected, typing replaces the text: "admin" turns into "zhang", not into
    // "adminzhang".
    Window_Type_Into(box, "zhang");
    QCOMPARE(box->text(), QStringLiteral("zhang"));
}

void TestLogin::okChecksTheAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("refused");
    QTest::newRow("too short") << "1.2.3" << true;
    QTest::newRow("no dots") << "localhost" << true;
    QTest::newRow("none: this machine") << "" << false;
}

void TestLogin::okChecksTheAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, refused);
    LoginFixture f;
    // Removed so that the file found at the end was written during this login.
    QFile::remove(Connection_File_Path());
    Tform_login* l = f.make();
    // setText() moves no focus, so the check made on leaving the box has not run and OK has to do
    // it.
    l->Edit_Ip_Address->setText(address);
    l->Show_User_Page();
    f.attempt("admin", "907");   // OK without the address box ever losing the focus
    QCOMPARE(f.dialogs.messages(), refused ? QStringList{QStringLiteral("IP错误(单机使用请不要输入IP)，请重新登陆.")}
                                           : QStringList());
    QCOMPARE(l->Login_Succeeded, !refused);
    QCOMPARE(l->PageControl1->currentWidget() == l->TabSheet_Server, refused);
    QCOMPARE(Session().Employee_Code, refused ? QStringLiteral("before") : QStringLiteral("admin"));
    QVERIFY(QFileInfo::exists(Connection_File_Path()));
    // Empty in each row: a refused address does not reach the file, and for this machine there is
    // none to store.
    QCOMPARE(TIniFile(Connection_File_Path()).ReadString("Connection", "Ip", "<none>"), QString());
}


void TestLogin::hintsAndFocusColours_data()
{
    // Object names, by which the test finds the control in the window.
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("relogin");
    QTest::addColumn<QString>("hint");   // empty: the status line stays

    QTest::newRow("login button") << "BitBtn_OK" << false << "点击此按钮或按回车键，登陆收银系统。";
    QTest::newRow("exit at the first login") << "BitBtn_Cancel" << false << "点击此按钮或按Esc键，退出收银系统。";
    // The cancel button does something else at a relogin, so its hint differs from the first
    // login's.
    QTest::newRow("cancel at a relogin") << "BitBtn_Cancel" << true << "点击此按钮或按Esc键，取消注销交班。";
    QTest::newRow("name box") << "ComboBox_Login_Name" << false << "在此选择要登陆的员工编号，如果没有任何员工，则为空。";
    QTest::newRow("password box") << "Edit_Login_Password" << true << "在此输入登陆员工的登陆密码，系统初始密码为907。";
    QTest::newRow("port box") << "Edit_Ip_Port" << false << "在此输入要连接的服务器端口号，默认端口号为：3050。";
    QTest::newRow("help link has none") << "Label9" << false << "";
}

void TestLogin::hintsAndFocusColours()
{
    QFETCH(QString, control);
    QFETCH(bool, relogin);
    QFETCH(QString, hint);
    LoginFixture fx;
    // The look is shared by the whole program. Both colours are remembered here and put back at
    // the end.
    const QColor enterWas = Look().Edit_Enter_Color, exitWas = Look().Edit_Exit_Color;
    // Two colours that differ, so that entering and leaving the box each show as a change.
    Change_Look().Edit_Enter_Color = QColor(Qt::yellow);
    Change_Look().Edit_Exit_Color = QColor(Qt::white);
    // The help link shows with the shipped network help.
    Install_Shipped_Files();
    Tform_login* l = fx.make();
    l->Relogin_Mode = relogin;
    l->show();
    QWidget* w = l->findChild<QWidget*>(control);
    // A renamed control fails here instead of crashing the lines below.
    QVERIFY(w);
    // The page that holds the control, in front.
    if (!w->isVisible()) l->Show_Server_Page();
    QVERIFY(w->isVisible());
    // The hint while the mouse is over the control, the window's own text after.
    Window_Hover(w);
    QCOMPARE(l->Status_Text(), hint.isEmpty() ? Login_Status_Text() : hint);
    Window_Hover_Away(w);
    QCOMPARE(l->Status_Text(), Login_Status_Text());
    // The name and password boxes take the focus colours.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    // Sent straight to the box, so the colours do not depend on which window has the real focus.
    QCoreApplication::sendEvent(l->Edit_Login_Password, &in);
    QCOMPARE(l->Edit_Login_Password->palette().color(QPalette::Base), QColor(Qt::yellow));
    QCoreApplication::sendEvent(l->Edit_Login_Password, &out);
    QCOMPARE(l->Edit_Login_Password->palette().color(QPalette::Base), QColor(Qt::white));
    QCoreApplication::sendEvent(l->ComboBox_Login_Name, &in);
    QCOMPARE(l->ComboBox_Login_Name->palette().color(QPalette::Base), QColor(Qt::yellow));
    // Hidden before the colours go back, so the window is off the screen when the look changes.
    l->hide();
    Change_Look().Edit_Enter_Color = enterWas;
    Change_Look().Edit_Exit_Color = exitWas;
}

void TestLogin::shownLoginAttachesOffTheWindowsThread_data()
{
    QTest::addColumn<QString>("file");      // empty: the shop's database
    QTest::addColumn<QString>("message");   // empty: the login goes through
    QTest::addColumn<bool>("leave");        // Esc while the attach runs
    QTest::newRow("the shop's database") << "" << "" << false;
    QTest::newRow("missing file") << "/nonexistent/data.db" << QStringLiteral("数据库文件不存在，请重新输入。") << false;
    // The %1 is filled in by the test, which knows the folder of the damaged file; the engine's
    // reason follows the colon and is not part of the row.
    QTest::newRow("file the engine refuses") << "<damaged>" << QStringLiteral("数据库文件 %1 无法打开：") << false;
    QTest::newRow("left while attaching") << "" << "" << true;
}

// The window shows at once and takes keys while the database is attached
// on a thread of its own; an OK meanwhile waits for the attach, then logs
// in or shows the reason it could not; Esc meanwhile leaves at once.
void TestLogin::shownLoginAttachesOffTheWindowsThread()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(bool, leave);
    LoginFixture f;
    if (file == QLatin1String("<damaged>")) {
        file = f.folder.path() + "/damaged.db";
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(1024, '\x01'));
        message = message.arg(file);
    }
    Tform_login* l = f.make();
    // Set before the show, because the show starts the attach with the file named in the box.
    if (!file.isEmpty()) l->Edit_Database_File->setText(file);
    l->show();
    // No event has been handled since the show: the attach has not ended,
    // and none was made on this thread.
    QVERIFY(l->Attaching());
    QVERIFY(!l->ZConnection1.isConnected());
    // Typed while the attach is still running: the characters have to arrive without waiting for
    // the database.
    Window_Type_Into(l->Edit_Login_Password, QStringLiteral("907"));
    QCOMPARE(l->Edit_Login_Password->text(), QStringLiteral("907"));
    if (leave) {
        Window_Click(l->BitBtn_Cancel);
        // Checked right after the click, without a wait: leaving must not hold on until the attach
        // has ended.
        QVERIFY(!l->isVisible());
        QVERIFY(l->Login_Abandoned);
        QVERIFY(!l->Attaching());
        QVERIFY(!l->ZConnection1.isConnected());
        // The dropped attach ends on its own thread, its connection closed.
        QVERIFY(Wait_For_Stopped_Reads(20000));
        // The attach has ended by now, and its result must not bring up a dialog or log anybody in
        // after the window was left.
        QCOMPARE(f.dialogs.texts(), QStringList());
        QCOMPARE(Session().Employee_Code, QStringLiteral("before"));
        return;
    }
    l->ComboBox_Login_Name->setEditText(QStringLiteral("admin"));
    Window_Click(l->BitBtn_OK);
    // The click returns after the attach has been waited for, so the outcome can be read directly
    // below.
    QVERIFY(!l->Attaching());
    if (message.isEmpty()) {
        QCOMPARE(f.dialogs.texts(), QStringList());
        QVERIFY(l->Login_Succeeded);
        QVERIFY(!l->isVisible());
        QCOMPARE(Session().Employee_Code, QStringLiteral("admin"));
        // Kept for the main window's opening.
        QVERIFY(l->ZConnection1.isConnected());
    } else {
        QCOMPARE(f.dialogs.messages().size(), 1);
        // Compared by its beginning, since the engine's own words follow in the case of the
        // damaged file.
        QVERIFY2(f.dialogs.messages().first().startsWith(message), qPrintable(f.dialogs.messages().first()));
        QVERIFY(!l->Login_Succeeded);
        QVERIFY(l->isVisible());
        QCOMPARE(l->PageControl1->currentWidget(), l->TabSheet_Server);
        QCOMPARE(Session().Employee_Code, QStringLiteral("before"));
        Window_Click(l->BitBtn_Cancel);
    }
}

// A port where nothing listens: the login says so at once (the address,
// the port and why), however long it would wait for a port that does not
// answer.
void TestLogin::portThatRefusesIsToldAtOnce()
{
    LoginFixture f;
    int port = 0;
    {
        // Finds a free port by opening it briefly; at the end of the block it is closed again and
        // a connection to it is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    Write_Connection_File({QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("/srv/shop.fdb"), {}, {}});
    // The expected text is built from the address, the port and the reason in Chinese, so the
    // message must name all three.
    const QString refused = Start_Server_Help_Text(QStringLiteral("127.0.0.1"), port, QStringLiteral("服务器拒绝连接，该端口上没有运行数据库服务"))
                            + Look().Contact_Text + QStringLiteral(" 。\r\n");
    Tform_login* l = f.make();
    // An hour, so a login that waited out this time instead of reacting to the refusal would run
    // into the 60-second limit below.
    l->Server_Wait_Seconds = 3600;
    QElapsedTimer clock;
    clock.start();
    l->show();
    QTRY_VERIFY_WITH_TIMEOUT(!l->Attaching(), 60000);
    // The times are written to the log and not compared, so a slow machine does not fail the test.
    qInfo("the show found the port refused after %lld ms", clock.elapsed());
    // (The show's own help comes only in a start without arguments.)
    f.dialogs.clear();
    l->ComboBox_Login_Name->setEditText(QStringLiteral("admin"));
    l->Edit_Login_Password->setText(QStringLiteral("907"));
    clock.restart();
    Window_Click(l->BitBtn_OK);
    qInfo("the login told it after %lld ms", clock.elapsed());
    QCOMPARE(f.dialogs.messages(), QStringList{refused});
    QVERIFY(!l->Login_Succeeded);
    QVERIFY(l->isVisible());
    QCOMPARE(Session().Employee_Code, QStringLiteral("before"));
    Window_Click(l->BitBtn_Cancel);
}

void TestLogin::typedBeforeTheNamesArriveStays_data()
{
    QTest::addColumn<int>("arriveAfter");   // characters of "admin" typed before the names arrive
    QTest::addColumn<bool>("afterPassword");
    // "ad" is typed, the names arrive, then "min" follows. With 5 the whole code is there before
    // they arrive and nothing of it is left to type.
    QTest::newRow("names arrive inside the code") << 2 << false;
    QTest::newRow("names arrive after the code") << 5 << false;
    QTest::newRow("names arrive after the password") << 5 << true;
}

// The shop's database (one employee, admin): the name box shows the code
// remembered last; a person presses F1, types admin, F2, 907 and Enter as
// soon as the window shows, while the codes read as it shows are held
// back; they arrive in the middle of the typing.
void TestLogin::typedBeforeTheNamesArriveStays()
{
    QFETCH(int, arriveAfter);
    QFETCH(bool, afterPassword);
    LoginFixture f;
    {
        TIniFile ini(Program_Path("privates/login.ini"));
        // The remembered name is no employee of this database, so the code typed has to replace
        // it.
        ini.WriteString("Login", "UserName", "zhang");
        // A remembered password that would be refused. If the arrival of the names, or the login,
        // put it over the typed 907, the login at the end would fail.
        ini.WriteString("admin", "Password", "wrong");
        ini.WriteBool("admin", "SavePassword", true);
    }
    // Shared, because the observer keeps its own reference and runs on the reading thread as well.
    auto hold = std::make_shared<Read_Hold>();
    // A guard on the stack: a failing check leaves the method early, and the held read must not
    // stay blocked then.
    const Read_Hold_Release release{hold};
    QThread* windows = QThread::currentThread();
    Set_Sql_Statement_Observer([hold, windows](const QString& sql, int) {
        // Holds the reading thread alone; a statement on the window's own thread passes, as
        // blocking that one would stop the typing too. The beginning of the statement must match
        // the program's text, otherwise nothing is held and the wait for entered() below fails.
        if (QThread::currentThread() != windows && sql.startsWith(QLatin1String("Select DAI_MA,MI_MA from YUAN_GONG_BIAO")))
            hold->enter();
    });
    Tform_login& login = *f.make();
    login.show();
    login.activateWindow();
    QApplication::setActiveWindow(&login);
    QVERIFY(QTest::qWaitForWindowActive(&login));
    // From here on the read is known to be held, so what is typed next comes before the names for
    // certain.
    QTRY_VERIFY_WITH_TIMEOUT(hold->entered(), 60000);
    QLineEdit* code = login.ComboBox_Login_Name->lineEdit();
    QCOMPARE(code->text(), QStringLiteral("zhang"));
    const QString typed = QStringLiteral("admin");
    // Lets the held read go and waits until its result has been taken over; the single entry,
    // admin, shows that the list was filled.
    auto arrive = [&] {
        hold->letGo();
        QTRY_VERIFY_WITH_TIMEOUT(!login.Attaching(), 60000);
        QCOMPARE(login.ComboBox_Login_Name->count(), 1);
    };
    QComboBox* codeBox = login.ComboBox_Login_Name;
    // F1 goes to the name box and selects "zhang", so the first typed character replaces it.
    Press_Key(Qt::Key_F1);
    QCOMPARE(QApplication::focusWidget(), codeBox);
    Type_Text(typed.left(arriveAfter));
    if (!afterPassword) {
        arrive();
        // What was typed, the caret after it, the focus in the box.
        QCOMPARE(code->text(), typed.left(arriveAfter));
        // Had the text been set anew, the caret could have moved, and the rest of the code would
        // land in the wrong place.
        QCOMPARE(code->cursorPosition(), arriveAfter);
        QCOMPARE(QApplication::focusWidget(), codeBox);
    }
    // After five characters this is an empty string and types nothing.
    Type_Text(typed.mid(arriveAfter));
    Press_Key(Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), login.Edit_Login_Password);
    Type_Text(QStringLiteral("907"));
    if (afterPassword) {
        arrive();
        QCOMPARE(code->text(), typed);
        QCOMPARE(login.Edit_Login_Password->text(), QStringLiteral("907"));
        QCOMPARE(QApplication::focusWidget(), login.Edit_Login_Password);
    }
    // Taken out before the login runs its own statements.
    Set_Sql_Statement_Observer({});
    Press_Key(Qt::Key_Return);
    QCOMPARE(f.dialogs.texts(), QStringList());
    QVERIFY(login.Login_Succeeded);
    QCOMPARE(Session().Employee_Code, typed);
}

// Supplies main(), with a QApplication because widgets are used, and runs the slots of the class.
// The moc include below is needed as the Q_OBJECT class stands in this source and not in a header.
QTEST_MAIN(TestLogin)
#include "test_login.moc"
