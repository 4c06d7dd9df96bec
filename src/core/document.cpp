#include "core/document.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QThread>

namespace {
// Firebird's SQLCODE for isc_deadlock (335544336), isc_update_conflict
// (335544451) and a lock conflict met by a waiting transaction
// (isc_lock_conflict, 335544345): "deadlock; update conflicts with
// concurrent update".
constexpr int Sqlcode_Deadlock = -913;
// Firebird's native code of isc_deadlock, isc_lock_conflict and
// isc_update_conflict, when a driver reports the status vector's code.
constexpr qint64 Isc_Deadlock = 335544336;
constexpr qint64 Isc_Lock_Conflict = 335544345;
constexpr qint64 Isc_Update_Conflict = 335544451;
} // namespace

bool Is_Update_Conflict(const DbError& e)
{
    bool ok = false;
    const qint64 code = e.nativeCode().trimmed().toLongLong(&ok);
    if (!ok) return false;
    return code == Sqlcode_Deadlock || code == Isc_Deadlock || code == Isc_Lock_Conflict || code == Isc_Update_Conflict;
}

int Document_Retry_Pause(int attempt)
{
    return 1 + int(QRandomGenerator::global()->bounded(qMin(qMax(attempt, 1), 20) * 2));
}

Document_Write Write_Document(Connection& c, const std::function<void(int attempt)>& write)
{
    if (c.inTransaction()) throw DbError(QStringLiteral("事务已经开始。"));
    for (int attempt = 1;; ++attempt) {
        c.begin();
        try {
            write(attempt);
            c.commit();
            if (attempt > 1) qInfo("document written after %d attempts", attempt);
            return Document_Write{attempt};
        } catch (const DbError& e) {
            if (c.inTransaction()) c.rollback();
            if (Is_Update_Conflict(e) && attempt < Document_Max_Attempts) {
                QThread::msleep(ulong(Document_Retry_Pause(attempt)));
                continue;
            }
            throw;
        } catch (...) {
            if (c.inTransaction()) c.rollback();
            throw;
        }
    }
}

Document_Write Write_Document(Connection& c, const std::function<void()>& write)
{
    return Write_Document(c, std::function<void(int)>([&](int) { write(); }));
}
