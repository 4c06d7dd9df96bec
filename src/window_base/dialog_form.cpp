/*
 * Ties a dialog's set-up to Qt's show and activation events. The first showEvent prepares the
 * boxes and calls FormShow; until then m_shown keeps changeEvent from calling FormActivate. Hints
 * live in one Status_Hints object, so Use_Status_Line has to come before Set_Hint, which throws
 * otherwise.
 */
#include "window_base/dialog_form.h"
#include "widgets/window_fill.h"
#include "window_base/module_form.h"
#include "window_base/window_parts.h"
#include "widgets/box_kinds.h"
#include "widgets/form_rows.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPointer>

TDialogForm::TDialogForm(const QString& componentName, QWidget* parent) : QDialog(parent)
{
    setObjectName(componentName);
}

void TDialogForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        // Set before FormShow, so a show or activation arriving while FormShow runs does not start
        // it a second time.
        m_shown = true;
        Bind_Caption_Buddies(this);
        Tab_Leaves_Date_Boxes(this);
        FormShow();
    }
    if (m_activateOnShow) FormActivate();
}

void TDialogForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shown) FormActivate();
}

void TDialogForm::Use_Status_Line(TStatusBar* bar)
{
    // Hint_Of asks the new object alone, so hints given before a second call have to be set again.
    delete m_hints;
    m_hints = new Status_Hints(bar, this);
}

void TDialogForm::Use_Status_Line(std::function<void(const QString&)> show, std::function<void()> reset)
{
    delete m_hints;
    m_hints = new Status_Hints(std::move(show), std::move(reset), this);
}

void TDialogForm::Set_Hint(QWidget* control, const QString& hint)
{
    if (!m_hints) throw Window_Contract_Error(objectName().toStdString() + ": a hint before the status line");
    m_hints->Set(control, hint);
}

void TDialogForm::Set_Hints(std::initializer_list<std::pair<QWidget*, QString>> hints)
{
    for (const auto& h : hints) Set_Hint(h.first, h.second);
}

QString TDialogForm::Hint_Of(const QWidget* control) const { return m_hints ? m_hints->Hint(control) : QString(); }

void TDialogForm::Use_Focus_Colors(const QList<QWidget*>& controls) { Install_Focus_Colors(controls); }

void TDialogForm::Keep_Button(QAbstractButton* button, std::function<void()> keep)
{
    QPointer<QAbstractButton> b = button;
    Bind_Keep(button, [this, b]() -> QWidget* { return Keep_Page(b, this); }, std::move(keep));
}

void TDialogForm::setVisible(bool visible)
{
    // On a first show this delivers showEvent, so FormShow is done before the opening reads start.
    QDialog::setVisible(visible);
    if (visible) Run_Window_Opening(this);
}
