#pragma once
// The login window Tform_login (global form_login): an employee code and a
// password checked against YUAN_GONG_BIAO over the window's own connection,
// the remembered login of this machine ("privates\login.ini"), and the
// connection page ("Privates\connection.ini": the server, the database file
// and the database account, its password masked) with its checks and help.
// Shown modally at start-up ("用户登陆") and for a relogin ("注销登陆").
// The window sends nothing to the engine on its own thread: its connection
// is kept on a thread of its own (Background_Session), where every
// statement of the login runs. As it shows, the database is attached there
// and the employees' codes read (the engine's start and the first attach
// of a big database take seconds): the window paints and takes keys
// meanwhile, and what a person types is never overwritten by that read. An
// OK waits for the attach, then for each of its own steps (the connection,
// the employees, the start of the shift) as the settle waits for its
// write (Database_Wait): the window paints, after a moment the notice says
// that it waits for the server, and Esc gives the login up (a start of the
// shift under way is written whole or not at all). A login that went
// through keeps its connection until the window is destroyed, so that the
// database stays open in the engine while the main window attaches it.
#include "core/background_session.h"
#include "shell/connection_settings.h"

#include "window_base/dialog_form.h"

#include <QDateTime>

#include <QDialog>
#include <QString>

class Database_Wait;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

// The login window's status text: Look().App_Title + " " + Look().Web_Site + " v" + Look().App_Version.
QString Login_Status_Text();

class Tform_login : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_login(QWidget* parent = nullptr);   // FormCreate
    ~Tform_login() override;

    bool Relogin_Mode = false;
    // Show the connection page when the window comes up (after a failed
    // connection of the main window).
    bool Start_On_Server_Page = false;
    // How long a login waits for a server's port that does not answer (a
    // port that refuses is reported at once; tests shorten it).
    int Server_Wait_Seconds = 15;
    // True once a login attempt went through (also when no employee is
    // active and the program goes on with an empty code).
    bool Login_Succeeded = false;
    // True while a login has been started and has not succeeded.
    bool Login_Pending = true;
    // Set when the first login was abandoned (Cancel, Esc, the title bar): the
    // program ends without showing its main window.
    bool Login_Abandoned = false;

    // Makes the address and database boxes read-only (relogin).
    void Set_Connection_Read_Only(bool readOnly);

    // Handlers, callable without showing the window.
    void BitBtn_OKClick();
    void BitBtn_CancelClick();
    void ComboBox_Login_NameEnter();
    void ComboBox_Login_NameSelect(int index);
    bool Edit_Ip_AddressExit(QLineEdit* box);
    void Edit_Database_FileDblClick();
    // Opens the network set-up steps in the browser, or in a window of the
    // program (Show_Network_Help) when no browser opens them.
    void Label9Click();
    void Show_Network_Help();
    // The network set-up steps the link shows ("help/network.md" of the
    // program folder, Markdown); empty when there is none.
    static QString Network_Help_File();
    // The page a browser shows, made from the steps: "help/network.html".
    static QString Network_Help_Page();
    bool FormKeyDown(QKeyEvent* event);
    void Show_User_Page();
    void Show_Server_Page();

    // True while the attach that the show started runs (an OK waits for it).
    bool Attaching() const { return m_attaching; }
    // True while an OK waits for the database (Database_Wait).
    bool Waiting() const { return m_wait != nullptr; }

    // Whether the window's connection finds the column (false when it is not
    // connected or the login is given up while it waits).
    bool Login_Column_Exists(const QString& column, const QString& table);
    // The server's clock as the window's connection last read it, gone on
    // by the local clock since; the local clock before it read it.
    QDateTime Login_Server_Now() const;
    QString Status_Text() const;

    // Components.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_User = nullptr;
    QWidget* TabSheet_Server = nullptr;
    QComboBox* ComboBox_Login_Name = nullptr;
    QLineEdit* Edit_Login_Password = nullptr;
    QCheckBox* CheckBox_Save_Password = nullptr;
    QCheckBox* CheckBox_Auto_Login = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* Label_Status = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit_Ip_Address = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit_Database_File = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit_Ip_Port = nullptr;
    // The database account (connection_settings.h): empty, the built-in one.
    QLabel* Label10 = nullptr;
    QLineEdit* Edit_Database_User = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* Edit_Database_Password = nullptr;
    // The window's own connection, kept on a thread of its own.
    Background_Session ZConnection1;

public slots:
    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow() override;
    // Puts the whole window, frame and all, in the middle of the screen.
    void centreOnScreen();
    void FormCloseQuery();
    void FormClose();
    // The remembered settings of the code; keepTyped: a password a person
    // typed stays.
    void loadRemembered(const QString& code, bool keepTyped = false);
    // The window's connection opened and the name list read, off the
    // window's thread (the show's attach); then the rest of the show
    // (attached() on this thread).
    void startAttach();
    void attached();
    // The name list as read from the employees: the box's items; the text
    // a person typed into the box stays as typed, caret and all.
    void showNames(const QStringList& codes);
    // Runs command on the window's connection (on p) while the window waits
    // (Database_Wait): true once it returned, *failure what it threw;
    // false when the login was given up meanwhile (Esc, the window closed,
    // the program told to end).
    bool runWaiting(const ConnectionParams& p, std::function<void(Background_Job&)> command,
                    std::exception_ptr* failure);
    // Esc while the login waits: the login is left as Cancel leaves it.
    void giveUpLogin();
    // Saves the remembered name when it is not the one saved already.
    void rememberName();
    void focusSelected(QWidget* box);
    void failureHelp(bool serverAnswered);
    void setStatus(const QString& text);
    void replaceNames(const QStringList& codes, bool keepText);
    void setCancelHint();
    // The boxes of the connection page that the connection file takes.
    bool isConnectionBox(const QObject* control) const;
    // The connection boxes as they stand.
    Connection_File typedConnection() const;
    // The connection boxes as the connection file takes them: a
    // database text that is no path leaves the stored path in place.
    Connection_File shownConnection() const;
    // False (after the refusal, the stored path back in the box and the box
    // focused) when the database box holds no path.
    bool checkDatabasePath();

    bool m_shown = false;
    QString m_connectError;   // the engine's reason of the last failed opening
    // The server the last attempt tried, and why it did not answer.
    struct Tried_Server {
        QString host;
        int port = 3050;
        QString reason;
    } m_tried;
    bool m_closing = false;
    bool m_serverHelpShown = false;
    bool m_attaching = false;
    Database_Wait* m_wait = nullptr;   // the wait under way (an OK's)
    // A person typed into the name box, or the password box, since the show.
    bool m_nameTyped = false;
    bool m_passwordTyped = false;
    // The server's clock less the local one, as last read (Login_Server_Now).
    qint64 m_serverClockAheadMs = 0;
};

extern Tform_login* form_login;
