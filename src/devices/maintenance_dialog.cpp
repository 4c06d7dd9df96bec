#include "devices/maintenance_dialog.h"

#include "foundation/form_helpers.h"
#include "shell/unit_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScreen>

TMaintenanceDialog::TMaintenanceDialog(const QString& componentName, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(componentName);
    setWindowTitle(caption);
    setModal(true);
    // Border style single with only the system menu: no minimise, no maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    QSizePolicy keepPlace = ProgressBar1->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keepPlace);
    ProgressBar1->setVisible(false);
}

void TMaintenanceDialog::Fix_Size()
{
    adjustSize();
    setFixedSize(sizeHint().expandedTo(size()));
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void TMaintenanceDialog::Watch_Edit(QWidget* control, bool enterMoves)
{
    control->installEventFilter(this);
    if (enterMoves) m_enterMoves << control;
}

std::function<void(int)> TMaintenanceDialog::Progress_Feed()
{
    return [this](int percent) {
        if (!ProgressBar1->isVisible()) ProgressBar1->setVisible(true);
        ProgressBar1->setValue(percent);
    };
}

void TMaintenanceDialog::Hide_Progress()
{
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(false);
}

void TMaintenanceDialog::Set_Busy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
}

void TMaintenanceDialog::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TMaintenanceDialog::reject()
{
    if (m_busy) return;
    QDialog::reject();
}

void TMaintenanceDialog::Refresh_Module_Forms()
{
    if (form_main) form_main->Refresh_Module_Forms();
}

bool TMaintenanceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* w = qobject_cast<QWidget*>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            Color_On_Enter(w, Edit_Enter_Color.isValid() ? Edit_Enter_Color
                                                         : QApplication::palette().color(QPalette::ToolTipBase));
        } else if (event->type() == QEvent::FocusOut) {
            Color_On_Exit(w, Edit_Exit_Color.isValid() ? Edit_Exit_Color
                                                       : QApplication::palette().color(QPalette::Base));
        } else if (event->type() == QEvent::KeyPress && m_enterMoves.contains(w)) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                Move_Focus_On_Key(this, key->key(), true);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
