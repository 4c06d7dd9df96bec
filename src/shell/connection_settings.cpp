/*
 * Keeps a till's connection settings in an ini file and turns them into the parameters of a login,
 * with the checks and message texts that surround the attempt. The values travel as a
 * Connection_File: read from disk with defaults filled in, written back trimmed, or converted to
 * ConnectionParams, where an empty account gives way to the built-in one. Nothing is remembered
 * between calls except what the ini file holds. The text functions only build strings for a caller
 * to show, while the free-space check opens its own message boxes.
 */
#include "shell/connection_settings.h"
#include "window_base/shell_os.h"
#include "shell/unit_main.h"

#include "core/dialogs.h"
#include "core/ini_file.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

namespace {
const QString kSection = QStringLiteral("Connection");
const QString kCrLf = QStringLiteral("\r\n");
}

QString Connection_File_Path() { return Program_Path(QStringLiteral("Privates/connection.ini")); }

QString Default_Database_File() { return Program_Path(QStringLiteral("data.db")); }

bool Is_Database_Path(const QString& file, bool onServer)
{
    const QString t = file.trimmed();
    // A trailing separator means a folder was named, so "/srv/shop/" is refused for this machine
    // and for a server alike.
    if (t.isEmpty() || t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\'))) return false;
    if (!onServer) return QDir::isAbsolutePath(t);
    // Either kind of separator will do, because the server may run another system than this till:
    // "D:\shop\data.db" passes even where QDir would not call it absolute, while a bare "data.db"
    // is refused.
    return t.contains(QLatin1Char('/')) || t.contains(QLatin1Char('\\'));
}

QString Database_Path_Refusal(const QString& file)
{
    // Both values go into one arg call, which replaces the markers in a single pass, so a "%2"
    // typed in the path stays as typed.
    return QStringLiteral("“%1”不是数据库文件的路径，请输入数据库文件的完整路径，如 %2。")
        .arg(file.trimmed(), QDir::toNativeSeparators(Default_Database_File()));
}

Connection_File Read_Connection_File_For_Login()
{
    TIniFile ini(Connection_File_Path());
    Connection_File v;
    v.ip = ini.ReadString(kSection, QStringLiteral("Ip"), QString());
    v.port = ini.ReadString(kSection, QStringLiteral("Port"), QStringLiteral("3050"));
    v.file = ini.ReadString(kSection, QStringLiteral("File"), QString());
    // The default is offered only when the file is really there; otherwise the field stays empty.
    if (v.file.isEmpty() && QFileInfo::exists(Default_Database_File())) v.file = Default_Database_File();
    v.user = ini.ReadString(kSection, QStringLiteral("User"), QString());
    v.password = ini.ReadString(kSection, QStringLiteral("Password"), QString());
    return v;
}

void Write_Connection_File(const Connection_File& values)
{
    Program_Dir(QStringLiteral("Privates"));
    TIniFile ini(Connection_File_Path());
    ini.BeginUpdate();
    ini.WriteString(kSection, QStringLiteral("Ip"), values.ip.trimmed());
    ini.WriteString(kSection, QStringLiteral("Port"), values.port.trimmed());
    ini.WriteString(kSection, QStringLiteral("File"), values.file.trimmed());
    // An empty value removes its key, so a cleared account does not linger in the file and the
    // next read yields an empty text again.
    const auto account = [&ini](const QString& key, const QString& value) {
        if (value.isEmpty()) ini.DeleteKey(kSection, key);
        else ini.WriteString(kSection, key, value);
    };
    account(QStringLiteral("User"), values.user.trimmed());
    // Not trimmed, unlike the other values: blanks at either end may belong to the password.
    account(QStringLiteral("Password"), values.password);
    // Saved readable by this machine's user alone (ini_file.h): whoever
    // reads the file has the server's database. Written at every login:
    // saved only when it changed.
    ini.EndUpdate_If_Changed();
}

void Set_Database_Account(ConnectionParams& p, const QString& user, const QString& password)
{
    // User and password fall back separately: a named user with an empty password gets the
    // built-in password. A user of blanks alone counts as empty, a password of blanks does not.
    p.user = user.trimmed().isEmpty() ? Database_User : user.trimmed();
    p.password = password.isEmpty() ? Database_Password : password;
}

bool Login_Connection_Params(const Connection_File& shown, ConnectionParams* out)
{
    // Filled locally and copied out at the end, so a refused port leaves the caller's parameters
    // untouched.
    ConnectionParams p;
    p.host = shown.ip.trimmed();
    const QString portText = shown.port.trimmed();
    // With no port text, p.port keeps the value ConnectionParams starts with.
    if (!portText.isEmpty()) {
        bool ok = false;
        int n = portText.toInt(&ok);
        // "0", "70000" and "3050x" all end here.
        if (!ok || n < 1 || n > 65535) return false;
        p.port = n;
    }
    p.database = shown.file.trimmed();
    Set_Database_Account(p, shown.user, shown.password);
    *out = p;
    return true;
}

QString Disk_Full_Text(const QString& volumeRoot, const QString& folder)
{
    return QStringLiteral("磁盘 ") + volumeRoot
        + QStringLiteral(" 空间不足(小于100MB)，请删除一些不用的文件，释放空间，然后再运行收银系统。") + kCrLf
        + QStringLiteral("注意：") + folder + QStringLiteral("这个目录不能删除，因为保存有收银系统的程序数据");
}

QString Disk_Unknown_Text(const QString& volumeRoot)
{
    return QStringLiteral("无法检测磁盘 ") + volumeRoot
        + QStringLiteral(" 的剩余空间，请确认剩余空间不小于100MB。");
}

namespace {
// One volume: false (after the message and opening the folder) when it is
// below the limit; an unknown size only warns.
bool checkVolume(const QString& folder)
{
    qint64 free = Disk_Free_Space(folder);
    QString root = Volume_Root(folder);
    // Tested before the limit: a negative size means unknown, and it would otherwise count as
    // below 100 and block the login.
    if (free < 0) {
        Show_Message(Disk_Unknown_Text(root), QString(), DialogIcon::Warning);
        return true;
    }
    if (free < 100) {
        Show_Message(Disk_Full_Text(root, QDir::toNativeSeparators(folder)));
        Shell_Open(root);
        return false;
    }
    return true;
}
} // namespace

bool Free_Space_Checks(const QString& databaseFile)
{
    if (!checkVolume(Program_Folder())) return false;
    const QString db = databaseFile.trimmed();
    // A path that is no file on this machine, such as one on a server, is skipped without a
    // message.
    if (!db.isEmpty() && QFileInfo(db).isFile()) {
        if (!checkVolume(QFileInfo(db).absolutePath())) return false;
    }
    return true;
}

QString Start_Server_Help_Text(const QString& host, int port, const QString& reason)
{
    return QStringLiteral("连不上数据库服务器 %1，端口 %2（%3）。").arg(host.trimmed()).arg(port).arg(reason) + kCrLf + kCrLf
        + QStringLiteral("1.使用网络连接前，需要在服务器电脑上启动数据服务器(Firebird 服务)。启动完毕后再点[登陆]按钮，进行登陆。")
        + kCrLf + kCrLf
        + QStringLiteral("2.多台收银机共用数据时，请按登陆窗口“连接信息”页（按End）上的“网络使用说明”，在服务器电脑上"
                         "一步步安装数据服务器、建好本店数据库并设好密码。此操作仅做一次即可，以后无需再做。")
        + kCrLf + kCrLf
        + QStringLiteral("3.单机使用请 清空服务器IP，直接点[登陆]即可。") + kCrLf + kCrLf
        + QStringLiteral("4.根据上面的提示启动后，仍然不能登陆系统，请联系客服 ");
}

QString Connection_Trouble_Text()
{
    // Ends an item and leaves an empty line before the next.
    const QString lfCrLf = QStringLiteral("\n\r\n");
    return QStringLiteral("服务器连接不正确，请按如下提示做检查配置：配置完毕后再点[登陆]按钮，进行登陆。") + kCrLf + kCrLf
        + QStringLiteral("*.软件每次运行只能打开一个实例，如果有已经打开的全关闭即可。") + kCrLf + kCrLf
        + QStringLiteral("1.请检查IP地址是否正确(***单机使用请 清空服务器IP，再次登陆***)。") + lfCrLf
        + QStringLiteral("2.要连接IP的电脑是否未开机、未打开收银系统或未启动服务。单机使用或服务器端，请忽略此条提示。") + lfCrLf
        + QStringLiteral("3.防火墙会阻止连接，请在服务器上放行数据库端口(默认TCP 3050，如 sudo ufw allow 3050/tcp)。") + lfCrLf
        + QStringLiteral("根据上面的提示配置后，仍然出此提示，请联系客服 ");
}
