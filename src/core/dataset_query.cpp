// SQL query datasets and the data-source link.
#include <QSqlError>
#include "core/dataset.h"
#include "core/background_query.h"
#include "core/db_helpers.h"
#include "core/lookup_sql.h"
#include "core/lookup_statements.h"
#include "core/sql.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <optional>

// A name that occurs twice in the statement has two placeholders and so two entries in values: the
// list follows the markers, not the parameters.
struct TZQuery::PreparedSql {
    QString text;          // with '?' in place of every ":NAME"
    QVariantList values;   // one per placeholder, in order
};

// The open statement of a paged query: through the driver, or kept
// prepared on the connection (SetKeepPrepared).
struct TZQuery::Cursor {
    // When this is set the rows come from it, and query and types stay empty; FetchRows() chooses
    // its way by this pointer.
    std::unique_ptr<Lookup_Cursor> kept;
    QSqlQuery query;
    QList<TFieldType> types;
    // Kept so that ReleaseCursor() can take the hook off the connection it was put on.
    Connection* connection = nullptr;
    int closeHook = 0;
};

namespace {

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Plain upper-case names stay as they are. Others are quoted, because the server would fold an
// unquoted name to upper case: Price becomes "Price", and a quote inside the name is doubled.
QString quoteIdent(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch()) return name;
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Chooses the field type from the driver's value type together with the precision it reports.
// Unknown types fall back to String.
TFieldType fieldTypeOf(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return TFieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return f.precision() > 0 ? TFieldType::Currency : TFieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        // NUMERIC/DECIMAL columns carry their scale; DOUBLE PRECISION has none.
        return f.precision() > 0 ? TFieldType::Currency : TFieldType::Float;
    case QMetaType::QByteArray:
        // Text blobs carry their character set; binary blobs have none.
        return f.precision() > 0 ? TFieldType::Memo : TFieldType::Blob;
    case QMetaType::QDateTime: return TFieldType::DateTime;
    case QMetaType::QDate: return TFieldType::Date;
    case QMetaType::QTime: return TFieldType::Time;
    case QMetaType::Bool: return TFieldType::Boolean;
    default: return TFieldType::String;
    }
}

// Brings a driver value to the one form the rows hold for its field type. Every null becomes an
// invalid QVariant, so the rows know a single form of null.
QVariant readValue(TFieldType type, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (type) {
    case TFieldType::Currency:
        // The driver hands NUMERIC values over as text (possibly "1e-04") or
        // as a double; either is rounded to four decimals.
        if (v.metaType().id() == QMetaType::QString) return QVariant::fromValue(Currency::fromString(v.toString()));
        return QVariant::fromValue(Currency::fromVariant(v));
    // Text blobs arrive as bytes and are decoded as UTF-8.
    case TFieldType::Memo: return QString::fromUtf8(v.toByteArray());
    case TFieldType::Blob: return v.toByteArray();
    case TFieldType::Integer: return v.toInt();
    case TFieldType::LargeInt: return v.toLongLong();
    case TFieldType::Float: return v.toDouble();
    case TFieldType::DateTime: return v.toDateTime();
    case TFieldType::Date: return v.toDate();
    case TFieldType::Time: return v.toTime();
    case TFieldType::Boolean: return v.toBool();
    default: return v.toString();
    }
}

// The counterpart of readValue() for values sent to the server. Wherever a value is bound for a
// field, its marker has to come from placeholder() with the same type, since money goes over as
// text and needs the cast.
QVariant bindValue(TFieldType type, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QVariant();
    if (type == TFieldType::Boolean) return v.toBool() ? 1 : 0;
    // Money goes over as exact text (see placeholder()).
    if (type == TFieldType::Currency) return Currency::fromVariant(v).toString();
    return v;
}

// The parameter marker of a value: money is passed as text and converted by
// the server, because the driver would pass it through a double.
QString placeholder(TFieldType type)
{
    // The inner cast makes the marker itself a text, so the value is bound as text; the outer one
    // turns that text into an exact number on the server.
    return type == TFieldType::Currency ? QStringLiteral("CAST(CAST(? AS VARCHAR(32)) AS NUMERIC(18,4))")
                                        : QStringLiteral("?");
}

// The columns of a statement's result, as the dataset defines its fields.
struct Column_Layout {
    // defs and types run in step: entry i of both describes column i.
    QList<TFieldDef> defs;
    QList<TFieldType> types;
};

// Column layouts kept per connection and statement text. The database
// driver answers a request for a result's columns with one catalogue query
// per money column, which made every small look-up cost a dozen or more
// round trips; the answer only changes with the definitions. A layout is
// kept for the driver of one opening of a connection (it is dropped with
// the driver) and for one schema generation (see Sql_Schema_Generation()).
class Column_Layouts {
public:
    static Column_Layouts& instance()
    {
        // Never destroyed: drivers may still go away during the program's exit.
        static Column_Layouts* layouts = new Column_Layouts;
        return *layouts;
    }

    // Gives a copy, so the caller may use it after the lock is released, even when another thread
    // clears the store meanwhile.
    std::optional<Column_Layout> find(const QSqlDriver* driver, const QString& sql)
    {
        QMutexLocker lock(&m_mutex);
        dropIfStale();
        const auto d = m_byDriver.constFind(driver);
        if (d == m_byDriver.constEnd()) return std::nullopt;
        const auto it = d->constFind(sql);
        if (it == d->constEnd()) return std::nullopt;
        return *it;
    }

    // generation: the schema generation the layout was read in.
    void keep(const QSqlDriver* driver, const QString& sql, const Column_Layout& layout, quint64 generation)
    {
        QMutexLocker lock(&m_mutex);
        dropIfStale();
        // The definitions changed between running the statement and storing its layout, so the
        // layout may describe the old columns and is not kept.
        if (generation != m_generation) return;
        // m_watched outlives the layouts: clear() and dropIfStale() empty m_byDriver but leave the
        // signal connected. Without this set, each refill would connect the same driver once more.
        if (!m_watched.contains(driver)) {
            m_watched.insert(driver);
            // The driver's address serves only as a key. It must be forgotten with the driver,
            // since a later driver may get the same address and would find layouts that are not
            // its own.
            QObject::connect(driver, &QObject::destroyed, [this, driver] { forgetDriver(driver); });
        }
        auto& layouts = m_byDriver[driver];
        // Statements built with literal values would otherwise pile up.
        if (layouts.size() >= Max_Per_Driver) layouts.clear();
        layouts.insert(sql, layout);
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_byDriver.clear();
    }

private:
    static constexpr int Max_Per_Driver = 1000;

    // The caller must hold m_mutex; it is not recursive, so locking here again would hang.
    void dropIfStale()
    {
        const quint64 now = Sql_Schema_Generation();
        if (now == m_generation) return;
        m_generation = now;
        m_byDriver.clear();
    }

    // Runs from the driver's destroyed signal, in the thread that destroys it, hence the lock.
    void forgetDriver(const QSqlDriver* driver)
    {
        QMutexLocker lock(&m_mutex);
        m_byDriver.remove(driver);
        m_watched.remove(driver);
    }

    QMutex m_mutex;
    quint64 m_generation = 0;
    QHash<const QSqlDriver*, QHash<QString, Column_Layout>> m_byDriver;
    QSet<const QSqlDriver*> m_watched;
};

Column_Layout layoutOf(const QSqlRecord& rec)
{
    Column_Layout l;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        const TFieldType t = fieldTypeOf(f);
        // The size is a quarter of the length the driver reports, and only for String: 80 gives
        // 20. An unknown length of -1 gives 0.
        l.defs.append(TFieldDef{f.name(), t, t == TFieldType::String ? qMax(0, f.length() / 4) : 0, false});
        l.types << t;
    }
    return l;
}

// For columns that are already described: the definitions are taken over, and only the list of
// types is derived from them.
Column_Layout layoutOf(const QList<TFieldDef>& fields)
{
    Column_Layout l;
    l.defs = fields;
    for (const TFieldDef& f : fields) l.types << f.DataType;
    return l;
}

} // namespace

// Lets code that reads rows by itself give them the same field types as a query opened here;
// Query_Value_Of() does the same for the values.
Query_Columns Query_Columns_Of(const QSqlRecord& record)
{
    Column_Layout l = layoutOf(record);
    return Query_Columns{std::move(l.defs), std::move(l.types)};
}

QVariant Query_Value_Of(TFieldType type, const QVariant& value) { return readValue(type, value); }

// onParam is called once for each marker from left to right, so a caller that appends a value on
// each call ends up with a list in binding order.
QString Sql_Positional(const QString& sql, const std::function<void(const QString& name)>& onParam)
{
    return Sql_Scan_Params(sql, [&](const QString& name) {
        onParam(name);
        return QStringLiteral("?");
    });
}

// A name missing from params is bound as null instead of raising, and the names must match in
// letter case; both differ from ParamByName().
QSqlQuery Sql_Exec_Named(Connection& c, const QString& sql, const QVariantMap& params)
{
    QVariantList values;
    const QString positional = Sql_Positional(sql, [&](const QString& name) { values << params.value(name); });
    return Sql_Exec(c, positional, values);
}

void TZQuery::Forget_Column_Layouts() { Column_Layouts::instance().clear(); }

TZQuery::TZQuery(QObject* parent) : TDataSet(parent) {}
TZQuery::TZQuery(Connection* connection, QObject* parent) : TDataSet(parent), m_connection(connection) {}
// The close hook of an open cursor holds this object's address, so it must be taken off before the
// object is gone.
TZQuery::~TZQuery() { ReleaseCursor(); }

// Looked up at each call: a query without a connection of its own follows the shared one.
Connection& TZQuery::GetConnection() const { return m_connection ? *m_connection : Shared_Connection(); }

// Closing comes first so that an open cursor ends on the connection it was opened on.
void TZQuery::SetConnection(Connection* connection)
{
    Close();
    m_connection = connection;
}

// Replaces the statement and rebuilds the parameter list from it. Parameters whose names occur
// again keep their objects, so their values and the pointers that callers hold survive; the others
// are deleted.
void TZQuery::SetSQL(const QString& text)
{
    Close();
    m_sql = text;
    // Rows handed over from outside belong to the previous text; from now on Open() runs the
    // statement again.
    m_readElsewhere = false;
    m_rowsHandedOver.reset();
    std::vector<std::unique_ptr<TParam>> old;
    old.swap(m_params);
    Sql_Scan_Params(m_sql, [&](const QString& name) {
        // m_params was emptied by the swap, so this finds only names already met in the new text.
        // The list thus holds each name once, regardless of letter case, in order of first
        // appearance.
        if (!FindParam(name)) {
            std::unique_ptr<TParam> p;
            for (auto& o : old)
                if (o && o->m_name.compare(name, Qt::CaseInsensitive) == 0) { p = std::move(o); break; }
            if (!p) p.reset(new TParam(name));
            m_params.push_back(std::move(p));
        }
        // The rewritten text is thrown away; the scan is used only for the names it reports.
        return QString();
    });
}

// Opens the dataset on rows that other code has read, without running the statement. The rows wait
// in m_rowsHandedOver until Open() reaches DoOpen(), which takes them; Close() must come before
// they are stored.
void TZQuery::Open_Rows_Read_Elsewhere(const QList<TFieldDef>& fields, QList<QVariantList>&& rows, bool rowsLeftUnread)
{
    Close();
    m_readElsewhere = true;
    m_rowsHandedOver.emplace(fields, std::move(rows));
    m_rowsLeftUnread = rowsLeftUnread;
    Open();
}

// Adds a further batch to rows opened by Open_Rows_Read_Elsewhere(). The batch is parked in
// m_rowsAppended, which makes MoreRows() true and lets FetchRows() hand it out like rows of a
// cursor.
void TZQuery::Append_Rows_Read_Elsewhere(QList<QVariantList>&& rows, bool rowsLeftUnread)
{
    if (!Active() || !m_readElsewhere) throw DataSetError(QStringLiteral("请重新查询。"));
    // Set before the test for an empty batch, because an empty batch may be the news that nothing
    // is left.
    m_rowsLeftUnread = rowsLeftUnread;
    if (rows.isEmpty()) return;
    m_rowsAppended = std::move(rows);
    FetchMore(int(m_rowsAppended.size()));
    m_rowsAppended.clear();
}

// Goes through SetSQL(), so each added line closes the query and scans the text again; parameter
// values set in between are kept.
void TZQuery::AddSQL(const QString& line)
{
    SetSQL(m_sql.isEmpty() ? line : m_sql + QLatin1Char('\n') + line);
}

TParam* TZQuery::Params(int i) const
{
    return i >= 0 && size_t(i) < m_params.size() ? m_params[size_t(i)].get() : nullptr;
}

// Names are compared without regard to letter case. Gives a null pointer for an unknown name,
// where ParamByName() raises.
TParam* TZQuery::FindParam(const QString& name) const
{
    for (const auto& p : m_params)
        if (p->m_name.compare(name, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

TParam* TZQuery::ParamByName(const QString& name) const
{
    TParam* p = FindParam(name);
    if (!p) throw DataSetError(QStringLiteral("参数“%1”不存在。").arg(name));
    return p;
}

// An unknown name raises in the middle of the work: the names that sort before it have their new
// values by then.
void TZQuery::SetParams(const QVariantMap& values)
{
    for (auto it = values.begin(); it != values.end(); ++it) ParamByName(it.key())->setValue(it.value());
}

TZQuery::PreparedSql TZQuery::Prepare() const { return Prepare(Statement_Text()); }

// Takes each value at the moment of the call; a parameter changed later does not affect a
// statement already prepared. The text may differ from m_sql, but every name in it must belong to
// a parameter of this query.
TZQuery::PreparedSql TZQuery::Prepare(const QString& text) const
{
    PreparedSql ps;
    ps.text = Sql_Scan_Params(text, [&](const QString& name) {
        ps.values << ParamByName(name)->Value();
        return QStringLiteral("?");
    });
    return ps;
}

// The table that edits are written to. A table name that was set wins; otherwise it is read from a
// simple select: select * from orders o where ID = 1 gives ORDERS. An empty result means the rows
// cannot be saved or deleted.
QString TZQuery::UpdateTable() const
{
    if (!m_tableName.trimmed().isEmpty()) return m_tableName.trimmed();
    // "select ... from T [alias] [where|order|group|plan|rows ...]" without
    // joins, several tables or unions.
    QString sql = m_sql;
    // Comments go first, so that a word such as join or from inside one does not mislead the
    // patterns below.
    sql.replace(QRegularExpression(QStringLiteral("--[^\\n]*")), QStringLiteral(" "));
    sql.replace(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption),
                QStringLiteral(" "));
    // The look-ahead keeps a clause word from being taken for the alias: in from T where ...,
    // where is not an alias of T. A comma after the table leaves the pattern unmatched, which
    // rules out lists of tables.
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s.*?\\sfrom\\s+([A-Za-z_][A-Za-z0-9_$]*)"
                       "(?:\\s+(?!where\\b|order\\b|group\\b|plan\\b|rows\\b|having\\b|for\\b)(?:as\\s+)?[A-Za-z_][A-Za-z0-9_$]*)?"
                       "\\s*(?:(?:where|order|group|plan|rows|having|for)\\b.*)?;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    auto m = re.match(sql);
    if (!m.hasMatch()) return QString();
    // The words are searched in the whole text, so a join inside a subselect of the condition also
    // makes the query unsavable by this route.
    static const QRegularExpression many(QStringLiteral("\\b(join|union)\\b"), QRegularExpression::CaseInsensitiveOption);
    if (many.match(sql).hasMatch()) return QString();
    QString table = m.captured(1).toUpper();
    if (table == QLatin1String("SELECT")) return QString();
    return table;
}

// All or nothing: if one name of the key has no field, the result is empty. Callers refuse an
// empty list, so an update or delete is never sent with only part of its key.
QList<int> TZQuery::KeyFieldIndexes() const
{
    QList<int> out;
    for (const QString& k : m_keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        TField* f = FindField(k.trimmed());
        if (!f) return {};
        out << f->Index();
    }
    return out;
}

QVariantList TZQuery::RowKey(const Row& row) const
{
    QVariantList key;
    for (int i : KeyFieldIndexes()) key << row.values.value(i);
    return key;
}

// Fills the dataset by one of four ways. Rows handed over are loaded as they are; a small
// kept-prepared read goes through Run_Lookup(); a paged query opens a cursor and reads its first
// rows; anything else runs through the driver and is read to the end. Inside the connection's
// transaction both ways through the client are passed over, and paging needs m_pagedInTransaction.
void TZQuery::DoOpen()
{
    if (m_readElsewhere) {
        // Rows handed over can be opened once: they are moved out below, so reopening needs a new
        // batch from the caller.
        if (!m_rowsHandedOver) throw DataSetError(QStringLiteral("请重新查询。"));
        auto rows = std::move(*m_rowsHandedOver);
        m_rowsHandedOver.reset();
        Load_Rows(rows.first, std::move(rows.second));
        return;
    }
    if (m_sql.trimmed().isEmpty()) throw DataSetError(QStringLiteral("查询没有语句。"));
    Connection& c = GetConnection();
    if (!c.isConnected()) throw DataSetError(QStringLiteral("数据库没有连接。"));
    ReleaseCursor();
    PreparedSql ps = Prepare();
    // The marks of an earlier reading stay readable after closing and are reset only here, once
    // the parameters have been collected.
    m_rowsLeftUnread = false;
    m_heldBytes = 0;
    m_cut = Held_Cut::None;
    if (m_keepPrepared && !m_paged && !c.inTransaction()) {
        // A small read: it starts no transaction (see Read_Small).
        Sql_Statement_Seen(ps.text, 0);
        Lookup_Rows found = Run_Lookup(c, ps.text, ps.values);
        Load_Rows(found.fields, std::move(found.rows));
        return;
    }
    // A paged query with a bound of bytes reads its values through the
    // client as well: a blob is measured before it is read, never read
    // whole first (Qt's driver reads every blob of a row whole).
    if (m_paged && !c.inTransaction() && (m_keepPrepared || m_heldBytesLimit >= 0)) {
        auto cursor = std::make_unique<Cursor>();
        cursor->kept = std::make_unique<Lookup_Cursor>(c, ps.text, ps.values, m_keepPrepared);
        ClearRows();
        DefineFields(cursor->kept->Fields());
        cursor->connection = &c;
        // When the connection closes first, the hook ends the statement while the connection can
        // still do so.
        cursor->closeHook = c.addCloseHook([this] { ReleaseCursor(); });
        // The cursor must be in place before FetchRows(), which reads from m_cursor.
        m_cursor = std::move(cursor);
        FetchRows(Paged_First_Rows);
        return;
    }
    // Taken before the statement runs: a change of definitions during the run then makes keep()
    // refuse the layout instead of storing an outdated one under the new generation.
    const quint64 generation = Sql_Schema_Generation();
    QSqlQuery q = Sql_Exec(c, ps.text, ps.values);
    if (!q.isSelect()) throw DataSetError(QStringLiteral("语句没有返回数据。"));
    Column_Layouts& layouts = Column_Layouts::instance();
    std::optional<Column_Layout> layout = layouts.find(q.driver(), ps.text);
    if (!layout) {
        // As the client described the statement at its preparing: asked for
        // its record, the driver would ask the catalogue about every money
        // column (a statement and a transaction each).
        if (std::optional<QList<TFieldDef>> described = Driver_Statement_Columns(q)) layout = layoutOf(*described);
        else layout = layoutOf(q.record());
        layouts.keep(q.driver(), ps.text, *layout, generation);
    }
    const QList<TFieldType>& types = layout->types;
    ClearRows();
    // The fields must be defined before any row is made, as the rows are filled by column index.
    DefineFields(layout->defs);
    // A statement opened inside the connection's transaction would end with
    // it: such a query reads all its rows now.
    if (m_paged && (!c.inTransaction() || m_pagedInTransaction)) {
        // The statement stays open (in a transaction of its own); its rows
        // are read as they are wanted.
        auto cursor = std::make_unique<Cursor>();
        // types is copied into the cursor because the reference points into layout, which ends
        // with this method.
        cursor->query = std::move(q);
        cursor->types = types;
        cursor->connection = &c;
        cursor->closeHook = c.addCloseHook([this] { ReleaseCursor(); });
        m_cursor = std::move(cursor);
        FetchRows(Paged_First_Rows);
        return;
    }
    while (q.next()) {
        RowPtr row = NewRow();
        for (int i = 0; i < types.size(); ++i) row->values[i] = readValue(types[i], q.value(i));
        AddRow(row);
    }
    // A fetch that fails ends the loop like the last row would: tell them apart.
    if (q.lastError().isValid()) {
        // The rows read so far are dropped, so that a broken read cannot pass for a short but
        // complete result.
        ClearRows();
        throw Db_Error(q.lastError());
    }
}

void TZQuery::DoClose()
{
    ReleaseCursor();
    ClearRows();
}

// Ends the open statement; without one it does nothing, so it may be called repeatedly. It is
// reached from closing, from the destructor, from the connection's close hook, at the last row, on
// a failed fetch and at a held limit.
void TZQuery::ReleaseCursor()
{
    if (!m_cursor) return;
    // m_cursor is emptied before anything else happens, so a nested call returns at the test
    // above, and MoreRows() no longer counts on the cursor.
    std::unique_ptr<Cursor> cursor = std::move(m_cursor);
    cursor->connection->removeCloseHook(cursor->closeHook);
    // Ends the statement (and the driver's transaction of it) while the
    // connection is still open.
    cursor->kept.reset();
    cursor->query.finish();
    cursor->query = QSqlQuery();
}

// An open cursor counts as more rows even if it has none left; that shows only when the next fetch
// finds the end and releases it.
bool TZQuery::MoreRows() const { return m_cursor != nullptr || !m_rowsAppended.isEmpty(); }

// Adds up to count rows and gives the number added. Fewer than count means the rows ended or a
// held limit was reached; m_cut tells which. Appended rows come before those of a cursor and are
// not measured against the limits.
int TZQuery::FetchRows(int count)
{
    if (!m_rowsAppended.isEmpty()) {
        const int n = qMin(count, int(m_rowsAppended.size()));
        for (int i = 0; i < n; ++i) {
            RowPtr row = NewRow();
            row->values = std::move(m_rowsAppended[i]);
            AddRow(row);
        }
        m_rowsAppended.remove(0, n);
        return n;
    }
    if (!m_cursor) return 0;
    if (Lookup_Cursor* kept = m_cursor->kept.get()) {
        int read = 0;
        while (read < count) {
            QVariantList values;
            bool more = false;
            bool over = false;
            // At the bound of rows a row is read only to learn there is one.
            const bool full = m_heldRowsLimit >= 0 && qint64(StoredRows().size()) >= m_heldRowsLimit;
            // How many bytes the next row may take: 0 at the bound of rows, -1 without a bound of
            // bytes, else what is left. With a bound of 1000 and 900 held, the room is 100.
            const qint64 room = full ? 0 : m_heldBytesLimit >= 0 ? qMax<qint64>(0, m_heldBytesLimit - m_heldBytes) : -1;
            try {
                more = kept->Next(values, room, &over);
            } catch (const DbError&) {
                // ReleaseCursor() destroys the object that kept points to, so each path that calls
                // it has to leave the loop at once.
                ReleaseCursor();
                throw;
            }
            // Tested before more: a row that exists but does not fit is a cut, not the end of the
            // rows. At the bound of rows the room is 0, so a further row shows up here, while a
            // result of exactly that many rows ends normally.
            if (over) {
                stopAtHeldLimit(full ? Held_Cut::Rows : Held_Cut::Bytes);
                break;
            }
            if (!more) {
                ReleaseCursor();
                break;
            }
            if (StopsAtHeldLimit(values)) break;
            RowPtr row = NewRow();
            row->values = std::move(values);
            AddRow(row);
            ++read;
        }
        return read;
    }
    // Both references point into the cursor and are dead after ReleaseCursor() or a true answer
    // from StopsAtHeldLimit(); the loop is left in both cases.
    QSqlQuery& q = m_cursor->query;
    const QList<TFieldType>& types = m_cursor->types;
    int read = 0;
    while (read < count) {
        if (!q.next()) {
            // A fetch that fails ends the rows like the last row would: tell them apart.
            const QSqlError error = q.lastError();
            ReleaseCursor();
            if (error.isValid()) throw Db_Error(error);
            break;
        }
        RowPtr row = NewRow();
        for (int i = 0; i < types.size(); ++i) row->values[i] = readValue(types[i], q.value(i));
        if (StopsAtHeldLimit(row->values)) break;
        AddRow(row);
        ++read;
    }
    return read;
}

// A negative number means no bound. The limits are applied while a cursor's rows are fetched. A
// bound of bytes also helps to choose the way of reading in DoOpen(), so it should be set before
// opening.
void TZQuery::SetHeldLimit(int rows, qint64 bytes)
{
    m_heldRowsLimit = rows;
    m_heldBytesLimit = bytes;
}

// Tells whether a row just read must be left out, and counts its bytes when it is accepted. A row
// that fills the bound exactly still fits: with a bound of 1000 and 900 held, a row of 100 is
// taken, and the next row of 1 byte is refused and ends the reading.
bool TZQuery::StopsAtHeldLimit(const QVariantList& values)
{
    if (m_heldRowsLimit < 0 && m_heldBytesLimit < 0) return false;
    const qint64 bytes = Held_Bytes(values);
    Held_Cut cut = Held_Cut::None;
    if (m_heldRowsLimit >= 0 && qint64(StoredRows().size()) >= m_heldRowsLimit) cut = Held_Cut::Rows;
    else if (m_heldBytesLimit >= 0 && m_heldBytes + bytes > m_heldBytesLimit) cut = Held_Cut::Bytes;
    if (cut == Held_Cut::None) {
        m_heldBytes += bytes;
        return false;
    }
    stopAtHeldLimit(cut);
    return true;
}

// Reached only when a further row has been seen, so m_rowsLeftUnread is never set for a result
// that just fills its limit.
void TZQuery::stopAtHeldLimit(Held_Cut cut)
{
    m_cut = cut;
    m_rowsLeftUnread = true;
    ReleaseCursor();
}

// Paging is decided at opening, so an open dataset is closed before the change; the caller opens
// it again.
void TZQuery::SetPaged(bool on)
{
    if (on == m_paged) return;
    Close();
    m_paged = on;
}

QString TZQuery::Without_Order_By(const QString& sql)
{
    // The last ORDER BY outside quotes, comments and parentheses.
    const int n = int(sql.size());
    // Inside parentheses an ORDER BY belongs to a subselect or a window and is left alone; only
    // depth 0 counts.
    int depth = 0, orderAt = -1;
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // j stops on the closing quote. A doubled quote is stepped over as a pair and stays
            // inside the text, so an order by within a literal or a quoted name is not seen.
            int j = i + 1;
            while (j < n && !(sql[j] == c && !(j + 1 < n && sql[j + 1] == c))) j += sql[j] == c ? 2 : 1;
            i = j;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int j = int(sql.indexOf(QLatin1Char('\n'), i));
            i = j < 0 ? n : j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = j < 0 ? n : j + 1;
            continue;
        }
        if (c == QLatin1Char('(')) ++depth;
        else if (c == QLatin1Char(')')) --depth;
        else if (depth == 0 && (i == 0 || !isIdentChar(sql[i - 1]))
                 && QStringView(sql).mid(i, 5).compare(QLatin1String("order"), Qt::CaseInsensitive) == 0) {
            // Both ends of the word are checked, so REORDER and ORDER_NO do not match, and any
            // white space may stand before by. A later match replaces an earlier one.
            int j = i + 5;
            if (j < n && isIdentChar(sql[j])) continue;
            while (j < n && sql[j].isSpace()) ++j;
            if (QStringView(sql).mid(j, 2).compare(QLatin1String("by"), Qt::CaseInsensitive) == 0
                && (j + 2 >= n || !isIdentChar(sql[j + 2])))
                orderAt = i;
        }
    }
    if (orderAt < 0) return sql;
    return sql.left(orderAt).trimmed();
}

// A paged query holds only part of its rows and cannot sort them itself, so the server does it:
// sorted fields "name;id" in descending order replace the statement's own ORDER BY with ORDER BY
// NAME DESC, ID DESC. Other queries keep their text.
QString TZQuery::Statement_Text() const
{
    if (!m_paged || SortedFields().trimmed().isEmpty()) return m_sql;
    QStringList order;
    for (const QString& f : SortedFields().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString name = f.trimmed().toUpper();
        if (name.isEmpty()) continue;
        order << quoteIdent(name) + (SortType() == TSortType::Descending ? QStringLiteral(" DESC") : QString());
    }
    if (order.isEmpty()) return m_sql;
    // The line break matters when the statement ends in a -- comment: on the same line, the new
    // ORDER BY would be part of that comment.
    return Without_Order_By(m_sql) + QStringLiteral("\nORDER BY ") + order.join(QStringLiteral(", "));
}

// Wraps the statement as a derived table named L: select * from T order by A with the condition
// L.ID = :ID becomes select * from (select * from T) L where L.ID = :ID. The query is closed,
// parameters in the condition are picked up, and values already set are kept. The condition goes
// in as it stands, so values belong in parameters.
void TZQuery::Narrow_Statement(const QString& condition)
{
    SetSQL(QStringLiteral("select * from (") + Without_Order_By(m_sql) + QStringLiteral(") L where ") + condition);
}

// A closed query needs nothing here: its next opening builds the text with the new order.
void TZQuery::StatementSortChanged()
{
    // Rows in a new order: read again from the first (reading on to where
    // the cursor stood would mean nothing in the new order).
    if (!Active()) return;
    Close();
    Open();
}

// Asks the server whether reading on can find the wanted row at all. False means that no row
// matches; true for a block means only that this cannot be told beforehand.
bool TZQuery::RowMayExist(const QList<int>& fields, const QVariantList& values, TLocateOptions options)
{
    // A block cannot be read as a derived table: its rows are searched as
    // they are read.
    if (m_sql.trimmed().startsWith(QLatin1String("EXECUTE BLOCK"), Qt::CaseInsensitive)) return true;
    // SELECT FIRST 1 1 FROM (the statement) WHERE the located fields match.
    QStringList where;
    QVariantList params;
    for (int k = 0; k < fields.size(); ++k) {
        const TField* f = Fields(fields[k]);
        const QString col = QStringLiteral("L.") + quoteIdent(f->FieldName());
        const QVariant& v = values.value(k);
        if (!v.isValid() || v.isNull()) {
            where << col + QStringLiteral(" IS NULL");
            continue;
        }
        const bool text = f->DataType() == TFieldType::String || f->DataType() == TFieldType::Memo;
        if (text) {
            // No row holds a text longer than any column.
            if (v.toString().size() > Lookup_Sql::Max_Text) return false;
            const bool ci = options.testFlag(loCaseInsensitive);
            const QString lhs = ci ? QStringLiteral("UPPER(") + col + QStringLiteral(")") : col;
            // The cast gives the marker a wide text type of its own. Otherwise it would take the
            // column's type, and a value longer than the column could raise an error instead of
            // simply matching nothing.
            const QString rhs = ci ? QStringLiteral("UPPER(CAST(? AS VARCHAR(8191)))") : QStringLiteral("CAST(? AS VARCHAR(8191))");
            where << lhs + (options.testFlag(loPartialKey) ? QStringLiteral(" STARTING WITH ") : QStringLiteral(" = ")) + rhs;
            params << v.toString();
            continue;
        }
        QVariant conv;
        try {
            conv = f->Convert(v);
        } catch (const DataSetError&) {
            // A value that cannot be turned into the field's type cannot equal any value of that
            // field.
            return false;
        }
        where << col + QStringLiteral(" = ") + placeholder(f->DataType());
        params << bindValue(f->DataType(), conv);
    }
    // The order does not matter for the question and would only cost the server a sort.
    PreparedSql inner = Prepare(Without_Order_By(m_sql));
    const QString sql = QStringLiteral("SELECT FIRST 1 1 FROM (") + inner.text + QStringLiteral(") L WHERE ")
                        + where.join(QStringLiteral(" AND "));
    // The statement's own values come first because its markers stand before those of the outer
    // WHERE.
    return Sql_Value(GetConnection(), sql, inner.values + params).isValid();
}

// Runs the statement directly: the result does not go through write(), so held writes and the
// write road do not apply, and the open rows are not touched. Qt gives -1 when the number of rows
// is unknown.
int TZQuery::ExecSQL()
{
    Connection& c = GetConnection();
    PreparedSql ps = Prepare();
    QSqlQuery q = Sql_Exec(c, ps.text, ps.values);
    m_rowsAffected = q.numRowsAffected();
    return m_rowsAffected;
}

void TZQuery::Refresh()
{
    if (!Active()) {
        Open();
        return;
    }
    Reload();
}

// Builds one INSERT or UPDATE from the row and passes it to write(). Everything that needs the
// dataset is collected first, because the statement may run later. Only updatable fields take
// part, and in an update only the modified ones.
void TZQuery::DoPostRow(const Row* oldRow, Row& newRow, bool inserting)
{
    if (m_readOnly) throw DataSetError(QStringLiteral("查询是只读的，不能保存。"));
    const QString table = UpdateTable();
    if (table.isEmpty()) throw DataSetError(QStringLiteral("查询没有可保存的表。"));
    // The texts to hold to their columns' lengths: the column, its caption
    // and the text's length.
    struct Text_Check {
        QString column, caption;
        int length = 0;
    };
    QList<Text_Check> texts;
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        // Only the texts that will really be sent are measured: an old value left unmodified
        // cannot block an update. Memo fields are not checked.
        if (!f->Updatable() || f->DataType() != TFieldType::String || (!inserting && !IsModifiedField(i))) continue;
        const QVariant& v = newRow.values.value(i);
        if (!v.isValid() || v.isNull()) continue;
        texts.append({f->FieldName(), f->DisplayLabel(), Text_Characters(v.toString())});
    }
    QString sql;
    QVariantList values;
    if (inserting) {
        QStringList cols, marks;
        for (int i = 0; i < FieldCount(); ++i) {
            TField* f = Fields(i);
            const QVariant& v = newRow.values.value(i);
            // Null fields are left out of an INSERT so that the column's default can apply; naming
            // them would store an explicit null.
            if (!f->Updatable() || !v.isValid() || v.isNull()) continue;
            cols << quoteIdent(f->FieldName());
            marks << placeholder(f->DataType());
            values << bindValue(f->DataType(), v);
        }
        // A row without any value still has to be valid SQL, which an empty column list is not.
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(table))
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoteIdent(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (int i = 0; i < FieldCount(); ++i) {
            TField* f = Fields(i);
            if (!f->Updatable() || !IsModifiedField(i)) continue;
            sets << quoteIdent(f->FieldName()) + QStringLiteral(" = ") + placeholder(f->DataType());
            values << bindValue(f->DataType(), newRow.values.value(i));
        }
        // Nothing was changed, so nothing is sent; this comes before the key test, and such a post
        // succeeds even without a key.
        if (sets.isEmpty()) return;
        QList<int> keys = KeyFieldIndexes();
        if (keys.isEmpty()) throw DataSetError(QStringLiteral("查询没有主键字段“%1”，不能保存。").arg(m_keyFields));
        QStringList where;
        for (int k : keys) {
            // The key comes from the old row: if the user changed a key field, the stored record
            // is still found under its former value, while SET carries the new one.
            const QVariant& v = oldRow->values.value(k);
            if (!v.isValid() || v.isNull()) throw DataSetError(QStringLiteral("记录的主键为空，不能保存。"));
            where << quoteIdent(Fields(k)->FieldName()) + QStringLiteral(" = ") + placeholder(Fields(k)->DataType());
            values << bindValue(Fields(k)->DataType(), v);
        }
        // One arg() call with all the texts replaces the marks in a single pass, so a percent sign
        // in a name is not taken for a mark. The values were added in the same order, SET first
        // and then WHERE.
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(quoteIdent(table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    }
    // Everything is captured by value: a held write runs after this method has returned, when the
    // row and its fields may have changed.
    write([table, texts, sql, values, inserting](Connection& c) {
        // A text longer than its column is refused before anything is
        // sent, naming the column as the grid shows it.
        for (const Text_Check& t : texts) {
            const int limit = Column_Text_Length(c, table, t.column);
            // A limit of 0 or less means there is no length to hold the text to.
            if (limit > 0 && t.length > limit) throw DataSetError(Text_Too_Long_Message(t.caption, limit, t.length));
        }
        QSqlQuery q = Sql_Exec(c, sql, values);
        // Another user may have deleted the record or changed its key since it was read. Only an
        // exact 0 counts, as Qt gives -1 for an unknown number.
        if (!inserting && q.numRowsAffected() == 0) throw DataSetError(QStringLiteral("要保存的记录已不存在。"));
    });
}

// Deletes by the key of the given row. Unlike an update, it does not look at the number of
// affected rows: a record that is already gone counts as deleted.
void TZQuery::DoDeleteRow(const Row& row)
{
    if (m_readOnly) throw DataSetError(QStringLiteral("查询是只读的，不能删除。"));
    const QString table = UpdateTable();
    if (table.isEmpty()) throw DataSetError(QStringLiteral("查询没有可删除的表。"));
    QList<int> keys = KeyFieldIndexes();
    if (keys.isEmpty()) throw DataSetError(QStringLiteral("查询没有主键字段“%1”，不能删除。").arg(m_keyFields));
    QStringList where;
    QVariantList values;
    for (int k : keys) {
        const QVariant& v = row.values.value(k);
        if (!v.isValid() || v.isNull()) throw DataSetError(QStringLiteral("记录的主键为空，不能删除。"));
        where << quoteIdent(Fields(k)->FieldName()) + QStringLiteral(" = ") + placeholder(Fields(k)->DataType());
        values << bindValue(Fields(k)->DataType(), v);
    }
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteIdent(table), where.join(QStringLiteral(" AND ")));
    write([sql, values](Connection& c) { Sql_Exec(c, sql, values); });
}

namespace {
// One road for all queries of the program. It is created at the first use and never destroyed, so
// a write during the program's exit still finds it.
TZQuery::Write_Road& writeRoad()
{
    static auto* road = new TZQuery::Write_Road;
    return *road;
}
} // namespace

void TZQuery::Set_Write_Road(Write_Road road) { writeRoad() = std::move(road); }

// The one way out for posted and deleted rows. With held writes switched on, the statement is only
// queued, in order, and errors show up when it is run. Otherwise the road is offered the write
// first, and it runs here only if there is no road or the road answers false.
void TZQuery::write(const std::function<void(Connection&)>& statement)
{
    if (m_heldWrites) {
        m_heldWrites->push_back(statement);
        return;
    }
    Connection& c = GetConnection();
    if (writeRoad() && writeRoad()(c, statement)) return;
    statement(c);
}

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

// Moves the data source to another dataset, or to none. The old links are cut first, since
// otherwise changes of the former dataset would still reach the handlers.
void TDataSource::SetDataSet(TDataSet* ds)
{
    if (ds == m_dataSet) return;
    for (const auto& l : m_links) disconnect(l);
    m_links.clear();
    m_dataSet = ds;
    if (ds) {
        // The handler is looked up at each signal, so OnDataChange may be set or replaced after
        // the dataset.
        auto change = [this] { if (OnDataChange) OnDataChange(*this); };
        m_links << connect(ds, &TDataSet::viewReset, this, change);
        m_links << connect(ds, &TDataSet::viewCurrentChanged, this, change);
        // A changed row matters to the source only when it is the current one; changes in other
        // rows are passed over.
        m_links << connect(ds, &TDataSet::viewRowChanged, this, [this, change](int row) {
            if (m_dataSet && row == m_dataSet->CurrentViewRow()) change();
        });
        m_links << connect(ds, &TDataSet::viewRowRemoved, this, change);
        m_links << connect(ds, &TDataSet::stateChanged, this, [this] { if (OnStateChange) OnStateChange(*this); });
        // The dataset may be destroyed before the source. The pointer is cleared before the signal
        // goes out, so listeners that ask for the dataset find none.
        m_links << connect(ds, &QObject::destroyed, this, [this] { m_dataSet = nullptr; emit dataSetChanged(); });
    }
    // Sent last, when the new pointer and links are in place, so a listener can use the new
    // dataset at once.
    emit dataSetChanged();
}
