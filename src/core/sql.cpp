#include "core/sql.h"

#include <QRegularExpression>
#include "core/sql_watch.h"
#include "core/currency.h"
#include "core/lookup_statements.h"

#include <QHash>
#include <QSet>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {
std::atomic<quint64> g_schemaGeneration{1};

Sql_Statement_Observer& statementObserver()
{
    static Sql_Statement_Observer o;
    return o;
}

QMetaType metaTypeOf(TFieldType t)
{
    switch (t) {
    case TFieldType::Integer: return QMetaType::fromType<int>();
    case TFieldType::LargeInt: return QMetaType::fromType<qlonglong>();
    case TFieldType::Float:
    case TFieldType::Currency: return QMetaType::fromType<double>();
    case TFieldType::Date: return QMetaType::fromType<QDate>();
    case TFieldType::Time: return QMetaType::fromType<QTime>();
    case TFieldType::DateTime: return QMetaType::fromType<QDateTime>();
    case TFieldType::Boolean: return QMetaType::fromType<bool>();
    case TFieldType::Memo:
    case TFieldType::Blob: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// Column information of result sets by driver and statement text, for one
// schema generation.
class Record_Layouts {
public:
    static Record_Layouts& instance()
    {
        // Never destroyed: drivers may still go away during the program's exit.
        static Record_Layouts* layouts = new Record_Layouts;
        return *layouts;
    }
    QSqlRecord layout(const QSqlQuery& q)
    {
        const QSqlDriver* driver = q.driver();
        const QString sql = q.lastQuery();
        const quint64 generation = Sql_Schema_Generation();
        {
            QMutexLocker lock(&m_mutex);
            if (generation != m_generation) {
                m_byDriver.clear();
                m_generation = generation;
            }
            const auto d = m_byDriver.constFind(driver);
            if (d != m_byDriver.constEnd()) {
                const auto it = d->constFind(sql);
                if (it != d->constEnd()) return *it;
            }
        }
        // As the client described the statement at its preparing (the
        // driver's record asks the catalogue about each money column).
        QSqlRecord r;
        if (std::optional<QList<TFieldDef>> described = Driver_Statement_Columns(q)) {
            for (const TFieldDef& f : *described) r.append(QSqlField(f.Name, metaTypeOf(f.DataType)));
        } else {
            r = q.record();
            r.clearValues();
        }
        QMutexLocker lock(&m_mutex);
        if (generation != m_generation) return r;
        if (!m_watched.contains(driver)) {
            m_watched.insert(driver);
            QObject::connect(driver, &QObject::destroyed, [this, driver] {
                QMutexLocker l(&m_mutex);
                m_byDriver.remove(driver);
                m_watched.remove(driver);
            });
        }
        m_byDriver[driver].insert(sql, r);
        return r;
    }
private:
    QMutex m_mutex;
    quint64 m_generation = 0;
    QHash<const QSqlDriver*, QHash<QString, QSqlRecord>> m_byDriver;
    QSet<const QSqlDriver*> m_watched;
};
} // namespace

void Set_Sql_Statement_Observer(Sql_Statement_Observer o) { statementObserver() = std::move(o); }

namespace {
// The watches of this thread, the newest last.
thread_local std::vector<const Sql_Statement_Watch::Watch*> t_watches;
} // namespace

Sql_Statement_Watch::Sql_Statement_Watch(Watch watch) : m_watch(std::move(watch))
{
    t_watches.push_back(&m_watch);
}

Sql_Statement_Watch::~Sql_Statement_Watch()
{
    std::erase(t_watches, &m_watch);
}

void Sql_Statement_Seen(const QString& sql, int statements)
{
    if (statementObserver()) statementObserver()(sql, statements);
    if (t_watches.empty()) return;
    // A copy: a watch may end another (or itself) while it runs.
    const std::vector<const Sql_Statement_Watch::Watch*> watches = t_watches;
    for (const Sql_Statement_Watch::Watch* w : watches)
        if (std::find(t_watches.begin(), t_watches.end(), w) != t_watches.end() && *w) (*w)(sql, statements);
}

QSqlRecord Sql_Record(const QSqlQuery& q)
{
    QSqlRecord r = Record_Layouts::instance().layout(q);
    if (q.isValid())
        for (int i = 0; i < r.count(); ++i) r.setValue(i, q.value(i));
    return r;
}

quint64 Sql_Schema_Generation() { return g_schemaGeneration.load(std::memory_order_acquire); }

void Sql_Schema_Changed() { g_schemaGeneration.fetch_add(1, std::memory_order_acq_rel); }

bool Sql_Is_Definition(const QString& sql)
{
    // The first word, past blanks and comments.
    const int n = int(sql.size());
    int i = 0;
    for (;;) {
        while (i < n && sql[i].isSpace()) ++i;
        if (i + 1 < n && sql[i] == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
        } else if (i + 1 < n && sql[i] == QLatin1Char('/') && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    int j = i;
    while (j < n && sql[j].isLetter()) ++j;
    const QStringView word = QStringView(sql).mid(i, j - i);
    for (const char* keyword : {"CREATE", "ALTER", "DROP", "RECREATE"})
        if (word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QVariant Sql_Bind_Value(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Currency>()) return value.value<Currency>().toDouble();
    return value;
}

QVariant Sql_Text(const QString& text) { return text.isNull() ? QString(QLatin1String("")) : text; }

void Sql_Walk(const QString& sql, const std::function<void(Sql_Part, QStringView)>& part)
{
    const auto identStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    const auto identChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    const QStringView all(sql);
    const int n = int(sql.size());
    int run = 0; // where the statement's own characters began
    int i = 0;
    // The part from i to j (the statement's run before it first).
    const auto take = [&](Sql_Part kind, int j) {
        if (run < i) part(Sql_Part::Statement, all.mid(run, i - run));
        part(kind, all.mid(i, j - i));
        i = run = j;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') && i + 2 < n
            && (i == 0 || !identChar(sql[i - 1]))) {
            const QChar open = sql[i + 2];
            const QChar close = open == QLatin1Char('(')   ? QLatin1Char(')')
                              : open == QLatin1Char('[') ? QLatin1Char(']')
                              : open == QLatin1Char('{') ? QLatin1Char('}')
                              : open == QLatin1Char('<') ? QLatin1Char('>')
                                                         : open;
            int j = i + 3;
            while (j < n && !(sql[j] == close && j + 1 < n && sql[j + 1] == QLatin1Char('\''))) ++j;
            take(Sql_Part::Text, qMin(n, j + 2));
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            take(c == QLatin1Char('"') ? Sql_Part::Quoted_Name : Sql_Part::Text, qMin(n, j + 1));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The engine ends it at either line break.
            int j = i + 2;
            while (j < n && sql[j] != QLatin1Char('\n') && sql[j] != QLatin1Char('\r')) ++j;
            take(Sql_Part::Comment, j);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            take(Sql_Part::Comment, j < 0 ? n : j + 2);
        } else if (c == QLatin1Char(':') && identStart(next)) {
            int j = i + 1;
            while (j < n && identChar(sql[j])) ++j;
            take(Sql_Part::Named_Place, j);
        } else {
            ++i;
        }
    }
    if (run < n) part(Sql_Part::Statement, all.mid(run));
}

QString Sql_Scan_Params(const QString& sql, const std::function<QString(const QString& name)>& onParam, int* marks)
{
    QString out;
    out.reserve(sql.size());
    if (marks) *marks = 0;
    Sql_Walk(sql, [&](Sql_Part part, QStringView text) {
        if (part == Sql_Part::Named_Place) {
            out += onParam(text.mid(1).toString());
            return;
        }
        if (part == Sql_Part::Statement && marks) *marks += int(text.count(QLatin1Char('?')));
        out += text;
    });
    return out;
}

int Sql_Placeholder_Count(const QString& sql)
{
    int marks = 0;
    Sql_Scan_Params(sql, [](const QString& name) { return QLatin1Char(':') + name; }, &marks);
    return marks;
}

void Sql_Bind_Values(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    // The driver sends a placeholder left unbound with whatever its buffer
    // held: a statement given fewer values (or more) than it has places is
    // refused before it runs. A statement of named places (":NAME") has
    // those the driver counted as it prepared it.
    const int positional = Sql_Placeholder_Count(sql);
    const qsizetype wanted = positional > 0 ? positional : q.boundValues().size();
    if (values.size() != wanted) {
        // The statement itself is never written out.
        qWarning("statement parameters: %d given, %d wanted", int(values.size()), int(wanted));
        throw DbError(QStringLiteral("参数个数不对（需要 %1 个，给了 %2 个）。").arg(wanted).arg(values.size()));
    }
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, Sql_Bind_Value(values[i]));
}

namespace {
// Sql_Exec's work; *prepared tells whether the statement got past its
// preparing (before that nothing of it ran).
QSqlQuery execStatement(const QSqlDatabase& db, const QString& sql, const QVariantList& params, bool* prepared)
{
    *prepared = false;
    // Tables that prepared look-ups read are in use for the server.
    if (Sql_Is_Definition(sql)) Release_All_Lookups();
    QSqlQuery q(db);
    // Rows are read once, in order: the driver keeps no second copy of them.
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(sql)) throw Db_Error(q.lastError(), sql);
    *prepared = true;
    Sql_Bind_Values(q, sql, params);
    Sql_Statement_Seen(sql);
    const bool ok = q.exec();
    // Also after a failed definition: part of it may have been done. The
    // database's backup state (ALTER DATABASE BEGIN/END BACKUP) defines no
    // table, column, generator or index: what is kept of them holds.
    static const QRegularExpression databaseState(QStringLiteral("^\\s*ALTER\\s+DATABASE\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    if (Sql_Is_Definition(sql) && !databaseState.match(sql).hasMatch()) Sql_Schema_Changed();
    if (!ok) throw Db_Error(q.lastError(), sql);
    // Outside a transaction of ours the driver commits a statement that
    // gives no rows on its own and reports a failed commit only as the
    // query's last error (a definition whose object another attachment
    // uses fails there): that statement did not take effect.
    if (!q.isSelect() && q.lastError().isValid()) throw Db_Error(q.lastError(), sql);
    return q;
}
} // namespace

QSqlQuery Sql_Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    bool prepared = false;
    return execStatement(db, sql, params, &prepared);
}

QSqlQuery Sql_Exec(Connection& c, const QString& sql, const QVariantList& params)
{
    c.reconnectIfLost();
    bool prepared = false;
    try {
        return execStatement(c.database(), sql, params, &prepared);
    } catch (const DbError& e) {
        // Inside our transaction the transaction is gone with the link:
        // the document's writer decides what follows.
        if (!e.connectionLost() || c.inTransaction()) throw;
        // The link is made again now (or the error says where it was
        // tried and why it failed). A statement that did not get past its
        // preparing did nothing: it runs again on the new one; one that
        // may have run is reported as it failed.
        c.reconnectIfLost();
        if (prepared) throw;
    }
    return execStatement(c.database(), sql, params, &prepared);
}

QVariant Sql_Value(Connection& c, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = Sql_Exec(c, sql, params);
    if (!q.next()) {
        // A fetch that fails reads as "no more rows" unless the error is asked for.
        if (q.lastError().isValid()) throw Db_Error(q.lastError(), sql);
        return QVariant();
    }
    return q.value(0);
}

std::optional<QSqlRecord> Sql_Sole_Row(Connection& c, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = Sql_Exec(c, sql, params);
    // A fetch that fails is an error, not "no row".
    auto fetch = [&] {
        if (q.next()) return true;
        if (q.lastError().isValid()) throw Db_Error(q.lastError(), sql);
        return false;
    };
    if (!fetch()) return std::nullopt;
    const QSqlRecord row = Sql_Record(q);
    if (fetch()) return std::nullopt;
    return row;
}
