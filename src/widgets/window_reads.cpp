#include "widgets/window_reads.h"

#include "core/background_session.h"
#include "core/dataset.h"
#include "core/db_helpers.h"
#include "core/sql.h"
#include "widgets/database_wait.h"
#include "widgets/progress_window.h"

#include <QApplication>
#include <QThread>

#include <QApplication>
#include <QWidget>
#include <memory>

Background_Session& Window_Read_Session(QWidget* window)
{
    static const QString name = QStringLiteral("Window_Read_Session");
    if (auto* s = window->findChild<Background_Session*>(name, Qt::FindDirectChildrenOnly)) return *s;
    auto* s = new Background_Session(window);
    s->setObjectName(name);
    s->Releasable();
    return *s;
}

bool Read_Waiting(QWidget* window, const std::function<void(Connection& c)>& read, bool keepKeys)
{
    Connection& shared = Shared_Connection();
    if (!shared.isConnected()) {
        read(shared);
        return true;
    }
    if (!window) {
        // No window to wait over (none active): a session for this read.
        Background_Session session;
        return Run_Command_Waiting(
            session, nullptr, Command_Waiting_Text(), shared.params(), [read](Background_Job& job) { read(job.connection()); },
            keepKeys);
    }
    return Run_Command_Waiting(
        Window_Read_Session(window), window, Command_Waiting_Text(), shared.params(),
        [read](Background_Job& job) { read(job.connection()); }, keepKeys);
}

bool Read_Off_Window_Thread(Connection& c, const std::function<void(Connection& c)>& read, bool keepKeys)
{
    // Only a program with windows has a window to wait in.
    const QCoreApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    QWidget* window = nullptr;
    if (&c == &Shared_Connection() && app && QThread::currentThread() == app->thread() && c.isConnected()
        && !c.inTransaction()) {
        window = Waiting_Window();
        // No window active (none has the focus yet): the notice shows over a
        // window that is shown.
        if (!window)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isWindow()) {
                    window = w;
                    break;
                }
    }
    if (!window) {
        read(c);
        return true;
    }
    return Read_Waiting(window, read, keepKeys);
}

Query_Read::Query_Read(const TZQuery& query)
    : sql(query.Statement_Text())
{
    // Each place of a named parameter takes its value (a name may stand in
    // several places), in the order Read_Small binds them.
    Sql_Positional(sql, [&](const QString& name) {
        const TParam* p = query.FindParam(name);
        params << (p ? p->Value() : QVariant());
    });
}

void Query_Read::read(Connection& c) { rows = Read_Small(c, sql, params); }

bool Query_Read::open(TZQuery& query)
{
    if (query.Statement_Text() != sql) return false;
    query.Open_Rows_Read_Elsewhere(rows.fields, std::move(rows.rows), false);
    return true;
}

bool Open_Waiting(QWidget* window, TZQuery& query, bool keepKeys)
{
    auto read = std::make_shared<Query_Read>(query);
    if (!Read_Waiting(window, [read](Connection& c) { read->read(c); }, keepKeys)) return false;
    return read->open(query);
}

namespace {

// The catalogue (core/db_helpers.h) a connection does not hold,
// asked on the window's thread: read on a session of its own (not the
// window's, where a read of the window may be under way), opened after the
// connection's opening and let go once read (it holds no attachment
// afterwards), while the waiting window waits as for a command's read.
std::optional<Schema_Catalogue> catalogueWaited(Connection& c)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    Background_Session session;
    auto read = std::make_shared<Schema_Catalogue>();
    if (!Run_Command_Waiting(session, Waiting_Window(), Command_Waiting_Text(), c.params(),
                             [read](Background_Job& job) { *read = Catalogue_Of(job.connection()); }))
        Abort();
    return std::move(*read);
}

const bool g_catalogueWaited = (Set_Catalogue_Wait(catalogueWaited), true);

} // namespace
