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

#include <utility>

namespace {

// The guards of the boxes now up, the innermost last.
QList<Key_Burst_Guard*>& activeGuards()
{
    static QList<Key_Burst_Guard*> guards;
    return guards;
}

// Held keys waiting for the caller to finish, and the box they were typed
// toward: the typing box that had the focus when the first of the boxes
// opened (none when something else had it).
struct Pending_Keys {
    QList<Key_Burst_Guard::Held_Key> keys;
    QPointer<QWidget> target;
    bool scheduled = false;
    bool replaying = false;   // a box a key given back brings up keeps the target
};

Pending_Keys& pending()
{
    static Pending_Keys p;
    return p;
}

// Guards made so far: a replayed key that brought up a box shows here even
// when the box has gone again by the time the key has been handled.
quint64 g_guardsMade = 0;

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

// The box held keys go back to, when it may take them now: it is still
// there, shows, is enabled, takes typing, no box is up and no other window
// is in front (the window system may not yet have given the activation
// back to its window when the box has just closed: then none is active).
QWidget* replayTarget()
{
    QWidget* target = pending().target;
    if (!target || !target->isVisible() || !target->isEnabled() || !Typing_Box(target)) return nullptr;
    if (!activeGuards().isEmpty() || QApplication::activeModalWidget()) return nullptr;
    const QWidget* active = QApplication::activeWindow();
    if (active && active != target->window()) return nullptr;
    return target;
}

void scheduleReplay();

void replayPending()
{
    Pending_Keys& p = pending();
    p.scheduled = false;
    // A box opened by the caller meanwhile takes them over: they come after it.
    if (!activeGuards().isEmpty()) return;
    QList<Key_Burst_Guard::Held_Key> keys = std::exchange(p.keys, {});
    const QScopedValueRollback<bool> replaying(p.replaying, true);
    while (!keys.isEmpty()) {
        // Looked at again before every key: a key sent may close the window.
        QWidget* target = replayTarget();
        if (!target) return;
        const Key_Burst_Guard::Held_Key k = keys.takeFirst();
        const quint64 made = g_guardsMade;
        QKeyEvent e(k.press ? QEvent::KeyPress : QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(target, &e);
        // The key brought up a box: the rest wait for the next replay, before
        // what that box held.
        if (g_guardsMade != made || !activeGuards().isEmpty() || !p.keys.isEmpty()) {
            p.keys = keys + p.keys;
            scheduleReplay();
            return;
        }
    }
}

// Handed on once the caller has finished with the box's answer (and has put
// the focus back where work goes on).
void scheduleReplay()
{
    Pending_Keys& p = pending();
    if (p.keys.isEmpty() || p.scheduled || !activeGuards().isEmpty()) return;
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

// The one watcher of the program's keys that hands them to the guards. It is
// put in front of the program's other key watchers once, and a guard coming
// or going changes only its list: Qt hands an event to the application's
// watchers by their place in its list, so a watcher put in or taken out
// while a key is on its way (a box opened by a window's key) would move the
// others and one of them would see that key twice.
//
// A key a control does not take goes on to the control's parent, and the
// watcher sees it again there (the same event, its stamp and key unchanged,
// at an ancestor of where it was seen): it was passed on where it was seen
// first, and passes on untouched. Counting it again would make one key
// typed two keys of a burst.
class Key_Guard_Hub : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        // Keys reach widgets; the window they came through is no place a
        // key is typed into.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (travelling(widget, key)) return false;
        // Only the innermost box's guard.
        if (!activeGuards().isEmpty()) {
            QObject* innermost = activeGuards().constLast();
            if (innermost->eventFilter(watched, event)) return true;
        }
        if (event->type() != QEvent::KeyPress) return false;
        return boxTakes(watched, key);
    }

private:
    // True when the key is one seen before, on its way up from a child.
    bool travelling(QWidget* watched, const QKeyEvent* key)
    {
        const Sighting now{key, key->type(), key->key(), key->modifiers(), key->timestamp(), key->text(),
                           key->isAutoRepeat(), watched};
        const bool same = m_last.receiver && now.event == m_last.event && now.type == m_last.type
                       && now.key == m_last.key && now.modifiers == m_last.modifiers && now.stamp == m_last.stamp
                       && now.text == m_last.text && now.autoRepeat == m_last.autoRepeat
                       && watched != m_last.receiver && watched->isAncestorOf(m_last.receiver);
        m_last = now;
        return same;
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
    };
    Sighting m_last;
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
    // Boxes opened one after the other, or one over another: what they hold
    // goes back to where work went on before the first of them.
    Pending_Keys& p = pending();
    if (activeGuards().isEmpty() && p.keys.isEmpty() && !p.replaying) p.target = QApplication::focusWidget();
    ++g_guardsMade;
    m_clock.start();
    ensureHub();
    activeGuards().append(this);
}

Key_Burst_Guard::~Key_Burst_Guard()
{
    activeGuards().removeAll(this);
    pending().keys += givenBack(m_held);
    scheduleReplay();
}

bool Key_Burst_Guard::inBox(QObject* watched) const
{
    auto* w = qobject_cast<QWidget*>(watched);
    return w && m_box && (w == m_box || m_box->isAncestorOf(w));
}

bool Key_Burst_Guard::hold(QKeyEvent* key, bool endsBurst)
{
    m_held << Held_Key{key->type() == QEvent::KeyPress, key->key(), key->modifiers(), key->text(), endsBurst};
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
        if (m_kind == Box::Message) m_held << Held_Key{false, key->key(), key->modifiers(), key->text(), false};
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
