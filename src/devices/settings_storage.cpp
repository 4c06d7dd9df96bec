#include "devices/settings_storage.h"

#include "devices/receipt_text_lines.h"
#include "core/currency.h"
#include "core/db_helpers.h"
#include "core/ini_file.h"
#include "core/program_paths.h"
#include "core/settings_row.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

const QString kTill = QStringLiteral("SHOU_YIN_TAI_SHE_ZHI_BIAO");
const QString kTax = QStringLiteral("SHUI_LV_SHE_ZHI_BIAO");
const QString kScale = QStringLiteral("TIAO_MA_CHENG_SHE_ZHI_BIAO");
const QString kCompany = QStringLiteral("GONG_SI_XIN_XI_BIAO");
const QString kPrinter = QStringLiteral("DA_YIN_JI_SHE_ZHI_BIAO");
const QString kDrawer = QStringLiteral("QIAN_XIANG_SHE_ZHI_BIAO");
const QString kDisplay = QStringLiteral("XIAN_SHI_PING_SHE_ZHI_BIAO");
const QString kReceipt = QStringLiteral("XIAO_PIAO_SHE_ZHI_BIAO");
const QString kRounding = QStringLiteral("MO_LING_LEI_XING");

const char* const kCompanyKeys[10] = {"Name", "Address", "City", "State", "Country",
                                      "Zip", "Phone", "Fax", "Email", "Website"};
const char* const kCompanyColumns[10] = {"MING_CHENG", "DI_ZHI", "CHENG_SHI", "SHENG_FEN", "GUO_JIA",
                                         "YOU_BIAN", "DIAN_HUA", "CHUAN_ZHEN", "YOU_XIANG", "WANG_ZHI"};

const char* const kReceiptFiles[3] = {"receipts/receipt_title.txt", "receipts/receipt_message.txt",
                                      "receipts/receipt_template.txt"};

bool fileApplies(const QString& relative, bool server)
{
    return !server && QFileInfo(Program_Path(relative)).isFile();
}

// A radio button of a group: turning one on clears the others, turning one
// off leaves them alone.
void setRadio(bool& target, bool on, std::initializer_list<bool*> others)
{
    target = on;
    if (on)
        for (bool* o : others) *o = false;
}

QString joinedNames(const Installed_Printers& p) { return p.names.join(QLatin1Char('\n')); }

// Printer name from a per-machine file: before the key is read the name
// becomes the default printer (when printers are installed); the key's value
// is taken only when it occurs, letter case counting, in the installed names.
void filePrinterName(QString& name, const TIniFile& ini, const QString& section, const Installed_Printers& p)
{
    if (!p.names.isEmpty()) name = p.defaultName;
    const QString s = ini.ReadString(section, QStringLiteral("Name"), name);
    if (!s.isEmpty() && joinedNames(p).contains(s, Qt::CaseSensitive)) name = s;
}

// Printer name from a row: compared in lower case; an unknown or empty name
// becomes the default printer; no printer installed gives an empty name.
void rowPrinterName(QString& name, const Settings_Row& r, const Installed_Printers& p)
{
    name = r.text(QStringLiteral("DA_YIN_JI"));
    if (p.names.isEmpty()) {
        name.clear();
        return;
    }
    if (name.isEmpty() || !joinedNames(p).toLower().contains(name.toLower())) name = p.defaultName;
}

QString readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return Memo_Text_Of(QString::fromUtf8(f.readAll()));
}

// Replaced in one step: a write that fails (a full disk) raises
// File_Write_Error and leaves the old file whole.
void writeLines(const QString& path, const QString& memoText)
{
    Save_File_Atomically(path, Stored_Memo_Text(memoText).toUtf8());
}

void loadCompany(Connection& c, Setups_Values& v, bool server)
{
    if (fileApplies(QStringLiteral("settings/company.ini"), server)) {
        TIniFile ini(Program_Path(QStringLiteral("settings/company.ini")));
        for (int i = 0; i < 10; ++i)
            v.company[i] = ini.ReadString(QStringLiteral("Company"), QLatin1String(kCompanyKeys[i]), v.company[i]);
        return;
    }
    const Settings_Row r = Settings_Row::Of_Table(c, kCompany);
    for (int i = 0; i < 10; ++i) v.company[i] = r.text(QLatin1String(kCompanyColumns[i]));
}

void loadPrinter(Connection& c, Setups_Values& v, const Installed_Printers& p, bool server)
{
    if (fileApplies(QStringLiteral("settings/printer.ini"), server)) {
        TIniFile ini(Program_Path(QStringLiteral("settings/printer.ini")));
        const QString s = QStringLiteral("Printer");
        v.printerEnabled = ini.ReadBool(s, QStringLiteral("Enable"), v.printerEnabled);
        setRadio(v.printByDriver, ini.ReadBool(s, QStringLiteral("PrintByDrive"), v.printByDriver), {&v.printByPort});
        filePrinterName(v.printerName, ini, s, p);
        v.rawMode = ini.ReadBool(s, QStringLiteral("RawMode"), v.rawMode);
        setRadio(v.printByPort, ini.ReadBool(s, QStringLiteral("PrintByPort"), v.printByPort), {&v.printByDriver});
        v.printerPort = QStringLiteral("LPT1");
        v.printerPort = ini.ReadString(s, QStringLiteral("Port"), v.printerPort);
        v.printTestText = ini.ReadString(s, QStringLiteral("Text"), v.printTestText);
        return;
    }
    const Settings_Row r = Settings_Row::Of_Table(c, kPrinter);
    r.keepOr(v.printerEnabled, QStringLiteral("QI_YONG"));
    if (!r.isNull(QStringLiteral("QU_DONG_DA_YIN")))
        setRadio(v.printByDriver, r.flag(QStringLiteral("QU_DONG_DA_YIN")), {&v.printByPort});
    rowPrinterName(v.printerName, r, p);
    r.keepOr(v.rawMode, QStringLiteral("RAW_MO_SHI"));
    if (!r.isNull(QStringLiteral("DUAN_KOU_DA_YIN")))
        setRadio(v.printByPort, r.flag(QStringLiteral("DUAN_KOU_DA_YIN")), {&v.printByDriver});
    r.keepOr(v.printerPort, QStringLiteral("DUAN_KOU"));
    r.keepOr(v.printTestText, QStringLiteral("CE_SHI_WEN_BEN"));
}

void loadDrawer(Connection& c, Setups_Values& v, const Installed_Printers& p, bool server)
{
    if (fileApplies(QStringLiteral("settings/cash_drawer.ini"), server)) {
        TIniFile ini(Program_Path(QStringLiteral("settings/cash_drawer.ini")));
        const QString s = QStringLiteral("CashDrawer");
        v.drawerEnabled = ini.ReadBool(s, QStringLiteral("Enable"), v.drawerEnabled);
        setRadio(v.drawerByDriver, ini.ReadBool(s, QStringLiteral("OpenByDrive"), v.drawerByDriver),
                 {&v.drawerByPort, &v.drawerByCard});
        filePrinterName(v.drawerPrinterName, ini, s, p);
        for (int i = 0; i < 5; ++i)
            v.driverCommand[i] = ini.ReadString(s, QStringLiteral("DriveComand%1").arg(i + 1), v.driverCommand[i]);
        setRadio(v.drawerByPort, ini.ReadBool(s, QStringLiteral("OpenByPort"), v.drawerByPort),
                 {&v.drawerByDriver, &v.drawerByCard});
        v.drawerPort = ini.ReadString(s, QStringLiteral("Port"), v.drawerPort);
        for (int i = 0; i < 5; ++i)
            v.portCommand[i] = ini.ReadString(s, QStringLiteral("PortComand%1").arg(i + 1), v.portCommand[i]);
        setRadio(v.drawerByCard, ini.ReadBool(s, QStringLiteral("OpenByCard"), v.drawerByCard),
                 {&v.drawerByDriver, &v.drawerByPort});
        v.cardFile = ini.ReadString(s, QStringLiteral("CardFile"), v.cardFile);
        return;
    }
    const Settings_Row r = Settings_Row::Of_Table(c, kDrawer);
    r.keepOr(v.drawerEnabled, QStringLiteral("QI_YONG"));
    const bool byDriver = r.isNull(QStringLiteral("QU_DONG_DA_KAI")) || r.flag(QStringLiteral("QU_DONG_DA_KAI"));
    setRadio(v.drawerByDriver, byDriver, {&v.drawerByPort, &v.drawerByCard});
    rowPrinterName(v.drawerPrinterName, r, p);
    for (int i = 0; i < 5; ++i) r.keepOr(v.driverCommand[i], QStringLiteral("COMAND%1").arg(i + 1));
    if (!r.isNull(QStringLiteral("DUAN_KOU_DA_KAI")))
        setRadio(v.drawerByPort, r.flag(QStringLiteral("DUAN_KOU_DA_KAI")), {&v.drawerByDriver, &v.drawerByCard});
    r.keepOr(v.drawerPort, QStringLiteral("DUAN_KOU"));
    for (int i = 0; i < 5; ++i) r.keepOr(v.portCommand[i], QStringLiteral("SCOMAND%1").arg(i + 1));
    if (!r.isNull(QStringLiteral("QIAN_XIANG_KA_DA_KAI")))
        setRadio(v.drawerByCard, r.flag(QStringLiteral("QIAN_XIANG_KA_DA_KAI")), {&v.drawerByDriver, &v.drawerByPort});
    r.keepOr(v.cardFile, QStringLiteral("QIAN_XIANG_KA_WEN_JIAN"));
}

void loadDisplay(Connection& c, Setups_Values& v, bool server)
{
    if (fileApplies(QStringLiteral("settings/customer_display.ini"), server)) {
        TIniFile ini(Program_Path(QStringLiteral("settings/customer_display.ini")));
        const QString s = QStringLiteral("CustomerDisplay");
        v.displayEnabled = ini.ReadBool(s, QStringLiteral("Enable"), v.displayEnabled);
        v.displayPort = ini.ReadString(s, QStringLiteral("Port"), QStringLiteral("COM1"));
        v.displayBaud = ini.ReadString(s, QStringLiteral("BitRate"), QStringLiteral("2400"));
        v.displayTestText = ini.ReadString(s, QStringLiteral("text"), v.displayTestText);
        return;
    }
    const Settings_Row r = Settings_Row::Of_Table(c, kDisplay);
    r.keepOr(v.displayEnabled, QStringLiteral("QI_YONG"));
    v.displayPort = r.isNull(QStringLiteral("DUAN_KOU")) ? QStringLiteral("COM1") : r.text(QStringLiteral("DUAN_KOU"));
    v.displayBaud = r.isNull(QStringLiteral("BO_TE_LV")) ? QStringLiteral("2400") : r.text(QStringLiteral("BO_TE_LV"));
    r.keepOr(v.displayTestText, QStringLiteral("CE_SHI_WEN_BEN"));
}

void loadScale(Connection& c, Setups_Values& v)
{
    const Settings_Row r = Settings_Row::Of_Table(c, kScale);
    r.keepOr(v.scaleEnabled, QStringLiteral("QI_YONG"));
    if (!r.isNull(QStringLiteral("JIN_E_MA")))
        setRadio(v.moneyCodeMode, r.flag(QStringLiteral("JIN_E_MA")), {&v.weightCodeMode});
    if (!r.isNull(QStringLiteral("ZHONG_LIANG_MA")))
        setRadio(v.weightCodeMode, r.flag(QStringLiteral("ZHONG_LIANG_MA")), {&v.moneyCodeMode});
    r.keepOr(v.identificationCode, QStringLiteral("BIAO_SHI_MA"));
    r.keepOr(v.barcodeDigits, QStringLiteral("TIAO_MA_WEI_SHU"));
    r.keepOr(v.moneyWeightDigits, QStringLiteral("JIN_E_ZHONG_LIANG_WEI_SHU"));
    r.keepOr(v.integerDigits, QStringLiteral("ZHENG_SHU_WEI_SHU"));
    r.keepOr(v.decimalDigits, QStringLiteral("XIAO_SHU_WEI_SHU"));
    r.keepOr(v.randomCodeDigits, QStringLiteral("SUI_JI_MA_WEI_SHU"));
}

void loadTill(Connection& c, Setups_Values& v, bool roundingColumn)
{
    const Settings_Row r = Settings_Row::Of_Table(c, kTill);
    if (!r.isNull(QStringLiteral("JI_FEN_BI"))) {
        const QString mask = Settings().Money_Format.trimmed().isEmpty() ? QStringLiteral("0.00") : Settings().Money_Format;
        v.money = Format_Money(mask, r.money(QStringLiteral("JI_FEN_BI")));
    }
    v.discountType = 0;
    if (!r.isNull(QStringLiteral("ZHE_KOU_LEI_XING"))) v.discountType = r.integer(QStringLiteral("ZHE_KOU_LEI_XING"));
    v.accumulate = true;
    r.keepOr(v.accumulate, QStringLiteral("LEI_JI_SHU_LIANG"));
    r.keepOr(v.openCashDrawer, QStringLiteral("DA_KAI_QIAN_XIANG"));
    r.keepOr(v.printReceipt, QStringLiteral("DA_YIN_XIAO_PIAO"));
    r.keepOr(v.showSalesList, QStringLiteral("XIAN_SHI_LIE_BIAO"));
    struct Flag { bool* target; bool first; const char* column; };
    const Flag flags[] = {
        {&v.negativeStock, true, "FU_SHU_XIAO_SHOU"},     {&v.belowCost, false, "DI_YU_JIN_JIA"},
        {&v.cashEqualsPayable, true, "XIAN_JIN_DENG_YING_FU"}, {&v.smartSuggest, true, "ZHI_NENG_TI_SHI"},
        {&v.saleDateLocked, false, "XIU_GAI_RI_QI"},      {&v.memberOverdraft, false, "HUI_YUAN_TOU_ZHI"},
        {&v.salesmanIsCashier, false, "DENG_SHOU_YIN_YUAN"}, {&v.memberNoConfirm, false, "HUI_YUAN_BU_TI_SHI"},
        {&v.notZeroReceipt, false, "SHU_LIANG_MO_LING"},  {&v.ordersNotPreview, false, "ZHI_JIE_DA_YIN"},
    };
    for (const Flag& f : flags) {
        *f.target = f.first;
        r.keepOr(*f.target, QLatin1String(f.column));
    }
    if (!r.isNull(QStringLiteral("HUO_BI_GE_SHI"))) v.moneyFormat = r.text(QStringLiteral("HUO_BI_GE_SHI")).trimmed();
    if (!r.isNull(QStringLiteral("SHU_LIANG_GE_SHI")))
        v.quantityFormat = r.text(QStringLiteral("SHU_LIANG_GE_SHI")).trimmed();
    if (roundingColumn && !r.isNull(kRounding)) v.roundingMode = r.integer(kRounding);
    if (!r.isNull(QStringLiteral("HUI_YUAN_JIA_GE_LEI_XING"))) {
        const int mode = r.integer(QStringLiteral("HUI_YUAN_JIA_GE_LEI_XING"));
        if (mode >= 0 && mode <= 2) v.memberPriceMode = mode;
    }
}

void loadTaxMode(Connection& c, Setups_Values& v)
{
    const Settings_Row r = Settings_Row::Of_Table(c, kTax);
    if (!r.isNull(QStringLiteral("SHUI_LV_MO_SHI")))
        v.taxMode = r.integer(QStringLiteral("SHUI_LV_MO_SHI")) == 0 ? 0 : 1;
}

void loadReceiptTexts(Connection& c, Setups_Values& v, bool server)
{
    const Settings_Row r = Settings_Row::Of_Table(c, kReceipt);
    struct Item { const char* file; const char* column; QString* target; };
    const Item items[] = {
        {kReceiptFiles[2], "XIAO_PIAO_MO_BAN", &v.receiptTemplate},
        {kReceiptFiles[0], "XIAO_PIAO_BIAO_TI", &v.receiptTitle},
        {kReceiptFiles[1], "DI_BU_WEN_BEN", &v.receiptMessage},
    };
    for (const Item& it : items) {
        const QString rel = QLatin1String(it.file);
        if (fileApplies(rel, server)) *it.target = readLines(Program_Path(rel));
        else if (!r.isNull(QLatin1String(it.column))) *it.target = Memo_Text_Of(r.text(QLatin1String(it.column)));
    }
}

QVariant flag(bool on) { return on ? 1 : 0; }

} // namespace

QString Stored_Memo_Text(const QString& memoText)
{
    return Join_Receipt_Lines(Split_Receipt_Lines(memoText));
}

QString Memo_Text_Of(const QString& storedText)
{
    return Split_Receipt_Lines(storedText).join(QLatin1Char('\n'));
}

void Write_Settings_Row(Connection& c, const QString& table, const QList<Settings_Column>& columns)
{
    if (columns.isEmpty()) return;
    QStringList names;
    QVariantList values;
    for (const Settings_Column& col : columns) {
        names << col.name;
        values << col.value;
    }
    QStringList sets;
    for (const QString& n : names) sets << n + QStringLiteral("=?");
    // The table holds one row; only the first one is written. The row is
    // added only when the update found none, so two tills saving at once
    // cannot both add one.
    QSqlQuery update = Sql_Exec(c, QStringLiteral("update %1 set %2 rows 1").arg(table, sets.join(QLatin1Char(','))),
                                values);
    if (update.numRowsAffected() > 0) return;
    QStringList marks;
    for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    Sql_Exec(c, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(QLatin1Char(',')),
                                                                      marks.join(QLatin1Char(','))),
             values);
}

void Load_Setups_Values(Connection& c, Setups_Values& v, const Installed_Printers& printers, bool server)
{
    {
        TIniFile cashier(Program_Path(QStringLiteral("Privates/cashier.ini")));
        v.openByPassword = cashier.ReadBool(QStringLiteral("CashBox"), QStringLiteral("OpenByPassword"), v.openByPassword);
        TIniFile keys(Program_Path(QStringLiteral("Privates/showkeylist.ini")));
        v.showKeys = keys.ReadBool(QStringLiteral("set"), QStringLiteral("show"), true);
    }
    loadCompany(c, v, server);
    loadPrinter(c, v, printers, server);
    loadDrawer(c, v, printers, server);
    loadDisplay(c, v, server);
    loadScale(c, v);

    v.roundingMode = 0;
    const bool roundingColumn = Column_Exists(c, kRounding, kTill);
    if (!roundingColumn) {
        TIniFile cashier(Program_Path(QStringLiteral("Privates/cashier.ini")));
        v.roundingMode = cashier.ReadInteger(QStringLiteral("Cashier"), QStringLiteral("MoLing"), 0);
    }
    {
        TIniFile ids(Program_Path(QStringLiteral("Privates/cashier_id.ini")));
        v.tillId = ids.ReadString(QStringLiteral("Cashier"), QStringLiteral("ID"), v.tillId);
    }
    loadTill(c, v, roundingColumn);
    loadTaxMode(c, v);
    loadReceiptTexts(c, v, server);
    if (v.roundingMode < 0 || v.roundingMode > 5) v.roundingMode = 0;
}

namespace {
void writeServerSettings(Connection& c, const Setups_Values& v, bool server);
} // namespace

void Save_Server_Settings(Connection& c, const Setups_Values& v, bool server)
{
    // All tables or none: a failing table leaves the earlier ones unchanged.
    if (c.inTransaction()) {
        writeServerSettings(c, v, server);
        return;
    }
    Transaction t(c);
    writeServerSettings(c, v, server);
    t.commit();
}

namespace {
void writeServerSettings(Connection& c, const Setups_Values& v, bool server)
{
    // Till options.
    QList<Settings_Column> till;
    if (!v.money.trimmed().isEmpty())
        till << Settings_Column{QStringLiteral("JI_FEN_BI"), QVariant::fromValue(Text_To_Currency(v.money))};
    till << Settings_Column{QStringLiteral("ZHE_KOU_LEI_XING"), v.discountType < 0 ? 0 : v.discountType};
    till << Settings_Column{QStringLiteral("LEI_JI_SHU_LIANG"), flag(v.accumulate)};
    if (v.roundingMode >= 0 && Column_Exists(c, kRounding, kTill))
        till << Settings_Column{kRounding, v.roundingMode};
    till << Settings_Column{QStringLiteral("DA_KAI_QIAN_XIANG"), flag(v.openCashDrawer)}
         << Settings_Column{QStringLiteral("DA_YIN_XIAO_PIAO"), flag(v.printReceipt)}
         << Settings_Column{QStringLiteral("XIAN_SHI_LIE_BIAO"), flag(v.showSalesList)}
         << Settings_Column{QStringLiteral("ZHI_NENG_TI_SHI"), flag(v.smartSuggest)}
         << Settings_Column{QStringLiteral("FU_SHU_XIAO_SHOU"), flag(v.negativeStock)}
         << Settings_Column{QStringLiteral("DI_YU_JIN_JIA"), flag(v.belowCost)}
         << Settings_Column{QStringLiteral("XIAN_JIN_DENG_YING_FU"), flag(v.cashEqualsPayable)}
         << Settings_Column{QStringLiteral("XIU_GAI_RI_QI"), flag(v.saleDateLocked)}
         << Settings_Column{QStringLiteral("HUI_YUAN_TOU_ZHI"), flag(v.memberOverdraft)}
         << Settings_Column{QStringLiteral("DENG_SHOU_YIN_YUAN"), flag(v.salesmanIsCashier)}
         << Settings_Column{QStringLiteral("HUI_YUAN_BU_TI_SHI"), flag(v.memberNoConfirm)}
         << Settings_Column{QStringLiteral("SHU_LIANG_MO_LING"), flag(v.notZeroReceipt)}
         << Settings_Column{QStringLiteral("ZHI_JIE_DA_YIN"), flag(v.ordersNotPreview)};
    const QString moneyFormat = v.moneyFormat.trimmed();
    const QString quantityFormat = v.quantityFormat.trimmed();
    till << Settings_Column{QStringLiteral("HUO_BI_GE_SHI"), moneyFormat.isEmpty() ? QStringLiteral("0.00") : moneyFormat}
         << Settings_Column{QStringLiteral("SHU_LIANG_GE_SHI"),
                            quantityFormat.isEmpty() ? QStringLiteral("0.00") : quantityFormat};
    if (v.memberPriceMode >= 0 && v.memberPriceMode <= 2)
        till << Settings_Column{QStringLiteral("HUI_YUAN_JIA_GE_LEI_XING"), v.memberPriceMode};
    Write_Settings_Row(c, kTill, till);

    // Tax mode.
    if (v.taxMode == 0 || v.taxMode == 1)
        Write_Settings_Row(c, kTax, {{QStringLiteral("SHUI_LV_MO_SHI"), v.taxMode}});

    // Scale layout.
    Write_Settings_Row(c, kScale,
                       {{QStringLiteral("QI_YONG"), flag(v.scaleEnabled)},
                        {QStringLiteral("JIN_E_MA"), flag(v.moneyCodeMode)},
                        {QStringLiteral("ZHONG_LIANG_MA"), flag(v.weightCodeMode)},
                        {QStringLiteral("BIAO_SHI_MA"), v.identificationCode.trimmed()},
                        {QStringLiteral("TIAO_MA_WEI_SHU"), v.barcodeDigits.trimmed()},
                        {QStringLiteral("JIN_E_ZHONG_LIANG_WEI_SHU"), v.moneyWeightDigits.trimmed()},
                        {QStringLiteral("ZHENG_SHU_WEI_SHU"), v.integerDigits.trimmed()},
                        {QStringLiteral("XIAO_SHU_WEI_SHU"), v.decimalDigits.trimmed()},
                        {QStringLiteral("SUI_JI_MA_WEI_SHU"), v.randomCodeDigits.trimmed()}});

    if (!server) return;

    QList<Settings_Column> company;
    for (int i = 0; i < 10; ++i)
        company << Settings_Column{QLatin1String(kCompanyColumns[i]), i == 0 ? v.company[i] : v.company[i].trimmed()};
    Write_Settings_Row(c, kCompany, company);

    Write_Settings_Row(c, kPrinter,
                       {{QStringLiteral("QI_YONG"), flag(v.printerEnabled)},
                        {QStringLiteral("QU_DONG_DA_YIN"), flag(v.printByDriver)},
                        {QStringLiteral("DA_YIN_JI"), v.printerName.trimmed()},
                        {QStringLiteral("RAW_MO_SHI"), flag(v.rawMode)},
                        {QStringLiteral("DUAN_KOU_DA_YIN"), flag(v.printByPort)},
                        {QStringLiteral("DUAN_KOU"), v.printerPort.trimmed()},
                        {QStringLiteral("CE_SHI_WEN_BEN"), v.printTestText.trimmed()}});

    QList<Settings_Column> drawer;
    drawer << Settings_Column{QStringLiteral("QI_YONG"), flag(v.drawerEnabled)}
           << Settings_Column{QStringLiteral("QU_DONG_DA_KAI"), flag(v.drawerByDriver)}
           << Settings_Column{QStringLiteral("DA_YIN_JI"), v.drawerPrinterName.trimmed()};
    for (int i = 0; i < 5; ++i)
        drawer << Settings_Column{QStringLiteral("COMAND%1").arg(i + 1), v.driverCommand[i].trimmed()};
    drawer << Settings_Column{QStringLiteral("DUAN_KOU_DA_KAI"), flag(v.drawerByPort)}
           << Settings_Column{QStringLiteral("DUAN_KOU"), v.drawerPort.trimmed()};
    for (int i = 0; i < 5; ++i)
        drawer << Settings_Column{QStringLiteral("SCOMAND%1").arg(i + 1), v.portCommand[i].trimmed()};
    drawer << Settings_Column{QStringLiteral("QIAN_XIANG_KA_DA_KAI"), flag(v.drawerByCard)}
           << Settings_Column{QStringLiteral("QIAN_XIANG_KA_WEN_JIAN"), v.cardFile.trimmed()};
    Write_Settings_Row(c, kDrawer, drawer);

    Write_Settings_Row(c, kDisplay,
                       {{QStringLiteral("QI_YONG"), flag(v.displayEnabled)},
                        {QStringLiteral("DUAN_KOU"), v.displayPort.trimmed()},
                        {QStringLiteral("BO_TE_LV"), v.displayBaud.trimmed()},
                        {QStringLiteral("CE_SHI_WEN_BEN"), v.displayTestText.trimmed()}});

    QList<Settings_Column> receipt{{QStringLiteral("XIAO_PIAO_BIAO_TI"), Stored_Memo_Text(v.receiptTitle)},
                                   {QStringLiteral("DI_BU_WEN_BEN"), Stored_Memo_Text(v.receiptMessage)},
                                   {QStringLiteral("XIAO_PIAO_MO_BAN"), Stored_Memo_Text(v.receiptTemplate)}};
    if (!Stored_Default_Template(c))
        receipt << Settings_Column{QStringLiteral("MO_REN_MO_BAN"), Stored_Memo_Text(v.receiptTemplate)};
    Write_Settings_Row(c, kReceipt, receipt);
}
} // namespace

void Save_Local_Settings(const Setups_Values& v, bool server)
{
    Program_Dir(QStringLiteral("Privates"));
    {
        TIniFile cashier(Program_Path(QStringLiteral("Privates/cashier.ini")));
        cashier.BeginUpdate();
        cashier.WriteBool(QStringLiteral("CashBox"), QStringLiteral("OpenByPassword"), v.openByPassword);
        if (!server && v.roundingMode >= 0)
            cashier.WriteInteger(QStringLiteral("Cashier"), QStringLiteral("MoLing"), v.roundingMode);
        cashier.EndUpdate();
    }
    TIniFile(Program_Path(QStringLiteral("Privates/cashier_id.ini")))
        .WriteString(QStringLiteral("Cashier"), QStringLiteral("ID"), v.tillId);
    TIniFile(Program_Path(QStringLiteral("Privates/showkeylist.ini")))
        .WriteBool(QStringLiteral("set"), QStringLiteral("show"), v.showKeys);
    if (server) return;

    Program_Dir(QStringLiteral("settings"));
    {
        TIniFile ini(Program_Path(QStringLiteral("settings/company.ini")));
        ini.BeginUpdate();
        for (int i = 0; i < 10; ++i) ini.WriteString(QStringLiteral("Company"), QLatin1String(kCompanyKeys[i]), v.company[i]);
        ini.EndUpdate();
    }
    {
        TIniFile ini(Program_Path(QStringLiteral("settings/printer.ini")));
        ini.BeginUpdate();
        const QString s = QStringLiteral("Printer");
        ini.WriteBool(s, QStringLiteral("Enable"), v.printerEnabled);
        ini.WriteBool(s, QStringLiteral("PrintByDrive"), v.printByDriver);
        ini.WriteString(s, QStringLiteral("Name"), v.printerName);
        ini.WriteBool(s, QStringLiteral("RawMode"), v.rawMode);
        ini.WriteBool(s, QStringLiteral("PrintByPort"), v.printByPort);
        ini.WriteString(s, QStringLiteral("Port"), v.printerPort);
        ini.WriteString(s, QStringLiteral("Text"), v.printTestText);
        ini.EndUpdate();
    }
    {
        TIniFile ini(Program_Path(QStringLiteral("settings/cash_drawer.ini")));
        ini.BeginUpdate();
        const QString s = QStringLiteral("CashDrawer");
        ini.WriteBool(s, QStringLiteral("Enable"), v.drawerEnabled);
        ini.WriteBool(s, QStringLiteral("OpenByDrive"), v.drawerByDriver);
        ini.WriteString(s, QStringLiteral("Name"), v.drawerPrinterName);
        for (int i = 0; i < 5; ++i) ini.WriteString(s, QStringLiteral("DriveComand%1").arg(i + 1), v.driverCommand[i]);
        ini.WriteBool(s, QStringLiteral("OpenByPort"), v.drawerByPort);
        ini.WriteString(s, QStringLiteral("Port"), v.drawerPort);
        for (int i = 0; i < 5; ++i) ini.WriteString(s, QStringLiteral("PortComand%1").arg(i + 1), v.portCommand[i]);
        ini.WriteString(s, QStringLiteral("CardFile"), v.cardFile);
        ini.WriteBool(s, QStringLiteral("OpenByCard"), v.drawerByCard);
        ini.EndUpdate();
    }
    {
        TIniFile ini(Program_Path(QStringLiteral("settings/customer_display.ini")));
        ini.BeginUpdate();
        const QString s = QStringLiteral("CustomerDisplay");
        ini.WriteBool(s, QStringLiteral("Enable"), v.displayEnabled);
        ini.WriteString(s, QStringLiteral("Port"), v.displayPort);
        ini.WriteString(s, QStringLiteral("BitRate"), v.displayBaud);
        ini.WriteString(s, QStringLiteral("text"), v.displayTestText);
        ini.EndUpdate();
    }
    // A till whose program folder lacks "receipts/" gets it, so the save
    // never stops half-way.
    Program_Dir(QStringLiteral("receipts"));
    writeLines(Program_Path(QLatin1String(kReceiptFiles[0])), v.receiptTitle);
    writeLines(Program_Path(QLatin1String(kReceiptFiles[1])), v.receiptMessage);
    writeLines(Program_Path(QLatin1String(kReceiptFiles[2])), v.receiptTemplate);
}

void Delete_Local_Settings_Files()
{
    const char* const files[] = {"settings/company.ini", "settings/printer.ini", "settings/cash_drawer.ini",
                                 "settings/customer_display.ini", kReceiptFiles[2], kReceiptFiles[0],
                                 kReceiptFiles[1]};
    for (const char* f : files) {
        const QString path = Program_Path(QLatin1String(f));
        if (QFileInfo(path).isFile()) QFile::remove(path);
    }
}

std::optional<QString> Stored_Default_Template(Connection& c)
{
    const Settings_Row r = Settings_Row::Of_Table(c, kReceipt);
    if (r.isNull(QStringLiteral("MO_REN_MO_BAN"))) return std::nullopt;
    return r.text(QStringLiteral("MO_REN_MO_BAN"));
}

void Store_Default_Template(Connection& c, const QString& memoText)
{
    Write_Settings_Row(c, kReceipt, {{QStringLiteral("MO_REN_MO_BAN"), Stored_Memo_Text(memoText)}});
}
