/*
 * Counts a grouped ranking in memory from its single lines and hands it to a dataset as rows.
 * Ranking_Plan_Of rewrites the grouped statement to read those lines; Count_Ranking runs it and
 * feeds a Ranking_Count, whose columns must be defined before the first line is added. Groups are
 * numbered as they first appear, and that number indexes the packed keys, sums, null bits and
 * hashes alike. finish() moves these blocks into a Ranking_Rows, whose m_order gives the ranking's
 * order, and Report_Query makes dataset rows from it as they are fetched.
 */
#include "reports/ranking_count.h"

#include "core/currency.h"
#include "core/sql.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

constexpr quint16 Rk_Null = 0xFFFF;

// A summed value as a fixed-point number of four decimals.
qint64 Rk_Raw(TFieldType type, const QVariant& value)
{
    // Sums are kept as whole numbers in one unit, so adding many lines gathers no binary rounding:
    // at four decimals an integer 3 becomes 30000.
    switch (type) {
    case TFieldType::Integer:
    case TFieldType::LargeInt: return value.toLongLong() * Currency::Scale;
    case TFieldType::Float: return Currency::fromDouble(value.toDouble()).raw();
    default: return Query_Value_Of(TFieldType::Currency, value).value<Currency>().raw();
    }
}

QVariant Rk_Value(TFieldType type, qint64 raw)
{
    // Whole-number columns divide without a remainder, since their raw sums are made of multiples
    // of Currency::Scale.
    switch (type) {
    case TFieldType::Integer: return int(raw / Currency::Scale);
    case TFieldType::LargeInt: return qlonglong(raw / Currency::Scale);
    case TFieldType::Float: return Currency::fromRaw(raw).toDouble();
    default: return QVariant::fromValue(Currency::fromRaw(raw));
    }
}

void Rk_Pack(QByteArray& key, const QByteArray& text)
{
    // The length goes low byte first: 300 bytes of text start with 0x2C, 0x01. Callers cut the
    // text to 65534 bytes beforehand, so its length fits and cannot be read as the null mark.
    const quint16 size = quint16(text.size());
    key.append(char(size & 0xFF)).append(char(size >> 8)).append(text);
}

// Packs a value; blanks ends true when its text ends in a blank (the engine
// groups "A" and "A " together).
void Rk_Pack(QByteArray& key, const QVariant& value, bool& blankEnds)
{
    if (!value.isValid() || value.isNull()) {
        key.append(char(Rk_Null & 0xFF)).append(char(Rk_Null >> 8));
        return;
    }
    const QByteArray text = value.toString().toUtf8().left(Rk_Null - 1);
    blankEnds = blankEnds || text.endsWith(' ');
    Rk_Pack(key, text);
}

// Reads the next packed value at pos: false for a null; text and size set.
bool Rk_Next(const char* key, int& pos, const char*& text, int& size)
{
    // pos must stand at the start of a value and is left at the start of the next, after a null
    // too. uchar keeps bytes above 127 from turning negative.
    const quint16 n = quint16(uchar(key[pos])) | quint16(uchar(key[pos + 1]) << 8);
    pos += 2;
    if (n == Rk_Null) return false;
    text = key + pos;
    size = n;
    pos += n;
    return true;
}

// The engine's order of two grouping keys: column by column, nulls first,
// text by its characters with the shorter one read as padded with blanks.
int Rk_Compare_Keys(const char* a, int aSize, const char* b, int bSize)
{
    // Both keys must hold the same columns in the same order, as their values are read in step.
    int pa = 0, pb = 0;
    while (pa < aSize && pb < bSize) {
        const char *ta = nullptr, *tb = nullptr;
        int na = 0, nb = 0;
        const bool va = Rk_Next(a, pa, ta, na);
        const bool vb = Rk_Next(b, pb, tb, nb);
        if (va != vb) return va ? 1 : -1;
        if (!va) continue;
        const int common = std::min(na, nb);
        if (const int c = std::memcmp(ta, tb, size_t(common))) return c < 0 ? -1 : 1;
        // The shared part is equal, so the rest of the longer text is held against blanks. "AB"
        // against "A" gives 1, as 'B' is above the blank; "A" with a tab against "A" gives -1; "A
        // " against "A" goes on to the next column.
        const char* rest = na > nb ? ta : tb;
        for (int i = common; i < std::max(na, nb); ++i)
            if (rest[i] != ' ') return (uchar(rest[i]) < uchar(' ')) == (na > nb) ? -1 : 1;
    }
    return 0;
}

} // namespace

// --- the plan --------------------------------------------------------------------------

std::optional<Ranking_Plan> Ranking_Plan_Of(const QString& unlimitedSql, const QVariantMap& params, int limit,
                                            const QStringList& totalColumns)
{
    // Takes one order column with its direction written out. The statement must come without a row
    // limit: a First would stay in the column list and cut the lines read.
    static const QRegularExpression grouped(
        QStringLiteral("^\\s*select\\s+(.*?)\\s+FROM\\s+(\\w+)\\s+(.*?)\\s*GROUP BY\\s+(.*?)\\s+order by\\s+(\\w+)\\s+(ASC|DESC)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression sum(QStringLiteral("SUM\\(\\s*(\\w+)\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = grouped.match(unlimitedSql);
    if (!m.hasMatch()) return std::nullopt;
    // Each sum's column as it is on the line, under the sum's name.
    QString columns = m.captured(1);
    // "SUM(CHENG_BEN_JIN_E)AS CHENG_BEN" becomes "CHENG_BEN_JIN_E AS CHENG_BEN"; the added blank
    // parts the column from an AS right behind the bracket.
    columns.replace(sum, QStringLiteral("\\1 "));
    // A bracket still there belongs to something other than a sum of one column, such as SUM(A-B),
    // which this count cannot add up.
    if (columns.contains(QLatin1Char('('))) return std::nullopt;
    Ranking_Plan plan;
    plan.sql = QStringLiteral("select ") + columns + QStringLiteral(" FROM ") + m.captured(2) + QLatin1Char(' ') + m.captured(3);
    plan.params = params;
    for (const QString& column : m.captured(4).split(QLatin1Char(','))) plan.keyColumns << column.trimmed().toUpper();
    plan.orderColumn = m.captured(5).toUpper();
    plan.descending = m.captured(6).compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0;
    plan.limit = limit;
    plan.totalColumns = totalColumns;
    // The ranking must go by a sum; define() fails when the order column is not one.
    if (plan.keyColumns.contains(plan.orderColumn)) return std::nullopt;
    return plan;
}

// --- counting ----------------------------------------------------------------------------

void Ranking_Count::define(const QSqlRecord& record)
{
    // Keys and sums are numbered apart, both in column order. add() packs the keys in that order
    // and Ranking_Rows::row() reads them back in it, so the loops must agree.
    m_columns = Query_Columns_Of(record);
    m_keyColumn.assign(size_t(m_columns.defs.size()), -1);
    m_sumColumn.assign(size_t(m_columns.defs.size()), -1);
    int keys = 0;
    m_sums = 0;
    m_orderSum = -1;
    for (size_t i = 0; i < m_keyColumn.size(); ++i) {
        const QString name = m_columns.defs[int(i)].Name.toUpper();
        if (m_plan.keyColumns.contains(name)) {
            m_keyColumn[i] = keys++;
        } else {
            if (name == m_plan.orderColumn) m_orderSum = m_sums;
            m_sumColumn[i] = m_sums++;
        }
    }
    // A group has 32 null bits, one per sum, so a 33rd sum would have none; before() shifts by
    // m_orderSum, which must not be -1.
    if (m_sums > 32 || m_orderSum < 0) throw DbError(QStringLiteral("读取数据失败，请重新查询。"));
}

void Ranking_Count::add(const QSqlQuery& q)
{
    const int columns = int(m_columns.types.size());
    QByteArray key;
    bool blankEnds = false;
    for (int i = 0; i < columns; ++i)
        if (m_keyColumn[size_t(i)] >= 0) Rk_Pack(key, q.value(i), blankEnds);
    // The group's key compares text without its ending blanks; the row
    // shows the values of its first line.
    QByteArray grouped = key;
    if (blankEnds) {
        // Packs the keys again without ending blanks, for the lookup only: "A " and "A" must give
        // the same hash to meet in find().
        grouped.clear();
        for (int i = 0; i < columns; ++i) {
            if (m_keyColumn[size_t(i)] < 0) continue;
            const QVariant v = q.value(i);
            bool ignored = false;
            if (!v.isValid() || v.isNull()) Rk_Pack(grouped, v, ignored);
            else {
                QByteArray text = v.toString().toUtf8().left(Rk_Null - 1);
                while (text.endsWith(' ')) text.chop(1);
                Rk_Pack(grouped, text);
            }
        }
    }
    const quint32 hash = quint32(qHash(QByteArrayView(grouped)));
    int group = find(grouped, hash);
    if (group < 0) {
        // The number is taken before the key is appended. The key is stored with its blanks but
        // hashed without them; find() still matches the two because Rk_Compare_Keys pads the
        // shorter text.
        group = groups();
        m_keys.append(key.constData(), int(key.size()));
        m_hashes.push_back(hash);
        m_values.resize(m_values.size() + size_t(m_sums), 0);
        m_present.push_back(0);
        index(group);
    }
    // Taken only now, because growing the blocks above may move them and leave an earlier pointer
    // dangling.
    qint64* values = m_values.data() + size_t(group) * size_t(m_sums);
    quint32& present = m_present[size_t(group)];
    for (int i = 0; i < columns; ++i) {
        const int s = m_sumColumn[size_t(i)];
        if (s < 0) continue;
        const QVariant v = q.value(i);
        // A null leaves the bit clear, so a group of nothing but nulls shows null and not 0, as
        // SUM does.
        if (!v.isValid() || v.isNull()) continue;
        values[s] += Rk_Raw(m_columns.types[i], v);
        present |= 1u << s;
    }
}

void Ranking_Keys::append(const char* bytes, int length)
{
    // Offsets are 32 bits: a count that would pass 4 GB of text fails.
    if (text.size() + size_t(length) > std::numeric_limits<quint32>::max()) throw std::length_error("ranking keys");
    text.insert(text.end(), bytes, bytes + length);
    // The new end is also the next group's start: keys of 5 and 7 bytes give the offsets 0, 5, 12.
    offsets.push_back(quint32(text.size()));
}

int Ranking_Count::find(const QByteArray& grouped, quint32 hash) const
{
    if (m_slots.empty()) return -1;
    // The slot count is a power of two, so a mask serves as the remainder. The walk ends because
    // index() keeps at least half the slots empty.
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const int group = m_slots[at];
        if (group < 0) return -1;
        // Grouped values compare as the engine groups them: "A" and "A "
        // are one group.
        if (m_hashes[size_t(group)] == hash
            && Rk_Compare_Keys(grouped.constData(), int(grouped.size()), m_keys.data(group), m_keys.length(group)) == 0)
            return group;
    }
}

void Ranking_Count::index(int group)
{
    // At most half the slots taken.
    if (size_t(groups()) * 2 > m_slots.size()) {
        // The first group makes 1024 slots, the 513th (1026 > 1024) makes 2048. The mask changes
        // with the size, so the groups are placed anew from their stored hashes; the new one
        // follows below.
        m_slots.assign(std::max<size_t>(1024, m_slots.size() * 2), -1);
        for (int g = 0; g < groups(); ++g) {
            if (g == group) continue;
            const size_t mask = m_slots.size() - 1;
            size_t at = m_hashes[size_t(g)] & mask;
            while (m_slots[at] >= 0) at = (at + 1) & mask;
            m_slots[at] = g;
        }
    }
    const size_t mask = m_slots.size() - 1;
    size_t at = m_hashes[size_t(group)] & mask;
    while (m_slots[at] >= 0) at = (at + 1) & mask;
    m_slots[at] = group;
}

bool Ranking_Count::before(int a, int b) const
{
    const bool pa = m_present[size_t(a)] & (1u << m_orderSum);
    const bool pb = m_present[size_t(b)] & (1u << m_orderSum);
    // Nulls come first in ascending order and last in descending order.
    if (pa != pb) return m_plan.descending ? pa : pb;
    if (pa) {
        const qint64 va = m_values[size_t(a) * size_t(m_sums) + size_t(m_orderSum)];
        const qint64 vb = m_values[size_t(b) * size_t(m_sums) + size_t(m_orderSum)];
        if (va != vb) return m_plan.descending ? va > vb : va < vb;
    }
    // Equal sums: the order of the grouping columns (the statement sets none).
    return Rk_Compare_Keys(m_keys.data(a), m_keys.length(a), m_keys.data(b), m_keys.length(b)) < 0;
}

std::shared_ptr<Ranking_Rows> Ranking_Count::emptyRows() const
{
    auto rows = std::make_shared<Ranking_Rows>();
    rows->columns = m_columns;
    rows->m_keyColumn = m_keyColumn;
    rows->m_sumColumn = m_sumColumn;
    rows->m_sums = m_sums;
    return rows;
}

std::shared_ptr<Ranking_Rows> Ranking_Count::first(int rows) const
{
    // The smallest of the three: 100 rows asked, a limit of 50 and 30 groups so far give 30.
    // Beyond groups(), partial_sort would run past the end.
    const int wanted = std::min(m_plan.limit >= 0 ? std::min(rows, m_plan.limit) : rows, groups());
    std::vector<int> order(static_cast<size_t>(groups()));
    for (int i = 0; i < groups(); ++i) order[size_t(i)] = i;
    auto less = [this](int a, int b) { return before(a, b); };
    std::partial_sort(order.begin(), order.begin() + wanted, order.end(), less);
    order.resize(size_t(wanted));
    // The rows so far are a copy: the count goes on on its own thread.
    std::shared_ptr<Ranking_Rows> shown = emptyRows();
    shown->m_values.reserve(order.size() * size_t(m_sums));
    for (int group : order) {
        // Read before the append, so it is the group's number in the copy, and m_order runs 0, 1,
        // 2.
        shown->m_order.push_back(shown->m_keys.size());
        shown->m_keys.append(m_keys.data(group), m_keys.length(group));
        const qint64* values = m_values.data() + size_t(group) * size_t(m_sums);
        shown->m_values.insert(shown->m_values.end(), values, values + m_sums);
        shown->m_present.push_back(m_present[size_t(group)]);
    }
    return shown;
}

std::shared_ptr<Ranking_Rows> Ranking_Count::finish()
{
    std::vector<int> order(static_cast<size_t>(groups()));
    for (int i = 0; i < groups(); ++i) order[size_t(i)] = i;
    // Sorted before the moves below, because before() reads the keys, sums and null bits from this
    // object.
    std::sort(order.begin(), order.end(), [this](int a, int b) { return before(a, b); });
    if (m_plan.limit >= 0 && size_t(m_plan.limit) < order.size()) order.resize(size_t(m_plan.limit));
    // The groups go to the rows as they are; the rows list them in order.
    m_slots = {};
    m_hashes = {};
    std::shared_ptr<Ranking_Rows> rows = emptyRows();
    rows->m_keys = std::move(m_keys);
    rows->m_values = std::move(m_values);
    rows->m_present = std::move(m_present);
    rows->m_order = std::move(order);
    // Not left moved from: groups() is the number of offsets less one, so the offsets need their
    // first 0 back.
    m_keys = Ranking_Keys();
    m_values = {};
    m_present = {};
    // Each block no bigger than it needs to be.
    rows->m_keys.text.shrink_to_fit();
    rows->m_keys.offsets.shrink_to_fit();
    rows->m_values.shrink_to_fit();
    rows->m_present.shrink_to_fit();

    // The totals over exactly the rows listed.
    rows->totals << rows->size();
    for (const QString& name : m_plan.totalColumns) {
        int column = -1;
        for (int i = 0; i < m_columns.defs.size(); ++i)
            if (m_columns.defs[i].Name.compare(name, Qt::CaseInsensitive) == 0) column = i;
        // An unknown name or a grouping column gets a null, which keeps the totals in step with
        // totalColumns.
        const int s = column >= 0 ? m_sumColumn[size_t(column)] : -1;
        if (s < 0) {
            rows->totals << QVariant();
            continue;
        }
        qint64 sum = 0;
        bool any = false;
        for (int group : rows->m_order)
            if (rows->m_present[size_t(group)] & (1u << s)) {
                sum += rows->m_values[size_t(group) * size_t(m_sums) + size_t(s)];
                any = true;
            }
        rows->totals << (any ? Rk_Value(m_columns.types[column], sum) : QVariant());
    }
    return rows;
}

QVariantList Ranking_Rows::row(int i) const
{
    // A key value can only be reached by reading those before it, so the columns are walked in
    // define()'s order. i must lie from 0 to size() - 1.
    const int columns = int(this->columns.types.size());
    QVariantList values;
    values.reserve(columns);
    const int group = m_order[size_t(i)];
    const char* key = m_keys.data(group);
    int pos = 0;
    for (int c = 0; c < columns; ++c) {
        const TFieldType type = this->columns.types[c];
        if (m_keyColumn[size_t(c)] >= 0) {
            const char* text = nullptr;
            int size = 0;
            values << (Rk_Next(key, pos, text, size) ? Query_Value_Of(type, QString::fromUtf8(text, size)) : QVariant());
        } else {
            const int s = m_sumColumn[size_t(c)];
            values << ((m_present[size_t(group)] & (1u << s))
                           ? Rk_Value(type, m_values[size_t(group) * size_t(m_sums) + size_t(s)])
                           : QVariant());
        }
    }
    return values;
}

namespace {
std::function<void(qint64)>& Rk_Delay()
{
    static std::function<void(qint64)> delay;
    return delay;
}
} // namespace

void Set_Ranking_Count_Delay(std::function<void(qint64 lines)> delay) { Rk_Delay() = std::move(delay); }

namespace {
int g_maxGroups = 0;
}

void Set_Ranking_Max_Groups(int groups) { g_maxGroups = groups; }
// Count_Ranking goes by the plan's maxGroups alone, so this figure works only once the caller puts
// it into the plan.
int Ranking_Max_Groups() { return g_maxGroups > 0 ? g_maxGroups : Ranking_Plan().maxGroups; }

std::shared_ptr<Ranking_Rows> Count_Ranking(Connection& c, const Ranking_Plan& plan, const std::function<bool()>& stopped,
                                            const std::function<void(const Ranking_Progress&)>& progress, bool* tooMany)
{
    if (tooMany) *tooMany = false;
    QVariantList values;
    const QString text = Sql_Positional(plan.sql, [&](const QString& name) { values << plan.params.value(name); });
    const std::function<void(qint64)> delay = Rk_Delay();
    QSqlQuery q = Sql_Exec(c, text, values);
    Ranking_Count count(plan);
    count.define(q.record());
    // The first rows so far a quarter of a second after the first line, then
    // twice a second.
    QElapsedTimer t;
    t.start();
    qint64 nextShown = 250;
    qint64 lines = 0;
    while (q.next()) {
        count.add(q);
        ++lines;
        // Tested after the line is added: with a maxGroups of 500000, the 500001st group gives up.
        // tooMany tells this null from that of a stop.
        if (count.groups() > plan.maxGroups) {
            if (tooMany) *tooMany = true;
            return nullptr;
        }
        if (delay) delay(lines);
        // Asked on every 256th line, or on every line while a delay is set. stopped must hold a
        // function, while progress may be empty.
        if ((lines & 255) == 0 || delay) {
            if (stopped()) return nullptr;
            if (progress && t.elapsed() >= nextShown) {
                progress(Ranking_Progress{count.first(Paged_First_Rows), lines});
                nextShown = t.elapsed() + 500;
            }
        }
    }
    // A fetch that fails ends the loop as the last line would.
    if (q.lastError().isValid()) throw Db_Error(q.lastError());
    // Catches a stop that came after the last multiple of 256 lines, before the final sort.
    if (stopped()) return nullptr;
    return count.finish();
}

// --- the tab's query -------------------------------------------------------------------------

void Report_Query::Open_Ranking(std::shared_ptr<const Ranking_Rows> rows)
{
    // Closing drops the ranking shown before but leaves m_handed, which DoOpen() then picks up.
    Close();
    m_handed = std::move(rows);
    Open();
}

void Report_Query::DoOpen()
{
    // DoOpen() uses m_handed up, so a later plain Open() runs the statement as an ordinary query.
    if (!m_handed) {
        Background_Query::DoOpen();
        return;
    }
    Background_Query::DoClose();
    m_ranking = std::move(m_handed);
    m_handed.reset();
    m_next = 0;
    DefineFields(m_ranking->columns.defs);
    FetchRows(Paged() ? Paged_First_Rows : INT_MAX);
}

void Report_Query::DoClose()
{
    m_ranking.reset();
    m_next = 0;
    Background_Query::DoClose();
}

bool Report_Query::MoreRows() const { return m_ranking ? m_next < m_ranking->size() : Background_Query::MoreRows(); }

int Report_Query::FetchRows(int count)
{
    if (!m_ranking) return Background_Query::FetchRows(count);
    // Added in 64 bits: a count of INT_MAX, as DoOpen() passes for an unpaged query, would
    // overflow an int once m_next is above 0.
    const int end = int(std::min<qint64>(qint64(m_next) + count, m_ranking->size()));
    const int first = m_next;
    for (; m_next < end; ++m_next) {
        RowPtr row = NewRow();
        row->values = m_ranking->row(m_next);
        AddRow(row);
    }
    // Every row made: the counted groups are no longer needed.
    if (m_next >= m_ranking->size()) m_ranking.reset();
    return end - first;
}
