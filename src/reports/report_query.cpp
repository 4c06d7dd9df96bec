/*
 * Builds the SQL and the bound values of the report tabs. A tab's search is plain data: a WHERE
 * template with its filters in place, select pieces, a tail and order keys. Report_Where cuts out
 * the filters that do not apply and mends what is left; Build_Report_Statement joins the parts and
 * binds the values. Filters, filterTexts and filterVisible are matched by position, so their
 * orders must agree. The last functions wrap a finished statement as a derived table R to sum,
 * search or thin out its rows.
 */
#include "reports/report_query.h"

#include "reports/end_of_day_rules.h"

#include "core/dataset.h"
#include "core/lookup_sql.h"
#include "core/unit_money.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

const QString Rq_All_Marker = QStringLiteral("所有");
// The widest range. Both ends serve when all dates are asked for, and either one replaces a typed
// date that cannot be read.
const QDate Rq_All_From(1999, 1, 1);
const QDate Rq_All_To(9999, 12, 31);

QString Rq(const char* text) { return QString::fromUtf8(text); }

} // namespace

QList<QPair<QString, QString>> Standard_Clean_Ups()
{
    // The first pair drops the AND of a filter that has become the first in the brackets: "( AND
    // CANG_KU=:CANG_KU" turns into "(CANG_KU=:CANG_KU". Blanks count exactly.
    return {{QStringLiteral("( AND "), QStringLiteral("(")}, {QStringLiteral("WHERE (     )"), QString()}};
}

bool Report_Filter_Applies(const Report_Filter& filter, const QString& boxText, bool boxVisible)
{
    if (boxText.trimmed().isEmpty()) return false;
    // Only a warehouse filter looks at visibility: its hidden box is ignored, while the text of
    // another hidden box still filters.
    if (filter.warehouse) return boxVisible && boxText != QStringLiteral("所有仓库");
    return !boxText.contains(Rq_All_Marker);
}

QString Report_Where(const Report_Search& search, const Report_Controls& controls)
{
    // Upper case, because the contains() tests here and in Build_Report_Statement are
    // case-sensitive and look for upper-case names.
    QString w = search.whereTemplate.toUpper();
    for (int i = 0; i < search.filters.size(); ++i) {
        const Report_Filter& f = search.filters.at(i);
        const QString text = controls.filterTexts.value(i);
        const bool visible = i < controls.filterVisible.size() ? controls.filterVisible.at(i) : true;
        // The blanks around a clause stay: with the three inventory filters off, "WHERE (  )" with
        // two blanks is left, the very text its clean-up looks for.
        if (!Report_Filter_Applies(f, text, visible)) w.replace(f.clause, QString(), Qt::CaseInsensitive);
    }
    // Must run before the casts go in, since some pairs contain a condition in its plain
    // NAME=:NAME form.
    for (const auto& pair : search.cleanUps) w.replace(pair.first, pair.second, Qt::CaseInsensitive);
    // A filter that stays compares its column with the typed text cast past
    // any column's length (a longer text, or a cut character, finds
    // nothing); a text longer than the cast finds nothing and is never sent.
    for (int i = 0; i < search.filters.size(); ++i) {
        const QString name = search.filters.at(i).parameter.toUpper();
        const QString clause = name + QStringLiteral("=:") + name;
        if (!w.contains(clause)) continue;
        // 1=0 also takes the parameter's name out of the text, so Build_Report_Statement has
        // nothing to bind for it.
        w.replace(clause, controls.filterTexts.value(i).trimmed().size() > Lookup_Sql::Max_Text
                              ? QStringLiteral("1=0")
                              : name + QStringLiteral("=CAST(:") + name + QStringLiteral(" AS VARCHAR(8191))"));
    }
    return w.trimmed();
}

int Report_Row_Limit(const QString& recordCount)
{
    // Only a whole number >= 0 is a limit; anything else (also a pasted
    // text) lists every row.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    // Nine digits keep toInt() within range: 999999999 fits, while ten digits give -1, no limit. 0
    // is a limit too and lists nothing.
    const QString t = recordCount.trimmed();
    if (!digits.match(t).hasMatch()) return -1;
    return t.toInt();
}

QDate Report_Date(const QString& text, const QDate& fallback)
{
    // Read as year-month-day. A text that makes no real day, such as one with a 13th month, ends
    // in the fallback and widens the range instead of failing.
    if (!Is_Valid_Date(text)) return fallback;
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    const QDate d = parts.size() == 3 ? QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt()) : QDate();
    return d.isValid() ? d : fallback;
}

Report_Statement Build_Report_Statement(const Report_Search& search, const Report_Controls& controls)
{
    Report_Statement st;
    // The blanks keep the conditions apart from the table name before them and the tail after
    // them.
    const QString where = QLatin1Char(' ') + Report_Where(search, controls) + QLatin1Char(' ');
    const int limit = Report_Row_Limit(controls.recordCount);
    const QString first = limit >= 0 ? QStringLiteral(" First ") + QString::number(limit) + QLatin1Char(' ')
                                     : QStringLiteral(" ");
    st.sql = QStringLiteral("select") + first + search.selectPieces.join(QString()) + where + search.tail;
    // With order keys the tail ends in "order by " and the chosen key completes it; a tab without
    // keys has its whole order in the tail.
    if (!search.orderKeys.isEmpty()) st.sql += search.orderKeys.value(controls.orderIndex);

    const bool minDate = where.contains(QStringLiteral(":MIN_RI_QI"));
    const bool maxDate = where.contains(QStringLiteral(":MAX_RI_QI"));
    auto bind = [&](const char* name, const QDate& d, bool dateTime) {
        st.params.insert(QString::fromLatin1(name),
                         dateTime ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(d));
    };
    // The date boxes are not read here, and both ends go as date-times whatever dateTimeBinding
    // says.
    if (controls.allDates && (minDate || maxDate)) {
        bind("MIN_RI_QI", Rq_All_From, true);
        bind("MAX_RI_QI", Rq_All_To, true);
    } else {
        if (minDate) bind("MIN_RI_QI", Report_Date(controls.dateFrom, Rq_All_From), search.dateTimeBinding);
        if (maxDate) bind("MAX_RI_QI", Report_Date(controls.dateTo, Rq_All_To), search.dateTimeBinding);
    }
    // Binds only names still in the text; a filter cut out or turned into 1=0 has none left there.
    for (int i = 0; i < search.filters.size(); ++i) {
        const Report_Filter& f = search.filters.at(i);
        if (where.contains(QLatin1Char(':') + f.parameter.toUpper()))
            st.params.insert(f.parameter, controls.filterTexts.value(i).trimmed());
    }
    return st;
}

// --- the tabs -----------------------------------------------------------------------

namespace {

Report_Filter Rq_Filter(const char* clause, const char* parameter, bool warehouse = false)
{
    // The clause must stand in the whereTemplate with the same blanks, letter case aside, or
    // cutting it out changes nothing.
    return Report_Filter{QString::fromLatin1(clause), QString::fromLatin1(parameter), warehouse};
}

Report_Search Rq_Item_Ranking(bool returns)
{
    // Returns differ in three ways: only lines with SHU_LIANG below zero, no GONG_SI_MING_CHENG
    // among the columns, and ascending order.
    Report_Search s;
    s.whereTemplate = returns
                          ? Rq("WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND LEI_BIE=:LEI_BIE AND "
                              "GONG_YING_SHANG=:GONG_YING_SHANG AND GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG AND SHU_LIANG<0)")
                          : Rq("WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND LEI_BIE=:LEI_BIE AND "
                              "GONG_YING_SHANG=:GONG_YING_SHANG AND GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG)");
    // The date conditions stand first and are not filters, so each of these can go with its
    // leading AND and leave a whole condition.
    s.filters = {Rq_Filter("AND LEI_BIE=:LEI_BIE", "LEI_BIE"), Rq_Filter("AND GONG_YING_SHANG=:GONG_YING_SHANG", "GONG_YING_SHANG"),
                 Rq_Filter("AND GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG", "GONG_SI_MING_CHENG")};
    s.cleanUps = Standard_Clean_Ups();
    // The pieces are joined with nothing between them, so a comma or blank at a join must be in a
    // piece. The plain columns must match the tail's GROUP BY list.
    s.selectPieces = {returns ? Rq("TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,GONG_YING_SHANG,SUM(SHU_LIANG) AS SHU_LIANG,")
                              : Rq("TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,GONG_YING_SHANG,GONG_SI_MING_CHENG,"
                                  "SUM(SHU_LIANG) AS SHU_LIANG,"),
                      Rq("SUM(SHI_SHOU_JIN_E) AS JIN_E,SUM(CHENG_BEN_JIN_E)AS CHENG_BEN,SUM(LI_RUN_JIN_E)AS LI_RUN,"
                        "SUM(YUN_FEI)AS YUN_FEI,SUM(TAX_VALUE1) AS TAX_VALUE1,"),
                      Rq("SUM(TAX_VALUE2) AS TAX_VALUE2,SUM(TAX_VALUE3)AS TAX_VALUE3 FROM XIAO_SHOU_BIAO ")};
    s.tail = returns ? Rq("GROUP BY TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,GONG_YING_SHANG order by ")
                     : Rq("GROUP BY TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,GONG_YING_SHANG ,GONG_SI_MING_CHENG order by ");
    // Returned quantities are negative, so ascending order puts the largest return first: -9
    // before -2.
    s.orderKeys = returns ? QStringList{Rq("SHU_LIANG ASC"), Rq("JIN_E ASC"), Rq("CHENG_BEN ASC"), Rq("LI_RUN ASC")}
                          : QStringList{Rq("SHU_LIANG DESC"), Rq("JIN_E DESC"), Rq("CHENG_BEN DESC"), Rq("LI_RUN DESC")};
    return s;
}

} // namespace

Report_Search Top_Sales_Search() { return Rq_Item_Ranking(false); }

Report_Search Top_Returns_Search() { return Rq_Item_Ranking(true); }

Report_Search Top_Members_Search()
{
    Report_Search s;
    s.whereTemplate = Rq("WHERE (LEI_XING=:LEI_XING AND XING_BIE=:XING_BIE AND GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG)");
    s.filters = {Rq_Filter("LEI_XING=:LEI_XING", "LEI_XING"), Rq_Filter("AND XING_BIE=:XING_BIE", "XING_BIE"),
                 Rq_Filter("AND GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG", "GONG_SI_MING_CHENG")};
    // For the first filter gone, the first two gone, and all three gone. With two gone, two blanks
    // stand before AND, and the pair drops the brackets as well: WHERE
    // GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG.
    s.cleanUps = {{Rq("( AND XING_BIE"), Rq("(XING_BIE")},
                  {Rq("(  AND GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG)"), Rq("GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG")},
                  {Rq("WHERE (  )"), QString()}};
    s.selectPieces = {Rq("KA_HAO,XING_MING,XING_BIE,LEI_XING,SUM(XIAO_FEI_CI_SHU)AS CI_SHU,SUM(XIAO_FEI_SHU_LIANG) AS "
                        "SHU_LIANG,SUM(XIAO_FEI_JIN_E)AS JIN_E,"),
                      Rq("SUM(JI_FEN)AS JI_FEN FROM HUI_YUAN_BIAO ")};
    s.tail = Rq("GROUP BY KA_HAO,XING_MING,XING_BIE,LEI_XING order by ");
    s.orderKeys = {Rq("JIN_E DESC"), Rq("SHU_LIANG DESC"), Rq("CI_SHU DESC"), Rq("JI_FEN DESC")};
    s.swallowErrors = false;
    return s;
}

Report_Search Top_Employees_Search()
{
    Report_Search s;
    // The dates open the conditions, so cutting a filter with its AND leaves nothing to mend.
    s.whereTemplate = Rq("WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND XIAO_SHOU_YUAN=:XIAO_SHOU_YUAN AND "
                        "GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG)");
    s.filters = {Rq_Filter("AND XIAO_SHOU_YUAN=:XIAO_SHOU_YUAN", "XIAO_SHOU_YUAN"),
                 Rq_Filter("AND GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG", "GONG_SI_MING_CHENG")};
    s.selectPieces = {Rq("XIAO_SHOU_YUAN,SUM(SHI_SHOU_JIN_E)AS JIN_E,SUM(SHU_LIANG) AS SHU_LIANG,SUM(CHENG_BEN_JIN_E)AS CHENG_BEN,"),
                      Rq("SUM(LI_RUN_JIN_E) AS LI_RUN,SUM(TAX_VALUE1)AS TAX_VALUE1,SUM(TAX_VALUE2)AS TAX_VALUE2,"
                        "SUM(TAX_VALUE3)AS TAX_VALUE3"),
                      Rq(" FROM XIAO_SHOU_BIAO ")};
    s.tail = Rq("GROUP BY XIAO_SHOU_YUAN order by ");
    s.orderKeys = {Rq("JIN_E DESC"), Rq("SHU_LIANG DESC"), Rq("CHENG_BEN DESC"), Rq("LI_RUN DESC")};
    return s;
}

Report_Search Profits_Search()
{
    Report_Search s;
    s.whereTemplate = Rq("WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND LEI_BIE=:LEI_BIE AND "
                        "GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG)");
    s.filters = {Rq_Filter("AND LEI_BIE=:LEI_BIE", "LEI_BIE"),
                 Rq_Filter("AND GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG", "GONG_SI_MING_CHENG")};
    s.cleanUps = Standard_Clean_Ups();
    // LI_RUN_LV is a percentage of the day's sums, not an average over its lines: 20 of
    // LI_RUN_JIN_E on 80 of SHI_SHOU_JIN_E give 25. The case keeps a day with a sum of 0 from
    // dividing by zero.
    s.selectPieces = {Rq("RI_QI,SUM(SHU_LIANG) AS SHU_LIANG,"),
                      Rq("SUM(SHI_SHOU_JIN_E) AS JIN_E,SUM(CHENG_BEN_JIN_E)AS CHENG_BEN,SUM(TI_CHENG_JIN_E)AS TI_CHENG,"
                        "SUM(LI_RUN_JIN_E)AS LI_RUN,"),
                      Rq("case when sum(SHI_SHOU_JIN_E) <> 0 then sum(LI_RUN_JIN_E) / sum(SHI_SHOU_JIN_E)*100 else 0 end "
                        "AS LI_RUN_LV,SUM(TAX_VALUE1) AS TAX_VALUE1,"),
                      Rq("SUM(TAX_VALUE2) AS TAX_VALUE2,SUM(TAX_VALUE3)AS TAX_VALUE3 FROM XIAO_SHOU_BIAO ")};
    s.tail = Rq("GROUP BY RI_QI order by RI_QI");
    s.dateTimeBinding = false;
    return s;
}

Report_Search Incomes_Search(int kind)
{
    Report_Search s;
    // Left without its closing bracket, which each branch below adds. A kind other than 1 or 2
    // sets no condition on YE_WU_LEI_XING.
    const QString base = Rq("WHERE (RI_QI>=:MIN_RI_QI AND RI_QI<=:MAX_RI_QI AND SHOU_YIN_YUAN=:SHOU_YIN_YUAN AND "
                           "GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG");
    if (kind == 1)
        s.whereTemplate = base + Rq(" AND YE_WU_LEI_XING=0)");
    else if (kind == 2)
        s.whereTemplate = base + Rq(" AND YE_WU_LEI_XING=1)AND CHU_ZHI_KA_JIN_E=0");
    else
        s.whereTemplate = base + Rq(")");
    s.filters = {Rq_Filter("AND SHOU_YIN_YUAN=:SHOU_YIN_YUAN", "SHOU_YIN_YUAN"),
                 Rq_Filter("AND GONG_SI_MING_CHENG=:GONG_SI_MING_CHENG", "GONG_SI_MING_CHENG")};
    s.cleanUps = Standard_Clean_Ups();
    // The cash columns and the sum received show what was received: a
    // credit sale's payment row counts its debt as cash (and so in the sum
    // of its tenders), which is taken off again.
    const QString debt = Payment_Debt_Sql();
    // Used for both XIAN_JIN and YING_SHOU, so the two columns agree: 100 taken, 20 given back and
    // a debt term of 0 make 80 in each.
    const QString cash = QStringLiteral("SUM(XIAN_JIN_JIN_E-ZHAO_LING_JIN_E+") + debt + QLatin1Char(')');
    s.selectPieces = {Rq("RI_QI,"), cash + Rq("AS XIAN_JIN,"),
                      Rq("SUM(LI_PIN_KA_JIN_E)AS LI_PIN_KA,SUM(DIAN_ZI_ZHANG_HU_JIN_E)AS DIAN_ZI_ZHANG_HU "),
                      QStringLiteral(",SUM(SHI_SHOU_JIN_E+") + debt + Rq(")AS SHI_SHOU ,SUM(ZHAO_LING_JIN_E)AS ZHAO_LING,") + cash
                          + Rq(" AS YING_SHOU,SUM(JIE_JI_KA_JIN_E)AS JIE_JI_KA,"),
                      Rq("SUM(ZHI_PIAO_JIN_E)AS ZHI_PIAO,SUM(CHU_ZHI_KA_JIN_E)AS CHU_ZHI_KA, SUM(XIN_YONG_KA_JIN_E)AS XIN_YONG_KA "
                        "FROM ZHI_FU_BIAO ")};
    s.tail = Rq("GROUP BY RI_QI order by RI_QI");
    s.dateTimeBinding = false;
    return s;
}

Report_Search Inventorys_Search()
{
    Report_Search s;
    s.whereTemplate = Rq("WHERE (LEI_BIE=:LEI_BIE AND CANG_KU=:CANG_KU AND GONG_YING_SHANG=:GONG_YING_SHANG)");
    s.filters = {Rq_Filter("LEI_BIE=:LEI_BIE", "LEI_BIE"), Rq_Filter("AND CANG_KU=:CANG_KU", "CANG_KU", true),
                 Rq_Filter("AND GONG_YING_SHANG=:GONG_YING_SHANG", "GONG_YING_SHANG")};
    // For the first two filters both off: two blanks then stand before AND, which the standard "(
    // AND " does not match.
    s.cleanUps = {{Rq("(  AND GONG_YING_SHANG=:GONG_YING_SHANG)"), Rq("GONG_YING_SHANG=:GONG_YING_SHANG")}};
    s.cleanUps += Standard_Clean_Ups();
    s.cleanUps += {Rq("WHERE (  )"), QString()};
    // Worked out row by row, without grouping: a stock of 5 with LING_SHOU_JIA 12 and JIN_JIA 8
    // gives KU_CUN_JIN_E 60, KU_CUN_CHENG_BEN 40 and KU_CUN_LI_RUN 20.
    s.selectPieces = {Rq("TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LEI_BIE,GONG_YING_SHANG,PIN_PAI,YAN_SE,CHI_MA,CAI_ZHI,CHAN_DI,"
                        "KU_CUN_SHU_LIANG,"),
                      Rq("(KU_CUN_SHU_LIANG*LING_SHOU_JIA) AS KU_CUN_JIN_E,(KU_CUN_SHU_LIANG*HUI_YUAN_JIA) AS "
                        "HUI_YUAN_JIA_JIN_E,(KU_CUN_SHU_LIANG*JIN_JIA) AS KU_CUN_CHENG_BEN,(KU_CUN_SHU_LIANG*LING_SHOU_JIA-"
                        "KU_CUN_SHU_LIANG*JIN_JIA)AS KU_CUN_LI_RUN"),
                      Rq(",CANG_KU FROM SHANG_PIN_BIAO ")};
    s.tail = Rq("order by ");
    s.orderKeys = {Rq("ID ASC"), Rq("KU_CUN_SHU_LIANG DESC"), Rq("KU_CUN_JIN_E DESC"), Rq("HUI_YUAN_JIA_JIN_E DESC"),
                   Rq("KU_CUN_CHENG_BEN DESC"), Rq("KU_CUN_LI_RUN DESC")};
    s.swallowErrors = false;
    return s;
}

// --- derived tables -------------------------------------------------------------------

QString Report_Totals_Sql(const QString& statement, const QStringList& sumFields)
{
    // The count comes first, as in the totals of Ranking_Count::finish(). The fields must be
    // output names of the statement, such as JIN_E, not columns of its table.
    QString sql = QStringLiteral("SELECT COUNT(*) AS ROWS_LISTED");
    for (const QString& f : sumFields) sql += QStringLiteral(", SUM(R.%1) AS %1").arg(f);
    // Without a row limit the order takes no part in the sums: the rows are
    // not sorted for them.
    static const QRegularExpression limited(QStringLiteral("^\\s*select\\s+first\\s"), QRegularExpression::CaseInsensitiveOption);
    // With a limit, the order decides which rows are among the first ones, so it has to stay.
    const QString rows = limited.match(statement).hasMatch() ? statement : TZQuery::Without_Order_By(statement);
    return sql + QStringLiteral(" FROM (") + rows + QStringLiteral(") R");
}

QString Report_Find_Sql(const QString& statement, const QStringList& columns, bool asDate)
{
    // The tests share one FIND_VALUE, to be bound along with the statement's own parameters. At
    // least one column is needed, or WHERE would stand without a test.
    QStringList tests;
    for (const QString& c : columns)
        tests << (asDate ? QStringLiteral("R.%1=CAST(:FIND_VALUE AS DATE)").arg(c)
                         : QStringLiteral("R.%1=CAST(:FIND_VALUE AS VARCHAR(8191))").arg(c));
    return QStringLiteral("SELECT * FROM (") + statement + QStringLiteral(") R WHERE ") + tests.join(QStringLiteral(" OR "));
}

QString Report_Hide_Zero_Sql(const QString& statement)
{
    // The statement must list KU_CUN_SHU_LIANG. The test comes after any row limit, so First 50
    // can end in fewer than 50 rows; a null quantity goes too, as NULL<>0 is not true.
    return QStringLiteral("SELECT * FROM (") + statement + QStringLiteral(") R WHERE R.KU_CUN_SHU_LIANG<>0");
}
