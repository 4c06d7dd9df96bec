#include "reports/end_of_day_rules.h"

#include "core/lookup_sql.h"
#include "core/sql.h"
#include "core/lookup_basics.h"
#include "sale_model/sale_rules.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <utility>

bool Filter_Text_Off(const QString& text)
{
    return text.trimmed().isEmpty() || text.contains(QStringLiteral("所有"));
}

bool Warehouse_Filter_On(const Day_Filter& f)
{
    return f.warehouseShown && f.warehouse != All_Warehouses_Text && !f.warehouse.trimmed().isEmpty();
}

namespace {

// The conditions after the date range that are on, with their values bound.
void addFilters(QString& where, QVariantMap& params, const Day_Filter& f, bool withWarehouse, bool withSalesman)
{
    auto add = [&](const char* column, const QString& text) {
        const QString name = QString::fromLatin1(column);
        where += QStringLiteral(" AND ") + name + QStringLiteral("=CAST(:") + name + QStringLiteral(" AS VARCHAR(8191))");
        params.insert(name, Lookup_Sql::Text(text.trimmed()));
    };
    if (!Filter_Text_Off(f.shop)) add("GONG_SI_MING_CHENG", f.shop);
    if (!Filter_Text_Off(f.till)) add("SHOU_YIN_TAI", f.till);
    if (!Filter_Text_Off(f.cashier)) add("SHOU_YIN_YUAN", f.cashier);
    if (withSalesman && !Filter_Text_Off(f.salesman)) add("XIAO_SHOU_YUAN", f.salesman);
    if (withWarehouse && Warehouse_Filter_On(f)) add("CANG_KU", f.warehouse);
}

// Every date: the date compared through an expression, so that the engine
// reads the lines in table (or receipt) order instead of fetching each of a
// million rows through the date index; the rows are the same.
const QString Every_Date_Column = QStringLiteral("RI_QI+0");

bool Every_Date_Range(const Day_Filter& f) { return f.from <= Day_Every_Date_From && f.to >= Day_Every_Date_To; }

// The receipt list's group columns after the number, in the list's order.
QStringList receiptGroupColumns(bool warehouseOn) { return Receipt_Rows::Group_Columns(warehouseOn); }

// True (in SQL) when the lines of one receipt number form a single group:
// every group column holds one value (or is empty on every line).
QString oneGroupCondition(bool warehouseOn) { return Receipt_Rows::One_Value_Test(receiptGroupColumns(warehouseOn)); }

// The clause of a statement inside a block: its values are the block's
// inputs (named P_ + the parameter name; ": " keeps them apart from the
// statement's own parameters).
QString blockClause(const QString& where)
{
    QString out = where;
    static const QRegularExpression param(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
    out.replace(param, QStringLiteral(": P_\\1"));
    return out;
}

QString blockInputs(const QVariantMap& params)
{
    QStringList inputs;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString type;
        switch (it.value().typeId()) {
        case QMetaType::QDate: type = QStringLiteral("DATE"); break;
        case QMetaType::QDateTime: type = QStringLiteral("TIMESTAMP"); break;
        case QMetaType::Int:
        case QMetaType::LongLong: type = QStringLiteral("BIGINT"); break;
        default: type = QStringLiteral("VARCHAR(8191) CHARACTER SET UTF8"); break;
        }
        inputs << QStringLiteral("P_") + it.key() + QLatin1Char(' ') + type + QStringLiteral(" = :") + it.key();
    }
    return inputs.join(QStringLiteral(", "));
}

// The receipt list over every date: the receipts walked in number order (the
// receipt number index, no sort of every line); a receipt whose lines form
// one group gives its row at once, any other is grouped alone.
QString everyDateReceiptList(const Day_Clause& c, bool warehouseOn)
{
    const QStringList keys = receiptGroupColumns(warehouseOn);
    struct Sum { const char* name; const char* expr; };
    const Sum sums[] = {{"SHU_LIANG", "SUM(SHU_LIANG)"}, {"ZONG_JIN_E", "SUM(ZONG_JIN_E)"},
                        {"ZHE_KOU_JIN_E", "SUM(ZHE_KOU_JIN_E)"}, {"SHI_SHOU_JIN_E", "SUM(SHI_SHOU_JIN_E)"},
                        {"TAX1", "SUM(TAX_VALUE1)"}, {"TAX2", "SUM(TAX_VALUE2)"}, {"TAX3", "SUM(TAX_VALUE3)"},
                        {"JI_FEN", "SUM(JI_FEN)"}, {"YUN_FEI", "AVG(YUN_FEI)"}};
    // The columns as the grouped statement gives them.
    QStringList outputs, oneGroupSelect, groupSelect, into;
    auto column = [&](const QString& name, const QString& type, const QString& oneGroup, const QString& grouped) {
        outputs << name + QLatin1Char(' ') + type;
        oneGroupSelect << oneGroup;
        groupSelect << grouped;
        into << name;
    };
    auto typeOf = [](const QString& col) { return QStringLiteral("TYPE OF COLUMN XIAO_SHOU_BIAO.") + col; };
    column(QStringLiteral("LIU_SHUI_HAO"), typeOf(QStringLiteral("LIU_SHUI_HAO")), QStringLiteral("LIU_SHUI_HAO"),
           QStringLiteral("LIU_SHUI_HAO"));
    column(keys[0], typeOf(keys[0]), QStringLiteral("MIN(") + keys[0] + QLatin1Char(')'), keys[0]);
    for (const Sum& s : sums)
        column(QString::fromLatin1(s.name), QStringLiteral("NUMERIC(18,4)"), QString::fromLatin1(s.expr), QString::fromLatin1(s.expr));
    for (int i = 1; i < keys.size(); ++i)
        column(keys[i], typeOf(keys[i]), QStringLiteral("MIN(") + keys[i] + QLatin1Char(')'), keys[i]);
    const QString where = blockClause(c.where);
    return QStringLiteral("EXECUTE BLOCK (") + blockInputs(c.params) + QStringLiteral(")\nRETURNS (") + outputs.join(QStringLiteral(", "))
         + QStringLiteral(")\nAS\nDECLARE ONE_GROUP SMALLINT;\nBEGIN\n  FOR SELECT ") + oneGroupSelect.join(QStringLiteral(","))
         + QStringLiteral(", CASE WHEN ") + oneGroupCondition(warehouseOn) + QStringLiteral(" THEN 1 ELSE 0 END FROM XIAO_SHOU_BIAO ")
         + where + QStringLiteral(" GROUP BY LIU_SHUI_HAO INTO ") + into.join(QStringLiteral(",")) + QStringLiteral(", ONE_GROUP DO\n")
         + QStringLiteral("    IF (ONE_GROUP = 1) THEN SUSPEND;\n    ELSE FOR SELECT ") + groupSelect.join(QStringLiteral(","))
         + QStringLiteral(" FROM XIAO_SHOU_BIAO ") + where + QStringLiteral(" AND LIU_SHUI_HAO IS NOT DISTINCT FROM : LIU_SHUI_HAO GROUP BY LIU_SHUI_HAO,")
         + keys.join(QStringLiteral(",")) + QStringLiteral(" INTO ") + into.join(QStringLiteral(",")) + QStringLiteral(" DO SUSPEND;\nEND");
}

// The receipt list's totals over every date, receipt by receipt in number
// order. The lines of a receipt are scanned at different times, so a receipt
// is usually several rows of the list: when its lines differ in nothing but
// their time, its rows are its distinct times (one more for lines without a
// time), and a fee the lines share is that fee once a row; any other receipt
// is grouped alone. The same pass sums the lines' totals. Each aggregate of
// a receipt is taken once (R), the choices between them made from those.
QString everyDateReceiptTotals(const Day_Clause& c, bool warehouseOn, const Receipt_Numbers* part)
{
    const QString alone = QStringLiteral(" FROM XIAO_SHOU_BIAO B ") + c.where
                        + QStringLiteral(" AND B.LIU_SHUI_HAO IS NOT DISTINCT FROM R.N GROUP BY ")
                        + receiptGroupColumns(warehouseOn).join(QLatin1Char(','));
    QString where = c.where;
    if (part && part->none) where += QStringLiteral(" AND A.LIU_SHUI_HAO IS NULL");
    else if (part) {
        // A range open below still leaves out the lines without a number
        // (the lowest number a receipt can have: the column is an INTEGER).
        where += QStringLiteral(" AND A.LIU_SHUI_HAO >= %1")
                     .arg(std::max<qint64>(part->from, std::numeric_limits<qint32>::min()));
        if (part->to != std::numeric_limits<qint64>::max()) where += QStringLiteral(" AND A.LIU_SHUI_HAO < %1").arg(part->to);
    }
    return QStringLiteral("select COALESCE(SUM(")
         + Receipt_Rows::Receipt_Rows_Of(QStringLiteral("(select COUNT(*) from (select 1 AS ONE") + alone + QStringLiteral("))"))
         + QStringLiteral("),0) AS COUNT_ROWS,SUM(R.SHU_LIANG) AS SHU_LIANG,SUM(R.SHI_SHOU_JIN_E) AS SHI_SHOU_JIN_E,"
                          "SUM(R.TAX) AS TAX,SUM(")
         + Receipt_Rows::Receipt_Fee_Of(QStringLiteral("(select SUM(G.FEE) from (select AVG(B.YUN_FEI) AS FEE") + alone
                                        + QStringLiteral(") G)"))
         + QStringLiteral(") AS YUN_FEI,COALESCE(SUM(R.LINES),0) AS LINE_ROWS,SUM(R.CHENG_BEN_JIN_E) AS CHENG_BEN_JIN_E,"
                          "SUM(R.LI_RUN_JIN_E) AS LI_RUN_JIN_E,SUM(R.TI_CHENG_JIN_E) AS TI_CHENG_JIN_E FROM ("
                          "select A.LIU_SHUI_HAO AS N,SUM(CHENG_BEN_JIN_E) AS CHENG_BEN_JIN_E,"
                          "SUM(LI_RUN_JIN_E) AS LI_RUN_JIN_E,SUM(TI_CHENG_JIN_E) AS TI_CHENG_JIN_E,SUM(SHU_LIANG) AS SHU_LIANG,"
                          "SUM(SHI_SHOU_JIN_E) AS SHI_SHOU_JIN_E,"
                          "SUM(COALESCE(TAX_VALUE1,0)+COALESCE(TAX_VALUE2,0)+COALESCE(TAX_VALUE3,0)) AS TAX,")
         + Receipt_Rows::Receipt_Aggregates(warehouseOn) + QStringLiteral(" FROM XIAO_SHOU_BIAO A ") + where
         + QStringLiteral(" GROUP BY A.LIU_SHUI_HAO) R");
}

Currency moneyAt(const QSqlQuery& q, int column)
{
    return Currency::fromVariant(q.value(column));
}

// Reads the money columns from position first on, in order, into the targets.
void moneysFrom(const QSqlQuery& q, int first, std::initializer_list<Currency*> targets)
{
    for (Currency* t : targets) *t = moneyAt(q, first++);
}

} // namespace

Day_Clause Day_List_Clause(const Day_Filter& f)
{
    Day_Clause c;
    c.everyDate = Every_Date_Range(f);
    const QString date = c.everyDate ? Every_Date_Column : QStringLiteral("RI_QI");
    c.where = QStringLiteral("WHERE (") + date + QStringLiteral(">=:MIN_RI_QI AND ") + date + QStringLiteral("<=:MAX_RI_QI");
    c.params.insert(QStringLiteral("MIN_RI_QI"), f.from);
    c.params.insert(QStringLiteral("MAX_RI_QI"), f.to);
    addFilters(c.where, c.params, f, true, true);
    c.where += QLatin1Char(')');
    return c;
}

QString Receipt_List_Sql(const Day_Clause& c, bool warehouseOn)
{
    if (c.everyDate) return everyDateReceiptList(c, warehouseOn);
    const QString warehouse = warehouseOn ? QStringLiteral("CANG_KU,") : QString();
    return QStringLiteral("select LIU_SHUI_HAO,HUI_YUAN_KA_HAO,SUM(SHU_LIANG) AS SHU_LIANG,SUM(ZONG_JIN_E) AS ZONG_JIN_E, "
                          "SUM(ZHE_KOU_JIN_E) AS ZHE_KOU_JIN_E,SUM(SHI_SHOU_JIN_E) AS SHI_SHOU_JIN_E,"
                          "SUM(TAX_VALUE1) AS TAX1,SUM(TAX_VALUE2) AS TAX2,SUM(TAX_VALUE3) AS TAX3,SUM(JI_FEN) AS JI_FEN,"
                          "AVG(YUN_FEI) AS YUN_FEI,GONG_SI_MING_CHENG,SHOU_YIN_YUAN,")
        + warehouse + QStringLiteral("XIAO_SHOU_YUAN,RI_QI,SHI_JIAN FROM XIAO_SHOU_BIAO ") + c.where
        + QStringLiteral(" GROUP BY LIU_SHUI_HAO,HUI_YUAN_KA_HAO,GONG_SI_MING_CHENG,SHOU_YIN_YUAN,XIAO_SHOU_YUAN,") + warehouse
        + QStringLiteral("RI_QI,SHI_JIAN Order By LIU_SHUI_HAO");
}

QString All_Lines_Sql(const Day_Clause& c)
{
    QString sql = QStringLiteral("select * FROM XIAO_SHOU_BIAO ") + c.where;
    // One day's lines: the walk in ID order starts at the day's first line,
    // found through the date index, instead of stepping over the ID of every
    // line before it (for today on a shop of millions of lines, nearly the
    // whole primary index). The same rows: the bound is their lowest ID, read
    // in the same statement.
    if (!c.everyDate && c.params.value(QStringLiteral("MIN_RI_QI")) == c.params.value(QStringLiteral("MAX_RI_QI")))
        sql += QStringLiteral(" AND ID >= (select MIN(ID+0) from XIAO_SHOU_BIAO ") + c.where + QLatin1Char(')');
    return sql + QStringLiteral(" Order BY ID");
}

QString Receipt_List_Totals_Sql(const Day_Clause& c, bool warehouseOn, const Receipt_Numbers* part)
{
    if (c.everyDate) return everyDateReceiptTotals(c, warehouseOn, part);
    // The list's rows, each with its lines' count and their cost, profit and
    // commission: the one grouping gives the lines' totals as well.
    QString list = Receipt_List_Sql(c, warehouseOn);
    list.chop(QStringLiteral(" Order By LIU_SHUI_HAO").size());
    list.insert(QStringLiteral("select ").size(), QStringLiteral("COUNT(*) AS LINES,SUM(CHENG_BEN_JIN_E) AS CHENG_BEN_JIN_E,"
                                                                 "SUM(LI_RUN_JIN_E) AS LI_RUN_JIN_E,SUM(TI_CHENG_JIN_E) AS TI_CHENG_JIN_E,"));
    return QStringLiteral("select COUNT(*) AS COUNT_ROWS,SUM(SHU_LIANG) AS SHU_LIANG,SUM(SHI_SHOU_JIN_E) AS SHI_SHOU_JIN_E,"
                          "SUM(COALESCE(TAX1,0)+COALESCE(TAX2,0)+COALESCE(TAX3,0)) AS TAX,SUM(YUN_FEI) AS YUN_FEI,"
                          "COALESCE(SUM(LINES),0) AS LINE_ROWS,SUM(CHENG_BEN_JIN_E) AS CHENG_BEN_JIN_E,"
                          "SUM(LI_RUN_JIN_E) AS LI_RUN_JIN_E,SUM(TI_CHENG_JIN_E) AS TI_CHENG_JIN_E FROM (")
        + list + QStringLiteral(") R");
}

QString Line_Totals_Sql(const QString& where)
{
    return QStringLiteral("select COUNT(*) AS COUNT_ROWS,SUM(SHU_LIANG) AS SHU_LIANG,SUM(SHI_SHOU_JIN_E) AS SHI_SHOU_JIN_E,"
                          "SUM(COALESCE(TAX_VALUE1,0)+COALESCE(TAX_VALUE2,0)+COALESCE(TAX_VALUE3,0)) AS TAX,"
                          "SUM(CHENG_BEN_JIN_E) AS CHENG_BEN_JIN_E,SUM(LI_RUN_JIN_E) AS LI_RUN_JIN_E,"
                          "SUM(TI_CHENG_JIN_E) AS TI_CHENG_JIN_E FROM XIAO_SHOU_BIAO ")
        + where;
}

Currency Profit_Rate(Currency profit, Currency amount)
{
    if (amount.isZero()) return Currency();
    // profit x 100 / amount, four decimals, rounded once (half away from zero).
    const __int128 num = static_cast<__int128>(profit.raw()) * 100 * Currency::Scale;
    const __int128 den = amount.raw();
    __int128 q = num / den;
    const __int128 r = num % den;
    const __int128 r2 = (r < 0 ? -r : r) * 2;
    const __int128 d = den < 0 ? -den : den;
    if (r2 >= d) q += ((num < 0) != (den < 0)) ? -1 : 1;
    return Currency::fromRaw(static_cast<std::int64_t>(q));
}

QString Payment_Debt_Sql()
{
    // Only a sale payment with cash (the debt is folded into it) that took
    // exactly what was due, with no change, can be a credit sale; the debt
    // rows are looked up for those alone.
    return QStringLiteral("(CASE WHEN ZHI_FU_BIAO.YE_WU_LEI_XING=0 AND ZHI_FU_BIAO.XIAN_JIN_JIN_E>0 AND ZHI_FU_BIAO.ZHAO_LING_JIN_E=0 "
                          "AND ZHI_FU_BIAO.SHI_SHOU_JIN_E=ZHI_FU_BIAO.YING_SHOU_JIN_E THEN "
                          "COALESCE((select SUM(D.ZONG_JIN_E) from QIAN_ZHANG_BIAO D where "
                          "D.YE_WU_HAO_MA=CAST(ZHI_FU_BIAO.LIU_SHUI_HAO AS VARCHAR(11)) and D.ZONG_JIN_E<0),0) "
                          "ELSE 0 END)");
}

Day_Takings Compute_Day_Takings(Connection& c, const Day_Filter& f)
{
    // The change a row gives back comes off its cash when the cash covers it,
    // else off its stored value.
    const QString cash = QStringLiteral("COALESCE(XIAN_JIN_JIN_E,0)");
    const QString change = QStringLiteral("COALESCE(ZHAO_LING_JIN_E,0)");
    const QString fromCash = QStringLiteral("(CASE WHEN %1>=%2 THEN %2 ELSE 0 END)").arg(cash, change);
    const QString fromStored = QStringLiteral("(CASE WHEN %1>=%2 THEN 0 ELSE %2 END)").arg(cash, change);
    // The filter of the payment rows, its columns named after the given
    // table (or not), with its values in the order of its markers.
    QVariantList params;
    auto paymentWhere = [&f, &params](const QString& table) {
        const QString at = table.isEmpty() ? QString() : table + QLatin1Char('.');
        const QString date = at + (Every_Date_Range(f) ? Every_Date_Column : QStringLiteral("RI_QI"));
        QString where = QLatin1Char('(') + date + QStringLiteral(">=? AND ") + date + QStringLiteral("<=?");
        params = {f.from, f.to};
        QVariantMap named;
        QString extra;
        addFilters(extra, named, f, true, true);
        // Positional values in the order the conditions were added.
        const QStringList order{QStringLiteral("GONG_SI_MING_CHENG"), QStringLiteral("SHOU_YIN_TAI"),
                                QStringLiteral("SHOU_YIN_YUAN"), QStringLiteral("XIAO_SHOU_YUAN"),
                                QStringLiteral("CANG_KU")};
        for (const QString& name : order)
            if (named.contains(name)) {
                where += QStringLiteral(" AND ") + at + name + QStringLiteral("=CAST(? AS VARCHAR(8191))");
                params << named.value(name);
            }
        return where + QLatin1Char(')');
    };
    // One pass over the payment rows. The debts of the credit sales among
    // them are summed apart (below): looked up row by row inside this pass
    // they cost an index probe for every sale paid in cash.
    QString sql =
        QStringLiteral("select "
                       "SUM(CASE WHEN {cash}<>0 THEN {cash}-{fromCash} END) AS CASH_ALL,"
                       "SUM(CASE WHEN {cash}<>0 AND YE_WU_LEI_XING=0 THEN {cash}-{fromCash} END) AS CASH_SALES,"
                       "SUM(CASE WHEN {cash}<>0 AND YE_WU_LEI_XING=1 THEN YING_SHOU_JIN_E END) AS TOP_UP,"
                       "SUM(CASE WHEN YE_WU_LEI_XING=0 THEN XIN_YONG_KA_JIN_E END) AS CREDIT_CARD,"
                       "SUM(CASE WHEN COALESCE(CHU_ZHI_KA_JIN_E,0)<>0 AND YE_WU_LEI_XING=0 "
                       "THEN CHU_ZHI_KA_JIN_E-{fromStored} END) AS STORED_VALUE,"
                       "SUM(CASE WHEN YE_WU_LEI_XING=0 THEN JIE_JI_KA_JIN_E END) AS WECHAT,"
                       "SUM(CASE WHEN YE_WU_LEI_XING=0 THEN ZHI_PIAO_JIN_E END) AS ALIPAY "
                       "from ZHI_FU_BIAO WHERE ")
        + paymentWhere(QString());
    sql.replace(QStringLiteral("{fromCash}"), fromCash)
        .replace(QStringLiteral("{fromStored}"), fromStored)
        .replace(QStringLiteral("{cash}"), cash);
    Day_Takings t;
    QSqlQuery q = Sql_Exec(c, sql, params);
    if (Fetch_Next(q)) {
        // By position, in the select list's order: asking the driver for the
        // result's columns costs a catalogue query per money column.
        moneysFrom(q, 0, {&t.cashReceived, &t.salesCash, &t.topUpCash, &t.creditCard, &t.storedValue, &t.weChat, &t.alipay});
    }
    // The debts of the credit sales (Payment_Debt_Sql's rows: a sale paid
    // in cash, exactly what was due, no change) are no cash received for
    // sales: each such payment row gives the debt rows of its receipt. The
    // few debt rows lead, each finding its payment rows by the receipt
    // number (a number written as the payment row writes it); a sale's
    // payment rows lead instead where they are fewer (a short range).
    const QString creditDebts =
        QStringLiteral("select SUM(D.ZONG_JIN_E) from QIAN_ZHANG_BIAO D join ZHI_FU_BIAO P on "
                       "P.LIU_SHUI_HAO=(CASE WHEN D.YE_WU_HAO_MA SIMILAR TO '[-]{0,1}[0-9]{1,10}' THEN CAST(D.YE_WU_HAO_MA AS BIGINT) END) "
                       "AND D.YE_WU_HAO_MA=CAST(P.LIU_SHUI_HAO AS VARCHAR(11)) "
                       "WHERE D.ZONG_JIN_E<0 AND P.YE_WU_LEI_XING=0 AND P.XIAN_JIN_JIN_E>0 AND P.ZHAO_LING_JIN_E=0 "
                       "AND P.SHI_SHOU_JIN_E=P.YING_SHOU_JIN_E AND ")
        + paymentWhere(QStringLiteral("P"));
    t.salesCash = t.salesCash + Currency::fromVariant(Sql_Value(c, creditDebts, params));
    // Debts and repayments by their time stamp, under the shop, till and
    // cashier filters (a debt row records where it was taken); the warehouse
    // and salesman filters do not apply to them.
    QString debtSql = QStringLiteral("Select SUM(ZONG_JIN_E) from QIAN_ZHANG_BIAO Where (SHI_JIAN>=? and SHI_JIAN<?)");
    QVariantList debtParams{QDateTime(f.from, QTime(0, 0)), QDateTime(f.to.addDays(1), QTime(0, 0))};
    for (const auto& [column, text] : {std::pair{"GONG_SI_MING_CHENG", f.shop}, std::pair{"SHOU_YIN_TAI", f.till},
                                       std::pair{"SHOU_YIN_YUAN", f.cashier}})
        if (!Filter_Text_Off(text)) {
            debtSql += QStringLiteral(" AND ") + QString::fromLatin1(column) + QStringLiteral("=CAST(? AS VARCHAR(8191))");
            debtParams << Lookup_Sql::Text(text.trimmed());
        }
    t.debts = Currency::fromVariant(Sql_Value(c, debtSql, debtParams));
    t.cashReceived = t.cashReceived + t.debts;
    return t;
}

QString Day_Summary_Slip(const Day_Slip_Texts& t, bool shortForm)
{
    const QString rule = QString(32, QLatin1Char('-'));
    QStringList l;
    if (shortForm) l << QString() << QString();
    l << QStringLiteral("销售明细 ") << rule << t.dateCaption + t.dateFrom + QLatin1Char('-') + t.dateTo << rule;
    l << QStringLiteral("店铺名称: ") + t.shop << QStringLiteral("收 银 台: ") + t.till
      << QStringLiteral("收 银 员: ") + t.cashier << QStringLiteral("销 售 员: ") + t.salesman << rule;
    l << t.ordersCount << t.salesQuantity << rule << t.salesAmount << t.salesTax << t.salesShipping << rule
      << t.totalAmount;
    if (shortForm) l << t.creditCard << t.storedValue;
    else l << t.weChat << t.alipay << t.storedValue << t.creditCard;
    l << t.salesCash << t.topUpCash << t.cashReceived << rule;
    if (!shortForm) l << QString();
    l << QStringLiteral("签字：") << QString() << QString();
    if (!shortForm) l << QString();
    l << QStringLiteral(".");
    const QString crlf = QStringLiteral("\r\n");
    return shortForm ? l.join(crlf) : l.join(crlf) + crlf;
}

Void_Payment Void_Line_Payment(const Void_Payment& before, Currency lineAmount)
{
    Void_Payment p = before;
    p.due = before.due - lineAmount;
    if (lineAmount > Currency()) {
        const Currency off = lineAmount < before.debt ? lineAmount : before.debt;
        p.debt = before.debt - off;
    }
    p.change = Currency();
    Currency sum;
    for (const Currency& t : p.tenders) sum = sum + t;
    Currency excess = sum - p.due;   // what the tenders must fall by (negative: rise)
    if (excess < Currency()) {
        p.tenders[0] = p.tenders[0] - excess;   // a voided return gives the cash back to the till
    } else {
        for (Currency& t : p.tenders) {
            if (excess.isZero()) break;
            if (t <= Currency()) continue;
            const Currency off = excess < t ? excess : t;
            t = t - off;
            excess = excess - off;
        }
    }
    p.paid = p.due;
    return p;
}

Currency Credited_Line_Points(Currency amount, Currency shopRatio, Currency itemPoints, Currency memberRatio)
{
    // The till's own rule, with the item's points always known (0: none of
    // its own) and no category ratio.
    Points_Rules rules;
    rules.shopRatio = shopRatio;
    rules.itemPoints = itemPoints;
    rules.memberRatio = memberRatio;
    return Compute_Line_Points(amount, Currency(), rules);
}

QStringList Day_Line_Find_Columns(const QStringList& listFields)
{
    static const QStringList searched = {QStringLiteral("TIAO_MA"), QStringLiteral("PIN_MING"), QStringLiteral("DAN_WEI"),
                                         QStringLiteral("GUI_GE"),  QStringLiteral("LEI_BIE"),  QStringLiteral("GONG_YING_SHANG"),
                                         QStringLiteral("KA_HAO")};
    QStringList columns;
    for (const QString& f : listFields)
        if (searched.contains(f.toUpper())) columns << f.toUpper();
    return columns;
}

Day_Clause Day_Line_Find_Clause(const Day_Clause& c, const QStringList& columns, const QString& text)
{
    Day_Clause found = c;
    if (text.isEmpty() || columns.isEmpty()) return found;
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i) {
        const QString name = QStringLiteral("FIND_%1").arg(i);
        parts << columns[i] + QStringLiteral("=CAST(:") + name + QStringLiteral(" AS VARCHAR(8191))");
        found.params.insert(name, Lookup_Sql::Text(text));
    }
    found.where += (found.where.trimmed().isEmpty() ? QStringLiteral("WHERE (") : QStringLiteral(" and ("))
                   + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return found;
}

namespace {

// The lines' count and sums (no shipping).
Day_Totals lineSums(Connection& c, const QString& where, const QVariantMap& params)
{
    QSqlQuery q = Sql_Exec_Named(c, Line_Totals_Sql(where), params);
    Day_Totals t;
    if (Fetch_Next(q)) {
        // COUNT_ROWS, SHU_LIANG, SHI_SHOU_JIN_E, TAX, CHENG_BEN_JIN_E,
        // LI_RUN_JIN_E, TI_CHENG_JIN_E, by position.
        t.rows = q.value(0).toInt();
        moneysFrom(q, 1, {&t.quantity, &t.amount, &t.tax, &t.cost, &t.profit, &t.commission});
    }
    return t;
}

// The list's row count and fees over every date from the receipt rows
// table, with the groups of the lines without a receipt number beside it.
Day_Totals rowsTableTotals(Connection& c, const Day_Clause& clause)
{
    const QString sql = QStringLiteral("select COALESCE(SUM(R.C),0), SUM(R.F) from (select HANG_SHU AS C, YUN_FEI AS F from %1 "
                                       "UNION ALL select 1, AVG(YUN_FEI) from XIAO_SHOU_BIAO ")
                            .arg(Receipt_Rows::Table)
                      + clause.where + QStringLiteral(" AND LIU_SHUI_HAO IS NULL GROUP BY ")
                      + receiptGroupColumns(false).join(QLatin1Char(',')) + QStringLiteral(") R");
    QSqlQuery q = Sql_Exec_Named(c, sql, clause.params);
    Day_Totals t;
    if (Fetch_Next(q)) {
        t.rows = q.value(0).toInt();
        t.shipping = moneyAt(q, 1);
    }
    return t;
}

} // namespace

Day_Totals Read_Receipt_List_Totals(Connection& c, const Day_Clause& clause, bool warehouseOn, Day_Totals* lines,
                                    const Receipt_Numbers* part)
{
    if (part && part->read == Receipt_Numbers::Read::Rows_Table) return rowsTableTotals(c, clause);
    if (part && part->read == Receipt_Numbers::Read::Plain_Lines) {
        // Every sum of the list is that of its lines.
        const Day_Totals l = lineSums(c, clause.where, clause.params);
        Day_Totals t;
        t.quantity = l.quantity;
        t.amount = l.amount;
        t.tax = l.tax;
        if (lines) *lines = l;
        return t;
    }
    QSqlQuery q = Sql_Exec_Named(c, Receipt_List_Totals_Sql(clause, warehouseOn, part), clause.params);
    Day_Totals t;
    if (!Fetch_Next(q)) return t;
    // COUNT_ROWS, SHU_LIANG, SHI_SHOU_JIN_E, TAX, YUN_FEI, then LINE_ROWS,
    // CHENG_BEN_JIN_E, LI_RUN_JIN_E, TI_CHENG_JIN_E (by position: no
    // catalogue query for the result's columns).
    t.rows = q.value(0).toInt();
    moneysFrom(q, 1, {&t.quantity, &t.amount, &t.tax, &t.shipping});
    if (lines) {
        lines->rows = q.value(5).toInt();
        lines->quantity = t.quantity;
        lines->amount = t.amount;
        lines->tax = t.tax;
        moneysFrom(q, 6, {&lines->cost, &lines->profit, &lines->commission});
    }
    return t;
}

Currency First_Line_Shipping(Connection& c, const QString& where, const QVariantMap& params, bool everyDate)
{
    const QString order = everyDate ? QStringLiteral(" order by ID") : QStringLiteral(" order by ID+0");
    QSqlQuery q = Sql_Exec_Named(c, QStringLiteral("select first 1 YUN_FEI from XIAO_SHOU_BIAO ") + where + order, params);
    return Fetch_Next(q) ? Currency::fromVariant(q.value(0)) : Currency();
}

Day_Totals Read_Line_Totals(Connection& c, const QString& where, const QVariantMap& params, bool everyDate)
{
    Day_Totals t = lineSums(c, where, params);
    t.shipping = First_Line_Shipping(c, where, params, everyDate);
    return t;
}

Day_Search_Totals Read_Day_List_Totals(Connection& c, const Day_Clause& clause, bool warehouseOn)
{
    // One pass over the range's lines fills both lists' boxes.
    Day_Search_Totals s;
    s.receipts = Read_Receipt_List_Totals(c, clause, warehouseOn, &s.lines);
    s.lines.shipping = First_Line_Shipping(c, clause.where, clause.params, clause.everyDate);
    return s;
}

QList<QList<Receipt_Numbers>> Receipt_Number_Parts(Connection& c, int count)
{
    // The lowest number from the receipt-number index, the highest from its
    // descending twin: two steps down an index, no line read in between.
    QSqlQuery q = Sql_Exec(c, QStringLiteral("select (select min(LIU_SHUI_HAO) from XIAO_SHOU_BIAO), "
                                             "(select max(LIU_SHUI_HAO) from XIAO_SHOU_BIAO) from RDB$DATABASE"));
    Receipt_Numbers none;
    none.none = true;
    if (!Fetch_Next(q) || q.value(0).isNull()) return {{none}};
    const qint64 lowest = q.value(0).toLongLong(), highest = q.value(1).toLongLong();
    count = int(std::clamp<qint64>(count, 1, highest - lowest + 1));
    const qint64 span = highest - lowest + 1;
    QList<QList<Receipt_Numbers>> parts;
    for (int k = 0; k < count; ++k) {
        Receipt_Numbers r;
        r.from = k == 0 ? std::numeric_limits<qint64>::min() : lowest + span * k / count;
        r.to = k == count - 1 ? std::numeric_limits<qint64>::max() : lowest + span * (k + 1) / count;
        parts << QList<Receipt_Numbers>{r};
    }
    parts.first() << none;
    return parts;
}

QList<QList<Receipt_Numbers>> Every_Date_Parts(Connection& c, const Day_Clause& clause, bool warehouseOn, int count)
{
    // No filter on: the clause binds the two dates alone, and they are the
    // dates the table counts.
    const bool plain = !warehouseOn && clause.everyDate && clause.params.size() == 2
                    && clause.params.value(QStringLiteral("MIN_RI_QI")).toDate() == Receipt_Rows::From
                    && clause.params.value(QStringLiteral("MAX_RI_QI")).toDate() == Receipt_Rows::To;
    if (!plain || !Receipt_Rows::Whole(c)) return Receipt_Number_Parts(c, count);
    // One part: the table's figures take a small share of the plain read's
    // time, and two reads side by side on a busy machine slowed each other
    // by more than that (the takings are read beside it all the same).
    Receipt_Numbers rows, lines;
    rows.read = Receipt_Numbers::Read::Rows_Table;
    lines.read = Receipt_Numbers::Read::Plain_Lines;
    return {{rows, lines}};
}

int Day_Pass_Parts(int cores, double load)
{
    const int most = std::clamp(cores / 2, 1, 3);
    const double idle = cores - std::max(load, 0.0);
    return idle >= most ? most : std::clamp(int(idle), std::min(2, most), most);
}

Day_Search_Totals Read_Day_List_Part(Connection& c, const Day_Clause& clause, bool warehouseOn,
                                     const QList<Receipt_Numbers>& part)
{
    QList<Day_Search_Totals> each;
    for (const Receipt_Numbers& numbers : part) {
        Day_Search_Totals t;
        t.receipts = Read_Receipt_List_Totals(c, clause, warehouseOn, &t.lines, &numbers);
        each << t;
    }
    return Day_List_Totals_Of(each, Currency());
}

Day_Search_Totals Day_List_Totals_Of(const QList<Day_Search_Totals>& parts, Currency firstLineShipping)
{
    Day_Search_Totals s;
    auto add = [](Day_Totals& to, const Day_Totals& t) {
        to.rows += t.rows;
        to.quantity += t.quantity;
        to.amount += t.amount;
        to.tax += t.tax;
        to.shipping += t.shipping;
        to.cost += t.cost;
        to.profit += t.profit;
        to.commission += t.commission;
    };
    for (const Day_Search_Totals& p : parts) {
        add(s.receipts, p.receipts);
        add(s.lines, p.lines);
    }
    s.lines.shipping = firstLineShipping;
    return s;
}

Day_Search_Totals Read_Day_Search_Totals(Connection& c, const Day_Clause& clause, bool warehouseOn,
                                         const Day_Filter& takings)
{
    Day_Search_Totals s = Read_Day_List_Totals(c, clause, warehouseOn);
    s.takings = Compute_Day_Takings(c, takings);
    return s;
}
