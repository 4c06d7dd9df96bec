#pragma once
// Where the settings of the settings window live, and the code that reads and
// writes them there.
//
// The window (devices/unit_setups.h) keeps its working copy in its controls;
// it turns them into one Setups_Values, and these functions load and store
// that value by the storage rule:
//
//   group                                     server machine      other machine (till)
//   till options, tax mode, scale layout      rows                rows
//   shop, printer, drawer, pole display,      rows                "settings/*.ini",
//   receipt title / message / template                            "receipts/*.txt"
//   drawer password option, till number,      "Privates/" files   "Privates/" files
//   sales key list, (rounding mode copy)                          (+ [Cashier] MoLing)
//
// On loading, a group comes from its per-machine file only when the file
// exists and this machine is not the server; otherwise from its row. The
// till options, the tax mode and the scale layout are always read from their
// rows: old per-machine copies ("settings/cashier.ini", "settings/tax.ini",
// "settings/barcode_scale.ini") are never read and never written, so they
// cannot overwrite the shop-wide rows at the next save.
//
// Each settings table holds one row and no key; a save updates its first row
// (or inserts one into an empty table). Database errors (DbError) and file
// errors (File_Write_Error, its message in Chinese naming the file) are not
// caught: the rows and files written before the failing step stay. Each file
// is replaced in one step, so a file that fails keeps its old contents.
#include "core/connection.h"
#include "platform/printers.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

struct Setups_Values {
    // --- shop (GONG_SI_XIN_XI_BIAO / "settings/company.ini" [Company]) ---
    // Name, Address, City, State, Country, Zip, Phone, Fax, Email, Website.
    std::array<QString, 10> company;

    // --- receipt printer ---
    bool printerEnabled = false;
    bool printByDriver = true;
    QString printerName;
    bool rawMode = false;
    bool printByPort = false;
    QString printerPort = QStringLiteral("LPT1");
    QString printTestText = QStringLiteral("这是一个打印测试。");

    // --- cash drawer ---
    bool drawerEnabled = false;
    bool drawerByDriver = true;
    QString drawerPrinterName;
    std::array<QString, 5> driverCommand = {QStringLiteral("27"), QStringLiteral("112"), QStringLiteral("0"),
                                            QStringLiteral("60"), QStringLiteral("255")};
    bool drawerByPort = false;
    QString drawerPort = QStringLiteral("LPT1");
    std::array<QString, 5> portCommand = {QStringLiteral("27"), QStringLiteral("112"), QStringLiteral("0"),
                                          QStringLiteral("60"), QStringLiteral("255")};
    bool drawerByCard = false;
    QString cardFile;

    // --- pole display ---
    bool displayEnabled = false;
    QString displayPort = QStringLiteral("COM1");
    QString displayBaud;
    QString displayTestText = QStringLiteral("100.00");

    // --- scale barcode layout (always the row) ---
    bool scaleEnabled = false;
    bool moneyCodeMode = true;
    bool weightCodeMode = false;
    QString identificationCode = QStringLiteral("88");
    QString barcodeDigits = QStringLiteral("5");
    QString moneyWeightDigits = QStringLiteral("5");
    QString integerDigits = QStringLiteral("3");
    QString decimalDigits = QStringLiteral("2");
    QString randomCodeDigits = QStringLiteral("1");

    // --- till options (always the row) ---
    QString money = QStringLiteral("1");      // spending per point, as typed
    int discountType = 0;                     // item index; -1: nothing chosen
    bool accumulate = false;
    bool openCashDrawer = false;
    bool printReceipt = false;
    bool showSalesList = false;
    bool smartSuggest = false;
    bool negativeStock = false;
    bool belowCost = false;
    bool cashEqualsPayable = true;
    bool saleDateLocked = false;
    bool memberOverdraft = false;
    bool salesmanIsCashier = false;
    bool memberNoConfirm = false;
    bool notZeroReceipt = false;
    bool ordersNotPreview = false;
    QString moneyFormat = QStringLiteral("0.00");
    QString quantityFormat = QStringLiteral("0.00");
    int roundingMode = 0;                     // 0..5; -1: no button checked
    int memberPriceMode = 2;                  // 0 retail*discount, 1 member price, 2 retail; -1: none

    // --- tax mode (always the row) ---
    int taxMode = 0;                          // 0 or 1; -1: no button checked

    // --- receipt texts (memo texts, lines joined by "\n") ---
    QString receiptTitle;
    QString receiptMessage;
    QString receiptTemplate;

    // --- per-machine "Privates/" files ---
    bool openByPassword = true;
    bool showKeys = false;
    QString tillId;
};

// Fills the values as the window's loader does: every value that its file or
// row does not hold keeps what it had. server: Is_Local_Server().
void Load_Setups_Values(Connection& c, Setups_Values& v, const Installed_Printers& printers, bool server);

// Writes the rows this machine may write: always the till options, the tax
// mode and the scale layout; on the server also the shop, printer, drawer,
// pole display and receipt texts (the first receipt template ever saved there
// also becomes the stored default template).
void Save_Server_Settings(Connection& c, const Setups_Values& v, bool server);
// Writes the per-machine files: always the drawer password option, the till
// number and the sales key list option; on a till also the rounding mode
// copy, the four "settings/" files and the three receipt text files (the
// "settings/" and "receipts/" folders are created when missing).
void Save_Local_Settings(const Setups_Values& v, bool server);

// Deletes this machine's shop, printer, drawer and display files and its
// three receipt text files (the "Privates/" files stay).
void Delete_Local_Settings_Files();

// XIAO_PIAO_SHE_ZHI_BIAO.MO_REN_MO_BAN: no value when it is NULL or the table
// has no row.
std::optional<QString> Stored_Default_Template(Connection& c);
// Stores the text as MO_REN_MO_BAN (the row is added when the table is empty).
void Store_Default_Template(Connection& c, const QString& memoText);

// One settings row: updates the first row of the table with the columns in
// order, or inserts a row when the table is empty. Values are bound.
struct Settings_Column {
    QString name;
    QVariant value;
};
void Write_Settings_Row(Connection& c, const QString& table, const QList<Settings_Column>& columns);

// Memo text <-> stored text: the stored form ends every line with CR LF (the
// last one too); the memo form joins the lines with "\n".
QString Stored_Memo_Text(const QString& memoText);
QString Memo_Text_Of(const QString& storedText);
