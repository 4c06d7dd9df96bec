// The settings window: creation, the values of its pages, loading and saving
// them, its status bar, keys and events. Its other features live beside it:
// setups_layout.cpp (widget tree and wiring), setups_commands.cpp (pages and
// boxes), setups_devices.cpp (device tests and the receipt preview) and
// setups_taxes.cpp (the tax list).
#include "devices/unit_setups.h"
#include "widgets/window_fill.h"
#include "widgets/window_reads.h"
#include "core/user_texts.h"
#include "core/scale_layout.h"

#include "devices/tax_dialog_link.h"
#include "devices/cash_drawer.h"
#include "devices/customer_display.h"
#include "devices/receipt_composer.h"
#include "devices/receipt_printing.h"
#include "devices/setups_window_helpers.h"
#include "core/csv.h"
#include "core/dialogs.h"
#include "widgets/box_kinds.h"
#include "widgets/database_wait.h"
#include "core/document.h"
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

#include <QAction>
#include <memory>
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

Tform_setups* form_setups = nullptr;
CORVANE_MODULE_WINDOW(Tform_setups, form_setups, Setups_Entries)

void Set_Setups_Printer_Query(std::function<Installed_Printers()> query) { printerQuery() = std::move(query); }

// --- the scale-barcode layout test -------------------------------------------------

Scale_Layout_Check Check_Scale_Layout(const QString& identificationCode, const QString& barcodeDigits,
                                      const QString& moneyWeightDigits, const QString& integerDigits,
                                      const QString& decimalDigits, const QString& randomCodeDigits)
{
    // Works out how many characters a test barcode must have. With identification code "21", 5
    // item digits, 5 value digits split 3 + 2, and 1 random digit, the total is 2 + 5 + 5 + 1 =
    // 13, and the prompt asks for a 13-character barcode beginning with "21". A filled refusal
    // means the layout was turned down, and total and prompt have not been worked out.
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
    // Integer and decimal digits divide the value part rather than adding to it, so they must sum
    // to it exactly; this is also why the total below leaves them out.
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
    // The order here decides which count each n[i] holds, and Scale_Layout_Fits receives them in
    // the same order; change both together.
    const QString* texts[5] = {&barcodeDigits, &moneyWeightDigits, &integerDigits, &decimalDigits, &randomCodeDigits};
    bool fits = true;
    for (int i = 0; i < 5; ++i) {
        const QString t = texts[i]->trimmed();
        if (t.isEmpty()) continue;
        bool ok = false;
        n[i] = t.toLongLong(&ok);
        if (!ok) fits = false;
    }
    // An empty string means the layout is accepted. Unreadable numbers and a layout that does not
    // fit share the one message below, which names both limits.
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
    // Starts as false and turns true only after a full split, so the caller can tell the result
    // lines from a refusal text. A blank answer gives an empty string with ok still false.
    if (ok) *ok = false;
    QString code = answer;
    // Removes spaces inside the code as well, so a barcode typed in groups is accepted; trimmed()
    // then takes off other white space at the ends, such as a line break.
    code.remove(QLatin1Char(' '));
    code = code.trimmed();
    if (code.isEmpty()) return QString();
    const QString flag = identificationCode.trimmed();
    // The total is a minimum: a longer code passes, and the characters after the last part are
    // ignored.
    if (code.length() < total) return QStringLiteral("条码位数至少为：") + QString::number(total) + QStringLiteral("位。");
    if (code.left(flag.length()) != flag) return QStringLiteral("条码必须以") + flag + QStringLiteral("开头。");
    // Example with flag "21", item 5, value 5, integer 3, decimal 2, random 1 and answer
    // 2112345012506: the item is 12345, the value 01250 with integer part 012 and decimal part 50,
    // and the random digit 6. The test for count <= 0 is needed because mid() takes a count of -1
    // as "up to the end".
    auto part = [&code](int from, int count) { return count <= 0 ? QString() : code.mid(from, count); };
    const int f = int(flag.length());
    // A negative count is treated as 0 here, so it cannot pull the start of the following parts to
    // the left.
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
    // The order matters: FormCreate binds the tax query and reads the controls, so the widget tree
    // and its wiring must be in place before it runs.
    form_setups = this;
    buildWindow();
    wireFields();
    FormCreate();
}

Tform_setups::~Tform_setups()
{
    if (form_setups == this) form_setups = nullptr;
}

void Tform_setups::Show_Setups_Page(int pageIndex)
{
    if (Module_Is_New()) setWindowTitle(QStringLiteral("系统设置"));
    // The position in this array is the page number callers pass: 0 is the company page, 4 the tax
    // page. All pages are hidden first, so a number outside 0 to 4 leaves none chosen.
    QWidget* pages[] = {TabSheet_Company, TabSheet_Hardware, TabSheet_Receipt, TabSheet_Cashier, TabSheet_Tax};
    Hide_All_Pages();
    if (pageIndex >= 0 && pageIndex < 5) Show_Page(pages[pageIndex]);
}

Tform_setups* Open_Setups_Window(int pageIndex)
{
    // An existing window is reused, so FormCreate does not run again and only the page changes. A
    // new one registers itself in form_setups from its constructor.
    Tform_setups* f = form_setups ? form_setups : new Tform_setups;
    f->Show_Setups_Page(pageIndex);
    f->Set_Opened();
    f->Bring_Forward();
    return f;
}

void Tform_setups::FormCreate()
{
    // The tax list, sorted by ID.
    Datasource_SHUI_LV_BIAO->SetDataSet(ZQuery_SHUI_LV_BIAO);
    DBGrid_SHUI_LV_BIAO->SetDataSource(Datasource_SHUI_LV_BIAO);
    DBGrid_SHUI_LV_BIAO->SetRowSelect(true);
    frDBDataSet_SHUI_LV_BIAO.setDataSource(Datasource_SHUI_LV_BIAO);
    // The handlers are attached before the query is opened below; otherwise the first opening
    // would pass without them.
    ZQuery_SHUI_LV_BIAO->AfterOpen = [this](TDataSet&) { ZQuery_SHUI_LV_BIAOAfterOpen(); };
    Datasource_SHUI_LV_BIAO->OnDataChange = [this](TDataSource&) { Setup_Grid_Columns(); };
    DBGrid_SHUI_LV_BIAO->OnDblClick = [this](TDBGrid&) { SpeedButton_EditClick(); };
    // Guarded separately from the settings below, so an error caught while the tax list is being
    // opened does not stop the settings from loading.
    runGuarded([this] {
        ZQuery_SHUI_LV_BIAO->Close();
        ZQuery_SHUI_LV_BIAO->SetSQL(QStringLiteral("Select * from SHUI_LV_BIAO"));
        ZQuery_SHUI_LV_BIAO->SetSortedFields(QStringLiteral("ID"));
        ZQuery_SHUI_LV_BIAO->SetSortType(stAscending);
        // A few rows, read off the window's thread as it opens.
        Open_And_Fill(this, ZQuery_SHUI_LV_BIAO);
    });
    Setup_Grid_Columns();

    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet_Tax), false);
    Hide_All_Tabs(PageControl1);
    DBGrid_SHUI_LV_BIAO->installEventFilter(this);

    // The settings read off the window's thread with its opening; what
    // follows needs them in the controls.
    auto values = std::make_shared<Setups_Values>(Values());
    // The reading may still be running when FormCreate returns. The inner lambdas therefore
    // capture copies and a shared pointer, never references to locals. The printers and the server
    // flag are fetched here, before the work leaves the window's thread, and values begins as a
    // copy of what the controls show.
    runGuarded([&] {
        const Installed_Printers printers = Prepare_Settings_Load();
        Read_And_Fill(
            this,
            [values, printers, server = Is_Local_Server()](Connection& c) { Load_Setups_Values(c, *values, printers, server); },
            [this, values] {
                // Comes first because the next steps read the controls: the device groups follow
                // their check boxes and the preview is pressed only once the receipt texts are in
                // place.
                Set_Values(*values);
                enableDeviceGroups();
                BitBtn_Receipt_Preview->click();
                // This box is not part of Setups_Values; it mirrors the main window's menu item,
                // and later changes arrive through Main_Option_Changed.
                if (Main_Window() && Main_Window()->Link_MenuItem_YOU_XIAO_QI())
                    CheckBox_YOU_XIAO_QI->setChecked(Main_Window()->Link_MenuItem_YOU_XIAO_QI()->isChecked());
                showZeroOnDisplay();
                // Set last, so it is true only once the loaded values are in the controls; a load
                // that fails leaves it false.
                m_created = true;
            });
    });
}

void Tform_setups::enableDeviceGroups()
{
    // setChecked emits no clicked signal, so after values are loaded the handler shared by the
    // four boxes is called for each of them by hand.
    for (QCheckBox* box : {CheckBox_Enable_Printer, CheckBox_Enable_Cash_Drawer, CheckBox_Enable_Customer_Display,
                           CheckBox_Enable_Barcode_Scale})
        CheckBox_Enable_PrinterClick(box);
}

void Tform_setups::showZeroOnDisplay()
{
    // Port and baud rate come from Settings(), the settings in force, and not from the boxes,
    // whose contents may not have been saved yet.
    Customer_Display_Show(Settings().Display_Port, Format_Money(moneyMask(), Currency()), Lamp_Total, Settings().Display_Baud);
}

void Tform_setups::fillPrinterLists(bool keepText)
{
    m_printers = installedPrinters();
    for (QComboBox* c : {ComboBox_Printer_Name, ComboBox_Cash_Drawer_Printer_Name}) {
        // Clearing the list also empties the edit text, and adding items to an empty box selects
        // the first one. Without saving and restoring the text, a typed printer name would
        // silently become the first printer listed; that is what happens when keepText is false.
        const QString text = c->currentText();
        c->clear();
        c->addItems(m_printers->names);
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
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so exclusivity is
    // lifted for the moment and then put back as it was. The group may end up with no button on.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

Setups_Values Tform_setups::Values() const
{
    // Collects the controls as they stand, without checking them; Save_All does the checking. It
    // reads widgets, so it has to run on the window's thread, and background work gets the
    // returned copy.
    Setups_Values v;
    QLineEdit* company[10] = {Edit_Company_Name,    Edit_Company_Address, Edit_Company_City,  Edit_Company_State,
                              Edit_Company_Country, Edit_Company_Zip,     Edit_Company_Phone, Edit_Company_Fax,
                              Edit_Company_Email,   Edit_Company_Website};
    // The array index is the link to v.company: Set_Values lists the same ten boxes in the same
    // order, and a change in one list must be made in the other.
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
    // -1 stands for "no button on". The same marker is used for the member price and tax modes
    // below, and Set_Values treats it differently for each kind.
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
    // setEditText keeps a name that is not among the installed printers, so a saved printer that
    // is missing at the moment stays visible and is not replaced by another.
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
    // Prepare_Settings_Load must have filled the list before this, since the index is checked
    // against its length. With its two entries, 0 and 1 are accepted; 2 becomes -1, which leaves
    // nothing selected.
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
    // Any other number, such as the -1 from Values, leaves the buttons as they are; the tax mode
    // below behaves the same way.
    if (v.memberPriceMode == 0) setRadio(RadioButton_SalesPriceAndDiscount, true);
    else if (v.memberPriceMode == 1) setRadio(RadioButton_MemberPrice, true);
    else if (v.memberPriceMode == 2) setRadio(RadioButton_SalesPrice, true);
    if (v.taxMode == 0) setRadio(RadioButton_Tax_mode0, true);
    else if (v.taxMode == 1) setRadio(RadioButton_Tax_Mode1, true);

    Memo_Receipt_template->setPlainText(v.receiptTemplate);
    Memo_Receipt_Title->setPlainText(v.receiptTitle);
    Memo_Receipt_Message->setPlainText(v.receiptMessage);

    // Unlike the modes above, a rounding mode outside 0 to 5 falls back to 0. That keeps the array
    // index in range and means one rounding button is always on after a load.
    const int mode = v.roundingMode >= 0 && v.roundingMode <= 5 ? v.roundingMode : 0;
    setRadio(RadioButton_MO_LING[mode], true);
}

// Does the part of a load that touches widgets, so it runs on the window's thread before the
// database is read. The list stays in m_printers for Save_All, while the caller gets a copy to
// hand to the reading thread.
Installed_Printers Tform_setups::Prepare_Settings_Load()
{
    m_printers = installedPrinters();
    const Installed_Printers printers = *m_printers;
    for (QComboBox* c : {ComboBox_Printer_Name, ComboBox_Cash_Drawer_Printer_Name}) {
        const QString text = c->currentText();
        c->clear();
        c->addItems(printers.names);
        c->setEditText(text);
    }
    ComboBox_Discount_Type->clear();
    ComboBox_Discount_Type->addItems({QStringLiteral("模式一：售价=原价－原价*折扣率"), QStringLiteral("模式二：售价=原价*折扣率")});
    return printers;
}

void Tform_setups::Load_Settings()
{
    // Taken before Prepare_Settings_Load, which refills the discount list and thereby resets its
    // selected index.
    auto v = std::make_shared<Setups_Values>(Values());
    const Installed_Printers printers = Prepare_Settings_Load();
    // Off the window's thread; given up, the controls stay as they were.
    if (!Read_Waiting(this, [v, printers, server = Is_Local_Server()](Connection& c) {
            Load_Setups_Values(c, *v, printers, server);
        }))
        Abort();
    // Reached only when the read has finished; otherwise Abort() has already left the method, so
    // callers run it inside runGuarded.
    Set_Values(*v);
}

void Tform_setups::Save_Server_Settings()
{
    // All tables or none, off the window's thread; given up, nothing more
    // is saved (the road said so).
    if (!Run_Write_Waiting([v = Values(), server = Is_Local_Server()](Connection& c) {
            // The leading :: picks the free function of the same name; without it the call would
            // mean this method. The values were copied into v on the window's thread, so nothing
            // here reads a control.
            Write_Document(c, [&] { ::Save_Server_Settings(c, v, server); });
        }))
        Abort();
}

void Tform_setups::Save_Local_Settings() { ::Save_Local_Settings(Values(), Is_Local_Server()); }

// Runs work and turns its exceptions into a result: true when it ran to its end, false when it was
// given up or failed. Callers use the result to decide whether to go on or to report success.
bool Tform_setups::runGuarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const EAbort&) {
        // Work given up through Abort() ends here without a message box; only the false result
        // tells the caller.
        return false;
    } catch (const std::exception& e) {
        Show_Message(User_Error_Text(e), QString(), DialogIcon::Error);
        return false;
    }
}

bool Tform_setups::Save_All()
{
    // The checks can show messages and the save waits for the database; a second End or a close in
    // that time would start another save. It is turned away here with false, so every way out
    // below must reset m_saving.
    if (m_saving) return false;
    // The checks that also run when their box is left: a save by key (End)
    // or by OK never stores what they refuse.
    m_saving = true;
    // The first refusal ends the test, so the identification code is looked at only when the
    // receipt title has passed.
    if (!Memo_Receipt_TitleExit() || !Edit_Identification_CodeMouseLeave()) {
        m_saving = false;
        return false;
    }
    const QString scaleRefusal =
        Scale_Digits_Refusal(Edit_Identification_Code->text(), Edit_Barcode_Digits->text(),
                             Edit_Money_Weight_Digits->text(), Edit_Integer_Digits->text(),
                             Edit_Decimal_Digits->text(), Edit_Random_Code_Digits->text());
    if (!scaleRefusal.isEmpty()) {
        // The message is shown while m_saving is still true, so a save asked for while it is open
        // is turned away too.
        Show_Message(scaleRefusal);
        m_saving = false;
        return false;
    }
    // A value its box's kind refuses (a shop name or till number that is a
    // barcode) and a text longer than its settings column are named before
    // anything is stored.
    if (!Check_Box_Values(this) || !Check_Text_Columns(Shared_Connection(), this)) {
        m_saving = false;
        return false;
    }
    const bool ok = runGuarded([this] {
        // The server part goes first: if it fails or is given up, the exception skips the local
        // settings and the reloading of the global ones, and runGuarded returns false.
        Save_Server_Settings();
        Save_Local_Settings();
        // The printer names saved are checked against the printers listed.
        if (m_printers) Load_Global_Settings(Shared_Connection(), *m_printers);
        else Load_Global_Settings();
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
    if (!Ask_Yes_No(QStringLiteral("确认要加载恢复服务器统一设置吗 ？"), QStringLiteral("确认"), DialogDefault::No)) return;
    // The local files are removed before the load, so that it cannot take this till's own values
    // from them.
    Delete_Local_Settings_Files();
    if (!runGuarded([this] { Load_Settings(); })) return;
    // The same follow-up as after the first load: Set_Values changes the boxes but neither the
    // state of the device groups nor the preview.
    enableDeviceGroups();
    BitBtn_Receipt_Preview->click();
    Show_Message(QStringLiteral("服务器统一默认设置恢复成功！"));
}

void Tform_setups::BitBtn_Default_TemplateClick()
{
    // Read, and stored first when there is none yet, off the window's thread.
    auto kept = std::make_shared<std::optional<QString>>();
    if (!runGuarded([&] {
            if (!Run_Write_Waiting([kept, text = Memo_Receipt_template->toPlainText()](Connection& c) {
                    *kept = Stored_Default_Template(c);
                    // On first use there is no default yet, so the template now in the box becomes
                    // the default. It is then read back, so that kept holds what the database
                    // returns.
                    if (!*kept) {
                        Store_Default_Template(c, text);
                        *kept = Stored_Default_Template(c);
                    }
                }))
                Abort();
        }))
        return;
    const std::optional<QString> stored = *kept;
    // Asked after the step above, so answering No leaves the box alone, but a default stored for
    // the first time stays stored.
    if (!Ask_Yes_No(QStringLiteral("确认要恢复加载默认小票模板吗 ？"), QStringLiteral("确认"), DialogDefault::No)) return;
    // No value and an empty value are both refused, so the template being edited is not replaced
    // by nothing.
    if (!stored || stored->isEmpty()) {
        Show_Message(QStringLiteral("默认小票模板为空，不能加载。"));
        return;
    }
    Memo_Receipt_template->setPlainText(Memo_Text_Of(*stored));
}

void Tform_setups::Save_Default_Template()
{
    if (!Ask_Yes_No(QStringLiteral("保存当前模板为默认模板 ？"), QStringLiteral("确认"), DialogDefault::No)) return;
    // The text is read from the box when the lambda is created, on the window's thread. The
    // message follows only a finished write; one that was given up or failed gives false.
    if (runGuarded([this] {
            if (!Run_Write_Waiting([text = Memo_Receipt_template->toPlainText()](Connection& c) { Store_Default_Template(c, text); }))
                Abort();
        }))
        Show_Message(QStringLiteral("保存默认模板成功。"));
}

QString Tform_setups::Status_Text(int panel) const
{
    // A panel number out of range gives an empty text, and the setter below ignores it, so callers
    // need not know how many panels there are.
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
    // End saves from any box; the other editing keys stay with a box that holds text.
    if (Text_Box_Keeps_Key(event)) return false;
    switch (event->key()) {
    case Qt::Key_End:
        // Pressing the button instead of calling the save directly means a disabled button also
        // blocks the key.
        BitBtn_OK->click();
        return false;
    case Qt::Key_Escape:
        BitBtn_Cancel->click();
        return true;
    case Qt::Key_Insert:
        BitBtn_Default->click();
        return false;
    case Qt::Key_F3:
        // F3 works only on the receipt page, where the template it would store as the default can
        // be seen.
        if (PageControl1->currentWidget() == TabSheet_Receipt) Save_Default_Template();
        return false;
    default:
        return false;
    }
}

bool Tform_setups::FormCloseQuery()
{
    // Puts the customer display back to zero before the window goes. The result is true in every
    // case, so this step does not hold up the closing.
    showZeroOnDisplay();
    m_closing = true;
    return true;
}

void Tform_setups::FormClose()
{
    // Closing saves as well, with the same checks as OK but without its success message; the
    // result is not used.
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
    Set_Status_Text(0, Look().Status_Hint_Prefix);
    Set_Status_Text(1, Look().Status_Default_Text);
    centerPanels();
    PageControl1Change();
    QMdiSubWindow* frame = Frame();
    // The signal is connected once per frame. Without the comparison, each further show would add
    // a connection, and one switch of windows would be handled several times.
    if (frame && frame->mdiArea() && m_watchedFrame != frame) {
        m_watchedFrame = frame;
        connect(frame->mdiArea(), &QMdiArea::subWindowActivated, this,
                [this](QMdiSubWindow* w) { subWindowActivated(w); });
        // Records the state at the start, because an activation that happened before the
        // connection sends no signal here.
        m_subWindowActive = frame->mdiArea()->activeSubWindow() == frame;
    }
}

void Tform_setups::subWindowActivated(QMdiSubWindow* window)
{
    // The old state is kept so that only changes count. Going from this window to another module
    // gives wasActive true and a different window, so FormDeactivate runs. A null window clears
    // the flag without it, and coming back then runs FormActivate.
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
        // A window inside the main window gets its activation from subWindowActivated; only a
        // free-standing one is handled here.
        if (!Frame()) FormActivate();
        return;
    }
    // When another module window is the active one, the user is not leaving this window, so
    // nothing is done.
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
    // Mouse events of a text edit arrive at its viewport. Treating the viewport as the memo lets
    // the tests below recognise it by one pointer.
    if (Memo_Receipt_Title && watched == Memo_Receipt_Title->viewport()) watched = Memo_Receipt_Title;

    auto* control = qobject_cast<QWidget*>(watched);
    if (!control) return TModuleForm::eventFilter(watched, event);
    switch (event->type()) {
    // The hints and the focus colours are the base's (watch).
    case QEvent::Leave:
        // Moving the mouse out already runs these checks, so a bad value is noticed before the
        // save, which calls the same two methods.
        if (control == Memo_Receipt_Title) Memo_Receipt_TitleExit();
        else if (control == Edit_Identification_Code) Edit_Identification_CodeMouseLeave();
        break;
    case QEvent::FocusOut:
        if (m_colourControls.contains(control) && Look().Edit_Exit_Color.isValid()) Color_On_Exit(control, Look().Edit_Exit_Color);
        if (control == Memo_Receipt_Title) Memo_Receipt_TitleExit();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        QLineEdit* digitEdits[5] = {Edit_Barcode_Digits, Edit_Integer_Digits, Edit_Money_Weight_Digits,
                                    Edit_Decimal_Digits, Edit_Random_Code_Digits};
        if (std::find(std::begin(digitEdits), std::end(digitEdits), control) != std::end(digitEdits)) {
            const QString t = key->text();
            // Keys without text, such as the arrows, pass, and so do backspace and Enter. Of the
            // rest only 0 to 9 get through: "5" is typed, "a" and "-" are swallowed. Text that
            // arrives without a key press is not seen here; Scale_Digits_Refusal checks it when
            // saving.
            if (!t.isEmpty() && t != QLatin1String("\b") && t != QLatin1String("\r")) {
                const QChar c = t.at(0);
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) return true;
            }
        }
        // Enter in the digit boxes gets this far because "\r" was let through above. Returning
        // true keeps the key from being handled again after the focus has moved.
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
