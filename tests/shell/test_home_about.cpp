// The home panel, the about box and the branding editor.
#include "fake_modules.h"
#include "main_window_fixture.h"

#include "core/ini_file.h"
#include "shell/unit_about.h"
#include "shell/unit_home.h"
#include "shell/unit_lock_system.h"
#include "support/scripted_dialogs.h"
#include "support/screenshots.h"
#include "support/window_input.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

// Drives the home panel, the about box and the branding editor of a running main window and
// compares captions, hints, keys and saved settings with fixed expectations. Each test builds a
// MainWindowFixture and a ScriptedDialogs, prepares program files or fake windows, and calls
// start() before touching a form. The forms are reached through globals such as form_home and
// form_about. After a form is asked to open, Wait_For_Openings() must run before it is checked,
// and after a close Flush_Deleted_Windows() must run before its global is expected to be null. A
// second class takes pictures and shares only the program's main().
class TestHomeAbout : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every row, including a failed one, so a fake window registered by
    // one test is not left registered for the next.
    void cleanup() { for (const char* n : {"form_sales", "form_items"}) Unregister_Form(n); }
    void homeButtons_data();
    void homeButtons();
    void groupsInThreeRows();
    void letterKeyWorksFromTheGuidePage();
    void keysOfTheHomePanel_data();
    void keysOfTheHomePanel();
    void quickStartShowsTheGuideOnce();
    void missingGuideLeavesTheMemoEmpty();
    void homePanelCannotBeClosedByTheUser();
    void aboutShowsTheBranding();
    void brandingEditorSavesFilledFields_data();
    void brandingEditorSavesFilledFields();
};

// The row tag is the button's object name, so a failure names the button. The letter after the
// ampersand in each caption is the same as the row's key, and no two rows share a letter, because
// Button_For_Key can give only one button for a key.
void TestHomeAbout::homeButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("hint");
    struct B { const char* name; const char* caption; int key; const char* hint; };
    static const B buttons[] = {
        {"SpeedButton_Add_Item", "添加商品(&A)", Qt::Key_A, "点击此按钮，添加商品基本信息。快捷键：A。"},
        {"SpeedButton_Items", "商品管理(&I)", Qt::Key_I, "点击此按钮，管理商品基本信息。快捷键：I。"},
        {"SpeedButton_Sales", "销售开单(&S)", Qt::Key_S,
         "点击此按钮，进行商品销售、收银和结账。快捷键：S。 F1：设置开机自启系统；F2:设置登陆后自动打开销售开单。"},
        {"SpeedButton_end_of_day", "每日明细(&D)", Qt::Key_D, "点击此按钮，查看每日销售明细。快捷键：D。"},
        {"SpeedButton_Add_Customer", "添加会员(&C)", Qt::Key_C, "点击此按钮，添加会员基本信息。快捷键：C。"},
        {"SpeedButton_Customers", "会员管理(&M)", Qt::Key_M, "点击此按钮，管理会员基本信息。快捷键：M。"},
        {"SpeedButton_Add_Order", "录进货单(&O)", Qt::Key_O, "点击此按钮，录入商品进货单、退货单。快捷键：O。"},
        {"SpeedButton_Orders", "进货管理(&L)", Qt::Key_L, "点击此按钮，管理商品进货单，退货单。快捷键：L。"},
        {"SpeedButton_Add_Employee", "添加员工(&E)", Qt::Key_E, "点击此按钮，录入员工基本信息。快捷键：E。"},
        {"SpeedButton_Employees", "员工管理(&U)", Qt::Key_U, "点击此按钮，管理员工基本信息。快捷键：U。"},
        {"SpeedButton_Add_Supplier", "添加供应商(&J)", Qt::Key_J, "点击此按钮，添加供应商资料。快捷键：J。"},
        {"SpeedButton_Suppliers", "供应商管理(&K)", Qt::Key_K, "点击此按钮，管理供应商基本信息。快捷键：K。"},
        {"SpeedButton_Backup", "数据备份(&B)", Qt::Key_B, "点击此按钮，备份系统数据库。快捷键：B。"},
        {"SpeedButton_Restore", "数据还原(&R)", Qt::Key_R, "点击此按钮，还原恢复数据库。快捷键：R。"},
        {"SpeedButton_Report", "统计查询(&V)", Qt::Key_V, "点击此按钮，进行销售统计查询。快捷键：V。"},
        {"SpeedButton_Setups", "系统设置(&T)", Qt::Key_T, "点击此按钮，进行系统设置。快捷键：T。"},
        {"SpeedButton_Helps", "软件帮助(&H)", Qt::Key_H, "点击此按钮，打开软件帮助。快捷键：H。"},
        {"SpeedButton_WebSites", "官方网站(&W)", Qt::Key_W, "点击此按钮，打开官方网站。快捷键：W。"},
    };
    // The literals are kept as UTF-8 bytes and decoded here, otherwise the Chinese captions and
    // hints would not compare equal to the QString texts of the widgets.
    for (const B& b : buttons)
        QTest::newRow(b.name) << b.name << QString::fromUtf8(b.caption) << b.key << QString::fromUtf8(b.hint);
}

// One row checks one button in a freshly started program: it is found by object name, then its
// look, its shortcut letter and its hint are compared with the row.
void TestHomeAbout::homeButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(int, key);
    QFETCH(QString, hint);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    auto* b = form_home->findChild<QToolButton*>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->size(), QSize(100, 100));
    // This compares pointers: the letter has to lead to the very button found by name, not just to
    // one with the same caption.
    QCOMPARE(form_home->Button_For_Key(key), b);
    // The hint appears on the bottom panel only while the pointer is over the button. Leaving it
    // has to bring back the prefix and default text from Look(), so both directions are checked.
    Window_Hover(b);
    QCOMPARE(form_home->Panel_Bottom->text(), hint);
    Window_Hover_Away(b);
    QCOMPARE(form_home->Panel_Bottom->text(), Look().Status_Hint_Prefix + Look().Status_Default_Text);
}

// Checks order and placement of the nine group boxes by geometry alone, so it holds for whatever
// layout the panel uses as long as each box sits in the middle of its cell.
void TestHomeAbout::groupsInThreeRows()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    const QList<QGroupBox*> rows[] = {
        {form_home->GroupBox_Items, form_home->GroupBox_Sales, form_home->GroupBox_Members},
        {form_home->GroupBox_Orders, form_home->GroupBox_Employees, form_home->GroupBox_Suppliers},
        {form_home->GroupBox_Datas, form_home->GroupBox_Reports, form_home->GroupBox_Helps}};
    // The captions are listed row by row in the same order as the boxes above. The blanks are part
    // of the titles, and the first title has only a leading one.
    const QStringList captions{" 商品管理", " 销售管理 ", " 会员管理 ", " 进货管理 ", " 员工管理 ", " 供应商管理 ",
                               " 数据管理 ", " 查询设置 ", " 软件帮助 "};
    // The first pass checks the size the window starts with and the second the size set at the end
    // of the first pass. The index into the captions starts again at 0 for each pass.
    for (int resize = 0; resize < 2; ++resize) {
        int i = 0;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                QGroupBox* box = rows[r][c];
                QCOMPARE(box->title(), captions[i++]);
                // Centred in its third of the page.
                const QRect onPage(box->mapTo(form_home->Panel_Bak, QPoint(0, 0)), box->size());
                // With a panel 900 wide a cell is 300, so the middle column is expected at 1 * 300
                // + 150 = 450 and a centre from 438 to 462 passes. The 12 pixels also absorb what
                // the integer divisions drop.
                const int cellW = form_home->Panel_Bak->width() / 3, cellH = form_home->Panel_Bak->height() / 3;
                QVERIFY(qAbs(onPage.center().x() - (c * cellW + cellW / 2)) <= 12);
                QVERIFY(qAbs(onPage.center().y() - (r * cellH + cellH / 2)) <= 12);
            }
        }
        f.main->resize(1280, 900);
        // The resize reaches the child widgets through events, so these are processed before the
        // positions are measured again.
        QCoreApplication::processEvents();
    }
}

// The guide's memo has the focus when S is pressed. The letter must still act as the home panel's
// shortcut and open the sales window, without a message.
void TestHomeAbout::letterKeyWorksFromTheGuidePage()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    // Kept as a reference to the pointer, because the fake window is created later, when the
    // program opens it. A copy taken here would not see that change. The fake is registered before
    // anything can ask for the sales window.
    FakeSalesWindow*& sales = Register_Fake_Sales_Window();
    QVERIFY(f.start());
    f.main->Open_Home_Help();
    Wait_For_Openings();
    form_home->Memo1->setFocus();
    Window_Key_Into(form_home->Memo1, Qt::Key_S);
    Wait_For_Openings();
    QVERIFY(sales);
    QVERIFY(dialogs.texts().isEmpty());
}

void TestHomeAbout::keysOfTheHomePanel_data()
{
    QTest::addColumn<bool>("withSales");
    QTest::newRow("no sales window") << false;
    QTest::newRow("sales window open") << true;
}

// F1 has two meanings that depend on whether a sales window is open, which is what the two rows
// tell apart. F12 is then checked in both rows.
void TestHomeAbout::keysOfTheHomePanel()
{
    QFETCH(bool, withSales);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    FakeSalesWindow*& sales = Register_Fake_Sales_Window();
    QVERIFY(f.start());
    if (withSales) {
        f.main->Open_Sales_Form();
        Wait_For_Openings();
        QVERIFY(sales);
        // Opening the sales window leaves the home panel, so the panel is opened again. The keys
        // have to be pressed there, with the sales window still open behind it.
        f.main->Open_Home_Form();
        Wait_For_Openings();
    }
    QWidget* inHome = form_home->SpeedButton_Items;
    inHome->setFocus();
    Window_Key_Into(inHome, Qt::Key_F1);
    // F1: the barcode box of an open sales window, else the start option.
    if (withSales) QVERIFY(sales->Edit_Barcode->hasFocus());
    // With a sales window F1 only moves the focus and says nothing. Without one it sets the start
    // option and reports that in exactly one message.
    QCOMPARE(dialogs.messages(), withSales ? QStringList() : QStringList{"开机自启软件设置成功。"});
    // F12 from the home panel locks.
    bool locked = false;
    // Queued before F12 is pressed, because the lock window has to be answered while the key press
    // is still being handled: locked is checked straight after the key call. If no lock window is
    // up when the timer fires, locked stays false and the test fails.
    QTimer::singleShot(0, [&] {
        if (!form_lock_system) return;
        locked = true;
        form_lock_system->Edit_Password->setText("907");
        form_lock_system->BitBtn_OKClick();
    });
    // In the row with a sales window F1 has moved the focus to the barcode box, so it is put back
    // on the home panel before F12.
    form_home->SpeedButton_Items->setFocus();
    Window_Key_Into(form_home->SpeedButton_Items, Qt::Key_F12);
    QVERIFY(locked);
}

// Opens the guide, goes back to the navigation page and opens the guide again. A second visit that
// loaded the text once more would give its first heading twice.
void TestHomeAbout::quickStartShowsTheGuideOnce()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.main->Open_Home_Help();
    Wait_For_Openings();
    f.main->Open_Home_Form();
    Wait_For_Openings();
    f.main->Open_Home_Help();
    Wait_For_Openings();
    QCOMPARE(form_home->windowTitle(), QStringLiteral("快速入门"));
    // The window's entry in the menu has to follow the caption of the page shown, here and after
    // the way back to the navigation page.
    QCOMPARE(f.main->MenuItem_Home_Window->text(), QStringLiteral("快速入门"));
    const QString text = form_home->Memo1->toPlainText();
    QCOMPARE(text.count(QStringLiteral("一、登陆")), 1);   // the guide once
    QVERIFY(text.startsWith(QStringLiteral("快速入门\n")));
    QVERIFY(text.endsWith(QStringLiteral("\n软件官方网站：www.corvane.example  客服电话：400-000-0000 。")));
    QVERIFY(form_home->Memo1->isReadOnly());
    // The navigation page gives the caption back.
    f.main->Open_Home_Form();
    Wait_For_Openings();
    QCOMPARE(form_home->windowTitle(), QStringLiteral("导航面板"));
    QCOMPARE(f.main->MenuItem_Home_Window->text(), QStringLiteral("导航面板"));
}

void TestHomeAbout::missingGuideLeavesTheMemoEmpty()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    // Removed after the fixture is built and before start(), so the program never finds the guide.
    // Opening the page must then give an empty read-only memo and no message.
    QFile::remove(Program_Path("fguide.txt"));
    QVERIFY(f.start());
    f.main->Open_Home_Help();
    Wait_For_Openings();
    QCOMPARE(form_home->Memo1->toPlainText(), QString());
    QVERIFY(form_home->Memo1->isReadOnly());
    QVERIFY(dialogs.texts().isEmpty());
}

// Checks the frame for the means by which a user could close or minimise the panel: both buttons
// and the system menu must be absent. The program itself can still close it through Close_Form().
void TestHomeAbout::homePanelCannotBeClosedByTheUser()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    const Qt::WindowFlags flags = form_home->Frame()->windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!form_home->Frame()->systemMenu());
    // Activating the main window brings it back after it was closed.
    form_home->Close_Form();
    Flush_Deleted_Windows();
    QVERIFY(!form_home);
    // FormActivate() is called directly and has made the panel again by the time it returns, so no
    // wait for openings stands between it and the checks.
    f.main->FormActivate();
    QVERIFY(form_home);
    QCOMPARE(form_home->Frame()->width(), f.main->Panel1->width());
}

void TestHomeAbout::aboutShowsTheBranding()
{
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    QVERIFY(f.start());
    f.main->Action("MenuItem_About")->trigger();
    Wait_For_Openings();
    QVERIFY(form_about);
    QVERIFY(form_about->isVisible());
    QCOMPARE(form_about->windowTitle(), QStringLiteral("关于"));
    // Compared as a whole, so the order of the lines, the leading blank line and the CR LF line
    // ends count as well as the values.
    QCOMPARE(Tform_about::About_Text(), QStringLiteral("\r\n软件名称：Corvane电脑收银系统\r\n当前版本：18.88\r\n"
                                                       "官方网站：www.corvane.example\r\n技术支持：support@corvane.example\r\n"));
    // Remembers the instance, so that the second request can be shown to keep the same window
    // instead of replacing it.
    Tform_about* first = form_about;
    f.main->Open_About_Form();   // an open one is left as it is
    QCOMPARE(form_about, first);
    Window_Click(form_about->BitBtn_OK);
    Flush_Deleted_Windows();
    QVERIFY(!form_about);
}

// The marker <keep> means that the row types nothing into the version box. The expected keys stand
// in sorted order because the test sorts what it reads from the file. A title of blanks counts as
// empty, and the title with blanks around it is expected to be stored without them.
void TestHomeAbout::brandingEditorSavesFilledFields_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("keys");   // keys written
    QTest::newRow("only the title") << "小店收银" << "<keep>" << QStringList{"sAppTitle"};
    QTest::newRow("every field blank") << "  " << "" << QStringList();
    QTest::newRow("title and version") << " 小店收银 " << "2.0" << QStringList{"sAppTitle", "sVersion"};
}

void TestHomeAbout::brandingEditorSavesFilledFields()
{
    QFETCH(QString, title);
    QFETCH(QString, version);
    QFETCH(QStringList, keys);
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    // Without the file the editor starts from the program's own values, and every key found in the
    // file at the end must have been written by this save.
    QFile::remove(Program_Path("AppInfo.ini"));
    QVERIFY(f.start());
    Tform_app_info* editor = new Tform_app_info(f.main);
    // Without the file the editor shows the values the program started with.
    QCOMPARE(editor->Edit1->text(), QStringLiteral("Corvane电脑收银系统"));
    QCOMPARE(editor->Edit2->text(), QStringLiteral("18.88"));
    // isVisibleTo() tells whether the box would show once the editor does. A plain isVisible()
    // would be false here for any box, as the editor is not shown yet.
    QVERIFY(!editor->Edit6->isVisibleTo(editor));
    // The row that expects no keys is the one where every field is blank.
    const bool blankAll = keys.isEmpty();
    editor->Edit1->setText(title);
    // The branches leave just the row's own fields filled. The first row clears Edit2 to Edit6 and
    // expects only sAppTitle. The last keeps 2.0 in Edit2, clears Edit3 to Edit6 and expects
    // sAppTitle and sVersion. The blank row clears everything after the title.
    if (version != "<keep>") editor->Edit2->setText(version);
    else {
        // Only the title differs from the file: clear the rest.
        for (QLineEdit* e : {editor->Edit2, editor->Edit3, editor->Edit4, editor->Edit5, editor->Edit6}) e->clear();
    }
    if (blankAll)
        for (QLineEdit* e : {editor->Edit2, editor->Edit3, editor->Edit4, editor->Edit5, editor->Edit6}) e->clear();
    if (!blankAll && version != "<keep>")
        for (QLineEdit* e : {editor->Edit3, editor->Edit4, editor->Edit5, editor->Edit6}) e->clear();
    editor->show();
    Window_Click(editor->BitBtn1);
    Flush_Deleted_Windows();
    TIniFile ini(Program_Path("AppInfo.ini"));
    QStringList written = ini.ReadSection("set");
    // Sorted, so the test does not depend on the order in which the keys are stored.
    written.sort();
    QCOMPARE(written, keys);
    if (!blankAll) {
        // A saved title has to arrive trimmed in three places: the file, the settings in memory
        // and the caption of the running main window.
        QCOMPARE(ini.ReadString("set", "sAppTitle", ""), title.trimmed());
        QCOMPARE(Look().App_Title, title.trimmed());
        QCOMPARE(f.main->windowTitle(), title.trimmed());
    } else {
        // With nothing filled in, the save must not even create the file, and the caption stays as
        // it was.
        QVERIFY(!QFile::exists(Program_Path("AppInfo.ini")));
        QCOMPARE(f.main->windowTitle(), QStringLiteral("Corvane电脑收银系统"));
    }
    QVERIFY(!form_app_info);
}

class HomeAboutScreenshots : public QObject {
    Q_OBJECT
private slots:
    void screenshots();
};

// Pictures of the login, the main window with its menus and the home panel
// for a person to look at, into the folder CORVANE_SCREENS names, on a real
// display: `xvfb-run env QT_QPA_PLATFORM=xcb CORVANE_SCREENS=<folder>
// tests/test_home_about --screenshots`.
void HomeAboutScreenshots::screenshots()
{
    const QString folder = qEnvironmentVariable("CORVANE_SCREENS");
    // Stops before any window is created when there is nowhere to put the pictures.
    QVERIFY2(!folder.isEmpty(), "CORVANE_SCREENS names no folder");
    QDir().mkpath(folder);
    // QVERIFY returns from the function it stands in, here the lambda. A picture that fails marks
    // the run as failed, but the code after the call goes on.
    auto grabScreen = [&](const QString& name) { QVERIFY(Save_Screen(folder, name)); };
    MainWindowFixture f;
    ScriptedDialogs dialogs;
    // The login runs inside FormCreate(), which does not return until it is over, so its pictures
    // are taken from a timer set beforehand. The user page is shown again at the end, ready for
    // the login that follows.
    QTimer::singleShot(200, [&] {
        if (!form_login) return;
        form_login->move(100, 80);
        qDebug() << "login" << form_login->isVisible() << form_login->geometry();
        grabScreen("login");
        form_login->Show_Server_Page();
        grabScreen("login_connection_page");
        form_login->Show_User_Page();
    });
    f.main = new Tform_main;
    // At 1500 ms against the 200 ms above, the login is filled in after its pictures are due.
    QTimer::singleShot(1500, [] { Drive_Next_Login("admin", "907"); });
    QVERIFY(f.main->FormCreate());
    f.main->show();
    f.main->setGeometry(0, 0, 1280, 800);
    grabScreen("main_home_panel");
    int i = 0;
    for (QMenu* menu : {f.main->MenuItem_File, f.main->MenuItem_Items, f.main->MenuItem_Members, f.main->MenuItem_Properties,
                        f.main->MenuItem_Settings, f.main->MenuItem_Help}) {
        // popup() returns at once, where exec() would wait for a choice, so the menu is still open
        // when its picture is taken and is hidden by hand afterwards.
        menu->popup(f.main->mapToGlobal(f.main->menuBar()->actionGeometry(menu->menuAction()).bottomLeft()));
        // The running number, 1 to 6, keeps the files in the order of the menus when they are
        // sorted by name.
        grabScreen(QString("main_menu_%1_%2").arg(++i).arg(menu->objectName()));
        menu->hide();
    }
    f.main->setGeometry(0, 0, 800, 600);   // the smallest main window
    grabScreen("main_smallest");
    f.main->setGeometry(0, 0, 1280, 800);
    f.main->Open_Home_Help();
    Wait_For_Openings();
    grabScreen("main_quick_start");
    f.main->Open_About_Form();
    grabScreen("about");
}

int main(int argc, char** argv) { return Run_Tests_Or_Screenshots<TestHomeAbout, HomeAboutScreenshots>(argc, argv); }
#include "test_home_about.moc"
