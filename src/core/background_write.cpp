#include "core/background_write.h"
#include "core/background_session.h"
#include "core/background_read.h"
#include "core/user_input_events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

std::atomic<int> g_writes{0};

// Drops what the user types or clicks, in every window of the thread, until
// released. Released as soon as the write has ended: a window that some
// other work opened meanwhile in a loop of its own (a message box) must
// take its answer before the wait can end.
class Input_Hold : public QObject {
public:
    Input_Hold()
    {
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    }
    ~Input_Hold() override { release(); }
    void release()
    {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window's close button; the program's own closes go on.
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        if (Is_User_Input_Event(event->type())) return true;
        return QObject::eventFilter(watched, event);
    }
};

struct Busy_Cursor {
    bool shown = false;
    Busy_Cursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
            shown = true;
        }
    }
    ~Busy_Cursor()
    {
        if (shown) QGuiApplication::restoreOverrideCursor();
    }
};

} // namespace

bool Background_Write_Running() { return g_writes.load() > 0; }

Background_Write_Counted::Background_Write_Counted() { ++g_writes; }

Background_Write_Counted::~Background_Write_Counted() { --g_writes; }

namespace {

// The sessions that write beside each opening of a connection, by the
// connection's name; used on the program's thread only. A write holds its
// session while it runs (a session let go meanwhile goes after it).
struct Kept_Write {
    quint64 opening = 0;
    std::shared_ptr<Background_Session> session;
};
std::map<QString, Kept_Write>& keptWrites()
{
    static auto* writes = new std::map<QString, Kept_Write>;
    return *writes;
}

bool onProgramThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

std::shared_ptr<Background_Session> Kept_Write_Session(Connection& like)
{
    Kept_Write& w = keptWrites()[like.name()];
    if (!w.session || w.opening != like.openSerial()) {
        w.session = std::make_shared<Background_Session>();
        w.session->Releasable();
        w.opening = like.openSerial();
        // Its connection goes with this opening of like's.
        like.addCloseHook([name = like.name(), opening = like.openSerial()] {
            auto& writes = keptWrites();
            const auto it = writes.find(name);
            if (it != writes.end() && it->second.opening == opening) writes.erase(it);
        });
    }
    return w.session;
}

Connection& Write_Connection(Background_Job& job)
{
    Connection& c = job.connection();
    // A document's writer makes a lost link again (Write_Document).
    c.setReconnects(true);
    return c;
}

void Release_Kept_Writers()
{
    if (!onProgramThread()) return;
    keptWrites().clear();
    // The windows' kept read sessions (the scan's) go the same way.
    Release_Kept_Sessions();
}

void Write_In_Background(Connection& like, const std::function<void(Connection&)>& write,
                         const std::function<void(bool)>& shown)
{
    if (like.inTransaction()) throw DbError(QStringLiteral("事务已经开始。"));
    if (!like.isConnected()) throw DbError(QStringLiteral("数据库没有连接。"));
    const Background_Write_Counted counted;
    // The session kept beside like's opening; a write started while it
    // writes (work another loop ran meanwhile), or one off the program's
    // thread, runs on a session of its own.
    std::shared_ptr<Background_Session> session;
    if (onProgramThread()) {
        session = Kept_Write_Session(like);
        if (session->busy()) session.reset();
    }
    if (!session) session = std::make_shared<Background_Session>();
    std::exception_ptr failure;
    bool finished = false;
    QEventLoop loop;
    Input_Hold hold;
    Busy_Cursor cursor;
    if (shown) shown(true);
    // Never cancelled in the engine, and never dropped: the write holds this
    // call's locals, and the call returns only once it has returned.
    session->run(
        like.params(),
        [&write](Background_Job& job) {
            job.leaving();
            write(Write_Connection(job));
        },
        [&](std::exception_ptr f) {
            failure = f;
            finished = true;
            hold.release();
            loop.quit();
        });
    if (QCoreApplication::instance()) loop.exec();
    // The loop ended before the write (the program is told to end, or there
    // is no loop to turn): the write ends first all the same.
    while (!finished) session->finishWithin(1000);
    if (shown) shown(false);
    if (failure) std::rethrow_exception(failure);
}
