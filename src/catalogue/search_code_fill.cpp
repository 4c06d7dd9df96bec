// The items' pinyin search codes written where they are missing.
//
// A page of the item table holds some thirty items, and every page whose
// items get their codes is written back to the disk once, each write waited
// for (the database is written through); at a million items that is some
// 30,000 waited writes. One connection waits for them one after the other;
// several connections, each filling its own ranges of keys, keep the disk
// busy with several at once, which is what makes the first fill of a big
// shop fast. Each range is a transaction of its own: a fill cut short keeps
// what it wrote and goes on with the rest at the next opening (a row either
// has its code or not; the code is derived from the name read in the same
// transaction).
//
// Each range's commit also writes the leaf pages of the search-code index
// that its new codes scatter over, which at a million items are most of
// them, at every range. When no other attachment uses the database, the
// index is made inactive for the fill and active at its end: one sort of
// the codes, its pages written once.
//
// Every row the fill writes leaves its old version behind, to be freed once
// no transaction can need it, by whoever reads the row next: the index's
// build, the item list's count (off the window's thread) and the engine's
// own collector. A pass of the fill's connections reading every range again
// to free them before the build cost more than it spared it (at a million
// items 7-15 s of the window's wait against 2-5 s more for the build).
#include "catalogue/unit_items.h"

#include "core/document.h"
#include "core/lookup_sql.h"
#include "core/pinyin.h"
#include "core/sql.h"
#include "core/sql_prepared.h"
#include "core/engine_transactions.h"
#include "devices/db_maintenance.h"
#include "widgets/lookups.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The codes are written by blocks of Code_Block rows, one statement each
// (100 rows: the block's input message stays under the engine's 64 KB).
constexpr int Code_Block = 100;
// Keys a range spans: its transaction holds the rows it changed for a few
// tenths of a second at most, so a sale at another till that changes the
// stock of one of them waits no longer. With no other till using the
// database at the fill's start, ranges are longer (fewer commits, each
// waited for), about a second each.
constexpr qint64 Range_Keys = 5000;
constexpr qint64 Range_Keys_Alone = 20000;
// Connections that fill ranges side by side.
constexpr int Fill_Connections = 4;

const QString Code_Index = QStringLiteral("SHANG_PIN_BIAO_UPPER_JIAN_MA");

// Whether the fill tells its phases' times and a refused index change on
// the error stream (CORVANE_FILL_PHASES set: where a big shop's fill spends
// its time).
bool fillTraced()
{
    static const bool on = qEnvironmentVariableIsSet("CORVANE_FILL_PHASES");
    return on;
}

bool codeIndexInactive(Connection& c)
{
    return Sql_Value(c, QStringLiteral("select RDB$INDEX_INACTIVE from RDB$INDICES where RDB$INDEX_NAME=?"), {Code_Index})
               .toInt() == 1;
}

// Makes the index active or inactive, never waiting for another
// attachment's lock; false when the engine refused (another till's work on
// the table, or the index missing).
bool setCodeIndexActive(Connection& c, bool active)
{
    try {
        Exec_Definition_No_Wait(c, QStringLiteral("ALTER INDEX %1 %2")
                                       .arg(Code_Index, active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
        return true;
    } catch (const DbError& e) {
        if (fillTraced())
            qInfo("search code fill: index not made %s: %s", active ? "active" : "inactive", qPrintable(Loggable_Engine_Text(e.detail(), e.statement())));
        return false;
    }
}

QString codeBlockSql(int rows)
{
    QStringList inputs, updates;
    for (int i = 0; i < rows; ++i) {
        inputs << QStringLiteral("I%1 INTEGER = ?, C%1 VARCHAR(100) = ?").arg(i);
        updates << QStringLiteral("UPDATE SHANG_PIN_BIAO SET JIAN_MA = :C%1 WHERE ID = :I%1;").arg(i);
    }
    return QStringLiteral("EXECUTE BLOCK (") + inputs.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN ")
         + updates.join(QLatin1Char(' ')) + QStringLiteral(" END");
}

using Named_Rows = std::vector<std::pair<int, QString>>;

Named_Rows readRows(QSqlQuery q)
{
    Named_Rows rows;
    while (Fetch_Next(q)) rows.emplace_back(q.value(0).toInt(), q.value(1).toString());
    return rows;
}

// Writes the code of each row's name, inside the caller's transaction. A
// name without a code gets an empty one: the row is done.
void writeCodes(Connection& c, const Named_Rows& rows)
{
    std::unique_ptr<Sql_Prepared> full;
    for (size_t i = 0; i < rows.size(); i += Code_Block) {
        const int n = int(std::min<size_t>(Code_Block, rows.size() - i));
        QVariantList values;
        for (int k = 0; k < n; ++k) {
            const QString code = Pinyin_Search_Code(rows[i + size_t(k)].second).left(100);
            values << rows[i + size_t(k)].first << (code.isNull() ? QStringLiteral("") : code);
        }
        if (n == Code_Block) {
            if (!full) full = std::make_unique<Sql_Prepared>(c, codeBlockSql(Code_Block));
            full->run(values);
        } else {
            Sql_Prepared(c, codeBlockSql(n)).run(values);
        }
    }
}

// The first key at or after from (false when none is).
bool nextKey(Connection& c, qint64 from, qint64* key)
{
    QSqlQuery q = Sql_Exec(c, Lookup_Sql::Next_Key_From(QStringLiteral("SHANG_PIN_BIAO")), {from});
    if (!Fetch_Next(q)) return false;
    *key = q.value(0).toLongLong();
    return true;
}

// The ranges of keys the fill walks: from the first key to past the last
// (the generator's value, or above it when rows were given higher keys).
struct Key_Ranges {
    qint64 first = 0;
    qint64 last = 0;
    qint64 size = Range_Keys;
    int count() const { return int((last - first) / size + 1); }
};

Key_Ranges keyRanges(Connection& c, qint64 size)
{
    Key_Ranges r;
    r.size = size;
    if (!nextKey(c, std::numeric_limits<qint32>::min(), &r.first)) return r;
    r.last = std::max(r.first, Sql_Value(c, QStringLiteral("select GEN_ID(S_SHANG_PIN_BIAO_ID, 0) from RDB$DATABASE")).toLongLong());
    qint64 above = 0;
    while (r.last < std::numeric_limits<qint32>::max() && nextKey(c, r.last + 1, &above))
        r.last = std::min<qint64>(std::numeric_limits<qint32>::max(), std::max(above, r.last + (r.last - r.first) + 1));
    return r;
}

// Runs perRange over every range of keys on connections of their own, side
// by side; progress hears the share done, from `from` to `to`. The first
// failure stops the others after the range they are on, and is raised here.
// Returns the sum of what perRange returned.
int runByRanges(Connection& c, const Key_Ranges& ranges,
                const std::function<int(Connection& own, qint64 from, qint64 to)>& perRange,
                const std::function<void(double done)>& progress, double from, double to)
{
    const int total = ranges.count();
    std::atomic<int> next{0}, done{0}, sum{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::unique_ptr<DbError> error;
    const ConnectionParams params = c.params();
    const QString protocol = c.protocol();
    const QString prefix = c.name() + QStringLiteral("_search_codes_");
    auto fail = [&](const DbError& e) {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (!error) error = std::make_unique<DbError>(e);
        failed = true;
    };
    std::vector<std::thread> workers;
    const int count = std::min(Fill_Connections, total);
    for (int w = 0; w < count; ++w) {
        workers.emplace_back([&, w] {
            try {
                Connection own(prefix + QString::number(w));
                QString openError;
                if (!own.open(params, &openError)) throw DbError(openError);
                own.setProtocol(protocol);
                for (int i = next++; i < total && !failed; i = next++) {
                    const qint64 first = ranges.first + qint64(i) * ranges.size;
                    const qint64 last = std::min<qint64>(first + ranges.size - 1, std::numeric_limits<qint32>::max());
                    sum += perRange(own, first, last);
                    ++done;
                }
                own.close();
            } catch (const DbError& e) {
                fail(e);
            } catch (const std::exception& e) {
                fail(DbError(QString::fromUtf8(e.what())));
            } catch (...) {
                fail(DbError(QStringLiteral("拼音简码生成失败。")));
            }
        });
    }
    // The bar's call may throw (the work stopped): the ranges under way end
    // first, as at a failure.
    std::exception_ptr stopped;
    while (done < total && !failed) {
        if (progress) {
            try {
                progress(from + (to - from) * done / total);
            } catch (...) {
                stopped = std::current_exception();
                failed = true;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    for (std::thread& t : workers) t.join();
    if (stopped) std::rethrow_exception(stopped);
    if (error) throw *error;
    if (progress) progress(to);
    return sum;
}

// One range's codes, in a transaction of its own.
int fillRange(Connection& own, qint64 from, qint64 to)
{
    int written = 0;
    Write_Document(own, [&] {
        const Named_Rows rows = readRows(Sql_Exec(own, Lookup_Sql::Items_Without_Search_Code_In_Key_Range, {from, to}));
        writeCodes(own, rows);
        written = int(rows.size());
    });
    return written;
}

// Each phase's time, told when the fill is traced.
class Phase_Clock
{
public:
    Phase_Clock() { m_timer.start(); }
    void lap(const char* phase)
    {
        if (fillTraced()) qInfo("search code fill: %s %lld ms", phase, qint64(m_timer.restart()));
    }

private:
    QElapsedTimer m_timer;
};

} // namespace

bool Item_Search_Codes_Pending(Connection& c)
{
    if (codeIndexInactive(c)) return true;
    QSqlQuery any = Sql_Exec(c, Lookup_Sql::Item_Without_Search_Code);
    return Fetch_Next(any);
}

int Fill_Item_Search_Codes(Connection& c, const std::function<void(double done)>& progress, int fewRows,
                           const QList<qint64>& ownAttachments)
{
    // Through the search-code index: nothing but an index look-up when no
    // item lacks its code (every opening after the first fill), and only
    // the rows that lack it when a few do (items added since without one).
    Phase_Clock clock;
    bool inactive = codeIndexInactive(c);
    int filled = 0;
    bool many = false;
    Write_Document(c, [&] {
        const Named_Rows rows =
            readRows(Sql_Exec(c, Lookup_Sql::Items_Lacking_Search_Code(fewRows + 1)));
        many = int(rows.size()) > fewRows;
        if (many) return;
        writeCodes(c, rows);
        filled = int(rows.size());
    });
    if (!many) {
        if (inactive) setCodeIndexActive(c, true);
        if (filled && progress) progress(1.0);
        return filled;
    }
    // A big gap: without the index while no other till could miss it. A
    // till that comes in meanwhile reads the table without it (the same
    // rows, slower), and the index built at the end holds its rows too.
    clock.lap("first rows read");
    if (!inactive && Other_Attachments(c, ownAttachments) == 0) inactive = setCodeIndexActive(c, false);
    clock.lap(inactive ? "index made inactive" : "index left active");
    const Key_Ranges ranges = keyRanges(c, inactive ? Range_Keys_Alone : Range_Keys);
    clock.lap("key ranges");
    // The bar: the codes, then the index.
    const double codesDone = inactive ? 0.85 : 1.0;
    try {
        filled = runByRanges(c, ranges, fillRange, progress, 0.0, codesDone);
        clock.lap("codes written");
    } catch (...) {
        // What was written stays; the look-ups get their index back now.
        if (inactive) setCodeIndexActive(c, true);
        throw;
    }
    // Refused (a till came in meanwhile and is writing the table): the next
    // opening makes it active.
    if (inactive) setCodeIndexActive(c, true);
    clock.lap("index built");
    if (progress) progress(1.0);
    return filled;
}
