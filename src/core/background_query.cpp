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

// The rows of one statement, read by a Background_Read: the first rows (all
// of them when firstRows is negative) are read at once and arrived() runs
// on the owner's thread; later rows are read as they are taken, a page
// ahead. Stopping cancels the statement in the engine.
class Background_Rows {
public:
    Background_Rows(const ConnectionParams& params, const QString& sql, const QVariantList& values, int firstRows,
                    std::function<void()> arrived)
        : m_firstRows(firstRows), m_wanted(firstRows < 0 ? LLONG_MAX : qint64(firstRows) + Paged_Fetch_Rows),
          m_arrived(std::move(arrived))
    {
        m_read.start(params,
                     std::function<void(Background_Job&)>([this, sql, values, delay = queryDelay()](Background_Job& job) {
                         run(job, sql, values, delay);
                     }),
                     {});
    }
    ~Background_Rows() { stop(); }
    Background_Rows(const Background_Rows&) = delete;
    Background_Rows& operator=(const Background_Rows&) = delete;

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_dropped = true;
        }
        m_cv.notify_all();
        m_read.cancel();
    }
    void waitReady()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_ready; });
    }
    // After waitReady (or arrived): the result's columns, or the failure.
    const Query_Columns& layout()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_failure && m_rows.empty() && m_layout.defs.isEmpty()) throw *m_failure;
        return m_layout;
    }
    // Takes up to count rows, waiting for them; raises the failure once the
    // rows read before it are taken.
    int take(int count, QList<QVariantList>& out)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wanted = qMax(m_wanted, m_taken + count + Paged_Fetch_Rows);
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return m_ended || qint64(m_rows.size()) >= count; });
        if (m_rows.empty() && m_failure) throw *m_failure;
        int got = 0;
        while (got < count && !m_rows.empty()) {
            out << std::move(m_rows.front());
            m_rows.pop_front();
            ++got;
        }
        m_taken += got;
        return got;
    }
    bool more()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_rows.empty() || !m_ended;
    }

private:
    void run(Background_Job& job, const QString& sql, const QVariantList& values,
             const std::function<void(Connection&)>& delay)
    {
        try {
            if (delay) delay(job.connection());
            QSqlQuery q = Sql_Exec(job.connection(), sql, values);
            if (!q.isSelect()) throw DataSetError(QStringLiteral("语句没有返回数据。"));
            const Query_Columns layout = Query_Columns_Of(q.record());
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_layout = layout;
            }
            qint64 read = 0;
            for (;;) {
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_cv.wait(lock, [&] { return m_dropped || read < m_wanted; });
                    if (m_dropped) break;
                }
                if (!q.next()) {
                    if (q.lastError().isValid()) throw Db_Error(q.lastError());
                    break;
                }
                QVariantList row;
                row.reserve(layout.types.size());
                for (int i = 0; i < layout.types.size(); ++i) row << Query_Value_Of(layout.types[i], q.value(i));
                ++read;
                bool first = false;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_rows.push_back(std::move(row));
                    first = !m_ready && m_firstRows >= 0 && read >= m_firstRows;
                    if (first) m_ready = true;
                }
                m_cv.notify_all();
                if (first) job.post(m_arrived);
            }
            q.finish();
        } catch (const DbError& e) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failure = e;
        } catch (const std::exception&) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failure = DbError(QStringLiteral("读取数据失败，请重新查询。"));
        }
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
            first = !m_ready;
            m_ready = true;
        }
        m_cv.notify_all();
        if (first) job.post(m_arrived);
    }

    const int m_firstRows;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    Query_Columns m_layout;
    std::deque<QVariantList> m_rows;
    qint64 m_wanted;
    qint64 m_taken = 0;
    bool m_ready = false;
    bool m_ended = false;
    bool m_dropped = false;
    std::optional<DbError> m_failure;
    std::function<void()> m_arrived;
    Background_Read m_read;
};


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
