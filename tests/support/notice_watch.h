#pragma once
// What the program showed the user while its database work ran: at every
// statement sent (on whichever thread the work runs), the text of the shown
// "请稍候" notice (Database_Work_Notice) if one is shown, and how often it
// was painted. Lives around the work; made on the windows' thread.
#include "core/sql.h"

#include <QApplication>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>

#include <atomic>

class Notice_Watch : public QObject {
public:
    QStringList seen;   // the notice's text, once per statement sent while it showed
    int paints = 0;     // paint events the notice received

    Notice_Watch()
    {
        // The notice is followed on the windows' thread (its showing,
        // hiding and painting); a statement, on any thread, reads only what
        // that left.
        qApp->installEventFilter(this);
        Set_Sql_Statement_Observer([this](const QString&, int) {
            QMutexLocker hold(&m_lock);
            if (!m_shownText.isNull()) seen << m_shownText;
        });
    }
    ~Notice_Watch() override
    {
        Set_Sql_Statement_Observer({});
        qApp->removeEventFilter(this);
    }

    // The notice shown now, if any.
    static QProgressDialog* Shown_Notice()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Database_Work_Notice") && w->isVisible())
                return qobject_cast<QProgressDialog*>(w);
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->objectName() == QLatin1String("Database_Work_Notice")) {
            auto* notice = qobject_cast<QProgressDialog*>(watched);
            if (notice && event->type() == QEvent::Paint) ++paints;
            if (notice && (event->type() == QEvent::Show || event->type() == QEvent::Hide
                           || event->type() == QEvent::Paint)) {
                QMutexLocker hold(&m_lock);
                m_shownText = event->type() == QEvent::Hide ? QString() : notice->labelText();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMutex m_lock;
    QString m_shownText;   // null while no notice shows
};
