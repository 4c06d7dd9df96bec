#include "widgets/key_burst_guard.h"

#include "core/dialogs.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <utility>

namespace {

// The guards of the boxes now up, the innermost last.
QList<Key_Burst_Guard*>& activeGuards()
{
    static QList<Key_Burst_Guard*> guards;
    return guards;
}

// Held keys waiting for the caller to finish, and the control they go to
// when nothing has the focus then: the last control of a window (not of a
// box) that had the focus when a box opened.
struct Pending_Keys {
    QList<Key_Burst_Guard::Held_Key> keys;
    QPointer<QWidget> fallback;
    bool scheduled = false;
};

Pending_Keys& pending()
{
    static Pending_Keys p;
    return p;
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The passes the event loop of the program's thread has made since the
// first clock was made: a pass reads what has come in meanwhile.
quint64 g_loopPasses = 0;

void countLoopPasses()
{
    static bool connected = false;
    if (connected) return;
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(qApp ? qApp->thread() : nullptr);
    if (!loop) return;
    connected = true;
    QObject::connect(loop, &QAbstractEventDispatcher::awake, loop, [] { ++g_loopPasses; });
}

// A character typed without Ctrl, Alt or Meta.
bool typesCharacter(const QKeyEvent* k)
{
    if (k->text().isEmpty() || isEnter(k->key()) || k->key() == Qt::Key_Escape || k->key() == Qt::Key_Tab
        || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Backspace)
        return false;
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    return k->text().at(0).isPrint();
}

bool carriesCharacters(const QList<Key_Burst_Guard::Held_Key>& keys)
{
    for (const Key_Burst_Guard::Held_Key& k : keys)
        if (k.press && !k.text.isEmpty() && k.text.at(0).isPrint()) return true;
    return false;
}

void replayPending()
{
    Pending_Keys& p = pending();
    p.scheduled = false;
    // A box opened by the caller meanwhile takes them over: they come after it.
    if (!activeGuards().isEmpty()) return;
    const QList<Key_Burst_Guard::Held_Key> keys = std::exchange(p.keys, {});
    for (const Key_Burst_Guard::Held_Key& k : keys) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = p.fallback;
        if (!target) return;
        QKeyEvent e(k.press ? QEvent::KeyPress : QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(target, &e);
    }
}

// The amount boxes' guards, by their box.
class Amount_Box_Guard;
QHash<const QObject*, Amount_Box_Guard*>& amountGuards()
{
    static QHash<const QObject*, Amount_Box_Guard*> guards;
    return guards;
}
bool amountGuardTakes(Amount_Box_Guard* guard, QKeyEvent* key);

// The one watcher of the program's keys that hands them to the guards. It is
// put in front of the program's other key watchers once, and a guard coming
// or going changes only its list: Qt hands an event to the application's
// watchers by their place in its list, so a watcher put in or taken out
// while a key is on its way (a box opened by a window's key) would move the
// others and one of them would see that key twice.
class Key_Guard_Hub : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        // Only the innermost box's guard.
        if (!activeGuards().isEmpty()) {
            QObject* innermost = activeGuards().constLast();
            if (innermost->eventFilter(watched, event)) return true;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const auto it = amountGuards().constFind(watched);
        return it != amountGuards().constEnd() && amountGuardTakes(it.value(), static_cast<QKeyEvent*>(event));
    }
};

QPointer<Key_Guard_Hub>& hub()
{
    static QPointer<Key_Guard_Hub> h;
    return h;
}

void ensureHub()
{
    if (hub() || !qApp) return;
    hub() = new Key_Guard_Hub;
    hub()->setParent(qApp);
    qApp->installEventFilter(hub());
}

} // namespace

void Install_Key_Guards()
{
    if (!qApp) return;
    ensureHub();
    // In front of every watcher put in before.
    qApp->installEventFilter(hub());
}

// ---------------------------------------------------------------------------
// Key_Burst_Clock
// ---------------------------------------------------------------------------

Key_Burst_Clock::Key_Burst_Clock() { countLoopPasses(); }

bool Key_Burst_Clock::Continues_Burst(const QKeyEvent* press)
{
    countLoopPasses();
    const quint64 stamp = press->timestamp();
    const bool continues = [&] {
        if (!m_any) return false;
        // Both pressed on a keyboard or scanner: the window system's stamps.
        if (stamp != 0 && m_stamp != 0)
            return stamp >= m_stamp && stamp - m_stamp <= quint64(Key_Burst_Guard::Burst_Gap_Ms);
        // Sent by the program: one after the other, nothing read in between.
        return g_loopPasses == m_passes;
    }();
    m_any = true;
    m_stamp = stamp;
    m_passes = g_loopPasses;
    return continues;
}

// ---------------------------------------------------------------------------
// Key_Burst_Guard
// ---------------------------------------------------------------------------

Key_Burst_Guard::Key_Burst_Guard(QDialog* box, Box kind) : m_box(box), m_kind(kind)
{
    // Boxes opened one after the other: the work goes on where it was
    // before the first of them.
    QWidget* focus = QApplication::focusWidget();
    bool inBox = false;
    for (const Key_Burst_Guard* g : activeGuards())
        if (focus && g->m_box && g->m_box->isAncestorOf(focus)) inBox = true;
    if (focus && !inBox) pending().fallback = focus;
    m_clock.start();
    ensureHub();
    activeGuards().append(this);
}

Key_Burst_Guard::~Key_Burst_Guard()
{
    activeGuards().removeAll(this);
    Pending_Keys& p = pending();
    if (carriesCharacters(m_held)) p.keys += m_held;
    // Handed on once the caller has finished with the box's answer (and has
    // put the focus back where work goes on).
    if (!p.keys.isEmpty() && !p.scheduled && activeGuards().isEmpty()) {
        p.scheduled = true;
        QTimer::singleShot(0, qApp, [] { replayPending(); });
    }
}

bool Key_Burst_Guard::inBox(QObject* watched) const
{
    auto* w = qobject_cast<QWidget*>(watched);
    return w && m_box && (w == m_box || m_box->isAncestorOf(w));
}

bool Key_Burst_Guard::hold(QKeyEvent* key)
{
    m_held << Held_Key{key->type() == QEvent::KeyPress, key->key(), key->modifiers(), key->text()};
    if (key->type() == QEvent::KeyPress) m_heldDown << key->key();
    return true;
}

void Key_Burst_Guard::keepRun(QKeyEvent* key, bool inRun)
{
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit || !inBox(edit)) {
        m_run.clear();
        return;
    }
    // A new run starts from the text as it is before its first key.
    if (!inRun || m_run.isEmpty() || m_runEdit != edit) {
        m_run.clear();
        m_textBeforeRun = edit->text();
        m_runEdit = edit;
    }
    m_run << Held_Key{true, key->key(), key->modifiers(), key->text()};
}

bool Key_Burst_Guard::eventFilter(QObject* watched, QEvent* event)
{
    // Only the innermost box's keys, and only those sent to the box.
    if (activeGuards().isEmpty() || activeGuards().constLast() != this) return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    if (!inBox(watched)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyRelease) {
        if (key->isAutoRepeat() || !m_heldDown.contains(key->key())) return false;
        m_heldDown.removeOne(key->key());
        m_held << Held_Key{false, key->key(), key->modifiers(), key->text()};
        return true;
    }

    const qint64 now = m_clock.elapsed();
    const bool continues = m_bursts.Continues_Burst(key);
    const bool inRun = !m_run.isEmpty() && continues;
    if (m_holding && continues) return hold(key);
    m_holding = false;
    if (now < Open_Guard_Ms) {
        m_holding = true;
        return hold(key);
    }
    switch (m_kind) {
    case Box::Message:
        if (typesCharacter(key)) {
            m_holding = true;
            return hold(key);
        }
        break;
    case Box::Question:
        if (typesCharacter(key) && key->text().at(0).isDigit()) {
            m_holding = true;
            return hold(key);
        }
        break;
    case Box::Input:
        if (typesCharacter(key)) {
            keepRun(key, inRun);
            return false;
        }
        if (isEnter(key->key()) && inRun && m_run.size() >= Min_Burst_Keys && m_runEdit) {
            // A scanner's burst: out of the box again, and held with its Enter.
            m_runEdit->setText(m_textBeforeRun);
            for (const Held_Key& k : std::exchange(m_run, {})) {
                m_held << k;
                m_held << Held_Key{false, k.key, k.modifiers, k.text};
            }
            return hold(key);
        }
        m_run.clear();
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Amount boxes
// ---------------------------------------------------------------------------

const QString Amount_Burst_Text = QStringLiteral("金额框不能扫描条码，请用键盘输入金额。");

namespace {

// Sees the keys of its box before the program's key watchers (the windows'
// key previews) do: the key watcher above hands them over.
class Amount_Box_Guard : public QObject {
public:
    explicit Amount_Box_Guard(QLineEdit* box) : QObject(box), m_box(box)
    {
        ensureHub();
        amountGuards().insert(box, this);
        box->installEventFilter(this);
    }
    ~Amount_Box_Guard() override { amountGuards().remove(m_box); }

    bool takes(QKeyEvent* key)
    {
        const bool continues = m_bursts.Continues_Burst(key);
        if (typesCharacter(key) && !key->isAutoRepeat()) {
            if (!continues || m_run == 0) {
                m_run = 0;
                m_textBeforeRun = m_box->text();
            }
            ++m_run;
            return false;
        }
        const bool burst = isEnter(key->key()) && continues && m_run >= Key_Burst_Guard::Min_Burst_Keys;
        m_run = 0;
        if (!burst) return false;
        // A scanner's barcode: out of the box again, and no command on its Enter.
        m_box->setText(m_textBeforeRun);
        m_box->selectAll();
        Show_Message(Amount_Burst_Text);
        return true;
    }

protected:
    // A run ends when the box loses the focus.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) m_run = 0;
        return false;
    }

private:
    QLineEdit* m_box;
    Key_Burst_Clock m_bursts;
    int m_run = 0;                 // characters of the burst now typed into the box
    QString m_textBeforeRun;
};

bool amountGuardTakes(Amount_Box_Guard* guard, QKeyEvent* key) { return guard->takes(key); }

} // namespace

void Guard_Amount_Box(QLineEdit* box)
{
    if (!box || box->property("corvane_amount_box").toBool()) return;
    box->setProperty("corvane_amount_box", true);
    new Amount_Box_Guard(box);
}
