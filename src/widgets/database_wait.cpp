#include "widgets/database_wait.h"
#include "core/user_input_events.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

QString Login_Waiting_Text() { return Waiting_For_Server_Text() + QStringLiteral("\n按Esc键放弃登陆。"); }

QString Command_Waiting_Text() { return Waiting_For_Server_Text() + QStringLiteral("\n按Esc键放弃。"); }

struct Database_Wait_Kept_Key {
    QPointer<QWidget> target;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat;
};

namespace {

// Kept keys go to the control they were typed into, while it is there,
// shown, enabled and in the active window: never to another one.
void handOn(const QList<Database_Wait_Kept_Key>& keys);

} // namespace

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
        QList<Database_Wait_Kept_Key> kept;
        m_kept = &kept;
        m_typedInto = QApplication::focusWidget();
        if (!m_typedInto && m_window) m_typedInto = m_window->window()->focusWidget();
        qApp->installEventFilter(this);
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        loop.exec();
        QGuiApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
        m_kept = nullptr;
        // After the caller's step: queued behind what it does now.
        if (!kept.isEmpty()) QTimer::singleShot(0, qApp, [kept] { handOn(kept); });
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
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        giveUp();
        return true;
    }
    if (m_keepKeys && m_kept && m_window && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* target = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Typed while the notice has the keyboard: meant for the control
        // the wait took it from.
        if (target && target->window()->objectName() == QLatin1String("Database_Work_Notice")) target = m_typedInto;
        if (target && target->window() == m_window->window() && key->key() != Qt::Key_Escape)
            m_kept->append(Database_Wait_Kept_Key{target, event->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat()});
        return true;
    }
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

namespace {

void handOn(const QList<Database_Wait_Kept_Key>& keys)
{
    for (const Database_Wait_Kept_Key& k : keys) {
        // Checked before every key: one handed on may have closed it.
        QWidget* target = k.target.data();
        if (!target || !target->isVisible() || !target->isEnabled()) continue;
        if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != target->window()) continue;
        QKeyEvent e(k.type, k.key, k.modifiers, k.text, k.autoRepeat);
        QCoreApplication::sendEvent(target, &e);
    }
}

} // namespace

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
            if (!e.connectionLost() || attempt > 0) throw;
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
