/*
 * Opens the cash drawer by printer, port or external program, as the settings say.
 * Open_Cash_Drawer drives it: for the first two ways Drawer_Kick_Command turns the configured
 * texts into bytes, which the matching Open_Drawer_By_ function checks and sends, showing its own
 * messages. The callback kept by Set_Sales_Barcode_Focus runs last.
 */
#include "devices/cash_drawer.h"

#include "devices/printer_choice.h"
#include "core/dialogs.h"
#include "core/shop_settings.h"
#include "platform/ports.h"
#include "platform/printers.h"
#include "platform/raw_print.h"
#include "platform/shell.h"

#include <QFileInfo>

namespace {

const QString EMPTY_COMMAND = QStringLiteral("开钱箱命令不能为空。");
const QString DRAWER_ERROR = QStringLiteral("开钱箱错误，请确认设置正确，并重启程序!");

// Returns a reference to one static, so the setter and Open_Cash_Drawer share the same callback,
// and it exists from the first call on.
std::function<void()>& sales_focus()
{
    static std::function<void()> f;
    return f;
}

// The command without its leading and trailing bytes of code 32 or less.
bool command_is_blank(const QByteArray& command)
{
    // The cast is needed where char is signed: a byte of 250 would otherwise read as -6 and count
    // as blank. An empty command is blank too.
    for (char c : command)
        if (static_cast<unsigned char>(c) > 32) return false;
    return true;
}

} // namespace

void Set_Sales_Barcode_Focus(std::function<void()> focus)
{
    sales_focus() = std::move(focus);
}

// One unreadable or empty text drops the whole command, so a shortened one is not sent. Negative
// numbers wrap: "-1" gives 255.
std::optional<QByteArray> Drawer_Kick_Command(const std::array<QString, 5>& texts)
{
    QByteArray bytes;
    for (const QString& t : texts) {
        bool ok = false;
        const qlonglong v = t.trimmed().toLongLong(&ok, 10);
        if (!ok) return std::nullopt;
        bytes.append(char(static_cast<unsigned char>(v & 0xFF)));
    }
    return bytes;
}

bool Open_Drawer_By_Driver(const QString& printerName, const QByteArray& command)
{
    if (command_is_blank(command)) {
        Show_Message(EMPTY_COMMAND);
        return false;
    }
    const QStringList installed = Installed_Printer_Names();
    if (installed.isEmpty()) {
        Show_Message(QStringLiteral("系统未安装任何打印机驱动，请安装。"));
        return false;
    }
    const QString printer = Find_Installed_Printer(installed, printerName);
    if (printer.isEmpty()) {
        Show_Message(QStringLiteral("当前打印机驱动未安装，请安装。"));
        return false;
    }
    if (!Platform_Raw_Print(printer, command, Print_Job_Title())) {
        Show_Message(DRAWER_ERROR);
        return false;
    }
    return true;
}

bool Open_Drawer_By_Port(const QString& port, const QByteArray& command)
{
    // A port this machine does not have does nothing and says nothing; a
    // port another program holds is a failed kick like a failed write: the
    // cashier must know the drawer stayed shut.
    if (port.trimmed().isEmpty() || !Port_Exists(port)) return false;
    if (!Port_Can_Open(port)) {
        Show_Message(DRAWER_ERROR);
        return false;
    }
    // Tested after the port, so a missing port stays silent even when the command is blank.
    if (command_is_blank(command)) {
        Show_Message(EMPTY_COMMAND);
        return false;
    }
    if (!Write_To_Port(port, command)) {
        Show_Message(DRAWER_ERROR);
        return false;
    }
    return true;
}

bool Open_Drawer_By_Program(const QString& programFile)
{
    const QFileInfo fi(programFile);
    if (programFile.isEmpty() || !fi.exists()) return false;
    // The program starts in its own folder, where it can find files by relative name.
    return Start_Program(fi.absoluteFilePath(), {}, fi.absolutePath());
}

void Open_Cash_Drawer()
{
    if (!Settings().Drawer_Enabled) return;
    if (Settings().Drawer_By_Driver) {
        if (Settings().Drawer_Printer_Name.trimmed().isEmpty()) return;
        const std::optional<QByteArray> command = Drawer_Kick_Command(Settings().Drawer_Driver_Command);
        if (!command) {
            Show_Message(DRAWER_ERROR);
            return;
        }
        // The result is not used: after a failed kick the next way that is switched on still gets
        // its turn.
        Open_Drawer_By_Driver(Settings().Drawer_Printer_Name, *command);
    }
    if (Settings().Drawer_By_Port) {
        if (Settings().Drawer_Port.trimmed().isEmpty()) return;
        const std::optional<QByteArray> command = Drawer_Kick_Command(Settings().Drawer_Port_Command);
        if (!command) {
            Show_Message(DRAWER_ERROR);
            return;
        }
        Open_Drawer_By_Port(Settings().Drawer_Port, *command);
    }
    if (Settings().Drawer_By_Card) {
        if (Settings().Drawer_Card_File.isEmpty() || !QFileInfo::exists(Settings().Drawer_Card_File)) return;
        Open_Drawer_By_Program(Settings().Drawer_Card_File);
    }
    // The test is needed because calling an empty std::function throws. The early returns above
    // skip this step.
    if (sales_focus()) sales_focus()();
}
