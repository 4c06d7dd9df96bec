#include "widgets/window_reads.h"

#include "core/background_session.h"
#include "core/dataset.h"
#include "core/sql.h"
#include "widgets/database_wait.h"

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
