#include "shell/unit_main.h"
#include "widgets/app_setup.h"
#include "widgets/widget_factory.h"
#include "shell/connection_settings.h"
#include "shell/database_upkeep.h"
#include "window_base/employee_rights.h"
#include "window_base/key_preview.h"
#include "window_base/module_entries.h"
#include "window_base/sales_window_link.h"
#include "window_base/shell_os.h"
#include "shell/unit_home.h"
#include "shell/unit_login.h"
#include "shell/module_windows.h"

#include "devices/auto_backup.h"
#include "devices/customer_display.h"
#include "core/db_helpers.h"
#include "core/item_fragments_fill.h"
#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/reader_user.h"
#include "core/user_texts.h"
#include "core/schema.h"
#include "core/document_number_upgrade.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/progress_window.h"
#include "widgets/settings_cache.h"
#include "widgets/translation.h"
#include "core/unit_money.h"
#include "platform/pole_display_lib.h"
#include "platform/shell.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

// --- process-wide values ------------------------------------------------------

const QString Database_User = QStringLiteral("sysdba");
const QString Database_Password = QStringLiteral("plinthgar");
const QString Not_Available_Text = QStringLiteral("此功能尚未提供。");

Tform_main* form_main = nullptr;

namespace {
const QString kMainSet = QStringLiteral("set");
} // namespace

void Read_Branding()
{
    TIniFile ini(Program_Path(QStringLiteral("AppInfo.ini")));
    Program_Look& l = Change_Look();
    l.App_Title = ini.ReadString(kMainSet, QStringLiteral("sAppTitle"), Default_App_Title);
    l.Status_Hint_Prefix = ini.ReadString(kMainSet, QStringLiteral("sinfo"), Default_Status_Hint_Prefix);
    l.Contact_Text = ini.ReadString(kMainSet, QStringLiteral("sContact"), Default_Contact_Text);
    l.Contact_Email = ini.ReadString(kMainSet, QStringLiteral("Email"), Default_Contact_Email);
    l.App_Version = ini.ReadString(kMainSet, QStringLiteral("sVersion"), Default_App_Version);
    l.Buy_Url = ini.ReadString(kMainSet, QStringLiteral("sBuyUrl"), Default_Buy_Url);
    l.Web_Site = ini.ReadString(kMainSet, QStringLiteral("sWebSite"), Default_Web_Site);
}

QString Compose_Status_Default_Text()
{
    // A title that names the system already ("…电脑收银系统") is not followed by the words again.
    const QString system = QStringLiteral("收银系统");
    const Program_Look& l = Look();
    return l.App_Title + (l.App_Title.trimmed().endsWith(system) ? QString() : system)
        + QStringLiteral("，快捷便利的零售店、批发店、便利店、专卖店、超市、购物中心收银软件。  ") + l.Web_Site
        + QStringLiteral("  ") + l.Contact_Text + QStringLiteral(" 。");
}

ConnectionParams Shared_Connection_Params()
{
    TIniFile ini(Connection_File_Path());
    ConnectionParams p;
    p.host = ini.ReadString(QStringLiteral("Connection"), QStringLiteral("Ip"), QString());
    p.port = ini.ReadInteger(QStringLiteral("Connection"), QStringLiteral("Port"), 3050);
    p.database = ini.ReadString(QStringLiteral("Connection"), QStringLiteral("File"), Default_Database_File());
    Set_Database_Account(p, ini.ReadString(QStringLiteral("Connection"), QStringLiteral("User"), QString()),
                         ini.ReadString(QStringLiteral("Connection"), QStringLiteral("Password"), QString()));
    return p;
}

void Delete_Receipt_Exchange_Files()
{
    for (const char* f : {"receipts/items_list.txt", "receipts/shipping_information.ini", "receipts/receipt_text.ini"}) {
        const QString path = Program_Path(QString::fromLatin1(f));
        if (QFileInfo::exists(path)) QFile::remove(path);
    }
}

namespace {

// Tells the administrator (the dialog service), and nobody else, of a
// grant the upgrade could not take back (reader_user.h).
void Tell_Reader_Grants_Kept(Connection& c)
{
    // A grant that lets the free statements' reader read a password and
    // that this till's user may not take back: the free statements of
    // everyone but the administrator stay refused until the database's
    // owner or SYSDBA takes it back, and the administrator is told so.
    const QStringList kept = Reader_Grants_Kept();
    if (kept.isEmpty()) return;
    try {
        if (!Employee_Is_Administrator(c)) return;
    } catch (const DbError&) {
        return;
    }
    Show_Message(Reader_Grants_Kept_Text(kept), QString(), DialogIcon::Warning);
}

// Tells whoever logs in of the documents the upgrade gave new numbers
// (core/document_number_upgrade.h): a receipt that is now another number.
void Tell_Renumbered_Documents()
{
    const QString text = Document_Numbers::Renumbered_Text(Document_Numbers::Take_Renumbered());
    if (!text.isEmpty()) Show_Message(text, QString(), DialogIcon::Warning);
}

} // namespace

// --- the window -----------------------------------------------------------------

Tform_main::Tform_main(QWidget* parent) : QMainWindow(parent), ZConnection1(Shared_Connection())
{
    setObjectName(QStringLiteral("form_main"));
    form_main = this;
    Set_Main_Window(this);
    buildWindow();
    buildMenus();
    buildToolBar();
    IdleTimer1 = Make<QTimer>(this, "IdleTimer1");
    IdleTimer1->setSingleShot(true);
    IdleTimer1->setInterval(10);
    connect(IdleTimer1, &QTimer::timeout, this, &Tform_main::IdleTimer1Timer);
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
    setWindowTitle(Look().App_Title);
    m_upkeep = new Database_Upkeep(this);
    m_upkeep->Changed = [this] { showUpkeep(); };
}

Tform_main::~Tform_main()
{
    FormDestroy();
    if (form_main == this) form_main = nullptr;
    if (Main_Window() == this) Set_Main_Window(nullptr);
}

void Tform_main::buildWindow()
{
    Panel1 = Make<QWidget>(this, "Panel1");
    Panel1->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MdiArea_Modules = Make<QMdiArea>(Panel1, "MdiArea_Modules");
    MdiArea_Modules->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MdiArea_Modules->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MdiArea_Modules->setBackground(palette().brush(QPalette::Button));
    MdiArea_Modules->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    // Closing a window brings back the one that was in front before it (an
    // open sale under the day's list), not the oldest one.
    MdiArea_Modules->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    layout->addWidget(MdiArea_Modules, 1);
    Panel_Bottom = Make<QFrame>(Panel1, "Panel_Bottom");
    Panel_Bottom->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel_Bottom->setFixedHeight(32);
    auto* bottom = new QHBoxLayout(Panel_Bottom);
    bottom->setContentsMargins(6, 0, 6, 0);
    Label_Status = Make<QLabel>(Panel_Bottom, "Label_Status");
    Label_Status->setStyleSheet(QStringLiteral("color: blue;"));
    bottom->addWidget(Label_Status, 1);
    // The database's upkeep behind the till: shown while it runs.
    BitBtn_Stop_Upkeep = Make<QPushButton>(Panel_Bottom, "BitBtn_Stop_Upkeep");
    BitBtn_Stop_Upkeep->setText(QStringLiteral("停止"));
    BitBtn_Stop_Upkeep->setFocusPolicy(Qt::NoFocus);
    BitBtn_Stop_Upkeep->hide();
    connect(BitBtn_Stop_Upkeep, &QPushButton::clicked, this, [this] { stopUpkeepClick(); });
    bottom->addWidget(BitBtn_Stop_Upkeep);
    layout->addWidget(Panel_Bottom);
    setCentralWidget(Panel1);
}

QRect Tform_main::Module_Place() const
{
    return QRect(0, 0, Panel1->width(), Panel1->height() - Panel_Bottom->height());
}

void Tform_main::Host_Module_Form(TModuleForm* form)
{
    if (!form || form->Frame()) return;
    Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (form->objectName().compare(QLatin1String("form_home"), Qt::CaseInsensitive) != 0)
        flags |= Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    QMdiSubWindow* frame = MdiArea_Modules->addSubWindow(form, flags);
    frame->setObjectName(form->objectName() + QStringLiteral("_frame"));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setSystemMenu(nullptr);   // module windows are placed, not moved
    frame->installEventFilter(this);
    form->Set_Frame(frame);
}

void Tform_main::Place_Module_Form(TModuleForm* form, int narrower)
{
    if (!form) return;
    const QRect place = Module_Place();
    form->Placed_Widget()->setGeometry(place.x(), place.y(), place.width() - narrower, place.height());
}

void Tform_main::FormActivate()
{
    if (m_closing || !m_firstShowDone) return;
    if (!Find_Component(QStringLiteral("Form_home"))) {
        TModuleForm* home = Create_Module_Form(QStringLiteral("form_home"));
        if (!home) return;
        Host_Module_Form(home);
        Place_Module_Form(home, 0);
        if (auto* entries = dynamic_cast<Home_Entries*>(home)) entries->Show_Navigation();
        home->Placed_Widget()->show();
        home->show();
        home->Set_Opened();
        MdiArea_Modules->setActiveSubWindow(home->Frame());
    }
}

void Tform_main::FormResize()
{
    for (const Module_Window_Row& r : Module_Windows())
        if (!r.not_placed)
            if (TModuleForm* f = Find_Module_Form(QString::fromLatin1(r.component))) Place_Module_Form(f, 0);
}

void Tform_main::Refresh_Module_Forms()
{
    for (const Module_Window_Row& r : Module_Windows())
        if (!r.not_refreshed)
            if (TModuleForm* f = Find_Module_Form(QString::fromLatin1(r.component))) f->Reopen_List_Queries();
}

void Tform_main::Stock_Changed()
{
    if (auto* items = dynamic_cast<Items_Entries*>(Find_Module_Form(Items_Entries::Component_Name()))) items->Refresh_Stock();
}

void Tform_main::Enable_Module_Forms(bool enabled)
{
    static const char* const items[] = {
        "MenuItem_Form_On_Top", "MenuItem_Close_Auto_Login", "MenuItem_Close_Save_Password",
        "MenuItem_Default_DBGrid_Width", "MenuItem_Sales", "MenuItem_Items", "MenuItem_Members",
        "MenuItem_Employees", "MenuItem_Orders", "MenuItem_Suppliers", "MenuItem_Cards", "MenuItem_Taxes",
        "MenuItem_Properties", "MenuItem_Datas", "MenuItem_Reports", "MenuItem_Settings", "MenuItem_Show_Window",
        "MenuItem_Startup_Windows", "MenuItem_Auto_Cashier", "MenuItem_Homes", "MenuItem_Quick_Helps",
        "MenuItem_Open_Cash_Drawer", "MenuItem_Relogin", "MenuItem_Lock_System", "MenuItem_Modify_Password",
        "MenuItem_Print_Up_Receipt", "MenuItem_handover", "MenuItem_IncomeExpense", "MenuItem_File",
        "MenuItem_Help"};
    for (const char* n : items)
        if (QAction* a = Action(QString::fromLatin1(n))) a->setEnabled(enabled);
    for (const Module_Window_Row& r : Module_Windows())
        if (!r.not_enabled)
            if (TModuleForm* f = Find_Module_Form(QString::fromLatin1(r.component))) f->setEnabled(enabled);
}

QAction* Tform_main::Action(const QString& name) const { return m_actions.value(name, nullptr); }

// --- start-up ---------------------------------------------------------------------

bool Tform_main::FormCreate()
{
    // 1. The icon.
    const QString icon = Program_Path(QStringLiteral("ico.ico"));
    if (QFileInfo::exists(icon)) {
        QIcon i(icon);
        if (!i.isNull()) {
            QApplication::setWindowIcon(i);
            setWindowIcon(i);
        }
    }
    // 2-4. Branding; a changed title renames the desktop shortcut.
    Read_Branding();
    if (Look().App_Title != Default_App_Title) {
        const QString oldLink = Desktop_Folder() + Default_App_Title + Shortcut_Extension();
        if (QFileInfo::exists(oldLink)) {
            QFile::remove(oldLink);
            try {
                Create_Program_Shortcut(Desktop_Folder() + Look().App_Title + Shortcut_Extension(), Program_Folder());
            } catch (const Os_Error&) {
            }
        }
    }
    // 5-6. The caption is set again after the translation.
    // No application display name: the window system would append it to
    // every dialog's caption ("提示" must read "提示").
    setWindowTitle(Look().App_Title);
    Translate_Form(this);
    Reset_Grid_Layouts = false;
    Change_Look().Receipt_Pad_Width = int(Settings().Money_Format.size()) + 2;
    setWindowTitle(Look().App_Title);
    Change_Look().Status_Default_Text = Compose_Status_Default_Text();
    // The default text stands in the status line of the window in front (the
    // home panel's bottom line, a module window's status bar); the main
    // window's own line under them does not repeat it.
    Label_Status->clear();
    Load_Po_Translations();
    // 7. The toolbar stays hidden.
    ToolBar1->hide();
    // 8-9.
    Delete_Receipt_Exchange_Files();
    Program_Dir(QStringLiteral("orders"));
    Program_Dir(QStringLiteral("Privates"));
    // 10.
    setMinimumSize(800, 600);
    // 11.
    Change_Look().Edit_Enter_Color = QApplication::palette().color(QPalette::ToolTipBase);
    Change_Look().Edit_Exit_Color = QApplication::palette().color(QPalette::Base);
    Change_Session().Employee_Code.clear();
    // 12-13. The first login, then the shared connection and the schema
    // upgrade. A connection or an upgrade that fails after the login is
    // reported and the login comes back on its connection page, so no window
    // works on a half-upgraded database; leaving the login ends the program.
    bool onServerPage = false;
    for (;;) {
        std::unique_ptr<Tform_login> login = runFirstLogin(onServerPage);
        if (!login) return false;
        QString error;
        // The login's connection is let go only now: as the database's last
        // attachment it would take the database down in the engine (its
        // cache flushed and dropped) just before this one opens it cold again.
        const bool opened = Open_Shared_Connection(&error);
        login.reset();
        if (!opened) {
            Show_Message(QStringLiteral("数据库连接失败，请检查连接信息后重新登陆。\r\n") + Database_Error_Text(error), QStringLiteral("错误"),
                         DialogIcon::Error);
            onServerPage = true;
            continue;
        }
        if (Upgrade_Database(&error)) {
            if (Shared_Connection_Params().host.trimmed().isEmpty()) Note_Local_Database_Used();
            break;
        }
        Show_Message(error, QStringLiteral("错误"), DialogIcon::Error);
        ZConnection1.close();
        onServerPage = true;
    }
    // 14.
    IdleTimer1->start();
    const QDateTime now = Server_Now(ZConnection1);
    Change_Session().Login_Time_Text = now.toString(Program_Date_Formats().time);
    Change_Session().Login_Time = now;
    // 15.
    TIniFile autoRun(Program_Path(QStringLiteral("Privates/auto_run.ini")));
    MenuItem_YOU_XIAO_QI->setChecked(
        autoRun.ReadBool(QStringLiteral("Set"), QStringLiteral("MenuItem_YOU_XIAO_QI"), MenuItem_YOU_XIAO_QI->isChecked()));
    m_created = true;
    // What the upgrade left to do behind the till, and a check after a
    // session that did not end: the windows work meanwhile.
    startUpkeep(false);
    return true;
}

std::unique_ptr<Tform_login> Tform_main::runFirstLogin(bool onServerPage)
{
    auto login = std::make_unique<Tform_login>(this);
    login->setWindowTitle(QStringLiteral("用户登陆"));
    login->Start_On_Server_Page = onServerPage;
    login->exec();
    // Only a login that went through goes on: the window also ends without
    // one when the program is asked to end (the desktop session ends), and
    // then nothing is opened or upgraded.
    Login_Abandoned = login->Login_Abandoned || !login->Login_Succeeded;
    if (Login_Abandoned) return nullptr;
    return login;
}

bool Tform_main::Open_Shared_Connection(QString* error)
{
    ZConnection1.close();
    ZConnection1.setProtocol(QStringLiteral("firebird-2.1"));
    return ZConnection1.open(Shared_Connection_Params(), error);
}

bool Tform_main::Upgrade_Database(QString* error)
{
    // A new shop database on a server is completed here, at the first
    // login, and an older shop's brought up to date: the notice shows while
    // it is (an up-to-date one shows nothing). The upgrade runs on a
    // connection and thread of its own: some of its statements are seconds
    // of the engine's work on a big shop (a definition's commit on a table
    // of a million items), which the windows' thread never waits for.
    const bool resetBefore = Reset_Grid_Layouts;
    try {
        bool reset = Reset_Grid_Layouts;
        Schema_Catalogue catalogue;
        Shop_Settings settings;
        // What stops the shop (an index's build) is said as it begins, with
        // how long it takes; what can run beside sales runs behind the till
        // afterwards (Start_Database_Upkeep).
        Run_Database_Work_In_Background(ZConnection1, Preparing_Database_Text(), Database_Work_Notice::Show::At_First_Change,
                                        [&reset, &catalogue, &settings, from = Settings()](Connection& own) {
                                            // The notice says each such build as it begins, and its
                                            // own text again once it is over.
                                            Upgrade_Stop_Watch stops([told = false](const Upgrade_Stop& stop) mutable {
                                                const QString text = Upgrade_Stop_Text(stop);
                                                if (text.isEmpty() && !told) return;
                                                told = !text.isEmpty();
                                                Tell_Database_Work(text);
                                            });
                                            Upgrade_Shop_Database(own, &reset);
                                            catalogue = Catalogue_Of(own);
                                            // The shop's settings of the database brought up to date.
                                            settings = Read_Global_Settings(own, from);
                                        });
        Reset_Grid_Layouts = reset;
        // Where the upgrade added columns, this connection is opened again
        // as the upgrade's own was; it takes the catalogue the upgrade kept
        // current (the same database), not reading it again.
        if (Reset_Grid_Layouts && !resetBefore) {
            QString reopenError;
            if (!Open_Shared_Connection(&reopenError)) throw DbError(reopenError);
        }
        Keep_Catalogue(ZConnection1, catalogue);
        Install_Global_Settings(settings, ZConnection1);
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    Mark_Session();
    Tell_Reader_Grants_Kept(ZConnection1);
    Tell_Renumbered_Documents();
    return true;
}

QString Tform_main::Session_Mark_Path() { return Program_Path(QStringLiteral("Privates/session_open.mark")); }

void Tform_main::Mark_Session()
{
    // Only where the engine runs in this program: a server's engine goes
    // on when a till is killed, and rolls back what the till left open.
    // The mark is a file of the program folder (no statement, no commit):
    // the embedded engine dies with the program, and the program's
    // connection names the database it uses.
    if (m_sessionMarked || !Shared_Connection_Params().host.trimmed().isEmpty()) return;
    QElapsedTimer took;
    took.start();
    const QString path = Session_Mark_Path();
    if (QFileInfo::exists(path)) {
        try {
            Item_Fragments_Check_Begin(ZConnection1);
            qInfo("the last session did not end: the item search index is checked");
        } catch (const DbError&) {
            // The mark stays: the next start begins the check.
            return;
        }
    }
    QFile mark(path);
    if (mark.open(QIODevice::WriteOnly)) m_sessionMarked = true;
    qInfo("session mark: %lld ms", qint64(took.elapsed()));
}

void Tform_main::Start_Database_Upkeep() { startUpkeep(true); }

void Tform_main::startUpkeep(bool asked)
{
    if (!ZConnection1.isConnected() || m_closing) return;
    m_upkeep->Start(ZConnection1.params(), asked);
    m_upkeepStarted.start();
    showUpkeep();
}

void Tform_main::End_Database_Upkeep() { m_upkeep->End(); }

void Tform_main::showUpkeep()
{
    // The status line of the main window, under every module window: what
    // runs and how far, else what was left for the next start.
    if (m_upkeep->Running()) {
        // Its first look (whether anything is left) says nothing for a
        // second: a morning's start shows nothing at all.
        const qint64 looking = m_upkeepStarted.isValid() ? m_upkeepStarted.elapsed() : 0;
        if (m_upkeep->Current_Phase() == Database_Upkeep::Phase::None && looking < 1000) {
            Label_Status->clear();
            BitBtn_Stop_Upkeep->hide();
            QTimer::singleShot(int(1000 - looking) + 10, this, [this] { showUpkeep(); });
            return;
        }
        Label_Status->setText(Database_Upkeep::Running_Text(m_upkeep->Current_Phase(), m_upkeep->Done()));
        BitBtn_Stop_Upkeep->show();
    } else {
        Label_Status->setText(m_upkeep->Left().join(QLatin1Char(' ')));
        BitBtn_Stop_Upkeep->hide();
    }
}

void Tform_main::stopUpkeepClick()
{
    if (!m_upkeep->Running()) return;
    if (Ask_Yes_No(Database_Upkeep::Stop_Question(m_upkeep->Current_Phase()), QStringLiteral("确认"), DialogDefault::No))
        m_upkeep->Stop();
}

void Tform_main::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_firstShowDone && !event->spontaneous()) {
        m_firstShowDone = true;
        FormShow();
        FormActivate();
    }
}

void Tform_main::FormShow()
{
    // 1. The start-server shortcut is not needed any more.
    const QString startServer = Desktop_Folder() + QStringLiteral("启动服务器") + Shortcut_Extension();
    if (QFileInfo::exists(startServer)) QFile::remove(startServer);
    // 2. First run of this program folder.
    if (!QFileInfo(Program_Path(QStringLiteral("backups"))).isDir()) {
        QDir().mkpath(Program_Path(QStringLiteral("backups")));
        QString welcome = Look().Web_Site.trimmed();
        if (!welcome.isEmpty() && !welcome.contains(QStringLiteral("://"))) welcome = QStringLiteral("http://") + welcome;
        Shell_Open(welcome);
        Set_Windows_Date_Formats();
    }
    // 3-45. The schema upgrade and the settings cache ran at creation (Upgrade_Database).
    // 46. Greet the customer display.
    if (Settings().Display_Enabled) {
        Customer_Display_Show(Settings().Display_Port, QString(), Lamp_Blank, Settings().Display_Baud);
        Customer_Display_Show(Settings().Display_Port, Format_Money(Currency()), Lamp_Cash, Settings().Display_Baud);
    }
    // 47. An open sales window comes forward with its barcode box.
    if (TModuleForm* sales = Sales_Form()) {
        sales->Bring_Forward();
        if (Sales_Window_Link* link = Sales_Window()) Focus_If_Usable(link->Link_Edit_Barcode());
    }
}

void Tform_main::IdleTimer1Timer()
{
    TIniFile ini(Program_Path(QStringLiteral("Privates/auto_run.ini")));
    const bool autoRun = ini.ReadBool(QStringLiteral("Set"), QStringLiteral("AutoRun"), MenuItem_Auto_Cashier->isChecked());
    if (autoRun) Open_Sales_Form();
    IdleTimer1->stop();
}

// --- shut-down --------------------------------------------------------------------

bool Tform_main::FormCloseQuery()
{
    if (!Ask_Yes_No(QStringLiteral("确认退出收银系统 ？"), QStringLiteral("确认"), DialogDefault::Yes)) return false;
    Closing_Steps();
    return true;
}

void Tform_main::Closing_Steps()
{
    com_rest();
    Delete_Receipt_Exchange_Files();
    if (TModuleForm* home = Find_Module_Form(QStringLiteral("form_home"))) home->Close_Form();
}

void Tform_main::Close_On_Signal()
{
    if (m_closing) return;
    m_closing = true;
    IdleTimer1->stop();
    m_upkeep->End();
    try {
        Closing_Steps();
        FormClose();
    } catch (...) {
        // The program ends anyway; the database is closed on the way out.
    }
    hide();
}

void Tform_main::FormClose()
{
    if (Settings().Display_Enabled) {
        QThread::msleep(100);
        Customer_Display_Show(Settings().Display_Port, QString(), Lamp_Blank, Settings().Display_Baud);
        Customer_Display_Show(Settings().Display_Port, Format_Money(Currency()), Lamp_Total, Settings().Display_Baud);
    }
}

void Tform_main::FormDestroy()
{
    IdleTimer1->stop();
    // The upkeep's step under way ends first (committed or rolled back
    // whole): the session still ends cleanly.
    m_upkeep->End();
    ZConnection1.close();
    // The session's clean end, its database closed: the next start checks
    // nothing.
    if (m_sessionMarked) QFile::remove(Session_Mark_Path());
    Customer_Display_Show(Settings().Display_Port, Format_Money(Currency()), Lamp_Total, Settings().Display_Baud);
}

void Tform_main::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_upkeep->End();
    FormClose();
    // The automatic backup runs here, after Yes, where a failure can still
    // be shown (acts only on the server machine when a backup is due).
    IdleTimer1->stop();
    if (!Run_Auto_Backup()) Show_Message(QStringLiteral("数据备份失败！"), QString(), DialogIcon::Error);
    event->accept();
}

void Tform_main::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void Tform_main::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

bool Tform_main::eventFilter(QObject* watched, QEvent* event)
{
    // Module windows are placed by the main window: their frames are neither
    // dragged nor resized with the mouse.
    if (qobject_cast<QMdiSubWindow*>(watched)) {
        if (event->type() == QEvent::MouseButtonDblClick) return true;
        if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

std::optional<QString> Tform_main::Link_Home_Status_Text() const { return Home_Status_Text(); }
