#include "widgets/progress_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

Progress_Window::Progress_Window(QWidget* parent, const QString& caption)
    : m_dialog(new QProgressDialog(caption, QString(), 0, 1000, parent))
{
    m_dialog->setObjectName(QStringLiteral("Progress_Window"));
    m_dialog->setWindowTitle(QStringLiteral("请稍候"));
    m_dialog->setCancelButton(nullptr);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_dialog->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Progress_Window::~Progress_Window()
{
    m_dialog->hide();
    delete m_dialog;
}

void Progress_Window::Step(double done)
{
    const int value = int(qBound(0.0, done, 1.0) * 1000);
    if (value != m_dialog->value()) m_dialog->setValue(value);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
