#pragma once
// The statements of the statistics window: one rule turns a tab's filter
// controls into the SQL text of its grouped SELECT and the values it binds.
//
// A tab describes its search once (Report_Search: WHERE template, the
// filters that may drop out of it, clean-up pairs, select pieces, tail,
// order keys, how dates are bound); the window hands over the texts of its
// controls (Report_Controls) and gets the statement (Report_Statement).
// Only the program's fixed pieces are pasted into the text; what the user
// typed or picked is bound:
//
//   W := the template, upper-cased; each filter whose box is blank or shows
//        an "所有" entry loses its clause; the clean-up pairs apply in order;
//   F := " First n " for a record count that is a whole number >= 0, else " ";
//   SQL := "select" + F + select pieces + " " + trim(W) + " " + tail + order key;
//   MIN_RI_QI / MAX_RI_QI: the date boxes' dates, 1999-01-01 / 9999-12-31 for
//        a text that is not a date, and both ends for the preset "所有";
//   each filter left in W binds the trimmed text of its box.
//
// The totals of a tab, its find and the zero-stock view run the tab's own
// statement again inside a derived table, so they cover exactly the rows the
// tab holds (row limit included).
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A filter that drops its clause from the WHERE template when its box is off.
struct Report_Filter {
    QString clause;      // removed (every occurrence, any letter case)
    QString parameter;   // bound with the box's trimmed text while the clause stays
    // The warehouse box: off when hidden, blank or exactly "所有仓库" (a text
    // that only contains "所有" keeps the clause).
    bool warehouse = false;
};

struct Report_Search {
    QString whereTemplate;
    QList<Report_Filter> filters;
    QList<QPair<QString, QString>> cleanUps;
    QStringList selectPieces;
    QString tail;
    QStringList orderKeys;          // by item index of the order combo; empty: no combo
    bool dateTimeBinding = true;    // date-time values, else date values
    bool swallowErrors = true;      // a failed search shows no message
};

// The texts of a tab's controls as the search reads them.
struct Report_Controls {
    QStringList filterTexts;        // one per filter of the search, untrimmed
    QList<bool> filterVisible;      // one per filter (default: visible)
    QString recordCount;
    int orderIndex = 0;
    QString dateFrom;
    QString dateTo;
    bool allDates = false;          // the preset "所有" is chosen
};

struct Report_Statement {
    QString sql;
    QVariantMap params;             // by parameter name
};

// The two standard clean-up pairs.
QList<QPair<QString, QString>> Standard_Clean_Ups();

// The WHERE text of a search after the drops and the clean-ups (trimmed).
QString Report_Where(const Report_Search& search, const Report_Controls& controls);
// Whether a filter keeps its clause for the box text.
bool Report_Filter_Applies(const Report_Filter& filter, const QString& boxText, bool boxVisible);
// The row limit of a record-count text: -1 for none.
int Report_Row_Limit(const QString& recordCount);
// A date box's text as the search reads it: its date, or the fallback.
QDate Report_Date(const QString& text, const QDate& fallback);

Report_Statement Build_Report_Statement(const Report_Search& search, const Report_Controls& controls);

// The searches of the seven tabs. The incomes tab takes the kind index of
// its kind combo (0 all, 1 sales, 2 top-ups; anything else counts as 0).
Report_Search Top_Sales_Search();
Report_Search Top_Returns_Search();
Report_Search Top_Members_Search();
Report_Search Top_Employees_Search();
Report_Search Profits_Search();
Report_Search Incomes_Search(int kind);
Report_Search Inventorys_Search();

// The tab's statement seen through a derived table.
// Totals: "SELECT COUNT(*) AS ROWS_LISTED, SUM(f) AS f ... FROM (statement) R"
// (a statement without a row limit loses its ORDER BY there).
QString Report_Totals_Sql(const QString& statement, const QStringList& sumFields);
// The rows of the statement in which one of the columns equals the find
// value (bound as FIND_VALUE; as text, or as a date when asDate).
QString Report_Find_Sql(const QString& statement, const QStringList& columns, bool asDate);
// The rows of the statement with stock (KU_CUN_SHU_LIANG<>0).
QString Report_Hide_Zero_Sql(const QString& statement);
