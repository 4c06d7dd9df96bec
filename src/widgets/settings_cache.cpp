/*
 * Gathers the shop's settings from per-machine ini and text files and from the database's settings
 * tables into one Shop_Settings value, then makes that value current in one go. Each load function
 * fills its own group of members in a copy handed from one to the next; nothing outside sees the
 * copy until it is installed. The usual load runs the reading through Read_Off_Window_Thread and
 * does the installing afterwards in the calling function, which also sets the number formats and
 * calls the registered hooks. Callers may also read and install as two separate steps. The hooks
 * and the replaceable printer queries are kept for the whole program, apart from any single load.
 */
#include "widgets/settings_cache.h"

#include "core/ini_file.h"
#include "core/local_server.h"
#include "core/lookup_statements.h"
#include "core/program_paths.h"
#include "core/session.h"
#include "core/settings_row.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "platform/printers.h"
#include "widgets/window_reads.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

const QString kDefaultFormat = QStringLiteral("0.00");
// Kept as texts because the commands are stored as texts. They stand in for keys missing from the
// drawer's ini file; loadDrawer indexes them by the same i as its command arrays, so both must
// keep the same length.
const std::array<const char*, 5> kCommandDefaults = {"27", "112", "0", "60", "255"};

std::map<int, Settings_Loaded_Hook>& hooks()
{
    // Made at the first call, so a hook may be added while other static objects are still being
    // set up. The map is ordered by id, so hooks run in the order they were added.
    static std::map<int, Settings_Loaded_Hook> h;
    return h;
}
// Counts on and does not go back after a removal, so an old id cannot remove a hook added later.
int g_nextHookId = 1;

// An empty function means that nobody answers in the print system's place. Test it before calling:
// calling an empty std::function throws.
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

// Asks anew at each call; the answers a load has kept in its Printer_Answers are not used here.
QStringList installedPrinters()
{
    if (installedQuery()) return installedQuery()();
    return Installed_Printer_Names();
}

// Sets path whatever it returns. A directory of that name does not count as the file.
bool fromFile(const QString& relative, QString* path)
{
    *path = Program_Path(relative);
    return QFileInfo(*path).isFile() && !Is_Local_Server();
}

// The file's lines, each ended by CR LF, the last one too.
QString readLines(const QString& path)
{
    // A file that cannot be opened gives the same empty text as an empty one. CR LF is replaced
    // before the lone CR, else each CR LF would become two line ends. Just one final line end is
    // taken off before the last one is put back, so "A\nB" and "A\r\nB\r\n" both give
    // "A\r\nB\r\n", while a blank line at the end of the file is kept.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString text = QString::fromUtf8(f.readAll());
    if (text.isEmpty()) return QString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The installed printers one load checks its printer names against: those
// given, else asked when first needed, once per load (both in one question
// to the print system unless tests answer in its place).
class Printer_Answers {
public:
    // A null pointer leaves both answers open, to be asked for later; given printers fill both, so
    // neither the print system nor the installed queries are used.
    explicit Printer_Answers(const Installed_Printers* given)
    {
        if (given) {
            m_names = given->names;
            m_default = given->defaultName;
        }
    }
    const QStringList& names()
    {
        // The optional tells "not asked yet" from "asked, and no printer is installed": an empty
        // list is an answer too and is not asked for again.
        if (!m_names) {
            if (installedQuery()) m_names = installedQuery()();
            else askBoth();
        }
        return *m_names;
    }
    const QString& defaultName()
    {
        if (!m_default) {
            if (defaultQuery()) m_default = defaultQuery()();
            else askBoth();
        }
        return *m_default;
    }

private:
    // Fills only what is still open, so a name list that came from the installed query is not
    // overwritten when the default printer is asked of the print system, and the other way round.
    void askBoth()
    {
        const Installed_Printers p = Read_Installed_Printers();
        if (!m_names) m_names = p.names;
        if (!m_default) m_default = p.defaultName;
    }
    std::optional<QStringList> m_names;
    std::optional<QString> m_default;
};

// Where a printer name was read from: a per-machine file or a settings row.
enum class Name_Source { File, Row };

// A printer name kept when it occurs in the installed printers' names, else
// the default printer. A name from a file must match with its letter case,
// one from a row is compared in lower case. With no printer installed a file
// gives the default printer, a row no name.
QString checkedPrinterName(const QString& name, Name_Source source, Printer_Answers& printers)
{
    // With "Front Till" installed, the name "till" from a row is kept as it is written, since
    // "front till" contains it; the same name from a file fails on its letter case and gives the
    // default printer. The names are joined by line feeds so that a match does not run from the
    // end of one printer's name into the start of the next.
    const bool fromRow = source == Name_Source::Row;
    const QStringList& installed = printers.names();
    if (installed.isEmpty()) return fromRow ? QString() : printers.defaultName();
    const QString all = installed.join(QLatin1Char('\n'));
    // An empty name names no printer.
    if (!name.isEmpty() && (fromRow ? all.toLower().contains(name.toLower()) : all.contains(name, Qt::CaseSensitive)))
        return name;
    return printers.defaultName();
}

// A group of settings that a per-machine file "settings/..." may hold: the
// file's section is read when the file is there (not on the database's own
// machine), else the first row of the shop's settings table.
void loadFileOrRow(Connection& c, const QString& file, const QString& section, const QString& sql,
                   const std::function<void(const TIniFile& ini, const QString& section)>& fromIni,
                   const std::function<void(const Settings_Row& r)>& fromRow)
{
    // The two sources are not mixed: once the file is used the statement is not run, and a key
    // missing from the file gets the default in fromIni, not the row's value. Both callbacks run
    // before this returns, so they may capture the caller's locals by reference.
    QString path;
    if (fromFile(file, &path)) {
        fromIni(TIniFile(path), section);
        return;
    }
    fromRow(Settings_Row(c, sql));
}

// The sources treat a missing shop name differently: a file without the key empties it, while a
// NULL column keeps the name the copy started with.
void loadCompany(Connection& c, Shop_Settings& s)
{
    loadFileOrRow(
        c, QStringLiteral("settings/company.ini"), QStringLiteral("Company"),
        QStringLiteral("select MING_CHENG,DI_ZHI,DIAN_HUA FROM GONG_SI_XIN_XI_BIAO"),
        [&s](const TIniFile& ini, const QString& section) {
            s.Shop_Name = ini.ReadString(section, QStringLiteral("Name"), QString());
            s.Shop_Address = ini.ReadString(section, QStringLiteral("Address"), QString());
            s.Shop_Phone = ini.ReadString(section, QStringLiteral("Phone"), QString());
        },
        [&s](const Settings_Row& r) {
            r.keepOr(s.Shop_Name, "MING_CHENG");
            s.Shop_Address = r.text("DI_ZHI");
            s.Shop_Phone = r.text("DIAN_HUA");
        });
}

void loadReceiptTexts(Connection& c, Shop_Settings& s)
{
    // The row is read even when all three files are there, as each text chooses its source by
    // itself: the title may come from a file and the message from the table. A file that is there
    // but empty gives an empty text and does not fall back to the column.
    Settings_Row r(c, QStringLiteral("select * FROM XIAO_PIAO_SHE_ZHI_BIAO"));
    struct Item { const char* file; const char* column; QString* target; };
    const Item items[] = {
        {"receipts/receipt_template.txt", "XIAO_PIAO_MO_BAN", &s.Receipt_Template},
        {"receipts/receipt_title.txt", "XIAO_PIAO_BIAO_TI", &s.Receipt_Title},
        {"receipts/receipt_message.txt", "DI_BU_WEN_BEN", &s.Receipt_Message},
    };
    for (const Item& it : items) {
        QString path;
        if (fromFile(QString::fromLatin1(it.file), &path)) *it.target = readLines(path);
        else r.keepOr(*it.target, it.column);
    }
}

void loadTillOptions(Connection& c, Shop_Settings& s)
{
    Settings_Row r(c, QStringLiteral("Select * from SHOU_YIN_TAI_SHE_ZHI_BIAO"));
    // The default goes in first, so that a NULL column gives the default and not the value of the
    // settings in force, which the copy still holds at this point. A bare keepOr would let the old
    // value live on.
    auto setInt = [&](int& v, int def, const char* col) { v = def; r.keepOr(v, col); };
    auto setBool = [&](bool& v, bool def, const char* col) { v = def; r.keepOr(v, col); };

    setInt(s.Rounding_Type, 0, "MO_LING_LEI_XING");
    setInt(s.Tax_Price_Type, 0, "SHUI_LV_LEI_XING");
    setInt(s.Tax_Calc_Mode, 0, "JI_SUAN_MO_SHI");
    setBool(s.Allow_Negative_Stock, true, "FU_SHU_XIAO_SHOU");
    setBool(s.Allow_Below_Cost, false, "DI_YU_JIN_JIA");
    setBool(s.Cash_Equals_Payable, true, "XIAN_JIN_DENG_YING_FU");
    setBool(s.Smart_Suggest, true, "ZHI_NENG_TI_SHI");
    setBool(s.Merge_Same_Item, true, "LEI_JI_SHU_LIANG");
    s.Sale_Date_Editable = true;
    // The column has the opposite sense to the member: a set flag means the date may not be
    // edited, and NULL leaves it editable.
    if (!r.isNull("XIU_GAI_RI_QI")) s.Sale_Date_Editable = !r.flag("XIU_GAI_RI_QI");
    setBool(s.Member_Overdraft_Allowed, false, "HUI_YUAN_TOU_ZHI");
    setBool(s.Salesman_Is_Cashier, false, "DENG_SHOU_YIN_YUAN");
    setBool(s.Member_Price_No_Prompt, false, "HUI_YUAN_BU_TI_SHI");
    setBool(s.Receipt_Quantity_No_Zeros, false, "SHU_LIANG_MO_LING");
    setBool(s.Print_Order_Without_Preview, false, "ZHI_JIE_DA_YIN");

    s.Money_Format = kDefaultFormat;
    r.keepOr(s.Money_Format, "HUO_BI_GE_SHI");
    // A format of blanks only counts as none. The trimming is just for this test; a format with
    // spaces around it is stored with them.
    if (s.Money_Format.trimmed().isEmpty()) s.Money_Format = kDefaultFormat;
    s.Quantity_Format = kDefaultFormat;
    r.keepOr(s.Quantity_Format, "SHU_LIANG_GE_SHI");
    if (s.Quantity_Format.trimmed().isEmpty()) s.Quantity_Format = kDefaultFormat;

    setInt(s.Discount_Type, 0, "ZHE_KOU_LEI_XING");
    s.Points_Ratio = Currency::fromInt(1);
    if (!r.isNull("JI_FEN_BI")) s.Points_Ratio = r.money("JI_FEN_BI");

    // Three flags for one choice: exactly one is true afterwards. NULL, or a number other than 0,
    // 1 and 2 (say 7), leaves the discount chosen here, so a new kind of price needs a flag, a
    // case, and a false in each of the others.
    s.Member_Price_By_Discount = true;
    s.Member_Price_By_Price = false;
    s.Member_Price_None = false;
    if (!r.isNull("HUI_YUAN_JIA_GE_LEI_XING")) {
        switch (r.integer("HUI_YUAN_JIA_GE_LEI_XING")) {
        case 0: s.Member_Price_By_Discount = true; s.Member_Price_By_Price = false; s.Member_Price_None = false; break;
        case 1: s.Member_Price_By_Discount = false; s.Member_Price_By_Price = true; s.Member_Price_None = false; break;
        case 2: s.Member_Price_By_Discount = false; s.Member_Price_By_Price = false; s.Member_Price_None = true; break;
        default: break;
        }
    }
    setBool(s.Print_Receipt_At_Checkout, false, "DA_YIN_XIAO_PIAO");
    setBool(s.Open_Drawer_At_Checkout, false, "DA_KAI_QIAN_XIANG");
    setBool(s.Keep_Sales_List, false, "XIAN_SHI_LIE_BIAO");
}

void loadScaleLayout(Connection& c, Shop_Settings& s)
{
    // These defaults belong together: 3 integer and 2 decimal digits make up the 5 value digits,
    // and the two-character flag, 5 item digits, 5 value digits and 1 check digit add up to 13.
    s.Scale_Barcode_Enabled = false;
    s.Scale_Amount_Code = true;
    s.Scale_Weight_Code = false;
    s.Scale_Flag_Code = QStringLiteral("88");
    s.Scale_Item_Digits = 5;
    s.Scale_Value_Digits = 5;
    s.Scale_Integer_Digits = 3;
    s.Scale_Decimal_Digits = 2;
    s.Scale_Check_Digits = 1;
    Settings_Row r(c, QStringLiteral("Select * from TIAO_MA_CHENG_SHE_ZHI_BIAO"));
    // This column decides for the whole row. While it is NULL all the defaults above stand,
    // whatever the other columns hold; once it is set every member is taken from the row, with no
    // default per column.
    if (r.isNull("QI_YONG")) return;
    s.Scale_Barcode_Enabled = r.flag("QI_YONG");
    s.Scale_Amount_Code = r.flag("JIN_E_MA");
    s.Scale_Weight_Code = r.flag("ZHONG_LIANG_MA");
    s.Scale_Flag_Code = r.text("BIAO_SHI_MA");
    s.Scale_Item_Digits = r.integer("TIAO_MA_WEI_SHU");
    s.Scale_Value_Digits = r.integer("JIN_E_ZHONG_LIANG_WEI_SHU");
    s.Scale_Integer_Digits = r.integer("ZHENG_SHU_WEI_SHU");
    s.Scale_Decimal_Digits = r.integer("XIAO_SHU_WEI_SHU");
    s.Scale_Check_Digits = r.integer("SUI_JI_MA_WEI_SHU");
}

// The limit is that of the employee in the session when the load runs. It does not follow a change
// of employee until the settings are loaded again.
void loadEmployeeDiscount(Connection& c, Shop_Settings& s)
{
    const Lookup_Rows found =
        Read_Small(c, QStringLiteral("select ZHE_KOU_LV from YUAN_GONG_BIAO WHERE UPPER(DAI_MA)=UPPER(?)"),
                   {Session().Employee_Code}, 2);
    // A NULL discount counts as no limit set, like a missing employee (or a
    // code two employees share).
    if (found.rows.size() == 1 && !found.rows.constFirst().value(0).isNull())
        s.Employee_Max_Discount = Currency::fromVariant(found.rows.constFirst().value(0));
    else s.Employee_Max_Discount = Currency::fromInt(100);
}

void loadPrinter(Connection& c, Shop_Settings& s, Printer_Answers& printers)
{
    loadFileOrRow(
        c, QStringLiteral("settings/printer.ini"), QStringLiteral("Printer"),
        QStringLiteral("select * from DA_YIN_JI_SHE_ZHI_BIAO"),
        [&s, &printers](const TIniFile& ini, const QString& section) {
            s.Printer_Enabled = ini.ReadBool(section, QStringLiteral("Enable"), false);
            s.Print_By_Driver = ini.ReadBool(section, QStringLiteral("PrintByDrive"), true);
            // An absent key starts from the default printer's name, but even that name goes
            // through the check against the installed ones.
            s.Printer_Name = checkedPrinterName(ini.ReadString(section, QStringLiteral("Name"), printers.defaultName()),
                                              Name_Source::File, printers);
            s.Print_Raw_Mode = ini.ReadBool(section, QStringLiteral("RawMode"), false);
            s.Print_By_Port = ini.ReadBool(section, QStringLiteral("PrintByPort"), false);
            s.Printer_Port = ini.ReadString(section, QStringLiteral("Port"), QStringLiteral("LPT1"));
        },
        [&s, &printers](const Settings_Row& r) {
            // With keepOr a NULL column keeps the value the copy started with, not the defaults of
            // the file branch. The printer's name is the exception: it is checked and set on every
            // load.
            r.keepOr(s.Printer_Enabled, "QI_YONG");
            r.keepOr(s.Print_By_Driver, "QU_DONG_DA_YIN");
            s.Printer_Name = checkedPrinterName(r.text("DA_YIN_JI"), Name_Source::Row, printers);
            r.keepOr(s.Print_Raw_Mode, "RAW_MO_SHI");
            r.keepOr(s.Print_By_Port, "DUAN_KOU_DA_YIN");
            r.keepOr(s.Printer_Port, "DUAN_KOU");
        });
}

void loadDrawer(Connection& c, Shop_Settings& s, Printer_Answers& printers)
{
    loadFileOrRow(
        c, QStringLiteral("settings/cash_drawer.ini"), QStringLiteral("CashDrawer"),
        QStringLiteral("select * from QIAN_XIANG_SHE_ZHI_BIAO"),
        [&s, &printers](const TIniFile& ini, const QString& section) {
            // The five commands under key + 1 ... key + 5.
            auto readCommands = [&](std::array<QString, 5>& commands, const char* key) {
                // The keys count from 1 and the arrays from 0: i = 0 reads "DriveComand1" with the
                // default "27", i = 4 reads "DriveComand5" with "255". The spelling of the key is
                // part of the file's format.
                for (size_t i = 0; i < commands.size(); ++i)
                    commands[i] = ini.ReadString(section, QString::fromLatin1(key) + QString::number(i + 1),
                                                 QString::fromLatin1(kCommandDefaults[i]));
            };
            s.Drawer_Enabled = ini.ReadBool(section, QStringLiteral("Enable"), false);
            s.Drawer_By_Driver = ini.ReadBool(section, QStringLiteral("OpenByDrive"), true);
            s.Drawer_Printer_Name = checkedPrinterName(
                ini.ReadString(section, QStringLiteral("Name"), printers.defaultName()), Name_Source::File, printers);
            readCommands(s.Drawer_Driver_Command, "DriveComand");
            s.Drawer_By_Port = ini.ReadBool(section, QStringLiteral("OpenByPort"), false);
            s.Drawer_Port = ini.ReadString(section, QStringLiteral("Port"), QStringLiteral("LPT1"));
            readCommands(s.Drawer_Port_Command, "PortComand");
            s.Drawer_By_Card = ini.ReadBool(section, QStringLiteral("OpenByCard"), false);
            s.Drawer_Card_File = ini.ReadString(section, QStringLiteral("CardFile"), QString());
        },
        [&s, &printers](const Settings_Row& r) {
            // The five commands in columns column + 1 ... column + 5.
            auto readCommands = [&](std::array<QString, 5>& commands, const char* column) {
                // Builds the names COMAND1 to COMAND5, or sCOMAND1 to sCOMAND5 for the port. The
                // temporary byte array lives until the end of the statement, so the pointer from
                // constData holds during keepOr. A NULL command keeps the text the copy started
                // with, not kCommandDefaults.
                for (size_t i = 0; i < commands.size(); ++i)
                    r.keepOr(commands[i], (QByteArray(column) + QByteArray::number(qulonglong(i + 1))).constData());
            };
            r.keepOr(s.Drawer_Enabled, "QI_YONG");
            // NULL means true here, as a missing OpenByDrive key does in the file, unlike the
            // neighbouring flags, which keep their value.
            s.Drawer_By_Driver = r.isNull("QU_DONG_DA_KAI") ? true : r.flag("QU_DONG_DA_KAI");
            s.Drawer_Printer_Name = checkedPrinterName(r.text("DA_YIN_JI"), Name_Source::Row, printers);
            readCommands(s.Drawer_Driver_Command, "COMAND");
            r.keepOr(s.Drawer_By_Port, "DUAN_KOU_DA_KAI");
            r.keepOr(s.Drawer_Port, "DUAN_KOU");
            readCommands(s.Drawer_Port_Command, "sCOMAND");
            r.keepOr(s.Drawer_By_Card, "QIAN_XIANG_KA_DA_KAI");
            r.keepOr(s.Drawer_Card_File, "QIAN_XIANG_KA_WEN_JIAN");
        });
}

void loadDisplay(Connection& c, Shop_Settings& s)
{
    loadFileOrRow(
        c, QStringLiteral("settings/customer_display.ini"), QStringLiteral("CustomerDisplay"),
        QStringLiteral("select * from XIAN_SHI_PING_SHE_ZHI_BIAO"),
        [&s](const TIniFile& ini, const QString& section) {
            s.Display_Enabled = ini.ReadBool(section, QStringLiteral("Enable"), false);
            s.Display_Port = ini.ReadString(section, QStringLiteral("Port"), QStringLiteral("COM1"));
            s.Display_Baud = ini.ReadString(section, QStringLiteral("BitRate"), QStringLiteral("2400"));
        },
        [&s](const Settings_Row& r) {
            r.keepOr(s.Display_Enabled, "QI_YONG");
            // The port and the speed fall back to the same values as in the file branch, so an
            // earlier load's port does not live on behind a NULL column.
            s.Display_Port = r.isNull("DUAN_KOU") ? QStringLiteral("COM1") : r.text("DUAN_KOU");
            s.Display_Baud = r.isNull("BO_TE_LV") ? QStringLiteral("2400") : r.text("BO_TE_LV");
        });
}

// Changes nothing but its own copy, which is why it can run on another thread with a connection of
// its own.
Shop_Settings readGlobalSettings(Connection& c, const Shop_Settings& from, const Installed_Printers* given)
{
    // Read into a copy and install it whole at the end: a step that fails
    // leaves the settings in force as they were. The copy starts from the
    // values in force because a NULL column keeps its member's value.
    Shop_Settings s = from;
    {
        TIniFile ini(Program_Path(QStringLiteral("Privates/auto_run.ini")));
        s.Grid_Layout_Remembered = ini.ReadBool(QStringLiteral("Set"), QStringLiteral("colwidth_jiyi"), false);
    }
    {
        TIniFile ini(Program_Path(QStringLiteral("Privates/cashier_id.ini")));
        // Taken as it is written in the file, without trimming; a missing file or key gives an
        // empty id.
        s.Till_Id = ini.ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString());
    }
    loadCompany(c, s);

    // Set before the read so that a NULL mode means 0 and not the mode of the settings in force.
    s.Tax_Mode = 0;
    {
        Settings_Row r(c, QStringLiteral("select SHUI_LV_MO_SHI FROM SHUI_LV_SHE_ZHI_BIAO"));
        r.keepOr(s.Tax_Mode, "SHUI_LV_MO_SHI");
    }
    loadReceiptTexts(c, s);
    loadTillOptions(c, s);
    loadScaleLayout(c, s);
    loadEmployeeDiscount(c, s);
    // One object for the receipt printer and the drawer, so that both are checked against the same
    // list and the print system is not asked again for the second.
    Printer_Answers printers(given);
    loadPrinter(c, s, printers);
    loadDrawer(c, s, printers);
    loadDisplay(c, s);
    return s;
}

void installGlobalSettings(const Shop_Settings& s, Connection& c)
{
    // The settings and the formats go in before the hooks run, so that a hook which reads them
    // finds the new values.
    Set_Settings(s);
    Set_Current_Formats(s.Money_Format, s.Quantity_Format);

    // Copy first: a hook may add or remove hooks.
    const std::map<int, Settings_Loaded_Hook> current = hooks();
    // As the copy is walked, a hook removed by an earlier one in this round is still called, and
    // one added now waits for the next load. A hook registered as an empty function is passed
    // over.
    for (const auto& [id, hook] : current)
        if (hook) hook(c);
}

bool loadGlobalSettings(Connection& c, const Installed_Printers* given)
{
    // From a window, on the shared connection: read off the window's thread
    // (Esc gives it up, and the settings in force stay), installed here.
    auto read = std::make_shared<Shop_Settings>();
    // The list is copied because the caller's object is known only by its address; the read then
    // carries its own printers, its own starting settings and a share of the result, and needs
    // nothing from this function's stack.
    std::optional<Installed_Printers> printers;
    if (given) printers = *given;
    // Settings() is copied here, as the lambda is made, and not later in the read. On false
    // nothing has been installed and no hook has run.
    if (!Read_Off_Window_Thread(c, [read, from = Settings(), printers](Connection& own) {
            *read = readGlobalSettings(own, from, printers ? &*printers : nullptr);
        }))
        return false;
    // The hooks get the caller's connection, not the one the settings were read on.
    installGlobalSettings(*read, c);
    return true;
}

} // namespace

// False means the read was given up, so callers that need fresh settings must look at the result.
bool Load_Global_Settings(Connection& c) { return loadGlobalSettings(c, nullptr); }

// For a caller that has the printer names already: the load checks against these and does not ask
// again.
bool Load_Global_Settings(Connection& c, const Installed_Printers& printers) { return loadGlobalSettings(c, &printers); }

bool Load_Global_Settings() { return Load_Global_Settings(Shared_Connection()); }

// Reads directly on the calling thread and installs nothing. The result takes effect when it is
// passed to Install_Global_Settings, which runs the hooks as well.
Shop_Settings Read_Global_Settings(Connection& c, const Shop_Settings& from) { return readGlobalSettings(c, from, nullptr); }

void Install_Global_Settings(const Shop_Settings& s, Connection& c) { installGlobalSettings(s, c); }

QString Last_Receipt_Number(Connection& c)
{
    TIniFile cashier(Program_Path(QStringLiteral("Privates/cashier_id.ini")));
    // The till's id is read afresh from the file, not taken from the settings in force, while the
    // shop's name does come from them: they must be loaded before the sales can match.
    const QString till = cashier.ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString());
    QSqlQuery q = Sql_Exec(c,
        QStringLiteral("select LIU_SHUI_HAO FROM XIAO_SHOU_BIAO ")
        + QStringLiteral("WHERE (RI_QI=:RI_QI AND GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG  AND SHOU_YIN_TAI=:SHOU_YIN_TAI AND SHOU_YIN_YUAN=:SHOU_YIN_YUAN)")
        + QStringLiteral(" GROUP BY LIU_SHUI_HAO ") + QStringLiteral(" Order By LIU_SHUI_HAO"),
        {QDate::currentDate(), Settings().Shop_Name, till.trimmed(), Session().Employee_Code.trimmed()});
    // Walks to the end because the rows are in ascending order and the last one is wanted. The
    // flag, not the text, tells whether there was a row, so an empty number in the last row is
    // returned as it is.
    QString last;
    bool any = false;
    while (q.next()) {
        last = q.value(0).toString();
        any = true;
    }
    if (any) return last;
    // Reached when this employee has no sale today at this till for this shop. The number then
    // comes from the machine's own file, and is "0" when that has none.
    TIniFile ids(Program_Path(QStringLiteral("receipts/last_receipt_id.ini")));
    return ids.ReadString(QStringLiteral("receipt"), QStringLiteral("id"), QStringLiteral("0"));
}

QString Last_Receipt_Number() { return Last_Receipt_Number(Shared_Connection()); }

// Puts in a default-made Shop_Settings, but takes neither of the other steps of an install: the
// formats are not set and no hook is called here.
void Reset_Global_Settings() { Set_Settings(Shop_Settings{}); }

// Keep the id, as it is the only handle for taking the hook out again. Adding does not call the
// hook for settings already loaded; it first runs at the next install.
int Add_Settings_Loaded_Hook(Settings_Loaded_Hook hook)
{
    const int id = g_nextHookId++;
    hooks()[id] = std::move(hook);
    return id;
}

// An unknown id, or one removed before, does nothing. A hook that refers to an object must be
// removed before that object goes.
void Remove_Settings_Loaded_Hook(int id) { hooks().erase(id); }

QStringList Salesman_Combo_Items(Connection& c)
{
    QStringList items;
    for (const QVariantList& row :
         Read_Small(c, QStringLiteral("SELECT DAI_MA FROM YUAN_GONG_BIAO WHERE ZHUANG_TAI=1 ORDER BY ID")).rows) {
        const QString code = row.value(0).toString();
        // Trimmed for the test only: a code of blanks is left out, others are listed exactly as
        // stored, so that they still compare equal to the table's.
        if (!code.trimmed().isEmpty()) items << code;
    }
    // The empty item comes last and is there even when no employee is found, so the list is never
    // empty and no salesman can be chosen.
    items << QString();
    return items;
}

// Tells a till without an id from one whose id is empty, which ReadString alone would show alike.
// On false value is left untouched; pass null just to ask whether the id is there.
bool Stored_Till_Id(QString* value)
{
    TIniFile ini(Program_Path(QStringLiteral("Privates/cashier_id.ini")));
    if (!ini.ValueExists(QStringLiteral("Cashier"), QStringLiteral("ID"))) return false;
    if (value) *value = ini.ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), QString());
    return true;
}

QStringList Installed_Printer_List() { return installedPrinters(); }

// Passing empty functions brings the print system back. With only one given, the other answer
// still comes from the print system. A load that already holds its answers keeps them.
void Set_Printer_Query(std::function<QStringList()> installedNames, std::function<QString()> defaultName)
{
    installedQuery() = std::move(installedNames);
    defaultQuery() = std::move(defaultName);
}

