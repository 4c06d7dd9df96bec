// The client's entry points that run statements and start and end
// transactions, defined here in the calls' way (see engine_watch.h): each
// hands the call on to the client library's own, found in that library
// itself. Whatever loads after this library (Qt's driver among them) and
// this library's own direct calls reach these first. With no watch on the
// calling thread a call costs a check of a thread's list; the statements'
// texts and the transactions' attachments are kept always (at a statement's
// preparing and a transaction's start), so that a watch begun later still
// names a statement prepared before it.
#include "core/engine_watch.h"
#include "core/sql.h"

#include <QRegularExpression>

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// The client library as loaded for this process (a dependency of this
// library: loaded already).
void* clientLibrary()
{
    // The search runs once, at the first call, and its result is kept for the whole process, a
    // null handle included: a later call does not look again.
    static void* const handle = [] {
        // With RTLD_NOLOAD dlopen gives a handle on a copy already in the process and loads
        // nothing. Both names are tried this way first, so that a loaded libfbclient.so is
        // preferred to loading libfbclient.so.2 beside it.
        for (const char* name : {"libfbclient.so.2", "libfbclient.so"})
            if (void* h = dlopen(name, RTLD_NOW | RTLD_NOLOAD)) return h;
        for (const char* name : {"libfbclient.so.2", "libfbclient.so"})
            if (void* h = dlopen(name, RTLD_NOW)) return h;
        return static_cast<void*>(nullptr);
    }();
    return handle;
}

// The client library's own entry point of that name.
template <typename F>
F clientEntry(const char* name)
{
    // The look-up goes through the library's own handle, not the process's default search order:
    // there the same name may lead back to the entry points defined below, and the call would go
    // round for ever.
    void* const library = clientLibrary();
    void* const f = library ? dlsym(library, name) : nullptr;
    // Ends the process rather than returning null: the callers keep the pointer in a static and
    // call it without a check.
    if (!f) {
        std::fprintf(stderr, "the database client has no entry point %s\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

// Declares a function-local static named client, so each entry point looks its counterpart up
// once, at its first call. The type comes from ibase.h's own declaration, which makes the compiler
// check the arguments handed on.
#define CLIENT(name) static const auto client = clientEntry<decltype(&::name)>(#name)

// What is kept for a statement handle: the attachment it was allocated on, which finds the
// counters to read, and the text of its last successful prepare. Both are empty for a handle not
// met before.
struct Statement_Info {
    isc_db_handle db = 0;
    QByteArray sql;
};

// What is kept for a transaction handle from its start to its end. An ending call receives the
// transaction handle alone, so the attachment must come from here; changes decides whether the
// pages of the end are counted.
struct Transaction_Info {
    isc_db_handle db = 0;
    bool readOnly = false;
    bool changes = false;
};

// Guards both maps, which the threads share. It is held for the map access alone and never across
// a client call or a watch's function; a watch may run statements, which take this lock again on
// the same thread.
std::mutex g_lock;
std::unordered_map<isc_stmt_handle, Statement_Info>& statements()
{
    // Made on the heap and never deleted, so that a client call made late in the process's exit,
    // from some static object's destructor, still finds the map alive. The transactions' map is
    // kept likewise.
    static auto* map = new std::unordered_map<isc_stmt_handle, Statement_Info>;
    return *map;
}
std::unordered_map<isc_tr_handle, Transaction_Info>& transactions()
{
    static auto* map = new std::unordered_map<isc_tr_handle, Transaction_Info>;
    return *map;
}

// Plain pointers, not owned: a watch adds itself when made and removes itself when destroyed. As
// the list belongs to a thread, a watch must be destroyed on the thread that made it, or its
// pointer stays behind here.
thread_local std::vector<Engine_Call_Watch*> t_watches;
// How deep this thread is in the entry points: the client may call its own
// entry points (and a watch may run statements); only the outermost call is
// told.
thread_local int t_depth = 0;

// Made at the top of an entry point and kept until it returns. Example: the first call finds
// t_depth 0 and is outermost; a statement run by a watch's function while that call is still open
// finds 1, is not outermost, and is handed on untold. The destructor brings the depth back on each
// way out.
struct Call_Depth {
    const bool outermost;
    Call_Depth() : outermost(t_depth++ == 0) {}
    ~Call_Depth() { --t_depth; }
    Call_Depth(const Call_Depth&) = delete;
    Call_Depth& operator=(const Call_Depth&) = delete;
    // Asked anew at each use, not stored, since the thread's list of watches can change while the
    // call is open.
    bool watched() const { return outermost && !t_watches.empty(); }
};

// One counting watch is enough to turn the counting on for the thread; the call told then carries
// its reads to the other watches as well.
bool countsReads()
{
    return std::any_of(t_watches.begin(), t_watches.end(),
                       [](const Engine_Call_Watch* w) { return w->reads == Engine_Call_Watch::Reads::Counted; });
}

void tell(const Engine_Call& call)
{
    // A copy: a watch may end another (or itself) while it runs.
    const std::vector<Engine_Call_Watch*> watches = t_watches;
    // Each pointer of the copy is looked up in the live list before it is followed, as an earlier
    // watch's function may have destroyed it. A watch made during the round is not in the copy and
    // first hears of the next call.
    for (Engine_Call_Watch* w : watches)
        if (std::find(t_watches.begin(), t_watches.end(), w) != t_watches.end() && w->watch) w->watch(call);
}

// The records read on the attachment so far, by relation id (sequential and
// indexed reads together): the attachment's own counters.
QHash<int, qint64> readCounts(isc_db_handle db)
{
    CLIENT(isc_database_info);
    static const auto vax = clientEntry<decltype(&::isc_vax_integer)>("isc_vax_integer");
    const ISC_SCHAR items[] = {isc_info_read_seq_count, isc_info_read_idx_count, isc_info_end};
    // The size must stay within a short (32767 at most), since the client takes the buffer's
    // length as one.
    std::vector<ISC_SCHAR> buffer(32000);
    ISC_STATUS_ARRAY status{};
    QHash<int, qint64> counts;
    // No attachment, or an error from the client, gives an empty result, which the caller cannot
    // tell from an attachment that has read nothing.
    if (!db || client(status, &db, short(sizeof items), items, short(buffer.size()), buffer.data())) return counts;
    const ISC_SCHAR* p = buffer.data();
    const ISC_SCHAR* const end = p + buffer.size();
    // The reply is a row of blocks: an item byte, a two-byte length, then that many bytes. The
    // loop needs three bytes for a block's head, and stops at the end mark or where the client ran
    // out of room; the counts gathered until then are kept.
    while (p + 3 <= end && *p != isc_info_end && *p != isc_info_truncated) {
        const ISC_SCHAR item = *p++;
        const int length = int(vax(p, 2));
        p += 2;
        const ISC_SCHAR* const next = p + length;
        // A length that reaches past the buffer ends the walk before any of the block is read.
        if (next > end) break;
        // Each table: its relation id (two bytes) and its count (four).
        if (item == isc_info_read_seq_count || item == isc_info_read_idx_count) {
            // Adding joins the two kinds of read: relation 128 with 5 records read in table order
            // and 3 through an index comes out as 8. Taking the count as unsigned first keeps one
            // above 2147483647 from turning negative.
            for (; p + 6 <= next; p += 6) counts[int(vax(p, 2))] += qint64(quint32(vax(p + 2, 4)));
        }
        p = next;
    }
    return counts;
}

// The pages the attachment has fetched so far (its monitoring row; the
// client's own page counts are the whole database's). Asked in a read-only
// transaction of its own on the attachment; -1 when it cannot tell.
qint64 pageFetches(isc_db_handle db)
{
    CLIENT(isc_start_transaction);
    // This and the commit below are the client's own functions, called directly. The caller's
    // Call_Depth is still open as well, so nothing done here is told to a watch as a call of the
    // program.
    static const auto immediate = clientEntry<decltype(&::isc_dsql_exec_immed2)>("isc_dsql_exec_immed2");
    static const auto commit = clientEntry<decltype(&::isc_commit_transaction)>("isc_commit_transaction");
    // The monitoring tables keep showing one snapshot for the length of a transaction, so a
    // reading before a call and one after it each need a fresh transaction. With nowait it does
    // not wait for locks.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
    static const char sql[] = "select s.MON$PAGE_FETCHES from MON$ATTACHMENTS a join MON$IO_STATS s "
                              "on s.MON$STAT_ID = a.MON$STAT_ID where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION";
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (client(status, &tr, 1, &db, int(sizeof tpb), tpb)) return -1;
    ISC_INT64 value = -1;
    short nullFlag = 0;
    XSQLDA out{};
    out.version = SQLDA_VERSION1;
    out.sqln = 1;
    out.sqld = 1;
    // The added 1 marks the column as one that may be null, which makes the client fill in sqlind;
    // nullFlag is then checked before the value is believed.
    out.sqlvar[0].sqltype = SQL_INT64 + 1;
    out.sqlvar[0].sqllen = sizeof value;
    out.sqlvar[0].sqldata = reinterpret_cast<ISC_SCHAR*>(&value);
    out.sqlvar[0].sqlind = &nullFlag;
    // Judged before the commit, which writes its own outcome over the same status array.
    const bool ok = !immediate(status, &db, &tr, 0, sql, SQL_DIALECT_V6, nullptr, &out) && nullFlag == 0;
    commit(status, &tr);
    return ok ? qint64(value) : -1;
}

// The time of one call, and its reads: the counters before it and after
// (and the pages fetched, for a transaction's end: where a definition's
// work is done).
class Read_Count {
public:
    // Takes the readings before the call. Without an attachment, or without a counting watch, it
    // keeps the time alone, so an unwatched call pays for no counter reading. It must be made just
    // before the client is called, and into() called just after.
    explicit Read_Count(isc_db_handle db, bool pages = false)
        : m_db(db), m_on(db && countsReads()), m_pages(m_on && pages)
    {
        if (m_on) m_before = readCounts(m_db);
        if (m_pages) m_pagesBefore = pageFetches(m_db);
        // The clock starts after the counters are read, so that their cost is not part of the
        // call's time.
        m_start = std::chrono::steady_clock::now();
    }
    void into(Engine_Call& call) const
    {
        // The time is taken first, before the second reading of the counters can add to it.
        call.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
        if (!m_on) return;
        const QHash<int, qint64> after = readCounts(m_db);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // A table missing from the first reading counts from 0. Example: before {128: 40},
            // after {128: 55, 130: 2} gives 15 reads for 128 and 2 for 130; a table whose count
            // did not move gets no entry.
            const qint64 read = it.value() - m_before.value(it.key());
            if (read > 0) call.reads[it.key()] = read;
        }
        // Both readings must have worked. A failed second one is -1, below any first reading that
        // passed this test, so call.pages then keeps its -1.
        if (m_pages && m_pagesBefore >= 0) {
            const qint64 pagesAfter = pageFetches(m_db);
            if (pagesAfter >= m_pagesBefore) call.pages = pagesAfter - m_pagesBefore;
        }
    }

private:
    // The order of these three members matters: they are initialised in the order declared, and
    // m_pages is worked out from m_on.
    isc_db_handle m_db;
    bool m_on;
    bool m_pages;
    QHash<int, qint64> m_before;
    qint64 m_pagesBefore = -1;
    std::chrono::steady_clock::time_point m_start;
};

// Gives a copy, so that the caller can use it after the lock is released, while other threads
// change the map. An unknown handle gives attachment 0 and no text, and Read_Count then keeps the
// time alone.
Statement_Info statementOf(isc_stmt_handle stmt)
{
    std::lock_guard<std::mutex> hold(g_lock);
    const auto it = statements().find(stmt);
    return it == statements().end() ? Statement_Info{} : it->second;
}

Transaction_Info transactionOf(isc_tr_handle tr)
{
    std::lock_guard<std::mutex> hold(g_lock);
    const auto it = transactions().find(tr);
    return it == transactions().end() ? Transaction_Info{} : it->second;
}

void markChanges(isc_tr_handle tr)
{
    std::lock_guard<std::mutex> hold(g_lock);
    const auto it = transactions().find(tr);
    // A handle that is not in the map is passed over, not added: an entry made here would have no
    // attachment.
    if (it != transactions().end()) it->second.changes = true;
}

// The engine's type of a prepared statement (isc_info_sql_stmt_...; 0 when
// it cannot tell).
int statementType(isc_stmt_handle stmt)
{
    CLIENT(isc_dsql_sql_info);
    static const auto vax = clientEntry<decltype(&::isc_vax_integer)>("isc_vax_integer");
    const ISC_SCHAR items[] = {isc_info_sql_stmt_type};
    ISC_SCHAR buffer[16] = {};
    ISC_STATUS_ARRAY status{};
    // A good reply begins with the item asked for, then a two-byte length and the value. Anything
    // else in the first byte means no answer, and 0 sends classify() to the statement's text.
    if (client(status, &stmt, short(sizeof items), items, short(sizeof buffer), buffer) || buffer[0] != isc_info_sql_stmt_type)
        return 0;
    const short length = short(vax(buffer + 1, 2));
    if (length <= 0 || length > 4) return 0;
    return int(vax(buffer + 3, length));
}

// The statement's first word, past blanks and comments, in capitals.
QString firstWord(const QString& sql)
{
    static const QRegularExpression lead(QStringLiteral("^(?:\\s+|--[^\\n]*\\n?|/\\*.*?\\*/)*([A-Za-z]+)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = lead.match(sql);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

// Prefers the engine's type and falls back on the text when type is 0. A definition with a known
// type also counts as a change, being no select. By the text, "with x as (...) select" is a query
// and "execute procedure p" a change; a text with no first word counts as a change too.
void classify(Engine_Call& call, int type)
{
    if (type == isc_info_sql_stmt_ddl) call.definition = true;
    else if (type == 0) call.definition = Sql_Is_Definition(call.sql);
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) call.changes = false;
    else if (type != 0) call.changes = true;
    else {
        const QString word = firstWord(call.sql);
        call.changes = word != QLatin1String("SELECT") && word != QLatin1String("WITH");
    }
}

bool readOnlyParameters(const ISC_SCHAR* tpb, int length)
{
    // No parameters means the client's default transaction, which may write.
    if (!tpb || length <= 0) return false;
    // Begins past the version byte when there is one, so that it is not taken for an item.
    for (int i = tpb[0] == isc_tpb_version3 || tpb[0] == isc_tpb_version1 ? 1 : 0; i < length; ++i) {
        const ISC_SCHAR item = tpb[i];
        if (item == isc_tpb_read) return true;
        // The items that carry a value: its length, then the value.
        if (item == isc_tpb_lock_read || item == isc_tpb_lock_write || item == isc_tpb_lock_timeout) {
            // Steps to the value's last byte, and the loop's own ++i goes on to the next item.
            // Example: a name of 6 bytes moves i by 7, over the length byte and the name. Without
            // the step a byte inside a table's name could pass for isc_tpb_read.
            if (i + 1 < length) i += 1 + static_cast<unsigned char>(tpb[i + 1]);
        }
    }
    return false;
}

// A transaction started (the first attachment's: the program starts none
// over several).
ISC_STATUS started(ISC_STATUS status, const Call_Depth& depth, isc_tr_handle* tr, isc_db_handle* db,
                   const ISC_SCHAR* tpb, int tpbLength, Read_Count* count)
{
    const bool readOnly = readOnlyParameters(tpb, tpbLength);
    // Kept whether or not a watch looks, so that one begun in the middle of a transaction can
    // still find its attachment at the end. A handle value used again gets a fresh entry, with
    // changes false.
    if (!status && tr && *tr && db) {
        std::lock_guard<std::mutex> hold(g_lock);
        transactions()[*tr] = Transaction_Info{*db, readOnly, false};
    }
    if (depth.watched()) {
        Engine_Call call;
        call.kind = Engine_Call::Kind::Start;
        call.readOnly = readOnly;
        call.failed = status != 0;
        if (count) count->into(call);
        tell(call);
    }
    return status;
}

// The common way of the four calls that end a transaction: it looks the transaction up, takes the
// readings, calls the client's function it was given, then brings the map up to date and tells the
// watches.
ISC_STATUS ended(ISC_STATUS* status, isc_tr_handle* tr, Engine_Call::Kind kind, bool retaining,
                 ISC_STATUS (*client)(ISC_STATUS*, isc_tr_handle*))
{
    // Taken before the call, because the client sets the caller's handle to 0 when the transaction
    // is really over, and the entry could not be found by it afterwards.
    const isc_tr_handle handle = tr ? *tr : 0;
    const Call_Depth depth;
    const Transaction_Info t = depth.watched() ? transactionOf(handle) : Transaction_Info{};
    // The pages are counted only where a watched statement had marked the transaction as changing;
    // reading them costs a transaction and a query on each side of the call.
    Read_Count count(depth.watched() ? t.db : 0, t.changes);
    const ISC_STATUS r = client(status, tr);
    // When the end fails the transaction is still open, so its entry stays as it was for the next
    // attempt. A retaining end keeps the entry as well, but clears changes: the work that follows
    // is counted from nothing.
    if (!r) {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!retaining) transactions().erase(handle);
        else if (const auto it = transactions().find(handle); it != transactions().end()) it->second.changes = false;
    }
    if (depth.watched()) {
        Engine_Call call;
        call.kind = kind;
        // From the copy taken before the call, since the entry is erased or cleared by now.
        call.changes = t.changes;
        call.retaining = retaining;
        call.failed = r != 0;
        count.into(call);
        tell(call);
    }
    return r;
}

// A statement run: told with its reads.
template <typename Run>
ISC_STATUS ranStatement(const Call_Depth& depth, isc_db_handle db, isc_tr_handle* tr, const QString& sql, int type,
                        Run run)
{
    if (!depth.watched()) return run();
    Engine_Call call;
    call.kind = Engine_Call::Kind::Statement;
    call.sql = sql;
    classify(call, type);
    // Made after the text has been classified, directly before the run, so that neither the time
    // nor the reads include the preparation.
    Read_Count count(db);
    const ISC_STATUS r = run();
    call.failed = r != 0;
    count.into(call);
    // Marked after a failed statement too. It comes after the run, so the handle is looked at as
    // the statement left it, and before the watches are told.
    if (call.changes && tr && *tr) markChanges(*tr);
    tell(call);
    return r;
}

// Anchors this library for In_Place.
void anchor() {}

} // namespace

// Joins the end of the thread's list, so several watches living at once are told in the order they
// were made.
Engine_Call_Watch::Engine_Call_Watch(Watch w, Reads r) : watch(std::move(w)), reads(r) { t_watches.push_back(this); }

Engine_Call_Watch::~Engine_Call_Watch() { std::erase(t_watches, this); }

bool Engine_Call_Watch::In_Place()
{
    Dl_info ours{};
    // The address of a function that no other library can replace gives this library's load base,
    // against which the names below are compared.
    if (!dladdr(reinterpret_cast<void*>(&anchor), &ours)) return false;
    for (const char* name : {"isc_dsql_allocate_statement", "isc_dsql_prepare", "isc_dsql_execute", "isc_dsql_execute2",
                             "isc_dsql_execute_immediate", "isc_dsql_exec_immed2", "isc_dsql_fetch",
                             "isc_dsql_free_statement", "isc_start_transaction", "isc_start_multiple",
                             "isc_commit_transaction", "isc_commit_retaining", "isc_rollback_transaction",
                             "isc_rollback_retaining", "isc_attach_database", "isc_detach_database"}) {
        Dl_info found{};
        // The default search gives the definition that comes first in the process's order. It must
        // lie in this library; a single name found elsewhere, or not at all, makes the answer
        // false.
        void* const f = dlsym(RTLD_DEFAULT, name);
        if (!f || !dladdr(f, &found) || found.dli_fbase != ours.dli_fbase) return false;
    }
    return true;
}

// C linkage gives the plain name the client's callers are linked against, and default visibility
// exports it even from a library built with hidden symbols. Without either, calls from other
// libraries would go past these functions.
#define ENGINE_ENTRY extern "C" __attribute__((visibility("default"))) ISC_STATUS

namespace {
// A statement handle made on an attachment: kept with it.
ISC_STATUS allocated(ISC_STATUS r, isc_db_handle* db, isc_stmt_handle* stmt)
{
    // The client has run by the time this body starts, as its result is an argument here, so *stmt
    // already holds the new handle. The text stays empty until the statement is prepared, and an
    // entry left under the same handle value is replaced.
    if (!r && db && stmt) {
        std::lock_guard<std::mutex> hold(g_lock);
        statements()[*stmt] = Statement_Info{*db, {}};
    }
    return r;
}

// An attachment opened or closed: told with its time.
template <typename Run>
ISC_STATUS attachmentCall(Engine_Call::Kind kind, Run run)
{
    const Call_Depth depth;
    // Without an attachment this keeps the time alone: before an attach there are no counters to
    // read yet, and after a detach there are none left.
    Read_Count count(0);
    const ISC_STATUS r = run();
    if (depth.watched()) {
        Engine_Call call;
        call.kind = kind;
        call.failed = r != 0;
        count.into(call);
        tell(call);
    }
    return r;
}
} // namespace

ENGINE_ENTRY isc_dsql_allocate_statement(ISC_STATUS* status, isc_db_handle* db, isc_stmt_handle* stmt)
{
    CLIENT(isc_dsql_allocate_statement);
    // An allocation is not told to the watches, but the depth is still raised, so that entry
    // points the client may call from inside it are not told either.
    const Call_Depth depth;
    return allocated(client(status, db, stmt), db, stmt);
}

ENGINE_ENTRY isc_dsql_alloc_statement2(ISC_STATUS* status, isc_db_handle* db, isc_stmt_handle* stmt)
{
    CLIENT(isc_dsql_alloc_statement2);
    const Call_Depth depth;
    return allocated(client(status, db, stmt), db, stmt);
}

ENGINE_ENTRY isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short length,
                              const ISC_SCHAR* sql, unsigned short dialect, XSQLDA* out)
{
    CLIENT(isc_dsql_prepare);
    const Call_Depth depth;
    const ISC_STATUS r = client(status, tr, stmt, length, sql, dialect, out);
    // A length of 0 means that the text ends at its null byte. A failed prepare leaves the earlier
    // text in place; a new one on the same handle replaces the text and keeps the attachment.
    if (!r && stmt && sql) {
        std::lock_guard<std::mutex> hold(g_lock);
        statements()[*stmt].sql = length ? QByteArray(sql, length) : QByteArray(sql);
    }
    return r;
}

ENGINE_ENTRY isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* stmt, unsigned short option)
{
    CLIENT(isc_dsql_free_statement);
    const Call_Depth depth;
    // Read before the call, since the client clears the handle when it drops the statement.
    const isc_stmt_handle handle = stmt ? *stmt : 0;
    const ISC_STATUS r = client(status, stmt, option);
    // The option is a set of bits. Closing the cursor alone leaves the entry, because the
    // statement stays prepared and can be run again under the same text.
    if (option & DSQL_drop) {
        std::lock_guard<std::mutex> hold(g_lock);
        statements().erase(handle);
    }
    return r;
}

ENGINE_ENTRY isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short dialect,
                              const XSQLDA* in)
{
    CLIENT(isc_dsql_execute);
    const Call_Depth depth;
    if (!depth.watched() || !stmt) return client(status, tr, stmt, dialect, in);
    const Statement_Info s = statementOf(*stmt);
    // The type is asked for while the arguments are worked out, so that this extra call to the
    // client is over before ranStatement() starts its readings and its clock.
    return ranStatement(depth, s.db, tr, QString::fromUtf8(s.sql), statementType(*stmt),
                        [&] { return client(status, tr, stmt, dialect, in); });
}

ENGINE_ENTRY isc_dsql_execute2(ISC_STATUS* status, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short dialect,
                               const XSQLDA* in, const XSQLDA* out)
{
    CLIENT(isc_dsql_execute2);
    const Call_Depth depth;
    if (!depth.watched() || !stmt) return client(status, tr, stmt, dialect, in, out);
    const Statement_Info s = statementOf(*stmt);
    return ranStatement(depth, s.db, tr, QString::fromUtf8(s.sql), statementType(*stmt),
                        [&] { return client(status, tr, stmt, dialect, in, out); });
}

ENGINE_ENTRY isc_dsql_execute_immediate(ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr, unsigned short length,
                                        const ISC_SCHAR* sql, unsigned short dialect, const XSQLDA* in)
{
    CLIENT(isc_dsql_execute_immediate);
    const Call_Depth depth;
    if (!depth.watched() || !sql) return client(status, db, tr, length, sql, dialect, in);
    // Type 0, because there is no prepared statement to ask the engine about; classify() then goes
    // by the text. A length of 0 again means a text ended by its null byte.
    return ranStatement(depth, db ? *db : 0, tr, length ? QString::fromUtf8(sql, length) : QString::fromUtf8(sql), 0,
                        [&] { return client(status, db, tr, length, sql, dialect, in); });
}

ENGINE_ENTRY isc_dsql_exec_immed2(ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr, unsigned short length,
                                  const ISC_SCHAR* sql, unsigned short dialect, const XSQLDA* in, const XSQLDA* out)
{
    CLIENT(isc_dsql_exec_immed2);
    const Call_Depth depth;
    if (!depth.watched() || !sql) return client(status, db, tr, length, sql, dialect, in, out);
    return ranStatement(depth, db ? *db : 0, tr, length ? QString::fromUtf8(sql, length) : QString::fromUtf8(sql), 0,
                        [&] { return client(status, db, tr, length, sql, dialect, in, out); });
}

ENGINE_ENTRY isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* stmt, unsigned short dialect, const XSQLDA* out)
{
    CLIENT(isc_dsql_fetch);
    const Call_Depth depth;
    if (!depth.watched() || !stmt) return client(status, stmt, dialect, out);
    const Statement_Info s = statementOf(*stmt);
    Engine_Call call;
    call.kind = Engine_Call::Kind::Fetch;
    call.sql = QString::fromUtf8(s.sql);
    // A query's records are mostly read as its rows are fetched, so the reads of one statement are
    // spread over its execute and its fetches, and a watch has to add them up.
    Read_Count count(s.db);
    const ISC_STATUS r = client(status, stmt, dialect, out);
    call.row = r == 0;
    // The client answers 100 when the rows have ended: no row came, yet nothing failed.
    call.failed = r != 0 && r != 100;
    count.into(call);
    tell(call);
    return r;
}

ENGINE_ENTRY isc_start_multiple(ISC_STATUS* status, isc_tr_handle* tr, short count, void* vector)
{
    CLIENT(isc_start_multiple);
    const Call_Depth depth;
    // The vector's entries: the attachment, the parameters' length, the
    // parameters.
    struct Entry {
        // The entries belong to the caller and are read through this struct, so its members must
        // keep the order and sizes of the client's own vector.
        isc_db_handle* db;
        long length;
        const ISC_SCHAR* tpb;
    };
    const Entry* first = count > 0 ? static_cast<const Entry*>(vector) : nullptr;
    isc_db_handle* const db = first ? first->db : nullptr;
    Read_Count reads(depth.watched() && db ? *db : 0);
    const ISC_STATUS r = client(status, tr, count, vector);
    // The mask keeps the length's low 31 bits: it can then not be negative as an int, and the
    // upper half of an eight-byte long has no effect on it.
    return started(r, depth, tr, db, first ? first->tpb : nullptr, first ? int(first->length & 0x7fffffff) : 0, &reads);
}

extern "C" __attribute__((visibility("default"))) ISC_STATUS isc_start_transaction(ISC_STATUS* status, isc_tr_handle* tr,
                                                                                   short count, ...)
{
    CLIENT(isc_start_transaction);
    const Call_Depth depth;
    // Handed on as given: an attachment, the parameters' length and the
    // parameters for each of count attachments (the program starts its
    // transactions on one).
    struct Part {
        isc_db_handle* db = nullptr;
        int length = 0;
        const ISC_SCHAR* tpb = nullptr;
    };
    // At least one part, so that parts[0] exists whatever the count; an unfilled part has null
    // pointers and length 0.
    std::vector<Part> parts(size_t(std::max<short>(count, 1)));
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        parts[size_t(i)].db = va_arg(args, isc_db_handle*);
        parts[size_t(i)].length = va_arg(args, int);
        parts[size_t(i)].tpb = va_arg(args, const ISC_SCHAR*);
    }
    va_end(args);
    if (count < 1 || count > 4) {
        // Over more attachments: the client's vector form, which takes the
        // same three things for each.
        struct Entry {
            isc_db_handle* db;
            long length;
            const ISC_SCHAR* tpb;
        };
        std::vector<Entry> vector;
        for (const Part& p : parts) vector.push_back(Entry{p.db, p.length, p.tpb});
        return isc_start_multiple(status, tr, count, vector.data());
    }
    Read_Count reads(depth.watched() && parts[0].db ? *parts[0].db : 0);
    ISC_STATUS r = 0;
    const Part* p = parts.data();
    // The number of arguments in a C++ call is fixed when it is compiled, so a call of varying
    // length cannot be passed on as it came; each count from 1 to 4 is written out.
    switch (count) {
    case 1: r = client(status, tr, count, p[0].db, p[0].length, p[0].tpb); break;
    case 2: r = client(status, tr, count, p[0].db, p[0].length, p[0].tpb, p[1].db, p[1].length, p[1].tpb); break;
    case 3:
        r = client(status, tr, count, p[0].db, p[0].length, p[0].tpb, p[1].db, p[1].length, p[1].tpb, p[2].db, p[2].length,
                   p[2].tpb);
        break;
    default:
        r = client(status, tr, count, p[0].db, p[0].length, p[0].tpb, p[1].db, p[1].length, p[1].tpb, p[2].db, p[2].length,
                   p[2].tpb, p[3].db, p[3].length, p[3].tpb);
        break;
    }
    return started(r, depth, tr, parts[0].db, parts[0].tpb, parts[0].length, &reads);
}

ENGINE_ENTRY isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* tr)
{
    CLIENT(isc_commit_transaction);
    return ended(status, tr, Engine_Call::Kind::Commit, false, client);
}

ENGINE_ENTRY isc_commit_retaining(ISC_STATUS* status, isc_tr_handle* tr)
{
    CLIENT(isc_commit_retaining);
    // Retaining is true here: the client keeps the handle valid, so the map's entry has to outlive
    // the call.
    return ended(status, tr, Engine_Call::Kind::Commit, true, client);
}

ENGINE_ENTRY isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* tr)
{
    CLIENT(isc_rollback_transaction);
    return ended(status, tr, Engine_Call::Kind::Rollback, false, client);
}

ENGINE_ENTRY isc_rollback_retaining(ISC_STATUS* status, isc_tr_handle* tr)
{
    CLIENT(isc_rollback_retaining);
    return ended(status, tr, Engine_Call::Kind::Rollback, true, client);
}

ENGINE_ENTRY isc_attach_database(ISC_STATUS* status, short length, const ISC_SCHAR* name, isc_db_handle* db, short dpbLength,
                                 const ISC_SCHAR* dpb)
{
    CLIENT(isc_attach_database);
    return attachmentCall(Engine_Call::Kind::Attach, [&] { return client(status, length, name, db, dpbLength, dpb); });
}

ENGINE_ENTRY isc_detach_database(ISC_STATUS* status, isc_db_handle* db)
{
    CLIENT(isc_detach_database);
    return attachmentCall(Engine_Call::Kind::Detach, [&] { return client(status, db); });
}
