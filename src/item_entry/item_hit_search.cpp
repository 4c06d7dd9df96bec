#include "item_entry/item_hit_search.h"

#include "core/lookup_sql.h"

#include "core/dialogs.h"
#include "core/lookup_statements.h"
#include "core/sql.h"
#include "core/user_texts.h"
#include "widgets/database_wait.h"

#include <QApplication>
#include <QMutex>
#include <QPointer>
#include <memory>

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDriver>
#include <QTimer>

#include <limits>

namespace {

const QString Hit_Columns = QStringLiteral(
    "ID,TIAO_MA,PIN_MING,HUO_HAO,DAN_WEI,GUI_GE,LING_SHOU_JIA,JIN_JIA,KU_CUN_SHU_LIANG,CANG_KU");

// A slice of the containing pass aims at this many milliseconds.
constexpr int Slice_Target_Ms = 6;
constexpr int Min_Span = 256;
constexpr int Max_Span = 1 << 17;
// A prefix pass within one warehouse reads at most this many index entries
// (the containing pass finds the rest).
constexpr int Prefix_Read_Limit = 1000;

// The UPPER(column) indexes of the item table that exist, per opening of a
// connection and schema generation.
bool hasUpperIndex(Connection& c, const QString& column)
{
    struct Known {
        const void* driver = nullptr;
        quint64 generation = 0;
        QSet<QString> indexes;
    };
    // Searches run on the hit searches' session (one at a time; one given
    // up may still end on its own thread meanwhile).
    static QHash<QString, Known> known;
    static QMutex lock;
    QMutexLocker hold(&lock);
    Known& k = known[c.name()];
    const void* driver = c.database().driver();
    if (k.driver != driver || k.generation != Sql_Schema_Generation()) {
        k.indexes.clear();
        const Lookup_Rows r = Run_Lookup(
            c, QStringLiteral("select trim(RDB$INDEX_NAME) from RDB$INDICES "
                              "where RDB$RELATION_NAME='SHANG_PIN_BIAO' and RDB$EXPRESSION_SOURCE is not null"));
        for (const QVariantList& row : r.rows) k.indexes.insert(row.value(0).toString().toUpper());
        k.driver = driver;
        k.generation = Sql_Schema_Generation();
    }
    return k.indexes.contains(QStringLiteral("SHANG_PIN_BIAO_UPPER_") + column);
}

} // namespace

void Item_Hit_Search::addRows(const Lookup_Rows& rows)
{
    const int id = rows.indexOf(QStringLiteral("ID")), barcode = rows.indexOf(QStringLiteral("TIAO_MA")),
              name = rows.indexOf(QStringLiteral("PIN_MING")), article = rows.indexOf(QStringLiteral("HUO_HAO")),
              unit = rows.indexOf(QStringLiteral("DAN_WEI")), spec = rows.indexOf(QStringLiteral("GUI_GE")),
              price = rows.indexOf(QStringLiteral("LING_SHOU_JIA")), purchase = rows.indexOf(QStringLiteral("JIN_JIA")),
              stock = rows.indexOf(QStringLiteral("KU_CUN_SHU_LIANG")), warehouse = rows.indexOf(QStringLiteral("CANG_KU"));
    for (const QVariantList& r : rows.rows) {
        if (m_hits.size() >= Max_Hits) break;
        const qlonglong key = r.value(id).toLongLong();
        if (m_ids.contains(key)) continue;
        m_ids.insert(key);
        Hit_Row h;
        h.id = r.value(id).toString();
        h.barcode = r.value(barcode).toString();
        if (m_query.pinyin) h.articleNo = r.value(article).toString();
        h.name = r.value(name).toString();
        h.unit = r.value(unit).toString();
        h.spec = r.value(spec).toString();
        h.retailPrice = Currency::fromVariant(r.value(price));
        h.purchasePrice = Currency::fromVariant(r.value(purchase));
        h.stock = Currency::fromVariant(r.value(stock));
        h.warehouse = r.value(warehouse).toString();
        m_hits << h;
    }
    if (m_hits.size() >= Max_Hits) m_done = true;
}

void Item_Hit_Search::prefixPass(Connection& c, const QString& column)
{
    if (m_done || !hasUpperIndex(c, column)) return;
    const QString match = QStringLiteral("UPPER(%1) starting with UPPER(CAST(? AS VARCHAR(8191)))").arg(column);
    Lookup_Rows rows;
    if (m_query.warehouse.isEmpty()) {
        // Hits already found come again here: ask for enough to fill up.
        rows = Run_Lookup(c, QStringLiteral("select first %1 %2 from SHANG_PIN_BIAO where %3")
                                 .arg(Max_Hits).arg(Hit_Columns, match),
                          {Lookup_Sql::Text(m_query.text)});
    } else {
        rows = Run_Lookup(c, QStringLiteral("select first %1 %2 from (select first %3 %2 from SHANG_PIN_BIAO where %4) "
                                            "where UPPER(CANG_KU)=UPPER(?)")
                                 .arg(Max_Hits).arg(Hit_Columns).arg(Prefix_Read_Limit).arg(match),
                          {Lookup_Sql::Text(m_query.text), m_query.warehouse});
    }
    addRows(rows);
}

void Item_Hit_Search::nextSlice(Connection& c)
{
    // Where the pass goes on: the first id from there on (ids may have gaps).
    const Lookup_Rows first = Run_Lookup(
        c, QStringLiteral("select first 1 ID from SHANG_PIN_BIAO where ID >= ? order by ID"), {m_nextId});
    if (first.rows.isEmpty()) {
        m_done = true;
        return;
    }
    const qlonglong from = first.rows[0].value(0).toLongLong();
    // Ids are 32-bit integers.
    const qlonglong last = qMin<qlonglong>(from + m_span - 1, std::numeric_limits<qint32>::max());
    QString sql = m_query.pinyin
        ? QStringLiteral("select %1 from SHANG_PIN_BIAO where ID >= ? and ID <= ? and ((TIAO_MA containing CAST(? AS VARCHAR(8191)))or"
                         "(PIN_MING containing CAST(? AS VARCHAR(8191)))or(JIAN_MA containing CAST(? AS VARCHAR(8191)))or(HUO_HAO containing CAST(? AS VARCHAR(8191))))")
        : QStringLiteral("select %1 from SHANG_PIN_BIAO where ID >= ? and ID <= ? and ((TIAO_MA containing CAST(? AS VARCHAR(8191)))or"
                         "(PIN_MING containing CAST(? AS VARCHAR(8191))))");
    sql = sql.arg(Hit_Columns);
    const QVariant text = Lookup_Sql::Text(m_query.text);
    QVariantList params{from, last, text, text};
    if (m_query.pinyin) params << text << text;
    if (!m_query.warehouse.isEmpty()) {
        sql += QStringLiteral(" and UPPER(CANG_KU)=UPPER(?)");
        params << m_query.warehouse;
    }
    sql += QStringLiteral(" order by ID");
    QElapsedTimer t;
    t.start();
    const Lookup_Rows rows = Run_Lookup(c, sql, params);
    const qint64 ms = t.elapsed();
    addRows(rows);
    m_nextId = last + 1;
    if (last >= std::numeric_limits<qint32>::max()) m_done = true;
    // Keep a slice near its time whatever the table's rows cost.
    if (ms < Slice_Target_Ms / 2) m_span = qMin(Max_Span, m_span * 2);
    else if (ms > Slice_Target_Ms * 2) m_span = qMax(Min_Span, m_span / 2);
}

void Item_Hit_Search::Start(Connection& c, const Query& query)
{
    m_query = query;
    m_hits.clear();
    m_ids.clear();
    m_nextId = std::numeric_limits<qint32>::min();
    m_done = false;
    if (!c.isConnected() || query.text.isEmpty()) {
        m_done = true;
        return;
    }
    QStringList columns{QStringLiteral("TIAO_MA"), QStringLiteral("PIN_MING")};
    if (query.pinyin) columns << QStringLiteral("JIAN_MA") << QStringLiteral("HUO_HAO");
    for (const QString& column : columns) prefixPass(c, column);
    if (!m_done) nextSlice(c);
}

bool Item_Hit_Search::Step(Connection& c)
{
    if (m_done) return false;
    const int before = int(m_hits.size());
    nextSlice(c);
    return m_hits.size() > before;
}

namespace {

// The hit searches' connection, kept on a thread of its own: the windows
// send none of a search's statements themselves.
Background_Session& hitSession()
{
    static QPointer<Background_Session> session;
    if (!session) {
        session = new Background_Session(qApp);
        session->Releasable();
    }
    return *session;
}

// Runs step on a copy of the search off the window's thread, waiting as a
// scan does (the keys typed meanwhile kept for afterwards); the copy comes
// back when it returned, with what step gave (*added). False when the user
// gave the wait up. Whatever the step touches is the copy's: a step given
// up ends on its own thread with nothing of the window's.
bool runHitStep(Item_Hit_Search& search, const std::function<bool(Item_Hit_Search& s, Connection& c)>& step,
                bool* added = nullptr)
{
    Connection& shared = Shared_Connection();
    if (!shared.isConnected()) {
        const bool a = step(search, shared);
        if (added) *added = a;
        return true;
    }
    struct Work {
        Item_Hit_Search search;
        bool added = false;
    };
    auto work = std::make_shared<Work>(Work{search, false});
    if (!Run_Command_Waiting(hitSession(), Waiting_Window(), Command_Waiting_Text(), shared.params(),
                             [work, step](Background_Job& job) { work->added = step(work->search, job.connection()); },
                             true))
        return false;
    search = std::move(work->search);
    if (added) *added = work->added;
    return true;
}

} // namespace

bool Start_Hit_Search(Item_Hit_Search& search, const Item_Hit_Search::Query& query)
{
    try {
        if (runHitStep(search, [query](Item_Hit_Search& s, Connection& c) {
                s.Start(c, query);
                return true;
            }))
            return true;
        search = Item_Hit_Search();
        return false;
    } catch (const DbError& e) {
        search = Item_Hit_Search();
        Show_Message(User_Error_Text(e), QString(), DialogIcon::Error);
        return false;
    }
}

void Continue_Hit_Search(QObject* owner, Item_Hit_Search& search, std::function<bool()> wanted,
                         std::function<void()> shown)
{
    if (search.Done()) return;
    QTimer::singleShot(0, owner, [owner, &search, wanted = std::move(wanted), shown = std::move(shown)]() mutable {
        if (!wanted()) return;
        bool added = false;
        // The owner may go while the slice is read: the search is its.
        const QPointer<QObject> alive(owner);
        Item_Hit_Search next = search;
        try {
            // Given up: the hits found so far stay.
            if (!runHitStep(next, [](Item_Hit_Search& s, Connection& c) { return s.Step(c); }, &added)) return;
        } catch (const DbError&) {
            return;   // the hits found so far stay
        }
        if (!alive || !wanted()) return;
        search = std::move(next);
        if (added) shown();
        Continue_Hit_Search(owner, search, std::move(wanted), std::move(shown));
    });
}
