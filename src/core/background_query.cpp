#include "core/background_query.h"

#include "core/background_read.h"
#include "core/sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace {
std::function<void(Connection&)>& queryDelay()
{
    static std::function<void(Connection&)> delay;
    return delay;
}
} // namespace

void Set_Background_Query_Delay(std::function<void(Connection&)> delay) { queryDelay() = std::move(delay); }

bool Background_Query_Delayed() { return bool(queryDelay()); }

// The rows of one statement, read by a Background_Read: the first rows (all
// of them when firstRows is negative) are read at once and arrived() runs
// on the owner's thread; later rows are read as they are taken, a page
// ahead. Stopping drops the read at once: its statement is cancelled in the
// engine and the reading thread, which holds the rows' state with this
// object, ends on its own; rows it reads after the stop go nowhere.
class Background_Rows {
public:
    Background_Rows(const ConnectionParams& params, const QString& sql, const QVariantList& values, int firstRows,
                    std::function<void()> arrived)
        : m_shared(std::make_shared<Shared>(firstRows))
    {
        m_shared->arrived = std::move(arrived);
        m_read.start(params,
                     std::function<void(Background_Job&)>(
                         [shared = m_shared, sql, values, delay = queryDelay()](Background_Job& job) {
                             shared->run(job, sql, values, delay);
                         }),
                     {});
    }
    ~Background_Rows() { stop(); }
    Background_Rows(const Background_Rows&) = delete;
    Background_Rows& operator=(const Background_Rows&) = delete;

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->dropped = true;
        }
        m_shared->cv.notify_all();
        m_read.cancel();
    }
    void waitReady()
    {
        Shared& s = *m_shared;
        std::unique_lock<std::mutex> lock(s.mutex);
        s.cv.wait(lock, [&s] { return s.ready; });
    }
    // After waitReady (or arrived): the result's columns, or the failure.
    const Query_Columns& layout()
    {
        Shared& s = *m_shared;
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.failure && s.rows.empty() && s.layout.defs.isEmpty()) throw *s.failure;
        return s.layout;
    }
    // Takes up to count rows, waiting for them; raises the failure once the
    // rows read before it are taken.
    int take(int count, QList<QVariantList>& out)
    {
        Shared& s = *m_shared;
        std::unique_lock<std::mutex> lock(s.mutex);
        s.wanted = qMax(s.wanted, s.taken + count + Paged_Fetch_Rows);
        s.cv.notify_all();
        s.cv.wait(lock, [&] { return s.ended || qint64(s.rows.size()) >= count; });
        if (s.rows.empty() && s.failure) throw *s.failure;
        int got = 0;
        while (got < count && !s.rows.empty()) {
            out << std::move(s.rows.front());
            s.rows.pop_front();
            ++got;
        }
        s.taken += got;
        return got;
    }
    bool more()
    {
        Shared& s = *m_shared;
        std::lock_guard<std::mutex> lock(s.mutex);
        return !s.rows.empty() || !s.ended;
    }

private:
    // What the reading thread and the query share; the thread holds it too.
    struct Shared {
        explicit Shared(int first) : firstRows(first), wanted(first < 0 ? LLONG_MAX : qint64(first) + Paged_Fetch_Rows) {}
        void run(Background_Job& job, const QString& sql, const QVariantList& values,
                 const std::function<void(Connection&)>& delay);

        const int firstRows;
        std::mutex mutex;
        std::condition_variable cv;
        Query_Columns layout;
        std::deque<QVariantList> rows;
        qint64 wanted;
        qint64 taken = 0;
        bool ready = false;
        bool ended = false;
        bool dropped = false;
        std::optional<DbError> failure;
        std::function<void()> arrived;   // handed to the owner's thread by post
    };

    std::shared_ptr<Shared> m_shared;
    Background_Read m_read;
};

void Background_Rows::Shared::run(Background_Job& job, const QString& sql, const QVariantList& values,
                                  const std::function<void(Connection&)>& delay)
{
    try {
        if (delay) delay(job.connection());
        QSqlQuery q = Sql_Exec(job.connection(), sql, values);
        if (!q.isSelect()) throw DataSetError(QStringLiteral("语句没有返回数据。"));
        const Query_Columns columns = Query_Columns_Of(q.record());
        {
            std::lock_guard<std::mutex> lock(mutex);
            layout = columns;
        }
        qint64 read = 0;
        for (;;) {
            bool leave = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                cv.wait(lock, [&] { return dropped || read < wanted; });
                leave = dropped;
            }
            if (leave) {
                // Stopped between two pages: nothing runs in the engine.
                job.leaving();
                break;
            }
            if (!q.next()) {
                if (q.lastError().isValid()) throw Db_Error(q.lastError());
                break;
            }
            QVariantList row;
            row.reserve(columns.types.size());
            for (int i = 0; i < columns.types.size(); ++i) row << Query_Value_Of(columns.types[i], q.value(i));
            ++read;
            bool first = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                rows.push_back(std::move(row));
                first = !ready && firstRows >= 0 && read >= firstRows;
                if (first) ready = true;
            }
            cv.notify_all();
            if (first) job.post(arrived);
        }
        q.finish();
    } catch (const DbError& e) {
        std::lock_guard<std::mutex> lock(mutex);
        failure = e;
    } catch (const std::exception&) {
        std::lock_guard<std::mutex> lock(mutex);
        failure = DbError(QStringLiteral("读取数据失败，请重新查询。"));
    }
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        first = !ready;
        ready = true;
    }
    cv.notify_all();
    if (first) job.post(arrived);
}


struct Background_Query::Pending_Open {
    std::unique_ptr<Background_Rows> rows;
    std::function<void(const QString& error)> opened;
    bool delivering = false;   // Open runs on its rows now
};

Background_Query::Background_Query(QObject* parent) : TZQuery(parent) {}

Background_Query::~Background_Query()
{
    Cancel_Opening();
    releaseRows();
}

void Background_Query::Open_In_Background(std::function<void(const QString& error)> opened)
{
    Close();
    Cancel_Opening();
    if (SQL().trimmed().isEmpty()) throw DataSetError(QStringLiteral("查询没有语句。"));
    Connection& c = GetConnection();
    if (!c.isConnected()) throw DataSetError(QStringLiteral("数据库没有连接。"));
    QVariantList values;
    const QString text = Sql_Positional(Statement_Text(), [&](const QString& name) { values << ParamByName(name)->Value(); });
    auto opening = std::make_shared<Pending_Open>();
    opening->opened = std::move(opened);
    std::weak_ptr<Pending_Open> weak = opening;
    // Runs on the query's thread, only while the opening's read goes on
    // (the query's end stops it).
    opening->rows = std::make_unique<Background_Rows>(c.params(), text, values, Paged() ? Paged_First_Rows : -1, [this, weak] {
        if (std::shared_ptr<Pending_Open> o = weak.lock()) arrived(o);
    });
    m_opening = opening;
}

void Background_Query::Cancel_Opening()
{
    if (!m_opening || m_opening->delivering) return;
    std::shared_ptr<Pending_Open> opening = std::move(m_opening);
    opening->rows->stop();
}

bool Background_Query::Finish_Opening()
{
    if (!m_opening || m_opening->delivering) return false;
    std::shared_ptr<Pending_Open> opening = m_opening;
    opening->rows->waitReady();
    arrived(opening);
    return true;
}

void Background_Query::arrived(const std::shared_ptr<Pending_Open>& opening)
{
    if (m_opening != opening || opening->delivering) return;
    opening->delivering = true;
    QString error;
    try {
        Open();
    } catch (const DbError& e) {
        error = e.message();
    } catch (const std::exception&) {
        error = QStringLiteral("读取数据失败，请重新查询。");
    }
    if (m_opening == opening) m_opening.reset();
    if (opening->rows) opening->rows->stop();
    if (opening->opened) opening->opened(error);
}

void Background_Query::DoOpen()
{
    if (!m_opening || !m_opening->delivering) {
        Cancel_Opening();
        releaseRows();
        TZQuery::DoOpen();
        return;
    }
    // The rows the background opening read: its thread goes on reading a
    // paged result's further rows as they are wanted.
    TZQuery::DoClose();
    releaseRows();
    std::unique_ptr<Background_Rows> rows = std::move(m_opening->rows);
    DefineFields(rows->layout().defs);
    m_rows = std::move(rows);
    FetchRows(Paged() ? Paged_First_Rows : INT_MAX);
}

void Background_Query::DoClose()
{
    releaseRows();
    TZQuery::DoClose();
}

void Background_Query::releaseRows()
{
    if (!m_rows) return;
    std::unique_ptr<Background_Rows> rows = std::move(m_rows);
    rows->stop();
}

bool Background_Query::MoreRows() const { return m_rows ? true : TZQuery::MoreRows(); }

int Background_Query::FetchRows(int count)
{
    if (!m_rows) return TZQuery::FetchRows(count);
    QList<QVariantList> read;
    try {
        m_rows->take(count, read);
    } catch (const DbError&) {
        releaseRows();
        throw;
    }
    for (QVariantList& values : read) {
        RowPtr row = NewRow();
        row->values = std::move(values);
        AddRow(row);
    }
    if (!m_rows->more()) releaseRows();
    return int(read.size());
}
