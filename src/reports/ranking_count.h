#pragma once
// An item ranking counted a span of days at a time. A ranking sorted by its
// sums cannot show its true first rows before every line of the range is
// counted, and one grouping of a busy month keeps the engine sorting wide
// rows for many seconds. So the ranking's own statement runs over a few days
// at a time (the sale lines' date index finds them), each span's groups are
// added into the groups counted so far, and after each span the first rows
// of the ranking so far can be shown. The last span gives the ranking
// itself: the same rows, sums, order and row limit as the statement run once
// over the whole range, with its totals. Rows of equal sums, which the
// statement gives in no set order, come in the order of their grouping
// columns.
//
//   Ranking_Plan plan = Ranking_Plan_Of(statement, params, search, limit);
//   auto result = Count_Ranking(connection, plan, stopped, progress);
//   query->Open_Ranking(result);      // a Report_Query: rows on demand
#include "core/background_query.h"
#include "core/connection.h"
#include "core/dataset.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct Report_Search;

// How a ranking is counted: its statement over one span (MIN_RI_QI and
// MAX_RI_QI bound with the span's first and last day), the columns it groups
// by, the column it is ranked by and the row limit.
struct Ranking_Plan {
    QString sql;               // without a row limit
    QVariantMap params;        // the statement's values for the whole range
    QDate from;
    QDate to;
    QStringList keyColumns;    // the grouping columns
    QString orderColumn;
    bool descending = true;
    int limit = -1;            // -1: every row
    QStringList totalColumns;  // summed into the totals
};

// The plan of a ranking's statement (a grouped statement over sale lines
// bound by MIN_RI_QI and MAX_RI_QI, ranked by one summed column), or none
// when the statement is not of that kind.
std::optional<Ranking_Plan> Ranking_Plan_Of(const Report_Search& search, const QString& unlimitedSql,
                                            const QVariantMap& params, int limit, const QStringList& totalColumns);

// Rows of a ranking in their order: the grouping columns' values packed, the
// sums as fixed-point numbers (null flags apart).
class Ranking_Rows {
public:
    Query_Columns columns;
    int size() const { return int(m_keys.size()); }
    QVariantList row(int i) const;
    // ROWS_LISTED and then the sum of each total column (null when every
    // value is null), as the tab's aggregate gives them.
    QVariantList totals;

private:
    friend class Ranking_Count;
    std::vector<int> m_keyColumn;    // by column: its key number, or -1
    std::vector<int> m_sumColumn;    // by column: its sum number, or -1
    int m_sums = 0;
    std::vector<QByteArray> m_keys;
    std::vector<qint64> m_values;    // m_sums per row
    std::vector<quint32> m_present;  // a bit per sum: not null
};

// The groups counted so far.
class Ranking_Count {
public:
    explicit Ranking_Count(const Ranking_Plan& plan) : m_plan(plan) {}
    // Adds the rows of one span's statement.
    void add(QSqlQuery& q);
    int groups() const { return int(m_keys.size()); }
    // The first rows of the ranking of what is counted so far (the limit
    // applied), without totals.
    std::shared_ptr<Ranking_Rows> first(int rows) const;
    // The ranking of everything counted, with its totals; the count is
    // emptied.
    std::shared_ptr<Ranking_Rows> finish();

private:
    bool before(int a, int b) const;
    std::shared_ptr<Ranking_Rows> rowsOf(const std::vector<int>& order) const;
    Ranking_Plan m_plan;
    bool m_defined = false;
    Query_Columns m_columns;
    std::vector<int> m_keyColumn;
    std::vector<int> m_sumColumn;
    int m_sums = 0;
    int m_orderSum = -1;
    QHash<QByteArray, int> m_index;
    std::vector<QByteArray> m_keys;
    std::vector<qint64> m_values;
    std::vector<quint32> m_present;
};

// What the counting tells its owner after a span: the first rows so far
// and the last day counted.
struct Ranking_Progress {
    std::shared_ptr<Ranking_Rows> rows;
    QDate countedTo;
};

// Counts the plan on the connection, span by span, from the first day that
// has sale lines; progress runs after every span but the last (not at all
// when one span covers the range). Returns the ranking, or null when
// stopped() turned true.
std::shared_ptr<Ranking_Rows> Count_Ranking(Connection& c, const Ranking_Plan& plan, const std::function<bool()>& stopped,
                                            const std::function<void(const Ranking_Progress&)>& progress);

// The tab's query: a Background_Query that can also open on a counted
// ranking, whose rows it makes as they are wanted (a page at a time).
class Report_Query : public Background_Query {
    Q_OBJECT
public:
    using Background_Query::Background_Query;
    void Open_Ranking(std::shared_ptr<const Ranking_Rows> rows);

protected:
    void DoOpen() override;
    void DoClose() override;
    bool MoreRows() const override;
    int FetchRows(int count) override;

private:
    std::shared_ptr<const Ranking_Rows> m_handed;
    std::shared_ptr<const Ranking_Rows> m_ranking;
    int m_next = 0;
};
