// The settings window's widget tree, its pages and the wiring of their fields.
#include "devices/unit_setups.h"
#include "window_base/window_parts.h"

#include "devices/tax_dialog_link.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "devices/setups_window_helpers.h"
#include "core/csv.h"
#include "core/dialogs.h"
#include "widgets/text_limits.h"
#include "widgets/form_helpers.h"
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "widgets/settings_cache.h"
#include "core/unit_money.h"
#include "widgets/unit_search.h"
#include "platform/pole_display_lib.h"
#include "platform/ports.h"
#include "platform/printers.h"
#include "window_base/sales_window_link.h"
#include "window_base/shell_os.h"
#include "window_base/main_window_link.h"
#include "widgets/widget_factory.h"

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
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Setups_Window_Detail;

namespace {

// The parent owns the new label, so nothing needs to delete it. It gets no object name, so code
// that has to reach a caption later must keep the pointer or create the label with Make, as
// Label36 and Label42 are.
QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

// An & in the caption becomes a keyboard shortcut: Qt turns "店铺信息(&C)" into Alt+C, which is the
// key the status-bar hints in wireFields promise. Change the letter here and the hint has to
// change with it. Captions without an &, like those on the tax page, get no shortcut.
QToolButton* speedButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = Make<QToolButton>(parent, name);
    b->setText(caption);
    // Text only, since no icon is ever given to these buttons here; auto-raise then keeps them
    // flat until the mouse is over them, so a row of them looks like a toolbar.
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

QPushButton* bitBtn(const char* name, const QString& caption, QWidget* parent)
{
    return Make<QPushButton>(parent, name, caption);
}

// Builds the twenty port names offered in the port boxes, ten of each kind, with the wanted kind
// in front. portNames(true) runs LPT1 to LPT10 and then COM1 to COM10; portNames(false) starts at
// COM1. The names are a fixed list and not a search of the machine, so a listed port need not
// exist; the port boxes are editable so that another name can be typed.
QStringList portNames(bool lptFirst)
{
    QStringList com, lpt;
    // The count starts at 1 because the port names do; there is no COM0 or LPT0 in the list.
    for (int i = 1; i <= 10; ++i) {
        com << QStringLiteral("COM%1").arg(i);
        lpt << QStringLiteral("LPT%1").arg(i);
    }
    return lptFirst ? lpt + com : com + lpt;
}

} // namespace

// Builds the window from top to bottom: section buttons, tabbed pages, bottom buttons, status bar.
// The pages must exist before the column bindings in the middle, because those read the member
// pointers that the page builders fill. wireFields and watch work on the same pointers and on the
// status panels, so they may run only after this has finished.
void Tform_setups::buildWindow()
{
    resize(1000, 720);
    // The layout is installed on the window itself, and the order of the addWidget calls on it is
    // the order of the bands on screen. Margins and spacing are zero so that the bands touch; each
    // button panel sets its own margins instead.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel1 = Make<QWidget>(this, "Panel1");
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
    // The stretch at the end takes the spare width, which keeps the four buttons packed at the
    // left when the window is widened.
    top->addStretch();
    root->addWidget(Panel1);

    PageControl1 = Make<QTabWidget>(this, "PageControl1");
    // The stretch factor 1 gives the spare height to the pages; the button rows and the status bar
    // keep their own height.
    root->addWidget(PageControl1, 1);
    // The order of these five calls fixes the tab indexes, since every builder appends its page:
    // company 0, hardware 1, receipt 2, till 3, tax 4. Code that picks a page by number depends on
    // it. PageControl1 must already exist, and its currentChanged signal is not connected until
    // wireFields, so adding the pages runs no page-change handler.
    buildCompanyPage();
    buildHardwarePage();
    buildReceiptPage();
    buildCashierPage();
    buildTaxPage();

    // The boxes stored in the settings rows, with the captions of their labels.
    const char* const companyColumns[10] = {"MING_CHENG", "DI_ZHI",  "CHENG_SHI",  "SHENG_FEN", "GUO_JIA",
                                            "YOU_BIAN",   "DIAN_HUA", "CHUAN_ZHEN", "YOU_XIANG", "WANG_ZHI"};
    // These captions have no colon, unlike the labels drawn on the page, because they serve as the
    // names of the fields and not as text beside a box.
    const QString companyCaptions[10] = {QStringLiteral("店铺名称"), QStringLiteral("店铺地址"), QStringLiteral("城市"),
                                         QStringLiteral("省份"),     QStringLiteral("国家"),     QStringLiteral("邮编"),
                                         QStringLiteral("电话"),     QStringLiteral("传真"),     QStringLiteral("邮箱"),
                                         QStringLiteral("网址")};
    // This copies the pointer values, so it has to come after buildCompanyPage; taken earlier, the
    // array would hold pointers to boxes that were not yet made.
    QLineEdit* const company[10] = {Edit_Company_Name,    Edit_Company_Address, Edit_Company_City,  Edit_Company_State,
                                    Edit_Company_Country, Edit_Company_Zip,     Edit_Company_Phone, Edit_Company_Fax,
                                    Edit_Company_Email,   Edit_Company_Website};
    // The index joins three lists, so column, caption and box must stay in the same order. For i =
    // 5 it ties YOU_BIAN, 邮编 and Edit_Company_Zip together. A field inserted in one list alone
    // would tie the boxes after it to the wrong columns.
    for (int i = 0; i < 10; ++i)
        Bind_Text_Column(company[i], QStringLiteral("GONG_SI_XIN_XI_BIAO"), QString::fromLatin1(companyColumns[i]),
                         companyCaptions[i]);
    // The column names DA_YIN_JI and DUAN_KOU occur again in the cash drawer's table, and
    // CE_SHI_WEN_BEN and DUAN_KOU in the display's, so a column is identified only together with
    // its table name. The captions name the device (小票打印机, 钱箱打印机) because on the page both boxes
    // are labelled just 打印机.
    Bind_Text_Columns(QStringLiteral("DA_YIN_JI_SHE_ZHI_BIAO"),
                      {{ComboBox_Printer_Name, "DA_YIN_JI", QStringLiteral("小票打印机")},
                       {ComboBox_Printer_Port, "DUAN_KOU", QStringLiteral("小票打印机端口")},
                       {Edit_Print_Test_Text, "CE_SHI_WEN_BEN", QStringLiteral("打印测试文本")}});
    // The drawer's printer and port have boxes of their own, apart from the receipt printer's, so
    // the two devices can be set differently.
    Bind_Text_Columns(QStringLiteral("QIAN_XIANG_SHE_ZHI_BIAO"),
                      {{ComboBox_Cash_Drawer_Printer_Name, "DA_YIN_JI", QStringLiteral("钱箱打印机")},
                       {ComboBox_Cash_Drawer_Port, "DUAN_KOU", QStringLiteral("钱箱端口")},
                       {Edit_Card_File, "QIAN_XIANG_KA_WEN_JIAN", QStringLiteral("钱箱卡文件")}});
    // The array counts from 0 and the columns from 1: i = 2 binds the third box of each row to
    // COMAND3 and SCOMAND3.
    for (int i = 0; i < 5; ++i) {
        // The column name is spelled with a single M. It is a key into the table and not a text
        // for the user, so changing the spelling here would point the boxes at a different column.
        Bind_Text_Column(Edit_Cash_Drawer_Command[i], QStringLiteral("QIAN_XIANG_SHE_ZHI_BIAO"),
                         QStringLiteral("COMAND%1").arg(i + 1), QStringLiteral("钱箱命令%1").arg(i + 1));
        // The leading S is what keeps the port row's columns apart from the driver row's in the
        // same table; without it both rows of boxes would be bound to the same five columns.
        Bind_Text_Column(Edit_Cash_Drawer_Port_Command[i], QStringLiteral("QIAN_XIANG_SHE_ZHI_BIAO"),
                         QStringLiteral("SCOMAND%1").arg(i + 1), QStringLiteral("钱箱端口命令%1").arg(i + 1));
    }
    // The bit rate is bound as plain text although it is a number, so the box may also be empty,
    // which is how wireFields leaves it.
    Bind_Text_Columns(QStringLiteral("XIAN_SHI_PING_SHE_ZHI_BIAO"),
                      {{ComboBox_Customer_Display_Port, "DUAN_KOU", QStringLiteral("顾客显示屏端口")},
                       {ComboBox_Customer_Display_Bit_Rate, "BO_TE_LV", QStringLiteral("波特率")},
                       {Edit_Customer_Display_Test_Text, "CE_SHI_WEN_BEN", QStringLiteral("顾显测试文本")}});
    // These six describe how a scale's barcode is cut into parts. They are bound as text like the
    // other boxes, so the binding by itself does not make sure that the lengths fit together.
    Bind_Text_Columns(QStringLiteral("TIAO_MA_CHENG_SHE_ZHI_BIAO"),
                      {{Edit_Identification_Code, "BIAO_SHI_MA", QStringLiteral("标识码")},
                       {Edit_Barcode_Digits, "TIAO_MA_WEI_SHU", QStringLiteral("商品条码位数")},
                       {Edit_Money_Weight_Digits, "JIN_E_ZHONG_LIANG_WEI_SHU", QStringLiteral("金额/重量码位数")},
                       {Edit_Integer_Digits, "ZHENG_SHU_WEI_SHU", QStringLiteral("整数位数")},
                       {Edit_Decimal_Digits, "XIAO_SHU_WEI_SHU", QStringLiteral("小数位数")},
                       {Edit_Random_Code_Digits, "SUI_JI_MA_WEI_SHU", QStringLiteral("随机码位数")}});
    // Edit_FormatCurr holds the format for money and Edit_FormatCurr1 the one for quantities; the
    // names do not tell them apart, but the columns and captions here do.
    Bind_Text_Columns(QStringLiteral("SHOU_YIN_TAI_SHE_ZHI_BIAO"),
                      {{Edit_FormatCurr, "HUO_BI_GE_SHI", QStringLiteral("货币格式")},
                       {Edit_FormatCurr1, "SHU_LIANG_GE_SHI", QStringLiteral("数量格式")}});

    Panel3 = Make<QWidget>(this, "Panel3");
    auto* bottom = new QHBoxLayout(Panel3);
    bottom->setContentsMargins(6, 4, 6, 4);
    // This stretch and the one after the loop share the spare width equally, which centres the
    // three buttons.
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

    StatusBar1 = Make<QStatusBar>(this, "StatusBar1");
    // The grip is switched off so that it takes no room beside the hint panel at the right end.
    StatusBar1->setSizeGripEnabled(false);
    // Makes two panels whose position in m_statusPanels matters: 0 is the narrow centred one for
    // the prefix, 1 the wide one for the hint. The callbacks set up in watch address them by these
    // numbers, so a panel added in front would shift the texts.
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(StatusBar1);
        if (i == 0) {
            panel->setFixedWidth(100);
            panel->setAlignment(Qt::AlignCenter);
            StatusBar1->addWidget(panel);
        } else {
            // A long hint (the save button's) takes two lines where one would
            // cut it; two lines high whatever the text, so the page never jumps.
            panel->setWordWrap(true);
            // Room for two lines plus two pixels, taken from the font in use: with a line spacing
            // of 16 the panel is 2 * 16 + 2 = 34 pixels high. A text that wraps to a third line
            // does not fit.
            panel->setFixedHeight(2 * panel->fontMetrics().lineSpacing() + 2);
            StatusBar1->addWidget(panel, 1);
        }
        // Appending in the loop keeps the list index equal to i, which is the number the status
        // text is later addressed by.
        m_statusPanels << panel;
    }
    root->addWidget(StatusBar1);
}

namespace {
// A page's centred panel inside a scroll area: on a small screen every
// control stays reachable by scrolling instead of being cut off.
void scrollSetupsPage(QWidget* page, QWidget* panel)
{
    // The page must not have a layout yet, because one is installed on it at the end and a widget
    // can hold just one. That is why the tax page, which lays itself out directly, is not passed
    // through here.
    auto* area = new QScrollArea(page);
    // The name is derived from the page's, so TabSheet_Company gets TabSheet_Company_Scroll. The
    // page therefore needs its own object name before this is called.
    area->setObjectName(page->objectName() + QStringLiteral("_Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    // Lets the holder grow with the visible area. On a large screen it fills the page, so the
    // panel can be centred in it; once the area is smaller than the panel needs, the holder stops
    // shrinking and scroll bars appear.
    area->setWidgetResizable(true);
    // The focus goes to the page's boxes, never to the area around them.
    area->setFocusPolicy(Qt::NoFocus);
    // The viewport, and the holder below, paint no background of their own, so the page's
    // background shows through and the scroll area is not seen as a separate patch.
    area->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns and deletes it.
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* centre = new QGridLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    // Moves the panel, with the controls inside it, from the page to the holder. The member
    // pointers to those controls stay valid, as the widgets are moved and not rebuilt.
    panel->setParent(holder);
    centre->addWidget(panel, 0, 0, Qt::AlignCenter);
    // Qt hides a widget when its parent is changed, so without this call the page could come up
    // empty.
    panel->show();
    // The holder has its layout and its content by now; QScrollArea expects that, since a layout
    // added to the widget afterwards would leave it invisible until it is shown explicitly.
    area->setWidget(holder);
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(area);
}
} // namespace

// Fills the first page from three parallel arrays, one row of the grid per field. The other pages
// in a scroll area follow the same steps: make the page, add the tab, build a centre panel, size
// it, hand it to scrollSetupsPage, install the filter.
void Tform_setups::buildCompanyPage()
{
    // No parent is given because addTab on the next line moves the page into the tab widget, which
    // then owns it.
    TabSheet_Company = Make<QWidget>(nullptr, "TabSheet_Company");
    PageControl1->addTab(TabSheet_Company, QStringLiteral("店铺信息"));
    Panel_Center = Make<QWidget>(TabSheet_Company, "Panel_Center");
    auto* grid = new QGridLayout(Panel_Center);
    const char* names[10] = {"Edit_Company_Name", "Edit_Company_Address", "Edit_Company_City", "Edit_Company_State",
                             "Edit_Company_Country", "Edit_Company_Zip", "Edit_Company_Phone", "Edit_Company_Fax",
                             "Edit_Company_Email", "Edit_Company_Website"};
    const QString captions[10] = {QStringLiteral("店铺名称："), QStringLiteral("店铺地址："), QStringLiteral("城市："),
                                  QStringLiteral("省份："),     QStringLiteral("国家："),     QStringLiteral("邮编："),
                                  QStringLiteral("电话："),     QStringLiteral("传真："),     QStringLiteral("邮箱："),
                                  QStringLiteral("网址：")};
    // These are addresses of the member pointers, not the pointers themselves, so that the loop
    // can store the new boxes in the members. The three arrays run in the same order; a change to
    // one has to be made in the others.
    QLineEdit** edits[10] = {&Edit_Company_Name,  &Edit_Company_Address, &Edit_Company_City,  &Edit_Company_State,
                             &Edit_Company_Country, &Edit_Company_Zip,   &Edit_Company_Phone, &Edit_Company_Fax,
                             &Edit_Company_Email, &Edit_Company_Website};
    // Row i gets the caption in column 0 and its box in column 1. The first box is made with the
    // kind Shop_Name and the other nine with Text, so the shop's name has to stay at index 0.
    for (int i = 0; i < 10; ++i) {
        *edits[i] = Make<QLineEdit>(Panel_Center, names[i], i == 0 ? Value_Kind::Shop_Name : Value_Kind::Text);
        (*edits[i])->setMinimumWidth(420);
        // Right alignment puts the end of the caption next to its box, whatever the caption's
        // length.
        grid->addWidget(label(captions[i], Panel_Center), i, 0, Qt::AlignRight);
        grid->addWidget(*edits[i], i, 1);
    }
    Panel_Center->adjustSize();
    scrollSetupsPage(TabSheet_Company, Panel_Center);
    // With the filter in place the window sees the page's events before the page does. It is the
    // page and not the panel that is watched, so it also covers a page whose panel has been moved
    // into the scroll area.
    TabSheet_Company->installEventFilter(this);
}

// Builds four device groups and sets them in a two-by-two grid. Each group is built in a block of
// its own, so the short names g (the group) and l (its grid) can be used again without a line
// reaching into the neighbouring group. The starting values and the handlers come later, in
// wireFields.
void Tform_setups::buildHardwarePage()
{
    TabSheet_Hardware = Make<QWidget>(nullptr, "TabSheet_Hardware");
    PageControl1->addTab(TabSheet_Hardware, QStringLiteral("硬件设置"));
    Panel_Center1 = Make<QWidget>(TabSheet_Hardware, "Panel_Center1");
    auto* outer = new QGridLayout(Panel_Center1);

    // Receipt printer.
    GroupBox_Printer_Setup = Make<QGroupBox>(Panel_Center1, "GroupBox_Printer_Setup", QStringLiteral("小票打印机设置"));
    {
        QGroupBox* g = GroupBox_Printer_Setup;
        auto* l = new QGridLayout(g);
        CheckBox_Enable_Printer = Make<QCheckBox>(g, "CheckBox_Enable_Printer", QStringLiteral("启用小票打印机"));
        BitBtn1 = bitBtn("BitBtn1", QStringLiteral("设置说明>>"), g);
        // Radio buttons with the same parent exclude one another, and that is all that ties this
        // one to RadioButton_Print_By_Port. Both must stay direct children of the group; moving
        // one into another container would let both be chosen at once.
        RadioButton_Print_By_Driver =
            Make<QRadioButton>(g, "RadioButton_Print_By_Driver", QStringLiteral("使用系统打印机打印(推荐)"));
        ComboBox_Printer_Name = Make<QComboBox>(g, "ComboBox_Printer_Name");
        // Editable, so that the box can hold a printer name that is not in its list, such as one
        // stored earlier for a printer that is no longer installed.
        ComboBox_Printer_Name->setEditable(true);
        CheckBox_Raw_Mode = Make<QCheckBox>(g, "CheckBox_Raw_Mode", QStringLiteral("字体加大"));
        RadioButton_Print_By_Port = Make<QRadioButton>(
            g, "RadioButton_Print_By_Port", QStringLiteral("使用端口打印(建议在系统中添加打印机，用系统打印机打印)"));
        ComboBox_Printer_Port = Make<QComboBox>(g, "ComboBox_Printer_Port");
        ComboBox_Printer_Port->setEditable(true);
        Edit_Print_Test_Text = Make<QLineEdit>(g, "Edit_Print_Test_Text");
        CheckBox_Print_Receipt = Make<QCheckBox>(g, "CheckBox_Print_Receipt", QStringLiteral("结账时打印小票和销售单(按回车打小票，按End不打)"));
        BitBtn_Test_Printer = bitBtn("BitBtn_Test_Printer", QStringLiteral("测试打印机"), g);
        l->addWidget(CheckBox_Enable_Printer, 0, 0);
        l->addWidget(BitBtn1, 0, 2, Qt::AlignRight);
        // The choice spans the three columns because its box, printer or port, sits in the row
        // beneath it; a long caption must not widen the caption column.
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
        Make<QGroupBox>(Panel_Center1, "GroupBox_Cash_Drawer_Setup", QStringLiteral("钱箱设置"));
    {
        QGroupBox* g = GroupBox_Cash_Drawer_Setup;
        auto* l = new QGridLayout(g);
        // This box enables the drawer as a device, while CheckBox_Open_Cash_Drawer further down
        // concerns opening it at checkout; the two settings are separate.
        CheckBox_Enable_Cash_Drawer = Make<QCheckBox>(g, "CheckBox_Enable_Cash_Drawer", QStringLiteral("启用钱箱"));
        BitBtn2 = bitBtn("BitBtn2", QStringLiteral("设置说明>>"), g);
        // The three ways of opening share the group as parent and so form one exclusive set,
        // independent of the two printing choices in the neighbouring group.
        RadioButton_Open_Cash_Drawer_By_Driver =
            Make<QRadioButton>(g, "RadioButton_Open_Cash_Drawer_By_Driver", QStringLiteral("使用打印机驱动打开(适用于USB打印机)"));
        ComboBox_Cash_Drawer_Printer_Name = Make<QComboBox>(g, "ComboBox_Cash_Drawer_Printer_Name");
        ComboBox_Cash_Drawer_Printer_Name->setEditable(true);
        RadioButton_Open_Cash_Drawer_By_Port =
            Make<QRadioButton>(g, "RadioButton_Open_Cash_Drawer_By_Port", QStringLiteral("使用端口打开(建议在系统中添加打印机，用打印机打开)"));
        ComboBox_Cash_Drawer_Port = Make<QComboBox>(g, "ComboBox_Cash_Drawer_Port");
        ComboBox_Cash_Drawer_Port->setEditable(true);
        RadioButton_Open_Cash_Drawer_By_Card =
            Make<QRadioButton>(g, "RadioButton_Open_Cash_Drawer_By_Card", QStringLiteral("使用钱箱卡打开(适用于无打印机的情况)"));
        Edit_Card_File = Make<QLineEdit>(g, "Edit_Card_File");
        BitBtn_Select_Card_File = bitBtn("BitBtn_Select_Card_File", QStringLiteral("..."), g);
        BitBtn_Select_Card_File->setFixedWidth(32);
        CheckBox_Open_Cash_Drawer = Make<QCheckBox>(g, "CheckBox_Open_Cash_Drawer", QStringLiteral("结账时开钱箱"));
        BitBtn_Test_Cash_Drawer = bitBtn("BitBtn_Test_Cash_Drawer", QStringLiteral("测试钱箱"), g);

        // The grid has seven columns here: captions in 0, the five command boxes in 1 to 5, and
        // the file button in 6. Wider items span several of them, so a change in the number of
        // command boxes also means changing these spans.
        l->addWidget(CheckBox_Enable_Cash_Drawer, 0, 0, 1, 2);
        l->addWidget(BitBtn2, 0, 5, 1, 2, Qt::AlignRight);
        l->addWidget(RadioButton_Open_Cash_Drawer_By_Driver, 1, 0, 1, 7);
        l->addWidget(label(QStringLiteral("打印机："), g), 2, 0, Qt::AlignRight);
        l->addWidget(ComboBox_Cash_Drawer_Printer_Name, 2, 1, 1, 6);
        l->addWidget(label(QStringLiteral("命令："), g), 3, 0, Qt::AlignRight);
        // Names count from 1 and grid columns follow the captions: i = 4 gives
        // Edit_Cash_Drawer_Command5 in row 3, column 5. The boxes must be created here, inside the
        // page builder, because buildWindow binds them and wireFields fills them by the same
        // index.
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
        // The same row again for opening by port, kept in a separate array so that the two ways
        // can have different commands. Only the object name and the grid row, 6 instead of 3,
        // differ from the loop above.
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
        // Of the four groups this is the one whose own events the window also listens to; the
        // others are left to the filters on their single controls.
        g->installEventFilter(this);
    }

    // Pole display.
    GroupBox_Customer_Display_Setup =
        Make<QGroupBox>(Panel_Center1, "GroupBox_Customer_Display_Setup", QStringLiteral("顾客显示屏设置"));
    {
        QGroupBox* g = GroupBox_Customer_Display_Setup;
        auto* l = new QGridLayout(g);
        CheckBox_Enable_Customer_Display =
            Make<QCheckBox>(g, "CheckBox_Enable_Customer_Display", QStringLiteral("启用顾客显示屏"));
        BitBtn3 = bitBtn("BitBtn3", QStringLiteral("设置说明>>"), g);
        // Port and bit rate are both editable, so a value missing from the lists filled in
        // wireFields can still be typed or loaded.
        ComboBox_Customer_Display_Port = Make<QComboBox>(g, "ComboBox_Customer_Display_Port");
        ComboBox_Customer_Display_Port->setEditable(true);
        ComboBox_Customer_Display_Bit_Rate = Make<QComboBox>(g, "ComboBox_Customer_Display_Bit_Rate");
        ComboBox_Customer_Display_Bit_Rate->setEditable(true);
        Edit_Customer_Display_Test_Text = Make<QLineEdit>(g, "Edit_Customer_Display_Test_Text");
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
        Make<QGroupBox>(Panel_Center1, "GroupBox_Barcode_Scale_Setup", QStringLiteral("电子条码称设置"));
    {
        QGroupBox* g = GroupBox_Barcode_Scale_Setup;
        auto* l = new QGridLayout(g);
        CheckBox_Enable_Barcode_Scale =
            Make<QCheckBox>(g, "CheckBox_Enable_Barcode_Scale", QStringLiteral("启用电子条码称"));
        BitBtn4 = bitBtn("BitBtn4", QStringLiteral("设置说明>>"), g);
        // Decides how the digits printed by the scale are read: as an amount in this mode, as a
        // quantity in the weight mode. That is why the length box below is labelled for both,
        // 金额/重量码位数.
        RadioButton_Money_Code_Mode =
            Make<QRadioButton>(g, "RadioButton_Money_Code_Mode", QStringLiteral("使用金额码模式"));
        RadioButton_Weight_Code_Mode =
            Make<QRadioButton>(g, "RadioButton_Weight_Code_Mode", QStringLiteral("使用重量码模式"));
        Edit_Identification_Code = Make<QLineEdit>(g, "Edit_Identification_Code");
        Edit_Barcode_Digits = Make<QLineEdit>(g, "Edit_Barcode_Digits");
        Edit_Money_Weight_Digits = Make<QLineEdit>(g, "Edit_Money_Weight_Digits");
        Edit_Integer_Digits = Make<QLineEdit>(g, "Edit_Integer_Digits");
        Edit_Decimal_Digits = Make<QLineEdit>(g, "Edit_Decimal_Digits");
        Edit_Random_Code_Digits = Make<QLineEdit>(g, "Edit_Random_Code_Digits");
        BitBtn_Test_Barcode_Scale = bitBtn("BitBtn_Test_Barcode_Scale", QStringLiteral("测试条码称"), g);
        // A label dressed up as a link. QLabel gives no clicked signal, so the click has to be
        // caught by the event filter installed at the end of this block; without that filter the
        // label would look like a link and do nothing.
        Label42 = Make<QLabel>(g, "Label42", QStringLiteral("电子称使用说明>>"));
        Label42->setCursor(Qt::PointingHandCursor);
        Label42->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
        l->addWidget(CheckBox_Enable_Barcode_Scale, 0, 0, 1, 2);
        l->addWidget(BitBtn4, 0, 3, Qt::AlignRight);
        l->addWidget(RadioButton_Money_Code_Mode, 1, 0, 1, 2);
        l->addWidget(RadioButton_Weight_Code_Mode, 1, 2, 1, 2);
        // Captions and boxes run in the same order, and it is also the order of the starting
        // values in wireFields.
        const QString captions[6] = {QStringLiteral("标识码："),     QStringLiteral("商品条码位数："),
                                     QStringLiteral("金额/重量码位数："), QStringLiteral("整数位数："),
                                     QStringLiteral("小数位数："),   QStringLiteral("随机码位数：")};
        QLineEdit* edits[6] = {Edit_Identification_Code, Edit_Barcode_Digits, Edit_Money_Weight_Digits,
                               Edit_Integer_Digits,      Edit_Decimal_Digits, Edit_Random_Code_Digits};
        // Two fields per row, each taking a caption column and a box column. For i = 3 the row is
        // 2 + 3 / 2 = 3, the caption goes to column 2 and the box to column 3. The six fields fill
        // rows 2 to 4, which leaves row 5 for the link and the test button; two more fields would
        // run into them.
        for (int i = 0; i < 6; ++i) {
            l->addWidget(label(captions[i], g), 2 + i / 2, (i % 2) * 2, Qt::AlignRight);
            edits[i]->setFixedWidth(60);
            l->addWidget(edits[i], 2 + i / 2, (i % 2) * 2 + 1);
        }
        l->addWidget(Label42, 5, 0, 1, 2);
        l->addWidget(BitBtn_Test_Barcode_Scale, 5, 3, Qt::AlignRight);
        Label42->installEventFilter(this);
    }

    // Printer and drawer share the upper row, display and scale the lower one. The groups of a row
    // get equal height and those of a column equal width from the grid.
    outer->addWidget(GroupBox_Printer_Setup, 0, 0);
    outer->addWidget(GroupBox_Cash_Drawer_Setup, 0, 1);
    outer->addWidget(GroupBox_Customer_Display_Setup, 1, 0);
    outer->addWidget(GroupBox_Barcode_Scale_Setup, 1, 1);
    Panel_Center1->adjustSize();
    scrollSetupsPage(TabSheet_Hardware, Panel_Center1);
    TabSheet_Hardware->installEventFilter(this);
}

// Two columns: the texts that make up the receipt on the left, the preview and the picture on the
// right. The controls are made first and laid out afterwards, so the order on screen is set by the
// addWidget calls and not by the order of creation.
void Tform_setups::buildReceiptPage()
{
    TabSheet_Receipt = Make<QWidget>(nullptr, "TabSheet_Receipt");
    PageControl1->addTab(TabSheet_Receipt, QStringLiteral("小票设置"));
    Panel_Center2 = Make<QWidget>(TabSheet_Receipt, "Panel_Center2");
    auto* l = new QGridLayout(Panel_Center2);
    // The lambda takes its parent from the member Panel_Center2 at the time of the call, so it may
    // be used only after the panel has been created. The size is fixed, and lines are not wrapped:
    // a long receipt line scrolls sideways, and what is seen as one line is one line of the text.
    auto memo = [this](const char* name, int width, int height) {
        auto* m = Make<QPlainTextEdit>(Panel_Center2, name);
        m->setFixedSize(width, height);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        return m;
    };
    Memo_Receipt_Title = memo("Memo_Receipt_Title", 340, 50);
    Memo_Receipt_Message = memo("Memo_Receipt_Message", 340, 50);
    // The memos' heights leave the whole page on a 1024 x 768 screen.
    Memo_Receipt_template = memo("Memo_Receipt_template", 340, 280);
    Memo_Receipt_template->setToolTip(QStringLiteral("可添加[条码]、[货号]、[单位]、[规格]等内容。"));
    // As wide as the template memo, so both can be compared line by line. It is read-only because
    // it shows a result; changes belong in the template.
    Memo_Print_Preview = memo("Memo_Print_Preview", 340, 350);
    Memo_Print_Preview->setReadOnly(true);
    Label36 = Make<QLabel>(Panel_Center2, "Label36", QStringLiteral("注意：请不要在小票标题中加中括号."));
    // A label serves as the picture's frame. The fixed size keeps the page from moving when a
    // picture of another size is put in or removed.
    Image1 = Make<QLabel>(Panel_Center2, "Image1");
    Image1->setFixedSize(160, 80);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setAlignment(Qt::AlignCenter);
    BitBtn5 = bitBtn("BitBtn5", QStringLiteral("添加图片"), Panel_Center2);
    BitBtn6 = bitBtn("BitBtn6", QStringLiteral("删除"), Panel_Center2);
    BitBtn7 = bitBtn("BitBtn7", QStringLiteral("更多选项(&M)"), Panel_Center2);
    BitBtn_Receipt_Preview = bitBtn("BitBtn_Receipt_Preview", QStringLiteral("小票预览(&V)"), Panel_Center2);
    BitBtn_Receipt_Print_Test = bitBtn("BitBtn_Receipt_Print_Test", QStringLiteral("打印预览(&P)"), Panel_Center2);
    BitBtn_Default_Template = bitBtn("BitBtn_Default_Template", QStringLiteral("恢复默认(&D)"), Panel_Center2);
    ProgressBar1 = Make<QProgressBar>(Panel_Center2, "ProgressBar1");
    // The bar counts in percent and stays hidden until there is something to report. Its text is
    // off because eight pixels of height leave no room for it.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setFixedHeight(8);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    CheckBox_Not_Zero_Receipt =
        Make<QCheckBox>(Panel_Center2, "CheckBox_Not_Zero_Receipt", QStringLiteral("小票上数量后不显示零"));

    auto* left = new QVBoxLayout;
    left->addWidget(label(QStringLiteral("小票标题："), Panel_Center2));
    left->addWidget(Memo_Receipt_Title);
    left->addWidget(Label36);
    left->addWidget(label(QStringLiteral("小票底部文本："), Panel_Center2));
    left->addWidget(Memo_Receipt_Message);
    left->addWidget(label(QStringLiteral("小票模板："), Panel_Center2));
    left->addWidget(Memo_Receipt_template);
    // These three act on the template, so they stand under it; the buttons for the picture and for
    // printing stand beside the picture on the right.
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
    // Hidden before the panel is sized, so the layout reserves no space for it. Its toggled signal
    // is still connected in wireFields, which means that setting it from code redraws the preview.
    CheckBox_Not_Zero_Receipt->setVisible(false);

    l->addLayout(left, 0, 0);
    l->addLayout(right, 0, 1);
    Panel_Center2->adjustSize();
    scrollSetupsPage(TabSheet_Receipt, Panel_Center2);
    TabSheet_Receipt->installEventFilter(this);
}

// Builds the till page in four rows: number, discount and points on top, then the member price,
// the sales options, and finally rounding next to formats. The choices stand in separate group
// boxes, which also keeps their radio buttons in separate exclusive sets.
void Tform_setups::buildCashierPage()
{
    TabSheet_Cashier = Make<QWidget>(nullptr, "TabSheet_Cashier");
    PageControl1->addTab(TabSheet_Cashier, QStringLiteral("收银台设置"));
    Panel_Center3 = Make<QWidget>(TabSheet_Cashier, "Panel_Center3");
    QWidget* p = Panel_Center3;
    auto* l = new QGridLayout(p);

    auto* head = new QGridLayout;
    // The till number and the points amount are made with kinds of their own and not as plain
    // text, unlike the format boxes at the bottom of the page.
    Edit_Cashier_ID = Make<QLineEdit>(p, "Edit_Cashier_ID", Value_Kind::Till_Number);
    ComboBox_Discount_Type = Make<QComboBox>(p, "ComboBox_Discount_Type");
    Edit_Money = Make<QLineEdit>(p, "Edit_Money", Value_Kind::Money);
    // The box stands in the middle of a sentence and has no caption that names it alone, so the
    // name to use when its value is refused is given here.
    Set_Box_Refusal_Name(Edit_Money, QStringLiteral("积分兑换金额"));
    Edit_Money->setFixedWidth(80);
    head->addWidget(label(QStringLiteral("收银台编号："), p), 0, 0, Qt::AlignRight);
    head->addWidget(Edit_Cashier_ID, 0, 1);
    head->addWidget(label(QStringLiteral("折扣模式："), p), 1, 0, Qt::AlignRight);
    head->addWidget(ComboBox_Discount_Type, 1, 1);
    // The row reads as a single sentence around the box: with 2 in it, "每消费 2 元可兑换1积分", one point
    // for every 2 yuan spent. The larger the number, the fewer points a customer gets.
    auto* points = new QHBoxLayout;
    points->addWidget(label(QStringLiteral("每消费"), p));
    points->addWidget(Edit_Money);
    points->addWidget(label(QStringLiteral("元可兑换1积分"), p));
    points->addStretch();
    head->addWidget(label(QStringLiteral("会员积分比："), p), 2, 0, Qt::AlignRight);
    head->addLayout(points, 2, 1);
    l->addLayout(head, 0, 0, 1, 2);

    GroupBox_Member_Price = Make<QGroupBox>(p, "GroupBox_Member_Price", QStringLiteral("会员价格模式："));
    {
        // The three buttons have the group box as parent, so exactly one price rule can be chosen
        // at a time.
        auto* g = new QHBoxLayout(GroupBox_Member_Price);
        RadioButton_SalesPriceAndDiscount = Make<QRadioButton>(GroupBox_Member_Price, "RadioButton_SalesPriceAndDiscount", QStringLiteral("零售价*会员折扣"));
        RadioButton_MemberPrice = Make<QRadioButton>(GroupBox_Member_Price, "RadioButton_MemberPrice", QStringLiteral("会员价"));
        RadioButton_SalesPrice = Make<QRadioButton>(GroupBox_Member_Price, "RadioButton_SalesPrice", QStringLiteral("零售价"));
        g->addWidget(RadioButton_SalesPriceAndDiscount);
        g->addWidget(RadioButton_MemberPrice);
        g->addWidget(RadioButton_SalesPrice);
    }
    l->addWidget(GroupBox_Member_Price, 1, 0, 1, 2);

    auto* options = new QGroupBox(QStringLiteral("销售选项："), p);
    {
        auto* g = new QGridLayout(options);
        struct Box { QCheckBox** target; const char* name; const char* caption; };
        // One entry per tick, holding the address of the member to fill, the object name and the
        // caption. The order is the order on the page, so an entry in the middle moves the later
        // ones. Mind the sense of the captions: most ticks allow or switch on something, but
        // CheckBox_XIU_GAI_RI_QI forbids changing the sales date when it is set.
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
        // Counts the entries to place them two to a row, left then right: the fourteen ticks fill
        // seven rows, and the fifth, i = 4, lands in row 2, column 0.
        int i = 0;
        for (const Box& b : boxes) {
            *b.target = Make<QCheckBox>(options, b.name, QString::fromUtf8(b.caption));
            g->addWidget(*b.target, i / 2, i % 2);
            ++i;
        }
    }
    l->addWidget(options, 2, 0, 1, 2);

    GroupBox_MO_LING = Make<QGroupBox>(p, "GroupBox_MO_LING", QStringLiteral("取整模式(按结账后生效)："));
    {
        auto* g = new QGridLayout(GroupBox_MO_LING);
        // The index is the mode number that wireFields hands to RadioButton_MO_LINGClick, so the
        // order may not be changed for looks. The first three round half up and the last three cut
        // off, each to fen, jiao and yuan. By these captions 12.67 becomes 12.7 in mode 1 and 12.6
        // in mode 4.
        const QString captions[6] = {QStringLiteral("四舍五入到分"), QStringLiteral("四舍五入到角"),
                                     QStringLiteral("四舍五入到元"), QStringLiteral("抹零取整到分"),
                                     QStringLiteral("抹零取整到角"), QStringLiteral("抹零取整到元")};
        for (int i = 0; i < 6; ++i) {
            RadioButton_MO_LING[i] = new QRadioButton(captions[i], GroupBox_MO_LING);
            RadioButton_MO_LING[i]->setObjectName(QStringLiteral("RadioButton_MO_LING%1").arg(i));
            // Three to a row, so each unit stands under itself: rounding to jiao (1) is directly
            // above cutting to jiao (4).
            g->addWidget(RadioButton_MO_LING[i], i / 3, i % 3);
        }
    }
    l->addWidget(GroupBox_MO_LING, 3, 0);

    GroupBox_Format = Make<QGroupBox>(p, "GroupBox_Format", QStringLiteral("字符串格式："));
    {
        auto* g = new QGridLayout(GroupBox_Format);
        // Here too the index is passed on, to RadioButton_formatcurrClick: 0 shows the number as
        // it is, 1 is the 百分位 format, 2 the one with thousands separators, 3 a format of the
        // user's own.
        const QString captions[4] = {QStringLiteral("原始显示"), QStringLiteral("百分位"), QStringLiteral("千分位"),
                                     QStringLiteral("自定义")};
        for (int i = 0; i < 4; ++i) {
            RadioButton_formatcurr[i] = new QRadioButton(captions[i], GroupBox_Format);
            RadioButton_formatcurr[i]->setObjectName(QStringLiteral("RadioButton_formatcurr%1").arg(i));
            g->addWidget(RadioButton_formatcurr[i], 0, i);
        }
        // The two boxes hold the format strings themselves, so the choice above and the text here
        // describe the same setting and have to be kept in agreement.
        Edit_FormatCurr = Make<QLineEdit>(GroupBox_Format, "Edit_FormatCurr");
        Edit_FormatCurr1 = Make<QLineEdit>(GroupBox_Format, "Edit_FormatCurr1");
        g->addWidget(label(QStringLiteral("货币格式："), GroupBox_Format), 1, 0, Qt::AlignRight);
        g->addWidget(Edit_FormatCurr, 1, 1);
        g->addWidget(label(QStringLiteral("数量格式："), GroupBox_Format), 1, 2, Qt::AlignRight);
        g->addWidget(Edit_FormatCurr1, 1, 3);
    }
    // Shares row 3 with the rounding group; the wider groups above span both columns.
    l->addWidget(GroupBox_Format, 3, 1);
    Panel_Center3->adjustSize();
    scrollSetupsPage(TabSheet_Cashier, Panel_Center3);
    TabSheet_Cashier->installEventFilter(this);
}

// Builds the tax page, which differs from the other four: it has its own layout instead of a
// scroll area, because the grid scrolls by itself and takes whatever height is left. The page also
// has its own save and cancel buttons, which wireFields connects to the same handlers as the ones
// at the bottom of the window.
void Tform_setups::buildTaxPage()
{
    TabSheet_Tax = Make<QWidget>(nullptr, "TabSheet_Tax");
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
    // The button is not put into the bar, and a child without a layout would appear in the page's
    // upper left corner, so it is hidden.
    SpeedButton_Menu_Item->hide();
    // The order of this list is the order on the bar. A new button has to be added here as well as
    // created above, or it will lie loose on the page.
    for (QToolButton* b : {SpeedButton_Add, SpeedButton_Edit, SpeedButton_Delete, SpeedButton_List, SpeedButton_First,
                           SpeedButton_Up, SpeedButton_Down, SpeedButton_Last, SpeedButton_All, SpeedButton_Search,
                           SpeedButton_Sort, SpeedButton_Import, SpeedButton_Export, SpeedButton_Print})
        bar->addWidget(b);
    bar->addStretch();
    l->addLayout(bar);

    // The query and the data source are no widgets and belong to the window, so they last as long
    // as it does, whatever happens to the page. This function only creates them and the grid; it
    // does not link them or open a table.
    ZQuery_SHUI_LV_BIAO = Make<TZQuery>(this, "ZQuery_SHUI_LV_BIAO");
    Datasource_SHUI_LV_BIAO = Make<TDataSource>(this, "Datasource_SHUI_LV_BIAO");
    DBGrid_SHUI_LV_BIAO = Make<TDBGrid>(TabSheet_Tax, "DBGrid_SHUI_LV_BIAO");
    // The stretch factor gives the grid the free height, while the toolbar and the foot keep
    // theirs.
    l->addWidget(DBGrid_SHUI_LV_BIAO, 1);

    auto* foot = new QHBoxLayout;
    // A small holder gives the two tax modes a parent of their own, which makes them an exclusive
    // pair even if other radio buttons are later added to the page.
    auto* modes = new QWidget(TabSheet_Tax);
    auto* modesLayout = new QHBoxLayout(modes);
    modesLayout->setContentsMargins(0, 0, 0, 0);
    RadioButton_Tax_mode0 = Make<QRadioButton>(modes, "RadioButton_Tax_mode0", QStringLiteral("accumulation mode"));
    RadioButton_Tax_Mode1 = Make<QRadioButton>(modes, "RadioButton_Tax_Mode1", QStringLiteral("accumulate mode"));
    modesLayout->addWidget(RadioButton_Tax_mode0);
    modesLayout->addWidget(RadioButton_Tax_Mode1);
    foot->addWidget(modes);
    foot->addStretch();
    BitBtn_OK1 = bitBtn("BitBtn_OK1", QStringLiteral("保存"), TabSheet_Tax);
    BitBtn_Cancel1 = bitBtn("BitBtn_Cancel1", QStringLiteral("取消"), TabSheet_Tax);
    foot->addWidget(BitBtn_OK1);
    foot->addWidget(BitBtn_Cancel1);
    l->addLayout(foot);

    // The sort menu opens from the toolbar button, the other one from a right click on the grid.
    // Sorting is reachable from both, which is why the grid's menu has its own submenu,
    // MenuItem_Sort, further down.
    PopupMenu_Sort = Make<QMenu>(this, "PopupMenu_Sort");
    PopupMenu_DBGrid = Make<QMenu>(this, "PopupMenu_DBGrid");
    // The menu is passed as parent as well as being given the action, because addAction with a
    // ready action does not take ownership. The position in the menu follows the addAction calls.
    MenuItem_Add = Make<QAction>(PopupMenu_DBGrid, "MenuItem_Add", QStringLiteral("新增"));
    PopupMenu_DBGrid->addAction(MenuItem_Add);
    MenuItem_Edit = Make<QAction>(PopupMenu_DBGrid, "MenuItem_Edit", QStringLiteral("编辑"));
    PopupMenu_DBGrid->addAction(MenuItem_Edit);
    MenuItem_Delete = Make<QAction>(PopupMenu_DBGrid, "MenuItem_Delete", QStringLiteral("删除"));
    PopupMenu_DBGrid->addAction(MenuItem_Delete);
    PopupMenu_DBGrid->addSeparator();
    MenuItem_Show_All = Make<QAction>(PopupMenu_DBGrid, "MenuItem_Show_All", QStringLiteral("显示所有"));
    PopupMenu_DBGrid->addAction(MenuItem_Show_All);
    MenuItem_Search = Make<QAction>(PopupMenu_DBGrid, "MenuItem_Search", QStringLiteral("查找"));
    PopupMenu_DBGrid->addAction(MenuItem_Search);
    MenuItem_Sort = Make<QMenu>(PopupMenu_DBGrid, "MenuItem_Sort", QStringLiteral("排序"));
    PopupMenu_DBGrid->addMenu(MenuItem_Sort);
    // With this policy the grid shows no menu by itself and sends customContextMenuRequested
    // instead; without it the connection below would never fire.
    DBGrid_SHUI_LV_BIAO->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the point comes in the coordinates of its viewport, so the viewport has
    // to do the mapping. Mapped through the grid itself, the menu would open shifted by the frame
    // and the headers.
    connect(DBGrid_SHUI_LV_BIAO, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu_DBGrid->popup(DBGrid_SHUI_LV_BIAO->viewport()->mapToGlobal(at)); });
}

// --- hints and field wiring -------------------------------------------------------------

void Tform_setups::watch(QWidget* control, const QString& hint, bool colours, bool enterMoves)
{
    // The first control to be watched sets up the status line, later ones reuse it. The first
    // callback shows a hint in panel 1, the second puts back the prefix and the resting text. Both
    // write to the panels made in buildWindow, so no control may be watched before those exist.
    if (!Hints) {
        Use_Status_Line([this](const QString& text) { Set_Status_Text(1, text); },
                        [this] {
                            // Prefix and resting text are read through Look() whenever the line is
                            // reset, not stored once, so a change there shows at the next reset.
                            Set_Status_Text(0, Look().Status_Hint_Prefix);
                            Set_Status_Text(1, Look().Status_Default_Text);
                        });
        Hints->Set_Follow_Mouse_Moves(true);
    }
    Set_Hint(control, hint);
    // Leaving the money format keeps its hint; leaving the receipt title or
    // the identification code runs their own handlers.
    if (control == Edit_FormatCurr || control == Memo_Receipt_Title || control == Edit_Identification_Code)
        Hints->Keep_On_Leave(control);
    // Edit_FormatCurr keeps its colour when entered (the window's filter
    // gives it the normal one when left).
    if (colours && control == Edit_FormatCurr) m_colourControls << control;
    else if (colours) Use_Focus_Colors({control});
    // Adds without looking for duplicates, so a control should be watched once. The loop at the
    // end of wireFields does check the list, because it meets controls that have already been
    // through here.
    if (enterMoves) m_enterControls << control;
    // Done for every watched control, with or without colours and Enter, since the window's own
    // filter also serves the controls treated specially above.
    control->installEventFilter(this);
}

// Gives the controls their starting values, connects the handlers and registers the hints, in that
// order. The values come first so that setting them does not run the handlers connected below. The
// function needs every page to be built and should run once: a second run would connect each
// handler again and list the combo entries twice.
void Tform_setups::wireFields()
{
    // Initial values (those of a machine without per-machine files).
    const QString scaleDefaults[6] = {QStringLiteral("88"), QStringLiteral("5"), QStringLiteral("5"),
                                      QStringLiteral("3"),  QStringLiteral("2"), QStringLiteral("1")};
    QLineEdit* scaleEdits[6] = {Edit_Identification_Code, Edit_Barcode_Digits, Edit_Money_Weight_Digits,
                                Edit_Integer_Digits,      Edit_Decimal_Digits, Edit_Random_Code_Digits};
    // The starting values fit together: 3 whole and 2 decimal digits make up the 5 of the amount,
    // and the 2 digits of 88 plus 5 for the item, 5 for the amount and 1 at the end make 13, the
    // length of an EAN-13 code. Changing one length usually means changing another.
    for (int i = 0; i < 6; ++i) scaleEdits[i]->setText(scaleDefaults[i]);
    RadioButton_Money_Code_Mode->setChecked(true);
    // COM ports come first because the box starts at COM1. The empty entry at the end lets the
    // user choose no port at all.
    ComboBox_Customer_Display_Port->addItems(portNames(false) << QString());
    ComboBox_Customer_Display_Port->setEditText(QStringLiteral("COM1"));
    ComboBox_Customer_Display_Bit_Rate->addItems({QStringLiteral("2400"), QStringLiteral("3600"), QStringLiteral("4800"),
                                                  QStringLiteral("9600"), QStringLiteral("19200")});
    // Filling an empty combo makes its first entry current, which would show 2400; this clears the
    // text again, so the box starts without a rate.
    ComboBox_Customer_Display_Bit_Rate->setEditText(QString());
    Edit_Customer_Display_Test_Text->setText(QStringLiteral("100.00"));
    // Printer and drawer get the same list with the parallel ports in front, so that LPT1, the
    // starting value, is also the first entry.
    for (QComboBox* c : {ComboBox_Printer_Port, ComboBox_Cash_Drawer_Port}) {
        c->addItems(portNames(true));
        c->setEditText(QStringLiteral("LPT1"));
    }
    // These five codes are used three times: for both rows of command boxes and again for the
    // hints that quote the default, so a change here is carried through to all of them.
    const QString commands[5] = {QStringLiteral("27"), QStringLiteral("112"), QStringLiteral("0"), QStringLiteral("60"),
                                 QStringLiteral("255")};
    for (int i = 0; i < 5; ++i) {
        Edit_Cash_Drawer_Command[i]->setText(commands[i]);
        // Read-only stops typing but not setText, so stored commands can still be loaded into the
        // boxes.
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
    // Sets the first rounding mode while nothing listens yet, so RadioButton_MO_LINGClick does not
    // run for it.
    RadioButton_MO_LING[0]->setChecked(true);
    // Chooses format 1 without running its handler, which is connected further down. The two
    // format boxes are therefore filled by hand in the next lines, so that choice and text agree
    // from the start.
    RadioButton_formatcurr[1]->setChecked(true);
    Edit_FormatCurr->setText(QStringLiteral("0.00"));
    Edit_FormatCurr1->setText(QStringLiteral("0.00"));
    RadioButton_Tax_mode0->setChecked(true);
    // The position in the list, 0 or 1, is what tells the modes apart. The same rate means
    // opposite things in them: for a price of 100 and a rate of 0.2, mode one gives 100 - 100 *
    // 0.2 = 80, mode two gives 100 * 0.2 = 20. To get 80 in mode two the rate must be 0.8.
    ComboBox_Discount_Type->addItems({QStringLiteral("模式一：售价=原价－原价*折扣率"), QStringLiteral("模式二：售价=原价*折扣率")});

    // Section buttons and the bottom buttons.
    connect(SpeedButton_Company_Info, &QToolButton::clicked, this, [this] { SpeedButton_Company_InfoClick(); });
    connect(SpeedButton_HardWare_Set, &QToolButton::clicked, this, [this] { SpeedButton_HardWare_SetClick(); });
    connect(SpeedButton_Receipt_Set, &QToolButton::clicked, this, [this] { SpeedButton_Receipt_SetClick(); });
    connect(SpeedButton_Cashier_Set, &QToolButton::clicked, this, [this] { SpeedButton_Cashier_SetClick(); });
    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); }, this);
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    connect(BitBtn_Default, &QPushButton::clicked, this, [this] { BitBtn_DefaultClick(); });
    Keep_Button(BitBtn_OK1, [this] { BitBtn_OKClick(); }, this);   // every page is kept
    // The tax page's cancel button closes through the same handler as the one at the bottom, so it
    // concerns the whole window and not just the tax rates.
    connect(BitBtn_Cancel1, &QPushButton::clicked, this, [this] { BitBtn_CancelClick(); });
    // Connected after the tabs were added and comes for every later change of page, by a click on
    // a tab as well as from code. The section buttons need no extra call of PageControl1Change
    // when they switch pages.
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
    // The activated signal comes when the user picks an entry, not when code changes the text or
    // the index, so loading stored settings does not run these three handlers.
    connect(ComboBox_Printer_Name, &QComboBox::activated, this, [this](int i) { ComboBox_Printer_NameSelect(i); });
    connect(ComboBox_Customer_Display_Port, &QComboBox::activated, this, [this] { ComboBox_Customer_Display_PortSelect(); });
    connect(ComboBox_Customer_Display_Bit_Rate, &QComboBox::activated, this,
            [this] { ComboBox_Customer_Display_Bit_RateSelect(); });
    // The help topics are numbered from 1 in the order of the groups: printer 1, drawer 2, display
    // 3, scale 4. The lambda copies i, as the loop variable no longer exists when a button is
    // clicked.
    QPushButton* helps[4] = {BitBtn1, BitBtn2, BitBtn3, BitBtn4};
    for (int i = 0; i < 4; ++i) connect(helps[i], &QPushButton::clicked, this, [this, i] { Help_Click(i + 1); });

    // Receipt page.
    connect(BitBtn_Receipt_Preview, &QPushButton::clicked, this, [this] { BitBtn_Receipt_PreviewClick(); });
    connect(BitBtn_Receipt_Print_Test, &QPushButton::clicked, this, [this] { BitBtn_Receipt_Print_TestClick(); });
    connect(BitBtn_Default_Template, &QPushButton::clicked, this, [this] { BitBtn_Default_TemplateClick(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    // Goes through the button's click instead of calling the handler, so nothing happens while the
    // preview button is disabled.
    connect(CheckBox_Not_Zero_Receipt, &QCheckBox::toggled, this, [this] { BitBtn_Receipt_Preview->click(); });

    // Till page.
    for (int i = 0; i < 6; ++i)
        connect(RadioButton_MO_LING[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of choice sends toggled twice, once from the button switched off and once
            // from the one switched on. Going from mode 0 to mode 4 would run the handler for
            // both; the test lets just RadioButton_MO_LINGClick(4) through.
            if (on) RadioButton_MO_LINGClick(i);
        });
    for (int i = 0; i < 4; ++i)
        connect(RadioButton_formatcurr[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // The same test for the formats. As toggled also comes from setChecked, loading a
            // stored choice runs the handler too, if it changes the current one.
            if (on) RadioButton_formatcurrClick(i);
        });
    // textChanged also reports text set by code, unlike textEdited, so these two handlers run when
    // a format is loaded or filled in, not just while typing. setText with the text already there
    // sends nothing, which ends a chain of handlers writing the same value.
    connect(Edit_FormatCurr, &QLineEdit::textChanged, this, [this] { Edit_FormatCurrChange(); });
    connect(Edit_FormatCurr1, &QLineEdit::textChanged, this, [this] { Edit_FormatCurr1Change(); });
    // Despite the names ending in Click, these three run on every change of the tick, including
    // one made by setChecked.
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
    // Opens the menu with its corner at the lower left corner of the button, the point (0, height)
    // in the button's own coordinates. PopupMenu_Sort is looked up at the click, so entries added
    // to it after this point are shown.
    connect(SpeedButton_Sort, &QToolButton::clicked, this, [this] {
        PopupMenu_Sort->popup(SpeedButton_Sort->mapToGlobal(QPoint(0, SpeedButton_Sort->height())));
    });

    // Status-bar hints, focus colours and Enter to the next control.
    struct Hint { QWidget* control; QString text; };
    // The boxes that get a hint together with the default flags of watch. Edit_Company_Name,
    // Edit_Company_Website and Edit_Cashier_ID spell out their own key advice, because TAB_HINT
    // would not fit the first or last box of a page; the others have it appended.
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
        {ComboBox_Printer_Name, QStringLiteral("在此选择小票打印机，请首先在系统中添加打印机。") + TAB_HINT},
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
    // when left.
    watch(Edit_FormatCurr, QStringLiteral("在此输入货币显示格式，默认为0.00；千分位格式为#,##0.00。") + TAB_HINT);
    // The hint quotes the default of its position: i = 1 gives 默认112. The argument is filled in
    // before TAB_HINT is appended, so nothing in that shared text is taken for a placeholder. Both
    // rows of boxes have the same defaults and share the hint.
    for (int i = 0; i < 5; ++i) {
        const QString hint = QStringLiteral("在输入开钱箱命令代码，默认%1。").arg(commands[i]) + TAB_HINT;
        watch(Edit_Cash_Drawer_Command[i], hint);
        watch(Edit_Cash_Drawer_Port_Command[i], hint);
    }

    // Controls without focus colours. The list mixes buttons, ticks, choices and memos, and the
    // type of each decides whether Enter moves on from it: in the memos Enter must remain a line
    // break, and on a push button it has to press the button.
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
        {RadioButton_Open_Cash_Drawer_By_Driver, QStringLiteral("点击选中此按钮，通过所选打印机打开钱箱。") + TAB_HINT},
        {RadioButton_Open_Cash_Drawer_By_Port, QStringLiteral("点击选中此按钮，以端口方式开钱箱。端口对应的设备文件可在Privates/ports.ini中指定。") + TAB_HINT},
        {RadioButton_Print_By_Driver, QStringLiteral("点击选中此按钮，用系统打印机打印小票，请首先在系统中添加打印机。") + TAB_HINT},
        {RadioButton_Print_By_Port, QStringLiteral("点击选中此按钮，以端口打印方式打印小票，小票直接写入端口对应的设备文件(可在Privates/ports.ini中指定)。") + TAB_HINT},
        {SpeedButton_Company_Info, QStringLiteral("点击此按钮，设置店铺信息(名称、城市、省份、国家、地址、电话、邮编、网址等)。快捷键：Alt+C。")},
        {SpeedButton_HardWare_Set, QStringLiteral("点击此按钮，设置硬件信息(打印机、钱箱、顾客显示屏、电子条码称)。快捷键：Alt+H。")},
        {SpeedButton_Receipt_Set, QStringLiteral("点击此按钮，设置小票信息(小票标题、小票底部文本、小票模板)。快捷键：Alt+R。")},
        {SpeedButton_Cashier_Set, QStringLiteral("点击此按钮，设置收银台信息(收银台编号、折扣模式、会员价格模式、会员积分比、商品数量累积、结账后打印小票、开钱箱等)。快捷键：Alt+T。")},
    };
    // Enter on a tick or a choice walks on as in a box; on a button it clicks.
    for (const Hint& h : others)
        watch(h.control, h.text, false, qobject_cast<QCheckBox*>(h.control) || qobject_cast<QRadioButton*>(h.control));
    // In a QPlainTextEdit the mouse events arrive at the viewport and not at the memo, so the
    // filter that watch put on the memo itself would miss them.
    Memo_Receipt_Title->viewport()->installEventFilter(this);
    // Every tick and choice of the pages is on the Enter road, as the boxes are.
    for (QAbstractButton* b : PageControl1->findChildren<QAbstractButton*>())
        if ((qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) && !m_enterControls.contains(b)) {
            // Reached by ticks and choices that have no hint and so never went through watch, such
            // as CheckBox_ShowSalesList or the rounding modes. The search starts at PageControl1
            // and goes down through the scroll areas, so a new tick on any page is picked up
            // without being listed here.
            m_enterControls << b;
            // The entry in the list has no effect alone: the window must also receive the
            // control's key events, which is what watch does for the controls that have a hint.
            b->installEventFilter(this);
        }
}

// --- creation steps -------------------------------------------------------------------------
