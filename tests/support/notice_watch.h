#pragma once
// What the program showed the user while its database work ran: at every
// statement sent, the text of the shown "请稍候" notice (Database_Work_Notice)
// if one is shown, and how often it was painted. Lives around the work.
#include "core/sql.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>

class Notice_Watch : public QObject {
public:
    QStringList seen;   // the notice's text, once per statement sent while it showed
    int paints = 0;     // paint events the notice received

    Notice_Watch()
    {
        Set_Sql_Statement_Observer([this](const QString&, int) {
            QProgressDialog* notice = Shown_Notice();
            if (!notice) return;
            seen << notice->labelText();
            if (m_watched != notice) {
                m_watched = notice;
                notice->installEventFilter(this);
            }
        });
    }
    ~Notice_Watch() override { Set_Sql_Statement_Observer({}); }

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
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QProgressDialog> m_watched;
};
