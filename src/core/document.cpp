#include "core/document.h"

#include "core/db_helpers.h"
#include "core/fb_status.h"
#include "core/sql.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QRandomGenerator>
#include <QThread>
#include <QUuid>
#include <QtEndian>
#include <cstdlib>
#include <map>
#include <mutex>

const char* const Document_Turn_Table = "DAN_JU_PAI_DUI_BIAO";
const char* const Document_Mark_Table = "DAN_JU_BIAO_JI_BIAO";

namespace {
// Firebird's SQLCODE for isc_deadlock (335544336), isc_update_conflict
// (335544451) and a lock conflict met by a waiting transaction
// (isc_lock_conflict, 335544345): "deadlock; update conflicts with
// concurrent update".
constexpr int Sqlcode_Deadlock = -913;
// Firebird's native code of isc_deadlock, isc_lock_conflict and
// isc_update_conflict, when a driver reports the status vector's code.
constexpr qint64 Isc_Deadlock = 335544336;
constexpr qint64 Isc_Lock_Conflict = 335544345;
constexpr qint64 Isc_Update_Conflict = 335544451;

// --- the turn ------------------------------------------------------------------------------

// The statements of the turn: the row read (waiting while another writer
// holds it) and the row held.
const char* const Turn_Wait_Sql = "SELECT ID FROM DAN_JU_PAI_DUI_BIAO WHERE ID = 1";
const char* const Turn_Take_Sql = "UPDATE DAN_JU_PAI_DUI_BIAO SET ID = ID WHERE ID = 1 RETURNING ID";

// Turns held by the thread's writers: a writer that holds one never waits
// for the turn (a document written inside its write, on another connection,
// would wait for its own writer).
thread_local int t_turnsHeld = 0;

// Transaction parameters ending in the wait for the turn's lock.
QByteArray turnTpb(std::initializer_list<char> head)
{
    QByteArray tpb(head.begin(), qsizetype(head.size()));
    const qint32 seconds = qToLittleEndian(qint32(Document_Turn_Wait_Seconds));
    tpb.append(char(isc_tpb_lock_timeout));
    tpb.append(char(sizeof seconds));
    tpb.append(reinterpret_cast<const char*>(&seconds), sizeof seconds);
    return tpb;
}

// True when the engine gave up waiting for another transaction's lock (the
// turn held past the wait, or a deadlock).
bool lockRefusal(const ISC_STATUS* status)
{
    if (isc_sqlcode(status) == Sqlcode_Deadlock) return true;
    const ISC_STATUS code = status[1];
    return code == isc_lock_timeout || code == isc_lock_conflict || code == isc_deadlock || code == isc_update_conflict
           || code == isc_read_conflict;
}

bool cancelled(const ISC_STATUS* status) { return status[1] == isc_cancelled; }

// The row of the turn as a statement gives it back: its ID, or none.
class Turn_Row {
public:
    Turn_Row() : m_da(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(1))))
    {
        m_da->version = SQLDA_VERSION1;
        m_da->sqln = 1;
        m_da->sqld = 1;
        XSQLVAR& v = m_da->sqlvar[0];
        v.sqltype = SQL_LONG | 1;
        v.sqllen = sizeof m_id;
        v.sqldata = reinterpret_cast<char*>(&m_id);
        v.sqlind = &m_null;
    }
    ~Turn_Row() { std::free(m_da); }
    Turn_Row(const Turn_Row&) = delete;
    Turn_Row& operator=(const Turn_Row&) = delete;
    XSQLDA* da() { return m_da; }
    bool found() const { return m_null == 0 && m_id == 1; }
private:
    XSQLDA* m_da;
    ISC_LONG m_id = 0;
    short m_null = -1;
};

// The transaction a connection waits for the turn in, kept open while the
// connection is: read only and read committed, which holds back no cleaning
// of old row versions, and reading no older version of a row, so that a
// row another transaction holds is waited for instead of read past.
struct Turn_Waiter {
    quint64 opening = 0;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Waits in a row that lasted the longest, and no wait for the turn
    // until rest expires (after Document_Turn_Timeouts of them).
    int timeouts = 0;
    QDeadlineTimer rest{QDeadlineTimer::Forever};
    bool resting() const { return !rest.isForever() && !rest.hasExpired(); }
};

// Each connection's entry is used on that connection's thread only; the map
// is searched and changed under its lock.
std::mutex g_waitersMutex;

std::map<QString, Turn_Waiter>& waiters()
{
    // Never destroyed: connections may still close during the program's exit.
    static auto* waiters = new std::map<QString, Turn_Waiter>;
    return *waiters;
}

Turn_Waiter& waiterOf(const QString& connectionName)
{
    std::lock_guard<std::mutex> lock(g_waitersMutex);
    return waiters()[connectionName];
}

void endWaiter(Turn_Waiter& w)
{
    ISC_STATUS_ARRAY status{};
    if (w.tr && isc_commit_transaction(status, &w.tr)) isc_rollback_transaction(status, &w.tr);
    w.tr = 0;
}

// Ends the connection's waiting transaction before its attachment closes,
// and forgets the connection (connections of reads and writes off the
// window's thread come and go under new names).
void forgetWaiter(const QString& connectionName)
{
    Turn_Waiter w;
    {
        std::lock_guard<std::mutex> lock(g_waitersMutex);
        const auto it = waiters().find(connectionName);
        if (it == waiters().end()) return;
        w = it->second;
        waiters().erase(it);
    }
    endWaiter(w);
}

// The connection's waiting transaction, started when it has none; false
// when the engine refuses one.
bool startWaiter(Connection& c, Turn_Waiter& w)
{
    if (w.opening != c.openSerial()) {
        // The first wait of this opening: what was kept went with the
        // attachment of the last (its close ended it), and this one's ends
        // before its attachment closes.
        w = Turn_Waiter{};
        w.opening = c.openSerial();
        c.addCloseHook([name = c.name()] { forgetWaiter(name); });
    }
    if (w.tr) return true;
    w.db = Firebird_Attachment(c);
    static const QByteArray tpb = turnTpb({isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                           isc_tpb_no_rec_version, isc_tpb_wait});
    ISC_STATUS_ARRAY status{};
    if (isc_start_transaction(status, &w.tr, 1, &w.db, short(tpb.size()), tpb.constData())) {
        w.tr = 0;
        qWarning("the turn of document writers cannot be waited for (engine code %ld)", long(status[1]));
        return false;
    }
    return true;
}

// Waits until no other writer holds the turn (Document_Turn_Wait_Seconds at
// most). Where the turn cannot be waited for, the document goes on without
// it; a wait stopped because the program is told to end raises DbError.
void waitForTurn(Connection& c)
{
    if (t_turnsHeld > 0 || !Table_Exists(c, QLatin1String(Document_Turn_Table))) return;
    Turn_Waiter& w = waiterOf(c.name());
    if (w.opening == c.openSerial() && w.resting()) return;
    // Twice at most: a kept transaction the server no longer knows (the
    // connection was lost and made again) is started afresh.
    for (int round = 0; round < 2; ++round) {
        if (!startWaiter(c, w)) return;
        Sql_Statement_Seen(QLatin1String(Turn_Wait_Sql));
        Turn_Row row;
        ISC_STATUS_ARRAY status{};
        if (!isc_dsql_exec_immed2(status, &w.db, &w.tr, 0, Turn_Wait_Sql, SQL_DIALECT_V6, nullptr, row.da())) {
            w.timeouts = 0;
            return;
        }
        if (lockRefusal(status)) {
            qWarning("another writer held the turn of document writers for more than %d s; going on without it",
                     Document_Turn_Wait_Seconds);
            if (++w.timeouts >= Document_Turn_Timeouts) {
                w.timeouts = 0;
                w.rest = QDeadlineTimer(Document_Turn_Rest_Seconds * 1000);
            }
            return;
        }
        if (cancelled(status)) throw Firebird_Error(status);
        endWaiter(w);
        if (round == 1) qWarning("the turn of document writers cannot be read (engine code %ld)", long(status[1]));
    }
}

// The turn held by one writer from its first lost conflict until its
// document is written or given up.
class Turn_Hold {
public:
    Turn_Hold() = default;
    Turn_Hold(const Turn_Hold&) = delete;
    Turn_Hold& operator=(const Turn_Hold&) = delete;
    ~Turn_Hold() { release(); }

    // Takes the turn (waiting for another writer that holds it,
    // Document_Turn_Wait_Seconds at most); false when it is not had. A wait
    // stopped because the program is told to end raises DbError.
    bool take(Connection& c)
    {
        if (m_tr) return true;
        // Refused once (another writer held it too long): this document
        // goes on without it rather than wait that long again.
        if (m_refused || !Table_Exists(c, QLatin1String(Document_Turn_Table))) return false;
        m_db = Firebird_Attachment(c);
        static const QByteArray tpb = turnTpb({isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                               isc_tpb_rec_version, isc_tpb_wait});
        ISC_STATUS_ARRAY status{};
        if (isc_start_transaction(status, &m_tr, 1, &m_db, short(tpb.size()), tpb.constData())) {
            m_tr = 0;
            return false;
        }
        Sql_Statement_Seen(QLatin1String(Turn_Take_Sql));
        Turn_Row row;
        if (isc_dsql_exec_immed2(status, &m_db, &m_tr, 0, Turn_Take_Sql, SQL_DIALECT_V6, nullptr, row.da())) {
            end();
            if (cancelled(status)) throw Firebird_Error(status);
            m_refused = lockRefusal(status);
            if (m_refused) qWarning("the turn of document writers was not had within %d s", Document_Turn_Wait_Seconds);
            return false;
        }
        if (!row.found()) {
            // The row is missing: nothing is held.
            end();
            return false;
        }
        ++t_turnsHeld;
        m_counted = true;
        return true;
    }

    // Gives the turn back: its transaction is rolled back, the row is as it was.
    void release()
    {
        end();
        if (m_counted) --t_turnsHeld;
        m_counted = false;
    }

private:
    void end()
    {
        ISC_STATUS_ARRAY status{};
        if (m_tr) isc_rollback_transaction(status, &m_tr);
        m_tr = 0;
    }

    isc_db_handle m_db = 0;
    isc_tr_handle m_tr = 0;
    bool m_counted = false;
    bool m_refused = false;
};

} // namespace

bool Is_Update_Conflict(const DbError& e)
{
    bool ok = false;
    const qint64 code = e.nativeCode().trimmed().toLongLong(&ok);
    if (!ok) return false;
    return code == Sqlcode_Deadlock || code == Isc_Deadlock || code == Isc_Lock_Conflict || code == Isc_Update_Conflict;
}

int Document_Retry_Pause(int attempt)
{
    return 1 + int(QRandomGenerator::global()->bounded(qMin(qMax(attempt, 1), 20) * 2));
}

namespace {
std::function<void(Connection&)>& commitHook()
{
    static std::function<void(Connection&)> hook;
    return hook;
}
} // namespace

void Set_Document_Commit_Hook(std::function<void(Connection&)> hook) { commitHook() = std::move(hook); }

const QString Document_Outcome_Unknown_Text =
    QStringLiteral("保存时与数据库的连接中断了，还不能确定是否已经保存。请在数据库服务器恢复后再保存一次：已经保存的不会重复保存。");
const QString Document_Outcome_Unmarked_Text =
    QStringLiteral("保存时与数据库的连接中断了，还不能确定是否已经保存。请在数据库服务器恢复后先查看是否已经保存，没有保存的再保存一次。");
const QString Document_Pending_Text =
    QStringLiteral("上一次保存还没有结束，还不能确定是否已经保存，请稍后再保存一次。");

bool Attachment_Still_Known(Connection& c, qint64 attachment)
{
    if (attachment <= 0) return false;
    return Sql_Value(c, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID = ?"), {attachment})
               .toInt()
           > 0;
}

Document_Mark Document_Mark::New()
{
    Document_Mark m;
    // Version 4: 122 bits from the system's random source.
    m.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return m;
}

namespace {

// The statements of the marks: the mark is kept as the engine's 16 bytes,
// given and compared as its UUID text.
const char* const Mark_Look_Sql = "select coalesce(DAN_HAO, 0) from DAN_JU_BIAO_JI_BIAO where BIAO_JI = CHAR_TO_UUID(?)";
const char* const Mark_Write_Sql =
    "insert into DAN_JU_BIAO_JI_BIAO (BIAO_JI, DAN_HAO, SHI_JIAN) values (CHAR_TO_UUID(?), ?, CURRENT_TIMESTAMP)";

// The mark's row written by a transaction that committed after this one
// looked (the earlier commit of the same document, ending late).
struct Mark_Taken {};

// Firebird's SQLCODE of a duplicate in a unique key or index.
constexpr int Sqlcode_Duplicate = -803;

bool isDuplicate(const DbError& e)
{
    bool ok = false;
    const int code = e.nativeCode().trimmed().toInt(&ok);
    return ok && code == Sqlcode_Duplicate;
}

bool keepsMarks(Connection& c) { return Table_Exists(c, QLatin1String(Document_Mark_Table)); }

// The one transaction (see the header); mark: the document's, or null.
Document_Write writeDocument(Connection& c, const std::function<void(int attempt)>& write, const Document_Mark* mark)
{
    if (c.inTransaction()) throw DbError(QStringLiteral("事务已经开始。"));
    // A link lost since the last statement is made again first.
    c.reconnectIfLost();
    // A writer that lost a conflict and writes its document again goes first.
    waitForTurn(c);
    Turn_Hold turn;
    bool rerunAfterLoss = false;
    for (int attempt = 1;; ++attempt) {
        bool committing = false;
        c.begin();
        // Asked before the commit (once an opening): once the link is lost
        // it cannot be.
        const qint64 attachment = c.attachmentId();
        try {
            write(attempt);
            committing = true;
            if (commitHook()) commitHook()(c);
            c.commit();
            if (attempt > 1) qInfo("document written after %d attempts", attempt);
            return Document_Write{attempt};
        } catch (const DbError& e) {
            if (c.inTransaction()) c.rollback();
            if (Is_Update_Conflict(e) && attempt < Document_Max_Attempts) {
                // The next run holds the turn: no other writer begins a
                // document until it is written. Without the turn, a pause.
                if (!turn.take(c)) QThread::msleep(ulong(Document_Retry_Pause(attempt)));
                continue;
            }
            if (e.connectionLost()) {
                if (committing) {
                    qWarning("the link to the database was lost while a document was committed");
                    if (mark) throw Document_Outcome_Unknown(Document_Outcome_Unknown_Text, attachment, *mark);
                    throw Document_Outcome_Unknown(Document_Outcome_Unmarked_Text, attachment);
                }
                if (!rerunAfterLoss && attempt < Document_Max_Attempts) {
                    // Nothing was committed: the whole document once more on
                    // a new attachment (the turn held went with the old one).
                    rerunAfterLoss = true;
                    turn.release();
                    c.reconnectIfLost();
                    continue;
                }
            }
            throw;
        } catch (...) {
            if (c.inTransaction()) c.rollback();
            throw;
        }
    }
}

} // namespace

namespace {

// Runs one whole write (run) again while it meets a number stored already
// (core/document.h, "Numbers met stored").
template <class Run>
Document_Write renumbering(Connection& c, const Document_Mark* mark,
                           const std::function<void(const Document_Number_Kind&)>& numbersTaken, Run run)
{
    for (int round = 1;; ++round) {
        try {
            return run();
        } catch (const Document_Outcome_Unknown&) {
            throw;
        } catch (const Document_Pending&) {
            throw;
        } catch (const DbError& e) {
            const std::optional<Document_Number_Kind> kind = Document_Numbers::Taken_Kind(e);
            if (!kind) throw;
            if (c.inTransaction() || !Generator_Exists(c, QStringLiteral("S_%1_ID").arg(kind->generator))) {
                qWarning("database error %s: %s", qPrintable(e.nativeCode()), qPrintable(Loggable_Engine_Text(e.detail(), e.statement())));
                throw;
            }
            // Stored by an earlier commit of this document that ended after
            // the run looked for its mark: stored once, under its own number.
            if (mark && !mark->isNull()) {
                if (const std::optional<qint64> stored = Stored_Document_Mark(c, *mark)) {
                    Document_Write w{round};
                    w.storedBefore = true;
                    w.reference = *stored;
                    return w;
                }
            }
            if (round >= Document_Renumber_Rounds) {
                qWarning("a number of S_%s_ID was met stored again and again: the document is not stored",
                         qPrintable(kind->generator));
                throw DbError(Document_Numbers::Numbers_Clash_Text);
            }
            const qint64 past = Document_Numbers::Move_Past_Stored(c, *kind);
            if (numbersTaken) numbersTaken(*kind);
            qWarning("a number of S_%s_ID the document wrote is stored already: written again with numbers after %lld",
                     qPrintable(kind->generator), past);
        }
    }
}

} // namespace

Document_Write Write_Document(Connection& c, const std::function<void(int attempt)>& write)
{
    return renumbering(c, nullptr, {}, [&] { return writeDocument(c, write, nullptr); });
}

Document_Write Write_Document(Connection& c, const std::function<void()>& write)
{
    return Write_Document(c, std::function<void(int)>([&](int) { write(); }));
}

std::optional<qint64> Stored_Document_Mark(Connection& c, const Document_Mark& mark)
{
    if (mark.isNull() || !keepsMarks(c)) return std::nullopt;
    const QVariant stored = Sql_Value(c, QLatin1String(Mark_Look_Sql), {mark.id});
    if (!stored.isValid()) return std::nullopt;
    return stored.toLongLong();
}

Document_Write Write_Document(Connection& c, const Document_Mark& mark, const std::function<qint64(int attempt)>& write)
{
    return Write_Document(c, mark, write, {});
}

namespace {

Document_Write markedWrite(Connection& c, const Document_Mark& mark, const std::function<qint64(int attempt)>& write)
{
    bool storedBefore = false;
    qint64 reference = 0;
    if (mark.isNull()) {
        Document_Write w = writeDocument(c, [&](int attempt) { reference = write(attempt); }, nullptr);
        w.reference = reference;
        return w;
    }
    Document_Write w;
    try {
        w = writeDocument(
            c,
            [&](int attempt) {
                storedBefore = false;
                reference = 0;
                // The earlier commit of this document may still end either
                // way while its attachment is listed: nothing is read as
                // stored or written meanwhile.
                if (mark.attachment > 0 && Attachment_Still_Known(c, mark.attachment))
                    throw Document_Pending(Document_Pending_Text);
                const bool kept = keepsMarks(c);
                if (kept) {
                    const QVariant stored = Sql_Value(c, QLatin1String(Mark_Look_Sql), {mark.id});
                    if (stored.isValid()) {
                        storedBefore = true;
                        reference = stored.toLongLong();
                        return;
                    }
                }
                reference = write(attempt);
                if (!kept) return;
                try {
                    Sql_Exec(c, QLatin1String(Mark_Write_Sql), {mark.id, reference});
                } catch (const DbError& e) {
                    // Stored by the earlier commit after this run looked.
                    if (isDuplicate(e)) throw Mark_Taken{};
                    throw;
                }
            },
            &mark);
    } catch (const Mark_Taken&) {
        const std::optional<qint64> stored = Stored_Document_Mark(c, mark);
        if (!stored) throw Document_Pending(Document_Pending_Text);
        w = Document_Write{1};
        storedBefore = true;
        reference = *stored;
    }
    w.storedBefore = storedBefore;
    w.reference = reference;
    return w;
}

} // namespace

Document_Write Write_Document(Connection& c, const Document_Mark& mark, const std::function<qint64(int attempt)>& write,
                              const std::function<void(const Document_Number_Kind&)>& numbersTaken)
{
    return renumbering(c, &mark, numbersTaken, [&] { return markedWrite(c, mark, write); });
}

Document_Write Write_Document(Connection& c, const Document_Mark& mark, const std::function<qint64()>& write)
{
    return Write_Document(c, mark, std::function<qint64(int)>([&](int) { return write(); }));
}
