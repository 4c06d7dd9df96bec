/*
 * Builds a sale in stages: the row helpers insert an item or member and return its ID, a Test_Line
 * carries the item's ID into Sale_Table, and Cash_Sale reads that table into a settle request.
 * Tests can then adjust the request and compare the stored rows through the money and integer
 * readers. Lines have to be in the table before Cash_Sale is called, because it reads them at that
 * moment.
 */
#pragma once
// Shop rows and sales for the checkout tests: items, members, level rules
// and gift cards on a database, sale lines built in a line table the way
// the sales window holds them, and settle requests around them.
#include "checkout/settle.h"
#include "core/currency.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/sql.h"
#include "checkout/sale_lines.h"
#include "support/sale_line_tables.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Taking text lets a test write an exact decimal amount without passing through a double. The text
// has to be Latin-1.
inline Currency M(const char* text) { return Currency::fromString(QString::fromLatin1(text)); }

// The first column of the first row as money (0 when there is no row).
inline Currency Money_Value(Connection& c, const QString& sql, const QVariantList& params = {})
{
    return Currency::fromVariant(Sql_Value(c, sql, params));
}
inline int Int_Value(Connection& c, const QString& sql, const QVariantList& params = {})
{
    // toInt turns a null or non-numeric value into 0, so an expected 0 does not prove that a 0 was
    // stored.
    return Sql_Value(c, sql, params).toInt();
}

// The default retail price and cost, 10 and 4, match those of Test_Line, so a default line agrees
// with a default item. Stock is a QVariant, so a test can pass a null as well as a number or text.
inline int Add_Item(Connection& c, const QString& barcode, const QString& name, const QVariant& stock,
                    const QString& retail = QStringLiteral("10"), const QString& cost = QStringLiteral("4"))
{
    const int id = Next_Generator_Id(c, QStringLiteral("SHANG_PIN_BIAO"));
    Sql_Exec(c,
             QStringLiteral("insert into SHANG_PIN_BIAO (ID, TIAO_MA, PIN_MING, LING_SHOU_JIA, JIN_JIA, KU_CUN_SHU_LIANG, "
                            "XIAO_SHOU_SHU_LIANG, DAN_WEI, ZHUANG_TAI) values (?,?,?,?,?,?,0,'个',1)"),
             {id, barcode, name, retail, cost, stock});
    return id;
}

inline int Add_Member(Connection& c, const QString& card, const QString& name, const QString& balance,
                      const QString& points = QStringLiteral("0"), const QString& spend = QStringLiteral("0"),
                      const QString& times = QStringLiteral("0"))
{
    // The values follow the column order, not the parameter order: times goes into CI_SHU, while
    // the separate XIAO_FEI_CI_SHU starts at 0.
    const int id = Next_Generator_Id(c, QStringLiteral("HUI_YUAN_BIAO"));
    Sql_Exec(c,
             QStringLiteral("insert into HUI_YUAN_BIAO (ID, KA_HAO, XING_MING, JIN_E, JI_FEN, XIAO_FEI_JIN_E, CI_SHU, "
                            "XIAO_FEI_CI_SHU, XIAO_FEI_SHU_LIANG, ZHUANG_TAI) values (?,?,?,?,?,?,?,0,0,1)"),
             {id, card, name, balance, points, spend, times});
    return id;
}

// One line of a sale as the sales window builds it.
struct Test_Line {
    int itemId = 0;             // 0: no item (a line without a barcode); -1 a gift card
    QString barcode;
    QString name;
    double quantity = 1;
    double listPrice = 10;
    // A price below listPrice gives the line a discount amount.
    double price = 10;
    QString cost = QStringLiteral("4");
    QString commission = QStringLiteral("0");
    QString points = QStringLiteral("0");
    QString note = QString();
    QString warehouse = QString();
    QString salesman = QString();
};

// A line table with the sales window's fields.
class Sale_Table {
public:
    Sale_Table() { Define_Sale_Lines(table); }
    // The fixed default time keeps a line's stored time the same on every run.
    void add(const Test_Line& l, const QDateTime& when = QDateTime(QDate(2024, 5, 6), QTime(9, 30)))
    {
        using namespace Sale_Line;
        table.Append();
        auto set = [&](const char* f, const QVariant& v) { table.FieldByName(QLatin1String(f))->SetValue(v); };
        set(ID1, QString::number(l.itemId));
        set(TIAO_MA, l.barcode);
        set(PIN_MING, l.name);
        set(DAN_WEI, QStringLiteral("个"));
        set(GUI_GE, QStringLiteral("标准"));
        set(HUO_HAO, QStringLiteral("HH-") + l.barcode);
        set(LEI_BIE, QStringLiteral("食品"));
        set(SHU_LIANG, l.quantity);
        set(YUAN_JIA, l.listPrice);
        set(SHOU_JIA, l.price);
        set(ZHE_KOU_LV, 0.0);
        // Amounts are worked out from the prices and the quantity: list price 10, price 8 and
        // quantity 3 give 24 received, 30 in total and 6 of discount, and a cost of 4 gives 12.
        // Commission and points are taken as given for the whole line, not multiplied by the
        // quantity. ZHE_KOU_LV stays 0 whatever the prices are.
        const Currency actual = Currency::fromDouble(l.price * l.quantity);
        set(SHI_SHOU_JIN_E, actual.toDouble());
        set(ZONG_JIN_E, QVariant::fromValue(Currency::fromDouble(l.listPrice * l.quantity)));
        set(ZHE_KOU_JIN_E, QVariant::fromValue(Currency::fromDouble((l.listPrice - l.price) * l.quantity)));
        set(CHENG_BEN_JIA, QVariant::fromValue(Currency::fromString(l.cost)));
        set(CHENG_BEN_JIN_E, QVariant::fromValue(Currency::fromString(l.cost) * Currency::fromDouble(l.quantity)));
        set(TI_CHENG_JIN_E, QVariant::fromValue(Currency::fromString(l.commission)));
        set(JI_FEN, QVariant::fromValue(Currency::fromString(l.points)));
        set(CAN_YU_DA_ZHE, true);
        set(CAN_YU_JI_FEN, true);
        set(CAN_YU_TI_CHENG, false);
        set(XIAO_SHOU_YUAN, l.salesman);
        set(GONG_YING_SHANG, QStringLiteral("供应商甲"));
        set(JIA_GE_LEI_XING, 0);
        set(YE_WU_LEI_XING, QStringLiteral("0"));
        set(SHI_JIAN, when);
        set(CANG_KU, l.warehouse);
        set(BEI_ZHU, l.note);
        table.Post();
    }
    TMemDataset table;
};

// A cash sale of the table's lines, paid with `cash` for amount due `due`.
inline Settle_Request Cash_Sale(Sale_Table& t, Currency due, Currency cash,
                                const QDateTime& when = QDateTime(QDate(2024, 5, 6), QTime(10, 15, 30)))
{
    Settle_Request r;
    r.businessType = 0;
    r.payment.amounts.due = due;
    r.payment.amounts.cash = cash;
    // Cash 50 for 36.50 due gives 13.50 change. Nothing limits the result, so cash below the
    // amount due gives a negative change.
    r.payment.change = cash - due;
    r.tillId = QStringLiteral("01");
    r.employee = QStringLiteral("admin");
    r.shopName = QStringLiteral("测试小店");
    r.saleTime = when;
    Settle_Sale s;
    s.lines = Read_Sale_Lines(t.table);
    s.cashier = QStringLiteral("admin");
    s.till = QStringLiteral("01");
    // The total is the caller's due, not a sum of the lines, so a test has to pass a due that fits
    // its lines.
    s.total = due;
    Currency quantity;
    // Lines of 2 and 1.5 give a sale quantity of 3.5.
    for (const Sale_Line_Values& l : s.lines) quantity += l.quantity;
    s.quantity = quantity;
    // Taken from the same moment as saleTime, so the sale's day and time cannot disagree.
    s.date = when.date();
    r.sale = s;
    return r;
}
