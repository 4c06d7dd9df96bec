/*
 * Turns finished receipt text into paper by one of three ways: drawn on a canvas through the
 * printer driver, sent as raw bytes through the driver, or written to a port. Print_Receipt picks
 * the way from the shop settings, and a reprint feeds the saved text through the same choice. The
 * drawn way first has the page positions computed without a printer device, then paints them in
 * order; the other two split the text into lines, rejoin them and encode the result. Failures are
 * mostly shown to the cashier where they occur, so a false result needs no second message.
 */
#include "devices/receipt_printing.h"

#include "devices/printer_choice.h"
#include "devices/receipt_text_lines.h"
#include "core/dialogs.h"
#include "core/gbk.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "platform/canvas_print.h"
#include "platform/ports.h"
#include "platform/printers.h"
#include "platform/raw_print.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>

namespace {

constexpr int Left_Margin = 10;
constexpr int Top_Margin = 20;
constexpr int Line_Step = 24;
// A new page starts once y passes Page_Limit - Top_Margin, that is 2580. Without a logo, line
// index 106 sits at 20 + 106 * 24 = 2564 and still fits; index 107 would be at 2588 and moves to
// the next page.
constexpr int Page_Limit = 2600;
constexpr int Logo_Gap = 10;
constexpr int Logo_Dpi = 200;

// Three empty lines under every raw or port receipt.
const QString Three_Line_Ends = QStringLiteral("\r\n\r\n\r\n");

// The checks shared by the two driver ways; the installed printer's name, or
// empty after a message.
QString choose_driver_printer(const QString& printerName)
{
    // An empty result means the message has already been shown, so callers just stop.
    const QStringList installed = Installed_Printer_Names();
    if (installed.isEmpty()) {
        Show_Message(QStringLiteral("未安装小票打印机驱动，请安装。"));
        return QString();
    }
    const QString printer = Find_Installed_Printer(installed, printerName);
    if (printer.isEmpty()) Show_Message(QStringLiteral("当前打印机驱动不存在，请安装。"));
    return printer;
}

const QString Port_Print_Error = QStringLiteral("小票打印错误，请确认打印端口设置正确，并检查打印机是否连接。");

// The print system's own reason is in English: the cashier gets the
// printer's name and what to check.
void job_failed(const QString& printer, const QString& /*why*/)
{
    Show_Message(QStringLiteral("小票打印失败（%1），请确认打印机已连接、已开机并且有纸。").arg(printer));
}

} // namespace

QString Receipt_Logo_File()
{
    QString found;
    // There is no break, so a later name overrides an earlier one: with both logo.ico and logo.png
    // present, logo.png is used.
    for (const char* name : {"logo.ico", "logo.jpeg", "logo.jpg", "logo.png", "logo.bmp"}) {
        const QString path = Program_Path(QString::fromLatin1(name));
        if (QFileInfo(path).isFile()) found = path;
    }
    return found;
}

Receipt_Page_Layout Layout_Receipt_Page(const QStringList& lines, QSize logoPixels, int dpiX, int dpiY)
{
    Receipt_Page_Layout layout;
    int y = Top_Margin;
    if (logoPixels.isValid() && !logoPixels.isEmpty()) {
        // The logo is scaled as if it had 200 pixels per inch: 400 pixels wide on a 203 dpi
        // printer gives 406 device dots. Each axis uses its own dpi, which keeps the proportions
        // on printers where they differ.
        const int w = qRound(double(logoPixels.width()) * dpiX / Logo_Dpi);
        const int h = qRound(double(logoPixels.height()) * dpiY / Logo_Dpi);
        layout.logo = QRect(0, 0, w, h);
        y = h + Logo_Gap;
    }
    int page = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // The i > 0 test keeps the first line on page 0 even under a very tall logo, so the logo
        // never gets a page to itself.
        if (i > 0 && y > Page_Limit - Top_Margin) {
            ++page;
            y = Top_Margin;
        }
        layout.lines << Receipt_Page_Line{page, Left_Margin, y, lines[i]};
        y += Line_Step;
    }
    // Page numbers start at 0, and an empty line list still counts as one page.
    layout.pages = page + 1;
    return layout;
}

bool Print_Text_By_Driver(const QString& printerName, const QString& text, int fontSize, bool bold, int copies)
{
    const QString printer = choose_driver_printer(printerName);
    if (printer.isEmpty()) return false;

    const QStringList lines = Split_Receipt_Lines(text + QStringLiteral("."));
    QImage logo;
    const QString logoFile = Receipt_Logo_File();
    // A logo that cannot be loaded leaves the image null, and the receipt prints without it.
    if (!logoFile.isEmpty()) logo.load(logoFile);

    Canvas_Print_Job job;
    QString why;
    if (!job.begin(printer, Print_Job_Title(), copies, &why)) {
        job_failed(printer, why);
        return false;
    }
    QPainter& p = job.painter();
    QFont font = p.font();
    font.setPixelSize(fontSize > 0 ? fontSize : 22);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(Qt::black);

    const Receipt_Page_Layout layout = Layout_Receipt_Page(lines, logo.isNull() ? QSize() : logo.size(),
                                                           job.dpiX(), job.dpiY());
    if (!logo.isNull()) p.drawImage(layout.logo, logo);
    int page = 0;
    // The layout's y is the top of a line, while drawText places the baseline, hence the added
    // ascent.
    const int ascent = p.fontMetrics().ascent();
    for (const Receipt_Page_Line& line : layout.lines) {
        // Layout lines come in page order and every page after the first holds at least one, so a
        // single newPage per change is enough.
        if (line.page != page) {
            job.newPage();
            page = line.page;
        }
        p.drawText(line.x, line.y + ascent, line.text);
    }
    if (!job.end()) {
        job_failed(printer, QStringLiteral("job not finished"));
        return false;
    }
    return true;
}

QByteArray Raw_Receipt_Bytes(const QString& text)
{
    // Only the raw way replaces full-width punctuation; the port way encodes the text as it
    // stands.
    const QString ascii = Replace_Full_Width_Punctuation(text);
    return To_Ansi(Join_Receipt_Lines(Split_Receipt_Lines(ascii + Three_Line_Ends)));
}

bool Print_Text_Raw_By_Driver(const QString& printerName, const QString& text, int copies)
{
    const QString printer = choose_driver_printer(printerName);
    if (printer.isEmpty()) return false;
    QString why;
    if (!Platform_Raw_Print(printer, Raw_Receipt_Bytes(text), Print_Job_Title(), copies, &why)) {
        job_failed(printer, why);
        return false;
    }
    return true;
}

bool Print_Text_To_Port(const QString& port, const QString& text)
{
    // A port this machine does not have prints nothing and says nothing; a
    // port another program holds fails like a failed write, with its message.
    if (port.trimmed().isEmpty() || !Port_Exists(port)) return false;
    // Checked before the bytes are built, so a busy port is reported without a write being tried.
    if (!Port_Can_Open(port)) {
        Show_Message(Port_Print_Error);
        return false;
    }
    const QByteArray bytes = To_Ansi(Join_Receipt_Lines(Split_Receipt_Lines(text + Three_Line_Ends)));
    if (!Write_To_Port(port, bytes)) {
        Show_Message(Port_Print_Error);
        return false;
    }
    return true;
}

void Print_Receipt(const QString& text, int copies)
{
    if (copies <= 0) return;
    // The driver setting takes precedence: when it is on, the port is not tried, even if the
    // driver printing fails.
    if (Settings().Print_By_Driver) {
        const QStringList installed = Installed_Printer_Names();
        if (installed.isEmpty()) {
            Show_Message(QStringLiteral("未安装打印机或打印机驱动，请安装"));
            return;
        }
        const QString printer = Find_Installed_Printer(installed, Settings().Printer_Name);
        if (printer.isEmpty()) {
            if (Settings().Printer_Name.trimmed().isEmpty())
                Show_Message(QStringLiteral("未选择小票打印机，请在系统设置中选择。"));
            else
                Show_Message(QStringLiteral("小票打印机“%1”未安装，请安装或在系统设置中重新选择。").arg(Settings().Printer_Name));
            return;
        }
        if (Settings().Print_Raw_Mode)
            Print_Text_Raw_By_Driver(printer, text, copies);
        else
            Print_Text_By_Driver(printer, text, 22, false, copies);
        return;
    }
    if (Settings().Print_By_Port && !Settings().Printer_Port.trimmed().isEmpty()) Print_Text_To_Port(Settings().Printer_Port, text);
}

void Reprint_Last_Receipt()
{
    const QString path = Program_Path(QStringLiteral("receipts/last_receipt.txt"));
    if (!QFileInfo(path).isFile()) return;
    // Printed by the settings in force now, not those of the first printing.
    Print_Receipt(Join_Receipt_Lines(Split_Receipt_Lines(Read_Receipt_File(path))), 1);
}
