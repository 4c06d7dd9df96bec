#include "reports/end_of_day_rules.h"

#include "foundation/lookups.h"
#include "foundation/sql.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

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
        where += QStringLiteral(" AND ") + name + QStringLiteral("=:") + name;
        params.insert(name, text.trimmed());
    };
    if (!Filter_Text_Off(f.shop)) add("GONG_SI_MING_CHENG", f.shop);
    if (!Filter_Text_Off(f.till)) add("SHOU_YIN_TAI", f.till);
    if (!Filter_Text_Off(f.cashier)) add("SHOU_YIN_YUAN", f.cashier);
    if (withSalesman && !Filter_Text_Off(f.salesman)) add("XIAO_SHOU_YUAN", f.salesman);
    if (withWarehouse && Warehouse_Filter_On(f)) add("CANG_KU", f.warehouse);
}

Currency money(const QSqlRecord& r, const char* name)
{
    return Currency::fromVariant(r.value(QString::fromLatin1(name)));
}

} // namespace

Day_Clause Day_List_Clause(const Day_Filter& f)
{
    Day_Clause c;
    c.where = QStringLiteral("WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI");
    c.params.insert(QStringLiteral("MIN_RI_QI"), f.from);
    c.params.insert(QStringLiteral("MAX_RI_QI"), f.to);
    addFilters(c.where, c.params, f, true, true);
    c.where += QLatin1Char(')');
    return c;
}

QString Receipt_List_Sql(const Day_Clause& c, bool warehouseOn)
{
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
    return QStringLiteral("select * FROM XIAO_SHOU_BIAO ") + c.where + QStringLiteral(" Order BY ID");
}

QString Receipt_List_Totals_Sql(const Day_Clause& c, bool warehouseOn)
{
    QString list = Receipt_List_Sql(c, warehouseOn);
    list.chop(QStringLiteral(" Order By LIU_SHUI_HAO").size());
    return QStringLiteral("select COUNT(*) AS COUNT_ROWS,SUM(SHU_LIANG) AS SHU_LIANG,SUM(SHI_SHOU_JIN_E) AS SHI_SHOU_JIN_E,"
                          "SUM(COALESCE(TAX1,0)+COALESCE(TAX2,0)+COALESCE(TAX3,0)) AS TAX,SUM(YUN_FEI) AS YUN_FEI FROM (")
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

Day_Takings Compute_Day_Takings(Connection& c, const Day_Filter& f)
{
    // The change a row gives back comes off its cash when the cash covers it,
    // else off its stored value.
    const QString cash = QStringLiteral("COALESCE(XIAN_JIN_JIN_E,0)");
    const QString change = QStringLiteral("COALESCE(ZHAO_LING_JIN_E,0)");
    const QString fromCash = QStringLiteral("(CASE WHEN %1>=%2 THEN %2 ELSE 0 END)").arg(cash, change);
    const QString fromStored = QStringLiteral("(CASE WHEN %1>=%2 THEN 0 ELSE %2 END)").arg(cash, change);
    QString where = QStringLiteral(" WHERE (RI_QI>=? AND RI_QI<=?");
    QVariantList params{f.from, f.to};
    {
        QVariantMap named;
        QString extra;
        addFilters(extra, named, f, true, true);
        // Positional values in the order the conditions were added.
        const QStringList order{QStringLiteral("GONG_SI_MING_CHENG"), QStringLiteral("SHOU_YIN_TAI"),
                                QStringLiteral("SHOU_YIN_YUAN"), QStringLiteral("XIAO_SHOU_YUAN"),
                                QStringLiteral("CANG_KU")};
        for (const QString& name : order)
            if (named.contains(name)) {
                where += QStringLiteral(" AND ") + name + QStringLiteral("=?");
                params << named.value(name);
            }
    }
    where += QLatin1Char(')');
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
                       "from ZHI_FU_BIAO")
        + where;
    sql.replace(QStringLiteral("{fromCash}"), fromCash)
        .replace(QStringLiteral("{fromStored}"), fromStored)
        .replace(QStringLiteral("{cash}"), cash);
    Day_Takings t;
    QSqlQuery q = Sql_Exec(c, sql, params);
    if (Fetch_Next(q)) {
        const QSqlRecord r = q.record();
        t.cashReceived = money(r, "CASH_ALL");
        t.salesCash = money(r, "CASH_SALES");
        t.topUpCash = money(r, "TOP_UP");
        t.creditCard = money(r, "CREDIT_CARD");
        t.storedValue = money(r, "STORED_VALUE");
        t.weChat = money(r, "WECHAT");
        t.alipay = money(r, "ALIPAY");
    }
    // Debts and repayments by their time stamp. The debt table records the
    // operator (the cashier) but neither shop nor till.
    QString debtSql = QStringLiteral("Select SUM(ZONG_JIN_E) from QIAN_ZHANG_BIAO Where (SHI_JIAN>=? and SHI_JIAN<?)");
    QVariantList debtParams{QDateTime(f.from, QTime(0, 0)), QDateTime(f.to.addDays(1), QTime(0, 0))};
    if (!Filter_Text_Off(f.cashier)) {
        debtSql += QStringLiteral(" AND CAO_ZUO_YUAN=?");
        debtParams << f.cashier.trimmed();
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
    if (!memberRatio.isZero()) return amount * memberRatio;
    if (!itemPoints.isZero()) return amount * itemPoints;
    if (shopRatio.isZero()) return Currency();
    return amount / shopRatio;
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
        parts << columns[i] + QStringLiteral("=:") + name;
        found.params.insert(name, text);
    }
    found.where += (found.where.trimmed().isEmpty() ? QStringLiteral("WHERE (") : QStringLiteral(" and ("))
                   + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return found;
}
