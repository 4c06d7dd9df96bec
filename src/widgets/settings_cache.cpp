#include "widgets/settings_cache.h"

#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "platform/printers.h"


#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>
#include <map>

bool Grid_Layout_Remembered = false;
QString Till_Id;
QString Shop_Name;
QString Shop_Address;
QString Shop_Phone;
int Tax_Mode = 0;
QString Receipt_Template;
QString Receipt_Title;
QString Receipt_Message;
int Rounding_Type = 0;
int Tax_Price_Type = 0;
int Tax_Calc_Mode = 0;
bool Allow_Negative_Stock = false;
bool Allow_Below_Cost = false;
bool Cash_Equals_Payable = false;
bool Smart_Suggest = false;
bool Merge_Same_Item = false;
bool Sale_Date_Editable = false;
bool Member_Overdraft_Allowed = false;
bool Salesman_Is_Cashier = false;
bool Member_Price_No_Prompt = false;
bool Receipt_Quantity_No_Zeros = false;
bool Print_Order_Without_Preview = false;
QString Money_Format;
QString Quantity_Format;
int Discount_Type = 0;
Currency Points_Ratio;
bool Member_Price_By_Discount = false;
bool Member_Price_By_Price = false;
bool Member_Price_None = false;
bool Print_Receipt_At_Checkout = false;
bool Open_Drawer_At_Checkout = false;
bool Keep_Sales_List = false;
bool Scale_Barcode_Enabled = false;
bool Scale_Amount_Code = false;
bool Scale_Weight_Code = false;
QString Scale_Flag_Code;
int Scale_Item_Digits = 0;
int Scale_Value_Digits = 0;
int Scale_Integer_Digits = 0;
int Scale_Decimal_Digits = 0;
int Scale_Check_Digits = 0;
Currency Employee_Max_Discount;
bool Printer_Enabled = false;
bool Print_By_Driver = false;
QString Printer_Name;
bool Print_Raw_Mode = false;
bool Print_By_Port = false;
QString Printer_Port;
bool Drawer_Enabled = false;
bool Drawer_By_Driver = false;
QString Drawer_Printer_Name;
std::array<QString, 5> Drawer_Driver_Command;
bool Drawer_By_Port = false;
QString Drawer_Port;
std::array<QString, 5> Drawer_Port_Command;
bool Drawer_By_Card = false;
QString Drawer_Card_File;
bool Display_Enabled = false;
QString Display_Port;
QString Display_Baud;

namespace {

const QString kDefaultFormat = QStringLiteral("0.00");
const std::array<const char*, 5> kCommandDefaults = {"27", "112", "0", "60", "255"};

std::map<int, Settings_Loaded_Hook>& hooks()
{
    static std::map<int, Settings_Loaded_Hook> h;
    return h;
}
int g_nextHookId = 1;

std::function<QStringList()>& installedQuery()
{
    static std::function<QStringList()> f;
    return f;
}
std::function<QString()>& defaultQuery()
{
    static std::function<QString()> f;
    return f;
}

QStringList installedPrinters()
{
    if (installedQuery()) return installedQuery()();
    return Installed_Printer_Names();
}

QString defaultPrinter()
{
    if (defaultQuery()) return defaultQuery()();
    return Default_Printer_Name();
}

// The first row of a statement: field values by name, a missing row or column
// reading as NULL.
class Row {
public:
    Row(Connection& c, const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q = Sql_Exec(c, sql, params);
        m_record = Sql_Record(q);
        m_hasRow = q.next();
        if (m_hasRow) m_record = Sql_Record(q);
    }
    bool isNull(const char* name) const
    {
        if (!m_hasRow) return true;
        const int i = m_record.indexOf(QLatin1String(name));
        return i < 0 || m_record.isNull(i);
    }
    QVariant value(const char* name) const
    {
        if (isNull(name)) return QVariant();
        return m_record.value(QLatin1String(name));
    }
    QString text(const char* name) const
    {
        const QVariant v = value(name);
        if (!v.isValid()) return QString();
        if (v.metaType().id() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
        return v.toString();
    }
    bool flag(const char* name) const
    {
        const QVariant v = value(name);
        if (!v.isValid()) return false;
        return Currency::fromVariant(v).raw() != 0;
    }
    int integer(const char* name) const
    {
        const QVariant v = value(name);
        if (!v.isValid()) return 0;
        bool ok = false;
        int n = v.toString().trimmed().toInt(&ok);
        if (ok) return n;
        return int(Currency::fromVariant(v).raw() / Currency::Scale);
    }
    Currency money(const char* name) const { return Currency::fromVariant(value(name)); }

    // Setters that leave the value alone for a NULL column.
    void keepOr(bool& target, const char* name) const { if (!isNull(name)) target = flag(name); }
    void keepOr(int& target, const char* name) const { if (!isNull(name)) target = integer(name); }
    void keepOr(QString& target, const char* name) const { if (!isNull(name)) target = text(name); }

private:
    QSqlRecord m_record;
    bool m_hasRow = false;
};

bool fromFile(const QString& relative, QString* path)
{
    *path = Program_Path(relative);
    return QFileInfo(*path).isFile() && !Is_Local_Server();
}

// The file's lines, each ended by CR LF, the last one too.
QString readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString text = QString::fromUtf8(f.readAll());
    if (text.isEmpty()) return QString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Where a printer name was read from: a per-machine file or a settings row.
enum class Name_Source { File, Row };

// A printer name kept when it occurs in the installed printers' names, else
// the default printer. A name from a file must match with its letter case,
// one from a row is compared in lower case. With no printer installed a file
// gives the default printer, a row no name.
QString checkedPrinterName(const QString& name, Name_Source source)
{
    const bool fromRow = source == Name_Source::Row;
    const QStringList installed = installedPrinters();
    if (installed.isEmpty()) return fromRow ? QString() : defaultPrinter();
    const QString all = installed.join(QLatin1Char('\n'));
    // An empty name names no printer.
    if (!name.isEmpty() && (fromRow ? all.toLower().contains(name.toLower()) : all.contains(name, Qt::CaseSensitive)))
        return name;
    return defaultPrinter();
}

// A group of settings that a per-machine file "settings/..." may hold: the
// file's section is read when the file is there (not on the database's own
// machine), else the first row of the shop's settings table.
void loadFileOrRow(Connection& c, const QString& file, const QString& section, const QString& sql,
                   const std::function<void(const TIniFile& ini, const QString& section)>& fromIni,
                   const std::function<void(const Row& r)>& fromRow)
{
    QString path;
    if (fromFile(file, &path)) {
        fromIni(TIniFile(path), section);
        return;
    }
    fromRow(Row(c, sql));
}

void loadCompany(Connection& c)
{
    loadFileOrRow(
        c, QStringLiteral("settings/company.ini"), QStringLiteral("Company"),
        QStringLiteral("select MING_CHENG,DI_ZHI,DIAN_HUA FROM GONG_SI_XIN_XI_BIAO"),
        [](const TIniFile& ini, const QString& s) {
            Shop_Name = ini.ReadString(s, QStringLiteral("Name"), QString());
            Shop_Address = ini.ReadString(s, QStringLiteral("Address"), QString());
            Shop_Phone = ini.ReadString(s, QStringLiteral("Phone"), QString());
        },
        [](const Row& r) {
            r.keepOr(Shop_Name, "MING_CHENG");
            Shop_Address = r.text("DI_ZHI");
            Shop_Phone = r.text("DIAN_HUA");
        });
}

void loadReceiptTexts(Connection& c)
{
    Row r(c, QStringLiteral("select * FROM XIAO_PIAO_SHE_ZHI_BIAO"));
    struct Item { const char* file; const char* column; QString* target; };
    const Item items[] = {
        {"receipts/receipt_template.txt", "XIAO_PIAO_MO_BAN", &Receipt_Template},
        {"receipts/receipt_title.txt", "XIAO_PIAO_BIAO_TI", &Receipt_Title},
        {"receipts/receipt_message.txt", "DI_BU_WEN_BEN", &Receipt_Message},
    };
    for (const Item& it : items) {
        QString path;
        if (fromFile(QString::fromLatin1(it.file), &path)) *it.target = readLines(path);
        else r.keepOr(*it.target, it.column);
    }
}

void loadTillOptions(Connection& c)
{
    Row r(c, QStringLiteral("Select * from SHOU_YIN_TAI_SHE_ZHI_BIAO"));
    auto setInt = [&](int& v, int def, const char* col) { v = def; r.keepOr(v, col); };
    auto setBool = [&](bool& v, bool def, const char* col) { v = def; r.keepOr(v, col); };

    setInt(Rounding_Type, 0, "MO_LING_LEI_XING");
    setInt(Tax_Price_Type, 0, "SHUI_LV_LEI_XING");
    setInt(Tax_Calc_Mode, 0, "JI_SUAN_MO_SHI");
    setBool(Allow_Negative_Stock, true, "FU_SHU_XIAO_SHOU");
    setBool(Allow_Below_Cost, false, "DI_YU_JIN_JIA");
    setBool(Cash_Equals_Payable, true, "XIAN_JIN_DENG_YING_FU");
    setBool(Smart_Suggest, true, "ZHI_NENG_TI_SHI");
    setBool(Merge_Same_Item, true, "LEI_JI_SHU_LIANG");
    Sale_Date_Editable = true;
    if (!r.isNull("XIU_GAI_RI_QI")) Sale_Date_Editable = !r.flag("XIU_GAI_RI_QI");
    setBool(Member_Overdraft_Allowed, false, "HUI_YUAN_TOU_ZHI");
    setBool(Salesman_Is_Cashier, false, "DENG_SHOU_YIN_YUAN");
    setBool(Member_Price_No_Prompt, false, "HUI_YUAN_BU_TI_SHI");
    setBool(Receipt_Quantity_No_Zeros, false, "SHU_LIANG_MO_LING");
    setBool(Print_Order_Without_Preview, false, "ZHI_JIE_DA_YIN");

    Money_Format = kDefaultFormat;
    r.keepOr(Money_Format, "HUO_BI_GE_SHI");
    if (Money_Format.trimmed().isEmpty()) Money_Format = kDefaultFormat;
    Quantity_Format = kDefaultFormat;
    r.keepOr(Quantity_Format, "SHU_LIANG_GE_SHI");
    if (Quantity_Format.trimmed().isEmpty()) Quantity_Format = kDefaultFormat;

    setInt(Discount_Type, 0, "ZHE_KOU_LEI_XING");
    Points_Ratio = Currency::fromInt(1);
    if (!r.isNull("JI_FEN_BI")) Points_Ratio = r.money("JI_FEN_BI");

    Member_Price_By_Discount = true;
    Member_Price_By_Price = false;
    Member_Price_None = false;
    if (!r.isNull("HUI_YUAN_JIA_GE_LEI_XING")) {
        switch (r.integer("HUI_YUAN_JIA_GE_LEI_XING")) {
        case 0: Member_Price_By_Discount = true; Member_Price_By_Price = false; Member_Price_None = false; break;
        case 1: Member_Price_By_Discount = false; Member_Price_By_Price = true; Member_Price_None = false; break;
        case 2: Member_Price_By_Discount = false; Member_Price_By_Price = false; Member_Price_None = true; break;
        default: break;
        }
    }
    setBool(Print_Receipt_At_Checkout, false, "DA_YIN_XIAO_PIAO");
    setBool(Open_Drawer_At_Checkout, false, "DA_KAI_QIAN_XIANG");
    setBool(Keep_Sales_List, false, "XIAN_SHI_LIE_BIAO");
}

void loadScaleLayout(Connection& c)
{
    Scale_Barcode_Enabled = false;
    Scale_Amount_Code = true;
    Scale_Weight_Code = false;
    Scale_Flag_Code = QStringLiteral("88");
    Scale_Item_Digits = 5;
    Scale_Value_Digits = 5;
    Scale_Integer_Digits = 3;
    Scale_Decimal_Digits = 2;
    Scale_Check_Digits = 1;
    Row r(c, QStringLiteral("Select * from TIAO_MA_CHENG_SHE_ZHI_BIAO"));
    if (r.isNull("QI_YONG")) return;
    Scale_Barcode_Enabled = r.flag("QI_YONG");
    Scale_Amount_Code = r.flag("JIN_E_MA");
    Scale_Weight_Code = r.flag("ZHONG_LIANG_MA");
    Scale_Flag_Code = r.text("BIAO_SHI_MA");
    Scale_Item_Digits = r.integer("TIAO_MA_WEI_SHU");
    Scale_Value_Digits = r.integer("JIN_E_ZHONG_LIANG_WEI_SHU");
    Scale_Integer_Digits = r.integer("ZHENG_SHU_WEI_SHU");
    Scale_Decimal_Digits = r.integer("XIAO_SHU_WEI_SHU");
    Scale_Check_Digits = r.integer("SUI_JI_MA_WEI_SHU");
}

void loadEmployeeDiscount(Connection& c)
{
    const auto row = Sql_Sole_Row(
        c, QStringLiteral("select ZHE_KOU_LV from YUAN_GONG_BIAO WHERE UPPER(DAI_MA)=UPPER(:DAI_MA)"),
        {Current_Employee_Code});
    // A NULL discount counts as no limit set, like a missing employee.
    if (row && !row->value(0).isNull()) Employee_Max_Discount = Currency::fromVariant(row->value(0));
    else Employee_Max_Discount = Currency::fromInt(100);
}

void loadPrinter(Connection& c)
{
    loadFileOrRow(
        c, QStringLiteral("settings/printer.ini"), QStringLiteral("Printer"),
        QStringLiteral("select * from DA_YIN_JI_SHE_ZHI_BIAO"),
        [](const TIniFile& ini, const QString& s) {
            Printer_Enabled = ini.ReadBool(s, QStringLiteral("Enable"), false);
            Print_By_Driver = ini.ReadBool(s, QStringLiteral("PrintByDrive"), true);
            Printer_Name = checkedPrinterName(ini.ReadString(s, QStringLiteral("Name"), defaultPrinter()),
                                              Name_Source::File);
            Print_Raw_Mode = ini.ReadBool(s, QStringLiteral("RawMode"), false);
            Print_By_Port = ini.ReadBool(s, QStringLiteral("PrintByPort"), false);
            Printer_Port = ini.ReadString(s, QStringLiteral("Port"), QStringLiteral("LPT1"));
        },
        [](const Row& r) {
            r.keepOr(Printer_Enabled, "QI_YONG");
            r.keepOr(Print_By_Driver, "QU_DONG_DA_YIN");
            Printer_Name = checkedPrinterName(r.text("DA_YIN_JI"), Name_Source::Row);
            r.keepOr(Print_Raw_Mode, "RAW_MO_SHI");
            r.keepOr(Print_By_Port, "DUAN_KOU_DA_YIN");
            r.keepOr(Printer_Port, "DUAN_KOU");
        });
}

void loadDrawer(Connection& c)
{
    loadFileOrRow(
        c, QStringLiteral("settings/cash_drawer.ini"), QStringLiteral("CashDrawer"),
        QStringLiteral("select * from QIAN_XIANG_SHE_ZHI_BIAO"),
        [](const TIniFile& ini, const QString& s) {
            // The five commands under key + 1 ... key + 5.
            auto readCommands = [&](std::array<QString, 5>& commands, const char* key) {
                for (size_t i = 0; i < commands.size(); ++i)
                    commands[i] = ini.ReadString(s, QString::fromLatin1(key) + QString::number(i + 1),
                                                 QString::fromLatin1(kCommandDefaults[i]));
            };
            Drawer_Enabled = ini.ReadBool(s, QStringLiteral("Enable"), false);
            Drawer_By_Driver = ini.ReadBool(s, QStringLiteral("OpenByDrive"), true);
            Drawer_Printer_Name = checkedPrinterName(ini.ReadString(s, QStringLiteral("Name"), defaultPrinter()),
                                                     Name_Source::File);
            readCommands(Drawer_Driver_Command, "DriveComand");
            Drawer_By_Port = ini.ReadBool(s, QStringLiteral("OpenByPort"), false);
            Drawer_Port = ini.ReadString(s, QStringLiteral("Port"), QStringLiteral("LPT1"));
            readCommands(Drawer_Port_Command, "PortComand");
            Drawer_By_Card = ini.ReadBool(s, QStringLiteral("OpenByCard"), false);
            Drawer_Card_File = ini.ReadString(s, QStringLiteral("CardFile"), QString());
        },
        [](const Row& r) {
            // The five commands in columns column + 1 ... column + 5.
            auto readCommands = [&](std::array<QString, 5>& commands, const char* column) {
                for (size_t i = 0; i < commands.size(); ++i)
                    r.keepOr(commands[i], (QByteArray(column) + QByteArray::number(qulonglong(i + 1))).constData());
            };
            r.keepOr(Drawer_Enabled, "QI_YONG");
            Drawer_By_Driver = r.isNull("QU_DONG_DA_KAI") ? true : r.flag("QU_DONG_DA_KAI");
            Drawer_Printer_Name = checkedPrinterName(r.text("DA_YIN_JI"), Name_Source::Row);
            readCommands(Drawer_Driver_Command, "COMAND");
            r.keepOr(Drawer_By_Port, "DUAN_KOU_DA_KAI");
            r.keepOr(Drawer_Port, "DUAN_KOU");
            readCommands(Drawer_Port_Command, "sCOMAND");
            r.keepOr(Drawer_By_Card, "QIAN_XIANG_KA_DA_KAI");
            r.keepOr(Drawer_Card_File, "QIAN_XIANG_KA_WEN_JIAN");
        });
}

void loadDisplay(Connection& c)
{
    loadFileOrRow(
        c, QStringLiteral("settings/customer_display.ini"), QStringLiteral("CustomerDisplay"),
        QStringLiteral("select * from XIAN_SHI_PING_SHE_ZHI_BIAO"),
        [](const TIniFile& ini, const QString& s) {
            Display_Enabled = ini.ReadBool(s, QStringLiteral("Enable"), false);
            Display_Port = ini.ReadString(s, QStringLiteral("Port"), QStringLiteral("COM1"));
            Display_Baud = ini.ReadString(s, QStringLiteral("BitRate"), QStringLiteral("2400"));
        },
        [](const Row& r) {
            r.keepOr(Display_Enabled, "QI_YONG");
            Display_Port = r.isNull("DUAN_KOU") ? QStringLiteral("COM1") : r.text("DUAN_KOU");
            Display_Baud = r.isNull("BO_TE_LV") ? QStringLiteral("2400") : r.text("BO_TE_LV");
        });
}

} // namespace

void Load_Global_Settings(Connection& c)
{
    {
        TIniFile ini(Program_Path(QStringLiteral("Privates/auto_run.ini")));
        Grid_Layout_Remembered = ini.ReadBool(QStringLiteral("Set"), QStringLiteral("colwidth_jiyi"), false);
    }
    {
        TIniFile ini(Program_Path(QStringLiteral("Privates/cashier_id.ini")));
        Till_Id = ini.ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString());
    }
    loadCompany(c);

    Tax_Mode = 0;
    {
        Row r(c, QStringLiteral("select SHUI_LV_MO_SHI FROM SHUI_LV_SHE_ZHI_BIAO"));
        r.keepOr(Tax_Mode, "SHUI_LV_MO_SHI");
    }
    loadReceiptTexts(c);
    loadTillOptions(c);
    Set_Current_Formats(Money_Format, Quantity_Format);
    loadScaleLayout(c);
    loadEmployeeDiscount(c);
    loadPrinter(c);
    loadDrawer(c);
    loadDisplay(c);

    // Copy first: a hook may add or remove hooks.
    const std::map<int, Settings_Loaded_Hook> current = hooks();
    for (const auto& [id, hook] : current)
        if (hook) hook(c);
}

void Load_Global_Settings() { Load_Global_Settings(Shared_Connection()); }

QString Last_Receipt_Number(Connection& c)
{
    TIniFile cashier(Program_Path(QStringLiteral("Privates/cashier_id.ini")));
    const QString till = cashier.ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString());
    QSqlQuery q = Sql_Exec(c,
        QStringLiteral("select LIU_SHUI_HAO FROM XIAO_SHOU_BIAO ")
        + QStringLiteral("WHERE (RI_QI=:RI_QI AND GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG  AND SHOU_YIN_TAI=:SHOU_YIN_TAI AND SHOU_YIN_YUAN=:SHOU_YIN_YUAN)")
        + QStringLiteral(" GROUP BY LIU_SHUI_HAO ") + QStringLiteral(" Order By LIU_SHUI_HAO"),
        {QDate::currentDate(), Shop_Name, till.trimmed(), Current_Employee_Code.trimmed()});
    QString last;
    bool any = false;
    while (q.next()) {
        last = q.value(0).toString();
        any = true;
    }
    if (any) return last;
    TIniFile ids(Program_Path(QStringLiteral("receipts/last_receipt_id.ini")));
    return ids.ReadString(QStringLiteral("receipt"), QStringLiteral("id"), QStringLiteral("0"));
}

QString Last_Receipt_Number() { return Last_Receipt_Number(Shared_Connection()); }

void Reset_Global_Settings()
{
    Grid_Layout_Remembered = false;
    Till_Id.clear();
    Shop_Name.clear();
    Shop_Address.clear();
    Shop_Phone.clear();
    Tax_Mode = 0;
    Receipt_Template.clear();
    Receipt_Title.clear();
    Receipt_Message.clear();
    Rounding_Type = Tax_Price_Type = Tax_Calc_Mode = 0;
    Allow_Negative_Stock = Allow_Below_Cost = Cash_Equals_Payable = Smart_Suggest = false;
    Merge_Same_Item = Sale_Date_Editable = Member_Overdraft_Allowed = Salesman_Is_Cashier = false;
    Member_Price_No_Prompt = Receipt_Quantity_No_Zeros = Print_Order_Without_Preview = false;
    Money_Format.clear();
    Quantity_Format.clear();
    Discount_Type = 0;
    Points_Ratio = Currency();
    Member_Price_By_Discount = Member_Price_By_Price = Member_Price_None = false;
    Print_Receipt_At_Checkout = Open_Drawer_At_Checkout = Keep_Sales_List = false;
    Scale_Barcode_Enabled = Scale_Amount_Code = Scale_Weight_Code = false;
    Scale_Flag_Code.clear();
    Scale_Item_Digits = Scale_Value_Digits = Scale_Integer_Digits = Scale_Decimal_Digits = Scale_Check_Digits = 0;
    Employee_Max_Discount = Currency();
    Printer_Enabled = Print_By_Driver = Print_Raw_Mode = Print_By_Port = false;
    Printer_Name.clear();
    Printer_Port.clear();
    Drawer_Enabled = Drawer_By_Driver = Drawer_By_Port = Drawer_By_Card = false;
    Drawer_Printer_Name.clear();
    Drawer_Port.clear();
    Drawer_Card_File.clear();
    for (QString& s : Drawer_Driver_Command) s.clear();
    for (QString& s : Drawer_Port_Command) s.clear();
    Display_Enabled = false;
    Display_Port.clear();
    Display_Baud.clear();
}

int Add_Settings_Loaded_Hook(Settings_Loaded_Hook hook)
{
    const int id = g_nextHookId++;
    hooks()[id] = std::move(hook);
    return id;
}

void Remove_Settings_Loaded_Hook(int id) { hooks().erase(id); }

QStringList Salesman_Combo_Items(Connection& c)
{
    QStringList items;
    QSqlQuery q = Sql_Exec(c, QStringLiteral("SELECT DAI_MA FROM YUAN_GONG_BIAO WHERE ZHUANG_TAI=1 ORDER BY ID"));
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (!code.trimmed().isEmpty()) items << code;
    }
    items << QString();
    return items;
}

bool Stored_Till_Id(QString* value)
{
    TIniFile ini(Program_Path(QStringLiteral("Privates/cashier_id.ini")));
    if (!ini.ValueExists(QStringLiteral("Cashier"), QStringLiteral("ID"))) return false;
    if (value) *value = ini.ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString());
    return true;
}

QStringList Installed_Printer_List() { return installedPrinters(); }

void Set_Printer_Query(std::function<QStringList()> installedNames, std::function<QString()> defaultName)
{
    installedQuery() = std::move(installedNames);
    defaultQuery() = std::move(defaultName);
}

