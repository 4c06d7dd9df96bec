#include "core/db_helpers.h"
#include "core/engine_transactions.h"
#include "core/lookup_basics.h"
#include "core/lookup_statements.h"
#include "core/sql.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QThread>
#include <QRegularExpression>
#include <QSqlRecord>

#include "core/fb_status.h"
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

int generatorValue(Connection& c, const QString& table, int step)
{
    const QString sql = QStringLiteral("Select GEN_ID(S_%1_ID,%2) as ID from RDB$DATABASE").arg(table).arg(step);
    QVariant value;
    if (step == 0) {
        // A number only looked at (the next sheet's, shown as the list's
        // row changes): a small read that starts no transaction.
        const Lookup_Rows found = Read_Small(c, sql, {}, 1);
        if (found.rows.isEmpty()) throw DbError(QStringLiteral("生成子加1错误"));
        value = found.rows.constFirst().value(0);
    } else {
        // A fetch that fails is the engine's error as it gave it: a lost
        // link is a lost link (Write_Document runs its document again on a
        // new attachment). Outside a transaction the step is taken once
        // more on the new attachment (a step lost with the old one leaves
        // a gap, never a number twice); where no server answers, the error
        // says where and why.
        for (int round = 0;; ++round) {
            try {
                QSqlQuery q = Sql_Exec(c, sql);
                if (!Fetch_Next(q)) throw DbError(QStringLiteral("生成子加1错误"));
                value = q.value(0);
                break;
            } catch (const DbError& e) {
                if (!e.connectionLost() || c.inTransaction() || round > 0) throw;
                c.reconnectIfLost();
            }
        }
    }
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    if (!ok) throw DbError(QStringLiteral("生成子加1错误"));
    return int(v);
}

QString upperAscii(const QString& s)
{
    QString out = s;
    for (QChar& ch : out) if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ch = ch.toUpper();
    return out;
}


// --- the catalogue ---------------------------------------------------------------------------


// Runs a query whose columns are all text and gives its rows, inside the
// given transaction, through the client library (the Qt driver would start a
// read-write transaction of its own for every statement).
QList<QStringList> readRows(isc_db_handle* db, isc_tr_handle* tr, const char* sql, int columns)
{
    ISC_STATUS_ARRAY status{};
    isc_stmt_handle stmt = 0;
    auto fail = [&]() -> DbError { return Firebird_Error(status, QString::fromLatin1(sql)); };
    if (isc_dsql_allocate_statement(status, db, &stmt)) throw fail();
    struct Free {
        isc_stmt_handle* h;
        ~Free() { ISC_STATUS_ARRAY s{}; isc_dsql_free_statement(s, h, DSQL_drop); }
    } freeStatement{&stmt};
    std::vector<char> area(XSQLDA_LENGTH(columns));
    auto* out = reinterpret_cast<XSQLDA*>(area.data());
    out->version = SQLDA_VERSION1;
    out->sqln = short(columns);
    if (isc_dsql_prepare(status, tr, &stmt, 0, sql, SQL_DIALECT_V6, out)) throw fail();
    if (out->sqld != columns) throw DbError(QStringLiteral("目录查询的列数不对。"));
    std::vector<std::vector<char>> buffers(static_cast<size_t>(columns));
    std::vector<short> nulls(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        if ((v.sqltype & ~1) != SQL_VARYING) throw DbError(QStringLiteral("目录查询的列不是文字。"));
        buffers[size_t(i)].resize(size_t(v.sqllen) + sizeof(short));
        v.sqldata = buffers[size_t(i)].data();
        v.sqlind = &nulls[size_t(i)];
    }
    if (isc_dsql_execute(status, tr, &stmt, SQL_DIALECT_V6, nullptr)) throw fail();
    QList<QStringList> rows;
    for (;;) {
        const ISC_STATUS fetched = isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, out);
        if (fetched == 100) break;
        if (fetched) throw fail();
        QStringList row;
        for (int i = 0; i < columns; ++i) {
            if (nulls[size_t(i)] < 0) { row << QString(); continue; }
            const char* data = buffers[size_t(i)].data();
            short length = 0;
            memcpy(&length, data, sizeof length);
            row << QString::fromUtf8(data + sizeof(short), length).trimmed().toUpper();
        }
        rows << row;
    }
    return rows;
}

// The client library's handle of the connection's attachment.
// A transaction of the engine's own kind on the attachment (beside the
// driver's), of the given parameters; raises DbError when refused.
template <size_t N>
isc_tr_handle startOwnTransaction(isc_db_handle* db, const char (&tpb)[N], const QString& context = QString())
{
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    if (isc_start_transaction(status, &tr, 1, db, short(N), tpb)) throw Firebird_Error(status, context);
    return tr;
}

void commitOwnTransaction(isc_tr_handle& tr)
{
    ISC_STATUS_ARRAY s{};
    if (tr) isc_commit_transaction(s, &tr);
}

// A read-only transaction of its own, committed when it goes.
struct Read_Only_Transaction {
    isc_tr_handle tr = 0;
    explicit Read_Only_Transaction(isc_db_handle* db)
    {
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_nowait};
        tr = startOwnTransaction(db, tpb);
    }
    ~Read_Only_Transaction() { commitOwnTransaction(tr); }
};

static_assert(sizeof(isc_db_handle) == sizeof(unsigned) && sizeof(isc_tr_handle) == sizeof(unsigned));

Schema_Catalogue readCatalogue(Connection& c)
{
    isc_db_handle dbHandle = Firebird_Attachment(c);
    // One read-only transaction for the four queries.
    Read_Only_Transaction t(&dbHandle);
    isc_tr_handle tr = t.tr;
    Schema_Catalogue cat;
    // Columns with the length of the text ones (CHAR 14, VARCHAR 37).
    for (const QStringList& r : readRows(&dbHandle, &tr,
                                         "select cast(r.RDB$RELATION_NAME as varchar(63)), cast(r.RDB$FIELD_NAME as varchar(63)), "
                                         "cast(iif(f.RDB$FIELD_TYPE in (14, 37), coalesce(f.RDB$CHARACTER_LENGTH, "
                                         "f.RDB$FIELD_LENGTH), 0) as varchar(11)) "
                                         "from RDB$RELATION_FIELDS r left join RDB$FIELDS f on f.RDB$FIELD_NAME=r.RDB$FIELD_SOURCE "
                                         "order by r.RDB$RELATION_NAME, r.RDB$FIELD_POSITION",
                                         3)) {
        cat.columns[r[0]] << r[1];
        const int length = r[2].toInt();
        if (length > 0) cat.textLengths.insert(r[0] + QLatin1Char('.') + r[1], length);
    }
    for (const QStringList& r : readRows(&dbHandle, &tr, "select cast(RDB$RELATION_NAME as varchar(63)) from RDB$RELATIONS", 1))
        cat.tables.insert(r[0]);
    for (const QStringList& r :
         readRows(&dbHandle, &tr, "select cast(RDB$GENERATOR_NAME as varchar(63)) from RDB$GENERATORS", 1))
        cat.generators.insert(r[0]);
    for (const QStringList& r : readRows(&dbHandle, &tr, "select cast(RDB$INDEX_NAME as varchar(63)) from RDB$INDICES", 1))
        cat.indexes.insert(r[0]);
    Sql_Statement_Seen(QStringLiteral("<catalogue>"), 4);
    return cat;
}

struct Kept_Catalogue {
    quint64 opening = 0;
    quint64 generation = 0;
    Schema_Catalogue catalogue;
};


// The catalogue kept for each connection name. Each entry is used on its
// connection's thread only, but connections of other threads (a read or a
// write off the window's thread) find or add theirs meanwhile: the map itself
// is searched and changed under its lock, and an entry stays where it is
// while others are added.
std::mutex g_keptCataloguesMutex;

Kept_Catalogue& keptCatalogueOf(const Connection& c)
{
    // Never destroyed: connections may still close during the program's exit.
    static auto* kept = new std::map<QString, Kept_Catalogue>;
    std::lock_guard<std::mutex> lock(g_keptCataloguesMutex);
    return (*kept)[c.name()];
}

// The last catalogue read of each database, whatever connection read it:
// the catalogue of a database is one. With it the schema generation and the
// opening of the connection that read it: a connection opened before that
// opening (so before the read) takes it instead of reading its own; the
// window's thread finds there what a read off the thread read (a scan's
// session reads it with the scan's first look-ups).
struct Database_Catalogue {
    quint64 readAfter = 0;
    quint64 generation = 0;
    Schema_Catalogue catalogue;
};

QString databaseKey(const Connection& c)
{
    const ConnectionParams& p = c.params();
    return p.host.trimmed().toLower() + QLatin1Char('|') + QString::number(p.host.trimmed().isEmpty() ? 0 : p.port)
         + QLatin1Char('|') + p.database;
}

std::map<QString, Database_Catalogue>& databaseCatalogues()
{
    // Under g_keptCataloguesMutex; never destroyed (as the kept ones).
    static auto* catalogues = new std::map<QString, Database_Catalogue>;
    return *catalogues;
}

// Runs a definition of these helpers and brings a catalogue that was up to
// date before it up to date again by `change`, without reading it again.
template <typename Change> void define(Connection& c, const QString& sql, Change change)
{
    Kept_Catalogue& k = keptCatalogueOf(c);
    const bool current = k.opening != 0 && k.opening == c.openSerial() && k.generation == Sql_Schema_Generation();
    Sql_Exec(c, sql);
    if (!current) return;
    change(k.catalogue);
    k.generation = Sql_Schema_Generation();
    // Current again, it is the database's: the program's other connections
    // (the window's among them) take it instead of reading it again.
    std::lock_guard<std::mutex> lock(g_keptCataloguesMutex);
    databaseCatalogues()[databaseKey(c)] = {k.opening, k.generation, k.catalogue};
}

} // namespace

namespace {

Catalogue_Wait& catalogueWait()
{
    static auto* wait = new Catalogue_Wait;
    return *wait;
}

bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool keptCurrent(const Kept_Catalogue& k, const Connection& c, quint64 generation)
{
    return k.opening != 0 && k.opening == c.openSerial() && k.generation == generation;
}

// The database's last catalogue, where it was read since c opened and no
// definition changed since.
const Database_Catalogue* databaseCatalogueFor(const Connection& c, quint64 generation)
{
    const auto it = databaseCatalogues().find(databaseKey(c));
    if (c.openSerial() == 0 || it == databaseCatalogues().end() || it->second.generation != generation
        || it->second.readAfter < c.openSerial())
        return nullptr;
    return &it->second;
}

} // namespace

void Set_Catalogue_Wait(Catalogue_Wait wait) { catalogueWait() = std::move(wait); }

bool Catalogue_Held(const Connection& c)
{
    const quint64 generation = Sql_Schema_Generation();
    if (keptCurrent(keptCatalogueOf(c), c, generation)) return true;
    std::lock_guard<std::mutex> lock(g_keptCataloguesMutex);
    return databaseCatalogueFor(c, generation) != nullptr;
}

const Schema_Catalogue& Catalogue_Of(Connection& c)
{
    // One per connection name; stale once the connection reopened or a
    // definition changed.
    Kept_Catalogue& k = keptCatalogueOf(c);
    const quint64 generation = Sql_Schema_Generation();
    if (keptCurrent(k, c, generation)) return k.catalogue;
    {
        std::lock_guard<std::mutex> lock(g_keptCataloguesMutex);
        if (const Database_Catalogue* read = databaseCatalogueFor(c, generation)) {
            k.catalogue = read->catalogue;
            k.opening = c.openSerial();
            k.generation = generation;
            return k.catalogue;
        }
    }
    // The window's thread waits for it read elsewhere (it publishes it as
    // the database's, below). What it got holds for the opening and the
    // definitions it was asked in: a reopening or a definition meanwhile
    // makes the next use ask again.
    if (onWindowThread() && catalogueWait() && c.isConnected() && !c.inTransaction()) {
        const quint64 opening = c.openSerial();
        if (std::optional<Schema_Catalogue> read = catalogueWait()(c)) {
            k.catalogue = std::move(*read);
            k.opening = opening;
            k.generation = generation;
            return k.catalogue;
        }
    }
    try {
        k.catalogue = readCatalogue(c);
    } catch (const DbError& e) {
        // A read: on a lost link it runs again on a new attachment
        // (outside a transaction; inside one the transaction went with
        // the link, and its writer decides).
        if (!e.connectionLost() || c.inTransaction()) throw;
        c.reconnectIfLost();
        k.catalogue = readCatalogue(c);
    }
    k.opening = c.openSerial();
    k.generation = generation;
    std::lock_guard<std::mutex> lock(g_keptCataloguesMutex);
    Database_Catalogue& shared = databaseCatalogues()[databaseKey(c)];
    if (shared.generation != generation || shared.readAfter < k.opening) shared = {k.opening, generation, k.catalogue};
    return k.catalogue;
}

void Forget_Catalogue(Connection& c) { keptCatalogueOf(c).opening = 0; }

void Keep_Catalogue(Connection& c, const Schema_Catalogue& catalogue)
{
    Kept_Catalogue& k = keptCatalogueOf(c);
    k.catalogue = catalogue;
    k.opening = c.openSerial();
    k.generation = Sql_Schema_Generation();
}

void Keep_Catalogue_Across(Connection& c, quint64 from)
{
    Kept_Catalogue& k = keptCatalogueOf(c);
    if (k.opening != 0 && k.opening == c.openSerial() && k.generation == from) k.generation = Sql_Schema_Generation();
}

namespace {

// Prepares the statement (not run) in a read-only transaction and reads one
// item of its information; the item's bytes after its tag and length.
QByteArray statementInfo(Connection& c, const QString& text, const QString& sql, char item, int bufferSize)
{
    const QByteArray bytes = text.toUtf8();
    isc_db_handle db = Firebird_Attachment(c);
    Read_Only_Transaction t(&db);
    ISC_STATUS_ARRAY status{};
    isc_stmt_handle stmt = 0;
    if (isc_dsql_allocate_statement(status, &db, &stmt)) throw Firebird_Error(status);
    struct Free {
        isc_stmt_handle* h;
        ~Free() { ISC_STATUS_ARRAY s{}; isc_dsql_free_statement(s, h, DSQL_drop); }
    } freeStatement{&stmt};
    if (isc_dsql_prepare(status, &t.tr, &stmt, 0, bytes.constData(), SQL_DIALECT_V6, nullptr))
        throw Firebird_Error(status, sql);
    const char items[] = {item};
    std::vector<char> buffer(static_cast<size_t>(bufferSize));
    if (isc_dsql_sql_info(status, &stmt, sizeof items, items, short(buffer.size()), buffer.data()))
        throw Firebird_Error(status);
    if (buffer[0] != item) return QByteArray();
    const int length = isc_vax_integer(buffer.data() + 1, 2);
    return QByteArray(buffer.data() + 3, length);
}

} // namespace

QString Statement_Plan(Connection& c, const QString& sql)
{
    // The client library takes '?' only: named parameters become '?'.
    QString text = sql;
    text.replace(QRegularExpression(QStringLiteral(":[A-Za-z_][A-Za-z0-9_]*")), QStringLiteral("?"));
    return QString::fromUtf8(statementInfo(c, text, sql, isc_info_sql_get_plan, 32000)).trimmed();
}

int Statement_Type(Connection& c, const QString& sql)
{
    const QByteArray type = statementInfo(c, sql, sql, isc_info_sql_stmt_type, 16);
    if (type.isEmpty()) throw DbError(QStringLiteral("statement type unknown\n") + sql);
    return int(isc_vax_integer(type.constData(), short(type.size())));
}

bool Statement_Type_Is_Query(int type)
{
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

int Next_Generator_Id(Connection& c, const QString& table) { return generatorValue(c, table, 1); }
int Current_Generator_Id(Connection& c, const QString& table) { return generatorValue(c, table, 0); }
int Peek_Generator_Id(Connection& c, const QString& table) { return generatorValue(c, table, 0) + 1; }

QDateTime Server_Now(Connection& c)
{
    if (!c.isConnected()) return QDateTime::currentDateTime();
    // Asked as a window opens and as a sale starts: a small read.
    const Lookup_Rows found = Read_Small(c, QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"), {}, 1);
    if (!c.protocol().contains(QLatin1String("firebird"))) return QDateTime::currentDateTime();
    if (found.rows.isEmpty()) return QDateTime::currentDateTime();
    QDateTime t = found.rows.constFirst().value(0).toDateTime();
    return t.isValid() ? t : QDateTime::currentDateTime();
}

bool Table_Exists(Connection& c, const QString& table)
{
    return Catalogue_Of(c).tables.contains(upperAscii(table));
}

bool Generator_Exists(Connection& c, const QString& generator)
{
    return Catalogue_Of(c).generators.contains(upperAscii(generator));
}

bool Index_Exists(Connection& c, const QString& index)
{
    return Catalogue_Of(c).indexes.contains(upperAscii(index));
}

void Create_Generator(Connection& c, const QString& generator)
{
    if (Generator_Exists(c, generator)) return;
    const QString name = upperAscii(generator);
    define(c, QStringLiteral("CREATE GENERATOR ") + name, [&](Schema_Catalogue& k) { k.generators.insert(name); });
}

bool Column_Exists(Connection& c, const QString& column, const QString& table)
{
    return Catalogue_Of(c).columns.value(upperAscii(table)).contains(upperAscii(column));
}

void Add_Column(Connection& c, const QString& column, const QString& table, const QString& type)
{
    if (!Table_Exists(c, table) || Column_Exists(c, column, table)) return;
    define(c, QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, type), [&](Schema_Catalogue& k) {
        k.columns[upperAscii(table)] << upperAscii(column);
        static const QRegularExpression text(QStringLiteral("^\\s*(VAR)?CHAR(ACTER)?\\s*\\(\\s*(\\d+)\\s*\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = text.match(type);
        if (m.hasMatch()) k.textLengths.insert(upperAscii(table) + QLatin1Char('.') + upperAscii(column), m.captured(3).toInt());
    });
}

void Drop_Column(Connection& c, const QString& column, const QString& table)
{
    if (!Table_Exists(c, table) || !Column_Exists(c, column, table)) return;
    define(c, QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column), [&](Schema_Catalogue& k) {
        k.columns[upperAscii(table)].removeAll(upperAscii(column));
        k.textLengths.remove(upperAscii(table) + QLatin1Char('.') + upperAscii(column));
    });
}

void Rename_Column(Connection& c, const QString& column, const QString& newName, const QString& table)
{
    if (!Table_Exists(c, table) || !Column_Exists(c, column, table)) return;
    define(c, QStringLiteral("ALTER TABLE %1 ALTER %2 TO %3").arg(table, column, newName),
           [&](Schema_Catalogue& k) {
               QStringList& order = k.columns[upperAscii(table)];
               const qsizetype at = order.indexOf(upperAscii(column));
               if (at >= 0) order[at] = upperAscii(newName);
               const QString prefix = upperAscii(table) + QLatin1Char('.');
               if (const int length = k.textLengths.take(prefix + upperAscii(column)); length > 0)
                   k.textLengths.insert(prefix + upperAscii(newName), length);
           });
}

void Set_Column_Position(Connection& c, const QString& column, const QString& table, int position)
{
    if (!Column_Exists(c, column, table)) return;
    // A move to where the column already stands changes nothing: skip it, so
    // that an up-to-date database sees no DDL at start-up.
    if (Column_Position(c, column, table) == position) return;
    define(c, QStringLiteral("ALTER TABLE %1 ALTER %2 POSITION %3").arg(table, column).arg(position),
           [&](Schema_Catalogue& k) {
               // The column lands at the position (1-based), the ones between
               // shifting by one; last when the position is past the end.
               QStringList& order = k.columns[upperAscii(table)];
               const QString name = upperAscii(column);
               if (!order.removeOne(name) || position < 1) return;
               order.insert(qMin(position - 1, int(order.size())), name);
           });
}

void Drop_Table(Connection& c, const QString& table)
{
    if (!Table_Exists(c, table)) return;
    define(c, QStringLiteral("DROP TABLE ") + table, [&](Schema_Catalogue& k) {
        k.tables.remove(upperAscii(table));
        for (const QString& column : k.columns.value(upperAscii(table)))
            k.textLengths.remove(upperAscii(table) + QLatin1Char('.') + column);
        k.columns.remove(upperAscii(table));
    });
}

void Drop_Generator(Connection& c, const QString& generator)
{
    if (!Generator_Exists(c, generator)) return;
    define(c, QStringLiteral("DROP GENERATOR ") + generator,
           [&](Schema_Catalogue& k) { k.generators.remove(upperAscii(generator)); });
}

int Column_Text_Length(Connection& c, const QString& table, const QString& column)
{
    if (!c.isConnected()) return 0;
    return Catalogue_Of(c).textLengths.value(upperAscii(table) + QLatin1Char('.') + upperAscii(column));
}

int Text_Characters(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        ++n;
    }
    return n;
}

QString Text_Too_Long_Message(const QString& caption, int limit, int length)
{
    // "*  品名：" is named 品名.
    QString name = caption;
    name.remove(QLatin1Char('*'));
    name = name.trimmed();
    while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':'))) name.chop(1);
    return QStringLiteral("“%1”最多只能输入 %2 个字符（现在是 %3 个），没有保存。请改短后再保存。")
        .arg(name.trimmed())
        .arg(limit)
        .arg(length);
}

int Table_Column_Count(Connection& c, const QString& table)
{
    if (!c.isConnected() || !Table_Exists(c, table)) return -1;
    return int(Catalogue_Of(c).columns.value(upperAscii(table)).size());
}

int Column_Position(Connection& c, const QString& column, const QString& table)
{
    if (!c.isConnected()) return -1;
    const qsizetype i = Catalogue_Of(c).columns.value(upperAscii(table)).indexOf(upperAscii(column));
    return i < 0 ? -1 : int(i) + 1;
}

void Exec_Definition_No_Wait(Connection& c, const QString& sql)
{
    isc_db_handle db = Firebird_Attachment(c);
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_nowait};
    isc_tr_handle tr = startOwnTransaction(&db, tpb, sql);
    ISC_STATUS_ARRAY status{};
    const QByteArray text = sql.toUtf8();
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, text.constData(), SQL_DIALECT_V6, nullptr)
        || isc_commit_transaction(status, &tr)) {
        const DbError e = Firebird_Error(status, sql);
        ISC_STATUS_ARRAY s{};
        if (tr) isc_rollback_transaction(s, &tr);
        throw e;
    }
    Sql_Schema_Changed();
}

