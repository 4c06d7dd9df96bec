// The settings window's store and load: where each group goes on the server
// and on a till, what the rows receive, and what the window shows after a
// load from rows and per-machine files.
#include "devices/setups_fixture.h"
#include "core/db_helpers.h"
#include "core/user_texts.h"
#include "support/file_size_limit.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>
#include <optional>

namespace {
// The one text a successful save shows. Tests compare the whole message list with it, so an extra
// message fails them just as a missing one does.
const QString Saved = QStringLiteral("系统设置保存成功,请重启[销售开单]。");

// What a control shows, as text: an edit or combo its text, a button "1"/"0".
QString shown(Tform_setups* w, const QString& name)
{
    // The lookup goes by object name. An unknown name gives null, each cast below then gives null
    // too, and the call falls through to the last return.
    QWidget* c = w->findChild<QWidget*>(name);
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
    if (auto* b = qobject_cast<QComboBox*>(c)) return b->currentText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(c)) return p->toPlainText();
    if (auto* a = qobject_cast<QAbstractButton*>(c)) return a->isChecked() ? "1" : "0";
    // This text cannot equal an expected value, so a misspelt control name fails the comparison,
    // and the failure output names the control.
    return "<no control " + name + ">";
}

// One settings group seen from its three sides. The edit needs an open window, while the two
// readers go straight to the database and the disk and so see what the save really left there. A
// group without a database column gives a fixed "<no row>", which lets one test body serve all
// groups.
struct Group {
    std::function<void(Tform_setups*)> edit;   // puts the test value into the window
    std::function<QString()> row;              // reads the row column
    std::function<QString()> file;             // reads the per-machine file
};

// The keys are the values of the "group" column in storageRule_data, and at() throws for a key
// that is not here, so a new group needs an entry in both places. Two groups may share a table or
// a file: the till options and rounding use different columns of SHOU_YIN_TAI_SHE_ZHI_BIAO, and
// rounding and the drawer password use different sections of Privates/cashier.ini.
const std::map<QString, Group>& groups()
{
    using F = SetupsFixture;
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::map<QString, Group> g = {
        {"shop",
         {[](Tform_setups* w) { w->Edit_Company_Name->setText("好运来便利店"); },
          [] { return F::column("GONG_SI_XIN_XI_BIAO", "MING_CHENG"); },
          [] { return F::ini("settings/company.ini", "Company", "Name"); }}},
        {"printer",
         {[](Tform_setups* w) { w->Edit_Print_Test_Text->setText("打印机测试"); },
          [] { return F::column("DA_YIN_JI_SHE_ZHI_BIAO", "CE_SHI_WEN_BEN"); },
          [] { return F::ini("settings/printer.ini", "Printer", "Text"); }}},
        {"drawer",
         {[](Tform_setups* w) { w->Edit_Card_File->setText("/opt/drawer/kick"); },
          [] { return F::column("QIAN_XIANG_SHE_ZHI_BIAO", "QIAN_XIANG_KA_WEN_JIAN"); },
          [] { return F::ini("settings/cash_drawer.ini", "CashDrawer", "CardFile"); }}},
        {"pole display",
         {[](Tform_setups* w) { w->Edit_Customer_Display_Test_Text->setText("88.80"); },
          [] { return F::column("XIAN_SHI_PING_SHE_ZHI_BIAO", "CE_SHI_WEN_BEN"); },
          [] { return F::ini("settings/customer_display.ini", "CustomerDisplay", "text"); }}},
        {"receipt message",
         {[](Tform_setups* w) { w->Memo_Receipt_Message->setPlainText("欢迎光临"); },
          [] { return F::column("XIAO_PIAO_SHE_ZHI_BIAO", "DI_BU_WEN_BEN"); },
          [] { return QString::fromUtf8(F::fileBytes("receipts/receipt_message.txt")); }}},
        {"till options",
         {[](Tform_setups* w) { w->Edit_FormatCurr->setText("#,##0.00"); },
          [] { return F::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "HUO_BI_GE_SHI"); },
          [] { return F::ini("settings/cashier.ini", "Cashier", "Money"); }}},
        {"tax mode",
         {[](Tform_setups* w) { w->RadioButton_Tax_Mode1->setChecked(true); },
          [] { return F::column("SHUI_LV_SHE_ZHI_BIAO", "SHUI_LV_MO_SHI"); },
          [] { return F::ini("settings/tax.ini", "Tax", "Mode"); }}},
        {"scale layout",
         {[](Tform_setups* w) { w->Edit_Identification_Code->setText("21"); },
          [] { return F::column("TIAO_MA_CHENG_SHE_ZHI_BIAO", "BIAO_SHI_MA"); },
          [] { return F::ini("settings/barcode_scale.ini", "BarcodeScale", "IdentificationCode"); }}},
        {"rounding",
         {[](Tform_setups* w) { w->RadioButton_MO_LING[4]->setChecked(true); },
          [] { return F::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "MO_LING_LEI_XING"); },
          [] { return F::ini("Privates/cashier.ini", "Cashier", "MoLing"); }}},
        {"till number",
         {[](Tform_setups* w) { w->Edit_Cashier_ID->setText("T07"); }, [] { return QString("<no row>"); },
          [] { return F::ini("Privates/cashier_id.ini", "Cashier", "ID"); }}},
        {"drawer password",
         {[](Tform_setups* w) { w->CheckBox_Open_CashBox_By_Password->setChecked(false); },
          [] { return QString("<no row>"); },
          [] { return F::ini("Privates/cashier.ini", "CashBox", "OpenByPassword"); }}},
    };
    return g;
}
} // namespace

// Qt Test runs the private slots as tests and takes a slot named like another plus "_data" as the
// table for it, so the two names must change together. Each test builds its own SetupsFixture and
// checks ok() before it opens the window or touches a table.
class TestSetupsStorage : public QObject {
    Q_OBJECT
private slots:
    void storageRule_data();
    void storageRule();
    void okConfirmsAndStoresBlankFormatsAsDefault();
    void blankPointsRatioKeepsTheColumn();
    void serverKeepsShopNameBlanks();
    void legacyTillFilesNeverReachTheRows_data();
    void legacyTillFilesNeverReachTheRows();
    void tillWithoutReceiptsFolderSaves();
    void emptyTableGetsItsRow();
    void firstServerTemplateBecomesTheDefault();
    void loader_data();
    void loader();
    void roundingFromTheMachineFileWithoutTheColumn();
    void saveFailureIsNotReportedAsSuccess();
    void unwritableSettingsFolderIsReported();
    void receiptFileThatCannotBeWrittenWholeKeepsTheOldOne();
    void failedSaveChangesNoTable();
    void rowWrittenOnceWhateverTheRowCount_data();
    void rowWrittenOnceWhateverTheRowCount();
    void saveChecksPrinterNamesWithoutAskingThePrintSystem_data();
    void saveChecksPrinterNamesWithoutAskingThePrintSystem();
};

// The table is the storage rule itself. A server puts a group with a column into its row and
// leaves no file, rounding included. On a till, five groups (shop, printer, drawer, pole display,
// receipt message) go to files and leave the row alone; till options, tax mode and scale layout
// still go to the row; rounding goes to both. The till number and the drawer password go to a file
// on either machine.
void TestSetupsStorage::storageRule_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("till");
    QTest::addColumn<QString>("row");    // "=" : the row keeps what it had
    // "<missing>" is what the file reader is expected to give when nothing was stored there. It
    // makes each case check the place that must stay empty as well as the place that must be
    // filled.
    QTest::addColumn<QString>("file");
    QTest::newRow("shop, server") << "shop" << false << "好运来便利店" << "<missing>";
    QTest::newRow("shop, till") << "shop" << true << "=" << "好运来便利店";
    QTest::newRow("printer, server") << "printer" << false << "打印机测试" << "<missing>";
    QTest::newRow("printer, till") << "printer" << true << "=" << "打印机测试";
    QTest::newRow("drawer, server") << "drawer" << false << "/opt/drawer/kick" << "<missing>";
    QTest::newRow("drawer, till") << "drawer" << true << "=" << "/opt/drawer/kick";
    QTest::newRow("pole display, server") << "pole display" << false << "88.80" << "<missing>";
    QTest::newRow("pole display, till") << "pole display" << true << "=" << "88.80";
    // A memo is stored with CRLF line ends and one after the last line, so the text set without
    // any line end comes back with "\r\n", in the row and in the file alike.
    QTest::newRow("receipt message, server") << "receipt message" << false << "欢迎光临\r\n" << "<missing>";
    QTest::newRow("receipt message, till") << "receipt message" << true << "=" << "欢迎光临\r\n";
    QTest::newRow("till options, server") << "till options" << false << "#,##0.00" << "<missing>";
    // The till writes the database row here too: these options are common to all machines, and a
    // till's own copy must not appear.
    QTest::newRow("till options, till") << "till options" << true << "#,##0.00" << "<missing>";
    QTest::newRow("tax mode, server") << "tax mode" << false << "1" << "<missing>";
    QTest::newRow("tax mode, till") << "tax mode" << true << "1" << "<missing>";
    QTest::newRow("scale layout, server") << "scale layout" << false << "21" << "<missing>";
    QTest::newRow("scale layout, till") << "scale layout" << true << "21" << "<missing>";
    QTest::newRow("rounding, server") << "rounding" << false << "4" << "<missing>";
    // The one group a till stores twice, in the row and in its own file. The file copy is what
    // roundingFromTheMachineFileWithoutTheColumn reads.
    QTest::newRow("rounding, till") << "rounding" << true << "4" << "4";
    QTest::newRow("till number, server") << "till number" << false << "<no row>" << "T07";
    QTest::newRow("till number, till") << "till number" << true << "<no row>" << "T07";
    // The edit clears the check box, hence "0".
    QTest::newRow("drawer password, server") << "drawer password" << false << "<no row>" << "0";
    QTest::newRow("drawer password, till") << "drawer password" << true << "<no row>" << "0";
}

void TestSetupsStorage::storageRule()
{
    QFETCH(QString, group);
    QFETCH(bool, till);
    QFETCH(QString, row);
    QFETCH(QString, file);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    // The role has to be set before the window is made, because loading depends on it as much as
    // saving does.
    fx.actAsTill(till);
    const Group& g = groups().at(group);
    // Read before the window exists, so that "=" compares with the untouched row. For "printer,
    // till" the row must still hold this text after the save, while the file holds 打印机测试.
    const QString before = g.row();
    Tform_setups* w = fx.window();
    g.edit(w);
    Window_Click(w->BitBtn_OK);
    QCOMPARE(fx.dialogs().messages(), QStringList{Saved});
    // A "=" on a till shows that the save did not write the row as well as the file.
    QCOMPARE(g.row(), row == "=" ? before : row);
    QCOMPARE(g.file(), file);
}

void TestSetupsStorage::okConfirmsAndStoresBlankFormatsAsDefault()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    // One format is made of blanks and the other is empty: both count as blank and both are stored
    // as "0.00", so a blank format never reaches the rows.
    w->Edit_FormatCurr->setText("   ");
    w->Edit_FormatCurr1->clear();
    Window_Click(w->BitBtn_OK);
    QCOMPARE(fx.dialogs().messages(), QStringList{Saved});
    QCOMPARE(SetupsFixture::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "HUO_BI_GE_SHI"), QString("0.00"));
    QCOMPARE(SetupsFixture::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "SHU_LIANG_GE_SHI"), QString("0.00"));
    // The cache was reloaded from the rows.
    QCOMPARE(Settings().Money_Format, QString("0.00"));
}

void TestSetupsStorage::blankPointsRatioKeepsTheColumn()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    // The window shows the ratio with two decimals, so 2.5 in the column is "2.50" in the edit.
    SetupsFixture::setColumn("SHOU_YIN_TAI_SHE_ZHI_BIAO", "JI_FEN_BI", 2.5);
    Tform_setups* w = fx.window();
    QCOMPARE(w->Edit_Money->text(), QString("2.50"));
    // A blank ratio means "leave the column as it is", unlike a blank format, which is replaced by
    // a default.
    w->Edit_Money->setText(" ");
    // A second setting in the same row is changed along with it. When that arrives as 1, the row
    // was written, and the ratio kept its value because its column was left out, not because the
    // save skipped the row.
    w->ComboBox_Discount_Type->setCurrentIndex(1);
    Window_Click(w->BitBtn_OK);
    // The value goes through Currency so that the number of decimals the database returns does not
    // matter: 2.50 and 2.5 give the same text.
    QCOMPARE(Currency::fromVariant(SetupsFixture::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "JI_FEN_BI")).toPlainString(),
             QString("2.5"));
    QCOMPARE(SetupsFixture::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "ZHE_KOU_LEI_XING"), QString("1"));
    // The counterpart in the same window: a ratio that is filled in does replace the column.
    w->Edit_Money->setText("1.5");
    Window_Click(w->BitBtn_OK);
    QCOMPARE(Currency::fromVariant(SetupsFixture::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "JI_FEN_BI")).toPlainString(),
             QString("1.5"));
}

void TestSetupsStorage::serverKeepsShopNameBlanks()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    // The shop name is stored exactly as typed, outer blanks included, while the phone number
    // beside it is trimmed. A common trim over all the edits would break the first check.
    w->Edit_Company_Name->setText("  小店 ");
    w->Edit_Company_Phone->setText(" 010-1234 ");
    Window_Click(w->BitBtn_OK);
    QCOMPARE(SetupsFixture::column("GONG_SI_XIN_XI_BIAO", "MING_CHENG"), QString("  小店 "));
    QCOMPARE(SetupsFixture::column("GONG_SI_XIN_XI_BIAO", "DIAN_HUA"), QString("010-1234"));
}

// Both roles are tried, since these groups live in the rows for a till as well as for a server.
void TestSetupsStorage::legacyTillFilesNeverReachTheRows_data()
{
    QTest::addColumn<bool>("till");
    QTest::newRow("till") << true;
    QTest::newRow("server") << false;
}

void TestSetupsStorage::legacyTillFilesNeverReachTheRows()
{
    QFETCH(bool, till);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    fx.actAsTill(till);
    // Row and files are given different values, so a value in the window tells where it came from:
    // 2 from the row, 5 from the file. The files have to be there before the window loads.
    SetupsFixture::setColumn("SHOU_YIN_TAI_SHE_ZHI_BIAO", "JI_FEN_BI", 2);
    SetupsFixture::writeIni("settings/cashier.ini", "Cashier", "Money", "5");
    SetupsFixture::writeIni("settings/cashier.ini", "Cashier", "MemberPrice", "1");
    SetupsFixture::writeIni("settings/tax.ini", "Tax", "Mode", "1");
    SetupsFixture::writeIni("settings/barcode_scale.ini", "BarcodeScale", "IdentificationCode", "21");

    Tform_setups* w = fx.window();
    // First check, the load: the ratio, the member price choice, the tax mode and the scale code
    // all show the row's values although the files say otherwise.
    QCOMPARE(w->Edit_Money->text(), QString("2.00"));
    QVERIFY(w->RadioButton_SalesPriceAndDiscount->isChecked());
    QVERIFY(w->RadioButton_Tax_mode0->isChecked());
    QCOMPARE(w->Edit_Identification_Code->text(), QString("88"));
    // Second check, the save. Nothing was edited, so the save writes back what the window loaded;
    // had a file value slipped in, this click would spread it to the shared rows.
    Window_Click(w->BitBtn_OK);
    QCOMPARE(Currency::fromVariant(SetupsFixture::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "JI_FEN_BI")).toPlainString(),
             QString("2"));
    QCOMPARE(SetupsFixture::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "HUI_YUAN_JIA_GE_LEI_XING"), QString("0"));
    QCOMPARE(SetupsFixture::column("SHUI_LV_SHE_ZHI_BIAO", "SHUI_LV_MO_SHI"), QString("0"));
    QCOMPARE(SetupsFixture::column("TIAO_MA_CHENG_SHE_ZHI_BIAO", "BIAO_SHI_MA"), QString("88"));
}

void TestSetupsStorage::tillWithoutReceiptsFolderSaves()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    fx.actAsTill(true);
    Tform_setups* w = fx.window();
    // The folder goes after the window has loaded and just before the save, so the save itself has
    // to create it again.
    QDir(Program_Path("receipts")).removeRecursively();
    // Makes sure of the starting point: if the removal had failed, the test would pass without
    // proving anything.
    QVERIFY(!QFileInfo::exists(Program_Path("receipts")));
    w->Memo_Receipt_Title->setPlainText("我的小店");
    Window_Click(w->BitBtn_OK);
    QCOMPARE(fx.dialogs().messages(), QStringList{Saved});
    QCOMPARE(SetupsFixture::fileBytes("receipts/receipt_title.txt"), QByteArray("我的小店\r\n"));
    // The template was not edited, yet its file is written too: a save stores all the receipt
    // texts, not just the changed ones.
    QVERIFY(QFileInfo::exists(Program_Path("receipts/receipt_template.txt")));
}

void TestSetupsStorage::emptyTableGetsItsRow()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    // One of the two emptied tables gets an edit below and the other none; both must end with a
    // row, so inserting does not depend on a change.
    Sql_Exec(Shared_Connection(), "delete from DA_YIN_JI_SHE_ZHI_BIAO");
    Sql_Exec(Shared_Connection(), "delete from SHUI_LV_SHE_ZHI_BIAO");
    Tform_setups* w = fx.window();
    w->Edit_Print_Test_Text->setText("第一行");
    // Saved twice on purpose. The first click has to insert the row and the second has to find and
    // update it; an insert on both would leave a count of 2.
    Window_Click(w->BitBtn_OK);
    Window_Click(w->BitBtn_OK);
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from DA_YIN_JI_SHE_ZHI_BIAO").toInt(), 1);
    QCOMPARE(Sql_Value(Shared_Connection(), "select count(*) from SHUI_LV_SHE_ZHI_BIAO").toInt(), 1);
    QCOMPARE(SetupsFixture::column("DA_YIN_JI_SHE_ZHI_BIAO", "CE_SHI_WEN_BEN"), QString("第一行"));
}

void TestSetupsStorage::firstServerTemplateBecomesTheDefault()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    // NULL means that no default template has been stored yet, which is the state in which a
    // server's save may set one.
    Sql_Exec(Shared_Connection(), "update XIAO_PIAO_SHE_ZHI_BIAO set MO_REN_MO_BAN=NULL");
    Tform_setups* w = fx.window();
    w->Memo_Receipt_template->setPlainText("模板一\n[店铺名称]");
    Window_Click(w->BitBtn_OK);
    // The first save fills both columns with 模板一. By the second the default is no longer NULL, so
    // 模板二 goes to the current template alone.
    w->Memo_Receipt_template->setPlainText("模板二");
    Window_Click(w->BitBtn_OK);
    QCOMPARE(SetupsFixture::column("XIAO_PIAO_SHE_ZHI_BIAO", "MO_REN_MO_BAN"), QString("模板一\r\n[店铺名称]\r\n"));
    QCOMPARE(SetupsFixture::column("XIAO_PIAO_SHE_ZHI_BIAO", "XIAO_PIAO_MO_BAN"), QString("模板二\r\n"));

    // The restore button brings the stored default back into the memo.
    fx.dialogs().answer(DialogAnswer::Yes);
    w->Show_Setups_Page(2);   // the receipt page, as its menu entry opens it
    Window_Click(w->BitBtn_Default_Template);
    // The way back from storage: CRLF becomes a plain line feed and the last line end is dropped,
    // so the memo shows the text as it was first typed.
    QCOMPARE(w->Memo_Receipt_template->toPlainText(), QString("模板一\n[店铺名称]"));
    QCOMPARE(fx.dialogs().questions(), QStringList{"确认要恢复加载默认小票模板吗 ？"});
}

// Each case changes one source and names one control to look at. An empty "sql" leaves the rows as
// the fixture made them and an empty "file" writes none. With a file but no section, "value" is
// the whole content of the file; with a section it is one key of an ini file.
void TestSetupsStorage::loader_data()
{
    QTest::addColumn<bool>("till");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("printers");   // installed, the last one the default
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");
    // The default is not the first printer, so a fallback to it cannot be mistaken for taking the
    // first in the list.
    const QStringList two{"Receipt", "Office Laser"};
    // This case and the next write the same file and differ in the role alone: the server shows
    // the row's text, the till the file's.
    QTest::newRow("server ignores printer.ini") << false << "" << two << "settings/printer.ini" << "Printer" << "Text"
                                                << "文件文本" << "Edit_Print_Test_Text" << "这是一个打印测试。";
    QTest::newRow("till takes printer.ini") << true << "" << two << "settings/printer.ini" << "Printer" << "Text"
                                            << "文件文本" << "Edit_Print_Test_Text" << "文件文本";
    // A mode outside the two on offer counts as mode 1, not as mode 0.
    QTest::newRow("tax mode 5 is mode 1") << false << "update SHUI_LV_SHE_ZHI_BIAO set SHUI_LV_MO_SHI=5" << two << ""
                                          << "" << "" << "" << "RadioButton_Tax_Mode1" << "1";
    QTest::newRow("member price 1") << false << "update SHOU_YIN_TAI_SHE_ZHI_BIAO set HUI_YUAN_JIA_GE_LEI_XING=1" << two
                                    << "" << "" << "" << "" << "RadioButton_MemberPrice" << "1";
    // An unknown price type falls back to the retail price button.
    QTest::newRow("member price 3 keeps retail") << false
                                                 << "update SHOU_YIN_TAI_SHE_ZHI_BIAO set HUI_YUAN_JIA_GE_LEI_XING=3"
                                                 << two << "" << "" << "" << "" << "RadioButton_SalesPrice" << "1";
    // NULL and 0 are different answers: a value never set means the drawer opens by driver, a
    // stored 0 means it does not.
    QTest::newRow("drawer by driver when NULL") << false << "update QIAN_XIANG_SHE_ZHI_BIAO set QU_DONG_DA_KAI=NULL"
                                                << two << "" << "" << "" << ""
                                                << "RadioButton_Open_Cash_Drawer_By_Driver" << "1";
    QTest::newRow("drawer not by driver when 0") << false << "update QIAN_XIANG_SHE_ZHI_BIAO set QU_DONG_DA_KAI=0"
                                                 << two << "" << "" << "" << ""
                                                 << "RadioButton_Open_Cash_Drawer_By_Driver" << "0";
    // With opening by port set, the driver button ends up unchecked, whatever the driver column
    // would give on its own.
    QTest::newRow("drawer by port, then not by driver") << false
                                                        << "update QIAN_XIANG_SHE_ZHI_BIAO set DUAN_KOU_DA_KAI=1"
                                                        << two << "" << "" << "" << ""
                                                        << "RadioButton_Open_Cash_Drawer_By_Driver" << "0";
    QTest::newRow("display port NULL is COM1") << false << "update XIAN_SHI_PING_SHE_ZHI_BIAO set DUAN_KOU=NULL" << two
                                               << "" << "" << "" << "" << "ComboBox_Customer_Display_Port" << "COM1";
    QTest::newRow("display speed NULL is 2400") << false << "update XIAN_SHI_PING_SHE_ZHI_BIAO set BO_TE_LV=NULL" << two
                                                << "" << "" << "" << "" << "ComboBox_Customer_Display_Bit_Rate" << "2400";
    // A value with no button of its own must not leave the group without a choice, so 9 checks
    // button 0.
    QTest::newRow("rounding 9 checks the first") << false << "update SHOU_YIN_TAI_SHE_ZHI_BIAO set MO_LING_LEI_XING=9"
                                                 << two << "" << "" << "" << "" << "RadioButton_MO_LING0" << "1";
    QTest::newRow("rounding 4") << false << "update SHOU_YIN_TAI_SHE_ZHI_BIAO set MO_LING_LEI_XING=4" << two << ""
                                << "" << "" << "" << "RadioButton_MO_LING4" << "1";
    // A name from a row matches an installed printer in any letter case and is shown as the row
    // spells it, not as the system does.
    QTest::newRow("row printer in lower case kept") << false << "update DA_YIN_JI_SHE_ZHI_BIAO set DA_YIN_JI='receipt'"
                                                    << two << "" << "" << "" << "" << "ComboBox_Printer_Name"
                                                    << "receipt";
    QTest::newRow("unknown row printer gives the default") << false
                                                           << "update DA_YIN_JI_SHE_ZHI_BIAO set DA_YIN_JI='Gone'"
                                                           << two << "" << "" << "" << "" << "ComboBox_Printer_Name"
                                                           << "Office Laser";
    // Without installed printers even a name that would otherwise be good is not shown.
    QTest::newRow("no printer installed") << false << "update DA_YIN_JI_SHE_ZHI_BIAO set DA_YIN_JI='Receipt'"
                                          << QStringList{} << "" << "" << "" << "" << "ComboBox_Printer_Name" << "";
    // The same spelling that passes from a row is refused from a file, where letter case counts,
    // so the default printer is shown.
    QTest::newRow("file printer in another case not taken") << true << "" << two << "settings/cash_drawer.ini"
                                                            << "CashDrawer" << "Name" << "receipt"
                                                            << "ComboBox_Cash_Drawer_Printer_Name" << "Office Laser";
    QTest::newRow("file printer taken") << true << "" << two << "settings/cash_drawer.ini" << "CashDrawer" << "Name"
                                        << "Receipt" << "ComboBox_Cash_Drawer_Printer_Name" << "Receipt";
    // The file's CRLF line ends become line feeds in the memo, and the end of the last line adds
    // no empty line.
    QTest::newRow("till takes its receipt title file") << true << "" << two << "receipts/receipt_title.txt" << "" << ""
                                                       << "本地标题\r\n第二行\r\n" << "Memo_Receipt_Title"
                                                       << "本地标题\n第二行";
    // The file is present on the server as well, but the title comes from the row.
    QTest::newRow("server takes the row title") << false << "" << two << "receipts/receipt_title.txt" << "" << ""
                                                << "本地标题\r\n" << "Memo_Receipt_Title" << "[店铺名称]";
    QTest::newRow("shortcut list shown by default") << false << "" << two << "" << "" << "" << "" << "CheckBox_ShowKeys"
                                                    << "1";
    QTest::newRow("till number from its file") << true << "" << two << "Privates/cashier_id.ini" << "Cashier" << "ID"
                                               << "B2" << "Edit_Cashier_ID" << "B2";
}

void TestSetupsStorage::loader()
{
    QFETCH(bool, till);
    QFETCH(QString, sql);
    QFETCH(QStringList, printers);
    QFETCH(QString, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    fx.actAsTill(till);
    // last() must not be called on an empty list, so without printers the default name is empty.
    // Printers, rows and files are all set up before the window is made, because it reads them
    // while loading.
    fx.usePrinters(printers, printers.isEmpty() ? QString() : printers.last());
    if (!sql.isEmpty()) Sql_Exec(Shared_Connection(), sql);
    if (!file.isEmpty()) {
        if (section.isEmpty()) SetupsFixture::writeFile(file, value.toUtf8());
        else SetupsFixture::writeIni(file, section, key, value);
    }
    Tform_setups* w = fx.window();
    QCOMPARE(shown(w, control), expected);
    // A load is silent, also where it has to replace a value, such as the printer 'Gone'.
    QCOMPARE(fx.dialogs().messages(), QStringList{});
}

void TestSetupsStorage::roundingFromTheMachineFileWithoutTheColumn()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    // A database that lacks the rounding column. The load must take the machine file instead of
    // failing, and the save must do without the column.
    Drop_Column(Shared_Connection(), "MO_LING_LEI_XING", "SHOU_YIN_TAI_SHE_ZHI_BIAO");
    SetupsFixture::writeIni("Privates/cashier.ini", "Cashier", "MoLing", "4");
    fx.actAsTill(true);
    Tform_setups* w = fx.window();
    QVERIFY(w->RadioButton_MO_LING[4]->isChecked());
    // A value other than the loaded 4, so the file shows that the save wrote it: a file left alone
    // would still say 4.
    w->RadioButton_MO_LING[2]->setChecked(true);
    Window_Click(w->BitBtn_OK);
    QCOMPARE(fx.dialogs().messages(), QStringList{Saved});
    QCOMPARE(SetupsFixture::ini("Privates/cashier.ini", "Cashier", "MoLing"), QString("2"));
}

void TestSetupsStorage::saveFailureIsNotReportedAsSuccess()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Tform_setups* w = fx.window();
    // BIAO_SHI_MA holds at most 20 characters.
    w->Edit_Identification_Code->setText(QString(40, QChar('8')));
    Window_Click(w->BitBtn_OK);
    // Exactly one message, and not the one for success. The wording is left open here because it
    // comes from a refused database write.
    QCOMPARE(fx.dialogs().messages().size(), 1);
    QVERIFY(fx.dialogs().messages().first() != Saved);
    QCOMPARE(SetupsFixture::column("TIAO_MA_CHENG_SHE_ZHI_BIAO", "BIAO_SHI_MA"), QString("88"));
}

void TestSetupsStorage::unwritableSettingsFolderIsReported()
{
    // A file stands where the till's settings folder should be: the save
    // names the file it could not write and reports no success.
    SetupsFixture fx;
    QVERIFY(fx.ok());
    fx.actAsTill(true);
    Tform_setups* w = fx.window();
    QDir(Program_Path("settings")).removeRecursively();
    QFile blocker(Program_Path("settings"));
    // Opening for writing creates the empty file, which keeps a folder of that name from being
    // made. This comes after the window has loaded, so the save alone meets it.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Window_Click(w->BitBtn_OK);
    const QStringList messages = fx.dialogs().messages();
    // One message for the whole save, although other files would go to the same folder.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains("company.ini"), qPrintable(messages.first()));
    QVERIFY(!messages.contains(Saved));
}

void TestSetupsStorage::receiptFileThatCannotBeWrittenWholeKeepsTheOldOne()
{
    // A till's files, saved when the disk takes only 1,000 bytes of a file:
    // the long receipt template fails as on a full disk. The save stops with
    // the text the window shows for a failed save (Chinese, naming the
    // file), and the till keeps the template it printed with before.
    SetupsFixture fx;
    QVERIFY(fx.ok());
    const QByteArray oldTemplate("旧的小票模板\r\n");
    // The old template is written before the limit applies, so it is whole when the save starts.
    SetupsFixture::writeFile("receipts/receipt_template.txt", oldTemplate);
    Setups_Values v;
    v.receiptTitle = QStringLiteral("我的小店");
    v.receiptMessage = QStringLiteral("欢迎光临");
    QStringList lines;
    for (int i = 1; i <= 100; ++i) lines << QStringLiteral("第%1行 商品名称 数量 金额").arg(i);
    v.receiptTemplate = lines.join(QLatin1Char('\n'));
    // Guards the premise. A line has ten Chinese characters of 3 bytes, three blanks and its
    // number, so 100 lines come to 3,492 bytes before line ends, well past the 1,000 allowed; the
    // title and the message stay far below.
    QVERIFY(Stored_Memo_Text(v.receiptTemplate).toUtf8().size() > 3000);
    // Stays empty when nothing is thrown, which tells a save that wrongly succeeded from one that
    // failed with an empty text.
    std::optional<QString> shown;
    bool limited = false;
    {
        // The limit lasts for this block, so the checks and any test output after it are written
        // without it.
        File_Size_Limit full(1000);
        // Kept for the check below: where the limit cannot be set, the test fails there instead of
        // blaming the save.
        limited = full.active();
        try {
            // Called directly, without a window, so that the exception reaches the test and its
            // text can be examined.
            Save_Local_Settings(v, false);
        } catch (const std::exception& e) {
            shown = User_Error_Text(e);
        }
    }
    QVERIFY(limited);
    QVERIFY(shown);
    const QString prefix =
        QStringLiteral("无法写入文件 %1：").arg(QDir::toNativeSeparators(Program_Path("receipts/receipt_template.txt")));
    QVERIFY2(shown->startsWith(prefix), qPrintable(*shown));
    // The reason is told in Chinese, not in the system's English.
    const QString reason = shown->mid(prefix.size());
    // The reason alone is searched for Latin letters, since the path in the prefix contains them.
    QVERIFY2(!reason.isEmpty() && !reason.contains(QRegularExpression("[A-Za-z]")), qPrintable(reason));
    // Byte for byte the old content: a template cut off at the limit, or an emptied file, would
    // fail here.
    QCOMPARE(SetupsFixture::fileBytes("receipts/receipt_template.txt"), oldTemplate);
    // Hidden files are listed too, so a temporary file left behind by the failed write would show
    // up. The list comes sorted by name, which the expected order relies on.
    QCOMPARE(QDir(Program_Path("receipts")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"receipt_message.txt", "receipt_template.txt", "receipt_title.txt"}));
    // What fitted was written whole.
    QCOMPARE(SetupsFixture::fileBytes("receipts/receipt_title.txt"), QByteArray("我的小店\r\n"));
    QCOMPARE(SetupsFixture::fileBytes("receipts/receipt_message.txt"), QByteArray("欢迎光临\r\n"));
}

void TestSetupsStorage::failedSaveChangesNoTable()
{
    SetupsFixture fx;
    QVERIFY(fx.ok());
    // The value is read first because the check is that the failed save puts nothing new here,
    // whatever the fixture's format is.
    const QString formatBefore = SetupsFixture::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "HUO_BI_GE_SHI");
    Tform_setups* w = fx.window();
    w->Edit_FormatCurr->setText("#,##0.000");
    // Written before the scale row, which refuses a 40-character code.
    w->Edit_Identification_Code->setText(QString(40, QChar('8')));
    Window_Click(w->BitBtn_OK);
    QCOMPARE(fx.dialogs().messages().size(), 1);
    // The format was valid and written earlier in the same save, so it can be back at its old
    // value only if the whole save was rolled back.
    QCOMPARE(SetupsFixture::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "HUO_BI_GE_SHI"), formatBefore);
    // A transaction left open would also hide the half-done save from view, and the next save
    // would start inside it.
    QVERIFY(!Shared_Connection().inTransaction());
    // The next save goes through.
    w->Edit_Identification_Code->setText("28");
    // The window was not reloaded after the failure: the format typed before is still in its edit,
    // so correcting the code is enough to store both.
    Window_Click(w->BitBtn_OK);
    QCOMPARE(SetupsFixture::column("SHOU_YIN_TAI_SHE_ZHI_BIAO", "HUO_BI_GE_SHI"), QString("#,##0.000"));
}

// A settings table is meant to hold one row, but the write has to cope with none and with more
// than one.
void TestSetupsStorage::rowWrittenOnceWhateverTheRowCount_data()
{
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("empty table gets one row") << 0 << 1;
    QTest::newRow("one row is updated") << 1 << 1;
    QTest::newRow("two rows: no third") << 2 << 2;
}

void TestSetupsStorage::rowWrittenOnceWhateverTheRowCount()
{
    QFETCH(int, rowsBefore);
    QFETCH(int, rowsAfter);
    SetupsFixture fx;
    QVERIFY(fx.ok());
    Connection& c = Shared_Connection();
    Sql_Exec(c, "delete from XIAN_SHI_PING_SHE_ZHI_BIAO");
    for (int i = 0; i < rowsBefore; ++i)
        Sql_Exec(c, "insert into XIAN_SHI_PING_SHE_ZHI_BIAO (CE_SHI_WEN_BEN) values ('old')");
    // Called without the window, so the row count is the one thing that varies.
    Write_Settings_Row(c, "XIAN_SHI_PING_SHE_ZHI_BIAO", {{"CE_SHI_WEN_BEN", QString("new")}});
    QCOMPARE(Sql_Value(c, "select count(*) from XIAN_SHI_PING_SHE_ZHI_BIAO").toInt(), rowsAfter);
    // In all three cases one row has the new text. With two rows this shows that the update is
    // held to a single row and the other keeps 'old'.
    QCOMPARE(Sql_Value(c, "select count(*) from XIAN_SHI_PING_SHE_ZHI_BIAO where CE_SHI_WEN_BEN='new'").toInt(), 1);
}

// A save checks the printer names it stores against the printers the window
// listed: the print system is not asked again (each question is a round
// trip to the print server, on the window's thread), and the settings in
// force hold what the rules make of the names typed: a name from a row is
// kept when an installed printer's name holds it in any letter case, one
// from a file only in its own; any other becomes the default printer; with
// none installed a row gives no name and a file the (empty) default.
void TestSetupsStorage::saveChecksPrinterNamesWithoutAskingThePrintSystem_data()
{
    QTest::addColumn<bool>("till");
    QTest::addColumn<QStringList>("printers");   // installed, the last one the default
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // "Receipt" is not the default, so a result of "Receipt" means the typed name was accepted and
    // "Office Laser" means it was replaced.
    const QStringList two{"Receipt", "Office Laser"};
    QTest::newRow("row: installed name") << false << two << "Receipt" << "Receipt";
    // The setting keeps the spelling typed. The same input for a file, further down, gives the
    // default printer instead.
    QTest::newRow("row: other letter case") << false << two << "receipt" << "receipt";
    QTest::newRow("row: unknown name") << false << two << "Gone" << "Office Laser";
    QTest::newRow("row: no printer installed") << false << QStringList{} << "Receipt" << "";
    QTest::newRow("file: installed name") << true << two << "Receipt" << "Receipt";
    QTest::newRow("file: other letter case") << true << two << "receipt" << "Office Laser";
    QTest::newRow("file: no printer installed") << true << QStringList{} << "Receipt" << "";
}

void TestSetupsStorage::saveChecksPrinterNamesWithoutAskingThePrintSystem()
{
    QFETCH(bool, till);
    QFETCH(QStringList, printers);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const QString defaultName = printers.isEmpty() ? QString() : printers.last();
    int asked = 0;
    SetupsFixture fx;
    QVERIFY(fx.ok());
    fx.actAsTill(till);
    // Both ways of asking for printers are replaced by counting ones, so a question through either
    // is noticed. They have to be in place before the window is made, since it lists the printers
    // then.
    Set_Setups_Printer_Query([&] {
        ++asked;
        return Installed_Printers{printers, defaultName};
    });
    Set_Printer_Query(
        [&] {
            ++asked;
            return printers;
        },
        [&] {
            ++asked;
            return defaultName;
        });
    Tform_setups* w = fx.window();
    // Shows that the counters are really connected; without this, the zero after the save could
    // just mean that nobody calls them.
    QVERIFY(asked > 0);   // the window lists the printers
    // Counting starts afresh, so what follows belongs to the save alone.
    asked = 0;
    // Typed into the edit part rather than picked from the list, which is how a name that is not
    // installed, such as "Gone", can get in.
    w->ComboBox_Printer_Name->setEditText(typed);
    w->ComboBox_Cash_Drawer_Printer_Name->setEditText(typed);
    Window_Click(w->BitBtn_OK);
    QCOMPARE(fx.dialogs().messages(), QStringList{Saved});
    QCOMPARE(asked, 0);
    // The name in force is the checked one, which may differ from the text typed: "Gone" on a
    // server gives "Office Laser" for both printers.
    QCOMPARE(Settings().Printer_Name, expected);
    QCOMPARE(Settings().Drawer_Printer_Name, expected);
}

// Supplies main() and runs the class above. As that class is declared in a .cpp file with
// Q_OBJECT, the generated .moc has to be included after it, or the build lacks its meta-object
// code.
QTEST_MAIN(TestSetupsStorage)
#include "test_setups_storage.moc"
