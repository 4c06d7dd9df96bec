#include "window_base/key_preview.h"

#include "widgets/key_burst_guard.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace {

class KeyPreviewFilter : public QObject {
public:
    QHash<QWidget*, std::function<bool(QKeyEvent*)>> handlers;

    // Key events previewed lately (the newest last) and the widget each was
    // delivered to last; events nest while a handler runs a modal window.
    struct Delivery {
        const QEvent* event;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp;
        QPointer<QWidget> receiver;
        bool same(const QKeyEvent* e) const
        {
            return e == event && e->key() == key && e->modifiers() == modifiers && e->timestamp() == timestamp;
        }
    };
    QList<Delivery> deliveries;
    // The key event whose handler let it go on last, and where it was
    // delivered. While the handler ran, a filter installed on the
    // application (a wait that drops what the user types) moved this one
    // down the application's list of filters, so that the same delivery
    // reaches it again at once: that is no delivery of its own.
    const QEvent* letGoEvent = nullptr;
    const QObject* letGoAt = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (letGoEvent) {
            const bool again = event == letGoEvent && watched == letGoAt;
            letGoEvent = nullptr;
            letGoAt = nullptr;
            if (again) return false;
        }
        if (event->type() != QEvent::KeyPress || handlers.isEmpty()) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        // A key event travels from the focus widget up to its parents; preview
        // it once, on its first delivery. A handler may change the focus (a
        // modal window it opened has closed and none has the focus yet), so
        // once previewed, a delivery of the event to a parent of the widget
        // that had it is never a first one.
        auto* key = static_cast<QKeyEvent*>(event);
        bool passedOn = false;
        for (qsizetype i = deliveries.size() - 1; i >= 0; --i) {
            Delivery& d = deliveries[i];
            if (!d.same(key) || !d.receiver || d.receiver == w || !w->isAncestorOf(d.receiver)) continue;
            d.receiver = w;
            passedOn = true;
            break;
        }
        if (passedOn) return false;
        QWidget* focus = QApplication::focusWidget();
        if (focus ? w != focus : !w->isWindow()) return false;
        // The nearest window that asked for it, within the key's own window: a
        // message box over the main window does not pass its keys on.
        for (QWidget* p = w; p; p = p->parentWidget()) {
            auto it = handlers.find(p);
            if (it != handlers.end()) {
                deliveries.append({event, key->key(), key->modifiers(), key->timestamp(), w});
                if (deliveries.size() > 16) deliveries.removeFirst();
                auto handler = it.value();   // the handler may remove itself
                const bool taken = handler(static_cast<QKeyEvent*>(event));
                if (!taken) {
                    letGoEvent = event;
                    letGoAt = watched;
                }
                return taken;
            }
            if (p->isWindow()) break;
        }
        return false;
    }
};

KeyPreviewFilter* filter()
{
    static QPointer<KeyPreviewFilter> f;
    if (!f) {
        f = new KeyPreviewFilter;
        f->setParent(qApp);
        qApp->installEventFilter(f);
        // The burst and amount guards see a key before a window does.
        Install_Key_Guards();
    }
    return f;
}

} // namespace

void Install_Key_Preview(QWidget* window, std::function<bool(QKeyEvent*)> handler)
{
    KeyPreviewFilter* f = filter();
    f->handlers.insert(window, std::move(handler));
    QObject::connect(window, &QObject::destroyed, f, [f, window] { f->handlers.remove(window); });
}

void Remove_Key_Preview(QWidget* window)
{
    filter()->handlers.remove(window);
}

namespace {

class Event_Hook : public QObject {
public:
    Event_Hook(QObject* target, QList<QEvent::Type> types, std::function<void(QEvent*)> run)
        : QObject(target), m_types(std::move(types)), m_run(std::move(run))
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (m_types.contains(event->type())) m_run(event);
        return false;
    }

private:
    QList<QEvent::Type> m_types;
    std::function<void(QEvent*)> m_run;
};

} // namespace

void On_Events(QObject* target, QList<QEvent::Type> types, std::function<void(QEvent*)> run)
{
    new Event_Hook(target, std::move(types), std::move(run));
}
