/*
 * Turns Qt's show and activation events into the FormShow and FormActivate hooks, with m_shown
 * holding back activation until the first show has been handled.
 */
#include "shell/dialog_form.h"

#include <QEvent>

TDialogForm::TDialogForm(const QString& componentName, QWidget* parent) : QDialog(parent)
{
    setObjectName(componentName);
}

void TDialogForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        // Set before the hook runs, so a show event nested inside FormShow cannot start it again.
        m_shown = true;
        FormShow();
    }
    if (m_activateOnShow) FormActivate();
}

void TDialogForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shown) FormActivate();
}
