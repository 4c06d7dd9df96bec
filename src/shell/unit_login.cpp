#include "shell/unit_login.h"
#include "widgets/widget_factory.h"
#include "shell/connection_settings.h"
#include "window_base/key_preview.h"
#include "window_base/sales_window_link.h"
#include "window_base/shell_os.h"
#include "shell/unit_help_text.h"
#include "shell/unit_main.h"

#include "core/user_texts.h"
#include "core/db_helpers.h"
#include "core/dialogs.h"
#include "core/document.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

QString Login_Status_Text()
{
    const Program_Look& l = Look();
    return l.App_Title + QLatin1Char(' ') + l.Web_Site + QStringLiteral(" v") + l.App_Version;
}

Tform_login* form_login = nullptr;

namespace {

const QString kLoginIni = QStringLiteral("privates/login.ini");
const QString kLoginSection = QStringLiteral("Login");
const QString Network_Help_Caption = QStringLiteral("网络使用说明");

QString loginIniPath() { return Program_Path(kLoginIni); }

// The show's attach, held until the window's own connection is open: the
// database stays open in the engine from the one to the other (the last
// attachment's close shuts it down, and the next attach opens it cold).
struct Attach_Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;

    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
    // Until released or the read is dropped; a minute at most.
    void wait(const Background_Job& job)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        std::unique_lock<std::mutex> lock(mutex);
        while (!released && !job.stopped() && std::chrono::steady_clock::now() < until)
            changed.wait_for(lock, std::chrono::milliseconds(20));
    }
};

bool sameDatabase(const ConnectionParams& a, const ConnectionParams& b)
{
    return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user
        && a.password == b.password;
}

} // namespace

Tform_login::Tform_login(QWidget* parent) : TDialogForm(QStringLiteral("form_login"), parent)
{
    form_login = this;
    // FormCreate
    Relogin_Mode = false;
    Login_Pending = true;
    setWindowTitle(QStringLiteral("用户登陆"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    // The pages and buttons within the window's margins; the status line
    // across the whole foot of the window, as in the program's other windows.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* root = new QVBoxLayout;
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    root->setContentsMargins(margin, margin, margin, margin / 2);
    outer->addLayout(root, 1);
    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    root->addWidget(PageControl1);

    // User page.
    TabSheet_User = Make<QWidget>(nullptr, "TabSheet_User");
    auto* ug = new QGridLayout(TabSheet_User);
    ug->addWidget(Make<QLabel>(TabSheet_User, "Label1", QStringLiteral("员工编号(F1)：")), 0, 0);
    ComboBox_Login_Name = Make<QComboBox>(TabSheet_User, "ComboBox_Login_Name");
    ComboBox_Login_Name->setEditable(true);
    ComboBox_Login_Name->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_Login_Name->setMinimumWidth(220);
    ug->addWidget(ComboBox_Login_Name, 0, 1, 1, 2);
    ug->addWidget(Make<QLabel>(TabSheet_User, "Label2", QStringLiteral("登陆密码(F2)：")), 1, 0);
    Edit_Login_Password = Make<QLineEdit>(TabSheet_User, "Edit_Login_Password");
    Edit_Login_Password->setEchoMode(QLineEdit::Password);
    ug->addWidget(Edit_Login_Password, 1, 1, 1, 2);
    CheckBox_Save_Password = Make<QCheckBox>(TabSheet_User, "CheckBox_Save_Password", QStringLiteral("记住密码(&P)"));
    CheckBox_Auto_Login = Make<QCheckBox>(TabSheet_User, "CheckBox_Auto_Login", QStringLiteral("自动登陆(&L)"));
    ug->addWidget(CheckBox_Save_Password, 2, 1);
    ug->addWidget(CheckBox_Auto_Login, 2, 2);
    auto* info1 = Make<QLabel>(TabSheet_User, "Label6", QStringLiteral("初始登陆密码为907,登陆后可在员工管理模块中进行修改。"));
    auto* info2 = Make<QLabel>(TabSheet_User, "Label7", QStringLiteral("在员工管理中编辑权限可实现不同员工登陆后操作功能不同。"));
    info1->setStyleSheet(QStringLiteral("color: #555555;"));
    info2->setStyleSheet(QStringLiteral("color: #555555;"));
    ug->addWidget(info1, 3, 0, 1, 3);
    ug->addWidget(info2, 4, 0, 1, 3);
    ug->setRowStretch(5, 1);
    PageControl1->addTab(TabSheet_User, QStringLiteral("用户信息(Home)"));

    // Connection page.
    TabSheet_Server = Make<QWidget>(nullptr, "TabSheet_Server");
    auto* sg = new QGridLayout(TabSheet_Server);
    Label3 = Make<QLabel>(TabSheet_Server, "Label3", QStringLiteral("服务器IP,单机使用请不要输入，保持为空(F1)："));
    sg->addWidget(Label3, 0, 0, 1, 2);
    Edit_Ip_Address = Make<QLineEdit>(TabSheet_Server, "Edit_Ip_Address");
    Edit_Ip_Address->setToolTip(QStringLiteral("提示：单机使用请不要填写IP．"));
    sg->addWidget(Edit_Ip_Address, 1, 0);
    Label5 = Make<QLabel>(TabSheet_Server, "Label5", QStringLiteral("端口(&O)："));
    Edit_Ip_Port = Make<QLineEdit>(TabSheet_Server, "Edit_Ip_Port");
    Label5->setBuddy(Edit_Ip_Port);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(Label5);
    portRow->addWidget(Edit_Ip_Port);
    sg->addLayout(portRow, 1, 1);
    // A server on another port than 3050 is named here, beside its address.
    Edit_Ip_Port->setMaximumWidth(80);
    Label4 = Make<QLabel>(TabSheet_Server, "Label4", QStringLiteral("默认数据库文件路径，一般情况下不需要修改(F2)："));
    sg->addWidget(Label4, 2, 0, 1, 2);
    Edit_Database_File = Make<QLineEdit>(TabSheet_Server, "Edit_Database_File");
    sg->addWidget(Edit_Database_File, 3, 0, 1, 2);
    // The database account of a server whose password is the shop's own;
    // empty boxes: the built-in one.
    Label10 = Make<QLabel>(TabSheet_Server, "Label10", QStringLiteral("数据库用户(&U)："));
    Edit_Database_User = Make<QLineEdit>(TabSheet_Server, "Edit_Database_User");
    Edit_Database_User->setPlaceholderText(Database_User.toUpper());
    Label10->setBuddy(Edit_Database_User);
    Label11 = Make<QLabel>(TabSheet_Server, "Label11", QStringLiteral("数据库密码(&W)："));
    Edit_Database_Password = Make<QLineEdit>(TabSheet_Server, "Edit_Database_Password");
    Edit_Database_Password->setEchoMode(QLineEdit::Password);
    Edit_Database_Password->setPlaceholderText(QStringLiteral("默认密码"));
    Label11->setBuddy(Edit_Database_Password);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(Label10);
    accountRow->addWidget(Edit_Database_User, 1);
    accountRow->addWidget(Label11);
    accountRow->addWidget(Edit_Database_Password, 1);
    sg->addLayout(accountRow, 4, 0, 1, 2);
    Label9 = Make<QLabel>(TabSheet_Server, "Label9", QStringLiteral("网络使用说明(单机用请不要点这个,直接点[登陆]即可>>)"));
    Label9->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    Label9->setCursor(Qt::PointingHandCursor);
    sg->addWidget(Label9, 5, 0, 1, 2);
    // The link is there only when there is a page to open.
    Label9->setVisible(!Network_Help_File().isEmpty());
    sg->setRowStretch(6, 1);
    PageControl1->addTab(TabSheet_Server, QStringLiteral("连接信息(End)"));

    // Buttons.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn_OK = Make<QPushButton>(this, "BitBtn_OK", QStringLiteral("登陆(Enter)"));
    BitBtn_OK->setDefault(true);
    BitBtn_Cancel = Make<QPushButton>(this, "BitBtn_Cancel", QStringLiteral("退出(Esc)"));
    BitBtn_Cancel->setAutoDefault(false);
    buttons->addWidget(BitBtn_OK);
    buttons->addWidget(BitBtn_Cancel);
    root->addLayout(buttons);

    StatusBar1 = Make<QStatusBar>(this, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    Label_Status = new QLabel(StatusBar1);
    Label_Status->setAlignment(Qt::AlignCenter);
    // A whole line of text, whatever the font.
    Label_Status->setMinimumHeight(Label_Status->fontMetrics().height() + 4);
    StatusBar1->addWidget(Label_Status, 1);
    outer->addWidget(StatusBar1);
    resize(520, 340);

    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &Tform_login::BitBtn_CancelClick);
    connect(ComboBox_Login_Name, qOverload<int>(&QComboBox::activated), this, &Tform_login::ComboBox_Login_NameSelect);
    connect(CheckBox_Auto_Login, &QCheckBox::toggled, this, [this](bool on) {
        if (on) CheckBox_Save_Password->setChecked(true);
    });
    connect(CheckBox_Save_Password, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) CheckBox_Auto_Login->setChecked(false);
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl1->currentWidget() == TabSheet_User) Edit_Login_Password->setFocus();
        else Edit_Ip_Address->setFocus();
    });
    // Status-line hints and focus colours.
    Use_Status_Line([this](const QString& hint) { setStatus(hint); }, [this] { setStatus(Login_Status_Text()); });
    Set_Hints({
        {BitBtn_OK, QStringLiteral("点击此按钮或按回车键，登陆收银系统。")},
        {CheckBox_Auto_Login, QStringLiteral("选中此复选框自动登陆。")},
        {CheckBox_Save_Password, QStringLiteral("选中此复选框记住密码。")},
        {ComboBox_Login_Name, QStringLiteral("在此选择要登陆的员工编号，如果没有任何员工，则为空。")},
        {Edit_Login_Password, QStringLiteral("在此输入登陆员工的登陆密码，系统初始密码为907。")},
        {Edit_Ip_Address, QStringLiteral("在此输入服务器IP，局域网IP或ADSL动态IP,单机用或服务器端请填写为空。")},
        {Edit_Ip_Port, QStringLiteral("在此输入要连接的服务器端口号，默认端口号为：3050。")},
        {Edit_Database_File, QStringLiteral("在此输入要连接的数据库文件路径，单机使用请保持默认。")},
        {Edit_Database_User, QStringLiteral("在此输入连接数据库服务器的用户名，空为默认的 SYSDBA。")},
        {Edit_Database_Password,
         QStringLiteral("在此输入数据库用户的密码：服务器设了本店自己的密码时填写，空为默认密码。")},
    });
    setCancelHint();
    Use_Focus_Colors({ComboBox_Login_Name, Edit_Login_Password});
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox_Login_Name, Edit_Login_Password, Edit_Ip_Address,
                                                      Edit_Ip_Port, Edit_Database_File, Edit_Database_User,
                                                      Edit_Database_Password, BitBtn_OK, BitBtn_Cancel,
                                                      CheckBox_Auto_Login, CheckBox_Save_Password, Label9})
        w->installEventFilter(this);
    if (ComboBox_Login_Name->lineEdit()) ComboBox_Login_Name->lineEdit()->installEventFilter(this);
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    // The rest of FormCreate.
    Program_Dir(QStringLiteral("settings"));
    Connection_File c = Read_Connection_File_For_Login();
    Edit_Ip_Address->setText(c.ip);
    Edit_Ip_Port->setText(c.port);
    Edit_Database_File->setText(c.file);
    Edit_Database_User->setText(c.user);
    Edit_Database_Password->setText(c.password);
    TIniFile ini(loginIniPath());
    ComboBox_Login_Name->setEditText(ini.ReadString(kLoginSection, QStringLiteral("UserName"), QStringLiteral("admin")));
    setStatus(Login_Status_Text());
}

Tform_login::~Tform_login()
{
    ZConnection1.close();
    if (form_login == this) form_login = nullptr;
}

void Tform_login::Set_Connection_Read_Only(bool readOnly)
{
    Edit_Ip_Address->setReadOnly(readOnly);
    Edit_Database_File->setReadOnly(readOnly);
    Edit_Database_User->setReadOnly(readOnly);
    Edit_Database_Password->setReadOnly(readOnly);
}

QString Tform_login::Status_Text() const { return Label_Status->text(); }

bool Tform_login::isConnectionBox(const QObject* control) const
{
    return control && (control == Edit_Ip_Address || control == Edit_Ip_Port || control == Edit_Database_File
                       || control == Edit_Database_User || control == Edit_Database_Password);
}

void Tform_login::setStatus(const QString& text) { Label_Status->setText(text); }

void Tform_login::Show_User_Page() { PageControl1->setCurrentWidget(TabSheet_User); }
void Tform_login::Show_Server_Page() { PageControl1->setCurrentWidget(TabSheet_Server); }

void Tform_login::showEvent(QShowEvent* event)
{
    // The base's show handler is not used: the show steps run once, for a
    // show of the program's own (not one the window system sends).
    QDialog::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        // The frame the window system added is known now: the whole window in
        // the middle of the screen.
        centreOnScreen();
        m_shown = true;
        FormShow();
    }
}

void Tform_login::setVisible(bool visible)
{
    // Placed before it is shown, so that the window system puts it there at
    // once: the middle of the screen, at the first login (the main window
    // still hidden) and at a relogin alike, never a corner.
    if (visible && !isVisible()) {
        if (layout()) layout()->activate();
        // A single border: the window keeps the size its contents take, and
        // the window system draws no resize handle under its status line.
        setFixedSize(size().expandedTo(minimumSizeHint()));
        centreOnScreen();
    }
    TDialogForm::setVisible(visible);
}

void Tform_login::centreOnScreen()
{
    QScreen* s = nullptr;
    if (parentWidget() && parentWidget()->isVisible()) s = parentWidget()->screen();
    if (!s) s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    // The frame's size once the window system has drawn it; the window's own before.
    const QSize whole = isVisible() ? frameGeometry().size() : size();
    move(area.x() + (area.width() - whole.width()) / 2, area.y() + (area.height() - whole.height()) / 2);
}

void Tform_login::loadRemembered(const QString& code)
{
    if (code.isEmpty()) return;
    TIniFile ini(loginIniPath());
    CheckBox_Save_Password->setChecked(ini.ReadBool(code, QStringLiteral("SavePassword"), CheckBox_Save_Password->isChecked()));
    CheckBox_Auto_Login->setChecked(ini.ReadBool(code, QStringLiteral("AutoLogin"), CheckBox_Auto_Login->isChecked()));
    if (CheckBox_Save_Password->isChecked())
        Edit_Login_Password->setText(ini.ReadString(code, QStringLiteral("Password"), QString()));
}

void Tform_login::FormShow()
{
    Show_User_Page();
    Edit_Login_Password->setFocus();
    BitBtn_Cancel->setText(Relogin_Mode ? QStringLiteral("取消(Esc)") : QStringLiteral("退出(Esc)"));
    setCancelHint();
    setStatus(Login_Status_Text());
    // Help for starting the database server: only a connection to a server
    // has one to start, and a start with an argument never shows it.
    bool serverDown = false;
    if (!Edit_Ip_Address->text().trimmed().isEmpty()) {
        ConnectionParams p;
        QString reason;
        serverDown = Login_Connection_Params(typedConnection(), &p)
                     && !Server_Answers(p.host, p.port, 1000, &reason);
        if (serverDown && QCoreApplication::arguments().size() <= 1)
            Show_Message(Start_Server_Help_Text(p.host, p.port, reason) + Look().Contact_Text + QStringLiteral(" 。\r\n"));
    }
    loadRemembered(ComboBox_Login_Name->currentText().trimmed());
    if (Start_On_Server_Page) Show_Server_Page();
    // The name list is filled here once, not on entering the box: rebuilding
    // the list while its drop-down closes would drop the picked name.
    if (serverDown) attached();
    else startAttach();
}

void Tform_login::startAttach()
{
    ConnectionParams p;
    if (!Login_Connection_Params(typedConnection(), &p)) {
        attached();
        return;
    }
    m_attaching = true;
    auto hold = std::make_shared<Attach_Hold>();
    // The work touches nothing of the window: what it read goes through
    // post(), which runs on this thread while the window is there.
    m_attach.start(
        p,
        std::function<void(Background_Job&)>([this, p, hold](Background_Job& job) {
            Connection& c = job.connection();
            QStringList codes;
            bool read = false;
            try {
                QSqlQuery q = Sql_Exec(c, QStringLiteral("Select DAI_MA,MI_MA from YUAN_GONG_BIAO"));
                while (q.next()) codes << q.value(0).toString();
                read = true;
            } catch (const DbError&) {
            }
            job.post([this, p, hold, codes, read] {
                // The database is open in the engine now: this attach is quick.
                const bool open = openLogin(p, nullptr);
                hold->release();
                if (!open || !read) return;
                const QString shown = ComboBox_Login_Name->currentText();
                showNames(codes);
                if (ComboBox_Login_Name->currentText() != shown)
                    loadRemembered(ComboBox_Login_Name->currentText().trimmed());
            });
            hold->wait(job);
        }),
        [this](const QString&) { attached(); });
}

void Tform_login::attached()
{
    m_attaching = false;
    rememberName();
    // An OK that waits goes on now.
    if (m_attachWait) {
        m_attachWait->quit();
        return;
    }
    if (!Relogin_Mode && CheckBox_Auto_Login->isChecked() && !Start_On_Server_Page) {
        // After the modal loop runs: a click during the show would close the
        // window before its loop starts.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !m_closing) BitBtn_OK->click();
        });
    }
}

void Tform_login::rememberName()
{
    TIniFile ini(loginIniPath());
    ini.BeginUpdate();
    ini.WriteString(kLoginSection, QStringLiteral("UserName"), ComboBox_Login_Name->currentText());
    ini.EndUpdate_If_Changed();
}

void Tform_login::replaceNames(const QStringList& codes, bool keepText)
{
    const QString text = ComboBox_Login_Name->currentText();
    QSignalBlocker block(ComboBox_Login_Name);
    ComboBox_Login_Name->clear();
    ComboBox_Login_Name->addItems(codes);
    if (keepText) ComboBox_Login_Name->setEditText(text);
}

void Tform_login::ComboBox_Login_NameEnter()
{
    ConnectionParams p;
    if (!Login_Connection_Params(typedConnection(), &p)) return;
    if (!openLogin(p, nullptr)) return;
    QStringList codes;
    try {
        QSqlQuery q = Sql_Exec(ZConnection1, QStringLiteral("Select DAI_MA,MI_MA from YUAN_GONG_BIAO"));
        while (q.next()) codes << q.value(0).toString();
    } catch (const DbError&) {
        return;
    }
    showNames(codes);
}

void Tform_login::showNames(const QStringList& codes)
{
    // Only the box changes here: the logged-in employee stays until a login succeeds.
    if (codes.isEmpty()) {
        replaceNames({}, false);
        ComboBox_Login_Name->setEditText(QString());
        return;
    }
    replaceNames(codes, true);
    if (codes.size() == 1) ComboBox_Login_Name->setCurrentIndex(0);
}

void Tform_login::ComboBox_Login_NameSelect(int index)
{
    if (index < 0) return;
    loadRemembered(ComboBox_Login_Name->itemText(index).trimmed());
}

bool Tform_login::connectLogin(bool* serverAnswered)
{
    *serverAnswered = true;
    m_connectError.clear();
    ConnectionParams p;
    const QString host = Edit_Ip_Address->text().trimmed();
    if (!Login_Connection_Params(typedConnection(), &p)) {
        m_tried = {host, 3050, QString()};
        *serverAnswered = !host.isEmpty() && Server_Answers(host, 3050, 500, &m_tried.reason);
        return false;
    }
    m_tried = {p.host, p.port, QString()};
    if (!p.host.isEmpty() && !Server_Answers(p.host, p.port, 500)) {
        const QString caption = windowTitle();
        const QString waiting = QStringLiteral("正在启动数据服务，请稍候...");
        if (!caption.contains(waiting)) setWindowTitle(caption + waiting);
        bool up = Wait_For_Server(p.host, p.port, Server_Wait_Seconds, this, &m_tried.reason);
        setWindowTitle(caption);
        if (!up) {
            *serverAnswered = false;
            return false;
        }
    }
    return openLogin(p, &m_connectError);
}

bool Tform_login::openLogin(const ConnectionParams& p, QString* error)
{
    // The connection open on the same database as the same user is kept
    // (on a server, while it still answers): opening anew would close it
    // first, and the database's last attachment closed takes it down in the
    // engine, to be opened cold again.
    if (ZConnection1.isConnected() && sameDatabase(ZConnection1.params(), p)) {
        if (p.host.isEmpty()) return true;
        try {
            Sql_Value(ZConnection1, QStringLiteral("select 1 from RDB$DATABASE"));
            return true;
        } catch (const DbError&) {
        }
    }
    return ZConnection1.open(p, error);
}

void Tform_login::failureHelp(bool serverAnswered)
{
    if (!isVisible() && m_shown) show();
    if (!serverAnswered) {
        Show_Message(Start_Server_Help_Text(m_tried.host, m_tried.port, m_tried.reason) + Look().Contact_Text
                     + QStringLiteral(" 。\r\n"));
        if (Edit_Login_Password->isVisible()) Edit_Login_Password->setFocus();
        return;
    }
    Show_Server_Page();
    const QString file = Edit_Database_File->text().trimmed();
    if (Edit_Ip_Address->text().trimmed().isEmpty() && !QFileInfo(file).isFile()) {
        Show_Message(QStringLiteral("数据库文件不存在，请重新输入。"));
        Show_Server_Page();
        return;
    }
    // A server that answered and refused the database account: that, not
    // the network advice.
    if (!Edit_Ip_Address->text().trimmed().isEmpty() && Is_Login_Refused(m_connectError)) {
        Show_Message(Login_Refused_Text(), QString(), DialogIcon::Error);
        Show_Server_Page();
        Edit_Database_Password->setFocus();
        Edit_Database_Password->selectAll();
        return;
    }
    // A file of this machine that the engine refuses (damaged, not a
    // database): the file and the engine's reason, not the server advice.
    if (Edit_Ip_Address->text().trimmed().isEmpty() && !m_connectError.isEmpty()) {
        Show_Message(QStringLiteral("数据库文件 %1 无法打开：%2")
                         .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()), Database_Error_Text(m_connectError)),
                     QString(), DialogIcon::Error);
        Show_Server_Page();
        return;
    }
    Show_Message(Connection_Trouble_Text() + Look().Contact_Text + QStringLiteral("。"));
    Show_Server_Page();
}

void Tform_login::BitBtn_OKClick()
{
    // The show's attach still runs: the login goes on at its end, the
    // window painting and taking keys meanwhile (a second OK is dropped,
    // Esc leaves).
    if (m_attaching) {
        if (m_attachWait) return;
        QEventLoop wait;
        m_attachWait = &wait;
        setStatus(QStringLiteral("正在连接数据库，请稍候..."));
        wait.exec();
        m_attachWait = nullptr;
        // Left, or every loop told to end (the program ends).
        if (m_closing || m_attaching) return;
        setStatus(Login_Status_Text());
    }
    // The address is checked and the connection file written before every
    // attempt, not only when the box loses the focus (Enter in the password box).
    if (!Edit_Database_File->isReadOnly() && !checkDatabasePath()) return;
    if (!Edit_Ip_Address->isReadOnly() && !Edit_Ip_AddressExit(Edit_Ip_Address)) {
        Show_Server_Page();
        return;
    }
    // 1. Free space.
    if (!Free_Space_Checks(Edit_Database_File->text())) return;
    Login_Pending = true;
    // 2. Database file, server, connection.
    if (Edit_Database_File->text().trimmed().isEmpty()) {
        Show_Message(QStringLiteral("请输入数据库文件地址。"));
        Show_Server_Page();
        Edit_Database_File->setFocus();
        return;
    }
    bool serverAnswered = true;
    if (!connectLogin(&serverAnswered)) {
        failureHelp(serverAnswered);
        return;
    }
    // 3. The active employees.
    struct Row { int id; QString code; QString password; };
    QList<Row> rows;
    {
        QSqlQuery q = Sql_Exec(ZConnection1,
                               QStringLiteral("Select ID, DAI_MA, MI_MA from YUAN_GONG_BIAO WHERE ZHUANG_TAI=1 ORDER BY ID"));
        while (q.next()) rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    }
    // 4. Nobody active: the program runs with an empty code.
    if (rows.isEmpty()) {
        Change_Session().Employee_Code.clear();
        replaceNames({}, false);
        ComboBox_Login_Name->setEditText(QString());
        Login_Pending = false;
        Login_Succeeded = true;
        accept();
        return;
    }
    // 5. Refresh a filled name list.
    if (ComboBox_Login_Name->count() > 0) {
        QStringList codes;
        for (const Row& r : rows) codes << r.code;
        replaceNames(codes, true);
    }
    // 6. A name is needed.
    const QString name = ComboBox_Login_Name->currentText().trimmed();
    if (name.isEmpty() && ComboBox_Login_Name->isVisibleTo(this)) {
        Show_Message(QStringLiteral("请选择登陆员工编号(默认员工：admin)。"));
        Show_User_Page();
        ComboBox_Login_Name->setFocus();
        return;
    }
    // 7. The employee, letter case ignored.
    const Row* found = nullptr;
    for (const Row& r : rows)
        if (r.code.trimmed().compare(name, Qt::CaseInsensitive) == 0) { found = &r; break; }
    if (!found) {
        Show_Message(QStringLiteral("员工编号不存在，请重新选择(默认员工：admin)。"));
        Show_User_Page();
        ComboBox_Login_Name->setEditText(QString());
        ComboBox_Login_Name->setFocus();
        return;
    }
    // 8. The initial password needs no typing.
    if (Edit_Login_Password->text().trimmed().isEmpty() && found->password.trimmed() == QLatin1String("907"))
        Edit_Login_Password->setText(QStringLiteral("907"));
    // 9. The password, letter case counting.
    if (found->password.trimmed() != Edit_Login_Password->text().trimmed()) {
        Show_Message(QStringLiteral("密码错误，请重新输入(初始密码为：907)。"));
        Show_User_Page();
        Edit_Login_Password->clear();
        Edit_Login_Password->setFocus();
        return;
    }
    // 10. Logged in.
    Change_Session().Employee_Code = name;
    if (Sales_Window_Link* sales = Sales_Window())
        if (QLineEdit* cashier = sales->Link_Edit_Cashier()) cashier->setText(Session().Employee_Code);
    // 11. The start of the shift, written as a document is: tills logging
    // in as the same employee at the same moment write the same row, and
    // the one that meets another's lock writes again instead of failing.
    if (Login_Column_Exists(QStringLiteral("KAI_SHI_SHI_JIAN"), QStringLiteral("YUAN_GONG_BIAO"))) {
        const QString now = Login_Server_Now().toString(Program_Date_Formats().time);
        const int id = found->id;
        Write_Document(ZConnection1, [&] {
            Sql_Exec(ZConnection1, QStringLiteral("UPDATE YUAN_GONG_BIAO SET KAI_SHI_SHI_JIAN=? WHERE ID=?"), {now, id});
        });
    }
    // 12. Remember the login on this machine.
    // The login stands; a file that cannot take it is reported.
    try {
        TIniFile ini(loginIniPath());
        ini.BeginUpdate();
        ini.WriteString(kLoginSection, QStringLiteral("UserName"), ComboBox_Login_Name->currentText());
        ini.WriteString(name, QStringLiteral("Password"),
                        CheckBox_Save_Password->isChecked() ? Edit_Login_Password->text().trimmed() : QString());
        ini.WriteBool(name, QStringLiteral("SavePassword"), CheckBox_Save_Password->isChecked());
        ini.WriteBool(name, QStringLiteral("AutoLogin"), CheckBox_Auto_Login->isChecked());
        ini.EndUpdate_If_Changed();
    } catch (const File_Write_Error& e) {
        Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
    }
    // 13.
    Login_Pending = false;
    Login_Succeeded = true;
    accept();
}

void Tform_login::BitBtn_CancelClick()
{
    Login_Pending = !Relogin_Mode;
    reject();
}

void Tform_login::FormCloseQuery()
{
    // The window closes all the same; a file that cannot be written is reported.
    try {
        Write_Connection_File(shownConnection());
    } catch (const File_Write_Error& e) {
        Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
    }
    const QDateTime now = Login_Server_Now();
    Change_Session().Login_Time_Text = now.toString(Program_Date_Formats().time);
    Change_Session().Login_Time = now;
}

void Tform_login::FormClose()
{
    TIniFile ini(loginIniPath());
    ini.BeginUpdate();
    ini.WriteString(kLoginSection, QStringLiteral("UserName"), ComboBox_Login_Name->currentText());
    const QString code = ComboBox_Login_Name->currentText().trimmed();
    if (!code.isEmpty()) {
        if (!CheckBox_Auto_Login->isChecked()) ini.WriteBool(code, QStringLiteral("AutoLogin"), false);
        if (!CheckBox_Save_Password->isChecked()) {
            ini.WriteString(code, QStringLiteral("Password"), QString());
            ini.WriteBool(code, QStringLiteral("SavePassword"), false);
            ini.WriteBool(code, QStringLiteral("AutoLogin"), false);
        }
    }
    // The window closes all the same; a file that cannot be written is reported.
    try {
        ini.EndUpdate_If_Changed();
    } catch (const File_Write_Error& e) {
        Show_Message(e.message(), QStringLiteral("错误"), DialogIcon::Error);
    }
}

void Tform_login::done(int result)
{
    if (m_closing) return;
    m_closing = true;
    // An attach still running is dropped: it ends on its own thread.
    m_attach.cancel();
    m_attaching = false;
    if (m_attachWait) m_attachWait->quit();
    FormCloseQuery();
    FormClose();
    if (Login_Pending && !Relogin_Mode) {
        ZConnection1.close();
        if (form_main) form_main->ZConnection1.close();
        Login_Abandoned = true;
    }
    // A login that went through keeps its connection while the window lives
    // (the main window opens its own meanwhile).
    if (!Login_Succeeded) ZConnection1.close();
    setProperty("corvane_closed", true);
    QDialog::done(result);
}

bool Tform_login::Login_Column_Exists(const QString& column, const QString& table)
{
    return ZConnection1.isConnected() && Column_Exists(ZConnection1, column, table);
}

QDateTime Tform_login::Login_Server_Now()
{
    try {
        return Server_Now(ZConnection1);
    } catch (const DbError&) {
        return QDateTime::currentDateTime();
    }
}

bool Tform_login::Edit_Ip_AddressExit(QLineEdit* box)
{
    Color_On_Exit(box, Look().Edit_Exit_Color);
    bool addressOk = true;
    if (box == Edit_Ip_Address) {
        const QString ip = Edit_Ip_Address->text().trimmed();
        if (ip.isEmpty()) return true;
        if (ip.count(QLatin1Char('.')) < 2 || ip.size() < 6) {
            Edit_Ip_Address->clear();
            Show_Message(QStringLiteral("IP错误(单机使用请不要输入IP)，请重新登陆."));
            addressOk = false;
        }
    }
    if (box == Edit_Database_File && !checkDatabasePath()) return false;
    if (box == Edit_Database_File && Edit_Ip_Address->text().trimmed().isEmpty()) {
        QPalette pal = Edit_Database_File->palette();
        pal.setColor(QPalette::Text, QFileInfo(Edit_Database_File->text().trimmed()).isFile()
                                         ? QApplication::palette().color(QPalette::Text)
                                         : QColor(128, 128, 128));
        Edit_Database_File->setPalette(pal);
    }
    Write_Connection_File(shownConnection());
    return addressOk;
}

namespace {

// The path the connection file holds; when that is no path either, this
// machine's data.db (no server) or nothing (a server's file is to be typed).
QString storedDatabasePath(bool onServer)
{
    const QString file = Read_Connection_File_For_Login().file;
    if (Is_Database_Path(file, onServer)) return file;
    return onServer ? QString() : Default_Database_File();
}

} // namespace

Connection_File Tform_login::typedConnection() const
{
    return {Edit_Ip_Address->text(), Edit_Ip_Port->text(), Edit_Database_File->text(), Edit_Database_User->text(),
            Edit_Database_Password->text()};
}

Connection_File Tform_login::shownConnection() const
{
    Connection_File c = typedConnection();
    const bool onServer = !c.ip.trimmed().isEmpty();
    if (!Is_Database_Path(c.file, onServer)) c.file = storedDatabasePath(onServer);
    return c;
}

bool Tform_login::checkDatabasePath()
{
    const QString file = Edit_Database_File->text();
    // An empty box is refused where the login needs the file.
    if (file.trimmed().isEmpty() || Is_Database_Path(file, !Edit_Ip_Address->text().trimmed().isEmpty())) return true;
    // The stored path is back before the message: the message takes the focus from the box.
    Edit_Database_File->setText(storedDatabasePath(!Edit_Ip_Address->text().trimmed().isEmpty()));
    Show_Message(Database_Path_Refusal(file));
    Show_Server_Page();
    Edit_Database_File->setFocus();
    Edit_Database_File->selectAll();
    return false;
}

void Tform_login::Edit_Database_FileDblClick()
{
    if (Edit_Database_File->isReadOnly() || !Is_Local_Server()) return;
    FileRequest request;
    request.start = Edit_Database_File->text();
    request.filter = QStringLiteral("所有文件(*.*)");
    const QString file = Choose_File(request);
    if (!file.isEmpty()) Edit_Database_File->setText(file);
}

QString Tform_login::Network_Help_File()
{
    const QString file = Program_Path(QStringLiteral("help/network.md"));
    return QFileInfo(file).isFile() ? file : QString();
}

QString Tform_login::Network_Help_Page() { return Program_Path(QStringLiteral("help/network.html")); }

void Tform_login::Label9Click()
{
    const QString text = Network_Help_File();
    if (text.isEmpty()) return;
    // The page is made from the steps each time: it never says other than
    // the window and the README.
    if (!Write_Help_Page(text, Network_Help_Caption, Network_Help_Page())) {
        Show_Network_Help();
        return;
    }
    Shell_Open_Or(Network_Help_Page(), this, [this] { Show_Network_Help(); });
}

void Tform_login::Show_Network_Help()
{
    // Beside the login, which stays usable: the steps can be read while the
    // connection is typed.
    if (auto* shown = findChild<Tform_help_text*>()) {
        shown->raise();
        shown->activateWindow();
        return;
    }
    auto* help = new Tform_help_text(Network_Help_Caption, Network_Help_File(), this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->show();
}

void Tform_login::setCancelHint()
{
    const QString caption = BitBtn_Cancel->text();
    if (caption.contains(QStringLiteral("退出"))) Set_Hint(BitBtn_Cancel, QStringLiteral("点击此按钮或按Esc键，退出收银系统。"));
    else if (caption.contains(QStringLiteral("取消"))) Set_Hint(BitBtn_Cancel, QStringLiteral("点击此按钮或按Esc键，取消注销交班。"));
    else Set_Hint(BitBtn_Cancel, QString());
}

bool Tform_login::eventFilter(QObject* watched, QEvent* event)
{
    QObject* control = watched;
    if (ComboBox_Login_Name->lineEdit() && watched == ComboBox_Login_Name->lineEdit()) control = ComboBox_Login_Name;
    switch (event->type()) {
    // The connection boxes are checked as they lose the focus (the check
    // puts their colour back).
    case QEvent::FocusIn:
        if (isConnectionBox(control)) Color_On_Enter(static_cast<QWidget*>(control), Look().Edit_Enter_Color);
        break;
    case QEvent::FocusOut:
        if (isConnectionBox(control)) {
            if (!m_closing) Edit_Ip_AddressExit(static_cast<QLineEdit*>(control));
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (control == Edit_Database_File) Edit_Database_FileDblClick();
        else if (control == Edit_Ip_Address) Label9Click();
        break;
    case QEvent::MouseButtonRelease:
        if (control == Label9) Label9Click();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void Tform_login::focusSelected(QWidget* box)
{
    // A box reached by its key has its text selected, so typing replaces it.
    box->setFocus(Qt::ShortcutFocusReason);
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        if (combo->lineEdit()) combo->lineEdit()->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        edit->selectAll();
    }
}

bool Tform_login::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    const bool userPage = PageControl1->currentWidget() == TabSheet_User;
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (key == Qt::Key_I && mods == (Qt::ControlModifier | Qt::AltModifier)) {
        if (form_main) form_main->Open_App_Info_Form();
        return true;
    }
    switch (key) {
    case Qt::Key_F1:
        focusSelected(userPage ? static_cast<QWidget*>(ComboBox_Login_Name) : Edit_Ip_Address);
        return true;
    case Qt::Key_F2:
        focusSelected(userPage ? Edit_Login_Password : Edit_Database_File);
        return true;
    case Qt::Key_F3:
        CheckBox_Auto_Login->setChecked(false);
        return true;
    // The keys the page tabs name: Home the user page, End the connection
    // page. On the page a key names already, it moves the caret of the box.
    case Qt::Key_Home:
        if (userPage) return false;
        Show_User_Page();
        return true;
    case Qt::Key_End:
        if (!userPage) return false;
        Show_Server_Page();
        return true;
    default:
        break;
    }
    QWidget* focus = QApplication::focusWidget();
    if (focus && ComboBox_Login_Name->isAncestorOf(focus)) focus = ComboBox_Login_Name;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (focus == Edit_Login_Password) {
        if (enter) { BitBtn_OK->click(); return true; }
        if (key == Qt::Key_Up) { focusPreviousChild(); return true; }
        if (key == Qt::Key_Down) { focusNextChild(); return true; }
        return false;
    }
    if (focus == BitBtn_OK) {
        if (key == Qt::Key_Up) { focusPreviousChild(); return true; }
        if (key == Qt::Key_Down) { focusNextChild(); return true; }
        return false;
    }
    if (focus == BitBtn_Cancel) {
        if (key == Qt::Key_Up) { focusPreviousChild(); return true; }
        if (key == Qt::Key_Down) {
            if (Edit_Ip_Address->isReadOnly()) { Show_User_Page(); ComboBox_Login_Name->setFocus(); }
            else { Show_Server_Page(); Edit_Ip_Address->setFocus(); }
            return true;
        }
        return false;
    }
    if (focus == ComboBox_Login_Name || isConnectionBox(focus)) {
        if (key == Qt::Key_F4) { Show_User_Page(); Edit_Login_Password->setFocus(); return true; }
        if (enter || (key == Qt::Key_Up || key == Qt::Key_Down)) {
            if (focus == ComboBox_Login_Name && !enter) return false;   // the list takes the arrows
            Move_Focus_On_Key(this, key, true);
            return true;
        }
    }
    return false;
}
