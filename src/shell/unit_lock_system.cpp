/*
 * Asks for the current employee's password in a frameless modal dialog, either to end the lock or
 * to open the cash drawer. The constructor fetches the password to compare with but leaves
 * Lock_Mode empty; whoever makes the window sets it, and OK does nothing until it holds a known
 * mode. The ways out share m_mayClose: outside drawer mode, closeEvent refuses until finish() or a
 * cancel has raised it.
 */
#include "shell/unit_lock_system.h"
#include "widgets/widget_factory.h"
#include "window_base/key_preview.h"

#include "devices/cash_drawer.h"
#include "core/connection.h"
#include "core/dialogs.h"
#include "widgets/form_helpers.h"
#include "core/session.h"
#include "core/sql.h"
#include "shell/unit_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tform_lock_system* form_lock_system = nullptr;

Tform_lock_system::Tform_lock_system(QWidget* parent) : TDialogForm(QStringLiteral("form_lock_system"), parent)
{
    form_lock_system = this;
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFrameStyle();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(24, 20, 24, 20);
    Label1 = Make<QLabel>(this, "Label1", QStringLiteral("请输入当前操作员密码："));
    grid->addWidget(Label1, 0, 0, 1, 2);
    Edit_Password = Make<QLineEdit>(this, "Edit_Password");
    Edit_Password->setEchoMode(QLineEdit::Password);
    Edit_Password->setMinimumWidth(260);
    grid->addWidget(Edit_Password, 1, 0, 1, 2);
    Create_OK_Cancel_Buttons(this, BitBtn_OK, BitBtn_Cancel);
    grid->addWidget(BitBtn_OK, 2, 0);
    grid->addWidget(BitBtn_Cancel, 2, 1);

    Keep_Button(BitBtn_OK, [this] { BitBtn_OKClick(); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &Tform_lock_system::BitBtn_CancelClick);
    Use_Focus_Colors({Edit_Password});
    Install_Key_Preview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    // The employee's password, read once. Nobody logged in (no active
    // employee at login) needs none; a code without a single row (deleted
    // or doubled while logged in) unlocks nothing.
    if (!Session().Employee_Code.isEmpty()) {
        // Refusal is set before the query and lifted only by a row found. The flag is needed
        // beside the empty string, which an empty entry would match.
        m_password = QString();
        m_refuseAll = true;
        if (const auto row = Sql_Sole_Row(Shared_Connection(),
                                          QStringLiteral("Select MI_MA from YUAN_GONG_BIAO WHERE UPPER(DAI_MA)=UPPER(?)"),
                                          {Session().Employee_Code})) {
            m_password = row->value(0).toString();
            m_refuseAll = false;
        }
    }
}

Tform_lock_system::~Tform_lock_system()
{
    // A newer lock window may already own the global pointer.
    if (form_lock_system == this) form_lock_system = nullptr;
}

void Tform_lock_system::setFrameStyle()
{
    // The selector names the class, so the border does not spread to the labels and buttons
    // inside.
    setStyleSheet(QStringLiteral("Tform_lock_system { border: 2px solid #4a6fa5; background: palette(window); }"));
}

void Tform_lock_system::Hide_Cancel()
{
    BitBtn_Cancel->hide();
    auto* grid = static_cast<QGridLayout*>(layout());
    // OK leaves its cell, then takes row 2 across both columns. The cast relies on the
    // constructor's QGridLayout.
    grid->removeWidget(BitBtn_OK);
    grid->addWidget(BitBtn_OK, 2, 0, 1, 2, Qt::AlignHCenter);
}

bool Tform_lock_system::drawerMode() const { return Lock_Mode.toLower() == QLatin1String("open_cash_drawer"); }

void Tform_lock_system::finish()
{
    m_mayClose = true;
    accept();
}

void Tform_lock_system::BitBtn_OKClick()
{
    const bool drawer = drawerMode();
    if (!drawer && Lock_Mode.toLower() != QLatin1String("unlock_system")) return;
    // An m_password without a value means nobody was logged in, and OK passes whatever is typed.
    // Otherwise the entry must match exactly, letter case and blanks included.
    if (m_password && (m_refuseAll || Edit_Password->text() != *m_password)) {
        Show_Message(QStringLiteral("密码错误,请重新输入。"));
        Edit_Password->clear();
        Edit_Password->setFocus();
        return;
    }
    if (drawer) Open_Cash_Drawer();
    finish();
}

void Tform_lock_system::BitBtn_CancelClick()
{
    m_mayClose = true;
    // The base class is called by name: this class's reject() would come back here in drawer mode
    // without end, and do nothing in lock mode.
    QDialog::reject();
}

void Tform_lock_system::reject()
{
    // Esc and closing cancel only the drawer question; the lock stays.
    if (drawerMode()) BitBtn_CancelClick();
}

void Tform_lock_system::closeEvent(QCloseEvent* event)
{
    if (m_mayClose || drawerMode()) {
        m_mayClose = true;
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
}

bool Tform_lock_system::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    // Alt+F4 is used up in both modes. The keypad bit is masked out so that it cannot spoil the
    // comparison.
    if (key == Qt::Key_F4 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) return true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        BitBtn_OK->click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (drawerMode()) BitBtn_CancelClick();
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        Move_Focus_On_Key(this, key, true);
        return true;
    }
    return false;
}

