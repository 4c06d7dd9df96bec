/*
 * Checks how the global settings cache is filled: from database rows on a single or server
 * machine, from per-machine files on a till whose server is another host. Before each test the
 * database is replaced by an upgraded copy, the machine files are deleted and the cache is reset,
 * so tests share a connection but no data. A typical test changes rows or writes files, calls
 * Load_Global_Settings and compares cached values as text. The host, the files, the employee and
 * the printer query must be in place before that load.
 */
#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/program_paths.h"
#include "core/schema_upgrade.h"
#include "core/session.h"
#include "widgets/settings_cache.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "support/fixtures.h"

#include <QtTest>
#include <QDir>
#include <QFile>
#include <functional>
#include <map>

namespace {

QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// Cache values by name, as text, for tables of cases.
const std::map<QString, std::function<QString()>>& cacheValues()
{
    // Built once, but each entry calls Settings() when it is invoked, so the same table reads the
    // cache correctly before and after a reload. Grouped entries join several fields, which lets
    // one comparison cover a whole device.
    static const std::map<QString, std::function<QString()>> m = {
        {"Tax_Mode", [] { return QString::number(Settings().Tax_Mode); }},
        {"Rounding_Type", [] { return QString::number(Settings().Rounding_Type); }},
        {"Tax_Price_Type", [] { return QString::number(Settings().Tax_Price_Type); }},
        {"Tax_Calc_Mode", [] { return QString::number(Settings().Tax_Calc_Mode); }},
        {"Allow_Negative_Stock", [] { return flag(Settings().Allow_Negative_Stock); }},
        {"Allow_Below_Cost", [] { return flag(Settings().Allow_Below_Cost); }},
        {"Cash_Equals_Payable", [] { return flag(Settings().Cash_Equals_Payable); }},
        {"Smart_Suggest", [] { return flag(Settings().Smart_Suggest); }},
        {"Merge_Same_Item", [] { return flag(Settings().Merge_Same_Item); }},
        {"Sale_Date_Editable", [] { return flag(Settings().Sale_Date_Editable); }},
        {"Member_Overdraft_Allowed", [] { return flag(Settings().Member_Overdraft_Allowed); }},
        {"Salesman_Is_Cashier", [] { return flag(Settings().Salesman_Is_Cashier); }},
        {"Member_Price_No_Prompt", [] { return flag(Settings().Member_Price_No_Prompt); }},
        {"Receipt_Quantity_No_Zeros", [] { return flag(Settings().Receipt_Quantity_No_Zeros); }},
        {"Print_Order_Without_Preview", [] { return flag(Settings().Print_Order_Without_Preview); }},
        {"Money_Format", [] { return Settings().Money_Format; }},
        {"Quantity_Format", [] { return Settings().Quantity_Format; }},
        {"Discount_Type", [] { return QString::number(Settings().Discount_Type); }},
        {"Points_Ratio", [] { return Settings().Points_Ratio.toPlainString(); }},
        {"Member_Price", [] { return flag(Settings().Member_Price_By_Discount) + flag(Settings().Member_Price_By_Price) + flag(Settings().Member_Price_None); }},
        {"Print_Receipt_At_Checkout", [] { return flag(Settings().Print_Receipt_At_Checkout); }},
        {"Open_Drawer_At_Checkout", [] { return flag(Settings().Open_Drawer_At_Checkout); }},
        {"Keep_Sales_List", [] { return flag(Settings().Keep_Sales_List); }},
        {"Scale", [] {
             // Nine parts in this order: enabled, amount code, weight code, flag code, then the
             // item, value, integer, decimal and check digits. "0/1/0/88/5/5/3/2/1" is therefore a
             // disabled scale with flag code 88.
             return QStringList{flag(Settings().Scale_Barcode_Enabled), flag(Settings().Scale_Amount_Code), flag(Settings().Scale_Weight_Code),
                                Settings().Scale_Flag_Code, QString::number(Settings().Scale_Item_Digits), QString::number(Settings().Scale_Value_Digits),
                                QString::number(Settings().Scale_Integer_Digits), QString::number(Settings().Scale_Decimal_Digits),
                                QString::number(Settings().Scale_Check_Digits)}.join('/');
         }},
        {"Shop_Name", [] { return Settings().Shop_Name; }},
        {"Shop_Address", [] { return Settings().Shop_Address; }},
        {"Shop_Phone", [] { return Settings().Shop_Phone; }},
        {"Receipt_Title", [] { return Settings().Receipt_Title; }},
        {"Receipt_Message", [] { return Settings().Receipt_Message; }},
        {"Printer", [] {
             // Reads as enabled/by driver/name/raw mode/by port/port, so "1/0/RECEIPT-80/1/1/COM7"
             // is an enabled printer used through COM7 and not through its driver.
             return QStringList{flag(Settings().Printer_Enabled), flag(Settings().Print_By_Driver), Settings().Printer_Name, flag(Settings().Print_Raw_Mode),
                                flag(Settings().Print_By_Port), Settings().Printer_Port}.join('/');
         }},
        {"Drawer", [] {
             // The two command lists are joined with commas inside the slash-separated whole. The
             // card file comes last, so a path such as /opt/kick shows up after a double slash.
             return QStringList{flag(Settings().Drawer_Enabled), flag(Settings().Drawer_By_Driver), Settings().Drawer_Printer_Name,
                                QStringList(Settings().Drawer_Driver_Command.begin(), Settings().Drawer_Driver_Command.end()).join(','),
                                flag(Settings().Drawer_By_Port), Settings().Drawer_Port,
                                QStringList(Settings().Drawer_Port_Command.begin(), Settings().Drawer_Port_Command.end()).join(','),
                                flag(Settings().Drawer_By_Card), Settings().Drawer_Card_File}.join('/');
         }},
        {"Display", [] { return QStringList{flag(Settings().Display_Enabled), Settings().Display_Port, Settings().Display_Baud}.join('/'); }},
        {"Employee_Max_Discount", [] { return Settings().Employee_Max_Discount.toPlainString(); }},
    };
    return m;
}

QString cacheValue(const QString& name)
{
    // A misspelt name in a table of cases gives a visible "<unknown ...>" text that fails the
    // comparison, instead of dereferencing the end iterator.
    auto it = cacheValues().find(name);
    return it == cacheValues().end() ? QStringLiteral("<unknown %1>").arg(name) : it->second();
}

// Replaces the whole file under the program folder and creates missing directories first, which is
// needed because init() removes them. A failed QVERIFY returns from this helper alone: the test is
// marked as failed, but its caller runs on.
void writeText(const QString& relative, const QByteArray& content)
{
    const QString path = Program_Folder() + "/" + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void setServerHost(const QString& host)
{
    // The host decides where the next load reads from, so a test calls this before
    // Load_Global_Settings.
    TIniFile ini(Program_Dir("Privates") + "/connection.ini");
    ini.WriteString("Connection", "Ip", host);
}

// Per-machine files of a till with values unlike the rows'.
void writeMachineFiles()
{
    writeText("settings/company.ini", "[Company]\nName=文件店\nAddress=文件路\nPhone=555\n");
    writeText("settings/printer.ini", "[Printer]\nEnable=1\nPrintByDrive=0\nName=RECEIPT-80\nRawMode=1\nPrintByPort=1\nPort=COM7\n");
    // Leaves out the printer name and sets one byte in each command: byte 1 of the driver command
    // and byte 5 of the port command. The other bytes must come from the defaults, so
    // 27,112,0,60,255 becomes 29,112,0,60,255 and 27,112,0,60,254.
    writeText("settings/cash_drawer.ini", "[CashDrawer]\nEnable=1\nOpenByDrive=0\nDriveComand1=29\nOpenByPort=1\nPort=COM8\n"
                                         "PortComand5=254\nOpenByCard=1\nCardFile=/opt/kick\n");
    writeText("settings/customer_display.ini", "[CustomerDisplay]\nEnable=1\nPort=COM5\nBitRate=4800\n");
    // A bare line feed and no final line end, on purpose: the loaded title is expected with CR LF
    // after both lines.
    writeText("receipts/receipt_title.txt", "文件标题\n第二行");
    writeText("receipts/receipt_message.txt", "谢谢\r\n");
}

} // namespace

// Qt Test runs the private slots in the order of declaration and feeds each test from the slot of
// the same name ending in _data. init() and cleanup() run around every data row, not just around
// every test function, so a row can't see what an earlier row changed in the database.
class TestSettingsCache : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void defaultsWhenRowsHoldNull();
    void storedValues_data();
    void storedValues();
    void storageRule_data();
    void storageRule();
    void nullColumnsKeepEarlierValues();
    void failedLoadKeepsPreviousSettings();
    void printerNames_data();
    void printerNames();
    void employeeDiscount_data();
    void employeeDiscount();
    void lastReceiptNumber();
    void hooksAndSalesWindowValues();
    void localHost_data();
    void localHost();

private:
    // Owns the temporary program folder with the database in it. It exists from initTestCase() to
    // cleanupTestCase(), and the connection must be closed before it is released.
    std::unique_ptr<ProgramFolderFixture> m_folder;
    QString m_upgraded;   // an upgraded copy of the delivered database
    Connection m_conn;
    Connection& c() { return m_conn; }
};

// Prepares the upgraded database once, so that init() can restore it with a plain file copy
// instead of upgrading for each test.
void TestSettingsCache::initTestCase()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    QVERIFY2(m_folder->ok(), qPrintable(m_folder->error()));
    QVERIFY(c().open(m_folder->params()));
    Upgrade_Schema(c());
    // The second run meets a schema that is already upgraded and must get through as well; an
    // exception here fails the whole suite.
    Upgrade_Schema(c());
    // The connection is closed before the copy, so the file is not taken while this test still has
    // it open.
    c().close();
    m_upgraded = m_folder->path() + "/upgraded.fdb";
    QVERIFY(QFile::copy(m_folder->databasePath(), m_upgraded));
}

// Restores the starting state. The order is fixed: close the connection, replace the file, reopen,
// then reset what lives in memory.
void TestSettingsCache::init()
{
    c().close();
    // A leftover connection.ini or device file would change where the next load reads from. Tests
    // that write no host rely on the rows being used.
    for (const char* dir : {"Privates", "settings", "receipts"}) QDir(m_folder->path() + "/" + dir).removeRecursively();
    // QFile::copy does not overwrite an existing file, so the old database has to go first.
    QFile::remove(m_folder->databasePath());
    QVERIFY(QFile::copy(m_upgraded, m_folder->databasePath()));
    QFile(m_folder->databasePath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(c().open(m_folder->params()));
    // The cache is global, and some NULL columns leave the earlier value standing, so values from
    // the previous test would show through without this reset.
    Reset_Global_Settings();
    Change_Session().Employee_Code = "admin";
    // Replaces the machine's real printers with a fixed pair. The default is the second name, so a
    // result of "Office Laser" can't come from simply taking the first one.
    Set_Printer_Query([] { return QStringList{"RECEIPT-80", "Office Laser"}; }, [] { return QString("Office Laser"); });
}

void TestSettingsCache::cleanup()
{
    // Runs after a failed test too, so a query that captured a test's local variables does not
    // outlive that test.
    Set_Printer_Query({}, {});
    Change_Session().Employee_Code.clear();
}

void TestSettingsCache::cleanupTestCase()
{
    // Closes the database before the fixture that holds its folder is released.
    c().close();
    m_folder.reset();
}

void TestSettingsCache::defaultsWhenRowsHoldNull()
{
    // Empties columns that have a default of their own. The expected list below shows the result,
    // for example a points ratio of 1 and the member price by discount.
    Sql_Exec(c(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set JI_FEN_BI=NULL, ZHE_KOU_LEI_XING=NULL, LEI_JI_SHU_LIANG=NULL, "
                  "DA_KAI_QIAN_XIANG=NULL, DA_YIN_XIAO_PIAO=NULL, XIAN_SHI_LIE_BIAO=NULL, HUI_YUAN_JIA_GE_LEI_XING=NULL");
    Sql_Exec(c(), "update SHUI_LV_SHE_ZHI_BIAO set SHUI_LV_MO_SHI=NULL");
    // QI_YONG NULL: the other eight columns are not read.
    Sql_Exec(c(), "update TIAO_MA_CHENG_SHE_ZHI_BIAO set QI_YONG=NULL, JIN_E_MA=0, ZHONG_LIANG_MA=1, BIAO_SHI_MA='21', "
                  "TIAO_MA_WEI_SHU='4', JIN_E_ZHONG_LIANG_WEI_SHU='6', ZHENG_SHU_WEI_SHU='2', XIAO_SHU_WEI_SHU='3', SUI_JI_MA_WEI_SHU='0'");
    // Installs masks unlike the expected ones, so the two format checks at the end can pass only
    // if the load replaced them.
    Set_Current_Formats("#,##0.000", "0.0");
    Load_Global_Settings(c());

    const QList<QPair<QString, QString>> expected = {
        {"Tax_Mode", "0"}, {"Rounding_Type", "0"}, {"Tax_Price_Type", "0"}, {"Tax_Calc_Mode", "0"},
        {"Allow_Negative_Stock", "1"}, {"Allow_Below_Cost", "0"}, {"Cash_Equals_Payable", "1"},
        {"Smart_Suggest", "1"}, {"Merge_Same_Item", "1"}, {"Sale_Date_Editable", "1"},
        {"Member_Overdraft_Allowed", "0"}, {"Salesman_Is_Cashier", "0"}, {"Member_Price_No_Prompt", "0"},
        {"Receipt_Quantity_No_Zeros", "0"}, {"Print_Order_Without_Preview", "0"},
        {"Money_Format", "0.00"}, {"Quantity_Format", "0.00"}, {"Discount_Type", "0"}, {"Points_Ratio", "1"},
        {"Member_Price", "100"}, {"Print_Receipt_At_Checkout", "0"}, {"Open_Drawer_At_Checkout", "0"},
        {"Keep_Sales_List", "0"}, {"Scale", "0/1/0/88/5/5/3/2/1"},
        // The delivered rows of the device tables (server machine).
        {"Printer", "0/1/Office Laser/0/0/LPT1"},
        {"Drawer", "0/1/Office Laser/27,112,0,60,255/0/LPT1/27,112,0,60,255/0/"},
        {"Display", "0/COM1/2400"},
        {"Shop_Name", ""}, {"Shop_Address", ""}, {"Receipt_Title", "[店铺名称]"},
        {"Employee_Max_Discount", "0"},
    };
    // Both sides carry the name, so a failure message tells which entry of the table differs.
    for (const auto& [name, value] : expected) QCOMPARE(name + "=" + cacheValue(name), name + "=" + value);
    QVERIFY(Settings().Receipt_Template.startsWith("[小票标题]\r\n"));
    // The money helpers format with the loaded masks.
    QCOMPARE(Current_Money_Format(), QString("0.00"));
    QCOMPARE(Current_Quantity_Format(), QString("0.00"));
}

// Each row runs one update on the restored database and names the one cache entry to check. The
// other columns keep their delivered values, which is why the scale rows also expect digits that
// their statements never set.
void TestSettingsCache::storedValues_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    const QString till = "update SHOU_YIN_TAI_SHE_ZHI_BIAO set ";
    // A format of blanks counts as no format and gives "0.00", yet blanks around a real mask are
    // kept: ' 0.0 ' is loaded unchanged two rows further down.
    QTest::newRow("blank money format") << till + "HUO_BI_GE_SHI='   '" << "Money_Format" << "0.00";
    QTest::newRow("three decimals") << till + "HUO_BI_GE_SHI='0.000'" << "Money_Format" << "0.000";
    QTest::newRow("blanks kept") << till + "HUO_BI_GE_SHI=' 0.0 '" << "Money_Format" << " 0.0 ";
    QTest::newRow("empty quantity format") << till + "SHU_LIANG_GE_SHI=''" << "Quantity_Format" << "0.00";
    QTest::newRow("points ratio 2.5") << till + "JI_FEN_BI=2.5" << "Points_Ratio" << "2.5";
    QTest::newRow("member price 0") << till + "HUI_YUAN_JIA_GE_LEI_XING=0" << "Member_Price" << "100";
    QTest::newRow("member price 1") << till + "HUI_YUAN_JIA_GE_LEI_XING=1" << "Member_Price" << "010";
    QTest::newRow("member price 2") << till + "HUI_YUAN_JIA_GE_LEI_XING=2" << "Member_Price" << "001";
    // A number outside 0 to 2 gives the same result as 0. The three digits are the flags by
    // discount, by price and none, so exactly one of them is set in all four rows.
    QTest::newRow("member price 7") << till + "HUI_YUAN_JIA_GE_LEI_XING=7" << "Member_Price" << "100";
    // The column has the opposite sense of the cached flag: 1 in the row locks the date, so
    // Sale_Date_Editable becomes 0.
    QTest::newRow("date locked") << till + "XIU_GAI_RI_QI=1" << "Sale_Date_Editable" << "0";
    QTest::newRow("date free") << till + "XIU_GAI_RI_QI=0" << "Sale_Date_Editable" << "1";
    QTest::newRow("no negative stock") << till + "FU_SHU_XIAO_SHOU=0" << "Allow_Negative_Stock" << "0";
    QTest::newRow("no merging") << till + "LEI_JI_SHU_LIANG=0" << "Merge_Same_Item" << "0";
    QTest::newRow("rounding 3") << till + "MO_LING_LEI_XING=3" << "Rounding_Type" << "3";
    QTest::newRow("tax price type") << till + "SHUI_LV_LEI_XING=1" << "Tax_Price_Type" << "1";
    QTest::newRow("discount type") << till + "ZHE_KOU_LEI_XING=1" << "Discount_Type" << "1";
    QTest::newRow("print at checkout") << till + "DA_YIN_XIAO_PIAO=1" << "Print_Receipt_At_Checkout" << "1";
    QTest::newRow("tax mode") << "update SHUI_LV_SHE_ZHI_BIAO set SHUI_LV_MO_SHI=1" << "Tax_Mode" << "1";
    // With the scale switched on, a NULL in its row is read as 0 or as empty text and not replaced
    // by a default: the amount code turns from 1 to 0 and the flag code from 88 to nothing.
    QTest::newRow("scale on, NULLs read as empty")
        << "update TIAO_MA_CHENG_SHE_ZHI_BIAO set QI_YONG=1, JIN_E_MA=NULL, BIAO_SHI_MA=NULL, TIAO_MA_WEI_SHU='4'"
        << "Scale" << "1/0/0//4/5/3/2/1";
    // QI_YONG=0 differs from NULL: the scale is off, but the rest of its row is still read, so
    // flag code 21 arrives instead of the default 88.
    QTest::newRow("scale off but set") << "update TIAO_MA_CHENG_SHE_ZHI_BIAO set QI_YONG=0, BIAO_SHI_MA='21'"
        << "Scale" << "0/1/0/21/5/5/3/2/1";
}

void TestSettingsCache::storedValues()
{
    QFETCH(QString, statement);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Sql_Exec(c(), statement);
    Load_Global_Settings(c());
    QCOMPARE(cacheValue(value), expected);
}

void TestSettingsCache::storageRule_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("files");
    QTest::addColumn<bool>("fromFiles");

    QTest::newRow("one till, files present") << "" << true << false;
    QTest::newRow("server 127.0.0.1") << "127.0.0.1" << true << false;
    QTest::newRow("server LOCALHOST") << " LOCALHOST " << true << false;
    QTest::newRow("till, files present") << "192.168.1.20" << true << true;
    QTest::newRow("till, no files") << "192.168.1.20" << false << false;
}

void TestSettingsCache::storageRule()
{
    QFETCH(QString, host);
    QFETCH(bool, files);
    QFETCH(bool, fromFiles);

    Sql_Exec(c(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG='行店', DI_ZHI='行路', DIAN_HUA='123'");
    // Stored in lower case although the installed name is "Office Laser". A name from a row
    // matches regardless of case and is cached as stored, so the row branch expects "office
    // laser".
    Sql_Exec(c(), "update DA_YIN_JI_SHE_ZHI_BIAO set DUAN_KOU='LPT2', DA_YIN_JI='office laser'");
    // Changes the first byte of the driver command alone; the row branch expects 28,112,0,60,255
    // there and an unchanged port command.
    Sql_Exec(c(), "update QIAN_XIANG_SHE_ZHI_BIAO set DUAN_KOU='LPT3', COMAND1='28'");
    Sql_Exec(c(), "update XIAN_SHI_PING_SHE_ZHI_BIAO set DUAN_KOU='COM2', BO_TE_LV='9600'");
    Sql_Exec(c(), "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_BIAO_TI='行标题'");
    Sql_Exec(c(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set HUO_BI_GE_SHI='0.0'");
    setServerHost(host);
    if (files) writeMachineFiles();
    // Till options never come from a file.
    writeText("settings/cashier.ini", "[Cashier]\nMoLing=4\n");
    Load_Global_Settings(c());

    if (fromFiles) {
        QCOMPARE(cacheValue("Shop_Name") + "|" + cacheValue("Shop_Address") + "|" + cacheValue("Shop_Phone"),
                 QString("文件店|文件路|555"));
        QCOMPARE(cacheValue("Printer"), QString("1/0/RECEIPT-80/1/1/COM7"));
        // The file holds no printer name, so the default printer is filled in. Bytes 29 and 254
        // come from the file, the remaining ones from the defaults.
        QCOMPARE(cacheValue("Drawer"), QString("1/0/Office Laser/29,112,0,60,255/1/COM8/27,112,0,60,254/1//opt/kick"));
        QCOMPARE(cacheValue("Display"), QString("1/COM5/4800"));
        QCOMPARE(Settings().Receipt_Title, QString("文件标题\r\n第二行\r\n"));
        QCOMPARE(Settings().Receipt_Message, QString("谢谢\r\n"));
    } else {
        QCOMPARE(cacheValue("Shop_Name") + "|" + cacheValue("Shop_Address") + "|" + cacheValue("Shop_Phone"),
                 QString("行店|行路|123"));
        QCOMPARE(cacheValue("Printer"), QString("0/1/office laser/0/0/LPT2"));
        QCOMPARE(cacheValue("Drawer"), QString("0/1/Office Laser/28,112,0,60,255/0/LPT3/27,112,0,60,255/0/"));
        QCOMPARE(cacheValue("Display"), QString("0/COM2/9600"));
        QCOMPARE(Settings().Receipt_Title, QString("行标题"));
        // No statement above touches the message row, so this is the text the upgraded database
        // already holds.
        QCOMPARE(Settings().Receipt_Message, QString("谢谢惠顾，欢迎再次光临！"));
    }
    // A receipt file that is missing falls back to the row on a till too.
    QVERIFY(Settings().Receipt_Template.startsWith("[小票标题]\r\n"));
    // Checked for both sources: MoLing=4 in cashier.ini must have no effect, while the money
    // format from the row applies even on a till that uses files.
    QCOMPARE(Settings().Rounding_Type, 0);
    QCOMPARE(Settings().Money_Format, QString("0.0"));
}

void TestSettingsCache::nullColumnsKeepEarlierValues()
{
    // A till loads its files; then the machine becomes the server while the
    // rows hold NULL: columns without a default of their own keep the values
    // loaded from the files.
    setServerHost("10.0.0.5");
    writeMachineFiles();
    Load_Global_Settings(c());
    // Proves that the first load really took the files; otherwise the kept values below would mean
    // nothing.
    QCOMPARE(Settings().Printer_Port, QString("COM7"));

    Sql_Exec(c(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG=NULL, DI_ZHI=NULL, DIAN_HUA=NULL");
    Sql_Exec(c(), "update DA_YIN_JI_SHE_ZHI_BIAO set QI_YONG=NULL, QU_DONG_DA_YIN=NULL, DA_YIN_JI=NULL, RAW_MO_SHI=NULL, "
                  "DUAN_KOU_DA_YIN=NULL, DUAN_KOU=NULL");
    Sql_Exec(c(), "update QIAN_XIANG_SHE_ZHI_BIAO set QI_YONG=NULL, QU_DONG_DA_KAI=NULL, COMAND1=NULL, DUAN_KOU_DA_KAI=NULL, "
                  "DUAN_KOU=NULL, SCOMAND5=NULL, QIAN_XIANG_KA_DA_KAI=NULL, QIAN_XIANG_KA_WEN_JIAN=NULL");
    Sql_Exec(c(), "update XIAN_SHI_PING_SHE_ZHI_BIAO set QI_YONG=NULL, DUAN_KOU=NULL, BO_TE_LV=NULL");
    Sql_Exec(c(), "update XIAO_PIAO_SHE_ZHI_BIAO set XIAO_PIAO_BIAO_TI=NULL");
    // From here on the rows are the source. The files are still on disk, so any file value seen
    // afterwards was kept in the cache and not read again.
    setServerHost("127.0.0.1");
    Load_Global_Settings(c());

    // The three columns differ: a NULL name keeps the earlier one, while a NULL address and phone
    // become empty.
    QCOMPARE(cacheValue("Shop_Name") + "|" + cacheValue("Shop_Address") + "|" + cacheValue("Shop_Phone"),
             QString("文件店||"));
    // The printer name is checked anew: no stored name gives the default printer.
    QCOMPARE(cacheValue("Printer"), QString("1/0/Office Laser/1/1/COM7"));
    // One flag changes although its column is NULL: opening by driver has a default of 1, which
    // replaces the 0 from the file. The command bytes, the port and the card file stay as loaded.
    QCOMPARE(cacheValue("Drawer"), QString("1/1/Office Laser/29,112,0,60,255/1/COM8/27,112,0,60,254/1//opt/kick"));
    // The enabled flag stays at 1, but port and speed have defaults and go from COM5/4800 to
    // COM1/2400.
    QCOMPARE(cacheValue("Display"), QString("1/COM1/2400"));
    QCOMPARE(Settings().Receipt_Title, QString("文件标题\r\n第二行\r\n"));
}

// A load that fails part way (here at the pole-display row, its last group)
// changes nothing: the settings read before the failure are not installed,
// nor are the money and quantity formats.
void TestSettingsCache::failedLoadKeepsPreviousSettings()
{
    Sql_Exec(c(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set MO_LING_LEI_XING=1, HUO_BI_GE_SHI='0.00', JI_FEN_BI=2");
    Sql_Exec(c(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG='旧店'");
    Load_Global_Settings(c());
    std::map<QString, QString> before;
    // Stores the texts, not the readers, since the readers would show the cache as it is after the
    // failed load.
    for (const auto& [name, value] : cacheValues()) before[name] = value();
    QCOMPARE(before["Rounding_Type"], QString("1"));
    QCOMPARE(before["Shop_Name"], QString("旧店"));

    // These updates touch several groups read before the failing one, among them the till options,
    // tax, shop, scale and employee discount. A load that wrote straight into the cache would
    // leave some of them changed.
    Sql_Exec(c(), "update SHOU_YIN_TAI_SHE_ZHI_BIAO set MO_LING_LEI_XING=3, HUO_BI_GE_SHI='0.000', JI_FEN_BI=5");
    Sql_Exec(c(), "update SHUI_LV_SHE_ZHI_BIAO set SHUI_LV_MO_SHI=1");
    Sql_Exec(c(), "update GONG_SI_XIN_XI_BIAO set MING_CHENG='新店'");
    Sql_Exec(c(), "update TIAO_MA_CHENG_SHE_ZHI_BIAO set QI_YONG=1");
    Sql_Exec(c(), "update YUAN_GONG_BIAO set ZHE_KOU_LV=30 where DAI_MA='admin'");
    // The first load read the pole-display table over the old connection; the table is dropped
    // over a newly opened one.
    c().close();
    QVERIFY(c().open(m_folder->params()));
    Sql_Exec(c(), "drop table XIAN_SHI_PING_SHE_ZHI_BIAO");
    int hooked = 0;
    const int id = Add_Settings_Loaded_Hook([&](Connection&) { ++hooked; });
    QVERIFY_THROWS_EXCEPTION(DbError, Load_Global_Settings(c()));
    // The hook captures a local counter by reference, so it must be gone before this function
    // returns.
    Remove_Settings_Loaded_Hook(id);

    QCOMPARE(hooked, 0);
    for (const auto& [name, value] : cacheValues()) QCOMPARE(name + "=" + value(), name + "=" + before[name]);
    QCOMPARE(Current_Money_Format(), QString("0.00"));
}

// The two sources match names differently. From a row, the stored text may be the start of an
// installed name in any letter case; from a file, the case must agree too, so "RECEIPT" is kept
// and "receipt" gives the default printer. A match keeps the stored spelling and does not expand
// it to "RECEIPT-80".
void TestSettingsCache::printerNames_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("stored");   // "<none>": no name stored
    QTest::addColumn<QString>("expected");

    const QStringList two{"RECEIPT-80", "Office Laser"};
    QTest::newRow("row: lower-case start of an installed name") << false << two << "receipt" << "receipt";
    QTest::newRow("row: unknown name") << false << two << "Kitchen" << "Office Laser";
    QTest::newRow("row: no name") << false << two << "<none>" << "Office Laser";
    // With nothing installed there is no default to fall back on, so even a stored name ends up
    // empty.
    QTest::newRow("row: no printer installed") << false << QStringList() << "receipt" << "";
    QTest::newRow("file: same letters") << true << two << "RECEIPT" << "RECEIPT";
    QTest::newRow("file: other letter case") << true << two << "receipt" << "Office Laser";
    QTest::newRow("file: key missing") << true << two << "<none>" << "Office Laser";
    QTest::newRow("file: empty name") << true << two << "" << "Office Laser";
    QTest::newRow("file: no printer installed") << true << QStringList() << "RECEIPT" << "";
}

void TestSettingsCache::printerNames()
{
    QFETCH(bool, fromFile);
    QFETCH(QStringList, installed);
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    // Each question is a round trip to the print server: one load asks for
    // the printers and for the default one once at most.
    int namesAsked = 0, defaultAsked = 0;
    // The list is captured by value, the counters by reference, so the counters must outlive the
    // query. The default is the last name of the list, or empty when the list is empty.
    Set_Printer_Query(
        [installed, &namesAsked] {
            ++namesAsked;
            return installed;
        },
        [installed, &defaultAsked] {
            ++defaultAsked;
            return installed.isEmpty() ? QString() : installed.last();
        });
    const bool none = stored == "<none>";
    if (fromFile) {
        setServerHost("192.168.0.9");
        QByteArray key = none ? QByteArray() : "Name=" + stored.toUtf8() + "\n";
        writeText("settings/printer.ini", "[Printer]\n" + key);
        writeText("settings/cash_drawer.ini", "[CashDrawer]\n" + key);
    } else {
        // An invalid QVariant is bound as NULL, which is how a row stores no name.
        const QVariant value = none ? QVariant() : QVariant(stored);
        Sql_Exec(c(), "update DA_YIN_JI_SHE_ZHI_BIAO set DA_YIN_JI=?", {value});
        Sql_Exec(c(), "update QIAN_XIANG_SHE_ZHI_BIAO set DA_YIN_JI=?", {value});
    }
    Load_Global_Settings(c());
    // Takes the queries out before the assertions, since any of those may return early and end the
    // life of the counters.
    Set_Printer_Query({}, {});
    QCOMPARE(Settings().Printer_Name, expected);
    QCOMPARE(Settings().Drawer_Printer_Name, expected);
    // Printer and drawer both need the list, so exactly one question shows that a single answer
    // serves both. The default may go unasked when both stored names match.
    QCOMPARE(namesAsked, 1);
    QVERIFY2(defaultAsked <= 1, qPrintable(QString::number(defaultAsked)));
}

// The rate is stored for 'admin' in every row, and only the logged-in code varies. An unknown or
// empty code therefore has to give 100 and not the stored 15, and a NULL rate also gives 100,
// while a stored 0 stays 0.
void TestSettingsCache::employeeDiscount_data()
{
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("stored rate") << "admin" << QVariant(15.5) << "15.5";
    QTest::newRow("code in other letter case") << "ADMIN" << QVariant(20) << "20";
    QTest::newRow("0 means any discount") << "admin" << QVariant(0) << "0";
    QTest::newRow("NULL rate") << "admin" << QVariant() << "100";
    QTest::newRow("unknown employee") << "nobody" << QVariant(15) << "100";
    QTest::newRow("nobody logged in") << "" << QVariant(15) << "100";
}

void TestSettingsCache::employeeDiscount()
{
    QFETCH(QString, employee);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    Sql_Exec(c(), "update YUAN_GONG_BIAO set ZHE_KOU_LV=? where DAI_MA='admin'", {stored});
    // The load looks up the rate by this code, so it has to be set first.
    Change_Session().Employee_Code = employee;
    Load_Global_Settings(c());
    QCOMPARE(Settings().Employee_Max_Discount.toPlainString(), expected);
}

void TestSettingsCache::lastReceiptNumber()
{
    // The blanks around the 2 must not matter: the sales below are stored under till "2" and have
    // to be found.
    writeText("Privates/cashier_id.ini", "[Cashier]\nID= 2 \n");
    Change_Settings().Shop_Name = "行店";
    Change_Session().Employee_Code = "admin";
    // Neither a sale nor a receipt file exists yet, so the number starts at "0".
    QCOMPARE(Last_Receipt_Number(c()), QString("0"));
    writeText("receipts/last_receipt_id.ini", "[receipt]\nid=41\n");
    QCOMPARE(Last_Receipt_Number(c()), QString("41"));

    const QDate today = QDate::currentDate();
    // Inserts one sale for the shop set above; till, cashier and day are left open so that a case
    // can miss the search by a single one of them.
    auto sale = [&](int id, int number, const QString& till, const QString& cashier, const QDate& day) {
        Sql_Exec(c(), "insert into XIAO_SHOU_BIAO (ID, LIU_SHUI_HAO, RI_QI, GONG_SI_MING_CHENG, SHOU_YIN_TAI, SHOU_YIN_YUAN) "
                      "values (?, ?, ?, ?, ?, ?)", {id, number, day, QString("行店"), till, cashier});
    };
    sale(1, 30, "2", "other", today);      // another cashier
    sale(2, 31, "3", "admin", today);      // another till
    sale(3, 32, "2", "admin", today.addDays(-1));
    sale(4, 33, "2", "ADMIN", today);      // letter case counts
    // Numbers 30 to 33 each miss on one condition, so the number from the file still stands.
    QCOMPARE(Last_Receipt_Number(c()), QString("41"));
    sale(5, 9, "2", "admin", today);
    sale(6, 12, "2", "admin", today);
    sale(7, 12, "2", "admin", today);
    sale(8, 10, "2", "admin", today);
    // The highest matching number counts, not the latest row: 9, 12, 12, 10 gives 12. It also
    // replaces the 41 from the file, although 41 is larger.
    QCOMPARE(Last_Receipt_Number(c()), QString("12"));
}

void TestSettingsCache::hooksAndSalesWindowValues()
{
    Sql_Exec(c(), "insert into YUAN_GONG_BIAO (ID, DAI_MA, ZHUANG_TAI) values (5, 'b2', 1)");
    Sql_Exec(c(), "insert into YUAN_GONG_BIAO (ID, DAI_MA, ZHUANG_TAI) values (3, ' a1', 1)");
    Sql_Exec(c(), "insert into YUAN_GONG_BIAO (ID, DAI_MA, ZHUANG_TAI) values (4, 'off', 0)");
    Sql_Exec(c(), "insert into YUAN_GONG_BIAO (ID, DAI_MA, ZHUANG_TAI) values (6, '  ', 1)");
    // After admin the codes follow the ID order 3, 5, 6 and not the order of insertion. The
    // employee with state 0 is left out, a leading blank is kept, and a code made of blanks comes
    // back empty.
    QCOMPARE(Salesman_Combo_Items(c()), (QStringList{"admin", " a1", "b2", ""}));

    QString till = "unchanged";
    // Without the ini file the function reports false and leaves the caller's variable alone.
    QVERIFY(!Stored_Till_Id(&till));
    QCOMPARE(till, QString("unchanged"));
    writeText("Privates/cashier_id.ini", "[Cashier]\nID=7\n");
    QVERIFY(Stored_Till_Id(&till));
    QCOMPARE(till, QString("7"));

    QStringList seen;
    const int id = Add_Settings_Loaded_Hook([&](Connection& conn) {
        QCOMPARE(conn.name(), c().name());
        seen << Settings().Till_Id + "/" + Settings().Display_Port;   // runs after the whole load
    });
    Load_Global_Settings(c());
    Remove_Settings_Loaded_Hook(id);
    // This load must add nothing to the list, because the hook is already removed; a single entry
    // at the end proves both the call and the removal.
    Load_Global_Settings(c());
    QCOMPARE(seen, QStringList{"7/COM1"});
}

void TestSettingsCache::localHost_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("local");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks") << "   " << true;
    QTest::newRow("loopback") << " 127.0.0.1 " << true;
    QTest::newRow("LOCALHOST") << "  LOCALHOST " << true;
    QTest::newRow("127.0.0.2") << "127.0.0.2" << false;
    QTest::newRow("machine name") << "shop-server" << false;
    QTest::newRow("address") << "192.168.1.2" << false;
}

void TestSettingsCache::localHost()
{
    QFETCH(QString, host);
    QFETCH(bool, local);
    QCOMPARE(Is_Local_Host(host), local);
    // The same answer is expected when the host goes through connection.ini and is read back.
    setServerHost(host);
    QCOMPARE(Is_Local_Server(), local);
}

// Starts a QCoreApplication without the GUI part, so the tests need no display.
QTEST_GUILESS_MAIN(TestSettingsCache)
#include "test_settings_cache.moc"
