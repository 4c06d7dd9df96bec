#pragma once
// The password window Tform_modify_password (global form_modify_password):
// the logged-in employee changes the own password. Its row is read off the
// window's thread as the window is made (OK waits for it when it has not
// come yet; Esc gives that wait up); the new password is written on the
// window's write road, off the window's thread (Run_Write_Waiting).
#include "widgets/database_wait.h"
#include "window_base/dialog_form.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class Tform_modify_password : public TDialogForm {
    Q_OBJECT
public:
    explicit Tform_modify_password(QWidget* parent = nullptr);   // FormCreate
    ~Tform_modify_password() override;

    void BitBtn_OKClick();
    void BitBtn_CancelClick();
    bool FormKeyDown(QKeyEvent* event);

    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_YUAN_MI_MA = nullptr;
    QLineEdit* Edit_XIN_MI_MA = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

protected:

private:
    struct Row { int id; QString password; };
    // The employee's row: set when exactly one row matched.
    std::shared_ptr<std::optional<Row>> m_row = std::make_shared<std::optional<Row>>();
    Awaited_Read m_rowRead;
};

extern Tform_modify_password* form_modify_password;
