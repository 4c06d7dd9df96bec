#include "support/input_guard.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

// A key or mouse event the window system handed to a window, while the
// window delivers it (the innermost last): the event, the passes the event
// loop had made when it came, and the controls its translations for the
// controls (a click's) were sent to.
struct Delivery {
    const QEvent* event;
    QEvent::Type type;
    bool mouse;
    quint64 passes;
    QList<QPointer<QWidget>> receivers;   // a click's: the controls its translations were sent to
    int key = 0;                          // a key's code
    QList<const QEvent*> handedOn;        // a key's: events Qt made of it for another control
};

QList<Delivery>& deliveries()
{
    static QList<Delivery> list;
    return list;
}

quint64 g_passes = 0;
const QEvent* g_redelivered = nullptr;   // the window's event sent on again by the guard
int g_allowed = 0;
QByteArray g_reportedIn;                  // the test function a fault was reported in last

bool isKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

bool isMouse(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
           || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// A button pressed, released or double clicked, or the pointer moved with a
// button held: what a mouse does to a control. A move without a button Qt
// also makes itself, as a window shows or hides under the pointer.
bool isButton(const QEvent* event)
{
    if (!isMouse(event->type())) return false;
    return event->type() != QEvent::MouseMove || static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
}

const char* kindOf(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress: return "key press";
    case QEvent::KeyRelease: return "key release";
    case QEvent::ShortcutOverride: return "key press (its shortcut check)";
    case QEvent::MouseButtonPress: return "mouse press";
    case QEvent::MouseButtonRelease: return "mouse release";
    case QEvent::MouseButtonDblClick: return "double click";
    default: return "mouse move with a button held";
    }
}

void fault(const QWidget* widget, const QEvent* event)
{
    QString what = QLatin1String(kindOf(event->type()));
    if (isKey(event->type())) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        what += QStringLiteral(" of key 0x%1 \"%2\"").arg(key->key(), 0, 16).arg(key->text());
    }
    const QByteArray text = QStringLiteral("a %1 reached %2 (%3) without coming through its window from the window "
                                           "system: type and click with support/window_input.h")
                                .arg(what, widget->objectName(), QLatin1String(widget->metaObject()->className()))
                                .toUtf8();
    if (const char* function = QTest::currentTestFunction()) {
        // Once in each test function: the first says where it went wrong.
        const QByteArray in = QByteArray(function) + '/' + (QTest::currentDataTag() ? QTest::currentDataTag() : "");
        if (in == g_reportedIn) return;
        g_reportedIn = in;
        QTest::qFail(text.constData(), __FILE__, __LINE__);
    } else {
        qFatal("%s", text.constData());
    }
}

bool guarding()
{
    return !g_allowed && qApp && QThread::currentThread() == qApp->thread() && !QCoreApplication::closingDown();
}

// A key or button that reaches a control: came it through its window?
// sent: on its way into QCoreApplication's notify (the window handing its
// event on, a sendEvent or postEvent), else seen by the application's
// watcher (also on its way up to the parents, or given to notify itself).
void check(QWidget* widget, QEvent* event, bool sent)
{
    QList<Delivery>& now = deliveries();
    if (isKey(event->type())) {
        // The same event the window had, or one Qt made of it.
        for (const Delivery& d : now)
            if (d.event == event || d.handedOn.contains(event)) return;
        // Handed on as an event of its own to another control while the
        // window delivers it, before the event loop turned again (a grid to
        // the cell editor the key opens).
        if (sent && !now.isEmpty() && !now.constLast().mouse && now.constLast().passes == g_passes
            && now.constLast().key == static_cast<const QKeyEvent*>(event)->key()) {
            now.last().handedOn << event;
            return;
        }
        fault(widget, event);
        return;
    }
    if (!isButton(event)) return;
    if (!now.isEmpty() && now.constLast().mouse && now.constLast().type == event->type()) {
        Delivery& d = now.last();
        // The window's event translated for the control under the pointer,
        // before the event loop turned again.
        if (sent && d.passes == g_passes) {
            d.receivers << widget;
            return;
        }
        // On its way up to the parents of a control it was sent to.
        if (!sent)
            for (const QPointer<QWidget>& r : d.receivers)
                if (r && (r == widget || widget->isAncestorOf(r))) return;
    }
    fault(widget, event);
}

// Called by QCoreApplication for every event sent or posted, before its
// watchers see it: a key or mouse event the window system hands a window
// is followed for as long as the window delivers it.
bool notified(void** data)
{
    auto* receiver = static_cast<QObject*>(data[0]);
    auto* event = static_cast<QEvent*>(data[1]);
    if (event == g_redelivered) {
        // As it came: spontaneous (sending it on made it the program's).
        g_redelivered = nullptr;
        QSpontaneKeyEvent::setSpontaneous(event);
        return false;
    }
    const QEvent::Type type = event->type();
    if (!isKey(type) && !isMouse(type)) return false;
    if (!guarding()) return false;
    if (receiver->isWidgetType()) {
        check(static_cast<QWidget*>(receiver), event, true);
        return false;
    }
    if (!event->spontaneous() || !qobject_cast<QWindow*>(receiver)) return false;
    deliveries().append(Delivery{event, type, isMouse(type), g_passes, {},
                                 isKey(type) ? static_cast<QKeyEvent*>(event)->key() : 0, {}});
    g_redelivered = event;
    const bool result = QCoreApplication::sendEvent(receiver, event);
    deliveries().removeLast();
    *static_cast<bool*>(data[2]) = result;
    return true;
}

class Watcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((isKey(type) || isMouse(type)) && watched->isWidgetType() && guarding())
            check(static_cast<QWidget*>(watched), event, false);
        return false;
    }
};

void startWatching()
{
    static QPointer<Watcher> watcher;
    if (watcher) return;
    watcher = new Watcher;
    watcher->setParent(qApp);
    qApp->installEventFilter(watcher);
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(qApp->thread()))
        QObject::connect(loop, &QAbstractEventDispatcher::awake, watcher, [] { ++g_passes; });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatching)

Straight_Input_Allowed::Straight_Input_Allowed() { ++g_allowed; }
Straight_Input_Allowed::~Straight_Input_Allowed() { --g_allowed; }

void Install_Input_Guard()
{
    static const bool registered = QInternal::registerCallback(QInternal::EventNotifyCallback, notified);
    Q_UNUSED(registered);
    if (qApp) startWatching();
}
