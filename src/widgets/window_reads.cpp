#include "widgets/window_reads.h"

#include "core/background_session.h"
#include "widgets/database_wait.h"

#include <QWidget>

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
    return Run_Command_Waiting(
        Window_Read_Session(window), window, Command_Waiting_Text(), shared.params(),
        [read](Background_Job& job) { read(job.connection()); }, keepKeys);
}
