#include "core/background_write.h"
#include "core/background_read.h"
#include "core/user_input_events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <atomic>
#include <exception>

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

void Write_In_Background(Connection& like, const std::function<void(Connection&)>& write,
                         const std::function<void(bool)>& shown)
{
    if (like.inTransaction()) throw DbError(QStringLiteral("事务已经开始。"));
    if (!like.isConnected()) throw DbError(QStringLiteral("数据库没有连接。"));
    std::exception_ptr failure;
    bool finished = false;
    QEventLoop loop;
    Background_Read thread;
    ++g_writes;
    struct Count_Down {
        ~Count_Down() { --g_writes; }
    } countDown;
    {
        Input_Hold hold;
        Busy_Cursor cursor;
        // However this block is left, the write's thread ends first: its
        // work holds this call's locals (a dropped read would outlive them).
        struct Write_End {
            Background_Read& thread;
            ~Write_End()
            {
                if (thread.running()) thread.finish();
            }
        } writeEnd{thread};
        if (shown) shown(true);
        thread.start(
            like.params(),
            std::function<void(Background_Job&)>([&write, &failure](Background_Job& job) {
                Connection* c = nullptr;
                try {
                    c = &job.connection();
                } catch (const DbError&) {
                    failure = std::make_exception_ptr(DbError(QStringLiteral("连接数据库失败，没有保存。")));
                    return;
                }
                try {
                    write(*c);
                } catch (...) {
                    failure = std::current_exception();
                }
            }),
            [&](const QString&) {
                finished = true;
                hold.release();
                loop.quit();
            });
        if (QCoreApplication::instance()) loop.exec();
        // The loop ended before the write (the program is told to end, or
        // there is no loop to turn): the write ends first all the same.
        if (!finished) thread.finish();
        if (shown) shown(false);
    }
    if (failure) std::rethrow_exception(failure);
}
