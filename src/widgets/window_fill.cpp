#include "widgets/window_fill.h"

#include "core/background_session.h"
#include "core/dialogs.h"
#include "core/dataset.h"
#include "widgets/database_wait.h"
#include "widgets/window_reads.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

namespace {

struct Fill_Step {
    std::function<void(Connection&)> read;
    std::function<void()> fill;
};

// A window's fills: its opening's steps until they are filled, then the
// later ones, one at a time.
class Window_Fills : public QObject {
public:
    explicit Window_Fills(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("Window_Fills"));
    }

    void add(Fill_Step step)
    {
        if (m_state == State::Closed) return;
        if (m_state != State::Filled) {
            m_opening.push_back(std::move(step));
            if (!m_scheduled) {
                m_scheduled = true;
                QTimer::singleShot(0, this, [this] { runOpening(); });
            }
            return;
        }
        m_later.push_back(std::move(step));
        next();
    }

    void setGate(std::function<QString(Connection&)> gate) { m_gate = std::move(gate); }

    // The opening, run once: true once filled.
    bool runOpening()
    {
        if (m_state != State::Pending) return m_state == State::Filled;
        m_state = State::Running;
        const QPointer<QWidget> window = m_window;
        auto refusal = std::make_shared<QString>();
        // Steps added meanwhile (while the wait's loop turns, or by a fill)
        // join, in a read of their own.
        bool first = true;
        while (first || !m_opening.empty()) {
            std::vector<Fill_Step> steps = std::move(m_opening);
            m_opening.clear();
            std::vector<std::function<void(Connection&)>> reads;
            if (first && m_gate)
                reads.push_back([gate = m_gate, refusal](Connection& c) { *refusal = gate(c); });
            first = false;
            for (const Fill_Step& s : steps)
                if (s.read) reads.push_back(s.read);
            bool read = true;
            QString error;
            try {
                if (!reads.empty()) read = readAll(reads, refusal);
            } catch (const DbError& e) {
                error = e.message();
            }
            if (!window) return false;
            if (!error.isEmpty() || !read || !refusal->isEmpty()) {
                m_state = State::Closed;
                m_opening.clear();
                if (!error.isEmpty()) Show_Message(error);
                else if (!refusal->isEmpty()) Show_Message(*refusal);
                if (window) closeGivenUp(window);
                return false;
            }
            m_filling = true;
            for (const Fill_Step& s : steps) {
                if (!window) return false;
                if (s.fill) s.fill();
            }
            m_filling = false;
        }
        m_state = State::Filled;
        // The window laid out as filled (boxes wider for their entries)
        // before it paints or anything measures it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return true;
    }

    bool opened() const { return m_state == State::Filled; }
    bool openingPending() const { return (m_state == State::Pending || m_state == State::Running) && !m_filling; }
    bool pending() const
    {
        return (m_state == State::Pending && m_scheduled) || m_state == State::Running || m_waiting || !m_later.empty();
    }

private:
    // A window whose opening was given up, refused or failed closes. A
    // dialog closes at the next turn of the loop: one shown by exec() opens
    // as exec() shows it, before exec() has started the loop that its close
    // ends, and a dialog closed before that loop started leaves exec()
    // waiting for ever on a hidden window.
    static void closeGivenUp(QWidget* window)
    {
        if (qobject_cast<QDialog*>(window))
            QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
        else
            window->close();
    }

    Background_Session& session()
    {
        if (!m_session) {
            m_session = new Background_Session(this);
            m_session->Releasable();
        }
        return *m_session;
    }

    // The reads one after another, the first (a gate) stopping the rest
    // when it refuses.
    bool readAll(const std::vector<std::function<void(Connection&)>>& reads, const std::shared_ptr<QString>& refusal)
    {
        const auto run = [reads, refusal](Connection& c) {
            for (const auto& r : reads) {
                r(c);
                if (!refusal->isEmpty()) return;
            }
        };
        Connection& shared = Shared_Connection();
        if (!shared.isConnected()) {
            run(shared);
            return true;
        }
        return Run_Command_Waiting(session(), m_window, Command_Waiting_Text(), shared.params(),
                                   [run](Background_Job& job) { run(job.connection()); });
    }

    // The later steps one after another, each read waited for as a
    // command's read is; a step added while one waits runs after it.
    void next()
    {
        if (m_waiting) return;
        const QPointer<Window_Fills> self = this;
        m_waiting = true;
        while (!m_later.empty()) {
            Fill_Step step = std::move(m_later.front());
            m_later.pop_front();
            bool read = true;
            if (step.read) {
                try {
                    read = readAll({step.read}, std::make_shared<QString>());
                } catch (const DbError&) {
                    // The controls stay as they were.
                    read = false;
                }
                if (!self) return;
            }
            if (read && step.fill) step.fill();
            if (!self) return;
        }
        m_waiting = false;
    }

    enum class State { Pending, Running, Filled, Closed };
    QWidget* m_window;
    std::function<QString(Connection&)> m_gate;
    State m_state = State::Pending;
    std::vector<Fill_Step> m_opening;
    std::deque<Fill_Step> m_later;
    Background_Session* m_session = nullptr;
    bool m_scheduled = false;
    bool m_waiting = false;
    bool m_filling = false;
};

Window_Fills* fillsOf(const QWidget* window, bool make)
{
    if (auto* f = window->findChild<Window_Fills*>(QStringLiteral("Window_Fills"), Qt::FindDirectChildrenOnly)) return f;
    return make ? new Window_Fills(const_cast<QWidget*>(window)) : nullptr;
}

} // namespace

QWidget* Fill_Window_Of(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget())) return w;
    return control;
}

void Read_And_Fill(QWidget* window, std::function<void(Connection& c)> read, std::function<void()> fill)
{
    fillsOf(window, true)->add(Fill_Step{std::move(read), std::move(fill)});
}

void Set_Window_Opening_Gate(QWidget* window, std::function<QString(Connection& c)> gate)
{
    fillsOf(window, true)->setGate(std::move(gate));
}

bool Run_Window_Opening(QWidget* window)
{
    return fillsOf(window, true)->runOpening();
}

bool Window_Opening_Pending(const QWidget* window)
{
    const Window_Fills* f = fillsOf(window, false);
    return f && f->openingPending();
}

bool Window_Fills_Pending(const QWidget* window)
{
    const Window_Fills* f = fillsOf(window, false);
    return f && f->pending();
}

void Open_And_Fill(QWidget* window, TZQuery* query, std::function<void()> after)
{
    auto read = std::make_shared<Query_Read>(*query);
    QPointer<TZQuery> q(query);
    Read_And_Fill(
        window, [read](Connection& c) { read->read(c); },
        [read, q, after = std::move(after)] {
            if (!q || !read->open(*q)) return;
            if (after) after();
        });
}
