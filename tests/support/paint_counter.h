#pragma once
// Counts the paint events the widgets of a window receive while it lives,
// by widget: what a command repaints, told by events, never by time. A
// widget is named by its object name (its class name when it has none)
// under its parent's name: "Panel_Total", "DBGrid_Sales/qt_scrollarea_viewport".
// The window's own ancestors (its frame, the main window) are counted too.
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QWidget>

class Paint_Counter : public QObject {
public:
    // Counts the widgets inside within, within itself and its ancestors;
    // every widget when none is given.
    explicit Paint_Counter(QWidget* within = nullptr) : m_within(within) { qApp->installEventFilter(this); }
    ~Paint_Counter() override { qApp->removeEventFilter(this); }

    QHash<QString, int> counts;       // paint events by widget
    QHash<QString, QRegion> regions;  // what each widget painted, in its own coordinates
    int total = 0;

    void clear()
    {
        counts.clear();
        regions.clear();
        total = 0;
    }

    static QString Name_Of(const QObject* o)
    {
        QString name = o->objectName();
        if (name.isEmpty()) name = QString::fromLatin1(o->metaObject()->className());
        if (o->parent() && !o->parent()->objectName().isEmpty()) name = o->parent()->objectName() + QLatin1Char('/') + name;
        return name;
    }

    // The pixels the widget named painted (each once, however often).
    qint64 Area_Of(const QString& name) const
    {
        qint64 pixels = 0;
        for (const QRect& r : regions.value(name)) pixels += qint64(r.width()) * r.height();
        return pixels;
    }

    // "name count (pixels)" of each widget painted, sorted by name.
    QString Report() const
    {
        QStringList lines;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            lines << QStringLiteral("%1 %2 (%3 px)").arg(it.key()).arg(it.value()).arg(Area_Of(it.key()));
        lines.sort();
        return lines.join(QStringLiteral(", "));
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (m_within && w != m_within && !m_within->isAncestorOf(w) && !w->isAncestorOf(m_within)) return false;
        const QString name = Name_Of(o);
        ++total;
        ++counts[name];
        regions[name] += static_cast<QPaintEvent*>(e)->region();
        return false;
    }

private:
    QWidget* m_within;
};
