/*
 * Turns the results of a settlement into SQL: the insert functions collect column and value pairs,
 * build the statement for the connection's database and run it, while the update functions change
 * totals in place and report the rows touched. A sale line takes a longer path: Stored_Sale_Line
 * converts the model's line, then Sale_Line_Writer stores it through statements it prepares once
 * and reuses, linking a returned line to the one sold. Failures in prepared statements are thrown,
 * not returned, so the caller's transaction has to undo rows already written. A guarded update
 * that changes no row throws nothing, and its count must be checked.
 */
#include "checkout/checkout_rows.h"
#include "core/lookup_basics.h"

#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/lookup_sql.h"
#include "core/sql.h"
#include "checkout/sale_lines.h"

#include <QScopeGuard>
#include <QSqlError>

namespace {

// Matches anywhere in the protocol name and in any case, so "FirebirdSQL" counts too. The answer
// decides whether ids come from a generator and whether RETURNING is used.
bool firebird(const Connection& c) { return c.protocol().toLower().contains(QLatin1String("firebird")); }

// Quantities, rates and points are Currency values as well, so they are bound through here just
// like amounts.
QVariant money(Currency v) { return Sql_Bind_Value(QVariant::fromValue(v)); }
// Qt binds a null QString as SQL NULL; replacing it with a non-null string keeps NULL out of the
// text columns.
QVariant text(const QString& s) { return s.isNull() ? QString(QLatin1String("")) : s; }

// "INSERT INTO T (ID, a, b) VALUES (GEN_ID(S_T_ID,1), ?, ?)" for the
// columns given; the ID only on a firebird connection.
QString insertSql(const Connection& c, const QString& table, const QStringList& columns)
{
    // The ID is generated inside the statement text and has no placeholder, so callers bind
    // exactly one value per given column. On firebird, table T with columns a and b has three
    // names but two question marks.
    QStringList cols = columns;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    if (firebird(c)) {
        cols.prepend(QStringLiteral("ID"));
        marks.prepend(QStringLiteral("GEN_ID(S_%1_ID,1)").arg(table));
    }
    // The three-string form of arg replaces all markers in one pass, so a percent sign inside a
    // name is not expanded again.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')),
                                                                 marks.join(QLatin1Char(',')));
}

// Keeps names and values in step: the entry at one index of columns belongs to the same index of
// values, which is what the positional placeholders rely on. Fill it through add only.
struct Column_Values {
    QStringList columns;
    QVariantList values;
    void add(const char* column, const QVariant& value)
    {
        columns << QString::fromLatin1(column);
        values << value;
    }
};

// Qt gives -1 when the driver cannot tell the number or the statement is not active, so a result
// other than 0 is not by itself a count.
int rowsAffected(QSqlQuery& q) { return q.numRowsAffected(); }

} // namespace

// The query must already be prepared, because its own lastQuery text goes to the binding and into
// the error. Sale_Line_Writer runs its three statements through here.
void Exec_Prepared(QSqlQuery& q, const QVariantList& values)
{
    Sql_Bind_Values(q, q.lastQuery(), values);
    if (!q.exec()) throw Db_Error(q.lastError(), q.lastQuery());
}

// --- payment rows -------------------------------------------------------------------

Payment_Row Change_Credit_Row(const Payment_Row& sale, Currency change)
{
    // Fields not set here keep their defaults, so cash is the only tender and received() equals
    // the change. For a change of 3.50, cash, due and received are all 3.50 and the change column
    // is 0, which keeps the row balanced.
    Payment_Row r;
    r.businessType = 1;
    r.receiptNumber = 0;
    r.memberCard = sale.memberCard;
    r.cash = change;
    r.due = change;
    r.change = Currency();
    r.cashier = sale.cashier;
    r.salesman = sale.salesman;
    r.till = sale.till;
    r.shop = sale.shop;
    r.date = sale.date;
    r.time = sale.time;
    r.warehouse = sale.warehouse;
    r.note = QStringLiteral("找零存入");
    return r;
}

void Insert_Payment_Row(Connection& c, const Payment_Row& r)
{
    Column_Values v;
    v.add("YE_WU_LEI_XING", r.businessType);
    v.add("LIU_SHUI_HAO", r.receiptNumber);
    v.add("HUI_YUAN_KA_HAO", text(r.memberCard));
    v.add("XIAN_JIN_JIN_E", money(r.cash));
    v.add("XIN_YONG_KA_JIN_E", money(r.creditCard));
    v.add("XIN_YONG_KA_HAO", text(r.creditCardNo));
    v.add("JIE_JI_KA_JIN_E", money(r.debitCard));
    v.add("JIE_JI_KA_HAO", text(r.debitCardNo));
    v.add("ZHI_PIAO_JIN_E", money(r.cheque));
    v.add("ZHI_PIAO_HAO", text(r.chequeNo));
    v.add("LI_PIN_KA_JIN_E", money(r.giftCard));
    v.add("LI_PIN_KA_KA_HAO", text(r.giftCardNo));
    v.add("CHU_ZHI_KA_JIN_E", money(r.storedValue));
    v.add("CHU_ZHI_KA_HAO", text(r.storedValueCardNo));
    v.add("DIAN_ZI_ZHANG_HU_JIN_E", money(r.eAccount));
    v.add("DIAN_ZI_ZHANG_HU_HAO", text(r.eAccountNo));
    v.add("YING_SHOU_JIN_E", money(r.due));
    // Computed from the seven tenders at the time of writing, so it cannot disagree with the
    // amount columns above.
    v.add("SHI_SHOU_JIN_E", money(r.received()));
    v.add("ZHAO_LING_JIN_E", money(r.change));
    v.add("SHOU_YIN_YUAN", text(r.cashier));
    // An absent salesman leaves the column out of the statement altogether, so the table's own
    // default applies; a salesman who is present but empty is still written. The warehouse below
    // works the same way.
    if (r.salesman) v.add("XIAO_SHOU_YUAN", text(*r.salesman));
    v.add("SHOU_YIN_TAI", text(r.till));
    v.add("GONG_SI_MING_CHENG", text(r.shop));
    v.add("RI_QI", r.date);
    v.add("SHI_JIAN", r.time);
    if (r.warehouse) v.add("CANG_KU", text(*r.warehouse));
    v.add("BEI_ZHU1", text(r.note));
    Sql_Exec(c, insertSql(c, QStringLiteral("ZHI_FU_BIAO"), v.columns), v.values);
}

// --- shipping row ---------------------------------------------------------------------

void Insert_Shipping_Row(Connection& c, const Shipping_Row& r)
{
    Column_Values v;
    v.add("LIU_SHUI_HAO", r.receiptNumber);
    v.add("ZONG_JIN_E", money(r.total));
    v.add("ZONG_JIAN_SHU", money(r.quantity));
    v.add("XING_MING", text(r.details.name));
    v.add("DI_ZHI", text(r.details.address));
    v.add("GUO_JIA", text(r.details.country));
    v.add("SHENG_FEN", text(r.details.state));
    v.add("CHENG_SHI", text(r.details.city));
    v.add("YOU_BIAN", text(r.details.zip));
    v.add("DIAN_HUA", text(r.details.phone));
    v.add("YOU_XIANG", text(r.details.email));
    v.add("IM_HAO", text(r.details.im));
    v.add("WU_LIU_GONG_SI", text(r.details.sendCompany));
    v.add("WU_LIU_DAN_HAO", text(r.details.sendPo));
    v.add("YUN_SONG_RI_QI", r.sendDate);
    v.add("YUN_FEI", money(r.fee));
    v.add("BEI_ZHU", text(QString()));
    // Left out when absent, as in the payment row. Because the column list varies, the statement
    // is built anew for each call.
    if (r.warehouse) v.add("CANG_KU", text(*r.warehouse));
    v.add("SHI_JIAN", r.time);
    Sql_Exec(c, insertSql(c, QStringLiteral("SONG_HUO_BIAO"), v.columns), v.values);
}

// --- sale lines ---------------------------------------------------------------------------

namespace {

// ID1 as stored: its number, none when it holds no number.
QVariant Stored_Item_Id(const QString& id)
{
    // " 42 " gives 42, while "A12", "12.5", an empty text or a number too large for int give an
    // invalid QVariant. That stores no ID1, and changeStock skips such an item.
    bool ok = false;
    const int n = id.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}

// The flag has more states than a yes or no column can hold; whatever is not True is stored as 0.
int Stored_Flag(Tri_Flag f) { return f == Tri_Flag::True ? 1 : 0; }

} // namespace

// Copies the line's computed amounts without recalculating them. The sold row is carried over only
// for a negative quantity: a line of -1 that refers to sold row 57 gets soldLine 57, while the
// same line with quantity 1 keeps 0 and insertLine writes no link.
Sale_Line_Values Stored_Sale_Line(const Order_Money_Line& l)
{
    Sale_Line_Values v;
    v.itemId = Stored_Item_Id(l.itemId);
    v.barcode = l.barcode;
    v.name = l.name;
    v.articleNo = l.articleNo;
    v.category = l.category;
    v.brand = l.brand;
    v.unit = l.unit;
    v.spec = l.spec;
    v.colour = l.colour;
    v.size = l.size;
    v.material = l.material;
    v.origin = l.origin;
    v.discountable = Stored_Flag(l.discountFlag);
    v.earnsPoints = Stored_Flag(l.pointsRules.earnsPoints);
    v.earnsCommission = Stored_Flag(l.commissionFlag);
    v.listPrice = l.listPrice;
    v.quantity = l.quantity;
    v.rate = l.rate;
    v.price = l.price;
    v.costPrice = l.costPrice;
    v.gross = l.gross;
    v.discount = l.discount;
    v.actual = l.amount;
    v.cost = l.cost;
    v.commission = l.commission;
    v.points = l.points;
    v.profit = l.profit;
    v.taxName = l.taxNames;
    v.taxRate = l.taxRates;
    v.taxValue = l.taxes;
    v.salesman = l.salesman;
    v.supplier = l.supplier;
    v.promoCode = l.promoCode;
    v.priceType = l.priceType.value_or(0);
    v.note = l.note;
    v.warehouse = l.warehouse;
    v.date = l.time.date();
    // A line of the receipt sold again is a sale of its own.
    if (l.soldLine && l.quantity < Currency()) v.soldLine = l.soldLine->row;
    return v;
}

// All three queries use the connection's database and so take part in its transaction. The insert
// and stock statements are prepared here and a failure throws, so a constructed writer has both
// ready; the link statement waits until a returned line needs it.
Sale_Line_Writer::Sale_Line_Writer(Connection& c)
    : m_c(c), m_insert(c.database()), m_stock(c.database()), m_returned(c.database())
{
    // The order is a contract with insertLine, which binds its 51 values by position alone. A
    // column added, removed or moved here needs the same change there, or values land in the wrong
    // columns.
    static const QStringList columns = {
        "LIU_SHUI_HAO", "HUI_YUAN_KA_HAO", "ID1", "TIAO_MA", "PIN_MING", "HUO_HAO", "LEI_BIE", "PIN_PAI",
        "DAN_WEI", "GUI_GE", "YAN_SE", "CHI_MA", "CAI_ZHI", "CHAN_DI", "CAN_YU_DA_ZHE", "CAN_YU_JI_FEN",
        "CAN_YU_TI_CHENG", "YUAN_JIA", "SHU_LIANG", "ZHE_KOU_LV", "SHOU_JIA", "CHENG_BEN_JIA", "ZONG_JIN_E",
        "ZHE_KOU_JIN_E", "SHI_SHOU_JIN_E", "CHENG_BEN_JIN_E", "LI_RUN_JIN_E", "TI_CHENG_JIN_E", "JI_FEN",
        "YUN_FEI", "TAX_NAME1", "TAX_RATE1", "TAX_VALUE1", "TAX_NAME2", "TAX_RATE2", "TAX_VALUE2", "TAX_NAME3",
        "TAX_RATE3", "TAX_VALUE3", "XIAO_SHOU_YUAN", "SHOU_YIN_YUAN", "SHOU_YIN_TAI", "GONG_YING_SHANG",
        "GONG_SI_MING_CHENG", "YOU_HUI_MA", "YE_WU_LEI_XING", "JIA_GE_LEI_XING", "BEI_ZHU1", "CANG_KU", "RI_QI",
        "SHI_JIAN"};
    // Governs how numbers are read back, which for this query means the returned ID: it does not
    // pass through a double and lose digits.
    m_insert.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // The row's id comes back: a returned line is linked by it.
    const QString insert = insertSql(c, QStringLiteral("XIAO_SHOU_BIAO"), columns)
                         + (firebird(c) ? QStringLiteral(" RETURNING ID") : QString());
    if (!m_insert.prepare(insert)) throw Db_Error(m_insert.lastError(), insert);
    const QString stock = QStringLiteral(
        "UPDATE SHANG_PIN_BIAO SET KU_CUN_SHU_LIANG = COALESCE(KU_CUN_SHU_LIANG,0) - ?, "
        "XIAO_SHOU_SHU_LIANG = COALESCE(XIAO_SHOU_SHU_LIANG,0) + ? WHERE ID = ?");
    if (!m_stock.prepare(stock)) throw Db_Error(m_stock.lastError(), stock);
}

// Writes the row first, since the link needs the ID the database gave it. Ordinary lines stop
// after the insert.
void Sale_Line_Writer::insertLine(const Sale_Line_Common& k, const Sale_Line_Values& l)
{
    Exec_Prepared(m_insert,
                  {k.receiptNumber, text(k.memberCard), l.itemId,
                   text(l.barcode), text(l.name), text(l.articleNo), text(l.category), text(l.brand), text(l.unit),
                   text(l.spec), text(l.colour), text(l.size), text(l.material), text(l.origin), l.discountable,
                   l.earnsPoints, l.earnsCommission, money(l.listPrice), money(l.quantity), money(l.rate),
                   money(l.price), money(l.costPrice), money(l.gross), money(l.discount), money(l.actual),
                   money(l.cost), money(l.profit), money(l.commission), money(l.points), money(k.shippingFee),
                   text(l.taxName[0]), money(l.taxRate[0]), money(l.taxValue[0]), text(l.taxName[1]),
                   money(l.taxRate[1]), money(l.taxValue[1]), text(l.taxName[2]), money(l.taxRate[2]),
                   money(l.taxValue[2]), text(l.salesman), text(k.cashier), text(k.till), text(l.supplier),
                   text(k.shop), text(l.promoCode), k.businessType, l.priceType, text(l.note), text(l.warehouse),
                   l.date, k.time});
    if (l.soldLine <= 0) return;
    // The ID has to be fetched before this query runs again for the next line. If none arrives the
    // sale row is already inserted, so the caller must roll back.
    if (!m_insert.next()) throw DbError(QStringLiteral("销售明细的序号没有取回。"));
    const QVariant row = m_insert.value(0);
    // lastQuery is empty until the first prepare, so this happens once per writer, and a sale
    // without returned lines never refers to the link table.
    if (m_returned.lastQuery().isEmpty()) {
        const QString link = QStringLiteral("INSERT INTO %1 (ID, YUAN_ID) VALUES (?, ?)").arg(Lookup_Sql::Returned_Lines_Table);
        if (!m_returned.prepare(link)) throw Db_Error(m_returned.lastError(), link);
    }
    Exec_Prepared(m_returned, {row, l.soldLine});
}

void Sale_Line_Writer::changeStock(const QVariant& itemId, Currency quantity)
{
    // Covers both a QVariant without a type, as Stored_Item_Id gives, and a typed null.
    if (!itemId.isValid() || itemId.isNull()) return;
    // The quantity is bound twice and keeps its sign. Selling 2 lowers the stock by 2 and raises
    // the sold count by 2; a returned line of -1 puts 1 back into stock and takes 1 off the sold
    // count.
    Exec_Prepared(m_stock, {money(quantity), money(quantity), itemId});
}

// --- debt row ------------------------------------------------------------------------------

void Insert_Debt_Row(Connection& c, const Debt_Row& r)
{
    Column_Values v;
    // Both numbers are bound as text. The amount further down is stored with the sign it comes
    // with, so the caller supplies the negative debt.
    v.add("YE_WU_LEI_XING", QString::number(r.businessType));
    v.add("YE_WU_HAO_MA", QString::number(r.receiptNumber));
    v.add("KE_HU_XING_MING", text(r.debtor));
    v.add("LIAN_XI_DIAN_HUA", text(r.phone));
    v.add("LIAN_XI_DI_ZHI", text(r.address));
    v.add("CAO_ZUO_YUAN", text(r.cashier));
    v.add("ZONG_JIN_E", money(r.amount));
    v.add("SHI_JIAN", r.time);
    v.add("GONG_SI_MING_CHENG", text(r.shop));
    v.add("SHOU_YIN_YUAN", text(r.cashier));
    v.add("SHOU_YIN_TAI", text(r.till));
    Sql_Exec(c, insertSql(c, QStringLiteral("QIAN_ZHANG_BIAO"), v.columns), v.values);
}

// --- changes to existing rows ------------------------------------------------------------------

int Add_Member_Balance(Connection& c, int memberId, Currency amount)
{
    QSqlQuery q = Sql_Exec(c, QStringLiteral("UPDATE HUI_YUAN_BIAO SET JIN_E = COALESCE(JIN_E,0) + ? WHERE ID = ?"),
                           {money(amount), memberId});
    return rowsAffected(q);
}

// All totals change in a single statement, so they move together or not at all. The order of
// params follows the question marks, and the guard's extra value must stay last.
int Apply_Member_Sale(Connection& c, int memberId, Currency storedValue, Currency points, Currency quantity,
                      Currency due, const QString& dateText, bool guardBalance)
{
    QString sql = QStringLiteral(
        "UPDATE HUI_YUAN_BIAO SET JIN_E = COALESCE(JIN_E,0) - ?, JI_FEN = COALESCE(JI_FEN,0) + ?, "
        "XIAO_FEI_SHU_LIANG = COALESCE(XIAO_FEI_SHU_LIANG,0) + ?, XIAO_FEI_JIN_E = COALESCE(XIAO_FEI_JIN_E,0) + ?, "
        "XIAO_FEI_CI_SHU = COALESCE(XIAO_FEI_CI_SHU,0) + 1, XIAO_FEI_RI_QI = ? WHERE ID = ?");
    QVariantList params = {money(storedValue), money(points), money(quantity), money(due), dateText, memberId};
    // The check and the deduction are one statement, so no other till can spend the balance in
    // between. With 50 on the account and 60 to take, no row matches: 0 comes back and points,
    // spend and visit count stay unchanged too.
    if (guardBalance) {
        sql += QStringLiteral(" AND COALESCE(JIN_E,0) >= ?");
        params << money(storedValue);
    }
    QSqlQuery q = Sql_Exec(c, sql, params);
    return rowsAffected(q);
}

int Apply_Member_Top_Up(Connection& c, int memberId, Currency balance, Currency times)
{
    QSqlQuery q = Sql_Exec(
        c, QStringLiteral("UPDATE HUI_YUAN_BIAO SET JIN_E = COALESCE(JIN_E,0) + ?, CI_SHU = COALESCE(CI_SHU,0) + ? WHERE ID = ?"),
        {money(balance), money(times), memberId});
    return rowsAffected(q);
}

// The amount is bound twice, to subtract and to compare. A card holding exactly the amount passes
// and ends at 0; a NULL balance counts as 0 and refuses any positive amount.
int Reduce_Gift_Card(Connection& c, int giftCardId, Currency amount)
{
    QSqlQuery q = Sql_Exec(c,
                           QStringLiteral("UPDATE LI_PIN_KA_BIAO SET JIN_E = COALESCE(JIN_E,0) - ? "
                                          "WHERE ID = ? AND COALESCE(JIN_E,0) >= ?"),
                           {money(amount), giftCardId, money(amount)});
    return rowsAffected(q);
}

// Guarded like the gift card: with 3 times left, taking 3 succeeds and taking 4 changes nothing
// and returns 0.
int Deduct_Member_Times(Connection& c, int memberId, Currency times)
{
    QSqlQuery q = Sql_Exec(c,
                           QStringLiteral("UPDATE HUI_YUAN_BIAO SET CI_SHU = COALESCE(CI_SHU,0) - ? "
                                          "WHERE ID = ? AND COALESCE(CI_SHU,0) >= ?"),
                           {money(times), memberId, money(times)});
    return rowsAffected(q);
}

std::optional<Member_Values> Read_Member(Connection& c, int memberId)
{
    QSqlQuery q = Sql_Exec(c,
                           QStringLiteral("SELECT ID, KA_HAO, XING_MING, LEI_XING, JIN_E, CI_SHU, JI_FEN, XIAO_FEI_JIN_E, "
                                          "ZHE_KOU_LV, JI_FEN_BI FROM HUI_YUAN_BIAO WHERE ID = ?"),
                           {memberId});
    // No such member gives nullopt, which a caller can tell apart from a member whose values are
    // all 0. The indexes below follow the order of the SELECT list.
    if (!Fetch_Next(q)) return std::nullopt;
    Member_Values m;
    m.id = q.value(0).toInt();
    m.card = q.value(1).toString();
    m.name = q.value(2).toString();
    m.level = q.value(3).toString();
    m.balance = Currency::fromVariant(q.value(4));
    m.times = Currency::fromVariant(q.value(5));
    m.points = Currency::fromVariant(q.value(6));
    m.spend = Currency::fromVariant(q.value(7));
    m.rate = Currency::fromVariant(q.value(8));
    m.pointsRatio = Currency::fromVariant(q.value(9));
    return m;
}

// Expects spend to include this sale already, since due is subtracted to get the figure before it.
// Without the rules table nothing is written.
bool Apply_Member_Level(Connection& c, int memberId, Currency spend, Currency due)
{
    if (!Table_Exists(c, QStringLiteral("HUI_YUAN_GUI_ZE_BIAO"))) return false;
    QSqlQuery rules = Sql_Exec(c, QStringLiteral("select XIAO_FEI_JIN_E, JI_BIE, ZHE_KOU_LV, JI_FEN_BI, MIAN_SHUI "
                                                 "from HUI_YUAN_GUI_ZE_BIAO order by XIAO_FEI_JIN_E DESC"));
    while (rules.next()) {
        const Currency threshold = Currency::fromVariant(rules.value(0));
        // Thresholds come in falling order, so the first one not above the spend is the highest
        // reached. With rules at 5000 and 1000 and a spend of 1200, 5000 is skipped and 1000
        // applies.
        if (threshold > spend) continue;
        Sql_Exec(c,
                 QStringLiteral("UPDATE HUI_YUAN_BIAO SET LEI_XING = ?, ZHE_KOU_LV = ?, JI_FEN_BI = ?, MIAN_SHUI = ? "
                                "WHERE ID = ?"),
                 {rules.value(1).toString(), money(Currency::fromVariant(rules.value(2))),
                  money(Currency::fromVariant(rules.value(3))), rules.value(4), memberId});
        // True only if the spend before this sale was below the threshold. At 1200 with 300 due it
        // was 900, under 1000, so true; with 100 due it was 1100, so false, although the level was
        // written again.
        return spend - due < threshold;
    }
    return false;
}
