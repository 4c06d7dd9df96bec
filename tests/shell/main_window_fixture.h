#pragma once
#include "support/window_input.h"
// A real main window on a fresh program folder, logged in through the real
// login window (driven by a timer inside its modal loop), shown offscreen.
// Window tests of any folder may include it as "shell/main_window_fixture.h".
//
//     MainWindowFixture f;                 // program folder + delivered database
//     QVERIFY(f.start("admin", "907"));    // login, connection, first show
//     f.main->Open_Items_List();
//     QVERIFY(Wait_For_Openings());        // its gate is asked off the thread
//
// The desktop, autostart and "open with the default program" of the window
// go to temporary folders and a recorder (f.opened).
#include "window_base/module_form.h"
#include "window_base/shell_os.h"
#include "shell/unit_login.h"
#include "shell/unit_main.h"

#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "support/fixtures.h"
#include "support/search_wait.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

// Fills the next login window when its modal loop runs, clicks OK and, when
// the window is still open after that (a refused login), cancels it so that
// the caller's loop ends. before runs on the window before the fields are
// filled (to set check boxes, the connection page, ...).
inline void Drive_Next_Login(const QString& name, const QString& password,
                             std::function<void(Tform_login*)> before = {})
{
    QTimer::singleShot(0, [name, password, before] {
        Tform_login* login = form_login;
        if (!login) return;
        if (before) before(login);
        login->ComboBox_Login_Name->setEditText(name);
        login->Edit_Login_Password->setText(password);
        Window_Click(login->BitBtn_OK);
        if (form_login == login && login->isVisible()) Window_Click(login->BitBtn_Cancel);
    });
}

// Presses a key in the main window itself: no control of a module window
// has the focus, so the main window's key handler sees it. A window the key
// opens is waited for (its gate is asked off the window's thread).
inline void Press_Main_Window_Key(Tform_main* main, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    Window_Key_Into(main, key, modifiers);
    Wait_For_Openings();
}

// Cancels the next login window.
inline void Cancel_Next_Login()
{
    QTimer::singleShot(0, [] {
        if (form_login) Window_Click(form_login->BitBtn_Cancel);
    });
}

// Deletes the windows that closed (they free themselves later).
inline void Flush_Deleted_Windows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

struct MainWindowFixture {
    ProgramFolderFixture folder;
    QTemporaryDir desktop;
    QTemporaryDir config;
    QStringList opened;   // what the window opened with the default program
    Tform_main* main = nullptr;

    enum Database { None, Delivered, Upgraded };

    explicit MainWindowFixture(Database database = Upgraded)
        : folder(database == None        ? ProgramFolderFixture::None
                 : database == Delivered ? ProgramFolderFixture::Delivered
                                         : ProgramFolderFixture::Upgraded)
    {
        qputenv("XDG_DESKTOP_DIR", desktop.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        Set_Shell_Opener([this](const QString& target) { opened << target; return true; });
        Install_Shipped_Files();
        // Closing the main window in a test must not end the test's own loops.
        QApplication::setQuitOnLastWindowClosed(false);
        Reset_Global_Settings();
        Change_Session().Employee_Code.clear();
        // No automatic backup when a test's main window goes away.
        TIniFile(Program_Path(QStringLiteral("privates/auto_backup.ini")))
            .WriteBool(QStringLiteral("Backup"), QStringLiteral("Enable"), false);
    }

    ~MainWindowFixture()
    {
        close();
        Set_Shell_Opener({});
        Change_Session().Employee_Code.clear();
        Reset_Global_Settings();
    }

    // Creates the main window, logs in and shows it; false when the login
    // did not let the program start.
    bool start(const QString& name = QStringLiteral("admin"), const QString& password = QStringLiteral("907"),
               std::function<void(Tform_login*)> before = {})
    {
        main = new Tform_main;
        Drive_Next_Login(name, password, before);
        if (!main->FormCreate()) return false;
        main->resize(1024, 700);
        main->show();
        QCoreApplication::processEvents();
        return main->First_Show_Done();
    }

    // A statement on the shop database (the shared connection when open).
    QSqlQuery exec(const QString& sql, const QVariantList& params = {})
    {
        return Sql_Exec(Shared_Connection(), sql, params);
    }

    void close()
    {
        if (!main) return;
        for (TModuleForm* f : Open_Module_Forms()) {
            if (QWidget* w = f->Placed_Widget()) w->hide();
        }
        delete main;
        main = nullptr;
        Flush_Deleted_Windows();
    }
};

// The program folder's connection file names the server's database (its
// address, port, file and password): the next login goes there.
inline void Use_Server_Database(const FirebirdServerFixture& server, const QString& file)
{
    TIniFile ini(Program_Path("Privates/connection.ini"));
    ini.WriteString("Connection", "Ip", "127.0.0.1");
    ini.WriteInteger("Connection", "Port", server.port());
    ini.WriteString("Connection", "File", server.params(file).database);
    ini.WriteString("Connection", "Password", server.password());
}

// An employee row with the given code, password and one right column value
// (NULL when right is empty or value is invalid).
inline void Add_Employee(Connection& c, int id, const QString& code, const QString& password,
                         const QString& rightColumn = QString(), const QVariant& value = QVariant(), int active = 1)
{
    Sql_Exec(c, QStringLiteral("INSERT INTO YUAN_GONG_BIAO (ID, DAI_MA, MI_MA, ZHUANG_TAI) VALUES (?, ?, ?, ?)"),
             {id, code, password, active});
    if (!rightColumn.isEmpty())
        Sql_Exec(c, QStringLiteral("UPDATE YUAN_GONG_BIAO SET %1=? WHERE ID=?").arg(rightColumn), {value, id});
}
