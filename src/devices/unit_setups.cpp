#include "devices/unit_setups.h"

#include "catalogue/unit_add_tax.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "foundation/csv.h"
#include "foundation/dialogs.h"
#include "foundation/form_helpers.h"
#include "foundation/ini_file.h"
#include "foundation/local_server.h"
#include "foundation/os_helpers.h"
#include "foundation/program_paths.h"
#include "foundation/settings_cache.h"
#include "foundation/unit_money.h"
#include "foundation/unit_search.h"
#include "platform/pole_display_lib.h"
#include "platform/ports.h"
#include "platform/printers.h"
#include "sales/unit_sales.h"
#include "shell/shell_os.h"
#include "shell/unit_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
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
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

Tform_setups* form_setups = nullptr;
CORVANE_MODULE_FORM(Tform_setups, form_setups)

namespace {

const QString kSetupsCrLf = QStringLiteral("\r\n");
const QString TAB_HINT = QStringLiteral("按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。");
const char* const LOGO_FILES[5] = {"logo.jpg", "logo.jpeg", "logo.bmp", "logo.ico", "logo.png"};

Setups_File_Chooser& fileChooser()
{
    static Setups_File_Chooser f;
    return f;
}

std::function<Installed_Printers()>& printerQuery()
{
    static std::function<Installed_Printers()> f;
    return f;
}

Installed_Printers installedPrinters()
{
    if (printerQuery()) return printerQuery()();
    return {Installed_Printer_Names(), Default_Printer_Name()};
}

QString moneyMask() { return Money_Format.trimmed().isEmpty() ? QStringLiteral("0.00") : Money_Format; }

QString money(std::int64_t units) { return Format_Money(moneyMask(), Currency::fromInt(units)); }

int wholeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// "描述|*.a;*.b" as a Qt file-dialog filter.
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

void setComboText(QComboBox* combo, const QString& text)
{
    if (combo->isEditable()) combo->setEditText(text);
    else combo->setCurrentIndex(combo->findText(text));
}

// Sample exchange files of the receipt preview are written into a folder of
// their own while the receipt is composed, so the preview never touches the
// exchange files of the sale being rung up (its delivery details above all).
class Sample_Folder {
public:
    Sample_Folder() : m_previous(Program_Folder()) { Set_Program_Folder(m_dir.path()); }
    ~Sample_Folder() { Set_Program_Folder(m_previous); }
    bool ok() const { return m_dir.isValid(); }
private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace

void Set_Setups_File_Chooser(Setups_File_Chooser chooser) { fileChooser() = std::move(chooser); }
void Set_Setups_Printer_Query(std::function<Installed_Printers()> query) { printerQuery() = std::move(query); }

// --- the scale-barcode layout test -------------------------------------------------

Scale_Layout_Check Check_Scale_Layout(const QString& identificationCode, const QString& barcodeDigits,
                                      const QString& moneyWeightDigits, const QString& integerDigits,
                                      const QString& decimalDigits, const QString& randomCodeDigits)
{
    Scale_Layout_Check r;
    const QString flag = identificationCode.trimmed();
    if (flag.isEmpty()) {
        r.refusal = QStringLiteral("请输入标识码。");
        return r;
    }
    const int item = wholeNumber(barcodeDigits);
    const int value = wholeNumber(moneyWeightDigits);
    const int integer = wholeNumber(integerDigits);
    const int decimal = wholeNumber(decimalDigits);
    const int random = wholeNumber(randomCodeDigits);
    if (value <= 0) {
        r.refusal = QStringLiteral("重量码/金额码位数必须大于0。");
        return r;
    }
    if (integer + decimal != value) {
        r.refusal = QStringLiteral("整数位+小数位必须等于重量码/金额码位数。");
        return r;
    }
    r.total = int(flag.length()) + item + value + random;
    r.prompt = QStringLiteral("请输入") + QString::number(r.total) + QStringLiteral("位以") + QLatin1Char('"') + flag
               + QLatin1Char('"') + QStringLiteral("开头的条码：");
    return r;
}

QString Scale_Digits_Refusal(const QString& identificationCode, const QString& barcodeDigits,
                             const QString& moneyWeightDigits, const QString& integerDigits,
                             const QString& decimalDigits, const QString& randomCodeDigits)
{
    // A blank count reads as 0; anything else must be a whole number (a text
    // of more digits than a 64-bit number holds is not).
    qint64 n[5] = {};
    const QString* texts[5] = {&barcodeDigits, &moneyWeightDigits, &integerDigits, &decimalDigits, &randomCodeDigits};
    bool fits = true;
    for (int i = 0; i < 5; ++i) {
        const QString t = texts[i]->trimmed();
        if (t.isEmpty()) continue;
        bool ok = false;
        n[i] = t.toLongLong(&ok);
        if (!ok) fits = false;
    }
    if (fits && Scale_Layout_Fits(identificationCode.trimmed().size(), n[0], n[1], n[2], n[3], n[4])) return QString();
    return QStringLiteral("条码称位数设置不正确：标识码、商品条码、金额/重量码和校验码的位数合计不能超过%1位，"
                          "整数位不能超过%2位。")
        .arg(Max_Scale_Barcode_Length)
        .arg(Max_Scale_Integer_Digits);
}

QString Split_Scale_Barcode(const QString& answer, const QString& identificationCode, int itemDigits,
                            int valueDigits, int integerDigits, int decimalDigits, int randomDigits, int total,
                            bool* ok)
{
    if (ok) *ok = false;
    QString code = answer;
    code.remove(QLatin1Char(' '));
    code = code.trimmed();
    if (code.isEmpty()) return QString();
    const QString flag = identificationCode.trimmed();
    if (code.length() < total) return QStringLiteral("条码位数至少为：") + QString::number(total) + QStringLiteral("位。");
    if (code.left(flag.length()) != flag) return QStringLiteral("条码必须以") + flag + QStringLiteral("开头。");
    auto part = [&code](int from, int count) { return count <= 0 ? QString() : code.mid(from, count); };
    const int f = int(flag.length());
    const int item = qMax(0, itemDigits);
    const int value = qMax(0, valueDigits);
    const QStringList lines{
        QStringLiteral("标识码：") + code.left(f),
        QStringLiteral("商品条形码：") + part(f, item),
        QStringLiteral("金额/重量码：") + part(f + item, value),
        QStringLiteral("整数位：") + part(f + item, integerDigits),
        QStringLiteral("小数位：") + part(f + item + qMax(0, integerDigits), decimalDigits),
        QStringLiteral("随机位：") + part(f + item + value, randomDigits),
    };
    if (ok) *ok = true;
    return lines.join(kSetupsCrLf);
}

// --- creation ---------------------------------------------------------------------------

Tform_setups::Tform_setups(QWidget* parent) : TModuleForm(QStringLiteral("form_setups"), parent)
{
    form_setups = this;
    buildWindow();
    wireFields();
    FormCreate();
}

Tform_setups::~Tform_setups()
{
    if (form_setups == this) form_setups = nullptr;
}

Tform_setups* Open_Setups_Window(int pageIndex)
{
    Tform_setups* f = form_setups;
    if (!f) {
        f = new Tform_setups;
        f->setWindowTitle(QStringLiteral("系统设置"));
    }
    QWidget* pages[] = {f->TabSheet_Company, f->TabSheet_Hardware, f->TabSheet_Receipt, f->TabSheet_Cashier,
                        f->TabSheet_Tax};
    f->Hide_All_Pages();
    if (pageIndex >= 0 && pageIndex < 5) f->Show_Page(pages[pageIndex]->objectName());
    f->Bring_Forward();
    return f;
}

namespace {

template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

QToolButton* speedButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

QPushButton* bitBtn(const char* name, const QString& caption, QWidget* parent)
{
    return named(new QPushButton(caption, parent), name);
}

QStringList portNames(bool lptFirst)
{
    QStringList com, lpt;
    for (int i = 1; i <= 10; ++i) {
        com << QStringLiteral("COM%1").arg(i);
        lpt << QStringLiteral("LPT%1").arg(i);
    }
    return lptFirst ? lpt + com : com + lpt;
}

} // namespace

void Tform_setups::buildWindow()
{
    resize(1000, 720);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel1 = named(new QWidget(this), "Panel1");
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(6, 4, 6, 4);
    SpeedButton_Company_Info = speedButton("SpeedButton_Company_Info", QStringLiteral("店铺信息(&C)"), Panel1);
    SpeedButton_HardWare_Set = speedButton("SpeedButton_HardWare_Set", QStringLiteral("硬件设置(&H)"), Panel1);
    SpeedButton_Receipt_Set = speedButton("SpeedButton_Receipt_Set", QStringLiteral("小票设置(&R)"), Panel1);
    SpeedButton_Cashier_Set = speedButton("SpeedButton_Cashier_Set", QStringLiteral("收银台设置(&T)"), Panel1);
    for (QToolButton* b : {SpeedButton_Company_Info, SpeedButton_HardWare_Set, SpeedButton_Receipt_Set,
                           SpeedButton_Cashier_Set}) {
        b->setMinimumWidth(110);
        top->addWidget(b);
    }
    top->addStretch();
    root->addWidget(Panel1);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    root->addWidget(PageControl1, 1);
    buildCompanyPage();
    buildHardwarePage();
    buildReceiptPage();
    buildCashierPage();
    buildTaxPage();

    Panel3 = named(new QWidget(this), "Panel3");
    auto* bottom = new QHBoxLayout(Panel3);
    bottom->setContentsMargins(6, 4, 6, 4);
    bottom->addStretch();
    BitBtn_OK = bitBtn("BitBtn_OK", QStringLiteral("保存(End)"), Panel3);
    BitBtn_Cancel = bitBtn("BitBtn_Cancel", QStringLiteral("关闭(Esc)"), Panel3);
    BitBtn_Default = bitBtn("BitBtn_Default", QStringLiteral("统一设置(Insert)"), Panel3);
    for (QPushButton* b : {BitBtn_OK, BitBtn_Cancel, BitBtn_Default}) {
        b->setMinimumWidth(110);
        bottom->addWidget(b);
    }
    bottom->addStretch();
    root->addWidget(Panel3);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(StatusBar1);
        if (i == 0) {
            panel->setFixedWidth(100);
            panel->setAlignment(Qt::AlignCenter);
            StatusBar1->addWidget(panel);
        } else {
            StatusBar1->addWidget(panel, 1);
        }
        m_statusPanels << panel;
    }
    root->addWidget(StatusBar1);
}

namespace {
// A page's centred panel inside a scroll area: on a small screen every
// control stays reachable by scrolling instead of being cut off.
void scrollSetupsPage(QWidget* page, QWidget* panel)
{
    auto* area = new QScrollArea(page);
    area->setObjectName(page->objectName() + QStringLiteral("_Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* centre = new QGridLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    panel->setParent(holder);
    centre->addWidget(panel, 0, 0, Qt::AlignCenter);
    panel->show();
    area->setWidget(holder);
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(area);
}
} // namespace

void Tform_setups::buildCompanyPage()
{
    TabSheet_Company = named(new QWidget, "TabSheet_Company");
    PageControl1->addTab(TabSheet_Company, QStringLiteral("店铺信息"));
    Panel_Center = named(new QWidget(TabSheet_Company), "Panel_Center");
    auto* grid = new QGridLayout(Panel_Center);
    const char* names[10] = {"Edit_Company_Name", "Edit_Company_Address", "Edit_Company_City", "Edit_Company_State",
                             "Edit_Company_Country", "Edit_Company_Zip", "Edit_Company_Phone", "Edit_Company_Fax",
                             "Edit_Company_Email", "Edit_Company_Website"};
    const QString captions[10] = {QStringLiteral("店铺名称："), QStringLiteral("店铺地址："), QStringLiteral("城市："),
                                  QStringLiteral("省份："),     QStringLiteral("国家："),     QStringLiteral("邮编："),
                                  QStringLiteral("电话："),     QStringLiteral("传真："),     QStringLiteral("邮箱："),
                                  QStringLiteral("网址：")};
    QLineEdit** edits[10] = {&Edit_Company_Name,  &Edit_Company_Address, &Edit_Company_City,  &Edit_Company_State,
                             &Edit_Company_Country, &Edit_Company_Zip,   &Edit_Company_Phone, &Edit_Company_Fax,
                             &Edit_Company_Email, &Edit_Company_Website};
    for (int i = 0; i < 10; ++i) {
        *edits[i] = named(new QLineEdit(Panel_Center), names[i]);
        (*edits[i])->setMinimumWidth(420);
        grid->addWidget(label(captions[i], Panel_Center), i, 0, Qt::AlignRight);
        grid->addWidget(*edits[i], i, 1);
    }
    Panel_Center->adjustSize();
    scrollSetupsPage(TabSheet_Company, Panel_Center);
    TabSheet_Company->installEventFilter(this);
}

void Tform_setups::buildHardwarePage()
{
    TabSheet_Hardware = named(new QWidget, "TabSheet_Hardware");
    PageControl1->addTab(TabSheet_Hardware, QStringLiteral("硬件设置"));
    Panel_Center1 = named(new QWidget(TabSheet_Hardware), "Panel_Center1");
    auto* outer = new QGridLayout(Panel_Center1);

    // Receipt printer.
    GroupBox_Printer_Setup = named(new QGroupBox(QStringLiteral("小票打印机设置"), Panel_Center1), "GroupBox_Printer_Setup");
    {
        QGroupBox* g = GroupBox_Printer_Setup;
        auto* l = new QGridLayout(g);
        CheckBox_Enable_Printer = named(new QCheckBox(QStringLiteral("启用小票打印机"), g), "CheckBox_Enable_Printer");
        BitBtn1 = bitBtn("BitBtn1", QStringLiteral("设置说明>>"), g);
        RadioButton_Print_By_Driver =
            named(new QRadioButton(QStringLiteral("使用Windows驱动打印(推荐)"), g), "RadioButton_Print_By_Driver");
        ComboBox_Printer_Name = named(new QComboBox(g), "ComboBox_Printer_Name");
        ComboBox_Printer_Name->setEditable(true);
        CheckBox_Raw_Mode = named(new QCheckBox(QStringLiteral("字体加大"), g), "CheckBox_Raw_Mode");
        RadioButton_Print_By_Port = named(
            new QRadioButton(QStringLiteral("使用端口打印(建议安装驱动程序，用Windows驱动打印)"), g), "RadioButton_Print_By_Port");
        ComboBox_Printer_Port = named(new QComboBox(g), "ComboBox_Printer_Port");
        ComboBox_Printer_Port->setEditable(true);
        Edit_Print_Test_Text = named(new QLineEdit(g), "Edit_Print_Test_Text");
        CheckBox_Print_Receipt = named(new QCheckBox(QStringLiteral("结账时打印小票和销售单(按回车打小票，按End不打)"), g),
                                       "CheckBox_Print_Receipt");
        BitBtn_Test_Printer = bitBtn("BitBtn_Test_Printer", QStringLiteral("测试打印机"), g);
        l->addWidget(CheckBox_Enable_Printer, 0, 0);
        l->addWidget(BitBtn1, 0, 2, Qt::AlignRight);
        l->addWidget(RadioButton_Print_By_Driver, 1, 0, 1, 3);
        l->addWidget(label(QStringLiteral("打印机："), g), 2, 0, Qt::AlignRight);
        l->addWidget(ComboBox_Printer_Name, 2, 1);
        l->addWidget(CheckBox_Raw_Mode, 2, 2);
        l->addWidget(RadioButton_Print_By_Port, 3, 0, 1, 3);
        l->addWidget(label(QStringLiteral("端口："), g), 4, 0, Qt::AlignRight);
        l->addWidget(ComboBox_Printer_Port, 4, 1);
        l->addWidget(label(QStringLiteral("打印测试文本："), g), 5, 0, Qt::AlignRight);
        l->addWidget(Edit_Print_Test_Text, 5, 1);
        l->addWidget(BitBtn_Test_Printer, 5, 2);
        l->addWidget(CheckBox_Print_Receipt, 6, 0, 1, 3);
    }

    // Cash drawer.
    GroupBox_Cash_Drawer_Setup =
        named(new QGroupBox(QStringLiteral("钱箱设置"), Panel_Center1), "GroupBox_Cash_Drawer_Setup");
    {
        QGroupBox* g = GroupBox_Cash_Drawer_Setup;
        auto* l = new QGridLayout(g);
        CheckBox_Enable_Cash_Drawer = named(new QCheckBox(QStringLiteral("启用钱箱"), g), "CheckBox_Enable_Cash_Drawer");
        BitBtn2 = bitBtn("BitBtn2", QStringLiteral("设置说明>>"), g);
        RadioButton_Open_Cash_Drawer_By_Driver =
            named(new QRadioButton(QStringLiteral("使用打印机驱动打开(适用于USB打印机)"), g),
                  "RadioButton_Open_Cash_Drawer_By_Driver");
        ComboBox_Cash_Drawer_Printer_Name = named(new QComboBox(g), "ComboBox_Cash_Drawer_Printer_Name");
        ComboBox_Cash_Drawer_Printer_Name->setEditable(true);
        RadioButton_Open_Cash_Drawer_By_Port =
            named(new QRadioButton(QStringLiteral("使用端口打开(建议安装驱动程序，用Windows驱动打开)"), g),
                  "RadioButton_Open_Cash_Drawer_By_Port");
        ComboBox_Cash_Drawer_Port = named(new QComboBox(g), "ComboBox_Cash_Drawer_Port");
        ComboBox_Cash_Drawer_Port->setEditable(true);
        RadioButton_Open_Cash_Drawer_By_Card =
            named(new QRadioButton(QStringLiteral("使用钱箱卡打开(适用于无打印机的情况)"), g),
                  "RadioButton_Open_Cash_Drawer_By_Card");
        Edit_Card_File = named(new QLineEdit(g), "Edit_Card_File");
        BitBtn_Select_Card_File = bitBtn("BitBtn_Select_Card_File", QStringLiteral("..."), g);
        BitBtn_Select_Card_File->setFixedWidth(32);
        CheckBox_Open_Cash_Drawer = named(new QCheckBox(QStringLiteral("结账时开钱箱"), g), "CheckBox_Open_Cash_Drawer");
        BitBtn_Test_Cash_Drawer = bitBtn("BitBtn_Test_Cash_Drawer", QStringLiteral("测试钱箱"), g);

        l->addWidget(CheckBox_Enable_Cash_Drawer, 0, 0, 1, 2);
        l->addWidget(BitBtn2, 0, 5, 1, 2, Qt::AlignRight);
        l->addWidget(RadioButton_Open_Cash_Drawer_By_Driver, 1, 0, 1, 7);
        l->addWidget(label(QStringLiteral("打印机："), g), 2, 0, Qt::AlignRight);
        l->addWidget(ComboBox_Cash_Drawer_Printer_Name, 2, 1, 1, 6);
        l->addWidget(label(QStringLiteral("命令："), g), 3, 0, Qt::AlignRight);
        for (int i = 0; i < 5; ++i) {
            Edit_Cash_Drawer_Command[i] = new QLineEdit(g);
            Edit_Cash_Drawer_Command[i]->setObjectName(QStringLiteral("Edit_Cash_Drawer_Command%1").arg(i + 1));
            Edit_Cash_Drawer_Command[i]->setFixedWidth(44);
            l->addWidget(Edit_Cash_Drawer_Command[i], 3, 1 + i);
        }
        l->addWidget(RadioButton_Open_Cash_Drawer_By_Port, 4, 0, 1, 7);
        l->addWidget(label(QStringLiteral("端口："), g), 5, 0, Qt::AlignRight);
        l->addWidget(ComboBox_Cash_Drawer_Port, 5, 1, 1, 3);
        l->addWidget(label(QStringLiteral("命令："), g), 6, 0, Qt::AlignRight);
        for (int i = 0; i < 5; ++i) {
            Edit_Cash_Drawer_Port_Command[i] = new QLineEdit(g);
            Edit_Cash_Drawer_Port_Command[i]->setObjectName(QStringLiteral("Edit_Cash_Drawer_Port_Command%1").arg(i + 1));
            Edit_Cash_Drawer_Port_Command[i]->setFixedWidth(44);
            l->addWidget(Edit_Cash_Drawer_Port_Command[i], 6, 1 + i);
        }
        l->addWidget(RadioButton_Open_Cash_Drawer_By_Card, 7, 0, 1, 7);
        l->addWidget(label(QStringLiteral("文件："), g), 8, 0, Qt::AlignRight);
        l->addWidget(Edit_Card_File, 8, 1, 1, 5);
        l->addWidget(BitBtn_Select_Card_File, 8, 6);
        l->addWidget(CheckBox_Open_Cash_Drawer, 9, 0, 1, 4);
        l->addWidget(BitBtn_Test_Cash_Drawer, 9, 4, 1, 3, Qt::AlignRight);
        g->installEventFilter(this);
    }

    // Pole display.
    GroupBox_Customer_Display_Setup =
        named(new QGroupBox(QStringLiteral("顾客显示屏设置"), Panel_Center1), "GroupBox_Customer_Display_Setup");
    {
        QGroupBox* g = GroupBox_Customer_Display_Setup;
        auto* l = new QGridLayout(g);
        CheckBox_Enable_Customer_Display =
            named(new QCheckBox(QStringLiteral("启用顾客显示屏"), g), "CheckBox_Enable_Customer_Display");
        BitBtn3 = bitBtn("BitBtn3", QStringLiteral("设置说明>>"), g);
        ComboBox_Customer_Display_Port = named(new QComboBox(g), "ComboBox_Customer_Display_Port");
        ComboBox_Customer_Display_Port->setEditable(true);
        ComboBox_Customer_Display_Bit_Rate = named(new QComboBox(g), "ComboBox_Customer_Display_Bit_Rate");
        ComboBox_Customer_Display_Bit_Rate->setEditable(true);
        Edit_Customer_Display_Test_Text = named(new QLineEdit(g), "Edit_Customer_Display_Test_Text");
        BitBtn_Test_Customer_Display = bitBtn("BitBtn_Test_Customer_Display", QStringLiteral("测试顾显"), g);
        l->addWidget(CheckBox_Enable_Customer_Display, 0, 0, 1, 2);
        l->addWidget(BitBtn3, 0, 2, Qt::AlignRight);
        l->addWidget(label(QStringLiteral("端口："), g), 1, 0, Qt::AlignRight);
        l->addWidget(ComboBox_Customer_Display_Port, 1, 1);
        l->addWidget(label(QStringLiteral("波特率："), g), 2, 0, Qt::AlignRight);
        l->addWidget(ComboBox_Customer_Display_Bit_Rate, 2, 1);
        l->addWidget(label(QStringLiteral("测试文本："), g), 3, 0, Qt::AlignRight);
        l->addWidget(Edit_Customer_Display_Test_Text, 3, 1);
        l->addWidget(BitBtn_Test_Customer_Display, 3, 2);
    }

    // Scale barcodes.
    GroupBox_Barcode_Scale_Setup =
        named(new QGroupBox(QStringLiteral("电子条码称设置"), Panel_Center1), "GroupBox_Barcode_Scale_Setup");
    {
        QGroupBox* g = GroupBox_Barcode_Scale_Setup;
        auto* l = new QGridLayout(g);
        CheckBox_Enable_Barcode_Scale =
            named(new QCheckBox(QStringLiteral("启用电子条码称"), g), "CheckBox_Enable_Barcode_Scale");
        BitBtn4 = bitBtn("BitBtn4", QStringLiteral("设置说明>>"), g);
        RadioButton_Money_Code_Mode =
            named(new QRadioButton(QStringLiteral("使用金额码模式"), g), "RadioButton_Money_Code_Mode");
        RadioButton_Weight_Code_Mode =
            named(new QRadioButton(QStringLiteral("使用重量码模式"), g), "RadioButton_Weight_Code_Mode");
        Edit_Identification_Code = named(new QLineEdit(g), "Edit_Identification_Code");
        Edit_Barcode_Digits = named(new QLineEdit(g), "Edit_Barcode_Digits");
        Edit_Money_Weight_Digits = named(new QLineEdit(g), "Edit_Money_Weight_Digits");
        Edit_Integer_Digits = named(new QLineEdit(g), "Edit_Integer_Digits");
        Edit_Decimal_Digits = named(new QLineEdit(g), "Edit_Decimal_Digits");
        Edit_Random_Code_Digits = named(new QLineEdit(g), "Edit_Random_Code_Digits");
        BitBtn_Test_Barcode_Scale = bitBtn("BitBtn_Test_Barcode_Scale", QStringLiteral("测试条码称"), g);
        Label42 = named(new QLabel(QStringLiteral("电子称使用说明>>"), g), "Label42");
        Label42->setCursor(Qt::PointingHandCursor);
        Label42->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
        l->addWidget(CheckBox_Enable_Barcode_Scale, 0, 0, 1, 2);
        l->addWidget(BitBtn4, 0, 3, Qt::AlignRight);
        l->addWidget(RadioButton_Money_Code_Mode, 1, 0, 1, 2);
        l->addWidget(RadioButton_Weight_Code_Mode, 1, 2, 1, 2);
        const QString captions[6] = {QStringLiteral("标识码："),     QStringLiteral("商品条码位数："),
                                     QStringLiteral("金额/重量码位数："), QStringLiteral("整数位数："),
                                     QStringLiteral("小数位数："),   QStringLiteral("随机码位数：")};
        QLineEdit* edits[6] = {Edit_Identification_Code, Edit_Barcode_Digits, Edit_Money_Weight_Digits,
                               Edit_Integer_Digits,      Edit_Decimal_Digits, Edit_Random_Code_Digits};
        for (int i = 0; i < 6; ++i) {
            l->addWidget(label(captions[i], g), 2 + i / 2, (i % 2) * 2, Qt::AlignRight);
            edits[i]->setFixedWidth(60);
            l->addWidget(edits[i], 2 + i / 2, (i % 2) * 2 + 1);
        }
        l->addWidget(Label42, 5, 0, 1, 2);
        l->addWidget(BitBtn_Test_Barcode_Scale, 5, 3, Qt::AlignRight);
        Label42->installEventFilter(this);
    }

    outer->addWidget(GroupBox_Printer_Setup, 0, 0);
    outer->addWidget(GroupBox_Cash_Drawer_Setup, 0, 1);
    outer->addWidget(GroupBox_Customer_Display_Setup, 1, 0);
    outer->addWidget(GroupBox_Barcode_Scale_Setup, 1, 1);
    Panel_Center1->adjustSize();
    scrollSetupsPage(TabSheet_Hardware, Panel_Center1);
    TabSheet_Hardware->installEventFilter(this);
}

void Tform_setups::buildReceiptPage()
{
    TabSheet_Receipt = named(new QWidget, "TabSheet_Receipt");
    PageControl1->addTab(TabSheet_Receipt, QStringLiteral("小票设置"));
    Panel_Center2 = named(new QWidget(TabSheet_Receipt), "Panel_Center2");
    auto* l = new QGridLayout(Panel_Center2);
    auto memo = [this](const char* name, int width, int height) {
        auto* m = named(new QPlainTextEdit(Panel_Center2), name);
        m->setFixedSize(width, height);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        return m;
    };
    Memo_Receipt_Title = memo("Memo_Receipt_Title", 340, 50);
    Memo_Receipt_Message = memo("Memo_Receipt_Message", 340, 50);
    Memo_Receipt_template = memo("Memo_Receipt_template", 340, 400);
    Memo_Receipt_template->setToolTip(QStringLiteral("可添加[条码]、[货号]、[单位]、[规格]等内容。"));
    Memo_Print_Preview = memo("Memo_Print_Preview", 340, 470);
    Memo_Print_Preview->setReadOnly(true);
    Label36 = named(new QLabel(QStringLiteral("注意：请不要在小票标题中加中括号."), Panel_Center2), "Label36");
    Image1 = named(new QLabel(Panel_Center2), "Image1");
    Image1->setFixedSize(160, 80);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setAlignment(Qt::AlignCenter);
    BitBtn5 = bitBtn("BitBtn5", QStringLiteral("添加图片"), Panel_Center2);
    BitBtn6 = bitBtn("BitBtn6", QStringLiteral("删除"), Panel_Center2);
    BitBtn7 = bitBtn("BitBtn7", QStringLiteral("更多选项(&M)"), Panel_Center2);
    BitBtn_Receipt_Preview = bitBtn("BitBtn_Receipt_Preview", QStringLiteral("小票预览(&V)"), Panel_Center2);
    BitBtn_Receipt_Print_Test = bitBtn("BitBtn_Receipt_Print_Test", QStringLiteral("打印预览(&P)"), Panel_Center2);
    BitBtn_Default_Template = bitBtn("BitBtn_Default_Template", QStringLiteral("恢复默认(&D)"), Panel_Center2);
    ProgressBar1 = named(new QProgressBar(Panel_Center2), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setFixedHeight(8);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    CheckBox_Not_Zero_Receipt =
        named(new QCheckBox(QStringLiteral("小票上数量后不显示零"), Panel_Center2), "CheckBox_Not_Zero_Receipt");

    auto* left = new QVBoxLayout;
    left->addWidget(label(QStringLiteral("小票标题："), Panel_Center2));
    left->addWidget(Memo_Receipt_Title);
    left->addWidget(Label36);
    left->addWidget(label(QStringLiteral("小票底部文本："), Panel_Center2));
    left->addWidget(Memo_Receipt_Message);
    left->addWidget(label(QStringLiteral("小票模板："), Panel_Center2));
    left->addWidget(Memo_Receipt_template);
    auto* leftButtons = new QHBoxLayout;
    leftButtons->addWidget(BitBtn7);
    leftButtons->addWidget(BitBtn_Default_Template);
    leftButtons->addWidget(BitBtn_Receipt_Preview);
    left->addLayout(leftButtons);

    auto* right = new QVBoxLayout;
    right->addWidget(label(QStringLiteral("小票预览："), Panel_Center2));
    right->addWidget(Memo_Print_Preview);
    auto* logo = new QHBoxLayout;
    logo->addWidget(Image1);
    auto* logoButtons = new QVBoxLayout;
    logoButtons->addWidget(BitBtn5);
    logoButtons->addWidget(BitBtn6);
    logoButtons->addWidget(BitBtn_Receipt_Print_Test);
    logo->addLayout(logoButtons);
    right->addLayout(logo);
    right->addWidget(ProgressBar1);
    right->addWidget(CheckBox_Not_Zero_Receipt);
    CheckBox_Not_Zero_Receipt->setVisible(false);

    l->addLayout(left, 0, 0);
    l->addLayout(right, 0, 1);
    Panel_Center2->adjustSize();
    scrollSetupsPage(TabSheet_Receipt, Panel_Center2);
    TabSheet_Receipt->installEventFilter(this);
}

void Tform_setups::buildCashierPage()
{
    TabSheet_Cashier = named(new QWidget, "TabSheet_Cashier");
    PageControl1->addTab(TabSheet_Cashier, QStringLiteral("收银台设置"));
    Panel_Center3 = named(new QWidget(TabSheet_Cashier), "Panel_Center3");
    QWidget* p = Panel_Center3;
    auto* l = new QGridLayout(p);

    auto* head = new QGridLayout;
    Edit_Cashier_ID = named(new QLineEdit(p), "Edit_Cashier_ID");
    ComboBox_Discount_Type = named(new QComboBox(p), "ComboBox_Discount_Type");
    Edit_Money = named(new QLineEdit(p), "Edit_Money");
    Edit_Money->setFixedWidth(80);
    head->addWidget(label(QStringLiteral("收银台编号："), p), 0, 0, Qt::AlignRight);
    head->addWidget(Edit_Cashier_ID, 0, 1);
    head->addWidget(label(QStringLiteral("折扣模式："), p), 1, 0, Qt::AlignRight);
    head->addWidget(ComboBox_Discount_Type, 1, 1);
    auto* points = new QHBoxLayout;
    points->addWidget(label(QStringLiteral("每消费"), p));
    points->addWidget(Edit_Money);
    points->addWidget(label(QStringLiteral("元可兑换1积分"), p));
    points->addStretch();
    head->addWidget(label(QStringLiteral("会员积分比："), p), 2, 0, Qt::AlignRight);
    head->addLayout(points, 2, 1);
    l->addLayout(head, 0, 0, 1, 2);

    GroupBox_Member_Price = named(new QGroupBox(QStringLiteral("会员价格模式："), p), "GroupBox_Member_Price");
    {
        auto* g = new QHBoxLayout(GroupBox_Member_Price);
        RadioButton_SalesPriceAndDiscount = named(new QRadioButton(QStringLiteral("零售价*会员折扣"), GroupBox_Member_Price),
                                                  "RadioButton_SalesPriceAndDiscount");
        RadioButton_MemberPrice = named(new QRadioButton(QStringLiteral("会员价"), GroupBox_Member_Price), "RadioButton_MemberPrice");
        RadioButton_SalesPrice = named(new QRadioButton(QStringLiteral("零售价"), GroupBox_Member_Price), "RadioButton_SalesPrice");
        g->addWidget(RadioButton_SalesPriceAndDiscount);
        g->addWidget(RadioButton_MemberPrice);
        g->addWidget(RadioButton_SalesPrice);
    }
    l->addWidget(GroupBox_Member_Price, 1, 0, 1, 2);

    auto* options = new QGroupBox(QStringLiteral("销售选项："), p);
    {
        auto* g = new QGridLayout(options);
        struct Box { QCheckBox** target; const char* name; const char* caption; };
        const Box boxes[] = {
            {&CheckBox_Accumulate, "CheckBox_Accumulate", "同一商品累积数量"},
            {&CheckBox_ShowSalesList, "CheckBox_ShowSalesList", "结账后保留销售列表"},
            {&CheckBox_Zhi_Neng_Ti_Shi, "CheckBox_Zhi_Neng_Ti_Shi", "自动智能提示列表"},
            {&CheckBox_Fu_Shu_Xiao_Shou, "CheckBox_Fu_Shu_Xiao_Shou", "允许负库存商品销售"},
            {&CheckBox_DI_YU_JIN_JIA, "CheckBox_DI_YU_JIN_JIA", "允许商品低于进价销售"},
            {&CheckBox_Xian_Jin_Deng_Ying_Fu, "CheckBox_Xian_Jin_Deng_Ying_Fu", "结账时现金等于应付"},
            {&CheckBox_XIU_GAI_RI_QI, "CheckBox_XIU_GAI_RI_QI", "不允许修改销售日期"},
            {&CheckBox_HUI_YUAN_TOU_ZHI, "CheckBox_HUI_YUAN_TOU_ZHI", "允许会员透支卡内余额"},
            {&CheckBox_Salesman_Is_Cashier, "CheckBox_Salesman_Is_Cashier", "销售员自动等于收银员"},
            {&CheckBox_Member_No_Confirm, "CheckBox_Member_No_Confirm", "会员优惠时无提示"},
            {&CheckBox_Orders_Not_Preview, "CheckBox_Orders_Not_Preview", "打印销售单无预览"},
            {&CheckBox_ShowKeys, "CheckBox_ShowKeys", "显示销售快捷键列表"},
            {&CheckBox_YOU_XIAO_QI, "CheckBox_YOU_XIAO_QI", "启用商品失效日期"},
            {&CheckBox_Open_CashBox_By_Password, "CheckBox_Open_CashBox_By_Password", "开钱箱时输入员工密码"},
        };
        int i = 0;
        for (const Box& b : boxes) {
            *b.target = named(new QCheckBox(QString::fromUtf8(b.caption), options), b.name);
            g->addWidget(*b.target, i / 2, i % 2);
            ++i;
        }
    }
    l->addWidget(options, 2, 0, 1, 2);

    GroupBox_MO_LING = named(new QGroupBox(QStringLiteral("取整模式(按结账后生效)："), p), "GroupBox_MO_LING");
    {
        auto* g = new QGridLayout(GroupBox_MO_LING);
        const QString captions[6] = {QStringLiteral("四舍五入到分"), QStringLiteral("四舍五入到角"),
                                     QStringLiteral("四舍五入到元"), QStringLiteral("抹零取整到分"),
                                     QStringLiteral("抹零取整到角"), QStringLiteral("抹零取整到元")};
        for (int i = 0; i < 6; ++i) {
            RadioButton_MO_LING[i] = new QRadioButton(captions[i], GroupBox_MO_LING);
            RadioButton_MO_LING[i]->setObjectName(QStringLiteral("RadioButton_MO_LING%1").arg(i));
            g->addWidget(RadioButton_MO_LING[i], i / 3, i % 3);
        }
    }
    l->addWidget(GroupBox_MO_LING, 3, 0);

    GroupBox_Format = named(new QGroupBox(QStringLiteral("字符串格式："), p), "GroupBox_Format");
    {
        auto* g = new QGridLayout(GroupBox_Format);
        const QString captions[4] = {QStringLiteral("原始显示"), QStringLiteral("百分位"), QStringLiteral("千分位"),
                                     QStringLiteral("自定义")};
        for (int i = 0; i < 4; ++i) {
            RadioButton_formatcurr[i] = new QRadioButton(captions[i], GroupBox_Format);
            RadioButton_formatcurr[i]->setObjectName(QStringLiteral("RadioButton_formatcurr%1").arg(i));
            g->addWidget(RadioButton_formatcurr[i], 0, i);
        }
        Edit_FormatCurr = named(new QLineEdit(GroupBox_Format), "Edit_FormatCurr");
        Edit_FormatCurr1 = named(new QLineEdit(GroupBox_Format), "Edit_FormatCurr1");
        g->addWidget(label(QStringLiteral("货币格式："), GroupBox_Format), 1, 0, Qt::AlignRight);
        g->addWidget(Edit_FormatCurr, 1, 1);
        g->addWidget(label(QStringLiteral("数量格式："), GroupBox_Format), 1, 2, Qt::AlignRight);
        g->addWidget(Edit_FormatCurr1, 1, 3);
    }
    l->addWidget(GroupBox_Format, 3, 1);
    Panel_Center3->adjustSize();
    scrollSetupsPage(TabSheet_Cashier, Panel_Center3);
    TabSheet_Cashier->installEventFilter(this);
}

void Tform_setups::buildTaxPage()
{
    TabSheet_Tax = named(new QWidget, "TabSheet_Tax");
    PageControl1->addTab(TabSheet_Tax, QStringLiteral("税率设置"));
    auto* l = new QVBoxLayout(TabSheet_Tax);
    auto* bar = new QHBoxLayout;
    SpeedButton_Add = speedButton("SpeedButton_Add", QStringLiteral("添加"), TabSheet_Tax);
    SpeedButton_Edit = speedButton("SpeedButton_Edit", QStringLiteral("编辑"), TabSheet_Tax);
    SpeedButton_Delete = speedButton("SpeedButton_Delete", QStringLiteral("删除"), TabSheet_Tax);
    SpeedButton_List = speedButton("SpeedButton_List", QStringLiteral("列表"), TabSheet_Tax);
    SpeedButton_First = speedButton("SpeedButton_First", QStringLiteral("最前"), TabSheet_Tax);
    SpeedButton_Up = speedButton("SpeedButton_Up", QStringLiteral("上一"), TabSheet_Tax);
    SpeedButton_Down = speedButton("SpeedButton_Down", QStringLiteral("下一"), TabSheet_Tax);
    SpeedButton_Last = speedButton("SpeedButton_Last", QStringLiteral("最后"), TabSheet_Tax);
    SpeedButton_All = speedButton("SpeedButton_All", QStringLiteral("全部"), TabSheet_Tax);
    SpeedButton_Search = speedButton("SpeedButton_Search", QStringLiteral("查询"), TabSheet_Tax);
    SpeedButton_Sort = speedButton("SpeedButton_Sort", QStringLiteral("排序"), TabSheet_Tax);
    SpeedButton_Import = speedButton("SpeedButton_Import", QStringLiteral("导入"), TabSheet_Tax);
    SpeedButton_Export = speedButton("SpeedButton_Export", QStringLiteral("导出"), TabSheet_Tax);
    SpeedButton_Print = speedButton("SpeedButton_Print", QStringLiteral("打印"), TabSheet_Tax);
    SpeedButton_Menu_Item = speedButton("SpeedButton_Menu_Item", QStringLiteral("菜单事件"), TabSheet_Tax);
    SpeedButton_Menu_Item->hide();
    for (QToolButton* b : {SpeedButton_Add, SpeedButton_Edit, SpeedButton_Delete, SpeedButton_List, SpeedButton_First,
                           SpeedButton_Up, SpeedButton_Down, SpeedButton_Last, SpeedButton_All, SpeedButton_Search,
                           SpeedButton_Sort, SpeedButton_Import, SpeedButton_Export, SpeedButton_Print})
        bar->addWidget(b);
    bar->addStretch();
    l->addLayout(bar);

    ZQuery_SHUI_LV_BIAO = named(new TZQuery(this), "ZQuery_SHUI_LV_BIAO");
    Datasource_SHUI_LV_BIAO = named(new TDataSource(this), "Datasource_SHUI_LV_BIAO");
    DBGrid_SHUI_LV_BIAO = named(new TDBGrid(TabSheet_Tax), "DBGrid_SHUI_LV_BIAO");
    l->addWidget(DBGrid_SHUI_LV_BIAO, 1);

    auto* foot = new QHBoxLayout;
    auto* modes = new QWidget(TabSheet_Tax);
    auto* modesLayout = new QHBoxLayout(modes);
    modesLayout->setContentsMargins(0, 0, 0, 0);
    RadioButton_Tax_mode0 = named(new QRadioButton(QStringLiteral("accumulation mode"), modes), "RadioButton_Tax_mode0");
    RadioButton_Tax_Mode1 = named(new QRadioButton(QStringLiteral("accumulate mode"), modes), "RadioButton_Tax_Mode1");
    modesLayout->addWidget(RadioButton_Tax_mode0);
    modesLayout->addWidget(RadioButton_Tax_Mode1);
    foot->addWidget(modes);
    foot->addStretch();
    BitBtn_OK1 = bitBtn("BitBtn_OK1", QStringLiteral("保存"), TabSheet_Tax);
    BitBtn_Cancel1 = bitBtn("BitBtn_Cancel1", QStringLiteral("取消"), TabSheet_Tax);
    foot->addWidget(BitBtn_OK1);
    foot->addWidget(BitBtn_Cancel1);
    l->addLayout(foot);

    PopupMenu_Sort = named(new QMenu(this), "PopupMenu_Sort");
    PopupMenu_DBGrid = named(new QMenu(this), "PopupMenu_DBGrid");
    MenuItem_Add = named(PopupMenu_DBGrid->addAction(QStringLiteral("新增")), "MenuItem_Add");
    MenuItem_Edit = named(PopupMenu_DBGrid->addAction(QStringLiteral("编辑")), "MenuItem_Edit");
    MenuItem_Delete = named(PopupMenu_DBGrid->addAction(QStringLiteral("删除")), "MenuItem_Delete");
    PopupMenu_DBGrid->addSeparator();
    MenuItem_Show_All = named(PopupMenu_DBGrid->addAction(QStringLiteral("显示所有")), "MenuItem_Show_All");
    MenuItem_Search = named(PopupMenu_DBGrid->addAction(QStringLiteral("查找")), "MenuItem_Search");
    MenuItem_Sort = named(PopupMenu_DBGrid->addMenu(QStringLiteral("排序")), "MenuItem_Sort");
    DBGrid_SHUI_LV_BIAO->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid_SHUI_LV_BIAO, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu_DBGrid->popup(DBGrid_SHUI_LV_BIAO->viewport()->mapToGlobal(at)); });
}

// --- hints and field wiring -------------------------------------------------------------

void Tform_setups::watch(QWidget* control, const QString& hint, bool colours, bool enterMoves)
{
    m_hints.insert(control, hint);
    if (colours) m_colourControls << control;
    if (enterMoves) m_enterControls << control;
    control->installEventFilter(this);
}

QString Tform_setups::Hint_Of(const QWidget* control) const { return m_hints.value(control); }

void Tform_setups::wireFields()
{
    // Initial values (those of a machine without per-machine files).
    const QString scaleDefaults[6] = {QStringLiteral("88"), QStringLiteral("5"), QStringLiteral("5"),
                                      QStringLiteral("3"),  QStringLiteral("2"), QStringLiteral("1")};
    QLineEdit* scaleEdits[6] = {Edit_Identification_Code, Edit_Barcode_Digits, Edit_Money_Weight_Digits,
                                Edit_Integer_Digits,      Edit_Decimal_Digits, Edit_Random_Code_Digits};
    for (int i = 0; i < 6; ++i) scaleEdits[i]->setText(scaleDefaults[i]);
    RadioButton_Money_Code_Mode->setChecked(true);
    ComboBox_Customer_Display_Port->addItems(portNames(false) << QString());
    ComboBox_Customer_Display_Port->setEditText(QStringLiteral("COM1"));
    ComboBox_Customer_Display_Bit_Rate->addItems({QStringLiteral("2400"), QStringLiteral("3600"), QStringLiteral("4800"),
                                                  QStringLiteral("9600"), QStringLiteral("19200")});
    ComboBox_Customer_Display_Bit_Rate->setEditText(QString());
    Edit_Customer_Display_Test_Text->setText(QStringLiteral("100.00"));
    for (QComboBox* c : {ComboBox_Printer_Port, ComboBox_Cash_Drawer_Port}) {
        c->addItems(portNames(true));
        c->setEditText(QStringLiteral("LPT1"));
    }
    const QString commands[5] = {QStringLiteral("27"), QStringLiteral("112"), QStringLiteral("0"), QStringLiteral("60"),
                                 QStringLiteral("255")};
    for (int i = 0; i < 5; ++i) {
        Edit_Cash_Drawer_Command[i]->setText(commands[i]);
        Edit_Cash_Drawer_Command[i]->setReadOnly(true);
        Edit_Cash_Drawer_Port_Command[i]->setText(commands[i]);
        Edit_Cash_Drawer_Port_Command[i]->setReadOnly(true);
    }
    RadioButton_Print_By_Driver->setChecked(true);
    RadioButton_Open_Cash_Drawer_By_Driver->setChecked(true);
    Edit_Print_Test_Text->setText(QStringLiteral("这是一个打印测试。"));
    Edit_Money->setText(QStringLiteral("1"));
    RadioButton_SalesPrice->setChecked(true);
    CheckBox_Xian_Jin_Deng_Ying_Fu->setChecked(true);
    CheckBox_Open_CashBox_By_Password->setChecked(true);
    RadioButton_MO_LING[0]->setChecked(true);
    RadioButton_formatcurr[1]->setChecked(true);
    Edit_FormatCurr->setText(QStringLiteral("0.00"));
    Edit_FormatCurr1->setText(QStringLiteral("0.00"));
    RadioButton_Tax_mode0->setChecked(true);
    ComboBox_Discount_Type->addItems({QStringLiteral("模式一：售价=原价－原价*折扣率"), QStringLiteral("模式二：售价=原价*折扣率")});

    // Section buttons and the bottom buttons.
    connect(SpeedButton_Company_Info, &QToolButton::clicked, this, [this] { SpeedButton_Company_InfoClick(); });
    connect(SpeedButton_HardWare_Set, &QToolButton::clicked, this, [this] { SpeedButton_HardWare_SetClick(); });
    connect(SpeedButton_Receipt_Set, &QToolButton::clicked, this, [this] { SpeedButton_Receipt_SetClick(); });
    connect(SpeedButton_Cashier_Set, &QToolButton::clicked, this, [this] { SpeedButton_Cashier_SetClick(); });
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    connect(BitBtn_Default, &QPushButton::clicked, this, [this] { BitBtn_DefaultClick(); });
    connect(BitBtn_OK1, &QPushButton::clicked, this, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel1, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });

    // Device groups.
    for (QCheckBox* box : {CheckBox_Enable_Printer, CheckBox_Enable_Cash_Drawer, CheckBox_Enable_Customer_Display,
                           CheckBox_Enable_Barcode_Scale})
        connect(box, &QCheckBox::toggled, this, [this, box] { CheckBox_Enable_PrinterClick(box); });
    connect(BitBtn_Test_Printer, &QPushButton::clicked, this, [this] { BitBtn_Test_PrinterClick(); });
    connect(BitBtn_Test_Cash_Drawer, &QPushButton::clicked, this, [this] { BitBtn_Test_Cash_DrawerClick(); });
    connect(BitBtn_Test_Customer_Display, &QPushButton::clicked, this, [this] { BitBtn_Test_Customer_DisplayClick(); });
    connect(BitBtn_Test_Barcode_Scale, &QPushButton::clicked, this, [this] { BitBtn_Test_Barcode_ScaleClick(); });
    connect(BitBtn_Select_Card_File, &QPushButton::clicked, this, [this] { BitBtn_Select_Card_FileClick(); });
    connect(ComboBox_Printer_Name, &QComboBox::activated, this, [this](int i) { ComboBox_Printer_NameSelect(i); });
    connect(ComboBox_Customer_Display_Port, &QComboBox::activated, this, [this] { ComboBox_Customer_Display_PortSelect(); });
    connect(ComboBox_Customer_Display_Bit_Rate, &QComboBox::activated, this,
            [this] { ComboBox_Customer_Display_Bit_RateSelect(); });
    QPushButton* helps[4] = {BitBtn1, BitBtn2, BitBtn3, BitBtn4};
    for (int i = 0; i < 4; ++i) connect(helps[i], &QPushButton::clicked, this, [this, i] { Help_Click(i + 1); });

    // Receipt page.
    connect(BitBtn_Receipt_Preview, &QPushButton::clicked, this, [this] { BitBtn_Receipt_PreviewClick(); });
    connect(BitBtn_Receipt_Print_Test, &QPushButton::clicked, this, [this] { BitBtn_Receipt_Print_TestClick(); });
    connect(BitBtn_Default_Template, &QPushButton::clicked, this, [this] { BitBtn_Default_TemplateClick(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    connect(CheckBox_Not_Zero_Receipt, &QCheckBox::toggled, this, [this] { BitBtn_Receipt_Preview->click(); });

    // Till page.
    for (int i = 0; i < 6; ++i)
        connect(RadioButton_MO_LING[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) RadioButton_MO_LINGClick(i);
        });
    for (int i = 0; i < 4; ++i)
        connect(RadioButton_formatcurr[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) RadioButton_formatcurrClick(i);
        });
    connect(Edit_FormatCurr, &QLineEdit::textChanged, this, [this] { Edit_FormatCurrChange(); });
    connect(Edit_FormatCurr1, &QLineEdit::textChanged, this, [this] { Edit_FormatCurr1Change(); });
    connect(CheckBox_Salesman_Is_Cashier, &QCheckBox::toggled, this, [this] { CheckBox_Salesman_Is_CashierClick(); });
    connect(CheckBox_YOU_XIAO_QI, &QCheckBox::toggled, this, [this] { CheckBox_YOU_XIAO_QIClick(); });
    connect(CheckBox_Orders_Not_Preview, &QCheckBox::toggled, this, [this] { CheckBox_Orders_Not_PreviewClick(); });
    Install_Numeric_Key_Filter(Edit_Money);
    Install_Numeric_Key_Filter(Edit_Customer_Display_Test_Text);

    // Tax page.
    connect(SpeedButton_Add, &QToolButton::clicked, this, [this] { SpeedButton_AddClick(); });
    connect(MenuItem_Add, &QAction::triggered, this, [this] { SpeedButton_AddClick(); });
    connect(SpeedButton_Edit, &QToolButton::clicked, this, [this] { SpeedButton_EditClick(); });
    connect(MenuItem_Edit, &QAction::triggered, this, [this] { SpeedButton_EditClick(); });
    connect(SpeedButton_Delete, &QToolButton::clicked, this, [this] { SpeedButton_DeleteClick(); });
    connect(MenuItem_Delete, &QAction::triggered, this, [this] { SpeedButton_DeleteClick(); });
    connect(SpeedButton_First, &QToolButton::clicked, this, [this] { SpeedButton_FirstClick(); });
    connect(SpeedButton_Up, &QToolButton::clicked, this, [this] { SpeedButton_UpClick(); });
    connect(SpeedButton_Down, &QToolButton::clicked, this, [this] { SpeedButton_DownClick(); });
    connect(SpeedButton_Last, &QToolButton::clicked, this, [this] { SpeedButton_LastClick(); });
    connect(SpeedButton_All, &QToolButton::clicked, this, [this] { SpeedButton_AllClick(); });
    connect(MenuItem_Show_All, &QAction::triggered, this, [this] { SpeedButton_AllClick(); });
    connect(SpeedButton_Search, &QToolButton::clicked, this, [this] { SpeedButton_SearchClick(); });
    connect(MenuItem_Search, &QAction::triggered, this, [this] { SpeedButton_SearchClick(); });
    connect(SpeedButton_Import, &QToolButton::clicked, this, [this] { SpeedButton_ImportClick(); });
    connect(SpeedButton_Export, &QToolButton::clicked, this, [this] { SpeedButton_ExportClick(); });
    connect(SpeedButton_Print, &QToolButton::clicked, this, [this] { SpeedButton_PrintClick(); });
    connect(SpeedButton_Sort, &QToolButton::clicked, this, [this] {
        PopupMenu_Sort->popup(SpeedButton_Sort->mapToGlobal(QPoint(0, SpeedButton_Sort->height())));
    });

    // Status-bar hints, focus colours and Enter to the next control.
    struct Hint { QWidget* control; QString text; };
    const QList<Hint> edits = {
        {Edit_Company_Name, QStringLiteral("在此输入店铺名称，小票标题中的[店铺名称]将显示为此名称。按Tab转到下一个输入框。")},
        {Edit_Company_Address, QStringLiteral("在此输入店铺地址。") + TAB_HINT},
        {Edit_Company_City, QStringLiteral("在此输入店铺所在城市。") + TAB_HINT},
        {Edit_Company_State, QStringLiteral("在此输入店铺所在省份。") + TAB_HINT},
        {Edit_Company_Country, QStringLiteral("在此输入店铺所在国家。") + TAB_HINT},
        {Edit_Company_Zip, QStringLiteral("在此输入店铺邮编。") + TAB_HINT},
        {Edit_Company_Phone, QStringLiteral("在此输入店铺电话。") + TAB_HINT},
        {Edit_Company_Fax, QStringLiteral("在此输入店铺传真。") + TAB_HINT},
        {Edit_Company_Email, QStringLiteral("在此输入店铺邮箱。") + TAB_HINT},
        {Edit_Company_Website, QStringLiteral("在此输入店铺网址。按Shift+Tab转到上一个输入框。")},
        {ComboBox_Printer_Name, QStringLiteral("在此选择小票打印机，请首先安装打印机驱动。") + TAB_HINT},
        {ComboBox_Printer_Port, QStringLiteral("在此选择小票打印机端口，默认为LPT1。") + TAB_HINT},
        {Edit_Print_Test_Text, QStringLiteral("在此输入打印测试文本，默认为\"这是一个打印测试。\"。") + TAB_HINT},
        {ComboBox_Cash_Drawer_Printer_Name, QStringLiteral("在此选择钱箱所连接的打印机。") + TAB_HINT},
        {ComboBox_Cash_Drawer_Port, QStringLiteral("在此选择钱箱所连接的端口，默认为LPT1。") + TAB_HINT},
        {Edit_Card_File, QStringLiteral("在此选择钱箱卡驱动程序文件。") + TAB_HINT},
        {ComboBox_Customer_Display_Port, QStringLiteral("在此选择顾客显示屏端口，默认为COM1。") + TAB_HINT},
        {ComboBox_Customer_Display_Bit_Rate, QStringLiteral("在此选择顾客显示屏波特率，默认为2400。") + TAB_HINT},
        {Edit_Customer_Display_Test_Text, QStringLiteral("在此输入顾客显示屏测试数字，默认为100.00。") + TAB_HINT},
        {Edit_Identification_Code, QStringLiteral("在此输入条码称前几位的标识码，默认值为88。") + TAB_HINT},
        {Edit_Barcode_Digits, QStringLiteral("在此输入条码称中的商品条码位数，默认值为5。此位数条码商品条码值必须在商品管理中录入，否则会找不到商品。") + TAB_HINT},
        {Edit_Money_Weight_Digits, QStringLiteral("在此输入条码称中的金额/重量码位数，默认值为5。") + TAB_HINT},
        {Edit_Integer_Digits, QStringLiteral("在此输入金额/重量码中的整数位数，默认值为3。") + TAB_HINT},
        {Edit_Decimal_Digits, QStringLiteral("在此输入金额/重量码中的小数位数，默认值为2。") + TAB_HINT},
        {Edit_Random_Code_Digits, QStringLiteral("在此输入条码称条码最后的随机码位数，默认值为1。") + TAB_HINT},
        {Edit_Money, QStringLiteral("在此输入会员消费积分比，比如输入1，每消费1元积1分；输入2，每消费2元积1分，当然也可以输入小数，如1.5，2.5等，请根据需要设置。") + TAB_HINT},
        {ComboBox_Discount_Type, QStringLiteral("在此选择折扣模式：模式一 售价=原价－原价*折扣率；模式二 售价=原价*折扣率。") + TAB_HINT},
        {Edit_Cashier_ID, QStringLiteral("在此输入收银台编号(如001，002或A、B、C、D)等，每个收银台编号唯一，服务器端可设置为0。按Tab转到下一个输入框。")},
        {Edit_FormatCurr1, QStringLiteral("在此输入数量显示格式，默认为0.00。") + TAB_HINT},
    };
    for (const Hint& h : edits) watch(h.control, h.text);
    // Edit_FormatCurr keeps its colour when entered but gets the normal one
    // when left; Enter in Edit_FormatCurr1 does not move on.
    watch(Edit_FormatCurr, QStringLiteral("在此输入货币显示格式，默认为0.00；千分位格式为#,##0.00。") + TAB_HINT);
    m_enterControls.removeAll(Edit_FormatCurr1);
    for (int i = 0; i < 5; ++i) {
        const QString hint = QStringLiteral("在输入开钱箱命令代码，默认%1。").arg(commands[i]) + TAB_HINT;
        watch(Edit_Cash_Drawer_Command[i], hint);
        watch(Edit_Cash_Drawer_Port_Command[i], hint);
    }

    const QList<Hint> others = {
        {BitBtn_Test_Barcode_Scale, QStringLiteral("点击此按钮，测试电子条码称，请首先选中[启用条码称]才能进行测试。") + TAB_HINT},
        {BitBtn_Test_Cash_Drawer, QStringLiteral("点击此按钮，测试打开钱箱，请首先选中[启用钱箱]才能进行测试。") + TAB_HINT},
        {BitBtn_Test_Customer_Display, QStringLiteral("点击此按钮，测试顾客显示屏，请首先选中[启用顾客显示屏]才能进行测试。") + TAB_HINT},
        {BitBtn_Test_Printer, QStringLiteral("点击此按钮，测试小票打印机，请首先选中[启用小票打印机]才能进行测试。") + TAB_HINT},
        {CheckBox_Accumulate, QStringLiteral("点击选中此复选框，销售、进货、退货时同一商品合只显示一条记录并累加数量；反之，不累加数量，同一商品每次都新增一条记录。按Shift+Tab转到上一个输入框。")},
        {CheckBox_Enable_Barcode_Scale, QStringLiteral("点击选中此复选框，启用电子条码称，默认不启用。") + TAB_HINT},
        {CheckBox_Enable_Cash_Drawer, QStringLiteral("点击选中此复选框，启用钱箱，默认不启用。") + TAB_HINT},
        {CheckBox_Enable_Customer_Display, QStringLiteral("点击选中此复选框，启用顾客显示屏，默认不启用。") + TAB_HINT},
        {CheckBox_Enable_Printer, QStringLiteral("点击选中此复选框，启用小票打印机，默认不启用。") + TAB_HINT},
        {CheckBox_Open_Cash_Drawer, QStringLiteral("点击选中此复选框，结账后由软件打开钱箱；反之，钱箱开启由小票打印机属性设置控制。") + TAB_HINT},
        {CheckBox_Print_Receipt, QStringLiteral("点击选中此复选框，结账后打印小票；反之，结账后不打印小票。") + TAB_HINT},
        {CheckBox_Raw_Mode, QStringLiteral("点击选中此复选框，以Raw模式打印，此模式打印时打印机类型必须为POS小票打印机。") + TAB_HINT},
        {BitBtn_OK, QStringLiteral("点击此按钮，保存系统设置信息。若在服务器端保存，则所有设置信息统一保存在服务器数据库中。若在客户端保存，则公司信息、打印机设置，钱箱设置、顾客显示屏设置、小票信息则保存在本地。在软件使用时，以本机的设置信息优先。快捷键：Enter/回车。")},
        {BitBtn_Cancel, QStringLiteral("点击此按钮，关闭系统设置窗口，关闭时自动保存设置信息。快捷键：Esc。")},
        {BitBtn_Default, QStringLiteral("点击此按钮，删除本机设置信息(公司信息、打印机设置，钱箱设置、顾客显示屏设置、小票信息),加载服务器中的统一设置信息。快捷键：Insert。")},
        {BitBtn_Default_Template, QStringLiteral("点击此按钮，加载恢复系统默认的小票模板，用于小票模板格式调整错乱后的恢复。快捷键：Alt+D。")},
        {BitBtn_Receipt_Preview, QStringLiteral("点击此按钮，预览当前小票模板的打印样式。快捷键：Alt+V。")},
        {BitBtn_Receipt_Print_Test, QStringLiteral("点击此按钮，打印小票预览中的内容。快捷键：Alt+P。")},
        {Memo_Print_Preview, QStringLiteral("此处显示小票模板预览样式，点[打印预览]即可打印出来。")},
        {Memo_Receipt_Message, QStringLiteral("在此输入小票底部文本。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Memo_Receipt_template, QStringLiteral("在此输入编辑小票模板，删除或移动里面的文本块，点[小票预览]即可查看新小票样式。按Tab转到下一个输入框，按Shift+Tab转到上一个输入框。")},
        {Memo_Receipt_Title, QStringLiteral("在此输入小票上方标题。按Tab转到下一个输入框。")},
        {RadioButton_MemberPrice, QStringLiteral("点击选中此按钮，对会员销售时，价格以会员价为准。") + TAB_HINT},
        {RadioButton_SalesPriceAndDiscount, QStringLiteral("点击选中此按钮，对会员销售时，价格以零售价+会员折扣为准。") + TAB_HINT},
        {RadioButton_SalesPrice, QStringLiteral("点击选中此按钮，对会员销售时，价格以零售价为准。") + TAB_HINT},
        {RadioButton_Money_Code_Mode, QStringLiteral("在此选中此按钮，将条码称打印条码中销售数字读取为销售金额。") + TAB_HINT},
        {RadioButton_Weight_Code_Mode, QStringLiteral("在此选中此按钮，将条码称打印条码中销售数字读取为销售数量。") + TAB_HINT},
        {RadioButton_Open_Cash_Drawer_By_Card, QStringLiteral("点击选中此按钮，使用钱箱卡驱动打开钱箱。") + TAB_HINT},
        {RadioButton_Open_Cash_Drawer_By_Driver, QStringLiteral("点击选中此按钮，以打印机驱动方式打开钱箱。") + TAB_HINT},
        {RadioButton_Open_Cash_Drawer_By_Port, QStringLiteral("点击选中此按钮，以端口方式开钱箱。请首先安装使用此端口的打印机驱动。") + TAB_HINT},
        {RadioButton_Print_By_Driver, QStringLiteral("点击选中此按钮，用驱动模式打印小票，请首先安装打印机驱动。") + TAB_HINT},
        {RadioButton_Print_By_Port, QStringLiteral("点击选中此按钮，以端口打印方式打印小票。注意：此打印方式也需要首先安装打印机驱动。") + TAB_HINT},
        {SpeedButton_Company_Info, QStringLiteral("点击此按钮，设置店铺信息(名称、城市、省份、国家、地址、电话、邮编、网址等)。快捷键：Alt+C。")},
        {SpeedButton_HardWare_Set, QStringLiteral("点击此按钮，设置硬件信息(打印机、钱箱、顾客显示屏、电子条码称)。快捷键：Alt+H。")},
        {SpeedButton_Receipt_Set, QStringLiteral("点击此按钮，设置小票信息(小票标题、小票底部文本、小票模板)。快捷键：Alt+R。")},
        {SpeedButton_Cashier_Set, QStringLiteral("点击此按钮，设置收银台信息(收银台编号、折扣模式、会员价格模式、会员积分比、商品数量累积、结账后打印小票、开钱箱等)。快捷键：Alt+T。")},
    };
    for (const Hint& h : others) watch(h.control, h.text, false, false);
    Memo_Receipt_Title->viewport()->installEventFilter(this);
}

// --- creation steps -------------------------------------------------------------------------

void Tform_setups::FormCreate()
{
    // The tax list, sorted by ID.
    Datasource_SHUI_LV_BIAO->SetDataSet(ZQuery_SHUI_LV_BIAO);
    DBGrid_SHUI_LV_BIAO->SetDataSource(Datasource_SHUI_LV_BIAO);
    DBGrid_SHUI_LV_BIAO->SetRowSelect(true);
    frDBDataSet_SHUI_LV_BIAO.setDataSource(Datasource_SHUI_LV_BIAO);
    ZQuery_SHUI_LV_BIAO->AfterOpen = [this](TDataSet&) { ZQuery_SHUI_LV_BIAOAfterOpen(); };
    Datasource_SHUI_LV_BIAO->OnDataChange = [this](TDataSource&) { Setup_Grid_Columns(); };
    DBGrid_SHUI_LV_BIAO->OnDblClick = [this](TDBGrid&) { SpeedButton_EditClick(); };
    runGuarded([this] {
        ZQuery_SHUI_LV_BIAO->Close();
        ZQuery_SHUI_LV_BIAO->SetSQL(QStringLiteral("Select * from SHUI_LV_BIAO"));
        ZQuery_SHUI_LV_BIAO->SetSortedFields(QStringLiteral("ID"));
        ZQuery_SHUI_LV_BIAO->SetSortType(stAscending);
        ZQuery_SHUI_LV_BIAO->Open();
    });
    Setup_Grid_Columns();

    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet_Tax), false);
    Hide_All_Tabs(PageControl1);
    DBGrid_SHUI_LV_BIAO->installEventFilter(this);

    runGuarded([this] { Load_Settings(); });
    enableDeviceGroups();
    BitBtn_Receipt_Preview->click();
    if (form_main && form_main->MenuItem_YOU_XIAO_QI)
        CheckBox_YOU_XIAO_QI->setChecked(form_main->MenuItem_YOU_XIAO_QI->isChecked());
    showZeroOnDisplay();
    m_created = true;
}

void Tform_setups::enableDeviceGroups()
{
    for (QCheckBox* box : {CheckBox_Enable_Printer, CheckBox_Enable_Cash_Drawer, CheckBox_Enable_Customer_Display,
                           CheckBox_Enable_Barcode_Scale})
        CheckBox_Enable_PrinterClick(box);
}

void Tform_setups::showZeroOnDisplay()
{
    Customer_Display_Show(Display_Port, Format_Money(moneyMask(), Currency()), Lamp_Total, Display_Baud);
}

void Tform_setups::fillPrinterLists(bool keepText)
{
    const QStringList names = installedPrinters().names;
    for (QComboBox* c : {ComboBox_Printer_Name, ComboBox_Cash_Drawer_Printer_Name}) {
        const QString text = c->currentText();
        c->clear();
        c->addItems(names);
        if (keepText) c->setEditText(text);
    }
}

// --- loading and storing ---------------------------------------------------------------------

void Tform_setups::setRadio(QRadioButton* button, bool on)
{
    if (on) {
        button->setChecked(true);
        return;
    }
    // Turning a button off leaves the others of its group as they are.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

Setups_Values Tform_setups::Values() const
{
    Setups_Values v;
    QLineEdit* company[10] = {Edit_Company_Name,    Edit_Company_Address, Edit_Company_City,  Edit_Company_State,
                              Edit_Company_Country, Edit_Company_Zip,     Edit_Company_Phone, Edit_Company_Fax,
                              Edit_Company_Email,   Edit_Company_Website};
    for (int i = 0; i < 10; ++i) v.company[i] = company[i]->text();

    v.printerEnabled = CheckBox_Enable_Printer->isChecked();
    v.printByDriver = RadioButton_Print_By_Driver->isChecked();
    v.printerName = ComboBox_Printer_Name->currentText();
    v.rawMode = CheckBox_Raw_Mode->isChecked();
    v.printByPort = RadioButton_Print_By_Port->isChecked();
    v.printerPort = ComboBox_Printer_Port->currentText();
    v.printTestText = Edit_Print_Test_Text->text();

    v.drawerEnabled = CheckBox_Enable_Cash_Drawer->isChecked();
    v.drawerByDriver = RadioButton_Open_Cash_Drawer_By_Driver->isChecked();
    v.drawerPrinterName = ComboBox_Cash_Drawer_Printer_Name->currentText();
    for (int i = 0; i < 5; ++i) {
        v.driverCommand[i] = Edit_Cash_Drawer_Command[i]->text();
        v.portCommand[i] = Edit_Cash_Drawer_Port_Command[i]->text();
    }
    v.drawerByPort = RadioButton_Open_Cash_Drawer_By_Port->isChecked();
    v.drawerPort = ComboBox_Cash_Drawer_Port->currentText();
    v.drawerByCard = RadioButton_Open_Cash_Drawer_By_Card->isChecked();
    v.cardFile = Edit_Card_File->text();

    v.displayEnabled = CheckBox_Enable_Customer_Display->isChecked();
    v.displayPort = ComboBox_Customer_Display_Port->currentText();
    v.displayBaud = ComboBox_Customer_Display_Bit_Rate->currentText();
    v.displayTestText = Edit_Customer_Display_Test_Text->text();

    v.scaleEnabled = CheckBox_Enable_Barcode_Scale->isChecked();
    v.moneyCodeMode = RadioButton_Money_Code_Mode->isChecked();
    v.weightCodeMode = RadioButton_Weight_Code_Mode->isChecked();
    v.identificationCode = Edit_Identification_Code->text();
    v.barcodeDigits = Edit_Barcode_Digits->text();
    v.moneyWeightDigits = Edit_Money_Weight_Digits->text();
    v.integerDigits = Edit_Integer_Digits->text();
    v.decimalDigits = Edit_Decimal_Digits->text();
    v.randomCodeDigits = Edit_Random_Code_Digits->text();

    v.money = Edit_Money->text();
    v.discountType = ComboBox_Discount_Type->currentIndex();
    v.accumulate = CheckBox_Accumulate->isChecked();
    v.openCashDrawer = CheckBox_Open_Cash_Drawer->isChecked();
    v.printReceipt = CheckBox_Print_Receipt->isChecked();
    v.showSalesList = CheckBox_ShowSalesList->isChecked();
    v.smartSuggest = CheckBox_Zhi_Neng_Ti_Shi->isChecked();
    v.negativeStock = CheckBox_Fu_Shu_Xiao_Shou->isChecked();
    v.belowCost = CheckBox_DI_YU_JIN_JIA->isChecked();
    v.cashEqualsPayable = CheckBox_Xian_Jin_Deng_Ying_Fu->isChecked();
    v.saleDateLocked = CheckBox_XIU_GAI_RI_QI->isChecked();
    v.memberOverdraft = CheckBox_HUI_YUAN_TOU_ZHI->isChecked();
    v.salesmanIsCashier = CheckBox_Salesman_Is_Cashier->isChecked();
    v.memberNoConfirm = CheckBox_Member_No_Confirm->isChecked();
    v.notZeroReceipt = CheckBox_Not_Zero_Receipt->isChecked();
    v.ordersNotPreview = CheckBox_Orders_Not_Preview->isChecked();
    v.moneyFormat = Edit_FormatCurr->text();
    v.quantityFormat = Edit_FormatCurr1->text();
    v.roundingMode = -1;
    for (int i = 0; i < 6; ++i)
        if (RadioButton_MO_LING[i]->isChecked()) v.roundingMode = i;
    v.memberPriceMode = RadioButton_SalesPriceAndDiscount->isChecked() ? 0
                        : RadioButton_MemberPrice->isChecked()        ? 1
                        : RadioButton_SalesPrice->isChecked()         ? 2
                                                                      : -1;
    v.taxMode = RadioButton_Tax_mode0->isChecked() ? 0 : RadioButton_Tax_Mode1->isChecked() ? 1 : -1;

    v.receiptTitle = Memo_Receipt_Title->toPlainText();
    v.receiptMessage = Memo_Receipt_Message->toPlainText();
    v.receiptTemplate = Memo_Receipt_template->toPlainText();

    v.openByPassword = CheckBox_Open_CashBox_By_Password->isChecked();
    v.showKeys = CheckBox_ShowKeys->isChecked();
    v.tillId = Edit_Cashier_ID->text();
    return v;
}

void Tform_setups::Set_Values(const Setups_Values& v)
{
    CheckBox_Open_CashBox_By_Password->setChecked(v.openByPassword);
    CheckBox_ShowKeys->setChecked(v.showKeys);
    QLineEdit* company[10] = {Edit_Company_Name,    Edit_Company_Address, Edit_Company_City,  Edit_Company_State,
                              Edit_Company_Country, Edit_Company_Zip,     Edit_Company_Phone, Edit_Company_Fax,
                              Edit_Company_Email,   Edit_Company_Website};
    for (int i = 0; i < 10; ++i) company[i]->setText(v.company[i]);

    CheckBox_Enable_Printer->setChecked(v.printerEnabled);
    setRadio(RadioButton_Print_By_Driver, v.printByDriver);
    ComboBox_Printer_Name->setEditText(v.printerName);
    CheckBox_Raw_Mode->setChecked(v.rawMode);
    setRadio(RadioButton_Print_By_Port, v.printByPort);
    ComboBox_Printer_Port->setEditText(v.printerPort);
    Edit_Print_Test_Text->setText(v.printTestText);

    CheckBox_Enable_Cash_Drawer->setChecked(v.drawerEnabled);
    setRadio(RadioButton_Open_Cash_Drawer_By_Driver, v.drawerByDriver);
    ComboBox_Cash_Drawer_Printer_Name->setEditText(v.drawerPrinterName);
    for (int i = 0; i < 5; ++i) Edit_Cash_Drawer_Command[i]->setText(v.driverCommand[i]);
    setRadio(RadioButton_Open_Cash_Drawer_By_Port, v.drawerByPort);
    ComboBox_Cash_Drawer_Port->setEditText(v.drawerPort);
    for (int i = 0; i < 5; ++i) Edit_Cash_Drawer_Port_Command[i]->setText(v.portCommand[i]);
    setRadio(RadioButton_Open_Cash_Drawer_By_Card, v.drawerByCard);
    Edit_Card_File->setText(v.cardFile);

    CheckBox_Enable_Customer_Display->setChecked(v.displayEnabled);
    ComboBox_Customer_Display_Port->setEditText(v.displayPort);
    ComboBox_Customer_Display_Bit_Rate->setEditText(v.displayBaud);
    Edit_Customer_Display_Test_Text->setText(v.displayTestText);

    CheckBox_Enable_Barcode_Scale->setChecked(v.scaleEnabled);
    setRadio(RadioButton_Money_Code_Mode, v.moneyCodeMode);
    setRadio(RadioButton_Weight_Code_Mode, v.weightCodeMode);
    Edit_Identification_Code->setText(v.identificationCode);
    Edit_Barcode_Digits->setText(v.barcodeDigits);
    Edit_Money_Weight_Digits->setText(v.moneyWeightDigits);
    Edit_Integer_Digits->setText(v.integerDigits);
    Edit_Decimal_Digits->setText(v.decimalDigits);
    Edit_Random_Code_Digits->setText(v.randomCodeDigits);

    Edit_Cashier_ID->setText(v.tillId);
    Edit_Money->setText(v.money);
    ComboBox_Discount_Type->setCurrentIndex(v.discountType >= 0 && v.discountType < ComboBox_Discount_Type->count()
                                                ? v.discountType
                                                : -1);
    CheckBox_Accumulate->setChecked(v.accumulate);
    CheckBox_Open_Cash_Drawer->setChecked(v.openCashDrawer);
    CheckBox_Print_Receipt->setChecked(v.printReceipt);
    CheckBox_ShowSalesList->setChecked(v.showSalesList);
    CheckBox_Fu_Shu_Xiao_Shou->setChecked(v.negativeStock);
    CheckBox_DI_YU_JIN_JIA->setChecked(v.belowCost);
    CheckBox_Xian_Jin_Deng_Ying_Fu->setChecked(v.cashEqualsPayable);
    CheckBox_Zhi_Neng_Ti_Shi->setChecked(v.smartSuggest);
    CheckBox_XIU_GAI_RI_QI->setChecked(v.saleDateLocked);
    CheckBox_HUI_YUAN_TOU_ZHI->setChecked(v.memberOverdraft);
    CheckBox_Salesman_Is_Cashier->setChecked(v.salesmanIsCashier);
    CheckBox_Member_No_Confirm->setChecked(v.memberNoConfirm);
    CheckBox_Not_Zero_Receipt->setChecked(v.notZeroReceipt);
    CheckBox_Orders_Not_Preview->setChecked(v.ordersNotPreview);
    Edit_FormatCurr->setText(v.moneyFormat);
    Edit_FormatCurr1->setText(v.quantityFormat);
    if (v.memberPriceMode == 0) setRadio(RadioButton_SalesPriceAndDiscount, true);
    else if (v.memberPriceMode == 1) setRadio(RadioButton_MemberPrice, true);
    else if (v.memberPriceMode == 2) setRadio(RadioButton_SalesPrice, true);
    if (v.taxMode == 0) setRadio(RadioButton_Tax_mode0, true);
    else if (v.taxMode == 1) setRadio(RadioButton_Tax_Mode1, true);

    Memo_Receipt_template->setPlainText(v.receiptTemplate);
    Memo_Receipt_Title->setPlainText(v.receiptTitle);
    Memo_Receipt_Message->setPlainText(v.receiptMessage);

    const int mode = v.roundingMode >= 0 && v.roundingMode <= 5 ? v.roundingMode : 0;
    setRadio(RadioButton_MO_LING[mode], true);
}

void Tform_setups::Load_Settings()
{
    Setups_Values v = Values();
    const Installed_Printers printers = installedPrinters();
    for (QComboBox* c : {ComboBox_Printer_Name, ComboBox_Cash_Drawer_Printer_Name}) {
        const QString text = c->currentText();
        c->clear();
        c->addItems(printers.names);
        c->setEditText(text);
    }
    ComboBox_Discount_Type->clear();
    ComboBox_Discount_Type->addItems({QStringLiteral("模式一：售价=原价－原价*折扣率"), QStringLiteral("模式二：售价=原价*折扣率")});
    Load_Setups_Values(Shared_Connection(), v, printers, Is_Local_Server());
    Set_Values(v);
}

void Tform_setups::Save_Server_Settings() { ::Save_Server_Settings(Shared_Connection(), Values(), Is_Local_Server()); }

void Tform_setups::Save_Local_Settings() { ::Save_Local_Settings(Values(), Is_Local_Server()); }

bool Tform_setups::runGuarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        Show_Message(QString::fromStdString(e.what()), QString(), DialogIcon::Error);
        return false;
    }
}

bool Tform_setups::Save_All()
{
    if (m_saving) return false;
    // The checks that also run when their box is left: a save by key (End)
    // or by OK never stores what they refuse.
    m_saving = true;
    if (!Memo_Receipt_TitleExit() || !Edit_Identification_CodeMouseLeave()) {
        m_saving = false;
        return false;
    }
    const QString scaleRefusal =
        Scale_Digits_Refusal(Edit_Identification_Code->text(), Edit_Barcode_Digits->text(),
                             Edit_Money_Weight_Digits->text(), Edit_Integer_Digits->text(),
                             Edit_Decimal_Digits->text(), Edit_Random_Code_Digits->text());
    if (!scaleRefusal.isEmpty()) {
        Show_Message(scaleRefusal);
        m_saving = false;
        return false;
    }
    const bool ok = runGuarded([this] {
        Save_Server_Settings();
        Save_Local_Settings();
        Load_Global_Settings();
    });
    m_saving = false;
    return ok;
}

// --- commands ------------------------------------------------------------------------------------

void Tform_setups::BitBtn_OKClick()
{
    // The open sale's delivery details ("receipts/shipping_information.ini")
    // belong to the sale being rung up: a save never touches them.
    if (Save_All()) Show_Message(QStringLiteral("系统设置保存成功,请重启[销售开单]。"));
}

void Tform_setups::BitBtn_CancelClick() { Close_Form(); }

void Tform_setups::BitBtn_DefaultClick()
{
    if (!Ask_Yes_No(QStringLiteral("确认要加载恢复服务器统一设置吗 ？"), QStringLiteral("确认"))) return;
    Delete_Local_Settings_Files();
    if (!runGuarded([this] { Load_Settings(); })) return;
    enableDeviceGroups();
    BitBtn_Receipt_Preview->click();
    Show_Message(QStringLiteral("服务器统一默认设置恢复成功！"));
}

void Tform_setups::BitBtn_Default_TemplateClick()
{
    std::optional<QString> stored;
    if (!runGuarded([&] {
            stored = Stored_Default_Template(Shared_Connection());
            if (!stored) {
                Store_Default_Template(Shared_Connection(), Memo_Receipt_template->toPlainText());
                stored = Stored_Default_Template(Shared_Connection());
            }
        }))
        return;
    if (!Ask_Yes_No(QStringLiteral("确认要恢复加载默认小票模板吗 ？"), QStringLiteral("确认"))) return;
    if (!stored || stored->isEmpty()) {
        Show_Message(QStringLiteral("默认小票模板为空，不能加载。"));
        return;
    }
    Memo_Receipt_template->setPlainText(Memo_Text_Of(*stored));
}

void Tform_setups::Save_Default_Template()
{
    if (!Ask_Yes_No(QStringLiteral("保存当前模板为默认模板 ？"), QStringLiteral("确认"))) return;
    if (runGuarded([this] { Store_Default_Template(Shared_Connection(), Memo_Receipt_template->toPlainText()); }))
        Show_Message(QStringLiteral("保存默认模板成功。"));
}

void Tform_setups::showPage(QWidget* page)
{
    Show_Page(page->objectName());
}

void Tform_setups::SpeedButton_Company_InfoClick() { showPage(TabSheet_Company); }
void Tform_setups::SpeedButton_HardWare_SetClick() { showPage(TabSheet_Hardware); }
void Tform_setups::SpeedButton_Receipt_SetClick() { showPage(TabSheet_Receipt); }
void Tform_setups::SpeedButton_Cashier_SetClick() { showPage(TabSheet_Cashier); }

void Tform_setups::PageControl1Change()
{
    QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet_Company) TabSheet_CompanyShow();
    else if (page == TabSheet_Hardware) TabSheet_HardwareShow();
    else if (page == TabSheet_Receipt) TabSheet_ReceiptShow();
    else if (page == TabSheet_Cashier) TabSheet_CashierShow();
    else if (page == TabSheet_Tax) TabSheet_TaxShow();
    PageControl1->update();
    if (page == TabSheet_Company) Edit_Company_Name->setFocus();
    else if (page == TabSheet_Receipt) Memo_Receipt_template->setFocus();
    else if (page == TabSheet_Cashier) Edit_Cashier_ID->setFocus();
}

void Tform_setups::setCaption(const QString& text)
{
    setWindowTitle(text);
    if (Frame()) Frame()->setWindowTitle(text);
    if (form_main)
        if (QAction* item = form_main->Action(QStringLiteral("MenuItem_Setup_Window"))) item->setText(text);
}

QString Tform_setups::Caption() const { return windowTitle(); }

void Tform_setups::TabSheet_CompanyShow()
{
    setCaption(QStringLiteral("店铺信息"));
    Center_In_Parent(Panel_Center);
}

void Tform_setups::TabSheet_HardwareShow()
{
    setCaption(QStringLiteral("硬件设置"));
    Center_In_Parent(Panel_Center1);
}

void Tform_setups::TabSheet_ReceiptShow()
{
    setCaption(QStringLiteral("小票设置"));
    Center_In_Parent(Panel_Center2);
    QString last;
    for (const char* name : LOGO_FILES) {
        const QString path = Program_Path(QLatin1String(name));
        if (QFileInfo(path).isFile()) last = path;
    }
    if (!last.isEmpty()) showLogo(last);
}

void Tform_setups::TabSheet_CashierShow()
{
    setCaption(QStringLiteral("收银台设置"));
    Center_In_Parent(Panel_Center3);
}

void Tform_setups::TabSheet_TaxShow() { setCaption(QStringLiteral("税率设置")); }

void Tform_setups::centerPanels()
{
    for (QWidget* p : {Panel_Center, Panel_Center1, Panel_Center2, Panel_Center3}) Center_In_Parent(p);
}

void Tform_setups::showLogo(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    QPixmap picture;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("bmp")) {
        picture.loadFromData(Load_Picture_Scaled(file, Image1->width(), Image1->height(), 50));
    } else {
        const QImage image(file);
        if (!image.isNull())
            picture = QPixmap::fromImage(image.scaled(Image1->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    if (!picture.isNull()) Image1->setPixmap(picture);
}

// --- field rules -------------------------------------------------------------------------------

void Tform_setups::CheckBox_Enable_PrinterClick(QCheckBox* box)
{
    QWidget* group = box->parentWidget();
    Enable_Children(group, box->isChecked());
    box->setEnabled(true);
}

void Tform_setups::Edit_FormatCurrChange()
{
    const QString mask = Edit_FormatCurr->text().trimmed();
    Money_Format = mask.isEmpty() ? QStringLiteral("0.00") : mask;
    Set_Current_Formats(Money_Format, Quantity_Format);
    BitBtn_Receipt_Preview->click();
}

void Tform_setups::Edit_FormatCurr1Change()
{
    const QString mask = Edit_FormatCurr1->text().trimmed();
    Quantity_Format = mask.isEmpty() ? QStringLiteral("0.00") : mask;
    Set_Current_Formats(Money_Format, Quantity_Format);
    BitBtn_Receipt_Preview->click();
}

bool Tform_setups::Edit_Identification_CodeMouseLeave()
{
    const QString code = Edit_Identification_Code->text().trimmed();
    if (code != QLatin1String("69") && code != QLatin1String("97")) return true;
    Show_Message(QStringLiteral("标识码不能为69或97，因为这是某些商品的首位码。"));
    Edit_Identification_Code->clear();
    Edit_Identification_Code->setFocus();
    return false;
}

void Tform_setups::CheckBox_Salesman_Is_CashierClick()
{
    auto* sales = qobject_cast<Tform_sales*>(Find_Module_Form(QStringLiteral("form_sales")));
    if (!sales) return;
    if (CheckBox_Salesman_Is_Cashier->isChecked()) {
        if (sales->ComboBox_Salesman && sales->Edit_Cashier)
            setComboText(sales->ComboBox_Salesman, sales->Edit_Cashier->text().trimmed());
        if (sales->ComboBox_Salesman) sales->ComboBox_Salesman->setEnabled(false);
        if (sales->MenuItem_Lock_Salesman) sales->MenuItem_Lock_Salesman->setChecked(true);
    } else {
        if (sales->ComboBox_Salesman) {
            setComboText(sales->ComboBox_Salesman, QString());
            sales->ComboBox_Salesman->setEnabled(true);
        }
        if (sales->MenuItem_Lock_Salesman) sales->MenuItem_Lock_Salesman->setChecked(false);
    }
}

void Tform_setups::CheckBox_YOU_XIAO_QIClick()
{
    const bool on = CheckBox_YOU_XIAO_QI->isChecked();
    if (form_main && form_main->MenuItem_YOU_XIAO_QI) form_main->MenuItem_YOU_XIAO_QI->setChecked(on);
    Program_Dir(QStringLiteral("Privates"));
    TIniFile(Program_Path(QStringLiteral("Privates/auto_run.ini")))
        .WriteBool(QStringLiteral("Set"), QStringLiteral("MenuItem_YOU_XIAO_QI"), on);
    if (TModuleForm* items = Find_Module_Form(QStringLiteral("form_items"))) {
        items->Set_Visible(QStringLiteral("DateEdit_YOU_XIAO_QI"), on);
        items->Set_Visible(QStringLiteral("Label_YOU_XIAO_QI"), on);
        items->Main_Option_Changed(QStringLiteral("MenuItem_YOU_XIAO_QI"), on);
    }
}

void Tform_setups::CheckBox_Orders_Not_PreviewClick()
{
    if (CheckBox_Orders_Not_Preview->isChecked() && isVisible() && m_created)
        Show_Message(QStringLiteral("请在Windows--控制面板--打印机中设置打印销售单的打印机为系统默认打印机，此选项才能生效。"));
}

void Tform_setups::ComboBox_Printer_NameSelect(int index)
{
    if (index >= 0 && ComboBox_Cash_Drawer_Printer_Name->count() > index)
        ComboBox_Cash_Drawer_Printer_Name->setCurrentIndex(index);
}

void Tform_setups::ComboBox_Customer_Display_PortSelect() { Show_Message(QStringLiteral("请重启软件后生效。")); }

void Tform_setups::ComboBox_Customer_Display_Bit_RateSelect()
{
    Show_Message(QStringLiteral("更改此设置后,请先保存，然后重启软件生效。"));
}

void Tform_setups::RadioButton_MO_LINGClick(int n)
{
    if (RadioButton_MO_LING[n]->isChecked()) Rounding_Type = n;
    if (auto* sales = qobject_cast<Tform_sales*>(Find_Module_Form(QStringLiteral("form_sales")))) {
        if (sales->MenuItem_Zheng_Ti) sales->MenuItem_Zheng_Ti->setChecked(n >= 3);
        if (sales->MenuItem_Mei_Xiang) sales->MenuItem_Mei_Xiang->setChecked(n < 3);
    }
    Program_Dir(QStringLiteral("Privates"));
    TIniFile(Program_Path(QStringLiteral("Privates/panelshow.ini")))
        .WriteInteger(QStringLiteral("set"), QStringLiteral("QuZheng"), n < 3 ? 2 : 1);
}

void Tform_setups::RadioButton_formatcurrClick(int n)
{
    if (!RadioButton_formatcurr[n]->isChecked()) return;
    switch (n) {
    case 0: Edit_FormatCurr->setText(QString()); break;
    case 1: Edit_FormatCurr->setText(QStringLiteral("0.00")); break;
    case 2: Edit_FormatCurr->setText(QStringLiteral("#,##0.00")); break;
    default:
        Edit_FormatCurr->clear();
        Edit_FormatCurr->setFocus();
        break;
    }
    Edit_FormatCurr1->setText(Edit_FormatCurr->text());
}

bool Tform_setups::Memo_Receipt_TitleExit()
{
    QString text = Memo_Receipt_Title->toPlainText();
    if (text.trimmed() == QStringLiteral("[店铺名称]")) return true;
    bool changed = false;
    if (text.contains(QLatin1Char('['))) {
        Show_Message(QStringLiteral("小票标题中不能含有 [ 。"));
        text.remove(QLatin1Char('['));
        changed = true;
    }
    if (text.contains(QLatin1Char(']'))) {
        Show_Message(QStringLiteral("小票标题中不能含有 ]。"));
        text.remove(QLatin1Char(']'));
        changed = true;
    }
    if (changed) Memo_Receipt_Title->setPlainText(text);
    return !changed;
}

void Tform_setups::GroupBox_Cash_Drawer_SetupDblClick()
{
    const bool readOnly = !Edit_Cash_Drawer_Command[0]->isReadOnly();
    for (int i = 0; i < 5; ++i) {
        Edit_Cash_Drawer_Command[i]->setReadOnly(readOnly);
        Edit_Cash_Drawer_Port_Command[i]->setReadOnly(readOnly);
    }
}

void Tform_setups::Label42Click()
{
    const QString doc = Program_Path(QStringLiteral("barcode_scales.doc"));
    if (QFileInfo(doc).isFile()) Shell_Open(doc);
}

QString Tform_setups::chooseFile(const Setups_File_Request& request)
{
    if (fileChooser()) return fileChooser()(request);
    QFileDialog dialog(nullptr, request.title);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!request.save) dialog.setFileMode(QFileDialog::ExistingFile);
    if (!request.filter.isEmpty()) dialog.setNameFilter(qtFilter(request.filter));
    if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

void Tform_setups::BitBtn_Select_Card_FileClick()
{
    const QString file = chooseFile({false, QStringLiteral("选择文件"), QString(), QStringLiteral("所有文件(*.*)|*.*")});
    if (!file.isEmpty()) Edit_Card_File->setText(file);
}

void Tform_setups::BitBtn5Click()
{
    const QString file = chooseFile({false, QString(), QString(),
                                     QStringLiteral("所有图片类型(*.bmp,*.jpg,*.jpeg*.ico,*.png)|*.bmp;*.jpg;*.jpeg;*.ico;*.png")});
    if (file.isEmpty()) return;
    for (const char* name : LOGO_FILES) {
        const QString path = Program_Path(QLatin1String(name));
        if (QFileInfo(path).isFile()) QFile::remove(path);
    }
    const QString target = Program_Folder() + QStringLiteral("/logo.") + QFileInfo(file).suffix().toLower();
    bool copied = false;
    const bool ok = runGuarded([&] {
        copied = Copy_File_With_Progress(file, target, [this](int percent) {
            ProgressBar1->show();
            ProgressBar1->setValue(percent);
        });
    });
    ProgressBar1->hide();
    if (!ok || !copied) return;
    CheckBox_Raw_Mode->setChecked(false);
    setRadio(RadioButton_Print_By_Driver, true);
    showLogo(target);
}

void Tform_setups::BitBtn6Click()
{
    if (!Ask_Yes_No(QStringLiteral("删除图片 ？"), QStringLiteral("确认"))) return;
    Image1->clear();
    for (const char* name : LOGO_FILES) {
        const QString path = Program_Path(QLatin1String(name));
        if (QFileInfo(path).isFile()) QFile::remove(path);
    }
}

void Tform_setups::BitBtn7Click()
{
    const QStringList lines{QStringLiteral("模板可添加中括号选项"), QStringLiteral("---------------------------"),
                            QStringLiteral("原价/零售价：[原价]"),  QStringLiteral("折扣/折扣率: [折扣率]"),
                            QStringLiteral("折扣额: [折扣额]"),     QStringLiteral("商品序号:[序号]"),
                            QStringLiteral("商品条码:[条码]"),      QStringLiteral("商品单位:[单位]"),
                            QStringLiteral("商品规格:[规格]")};
    Show_Message(lines.join(kSetupsCrLf) + kSetupsCrLf);
}

void Tform_setups::Help_Click(int button)
{
    static const char* const texts[4] = {
        "先安装打印机驱动程序，然后在windows开始->设备和打印机中，找到你安装的打印机名称。鼠标点击选中打印机，再点击右键菜单，点击打印机属性菜单项，弹出窗口后，点击打印测试页。测试页打印正常后，你可以关闭再打开收银软件，在这里重新设置测试打印机打印小票。 ",
        "钱箱接在打印机后面，确保打印机设置正确，并且有纸正面朝上，能正常打印出纸出字后，在这里把选项设置的和打印机一样即可。 ",
        "顾客显示屏目前仅支持吉成 LED 8N系列，并且是COM口的。",
        "当你店内有散装称重商品，并且有能打印标签条码的电子条码称时，才能在里启用电子条码称。注意条码称有专门的设置软件，前两位打印条码，不能和已有商品的前两位条码重复，比如69开头的商品条码。 ",
    };
    if (button >= 1 && button <= 4) Show_Message(QString::fromUtf8(texts[button - 1]));
}

void Tform_setups::FormActivate()
{
    fillPrinterLists(true);
}

void Tform_setups::FormDeactivate() { Save_All(); }

bool Tform_setups::Leaves_For_Program_Window(const QWidget* now) const
{
    if (!now) return false;                              // another application
    if (now == window()) return false;
    if (QApplication::activeModalWidget()) return false; // a message box or dialog of ours
    for (const QWidget* p = now; p; p = p->parentWidget())
        if (p == this) return false;
    return true;
}

// --- device and receipt tests --------------------------------------------------------------------

void Tform_setups::BitBtn_Test_Barcode_ScaleClick()
{
    const Scale_Layout_Check check =
        Check_Scale_Layout(Edit_Identification_Code->text(), Edit_Barcode_Digits->text(), Edit_Money_Weight_Digits->text(),
                           Edit_Integer_Digits->text(), Edit_Decimal_Digits->text(), Edit_Random_Code_Digits->text());
    if (!check.refusal.isEmpty()) {
        Show_Message(check.refusal);
        if (Edit_Identification_Code->text().trimmed().isEmpty()) Edit_Identification_Code->setFocus();
        return;
    }
    QString answer;
    if (!Input_Box(QStringLiteral("电子条码称测试"), check.prompt, answer)) return;
    bool ok = false;
    const QString result = Split_Scale_Barcode(
        answer, Edit_Identification_Code->text(), wholeNumber(Edit_Barcode_Digits->text()),
        wholeNumber(Edit_Money_Weight_Digits->text()), wholeNumber(Edit_Integer_Digits->text()),
        wholeNumber(Edit_Decimal_Digits->text()), wholeNumber(Edit_Random_Code_Digits->text()), check.total, &ok);
    if (!result.isEmpty()) Show_Message(result);
}

namespace {
// The kick bytes of five command edits: the filled ones, in order. False (with
// the conversion message) for a text that is not a whole number.
bool kickBytes(QLineEdit* const edits[5], QByteArray& bytes)
{
    for (int i = 0; i < 5; ++i) {
        const QString t = edits[i]->text().trimmed();
        if (t.isEmpty()) continue;
        bool ok = false;
        const int v = t.toInt(&ok);
        if (!ok) {
            Show_Message(QStringLiteral("“%1”不是有效的整数值。").arg(t), QString(), DialogIcon::Error);
            return false;
        }
        bytes.append(char(static_cast<unsigned char>(v & 0xFF)));
    }
    return true;
}
} // namespace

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
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            Show_Message(QStringLiteral("钱箱驱动文件不存在，请选择驱动文件。"));
            Edit_Card_File->setFocus();
            return;
        }
        Open_Drawer_By_Program(file);
    }
}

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
    com_init(Customer_Display_Port_Number(port), Customer_Display_Speed(speedText));
    Customer_Display_Show(port, QString(), Lamp_Blank, speedText);
    if (!Customer_Display_Show(port, text, Lamp_Total, speedText))
        Show_Message(QStringLiteral("端口设置错误或波特率设置错误，请重设,保存后重启软件生效。"));
}

void Tform_setups::BitBtn_Test_PrinterClick()
{
    const QString text = Edit_Print_Test_Text->text().trimmed();
    if (text.isEmpty()) {
        Show_Message(QStringLiteral("请输入打印测试文本"));
        Edit_Print_Test_Text->setFocus();
        return;
    }
    if (RadioButton_Print_By_Driver->isChecked()) {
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
    if (!CheckBox_Print_Receipt->isChecked()) {
        Show_Message(QStringLiteral("测试打印成功后，请选中 结账时打印小票和销售单 复选框即可在结账时自动打印小票。"));
        CheckBox_Print_Receipt->setFocus();
    }
}

void Tform_setups::BitBtn_Receipt_Print_TestClick()
{
    const QString text = Memo_Print_Preview->toPlainText();
    if (RadioButton_Print_By_Driver->isChecked()) {
        if (installedPrinters().names.isEmpty()) {
            Show_Message(QStringLiteral("未安装打印机或打印机驱动，请安装。"));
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

void Tform_setups::BitBtn_Receipt_PreviewClick()
{
    const QString mask = moneyMask();
    const QString rate = Discount_Type == 1 ? QStringLiteral("100") : QStringLiteral("0");
    const QString quantityMask = CheckBox_Not_Zero_Receipt->isChecked() ? QStringLiteral("0") : mask;
    auto quantity = [&quantityMask](int units) { return Format_Money(quantityMask, Currency::fromInt(units)); };
    const QString templateText = Memo_Receipt_template->toPlainText();
    const QString title = Memo_Receipt_Title->toPlainText();
    const QString message = Memo_Receipt_Message->toPlainText();

    QString composed;
    {
        Sample_Folder sample;
        if (!sample.ok()) return;
        Program_Dir(QStringLiteral("receipts"));
        const QDateTime now = QDateTime::currentDateTime();
        const Date_Formats formats = Program_Date_Formats();
        {
            TIniFile ini(Program_Path(QStringLiteral("receipts/receipt_text.ini")));
            const QString s = QStringLiteral("Text");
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
            Ini_Batch(ini, [&] {
                for (const auto& [key, value] : values) ini.WriteString(s, QString::fromLatin1(key), value);
            });
        }
        {
            TIniFile ini(Program_Path(QStringLiteral("receipts/shipping_information.ini")));
            const QString s = QStringLiteral("Shipping");
            const QString street = QStringLiteral("北京市海淀区中关村大街1号");
            ini.BeginUpdate();
            ini.WriteString(s, QStringLiteral("Name"), QStringLiteral("李华"));
            ini.WriteString(s, QStringLiteral("Address"), street);
            ini.WriteString(s, QStringLiteral("Address1"), street);
            ini.WriteString(s, QStringLiteral("Country"), QStringLiteral("中国"));
            ini.WriteString(s, QStringLiteral("State"), QStringLiteral("北京"));
            ini.WriteString(s, QStringLiteral("City"), QStringLiteral("北京"));
            ini.WriteString(s, QStringLiteral("Zip"), QStringLiteral("100859"));
            ini.WriteString(s, QStringLiteral("Phone"), QStringLiteral("13800138000"));
            ini.WriteString(s, QStringLiteral("Email"), Contact_Email);
            ini.WriteString(s, QStringLiteral("IM"), Web_Site);
            ini.WriteString(s, QStringLiteral("SendCompany"), QStringLiteral("邮政EMS"));
            ini.WriteString(s, QStringLiteral("SendPo"), QStringLiteral("EC860153320"));
            ini.WriteString(s, QStringLiteral("SendDate"), now.date().toString(formats.shortDate));
            ini.WriteString(s, QStringLiteral("SendAmount"), money(5));
            ini.EndUpdate();
        }
        {
            struct Line { const char* name; int price, quantity, amount, listPrice; const char* unit; const char* spec;
                          const char* barcode; const char* number; };
            const Line lines[5] = {
                {"商品示例一", 10, 2, 20, 2, "个", " 100g", "1001", "A101"},
                {"商品示例二", 10, 3, 30, 3, "包", " 200g", "1002", "B102"},
                {"商品示例三", 5, 5, 25, 5, "条", " 150g", "1003", "C103"},
                {"商品示例四", 1, 5, 5, 5, "瓶", "200ml", "1004", "D104"},
                {"商品示例五", 4, 5, 20, 10, "盒", "500ml", "1005", "E105"},
            };
            const QString path = Program_Path(QStringLiteral("receipts/items_list.txt"));
            QFile::remove(path);
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) {
                int n = 0;
                for (const Line& l : lines) {
                    ++n;
                    const QStringList fields{
                        QString::fromUtf8(l.name),
                        Pad_Left(money(l.price), Receipt_Pad_Width),
                        Pad_Left(quantity(l.quantity), Receipt_Pad_Width),
                        Pad_Left(money(l.amount), Receipt_Pad_Width),
                        Pad_Left(money(l.listPrice), Receipt_Pad_Width),
                        Pad_Left(Format_Money(QStringLiteral("0"), Text_To_Currency(rate)), Receipt_Pad_Width),
                        Pad_Left(money(0), Receipt_Pad_Width),
                        QString::fromUtf8(l.unit),
                        QString::fromUtf8(l.spec),
                        QString(),
                        QString::fromLatin1(l.barcode),
                        QString::fromLatin1(l.number),
                        QString::number(n),
                    };
                    f.write((Items_List_Line(fields) + kSetupsCrLf).toUtf8());
                }
            }
        }
        composed = Compose_Receipt(templateText, title, message);
    }
    Memo_Print_Preview->setPlainText(Memo_Text_Of(composed));
}

// --- tax list --------------------------------------------------------------------------------------

void Tform_setups::Setup_Grid_Columns()
{
    TZQuery* q = ZQuery_SHUI_LV_BIAO;
    if (!q || !q->Active()) return;
    const QList<QPair<const char*, const char*>> labels = {
        {"ID", "编号"}, {"MING_CHENG", "名称"}, {"SHUI_LV", "税率"}, {"BEI_ZHU", "备注"}, {"SHI_JIAN", "时间"}};
    for (const auto& [field, caption] : labels)
        if (TField* f = q->FindField(QLatin1String(field))) f->SetDisplayLabel(QString::fromUtf8(caption));
    if (TField* f = q->FindField(QStringLiteral("BEI_ZHU"))) f->SetVisible(false);
    // The state flag of a rate is no column of this list.
    if (TField* f = q->FindField(QStringLiteral("ZHUANG_TAI"))) f->SetVisible(false);
    const double width = DBGrid_SHUI_LV_BIAO->width();
    auto px = [width](double share) { return int(std::lround(width * share)); };
    for (int i = 0; i < DBGrid_SHUI_LV_BIAO->ColumnCount(); ++i) {
        TField* f = q->Fields(i);
        if (!f) continue;
        const QString title = f->DisplayLabel();
        if (title == QStringLiteral("编号")) {
            DBGrid_SHUI_LV_BIAO->SetColumnWidth(i, px(0.1));
            f->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        } else if (title == QStringLiteral("名称")) {
            DBGrid_SHUI_LV_BIAO->SetColumnWidth(i, px(0.3));
        } else if (title == QStringLiteral("税率")) {
            DBGrid_SHUI_LV_BIAO->SetColumnWidth(i, px(0.3));
            f->SetTitleAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else if (title == QStringLiteral("备注")) {
            DBGrid_SHUI_LV_BIAO->SetColumnWidth(i, px(0.2));
            f->SetVisible(false);
        } else if (title == QStringLiteral("时间")) {
            DBGrid_SHUI_LV_BIAO->SetColumnWidth(i, px(0.2));
            f->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            f->SetTitleAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

void Tform_setups::ZQuery_SHUI_LV_BIAOAfterOpen()
{
    TZQuery* q = ZQuery_SHUI_LV_BIAO;
    Setup_Grid_Columns();
    PopupMenu_Sort->clear();
    MenuItem_Sort->clear();
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField* f = q->Fields(i);
        if (!f->Visible()) continue;
        QAction* a = PopupMenu_Sort->addAction(f->DisplayLabel());
        a->setObjectName(QStringLiteral("MenuItem_Sort__") + f->FieldName());
        connect(a, &QAction::triggered, this, [this, a] { SpeedButton_Menu_ItemClick(a); });
        QAction* b = MenuItem_Sort->addAction(f->DisplayLabel());
        b->setObjectName(QStringLiteral("MenuItem_Sort1__") + f->FieldName());
        connect(b, &QAction::triggered, this, [this, b] { SpeedButton_Menu_ItemClick(b); });
    }
    if (TField* rate = q->FindField(QStringLiteral("SHUI_LV"))) rate->SetDisplayFormat(moneyMask());
}

void Tform_setups::SpeedButton_Menu_ItemClick(QObject* sender)
{
    auto* entry = qobject_cast<QAction*>(sender);
    if (!entry) return;
    TZQuery* q = ZQuery_SHUI_LV_BIAO;
    if (!q->Active() || q->IsEmpty()) return;
    const QString name = entry->objectName();
    const int at = name.indexOf(QStringLiteral("__"));
    if (at < 0) return;
    const QString field = name.mid(at + 2);
    if (!field.isEmpty()) q->Sort(field, stAscending);
}

void Tform_setups::SpeedButton_AddClick()
{
    if (form_add_tax || Find_Component(QStringLiteral("form_add_tax"))) return;
    auto* dialog = new Tform_add_tax;
    dialog->setWindowTitle(QStringLiteral("添加税率"));
    dialog->Tax_List = ZQuery_SHUI_LV_BIAO;
    dialog->CheckBox_Not_Close->setVisible(true);
    dialog->CheckBox_Edit->setChecked(false);
    dialog->CheckBox_Edit->setVisible(false);
    dialog->exec();
}

void Tform_setups::SpeedButton_EditClick()
{
    if (form_add_tax || Find_Component(QStringLiteral("form_add_tax"))) return;
    TZQuery* q = ZQuery_SHUI_LV_BIAO;
    if (!q->Active() || q->IsEmpty()) return;
    auto* dialog = new Tform_add_tax;
    dialog->setWindowTitle(QStringLiteral("编辑税率"));
    dialog->Tax_List = q;
    dialog->Edit_MING_CHENG->setText(q->FieldByName(QStringLiteral("MING_CHENG"))->AsString());
    const TField* rate = q->FieldByName(QStringLiteral("SHUI_LV"));
    dialog->Edit_SHUI_LV->setText(rate->IsNull() ? QString() : rate->AsCurrency().toPlainString());
    dialog->Edit_BEI_ZHU->setText(q->FieldByName(QStringLiteral("BEI_ZHU"))->AsString());
    dialog->CheckBox_Not_Close->setVisible(false);
    dialog->CheckBox_Edit->setChecked(true);
    dialog->CheckBox_Edit->setVisible(false);
    dialog->exec();
}

void Tform_setups::SpeedButton_DeleteClick()
{
    runGuarded([this] { Confirm_Delete(ZQuery_SHUI_LV_BIAO); });
}

void Tform_setups::SpeedButton_FirstClick() { Go_First(ZQuery_SHUI_LV_BIAO); }
void Tform_setups::SpeedButton_UpClick() { Go_Prior(ZQuery_SHUI_LV_BIAO); }
void Tform_setups::SpeedButton_DownClick() { Go_Next(ZQuery_SHUI_LV_BIAO); }
void Tform_setups::SpeedButton_LastClick() { Go_Last(ZQuery_SHUI_LV_BIAO); }

void Tform_setups::SpeedButton_AllClick()
{
    TZQuery* q = ZQuery_SHUI_LV_BIAO;
    runGuarded([q] {
        QVariant id;
        if (q->Active() && !q->IsEmpty()) id = q->FieldByName(QStringLiteral("ID"))->Value();
        q->Close();
        q->SetSQL(QStringLiteral("Select * from SHUI_LV_BIAO"));
        q->Open();
        if (id.isValid()) q->Locate(QStringLiteral("ID"), id);
    });
}

void Tform_setups::Reopen_List_Queries() { SpeedButton_AllClick(); }

void Tform_setups::SpeedButton_SearchClick()
{
    runGuarded([this] { Open_Search_Dialog(ZQuery_SHUI_LV_BIAO, QStringLiteral("SHUI_LV_BIAO"), 0); });
}

void Tform_setups::SpeedButton_ImportClick()
{
    const QString file = chooseFile({false, QStringLiteral("导入"), QStringLiteral("ods"),
                                     QStringLiteral("OpenOffice表格文件(*.ods)|*.ods")});
    if (file.isEmpty()) return;
    runGuarded([this, &file] { Import_Csv(*ZQuery_SHUI_LV_BIAO, file, QStringLiteral("SHUI_LV_BIAO"), true); });
}

void Tform_setups::SpeedButton_ExportClick()
{
    if (!ZQuery_SHUI_LV_BIAO->Active()) return;
    const QString file = chooseFile({true, QStringLiteral("导出"), QStringLiteral("xls"),
                                     QStringLiteral("表格文件(*.xls)|*.xls|所有文件(*.*)|*.*")});
    if (file.isEmpty()) return;
    runGuarded([this, &file] { Write_Tab_File(*ZQuery_SHUI_LV_BIAO, file, 1); });
}

void Tform_setups::SpeedButton_PrintClick()
{
    if (!frReport1.load(QStringLiteral("taxes.lrf"))) return;
    frReport1.setDataSource(QStringLiteral("frDBDataSet_SHUI_LV_BIAO"), &frDBDataSet_SHUI_LV_BIAO);
    frReport1.setText(QStringLiteral("Memo_MING_CHENG"), QStringLiteral("名称"));
    frReport1.setText(QStringLiteral("Memo_SHUI_LV"), QStringLiteral("税率"));
    frReport1.setText(QStringLiteral("Memo_BEI_ZHU"), QStringLiteral("备注"));
    frReport1.setText(QStringLiteral("MemoTitle"), QStringLiteral("税率表"));
    frReport1.setText(QStringLiteral("MemoDateTime"), QStringLiteral("时间: [Date] [Time]"));
    frReport1.setText(QStringLiteral("MemoPage"), QStringLiteral("第 [Page#] 页"));
    frReport1.setNumberFormat(QStringLiteral("Memo_SHUI_LV_VALUE"), moneyMask());
    frReport1.preview(this);
}

// --- the window --------------------------------------------------------------------------------------

QString Tform_setups::Status_Text(int panel) const
{
    return panel >= 0 && panel < m_statusPanels.size() ? m_statusPanels[panel]->text() : QString();
}

void Tform_setups::Set_Status_Text(int panel, const QString& text)
{
    if (panel >= 0 && panel < m_statusPanels.size()) m_statusPanels[panel]->setText(text);
}

bool Tform_setups::FormKeyDown(QKeyEvent* event)
{
    // Keys typed into a dialog of this window are that dialog's.
    if (QApplication::activeModalWidget()) return false;
    switch (event->key()) {
    case Qt::Key_End:
        BitBtn_OK->click();
        return false;
    case Qt::Key_Escape:
        BitBtn_Cancel->click();
        return true;
    case Qt::Key_Insert:
        BitBtn_Default->click();
        return false;
    case Qt::Key_F3:
        if (PageControl1->currentWidget() == TabSheet_Receipt) Save_Default_Template();
        return false;
    default:
        return false;
    }
}

bool Tform_setups::FormCloseQuery()
{
    showZeroOnDisplay();
    return true;
}

void Tform_setups::FormClose()
{
    Save_All();
    com_rest();
}

void Tform_setups::Main_Option_Changed(const QString& option, bool value)
{
    if (option == QLatin1String("MenuItem_YOU_XIAO_QI")) CheckBox_YOU_XIAO_QI->setChecked(value);
}

void Tform_setups::showEvent(QShowEvent* event)
{
    TModuleForm::showEvent(event);
    // FormShow.
    Set_Status_Text(0, Status_Hint_Prefix);
    Set_Status_Text(1, Status_Default_Text);
    centerPanels();
    PageControl1Change();
    QMdiSubWindow* frame = Frame();
    if (frame && frame->mdiArea() && m_watchedFrame != frame) {
        m_watchedFrame = frame;
        connect(frame->mdiArea(), &QMdiArea::subWindowActivated, this,
                [this](QMdiSubWindow* w) { subWindowActivated(w); });
        m_subWindowActive = frame->mdiArea()->activeSubWindow() == frame;
    }
}

void Tform_setups::subWindowActivated(QMdiSubWindow* window)
{
    const bool wasActive = m_subWindowActive;
    m_subWindowActive = window && window == Frame();
    if (m_subWindowActive && !wasActive) FormActivate();
    // Another module window of the main window takes over: the user left.
    // No window at all means the main window itself lost the activation (a
    // message box, a dialog, another program), which is no leaving.
    if (wasActive && window && window != Frame()) FormDeactivate();
}

void Tform_setups::changeEvent(QEvent* event)
{
    TModuleForm::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        if (!Frame()) FormActivate();
        return;
    }
    if (Frame() && !m_subWindowActive) return;
    if (Leaves_For_Program_Window(QApplication::activeWindow())) FormDeactivate();
}

bool Tform_setups::eventFilter(QObject* watched, QEvent* event)
{
    // Pages: keep their panel centred; the tax grid's column widths follow
    // the grid's width.
    if (event->type() == QEvent::Resize) {
        if (DBGrid_SHUI_LV_BIAO && watched == DBGrid_SHUI_LV_BIAO) Setup_Grid_Columns();
        if (watched == TabSheet_Company) Center_In_Parent(Panel_Center);
        else if (watched == TabSheet_Hardware) Center_In_Parent(Panel_Center1);
        else if (watched == TabSheet_Receipt) Center_In_Parent(Panel_Center2);
        else if (watched == TabSheet_Cashier) Center_In_Parent(Panel_Center3);
    }
    if (watched == GroupBox_Cash_Drawer_Setup && event->type() == QEvent::MouseButtonDblClick) {
        GroupBox_Cash_Drawer_SetupDblClick();
        return true;
    }
    if (watched == Label42 && event->type() == QEvent::MouseButtonRelease) {
        Label42Click();
        return true;
    }
    if (Memo_Receipt_Title && watched == Memo_Receipt_Title->viewport()) watched = Memo_Receipt_Title;

    auto* control = qobject_cast<QWidget*>(watched);
    if (!control) return TModuleForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        if (m_hints.contains(control)) Set_Status_Text(1, m_hints.value(control));
        break;
    case QEvent::Leave:
        if (control == Memo_Receipt_Title) Memo_Receipt_TitleExit();
        else if (control == Edit_Identification_Code) Edit_Identification_CodeMouseLeave();
        else if (control != Edit_FormatCurr && m_hints.contains(control)) {
            Set_Status_Text(0, Status_Hint_Prefix);
            Set_Status_Text(1, Status_Default_Text);
        }
        break;
    case QEvent::FocusIn:
        // The colours are fixed by the main window at start; without it the
        // controls keep their own.
        if (m_colourControls.contains(control) && control != Edit_FormatCurr && Edit_Enter_Color.isValid())
            Color_On_Enter(control, Edit_Enter_Color);
        break;
    case QEvent::FocusOut:
        if (m_colourControls.contains(control) && Edit_Exit_Color.isValid()) Color_On_Exit(control, Edit_Exit_Color);
        if (control == Memo_Receipt_Title) Memo_Receipt_TitleExit();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        QLineEdit* digitEdits[5] = {Edit_Barcode_Digits, Edit_Integer_Digits, Edit_Money_Weight_Digits,
                                    Edit_Decimal_Digits, Edit_Random_Code_Digits};
        if (std::find(std::begin(digitEdits), std::end(digitEdits), control) != std::end(digitEdits)) {
            const QString t = key->text();
            if (!t.isEmpty() && t != QLatin1String("\b") && t != QLatin1String("\r")) {
                const QChar c = t.at(0);
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) return true;
            }
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_enterControls.contains(control)) {
            Move_Focus_On_Key(this, key->key(), true);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return TModuleForm::eventFilter(watched, event);
}
