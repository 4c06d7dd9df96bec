/*
 * Looks up a printer among the installed ones and names the print jobs.
 */
#include "devices/printer_choice.h"

#include <QApplication>
#include <QWidget>

QString Find_Installed_Printer(const QStringList& installed, const QString& name)
{
    // Trimming serves this test alone; the comparison takes the name with its spaces.
    if (name.trimmed().isEmpty()) return QString();
    for (const QString& p : installed)
        if (p.compare(name, Qt::CaseInsensitive) == 0) return p;
    return QString();
}

QString Print_Job_Title()
{
    // Without a widget application there are no windows to ask.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("form_main") && !w->windowTitle().isEmpty())
                return w->windowTitle();
    }
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("corvane") : name;
}
