// Device tests of the settings window (cash drawer, customer display, printer,
// receipt print) and the receipt preview.
#include "devices/unit_setups.h"

#include "devices/tax_dialog_link.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "devices/setups_window_helpers.h"
#include "core/csv.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/unit_money.h"
#include "widgets/unit_search.h"
#include "platform/pole_display_lib.h"
#include "platform/ports.h"
#include "platform/printers.h"
#include "window_base/sales_window_link.h"
#include "window_base/shell_os.h"
#include "window_base/main_window_link.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Setups_Window_Detail;

namespace {
// The kick bytes of five command edits: the filled ones, in order. False (with
// the conversion message) for a text that is not a whole number.
bool kickBytes(QLineEdit* const edits[5], QByteArray& bytes)
{
    // Reads the edits from left to right. If all five are blank the result is true with no bytes,
    // so callers have to test for an empty command themselves.
    for (int i = 0; i < 5; ++i) {
        const QString t = edits[i]->text().trimmed();
        // A blank edit is left out, not sent as 0: "27", "112", "", "60", "255" gives the four
        // bytes 27, 112, 60, 255. To send a zero byte the edit must hold "0".
        if (t.isEmpty()) continue;
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok) {
            Show_Message(QStringLiteral("“%1”不是有效的整数值。").arg(t), QString(), DialogIcon::Error);
            // Bytes from the earlier edits may already be in the array at this point, so the array
            // must not be used after a false result.
            return false;
        }
        // Only the low eight bits are kept: 256 is sent as 0 and -1 as 255. toInt reads decimal
        // here, so a text such as "0x1B" has already been refused above.
        bytes.append(char(static_cast<unsigned char>(v & 0xFF)));
    }
    return true;
}
} // namespace

// Tries the drawer with what the controls hold now, saved or not. The checked radio button picks
// one of three ways, and each checks its inputs before sending anything, stopping at the first
// problem with the focus or an open list at the control concerned.
void Tform_setups::BitBtn_Test_Cash_DrawerClick()
{
    if (RadioButton_Open_Cash_Drawer_By_Driver->isChecked()) {
        if (installedPrinters().names.isEmpty()) {
            Show_Message(QStringLiteral("未安装打印机和打印机驱动，请安装。"));
            return;
        }
        if (ComboBox_Cash_Drawer_Printer_Name->currentText().trimmed().isEmpty()) {
            Show_Message(QStringLiteral("请选择打印机。"));
            ComboBox_Cash_Drawer_Printer_Name->showPopup();
            return;
        }
        QByteArray command;
        // kickBytes has already shown its own message when it fails, so this returns without a
        // second one.
        if (!kickBytes(Edit_Cash_Drawer_Command, command)) return;
        if (command.isEmpty()) {
            Show_Message(QStringLiteral("请输入开钱箱命令。"));
            Edit_Cash_Drawer_Command[0]->setFocus();
            return;
        }
        Open_Drawer_By_Driver(ComboBox_Cash_Drawer_Printer_Name->currentText(), command);
    } else if (RadioButton_Open_Cash_Drawer_By_Port->isChecked()) {
        const QString port = ComboBox_Cash_Drawer_Port->currentText().trimmed();
        if (port.isEmpty()) {
            Show_Message(QStringLiteral("请选择端口。"));
            ComboBox_Cash_Drawer_Port->showPopup();
            return;
        }
        // The port is probed before the command bytes are read, so a port that cannot be opened is
        // reported first even when the command edits are wrong too.
        if (!Port_Can_Open(port)) {
            Show_Message(QStringLiteral("当前选择的端口不存在。"));
            ComboBox_Cash_Drawer_Port->setFocus();
            return;
        }
        QByteArray command;
        if (!kickBytes(Edit_Cash_Drawer_Port_Command, command)) return;
        if (command.isEmpty()) {
            Show_Message(QStringLiteral("请输入开钱箱命令。"));
            Edit_Cash_Drawer_Port_Command[0]->setFocus();
            return;
        }
        Open_Drawer_By_Port(port, command);
    } else if (RadioButton_Open_Cash_Drawer_By_Card->isChecked()) {
        const QString file = Edit_Card_File->text();
        // The path is used exactly as typed, without trimming, and must name an existing file; a
        // folder is refused as well.
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            Show_Message(QStringLiteral("钱箱驱动文件不存在，请选择驱动文件。"));
            Edit_Card_File->setFocus();
            return;
        }
        Open_Drawer_By_Program(file);
    }
}

// Checks port, speed and text in that order, then sends the text to the display. The values come
// from the controls, so a new port or speed can be tried before it is saved.
void Tform_setups::BitBtn_Test_Customer_DisplayClick()
{
    const QString port = ComboBox_Customer_Display_Port->currentText().trimmed();
    if (port.isEmpty()) {
        Show_Message(QStringLiteral("请选择端口。"));
        ComboBox_Customer_Display_Port->showPopup();
        return;
    }
    // The display library keeps the display's port open once it has shown
    // an amount; that hold of our own must not make the port look taken.
    com_rest();
    if (!Port_Can_Open(port)) {
        Show_Message(QStringLiteral("当前选择的端口不存在。"));
        ComboBox_Customer_Display_Port->setFocus();
        return;
    }
    const QString speedText = ComboBox_Customer_Display_Bit_Rate->currentText().trimmed();
    if (speedText.isEmpty()) {
        Show_Message(QStringLiteral("请选择比特率。"));
        ComboBox_Customer_Display_Bit_Rate->showPopup();
        return;
    }
    const QString text = Edit_Customer_Display_Test_Text->text().trimmed();
    if (text.isEmpty()) {
        Show_Message(QStringLiteral("请输入测试文本。"));
        Edit_Customer_Display_Test_Text->setFocus();
        return;
    }
    // com_init needs the port and speed as numbers converted from the texts, while
    // Customer_Display_Show takes the texts themselves. Both must come from the same controls, or
    // the two steps would work with different settings.
    com_init(Customer_Display_Port_Number(port), Customer_Display_Speed(speedText));
    // The display is sent an empty text with the blank lamp first, so the test starts from a
    // cleared state. Its result is ignored; only the second call, with the real text, decides
    // whether the error message appears.
    Customer_Display_Show(port, QString(), Lamp_Blank, speedText);
    if (!Customer_Display_Show(port, text, Lamp_Total, speedText))
        Show_Message(QStringLiteral("端口设置错误或波特率设置错误，请重设,保存后重启软件生效。"));
}

// Prints the short test text with the printer choice now in the controls. Each failed check
// returns at once, so the hint about automatic receipts at the end is not shown after a refused
// test.
void Tform_setups::BitBtn_Test_PrinterClick()
{
    const QString text = Edit_Print_Test_Text->text().trimmed();
    if (text.isEmpty()) {
        Show_Message(QStringLiteral("请输入打印测试文本"));
        Edit_Print_Test_Text->setFocus();
        return;
    }
    if (RadioButton_Print_By_Driver->isChecked()) {
        // An empty printer list is reported before the empty choice, because asking the user to
        // choose would be no help with nothing to choose from.
        if (installedPrinters().names.isEmpty()) {
            Show_Message(QStringLiteral("未安装打印机或打印机驱动，请安装。"));
            return;
        }
        const QString printer = ComboBox_Printer_Name->currentText().trimmed();
        if (printer.isEmpty()) {
            Show_Message(QStringLiteral("请选择打印机。"));
            ComboBox_Printer_Name->showPopup();
            return;
        }
        // Raw mode sends the text through a different print call, which takes no further
        // arguments. The receipt print test below makes the same choice with the same arguments,
        // so a change here belongs there too.
        if (!CheckBox_Raw_Mode->isChecked()) Print_Text_By_Driver(printer, text, 22, false);
        else Print_Text_Raw_By_Driver(printer, text);
    }
    if (RadioButton_Print_By_Port->isChecked()) {
        const QString port = ComboBox_Printer_Port->currentText().trimmed();
        if (port.isEmpty()) {
            Show_Message(QStringLiteral("请选择要打印的端口。"));
            ComboBox_Printer_Port->showPopup();
            return;
        }
        if (!Port_Can_Open(port)) {
            Show_Message(QStringLiteral("当前选择的端口不存在。"));
            ComboBox_Printer_Port->setFocus();
            return;
        }
        Print_Text_To_Port(port, text);
    }
    // Shown only while automatic receipt printing is off; the focus then goes to the box that
    // turns it on. With the box already ticked the test ends without a word.
    if (!CheckBox_Print_Receipt->isChecked()) {
        Show_Message(QStringLiteral("测试打印成功后，请选中 结账时打印小票和销售单 复选框即可在结账时自动打印小票。"));
        CheckBox_Print_Receipt->setFocus();
    }
}

void Tform_setups::BitBtn_Receipt_Print_TestClick()
{
    // Prints the preview box as it stands and composes nothing. Changes made to the template,
    // title or message after the last preview are therefore not on the paper until the preview is
    // run again.
    const QString text = Memo_Print_Preview->toPlainText();
    if (RadioButton_Print_By_Driver->isChecked()) {
        if (installedPrinters().names.isEmpty()) {
            Show_Message(QStringLiteral("未安装打印机或打印机驱动，请安装。"));
            // The printer is chosen on another page, so the user is taken there after the message.
            // In the next check the page switch must also come before showPopup, since the list
            // belongs to a control on that page.
            showPage(TabSheet_Hardware);
            return;
        }
        const QString printer = ComboBox_Printer_Name->currentText().trimmed();
        if (printer.isEmpty()) {
            Show_Message(QStringLiteral("请选择打印机。"));
            showPage(TabSheet_Hardware);
            ComboBox_Printer_Name->showPopup();
            return;
        }
        if (!CheckBox_Raw_Mode->isChecked()) Print_Text_By_Driver(printer, text, 22, false);
        else Print_Text_Raw_By_Driver(printer, text);
    } else if (RadioButton_Print_By_Port->isChecked()) {
        const QString port = ComboBox_Printer_Port->currentText().trimmed();
        if (port.isEmpty()) {
            Show_Message(QStringLiteral("请选择要打印的端口。"));
            ComboBox_Printer_Port->showPopup();
            return;
        }
        Print_Text_To_Port(port, text);
    }
}

// Composes a made-up sale with the texts now in the memos, so unsaved edits can be judged. The two
// format handlers click this button after changing a mask, so it has to stay quick and free of
// questions to the user.
void Tform_setups::BitBtn_Receipt_PreviewClick()
{
    const QString mask = moneyMask();
    // This text becomes the discount rate field of every sample item: "100" when Discount_Type is
    // 1, otherwise "0".
    const QString rate = Settings().Discount_Type == 1 ? QStringLiteral("100") : QStringLiteral("0");
    const QString quantityMask = CheckBox_Not_Zero_Receipt->isChecked() ? QStringLiteral("0") : mask;
    // Holds quantityMask by reference, so the lambda must not outlive this call. It takes whole
    // units; with the box above ticked the mask is "0" and 5 appears without decimals.
    auto quantity = [&quantityMask](int units) { return Format_Money(quantityMask, Currency::fromInt(units)); };
    const QString templateText = Memo_Receipt_template->toPlainText();
    const QString title = Memo_Receipt_Title->toPlainText();
    const QString message = Memo_Receipt_Message->toPlainText();

    // The sample sale's exchange files are composed from their bytes in
    // memory: nothing is written, and the exchange files of a sale being
    // rung up (its delivery details above all) are never touched.
    const QDateTime now = QDateTime::currentDateTime();
    // Date and time use the program's own formats, so the sample shows them as the program is set
    // to write them.
    const Date_Formats formats = Program_Date_Formats();
    Receipt_Exchange_Files sample;
    {
        // The figures belong together: the five item amounts below add up to the SubTotal of 100,
        // Shipping adds 20, and Total, Payable and PayAmount are all 120, which leaves Change at
        // 0. Changing one item amount means changing these too.
        const QList<QPair<const char*, QString>> values = {
            {"Numberic", QStringLiteral("001")},
            {"Cashier", QStringLiteral("01")},
            {"Date", now.toString(formats.shortDate)},
            {"Time", now.toString(formats.time)},
            {"SubTotal", money(100)},
            {"Tax1", money(3)},
            {"Tax2", money(5)},
            {"Tax3", money(7)},
            {"Shipping", money(20)},
            {"Total", money(120)},
            {"TotalDiscount", money(0)},
            {"TotalDiscountRate", Format_Money(QStringLiteral("0"), Currency::fromInt(100))},
            {"Payable", money(120)},
            {"Quantity", quantity(5)},
            {"Cash", money(20)},
            {"Credit Card", money(20)},
            {"Debit Card", money(10)},
            {"Gift Card", money(10)},
            {"Check", money(10)},
            {"Balance", money(50)},
            {"Paypal", money(20)},
            {"PayAmount", money(120)},
            {"Change", money(0)},
            {"Salesman", QStringLiteral("02")},
            {"Member Card Id", QStringLiteral("1001")},
            {"Member Name", QStringLiteral("王小明")},
            {"Current Points", money(100)},
            {"Total Points", money(300)},
            {"Card Balance", money(10)},
            {"Available times", quantity(20)},
            {"ReceiptNote", QStringLiteral("这是小票备注。")},
        };
        QList<std::pair<QString, QString>> entries;
        // The keys are plain ASCII, so fromLatin1 is enough for them. The list keeps the order
        // written above.
        for (const auto& [key, value] : values) entries << std::make_pair(QString::fromLatin1(key), value);
        sample.text = Ini_Section_Bytes(QStringLiteral("Text"), entries);
    }
    {
        // One street text serves both Address and Address1, so a template using either key shows
        // the same line.
        const QString street = QStringLiteral("北京市海淀区中关村大街1号");
        const QList<std::pair<QString, QString>> entries = {
            {QStringLiteral("Name"), QStringLiteral("李华")},
            {QStringLiteral("Address"), street},
            {QStringLiteral("Address1"), street},
            {QStringLiteral("Country"), QStringLiteral("中国")},
            {QStringLiteral("State"), QStringLiteral("北京")},
            {QStringLiteral("City"), QStringLiteral("北京")},
            {QStringLiteral("Zip"), QStringLiteral("100859")},
            {QStringLiteral("Phone"), QStringLiteral("13800138000")},
            {QStringLiteral("Email"), Look().Contact_Email},
            {QStringLiteral("IM"), Look().Web_Site},
            {QStringLiteral("SendCompany"), QStringLiteral("邮政EMS")},
            {QStringLiteral("SendPo"), QStringLiteral("EC860153320")},
            {QStringLiteral("SendDate"), now.date().toString(formats.shortDate)},
            {QStringLiteral("SendAmount"), money(5)},
        };
        sample.shipping = Ini_Section_Bytes(QStringLiteral("Shipping"), entries);
    }
    {
        // Amounts are whole units here and get their decimals only when money() or quantity()
        // formats them. The names, units and specs hold Chinese or UTF-8 text and are converted
        // with fromUtf8 below.
        struct Line { const char* name; int price, quantity, amount, listPrice; const char* unit; const char* spec;
                      const char* barcode; const char* number; };
        // Each amount is price times quantity, as in 10 x 2 = 20 on the first line, and the column
        // adds up as 20 + 30 + 25 + 5 + 20 = 100.
        const Line lines[5] = {
            {"商品示例一", 10, 2, 20, 2, "个", " 100g", "1001", "A101"},
            {"商品示例二", 10, 3, 30, 3, "包", " 200g", "1002", "B102"},
            {"商品示例三", 5, 5, 25, 5, "条", " 150g", "1003", "C103"},
            {"商品示例四", 1, 5, 5, 5, "瓶", "200ml", "1004", "D104"},
            {"商品示例五", 4, 5, 20, 10, "盒", "500ml", "1005", "E105"},
        };
        int n = 0;
        for (const Line& l : lines) {
            // Raised before use, so the items are numbered 1 to 5 in the last field.
            ++n;
            // The fields have no names, so their order carries the meaning. The empty tenth field
            // must stay, or barcode, number and line number would each move up one place. The
            // figures are padded on the left to Receipt_Pad_Width so that they line up on the
            // right.
            const QStringList fields{
                QString::fromUtf8(l.name),
                Pad_Left(money(l.price), Look().Receipt_Pad_Width),
                Pad_Left(quantity(l.quantity), Look().Receipt_Pad_Width),
                Pad_Left(money(l.amount), Look().Receipt_Pad_Width),
                Pad_Left(money(l.listPrice), Look().Receipt_Pad_Width),
                Pad_Left(Format_Money(QStringLiteral("0"), Text_To_Currency(rate)), Look().Receipt_Pad_Width),
                Pad_Left(money(0), Look().Receipt_Pad_Width),
                QString::fromUtf8(l.unit),
                QString::fromUtf8(l.spec),
                QString(),
                QString::fromLatin1(l.barcode),
                QString::fromLatin1(l.number),
                QString::number(n),
            };
            // Each item ends with CR LF and is turned into UTF-8 before it is appended, because
            // items holds bytes like the other two parts of the sample.
            sample.items += (Items_List_Line(fields) + kSetupsCrLf).toUtf8();
        }
    }
    const QString composed = Compose_Receipt(templateText, title, message, sample);
    // The composed text is converted to the memo form, with lines joined by "\n", before it is
    // shown. The receipt print test reads it back from this box.
    Memo_Print_Preview->setPlainText(Memo_Text_Of(composed));
}

// --- tax list --------------------------------------------------------------------------------------
