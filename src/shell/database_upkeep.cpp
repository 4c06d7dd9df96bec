#include "shell/database_upkeep.h"

#include "catalogue/unit_items.h"
#include "core/background_read.h"
#include "core/item_fragments.h"
#include "core/item_fragments_fill.h"
#include "core/receipt_rows.h"
#include "core/lookup_basics.h"
#include "core/sql.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

struct Database_Upkeep::Shared {
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::mutex mutex;
    QStringList left;   // what the work left, by phase
};

namespace {

using Phase = Database_Upkeep::Phase;

// Thrown between two steps when the work is to stop.
struct Upkeep_Stopped {};

// A step that failed (a till's write met at the same moment, a link lost
// and made again) runs again, twice at most, after a pause.
template <class Step>
int retried(Step step, int size, const std::function<bool()>& stopped)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return step(size);
        } catch (const DbError&) {
            if (attempt >= 3 || stopped()) throw;
        }
        for (int i = 0; i < 50 && !stopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Steps of about half a second: a stop waits no longer for the step under
// way, another till's write meets a held row no longer, and a commit (which
// writes every index page the step touches) comes seldom enough. The first
// is small, the next sized on the last one's time, never smaller than the
// first.
void runSteps(int first, int most, const std::function<bool()>& whole, const std::function<int(int)>& step,
              const std::function<void()>& told, const std::function<bool()>& stopped)
{
    int size = first;
    told();
    while (!whole()) {
        if (stopped()) throw Upkeep_Stopped{};
        QElapsedTimer took;
        took.start();
        const int written = retried(step, size, stopped);
        const qint64 ms = std::max<qint64>(1, took.elapsed());
        if (written >= size / 2) size = int(std::clamp<qint64>(qint64(size) * 500 / ms, size / 2, qint64(size) * 2));
        size = std::clamp(size, first, most);
        told();
    }
}

// Whether the upgrade's fills are all recorded and no item lacks its search
// code, in one statement that reads no catalogue (the upgrade made every
// table it names). Its plan names the search-code index: one a fill cut
// short left inactive refuses the statement, and the fill's phase looks
// (it makes the index active again). False when it cannot tell.
bool nothingLeft(Connection& c)
{
    try {
        QSqlQuery q = Sql_Exec(c, QStringLiteral("select (select first 1 1 from SHANG_PIN_BIAO where UPPER(JIAN_MA) is null "
                                                 "PLAN (SHANG_PIN_BIAO INDEX (SHANG_PIN_BIAO_UPPER_JIAN_MA))), "
                                                 "(select count(*) from SHENG_JI_JI_LU_BIAO where BU_ZHOU in (?, ?, ?)) from RDB$DATABASE"),
                               {Receipt_Rows::Fill_Record, Lookup_Sql::Item_Fragments_Fill_Step, Lookup_Sql::Item_Search_Table_Fill_Step});
        return Fetch_Next(q) && q.value(0).isNull() && q.value(1).toInt() == 3;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace

Database_Upkeep::Database_Upkeep(QObject* parent) : QObject(parent), m_read(new Background_Read(this)) {}

Database_Upkeep::~Database_Upkeep() { End(); }

bool Database_Upkeep::Running() const { return m_running; }

void Database_Upkeep::Start(const ConnectionParams& params, bool asked)
{
    if (Running()) return;
    auto shared = std::make_shared<Shared>();
    m_shared = shared;
    m_running = true;
    m_left.clear();
    m_phase = Phase::None;
    m_done = 0;
    const int firstIndex = First_Index_Step, firstReceipts = First_Receipt_Step;
    const std::function<void(Phase, double)> betweenSteps = Between_Steps;
    m_read->start(
        params,
        std::function<void(Background_Job&)>([this, shared, firstIndex, firstReceipts, betweenSteps, asked](Background_Job& job) {
            struct Ended {
                Shared& s;
                ~Ended() { s.ended = true; }
            } ended{*shared};
            const std::function<bool()> stopped = [&] { return shared->stop.load() || job.stopped(); };
            Phase shownPhase = Phase::None;
            QElapsedTimer sinceShown;
            // The phase and its share: the tests' hook, then the status line
            // (a tenth of a second apart at most, and at each new phase).
            const auto show = [&](Phase phase, double done) {
                if (phase == shownPhase && sinceShown.isValid() && sinceShown.elapsed() < 100) return;
                shownPhase = phase;
                sinceShown.start();
                job.post([this, phase, done] {
                    m_phase = phase;
                    m_done = done;
                    if (Changed) Changed();
                });
            };
            const auto tell = [&](Phase phase, double done) {
                show(phase, done);
                if (betweenSteps) betweenSteps(phase, done);
            };
            const auto leave = [&](Phase phase) {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->left << Left_Text(phase);
            };
            // A phase that fails leaves its rest for the next start; the
            // next phase goes on. A stop ends every phase.
            const auto run = [&](const Phase& phase, const std::function<void()>& body) {
                try {
                    body();
                } catch (const Upkeep_Stopped&) {
                    leave(phase);
                    throw;
                } catch (const DbError& e) {
                    if (stopped()) {
                        leave(phase);
                        throw Upkeep_Stopped{};
                    }
                    qWarning("database upkeep: %s", qPrintable(Loggable_Engine_Text(e.detail(), e.statement())));
                    leave(phase);
                }
            };
            try {
                Connection& c = job.connection();
                if (!asked && nothingLeft(c)) {
                    job.leaving();
                    return;
                }
                run(Phase::Search_Codes, [&] {
                    if (!Item_Search_Codes_Pending(c)) return;
                    show(Phase::Search_Codes, 0);
                    Fill_Item_Search_Codes(c, [&](double done) {
                        if (done < 1 && stopped()) throw Upkeep_Stopped{};
                        tell(Phase::Search_Codes, done);
                    });
                });
                run(Phase::Receipt_Rows, [&] {
                    if (!Receipt_Rows::Fill_Pending(c)) return;
                    Receipt_Rows::Fill fill(c);
                    runSteps(
                        firstReceipts, 400000, [&] { return fill.Whole(); }, [&](int lines) { return fill.Step(lines); },
                        [&] { tell(Phase::Receipt_Rows, fill.Done()); }, stopped);
                });
                Phase index = Phase::Index_Fill;
                run(index, [&] {
                    if (!Item_Fragments_Fill_Pending(c)) return;
                    Item_Fragments_Fill fill(c);
                    index = fill.Checking() ? Phase::Index_Check : Phase::Index_Fill;
                    runSteps(
                        firstIndex, 200000, [&] { return fill.Whole(); }, [&](int items) { return fill.Step(items); },
                        [&] { tell(index, fill.Done()); }, stopped);
                });
            } catch (const Upkeep_Stopped&) {
            }
            // Its connection is closed as the read ends; nothing is cancelled
            // in the engine from here on.
            job.leaving();
        }),
        [this](const QString& error) { finished(error); });
}

void Database_Upkeep::finished(const QString& error)
{
    if (m_shared) {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_left = m_shared->left;
    }
    // The connection could not be opened: nothing was done.
    if (!error.isEmpty() && m_left.isEmpty()) m_left << error;
    m_phase = Phase::None;
    m_done = 0;
    m_running = false;
    if (Changed) Changed();
}

void Database_Upkeep::Stop()
{
    if (m_shared) m_shared->stop = true;
}

void Database_Upkeep::End(int ms)
{
    if (!Running()) return;
    m_shared->stop = true;
    QElapsedTimer waited;
    waited.start();
    while (!m_shared->ended.load() && waited.elapsed() < ms) QThread::msleep(10);
    // Nothing is told once the program ends: its done never runs.
    m_read->cancel();
    m_running = false;
    m_phase = Phase::None;
}

QString Database_Upkeep::Running_Text(Phase phase, double done)
{
    const QString share = QString::number(int(std::clamp(done, 0.0, 1.0) * 100)) + QLatin1Char('%');
    switch (phase) {
    case Phase::Search_Codes: return QStringLiteral("正在生成商品的拼音简码（可以照常收银）：") + share;
    case Phase::Receipt_Rows: return QStringLiteral("正在整理销售流水（可以照常收银）：") + share;
    case Phase::Index_Fill: return QStringLiteral("正在建立商品搜索索引（可以照常收银）：") + share;
    case Phase::Index_Check: return QStringLiteral("正在检查商品搜索索引（可以照常收银）：") + share;
    case Phase::None: break;
    }
    return QStringLiteral("正在整理数据库（可以照常收银）...");
}

QString Database_Upkeep::Stop_Question(Phase phase)
{
    switch (phase) {
    case Phase::Search_Codes: return QStringLiteral("是否停止生成商品的拼音简码？已生成的部分会保留，其余部分下次启动时继续生成。");
    case Phase::Receipt_Rows: return QStringLiteral("是否停止整理销售流水？已整理的部分会保留，其余部分下次启动时继续整理。");
    case Phase::Index_Fill: return QStringLiteral("是否停止建立商品搜索索引？已建立的部分会保留，其余部分下次启动时继续建立。");
    case Phase::Index_Check: return QStringLiteral("是否停止检查商品搜索索引？已检查的部分会保留，其余部分下次启动时继续检查。");
    case Phase::None: break;
    }
    return QStringLiteral("是否停止整理数据库？已完成的部分会保留，其余部分下次启动时继续。");
}

QString Database_Upkeep::Left_Text(Phase phase)
{
    switch (phase) {
    case Phase::Search_Codes: return QStringLiteral("拼音简码没有全部生成，下次启动时继续生成。");
    case Phase::Receipt_Rows: return QStringLiteral("销售流水没有全部整理，下次启动时继续整理。");
    case Phase::Index_Fill: return QStringLiteral("商品搜索索引没有全部建立，下次启动时继续建立。");
    case Phase::Index_Check: return QStringLiteral("商品搜索索引没有全部检查，下次启动时继续检查。");
    case Phase::None: break;
    }
    return QStringLiteral("数据库没有全部整理，下次启动时继续。");
}
