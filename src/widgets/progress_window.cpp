#include "widgets/progress_window.h"
#include "core/background_read.h"
#include "core/background_write.h"
#include "core/dialogs.h"
#include "core/sql.h"
#include "core/termination.h"
#include "core/user_input_events.h"
#include "widgets/key_burst_guard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace {
// A progress window without a cancel button, shown at once; a bar from 0 to
// maximum (0: a bar running to and fro).
QProgressDialog* showProgressDialog(QWidget* parent, const QString& text, int maximum, const char* name)
{
    auto* dialog = new QProgressDialog(text, QString(), 0, maximum, parent);
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(QStringLiteral("请稍候"));
    dialog->setCancelButton(nullptr);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(0);
    dialog->show();
    return dialog;
}
} // namespace

void Progress_Focus_Return::Take()
{
    window = QApplication::activeWindow();
    focus = QApplication::focusWidget();
}

void Progress_Focus_Return::Give_Back()
{
    if (!window || !window->isVisible() || QApplication::activeWindow()) return;
    window->activateWindow();
    if (focus && focus->isVisible() && focus->window() == window) focus->setFocus(Qt::ActiveWindowFocusReason);
}

// While stoppable work runs, the user's input reaches no window: Esc is
// noted as a request to stop (and so is closing the progress window), the
// rest is dropped, as it waits in the work that cannot be stopped.
class Progress_Window::Stop_Key : public QObject {
public:
    explicit Stop_Key(QProgressDialog* dialog) : m_dialog(dialog) { qApp->installEventFilter(this); }
    ~Stop_Key() override { qApp->removeEventFilter(this); }
    bool asked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) asked = true;
            return true;
        case QEvent::Close:
            if (!event->spontaneous()) return false;
            if (watched == m_dialog) asked = true;
            return true;
        default:
            return Is_User_Input_Event(event->type());
        }
    }

private:
    QPointer<QProgressDialog> m_dialog;
};

namespace {
// While work that cannot be stopped runs off the window's thread, what the
// user types or clicks reaches no window (and the window system's close is
// refused): the windows paint and the bar moves, nothing else.
class Input_Drop : public QObject {
public:
    Input_Drop() { qApp->installEventFilter(this); }
    ~Input_Drop() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            if (!event->spontaneous()) return false;
            event->ignore();
            return true;
        }
        return Is_User_Input_Event(event->type());
    }
};
} // namespace

Progress_Window::Progress_Window(QWidget* parent, const QString& caption)
    : m_dialog((m_return.Take(), showProgressDialog(parent, caption, 1000, "Progress_Window")))
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Progress_Window::Progress_Window(QWidget* parent, const QString& caption, const QString& stopQuestion)
    : m_dialog((m_return.Take(), showProgressDialog(parent, caption, 1000, "Progress_Window"))),
      m_stopQuestion(stopQuestion), m_stopKey(new Stop_Key(m_dialog))
{
    m_dialog->setLabelText(caption + QStringLiteral("\n按Esc键停止。"));
    QCoreApplication::processEvents();
}

Progress_Window::~Progress_Window()
{
    delete m_stopKey;
    m_dialog->hide();
    delete m_dialog;
    m_return.Give_Back();
}

void Progress_Window::Step(double done)
{
    const int value = int(qBound(0.0, done, 1.0) * 1000);
    if (value != m_dialog->value()) m_dialog->setValue(value);
    if (!m_stopKey) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QCoreApplication::processEvents();
    if (!m_stopKey->asked) return;
    m_stopKey->asked = false;
    // The question takes the keys it needs; the work waits for the answer.
    delete m_stopKey;
    m_stopKey = nullptr;
    const bool stop = Ask_Yes_No(m_stopQuestion, QString(), DialogDefault::No);
    m_stopKey = new Stop_Key(m_dialog);
    if (stop) throw Progress_Stopped();
}

void Progress_Window::Run_In_Background(
    Connection& like, const std::function<void(Connection&, const std::function<void(double)>&)>& work)
{
    if (like.inTransaction()) throw DbError(QStringLiteral("事务已经开始。"));
    if (!like.isConnected()) throw DbError(QStringLiteral("数据库没有连接。"));
    // What the work's thread and this one share.
    struct Shared {
        std::atomic<double> done{0};
        std::atomic<bool> stop{false};
        std::mutex lock;
        QString connection;   // the work's connection, once open
        std::exception_ptr failure;
    } shared;
    bool finished = false;
    std::unique_ptr<Input_Drop> dropInput;
    if (!m_stopKey) dropInput = std::make_unique<Input_Drop>();
    Background_Read thread;
    thread.start(
        like.params(),
        std::function<void(Background_Job&)>([&work, &shared](Background_Job& job) {
            Connection* c = nullptr;
            try {
                c = &job.connection();
            } catch (const DbError&) {
                shared.failure = std::make_exception_ptr(DbError(QStringLiteral("连接数据库失败。")));
                return;
            }
            {
                std::lock_guard<std::mutex> hold(shared.lock);
                shared.connection = c->name();
            }
            try {
                if (shared.stop) throw Progress_Stopped();
                work(*c, [&shared, &job](double done) {
                    shared.done = done;
                    // Wakes the program's thread to move the bar.
                    job.post([] {});
                    if (shared.stop) throw Progress_Stopped();
                });
            } catch (...) {
                shared.failure = std::current_exception();
            }
        }),
        [&finished](const QString&) { finished = true; });
    bool stopAsked = false;
    const auto stop = [&] {
        stopAsked = true;
        shared.stop = true;
        std::lock_guard<std::mutex> hold(shared.lock);
        if (!shared.connection.isEmpty()) Cancel_Running_Statement(shared.connection);
    };
    while (!finished) {
        try {
            Step(shared.done);
        } catch (const Progress_Stopped&) {
            stop();
        }
        // The program told to end (the desktop session ends): the work
        // stops as at a yes, so that the program ends cleanly and at once.
        if (!stopAsked && Termination_Requested()) stop();
        if (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (shared.failure) {
        // The statement the stop cancelled fails with the engine's error:
        // the work ended by the stop all the same.
        if (stopAsked) throw Progress_Stopped();
        std::rethrow_exception(shared.failure);
    }
}

namespace {
// The windows paint; the user's input and the socket notifiers (the end of
// the session) wait for the work to end.
void paintWindows()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
} // namespace

QString Preparing_Database_Text() { return QStringLiteral("正在准备数据库，请稍候..."); }

QString Waiting_For_Server_Text() { return QStringLiteral("正在等待数据库服务器，请稍候..."); }

QWidget* Waiting_Window()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (QWidget* focus = QApplication::focusWidget()) return focus->window();
    return nullptr;
}

void Write_Waiting_In_Background(Connection& like, const QString& text, const std::function<void(Connection& c)>& write)
{
    // Taken as the wait starts; a window gone meanwhile is no parent.
    const QPointer<QWidget> window = Waiting_Window();
    QWidget* typedInto = QApplication::focusWidget();
    if (!typedInto && window) typedInto = window->focusWidget();
    std::unique_ptr<Database_Work_Notice> notice;
    std::optional<Wait_Key_Hold> keys;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] { notice = std::make_unique<Database_Work_Notice>(window.data(), text); });
    Write_In_Background(like, write, [&](bool writing) {
        if (writing) {
            // The keys typed meanwhile are kept for the window in front and
            // act there once the write has ended (a write is not given up:
            // Esc does nothing); the hold sees them before the write's drop
            // of the user's input does.
            keys.emplace(window.data(), typedInto, true, nullptr);
            Install_Key_Guards();
            later.start(Waiting_Notice_Ms);
            return;
        }
        later.stop();
        notice.reset();
        keys.reset();
    });
}

Database_Work_Notice::Database_Work_Notice(QWidget* parent, const QString& text, Show when)
    : m_parent(parent), m_ownText(text), m_text(text), m_watch([this, when](const QString& sql, int) {
          if (!m_shown && (when == Show::Now || Sql_Is_Definition(sql))) show();
          else if (m_shown) paint();
      })
{
    if (when == Show::Now) show();
}

Database_Work_Notice::~Database_Work_Notice()
{
    if (!m_shown) return;
    // Gone already when its window went.
    if (m_dialog) {
        m_dialog->hide();
        delete m_dialog.data();
    }
    QApplication::restoreOverrideCursor();
    m_return.Give_Back();
}

void Database_Work_Notice::show()
{
    m_shown = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_return.Take();
    m_dialog = showProgressDialog(m_parent, m_text, 0, "Database_Work_Notice");
    paintWindows();
    m_lastPaint.start();
}

void Database_Work_Notice::Show_Now()
{
    if (!m_shown) show();
}

void Database_Work_Notice::Show_Now(const QString& text)
{
    m_text = text;
    if (!m_shown) show();
    else if (m_dialog) m_dialog->setLabelText(text);
}

void Database_Work_Notice::Say_Own_Text()
{
    m_text = m_ownText;
    if (m_shown && m_dialog) m_dialog->setLabelText(m_text);
}

namespace {

// The notice of the database work running now, told from the work's thread.
std::mutex g_workMutex;
QObject* g_workReceiver = nullptr;
Database_Work_Notice* g_workNotice = nullptr;

} // namespace

void Tell_Database_Work(const QString& text)
{
    std::lock_guard<std::mutex> lock(g_workMutex);
    if (!g_workReceiver) return;
    Database_Work_Notice* notice = g_workNotice;
    QMetaObject::invokeMethod(
        g_workReceiver,
        [notice, text] {
            if (text.isEmpty()) notice->Say_Own_Text();
            else notice->Show_Now(text);
        },
        Qt::QueuedConnection);
}

void Run_Database_Work_In_Background(Connection& like, const QString& text, Database_Work_Notice::Show when,
                                     const std::function<void(Connection& c)>& work)
{
    Database_Work_Notice notice(Waiting_Window(), text, when);
    // The work's first change of a definition, seen on its thread, shows
    // the notice on this one (never once the call has returned: the
    // receiver goes with it); what the work tells (Tell_Database_Work)
    // shows at once.
    QObject receiver;
    {
        std::lock_guard<std::mutex> lock(g_workMutex);
        g_workReceiver = &receiver;
        g_workNotice = &notice;
    }
    struct Untold {
        ~Untold()
        {
            std::lock_guard<std::mutex> lock(g_workMutex);
            g_workReceiver = nullptr;
            g_workNotice = nullptr;
        }
    } untold;
    std::atomic<bool> asked{when == Database_Work_Notice::Show::Now};
    Write_In_Background(like, [&](Connection& c) {
        Sql_Statement_Watch watch([&](const QString& sql, int) {
            if (asked || !Sql_Is_Definition(sql)) return;
            asked = true;
            QMetaObject::invokeMethod(&receiver, [&notice] { notice.Show_Now(); }, Qt::QueuedConnection);
        });
        work(c);
    });
}

void Database_Work_Notice::paint()
{
    // Often enough for the bar to move, seldom enough to cost nothing.
    if (m_lastPaint.elapsed() < 100) return;
    paintWindows();
    m_lastPaint.restart();
}
