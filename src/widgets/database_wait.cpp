#include "widgets/database_wait.h"
#include "core/background_write.h"
#include "core/dataset.h"
#include "core/dialogs.h"
#include "core/document.h"
#include "core/termination.h"
#include "core/user_input_events.h"
#include "widgets/key_burst_guard.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QScopeGuard>
#include <QThread>
#include <memory>
#include <optional>

QString Login_Waiting_Text() { return Waiting_For_Server_Text() + QStringLiteral("\n按Esc键放弃登陆。"); }

QString Command_Waiting_Text() { return Waiting_For_Server_Text() + QStringLiteral("\n按Esc键放弃。"); }

Database_Wait::Database_Wait(QWidget* window, const QString& text) : m_window(window), m_text(text) {}

Database_Wait::~Database_Wait() = default;

void Database_Wait::End()
{
    if (m_givenUp) return;
    m_ended = true;
    if (m_loop) m_loop->quit();
}

void Database_Wait::giveUp()
{
    if (m_ended || m_givenUp) return;
    m_givenUp = true;
    if (m_loop) m_loop->quit();
}

bool Database_Wait::Wait(const std::function<void()>& giveUp)
{
    if (!m_ended && !m_givenUp && QCoreApplication::instance()) {
        QEventLoop loop;
        m_loop = &loop;
        std::unique_ptr<Database_Work_Notice> notice;
        QTimer later;
        later.setSingleShot(true);
        QObject::connect(&later, &QTimer::timeout, &loop, [&] {
            notice = std::make_unique<Database_Work_Notice>(m_window, m_text);
            m_notice = notice.get();
        });
        later.start(qMax(0, Waiting_Notice_Ms - m_waited));
        QWidget* typedInto = QApplication::focusWidget();
        if (!typedInto && m_window) typedInto = m_window->window()->focusWidget();
        {
            // The keys typed meanwhile: Esc gives up; the rest are kept for
            // afterwards (Keep_Keys) or dropped. Kept keys act once the
            // hold has gone and the caller's step has ended.
            Wait_Key_Hold keys(m_window, typedInto, m_keepKeys, [this] { this->giveUp(); });
            qApp->installEventFilter(this);
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
            loop.exec();
            QGuiApplication::restoreOverrideCursor();
            qApp->removeEventFilter(this);
        }
        later.stop();
        m_notice = nullptr;
        notice.reset();
        m_loop = nullptr;
        // A loop below this one told to end meanwhile (the window closed
        // while it waited) ends at its next turn: one is due now.
        QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
    }
    // However the loop ended (the program told to end), work that has not
    // ended is given up.
    if (m_ended) return true;
    m_givenUp = true;
    if (giveUp) giveUp();
    return false;
}

bool Database_Wait::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are the wait's key hold's (Wait_Key_Hold): it sees them where
    // they are seen first, through their window.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
        || event->type() == QEvent::ShortcutOverride)
        return false;
    // A close as the window system sends it (a window's own close() in the
    // program comes the same way): the waiting window's is its own to take
    // (the login's close gives the login up, the lock screen's refuses
    // it); the notice's gives the work up; any other window's is refused.
    if (event->type() == QEvent::Close && event->spontaneous()) {
        if (!m_keepKeys && m_window && (watched == m_window.data() || watched == m_window->windowHandle())) return false;
        if (m_notice && watched->objectName() == QLatin1String("Database_Work_Notice")) giveUp();
        event->ignore();
        return true;
    }
    if (Is_User_Input_Event(event->type())) return true;
    return QObject::eventFilter(watched, event);
}

bool Run_Command_Waiting(Background_Session& session, QWidget* window, const QString& text,
                         const ConnectionParams& params, const std::function<void(Background_Job&)>& command,
                         bool keepKeys)
{
    for (int attempt = 0;; ++attempt) {
        QElapsedTimer started;
        started.start();
        std::exception_ptr failure;
        Database_Wait wait(window, text);
        if (keepKeys) wait.Keep_Keys();
        session.run(params, command, [&failure, &wait](std::exception_ptr f) {
            failure = f;
            wait.End();
        });
        if (!session.finishWithin(Quiet_Wait_Ms)) {
            wait.Waited_Already(int(started.elapsed()));
            if (!wait.Wait([&session] { session.close(); })) return false;
        }
        if (!failure) return true;
        try {
            std::rethrow_exception(failure);
        } catch (const DbError& e) {
            // A commit whose answer was lost is the writer's to send again.
            if (!e.connectionLost() || attempt > 0 || dynamic_cast<const Document_Outcome_Unknown*>(&e)) throw;
        }
    }
}

void Awaited_Read::Start(const ConnectionParams& params, std::function<void(Connection&)> work)
{
    m_params = params;
    m_work = std::move(work);
    m_returned = false;
    m_error.clear();
    m_read.start(m_params, m_work, [this](const QString& error) {
        m_returned = true;
        m_error = error;
        if (m_wait) m_wait->End();
    });
}

bool Awaited_Read::Wait(QWidget* window, const QString& text)
{
    if (m_returned && m_error.isEmpty()) return true;
    if (!m_read.running() && m_work) Start(m_params, m_work);
    Database_Wait wait(window, text);
    m_wait = &wait;
    const bool ended = wait.Wait([this] { m_read.cancel(); });
    m_wait = nullptr;
    return ended;
}

QString Document_Given_Up_Text()
{
    return QStringLiteral("已经不再等待数据库服务器，还不能确定是否已经保存。请在数据库服务器恢复后再保存一次：已经保存的不会重复保存。");
}

QString Write_Given_Up_Text()
{
    return QStringLiteral("已经不再等待数据库服务器，还不能确定这次操作是否已经完成。请在数据库服务器恢复后先查看，没有完成的再做一次。");
}

namespace {

// No window closes as the window system asks while a write waits: the
// waiting window's own close, which the wait leaves to that window, is
// refused too (the step that writes is under way in it). Installed before
// the wait's own filter, so it sees what that one lets through.
class Close_Refusal : public QObject {
public:
    Close_Refusal() { qApp->installEventFilter(this); }
    ~Close_Refusal() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void showGivenUp(const QString& text)
{
    if (!text.isEmpty() && !Termination_Requested()) Show_Message(text);
}

} // namespace

bool Run_Write_Waiting(std::function<void(Connection&)> write, const QString& givenUpText,
                       std::shared_ptr<Write_Under_Way>* underWay)
{
    Connection& shared = Shared_Connection();
    // As Write_Document on the shared connection would: the write could wait
    // for a lock of that transaction.
    if (shared.inTransaction()) throw DbError(QStringLiteral("事务已经开始。"));
    if (!shared.isConnected()) throw DbError(QStringLiteral("数据库没有连接。"));
    // A write started while the kept session writes (from a loop that the
    // first one's wait turned) runs on a session of its own.
    std::shared_ptr<Background_Session> session = Kept_Write_Session(shared);
    if (session->busy()) session = std::make_shared<Background_Session>();
    auto way = std::make_shared<Write_Under_Way>();
    const Background_Write_Counted counted;
    std::optional<Close_Refusal> refusal;
    if (qApp) refusal.emplace();
    const bool ended = Run_Command_Waiting(
        *session, Waiting_Window(), Command_Waiting_Text(), shared.params(),
        [write = std::move(write), landing = std::weak_ptr<Write_Under_Way>(way)](Background_Job& job) {
            // Given up, it goes on to its end: never cancelled in the engine.
            job.leaving();
            // However it ends, the program's thread is told at its next turn.
            const auto landed = qScopeGuard([landing] {
                if (QCoreApplication* app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(
                        app,
                        [landing] {
                            if (const std::shared_ptr<Write_Under_Way> w = landing.lock()) {
                                w->m_landed = true;
                                if (w->m_wait) w->m_wait->End();
                            }
                        },
                        Qt::QueuedConnection);
            });
            // Dropped while it attached: nothing is sent (DbError).
            write(Write_Connection(job));
        });
    if (ended) return true;
    if (underWay) *underWay = way;
    showGivenUp(givenUpText);
    return false;
}

bool Write_Under_Way::Wait(const QString& givenUpText)
{
    if (m_landed) return true;
    std::optional<Close_Refusal> refusal;
    if (qApp) refusal.emplace();
    Database_Wait wait(Waiting_Window(), Command_Waiting_Text());
    m_wait = &wait;
    const bool ended = wait.Wait({});
    m_wait = nullptr;
    if (!ended) showGivenUp(givenUpText);
    return ended;
}

namespace {

// The windows' dataset writes (a grid's edits, a list's deletes) on the
// shared connection take the window's write road, each in a transaction of
// its own; given up, the edit is refused (the road told why). A write
// inside a transaction of the window's own, or off the program's thread,
// runs where it is.
bool datasetWrite(Connection& c, const std::function<void(Connection&)>& write)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return false;
    if (&c != &Shared_Connection() || !c.isConnected() || c.inTransaction()) return false;
    if (!Run_Write_Waiting([write](Connection& w) { Write_Document(w, [&] { write(w); }); })) Abort();
    return true;
}

const bool g_datasetWritesOnTheRoad = (TZQuery::Set_Write_Road(datasetWrite), true);

} // namespace
