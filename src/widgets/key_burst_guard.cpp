#include "widgets/key_burst_guard.h"

#include "core/dialogs.h"
#include "widgets/box_kinds.h"

#include <QAbstractEventDispatcher>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <utility>

namespace {

// The holds now living, the innermost last.
QList<Key_Hold*>& activeHolds()
{
    static QList<Key_Hold*> holds;
    return holds;
}

// A kept key: what was typed, with the window and the control the keyboard
// was on.
struct Kept_Key {
    QEvent::Type type = QEvent::KeyPress;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat = false;
    quint64 stamp = 0;
    QPointer<QWidget> window;
    QPointer<QWidget> control;
    bool boxOnly = false;   // into that control alone
};

// The kept keys not yet acted on, in the order they were typed, and the
// windows of those acting now (a key's handler may open a window whose own
// loop lets the next ones act in it).
struct Pending_Keys {
    QList<Kept_Key> keys;
    bool scheduled = false;
    QList<QPointer<QWidget>> acting;
    QPointer<QWidget> actingControl;   // the control of the innermost key acting now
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
bool typesCharacter(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (text.isEmpty() || isEnter(key) || key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab
        || key == Qt::Key_Backspace)
        return false;
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    return text.at(0).isPrint();
}

bool typesCharacter(const QKeyEvent* k) { return typesCharacter(k->key(), k->modifiers(), k->text()); }

// What becomes of the first kept key now (Give_Keyboard: its window is to
// be given the keyboard back first).
enum class Route { Act, Later, Give_Keyboard, Drop };

// Its window must be there and shown, and in front: then the key acts
// through it (on its control with the focus). A box over it that no kept
// key brought up makes it wait; so does no window in front (the notice or
// box gone, and the window system has not given the window the keyboard
// back, as it need not: a key then would reach its control but not the
// window's keys or shortcuts), the window then asked to take it; a window
// one of the kept keys of its window brought up while acting (the line
// editor "*" opens) takes it; any other window in front drops it. A key
// kept for a box alone acts only while that box has its window's focus and
// takes typing, never through another window.
Route routeOf(const Kept_Key& k, QWidget** into)
{
    QWidget* window = k.window;
    if (!window || !window->isVisible()) return Route::Drop;
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* front = modal ? modal : QApplication::activeWindow();
    if (!front) return Route::Give_Keyboard;
    if (k.boxOnly) {
        QWidget* box = k.control;
        if (!box || !box->isVisible() || !box->isEnabled() || !Typing_Box(box)) return Route::Drop;
        if (front != window) return modal ? Route::Later : Route::Drop;
        if (window->focusWidget() != box) return Route::Drop;
        *into = window;
        return Route::Act;
    }
    if (front == window) {
        *into = window;
        return Route::Act;
    }
    if (!modal) return Route::Drop;
    if (pending().acting.contains(window)) {
        // Not yet given the keyboard (no control of it has the focus): once
        // the window system makes it active.
        if (!modal->focusWidget() && QApplication::activeWindow() != modal) return Route::Later;
        *into = modal;
        return Route::Act;
    }
    return Route::Later;
}

// The key as the window system gives it, through its entry: the shortcut
// map first (a button's Alt+letter, a command's shortcut), then to the
// window, which hands it to its control with the focus. So a kept key acts
// as the same key typed now would.
void act(const Kept_Key& k, QWidget* into)
{
    Pending_Keys& p = pending();
    QWindow* handle = into->windowHandle();
    if (!handle) return;
    p.acting << k.window;
    const QPointer<QWidget> outerControl = p.actingControl;
    p.actingControl = k.control;
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
        handle, ulong(k.stamp), k.type, k.key, k.modifiers, k.text, k.autoRepeat);
    p.actingControl = outerControl;
    p.acting.removeLast();
}

void scheduleReplay();

void replayPending()
{
    Pending_Keys& p = pending();
    p.scheduled = false;
    // Looked at again before every key: one that acted may have closed its
    // window, brought up another, or started a wait that holds what follows.
    while (!p.keys.isEmpty() && activeHolds().isEmpty()) {
        QWidget* into = nullptr;
        const Route route = routeOf(p.keys.constFirst(), &into);
        if (route == Route::Later) return;   // again when a window comes or goes
        if (route == Route::Give_Keyboard) {
            // As the window system gives it back once the box or notice
            // over it is gone, at once (it need not do so at all).
            QWidget* window = p.keys.constFirst().window;
            window->activateWindow();
            QApplication::setActiveWindow(window);
            if (!QApplication::activeWindow()) return;   // again when a window comes or goes
            continue;
        }
        const Kept_Key k = p.keys.takeFirst();
        if (route == Route::Act) act(k, into);
    }
}

// After what runs now (the caller's step that waited, the box's answer
// taken and the focus put back where work goes on).
void scheduleReplay()
{
    Pending_Keys& p = pending();
    if (p.keys.isEmpty() || p.scheduled || !activeHolds().isEmpty()) return;
    p.scheduled = true;
    QTimer::singleShot(0, qApp, [] { replayPending(); });
}

// ---------------------------------------------------------------------------
// The boxes a key types into
// ---------------------------------------------------------------------------

// What a box holds, to put back after a refused burst.
struct Box_State {
    QString text;               // the line's or memo's text (a rich memo's HTML)
    int cursor = 0;
    int selectionStart = -1;
    int selectionLength = 0;
    int index = -1;             // a combo box's current item
    QVariant value;             // a number or date box's value
};

void readLine(const QLineEdit* e, Box_State& s)
{
    s.text = e->text();
    s.cursor = e->cursorPosition();
    s.selectionStart = e->selectionStart();
    s.selectionLength = e->selectionLength();
}

// The line as it was, put back as typing puts text in (the box's handlers of
// typed text hear of it), or set when a mask or check stands in the way.
void restoreLine(QLineEdit* e, const Box_State& s)
{
    if (e->text() != s.text) {
        e->selectAll();
        e->insert(s.text);
        if (e->text() != s.text) e->setText(s.text);
    }
    if (s.selectionStart >= 0) e->setSelection(s.selectionStart, s.selectionLength);
    else e->setCursorPosition(s.cursor);
}

QLineEdit* lineOf(QWidget* box)
{
    if (auto* e = qobject_cast<QLineEdit*>(box)) return e;
    if (auto* c = qobject_cast<QComboBox*>(box)) return c->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(box)) return box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

Box_State readBox(QWidget* box)
{
    Box_State s;
    if (auto* m = qobject_cast<QPlainTextEdit*>(box)) {
        s.text = m->toPlainText();
        s.cursor = m->textCursor().position();
        return s;
    }
    if (auto* m = qobject_cast<QTextEdit*>(box)) {
        s.text = m->acceptRichText() ? m->toHtml() : m->toPlainText();
        s.cursor = m->textCursor().position();
        return s;
    }
    if (auto* c = qobject_cast<QComboBox*>(box)) s.index = c->currentIndex();
    if (qobject_cast<QAbstractSpinBox*>(box)) s.value = box->metaObject()->userProperty().read(box);
    if (QLineEdit* e = lineOf(box)) readLine(e, s);
    return s;
}

void restoreBox(QWidget* box, const Box_State& s)
{
    auto putCursor = [&](auto* memo) {
        QTextCursor c = memo->textCursor();
        c.setPosition(qMin(s.cursor, memo->document()->characterCount() - 1));
        memo->setTextCursor(c);
    };
    if (auto* m = qobject_cast<QPlainTextEdit*>(box)) {
        if (m->toPlainText() != s.text) m->setPlainText(s.text);
        putCursor(m);
        return;
    }
    if (auto* m = qobject_cast<QTextEdit*>(box)) {
        if (m->acceptRichText()) {
            if (m->toHtml() != s.text) m->setHtml(s.text);
        } else if (m->toPlainText() != s.text) {
            m->setPlainText(s.text);
        }
        putCursor(m);
        return;
    }
    if (auto* c = qobject_cast<QComboBox*>(box); c && c->currentIndex() != s.index) c->setCurrentIndex(s.index);
    if (qobject_cast<QAbstractSpinBox*>(box) && s.value.isValid()) box->metaObject()->userProperty().write(box, s.value);
    if (QLineEdit* e = lineOf(box)) restoreLine(e, s);
}

// The run of burst characters typed into one box, and what the box held
// before it.
struct Box_Run {
    QPointer<QWidget> box;
    int chars = 0;
    Box_State before;
};

Box_Run& boxRun()
{
    static Box_Run run;
    return run;
}

Key_Burst_Clock& boxClock()
{
    static Key_Burst_Clock clock;
    return clock;
}

// A key typed into an editable box: a scanner's burst into a box that takes
// no code is taken out again and refused (see the header).
bool boxTakes(QObject* watched, QKeyEvent* key)
{
    QWidget* box = Typing_Box(watched);
    if (!box) return false;
    const bool continues = boxClock().Continues_Burst(key);
    Box_Run& run = boxRun();
    // A character the window system marks as repeated counts too: a
    // scanner's equal characters ("10001") can follow each other within the
    // stamp of one millisecond, which the window system takes for a key held
    // down.
    if (typesCharacter(key)) {
        if (!continues || run.box != box || run.chars == 0) {
            run.box = box;
            run.chars = 0;
            run.before = readBox(box);
        }
        ++run.chars;
        return false;
    }
    const bool burst = isEnter(key->key()) && continues && run.box == box && run.chars >= Key_Burst_Guard::Min_Burst_Keys;
    const Box_State before = std::exchange(run, {}).before;
    if (!burst) return false;
    const QString refusal = Burst_Refusal_Text(box);
    if (refusal.isEmpty()) return false;
    restoreBox(box, before);
    Show_Message(refusal);
    return true;
}

// The top-level widget a window of the window system shows.
QWidget* widgetOf(const QWindow* window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) return w;
    return nullptr;
}

// The control a window hands a key to.
QWidget* keyboardControl(QWidget* window)
{
    if (QWidget* grabber = QWidget::keyboardGrabber()) return grabber;
    if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
    return window->focusWidget() ? window->focusWidget() : window;
}

} // namespace

// The one watcher of the program's keys that hands them to the holds and
// the boxes. It is put in front of the program's other key watchers once,
// and a hold coming or going changes only its list: Qt hands an event to
// the application's watchers by their place in its list, so a watcher put
// in or taken out while a key is on its way (a box opened by a window's
// key) would move the others and one of them would see that key twice.
//
// A key from the window system comes through its window first, then goes
// to the window's control with the focus, then travels on to the control's
// parents while none takes it; a key the program sends to a control starts
// there. The watcher sees it at each: the holds decide where it is seen
// first, a box's burst is told where it first reaches a control, and it
// passes on untouched after that. Counting it again would make one key
// typed two keys of a burst.
class Key_Guard_Hub : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowActivate:
            // Kept keys waiting for a window, or acting into one that has
            // just come up.
            if (!pending().keys.isEmpty() && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                scheduleReplay();
            return false;
        case QEvent::ShortcutOverride:
            // A key a wait takes starts no shortcut either.
            if (!activeHolds().isEmpty() && activeHolds().constLast()->Takes_Shortcuts()) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: break;
        default: return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (!watched->isWidgetType()) {
            auto* handle = qobject_cast<QWindow*>(watched);
            QWidget* window = handle ? widgetOf(handle) : nullptr;
            if (!window) return false;
            QWidget* control = keyboardControl(window);
            note(key, window, true);
            return held(key, window, control);
        }
        auto* widget = static_cast<QWidget*>(watched);
        const Stage stage = stageOf(widget, key);
        if (stage == Stage::Travelling) return false;
        if (stage == Stage::First) {
            note(key, widget, false);
            if (held(key, widget->window(), widget)) return true;
        } else {
            m_last.receiver = widget;
            m_last.atWindow = false;
        }
        if (event->type() != QEvent::KeyPress) {
            boxClock().Released(key);
            return false;
        }
        return boxTakes(widget, key);
    }

private:
    enum class Stage { First, FromWindow, Travelling };

    bool held(QKeyEvent* key, QWidget* window, QWidget* control)
    {
        if (activeHolds().isEmpty()) return false;
        return activeHolds().constLast()->Take(Key_Hold::Typed{key, window, control});
    }

    // Seen before through its window (now at the control it was handed to),
    // on its way up from a child, or first here.
    Stage stageOf(QWidget* watched, const QKeyEvent* key) const
    {
        const bool same = m_last.receiver && key == m_last.event && key->type() == m_last.type
                       && key->key() == m_last.key && key->modifiers() == m_last.modifiers
                       && key->timestamp() == m_last.stamp && key->text() == m_last.text
                       && key->isAutoRepeat() == m_last.autoRepeat;
        if (!same) return Stage::First;
        if (m_last.atWindow) return Stage::FromWindow;
        return watched != m_last.receiver && watched->isAncestorOf(m_last.receiver) ? Stage::Travelling : Stage::First;
    }

    void note(const QKeyEvent* key, QWidget* receiver, bool atWindow)
    {
        m_last = Sighting{key, key->type(), key->key(), key->modifiers(), key->timestamp(), key->text(),
                          key->isAutoRepeat(), receiver, atWindow};
    }

    struct Sighting {
        const QKeyEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint64 stamp = 0;
        QString text;
        bool autoRepeat = false;
        QPointer<QWidget> receiver;
        bool atWindow = false;   // seen at its window, not yet at a control
    };
    Sighting m_last;
};

namespace {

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
        // Both pressed on a keyboard or scanner: the window system's stamps,
        // close together, the key before held as briefly as a scanner does.
        if (stamp != 0 && m_stamp != 0) {
            if (stamp < m_stamp || stamp - m_stamp > quint64(Key_Burst_Guard::Burst_Gap_Ms)) return false;
            const qint64 held = m_held >= 0 ? m_held : qint64(stamp - m_stamp);
            return held <= Key_Burst_Guard::Scanner_Hold_Ms;
        }
        // Sent by the program: one after the other, nothing read in between.
        return g_loopPasses == m_passes;
    }();
    m_any = true;
    m_key = press->key();
    m_stamp = stamp;
    m_held = -1;
    m_passes = g_loopPasses;
    return continues;
}

void Key_Burst_Clock::Released(const QKeyEvent* release)
{
    if (!m_any || release->isAutoRepeat() || release->key() != m_key || m_held >= 0) return;
    const quint64 stamp = release->timestamp();
    if (stamp == 0 || m_stamp == 0 || stamp < m_stamp) return;
    m_held = qint64(stamp - m_stamp);
}

// ---------------------------------------------------------------------------
// Key_Hold
// ---------------------------------------------------------------------------

Key_Hold::Key_Hold()
{
    ensureHub();
    activeHolds().append(this);
}

Key_Hold::~Key_Hold()
{
    activeHolds().removeAll(this);
    scheduleReplay();
}

void Key_Hold::Keep(const QKeyEvent* key, QWidget* control, bool boxOnly)
{
    if (!control) return;
    pending().keys << Kept_Key{key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                               key->timestamp(), control->window(), control, boxOnly};
}

void Key_Hold::Drop_Kept() { pending().keys.clear(); }

// ---------------------------------------------------------------------------
// Wait_Key_Hold
// ---------------------------------------------------------------------------

Wait_Key_Hold::Wait_Key_Hold(QWidget* window, QWidget* typedInto, bool keep, std::function<void()> giveUp)
    : m_window(window), m_typedInto(typedInto), m_keep(keep), m_giveUp(std::move(giveUp))
{
}

bool Wait_Key_Hold::Take(const Typed& typed)
{
    QKeyEvent* key = typed.key;
    if (key->key() == Qt::Key_Escape) {
        // The step given up, and what was typed for it; a wait that gives
        // nothing up (a document being written) takes Escape for nothing.
        if (key->type() == QEvent::KeyPress && m_giveUp) {
            Drop_Kept();
            m_giveUp();
        }
        return true;
    }
    if (!m_keep || !m_window) return true;
    QWidget* control = typed.control;
    // Typed while the notice has the keyboard: meant for the control the
    // wait took it from.
    if (typed.window && typed.window->objectName() == QLatin1String("Database_Work_Notice")) control = m_typedInto;
    if (control && control->window() == m_window->window()) Keep(key, control);
    return true;
}

// ---------------------------------------------------------------------------
// Key_Burst_Guard
// ---------------------------------------------------------------------------

namespace {

// The held keys a box may be given back: characters, and the Enter that
// ends a burst of them (with the releases of those keys). Escape, Tab,
// function keys, keys with Ctrl, Alt or Meta and any other Enter answer or
// command something, and go nowhere.
QList<Key_Burst_Guard::Held_Key> givenBack(const QList<Key_Burst_Guard::Held_Key>& held)
{
    QList<Key_Burst_Guard::Held_Key> out;
    QList<int> down;   // keys whose press is given back, until released
    for (const Key_Burst_Guard::Held_Key& k : held) {
        if (!k.press) {
            if (down.removeOne(k.key)) out << k;
            continue;
        }
        const bool character = typesCharacter(k.key, k.modifiers, k.text);
        const bool scanEnd = isEnter(k.key) && k.endsBurst
                             && !(k.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!character && !scanEnd) continue;
        out << k;
        down << k.key;
    }
    return out;
}

} // namespace

Key_Burst_Guard::Key_Burst_Guard(QDialog* box, Box kind) : m_box(box), m_kind(kind)
{
    // Boxes opened one after the other, or one over another: what they hold
    // goes back to where work went on before the first of them (a box a
    // kept key brings up, to where that key was typed).
    const Pending_Keys& p = pending();
    Key_Burst_Guard* outer = nullptr;
    for (qsizetype i = activeHolds().size() - 2; i >= 0 && !outer; --i)
        outer = dynamic_cast<Key_Burst_Guard*>(activeHolds().at(i));
    if (outer) m_target = outer->m_target;
    else if (!p.keys.isEmpty() && p.keys.constLast().boxOnly) m_target = p.keys.constLast().control;
    else if (!p.acting.isEmpty()) m_target = p.actingControl;
    else m_target = QApplication::focusWidget();
    m_clock.start();
}

Key_Burst_Guard::~Key_Burst_Guard()
{
    if (!m_target) return;
    for (const Held_Key& k : givenBack(m_held))
        pending().keys << Kept_Key{k.press ? QEvent::KeyPress : QEvent::KeyRelease, k.key, k.modifiers, k.text, false,
                                   k.stamp, m_target->window(), m_target, true};
}

bool Key_Burst_Guard::inBox(QObject* watched) const
{
    auto* w = qobject_cast<QWidget*>(watched);
    return w && m_box && (w == m_box || m_box->isAncestorOf(w));
}

bool Key_Burst_Guard::hold(QKeyEvent* key, bool endsBurst)
{
    m_held << Held_Key{key->type() == QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->timestamp(), endsBurst};
    if (key->type() == QEvent::KeyPress) m_heldDown << key->key();
    return true;
}

bool Key_Burst_Guard::swallow(QKeyEvent* key)
{
    if (key->type() == QEvent::KeyPress) m_heldDown << key->key();
    return true;
}

// A burst ended by Enter that the box took none of: said why, the box stays.
void Key_Burst_Guard::refuse()
{
    m_run = 0;
    QString text = Question_Burst_Text;
    if (m_kind == Box::Input) {
        auto* line = m_box ? m_box->findChild<QLineEdit*>() : nullptr;
        text = line ? Burst_Refusal_Text(line) : Box_Burst_Text;
    }
    if (!text.isEmpty()) Show_Message(text);
}

bool Key_Burst_Guard::Take(const Typed& seen)
{
    // The box's keys: those typed into it, and those that reach a window it
    // stands over (typed before the window system gave it the keyboard).
    if (!m_box) return false;
    if (!inBox(seen.control) && !(m_box->isModal() && m_box->isVisible() && seen.window != m_box->window()))
        return false;
    QKeyEvent* key = seen.key;
    if (key->type() == QEvent::KeyRelease) {
        m_bursts.Released(key);
        if (key->isAutoRepeat() || !m_heldDown.contains(key->key())) return false;
        m_heldDown.removeOne(key->key());
        if (m_kind == Box::Message)
            m_held << Held_Key{false, key->key(), key->modifiers(), key->text(), key->timestamp(), false};
        return true;
    }

    const qint64 now = m_clock.elapsed();
    const bool continues = m_bursts.Continues_Burst(key);
    if (m_kind == Box::Message) {
        // The characters of the burst now arriving: an Enter after enough of
        // them ends a scan.
        const bool endsBurst = isEnter(key->key()) && continues && m_run >= Min_Burst_Keys;
        m_run = typesCharacter(key) ? (continues ? m_run : 0) + 1 : 0;
        if (m_holding && continues) return hold(key, endsBurst);
        m_holding = false;
        if (now < Open_Guard_Ms || typesCharacter(key)) {
            m_holding = true;
            return hold(key, endsBurst);
        }
        return false;
    }

    // A question or an input box: what it does not take goes nowhere.
    const bool typed = typesCharacter(key);
    if (!continues) m_run = 0;
    if ((m_holding && continues) || now < Open_Guard_Ms) {
        m_holding = true;
        if (typed) ++m_run;
        else if (isEnter(key->key()) && m_run >= Min_Burst_Keys) refuse();
        else m_run = 0;
        return swallow(key);
    }
    m_holding = false;
    if (m_kind == Box::Input) {
        // The box's line refuses a burst as every box does.
        m_run = 0;
        return false;
    }
    if (typed) {
        ++m_run;
        // A digit answers nothing here, nor does a burst's character.
        return key->text().at(0).isDigit() || m_run > 1 ? swallow(key) : false;
    }
    if (isEnter(key->key()) && m_run >= Min_Burst_Keys) {
        refuse();
        return swallow(key);
    }
    m_run = 0;
    return false;
}

// ---------------------------------------------------------------------------
// The boxes' kinds
// ---------------------------------------------------------------------------

const QString Question_Burst_Text = QStringLiteral("请先用键盘回答提问，扫描的条码不能作为回答。");

QWidget* Typing_Box(QObject* target)
{
    auto* w = qobject_cast<QWidget*>(target);
    if (!w) return nullptr;
    // The line of a combo or number box stands for that box.
    if (qobject_cast<QLineEdit*>(w)) {
        QWidget* parent = w->parentWidget();
        if (parent && (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent))) w = parent;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly() ? nullptr : w;
    // A drop-down that takes no typing still takes keys: each chooses the
    // entry it begins (a scanner's digits choose "03" of a month list), so a
    // burst into it is refused as in any box that takes no code.
    if (auto* c = qobject_cast<QComboBox*>(w))
        return !c->isEditable() || (c->lineEdit() && !c->lineEdit()->isReadOnly()) ? w : nullptr;
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->isReadOnly() ? nullptr : w;
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->isReadOnly() ? nullptr : w;
    if (auto* m = qobject_cast<QTextEdit*>(w)) return m->isReadOnly() ? nullptr : w;
    return nullptr;
}

QString Burst_Refusal_Text(const QWidget* box)
{
    return box ? Kind_Scan_Refusal(Box_Kind(box)) : QString();
}
