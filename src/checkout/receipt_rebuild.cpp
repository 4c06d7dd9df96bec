// Rebuilding a stored receipt's exchange files and its text.
#include "checkout/receipt_rebuild.h"

#include "checkout/receipt_exchange.h"
#include "checkout/shipping_details.h"
#include "devices/receipt_composer.h"
#include "core/lookup_statements.h"
#include "core/lookup_sql.h"
#include "core/ini_file.h"
#include "widgets/lookups.h"
#include "core/os_helpers.h"
#include "core/program_paths.h"
#include "core/shop_settings.h"
#include "core/sql.h"
#include "core/unit_money.h"
#include "window_base/main_window_link.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <memory>
#include <utility>
#include <vector>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The columns of a prepared look-up's rows by name, each name looked up
// once (the rows of a receipt are read field by field).
class Columns {
public:
    explicit Columns(const Lookup_Rows* rows) : m_rows(rows) {}
    int of(const char* name) const
    {
        for (const auto& [known, i] : m_known)
            if (known == name || qstrcmp(known, name) == 0) return i;
        const int i = m_rows->indexOf(QLatin1String(name));
        m_known.emplace_back(name, i);
        return i;
    }
private:
    const Lookup_Rows* m_rows;
    mutable std::vector<std::pair<const char*, int>> m_known;
};

// One row of a prepared look-up, read by column name.
class Row {
public:
    Row() = default;
    Row(const Lookup_Rows* rows, int index, std::shared_ptr<const Columns> columns = {})
        : m_rows(rows), m_index(index), m_columns(columns ? std::move(columns) : std::make_shared<const Columns>(rows)) {}
    QVariant value(const char* name) const
    {
        if (!m_rows) return {};
        const int i = m_columns->of(name);
        return i < 0 ? QVariant() : m_rows->rows.at(m_index).value(i);
    }
private:
    const Lookup_Rows* m_rows = nullptr;
    int m_index = 0;
    std::shared_ptr<const Columns> m_columns;
};
QList<Row> rowsOf(const Lookup_Rows& r)
{
    const auto columns = std::make_shared<const Columns>(&r);
    QList<Row> out;
    for (int i = 0; i < r.rows.size(); ++i) out << Row(&r, i, columns);
    return out;
}

Currency moneyOf(const Row& r, const char* name) { return Currency::fromVariant(r.value(name)); }
QString textOf(const Row& r, const char* name) { return r.value(name).toString(); }
// A time stamp as the look-ups take it (text the server reads).
QString stampOf(const QVariant& v) { return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")); }

// The shipping file as it stood, put back on request.
class Shipping_File_Keeper {
public:
    explicit Shipping_File_Keeper(bool keep) : m_keep(keep)
    {
        if (!m_keep) return;
        m_path = Shipping_File_Path();
        QFile f(m_path);
        m_had = f.exists();
        if (m_had && f.open(QIODevice::ReadOnly)) m_bytes = f.readAll();
    }
    ~Shipping_File_Keeper()
    {
        if (!m_keep) return;
        QFile::remove(m_path);
        if (!m_had) return;
        QFile f(m_path);
        if (f.open(QIODevice::WriteOnly)) f.write(m_bytes);
    }
private:
    bool m_keep;
    QString m_path;
    bool m_had = false;
    QByteArray m_bytes;
};

// The rows in the order of their ID column (every row has one, unique): a
// few rows are put in order here at once, where the server would set up a
// sort for them on every read.
void Order_By_Id(Lookup_Rows& rows)
{
    const int id = rows.indexOf(QStringLiteral("ID"));
    if (id < 0 || rows.rows.size() < 2) return;
    std::stable_sort(rows.rows.begin(), rows.rows.end(), [id](const QVariantList& a, const QVariantList& b) {
        return a.at(id).toLongLong() < b.at(id).toLongLong();
    });
}

// The exchange files a rebuild writes again where they are. Whichever it
// has not written when it ends (an error stopped it, the receipt has no
// delivery) is removed, so that nothing is composed or printed from an
// earlier receipt's values.
class Rebuilt_Exchange_Files {
public:
    ~Rebuilt_Exchange_Files() { dropUnwritten(); }
    void dropUnwritten() const
    {
        if (!text || !items) Remove_Receipt_Files(!text, !items);
        if (!shipping) QFile::remove(Shipping_File_Path());
    }
    bool items = false;
    bool text = false;
    bool shipping = false;
};

} // namespace

Receipt_Rebuild_Rules Receipt_Rebuild_Rules::Receipt_Browser()
{
    Receipt_Rebuild_Rules r;
    r.headFromFirstLine = true;
    r.separateTaxes = false;
    r.rateFromHeadLine = true;
    r.debt = Debt_Rule::Signed_Sum;
    r.memberKeysOnlyWhenFound = true;
    // The open sale's delivery is never replaced by a past receipt's.
    r.restoreShippingFile = Open_Sale_Shipping().has_value();
    r.quietFileErrors = true;
    return r;
}

Lookup_Rows Read_Stored_Receipt_Lines(Connection& c, qlonglong receiptNumber)
{
    // Found by the receipt's index, then put in the order of their ID.
    Lookup_Rows lines = Run_Lookup(c, QStringLiteral("Select * from XIAO_SHOU_BIAO WHERE LIU_SHUI_HAO=?"), {receiptNumber});
    Order_By_Id(lines);
    return lines;
}

Stored_Receipt_Rows Read_Stored_Receipt(Connection& c, const QString& receiptNumber, const Receipt_Rebuild_Rules& rules,
                                        const Lookup_Rows* linesRead)
{
    Stored_Receipt_Rows out;
    const QString number = receiptNumber.trimmed();
    bool isNumber = false;
    const qlonglong value = number.toLongLong(&isNumber);
    if (!isNumber) return out;
    // Every read is a prepared look-up: a cashier steps through receipts.
    out.lines = linesRead ? *linesRead : Read_Stored_Receipt_Lines(c, value);
    const QList<Row> lines = rowsOf(out.lines);
    if (lines.isEmpty()) return out;
    const Row& head = rules.headFromFirstLine ? lines.first() : lines.last();
    const QString card = textOf(head, "HUI_YUAN_KA_HAO");
    auto readText = [&] {
        if (rules.debt == Receipt_Rebuild_Rules::Debt_Rule::Credit_Rows) {
            out.debt = Run_Lookup(c, QStringLiteral("select SUM(ZONG_JIN_E), MAX(KE_HU_XING_MING), "
                                                    "MAX(LIAN_XI_DIAN_HUA) from QIAN_ZHANG_BIAO "
                                                    "where YE_WU_HAO_MA=? and ZONG_JIN_E<0"),
                                  {number});
        } else {
            out.debt = Run_Lookup(c, QStringLiteral("select SUM(ZONG_JIN_E), COUNT(*) from QIAN_ZHANG_BIAO "
                                                    "Where YE_WU_HAO_MA=?"),
                                  {number});
            if (out.debt.rows.size() == 1 && out.debt.rows.first().value(1).toInt() > 0)
                out.debtors = Run_Lookup(c, QStringLiteral("select * from QIAN_ZHANG_BIAO where SHI_JIAN=?"),
                                         {stampOf(head.value("SHI_JIAN"))}, 2);
        }
        out.payments = Run_Lookup(c, Lookup_Sql::Payments_Of_Receipt, {value}, 2);
        if (!card.trimmed().isEmpty()) {
            out.memberName = Member_Name_By_Card(c, card);
            out.members = Run_Lookup(c, QStringLiteral("select * from HUI_YUAN_BIAO where KA_HAO=?"), {card}, 2);
        }
    };
    auto readShipping = [&] {
        out.shipping = Run_Lookup(c, Lookup_Sql::Deliveries_Of_Receipt, {value});
        Order_By_Id(out.shipping);
    };
    if (!rules.quietFileErrors) {
        readText();
        readShipping();
        return out;
    }
    try {
        readText();
    } catch (const std::exception&) {
        out.textFailed = true;
        return out;
    }
    try {
        readShipping();
    } catch (const std::exception&) {
        out.shippingFailed = true;
    }
    return out;
}

std::optional<QString> Rebuild_Stored_Receipt(Connection& c, const QString& receiptNumber,
                                              const Receipt_Rebuild_Rules& rules, const Lookup_Rows* linesRead)
{
    return Rebuild_Stored_Receipt(Read_Stored_Receipt(c, receiptNumber, rules, linesRead), receiptNumber, rules);
}

std::optional<QString> Rebuild_Stored_Receipt(const Stored_Receipt_Rows& rows, const QString& receiptNumber,
                                              const Receipt_Rebuild_Rules& rules)
{
    bool isNumber = false;
    receiptNumber.trimmed().toLongLong(&isNumber);
    if (!isNumber) return std::nullopt;
    const QList<Row> lines = rowsOf(rows.lines);
    if (lines.isEmpty()) return std::nullopt;

    // The files are a copy of what the database holds, rebuilt on every
    // step through the receipts: written where they are, not forced to disk.
    const Unsynced_File_Saves unsynced;
    // The files are written again under the names found first.
    const Program_Path_Memo paths;
    const Shipping_File_Keeper keeper(rules.restoreShippingFile);
    Rebuilt_Exchange_Files files;

    const QString moneyMask = Current_Money_Format();
    const QString qtyMask = Current_Quantity_Format();
    auto fm = [&](Currency v) { return Format_Money(moneyMask, v); };
    auto padded = [&](const Row& r, const char* f) { return Pad_Left(fm(moneyOf(r, f)), Look().Receipt_Pad_Width); };

    // The item list.
    QStringList items;
    Currency points;
    Currency sumAmount, sumDiscount, sumQty, shipping, rateSum;
    std::array<Currency, 3> taxes;
    int n = 0;
    for (const Row& r : lines) {
        items << Items_List_Line(QStringList{textOf(r, "PIN_MING"), padded(r, "SHOU_JIA"),
                                             Format_Money(qtyMask, moneyOf(r, "SHU_LIANG")), padded(r, "SHI_SHOU_JIN_E"),
                                             padded(r, "YUAN_JIA"),
                                             Pad_Left(Format_Money(QStringLiteral("0"), moneyOf(r, "ZHE_KOU_LV")),
                                                      Look().Receipt_Pad_Width),
                                             padded(r, "ZHE_KOU_JIN_E"), textOf(r, "DAN_WEI"), textOf(r, "GUI_GE"),
                                             textOf(r, "BEI_ZHU1"), textOf(r, "TIAO_MA"), textOf(r, "HUO_HAO"),
                                             Pad_Left(QString::number(++n), 2)});
        points += moneyOf(r, "JI_FEN");
        sumAmount += moneyOf(r, "SHI_SHOU_JIN_E");
        sumDiscount += moneyOf(r, "ZHE_KOU_JIN_E");
        sumQty += moneyOf(r, "SHU_LIANG");
        shipping += moneyOf(r, "YUN_FEI");
        rateSum += moneyOf(r, "ZHE_KOU_LV");
        taxes[0] += moneyOf(r, "TAX_VALUE1");
        taxes[1] += moneyOf(r, "TAX_VALUE2");
        taxes[2] += moneyOf(r, "TAX_VALUE3");
    }
    // The composer reads what is written here, as the files now hold it.
    Receipt_Exchange_Files written;
    written.items = Write_Items_List(items);
    files.items = true;
    const Currency count = Currency::fromInt(lines.size());
    shipping = shipping / count;   // every line carries the receipt's fee

    const Row& head = rules.headFromFirstLine ? lines.first() : lines.last();
    const QString card = textOf(head, "HUI_YUAN_KA_HAO");
    const QDateTime when = head.value("SHI_JIAN").toDateTime();
    const Currency taxSum = taxes[0] + taxes[1] + taxes[2];

    auto writeText = [&] {
        if (rows.textFailed) throw std::runtime_error("the receipt's rows were not read");
        Receipt_Entries e;
        auto add = [&e](const char* key, const QString& v) { e << std::make_pair(QString::fromLatin1(key), v); };
        add("Numberic", textOf(head, "LIU_SHUI_HAO"));
        add("Cashier", textOf(head, "SHOU_YIN_YUAN"));
        // The till the sale was rung up at, as the checkout wrote it.
        if (const QString till = textOf(head, "SHOU_YIN_TAI"); !till.isEmpty()) add("Cashier_ID", till);
        add("Date", when.toString(Program_Date_Formats().shortDate));
        add("Time", when.toString(Program_Date_Formats().time));
        add("Warehouse", textOf(head, "CANG_KU"));
        add("SubTotal", fm(sumAmount + sumDiscount));
        add("Tax", fm(taxSum));
        add("Tax1", fm(rules.separateTaxes ? taxes[0] : taxSum));
        add("Tax2", fm(rules.separateTaxes ? taxes[1] : taxSum));
        add("Tax3", fm(rules.separateTaxes ? taxes[2] : taxSum));
        add("Shipping", fm(shipping));
        add("TotalDiscount", fm(sumDiscount));
        add("TotalDiscountRate",
            Format_Money(QStringLiteral("0"), rules.rateFromHeadLine ? moneyOf(head, "ZHE_KOU_LV") : rateSum / count));
        add("Quantity", Format_Money(qtyMask, sumQty));

        // Payment and debt.
        QString debtor, debtorPhone;
        Currency debt;
        bool hasDebt = false;
        if (rules.debt == Receipt_Rebuild_Rules::Debt_Rule::Credit_Rows) {
            const Lookup_Rows& d = rows.debt;
            hasDebt = d.rows.size() == 1 && !d.rows.first().value(0).isNull();
            if (hasDebt) {
                debt = Currency::fromVariant(d.rows.first().value(0));
                debtor = d.rows.first().value(1).toString();
                debtorPhone = d.rows.first().value(2).toString();
            }
        } else {
            const Lookup_Rows& d = rows.debt;
            if (d.rows.size() == 1) debt = Currency::fromVariant(d.rows.first().value(0));   // NULL counts as 0
            hasDebt = !debt.isZero();
            // The debtor is the one debt row written at the sale's time (a
            // sale with no debt row under its number has none).
            if (rows.debtors.rows.size() == 1) {
                debtor = textOf(Row(&rows.debtors, 0), "KE_HU_XING_MING");
                debtorPhone = textOf(Row(&rows.debtors, 0), "LIAN_XI_DIAN_HUA");
            }
        }
        const QList<Row> payments = rowsOf(rows.payments);
        if (payments.size() == 1) {
            const Row& p = payments.first();
            const bool creditRows = rules.debt == Receipt_Rebuild_Rules::Debt_Rule::Credit_Rows;
            // A credit sale stored its debt as cash in its payment row; the
            // receipt printed the cash and the sum tendered without it.
            const Currency credited = debt < Currency() ? -debt : Currency();
            add("Cash", fm(moneyOf(p, "XIAN_JIN_JIN_E") - credited));
            add("Credit Card", fm(moneyOf(p, "XIN_YONG_KA_JIN_E")));
            add("Debit Card", fm(moneyOf(p, "JIE_JI_KA_JIN_E")));
            add("Gift Card", fm(moneyOf(p, "LI_PIN_KA_JIN_E")));
            add("Check", fm(moneyOf(p, "ZHI_PIAO_JIN_E")));
            add("Balance", fm(moneyOf(p, "CHU_ZHI_KA_JIN_E")));
            add("Paypal", fm(moneyOf(p, "DIAN_ZI_ZHANG_HU_JIN_E")));
            add("PayAmount", fm(moneyOf(p, "SHI_SHOU_JIN_E") + debt));
            add("Total", fm(moneyOf(p, "YING_SHOU_JIN_E")));
            add("Payable", fm(moneyOf(p, "YING_SHOU_JIN_E")));
            const Currency change = moneyOf(p, "ZHAO_LING_JIN_E");
            if (creditRows) {
                if (hasDebt) add("Debt", fm(debt));
                else if (change >= Currency()) add("Change", fm(change));
                else add("Debt", fm(change));
            } else if (hasDebt) {
                add("Debt", fm(debt));
                add("Change", QStringLiteral("0.00"));
            } else {
                add("Change", fm(change));
                add("Debt", QStringLiteral("0.00"));
            }
        }
        add("Debtor", debtor);
        add("Debtor Phone", debtorPhone);
        add("Salesman", textOf(head, "XIAO_SHOU_YUAN"));
        add("Member Card Id", card);
        add("Member Name", card.trimmed().isEmpty() ? QString() : rows.memberName);
        add("ReceiptNote", textOf(head, "BEI_ZHU1"));
        const QList<Row> members = rowsOf(rows.members);
        const bool found = members.size() == 1;
        if (found || !rules.memberKeysOnlyWhenFound) {
            const Row m = found ? members.first() : Row();
            add("Current Points", fm(points));
            add("Total Points", fm(found ? moneyOf(m, "JI_FEN") : Currency()));
            add("Card Balance", fm(found ? moneyOf(m, "JIN_E") : Currency()));
            add("Available times", Format_Money(qtyMask, found ? moneyOf(m, "CI_SHU") : Currency()));
        } else {
            add("Current Points", fm(moneyOf(head, "JI_FEN")));
        }
        written.text = Replace_Receipt_Text(e);
        files.text = true;
    };

    auto writeShipping = [&] {
        // The first delivery by ID (there is seldom a second).
        if (rows.shippingFailed) throw std::runtime_error("the receipt's delivery was not read");
        const Lookup_Rows& ship = rows.shipping;
        if (ship.rows.isEmpty()) return;
        const Row r(&ship, 0);
        Shipping_Details d;
        d.name = textOf(r, "XING_MING");
        d.address = textOf(r, "DI_ZHI");
        d.country = textOf(r, "GUO_JIA");
        d.state = textOf(r, "SHENG_FEN");
        d.city = textOf(r, "CHENG_SHI");
        d.zip = textOf(r, "YOU_BIAN");
        d.phone = textOf(r, "DIAN_HUA");
        d.email = textOf(r, "YOU_XIANG");
        d.im = textOf(r, "IM_HAO");
        d.sendCompany = textOf(r, "WU_LIU_GONG_SI");
        d.sendPo = textOf(r, "WU_LIU_DAN_HAO");
        const QVariant sendDate = r.value("YUN_SONG_RI_QI");
        d.sendDate = sendDate.isNull() ? QString() : sendDate.toDate().toString(Program_Date_Formats().shortDate);
        d.sendAmount = fm(moneyOf(r, "YUN_FEI"));
        written.shipping = Replace_Shipping_File(d);
        files.shipping = true;
    };

    // After a quiet error the files hold what was written before it.
    bool allWritten = true;
    if (rules.quietFileErrors) {
        try {
            writeText();
            writeShipping();
        } catch (const std::exception&) {
            allWritten = false;
            files.dropUnwritten();
        }
    } else {
        writeText();
        writeShipping();
    }

    const QString key = Settings().Receipt_Title.toLower().trimmed();
    const QString title = (key == QStringLiteral("[店铺名称]") || key == QStringLiteral("[公司名称]")
                           || key == QStringLiteral("[store name]") || key == QStringLiteral("[company name]"))
                              ? textOf(head, "GONG_SI_MING_CHENG")
                              : Settings().Receipt_Title;
    return allWritten ? Compose_Receipt(Settings().Receipt_Template, title, Settings().Receipt_Message, written)
                      : Compose_Receipt(Settings().Receipt_Template, title, Settings().Receipt_Message);
}
