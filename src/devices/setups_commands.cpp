// Page switching and the box and button commands of the settings window.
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
#include "window_base/window_parts.h"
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
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Setups_Window_Detail;

// Hands Show_Page the page's object name, not the pointer, so changing a tab's objectName also
// changes what is asked for here. The four toolbar buttons below all come through this method.
void Tform_setups::showPage(QWidget* page)
{
    Show_Page(page->objectName());
}

void Tform_setups::SpeedButton_Company_InfoClick() { showPage(TabSheet_Company); }
void Tform_setups::SpeedButton_HardWare_SetClick() { showPage(TabSheet_Hardware); }
void Tform_setups::SpeedButton_Receipt_SetClick() { showPage(TabSheet_Receipt); }
void Tform_setups::SpeedButton_Cashier_SetClick() { showPage(TabSheet_Cashier); }

// Finds the current page by comparing widget pointers, so the tabs can be reordered without
// touching this code. The page's own show handler runs first and sets the caption and the panel
// position; the focus is set last. The hardware and tax pages name no first field, so the focus is
// left as it is for them.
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

// Puts the same text in three places: this widget, its frame if it has one, and the module
// caption. Caption() reads back only the widget's own title, so a title set on the frame alone
// would not be seen there.
void Tform_setups::setCaption(const QString& text)
{
    setWindowTitle(text);
    if (Frame()) Frame()->setWindowTitle(text);
    Set_Module_Caption(this, text);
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
    // The loop has no break on purpose of the result: when several logo files exist, the last one
    // in the order of LOGO_FILES is shown. With none of them present, Image1 is not touched.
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

// The suffix chooses the decoder: jpg, jpeg and bmp files go through Load_Picture_Scaled, which
// gives encoded bytes, and other files are read by QImage. The QImage path stretches to the label
// without keeping proportions, so a 400x100 picture in a 200x200 label becomes 200x200. A file
// that cannot be decoded leaves the picture already shown.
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
    // The box is itself a child of the group it switches. It has to be enabled again after its
    // siblings are disabled, or the user could not tick it to bring the group back.
    box->setEnabled(true);
}

// Applies the money mask to the running settings as soon as it is typed, before any save. A blank
// edit counts as "0.00", so Money_Format is never left empty by this handler.
void Tform_setups::Edit_FormatCurrChange()
{
    const QString mask = Edit_FormatCurr->text().trimmed();
    Change_Settings().Money_Format = mask.isEmpty() ? QStringLiteral("0.00") : mask;
    // Both masks are passed together, so the quantity mask, which has not changed here, must be
    // given again.
    Set_Current_Formats(Settings().Money_Format, Settings().Quantity_Format);
    // The click runs BitBtn_Receipt_PreviewClick, so the sample receipt is composed again with the
    // new mask. The settings must be changed before this point.
    BitBtn_Receipt_Preview->click();
}

void Tform_setups::Edit_FormatCurr1Change()
{
    const QString mask = Edit_FormatCurr1->text().trimmed();
    Change_Settings().Quantity_Format = mask.isEmpty() ? QStringLiteral("0.00") : mask;
    Set_Current_Formats(Settings().Money_Format, Settings().Quantity_Format);
    BitBtn_Receipt_Preview->click();
}

// Returns false when the code was refused, so a caller can stop. The comparison is on the whole
// trimmed text: " 69 " is refused, while "690" passes. After a refusal the edit is empty, and an
// empty code passes the next call.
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
    // The cast gives null both when no sales window is found and when the form found does not
    // offer the link interface. Either way the tick box keeps its state and nothing else changes.
    auto* sales = dynamic_cast<Sales_Window_Link*>(Find_Module_Form(QStringLiteral("form_sales")));
    if (!sales) return;
    // Ticked, the salesman box takes the cashier's text and is then locked; unticked, it is
    // emptied and unlocked. Each linked control is tested for null on its own, so one that is
    // absent does not stop the others from being set.
    if (CheckBox_Salesman_Is_Cashier->isChecked()) {
        if (sales->Link_ComboBox_Salesman() && sales->Link_Edit_Cashier())
            setComboText(sales->Link_ComboBox_Salesman(), sales->Link_Edit_Cashier()->text().trimmed());
        if (sales->Link_ComboBox_Salesman()) sales->Link_ComboBox_Salesman()->setEnabled(false);
        if (sales->Link_MenuItem_Lock_Salesman()) sales->Link_MenuItem_Lock_Salesman()->setChecked(true);
    } else {
        if (sales->Link_ComboBox_Salesman()) {
            setComboText(sales->Link_ComboBox_Salesman(), QString());
            sales->Link_ComboBox_Salesman()->setEnabled(true);
        }
        if (sales->Link_MenuItem_Lock_Salesman()) sales->Link_MenuItem_Lock_Salesman()->setChecked(false);
    }
}

void Tform_setups::CheckBox_YOU_XIAO_QIClick()
{
    const bool on = CheckBox_YOU_XIAO_QI->isChecked();
    // The main menu's tick, the ini file and the items window are all brought to the same state
    // here at once; none of them waits for Save_All.
    if (Main_Window() && Main_Window()->Link_MenuItem_YOU_XIAO_QI()) Main_Window()->Link_MenuItem_YOU_XIAO_QI()->setChecked(on);
    Program_Dir(QStringLiteral("Privates"));
    TIniFile(Program_Path(QStringLiteral("Privates/auto_run.ini")))
        .WriteBool(QStringLiteral("Set"), QStringLiteral("MenuItem_YOU_XIAO_QI"), on);
    // The items window shows or hides its expiry date box itself.
    if (TModuleForm* items = Find_Module_Form(QStringLiteral("form_items")))
        items->Main_Option_Changed(QStringLiteral("MenuItem_YOU_XIAO_QI"), on);
}

void Tform_setups::CheckBox_Orders_Not_PreviewClick()
{
    // The advice is for a tick made in front of the user. Requiring a visible window and m_created
    // keeps it quiet when the box is ticked while the window is hidden or m_created is not yet
    // set.
    if (CheckBox_Orders_Not_Preview->isChecked() && isVisible() && m_created)
        Show_Message(QStringLiteral("请在系统设置--打印机(或CUPS管理页 http://localhost:631)中将打印销售单的打印机设为默认打印机，此选项才能生效。"));
}

void Tform_setups::ComboBox_Printer_NameSelect(int index)
{
    // The drawer printer follows the receipt printer by position, not by name, so both lists must
    // hold the printers in the same order. An index of -1, or one past the end of the drawer list,
    // changes nothing.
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
    // A button that is losing its check must not write its own number over the one just chosen,
    // hence the test.
    if (RadioButton_MO_LING[n]->isChecked()) Change_Settings().Rounding_Type = n;
    if (auto* sales = dynamic_cast<Sales_Window_Link*>(Find_Module_Form(QStringLiteral("form_sales")))) {
        // Modes 0..2 and 3..5 form two groups, and exactly one of the two menu items ends up
        // ticked. The ini value below uses the same split: n = 4 writes QuZheng 1, and n = 1
        // writes 2. Moving the boundary means changing all three places.
        if (sales->Link_MenuItem_Zheng_Ti()) sales->Link_MenuItem_Zheng_Ti()->setChecked(n >= 3);
        if (sales->Link_MenuItem_Mei_Xiang()) sales->Link_MenuItem_Mei_Xiang()->setChecked(n < 3);
    }
    Program_Dir(QStringLiteral("Privates"));
    TIniFile(Program_Path(QStringLiteral("Privates/panelshow.ini")))
        .WriteInteger(QStringLiteral("set"), QStringLiteral("QuZheng"), n < 3 ? 2 : 1);
}

void Tform_setups::RadioButton_formatcurrClick(int n)
{
    // Only the button being checked may fill the edits; the one being unchecked leaves here, or it
    // would overwrite the new mask.
    if (!RadioButton_formatcurr[n]->isChecked()) return;
    switch (n) {
    case 0: Edit_FormatCurr->setText(QString()); break;
    case 1: Edit_FormatCurr->setText(QStringLiteral("0.00")); break;
    case 2: Edit_FormatCurr->setText(QStringLiteral("#,##0.00")); break;
    // The remaining button is for a mask the user types, so the edit is emptied and given the
    // focus instead of receiving a preset.
    default:
        Edit_FormatCurr->clear();
        Edit_FormatCurr->setFocus();
        break;
    }
    // The quantity mask takes whatever the money edit now holds: n = 2 leaves "#,##0.00" in both,
    // and the typed-mask choice leaves both empty. An empty edit is read as "0.00" by the change
    // handlers above.
    Edit_FormatCurr1->setText(Edit_FormatCurr->text());
}

// Square brackets mark template options, so they are taken out of a title, except when the whole
// trimmed title is the shop name option. "[A]" gives two messages, becomes "A" and returns false;
// calling again with "A" returns true.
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
    // Written back only after a real change, because setPlainText also throws away the memo's undo
    // history.
    if (changed) Memo_Receipt_Title->setPlainText(text);
    return !changed;
}

void Tform_setups::GroupBox_Cash_Drawer_SetupDblClick()
{
    // The first driver edit decides for all ten edits, so they end in one common state even if
    // they differed before.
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

// Callers give filters in the "label|patterns" form, which qtFilter converts for Choose_File. They
// treat an empty result as no file chosen.
QString Tform_setups::chooseFile(const Setups_File_Request& request)
{
    FileRequest r;
    r.kind = request.save ? FileChoice::Save : FileChoice::Open;
    r.caption = request.title;
    r.filter = qtFilter(request.filter);
    r.defaultSuffix = request.defaultSuffix;
    r.confirmOverwrite = true;
    return Choose_File(r);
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
    // The target keeps the chosen file's suffix in lower case: "Shop.PNG" becomes "logo.png".
    // showLogo relies on that suffix to choose its decoder.
    const QString target = Program_Folder() + QStringLiteral("/logo.") + QFileInfo(file).suffix().toLower();
    bool copied = false;
    // Two results are needed: ok tells whether the guarded block ran through, copied what the copy
    // itself reported. The progress bar is hidden before either is tested, so a failed copy does
    // not leave it on screen.
    const bool ok = runGuarded([&] {
        copied = Copy_File_With_Progress(file, target, [this](int percent) {
            ProgressBar1->show();
            ProgressBar1->setValue(percent);
        });
    });
    ProgressBar1->hide();
    if (!ok || !copied) return;
    // Reached only after a successful copy: the printer controls are switched to driver printing
    // without raw mode. A failed copy leaves the printer choice as it was.
    CheckBox_Raw_Mode->setChecked(false);
    setRadio(RadioButton_Print_By_Driver, true);
    showLogo(target);
}

void Tform_setups::BitBtn6Click()
{
    // No is the default answer, and neither the picture on screen nor a logo file is touched
    // before the user agrees.
    if (!Ask_Yes_No(QStringLiteral("删除图片 ？"), QStringLiteral("确认"), DialogDefault::No)) return;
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
        "先在系统中添加打印机(系统设置->打印机，或CUPS管理页 http://localhost:631)，选中添加的打印机，打印一张测试页。测试页打印正常后，关闭再打开收银软件，在这里选择这台打印机并测试打印小票。用端口打印时，端口对应的设备文件(如/dev/usb/lp0)写在程序目录的Privates/ports.ini中。 ",
        "钱箱接在打印机后面，确保打印机设置正确，并且有纸正面朝上，能正常打印出纸出字后，在这里把选项设置的和打印机一样即可。 ",
        "顾客显示屏目前仅支持吉成 LED 8N系列，并且是COM口的。",
        "当你店内有散装称重商品，并且有能打印标签条码的电子条码称时，才能在里启用电子条码称。注意条码称有专门的设置软件，前两位打印条码，不能和已有商品的前两位条码重复，比如69开头的商品条码。 ",
    };
    // Buttons count from 1 and the array from 0, so button 3 shows texts[2]; other numbers show
    // nothing. The texts are UTF-8 bytes and need fromUtf8 to become a QString.
    if (button >= 1 && button <= 4) Show_Message(QString::fromUtf8(texts[button - 1]));
}

void Tform_setups::FormActivate()
{
    fillPrinterLists(true);
}

void Tform_setups::FormDeactivate()
{
    // Losing activation saves every setting, except while m_closing is set.
    if (!m_closing) Save_All();
}

// Tells whether the focus went from this form to another part of the same program. The form's own
// top-level window does not count as leaving, nor does focus moving while a modal dialog is open.
bool Tform_setups::Leaves_For_Program_Window(const QWidget* now) const
{
    if (!now) return false;                              // another application
    if (now == window()) return false;
    if (QApplication::activeModalWidget()) return false; // a message box or dialog of ours
    // Walks up the parents of the focused widget. parentWidget also crosses from a window to its
    // owner, so a dialog owned by this form still counts as inside it.
    for (const QWidget* p = now; p; p = p->parentWidget())
        if (p == this) return false;
    return true;
}

// --- device and receipt tests --------------------------------------------------------------------

void Tform_setups::BitBtn_Test_Barcode_ScaleClick()
{
    // The layout is checked on the raw texts before wholeNumber converts them below, so a refused
    // layout never reaches Split_Scale_Barcode. The check also supplies the prompt and the total
    // that the later steps use.
    const Scale_Layout_Check check =
        Check_Scale_Layout(Edit_Identification_Code->text(), Edit_Barcode_Digits->text(), Edit_Money_Weight_Digits->text(),
                           Edit_Integer_Digits->text(), Edit_Decimal_Digits->text(), Edit_Random_Code_Digits->text());
    if (!check.refusal.isEmpty()) {
        Show_Message(check.refusal);
        if (Edit_Identification_Code->text().trimmed().isEmpty()) Edit_Identification_Code->setFocus();
        return;
    }
    QString answer;
    // Cancelling the input ends the test without a message.
    if (!Input_Box(QStringLiteral("电子条码称测试"), check.prompt, answer, InputKind::Code)) return;
    bool ok = false;
    const QString result = Split_Scale_Barcode(
        answer, Edit_Identification_Code->text(), wholeNumber(Edit_Barcode_Digits->text()),
        wholeNumber(Edit_Money_Weight_Digits->text()), wholeNumber(Edit_Integer_Digits->text()),
        wholeNumber(Edit_Decimal_Digits->text()), wholeNumber(Edit_Random_Code_Digits->text()), check.total, &ok);
    if (!result.isEmpty()) Show_Message(result);
}
