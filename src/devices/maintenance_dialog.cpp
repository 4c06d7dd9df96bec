/*
 * Gives the maintenance windows their common frame and guards them while a database copy runs. A
 * derived window lays out its controls with the helpers, puts the buttons and the progress bar at
 * the bottom with Add_OK_Cancel, and calls Fix_Size last. Run_Copy marks the window busy, runs the
 * caller's work with a callback that moves the bar, then frees the window and opens the shared
 * connection again. The busy flag is what closeEvent and reject look at, so no way of closing gets
 * through during the work.
 */
#include "devices/maintenance_dialog.h"
#include "widgets/widget_factory.h"
#include "devices/db_maintenance.h"

#include "core/connection.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "window_base/main_window_link.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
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
    // Made here but given its place only by Add_OK_Cancel.
    ProgressBar1 = Make<QProgressBar>(this, "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    QSizePolicy keepPlace = ProgressBar1->sizePolicy();
    // The hidden bar keeps its space, so the size Fix_Size settles on already has room for it when
    // a copy shows it.
    keepPlace.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keepPlace);
    ProgressBar1->setVisible(false);
}

void TMaintenanceDialog::Fix_Size()
{
    adjustSize();
    // adjustSize holds a window to two thirds of the screen, so the larger of hint and size is
    // taken in each direction.
    setFixedSize(sizeHint().expandedTo(size()));
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On a free area of 1920 by 1040 at the origin, a 400 by 300 window goes to 959-199,
        // 519-149, that is 760, 370.
        move(area.center() - rect().center());
    }
}

void TMaintenanceDialog::Watch_Edit(QWidget* control, bool enterMoves)
{
    control->installEventFilter(this);
    if (enterMoves) m_enterMoves << control;
}

QPushButton* TMaintenanceDialog::New_Button(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLabel* TMaintenanceDialog::New_Label(const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    return label;
}

void TMaintenanceDialog::Add_OK_Cancel(QGridLayout* grid, int row, int columns)
{
    auto* buttons = new QHBoxLayout;
    Create_OK_Cancel_Buttons(this, BitBtn_OK, BitBtn_Cancel);
    buttons->addStretch();
    buttons->addWidget(BitBtn_OK);
    buttons->addWidget(BitBtn_Cancel);
    grid->addLayout(buttons, row, 0, 1, columns);
    grid->addWidget(ProgressBar1, row + 1, 0, 1, columns);
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &TMaintenanceDialog::BitBtn_CancelClick);
}

// Goes through reject, so a busy window stays open.
void TMaintenanceDialog::BitBtn_CancelClick() { reject(); }

TMaintenanceDialog::File_Choice TMaintenanceDialog::Add_File_Choice(QGridLayout* grid, int row,
                                                                    const QString& radioName,
                                                                    const QString& radioCaption,
                                                                    const QString& labelCaption)
{
    // There is one file choice per window; a second call would overwrite the pointers
    // Enable_File_Choice works on. Nothing is connected here, so the window itself must call
    // Enable_File_Choice when the radio button changes.
    File_Choice& c = m_fileChoice;
    c.radio = new QRadioButton(radioCaption, this);
    c.radio->setObjectName(radioName);
    grid->addWidget(c.radio, row, 0, 1, 3);
    c.label = New_Label(QStringLiteral("Label2"), labelCaption);
    c.edit = new QLineEdit(this);
    c.edit->setObjectName(QStringLiteral("Edit_Special_File"));
    c.label->setBuddy(c.edit);
    c.select = New_Button(QStringLiteral("BitBtn_Select_File"), QStringLiteral("..."));
    grid->addWidget(c.label, row + 1, 0);
    grid->addWidget(c.edit, row + 1, 1);
    grid->addWidget(c.select, row + 1, 2);
    return c;
}

void TMaintenanceDialog::Enable_File_Choice()
{
    m_fileChoice.edit->setEnabled(m_fileChoice.radio->isChecked());
    m_fileChoice.select->setEnabled(m_fileChoice.edit->isEnabled());
}

void TMaintenanceDialog::Run_Copy(
    const std::function<void(Connection& shared, const std::function<void(int)>& progress)>& copy)
{
    Connection& shared = Shared_Connection();
    Set_Busy(true);
    // The call returns nothing, so the caller's function must carry its own result and error out.
    copy(shared, Progress_Feed());
    Set_Busy(false);
    Hide_Progress();
    Reopen_Connection(shared);
}

std::function<void(int)> TMaintenanceDialog::Progress_Feed()
{
    // The callback holds this window's pointer and must not be called after the window is gone.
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
    // Disabling stops input to the controls, but the title bar can still send a close event, which
    // closeEvent turns away by the flag. Calls are not counted: one call with false ends the busy
    // state.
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
    // Esc arrives here as well as Cancel.
    if (m_busy) return;
    QDialog::reject();
}

void TMaintenanceDialog::Refresh_Module_Forms()
{
    if (Main_Window()) Main_Window()->Refresh_Module_Forms();
}

bool TMaintenanceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* w = qobject_cast<QWidget*>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            Color_On_Enter(w, Look().Edit_Enter_Color.isValid() ? Look().Edit_Enter_Color
                                                         : QApplication::palette().color(QPalette::ToolTipBase));
        } else if (event->type() == QEvent::FocusOut) {
            Color_On_Exit(w, Look().Edit_Exit_Color.isValid() ? Look().Edit_Exit_Color
                                                       : QApplication::palette().color(QPalette::Base));
        } else if (event->type() == QEvent::KeyPress && m_enterMoves.contains(w)) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                Move_Focus_On_Key(this, key->key(), true);
                // Enter is used up here, so it does not go on to the dialog and press a default
                // button.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
