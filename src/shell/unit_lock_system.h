#pragma once
// The lock window Tform_lock_system (global form_lock_system): no title bar,
// unlocked only by the logged-in employee's password ("unlock_system"), or
// asking that password before the cash drawer opens ("open_cash_drawer").
// The password is read off the window's thread as the window is made; OK
// waits for it when it has not come yet (Esc gives that wait up, the lock
// stays).
#include "widgets/database_wait.h"
#include "window_base/dialog_form.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class Tform_lock_system : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_lock_system(QWidget* parent = nullptr);   // FormCreate
    ~Tform_lock_system() override;

    QString Lock_Mode;   // "unlock_system" or "open_cash_drawer" (compared in lower case)

    void BitBtn_OKClick();
    void BitBtn_CancelClick();
    bool FormKeyDown(QKeyEvent* event);
    // Hides Cancel and puts OK in its place (the lock screen).
    void Hide_Cancel();

    QLabel* Label1 = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool drawerMode() const;
    void finish();
    void setFrameStyle();

    // The employee's password: set when exactly one row matched.
    std::optional<QString> m_password;
    bool m_refuseAll = false;
    // The read of the logged-in employee's password (none when nobody is
    // logged in): its row's password when exactly one row matched.
    std::shared_ptr<std::optional<QString>> m_passwordRow;
    Awaited_Read m_passwordRead;
    bool m_mayClose = false;
};

extern Tform_lock_system* form_lock_system;
