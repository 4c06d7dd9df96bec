#include "core/lookup_statements.h"

#include "core/sql.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QtEndian>

#include <cstring>
#include <ibase.h>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr short Lookup_Dialect = SQL_DIALECT_V6;
constexpr short Charset_Utf8 = 4;

QString lookupStatusText(const ISC_STATUS* status)
{
    QString text;
    char buf[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buf, sizeof buf, &p)) text += QString::fromUtf8(buf) + QLatin1Char('\n');
    return text.trimmed();
}

bool lookupFailed(const ISC_STATUS* status) { return status[0] == 1 && status[1] > 0; }

[[noreturn]] void raiseLookup(const ISC_STATUS* status, const QString& sql)
{
    throw DbError::Engine(lookupStatusText(status), QString::number(isc_sqlcode(status)), sql);
}

XSQLDA* newSqlda(int columns)
{
    const int n = qMax(1, columns);
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = short(n);
    return da;
}

struct Sqlda_Free {
    void operator()(XSQLDA* da) const { std::free(da); }
};
using Sqlda_Ptr = std::unique_ptr<XSQLDA, Sqlda_Free>;

TFieldType lookupFieldType(const XSQLVAR& v)
{
    switch (v.sqltype & ~1) {
    case SQL_VARYING:
    case SQL_TEXT: return TFieldType::String;
    case SQL_SHORT:
    case SQL_LONG: return v.sqlscale < 0 ? TFieldType::Currency : TFieldType::Integer;
    case SQL_INT64: return v.sqlscale < 0 ? TFieldType::Currency : TFieldType::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return TFieldType::Float;
    case SQL_TIMESTAMP: return TFieldType::DateTime;
    case SQL_TYPE_DATE: return TFieldType::Date;
    case SQL_TYPE_TIME: return TFieldType::Time;
    case SQL_BLOB: return v.sqlsubtype == 1 ? TFieldType::Memo : TFieldType::Blob;
    case SQL_BOOLEAN: return TFieldType::Boolean;
    default: return TFieldType::String;
    }
}

// A result's column as the client described it, as the dataset defines its field.
TFieldDef describedField(const XSQLVAR& v)
{
    const TFieldType t = lookupFieldType(v);
    const QString name = QString::fromUtf8(v.aliasname, v.aliasname_length);
    return TFieldDef{name, t, t == TFieldType::String ? qMax(0, v.sqllen / 4) : 0, false};
}

// A scaled whole number as money (four decimals kept exactly).
Currency scaledMoney(qint64 raw, int scale)
{
    // Currency keeps four decimals: bring the value to scale -4.
    qint64 v = raw;
    int s = scale;
    while (s > -4) { v *= 10; --s; }
    while (s < -4) {
        // Round half away from zero on the dropped digit.
        const qint64 q = v / 10, r = v % 10;
        v = q + (r >= 5 ? 1 : r <= -5 ? -1 : 0);
        ++s;
    }
    return Currency::fromRaw(v);
}

// One prepared statement with its buffers.
struct Lookup_Statement {
    isc_stmt_handle handle = 0;
    Sqlda_Ptr in;
    Sqlda_Ptr out;
    std::vector<QByteArray> inData;    // one buffer per parameter
    std::vector<short> inNull;
    std::vector<short> inType;         // as described (binding changes the SQLDA)
    std::vector<short> inLength;
    std::vector<QByteArray> outData;   // one buffer per column
    std::vector<short> outNull;
    QList<TFieldDef> fields;
    QList<TFieldType> types;
    // Open in a cursor (Lookup_Cursor): no one else runs it meanwhile.
    bool busy = false;
    // Let go of by the registry while busy: the cursor drops it when done.
    bool orphaned = false;
};

void dropStatement(Lookup_Statement& s)
{
    ISC_STATUS_ARRAY status{};
    if (s.handle) isc_dsql_free_statement(status, &s.handle, DSQL_drop);
}

struct Attachment_Lookups {
    isc_db_handle db = 0;
    const QSqlDriver* driver = nullptr;
    isc_tr_handle tr = 0;
    quint64 generation = 0;
    QHash<QString, std::shared_ptr<Lookup_Statement>> statements;

    void release()
    {
        ISC_STATUS_ARRAY status{};
        for (auto& s : statements) {
            if (s->busy) s->orphaned = true;
            else dropStatement(*s);
        }
        statements.clear();
        if (tr) {
            isc_commit_transaction(status, &tr);
            if (lookupFailed(status)) isc_rollback_transaction(status, &tr);
            tr = 0;
        }
    }
};

// Each connection's entry is used on that connection's thread only, but
// connections of other threads (a read or a write off the window's thread)
// open and close meanwhile: the registry itself is changed and searched under
// its lock, and an entry stays where it is while others come and go.
std::mutex g_registryMutex;

std::map<QString, Attachment_Lookups>& lookupRegistry()
{
    // Never destroyed: connections may still close during the program's exit.
    static auto* registry = new std::map<QString, Attachment_Lookups>;
    return *registry;
}

isc_db_handle attachmentOf(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The driver hands its attachment handle over as a plain number.
    if (!h.isValid() || h.metaType().sizeOf() != qsizetype(sizeof(isc_db_handle))) return 0;
    return *static_cast<const isc_db_handle*>(h.constData());
}

Attachment_Lookups& lookupsFor(Connection& c)
{
    const QSqlDatabase db = c.database();
    const isc_db_handle handle = attachmentOf(db);
    if (!handle) throw DbError(QStringLiteral("数据库没有连接。"));
    Attachment_Lookups& a = [&]() -> Attachment_Lookups& {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        return lookupRegistry()[c.name()];
    }();
    const quint64 generation = Sql_Schema_Generation();
    if (a.db != handle || a.driver != db.driver() || a.generation != generation) {
        // Another opening of the connection: its statements went with the
        // old attachment. Definitions changed: prepare again.
        if (a.db == handle && a.driver == db.driver()) a.release();
        for (auto& s : a.statements) s->orphaned = true;
        a.statements.clear();
        a.tr = 0;
        a.db = handle;
        a.driver = db.driver();
        a.generation = generation;
    }
    if (!a.tr) {
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_nowait};
        ISC_STATUS_ARRAY status{};
        if (isc_start_transaction(status, &a.tr, 1, &a.db, short(sizeof tpb), tpb))
            raiseLookup(status, QStringLiteral("start transaction"));
    }
    return a;
}

std::shared_ptr<Lookup_Statement> prepareStatement(isc_db_handle& db, isc_tr_handle& tr, const QString& sql);

// The statement of a text, prepared when the registry has none that is free;
// one open in a cursor is left to it (see Lookup_Statement::orphaned).
std::shared_ptr<Lookup_Statement> prepareLookup(Attachment_Lookups& a, const QString& sql)
{
    const auto found = a.statements.constFind(sql);
    if (found != a.statements.constEnd()) {
        if (!(*found)->busy) return *found;
        (*found)->orphaned = true;
        a.statements.erase(found);
    }
    std::shared_ptr<Lookup_Statement> s = prepareStatement(a.db, a.tr, sql);
    a.statements.insert(sql, s);
    return s;
}

// A statement prepared on the attachment in the transaction, with its
// buffers (not kept anywhere: the caller drops it).
std::shared_ptr<Lookup_Statement> prepareStatement(isc_db_handle& db, isc_tr_handle& tr, const QString& sql)
{
    auto s = std::make_shared<Lookup_Statement>();
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_allocate_statement(status, &db, &s->handle)) raiseLookup(status, sql);
    struct Drop_On_Failure {
        Lookup_Statement* s;
        ~Drop_On_Failure()
        {
            if (!s) return;
            ISC_STATUS_ARRAY st{};
            isc_dsql_free_statement(st, &s->handle, DSQL_drop);
        }
    } guard{s.get()};
    const QByteArray text = sql.toUtf8();
    s->out.reset(newSqlda(32));
    if (isc_dsql_prepare(status, &tr, &s->handle, 0, text.constData(), Lookup_Dialect, s->out.get()))
        raiseLookup(status, sql);
    if (s->out->sqld > s->out->sqln) {
        s->out.reset(newSqlda(s->out->sqld));
        if (isc_dsql_describe(status, &s->handle, Lookup_Dialect, s->out.get())) raiseLookup(status, sql);
    }
    s->in.reset(newSqlda(8));
    if (isc_dsql_describe_bind(status, &s->handle, Lookup_Dialect, s->in.get())) raiseLookup(status, sql);
    if (s->in->sqld > s->in->sqln) {
        s->in.reset(newSqlda(s->in->sqld));
        if (isc_dsql_describe_bind(status, &s->handle, Lookup_Dialect, s->in.get())) raiseLookup(status, sql);
    }
    s->inData.resize(size_t(s->in->sqld));
    s->inNull.assign(size_t(s->in->sqld), 0);
    for (int i = 0; i < s->in->sqld; ++i) {
        s->inType.push_back(short(s->in->sqlvar[i].sqltype & ~1));
        s->inLength.push_back(s->in->sqlvar[i].sqllen);
    }

    const int columns = s->out->sqld;
    s->outData.resize(size_t(columns));
    s->outNull.assign(size_t(columns), 0);
    for (int i = 0; i < columns; ++i) {
        XSQLVAR& v = s->out->sqlvar[i];
        const int type = v.sqltype & ~1;
        int size = v.sqllen;
        if (type == SQL_VARYING) size += int(sizeof(short));
        s->outData[size_t(i)] = QByteArray(qMax(size, 8), '\0');
        v.sqldata = s->outData[size_t(i)].data();
        v.sqltype = short(v.sqltype | 1);   // always with a null indicator
        v.sqlind = &s->outNull[size_t(i)];
        s->fields << describedField(v);
        s->types << s->fields.constLast().DataType;
    }
    guard.s = nullptr;
    return s;
}

void bindLookup(Lookup_Statement& s, const QVariantList& params)
{
    const int n = s.in->sqld;
    if (params.size() != n) {
        // The statement itself is never written out.
        qWarning("look-up parameters: %d given, %d wanted", int(params.size()), n);
        throw DbError(QStringLiteral("参数个数不对（需要 %1 个，给了 %2 个）。").arg(n).arg(params.size()));
    }
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = s.in->sqlvar[i];
        const QVariant& p = params[i];
        QByteArray& buf = s.inData[size_t(i)];
        v.sqlind = &s.inNull[size_t(i)];
        if (!p.isValid() || p.isNull()) {
            s.inNull[size_t(i)] = -1;
            v.sqltype = short((v.sqltype & ~1) | 1);
            continue;
        }
        s.inNull[size_t(i)] = 0;
        const int id = p.metaType().id();
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::Short) {
            const qint64 value = p.toLongLong();
            buf = QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
            v.sqltype = SQL_INT64 | 1;
            v.sqlscale = 0;
            v.sqlsubtype = 0;
            v.sqllen = short(sizeof value);
        } else {
            // A time stamp as the engine reads one (QDateTime's own text has
            // a 'T' the engine refuses); anything else as its text.
            QByteArray text = id == QMetaType::QDateTime ? p.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8()
                            : id == QMetaType::QTime     ? p.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8()
                                                         : p.toString().toUtf8();
            // As the driver does: text longer than the parameter is cut (at
            // a character's start).
            const short type = s.inType[size_t(i)];
            const int room = type == SQL_VARYING || type == SQL_TEXT ? s.inLength[size_t(i)] : 32767;
            if (text.size() > room) {
                int cut = room;
                while (cut > 0 && (uchar(text[cut]) & 0xC0) == 0x80) --cut;
                text.truncate(cut);
            }
            buf = text;
            v.sqltype = SQL_TEXT | 1;
            v.sqlscale = 0;
            v.sqlsubtype = Charset_Utf8;
            v.sqllen = short(text.size());
        }
        v.sqldata = buf.data();
    }
}

// The blob's length in bytes as the engine keeps it (-1 when it cannot tell).
qint64 blobLength(isc_blob_handle& blob)
{
    const char items[] = {isc_info_blob_total_length};
    char info[32] = {};
    ISC_STATUS_ARRAY status{};
    if (isc_blob_info(status, &blob, short(sizeof items), items, short(sizeof info), info)) return -1;
    const char* p = info;
    const char* const end = info + sizeof info;
    while (p + 3 <= end && *p != isc_info_end) {
        const char item = *p++;
        const short length = short(isc_vax_integer(p, 2));
        p += 2;
        if (length < 0 || p + length > end) return -1;
        if (item == isc_info_blob_total_length) return isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(p), length);
        p += length;
    }
    return -1;
}

// How many characters (UTF-16 units, as QString::fromUtf8 makes them) the
// UTF-8 bytes give: one for each byte that starts a character, two for one
// that starts a character beyond the first plane.
qint64 utf16Units(const char* bytes, int count)
{
    qint64 units = 0;
    for (int i = 0; i < count; ++i) {
        const uchar b = uchar(bytes[i]);
        if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

// A blob's value; with room (not negative) no more than would take room
// bytes held (Held_Value_Bytes): measured by its length before a byte is
// read (a text needs at least a character for every three bytes) and as
// its pieces come. *over tells when it would not fit (nothing returned).
QVariant readBlob(isc_db_handle db, isc_tr_handle tr, ISC_QUAD id, bool text, const QString& sql, qint64 room = -1,
                  bool* over = nullptr)
{
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    if (isc_open_blob2(status, &db, &tr, &blob, &id, 0, nullptr)) raiseLookup(status, sql);
    struct Close_Blob {
        isc_blob_handle* blob;
        ~Close_Blob()
        {
            ISC_STATUS_ARRAY st{};
            if (*blob) isc_close_blob(st, blob);
        }
    } closing{&blob};
    const qint64 length = blobLength(blob);
    if (room >= 0 && length >= 0) {
        const qint64 least = 24 + (text ? 2 * ((length + 2) / 3) : length);
        if (least > room) {
            if (over) *over = true;
            return QVariant();
        }
    }
    QByteArray bytes;
    if (length > 0) bytes.reserve(qsizetype(room >= 0 ? qMin(length, room) : length));
    qint64 held = 24;
    char segment[32768];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof segment, segment);
        if (rc == isc_segstr_eof) break;
        if (rc && rc != isc_segment) raiseLookup(status, sql);
        held += text ? 2 * utf16Units(segment, got) : got;
        if (room >= 0 && held > room) {
            if (over) *over = true;
            return QVariant();
        }
        bytes.append(segment, got);
    }
    if (text) return QString::fromUtf8(bytes);
    return bytes;
}

QVariant readColumn(isc_db_handle db, isc_tr_handle tr, const XSQLVAR& v, TFieldType t, const QString& sql,
                    qint64 room = -1, bool* over = nullptr)
{
    if (*v.sqlind < 0) return QVariant();
    const char* d = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_VARYING: {
        short len = 0;
        std::memcpy(&len, d, sizeof len);
        if (v.sqlsubtype == 1) return QByteArray(d + sizeof len, len);   // octets
        return QString::fromUtf8(d + sizeof len, len);
    }
    case SQL_TEXT:
        if (v.sqlsubtype == 1) return QByteArray(d, v.sqllen);
        return QString::fromUtf8(d, v.sqllen);
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, d, sizeof x);
        return t == TFieldType::Currency ? QVariant::fromValue(scaledMoney(x, v.sqlscale)) : QVariant(int(x));
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, d, sizeof x);
        return t == TFieldType::Currency ? QVariant::fromValue(scaledMoney(x, v.sqlscale)) : QVariant(int(x));
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, d, sizeof x);
        return t == TFieldType::Currency ? QVariant::fromValue(scaledMoney(x, v.sqlscale)) : QVariant(qlonglong(x));
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, d, sizeof x);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, d, sizeof x);
        return x;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, d, sizeof ts);
        struct tm tm {};
        isc_decode_timestamp(&ts, &tm);
        const int ms = int((ts.timestamp_time % 10000) / 10);
        return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                         QTime(tm.tm_hour, tm.tm_min, tm.tm_sec, ms));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, d, sizeof x);
        struct tm tm {};
        isc_decode_sql_date(&x, &tm);
        return QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, d, sizeof x);
        struct tm tm {};
        isc_decode_sql_time(&x, &tm);
        return QTime(tm.tm_hour, tm.tm_min, tm.tm_sec, int((x % 10000) / 10));
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, d, sizeof id);
        return readBlob(db, tr, id, t == TFieldType::Memo, sql, room, over);
    }
    case SQL_BOOLEAN: return *reinterpret_cast<const unsigned char*>(d) != 0;
    default: return QVariant();
    }
}

// The values of the row fetched; with room (not negative) none that would
// take the row past room bytes held (Held_Bytes): false when one would, the
// rest of the row left unread.
bool readRow(isc_db_handle db, isc_tr_handle tr, const Lookup_Statement& s, const QString& sql, qint64 room,
             QVariantList& row)
{
    row.clear();
    row.reserve(s.out->sqld);
    const bool bounded = room >= 0;
    if (bounded) {
        room -= Held_Row_Bytes(s.out->sqld);
        if (room < 0) return false;
    }
    for (int i = 0; i < s.out->sqld; ++i) {
        bool over = false;
        QVariant value = readColumn(db, tr, s.out->sqlvar[i], s.types[i], sql, bounded ? room : -1, &over);
        if (over) return false;
        if (bounded) {
            room -= Held_Value_Bytes(value);
            if (room < 0) return false;
        }
        row << std::move(value);
    }
    return true;
}

Lookup_Rows fetchRows(isc_db_handle db, isc_tr_handle tr, Lookup_Statement& s, const QString& sql, int maxRows,
                      qint64 maxBytes = -1, Held_Cut* cut = nullptr, const Row_Arrived& arrived = {});

Lookup_Rows runLookupOnce(Connection& c, const QString& sql, const QVariantList& params, int maxRows)
{
    Attachment_Lookups& a = lookupsFor(c);
    const std::shared_ptr<Lookup_Statement> s = prepareLookup(a, sql);
    bindLookup(*s, params);
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_execute(status, &a.tr, &s->handle, Lookup_Dialect, s->in->sqld ? s->in.get() : nullptr))
        raiseLookup(status, sql);
    struct Close_Cursor {
        isc_stmt_handle* h;
        bool open;
        ~Close_Cursor()
        {
            if (!open) return;
            ISC_STATUS_ARRAY st{};
            isc_dsql_free_statement(st, h, DSQL_close);
        }
    } cursor{&s->handle, s->out->sqld > 0};
    return fetchRows(a.db, a.tr, *s, sql, maxRows);
}

// Reads the rows of an executed statement, at most maxRows (all when
// negative) and none that would take the values read past maxBytes (no
// bound when negative); *cut tells whether rows were left unread and why.
Lookup_Rows fetchRows(isc_db_handle db, isc_tr_handle tr, Lookup_Statement& s, const QString& sql, int maxRows,
                      qint64 maxBytes, Held_Cut* cut, const Row_Arrived& arrived)
{
    Lookup_Rows result;
    result.fields = s.fields;
    if (cut) *cut = Held_Cut::None;
    if (!s.out->sqld) return result;
    ISC_STATUS_ARRAY status{};
    qint64 bytes = 0;
    qint64 rows = 0;
    for (;;) {
        const ISC_STATUS rc = isc_dsql_fetch(status, &s.handle, Lookup_Dialect, s.out.get());
        if (rc == 100) break;
        if (rc) raiseLookup(status, sql);
        if (maxRows >= 0 && rows >= maxRows) {
            if (cut) *cut = Held_Cut::Rows;
            break;
        }
        QVariantList row;
        if (!readRow(db, tr, s, sql, maxBytes < 0 ? -1 : maxBytes - bytes, row)) {
            if (cut) *cut = Held_Cut::Bytes;
            break;
        }
        if (maxBytes >= 0) bytes += Held_Bytes(row);
        ++rows;
        if (arrived) arrived(result.fields, std::move(row));
        else result.rows << std::move(row);
    }
    return result;
}

} // namespace

struct Lookup_Cursor::State {
    QString sql;
    std::shared_ptr<Lookup_Statement> statement;
    QList<TFieldDef> fields;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    bool open = false;   // the statement's cursor
    bool keep = true;    // the statement is kept prepared on the connection

    // Closes the statement's cursor, ends the transaction and hands the
    // statement back (or drops it when the registry let go of it, or it was
    // the cursor's own).
    void finish()
    {
        ISC_STATUS_ARRAY status{};
        if (statement) {
            if (open) isc_dsql_free_statement(status, &statement->handle, DSQL_close);
            open = false;
            statement->busy = false;
            if (statement->orphaned || !keep) dropStatement(*statement);
            statement.reset();
        }
        if (tr) {
            isc_commit_transaction(status, &tr);
            if (lookupFailed(status)) isc_rollback_transaction(status, &tr);
            tr = 0;
        }
    }

    void start(Connection& c, const QVariantList& params)
    {
        if (!keep) {
            startOwn(c, params);
            return;
        }
        Attachment_Lookups& a = lookupsFor(c);
        statement = prepareLookup(a, sql);
        statement->busy = true;
        fields = statement->fields;
        db = a.db;
        // A snapshot of its own, as a list read through the driver has: the
        // rows read later are of the same moment as the first.
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};
        ISC_STATUS_ARRAY status{};
        if (isc_start_transaction(status, &tr, 1, &db, short(sizeof tpb), tpb)) raiseLookup(status, sql);
        bindLookup(*statement, params);
        if (isc_dsql_execute(status, &tr, &statement->handle, Lookup_Dialect,
                             statement->in->sqld ? statement->in.get() : nullptr))
            raiseLookup(status, sql);
        open = statement->out->sqld > 0;
    }

    // A statement of the cursor's own, run as the driver runs one.
    void startOwn(Connection& c, const QVariantList& params)
    {
        db = attachmentOf(c.database());
        if (!db) throw DbError(QStringLiteral("数据库没有连接。"));
        static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
        ISC_STATUS_ARRAY status{};
        if (isc_start_transaction(status, &tr, 1, &db, short(sizeof tpb), tpb)) raiseLookup(status, sql);
        statement = prepareStatement(db, tr, sql);
        statement->busy = true;
        fields = statement->fields;
        bindLookup(*statement, params);
        if (isc_dsql_execute(status, &tr, &statement->handle, Lookup_Dialect,
                             statement->in->sqld ? statement->in.get() : nullptr))
            raiseLookup(status, sql);
        open = statement->out->sqld > 0;
    }
};

Lookup_Cursor::Lookup_Cursor(Connection& c, const QString& sql, const QVariantList& params, bool keepPrepared)
    : d(std::make_unique<State>())
{
    c.reconnectIfLost();
    if (!c.isConnected()) throw DbError(QStringLiteral("数据库没有连接。"));
    d->sql = sql;
    d->keep = keepPrepared;
    if (!keepPrepared) {
        try {
            d->start(c, params);
        } catch (const DbError& e) {
            d->finish();
            // A read that found the link lost runs again on a new one.
            if (!e.connectionLost()) throw;
            c.reconnectIfLost();
            try {
                d->start(c, params);
            } catch (...) {
                d->finish();
                throw;
            }
        } catch (...) {
            d->finish();
            throw;
        }
        return;
    }
    try {
        d->start(c, params);
    } catch (const DbError& e) {
        // As Run_Lookup: once more on fresh statements (on a new
        // attachment when the link was lost).
        d->finish();
        Release_Lookups(c.name());
        if (e.connectionLost()) c.reconnectIfLost();
        try {
            d->start(c, params);
        } catch (...) {
            d->finish();
            throw;
        }
    }
}

Lookup_Cursor::~Lookup_Cursor() { d->finish(); }

const QList<TFieldDef>& Lookup_Cursor::Fields() const { return d->fields; }

bool Lookup_Cursor::Next(QVariantList& row) { return Next(row, -1, nullptr); }

bool Lookup_Cursor::Next(QVariantList& row, qint64 room, bool* over)
{
    if (over) *over = false;
    if (!d->open) return false;
    Lookup_Statement& s = *d->statement;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS rc = isc_dsql_fetch(status, &s.handle, Lookup_Dialect, s.out.get());
    if (rc == 100) {
        d->finish();
        return false;
    }
    if (rc) {
        const QString text = lookupStatusText(status);
        const QString code = QString::number(isc_sqlcode(status));
        d->finish();
        throw DbError::Engine(text, code, d->sql);
    }
    if (!readRow(d->db, d->tr, s, d->sql, room, row)) {
        row.clear();
        if (over) *over = true;
        return false;
    }
    return true;
}

void Lookup_Cursor::Close() { d->finish(); }

int Lookup_Rows::indexOf(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

Lookup_Rows Run_Lookup(Connection& c, const QString& sql, const QVariantList& params, int maxRows)
{
    Sql_Statement_Seen(sql, 0);
    c.reconnectIfLost();
    if (!c.isConnected()) throw DbError(QStringLiteral("数据库没有连接。"));
    try {
        return runLookupOnce(c, sql, params, maxRows);
    } catch (const DbError& e) {
        // A statement or transaction the server no longer knows (a lost
        // connection, definitions changed by another till): once more on
        // fresh ones, on a new attachment when the link was lost (the
        // error then says where it was tried when it cannot be made); a
        // second failure is the caller's.
        Release_Lookups(c.name());
        if (e.connectionLost()) c.reconnectIfLost();
        return runLookupOnce(c, sql, params, maxRows);
    }
}

Lookup_Rows Read_Small(Connection& c, const QString& statement, const QVariantList& params, int maxRows)
{
    // ":NAME" parameters become '?', one value each in order (as Sql_Exec
    // binds them), in both roads alike.
    const QString sql = statement.contains(QLatin1Char(':')) ? Sql_Positional(statement, [](const QString&) {}) : statement;
    if (!c.inTransaction()) return Run_Lookup(c, sql, params, maxRows);
    QSqlQuery q = Sql_Exec(c, sql, params);
    Lookup_Rows result;
    if (std::optional<QList<TFieldDef>> described = Driver_Statement_Columns(q)) {
        for (const TFieldDef& d : *described) {
            TFieldDef f;
            f.Name = d.Name;
            result.fields << f;
        }
    } else {
        const QSqlRecord names = q.record();
        for (int i = 0; i < names.count(); ++i) {
            TFieldDef f;
            f.Name = names.fieldName(i);
            result.fields << f;
        }
    }
    const int columns = int(result.fields.size());
    while ((maxRows < 0 || result.rows.size() < maxRows) && q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) row << q.value(i);
        result.rows << row;
    }
    // A fetch that fails is an error, not the end of the rows.
    if (q.lastError().isValid()) throw Db_Error(q.lastError(), sql);
    return result;
}

QSqlRecord Read_Small_Record(Connection& c, const QString& sql, const QVariantList& params)
{
    const Lookup_Rows found = Read_Small(c, sql, params, 1);
    QSqlRecord record;
    if (found.rows.isEmpty()) return record;
    const QVariantList& row = found.rows.constFirst();
    for (int i = 0; i < found.fields.size(); ++i) {
        const QVariant v = row.value(i);
        QSqlField field(found.fields[i].Name, v.metaType());
        field.setValue(v);
        record.append(field);
    }
    return record;
}

qint64 Engine_Next_Transaction(Connection& c)
{
    isc_db_handle db = attachmentOf(c.database());
    if (!db) throw DbError(QStringLiteral("数据库没有连接。"));
    const char items[] = {isc_info_next_transaction, isc_info_end};
    char buf[64] = {};
    ISC_STATUS_ARRAY status{};
    if (isc_database_info(status, &db, short(sizeof items), items, short(sizeof buf), buf))
        raiseLookup(status, QStringLiteral("isc_info_next_transaction"));
    if (buf[0] != isc_info_next_transaction) throw DbError(QStringLiteral("数据库没有回答事务号。"));
    const short length = short(isc_vax_integer(buf + 1, 2));
    return isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(buf + 3), length);
}

Lookup_Rows Run_Read_Only_Statement(Connection& c, const QString& sql, const QVariantList& params,
                                    int lockTimeoutSeconds, int maxRows, qint64 maxBytes, Held_Cut* cut,
                                    const Row_Arrived& arrived, const Read_Only_Steps& at)
{
    c.reconnectIfLost();
    if (!c.isConnected()) throw DbError(QStringLiteral("数据库没有连接。"));
    isc_db_handle db = attachmentOf(c.database());
    if (!db) throw DbError(QStringLiteral("数据库没有连接。"));
    const qint32 timeout = qToLittleEndian(qint32(qMax(1, lockTimeoutSeconds)));
    char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait, isc_tpb_lock_timeout, 4, 0, 0, 0, 0};
    std::memcpy(tpb + 6, &timeout, sizeof timeout);
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, &db, short(sizeof tpb), tpb)) raiseLookup(status, sql);
    // Whatever the statement did is undone, and nothing it read stays locked
    // or in use once the rows are here.
    struct End {
        isc_tr_handle* tr;
        std::shared_ptr<Lookup_Statement> statement;
        ~End()
        {
            ISC_STATUS_ARRAY st{};
            if (statement) dropStatement(*statement);
            isc_rollback_transaction(st, tr);
        }
    } end{&tr, {}};
    end.statement = prepareStatement(db, tr, sql);
    if (at) at(Read_Only_Step::Prepared);
    bindLookup(*end.statement, params);
    Lookup_Statement& s = *end.statement;
    if (isc_dsql_execute(status, &tr, &s.handle, Lookup_Dialect, s.in->sqld ? s.in.get() : nullptr))
        raiseLookup(status, sql);
    if (at) at(Read_Only_Step::Opened);
    return fetchRows(db, tr, s, sql, maxRows, maxBytes, cut, arrived);
}

void Release_Lookups(const QString& connectionName)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto& registry = lookupRegistry();
    const auto it = registry.find(connectionName);
    if (it == registry.end()) return;
    it->second.release();
    registry.erase(it);
}

void Release_All_Lookups()
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto& registry = lookupRegistry();
    for (auto& [name, a] : registry) a.release();
    registry.clear();
}

int Prepared_Lookup_Count(const Connection& c)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    const auto& registry = lookupRegistry();
    const auto it = registry.find(c.name());
    return it == registry.end() ? 0 : int(it->second.statements.size());
}

TLookupQuery::TLookupQuery(QObject* parent) : TDataSet(parent) {}

void TLookupQuery::Open_Lookup(Connection& c, const QString& sql, const QVariantList& params, int maxRows)
{
    Close();
    m_pending = Run_Lookup(c, sql, params, maxRows);
    Open();
}

void TLookupQuery::Open_Rows(Lookup_Rows rows)
{
    Close();
    m_pending = std::move(rows);
    Open();
}

void TLookupQuery::DoOpen()
{
    Load_Rows(m_pending.fields, std::move(m_pending.rows));
    m_pending = Lookup_Rows();
}

void TLookupQuery::DoClose() { ClearRows(); }

std::optional<QList<TFieldDef>> Driver_Statement_Columns(const QSqlQuery& q)
{
    const QSqlResult* result = q.result();
    if (!result) return std::nullopt;
    const QVariant handle = result->handle();
    // The driver hands its statement's handle over as the client's type
    // (a whole number of the handle's size).
    const bool statement = qstrcmp(handle.typeName(), "isc_stmt_handle") == 0
                        || (handle.metaType().id() == QMetaType::UInt && sizeof(unsigned) == sizeof(isc_stmt_handle));
    if (!handle.isValid() || !statement || !handle.constData()) return std::nullopt;
    isc_stmt_handle stmt = *static_cast<const isc_stmt_handle*>(handle.constData());
    if (!stmt) return std::nullopt;
    // The client keeps what the preparing described: asked again, it
    // answers from there.
    ISC_STATUS_ARRAY status{};
    Sqlda_Ptr out(newSqlda(32));
    if (isc_dsql_describe(status, &stmt, Lookup_Dialect, out.get())) return std::nullopt;
    if (out->sqld > out->sqln) {
        out.reset(newSqlda(out->sqld));
        if (isc_dsql_describe(status, &stmt, Lookup_Dialect, out.get())) return std::nullopt;
    }
    QList<TFieldDef> fields;
    for (int i = 0; i < out->sqld; ++i) fields << describedField(out->sqlvar[i]);
    return fields;
}
