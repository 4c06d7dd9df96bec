#pragma once
// An item ranking counted as its sale lines are read. A ranking sorted by
// its sums cannot show its true first rows before every line of the range
// is counted, and the engine's grouping of a busy month sorts wide rows of
// eight text columns for many seconds with nothing to show. So the lines
// the ranking's statement groups are read as they are (the sale lines' date
// index finds them) and added up here by the statement's grouping columns;
// while they are read, the first rows of the ranking so far can be shown.
// At the end the ranking is what the statement gives: the same rows, sums,
// order and row limit, with its totals. Rows of equal sums, which the
// statement gives in no set order, come in the order of their grouping
// columns.
//
//   auto plan = Ranking_Plan_Of(statement, params, limit, totalColumns);
//   auto result = Count_Ranking(connection, *plan, stopped, progress);
//   query->Open_Ranking(result);      // a Report_Query: rows on demand
#include "core/background_query.h"
#include "core/connection.h"
#include "core/dataset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;
class QSqlRecord;

// How a ranking is counted: the statement of its lines (the grouped
// statement's columns, each sum's column as it is on the line, the same
// table and conditions), the columns it groups by, the column it is ranked
// by and the row limit.
struct Ranking_Plan {
    QString sql;
    QVariantMap params;
    QStringList keyColumns;    // the grouping columns
    QString orderColumn;
    bool descending = true;
    int limit = -1;            // -1: every row
    QStringList totalColumns;  // summed into the totals
    // More groups than this are not held here (about a quarter of a
    // kilobyte each while counted): the count gives up and the engine
    // groups (Count_Ranking).
    int maxGroups = 500000;
};

// The plan of a grouped statement without a row limit ("select columns,
// SUM(column) AS name ... FROM table conditions GROUP BY columns order by
// name ASC|DESC"), or none when the statement is not of that kind.
std::optional<Ranking_Plan> Ranking_Plan_Of(const QString& unlimitedSql, const QVariantMap& params, int limit,
                                            const QStringList& totalColumns);

// The groups' grouping values, packed one after the other in one block
// (a group's values are the bytes from its offset to the next one's): no
// allocation of its own per group.
struct Ranking_Keys {
    std::vector<char> text;
    std::vector<quint32> offsets{0};   // one more than the groups
    int size() const { return int(offsets.size()) - 1; }
    const char* data(int group) const { return text.data() + offsets[size_t(group)]; }
    int length(int group) const { return int(offsets[size_t(group) + 1] - offsets[size_t(group)]); }
    void append(const char* bytes, int length);
};

// Rows of a ranking in their order: each row a group of the count, its
// grouping values packed, its sums as fixed-point numbers (null flags apart).
class Ranking_Rows {
public:
    Query_Columns columns;
    int size() const { return int(m_order.size()); }
    QVariantList row(int i) const;
    // ROWS_LISTED and then the sum of each total column (null when every
    // value is null), as the tab's aggregate gives them.
    QVariantList totals;

private:
    friend class Ranking_Count;
    std::vector<int> m_keyColumn;    // by column: its key number, or -1
    std::vector<int> m_sumColumn;    // by column: its sum number, or -1
    int m_sums = 0;
    Ranking_Keys m_keys;             // by group
    std::vector<qint64> m_values;    // m_sums per group
    std::vector<quint32> m_present;  // by group, a bit per sum: not null
    std::vector<int> m_order;        // the groups in the ranking's order
};

// The groups counted so far.
class Ranking_Count {
public:
    explicit Ranking_Count(const Ranking_Plan& plan) : m_plan(plan) {}
    // Takes the columns of the lines' statement.
    void define(const QSqlRecord& record);
    // Adds the line the query is on.
    void add(const QSqlQuery& q);
    int groups() const { return m_keys.size(); }
    // The first rows of the ranking of what is counted so far (the limit
    // applied), without totals.
    std::shared_ptr<Ranking_Rows> first(int rows) const;
    // The ranking of everything counted, with its totals; the count is
    // emptied.
    std::shared_ptr<Ranking_Rows> finish();

private:
    bool before(int a, int b) const;
    int find(const QByteArray& grouped, quint32 hash) const;
    void index(int group);
    std::shared_ptr<Ranking_Rows> emptyRows() const;
    Ranking_Plan m_plan;
    bool m_defined = false;
    Query_Columns m_columns;
    std::vector<int> m_keyColumn;
    std::vector<int> m_sumColumn;
    int m_sums = 0;
    int m_orderSum = -1;
    // The groups by their grouped values' hash: open addressing, -1 empty.
    std::vector<int> m_slots;
    std::vector<quint32> m_hashes;   // by group
    Ranking_Keys m_keys;
    std::vector<qint64> m_values;
    std::vector<quint32> m_present;
};

// What the counting tells its owner while it reads: the first rows so far
// and the number of lines counted.
struct Ranking_Progress {
    std::shared_ptr<Ranking_Rows> rows;
    qint64 lines = 0;
};

// Counts the plan on the connection; progress runs now and then while the
// lines are read (not for a count that ends at once). Returns the ranking,
// or null when stopped() turned true or when the lines make more groups
// than the plan's maxGroups (tooMany then true).
std::shared_ptr<Ranking_Rows> Count_Ranking(Connection& c, const Ranking_Plan& plan, const std::function<bool()>& stopped,
                                            const std::function<void(const Ranking_Progress&)>& progress,
                                            bool* tooMany = nullptr);

// For tests of the window: the groups a ranking may hold (0: the plan's
// own figure).
void Set_Ranking_Max_Groups(int groups);
int Ranking_Max_Groups();

// For tests of the window: work run on the counting thread after each line
// is counted (a slow count on small data). Empty: none.
void Set_Ranking_Count_Delay(std::function<void(qint64 lines)> delay);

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
